#include "ui/app_icon.h"

#include <QColor>
#include <QPainter>

#include "ui/icons.h"

namespace bookloom {
namespace {

// Flat colours from the sixteen-colour palette, so the icon stays clean at any colour depth.
const QColor kOutline(0, 0, 0);
const QColor kPages(255, 255, 255);
const QColor kPageLines(128, 128, 128);
const QColor kCover(0, 128, 128);
const QColor kSpine(0, 0, 128);
const QColor kWeft(255, 255, 0);
const QColor kWarp(255, 0, 0);

// A closed book seen from the front: pages showing at the right and bottom edges, a cover with
// its spine, and a patch of threads woven over and under each other on the cover.
struct BookShape {
    int size;
    QRect cover;      // outline included
    int spine_width;  // inside the outline
    int page_offset;  // how far the pages show beyond the cover
    QList<int> weft;  // rows of the horizontal threads
    QList<int> warp;  // columns of the vertical threads
    int thread_left;
    int thread_right;
    int thread_top;
    int thread_bottom;
};

// Paints the shape in its own pixel units; the painter's scale maps them onto the target.
void paint_book(QPainter& painter, const BookShape& shape) {
    painter.setRenderHint(QPainter::Antialiasing, false);

    const QRect pages = shape.cover.translated(shape.page_offset, shape.page_offset);
    painter.fillRect(pages, kOutline);
    painter.fillRect(pages.adjusted(1, 1, -1, -1), kPages);
    for (int step = 2; step < shape.page_offset + 1; step += 2) {
        painter.fillRect(
            QRect(pages.right() - step + 1, pages.top() + step, 1, pages.height() - 2 * step),
            kPageLines);
    }

    painter.fillRect(shape.cover, kOutline);
    const QRect inside = shape.cover.adjusted(1, 1, -1, -1);
    painter.fillRect(inside, kCover);
    painter.fillRect(QRect(inside.left(), inside.top(), shape.spine_width, inside.height()),
                     kSpine);

    const int width = shape.thread_right - shape.thread_left + 1;
    const int height = shape.thread_bottom - shape.thread_top + 1;
    for (int row : shape.weft) painter.fillRect(QRect(shape.thread_left, row, width, 1), kWeft);
    // Each vertical thread passes under every other horizontal one: the weave.
    for (int column = 0; column < shape.warp.size(); ++column) {
        const int x = shape.warp[column];
        painter.fillRect(QRect(x, shape.thread_top, 1, height), kWarp);
        for (int row = 0; row < shape.weft.size(); ++row) {
            if ((row + column) % 2 == 0) painter.fillRect(QRect(x, shape.weft[row], 1, 1), kWeft);
        }
    }
}

const BookShape kLarge{32, QRect(4, 2, 21, 26), 3, 3, {9, 13, 17, 21}, {13, 16, 19}, 11, 21, 7, 23};
const BookShape kSmall{16, QRect(2, 1, 11, 13), 2, 2, {5, 8, 11}, {8, 10}, 6, 11, 4, 12};

// Below 24 device pixels the small design reads better than the large one shrunk.
constexpr qreal kSmallDesignBelow = 24;

void draw_app_icon(QPainter& painter, const QRectF& box, qreal pixels) {
    const BookShape& shape = pixels < kSmallDesignBelow ? kSmall : kLarge;
    painter.translate(box.topLeft());
    painter.scale(box.width() / shape.size, box.height() / shape.size);
    paint_book(painter, shape);
}

}  // namespace

QIcon app_icon() {
    static const QIcon icon = painted_icon(draw_app_icon);
    return icon;
}

}  // namespace bookloom
