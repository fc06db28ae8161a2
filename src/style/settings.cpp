/*
 * Describes the [Body], [Table], [Font] and [Convert] sections as key tables and drives loading
 * and saving through them. A SettingKey's form decides where its value lives. Text keys point at a
 * PageStyle member; ColorInteger and OptionIndex keys have no member and are read into StoredStyle
 * or written from the caller's ControlValues. read_stored_style reads every section,
 * load_start_up_settings copies that into a style, and save_section checks a whole section before
 * writing a fresh document.
 */
#include "style/settings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <limits>

#include "io/ini_document.h"
#include "io/text.h"
#include "style/convert_settings.h"

namespace bookloom {
namespace {

// Keys are written in this order. Bgalink is followed by kBodyColorIndexKeys[4] and Bgvlink by
// [3], so the write order differs from the array order.
constexpr SettingKey kBodyKeys[] = {
    {"BackgroundImage", ValueForm::Text, &PageStyle::BackgroundImage},
    {"BGColors", ValueForm::Text, &PageStyle::BGColors},
    {kBodyColorIndexKeys[0], ValueForm::ColorInteger, nullptr},
    {"Bgtext", ValueForm::Text, &PageStyle::Bgtext},
    {kBodyColorIndexKeys[1], ValueForm::ColorInteger, nullptr},
    {"Bglink", ValueForm::Text, &PageStyle::Bglink},
    {kBodyColorIndexKeys[2], ValueForm::ColorInteger, nullptr},
    {"Bgalink", ValueForm::Text, &PageStyle::Bgalink},
    {kBodyColorIndexKeys[4], ValueForm::ColorInteger, nullptr},
    {"Bgvlink", ValueForm::Text, &PageStyle::Bgvlink},
    {kBodyColorIndexKeys[3], ValueForm::ColorInteger, nullptr},
    {"Bgtopmargin", ValueForm::Text, &PageStyle::Bgtopmargin},
    {"Bgleftmargin", ValueForm::Text, &PageStyle::Bgleftmargin},
};

constexpr SettingKey kTableKeys[] = {
    {"tableimage", ValueForm::Text, &PageStyle::tableimage},
    {"tablebgcolor", ValueForm::Text, &PageStyle::tablebgcolor},
    {"tablewidth", ValueForm::Text, &PageStyle::tablewidth},
    {"tableborder", ValueForm::Text, &PageStyle::tableborder},
    {"tablespacing", ValueForm::Text, &PageStyle::tablespacing},
    {"tablepadding", ValueForm::Text, &PageStyle::tablepadding},
};

constexpr SettingKey kFontKeys[] = {
    {"Head1stFont", ValueForm::Text, &PageStyle::Head1stFont},
    {"Head2ndFont", ValueForm::Text, &PageStyle::Head2ndFont},
    {"FirstFont", ValueForm::Text, &PageStyle::FirstFont},
    {"SecondFont", ValueForm::Text, &PageStyle::SecondFont},
    {"HeadingColor", ValueForm::Text, &PageStyle::HeadingColor},
    {kHeadingColorIndexKey, ValueForm::ColorInteger, nullptr},
    {kHeadSizeKey, ValueForm::OptionIndex, nullptr},
    {kTextSizeKey, ValueForm::OptionIndex, nullptr},
};

// Each Convert key pairs a store lambda, which renders its field as text, with a load lambda,
// which reads the stored text back into the field.
constexpr ConvertKey kConvertKeys[] = {
    {"WholeBook",
     [](const ConvertSettings& settings) { return std::string(settings.whole_book ? "1" : "0"); },
     [](ConvertSettings& settings, std::string_view stored) {
         // Only exactly "1" turns the option on; "true", " 1" or any other text leaves it off.
         settings.whole_book = stored == "1";
     }},
    {"HeadingPattern", [](const ConvertSettings& settings) { return settings.heading_pattern; },
     [](ConvertSettings& settings, std::string_view stored) { settings.heading_pattern = stored; }},
    {"Format",
     [](const ConvertSettings& settings) { return std::string(format_row(settings.format).name); },
     [](ConvertSettings& settings, std::string_view stored) {
         // A name no version writes leaves the default.
         if (const auto format = format_named(stored)) settings.format = *format;
     }},
};

// Only a single digit counts as an option index; " 3", "03" or "3.0" were not written by a save.
std::optional<std::size_t> option_index(std::string_view text, std::size_t count) {
    // With count 6, "4" gives 4, while "7" or "12" give nothing.
    if (text.size() != 1 || text[0] < '0' || text[0] > '9') return std::nullopt;
    const auto index = static_cast<std::size_t>(text[0] - '0');
    if (index >= count) return std::nullopt;
    return index;
}

// The stored option index under `key` of [Font], below `count`.
std::optional<std::size_t> stored_option_index(const IniDocument& settings, std::string_view key,
                                               std::size_t count) {
    return option_index(settings.value(kFontSection.name, key), count);
}

std::optional<std::int32_t> stored_color(const IniDocument& settings, const SectionTable& section,
                                         std::string_view key) {
    return parse_color_integer(settings.value(section.name, key));
}

// The three style sections in the order loading visits them. Convert has its own key type and is
// kept apart.
constexpr const SectionTable* kSections[] = {&kBodySection, &kTableSection, &kFontSection};

// Everything a save would trip over, found before the first value is written.
std::optional<std::string> check_section(const SectionTable& section, const PageStyle& style,
                                         const ControlValues& controls) {
    const std::string where = "cannot save [" + std::string(section.name) + "] ";
    // Text keys must be storable, every other key needs a control value, and option indexes must
    // fit in 16 bits, the width the save narrows them to.
    for (const SettingKey& key : section.keys) {
        if (key.form == ValueForm::Text) {
            if (!IniDocument::can_store(style.*key.text)) {
                return where + std::string(key.name) + ": the value holds a line break";
            }
            continue;
        }
        const auto control = controls.find(key.name);
        if (control == controls.end()) {
            return where + std::string(key.name) + ": no value was given for it";
        }
        if (key.form == ValueForm::OptionIndex &&
            (control->second < std::numeric_limits<std::int16_t>::min() ||
             control->second > std::numeric_limits<std::int16_t>::max())) {
            return where + std::string(key.name) + ": option index " +
                   std::to_string(control->second) + " is out of range";
        }
    }
    return std::nullopt;
}

}  // namespace

const SectionTable kBodySection{"Body", kBodyKeys};
const SectionTable kTableSection{"Table", kTableKeys};
const SectionTable kFontSection{"Font", kFontKeys};
const ConvertSectionTable kConvertSection{"Convert", kConvertKeys};

// Joins the folder and kSettingsFileName with the platform's path separator.
std::string settings_path(std::string_view program_folder) {
    return (std::filesystem::path(program_folder) / kSettingsFileName).string();
}

StoredStyle read_stored_style(const IniDocument& settings) {
    StoredStyle stored;
    // Only Text keys are read from the tables; the colour and option keys are read by name below.
    for (const SectionTable* section : kSections) {
        for (const SettingKey& key : section->keys) {
            if (key.form == ValueForm::Text) {
                stored.texts.*key.text = settings.value(section->name, key.name);
            }
        }
    }
    for (std::size_t n = 0; n < kBodyColorIndexKeys.size(); ++n) {
        stored.body_colors[n] = stored_color(settings, kBodySection, kBodyColorIndexKeys[n]);
    }
    stored.heading_color = stored_color(settings, kFontSection, kHeadingColorIndexKey);
    // An index outside kHeadingLevels or kTextSizeOptions reads as nothing, so later indexing with
    // it cannot go past the end.
    stored.head_size = stored_option_index(settings, kHeadSizeKey, kHeadingLevels.size());
    stored.text_size = stored_option_index(settings, kTextSizeKey, kTextSizeOptions.size());
    return stored;
}

StoredStyle read_stored_style(const std::string& path) {
    IniDocument settings;
    (void)settings.load(path);
    return read_stored_style(settings);
}

void load_start_up_settings(const IniDocument& settings, PageStyle& style) {
    const StoredStyle stored = read_stored_style(settings);
    for (const SectionTable* section : kSections) {
        for (const SettingKey& key : section->keys) {
            // Text values are copied even when empty, replacing what the style held. Text size and
            // heading level change only when a valid index was stored.
            if (key.form == ValueForm::Text) style.*key.text = stored.texts.*key.text;
        }
    }
    if (stored.text_size) style.text_size = kTextSizeOptions[*stored.text_size].size;
    // Only heading_open and heading_close are set here. The body, table and font tags are not
    // recomposed.
    if (stored.head_size) set_heading_level(style, kHeadingLevels[*stored.head_size]);
}

std::optional<std::string> load_start_up_settings(const std::string& path, PageStyle& style) {
    IniDocument settings;
    // The copy runs even when loading fails, and the error is returned only afterwards, so the
    // style is updated either way.
    const bool loaded = settings.load(path);
    load_start_up_settings(settings, style);
    if (!loaded) return settings.error();
    return std::nullopt;
}

std::optional<std::string> save_section(const std::string& path, const SectionTable& section,
                                        const PageStyle& style, const ControlValues& controls) {
    // A refused section returns its reason before any value is set, and no save is attempted.
    if (auto problem = check_section(section, style, controls)) return problem;

    IniDocument settings;
    for (const SettingKey& key : section.keys) {
        bool stored = false;
        switch (key.form) {
            case ValueForm::Text:
                stored = settings.set(section.name, key.name, std::string_view(style.*key.text));
                break;
            case ValueForm::ColorInteger:
                stored = settings.set(section.name, key.name, controls.at(key.name));
                break;
            case ValueForm::OptionIndex:
                // The index, already checked to fit int16_t, is narrowed to 16 bits and widened
                // back to int32 before it is stored.
                stored =
                    settings.set(section.name, key.name,
                                 std::int32_t{static_cast<std::int16_t>(controls.at(key.name))});
                break;
        }
        if (!stored) return settings.error();
    }
    if (!settings.save(path)) return settings.error();
    return std::nullopt;
}

// Accepts an optional sign and decimal digits only, after trimming blanks. "+12" gives 12 and "-1"
// gives -1, while "12a", "-" and values beyond the int32 range give nothing.
std::optional<std::int32_t> parse_color_integer(std::string_view text) {
    text = trim_blanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::int64_t magnitude = 0;
    // Magnitudes beyond int64 fail with out_of_range. Reading into int64 lets "-2147483648" pass
    // the range check before it is narrowed.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::optional<int> parse_window_twips(std::string_view text) {
    // Read wider than int, so that any number of digits is cut, not refused or overflowed.
    long long value = 0;
    // from_chars accepts a leading minus but not a plus, so "+5" is refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A positive number too long for long long is clamped to kLargestWindowTwips instead of
    // refused. A leading minus is excluded, so huge negatives fail.
    if (error == std::errc::result_out_of_range && end == text.data() + text.size() &&
        !text.starts_with('-')) {
        return kLargestWindowTwips;
    }
    if (error != std::errc{} || end != text.data() + text.size() || value <= 0) return std::nullopt;
    // Zero and negative values are refused. Larger positive values are cut down, so twice
    // kLargestWindowTwips gives kLargestWindowTwips.
    return static_cast<int>(std::min<long long>(value, kLargestWindowTwips));
}

}  // namespace bookloom
