/*
 * Runs run_conversion end to end on books written into a temporary folder. The tests check that
 * each unreadable input fails with its own kind and message number, and that the line limits, an
 * empty answer, failures partway through writing pages and a second run on the same Book behave as
 * set out. They also check the notice about text that no page shows, and that a run keeps the
 * style it started with. Results are read from the recording front end: its failure fields, listed
 * outputs, progress messages and busy changes.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "conversion/conversion_fixture.h"

namespace bookloom {
namespace {

namespace fs = std::filesystem;
using testing::Conversion;
using Lines = std::vector<std::string>;

// Gives count copies of text, each ending in "\r\n"; reserve sizes the buffer to exactly count ×
// (text size + 2) bytes.
std::string numbered_lines(int count, const std::string& text = "line") {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(count) * (text.size() + 2));
    for (int n = 0; n < count; ++n) bytes += text + "\r\n";
    return bytes;
}

// With no file name the run fails before any question, clears outputs left over from earlier and
// creates nothing in the folder.
TEST(ConversionRun, NoFileSelectedFailsBeforeTheQuestion) {
    Conversion c;
    c.ui.outputs = {"left over"};
    EXPECT_EQ(run_conversion(c.book, c.style, c.ui, c.dir.path().string(), ""), RunOutcome::Failed);
    EXPECT_EQ(c.ui.failure_message, "Please Select a File to Open1 0");
    EXPECT_EQ(c.ui.questions, 0);
    EXPECT_TRUE(c.ui.outputs.empty());
    EXPECT_TRUE(fs::is_empty(c.dir.path()));
}

struct UnreadableCase {
    const char* name;
    void (*prepare)(const fs::path& folder);
    FailureKind kind;
};

TEST(ConversionRun, UnreadableInputsFailWithTheirNumbers) {
    const UnreadableCase cases[] = {
        {"missing", [](const fs::path&) {}, FailureKind::CannotOpenFile},
        {"folder", [](const fs::path& f) { fs::create_directory(f / "folder"); },
         FailureKind::CannotOpenFile},
        {"too many lines",
         [](const fs::path& f) {
             testing::write_file(f / "too many lines", numbered_lines(100001));
         },
         FailureKind::TooManyLines},
        {"last line without line end",
         [](const fs::path& f) {
             testing::write_file(f / "last line without line end", numbered_lines(100000) + "x");
         },
         FailureKind::TooManyLines},
        {"empty", [](const fs::path& f) { testing::write_file(f / "empty", ""); },
         FailureKind::EmptyFile},
    };
    for (const auto& test : cases) {
        Conversion c;
        test.prepare(c.dir.path());
        EXPECT_EQ(run_conversion(c.book, c.style, c.ui, c.dir.path().string(), test.name),
                  RunOutcome::Failed);
        EXPECT_EQ(c.ui.failure_kind, test.kind) << test.name;
        EXPECT_EQ(c.ui.failure_message, "Please Select a File to Open" +
                                            std::to_string(static_cast<int>(test.kind)) + " 0")
            << test.name;
        EXPECT_FALSE(c.ui.failure_detail.empty());
        EXPECT_FALSE(c.exists("Contents.html")) << test.name;
        EXPECT_TRUE(c.ui.outputs.empty());
        EXPECT_FALSE(c.ui.busy) << test.name;
    }
}

// The empty file is read in full, with both progress messages, before it fails; busy goes on and
// then off.
TEST(ConversionRun, EmptyFileFailsAfterReadingAndRestoresThePointer) {
    Conversion c;
    EXPECT_EQ(c.run_bytes(""), RunOutcome::Failed);
    EXPECT_EQ(c.ui.progress, (Lines{"Reading Text File", "Finished Reading Text"}));
    // The hourglass is gone before the message shows.
    EXPECT_FALSE(c.ui.busy_at_failure);
    EXPECT_EQ(c.ui.busy_changes, (std::vector<bool>{true, false}));
}

// All 100000 lines are read, but line_count stops at 5000.
TEST(ConversionRun, OneHundredThousandLinesAreRead) {
    Conversion c;
    EXPECT_EQ(c.run_bytes(numbered_lines(100000)), RunOutcome::Complete) << c.ui.failure_detail;
    EXPECT_EQ(c.book.lines_read(), 100000);
    EXPECT_EQ(c.book.line_count, 5000);
}

// An empty answer cancels the run without a failure and writes no contents page.
TEST(ConversionRun, EmptyAnswerWritesNothing) {
    Conversion c("");
    EXPECT_EQ(c.run({"CHAPTER 1", "text"}), RunOutcome::Cancelled);
    EXPECT_FALSE(c.ui.failure_message);
    EXPECT_FALSE(c.exists("Contents.html"));
}

TEST(ConversionRun, PagesWrittenBeforeAFailureStay) {
    Conversion c;
    // A folder at the chapter 2 page name makes that page fail to be created, after the contents
    // page and chapter 1 have been written and listed. Chapter 3 is never tried, and busy is
    // cleared.
    fs::create_directory(c.dir.path() / "Book1Chapter2.html");
    EXPECT_EQ(c.run({"CHAPTER 1", "one", "CHAPTER 2", "two", "CHAPTER 3"}), RunOutcome::Failed);
    EXPECT_EQ(c.ui.failure_message, "Please Select a File to Open9 4");
    EXPECT_EQ(c.ui.outputs, (Lines{"Contents.html", "Book1Chapter1.html"}));
    EXPECT_EQ(c.page("Book1Chapter1.html").back(), "</body></html>");
    EXPECT_FALSE(c.exists("Book1Chapter3.html"));
    EXPECT_FALSE(c.ui.busy);
}

TEST(ConversionRun, ContentsPageThatCannotBeCreatedFailsOutsideTheChapterWriter) {
    Conversion c;
    // A folder in place of Contents.html fails with its own message, and no page is listed.
    fs::create_directory(c.dir.path() / "Contents.html");
    EXPECT_EQ(c.run({"CHAPTER 1"}), RunOutcome::Failed);
    EXPECT_EQ(c.ui.failure_message, "Please Select a File to Open9 0");
    EXPECT_TRUE(c.ui.outputs.empty());
}

// A file-size limit stands in for a full disk: the contents page fits, the chapter does not.
TEST(ConversionRun, PageThatCannotBeWrittenIsAFailure) {
    Conversion c;
    const std::string book = testing::crlf_text({"CHAPTER 1"}) + numbered_lines(400, "text");
    testing::write_file(c.dir.path() / "book.txt", book);
    // The current file-size limit is saved so it can be put back right after the run.
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the test
    // process.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = before;
    // 1500 bytes: the contents page fits, but the chapter holding 400 "text" lines, 2400 bytes of
    // input, does not.
    limit.rlim_cur = 1500;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    c.outcome = run_conversion(c.book, c.style, c.ui, c.dir.path().string(), "book.txt");
    // The limit and the handler are restored before any check, so that later tests can write
    // without them.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(c.outcome, RunOutcome::Failed);
    EXPECT_EQ(c.ui.failure_message, "Please Select a File to Open10 8");
    EXPECT_EQ(c.ui.outputs, (Lines{"Contents.html"}));
    EXPECT_FALSE(c.exists("Book1Chapter1.html"));
}

// An answer that reaches past the line store fails in the chapter writer's body copy; the page
// it was writing is not put in place, and not listed.
TEST(ConversionRun, OffsetPastTheStoreFailsInTheBodyCopy) {
    std::vector<std::string> lines(100000, "filler");
    lines[0] = "CHAPTER 1";
    lines[1] = "CHAPTER 2";
    lines[2] = "Alpha";
    lines[99990] = "Alpha";  // line 99991, the name of chapter 1
    lines[99991] = "Beta";
    Conversion c("99990");
    EXPECT_EQ(c.run(lines), RunOutcome::Failed);
    EXPECT_EQ(c.ui.failure_message, "Please Select a File to Open7 6");
    EXPECT_EQ(c.ui.outputs, (Lines{"Contents.html"}));
    EXPECT_FALSE(c.exists("Book1Chapter1.html"));
    EXPECT_TRUE(c.exists("Contents.html"));
}

// The second run, on a different file with the same Book and front end, must reset the book and
// chapter counts, list only its own pages and leave none of the first file's lines.
TEST(ConversionRun, SecondRunStartsAfresh) {
    Conversion c;
    ASSERT_EQ(c.run({"BOOK A", "CHAPTER 1", "x", "CHAPTER 2", "y", "CHAPTER 3"}),
              RunOutcome::Complete);
    ASSERT_EQ(c.run({"CHAPTER 1", "only"}, "other.txt"), RunOutcome::Complete);
    EXPECT_EQ(c.ui.outputs, (Lines{"Contents.html", "Book1Chapter1.html"}));
    EXPECT_EQ(c.book.book_count, 1);
    EXPECT_EQ(c.book.chapter_count, 1);
    EXPECT_EQ(c.book.line(3), "");  // nothing of the longer first file remains
}

}  // namespace
}  // namespace bookloom

namespace bookloom {
namespace {

// Every kind of loss a classic run can cause is named, with the lines no page shows; a book whose
// every line reaches a page hears nothing.
TEST(ConversionRun, ClassicRunSaysWhatTextNoPageShows) {
    // Two lines plus 5100 "text" lines make 5102, of which the classic run uses the first 5000, so
    // 102 are left out.
    std::string long_book = "Title\r\nCHAPTER 1\r\n";
    for (int n = 0; n < 5100; ++n) long_book += "text\r\n";
    const struct {
        const char* name;
        std::string bytes;
        const char* answer;
        const char* notice;  // empty: no notice
    } cases[] = {
        {"the only chapter line is a clause of the licence",
         "The Tale\r\n\r\nOnce upon a time\r\nthere was a story.\r\n\r\nIt ended well.\r\n\r\n"
         "1.\r\nThe licence clause\r\n",
         "0",
         "3 of the book's 6 lines of text (50%) are on no page; Whole Book converts the whole "
         "book, split into its real chapters."},
        {"an essay without headings",
         "On Walking\r\n\r\nA walk is a fine thing.\r\nIt clears the head.\r\n", "0",
         "2 of the book's 3 lines of text (67%) are on no page; Whole Book converts the whole "
         "book, split into its real chapters."},
        {"the 5000-line cut", long_book, "0",
         "Only the first 5000 of the file's 5102 lines took part: 102 of its 5102 lines of text "
         "(2%) are on no page; Whole Book converts the whole book, split into its real "
         "chapters."},
        {"every line on a page",
         "The Tale\r\nCHAPTER 1\r\nThe Start\r\nText one.\r\nCHAPTER 2\r\nThe End\r\nText two.\r\n",
         "1", ""},
    };
    // The notice is built from the first left-out record, with "Whole Book" as the mode's name;
    // when nothing is left out it is empty. The cases give 3 of 6 lines (50%) and 2 of 3 lines
    // (67%).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::Conversion run(c.answer);
        ASSERT_EQ(run.run_bytes(c.bytes), RunOutcome::Complete) << run.ui.failure_detail;
        const std::string notice = run.ui.left_out.empty()
                                       ? std::string()
                                       : describe_left_out(run.ui.left_out.front(), "Whole Book");
        EXPECT_EQ(notice, c.notice);
    }
}

// Changes the caller's style while the run waits for its answer, as a dialog may while the
// window's run goes on.
class StyleChangingFrontEnd final : public testing::SilentFrontEnd {
  public:
    // Keeps a reference to the caller's style, changes its body tag and background colour when the
    // question is asked, and then answers "0".
    explicit StyleChangingFrontEnd(PageStyle& style) : style_(style) {}
    std::string ask_chapter_name_offset(std::string_view, std::string_view,
                                        std::string_view) override {
        style_.body_tag = "<body changed>";
        style_.BGColors = "Red";
        return "0";
    }

  private:
    PageStyle& style_;
};

// A run reads the style as it was when it started, in every format.
TEST(ConversionRun, TheStyleHoldsStillWhileTheRunGoes) {
    for (const OutputFormat format : {OutputFormat::Pages, OutputFormat::Reading}) {
        SCOPED_TRACE(format_row(format).name);
        testing::TempDir dir;
        testing::write_file(dir.path() / "book.txt",
                            testing::crlf_text({"CHAPTER 1", "Text.", "CHAPTER 2", "More text."}));
        PageStyle style;
        style.BGColors = "Blue";
        // The body tag is composed from BGColors before the run and saved, so it can be compared
        // with what the run wrote.
        compose_start_up_tags(style);
        const std::string body = style.body_tag;
        StyleChangingFrontEnd ui(style);
        Book book;
        ConversionOptions options;
        options.format = format;
        ASSERT_EQ(run_conversion(book, style, ui, dir.path().string(), "book.txt", options).outcome,
                  RunOutcome::Complete);
        EXPECT_EQ(style.body_tag, "<body changed>");  // the caller's own style did change
        if (format == OutputFormat::Pages) {
            EXPECT_EQ(testing::split_crlf(testing::read_file(dir.path() / "Contents.html")).at(1),
                      body);
        } else {
            const std::string css = testing::read_file(dir.path() / "bookloom.css");
            EXPECT_NE(css.find("background-color: Blue;"), std::string::npos) << css;
            EXPECT_EQ(css.find("Red"), std::string::npos) << css;
        }
    }
}

}  // namespace
}  // namespace bookloom
