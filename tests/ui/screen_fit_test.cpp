// Windows open wholly on a screen.
#include "ui/screen_fit.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <functional>

#include "temp_dir.h"
#include "ui/app_state.h"
#include "ui/body_dialog.h"
#include "ui/browse_window.h"
#include "ui/dialog_context.h"
#include "ui/fake_dialogs.h"
#include "ui/font_dialog.h"
#include "ui/table_dialog.h"

namespace bookloom {
namespace {

// Each case is checked against an 800x600 screen. For {700, 500, 300, 200}, the right edge 1000
// passes 800, so x becomes 800 - 300 = 500; the bottom edge 700 passes 600, so y becomes 600 - 200
// = 400. A frame wider or taller than the screen is pinned to the left or top edge instead.
TEST(MovedInside, MovesAsLittleAsItTakes) {
    const QRect screen(0, 0, 800, 600);
    const struct {
        const char* name;
        QRect frame;
        QRect expected;
    } cases[] = {
        {"inside stays", {100, 50, 300, 200}, {100, 50, 300, 200}},
        {"above and left of the screen", {-41, -32, 592, 392}, {0, 0, 592, 392}},
        {"past the right and bottom", {700, 500, 300, 200}, {500, 400, 300, 200}},
        {"past the right only", {650, 100, 300, 200}, {500, 100, 300, 200}},
        {"touching the corner stays", {500, 400, 300, 200}, {500, 400, 300, 200}},
        {"wider than the screen starts at its left", {-50, 10, 900, 200}, {0, 10, 900, 200}},
        {"taller than the screen starts at its top", {10, 300, 200, 700}, {10, 0, 200, 700}},
    };
    // The case name is streamed with the failure so the message says which frame went wrong.
    for (const auto& c : cases) EXPECT_EQ(moved_inside(c.frame, screen), c.expected) << c.name;

    // A second screen to the right of the first, with a panel along its top.
    const QRect second(800, 30, 1024, 738);
    // The frame starts 20 pixels left of and 30 above the second screen, so it moves to that
    // screen's own corner (800, 30), not to the origin.
    EXPECT_EQ(moved_inside({780, 0, 300, 200}, second), QRect(800, 30, 300, 200));
}

// This is the primary screen's available area, which leaves out panels and docks; every
// containment check below measures against it.
QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

TEST(KeepOnScreen, BrowseWindowCentredOnADialogAtTheCornerStaysOnScreen) {
    testing::TempDir dir;
    // A dialog at the screen's top-left corner opens Browse after the main window has closed:
    // centred on it, Browse would start above and left of the screen.
    QWidget opener;
    // The opener sits at the very top-left of the available area and is 200x120, so a larger
    // window centred on it would start at negative offsets.
    opener.setGeometry(QRect(available().topLeft(), QSize(200, 120)));
    QPointer<BrowseWindow> browse(
        new BrowseWindow(QString::fromStdString(dir.path().string()), &opener, nullptr));
    // The check runs before show() and again after it, so the position must already be fitted when
    // the window is built. The x,y printout shows where it landed on failure.
    EXPECT_TRUE(available().contains(browse->frameGeometry()))
        << browse->frameGeometry().x() << "," << browse->frameGeometry().y();
    browse->show();
    EXPECT_TRUE(available().contains(browse->frameGeometry()));
    delete browse.data();
}

TEST(KeepOnScreen, StyleDialogsOnAMainWindowNearTheCornerStayOnScreen) {
    testing::TempDir dir;
    AppState state;
    testing::FakeDialogs dialogs;
    QWidget main_window;
    // The main window fills the last 100x80 of the bottom-right corner, so a dialog placed at its
    // position would overflow to the right and downward.
    main_window.setGeometry(QRect(available().bottomRight() - QPoint(100, 80), QSize(100, 80)));
    const DialogContext context{
        state, dialogs, QString::fromStdString(dir.path().string()), &main_window, {}};
    const std::pair<const char*, std::function<QWidget*()>> dialogs_to_open[] = {
        {"Body", [&] { return open_body_dialog(context); }},
        {"Table", [&] { return open_table_dialog(context); }},
        {"Font", [&] { return open_font_dialog(context, {"Arial"}); }},
    };
    for (const auto& [name, make] : dialogs_to_open) {
        QPointer<QWidget> dialog = make();
        dialog->show();
        EXPECT_TRUE(available().contains(dialog->frameGeometry())) << name;
        // Each dialog is deleted before the next one opens, so only one dialog is checked at a
        // time.
        delete dialog.data();
    }
}

}  // namespace
}  // namespace bookloom
