#pragma once

#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace bookloom {

// How strongly a heading line divides a book, strongest first.
enum class HeadingRank {
    Part,      // BOOK, VOLUME, PART, ACT, or an ordinal EPILOGUE: groups chapters
    Keyword,   // CHAPTER, SCENE, LETTER, ... with a number
    Numbered,  // a number, a full stop and a title: "VII. THE BLUE CARBUNCLE"
    Bare,      // a number alone: "I.", "  XIV", "12"
    Unit,      // an unnumbered unit of its own: PROLOGUE, EPILOGUE, FOOTNOTES
    Custom,    // matched by a pattern the user gave
    Listed,    // a title the book's contents list names, found again standing alone
};

// A line that a reader would take for a heading.
struct Heading {
    HeadingRank rank = HeadingRank::Keyword;
    std::string family;   // the keyword in capitals; "#" for Numbered and Bare lines
    int number = 0;       // the number it carries, 0 for none
    bool titled = false;  // the line carries a name of its own after the number
};

// The heading a trimmed line is, if any. A line of prose that merely begins with a heading word
// ("Chapter 9 is where...", "Book-keeping was...") is none.
[[nodiscard]] std::optional<Heading> classify_heading(std::string_view trimmed);

// True for words that may stand in lower case inside a title ("of", "the", "and", ...).
[[nodiscard]] bool is_small_title_word(std::string_view word);

// User heading patterns (ECMAScript regular expressions), matched against the trimmed line.
class HeadingPatterns {
  public:
    // Compiles every pattern; on the first invalid one returns a sentence saying which and why.
    [[nodiscard]] std::optional<std::string> compile(const std::vector<std::string>& patterns);
    [[nodiscard]] bool empty() const { return compiled_.empty(); }
    [[nodiscard]] bool matches(std::string_view trimmed) const;

  private:
    std::vector<std::regex> compiled_;
};

}  // namespace bookloom
