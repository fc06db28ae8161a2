#include "conversion/book.h"

#include <algorithm>
#include <cstring>

#include "io/text.h"

namespace bookloom {
namespace {

template <typename Table>
auto& checked(Table& table, int index, FailureKind kind, const char* what) {
    if (index < 0 || static_cast<std::size_t>(index) >= table.size()) {
        throw ConversionFailure(kind, std::string("There are more ") + what + " than the " +
                                          std::to_string(table.size() - 1) + " a book may have.");
    }
    return table[static_cast<std::size_t>(index)];
}

}  // namespace

void Book::load(std::string bytes) {
    bytes_ = std::move(bytes);
    lines_.clear();
    lines_.emplace_back();  // entry 0
    const std::string_view all(bytes_);
    std::size_t start = 0;
    while (start < all.size()) {
        const std::size_t lf = all.find('\n', start);
        if (lf == std::string_view::npos) {
            lines_.push_back(all.substr(start));
            break;
        }
        std::size_t end = lf;
        if (end > start && all[end - 1] == '\r') --end;
        lines_.push_back(all.substr(start, end - start));
        start = lf + 1;
    }
}

std::string_view Book::line(std::int64_t n) const {
    if (n < 0 || n > kLineStoreSize) {
        throw ConversionFailure(FailureKind::LineOutOfRange,
                                "The chapter-name answer points to line " + std::to_string(n) +
                                    ", outside the lines 0 to 100000 a book may have.");
    }
    return n < static_cast<std::int64_t>(lines_.size()) ? lines_[static_cast<std::size_t>(n)]
                                                         : std::string_view{};
}

void Book::set_line(int n, std::string_view text) {
    if (n > 0 && n < static_cast<int>(lines_.size())) lines_[static_cast<std::size_t>(n)] = text;
}

std::string& Book::book_title(int b) {
    return checked(book_titles_, b, FailureKind::TooManyBooks, "book headings");
}
std::string& Book::chapter_heading(int c) {
    return checked(chapter_headings_, c, FailureKind::TooManyChapters, "chapters");
}
std::string& Book::chapter_title(int c) {
    return checked(chapter_titles_, c, FailureKind::TooManyChapters, "chapters");
}
std::string& Book::chapter_file(int c) {
    return checked(chapter_files_, c, FailureKind::TooManyChapters, "chapters");
}
int& Book::book_chapter_count(int b) {
    return checked(book_chapter_counts_, b, FailureKind::TooManyBooks, "book headings");
}
const std::string& Book::book_title(int b) const { return const_cast<Book*>(this)->book_title(b); }
const std::string& Book::chapter_heading(int c) const {
    return const_cast<Book*>(this)->chapter_heading(c);
}
const std::string& Book::chapter_title(int c) const {
    return const_cast<Book*>(this)->chapter_title(c);
}
const std::string& Book::chapter_file(int c) const {
    return const_cast<Book*>(this)->chapter_file(c);
}
int Book::book_chapter_count(int b) const { return const_cast<Book*>(this)->book_chapter_count(b); }

void Book::set_name_offset(std::string answer) {
    name_offset_value_ = parse_name_offset(answer);
    name_offset_ = std::move(answer);
}

std::int64_t Book::name_offset() const {
    if (!name_offset_value_) {
        throw ConversionFailure(FailureKind::AnswerNotANumber,
                                "The answer \"" + name_offset_ +
                                    "\" to the chapter-name question is not a number.");
    }
    return *name_offset_value_;
}

void Book::clear_tables() {
    std::fill(book_titles_.begin(), book_titles_.end(), std::string());
    std::fill(chapter_headings_.begin(), chapter_headings_.end(), std::string());
    std::fill(chapter_titles_.begin(), chapter_titles_.end(), std::string());
    std::fill(chapter_files_.begin(), chapter_files_.end(), std::string());
    book_chapter_counts_.fill(0);
}

std::optional<std::int64_t> parse_name_offset(std::string_view answer) {
    answer = trim_blanks(answer);
    bool negative = false;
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
    if (whole.empty() && fraction.empty()) return std::nullopt;
    if (!all_digits(whole) || !all_digits(fraction)) return std::nullopt;

    // Anything beyond this lies far outside the line store; saturating keeps the sum exact enough
    // to fail the range check without overflowing.
    constexpr std::int64_t kSaturated = 1'000'000'000'000;
    std::int64_t value = 0;
    for (char c : whole) value = std::min(kSaturated, value * 10 + (c - '0'));
    if (!fraction.empty() && fraction.front() >= '5') ++value;
    return negative ? -value : value;
}

}  // namespace bookloom
