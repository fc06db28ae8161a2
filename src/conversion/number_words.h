#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bookloom {

// Numbers 1 to 999 spelt in words, in every language whose spell-out rules ICU carries (cardinal
// and ordinal, every gender, case and plural form), from a table generated at build time.

// A folded number word or phrase as the table keys it: hyphens, apostrophes and runs of blanks
// become one blank ("VINGT-ET-UN" -> "VINGT ET UN").
[[nodiscard]] std::string number_key(std::string_view folded);

struct SpeltNumber {
    int value = 0;        // the reading most rule sets give; 0 for no number word
    int other = 0;        // the next reading, for a word that folds alike in two languages; or 0
    bool longer = false;  // some number words go on from it ("VINTE" in "VINTE E UM")
};

// The number a key (see number_key) spells.
[[nodiscard]] SpeltNumber spelt_number(std::string_view key);

// How many words the table holds.
[[nodiscard]] std::size_t spelt_number_count();

}  // namespace bookloom
