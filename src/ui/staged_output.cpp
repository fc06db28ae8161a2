#include "ui/staged_output.h"

namespace bookloom {
namespace {

class StagedPage final : public PageSink {
  public:
    StagedPage(std::string& text, bool& closed) : text_(text), closed_(closed) {}
    void line(std::initializer_list<std::string_view> pieces) override {
        for (auto piece : pieces) text_.append(piece);
        text_.append("\r\n");
    }
    void put(std::string_view text) override { text_.append(text); }
    // Only a page its writer finished is put in place, as on disk.
    void close() override { closed_ = true; }

  private:
    std::string& text_;
    bool& closed_;
};

}  // namespace

std::unique_ptr<PageSink> StagedOutput::create(std::string_view name) {
    if (cancelled_) throw RunCancelled{};
    // Made and dropped at once: the folder's lock, its checks of the name and room for a file,
    // all at the step the writer is at. Nothing is put in place.
    folder_.create(name).reset();
    if (cancelled_) throw RunCancelled{};
    Page* page = nullptr;
    for (Page& staged : pages_) {
        if (staged.name == name) page = &staged;
    }
    if (page == nullptr) page = &pages_.emplace_back(Page{std::string(name), {}, false});
    page->text.clear();
    page->closed = false;
    return std::make_unique<StagedPage>(page->text, page->closed);
}

void StagedOutput::commit() {
    for (Page& page : pages_) {
        if (!page.closed) continue;
        const auto file = folder_.create(page.name);
        file->put(page.text);
        file->close();
        std::string().swap(page.text);  // what is on disk needs no copy in memory
    }
}

const std::string* StagedOutput::text_of(std::string_view name) const {
    for (const Page& page : pages_) {
        if (page.closed && page.name == name) return &page.text;
    }
    return nullptr;
}

std::vector<std::string> StagedOutput::names() const {
    std::vector<std::string> names;
    for (const Page& page : pages_) {
        if (page.closed) names.push_back(page.name);
    }
    return names;
}

}  // namespace bookloom
