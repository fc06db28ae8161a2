#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "conversion/page_sink.h"
#include "io/file.h"

namespace bookloom {

// One output page. Lines are gathered and written in large blocks, each ended by CR LF. The page
// is an AtomicFile: it appears under its name only when close() completes it, so a link planted
// at the name is replaced rather than written through, a page that fails midway (a failed run)
// leaves whatever stood at its name before, the old page or nothing, and a run that is killed
// leaves no part of a page behind.
class PageFile final : public PageSink {
  public:
    // Fails with PageNotCreated when the name holds a folder, a FIFO or another special file, the
    // book being converted, or a page that may not be replaced (read-only, or not the user's to
    // write), or when no file can be created in the folder. `path` names the page in messages.
    PageFile(OutputFolder& folder, std::string name, std::string path);
    ~PageFile() override = default;
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    using PageSink::line;
    void line(std::initializer_list<std::string_view> pieces) override;
    void put(std::string_view text) override;

    // Writes what is pending and puts the page in place; fails with PageNotWritten.
    void close() override;

  private:
    void flush();
    void write_all(std::string_view bytes);

    std::string path_;
    std::string pending_;
    std::optional<AtomicFile> file_;
};

}  // namespace bookloom
