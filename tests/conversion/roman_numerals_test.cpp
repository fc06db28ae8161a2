/*
 * Checks the Roman numeral table from count_roman against fixed samples and its empty entries at 0
 * and 1000. Then checks that roman_value inverts every entry from 1 to 999 and returns 0 for
 * malformed, lower-case, padded or out-of-range text.
 */
#include "conversion/roman_numerals.h"

#include <gtest/gtest.h>

namespace bookloom {
namespace {

TEST(RomanNumerals, TableEntries) {
    const RomanTable table = count_roman();
    const std::pair<int, const char*> samples[] = {
        {1, "I"},        {4, "IV"},       {14, "XIV"},
        {40, "XL"},      {99, "XCIX"},    {300, "CCC"},
        {400, "CD"},     {444, "CDXLIV"}, {888, "DCCCLXXXVIII"},
        {999, "CMXCIX"},
    };
    for (const auto& [n, numeral] : samples) EXPECT_EQ(table[n], numeral) << n;
    EXPECT_EQ(table[0], "");
    EXPECT_EQ(table[1000], "");
}

// The constant-time look-up must agree with comparing against every entry.
TEST(RomanNumerals, LookupAgreesWithTable) {
    const RomanTable& table = roman_numerals();
    // Round trip over the whole range: each numeral must read back as its own index.
    for (int n = 1; n <= 999; ++n) EXPECT_EQ(roman_value(table[n]), n) << table[n];
    for (const char* text :
         {"",    "IIII", "VX", "IC", "XM",   "MM",   "M",   "i",   "I.",    " I",
          "IIV", "VV",   "LL", "DD", "CCCC", "XXXX", "CDD", "ABC", "XIIII", "IXI"}) {
        EXPECT_EQ(roman_value(text), 0) << text;
    }
}

}  // namespace
}  // namespace bookloom
