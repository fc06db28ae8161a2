#pragma once

#include <QPushButton>
#include <cstdint>

namespace bookloom {

// A button that shows its colour behind its caption. The colour is held as the colour integer the
// settings file stores: a colour value (red in the low byte), or kDefaultButtonFace for the
// ordinary button face.
class ColorButton final : public QPushButton {
    Q_OBJECT
  public:
    explicit ColorButton(const QString& caption, QWidget* parent = nullptr);

    void set_color_integer(std::int32_t value);
    [[nodiscard]] std::int32_t color_integer() const { return color_; }
    // The colour painted: the face colour of the palette for kDefaultButtonFace.
    [[nodiscard]] QColor shown_color() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::int32_t color_;
};

// The colour a colour integer stands for on screen; the palette's button face for
// kDefaultButtonFace.
[[nodiscard]] QColor color_of_integer(std::int32_t value, const QPalette& palette);

// Widgets that show a colour as their background or text, as the dialogs' previews do.
void set_back_color(QWidget* widget, const QColor& color);
void set_fore_color(QWidget* widget, const QColor& color);
[[nodiscard]] QColor back_color(const QWidget* widget);
[[nodiscard]] QColor fore_color(const QWidget* widget);

}  // namespace bookloom
