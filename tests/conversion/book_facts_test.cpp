// What a book says about itself, found in one pass over its header: title, author, language and
// the e-text's frame.
#include "conversion/book_facts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/conversion_fixture.h"
#include "conversion/whole_book.h"

namespace bookloom {
namespace {

using Lines = std::vector<std::string>;

struct Facts {
    std::string text;
    LineTable lines;
    BookFacts facts;

    explicit Facts(const Lines& book) : text(testing::crlf_text(book)), lines(text) {
        facts = find_book_facts(lines, find_headings(lines, HeadingPatterns{}));
    }
};

// Two French chapters, so that heading words tell the language.
Lines with_chapters(Lines book) {
    for (const char* heading : {"CHAPITRE I", "CHAPITRE II"}) {
        book.insert(book.end(), {"", heading, "", "Du texte, encore du texte.", ""});
    }
    return book;
}

TEST(BookFacts, TheHeaderSaysWhatTheBookIs) {
    const Facts etext(
        with_chapters({"The e-text of Le Livre", "", "Title: Le Livre", "Author: Jean Dupont",
                       "Language: English, French", "*** START OF THIS EBOOK ***"}));
    EXPECT_EQ(etext.facts.title, "Le Livre");
    EXPECT_EQ(etext.facts.author, "Jean Dupont");
    EXPECT_EQ(etext.facts.language, "en");  // the first language named
    EXPECT_EQ(etext.facts.header_end, 6u);
    EXPECT_EQ(etext.facts.text_end, etext.lines.size());
    EXPECT_EQ(etext.facts.first_line, 0u);

    // Without labels: the first line that is not blank, a "by" line near the top, the language
    // of the heading words (also when the header names one this does not know).
    const Facts plain(
        with_chapters({"", "  \t", "  Le Livre  ", "by Jean Dupont", "Language: Middle-Earthish"}));
    EXPECT_EQ(plain.facts.title, "Le Livre");
    EXPECT_EQ(plain.facts.author, "Jean Dupont");
    EXPECT_EQ(plain.facts.language, "fr");
    EXPECT_EQ(plain.facts.header_end, 0u);
    EXPECT_EQ(plain.facts.first_line, 2u);
}

TEST(BookFacts, TheFrameAndTheLimitsOfTheHeader) {
    Lines book = with_chapters({"Le Livre"});
    const std::size_t end = book.size();
    book.insert(book.end(), {"*** END OF THIS EBOOK ***", "Licence text."});
    const Facts framed(book);
    EXPECT_EQ(framed.facts.text_end, end);
    EXPECT_EQ(framed.facts.title, "Le Livre");

    // Labels and the start line count only in the header's first 400 lines.
    Lines late(400, "Some line of text.");
    late.insert(late.end(), {"Title: Too Late", "*** START OF THIS EBOOK ***"});
    const Facts too_late(late);
    EXPECT_EQ(too_late.facts.title, "Some line of text.");
    EXPECT_EQ(too_late.facts.header_end, 0u);

    // A malformed tag is no language; the script tells a Chinese book's.
    std::string chinese;
    for (int n = 0; n < 10; ++n) chinese += "\xE7\xAC\xAC\xE4\xB8\x80\xE5\x9B\x9E";
    const Facts malformed({"Language: en-", "", chinese});
    EXPECT_EQ(malformed.facts.language, "zh");
    const Facts empty(Lines{"", ""});
    EXPECT_EQ(empty.facts.title, "");
    EXPECT_EQ(empty.facts.first_line, 2u);
    EXPECT_EQ(empty.facts.language, "");
}

}  // namespace
}  // namespace bookloom
