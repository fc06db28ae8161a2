#pragma once

#include <string>

#include "conversion/book.h"
#include "style/page_style.h"

namespace bookloom {

// The program-wide records. They outlive every window: a dialog may stay open after the main
// window has closed.
struct AppState {
    Book book;
    PageStyle style;
    std::string picked_image;  // the bare file name of the last confirmed Browse window
};

}  // namespace bookloom
