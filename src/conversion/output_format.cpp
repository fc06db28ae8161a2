/*
 * Turns the format table into text: the format names joined for messages, and the single file a
 * FileAfterBook format writes, named from the book's stem.
 */
#include "conversion/output_format.h"

namespace bookloom {

std::string format_names(bool whole_book_only) {
    std::string names;
    std::string_view last;
    for (const FormatRow& row : kOutputFormats) {
        if (whole_book_only && !row.whole_book) continue;
        // Each kept name is appended one row late, so the last one can follow " or " instead of a
        // comma; with one kept row, only its name returns.
        if (!last.empty()) {
            if (!names.empty()) names += ", ";
            names += last;
        }
        last = row.name;
    }
    if (!names.empty()) names += " or ";
    return names.append(last);
}

std::string_view book_stem(std::string_view file_name) {
    const std::size_t dot = file_name.find_last_of('.');
    if (dot == 0 || dot == std::string_view::npos) return file_name;
    return file_name.substr(0, dot);
}

std::string output_file_name(OutputFormat format, std::string_view file_name) {
    const FormatRow& row = format_row(format);
    if (row.naming != OutputNaming::FileAfterBook) return {};
    return std::string(book_stem(file_name)).append(row.extension);
}

}  // namespace bookloom
