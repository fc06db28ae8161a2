/*
 * Builds and runs the program's main window: lists for choosing a book, buttons and menus that
 * open the style dialogs, conversion options, an output list and two rows of status panels.
 * Convert copies the current style and options and starts a ConversionJob on its own thread. A
 * WindowFrontEnd posts every report back through the window's event loop, and its questions block
 * the run until the window answers or the user cancels. finish_run joins the thread and lists the
 * pages the staged output committed. Choices are written to the settings file as they change, with
 * a warning when that fails.
 */
#include "ui/main_window.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QUrl>
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "conversion/conversion.h"
#include "conversion/failure.h"
#include "io/encoding.h"
#include "io/ini_document.h"
#include "style/convert_settings.h"
#include "style/settings.h"
#include "style/settings_location.h"
#include "ui/about_box.h"
#include "ui/app_icon.h"
#include "ui/app_state.h"
#include "ui/body_dialog.h"
#include "ui/browse_window.h"
#include "ui/caption_fit.h"
#include "ui/dialog_context.h"
#include "ui/dialog_services.h"
#include "ui/file_lists.h"
#include "ui/font_dialog.h"
#include "ui/local_text.h"
#include "ui/screen_fit.h"
#include "ui/staged_output.h"
#include "ui/table_dialog.h"
#include "ui/twips.h"
#include "version.h"

namespace bookloom {
namespace {

const QString kApplicationTitle = QStringLiteral("bookloom");
// Design sizes are in 1/1440 inch, and twips() turns them into this window's pixels. The client
// size is also the smallest the client area accepts, and arrange_controls measures extra space
// from it.
constexpr int kClientWidth = 11295;
constexpr int kClientHeight = 5655;
constexpr int kCaptionBarHeight = 330;
constexpr int kValueBarHeight = 255;
// The middle column of buttons, wide enough for "Convert Text File to HTML" with its margins.
constexpr int kColumnWidth = 2175;
// The captions take the room they need from the two panels that show nothing.
constexpr std::array<int, 7> kPanelWidths = {2440, 2200, 1200, 2200, 1200, 920, 920};
const QString kContentsPage = QStringLiteral("Contents.html");
// The window's size in 1/1440 inch, kept in the settings file beside the program's other choices:
// a portable copy keeps it with them, and it needs no second file.
constexpr std::string_view kWindowSection = "Window";
// The keys of the Window section; closeEvent writes them and restore_window_size reads them back.
constexpr std::string_view kWidthKey = "Width";
constexpr std::string_view kHeightKey = "Height";
constexpr std::string_view kMaximizedKey = "Maximized";
// Where pages go when not beside the book; the books converted last and their folder.
constexpr std::string_view kOutputSection = "Output";
// The Recent section holds Folder, the folder of the last book converted, and Book1 to Book5 for
// the recent-book slots.
constexpr std::string_view kRecentSection = "Recent";
constexpr std::string_view kFolderKey = "Folder";
// The File menu has this many recent-book slots, and the Recent section this many Book keys.
constexpr int kRecentBooks = 5;
// This is the pattern field's tooltip while its pattern is valid; show_heading_pattern_validity
// swaps in the error text while it is not.
const QString kHeadingPatternTip = QStringLiteral(
    "Whole Book: a regular expression; lines matching it (blanks trimmed) start a chapter too");
const QString kNoChapters = QStringLiteral(
    "No chapters found, so the whole book is one page; the Heading Pattern field (a regular "
    "expression) marks the lines that head its chapters.");
// Panel 1 shows this after a cancelled run, in place of the last progress text.
const QString kCancelledProgress = QStringLiteral("Conversion Cancelled");
// How the left-out notice names the commands that convert the whole book.
constexpr std::string_view kWholeBookCommand = "Convert > Whole Book, or the Reading Pages format,";
// Below the chapter-name question, which keeps its own text.
const QString kSuggestionNote = QStringLiteral(
    "The number filled in is a suggestion from the layout of the book's headings: press Return "
    "to take it, or type another.");
// The captions of the top status row, in panel order. The panel widths above add up to 11080,
// which fits inside the client width. The two empty captions give no accessible name to the value
// panels beneath them.
const std::array<QString, 7> kPanelCaptions = {
    "Status", "Body Background Color", "Body Image", "Table Background Color", "Table Image", "",
    ""};

// Calls back whenever the client area changes size, so the status bars can follow the bottom.
class ClientArea final : public QWidget {
  public:
    using QWidget::QWidget;
    // arrange_controls is hooked in here, so the layout follows every size change of the client
    // area.
    std::function<void()> on_resize;

  protected:
    void resizeEvent(QResizeEvent*) override {
        if (on_resize) on_resize();
    }
};

// A line that shows as much of a long text (a folder's path) as fits, its middle elided; the
// whole text is its tip and its accessible name.
class ElidedLabel final : public QLabel {
  public:
    using QLabel::QLabel;
    // The full text is kept apart from what is shown, so each resize can elide again from the
    // whole path.
    void set_full_text(const QString& text) {
        full_text_ = text;
        setToolTip(text);
        setAccessibleName(text);
        elide();
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        elide();
    }

  private:
    void elide() {
        // The room is the label's inner width less the caption margin on both sides. Negative room
        // is clamped to 0, so elidedText gets a valid width.
        const int room = contentsRect().width() - 2 * kCaptionMargin;
        setText(fontMetrics().elidedText(full_text_, Qt::ElideMiddle, std::max(0, room)));
    }
    QString full_text_;
};

QLabel* centred_label(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Shows a window that may already be open in front of the others.
void bring_to_front(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

// Gives the path as the bytes QFile::encodeName produces for file-system calls, held in a
// std::string for the engine.
std::string file_system_name(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// The program's own folder when it holds books (a build folder with its sample book, a portable
// copy), otherwise the user's home folder: an installed program's folder is no place for books.
QString start_folder(const QString& program_folder) {
    const QDir folder(program_folder);
    // Only a readable *.txt file directly in the folder counts; sub-folders are not searched.
    const bool has_books =
        folder.exists() &&
        !folder.entryList({QStringLiteral("*.txt")}, QDir::Files | QDir::Readable).isEmpty();
    return has_books ? program_folder : QDir::homePath();
}

// A stored size in 1/1440 inch, cut to a size the pixel arithmetic takes.
std::optional<int> stored_twips(const std::string& text) { return parse_window_twips(text); }

int to_twips(const QWidget* widget, int pixels) {
    // This is the inverse of twips(): 800 px at 96 dpi gives 800 * 1440 / 96 = 12000, rounded to
    // the nearest whole unit.
    return static_cast<int>(std::lround(pixels * 1440.0 / widget->logicalDpiX()));
}

// The book a drag from a file manager carries: one local .txt file; empty for anything else.
QString dragged_book(const QMimeData* data) {
    // A drag of several files, or of none, is refused, so the window never has to pick one of
    // them.
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return {};
    const QUrl url = data->urls().front();
    if (!url.isLocalFile()) return {};
    const QFileInfo file(url.toLocalFile());
    // The suffix check ignores case, so BOOK.TXT is accepted. A folder named x.txt fails the
    // isFile test.
    if (!file.isFile() || file.suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) != 0) {
        return {};
    }
    return file.absoluteFilePath();
}

// The title of a contents page: what its <title> holds; empty when it has none.
std::string page_title(std::string_view text) {
    const std::size_t open = text.find("<title>");
    if (open == std::string_view::npos) return {};
    // 7 is the length of "<title>", so start is the first character of the title.
    const std::size_t start = open + 7;
    const std::size_t close = text.find("</title>", start);
    if (close == std::string_view::npos) return {};
    // The title comes back as it stands, spaces and entities included. Two pages therefore match
    // only when their titles are byte for byte the same.
    return std::string(text.substr(start, close - start));
}

// When the folder holds the pages of another book, which this run's would mix with, says so.
std::optional<std::string> other_book_in(const std::string& folder, const StagedOutput& staged) {
    // When this run stages no contents page, there is none to clash with and nothing is asked.
    const std::string* ours = staged.text_of("Contents.html");
    if (ours == nullptr) return std::nullopt;
    QFile existing(QFile::decodeName(folder.c_str()) + "/Contents.html");
    if (!existing.open(QIODevice::ReadOnly)) return std::nullopt;
    // Only the first 64 KiB are read. A title further on counts as no title, and the folder is
    // then treated as free.
    const QByteArray head = existing.read(64 * 1024);
    const std::string theirs =
        page_title(std::string_view(head.constData(), static_cast<std::size_t>(head.size())));
    const std::string title = page_title(*ours);
    // An existing contents page without a title, or with this book's title, counts as the same
    // book, so a rerun is not questioned.
    if (theirs.empty() || theirs == title) return std::nullopt;
    // The other book's pages this run would leave beside its own.
    const auto names = staged.names();
    int left = 0;
    const QDir dir(QFile::decodeName(folder.c_str()));
    for (const QString& page : dir.entryList({"*.html"}, QDir::Files)) {
        // Counts the folder's pages whose names the staged output does not list. The names are
        // compared as locale bytes through to_local.
        if (std::find(names.begin(), names.end(), to_local(page)) == names.end()) ++left;
    }
    std::string text = "The folder \"" + folder + "\" holds the pages of another book, \"" +
                       theirs + "\": this run would replace its contents page with the one of \"" +
                       title + "\"";
    if (left > 0) {
        text += " and leave " + std::to_string(left) + (left == 1 ? " page" : " pages") +
                " of it beside this book's";
    }
    text += ".\n\nConvert anyway? Convert > Output Folder keeps books apart.";
    return text;
}

}  // namespace

// One conversion running on its own thread. What the run shows reaches the window through its
// event loop, so the window stays responsive; the chapter-name question is asked there while
// the run waits for the answer, or for a Cancel.
class ConversionJob {
  public:
    // The flag is atomic because the run thread polls it without the mutex: in show_progress and
    // in the folder output's check.
    std::atomic<bool> cancelled{false};
    // The worker thread is joined in finish_run or stop_run. Both the window and the thread hold
    // the job through a shared_ptr, so it outlives whichever side lets go first.
    std::thread thread;

    // The run's side: waits for the window's answer; the empty text when cancelled.
    std::string wait_for_answer() {
        std::unique_lock lock(mutex_);
        // The predicate guards against spurious wake-ups. cancel sets the flag under the same
        // mutex, so a waiter cannot miss its notify.
        ready_.wait(lock, [this] { return answer_.has_value() || cancelled; });
        // A cancel wins over an answer that arrived at the same time. Either way the slot is
        // emptied, so the next question waits afresh.
        std::string answer = cancelled ? std::string() : std::move(*answer_);
        answer_.reset();
        return answer;
    }
    void give_answer(std::string answer) {
        {
            const std::lock_guard lock(mutex_);
            answer_ = std::move(answer);
        }
        ready_.notify_all();
    }
    void cancel() {
        {
            const std::lock_guard lock(mutex_);
            cancelled = true;
        }
        ready_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::optional<std::string> answer_;
};

// The conversion's window-side, on the run's thread: each call is handed to the window's thread.
class WindowFrontEnd final : public FrontEnd {
  public:
    WindowFrontEnd(MainWindow& window, std::shared_ptr<ConversionJob> job)
        : window_(window), job_(std::move(job)) {}

    std::string ask_chapter_name_offset(std::string_view prompt, std::string_view title,
                                        std::string_view suggestion) override {
        // The views are turned into owned QStrings inside the capture, so the queued call holds no
        // views into the run's buffers.
        post([w = &window_, job = job_, prompt = from_local(prompt), title = from_local(title),
              suggestion = from_local(suggestion)] {
            const QString answer =
                w->dialogs_.input_box(w, prompt, title, suggestion, kSuggestionNote);
            // A cancelled question ends the run before anything is written: the list stays.
            if (!answer.isEmpty()) w->take_outputs();
            job->give_answer(to_local(answer));
        });
        // Blocks the run thread here until the posted call gives its answer. If Cancel is pressed
        // first, the empty text comes back instead.
        return job_->wait_for_answer();
    }
    void show_progress(std::string_view text) override {
        // A progress report is one place where a Cancel takes effect. The exception unwinds the
        // run to the catch in on_convert_clicked, which records the run as cancelled.
        if (job_->cancelled) throw RunCancelled{};
        post([w = &window_, text = from_local(text)] { w->status_bar_->panel(1)->setText(text); });
    }
    // Told only when the percentage moves, so a book of many thousand pages does not flood the
    // window's events.
    void show_fraction(std::size_t done, std::size_t total) override {
        if (total == 0) return;
        // done is capped at total, and the product is taken before dividing: 3 of 7 gives 300 / 7
        // = 42.
        const int percent = static_cast<int>(std::min<std::size_t>(done, total) * 100 / total);
        if (percent == percent_shown_) return;
        percent_shown_ = percent;
        post([w = &window_, percent] {
            // Setting a real range ends the busy indicator that set_running starts with range 0 to
            // 0.
            w->progress_bar_->setRange(0, 100);
            w->progress_bar_->setValue(percent);
        });
    }
    // The last run's pages stay listed until this run goes past the question or fails.
    void clear_outputs() override {}
    // Pages are listed once they are in place, when the run is over.
    void add_output(std::string_view) override {}
    // The window stays usable: the progress bar shows the run, not the pointer.
    void set_busy(bool) override {}
    void show_failure(const ConversionFailure& failure) override {
        post([w = &window_, text = MainWindow::failure_text(failure)] {
            // Taking the outputs first empties the list and points last_run_folder_ at this run's
            // folder. The earlier run's pages are then no longer offered after a failure.
            w->take_outputs();
            w->dialogs_.question_message(w, text, from_local(kFailureTitle));
        });
    }
    void show_left_out(const LeftOut& left_out) override {
        post([w = &window_, text = from_local(describe_left_out(left_out, kWholeBookCommand))] {
            w->dialogs_.show_notice(w, text, kApplicationTitle);
        });
    }
    // The encoding stands beside the chapters found; an unsure guess or replaced bytes are told.
    void show_facts(const BookFacts& facts) override {
        const BookEncoding& encoding = facts.encoding;
        std::string advice;
        // Only one notice is shown. An unsure guess outranks replaced bytes, and those outrank
        // forbidden characters.
        if (encoding.unsure()) {
            advice = describe_guess(encoding) +
                     "; if the text looks wrong, choose the right one in the Encoding field.";
        } else if (encoding.replacements > 0) {
            advice = describe_replacements(encoding) + "; the Encoding field chooses another.";
        } else if (encoding.forbidden > 0) {
            advice = describe_forbidden(encoding) + ".";
        }
        post([w = &window_, text = from_local(describe_encoding(encoding)),
              advice = from_local(advice)] {
            // show_chapters_found appends this text to the chapters line. It shows only if this
            // call runs before the one posted by show_scheme, since queued calls run in the order
            // posted.
            w->encoding_text_ = text;
            if (!advice.isEmpty()) w->dialogs_.show_notice(w, advice, kApplicationTitle);
        });
    }
    // A book without headings the rules know is not a failure, but the user should hear what to
    // do about it.
    void show_scheme(std::string_view scheme) override {
        post([w = &window_, scheme = std::string(scheme)] {
            w->show_chapters_found(scheme);
            // The chapters line is updated first, so the notice about a book without chapters
            // appears over a window that already says so.
            if (scheme == kNothingFound) w->dialogs_.show_notice(w, kNoChapters, kApplicationTitle);
        });
    }

    // Before pages go into a folder holding another book's: the user's word that they may.
    bool mixing_accepted(const std::string& folder, const StagedOutput& staged) {
        // Runs on the run thread, after the pages are staged and before they are committed.
        // Nothing is asked when the folder holds no other book.
        const auto mix = other_book_in(folder, staged);
        if (!mix) return true;
        post([w = &window_, job = job_, text = from_local(*mix)] {
            // The answer travels as text, "1" for yes and empty for no. A Cancel pressed during
            // the question therefore also reads as no.
            job->give_answer(w->dialogs_.confirm(w, text, kApplicationTitle) ? "1" : "");
        });
        return !job_->wait_for_answer().empty();
    }

    template <typename Call>
    void post(Call&& call) {
        // With a queued connection the lambda runs on the window's thread, in its event loop, in
        // the order posted. Because the window is the context object, Qt drops any calls still
        // queued when the window is destroyed.
        QMetaObject::invokeMethod(&window_, std::forward<Call>(call), Qt::QueuedConnection);
    }

  private:
    MainWindow& window_;
    std::shared_ptr<ConversionJob> job_;
    // Starts at -1, so the first fraction is always posted, even one of 0 %.
    int percent_shown_ = -1;
};

// Places the panels by hand, side by side. left adds up design units (0, 2440, 4640, ...) and each
// position is converted on its own, so rounding does not build up across the row.
StatusPanels::StatusPanels(const QString& name, int height_twips, QWidget* parent)
    : QWidget(parent) {
    setObjectName(name);
    int left = 0;
    for (std::size_t n = 0; n < kPanelWidths.size(); ++n) {
        auto* label = new QLabel(this);
        label->setObjectName(QString("Panel%1").arg(n + 1));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        label->setGeometry(twips(this, left), 0, twips(this, kPanelWidths[n]),
                           twips(this, height_twips));
        left += kPanelWidths[n];
        panels_[n] = label;
    }
}

// Panels are numbered from 1 to 7, matching their object names Panel1 to Panel7.
QLabel* StatusPanels::panel(int number) const { return panels_[number - 1]; }

void StatusPanels::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    QLabel* last = panels_[6];
    // The last panel's designed width is captured on the first resize and kept as its minimum.
    // Beyond that, it stretches to the bar's right edge.
    if (last_design_width_ == 0) last_design_width_ = last->width();
    last->resize(std::max(last_design_width_, width() - last->x()), last->height());
}

MainWindow::MainWindow(AppState& state, DialogServices& dialogs, QString program_folder,
                       BrowseFunction browse)
    : state_(state),
      dialogs_(dialogs),
      program_folder_(std::move(program_folder)),
      browse_(std::move(browse)) {
    // A caller may pass its own browse function; without one, a browse function is built on the
    // shared browse window.
    if (!browse_) {
        // Dialogs may outlive this window: capture only what lives as long as the program.
        // Pictures are looked for where books are: an installed program's folder holds none.
        browse_ = remembering_last_pick([&dialogs, folder = start_folder(program_folder_),
                                         self = QPointer<QWidget>(this)](QWidget* opener) {
            return show_browse_window(folder, opener, self.data(), &dialogs);
        });
    }
    setObjectName("Form1");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kApplicationTitle);
    setWindowIcon(app_icon());
    setAcceptDrops(true);
    build_controls();
    build_menus();
    // Adds the heights of the menu bar and the Qt status bar to the client's design size, so the
    // client area starts out at exactly that size.
    resize(twips(this, kClientWidth), twips(this, kClientHeight) + menuBar()->sizeHint().height() +
                                          statusBar()->sizeHint().height());
    // load_settings needs the controls and menus built above: it fills them in and may resize the
    // window.
    load_settings();
    keep_on_screen(this);
}

void MainWindow::build_controls() {
    auto* client = new ClientArea(this);
    client->on_resize = [this] { arrange_controls(); };
    client_ = client;
    setCentralWidget(client_);
    // The design size is the smallest at which nothing overlaps.
    client_->setMinimumSize(twips(this, kClientWidth), twips(this, kClientHeight));

    // The numbers after each object name are the design position and size, in the same units as
    // kClientWidth. The middle-column test in the stretch loop below relies on them.
    auto* book_frame = place(new QFrame(client_), "Image1", 0, 120, 4935, 4575);
    book_frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    book_frame->setLineWidth(1);

    drive_list_ = place(new DriveList(client_), "Drive1", 120, 240, 2655, 315);
    folder_list_ = place(new FolderList(client_), "Dir1", 120, 720, 2655, 3465);
    book_list_ = place(new FileList({"txt"}, client_), "File1", 3000, 240, 1815, 3990);
    auto* book_label = place(centred_label(client_, "Select Te&xt File to Convert to HTML"),
                             "Label2", 840, 4440, 3135, 255);
    body_button_ = place(new QPushButton("Select &Body Properties", client_), "Command5", 5280, 240,
                         kColumnWidth, 375);
    table_button_ =
        place(new QPushButton("&Add Table", client_), "Command6", 5280, 720, kColumnWidth, 375);
    fonts_button_ =
        place(new QPushButton("F&onts", client_), "Command1", 5280, 1200, kColumnWidth, 375);
    place(centred_label(client_, "File to Convert"), "Label1", 5280, 2280, kColumnWidth, 255);
    book_name_edit_ =
        place(new QLineEdit(client_), "texttoconvertTxt", 5280, 2640, kColumnWidth, 285);
    book_name_edit_->setAcceptDrops(false);  // a book dropped here is selected, not typed in
    // It shows the file selected in the list, which is what Convert takes.
    book_name_edit_->setReadOnly(true);
    convert_button_ = place(new QPushButton("Con&vert Text File to HTML", client_), "Command7",
                            5280, 3120, kColumnWidth, 495);
    auto* output_label =
        place(centred_label(client_, "HTML O&utput Files"), "HTML", 7800, 240, 2175, 255);
    output_list_ = place(new QListWidget(client_), "List1", 7800, 600, 2295, 3570);
    whole_book_check_ =
        place(new QCheckBox("&Whole Book", client_), "WholeBookChk", 5280, 3720, kColumnWidth, 255);
    auto* pattern_label =
        place(centred_label(client_, "Heading &Pattern"), "Label3", 5280, 4020, kColumnWidth, 255);
    heading_pattern_edit_ =
        place(new QLineEdit(client_), "HeadingPatternTxt", 5280, 4320, kColumnWidth, 285);
    pattern_label->setBuddy(heading_pattern_edit_);
    heading_pattern_edit_->setAccessibleName("Heading Pattern");
    heading_pattern_edit_->setToolTip(kHeadingPatternTip);
    // The warning icon sits at the right end of the field and stays hidden until
    // show_heading_pattern_validity finds a problem.
    invalid_pattern_mark_ = heading_pattern_edit_->addAction(
        style()->standardIcon(QStyle::SP_MessageBoxWarning), QLineEdit::TrailingPosition);
    invalid_pattern_mark_->setObjectName("InvalidPatternMark");
    // Its button, which screen readers reach though it has no caption.
    for (QWidget* button : heading_pattern_edit_->findChildren<QWidget*>()) {
        if (button->inherits("QToolButton")) button->setAccessibleName("Invalid pattern");
    }
    invalid_pattern_mark_->setVisible(false);
    output_folder_label_ =
        place(new ElidedLabel(client_), "OutputFolderLbl", 7800, 4260, 2295, 255);
    output_folder_label_->setTextFormat(Qt::PlainText);
    auto* output_button = place(new QPushButton("Output Fol&der...", client_), "OutputFolderCmd",
                                7800, 4560, 2295, 375);
    connect(output_button, &QPushButton::clicked, this, &MainWindow::on_output_folder_clicked);
    auto* format_label = place(new QLabel("Fo&rmat", client_), "Label4", 5280, 1605, 870, 300);
    format_combo_ = place(new NamedComboBox(client_), "FormatCmb", 6150, 1605, 1305, 300);
    // Each item's data holds its OutputFormat as an int; current_format and show_format read it
    // back.
    for (const FormatRow& row : kOutputFormats) {
        format_combo_->addItem(from_local(row.field_caption), static_cast<int>(row.format));
    }
    format_label->setBuddy(format_combo_);
    name_for_screen_readers(format_combo_, "Format");
    format_combo_->setToolTip(
        "What Convert writes: pages, reading pages or one EPUB book; "
        "reading pages and EPUB take the whole book");
    auto* encoding_label = place(new QLabel("Encodin&g", client_), "Label5", 5280, 1935, 870, 300);
    encoding_combo_ = place(new NamedComboBox(client_), "EncodingCmb", 6150, 1935, 1305, 300);
    // Automatic carries an empty string as data, which on_convert_clicked passes on as the
    // encoding.
    encoding_combo_->addItem("Automatic", QString());
    for (std::string_view name : offered_encodings()) {
        encoding_combo_->addItem(from_local(name), from_local(name));
    }
    encoding_label->setBuddy(encoding_combo_);
    name_for_screen_readers(encoding_combo_, "Encoding");
    encoding_combo_->setToolTip(
        "Whole book: the book's character encoding; Automatic finds it "
        "from the book");
    // activated fires only when the user picks an item, not on setCurrentIndex. Showing a stored
    // format therefore does not save it again.
    connect(format_combo_, &QComboBox::activated, this, [this](int index) {
        set_format(static_cast<OutputFormat>(format_combo_->itemData(index).toInt()));
    });
    // Keeps the frame under the lists and caption it encloses.
    book_frame->lower();

    // The chapters found and a run's progress, along the window's bottom edge.
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar3");
    bar->setSizeGripEnabled(true);
    bar->setAccessibleName("Status");
    // The chapters line sits in the Qt status bar. The progress bar and Cancel button sit there as
    // permanent widgets on its right, shown only while a run is going.
    chapters_line_ = new QLabel(bar);
    chapters_line_->setObjectName("ChaptersFound");
    chapters_line_->setTextFormat(Qt::PlainText);
    chapters_line_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    chapters_line_->setAccessibleName("Chapters found");
    bar->addWidget(chapters_line_, 1);
    progress_bar_ = new QProgressBar(bar);
    progress_bar_->setObjectName("ConvertProgress");
    // Busy until the run knows how many pages it writes.
    progress_bar_->setRange(0, 0);
    progress_bar_->setAccessibleName("Conversion progress");
    progress_bar_->setMaximumWidth(twips(this, 2000));
    progress_bar_->hide();
    bar->addPermanentWidget(progress_bar_);
    cancel_button_ = new QPushButton("Ca&ncel", bar);
    cancel_button_->setObjectName("CancelCmd");
    cancel_button_->setAccessibleDescription(
        "Stops the conversion; the earlier pages stay as they were");
    cancel_button_->hide();
    bar->addPermanentWidget(cancel_button_);
    connect(cancel_button_, &QPushButton::clicked, this, &MainWindow::on_cancel_run_clicked);

    // Both panel rows are children of the client area, not of the Qt status bar; arrange_controls
    // pins them to its bottom edge on every resize.
    caption_bar_ = new StatusPanels("StatusBar2", kCaptionBarHeight, client_);
    status_bar_ = new StatusPanels("StatusBar1", kValueBarHeight, client_);
    // Panel n takes caption n-1 of the array. Each value panel under a non-empty caption gets that
    // caption as its accessible name, so a screen reader names the value it reads.
    for (int n = 1; n <= 7; ++n) {
        caption_bar_->panel(n)->setText(kPanelCaptions[static_cast<std::size_t>(n - 1)]);
        if (!kPanelCaptions[static_cast<std::size_t>(n - 1)].isEmpty()) {
            status_bar_->panel(n)->setAccessibleName(
                kPanelCaptions[static_cast<std::size_t>(n - 1)]);
            status_bar_->panel(n)->setAccessibleDescription(
                kPanelCaptions[static_cast<std::size_t>(n - 1)]);
        }
    }

    // What each list is; the caption under them says what to do there.
    drive_list_->setAccessibleName("Drive");
    folder_list_->setAccessibleName("Folder");
    book_list_->setAccessibleName("Text Files");
    for (QWidget* list : std::initializer_list<QWidget*>{drive_list_, folder_list_, book_list_}) {
        list->setAccessibleDescription("Select Text File to Convert to HTML");
    }
    book_name_edit_->setAccessibleName("File to Convert");
    output_list_->setAccessibleName("HTML Output Files");

    book_label->setBuddy(book_list_);
    output_label->setBuddy(output_list_);
    // Column by column, as the window reads.
    QWidget* order[] = {drive_list_,     folder_list_,    book_list_,        body_button_,
                        table_button_,   fonts_button_,   format_combo_,     encoding_combo_,
                        book_name_edit_, convert_button_, whole_book_check_, heading_pattern_edit_,
                        output_list_,    output_button};
    // Chains each control to the next, so Tab moves through the array in order.
    for (std::size_t n = 0; n + 1 < std::size(order); ++n) setTabOrder(order[n], order[n + 1]);

    fit_captions(client_);

    // The extra width goes half to the book's lists, half to the output list; the buttons between
    // them move along. The extra height lengthens the lists.
    const auto stretch = [this](QWidget* control, double x, double width, double y, double height) {
        // Records the control's design geometry now, before any resize, along with the share of
        // extra width and height that goes to its x, width, y and height.
        stretches_.push_back({control, control->geometry(), x, width, y, height});
    };
    // Suppose the window gains 400 px of width. The frame widens by 200 and the folder list by
    // 100, while the book list moves 100 to the right and also widens by 100.
    stretch(book_frame, 0, 0.5, 0, 1);
    stretch(drive_list_, 0, 0.25, 0, 0);
    stretch(folder_list_, 0, 0.25, 0, 1);
    stretch(book_list_, 0.25, 0.25, 0, 1);
    stretch(book_label, 0, 0.5, 1, 0);
    // Every direct child whose left edge lies in the middle column moves right by half the extra
    // width and keeps its size. The status rows start at x 0 and the output controls at 7800, so
    // neither is caught.
    for (QWidget* control : client_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->x() >= twips(this, 5280) && control->x() < twips(this, 7800)) {
            stretch(control, 0.5, 0, 0, 0);
        }
    }
    stretch(output_label, 0.5, 0.5, 0, 0);
    stretch(output_list_, 0.5, 0.5, 0, 1);
    stretch(output_folder_label_, 0.5, 0.5, 1, 0);
    stretch(output_button, 0.5, 0.5, 1, 0);

    connect(drive_list_, &DriveList::drive_chosen, this, &MainWindow::on_drive_changed);
    connect(folder_list_, &FolderList::path_changed, this, &MainWindow::on_folder_changed);
    connect(book_list_, &FileList::file_selected, this, &MainWindow::on_book_clicked);
    connect(convert_button_, &QPushButton::clicked, this, &MainWindow::on_convert_clicked);
    connect(body_button_, &QPushButton::clicked, this, &MainWindow::on_body_clicked);
    connect(table_button_, &QPushButton::clicked, this, &MainWindow::on_table_clicked);
    connect(fonts_button_, &QPushButton::clicked, this, &MainWindow::on_fonts_clicked);
    connect(output_list_, &QListWidget::itemActivated, this, &MainWindow::on_output_activated);
    connect(whole_book_check_, &QCheckBox::toggled, this, &MainWindow::set_whole_book);
    connect(heading_pattern_edit_, &QLineEdit::editingFinished, this,
            &MainWindow::on_heading_pattern_edited);
    connect(heading_pattern_edit_, &QLineEdit::textChanged, this,
            &MainWindow::show_heading_pattern_validity);
}

void MainWindow::build_menus() {
    QMenuBar* bar = menuBar();
    // One named entry, raising `handler` when chosen.
    const auto entry = [this](QWidget* menu, const char* caption, const char* name,
                              void (MainWindow::*handler)()) {
        // The action is parented to its menu, and its handler runs on this window.
        auto* action = new QAction(caption, menu);
        action->setObjectName(name);
        menu->addAction(action);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    const auto menu = [bar](const char* caption, const char* name) {
        QMenu* created = bar->addMenu(caption);
        created->setObjectName(name);
        return created;
    };

    QMenu* file_menu = menu("&File", "mnufile");
    entry(file_menu, "&Open...", "mnuopen", &MainWindow::on_open_clicked)
        ->setShortcut(QKeySequence::Open);
    // The books converted last, newest first, numbered as their access keys.
    recent_separator_ = file_menu->addSeparator();
    // The slots are made hidden and empty; show_recent_books fills in and shows those that have a
    // book.
    for (int n = 1; n <= kRecentBooks; ++n) {
        auto* action = new QAction(file_menu);
        action->setObjectName(QString("mnurecent%1").arg(n));
        action->setVisible(false);
        file_menu->addAction(action);
        // Each action reads its book from its data when triggered, so show_recent_books can
        // relabel a slot without connecting it again.
        connect(action, &QAction::triggered, this, [this, action] {
            const QString book = action->data().toString();
            if (!select_book(book)) {
                dialogs_.warning_message(
                    this, QString("\"%1\" cannot be selected: it is no longer there.").arg(book),
                    kApplicationTitle);
            }
        });
        recent_actions_.push_back(action);
    }
    file_menu->addSeparator()->setObjectName("mnubreak");
    entry(file_menu, "&Exit", "mnuexit", &MainWindow::on_exit_clicked)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* tools_menu = menu("&Tools", "mnutools");
    entry(tools_menu, "&Body", "mnubody", &MainWindow::on_body_clicked);
    entry(tools_menu, "&Font", "mnufont", &MainWindow::on_font_menu_clicked);
    entry(tools_menu, "&Table", "mnutable", &MainWindow::on_table_clicked);

    QMenu* convert_menu = menu("&Convert", "mnuconvertmenu");
    convert_action_ = entry(convert_menu, "&Convert Text File to HTML", "mnuconvert",
                            &MainWindow::on_convert_clicked);
    // F5, and Ctrl with either Return key, all start a conversion.
    convert_action_->setShortcuts({QKeySequence(Qt::Key_F5),
                                   QKeySequence(Qt::CTRL | Qt::Key_Return),
                                   QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    whole_book_action_ = new QAction("&Whole Book", convert_menu);
    whole_book_action_->setObjectName("mnuwholebook");
    whole_book_action_->setCheckable(true);
    convert_menu->addAction(whole_book_action_);
    connect(whole_book_action_, &QAction::toggled, this, &MainWindow::set_whole_book);
    // What a conversion writes; reading pages and EPUB are made of the whole book.
    QMenu* format_menu = convert_menu->addMenu("&Format");
    format_menu->setObjectName("mnuformat");
    // A QActionGroup is exclusive by default, so checking one format unchecks the others.
    format_group_ = new QActionGroup(format_menu);
    for (const FormatRow& row : kOutputFormats) {
        auto* action = new QAction(from_local(row.menu_caption), format_group_);
        action->setObjectName("mnuformat" + from_local(row.name));
        action->setData(static_cast<int>(row.format));
        action->setCheckable(true);
        // Only the first action starts checked, since the group holds just one action at that
        // moment. load_settings later checks the stored format through show_format.
        action->setChecked(format_group_->actions().size() == 1);
        format_menu->addAction(action);
    }
    connect(format_group_, &QActionGroup::triggered, this, [this](QAction* action) {
        set_format(static_cast<OutputFormat>(action->data().toInt()));
    });
    open_folder_action_ = new QAction("&Open Output Folder", convert_menu);
    open_folder_action_->setObjectName("mnuopenfolder");
    open_folder_action_->setEnabled(false);  // until a run has written pages
    // Opens the folder of the run whose pages are listed, not the chosen output folder, which may
    // have changed since.
    connect(open_folder_action_, &QAction::triggered, this, [this] {
        if (!last_run_folder_.isEmpty()) dialogs_.open_page(this, last_run_folder_);
    });
    view_contents_action_ = new QAction("&View Contents", convert_menu);
    view_contents_action_->setObjectName("mnuviewcontents");
    view_contents_action_->setEnabled(false);  // until a run has written a contents page
    convert_menu->addAction(view_contents_action_);
    convert_menu->addAction(open_folder_action_);
    convert_menu->addSeparator();
    entry(convert_menu, "Output &Folder...", "mnuoutputfolder",
          &MainWindow::on_output_folder_clicked);
    entry(convert_menu, "Pages Beside the &Book", "mnuoutputbeside",
          &MainWindow::on_output_beside_clicked);
    connect(view_contents_action_, &QAction::triggered, this,
            &MainWindow::on_view_contents_clicked);

    QMenu* help_menu = menu("&Help", "mnuhelp");
    entry(help_menu, "&Contents", "mnucontents", &MainWindow::on_help_contents_clicked)
        ->setShortcut(QKeySequence(Qt::Key_F1));
    entry(help_menu, "&About", "mnuabout", &MainWindow::on_about_clicked);
}

void MainWindow::arrange_controls() {
    const int width = client_->width();
    const int bottom = client_->height();
    const int extra_width = std::max(0, width - twips(this, kClientWidth));
    const int extra_height = std::max(0, bottom - twips(this, kClientHeight));
    for (const Stretch& s : stretches_) {
        // Rounds to the nearest pixel: 401 px extra at a share of 0.5 gives lround(200.5) = 201.
        const auto share = [](int extra, double part) {
            return static_cast<int>(std::lround(extra * part));
        };
        s.control->setGeometry(s.design.x() + share(extra_width, s.x),
                               s.design.y() + share(extra_height, s.y),
                               s.design.width() + share(extra_width, s.width),
                               s.design.height() + share(extra_height, s.height));
    }
    const int value_height = twips(this, kValueBarHeight);
    const int caption_height = twips(this, kCaptionBarHeight);
    // The value row sits on the bottom edge and the caption row right above it, both across the
    // full width.
    status_bar_->setGeometry(0, bottom - value_height, width, value_height);
    caption_bar_->setGeometry(0, bottom - value_height - caption_height, width, caption_height);
}

void MainWindow::load_settings() {
    set_heading_level(state_.style, "H1");
    settings_file_ = settings_file_for(file_system_name(program_folder_));
    IniDocument settings;
    // A failed load is reported but does not stop the window; the steps below go on with whatever
    // the document holds.
    if (!settings.load(settings_file_)) {
        dialogs_.warning_message(this,
                                 QString("The settings could not be read.\n\n%1\n\nThe program "
                                         "starts with its own settings.")
                                     .arg(from_local(settings.error())),
                                 kApplicationTitle);
    }
    // The folder of the last book converted, while it is there.
    drive_list_->set_volumes(user_volumes());
    QString start = from_local(settings.value(kRecentSection, kFolderKey));
    // A stored folder that is missing or no longer a folder falls back to start_folder.
    if (start.isEmpty() || !QFileInfo(start).isDir()) start = start_folder(program_folder_);
    drive_list_->show_drive_of(start);
    folder_list_->set_path(start);
    for (int n = 1; n <= kRecentBooks; ++n) {
        const QString book = from_local(settings.value(kRecentSection, "Book" + std::to_string(n)));
        // Empty keys are skipped, so gaps among Book1 to Book5 close up in the menu.
        if (!book.isEmpty()) recent_books_.append(book);
    }
    show_recent_books();
    output_folder_ = from_local(settings.value(kOutputSection, kFolderKey));
    show_output_folder();
    load_start_up_settings(settings, state_.style);
    const ConvertSettings convert = load_convert_settings(settings);
    heading_pattern_edit_->setText(from_local(convert.heading_pattern));
    saved_pattern_ = convert.heading_pattern;
    // Showing the stored choice is not a change to store again.
    whole_book_ = convert.whole_book;
    // show_format checks the stored format in both the combo box and the menu and then calls
    // show_whole_book. set_format is avoided here, since that would save the settings again.
    show_format(convert.format);
    show_whole_book();
    restore_window_size(settings);
    compose_start_up_tags(state_.style);
    // The stored name, read beside the book, until the Body dialog picks another: a Convert
    // forgets BackgroundImage but reading pages and the EPUB keep their picture.
    state_.style.background_picture = state_.style.BackgroundImage;
    refresh_style_panels();
    // Focus starts on the first control in the tab order.
    drive_list_->setFocus();
}

void MainWindow::show_recent_books() {
    for (int n = 0; n < kRecentBooks; ++n) {
        QAction* action = recent_actions_[static_cast<std::size_t>(n)];
        // Slots beyond the number of known books are hidden, and so is the separator when there
        // are none.
        const bool shown = n < recent_books_.size();
        action->setVisible(shown);
        if (!shown) continue;
        const QString& book = recent_books_[n];
        // The slot number becomes the access key: "&1 book.txt" shows as "1 book.txt" with the 1
        // underlined. The full path goes into the data, the tooltip and the status tip.
        action->setText(QString("&%1 %2").arg(n + 1).arg(QFileInfo(book).fileName()));
        action->setData(book);
        action->setToolTip(book);
        action->setStatusTip(book);
    }
    recent_separator_->setVisible(!recent_books_.isEmpty());
}

void MainWindow::show_output_folder() {
    const QString text = output_folder_.isEmpty() ? QStringLiteral("Pages go beside the book")
                                                  : QStringLiteral("Pages go to ") + output_folder_;
    // The cast holds because build_controls made this label an ElidedLabel.
    static_cast<ElidedLabel*>(output_folder_label_)->set_full_text(text);
}

void MainWindow::warn_settings_not_saved(const std::string& problem) {
    dialogs_.warning_message(
        this,
        QString("The settings could not be saved in \"%1\".\n\n%2\n\nThe choice applies until "
                "the program ends.")
            .arg(from_local(settings_file_), from_local(problem)),
        kApplicationTitle);
}

void MainWindow::save_values(std::string_view section,
                             const std::vector<std::pair<std::string, std::string>>& values) {
    IniDocument settings;
    auto problem = make_settings_folder(settings_file_);
    if (!problem) {
        // Every key is tried even after one fails. The reported error is the last one, and the
        // file is saved only when every key was set.
        for (const auto& [key, value] : values) {
            if (!settings.set(section, key, value)) problem = settings.error();
        }
        if (!problem && !settings.save(settings_file_)) problem = settings.error();
    }
    if (problem) {
        warn_settings_not_saved(*problem);
    }
}

void MainWindow::remember_book(const QString& book) {
    // removeAll followed by prepend moves a book that is already listed to the top instead of
    // listing it twice. The list is then cut back to kRecentBooks.
    recent_books_.removeAll(book);
    recent_books_.prepend(book);
    while (recent_books_.size() > kRecentBooks) recent_books_.removeLast();
    show_recent_books();
    std::vector<std::pair<std::string, std::string>> values;
    // All five Book keys are written, empty ones included, so slots left over from a longer list
    // are cleared in the file. Folder becomes the book's folder, where the lists open at the next
    // start.
    values.emplace_back(kFolderKey, to_local(QFileInfo(book).absolutePath()));
    for (int n = 0; n < kRecentBooks; ++n) {
        values.emplace_back("Book" + std::to_string(n + 1),
                            n < recent_books_.size() ? to_local(recent_books_[n]) : std::string());
    }
    save_values(kRecentSection, values);
}

void MainWindow::on_output_folder_clicked() {
    // The dialog opens on the current output folder, or on the book's folder while pages go beside
    // the book.
    const QString chosen = dialogs_.choose_folder(
        this, output_folder_.isEmpty() ? folder_list_->path() : output_folder_);
    if (chosen.isEmpty()) return;
    // The folder is stored as an absolute path, so a relative pick does not depend on the working
    // directory later.
    output_folder_ = QDir(chosen).absolutePath();
    show_output_folder();
    save_values(kOutputSection, {{std::string(kFolderKey), to_local(output_folder_)}});
}

void MainWindow::on_output_beside_clicked() {
    output_folder_.clear();
    show_output_folder();
    // An empty Folder value means beside the book, and load_settings reads it back that way.
    save_values(kOutputSection, {{std::string(kFolderKey), std::string()}});
}

void MainWindow::refresh_style_panels() {
    const PageStyle& style = state_.style;
    // Panels 2 to 5 show the body colour, body image, table colour and table image. Panel 1 is
    // left to the run's progress.
    status_bar_->panel(2)->setText(from_local(style.BGColors));
    status_bar_->panel(3)->setText(from_local(style.BackgroundImage));
    status_bar_->panel(4)->setText(from_local(style.tablebgcolor));
    status_bar_->panel(5)->setText(from_local(style.tableimage));
}

bool MainWindow::event(QEvent* event) {
    // The panels are refreshed each time the window is activated, because the dialogs may have
    // changed the style in the meantime.
    if (event->type() == QEvent::WindowActivate) on_activated();
    return QMainWindow::event(event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    arrange_controls();
}

void MainWindow::restore_window_size(const IniDocument& settings) {
    const auto width = stored_twips(settings.value(kWindowSection, kWidthKey));
    const auto height = stored_twips(settings.value(kWindowSection, kHeightKey));
    if (width && height) {
        // No smaller than the design, no larger than the screen.
        QSize size(twips(this, *width), twips(this, *height));
        if (const QScreen* shown_on = screen()) {
            size = size.boundedTo(shown_on->availableGeometry().size());
        }
        // The screen bound applies first and the minimum size hint second. On a small screen the
        // minimum therefore wins, and the window is never opened smaller than its design.
        resize(size.expandedTo(minimumSizeHint()));
    }
    // closeEvent compares against these two values and skips saving when the size and maximized
    // state are unchanged.
    start_size_ = size();
    start_maximized_ = settings.value(kWindowSection, kMaximizedKey) == "1";
    if (start_maximized_) setWindowState(windowState() | Qt::WindowMaximized);
}

// stop_run joins the run thread, so the thread's lambda, which holds this window, is finished
// before the window goes.
MainWindow::~MainWindow() { stop_run(); }

void MainWindow::closeEvent(QCloseEvent* event) {
    if (job_) {
        if (!dialogs_.confirm(this,
                              "A conversion is running. Stop it and quit? The pages of earlier "
                              "runs stay as they were.",
                              kApplicationTitle)) {
            event->ignore();
            return;
        }
        // stop_run blocks until the thread ends; set_running(false) then puts the controls back.
        stop_run();
        set_running(false);
    }
    QMainWindow::closeEvent(event);
    // A maximized window is saved at its normal size together with the Maximized flag, so a
    // restore brings back both.
    const QSize shown = isMaximized() ? normalGeometry().size() : size();
    if (shown == start_size_ && isMaximized() == start_maximized_) return;
    const QSize size_twips(to_twips(this, shown.width()), to_twips(this, shown.height()));
    IniDocument settings;
    auto problem = make_settings_folder(settings_file_);
    // The steps are chained with &&, so the first set or save that fails stops the chain and its
    // error is reported.
    if (!problem && !(settings.set(kWindowSection, kWidthKey, size_twips.width()) &&
                      settings.set(kWindowSection, kHeightKey, size_twips.height()) &&
                      settings.set(kWindowSection, kMaximizedKey, isMaximized() ? "1" : "0") &&
                      settings.save(settings_file_))) {
        problem = settings.error();
    }
    if (problem) {
        dialogs_.warning_message(this,
                                 QString("The window's size could not be saved in \"%1\".\n\n%2")
                                     .arg(from_local(settings_file_), from_local(*problem)),
                                 kApplicationTitle);
    }
}

void MainWindow::on_activated() { refresh_style_panels(); }

void MainWindow::on_drive_changed(const QString& root) {
    if (!follow_drive(drive_list_, folder_list_, root)) {
        dialogs_.warning_message(this, unreadable_drive_message(root), kApplicationTitle);
    }
}

void MainWindow::on_folder_changed(const QString& path) {
    book_list_->set_folder(path);
    // The new folder's list has nothing selected: a name from the old one would mislead.
    book_name_edit_->clear();
    setWindowTitle(kApplicationTitle);
}

void MainWindow::on_book_clicked(const QString& name) {
    book_name_edit_->setText(name);
    // Which book the window works on, in its title as on the task bar.
    setWindowTitle(name.isEmpty() ? kApplicationTitle : name + " - " + kApplicationTitle);
}

void MainWindow::on_convert_clicked() {
    if (job_) return;  // one run at a time; Convert is disabled meanwhile
    ConversionOptions options;
    options.format = current_format();
    // Whole-book options are filled in only when the format or the check box asks for them.
    // Otherwise the defaults stand, and the encoding and pattern fields play no part.
    if (converts_whole_book(options.format, whole_book_check_->isChecked())) {
        options.mode = ConversionMode::WholeBook;
        options.encoding = to_local(encoding_combo_->currentData().toString());
        const std::string pattern = to_local(heading_pattern_edit_->text());
        if (!pattern.empty()) {
            // An invalid pattern stops the conversion here with its message, before anything is
            // remembered or started.
            if (const auto invalid = options.patterns.compile({pattern})) {
                dialogs_.warning_message(this, from_local(*invalid), kApplicationTitle);
                return;
            }
        }
    }
    const QString folder = folder_list_->path();
    // An empty name, when no book is selected, is still handed to the run; only the recent list
    // skips it.
    const std::string file = file_system_name(book_list_->selected_name());
    const QString output = output_folder_.isEmpty() ? folder : output_folder_;
    // The run reads a copy: a dialog may change the style while it runs. The stored image is
    // forgotten whatever the outcome (shown in the Body Image panel at the next activation).
    PageStyle style = state_.style;
    forget_after_convert(state_.style);
    // Reading pages and the EPUB carry the picture: by its name when the pages go where it
    // lies, otherwise from where it lies, a name being beside the book.
    if (const QString picture = from_local(background_picture(style)); !picture.isEmpty()) {
        // For a picture back.jpg beside a book in /books: with output to /books the run gets
        // "back.jpg", and with output to /pages it gets "/books/back.jpg".
        const QFileInfo where(QDir(folder), picture);
        style.background_picture = to_local(where.absolutePath() == QDir(output).absolutePath()
                                                ? where.fileName()
                                                : where.absoluteFilePath());
    }
    if (!file.empty()) remember_book(QDir(folder).filePath(book_list_->selected_name()));
    run_folder_ = output;
    // The old page list stays until take_outputs replaces it. That happens when the chapter
    // question is answered, on a failure, or when the run ends.
    outputs_pending_ = true;
    status_bar_->panel(1)->clear();  // no progress of an earlier run stays
    encoding_text_.clear();
    show_chapters_found({});
    set_running(true);

    auto job = std::make_shared<ConversionJob>();
    job_ = job;
    // The thread gets its own copies of the style, the options and the names, along with a
    // shared_ptr to the job. The window can therefore reset job_ without freeing anything the run
    // still uses.
    job->thread = std::thread([this, job, style = std::move(style), options = std::move(options),
                               folder = file_system_name(folder), file,
                               output = file_system_name(output)]() mutable {
        WindowFrontEnd ui(*this, job);
        // The first callback sends the output's messages to panel 1. The second turns a pending
        // cancel into RunCancelled and otherwise answers false.
        FolderOutput pages(
            output,
            [&ui, this](std::string_view text) {
                ui.post([w = this, text = from_local(text)] {
                    w->status_bar_->panel(1)->setText(text);
                });
            },
            [&job] {
                if (job->cancelled) throw RunCancelled{};
                return false;
            });
        // Pages go to the stage first. Only commit writes them into the folder, once the mixing
        // question has been settled.
        StagedOutput staged(pages, job->cancelled);
        options.output = &staged;
        // The outcome starts as Cancelled, and each path below sets it.
        RunOutcome outcome = RunOutcome::Cancelled;
        std::vector<std::string> names;
        try {
            outcome = run_conversion(state_.book, style, ui, folder, file, options);
            // Only a complete run is checked for another book's pages. A refusal cancels the run
            // without committing anything.
            if (outcome == RunOutcome::Complete && !ui.mixing_accepted(output, staged)) {
                outcome = RunOutcome::Cancelled;
            } else if (outcome != RunOutcome::Cancelled) {
                try {
                    staged.commit();
                } catch (const ConversionFailure& failure) {
                    outcome = RunOutcome::Failed;
                    ui.show_failure(failure);
                }
                // The staged names are taken even when commit failed, so finish_run lists what the
                // stage held.
                names = staged.names();
            }
        } catch (const RunCancelled&) {
            outcome = RunOutcome::Cancelled;
        } catch (const std::exception& error) {
            outcome = RunOutcome::Failed;
            ui.show_failure(ConversionFailure(FailureKind::PageNotWritten, error.what()));
        }
        // The outcome is posted back, so finish_run can join this thread on the window's side and
        // reset the controls.
        ui.post([w = this, outcome, names = std::move(names)] { w->finish_run(outcome, names); });
    });
}

OutputFormat MainWindow::current_format() const {
    return static_cast<OutputFormat>(format_combo_->currentData().toInt());
}

bool MainWindow::converting() const { return job_ != nullptr; }

// Acts once per run. The first caller empties the list and records the folder; later calls do
// nothing until on_convert_clicked sets the flag again.
void MainWindow::take_outputs() {
    if (!outputs_pending_) return;
    outputs_pending_ = false;
    output_list_->clear();
    last_run_folder_ = run_folder_;
}

void MainWindow::finish_run(RunOutcome outcome, const std::vector<std::string>& names) {
    // This call is the thread's last post, so join waits at most for the thread to finish
    // returning.
    if (job_ && job_->thread.joinable()) job_->thread.join();
    job_.reset();
    set_running(false);
    // A cancel leaves the old list and folder in place, unless the chapter question had already
    // taken them.
    if (outcome == RunOutcome::Cancelled) {
        status_bar_->panel(1)->setText(kCancelledProgress);
    } else {
        // The message said why; a step the run never finished would mislead.
        if (outcome == RunOutcome::Failed) status_bar_->panel(1)->clear();
        take_outputs();
        for (const std::string& name : names) output_list_->addItem(from_local(name));
    }
    // View Contents is enabled only when the listed pages include Contents.html, matched by its
    // exact name.
    view_contents_action_->setEnabled(
        !output_list_->findItems(kContentsPage, Qt::MatchExactly).isEmpty());
    open_folder_action_->setEnabled(!last_run_folder_.isEmpty());
    emit conversion_finished();
}

void MainWindow::on_cancel_run_clicked() {
    if (!job_) return;
    // Only raises the flag and wakes a waiting question. The run notices it at its next check, and
    // finish_run tidies up when the run posts back.
    job_->cancel();
    status_bar_->panel(1)->setText(QStringLiteral("Cancelling..."));
}

void MainWindow::set_running(bool running) {
    convert_button_->setEnabled(!running);
    convert_action_->setEnabled(!running);
    cancel_button_->setVisible(running);
    cancel_button_->setEnabled(running);
    progress_bar_->setVisible(running);
    // Range 0 to 0 shows the busy bar until the first fraction arrives.
    if (running) progress_bar_->setRange(0, 0);
    if (running) {
        // Return and Space stop the run from the keyboard; the focus goes back afterwards.
        focus_before_run_ = focusWidget();
        cancel_button_->setFocus();
    } else if (focus_before_run_ && (focusWidget() == nullptr || focusWidget() == cancel_button_)) {
        focus_before_run_->setFocus();
    }
}

void MainWindow::stop_run() {
    if (!job_) return;
    job_->cancel();
    // Blocks the calling thread until the run ends. A question waiting for its answer is released
    // by cancel, so the join can finish.
    if (job_->thread.joinable()) job_->thread.join();
    job_.reset();
}

QString MainWindow::failure_text(const ConversionFailure& failure) {
    // The classic text first, then what went wrong, as the command line says it.
    return from_local(failure.message()) + "\n\n" + from_local(failure.detail());
}

void MainWindow::show_chapters_found(const std::string& scheme) {
    QString line;
    if (!scheme.empty()) {
        QString text = from_local(scheme);
        // The user's own pattern is the field beside the window, not a command-line option.
        text.replace(QStringLiteral("\"--heading\""), QStringLiteral("the Heading Pattern"));
        // "chapters: " is 10 characters long, so mid(10) keeps what follows: "chapters: 12"
        // becomes "Chapters found: 12".
        if (text.startsWith(QStringLiteral("chapters: "))) {
            text = QStringLiteral("Chapters found: ") + text.mid(10);
        } else {
            // Other schemes only get their first letter capitalised; the scheme was checked to be
            // non-empty, so index 0 exists.
            text[0] = text[0].toUpper();
        }
        line = text;
        if (!encoding_text_.isEmpty()) line += QStringLiteral("; encoding: ") + encoding_text_;
    }
    chapters_line_->setText(line);
    chapters_line_->setToolTip(line);
    chapters_line_->setAccessibleDescription(line);
    // An empty line keeps the fixed name, so a screen reader never meets a label without a name.
    chapters_line_->setAccessibleName(line.isEmpty() ? QStringLiteral("Chapters found") : line);
    // The name-changed event lets screen readers announce the new text.
    QAccessibleEvent changed(chapters_line_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void MainWindow::on_output_activated(QListWidgetItem* item) {
    if (item == nullptr || last_run_folder_.isEmpty()) return;
    // The item's text is a page name inside the folder the listed run wrote to.
    dialogs_.open_page(this, QDir(last_run_folder_).filePath(item->text()));
}

void MainWindow::on_view_contents_clicked() {
    if (!view_contents_action_->isEnabled()) return;
    dialogs_.open_page(this, QDir(last_run_folder_).filePath(kContentsPage));
}

bool MainWindow::select_book(const QString& path) {
    const QFileInfo book(path);
    // Fails when the folder cannot be shown. Otherwise the drive list follows the folder that is
    // actually shown.
    if (!folder_list_->set_path(book.absolutePath())) return false;
    drive_list_->show_drive_of(folder_list_->path());
    // The file is matched by exact name in the folder's refreshed list; a file that is not in the
    // list fails.
    const auto found = book_list_->findItems(book.fileName(), Qt::MatchExactly);
    if (found.isEmpty()) return false;
    book_list_->setCurrentItem(found.front());
    book_list_->scrollToItem(found.front());
    return true;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Uses the same test as dropEvent, so the pointer offers a drop only for a book that would be
    // taken.
    if (dragged_book(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (dragged_book(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QString book = dragged_book(event->mimeData());
    if (book.isEmpty() || !select_book(book)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // After a drop from another application's window, the main window is brought forward.
    activateWindow();
}

void MainWindow::set_whole_book(bool on) {
    whole_book_ = on;
    show_whole_book();
    save_convert_settings_or_warn();
}

void MainWindow::show_whole_book() {
    // Reading pages and EPUB are made of the whole book: the box says so and cannot be unticked.
    const bool classic_format = !format_row(current_format()).whole_book;
    const bool on = converts_whole_book(current_format(), whole_book_);
    // Signals are blocked while the check box and menu item are set, so showing the state does not
    // call set_whole_book and save again. Each of the two controls drives the other.
    const QSignalBlocker check_quiet(whole_book_check_);
    const QSignalBlocker action_quiet(whole_book_action_);
    whole_book_check_->setChecked(on);
    whole_book_action_->setChecked(on);
    whole_book_check_->setEnabled(classic_format);
    whole_book_action_->setEnabled(classic_format);
    // The heading pattern and encoding fields are enabled only for a whole-book run.
    heading_pattern_edit_->setEnabled(on);
    encoding_combo_->setEnabled(on);  // classic pages keep the book's bytes
}

void MainWindow::set_format(OutputFormat format) {
    show_format(format);
    save_convert_settings_or_warn();
}

void MainWindow::show_format(OutputFormat format) {
    const int index = format_combo_->findData(static_cast<int>(format));
    // A format not in the combo box is ignored, so the format already shown stays.
    if (index < 0) return;
    {
        const QSignalBlocker quiet(format_combo_);
        format_combo_->setCurrentIndex(index);
    }
    for (QAction* action : format_group_->actions()) {
        // Checking one action of the exclusive group unchecks the rest.
        if (action->data().toInt() == static_cast<int>(format)) action->setChecked(true);
    }
    show_whole_book();
}

void MainWindow::on_heading_pattern_edited() {
    // editingFinished also fires when focus leaves without a change; isModified filters those out.
    // Resetting it means the next exit without an edit is skipped too.
    if (!heading_pattern_edit_->isModified()) return;
    heading_pattern_edit_->setModified(false);
    // The field shows why; the settings keep the last pattern that works.
    if (heading_pattern_problem(to_local(heading_pattern_edit_->text()))) return;
    save_convert_settings_or_warn();
}

std::optional<std::string> MainWindow::heading_pattern_problem(const std::string& pattern) {
    // An empty pattern is no problem: it means no pattern.
    if (pattern.empty()) return std::nullopt;
    HeadingPatterns patterns;
    return patterns.compile({pattern});
}

void MainWindow::show_heading_pattern_validity() {
    const auto problem = heading_pattern_problem(to_local(heading_pattern_edit_->text()));
    const QString reason = problem ? from_local(*problem) : QString();
    invalid_pattern_mark_->setVisible(problem.has_value());
    invalid_pattern_mark_->setToolTip(reason);
    heading_pattern_edit_->setToolTip(problem ? reason : kHeadingPatternTip);
    heading_pattern_edit_->setAccessibleDescription(reason);
    QPalette palette = heading_pattern_edit_->palette();
    // Red marks an invalid pattern. Otherwise the colour is set back to the application palette's
    // text colour for this widget, which undoes the red completely.
    palette.setColor(QPalette::Text,
                     problem ? QColor(Qt::red)
                             : QApplication::palette(heading_pattern_edit_).color(QPalette::Text));
    heading_pattern_edit_->setPalette(palette);
}

void MainWindow::save_convert_settings_or_warn() {
    const std::string pattern = to_local(heading_pattern_edit_->text());
    // An invalid pattern in the field is not stored. The last valid one, kept in saved_pattern_,
    // goes into the file with the current check box and format.
    if (!heading_pattern_problem(pattern)) saved_pattern_ = pattern;
    const ConvertSettings settings{whole_book_, saved_pattern_, current_format()};
    auto problem = make_settings_folder(settings_file_);
    if (!problem) problem = save_convert_settings(settings_file_, settings);
    if (problem) {
        warn_settings_not_saved(*problem);
    }
}

// Dialogs get the shared state, the dialog services, the program folder, this window and the
// browse function.
DialogContext MainWindow::dialog_context() {
    return {state_, dialogs_, program_folder_, this, browse_};
}

void MainWindow::on_body_clicked() {
    // The dialog is opened once and brought to the front on later clicks.
    if (!body_) body_ = open_body_dialog(dialog_context());
    bring_to_front(body_);
}

void MainWindow::on_table_clicked() {
    if (!table_) table_ = open_table_dialog(dialog_context());
    bring_to_front(table_);
}

void MainWindow::on_fonts_clicked() {
    // The override cursor is pushed once per click, and each path must pop it once or the cursor
    // stays busy.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (font_) {
        bring_to_front(font_);
        QApplication::restoreOverrideCursor();
        return;
    }
    on_font_menu_clicked();  // the dialog ends the hourglass as the last step of its loading
}

// Tools > Font opens the dialog without the wait cursor.
void MainWindow::on_font_menu_clicked() {
    if (!font_) font_ = open_font_dialog(dialog_context());
    bring_to_front(font_);
}

void MainWindow::on_open_clicked() {
    const QString chosen = dialogs_.choose_book(this, folder_list_->path());
    if (!chosen.isEmpty()) open_book(chosen);
}

void MainWindow::open_book(const QString& chosen) {
    // select_book fails for a folder that cannot be shown, or when the file is not among that
    // folder's .txt files.
    if (select_book(chosen)) return;
    dialogs_.warning_message(
        this,
        QString("\"%1\" cannot be selected: only a .txt file in a folder that can be read can be "
                "converted.")
            .arg(chosen),
        kApplicationTitle);
}

void MainWindow::on_help_contents_clicked() {
    dialogs_.show_help(
        this, from_local(program_data_file(file_system_name(program_folder_), "bookloom.HLP")));
}

void MainWindow::on_about_clicked() {
    if (!about_) {
        // The About box is made once, without a parent, and reused afterwards.
        about_ = new AboutBox(kApplicationTitle, {BOOKLOOM_VERSION_MAJOR, BOOKLOOM_VERSION_MINOR,
                                                  BOOKLOOM_VERSION_REVISION});
    }
    bring_to_front(about_);
}

// close() goes through closeEvent, so a running conversion is asked about and the window's size is
// saved.
void MainWindow::on_exit_clicked() { close(); }

}  // namespace bookloom
