#include "conversion/page_sink.h"

#include "conversion/page_file.h"

namespace bookloom {
namespace {

class MemoryPage final : public PageSink {
  public:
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

std::string FolderOutput::path(std::string_view name) const {
    std::string path = folder_;
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

std::unique_ptr<PageSink> FolderOutput::create(std::string_view name) {
    return std::make_unique<PageFile>(path(name));
}

std::unique_ptr<PageSink> MemoryOutput::create(std::string_view name) {
    auto& text = pages_[std::string(name)];
    text.clear();
    return std::make_unique<MemoryPage>(text);
}

}  // namespace bookloom
