#include "io/line_table.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "io/utf8.h"

namespace bookloom {
namespace {

// A note every this many lines, or sooner once this many bytes have passed since the last, so
// that finding a line from its note reads at most a few kilobytes.
constexpr std::size_t kLinesPerMark = 128;
constexpr std::size_t kBytesPerMark = 4096;
// Every line's start is noted when the lines average this many bytes or more, allowing for a
// few thousand short lines more (a title page, a run of blank lines).
constexpr std::size_t kBytesPerStart = 32;
constexpr std::size_t kShortLinesAllowed = 4096;
// A line this close after the last one found is reached from it without a search.
constexpr std::size_t kNearby = 4;

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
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

// A block of text, with one bit per byte (see byte_of_bit) for the bytes that are not ASCII and
// the bytes that are line feeds.
#if defined(__SSE2__)
constexpr std::size_t kBlock = 16;
struct Block {
    std::uint32_t high;
    std::uint32_t feeds;
};
Block read_block(const unsigned char* p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return {
        static_cast<std::uint32_t>(_mm_movemask_epi8(bytes)),
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))))};
}
std::size_t byte_of_bit(int bit) { return static_cast<std::size_t>(bit); }
#else
constexpr std::uint64_t kHigh = 0x8080808080808080ull;
constexpr std::size_t kBlock = 8;
struct Block {
    std::uint64_t high;
    std::uint64_t feeds;
};
Block read_block(const unsigned char* p) {
    const std::uint64_t word = load_word(p);
    return {word & kHigh, line_feeds(word)};
}
std::size_t byte_of_bit(int bit) { return static_cast<std::size_t>(bit) / 8; }
#endif

// The bits of the bytes before the first one marked in `high` (not zero).
template <typename Mask>
Mask bits_below(Mask high) {
    return static_cast<Mask>((high & (~high + 1)) - 1);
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

}  // namespace

LineTable::LineTable(std::string_view text) : text_(text) {
    const std::size_t n = text.size();
    if (n == 0) return;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    // As many notes as the text can need, so that they are never copied while growing; only
    // those made cost any memory.
    marks_.reserve(n / kLinesPerMark + n / kBytesPerMark + 2);
    marks_.push_back({0, 0});
    std::size_t ends = 0;  // line ends seen so far
    Mark last = marks_.back();
    // Reserving touches no memory: only the starts noted cost any. They are given up as soon as
    // the lines so far are too short on average, so a text of short lines never holds many.
    starts_.reserve(n / kBytesPerStart + kShortLinesAllowed + 2);
    starts_.push_back(0);
    const auto line_end = [&](std::size_t at) {
        ++ends;
        const std::size_t next = at + 1;
        if (!starts_.empty()) {
            if (starts_.size() <= next / kBytesPerStart + kShortLinesAllowed) {
                starts_.push_back(next);
            } else {
                std::vector<std::size_t>().swap(starts_);
            }
        }
        if ((ends - last.line >= kLinesPerMark || next - last.offset >= kBytesPerMark) &&
            next < n) {
            last = {ends, next};
            marks_.push_back(last);
        }
    };
    // One pass, a block at a time: the line feeds of the block, and its bytes up to the first
    // that is not ASCII; that character is checked on its own (once the text is known not to be
    // UTF-8, no more checks).
    bool valid = true;
    std::size_t i = 0;
    while (i < n) {
        if (i + kBlock <= n) {
            Block block = read_block(p + i);
            if (!valid) block.high = 0;
            if (block.high != 0) block.feeds &= bits_below(block.high);
            for (auto feeds = block.feeds; feeds != 0; feeds &= feeds - 1) {
                line_end(i + byte_of_bit(std::countr_zero(feeds)));
            }
            if (block.high == 0) {
                i += kBlock;
                continue;
            }
            i += byte_of_bit(std::countr_zero(block.high));
        } else if (p[i] < 0x80 || !valid) {
            if (p[i] == '\n') line_end(i);
            ++i;
            continue;
        }
        // A run of characters that are not ASCII, as a word of most scripts is.
        do {
            const std::size_t length = utf8_sequence_length(p + i, n - i);
            valid = length != 0;
            i += valid ? length : 1;
        } while (valid && i < n && p[i] >= 0x80);
    }
    size_ = ends + (p[n - 1] == '\n' ? 0 : 1);
    if (!starts_.empty() && p[n - 1] != '\n') starts_.push_back(n + 1);
    utf8_ = valid;
}

std::string_view LineTable::look_up(std::size_t n) const {
    // A line found lately, or the one after it, as a pass through the lines asks for: found
    // here, and a blank one without a search.
    Found& slot = found_[n % kFound];
    if (slot.line != n) {
        const Found& before = found_[(n - 1) % kFound];
        if (n == 0 || before.line != n - 1) return find(n);
        slot.begin = before.stop + 1;
        slot.stop = next_stop(text_, slot.begin);
        slot.line = n;
    }
    last_line_ = n;
    return content(slot.begin, slot.stop);
}

std::size_t LineTable::find_stop(std::string_view text, std::size_t begin) {
    return find_line_feed(text, begin);
}

std::size_t LineTable::start_after(std::size_t line, std::size_t offset, std::size_t n) const {
    for (; line < n; ++line) offset = stop_of(offset) + 1;
    return offset;
}

std::string_view LineTable::find(std::size_t n) const {
    Found& slot = found_[n % kFound];
    const Found& after = found_[(n + 1) % kFound];
    const Found& last = found_[last_line_ % kFound];
    if (after.line == n + 1) {
        // One line back: it ends just before the line after it begins.
        slot.stop = after.begin - 1;
        const void* before = ::memrchr(text_.data(), '\n', slot.stop);
        slot.begin =
            before == nullptr
                ? 0
                : static_cast<std::size_t>(static_cast<const char*>(before) - text_.data()) + 1;
    } else {
        std::size_t line = 0;
        std::size_t offset = 0;
        const bool ahead = last_line_ != SIZE_MAX && last.line == last_line_ && last_line_ < n;
        if (ahead && n - last_line_ <= kNearby) {
            // A few lines on, as a pass through the lines goes: no search.
            line = last_line_ + 1;
            offset = last.stop + 1;
        } else {
            const auto mark = std::prev(std::upper_bound(
                marks_.begin(), marks_.end(), n,
                [](std::size_t wanted, const Mark& m) { return wanted < m.line; }));
            line = mark->line;
            offset = mark->offset;
            if (ahead && last_line_ >= line) {
                line = last_line_ + 1;
                offset = last.stop + 1;
            }
        }
        slot.begin = start_after(line, offset, n);
        slot.stop = stop_of(slot.begin);
    }
    slot.line = n;
    last_line_ = n;
    return content(slot.begin, slot.stop);
}

LineTable::Iterator::Iterator(std::string_view text, std::size_t begin)
    : text_(text), begin_(begin) {
    if (begin_ < text_.size()) stop_ = next_stop(text_, begin_);
}

}  // namespace bookloom
