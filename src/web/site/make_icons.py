#!/usr/bin/python3
"""Draws the page's icon: a box of two chambers joined by a port, with a
second port to the outside, white on black. Writes icon.svg and the PNGs
that an installed app needs (icon-192.png, icon-512.png, and
icon-maskable-512.png, the drawing within the middle 80 % circle that a
system's mask keeps) into OUTPUT_DIR.

    make_icons.py OUTPUT_DIR
"""
import os
import struct
import sys
import zlib

SIZE = 512
# White rectangles on the 512 x 512 grid: x0, y0, x1, y1.
WALLS = [
    (96, 64, 416, 88), (96, 424, 416, 448), (96, 64, 120, 448), (392, 64, 416, 448),  # the box
    (120, 244, 224, 268), (288, 244, 392, 268),  # the wall between the chambers
    (224, 196, 240, 316), (272, 196, 288, 316),  # the port through it
    (280, 376, 296, 424), (328, 376, 344, 424),  # the port to the outside
]
# The opening of the outside port, cut out of the bottom wall.
OPENINGS = [(296, 424, 328, 448)]


def inside(rects, x, y):
    return any(x0 <= x < x1 and y0 <= y < y1 for x0, y0, x1, y1 in rects)


def svg():
    rects = ''.join(f'<rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}"/>'
                    for x0, y0, x1, y1 in split_walls())
    return (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {SIZE} {SIZE}">'
            f'<rect width="{SIZE}" height="{SIZE}" fill="#000"/><g fill="#fff">{rects}</g></svg>\n')


def split_walls():
    """The walls with the openings cut out, as rectangles."""
    out = []
    for x0, y0, x1, y1 in WALLS:
        cut = [o for o in OPENINGS if o[0] < x1 and o[2] > x0 and o[1] < y1 and o[3] > y0]
        if not cut:
            out.append((x0, y0, x1, y1))
            continue
        edges = [x0] + [v for o in cut for v in (o[0], o[2])] + [x1]
        for a, b in zip(edges[::2], edges[1::2]):
            if b > a:
                out.append((a, y0, b, y1))
    return out


# The maskable icon's drawing, shrunk about the middle: its farthest corner
# (250 from the middle at full size) inside the safe circle of radius 204.8.
MASKABLE = 0.8


def png(pixels, shrink=1.0):
    walls = split_walls()
    scale = SIZE / pixels
    middle = SIZE / 2

    def grid(at):
        return middle + (at * scale - middle) / shrink
    rows = bytearray()
    for row in range(pixels):
        rows.append(0)  # no filter
        y = grid(row + 0.5)
        rows.extend(255 if inside(walls, grid(col + 0.5), y) else 0 for col in range(pixels))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    header = struct.pack('>IIBBBBB', pixels, pixels, 8, 0, 0, 0, 0)  # 8-bit grey
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) +
            chunk(b'IDAT', zlib.compress(bytes(rows), 9)) + chunk(b'IEND', b''))


def main(output_dir):
    with open(os.path.join(output_dir, 'icon.svg'), 'w', encoding='ascii') as f:
        f.write(svg())
    for pixels in (192, 512):
        with open(os.path.join(output_dir, f'icon-{pixels}.png'), 'wb') as f:
            f.write(png(pixels))
    with open(os.path.join(output_dir, 'icon-maskable-512.png'), 'wb') as f:
        f.write(png(512, MASKABLE))


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
