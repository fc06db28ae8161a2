#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace bookloom {

class DialogServices;
class DriveList;
class FileList;
class FolderList;
struct AppState;

// The Browse window: lists the JPEG and GIF files of a folder, previews the selected one and on
// OK leaves its bare name in state.picked_image. Cancel and the close box leave that as it was.
class BrowseWindow final : public QDialog {
    Q_OBJECT
  public:
    // Takes the main window's top-left corner, or centres on `opener` once the main window has
    // closed. `dialogs`, when given, reports a drive that cannot be read; without it such a
    // choice just goes back to the previous drive.
    BrowseWindow(AppState& state, const QString& program_folder, QWidget* opener,
                 QWidget* main_window, DialogServices* dialogs = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void build_controls();

    void open_on_program_folder(QWidget* opener, QWidget* main_window);
    void on_drive_changed(const QString& root);
    void on_folder_changed(const QString& path);
    void on_file_clicked(const QString& name);
    void on_name_changed();
    void on_ok_clicked();
    void on_cancel_clicked();

    AppState& state_;
    QString program_folder_;
    DialogServices* dialogs_;

    DriveList* drive_list_ = nullptr;       // Drive1
    FolderList* folder_list_ = nullptr;     // Dir1
    FileList* file_list_ = nullptr;         // File1
    QLineEdit* name_edit_ = nullptr;        // Text1
    QPushButton* ok_button_ = nullptr;      // Command1
    QPushButton* cancel_button_ = nullptr;  // Command2
    QLabel* preview_ = nullptr;             // Picture1
};

// Shows a fresh Browse window modally and discards it once it has closed.
void show_browse_window(AppState& state, const QString& program_folder, QWidget* opener,
                        QWidget* main_window, DialogServices* dialogs = nullptr);

}  // namespace bookloom
