/*
 * Generates the stylesheet for the reading pages and the EPUB from a PageStyle. Each raw setting
 * first passes through a filter (css_color, css_number or css_font), which returns the value only
 * when it has the expected shape and an empty string otherwise. reading_css then writes a
 * declaration only for non-empty results and uses fixed defaults for the rest. Whether a body
 * background or text colour is set decides between the page's own colours and a built-in light and
 * dark scheme.
 */
#include "style/reading_css.h"

#include <algorithm>
#include <array>

#include "io/text.h"

namespace bookloom {
namespace {

// A colour as the settings store it: "#RRGGBB" or a colour name.
std::string css_color(std::string_view value) {
    // Accepts either "#" plus exactly six hex digits or up to 32 ASCII letters taken as a colour
    // name. "#fff", "rgb(1,2,3)" and "light blue" all give empty, which leaves that colour out.
    value = trim_blanks(value);
    const auto hex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    if (value.size() == 7 && value[0] == '#' && std::all_of(value.begin() + 1, value.end(), hex)) {
        return std::string(value);
    }
    const bool name =
        !value.empty() && value.size() <= 32 && std::all_of(value.begin(), value.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        });
    return name ? std::string(value) : std::string();
}

// A whole number of pixels or per cent; empty when the value is not one.
std::string css_number(std::string_view value) {
    // Only up to six digits with no sign, unit or point pass: "12" stays, while "12px", "-3" and
    // "1.5" become empty.
    value = trim_blanks(value);
    if (value.empty() || value.size() > 6 ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return {};
    }
    return std::string(value);
}

// A font family name, quoted; characters that could end the string or the rule are dropped.
std::string css_font(std::string_view value) {
    std::string font;
    // Unwanted characters are dropped one by one rather than rejecting the font, so "Times;"
    // becomes "Times" and then "\"Times\"".
    for (const char c : trim_blanks(value)) {
        if (c != '"' && c != '\\' && c != ';' && c != '{' && c != '}' && c != '<' &&
            static_cast<unsigned char>(c) >= 0x20) {
            font += c;
        }
    }
    // A generic family is a keyword, which quotes would turn into a font of that name.
    for (const std::string_view generic :
         {"serif", "sans-serif", "monospace", "cursive", "fantasy", "system-ui"}) {
        if (font == generic) return font;
    }
    // A name left empty after filtering returns empty, so families skips it.
    return font.empty() ? font : "\"" + font + "\"";
}

std::string css_url(std::string_view value) {
    std::string url = "url(\"";
    for (const char c : value) {
        // Backslash-escapes quotes and backslashes and drops line breaks, so the path stays one
        // quoted CSS string.
        if (c == '"' || c == '\\') url += '\\';
        if (c == '\n' || c == '\r') continue;
        url += c;
    }
    return url + "\")";
}

// The heading sizes of H1 to H6, as browsers show them.
constexpr std::array<std::string_view, 6> kHeadingSizes = {"2em", "1.5em",  "1.17em",
                                                           "1em", "0.83em", "0.67em"};

// Maps the classic relative size options to percentages. "3", empty or any other text gives 100%.
std::string_view text_size(std::string_view size) {
    if (size == "+2") return "125%";
    if (size == "+1") return "112.5%";
    if (size == "-1") return "90%";
    if (size == "-2") return "80%";
    return "100%";
}

std::string families(std::string_view first, std::string_view second, std::string_view generic) {
    std::string list;
    // Each font that survives css_font is followed by ", " and the generic family ends the list.
    // "Georgia" with an empty second font and "serif" gives "\"Georgia\", serif".
    for (const auto& font : {css_font(first), css_font(second)}) {
        if (!font.empty()) list += font + ", ";
    }
    // "inherit" stands only alone; after named fonts the generic family is the fallback.
    if (!list.empty() && generic == "inherit") generic = "serif";
    return list + std::string(generic);
}

}  // namespace

std::string reading_css(const PageStyle& style, std::string_view image_url) {
    const std::string background = css_color(style.BGColors);
    const std::string text = css_color(style.Bgtext);
    const std::string link = css_color(style.Bglink);
    const std::string visited = css_color(style.Bgvlink);
    const std::string active = css_color(style.Bgalink);
    const std::string heading = css_color(style.HeadingColor);
    const std::string column = css_color(style.tablebgcolor);
    const std::string top = css_number(style.Bgtopmargin);
    const std::string left = css_number(style.Bgleftmargin);
    const std::string width = css_number(style.tablewidth);
    const std::string border = css_number(style.tableborder);
    const std::string padding = css_number(style.tablepadding);

    // The heading level is read back from the composed heading_open tag, keeping only the digits 1
    // to 6. "<H3>" leaves "3", so the index is 2 and the size "1.17em". Anything other than
    // exactly one such digit falls back to index 0, the H1 size.
    std::string level = style.heading_open;
    std::erase_if(level, [](char c) { return c < '1' || c > '6'; });
    const std::size_t heading_index =
        level.size() == 1 ? static_cast<std::size_t>(level[0] - '1') : 0;

    std::string css = "/* The reading pages' style, written by bookloom from its settings. */\n";
    // Setting either the body background or the text colour drops the built-in light and dark
    // scheme entirely. The one left empty is then not written at all.
    const bool own_colours = !background.empty() || !text.empty();
    if (!own_colours) css += ":root { color-scheme: light dark; }\n";
    css += "html { -webkit-text-size-adjust: 100%; text-size-adjust: 100%; }\n";
    // The top margin becomes top padding in px. A left margin is kept between 1rem and 6vw, so
    // "40" gives "max(1rem, min(40px, 6vw))".
    css += "body {\n  margin: 0;\n  padding: " + (top.empty() ? "0" : top + "px") + " " +
           (left.empty() ? "1rem" : "max(1rem, min(" + left + "px, 6vw))") + " 2rem;\n";
    css += "  font-family: " + families(style.FirstFont, style.SecondFont, "serif") + ";\n";
    css += "  font-size: " + std::string(text_size(style.text_size)) + ";\n";
    css += "  line-height: 1.6;\n  overflow-wrap: break-word;\n";
    if (!own_colours) {
        css += "  background-color: #fdfcf8;\n  color: #1d1d1d;\n";
    } else {
        if (!background.empty()) css += "  background-color: " + background + ";\n";
        if (!text.empty()) css += "  color: " + text + ";\n";
    }
    // Whether a background image appears depends only on image_url, not on the style's own picture
    // fields.
    if (!image_url.empty()) css += "  background-image: " + css_url(image_url) + ";\n";
    css += "}\n";
    if (!link.empty()) css += "a:link { color: " + link + "; }\n";
    if (!visited.empty()) css += "a:visited { color: " + visited + "; }\n";
    if (!active.empty()) css += "a:active { color: " + active + "; }\n";
    if (!own_colours) {
        css +=
            "@media (prefers-color-scheme: dark) {\n"
            "  body { background-color: #191a1c; color: #e4e2dc; }\n"
            "  a:link { color: #8ab4f8; }\n  a:visited { color: #c58af9; }\n}\n";
    }

    // A column of about 65 characters on a desktop; the whole width of a phone.
    // A width in "ch" keeps the count of characters nearly the same whatever the font.
    std::string measure = "58ch";
    // A table width can narrow the column as a percentage but never widen it past 58ch: "80" gives
    // "min(58ch, 80%)".
    if (!width.empty()) measure = "min(58ch, " + width + "%)";
    css += "header, main, nav.pages {\n  max-width: " + measure + ";\n  margin: 0 auto;\n";
    if (!column.empty()) css += "  background-color: " + column + ";\n";
    // A border of "0" draws no border, the same as an empty value.
    if (!border.empty() && border != "0") css += "  border: " + border + "px solid;\n";
    if (!padding.empty())
        css += "  padding-left: " + padding + "px;\n  padding-right: " + padding + "px;\n";
    css += "}\n";
    css += "main { overflow-wrap: anywhere; }\n";
    css += "header { padding-top: 1rem; font-size: 90%; text-align: center; }\n";
    css += "h1, h2, .part {\n  font-family: " +
           families(style.Head1stFont, style.Head2ndFont, "inherit") +
           ";\n  text-align: center;\n  line-height: 1.3;\n";
    if (!heading.empty()) css += "  color: " + heading + ";\n";
    css += "}\n";
    // heading_index is always 0 to 5, so this lookup stays inside kHeadingSizes. The chosen size
    // applies to h1 only.
    css += "h1 { font-size: " + std::string(kHeadingSizes[heading_index]) +
           "; margin: 1.5em 0 1em; }\n";
    css += "h1 .number, h1 .name { display: block; }\n";
    css += "h1 .number { font-size: 60%; letter-spacing: 0.05em; }\n";
    css += ".part { font-size: 1.25em; font-variant: small-caps; margin: 2em 0 0; }\n";
    css += "p { margin: 0 0 1em; }\n";
    css += "p.author { text-align: center; font-style: italic; }\n";
    css += "p.note { font-size: 90%; }\n";
    css += "p.verse { margin-left: 1.5em; }\n";
    css += "blockquote { margin: 0 2em 1em; }\n";
    css += "p.speaker { margin: 0; font-weight: bold; }\n";
    css += "p.direction, span.direction { font-style: italic; }\n";
    css += "hr.scene { border: 0; margin: 1.5em 0; text-align: center; }\n";
    css += "hr.scene::after { content: \"*   *   *\"; white-space: pre; }\n";
    css +=
        "figure.illustration {\n  margin: 1.5em 0;\n  padding: 0.5em 1em;\n"
        "  border-top: 1px solid;\n  border-bottom: 1px solid;\n  text-align: center;\n"
        "  font-style: italic;\n}\n";
    css += "nav.contents ol { list-style: none; padding-left: 0; }\n";
    css += "nav.contents ol ol { padding-left: 1.5em; margin-bottom: 1em; }\n";
    css += "nav.contents li { margin: 0.3em 0; }\n";
    css += ".part-title { display: block; font-variant: small-caps; margin-top: 1em; }\n";
    css +=
        "nav.pages ul {\n  list-style: none;\n  padding: 1rem 0;\n  margin: 0;\n"
        "  display: flex;\n  justify-content: space-between;\n  gap: 1rem;\n}\n";
    // For print, navigation is hidden, the page colours and background are dropped, and every h1
    // starts a new page.
    css +=
        "@media print {\n  header, nav.pages { display: none; }\n"
        "  body { background: none; color: #000; padding: 0; font-size: 11pt; }\n"
        "  main { max-width: none; }\n  a { color: inherit; text-decoration: none; }\n"
        "  h1 { break-before: page; break-after: avoid; }\n  p { orphans: 3; widows: 3; }\n}\n";
    return css;
}

}  // namespace bookloom
