// The settings file at its worst: 50 MB of other sections before the program's own, read once at
// start-up and rewritten once per section save; and 50 MB of other shapes (line ends only, blank
// lines, one long line), for peak memory and CPU time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "peak_memory.h"
#include "style/page_style.h"
#include "style/settings.h"

namespace {

namespace fs = std::filesystem;
using namespace bookloom;

constexpr std::size_t kFileBytes = 50u << 20;

// A settings file of about `bytes` bytes: a long section of other keys, then the program's.
fs::path make_settings(std::size_t bytes) {
    const fs::path folder = fs::temp_directory_path() / "bookloom-settings-bench";
    fs::create_directories(folder);
    const fs::path file = folder / "bookloom.ini";
    std::ofstream out(file, std::ios::binary);
    out << "[Other]\r\n";
    std::size_t written = 0;
    for (int n = 0; written < bytes; ++n) {
        const std::string line = "Key" + std::to_string(n) + "=some value kept as it is\r\n";
        out << line;
        written += line.size();
    }
    out << "\r\n[Body]\r\nBGColors=#FFFFF0\r\nBgtext=Black\r\n\r\n[Table]\r\ntablewidth=80\r\n"
           "\r\n[Font]\r\nHeadingColor=Maroon\r\nHeadSize=2\r\nTextSize=4\r\n";
    return file;
}

void BM_StartUpLoad(benchmark::State& state) {
    const fs::path file = make_settings(kFileBytes);
    for (auto _ : state) {
        PageStyle style;
        if (load_start_up_settings(file.string(), style) || style.text_size != "-2") {
            state.SkipWithError("the settings did not load");
            break;
        }
        benchmark::DoNotOptimize(style);
    }
    fs::remove_all(file.parent_path());
}
BENCHMARK(BM_StartUpLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BodySave(benchmark::State& state) {
    const fs::path file = make_settings(kFileBytes);
    PageStyle style;
    style.BGColors = "White";
    ControlValues controls;
    for (const auto key : kBodyColorIndexKeys) controls[key] = 255;
    for (auto _ : state) {
        if (save_section(file.string(), kBodySection, style, controls)) {
            state.SkipWithError("the section was not saved");
            break;
        }
    }
    fs::remove_all(file.parent_path());
}
BENCHMARK(BM_BodySave)->Unit(benchmark::kMillisecond)->UseRealTime();

// A settings file of about `bytes` bytes in one shape, followed by the program's sections.
fs::path make_shape(const std::string& shape, std::size_t bytes) {
    if (shape == "ordinary lines") return make_settings(bytes);
    const fs::path folder = fs::temp_directory_path() / "bookloom-settings-bench";
    fs::create_directories(folder);
    const fs::path file = folder / "bookloom.ini";
    std::ofstream out(file, std::ios::binary);
    std::string unit = shape == "only line ends" ? "\n"
                       : shape == "blank lines"  ? "   \r\n"
                       : shape == "only blanks"  ? " "
                                                 : "x";
    if (shape == "one long line") out << "[Other]\r\nLong=";
    std::string block;
    while (block.size() < (1u << 20)) block += unit;
    for (std::size_t written = 0; written < bytes; written += block.size()) out << block;
    out << "\r\n[Body]\r\nBGColors=#FFFFF0\r\n\r\n[Font]\r\nTextSize=4\r\n";
    return file;
}

// Peak memory and CPU time of one start-up load and one Body save of a 50 MB settings file in
// each shape, each in a child process of its own, against the target: at most 1.5 times the
// file plus 16 MB.
void report_shapes() {
    std::printf(
        "| shape | MB | load peak MB | load CPU s | save peak MB | save CPU s | limit MB |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const std::string shape :
         {"ordinary lines", "one long line", "only line ends", "blank lines", "only blanks"}) {
        const fs::path file = make_shape(shape, kFileBytes);
        const double size = static_cast<double>(fs::file_size(file)) / 1e6;
        const ChildCost load = child_cost([&] {
            PageStyle style;
            (void)load_start_up_settings(file.string(), style);
        });
        PageStyle style;
        style.BGColors = "White";
        ControlValues controls;
        for (const auto key : kBodyColorIndexKeys) controls[key] = 255;
        const ChildCost save =
            child_cost([&] { (void)save_section(file.string(), kBodySection, style, controls); });
        std::printf("| %s | %.0f | %.0f | %.2f | %.0f | %.2f | %.0f |\n", shape.c_str(), size,
                    load.peak_mb, load.cpu_s, save.peak_mb, save.cpu_s, 1.5 * size + 16);
        std::fflush(stdout);
        fs::remove_all(file.parent_path());
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    report_shapes();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
