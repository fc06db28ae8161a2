// Whole-book detection on small books of each layout: what a reader takes for the chapters, the
// scheme reported, and the book's language.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "conversion/contents_list.h"
#include "conversion/conversion.h"
#include "conversion/conversion_fixture.h"
#include "conversion/whole_book.h"
#include "io/text.h"

namespace bookloom {
namespace {

using Lines = std::vector<std::string>;
using testing::crlf_text;

// A chapter's worth of prose below a heading.
void add_chapter(Lines& lines, const std::string& heading, std::size_t text_lines = 12) {
    // Each chapter is the heading, a blank line, text_lines identical prose lines and a closing
    // blank, so the default of 12 gives a chapter of 15 lines.
    lines.insert(lines.end(), {heading, ""});
    for (std::size_t n = 0; n < text_lines; ++n) lines.emplace_back("Prose that runs on and on,");
    lines.emplace_back("");
}

// Found runs the whole detection pipeline once on a book built in memory and keeps every stage for
// the assertions. The declaration order matters: lines is initialised from text in the
// constructor's initialiser list, and that works only because text is declared first and so is
// constructed first.
struct Found {
    std::string text;
    LineTable lines;
    HeadingLayout layout;
    WholeBookPlan plan;

    // The book's lines are joined into one text by crlf_text before any detection, so every case
    // is read from text rather than from the Lines vector.
    explicit Found(const Lines& book, const std::vector<std::string>& patterns = {})
        : text(crlf_text(book)), lines(text) {
        HeadingPatterns compiled;
        // Every pattern list these tests pass, including the empty default, is expected to make
        // compile return false.
        EXPECT_FALSE(compiled.compile(patterns));
        layout = find_headings(lines, compiled);
        // The plan is built with the answer suggest_answer picks for this layout, so the pages
        // checked are those the suggested default would produce.
        plan = plan_whole_book(lines, layout, suggest_answer(lines, layout));
    }
    [[nodiscard]] Lines chapters() const {
        Lines out;
        // Heading lines are trimmed of blanks, so expected lists compare headings without their
        // surrounding spaces, as with the indented entries of a contents list.
        for (const auto& c : layout.chapters) out.emplace_back(trim_blanks(lines[c.line]));
        return out;
    }
    [[nodiscard]] Lines parts() const {
        Lines out;
        // Same as chapters() but for the part headings the layout found, in book order.
        for (const auto& p : layout.parts) out.emplace_back(trim_blanks(lines[p.line]));
        return out;
    }
    // Every non-blank line on exactly one page.
    void expect_every_line_once() const {
        // Counts, for each line index, how many pages cover it. A page covers the half-open range
        // [first, end).
        std::vector<int> seen(lines.size(), 0);
        for (const auto& page : plan.pages) {
            for (std::size_t i = page.first; i < page.end; ++i) ++seen[i];
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Blank lines are not checked: they may fall between pages or be shared. Only lines
            // with text must land on exactly one page.
            if (!trim_blanks(lines[i]).empty()) {
                EXPECT_EQ(seen[i], 1) << "line " << i;
            }
        }
    }
};

// A book of volumes, each holding parts, each holding chapters: the two part words, how many
// parts each volume holds, and whether part and chapter numbers restart under their holder.
struct Nested {
    // The heading word of the outer level, followed in the book by a roman numeral.
    const char* upper;                    // "VOLUME"
    // The heading word of the level inside each volume, also followed by a roman numeral.
    const char* lower;                    // "BOOK"
    // nested_book stops at the first zero, and array elements left out of an initialiser are zero,
    // so {2, 2} means two volumes of two parts each.
    std::array<int, 3> parts_per_volume;  // 0 for no more volumes
    // The same count for every part, in every volume.
    int chapters_per_part;
    bool parts_restart;
    bool chapters_restart;
};

// A table lookup that covers 0 to 10 only, with 0 giving an empty string. Every call in this file
// passes a value from 1 to 10.
std::string roman(int n) {
    static const char* const kRomans[] = {"",   "I",   "II",   "III", "IV", "V",
                                          "VI", "VII", "VIII", "IX",  "X"};
    return kRomans[n];
}

// For {"VOLUME", "BOOK", {2, 2}, 2, true, true} this gives VOLUME I, BOOK I, CHAPTER I, CHAPTER
// II, BOOK II, CHAPTER I, CHAPTER II, then VOLUME II with the same four headings under it. That is
// 4 parts and 8 chapters, each heading followed by a blank line.
Lines nested_book(const Nested& n) {
    Lines book{"A Book in Volumes", "", ""};
    int part = 0;
    int chapter = 0;
    // Stops at the end of the array or at the first volume with no parts, whichever comes first.
    for (std::size_t v = 0; v < n.parts_per_volume.size() && n.parts_per_volume[v] > 0; ++v) {
        book.insert(book.end(), {std::string(n.upper) + " " + roman(static_cast<int>(v) + 1), ""});
        if (n.parts_restart) part = 0;
        for (int p = 0; p < n.parts_per_volume[v]; ++p) {
            book.insert(book.end(), {std::string(n.lower) + " " + roman(++part), ""});
            if (n.chapters_restart) chapter = 0;
            for (int c = 0; c < n.chapters_per_part; ++c)
                add_chapter(book, "CHAPTER " + roman(++chapter));
        }
    }
    return book;
}

// Three parts, each holding chapters and each held by a volume, must come out as two group levels.
// The expected page names count parts and chapters straight through the book, whatever numbers the
// headings print.
TEST(HeadingScheme, PartsInVolumesAreTwoLevels) {
    const struct {
        const char* what;
        Nested book;
        // The exact scheme text the plan reports, counting headings at each level.
        const char* scheme;
        // The trimmed volume heading lines the layout should find, in order.
        Lines volumes;
        std::vector<std::string> pages;  // the chapter pages, in order
    } cases[] = {
        {"part numbers restart under each volume",
         {"VOLUME", "BOOK", {2, 2}, 2, true, true},
         "chapters: \"CHAPTER <roman>\" x 8, in 4 parts \"BOOK <roman>\", in 2 volumes \"VOLUME "
         "<roman>\"",
         {"VOLUME I", "VOLUME II"},
         {"Book1Chapter1", "Book1Chapter2", "Book2Chapter3", "Book2Chapter4", "Book3Chapter5",
          "Book3Chapter6", "Book4Chapter7", "Book4Chapter8"}},
        {"part and chapter numbers run on, fewer volumes than parts",
         {"VOLUME", "BOOK", {3, 2}, 1, false, false},
         "chapters: \"CHAPTER <roman>\" x 5, in 5 parts \"BOOK <roman>\", in 2 volumes \"VOLUME "
         "<roman>\"",
         {"VOLUME I", "VOLUME II"},
         {"Book1Chapter1", "Book2Chapter2", "Book3Chapter3", "Book4Chapter4", "Book5Chapter5"}},
        {"the word does not decide: books holding parts, one part each, restarting",
         {"BOOK", "PART", {1, 1, 1}, 2, true, true},
         "chapters: \"CHAPTER <roman>\" x 6, in 3 parts \"PART <roman>\", in 3 volumes \"BOOK "
         "<roman>\"",
         {"BOOK I", "BOOK II", "BOOK III"},
         {"Book1Chapter1", "Book1Chapter2", "Book2Chapter3", "Book2Chapter4", "Book3Chapter5",
          "Book3Chapter6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Found f(nested_book(c.book));
        EXPECT_EQ(f.plan.scheme, c.scheme);
        // These books have no contents list, so detection must not take any line for one.
        EXPECT_TRUE(f.layout.contents_lines.empty());
        Lines volumes;
        for (const auto& v : f.layout.volumes) volumes.emplace_back(trim_blanks(f.lines[v.line]));
        EXPECT_EQ(volumes, c.volumes);
        std::vector<std::string> pages;
        for (const auto& page : f.plan.pages) {
            if (page.kind == PageKind::Chapter) pages.push_back(page.page);
        }
        EXPECT_EQ(pages, c.pages);
        // Each part lies in the volume above it, and each chapter in its part.
        int volume = -1;
        for (std::size_t g = 0; g < f.plan.groups.size(); ++g) {
            const PageGroup& group = f.plan.groups[g];
            // Groups are told apart by the word their title starts with: the outer word marks a
            // top-level group at level 2, and any other group is a part at level 1 under the
            // current volume.
            if (group.title.starts_with(c.book.upper)) {
                EXPECT_EQ(group.level, 2) << group.title;
                EXPECT_EQ(group.parent, -1) << group.title;
                volume = static_cast<int>(g);
            } else {
                EXPECT_EQ(group.level, 1) << group.title;
                EXPECT_EQ(group.parent, volume) << group.title;
            }
        }
        for (const auto& page : f.plan.pages) {
            if (page.kind != PageKind::Chapter) continue;
            // group_chain gives the chapter's group and its holders, outermost first: chain[0]
            // must be a volume and chain[1] a part. ASSERT stops the case if the chain has any
            // other length.
            const auto chain = group_chain(f.plan, page.group);
            ASSERT_EQ(chain.size(), 2u) << page.page;
            EXPECT_TRUE(
                f.plan.groups[static_cast<std::size_t>(chain[0])].title.starts_with(c.book.upper));
            EXPECT_TRUE(
                f.plan.groups[static_cast<std::size_t>(chain[1])].title.starts_with(c.book.lower));
        }
        // The volume and part headings must also each sit on exactly one page.
        f.expect_every_line_once();
    }
}

// Two families of part headings that neither nest nor number each other: every group must stay at
// level 1 with no parent, and no volumes may be reported.
TEST(HeadingScheme, PartsOfTwoFamiliesSideBySideStayOneLevel) {
    const struct {
        const char* what;
        Lines heads;  // part headings, each over two chapters
    } cases[] = {
        {"books, then epilogues",
         {"BOOK ONE", "BOOK TWO", "BOOK THREE", "FIRST EPILOGUE", "SECOND EPILOGUE"}},
        // One of each in turn, numbers running on: neither holds the other.
        {"parts and books in turn", {"PART ONE", "BOOK I", "PART TWO", "BOOK II"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Lines book{"A Book", "", ""};
        int chapter = 0;
        for (const auto& head : c.heads) {
            book.insert(book.end(), {head, ""});
            for (int n = 0; n < 2; ++n) add_chapter(book, "CHAPTER " + roman(++chapter));
        }
        const Found f(book);
        EXPECT_TRUE(f.layout.volumes.empty());
        // All the family headings, in the order they appear, must come back as parts.
        EXPECT_EQ(f.parts(), c.heads);
        for (const auto& group : f.plan.groups) {
            EXPECT_EQ(group.level, 1) << group.title;
            EXPECT_EQ(group.parent, -1) << group.title;
        }
        // Checks only that the word volumes is absent, whatever else the scheme text says.
        EXPECT_EQ(f.plan.scheme.find("volumes"), std::string::npos) << f.plan.scheme;
        f.expect_every_line_once();
    }
}

// A book with no numbered headings: a contents list of indented titles is the only guide, and a
// title is matched whatever its case, as The Fir Tree is to THE FIR TREE.
TEST(HeadingScheme, ATitleOnlyBookIsSplitAtTheTitlesItsContentsListNames) {
    Lines book{"Fairy Tales",     "", "", "CONTENTS", "", "     The Fir Tree", "     The Red Shoes",
               "     “The Bell”", "", "", "",         ""};
    // The heading line is upper case while its contents entry is mixed case.
    add_chapter(book, "THE FIR TREE");
    // A short line of its own that the list does not name is text.
    add_chapter(book, "Winter came.");
    add_chapter(book, "THE RED SHOES");
    add_chapter(book, "“The Bell”");
    const Found f(book);
    // The typographic quotes around The Bell stay in the chapter heading as printed.
    EXPECT_EQ(f.chapters(), (Lines{"THE FIR TREE", "THE RED SHOES", "“The Bell”"}));
    EXPECT_EQ(f.plan.scheme, "chapters: titles from the contents list x 3");
    f.expect_every_line_once();
}

// An entry a letter apart from its title, where the letters differ in their second byte only
// ("ΓΡΟΣ", "ΓΕΡΟΣ": Ρ and Ε both start with the byte 0xCE).
TEST(HeadingScheme, AContentsEntryALetterApartInAnyScript) {
    // Headings are upper case, while the contents entries below are mixed or lower case. One Greek
    // entry and one Latin entry are each a letter short of their headings.
    const Lines titles{"ΤΟ ΣΠΙΤΙ", "ΕΙΔΕ ΓΕΡΟΣ", "Η ΝΥΧΤΑ", "CAFÉ OF LIGHTS", "THE LAST ROAD"};
    // The contents entries follow the CONTENTS line and a blank, in the same order as the headings
    // below.
    Lines book{"Title",         "",          "CONTENTS", "",
               "Το σπιτι",      "Ειδε γρος", "Η νυχτα",  "Caf of Lights",
               "The Last Road", "",          "",         ""};
    for (const auto& t : titles) add_chapter(book, t);
    const Found f(book);
    // Every title must be found through its near-miss entry, in both scripts.
    EXPECT_EQ(f.chapters(), titles);
    f.expect_every_line_once();
}

// contents_key turns an entry into a matching key: it drops leading numbers and dashes, a trailing
// full stop, dot leaders, a trailing page number and framing marks. It upper-cases letters, folds
// diacritics so KSIĘGA becomes KSIEGA, collapses runs of spaces, and treats a typographic
// apostrophe like a straight one.
TEST(HeadingScheme, ContentsEntriesLoseTheirNumbersPagesAndLeaders) {
    EXPECT_EQ(contents_key(" 1. -- La familio"), "LA FAMILIO");
    EXPECT_EQ(contents_key("1. La familio."), "LA FAMILIO");
    EXPECT_EQ(contents_key("KSIĘGA PIERWSZA  GOSPODARSTWO          5"),
              "KSIEGA PIERWSZA GOSPODARSTWO");
    EXPECT_EQ(contents_key("The Shadow ........ 112"), "THE SHADOW");
    EXPECT_EQ(contents_key("=WALDEN="), "WALDEN");
    EXPECT_EQ(contents_key("Mowgli’s Brothers"), contents_key("MOWGLI'S BROTHERS"));
    // An entry that is only a number keeps it, since nothing else would be left.
    EXPECT_EQ(contents_key("1910"), "1910");
}

TEST(HeadingScheme, TitlesListedOverChaptersNumberedAgainArePartsAndRunningTitlesStayBehind) {
    Lines book{"Title",       "",          "Contents",   "", " INFERNO", " Canto I.", " Canto II.",
               " PURGATORIO", " Canto I.", " Canto II.", "", "",         "",          ""};
    for (const char* cantica : {"INFERNO", "PURGATORIO"}) {
        // The cantica heading is followed by three blank lines before its first running title.
        book.insert(book.end(), {cantica, "", "", ""});
        for (const char* canto : {"Canto I", "Canto II"}) {
            // A running title directly above each canto.
            book.emplace_back(std::string(cantica).substr(0, 1) +
                              std::string(cantica).substr(1, 3));
            add_chapter(book, canto);
        }
    }
    const Found f(book);
    EXPECT_EQ(f.chapters(), (Lines{"Canto I", "Canto II", "Canto I", "Canto II"}));
    EXPECT_EQ(f.parts(), (Lines{"INFERNO", "PURGATORIO"}));
    // The repeated canto names form the chapter family, while the parts are named as coming from
    // the contents list.
    EXPECT_EQ(f.plan.scheme,
              "chapters: \"Canto <roman>\" x 4, in 2 parts titles from the contents list");
    f.expect_every_line_once();
}

// German ordinal words before KAPITEL form one family whose number word varies, and those words
// alone set the language to de.
TEST(HeadingScheme, OrdinalWordsBeforeTheChapterWordAndTheLanguageTheyShow) {
    Lines book{"Der Roman", ""};
    for (const char* h : {"ERSTES KAPITEL", "ZWEITES KAPITEL", "DRITTES KAPITEL"}) {
        // Each heading is followed by a short upper-case subtitle, which must not count as a
        // heading of its own.
        book.insert(book.end(), {h, "", "DER NAME", ""});
        // The prose opening is passed as add_chapter's heading line, so a short sentence sits
        // where a heading would; it is expected to stay text.
        add_chapter(book, "Es war einmal.");
    }
    const Found f(book);
    EXPECT_EQ(f.chapters(), (Lines{"ERSTES KAPITEL", "ZWEITES KAPITEL", "DRITTES KAPITEL"}));
    EXPECT_EQ(f.plan.scheme, "chapters: \"<word> KAPITEL\" x 3");
    EXPECT_EQ(f.plan.facts.language, "de");
    // Also checks the answer suggest_answer gives for this layout.
    EXPECT_EQ(suggest_answer(f.lines, f.layout), 2);
}

// Chinese chapters are written inside a number frame around a Chinese numeral. A prologue heading
// is reported as its own family next to the numbered ones.
TEST(HeadingScheme, NumberFramesHeadChineseChapters) {
    Lines book{"水滸傳", ""};
    add_chapter(book, "楔子　張天師祈禳瘟疫");
    add_chapter(book, "第一回　王教頭私走延安府");
    add_chapter(book, "第二回　史大郎夜走華陰縣");
    // A frame heading with no title after it still counts.
    add_chapter(book, "第三回");
    // Prose that starts with the frame's mark is no heading.
    add_chapter(book, "第一件，徑回，");
    const Found f(book);
    EXPECT_EQ(f.chapters(), (Lines{"楔子　張天師祈禳瘟疫", "第一回　王教頭私走延安府",
                                   "第二回　史大郎夜走華陰縣", "第三回"}));
    EXPECT_EQ(f.plan.scheme, "chapters: \"第<chinese>回\" x 3 + \"楔子\" x 1");
    EXPECT_EQ(f.plan.facts.language, "zh");
}

// Six numbered stanzas in a row are too close together to be chapters. Under canto headings only
// the cantos count, and a book of bare stanzas finds nothing and stays one page.
TEST(HeadingScheme, DenseStanzaNumbersAreNotChapters) {
    const auto stanzas = [](Lines& book) {
        for (int n = 1; n <= 6; ++n) {
            // Each stanza is a bare arabic number, a blank line, four lines of verse and a blank
            // line.
            book.insert(book.end(), {std::to_string(n), "", "As armas e os barões assinalados",
                                     "Que da ocidental praia Lusitana", "Por mares nunca de antes",
                                     "Passaram ainda além da Taprobana,", ""});
        }
    };
    Lines cantos{"Os Lusíadas", ""};
    for (const char* canto : {"Canto Primeiro", "Canto Segundo"}) {
        cantos.insert(cantos.end(), {canto, ""});
        stanzas(cantos);
    }
    const Found with_cantos(cantos);
    EXPECT_EQ(with_cantos.chapters(), (Lines{"Canto Primeiro", "Canto Segundo"}));
    with_cantos.expect_every_line_once();

    Lines bare{"Poems", ""};
    stanzas(bare);
    const Found only_stanzas(bare);
    EXPECT_TRUE(only_stanzas.chapters().empty());
    EXPECT_EQ(only_stanzas.plan.scheme, kNothingFound);
    // With nothing found, the plan still covers the whole book with a single page.
    ASSERT_EQ(only_stanzas.plan.pages.size(), 1u);  // the whole book on one page
    only_stanzas.expect_every_line_once();
}

TEST(HeadingScheme, NumbersThatDoNotRunInSequenceAreNotChapters) {
    // A one-letter line on the title page, as the existing comment says, must not start a roman
    // sequence.
    Lines book{"L", "", "A Title", ""};  // a series number on the title page
    add_chapter(book, "I");
    add_chapter(book, "II");
    add_chapter(book, "III");
    // A numbered note after III does not continue the roman sequence, so it is no chapter.
    add_chapter(book, "57. Zie Noot 37.");  // a numbered note
    const Found f(book);
    EXPECT_EQ(f.chapters(), (Lines{"I", "II", "III"}));
    // The scheme counts only the three roman headings.
    EXPECT_EQ(f.plan.scheme, "chapters: \"<roman>\" x 3");
}

// Chapters numbered in roman: an arabic 3 inside chapter II is the next number in value but in
// another notation, so it is left as text.
TEST(HeadingScheme, ANumberInAnotherNotationDoesNotContinueTheChapters) {
    Lines book{"Title", ""};
    add_chapter(book, "I. The Road");
    add_chapter(book, "II. The River");
    // A numbered rule standing alone inside chapter II, whose number would come next.
    add_chapter(book, "3. Keep to the path when the light goes.");
    add_chapter(book, "III. The Hill");
    add_chapter(book, "IV. The House");
    const Found f(book);
    EXPECT_EQ(f.chapters(),
              (Lines{"I. The Road", "II. The River", "III. The Hill", "IV. The House"}));
    f.expect_every_line_once();
}

// Short chapters of a word in no record: three paragraphs of two lines each, under parts with
// titles, the last part of a single chapter. A word over a single paragraph is a numbered item.
TEST(HeadingScheme, AWordFamilyHeadsShortChaptersOfSeveralParagraphs) {
    // Each paragraph is two prose lines and a blank, so a chapter of 3 paragraphs is 11 lines with
    // its heading and blank.
    const auto short_chapter = [](Lines& book, const std::string& heading, int paragraphs) {
        book.insert(book.end(), {heading, ""});
        for (int p = 0; p < paragraphs; ++p) {
            book.insert(book.end(), {"Short lines of prose here,", "and more of them.", ""});
        }
    };
    Lines book{"Title", ""};
    // The part headings carry titles after their numerals, and the last part holds a single
    // chapter.
    const std::pair<const char*, int> parts[] = {
        {"OSAT I. DLHA CESTA", 4}, {"OSAT II. NOC", 2}, {"OSAT III. RANO", 1}};
    Lines chapters;
    for (const auto& [part, count] : parts) {
        book.insert(book.end(), {part, ""});
        for (int c = 1; c <= count; ++c) {
            chapters.push_back("Zorbla " + roman(c));
            short_chapter(book, chapters.back(), 3);
        }
    }
    const Found f(book);
    EXPECT_EQ(f.chapters(), chapters);
    EXPECT_EQ(f.parts(), (Lines{"OSAT I. DLHA CESTA", "OSAT II. NOC", "OSAT III. RANO"}));
    f.expect_every_line_once();

    Lines items{"Title", ""};
    // Six headings in sequence, each over a single paragraph, are expected to give no chapters at
    // all.
    for (int n = 1; n <= 6; ++n) short_chapter(items, "Zorbla " + roman(n), 1);
    EXPECT_TRUE(Found(items).chapters().empty());
}

TEST(HeadingScheme, NumbersFramedByMarksSplitABook) {
    Lines book{"Title", ""};
    // The dashes frame the numeral, and the scheme reports the same roman family as bare numerals.
    for (const char* h : {"— I —", "— II —", "— III —"}) add_chapter(book, h);
    const Found f(book);
    EXPECT_EQ(f.chapters(), (Lines{"— I —", "— II —", "— III —"}));
    EXPECT_EQ(f.plan.scheme, "chapters: \"<roman>\" x 3");
}

TEST(HeadingScheme, NumbersOfAnySizeCount) {
    Lines book{"Title", ""};
    // Arabic numbers past four digits, up to nine, must still be read as heading numbers.
    for (const char* h : {"CHAPTER 9999", "CHAPTER 10000", "CHAPTER 123456789"}) {
        add_chapter(book, h);
    }
    const Found f(book);
    EXPECT_EQ(f.chapters(), (Lines{"CHAPTER 9999", "CHAPTER 10000", "CHAPTER 123456789"}));
    // The parsed number is checked as well as the heading text.
    EXPECT_EQ(f.layout.chapters[1].heading.number, 10000);
}

TEST(HeadingScheme, TheLanguageLineDecidesAndPatternsAreAFamilyOfTheirOwn) {
    // The book's own language line gives fr, although its headings use an English word.
    Lines book{"Title: Un livre", "Language: French", ""};
    add_chapter(book, "CHAPTER 1");
    add_chapter(book, "CHAPTER 2");
    add_chapter(book, "~ Interlude ~");
    // The pattern passed in makes the interlude line a heading, reported as its own family after
    // the CHAPTER family.
    const Found f(book, {"^~ "});
    EXPECT_EQ(f.plan.facts.language, "fr");
    EXPECT_EQ(f.plan.scheme, "chapters: \"CHAPTER <number>\" x 2 + \"--heading\" x 1");
}

TEST(HeadingScheme, ABookOfOnlyHeadingsGetsAPagePerHeading) {
    Lines book;
    // 1000 headings, each followed only by a blank line, with no prose between them: each must
    // still get its own page.
    for (int n = 1; n <= 1000; ++n) book.insert(book.end(), {"CHAPTER " + std::to_string(n), ""});
    const Found f(book);
    EXPECT_EQ(f.chapters().size(), 1000u);
    f.expect_every_line_once();
}

TEST(HeadingScheme, ThousandsOfContentsEntriesAreMatchedInOnePass) {
    Lines book{"Stories", "", "CONTENTS", ""};
    // Entries are indented two spaces under CONTENTS, and each heading below repeats its entry's
    // text unindented.
    constexpr int kStories = 5000;
    for (int n = 1; n <= kStories; ++n)
        book.push_back("  The Story of Number " + std::to_string(n) + "x");
    book.insert(book.end(), {"", "", "", ""});
    for (int n = 1; n <= kStories; ++n) {
        // Each story holds two prose lines, keeping the book small while the list stays long.
        add_chapter(book, "The Story of Number " + std::to_string(n) + "x", 2);
    }
    const Found f(book);
    EXPECT_EQ(f.chapters().size(), static_cast<std::size_t>(kStories));
    f.expect_every_line_once();
}

TEST(HeadingScheme, BytesThatAreNoTextStillReachExactlyOnePage) {
    // Lines of bytes that form no text, including embedded NUL bytes, sit before two real
    // chapters. Only the real chapters may come out, and every non-blank line must still land on
    // one page.
    Lines book{std::string("\0\xFF\xFE", 3),   "", "CHAPTER \xC3", "", "\xE2\x80",   "",
               std::string("CHAPTER 1\0", 10), "", "\xF0\x9F",     "", "第\xE4\xB8", ""};
    add_chapter(book, "CHAPTER 1");
    add_chapter(book, "CHAPTER 2");
    const Found f(book);
    // The NUL-bearing CHAPTER 1 line is not among the chapters found.
    EXPECT_EQ(f.chapters(), (Lines{"CHAPTER 1", "CHAPTER 2"}));
    f.expect_every_line_once();
}

// Runs a full whole-book conversion from a file in an eight-bit encoding into memory. Headings
// must be recognised by their characters, the page must keep the file's bytes unchanged, and it
// must declare the charset.
TEST(HeadingScheme, AnEightBitBookIsMatchedOnItsCharactersAndItsBytesPassThrough) {
    Lines book{"Le Livre", ""};
    add_chapter(book, "CHAPITRE PREMIER");
    add_chapter(book, "CHAPITRE DEUXI\xC8ME");
    book.emplace_back("Il \xE9tait une fois.");
    testing::TempDir dir;
    testing::write_file(dir.path() / "livre.txt", crlf_text(book));
    PageStyle style;
    Book classic;
    testing::RecordingFrontEnd ui("auto");
    ui.answer = "0";
    MemoryOutput pages;
    ConversionOptions options;
    // WholeBook mode writes one page per chapter into the MemoryOutput, keyed by file name.
    options.mode = ConversionMode::WholeBook;
    options.output = &pages;
    ASSERT_EQ(run_conversion(classic, style, ui, dir.path().string(), "livre.txt", options),
              RunOutcome::Complete);
    // The scheme the run reported to the front end, where the second heading's word is read as a
    // number word.
    EXPECT_EQ(ui.scheme, "chapters: \"CHAPITRE <word>\" x 2");
    // Page names count chapters through the book, so the second chapter is Book1Chapter2.html.
    const auto second = pages.pages().find("Book1Chapter2.html");
    ASSERT_NE(second, pages.pages().end());
    EXPECT_NE(second->second.find("CHAPITRE DEUXI\xC8ME"), std::string::npos);
    // The prose line after the last chapter must end up on that chapter's page, with its bytes as
    // written.
    EXPECT_NE(second->second.find("Il \xE9tait une fois."), std::string::npos);
    // Latin-1 text without windows-1252's quotes in 0x80..0x9F.
    EXPECT_NE(second->second.find("charset=ISO-8859-1"), std::string::npos);
}

}  // namespace
}  // namespace bookloom
