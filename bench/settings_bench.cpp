// The settings file at its worst: 50 MB of other sections before the program's own, read once at
// start-up and rewritten once per section save.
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

// Peak resident memory of one start-up load of the 50 MB file, in a child process of its own.
void report_peak_memory() {
    const fs::path file = make_settings(kFileBytes);
    std::printf("Peak memory of one start-up load of a 50 MB settings file: %.1f MB\n",
                peak_memory_mb([&] {
                    PageStyle style;
                    (void)load_start_up_settings(file.string(), style);
                }));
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
