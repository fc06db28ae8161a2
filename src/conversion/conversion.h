#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/book.h"
#include "conversion/front_end.h"
#include "conversion/headings.h"
#include "conversion/line_reader.h"
#include "conversion/output_format.h"
#include "conversion/page_sink.h"
#include "style/page_style.h"

namespace bookloom {

// The address the generated-page footer links to.
inline constexpr std::string_view kProductWebAddress = "https://bookloom.example.org/";

enum class RunOutcome { Complete, Cancelled, Failed };
enum class RunScope { Convert, DetectOnly };

// Classic converts the first 5000 lines by the original heading rules; WholeBook converts every
// line, split at the headings real books use, with the contents list kept as front matter.
enum class ConversionMode { Classic, WholeBook };

// Where the answer to the chapter-name question comes from. It is settled once per run, after
// detection, when the suggestion is known.
struct ChapterNameAnswer {
    enum class Source { Ask, Auto, Given };
    Source source = Source::Ask;
    std::string given;  // Given only: the answer as typed; empty ends the run like a cancel
};

struct ConversionOptions {
    ConversionMode mode = ConversionMode::Classic;
    OutputFormat format = OutputFormat::Pages;
    RunScope scope = RunScope::Convert;
    ChapterNameAnswer answer;
    HeadingPatterns patterns;      // whole book only: the user's own heading patterns
    PageOutput* output = nullptr;  // where the pages go; null for beside the book
    std::string book_stem;         // names the EPUB file; empty for the book file's own stem
    // Whole book only: the book's encoding as an encoding_name(); empty to detect it.
    std::string encoding;
};

// What a run returns: its outcome, and for a whole-book run the plan of its pages.
struct RunResult {
    RunOutcome outcome = RunOutcome::Failed;
    WholeBookPlan plan;

    // Most callers only want the outcome.
    operator RunOutcome() const { return outcome; }  // NOLINT(google-explicit-constructor)
};

// What every stage of one run works on.
struct RunContext {
    Book& book;
    // A copy: what the writers read holds still for the whole run, whatever its caller changes.
    const PageStyle style;
    FrontEnd& ui;
    std::string folder;                         // holds the book
    PageOutput* output = nullptr;               // where the pages go; null for beside the book
    const ChapterNameAnswer* answer = nullptr;  // null: the question is asked
    bool busy = false;
    FolderOutput beside_book{folder, [this](std::string_view text) { ui.show_progress(text); }};

    void set_busy(bool on);
    [[nodiscard]] PageOutput& pages() { return output ? *output : beside_book; }
    // The classic tags the pages copy; the values the reading stylesheet is made from.
    [[nodiscard]] const ClassicTags& tags() const { return style; }
    [[nodiscard]] const StyleValues& values() const { return style; }
    [[nodiscard]] std::string book_path(std::string_view name) const;
};

// Shows the hourglass for as long as it lives.
class BusyGuard {
  public:
    explicit BusyGuard(RunContext& run) : run_(run) { run_.set_busy(true); }
    ~BusyGuard() {
        if (run_.busy) run_.set_busy(false);
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

  private:
    RunContext& run_;
};

// The Convert command: clears the run's counts and outputs, then reads `file_name` in `folder` and
// converts it. The one failure handler shows the conversion error message; pages written before a
// failure stay. The style is only read; what the command changes in it is left to the caller
// (see forget_after_convert).
RunResult run_conversion(Book& book, const PageStyle& style, FrontEnd& ui, std::string folder,
                         std::string_view file_name, RunScope scope = RunScope::Convert);
RunResult run_conversion(Book& book, const PageStyle& style, FrontEnd& ui, std::string folder,
                         std::string_view file_name, const ConversionOptions& options);

// What a Convert command changes in a style that outlives it, whatever the run's outcome: the
// stored body background image is forgotten, while the body tag composed from it keeps it. A
// caller that keeps no style between runs (the command line) needs nothing.
void forget_after_convert(PageStyle& style);

// The path the style's background image `image` is read from for a book in `folder`: as given
// when absolute, else beside the book.
[[nodiscard]] std::string background_image_path(std::string_view image, const std::string& folder);
// Why the style's background image cannot go with reading pages or an EPUB of a book in
// `folder` ("The background image ... cannot be used: it is a FIFO ..."); nothing when it can
// or when the style has none. Only the image's head is read.
[[nodiscard]] std::optional<std::string> background_image_problem(const PageStyle& style,
                                                                  const std::string& folder);

// Reads the file into the line store, then runs detection and (for Convert) the writers.
RunOutcome openfile(RunContext& run, std::string_view file_name, RunScope scope);

// Settles the answer to the chapter-name question from the run's answer source, offering
// `suggestion`; false when the answer is empty (the user cancelled).
bool take_answer(RunContext& run, std::int64_t suggestion);

// Asks the chapter-name question and finds books and chapters. False when the answer was empty.
bool readbook_chapter(RunContext& run);

// Writes "Contents.html".
void writecontents(RunContext& run);

// Writes one page per chapter. A failure inside carries the step reached.
void writechapters(RunContext& run);

// The whole-book run on a file already read: detection, the answer, the plan, and the renderer
// the format names. Nothing when the answer was empty.
std::optional<WholeBookPlan> convert_whole_book(RunContext& run, FileBytes bytes,
                                                const ConversionOptions& options,
                                                std::string_view file_name);

// The sentence a front end shows after a classic run that left part of the book out, naming the
// command that converts it whole; empty when nothing was left out.
[[nodiscard]] std::string left_out_notice(const Book& book, std::string_view whole_book_command);

}  // namespace bookloom
