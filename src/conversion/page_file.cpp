#include "conversion/page_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "conversion/failure.h"

namespace bookloom {
namespace {

constexpr std::size_t kFlushSize = 1 << 16;

[[noreturn]] void not_written(const std::string& path, int error) {
    throw ConversionFailure(
        FailureKind::PageNotWritten,
        "The page \"" + path + "\" cannot be written: " + std::strerror(error) + ".");
}

}  // namespace

PageFile::PageFile(std::string path) : path_(std::move(path)) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        throw ConversionFailure(
            FailureKind::PageNotCreated,
            "The page \"" + path_ + "\" cannot be created: " + std::strerror(errno) + ".");
    }
    pending_.reserve(kFlushSize + 4096);
}

PageFile::~PageFile() {
    if (fd_ < 0) return;
    try {
        flush();
    } catch (const ConversionFailure&) {
        // Already failing: the run reports the first failure, not this one.
    }
    ::close(fd_);
}

void PageFile::line(std::initializer_list<std::string_view> pieces) {
    for (auto piece : pieces) pending_.append(piece);
    pending_.append("\r\n");
    if (pending_.size() >= kFlushSize) flush();
}

void PageFile::flush() {
    std::size_t done = 0;
    while (done < pending_.size()) {
        const ssize_t wrote = ::write(fd_, pending_.data() + done, pending_.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            pending_.clear();
            not_written(path_, error);
        }
        done += static_cast<std::size_t>(wrote);
    }
    pending_.clear();
}

void PageFile::close() {
    flush();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) not_written(path_, errno);
}

}  // namespace bookloom
