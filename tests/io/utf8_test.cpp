/*
 * Exercises the text helpers. fold maps text to unaccented capitals; is_letter, is_upper and
 * is_lower classify code points; decode_line turns 8-bit lines into UTF-8; next_code_point steps
 * through UTF-8. text_width and fits_width count printed columns, where wide characters take two.
 */
#include "io/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace bookloom {
namespace {

// Folding can lengthen the text, as a ligature or sharp s becomes two capitals. Text without case,
// and empty text, passes through unchanged.
TEST(Utf8, FoldsToCapitalsWithoutAccentsInLatinAndCyrillic) {
    struct Case {
        const char* text;
        const char* folded;
    };
    const Case cases[] = {
        {"Première", "PREMIERE"}, {"KSIĘGA PIÉRWSZA.", "KSIEGA PIERWSZA."},
        {"ĉapitro", "CAPITRO"},   {"fünftes", "FUNFTES"},
        {"Œuvre", "OEUVRE"},      {"Straße", "STRASSE"},
        {"глава", "ГЛАВА"},       {"Ёлка", "ЕЛКА"},
        {"第十回", "第十回"},     {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(fold(c.text), c.folded) << c.text;
}

// An ideograph counts as a letter that is neither upper nor lower case. Digits and punctuation are
// not letters.
TEST(Utf8, LetterAndCaseTestsKnowAccentedAndCyrillicLetters) {
    struct Case {
        char32_t c;
        bool letter;
        bool upper;
        bool lower;
    };
    const Case cases[] = {
        {U'A', true, true, false},        {U'z', true, false, true},   {U'É', true, true, false},
        {U'é', true, false, true},        {U'Ĉ', true, true, false},   {U'ŭ', true, false, true},
        {U'Ł', true, true, false},        {U'ł', true, false, true},   {U'Д', true, true, false},
        {U'д', true, false, true},        {U'第', true, false, false}, {U'7', false, false, false},
        {U'\u00D7', false, false, false},  // multiplication sign
        {U'\u2014', false, false, false},  // em dash
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_letter(c.c), c.letter) << static_cast<unsigned>(c.c);
        EXPECT_EQ(is_upper(c.c), c.upper) << static_cast<unsigned>(c.c);
        EXPECT_EQ(is_lower(c.c), c.lower) << static_cast<unsigned>(c.c);
    }
}

TEST(Utf8, AnEightBitLineDecodesAsWindows1252AndUtf8StaysAsItIs) {
    EXPECT_EQ(decode_line("CHAPITRE PREMI\xC8RE"), "CHAPITRE PREMIÈRE");
    EXPECT_EQ(decode_line("\x93Tiger!\x94 \x97 \x80"), "“Tiger!” — €");
    EXPECT_EQ(decode_line("Première"), "Première");
    // A sequence cut short is not UTF-8: its bytes read one by one.
    EXPECT_EQ(decode_line("\xC3"), "Ã");
    EXPECT_EQ(decode_line("a\xE2\x80"), "aâ€");
    // One stray 8-bit byte among UTF-8: only that byte is read as windows-1252.
    EXPECT_EQ(decode_line("“Première” \x97 ça"), "“Première” — ça");
    // The index is passed by reference and moves past the whole sequence, 4 bytes for a four-byte
    // character.
    std::size_t i = 0;
    EXPECT_EQ(next_code_point("\xF0\x9F\x98\x80", i), U'\U0001F600');
    EXPECT_EQ(i, 4u);
}

// Latin, Cyrillic and Greek take one column per character, and ideographs take two. In the mixed
// halfwidth and fullwidth case, one plus two gives 3. An 8-bit line is counted by its decoded
// characters, five here.
TEST(Utf8, WidthCountsCharactersAsPrinted) {
    struct Case {
        const char* text;
        std::size_t width;
    };
    const Case cases[] = {
        {"Chapter", 7},
        {"Глава", 5},
        {"Κεφάλαιο", 8},
        {"第一章", 6},
        {"ｶ１", 3},
        {"\xE9t\xE9 \x97", 5},    // windows-1252
        {"\xF0\xA0\x80\x80", 2},  // a supplementary ideograph
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(text_width(c.text), c.width) << c.text;
    // Counting stops one past the most asked for.
    EXPECT_EQ(text_width("abcdefgh", 3), 4u);
    EXPECT_EQ(text_width("Глава", 2), 3u);
}

// Each pair sits exactly at 60 columns and one column past. The cases are 60 ASCII or Cyrillic
// letters, 30 ideographs, 58 letters inside two quote marks, and four 8-bit bytes plus 56 letters.
// A 300-column line is included too, so fits_width must agree with text_width on both sides of the
// bound.
TEST(Utf8, FitsWidthAgreesWithTheWidthAtItsBounds) {
    const std::string ascii(60, 'a');
    std::string cyrillic;
    for (int k = 0; k < 60; ++k) cyrillic += "д";
    std::string ideographs;
    for (int k = 0; k < 30; ++k) ideographs += "章";
    const std::string quoted = "“" + std::string(58, 'a') + "”";
    for (const std::string& text :
         {ascii, ascii + "b", cyrillic, cyrillic + "д", ideographs, ideographs + "章", quoted,
          quoted + "a", std::string("\xE9t\xE9 ") + std::string(56, 'a'), std::string(300, 'a')}) {
        EXPECT_EQ(fits_width(text, 60), text_width(text) <= 60) << text;
    }
}

}  // namespace
}  // namespace bookloom
