#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/failure.h"
#include "conversion/front_end.h"
#include "conversion/whole_book.h"

namespace bookloom {

inline constexpr int kLineStoreSize = 100000;  // highest entry of the line store
inline constexpr int kLinesInUse = 5000;       // only this many lines take part in a conversion
inline constexpr int kMaxBooks = 20;
inline constexpr int kMaxChapters = 200;

// The conversion state. It lives as long as the program; each run overwrites it. Every index is
// checked against the fixed bounds, and an index outside them is a conversion failure.
class Book {
  public:
    // Replaces the line store with the lines of `bytes` (CR LF or a lone LF ends a line; a lone
    // CR stays in the line). Look-ups past the last line read see the empty text.
    void load(std::string bytes);

    // Entry n of the line store; fails outside 0..100000.
    [[nodiscard]] std::string_view line(std::int64_t n) const;
    // Replaces an entry that was read (the chapter writer turns blank lines into "<p>").
    void set_line(int n, std::string_view text);
    [[nodiscard]] int lines_read() const { return static_cast<int>(lines_.size()) - 1; }
    // Every line read, from line 1, as they were read.
    [[nodiscard]] const LineTable& lines_from_one() const { return table_; }

    int line_count = 0;  // lines in use: the lines read, but at most 5000

    // The detection tables: entries 1..book_count and 1..chapter_count are in use. They grow as
    // the run finds entries; an index past the classic limits (20 books, 200 chapters) is the
    // classic failure. Entries not yet found read as empty.
    int book_count = 0;
    int chapter_count = 0;
    [[nodiscard]] std::string& book_title(int b);
    [[nodiscard]] std::string& chapter_heading(int c);
    [[nodiscard]] std::string& chapter_title(int c);
    [[nodiscard]] std::string& chapter_file(int c);
    [[nodiscard]] int& book_chapter_count(int b);
    [[nodiscard]] int& chapter_line(int c);  // the line the chapter was found at
    [[nodiscard]] const std::string& book_title(int b) const;
    [[nodiscard]] const std::string& chapter_heading(int c) const;
    [[nodiscard]] const std::string& chapter_title(int c) const;
    [[nodiscard]] const std::string& chapter_file(int c) const;
    [[nodiscard]] int book_chapter_count(int b) const;
    [[nodiscard]] int chapter_line(int c) const;

    // The answer to the chapter-name question as typed, and its value as a whole number of lines:
    // blanks around it are ignored, a fraction is rounded half away from zero; anything else is
    // not a number, which fails where the offset is first used.
    void set_name_offset(std::string answer);
    // An answer the run took without asking (the suggestion), already a number.
    void set_name_offset(std::int64_t lines);
    [[nodiscard]] const std::string& name_offset_text() const { return name_offset_; }
    [[nodiscard]] std::int64_t name_offset() const;

    std::int64_t total_chars = 0;
    double break_width = 0;

    // Empties the detection tables.
    void clear_tables();

    // Line n (1-based, as read) reached a page of this run; unknown lines are ignored.
    void mark_on_page(std::int64_t n);
    [[nodiscard]] bool on_page(std::size_t n) const { return n < on_page_.size() && on_page_[n]; }

    // What the last classic run left out.
    LeftOut left_out;
    // Where the whole-book rules find the headings of the file the classic run read: the
    // suggested answer and the left-out notice come from it.
    HeadingLayout layout;

  private:
    std::string bytes_;                    // the file as read; lines_ points into it
    std::vector<std::string_view> lines_;  // entry 0 is never loaded
    LineTable table_;                      // the same lines, for the whole-book heading rules
    std::vector<bool> on_page_;            // by line number, as the writers marked them
    std::string name_offset_;
    std::optional<std::int64_t> name_offset_value_;
    struct BookEntry {
        std::string title;
        int chapter_count = 0;
    };
    struct ChapterEntry {
        std::string heading;
        std::string title;
        std::string file;
        int line = 0;
    };
    BookEntry& book_entry(int b);
    ChapterEntry& chapter_entry(int c);
    [[nodiscard]] const BookEntry& book_entry(int b) const;
    [[nodiscard]] const ChapterEntry& chapter_entry(int c) const;

    std::vector<BookEntry> books_;        // index 0 is never used
    std::vector<ChapterEntry> chapters_;  // index 0 is never used
};

// The whole number of lines an answer stands for, or nothing when it is not a number.
[[nodiscard]] std::optional<std::int64_t> parse_name_offset(std::string_view answer);

}  // namespace bookloom
