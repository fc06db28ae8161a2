#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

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
    std::string family;    // the keyword in capitals; "#" for Numbered and Bare lines
    int number = 0;        // the number it carries, 0 for none
    bool titled = false;   // the line carries a name of its own after the number
    bool learned = false;  // its word is in no record: a family only if its numbers run
    int other_number = 0;  // another reading of a number word (TRECE 13, TREĆE 3), or 0
};

// The number of a last chapter that gives none ("Chapter the Last", "LAST CHAPTER"): it follows
// whatever number came before.
inline constexpr int kLastNumber = -1;

// The heading a trimmed line is, if any. A line of prose that merely begins with a heading word
// ("Chapter 9 is where...", "Book-keeping was...") is none. With `learn`, a line shaped like a
// heading whose word is in no record ("KAPITOLA 7", "BIRINCI BOLUM", "_MORGAX 3._") is one too,
// marked `learned`: whether it heads chapters is left to its family's sequence and spacing.
[[nodiscard]] std::optional<Heading> classify_heading(std::string_view trimmed, bool learn = false);

// True for words that may stand in lower case inside a title ("of", "the", "and", ...).
[[nodiscard]] bool is_small_title_word(std::string_view word);

// User heading patterns, matched anywhere in the trimmed line, byte by byte. They are RE2
// expressions: matching takes time linear in the line and memory bounded per pattern, so no
// pattern a user types can hang or crash a run (there are no back-references or look-arounds).
class HeadingPatterns {
  public:
    // The most memory one compiled pattern may use; a larger pattern is refused as too large.
    static constexpr std::int64_t kMaxMemory = 8 << 20;
    // The longest pattern taken: far beyond any heading, short enough to parse in little memory.
    static constexpr std::size_t kLongestPattern = 1 << 16;

    // Compiles every pattern; on the first one that cannot be used returns a sentence saying
    // which and why (invalid, too large, nested too deeply), and keeps none.
    [[nodiscard]] std::optional<std::string> compile(const std::vector<std::string>& patterns);
    [[nodiscard]] bool empty() const { return compiled_.empty(); }
    [[nodiscard]] bool matches(std::string_view trimmed) const;

  private:
    // Shared, so that options holding the patterns copy cheaply; compiled patterns never change.
    std::vector<std::shared_ptr<const re2::RE2>> compiled_;
};

}  // namespace bookloom
