#include "conversion/cover.h"

#include <gtest/gtest.h>

#include <string>

namespace bookloom {
namespace {

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(Cover, TitleWrappedAndAuthorSetEscapedTheSameEveryTime) {
    const std::string svg = cover_svg("Sense & Sensibility", "Jane Austen");
    EXPECT_EQ(svg, cover_svg("Sense & Sensibility", "Jane Austen"));
    EXPECT_NE(svg.find(">Sense &amp; Sensibility</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find(">Jane Austen</text>"), std::string::npos);
    EXPECT_NE(svg.find("<title>Sense &amp; Sensibility \u2014 Jane Austen</title>"),
              std::string::npos);

    // A long title takes several lines, broken at spaces; one too long for six ends in "…".
    const std::string long_title = cover_svg(
        "The Life and Strange Surprizing Adventures of Robinson Crusoe, of York, Mariner", "");
    EXPECT_EQ(count(long_title, "font-size=\"50\""), 5) << long_title;
    EXPECT_NE(long_title.find(">Robinson Crusoe, of</text>"), std::string::npos) << long_title;
    const std::string longest(400, 'x');
    const std::string cut = cover_svg(longest, "");
    EXPECT_EQ(count(cut, "font-size=\"50\""), 6);
    EXPECT_NE(cut.find("x\u2026</text>"), std::string::npos);

    // Text without spaces (Chinese) breaks between characters, each as wide as two letters.
    const std::string chinese = cover_svg("水滸傳水滸傳水滸傳水滸傳", "施耐庵");
    EXPECT_EQ(count(chinese, "font-size=\"50\""), 2) << chinese;
}

}  // namespace
}  // namespace bookloom
