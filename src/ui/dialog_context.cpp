/*
 * Shared steps for the style dialogs: window set-up and placement, and copying a dialog's edited
 * PageStyle members into the program's style. It also saves a dialog's settings section, warning
 * when that fails, and carries Browse's pick into an image box, keeping the full path beside the
 * name shown.
 */
#include "ui/dialog_context.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include "style/settings_location.h"
#include "ui/app_icon.h"
#include "ui/app_state.h"
#include "ui/dialog_services.h"
#include "ui/local_text.h"
#include "ui/screen_fit.h"
#include "ui/twips.h"

namespace bookloom {

std::string DialogContext::settings_file() const {
    // The folder is encoded for the local file system before settings_file_for reads it as bytes.
    const QByteArray folder = QFile::encodeName(program_folder);
    return settings_file_for(
        std::string_view(folder.constData(), static_cast<std::size_t>(folder.size())));
}

void set_up_dialog_window(QWidget* dialog, const char* name, const QString& caption,
                          int width_twips, int height_twips) {
    dialog->setObjectName(QLatin1String(name));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(caption);
    dialog->setWindowIcon(app_icon());
    dialog->setFixedSize(twips(dialog, width_twips), twips(dialog, height_twips));
}

void place_on_main_window(QWidget* dialog, const DialogContext& context) {
    if (context.main_window) dialog->move(context.main_window->pos());
    keep_on_screen(dialog, context.main_window);
}

bool save_section_or_warn(const DialogContext& context, QWidget* parent,
                          const SectionTable& section, const ControlValues& controls) {
    const std::string file = context.settings_file();
    // The folder is made first, and a failure there skips the save. Either problem text ends up in
    // the warning.
    auto problem = make_settings_folder(file);
    if (!problem) problem = save_section(file, section, context.state.style, controls);
    if (!problem) return true;
    context.dialogs.warning_message(
        parent,
        QString("The settings could not be saved in \"%1\".\n\n%2\n\nThe choices apply until the "
                "program ends.")
            .arg(from_local(file), from_local(*problem)),
        QStringLiteral("bookloom"));
    return false;
}

void apply_style_members(const DialogContext& context, StyleMembers members,
                         const PageStyle& style) {
    // Each entry is a pointer to a string member, so only the listed members are copied and the
    // rest of the program's style stays as it is.
    for (std::string PageStyle::*member : members) context.state.style.*member = style.*member;
}

void apply_style_choice(const DialogContext& context, QWidget* parent, StyleMembers members,
                        const SectionTable& section, const StyleChoice& choice) {
    apply_style_members(context, members, choice.style);
    if (choice.save) save_section_or_warn(context, parent, section, choice.controls);
}

const PageStyle& program_style(const DialogContext& context) { return context.state.style; }

std::string picked_picture(const QLineEdit* image_box) {
    const QString path = image_box->property(kPickedPathProperty).toString();
    // Example: with "/pics/a.jpg" stored and "a.jpg" shown, the full path is returned. Once the
    // user types "b.jpg", the names differ and "b.jpg" is returned.
    if (!path.isEmpty() && QFileInfo(path).fileName() == image_box->text()) return to_local(path);
    return to_local(image_box->text());
}

void browse_into(const DialogContext& context, QWidget* dialog, QLineEdit* image_box) {
    if (!context.browse) return;
    // The Browse window is modal, but the dialog may still be closed under it.
    const QPointer<QLineEdit> alive(image_box);
    const QString path = from_local(context.browse(dialog));
    if (!alive) return;
    // Classic pages name the picture alone; reading pages and the EPUB read it where it was
    // picked, which the box keeps while it shows that name.
    alive->setText(QFileInfo(path).fileName());
    alive->setProperty(kPickedPathProperty, path);
}

}  // namespace bookloom
