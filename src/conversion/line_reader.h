#pragma once

#include <string>

namespace bookloom {

enum class ReadLimit { LineStore, WholeFile };

// The bytes of a book file. Fails with CannotOpenFile for a missing, unreadable or non-regular
// file, and with TooManyLines as soon as the file is known to hold more than 100000 lines, so a
// huge file is not read to its end. WholeFile reads any number of lines; a file larger than the
// machine's memory fails at once with std::bad_alloc. Never waits on a FIFO.
[[nodiscard]] std::string read_book_file(const std::string& path,
                                         ReadLimit limit = ReadLimit::LineStore);

}  // namespace bookloom
