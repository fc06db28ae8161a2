#pragma once

#include <QFont>

namespace bookloom {

// The windows' sizes are measured for an 8-point sans-serif dialog font of Arial's widths; a
// wider or larger font cuts captions off. Falls back on the desktop's own family.
inline QFont design_font(QFont font) {
    font.setFamilies({"Liberation Sans", "Arial", "Helvetica", font.family()});
    font.setPointSizeF(8);
    return font;
}

}  // namespace bookloom
