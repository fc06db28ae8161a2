#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conversion/output_format.h"
#include "ui/dialog_context.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QProgressBar;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace bookloom {

class AboutBox;
class ConversionFailure;
class ConversionJob;
enum class RunOutcome;
class IniDocument;
class BodyDialog;
class DialogServices;
class FontDialog;
class TableDialog;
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

  protected:
    // The last panel reaches the bar's end in a window wider than the design.
    void resizeEvent(QResizeEvent* event) override;

  private:
    QLabel* panels_[7] = {};
    int last_design_width_ = 0;
};

// The main window: chooses the book, starts conversions, lists the pages written and shows the
// progress and the current style values.
class MainWindow final : public QMainWindow {
    Q_OBJECT
  public:
    // Without `browse`, the real Browse window is used.
    MainWindow(AppState& state, DialogServices& dialogs, QString program_folder,
               BrowseFunction browse = {});
    // A running conversion is stopped and waited for.
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // A book named when the program starts (a file manager's Open With): selected as File >
    // Open would; a warning, with nothing changed, when it cannot be.
    void open_book(const QString& path);
    // A conversion is running on its own thread.
    [[nodiscard]] bool converting() const;
    // Cancel: the run stops at its next step, or while it waits for the folder; the pages of
    // earlier runs stay as they were.
    void on_cancel_run_clicked();

    // Handlers; the design's control names stay as the widgets' object names.
    void on_activated();
    void on_drive_changed(const QString& root);
    void on_folder_changed(const QString& path);
    void on_book_clicked(const QString& name);
    void on_convert_clicked();  // also Convert > Convert Text File to HTML
    // Whole Book on or off, from the Convert menu or the check box; remembered in the settings.
    void set_whole_book(bool on);
    // The heading pattern field was edited; remembered in the settings.
    void on_heading_pattern_edited();
    // Convert > Format, one of kOutputFormats; remembered in the settings.
    void set_format(OutputFormat format);
    void on_body_clicked();       // Body, also Tools > Body
    void on_table_clicked();      // Table, also Tools > Table
    void on_fonts_clicked();      // Fonts, with the hourglass until the dialog has loaded
    void on_font_menu_clicked();  // Tools > Font, without the hourglass
    // A page of "HTML Output Files" opened (double-click or Return): shown in the browser.
    void on_output_activated(QListWidgetItem* item);
    // Convert > View Contents: the last run's contents page in the browser.
    void on_view_contents_clicked();
    // Selects the drive, folder and file of a book; false, with nothing changed, when its
    // folder cannot be read or the file is not listed there.
    bool select_book(const QString& path);
    // File > Open: a book chosen in the standard file dialog is selected with its drive and folder.
    void on_open_clicked();
    void on_help_contents_clicked();  // Help > Contents
    void on_about_clicked();
    void on_exit_clicked();

    // Convert > Output Folder: pages go to a folder chosen once, remembered; Pages Beside the
    // Book goes back to the book's own folder.
    void on_output_folder_clicked();
    void on_output_beside_clicked();

    // The values panels 2 to 5 show, from the page style.
    void refresh_style_panels();

  signals:
    // A conversion has ended, whatever its outcome, and the window shows its result.
    void conversion_finished();

  protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Remembers the window's size in the settings file, when it changed.
    void closeEvent(QCloseEvent* event) override;
    // A .txt file dragged from a file manager is taken; anything else is refused.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    friend class WindowFrontEnd;

    [[nodiscard]] OutputFormat current_format() const;
    // Shows a format in the Format field and menu, and what it means for Whole Book.
    void show_format(OutputFormat format);
    void show_whole_book();
    // The list now shows this run's pages, so they open from its folder.
    void take_outputs();
    void finish_run(RunOutcome outcome, const std::vector<std::string>& names);
    void set_running(bool running);
    // Cancels a running conversion and waits for its thread.
    void stop_run();
    [[nodiscard]] static QString failure_text(const ConversionFailure& failure);
    // The chapters-found line, worded for the window from the run's scheme; empty clears it.
    void show_chapters_found(const std::string& scheme);
    void show_recent_books();
    void show_output_folder();
    // Adds a book to the recent ones and remembers them with its folder.
    void remember_book(const QString& book);
    // A choice that could not be saved: says why; it applies until the program ends.
    void warn_settings_not_saved(const std::string& problem);
    // Saves values of one section of the settings; a failure is shown as a warning.
    void save_values(std::string_view section,
                     const std::vector<std::pair<std::string, std::string>>& values);

    void load_settings();
    void build_controls();
    void build_menus();
    // Controls at their design places plus their share of the room beyond the design size; the
    // status bars along the bottom.
    void arrange_controls();
    void restore_window_size(const IniDocument& settings);
    void save_convert_settings_or_warn();
    // Why the pattern cannot be used; nothing for a valid or empty one.
    [[nodiscard]] static std::optional<std::string> heading_pattern_problem(
        const std::string& pattern);
    // Marks the field while its pattern is invalid, with the reason as its tip.
    void show_heading_pattern_validity();
    [[nodiscard]] DialogContext dialog_context();

    AppState& state_;
    DialogServices& dialogs_;
    QString program_folder_;
    std::string settings_file_;
    // The folder the last run wrote its pages to.
    QString last_run_folder_;

    // How a control takes the room beyond the design size: its design place, and the shares of
    // the extra width and height that move it (x, y) and widen or heighten it (width, height).
    struct Stretch {
        QWidget* control;
        QRect design;
        double x, width, y, height;
    };
    std::vector<Stretch> stretches_;
    // The size the window opened with; the close stores a different one.
    QSize start_size_;
    bool start_maximized_ = false;

    QWidget* client_ = nullptr;
    DriveList* drive_list_ = nullptr;            // Drive1
    FolderList* folder_list_ = nullptr;          // Dir1
    FileList* book_list_ = nullptr;              // File1
    QLineEdit* book_name_edit_ = nullptr;        // texttoconvertTxt
    QPushButton* body_button_ = nullptr;         // Command5
    QPushButton* table_button_ = nullptr;        // Command6
    QPushButton* fonts_button_ = nullptr;        // Command1
    QPushButton* convert_button_ = nullptr;      // Command7
    QListWidget* output_list_ = nullptr;         // List1
    QCheckBox* whole_book_check_ = nullptr;      // WholeBookChk
    QLineEdit* heading_pattern_edit_ = nullptr;  // HeadingPatternTxt
    QAction* invalid_pattern_mark_ = nullptr;    // in the pattern field, while it is invalid
    // The pattern the settings hold: an invalid one is never stored.
    std::string saved_pattern_;
    QAction* whole_book_action_ = nullptr;
    QAction* convert_action_ = nullptr;
    QAction* open_folder_action_ = nullptr;
    QComboBox* format_combo_ = nullptr;    // FormatCmb
    QComboBox* encoding_combo_ = nullptr;  // EncodingCmb: "Automatic" or an encoding's name
    QString encoding_text_;                // the last run's encoding, as the status line says it
    QLabel* chapters_line_ = nullptr;      // in the window's status bar
    QProgressBar* progress_bar_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    QLabel* output_folder_label_ = nullptr;  // OutputFolderLbl
    QString output_folder_;                  // empty: beside the book
    QAction* recent_separator_ = nullptr;
    std::vector<QAction*> recent_actions_;  // File > 1 to 5
    QStringList recent_books_;
    bool whole_book_ = false;  // the stored choice; reading pages and EPUB are whole anyway
    // The running conversion, if any, and where it writes.
    std::shared_ptr<ConversionJob> job_;
    QString run_folder_;
    QPointer<QWidget> focus_before_run_;
    // The last run's pages stay listed until this run goes past the question or fails.
    bool outputs_pending_ = false;
    QActionGroup* format_group_ = nullptr;  // Convert > Format, one checked item
    QAction* view_contents_action_ = nullptr;
    StatusPanels* caption_bar_ = nullptr;  // StatusBar2
    StatusPanels* status_bar_ = nullptr;   // StatusBar1
    BrowseFunction browse_;
    QPointer<AboutBox> about_;
    QPointer<BodyDialog> body_;
    QPointer<TableDialog> table_;
    QPointer<FontDialog> font_;
};

}  // namespace bookloom
