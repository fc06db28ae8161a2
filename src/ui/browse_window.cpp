#include "ui/browse_window.h"

#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRect>

#include "ui/app_icon.h"
#include "ui/app_state.h"
#include "ui/caption_fit.h"
#include "ui/dialog_context.h"
#include "ui/dialog_services.h"
#include "ui/file_lists.h"
#include "ui/local_text.h"
#include "ui/screen_fit.h"
#include "ui/twips.h"

namespace bookloom {
namespace {

constexpr int kClientWidth = 8880;
constexpr int kClientHeight = 5880;

QPushButton* button(QWidget* parent, const char* name, const QString& caption, int left,
                    int width) {
    auto* widget = place(new QPushButton(caption, parent), name, left, 3960, width, 255);
    widget->setAccessibleName(caption);
    // Enter does not press a button: the window closes only by a click or the close box.
    widget->setAutoDefault(false);
    widget->setDefault(false);
    return widget;
}

// The preview shows JPEG and GIF pictures only, whatever the file's name says.
QPixmap load_picture(const QString& path) {
    QImageReader reader(path);
    // Known before reading only: the reader forgets its format once it has read.
    const QByteArray format = reader.format().toLower();
    if (format != "jpeg" && format != "jpg" && format != "gif") return {};
    return QPixmap::fromImage(reader.read());
}

}  // namespace

BrowseWindow::BrowseWindow(AppState& state, const QString& program_folder, QWidget* opener,
                           QWidget* main_window, DialogServices* dialogs)
    : QDialog(nullptr, kDialogWindowFlags),
      state_(state),
      program_folder_(program_folder),
      dialogs_(dialogs) {
    set_up_dialog_window(this, "Form2", QStringLiteral("Browse"), kClientWidth, kClientHeight);
    build_controls();
    fit_captions(this);
    Form_Load(opener, main_window);
}

void BrowseWindow::build_controls() {
    Drive1 = place(new DriveList(this), "Drive1", 480, 120, 2295, 315);
    Drive1->setAccessibleName(QStringLiteral("Drive"));
    Dir1 = place(new FolderList(this), "Dir1", 480, 720, 2295, 2565);
    Dir1->setAccessibleName(QStringLiteral("Folder"));
    File1 = place(new FileList({"jpg", "gif"}, this), "File1", 3000, 120, 2415, 3210);
    File1->setAccessibleName(QStringLiteral("Picture files"));
    Text1 = place(new QLineEdit(this), "Text1", 3000, 3480, 2415, 285);
    Text1->setAccessibleName(QStringLiteral("File name"));
    Command1 = button(this, "Command1", QStringLiteral("OK"), 3000, 1215);
    Command2 = button(this, "Command2", QStringLiteral("Cancel"), 4320, 1095);

    Picture1 = place(new QLabel(this), "Picture1", 120, 4320, 8535, 1095);
    Picture1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // At its own size from the top-left corner; the frame clips what does not fit.
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture1->setScaledContents(false);
    auto* Label1 =
        place(new QLabel(QStringLiteral("Preveiw"), this), "Label1", 3360, 5640, 1695, 255);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Picture1->setAccessibleName(Label1->text());

    connect(Drive1, &DriveList::drive_chosen, this, &BrowseWindow::Drive1_Change);
    connect(Dir1, &FolderList::path_changed, this, &BrowseWindow::Dir1_Change);
    connect(File1, &FileList::file_selected, this, &BrowseWindow::File1_Click);
    connect(Text1, &QLineEdit::textChanged, this, &BrowseWindow::Text1_Change);
    connect(Command1, &QPushButton::clicked, this, &BrowseWindow::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &BrowseWindow::Command2_Click);
}

void BrowseWindow::Form_Load(QWidget* opener, QWidget* main_window) {
    Drive1->set_volumes(user_volumes());
    Drive1->show_drive_of(program_folder_);
    Dir1->set_path(program_folder_);

    if (main_window != nullptr) {
        move(main_window->pos());
    } else if (opener != nullptr) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(opener->window()->frameGeometry().center());
        move(frame.topLeft());
    }
    keep_on_screen(this, main_window != nullptr ? main_window : opener);
}

void BrowseWindow::keyPressEvent(QKeyEvent* event) {
    // Escape does not close the window either; OK, Cancel and the close box do.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

void BrowseWindow::Drive1_Change(const QString& root) {
    if (!follow_drive(Drive1, Dir1, root) && dialogs_ != nullptr) {
        dialogs_->warning_message(this, unreadable_drive_message(root), QStringLiteral("bookloom"));
    }
}

void BrowseWindow::Dir1_Change(const QString& path) { File1->set_folder(path); }

void BrowseWindow::File1_Click(const QString& name) { Text1->setText(name); }

void BrowseWindow::Text1_Change() {
    // The selected file is previewed, not the typed text: typing only shows the selection again.
    const QString name = File1->selected_name();
    if (name.isEmpty()) {
        Picture1->clear();
        return;
    }
    const QString folder = Dir1->path();
    const QString path = folder.endsWith('/') ? folder + name : folder + '/' + name;
    const QPixmap picture = load_picture(path);
    if (picture.isNull()) {
        Picture1->clear();
    } else {
        Picture1->setPixmap(picture);
    }
}

void BrowseWindow::Command1_Click() {
    state_.picked_image = to_local(File1->selected_name());
    accept();
}

void BrowseWindow::Command2_Click() { reject(); }

void show_browse_window(AppState& state, const QString& program_folder, QWidget* opener,
                        QWidget* main_window, DialogServices* dialogs) {
    // exec() discards the window on its return, as it deletes itself on closing.
    (new BrowseWindow(state, program_folder, opener, main_window, dialogs))->exec();
}

}  // namespace bookloom
