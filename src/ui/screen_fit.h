#pragma once

#include <QRect>

class QWidget;

namespace bookloom {

// `frame` moved as little as it takes to lie wholly inside `available`. A frame larger than
// `available` keeps its size and starts at its left or top edge, so the title bar stays reachable.
[[nodiscard]] QRect moved_inside(QRect frame, const QRect& available);

// Moves a top-level window, already sized and placed, wholly onto the available area of the screen
// that holds `anchor` (its parent or opener), or of the primary screen without one.
void keep_on_screen(QWidget* window, const QWidget* anchor = nullptr);

}  // namespace bookloom
