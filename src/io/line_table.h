#pragma once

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
// The table keeps a few bytes per hundred lines, not a view per line, so that a book made only
// of line ends costs a fraction of its own size: it notes where every 128th line starts (sooner
// where lines are long), and finds a line from the nearest note or from the line found last. Going
// through the lines in order, forwards or backwards, costs one search per line. The look-up
// remembers the last line found, so one table is read by one thread at a time.
class LineTable {
  public:
    LineTable() = default;
    explicit LineTable(std::string_view text);

    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }
    // Line n (0-based) without its line end; n must be below size().
    [[nodiscard]] std::string_view operator[](std::size_t n) const {
        // The line after the last one found, as a pass through the lines asks for: found here,
        // and a blank one without a search.
        if (n != 0 && n - 1 == last_line_) {
            const std::size_t begin = last_stop_ + 1;
            last_stop_ = next_stop(text_, begin);
            last_begin_ = begin;
            last_line_ = n;
            return content(begin, last_stop_);
        }
        return find(n);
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

    // The line found last.
    mutable std::size_t last_line_ = SIZE_MAX;
    mutable std::size_t last_begin_ = 0;
    mutable std::size_t last_stop_ = 0;
};

}  // namespace bookloom
