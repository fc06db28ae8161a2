#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "conversion/output_format.h"

namespace bookloom {

class IniDocument;

// How the desktop program converts, kept in the settings file's [Convert] section.
struct ConvertSettings {
    bool whole_book = false;      // "WholeBook": 1 for whole-book conversions
    std::string heading_pattern;  // "HeadingPattern": the user's own heading pattern, or empty
    OutputFormat format = OutputFormat::Pages;  // "Format": its name in kOutputFormats
};

[[nodiscard]] ConvertSettings load_convert_settings(const IniDocument& settings);

// Stores every key of kConvertSection in one save; the reason on failure, nothing on success.
[[nodiscard]] std::optional<std::string> save_convert_settings(const std::string& path,
                                                               const ConvertSettings& settings);

}  // namespace bookloom
