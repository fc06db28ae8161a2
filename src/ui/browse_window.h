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

    void Form_Load(QWidget* opener, QWidget* main_window);
    void Drive1_Change(const QString& root);
    void Dir1_Change(const QString& path);
    void File1_Click(const QString& name);
    void Text1_Change();
    void Command1_Click();
    void Command2_Click();

    AppState& state_;
    QString program_folder_;
    DialogServices* dialogs_;

    DriveList* Drive1 = nullptr;
    FolderList* Dir1 = nullptr;
    FileList* File1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QLabel* Picture1 = nullptr;
};

// Shows a fresh Browse window modally and discards it once it has closed.
void show_browse_window(AppState& state, const QString& program_folder, QWidget* opener,
                        QWidget* main_window, DialogServices* dialogs = nullptr);

}  // namespace bookloom
