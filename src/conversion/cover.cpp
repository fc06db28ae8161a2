#include "conversion/cover.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "conversion/reading_text.h"
#include "io/utf8.h"

namespace bookloom {
namespace {

// Widths in half ens of the title's size: 42 fill the frame's width in a serif face.
constexpr std::size_t kLineWidth = 42;
constexpr std::size_t kMostLines = 6;

// How wide a character sets: a capital wider than other letters, a Chinese, Japanese or Korean
// character as wide as two letters.
std::size_t width_of(char32_t c) {
    if (is_cjk(c) || (c >= 0xAC00 && c <= 0xD7A3)) return 4;
    return is_upper(c) ? 3 : 2;
}

// The text in lines of at most `width`, broken at spaces, or anywhere in a word too long for a
// line (and in text without spaces); the last line shown ends in an ellipsis when more is left.
std::vector<std::string> wrap(std::string_view text, std::size_t width, std::size_t most) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t line_width = 0;
    std::size_t i = 0;
    while (i < text.size() && lines.size() < most) {
        std::size_t end = i;
        std::size_t word_width = 0;
        while (end < text.size() && text[end] != ' ') {
            std::size_t next = end;
            word_width += width_of(next_code_point(text, next));
            end = next;
        }
        const std::string_view word = text.substr(i, end - i);
        if (!line.empty() && line_width + 2 + word_width > width) {
            lines.push_back(line);
            line.clear();
            line_width = 0;
        }
        if (!word.empty() && line.empty() && word_width > width) {
            // Set in pieces: no space to break at.
            std::size_t k = 0;
            while (k < word.size()) {
                std::size_t next = k;
                const std::size_t w = width_of(next_code_point(word, next));
                if (line_width + w > width) {
                    lines.push_back(line);
                    line.clear();
                    line_width = 0;
                }
                line.append(word.substr(k, next - k));
                line_width += w;
                k = next;
            }
        } else if (!word.empty()) {
            if (!line.empty()) {
                line += ' ';
                line_width += 2;
            }
            line.append(word);
            line_width += word_width;
        }
        i = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    if ((i < text.size() || lines.size() > most) && !lines.empty()) {
        lines.resize(std::min(lines.size(), most));
        lines.back() += "\u2026";
    }
    return lines;
}

}  // namespace

std::string cover_svg(std::string_view title, std::string_view author) {
    const std::vector<std::string> title_lines = wrap(title, kLineWidth, kMostLines);
    const std::vector<std::string> author_lines = wrap(author, 2 * kLineWidth, 2);  // smaller
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" viewBox=\"0 0 600 900\" "
        "width=\"600\" height=\"900\">\r\n<title>";
    svg += escaped(title);
    if (!author.empty()) svg += " \u2014 " + escaped(author);
    svg +=
        "</title>\r\n<rect width=\"600\" height=\"900\" fill=\"#f4efe4\"/>\r\n"
        "<rect x=\"30\" y=\"30\" width=\"540\" height=\"840\" fill=\"none\" stroke=\"#5b4636\" "
        "stroke-width=\"3\"/>\r\n"
        "<g font-family=\"serif\" fill=\"#2b2118\" text-anchor=\"middle\">\r\n";
    // The title's lines centred around the upper third, the author near the foot.
    const int line_height = 62;
    int y = 330 - static_cast<int>(title_lines.size()) * line_height / 2 + line_height / 2;
    for (const std::string& line : title_lines) {
        svg += "<text x=\"300\" y=\"" + std::to_string(y) + "\" font-size=\"50\">" + escaped(line) +
               "</text>\r\n";
        y += line_height;
    }
    y = 740;
    for (const std::string& line : author_lines) {
        svg += "<text x=\"300\" y=\"" + std::to_string(y) + "\" font-size=\"30\">" + escaped(line) +
               "</text>\r\n";
        y += 40;
    }
    svg += "</g>\r\n</svg>\r\n";
    return svg;
}

}  // namespace bookloom
