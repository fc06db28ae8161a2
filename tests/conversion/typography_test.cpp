/*
 * Tests the Typesetter that turns straight quotes, apostrophes and hyphen dashes into the marks a
 * language's quote style uses. A helper feeds a paragraph's lines through a single Typesetter, so
 * quote state carries from line to line. A table of cases covers languages, contractions and
 * elisions, an unknown language code, and text already typeset. A second test typesets two slices
 * of one string, showing that characters outside a slice still decide how a quote at its edge
 * turns.
 */
#include "conversion/typography.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bookloom {
namespace {

// A paragraph's lines, each typeset whole, joined by newlines.
std::string typeset(const std::vector<std::string>& lines, std::string_view language = "en") {
    // One Typesetter for the whole paragraph, so a quotation opened on one line closes correctly
    // on a later one, as the multi-line case needs.
    Typesetter typesetter(quote_style(language));
    std::string out;
    for (const std::string& line : lines) {
        if (!out.empty()) out += '\n';
        // Each line is passed as its full range, from 0 to its size.
        out += typesetter.typeset(line, 0, line.size());
    }
    return out;
}

struct Case {
    const char* language;
    std::vector<std::string> lines;
    const char* expected;
};

TEST(Typography, QuotesApostrophesAndDashesTurnTheWayTheTextReads) {
    const Case cases[] = {
        {"en", {"\"Yes,\" said he, \"it is.\""}, "“Yes,” said he, “it is.”"},
        {"en",
         {"'and what is the use of a book,' thought Alice"},
         "‘and what is the use of a book,’ thought Alice"},
        {"en", {"don't, the boys' hats, rock 'n' roll"}, "don’t, the boys’ hats, rock ’n’ roll"},
        {"en", {"'Tis the season of '93, 'em all"}, "’Tis the season of ’93, ’em all"},
        {"en",
         {"He said 'no'. The small 't' stands for"},
         "He said ‘no’. The small ‘t’ stands for"},
        {"nl", {"'t Was in '42, 'n prettig boek."}, "’t Was in ’42, ’n prettig boek."},
        {"en",
         {"\"I was going to--\" he stopped.--\"Go on.\""},
         "“I was going to—” he stopped.—“Go on.”"},
        {"en",
         {"\"'Tis nothing,\" she said; \"'nothing,' he says.\""},
         "“’Tis nothing,” she said; “‘nothing,’ he says.”"},
        // A quotation running over the paragraph's lines closes where the text says.
        {"en",
         {"\"It was the best of times,", "it was the worst of times\""},
         "“It was the best of times,\nit was the worst of times”"},
        {"en",
         {"a spaced - dash, a well-known word, a rule ------"},
         "a spaced – dash, a well-known word, a rule ------"},
        {"de",
         {"\"Guten Tag,\" sagte er, \"wie geht's?\""},
         "„Guten Tag,“ sagte er, „wie geht’s?“"},
        {"de", {"Er sagte 'ja'."}, "Er sagte ‚ja‘."},
        {"fr", {"\"Bonjour,\" dit l'homme."}, "«Bonjour,» dit l’homme."},
        {"ru", {"\"Да,\" сказал он."}, "«Да,» сказал он."},
        {"pl", {"\"Tak\" - rzekł."}, "„Tak” – rzekł."},
        {"zh", {"他说：\"好。\""}, "他说：“好。”"},
        {"ja", {"彼は\"はい\"と言った。"}, "彼は「はい」と言った。"},
        {"fi-FI", {"\"Niin,\" hän sanoi."}, "”Niin,” hän sanoi."},
        {"xx", {"\"Zorblat,\" he said."}, "“Zorblat,” he said."},
        // Already typeset text and text without marks are kept as they are.
        {"de", {"»Schon gesetzt«, sagte sie – „so“."}, "»Schon gesetzt«, sagte sie – „so“."},
    };
    for (const Case& c : cases) {
        // The message names the language and first line, so a failing case can be found in the
        // table.
        EXPECT_EQ(typeset(c.lines, c.language), c.expected) << c.language << ": " << c.lines[0];
    }
}

TEST(Typography, APieceIsTurnedByTheCharactersAroundItInTheLine) {
    // Emphasis marks split a line into pieces; each quote still sees its neighbours.
    const std::string line = "_\"Never!\"_ he cried";
    Typesetter typesetter(quote_style("en"));
    std::string out = "<em>";
    // The range [1, 9) is the quoted word with both marks, between the underscores at 0 and 9. The
    // second slice starts at 10, past the closing underscore. Both marks still turn correctly,
    // though each borders an underscore rather than a space.
    out += typesetter.typeset(line, 1, 9);
    out += "</em>";
    out += typesetter.typeset(line, 10, line.size());
    EXPECT_EQ(out, "<em>“Never!”</em> he cried");
}

}  // namespace
}  // namespace bookloom
