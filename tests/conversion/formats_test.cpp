// The three renderings of a whole-book plan, each checked against golden example folders
// (tests/data/formats: one small book, as UTF-8 and as windows-1252), and the text rules and bad
// input of the reading pages and the EPUB.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/conversion.h"
#include "conversion/recording_front_end.h"
#include "epub_entries.h"
#include "style/page_style.h"
#include "temp_dir.h"

namespace bookloom {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

// Root of the golden data; each variant folder under it holds a book.txt and an expected/<format>
// folder with the files that format must write.
const fs::path kFormats = fs::path(BOOKLOOM_TEST_DATA) / "formats";

// One parameter of the golden test: which copy of the book to read, which expected folder to
// compare with, and the format value the run is given.
struct Golden {
    const char* variant;  // folder under tests/data/formats
    const char* format;   // folder under expected/
    OutputFormat value;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to name a parameter in
// failure messages, for example "windows-1252 epub", instead of dumping the struct's bytes.
void PrintTo(const Golden& golden, std::ostream* out) {
    *out << golden.variant << " " << golden.format;
}

// Every format for each of the two encodings of the same book, six rows in all; the instantiation
// below turns each row into a test named variant_format.
const Golden kGolden[] = {
    {"utf8", "pages", OutputFormat::Pages},
    {"utf8", "reading", OutputFormat::Reading},
    {"utf8", "epub", OutputFormat::Epub},
    {"windows-1252", "pages", OutputFormat::Pages},
    {"windows-1252", "reading", OutputFormat::Reading},
    {"windows-1252", "epub", OutputFormat::Epub},
};

// The format table names what the command line, the settings and the window offer, and the file
// a one-file format writes.
TEST(FormatTable, NamesAndOutputFiles) {
    // The names come in table order, joined with commas and a final "or"; passing true leaves
    // pages out of the list, as the second expectation shows.
    EXPECT_EQ(format_names(), "pages, reading or epub");
    EXPECT_EQ(format_names(true), "reading or epub");
    // Each row's name must map back to its own format, and format_row must return that very row,
    // compared by address, so a lookup hands out a reference into kOutputFormats rather than a
    // copy.
    for (const FormatRow& row : kOutputFormats) {
        EXPECT_EQ(format_named(row.name), row.format) << row.name;
        EXPECT_EQ(&format_row(row.format), &row) << row.name;
    }
    // Lookup is exact and case-sensitive: "EPUB" does not match "epub", and an empty name matches
    // no row.
    EXPECT_EQ(format_named("EPUB"), std::nullopt);
    EXPECT_EQ(format_named(""), std::nullopt);
    // Pages converts the whole book only when the second argument is true; EPUB does so even when
    // it is false.
    EXPECT_FALSE(converts_whole_book(OutputFormat::Pages, false));
    EXPECT_TRUE(converts_whole_book(OutputFormat::Pages, true));
    EXPECT_TRUE(converts_whole_book(OutputFormat::Epub, false));

    // Only the last extension is replaced, so "a.b.txt" becomes "a.b.epub"; a name with no
    // extension, or with only a trailing dot, just gains ".epub"; a name that is nothing but
    // ".txt" counts as having no extension and becomes ".txt.epub".
    const std::pair<const char*, const char*> books[] = {
        {"tale.txt", "tale.epub"}, {"a.b.txt", "a.b.epub"}, {"tale", "tale.epub"},
        {".txt", ".txt.epub"},     {"tale.", "tale.epub"},
    };
    for (const auto& [book, epub] : books) {
        EXPECT_EQ(output_file_name(OutputFormat::Epub, book), epub) << book;
        // Reading writes many files, so it has no single output file name and gets an empty
        // string.
        EXPECT_EQ(output_file_name(OutputFormat::Reading, book), "") << book;
    }
}

// A whole-book run of `bytes` as "book.txt", into memory, taking the suggested answer.
struct FormatRun {
    // Members are built in declaration order: the folder exists before the constructor writes
    // book.txt into it, and ui and pages exist before the first run reports into them.
    testing::TempDir dir;
    PageStyle style;
    Book book;
    testing::RecordingFrontEnd ui;
    MemoryOutput pages;
    RunResult result;

    // Auto with empty text takes the suggested chapter naming; the constructor's `given` switches
    // it to Given, and go() reuses whatever is stored, so a second run keeps the same answer.
    ChapterNameAnswer answer{ChapterNameAnswer::Source::Auto, ""};

    // Writes the bytes as book.txt, composes the start-up tags into the style, then runs once;
    // tests may then change `style` and call go() again on the same book, ui and folder.
    FormatRun(const std::string& bytes, OutputFormat format, PageOutput* output = nullptr,
              const char* given = nullptr) {
        write_file(dir.path() / "book.txt", bytes);
        compose_start_up_tags(style);
        if (given != nullptr) answer = {ChapterNameAnswer::Source::Given, given};
        go(format, output);
    }
    // Builds fresh options on each call, so nothing but the answer carries over from a previous
    // run; with no output given, pages go to the in-memory `pages`, and `result` is overwritten.
    void go(OutputFormat format, PageOutput* output = nullptr) {
        ConversionOptions options;
        options.mode = ConversionMode::WholeBook;
        options.format = format;
        options.answer = answer;
        options.output = output ? output : &pages;
        result = run_conversion(book, style, ui, dir.path().string(), "book.txt", options);
    }
    // A missing page yields an empty string rather than an exception, so a find on it gives npos
    // and the failing expectation prints an empty page.
    [[nodiscard]] std::string page(const std::string& name) const {
        const auto found = pages.pages().find(name);
        return found == pages.pages().end() ? std::string() : found->second;
    }
};

// The files under `folder`, by path relative to it.
std::map<std::string, std::string> files_under(const fs::path& folder) {
    std::map<std::string, std::string> files;
    // Only regular files are kept; subfolders add no entry of their own, but the files inside them
    // are keyed by their relative path, such as a path under EPUB/ in an unpacked book.
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        if (item.is_regular_file()) {
            files[fs::relative(item.path(), folder).string()] = read_file(item.path());
        }
    }
    return files;
}

// What a format writes, as the expected folder holds it: an EPUB unpacked, with its entry order
// in entries.txt.
std::map<std::string, std::string> as_written(const MemoryOutput& pages, OutputFormat format) {
    std::map<std::string, std::string> files;
    // The folder formats are compared as written; only the EPUB needs unpacking.
    if (format != OutputFormat::Epub) {
        for (const auto& [name, text] : pages.pages()) files[name] = text;
        return files;
    }
    const auto epub = pages.pages().find("book.epub");
    // With no book.epub the map stays empty, so the name-set assertion in the test fails and lists
    // the expected names.
    if (epub == pages.pages().end()) return files;
    // The map sorts by name and would lose the ZIP entry order, so that order is kept as
    // entries.txt, one name per line, and compared like any other expected file.
    std::string order;
    for (const auto& entry : testing::epub_entries(epub->second)) {
        files[entry.name] = entry.bytes;
        order += entry.name + "\n";
    }
    files["entries.txt"] = order;
    return files;
}

// Empty fixture; GetParam() supplies the Golden row for each instantiated test.
class Formats : public ::testing::TestWithParam<Golden> {};

TEST_P(Formats, EngineOutputMatchesTheGoldenFolder) {
    const Golden& golden = GetParam();
    const fs::path folder = kFormats / golden.variant;
    // The run reads the golden book.txt itself, so the bytes of the windows-1252 variant reach the
    // engine unchanged.
    FormatRun run(read_file(folder / "book.txt"), golden.value);
    ASSERT_EQ(run.result.outcome, RunOutcome::Complete) << run.ui.failure_detail;
    const auto expected = files_under(folder / "expected" / golden.format);
    const auto written = as_written(run.pages, golden.value);
    std::set<std::string> expected_names, written_names;
    for (const auto& [name, bytes] : expected) expected_names.insert(name);
    for (const auto& [name, bytes] : written) written_names.insert(name);
    // The name sets are compared first, and as an assertion, so that a missing file stops the test
    // before written.at() below would throw.
    ASSERT_EQ(written_names, expected_names);
    // Then every expected file must match byte for byte, with its name in the message.
    for (const auto& [name, bytes] : expected) EXPECT_EQ(written.at(name), bytes) << name;
}

// Test names may hold only letters, digits and underscores, so the hyphen in "windows-1252"
// becomes an underscore: the row {windows-1252, epub} is named windows_1252_epub.
INSTANTIATE_TEST_SUITE_P(Golden, Formats, ::testing::ValuesIn(kGolden),
                         [](const ::testing::TestParamInfo<Golden>& info) {
                             std::string name =
                                 std::string(info.param.variant) + "_" + info.param.format;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Two runs of the same text must give identical bytes, so nothing in the EPUB may depend on the
// time or on the run.
TEST(Epub, SameBookSameBytesWithTheMimetypeFirstAndStored) {
    const std::string utf8 = read_file(kFormats / "utf8" / "book.txt");
    FormatRun first(utf8, OutputFormat::Epub);
    FormatRun second(utf8, OutputFormat::Epub);
    FormatRun cp1252(read_file(kFormats / "windows-1252" / "book.txt"), OutputFormat::Epub);
    const std::string bytes = first.page("book.epub");
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(second.page("book.epub"), bytes);
    // The identifier comes from the text, not its encoding: the same book in windows-1252 is
    // the same EPUB.
    EXPECT_EQ(cp1252.page("book.epub"), bytes);
    // The recording front end is told of exactly one output file.
    EXPECT_EQ(first.ui.outputs, std::vector<std::string>{"book.epub"});

    const auto entries = testing::epub_entries(bytes);
    ASSERT_FALSE(entries.empty());
    // The mimetype must be the first entry, stored without compression, holding exactly the media
    // type.
    EXPECT_EQ(entries.front().name, "mimetype");
    EXPECT_TRUE(entries.front().stored);
    EXPECT_EQ(entries.front().bytes, "application/epub+zip");
    // A ZIP reader that knows only the local header finds the mimetype at byte 30.
    EXPECT_EQ(bytes.substr(30, 28), "mimetypeapplication/epub+zip");

    // Another text is another book.
    FormatRun other(utf8 + "One more line.\r\n", OutputFormat::Epub);
    // Takes the identifier from the package document; its length is the 9 characters of
    // "urn:uuid:" plus the 36 of a UUID in its usual hyphenated form, 45 in all, which the last
    // expectation checks.
    const auto identifier = [](const std::string& epub) {
        for (const auto& entry : testing::epub_entries(epub)) {
            if (entry.name != "EPUB/package.opf") continue;
            const auto at = entry.bytes.find("urn:uuid:");
            return entry.bytes.substr(at, 45);
        }
        return std::string();
    };
    EXPECT_NE(identifier(other.page("book.epub")), identifier(bytes));
    EXPECT_EQ(identifier(bytes).size(), 45u);
}

// A small book around one chapter's text, for the text rules.
std::string book_with(const std::vector<std::string>& text) {
    std::string book = "A Small Book\r\n\r\nCHAPTER I\r\n\r\n";
    for (const auto& line : text) book += line + "\r\n";
    // Prose lines of the usual length, so that short lines are short.
    book += "\r\nCHAPTER II\r\n\r\n";
    // Eight lines of ordinary length in CHAPTER II give the short-line rule a measure of prose,
    // against which the test lines count as short or long.
    for (int n = 0; n < 8; ++n) {
        book += "The end of the book, in lines long enough to be the prose of a novel.\r\n";
    }
    return book;
}

TEST(ReadingText, RulesOfTheText) {
    // Long enough that a line of it is ordinary prose, not a short line kept as verse.
    const std::string prose = "a line of prose that runs on long enough to be an ordinary line";
    struct Case {
        const char* what;
        std::vector<std::string> text;
        std::string expected;  // a fragment of the chapter page
    };
    // Each case builds its own book and looks for one fragment in the first chapter's page. The
    // two note cases share one text and check its two halves: the mark that links to the note, and
    // the note that links back.
    const std::vector<Case> cases = {
        {"wraps joined", {prose + ",", prose + "."}, "<p>" + prose + ",\r\n" + prose + ".</p>"},
        {"short lines keep their breaks, as verse",
         {"Short one,", "short two."},
         "<p class=\"verse\">Short one,<br>\r\nshort two.</p>"},
        {"leading blanks kept as indentation",
         {"   Indented " + prose, prose},
         "<p>\xC2\xA0\xC2\xA0\xC2\xA0Indented"},
        {"a paragraph indented as a whole is a quotation, its own indents kept",
         {"      Dear Sir, " + prose, "    " + prose},
         "<blockquote><p>\xC2\xA0\xC2\xA0"
         "Dear Sir, " +
             prose + "\r\n" + prose + "</p></blockquote>"},
        {"emphasis across a line end",
         {prose + " _very", "well_ indeed and " + prose},
         "<em>very\r\nwell</em> indeed"},
        {"an underscore inside a word stays",
         {"snake_case and a_b stay " + prose},
         "snake_case and a_b stay"},
        {"an unpaired underscore stays",
         {"one _ alone and _open " + prose},
         "one _ alone and _open"},
        {"markup characters escaped", {"<b> & </b> " + prose}, "&lt;b&gt; &amp; &lt;/b&gt;"},
        {"control characters shown as replacement",
         {std::string("bell\x07") + prose},
         "bell\xEF\xBF\xBD"},
        {"noncharacters and code points XML forbids shown as replacement",
         {"a\xEF\xBF\xBE b\xEF\xBF\xBF c\xEF\xB7\x90 d\xF0\x9F\xBF\xBE " + prose},
         "a\xEF\xBF\xBD b\xEF\xBF\xBD c\xEF\xBF\xBD d\xEF\xBF\xBD " + prose},
        {"characters beside the noncharacters stay",
         {"\xEF\xB7\xAF\xEF\xB7\xB0 \xEF\xBF\xBC \xF0\x9F\xBF\xBD " + prose},
         "\xEF\xBF\xBD\xEF\xB7\xB0 \xEF\xBF\xBC \xF0\x9F\xBF\xBD " + prose},
        {"a line naming the illustrator is text",
         {"[Illustrations by Arthur Rackham]"},
         "<p>[Illustrations by Arthur Rackham]</p>"},
        {"illustration over two lines",
         {"[Illustration: The mill", "by night]"},
         "<figure class=\"illustration\"><figcaption>The mill by night</figcaption></figure>"},
        {"illustration without caption",
         {"[Illustration]"},
         "<figure class=\"illustration\"><figcaption>Illustration</figcaption></figure>"},
        {"lone line of stars is a scene break", {"*       *       *"}, "<hr class=\"scene\">"},
        {"stars inside a paragraph stay text", {prose, "* * *"}, prose + "\r\n* * *</p>"},
        {"a mark without a note stays text", {"In 1805 [3] " + prose}, "In 1805 [3] "},
        {"a mark with its note links to it",
         {"See this[7] " + prose, "", "[7] The note."},
         "See this<a class=\"noteref\" href=\"#note-7\" id=\"ref-7\" role=\"doc-noteref\">[7]</a>"},
        {"the note carries the anchor and links back to the mark",
         {"See this[7] " + prose, "", "[7] The note."},
         "<p class=\"note\" id=\"note-7\"><a class=\"backlink\" href=\"#ref-7\" "
         "role=\"doc-backlink\">[7]</a> The note.</p>"},
        {"a note no mark links to has no link back",
         {"[7] The note without its mark."},
         "<p class=\"note\" id=\"note-7\">[7] The note without its mark.</p>"},
    };
    // The answer "0" is given to every case, so the first line of a case is never taken as the
    // chapter's name.
    for (const auto& c : cases) {
        // Answer 0: the chapters have no names, so the first line of text is text.
        FormatRun run(book_with(c.text), OutputFormat::Reading, nullptr, "0");
        ASSERT_EQ(run.result.outcome, RunOutcome::Complete) << c.what << run.ui.failure_detail;
        // The first chapter of the first book; the file name follows the BookNChapterM pattern
        // also used in the contents tests below.
        const std::string page = run.page("Book1Chapter1.html");
        EXPECT_NE(page.find(c.expected), std::string::npos) << c.what << "\n" << page;
    }
}

// An e-text framed by its header and licence, with notes after the last chapter.
std::string framed_book() {
    // One line of ordinary length, repeated to make each chapter prose.
    const std::string prose = "The prose of the chapter runs on long enough to be ordinary text.";
    // The header before the START line and the licence after the END line are what the test
    // expects to be moved into the colophon.
    std::string book =
        "The Project Gutenberg eBook of A Small Book\r\n\r\nTitle: A Small Book\r\n\r\n"
        "*** START OF THE PROJECT GUTENBERG EBOOK A SMALL BOOK ***\r\n\r\n"
        "A SMALL BOOK\r\n\r\nA dedication of the book itself.\r\n\r\n";
    for (const char* heading : {"CHAPTER I", "CHAPTER II", "CHAPTER III"}) {
        book += std::string("\r\n\r\n") + heading + "\r\n\r\n";
        // Only the first line of each chapter carries the mark [1], and one note [1] follows under
        // FOOTNOTES.
        for (int n = 0; n < 6; ++n) book += prose + (n == 0 ? "[1]" : "") + "\r\n";
    }
    // The notes come before the END line, so they belong to the book; the line after END belongs
    // to the licence.
    book +=
        "\r\n\r\nFOOTNOTES\r\n\r\n[1] The one note.\r\n\r\n"
        "*** END OF THE PROJECT GUTENBERG EBOOK A SMALL BOOK ***\r\n\r\n"
        "Updated editions will replace the previous one.\r\n";
    return book;
}

TEST(ReadingText, TheETextsHeaderAndLicenceMakeAColophonAtTheEnd) {
    for (const OutputFormat format : {OutputFormat::Reading, OutputFormat::Epub}) {
        FormatRun run(framed_book(), format);
        ASSERT_EQ(run.result.outcome, RunOutcome::Complete) << run.ui.failure_detail;
        std::map<std::string, std::string> pages;
        // Reading pages are used as written; EPUB entries are renamed so that both formats are
        // checked under the same keys.
        if (format == OutputFormat::Reading) {
            for (const auto& [name, text] : run.pages.pages()) pages[name] = text;
        } else {
            for (const auto& entry : testing::epub_entries(run.page("book.epub"))) {
                // The folder is dropped and .xhtml becomes .html, so "EPUB/nav.xhtml" becomes
                // "nav.html", the key used for the EPUB contents below.
                std::string name = entry.name.substr(entry.name.rfind('/') + 1);
                const auto dot = name.rfind(".xhtml");
                if (dot != std::string::npos) name = name.substr(0, dot) + ".html";
                pages[name] = entry.bytes;
            }
        }
        // operator[] inserts an empty page for a missing name, so an absent page fails the
        // expectations rather than crashing; the references stay valid across these inserts,
        // because std::map never moves its elements.
        const std::string& front = pages["FrontMatter.html"];
        const std::string& back = pages["BackMatter.html"];
        const std::string& colophon = pages["Colophon.html"];
        // The book's own front matter stays in front; the e-text's header does not.
        EXPECT_NE(front.find("A dedication of the book itself."), std::string::npos) << front;
        EXPECT_EQ(front.find("START OF"), std::string::npos) << front;
        // The notes stay back matter, linked both ways; the licence leaves them.
        EXPECT_NE(back.find("id=\"note-1\""), std::string::npos) << back;
        EXPECT_EQ(back.find("Updated editions"), std::string::npos) << back;
        // The chapter's mark links into the back matter, where the note now lives.
        EXPECT_NE(pages["Book1Chapter1.html"].find("BackMatter."), std::string::npos);
        // The colophon keeps the header and the licence whole, and none of the book's text.
        for (const char* kept :
             {"Title: A Small Book", "START OF THE PROJECT", "END OF THE PROJECT",
              "Updated editions will replace the previous one."}) {
            EXPECT_NE(colophon.find(kept), std::string::npos) << kept << "\n" << colophon;
        }
        // None of the chapter prose or the note may leak into the colophon.
        EXPECT_EQ(colophon.find("The prose of the chapter"), std::string::npos);
        EXPECT_EQ(colophon.find("The one note"), std::string::npos);
        // Last in reading order, out of the contents list.
        const std::string contents =
            format == OutputFormat::Reading ? pages["Contents.html"] : pages["nav.html"];
        // The colophon is written but left out of the contents, while the back matter is listed.
        EXPECT_EQ(contents.find(">Colophon<"), std::string::npos) << contents;
        EXPECT_NE(contents.find("BackMatter."), std::string::npos);
    }
}

TEST(ReadingText, APlaySetsSpeakersAndStageDirectionsApart) {
    // The opening stage direction, then twelve exchanges of two speakers, enough for the run to
    // read the chapter as a play.
    std::vector<std::string> scene = {"Enter ROMEO and BENVOLIO.", ""};
    for (int n = 0; n < 12; ++n) {
        scene.insert(scene.end(),
                     {"ROMEO.", "Is the day so young? [_Aside._] It is too rough,",
                      "Too rude, too boisterous.", "", "BENVOLIO.", "But new struck nine.", ""});
    }
    // The closing direction stands alone on its line, in brackets.
    scene.insert(scene.end(), {"[_Exeunt._]"});
    FormatRun run(book_with(scene), OutputFormat::Reading, nullptr, "0");
    ASSERT_EQ(run.result.outcome, RunOutcome::Complete) << run.ui.failure_detail;
    const std::string page = run.page("Book1Chapter1.html");
    // Underscores inside a bracketed direction become emphasis, and the whole bracket is marked as
    // a direction, whether it stands alone or sits inside a speech.
    for (const char* expected :
         {"<p class=\"direction\">Enter ROMEO and BENVOLIO.</p>", "<p class=\"speaker\">ROMEO.</p>",
          "Is the day so young? <span class=\"direction\">[<em>Aside.</em>]</span> It is too "
          "rough,",
          "<p class=\"speaker\">BENVOLIO.</p>", "<p class=\"direction\">[<em>Exeunt.</em>]</p>"}) {
        EXPECT_NE(page.find(expected), std::string::npos) << expected << "\n" << page;
    }
    // In a novel, a line in capitals over a paragraph is text.
    FormatRun novel(book_with({"NOTICE.", "Is the day so young? " + std::string(60, 'x')}),
                    OutputFormat::Reading, nullptr, "0");
    EXPECT_EQ(novel.page("Book1Chapter1.html").find("speaker"), std::string::npos);
}

TEST(ReadingText, AHeadingWithItsNameOnTheNumbersLineSetsThemApart) {
    const std::string prose = "The prose of the chapter runs on long enough to be ordinary text.";
    struct Case {
        // Each case's heading is written three times, with '#' replaced by 1, 2 and 3 in the
        // chosen numeral style.
        const char* heading;  // "#" stands for the chapter's number
        bool roman;
        const char* expected;
    };
    const Case cases[] = {
        {"CHAPTER #. Down the Hole", true,
         "<h1><span class=\"number\">CHAPTER I.</span> <span class=\"name\">Down the "
         "Hole</span></h1>"},
        {"CHAPTER # -- Down the Hole", true,
         "<h1><span class=\"number\">CHAPTER I</span> <span class=\"name\">Down the "
         "Hole</span></h1>"},
        {"Chapter #: Down the Hole", false,
         "<h1><span class=\"number\">Chapter 1:</span> <span class=\"name\">Down the "
         "Hole</span></h1>"},
        // Without a mark between them, or without a name, the heading stays one run.
        {"CHAPTER # Down the Hole", true, "<h1>CHAPTER I Down the Hole</h1>"},
        {"CHAPTER #.", true, "<h1>CHAPTER I.</h1>"},
    };
    for (const Case& c : cases) {
        std::string book = "A Book\r\n\r\n";
        for (const char* number : {"1", "2", "3"}) {
            std::string heading = c.heading;
            // Roman numerals are made by repeating 'I', which serves for the three numbers used
            // here: "3" gives "III".
            const std::string numeral =
                c.roman ? std::string(static_cast<std::size_t>(number[0] - '0'), 'I') : number;
            // Only the first '#' is replaced; every pattern here has exactly one.
            heading.replace(heading.find('#'), 1, numeral);
            book += "\r\n" + heading + "\r\n\r\n" + prose + "\r\n" + prose + "\r\n";
        }
        FormatRun run(book, OutputFormat::Reading, nullptr, "0");
        ASSERT_EQ(run.result.outcome, RunOutcome::Complete) << c.heading;
        const std::string page = run.page("Book1Chapter1.html");
        EXPECT_NE(page.find(c.expected), std::string::npos) << c.heading << "\n" << page;
    }
}

// Each part has twelve lines of its own before its chapters, which is what makes it a part section
// rather than a bare heading.
TEST(Epub, APartWithTextOfItsOwnIsAPartSection) {
    const std::string prose = "The prose of the chapter runs on long enough to be ordinary text.";
    std::string book = "A Book\r\n\r\n";
    for (const char* part : {"PART ONE", "PART TWO"}) {
        book += std::string("\r\n") + part + "\r\n\r\n";
        for (int n = 0; n < 12; ++n) book += "The part's own introduction, " + prose + "\r\n";
        for (const char* chapter : {"CHAPTER I", "CHAPTER II"}) {
            book += std::string("\r\n") + chapter + "\r\n\r\n" + prose + "\r\n" + prose + "\r\n";
        }
    }
    FormatRun run(book, OutputFormat::Epub, nullptr, "0");
    ASSERT_EQ(run.result.outcome, RunOutcome::Complete) << run.ui.failure_detail;
    // The two parts must become the plan's two groups before the EPUB is checked.
    ASSERT_EQ(run.result.plan.groups.size(), 2u);
    int parts = 0;
    int chapters = 0;
    // The counts are of entries whose text holds the tag, not of tags: two entries with a part
    // section and four with a chapter section.
    for (const auto& entry : testing::epub_entries(run.page("book.epub"))) {
        if (entry.bytes.find("<section epub:type=\"part\" role=\"doc-part\">") != std::string::npos)
            ++parts;
        if (entry.bytes.find("<section epub:type=\"chapter\"") != std::string::npos) ++chapters;
    }
    EXPECT_EQ(parts, 2);
    EXPECT_EQ(chapters, 4);
}

// The star line stands alone between blank lines, where it could be taken for a heading.
TEST(ReadingText, AStarLineIsNeverAChapter) {
    FormatRun run(book_with({"First scene, " + std::string(60, 'x'), "", "* * *", "",
                             "Second scene, " + std::string(60, 'y')}),
                  OutputFormat::Reading);
    ASSERT_EQ(run.result.outcome, RunOutcome::Complete);
    // The default answer is used here; three pages means the star line opened no chapter of its
    // own.
    ASSERT_EQ(run.result.plan.pages.size(), 3u);  // front matter and two chapters
    EXPECT_EQ(run.result.plan.pages[1].heading, "CHAPTER I");
}

// The book has no Title: or Author: lines, so the EPUB title is its first line and no creator is
// written.
TEST(ReadingText, ABookWithoutTitleOrLanguageLinesIsNamedByItsFirstLine) {
    FormatRun run(book_with({"Some text of the chapter, long enough to be prose, and more."}),
                  OutputFormat::Epub);
    ASSERT_EQ(run.result.outcome, RunOutcome::Complete) << run.ui.failure_detail;
    std::string package;
    for (const auto& entry : testing::epub_entries(run.page("book.epub"))) {
        if (entry.name == "EPUB/package.opf") package = entry.bytes;
    }
    EXPECT_NE(package.find("<dc:title>A Small Book</dc:title>"), std::string::npos) << package;
    EXPECT_EQ(package.find("<dc:creator>"), std::string::npos) << package;

    // The reading contents page takes the same first-line title as its heading.
    FormatRun reading(book_with({"Text."}), OutputFormat::Reading);
    EXPECT_NE(reading.page("Contents.html").find("<h1>A Small Book</h1>"), std::string::npos);
}

// The pages' language is the plan's: the `Language:` line, else the heading words, else none.
TEST(ReadingText, TheLanguageIsTheOneTheDetectionFound) {
    const std::string prose = "The text of the chapter, in lines long enough to be prose here.";
    // Builds the title line, the optional `top` lines, then two chapters headed `one` and `two`,
    // six prose lines each.
    const auto book = [&](const std::string& top, const std::string& one, const std::string& two) {
        std::string text = "A Small Book\r\n" + top + "\r\n";
        for (const auto& heading : {one, two}) {
            text += heading + "\r\n\r\n";
            for (int n = 0; n < 6; ++n) text += prose + "\r\n";
            text += "\r\n";
        }
        return text;
    };
    // The reading pages omit lang when the language is unknown, while the EPUB package writes
    // "und"; a malformed tag counts as unknown.
    const struct {
        const char* what;
        std::string book;
        const char* html;  // the reading pages' opening tag
        const char* epub;  // the package's language
    } cases[] = {
        {"English heading words", book("", "CHAPTER I", "CHAPTER II"), "<html lang=\"en\">", "en"},
        {"German heading words", book("", "ERSTES KAPITEL", "ZWEITES KAPITEL"),
         "<html lang=\"de\">", "de"},
        {"the Language: line before the heading words",
         book("\r\nLanguage: French\r\n", "CHAPTER I", "CHAPTER II"), "<html lang=\"fr\">", "fr"},
        {"a tag in the Language: line", book("\r\nLanguage: pt-BR\r\n", "CHAPTER I", "CHAPTER II"),
         "<html lang=\"pt-BR\">", "pt-BR"},
        {"a language without heading words", book("\r\nLanguage: Latin\r\n", "I", "II"),
         "<html lang=\"la\">", "la"},
        {"nothing tells", book("", "I", "II"), "<html>", "und"},
        {"the language naming itself",
         book("\r\nLanguage: Fran\xC3\xA7"
              "ais\r\n",
              "I", "II"),
         "<html lang=\"fr\">", "fr"},
        {"the language naming itself in its script",
         book("\r\nLanguage: \xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9\r\n", "I",
              "II"),
         "<html lang=\"ru\">", "ru"},
        {"a malformed tag", book("\r\nLanguage: en-\r\n", "I", "II"), "<html>", "und"},
        {"a private use mark alone", book("\r\nLanguage: x-\r\n", "I", "II"), "<html>", "und"},
        {"Japanese script, with no word to tell",
         "\xE7\x89\xA9\xE8\xAA\x9E\r\n\r\n"
         "\xE3\x81\x93\xE3\x82\x8C\xE3\x81\xAF\xE6\x9C\xAC\xE3\x81\xA7\xE3\x81\x99"
         "\xE3\x80\x82\r\n",
         "<html lang=\"ja\">", "ja"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FormatRun reading(c.book, OutputFormat::Reading);
        ASSERT_EQ(reading.result.outcome, RunOutcome::Complete) << reading.ui.failure_detail;
        // The CRLF after the expected tag makes sure the opening tag ends there and carries no
        // other attribute.
        EXPECT_NE(reading.page("Contents.html").find(std::string(c.html) + "\r\n"),
                  std::string::npos)
            << reading.page("Contents.html");
        FormatRun epub(c.book, OutputFormat::Epub);
        std::string package;
        for (const auto& entry : testing::epub_entries(epub.page("book.epub"))) {
            if (entry.name == "EPUB/package.opf") package = entry.bytes;
        }
        EXPECT_NE(package.find("<dc:language>" + std::string(c.epub) + "</dc:language>"),
                  std::string::npos)
            << package;
    }
}

// A noncharacter in the book's title reaches the package and every document as U+FFFD, so the
// package stays XML.
TEST(Epub, NoncharactersInTheTitleBecomeReplacementCharacters) {
    // The literal is split so that the "B" of "Book", a hex digit, does not join the hex escape
    // before it.
    std::string book =
        "Title: Odd\xEF\xBF\xBE"
        "Book\xEF\xB7\x90\r\n\r\n" +
        book_with({"Text."});
    FormatRun run(book, OutputFormat::Epub);
    ASSERT_EQ(run.result.outcome, RunOutcome::Complete) << run.ui.failure_detail;
    for (const auto& entry : testing::epub_entries(run.page("book.epub"))) {
        // Only the package and the XHTML documents are checked; other entries such as CSS are
        // skipped.
        if (!entry.name.ends_with(".opf") && !entry.name.ends_with(".xhtml")) continue;
        EXPECT_EQ(entry.bytes.find("\xEF\xBF\xBE"), std::string::npos) << entry.name;
        EXPECT_EQ(entry.bytes.find("\xEF\xB7\x90"), std::string::npos) << entry.name;
        if (entry.name == "EPUB/package.opf") {
            // Both noncharacters show as the replacement character in the title, and the split
            // again keeps "B" out of the escape.
            EXPECT_NE(entry.bytes.find("<dc:title>Odd\xEF\xBF\xBD"
                                       "Book\xEF\xBF\xBD</dc:title>"),
                      std::string::npos)
                << entry.bytes;
        }
    }
}

// What reading pages and EPUB show as U+FFFD is counted, as invalid bytes are; pages keep the
// bytes and count nothing.
TEST(ReadingText, CharactersXmlForbidsAreCounted) {
    // A bell, a form feed, a C1 control, U+FFFE, U+FDD0 and U+1FFFE; tab, CR, U+FFFD and U+FDF0
    // are text.
    const std::string book =
        book_with({"a\x07 b\x0C c\xC2\x85 d\xEF\xBF\xBE e\xEF\xB7\x90 "
                   "f\xF0\x9F\xBF\xBE g\th \xEF\xBF\xBD \xEF\xB7\xB0 "
                   "and prose enough to make this a paragraph of its own."});
    // Reading and EPUB both count the six forbidden characters; the pages format keeps the book's
    // bytes and counts none. No replacements are counted, because the input is valid UTF-8.
    for (const auto& [format, forbidden] : {std::pair{OutputFormat::Reading, std::size_t{6}},
                                            std::pair{OutputFormat::Epub, std::size_t{6}},
                                            std::pair{OutputFormat::Pages, std::size_t{0}}}) {
        FormatRun run(book, format);
        ASSERT_EQ(run.result.outcome, RunOutcome::Complete) << run.ui.failure_detail;
        // The enum is cast so that it prints as a number in the failure message.
        EXPECT_EQ(run.ui.encoding.forbidden, forbidden) << static_cast<int>(format);
        EXPECT_EQ(run.ui.encoding.replacements, 0u);
    }
}

// Two volumes of two books each, each book of one chapter.
std::string book_in_volumes() {
    // Each BOOK holds one chapter, numbered from 1 to 4 across both volumes, with twelve prose
    // lines apiece.
    std::string book = "A Small Book\r\n\r\n";
    int chapter = 0;
    for (const char* volume : {"VOLUME I", "VOLUME II"}) {
        book += std::string(volume) + "\r\n\r\n";
        for (const char* part : {"BOOK I", "BOOK II"}) {
            book += std::string(part) + "\r\n\r\nCHAPTER " + std::to_string(++chapter) + "\r\n\r\n";
            for (int n = 0; n < 12; ++n) {
                book += "The text of the chapter, in lines long enough to be prose here.\r\n";
            }
            book += "\r\n";
        }
    }
    return book;
}

// The contents in every format nest the books in their volumes.
TEST(Formats, TheContentsNestPartsInTheirVolumes) {
    // Builds the expected nested list: each volume and each book opens a part-title item with its
    // own inner list, and each chapter is a link. Book k holds chapter k, so the third chapter
    // links to "Book3Chapter3" plus the suffix.
    const auto nested = [](const std::string& open, const std::string& close,
                           const std::string& suffix) {
        std::string out;
        int chapter = 0;
        for (const char* volume : {"VOLUME I", "VOLUME II"}) {
            out += open + volume + "</span>\r\n<ol>\r\n";
            for (const char* part : {"BOOK I", "BOOK II"}) {
                out += open + part + "</span>\r\n<ol>\r\n";
                const std::string n = std::to_string(++chapter);
                const std::string page = "Book" + std::to_string(chapter) + "Chapter" + n;
                out += "<li><a href=\"" + page + suffix + "\">CHAPTER " + n + "</a></li>\r\n";
                out += close;
            }
            out += close;
        }
        return out;
    };
    const std::string open = "<li><span class=\"part-title\">";
    const std::string close = "</ol></li>\r\n";

    FormatRun reading(book_in_volumes(), OutputFormat::Reading);
    ASSERT_EQ(reading.result.outcome, RunOutcome::Complete) << reading.ui.failure_detail;
    // The nested block must end the contents list, so nothing may follow the second volume before
    // the list and the nav close.
    EXPECT_NE(reading.page("Contents.html").find(nested(open, close, ".html") + "</ol>\r\n</nav>"),
              std::string::npos)
        << reading.page("Contents.html");

    FormatRun epub(book_in_volumes(), OutputFormat::Epub);
    std::string navigation;
    for (const auto& entry : testing::epub_entries(epub.page("book.epub"))) {
        if (entry.name == "EPUB/nav.xhtml") navigation = entry.bytes;
    }
    // The EPUB navigation must nest in the same way, with .xhtml links.
    EXPECT_NE(navigation.find(nested(open, close, ".xhtml") + "</ol>\r\n</nav>"), std::string::npos)
        << navigation;

    // The classic pages show a volume a heading size above its books.
    FormatRun pages(book_in_volumes(), OutputFormat::Pages);
    const std::string contents = pages.page("Contents.html");
    // In the pages format, volumes are h2 and books and chapters h3, with a <br> after each
    // chapter.
    EXPECT_NE(contents.find("<h2>VOLUME I</h2><p>\r\n<h3>BOOK I</h3><p>\r\n<h3><a href "
                            "=\"Book1Chapter1.html\">CHAPTER 1</a></h3>\r\n<br>\r\n<h3>BOOK "
                            "II</h3><p>\r\n"),
              std::string::npos)
        << contents;
    // The end of the first volume takes a second <br> before the next volume's heading.
    EXPECT_NE(contents.find("CHAPTER 2</a></h3>\r\n<br>\r\n<br>\r\n<h2>VOLUME II</h2><p>\r\n"
                            "<h3>BOOK I</h3><p>\r\n"),
              std::string::npos)
        << contents;
}

// Pages kept in memory, but the document `name` cannot be created, or its end not written.
class FailingOutput final : public PageOutput {
  public:
    // When at_close is false, creating the named document throws at once; when it is true, the
    // document is written and only its close throws. Every other document passes through to the
    // in-memory pages.
    FailingOutput(std::string name, bool at_close) : name_(std::move(name)), at_close_(at_close) {}
    std::unique_ptr<PageSink> create(std::string_view name) override {
        // The throw comes before the inner create, so nothing under that name ever reaches pages_.
        if (name == name_ && !at_close_) fail();
        auto sink = pages_.create(name);
        if (name != name_) return sink;
        // Forwards every line and put, so the document's text is complete; only close fails.
        class FailsAtClose final : public PageSink {
          public:
            explicit FailsAtClose(std::unique_ptr<PageSink> sink) : sink_(std::move(sink)) {}
            void line(std::initializer_list<std::string_view> pieces) override {
                sink_->line(pieces);
            }
            void put(std::string_view text) override { sink_->put(text); }
            void close() override { fail(); }

          private:
            std::unique_ptr<PageSink> sink_;
        };
        return std::make_unique<FailsAtClose>(std::move(sink));
    }

  private:
    // Throws the failure kind the run reports for a page that could not be written, with a fixed
    // detail.
    [[noreturn]] static void fail() {
        throw ConversionFailure(FailureKind::PageNotWritten, "The disk is full.");
    }
    MemoryOutput pages_;
    std::string name_;
    bool at_close_;
};

// Every format is written in one walk over the plan: the same progress texts, and a failure
// reports the step it was reached at, whichever document it struck.
TEST(FormatWalk, OneWalkKeepsTheProgressAndTheFailureStep) {
    // Every format is run in turn on the same golden book.
    const std::string book = read_file(kFormats / "utf8" / "book.txt");
    for (const OutputFormat format :
         {OutputFormat::Pages, OutputFormat::Reading, OutputFormat::Epub}) {
        SCOPED_TRACE(format_row(format).name);
        const FormatRun run(book, format);
        ASSERT_EQ(run.result.outcome, RunOutcome::Complete);
        // The texts are compared exactly as the run reports them, spelling included.
        EXPECT_EQ(
            run.ui.progress,
            (std::vector<std::string>{
                "Reading Text File", "Finished Reading Text", "Writing Table of Contents",
                "Finished Writing Table of Contents", "Writing Chapters", "Conversion Compelete"}));
        // The contents page, then each page: one step at a time, to the whole.
        const std::size_t total = run.ui.fractions.empty() ? 0 : run.ui.fractions.front().second;
        // More than two steps means the contents page plus at least two other pages.
        ASSERT_GT(total, 2u);
        for (std::size_t k = 0; k < run.ui.fractions.size(); ++k) {
            EXPECT_EQ(run.ui.fractions[k], std::pair(k + 1, total));
        }
        EXPECT_EQ(run.ui.fractions.size(), total);
    }
    // The step is where the walk stood when the failure struck, not which document it struck:
    // failing to create Contents.html or Book1Chapter1.html in the pages format both end the
    // message with " 4", while failing at the close of Book1Chapter1.html ends it with " 8".
    const struct {
        OutputFormat format;
        const char* name;
        bool at_close;
        const char* step;
    } cases[] = {
        {OutputFormat::Pages, "Contents.html", false, " 4"},
        {OutputFormat::Pages, "Book1Chapter1.html", false, " 4"},
        {OutputFormat::Pages, "Book1Chapter1.html", true, " 8"},
        {OutputFormat::Reading, "bookloom.css", false, " 4"},
        {OutputFormat::Reading, "Contents.html", true, " 4"},
        {OutputFormat::Reading, "Book1Chapter1.html", true, " 8"},
        {OutputFormat::Epub, "book.epub", false, " 4"},
        {OutputFormat::Epub, "book.epub", true, " 8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(format_row(c.format).name) + " " + c.name);
        // The run keeps a pointer to this output, so the output is declared first and outlives the
        // run.
        FailingOutput output(c.name, c.at_close);
        const FormatRun run(book, c.format, &output);
        EXPECT_EQ(run.result.outcome, RunOutcome::Failed);
        ASSERT_TRUE(run.ui.failure_message.has_value());
        EXPECT_TRUE(run.ui.failure_message->ends_with(c.step)) << *run.ui.failure_message;
    }
}

// A folder with a book and a previous EPUB of it.
struct BesideTheBook {
    testing::TempDir dir;
    // Declared after dir, so dir exists before the output is built on its path.
    FolderOutput output{dir.path().string()};
    std::string old_epub = "the previous book";

    // The previous book, whose bytes must survive a failed run.
    BesideTheBook() { write_file(dir.path() / "book.epub", old_epub); }
    [[nodiscard]] std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& item : fs::directory_iterator(dir.path())) {
            found.push_back(item.path().filename().string());
        }
        // Directory order is unspecified, so the names are sorted before they are compared.
        std::sort(found.begin(), found.end());
        return found;
    }
};

TEST(EpubBadInput, AnImageThatCannotBeReadFailsAndLeavesThePreviousBook) {
    BesideTheBook place;
    // A first run that succeeds writes a real book.epub into the folder.
    FormatRun run(read_file(kFormats / "utf8" / "book.txt"), OutputFormat::Epub, &place.output);
    ASSERT_EQ(run.result.outcome, RunOutcome::Complete);
    const std::string good = read_file(place.dir.path() / "book.epub");
    EXPECT_EQ(run.ui.outputs, std::vector<std::string>{"book.epub"});

    // An absolute path to a file that does not exist.
    run.style.BackgroundImage = (place.dir.path() / "missing.jpg").string();
    run.go(OutputFormat::Epub, &place.output);
    EXPECT_EQ(run.result.outcome, RunOutcome::Failed);
    EXPECT_EQ(run.ui.failure_kind, FailureKind::CannotOpenFile);
    EXPECT_NE(run.ui.failure_detail.find("missing.jpg\" cannot be used"), std::string::npos)
        << run.ui.failure_detail;
    // The failed run leaves the good book untouched and no other file beside it, and reports no
    // output.
    EXPECT_EQ(read_file(place.dir.path() / "book.epub"), good);
    EXPECT_EQ(place.names(), (std::vector<std::string>{"book.epub"}));
    EXPECT_TRUE(run.ui.outputs.empty());
}

// A background image is read through the file layer: whatever stands in its place, the run ends
// at once with what it is, before anything is written, in both formats that use it.
TEST(EpubBadInput, AnImageThatIsNoImageFailsAtOnceWithWhatItIs) {
    BesideTheBook place;
    const fs::path at = place.dir.path();
    // A FIFO, which would block a plain open for reading.
    ASSERT_EQ(mkfifo((at / "fifo.png").c_str(), 0600), 0);
    // A link to a device that never ends, which is not a regular file.
    fs::create_symlink("/dev/zero", at / "zero.png");
    write_file(at / "huge.png", "\x89PNG\r\n\x1A\n");
    // The constant is widened first, since 3 << 30 overflows an int; 3 × 2^30 bytes is 3072 MB,
    // the size the expected reason names.
    fs::resize_file(at / "huge.png", std::uintmax_t{3} << 30);  // sparse: no disk used
    fs::create_directory(at / "folder.png");
    write_file(at / "empty.png", "");
    write_file(at / "text.png", "plain text, not a picture");
    write_file(at / "picture.bmp", "BM");
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"fifo.png", "it is a FIFO"},
        {"zero.png", "it is not a regular file"},
        {"huge.png", "it is 3072 MB, more than the largest image taken (16 MB)"},
        {"folder.png", "it is a folder"},
        {"empty.png", "it is empty"},
        {"text.png", "its name says PNG but its bytes are not those of a PNG image"},
        {"picture.bmp", "it is not an image a page or an e-book can carry"},
    };
    for (const OutputFormat format : {OutputFormat::Reading, OutputFormat::Epub}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // The first run writes Pages into memory, without the image; then go() runs a format
            // that uses the image into the folder.
            FormatRun run(read_file(kFormats / "utf8" / "book.txt"), OutputFormat::Pages);
            run.style.BackgroundImage = (at / c.name).string();
            run.go(format, &place.output);
            EXPECT_EQ(run.result.outcome, RunOutcome::Failed);
            EXPECT_EQ(run.ui.failure_kind, FailureKind::CannotOpenFile);
            EXPECT_NE(run.ui.failure_detail.find(c.reason), std::string::npos)
                << run.ui.failure_detail;
            // Nothing may have been written: the old EPUB is unchanged and no contents page
            // exists.
            EXPECT_EQ(read_file(at / "book.epub"), place.old_epub);
            EXPECT_FALSE(fs::exists(at / "Contents.html"));
        }
    }
    // Each kind the formats carry is taken by its first bytes.
    const struct {
        const char* name;
        std::string bytes;
    } images[] = {
        {"a.png", "\x89PNG\r\n\x1A\n...."},
        {"a.JPG", "\xFF\xD8\xFF\xE0...."},
        {"a.gif", "GIF87a...."},
        {"a.webp", std::string("RIFF\0\0\0\0WEBPVP8 ", 16)},
        {"a.svg",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
    };
    for (const auto& image : images) {
        SCOPED_TRACE(image.name);
        write_file(at / image.name, image.bytes);
        FormatRun run(read_file(kFormats / "utf8" / "book.txt"), OutputFormat::Pages);
        run.style.BackgroundImage = (at / image.name).string();
        // Written into memory, so the old EPUB in the folder is not touched.
        run.go(OutputFormat::Epub);
        EXPECT_EQ(run.result.outcome, RunOutcome::Complete) << run.ui.failure_detail;
    }
}

TEST(EpubBadInput, AnImageIsCarriedInTheBook) {
    FormatRun run(read_file(kFormats / "utf8" / "book.txt"), OutputFormat::Epub);
    // The image is written beside the book and named relative to it, with a space in its name.
    write_file(run.dir.path() / "paper one.gif", "GIF89a-not-really");
    run.style.BackgroundImage = "paper one.gif";
    run.go(OutputFormat::Epub);
    ASSERT_EQ(run.result.outcome, RunOutcome::Complete) << run.ui.failure_detail;
    std::map<std::string, std::string> entries;
    for (auto& entry : testing::epub_entries(run.page("book.epub"))) {
        entries[entry.name] = entry.bytes;
    }
    // The space becomes an underscore in the entry name, and the bytes are carried as read,
    // checked only by their first bytes.
    EXPECT_EQ(entries["EPUB/images/paper_one.gif"], "GIF89a-not-really");
    EXPECT_NE(entries["EPUB/bookloom.css"].find("url(\"images/paper_one.gif\")"),
              std::string::npos);
    // The package lists the image with the media type matching its signature.
    EXPECT_NE(entries["EPUB/package.opf"].find("href=\"images/paper_one.gif\" "
                                               "media-type=\"image/gif\""),
              std::string::npos);
}

TEST(EpubBadInput, AnOutputThatCannotBeWrittenFailsWithoutAHalfWrittenBook) {
    BesideTheBook place;
    // A folder where the book would go.
    fs::remove(place.dir.path() / "book.epub");
    // A folder where the book file would go makes creating the book fail.
    fs::create_directory(place.dir.path() / "book.epub");
    FormatRun run(read_file(kFormats / "utf8" / "book.txt"), OutputFormat::Epub, &place.output);
    EXPECT_EQ(run.result.outcome, RunOutcome::Failed);
    EXPECT_EQ(run.ui.failure_kind, FailureKind::PageNotCreated);
    // After the failure the folder holds only that folder, with no partial or temporary file
    // beside it.
    EXPECT_EQ(place.names(), (std::vector<std::string>{"book.epub"}));

    // An output folder that is not a folder.
    testing::TempDir other;
    write_file(other.path() / "file", "x");
    // An output folder whose path is a regular file, so no page can be created in it.
    FolderOutput into_a_file((other.path() / "file").string());
    FormatRun blocked(read_file(kFormats / "utf8" / "book.txt"), OutputFormat::Epub, &into_a_file);
    EXPECT_EQ(blocked.result.outcome, RunOutcome::Failed);
    EXPECT_EQ(blocked.ui.failure_kind, FailureKind::PageNotCreated);
    EXPECT_NE(blocked.ui.failure_message, std::nullopt);
}

}  // namespace
}  // namespace bookloom
