#pragma once

#include <QIcon>

namespace bookloom {

// The program's icon, drawn at any size from a 32 x 32 design, or a 16 x 16 one for small sizes;
// every window shows it.
QIcon app_icon();

}  // namespace bookloom
