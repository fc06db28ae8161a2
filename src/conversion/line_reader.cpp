#include "conversion/line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

}  // namespace

std::string read_book_file(const std::string& path, ReadLimit limit) {
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) cannot_open(path, std::strerror(errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) cannot_open(path, std::strerror(errno));
    if (S_ISDIR(info.st_mode)) cannot_open(path, "it is a folder, not a file");
    if (!S_ISREG(info.st_mode)) cannot_open(path, "it is not a regular file");

    std::string bytes;
    // The size is only a hint: a sparse or growing file may claim more than memory holds, and
    // the line store stops reading long before its end.
    try {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    } catch (const std::bad_alloc&) {
    }
    std::size_t line_ends = 0;
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            cannot_open(path, std::strerror(errno));
        }
        if (got == 0) break;
        if (limit == ReadLimit::LineStore) {
            line_ends += static_cast<std::size_t>(std::count(chunk, chunk + got, '\n'));
            if (line_ends > static_cast<std::size_t>(kLineStoreSize)) too_many_lines();
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    // 100000 line ends followed by more text make the 100001st line.
    if (limit == ReadLimit::LineStore && line_ends == static_cast<std::size_t>(kLineStoreSize) &&
        !bytes.empty() && bytes.back() != '\n') {
        too_many_lines();
    }
    return bytes;
}

}  // namespace bookloom
