/*
 * Runs one Convert command from start to end. run_conversion resets the book's counts and the
 * front end's outputs and builds a RunContext. It then sends the run down one of two paths: the
 * classic path in openfile (load, readbook_chapter, writecontents, writechapters), or the
 * whole-book path (background image check, read_whole_book_file, convert_whole_book, a renderer).
 * Both paths turn a ConversionFailure or std::bad_alloc into a Failed outcome through fail, which
 * clears the busy state before showing the message. An empty chapter-name answer from take_answer
 * ends the run as Cancelled, not Failed.
 */
#include "conversion/conversion.h"

#include <algorithm>
#include <new>
#include <set>
#include <tuple>

#include "conversion/failure.h"
#include "conversion/line_reader.h"
#include "conversion/reading_text.h"
#include "conversion/renderers.h"
#include "io/image_file.h"
#include "io/text.h"

namespace bookloom {
namespace {

// Chapters cut at a contents list, or the same heading taken twice, repeat the book's text.
bool contents_taken(const Book& book) {
    // With a contents list, a chapter found before the book's first real heading came from it.
    const HeadingLayout& layout = book.layout;
    // The contents list, when there is one, ends where the first chapter or the first part heading
    // begins, whichever comes earlier; with neither, it ends at the end of the text.
    std::size_t list_end = layout.text_end;
    if (!layout.chapters.empty()) list_end = layout.chapters.front().line;
    if (!layout.parts.empty()) list_end = std::min(list_end, layout.parts.front().line);
    const std::size_t list_start = layout.contents_lines.empty() ? list_end : 0;
    std::set<std::pair<std::string, std::string>> seen;
    for (int c = 1; c <= book.chapter_count; ++c) {
        // Subtracting one puts chapter_line in the same numbering as the layout's lines it is
        // compared with.
        const auto line = static_cast<std::size_t>(book.chapter_line(c) - 1);
        if (line >= list_start && line < list_end) return true;
        // emplace reports false for a heading and title pair already seen, so the same heading
        // found twice counts as taken.
        if (!seen.emplace(book.chapter_heading(c), book.chapter_title(c)).second) return true;
    }
    return false;
}

// The book's non-blank lines, as read, and those no page of the run shows. A book heading stands
// on the contents page only, so a line reading like one counts as shown.
std::pair<int, int> text_lines_on_no_page(const Book& book) {
    // Titles are trimmed like the lines below, so a line that differs from a title only in
    // surrounding spaces still matches.
    std::set<std::string_view> book_titles;
    for (int b = 1; b <= book.book_count; ++b) book_titles.insert(trim_spaces(book.book_title(b)));
    const LineTable& lines = book.lines_from_one();
    int text = 0;
    int missing = 0;
    // on_page is asked about line n + 1 for the entry at index n.
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = trim_spaces(lines[n]);
        // Blank lines count neither as text nor as missing.
        if (line.empty()) continue;
        ++text;
        if (!book.on_page(n + 1) && !book_titles.contains(line)) ++missing;
    }
    return {text, missing};
}

RunOutcome fail(RunContext& run, const ConversionFailure& failure) {
    // The busy state is cleared only when set, so a failure after BusyGuard has already cleared it
    // makes no second set_busy call on the front end.
    if (run.busy) run.set_busy(false);
    run.ui.show_failure(failure);
    return RunOutcome::Failed;
}

// Running out of memory ends the run like any failure, never the program.
ConversionFailure out_of_memory() {
    return ConversionFailure(FailureKind::CannotOpenFile,
                             "There is not enough memory to convert the file.");
}

}  // namespace

// Keeps the flag and the front end's hourglass in step; BusyGuard and fail read busy to decide
// whether to turn it off.
void RunContext::set_busy(bool on) {
    busy = on;
    ui.set_busy(on);
}

// Paths are resolved by the beside-the-book output, so they follow the run's folder even when
// pages go to another PageOutput.
std::string RunContext::book_path(std::string_view name) const { return beside_book.path(name); }

RunResult run_conversion(Book& book, const PageStyle& style, FrontEnd& ui, std::string folder,
                         std::string_view file_name, RunScope scope) {
    // Every other option keeps its default: classic mode, the Pages format, and an answer that is
    // asked.
    ConversionOptions options;
    options.scope = scope;
    return run_conversion(book, style, ui, std::move(folder), file_name, options);
}

std::string background_image_path(std::string_view image, const std::string& folder) {
    // Example: image "bg.png" with folder "/books" gives "/books/bg.png"; "/img/bg.png", or any
    // image with an empty folder, is returned as given. A slash is added only when the folder
    // lacks one, so "/books/" gives no double slash.
    if (image.starts_with('/') || folder.empty()) return std::string(image);
    std::string path = folder;
    if (path.back() != '/') path.push_back('/');
    return path.append(image);
}

std::optional<std::string> background_image_problem(const PageStyle& style,
                                                    const std::string& folder) {
    const std::string& picture = background_picture(style);
    if (picture.empty()) return std::nullopt;
    const std::string path = background_image_path(picture, folder);
    // check_image_file gives a reason when the file cannot serve; the reason is folded into one
    // sentence with the full path.
    if (const auto problem = check_image_file(path)) {
        return "The background image \"" + path + "\" cannot be used: " + problem->reason + ".";
    }
    return std::nullopt;
}

void forget_after_convert(PageStyle& style) {
    // The image is cleared from the stored values only; the composed body tag keeps it.
    style.BackgroundImage.clear();
}

RunResult run_conversion(Book& book, const PageStyle& style, FrontEnd& ui, std::string folder,
                         std::string_view file_name, const ConversionOptions& options) {
    // The counts and the left-out record are reset before anything can fail, so a failed run never
    // shows the previous run's figures.
    book.book_count = 0;
    book.chapter_count = 0;
    book.left_out = {};
    ui.clear_outputs();
    // The context keeps a pointer to options.answer; this is sound because the context lives only
    // within this call.
    RunContext run{book, style, ui, std::move(folder), options.output, &options.answer};
    // A run that does not convert the whole book takes the classic path, which catches its own
    // failures.
    if (!converts_whole_book(options.format, options.mode == ConversionMode::WholeBook)) {
        return {openfile(run, file_name, options.scope), {}};
    }

    try {
        if (file_name.empty()) {
            throw ConversionFailure(FailureKind::NoFileSelected, "No file is selected.");
        }
        run.pages().keep_book(run.book_path(file_name));
        // Reading pages link the background image and an EPUB carries it: one that cannot be
        // used fails the run before the book is read or anything is written.
        if (format_row(options.format).whole_book && options.scope == RunScope::Convert) {
            if (const auto problem = background_image_problem(style, run.folder)) {
                throw ConversionFailure(FailureKind::CannotOpenFile,
                                        *problem + " Nothing was written.");
            }
        }
        FileBytes bytes = read_whole_book_file(run.book_path(file_name));
        auto plan = convert_whole_book(run, std::move(bytes), options, file_name);
        // No plan means the chapter-name answer was empty: the run is Cancelled and no failure
        // message is shown.
        if (!plan) return {RunOutcome::Cancelled, {}};
        return {RunOutcome::Complete, std::move(*plan)};
    } catch (const ConversionFailure& failure) {
        return {fail(run, failure), {}};
    } catch (const std::bad_alloc&) {
        return {fail(run, out_of_memory()), {}};
    }
}

bool take_answer(RunContext& run, std::int64_t suggestion) {
    Book& book = run.book;
    // Without an answer source, the question is asked.
    const auto source = run.answer ? run.answer->source : ChapterNameAnswer::Source::Ask;
    switch (source) {
        case ChapterNameAnswer::Source::Auto:
            // Auto takes the suggestion without asking and shows the front end which offset it
            // took.
            book.set_name_offset(suggestion);
            run.ui.show_answer_taken(book.name_offset_text());
            return true;
        case ChapterNameAnswer::Source::Given:
            // Given with an empty answer ends the run like a cancel.
            if (run.answer->given.empty()) return false;
            book.set_name_offset(run.answer->given);
            return true;
        case ChapterNameAnswer::Source::Ask:
            break;
    }
    // The suggestion is offered as the answer's starting text; an empty reply means the user
    // cancelled.
    std::string answer = run.ui.ask_chapter_name_offset(kChapterNamePrompt, kChapterNameTitle,
                                                        std::to_string(suggestion));
    if (answer.empty()) return false;
    book.set_name_offset(std::move(answer));
    return true;
}

std::optional<WholeBookPlan> convert_whole_book(RunContext& run, FileBytes bytes,
                                                const ConversionOptions& options,
                                                std::string_view file_name) {
    run.ui.show_progress("Reading Text File");
    // A non-empty file made only of NUL bytes is refused here, before splitting. An empty file
    // passes this test and is caught after the answer instead.
    if (!bytes.view().empty() && bytes.view().find_first_not_of('\0') == std::string_view::npos) {
        throw ConversionFailure(FailureKind::EmptyFile,
                                "The file holds no text: every byte of it is NUL.");
    }
    const BookLines book = split_book(std::move(bytes), options.encoding);
    // Headings and facts are found in the UTF-8 text, whatever the book's encoding.
    const LineTable& text = book.text();
    const HeadingLayout layout = find_headings(text, options.patterns);
    BookFacts facts = find_book_facts(text, layout, book.encoding);
    if (options.format != OutputFormat::Pages) {
        // The Pages format skips the forbidden-character count and keeps what find_book_facts set.
        facts.encoding.forbidden = count_forbidden_characters(text.text());
    }
    run.ui.show_facts(facts);
    // The answer is taken before BusyGuard starts, so the hourglass is not shown while the user is
    // asked.
    if (!take_answer(run, suggest_answer(text, layout))) return std::nullopt;
    // From here on, any return or throw clears the busy state through the guard's destructor.
    BusyGuard busy(run);
    run.ui.show_progress("Finished Reading Text");
    if (text.size() == 0) {
        throw ConversionFailure(FailureKind::EmptyFile,
                                "The file is empty: it has no lines to convert.");
    }
    WholeBookPlan plan = plan_whole_book(text, layout, run.book.name_offset(), std::move(facts));
    // DetectOnly shows the detected scheme and returns the plan without rendering anything.
    if (options.scope == RunScope::DetectOnly) {
        run.ui.show_scheme(plan.scheme);
        return plan;
    }

    switch (options.format) {
        case OutputFormat::Pages:
            render_pages(run, book, plan);
            break;
        case OutputFormat::Reading:
            render_reading(run, book, plan);
            break;
        case OutputFormat::Epub: {
            render_epub(run, book, plan,
                        options.book_stem.empty() ? book_stem(file_name) : options.book_stem);
            break;
        }
    }
    run.ui.show_scheme(plan.scheme);
    return plan;
}

RunOutcome openfile(RunContext& run, std::string_view file_name, RunScope scope) {
    try {
        if (file_name.empty()) {
            throw ConversionFailure(FailureKind::NoFileSelected, "No file is selected.");
        }
        Book& book = run.book;
        run.pages().keep_book(run.book_path(file_name));
        book.load(read_book_file(run.book_path(file_name)));
        // Only the first kLinesInUse lines take part; the rest is recorded as left out below.
        book.line_count = std::min(book.lines_read(), kLinesInUse);
        if (!readbook_chapter(run)) return RunOutcome::Cancelled;
        // The record takes lines used, lines read and whether chapters repeat the contents; the
        // text-line counts are filled in only after pages exist.
        book.left_out = {book.line_count, book.lines_read(), contents_taken(book)};
        if (scope == RunScope::DetectOnly) {
            // DetectOnly ends here with the busy state cleared and nothing written.
            run.set_busy(false);
            return RunOutcome::Complete;
        }
        writecontents(run);
        writechapters(run);
        // Which lines no page shows can only be known once the contents and chapter pages are
        // written.
        std::tie(book.left_out.text_lines, book.left_out.text_lines_on_no_page) =
            text_lines_on_no_page(book);
        if (book.left_out.any()) run.ui.show_left_out(book.left_out);
        return RunOutcome::Complete;
    } catch (const ConversionFailure& failure) {
        return fail(run, failure);
    } catch (const std::bad_alloc&) {
        return fail(run, out_of_memory());
    }
}

std::string describe_left_out(const LeftOut& left_out, std::string_view whole_book_command) {
    // Of the book's lines of text, how many and what share no page shows.
    const auto missing = [&left_out](const char* whose) {
        const int lines = left_out.text_lines_on_no_page;
        // Rounded to the nearest percent in 64-bit arithmetic. 7 of 1000 lines gives (700 + 500) /
        // 1000 = 1; 3 of 1000 gives 0, shown as "under 1". Zero text lines also gives 0.
        const int share =
            left_out.text_lines > 0
                ? static_cast<int>((100LL * lines + left_out.text_lines / 2) / left_out.text_lines)
                : 0;
        std::string text = std::to_string(lines) + " of " + whose + " " +
                           std::to_string(left_out.text_lines) + " lines of text (";
        text += share == 0 ? std::string("under 1") : std::to_string(share);
        text += lines == 1 ? "%) is on no page" : "%) are on no page";
        return text;
    };
    std::string sentence;
    // The cases are tried in order: a truncated file, then chapters cut at the contents, then
    // lines on no page. When none applies, the notice is empty.
    if (left_out.lines_in_file > left_out.lines_used) {
        sentence = "Only the first " + std::to_string(left_out.lines_used) + " of the file's " +
                   std::to_string(left_out.lines_in_file) + " lines took part";
        if (left_out.contents_taken)
            sentence += ", and some chapters were cut at its contents list";
        if (left_out.text_lines_on_no_page > 0) sentence += ": " + missing("its");
    } else if (left_out.contents_taken) {
        sentence = "Some chapters were cut at the book's contents list, so pages repeat its text";
        if (left_out.text_lines_on_no_page > 0) sentence += ", and " + missing("its");
    } else if (left_out.text_lines_on_no_page > 0) {
        sentence = missing("the book's");
    } else {
        return {};
    }
    // Every non-empty notice ends by naming the whole-book command.
    sentence += "; ";
    sentence += whole_book_command;
    sentence += " converts the whole book, split into its real chapters.";
    return sentence;
}

}  // namespace bookloom
