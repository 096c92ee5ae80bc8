#include "window_icon.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include <cstdint>
#include <iterator>

namespace dorvane {

namespace {

// The PNGs of data/icons as unpremultiplied ARGB words, written at build time: the format of the
// X window system's icon property, which Qt hands over as it is, with nothing to decode at start.
#include "window_icon_pixels.inc"

struct Picture {
    int size;
    const std::uint32_t* pixels;
};

constexpr Picture kPictures[] = {
    {16, kIconPixels16}, {24, kIconPixels24}, {32, kIconPixels32}, {48, kIconPixels48}};
static_assert(std::size(kIconPixels16) == 16 * 16 && std::size(kIconPixels24) == 24 * 24 &&
              std::size(kIconPixels32) == 32 * 32 && std::size(kIconPixels48) == 48 * 48);

} // namespace

QIcon programIcon() {
    // Natively on Wayland the compositor takes the icon from the desktop entry, and Qt's own
    // title bar would only draw it there: the dialog frame has none, and the title needs the room.
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        return {};
    QIcon icon;
    for (const Picture& picture : kPictures) {
        // The image reads the program's own constant data in place: no copy, no decoding.
        const QImage image(reinterpret_cast<const uchar*>(picture.pixels), picture.size,
                           picture.size, picture.size * 4, QImage::Format_ARGB32);
        icon.addPixmap(QPixmap::fromImage(image, Qt::NoFormatConversion));
    }
    return icon;
}

} // namespace dorvane
