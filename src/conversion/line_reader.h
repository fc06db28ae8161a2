#pragma once

#include <string>

namespace bookloom {

enum class ReadLimit { LineStore, WholeFile };

// The bytes of a book file. Fails with CannotOpenFile for a missing, unreadable or non-regular
// file, and with TooManyLines as soon as the file is known to hold more than 100000 lines, so a
// huge file is not read to its end. WholeFile reads any number of lines.
[[nodiscard]] std::string read_book_file(const std::string& path,
                                         ReadLimit limit = ReadLimit::LineStore);

}  // namespace bookloom
