// The real modal boxes: the question box, and the warning for a page that cannot be shown.
#include "ui/dialog_services.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "temp_dir.h"

namespace bookloom {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

// Runs `act` on the modal box that `show` opens, once it is up; `show` returns when it has closed.
// False when no box opened.
bool with_modal_box(const std::function<void()>& show, const std::function<void(QWidget*)>& act) {
    // Polls every 10 ms from a timer, because show blocks inside the box's own event loop, and
    // that loop still runs the timer.
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr) return;
        // The timer is stopped before act runs, so act runs only once, even when its key presses
        // process events while the box is still up.
        poll.stop();
        seen = true;
        act(box);
    });
    poll.start();
    show();
    // Stays false when show returned without any modal widget ever appearing.
    return seen;
}

const QString kPrompt = QStringLiteral("Where is the name? Enter 0 for the same line");
const QString kNote = QStringLiteral("The number filled in is a suggestion.");

TEST(QuestionBox, ShowsThePromptAndTheNoteAndOnlyCancelGivesNothing) {
    QtDialogServices dialogs;
    const auto ask = [&](const std::function<void(QWidget*)>& act) {
        // Starts with a value that no case expects, so each check sees what input_box actually
        // returned.
        QString answer = QStringLiteral("unset");
        EXPECT_TRUE(with_modal_box(
            [&] { answer = dialogs.input_box(nullptr, kPrompt, "Chapter Name", "2", kNote); },
            act));
        return answer;
    };
    // The box's parts are looked up by object name: answer, prompt and note.
    const auto answer_field = [](QWidget* box) { return box->findChild<QLineEdit*>("answer"); };

    // Return takes the suggestion; the question keeps its own text, the note stands apart.
    EXPECT_EQ(ask([&](QWidget* box) {
                  EXPECT_EQ(box->windowTitle(), "Chapter Name");
                  EXPECT_EQ(box->findChild<QLabel*>("prompt")->text(), kPrompt);
                  EXPECT_EQ(box->findChild<QLabel*>("note")->text(), kNote);
                  EXPECT_EQ(answer_field(box)->accessibleDescription(), kNote);
                  // The suggestion starts selected, so typing replaces it. In the next case,
                  // typing 3 gives 3, not 23.
                  EXPECT_EQ(answer_field(box)->selectedText(), "2");
                  QTest::keyClick(answer_field(box), Qt::Key_Return);
              }),
              "2");
    EXPECT_EQ(ask([&](QWidget* box) {
                  QTest::keyClicks(answer_field(box), "3");
                  QTest::keyClick(answer_field(box), Qt::Key_Return);
              }),
              "3");
    // Escape cancels, and a cancel comes back as the empty string.
    EXPECT_EQ(ask([&](QWidget* box) { QTest::keyClick(answer_field(box), Qt::Key_Escape); }), "");

    // An emptied field cannot be confirmed: the empty answer means cancelled.
    EXPECT_EQ(ask([&](QWidget* box) {
                  QLineEdit* field = answer_field(box);
                  // Backspace deletes the selected suggestion, which leaves the field empty.
                  QTest::keyClick(field, Qt::Key_Backspace);
                  auto* ok = box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
                  EXPECT_FALSE(ok->isEnabled());
                  QTest::keyClick(field, Qt::Key_Return);
                  // Return on the empty field leaves the box open, because OK is disabled.
                  EXPECT_TRUE(box->isVisible());
                  QTest::keyClicks(field, "1");
                  EXPECT_TRUE(ok->isEnabled());
                  QTest::keyClick(field, Qt::Key_Return);
              }),
              "1");
}

TEST(QuestionBox, WithoutANoteShowsOnlyThePrompt) {
    QtDialogServices dialogs;
    EXPECT_TRUE(with_modal_box([&] { (void)dialogs.input_box(nullptr, kPrompt, "Title", "0"); },
                               [](QWidget* box) {
                                   EXPECT_EQ(box->findChild<QLabel*>("note"), nullptr);
                                   // There is nothing to answer, so the box is closed by rejecting
                                   // it.
                                   static_cast<QDialog*>(box)->reject();
                               }));
}

// The warning text of the message box `show` opens, which is then closed; empty without one.
QString warning_of(const std::function<void()>& show) {
    QString text;
    with_modal_box(show, [&](QWidget* box) {
        auto* message = qobject_cast<QMessageBox*>(box);
        // An ASSERT here returns only from this lambda; the returned text then stays empty.
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->icon(), QMessageBox::Warning);
        text = message->text();
        message->close();
    });
    return text;
}

TEST(OpenPage, APageThatCannotBeShownIsReportedByNameAndReason) {
    testing::TempDir dir;
    const QString page = QString::fromStdString((dir.path() / "Contents.html").string());
    write_file(dir.path() / "Contents.html", "<html></html>");
    std::vector<QString> asked;
    std::optional<QString> reason;  // what the opener reports; nothing: it shows the page
    // The opener receives the page path and a failure callback. It reports a failure only while
    // reason holds a value, and asked records every call.
    QtDialogServices dialogs([&](const QString& path, const PageFailed& failed) {
        asked.push_back(path);
        if (reason) failed(*reason);
    });

    reason = QStringLiteral("no browser or other program is set up to open web pages");
    // The warning names the page in quotes, then adds the reason followed by a full stop.
    EXPECT_EQ(warning_of([&] { dialogs.open_page(nullptr, page); }),
              "The page \"" + page +
                  "\" could not be opened: no browser or other program is set up to open web "
                  "pages.");
    reason.reset();
    // With no reason reported the page counts as shown, and no warning opens.
    EXPECT_EQ(warning_of([&] { dialogs.open_page(nullptr, page); }), "");
    EXPECT_EQ(asked, (std::vector<QString>{page, page}));

    // A page removed since the run is reported without starting anything.
    fs::remove(dir.path() / "Contents.html");
    EXPECT_EQ(warning_of([&] { dialogs.open_page(nullptr, page); }),
              "The page \"" + page + "\" could not be opened: it is no longer there.");
    // Still two calls: a file that is missing is reported before the opener would be called.
    EXPECT_EQ(asked.size(), 2u);
}

// The desktop opener runs the program on the page and reports what its exit status means.
TEST(OpenPage, DesktopOpenerReportsWhatTheOpenerSays) {
    testing::TempDir dir;
    const QString page = QString::fromStdString((dir.path() / "Book1Chapter1.html").string());
    write_file(dir.path() / "Book1Chapter1.html", "<html></html>");
    struct Case {
        const char* name;
        const char* script;  // nullptr: no such program
        const char* reason;  // nullptr: no failure
    };
    const Case cases[] = {
        {"shown", "exit 0", nullptr},
        {"no browser", "exit 3", "no browser or other program is set up to open web pages"},
        {"browser failed", "exit 4", "the browser could not show it"},
        {"other status", "exit 9", "opener ended with status 9"},
        {"missing program", nullptr, "opener could not be started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own directory, so an argument file left by an earlier case cannot
        // satisfy this case's wait.
        const fs::path program = dir.path() / c.name / "opener";
        const fs::path argument = dir.path() / c.name / "argument";
        fs::create_directories(program.parent_path());
        if (c.script != nullptr) {
            // The script writes its first argument to the argument file without a newline, then
            // exits with the case's status.
            write_file(program, "#!/bin/sh\nprintf %s \"$1\" > '" + argument.string() + "'\n" +
                                    c.script + "\n");
            // owner_all makes the script executable. The missing-program case writes no file at
            // all.
            fs::permissions(program, fs::perms::owner_all);
        }
        std::optional<QString> reported;
        desktop_page_opener(QString::fromStdString(program.string()))(
            page, [&](const QString& reason) { reported = reason; });
        if (c.reason != nullptr) {
            // The opener reports asynchronously, so the test waits up to 10 seconds for a reason.
            // Each reason is matched as a substring of what was reported.
            ASSERT_TRUE(QTest::qWaitFor([&] { return reported.has_value(); }, 10000));
            EXPECT_TRUE(reported->contains(QLatin1String(c.reason))) << reported->toStdString();
        } else {
            // A successful run reports nothing, so the test waits for the script's side effect
            // instead.
            ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(argument); }, 10000));
            QTest::qWait(200);  // the opener's end is seen
            EXPECT_FALSE(reported.has_value()) << reported->toStdString();
        }
        if (c.script != nullptr) {
            // The script received the page path unchanged as its first argument.
            EXPECT_EQ(testing::read_file(argument), page.toStdString());
        }
    }
}

}  // namespace
}  // namespace bookloom
