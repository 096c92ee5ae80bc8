#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QString>

namespace dorvane {

// The program's icon at the four sizes drawn for it, for the window and the taskbar entry. The
// pictures are the PNGs of data/icons as raw RGBA bytes (data/icon-pixels.py): decoding a PNG
// through Qt's image reader would load every image-format plugin at start-up. A missing or
// short picture is left out.
inline QIcon windowIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48}) {
        const QByteArray pixels =
            QResource(QStringLiteral(":/icons/dorvane-%1.rgba").arg(size)).uncompressedData();
        if (pixels.size() != qsizetype{size} * size * 4)
            continue;
        const QImage image(reinterpret_cast<const uchar*>(pixels.constData()), size, size, size * 4,
                           QImage::Format_RGBA8888);
        // copy(): the image must not outlive `pixels`.
        icon.addPixmap(QPixmap::fromImage(image.copy()));
    }
    return icon;
}

} // namespace dorvane
