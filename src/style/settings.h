#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "style/page_style.h"

namespace bookloom {

class SettingsAccessor;

inline constexpr std::string_view kSettingsFileName = "bookloom.ini";

// The button face a colour button shows until a colour is picked, stored as a colour integer.
inline constexpr std::int32_t kDefaultButtonFace = -2147483633;  // 0x8000000F as signed 32-bit

enum class ValueForm { Text, ColorInteger, OptionIndex };

// One key of a section. Text keys name the PageStyle value they are loaded into and saved from.
struct SettingKey {
    std::string_view name;
    ValueForm form;
    std::string PageStyle::*text = nullptr;
};

// A section with its keys in the order its save writes them.
struct SectionTable {
    std::string_view name;
    std::span<const SettingKey> keys;
};

extern const SectionTable kBodySection;
extern const SectionTable kTableSection;
extern const SectionTable kFontSection;

// The settings file beside the program: folder + separator + "bookloom.ini".
[[nodiscard]] std::string settings_path(std::string_view program_folder);

// The start-up load: the 19 text values into PageStyle, plus the saved heading level and text
// size ("HeadSize" 0..5 gives <H1>..<H6>, "TextSize" 0..4 gives +2, +1, 3, -1, -2; other values
// leave the defaults). Composes nothing.
void load_start_up_settings(SettingsAccessor& accessor, const std::string& path,
                            PageStyle& style);

// Integers a save takes from the dialog's controls (colour integers, option indices), by key.
using ControlValues = std::map<std::string_view, std::int32_t>;

// Writes one whole section in its table order: text keys from PageStyle, the others from
// `controls`. Checks every value first, so a value that cannot be stored writes nothing.
// Returns the reason on failure, nothing on success.
[[nodiscard]] std::optional<std::string> save_section(SettingsAccessor& accessor,
                                                      const std::string& path,
                                                      const SectionTable& section,
                                                      const PageStyle& style,
                                                      const ControlValues& controls);

// A stored colour integer: a whole decimal number in the signed 32-bit range, blanks around it
// allowed. Anything else, the empty text included, is absent.
[[nodiscard]] std::optional<std::int32_t> parse_color_integer(std::string_view text);

}  // namespace bookloom
