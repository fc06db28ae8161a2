/*
 * Book's member functions keep one conversion's line store and detection tables behind bounds
 * checks. load splits the bytes into lines and builds lines_ with an empty entry 0, so line
 * numbers start at 1. The table accessors grow the books and chapters vectors when written and
 * read a shared empty entry for indices not yet found. An index past 20 books or 200 chapters
 * throws ConversionFailure. The chapter-name answer keeps both the typed text and its parsed
 * value, and fails only when the value is read.
 */
#include "conversion/book.h"

#include <algorithm>
#include <cstring>

#include "io/text.h"

namespace bookloom {
namespace {

// Builds a message such as "There are more chapters than the 200 a book may have." and always
// throws it.
[[noreturn]] void too_many(FailureKind kind, const char* what, int limit) {
    throw ConversionFailure(kind, std::string("There are more ") + what + " than the " +
                                      std::to_string(limit) + " a book may have.");
}

}  // namespace

void Book::load(std::string bytes) {
    // bytes_ must hold the new text before the table is built, because the header says lines_
    // points into it.
    bytes_ = std::move(bytes);
    table_ = LineTable(bytes_);
    lines_.clear();
    // One more than the lines read, for the unused entry 0.
    lines_.reserve(table_.size() + 1);
    lines_.emplace_back();  // entry 0
    for (std::size_t n = 0; n < table_.size(); ++n) lines_.push_back(table_[n]);
    // Sized like lines_, so line numbers index it directly; mark_on_page never sets entry 0.
    on_page_.assign(lines_.size(), false);
}

void Book::mark_on_page(std::int64_t n) {
    if (n > 0 && n < static_cast<std::int64_t>(on_page_.size()))
        on_page_[static_cast<std::size_t>(n)] = true;
}

std::string_view Book::line(std::int64_t n) const {
    // The bound is the fixed store size, not the lines read. On a 10-line book, n = 100000 returns
    // empty text and n = 100001 throws.
    if (n < 0 || n > kLineStoreSize) {
        throw ConversionFailure(FailureKind::LineOutOfRange,
                                "The chapter-name answer points to line " + std::to_string(n) +
                                    ", outside the lines 0 to 100000 a book may have.");
    }
    return n < static_cast<std::int64_t>(lines_.size()) ? lines_[static_cast<std::size_t>(n)]
                                                        : std::string_view{};
}

void Book::set_line(int n, std::string_view text) {
    // Entry 0 and lines never read are silently left alone.
    if (n > 0 && n < static_cast<int>(lines_.size())) lines_[static_cast<std::size_t>(n)] = text;
}

Book::BookEntry& Book::book_entry(int b) {
    // b equal to kMaxBooks is still accepted; only b = 21 or more fails. Growing to b + 1 leaves
    // any skipped entries default-empty.
    if (b < 0 || b > kMaxBooks) too_many(FailureKind::TooManyBooks, "book headings", kMaxBooks);
    if (static_cast<std::size_t>(b) >= books_.size())
        books_.resize(static_cast<std::size_t>(b) + 1);
    return books_[static_cast<std::size_t>(b)];
}

Book::ChapterEntry& Book::chapter_entry(int c) {
    if (c < 0 || c > kMaxChapters) too_many(FailureKind::TooManyChapters, "chapters", kMaxChapters);
    // A single chapter index far ahead of the rest grows the vector to it at once, with empty
    // entries in between.
    if (static_cast<std::size_t>(c) >= chapters_.size()) {
        chapters_.resize(static_cast<std::size_t>(c) + 1);
    }
    return chapters_[static_cast<std::size_t>(c)];
}

const Book::BookEntry& Book::book_entry(int b) const {
    // The const look-up never grows the table; indices not yet found share this empty entry.
    static const BookEntry kEmpty;
    if (b < 0 || b > kMaxBooks) too_many(FailureKind::TooManyBooks, "book headings", kMaxBooks);
    return static_cast<std::size_t>(b) < books_.size() ? books_[static_cast<std::size_t>(b)]
                                                       : kEmpty;
}

const Book::ChapterEntry& Book::chapter_entry(int c) const {
    static const ChapterEntry kEmpty;
    if (c < 0 || c > kMaxChapters) too_many(FailureKind::TooManyChapters, "chapters", kMaxChapters);
    return static_cast<std::size_t>(c) < chapters_.size() ? chapters_[static_cast<std::size_t>(c)]
                                                          : kEmpty;
}

std::string& Book::book_title(int b) { return book_entry(b).title; }
std::string& Book::chapter_heading(int c) { return chapter_entry(c).heading; }
std::string& Book::chapter_title(int c) { return chapter_entry(c).title; }
std::string& Book::chapter_file(int c) { return chapter_entry(c).file; }
int& Book::book_chapter_count(int b) { return book_entry(b).chapter_count; }
int& Book::chapter_line(int c) { return chapter_entry(c).line; }
const std::string& Book::book_title(int b) const { return book_entry(b).title; }
const std::string& Book::chapter_heading(int c) const { return chapter_entry(c).heading; }
const std::string& Book::chapter_title(int c) const { return chapter_entry(c).title; }
const std::string& Book::chapter_file(int c) const { return chapter_entry(c).file; }
int Book::book_chapter_count(int b) const { return book_entry(b).chapter_count; }
int Book::chapter_line(int c) const { return chapter_entry(c).line; }

void Book::set_name_offset(std::string answer) {
    // The answer is parsed before it is moved from.
    name_offset_value_ = parse_name_offset(answer);
    name_offset_ = std::move(answer);
}

void Book::set_name_offset(std::int64_t lines) {
    name_offset_value_ = lines;
    name_offset_ = std::to_string(lines);
}

std::int64_t Book::name_offset() const {
    // A non-numeric answer is stored without error and fails only here, where the offset is first
    // used.
    if (!name_offset_value_) {
        throw ConversionFailure(
            FailureKind::AnswerNotANumber,
            "The answer \"" + name_offset_ + "\" to the chapter-name question is not a number.");
    }
    return *name_offset_value_;
}

void Book::clear_tables() {
    books_.clear();
    chapters_.clear();
}

std::optional<std::int64_t> parse_name_offset(std::string_view answer) {
    answer = trim_blanks(answer);
    bool negative = false;
    // A single leading sign is taken; a second one makes the rest non-digits and so not a number.
    if (!answer.empty() && (answer.front() == '+' || answer.front() == '-')) {
        negative = answer.front() == '-';
        answer.remove_prefix(1);
    }
    const std::size_t point = answer.find('.');
    const std::string_view whole = answer.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : answer.substr(point + 1);
    const auto all_digits = [](std::string_view digits) {
        return std::all_of(digits.begin(), digits.end(),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    // "", "+" or "." alone is not a number, but "5." and ".5" are.
    if (whole.empty() && fraction.empty()) return std::nullopt;
    if (!all_digits(whole) || !all_digits(fraction)) return std::nullopt;

    // Anything beyond this lies far outside the line store; saturating keeps the sum exact enough
    // to fail the range check without overflowing.
    constexpr std::int64_t kSaturated = 1'000'000'000'000;
    std::int64_t value = 0;
    for (char c : whole) value = std::min(kSaturated, value * 10 + (c - '0'));
    // Only the first fraction digit rounds. "12.5" gives 13, and "-2.7" gives -3 because the sign
    // is applied after rounding, which rounds half away from zero.
    if (!fraction.empty() && fraction.front() >= '5') ++value;
    return negative ? -value : value;
}

}  // namespace bookloom
