#pragma once

#include <QRect>
#include <QWidget>
#include <cmath>

namespace bookloom {

// Window designs are laid out in 1/1440 inch. Converting with the logical DPI keeps their
// proportions at any screen scale.
inline int twips(const QWidget* widget, int value) {
    return static_cast<int>(std::lround(value * widget->logicalDpiX() / 1440.0));
}

inline QRect twips_rect(const QWidget* widget, int left, int top, int width, int height) {
    return {twips(widget, left), twips(widget, top), twips(widget, width), twips(widget, height)};
}

// Names a control after the design and puts it at the design's place.
template <typename Widget>
Widget* place(Widget* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(twips_rect(widget, left, top, width, height));
    return widget;
}

}  // namespace bookloom
