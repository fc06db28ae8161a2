/*
 * Tests whole-book conversion: heading classification, the split into front matter, chapters,
 * parts and back matter, the suggested chapter-name offset, page HTML and links, and failures. The
 * WholeBook fixture writes text to a temporary folder and runs run_conversion into memory with a
 * RecordingFrontEnd, keeping the outcome and plan for page() and headings() to read. Other tests
 * call find_headings, suggest_answer and plan_whole_book directly on a LineTable. A randomized
 * test checks that each non-blank line lands on one page, and golden folders compare printed
 * plans.
 */
#include "conversion/whole_book.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "conversion/contents_list.h"
#include "conversion/conversion.h"
#include "conversion/conversion_fixture.h"
#include "conversion/headings.h"
#include "conversion/roman_numerals.h"
#include "io/text.h"

namespace bookloom {
namespace {

using testing::crlf_text;
using testing::RecordingFrontEnd;
using testing::split_crlf;
using testing::TempDir;
using Lines = std::vector<std::string>;

// A whole-book run into memory.
struct WholeBook {
    // The folder book.txt is written into for the run.
    TempDir dir;
    PageStyle style;
    Book book;
    RecordingFrontEnd ui;
    MemoryOutput pages;
    // Stays Failed until a run sets it.
    RunOutcome outcome = RunOutcome::Failed;
    WholeBookPlan plan;  // the run's plan

    // answer is what the front end returns when asked for the chapter-name offset. The suggestion
    // cases below show 0 for a name on the heading line, 1 for the next line and 2 for after a
    // blank line.
    explicit WholeBook(std::string answer = "0") : ui(std::move(answer)) {}

    // Writes the raw bytes as book.txt and runs a whole-book conversion on them; run() wraps this
    // for a list of lines.
    RunOutcome run_bytes(const std::string& bytes, const std::vector<std::string>& patterns = {}) {
        testing::write_file(dir.path() / "book.txt", bytes);
        ConversionOptions options;
        options.mode = ConversionMode::WholeBook;
        // Pages go to memory rather than files, so page() can read them back by name.
        options.output = &pages;
        // compile returns an error only for a bad pattern, so an empty result means all were
        // accepted. A bad pattern fails the test, but the run still goes ahead.
        EXPECT_FALSE(options.patterns.compile(patterns));
        RunResult result =
            run_conversion(book, style, ui, dir.path().string(), "book.txt", options);
        outcome = result.outcome;
        // The plan is moved out of the result so headings() and the tests can inspect the layout
        // after the run.
        plan = std::move(result.plan);
        return outcome;
    }
    RunOutcome run(const Lines& lines, const std::vector<std::string>& patterns = {}) {
        // The lines are joined with CRLF endings before being written.
        return run_bytes(crlf_text(lines), patterns);
    }
    [[nodiscard]] Lines page(const std::string& name) const {
        const auto found = pages.pages().find(name);
        // A page the run did not produce reads back as no lines.
        return found == pages.pages().end() ? Lines{} : split_crlf(found->second);
    }
    // The chapter headings, in page order.
    [[nodiscard]] Lines headings() const {
        Lines out;
        for (const auto& p : plan.pages) {
            // Only chapter pages count; front matter and back matter pages are skipped.
            if (p.kind == PageKind::Chapter) out.push_back(p.heading);
        }
        return out;
    }
};

// A chapter's worth of text: numbers closer together than this are stanzas, not chapters.
const Lines kChapterText{"Some text of the chapter that runs on,",
                         "and on,",
                         "and on,",
                         "and on,",
                         "and on,",
                         "and on,",
                         "and on,",
                         "and on,",
                         "and on,",
                         "and on,",
                         "and on.",
                         ""};

// Text around a heading line: a paragraph before, and one after, so it stands alone.
Lines with_text(const Lines& headings) {
    // A title line and a blank come first, so the first heading is not the book's opening line.
    Lines lines{"A Book", ""};
    for (const auto& h : headings) {
        // Each heading gets a blank line and a full chapter of text after it, so consecutive
        // headings are far enough apart to count as chapters.
        lines.insert(lines.end(), {h, ""});
        lines.insert(lines.end(), kChapterText.begin(), kChapterText.end());
    }
    return lines;
}

TEST(HeadingRules, WhatIsAHeadingAndWhatIsProse) {
    struct Case {
        const char* line;
        std::optional<HeadingRank> rank;
    };
    const Case cases[] = {
        {"CHAPTER I. Down the Rabbit-Hole", HeadingRank::Keyword},
        {"Chapter 1", HeadingRank::Keyword},
        {"chapter iv", HeadingRank::Keyword},
        {"CHAPTER ONE", HeadingRank::Keyword},
        {"Chapter Twenty-One. The End", HeadingRank::Keyword},
        {"SCENE I. A public place.", HeadingRank::Keyword},
        {"LETTER 4", HeadingRank::Keyword},
        {"ADVENTURE I. A SCANDAL IN BOHEMIA", HeadingRank::Keyword},
        {"PART ONE--The Old Buccaneer", HeadingRank::Part},
        {"VOLUME I", HeadingRank::Part},
        {"BOOK THE FIRST", HeadingRank::Part},
        {"Book the Second--the Golden Thread", HeadingRank::Part},
        {"BOOK ONE: 1805", HeadingRank::Part},
        {"ACT V", HeadingRank::Part},
        {"FIRST EPILOGUE: 1813 - 20", HeadingRank::Part},
        {"VII. THE ADVENTURE OF THE BLUE CARBUNCLE", HeadingRank::Numbered},
        {"12. A Title Here", HeadingRank::Numbered},
        {"XIV", HeadingRank::Bare},
        {"I.", HeadingRank::Bare},
        {"34", HeadingRank::Bare},
        {"Epilogue", HeadingRank::Unit},
        {"THE PROLOGUE", HeadingRank::Unit},
        // One classifier for every language: what English lines do, others do too.
        {"ERSTER EPILOG", HeadingRank::Part},
        {"Chapter Thirty-Two", HeadingRank::Keyword},
        {"CAPÍTULO II—La venta", HeadingRank::Keyword},
        {"VII. ÉTUDE DE FEMME", HeadingRank::Numbered},
        {"Scene 1.II.", HeadingRank::Keyword},
        // Prose that merely begins like a heading.
        {"Chapter 9 is where the story turns.", std::nullopt},
        {"Book-keeping was his trade.", std::nullopt},
        {"Part of the crew went ashore.", std::nullopt},
        {"Chapter 9th", std::nullopt},
        {"CHAPTER", std::nullopt},
        {"1. Take the first road", std::nullopt},
        {"I am not a heading", std::nullopt},
        {"0023m", std::nullopt},
        {"1234", std::nullopt},
        // Speech that names a chapter.
        {"\"Chapter One,\" she read.", std::nullopt},
        {"“CHAPTER XII”", std::nullopt},
        {"«Chapitre premier»", std::nullopt},
    };
    for (const auto& c : cases) {
        // classify_heading sees one line alone, without the book around it, so these ranks are
        // what a line gets out of context.
        const auto heading = classify_heading(c.line);
        // The test stops when presence differs, because the rank check below reads *c.rank, which
        // is empty for the prose cases.
        ASSERT_EQ(heading.has_value(), c.rank.has_value()) << c.line;
        if (heading) {
            EXPECT_EQ(heading->rank, *c.rank) << c.line;
        }
    }
    // number is the chapter's value however it is written: as a numeral, in words, or as an
    // ordinal word.
    EXPECT_EQ(classify_heading("Book the Third--the Track")->number, 3);
    EXPECT_EQ(classify_heading("Chapter Twenty-One. The End")->number, 21);
    EXPECT_EQ(classify_heading("CHAPTER XLII.")->number, 42);
    EXPECT_EQ(classify_heading("Chapter Thirty-Two")->number, 32);
    EXPECT_EQ(classify_heading("Chapter the Ninety-Ninth")->number, 99);
}

TEST(WholeBookHeadings, EachKindSplitsTheBook) {
    struct Case {
        const char* what;
        Lines headings;
    };
    const Case cases[] = {
        {"chapter words", {"CHAPTER I.", "CHAPTER II.", "CHAPTER III."}},
        {"chapters in words", {"CHAPTER ONE", "CHAPTER TWO"}},
        {"numbered titles", {"I. A SCANDAL", "II. THE LEAGUE", "III. A CASE"}},
        {"bare numerals", {"I", "II", "III", "IV"}},
        {"letters", {"Letter 1", "Letter 2"}},
        {"scenes", {"SCENE I. A public place.", "SCENE II. A Street."}},
        {"units", {"CHAPTER 1. Start", "CHAPTER 2. Middle", "Epilogue"}},
    };
    for (const auto& c : cases) {
        // A fresh fixture for each case, so no plan or pages carry over from an earlier case.
        WholeBook w;
        ASSERT_EQ(w.run(with_text(c.headings)), RunOutcome::Complete) << c.what;
        // The headings come back in the order given, with nothing else taken for a chapter; the
        // Epilogue after numbered chapters gets its own chapter page.
        EXPECT_EQ(w.headings(), c.headings) << c.what;
    }
}

TEST(WholeBookHeadings, PartsGroupChaptersAndHeadTheirFirstPage) {
    WholeBook w;
    ASSERT_EQ(
        w.run({"Title", "", "PART ONE", "", "CHAPTER 1. A", "", "text one", "", "CHAPTER 2. B", "",
               "text two", "", "PART TWO", "", "CHAPTER 3. C", "", "text three"}),
        RunOutcome::Complete);
    EXPECT_EQ(w.headings(), (Lines{"CHAPTER 1. A", "CHAPTER 2. B", "CHAPTER 3. C"}));
    // Both parts are top-level (parent -1) at level 1. The last value matches the zero-based input
    // line of each part heading: 2 for PART ONE and 12 for PART TWO.
    EXPECT_EQ(w.plan.groups,
              (std::vector<PageGroup>{{"PART ONE", -1, 1, 2}, {"PART TWO", -1, 1, 12}}));
    // The Book number follows the part, while chapter numbers run on across parts, so the third
    // chapter is Book2Chapter3.
    const Lines third = w.page("Book2Chapter3.html");
    // The part's title is printed at the top of its first chapter page and heads its section of
    // the contents page.
    EXPECT_NE(std::find(third.begin(), third.end(), "<center><h2>PART TWO</h2></center>"),
              third.end());
    const Lines contents = w.page("Contents.html");
    EXPECT_NE(std::find(contents.begin(), contents.end(), "<h3>PART TWO</h3><p>"), contents.end());
}

TEST(WholeBookHeadings, NumbersInsideAChapterBookAreSections) {
    WholeBook w;
    ASSERT_EQ(w.run(with_text({"ADVENTURE I. A SCANDAL", "I.", "II.", "ADVENTURE II. THE LEAGUE",
                               "III. THE CASE"})),
              RunOutcome::Complete);
    // The bare numerals under the first ADVENTURE stay inside it, while the numbered title after
    // the second one still gets a page of its own.
    EXPECT_EQ(w.headings(),
              (Lines{"ADVENTURE I. A SCANDAL", "ADVENTURE II. THE LEAGUE", "III. THE CASE"}));
}

TEST(WholeBookHeadings, UserPatternsAddHeadingsAndBadOnesAreRefused) {
    WholeBook w;
    // The pattern is a regular expression tried on each line; its two matches become the chapters.
    ASSERT_EQ(w.run(with_text({"Stave One", "Stave Two"}), {"^Stave "}), RunOutcome::Complete);
    EXPECT_EQ(w.headings(), (Lines{"Stave One", "Stave Two"}));

    HeadingPatterns patterns;
    const auto error = patterns.compile({"ok", "([unclosed"});
    ASSERT_TRUE(error);
    // The error quotes the offending pattern, so the user can tell which one of several failed.
    EXPECT_NE(error->find("\"([unclosed\""), std::string::npos);
}

TEST(WholeBookPages, FrontAndBackMatterAndTheLinksBetweenPages) {
    WholeBook w;
    // The title and byline before the first chapter make the front matter; the end marker splits
    // off a back matter page after the last chapter.
    ASSERT_EQ(w.run({"The Title", "by Someone", "", "CHAPTER 1. One", "", "first", "",
                     "CHAPTER 2. Two", "", "second", "", "*** END OF THE BOOK ***", "licence"}),
              RunOutcome::Complete);
    // outputs records page names in the order the run announced them: contents first, then front
    // matter, each chapter, and back matter.
    EXPECT_EQ(w.ui.outputs, (Lines{"Contents.html", "FrontMatter.html", "Book1Chapter1.html",
                                   "Book1Chapter2.html", "BackMatter.html"}));
    EXPECT_EQ(w.page("FrontMatter.html").back(), "</body></html>");
    const auto links = [&](const std::string& name) {
        const Lines page = w.page(name);
        // Each page's navigation line is the one just above the closing tag, which is the last
        // line.
        return page[page.size() - 2];
    };
    // Front matter has no Previous link and back matter no Next; the spacing inside the tags is
    // compared exactly.
    EXPECT_EQ(links("FrontMatter.html"),
              "<p align= \"center\"><a href = \"Contents.html\">Contents</a> &nbsp <a href = "
              "\"Book1Chapter1.html\">Next</a></p>");
    EXPECT_EQ(links("Book1Chapter1.html"),
              "<p align= \"center\"><a href = \"FrontMatter.html\">Previous</a> &nbsp <a href = "
              "\"Contents.html\">Contents</a> &nbsp <a href = \"Book1Chapter2.html\">Next</a></p>");
    EXPECT_EQ(links("BackMatter.html"),
              "<p align= \"center\"><a href = \"Book1Chapter2.html\">Previous</a> &nbsp <a href = "
              "\"Contents.html\">Contents</a></p>");
    // No generated-page footer, and the contents links every page.
    const Lines contents = w.page("Contents.html");
    for (const char* page : {"FrontMatter", "Book1Chapter1", "Book1Chapter2", "BackMatter"}) {
        // Contents links have no space after the equals sign, unlike the navigation lines.
        const std::string link = std::string("<a href =\"") + page + ".html\">";
        EXPECT_TRUE(std::any_of(contents.begin(), contents.end(), [&](const std::string& line) {
            return line.find(link) != std::string::npos;
        })) << page;
    }
    for (const auto& [name, text] : w.pages.pages()) {
        EXPECT_EQ(text.find("automatically generated"), std::string::npos) << name;
    }
}

TEST(WholeBookPages, HeadNamesTheCharacterSetAndTheNameComesFromTheAnswer) {
    // Answer 2 takes the chapter's name from the text line after the blank below the heading.
    WholeBook utf8("2");
    ASSERT_EQ(
        utf8.run_bytes("\xEF\xBB\xBFThe Title\r\n\r\nCHAPTER I\r\n\r\nCaf\xC3\xA9 Days\r\n\r\n"
                       "text\r\n"),
        RunOutcome::Complete);
    const Lines page = utf8.page("Book1Chapter1.html");
    // With the byte-order mark, the head declares UTF-8, and the title joins heading and name with
    // a single space.
    EXPECT_EQ(page[0],
              "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
              "charset=UTF-8\"><title>CHAPTER I Caf\xC3\xA9 Days</title></head>");
    // Heading and name go on separate centred lines: the heading in h3, the name in H1.
    EXPECT_EQ(page[3], "<center><h3>CHAPTER I</h3></center>");
    EXPECT_EQ(page[4], "<center><H1>Caf\xC3\xA9 Days</H1></center>");
    // The byte-order mark is not text.
    EXPECT_EQ(utf8.page("FrontMatter.html")[0].find("\xEF\xBB\xBF"), std::string::npos);

    WholeBook latin;
    // Without a byte-order mark, and with bytes that are not valid UTF-8, the head declares
    // windows-1252 and the bytes pass through into the page unchanged.
    ASSERT_EQ(latin.run_bytes("Caf\xE9\r\n\r\nCHAPTER 1. \x93Quoted\x94\r\n\r\ntext\r\n"),
              RunOutcome::Complete);
    EXPECT_NE(latin.page("Contents.html")[0].find("charset=windows-1252"), std::string::npos);
    EXPECT_NE(latin.page("Book1Chapter1.html")[0].find("\x93Quoted\x94"), std::string::npos);
}

TEST(WholeBookRun, FailuresKeepTheirNumbersAndNoCeilingApplies) {
    WholeBook empty;
    // An empty file is a failure with its own kind, not an empty book.
    EXPECT_EQ(empty.run_bytes(""), RunOutcome::Failed);
    EXPECT_EQ(empty.ui.failure_kind, FailureKind::EmptyFile);

    WholeBook not_a_number("two");
    // An answer that does not parse as a number fails the run with its own kind, rather than
    // falling back to the suggestion.
    EXPECT_EQ(not_a_number.run(with_text({"CHAPTER 1", "CHAPTER 2"})), RunOutcome::Failed);
    EXPECT_EQ(not_a_number.ui.failure_kind, FailureKind::AnswerNotANumber);

    WholeBook cancelled("");
    // An empty answer cancels the run, and not a single page is written.
    EXPECT_EQ(cancelled.run(with_text({"CHAPTER 1"})), RunOutcome::Cancelled);
    EXPECT_TRUE(cancelled.pages.pages().empty());

    // More than 100000 lines and 200 chapters.
    Lines many;
    for (int c = 1; c <= 300; ++c) {
        // Each chapter is three lines plus 340 text lines, 343 in all, so 300 chapters give 102900
        // lines, past the 100000 in the comment above.
        many.insert(many.end(), {"", "CHAPTER " + std::to_string(c) + ".", ""});
        many.resize(many.size() + 340, "text");
    }
    WholeBook big;
    ASSERT_EQ(big.run(many), RunOutcome::Complete);
    EXPECT_GT(many.size(), 100000u);
    EXPECT_EQ(big.headings().size(), 300u);
    // busy must be cleared again once a long run completes.
    EXPECT_FALSE(big.ui.busy);
}

TEST(WholeBookAnswer, SuggestedFromWhereTheNamesStand) {
    struct Case {
        const char* what;
        Lines lines;
        std::int64_t answer;
    };
    // A two-line paragraph plus a chapter's worth of text follows every heading block, so headings
    // stand alone and are far enough apart to count as chapters.
    Lines paragraph{"It was a long paragraph of text", "that runs over two lines."};
    paragraph.insert(paragraph.end(), kChapterText.begin(), kChapterText.end());
    // Each chapter is given as its heading block, followed by the shared paragraph.
    const auto book = [&](const std::vector<Lines>& chapters) {
        Lines lines{"Title", ""};
        for (const auto& c : chapters) {
            lines.insert(lines.end(), c.begin(), c.end());
            lines.insert(lines.end(), paragraph.begin(), paragraph.end());
        }
        return lines;
    };
    // The answer is the offset from a heading to its name line. In the third case, the last
    // chapter has no name line, and the first two still give 2.
    const Case cases[] = {
        {"name on the heading line", book({{"CHAPTER I. Start", ""}, {"CHAPTER II. End", ""}}), 0},
        {"name on the next line", book({{"CHAPTER I.", "Start", ""}, {"CHAPTER II.", "End", ""}}),
         1},
        {"name after a blank line",
         book({{"1", "", "Start", ""}, {"2", "", "End", ""}, {"3", "", "", "", ""}}), 2},
        {"no names", book({{"Chapter 1", "", ""}, {"Chapter 2", "", ""}}), 0},
        {"a name wrapped onto two lines as a sentence",
         book({{"Chapter 1", "", "How the travellers set out from the town in the rain, and",
                "what they found.", ""},
               {"Chapter 2", "", "How they came home.", ""}}),
         2},
        {"a name wrapped onto three lines in capitals",
         book({{"Chapter 1", "", "IN WHICH THE TRAVELLERS CROSS THE VALLEY",
                "AND FIND THE HOUSE OF THE OLD MAN", "AT THE END OF THE ROAD", ""},
               {"Chapter 2", "", "HOME", ""}}),
         2},
        {"a first paragraph of three lines and one sentence",
         book({{"Chapter 1", "", "The morning came up over the hills, and the whole of the",
                "valley below lay quiet under the snow that had fallen in",
                "the night before the travellers came.", ""},
               {"Chapter 2", "", "The travellers went on through the valley all that day,",
                "and by the evening they had come to the river that ran",
                "below the house where the old man lived alone.", ""}}),
         0},
        {"no headings", paragraph, 0},
    };
    for (const auto& c : cases) {
        const std::string text = crlf_text(c.lines);
        const LineTable lines(text);
        // Called directly with no user patterns, so the suggestion is checked without a front end
        // or a run.
        const auto layout = find_headings(lines, HeadingPatterns{});
        EXPECT_EQ(suggest_answer(lines, layout), c.answer) << c.what;
    }
    // In a run, the suggestion reaches the front end as text; here the name sits on the line below
    // the heading, giving "1".
    WholeBook w("1");
    ASSERT_EQ(w.run(book({{"CHAPTER I.", "Start", ""}})), RunOutcome::Complete);
    EXPECT_EQ(w.ui.suggested, "1");
}

// The text a page shows, line by line, without markup.
Lines page_text(const std::string& html) {
    // The match is non-greedy, so it ends at the first closing tag. The title goes before the tag
    // pass because its heading and name would otherwise count a second time, beside the h3 and H1
    // lines.
    static const std::regex title("<title>.*?</title>");
    static const std::regex tag("<[^>]*>");
    Lines out;
    for (const auto& line : split_crlf(html)) {
        std::string text = std::regex_replace(std::regex_replace(line, title, ""), tag, "");
        // Removes every six-character "&nbsp " separator that joins the navigation links.
        for (std::size_t at; (at = text.find("&nbsp ")) != std::string::npos;) text.erase(at, 6);
        const auto t = trim_blanks(text);
        // Lines left blank after stripping are dropped.
        if (!t.empty()) out.emplace_back(t);
    }
    return out;
}

TEST(WholeBookPages, EveryNonBlankLineAppearsInExactlyOnePage) {
    // A fixed seed makes every round the same from one run to the next.
    std::mt19937 random(20261213);
    // Returns a value in [0, n).
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 60; ++round) {
        Lines lines;
        int number = 0;
        // Each round builds between 20 and 419 lines.
        const int length = 20 + pick(400);
        for (int i = 0; i < length; ++i) {
            // Of twelve outcomes, two give blank lines and six give ordinary text; the other four
            // give a chapter, part, bare numeral or Epilogue line.
            switch (pick(12)) {
                case 0:
                    lines.push_back("CHAPTER " + std::to_string(++number) + ".");
                    break;
                case 1:
                    lines.push_back("PART " + std::to_string(1 + pick(5)));
                    break;
                case 2:
                    // Roman numerals 1 to 30, indented by up to two spaces, so leading blanks are
                    // exercised too.
                    lines.push_back(std::string(pick(3), ' ') + roman_numerals()[1 + pick(30)]);
                    break;
                case 3:
                    lines.push_back("Epilogue");
                    break;
                case 4:
                case 5:
                    lines.emplace_back();
                    break;
                default:
                    // The index i keeps each text line distinct, so its count shows it was neither
                    // lost nor repeated.
                    lines.push_back(std::string(pick(4), ' ') + "line " + std::to_string(i) +
                                    (pick(2) ? " of text" : ""));
            }
        }
        // In about a third of rounds, an end marker goes up to four lines before the end, bringing
        // back matter in; length of at least 20 keeps the position in range.
        if (pick(3) == 0) lines.insert(lines.end() - pick(5), "*** END OF THIS BOOK ***");
        // The answer is 0, 1 or 2, so each name offset is tried.
        WholeBook w(std::to_string(pick(3)));
        ASSERT_EQ(w.run(lines), RunOutcome::Complete) << "round " << round;

        std::map<std::string, int> expected;
        for (const auto& line : lines) {
            // Lines are counted trimmed, to match page_text, which trims what it reads.
            if (!trim_blanks(line).empty()) ++expected[std::string(trim_blanks(line))];
        }
        std::map<std::string, int> shown;
        for (const auto& [name, html] : w.pages.pages()) {
            // The contents page is skipped because it repeats headings already shown on their own
            // pages.
            if (name == "Contents.html") continue;
            for (const auto& text : page_text(html)) {
                // Only input lines are counted, so page furniture such as link text is ignored.
                if (expected.count(text) != 0) ++shown[text];
            }
        }
        // Equal maps mean each non-blank line appears as often as it occurs in the input, which
        // for distinct lines is once.
        EXPECT_EQ(shown, expected) << "round " << round;
    }
}

}  // namespace
}  // namespace bookloom

namespace bookloom {
namespace {

// Chapters of a book in no language record: its families are learned from the book itself.
// The titles of the plan's parts, each a part of its own (no volume above it).
Lines top_level_titles(const WholeBookPlan& plan) {
    Lines titles;
    for (const PageGroup& group : plan.groups) {
        // A group with a parent, or at level 2, shows as "(nested)", so a comparison fails if an
        // expected part turns out to be a volume or sits under one.
        titles.push_back(group.parent == -1 && group.level == 1 ? group.title : "(nested)");
    }
    return titles;
}

TEST(WholeBookLearned, FamiliesOfAnyWordRunInSequence) {
    struct Case {
        const char* what;
        Lines headings;
        Lines chapters;
    };
    const Lines glorp{"GLORP I", "GLORP II", "GLORP III", "GLORP IV"};
    const Lines capitulo{"CAPÍTULO VEINTE", "CAPÍTULO VEINTIUNO", "CAPÍTULO VEINTIDÓS"};
    const Lines stykke{"FØRSTE STYKKE", "ANDET STYKKE", "TREDJE STYKKE"};
    const Lines marked{"Chapter the First", "Chapter the Second*", "Chapter the Last"};
    const Lines scenes{"Scène 1.I.", "Scène 1.II.", "Scène 2.I.", "Scène 2.II."};
    const Case cases[] = {
        {"an invented word", glorp, glorp},
        {"numbers past twenty in words", capitulo, capitulo},
        {"an ordinal before a word of no record", stykke, stykke},
        {"a mark after a numeral, and the last chapter", marked, marked},
        {"an act and a scene in one number", scenes, scenes},
        {"a lone word and number is no family",
         {"GLORP 1", "GLORP 2", "GLORP 3", "Room 101"},
         {"GLORP 1", "GLORP 2", "GLORP 3"}},
        {"a word with numbers out of sequence heads nothing",
         {"Room 101", "Room 7", "Room 12"},
         {}},
    };
    // Every case is laid out by with_text, so only the heading lines differ. Out-of-sequence
    // numbers, or a lone word with a number, give no chapters.
    for (const auto& c : cases) {
        WholeBook w;
        ASSERT_EQ(w.run(with_text(c.headings)), RunOutcome::Complete) << c.what;
        EXPECT_EQ(w.headings(), c.chapters) << c.what;
    }
}

TEST(WholeBookLearned, AWordRepeatedAfterEveryNumberIsTheFamilysNotTheName) {
    Lines lines{"Title", ""};
    const std::pair<const char*, const char*> chapters[] = {
        {"I", "Kotona"}, {"II", "Metsässä"}, {"III", "Järvellä"}};
    for (const auto& [n, name] : chapters) {
        // Each heading is a numeral and the same word, with the chapter's name after a blank line.
        lines.insert(lines.end(), {std::string(n) + ". Luku", "", name, ""});
        lines.insert(lines.end(), kChapterText.begin(), kChapterText.end());
    }
    const std::string text = crlf_text(lines);
    const LineTable table(text);
    const auto layout = find_headings(table, HeadingPatterns{});
    ASSERT_EQ(layout.chapters.size(), 3u);
    // The shared word becomes the family, in capitals, so the name is sought after the blank line,
    // giving answer 2.
    EXPECT_EQ(layout.chapters.front().heading.family, "LUKU");
    EXPECT_EQ(suggest_answer(table, layout), 2);
}

TEST(WholeBookLearned, PartsOfAWordInNoRecordGroupChapters) {
    Lines lines{"Title", ""};
    for (const char* part : {"DELO I", "DELO II"}) {
        lines.insert(lines.end(), {part, ""});
        for (const char* chapter : {"KAPITOLA 1", "KAPITOLA 2", "KAPITOLA 3"}) {
            lines.insert(lines.end(), {chapter, ""});
            lines.insert(lines.end(), kChapterText.begin(), kChapterText.end());
        }
    }
    WholeBook w;
    ASSERT_EQ(w.run(lines), RunOutcome::Complete);
    // Chapter numbers restart in each part, yet all six KAPITOLA lines are chapters, under two
    // top-level DELO parts.
    EXPECT_EQ(w.headings().size(), 6u);
    EXPECT_EQ(top_level_titles(w.plan), (Lines{"DELO I", "DELO II"}));
}

TEST(WholeBookLearned, EndMatterAfterTheLastChapterIsTheBackMatter) {
    struct Case {
        const char* what;
        Lines end_matter;
        bool back;  // the back matter page starts at it
    };
    const Case cases[] = {
        {"a record's word", {"GLOSSARY", "", "Glorp: a word."}, true},
        {"notes in a language of no record",
         {"SHËNIME", "", "1. A note.", "2. Another note."},
         true},
        {"a speaker over a stage direction", {"FIRST WATCH", "", "[_Within._] Lead, boy."}, false},
    };
    for (const auto& c : cases) {
        Lines lines = with_text({"CHAPTER 1. One", "CHAPTER 2. Two"});
        // Two blank lines set the end matter apart from the last chapter's text.
        lines.insert(lines.end(), {"", ""});
        // at is the index of the end matter's first line, where a back matter page must begin.
        const std::size_t at = lines.size();
        lines.insert(lines.end(), c.end_matter.begin(), c.end_matter.end());
        WholeBook w;
        ASSERT_EQ(w.run(lines), RunOutcome::Complete) << c.what;
        EXPECT_EQ(w.headings(), (Lines{"CHAPTER 1. One", "CHAPTER 2. Two"})) << c.what;
        const auto& last = w.plan.pages.back();
        if (c.back) {
            EXPECT_EQ(last.kind, PageKind::BackMatter) << c.what;
            EXPECT_EQ(last.first, at) << c.what;
            // A contents page is still written when back matter is found.
            EXPECT_NE(w.page("Contents.html").size(), 0u);
        } else {
            // A speaker's name over a stage direction is not taken for end matter, so the last
            // page stays the chapter.
            EXPECT_EQ(last.kind, PageKind::Chapter) << c.what;
        }
    }
}

// Found by fuzzing: notes followed by another part were taken for the book's end, and the part's
// page ran backwards from its heading to them.
TEST(WholeBookLearned, NotesFollowedByAPartStayInsideTheBook) {
    Lines lines{"Title", "", "PART ONE", ""};
    const Lines chapters = with_text({"CHAPTER I", "CHAPTER II"});
    lines.insert(lines.end(), chapters.begin(), chapters.end());
    lines.insert(lines.end(), {"FOOTNOTES", "", "[1] A note.", "", "PART TWO", "", "More text."});
    WholeBook w;
    ASSERT_EQ(w.run(lines), RunOutcome::Complete);
    EXPECT_EQ(top_level_titles(w.plan), (Lines{"PART ONE", "PART TWO"}));
    // The pages must cover the lines without gaps or overlaps: each starts where the previous one
    // ended, none is empty, and the last ends at the input's end.
    std::size_t next = w.plan.pages.front().first;
    for (const auto& page : w.plan.pages) {
        EXPECT_EQ(page.first, next) << page.page;
        EXPECT_LT(page.first, page.end) << page.page;
        next = page.end;
    }
    EXPECT_EQ(next, lines.size());
}

// Printed prose: long lines, the last of a paragraph short.
const Lines kProse{"The lamp was lit at six, as it had been every evening for years now,",
                   "and the keeper climbed down again to the kitchen where the kettle was",
                   "already singing on the stove and the cat slept on the chair by the fire.",
                   "",
                   "Nobody came that night. The road stayed empty until the morning, when",
                   "the carrier's cart came round the bend with the post and a sack of meal",
                   "and the news from the town, which was mostly about the weather again,",
                   "the price of coal, and a wedding that everybody had expected for a year.",
                   "",
                   "She wrote it all down in the log before she slept.",
                   ""};

// A book of chapters headed by titles alone, each over two paragraphs of prose; `parts[k]`
// (where given) over the titles from `titles[parts_every * k]` on.
Lines titles_book(const Lines& titles, const Lines& parts = {}, std::size_t parts_every = 2) {
    Lines lines{"", "", "THE BOOK OF TITLES", "", "by Someone", "", "", ""};
    for (std::size_t k = 0; k < titles.size(); ++k) {
        // A part heading goes before every parts_every-th title while parts remain; with the
        // default 2 and three parts, before titles 0, 2 and 4.
        if (k % parts_every == 0 && k / parts_every < parts.size()) {
            lines.insert(lines.end(), {"", "", "", parts[k / parts_every], "", ""});
        }
        // Three blank lines above each title and two paragraphs of prose below it.
        lines.insert(lines.end(), {"", "", "", titles[k], ""});
        lines.insert(lines.end(), kProse.begin(), kProse.end());
        lines.insert(lines.end(), kProse.begin(), kProse.end());
    }
    return lines;
}

TEST(WholeBookLearned, TitlesAloneWithoutAContentsList) {
    Lines lines{"", "", "THE BOOK OF TITLES", "", "by Someone", "", "", ""};
    const Lines titles{"THE GREEN DOOR", "A LONG NIGHT", "OVER THE RIVER", "MORNING"};
    const Lines& prose = kProse;
    for (const auto& title : titles) {
        lines.insert(lines.end(), {"", "", "", title, ""});
        lines.insert(lines.end(), prose.begin(), prose.end());
        lines.insert(lines.end(), prose.begin(), prose.end());
    }
    WholeBook w;
    ASSERT_EQ(w.run(lines), RunOutcome::Complete);
    // Titles in capitals, set apart by blank lines, become chapters on their own, and the opening
    // lines become front matter.
    EXPECT_EQ(w.headings(), titles);
    EXPECT_EQ(w.plan.pages.front().kind, PageKind::FrontMatter);

    // Under parts numbered before a word of no record.
    const Lines more{"THE GREEN DOOR", "A LONG NIGHT", "OVER THE RIVER",
                     "MORNING",        "THE CARRIER",  "A WEDDING"};
    const Lines parts{"I. DAĻA", "II. DAĻA", "III. DAĻA"};
    Lines parted{"", "", "THE BOOK OF TITLES", "", "", ""};
    for (std::size_t k = 0; k < more.size(); ++k) {
        if (k % 2 == 0) parted.insert(parted.end(), {"", "", "", parts[k / 2], "", ""});
        parted.insert(parted.end(), {"", "", "", more[k], ""});
        parted.insert(parted.end(), prose.begin(), prose.end());
        parted.insert(parted.end(), prose.begin(), prose.end());
    }
    WholeBook p;
    ASSERT_EQ(p.run(parted), RunOutcome::Complete);
    // The DAĻA lines become three top-level parts, each over two titled chapters.
    EXPECT_EQ(p.headings(), more);
    EXPECT_EQ(top_level_titles(p.plan), (Lines{parts[0], parts[1], parts[2]}));

    // With a contents list whose entry drops a letter ("Ovr the River"), in any case.
    Lines listed{"",        "", "CONTENTS", "", "The Green Door", "A Long Night", "Ovr the River",
                 "Morning", "", "",         ""};
    // Skips the first eight lines of the earlier book, its title and byline block, so the list
    // stands in their place.
    listed.insert(listed.end(), lines.begin() + 8, lines.end());
    WholeBook c;
    ASSERT_EQ(c.run(listed), RunOutcome::Complete);
    // The headings keep the text's own spelling and capitals, not the list's.
    EXPECT_EQ(c.headings(), titles);
}

TEST(WholeBookLearned, LinesAreMeasuredAsPrintedInAnyScript) {
    // Titles of 40 to 50 letters: as long in Cyrillic as in Latin letters, though twice the
    // bytes; a book in either is split alike.
    const Lines latin{"STARYJ DOM U BOLSHOJ DOROGI NAD TIHOJ REKOJ",
                      "DOLGAJA NOCH V ZIMNEM LESU ZA REKOJ", "NA TOM BEREGU SHIROKOJ REKI VESNOJ",
                      "UTRO POSLE DOLGOJ I TYOMNOJ NOCHI"};
    const Lines cyrillic{"СТАРЫЙ ДОМ У БОЛЬШОЙ ДОРОГИ НАД ТИХОЙ РЕКОЙ",
                         "ДОЛГАЯ НОЧЬ В ЗИМНЕМ ЛЕСУ ЗА РЕКОЙ", "НА ТОМ БЕРЕГУ ШИРОКОЙ РЕКИ ВЕСНОЙ",
                         "УТРО ПОСЛЕ ДОЛГОЙ И ТЁМНОЙ НОЧИ"};
    // Both books share every line but the titles, so any difference in the split would come from
    // how the titles are measured.
    for (const Lines* titles : {&latin, &cyrillic}) {
        WholeBook w;
        ASSERT_EQ(w.run(titles_book(*titles)), RunOutcome::Complete);
        EXPECT_EQ(w.headings(), *titles);
    }

    // A Chinese or Japanese character is as wide as two Latin letters: a paragraph of prose
    // below a frame heading, short in characters, is text, not the chapter's name.
    Lines japanese{"物語", ""};
    for (const char* heading : {"第一章", "第二章", "第三章"}) {
        japanese.insert(japanese.end(),
                        {heading, "", "入った上家老人川入った。戸家緑の戸暗い入った見た老人。",
                         "夜道聞いた彼見た戸緑の小さな川暗い窓。行った下戸窓そして夜窓。",
                         "道彼女彼見た道暗い。", ""});
        japanese.insert(japanese.end(), kChapterText.begin(), kChapterText.end());
    }
    const std::string text = crlf_text(japanese);
    const LineTable table(text);
    const auto layout = find_headings(table, HeadingPatterns{});
    // Three frame headings give three chapters, and the short paragraph below each is not taken
    // for a name, so the answer is 0.
    EXPECT_EQ(layout.chapters.size(), 3u);
    EXPECT_EQ(suggest_answer(table, layout), 0);
}

TEST(WholeBookLearned, ContentsListsAndLearnedFamilies) {
    // Parts of a word in no record over titles a contents list at the end names.
    const Lines titles{"THE GREEN DOOR", "A LONG NIGHT", "OVER THE RIVER",
                       "MORNING",        "THE CARRIER",  "A WEDDING"};
    const Lines parts{"FÖRSTA DELEN", "ANDRA DELEN", "TREDJE DELEN"};
    // Parts go before titles 0, 2 and 4 with the default spacing.
    Lines parted = titles_book(titles, parts);
    // The contents list comes after all the text, under a heading of its own.
    parted.insert(parted.end(), {"", "", "", "INNEHÅLL", ""});
    parted.insert(parted.end(), titles.begin(), titles.end());
    WholeBook p;
    ASSERT_EQ(p.run(parted), RunOutcome::Complete);
    EXPECT_EQ(p.headings(), titles);
    EXPECT_EQ(top_level_titles(p.plan), parts);

    // A family of many members stays one though the list names them all; the list shortens
    // one title that wraps in the text.
    const Lines chapters{"ZORBLAT I. The Green Door", "ZORBLAT II. A Long Night",
                         "ZORBLAT III. Over the River, Past the Mill and the Old Bridge,",
                         "ZORBLAT IV. Morning"};
    Lines listed{"A Book",
                 "",
                 "CONTENTS",
                 "",
                 "ZORBLAT I. The Green Door",
                 "ZORBLAT II. A Long Night",
                 "ZORBLAT III. Over the River",
                 "ZORBLAT IV. Morning",
                 "",
                 "",
                 ""};
    for (const auto& chapter : chapters) {
        listed.insert(listed.end(), {chapter, ""});
        // The long third title wraps: "and Home" goes on the next line, ahead of its trailing
        // blank, while the list gives only the shorter form.
        if (chapter.ends_with(',')) listed.insert(listed.end() - 1, "and Home");
        listed.insert(listed.end(), kChapterText.begin(), kChapterText.end());
    }
    WholeBook f;
    ASSERT_EQ(f.run(listed), RunOutcome::Complete);
    // Each heading is only its first line, without the wrapped continuation.
    EXPECT_EQ(f.headings(), chapters);
    // The scheme names one family of four with Roman numerals, rather than titles taken from the
    // list.
    EXPECT_EQ(f.plan.scheme, "chapters: \"ZORBLAT <roman>\" x 4");
}

TEST(WholeBookContents, AListKnownByItsShape) {
    // Titles in sentence case, one blank line above each: only a list names them.
    const Lines titles{"A zöld ajtó", "Egy hosszú éjszaka", "A folyón túl", "Reggel a hídon"};
    const Lines body = [&] {
        Lines lines;
        for (const auto& title : titles) {
            lines.insert(lines.end(), {"", title, ""});
            lines.insert(lines.end(), kProse.begin(), kProse.end());
        }
        return lines;
    }();
    // The list writes them in capitals, one a letter short.
    const Lines entries{"A ZÖLD AJTÓ", "EGY HOSZÚ ÉJSZAKA", "A FOLYÓN TÚL", "REGGEL A HÍDON"};
    struct Case {
        const char* what;
        Lines before;  // the front matter
        bool list_at_end;
    };
    const Case cases[] = {
        {"under a heading no record holds", {"A KÖNYV", "", "", "TARTALOMJEGYZÉK", ""}, false},
        {"with no heading, after the text", {"A KÖNYV", ""}, true},
    };
    for (const auto& c : cases) {
        Lines book = c.before;
        // The list either follows the front matter directly or comes after the body, with two
        // blank lines before it.
        if (!c.list_at_end) book.insert(book.end(), entries.begin(), entries.end());
        book.insert(book.end(), body.begin(), body.end());
        if (c.list_at_end) {
            book.insert(book.end(), {"", ""});
            book.insert(book.end(), entries.begin(), entries.end());
        }
        WholeBook w;
        ASSERT_EQ(w.run(book), RunOutcome::Complete) << c.what;
        EXPECT_EQ(w.headings(), titles) << c.what;
        // Both layouts are recognised as a list by shape alone, and the chapter titles are taken
        // from it.
        EXPECT_EQ(w.plan.scheme, "chapters: titles from the contents list x 4") << c.what;
    }

    // Stanzas are blocks of short lines too, but their lines do not stand apart elsewhere.
    Lines verse{"Poems", ""};
    for (int n = 0; n < 4; ++n) {
        // Four identical stanzas, each a block of short lines ending in the shortest, "Still.".
        verse.insert(verse.end(),
                     {"", "The wind is in the willow tree,", "The rain is on the hill,",
                      "And all the long grey afternoon", "The house is very still.", "Still.", ""});
    }
    WholeBook v;
    ASSERT_EQ(v.run(verse), RunOutcome::Complete);
    EXPECT_TRUE(v.headings().empty());
}

TEST(WholeBookContents, ANumberedEntryNamesANumberedChapter) {
    // "I. Jendela tua" in the list, "I" over "Jendela tua" in the text: the name below its
    // number is the chapter's name, not a chapter of its own.
    const std::pair<const char*, const char*> chapters[] = {
        {"I", "Jendela tua gelap"}, {"II", "Ke tua sungai"}, {"III", "Mendengar jendela"}};
    for (const char* heading : {"CONTENTS", "DAFTAR ISI"}) {
        Lines book{"RUMAH", "", "", heading, ""};
        for (const auto& [number, name] : chapters)
            book.push_back(std::string(number) + ". " + name);
        book.insert(book.end(), {"", "", ""});
        for (const auto& [number, name] : chapters) {
            // In the text, each number stands alone, then a blank line, then the name.
            book.insert(book.end(), {"", number, "", name, ""});
            book.insert(book.end(), kProse.begin(), kProse.end());
            book.insert(book.end(), kProse.begin(), kProse.end());
        }
        const std::string text = crlf_text(book);
        // find_contents_evidence reports no titles for this list, so the numbered entries are not
        // taken for chapter titles of their own.
        EXPECT_TRUE(find_contents_evidence(LineTable(text), book.size()).titles.empty()) << heading;
        // Answer 2 takes the name from below the blank line.
        WholeBook w("2");
        ASSERT_EQ(w.run(book), RunOutcome::Complete) << heading;
        EXPECT_EQ(w.ui.suggested, "2") << heading;
        EXPECT_EQ(w.headings(), (Lines{"I", "II", "III"})) << heading;
        // One page comes before three chapter pages, and the first chapter's name is the line
        // below its numeral.
        ASSERT_EQ(w.plan.pages.size(), 4u) << heading;
        EXPECT_EQ(w.plan.pages[1].name, "Jendela tua gelap") << heading;
    }
}

TEST(WholeBookHeadings, AHeadingUnderARunningTitleStartsWithACapitalInAnyScript) {
    for (const Lines& cantos :
         {Lines{"Canto I", "Canto II", "Canto III"}, Lines{"Песнь I", "Песнь II", "Песнь III"}}) {
        Lines book{"Title", ""};
        for (const auto& canto : cantos) {
            // A running title right above each canto but the first, which stands alone.
            book.insert(book.end(), {"", "", canto == cantos.front() ? "" : "Ад", canto, ""});
            book.insert(book.end(), kChapterText.begin(), kChapterText.end());
        }
        WholeBook w;
        ASSERT_EQ(w.run(book), RunOutcome::Complete);
        // The running title never becomes a heading, and each canto still does, in both scripts.
        EXPECT_EQ(w.headings(), cantos);
    }
}

// Whole-book edge cases as golden folders (tests/data/whole_book/<case>): book.txt, an optional
// patterns.txt (a --heading pattern a line) and plan.txt, the plan a reader can check: the
// scheme, the suggested answer, the parts and volumes, and each page with its lines (counted
// from 1), heading and name. BOOKLOOM_WRITE_GOLDENS=1 writes plan.txt instead of comparing.
std::string plan_text(const LineTable& lines, const HeadingLayout& layout, std::int64_t answer) {
    // Plans directly from the layout and answer, without a run or a front end.
    const WholeBookPlan plan = plan_whole_book(lines, layout, answer);
    std::string out = "scheme: " + plan.scheme + "\nanswer: " + std::to_string(answer) + "\n";
    for (const auto& group : plan.groups) {
        // Level 2 groups print as volumes, all others as parts.
        out += (group.level == 2 ? "volume " : "part ") + group.title;
        // parent is an index into plan.groups, or negative for a top-level group.
        if (group.parent >= 0) {
            out += " (in " + plan.groups[static_cast<std::size_t>(group.parent)].title + ")";
        }
        out += "\n";
    }
    for (const auto& page : plan.pages) {
        out += page.page + " lines " + std::to_string(page.first + 1) + "-" +
               std::to_string(page.end) + ": " + page.heading;
        // The name is printed only when the page has one.
        if (!page.name.empty()) out += " / " + page.name;
        out += "\n";
    }
    return out;
}

TEST(WholeBookGolden, EdgeCasesMatchTheirPlans) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(BOOKLOOM_TEST_DATA) / "whole_book";
    // Any value of the variable, even an empty one, switches to writing.
    const bool write = std::getenv("BOOKLOOM_WRITE_GOLDENS") != nullptr;
    std::vector<fs::path> cases;
    for (const auto& entry : fs::directory_iterator(root)) cases.push_back(entry.path());
    // Sorted so the cases run and report in a stable order, since directory order is unspecified.
    std::sort(cases.begin(), cases.end());
    // Keeps an empty or thinly filled data folder from passing silently.
    ASSERT_GE(cases.size(), 5u);
    for (const auto& folder : cases) {
        SCOPED_TRACE(folder.filename().string());
        const std::string text = testing::read_file(folder / "book.txt");
        const LineTable lines(text);
        std::vector<std::string> patterns;
        if (fs::exists(folder / "patterns.txt")) {
            std::string pattern;
            // One pattern per line, with blank lines skipped.
            for (const char c : testing::read_file(folder / "patterns.txt")) {
                if (c != '\n') {
                    pattern += c;
                } else if (!pattern.empty()) {
                    patterns.push_back(std::move(pattern));
                    pattern.clear();
                }
            }
        }
        HeadingPatterns compiled;
        // A golden folder with a bad pattern fails here rather than producing a plan.
        ASSERT_FALSE(compiled.compile(patterns));
        const HeadingLayout layout = find_headings(lines, compiled);
        // The suggested answer is used, so plan.txt also pins down the suggestion.
        const std::string plan = plan_text(lines, layout, suggest_answer(lines, layout));
        if (write) {
            testing::write_file(folder / "plan.txt", plan);
            // In write mode nothing is compared, so each case passes.
            continue;
        }
        EXPECT_EQ(plan, testing::read_file(folder / "plan.txt"));
    }
}

}  // namespace
}  // namespace bookloom
