#include "conversion/line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include "conversion/book.h"
#include "conversion/failure.h"
#include "io/file_descriptor.h"

namespace bookloom {
namespace {

[[noreturn]] void cannot_open(const std::string& path, const std::string& why) {
    throw ConversionFailure(FailureKind::CannotOpenFile,
                            "The file \"" + path + "\" cannot be opened: " + why + ".");
}

[[noreturn]] void too_many_lines() {
    throw ConversionFailure(FailureKind::TooManyLines,
                            "The file has more than " + std::to_string(kLineStoreSize) + " lines.");
}

// The most the line store reserves ahead of reading.
constexpr std::uint64_t kLineStoreReserve = 16u << 20;

std::uint64_t physical_memory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return UINT64_MAX;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

}  // namespace

std::string read_book_file(const std::string& path, ReadLimit limit) {
    // Opening a FIFO waits for a writer; without blocking, it is refused below like any file
    // that is not a regular one.
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) cannot_open(path, std::strerror(errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) cannot_open(path, std::strerror(errno));
    if (S_ISDIR(info.st_mode)) cannot_open(path, "it is a folder, not a file");
    if (!S_ISREG(info.st_mode)) cannot_open(path, "it is not a regular file");
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        cannot_open(path, std::strerror(errno));
    }

    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (limit == ReadLimit::WholeFile && size > physical_memory()) throw std::bad_alloc();
    // Reserving the whole size saves copies as the text grows. The line store stops at its line
    // limit, often long before the end of a huge (or sparse) file, so it reserves little.
    std::string bytes;
    try {
        bytes.reserve(static_cast<std::size_t>(
            limit == ReadLimit::WholeFile ? size : std::min(size, kLineStoreReserve)));
    } catch (const std::bad_alloc&) {
    }
    // Read straight into the text's own storage, a block at a time, without a copy in between.
    constexpr std::size_t kBlock = 1 << 20;
    std::size_t line_ends = 0;
    std::size_t used = 0;
    char probe[1 << 16];
    for (;;) {
        // Within the reserved room the text is read in place; past it (the end of the file, or
        // a file that grew) through a small buffer, so that reaching the end never grows it.
        const bool in_place = used + kBlock <= bytes.capacity();
        if (in_place && bytes.size() < used + kBlock) {
            bytes.resize(std::min(bytes.capacity(), used + 64 * kBlock));
        }
        char* into = in_place ? bytes.data() + used : probe;
        const ssize_t got = ::read(fd.get(), into, in_place ? bytes.size() - used : sizeof probe);
        if (got < 0) {
            if (errno == EINTR) continue;
            cannot_open(path, std::strerror(errno));
        }
        if (got == 0) break;
        if (!in_place) {
            bytes.resize(used);
            bytes.append(probe, static_cast<std::size_t>(got));
        }
        const char* start = bytes.data() + used;
        used += static_cast<std::size_t>(got);
        if (limit == ReadLimit::LineStore) {
            line_ends += static_cast<std::size_t>(std::count(start, start + got, '\n'));
            if (line_ends > static_cast<std::size_t>(kLineStoreSize)) too_many_lines();
        }
    }
    bytes.resize(used);
    // 100000 line ends followed by more text make the 100001st line.
    if (limit == ReadLimit::LineStore && line_ends == static_cast<std::size_t>(kLineStoreSize) &&
        !bytes.empty() && bytes.back() != '\n') {
        too_many_lines();
    }
    return bytes;
}

}  // namespace bookloom
