#include "conversion/page_file.h"

#include "conversion/failure.h"

namespace bookloom {
namespace {

constexpr std::size_t kFlushSize = 1 << 16;

[[noreturn]] void not_created(const std::string& path, std::string_view why) {
    throw ConversionFailure(
        FailureKind::PageNotCreated,
        "The page \"" + path + "\" cannot be created: " + std::string(why) + ".");
}

[[noreturn]] void not_written(const std::string& path, std::string_view why) {
    throw ConversionFailure(
        FailureKind::PageNotWritten,
        "The page \"" + path + "\" cannot be written: " + std::string(why) + ".");
}

}  // namespace

PageFile::PageFile(OutputFolder& folder, std::string name, std::string path)
    : path_(std::move(path)) {
    auto file = AtomicFile::create(folder, std::move(name));
    if (!file) not_created(path_, file.error().reason);
    file_.emplace(std::move(*file));
    pending_.reserve(kFlushSize + 4096);
}

void PageFile::line(std::initializer_list<std::string_view> pieces) {
    std::size_t size = 2;
    for (auto piece : pieces) size += piece.size();
    if (size >= kFlushSize) {
        for (auto piece : pieces) put(piece);
        put("\r\n");
        return;
    }
    // A line of a book is gathered whole, then the block is written once it is full.
    for (auto piece : pieces) pending_.append(piece);
    pending_.append("\r\n");
    if (pending_.size() >= kFlushSize) flush();
}

void PageFile::put(std::string_view text) {
    // A long piece (a book of one long line) goes straight to the file, never into a copy.
    if (text.size() >= kFlushSize) {
        flush();
        write_all(text);
        return;
    }
    pending_.append(text);
    if (pending_.size() >= kFlushSize) flush();
}

void PageFile::write_all(std::string_view bytes) {
    if (auto problem = file_->write(bytes)) {
        pending_.clear();
        not_written(path_, problem->reason);
    }
}

void PageFile::flush() {
    write_all(pending_);
    pending_.clear();
}

void PageFile::close() {
    flush();
    auto problem = file_->commit();
    file_.reset();
    if (problem) not_written(path_, problem->reason);
}

}  // namespace bookloom
