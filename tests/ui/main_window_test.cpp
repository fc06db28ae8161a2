/*
 * Drives the book converter's main window end to end through its named child widgets and actions,
 * with a FakeDialogs object that takes queued answers and records every prompt, message, notice,
 * opened page, help file and book dialog. Each test writes its files (books, bookloom.ini) into a
 * temporary program folder first, because the window reads them when it is constructed;
 * open_window then builds the window on that folder with the fixture's AppState and dialogs.
 * Conversions run while the event loop spins, so the helpers wait until converting() is false
 * before a test looks at results. TearDown removes the window and any about box or style form a
 * command left open, so later tests start with no stray top-level widgets.
 */
#include "ui/main_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>

#include "conversion/front_end.h"
#include "style/settings_location.h"
#include "temp_dir.h"
#include "ui/about_box.h"
#include "ui/app_state.h"
#include "ui/fake_dialogs.h"
#include "ui/file_lists.h"
#include "ui/windows.h"

namespace bookloom {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

// Sample book folder: book.txt, its bookloom.ini, and under expected/ the exact pages a conversion
// answered with "2" must write.
const fs::path kFixture = fs::path(BOOKLOOM_TEST_DATA) / "two_books";

// A main window on a program folder of its own.
class MainWindowTest : public ::testing::Test {
  protected:
    // Called only after the test has written its files, since construction reads the folder's
    // settings and books; calling it again after a delete builds a new window on the same state_
    // and dialogs_, which is how the tests check what a restart restores.
    void open_window() {
        window_ = new MainWindow(state_, dialogs_, QString::fromStdString(dir_.path().string()));
        // Shown so that focus, activation, visibility and layout checks behave as on screen.
        window_->show();
    }
    // window_ is a QPointer, so it is already null when the window deleted itself (as Exit does),
    // and deleting a null pointer does nothing.
    void TearDown() override {
        delete window_.data();
        // The predicate picks about boxes and the forms named Form3 to Form5 that commands open as
        // top-level windows, so none of them outlive the test.
        testing::delete_windows([](QWidget* widget) {
            return qobject_cast<AboutBox*>(widget) != nullptr ||
                   QStringList{"Form3", "Form4", "Form5"}.contains(widget->objectName());
        });
    }

    // Looks up a named descendant of the window; a missing one records a non-fatal failure with
    // its name and still returns null, so the caller's next use of it crashes the test rather than
    // stopping it cleanly.
    template <typename T = QWidget>
    T* child(const char* name) const {
        T* found = window_->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Text of label "Panel<number>" in the given status bar; the tests use numbers 1 to 7, e.g.
    // panel("StatusBar1", 2) is the stored body background colour and panel("StatusBar2", 2) its
    // caption.
    QString panel(const char* bar, int number) const {
        return child<QWidget>(bar)->findChild<QLabel*>(QString("Panel%1").arg(number))->text();
    }
    // Names of the output files in List1, in the order the list shows them.
    QStringList output_list() const {
        QStringList names;
        auto* list = child<QListWidget>("List1");
        for (int n = 0; n < list->count(); ++n) names.append(list->item(n)->text());
        return names;
    }
    // Exactly one exact-name match is required; an ASSERT in a void helper returns only from the
    // helper, so the calling test goes on after a failure.
    void select_file(const QString& name) {
        auto* files = child<FileList>("File1");
        const auto found = files->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        files->setCurrentItem(found.front());
    }
    // Triggers a command and, when it started a conversion, waits for the run to end.
    void trigger(const char* action) {
        child<QAction>(action)->trigger();
        // For a command that starts no run this returns at once, after one pass over posted
        // events.
        wait_for_run();
    }
    // Spins the event loop in 20 ms slices until the run ends, the window is gone or 60 seconds
    // pass; testing window_ first covers commands that delete the window while the loop runs.
    void wait_for_run() const {
        QDeadlineTimer deadline(60000);
        while (window_ && window_->converting() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ASSERT_FALSE(window_ && window_->converting()) << "the conversion did not end";
        QCoreApplication::processEvents();  // what the run posted last
    }
    void click_convert() {
        // Clicks Command7 with a real mouse event, so the button path is checked as well as the
        // menu command.
        QTest::mouseClick(child<QPushButton>("Command7"), Qt::LeftButton);
        wait_for_run();
    }
    // The settings file in the user's configuration folder, as Qt names it.
    static fs::path user_settings() {
        // Computed on each call because Qt derives this folder from the application's names and
        // the environment, which UserSettingsFolderIsWhereQtPutsThem changes.
        return fs::path(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                            .toStdString()) /
               "bookloom.ini";
    }
    void put_fixture_book() {
        // copy_file throws when the target already exists, so callers that may repeat it check for
        // book.txt first.
        fs::copy_file(kFixture / "book.txt", dir_.path() / "book.txt");
        fs::copy_file(kFixture / "bookloom.ini", dir_.path() / "bookloom.ini");
    }

    testing::TempDir dir_;
    // Every window a test opens shares this state, so a second open_window sees what the first
    // changed; tests assign AppState() when they need a clean start.
    AppState state_;
    // Its records keep growing across window reopenings within one test, which the later count
    // checks count on.
    testing::FakeDialogs dialogs_;
    QPointer<MainWindow> window_;
};

TEST_F(MainWindowTest, StartsOnTheProgramFolderWithTheStoredStyle) {
    // Every style value the status bar shows is given, so each of the first five panels has a
    // non-empty value to compare.
    write_file(dir_.path() / "bookloom.ini",
               "[Body]\nBGColors=Silver\nBackgroundImage=bg.jpg\n[Table]\ntablebgcolor=#FFFFCC\n"
               "tableimage=t.gif\n[Font]\nHead1stFont=Georgia\nHeadSize=2\nTextSize=3\n");
    // Only .txt names, in any case, are books: notes.md and c.txt.bak are left out, and the list
    // shows A.TXT before b.txt.
    for (const char* name : {"b.txt", "A.TXT", "notes.md", "c.txt.bak"}) {
        write_file(dir_.path() / name, "x");
    }
    open_window();

    EXPECT_EQ(window_->windowTitle(), "bookloom");
    EXPECT_EQ(window_->focusWidget(), child("Drive1"));
    EXPECT_EQ(child<FolderList>("Dir1")->path().toStdString(), dir_.path().string());
    auto* files = child<FileList>("File1");
    ASSERT_EQ(files->count(), 2);
    EXPECT_EQ(files->item(0)->text(), "A.TXT");
    EXPECT_EQ(files->item(1)->text(), "b.txt");
    EXPECT_TRUE(child<QLineEdit>("texttoconvertTxt")->text().isEmpty());
    EXPECT_EQ(child<QListWidget>("List1")->count(), 0);

    // StatusBar2 holds the captions and StatusBar1 the values under them, panel for panel; panels
    // 6 and 7 are empty in both.
    const QStringList captions = {"Status",
                                  "Body Background Color",
                                  "Body Image",
                                  "Table Background Color",
                                  "Table Image",
                                  "",
                                  ""};
    const QStringList values = {"", "Silver", "bg.jpg", "#FFFFCC", "t.gif", "", ""};
    for (int n = 1; n <= 7; ++n) {
        EXPECT_EQ(panel("StatusBar2", n), captions[n - 1]) << n;
        EXPECT_EQ(panel("StatusBar1", n), values[n - 1]) << n;
    }
    // The saved heading level and text size apply from the start.
    EXPECT_EQ(state_.style.heading_open, "<H3>");
    // Compared as exact strings, so any change to the spacing or quoting of the built tags fails
    // these checks.
    EXPECT_EQ(state_.style.text_font_tag, "<font face = \",\" size = -1>");
    EXPECT_EQ(state_.style.heading_font_tag, "<font face = \"Georgia,\" color = \"\">");
}

TEST_F(MainWindowTest, StartsOnTheHomeFolderWhenItsOwnFolderHoldsNoBooks) {
    // notes.md is no book, so the folder has none and the window moves both lists to the home
    // folder.
    write_file(dir_.path() / "notes.md", "x");
    open_window();
    EXPECT_EQ(child<FolderList>("Dir1")->path(), QDir::cleanPath(QDir::homePath()));
    EXPECT_EQ(child<FileList>("File1")->folder(), child<FolderList>("Dir1")->path());
}

TEST_F(MainWindowTest, SettingsBesideTheProgramAreUsedWhenPresent) {
    // The settings file beside the program holds only a comment, yet its presence alone makes it
    // the one read and written.
    write_file(dir_.path() / "bookloom.ini", "; portable\n");
    fs::create_directories(user_settings().parent_path());
    write_file(user_settings(), "[Body]\nBGColors=Silver\n");
    open_window();
    EXPECT_EQ(panel("StatusBar1", 2), "");  // the user's file is not read

    // Toggling Whole Book saves at once: the [Convert] section is appended to the portable file
    // after its comment and a blank line, while the user's file keeps exactly what the test wrote.
    trigger("mnuwholebook");
    EXPECT_EQ(read_file(dir_.path() / "bookloom.ini"),
              "; portable\n\n[Convert]\nWholeBook=1\nHeadingPattern=\nFormat=pages\n");
    EXPECT_EQ(read_file(user_settings()), "[Body]\nBGColors=Silver\n");
}

TEST_F(MainWindowTest, StartsWithEmptyValuesWithoutASettingsFile) {
    // With no settings file anywhere, every value panel is empty and the tags are built from empty
    // values.
    open_window();
    for (int n = 1; n <= 7; ++n) EXPECT_EQ(panel("StatusBar1", n), "") << n;
    EXPECT_EQ(state_.style.heading_open, "<H1>");
    EXPECT_EQ(state_.style.body_tag,
              "<body background =\"\" bgcolor = \"\" text = \"\" link = \"\" vlink = \"\" alink = "
              "\"\" leftmargin = \"\" topmargin = \"\">");
    EXPECT_EQ(state_.style.table_tag,
              "<table bgcolor= \"\" background = \"\" border = \"\" cellspacing = \"\" "
              "cellpadding = \"\" width = \"%\">");
}

// A FIFO in the settings file's place would wait for a writer forever.
TEST_F(MainWindowTest, UnreadableSettingsFileIsReportedAtStartUp) {
    const std::string settings = (dir_.path() / "bookloom.ini").string();
    // A FIFO in the settings file's place must be refused by its type rather than opened and read.
    ASSERT_EQ(::mkfifo(settings.c_str(), 0644), 0);
    ::alarm(60);  // ends the test program, should a regression wait on the FIFO
    // alarm(0) right after cancels the timer once start-up has returned.
    open_window();
    ::alarm(0);
    // Exactly one message at start-up, made of a heading, the reason naming the file, and what the
    // program does next; it is not a question, unlike the no-file message.
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text.toStdString(),
              "The settings could not be read.\n\ncannot read settings file " + settings +
                  ": it is a FIFO, not a regular file\n\nThe program starts with its own "
                  "settings.");
    EXPECT_EQ(dialogs_.messages[0].title, "bookloom");
    EXPECT_FALSE(dialogs_.messages[0].question);
    // After the failed read the window runs on its defaults, as when no file exists.
    EXPECT_EQ(state_.style.heading_open, "<H1>");
    for (int n = 1; n <= 7; ++n) EXPECT_EQ(panel("StatusBar1", n), "") << n;
}

TEST_F(MainWindowTest, ConvertsTheSelectedBook) {
    // The fixture also copies its bookloom.ini, so the fixture's style is in force for the run.
    put_fixture_book();
    open_window();
    select_file("book.txt");
    EXPECT_EQ(child<QLineEdit>("texttoconvertTxt")->text(), "book.txt");
    child<QLineEdit>("texttoconvertTxt")->setText("typed.txt");  // nothing reads the text box

    // One queued answer for the one chapter-name prompt; with the queue empty the prompt counts as
    // cancelled, which CancelledQuestionSaysSoAndKeepsTheLastRunsPages relies on.
    dialogs_.answers = {"2"};
    click_convert();

    ASSERT_EQ(dialogs_.prompts.size(), 1u);
    EXPECT_EQ(dialogs_.prompts[0], QString::fromUtf8(kChapterNamePrompt.data()));
    EXPECT_EQ(dialogs_.prompt_titles[0], "Chapter Name");
    // The question keeps its own text; a note beside it says where the filled-in answer is from.
    EXPECT_TRUE(dialogs_.prompt_notes[0].contains("suggestion from the layout"))
        << dialogs_.prompt_notes[0].toStdString();
    EXPECT_TRUE(dialogs_.messages.empty());
    // Pages for answer "2" with the fixture book: the contents page, then one page per chapter
    // named by book and chapter number; each is then compared byte for byte with its stored copy.
    const QStringList pages = {"Contents.html", "Book1Chapter1.html", "Book1Chapter2.html",
                               "Book2Chapter3.html"};
    EXPECT_EQ(output_list(), pages);
    EXPECT_EQ(panel("StatusBar1", 1), "Conversion Compelete");
    // The busy cursor set for the run is taken off again when it ends.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    for (const QString& page : pages) {
        EXPECT_EQ(read_file(dir_.path() / page.toStdString()),
                  read_file(kFixture / "expected" / page.toStdString()))
            << page.toStdString();
    }

    // The menu command converts again, emptying the list first.
    dialogs_.answers = {"2"};
    // trigger waits for this run too; listing the same four pages again shows the list was emptied
    // rather than appended to.
    trigger("mnuconvert");
    EXPECT_EQ(output_list(), pages);
}

TEST_F(MainWindowTest, ConvertWithoutASelectedFileShowsTheMessage) {
    put_fixture_book();
    open_window();
    // A stale entry shows that Convert empties the output list before finding there is no file.
    child<QListWidget>("List1")->addItem("from before");
    click_convert();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, "Please Select a File to Open1 0\n\nNo file is selected.");
    EXPECT_EQ(dialogs_.messages[0].title, "KA?");
    EXPECT_TRUE(dialogs_.messages[0].question);
    EXPECT_TRUE(dialogs_.prompts.empty());
    EXPECT_TRUE(output_list().isEmpty());
    // Nothing is written when no book is selected.
    EXPECT_FALSE(fs::exists(dir_.path() / "Contents.html"));
}

TEST_F(MainWindowTest, CancelledQuestionSaysSoAndKeepsTheLastRunsPages) {
    put_fixture_book();
    open_window();
    select_file("book.txt");
    click_convert();  // no answer: cancelled
    // Cancelling is not an error: no message, only the status panel says so.
    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_TRUE(output_list().isEmpty());
    EXPECT_EQ(panel("StatusBar1", 1), "Conversion Cancelled");
    EXPECT_FALSE(fs::exists(dir_.path() / "Contents.html"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // After a complete run, a cancelled one leaves its pages listed and openable.
    dialogs_.answers = {"2"};
    trigger("mnuconvert");
    const QStringList pages = output_list();
    // The complete run has written four pages, which the next, cancelled run must leave listed.
    ASSERT_EQ(pages.size(), 4);
    fs::remove(dir_.path() / "Contents.html");  // shows that the cancelled run wrote nothing
    trigger("mnuconvert");
    // Three prompts in all: the first cancelled run, the complete run and this cancelled one.
    EXPECT_EQ(dialogs_.prompts.size(), 3u);
    EXPECT_EQ(output_list(), pages);
    EXPECT_EQ(panel("StatusBar1", 1), "Conversion Cancelled");
    EXPECT_FALSE(fs::exists(dir_.path() / "Contents.html"));
    EXPECT_TRUE(dialogs_.messages.empty());
    // View Contents stays enabled because the listed pages are still those of the complete run.
    EXPECT_TRUE(child<QAction>("mnuviewcontents")->isEnabled());
    trigger("mnuviewcontents");
    ASSERT_EQ(dialogs_.opened_pages.size(), 1u);
    EXPECT_EQ(dialogs_.opened_pages[0].toStdString(), (dir_.path() / "Contents.html").string());
}

TEST_F(MainWindowTest, FailedRunKeepsTheEarlierPagesListed) {
    put_fixture_book();
    // A folder in the place of Book1Chapter2.html makes writing that page fail part way through
    // the run; the pages written before it stay listed.
    fs::create_directory(dir_.path() / "Book1Chapter2.html");
    open_window();
    select_file("book.txt");
    dialogs_.answers = {"2"};
    click_convert();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    // The message text carries the page that could not be written, so only its fixed start is
    // compared.
    EXPECT_TRUE(
        dialogs_.messages[0].text.startsWith("Please Select a File to Open9 4\n\nThe page "))
        << dialogs_.messages[0].text.toStdString();
    EXPECT_EQ(output_list(), (QStringList{"Contents.html", "Book1Chapter1.html"}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindowTest, WholeBookConvertsEveryLineAndIsRemembered) {
    // CRLF line ends, a title line and two headings starting with "Stave", which the pattern typed
    // below matches.
    write_file(dir_.path() / "book.txt",
               "The Title\r\n\r\nStave One\r\n\r\nThe first text,\r\nrunning on.\r\n\r\n"
               "Stave Two\r\n\r\nThe second text,\r\nrunning on.\r\n");
    open_window();
    auto* check = child<QCheckBox>("WholeBookChk");
    auto* action = child<QAction>("mnuwholebook");
    auto* pattern = child<QLineEdit>("HeadingPatternTxt");
    EXPECT_FALSE(check->isChecked());
    // The heading pattern field is enabled only while Whole Book is on.
    EXPECT_FALSE(pattern->isEnabled());

    // The menu command and the check box are one setting, stored at once; with no settings file
    // beside the program, in the user's configuration folder.
    action->trigger();
    EXPECT_TRUE(check->isChecked());
    EXPECT_TRUE(pattern->isEnabled());
    EXPECT_EQ(read_file(user_settings()),
              "[Convert]\nWholeBook=1\nHeadingPattern=\nFormat=pages\n");
    EXPECT_FALSE(fs::exists(dir_.path() / "bookloom.ini"));
    pattern->setFocus();
    // Typed text alone is not stored; Return saves it, quoted in the file because the value ends
    // in a space that an unquoted INI value would lose.
    QTest::keyClicks(pattern, "^Stave ");
    QTest::keyClick(pattern, Qt::Key_Return);
    EXPECT_EQ(read_file(user_settings()),
              "[Convert]\nWholeBook=1\nHeadingPattern=\"^Stave \"\nFormat=pages\n");

    select_file("book.txt");
    // The prompt is answered with "0", and the fake records the suggestion it was offered, which
    // must be "0" too.
    dialogs_.answers = {"0"};
    trigger("mnuconvert");
    ASSERT_EQ(dialogs_.suggestions.size(), 1u);
    EXPECT_EQ(dialogs_.suggestions[0], "0");
    EXPECT_TRUE(dialogs_.messages.empty());
    // FrontMatter.html comes ahead of the two chapters the pattern matched, after the contents
    // page.
    EXPECT_EQ(output_list(), (QStringList{"Contents.html", "FrontMatter.html", "Book1Chapter1.html",
                                          "Book1Chapter2.html"}));
    // After the run the status bar shows what was found.
    EXPECT_TRUE(child<QLabel>("ChaptersFound")
                    ->text()
                    .startsWith("Chapters found: the Heading Pattern x 2; encoding: UTF-8"))
        << child<QLabel>("ChaptersFound")->text().toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The next start comes back with both.
    delete window_.data();
    open_window();
    EXPECT_TRUE(child<QCheckBox>("WholeBookChk")->isChecked());
    EXPECT_TRUE(child<QAction>("mnuwholebook")->isChecked());
    EXPECT_EQ(child<QLineEdit>("HeadingPatternTxt")->text(), "^Stave ");
}

TEST_F(MainWindowTest, WholeBookWithoutChaptersPointsToTheHeadingPatternField) {
    write_file(dir_.path() / "book.txt",
               "The Title\r\n\r\nSection one\r\n\r\nThe first text,\r\nrunning on.\r\n\r\n"
               "Section two\r\n\r\nThe second text,\r\nrunning on.\r\n");
    // Whole Book on with an empty pattern, so the book's "Section" headings are not found.
    write_file(dir_.path() / "bookloom.ini", "[Convert]\nWholeBook=1\nHeadingPattern=\n");
    open_window();
    select_file("book.txt");
    dialogs_.answers = {"0"};
    trigger("mnuconvert");
    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_TRUE(child<QLabel>("ChaptersFound")
                    ->text()
                    .startsWith("No chapters found: the whole book is one page; encoding: "))
        << child<QLabel>("ChaptersFound")->text().toStdString();
    // The hint comes as a notice, separate from messages, which stay empty.
    ASSERT_EQ(dialogs_.notices.size(), 1u);
    EXPECT_EQ(dialogs_.notices[0].text,
              "No chapters found, so the whole book is one page; the Heading Pattern field (a "
              "regular expression) marks the lines that head its chapters.");
    // Without chapters only the contents page and the front matter page are written.
    EXPECT_EQ(output_list(), (QStringList{"Contents.html", "FrontMatter.html"}));

    // Doing as it says splits the book, and the notice does not come again.
    auto* pattern = child<QLineEdit>("HeadingPatternTxt");
    pattern->setFocus();
    QTest::keyClicks(pattern, "^Section ");
    QTest::keyClick(pattern, Qt::Key_Return);
    dialogs_.answers = {"0"};
    trigger("mnuconvert");
    // Still one notice: the run that found chapters adds none.
    EXPECT_EQ(dialogs_.notices.size(), 1u);
    EXPECT_TRUE(child<QLabel>("ChaptersFound")
                    ->text()
                    .startsWith("Chapters found: the Heading Pattern x 2; encoding: UTF-8"))
        << child<QLabel>("ChaptersFound")->text().toStdString();
    EXPECT_EQ(output_list(), (QStringList{"Contents.html", "FrontMatter.html", "Book1Chapter1.html",
                                          "Book1Chapter2.html"}));
}

TEST_F(MainWindowTest, InvalidHeadingPatternWarnsAndWritesNothing) {
    put_fixture_book();
    // "([" does not compile as a regular expression, and it is stored in the settings the window
    // starts from.
    write_file(dir_.path() / "bookloom.ini", "[Convert]\nWholeBook=1\nHeadingPattern=([\n");
    open_window();
    select_file("book.txt");
    // A stored pattern that does not work is marked from the start.
    EXPECT_TRUE(child<QAction>("InvalidPatternMark")->isVisible());
    trigger("mnuconvert");
    // The run is refused before the chapter prompt, so no prompt is shown and no page is written.
    EXPECT_TRUE(dialogs_.prompts.empty());
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_TRUE(dialogs_.messages[0].text.contains("\"([\" is not a valid regular expression"))
        << dialogs_.messages[0].text.toStdString();
    EXPECT_FALSE(fs::exists(dir_.path() / "Contents.html"));
}

TEST_F(MainWindowTest, InvalidHeadingPatternIsMarkedWhileTypingAndNeverSaved) {
    const fs::path settings = dir_.path() / "bookloom.ini";
    write_file(settings, "[Convert]\nWholeBook=1\nHeadingPattern=^Stave\n");
    open_window();
    auto* field = child<QLineEdit>("HeadingPatternTxt");
    auto* mark = child<QAction>("InvalidPatternMark");
    // The normal tool tip is kept so the test can check it comes back once the pattern is valid
    // again.
    const QString tip = field->toolTip();
    EXPECT_FALSE(mark->isVisible());
    field->setFocus();
    field->selectAll();
    // selectAll before typing makes the keys replace the stored pattern with the invalid one.
    QTest::keyClicks(field, "([");
    EXPECT_TRUE(mark->isVisible());
    EXPECT_TRUE(field->toolTip().contains("is not a valid regular expression"))
        << field->toolTip().toStdString();
    EXPECT_EQ(field->accessibleDescription(), field->toolTip());
    QTest::keyClick(field, Qt::Key_Return);
    // Return with an invalid pattern leaves the file as it was written, without even the Format
    // key.
    EXPECT_EQ(read_file(settings), "[Convert]\nWholeBook=1\nHeadingPattern=^Stave\n");
    // Saving the other key keeps the last pattern that works.
    trigger("mnuwholebook");
    // Turning Whole Book off writes the whole section, including the last valid pattern and the
    // Format key.
    EXPECT_EQ(read_file(settings), "[Convert]\nWholeBook=0\nHeadingPattern=^Stave\nFormat=pages\n");
    // Turning Whole Book back on, so the save below shows WholeBook=1.
    trigger("mnuwholebook");

    field->selectAll();
    QTest::keyClicks(field, "^Part");
    EXPECT_FALSE(mark->isVisible());
    EXPECT_EQ(field->toolTip(), tip);
    EXPECT_EQ(field->accessibleDescription(), "");
    QTest::keyClick(field, Qt::Key_Return);
    // A valid pattern saves on Return, with no message at any point.
    EXPECT_EQ(read_file(settings), "[Convert]\nWholeBook=1\nHeadingPattern=^Part\nFormat=pages\n");
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(MainWindowTest, ClassicRunThatLeftTextOutSaysSoWithoutBlocking) {
    std::string book = "Title\r\nCHAPTER 1\r\n";
    // Title and heading plus 5100 text lines make 5102 lines; only the first 5000 take part, so
    // 102 lines (102 / 5102, about 2%) are on no page.
    for (int n = 0; n < 5100; ++n) book += "text\r\n";
    write_file(dir_.path() / "long.txt", book);
    open_window();
    select_file("long.txt");
    dialogs_.answers = {"0"};
    trigger("mnuconvert");
    EXPECT_TRUE(dialogs_.messages.empty());
    // The notice reports the left-out text without making the run fail: the status still reads as
    // complete.
    ASSERT_EQ(dialogs_.notices.size(), 1u);
    EXPECT_EQ(dialogs_.notices[0].text,
              "Only the first 5000 of the file's 5102 lines took part: 102 of its 5102 lines of "
              "text (2%) are on no page; Convert > Whole Book, or the Reading Pages format, "
              "converts the whole book, split into its real chapters.");
    EXPECT_EQ(panel("StatusBar1", 1), "Conversion Compelete");
}

TEST_F(MainWindowTest, ActivationRefreshesTheStyleValues) {
    put_fixture_book();
    open_window();
    QApplication::processEvents();  // the activation of the first showing
    // paper.jpg and White come from the fixture's settings.
    EXPECT_EQ(panel("StatusBar1", 3), "paper.jpg");
    // Changing the shared state directly does not touch the panels; they keep the old values until
    // the next activation.
    state_.style.BGColors = "Red";
    state_.style.tableimage = "new.gif";
    EXPECT_EQ(panel("StatusBar1", 2), "White");

    // A WindowActivate event sent directly makes the window refresh its panels, with no real focus
    // change needed.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(window_, &activate);
    EXPECT_EQ(panel("StatusBar1", 2), "Red");
    EXPECT_EQ(panel("StatusBar1", 5), "new.gif");

    // A conversion clears the stored body image; the panel shows it at the next activation.
    select_file("book.txt");
    dialogs_.answers = {"2"};
    trigger("mnuconvert");
    // Right after the run the panel still shows the old image, though the stored value is cleared.
    EXPECT_EQ(panel("StatusBar1", 3), "paper.jpg");
    QApplication::sendEvent(window_, &activate);
    EXPECT_EQ(panel("StatusBar1", 3), "");
}

TEST_F(MainWindowTest, EveryConvertForgetsTheStoredBodyImageWhateverItsOutcome) {
    // One case per outcome of Convert: cancelled prompt, no file selected, and a complete run.
    const struct {
        const char* name;
        bool select;
        std::deque<QString> answers;
    } cases[] = {
        {"no answer: cancelled", true, {}},
        {"no file selected: failed", false, {}},
        {"complete", true, {"2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The book stays in the folder between cases, and copying it again would throw.
        if (!fs::exists(dir_.path() / "book.txt")) put_fixture_book();
        open_window();
        // The body tag is kept to show that clearing the stored image leaves the built tag as it
        // was.
        const std::string body_tag = state_.style.body_tag;
        EXPECT_EQ(state_.style.BackgroundImage, "paper.jpg");
        if (c.select) select_file("book.txt");
        dialogs_.answers = c.answers;
        trigger("mnuconvert");
        EXPECT_EQ(state_.style.BackgroundImage, "");
        EXPECT_EQ(state_.style.body_tag, body_tag);  // the pages keep the image
        delete window_.data();
        // A fresh state makes the next case read the image from the settings file again.
        state_ = AppState();
    }
}

TEST_F(MainWindowTest, HelpAndAboutCommands) {
    open_window();
    // The help file looked for is bookloom.HLP in the program folder.
    trigger("mnucontents");
    ASSERT_EQ(dialogs_.help_files.size(), 1u);
    EXPECT_EQ(dialogs_.help_files[0].toStdString(), (dir_.path() / "bookloom.HLP").string());

    // Triggered twice, yet only one visible about box is found afterwards.
    trigger("mnuabout");
    trigger("mnuabout");
    int boxes = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<AboutBox*>(widget) && widget->isVisible()) ++boxes;
    }
    EXPECT_EQ(boxes, 1);
}

TEST_F(MainWindowTest, HelpFileOfAnInstalledProgramIsFoundInShare) {
    // The layout an installation makes: bin/ beside share/bookloom/.
    fs::create_directories(dir_.path() / "bin");
    fs::create_directories(dir_.path() / "share" / "bookloom");
    write_file(dir_.path() / "share" / "bookloom" / "bookloom.HLP", "<html></html>");
    // Built on the bin folder directly, unlike open_window, and never shown; nothing here needs it
    // visible.
    window_ =
        new MainWindow(state_, dialogs_, QString::fromStdString((dir_.path() / "bin").string()));
    // From bin/ the help file is found under the sibling share/bookloom/ folder.
    trigger("mnucontents");
    ASSERT_EQ(dialogs_.help_files.size(), 1u);
    EXPECT_EQ(dialogs_.help_files[0].toStdString(),
              (dir_.path() / "share" / "bookloom" / "bookloom.HLP").string());
}

TEST_F(MainWindowTest, OutputPagesAndTheContentsOpenInTheBrowser) {
    put_fixture_book();
    open_window();
    auto* view_contents = child<QAction>("mnuviewcontents");
    // View Contents belongs to the Convert menu.
    EXPECT_EQ(view_contents->parent(), child<QWidget>("mnuconvertmenu"));
    EXPECT_FALSE(view_contents->isEnabled());
    // Before any run the action is disabled, so triggering it opens nothing.
    trigger("mnuviewcontents");
    EXPECT_TRUE(dialogs_.opened_pages.empty());

    select_file("book.txt");
    dialogs_.answers = {"2"};
    trigger("mnuconvert");
    ASSERT_TRUE(dialogs_.messages.empty());
    EXPECT_TRUE(view_contents->isEnabled());

    // Pages open from the folder the run wrote to, wherever the folder list has moved since.
    fs::create_directory(dir_.path() / "elsewhere");
    // The folder list moves to an empty folder, yet the pages below must open from where the run
    // wrote them.
    ASSERT_TRUE(child<FolderList>("Dir1")->set_path(
        QString::fromStdString((dir_.path() / "elsewhere").string())));
    auto* list = child<QListWidget>("List1");
    ASSERT_EQ(list->count(), 4);
    // A double-click is a click followed by the double-click event.
    const QPoint at = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    // Double-clicking item 1 opens Book1Chapter1.html.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    list->setFocus();
    list->setCurrentRow(3);
    // Return on the current row, row 3, opens Book2Chapter3.html.
    QTest::keyClick(list, Qt::Key_Return);
    trigger("mnuviewcontents");
    const auto page = [this](const char* name) {
        return QString::fromStdString((dir_.path() / name).string());
    };
    // Opened in the order asked: the double-clicked page, the page chosen with Return, then the
    // contents page.
    EXPECT_EQ(dialogs_.opened_pages,
              (std::vector<QString>{page("Book1Chapter1.html"), page("Book2Chapter3.html"),
                                    page("Contents.html")}));

    // A run that wrote no contents page has none to show.
    trigger("mnuconvert");
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_FALSE(view_contents->isEnabled());
}

// What a drop from a file manager carries, and whether the window takes it.
struct DropCase {
    const char* name;
    // Paths are joined to the test folder; entries starting with "http:" are used as web addresses
    // as they stand.
    std::vector<const char*> files;  // inside the test folder; "http:" for a web address
    // Whether both the drag-enter and the drop are accepted.
    bool taken;
};

// The same fixture, run once for each DropCase given below.
class MainWindowDropTest : public MainWindowTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(MainWindowDropTest, OnlyOneTextFileIsTaken) {
    const DropCase& c = GetParam();
    fs::create_directories(dir_.path() / "library" / "shelf");
    // Books in a nested folder, a non-book beside them, a second folder's book, and start.txt so
    // the window starts on the test folder itself.
    for (const char* name : {"library/shelf/tale.txt", "library/shelf/LOUD.TXT",
                             "library/shelf/notes.md", "library/other.txt", "start.txt"}) {
        write_file(dir_.path() / name, "x");
    }
    open_window();
    QList<QUrl> urls;
    for (const char* file : c.files) {
        urls.append(
            std::string_view(file).starts_with("http:")
                ? QUrl(file)
                : QUrl::fromLocalFile(QString::fromStdString((dir_.path() / file).string())));
    }
    QMimeData data;
    data.setUrls(urls);
    const QPoint centre = window_->rect().center();

    // Drag-enter and drop carry the same data; each must be accepted or refused the same way.
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_, &enter);
    EXPECT_EQ(enter.isAccepted(), c.taken);
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_, &drop);
    EXPECT_EQ(drop.isAccepted(), c.taken);

    const QString start = QString::fromStdString(dir_.path().string());
    // A refused drop changes neither the folder list nor the file to convert.
    if (!c.taken) {
        EXPECT_EQ(child<FolderList>("Dir1")->path(), start);
        EXPECT_EQ(child<QLineEdit>("texttoconvertTxt")->text(), "");
        return;
    }
    // An accepted drop moves the lists to the book's folder, selects it, names it in the text box
    // and shows the drive that holds it.
    const fs::path book = dir_.path() / c.files.front();
    EXPECT_EQ(child<FolderList>("Dir1")->path().toStdString(), book.parent_path().string());
    EXPECT_EQ(child<FileList>("File1")->selected_name().toStdString(), book.filename().string());
    EXPECT_EQ(child<QLineEdit>("texttoconvertTxt")->text().toStdString(), book.filename().string());
    EXPECT_EQ(child<DriveList>("Drive1")->drive(),
              volume_of(QString::fromStdString(book.string()), user_volumes()));
}

// Cases cover a book, an upper-case extension, another extension, a folder, a missing file, two
// files and a web address; each test is named after its case.
INSTANTIATE_TEST_SUITE_P(
    Drops, MainWindowDropTest,
    ::testing::Values(DropCase{"TextFile", {"library/shelf/tale.txt"}, true},
                      DropCase{"CapitalExtension", {"library/shelf/LOUD.TXT"}, true},
                      DropCase{"OtherExtension", {"library/shelf/notes.md"}, false},
                      DropCase{"Folder", {"library"}, false},
                      DropCase{"MissingFile", {"library/gone.txt"}, false},
                      DropCase{"TwoFiles", {"library/shelf/tale.txt", "library/other.txt"}, false},
                      DropCase{"WebAddress", {"http://example.org/tale.txt"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, UserSettingsFolderIsWhereQtPutsThem) {
    // The command line finds the folder without Qt; both must name the same one.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    const std::string qt_set =
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toStdString();
    const std::string ours_set = user_settings_folder();
    // Without XDG_CONFIG_HOME both must fall back to the same folder under the home folder.
    qunsetenv("XDG_CONFIG_HOME");
    const std::string qt_unset =
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toStdString();
    const std::string ours_unset = user_settings_folder();
    // The variable is put back before the checks, so later tests see the environment as it was.
    qputenv("XDG_CONFIG_HOME", saved);

    EXPECT_EQ(ours_set, qt_set);
    EXPECT_EQ(ours_unset, qt_unset);
    EXPECT_EQ(ours_unset, QDir::homePath().toStdString() + "/.config/bookloom");
    // A program folder without its own settings file gets the user's file.
    EXPECT_EQ(settings_file_for(dir_.path().string()), ours_set + "/bookloom.ini");
}

TEST_F(MainWindowTest, ExitClosesOnlyTheMainWindow) {
    open_window();
    trigger("mnuabout");
    QPointer<AboutBox> about;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<AboutBox*>(widget)) about = box;
    }
    ASSERT_TRUE(about);
    trigger("mnuexit");
    // Runs the pending deferred deletions, so a window scheduled for deletion on close is gone
    // before the check.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window_.isNull());
    ASSERT_FALSE(about.isNull());
    // The about box is a window of its own and stays open after the main window closes.
    EXPECT_TRUE(about->isVisible());
}

// Pairs of the client area's controls that overlap; the frame around the book's lists holds
// them by design, and the status bars must cover nothing.
QStringList overlaps(const QWidget* client) {
    // Each pair of direct children is tested once (b starts after a); Image1, the frame, is
    // skipped in every pair.
    QStringList found;
    const auto controls = client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (qsizetype a = 0; a < controls.size(); ++a) {
        for (qsizetype b = a + 1; b < controls.size(); ++b) {
            const QWidget* first = controls[a];
            const QWidget* second = controls[b];
            if (first->objectName() == "Image1" || second->objectName() == "Image1") continue;
            if (first->geometry().intersects(second->geometry())) {
                found.append(first->objectName() + " and " + second->objectName());
            }
        }
    }
    return found;
}

TEST_F(MainWindowTest, ListsTakeTheRoomAndTheDesignSizeIsTheLeast) {
    open_window();
    const QSize design = window_->size();
    auto* client = window_->centralWidget();
    EXPECT_TRUE(overlaps(client).isEmpty()) << overlaps(client).join(", ").toStdString();
    const auto geometry = [this](const char* name) { return child<QWidget>(name)->geometry(); };
    const QRect output = geometry("List1");
    const QRect folders = geometry("Dir1");
    const QRect books = geometry("File1");
    const QRect convert = geometry("Command7");
    const QRect pattern = geometry("HeadingPatternTxt");

    // 200 extra pixels of width go 50 to the folder list, 50 to the book list (which also moves
    // right 50) and 100 to the output list (which moves right 100); all three gain the 120 extra
    // pixels of height.
    window_->resize(design.width() + 200, design.height() + 120);
    QApplication::processEvents();
    EXPECT_EQ(geometry("List1"), output.adjusted(100, 0, 200, 120));
    EXPECT_EQ(geometry("Dir1"), folders.adjusted(0, 0, 50, 120));
    EXPECT_EQ(geometry("File1"), books.adjusted(50, 0, 100, 120));
    // The convert button and the pattern field keep their size and move right with the output
    // list's left edge.
    EXPECT_EQ(geometry("Command7"), convert.translated(100, 0));
    EXPECT_EQ(geometry("HeadingPatternTxt"), pattern.translated(100, 0));
    EXPECT_TRUE(overlaps(client).isEmpty()) << overlaps(client).join(", ").toStdString();
    const QRect values = geometry("StatusBar1");
    const QRect captions = geometry("StatusBar2");
    // Both status bars span the full client width, stacked at the bottom: values last, captions
    // right above them.
    EXPECT_EQ(values.bottom(), client->height() - 1);
    EXPECT_EQ(values.width(), client->width());
    EXPECT_EQ(captions.bottom() + 1, values.top());
    EXPECT_EQ(captions.width(), client->width());
    for (const char* bar : {"StatusBar1", "StatusBar2"}) {
        EXPECT_EQ(child<QWidget>(bar)->findChild<QLabel*>("Panel7")->geometry().right(),
                  client->width() - 1)
            << bar;
    }

    // Shrinking stops at the design size, where nothing overlaps.
    window_->resize(design.width() / 2, design.height() / 2);
    QApplication::processEvents();
    // The window cannot shrink below the size it opened at, and the layout there is as before.
    EXPECT_EQ(window_->size(), design);
    EXPECT_EQ(geometry("List1"), output);
    EXPECT_TRUE(overlaps(client).isEmpty()) << overlaps(client).join(", ").toStdString();
}

TEST_F(MainWindowTest, TheWindowComesBackAtTheSizeItClosedWith) {
    open_window();
    const QSize design = window_->size();
    // Closing at the size it opened with stores nothing.
    trigger("mnuexit");
    // No [Window] section is written when nothing changed, so no user settings file appears.
    EXPECT_FALSE(fs::exists(user_settings()));

    open_window();
    window_->resize(design + QSize(40, 50));
    trigger("mnuexit");
    // Closing at a new size stores it in the user's settings.
    EXPECT_TRUE(read_file(user_settings()).starts_with("[Window]\nWidth="))
        << read_file(user_settings());
    open_window();
    EXPECT_EQ(window_->size(), design + QSize(40, 50));
    EXPECT_FALSE(window_->isMaximized());
    delete window_.data();

    // No larger than the screen (the offscreen one is 800 x 600 pixels), however large the stored
    // size: one past what the pixel arithmetic holds is cut before it, not overflowed.
    for (const char* stored : {"Width=90000\nHeight=90000\n", "Width=22369622\nHeight=90000\n",
                               "Width=2147483647\nHeight=99999999999999\n"}) {
        SCOPED_TRACE(stored);
        write_file(user_settings(), std::string("[Window]\n") + stored);
        open_window();
        // The stored sizes are cut to the screen's available area, even where width or height is
        // too large for int pixel arithmetic.
        EXPECT_EQ(window_->size(), window_->screen()->availableGeometry().size());
        delete window_.data();
    }

    // A stored size the design does not fit in, or one that is no size, gives the design size.
    for (const char* stored :
         {"Width=100\nHeight=100\n", "Width=wide\nHeight=9000\n", "Width=-9000\nHeight=9000\n"}) {
        SCOPED_TRACE(stored);
        write_file(user_settings(), std::string("[Window]\n") + stored);
        open_window();
        // Too small, not a number, or negative: each falls back to the design size.
        EXPECT_EQ(window_->size(), design);
        delete window_.data();
    }
}

TEST_F(MainWindowTest, UnreadableDriveWarnsAndGoesBack) {
    open_window();
    auto* drives = child<DriveList>("Drive1");
    // Two volumes, one of which does not exist.
    drives->set_volumes({"/", "/no-such-volume"});
    drives->show_drive_of("/");
    const QString folder = child<FolderList>("Dir1")->path();
    QSignalSpy chosen(drives, &DriveList::drive_chosen);
    drives->setCurrentIndex(1);
    // activated is emitted by hand because setCurrentIndex alone does not emit it; it is the
    // user-choice signal the drive list answers.
    emit drives->activated(1);
    ASSERT_EQ(chosen.count(), 1);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_TRUE(dialogs_.messages[0].text.contains("/no-such-volume"));
    // After the warning the drive list goes back to "/" and the folder list keeps its folder.
    EXPECT_EQ(drives->drive(), "/");
    EXPECT_EQ(child<FolderList>("Dir1")->path(), folder);
}

// A name shown in "File to Convert" is always one of the current folder's books.
TEST_F(MainWindowTest, OpeningAFolderClearsTheFileToConvert) {
    fs::create_directories(dir_.path() / "books" / "empty");
    write_file(dir_.path() / "books" / "inner.txt", "x");
    write_file(dir_.path() / "books" / "outer.txt", "CHAPTER 1\r\ntext\r\n");
    put_fixture_book();
    open_window();
    select_file("book.txt");
    auto* folders = child<FolderList>("Dir1");
    // Finds the one folder item whose text ends with the name and emits itemActivated as a
    // double-click would.
    const auto open_folder = [&](const char* name) {
        const auto items = folders->findItems(name, Qt::MatchEndsWith);
        ASSERT_EQ(items.size(), 1) << name;
        emit folders->itemActivated(items.front());
    };
    open_folder("books");
    EXPECT_EQ(folders->path().toStdString(), (dir_.path() / "books").string());
    auto* files = child<FileList>("File1");
    ASSERT_EQ(files->count(), 2);
    // Opening a folder leaves no book selected, even though the new folder holds two.
    EXPECT_EQ(files->selected_name(), "");
    EXPECT_EQ(child<QLineEdit>("texttoconvertTxt")->text(), "");

    select_file("outer.txt");
    open_folder("empty");
    // The empty folder has no books, so the earlier selection cannot carry over.
    EXPECT_EQ(files->count(), 0);
    EXPECT_EQ(child<QLineEdit>("texttoconvertTxt")->text(), "");
    // Convert asks for a file instead of converting one from elsewhere.
    dialogs_.answers = {"0"};
    trigger("mnuconvert");
    // Convert stops at the no-file message without prompting or writing in either folder.
    EXPECT_TRUE(dialogs_.prompts.empty());
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, "Please Select a File to Open1 0\n\nNo file is selected.");
    EXPECT_FALSE(fs::exists(dir_.path() / "books" / "Contents.html"));
    EXPECT_FALSE(fs::exists(dir_.path() / "books" / "empty" / "Contents.html"));
}

TEST_F(MainWindowTest, ControlsCanBeNamedAndFollowTheFocusOrder) {
    open_window();
    // Screen readers get names for the lists and the text box, and a value panel is described by
    // its caption.
    EXPECT_EQ(child<QWidget>("List1")->accessibleName(), "HTML Output Files");
    EXPECT_EQ(child<QWidget>("texttoconvertTxt")->accessibleName(), "File to Convert");
    EXPECT_EQ(child<QWidget>("File1")->accessibleName(), "Text Files");
    auto* values = child<QWidget>("StatusBar1");
    EXPECT_EQ(values->findChild<QLabel*>("Panel2")->accessibleDescription(),
              "Body Background Color");

    // Column by column, top to bottom.
    const char* order[] = {"Drive1",    "Dir1",         "File1",
                           "Command5",  "Command6",     "Command1",
                           "FormatCmb", "EncodingCmb",  "texttoconvertTxt",
                           "Command7",  "WholeBookChk", "HeadingPatternTxt",
                           "List1"};
    child<QCheckBox>("WholeBookChk")->setChecked(true);  // the pattern field takes the focus then
    // Walks the focus chain from each control, skipping widgets that take no focus, and requires
    // the next one in the order.
    for (std::size_t n = 0; n + 1 < std::size(order); ++n) {
        QWidget* next = child<QWidget>(order[n])->nextInFocusChain();
        while (next && next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
        EXPECT_EQ(next, child<QWidget>(order[n + 1])) << order[n];
    }
    for (const char* name : {"Command5", "Command6", "Command1"}) {
        EXPECT_TRUE(child<QWidget>(name)->isEnabled()) << name;
    }
}

// Every command of the window can be reached from the keyboard.
TEST_F(MainWindowTest, KeysReachTheCommands) {
    put_fixture_book();
    open_window();
    // Key shortcuts reach the window only while it is active.
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    select_file("book.txt");
    const auto top_level_named = [](const char* name) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == name && widget->isVisible()) return true;
        }
        return false;
    };
    struct Case {
        const char* name;
        QKeyCombination key;
        std::function<bool()> done;
    };
    // Order matters: the prompt counts 1, 2 and 3 add up across the three converting cases, Whole
    // Book is on before the pattern field is focused, and Ctrl+Q comes last because it hides the
    // window.
    const Case cases[] = {
        {"F5 converts", Qt::Key_F5,
         [&] { return dialogs_.prompts.size() == 1 && !window_->converting(); }},
        {"Ctrl+Return converts", Qt::CTRL | Qt::Key_Return,
         [&] { return dialogs_.prompts.size() == 2 && !window_->converting(); }},
        {"F1 opens the help", Qt::Key_F1, [&] { return dialogs_.help_files.size() == 1; }},
        {"Ctrl+O opens a book", Qt::CTRL | Qt::Key_O,
         [&] { return dialogs_.book_dialog_folders.size() == 1; }},
        {"Alt+B opens Body", Qt::ALT | Qt::Key_B, [&] { return top_level_named("Form3"); }},
        {"Alt+A opens Table", Qt::ALT | Qt::Key_A, [&] { return top_level_named("Form4"); }},
        {"Alt+W turns Whole Book on", Qt::ALT | Qt::Key_W,
         [&] { return child<QCheckBox>("WholeBookChk")->isChecked(); }},
        {"Alt+P goes to the pattern", Qt::ALT | Qt::Key_P,
         [&] { return window_->focusWidget() == child<QWidget>("HeadingPatternTxt"); }},
        {"Ctrl+Return in the pattern field converts", Qt::CTRL | Qt::Key_Return,
         [&] { return dialogs_.prompts.size() == 3 && !window_->converting(); }},
        {"Ctrl+Q closes the window", Qt::CTRL | Qt::Key_Q, [&] { return !window_->isVisible(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
        // Keys go to the focused widget when there is one, as a user's key press would.
        QTest::keyClick(window_->focusWidget() ? window_->focusWidget() : window_.data(),
                        c.key.key(), c.key.keyboardModifiers());
        // An access key presses its button as a click shown on screen: a moment later.
        EXPECT_TRUE(QTest::qWaitFor(c.done, 2000));
    }
    // The book dialog opens on the folder the window is showing.
    EXPECT_EQ(dialogs_.book_dialog_folders[0].toStdString(), dir_.path().string());
}

// Every button, check box and menu has an access key; only buttons of one caption share one.
TEST_F(MainWindowTest, EveryButtonAndMenuHasItsOwnAccessKey) {
    open_window();
    QStringList captions;
    for (const QPushButton* button : window_->findChildren<QPushButton*>()) {
        captions.append(button->text());
    }
    // Menu titles of the menu bar are checked as well as every button and check box.
    for (const QCheckBox* box : window_->findChildren<QCheckBox*>()) captions.append(box->text());
    for (const QAction* menu : window_->menuBar()->actions()) captions.append(menu->text());
    std::map<QChar, QString> keys;
    for (const QString& caption : captions) {
        const qsizetype mark = caption.indexOf('&');
        // Each caption must have an '&' followed by a character, which is the access key.
        ASSERT_TRUE(mark >= 0 && mark + 1 < caption.size()) << caption.toStdString();
        const QChar key = caption[mark + 1].toLower();
        // Keys are compared lower-cased, so "&A" and "&a" count as the same key.
        const auto [taken, fresh] = keys.emplace(key, caption);
        EXPECT_TRUE(fresh) << caption.toStdString() << " and " << taken->second.toStdString();
    }
}

// File > Open selects the chosen book with its drive and folder; what cannot be converted is
// refused with a message.
TEST_F(MainWindowTest, OpenSelectsTheChosenBook) {
    fs::create_directories(dir_.path() / "shelf");
    write_file(dir_.path() / "shelf" / "tale.txt", "x");
    write_file(dir_.path() / "shelf" / "notes.md", "x");
    write_file(dir_.path() / "start.txt", "x");
    open_window();
    const auto path = [this](const char* name) {
        return QString::fromStdString((dir_.path() / name).string());
    };
    // Three answers: a book, a file that is no book, then an empty name meaning the dialog was
    // cancelled.
    dialogs_.books = {path("shelf/tale.txt"), path("shelf/notes.md"), {}};
    trigger("mnuopen");
    EXPECT_EQ(child<FolderList>("Dir1")->path(), path("shelf"));
    EXPECT_EQ(child<FileList>("File1")->selected_name(), "tale.txt");
    EXPECT_EQ(child<QLineEdit>("texttoconvertTxt")->text(), "tale.txt");
    EXPECT_TRUE(dialogs_.messages.empty());

    trigger("mnuopen");
    // The refused file is named in the message, and the selection made before is kept.
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_TRUE(dialogs_.messages[0].text.contains(path("shelf/notes.md")))
        << dialogs_.messages[0].text.toStdString();
    trigger("mnuopen");  // cancelled
    EXPECT_EQ(dialogs_.messages.size(), 1u);
    // Each dialog opens on the folder the list shows: the start folder first, then the book's
    // folder.
    EXPECT_EQ(dialogs_.book_dialog_folders,
              (std::vector<QString>{QString::fromStdString(dir_.path().string()), path("shelf"),
                                    path("shelf")}));

    // A book named when the program starts is opened the same way, without the dialog.
    window_->open_book(path("start.txt"));
    // open_book selects a named book without the dialog, and a missing file gets a message naming
    // it.
    EXPECT_EQ(child<FileList>("File1")->selected_name(), "start.txt");
    window_->open_book(path("shelf/missing.txt"));
    ASSERT_EQ(dialogs_.messages.size(), 2u);
    EXPECT_TRUE(dialogs_.messages[1].text.contains(path("shelf/missing.txt")));
    EXPECT_EQ(dialogs_.book_dialog_folders.size(), 3u);
}

}  // namespace
}  // namespace bookloom

namespace bookloom {
namespace {

TEST_F(MainWindowTest, EpubFormatWritesOneBookThatOpensInItsApplication) {
    write_file(dir_.path() / "book.txt",
               "The Title\r\n\r\nStave One\r\n\r\nThe first text,\r\nrunning on.\r\n\r\n"
               "Stave Two\r\n\r\nThe second text,\r\nrunning on.\r\n");
    open_window();
    // Reading Pages is the default format, with the pattern field off while Whole Book is off.
    EXPECT_TRUE(child<QAction>("mnuformatpages")->isChecked());
    EXPECT_FALSE(child<QLineEdit>("HeadingPatternTxt")->isEnabled());
    trigger("mnuformatepub");
    // An EPUB is a whole-book conversion: the heading pattern applies.
    EXPECT_TRUE(child<QLineEdit>("HeadingPatternTxt")->isEnabled());
    EXPECT_TRUE(child<QAction>("mnuformatepub")->isChecked());
    EXPECT_FALSE(child<QAction>("mnuformatpages")->isChecked());
    EXPECT_EQ(read_file(user_settings()), "[Convert]\nWholeBook=0\nHeadingPattern=\nFormat=epub\n");

    // An EPUB is made of the whole book, with Whole Book off too.
    select_file("book.txt");
    dialogs_.answers = {"0"};
    trigger("mnuconvert");
    EXPECT_TRUE(dialogs_.messages.empty());
    // A single book.epub is written in place of HTML pages, so there is no contents page to view.
    EXPECT_EQ(output_list(), QStringList{"book.epub"});
    EXPECT_TRUE(fs::is_regular_file(dir_.path() / "book.epub"));
    EXPECT_FALSE(fs::exists(dir_.path() / "Contents.html"));
    EXPECT_FALSE(child<QAction>("mnuviewcontents")->isEnabled());

    auto* list = child<QListWidget>("List1");
    // Activating the list item hands the EPUB file to the page opener.
    emit list->itemActivated(list->item(0));
    ASSERT_EQ(dialogs_.opened_pages.size(), 1u);
    EXPECT_TRUE(dialogs_.opened_pages[0].endsWith("/book.epub"));

    // The next start comes back with the format.
    delete window_.data();
    open_window();
    EXPECT_TRUE(child<QAction>("mnuformatepub")->isChecked());
    // Switching to Reading format saves, and the [Recent] section now follows [Convert].
    trigger("mnuformatreading");
    // The books converted last follow in their own section.
    EXPECT_TRUE(read_file(user_settings())
                    .starts_with("[Convert]\nWholeBook=0\nHeadingPattern=\nFormat=reading\n\n"
                                 "[Recent]\n"))
        << read_file(user_settings());
    dialogs_.answers = {"0"};
    select_file("book.txt");
    trigger("mnuconvert");
    // Reading format adds a style sheet, bookloom.css, ahead of the pages.
    EXPECT_EQ(output_list(), (QStringList{"bookloom.css", "Contents.html", "FrontMatter.html",
                                          "Book1Chapter1.html", "Book1Chapter2.html"}));
}

}  // namespace
}  // namespace bookloom
