#pragma once

#include <QIcon>

namespace dorvane {

// The program's icon at the four sizes drawn for it, for the window and the taskbar entry; none
// natively on Wayland, where the taskbar takes it from the desktop entry.
QIcon programIcon();

} // namespace dorvane
