// Bad input and faults around the conversion: special files, links at page names, huge files and
// running out of memory. Each must end in a clear failure that loses nothing, never a hang or an
// abort.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "conversion/conversion_fixture.h"

namespace bookloom {
namespace {

namespace fs = std::filesystem;
using testing::Conversion;
using testing::read_file;
using testing::write_file;
using Lines = std::vector<std::string>;

const Lines kTwoChapters = {"CHAPTER 1", "one", "CHAPTER 2", "two"};

RunOutcome run_mode(Conversion& c, ConversionMode mode, const std::string& name = "book.txt") {
    ConversionOptions options;
    options.mode = mode;
    c.outcome = run_conversion(c.book, c.style, c.ui, c.dir.path().string(), name, options);
    return c.outcome;
}

// Files the run left behind that are not pages or the book (unfinished temporary pages).
std::vector<std::string> strays(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".")) found.push_back(name);
    }
    return found;
}

TEST(BadInput, AFifoAsTheBookFailsWithoutWaiting) {
    for (const auto mode : {ConversionMode::Classic, ConversionMode::WholeBook}) {
        Conversion c;
        ASSERT_EQ(mkfifo((c.dir.path() / "book.txt").c_str(), 0600), 0);
        EXPECT_EQ(run_mode(c, mode), RunOutcome::Failed);
        EXPECT_EQ(c.ui.failure_message, "Please Select a File to Open2 0");
        EXPECT_NE(c.ui.failure_detail.find("not a regular file"), std::string::npos)
            << c.ui.failure_detail;
        EXPECT_EQ(c.ui.questions, 0);
    }
}

// A file of headings alone (a list, or text made to look like one) would want a page record and a
// page for every line: the whole-book run stops with the reason, whatever the file's size.
TEST(BadInput, AFileOfHeadingsAloneFailsWithTheReason) {
    Conversion c;
    std::string headings;
    for (std::size_t n = 1; n <= 2 * kMostWholeBookPages + 1; ++n) {
        headings += "CHAPTER " + std::to_string(n) + "\r\n";
    }
    write_file(c.dir.path() / "book.txt", headings);
    EXPECT_EQ(run_mode(c, ConversionMode::WholeBook), RunOutcome::Failed);
    EXPECT_EQ(c.ui.failure_message, "Please Select a File to Open5 0");
    EXPECT_NE(c.ui.failure_detail.find("lines that read as headings; a whole-book conversion "
                                       "makes at most 100000 pages"),
              std::string::npos)
        << c.ui.failure_detail;
    EXPECT_TRUE(strays(c.dir.path()).empty());
}

TEST(BadInput, ASpecialFileAtAPageNameFailsThatPageWithoutWaiting) {
    struct Case {
        const char* page;
        const char* message;
        Lines listed;
    };
    const Case cases[] = {
        {"Contents.html", "Please Select a File to Open9 0", {}},
        {"Book1Chapter2.html",
         "Please Select a File to Open9 4",
         {"Contents.html", "Book1Chapter1.html"}},
    };
    for (const auto& test : cases) {
        Conversion c;
        const fs::path fifo = c.dir.path() / test.page;
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        EXPECT_EQ(c.run(kTwoChapters), RunOutcome::Failed);
        EXPECT_EQ(c.ui.failure_message, test.message) << test.page;
        EXPECT_NE(c.ui.failure_detail.find("special file"), std::string::npos);
        EXPECT_EQ(c.ui.outputs, test.listed) << test.page;
        EXPECT_TRUE(fs::is_fifo(fifo)) << test.page;
        EXPECT_TRUE(strays(c.dir.path()).empty());
    }
}

TEST(BadInput, LinksAtPageNamesAreReplacedNeverWrittenThrough) {
    struct Case {
        const char* name;
        void (*plant)(const fs::path& victim, const fs::path& page);
    };
    const Case cases[] = {
        {"symbolic link",
         [](const fs::path& victim, const fs::path& page) { fs::create_symlink(victim, page); }},
        {"hard link",
         [](const fs::path& victim, const fs::path& page) { fs::create_hard_link(victim, page); }},
    };
    for (const auto& test : cases) {
        for (const auto mode : {ConversionMode::Classic, ConversionMode::WholeBook}) {
            Conversion c;
            const fs::path victim = c.dir.path() / "victim.txt";
            write_file(victim, "precious");
            test.plant(victim, c.dir.path() / "Book1Chapter1.html");
            test.plant(victim, c.dir.path() / "Contents.html");
            write_file(c.dir.path() / "book.txt", testing::crlf_text(kTwoChapters));
            EXPECT_EQ(run_mode(c, mode), RunOutcome::Complete) << test.name;
            EXPECT_EQ(read_file(victim), "precious") << test.name;
            for (const char* page : {"Contents.html", "Book1Chapter1.html"}) {
                const fs::path path = c.dir.path() / page;
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << test.name;
                EXPECT_EQ(fs::hard_link_count(path), 1u) << test.name;
                EXPECT_EQ(c.page(page).back(), "</body></html>") << test.name << " " << page;
            }
        }
    }
}

// A page that fails midway leaves the page of an earlier run as it was; pages finished before
// the failure stay, and nothing half-written or temporary is left.
TEST(BadInput, APageThatFailsMidwayLeavesTheOldPage) {
    std::vector<std::string> lines(100000, "filler");
    lines[0] = "CHAPTER 1";
    lines[1] = "CHAPTER 2";
    lines[2] = "Alpha";
    lines[99990] = "Alpha";
    lines[99991] = "Beta";
    Conversion c("99990");
    write_file(c.dir.path() / "Book1Chapter1.html", "the page of an earlier run");
    EXPECT_EQ(c.run(lines), RunOutcome::Failed);
    EXPECT_EQ(c.ui.failure_message, "Please Select a File to Open7 6");
    EXPECT_EQ(read_file(c.dir.path() / "Book1Chapter1.html"), "the page of an earlier run");
    EXPECT_EQ(c.page("Contents.html").back(), "</body></html>");
    EXPECT_TRUE(strays(c.dir.path()).empty());
}

// Its owner marked it read-only on purpose, so even root leaves it as it is.
TEST(BadInput, AReadOnlyPageIsNotReplaced) {
    Conversion c;
    const fs::path page = c.dir.path() / "Book1Chapter1.html";
    write_file(page, "kept");
    fs::permissions(page, fs::perms::owner_read);
    EXPECT_EQ(c.run(kTwoChapters), RunOutcome::Failed);
    EXPECT_EQ(c.ui.failure_message, "Please Select a File to Open9 4");
    EXPECT_EQ(read_file(page), "kept");
}

// Pages whose creation runs out of memory, as a huge book can.
class ExhaustedOutput final : public PageOutput {
  public:
    std::unique_ptr<PageSink> create(std::string_view) override { throw std::bad_alloc(); }
};

TEST(BadInput, RunningOutOfMemoryIsAFailureInEitherMode) {
    for (const auto mode : {ConversionMode::Classic, ConversionMode::WholeBook}) {
        Conversion c;
        write_file(c.dir.path() / "book.txt", testing::crlf_text(kTwoChapters));
        ExhaustedOutput pages;
        ConversionOptions options;
        options.mode = mode;
        options.output = &pages;
        EXPECT_EQ(run_conversion(c.book, c.style, c.ui, c.dir.path().string(), "book.txt", options),
                  RunOutcome::Failed);
        EXPECT_EQ(c.ui.failure_message, "Please Select a File to Open2 0");
        EXPECT_NE(c.ui.failure_detail.find("not enough memory"), std::string::npos);
        EXPECT_FALSE(c.ui.busy);
    }
}

// A sparse file of a terabyte that starts with 200000 short lines: the classic reader stops at
// its line limit, the whole-book reader refuses a file larger than memory before reading it.
TEST(BadInput, ATerabyteFileFailsWithoutReadingItAll) {
    Conversion c;
    const fs::path book = c.dir.path() / "book.txt";
    write_file(book, std::string(200000 * 2, '\n').replace(0, 2, "x\n"));
    const int fd = ::open(book.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const bool sparse = ::ftruncate(fd, off_t{1} << 40) == 0;
    ::close(fd);
    if (!sparse) GTEST_SKIP() << "the temporary folder holds no sparse files of 1 TB";

    EXPECT_EQ(run_mode(c, ConversionMode::Classic), RunOutcome::Failed);
    EXPECT_EQ(c.ui.failure_message, "Please Select a File to Open3 0");

    if (static_cast<double>(sysconf(_SC_PHYS_PAGES)) * static_cast<double>(sysconf(_SC_PAGESIZE)) <
        static_cast<double>(off_t{1} << 40)) {
        EXPECT_EQ(run_mode(c, ConversionMode::WholeBook), RunOutcome::Failed);
        EXPECT_NE(c.ui.failure_detail.find("not enough memory"), std::string::npos);
    }
}

// A book whose name is that of a page its run writes, by name or by a second link, is never
// replaced by that page: the page fails with a clear message and the book stays as it was.
TEST(BadInput, ABookIsNeverReplacedByOneOfItsPages) {
    struct Case {
        const char* book;
        const char* link;  // a second name of the book, or none
        const char* message;
    };
    const Case cases[] = {
        {"Contents.html", nullptr, "Please Select a File to Open9 0"},
        {"book.txt", "Book1Chapter1.html", "Please Select a File to Open9 4"},
    };
    for (const auto& test : cases) {
        for (const auto mode : {ConversionMode::Classic, ConversionMode::WholeBook}) {
            Conversion c;
            const std::string text = testing::crlf_text(kTwoChapters);
            write_file(c.dir.path() / test.book, text);
            if (test.link != nullptr) {
                fs::create_hard_link(c.dir.path() / test.book, c.dir.path() / test.link);
            }
            EXPECT_EQ(run_mode(c, mode, test.book), RunOutcome::Failed) << test.book;
            if (mode == ConversionMode::Classic) {
                EXPECT_EQ(c.ui.failure_message, test.message) << test.book;
            }
            EXPECT_NE(c.ui.failure_detail.find("the book being converted has that name"),
                      std::string::npos)
                << c.ui.failure_detail;
            EXPECT_EQ(read_file(c.dir.path() / test.book), text) << test.book;
            EXPECT_TRUE(strays(c.dir.path()).empty());
        }
    }
}

}  // namespace
}  // namespace bookloom
