#pragma once

#include <QMainWindow>
#include <QString>

class QTextBrowser;

namespace bookloom {

class DialogServices;

// A window showing the program's help file (HTML) at its contents; a main window of its own, so
// assistive technology announces it as a window. Escape closes it.
class HelpViewer final : public QMainWindow {
    Q_OBJECT
  public:
    HelpViewer();

    // Loads the file; false when it cannot be read, the viewer then shows nothing.
    [[nodiscard]] bool load(const QString& help_file);

    // Opens the file in the one viewer window of the program, raised if it is open already; a
    // missing or unreadable file gets a warning through `dialogs` instead.
    static void open(const QString& help_file, DialogServices& dialogs, QWidget* parent);

    [[nodiscard]] QTextBrowser* browser() const { return browser_; }

  private:
    QTextBrowser* browser_;
};

}  // namespace bookloom
