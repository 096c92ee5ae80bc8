#pragma once

#include <QString>

namespace dorvane {

// The program's name as the window, the error box and the application object show it.
inline QString applicationTitle() { return QStringLiteral("Dorvane"); }

} // namespace dorvane
