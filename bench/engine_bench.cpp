// Conversion speed and memory. Run with scripts/bench.sh; the figures go into the README.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "conversion/conversion.h"
#include "conversion/failure.h"
#include "conversion/roman_numerals.h"
#include "io/encoding.h"
#include "io/line_table.h"
#include "peak_memory.h"

namespace {

namespace fs = std::filesystem;
using namespace bookloom;

class QuietFrontEnd final : public FrontEnd {
  public:
    explicit QuietFrontEnd(std::string answer) : answer_(std::move(answer)) {}
    std::string ask_chapter_name_offset(std::string_view, std::string_view,
                                        std::string_view) override {
        return answer_;
    }
    void show_progress(std::string_view) override {}
    void clear_outputs() override {}
    void add_output(std::string_view) override {}
    void set_busy(bool) override {}
    void show_failure(const ConversionFailure& failure) override {
        std::fprintf(stderr, "%s: %s\n", failure.message().c_str(), failure.detail().c_str());
        std::abort();
    }
    void show_left_out(const LeftOut&) override {}

  private:
    std::string answer_;
};

const std::string kProse =
    "It was the best of times, it was the worst of times, it was the age of wisdom, it was";

// A book of `lines` lines whose first 5000 hold `chapters` chapters, each a Roman numeral with
// its name on the next line, so the numeral rule is on for the whole scan.
fs::path make_book(int lines, int chapters) {
    const fs::path folder = fs::temp_directory_path() / ("bookloom-bench-" + std::to_string(lines));
    fs::create_directories(folder);
    const fs::path file = folder / "book.txt";
    std::ofstream out(file, std::ios::binary);
    const int per_chapter = (std::min(lines, kLinesInUse) - 10) / chapters;
    out << "A GENERATED BOOK\r\n\r\nby The Benchmark\r\n";
    int written = 3;
    for (int c = 1; c <= chapters; ++c) {
        out << roman_numerals()[c] << ".\r\nThe Name of Part " << c << "\r\n";
        written += 2;
        for (int n = 2; n < per_chapter; ++n, ++written) {
            out << (n % 7 == 0 ? "" : (n % 5 == 0 ? "   " + kProse : kProse)) << "\r\n";
        }
    }
    for (; written < lines; ++written) out << kProse << "\r\n";
    return file;
}

int convert(const fs::path& file) {
    Book book;
    PageStyle style;
    QuietFrontEnd ui("1");
    run_conversion(book, style, ui, file.parent_path().string(), file.filename().string());
    return book.chapter_count;
}

void BM_Convert(benchmark::State& state) {
    const fs::path file =
        make_book(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        if (convert(file) != state.range(1)) {
            state.SkipWithError("the generated book did not give its chapters");
            break;
        }
    }
    fs::remove_all(file.parent_path());
}
BENCHMARK(BM_Convert)
    ->Args({100000, 200})
    ->Args({5000, 30})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The whole-book engine alone: detection and pages, written to memory.
void BM_WholeBookToMemory(benchmark::State& state) {
    const fs::path file = make_book(static_cast<int>(state.range(0)), 200);
    ConversionOptions options;
    options.mode = ConversionMode::WholeBook;
    for (auto _ : state) {
        Book book;
        PageStyle style;
        QuietFrontEnd ui("1");
        MemoryOutput pages;
        options.output = &pages;
        run_conversion(book, style, ui, file.parent_path().string(), file.filename().string(),
                       options);
        benchmark::DoNotOptimize(pages.pages().size());
    }
    fs::remove_all(file.parent_path());
}
BENCHMARK(BM_WholeBookToMemory)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Splitting a book into lines and checking its UTF-8 (one pass), then reading every line in order
// as the heading scan does, over 32 MB of one shape: ordinary lines, line ends only, one long line,
// and UTF-8 text that is not ASCII.
void BM_LineTable(benchmark::State& state) {
    const std::string unit[] = {kProse + "\r\n", "\n", "x",
                                "\xD0\x92\xD0\xBE\xD0\xB9\xD0\xBD\xD0\xB0 \xD0\xB8 "
                                "\xD0\xBC\xD0\xB8\xD1\x80\r\n"};
    const std::string& piece = unit[state.range(0)];
    std::string text;
    text.reserve((32u << 20) + piece.size());
    while (text.size() < (32u << 20)) text += piece;
    for (auto _ : state) {
        const LineTable lines(text);
        std::size_t chars = 0;
        for (std::size_t n = 0; n < lines.size(); ++n) chars += lines[n].size();
        benchmark::DoNotOptimize(chars);
        benchmark::DoNotOptimize(lines.utf8());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    state.SetLabel(state.range(0) == 0   ? "ordinary lines"
                   : state.range(0) == 1 ? "line ends only"
                   : state.range(0) == 2 ? "one long line"
                                         : "UTF-8 lines");
}
BENCHMARK(BM_LineTable)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
// Detecting and decoding 32 MB of text: UTF-8 (the validity is known from the line table, so
// only the header is read), windows-1251 (a single-byte encoding, through its table), Shift_JIS
// (through the converter), and UTF-16LE without a byte order mark.
void BM_DecodeText(benchmark::State& state) {
    // "Война и мир" and "日本語の本" in each encoding.
    const std::string unit[] = {
        "\xD0\x92\xD0\xBE\xD0\xB9\xD0\xBD\xD0\xB0 \xD0\xB8 "
        "\xD0\xBC\xD0\xB8\xD1\x80, text\r\n",
        "\xC2\xEE\xE9\xED\xE0 \xE8 \xEC\xE8\xF0, text\r\n",
        "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x96\x7B, text\r\n",
        std::string("W\0a\0r\0 \0a\0n\0d\0 \0P\0e\0a\0c\0e\0\r\0\n\0", 30)};
    const std::string& piece = unit[state.range(0)];
    std::string text;
    text.reserve((32u << 20) + piece.size());
    while (text.size() < (32u << 20)) text += piece;
    const std::optional<bool> valid =
        state.range(0) == 0 ? std::optional<bool>(true) : std::optional<bool>();
    for (auto _ : state) {
        const DecodedText decoded = decode_text(text, {}, valid);
        benchmark::DoNotOptimize(decoded.view(text).size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    state.SetLabel(decode_text(text.substr(0, 1 << 16)).encoding.name);
}
BENCHMARK(BM_DecodeText)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Heading detection alone on books whose every second line is a candidate heading standing
// alone: "CHAPTER n" lines (all chapters), bare numbers (all stanzas, all refused), or titles a
// contents list of every one names. The time per line must not grow with the book.
std::string every_other_line(std::int64_t lines, int kind) {
    std::string text;
    if (kind == 2) {
        text += "CONTENTS\r\n\r\n";
        for (std::int64_t n = 1; n <= lines / 2; ++n) text += "Tale " + std::to_string(n) + "x\r\n";
        text += "\r\n\r\n\r\n\r\n";
    }
    for (std::int64_t n = 1; n <= lines / 2; ++n) {
        switch (kind) {
            case 0:
                text += "CHAPTER " + std::to_string(n);
                break;
            case 1:
                text += std::to_string(n % 200 + 1);
                break;
            default:
                text += "Tale " + std::to_string(n) + "x";
                break;
        }
        text += "\r\n\r\n";
    }
    return text;
}

void BM_FindHeadingsEveryOtherLine(benchmark::State& state) {
    const std::string text = every_other_line(state.range(0), static_cast<int>(state.range(1)));
    const LineTable lines(text);
    const HeadingPatterns none;
    for (auto _ : state) {
        const HeadingLayout layout = find_headings(lines, none);
        benchmark::DoNotOptimize(layout.chapters.size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FindHeadingsEveryOtherLine)
    ->ArgsProduct({{250000, 500000, 1000000, 2000000}, {0, 1, 2}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Peak resident memory of one whole 100000-line conversion, in a child process of its own.
void report_peak_memory() {
    const fs::path file = make_book(100000, 200);
    std::printf("Peak memory of one 100000-line, 200-chapter conversion: %.1f MB\n",
                peak_memory_mb([&] { convert(file); }));
    fs::remove_all(file.parent_path());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    report_peak_memory();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
