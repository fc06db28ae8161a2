/*
 * Checks the HTML tag strings built from a PageStyle's text values. compose_start_up_tags fills
 * the body, table and two font tags from the style's fields. compose_dialog_table_tag builds a
 * table tag from separate arguments, and set_heading_level sets the opening and closing heading
 * tags together. The expected strings fix spacing and quoting exactly, including the uneven blanks
 * around each equals sign.
 */
#include "style/page_style.h"

#include <gtest/gtest.h>

namespace bookloom {
namespace {

// A default style still writes every attribute with empty quotes, so the shape of the tag never
// depends on which fields are set. The face list keeps its comma and the width keeps its percent
// sign.
TEST(PageStyle, EmptyValuesStillWriteEveryAttribute) {
    PageStyle style;
    compose_start_up_tags(style);
    EXPECT_EQ(style.body_tag,
              "<body background =\"\" bgcolor = \"\" text = \"\" link = \"\" vlink = \"\" alink = "
              "\"\" leftmargin = \"\" topmargin = \"\">");
    EXPECT_EQ(style.heading_font_tag, "<font face = \",\" color = \"\">");
    EXPECT_EQ(style.text_font_tag, "<font face = \",\" size = >");
    EXPECT_EQ(style.table_tag,
              "<table bgcolor= \"\" background = \"\" border = \"\" cellspacing = \"\" "
              "cellpadding = \"\" width = \"%\">");
    // With no heading level set, the style starts at H1.
    EXPECT_EQ(style.heading_open, "<H1>");
    EXPECT_EQ(style.heading_close, "</H1>");
}

TEST(PageStyle, StartUpTagsTakeTheirValuesInPlace) {
    PageStyle style;
    style.BackgroundImage = "bg.gif";
    style.BGColors = "Silver";
    style.Bgtext = "Black";
    style.Bglink = "Blue";
    style.Bgvlink = "Purple";
    style.Bgalink = "Red";
    style.Bgleftmargin = "5";
    style.Bgtopmargin = "7";
    style.tablebgcolor = "#FFFFFF";
    style.tableimage = "t.jpg";
    style.tableborder = "1";
    style.tablespacing = "2";
    style.tablepadding = "3";
    style.tablewidth = "90";
    style.Head1stFont = "Arial";
    style.Head2ndFont = "Helvetica";
    style.HeadingColor = "#800000";
    style.FirstFont = "Times";
    style.SecondFont = "serif";
    style.text_size = "-1";
    compose_start_up_tags(style);
    EXPECT_EQ(style.body_tag,
              "<body background =\"bg.gif\" bgcolor = \"Silver\" text = \"Black\" link = \"Blue\" "
              "vlink = \"Purple\" alink = \"Red\" leftmargin = \"5\" topmargin = \"7\">");
    EXPECT_EQ(style.table_tag,
              "<table bgcolor= \"#FFFFFF\" background = \"t.jpg\" border = \"1\" cellspacing = "
              "\"2\" cellpadding = \"3\" width = \"90%\">");
    EXPECT_EQ(style.heading_font_tag, "<font face = \"Arial,Helvetica\" color = \"#800000\">");
    EXPECT_EQ(style.text_font_tag, "<font face = \"Times,serif\" size = -1>");
}

TEST(PageStyle, DialogTableTagHasAPlainAndALongForm) {
    // With neither an image nor a colour, both attributes are dropped, which leaves two blanks
    // after "table". Giving either one writes both attributes, the missing one as empty quotes.
    EXPECT_EQ(compose_dialog_table_tag("", "", "0", "2", "4", "90"),
              "<table  border = \"0\" cellspacing = \"2\" cellpadding = \"4\" width = \"90%\">");
    EXPECT_EQ(compose_dialog_table_tag("", "Teal", "0", "2", "4", "90"),
              "<table background = \"\" bgcolor = \"Teal\" border = \"0\" cellspacing = \"2\" "
              "cellpadding = \"4\" width = \"90%\">");
    EXPECT_EQ(compose_dialog_table_tag("t.gif", "", "1", "0", "0", "100"),
              "<table background = \"t.gif\" bgcolor = \"\" border = \"1\" cellspacing = \"0\" "
              "cellpadding = \"0\" width = \"100%\">");
}

TEST(PageStyle, TextFontSizeIsUnquotedAndHeadingLevelSetsBothTags) {
    // The size goes in without quotes, so "+1" is written as size = +1.
    EXPECT_EQ(compose_text_font_tag("Arial", "Verdana", "+1"),
              "<font face = \"Arial,Verdana\" size = +1>");
    PageStyle style;
    set_heading_level(style, "H3");
    EXPECT_EQ(style.heading_open, "<H3>");
    EXPECT_EQ(style.heading_close, "</H3>");
}

}  // namespace
}  // namespace bookloom
