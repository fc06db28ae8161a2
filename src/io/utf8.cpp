#include "io/utf8.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>

namespace bookloom {
namespace {

// windows-1252 0x80..0x9F; the five unassigned bytes stand for themselves.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// Base capitals of U+00C0..U+00FF and U+0100..U+017F, one entry per code point.
constexpr std::array<std::string_view, 64> kLatin1Base = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",
    "D", "N", "O", "O", "O", "O", "O",  "",  "O", "U", "U", "U", "U", "Y", "TH", "SS",
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",
    "D", "N", "O", "O", "O", "O", "O",  "",  "O", "U", "U", "U", "U", "Y", "TH", "Y"};
constexpr std::string_view kLatinExtABase =
    "AAAAAACCCCCCCCDDDDEEEEEEEEEEGGGGGGGGHHHHIIIIIIIIIIJJJJKKKLLLLLLLLLLNNNNNNNNNOOOOOOOORRRRRRSS"
    "SSSSSSTTTTTTUUUUUUUUUUUUWWYYYZZZZZZS";

}  // namespace

char32_t next_code_point(std::string_view text, std::size_t& i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    std::size_t extra = 0;
    char32_t code = 0;
    char32_t min = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1, code = c & 0x1Fu, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2, code = c & 0x0Fu, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3, code = c & 0x07u, min = 0x10000;
    }
    bool valid = extra > 0;
    for (std::size_t k = 1; valid && k <= extra; ++k) {
        if (i + k >= text.size()) {
            valid = false;
            break;
        }
        const auto d = static_cast<unsigned char>(text[i + k]);
        if (!is_continuation_byte(text[i + k])) valid = false;
        code = (code << 6) | (d & 0x3Fu);
    }
    if (valid && code >= min && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
        i += extra + 1;
        return code;
    }
    ++i;
    return c < 0xA0 ? kCp1252High[c - 0x80] : c;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool is_wide(char32_t c) {
    // East Asian wide and full-width characters (Unicode's East_Asian_Width W and F), by the
    // ranges terminals use: Hangul Jamo, CJK and its punctuation, kana, Hangul syllables, CJK
    // compatibility, full-width forms and the supplementary ideographs.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

std::size_t text_width(std::string_view text, std::size_t most) {
    std::size_t width = 0;
    std::size_t i = 0;
    while (i < text.size() && width <= most) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            ++width;
        } else if (c >= 0xC2 && c <= 0xDF && i + 1 < text.size() &&
                   is_continuation_byte(text[i + 1])) {
            // Two bytes are never a wide character: accented Latin, Greek, Cyrillic.
            i += 2;
            ++width;
        } else {
            width += is_wide(next_code_point(text, i)) ? 2 : 1;
        }
    }
    return width;
}

bool fits_width(std::string_view text, std::size_t most) {
    if (text.size() <= most) return true;
    // Prose is mostly ASCII: a text whose first most + 1 bytes are is too wide, without counting.
    unsigned char high = 0;
    for (std::size_t k = 0; k <= most; ++k) high |= static_cast<unsigned char>(text[k]);
    if (high < 0x80) return false;
    // Every character takes a column at least and starts with a byte that continues none: prose
    // with a few curly quotes has more such bytes than columns and is too wide, without decoding.
    const std::size_t window = std::min(text.size(), 4 * (most + 1));
    std::size_t starts = 0;
    for (std::size_t k = 0; k < window; ++k) {
        starts += !is_continuation_byte(text[k]);
    }
    return starts <= most && text_width(text, most) <= most;
}

std::string decode_line(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        // ASCII and valid UTF-8 decode to themselves and are copied a run at a time; only a byte
        // that starts no valid sequence is read as windows-1252.
        const std::size_t run = i;
        while (i < bytes.size()) {
            if (static_cast<unsigned char>(bytes[i]) < 0x80) {
                ++i;
                continue;
            }
            std::size_t next = i;
            (void)next_code_point(bytes, next);
            if (next == i + 1) break;
            i = next;
        }
        out.append(bytes.substr(run, i - run));
        if (i < bytes.size()) append_utf8(out, next_code_point(bytes, i));
    }
    return out;
}

bool is_cjk(char32_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF);
}

bool is_upper(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z';
    if (c >= 0xC0 && c <= 0xDE) return c != 0xD7;
    if (c >= 0x100 && c <= 0x137) return c % 2 == 0;
    if (c >= 0x139 && c <= 0x148) return c % 2 == 1;
    if (c >= 0x14A && c <= 0x177) return c % 2 == 0;
    if (c == 0x178) return true;
    if (c >= 0x179 && c <= 0x17E) return c % 2 == 1;
    if (c >= 0x391 && c <= 0x3A9) return c != 0x3A2;
    if (c >= 0x400 && c <= 0x42F) return true;
    return c >= 0x180 && c < 0x2000 && u_isupper(static_cast<UChar32>(c));
}

bool is_lower(char32_t c) {
    if (c < 0x80) return c >= 'a' && c <= 'z';
    if (c >= 0xDF && c <= 0xFF) return c != 0xF7;
    if (c >= 0x100 && c <= 0x17F) return !is_upper(c);
    if (c >= 0x3AC && c <= 0x3CE) return true;
    if (c >= 0x430 && c <= 0x45F) return true;
    return c >= 0x180 && c < 0x2000 && u_islower(static_cast<UChar32>(c));
}

bool is_letter(char32_t c) { return is_upper(c) || is_lower(c) || is_cjk(c); }

namespace {

// Letters past the ranges above (Latin Extended-B, Greek with accents, Armenian, ...): ICU's
// capital, without the marks its canonical decomposition adds.
char32_t folded_letter(char32_t c) {
    const auto upper = static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString parts;
    if (U_FAILURE(status) || !nfd->getDecomposition(static_cast<UChar32>(upper), parts)) {
        return upper;
    }
    return static_cast<char32_t>(parts.char32At(0));
}

}  // namespace

std::string fold(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        if (const char a = utf8[i]; static_cast<unsigned char>(a) < 0x80) {
            out += a >= 'a' && a <= 'z' ? static_cast<char>(a - 32) : a;
            ++i;
            continue;
        }
        const char32_t c = next_code_point(utf8, i);
        if (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) {
            out += kLatin1Base[c - 0xC0];
        } else if (c == 0x152 || c == 0x153) {
            out += "OE";
        } else if (c >= 0x100 && c <= 0x17F) {
            out += kLatinExtABase[c - 0x100];
        } else if (c >= 0x430 && c <= 0x44F) {
            append_utf8(out, c - 0x20);
        } else if (c == 0x401 || c == 0x451) {
            append_utf8(out, 0x415);  // Ё reads as Е, as most texts print it
        } else if (c >= 0x450 && c <= 0x45F) {
            append_utf8(out, c - 0x50);
        } else if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) {
            append_utf8(out, c - 0x20);
        } else if (c >= 0x180 && c < 0x2000 && u_isalpha(static_cast<UChar32>(c))) {
            append_utf8(out, folded_letter(c));
        } else {
            append_utf8(out, c);
        }
    }
    return out;
}

std::size_t whole_characters(std::string_view text, std::size_t from, std::size_t most) {
    if (text.size() - from <= most) return text.size() - from;
    std::size_t take = most;
    while (take > 0 && is_continuation_byte(text[from + take])) --take;
    return take > 0 ? take : most;
}

}  // namespace bookloom
