// The keyboard in the dialogs, the About box and the help viewer, and what assistive technology
// is told about each window.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

#include "temp_dir.h"
#include "ui/about_box.h"
#include "ui/app_state.h"
#include "ui/body_dialog.h"
#include "ui/browse_window.h"
#include "ui/fake_dialogs.h"
#include "ui/font_dialog.h"
#include "ui/help_viewer.h"
#include "ui/main_window.h"
#include "ui/table_dialog.h"

namespace bookloom {
namespace {

using testing::write_file;

// Opens one window at a time, under a scratch folder with a fresh AppState and FakeDialogs. The
// window is tracked through a QPointer, so a window that has destroyed itself reads as null.
class DialogKeysTest : public ::testing::Test {
  protected:
    // Deleting through the QPointer deletes nothing when the window is already gone, because the
    // pointer is then null.
    void TearDown() override { delete window_.data(); }

    // Shows the window made by `make` as the active one.
    void open(const std::function<QWidget*()>& make) {
        window_ = make();
        window_->show();
        window_->activateWindow();
        // Waits for activation so that the key presses which follow reach this window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    }
    template <typename T = QWidget>
    T* child(const char* name) const {
        T* found = window_->findChild<T*>(name);
        // A missing child fails the test with its name and comes back as nullptr.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Gives the control the focus, then presses the key on it.
    void press(QWidget* control, Qt::Key key) {
        control->setFocus();
        QTest::keyClick(control, key);
    }
    // The window closed and went away.
    void expect_closed() {
        // Delivers the pending DeferredDelete events, so a window whose deletion was deferred is
        // destroyed now. Only after that does the QPointer read null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window_.isNull());
    }
    [[nodiscard]] QString folder() const { return QString::fromStdString(dir_.path().string()); }

    testing::TempDir dir_;
    AppState state_;
    testing::FakeDialogs dialogs_;
    // Built from dir_, state_ and dialogs_, which are declared above it and so are constructed
    // first. Moving this field above them would hand the context unconstructed members.
    DialogContext context_{state_, dialogs_, folder(), nullptr, {}};
    QPointer<QWidget> window_;
};

TEST_F(DialogKeysTest, EscapeClosesEveryDialogAndAppliesNothing) {
    struct Case {
        const char* name;
        std::function<QWidget*(const DialogContext&)> make;
        const char* box;  // a text field to change first, when the window has one
    };
    const Case cases[] = {
        {"Body", [](const DialogContext& context) { return open_body_dialog(context); },
         "tmarginTxt"},
        {"Table", [](const DialogContext& context) { return open_table_dialog(context); }, "Text2"},
        {"Font", [](const DialogContext& context) { return open_font_dialog(context, {"Arial"}); },
         "Text2"},
        {"About",
         [](const DialogContext&) {
             return new AboutBox("bookloom", {1, 0, 0});
         },
         nullptr},
        {"Help", [](const DialogContext&) { return new HelpViewer; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageStyle before = state_.style;
        open([&] { return c.make(context_); });
        if (c.box != nullptr) {
            auto* box = child<QLineEdit>(c.box);
            box->setFocus();
            // Types into a field so that there is an unapplied change for Escape to discard.
            QTest::keyClicks(box, "12");
        }
        // Escape goes to the focused control, or to the window itself when nothing inside it has
        // focus.
        QTest::keyClick(window_->focusWidget() ? window_->focusWidget() : window_.data(),
                        Qt::Key_Escape);
        expect_closed();
        // None of the style fields these dialogs edit may change, and no message box may have been
        // shown.
        EXPECT_EQ(state_.style.body_tag, before.body_tag);
        EXPECT_EQ(state_.style.table_tag, before.table_tag);
        EXPECT_EQ(state_.style.Bgtopmargin, before.Bgtopmargin);
        EXPECT_EQ(state_.style.tableborder, before.tableborder);
        EXPECT_EQ(state_.style.HeadingColor, before.HeadingColor);
        EXPECT_TRUE(dialogs_.messages.empty());
    }
    // No dialog may have written its settings file into the folder either.
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "bookloom.ini"));
}

TEST_F(DialogKeysTest, ReturnInATextFieldPressesOk) {
    open([&] { return open_body_dialog(context_); });
    auto* margin = child<QLineEdit>("tmarginTxt");
    // Clears the field first so that the typed text becomes the whole value.
    margin->clear();
    margin->setFocus();
    QTest::keyClicks(margin, "12");
    QTest::keyClick(margin, Qt::Key_Return);
    expect_closed();
    // OK applied the margin in two places: the stored value and the composed body tag.
    EXPECT_EQ(state_.style.Bgtopmargin, "12");
    EXPECT_NE(state_.style.body_tag.find("topmargin = \"12\""), std::string::npos)
        << state_.style.body_tag;

    open([&] { return open_table_dialog(context_); });
    auto* border = child<QLineEdit>("Text2");
    border->clear();
    border->setFocus();
    QTest::keyClicks(border, "3");
    QTest::keyClick(border, Qt::Key_Enter);  // the keypad's key too
    expect_closed();
    EXPECT_EQ(state_.style.tableborder, "3");
}

TEST_F(DialogKeysTest, ReturnPressesTheFocusedButton) {
    struct Case {
        const char* name;
        std::function<QWidget*(const DialogContext&)> make;
        const char* button;
        bool closes;
        int color_dialogs;  // the colour dialog opened this often
    };
    const Case cases[] = {
        {"Table OK", [](const DialogContext& context) { return open_table_dialog(context); },
         "Command1", true, 0},
        {"Table Cancel", [](const DialogContext& context) { return open_table_dialog(context); },
         "Command2", true, 0},
        {"Table Color", [](const DialogContext& context) { return open_table_dialog(context); },
         "tblBGcolorCmd", false, 1},
        {"Body Cancel", [](const DialogContext& context) { return open_body_dialog(context); },
         "Command2", true, 0},
        {"Body Color", [](const DialogContext& context) { return open_body_dialog(context); },
         "LinkCmd", false, 1},
        {"Font Cancel",
         [](const DialogContext& context) { return open_font_dialog(context, {"Arial"}); },
         "Command4", true, 0},
        {"About Cancel",
         [](const DialogContext&) {
             return new AboutBox("bookloom", {1, 0, 0});
         },
         "Command1", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts are reset for each case. Because dialogs_.colors is empty, every colour dialog
        // opened here answers as a cancel.
        dialogs_.color_dialog_initials.clear();
        state_.style.table_tag.clear();
        open([&] { return c.make(context_); });
        press(child<QPushButton>(c.button), Qt::Key_Return);
        // A colour button opens the colour dialog once and leaves its window open; the other
        // buttons open none.
        EXPECT_EQ(static_cast<int>(dialogs_.color_dialog_initials.size()), c.color_dialogs);
        if (c.closes) {
            expect_closed();
        } else {
            EXPECT_TRUE(window_->isVisible());
            // Windows that stayed open are deleted here, so the next case starts without one.
            delete window_.data();
        }
    }
    // Only OK applied the table: its tag was composed.
    EXPECT_TRUE(state_.style.table_tag.empty());
}

TEST_F(DialogKeysTest, TableOkOnReturnComposesTheTableTag) {
    open([&] { return open_table_dialog(context_); });
    press(child<QPushButton>("Command1"), Qt::Key_Return);
    expect_closed();
    EXPECT_FALSE(state_.style.table_tag.empty());
}

TEST_F(DialogKeysTest, TabEntersAnOptionGroupAtItsSelectionAndArrowsSelect) {
    // A stored heading level the design does not start with: the third of the group.
    write_file(dir_.path() / "bookloom.ini", "[Font]\nHeadSize=2\n");
    open([&] { return open_font_dialog(context_, {"Arial"}); });
    auto* font_dialog = static_cast<FontDialog*>(window_.data());
    // Collects the radio buttons inside the named frame in child order, which the indices below
    // rely on.
    const auto options = [font_dialog](const char* frame) {
        return font_dialog->findChild<QWidget*>(frame)->findChildren<QRadioButton*>();
    };
    const QList<QRadioButton*> heads = options("Frame2");
    const QList<QRadioButton*> sizes = options("Frame1");
    ASSERT_EQ(heads.size(), 6);
    ASSERT_EQ(sizes.size(), 5);
    ASSERT_TRUE(heads[2]->isChecked());
    ASSERT_TRUE(sizes[2]->isChecked());  // "Standard"

    press(child("Command2"), Qt::Key_Tab);  // the heading colour button comes before the group
    // Tab enters the group on its checked button, heads[2], rather than on its first one.
    EXPECT_EQ(window_->focusWidget(), heads[2]);
    QTest::keyClick(heads[2], Qt::Key_Down);
    EXPECT_TRUE(heads[3]->isChecked());
    EXPECT_EQ(window_->focusWidget(), heads[3]);
    // The heading level is applied at once, without OK: the fourth option gives H4.
    EXPECT_EQ(state_.style.heading_level, "H4");

    press(child("FirstFontCmb"), Qt::Key_Tab);  // the second list is off until a font is chosen
    EXPECT_EQ(window_->focusWidget(), sizes[2]);
    QTest::keyClick(sizes[2], Qt::Key_Up);
    EXPECT_TRUE(sizes[1]->isChecked());
    // Up moves to sizes[1], which stores +1. Two presses of Down then reach sizes[3], which stores
    // -1.
    EXPECT_EQ(state_.style.text_size, "+1");
    QTest::keyClick(sizes[1], Qt::Key_Down);
    // The first Down moved focus to sizes[2], so the next key is sent there.
    QTest::keyClick(sizes[2], Qt::Key_Down);
    EXPECT_TRUE(sizes[3]->isChecked());
    EXPECT_EQ(state_.style.text_size, "-1");

    // Leaving and coming back lands on the new selection.
    press(child("FirstFontCmb"), Qt::Key_Tab);
    EXPECT_EQ(window_->focusWidget(), sizes[3]);
}

// Each window is built, shown and checked through Qt's accessibility interface. Its role and
// accessible name must match the case, and its window title must be the same text.
TEST(WindowRoles, AssistiveTechnologySeesEachWindowByRoleAndTitle) {
    testing::TempDir dir;
    AppState state;
    testing::FakeDialogs dialogs;
    const QString folder = QString::fromStdString(dir.path().string());
    DialogContext context{state, dialogs, folder, nullptr, {}};
    struct Case {
        std::function<QWidget*()> make;
        QAccessible::Role role;
        const char* title;
    };
    const Case cases[] = {
        {[&] { return open_body_dialog(context); }, QAccessible::Dialog, "Body"},
        {[&] { return open_table_dialog(context); }, QAccessible::Dialog, "Table"},
        {[&] { return open_font_dialog(context, {"Arial"}); }, QAccessible::Dialog, "Font"},
        {[&] { return new BrowseWindow(folder, nullptr, nullptr); }, QAccessible::Dialog, "Browse"},
        {[] {
             return new AboutBox("bookloom", {1, 0, 0});
         },
         QAccessible::Dialog, "About bookloom"},
        {[] { return new HelpViewer; }, QAccessible::Window, "bookloom Help"},
        {[&] { return new MainWindow(state, dialogs, folder); }, QAccessible::Window, "bookloom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Held in a QPointer so the delete below does nothing if the window has already destroyed
        // itself.
        QPointer<QWidget> window = c.make();
        window->show();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), c.role);
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromLatin1(c.title));
        EXPECT_EQ(window->windowTitle(), QString::fromLatin1(c.title));
        delete window.data();
    }
}

}  // namespace
}  // namespace bookloom
