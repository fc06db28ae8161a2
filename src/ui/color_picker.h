#pragma once

#include <QColor>

#include "style/colors.h"

class QWidget;

namespace bookloom {

class DialogServices;

[[nodiscard]] QColor to_qcolor(ColorValue value);
[[nodiscard]] ColorValue to_color_value(const QColor& color);

// A window's colour picker, shared by all its colour buttons. The chosen colour starts black and
// follows every confirmed pick; a cancel leaves it as it was. With cancel-raises on, show_color
// reports a cancel so the caller can end its action; without it, a cancel reads as picking the
// colour the picker opened on.
class ColorPicker {
  public:
    static constexpr int kInitialColorFlag = 1;  // open on the chosen colour

    explicit ColorPicker(DialogServices& dialogs) : dialogs_(dialogs) {}

    void set_flags(int flags) { flags_ = flags; }
    // Once on, it stays on for the life of the picker.
    void set_cancel_raises(bool on) { cancel_raises_ = cancel_raises_ || on; }
    [[nodiscard]] bool cancel_raises() const { return cancel_raises_; }

    // Shows the colour dialog, modal. False only for a cancel with cancel-raises on.
    [[nodiscard]] bool show_color(QWidget* parent);

    [[nodiscard]] ColorValue color() const { return color_; }

  private:
    DialogServices& dialogs_;
    ColorValue color_ = 0;
    int flags_ = 0;
    bool cancel_raises_ = false;
};

}  // namespace bookloom
