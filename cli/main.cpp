// bookloom-convert: the conversion engine on the command line, for scripts and batch use.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/conversion.h"
#include "style/settings.h"

namespace {

namespace fs = std::filesystem;
using namespace bookloom;

enum ExitStatus { kComplete = 0, kFailed = 1, kBadUsage = 2, kEnded = 3 };

constexpr std::string_view kUsage =
    "Usage: bookloom-convert [--answer TEXT] [--settings FILE] [--list] FILE\n"
    "\n"
    "Turns the book in FILE into linked HTML pages written beside it: Contents.html and one\n"
    "BookNChapterM.html per chapter.\n"
    "\n"
    "  --answer TEXT    how many lines below a chapter's number line its name stands\n"
    "                   (0 when the name is on the same line); asked on the terminal if omitted\n"
    "  --settings FILE  page style settings (default: bookloom.ini beside the program)\n"
    "  --list           only list the books and chapters found; write no page\n"
    "  --help           show this text\n"
    "  --version        show the version\n"
    "\n"
    "Exit status: 0 complete, 1 failed, 2 bad usage, 3 ended by an empty answer.\n";

struct Options {
    std::optional<std::string> answer;
    std::optional<std::string> settings;
    bool list = false;
    std::string file;
};

class TerminalFrontEnd final : public FrontEnd {
public:
    explicit TerminalFrontEnd(std::optional<std::string> answer) : answer_(std::move(answer)) {}

    std::string ask_chapter_name_offset(std::string_view prompt, std::string_view title) override {
        if (answer_) return *answer_;
        std::cerr << title << ": " << prompt << "\n> " << std::flush;
        std::string line;
        if (!std::getline(std::cin, line)) return {};
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }
    void show_progress(std::string_view text) override { std::cerr << text << '\n'; }
    void clear_outputs() override {}
    void add_output(std::string_view page_name) override {
        std::cout << page_name << '\n' << std::flush;
    }
    void set_busy(bool) override {}
    void show_failure(const ConversionFailure& failure) override {
        std::cerr << failure.message() << '\n' << failure.detail() << '\n';
    }

private:
    std::optional<std::string> answer_;
};

int usage_error(const std::string& what) {
    std::cerr << "bookloom-convert: " << what << "\n\n" << kUsage;
    return kBadUsage;
}

// Parses the arguments; returns an exit status when the run ends here.
std::optional<int> parse(int argc, char** argv, Options& options) {
    bool files_only = false;
    for (int n = 1; n < argc; ++n) {
        const std::string_view arg = argv[n];
        const auto value_of = [&](std::string_view name) -> std::optional<std::string> {
            if (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=') {
                return std::string(arg.substr(name.size() + 1));
            }
            if (arg != name) return std::nullopt;
            if (n + 1 >= argc) return std::nullopt;
            return std::string(argv[++n]);
        };
        if (!files_only && arg.starts_with("-") && arg != "-") {
            if (arg == "--") {
                files_only = true;
            } else if (arg == "--help" || arg == "-h") {
                std::cout << kUsage;
                return kComplete;
            } else if (arg == "--version") {
                std::cout << "bookloom-convert " << BOOKLOOM_VERSION << '\n';
                return kComplete;
            } else if (arg == "--list") {
                options.list = true;
            } else if (arg.starts_with("--answer")) {
                options.answer = value_of("--answer");
                if (!options.answer) return usage_error("--answer needs a value.");
            } else if (arg.starts_with("--settings")) {
                options.settings = value_of("--settings");
                if (!options.settings) return usage_error("--settings needs a file.");
            } else {
                return usage_error("unknown option " + std::string(arg) + ".");
            }
            continue;
        }
        if (!options.file.empty()) return usage_error("only one FILE can be converted at a time.");
        options.file = arg;
    }
    if (options.file.empty()) return usage_error("no FILE to convert was given.");
    return std::nullopt;
}

std::string program_folder() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}

void list_chapters(const Book& book) {
    int c = 0;
    for (int b = 1; b <= book.book_count; ++b) {
        std::cout << "Book " << b << ": " << book.book_title(b) << '\n';
        for (int n = book.book_chapter_count(b); n > 0; --n) {
            ++c;
            std::cout << "  " << book.chapter_file(c) << ".html\t" << book.chapter_heading(c)
                      << '\t' << book.chapter_title(c) << '\n';
        }
    }
    std::cout << book.book_count << " books, " << book.chapter_count << " chapters\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    Options options;
    if (const auto status = parse(argc, argv, options)) return *status;

    const std::string settings =
        options.settings ? *options.settings : settings_path(program_folder());
    if (options.settings && !fs::is_regular_file(settings)) {
        std::cerr << "bookloom-convert: the settings file \"" << settings << "\" does not exist.\n";
        return kBadUsage;
    }
    PageStyle style;
    if (const auto problem = load_start_up_settings(settings, style)) {
        std::cerr << "bookloom-convert: " << *problem << "\n";
        return kBadUsage;
    }
    compose_start_up_tags(style);

    // Pages go beside the book, whichever way its path is written.
    fs::path file(options.file);
    while (file.has_relative_path() && !file.has_filename()) file = file.parent_path();
    const std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";

    Book book;
    TerminalFrontEnd ui(options.answer);
    const RunOutcome outcome =
        run_conversion(book, style, ui, folder, file.filename().string(),
                       options.list ? RunScope::DetectOnly : RunScope::Convert);
    switch (outcome) {
        case RunOutcome::Complete:
            if (options.list) list_chapters(book);
            return kComplete;
        case RunOutcome::Cancelled:
            std::cerr << "No answer given: nothing was converted.\n";
            return kEnded;
        case RunOutcome::Failed:
            return kFailed;
    }
    return kFailed;
}
