#pragma once

#include <QApplication>
#include <QFont>

namespace bookloom {

// The windows' sizes are measured for an 8-point sans-serif dialog font of Arial's widths; a
// wider or larger font cuts captions off. Falls back on the desktop's own family.
inline QFont design_font(QFont font) {
    font.setFamilies({"Liberation Sans", "Arial", "Helvetica", font.family()});
    font.setPointSizeF(8);
    return font;
}

// Makes the design font the application's, once, before any window is made: every window, the
// message boxes and the colour dialog then share it instead of the desktop's larger default.
inline void use_design_font() { QApplication::setFont(design_font(QApplication::font())); }

}  // namespace bookloom
