#include "io/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include "io/utf8.h"

namespace bookloom {
namespace {

FileError system_error(int code) { return {code, std::strerror(code)}; }
FileError last_error() { return system_error(errno); }

std::string not_regular(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return "it is a folder, not a file";
    if (S_ISFIFO(info.st_mode)) return "it is a FIFO, not a regular file";
    return "it is not a regular file";
}

// The mode a new file gets: read and write for all, less the umask. The umask can only be read
// by setting it, so it is read once, before any other thread of the program could create files.
mode_t new_file_mode() {
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return 0666 & ~mask;
    }();
    return mode;
}

FileProblem write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return std::nullopt;
}

bool is_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A ".NAME.PID-N.tmp" page of an earlier version whose process has ended.
bool is_dead_runs_page(std::string_view name) {
    if (!name.starts_with('.') || !name.ends_with(".tmp")) return false;
    name.remove_suffix(4);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || !name.substr(0, dot).ends_with(".html")) return false;
    const std::string_view run = name.substr(dot + 1);
    const std::size_t dash = run.find('-');
    if (dash == std::string_view::npos || !is_digits(run.substr(0, dash)) ||
        !is_digits(run.substr(dash + 1)) || dash > 9) {
        return false;
    }
    const pid_t pid = static_cast<pid_t>(std::stol(std::string(run.substr(0, dash))));
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

// The errors of a file system that keeps no owners or modes (FAT, exFAT, some network shares):
// there, what the old file had cannot be kept, and nothing is lost by not keeping it.
bool keeps_no_modes(int code) {
    return code == ENOSYS || code == EOPNOTSUPP || code == ENOTSUP || code == EPERM ||
           code == EINVAL;
}

// ".bookloom-PID-N-" where N counts this process's temporaries: two writers (runs, or threads of
// one) never share a name, even where no lock keeps them apart.
std::string temporary_prefix() {
    static std::atomic<unsigned long> counter{0};
    return ".bookloom-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-";
}

// The longest name a folder takes, NAME_MAX where the system cannot say.
std::size_t longest_name(int folder_fd) {
    const long most = ::fpathconf(folder_fd, _PC_NAME_MAX);
    return most > 0 ? static_cast<std::size_t>(most) : std::size_t{NAME_MAX};
}

// "PREFIX" + NAME + ".tmp", with NAME cut short (at a character's start) so that the whole fits
// in `longest` bytes.
std::string fitted_name(const std::string& prefix, std::string_view name, std::size_t longest) {
    constexpr std::string_view kSuffix = ".tmp";
    const std::size_t room =
        longest > prefix.size() + kSuffix.size() ? longest - prefix.size() - kSuffix.size() : 0;
    if (name.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && is_continuation_byte(name[cut])) --cut;
        name = name.substr(0, cut);
    }
    return prefix + std::string(name) + std::string(kSuffix);
}

// A ".bookloom-PID-N-NAME.tmp" of a process that has ended, or a ".bookloom-NAME.tmp" of an
// earlier version (which only a run holding the folder's lock wrote).
bool is_stale_own_temporary(std::string_view name) {
    if (!name.starts_with(".bookloom-") || !name.ends_with(".tmp")) return false;
    name.remove_prefix(10);
    const std::size_t dash = name.find('-');
    const std::size_t second = dash == std::string_view::npos ? dash : name.find('-', dash + 1);
    if (second == std::string_view::npos || !is_digits(name.substr(0, dash)) ||
        !is_digits(name.substr(dash + 1, second - dash - 1)) || dash > 9) {
        return true;
    }
    const pid_t pid = static_cast<pid_t>(std::stol(std::string(name.substr(0, dash))));
    return pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

FileResult<InputFile> InputFile::open(const std::string& path) {
    // Opening a FIFO waits for a writer; without blocking, it is refused below like any file
    // that is not a regular one.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return last_error();
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return last_error();
    if (!S_ISREG(info.st_mode)) return FileError{0, not_regular(info)};
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return last_error();
    return InputFile(std::move(fd), info);
}

FileResult<std::size_t> InputFile::read(char* into, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd_.get(), into, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return last_error();
    }
}

FileProblem InputFile::read_rest(std::string& text) {
    char chunk[1 << 16];
    for (;;) {
        auto got = read(chunk, sizeof chunk);
        if (!got) return got.error();
        if (*got == 0) return std::nullopt;
        text.append(chunk, *got);
    }
}

std::optional<FileIdentity> identity_of(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

Credentials Credentials::of_this_process() { return {::geteuid(), ::getegid()}; }

FileProblem replace_refused(int folder_fd, const std::string& name, const struct stat& info,
                            const Credentials& self) {
    if (!S_ISREG(info.st_mode)) return FileError{0, not_regular(info)};
    if ((info.st_mode & 0222) == 0) return FileError{EACCES, "the file is read-only"};
    // The usual case needs no question to the system: root may write it, and so may its owner
    // when the owner's write bit is set (no access list narrows the owner's own bits).
    if (self.user == 0) return std::nullopt;
    if (info.st_uid == self.user) {
        if ((info.st_mode & S_IWUSR) != 0) return std::nullopt;
        return system_error(EACCES);
    }
    if (::faccessat(folder_fd, name.c_str(), W_OK, AT_EACCESS) != 0) return last_error();
    return std::nullopt;
}

FileResult<OutputFolder> OutputFolder::open(const std::string& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder one may write into but not list is still a place for files, if an unlocked one.
    if (fd.get() < 0 && errno == EACCES) {
        fd = FileDescriptor(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    if (fd.get() < 0) return last_error();
    return OutputFolder(std::move(fd), path, Credentials::of_this_process());
}

FileProblem OutputFolder::lock(const std::function<void()>& waiting,
                               const std::function<bool()>& give_up) {
    unlocked_reason.clear();
    if (::flock(fd(), LOCK_EX | LOCK_NB) == 0) return std::nullopt;
    if (errno == EBADF) {
        // Opened only as a path: the folder may be written but not listed, and such a
        // descriptor takes no lock.
        unlocked_reason = "it can be written but not listed";
        return std::nullopt;
    }
    if (errno != EWOULDBLOCK) return std::nullopt;  // no locks on this file system
    if (waiting) waiting();
    if (give_up) {
        // A blocking wait could not be left: poll, so the one waiting can stop.
        for (;;) {
            if (give_up()) return FileError{0, "the wait for the folder was given up"};
            if (::flock(fd(), LOCK_EX | LOCK_NB) == 0) return std::nullopt;
            if (errno != EWOULDBLOCK && errno != EINTR) return last_error();
            ::usleep(50'000);
        }
    }
    while (::flock(fd(), LOCK_EX) != 0) {
        if (errno != EINTR) return last_error();
    }
    return std::nullopt;
}

void remove_stale_temporaries(int folder_fd) {
    const int fd = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* folder = ::fdopendir(fd);
    if (folder == nullptr) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (is_stale_own_temporary(name) || is_dead_runs_page(name)) {
            ::unlinkat(folder_fd, entry->d_name, 0);
        }
    }
    ::closedir(folder);
}

AtomicFile::AtomicFile(OutputFolder& folder, std::string name, ReplaceOptions options)
    : folder_(&folder), name_(std::move(name)), options_(std::move(options)) {
    own_temporary_ = options_.temporary.empty();
    if (own_temporary_) {
        if (folder.longest_name == 0) folder.longest_name = longest_name(folder.fd());
        options_.temporary = fitted_name(temporary_prefix(), name_, folder.longest_name);
    }
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : folder_(other.folder_),
      name_(std::move(other.name_)),
      options_(std::move(other.options_)),
      taken_(other.taken_),
      old_(other.old_),
      fd_(std::move(other.fd_)),
      unnamed_(other.unnamed_),
      temporary_named_(other.temporary_named_),
      own_temporary_(other.own_temporary_) {
    other.temporary_named_ = false;
}

AtomicFile::~AtomicFile() {
    // An unnamed file vanishes with its descriptor; a named temporary is removed.
    if (temporary_named_) ::unlinkat(folder_->fd(), temporary().c_str(), 0);
}

FileResult<AtomicFile> AtomicFile::create(OutputFolder& folder, std::string name,
                                          ReplaceOptions options) {
    AtomicFile file(folder, std::move(name), std::move(options));
    if (auto problem = file.check_name()) return *problem;
    // The caller's own temporary name is the caller's to keep clear; one left by a writer that
    // was killed goes now.
    if (!file.own_temporary_) ::unlinkat(folder.fd(), file.temporary().c_str(), 0);
    if (auto problem = file.open_new()) return *problem;
    if (file.old_) {
        if (auto problem = file.keep_owner_and_mode()) return *problem;
    }
    return file;
}

// What stands at the name must be a file that may be replaced, a link, or nothing.
FileProblem AtomicFile::check_name() {
    struct stat info {};
    taken_ = false;
    old_.reset();
    if (::fstatat(folder_->fd(), name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return std::nullopt;
        return last_error();
    }
    taken_ = true;
    if (S_ISLNK(info.st_mode)) return std::nullopt;  // the link itself is replaced
    if (S_ISDIR(info.st_mode)) return FileError{EISDIR, "a folder has that name"};
    if (!S_ISREG(info.st_mode)) {
        return FileError{EEXIST, "a special file (not a regular file) has that name"};
    }
    if (folder_->kept() == FileIdentity{info.st_dev, info.st_ino}) {
        return FileError{EEXIST, folder_->kept_reason()};
    }
    if (auto problem = replace_refused(folder_->fd(), name_, info, folder_->self())) {
        return problem;
    }
    old_ = info;
    return std::nullopt;
}

FileProblem AtomicFile::open_new() {
    if (folder_->unnamed_files) {
        const int fd = ::openat(folder_->fd(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = FileDescriptor(fd);
            unnamed_ = true;
            return std::nullopt;
        }
        // Only a file system (or kernel) without unnamed files makes a named one instead.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return last_error();
        folder_->unnamed_files = false;
    }
    return open_temporary();
}

// A new file under the temporary name; any file left there by a run that was killed goes.
FileProblem AtomicFile::open_temporary() {
    if (own_temporary_ && !folder_->swept) {
        remove_stale_temporaries(folder_->fd());
        folder_->swept = true;
    }
    ::unlinkat(folder_->fd(), temporary().c_str(), 0);
    const int fd = ::openat(folder_->fd(), temporary().c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return last_error();
    fd_ = FileDescriptor(fd);
    temporary_named_ = true;
    return std::nullopt;
}

FileProblem AtomicFile::keep_owner_and_mode() {
    const mode_t mode = old_->st_mode & 07777;
    bool chowned = false;
    if (old_->st_uid != folder_->self().user || old_->st_gid != folder_->self().group) {
        // Only root may give a file away; anyone else keeps what the system allows.
        if (::fchown(fd_.get(), old_->st_uid, old_->st_gid) == 0) {
            chowned = true;
        } else if (!keeps_no_modes(errno)) {
            return FileError{errno, std::string("cannot set the owner: ") + std::strerror(errno)};
        }
    }
    // A change of owner clears the set-user and set-group bits, so the mode is set after it.
    if ((chowned || mode != new_file_mode()) && ::fchmod(fd_.get(), mode) != 0 &&
        !keeps_no_modes(errno)) {
        return FileError{errno, std::string("cannot set the permissions: ") + std::strerror(errno)};
    }
    return std::nullopt;
}

FileProblem AtomicFile::write(std::string_view bytes) { return write_all(fd_.get(), bytes); }

// Gives the unnamed file the name `as`: fails with EEXIST when something stands there.
FileProblem AtomicFile::link_unnamed(const std::string& as) {
    if (folder_->link_by_descriptor) {
        if (::linkat(fd_.get(), "", folder_->fd(), as.c_str(), AT_EMPTY_PATH) == 0) {
            return std::nullopt;
        }
        if (errno != ENOENT && errno != EPERM) return last_error();
        folder_->link_by_descriptor = false;  // not allowed without a capability here
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
    if (::linkat(AT_FDCWD, self.c_str(), folder_->fd(), as.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return std::nullopt;
    }
    if (errno != ENOENT) return last_error();
    // No way to name it here (no /proc): its bytes go into a named file instead.
    folder_->unnamed_files = false;
    return copy_to_temporary();
}

FileProblem AtomicFile::copy_to_temporary() {
    FileDescriptor unnamed = std::move(fd_);
    unnamed_ = false;
    if (auto problem = open_temporary()) return problem;
    if (old_) {
        if (auto problem = keep_owner_and_mode()) return problem;
    }
    char chunk[1 << 16];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(unnamed.get(), chunk, sizeof chunk, at);
        if (got < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        if (got == 0) {
            if (options_.durable && ::fsync(fd_.get()) != 0) return last_error();
            return std::nullopt;
        }
        if (auto problem = write_all(fd_.get(), {chunk, static_cast<std::size_t>(got)})) {
            return problem;
        }
        at += got;
    }
}

// The temporary name for the unnamed file; one left by a run that was killed is replaced.
FileProblem AtomicFile::link_temporary() {
    if (own_temporary_ && !folder_->swept) {
        remove_stale_temporaries(folder_->fd());
        folder_->swept = true;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto problem = link_unnamed(temporary());
        if (!problem) {
            temporary_named_ = true;
            return std::nullopt;
        }
        if (!unnamed_) return problem;  // copied into a named temporary, or failed doing so
        if (problem->code != EEXIST) return problem;
        ::unlinkat(folder_->fd(), temporary().c_str(), 0);
    }
    return system_error(EEXIST);
}

FileProblem AtomicFile::commit() {
    if (options_.durable && ::fsync(fd_.get()) != 0) return last_error();
    if (unnamed_ && !taken_) {
        // Nothing stood at the name: the complete file appears there in one step.
        auto problem = link_unnamed(name_);
        if (!problem && unnamed_) {
            fd_ = FileDescriptor(-1);
            if (options_.durable) ::fsync(folder_->fd());
            return std::nullopt;
        }
        if (problem && problem->code != EEXIST) return problem;
        if (problem) {
            // Something came to stand at the name meanwhile: it is checked as at the start.
            if (auto refused = check_name()) return refused;
            if (old_) {
                if (auto kept = keep_owner_and_mode()) return kept;
            }
        }
    }
    if (unnamed_) {
        if (auto problem = link_temporary()) return problem;
    }
    // A file system that reports a delayed write error does so on close, before the rename.
    if (!unnamed_ && fd_.close() != 0) return last_error();
    if (!options_.durable && folder_->exchange && taken_) {
        // Swapping the names, then removing the old file, spares the flush that some file
        // systems (ext4) start when a file is renamed over another, to make a replace durable;
        // a page only needs to appear whole. Killed between the two, the old file is left under
        // the temporary name, which the next run removes.
        if (::renameat2(folder_->fd(), temporary().c_str(), folder_->fd(), name_.c_str(),
                        RENAME_EXCHANGE) == 0) {
            fd_ = FileDescriptor(-1);
            // The page is in place; should the old file stay, the next run removes it.
            ::unlinkat(folder_->fd(), temporary().c_str(), 0);
            temporary_named_ = false;
            return std::nullopt;
        }
        // The old file may have gone meanwhile; then a plain rename puts the page in place.
        if (errno != ENOENT) {
            if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return last_error();
            folder_->exchange = false;
        }
    }
    if (::renameat(folder_->fd(), temporary().c_str(), folder_->fd(), name_.c_str()) != 0) {
        return last_error();
    }
    temporary_named_ = false;
    fd_ = FileDescriptor(-1);
    // Makes the rename itself durable; the new file is already complete, so a failure here is
    // not worth reporting.
    if (options_.durable) ::fsync(folder_->fd());
    return std::nullopt;
}

}  // namespace bookloom
