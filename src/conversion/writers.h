#pragma once

#include "conversion/book.h"
#include "conversion/page_file.h"

namespace bookloom {

// The two generated-page footer lines, written only when the book fills all 5000 lines in use.
void write_footer_if_long(const Book& book, PageFile& page);

}  // namespace bookloom
