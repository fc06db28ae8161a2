#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bookloom {

class ConversionFailure;
struct BookFacts;

// What a classic run left out of its pages.
struct LeftOut {
    int lines_used = 0;             // the lines that took part
    int lines_in_file = 0;          // the lines the file has
    bool contents_taken = false;    // chapters were cut at the lines of a contents list
    int text_lines = 0;             // the file's lines that are not blank
    int text_lines_on_no_page = 0;  // of those, the ones no page of the run shows

    [[nodiscard]] bool any() const {
        return lines_in_file > lines_used || contents_taken || text_lines_on_no_page > 0;
    }
};

// One plain sentence saying what was left out, naming the command that converts the whole book.
[[nodiscard]] std::string describe_left_out(const LeftOut& left_out,
                                            std::string_view whole_book_command);

inline constexpr std::string_view kChapterNamePrompt =
    "Where, in relation to the Chapter Number, is the Chapter Name, for instance if the Chapter "
    "Name is two lines down from the Chapter Number enter 2, if it is on the same line enter 0";
inline constexpr std::string_view kChapterNameTitle = "Chapter Name";

// What a conversion needs from the window, the command line or a test.
class FrontEnd {
  public:
    virtual ~FrontEnd() = default;

    // The chapter-name question, offering the answer the book's layout suggests; the empty text
    // when the user cancels.
    virtual std::string ask_chapter_name_offset(std::string_view prompt, std::string_view title,
                                                std::string_view suggestion) = 0;
    // The run took the suggested answer without asking (answer source Auto). Only the command
    // line says so; a front end that never takes it needs nothing here.
    virtual void show_answer_taken(std::string_view /*answer*/) {}
    // The progress text of the run (the first status panel in the window).
    virtual void show_progress(std::string_view text) = 0;
    // How far the writing has come: `done` of `total` pages written. Front ends that show no
    // measure need not implement it.
    virtual void show_fraction(std::size_t /*done*/, std::size_t /*total*/) {}
    virtual void clear_outputs() = 0;
    // A page name, once its page is completely written and in place.
    virtual void add_output(std::string_view page_name) = 0;
    // The application-wide hourglass.
    virtual void set_busy(bool busy) = 0;
    // The conversion error message (title kFailureTitle, question icon, one OK button).
    virtual void show_failure(const ConversionFailure& failure) = 0;
    // After a complete classic run that left text out; it must not block.
    virtual void show_left_out(const LeftOut& left_out) = 0;
    // After a whole-book run: the heading scheme found, one line per level (see
    // describe_scheme). Front ends that do not show it need not implement it.
    virtual void show_scheme(std::string_view /*scheme*/) {}
    // Once a whole-book run has read its book and found its headings: what the book says about
    // itself, the encoding it is read in among it (say when detection is unsure, or bytes were
    // replaced). Front ends that do not show it need not implement it.
    virtual void show_facts(const BookFacts& /*facts*/) {}
};

}  // namespace bookloom
