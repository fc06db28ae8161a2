// Icons drawn for the size and pixel ratio they are shown at.
#include "ui/icons.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <functional>

#include "ui/app_icon.h"

namespace bookloom {
namespace {

QImage image_of(const QIcon& icon, int side, qreal ratio) {
    return icon.pixmap(QSize(side, side), ratio).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(Icons, AreDrawnAtTheDevicePixelRatio) {
    const std::pair<const char*, std::function<QIcon()>> icons[] = {
        {"app", [] { return app_icon(); }},
        {"drive", [] { return drive_icon(); }},
        {"folder", [] { return folder_icon(false); }},
        {"open folder", [] { return folder_icon(true); }},
    };
    for (const auto& [name, make] : icons) {
        SCOPED_TRACE(name);
        const QIcon icon = make();
        ASSERT_FALSE(icon.isNull());
        for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
            const QPixmap pixmap = icon.pixmap(QSize(16, 16), ratio);
            EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(16, 16)) << ratio;
            EXPECT_EQ(pixmap.size(), QSize(qRound(16 * ratio), qRound(16 * ratio))) << ratio;
        }
        // Drawn for the finer pixels, not the coarse picture enlarged, smoothly or not.
        const QImage fine = image_of(icon, 16, 2.0);
        const QImage coarse = image_of(icon, 16, 1.0);
        for (const auto mode : {Qt::FastTransformation, Qt::SmoothTransformation}) {
            EXPECT_NE(fine, coarse.scaled(32, 32, Qt::IgnoreAspectRatio, mode)) << mode;
        }
    }
}

TEST(Icons, AppIconUsesTheDesignThatSuitsTheDevicePixels) {
    const QIcon icon = app_icon();
    // Sixteen points at twice the pixels are drawn from the 32-pixel design, not the small one
    // enlarged.
    EXPECT_EQ(image_of(icon, 16, 2.0), image_of(icon, 32, 1.0));
    EXPECT_NE(image_of(icon, 16, 1.0), image_of(icon, 32, 1.0).scaled(16, 16));
    // Flat colours only at every scale: nothing blurred between them.
    const QSet<QRgb> palette = {qRgba(0, 0, 0, 0),   qRgb(0, 0, 0),     qRgb(255, 255, 255),
                                qRgb(128, 128, 128), qRgb(0, 128, 128), qRgb(0, 0, 128),
                                qRgb(255, 255, 0),   qRgb(255, 0, 0)};
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        const QImage image = image_of(icon, 32, ratio);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                ASSERT_TRUE(palette.contains(qAlpha(pixel) == 0 ? qRgba(0, 0, 0, 0) : pixel))
                    << ratio << " at " << x << "," << y;
            }
        }
    }
}

TEST(Icons, DisabledIconsAreDrawnFaded) {
    const QImage normal = app_icon().pixmap(QSize(32, 32), 1.0, QIcon::Normal).toImage();
    const QImage disabled = app_icon().pixmap(QSize(32, 32), 1.0, QIcon::Disabled).toImage();
    ASSERT_EQ(normal.size(), disabled.size());
    // The cover's outline, opaque when enabled, lets the background through when disabled.
    EXPECT_EQ(qAlpha(normal.pixel(4, 2)), 255);
    EXPECT_LT(qAlpha(disabled.pixel(4, 2)), 255);
}

}  // namespace
}  // namespace bookloom
