#include "ui/color_picker.h"

#include "ui/dialog_services.h"

namespace bookloom {

QColor to_qcolor(ColorValue value) {
    return QColor(static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
                  static_cast<int>((value >> 16) & 0xFFu));
}

ColorValue to_color_value(const QColor& color) {
    const QColor rgb = color.toRgb();
    return static_cast<ColorValue>(rgb.red()) | (static_cast<ColorValue>(rgb.green()) << 8) |
           (static_cast<ColorValue>(rgb.blue()) << 16);
}

bool ColorPicker::show_color(QWidget* parent) {
    const ColorValue initial = (flags_ & kInitialColorFlag) != 0 ? color_ : 0;
    const std::optional<QColor> picked = dialogs_.choose_color(parent, to_qcolor(initial));
    if (picked) {
        color_ = to_color_value(*picked);
        return true;
    }
    // Without cancel-raises the caller cannot tell a cancel from a pick: it gets the colour the
    // dialog opened on, which is the one already chosen.
    return !cancel_raises_;
}

}  // namespace bookloom
