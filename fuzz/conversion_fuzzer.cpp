// libFuzzer target: the conversion in either mode on arbitrary bytes with an arbitrary answer.
// The input's first byte picks the mode (1), whether the suggested answer is taken (2), the
// reading (4) or EPUB (8) format, and whether a heading pattern of the user's is given (16); the
// answer follows up to the first line end, then the pattern up to the next, when there is one; the
// rest is the book. Pages go to memory.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "conversion/conversion.h"

namespace {

using namespace bookloom;

class FuzzFrontEnd final : public FrontEnd {
  public:
    FuzzFrontEnd(std::string answer, bool suggested)
        : answer_(std::move(answer)), suggested_(suggested) {}
    std::string ask_chapter_name_offset(std::string_view, std::string_view,
                                        std::string_view suggestion) override {
        return suggested_ ? std::string(suggestion) : answer_;
    }
    void show_progress(std::string_view) override {}
    void clear_outputs() override { outputs.clear(); }
    void add_output(std::string_view page_name) override { outputs.emplace(page_name); }
    void set_busy(bool on) override { busy = on; }
    void show_failure(const ConversionFailure& failure) override {
        // Every failure carries one of the known numbers and a sentence.
        if (failure.number() < 1 || failure.number() > 10 || failure.detail().empty()) abort();
    }
    void show_left_out(const LeftOut&) override {}

    std::set<std::string, std::less<>> outputs;
    bool busy = false;

  private:
    std::string answer_;
    bool suggested_;
};

// The book is read from a file, as in use: one folder per fuzzing process, removed at its end.
class Folder {
  public:
    Folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "bookloom-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) abort();
        path_ = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

const std::filesystem::path& folder() {
    static const Folder made;
    return made.path();
}

// Whether `page` holds a character no HTML or XML document may hold.
bool forbidden_character_at(std::string_view page) {
    for (std::size_t n = 0; n < page.size(); ++n) {
        const auto c = static_cast<unsigned char>(page[n]);
        const auto at = [&](std::size_t k) {
            return n + k < page.size() ? static_cast<unsigned char>(page[n + k]) : 0u;
        };
        if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) return true;
        if (c == 0xEF && at(1) == 0xB7 && at(2) >= 0x90 && at(2) <= 0xAF) return true;
        if (c == 0xEF && at(1) == 0xBF && (at(2) == 0xBE || at(2) == 0xBF)) return true;
        if (c == 0xED && at(1) >= 0xA0) return true;
        if (c >= 0xF0 && (at(1) & 0x0F) == 0x0F && at(2) == 0xBF && at(3) >= 0xBE) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto control = static_cast<unsigned char>(input.front());
    std::string_view rest = input.substr(1);
    const std::size_t line_end = rest.find('\n');
    const std::string_view answer = rest.substr(0, std::min<std::size_t>(line_end, 32));
    rest = line_end == std::string_view::npos ? std::string_view{} : rest.substr(line_end + 1);
    std::string_view pattern;
    if ((control & 16) != 0) {
        const std::size_t pattern_end = rest.find('\n');
        pattern = rest.substr(0, pattern_end);
        rest = pattern_end == std::string_view::npos ? std::string_view{}
                                                     : rest.substr(pattern_end + 1);
    }

    {
        std::ofstream book(folder() / "book.txt", std::ios::binary | std::ios::trunc);
        book.write(rest.data(), static_cast<std::streamsize>(rest.size()));
    }
    ConversionOptions options;
    options.mode = (control & 1) != 0 ? ConversionMode::WholeBook : ConversionMode::Classic;
    // Reading pages and EPUB go through the text rules they share.
    if ((control & 4) != 0) options.format = OutputFormat::Reading;
    if ((control & 8) != 0) options.format = OutputFormat::Epub;
    MemoryOutput pages;
    options.output = &pages;
    if ((control & 16) != 0) {
        // Any pattern either compiles or is refused with a reason; it never hangs or crashes.
        if (const auto problem = options.patterns.compile({std::string(pattern)})) {
            if (problem->empty()) abort();
            return 0;
        }
    }
    PageStyle style;
    Book book;
    FuzzFrontEnd ui{std::string(answer), (control & 2) != 0};
    const RunOutcome outcome =
        run_conversion(book, style, ui, folder().string(), "book.txt", options);

    if (ui.busy) abort();  // the hourglass never outlives a run
    const bool complete = outcome == RunOutcome::Complete;
    if (options.format == OutputFormat::Epub) {
        // One archive, whole, with its mimetype first: nothing else is listed.
        if (complete && (ui.outputs.size() != 1 || !ui.outputs.contains("book.epub"))) abort();
        for (const auto& [name, bytes] : pages.pages()) {
            if (bytes.substr(30, 28) != "mimetypeapplication/epub+zip") abort();
        }
        return 0;
    }
    const std::string_view end = options.format == OutputFormat::Reading
                                     ? std::string_view("</body>\r\n</html>\r\n")
                                     : std::string_view("</body></html>\r\n");
    // Only pages written to their end are listed, and every listed page was written.
    for (const auto& name : ui.outputs) {
        const auto page = pages.pages().find(name);
        if (page == pages.pages().end()) abort();
        if (name != "bookloom.css" && !page->second.ends_with(end)) abort();
    }
    // A reading page holds only what HTML and XML take: no control character but tab, CR and LF,
    // no noncharacter or surrogate (the EPUB's documents share these text rules).
    if (options.format == OutputFormat::Reading) {
        for (const auto& [name, page] : pages.pages()) {
            if (forbidden_character_at(page)) abort();
        }
    }
    if (complete && ui.outputs.size() != pages.pages().size()) abort();
    if (complete && !ui.outputs.contains("Contents.html")) abort();
    return 0;
}
