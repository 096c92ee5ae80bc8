#!/usr/bin/env python3
"""Writes the raw RGBA bytes of data/icons/dorvane-N.png as data/icons/dorvane-N.rgba.

The window takes its icon from these raw pixels, which the build turns into the ARGB words the
window system takes (cmake/IconWords.cmake): decoding PNGs through Qt's image reader at start-up
loads every image-format plugin first. Run after changing the PNGs; it reads only the 8-bit RGBA,
non-interlaced PNGs that rsvg-convert writes.
"""
import pathlib
import struct
import zlib

ICONS = pathlib.Path(__file__).resolve().parent / "icons"


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def rgba_pixels(png: bytes) -> tuple[int, int, bytes]:
    assert png[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(png):
        (length,) = struct.unpack(">I", png[pos : pos + 4])
        kind, data = png[pos + 4 : pos + 8], png[pos + 8 : pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", data)
        elif kind == b"IDAT":
            idat += data
    width, height, depth, colour, _, _, interlace = header
    assert (depth, colour, interlace) == (8, 6, 0), "only 8-bit RGBA, non-interlaced"
    raw, stride, out = zlib.decompress(idat), width * 4, bytearray()
    previous = bytearray(stride)
    for row in range(height):
        kind = raw[row * (stride + 1)]
        line = bytearray(raw[row * (stride + 1) + 1 : (row + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up, upleft = previous[i], previous[i - 4] if i >= 4 else 0
            line[i] = (line[i] + (0, left, up, (left + up) // 2, paeth(left, up, upleft))[kind]) & 255
        out += line
        previous = line
    return width, height, bytes(out)


for png in sorted(ICONS.glob("dorvane-*.png")):
    width, height, pixels = rgba_pixels(png.read_bytes())
    png.with_suffix(".rgba").write_bytes(pixels)
    print(f"{png.name}: {width}x{height} -> {png.with_suffix('.rgba').name}")
