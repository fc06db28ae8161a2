#pragma once

#include <QIcon>

namespace bookloom {

// The program's icon, drawn at 32 x 32 and 16 x 16; every window shows it.
QIcon app_icon();

}  // namespace bookloom
