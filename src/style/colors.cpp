/*
 * Keeps the sixteen colour names with their packed values in list order and formats a packed value
 * as HTML hex text. TextColor1 looks a name up by a linear scan of the table. html_color_text only
 * adds "#" to the digits that to_html_color builds.
 */
#include "style/colors.h"

namespace bookloom {

const std::array<NamedColor, 16> kColorNames = {{
    {"Aqua", 16776960},
    {"Black", 0},
    {"Blue", 16711680},
    {"Fuchsia", 16711935},
    {"Gray", 8421504},
    {"Green", 32768},
    {"Lime", 4259584},  // not 65280: the dialogs have always shown this shade
    {"Maroon", 128},
    {"Navy", 8388608},
    {"Olive", 32896},
    {"Purple", 8388736},
    {"Red", 255},
    {"Silver", 12632256},
    {"Teal", 8421376},
    {"White", 16777215},
    {"Yellow", 65535},
}};

std::optional<ColorValue> TextColor1(std::string_view name) {
    for (const auto& color : kColorNames) {
        if (color.name == name) return color.value;
    }
    return std::nullopt;
}

std::string to_html_color(ColorValue value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Channels are taken low byte first, so red is written first. For example, Red's 255 gives FF,
    // 00, 00 and the text "FF0000". Bits above the low 24 are ignored.
    const unsigned channels[] = {value & 0xFFu, (value >> 8) & 0xFFu, (value >> 16) & 0xFFu};
    std::string digits;
    digits.reserve(6);
    for (unsigned channel : channels) {
        digits.push_back(kHex[channel >> 4]);
        digits.push_back(kHex[channel & 0xFu]);
    }
    return digits;
}

std::string html_color_text(ColorValue value) { return "#" + to_html_color(value); }

}  // namespace bookloom
