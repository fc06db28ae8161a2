#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace bookloom {

// The words books head their divisions with, one record per language. Adding a language is
// adding a record (and a row in its test). Words are written as books print them; they are
// compared folded (capitals without accents), so old spellings with or without accents meet.
// A list holds words separated by blanks; '_' joins the words of a phrase. In `numbers`, entry n
// lists the forms of n that the spell-out rules (number_words.h) lack or read as another number
// (old spellings: SIEBENTES); a form ending in '*' takes each of the record's `endings` (gender
// and case forms: PIERWSZY, PIERWSZA, PIERWSZE).
struct LanguageWords {
    std::string_view code;      // ISO 639-1
    std::string_view name;      // as an e-text's "Language:" line names it
    std::string_view chapters;  // a chapter's word: CHAPTER, KAPITEL, CANTO
    std::string_view parts;     // words that group chapters: BOOK, VOLUME, PART, ACT
    std::string_view units;     // unnumbered units with pages of their own: EPILOGUE
    std::string_view ends;      // end-matter words, never a chapter of their own: FIN, ENDE
    std::string_view contents;  // a contents list's heading: CONTENTS, INHALT
    std::string_view endings;   // endings of the forms marked '*'
    std::array<std::string_view, 21> numbers;
};

[[nodiscard]] std::span<const LanguageWords> heading_languages();

enum class WordKind { Chapter, Part, Unit, End, Contents };

// What a folded word is to a heading, and the language that says so.
struct WordMeaning {
    WordKind kind = WordKind::Chapter;
    std::string_view language;
};

struct NumberMeaning {
    int value = 0;
    std::string_view language;
    int other = 0;  // another number the word spells in another language (TRECE, TREĆE), or 0
};

// A folded word as a heading word, in any language.
[[nodiscard]] std::optional<WordMeaning> heading_word(std::string_view folded);
// A folded word (or hyphenated compound) as a number word, in any language.
[[nodiscard]] std::optional<NumberMeaning> number_word(std::string_view folded);
// True when the folded line heads end matter: notes, a glossary, an index, an appendix.
[[nodiscard]] bool is_end_matter(std::string_view folded_line);
// True for a folded word naming the last of a series ("LAST", "FINAL", "DERNIER").
[[nodiscard]] bool is_last_word(std::string_view folded);
// True when the folded line is a contents list's heading ("CONTENTS", "TABLE DES MATIERES").
[[nodiscard]] bool is_contents_heading(std::string_view folded_line);

// A number in Chinese numerals (一 .. 九, 十, 百, 千, 〇/零, 两), or in digits; 0 for none.
[[nodiscard]] int chinese_number(std::string_view utf8);

// The ISO 639-1 code for a language's name as an e-text names it ("French", "Français"); empty
// when unknown.
[[nodiscard]] std::string_view language_code(std::string_view name);

}  // namespace bookloom
