/*
 * Implements the dialog services with real Qt windows. Each modal dialog blocks in its own event
 * loop until answered: the hand-built input box, message boxes through show_message, and the file,
 * folder and colour dialogs that wrap Qt's static choosers. show_notice is the one box that
 * returns at once. open_page checks that the path still exists, then hands it to the injected
 * PageOpener together with a callback that raises a warning. The default opener, from
 * desktop_page_opener, starts the opener program without waiting. It turns an early bad exit into
 * a readable reason and ignores one that comes after the time window.
 */
#include "ui/dialog_services.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "ui/app_icon.h"
#include "ui/help_viewer.h"
#include "ui/twips.h"

namespace bookloom {
namespace {

// Long prompts (the chapter-name question runs to some 190 characters) wrap at this width.
constexpr int kPromptWidth = 5400;

// An opener that ends badly later than this has had the browser running: the page was shown.
constexpr qint64 kOpenerFailureWindowMs = 10000;

// Why the opener ended with `code`, by xdg-open's documented exit statuses.
QString opener_failure(const QString& program, int code) {
    // Maps the exit status to the reason placed after the colon of the warning. For example,
    // status 3 gives "no browser or other program is set up to open web pages".
    switch (code) {
        case 1:
            return QString("%1 did not understand its command line").arg(program);
        case 2:
            return QStringLiteral("the file is missing");
        case 3:
            return QStringLiteral("no browser or other program is set up to open web pages");
        case 4:
            return QStringLiteral("the browser could not show it");
        default:
            // Any other status is shown as a number, so status 127 from xdg-open reads "xdg-open
            // ended with status 127".
            return QString("%1 ended with status %2").arg(program).arg(code);
    }
}

// A modal box with one OK button that blocks until it is dismissed; warnings, questions and
// open_page's reports all come through here.
void show_message(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                  const QString& title) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setWindowIcon(app_icon());
    box.exec();
}

}  // namespace

QString QtDialogServices::input_box(QWidget* parent, const QString& prompt, const QString& title,
                                    const QString& suggestion, const QString& note) {
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setWindowIcon(app_icon());

    // The label, edit and buttons are children of the stack dialog, so they are freed with it when
    // the function returns.
    auto* label = new QLabel(prompt, &dialog);
    label->setObjectName(QStringLiteral("prompt"));
    label->setWordWrap(true);
    // The fixed width makes a long prompt wrap onto more lines instead of widening the dialog.
    label->setFixedWidth(twips(&dialog, kPromptWidth));
    auto* edit = new QLineEdit(suggestion, &dialog);
    edit->setObjectName(QStringLiteral("answer"));
    edit->selectAll();  // Return accepts the suggestion, typing replaces it
    label->setBuddy(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    // The empty text means cancelled, so OK cannot give it.
    ok->setEnabled(!suggestion.isEmpty());
    // Follows every edit: clearing the box greys OK, and typing one character enables it again.
    QObject::connect(edit, &QLineEdit::textChanged, ok,
                     [ok](const QString& text) { ok->setEnabled(!text.isEmpty()); });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    if (!note.isEmpty()) {
        auto* note_label = new QLabel(note, &dialog);
        note_label->setObjectName(QStringLiteral("note"));
        note_label->setWordWrap(true);
        note_label->setFixedWidth(twips(&dialog, kPromptWidth));
        edit->setAccessibleDescription(note);
        layout->addWidget(note_label);
    }
    layout->addWidget(edit);
    layout->addWidget(buttons);
    // The dialog takes its layout's size and cannot be resized; the note row is only there when a
    // note was given.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    edit->setFocus();

    // Cancel, Escape and closing the window all reject, which yields the empty text.
    if (dialog.exec() != QDialog::Accepted) return {};
    return edit->text();
}

void QtDialogServices::show_notice(QWidget* parent, const QString& text, const QString& title) {
    // Lives on the heap and is deleted when closed, because show returns before the user answers.
    auto* box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box->setWindowIcon(app_icon());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void QtDialogServices::question_message(QWidget* parent, const QString& text,
                                        const QString& title) {
    show_message(parent, QMessageBox::Question, text, title);
}

QString QtDialogServices::choose_folder(QWidget* parent, const QString& folder) {
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("Output Folder"), folder);
}

bool QtDialogServices::confirm(QWidget* parent, const QString& text, const QString& title) {
    // Any answer other than Yes, including closing the box, gives false.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void QtDialogServices::warning_message(QWidget* parent, const QString& text, const QString& title) {
    show_message(parent, QMessageBox::Warning, text, title);
}

std::optional<QColor> QtDialogServices::choose_color(QWidget* parent, const QColor& initial) {
    // Qt returns an invalid colour when the dialog is cancelled, which becomes nullopt.
    const QColor color = QColorDialog::getColor(initial, parent);
    if (!color.isValid()) return std::nullopt;
    return color;
}

void QtDialogServices::show_help(QWidget* parent, const QString& help_file) {
    // Passes these services along, so the help viewer opens its own pages and messages through
    // them.
    HelpViewer::open(help_file, *this, parent);
}

QString QtDialogServices::choose_book(QWidget* parent, const QString& folder) {
    // Both cases of the extension are listed, so upper-case file names also show.
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Open Text File"), folder,
                                        QStringLiteral("Text files (*.txt *.TXT)"));
}

void QtDialogServices::open_page(QWidget* parent, const QString& path) {
    // The report can run later from the event loop, after the parent window may have closed; the
    // guarded pointer then yields null and the warning appears without a parent.
    const QPointer<QWidget> owner(parent);
    const auto report = [owner, path](const QString& reason) {
        show_message(owner.data(), QMessageBox::Warning,
                     QString("The page \"%1\" could not be opened: %2.").arg(path, reason),
                     QStringLiteral("bookloom"));
    };
    // A page, or the folder the pages went to (Open Output Folder).
    if (!QFileInfo(path).isFile() && !QFileInfo(path).isDir()) {
        // Reads, for example, The page "/home/u/out/a.html" could not be opened: it is no longer
        // there.
        report(QStringLiteral("it is no longer there"));
        return;
    }
    // The opener may call report at once or later, and it may never call it.
    open_page_(path, report);
}

QtDialogServices::QtDialogServices(PageOpener open_page) : open_page_(std::move(open_page)) {}

PageOpener desktop_page_opener(QString program) {
    return [program = std::move(program)](const QString& path, PageFailed failed) {
        // Without a parent: a browser that xdg-open runs in the foreground must outlive the
        // windows, and the process object goes once xdg-open has ended.
        auto* opener = new QProcess;
        // The path is passed as one argument, with no shell, so spaces in it need no quoting.
        opener->setProgram(program);
        opener->setArguments({path});
        // The opener's output and errors go straight to this program's own streams.
        opener->setProcessChannelMode(QProcess::ForwardedChannels);
        // Started at launch and copied by value into the finished handler, which measures the
        // opener's whole run.
        QElapsedTimer clock;
        clock.start();
        QObject::connect(
            opener, &QProcess::errorOccurred, opener,
            [opener, program, failed](QProcess::ProcessError error) {
                // Only a start failure is reported here; a crash or a bad exit is handled by the
                // finished handler.
                if (error != QProcess::FailedToStart) return;
                failed(QString("%1 could not be started (%2)").arg(program, opener->errorString()));
                opener->deleteLater();
            });
        QObject::connect(opener, &QProcess::finished, opener,
                         [opener, program, failed, clock](int code, QProcess::ExitStatus status) {
                             // Deletion is queued before the checks, so every ending frees the
                             // process object.
                             opener->deleteLater();
                             // If xdg-open runs a browser in the foreground for 30 s and then
                             // exits with 4, nothing is reported; an exit with 3 after 0.2 s
                             // reports that no browser is set up.
                             if (clock.elapsed() > kOpenerFailureWindowMs) return;
                             if (status != QProcess::NormalExit) {
                                 failed(QString("%1 ended unexpectedly").arg(program));
                             } else if (code != 0) {
                                 failed(opener_failure(program, code));
                             }
                         });
        // Returns without waiting; each result comes back through the two handlers.
        opener->start();
    };
}

}  // namespace bookloom
