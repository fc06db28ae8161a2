// Drives the real bookloom-convert program: its output streams, exit statuses and pages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "epub_entries.h"
#include "temp_dir.h"

namespace bookloom {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::shell_quoted;
using testing::write_file;

// The fixture folder: its book.txt is copied into temporary folders, its bookloom.ini passed as
// settings, and its expected folder holds the pages the runs must match byte for byte.
const fs::path kFixture = fs::path(BOOKLOOM_TEST_DATA) / "two_books";

// status is the program's exit status, or -1 when the shell did not exit normally.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program with `args`, feeding `input` on standard input; standard output goes to
// `out_to` when given. A run that would wait forever is stopped and fails the test.
Result run(const std::vector<std::string>& args, const std::string& input = "",
           const std::string& program = BOOKLOOM_CONVERT, const std::string& out_to = "") {
    // The input file is always written, even when empty, so the program never reads the test's own
    // terminal and a prompt meets end of file once input runs out.
    testing::TempDir io;
    write_file(io.path() / "in", input);
    // timeout ends a run after 60 seconds with its own nonzero status, which fails the status
    // checks instead of hanging the suite.
    std::string command = "timeout 60 " + shell_quoted(program);
    for (const auto& arg : args) command += " " + shell_quoted(arg);
    // Every argument is quoted for the shell, so names with spaces, tabs or newlines reach the
    // program unchanged.
    command += " <" + shell_quoted(io.file("in")) + " >" +
               shell_quoted(out_to.empty() ? io.file("out") : out_to) + " 2>" +
               shell_quoted(io.file("err"));
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(io.file("out")),
            read_file(io.file("err"))};
}

// Pages are written beside the book unless --output says otherwise, so each test copies the book
// into a folder of its own.
std::string copy_fixture_book(const testing::TempDir& dir) {
    fs::copy_file(kFixture / "book.txt", dir.path() / "book.txt");
    return dir.file("book.txt");
}

// The pages the fixture gives with answer 2, in the order the program lists them.
const std::vector<std::string> kPages = {"Contents.html", "Book1Chapter1.html",
                                         "Book1Chapter2.html", "Book2Chapter3.html"};

// Standard output lists the four pages in order, the completion message goes to standard error,
// and each page equals the expected one byte for byte.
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

// No --settings: the program is copied into a fresh folder with the fixture's settings beside it,
// so matching the expected page shows that file was read. The answer uses the --answer=2 form.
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

// A FIFO where the settings file should be would wait for a writer when read, so the program must
// refuse it by its type with status 2 and write no page.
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

// XDG_CONFIG_HOME points to a folder holding bookloom/bookloom.ini, which the program must read
// when no settings file is beside it; the child inherits the variable through std::system.
TEST(CommandLine, ReadsTheUserSettingsWhenNoneIsBesideTheProgram) {
    testing::TempDir program_dir;
    testing::TempDir config_home;
    testing::TempDir books;
    fs::copy_file(BOOKLOOM_CONVERT, program_dir.path() / "bookloom-convert");
    fs::create_directory(config_home.path() / "bookloom");
    fs::copy_file(kFixture / "bookloom.ini", config_home.path() / "bookloom" / "bookloom.ini");
    const std::string book = copy_fixture_book(books);
    // The old value is copied, since setenv may change what the getenv pointer shows, so the
    // environment can be put back for later tests.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", config_home.path().c_str(), 1);

    const Result user = run({"--answer=2", book}, "", program_dir.file("bookloom-convert"));
    const std::string user_page = read_file(books.path() / "Book1Chapter1.html");
    // A file beside the program, even an empty one, takes over.
    write_file(program_dir.path() / "bookloom.ini", "");
    const Result beside = run({"--answer=2", book}, "", program_dir.file("bookloom-convert"));
    const std::string beside_page = read_file(books.path() / "Book1Chapter1.html");

    // Restored before any assertion, since a failing ASSERT returns at once and would leave the
    // environment changed.
    if (old) {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
    ASSERT_EQ(user.status, 0) << user.err;
    EXPECT_EQ(user_page, read_file(kFixture / "expected" / "Book1Chapter1.html"));
    ASSERT_EQ(beside.status, 0) << beside.err;
    // The empty file beside the program changed the page, so it took over from the user's
    // settings.
    EXPECT_NE(beside_page, user_page);
}

TEST(CommandLine, ListShowsBooksAndChaptersAndWritesNothing) {
    testing::TempDir dir;
    const std::string book = copy_fixture_book(dir);
    const Result r = run({"--list", "--answer", "2", book});
    ASSERT_EQ(r.status, 0) << r.err;
    // A line per book, then its chapters indented two spaces as file name, heading and title
    // separated by tabs, then a count.
    EXPECT_EQ(r.out,
              "Book 1: BOOK ONE\n"
              "  Book1Chapter1.html\tCHAPTER I\tThe Beginning\n"
              "  Book1Chapter2.html\tCHAPTER II\tThe Storm\n"
              "Book 2: BOOK TWO\n"
              "  Book2Chapter3.html\tCHAPTER III\tThe End\n"
              "2 books, 3 chapters\n");
    EXPECT_FALSE(fs::exists(dir.path() / "Contents.html"));
}

// Without --answer the program asks on standard error and reads the answer from standard input.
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
    // No input at all and an empty line both end the run with status 3, nothing on standard output
    // and no page written.
    for (const char* input : {"", "\n"}) {
        const Result ended = run({second}, input);
        EXPECT_EQ(ended.status, 3) << ended.err;
        EXPECT_EQ(ended.out, "");
        EXPECT_FALSE(fs::exists(other.path() / "Contents.html"));
    }
}

// Repeats `line` with CRLF ends: lines_of("x", 3) is "x\r\nx\r\nx\r\n".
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
    // 100001 lines is one more than the 100000 the sentence names; the others give many book or
    // chapter headings, an answer that is a word, and an answer of 200000.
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
        // The "missing" case writes no file, so the book path names nothing.
        if (std::string(c.name) != "missing") write_file(dir.path() / "book.txt", c.content);
        const Result r = run({"--answer", c.answer, dir.file("book.txt")});
        EXPECT_EQ(r.status, 1) << c.name;
        // The message must be a whole line, ending in a newline, somewhere in standard error, and
        // the sentence must appear as well.
        EXPECT_NE(r.err.find(std::string(c.message) + "\n"), std::string::npos)
            << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.sentence), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.name;
    }
}

TEST(CommandLine, FolderAndUnwritableOutputFail) {
    testing::TempDir dir;
    fs::create_directory(dir.path() / "folder");
    // A folder given where a book should be, with a trailing slash on its name.
    const Result folder = run({"--answer", "0", dir.file("folder") + "/"});
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.err.find("is a folder"), std::string::npos) << folder.err;

    const std::string book = copy_fixture_book(dir);
    // A folder already at the first page's name: the page cannot be put in its place and the run
    // fails with status 1.
    fs::create_directory(dir.path() / "Contents.html");
    const Result blocked = run({"--answer", "2", book});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.err.find("Please Select a File to Open9 0"), std::string::npos);
}

TEST(CommandLine, WholeBookWithTheSuggestedAnswerListsEveryPage) {
    testing::TempDir dir;
    // Text comes before the first chapter heading, so a FrontMatter page is listed after Contents
    // and before the two chapter pages.
    write_file(dir.path() / "book.txt",
               "The Title\r\n\r\nCONTENTS\r\n\r\n  Chapter 1\r\n  Chapter 2\r\n\r\n"
               "Chapter 1\r\n\r\nThe Start\r\n\r\nText one.\r\n\r\n"
               "Chapter 2\r\n\r\nThe End\r\n\r\nText two.\r\n");
    const Result r = run({"--whole-book", "--answer", "auto", dir.file("book.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    // The suggested answer goes to standard error, keeping standard output for page names.
    EXPECT_NE(r.err.find("Suggested answer: 2\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "Contents.html\nFrontMatter.html\nBook1Chapter1.html\nBook1Chapter2.html\n");
    EXPECT_NE(read_file(dir.path() / "Book1Chapter2.html").find("The End"), std::string::npos);

    // --heading adds a pattern for the lines that head chapters; with --list, "Text two." appears
    // as a field between tabs.
    const Result custom = run({"--whole-book", "--heading", "^Text (one|two)", "--answer", "0",
                               "--list", dir.file("book.txt")});
    ASSERT_EQ(custom.status, 0) << custom.err;
    EXPECT_NE(custom.out.find("\tText two.\t"), std::string::npos) << custom.out;
    // The encoding and the scheme first, the user's patterns as a family of their own.
    EXPECT_TRUE(
        custom.out.starts_with("encoding: UTF-8 (detected)\n"
                               "chapters: \"Chapter <number>\" x 2 + \"--heading\" x 2\n"))
        << custom.out;
}

TEST(CommandLine, ListShowsPartsInTheirVolumes) {
    testing::TempDir dir;
    std::string book = "The Title\r\n\r\n";
    int chapter = 0;
    // Two volumes of two parts each, one chapter per part, the chapters numbered 1 to 4 across the
    // book.
    for (const char* volume : {"VOLUME I", "VOLUME II"}) {
        book += std::string(volume) + "\r\n\r\n";
        for (const char* part : {"BOOK I", "BOOK II"}) {
            book += std::string(part) + "\r\n\r\nCHAPTER " + std::to_string(++chapter) + "\r\n\r\n";
            for (int n = 0; n < 12; ++n) book += "A line of the chapter's prose, running on.\r\n";
            book += "\r\n";
        }
    }
    write_file(dir.path() / "book.txt", book);
    const Result r = run({"--whole-book", "--answer", "0", "--list", dir.file("book.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    // The encoding and scheme come first, then the volume and part tree, then each page; a page's
    // book number follows its part, so the second part's chapter is Book2Chapter2.html.
    EXPECT_EQ(r.out,
              "encoding: UTF-8 (detected)\n"
              "chapters: \"CHAPTER <number>\" x 4, in 4 parts \"BOOK <roman>\", in 2 volumes "
              "\"VOLUME <roman>\"\n"
              "volume\tVOLUME I\npart\tBOOK I\npart\tBOOK II\n"
              "volume\tVOLUME II\npart\tBOOK I\npart\tBOOK II\n"
              "FrontMatter.html\tFront Matter\t\n"
              "Book1Chapter1.html\tCHAPTER 1\t\nBook2Chapter2.html\tCHAPTER 2\t\n"
              "Book3Chapter3.html\tCHAPTER 3\t\nBook4Chapter4.html\tCHAPTER 4\t\n"
              "4 parts, 2 volumes, 5 pages\n");
}

TEST(CommandLine, WholeBookWithoutHeadingsIsOnePageAndSaysHowToMarkThem) {
    testing::TempDir dir;
    write_file(dir.path() / "notes.txt", "Some notes\r\n\r\nwithout any heading.\r\n");
    const Result r = run({"--whole-book", "--answer", "auto", dir.file("notes.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    // A book without headings becomes one page after the contents, and standard error says how to
    // mark headings.
    EXPECT_EQ(r.out, "Contents.html\nFrontMatter.html\n");
    EXPECT_NE(r.err.find("No chapters found, so the whole book is one page; --heading REGEX "
                         "marks the lines that head its chapters.\n"),
              std::string::npos)
        << r.err;
    const Result listed = run({"--whole-book", "--answer", "0", "--list", dir.file("notes.txt")});
    EXPECT_TRUE(listed.out.starts_with(
        "encoding: UTF-8 (detected)\nno chapters found: the whole book is one page\n"))
        << listed.out;
}

TEST(CommandLine, TheEncodingIsNamedGivenAndTheHeadingsListedInUtf8) {
    testing::TempDir dir;
    // "ГЛАВА 1" and "ГЛАВА 2" in windows-1251.
    std::string book = "\xCA\xED\xE8\xE3\xE0\r\n\r\n";
    for (const char* number : {"1", "2"}) {
        book += std::string("\xC3\xCB\xC0\xC2\xC0 ") + number + "\r\n\r\n";
        for (int n = 0; n < 10; ++n) book += "\xD2\xE5\xEA\xF1\xF2.\r\n";
        book += "\r\n";
    }
    write_file(dir.path() / "book.txt", book);
    // cp1251 is accepted, named windows-1251 and marked as given rather than detected.
    const Result given = run(
        {"--whole-book", "--encoding", "cp1251", "--answer", "0", "--list", dir.file("book.txt")});
    ASSERT_EQ(given.status, 0) << given.err;
    EXPECT_TRUE(given.out.starts_with("encoding: windows-1251 (given)\n")) << given.out;
    // The second heading is listed as UTF-8 bytes, so the list recodes what it shows.
    EXPECT_NE(given.out.find("\t\xD0\x93\xD0\x9B\xD0\x90\xD0\x92\xD0\x90 2\t"), std::string::npos)
        << given.out;

    // An encoding name the program does not know is bad usage, status 2, with a pointer to --help.
    const Result unknown = run({"--whole-book", "--encoding", "cp9999", dir.file("book.txt")});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown encoding \"cp9999\"; --help"), std::string::npos)
        << unknown.err;
    // The classic conversion keeps the book's bytes: an encoding means nothing to it.
    const Result classic = run({"--encoding", "cp1251", "--answer", "0", dir.file("book.txt")});
    EXPECT_EQ(classic.status, 2);
    EXPECT_NE(classic.err.find("--encoding works with --whole-book"), std::string::npos);

    // The classic list too shows a Latin-1 book's headings in UTF-8.
    write_file(dir.path() / "latin.txt",
               "Character set encoding: ISO-8859-1\r\n\r\nCHAPTER 1. F\xFCnf\r\n\r\ntext\r\n");
    const Result classic_list = run({"--answer", "0", "--list", dir.file("latin.txt")});
    ASSERT_EQ(classic_list.status, 0) << classic_list.err;
    EXPECT_NE(classic_list.out.find("F\xC3\xBCnf"), std::string::npos) << classic_list.out;
}

// One non-ASCII byte in a short file is too little to be sure of the encoding; the run says so and
// names --encoding.
TEST(CommandLine, AnUnsureGuessAndReplacedBytesAreSaid) {
    testing::TempDir dir;
    write_file(dir.path() / "short.txt", "Caf\xE9\r\n");
    const Result unsure = run({"--whole-book", "--answer", "0", dir.file("short.txt")});
    ASSERT_EQ(unsure.status, 0) << unsure.err;
    EXPECT_NE(unsure.err.find("hard to tell"), std::string::npos) << unsure.err;
    EXPECT_NE(unsure.err.find("--encoding NAME"), std::string::npos) << unsure.err;

    // With a UTF-8 byte order mark the guess is sure, so nothing is "hard to tell"; the one byte
    // that is not valid UTF-8 is counted as replaced.
    write_file(dir.path() / "bad.txt", "\xEF\xBB\xBFok \xFF\r\n");
    const Result bad = run({"--whole-book", "--answer", "0", dir.file("bad.txt")});
    ASSERT_EQ(bad.status, 0) << bad.err;
    EXPECT_NE(bad.err.find("1 byte sequence is not valid UTF-8 and became U+FFFD"),
              std::string::npos)
        << bad.err;
    EXPECT_EQ(bad.err.find("hard to tell"), std::string::npos) << bad.err;

    // Valid UTF-8 that XML pages may not hold: the reading format replaces it and says how many
    // characters it replaced.
    write_file(dir.path() / "odd.txt", "ok \xEF\xBF\xBE\r\n");
    const Result odd = run(
        {"--format", "reading", "--answer", "0", "--output", dir.file("out"), dir.file("odd.txt")});
    ASSERT_EQ(odd.status, 0) << odd.err;
    EXPECT_NE(odd.err.find("1 character is not allowed in XML (control characters or "
                           "noncharacters) and became U+FFFD in the pages."),
              std::string::npos)
        << odd.err;
}

TEST(CommandLine, ClassicRunSaysWhatItLeftOut) {
    testing::TempDir dir;
    // The classic mode reads only the first 5000 lines. The title, the heading and 5100 text lines
    // make 5102, so 5102 - 5000 = 102 are on no page, and 102 / 5102 rounds to 2%.
    write_file(dir.path() / "book.txt", "Title\r\nCHAPTER 1\r\n" + lines_of("text", 5100));
    const Result r = run({"--answer", "0", dir.file("book.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Only the first 5000 of the file's 5102 lines took part: 102 of its 5102 "
                         "lines of text (2%) are on no page; --whole-book or --format reading "
                         "converts the whole book"),
              std::string::npos)
        << r.err;
    // The fixture's "By the river" (capital B) is on no page: said, and counted.
    testing::TempDir other;
    // One of the fixture's 19 text lines is left out, and 1 / 19 rounds to 5%.
    const Result fixture = run({"--answer", "2", copy_fixture_book(other)});
    EXPECT_NE(fixture.err.find("1 of the book's 19 lines of text (5%) is on no page; --whole-book "
                               "or --format reading converts the whole book"),
              std::string::npos)
        << fixture.err;
    // Every line on a page: nothing to say.
    write_file(other.path() / "whole.txt",
               "The Tale\r\nCHAPTER 1\r\nThe Start\r\nText one.\r\nCHAPTER 2\r\nThe End\r\n"
               "Text two.\r\n");
    // With answer 1 every line of this book lands on a page, so --whole-book is not suggested.
    const Result whole = run({"--answer", "1", other.file("whole.txt")});
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.err.find("--whole-book"), std::string::npos) << whole.err;
}

TEST(CommandLine, BadUsageIsStatusTwo) {
    testing::TempDir dir;
    const std::string book = copy_fixture_book(dir);
    // Each case is bad usage: no arguments, an unknown option, one book named twice, --answer
    // without a value, a settings file that does not exist, a misspelled option, --heading without
    // --whole-book, a pattern that does not compile, an unknown format, and --format without a
    // value.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--bogus", book},
        {book, book},
        {"--answer"},
        {"--settings", dir.file("no-such.ini"), "--answer", "2", book},
        {"--answers", "1", book},
        {"--heading", "^Stave", "--answer", "0", book},
        {"--whole-book", "--heading", "([", "--answer", "0", book},
        {"--format", "pdf", "--answer", "0", book},
        {"--format"},
    };
    for (const auto& args : cases) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "(none)" : args.front());
        EXPECT_NE(r.err.find("bookloom-convert"), std::string::npos);
    }
    // No case wrote the contents page.
    EXPECT_FALSE(fs::exists(dir.path() / "Contents.html"));

    const Result help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind from position 0 tests only the start: the help text must begin with the usage line.
    EXPECT_EQ(help.out.rfind("Usage: bookloom-convert", 0), 0u);
    const Result version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("bookloom-convert ") + "1.0.0\n");
}

// A book of the fixture in a folder of its own, `name` inside `root`.
std::string book_in(const testing::TempDir& root, const std::string& folder,
                    const std::string& name = "book.txt") {
    fs::create_directories(root.path() / folder);
    fs::copy_file(kFixture / "book.txt", root.path() / folder / name);
    return (root.path() / folder / name).string();
}

// A batch prefixes each listed page with its book's path and a tab, as in "BOOK\tContents.html".
std::string prefixed_pages(const std::string& book) {
    std::string out;
    for (const auto& page : kPages) out += book + "\t" + page + "\n";
    return out;
}

TEST(Batch, EachBookConvertsAsIfAloneAndItsLinesNameIt) {
    testing::TempDir root;
    const std::string first = book_in(root, "one");
    const std::string second = book_in(root, "two", "other.txt");
    // Two books in two folders in one run, each given the same pages a single run gives.
    const Result r =
        run({"--settings", (kFixture / "bookloom.ini").string(), "--answer", "2", first, second});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, prefixed_pages(first) + prefixed_pages(second));
    for (const char* folder : {"one", "two"}) {
        for (const auto& page : kPages) {
            // The second book gets the background image too: the first run cleared nothing.
            EXPECT_EQ(read_file(root.path() / folder / page),
                      read_file(kFixture / "expected" / page))
                << folder << "/" << page;
        }
    }
    // Without a terminal, no per-book progress line.
    EXPECT_EQ(r.err.find("file 1 of"), std::string::npos) << r.err;
}

TEST(Batch, TheStatusIsTheWorstOfTheBooksAndNoneStopsTheOthers) {
    struct Case {
        const char* name;
        bool first_missing;
        bool second_missing;
        const char* input;  // the answers typed for the books that are read
        int status;
        bool first_written;
        bool second_written;
    };
    // The run's status is the worst of the books': a failure (1) outranks a book given no answer
    // (3), which outranks success (0). A missing book is never asked about and uses no input, so
    // "failed, complete" needs one answer.
    const Case cases[] = {
        {"both complete", false, false, "2\n2\n", 0, true, true},
        {"complete, ended", false, false, "2\n\n", 3, true, false},
        {"ended, complete", false, false, "\n2\n", 3, false, true},
        {"failed, complete", true, false, "2\n", 1, false, true},
        {"ended, failed", false, true, "\n", 1, false, false},
        {"complete, failed", false, true, "2\n", 1, true, false},
    };
    for (const auto& c : cases) {
        testing::TempDir root;
        std::string first = book_in(root, "one");
        std::string second = book_in(root, "two");
        // Removing the copied book makes it the failing one.
        if (c.first_missing) fs::remove(first);
        if (c.second_missing) fs::remove(second);
        const Result r = run({first, second}, c.input);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_EQ(fs::exists(root.path() / "one" / "Book2Chapter3.html"), c.first_written)
            << c.name;
        EXPECT_EQ(fs::exists(root.path() / "two" / "Book2Chapter3.html"), c.second_written)
            << c.name;
        if (c.status == 1) {
            const std::string& missing = c.first_missing ? first : second;
            // The failing book's message line starts with its path.
            EXPECT_NE(r.err.find(missing + ": Please Select a File to Open2 0\n"),
                      std::string::npos)
                << c.name << ": " << r.err;
        }
        if (c.status == 3) {
            // A book without an answer is reported after its own path.
            EXPECT_NE(r.err.find(": No answer given"), std::string::npos) << r.err;
        }
    }
}

TEST(Batch, AutoAnswersEachBookAndListsArePrefixedToo) {
    testing::TempDir root;
    const std::string first = book_in(root, "one");
    const std::string second = book_in(root, "one", "again.txt");
    const Result r = run({"--whole-book", "--list", "--answer", "auto", first, second});
    ASSERT_EQ(r.status, 0) << r.err;
    // Each book gets its own suggested answer, prefixed by its path.
    EXPECT_NE(r.err.find(first + ": Suggested answer: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(second + ": Suggested answer: "), std::string::npos) << r.err;
    // --list writes nothing, so two books of one folder may be listed together.
    std::size_t lines = 0;
    // Counts the newlines; more than two lines means both books were listed.
    for (std::size_t at = 0; (at = r.out.find('\n', at)) != std::string::npos; ++at) ++lines;
    EXPECT_GT(lines, 2u);
    // Steps to the start of each line; every line must start with one of the two paths and a tab.
    for (std::size_t at = 0; at < r.out.size(); at = r.out.find('\n', at) + 1) {
        const std::string_view line = std::string_view(r.out).substr(at);
        EXPECT_TRUE(line.starts_with(first + "\t") || line.starts_with(second + "\t")) << r.out;
    }
    // --list wrote nothing into the shared folder.
    EXPECT_FALSE(fs::exists(root.path() / "one" / "Contents.html"));
}

TEST(Batch, OutputWritesIntoAFolderAndAFolderPerBookWhenSeveral) {
    testing::TempDir root;
    const std::string first = book_in(root, "one");
    const std::string second = book_in(root, "two", "other.txt");
    // A folder three levels deep that does not exist yet: the run creates it and writes the pages
    // there, not beside the book.
    const fs::path single = root.path() / "made" / "for" / "one";
    const Result alone = run({"--answer", "2", "--output", single.string(), first});
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(alone.out,
              "Contents.html\nBook1Chapter1.html\nBook1Chapter2.html\nBook2Chapter3.html\n");
    for (const auto& page : kPages) EXPECT_TRUE(fs::exists(single / page)) << page;
    EXPECT_FALSE(fs::exists(root.path() / "one" / "Contents.html"));

    const fs::path batch = root.path() / "batch";
    // With several books each gets a folder under --output named by its file name without
    // extension, batch/book and batch/other; the --output=DIR form is used here.
    const Result several = run({"--answer", "2", "--output=" + batch.string(), first, second});
    ASSERT_EQ(several.status, 0) << several.err;
    EXPECT_EQ(several.out, prefixed_pages(first) + prefixed_pages(second));
    for (const auto& page : kPages) {
        EXPECT_EQ(read_file(batch / "book" / page), read_file(single / page)) << page;
        EXPECT_TRUE(fs::exists(batch / "other" / page)) << page;
    }

    // A file where the folder should be fails that book only.
    write_file(root.path() / "blocked", "");
    // An existing file at the --output name cannot become a folder, so that book fails with status
    // 1.
    const Result blocked = run({"--answer", "2", "--output", root.file("blocked"), first});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.err.find("cannot be created"), std::string::npos) << blocked.err;
}

TEST(Batch, BooksThatWouldShareAFolderAreRefusedBeforeAnythingIsWritten) {
    testing::TempDir root;
    const std::string first = book_in(root, "one");
    const std::string beside = book_in(root, "one", "beside.txt");
    const std::string same_name = book_in(root, "two");
    const std::string out = root.file("out");
    // Each pair would write into one folder: two books side by side, one folder reached a second
    // time through "..", and two books named book.txt under one --output folder.
    const std::vector<std::vector<std::string>> cases = {
        {first, beside},
        {first, (root.path() / "two" / ".." / "one" / "book.txt").string()},
        {"--output", out, first, same_name},
    };
    for (const auto& args : cases) {
        std::vector<std::string> full = {"--answer", "2"};
        full.insert(full.end(), args.begin(), args.end());
        const Result r = run(full);
        // All such pairs are refused before any book is converted: status 2, no output, no pages
        // and no --output folder.
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_NE(r.err.find("would both write their pages into the folder"), std::string::npos)
            << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(root.path() / "one" / "Contents.html"));
        EXPECT_FALSE(fs::exists(out));
    }
}

// EPUBs are one file each: books of one folder may be made into EPUBs beside them together, and
// only two that would take one name are refused.
TEST(Batch, EpubsOfOneFolderAreMadeTogetherUnlessTheirNamesClash) {
    testing::TempDir root;
    const std::string first = book_in(root, "one");
    const std::string beside = book_in(root, "one", "beside.txt");
    // Two books in one folder each become their own EPUB named after the book, book.epub and
    // beside.epub.
    const Result r = run({"--answer", "auto", "--format", "epub", first, beside});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(root.path() / "one" / "book.epub"));
    EXPECT_TRUE(fs::exists(root.path() / "one" / "beside.epub"));

    const std::string other_kind = book_in(root, "two", "book.text");
    const std::string same_stem = book_in(root, "two", "book.txt");
    // book.text and book.txt have the same name before the extension, so both would be book.epub:
    // the run is refused and neither is written.
    const Result clash = run({"--answer", "auto", "--format", "epub", other_kind, same_stem});
    EXPECT_EQ(clash.status, 2);
    EXPECT_NE(clash.err.find("would both be written as \"book.epub\""), std::string::npos)
        << clash.err;
    EXPECT_FALSE(fs::exists(root.path() / "two" / "book.epub"));
}

TEST(Batch, ABookWithoutAPlainNameIsRefusedBeforeAnythingIsWritten) {
    // "...txt" would write into DIR/.. (above --output), "..txt" into DIR itself.
    for (const std::string name : {"...txt", "..txt"}) {
        testing::TempDir root;
        const std::string odd = book_in(root, "books", name);
        const std::string plain = book_in(root, "books", "plain.txt");
        // A file at a page's name in the root must keep its bytes, showing no page was written
        // there.
        write_file(root.path() / "Contents.html", "kept");
        // The plain book comes first, so a refusal made only when the odd book's turn came would
        // have written the plain book's pages already.
        const Result r = run({"--answer", "2", "--output", root.file("out"), plain, odd});
        EXPECT_EQ(r.status, 2) << name;
        EXPECT_NE(r.err.find("\"" + odd + "\" has no plain name"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(root.path() / "out")) << name;
        EXPECT_EQ(read_file(root.path() / "Contents.html"), "kept");
    }
}

TEST(Batch, NullEndsEveryRecordSoAnyNameReadsBackWhole) {
    testing::TempDir root;
    // Folder names holding a tab and a newline, the separators of a plain listing.
    const std::string tab = book_in(root, "a\tb");
    const std::string newline = book_in(root, "c\nd");
    for (const std::string flag : {"-z", "--null"}) {
        const Result r = run({flag, "--answer", "2", tab, newline});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string expected;
        for (const auto& book : {tab, newline}) {
            // Every record is the book's path, a tab and a page name, ended by a NUL byte instead
            // of a newline.
            for (const auto& page : kPages) expected += book + "\t" + page + '\0';
        }
        EXPECT_EQ(r.out, expected) << flag;
    }
    const Result listed = run({"-z", "--list", "--answer", "2", tab});
    // A list under -z also ends its last record with a NUL and prints no newline at all.
    EXPECT_EQ(listed.out.back(), '\0');
    EXPECT_EQ(listed.out.find('\n'), std::string::npos);
}

// Runs the program with standard error on a pseudo-terminal; returns what the terminal showed.
std::string run_on_terminal(const std::vector<std::string>& args) {
    int master = -1;
    // forkpty gives the child a new pseudo-terminal as its standard streams; standard input and
    // output then go to /dev/null, so only standard error is a terminal.
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        // argv[0] is the program path; the strings in args live on in the child until execv
        // replaces it, and a failed execv leaves through _exit(127).
        std::vector<char*> argv = {const_cast<char*>(BOOKLOOM_CONVERT)};
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(BOOKLOOM_CONVERT, argv.data());
        ::_exit(127);
    }
    std::string shown;
    // A failed fork gives an empty string, which fails the test's searches.
    if (child < 0) return shown;
    char chunk[4096];
    // Reads until read returns 0 or -1; on Linux a read from the master fails once the child's
    // side is closed, which ends the loop.
    for (ssize_t got; (got = ::read(master, chunk, sizeof chunk)) > 0;) shown.append(chunk, got);
    ::close(master);
    // Reaps the child; its status goes unchecked, only the shown text is tested.
    int status = 0;
    ::waitpid(child, &status, 0);
    return shown;
}

TEST(Batch, AProgressLinePerBookOnATerminal) {
    testing::TempDir root;
    const std::string first = book_in(root, "one");
    const std::string second = book_in(root, "two");
    // A line "file N of 2" per book must show on the terminal, with the completion message and the
    // second book's pages.
    const std::string shown = run_on_terminal({"--answer", "2", first, second});
    EXPECT_NE(shown.find("file 1 of 2: " + first), std::string::npos) << shown;
    EXPECT_NE(shown.find("file 2 of 2: " + second), std::string::npos) << shown;
    EXPECT_NE(shown.find("Conversion Compelete"), std::string::npos) << shown;
    EXPECT_TRUE(fs::exists(root.path() / "two" / "Book2Chapter3.html"));
}

TEST(CommandLineBadInput, AFifoAsTheBookFailsWithoutWaiting) {
    testing::TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("book.txt").c_str(), 0600), 0);
    for (const char* mode : {"--answer=0", "--whole-book"}) {
        // A FIFO as the book must fail with status 1 and "not a regular file" rather than wait for
        // a writer, in both modes.
        const Result r = run({mode, "--answer", "0", dir.file("book.txt")});
        EXPECT_EQ(r.status, 1) << mode;
        EXPECT_NE(r.err.find("Please Select a File to Open2 0\n"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
    }
}

// A background image that is a FIFO (or anything else but an image) stops reading pages and
// EPUB at once, before any book of the batch is written.
TEST(CommandLineBadInput, ABackgroundImageThatIsNoImageIsBadUsageAtOnce) {
    testing::TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("paper.png").c_str(), 0600), 0);
    write_file(dir.path() / "style.ini", "[Body]\nBackgroundImage=paper.png\n");
    write_file(dir.path() / "a.txt", "Title\n\nCHAPTER I\n\nText.\n");
    write_file(dir.path() / "b.txt", "Title\n\nCHAPTER I\n\nText.\n");
    for (const char* format : {"epub", "reading"}) {
        const Result r =
            run({"--settings", dir.file("style.ini"), "--format", format, "--answer", "auto",
                 "--output", dir.file("out"), dir.file("a.txt"), dir.file("b.txt")});
        // For both formats the run stops with status 2 before either book is written, and the
        // --output folder is never created.
        EXPECT_EQ(r.status, 2) << format;
        EXPECT_NE(r.err.find("paper.png\" cannot be used: it is a FIFO"), std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(dir.path() / "out")) << format;
    }
}

// A folder that may be written but not listed (0333) takes no lock: the run says it goes on
// unlocked, and writes its pages.
TEST(CommandLineBadInput, AFolderThatCannotBeListedIsConvertedIntoUnlockedAndSaysSo) {
    testing::TempDir dir;
    // The temporary folder is opened to all, so an unprivileged user can reach the book and
    // settings inside it.
    fs::permissions(dir.path(), fs::perms::all);  // others may pass, for the user below
    const std::string book = copy_fixture_book(dir);
    fs::permissions(book, static_cast<fs::perms>(0644));
    fs::create_directory(dir.path() / "drop");
    // 0333 grants write and search but not read: the folder can be written into but not listed.
    fs::permissions(dir.path() / "drop", static_cast<fs::perms>(0333));
    write_file(dir.path() / "empty.ini", "");
    fs::permissions(dir.path() / "empty.ini", static_cast<fs::perms>(0644));
    std::vector<std::string> args = {"--settings", dir.file("empty.ini"), "--answer", "2",
                                     "--output",   dir.file("drop"),      book};
    std::string program = BOOKLOOM_CONVERT;
    // Root lists any folder: the run is made as a user without that privilege.
    if (::geteuid() == 0) {
        // Under root the program runs through setpriv as user and group 65534 with no extra
        // groups, so the missing read permission applies.
        args.insert(args.begin(),
                    {"--reuid=65534", "--regid=65534", "--clear-groups", BOOKLOOM_CONVERT});
        program = "setpriv";
    }
    const Result r = run(args, "", program);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("cannot be locked against other conversions (it can be written but not "
                         "listed): converting without the lock"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::exists(dir.path() / "drop" / "Contents.html"));
}

// Starts the program with `args`, standard output and error into files in `io`.
pid_t start(const std::vector<std::string>& args, const testing::TempDir& io) {
    // Forks and execs the program with standard input from /dev/null and its output into io's out
    // and err files, returning the child's id at once, or -1 when fork fails; the caller must wait
    // for or kill it.
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(io.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(io.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        std::vector<char*> argv = {const_cast<char*>(BOOKLOOM_CONVERT)};
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(BOOKLOOM_CONVERT, argv.data());
        ::_exit(127);
    }
    return child;
}

TEST(CommandLineBadInput, ASecondRunIntoAFolderWaitsForTheFirst) {
    testing::TempDir dir;
    testing::TempDir io;
    const std::string book = copy_fixture_book(dir);
    // The first run: a lock on the folder, as a run holds it while it writes its pages.
    const int first = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(first, LOCK_EX), 0);
    const pid_t second =
        start({"--settings", (kFixture / "bookloom.ini").string(), "--answer", "2", book}, io);
    ASSERT_GT(second, 0);
    std::string err;
    // Polls every 50 ms, at most 600 times (30 seconds), until the waiting message shows in
    // standard error.
    for (int tries = 0; tries < 600 && err.find("Waiting") == std::string::npos; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        err = read_file(io.path() / "err");
    }
    EXPECT_NE(err.find("Waiting for another conversion into the folder \"" + dir.path().string() +
                       "\" to end"),
              std::string::npos)
        << err;
    // Nothing is written while the lock is held.
    EXPECT_FALSE(fs::exists(dir.path() / "Contents.html"));
    ::close(first);  // the first run ends
    int status = -1;
    // Closing the descriptor released the lock, so the second run must now finish with status 0
    // and the expected pages.
    ASSERT_EQ(::waitpid(second, &status, 0), second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_file(io.path() / "err");
    for (const auto& page : kPages) {
        EXPECT_EQ(read_file(dir.path() / page), read_file(kFixture / "expected" / page)) << page;
    }
}

// Killed at any moment, a run leaves only complete pages, and at most the temporary name of the
// page it was putting in place, which the next run removes.
TEST(CommandLineBadInput, AKilledRunLeavesNoPartOfAPage) {
    testing::TempDir dir;
    testing::TempDir io;
    std::string text;
    // 100 chapters of 2000 lines each, so a run lasts long enough to be killed while writing.
    for (int chapter = 1; chapter <= 100; ++chapter) {
        text += "\r\nCHAPTER " + std::to_string(chapter) + ". A Title\r\n\r\n";
        for (int line = 0; line < 2000; ++line) {
            text += "Some words of the generated book, line after line of them.\r\n";
        }
    }
    write_file(dir.path() / "book.txt", text);
    const std::vector<std::string> args = {"--whole-book", "--answer", "0", dir.file("book.txt")};
    // Ten rounds killed after 10, 25 and so on up to 145 milliseconds, stopping runs at different
    // points of their work.
    for (int round = 0; round < 10; ++round) {
        const pid_t child = start(args, io);
        std::this_thread::sleep_for(std::chrono::milliseconds(10 + 15 * round));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (name == "book.txt") continue;
            // The only dot files allowed are temporary names of the form .bookloom-*.tmp.
            if (name.starts_with(".")) {
                EXPECT_TRUE(name.starts_with(".bookloom-") && name.ends_with(".tmp")) << name;
                continue;
            }
            // Every other file is a page and must end with the closing tags a whole page ends
            // with.
            EXPECT_TRUE(read_file(entry.path()).ends_with("</body></html>\r\n")) << name;
        }
    }
    // A complete run afterwards must leave no dot file, so leftover temporary names were removed.
    const Result complete = run(args);
    ASSERT_EQ(complete.status, 0) << complete.err;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
    }
}

TEST(CommandLineBadInput, ABookNamedLikeAPageIsNeverReplaced) {
    testing::TempDir dir;
    // The book itself bears Contents.html, the first page's name.
    fs::copy_file(kFixture / "book.txt", dir.path() / "Contents.html");
    const Result r = run({"--answer", "2", dir.file("Contents.html")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the book being converted has that name"), std::string::npos) << r.err;
    // The run fails with status 1 and the book keeps its bytes.
    EXPECT_EQ(read_file(dir.path() / "Contents.html"), read_file(kFixture / "book.txt"));
    EXPECT_EQ(r.out, "");
}

TEST(CommandLineBadInput, SettingsThatCannotBeUsedAreBadUsageWithWhatTheyAre) {
    testing::TempDir dir;
    const std::string book = copy_fixture_book(dir);
    fs::create_directory(dir.path() / "folder");
    ASSERT_EQ(mkfifo(dir.file("fifo.ini").c_str(), 0600), 0);
    // A link named loop that points at itself, so any path through it fails with too many levels
    // of links.
    fs::create_symlink("loop", dir.path() / "loop");
    fs::create_directory(dir.path() / "closed");
    write_file(dir.path() / "closed" / "bookloom.ini", "[Body]\n");
    // With no permissions the folder cannot be entered, so the file inside cannot even be checked.
    fs::permissions(dir.path() / "closed", fs::perms::none);
    struct Case {
        std::string settings;
        const char* says;
    };
    // Each unusable settings path with the words its message must hold; the "cannot be checked"
    // texts are the system's error strings for the failed check.
    std::vector<Case> cases = {
        {dir.file("no-such.ini"), "does not exist"},
        {dir.file(std::string(5000, 'x')), "cannot be checked: File name too long"},
        {dir.file("loop") + "/bookloom.ini",
         "cannot be checked: Too many levels of symbolic links"},
        {dir.file("folder"), "is a folder"},
        {dir.file("fifo.ini"), "is a FIFO"},
    };
    // Root enters any folder.
    if (geteuid() != 0) {
        cases.push_back(
            {dir.file("closed") + "/bookloom.ini", "cannot be checked: Permission denied"});
    }
    for (const auto& c : cases) {
        const Result r = run({"--settings", c.settings, "--answer", "2", book});
        // Every case is bad usage, status 2, and writes no page.
        EXPECT_EQ(r.status, 2) << c.says << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err.substr(0, 300);
        EXPECT_FALSE(fs::exists(dir.path() / "Contents.html")) << c.says;
    }
}

TEST(CommandLineBadInput, AnOverlongAnswerIsRefused) {
    testing::TempDir dir;
    const std::string book = copy_fixture_book(dir);
    // A megabyte of NUL bytes with no newline, and 5000 digits before a newline, both pass the
    // 4096-byte limit.
    for (const std::string& input : {std::string(1 << 20, '\0'), std::string(5000, '1') + "\n"}) {
        const Result r = run({book}, input);
        EXPECT_EQ(r.status, 1) << r.err.substr(0, 300);
        EXPECT_NE(r.err.find("longer than 4096 bytes"), std::string::npos) << r.err.substr(0, 300);
        EXPECT_FALSE(fs::exists(dir.path() / "Contents.html"));
    }
    // An answer of exactly the limit is read, and fails as the number it is not.
    const Result at_limit = run({book}, std::string(4096, 'x') + "\n");
    // 4096 bytes and a newline are read whole and then fail as an answer that is not a number,
    // with no complaint about length.
    EXPECT_NE(at_limit.err.find("Please Select a File to Open6 0"), std::string::npos);
    EXPECT_EQ(at_limit.err.find("longer than"), std::string::npos);
}

TEST(CommandLineBadInput, ALostStandardOutputIsAFailure) {
    testing::TempDir dir;
    const std::string book = copy_fixture_book(dir);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--list", "--answer", "2", book},
          std::vector<std::string>{"--answer", "2", book}, std::vector<std::string>{"--help"}}) {
        // /dev/full takes no writes, so a list, a conversion and the help text each end with
        // status 1 when standard output fails.
        const Result r = run(args, "", BOOKLOOM_CONVERT, "/dev/full");
        EXPECT_EQ(r.status, 1) << args.front();
        EXPECT_NE(r.err.find("standard output cannot be written"), std::string::npos) << r.err;
    }
    // The pages themselves were written.
    EXPECT_TRUE(fs::exists(dir.path() / "Book2Chapter3.html"));
}

TEST(CommandLineBadInput, OnlyCompletePagesAreListed) {
    testing::TempDir dir;
    // Two chapter headings and 99992 lines in all, under the 100000-line limit: 3 opening lines,
    // 99987 filler lines and 2 closing lines.
    std::string text = "CHAPTER 1\r\nCHAPTER 2\r\nAlpha\r\n";
    for (int n = 3; n < 99990; ++n) text += "filler\r\n";
    text += "Alpha\r\nBeta\r\n";
    write_file(dir.path() / "book.txt", text);
    // The run fails with status 1 having written only the contents page, and standard output lists
    // just that page, since a page is listed once complete.
    const Result r = run({"--answer", "99990", dir.file("book.txt")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Please Select a File to Open7 6"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "Contents.html\n");
    EXPECT_FALSE(fs::exists(dir.path() / "Book1Chapter1.html"));
}

TEST(CommandLineBadInput, PagesReplaceLinksPlantedAtTheirNames) {
    testing::TempDir dir;
    fs::create_directory(dir.path() / "d");
    fs::copy_file(kFixture / "book.txt", dir.path() / "d" / "book.txt");
    write_file(dir.path() / "victim.txt", "precious");
    // A symbolic link at the first chapter's name and a hard link at the second's both lead to
    // victim.txt, outside the book's folder.
    fs::create_symlink("../victim.txt", dir.path() / "d" / "Book1Chapter1.html");
    fs::create_hard_link(dir.path() / "victim.txt", dir.path() / "d" / "Book1Chapter2.html");
    const Result r = run({"--settings", (kFixture / "bookloom.ini").string(), "--answer", "2",
                          dir.file("d") + "/book.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    // victim.txt keeps its bytes, so the pages replaced the links instead of writing through them.
    EXPECT_EQ(read_file(dir.path() / "victim.txt"), "precious");
    for (const char* page : {"Book1Chapter1.html", "Book1Chapter2.html"}) {
        EXPECT_EQ(read_file(dir.path() / "d" / page), read_file(kFixture / "expected" / page));
    }
    EXPECT_FALSE(fs::is_symlink(dir.path() / "d" / "Book1Chapter1.html"));
}

}  // namespace
}  // namespace bookloom

namespace bookloom {
namespace {

// The golden example folders through the program: each format of each variant, written where
// --output says, matches the expected folder (an EPUB unpacked, its entry order in entries.txt).
TEST(CommandLine, EveryFormatMatchesItsGoldenFolder) {
    const fs::path formats = fs::path(BOOKLOOM_TEST_DATA) / "formats";
    // Two variants and three formats make six runs, each with empty settings and the suggested
    // answer.
    for (const char* variant : {"utf8", "windows-1252"}) {
        for (const char* format : {"pages", "reading", "epub"}) {
            testing::TempDir dir;
            write_file(dir.path() / "empty.ini", "");
            std::vector<std::string> args = {
                "--settings", dir.file("empty.ini"), "--format", format, "--answer", "auto",
                "--output",   dir.file("out")};
            // Pages are today's output: whole-book pages need --whole-book, as always.
            if (std::string(format) == "pages") args.push_back("--whole-book");
            args.push_back((formats / variant / "book.txt").string());
            const Result r = run(args);
            const std::string what = std::string(variant) + " " + format;
            ASSERT_EQ(r.status, 0) << what << r.err;

            std::map<std::string, std::string> written;
            for (const auto& item : fs::directory_iterator(dir.path() / "out")) {
                written[item.path().filename().string()] = read_file(item.path());
            }
            // An EPUB is one file; its entries replace it in the map, and entries.txt records
            // their order so the order is compared like a file.
            if (std::string(format) == "epub") {
                EXPECT_EQ(r.out, "book.epub\n") << what;
                ASSERT_EQ(written.size(), 1u) << what;
                const auto entries = testing::epub_entries(written.begin()->second);
                written.clear();
                std::string order;
                for (const auto& entry : entries) {
                    written[entry.name] = entry.bytes;
                    order += entry.name + "\n";
                }
                written["entries.txt"] = order;
            }
            const fs::path expected = formats / variant / "expected" / format;
            std::size_t count = 0;
            // Each regular file of the expected folder, by its path inside that folder, must equal
            // what was written; a name never written compares as an empty string.
            for (const auto& item : fs::recursive_directory_iterator(expected)) {
                if (!item.is_regular_file()) continue;
                ++count;
                const std::string name = fs::relative(item.path(), expected).string();
                EXPECT_EQ(written[name], read_file(item.path())) << what << ": " << name;
            }
            // Equal counts mean no file was written beyond the expected ones.
            EXPECT_EQ(written.size(), count) << what;
        }
    }
}

TEST(CommandLine, ReadingAndEpubConvertTheWholeBook) {
    testing::TempDir dir;
    write_file(dir.path() / "empty.ini", "");
    const std::string book = (fs::path(BOOKLOOM_TEST_DATA) / "formats/utf8/book.txt").string();
    // --heading needs the whole book, which --format reading implies.
    const Result listed = run({"--settings", dir.file("empty.ini"), "--format=reading", "--list",
                               "--heading", "^From the Editor$", "--answer", "0", book});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("FrontMatter.html\tFront Matter"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("From the Editor"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("2 parts, "), std::string::npos) << listed.out;
}

}  // namespace
}  // namespace bookloom
