#pragma once

#include "conversion/book.h"
#include "style/page_style.h"

namespace bookloom {

// The program-wide records. They outlive every window: a dialog may stay open after the main
// window has closed.
struct AppState {
    Book book;
    PageStyle style;
};

}  // namespace bookloom
