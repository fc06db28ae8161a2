/*
 * A modal picture picker. The drive list moves the folder list, the folder list refills the file
 * list, and a clicked file fills the name field, whose every change redraws the preview. OK
 * resolves the pick through picked_name and emits it first as a bare name, then as a full path,
 * before closing. show_browse_window runs one window and collects its path; remembering_last_pick
 * wraps such a picker so that a cancel returns the previous pick again.
 */
#include "ui/browse_window.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRect>
#include <memory>

#include "ui/app_icon.h"
#include "ui/caption_fit.h"
#include "ui/dialog_context.h"
#include "ui/dialog_services.h"
#include "ui/file_lists.h"
#include "ui/local_text.h"
#include "ui/screen_fit.h"
#include "ui/twips.h"

namespace bookloom {
namespace {

// Client size in twips, the unit set_up_dialog_window takes; place uses the same unit for every
// control below.
constexpr int kClientWidth = 8880;
constexpr int kClientHeight = 5880;

// OK and Cancel share one row: the same top and height, with only the left edge and width
// differing.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, int left,
                    int width) {
    auto* widget = place(new QPushButton(caption, parent), name, left, 3960, width, 255);
    return widget;
}

// The preview shows JPEG and GIF pictures only, whatever the file's name says.
QPixmap load_picture(const QString& path) {
    QImageReader reader(path);
    // Known before reading only: the reader forgets its format once it has read.
    const QByteArray format = reader.format().toLower();
    // The format is compared lower-cased, so "JPEG" also passes. Any other format, or none when
    // the file cannot be read, gives a null pixmap, which on_name_changed shows as an empty
    // preview.
    if (format != "jpeg" && format != "jpg" && format != "gif") return {};
    return QPixmap::fromImage(reader.read());
}

}  // namespace

// The window has no parent and is deleted on closing, as set_up_dialog_window sets it up. Captions
// are fitted only after build_controls, because fit_captions walks the children that exist at that
// moment.
BrowseWindow::BrowseWindow(const QString& program_folder, QWidget* opener, QWidget* main_window,
                           DialogServices* dialogs)
    : QDialog(nullptr, kDialogWindowFlags), program_folder_(program_folder), dialogs_(dialogs) {
    set_up_dialog_window(this, "Form2", QStringLiteral("Browse"), kClientWidth, kClientHeight);
    build_controls();
    fit_captions(this);
    open_on_program_folder(opener, main_window);
}

void BrowseWindow::build_controls() {
    drive_list_ = place(new DriveList(this), "Drive1", 480, 120, 2295, 315);
    drive_list_->setAccessibleName(QStringLiteral("Drive"));
    folder_list_ = place(new FolderList(this), "Dir1", 480, 720, 2295, 2565);
    folder_list_->setAccessibleName(QStringLiteral("Folder"));
    file_list_ = place(new FileList({"jpg", "gif"}, this), "File1", 3000, 120, 2415, 3210);
    file_list_->setAccessibleName(QStringLiteral("Picture files"));
    name_edit_ = place(new QLineEdit(this), "Text1", 3000, 3480, 2415, 285);
    name_edit_->setAccessibleName(QStringLiteral("File name"));
    ok_button_ = button(this, "Command1", QStringLiteral("&OK"), 3000, 1215);
    cancel_button_ = button(this, "Command2", QStringLiteral("&Cancel"), 4320, 1095);

    preview_ = place(new QLabel(this), "Picture1", 120, 4320, 8535, 1095);
    preview_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // At its own size from the top-left corner; the frame clips what does not fit.
    preview_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    preview_->setScaledContents(false);
    auto* preview_label =
        place(new QLabel(QStringLiteral("Preveiw"), this), "Label1", 3360, 5640, 1695, 255);
    preview_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    preview_->setAccessibleName(preview_label->text());

    connect(drive_list_, &DriveList::drive_chosen, this, &BrowseWindow::on_drive_changed);
    connect(folder_list_, &FolderList::path_changed, this, &BrowseWindow::on_folder_changed);
    connect(file_list_, &FileList::file_selected, this, &BrowseWindow::on_file_clicked);
    // A double-click picks the file, as in every file dialog.
    connect(file_list_, &QListWidget::itemDoubleClicked, this, &BrowseWindow::on_ok_clicked);
    connect(name_edit_, &QLineEdit::textChanged, this, &BrowseWindow::on_name_changed);
    ok_button_->setDefault(true);  // Return picks the selected file, Escape cancels
    connect(ok_button_, &QPushButton::clicked, this, &BrowseWindow::on_ok_clicked);
    connect(cancel_button_, &QPushButton::clicked, this, &BrowseWindow::on_cancel_clicked);
}

// Placement prefers the main window's top-left corner, then a centre over the opener's top-level
// frame. keep_on_screen then checks against the screen of whichever of the two was given.
void BrowseWindow::open_on_program_folder(QWidget* opener, QWidget* main_window) {
    drive_list_->set_volumes(user_volumes());
    drive_list_->show_drive_of(program_folder_);
    folder_list_->set_path(program_folder_);

    if (main_window != nullptr) {
        move(main_window->pos());
    } else if (opener != nullptr) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(opener->window()->frameGeometry().center());
        move(frame.topLeft());
    }
    keep_on_screen(this, main_window != nullptr ? main_window : opener);
}

// QDialog turns a Return that reaches it into a click on the default OK button. Accepting it here
// while the folder list has focus keeps that Return from closing the window with a pick.
void BrowseWindow::keyPressEvent(QKeyEvent* event) {
    // Return in the folder list opens the folder, which is all it should do.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && focusWidget() == folder_list_) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void BrowseWindow::on_drive_changed(const QString& root) {
    // The warning appears only when follow_drive reports false and a DialogServices was given.
    if (!follow_drive(drive_list_, folder_list_, root) && dialogs_ != nullptr) {
        dialogs_->warning_message(this, unreadable_drive_message(root), QStringLiteral("bookloom"));
    }
}

void BrowseWindow::on_folder_changed(const QString& path) { file_list_->set_folder(path); }

void BrowseWindow::on_file_clicked(const QString& name) { name_edit_->setText(name); }

void BrowseWindow::on_name_changed() {
    // The selected file is previewed, not the typed text: typing only shows the selection again.
    const QString name = picked_name();
    if (name.isEmpty()) {
        preview_->clear();
        return;
    }
    const QString folder = folder_list_->path();
    // A root folder such as "/" already ends in a slash, so "/" with "x.jpg" gives "/x.jpg" rather
    // than "//x.jpg".
    const QString path = folder.endsWith('/') ? folder + name : folder + '/' + name;
    const QPixmap picture = load_picture(path);
    if (picture.isNull()) {
        preview_->clear();
    } else {
        preview_->setPixmap(picture);
    }
}

// Typed text wins only when it is non-empty, differs from the selection, holds no '/' and names an
// existing file in the current folder. For example, with "a.jpg" selected, typing an existing
// "b.gif" gives "b.gif", while typing a missing "c.jpg" falls back to "a.jpg".
QString BrowseWindow::picked_name() const {
    const QString typed = name_edit_->text().trimmed();
    if (!typed.isEmpty() && typed != file_list_->selected_name() && !typed.contains('/') &&
        QFileInfo(QDir(folder_list_->path()).filePath(typed)).isFile()) {
        return typed;
    }
    return file_list_->selected_name();
}

void BrowseWindow::on_ok_clicked() {
    const QString name = picked_name();
    // Both signals go out before accept(), which closes and so deletes the window. An empty name
    // gives an empty path rather than the folder's own path.
    emit file_picked(name);
    emit path_picked(name.isEmpty() ? QString() : QDir(folder_list_->path()).filePath(name));
    accept();
}

void BrowseWindow::on_cancel_clicked() { reject(); }

std::optional<std::string> show_browse_window(const QString& program_folder, QWidget* opener,
                                              QWidget* main_window, DialogServices* dialogs) {
    std::optional<std::string> picked;
    // The lambda writes the local by reference, and exec() blocks until the window closes. Cancel
    // and the close box only reject, so picked stays unset for them.
    auto* window = new BrowseWindow(program_folder, opener, main_window, dialogs);
    QObject::connect(window, &BrowseWindow::path_picked, window,
                     [&picked](const QString& path) { picked = to_local(path); });
    // exec() discards the window on its return, as it deletes itself on closing.
    window->exec();
    return picked;
}

BrowseFunction remembering_last_pick(PickImageFunction pick) {
    // The last pick lives in a shared_ptr captured by value, so every copy of the returned
    // function shares it. For example, a pick of "/p/x.jpg" returns that path, a later cancel
    // returns "/p/x.jpg" again, and a cancel before any pick returns an empty string.
    return [pick = std::move(pick), last = std::make_shared<std::string>()](QWidget* opener) {
        if (auto picked = pick(opener)) *last = std::move(*picked);
        return *last;
    };
}

}  // namespace bookloom
