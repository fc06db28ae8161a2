#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>
#include <string>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace bookloom {

class AboutBox;
class BodyDialog;
class DialogServices;
class FontDialog;
class TableDialog;
struct DialogContext;
class DriveList;
class FileList;
class FolderList;
struct AppState;

// One bar of seven fixed-width panels, docked to the bottom of the main window.
class StatusPanels final : public QWidget {
    Q_OBJECT
  public:
    StatusPanels(const QString& name, int height_twips, QWidget* parent);
    [[nodiscard]] QLabel* panel(int number) const;  // 1..7

  private:
    QLabel* panels_[7] = {};
};

// The main window: chooses the book, starts conversions, lists the pages written and shows the
// progress and the current style values.
class MainWindow final : public QMainWindow {
    Q_OBJECT
  public:
    // Shows the Browse window modally over the dialog that asks for it.
    using BrowseFunction = std::function<void(QWidget* opener)>;

    // Without `browse`, the real Browse window is used.
    MainWindow(AppState& state, DialogServices& dialogs, QString program_folder,
               BrowseFunction browse = {});

    // Handlers, named after the controls that raise them.
    void Form_Activate();
    void Drive1_Change(const QString& root);
    void Dir1_Change(const QString& path);
    void File1_Click(const QString& name);
    void Command7_Click();
    // Whole Book on or off, from the Convert menu or the check box; remembered in the settings.
    void set_whole_book(bool on);
    // The heading pattern field was edited; remembered in the settings.
    void on_heading_pattern_edited();
    void Command5_Click();  // Body
    void Command6_Click();  // Table
    void Command1_Click();  // Fonts, with the hourglass until the dialog has loaded
    void mnufont_Click();   // Font, without the hourglass
    // A page of "HTML Output Files" opened (double-click or Return): shown in the browser.
    void List1_Activated(QListWidgetItem* item);
    // Convert > View Contents: the last run's contents page in the browser.
    void mnuviewcontents_Click();
    // Selects the drive, folder and file of a book; false, with nothing changed, when its
    // folder cannot be read or the file is not listed there.
    bool select_book(const QString& path);
    void mnucontents_Click();
    void mnuabout_Click();
    void mnuexit_Click();

    // The values panels 2 to 5 show, from the page style.
    void refresh_style_panels();

  protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A .txt file dragged from a file manager is taken; anything else is refused.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    friend class WindowFrontEnd;

    void Form_Load();
    void build_controls();
    void build_menus();
    void place_status_bars();
    void save_convert_settings_or_warn();
    [[nodiscard]] DialogContext dialog_context();

    AppState& state_;
    DialogServices& dialogs_;
    QString program_folder_;
    std::string settings_file_;
    // The folder the last run wrote its pages to.
    QString last_run_folder_;

    QWidget* client_ = nullptr;
    DriveList* Drive1 = nullptr;
    FolderList* Dir1 = nullptr;
    FileList* File1 = nullptr;
    QLineEdit* texttoconvertTxt = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command7 = nullptr;
    QListWidget* List1 = nullptr;
    QCheckBox* whole_book_check_ = nullptr;
    QLineEdit* heading_pattern_edit_ = nullptr;
    QAction* whole_book_action_ = nullptr;
    QAction* view_contents_action_ = nullptr;
    StatusPanels* StatusBar2 = nullptr;
    StatusPanels* StatusBar1 = nullptr;
    BrowseFunction browse_;
    QPointer<AboutBox> about_;
    QPointer<BodyDialog> body_;
    QPointer<TableDialog> table_;
    QPointer<FontDialog> font_;
};

}  // namespace bookloom
