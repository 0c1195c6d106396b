#!/usr/bin/env python3
"""Draws the installer's artwork from the driver's lens logo (as in the About box): the welcome
and finish picture, 164 x 314 pixels, a navy panel with the logo, as a 24-bit BMP; and the
installer's icon, the logo alone at 16, 32 and 48 pixels.
usage: wizard_bitmap.py OUT.bmp OUT.ico"""
import struct
import sys

NAVY, DEEP = (0, 0, 128), (0, 0, 64)
SHADOW, BLUE, WHITE = (64, 64, 64), (0, 0, 255), (255, 255, 255)


def logo(x, y, cx, cy, r):
    """The logo's colour at a point, for a logo of radius r centred at cx, cy; None outside."""
    d2 = (x - cx) ** 2 + (y - cy) ** 2
    if cx - 0.3 * r <= x < cx - 0.15 * r and cy - 0.36 * r <= y < cy - 0.22 * r:
        return WHITE
    if d2 <= (0.41 * r) ** 2:
        return NAVY
    if d2 <= (0.82 * r) ** 2:
        return BLUE
    if d2 <= r * r:
        return SHADOW
    return None


def wizard(path):
    w, h = 164, 314
    row = (w * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray()
        t = y / (h - 1)
        panel = tuple(round(a + (b - a) * t) for a, b in zip(NAVY, DEEP))
        for x in range(w):
            r, g, b = logo(x, y, w // 2, 90, 44) or panel
            line += bytes((b, g, r))
        pixels += line + b"\0" * (row - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + pixels)


def icon(path):
    images = []
    for size in (16, 32, 48):
        c = (size - 1) / 2
        xor = bytearray()
        for y in range(size - 1, -1, -1):
            for x in range(size):
                colour = logo(x, y, c, c, size / 2)
                xor += bytes((colour[2], colour[1], colour[0], 255)) if colour else bytes(4)
        mask_row = ((size + 31) // 32) * 4
        info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + mask_row * size, 0, 0, 0, 0)
        images.append((size, info + xor + bytes(mask_row * size)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(data for _, data in images))


wizard(sys.argv[1])
icon(sys.argv[2])
