#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace bookloom {

// Where a page writer puts one page's lines. The writers know nothing of files, so pages can be
// written to a folder or, in tests, kept in memory.
class PageSink {
  public:
    virtual ~PageSink() = default;
    // Writes the pieces joined, then CR LF.
    virtual void line(std::initializer_list<std::string_view> pieces) = 0;
    void line(std::string_view text) { line({text}); }
    // Writes text that the next line continues: a piece of any length without a copy of it.
    virtual void put(std::string_view text) = 0;
    // Ends the page; a failure to finish it is a conversion failure.
    virtual void close() = 0;
};

// Creates the pages of one run by name ("Contents.html").
class PageOutput {
  public:
    virtual ~PageOutput() = default;
    [[nodiscard]] virtual std::unique_ptr<PageSink> create(std::string_view name) = 0;
};

// Pages as files in one folder.
class FolderOutput final : public PageOutput {
  public:
    explicit FolderOutput(std::string folder) : folder_(std::move(folder)) {}
    [[nodiscard]] std::unique_ptr<PageSink> create(std::string_view name) override;
    [[nodiscard]] std::string path(std::string_view name) const;

  private:
    std::string folder_;
};

// Pages kept in memory, by name, with CR LF line ends as on disk.
class MemoryOutput final : public PageOutput {
  public:
    [[nodiscard]] std::unique_ptr<PageSink> create(std::string_view name) override;
    [[nodiscard]] const std::map<std::string, std::string, std::less<>>& pages() const {
        return pages_;
    }

  private:
    std::map<std::string, std::string, std::less<>> pages_;
};

}  // namespace bookloom
