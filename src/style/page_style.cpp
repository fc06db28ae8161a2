#include "style/page_style.h"

#include <initializer_list>

namespace bookloom {
namespace {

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
    return join({"<body background =\"", image, "\" bgcolor = \"", bgcolor, "\" text = \"", text,
                 "\" link = \"", link, "\" vlink = \"", vlink, "\" alink = \"", alink,
                 "\" leftmargin = \"", leftmargin, "\" topmargin = \"", topmargin, "\">"});
}

std::string compose_table_tag(std::string_view color, std::string_view image,
                              std::string_view border, std::string_view spacing,
                              std::string_view padding, std::string_view width) {
    return join({"<table bgcolor= \"", color, "\" background = \"", image, "\" border = \"", border,
                 "\" cellspacing = \"", spacing, "\" cellpadding = \"", padding, "\" width = \"",
                 width, "%\">"});
}

std::string compose_dialog_table_tag(std::string_view image, std::string_view color,
                                     std::string_view border, std::string_view spacing,
                                     std::string_view padding, std::string_view width) {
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
    return join({"<font face = \"", font1, ",", font2, "\" color = \"", color, "\">"});
}

std::string compose_text_font_tag(std::string_view font1, std::string_view font2,
                                  std::string_view size) {
    return join({"<font face = \"", font1, ",", font2, "\" size = ", size, ">"});
}

void set_heading_level(PageStyle& style, std::string_view level) {
    style.heading_open = join({"<", level, ">"});
    style.heading_close = join({"</", level, ">"});
}

void compose_start_up_tags(PageStyle& style) {
    style.heading_font_tag =
        compose_heading_font_tag(style.Head1stFont, style.Head2ndFont, style.HeadingColor);
    style.text_font_tag = compose_text_font_tag(style.FirstFont, style.SecondFont, style.text_size);
    style.body_tag =
        compose_body_tag(style.BackgroundImage, style.BGColors, style.Bgtext, style.Bglink,
                         style.Bgvlink, style.Bgalink, style.Bgleftmargin, style.Bgtopmargin);
    style.table_tag = compose_table_tag(style.tablebgcolor, style.tableimage, style.tableborder,
                                        style.tablespacing, style.tablepadding, style.tablewidth);
}

}  // namespace bookloom
