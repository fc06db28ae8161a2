#pragma once

#include <string>
#include <string_view>

#include "conversion/book.h"
#include "conversion/front_end.h"
#include "style/page_style.h"

namespace bookloom {

// The address the generated-page footer links to.
inline constexpr std::string_view kProductWebAddress = "https://bookloom.example.org/";

enum class RunOutcome { Complete, Cancelled, Failed };
enum class RunScope { Convert, DetectOnly };

// What every stage of one run works on.
struct RunContext {
    Book& book;
    const PageStyle& style;
    FrontEnd& ui;
    std::string folder;  // holds the book; the pages are written beside it
    bool busy = false;

    void set_busy(bool on);
    [[nodiscard]] std::string page_path(std::string_view name) const;
};

// The Convert command: clears the body background image and the run's counts and outputs, then
// reads `file_name` in `folder` and converts it. The one failure handler shows the conversion
// error message; pages written before a failure stay.
RunOutcome run_conversion(Book& book, PageStyle& style, FrontEnd& ui, std::string folder,
                          std::string_view file_name, RunScope scope = RunScope::Convert);

// Reads the file into the line store, then runs detection and (for Convert) the writers.
RunOutcome openfile(RunContext& run, std::string_view file_name, RunScope scope);

// Asks the chapter-name question and finds books and chapters. False when the answer was empty.
bool readbook_chapter(RunContext& run);

// Writes "Contents.html".
void writecontents(RunContext& run);

// Writes one page per chapter. A failure inside carries the step reached.
void writechapters(RunContext& run);

}  // namespace bookloom
