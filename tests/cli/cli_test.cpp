// Drives the real bookloom-convert program: its output streams, exit statuses and pages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace bookloom {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

const fs::path kFixture = fs::path(BOOKLOOM_TEST_DATA) / "two_books";

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

std::string quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the program with `args`, feeding `input` on standard input.
Result run(const std::vector<std::string>& args, const std::string& input = "",
           const std::string& program = BOOKLOOM_CONVERT) {
    testing::TempDir io;
    write_file(io.path() / "in", input);
    std::string command = quoted(program);
    for (const auto& arg : args) command += " " + quoted(arg);
    command += " <" + quoted(io.file("in")) + " >" + quoted(io.file("out")) + " 2>" +
               quoted(io.file("err"));
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(io.file("out")),
            read_file(io.file("err"))};
}

std::string copy_fixture_book(const testing::TempDir& dir) {
    fs::copy_file(kFixture / "book.txt", dir.path() / "book.txt");
    return dir.file("book.txt");
}

const std::vector<std::string> kPages = {"Contents.html", "Book1Chapter1.html",
                                         "Book1Chapter2.html", "Book2Chapter3.html"};

TEST(CommandLine, ConvertsTheFixtureLikeTheEngine) {
    testing::TempDir dir;
    const std::string book = copy_fixture_book(dir);
    const Result r =
        run({"--settings", (kFixture / "bookloom.ini").string(), "--answer", "2", book});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Contents.html\nBook1Chapter1.html\nBook1Chapter2.html\nBook2Chapter3.html\n");
    EXPECT_NE(r.err.find("Conversion Compelete"), std::string::npos);
    for (const auto& page : kPages) {
        EXPECT_EQ(read_file(dir.path() / page), read_file(kFixture / "expected" / page)) << page;
    }
}

TEST(CommandLine, ReadsSettingsBesideTheProgramByDefault) {
    testing::TempDir program_dir;
    testing::TempDir books;
    fs::copy_file(BOOKLOOM_CONVERT, program_dir.path() / "bookloom-convert");
    fs::copy_file(kFixture / "bookloom.ini", program_dir.path() / "bookloom.ini");
    const std::string book = copy_fixture_book(books);
    const Result r = run({"--answer=2", book}, "", program_dir.file("bookloom-convert"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(books.path() / "Book1Chapter1.html"),
              read_file(kFixture / "expected" / "Book1Chapter1.html"));
}

TEST(CommandLine, UnreadableSettingsBesideTheProgramAreBadUsage) {
    testing::TempDir program_dir;
    testing::TempDir books;
    fs::copy_file(BOOKLOOM_CONVERT, program_dir.path() / "bookloom-convert");
    const std::string settings = program_dir.file("bookloom.ini");
    ASSERT_EQ(::mkfifo(settings.c_str(), 0644), 0);
    const std::string book = copy_fixture_book(books);
    const Result r = run({"--answer=2", book}, "", program_dir.file("bookloom-convert"));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "bookloom-convert: cannot read settings file " + settings +
                         ": it is a FIFO, not a regular file\n");
    EXPECT_FALSE(fs::exists(books.path() / "Contents.html"));
}

TEST(CommandLine, ReadsTheUserSettingsWhenNoneIsBesideTheProgram) {
    testing::TempDir program_dir;
    testing::TempDir config_home;
    testing::TempDir books;
    fs::copy_file(BOOKLOOM_CONVERT, program_dir.path() / "bookloom-convert");
    fs::create_directory(config_home.path() / "bookloom");
    fs::copy_file(kFixture / "bookloom.ini", config_home.path() / "bookloom" / "bookloom.ini");
    const std::string book = copy_fixture_book(books);
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", config_home.path().c_str(), 1);

    const Result user = run({"--answer=2", book}, "", program_dir.file("bookloom-convert"));
    const std::string user_page = read_file(books.path() / "Book1Chapter1.html");
    // A file beside the program, even an empty one, takes over.
    write_file(program_dir.path() / "bookloom.ini", "");
    const Result beside = run({"--answer=2", book}, "", program_dir.file("bookloom-convert"));
    const std::string beside_page = read_file(books.path() / "Book1Chapter1.html");

    if (old) {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
    ASSERT_EQ(user.status, 0) << user.err;
    EXPECT_EQ(user_page, read_file(kFixture / "expected" / "Book1Chapter1.html"));
    ASSERT_EQ(beside.status, 0) << beside.err;
    EXPECT_NE(beside_page, user_page);
}

TEST(CommandLine, ListShowsBooksAndChaptersAndWritesNothing) {
    testing::TempDir dir;
    const std::string book = copy_fixture_book(dir);
    const Result r = run({"--list", "--answer", "2", book});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Book 1: BOOK ONE\n"
              "  Book1Chapter1.html\tCHAPTER I\tThe Beginning\n"
              "  Book1Chapter2.html\tCHAPTER II\tThe Storm\n"
              "Book 2: BOOK TWO\n"
              "  Book2Chapter3.html\tCHAPTER III\tThe End\n"
              "2 books, 3 chapters\n");
    EXPECT_FALSE(fs::exists(dir.path() / "Contents.html"));
}

TEST(CommandLine, AsksOnTheTerminalWithoutAnAnswer) {
    testing::TempDir dir;
    const std::string book = copy_fixture_book(dir);
    const std::string settings = (kFixture / "bookloom.ini").string();
    const Result answered = run({"--settings", settings, book}, "2\n");
    EXPECT_EQ(answered.status, 0) << answered.err;
    EXPECT_NE(answered.err.find("enter 2, if it is on the same line enter 0"), std::string::npos);
    EXPECT_EQ(read_file(dir.path() / "Book1Chapter2.html"),
              read_file(kFixture / "expected" / "Book1Chapter2.html"));

    testing::TempDir other;
    const std::string second = copy_fixture_book(other);
    for (const char* input : {"", "\n"}) {
        const Result ended = run({second}, input);
        EXPECT_EQ(ended.status, 3) << ended.err;
        EXPECT_EQ(ended.out, "");
        EXPECT_FALSE(fs::exists(other.path() / "Contents.html"));
    }
}

std::string lines_of(const std::string& line, int count) {
    std::string text;
    for (int n = 0; n < count; ++n) text += line + "\r\n";
    return text;
}

TEST(CommandLine, FailuresGiveTheMessageASentenceAndStatusOne) {
    struct Case {
        const char* name;
        std::string content;  // empty name: no file is written
        std::string answer;
        const char* message;
        const char* sentence;
    };
    const Case cases[] = {
        {"missing", "", "0", "Please Select a File to Open2 0", "cannot be opened"},
        {"empty", "", "0", "Please Select a File to Open8 0", "empty"},
        {"lines", lines_of("x", 100001), "0", "Please Select a File to Open3 0",
         "more than 100000 lines"},
        {"books", lines_of("BOOK", 21), "0", "Please Select a File to Open4 0", "book headings"},
        {"chapters", lines_of("CHAPTER", 201), "0", "Please Select a File to Open5 0", "chapters"},
        {"word", lines_of("CHAPTER", 2), "two", "Please Select a File to Open6 0", "not a number"},
        {"range", lines_of("CHAPTER", 2), "200000", "Please Select a File to Open7 0", "outside"},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        if (std::string(c.name) != "missing") write_file(dir.path() / "book.txt", c.content);
        const Result r = run({"--answer", c.answer, dir.file("book.txt")});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_NE(r.err.find(std::string(c.message) + "\n"), std::string::npos)
            << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.sentence), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.name;
    }
}

TEST(CommandLine, FolderAndUnwritableOutputFail) {
    testing::TempDir dir;
    fs::create_directory(dir.path() / "folder");
    const Result folder = run({"--answer", "0", dir.file("folder") + "/"});
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.err.find("is a folder"), std::string::npos) << folder.err;

    const std::string book = copy_fixture_book(dir);
    fs::create_directory(dir.path() / "Contents.html");
    const Result blocked = run({"--answer", "2", book});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.err.find("Please Select a File to Open9 0"), std::string::npos);
}

TEST(CommandLine, WholeBookWithTheSuggestedAnswerListsEveryPage) {
    testing::TempDir dir;
    write_file(dir.path() / "book.txt",
               "The Title\r\n\r\nCONTENTS\r\n\r\n  Chapter 1\r\n  Chapter 2\r\n\r\n"
               "Chapter 1\r\n\r\nThe Start\r\n\r\nText one.\r\n\r\n"
               "Chapter 2\r\n\r\nThe End\r\n\r\nText two.\r\n");
    const Result r = run({"--whole-book", "--answer", "auto", dir.file("book.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Suggested answer: 2\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "Contents.html\nFrontMatter.html\nBook1Chapter1.html\nBook1Chapter2.html\n");
    EXPECT_NE(read_file(dir.path() / "Book1Chapter2.html").find("The End"), std::string::npos);

    const Result custom = run({"--whole-book", "--heading", "^Text (one|two)", "--answer", "0",
                               "--list", dir.file("book.txt")});
    ASSERT_EQ(custom.status, 0) << custom.err;
    EXPECT_NE(custom.out.find("\tText two.\t"), std::string::npos) << custom.out;
}

TEST(CommandLine, ClassicRunSaysWhatItLeftOut) {
    testing::TempDir dir;
    write_file(dir.path() / "book.txt", "Title\r\nCHAPTER 1\r\n" + lines_of("text", 5100));
    const Result r = run({"--answer", "0", dir.file("book.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Only the first 5000 of the file's 5102 lines took part; --whole-book "
                         "converts the whole book"),
              std::string::npos)
        << r.err;
    testing::TempDir other;
    const Result short_book = run({"--answer", "2", copy_fixture_book(other)});
    EXPECT_EQ(short_book.err.find("--whole-book"), std::string::npos) << short_book.err;
}

TEST(CommandLine, BadUsageIsStatusTwo) {
    testing::TempDir dir;
    const std::string book = copy_fixture_book(dir);
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--bogus", book},
        {book, book},
        {"--answer"},
        {"--settings", dir.file("no-such.ini"), "--answer", "2", book},
        {"--answers", "1", book},
        {"--heading", "^Stave", "--answer", "0", book},
        {"--whole-book", "--heading", "([", "--answer", "0", book},
    };
    for (const auto& args : cases) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "(none)" : args.front());
        EXPECT_NE(r.err.find("bookloom-convert"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(dir.path() / "Contents.html"));

    const Result help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: bookloom-convert", 0), 0u);
    const Result version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("bookloom-convert ") + "1.0.0\n");
}

}  // namespace
}  // namespace bookloom
