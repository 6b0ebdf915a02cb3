#!/usr/bin/env python3
"""Draws the tester's icon, tester.ico: three faders on a dark panel, at 16, 32 and 48 pixels.

The icon is committed; run this (python3 tester/draw_icon.py) only to change it. Each size is
drawn from the same shapes with 4 x 4 samples a pixel, so the edges are smooth.
"""
import os
import struct

PANEL = (0x26, 0x30, 0x3C)
PANEL_EDGE = (0x55, 0x66, 0x78)
TRACK = (0x0E, 0x12, 0x17)
# Fader knobs: (centre across, centre down, colour), as fractions of the icon's size.
KNOBS = [(0.28, 0.34, (0xFF, 0xB3, 0x00)),
         (0.50, 0.62, (0xFF, 0x5A, 0x36)),
         (0.72, 0.46, (0x39, 0xC6, 0xFF))]
SAMPLES = 4


def inside_rounded(x, y, left, top, right, bottom, radius):
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2 and left <= x <= right and top <= y <= bottom


def colour_at(x, y):
    """The colour at a point of the unit square, or None outside the icon."""
    if not inside_rounded(x, y, 0.03, 0.03, 0.97, 0.97, 0.16):
        return None
    for kx, ky, colour in KNOBS:
        if inside_rounded(x, y, kx - 0.09, ky - 0.06, kx + 0.09, ky + 0.06, 0.03):
            return colour
    for kx, _, _ in KNOBS:
        if abs(x - kx) <= 0.035 and 0.14 <= y <= 0.86:
            return TRACK
    if not inside_rounded(x, y, 0.08, 0.08, 0.92, 0.92, 0.12):
        return PANEL_EDGE
    return PANEL


def pixels(size):
    """Rows top to bottom of (blue, green, red, alpha)."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            total = [0, 0, 0]
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at((px + (sx + 0.5) / SAMPLES) / size,
                                  (py + (sy + 0.5) / SAMPLES) / size)
                    if c is not None:
                        covered += 1
                        total = [t + v for t, v in zip(total, c)]
            if covered == 0:
                row.append((0, 0, 0, 0))
            else:
                r, g, b = (t // covered for t in total)
                row.append((b, g, r, covered * 255 // (SAMPLES * SAMPLES)))
        rows.append(row)
    return rows


def icon_image(size):
    """One image of an .ico: a 32-bit DIB, bottom row first, then its all-clear AND mask."""
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b''.join(bytes(p) for row in reversed(pixels(size)) for p in row)
    mask_row = ((size + 31) // 32) * 4
    return header + colour + bytes(mask_row * size)


def write_icon(path, sizes):
    images = [icon_image(s) for s in sizes]
    offset = 6 + 16 * len(images)
    directory = struct.pack('<HHH', 0, 1, len(images))
    for size, image in zip(sizes, images):
        directory += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(path, 'wb') as out:
        out.write(directory + b''.join(images))


if __name__ == '__main__':
    write_icon(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'tester.ico'), [16, 32, 48])
