/*
 * Paints a push button filled with a stored colour integer, keeping the ordinary face for
 * kDefaultButtonFace. It also gives helpers that set or read a widget's background and text
 * colours through its palette.
 */
#include "ui/color_button.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "style/settings.h"
#include "ui/color_picker.h"

namespace bookloom {

QColor color_of_integer(std::int32_t value, const QPalette& palette) {
    // The sentinel is checked first, so it never reaches to_qcolor as a colour value.
    if (value == kDefaultButtonFace) return palette.color(QPalette::Button);
    return to_qcolor(static_cast<ColorValue>(value));
}

ColorButton::ColorButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent), color_(kDefaultButtonFace) {}

void ColorButton::set_color_integer(std::int32_t value) {
    color_ = value;
    update();
}

QColor ColorButton::shown_color() const { return color_of_integer(color_, palette()); }

void ColorButton::paintEvent(QPaintEvent* event) {
    if (color_ == kDefaultButtonFace) {
        QPushButton::paintEvent(event);
        return;
    }
    // The ordinary bevel, then the colour filling the face and the caption readable on it.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The bevel is drawn without a caption, because the fill would cover it; the caption is drawn
    // after the fill.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    const QColor fill = shown_color();
    const QRect face = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.fillRect(face, fill);
    // Perceived brightness, so a caption on pure blue or red is drawn in white.
    const int brightness = (299 * fill.red() + 587 * fill.green() + 114 * fill.blue()) / 1000;
    painter.setPen(brightness < 128 ? Qt::white : Qt::black);
    painter.drawText(face, Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

void set_back_color(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    // Without autofill the widget does not paint its Window colour, so the background colour would
    // not show.
    widget->setAutoFillBackground(true);
}

void set_fore_color(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

QColor back_color(const QWidget* widget) { return widget->palette().color(QPalette::Window); }
QColor fore_color(const QWidget* widget) { return widget->palette().color(QPalette::WindowText); }

}  // namespace bookloom
