// bookloom-convert: the conversion engine on the command line, for scripts and batch use.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/conversion.h"
#include "io/encoding.h"
#include "io/file.h"
#include "style/settings.h"
#include "style/settings_location.h"
#include "version.h"

namespace {

namespace fs = std::filesystem;
using namespace bookloom;

// The order says which status a batch ends with: the worst of its books'. Bad usage stops
// everything before any book is read; a failed book needs attention; a book ended by an empty
// answer was the user's choice.
enum ExitStatus { kComplete = 0, kFailed = 1, kBadUsage = 2, kEnded = 3 };

int severity(int status) {
    switch (status) {
        case kComplete:
            return 0;
        case kEnded:
            return 1;
        case kFailed:
            return 2;
        default:
            return 3;
    }
}

int worst(int a, int b) { return severity(a) >= severity(b) ? a : b; }

// An answer typed on the terminal is a short number; anything longer is refused, so that an
// endless input (`< /dev/zero`) cannot fill the memory.
constexpr std::size_t kLongestAnswer = 4096;

constexpr std::string_view kUsage =
    "Usage: bookloom-convert [--whole-book] [--format FORMAT] [--heading REGEX]...\n"
    "                        [--encoding NAME] [--answer TEXT] [--settings FILE]\n"
    "                        [--output DIR] [--list] [-z] FILE...\n"
    "\n"
    "Turns the book in each FILE into linked HTML pages written beside it: Contents.html and\n"
    "one BookNChapterM.html per chapter. Several books are converted one after the other, each\n"
    "as if alone; every line on standard output then starts with the book's FILE and a tab.\n"
    "\n"
    "  --whole-book     convert every line, split at the book's real chapters, with its front\n"
    "                   and back matter on pages of their own (default: the classic conversion\n"
    "                   of the first 5000 lines)\n"
    "  --format FORMAT  pages (default): the pages as always; reading: HTML5 pages for today's\n"
    "                   browsers and phones with one stylesheet, bookloom.css; epub: one EPUB 3\n"
    "                   book, NAME.epub for a book NAME.txt. reading and epub convert the\n"
    "                   whole book\n"
    "  --heading REGEX  whole book: a line matching REGEX (trimmed) starts a chapter too;\n"
    "                   may be given more than once (see Heading patterns below)\n"
    "  --encoding NAME  whole book: read the book in the encoding NAME (UTF-8, UTF-16LE,\n"
    "                   windows-1251, KOI8-R, Shift_JIS, GB18030, ...) instead of the one\n"
    "                   detected (see Encodings below)\n"
    "  --answer TEXT    how many lines below a chapter's number line its name stands\n"
    "                   (0 when the name is on the same line); \"auto\" takes the answer each\n"
    "                   book's layout suggests; asked on the terminal for each book if omitted\n"
    "  --settings FILE  page style settings (default: bookloom.ini beside the program)\n"
    "  --output DIR     write the pages into DIR (created when missing) instead of beside the\n"
    "                   book; with several books, into DIR/NAME for a book NAME.txt\n"
    "  --list           only list the books and chapters found (and, for the whole book,\n"
    "                   its encoding); write no page\n"
    "  -z, --null       end each line of standard output with a NUL instead of a line\n"
    "                   end, so that any book or page name is read back whole\n"
    "  --help           show this text\n"
    "  --version        show the version\n"
    "\n"
    "Heading patterns are RE2 regular expressions, matched byte by byte anywhere in the\n"
    "line (in UTF-8, whatever the book's encoding) with its blanks trimmed: . any byte,\n"
    "[a-z] [^0-9] a class, ^ $ the line's start and end, * + ? {n,m} repeats (*? +? ?? the\n"
    "shortest), | either side, (...) a group, \\d digit, \\s blank, \\w word byte, \\b word\n"
    "edge, (?i) any letter case from here.\n"
    "There are no back-references or look-arounds; matching takes time in step with the\n"
    "line; a pattern longer than 64 KB, or over 8 MB compiled, is refused.\n"
    "\n"
    "Encodings: a whole-book run finds the book's encoding from its byte order mark, its own\n"
    "\"Character set encoding:\" line, or its bytes, and reads it into UTF-8. Reading pages\n"
    "and EPUB are UTF-8; pages keep the book's bytes and name its encoding (a UTF-16 or\n"
    "UTF-32 book's pages are UTF-8). Bytes invalid in the encoding become U+FFFD and are\n"
    "counted on standard error, and so is a guess that is unsure. The classic conversion\n"
    "keeps the book's bytes as they are.\n"
    "\n"
    "Pages stay inside their folder (beside the book, or DIR), and one run writes into a\n"
    "folder at a time: a second run waits for the first. A page never stands half written\n"
    "under its name, and never replaces its book.\n"
    "\n"
    "Exit status, the worst of all books: 2 bad usage (nothing converted), 1 a book failed,\n"
    "3 a book ended by an empty answer, 0 every book complete.\n";

struct Options {
    bool whole_book = false;
    OutputFormat format = OutputFormat::Pages;
    std::vector<std::string> headings;
    std::string encoding;  // as encoding_name() gives it; empty to detect
    std::optional<std::string> answer;
    std::optional<std::string> settings;
    std::optional<std::string> output;
    bool list = false;
    std::vector<std::string> files;
};

bool whole_book(const Options& options) {
    return converts_whole_book(options.format, options.whole_book);
}

// "--whole-book (or --format reading or epub)": what turns the whole book on.
std::string whole_book_options() { return "--whole-book (or --format " + format_names(true) + ")"; }

// Standard output, checked: the page names are the result a script reads, so a lost line is a
// failure of the run.
class Listing {
  public:
    void write(std::string_view prefix, std::string_view text) {
        std::cout << prefix << text << record_end << std::flush;
        check();
    }
    void check() {
        if (std::cout || failed_) return;
        failed_ = true;
        why_ = errno != 0 ? std::strerror(errno) : "the write failed";
    }
    // Reports a failed write; the status to end with.
    int report(int status) {
        std::cout.flush();
        check();
        if (!failed_) return status;
        std::cerr << "bookloom-convert: standard output cannot be written (" << why_
                  << "): the list of pages is incomplete.\n";
        return worst(status, kFailed);
    }

    // What ends each record: a line end, or with --null a NUL, since a book's or a page's name
    // may itself hold a tab or a line end.
    char record_end = '\n';

  private:
    bool failed_ = false;
    std::string why_;
};

Listing listing;

// Answers typed on the terminal, one line per book.
class TerminalAnswers {
  public:
    std::string read() {
        if (refused_) refuse();
        std::string line;
        char c = 0;
        while (std::cin.get(c) && c != '\n') {
            if (line.size() == kLongestAnswer) {
                refused_ = true;
                refuse();
            }
            line.push_back(c);
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }

  private:
    // The rest of an overlong line would be taken for the next book's answer, so none follows.
    [[noreturn]] static void refuse() {
        throw ConversionFailure(FailureKind::AnswerNotANumber,
                                "The answer on standard input is longer than " +
                                    std::to_string(kLongestAnswer) + " bytes, so it was refused.");
    }
    bool refused_ = false;
};

class TerminalFrontEnd final : public FrontEnd {
  public:
    // `label` starts each line a batch writes about this book; empty for a single book.
    TerminalFrontEnd(TerminalAnswers& terminal, std::string label)
        : terminal_(terminal), label_(std::move(label)) {
        if (!label_.empty()) {
            out_prefix_ = label_ + "\t";
            err_prefix_ = label_ + ": ";
        }
    }

    std::string ask_chapter_name_offset(std::string_view prompt, std::string_view title,
                                        std::string_view suggestion) override {
        std::cerr << err_prefix_ << title << ": " << prompt << " [suggested: " << suggestion
                  << "]\n> " << std::flush;
        return terminal_.read();
    }
    void show_answer_taken(std::string_view answer) override {
        std::cerr << err_prefix_ << "Suggested answer: " << answer << '\n';
    }
    void show_progress(std::string_view text) override { std::cerr << text << '\n'; }
    void clear_outputs() override {}
    void add_output(std::string_view page_name) override { out(page_name); }
    void set_busy(bool) override {}
    void show_failure(const ConversionFailure& failure) override {
        std::cerr << err_prefix_ << failure.message() << '\n'
                  << err_prefix_ << failure.detail() << '\n';
    }
    void show_left_out(const LeftOut& left_out) override {
        std::cerr << err_prefix_ << describe_left_out(left_out, "--whole-book or --format reading")
                  << '\n';
    }
    // A book without headings the rules know is not a failure, but the user should hear of it.
    void show_scheme(std::string_view scheme) override {
        if (scheme == kNothingFound) {
            note(
                "No chapters found, so the whole book is one page; --heading REGEX marks the "
                "lines that head its chapters.");
        }
    }

    // A line of this book's result on standard output.
    void out(std::string_view text) { listing.write(out_prefix_, text); }
    // Only what needs attention: a guess that may be wrong, or bytes that were replaced.
    void show_facts(const BookFacts& facts) override {
        const BookEncoding& encoding = facts.encoding;
        if (const std::string guess = describe_guess(encoding); !guess.empty()) {
            note(guess + "; if the text looks wrong, give the right one with --encoding NAME.");
        }
        if (const std::string replaced = describe_replacements(encoding); !replaced.empty()) {
            note(replaced + ".");
        }
        if (const std::string forbidden = describe_forbidden(encoding); !forbidden.empty()) {
            note(forbidden + ".");
        }
    }

    // A line about this book on standard error.
    void note(std::string_view text) { std::cerr << err_prefix_ << text << '\n'; }

  private:
    TerminalAnswers& terminal_;
    std::string label_;
    std::string out_prefix_;
    std::string err_prefix_;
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
                listing.record_end = '\n';
                listing.write("", kUsage.substr(0, kUsage.size() - 1));
                return kComplete;
            } else if (arg == "--version") {
                listing.record_end = '\n';
                listing.write("bookloom-convert ", BOOKLOOM_VERSION);
                return kComplete;
            } else if (arg == "-z" || arg == "--null") {
                listing.record_end = '\0';
            } else if (arg == "--list") {
                options.list = true;
            } else if (arg == "--whole-book") {
                options.whole_book = true;
            } else if (is_option("--answer")) {
                options.answer = value_of("--answer");
                if (!options.answer) return usage_error("--answer needs a value.");
            } else if (is_option("--format")) {
                const auto name = value_of("--format");
                if (!name) return usage_error("--format needs " + format_names() + ".");
                const auto format = format_named(*name);
                if (!format) {
                    return usage_error("unknown format \"" + *name + "\"; --format takes " +
                                       format_names() + ".");
                }
                options.format = *format;
            } else if (is_option("--heading")) {
                auto pattern = value_of("--heading");
                if (!pattern) return usage_error("--heading needs a pattern.");
                options.headings.push_back(std::move(*pattern));
            } else if (is_option("--encoding")) {
                const auto name = value_of("--encoding");
                if (!name || name->empty()) return usage_error("--encoding needs a name.");
                const auto known = encoding_name(*name);
                if (!known) {
                    return usage_error("unknown encoding \"" + *name +
                                       "\"; --help shows how --encoding is used (for instance "
                                       "--encoding windows-1251).");
                }
                options.encoding = *known;
            } else if (is_option("--settings")) {
                options.settings = value_of("--settings");
                if (!options.settings) return usage_error("--settings needs a file.");
            } else if (is_option("--output")) {
                options.output = value_of("--output");
                if (!options.output || options.output->empty()) {
                    return usage_error("--output needs a folder.");
                }
            } else {
                return usage_error("unknown option " + std::string(arg) + ".");
            }
            continue;
        }
        options.files.emplace_back(arg);
    }
    if (options.files.empty()) return usage_error("no FILE to convert was given.");
    if (!options.headings.empty() && !whole_book(options)) {
        return usage_error("--heading works with " + whole_book_options() + " only.");
    }
    // The classic conversion keeps the book's bytes as they are, whatever they are.
    if (!options.encoding.empty() && !whole_book(options)) {
        return usage_error("--encoding works with " + whole_book_options() +
                           " only: the classic conversion keeps the book's bytes as they are.");
    }
    return std::nullopt;
}

std::string program_folder() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}

void list_pages(const WholeBookPlan& plan, TerminalFrontEnd& ui) {
    ui.out("encoding: " + describe_encoding(plan.facts.encoding));
    ui.out(plan.scheme);
    for (const auto& group : plan.groups) {
        ui.out((group.level > 1 ? "volume\t" : "part\t") + group.title);
    }
    for (const auto& page : plan.pages) {
        ui.out(page.page + ".html\t" + page.heading + '\t' + page.name);
    }
    const auto volumes = std::count_if(plan.groups.begin(), plan.groups.end(),
                                       [](const PageGroup& g) { return g.level > 1; });
    ui.out(std::to_string(plan.groups.size() - static_cast<std::size_t>(volumes)) + " parts, " +
           (volumes > 0 ? std::to_string(volumes) + " volumes, " : std::string()) +
           std::to_string(plan.pages.size()) + " pages");
}

// The classic pages keep the book's bytes; the terminal gets its headings in UTF-8.
void list_chapters(const Book& book, const std::string& path, TerminalFrontEnd& ui) {
    std::string encoding = "UTF-8";
    try {
        const FileBytes bytes = read_whole_book_file(path);
        encoding = decode_text(bytes.view()).encoding.name;
    } catch (const std::exception&) {
        // The book was read a moment ago; should it be gone, its headings are shown as they are.
    }
    const auto text = [&](const std::string& bytes) {
        if (is_valid_utf8(bytes)) return bytes;
        const DecodedText decoded = decode_text(bytes, encoding);
        return std::string(decoded.view(bytes));
    };
    int c = 0;
    for (int b = 1; b <= book.book_count; ++b) {
        ui.out("Book " + std::to_string(b) + ": " + text(book.book_title(b)));
        for (int n = book.book_chapter_count(b); n > 0; --n) {
            ++c;
            ui.out("  " + book.chapter_file(c) + ".html\t" + text(book.chapter_heading(c)) + '\t' +
                   text(book.chapter_title(c)));
        }
    }
    ui.out(std::to_string(book.book_count) + " books, " + std::to_string(book.chapter_count) +
           " chapters");
}

// Why a settings file given by the user cannot be used; nothing when it can.
std::optional<std::string> settings_problem(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    switch (status.type()) {
        case fs::file_type::regular:
            return std::nullopt;
        case fs::file_type::not_found:
            return "does not exist";
        case fs::file_type::directory:
            return "is a folder, not a settings file";
        case fs::file_type::fifo:
            return "is a FIFO, not a settings file";
        case fs::file_type::none:
            return "cannot be checked: " + error.message();
        default:
            return "is not a regular file";
    }
}

// One book of the batch: where it is read from and where its pages go.
struct Job {
    std::string path;         // as given
    std::string folder;       // holds the book
    std::string file_name;    // the book's name in its folder
    std::string pages;        // the folder its pages go to
    bool own_output = false;  // the pages go to --output, not beside the book
    std::string stem;         // names the book's own folder in a batch with --output
};

std::vector<Job> plan_jobs(const Options& options) {
    std::vector<Job> jobs;
    for (const auto& path : options.files) {
        // Pages go beside the book, whichever way its path is written.
        fs::path file(path);
        while (file.has_relative_path() && !file.has_filename()) file = file.parent_path();
        Job job{path,
                file.has_parent_path() ? file.parent_path().string() : ".",
                file.filename().string(),
                {},
                options.output.has_value(),
                {}};
        job.pages = job.folder;
        if (options.output) {
            if (options.files.size() == 1) {
                job.pages = *options.output;
            } else {
                job.stem = file.stem().string();
                job.pages = (fs::path(*options.output) / job.stem).string();
            }
        }
        jobs.push_back(std::move(job));
    }
    return jobs;
}

// The folder as the file system resolves it, so that two spellings of one folder compare equal.
std::string resolved(const std::string& folder) {
    std::error_code error;
    const fs::path absolute = fs::absolute(folder, error);
    if (error) return fs::path(folder).lexically_normal().string();
    const fs::path real = fs::weakly_canonical(absolute, error);
    return (error ? absolute.lexically_normal() : real).string();
}

// A batch book's folder under --output is named after it; a name such as ".." (the book
// "...txt") would put its pages outside --output, over whatever stands there.
std::optional<std::string> stem_not_plain(const std::vector<Job>& jobs, bool batch) {
    if (!batch) return std::nullopt;
    for (const auto& job : jobs) {
        if (!job.own_output || (!job.stem.empty() && job.stem != "." && job.stem != "..")) {
            continue;
        }
        return "the book \"" + job.path + "\" has no plain name (\"" + job.stem +
               "\") to name its folder in the output folder; nothing was converted. Rename the "
               "book, or convert it alone with --output DIR.";
    }
    return std::nullopt;
}

// Two books writing into one folder would overwrite each other's pages; books written as one
// file each (NAME.epub for a book NAME.txt) clash only when their names do.
std::optional<std::string> shared_folder(const std::vector<Job>& jobs, OutputFormat format) {
    std::map<std::string, const Job*> taken;
    for (const auto& job : jobs) {
        const std::string file = output_file_name(format, job.file_name);
        const std::string key = resolved(job.pages) + (file.empty() ? "" : "/" + file);
        const auto [at, added] = taken.emplace(key, &job);
        if (added) continue;
        if (!file.empty()) {
            return "the books \"" + at->second->path + "\" and \"" + job.path +
                   "\" would both be written as \"" + file + "\" in the folder \"" + job.pages +
                   "\"; nothing was converted. Rename one of them, or use --output DIR.";
        }
        return "the books \"" + at->second->path + "\" and \"" + job.path +
               "\" would both write their pages into the folder \"" + job.pages +
               "\"; nothing was converted. Give each book a folder of its own, or use --output "
               "DIR to write each into DIR/NAME.";
    }
    return std::nullopt;
}

// Each book of a batch with --output has its folder DIR/NAME. Where the file system ignores
// letter case (FAT, exFAT, NTFS), "Tale" and "tale" are one folder, which no name comparison
// shows: the folders are made, then compared by what they are (device and inode) and by whether
// each name stands in DIR as written (some FUSE file systems give no lasting inode numbers).
// Folders made here are removed again when two books would share one.
std::optional<std::string> folders_clash(const std::vector<Job>& jobs) {
    std::vector<std::string> made;
    const auto undo = [&] {
        std::error_code ignored;
        for (auto at = made.rbegin(); at != made.rend(); ++at) fs::remove(*at, ignored);
    };
    for (const auto& job : jobs) {
        if (!job.own_output || job.stem.empty()) continue;
        std::error_code error;
        if (fs::create_directories(job.pages, error)) made.push_back(job.pages);
    }
    std::map<std::pair<dev_t, ino_t>, const Job*> seen;
    std::map<std::string, std::vector<std::string>> listings;  // DIR -> names in it
    for (const auto& job : jobs) {
        if (!job.own_output || job.stem.empty()) continue;
        const auto identity = identity_of(job.pages);
        if (!identity) continue;  // the book's own run says why
        const auto [at, added] = seen.emplace(std::pair{identity->device, identity->inode}, &job);
        const fs::path parent = fs::path(job.pages).parent_path();
        std::error_code error;
        auto [names, listed_now] = listings.try_emplace(parent.string());
        if (listed_now) {
            for (const auto& item : fs::directory_iterator(parent, error)) {
                names->second.push_back(item.path().filename().string());
            }
        }
        const bool listed = error || std::find(names->second.begin(), names->second.end(),
                                               job.stem) != names->second.end();
        if (added && listed) continue;
        undo();
        const std::string other =
            added ? std::string("another book") : "\"" + at->second->path + "\"";
        return "the book \"" + job.path + "\" and " + other +
               " would write into one folder, as this file system does not tell \"" + job.stem +
               "\" from a name that differs only in letter case; nothing was converted. Rename "
               "one of the books, or convert it alone with --output DIR.";
    }
    return std::nullopt;
}

int convert(const Job& job, const Options& options, const ConversionOptions& base,
            const PageStyle& loaded, TerminalAnswers& terminal, bool several) {
    TerminalFrontEnd ui(terminal, several ? job.path : std::string());
    ConversionOptions conversion = base;
    std::optional<FolderOutput> pages;
    if (job.own_output && !options.list) {
        std::error_code error;
        fs::create_directories(job.pages, error);
        if (error) {
            ui.note("bookloom-convert: the folder \"" + job.pages +
                    "\" cannot be created: " + error.message() + ".");
            return kFailed;
        }
        pages.emplace(job.pages, [&ui](std::string_view text) { ui.show_progress(text); });
        conversion.output = &*pages;
    }
    // Each book as if it were converted alone: the style as loaded, an empty line store.
    Book book;
    const RunResult result =
        run_conversion(book, loaded, ui, job.folder, job.file_name, conversion);
    switch (result.outcome) {
        case RunOutcome::Complete:
            if (options.list && whole_book(options)) list_pages(result.plan, ui);
            if (options.list && !whole_book(options)) {
                list_chapters(book, (fs::path(job.folder) / job.file_name).string(), ui);
            }
            return kComplete;
        case RunOutcome::Cancelled:
            ui.note("No answer given: nothing was converted.");
            return kEnded;
        case RunOutcome::Failed:
            return kFailed;
    }
    return kFailed;
}

int run(int argc, char** argv) {
    Options options;
    if (const auto status = parse(argc, argv, options)) return *status;

    const std::string settings =
        options.settings ? *options.settings : settings_file_for(program_folder());
    if (options.settings) {
        if (const auto problem = settings_problem(settings)) {
            std::cerr << "bookloom-convert: the settings file \"" << settings << "\" " << *problem
                      << ".\n";
            return kBadUsage;
        }
    }
    PageStyle style;
    if (const auto problem = load_start_up_settings(settings, style)) {
        std::cerr << "bookloom-convert: " << *problem << "\n";
        return kBadUsage;
    }
    compose_start_up_tags(style);

    ConversionOptions conversion;
    conversion.mode = whole_book(options) ? ConversionMode::WholeBook : ConversionMode::Classic;
    conversion.format = options.format;
    conversion.encoding = options.encoding;
    if (options.answer == "auto") {
        conversion.answer.source = ChapterNameAnswer::Source::Auto;
    } else if (options.answer) {
        conversion.answer = {ChapterNameAnswer::Source::Given, *options.answer};
    }
    conversion.scope = options.list ? RunScope::DetectOnly : RunScope::Convert;
    if (const auto invalid = conversion.patterns.compile(options.headings)) {
        std::cerr << "bookloom-convert: " << *invalid << '\n';
        return kBadUsage;
    }

    const std::vector<Job> jobs = plan_jobs(options);
    if (const auto unsafe = stem_not_plain(jobs, jobs.size() > 1 && !options.list)) {
        std::cerr << "bookloom-convert: " << *unsafe << '\n';
        return kBadUsage;
    }
    if (!options.list) {
        if (const auto clash = shared_folder(jobs, options.format)) {
            std::cerr << "bookloom-convert: " << *clash << '\n';
            return kBadUsage;
        }
    }

    // The background image goes with reading pages and EPUB: one that cannot be used stops the
    // batch before any book is written.
    if (format_row(options.format).whole_book && !options.list) {
        for (const auto& job : jobs) {
            if (const auto problem = background_image_problem(style, job.folder)) {
                std::cerr << "bookloom-convert: " << *problem << " Nothing was converted.\n";
                return kBadUsage;
            }
        }
    }

    if (!options.list && jobs.size() > 1) {
        if (const auto clash = folders_clash(jobs)) {
            std::cerr << "bookloom-convert: " << *clash << '\n';
            return kBadUsage;
        }
    }

    // On a terminal, a line per book shows how far the batch has come.
    const bool progress = ::isatty(STDERR_FILENO) == 1;
    const bool several = jobs.size() > 1;
    TerminalAnswers terminal;
    int status = kComplete;
    for (std::size_t n = 0; n < jobs.size(); ++n) {
        if (progress) {
            std::cerr << "bookloom-convert: file " << n + 1 << " of " << jobs.size() << ": "
                      << jobs[n].path << '\n';
        }
        status = worst(status, convert(jobs[n], options, conversion, style, terminal, several));
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    int status = kFailed;
    try {
        status = run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << "bookloom-convert: there is not enough memory.\n";
    } catch (const std::exception& error) {
        std::cerr << "bookloom-convert: " << error.what() << '\n';
    }
    return listing.report(status);
}
