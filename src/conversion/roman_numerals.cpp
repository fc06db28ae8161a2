/*
 * Builds the table of Roman numerals 1 to 999 from one spelling per hundreds, tens and units
 * digit, and reads a numeral back against it. count_roman joins the three digit spellings for each
 * number, roman_numerals keeps a single built copy for the whole program, and roman_value parses a
 * text and then uses that table to turn down any spelling that is not the table's own.
 */
#include "conversion/roman_numerals.h"

namespace bookloom {
namespace {

constexpr std::array<std::string_view, 10> kHundreds = {"",  "C",  "CC",  "CCC",  "CD",
                                                        "D", "DC", "DCC", "DCCC", "CM"};
constexpr std::array<std::string_view, 10> kTens = {"",  "X",  "XX",  "XXX",  "XL",
                                                    "L", "LX", "LXX", "LXXX", "XC"};
constexpr std::array<std::string_view, 10> kUnits = {"",  "I",  "II",  "III",  "IV",
                                                     "V", "VI", "VII", "VIII", "IX"};

// A 0 marks any character that is not an upper-case Roman letter, which makes roman_value give 0
// for the whole text.
constexpr int digit_value(char c) {
    switch (c) {
        case 'I':
            return 1;
        case 'V':
            return 5;
        case 'X':
            return 10;
        case 'L':
            return 50;
        case 'C':
            return 100;
        case 'D':
            return 500;
        case 'M':
            return 1000;
        default:
            return 0;
    }
}

}  // namespace

RomanTable count_roman() {
    RomanTable table;
    for (int h = 0; h <= 9; ++h) {
        for (int t = 0; t <= 9; ++t) {
            for (int u = 0; u <= 9; ++u) {
                const int n = 100 * h + 10 * t + u;
                // Skipping 0 leaves entry 0 empty, as the table's type promises; entry 1000 is
                // never filled.
                if (n == 0) continue;
                table[n].append(kHundreds[h]).append(kTens[t]).append(kUnits[u]);
            }
        }
    }
    return table;
}

const RomanTable& roman_numerals() {
    static const RomanTable table = count_roman();
    return table;
}

int roman_value(std::string_view text) {
    // The longest entry, 888, has 12 characters; anything longer is no entry.
    if (text.empty() || text.size() > 12) return 0;
    int total = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int value = digit_value(text[i]);
        if (value == 0) return 0;
        const int next = i + 1 < text.size() ? digit_value(text[i + 1]) : 0;
        total += value < next ? -value : value;
    }
    // Non-canonical spellings (IIII, VX, ...) parse to some number whose entry differs.
    if (total < 1 || total > 999) return 0;
    // IIII parses to 4, but entry 4 is IV, so the comparison fails and the result is 0.
    return roman_numerals()[total] == text ? total : 0;
}

}  // namespace bookloom
