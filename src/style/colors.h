#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bookloom {

// A colour value holds red in the low byte, green in the middle byte and blue in the high byte
// (0x00BBGGRR), as the colour picker returns it and the settings file stores it.
using ColorValue = std::uint32_t;

struct NamedColor {
    std::string_view name;
    ColorValue value;  // what the dialogs paint for the name; pages receive the name itself
};

// The sixteen names in the order every colour list shows them.
extern const std::array<NamedColor, 16> kColorNames;

// Colour value of a listed name (exact, case-sensitive); nothing for any other text.
[[nodiscard]] std::optional<ColorValue> TextColor1(std::string_view name);

// Six upper-case hex digits, red first. Only the low 24 bits of the value count.
[[nodiscard]] std::string to_html_color(ColorValue value);

// "#" followed by to_html_color(value).
[[nodiscard]] std::string html_color_text(ColorValue value);

}  // namespace bookloom
