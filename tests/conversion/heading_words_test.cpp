/*
 * Checks how single lines are classified as headings: per-language tables of real heading lines
 * and look-alike prose go through classify_heading, which must give the expected rank and number.
 * Further tests cover the shared pieces behind it. The language records must add only numbers that
 * the spell-out rules read wrongly or not at all, fold and number_key feed spelt_number and
 * number_word, chinese_number reads Chinese numerals, and language_code maps language names. The
 * last test passes true to classify_heading, the mode the whole-book scan uses, where a word in no
 * record can still head chapters and each result reports its family and whether it was learned.
 */
#include "conversion/heading_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/headings.h"
#include "conversion/number_words.h"
#include "io/utf8.h"

namespace bookloom {
namespace {

// One line to classify: an empty rank means classify_heading must return nothing, and number stays
// 0 for headings such as an epilogue that carry no number.
struct Case {
    const char* line;
    std::optional<HeadingRank> rank;  // none: not a heading
    int number = 0;
};
// Short aliases keep the tables below to one case per line.
constexpr auto K = HeadingRank::Keyword;
constexpr auto P = HeadingRank::Part;
constexpr auto U = HeadingRank::Unit;
constexpr auto N = HeadingRank::Numbered;

// One table per language record: its headings as books print them, and prose that only begins
// like one.
const std::map<std::string_view, std::vector<Case>> kTables = {
    {"en",
     {{"CHAPTER XLII.", K, 42},
      {"Chapter 12000", K, 12000},
      {"SEVENTH CHAPTER", K, 7},
      {"BOOK THE FIRST", P, 1},
      {"EPILOGUE", U, 0},
      {"-I-", HeadingRank::Bare, 1},
      {"[ 12 ]", HeadingRank::Bare, 12},
      {"— IV —", HeadingRank::Bare, 4},
      {"- I said -", std::nullopt},
      {"Chapter 9 is where the story turns.", std::nullopt}}},
    {"de",
     {{"ERSTES KAPITEL", K, 1},
      {"Siebentes Kapitel", K, 7},
      {"FÜNFTES KAPITEL", K, 5},
      {"Zweiter Teil", P, 2},
      {"KAPITEL 3", K, 3},
      {"NACHWORT", std::nullopt},
      {"Kapitel drei war zu lang, sagte er.", std::nullopt}}},
    {"fr",
     {{"CHAPITRE PREMIER", K, 1},
      {"CHAPITRE XXII[1].", K, 22},
      {"VOLUME SECOND", P, 2},
      {"Livre troisième", P, 3},
      {"Deuxième partie", P, 2},
      {"FIN", std::nullopt},
      {"Chapitre deux fois lu, il partit.", std::nullopt}}},
    {"es",
     {{"Capítulo primero. Que trata de la condición y ejercicio del famoso hidalgo", K, 1},
      {"Primera parte del ingenioso hidalgo don Quijote de la Mancha", P, 1},
      {"CAPÍTULO DÉCIMO", K, 10},
      {"Tercera jornada", P, 3}}},
    {"it",
     {{"CAPITOLO PRIMO.", K, 1},
      {"Canto decimoquinto", K, 15},
      {"PARTE SECONDA", P, 2},
      {"Libro terzo", P, 3}}},
    {"pt",
     {{"Canto Sétimo", K, 7},
      {"PRIMEIRA PARTE", P, 1},
      {"CONCLUSÃO", U, 0},
      {"Capítulo vigésimo", K, 20},
      {"FIM DA PRIMEIRA PARTE", std::nullopt}}},
    {"nl",
     {{"EERSTE HOOFDSTUK[1]", K, 1},
      {"VYFDE HOOFDSTUK", K, 5},
      {"TWINTIGSTE HOOFDSTUK", K, 20},
      {"Tweede deel", P, 2}}},
    {"pl",
     {{"KSIĘGA PIÉRWSZA.", P, 1},
      {"KSIĘGA PIERWSZA", P, 1},
      {"Rozdział trzeci", K, 3},
      {"CZĘŚĆ DRUGA", P, 2}}},
    {"eo", {{"ĈAPITRO 3", K, 3}, {"Unua parto", P, 1}, {"16. Ĉagrenoj.", N, 16}}},
    {"sv", {{"FÖRSTA KAPITLET", K, 1}, {"Kapitel 4", K, 4}, {"Del 2", P, 2}}},
    {"da", {{"FØRSTE KAPITEL", K, 1}, {"Tredje Del", P, 3}}},
    {"no", {{"ANDRE KAPITTEL", K, 2}, {"Kapittel 7", K, 7}}},
    {"fi", {{"ENSIMMÄINEN LUKU", K, 1}, {"Toinen osa", P, 2}, {"LUKU 5", K, 5}}},
    {"ru",
     {{"ГЛАВА ПЕРВАЯ", K, 1},
      {"Глава XII", K, 12},
      {"ЧАСТЬ ВТОРАЯ", P, 2},
      {"Книга третья", P, 3},
      {"ЭПИЛОГ", U, 0}}},
    {"zh",
     {{"第一回　王教頭私走延安府　九紋龍大鬧史家村", K, 1},
      {"第七十回", K, 70},
      {"第一百零八回", K, 108},
      {"第三卷", P, 3},
      {"楔子　張天師祈禳瘟疫", U, 0},
      {"第一件，徑回，", std::nullopt}}},
    {"ja", {{"第十二章", K, 12}, {"第二部", P, 2}, {"序章", U, 0}}},
};

// Every language record must have a table here, though an extra table with no record would pass.
TEST(HeadingWords, EveryLanguageRecordHasItsTable) {
    for (const auto& language : heading_languages()) {
        EXPECT_TRUE(kTables.contains(language.code)) << language.code;
    }
}

// The ASSERT on presence ends the whole test at the first line that is wrongly taken or missed.
// Rank and number are compared only when a heading is found.
TEST(HeadingWords, EachLanguagesHeadingsAreKnownAndItsProseIsNot) {
    for (const auto& [code, cases] : kTables) {
        for (const auto& c : cases) {
            const auto heading = classify_heading(c.line);
            ASSERT_EQ(heading.has_value(), c.rank.has_value()) << code << ": " << c.line;
            if (!heading) continue;
            EXPECT_EQ(heading->rank, *c.rank) << code << ": " << c.line;
            EXPECT_EQ(heading->number, c.number) << code << ": " << c.line;
        }
    }
}

// The records add to the spell-out rules only what they lack or read otherwise: each listed
// form has at least one spelling the rules do not read as its number.
TEST(HeadingWords, RecordsListOnlyNumbersTheSpellOutRulesLack) {
    // Splits a list on single spaces and skips the empty pieces double spaces leave. Once at
    // passes the end, the loop stops, so "one  two" gives one and two.
    const auto words = [](std::string_view list, auto&& f) {
        for (std::size_t at = 0; at < list.size();) {
            const std::size_t end = std::min(list.find(' ', at), list.size());
            if (end > at) f(list.substr(at, end - at));
            at = end + 1;
        }
    };
    for (const auto& language : heading_languages()) {
        // The index into numbers is the value its forms stand for; index 0 is skipped.
        for (int n = 1; n < static_cast<int>(language.numbers.size()); ++n) {
            words(language.numbers[static_cast<std::size_t>(n)], [&](std::string_view form) {
                std::vector<std::string> spellings;
                // A form ending in an asterisk is a stem: it yields one spelling per entry of the
                // record's endings, with stem and ending each folded.
                if (form.ends_with('*')) {
                    words(language.endings, [&](std::string_view e) {
                        spellings.push_back(fold(form.substr(0, form.size() - 1)) + fold(e));
                    });
                } else {
                    spellings.push_back(fold(form));
                }
                // The form is justified if any spelling is read by the spell-out rules as a
                // different value, 0 included.
                const bool adds = std::any_of(spellings.begin(), spellings.end(), [&](auto& s) {
                    return spelt_number(number_key(s)).value != n;
                });
                EXPECT_TRUE(adds) << language.code << ": " << form;
            });
        }
    }
}

// A single-byte encoded line must still give Part 3, like its UTF-8 counterpart in the French
// table.
TEST(HeadingWords, AWindows1252LineIsMatchedOnItsCharacters) {
    const auto heading = classify_heading("Livre troisi\xE8me");
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->rank, HeadingRank::Part);
    EXPECT_EQ(heading->number, 3);
}

TEST(HeadingWords, ChineseNumeralsAndLanguageNames) {
    // Numerals combine multiplier and unit: 二十三 is 2 × 10 + 3, and 零 marks a gap, as in 一百零八.
    EXPECT_EQ(chinese_number("一"), 1);
    EXPECT_EQ(chinese_number("十"), 10);
    EXPECT_EQ(chinese_number("二十三"), 23);
    EXPECT_EQ(chinese_number("一百零八"), 108);
    EXPECT_EQ(chinese_number("兩千"), 2000);
    // Arabic digits are read as they are.
    EXPECT_EQ(chinese_number("12"), 12);
    // A character that is not a numeral, or empty input, gives 0.
    EXPECT_EQ(chinese_number("件"), 0);
    EXPECT_EQ(chinese_number(""), 0);
    EXPECT_EQ(language_code("French"), "fr");
    // Language names match regardless of case.
    EXPECT_EQ(language_code("german"), "de");
    // A name with no record gives an empty code.
    EXPECT_EQ(language_code("Klingon"), "");
}

}  // namespace
}  // namespace bookloom

namespace bookloom {
namespace {

// spelt_number reads the key of a folded word from rules that cover any size and many languages,
// beyond the records. A value of 0 means the word is no number.
TEST(NumberWords, AnyLanguageAndSizeFromTheSpellOutRules) {
    struct Spelt {
        const char* word;  // as a book prints it
        int value;         // 0: no number
    };
    const Spelt cases[] = {
        {"VINGT-DEUXIÈME", 22},     // past the records' twenty
        {"Einundzwanzigstes", 21},  // an ordinal's case ending
        {"veintiuno", 21},          // lower case
        {"ciento veintiuno", 121},  // a phrase of words
        {"DWADZIEŚCIA JEDEN", 21},  // Polish: two words
        {"BİRİNCİ", 1},             // Turkish: in no record
        {"ΤΡΊΤΟ", 3},               // Greek, accents folded
        {"novecentos e noventa e nove", 999},
        {"MAISON", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        // Words are folded, then keyed, then looked up, the same order as in
        // RecordsListOnlyNumbersTheSpellOutRulesLack.
        EXPECT_EQ(spelt_number(number_key(fold(c.word))).value, c.value) << c.word;
    }
    // The rules are expected to hold more than 100000 spellings.
    EXPECT_GT(spelt_number_count(), 100'000u);
    // Spanish TRECE and Croatian TREĆE fold alike: the other reading is kept for the sequence.
    const auto trece = number_word(fold("TREĆE"));
    ASSERT_TRUE(trece);
    EXPECT_EQ(trece->value, 13);
    EXPECT_EQ(trece->other, 3);
    // A phrase that goes on: "VINTE" opens "VINTE E UM".
    EXPECT_TRUE(spelt_number(number_key(fold("vinte"))).longer);
    EXPECT_FALSE(spelt_number(number_key(fold("vinte e um"))).longer);
    // Digits written one by one, ○ for the zero.
    EXPECT_EQ(chinese_number("一○八"), 108);
}

// In the learning mode, classify_heading(line, true) accepts any heading word before or after a
// number in any notation. family is the folded heading word, or # for a bare number, and learned
// is true only for words no record holds.
TEST(LearnedHeadings, AnyWordAndANumberInAnyNotation) {
    struct Learned {
        const char* line;
        std::optional<HeadingRank> rank;  // none: not a heading
        int number = 0;
        // Defaults cover the non-heading cases, where no field past rank is checked.
        const char* family = "";
        bool learned = false;
    };
    const Learned cases[] = {
        {"KAPITOLA 7", K, 7, "KAPITOLA", true},
        {"ZORBLAT XV. The Pond", K, 15, "ZORBLAT", true},
        {"Розділ 5 -- НАД ЧУВ ЗЕЛЕНА,", K, 5, "РОЗДІЛ", true},  // a wrapped title
        {"BİRİNCİ BÖLÜM", K, 1, "BOLUM", true},
        {"_Erster Streich._", K, 1, "STREICH", true},
        {"CHAPTER XVIII(*) -- CONCERNING", K, 18, "CHAPTER", false},
        {"ГЛАВА VII [1]", K, 7, "ГЛАВА", false},
        {"ENSIMMÄINEN LUKU [1] -- Ja vanha", K, 1, "LUKU", false},
        {"Chapter the Last", K, kLastNumber, "CHAPTER", false},
        {"LAST CHAPTER", K, kLastNumber, "CHAPTER", false},
        {"CAPÍTULO CIENTO VEINTIUNO", K, 121, "CAPITULO", false},
        {"I: Řekl malá", N, 1, "#", false},
        {"35 [1] -- Femeia ea", N, 35, "#", false},
        {"IV(*)", HeadingRank::Bare, 4, "#", false},
        {"Kapitola 7 was where it began", std::nullopt},
        {"The house was old", std::nullopt},
        {"Room 123456789012", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto heading = classify_heading(c.line, true);
        ASSERT_EQ(heading.has_value(), c.rank.has_value()) << c.line;
        if (!heading) continue;
        EXPECT_EQ(heading->rank, *c.rank) << c.line;
        EXPECT_EQ(heading->number, c.number) << c.line;
        EXPECT_EQ(heading->family, c.family) << c.line;
        EXPECT_EQ(heading->learned, c.learned) << c.line;
    }
    // An ordinal before a word in no record.
    const auto stykke = classify_heading("FØRSTE STYKKE", true);
    ASSERT_TRUE(stykke);
    EXPECT_EQ(stykke->family, "STYKKE");
    EXPECT_EQ(stykke->number, 1);
    EXPECT_TRUE(stykke->learned);
    // Only the whole-book scan learns: elsewhere a word in no record heads nothing.
    EXPECT_FALSE(classify_heading("KAPITOLA 7"));
}

}  // namespace
}  // namespace bookloom
