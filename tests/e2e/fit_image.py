"""Looks at the text drawn in a field of a window dump (xwd), without any toolkit's help.

  fit_image.py DUMP.xwd ink X Y W H INSET
                                      prints "LEFT RIGHT MARKS": the first and last columns of the
                                      field's inside (X Y W H less INSET pixels of frame on each
                                      side) that hold ink, relative to the inside's left edge,
                                      and how many separate marks the ink makes (-1 -1 0 when
                                      there is none)
  fit_image.py DUMP.xwd png OUT.png   writes the dump as a PNG image
"""
import struct
import sys
import zlib

def read_xwd(path):
    data = open(path, "rb").read()
    header = struct.unpack(">25I", data[:100])
    header_size, _, pixmap_format, _, width, height = header[:6]
    byte_order, bits_per_pixel, bytes_per_line = header[7], header[11], header[12]
    masks = header[14:17]
    ncolors = header[19]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        sys.exit("unsupported dump: format %d, %d bits per pixel" % (pixmap_format, bits_per_pixel))
    offset = header_size + 12 * ncolors
    step = bits_per_pixel // 8
    shifts = [(m & -m).bit_length() - 1 for m in masks]
    endian = "little" if byte_order == 0 else "big"
    rows = []
    for y in range(height):
        line = data[offset + y * bytes_per_line: offset + y * bytes_per_line + width * step]
        row = []
        for x in range(width):
            value = int.from_bytes(line[x * step:(x + 1) * step], endian)
            row.append(tuple((value & m) >> s for m, s in zip(masks, shifts)))
        rows.append(row)
    return width, height, rows


def write_png(path, width, height, rows):
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def ink(rows, x, y, w, h, inset):
    """Ink is what is closer to the text's colour than to the background's: the faint edge
    pixels of smoothed glyphs do not count, so that neighbouring glyphs stay apart."""
    inside = [row[x + inset:x + w - inset] for row in rows[y + inset:y + h - inset]]
    counts = {}
    for row in inside:
        for pixel in row:
            counts[pixel] = counts.get(pixel, 0) + 1
    background = max(counts, key=counts.get)
    darkest = min(counts, key=sum)
    threshold = (sum(background) + sum(darkest)) / 2
    marked = [[sum(p) <= threshold and p != background for p in row] for row in inside]
    columns = [i for i in range(len(inside[0])) if any(r[i] for r in marked)]
    if not columns:
        return -1, -1, 0
    # Separate marks: groups of ink pixels that touch side by side or corner to corner.
    seen = set()
    marks = 0
    for r0, row in enumerate(marked):
        for c0, on in enumerate(row):
            if not on or (r0, c0) in seen:
                continue
            marks += 1
            stack = [(r0, c0)]
            seen.add((r0, c0))
            while stack:
                r, c = stack.pop()
                for dr in (-1, 0, 1):
                    for dc in (-1, 0, 1):
                        n = (r + dr, c + dc)
                        if (0 <= n[0] < len(marked) and 0 <= n[1] < len(row)
                                and marked[n[0]][n[1]] and n not in seen):
                            seen.add(n)
                            stack.append(n)
    return columns[0], columns[-1], marks


def main():
    path, command = sys.argv[1], sys.argv[2]
    width, height, rows = read_xwd(path)
    if command == "ink":
        x, y, w, h, inset = map(int, sys.argv[3:8])
        print("%d %d %d" % ink(rows, x, y, w, h, inset))
    elif command == "png":
        write_png(sys.argv[3], width, height, rows)
    else:
        sys.exit(2)


main()
