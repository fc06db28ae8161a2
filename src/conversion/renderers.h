#pragma once

#include <string>
#include <string_view>

#include "conversion/conversion.h"
#include "conversion/whole_book.h"

namespace bookloom {

// The renderers of a whole-book plan, one per output format; each writes into the run's pages.
// A failure inside carries the writer's step reached.

// Today's tags: "Contents.html" and one page per entry of the plan.
void render_pages(RunContext& run, const BookLines& book, const WholeBookPlan& plan);

// HTML5 reading pages under the same names, plus "bookloom.css".
void render_reading(RunContext& run, const BookLines& book, const WholeBookPlan& plan);

// The bytes of the background picture at `path`; a failure when it cannot be read.
[[nodiscard]] std::string read_background_image(const std::string& path);
// A file name for the picture at `path` that every reader accepts.
[[nodiscard]] std::string picture_entry_name(std::string_view path);

// One EPUB 3 file, `<stem>.epub`, written whole or not at all.
void render_epub(RunContext& run, const BookLines& book, const WholeBookPlan& plan,
                 std::string_view stem);

}  // namespace bookloom
