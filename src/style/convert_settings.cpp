/*
 * Loads and saves the [Convert] section by walking kConvertSection's keys. Each key loads its
 * stored text into ConvertSettings or stores a field back as text.
 */
#include "style/convert_settings.h"

#include "io/ini_document.h"
#include "style/settings.h"

namespace bookloom {

ConvertSettings load_convert_settings(const IniDocument& settings) {
    ConvertSettings convert;
    for (const ConvertKey& key : kConvertSection.keys) {
        key.load(convert, settings.value(kConvertSection.name, key.name));
    }
    return convert;
}

std::optional<std::string> save_convert_settings(const std::string& path,
                                                 const ConvertSettings& settings) {
    IniDocument document;
    for (const ConvertKey& key : kConvertSection.keys) {
        // The first key that cannot be set ends the save, so the document is never saved.
        if (!document.set(kConvertSection.name, key.name, key.store(settings))) {
            return document.error();
        }
    }
    if (!document.save(path)) return document.error();
    return std::nullopt;
}

}  // namespace bookloom
