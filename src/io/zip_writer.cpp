/*
 * Builds a ZIP archive in one growing string. begin writes an entry's local header with its CRC
 * and sizes left zero; write feeds bytes through a running CRC and either appends them as they are
 * or deflates them; end finishes the compressed stream and patches the header with the CRC and
 * sizes it now knows; finish appends the central directory and end record from the recorded
 * entries. Calls must run begin, any number of write, end, once per entry, then finish once; open_
 * marks whether an entry is open.
 */
#include "io/zip_writer.h"

#include <limits>
#include <stdexcept>

namespace bookloom {
namespace {

// 2000-01-01 00:00, in the DOS form ZIP uses.
constexpr std::uint16_t kDosTime = 0;
// DOS date packs year minus 1980 into bits 9 to 15, month into 5 to 8 and day into 0 to 4: (20 <<
// 9) | (1 << 5) | 1 = 10273; a time of 0 is 00:00:00.
constexpr std::uint16_t kDosDate = ((2000 - 1980) << 9) | (1 << 5) | 1;
// The fastest deflate: compression is most of an EPUB's making, and text shrinks well at any
// level.
constexpr int kLevel = 1;
constexpr std::uint16_t kVersion = 20;         // deflate
constexpr std::uint16_t kUtf8Names = 1 << 11;  // general purpose flag: names are UTF-8
// The largest value a 32-bit ZIP size or offset field holds, 4294967295.
constexpr std::uint64_t kLargest = std::numeric_limits<std::uint32_t>::max();

// ZIP fields are little-endian: 0x0102 is written as the bytes 02 01.
void put16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}
void put32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
}
// Overwrites four bytes already in the archive, so a header can be completed after its entry's
// data follows it.
void set32(std::string& out, std::size_t at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k)
        out[at + static_cast<std::size_t>(k)] = static_cast<char>(value >> (8 * k));
}

// Refuses rather than truncating a value into a 32-bit field, which would leave a corrupt archive.
std::uint32_t checked(std::uint64_t value, const char* what) {
    if (value > kLargest) {
        throw std::runtime_error(std::string(what) +
                                 " is larger than an archive without ZIP64 holds");
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

ZipWriter::ZipWriter() = default;

ZipWriter::~ZipWriter() {
    if (open_) deflateEnd(&stream_);
}

void ZipWriter::begin(std::string_view name, bool stored) {
    if (open_) throw std::logic_error("an archive entry was begun inside another");
    if (name.size() > 0xFFFF) throw std::runtime_error("an entry's name is too long");
    // The offset is taken before the header is written, because the central directory points at
    // the header's first byte.
    const std::uint32_t offset = checked(archive_.size(), "the archive");
    entries_.push_back({std::string(name), stored, 0, 0, 0, offset});
    // The local header; its CRC and sizes are filled in when the entry ends.
    put32(archive_, 0x04034b50);
    put16(archive_, kVersion);
    put16(archive_, kUtf8Names);
    put16(archive_, stored ? 0 : 8);
    put16(archive_, kDosTime);
    put16(archive_, kDosDate);
    // CRC, compressed size and uncompressed size, at 14, 18 and 22 bytes from the header's start
    // (4 + 2 + 2 + 2 + 2 + 2 = 14).
    put32(archive_, 0);
    put32(archive_, 0);
    put32(archive_, 0);
    put16(archive_, static_cast<std::uint16_t>(name.size()));
    put16(archive_, 0);
    archive_.append(name);
    data_start_ = archive_.size();
    size_ = 0;
    crc_ = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    if (!stored) {
        stream_ = {};
        // A negative window size gives raw deflate with no zlib header or trailer, the form ZIP
        // method 8 holds.
        if (deflateInit2(&stream_, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            throw std::runtime_error("the compressor cannot be started");
        }
    }
    open_ = true;
}

void ZipWriter::deflate_into(std::string_view bytes, int flush) {
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream_.avail_in = static_cast<uInt>(bytes.size());
    char chunk[1 << 16];
    do {
        stream_.next_out = reinterpret_cast<Bytef*>(chunk);
        stream_.avail_out = sizeof chunk;
        const int status = deflate(&stream_, flush);
        if (status == Z_STREAM_ERROR) throw std::runtime_error("the compressor failed");
        archive_.append(chunk, sizeof chunk - stream_.avail_out);
    } while (stream_.avail_out == 0 || stream_.avail_in > 0);
}

void ZipWriter::write(std::string_view bytes) {
    if (!open_) throw std::logic_error("archive bytes written outside an entry");
    while (!bytes.empty()) {
        // zlib counts in uInt: a huge piece goes in parts.
        const std::string_view part = bytes.substr(0, std::size_t{1} << 30);
        crc_ = static_cast<std::uint32_t>(crc32(crc_, reinterpret_cast<const Bytef*>(part.data()),
                                                static_cast<uInt>(part.size())));
        size_ += part.size();
        if (entries_.back().stored) {
            archive_.append(part);
        } else {
            deflate_into(part, Z_NO_FLUSH);
        }
        bytes.remove_prefix(part.size());
    }
}

void ZipWriter::end() {
    if (!open_) throw std::logic_error("an archive entry ended that was not begun");
    Entry& entry = entries_.back();
    if (!entry.stored) {
        // Empty input with Z_FINISH flushes what deflate still holds and writes the final block.
        deflate_into({}, Z_FINISH);
        deflateEnd(&stream_);
    }
    open_ = false;
    entry.crc = crc_;
    entry.size = checked(size_, "an entry");
    // Everything appended after the name is the entry's data, compressed or not.
    entry.compressed = checked(archive_.size() - data_start_, "an entry");
    set32(archive_, entry.offset + 14, entry.crc);
    set32(archive_, entry.offset + 18, entry.compressed);
    set32(archive_, entry.offset + 22, entry.size);
}

std::string ZipWriter::finish() {
    if (open_) end();
    const std::uint32_t directory = checked(archive_.size(), "the archive");
    for (const Entry& entry : entries_) {
        put32(archive_, 0x02014b50);
        // A high byte of 3 says the external attributes below hold a Unix mode.
        put16(archive_, (3 << 8) | kVersion);  // made on Unix
        put16(archive_, kVersion);
        put16(archive_, kUtf8Names);
        put16(archive_, entry.stored ? 0 : 8);
        put16(archive_, kDosTime);
        put16(archive_, kDosDate);
        put32(archive_, entry.crc);
        put32(archive_, entry.compressed);
        put32(archive_, entry.size);
        put16(archive_, static_cast<std::uint16_t>(entry.name.size()));
        put16(archive_, 0);               // extra field
        put16(archive_, 0);               // comment
        put16(archive_, 0);               // disk
        put16(archive_, 0);               // internal attributes
        // The mode sits in the upper 16 bits: octal 100644 is a regular file with rw-r--r--.
        put32(archive_, 0100644u << 16);  // a regular file, rw-r--r--
        put32(archive_, entry.offset);
        archive_.append(entry.name);
    }
    const std::uint32_t directory_size = checked(archive_.size() - directory, "the archive");
    // The entry counts are 16-bit fields, so at most 65535 entries fit.
    if (entries_.size() > 0xFFFF) throw std::runtime_error("the archive has too many entries");
    put32(archive_, 0x06054b50);
    // This disk and the directory's disk are both 0: a single-part archive.
    put16(archive_, 0);
    put16(archive_, 0);
    put16(archive_, static_cast<std::uint16_t>(entries_.size()));
    put16(archive_, static_cast<std::uint16_t>(entries_.size()));
    put32(archive_, directory_size);
    put32(archive_, directory);
    put16(archive_, 0);
    // The archive is moved out, so the writer must not be used again.
    return std::move(archive_);
}

}  // namespace bookloom
