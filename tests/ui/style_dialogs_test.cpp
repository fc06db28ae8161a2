// The style dialogs as the main window opens them, and a whole run: styles chosen in all three
// dialogs, a conversion, and the saved choices coming back at the next start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include "temp_dir.h"
#include "ui/app_state.h"
#include "ui/fake_dialogs.h"
#include "ui/file_lists.h"
#include "ui/main_window.h"
#include "ui/windows.h"

namespace bookloom {
namespace {

namespace fs = std::filesystem;
using testing::read_file;

// Only book.txt is taken from this fixture folder; SetUp copies it into each test's own temporary
// folder.
const fs::path kFixture = fs::path(BOOKLOOM_TEST_DATA) / "two_books";

// Hidden top-level widgets are skipped, so a dialog that has closed but is not yet deleted does
// not count as open.
QList<QWidget*> windows_named(const QString& name) {
    QList<QWidget*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name && widget->isVisible()) found.append(widget);
    }
    return found;
}

// This expects exactly one match. With none, value(0) returns a null pointer, which callers check
// with ASSERT_NE.
QWidget* window_named(const QString& name) {
    const auto found = windows_named(name);
    EXPECT_EQ(found.size(), 1) << name.toStdString();
    return found.value(0);
}

// A null window or a missing child records a failure and returns nullptr instead of calling
// findChild on nothing.
template <typename T = QWidget>
T* child(QWidget* window, const char* name) {
    T* found = window ? window->findChild<T*>(name) : nullptr;
    EXPECT_NE(found, nullptr) << name;
    return found;
}

void click(QWidget* window, const char* name) {
    QTest::mouseClick(child<QPushButton>(window, name), Qt::LeftButton);
}

// setCurrentIndex alone does not emit activated, which Qt sends only on user choice, so the signal
// is emitted by hand. ASSERT_GE returns early when the entry is missing.
void choose(QWidget* window, const char* list_name, const QString& entry) {
    auto* list = child<QComboBox>(window, list_name);
    const int index = list->findText(entry);
    ASSERT_GE(index, 0) << entry.toStdString();
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// Radio buttons are matched by their caption text, because the test knows the options only by what
// they show.
QRadioButton* option(QWidget* window, const QString& caption) {
    for (auto* button : window->findChildren<QRadioButton*>()) {
        if (button->text() == caption) return button;
    }
    ADD_FAILURE() << "no option " << caption.toStdString();
    return nullptr;
}

class StyleDialogsTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::copy_file(kFixture / "book.txt", dir_.path() / "book.txt"); }
    // The default Browse function returns an empty string, meaning no picture is picked.
    void open_window(
        AppState& state, BrowseFunction browse = [](QWidget*) { return std::string(); }) {
        window_ = new MainWindow(state, dialogs_, folder(), std::move(browse));
        window_->show();
    }
    // Dialogs named Form3, Form4 and Form5 can outlive the main window, as
    // DialogsKeepWorkingAfterTheMainWindowCloses shows. They are cleared here so they cannot leak
    // into the next test.
    void TearDown() override {
        delete window_.data();
        testing::delete_windows([](QWidget* widget) {
            return QStringList{"Form3", "Form4", "Form5"}.contains(widget->objectName());
        });
    }
    QString folder() const { return QString::fromStdString(dir_.path().string()); }
    // This fires the menu action found by its object name, as choosing it from the menu would.
    void trigger(const char* action) { window_->findChild<QAction*>(action)->trigger(); }
    // Status bar panels are found by the names Panel1, Panel2 and so on inside StatusBar1.
    QString panel(int number) const {
        return window_->findChild<QWidget*>("StatusBar1")
            ->findChild<QLabel*>(QString("Panel%1").arg(number))
            ->text();
    }

    testing::TempDir dir_;
    AppState state_;
    testing::FakeDialogs dialogs_;
    // A QPointer turns null once the window deletes itself after close, so TearDown's delete is
    // then a harmless delete of null.
    QPointer<MainWindow> window_;
};

// The button opens each form at the main window's position. The matching menu item must then reuse
// that same window rather than open a second one.
TEST_F(StyleDialogsTest, EachDialogOpensOnceOnTheMainWindowsCorner) {
    open_window(state_);
    window_->move(140, 90);
    const struct {
        const char* button;
        const char* menu;
        const char* form;
    } commands[] = {{"Command5", "mnubody", "Form3"},
                    {"Command6", "mnutable", "Form4"},
                    {"Command1", "mnufont", "Form5"}};
    for (const auto& command : commands) {
        click(window_, command.button);
        QWidget* dialog = window_named(command.form);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->pos(), window_->pos()) << command.form;
        trigger(command.menu);
        EXPECT_EQ(windows_named(command.form).size(), 1) << command.form;
        EXPECT_EQ(window_named(command.form), dialog);
    }
}

TEST_F(StyleDialogsTest, FontsButtonShowsTheHourglassOnlyWhileTheDialogLoads) {
    open_window(state_);
    click(window_, "Command1");
    EXPECT_NE(window_named("Form5"), nullptr);
    // A null override cursor after the click means any busy cursor was removed once the dialog had
    // loaded.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    click(window_, "Command1");  // open already: brought to the front
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(windows_named("Form5").size(), 1);
}

TEST_F(StyleDialogsTest, ConfirmedValuesReachTheStatusBarAtTheNextActivation) {
    open_window(state_);
    click(window_, "Command5");
    QWidget* body = window_named("Form3");
    choose(body, "BackgroundColor", "Teal");
    child<QLineEdit>(body, "BackgroundImage")->setText("paper.jpg");
    click(body, "Command1");
    // OK stores the values, but the status bar shows nothing until the main window is activated
    // again. The event is sent by hand to stand for that return.
    EXPECT_EQ(panel(2), "");
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(window_, &activate);
    EXPECT_EQ(panel(2), "Teal");
    EXPECT_EQ(panel(3), "paper.jpg");
}

TEST_F(StyleDialogsTest, DialogsKeepWorkingAfterTheMainWindowCloses) {
    open_window(state_);
    click(window_, "Command6");
    QPointer<QWidget> table = window_named("Form4");
    window_->close();
    // close() only schedules deletion; flushing DeferredDelete events makes it happen now, so the
    // QPointer can be checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(window_.isNull());
    ASSERT_FALSE(table.isNull());
    child<QComboBox>(table, "Combo1")->setEditText("70");
    click(table, "Command1");
    // The table dialog still writes to the shared AppState after the main window is gone.
    EXPECT_EQ(state_.style.tablewidth, "70");
}

TEST_F(StyleDialogsTest, StylesChosenInAllThreeDialogsReachThePagesAndComeBack) {
    open_window(state_);

    click(window_, "Command5");
    QWidget* body = window_named("Form3");
    choose(body, "BackgroundColor", "Silver");
    choose(body, "LinkColor", "Navy");
    child<QLineEdit>(body, "lMarginTxt")->setText("20");
    // Ticking each dialog's save box is what lets the choices come back at the next start, checked
    // at the end of this test.
    child<QCheckBox>(body, "SaveSettingsChk")->setChecked(true);
    click(body, "Command1");

    click(window_, "Command6");
    QWidget* table = window_named("Form4");
    child<QLineEdit>(table, "Text1")->setText("#FFFFCC");
    choose(table, "Combo1", "80");
    // The border box is left empty; the expected tag shows it becomes "0".
    child<QLineEdit>(table, "Text2")->setText("");
    child<QCheckBox>(table, "SSChk")->setChecked(true);
    click(table, "Command1");

    click(window_, "Command1");
    QWidget* font = window_named("Form5");
    child<QComboBox>(font, "Head1stFontCmb")->setEditText("Georgia");
    child<QComboBox>(font, "Head2ndFontCmb")->setEditText("serif");
    child<QComboBox>(font, "FirstFontCmb")->setEditText("Verdana");
    child<QComboBox>(font, "SecondFontCmb")->setEditText("sans-serif");
    // The H2 heading option and the +1 size show up below as <H2> and size = +1.
    QTest::mouseClick(option(font, "H2"), Qt::LeftButton);
    QTest::mouseClick(option(font, "+1"), Qt::LeftButton);
    child<QCheckBox>(font, "ssChk")->setChecked(true);
    click(font, "Command3");

    auto* files = window_->findChild<FileList*>("File1");
    files->setCurrentItem(files->findItems("book.txt", Qt::MatchExactly).front());
    // This queues the answer the fake dialogs give if the conversion asks a question.
    dialogs_.answers = {"2"};
    click(window_, "Command7");
    // The conversion runs in the background. The test waits up to 60 s for converting() to go
    // false, then processEvents delivers what the run posted last before messages are checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->converting(); }, 60000));
    QCoreApplication::processEvents();
    // An empty message list means the conversion reported nothing; otherwise the first message's
    // text is printed.
    ASSERT_TRUE(dialogs_.messages.empty()) << dialogs_.messages[0].text.toStdString();

    const std::string body_tag =
        "<body background =\"\" bgcolor = \"Silver\" text = \"\" link = \"Navy\" vlink = \"\" "
        "alink = \"\" leftmargin = \"20\" topmargin = \"\">";
    const std::string table_tag =
        "<table background = \"\" bgcolor = \"#FFFFCC\" border = \"0\" cellspacing = \"0\" "
        "cellpadding = \"0\" width = \"80%\">";
    // Both the contents page and a chapter page must carry every tag, each followed by CRLF.
    for (const char* page : {"Contents.html", "Book1Chapter2.html"}) {
        const std::string text = read_file(dir_.path() / page);
        // Heading fonts are joined as "Georgia,serif"; text fonts carry the chosen size.
        for (const std::string& tag :
             {body_tag, "<center>" + table_tag,
              std::string("<font face = \"Georgia,serif\" color = \"\">"),
              std::string("<font face = \"Verdana,sans-serif\" size = +1>")}) {
            EXPECT_NE(text.find(tag + "\r\n"), std::string::npos) << page << ": " << tag;
        }
    }
    EXPECT_NE(read_file(dir_.path() / "Book1Chapter2.html").find("<H2>The Storm</H2>"),
              std::string::npos);

    // The next start reads the saved choices back.
    window_->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A fresh AppState proves the values are read back from the saved settings and not kept in
    // memory.
    AppState next;
    open_window(next);
    EXPECT_EQ(next.style.BGColors, "Silver");
    EXPECT_EQ(next.style.Bglink, "Navy");
    // Border and spacing were saved as "0" even though the border box was empty.
    EXPECT_EQ(next.style.tableborder, "0");
    EXPECT_EQ(next.style.tablespacing, "0");
    EXPECT_EQ(next.style.Head1stFont, "Georgia");
    EXPECT_EQ(next.style.heading_open, "<H2>");
    EXPECT_EQ(next.style.text_font_tag, "<font face = \"Verdana,sans-serif\" size = +1>");
    EXPECT_EQ(next.style.body_tag, body_tag);
    // Panel 4 shows the table colour read back at the new start.
    EXPECT_EQ(panel(4), "#FFFFCC");
}

// A picture picked in Browse outside the book's folder reaches the reading pages (carried beside
// them) and the EPUB (inside it), run after run; classic pages name it alone, as always.
TEST_F(StyleDialogsTest, PicturePickedElsewhereReachesReadingPagesAndEpubEveryRun) {
    testing::TempDir pictures;
    const fs::path picture = pictures.path() / "sky.gif";
    // The length 13 is given explicitly so the zero bytes inside the literal are kept rather than
    // ending the string.
    const std::string gif("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 13);
    testing::write_file(picture, gif);
    open_window(state_, [&](QWidget*) { return picture.string(); });

    click(window_, "Command5");
    QWidget* body = window_named("Form3");
    click(body, "Command3");
    EXPECT_EQ(child<QLineEdit>(body, "BackgroundImage")->text(), "sky.gif");
    click(body, "Command1");
    EXPECT_EQ(state_.style.BackgroundImage, "sky.gif");

    auto* files = window_->findChild<FileList*>("File1");
    files->setCurrentItem(files->findItems("book.txt", Qt::MatchExactly).front());
    choose(window_, "FormatCmb", "Reading Pages");
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        // Removing the carried copy before each run proves the second run copies the picture again
        // too.
        fs::remove(dir_.path() / "sky.gif");
        dialogs_.answers = {"2"};
        click(window_, "Command7");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->converting(); }, 60000));
        QCoreApplication::processEvents();
        ASSERT_TRUE(dialogs_.messages.empty()) << dialogs_.messages[0].text.toStdString();
        // The stylesheet names the picture by its bare file name, matching the copy placed beside
        // the pages.
        EXPECT_NE(read_file(dir_.path() / "bookloom.css").find("url(\"sky.gif\")"),
                  std::string::npos);
        EXPECT_EQ(read_file(dir_.path() / "sky.gif"), gif);
    }
    // The classic Convert forgot the stored name; the picture the reading pages carry stays.
    EXPECT_EQ(state_.style.BackgroundImage, "");

    choose(window_, "FormatCmb", "EPUB Book");
    dialogs_.answers = {"2"};
    click(window_, "Command7");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->converting(); }, 60000));
    QCoreApplication::processEvents();
    ASSERT_TRUE(dialogs_.messages.empty()) << dialogs_.messages[0].text.toStdString();
    const std::string epub = read_file(dir_.path() / "book.epub");
    // The EPUB file's raw bytes are searched for the picture's path inside the archive.
    EXPECT_NE(epub.find("images/sky.gif"), std::string::npos);
}

}  // namespace
}  // namespace bookloom
