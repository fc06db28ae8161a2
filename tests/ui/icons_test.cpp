// Icons drawn for the size and pixel ratio they are shown at.
#include "ui/icons.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QXmlStreamReader>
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

// Paints the scalable icon installed for the desktop: filled rectangles on a 32 x 32 grid, each
// taking its own fill or its group's. Fails on anything else, so a drawing this reader would
// misread cannot pass.
QImage paint_svg_rectangles(const QString& file_name) {
    QFile file(file_name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file_name.toStdString();
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QXmlStreamReader xml(&file);
    QList<QString> fills;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("g")) fills.removeLast();
        if (!xml.isStartElement()) continue;
        const auto attributes = xml.attributes();
        if (xml.name() == QLatin1String("svg")) {
            EXPECT_EQ(attributes.value("viewBox"), QLatin1String("0 0 32 32"));
        } else if (xml.name() == QLatin1String("g")) {
            fills.append(attributes.value("fill").toString());
        } else if (xml.name() == QLatin1String("rect")) {
            const QString fill = attributes.hasAttribute("fill")
                                     ? attributes.value("fill").toString()
                                     : fills.last();
            painter.fillRect(
                QRect(attributes.value("x").toInt(), attributes.value("y").toInt(),
                      attributes.value("width").toInt(), attributes.value("height").toInt()),
                QColor(fill));
        } else {
            EXPECT_EQ(xml.name(), QLatin1String("title")) << "unexpected element";
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return image;
}

TEST(Icons, ScalableAppIconIsTheProgramsDrawing) {
    const QImage drawn = image_of(app_icon(), 32, 1.0);
    const QImage scalable = paint_svg_rectangles(QString::fromUtf8(BOOKLOOM_ICON_SVG));
    int differing = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (drawn.pixel(x, y) != scalable.pixel(x, y)) {
                ADD_FAILURE() << "pixel " << x << "," << y << ": drawn " << std::hex
                              << drawn.pixel(x, y) << ", scalable " << scalable.pixel(x, y);
                if (++differing == 5) return;
            }
        }
    }
}

}  // namespace
}  // namespace bookloom
