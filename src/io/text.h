#pragma once

#include <string_view>

namespace bookloom {

// Only the space character counts as a blank in book text; tabs stay.
[[nodiscard]] constexpr std::string_view trim_spaces(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Blanks and tabs around a value typed by a person (an answer, a settings value) do not count.
[[nodiscard]] constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }
[[nodiscard]] constexpr std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

// The first k characters, or the whole text when it is shorter.
[[nodiscard]] constexpr std::string_view first_chars(std::string_view text, std::size_t k) {
    return text.substr(0, k);
}

// Whether the text starts with `prefix`, ASCII letters in either case.
[[nodiscard]] constexpr bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (std::size_t n = 0; n < prefix.size(); ++n) {
        if (lower(text[n]) != lower(prefix[n])) return false;
    }
    return true;
}

// Number of space characters before the first other character.
[[nodiscard]] constexpr std::size_t leading_spaces(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? text.size() : first;
}

}  // namespace bookloom
