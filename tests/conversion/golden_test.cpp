// A small two-book fixture converted end to end; every page must match the expected file byte for
// byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "conversion/conversion.h"
#include "conversion/recording_front_end.h"
#include "style/settings.h"
#include "temp_dir.h"

namespace bookloom {
namespace {

namespace fs = std::filesystem;
using testing::read_file;

const fs::path kFixture = fs::path(BOOKLOOM_TEST_DATA) / "two_books";
const std::vector<std::string> kPages = {"Contents.html", "Book1Chapter1.html",
                                         "Book1Chapter2.html", "Book2Chapter3.html"};

// The fixture's book, given as `text`, converted in a fresh folder with the fixture's style.
struct FixtureRun {
    testing::TempDir dir;
    PageStyle style;
    Book book;
    testing::RecordingFrontEnd ui{"2"};
    RunOutcome outcome;

    explicit FixtureRun(const std::string& text) {
        testing::write_file(dir.path() / "book.txt", text);
        EXPECT_EQ(load_start_up_settings((kFixture / "bookloom.ini").string(), style),
                  std::nullopt);
        compose_start_up_tags(style);
        outcome = run_conversion(book, style, ui, dir.path().string(), "book.txt");
    }
};

TEST(Golden, TwoBookFixturePagesMatchByteForByte) {
    FixtureRun run(read_file(kFixture / "book.txt"));
    const auto& [dir, style, book, ui, outcome] = run;
    ASSERT_EQ(outcome, RunOutcome::Complete) << ui.failure_detail;

    EXPECT_EQ(ui.outputs, kPages);
    EXPECT_EQ(ui.progress, (std::vector<std::string>{"Reading Text File", "Finished Reading Text",
                                                     "Writing Table of Contents",
                                                     "Finished Writing Table of Contents",
                                                     "Writing Chapters", "Conversion Compelete"}));
    EXPECT_EQ(ui.busy_changes, (std::vector<bool>{true, false}));
    const std::size_t chapters = kPages.size() - 1;
    ASSERT_EQ(ui.fractions.size(), chapters);
    EXPECT_EQ(ui.fractions.back(), std::pair(chapters, chapters));
    for (const auto& page : kPages) {
        const std::string written = read_file(dir.path() / page);
        EXPECT_EQ(written, read_file(kFixture / "expected" / page)) << page;
        // Every written line ends in CR LF.
        for (std::size_t at = written.find('\n'); at != std::string::npos;
             at = written.find('\n', at + 1)) {
            ASSERT_TRUE(at > 0 && written[at - 1] == '\r') << page << " byte " << at;
        }
    }
    // The run only reads the style; what the Convert command changes in it, the caller applies:
    // it clears the stored image but not the tag composed from it.
    EXPECT_EQ(style.BackgroundImage, "paper.jpg");
    PageStyle after = style;
    forget_after_convert(after);
    EXPECT_EQ(after.BackgroundImage, "");
    EXPECT_EQ(after.body_tag, style.body_tag);
    EXPECT_NE(after.body_tag.find("paper.jpg"), std::string::npos);
}

// The same book with LF line ends gives the same pages.
TEST(Golden, LoneLineFeedsConvertLikeCrLf) {
    std::string text = read_file(kFixture / "book.txt");
    std::erase(text, '\r');
    FixtureRun run(text);
    ASSERT_EQ(run.outcome, RunOutcome::Complete);
    for (const auto& page : kPages) {
        EXPECT_EQ(read_file(run.dir.path() / page), read_file(kFixture / "expected" / page))
            << page;
    }
}

}  // namespace
}  // namespace bookloom
