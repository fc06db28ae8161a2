/*
 * Gives the two places pages can go. MemoryOutput keeps each page as a string in its map, and
 * MemoryPage appends to that string in place. FolderOutput opens and locks its folder only when
 * the first page is created, then hands every PageFile the same OutputFolder. The book's identity,
 * once known, is registered with that folder, so no page can take the book's place. keep_book may
 * come before or after the first page.
 */
#include "conversion/page_sink.h"

#include "conversion/failure.h"
#include "conversion/page_file.h"

namespace bookloom {
namespace {

constexpr std::string_view kBookAtPageName =
    "the book being converted has that name, and a page never replaces its book; rename the book";

class MemoryPage final : public PageSink {
  public:
    // text_ refers to an entry of MemoryOutput's std::map, whose entries stay in place as other
    // names are added, so the page must not outlive that output.
    explicit MemoryPage(std::string& text) : text_(text) {}
    void line(std::initializer_list<std::string_view> pieces) override {
        for (auto piece : pieces) text_.append(piece);
        text_.append("\r\n");
    }
    void put(std::string_view text) override { text_.append(text); }
    void close() override {}

  private:
    std::string& text_;
};

}  // namespace

// Used for the names in messages: "out" and "Contents.html" give "out/Contents.html", "out/" adds
// no second slash, and an empty folder gives the bare name.
std::string FolderOutput::path(std::string_view name) const {
    std::string path = folder_;
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

FolderOutput::FolderOutput(std::string folder, std::function<void(std::string_view)> waiting,
                           std::function<bool()> give_up)
    : folder_(std::move(folder)), waiting_(std::move(waiting)), give_up_(std::move(give_up)) {}

FolderOutput::~FolderOutput() = default;

// If the folder is already open, the book is kept at once; otherwise opened() keeps it when the
// folder opens. Without an identity, nothing is kept.
void FolderOutput::keep_book(const std::string& path) {
    book_ = identity_of(path);
    if (opened_ && book_) opened_->keep(*book_, std::string(kBookAtPageName));
}

// A failed open or lock throws before opened_ is set, so the next page tries to open the folder
// again.
OutputFolder& FolderOutput::opened(const std::string& page) {
    if (opened_) return *opened_;
    const std::string folder = folder_.empty() ? std::string(".") : folder_;
    auto result = OutputFolder::open(folder);
    if (!result) {
        throw ConversionFailure(
            FailureKind::PageNotCreated,
            "The page \"" + page + "\" cannot be created: " + result.error().reason + ".");
    }
    // Pages of two runs mixed in one folder would link to each other's chapters: the second
    // run waits until the first has written all of its pages.
    const auto problem = result->lock(
        [&] {
            if (waiting_) {
                waiting_("Waiting for another conversion into the folder \"" + folder +
                         "\" to end");
            }
        },
        give_up_);
    if (problem) {
        throw ConversionFailure(FailureKind::PageNotCreated,
                                "The page \"" + page +
                                    "\" cannot be created: the folder cannot be "
                                    "locked against other conversions: " +
                                    problem->reason + ".");
    }
    // The folder can open without its lock, with unlocked_reason set; the run then goes on,
    // telling the user only when waiting_ is given.
    if (!result->unlocked_reason.empty() && waiting_) {
        waiting_("The folder \"" + folder + "\" cannot be locked against other conversions (" +
                 result->unlocked_reason + "): converting without the lock");
    }
    opened_ = std::make_unique<OutputFolder>(std::move(*result));
    if (book_) opened_->keep(*book_, std::string(kBookAtPageName));
    return *opened_;
}

std::unique_ptr<PageSink> FolderOutput::create(std::string_view name) {
    const std::string page = path(name);
    return std::make_unique<PageFile>(opened(page), std::string(name), page);
}

// Creating a name again empties its earlier text, so the map holds only the last page written
// under each name.
std::unique_ptr<PageSink> MemoryOutput::create(std::string_view name) {
    auto& text = pages_[std::string(name)];
    text.clear();
    return std::make_unique<MemoryPage>(text);
}

}  // namespace bookloom
