#pragma once

#include <string>
#include <string_view>

#include "conversion/page_sink.h"

namespace bookloom {

// One output page. Lines are gathered and written in large blocks, each ended by CR LF. A page
// left without close() (a failed run) keeps what was written up to that point.
class PageFile final : public PageSink {
  public:
    // Creates or replaces the file; fails with PageNotCreated.
    explicit PageFile(std::string path);
    ~PageFile() override;
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    using PageSink::line;
    void line(std::initializer_list<std::string_view> pieces) override;

    // Writes what is pending and closes the file; fails with PageNotWritten.
    void close() override;

  private:
    void flush();

    std::string path_;
    std::string pending_;
    int fd_ = -1;
};

}  // namespace bookloom
