// bookloom: the desktop program.
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <cstring>

#include "ui/app_icon.h"
#include "ui/app_state.h"
#include "ui/design_font.h"
#include "ui/dialog_services.h"
#include "ui/main_window.h"
#include "version.h"

namespace {

// For the start-up benchmark: ends the program once the main window has been painted.
class QuitAfterPaint final : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("bookloom");
    QApplication::setApplicationVersion(BOOKLOOM_VERSION);
    // Ties the windows to the installed menu entry, for the desktop's icon and grouping.
    QApplication::setDesktopFileName("org.bookloom.bookloom");
    QApplication::setWindowIcon(bookloom::app_icon());
    bookloom::use_design_font();

    bookloom::AppState state;
    bookloom::QtDialogServices dialogs;
    auto* window = new bookloom::MainWindow(state, dialogs, QCoreApplication::applicationDirPath());
    if (argc > 1 && std::strcmp(argv[1], "--quit-after-paint") == 0) {
        window->installEventFilter(new QuitAfterPaint(window));
    }
    window->show();
    // A book named on the command line, as a file manager's Open With passes it.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1 && !arguments.at(1).startsWith("--"))
        window->open_book(arguments.at(1));
    return QApplication::exec();
}
