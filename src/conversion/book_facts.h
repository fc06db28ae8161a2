#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "io/encoding.h"
#include "io/line_table.h"

namespace bookloom {

struct HeadingLayout;

// What the book says about itself, found once per whole-book run and carried by its plan: the
// renderers, the command line's list and the window read it here. Texts are UTF-8, as written
// (a renderer typesets them).
struct BookFacts {
    std::string title;   // its `Title:` line, else its first line
    std::string author;  // its `Author:` line, else a "by" line near the top
    // A well-formed language tag: the header's `Language:` line, else the language of the
    // heading words the book uses, else its script's ("zh", "ja"); empty when none tells.
    std::string language;
    BookEncoding encoding;       // the book file's encoding, and how it was found
    std::size_t first_line = 0;  // its first line that is not blank; the line count for none
    // The e-text's frame: the header ends after its "*** START OF" line (0 for a book without
    // one), and the closing licence begins at its "*** END OF" line (the line count for none).
    std::size_t header_end = 0;
    std::size_t text_end = 0;
};

// The first line of an e-text's closing licence; lines.size() for a book without one.
[[nodiscard]] std::size_t find_text_end(const LineTable& lines);

// The facts of the book whose UTF-8 lines are `lines`, with its headings found (the language of
// their words tells a book's language when its header does not).
[[nodiscard]] BookFacts find_book_facts(const LineTable& lines, const HeadingLayout& layout,
                                        BookEncoding encoding = {});

// "zh" or "ja" for a text mostly in Chinese or Japanese characters, which need no `Language:`
// line to be told; empty for any other.
[[nodiscard]] std::string script_language_tag(std::string_view text);

}  // namespace bookloom
