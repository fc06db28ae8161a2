#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

namespace bookloom {

// The lines of a text, found in one pass that also checks whether the text is valid UTF-8. LF or
// CR LF ends a line; a lone CR stays in the line, and so does a CR that ends the text. A text
// ending in a line end has no empty line after it.
//
// Where lines are 32 bytes long or more on average, as in books, the table notes where each line
// starts (a quarter of the text at most). Otherwise it keeps a few bytes per hundred lines, so
// that a text made only of line ends costs a fraction of its own size: it notes where every 128th
// line starts (sooner where lines are long), and finds a line from the nearest note or from a line
// found lately. Going through the lines in order, forwards or backwards, then costs one search
// per line. The look-up
// remembers the last few lines found, so one table is read by one thread at a time.
class LineTable {
  public:
    LineTable() = default;
    explicit LineTable(std::string_view text);

    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }
    // Line n (0-based) without its line end; n must be below size().
    [[nodiscard]] std::string_view operator[](std::size_t n) const {
        // Every pass over a book asks for each line: the noted start answers at once, inline.
        if (!starts_.empty()) return line_text(text_, starts_[n], starts_[n + 1] - 1);
        return look_up(n);
    }
    // Whether the text is valid UTF-8.
    [[nodiscard]] bool utf8() const { return utf8_; }
    [[nodiscard]] std::string_view text() const { return text_; }

    // The lines in order, each found from the one before.
    class Iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        Iterator() = default;
        Iterator(std::string_view text, std::size_t begin);
        [[nodiscard]] std::string_view operator*() const { return line_text(text_, begin_, stop_); }
        Iterator& operator++() {
            begin_ = stop_ < text_.size() ? stop_ + 1 : text_.size();
            if (begin_ < text_.size()) stop_ = next_stop(text_, begin_);
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        [[nodiscard]] bool operator==(const Iterator& other) const {
            return begin_ == other.begin_;
        }

      private:
        std::string_view text_;
        std::size_t begin_ = 0;
        std::size_t stop_ = 0;  // the line's LF, or the end of the text
    };
    [[nodiscard]] Iterator begin() const { return {text_, 0}; }
    [[nodiscard]] Iterator end() const { return {text_, text_.size()}; }

  private:
    struct Mark {
        std::uint64_t line;
        std::uint64_t offset;
    };
    // Where line n starts, counting on from a line known to start at `offset`.
    [[nodiscard]] std::size_t start_after(std::size_t line, std::size_t offset,
                                          std::size_t n) const;
    // Line n without noted starts: from a line found lately, or searched for (find).
    [[nodiscard]] std::string_view look_up(std::size_t n) const;
    [[nodiscard]] std::string_view find(std::size_t n) const;
    [[nodiscard]] std::size_t stop_of(std::size_t begin) const { return find_stop(text_, begin); }
    [[nodiscard]] std::string_view content(std::size_t begin, std::size_t stop) const {
        return line_text(text_, begin, stop);
    }
    // Where the line that starts at `begin` ends: its LF, or the end of the text.
    [[nodiscard]] static std::size_t find_stop(std::string_view text, std::size_t begin);
    // The same, a blank line found without a search.
    [[nodiscard]] static std::size_t next_stop(std::string_view text, std::size_t begin) {
        return text[begin] == '\n' ? begin : find_stop(text, begin);
    }
    // A line's text: a CR before its LF belongs to the line end; one that ends the text does not.
    [[nodiscard]] static std::string_view line_text(std::string_view text, std::size_t begin,
                                                    std::size_t stop) {
        std::size_t end = stop;
        if (stop < text.size() && end > begin && text[end - 1] == '\r') --end;
        return {text.data() + begin, end - begin};
    }

    std::string_view text_;
    std::size_t size_ = 0;
    bool utf8_ = true;
    std::vector<Mark> marks_;  // ascending; the first is line 0 at offset 0
    // Where every line starts, and one past the end of the last line's LF (or of the text),
    // when the lines are long enough on average for this to cost a quarter of the text or less:
    // then no look-up searches. Empty otherwise.
    std::vector<std::size_t> starts_;

    // The lines found lately, line n in entry n % kFound: a heading scan looks at the lines
    // around each line (the one before, the two after) while going through them.
    struct Found {
        std::size_t line = SIZE_MAX;
        std::size_t begin = 0;
        std::size_t stop = 0;
    };
    static constexpr std::size_t kFound = 4;
    mutable std::array<Found, kFound> found_{};
    mutable std::size_t last_line_ = SIZE_MAX;  // the line found last
};

}  // namespace bookloom
