#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "conversion/page_sink.h"

namespace bookloom {

// The run stopped at the user's Cancel; thrown from the run's own callbacks.
struct RunCancelled {};

// The window's pages: each page is checked against the folder when it is created (so a page that
// cannot be made fails at the writer's step, as on disk) but kept in memory until the run is
// complete, so that a cancelled run leaves the earlier pages as they were. commit() puts them in
// place, in the order they were written.
class StagedOutput final : public PageOutput {
  public:
    StagedOutput(FolderOutput& folder, const std::atomic<bool>& cancelled)
        : folder_(folder), cancelled_(cancelled) {}

    [[nodiscard]] std::unique_ptr<PageSink> create(std::string_view name) override;
    void keep_book(const std::string& path) override { folder_.keep_book(path); }

    // Writes every page into the folder; a failure names the page and leaves the ones before.
    void commit();
    [[nodiscard]] std::vector<std::string> names() const;
    // The text of a finished page, or null.
    [[nodiscard]] const std::string* text_of(std::string_view name) const;

  private:
    FolderOutput& folder_;
    const std::atomic<bool>& cancelled_;
    struct Page {
        std::string name;
        std::string text;
        bool closed = false;
    };
    std::deque<Page> pages_;  // references to them stay valid as pages are added
};

}  // namespace bookloom
