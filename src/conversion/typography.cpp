/*
 * Maps a language tag to its quotation marks and turns straight quotes, apostrophes and hyphen
 * runs into typeset marks. quote_style lower-cases the tag's first subtag and looks it up in a
 * fixed table, falling back to English marks. Typesetter::typeset walks a byte range of a line
 * and, for each mark, reads the code point on either side through before, after and side_of to
 * choose its direction. Whether a double or single quote is open is kept in the Typesetter between
 * calls, so a paragraph's pieces must pass through one instance in order. The result is a view of
 * the input or of an internal buffer, so it is only good until the next call.
 */
#include "conversion/typography.h"

#include <array>
#include <cstdint>
#include <utility>

#include "io/utf8.h"

namespace bookloom {
namespace {

constexpr QuoteStyle kEnglish{"\u201C", "\u201D", "\u2018", "\u2019"};
constexpr QuoteStyle kGerman{"\u201E", "\u201C", "\u201A", "\u2018"};
constexpr QuoteStyle kGuillemets{"\u00AB", "\u00BB", "\u201C", "\u201D"};
constexpr QuoteStyle kGuillemetsLow{"\u00AB", "\u00BB", "\u201E", "\u201C"};
constexpr QuoteStyle kLowHigh{"\u201E", "\u201D", "\u00AB", "\u00BB"};
constexpr QuoteStyle kNordic{"\u201D", "\u201D", "\u2019", "\u2019"};
constexpr QuoteStyle kDanish{"\u00BB", "\u00AB", "\u203A", "\u2039"};
constexpr QuoteStyle kNorwegian{"\u00AB", "\u00BB", "\u2018", "\u2019"};
constexpr QuoteStyle kJapanese{"\u300C", "\u300D", "\u300E", "\u300F"};

// Searched linearly by exact match against the folded subtag; each name appears once, so order
// does not matter.
constexpr std::array<std::pair<std::string_view, QuoteStyle>, 27> kStyles{{
    {"ca", kGuillemets}, {"cs", kGerman},        {"da", kDanish},    {"de", kGerman},
    {"el", kGuillemets}, {"es", kGuillemets},    {"et", kGerman},    {"fi", kNordic},
    {"fr", kGuillemets}, {"hu", kLowHigh},       {"is", kGerman},    {"it", kGuillemets},
    {"ja", kJapanese},   {"lt", kGerman},        {"nb", kNorwegian}, {"nl", kEnglish},
    {"nn", kNorwegian},  {"no", kNorwegian},     {"pl", kLowHigh},   {"pt", kGuillemets},
    {"ro", kLowHigh},    {"ru", kGuillemetsLow}, {"sk", kGerman},    {"sl", kGerman},
    {"sv", kNordic},     {"uk", kGuillemetsLow}, {"zh", kEnglish},
}};

// What stands beside a mark decides which way it turns.
enum class Side {
    Space,    // a blank, or the line's start or end
    Opening,  // an opening bracket, a dash, an opening quote, an emphasis mark: a quote opens
    Word,     // a letter or digit of any script
    Other,    // closing punctuation
};

// The code point starting at `at` (which starts one).
char32_t code_at(std::string_view s, std::size_t at) {
    const auto c = static_cast<unsigned char>(s[at]);
    if (c < 0x80) return c;
    // The lead byte fixes how many continuation bytes follow, and the mask keeps its payload bits.
    // For "é" (C3 A9), more is 1, code starts as 0xC3 & 0x1F = 3, and (3 << 6) | 0x29 gives 0xE9.
    // A string that ends early, or a byte that is not a continuation, stops the loop with the bits
    // gathered so far.
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    char32_t code = c & (0x3F >> more);
    for (std::size_t k = at + 1; more > 0 && k < s.size() && is_continuation_byte(s[k]);
         --more, ++k) {
        code = (code << 6) | (static_cast<unsigned char>(s[k]) & 0x3Fu);
    }
    return code;
}

Side side_of(char32_t c) {
    switch (c) {
        case ' ':
        case '\t':
        case 0xA0:
        case 0x2009:
        case 0x202F:
            return Side::Space;
        case '(':
        case '[':
        case '{':
        case '_':
        case '-':
        case '/':
        case '"':
        case 0x2013:
        case 0x2014:
        case 0x201C:
        case 0x2018:
        case 0x201E:
        case 0x201A:
        case 0xAB:
        case 0x2039:
        case 0xBF:
        case 0xA1:
        case 0x300C:
        case 0x300E:
            return Side::Opening;
        default:
            break;
    }
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        return Side::Word;
    }
    // Beyond ASCII, what is not punctuation (general, CJK, full-width) is a letter.
    const bool punctuation = (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F) ||
                             (c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) ||
                             (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65);
    if (c >= 0xC0 && !punctuation) return Side::Word;
    return Side::Other;
}

Side before(std::string_view line, std::size_t at) {
    // The start of a line counts as a blank, so a quote there opens.
    if (at == 0) return Side::Space;
    // Steps back over at most three continuation bytes to the lead byte of the previous code
    // point.
    std::size_t start = at - 1;
    while (start > 0 && at - start < 4 && is_continuation_byte(line[start])) --start;
    return side_of(code_at(line, start));
}

Side after(std::string_view line, std::size_t at) {
    // Marks are single ASCII bytes, so the next code point begins at at + 1; the end of the line
    // counts as a blank.
    return at + 1 >= line.size() ? Side::Space : side_of(code_at(line, at + 1));
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// 'tis, 'em, '90s: a word that begins with its apostrophe, not a quotation.
bool elided_start(std::string_view line, std::size_t quote) {
    const std::size_t word = quote + 1;
    // A digit after the apostrophe ('90s) always makes an elision.
    if (word < line.size() && line[word] >= '0' && line[word] <= '9') return true;
    std::size_t end = word;
    // Takes at most 8 bytes of the word; only ASCII letters are lowered for the comparison.
    while (end < line.size() && side_of(code_at(line, end)) == Side::Word && end - word < 8) {
        ++end;
    }
    std::string w;
    for (std::size_t k = word; k < end; ++k) w += lower(line[k]);
    // 't' is the letter quoted, not Dutch 't ('n' stays rock 'n' roll).
    if (end < line.size() && line[end] == '\'' && w != "n") return false;
    // English ('tis, 'em), Dutch ('t, 's, 'k, 'n).
    static constexpr std::array<std::string_view, 15> kElided{
        "tis", "twas", "twere", "twill", "twould", "em", "cause", "til",
        "n",   "bout", "ere",   "im",    "t",      "s",  "k"};
    for (std::string_view e : kElided) {
        if (w == e) return true;
    }
    return false;
}

}  // namespace

QuoteStyle quote_style(std::string_view language_tag) {
    // With no '-', find gives npos and the whole tag is used: "pt-BR" and "PT" both give "pt", and
    // an empty tag gives English marks.
    const std::string_view language = language_tag.substr(0, language_tag.find('-'));
    std::string folded;
    for (char c : language) folded += lower(c);
    for (const auto& [name, style] : kStyles) {
        if (name == folded) return style;
    }
    return kEnglish;
}

std::string_view Typesetter::typeset(std::string_view line, std::size_t from, std::size_t to) {
    const std::string_view piece = line.substr(from, to - from);
    // Fast path: the piece is returned as a view of the input, and neither the buffer nor the
    // quote state changes.
    if (piece.find_first_of("\"'-") == std::string_view::npos) return piece;
    buffer_.clear();
    for (std::size_t at = from; at < to; ++at) {
        const char c = line[at];
        if (c == '"') {
            const Side prev = before(line, at);
            const Side next = after(line, at);
            bool open = prev == Side::Space || prev == Side::Opening;
            // A quote alone, or within a word (as in Chinese and Japanese, written without
            // spaces), turns by whether one is open.
            if ((open && next == Side::Space) ||
                (!open && (next == Side::Word || next == Side::Opening))) {
                // Context does not decide here, so the quote turns the other way from the last
                // one. With "他说"你好"", both quotes sit between letters, so the first opens and the
                // second closes.
                open = !double_open_;
            }
            buffer_ += open ? style_.open_double : style_.close_double;
            // Recorded for every double quote, so the next ambiguous one turns against it.
            double_open_ = open;
        } else if (c == '\'') {
            const Side prev = before(line, at);
            const Side next = after(line, at);
            const bool opening_side = prev == Side::Space || prev == Side::Opening;
            // Between two letters or digits it is an apostrophe (don't).
            if (prev == Side::Word && next == Side::Word) {
                buffer_ += "\u2019";
            } else if (opening_side && next == Side::Word) {
                if (elided_start(line, at)) {
                    buffer_ += "\u2019";
                } else {
                    buffer_ += style_.open_single;
                    single_open_ = true;
                }
            } else if (single_open_ || prev == Side::Other) {
                // Closes when a single quote is open, or after closing punctuation even when none
                // is.
                buffer_ += style_.close_single;
                single_open_ = false;
            } else {
                // Otherwise, for example a word's end with no single quote open ("runnin'"), it is
                // an apostrophe.
                buffer_ += "\u2019";
            }
        } else if (c == '-') {
            std::size_t end = at;
            while (end < to && line[end] == '-') ++end;
            // The run is counted only within [from, to), though the en dash test below reads the
            // spaces outside it.
            const std::size_t run = end - at;
            if (run == 2 || run == 3) {
                buffer_ += "\u2014";
            } else if (run == 1 && at > 0 && line[at - 1] == ' ' && end < line.size() &&
                       line[end] == ' ') {
                buffer_ += "\u2013";
            } else {
                // Any other run is copied as it stands: four hyphens stay four.
                buffer_.append(run, '-');
            }
            // Puts at on the run's last hyphen; the loop's increment then moves past the run.
            at = end - 1;
        } else {
            buffer_ += c;
        }
    }
    return buffer_;
}

std::string typeset_text(std::string_view text, const QuoteStyle& style) {
    Typesetter typesetter(style);
    // A fresh Typesetter means no quote state carries over from other texts, and the buffer's view
    // is copied before the Typesetter goes out of scope.
    return std::string(typesetter.typeset(text, 0, text.size()));
}

}  // namespace bookloom
