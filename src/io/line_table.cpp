#include "io/line_table.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace bookloom {
namespace {

// A note every this many lines, or sooner once this many bytes have passed since the last, so
// that finding a line from its note reads at most a few kilobytes.
constexpr std::size_t kLinesPerMark = 128;
constexpr std::size_t kBytesPerMark = 4096;
// A line this close after the last one found is reached from it without a search.
constexpr std::size_t kNearby = 4;

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHigh = 0x8080808080808080ull;
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;

std::uint64_t load_word(const unsigned char* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    // Byte k of the text is byte k of the word from the low end on every machine.
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// The high bit set in each byte of `word` that is a line feed, and nowhere else.
std::uint64_t line_feeds(std::uint64_t word) {
    const std::uint64_t x = word ^ (kOnes * '\n');
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The length of the well-formed UTF-8 sequence at p (whose first byte is not ASCII), or 0.
std::size_t utf8_sequence(const unsigned char* p, std::size_t left) {
    const unsigned c = p[0];
    std::size_t extra = 0;
    unsigned min = 0;
    unsigned code = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1, min = 0x80, code = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2, min = 0x800, code = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3, min = 0x10000, code = c & 0x07u;
    } else {
        return 0;
    }
    if (extra >= left) return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        const unsigned d = p[k];
        if ((d & 0xC0u) != 0x80u) return 0;
        code = (code << 6) | (d & 0x3Fu);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return extra + 1;
}

std::size_t find_line_feed(std::string_view text, std::size_t from) {
    // Most lines of a book are short, blank ones shortest: a look at the next eight bytes
    // spares the call.
    if (from + 8 <= text.size()) {
        const std::uint64_t feeds =
            line_feeds(load_word(reinterpret_cast<const unsigned char*>(text.data()) + from));
        if (feeds != 0) return from + static_cast<std::size_t>(std::countr_zero(feeds)) / 8;
        from += 8;
    }
    const void* found = std::memchr(text.data() + from, '\n', text.size() - from);
    return found == nullptr
               ? text.size()
               : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

// A line's text: a CR before its LF belongs to the line end; one that ends the text does not.
std::string_view line_content(std::string_view text, std::size_t begin, std::size_t stop) {
    std::size_t end = stop;
    if (stop < text.size() && end > begin && text[end - 1] == '\r') --end;
    return text.substr(begin, end - begin);
}

}  // namespace

LineTable::LineTable(std::string_view text) : text_(text) {
    const std::size_t n = text.size();
    if (n == 0) return;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    marks_.push_back({0, 0});
    std::size_t ends = 0;  // line ends seen so far
    Mark last = marks_.back();
    const auto line_end = [&](std::size_t at) {
        ++ends;
        const std::size_t next = at + 1;
        if ((ends - last.line >= kLinesPerMark || next - last.offset >= kBytesPerMark) &&
            next < n) {
            last = {ends, next};
            marks_.push_back(last);
        }
    };
    // One pass: eight bytes at a time while they are ASCII (or the check has already failed),
    // one character at a time otherwise.
    bool valid = true;
    std::size_t i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            const std::uint64_t word = load_word(p + i);
            if (!valid || (word & kHigh) == 0) {
                for (std::uint64_t feeds = line_feeds(word); feeds != 0; feeds &= feeds - 1) {
                    line_end(i + static_cast<std::size_t>(std::countr_zero(feeds)) / 8);
                }
                i += 8;
                continue;
            }
        }
        const unsigned c = p[i];
        if (c == '\n') line_end(i);
        if (c < 0x80 || !valid) {
            ++i;
            continue;
        }
        const std::size_t length = utf8_sequence(p + i, n - i);
        valid = length != 0;
        i += valid ? length : 1;
    }
    size_ = ends + (p[n - 1] == '\n' ? 0 : 1);
    utf8_ = valid;
}

std::size_t LineTable::stop_of(std::size_t begin) const { return find_line_feed(text_, begin); }

std::string_view LineTable::content(std::size_t begin, std::size_t stop) const {
    return line_content(text_, begin, stop);
}

std::size_t LineTable::start_after(std::size_t line, std::size_t offset, std::size_t n) const {
    for (; line < n; ++line) offset = stop_of(offset) + 1;
    return offset;
}

std::string_view LineTable::operator[](std::size_t n) const {
    if (n == last_line_) return content(last_begin_, last_stop_);
    if (last_line_ != SIZE_MAX && n + 1 == last_line_) {
        // One line back: it ends just before the last line begins.
        const std::size_t stop = last_begin_ - 1;
        const void* before = ::memrchr(text_.data(), '\n', stop);
        last_begin_ =
            before == nullptr
                ? 0
                : static_cast<std::size_t>(static_cast<const char*>(before) - text_.data()) + 1;
        last_stop_ = stop;
        last_line_ = n;
        return content(last_begin_, last_stop_);
    }
    std::size_t line = 0;
    std::size_t offset = 0;
    if (last_line_ != SIZE_MAX && last_line_ < n && n - last_line_ <= kNearby) {
        // A few lines on, as a pass through the lines goes: no search.
        line = last_line_ + 1;
        offset = last_stop_ + 1;
    } else {
        const auto mark = std::prev(
            std::upper_bound(marks_.begin(), marks_.end(), n,
                             [](std::size_t wanted, const Mark& m) { return wanted < m.line; }));
        line = mark->line;
        offset = mark->offset;
        if (last_line_ != SIZE_MAX && last_line_ < n && last_line_ >= line) {
            line = last_line_ + 1;
            offset = last_stop_ + 1;
        }
    }
    last_begin_ = start_after(line, offset, n);
    last_stop_ = stop_of(last_begin_);
    last_line_ = n;
    return content(last_begin_, last_stop_);
}

LineTable::Iterator::Iterator(std::string_view text, std::size_t begin)
    : text_(text), begin_(begin) {
    if (begin_ < text_.size()) stop_ = find_line_feed(text_, begin_);
}

std::string_view LineTable::Iterator::operator*() const {
    return line_content(text_, begin_, stop_);
}

LineTable::Iterator& LineTable::Iterator::operator++() {
    begin_ = std::min(stop_ + 1, text_.size());
    if (begin_ < text_.size()) stop_ = find_line_feed(text_, begin_);
    return *this;
}

}  // namespace bookloom
