/*
 * Builds icons that are drawn at whatever size they are shown at. An icon engine keeps a drawing
 * function and calls it for every paint or pixmap request; it centres a square box in the
 * requested rectangle and fades disabled icons. The drive and folder icons take the desktop
 * theme's icon when there is one, and otherwise fall back to such painted drawings. Each of them
 * is built once, in a function-local static, and reused afterwards.
 */
#include "ui/icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <utility>

namespace bookloom {
namespace {

constexpr qreal kDisabledOpacity = 0.45;

class PaintedIconEngine final : public QIconEngine {
  public:
    explicit PaintedIconEngine(IconDrawing drawing) : drawing_(std::move(drawing)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // The drawing always gets a square. For a 32×16 rect the side is 16 and the box is
        // centred, spanning x 8 to 24. A zero or negative side draws nothing.
        const qreal side = std::min(rect.width(), rect.height());
        if (side <= 0) return;
        QRectF box(0, 0, side, side);
        box.moveCenter(QRectF(rect).center());
        // The pixel count passed on is the logical side times the device pixel ratio, so 16 at
        // ratio 2 gives 32 and a drawing can pick its detail for the real pixels. A painter
        // without a device counts as ratio 1.
        const qreal ratio =
            painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1;
        // Saving and restoring keeps the opacity, and the pens, brushes and hints the drawing
        // sets, from leaking into the caller's painter.
        painter->save();
        if (mode == QIcon::Disabled) painter->setOpacity(kDisabledOpacity);
        drawing_(*painter, box, side * ratio);
        painter->restore();
    }

    // QIcon asks for the size in device pixels and sets the pixel ratio on what it gets.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        // Starting from transparent leaves everything outside the drawn shapes see-through,
        // including the strips beside the square on a non-square size.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // The engine can draw at any size, so it reports exactly the size it is asked for.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    [[nodiscard]] QIconEngine* clone() const override { return new PaintedIconEngine(drawing_); }
    [[nodiscard]] QString key() const override { return QStringLiteral("bookloom-painted"); }

  private:
    IconDrawing drawing_;
};

// A hard disk seen from the front: a grey box with a darker face strip and a green light.
void draw_drive(QPainter& painter, const QRectF& box, qreal /*pixels*/) {
    // Every coordinate is on a grid of 16 units across the box, so the drawing scales with the
    // box. The pen is kept at no less than 0.75 so outlines stay visible at small sizes.
    const qreal unit = box.width() / 16;
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF body(box.left() + unit, box.top() + 4.5 * unit, 14 * unit, 7 * unit);
    painter.setPen(QPen(QColor(64, 64, 64), std::max<qreal>(unit * 0.75, 0.75)));
    painter.setBrush(QColor(192, 192, 192));
    painter.drawRoundedRect(body, 1.5 * unit, 1.5 * unit);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(128, 128, 128));
    painter.drawRect(QRectF(body.left() + unit, body.top() + 4 * unit, 12 * unit, 1.5 * unit));
    painter.setBrush(QColor(0, 192, 0));
    painter.drawEllipse(
        QRectF(body.right() - 3.5 * unit, body.top() + 1.25 * unit, 2 * unit, 2 * unit));
}

// A yellow folder with a tab; the open one shows its front flap tilted forward.
void draw_folder(QPainter& painter, const QRectF& box, bool open) {
    const qreal unit = box.width() / 16;
    // at maps grid coordinates to points in the box: at(1, 3) in a 32-wide box lies 2 right and 6
    // down from its top-left corner.
    const auto at = [&](qreal x, qreal y) { return box.topLeft() + QPointF(x * unit, y * unit); };
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(128, 96, 0), std::max<qreal>(unit * 0.75, 0.75)));
    QPainterPath back;
    back.moveTo(at(1, 3));
    back.lineTo(at(6, 3));
    back.lineTo(at(7.5, 4.5));
    back.lineTo(at(15, 4.5));
    back.lineTo(at(15, 13.5));
    back.lineTo(at(1, 13.5));
    back.closeSubpath();
    painter.setBrush(QColor(224, 176, 48));
    painter.drawPath(back);
    QPainterPath front;
    // The open flap starts two units further right and one unit lower. Its top edge runs out to x
    // 16, past the back, and slants back to 14 at the bottom, which reads as tilted forward.
    if (open) {
        front.moveTo(at(3, 7));
        front.lineTo(at(16, 7));
        front.lineTo(at(14, 13.5));
        front.lineTo(at(1, 13.5));
    } else {
        front.moveTo(at(1, 6));
        front.lineTo(at(15, 6));
        front.lineTo(at(15, 13.5));
        front.lineTo(at(1, 13.5));
    }
    front.closeSubpath();
    painter.setBrush(QColor(255, 216, 96));
    painter.drawPath(front);
}

}  // namespace

QIcon painted_icon(IconDrawing drawing) { return QIcon(new PaintedIconEngine(std::move(drawing))); }

QIcon drive_icon() {
    static const QIcon icon =
        QIcon::fromTheme(QStringLiteral("drive-harddisk"), painted_icon(draw_drive));
    return icon;
}

QIcon folder_icon(bool open) {
    // Each static is built on the first call and shared afterwards. fromTheme returns the painted
    // fallback when the theme has no icon of that name.
    static const QIcon closed_icon = QIcon::fromTheme(
        QStringLiteral("folder"), painted_icon([](QPainter& painter, const QRectF& box, qreal) {
            draw_folder(painter, box, false);
        }));
    static const QIcon open_icon =
        QIcon::fromTheme(QStringLiteral("folder-open"),
                         painted_icon([](QPainter& painter, const QRectF& box, qreal) {
                             draw_folder(painter, box, true);
                         }));
    return open ? open_icon : closed_icon;
}

}  // namespace bookloom
