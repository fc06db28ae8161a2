#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "style/page_style.h"

namespace bookloom {

class IniDocument;
struct ConvertSettings;

inline constexpr std::string_view kSettingsFileName = "bookloom.ini";

// The button face a colour button shows until a colour is picked, stored as a colour integer.
inline constexpr std::int32_t kDefaultButtonFace = -2147483633;  // 0x8000000F as signed 32-bit

// The colour index keys of [Body], in the order of the colours its dialog edits: background,
// text, link, visited link, active link.
inline constexpr std::array<std::string_view, 5> kBodyColorIndexKeys = {
    "BGColorsIndex", "BgtextIndex", "BglinkIndex", "BgvlinkIndex", "BgalinkIndex"};
inline constexpr std::string_view kHeadingColorIndexKey = "HeadingColorIndex";
inline constexpr std::string_view kHeadSizeKey = "HeadSize";
inline constexpr std::string_view kTextSizeKey = "TextSize";

// The size options of [Font], by stored option index: HeadSize 0..5 gives <H1>..<H6>, TextSize
// 0..4 the font sizes +2, +1, 3, -1, -2 ("Standard" on its button).
inline constexpr std::array<std::string_view, 6> kHeadingLevels = {"H1", "H2", "H3",
                                                                   "H4", "H5", "H6"};
struct TextSizeOption {
    std::string_view caption;  // on the option button
    std::string_view size;     // in the font tag
};
inline constexpr std::array<TextSizeOption, 5> kTextSizeOptions = {
    {{"+2", "+2"}, {"+1", "+1"}, {"Standard", "3"}, {"-1", "-1"}, {"-2", "-2"}}};

enum class ValueForm { Text, ColorInteger, OptionIndex };

// One key of a section. Text keys name the PageStyle value they are loaded into and saved from.
struct SettingKey {
    std::string_view name;
    ValueForm form;
    std::string PageStyle::*text = nullptr;
};

// A section with its keys in the order its save writes them. A new key or section needs only a
// row here (and a PageStyle member for a text key).
struct SectionTable {
    std::string_view name;
    std::span<const SettingKey> keys;
};

extern const SectionTable kBodySection;
extern const SectionTable kTableSection;
extern const SectionTable kFontSection;

// One key of [Convert]: the text a save writes for it, and how a stored text is taken in (a text
// that a save would not write leaves the value as it was).
struct ConvertKey {
    std::string_view name;
    std::string (*store)(const ConvertSettings& settings);
    void (*load)(ConvertSettings& settings, std::string_view stored);
};

// [Convert], with its keys in the order its save writes them. A new key needs only a row here
// (and its ConvertSettings member).
struct ConvertSectionTable {
    std::string_view name;
    std::span<const ConvertKey> keys;
};

extern const ConvertSectionTable kConvertSection;

// The settings file beside the program: folder + separator + "bookloom.ini".
[[nodiscard]] std::string settings_path(std::string_view program_folder);

// What the settings file holds for the page style, read in one go: the 19 text values (nothing
// composed), the colour integer of each colour button and the chosen size options. A value that
// is missing or not in the form a save writes is absent.
struct StoredStyle {
    PageStyle texts;
    std::array<std::optional<std::int32_t>, kBodyColorIndexKeys.size()> body_colors;
    std::optional<std::int32_t> heading_color;
    std::optional<std::size_t> head_size;  // index into kHeadingLevels
    std::optional<std::size_t> text_size;  // index into kTextSizeOptions
};

[[nodiscard]] StoredStyle read_stored_style(const IniDocument& settings);
// The same from the file, read once; a file that cannot be read gives an empty record.
[[nodiscard]] StoredStyle read_stored_style(const std::string& path);

// The start-up load: the 19 text values into PageStyle, plus the saved heading level and text
// size (kHeadingLevels, kTextSizeOptions; other values leave the defaults). Composes nothing.
void load_start_up_settings(const IniDocument& settings, PageStyle& style);

// The same from the file, read once. A missing file leaves the defaults; so does one that cannot
// be read, and the reason is returned.
[[nodiscard]] std::optional<std::string> load_start_up_settings(const std::string& path,
                                                                PageStyle& style);

// Integers a save takes from the dialog's controls (colour integers, option indices), by key.
using ControlValues = std::map<std::string_view, std::int32_t>;

// Writes one whole section in its table order, in one replace of the file: text keys from
// PageStyle, the others from `controls`. All or nothing: when any value cannot be stored or the
// file cannot be written, the file stays as it was. Returns the reason on failure, nothing on
// success.
[[nodiscard]] std::optional<std::string> save_section(const std::string& path,
                                                      const SectionTable& section,
                                                      const PageStyle& style,
                                                      const ControlValues& controls);

// A stored colour integer: a whole decimal number in the signed 32-bit range, blanks around it
// allowed. Anything else, the empty text included, is absent.
[[nodiscard]] std::optional<std::int32_t> parse_color_integer(std::string_view text);

// A window size stored in the settings in 1/1440 inch: a whole positive number, no larger than
// kLargestWindowTwips (a size past any screen is cut there, before any arithmetic could
// overflow); nothing for anything else.
constexpr int kLargestWindowTwips = 1440 * 1000;  // 1000 inches
[[nodiscard]] std::optional<int> parse_window_twips(std::string_view text);

}  // namespace bookloom
