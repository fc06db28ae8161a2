#include "style/settings.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <limits>

#include "io/settings_accessor.h"
#include "io/text.h"

namespace bookloom {
namespace {

constexpr SettingKey kBodyKeys[] = {
    {"BackgroundImage", ValueForm::Text, &PageStyle::BackgroundImage},
    {"BGColors", ValueForm::Text, &PageStyle::BGColors},
    {"BGColorsIndex", ValueForm::ColorInteger, nullptr},
    {"Bgtext", ValueForm::Text, &PageStyle::Bgtext},
    {"BgtextIndex", ValueForm::ColorInteger, nullptr},
    {"Bglink", ValueForm::Text, &PageStyle::Bglink},
    {"BglinkIndex", ValueForm::ColorInteger, nullptr},
    {"Bgalink", ValueForm::Text, &PageStyle::Bgalink},
    {"BgalinkIndex", ValueForm::ColorInteger, nullptr},
    {"Bgvlink", ValueForm::Text, &PageStyle::Bgvlink},
    {"BgvlinkIndex", ValueForm::ColorInteger, nullptr},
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
    {"HeadingColorIndex", ValueForm::ColorInteger, nullptr},
    {"HeadSize", ValueForm::OptionIndex, nullptr},
    {"TextSize", ValueForm::OptionIndex, nullptr},
};

// The captions of the size options, by stored option index.
constexpr std::array<std::string_view, 5> kTextSizes = {"+2", "+1", "3", "-1", "-2"};
constexpr std::array<std::string_view, 6> kHeadingLevels = {"H1", "H2", "H3", "H4", "H5", "H6"};

// Only a single digit counts as an option index; " 3", "03" or "3.0" were not written by a save.
std::optional<std::size_t> option_index(std::string_view text, std::size_t count) {
    if (text.size() != 1 || text[0] < '0' || text[0] > '9') return std::nullopt;
    const auto index = static_cast<std::size_t>(text[0] - '0');
    if (index >= count) return std::nullopt;
    return index;
}

void load_text(SettingsAccessor& accessor, const SettingKey& key, PageStyle& style) {
    accessor.set_key(std::string(key.name));
    style.*key.text = accessor.get_value();
}

// Loads the section's text keys in table order, except that `first` (if given) is read first.
void load_texts(SettingsAccessor& accessor, const SectionTable& section, PageStyle& style,
                std::string_view first = {}) {
    accessor.set_section(std::string(section.name));
    for (const SettingKey& key : section.keys) {
        if (key.form == ValueForm::Text && key.name == first) load_text(accessor, key, style);
    }
    for (const SettingKey& key : section.keys) {
        if (key.form == ValueForm::Text && key.name != first) load_text(accessor, key, style);
    }
}

// Everything a save would trip over, found before the first value is written.
std::optional<std::string> check_section(const SectionTable& section, const PageStyle& style,
                                         const ControlValues& controls) {
    const std::string where = "cannot save [" + std::string(section.name) + "] ";
    for (const SettingKey& key : section.keys) {
        if (key.form == ValueForm::Text) {
            if (!SettingsAccessor::can_store(style.*key.text)) {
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

std::string settings_path(std::string_view program_folder) {
    return (std::filesystem::path(program_folder) / kSettingsFileName).string();
}

void load_start_up_settings(SettingsAccessor& accessor, const std::string& path, PageStyle& style) {
    accessor.set_file(path);
    load_texts(accessor, kBodySection, style);
    load_texts(accessor, kTableSection, style);
    load_texts(accessor, kFontSection, style, "HeadingColor");

    accessor.set_key("TextSize");
    if (const auto index = option_index(accessor.get_value(), kTextSizes.size())) {
        style.text_size = kTextSizes[*index];
    }
    accessor.set_key("HeadSize");
    if (const auto index = option_index(accessor.get_value(), kHeadingLevels.size())) {
        set_heading_level(style, kHeadingLevels[*index]);
    }
}

std::optional<std::string> save_section(SettingsAccessor& accessor, const std::string& path,
                                        const SectionTable& section, const PageStyle& style,
                                        const ControlValues& controls) {
    if (auto problem = check_section(section, style, controls)) return problem;

    accessor.set_file(path);
    accessor.set_section(std::string(section.name));
    for (const SettingKey& key : section.keys) {
        accessor.set_key(std::string(key.name));
        bool stored = false;
        switch (key.form) {
            case ValueForm::Text:
                stored = accessor.put_value(std::string_view(style.*key.text));
                break;
            case ValueForm::ColorInteger:
                stored = accessor.put_value(std::int32_t{controls.at(key.name)});
                break;
            case ValueForm::OptionIndex:
                stored = accessor.put_value(static_cast<std::int16_t>(controls.at(key.name)));
                break;
        }
        if (!stored) return accessor.last_error();
    }
    return std::nullopt;
}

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
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace bookloom
