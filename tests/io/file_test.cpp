// The file layer: a reader that never waits, and files that appear whole under their names or
// not at all, in each way the layer may make them (unnamed and linked by descriptor or through
// /proc, or named where a file system has no unnamed files).
#include "io/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace bookloom {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

mode_t mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

struct Way {
    const char* name;
    bool unnamed;
    bool by_descriptor;
    bool exchange;  // an old file swaps names with the new one, or the new is renamed over it
};
const Way kWays[] = {
    {"unnamed, linked by descriptor", true, true, true},
    {"unnamed, linked through /proc, renamed over", true, false, false},
    {"named temporary", false, false, true},
    {"named temporary, renamed over", false, false, false},
};

OutputFolder open_folder(const TempDir& dir, const Way& way) {
    auto folder = OutputFolder::open(dir.path().string());
    EXPECT_TRUE(folder) << folder.error().reason;
    folder->unnamed_files = way.unnamed;
    folder->link_by_descriptor = way.by_descriptor;
    folder->exchange = way.exchange;
    return std::move(*folder);
}

TEST(AtomicFile, AppearsWholeOnlyWhenCommittedAndNeverLeavesATemporary) {
    for (const bool old_file : {false, true}) {
        for (const Way& way : kWays) {
            const std::string what = std::string(way.name) + (old_file ? ", replacing" : "");
            TempDir dir;
            if (old_file) write_file(dir.path() / "page.html", "old");
            OutputFolder folder = open_folder(dir, way);
            {
                auto file = AtomicFile::create(folder, "page.html");
                ASSERT_TRUE(file) << file.error().reason;
                ASSERT_FALSE(file->write("new "));
                ASSERT_FALSE(file->write("page"));
                // Until the commit the name holds what it held before.
                EXPECT_EQ(fs::exists(dir.path() / "page.html"), old_file) << what;
                if (old_file) {
                    EXPECT_EQ(read_file(dir.path() / "page.html"), "old") << what;
                }
                ASSERT_FALSE(file->commit()) << what;
            }
            EXPECT_EQ(read_file(dir.path() / "page.html"), "new page") << what;
            EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"page.html"}) << what;
        }
    }
}

TEST(AtomicFile, AFileNeverCommittedLeavesTheNameAsItWas) {
    for (const Way& way : kWays) {
        TempDir dir;
        write_file(dir.path() / "old.html", "old");
        OutputFolder folder = open_folder(dir, way);
        for (const char* name : {"old.html", "new.html"}) {
            auto file = AtomicFile::create(folder, name);
            ASSERT_TRUE(file) << file.error().reason;
            ASSERT_FALSE(file->write("half a page"));
        }
        EXPECT_EQ(read_file(dir.path() / "old.html"), "old") << way.name;
        EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"old.html"}) << way.name;
    }
}

TEST(AtomicFile, AReplacedFileKeepsItsModeAndOwner) {
    TempDir dir;
    write_file(dir.path() / "page.html", "old");
    fs::permissions(dir.path() / "page.html", static_cast<fs::perms>(0640));
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(dir.file("page.html").c_str(), 65534, 65534), 0);
    }
    for (const Way& way : kWays) {
        OutputFolder folder = open_folder(dir, way);
        auto file = AtomicFile::create(folder, "page.html");
        ASSERT_TRUE(file) << file.error().reason;
        ASSERT_FALSE(file->write(way.name));
        ASSERT_FALSE(file->commit());
        EXPECT_EQ(read_file(dir.path() / "page.html"), way.name);
        EXPECT_EQ(mode_of(dir.path() / "page.html"), 0640u) << way.name;
        struct stat info {};
        ASSERT_EQ(::stat(dir.file("page.html").c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, root ? 65534u : ::geteuid()) << way.name;
    }
    // A new file gets the usual mode, the umask applied.
    const mode_t mask = ::umask(022);
    OutputFolder folder = open_folder(dir, kWays[0]);
    auto file = AtomicFile::create(folder, "new.html");
    ASSERT_TRUE(file);
    ASSERT_FALSE(file->commit());
    ::umask(mask);
    EXPECT_EQ(mode_of(dir.path() / "new.html"), 0644u);
}

TEST(AtomicFile, WhatMayNotBeReplacedIsRefusedBeforeAnythingIsWritten) {
    TempDir dir;
    fs::create_directory(dir.path() / "folder");
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    write_file(dir.path() / "read-only", "kept");
    fs::permissions(dir.path() / "read-only", fs::perms::owner_read | fs::perms::group_read);
    write_file(dir.path() / "book", "the book");
    fs::create_hard_link(dir.path() / "book", dir.path() / "book link");
    OutputFolder folder = open_folder(dir, kWays[0]);
    folder.keep(*identity_of(dir.file("book")), "the book being read");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"folder", "a folder has that name"},
        {"fifo", "a special file (not a regular file) has that name"},
        {"read-only", "the file is read-only"},  // even for root: its owner said so
        {"book", "the book being read"},
        {"book link", "the book being read"},
    };
    const auto before = names_in(dir.path());
    for (const auto& [name, reason] : cases) {
        auto file = AtomicFile::create(folder, name);
        ASSERT_FALSE(file) << name;
        EXPECT_EQ(file.error().reason, reason) << name;
    }
    EXPECT_EQ(names_in(dir.path()), before);
    EXPECT_EQ(read_file(dir.path() / "read-only"), "kept");
    EXPECT_EQ(read_file(dir.path() / "book"), "the book");
}

TEST(AtomicFile, AWriteThatFailsIsAnErrorValueAndLeavesNothing) {
    TempDir dir;
    OutputFolder folder = open_folder(dir, kWays[0]);
    auto file = AtomicFile::create(folder, "page.html");
    ASSERT_TRUE(file);
    // A write past the largest file the process may write fails like a full disk does.
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto problem = file->write(std::string(8192, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->code, EFBIG);
    EXPECT_FALSE(problem->reason.empty());
}

TEST(AtomicFile, StaleTemporariesOfKilledRunsAreRemovedByTheNextReplacingRun) {
    TempDir dir;
    write_file(dir.path() / "page.html", "old");
    const std::string alive = ".page.html." + std::to_string(::getpid()) + "-0.tmp";
    // Another run's temporary, which it is still writing where there is no lock.
    const std::string writing = ".bookloom-" + std::to_string(::getppid()) + "-4-page.html.tmp";
    for (const std::string& name :
         std::vector<std::string>{".bookloom-page.html.tmp", ".bookloom-gone.html.tmp",
                                  ".bookloom-999999999-2-page.html.tmp",
                                  ".page.html.999999999-3.tmp", alive, writing, ".notes.tmp"}) {
        write_file(dir.path() / name, "left behind");
    }
    OutputFolder folder = open_folder(dir, kWays[0]);
    auto file = AtomicFile::create(folder, "page.html");
    ASSERT_TRUE(file);
    ASSERT_FALSE(file->commit());
    // A page of a run still going, and a file that is no page's, stay.
    EXPECT_EQ(names_in(dir.path()),
              (std::set<std::string>{"page.html", alive, writing, ".notes.tmp"}));
}

// Without a lock (a network share), two writers replacing one page at once each keep their own
// temporary; and a name as long as the folder allows still has a temporary that fits.
TEST(AtomicFile, WritersWithoutALockNeverShareATemporaryAndLongNamesFit) {
    for (const auto& way : kWays) {
        SCOPED_TRACE(way.name);
        TempDir dir;
        const std::string longest = std::string(250, 'n') + ".epub";
        for (const std::string& name : {std::string("page.html"), longest}) {
            write_file(dir.path() / name, "old");
            OutputFolder one = open_folder(dir, way);
            OutputFolder two = open_folder(dir, way);
            auto first = AtomicFile::create(one, name);
            auto second = AtomicFile::create(two, name);
            ASSERT_TRUE(first) << first.error().reason;
            ASSERT_TRUE(second) << second.error().reason;
            ASSERT_FALSE(first->write("first"));
            ASSERT_FALSE(second->write("second"));
            const auto committed_first = first->commit();
            EXPECT_FALSE(committed_first) << committed_first->reason;
            EXPECT_EQ(read_file(dir.path() / name), "first");
            const auto committed_second = second->commit();
            EXPECT_FALSE(committed_second) << committed_second->reason;
            EXPECT_EQ(read_file(dir.path() / name), "second");
        }
        EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"page.html", longest}));
    }
}

// A folder that may be written but not listed (0333) takes no lock: the folder says so, for the
// run to tell its user, and its files are still written.
TEST(OutputFolder, AFolderThatCannotBeListedSaysItIsUnlocked) {
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);  // others may pass, for the user below
    const fs::path folder = dir.path() / "drop";
    fs::create_directory(folder);
    fs::permissions(folder, static_cast<fs::perms>(0333));
    const pid_t child = ::fork();
    if (child == 0) {
        // Root lists any folder: the check runs as a user without that privilege.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        auto opened = OutputFolder::open(folder.string());
        if (!opened) ::_exit(4);
        if (opened->lock(nullptr)) ::_exit(5);
        if (opened->unlocked_reason != "it can be written but not listed") ::_exit(6);
        auto file = AtomicFile::create(*opened, "page.html");
        if (!file || file->write("page") || file->commit()) ::_exit(7);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file(folder / "page.html"), "page");
}

TEST(OutputFolder, ASecondWriterWaitsForTheFirst) {
    TempDir dir;
    auto first = OutputFolder::open(dir.path().string());
    ASSERT_TRUE(first);
    ASSERT_FALSE(first->lock(nullptr));
    // A second process, since the lock is between processes.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        auto second = OutputFolder::open(dir.path().string());
        bool waited = false;
        if (!second || second->lock([&] {
                waited = true;
                (void)::write(ready[1], "w", 1);
            })) {
            ::_exit(2);
        }
        ::_exit(waited ? 0 : 1);
    }
    char signal = 0;
    ASSERT_EQ(::read(ready[0], &signal, 1), 1);  // the second is waiting now
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the second did not wait";
    ASSERT_EQ(::flock(first->fd(), LOCK_UN), 0);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(InputFile, OpensOnlyRegularFilesWithoutWaiting) {
    TempDir dir;
    write_file(dir.path() / "text", "some text");
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    fs::create_directory(dir.path() / "folder");
    auto text = InputFile::open(dir.file("text"));
    ASSERT_TRUE(text);
    std::string read;
    ASSERT_FALSE(text->read_rest(read));
    EXPECT_EQ(read, "some text");
    EXPECT_EQ(text->size(), 9u);

    const std::vector<std::pair<std::string, std::string>> refused = {
        {"fifo", "it is a FIFO, not a regular file"},
        {"folder", "it is a folder, not a file"},
        {"/dev/null", "it is not a regular file"},
    };
    for (const auto& [name, reason] : refused) {
        auto file = InputFile::open(name.starts_with("/") ? name : dir.file(name));
        ASSERT_FALSE(file) << name;
        EXPECT_EQ(file.error().reason, reason);
    }
    auto missing = InputFile::open(dir.file("missing"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ENOENT);
}

}  // namespace
}  // namespace bookloom
