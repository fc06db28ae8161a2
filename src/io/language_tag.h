#pragma once

#include <string_view>

namespace bookloom {

// Whether `tag` is a well-formed language tag (BCP 47: language, then script, region, variants,
// extensions and a private use part, each subtag of the length and kind its place allows, or a
// private use tag alone). Only the form is checked, not whether each subtag is registered: a
// reader takes any well-formed tag, and a malformed one ("en-", "x-") breaks the XML checkers.
[[nodiscard]] bool is_well_formed_language_tag(std::string_view tag);

}  // namespace bookloom
