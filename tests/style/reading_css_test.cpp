/*
 * Checks that reading_css turns a PageStyle and a background image path into a style sheet. Each
 * case changes a few fields of a default style. It then searches the sheet for texts that must
 * appear and texts that must not. The tests therefore fix fragments of the output, not its whole
 * layout.
 */
#include "style/reading_css.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace bookloom {
namespace {

TEST(ReadingCss, StyleSettingsBecomeRules) {
    // what labels the case in failure messages, set changes the default style, and present and
    // absent list the substrings looked for in the result.
    struct Case {
        const char* what;
        std::function<void(PageStyle&)> set;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const std::vector<Case> cases = {
        {"no colours: the reader's light or dark preference",
         [](PageStyle&) {},
         {":root { color-scheme: light dark; }", "@media (prefers-color-scheme: dark)",
          "max-width: 58ch;", "h1 { font-size: 2em;", "font-size: 100%;", "@media print"},
         {"background-image"}},
        {"page colours replace the preference",
         [](PageStyle& s) {
             s.BGColors = "#FFFFCC";
             s.Bgtext = "Navy";
             s.Bglink = "#0000FF";
             s.Bgvlink = "#800080";
             s.Bgalink = "Red";
         },
         {"background-color: #FFFFCC;", "color: Navy;", "a:link { color: #0000FF; }",
          "a:visited { color: #800080; }", "a:active { color: Red; }"},
         {"color-scheme", "prefers-color-scheme"}},
        {"a value that is not a colour is left out",
         [](PageStyle& s) { s.BGColors = "red;} body{display:none"; },
         {":root { color-scheme: light dark; }"},
         {"display:none", "red;"}},
        {"margins, fonts and sizes",
         [](PageStyle& s) {
             s.Bgtopmargin = "20";
             s.Bgleftmargin = "40";
             // The embedded quotes are dropped from the family name, and the generic serif is
             // appended after both fonts.
             s.FirstFont = "Book \"Antiqua\"";
             s.SecondFont = "sans-serif";
             s.Head1stFont = "Verdana";
             s.HeadingColor = "#336699";
             // Heading level H3 maps h1 to 1.17em, and text size +2 maps to 125%. With neither set
             // they are 2em and 100%, as the first case shows.
             s.heading_open = "<H3>";
             s.text_size = "+2";
         },
         {"padding: 20px max(1rem, min(40px, 6vw)) 2rem;",
          "font-family: \"Book Antiqua\", sans-serif, serif;", "font-family: \"Verdana\", serif;",
          "color: #336699;", "h1 { font-size: 1.17em;", "font-size: 125%;"},
         {"\"Book \"Antiqua", ", inherit"}},
        {"the table becomes the column",
         [](PageStyle& s) {
             // The table width becomes a percentage cap on the 58ch column. The table padding
             // becomes the column's side padding.
             s.tablewidth = "80";
             s.tablebgcolor = "#EEEEEE";
             s.tableborder = "2";
             s.tablepadding = "12";
         },
         {"max-width: min(58ch, 80%);", "background-color: #EEEEEE;", "border: 2px solid;",
          "padding-left: 12px;"},
         {}},
        {"a width that is not a number is left out",
         [](PageStyle& s) { s.tablewidth = "80%;}"; },
         {"max-width: 58ch;"},
         {"80%;}"}},
    };
    for (const auto& c : cases) {
        PageStyle style;
        c.set(style);
        // An empty image path leaves background-image out, as the first case checks.
        const std::string css = reading_css(style, "");
        for (const auto& text : c.present) {
            EXPECT_NE(css.find(text), std::string::npos) << c.what << ": " << text << "\n" << css;
        }
        for (const auto& text : c.absent) {
            EXPECT_EQ(css.find(text), std::string::npos) << c.what << ": " << text << "\n" << css;
        }
    }
}

TEST(ReadingCss, TheBackgroundImageIsAQuotedUrl) {
    PageStyle style;
    // Quotes inside the path are escaped with backslashes inside a quoted url().
    const std::string css = reading_css(style, "images/a \"b\".jpg");
    EXPECT_NE(css.find("background-image: url(\"images/a \\\"b\\\".jpg\");"), std::string::npos)
        << css;
}

}  // namespace
}  // namespace bookloom
