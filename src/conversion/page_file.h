#pragma once

#include <string>
#include <string_view>

#include "conversion/page_sink.h"

namespace bookloom {

// One output page. Lines are gathered and written in large blocks, each ended by CR LF. The page
// is written to a new file beside its name and renamed over the name by close(), so a link
// planted at the name is replaced rather than written through, and a page that fails midway (a
// failed run) leaves whatever stood at its name before: the old page, or nothing.
class PageFile final : public PageSink {
  public:
    // Fails with PageNotCreated when the name holds a folder, a FIFO or another special file, or
    // a page the user may not write, or when no file can be created in its folder.
    explicit PageFile(std::string path);
    ~PageFile() override;
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    using PageSink::line;
    void line(std::initializer_list<std::string_view> pieces) override;
    void put(std::string_view text) override;

    // Writes what is pending and puts the page in place; fails with PageNotWritten.
    void close() override;

  private:
    void flush();
    void write_all(std::string_view bytes);

    std::string path_;
    std::string temporary_;
    std::string pending_;
    int fd_ = -1;
};

}  // namespace bookloom
