#include "conversion/page_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "conversion/failure.h"

namespace bookloom {
namespace {

constexpr std::size_t kFlushSize = 1 << 16;

[[noreturn]] void not_created(const std::string& path, std::string_view why) {
    throw ConversionFailure(
        FailureKind::PageNotCreated,
        "The page \"" + path + "\" cannot be created: " + std::string(why) + ".");
}

[[noreturn]] void not_written(const std::string& path, int error) {
    throw ConversionFailure(
        FailureKind::PageNotWritten,
        "The page \"" + path + "\" cannot be written: " + std::strerror(error) + ".");
}

// What stands at a page's name must be a page that may be replaced, a link, or nothing. Returns
// the mode the new page keeps: the old page's, or the usual one (umask applied on creation).
mode_t check_name(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return 0666;
        not_created(path, std::strerror(errno));
    }
    if (S_ISLNK(info.st_mode)) return 0666;  // the link itself is replaced
    if (S_ISDIR(info.st_mode)) not_created(path, "a folder has that name");
    if (!S_ISREG(info.st_mode)) not_created(path, "a special file (not a page) has that name");
    // A page the user made read-only stays as it is, as when it was opened for writing.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        not_created(path, std::strerror(errno));
    }
    return info.st_mode & 07777;
}

// A new file beside `path`, named after it, that no other run uses.
int create_beside(const std::string& path, mode_t mode, std::string& temporary) {
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = path.find_last_of('/');
    const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path.substr(0, name_at) + "." + path.substr(name_at) + "." +
                    std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
        const int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

PageFile::PageFile(std::string path) : path_(std::move(path)) {
    const mode_t mode = check_name(path_);
    fd_ = create_beside(path_, mode, temporary_);
    if (fd_ < 0) not_created(path_, std::strerror(errno));
    // The umask applies to a new page; a replaced page keeps its own mode.
    if (mode != 0666) (void)::fchmod(fd_, mode);
    pending_.reserve(kFlushSize + 4096);
}

PageFile::~PageFile() {
    if (fd_ < 0) return;
    // Never completed: the name keeps what it held before.
    ::close(fd_);
    ::unlink(temporary_.c_str());
}

void PageFile::line(std::initializer_list<std::string_view> pieces) {
    for (auto piece : pieces) put(piece);
    put("\r\n");
}

void PageFile::put(std::string_view text) {
    // A long piece (a book of one long line) goes straight to the file, never into a copy.
    if (text.size() >= kFlushSize) {
        flush();
        write_all(text);
        return;
    }
    pending_.append(text);
    if (pending_.size() >= kFlushSize) flush();
}

void PageFile::write_all(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            pending_.clear();
            not_written(path_, error);
        }
        done += static_cast<std::size_t>(wrote);
    }
}

void PageFile::flush() {
    write_all(pending_);
    pending_.clear();
}

void PageFile::close() {
    flush();
    const int fd = fd_;
    fd_ = -1;
    const auto fail = [&](int error) {
        ::unlink(temporary_.c_str());
        not_written(path_, error);
    };
    if (::close(fd) != 0) fail(errno);
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) fail(errno);
}

}  // namespace bookloom
