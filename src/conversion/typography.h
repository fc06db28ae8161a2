#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bookloom {

// The quotation marks of a language: the outer pair, the inner pair.
struct QuoteStyle {
    std::string_view open_double;
    std::string_view close_double;
    std::string_view open_single;
    std::string_view close_single;
};

// The marks a typeset book in that language uses (by the tag's language subtag; English marks
// for a language not listed or no tag).
[[nodiscard]] QuoteStyle quote_style(std::string_view language_tag);

// Turns a paragraph's typewriter marks into typeset ones as its pieces are written: straight
// quotes into the language's quotes (opening or closing by the characters around them),
// apostrophes into ’, "--" into an em dash and a spaced hyphen into a spaced en dash. Every other
// character is kept. A paragraph is written line by line, its lines in pieces (emphasis and note
// links go between them); whether a quote is open carries across its lines.
class Typesetter {
  public:
    explicit Typesetter(const QuoteStyle& style) : style_(style) {}

    // line[from, to), typeset (not escaped); the rest of the line is only read, as the context of
    // its first and last characters. The view holds until the next call.
    [[nodiscard]] std::string_view typeset(std::string_view line, std::size_t from, std::size_t to);

  private:
    QuoteStyle style_;
    std::string buffer_;
    bool double_open_ = false;
    bool single_open_ = false;
};

// A text of its own (a title, a heading), typeset as one paragraph.
[[nodiscard]] std::string typeset_text(std::string_view text, const QuoteStyle& style);

}  // namespace bookloom
