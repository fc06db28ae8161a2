#pragma once

#include <string>
#include <string_view>

namespace bookloom {

// The values the settings hold, as the dialogs edit them: the reading pages' stylesheet and the
// EPUB read these.
struct StyleValues {
    std::string heading_level;  // caption of the last chosen heading option, "H1".."H6"
    std::string text_size;      // caption of the last chosen size option, or "3"

    // Raw values, named after their settings keys.
    std::string BackgroundImage;
    std::string BGColors;
    std::string Bgtext;
    std::string Bglink;
    std::string Bgalink;
    std::string Bgvlink;
    std::string Bgtopmargin;
    std::string Bgleftmargin;
    std::string tableimage;
    std::string tablebgcolor;
    std::string tablewidth;
    std::string tableborder;
    std::string tablespacing;
    std::string tablepadding;
    std::string HeadingColor;
    std::string Head1stFont;
    std::string Head2ndFont;
    std::string FirstFont;
    std::string SecondFont;

    // The body background picture where it was picked (a full path), for the reading pages and
    // the EPUB, which carry the picture itself; empty for BackgroundImage, a name beside the
    // book. Classic pages name BackgroundImage only, and a Convert does not forget this one.
    std::string background_picture;
};

// The classic tags every classic page copies as they are, composed from the values at start-up
// and when a dialog's OK takes them, so they may differ from the values in between.
struct ClassicTags {
    std::string body_tag;
    std::string heading_font_tag;
    std::string text_font_tag;
    std::string table_tag;
    std::string heading_open = "<H1>";
    std::string heading_close = "</H1>";
};

// The program's one style record: the values and the tags composed from them. The dialogs change
// it; a run reads a copy of it (RunContext), which holds still while it runs.
struct PageStyle : StyleValues, ClassicTags {};

// The background picture reading pages and EPUB carry: where it was picked, else the stored name.
[[nodiscard]] inline const std::string& background_picture(const StyleValues& style) {
    return style.background_picture.empty() ? style.BackgroundImage : style.background_picture;
}

// Every attribute is written even when its value is empty; the blanks are part of the format.
[[nodiscard]] std::string compose_body_tag(std::string_view image, std::string_view bgcolor,
                                           std::string_view text, std::string_view link,
                                           std::string_view vlink, std::string_view alink,
                                           std::string_view leftmargin, std::string_view topmargin);

// The start-up form of the table tag.
[[nodiscard]] std::string compose_table_tag(std::string_view color, std::string_view image,
                                            std::string_view border, std::string_view spacing,
                                            std::string_view padding, std::string_view width);

// The Table dialog's form: a plain tag without colour and background when both are empty.
[[nodiscard]] std::string compose_dialog_table_tag(std::string_view image, std::string_view color,
                                                   std::string_view border,
                                                   std::string_view spacing,
                                                   std::string_view padding,
                                                   std::string_view width);

[[nodiscard]] std::string compose_heading_font_tag(std::string_view font1, std::string_view font2,
                                                   std::string_view color);

// The size is written unquoted.
[[nodiscard]] std::string compose_text_font_tag(std::string_view font1, std::string_view font2,
                                                std::string_view size);

// Sets heading_open and heading_close to "<level>" and "</level>".
void set_heading_level(ClassicTags& tags, std::string_view level);

// Composes the four start-up tags from the raw values, in the start-up order.
void compose_start_up_tags(const StyleValues& values, ClassicTags& tags);
inline void compose_start_up_tags(PageStyle& style) { compose_start_up_tags(style, style); }

}  // namespace bookloom
