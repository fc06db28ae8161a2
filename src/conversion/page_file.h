#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace bookloom {

// One output page. Lines are gathered and written in large blocks, each ended by CR LF. A page
// left without close() (a failed run) keeps what was written up to that point.
class PageFile {
public:
    // Creates or replaces the file; fails with PageNotCreated.
    explicit PageFile(std::string path);
    ~PageFile();
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    // Writes the pieces joined, then CR LF.
    void line(std::initializer_list<std::string_view> pieces);
    void line(std::string_view text) { line({text}); }

    // Writes what is pending and closes the file; fails with PageNotWritten.
    void close();

private:
    void flush();

    std::string path_;
    std::string pending_;
    int fd_ = -1;
};

}  // namespace bookloom
