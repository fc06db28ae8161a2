#include "io/line_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace bookloom {
namespace {

using Lines = std::vector<std::string_view>;

// The rule said plainly, one character at a time: LF ends a line, a CR right before it goes
// with it.
Lines reference_lines(std::string_view text) {
    Lines lines;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        const std::size_t end = i > begin && text[i - 1] == '\r' ? i - 1 : i;
        lines.push_back(text.substr(begin, end - begin));
        begin = i + 1;
    }
    if (begin < text.size()) lines.push_back(text.substr(begin));
    return lines;
}

Lines iterated(const LineTable& table) { return Lines(table.begin(), table.end()); }

TEST(LineTableTest, SplitsAtLineFeedsKeepingLoneCarriageReturns) {
    const struct {
        std::string_view text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r", {"a\r"}},
        {"a\rb\n", {"a\rb"}},
        {"x\r\r\n", {"x\r"}},
        {"\n", {""}},
        {"\n\n", {"", ""}},
        {"\r\n\r\n", {"", ""}},
        {"a\nb", {"a", "b"}},
        {"one\r\ntwo\nthree", {"one", "two", "three"}},
        {"  \n\t\n", {"  ", "\t"}},
    };
    for (const auto& c : cases) {
        const LineTable table(c.text);
        EXPECT_EQ(table.size(), c.lines.size()) << c.text;
        EXPECT_EQ(table.empty(), c.lines.empty()) << c.text;
        EXPECT_EQ(iterated(table), c.lines) << c.text;
        for (std::size_t n = 0; n < c.lines.size(); ++n) EXPECT_EQ(table[n], c.lines[n]) << c.text;
    }
}

// Lines longer than the table's spacing of notes, CR LF and lone CRs, with and without long runs
// of blank lines (a text of many short lines is noted sparsely, one of longer lines fully), read
// in every order a conversion uses: forwards, backwards, by short steps around a line, and by
// jumps.
TEST(LineTableTest, EveryOrderOfLookUpFindsTheSameLines) {
    for (const bool blank_runs : {true, false}) {
        SCOPED_TRACE(blank_runs ? "with blank runs" : "without blank runs");
        std::mt19937 random(14);
        std::string text;
        for (int block = 0; block < 400; ++block) {
            switch (random() % 6) {
                case 0:
                    if (blank_runs) text.append(random() % 700, '\n');
                    break;
                case 1:
                    for (unsigned k = blank_runs ? random() % 300 : 0; k > 0; --k) text += "\r\n";
                    break;
                case 2:
                    text.append(5000 + random() % 9000, 'x');
                    text += '\n';
                    break;
                case 3:
                    for (unsigned k = random() % 200; k > 0; --k) text += "A line of a book.\r\n";
                    break;
                case 4:
                    text += "lone\rreturn\n  \n";
                    break;
                default:
                    text.append(random() % 40, ' ');
                    text += random() % 2 ? "\n" : "\r\n";
            }
        }
        text += "last line without an end";
        const Lines expected = reference_lines(text);
        const std::size_t n = expected.size();
        ASSERT_GT(n, 5000u);

        const LineTable table(text);
        ASSERT_EQ(table.size(), n);
        EXPECT_EQ(iterated(table), expected);
        for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(table[i], expected[i]) << "forward " << i;
        for (std::size_t i = n; i-- > 0;) ASSERT_EQ(table[i], expected[i]) << "backward " << i;
        for (std::size_t i = 1; i + 2 < n; i += 3) {
            for (const std::size_t at : {i, i - 1, i + 1, i + 2, i}) {
                ASSERT_EQ(table[at], expected[at]) << "around " << i;
            }
        }
        for (int k = 0; k < 20000; ++k) {
            const std::size_t at = random() % n;
            ASSERT_EQ(table[at], expected[at]) << "jump to " << at;
        }
    }
}

TEST(LineTableTest, TellsWhetherTheTextIsValidUtf8) {
    const std::string ascii_run = "eight ch";  // puts what follows past a whole word
    const struct {
        std::string text;
        bool utf8;
    } cases[] = {
        {"", true},
        {"plain text\non two lines\n", true},
        {"Caf\xC3\xA9\n", true},
        {ascii_run + "Caf\xC3\xA9", true},
        {"1234567\xE2\x82\xAC euro across a word", true},
        {"\xF0\x9F\x98\x80 four bytes", true},
        {"\xEF\xBB\xBF"
         "after a byte-order mark",
         true},
        {"\xC0\xAF overlong", false},
        {"\xE0\x80\xAF overlong three", false},
        {"\xED\xA0\x80 surrogate", false},
        {"\xF4\x90\x80\x80 beyond U+10FFFF", false},
        {"\xF5\x80\x80\x80 no such lead byte", false},
        {"cut short \xE2\x82", false},
        {"\xC3\n continuation is a line feed", false},
        {ascii_run + ascii_run + "\x80 stray continuation", false},
        {"Caf\xE9 in windows-1252\r\n", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LineTable(c.text).utf8(), c.utf8) << c.text;
    }
}

// Every character, good or bad, at every place within and across the blocks the splitter reads
// at once, between line ends at every place too.
TEST(LineTableTest, CharactersAtEveryOffsetAroundLineEnds) {
    const struct {
        std::string_view bytes;
        bool utf8;
    } characters[] = {
        {"\xC3\xA9", true},         {"\xE2\x82\xAC", true}, {"\xF0\x9F\x98\x80", true},
        {"\xD0\x92\xD0\xBE", true}, {"\xE9", false},        {"\xE2\x82", false},
        {"\xED\xA0\x80", false},    {"\xC3\n", false},
    };
    for (const auto& c : characters) {
        for (std::size_t at = 0; at < 40; ++at) {
            for (std::size_t feed = 0; feed < 40; feed += 3) {
                std::string text(48, 'a');
                text[feed] = '\n';
                text.insert(at, c.bytes);
                const LineTable table(text);
                const std::string where = "at " + std::to_string(at) + ", LF " +
                                          std::to_string(feed) + ": " + std::string(c.bytes);
                EXPECT_EQ(table.utf8(), c.utf8) << where;
                EXPECT_EQ(iterated(table), reference_lines(text)) << where;
                ASSERT_EQ(table.size(), reference_lines(text).size()) << where;
            }
        }
    }
}

// Bytes that are not UTF-8 never hide a line end, before or after the first bad byte.
TEST(LineTableTest, SplitsTextThatIsNotUtf8) {
    const std::string text =
        "\xFF\xFE\xC3\nCaf\xE9 \xE2\x82\r\n\x80\x80\x80\x80\x80\x80\x80\x80\n\xF0";
    const LineTable table(text);
    EXPECT_FALSE(table.utf8());
    EXPECT_EQ(iterated(table), reference_lines(text));
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[1], "Caf\xE9 \xE2\x82");
}

}  // namespace
}  // namespace bookloom
