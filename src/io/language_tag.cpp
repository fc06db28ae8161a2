#include "io/language_tag.h"

#include <algorithm>
#include <vector>

namespace bookloom {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_alpha(c) || is_digit(c); }

bool all_of(std::string_view s, bool (*test)(char)) {
    return std::all_of(s.begin(), s.end(), test);
}
bool alpha(std::string_view s, std::size_t low, std::size_t high) {
    return s.size() >= low && s.size() <= high && all_of(s, is_alpha);
}
bool alnum(std::string_view s, std::size_t low, std::size_t high) {
    return s.size() >= low && s.size() <= high && all_of(s, is_alnum);
}
bool is_private_use_mark(std::string_view s) { return s == "x" || s == "X"; }

// The subtags from `at` on form a private use part ("x-" and one or more subtags).
bool private_use(const std::vector<std::string_view>& subtags, std::size_t at) {
    if (at >= subtags.size() || !is_private_use_mark(subtags[at]) || at + 1 >= subtags.size()) {
        return false;
    }
    for (std::size_t k = at + 1; k < subtags.size(); ++k) {
        if (!alnum(subtags[k], 1, 8)) return false;
    }
    return true;
}

}  // namespace

bool is_well_formed_language_tag(std::string_view tag) {
    std::vector<std::string_view> subtags;
    for (std::size_t start = 0;;) {
        const std::size_t dash = tag.find('-', start);
        const std::string_view subtag = tag.substr(start, dash - start);
        if (subtag.empty()) return false;  // "en-", "-en", "en--GB"
        subtags.push_back(subtag);
        if (dash == std::string_view::npos) break;
        start = dash + 1;
    }
    if (private_use(subtags, 0)) return true;

    std::size_t k = 0;
    const auto at_end = [&] { return k == subtags.size(); };
    // language: 2-3 letters with up to three 3-letter extended subtags, or 4-8 letters
    const std::string_view language = subtags[k++];
    if (!alpha(language, 2, 8)) return false;
    if (language.size() <= 3) {
        for (int extended = 0; extended < 3 && !at_end() && alpha(subtags[k], 3, 3); ++extended) {
            ++k;
        }
    }
    if (!at_end() && alpha(subtags[k], 4, 4)) ++k;  // script
    if (!at_end() &&
        (alpha(subtags[k], 2, 2) || (subtags[k].size() == 3 && all_of(subtags[k], is_digit)))) {
        ++k;  // region
    }
    // variants: 5-8 letters or digits, or a digit and three more
    while (!at_end() &&
           (alnum(subtags[k], 5, 8) ||
            (subtags[k].size() == 4 && is_digit(subtags[k][0]) && alnum(subtags[k], 4, 4)))) {
        ++k;
    }
    // extensions: a singleton other than x, then subtags of 2-8 letters or digits
    while (!at_end() && subtags[k].size() == 1 && is_alnum(subtags[k][0]) &&
           !is_private_use_mark(subtags[k])) {
        ++k;
        std::size_t taken = 0;
        while (!at_end() && alnum(subtags[k], 2, 8)) ++k, ++taken;
        if (taken == 0) return false;
    }
    return at_end() || private_use(subtags, k);
}

}  // namespace bookloom
