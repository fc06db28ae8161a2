#include "ui/dialog_services.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/app_icon.h"
#include "ui/help_viewer.h"
#include "ui/twips.h"

namespace bookloom {
namespace {

// Long prompts (the chapter-name question runs to some 190 characters) wrap at this width.
constexpr int kPromptWidth = 5400;

void show_message(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                  const QString& title) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setWindowIcon(app_icon());
    box.exec();
}

}  // namespace

QString QtDialogServices::input_box(QWidget* parent, const QString& prompt, const QString& title,
                                    const QString& suggestion) {
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setWindowIcon(app_icon());

    auto* label = new QLabel(prompt, &dialog);
    label->setWordWrap(true);
    label->setFixedWidth(twips(&dialog, kPromptWidth));
    auto* edit = new QLineEdit(suggestion, &dialog);
    edit->selectAll();  // Return accepts the suggestion, typing replaces it
    label->setBuddy(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    edit->setFocus();

    if (dialog.exec() != QDialog::Accepted) return {};
    return edit->text();
}

void QtDialogServices::show_notice(QWidget* parent, const QString& text, const QString& title) {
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

void QtDialogServices::warning_message(QWidget* parent, const QString& text, const QString& title) {
    show_message(parent, QMessageBox::Warning, text, title);
}

std::optional<QColor> QtDialogServices::choose_color(QWidget* parent, const QColor& initial) {
    const QColor color = QColorDialog::getColor(initial, parent);
    if (!color.isValid()) return std::nullopt;
    return color;
}

void QtDialogServices::show_help(QWidget* parent, const QString& help_file) {
    HelpViewer::open(help_file, *this, parent);
}

void QtDialogServices::open_page(QWidget* parent, const QString& path) {
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return;
    show_message(parent, QMessageBox::Warning,
                 QString("The page \"%1\" could not be opened: the desktop has no program "
                         "registered for web pages.")
                     .arg(path),
                 QStringLiteral("bookloom"));
}

}  // namespace bookloom
