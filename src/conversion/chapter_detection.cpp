/*
 * Scans a book's lines for chapter starts and records each one in the book's chapter tables. A
 * chapter starts at a "Chapter" word line, a short number line, or a Roman numeral once "I" has
 * appeared; a "BOOK" or "VOLU" line raises the book count instead. Heading detection and the
 * user's answer come first, and the scan stops at the first "<br>" line. The chapter writer later
 * reads the titles, file names, lines and break width set here.
 */
#include "conversion/conversion.h"
#include "conversion/roman_numerals.h"
#include "io/text.h"

namespace bookloom {
namespace {

// Chapters are numbered from 1, and a chapter seen before any book line counts in book 1. The
// title is taken from the line name_offset below the heading. The file name joins both counts: the
// third chapter, in book 2, gets "Book2Chapter3".
void start_chapter(Book& book, std::int64_t i, std::string heading) {
    const int c = ++book.chapter_count;
    if (book.book_count < 1) book.book_count = 1;
    book.chapter_heading(c) = std::move(heading);
    book.chapter_line(c) = static_cast<int>(i);
    book.chapter_title(c) = std::string(trim_spaces(book.line(i + book.name_offset())));
    book.chapter_file(c) = "Book" + std::to_string(book.book_count) + "Chapter" + std::to_string(c);
    ++book.book_chapter_count(book.book_count);
}

bool is_book_line(std::string_view t) {
    const auto head = first_chars(t, 4);
    return head == "VOLU" || head == "BOOK" || head == "Book";
}

bool is_chapter_word_line(std::string_view t) {
    const auto head = first_chars(t, 7);
    return head == "CHAPTER" || head == "Chapter";
}

// Only a digit-led line of at most five characters, such as "12" or "12.", counts; a numbered
// sentence does not.
bool is_number_line(std::string_view t) {
    return !t.empty() && t.front() >= '0' && t.front() <= '9' && t.size() < 6;
}

// The numeral a line holds, alone or followed by ".", as its table entry; 0 for none.
int roman_line_value(std::string_view t) {
    if (!t.empty() && t.back() == '.') t.remove_suffix(1);
    return roman_value(t);
}

}  // namespace

bool readbook_chapter(RunContext& run) {
    Book& book = run.book;
    run.ui.show_progress("Reading Text File");
    bool roman_seen = false;
    book.total_chars = 0;
    book.break_width = 0;
    book.book_count = 0;
    book.clear_tables();

    const LineTable& all = book.lines_from_one();
    book.layout = find_headings(all, HeadingPatterns{});
    // A declined answer ends the read with false before any line is scanned.
    if (!take_answer(run, suggest_answer(all, book.layout))) return false;
    run.set_busy(true);

    for (int i = 1; i <= book.line_count; ++i) {
        const std::string_view line = book.line(i);
        book.total_chars += static_cast<std::int64_t>(line.size());
        const std::string_view t = trim_spaces(line);
        if (t == "<br>") break;

        if (is_book_line(t)) {
            const int b = ++book.book_count;
            book.book_title(b) = std::string(t);
        }
        if (is_chapter_word_line(t)) {
            // With no name offset the title is the heading line itself, so the heading is left
            // empty.
            start_chapter(book, i, book.name_offset() == 0 ? std::string() : std::string(t));
        }
        if (is_number_line(t)) start_chapter(book, i, "Chapter " + std::string(t));
        if (!line.empty()) {
            const int r = roman_line_value(t);
            // Numerals count only from the first "I" on, so a numeral-like word earlier starts no
            // chapter; after it, any value from 1 to 300 does.
            if (r == 1) roman_seen = true;
            if (roman_seen && r >= 1 && r <= 300)
                start_chapter(book, i, "Chapter " + std::string(t));
        }
    }

    run.ui.show_progress("Finished Reading Text");
    // This check must come before the division below, which would otherwise divide by zero.
    if (book.line_count == 0) {
        throw ConversionFailure(FailureKind::EmptyFile,
                                "The file is empty: it has no lines to convert.");
    }
    // This is the average line length less ten: 6000 characters over 100 lines gives 50.
    book.break_width = static_cast<double>(book.total_chars) / book.line_count - 10;
    return true;
}

}  // namespace bookloom
