#include "conversion/book_facts.h"

#include <algorithm>
#include <utility>

#include "conversion/heading_words.h"
#include "conversion/whole_book.h"
#include "io/language_tag.h"
#include "io/text.h"
#include "io/utf8.h"

namespace bookloom {
namespace {

// Where a book's own facts stand: the header of an e-text is a few hundred lines at most.
constexpr std::size_t kFactLines = 400;
// The longest title taken from a book's first line, when it has no `Title:` line: a book of one
// long line would otherwise carry it whole into every document's head.
constexpr std::size_t kLongestTitle = 4096;
// A "by" line names the author only near the top.
constexpr std::size_t kByLines = 10;

// Languages an e-text may name that have no heading words of their own.
constexpr std::pair<std::string_view, std::string_view> kOtherLanguages[] = {
    {"GREEK", "el"}, {"HUNGARIAN", "hu"}, {"LATIN", "la"},
    {"CZECH", "cs"}, {"CATALAN", "ca"},   {"WELSH", "cy"},
};

// The value of a "Label: value" line, its label in any letter case; empty for another line.
std::string_view after_label(std::string_view line, std::string_view label) {
    const std::string_view t = trim_blanks(line);
    if (t.size() <= label.size() || !starts_with_nocase(t, label)) return {};
    return trim_blanks(t.substr(label.size()));
}

// The e-text's own opening line: "*** START OF THE PROJECT GUTENBERG EBOOK ...".
bool is_start_marker(std::string_view t) {
    if (!t.starts_with("***")) return false;
    t = trim_blanks(t.substr(3));
    return starts_with_nocase(t, "START OF");
}

// The end marker of an e-text's closing licence: what follows it is no longer the book.
bool is_end_marker(std::string_view t) {
    // Every line of the book is asked: one that opens like no marker is passed at once.
    if (t.empty() || (t.front() != '*' && t.front() != 'E' && t.front() != 'e')) return false;
    if (t.starts_with("***")) {
        t = trim_blanks(t.substr(3));
        return starts_with_nocase(t, "END OF");
    }
    for (const std::string_view start :
         {"END OF THE PROJECT GUTENBERG", "END OF PROJECT GUTENBERG"}) {
        if (starts_with_nocase(t, start)) return true;
    }
    return false;
}

// The language a header's `Language:` value names, as a code or a tag as written (which may be
// malformed); nothing when it names none this knows.
std::string header_language(std::string_view value) {
    // The first of several ("English, French").
    value = value.substr(0, value.find_first_of(",;/ "));
    if (const std::string_view code = language_code(value); !code.empty()) {
        return std::string(code);
    }
    for (const auto& [name, code] : kOtherLanguages) {
        if (fold(value) == name) return std::string(code);
    }
    // A tag given as such ("pt-BR").
    const bool tag = value.size() >= 2 && value.size() <= 8 &&
                     std::all_of(value.begin(), value.end(), [](char c) {
                         return c == '-' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
                     });
    return tag ? std::string(value) : std::string();
}

}  // namespace

std::size_t find_text_end(const LineTable& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (is_end_marker(trim_blanks(lines[i]))) return i;
    }
    return lines.size();
}

BookFacts find_book_facts(const LineTable& lines, const HeadingLayout& layout,
                          BookEncoding encoding) {
    BookFacts facts;
    facts.encoding = std::move(encoding);
    facts.text_end = layout.text_end;
    // The header, in one pass: its labelled lines, and the line that ends it.
    bool language_named = false;
    for (std::size_t i = 0; i < lines.size() && i < kFactLines; ++i) {
        const std::string_view line = lines[i];
        if (facts.title.empty()) facts.title = after_label(line, "Title:");
        if (facts.author.empty()) facts.author = after_label(line, "Author:");
        if (!language_named) {
            // Only the first `Language:` line is read.
            const std::string_view value = after_label(line, "Language:");
            language_named = !value.empty();
            if (language_named) facts.language = header_language(value);
        }
        if (facts.header_end == 0 && is_start_marker(trim_blanks(line))) facts.header_end = i + 1;
    }
    facts.first_line = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!trim_blanks(lines[i]).empty()) {
            facts.first_line = i;
            break;
        }
    }
    if (facts.title.empty() && facts.first_line < lines.size()) {
        const std::string_view title = trim_blanks(lines[facts.first_line]);
        facts.title = title.substr(0, whole_characters(title, 0, kLongestTitle));
    }
    for (std::size_t i = 0; facts.author.empty() && i < lines.size() && i < kByLines; ++i) {
        facts.author = after_label(lines[i], "by ");
    }
    // A header naming no language this knows leaves it to the heading words.
    if (facts.language.empty()) facts.language = heading_words_language(layout);
    // A tag as the book wrote it may be malformed ("en-"), which no page or package may carry.
    if (!is_well_formed_language_tag(facts.language)) facts.language.clear();
    // Chinese and Japanese books seldom name their language or head chapters in words.
    if (facts.language.empty()) facts.language = script_language_tag(lines.text());
    return facts;
}

std::string script_language_tag(std::string_view text) {
    // Enough of the book to tell its script, without reading all of a long one.
    text = text.substr(0, std::min<std::size_t>(text.size(), 1 << 16));
    std::size_t latin = 0;
    std::size_t han = 0;
    std::size_t kana = 0;
    for (std::size_t n = 0; n < text.size(); ++n) {
        const auto c = static_cast<unsigned char>(text[n]);
        if (c < 0x80) {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) ++latin;
            continue;
        }
        if ((c & 0xF0) != 0xE0 || n + 2 >= text.size()) continue;
        const unsigned code = ((c & 0x0Fu) << 12) |
                              ((static_cast<unsigned char>(text[n + 1]) & 0x3Fu) << 6) |
                              (static_cast<unsigned char>(text[n + 2]) & 0x3Fu);
        if (code >= 0x4E00 && code <= 0x9FFF) ++han;
        if (code >= 0x3040 && code <= 0x30FF) ++kana;
        n += 2;
    }
    if (han + kana <= latin) return {};
    return kana * 10 > han ? "ja" : "zh";
}

}  // namespace bookloom
