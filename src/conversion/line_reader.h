#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace bookloom {

// The bytes of a book file. Fails with CannotOpenFile for a missing, unreadable or non-regular
// file, and with TooManyLines as soon as the file is known to hold more than 100000 lines, so a
// huge file is not read to its end. Never waits on a FIFO.
[[nodiscard]] std::string read_book_file(const std::string& path);

// The bytes of a whole book, in storage that is neither zero-filled nor copied on the way in.
class FileBytes {
  public:
    [[nodiscard]] std::string_view view() const { return {data_.get(), size_}; }

  private:
    friend FileBytes read_whole_book_file(const std::string& path);
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
};

// The whole book file, with read_book_file's failures; a file larger than the machine's memory
// fails at once with std::bad_alloc.
[[nodiscard]] FileBytes read_whole_book_file(const std::string& path);

}  // namespace bookloom
