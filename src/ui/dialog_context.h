#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "style/page_style.h"
#include "style/settings.h"

class QLineEdit;

namespace bookloom {

class DialogServices;
struct AppState;

// Shows the Browse window modally over `opener` and gives the picture picked with OK (a full
// path), or after a cancel the one picked last in this run (empty before any), as the image boxes
// of every dialog share one memory of the last pick.
using BrowseFunction = std::function<std::string(QWidget* opener)>;

// What a style dialog works with, handed in when it is created.
struct DialogContext {
    // The program's records. The dialogs themselves never touch them: they get a copy of the
    // style and hand their values out; only the open_*_dialog functions take those in.
    AppState& state;
    DialogServices& dialogs;
    QString program_folder;
    // The main window, whose top-left corner the dialogs take; null once it has closed.
    QPointer<QWidget> main_window;
    BrowseFunction browse;

    // The settings file the dialogs load and save: beside the program when one is there,
    // otherwise in the user's configuration folder.
    [[nodiscard]] std::string settings_file() const;
};

// Window flags of the style dialogs: a title bar with a close box only.
inline constexpr Qt::WindowFlags kDialogWindowFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Gives a style dialog its name, caption, icon and fixed client size (1/1440 inch);
// it is deleted when it closes.
void set_up_dialog_window(QWidget* dialog, const char* name, const QString& caption,
                          int width_twips, int height_twips);

// Moves a dialog's top-left corner onto the main window's, when there is one, then as far as it
// takes to be wholly on that window's screen.
void place_on_main_window(QWidget* dialog, const DialogContext& context);

// Saves one section of the settings file; a failure is shown as a warning naming the file and
// the reason. Returns true when the section was written.
bool save_section_or_warn(const DialogContext& context, QWidget* parent,
                          const SectionTable& section, const ControlValues& controls);

// What a style dialog hands out when its OK is pressed.
struct StyleChoice {
    PageStyle style;         // the values it opened on, with those it edits changed
    bool save = false;       // its save box was ticked
    ControlValues controls;  // what its section stores from the controls (colours, options)
};

// The PageStyle members one dialog edits. Only these are taken from what it hands out: another
// dialog may have changed the others while it was open.
using StyleMembers = std::span<std::string PageStyle::*const>;

// Takes `members` of `style` into the program's style.
void apply_style_members(const DialogContext& context, StyleMembers members,
                         const PageStyle& style);

// Takes `members` of the choice into the program's style and, when asked, saves `section`; a
// failed save is reported over `parent`, and the choices still apply for this run.
void apply_style_choice(const DialogContext& context, QWidget* parent, StyleMembers members,
                        const SectionTable& section, const StyleChoice& choice);

// The program's style, which a style dialog opens on.
[[nodiscard]] const PageStyle& program_style(const DialogContext& context);

// A style dialog on the program's style, tied to it: what it applies at once (`at_once`, through
// its style_edited, when it has one) is taken in as it happens, its opening included; what its OK
// hands out (`edited`) is taken in, and `section` saved when asked. The dialog is the connections'
// context: it keeps working after the main window has gone.
template <typename Dialog, typename... Extra>
[[nodiscard]] Dialog* open_style_dialog(const DialogContext& context, StyleMembers at_once,
                                        StyleMembers edited, const SectionTable& section,
                                        Extra&&... extra) {
    auto* dialog = new Dialog(context, program_style(context), std::forward<Extra>(extra)...);
    if constexpr (requires { &Dialog::style_edited; }) {
        // Selecting stored options while opening applied at once, before anyone listened.
        apply_style_members(context, at_once, dialog->style());
        QObject::connect(dialog, &Dialog::style_edited, dialog,
                         [context, at_once](const PageStyle& style) {
                             apply_style_members(context, at_once, style);
                         });
    }
    QObject::connect(dialog, &Dialog::style_accepted, dialog,
                     [context, dialog, edited, section = &section](const StyleChoice& choice) {
                         apply_style_choice(context, dialog, edited, *section, choice);
                     });
    return dialog;
}

// Browse for a style dialog: shows the Browse window over `dialog` and puts the name it gives
// into `image_box`, also after a cancel (the name picked last in this run, see BrowseFunction).
void browse_into(const DialogContext& context, QWidget* dialog, QLineEdit* image_box);

// The image box property holding the full path of the picture Browse put into it.
inline constexpr const char* kPickedPathProperty = "picked_path";

// Where the picture an image box names lies: the path Browse picked while the box still shows
// that name; otherwise the box's text, a name beside the book.
[[nodiscard]] std::string picked_picture(const QLineEdit* image_box);

}  // namespace bookloom
