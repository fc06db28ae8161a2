#pragma once

#include <string_view>

#include "conversion/book.h"
#include "conversion/page_sink.h"

namespace bookloom {

// The two generated-page footer lines, written only when the book fills all 5000 lines in use.
void write_footer_if_long(const Book& book, PageSink& page);

// A non-blank line of book text as a page line: each leading blank becomes a non-breaking space,
// and the line break is kept when the next line is indented or this line is shorter than
// `break_width` (the book's average line length less 10).
void write_text_line(PageSink& page, std::string_view line, std::string_view next,
                     double break_width);

}  // namespace bookloom
