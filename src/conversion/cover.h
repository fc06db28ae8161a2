#pragma once

#include <string>
#include <string_view>

namespace bookloom {

// A cover for a library shelf: the title, wrapped, and the author set on a plain ground, as an
// SVG document (600 x 900). The same title and author always give the same bytes.
[[nodiscard]] std::string cover_svg(std::string_view title, std::string_view author);

}  // namespace bookloom
