#include "style/convert_settings.h"

#include "platform/settings_accessor.h"

namespace bookloom {
namespace {

constexpr const char* kSection = "Convert";
constexpr const char* kWholeBookKey = "WholeBook";
constexpr const char* kHeadingPatternKey = "HeadingPattern";

}  // namespace

ConvertSettings load_convert_settings(SettingsAccessor& accessor, const std::string& path) {
    accessor.set_file(path);
    accessor.set_section(kSection);
    ConvertSettings settings;
    accessor.set_key(kWholeBookKey);
    settings.whole_book = accessor.get_value() == "1";
    accessor.set_key(kHeadingPatternKey);
    settings.heading_pattern = accessor.get_value();
    return settings;
}

std::optional<std::string> save_convert_settings(SettingsAccessor& accessor,
                                                 const std::string& path,
                                                 const ConvertSettings& settings) {
    if (!SettingsAccessor::can_store(settings.heading_pattern)) {
        return "A heading pattern cannot hold a line break.";
    }
    accessor.set_file(path);
    accessor.set_section(kSection);
    accessor.set_key(kWholeBookKey);
    if (!accessor.put_value(settings.whole_book ? "1" : "0")) return accessor.last_error();
    accessor.set_key(kHeadingPatternKey);
    if (!accessor.put_value(settings.heading_pattern)) return accessor.last_error();
    return std::nullopt;
}

}  // namespace bookloom
