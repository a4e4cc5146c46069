#!/usr/bin/env python3
"""Draws the sample distribution's promotional pictures for the copy page into a folder:
    make-promo.py FOLDER [COUNT] [LANGUAGE]
Pictures 1 .. COUNT-1 are "Promo<k> - <LANGUAGE>.png", the last one the language-neutral
"Promo<k>.png", so that both names of the page's look-up are used. Each picture has its own
colours (a gradient with a band of bars whose number is the picture's number), so that a
screenshot tells which one is shown."""
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 480, 200
COLOURS = [((30, 60, 140), (90, 150, 230)), ((120, 30, 60), (230, 110, 90)), ((20, 110, 60), (120, 210, 140)),
           ((90, 60, 20), (220, 180, 90)), ((60, 20, 110), (170, 120, 230))]


def picture(k):
    top, bottom = COLOURS[(k - 1) % len(COLOURS)]
    rows = []
    for y in range(HEIGHT):
        t = y / (HEIGHT - 1)
        base = bytes(int(a + (b - a) * t) for a, b in zip(top, bottom))
        row = bytearray(base * WIDTH)
        if 80 <= y < 120:   # k white bars
            for bar in range(k):
                x0 = 40 + bar * 60
                row[x0 * 3:(x0 + 40) * 3] = b"\xff" * 120
        rows.append(b"\x00" + bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    folder = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    language = sys.argv[3] if len(sys.argv) > 3 else "English"
    os.makedirs(folder, exist_ok=True)
    for k in range(1, count + 1):
        name = "Promo%d.png" % k if k == count else "Promo%d - %s.png" % (k, language)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(picture(k))


if __name__ == "__main__":
    main()
