// The main window while it converts a 100 MB book into each format: the longest gap between two
// turns of its event loop, measured by a 5 ms timer, and the run's time. Target: every gap under
// 100 ms. Runs headless; prints one line per format.
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ui/app_state.h"
#include "ui/dialog_services.h"
#include "ui/file_lists.h"
#include "ui/main_window.h"

namespace {

using namespace bookloom;

// Answers the question with its suggestion and shows nothing.
class QuietDialogs final : public DialogServices {
  public:
    // Returns the suggestion it is offered, so any question the conversion asks takes the answer
    // the window proposes and the run never waits for input.
    QString input_box(QWidget*, const QString&, const QString&, const QString& suggestion,
                      const QString&) override {
        return suggestion;
    }
    void show_notice(QWidget*, const QString&, const QString&) override {}
    // Sends the text to standard error, marked as a failure, so it shows in the benchmark's output
    // instead of in a dialog.
    void question_message(QWidget*, const QString& text, const QString&) override {
        std::fprintf(stderr, "failure: %s\n", text.toLocal8Bit().constData());
    }
    void warning_message(QWidget*, const QString& text, const QString&) override {
        std::fprintf(stderr, "warning: %s\n", text.toLocal8Bit().constData());
    }
    std::optional<QColor> choose_color(QWidget*, const QColor&) override { return std::nullopt; }
    void show_help(QWidget*, const QString&) override {}
    QString choose_book(QWidget*, const QString&) override { return {}; }
    void open_page(QWidget*, const QString&) override {}
    QString choose_folder(QWidget*, const QString&) override { return {}; }
    // Says yes to every confirmation, so nothing the window asks before converting stops the run.
    bool confirm(QWidget*, const QString&, const QString&) override { return true; }
};

// A book of `megabytes` of chapters of ordinary paragraphs.
void write_book(const std::string& path, int megabytes) {
    std::ofstream out(path, std::ios::binary);
    const std::string paragraph =
        "It was a quiet evening in the valley, and the river ran slow beneath the mill, where\r\n"
        "the miller's daughter sat reading by the window until the light had gone.\r\n\r\n";
    // The size in bytes: megabytes shifted left by 20, so 100 gives 104857600.
    const std::size_t target = static_cast<std::size_t>(megabytes) << 20;
    out << "The Long Book\r\n\r\nby A. Writer\r\n\r\n";
    std::size_t written = 0;
    // Each chapter gets a heading and up to 400 paragraphs; both loops test the byte count, so the
    // book ends at most one heading or paragraph past the target.
    for (int chapter = 1; written < target; ++chapter) {
        const std::string heading = "CHAPTER " + std::to_string(chapter) + "\r\n\r\n";
        out << heading;
        written += heading.size();
        for (int n = 0; n < 400 && written < target; ++n) {
            out << paragraph;
            written += paragraph.size();
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Offscreen unless the caller already chose a platform, so the window runs without a screen.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir config;
    // Set before QApplication is built, so the run reads and writes its configuration in an empty
    // folder of its own.
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    // Without this, closing or deleting the last window could end the application.
    QApplication::setQuitOnLastWindowClosed(false);
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 100;

    QTemporaryDir folder;
    write_book((folder.path() + "/book.txt").toStdString(), megabytes);
    AppState state;
    QuietDialogs dialogs;
    auto* window =
        new MainWindow(state, dialogs, folder.path(), [](QWidget*) { return std::string(); });
    window->show();
    auto* files = window->findChild<FileList*>("File1");
    // Selecting the book in the window's file list is what the convert action then works on.
    files->setCurrentItem(files->findItems("book.txt", Qt::MatchExactly).front());

    window->findChild<QAction*>("mnuwholebook")->trigger();  // the classic run takes 5000 lines
    for (const char* format : {"mnuformatpages", "mnuformatreading", "mnuformatepub"}) {
        window->findChild<QAction*>(format)->trigger();
        QElapsedTimer run;
        QElapsedTimer since_tick;
        qint64 longest_gap = 0;
        QTimer tick;
        // Each tick records the time since the previous one and keeps the largest; with a 5 ms
        // timer, a longer gap means the event loop was held up.
        QObject::connect(&tick, &QTimer::timeout,
                         [&] { longest_gap = std::max(longest_gap, since_tick.restart()); });
        tick.start(5);
        run.start();
        // Started together with the run timer, so the first gap is measured from the start of the
        // conversion.
        since_tick.start();
        window->findChild<QAction*>("mnuconvert")->trigger();
        while (window->converting()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        tick.stop();
        const int pages = window->findChild<QListWidget*>("List1")->count();
        // format + 9 skips the nine characters of "mnuformat", leaving "pages", "reading" or
        // "epub".
        std::printf("%d MB %-7s run %6.2f s, %d files  longest event-loop gap %4lld ms\n",
                    megabytes, format + 9, run.elapsed() / 1000.0, pages,
                    static_cast<long long>(longest_gap));
        std::fflush(stdout);
    }
    // The window goes before the temporary folders, which are removed when main returns.
    delete window;
    return 0;
}
