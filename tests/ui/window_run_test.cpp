// The window while a conversion runs on its own thread: waiting for a folder another process
// holds, Cancel, quitting, and what a cancelled run leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <vector>

#include "temp_dir.h"
#include "ui/app_state.h"
#include "ui/fake_dialogs.h"
#include "ui/file_lists.h"
#include "ui/main_window.h"
#include "ui/staged_output.h"
#include "ui/windows.h"

namespace bookloom {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

const fs::path kFixture = fs::path(BOOKLOOM_TEST_DATA) / "two_books";

// Another process holding a folder's conversion lock, as a command-line run does, until it ends.
class FolderHolder {
  public:
    explicit FolderHolder(const fs::path& folder) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
            const char byte = 1;
            if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        held_ = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~FolderHolder() { release(); }
    FolderHolder(const FolderHolder&) = delete;
    FolderHolder& operator=(const FolderHolder&) = delete;

    [[nodiscard]] bool held() const { return held_; }
    void release() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    bool held_ = false;
};

class WindowRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::copy_file(kFixture / "book.txt", dir_.path() / "book.txt");
        window_ = new MainWindow(state_, dialogs_, QString::fromStdString(dir_.path().string()),
                                 [](QWidget*) { return std::string(); });
        window_->show();
        auto* files = window_->findChild<FileList*>("File1");
        files->setCurrentItem(files->findItems("book.txt", Qt::MatchExactly).front());
    }
    void TearDown() override {
        delete window_.data();
        testing::delete_windows([](QWidget*) { return false; });
    }
    template <typename T = QWidget>
    T* child(const char* name) const {
        T* found = window_->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString progress() const { return child("StatusBar1")->findChild<QLabel*>("Panel1")->text(); }
    bool ended() const {
        return QTest::qWaitFor([this] { return !window_ || !window_->converting(); }, 30000);
    }
    // Starts a run into the held folder and waits until the window says it waits.
    void start_waiting_run() {
        dialogs_.answers = {"2"};
        QTest::mouseClick(child<QPushButton>("Command7"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return progress().startsWith("Waiting for another conversion into"); }, 10000))
            << progress().toStdString();
        EXPECT_TRUE(window_->converting());
        EXPECT_TRUE(child<QPushButton>("CancelCmd")->isVisible());
        EXPECT_TRUE(child<QProgressBar>("ConvertProgress")->isVisible());
        EXPECT_EQ(child<QProgressBar>("ConvertProgress")->maximum(), 0);  // no measure yet
        EXPECT_FALSE(child<QPushButton>("Command7")->isEnabled());
    }

    testing::TempDir dir_;
    AppState state_;
    testing::FakeDialogs dialogs_;
    QPointer<MainWindow> window_;
};

TEST_F(WindowRunTest, WaitingForAHeldFolderKeepsTheWindowWorkingAndCancelLeavesThePages) {
    // An earlier run's pages, which the cancelled run must leave as they were.
    dialogs_.answers = {"2"};
    QTest::mouseClick(child<QPushButton>("Command7"), Qt::LeftButton);
    ASSERT_TRUE(ended());
    QCoreApplication::processEvents();
    const std::string contents = read_file(dir_.path() / "Contents.html");
    ASSERT_FALSE(contents.empty());
    write_file(dir_.path() / "Contents.html", "earlier");

    FolderHolder holder(dir_.path());
    ASSERT_TRUE(holder.held());
    start_waiting_run();
    // The window takes commands while the run waits: the Whole Book box, and a second Convert
    // does nothing.
    QTest::mouseClick(child<QCheckBox>("WholeBookChk"), Qt::LeftButton);
    EXPECT_TRUE(child<QCheckBox>("WholeBookChk")->isChecked());
    QTest::mouseClick(child<QCheckBox>("WholeBookChk"), Qt::LeftButton);
    child<QAction>("mnuconvert")->trigger();
    EXPECT_EQ(dialogs_.prompts.size(), 2u);

    QTest::mouseClick(child<QPushButton>("CancelCmd"), Qt::LeftButton);
    ASSERT_TRUE(ended());
    QCoreApplication::processEvents();
    EXPECT_EQ(progress(), "Conversion Cancelled");
    EXPECT_FALSE(child<QPushButton>("CancelCmd")->isVisible());
    EXPECT_TRUE(child<QPushButton>("Command7")->isEnabled());
    EXPECT_EQ(read_file(dir_.path() / "Contents.html"), "earlier");
    EXPECT_TRUE(dialogs_.messages.empty());

    // Once the other run ends, the window's run goes on by itself.
    start_waiting_run();
    holder.release();
    ASSERT_TRUE(ended());
    QCoreApplication::processEvents();
    EXPECT_EQ(read_file(dir_.path() / "Contents.html"), contents);
    EXPECT_EQ(progress(), "Conversion Compelete");
}

TEST_F(WindowRunTest, CtrlQWhileWaitingAsksAndEndsCleanly) {
    FolderHolder holder(dir_.path());
    ASSERT_TRUE(holder.held());
    start_waiting_run();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));

    // No: the run goes on waiting.
    QTest::keyClick(window_.data(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(dialogs_.confirmations.size(), 1u);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_TRUE(window_->converting());

    // Yes: the run stops and the window closes, with nothing written.
    dialogs_.confirm_answers = {true};
    QTest::keyClick(window_.data(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(dialogs_.confirmations.size(), 2u);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window_ || !window_->isVisible(); }, 5000));
    EXPECT_TRUE(!window_ || !window_->converting());
    EXPECT_FALSE(fs::exists(dir_.path() / "Contents.html"));
}

// A cancel at any page leaves the folder as it was; a complete run puts every page in place.
TEST(StagedOutput, PagesReachTheFolderOnlyWhenCommitted) {
    testing::TempDir dir;
    write_file(dir.path() / "Contents.html", "earlier");
    std::atomic<bool> cancelled{false};
    {
        FolderOutput folder(dir.path().string());
        StagedOutput staged(folder, cancelled);
        auto page = staged.create("Contents.html");
        page->line("new");
        page->close();
        cancelled = true;
        EXPECT_THROW((void)staged.create("Book1Chapter1.html"), RunCancelled);
    }
    EXPECT_EQ(read_file(dir.path() / "Contents.html"), "earlier");
    EXPECT_FALSE(fs::exists(dir.path() / "Book1Chapter1.html"));

    cancelled = false;
    FolderOutput folder(dir.path().string());
    StagedOutput staged(folder, cancelled);
    for (const char* name : {"Contents.html", "Book1Chapter1.html", "unfinished.html"}) {
        auto page = staged.create(name);
        page->line(name);
        if (std::string_view(name) != "unfinished.html") page->close();
    }
    staged.commit();
    EXPECT_EQ(read_file(dir.path() / "Contents.html"), "Contents.html\r\n");
    EXPECT_EQ(read_file(dir.path() / "Book1Chapter1.html"), "Book1Chapter1.html\r\n");
    EXPECT_FALSE(fs::exists(dir.path() / "unfinished.html"));  // a writer that failed midway
    EXPECT_EQ(staged.names(), (std::vector<std::string>{"Contents.html", "Book1Chapter1.html"}));
}

// Reading pages and EPUB take the whole book: the Format field says so through Whole Book.
TEST_F(WindowRunTest, FormatFieldBesideWholeBookTiesItToTheFormat) {
    auto* format = child<QComboBox>("FormatCmb");
    auto* whole = child<QCheckBox>("WholeBookChk");
    EXPECT_EQ(format->currentText(), "Pages");
    EXPECT_FALSE(whole->isChecked());
    const struct {
        const char* format;
        bool checked;
        bool enabled;
    } cases[] = {
        {"Reading Pages", true, false}, {"EPUB Book", true, false}, {"Pages", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const int index = format->findText(c.format);
        ASSERT_GE(index, 0);
        format->setCurrentIndex(index);
        emit format->activated(index);
        EXPECT_EQ(whole->isChecked(), c.checked);
        EXPECT_EQ(whole->isEnabled(), c.enabled);
        EXPECT_EQ(child<QAction>("mnuwholebook")->isChecked(), c.checked);
    }
    // The menu's format is the field's.
    child<QAction>("mnuformatepub")->trigger();
    EXPECT_EQ(format->currentText(), "EPUB Book");
    // The label's access key reaches the field.
    auto* label = child<QLabel>("Label4");
    EXPECT_EQ(label->text(), "Fo&rmat");
    EXPECT_EQ(label->buddy(), format);
}

// The chapters found stand in a bar along the whole window, worded for it, told to screen
// readers, and a failure keeps its classic text with the reason under it.
TEST_F(WindowRunTest, ChaptersFoundLineAndFailureReason) {
    child<QCheckBox>("WholeBookChk")->setChecked(true);
    dialogs_.answers = {"2"};
    // The bar measures the pages written, once the run knows how many.
    auto* bar_of_run = child<QProgressBar>("ConvertProgress");
    std::vector<int> percents;
    QObject::connect(bar_of_run, &QProgressBar::valueChanged, [&](int value) {
        if (bar_of_run->maximum() == 100) percents.push_back(value);
    });
    QTest::mouseClick(child<QPushButton>("Command7"), Qt::LeftButton);
    ASSERT_TRUE(ended());
    QCoreApplication::processEvents();
    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);
    QCoreApplication::processEvents();
    auto* line = child<QLabel>("ChaptersFound");
    EXPECT_TRUE(line->text().startsWith("Chapters found: ")) << line->text().toStdString();
    EXPECT_EQ(line->toolTip(), line->text());
    EXPECT_EQ(line->accessibleDescription(), line->text());
    EXPECT_EQ(line->parentWidget(), window_->statusBar());
    EXPECT_EQ(window_->statusBar()->width(), window_->width());
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(window_->statusBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::StatusBar);

    // A failure: the classic text, then the reason; the line of the last run is cleared.
    fs::remove(dir_.path() / "Book1Chapter2.html");
    fs::create_directory(dir_.path() / "Book1Chapter2.html");
    child<QCheckBox>("WholeBookChk")->setChecked(false);
    dialogs_.answers = {"2"};
    QTest::mouseClick(child<QPushButton>("Command7"), Qt::LeftButton);
    ASSERT_TRUE(ended());
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    const QString text = dialogs_.messages[0].text;
    EXPECT_TRUE(text.startsWith("Please Select a File to Open9 4\n\nThe page "))
        << text.toStdString();
    EXPECT_EQ(dialogs_.messages[0].title, "KA?");
    EXPECT_TRUE(line->text().isEmpty());
}

// Screen readers hear every part of the status area by name, and the drive list by its name.
TEST_F(WindowRunTest, StatusValuesAndDriveListAreNamed) {
    for (int n = 2; n <= 5; ++n) {
        auto* panel = child("StatusBar1")->findChild<QLabel*>(QString("Panel%1").arg(n));
        EXPECT_FALSE(panel->accessibleName().isEmpty()) << n;
    }
    QAccessibleInterface* drive = QAccessible::queryAccessibleInterface(child("Drive1"));
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->text(QAccessible::Name), "Drive");
    EXPECT_EQ(drive->role(), QAccessible::ComboBox);
    QAccessibleInterface* format = QAccessible::queryAccessibleInterface(child("FormatCmb"));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->text(QAccessible::Name), "Format");
    EXPECT_EQ(format->text(QAccessible::Value), "Pages");
    EXPECT_EQ(window_->windowTitle(), "book.txt - bookloom");
}

// A second book in the same folder: the window warns before mixing two books' pages, and an
// output folder, chosen once and remembered, keeps them apart.
TEST_F(WindowRunTest, SecondBookWarnsBeforeMixingAndAnOutputFolderKeepsThemApart) {
    const auto convert = [this](const char* book, const char* answer) {
        auto* files = child<FileList>("File1");
        files->set_folder(files->folder());
        files->setCurrentItem(files->findItems(book, Qt::MatchExactly).front());
        dialogs_.answers = {answer};
        QTest::mouseClick(child<QPushButton>("Command7"), Qt::LeftButton);
        ASSERT_TRUE(ended());
        QCoreApplication::processEvents();
    };
    convert("book.txt", "2");
    write_file(dir_.path() / "other.txt",
               "The Other Tale\r\nCHAPTER 1\r\nOne\r\nText one.\r\nCHAPTER 2\r\nTwo\r\nText.\r\n");
    const std::string first = read_file(dir_.path() / "Contents.html");

    // No: nothing of the second book is written.
    convert("other.txt", "1");
    ASSERT_EQ(dialogs_.confirmations.size(), 1u);
    const QString warning = dialogs_.confirmations[0].text;
    EXPECT_TRUE(warning.contains("holds the pages of another book, \"THE TEST BOOK\"") &&
                warning.contains("leave 1 page of it"))
        << warning.toStdString();
    EXPECT_EQ(read_file(dir_.path() / "Contents.html"), first);
    EXPECT_EQ(progress(), "Conversion Cancelled");
    // The same book again is no mixing.
    convert("book.txt", "2");
    EXPECT_EQ(dialogs_.confirmations.size(), 1u);

    // An output folder: the second book's pages go there, the first book's stay.
    testing::TempDir elsewhere;
    dialogs_.folders = {QString::fromStdString(elsewhere.path().string())};
    child<QAction>("mnuoutputfolder")->trigger();
    EXPECT_EQ(child<QLabel>("OutputFolderLbl")->toolTip(),
              "Pages go to " + QString::fromStdString(elsewhere.path().string()));
    convert("other.txt", "1");
    EXPECT_EQ(dialogs_.confirmations.size(), 1u);
    EXPECT_NE(read_file(elsewhere.path() / "Contents.html").find("The Other Tale"),
              std::string::npos);
    EXPECT_EQ(read_file(dir_.path() / "Contents.html"), first);

    // Remembered, with the books converted last and their folder, for the next start.
    delete window_.data();
    window_ = new MainWindow(state_, dialogs_, QString::fromStdString(dir_.path().string()),
                             [](QWidget*) { return std::string(); });
    window_->show();
    EXPECT_EQ(child<QLabel>("OutputFolderLbl")->toolTip(),
              "Pages go to " + QString::fromStdString(elsewhere.path().string()));
    auto* recent = child<QAction>("mnurecent1");
    EXPECT_TRUE(recent->isVisible());
    EXPECT_EQ(recent->text(), "&1 other.txt");
    EXPECT_EQ(child<QAction>("mnurecent2")->text(), "&2 book.txt");
    EXPECT_FALSE(child<QAction>("mnurecent3")->isVisible());
    recent->trigger();
    EXPECT_EQ(window_->windowTitle(), "other.txt - bookloom");
    child<QAction>("mnuoutputbeside")->trigger();
    EXPECT_EQ(child<QLabel>("OutputFolderLbl")->toolTip(), "Pages go beside the book");
}

// The Encoding field beside the format: Automatic finds the book's encoding, a choice reads the
// book in it; the status line says which, and how it was found.
TEST_F(WindowRunTest, EncodingFieldAndTheEncodingInTheStatusLine) {
    // "Café" in windows-1252: é is one byte that is not UTF-8.
    write_file(dir_.path() / "latin.txt",
               "The Caf\xE9 Tale\r\n\r\nCHAPTER I\r\n\r\nAt the caf\xE9 the coffee was "
               "strong, and the r\xE9sum\xE9 of the day was long.\r\n\r\nCHAPTER II\r\n\r\nThe "
               "na\xEFve waiter smiled at the d\xE9"
               "but of the evening crowd.\r\n");
    auto* files = child<FileList>("File1");
    files->set_folder(files->folder());
    files->setCurrentItem(files->findItems("latin.txt", Qt::MatchExactly).front());
    auto* encoding = child<QComboBox>("EncodingCmb");
    EXPECT_EQ(encoding->currentText(), "Automatic");
    EXPECT_FALSE(encoding->isEnabled());  // classic pages keep the book's bytes
    child<QCheckBox>("WholeBookChk")->setChecked(true);
    EXPECT_TRUE(encoding->isEnabled());

    const auto convert = [this] {
        dialogs_.answers = {"0"};
        QTest::mouseClick(child<QPushButton>("Command7"), Qt::LeftButton);
        ASSERT_TRUE(ended());
        QCoreApplication::processEvents();
        ASSERT_TRUE(dialogs_.messages.empty()) << dialogs_.messages[0].text.toStdString();
    };
    convert();
    auto* line = child<QLabel>("ChaptersFound");
    EXPECT_TRUE(line->text().contains("; encoding: ") && line->text().contains("(detected"))
        << line->text().toStdString();

    encoding->setCurrentIndex(encoding->findText("ISO-8859-15"));
    convert();
    EXPECT_TRUE(line->text().endsWith("; encoding: ISO-8859-15 (given)"))
        << line->text().toStdString();
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(encoding);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(QAccessible::Name), "Encoding");
}

}  // namespace
}  // namespace bookloom
