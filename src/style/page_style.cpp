/*
 * Builds the classic HTML tags as plain text by joining fixed fragments with the caller's values,
 * and fills ClassicTags from StyleValues. Every compose function goes through join, which sizes
 * the result before appending. compose_start_up_tags is the only function here that reads the
 * style record; the others take separate strings and never look at PageStyle.
 */
#include "style/page_style.h"

#include <initializer_list>

namespace bookloom {
namespace {

// Sums the piece lengths first so the string allocates once, then appends the pieces in order with
// no separator.
std::string join(std::initializer_list<std::string_view> pieces) {
    std::size_t size = 0;
    for (auto piece : pieces) size += piece.size();
    std::string text;
    text.reserve(size);
    for (auto piece : pieces) text.append(piece);
    return text;
}

}  // namespace

std::string compose_body_tag(std::string_view image, std::string_view bgcolor,
                             std::string_view text, std::string_view link, std::string_view vlink,
                             std::string_view alink, std::string_view leftmargin,
                             std::string_view topmargin) {
    // The uneven blanks around each "=" are part of the output, so changing a fragment changes
    // every page's body tag.
    return join({"<body background =\"", image, "\" bgcolor = \"", bgcolor, "\" text = \"", text,
                 "\" link = \"", link, "\" vlink = \"", vlink, "\" alink = \"", alink,
                 "\" leftmargin = \"", leftmargin, "\" topmargin = \"", topmargin, "\">"});
}

std::string compose_table_tag(std::string_view color, std::string_view image,
                              std::string_view border, std::string_view spacing,
                              std::string_view padding, std::string_view width) {
    // Colour comes before background here, the reverse of the dialog form. The width always gets
    // "%" appended, so "80" gives width = "80%".
    return join({"<table bgcolor= \"", color, "\" background = \"", image, "\" border = \"", border,
                 "\" cellspacing = \"", spacing, "\" cellpadding = \"", padding, "\" width = \"",
                 width, "%\">"});
}

std::string compose_dialog_table_tag(std::string_view image, std::string_view color,
                                     std::string_view border, std::string_view spacing,
                                     std::string_view padding, std::string_view width) {
    // The short form is used only when colour and image are both empty. If just one of them is
    // empty, it is still written as an empty attribute. The two blanks after "table" stay in the
    // output.
    if (color.empty() && image.empty()) {
        return join({"<table  border = \"", border, "\" cellspacing = \"", spacing,
                     "\" cellpadding = \"", padding, "\" width = \"", width, "%\">"});
    }
    return join({"<table background = \"", image, "\" bgcolor = \"", color, "\" border = \"",
                 border, "\" cellspacing = \"", spacing, "\" cellpadding = \"", padding,
                 "\" width = \"", width, "%\">"});
}

std::string compose_heading_font_tag(std::string_view font1, std::string_view font2,
                                     std::string_view color) {
    // The two fonts become one face list joined by a comma: "Arial" and "Helvetica" give face =
    // "Arial,Helvetica". An empty second font leaves a trailing comma.
    return join({"<font face = \"", font1, ",", font2, "\" color = \"", color, "\">"});
}

std::string compose_text_font_tag(std::string_view font1, std::string_view font2,
                                  std::string_view size) {
    return join({"<font face = \"", font1, ",", font2, "\" size = ", size, ">"});
}

void set_heading_level(ClassicTags& tags, std::string_view level) {
    tags.heading_open = join({"<", level, ">"});
    tags.heading_close = join({"</", level, ">"});
}

void compose_start_up_tags(const StyleValues& values, ClassicTags& tags) {
    // Composes the heading font, text font, body and table tags, each from its own values only.
    // heading_open and heading_close are left as they were.
    tags.heading_font_tag =
        compose_heading_font_tag(values.Head1stFont, values.Head2ndFont, values.HeadingColor);
    tags.text_font_tag =
        compose_text_font_tag(values.FirstFont, values.SecondFont, values.text_size);
    tags.body_tag =
        compose_body_tag(values.BackgroundImage, values.BGColors, values.Bgtext, values.Bglink,
                         values.Bgvlink, values.Bgalink, values.Bgleftmargin, values.Bgtopmargin);
    tags.table_tag = compose_table_tag(values.tablebgcolor, values.tableimage, values.tableborder,
                                       values.tablespacing, values.tablepadding, values.tablewidth);
}

}  // namespace bookloom
