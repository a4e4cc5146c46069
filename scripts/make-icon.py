#!/usr/bin/env python3
"""Draws the product's application icon (16 x 16 and 32 x 32, 32-bit colour with alpha) as an .ico
file: a rounded blue square with a white ring.

    make-icon.py OUT.ico
"""
import struct
import sys


def pixels(size):
    rows = []
    centre = (size - 1) / 2
    for y in range(size):
        row = []
        for x in range(size):
            dx, dy = x - centre, y - centre
            corner = max(abs(dx), abs(dy)) > centre - 0.5 and (abs(dx) > centre - 2 and abs(dy) > centre - 2)
            distance = (dx * dx + dy * dy) ** 0.5
            if corner:
                row.append((0, 0, 0, 0))
            elif size * 0.22 <= distance <= size * 0.34:
                row.append((255, 255, 255, 255))
            else:
                row.append((192, 96, 32, 255))  # BGRA: a blue
        rows.append(row)
    return rows


def image(size):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes(p) for row in reversed(pixels(size)) for p in row)
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)  # every pixel drawn; alpha decides
    return header + colour + mask


def main():
    sizes = (16, 32)
    images = [image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(sys.argv[1], "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main()
