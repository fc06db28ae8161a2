#pragma once

#include <QIcon>
#include <QRectF>
#include <functional>

class QPainter;

namespace bookloom {

// Paints a drawing into the square `box`, whose side is `pixels` device pixels on the target.
using IconDrawing = std::function<void(QPainter& painter, const QRectF& box, qreal pixels)>;

// An icon drawn anew at whatever size and device pixel ratio it is shown at, so it stays sharp
// at any screen scale; a disabled one is drawn faded.
[[nodiscard]] QIcon painted_icon(IconDrawing drawing);

// The drive and folder icons of the file lists: the desktop theme's, or drawings of our own.
[[nodiscard]] QIcon drive_icon();
[[nodiscard]] QIcon folder_icon(bool open);

}  // namespace bookloom
