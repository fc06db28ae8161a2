#include "style/convert_settings.h"

#include "io/ini_document.h"

namespace bookloom {
namespace {

constexpr std::string_view kSection = "Convert";
constexpr std::string_view kWholeBookKey = "WholeBook";
constexpr std::string_view kHeadingPatternKey = "HeadingPattern";
constexpr std::string_view kFormatKey = "Format";

}  // namespace

ConvertSettings load_convert_settings(const IniDocument& settings) {
    ConvertSettings loaded{settings.value(kSection, kWholeBookKey) == "1",
                           settings.value(kSection, kHeadingPatternKey)};
    const std::string format = settings.value(kSection, kFormatKey);
    for (const auto name : kFormatNames) {
        if (format == name) loaded.format = format;
    }
    return loaded;
}

std::optional<std::string> save_convert_format(const std::string& path, std::string_view format) {
    IniDocument document;
    if (!document.set(kSection, kFormatKey, format) || !document.save(path)) {
        return document.error();
    }
    return std::nullopt;
}

std::optional<std::string> save_convert_settings(const std::string& path,
                                                 const ConvertSettings& settings) {
    IniDocument document;
    if (!document.set(kSection, kWholeBookKey, settings.whole_book ? "1" : "0") ||
        !document.set(kSection, kHeadingPatternKey, settings.heading_pattern) ||
        !document.save(path)) {
        return document.error();
    }
    return std::nullopt;
}

}  // namespace bookloom
