/*
 * Tests chapter detection on its own: each case's lines are joined with CRLF, loaded into a Book,
 * capped to the lines in use, and readbook_chapter runs against a RecordingFrontEnd whose answer
 * is the offset from each heading to its name line. Found chapters are compared as heading, title
 * and file triples, and failing inputs must throw a ConversionFailure of a given kind rather than
 * report through the front end. Further tests cover the numbering of books and chapters, the
 * average line length, an empty or non-numeric answer, how the answer is parsed, and the bounds of
 * the line store.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "conversion/conversion.h"
#include "conversion/recording_front_end.h"

namespace bookloom {
namespace {

using testing::RecordingFrontEnd;

// Every line, the last one too, ends in "\r\n", so {"a"} gives "a\r\n"; an empty vector gives an
// empty string, which the NoLines case expects to fail as EmptyFile.
std::string join_crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// The result of one detect call; answered keeps readbook_chapter's return value, which is false
// when the answer is empty.
struct Detected {
    std::unique_ptr<Book> book = std::make_unique<Book>();
    RecordingFrontEnd ui;
    PageStyle style;
    bool answered = false;
};

// Loads the lines as the loader would and runs detection alone.
std::unique_ptr<Detected> detect(const std::vector<std::string>& lines, std::string answer) {
    auto d = std::make_unique<Detected>();
    d->ui.answer = std::move(answer);
    d->book->load(join_crlf(lines));
    // At most kLinesInUse lines take part in detection, even when the store holds more lines than
    // that.
    d->book->line_count = std::min(d->book->lines_read(), kLinesInUse);
    RunContext run{*d->book, d->style, d->ui, "."};
    d->answered = readbook_chapter(run);
    return d;
}

struct Chapter {
    std::string heading, title, file;
    bool operator==(const Chapter&) const = default;
};

// Chapters are numbered from 1 through chapter_count inclusive.
std::vector<Chapter> chapters_of(const Book& book) {
    std::vector<Chapter> found;
    for (int c = 1; c <= book.chapter_count; ++c) {
        found.push_back({book.chapter_heading(c), book.chapter_title(c), book.chapter_file(c)});
    }
    return found;
}

// PrintTo lets gtest show the case's name in failure output instead of the struct's bytes.
struct DetectionCase {
    const char* name;
    std::vector<std::string> lines;
    std::string answer;
    std::vector<Chapter> chapters;
    friend void PrintTo(const DetectionCase& c, std::ostream* os) { *os << c.name; }
};

class DetectionRules : public ::testing::TestWithParam<DetectionCase> {};

TEST_P(DetectionRules, FindsTheChapters) {
    const auto& c = GetParam();
    const auto d = detect(c.lines, c.answer);
    ASSERT_FALSE(d->ui.failure_message) << d->ui.failure_detail;
    EXPECT_EQ(chapters_of(*d->book), c.chapters);
}

INSTANTIATE_TEST_SUITE_P(
    Chapters, DetectionRules,
    ::testing::Values(DetectionCase{"NameTwoLinesDown",
                                    {"CHAPTER I", "", "The Beginning"},
                                    "2",
                                    {{"CHAPTER I", "The Beginning", "Book1Chapter1"}}},
                      DetectionCase{"ChapterWordWithOffsetZeroHasNoHeading",
                                    {"Chapter 3: The Storm"},
                                    "0",
                                    {{"", "Chapter 3: The Storm", "Book1Chapter1"}}},
                      DetectionCase{"NumberRuleKeepsHeadingAtOffsetZero",
                                    {"12"},
                                    "0",
                                    {{"Chapter 12", "12", "Book1Chapter1"}}},
                      DetectionCase{"NumberRuleLength",
                                    {"12345", "123456", "3 a.m.", "1.", "x1"},
                                    "0",
                                    {{"Chapter 12345", "12345", "Book1Chapter1"},
                                     {"Chapter 1.", "1.", "Book1Chapter2"}}},
                      DetectionCase{"KeywordsAreCaseSensitivePrefixes",
                                    {"Chapters of life", "chapter one", "book one", "CHAPTE"},
                                    "0",
                                    {{"", "Chapters of life", "Book1Chapter1"}}},
                      DetectionCase{
                          "RomanRuleStartsAtI",
                          {"II", "I", "II.", "X", "L", "C", "D", "M", "CCC", "CCCI", "iv"},
                          "0",
                          {{"Chapter I", "I", "Book1Chapter1"},
                           {"Chapter II.", "II.", "Book1Chapter2"},
                           {"Chapter X", "X", "Book1Chapter3"},
                           {"Chapter L", "L", "Book1Chapter4"},
                           {"Chapter C", "C", "Book1Chapter5"},
                           {"Chapter CCC", "CCC", "Book1Chapter6"}}},
                      DetectionCase{"BlanksAroundHeadingsAreTrimmed",
                                    {" I.", " Introduction", "  CHAPTER II  ", "  Next  "},
                                    "1",
                                    {{"Chapter I.", "Introduction", "Book1Chapter1"},
                                     {"CHAPTER II", "Next", "Book1Chapter2"}}},
                      DetectionCase{"BrLineEndsTheScan",
                                    {"CHAPTER 1", "  <br>  ", "CHAPTER 2"},
                                    "0",
                                    {{"", "CHAPTER 1", "Book1Chapter1"}}},
                      DetectionCase{"NegativeOffsetTakesTheLineAbove",
                                    {"A Title Above", "CHAPTER 1"},
                                    "-1",
                                    {{"CHAPTER 1", "A Title Above", "Book1Chapter1"}}},
                      DetectionCase{"NameBeyondTheLinesReadIsEmpty",
                                    {"CHAPTER 1"},
                                    "5",
                                    {{"CHAPTER 1", "", "Book1Chapter1"}}}),
    [](const auto& info) { return info.param.name; });

// "BOOK II" opens book 2 while chapter numbers keep counting, so its "CHAPTER I" is chapter 3 in
// file Book2Chapter3. "Bookkeeping" matches BOOK as a prefix and becomes book 3, and "VOLUME X"
// becomes book 4.
TEST(ChapterDetection, BooksNumberTheirChaptersOnwards) {
    const auto d = detect(
        {"BOOK I", "CHAPTER I", "CHAPTER II", "BOOK II", "CHAPTER I", "Bookkeeping", "VOLUME X"},
        "0");
    const Book& book = *d->book;
    ASSERT_EQ(book.book_count, 4);
    EXPECT_EQ(book.book_title(1), "BOOK I");
    EXPECT_EQ(book.book_title(3), "Bookkeeping");
    EXPECT_EQ(book.book_title(4), "VOLUME X");
    EXPECT_EQ(book.book_chapter_count(1), 2);
    EXPECT_EQ(book.book_chapter_count(2), 1);
    EXPECT_EQ(book.chapter_file(3), "Book2Chapter3");
}

// A chapter before any BOOK line goes to book 1 with an empty title, so the first BOOK line opens
// book 2.
TEST(ChapterDetection, ChapterBeforeAnyBookBelongsToBookOne) {
    const auto d = detect({"CHAPTER 1", "BOOK TWO", "CHAPTER 2"}, "0");
    EXPECT_EQ(d->book->book_count, 2);
    EXPECT_EQ(d->book->book_title(1), "");
    EXPECT_EQ(d->book->book_title(2), "BOOK TWO");
    EXPECT_EQ(d->book->chapter_file(1), "Book1Chapter1");
    EXPECT_EQ(d->book->chapter_file(2), "Book2Chapter2");
}

TEST(ChapterDetection, AverageLineLengthCountsBlanksAndTheWholeLineCount) {
    // Lengths 10 + 4 ("<br>" still counts) + 6, but the scan stops at "<br>": 14 / 3 lines.
    const auto d = detect({"  abcdef  ", "<br>", "CHAPTE"}, "0");
    EXPECT_EQ(d->book->total_chars, 14);
    // The expected width is the average line length minus 10: 14 / 3 − 10 ≈ −5.33.
    EXPECT_DOUBLE_EQ(d->book->break_width, 14.0 / 3 - 10);
}

// An empty answer makes readbook_chapter return false with no chapters and no busy changes; only
// the reading progress has been shown and the question was asked once.
TEST(ChapterDetection, EmptyAnswerEndsTheRunQuietly) {
    const auto d = detect({"CHAPTER 1"}, "");
    EXPECT_FALSE(d->answered);
    EXPECT_EQ(d->book->chapter_count, 0);
    EXPECT_EQ(d->ui.progress, std::vector<std::string>{"Reading Text File"});
    EXPECT_TRUE(d->ui.busy_changes.empty());
    EXPECT_EQ(d->ui.asked_prompt, kChapterNamePrompt);
    EXPECT_EQ(d->ui.asked_title, "Chapter Name");
}

// A non-numeric answer is only looked at once a heading needs it, so with no heading the run goes
// on without a failure.
TEST(ChapterDetection, AnswerThatIsNotANumberFailsOnlyWhenAChapterIsFound) {
    EXPECT_FALSE(detect({"no headings here"}, "two")->ui.failure_message);

    RecordingFrontEnd ui("two");
    Book book;
    PageStyle style;
    // The Book is built by hand here, with one line loaded and line_count set to 1, so that the
    // failure can be caught directly.
    book.load("CHAPTER 1\r\n");
    book.line_count = 1;
    RunContext run{book, style, ui, "."};
    try {
        readbook_chapter(run);
        FAIL() << "no failure";
    } catch (const ConversionFailure& f) {
        EXPECT_EQ(f.kind(), FailureKind::AnswerNotANumber);
        EXPECT_EQ(f.message(), "Please Select a File to Open6 0");
    }
}

struct FailureCase {
    const char* name;
    std::vector<std::string> lines;
    std::string answer;
    FailureKind kind;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class DetectionFailures : public ::testing::TestWithParam<FailureCase> {};

// The failure is thrown out of readbook_chapter, and its detail is printed if the kind does not
// match.
TEST_P(DetectionFailures, FailWithTheirKind) {
    const auto& c = GetParam();
    Book book;
    PageStyle style;
    RecordingFrontEnd ui(c.answer);
    book.load(join_crlf(c.lines));
    book.line_count = std::min(book.lines_read(), kLinesInUse);
    RunContext run{book, style, ui, "."};
    try {
        readbook_chapter(run);
        FAIL() << "no failure";
    } catch (const ConversionFailure& f) {
        EXPECT_EQ(f.kind(), c.kind) << f.detail();
    }
}

std::vector<std::string> repeated(const std::string& line, int times) {
    return std::vector<std::string>(static_cast<std::size_t>(times), line);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, DetectionFailures,
    ::testing::Values(
        FailureCase{"TwentyFirstBook", repeated("BOOK", 21), "0", FailureKind::TooManyBooks},
        FailureCase{"TwoHundredFirstChapter", repeated("CHAPTER", 201), "0",
                    FailureKind::TooManyChapters},
        FailureCase{"OffsetBeforeLineZero", {"CHAPTER 1"}, "-2", FailureKind::LineOutOfRange},
        FailureCase{"OffsetPastTheStore", {"CHAPTER 1"}, "100000", FailureKind::LineOutOfRange},
        FailureCase{
            "HugeOffset", {"CHAPTER 1"}, "99999999999999999999", FailureKind::LineOutOfRange},
        FailureCase{"NoLines", {}, "0", FailureKind::EmptyFile}),
    [](const auto& info) { return info.param.name; });

// All 200 chapters follow the 20th BOOK line, so chapter 200 is in file Book20Chapter200; this is
// the largest case that does not fail.
TEST(ChapterDetection, TwentyBooksAndTwoHundredChaptersFit) {
    auto lines = repeated("BOOK", 20);
    const auto chapters = repeated("CHAPTER", 200);
    lines.insert(lines.end(), chapters.begin(), chapters.end());
    const auto d = detect(lines, "0");
    EXPECT_FALSE(d->ui.failure_message);
    EXPECT_EQ(d->book->chapter_file(200), "Book20Chapter200");
}

TEST(NameOffset, ParsesWholeNumbersAndRoundsFractions) {
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"2", 2},
        {" 2 ", 2},
        {"\t-1", -1},
        {"+3", 3},
        {"2.5", 3},
        {"-2.5", -3},
        {"2.49", 2},
        {"1.", 1},
        {".6", 1},
        {"0", 0},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"two", std::nullopt},
        {"2 3", std::nullopt},
        {"1e2", std::nullopt},
        {"0x10", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"1.2.3", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parse_name_offset(text), expected) << text;
}

TEST(LineStore, SplitsAtCrLfOrLoneLfAndKeepsLoneCr) {
    Book book;
    book.load("one\r\ntwo\nthree\rstill three\r\n\r\nlast");
    ASSERT_EQ(book.lines_read(), 5);
    EXPECT_EQ(book.line(1), "one");
    EXPECT_EQ(book.line(2), "two");
    EXPECT_EQ(book.line(3), "three\rstill three");
    EXPECT_EQ(book.line(4), "");
    EXPECT_EQ(book.line(5), "last");
    EXPECT_EQ(book.line(6), "");
    EXPECT_EQ(book.line(100000), "");
    EXPECT_THROW((void)book.line(100001), ConversionFailure);
    EXPECT_THROW((void)book.line(-1), ConversionFailure);

    book.load("a\r\n");  // a shorter file leaves nothing of the longer one behind
    EXPECT_EQ(book.lines_read(), 1);
    EXPECT_EQ(book.line(2), "");
}

}  // namespace
}  // namespace bookloom
