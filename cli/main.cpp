// bookloom-convert: the conversion engine on the command line, for scripts and batch use.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/conversion.h"
#include "style/settings.h"
#include "style/settings_location.h"
#include "version.h"

namespace {

namespace fs = std::filesystem;
using namespace bookloom;

enum ExitStatus { kComplete = 0, kFailed = 1, kBadUsage = 2, kEnded = 3 };

constexpr std::string_view kUsage =
    "Usage: bookloom-convert [--whole-book] [--heading REGEX]... [--answer TEXT]\n"
    "                        [--settings FILE] [--list] FILE\n"
    "\n"
    "Turns the book in FILE into linked HTML pages written beside it: Contents.html and one\n"
    "BookNChapterM.html per chapter.\n"
    "\n"
    "  --whole-book     convert every line, split at the book's real chapters, with its front\n"
    "                   and back matter on pages of their own (default: the classic conversion\n"
    "                   of the first 5000 lines)\n"
    "  --heading REGEX  whole book: a line matching REGEX (trimmed) starts a chapter too;\n"
    "                   may be given more than once\n"
    "  --answer TEXT    how many lines below a chapter's number line its name stands\n"
    "                   (0 when the name is on the same line); \"auto\" takes the answer the\n"
    "                   book's layout suggests; asked on the terminal if omitted\n"
    "  --settings FILE  page style settings (default: bookloom.ini beside the program)\n"
    "  --list           only list the books and chapters found; write no page\n"
    "  --help           show this text\n"
    "  --version        show the version\n"
    "\n"
    "Exit status: 0 complete, 1 failed, 2 bad usage, 3 ended by an empty answer.\n";

struct Options {
    bool whole_book = false;
    std::vector<std::string> headings;
    std::optional<std::string> answer;
    std::optional<std::string> settings;
    bool list = false;
    std::string file;
};

class TerminalFrontEnd final : public FrontEnd {
  public:
    explicit TerminalFrontEnd(std::optional<std::string> answer) : answer_(std::move(answer)) {}

    std::string ask_chapter_name_offset(std::string_view prompt, std::string_view title,
                                        std::string_view suggestion) override {
        if (answer_ == "auto") {
            std::cerr << "Suggested answer: " << suggestion << '\n';
            return std::string(suggestion);
        }
        if (answer_) return *answer_;
        std::cerr << title << ": " << prompt << " [suggested: " << suggestion << "]\n> "
                  << std::flush;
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
    void show_left_out(const LeftOut& left_out) override {
        std::cerr << describe_left_out(left_out, "--whole-book") << '\n';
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
        // "--name VALUE" or "--name=VALUE"; nothing when the argument is another option.
        const auto is_option = [&](std::string_view name) {
            return arg == name ||
                   (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=');
        };
        const auto value_of = [&](std::string_view name) -> std::optional<std::string> {
            if (arg != name) return std::string(arg.substr(name.size() + 1));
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
            } else if (arg == "--whole-book") {
                options.whole_book = true;
            } else if (is_option("--answer")) {
                options.answer = value_of("--answer");
                if (!options.answer) return usage_error("--answer needs a value.");
            } else if (is_option("--heading")) {
                auto pattern = value_of("--heading");
                if (!pattern) return usage_error("--heading needs a pattern.");
                options.headings.push_back(std::move(*pattern));
            } else if (is_option("--settings")) {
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
    if (!options.headings.empty() && !options.whole_book) {
        return usage_error("--heading works with --whole-book only.");
    }
    return std::nullopt;
}

std::string program_folder() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}

void list_pages(const WholeBookPlan& plan) {
    for (const auto& page : plan.pages) {
        std::cout << page.page << ".html\t" << page.heading << '\t' << page.name << '\n';
    }
    std::cout << plan.groups.size() << " parts, " << plan.pages.size() << " pages\n";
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
        options.settings ? *options.settings : settings_file_for(program_folder());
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

    ConversionOptions conversion;
    conversion.mode = options.whole_book ? ConversionMode::WholeBook : ConversionMode::Classic;
    conversion.scope = options.list ? RunScope::DetectOnly : RunScope::Convert;
    if (const auto invalid = conversion.patterns.compile(options.headings)) {
        std::cerr << "bookloom-convert: " << *invalid << '\n';
        return kBadUsage;
    }

    Book book;
    TerminalFrontEnd ui(options.answer);
    const RunOutcome outcome =
        run_conversion(book, style, ui, folder, file.filename().string(), conversion);
    switch (outcome) {
        case RunOutcome::Complete:
            if (options.list && options.whole_book) list_pages(book.whole_book);
            if (options.list && !options.whole_book) list_chapters(book);
            return kComplete;
        case RunOutcome::Cancelled:
            std::cerr << "No answer given: nothing was converted.\n";
            return kEnded;
        case RunOutcome::Failed:
            return kFailed;
    }
    return kFailed;
}
