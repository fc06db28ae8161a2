#include "conversion/conversion.h"

#include "conversion/failure.h"
#include "conversion/line_reader.h"

namespace bookloom {

void RunContext::set_busy(bool on) {
    busy = on;
    ui.set_busy(on);
}

std::string RunContext::page_path(std::string_view name) const {
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

RunOutcome run_conversion(Book& book, PageStyle& style, FrontEnd& ui, std::string folder,
                          std::string_view file_name, RunScope scope) {
    // The image is cleared from the stored values only; the composed body tag keeps it.
    style.BackgroundImage.clear();
    book.book_count = 0;
    book.chapter_count = 0;
    ui.clear_outputs();
    RunContext run{book, style, ui, std::move(folder)};
    return openfile(run, file_name, scope);
}

RunOutcome openfile(RunContext& run, std::string_view file_name, RunScope scope) {
    try {
        if (file_name.empty()) {
            throw ConversionFailure(FailureKind::NoFileSelected, "No file is selected.");
        }
        Book& book = run.book;
        book.load(read_book_file(run.page_path(file_name)));
        book.line_count = std::min(book.lines_read(), kLinesInUse);
        if (!readbook_chapter(run)) return RunOutcome::Cancelled;
        if (scope == RunScope::DetectOnly) {
            run.set_busy(false);
            return RunOutcome::Complete;
        }
        writecontents(run);
        writechapters(run);
        return RunOutcome::Complete;
    } catch (const ConversionFailure& failure) {
        if (run.busy) run.set_busy(false);
        run.ui.show_failure(failure);
        return RunOutcome::Failed;
    }
}

}  // namespace bookloom
