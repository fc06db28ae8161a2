/*
 * Shows the program's HTML help in one shared top-level window that deletes itself when closed.
 * open first checks that the file can be read and warns through the dialog services if not. It
 * builds the window on first use and reloads only when a different file is asked for. load points
 * the text browser at the file and reads it as HTML.
 */
#include "ui/help_viewer.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>

#include "ui/app_icon.h"
#include "ui/dialog_services.h"
#include "ui/screen_fit.h"
#include "ui/twips.h"

namespace bookloom {
namespace {

constexpr int kDefaultWidth = 9600;   // 640 px at 96 dpi
constexpr int kDefaultHeight = 7800;  // 520 px at 96 dpi

// A path counts only when it names a regular file that really opens for reading, so a folder or a
// file without read permission is turned away before the browser is touched.
bool readable_file(const QString& path) {
    if (!QFileInfo(path).isFile()) return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

}  // namespace

HelpViewer::HelpViewer() : QMainWindow(nullptr), browser_(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("helpViewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("bookloom Help"));
    setWindowIcon(app_icon());

    browser_->setObjectName(QStringLiteral("helpBrowser"));
    browser_->setAccessibleName(QStringLiteral("Help text"));
    browser_->setOpenExternalLinks(true);
    setCentralWidget(browser_);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    resize(twips(this, kDefaultWidth), twips(this, kDefaultHeight));
}

bool HelpViewer::load(const QString& help_file) {
    if (!readable_file(help_file)) {
        browser_->clear();
        return false;
    }
    // The file's extension says nothing about its contents, so the type is given outright; the
    // file URL lets links inside the document resolve against it.
    browser_->setSource(QUrl::fromLocalFile(QFileInfo(help_file).absoluteFilePath()),
                        QTextDocument::HtmlResource);
    return true;
}

void HelpViewer::open(const QString& help_file, DialogServices& dialogs, QWidget* parent) {
    // The viewer deletes itself on close, so this guarded pointer turns null then, and the next
    // open builds a fresh window instead of reusing a destroyed one.
    static QPointer<HelpViewer> viewer;

    if (!readable_file(help_file)) {
        dialogs.warning_message(
            parent, QStringLiteral("The help file \"%1\" cannot be found or read.").arg(help_file),
            QStringLiteral("bookloom Help"));
        return;
    }
    if (viewer == nullptr) {
        viewer = new HelpViewer;
        (void)viewer->load(help_file);
        keep_on_screen(viewer, parent);
    } else {
        const QUrl wanted = QUrl::fromLocalFile(QFileInfo(help_file).absoluteFilePath());
        // After the reader follows an anchor, the browser's source carries a fragment. Dropping it
        // means an in-page jump does not count as another file, and the shown page stays as it is.
        if (viewer->browser_->source().adjusted(QUrl::RemoveFragment) != wanted) {
            (void)viewer->load(help_file);
        }
    }
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

}  // namespace bookloom
