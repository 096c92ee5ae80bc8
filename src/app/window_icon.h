#pragma once

#include <QIcon>

namespace dorvane {

// The program's icon at the four sizes drawn for it, for the window and the taskbar entry.
QIcon programIcon();

} // namespace dorvane
