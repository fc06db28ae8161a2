#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bookloom {

// A ZIP archive built in memory one entry at a time, each entry deflated as its bytes arrive, so
// that only the compressed archive is ever held. (libzip, which reads the archives in the tests,
// keeps every entry's source until the archive is closed: a book's EPUB would be held whole,
// uncompressed, beside its archive.) Every entry carries one fixed date, so the same entries
// give the same bytes. No ZIP64: an archive or entry past 4 GB is refused.
class ZipWriter {
  public:
    ZipWriter();
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Starts an entry; `stored` keeps it uncompressed (an EPUB's mimetype must be). Each failing
    // step throws std::runtime_error with the reason.
    void begin(std::string_view name, bool stored);
    void write(std::string_view bytes);
    void end();
    [[nodiscard]] bool in_entry() const { return open_; }

    // The archive's bytes, with its central directory; the writer is done.
    [[nodiscard]] std::string finish();

  private:
    struct Entry {
        std::string name;
        bool stored;
        std::uint32_t crc;
        std::uint32_t compressed;
        std::uint32_t size;
        std::uint32_t offset;
    };
    void deflate_into(std::string_view bytes, int flush);

    std::string archive_;
    std::vector<Entry> entries_;
    z_stream stream_{};
    bool open_ = false;
    std::uint64_t size_ = 0;      // of the open entry, uncompressed
    std::uint32_t crc_ = 0;       // of the open entry
    std::size_t data_start_ = 0;  // where the open entry's data starts in the archive
};

}  // namespace bookloom
