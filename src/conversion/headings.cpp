#include "conversion/headings.h"

#include <re2/re2.h>

#include <algorithm>
#include <array>

#include "conversion/heading_words.h"
#include "conversion/number_words.h"
#include "conversion/roman_numerals.h"
#include "io/text.h"
#include "io/utf8.h"

namespace bookloom {
namespace {

constexpr std::size_t kLongestHeading = 120;
constexpr std::array<std::string_view, 27> kSmallWords = {
    "a",  "an",   "the", "and", "or",  "but",  "nor",  "of",   "in",
    "on", "at",   "to",  "for", "by",  "with", "from", "into", "upon",
    "as", "that", "its", "his", "her", "de",   "la",   "le",   "du"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The leading run of letters.
std::string_view leading_word(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size()) {
        std::size_t next = n;
        if (!bookloom::is_letter(next_code_point(text, next))) break;
        n = next;
    }
    return text.substr(0, n);
}

// A Roman numeral in one letter case.
int roman_number(std::string_view token) {
    constexpr std::size_t kLongestNumeral = 12;
    if (token.empty() || token.size() > kLongestNumeral) return 0;
    const auto ascii_upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    const auto ascii_lower = [](char c) { return c >= 'a' && c <= 'z'; };
    if (std::all_of(token.begin(), token.end(), ascii_upper)) return roman_value(token);
    if (!std::all_of(token.begin(), token.end(), ascii_lower)) return 0;
    std::string upper(token);
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    return roman_value(upper);
}

bool is_separator_char(char c) {
    return c == '.' || c == ':' || c == ',' || c == ';' || c == '-' || c == ')';
}

// What follows a heading's number: nothing, or a title rather than a sentence of prose.
bool is_title_rest(std::string_view rest, bool must_separate, bool strict_case) {
    bool separated = false;
    while (!rest.empty()) {
        if (is_blank(rest.front())) {
            rest.remove_prefix(1);
        } else if (is_separator_char(rest.front())) {
            separated = true;
            rest.remove_prefix(1);
        } else if (rest.starts_with("\xE2\x80\x94") || rest.starts_with("\xE2\x80\x93")) {
            separated = true;
            rest.remove_prefix(3);
        } else {
            break;
        }
    }
    if (rest.empty()) return true;
    if (must_separate && !separated) return false;
    if (rest.back() == ',' || rest.back() == ';') return false;

    int words = 0;
    int lower_words = 0;
    bool first = true;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find_first_of(" \t"), rest.size());
        std::string_view word = rest.substr(0, end);
        rest.remove_prefix(end);
        rest = trim_blanks(rest);
        // Quotes, brackets and emphasis marks before the first letter do not count.
        while (!word.empty() && static_cast<unsigned char>(word.front()) < 0x80 &&
               !bookloom::is_letter(static_cast<unsigned char>(word.front())) &&
               !is_digit(word.front())) {
            word.remove_prefix(1);
        }
        if (word.empty()) continue;
        ++words;
        if (bookloom::is_lower(first_code_point(word))) {
            const std::string_view bare = leading_word(word);
            if (first && !(separated && is_small_title_word(bare))) return false;
            if (!is_small_title_word(bare)) ++lower_words;
        }
        first = false;
    }
    if (!separated) return lower_words == 0;
    // After a chapter word, its number and a stop, a title may be in sentence case ("A public
    // place."), as long as it starts with a capital.
    if (!strict_case) return true;
    return lower_words <= (words >= 6 ? 1 : 0);
}

std::string_view strip_final_stop(std::string_view t) {
    if (!t.empty() && (t.back() == '.' || t.back() == ':')) t.remove_suffix(1);
    return t;
}

std::optional<Heading> bare_number(std::string_view t) {
    t = strip_final_stop(t);
    if (t.empty() || t.size() > 12) return std::nullopt;
    if (std::all_of(t.begin(), t.end(), is_digit)) {
        if (t.size() > 3) return std::nullopt;
        int value = 0;
        for (char c : t) value = value * 10 + (c - '0');
        return Heading{HeadingRank::Bare, "#", value, false};
    }
    if (const int value = roman_value(t); value > 0) {
        return Heading{HeadingRank::Bare, "#", value, false};
    }
    return std::nullopt;
}

std::optional<Heading> numbered_title(std::string_view t);
std::optional<Heading> shaped_heading(std::string_view t);
std::optional<Heading> any_language_heading(std::string_view t);
std::string_view without_emphasis(std::string_view t);
std::string_view without_marks(std::string_view t);
std::optional<Heading> learned_heading(std::string_view t);
std::optional<Heading> numbered_name(std::string_view t);

}  // namespace

bool is_small_title_word(std::string_view word) {
    return std::find(kSmallWords.begin(), kSmallWords.end(), word) != kSmallWords.end();
}

std::optional<Heading> classify_heading(std::string_view t, bool learn) {
    if (t.empty() || t.size() > 4 * kLongestHeading) return std::nullopt;
    // Speech: no rule below reads a number or a heading word behind a double quotation mark, and
    // a novel has thousands of such lines standing alone.
    if (t.front() == '"' || t.starts_with("\xE2\x80\x9C") || t.starts_with("\xC2\xAB") ||
        t.starts_with("\xE2\x80\x9E")) {  // “ « „
        return std::nullopt;
    }
    if (t.size() > kLongestHeading) {
        // Letters of two or three bytes (Cyrillic, Greek) make a heading no longer to read.
        if (!learn) return std::nullopt;
        std::size_t letters = 0;
        for (std::size_t i = 0; i < t.size(); ++letters) (void)next_code_point(t, i);
        if (letters > kLongestHeading) return std::nullopt;
    }
    if (auto heading = shaped_heading(t)) return heading;
    if (auto heading = any_language_heading(t)) return heading;
    if (!learn) return std::nullopt;
    const std::string decoded = decode_line(t);
    const std::string_view plain = without_emphasis(decoded);
    if (plain.empty()) return std::nullopt;
    if (plain.size() != decoded.size()) {
        if (auto heading = shaped_heading(plain)) return heading;
        if (auto heading = any_language_heading(plain)) return heading;
    }
    if (auto heading = learned_heading(plain)) return heading;
    // "IV(*)", "16 [1]", "XV*": a numeral with a mark.
    if (const std::string_view bare = without_marks(plain); bare.size() != plain.size()) {
        if (auto heading = shaped_heading(bare)) return heading;
        if (auto heading = any_language_heading(bare)) return heading;
    }
    return numbered_name(plain);
}

namespace {

// A heading known by its shape alone, in any language: a number by itself, or a number, a stop
// and a title.
std::optional<Heading> shaped_heading(std::string_view t) {
    if (auto bare = bare_number(t)) return bare;
    return numbered_title(t);
}

// "VII. THE ADVENTURE OF THE BLUE CARBUNCLE", "12. A TITLE": a number, a full stop, a title.
std::optional<Heading> numbered_title(std::string_view t) {
    std::size_t n = 0;
    // Digits or a Roman numeral, which is ASCII in any language.
    while (n < t.size() && (is_digit(t[n]) || (t[n] >= 'A' && t[n] <= 'Z'))) ++n;
    const std::string_view token = t.substr(0, n);
    if (n == 0 || n >= t.size() || t[n] != '.') return std::nullopt;
    int value = 0;
    if (std::all_of(token.begin(), token.end(), is_digit)) {
        if (token.size() > 3) return std::nullopt;
        for (char c : token) value = value * 10 + (c - '0');
    } else {
        value = roman_value(token);
    }
    const std::string_view title = trim_blanks(t.substr(n + 1));
    if (value == 0 || title.empty() || !bookloom::is_upper(first_code_point(title))) {
        return std::nullopt;
    }
    if (!is_title_rest(t.substr(n), true, true)) return std::nullopt;
    return Heading{HeadingRank::Numbered, "#", value, true};
}

// Splits off the first word of UTF-8 text: up to a blank, a no-break or an ideographic space.
std::string_view first_token(std::string_view text, std::string_view& rest) {
    std::size_t end = 0;
    while (end < text.size()) {
        if (is_blank(text[end])) break;
        if (text.substr(end).starts_with("\xC2\xA0") ||
            text.substr(end).starts_with("\xE3\x80\x80"))
            break;
        ++end;
    }
    rest = text.substr(end);
    return text.substr(0, end);
}

std::string_view skip_spaces(std::string_view text) {
    for (;;) {
        if (!text.empty() && is_blank(text.front())) {
            text.remove_prefix(1);
        } else if (text.starts_with("\xC2\xA0")) {
            text.remove_prefix(2);
        } else if (text.starts_with("\xE3\x80\x80")) {
            text.remove_prefix(3);
        } else {
            return text;
        }
    }
}

// A word without the stops, colons and footnote marks ("[1]", "*", "(*)", "†") printed after it;
// true in
// `stopped` when a stop or colon was there.
std::string_view bare_word(std::string_view word, bool& stopped) {
    stopped = false;
    for (;;) {
        if (word.ends_with(']')) {
            const auto open = word.rfind('[');
            if (open == std::string_view::npos || open == 0) return word;
            word = word.substr(0, open);
        } else if (word.size() > 3 && word.ends_with("(*)")) {
            word.remove_suffix(3);
        } else if (word.size() > 1 && word.back() == '*') {
            word.remove_suffix(1);
        } else if (word.size() > 3 &&
                   (word.ends_with("\xE2\x80\xA0") || word.ends_with("\xE2\x80\xA1"))) {  // † ‡
            word.remove_suffix(3);
        } else if (!word.empty() && (word.back() == '.' || word.back() == ':' ||
                                     word.back() == ',' || word.back() == ';')) {
            stopped = stopped || word.back() == '.' || word.back() == ':';
            word.remove_suffix(1);
        } else {
            return word;
        }
    }
}

// The number a word stands for: digits of any size a book reaches, a Roman numeral in one
// letter case, or a number word of any language; 0 for none.
int any_number(std::string_view word) {
    if (word.empty()) return 0;
    if (std::all_of(word.begin(), word.end(), is_digit)) {
        if (word.size() > 9) return 0;
        int value = 0;
        for (char c : word) value = value * 10 + (c - '0');
        return value;
    }
    if (word.size() <= 12) {
        if (const int value = roman_number(word); value > 0) return value;
    }
    if (word.size() > 40) return 0;
    if (const auto n = number_word(fold(word))) return n->value;
    return 0;
}

// What follows a heading's number in any language: nothing, a title after a stop or a dash,
// or a title in capitals. Prose (a lower-case run, a trailing comma) is none.
bool is_any_title_rest(std::string_view rest, bool stopped, bool lenient) {
    rest = skip_spaces(rest);
    if (rest.empty()) return true;
    // After a stop or a dash a title may wrap onto the next line, comma and all.
    if (stopped) return true;
    if (rest.front() == '-' || rest.starts_with("\xE2\x80\x94") || rest.starts_with("\xE2\x80\x93"))
        return true;
    if (rest.back() == ',' || rest.back() == ';') return false;
    if (lenient) return true;
    std::size_t i = 0;
    const char32_t first = next_code_point(rest, i);
    return bookloom::is_upper(first) || is_cjk(first);
}

// A frame around a number: 第十回, 第一章, 第三卷 (Chinese numerals or digits).
std::optional<Heading> framed_heading(std::string_view t) {
    constexpr std::string_view kOrdinalMark = "\xE7\xAC\xAC";  // 第
    if (!t.starts_with(kOrdinalMark)) return std::nullopt;
    std::size_t i = kOrdinalMark.size();
    while (i < t.size() && i < 40) {
        const std::size_t at = i;
        const char32_t c = next_code_point(t, i);
        std::string frame;
        append_utf8(frame, c);
        const auto word = heading_word(frame);
        if (!word || (word->kind != WordKind::Chapter && word->kind != WordKind::Part)) continue;
        const int value = chinese_number(t.substr(kOrdinalMark.size(), at - kOrdinalMark.size()));
        if (value <= 0) return std::nullopt;
        const std::string_view rest = t.substr(i);
        const std::string_view title = skip_spaces(rest);
        // The title follows a space or a mark, never the frame directly ("第一件，徑回").
        if (!title.empty() && title.size() == rest.size()) return std::nullopt;
        const HeadingRank rank =
            word->kind == WordKind::Part ? HeadingRank::Part : HeadingRank::Keyword;
        return Heading{rank, "\xE7\xAC\xAC" + frame, value, !title.empty()};
    }
    return std::nullopt;
}

// A number framed by marks: "-I-", "[ 1 ]", "— I —", "* 12 *".
std::optional<Heading> marked_number(std::string_view t) {
    const auto strip = [](std::string_view& text, bool front) {
        bool any = false;
        for (;;) {
            const std::string_view edge =
                front ? text.substr(0, std::min<std::size_t>(3, text.size()))
                      : text.substr(text.size() - std::min<std::size_t>(3, text.size()));
            if (text.empty()) return any;
            const char c = front ? text.front() : text.back();
            if (c == '-' || c == '[' || c == ']' || c == '(' || c == ')' || c == '*' || c == '.' ||
                c == '~' || c == '=' || c == '_' || is_blank(c)) {
                front ? text.remove_prefix(1) : text.remove_suffix(1);
                any = any || !is_blank(c);
            } else if (edge == "\xE2\x80\x94" || edge == "\xE2\x80\x93") {  // em, en dash
                front ? text.remove_prefix(3) : text.remove_suffix(3);
                any = true;
            } else {
                return any;
            }
        }
    };
    if (!strip(t, true) || !strip(t, false) || t.empty() || t.size() > 12) return std::nullopt;
    int value = 0;
    if (std::all_of(t.begin(), t.end(), is_digit)) {
        if (t.size() > 3) return std::nullopt;
        value = any_number(t);
    } else {
        value = roman_number(t);
    }
    if (value <= 0) return std::nullopt;
    return Heading{HeadingRank::Bare, "#", value, false};
}

// A mark printed apart after a numeral: "[1]", "(*)", "*", "†".
bool is_mark_token(std::string_view w) {
    if (w == "*" || w == "(*)" || w == "\xE2\x80\xA0" || w == "\xE2\x80\xA1") return true;
    return w.size() >= 3 && w.front() == '[' && w.back() == ']' &&
           std::all_of(w.begin() + 1, w.end() - 1, [](char c) { return is_digit(c) || c == '*'; });
}

struct FoundNumber {
    int value = 0;
    std::string_view rest;  // after the number and any mark
    bool stopped = false;   // a stop or colon closed it
    int other = 0;          // another reading of the word, see Heading::other_number
};

// The first word of `text` as a number is read: without the stops and marks after it, and
// without a title a dash joins to it ("ONE--The Old Buccaneer", "II—Name").
std::string_view number_token(std::string_view text, std::string_view& rest, bool& stopped) {
    const std::string_view start = skip_spaces(text);
    std::string_view raw = first_token(start, rest);
    for (const std::string_view dash : {"--", "\xE2\x80\x94", "\xE2\x80\x93"}) {
        if (const auto at = raw.find(dash); at != std::string_view::npos && at > 0) {
            raw = raw.substr(0, at);
            rest = start.substr(at);
        }
    }
    return bare_word(raw, stopped);
}

// The number opening `text`: digits, a Roman numeral, number words of up to four tokens
// ("VINTE E UM", "DWUDZIESTY PIERWSZY"), "the" and an ordinal, or a word for the last; a mark
// printed after it is passed over.
std::optional<FoundNumber> number_at(std::string_view text) {
    constexpr int kLongestPhrase = 4;
    constexpr std::size_t kLongestToken = 40;
    std::string_view rest;
    bool stopped = false;
    std::string_view token = number_token(text, rest, stopped);
    if (token.empty() || token.size() > kLongestToken) return std::nullopt;
    std::string key = fold(token);
    if (key == "THE" && !stopped) {  // "Chapter the First", "Chapter the Last"
        token = number_token(rest, rest, stopped);
        if (token.empty() || token.size() > kLongestToken) return std::nullopt;
        key = fold(token);
    }
    FoundNumber found{any_number(token), rest, stopped, 0};
    // An act and a scene in one number ("Scène 1.I."): the scene within its act, counted in
    // thousands per act so that each act's scenes run on and no two scenes are alike.
    if (found.value == 0) {
        if (const auto dot = token.find('.'); dot != std::string_view::npos && dot > 0) {
            const std::string_view act = token.substr(0, dot);
            const std::string_view scene = token.substr(dot + 1);
            const auto numeral = [](std::string_view w) {
                const bool digits =
                    !w.empty() && w.size() <= 3 && std::all_of(w.begin(), w.end(), is_digit);
                return digits ? any_number(w) : roman_number(w);
            };
            if (const int a = numeral(act), n = numeral(scene); a > 0 && n > 0) {
                found.value = a * 1000 + n;
            }
        }
    }
    if (found.value > 0 && !is_digit(token.front())) {
        if (const auto word = number_word(key)) found.other = word->other;
    }
    if (found.value == 0 && is_last_word(key)) found.value = kLastNumber;
    // Number words of several tokens; the longest that reads as a number wins. Only a word
    // that some number phrase goes on from is worth the next token.
    bool longer = false;
    if (!is_digit(token.front())) longer = spelt_number(number_key(key)).longer;
    std::string phrase = key;
    std::string_view after = rest;
    bool phrase_stopped = stopped;
    for (int n = 2; n <= kLongestPhrase && !phrase_stopped && longer; ++n) {
        std::string_view next_rest;
        bool next_stopped = false;
        const std::string_view next =
            bare_word(first_token(skip_spaces(after), next_rest), next_stopped);
        std::size_t at = 0;
        if (next.empty() || next.size() > kLongestToken ||
            !bookloom::is_letter(next_code_point(next, at))) {
            break;
        }
        phrase += ' ';
        phrase += fold(next);
        after = next_rest;
        phrase_stopped = next_stopped;
        const SpeltNumber spelt = spelt_number(number_key(phrase));
        if (spelt.value > 0) found = {spelt.value, after, phrase_stopped, spelt.other};
        longer = spelt.longer;
    }
    if (found.value == 0) return std::nullopt;
    if (!found.stopped) {
        std::string_view mark_rest;
        bool mark_stopped = false;
        const std::string_view mark =
            bare_word(first_token(skip_spaces(found.rest), mark_rest), mark_stopped);
        if (is_mark_token(mark)) found = {found.value, mark_rest, mark_stopped, found.other};
    }
    return found;
}

// A word that may head a family of its own: letters only, a capital first.
bool is_family_word(std::string_view word) {
    if (word.size() < 2 || word.size() > 40) return false;
    std::size_t i = 0;
    if (!bookloom::is_upper(next_code_point(word, i))) return false;
    while (i < word.size()) {
        if (!bookloom::is_letter(next_code_point(word, i))) return false;
    }
    return true;
}

// A heading of the family `key` learned from the book; the records say only which level a
// word they know stands for.
std::optional<Heading> family_heading(const std::string& key, const FoundNumber& number,
                                      std::string_view rest) {
    const auto word = heading_word(key);
    if (word && word->kind != WordKind::Chapter && word->kind != WordKind::Part) {
        return std::nullopt;
    }
    const HeadingRank rank =
        word && word->kind == WordKind::Part ? HeadingRank::Part : HeadingRank::Keyword;
    return Heading{rank, key, number.value, !skip_spaces(rest).empty(), !word, number.other};
}

// Any word and a number in any notation, either way round: "KAPITOLA 7", "ZORBLAT IV. Name",
// "BIRINCI BOLUM", "FØRSTE STYKKE", "LAST CHAPTER".
std::optional<Heading> learned_heading(std::string_view t) {
    std::string_view rest;
    bool stopped = false;
    const std::string_view first = bare_word(first_token(t, rest), stopped);
    if (first.empty()) return std::nullopt;
    if (!stopped && is_family_word(first) && any_number(first) == 0 && !is_last_word(fold(first))) {
        if (const auto number = number_at(rest);
            number && is_any_title_rest(number->rest, number->stopped, false)) {
            return family_heading(fold(first), *number, number->rest);
        }
        return std::nullopt;
    }
    // The number first, in words only: digits and numerals before a word are numbered titles.
    if (is_digit(first.front()) || roman_number(first) > 0) return std::nullopt;
    const auto number = number_at(t);
    if (!number || number->stopped) return std::nullopt;
    std::string_view after;
    bool after_stopped = false;
    const std::string_view word =
        bare_word(first_token(skip_spaces(number->rest), after), after_stopped);
    if (!is_family_word(word) || any_number(word) != 0) return std::nullopt;
    if (!after_stopped) {  // "SEKSTENDE VASHTU [1]."
        std::string_view mark_rest;
        bool mark_stopped = false;
        if (is_mark_token(bare_word(first_token(skip_spaces(after), mark_rest), mark_stopped))) {
            after = mark_rest;
            after_stopped = mark_stopped;
        }
    }
    if (!is_any_title_rest(after, after_stopped, false)) return std::nullopt;
    return family_heading(fold(word), *number, after);
}

// The line without the marks printed after its last word ("IV(*)", "16 [1]", "XV*").
std::string_view without_marks(std::string_view t) {
    for (;;) {
        t = trim_blanks(t);
        if (t.size() > 3 && t.ends_with("(*)")) {
            t.remove_suffix(3);
        } else if (t.size() > 1 && t.back() == '*') {
            t.remove_suffix(1);
        } else if (t.size() > 3 && (t.ends_with("\xE2\x80\xA0") || t.ends_with("\xE2\x80\xA1"))) {
            t.remove_suffix(3);
        } else if (t.ends_with(']') && t.rfind('[') != std::string_view::npos && t.rfind('[') > 0 &&
                   is_mark_token(t.substr(t.rfind('[')))) {
            t = t.substr(0, t.rfind('['));
        } else {
            return t;
        }
    }
}

// "1. Camí dona casa", "I: Řekl malá", "I -- CASA VERDE": a number, a stop, colon or dash, and
// a name starting with a capital, in any language. Whether such lines are chapters is left to
// their sequence and spacing, as for numbered titles.
std::optional<Heading> numbered_name(std::string_view t) {
    std::string_view rest;
    bool stopped = false;
    const std::string_view first = bare_word(first_token(t, rest), stopped);
    if (first.empty() || first.size() > 12) return std::nullopt;
    const bool arabic = std::all_of(first.begin(), first.end(), is_digit);
    const int value = arabic ? (first.size() <= 3 ? any_number(first) : 0) : roman_number(first);
    if (value <= 0) return std::nullopt;
    rest = skip_spaces(rest);
    if (!stopped) {
        // "35 [1] -- Name"
        std::string_view mark_rest;
        if (is_mark_token(bare_word(first_token(rest, mark_rest), stopped))) {
            rest = skip_spaces(mark_rest);
        } else {
            stopped = false;
        }
    }
    if (!stopped) {
        if (rest.starts_with("--")) {
            rest.remove_prefix(2);
        } else if (rest.starts_with("\xE2\x80\x94") || rest.starts_with("\xE2\x80\x93")) {
            rest.remove_prefix(3);
        } else {
            return std::nullopt;
        }
        rest = skip_spaces(rest);
    }
    std::size_t i = 0;
    if (rest.empty() || !bookloom::is_upper(next_code_point(rest, i))) return std::nullopt;
    return Heading{HeadingRank::Numbered, "#", value, true};
}

// "_Erster Streich._", "_MORGAX 3._": a heading set in emphasis marks, without them.
std::string_view without_emphasis(std::string_view t) {
    if (t.size() < 3 || t.front() != '_') return t;
    if (t.ends_with("_.")) {
        t.remove_suffix(2);
    } else if (t.ends_with('_')) {
        t.remove_suffix(1);
    } else {
        return t;
    }
    t.remove_prefix(1);
    return trim_blanks(t);
}

std::optional<Heading> any_language_heading(std::string_view raw) {
    if (auto marked = marked_number(raw)) return marked;
    const std::string decoded = decode_line(raw);
    const std::string_view t = decoded;
    if (auto framed = framed_heading(t)) return framed;

    std::string_view rest;
    bool stopped = false;
    const std::string_view first = bare_word(first_token(t, rest), stopped);
    if (first.empty() || first.size() > 40) return std::nullopt;
    std::string key = fold(first);
    // "THE PROLOGUE.", "The Afterword": a unit after the article.
    if (key == "THE" && !stopped) {
        std::string_view after_article;
        bool unit_stopped = false;
        const std::string_view unit =
            bare_word(first_token(skip_spaces(rest), after_article), unit_stopped);
        const auto meaning = heading_word(fold(unit));
        if (meaning && meaning->kind == WordKind::Unit && skip_spaces(after_article).empty()) {
            return Heading{HeadingRank::Unit, fold(unit), 0, true};
        }
        return std::nullopt;
    }
    const auto word = heading_word(key);
    // An unnumbered unit alone, or followed by its title ("楔子　張天師祈禳瘟疫").
    if (word && word->kind == WordKind::Unit) {
        const std::string_view after = skip_spaces(rest);
        if (after.empty()) return Heading{HeadingRank::Unit, key, 0, true};
        std::size_t i = 0;
        if (is_cjk(next_code_point(first, i)) && after.size() != rest.size()) {
            return Heading{HeadingRank::Unit, key, 0, true};
        }
        return std::nullopt;
    }
    std::string_view after_second;
    bool second_stopped = false;
    const std::string_view second =
        bare_word(first_token(skip_spaces(rest), after_second), second_stopped);
    if (word && (word->kind == WordKind::Chapter || word->kind == WordKind::Part)) {
        // "CHAPITRE PREMIER", "Canto Sétimo", "KSIĘGA PIÉRWSZA.", "Capítulo II. Que trata...",
        // "CAPÍTULO CIENTO VEINTIUNO", "CHAPTER XVIII(*) -- CONCERNING"
        if (stopped) return std::nullopt;
        const auto number = number_at(rest);
        if (!number || !is_any_title_rest(number->rest, number->stopped, false)) {
            return std::nullopt;
        }
        const HeadingRank rank =
            word->kind == WordKind::Part ? HeadingRank::Part : HeadingRank::Keyword;
        return Heading{rank,  key,          number->value, !skip_spaces(number->rest).empty(),
                       false, number->other};
    }
    // "1. La familio.", "16. Ĉagrenoj.": a number, a stop and a title closed by a stop, in any
    // language. Whether such lines are chapters is left to their sequence and spacing.
    if (stopped && !second.empty() && raw.size() <= 80 && t.back() == '.') {
        const bool arabic = std::all_of(first.begin(), first.end(), is_digit);
        const int value = arabic && first.size() <= 3 ? any_number(first) : roman_number(first);
        std::size_t i = 0;
        const std::string_view title = skip_spaces(rest);
        if (value > 0 && first.size() + 1 == t.size() - rest.size() &&
            bookloom::is_upper(next_code_point(title, i))) {
            return Heading{HeadingRank::Numbered, "#", value, true};
        }
        return std::nullopt;
    }
    // The number first: "ERSTES KAPITEL", "PRIMEIRA PARTE", "Segunda parte del ingenioso ...".
    if (const auto number = number_word(key); number && !stopped && !second.empty()) {
        const std::string second_key = fold(second);
        const auto kind = heading_word(second_key);
        if (!kind || kind->kind == WordKind::End || kind->kind == WordKind::Contents) {
            return std::nullopt;
        }
        // A numbered unit ("FIRST EPILOGUE: 1813 - 20") stands for a part, like the books
        // before it.
        const bool part = kind->kind == WordKind::Part || kind->kind == WordKind::Unit;
        // "ENSIMMÄINEN LUKU [1] -- Name": a mark after the word, as after a numeral.
        {
            std::string_view mark_rest;
            bool mark_stopped = false;
            const std::string_view mark =
                bare_word(first_token(skip_spaces(after_second), mark_rest), mark_stopped);
            if (is_mark_token(mark)) {
                after_second = mark_rest;
                second_stopped = second_stopped || mark_stopped;
            }
        }
        // A part's rest may run on in lower case, as a title does in these languages.
        if (!is_any_title_rest(after_second, second_stopped, part && raw.size() <= 80)) {
            return std::nullopt;
        }
        return Heading{part ? HeadingRank::Part : HeadingRank::Keyword,
                       second_key,
                       number->value,
                       !skip_spaces(after_second).empty(),
                       false,
                       number->other};
    }
    return std::nullopt;
}

}  // namespace

constexpr std::size_t kLongestQuoted = 200;

std::optional<std::string> HeadingPatterns::compile(const std::vector<std::string>& patterns) {
    compiled_.clear();
    RE2::Options options;
    options.set_max_mem(kMaxMemory);
    options.set_log_errors(false);  // the error is returned to the user instead
    // Byte by byte, as the book's text is handled: a windows-1252 line is no invalid UTF-8 that
    // "." could not cross, and a UTF-8 letter in a pattern still matches its own bytes.
    options.set_encoding(RE2::Options::EncodingLatin1);
    for (const auto& pattern : patterns) {
        const auto refuse = [&](const std::string& why) {
            compiled_.clear();
            // A pattern from a settings file may be huge; the message shows enough to find it.
            const bool cut = pattern.size() > kLongestQuoted;
            return "The heading pattern \"" + pattern.substr(0, kLongestQuoted) +
                   (cut ? "...\"" : "\"") + " is not a valid regular expression (" + why + ").";
        };
        // Parsing, unlike the compiled pattern, is not bounded by max_mem.
        if (pattern.size() > kLongestPattern) {
            return refuse("pattern too long: more than " + std::to_string(kLongestPattern) +
                          " bytes");
        }
        auto compiled = std::make_shared<const RE2>(pattern, options);
        if (!compiled->ok()) return refuse(compiled->error());
        compiled_.push_back(std::move(compiled));
    }
    return std::nullopt;
}

bool HeadingPatterns::matches(std::string_view trimmed) const {
    const re2::StringPiece line(trimmed.data(), trimmed.size());
    return std::any_of(compiled_.begin(), compiled_.end(),
                       [&](const auto& pattern) { return RE2::PartialMatch(line, *pattern); });
}

}  // namespace bookloom
