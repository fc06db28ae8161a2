#pragma once

#include <string>
#include <string_view>

#include "style/page_style.h"

namespace bookloom {

// The stylesheet of the reading pages and the EPUB, from the page style: colours, background
// image, margins, fonts, heading level and text size; the table's width, colour and border shape
// the text column. With no page colours set, the pages follow the reader's light or dark
// preference. `image_url` is where the background image is found from the stylesheet (empty for
// none). Values that are not colours, numbers or font names are left out, never copied into the
// stylesheet.
[[nodiscard]] std::string reading_css(const PageStyle& style, std::string_view image_url);

}  // namespace bookloom
