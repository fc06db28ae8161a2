#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bookloom {

// Character tests and case folding on UTF-8 text, for matching book text against heading words
// in any language. The book's bytes are never changed: these work on copies.

// The code point starting at text[i]; advances i past it. A byte that does not start a valid
// sequence is read as its windows-1252 character, so an 8-bit line decodes too.
[[nodiscard]] char32_t next_code_point(std::string_view text, std::size_t& i);

void append_utf8(std::string& out, char32_t c);

// The text as UTF-8: a valid UTF-8 line as it is, any other line read as windows-1252.
[[nodiscard]] std::string decode_line(std::string_view bytes);

[[nodiscard]] bool is_letter(char32_t c);
[[nodiscard]] bool is_upper(char32_t c);
[[nodiscard]] bool is_lower(char32_t c);
[[nodiscard]] bool is_cjk(char32_t c);

// Capitals without accents ("Première" -> "PREMIERE", "księga" -> "KSIEGA", "глава" ->
// "ГЛАВА"): the form heading words are compared in, so old and new spellings with or without
// accents meet.
[[nodiscard]] std::string fold(std::string_view utf8);

}  // namespace bookloom
