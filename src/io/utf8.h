#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bookloom {

// Character tests and case folding on UTF-8 text, for matching book text against heading words
// in any language. The book's bytes are never changed: these work on copies.

// A byte inside a multi-byte UTF-8 sequence, never the start of a character.
[[nodiscard]] constexpr bool is_continuation_byte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

// The code point starting at text[i]; advances i past it. A byte that does not start a valid
// sequence is read as its windows-1252 character, so an 8-bit line decodes too.
[[nodiscard]] char32_t next_code_point(std::string_view text, std::size_t& i);

void append_utf8(std::string& out, char32_t c);

// The text's first code point (as next_code_point reads it), 0 for an empty text.
[[nodiscard]] inline char32_t first_code_point(std::string_view text) {
    std::size_t i = 0;
    return text.empty() ? 0 : next_code_point(text, i);
}

// The length of the well-formed UTF-8 sequence at p (whose first byte is not ASCII; `left`
// bytes from p on), or 0. Inline: the line table's validity pass calls it for every such byte.
inline std::size_t utf8_sequence_length(const unsigned char* p, std::size_t left) {
    const unsigned c = p[0];
    std::size_t extra = 0;
    unsigned min = 0;
    unsigned code = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1, min = 0x80, code = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2, min = 0x800, code = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3, min = 0x10000, code = c & 0x07u;
    } else {
        return 0;
    }
    if (extra >= left) return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        const unsigned d = p[k];
        if (!is_continuation_byte(static_cast<char>(d))) return 0;
        code = (code << 6) | (d & 0x3Fu);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return extra + 1;
}

// True for a character printed twice as wide as a Latin letter (CJK, kana, Hangul, full-width
// forms).
[[nodiscard]] bool is_wide(char32_t c);

// How wide the text is printed, in columns: one per character as next_code_point reads them (an
// 8-bit line byte by byte), two for a wide one; counted up to `most` + 1 at most. A line's
// length as a reader sees it, in any script.
[[nodiscard]] std::size_t text_width(std::string_view text, std::size_t most = SIZE_MAX);

// The text as UTF-8: a valid UTF-8 line as it is, any other line read as windows-1252.
[[nodiscard]] std::string decode_line(std::string_view bytes);

[[nodiscard]] bool is_letter(char32_t c);
[[nodiscard]] bool is_upper(char32_t c);
[[nodiscard]] bool is_lower(char32_t c);
[[nodiscard]] bool is_cjk(char32_t c);

// Whether the text is printed in at most `most` columns (text_width), told without decoding for
// a text of no more bytes, or of more characters: no text is wider than its bytes, or narrower
// than its characters.
[[nodiscard]] bool fits_width(std::string_view text, std::size_t most);

// The longest start of text[from, from + most) that ends at a character's start, so that no
// character is cut in two (all of it when shorter; `most` bytes when no start is found).
[[nodiscard]] std::size_t whole_characters(std::string_view text, std::size_t from,
                                           std::size_t most);

// Capitals without accents ("Première" -> "PREMIERE", "księga" -> "KSIEGA", "глава" ->
// "ГЛАВА"): the form heading words are compared in, so old and new spellings with or without
// accents meet.
[[nodiscard]] std::string fold(std::string_view utf8);

}  // namespace bookloom
