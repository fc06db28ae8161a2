#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "io/file_descriptor.h"

namespace bookloom {

// Why a file operation failed: the system's error number (0 when the reason is not the
// system's) and a reason a person can read, such as "it is a folder, not a file".
struct FileError {
    int code = 0;
    std::string reason;
};

// A value, or the FileError that prevented it.
template <typename T>
class [[nodiscard]] FileResult {
  public:
    FileResult(T value) : value_(std::move(value)) {}  // NOLINT: implicit, as a return value
    FileResult(FileError error) : error_(std::move(error)) {}  // NOLINT
    [[nodiscard]] explicit operator bool() const { return value_.has_value(); }
    [[nodiscard]] T& operator*() { return *value_; }
    [[nodiscard]] const T& operator*() const { return *value_; }
    [[nodiscard]] T* operator->() { return &*value_; }
    [[nodiscard]] const FileError& error() const { return error_; }

  private:
    std::optional<T> value_;
    FileError error_;
};

// Nothing, or the FileError of a step that failed.
using FileProblem = std::optional<FileError>;

// A regular file opened for reading. Opening never waits: a FIFO, a device or a folder in the
// file's place is refused with what it is, before anything is read.
class InputFile {
  public:
    // A missing file fails with code ENOENT.
    [[nodiscard]] static FileResult<InputFile> open(const std::string& path);

    [[nodiscard]] const struct stat& info() const { return info_; }
    [[nodiscard]] std::uint64_t size() const { return static_cast<std::uint64_t>(info_.st_size); }
    // Up to `size` bytes into `into`; 0 at the end of the file.
    [[nodiscard]] FileResult<std::size_t> read(char* into, std::size_t size);
    // Everything from here to the end, appended to `text`.
    [[nodiscard]] FileProblem read_rest(std::string& text);

  private:
    InputFile(FileDescriptor fd, const struct stat& info) : fd_(std::move(fd)), info_(info) {}
    FileDescriptor fd_;
    struct stat info_ {};
};

// The device and inode of a file, to recognise it under any name.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    [[nodiscard]] bool operator==(const FileIdentity&) const = default;
};
[[nodiscard]] std::optional<FileIdentity> identity_of(const std::string& path);

// The effective user and group a file is written as.
struct Credentials {
    uid_t user = 0;
    gid_t group = 0;
    [[nodiscard]] static Credentials of_this_process();
};

// Why the regular file `info` (standing at `name` in the folder `folder_fd`) may not be
// replaced, if it may not: it is not a regular file, it has no write permission bit at all (its
// owner marked it read-only, which holds even for root), or the system's own check denies the
// user `self`.
[[nodiscard]] FileProblem replace_refused(int folder_fd, const std::string& name,
                                          const struct stat& info,
                                          const Credentials& self = Credentials::of_this_process());

// A folder that new files are written into, held open for as long as they are being written so
// that each file costs no lookup of the folder's path.
class OutputFolder {
  public:
    [[nodiscard]] static FileResult<OutputFolder> open(const std::string& path);

    [[nodiscard]] int fd() const { return fd_.get(); }
    [[nodiscard]] const std::string& path() const { return path_; }
    // Who writes here: asked once, when the folder is opened, not once per file.
    [[nodiscard]] const Credentials& self() const { return self_; }

    // One writer per folder at a time, across processes: an advisory lock on the folder itself,
    // so nothing is left in the folder and a killed run frees it. `waiting` is called once when
    // another holds it, before this one waits for it. A file system without locks is used
    // unlocked. With `give_up`, the wait asks it every 50 ms and ends with a problem when it
    // says so (a window's Cancel).
    [[nodiscard]] FileProblem lock(const std::function<void()>& waiting,
                                   const std::function<bool()>& give_up = {});
    // Why the lock could not be taken on a file system that has locks, after lock(); empty when
    // it was taken or the file system has none. The caller says that it goes on unlocked.
    std::string unlocked_reason;

    // A file that must never be replaced, whatever its name here (the book being converted);
    // `reason` says so when a new file would take its place.
    void keep(const FileIdentity& file, std::string reason) {
        kept_ = file;
        kept_reason_ = std::move(reason);
    }
    [[nodiscard]] const std::optional<FileIdentity>& kept() const { return kept_; }
    [[nodiscard]] const std::string& kept_reason() const { return kept_reason_; }

    // Whether new files can be made unnamed here; learnt from the first one.
    bool unnamed_files = true;
    // Whether linkat may name an unnamed file by its descriptor alone (AT_EMPTY_PATH, which
    // older kernels allow only with a capability); otherwise its /proc/self/fd link is used.
    bool link_by_descriptor = true;
    // Whether the file system swaps two names in one step (renameat2 RENAME_EXCHANGE).
    bool exchange = true;
    // Whether temporaries left by a run that was killed were looked for in this run.
    bool swept = false;
    // The longest name a file may have here; learnt from the first temporary, 0 until then.
    std::size_t longest_name = 0;

  private:
    OutputFolder(FileDescriptor fd, std::string path, Credentials self)
        : fd_(std::move(fd)), path_(std::move(path)), self_(self) {}
    FileDescriptor fd_;
    std::string path_;
    Credentials self_;
    std::optional<FileIdentity> kept_;
    std::string kept_reason_;
};

// How a file is put in place.
struct ReplaceOptions {
    // Flushed to the disk, with the folder, before commit() returns (settings); pages only need
    // to appear whole, so they skip the wait.
    bool durable = false;
    // The name the new file has for a moment between being complete and replacing an old file.
    // Empty for ".bookloom-PID-N-NAME.tmp" (the process and a count, so that no two writers share
    // it even without a lock; NAME cut short to fit the longest name the folder takes), which
    // only this layer uses and removes when its process has ended.
    std::string temporary;
};

// A new file that takes the place of `name` in a folder only when complete, so a reader never
// sees it half written, and a link planted at the name is replaced, never written through.
// Written unnamed where the file system allows, so a run that is killed leaves nothing behind;
// elsewhere under a temporary name that the next writer into the folder removes. A file it
// replaces keeps its owner (where this user may set it) and its mode.
class AtomicFile {
  public:
    // Fails when the name holds a folder or a special file, a file that may not be replaced
    // (replace_refused), or the folder's kept file, or when no file can be made in the folder.
    [[nodiscard]] static FileResult<AtomicFile> create(OutputFolder& folder, std::string name,
                                                       ReplaceOptions options = {});
    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&&) = delete;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    // A file never committed is discarded; what stood at the name stays.
    ~AtomicFile();

    [[nodiscard]] FileProblem write(std::string_view bytes);
    // Puts the file in place of its name.
    [[nodiscard]] FileProblem commit();

  private:
    AtomicFile(OutputFolder& folder, std::string name, ReplaceOptions options);
    [[nodiscard]] FileProblem check_name();
    [[nodiscard]] FileProblem open_new();
    [[nodiscard]] FileProblem keep_owner_and_mode();
    [[nodiscard]] FileProblem open_temporary();
    [[nodiscard]] FileProblem link_unnamed(const std::string& as);
    [[nodiscard]] FileProblem copy_to_temporary();
    [[nodiscard]] FileProblem link_temporary();
    [[nodiscard]] const std::string& temporary() const { return options_.temporary; }

    OutputFolder* folder_;
    std::string name_;
    ReplaceOptions options_;
    bool taken_ = false;              // something stood at the name when the file was begun
    std::optional<struct stat> old_;  // the regular file that stood there, if it was one
    FileDescriptor fd_{-1};
    bool unnamed_ = false;
    bool temporary_named_ = false;  // the temporary name exists and is this file
    bool own_temporary_ = false;    // the temporary name is this layer's ".bookloom-...tmp"
};

// Removes the temporaries of runs that were killed from a folder the caller holds locked: this
// layer's ".bookloom-PID-N-NAME.tmp" of processes that have ended (and ".bookloom-NAME.tmp" of
// earlier versions), and the ".NAME.PID-N.tmp" pages of earlier versions whose
// process is gone.
void remove_stale_temporaries(int folder_fd);

}  // namespace bookloom
