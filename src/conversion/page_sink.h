#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "io/file.h"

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
    // The book at `path` is being converted: no page may take its place, under any name.
    virtual void keep_book(const std::string& path) { (void)path; }
};

// Pages as files in one folder. The folder is opened, and locked against other runs writing
// into it, when the first page is created, and stays so until the output ends.
class FolderOutput final : public PageOutput {
  public:
    // `waiting` shows a progress text when another run holds the folder and this one waits.
    // `give_up`, when given, is asked while waiting and may end the wait by throwing.
    explicit FolderOutput(std::string folder,
                          std::function<void(std::string_view)> waiting = nullptr,
                          std::function<bool()> give_up = nullptr);
    ~FolderOutput() override;
    FolderOutput(const FolderOutput&) = delete;
    FolderOutput& operator=(const FolderOutput&) = delete;

    [[nodiscard]] std::unique_ptr<PageSink> create(std::string_view name) override;
    void keep_book(const std::string& path) override;
    [[nodiscard]] std::string path(std::string_view name) const;

  private:
    OutputFolder& opened(const std::string& page);

    std::string folder_;
    std::function<void(std::string_view)> waiting_;
    std::function<bool()> give_up_;
    std::unique_ptr<OutputFolder> opened_;
    std::optional<FileIdentity> book_;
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
