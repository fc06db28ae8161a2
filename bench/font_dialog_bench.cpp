// Opening the Font dialog on a system with many fonts: four lists of every font name, sorted.
// Target: under 100 ms from construction to the first shown window. Runs headless.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <random>

#include "ui/app_state.h"
#include "ui/design_font.h"
#include "ui/dialog_context.h"
#include "ui/dialog_services.h"
#include "ui/font_dialog.h"

namespace {

using namespace bookloom;

// Names of the length and spread of real font names, in no particular order.
QStringList make_families(int count) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> length(4, 24);
    std::uniform_int_distribution<int> letter(0, 25);
    std::uniform_int_distribution<int> coin(0, 5);
    QStringList families;
    families.reserve(count);
    for (int n = 0; n < count; ++n) {
        QString name;
        const int size = length(random);
        for (int c = 0; c < size; ++c) {
            const bool capital = c == 0 || coin(random) == 0;
            name += QChar((capital ? 'A' : 'a') + letter(random));
            if (c > 2 && c + 2 < size && coin(random) == 0) name += QChar(' ');
        }
        families.append(name);
    }
    return families;
}

void BM_OpenFontDialog(benchmark::State& state) {
    const QStringList families = make_families(static_cast<int>(state.range(0)));
    // An empty program folder: the dialog reads a settings file that is not there.
    QTemporaryDir folder;
    AppState app_state;
    QtDialogServices dialogs;
    const DialogContext context{app_state, dialogs, folder.path(), nullptr, {}};
    for (auto _ : state) {
        auto* dialog = new FontDialog(context, app_state.style, families);
        dialog->show();
        QApplication::processEvents();
        delete dialog;
    }
}
BENCHMARK(BM_OpenFontDialog)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Headless: the dialog is built and shown without a screen.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    bookloom::use_design_font();  // as the program does
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
