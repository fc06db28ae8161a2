#include "conversion/line_reader.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "conversion/book.h"
#include "conversion/failure.h"
#include "io/file.h"

namespace bookloom {
namespace {

[[noreturn]] void cannot_open(const std::string& path, const std::string& why) {
    throw ConversionFailure(FailureKind::CannotOpenFile,
                            "The file \"" + path + "\" cannot be opened: " + why + ".");
}

[[noreturn]] void too_many_lines() {
    throw ConversionFailure(FailureKind::TooManyLines,
                            "The file has more than " + std::to_string(kLineStoreSize) + " lines.");
}

// The most the line store reserves ahead of reading.
constexpr std::uint64_t kLineStoreReserve = 16u << 20;

std::uint64_t physical_memory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return UINT64_MAX;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

// The book file opened for reading, never waiting on it: a FIFO or a device fails at once.
InputFile open_book(const std::string& path) {
    auto file = InputFile::open(path);
    if (!file) cannot_open(path, file.error().reason);
    return std::move(*file);
}

// Large text buffers fill far faster in huge pages: a few faults instead of one per 4 KB.
void advise_huge_pages(char* data, std::size_t size) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) / page * page;
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace

FileBytes read_whole_book_file(const std::string& path) {
    InputFile file = open_book(path);
    const std::uint64_t size = file.size();
    if (size > physical_memory()) throw std::bad_alloc();
    // One byte more than the file, so the read that finds its end needs no new storage.
    std::size_t capacity = static_cast<std::size_t>(size) + 1;
    FileBytes bytes;
    bytes.data_.reset(new char[capacity]);  // not zero-filled: every byte used is read into
    advise_huge_pages(bytes.data_.get(), capacity);
    for (;;) {
        if (bytes.size_ == capacity) {  // the file grew while being read
            std::unique_ptr<char[]> larger(new char[capacity * 2]);
            std::memcpy(larger.get(), bytes.data_.get(), bytes.size_);
            bytes.data_ = std::move(larger);
            capacity *= 2;
        }
        const auto got = file.read(bytes.data_.get() + bytes.size_, capacity - bytes.size_);
        if (!got) cannot_open(path, got.error().reason);
        if (*got == 0) break;
        bytes.size_ += *got;
    }
    return bytes;
}

std::string read_book_file(const std::string& path) {
    InputFile file = open_book(path);

    // The line store stops at its line limit, often long before the end of a huge (or sparse)
    // file, so it reserves little ahead.
    const std::uint64_t size = file.size();
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(std::min(size, kLineStoreReserve)));
    std::size_t line_ends = 0;
    char chunk[1 << 16];
    for (;;) {
        const auto got = file.read(chunk, sizeof chunk);
        if (!got) cannot_open(path, got.error().reason);
        if (*got == 0) break;
        line_ends += static_cast<std::size_t>(std::count(chunk, chunk + *got, '\n'));
        if (line_ends > static_cast<std::size_t>(kLineStoreSize)) too_many_lines();
        // Storage that grew step by step would hold the old and the new copy together (twice
        // the file): a file that outgrows the first reservation gets room for all of it at once.
        // Reserving touches no memory.
        if (bytes.size() + *got > bytes.capacity()) {
            bytes.reserve(std::max(static_cast<std::size_t>(std::min(size, physical_memory())),
                                   2 * bytes.capacity()));
        }
        bytes.append(chunk, *got);
    }
    // 100000 line ends followed by more text make the 100001st line.
    if (line_ends == static_cast<std::size_t>(kLineStoreSize) && !bytes.empty() &&
        bytes.back() != '\n') {
        too_many_lines();
    }
    return bytes;
}

}  // namespace bookloom
