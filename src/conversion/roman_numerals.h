#pragma once

#include <array>
#include <string>
#include <string_view>

namespace bookloom {

// Entry n, 1..999, holds the upper-case Roman numeral of n; entries 0 and 1000 are empty.
using RomanTable = std::array<std::string, 1001>;

[[nodiscard]] RomanTable count_roman();

// The program-wide table, built on first use.
[[nodiscard]] const RomanTable& roman_numerals();

// n when `text` equals entry n of the table (1..999), else 0. Constant time: it parses the
// numeral and checks the canonical spelling instead of comparing with every entry.
[[nodiscard]] int roman_value(std::string_view text);

}  // namespace bookloom
