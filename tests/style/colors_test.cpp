/*
 * Checks the colour helpers: turning a packed colour value into six hex digits, with and without a
 * leading hash, and looking up the sixteen named colours by their exact, case-sensitive names.
 */
#include "style/colors.h"

#include <gtest/gtest.h>

namespace bookloom {
namespace {

TEST(Colors, HtmlColorTextPutsRedFirst) {
    // Red sits in the lowest byte of each value, so 0x123456 gives 56 for red, 34 for green and 12
    // for blue.
    const std::pair<ColorValue, const char*> cases[] = {
        {255, "FF0000"},        {32768, "008000"},    {16711680, "0000FF"}, {65280, "00FF00"},
        {0, "000000"},          {16777215, "FFFFFF"}, {12632256, "C0C0C0"}, {0x123456, "563412"},
        {0xFF000080, "800000"},  // only the low 24 bits count
    };
    for (const auto& [value, digits] : cases) {
        EXPECT_EQ(to_html_color(value), digits) << value;
        EXPECT_EQ(html_color_text(value), std::string("#") + digits);
    }
}

TEST(Colors, NamesLookUpExactly) {
    ASSERT_EQ(kColorNames.size(), 16u);
    EXPECT_EQ(kColorNames.front().name, "Aqua");
    EXPECT_EQ(kColorNames.back().name, "Yellow");
    EXPECT_EQ(TextColor1("Lime"), 4259584u);
    EXPECT_EQ(TextColor1("Black"), 0u);
    EXPECT_EQ(TextColor1("Maroon"), 128u);
    EXPECT_EQ(TextColor1("lime"), std::nullopt);
    EXPECT_EQ(TextColor1("#FF0000"), std::nullopt);
    EXPECT_EQ(TextColor1(""), std::nullopt);
}

}  // namespace
}  // namespace bookloom
