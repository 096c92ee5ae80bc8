#pragma once

#include <QIcon>
#include <QString>

namespace dorvane {

// The program's icon at the four sizes drawn for it, for the window and the taskbar entry.
inline QIcon windowIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48}) {
        icon.addFile(QStringLiteral(":/icons/dorvane-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

} // namespace dorvane
