// Memory held while reading a book or a settings file, in the shapes that once cost many times
// the file: one long line, line ends only, blank lines.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "conversion/book.h"
#include "conversion/conversion.h"
#include "conversion/line_reader.h"
#include "conversion/recording_front_end.h"
#include "conversion/whole_book.h"
#include "io/ini_document.h"
#include "temp_dir.h"

namespace bookloom {
namespace {

using testing::TempDir;
using testing::write_file;

// A figure in kB from /proc/self/status ("VmRSS:", "VmHWM:"), or -1.
long status_kb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
    }
    return -1;
}

constexpr long kCannotMeasure = -2;
constexpr long kWorkFailed = -1;

// How far the peak resident memory of a child process rises above where it started while it
// does `work`, in kB. The child starts with its high-water mark reset, so nothing the test
// process held before counts.
template <typename Work>
long peak_growth_kb(Work&& work) {
    int channel[2];
    if (::pipe(channel) != 0) return kCannotMeasure;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        long grown = kCannotMeasure;
        bool reset = false;
        {
            std::ofstream clear("/proc/self/clear_refs");
            clear << "5";
            clear.flush();
            reset = clear.good();
        }
        const long start = status_kb("VmRSS:");
        if (reset && start >= 0) {
            try {
                work();
                grown = status_kb("VmHWM:") - start;
            } catch (...) {
                grown = kWorkFailed;
            }
        }
        (void)!::write(channel[1], &grown, sizeof grown);
        ::_exit(0);
    }
    ::close(channel[1]);
    long grown = kCannotMeasure;
    if (::read(channel[0], &grown, sizeof grown) != static_cast<ssize_t>(sizeof grown)) {
        grown = kCannotMeasure;
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return grown;
}

// Whether this system lets a process reset its peak memory figure and read it, and the figure is
// the program's own (the address sanitizer keeps freed memory and shadows what is used).
bool can_measure() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return peak_growth_kb([] {}) != kCannotMeasure;
#endif
}

// Checks the growth against what the work may add to a file of `bytes`: the file once, a quarter
// more, and a little for the program's own needs (a second copy of the file, or a table entry per
// line, goes far beyond).
void expect_about_the_file(long grown_kb, std::size_t bytes, const std::string& what) {
    EXPECT_NE(grown_kb, kWorkFailed) << what;
    EXPECT_LE(static_cast<double>(grown_kb) / 1024,
              1.25 * static_cast<double>(bytes) / (1024.0 * 1024.0) + 4)
        << what;
}

struct Shape {
    const char* name;
    std::string unit;
};

const Shape kShapes[] = {
    {"one long line", "x"},
    {"line ends only", "\n"},
    {"blank lines", "   \r\n"},
};

std::string shaped_text(const Shape& shape, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + shape.unit.size());
    while (text.size() < bytes) text += shape.unit;
    return text;
}

TEST(Memory, WholeBookHoldsTheFileAndLittleMore) {
    if (!can_measure())
        GTEST_SKIP() << "the peak memory cannot be measured here, or not as the program's own";
    TempDir dir;
    for (const Shape& shape : kShapes) {
        const std::string path = dir.file("book.txt");
        const std::size_t bytes = 24u << 20;
        write_file(path, shaped_text(shape, bytes));
        const long grown = peak_growth_kb([&] {
            const BookLines book = split_book(read_whole_book_file(path));
            const HeadingLayout layout = find_headings(book.lines, HeadingPatterns{});
            if (book.lines.empty() || !layout.chapters.empty()) throw 0;
        });
        expect_about_the_file(grown, bytes, shape.name);
    }
}

// Reading pages and an EPUB of each shape, written into a folder, hold no more than the issue's
// bound allows: 1.5 times the book and 16 MB (a view of every line, a line held whole with its
// markup, or every document uncompressed until the archive closes, each went far beyond).
TEST(Memory, ReadingPagesAndEpubHoldTheBookAndLittleMore) {
    if (!can_measure())
        GTEST_SKIP() << "the peak memory cannot be measured here, or not as the program's own";
    TempDir dir;
    const std::size_t bytes = 24u << 20;
    for (const Shape& shape : kShapes) {
        write_file(dir.file("book.txt"), shaped_text(shape, bytes));
        for (const OutputFormat format : {OutputFormat::Reading, OutputFormat::Epub}) {
            const long grown = peak_growth_kb([&] {
                testing::SilentFrontEnd ui;
                PageStyle style;
                Book book;
                FolderOutput pages(dir.file("out"));
                std::filesystem::create_directories(dir.file("out"));
                ConversionOptions options;
                options.mode = ConversionMode::WholeBook;
                options.format = format;
                options.answer = {ChapterNameAnswer::Source::Given, "0"};
                options.output = &pages;
                const RunResult result =
                    run_conversion(book, style, ui, dir.path().string(), "book.txt", options);
                if (result.outcome != RunOutcome::Complete) throw 0;
            });
            EXPECT_NE(grown, kWorkFailed) << shape.name;
            EXPECT_LE(static_cast<double>(grown) / 1024,
                      1.5 * static_cast<double>(bytes) / (1024.0 * 1024.0) + 16)
                << shape.name << (format == OutputFormat::Epub ? " epub" : " reading");
        }
    }
}

// A file the line store reads whole (fewer than 100000 lines) is never held twice while read:
// one just past a power of two once took twice its size.
TEST(Memory, ClassicLineStoreHoldsTheFileOnce) {
    if (!can_measure())
        GTEST_SKIP() << "the peak memory cannot be measured here, or not as the program's own";
    TempDir dir;
    const std::string path = dir.file("book.txt");
    const std::size_t bytes = (32u << 20) + (1u << 20);
    write_file(path, shaped_text(kShapes[0], bytes));
    const long grown = peak_growth_kb([&] {
        Book book;
        book.load(read_book_file(path));
        if (book.lines_read() != 1) throw 0;
    });
    expect_about_the_file(grown, bytes, "one long line");
}

TEST(Memory, SettingsFileIsReadAndSavedHoldingItOnce) {
    if (!can_measure())
        GTEST_SKIP() << "the peak memory cannot be measured here, or not as the program's own";
    TempDir dir;
    const std::string path = dir.file("bookloom.ini");
    for (const Shape& shape : kShapes) {
        const std::size_t bytes = 16u << 20;
        write_file(path, "[Other]\nLong=" + shaped_text(shape, bytes) + "\n[Body]\nBGColors=Red\n");
        const long read = peak_growth_kb([&] {
            IniDocument settings;
            if (!settings.load(path) || settings.value("Body", "BGColors") != "Red") throw 0;
        });
        expect_about_the_file(read, bytes, std::string("reading ") + shape.name);
        const long saved = peak_growth_kb([&] {
            IniDocument settings;
            if (!settings.set("Body", "BGColors", "Blue") ||
                !settings.set("Font", "TextSize", "2") || !settings.save(path)) {
                throw 0;
            }
        });
        expect_about_the_file(saved, bytes, std::string("saving ") + shape.name);
        IniDocument settings;
        ASSERT_TRUE(settings.load(path));
        EXPECT_EQ(settings.value("Body", "BGColors"), "Blue") << shape.name;
        EXPECT_EQ(settings.value("Font", "TextSize"), "2") << shape.name;
    }
}

}  // namespace
}  // namespace bookloom
