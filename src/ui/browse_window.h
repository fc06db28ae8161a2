#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "ui/dialog_context.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace bookloom {

class DialogServices;
class DriveList;
class FileList;
class FolderList;

// The Browse window: lists the JPEG and GIF files of a folder, previews the selected one and on
// OK (or Return) hands out its bare name through file_picked. Cancel, Escape and the close box
// hand out nothing.
class BrowseWindow final : public QDialog {
    Q_OBJECT
  public:
    // Takes the main window's top-left corner, or centres on `opener` once the main window has
    // closed. `dialogs`, when given, reports a drive that cannot be read; without it such a
    // choice just goes back to the previous drive.
    BrowseWindow(const QString& program_folder, QWidget* opener, QWidget* main_window,
                 DialogServices* dialogs = nullptr);

  signals:
    // OK was pressed: the bare name of the selected file, empty when none is selected.
    void file_picked(const QString& name);
    // The same pick as a full path, which reading pages and the EPUB need; empty for none.
    void path_picked(const QString& path);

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
    // The file OK picks: a name typed into the name field when it names a file of the folder,
    // otherwise the selected file; empty for none.
    [[nodiscard]] QString picked_name() const;
    void on_cancel_clicked();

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

// Shows a fresh Browse window modally and discards it once it has closed. The full path picked
// with OK (empty when none was); nothing after Cancel or the close box.
[[nodiscard]] std::optional<std::string> show_browse_window(const QString& program_folder,
                                                            QWidget* opener, QWidget* main_window,
                                                            DialogServices* dialogs = nullptr);

// Shows a Browse window modally over `opener`; the name picked, nothing when cancelled.
using PickImageFunction = std::function<std::optional<std::string>(QWidget* opener)>;

// A BrowseFunction over `pick`, keeping the memory of the last pick for all its copies.
[[nodiscard]] BrowseFunction remembering_last_pick(PickImageFunction pick);

}  // namespace bookloom
