// User heading patterns: whatever a user types, compiling and matching end, in memory bounded
// per pattern. A pattern that would hang or crash a backtracking matcher must either match
// correctly or be refused with a reason; a hang here is caught by the test's timeout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/conversion.h"
#include "conversion/conversion_fixture.h"
#include "conversion/headings.h"

namespace bookloom {
namespace {

using testing::RecordingFrontEnd;
using testing::TempDir;

HeadingPatterns compiled(const std::string& pattern) {
    HeadingPatterns patterns;
    const auto problem = patterns.compile({pattern});
    EXPECT_FALSE(problem) << *problem;
    return patterns;
}

std::string nested_groups(std::size_t depth) {
    return std::string(depth, '(') + "a" + std::string(depth, ')');
}

TEST(HeadingPatterns, PatternsThatBacktrackForeverAnswerAtOnce) {
    struct Case {
        std::string pattern;
        std::string line;
        bool matches;
    };
    const std::vector<Case> cases = {
        {"(a+)+$", std::string(100000, 'a') + "!", false},
        {"(a+)+$", std::string(28, 'a'), true},
        {"(.*)*x", std::string(100000, 'y'), false},
        {"(.*)*x", std::string(20, 'y') + "x", true},
        {"^Chapter.*$", "Chapter " + std::string(1 << 20, 'x'), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compiled(c.pattern).matches(c.line), c.matches) << c.pattern;
    }
}

TEST(HeadingPatterns, DeeplyNestedGroupsCompileOrAreRefused) {
    EXPECT_TRUE(compiled(nested_groups(20000)).matches("xa"));
    // Deeper than any limit: refused for its length before it is parsed.
    HeadingPatterns patterns;
    const auto problem = patterns.compile({nested_groups(1000000)});
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("pattern too long: more than 65536 bytes"), std::string::npos);
    EXPECT_LT(problem->size(), 400u);
    EXPECT_TRUE(patterns.empty());
}

std::string repeated(const std::string& text, std::size_t times) {
    std::string out;
    for (std::size_t n = 0; n < times; ++n) out += text;
    return out;
}

TEST(HeadingPatterns, AnUnusablePatternIsRefusedNamingTheProblem) {
    struct Case {
        std::string pattern;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"([unclosed", "missing ]"},
        {"(?=look)ahead", "invalid perl operator"},
        {"(a)\\1", "invalid escape sequence"},
        {"a{1001}", "invalid repetition size"},
        {repeated("x{1000}", 1000), "pattern too large"},
    };
    for (const auto& c : cases) {
        HeadingPatterns patterns;
        const auto problem = patterns.compile({"fine", c.pattern});
        ASSERT_TRUE(problem) << c.pattern;
        EXPECT_NE(problem->find("\"" + c.pattern.substr(0, 100)), std::string::npos) << *problem;
        EXPECT_NE(problem->find(c.reason), std::string::npos) << *problem;
        EXPECT_TRUE(patterns.empty()) << "the valid pattern before it is dropped too";
    }
}

TEST(HeadingPatterns, MatchBytesOfAnyCharacterSet) {
    // A windows-1252 heading, and a UTF-8 one with the letter typed in the pattern.
    EXPECT_TRUE(compiled("^Chapitre .*re$").matches("Chapitre premi\xe8re"));
    EXPECT_TRUE(compiled("^Chapitre \xc3\xa9t\xc3\xa9$").matches("Chapitre \xc3\xa9t\xc3\xa9"));
    EXPECT_TRUE(compiled("Stave").matches("The Stave"));  // anywhere in the line
    EXPECT_FALSE(compiled("^Stave").matches("The Stave"));
}

TEST(HeadingPatterns, AWholeBookWithAHugeLineAndAGreedyPatternConverts) {
    TempDir dir;
    const std::string huge = "Chapter " + std::string(40000, 'x');
    testing::write_file(dir.path() / "book.txt",
                        testing::crlf_text({"A Book", "", huge, "", "text", "", "Chapter two", "",
                                            "more text", ""}));
    ConversionOptions options;
    options.mode = ConversionMode::WholeBook;
    ASSERT_FALSE(options.patterns.compile({"^Chapter.*$"}));
    MemoryOutput pages;
    options.output = &pages;
    PageStyle style;
    Book book;
    RecordingFrontEnd ui("0");
    const RunResult run = run_conversion(book, style, ui, dir.path().string(), "book.txt", options);
    ASSERT_EQ(run.outcome, RunOutcome::Complete);
    ASSERT_EQ(run.plan.pages.size(), 3u);  // the front matter and two chapters
    EXPECT_EQ(run.plan.pages[1].heading.size(), huge.size());
    EXPECT_EQ(run.plan.pages[2].heading, "Chapter two");
}

}  // namespace
}  // namespace bookloom
