#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "io/line_table.h"

namespace bookloom {

// A contents list is evidence of where chapters start: its entries, found again as lines of
// their own, are the chapter (or part) titles, even where nothing numbers them.
struct ContentsEvidence {
    std::size_t first = 0;  // the list's heading line
    std::size_t end = 0;    // one past its last entry; first == end when the book has none
    struct Title {
        std::size_t line = 0;  // where the title stands in the book
        bool part = false;     // it stands over chapters numbered from 1 again in the list
    };
    std::vector<Title> titles;  // unnumbered entries found again, in book order
};

// Finds the list under its heading ("Contents", "INHALT", "Table des matières", "目錄") and its
// entries' titles elsewhere before `text_end`. Linear in the book's size.
[[nodiscard]] ContentsEvidence find_contents_evidence(const LineTable& lines, std::size_t text_end);

// A list without a heading word (or under one no record holds, "TARTALOMJEGYZÉK"), known by
// its shape: a block of short lines, each an entry, most of whose titles stand apart again
// elsewhere in the book, before or after it. The first such block is the list; none is found
// when no block has three entries found again. Linear in the book's size.
[[nodiscard]] ContentsEvidence find_contents_by_shape(const LineTable& lines, std::size_t text_end);

// An entry or a line as the two are compared: folded letters and digits only, without a leading
// number ("1. --", "XII.") or a trailing page number, words one blank apart.
[[nodiscard]] std::string contents_key(std::string_view line);

}  // namespace bookloom
