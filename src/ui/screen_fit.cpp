#include "ui/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace bookloom {
namespace {

// The window's title bar and borders. Some window systems tell them only once the window is on
// the screen; until then a title bar of the style's height stands in for them.
QMargins decorations(QWidget* window) {
    window->winId();  // the native window, which knows its decorations where it can
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const QMargins known(client.left() - frame.left(), client.top() - frame.top(),
                         frame.right() - client.right(), frame.bottom() - client.bottom());
    if (!known.isNull() || window->windowFlags().testFlag(Qt::FramelessWindowHint)) return known;
    return {0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window), 0, 0};
}

}  // namespace

QRect moved_inside(QRect frame, const QRect& available) {
    const int left =
        std::max(available.left(), std::min(frame.left(), available.right() - frame.width() + 1));
    const int top =
        std::max(available.top(), std::min(frame.top(), available.bottom() - frame.height() + 1));
    frame.moveTopLeft(QPoint(left, top));
    return frame;
}

void keep_on_screen(QWidget* window, const QWidget* anchor) {
    QScreen* screen = nullptr;
    if (anchor != nullptr) {
        const QWidget* anchor_window = anchor->window();
        screen = QGuiApplication::screenAt(anchor_window->frameGeometry().center());
        if (screen == nullptr) screen = anchor_window->screen();
    }
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    // A window's position is its frame's; the frame's size counts the decorations.
    const QRect frame(window->pos(), window->size().grownBy(decorations(window)));
    const QRect placed = moved_inside(frame, screen->availableGeometry());
    if (placed.topLeft() != frame.topLeft()) window->move(placed.topLeft());
}

}  // namespace bookloom
