#!/usr/bin/env python3
"""Draws the icons of the sample cross-promotion list (server/data/icons/*.png).

Each icon is a rounded square in two colours of its game with one simple figure on it,
written as an 8-bit RGBA PNG with nothing but the standard library. Run it again after
changing a game's look; the output is the same every time.
"""
import math
import pathlib
import struct
import zlib

SIZE = 256


def png(path, pixels):
    rows = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    head = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                     chunk(b"IEND", b""))


def hex_rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def inside_rounded_square(x, y, margin=8, radius=52):
    lo, hi = margin + radius, SIZE - margin - radius
    cx, cy = min(max(x, lo), hi), min(max(y, lo), hi)
    return math.hypot(x - cx, y - cy) <= radius


def figure_hit(kind, x, y):
    c = SIZE / 2
    if kind == "sun":
        r = math.hypot(x - c, y - c)
        a = math.atan2(y - c, x - c)
        return r < 46 or (r < 92 and math.cos(a * 8) > 0.55)
    if kind == "leaf":
        # Two circles overlapping into a leaf, tilted by 45 degrees.
        u, v = (x - c + y - c) / math.sqrt(2), (x - c - (y - c)) / math.sqrt(2)
        return math.hypot(u, v - 60) < 92 and math.hypot(u, v + 60) < 92
    if kind == "wave":
        return y > c + 28 * math.sin((x - 16) / 30) - 10 and y < c + 70 + 18 * math.sin((x + 40) / 26)
    raise ValueError(kind)


def icon(path, top, bottom, ink, kind):
    top, bottom, ink = hex_rgb(top), hex_rgb(bottom), hex_rgb(ink)
    pixels = []
    for y in range(SIZE):
        row = []
        t = y / (SIZE - 1)
        back = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
        for x in range(SIZE):
            if not inside_rounded_square(x + 0.5, y + 0.5):
                row += (0, 0, 0, 0)
            elif figure_hit(kind, x + 0.5, y + 0.5):
                row += (*ink, 255)
            else:
                row += (*back, 255)
        pixels.append(row)
    png(path, pixels)


def main():
    out = pathlib.Path(__file__).resolve().parent.parent / "server" / "data" / "icons"
    out.mkdir(parents=True, exist_ok=True)
    icon(out / "ember-orchard.png", "#FF8B64", "#B84620", "#FFE984", "sun")
    icon(out / "moss-and-lantern.png", "#E5E259", "#706F2C", "#FFFFFF", "leaf")
    icon(out / "tidewalker.png", "#9EB5FF", "#5F71AB", "#F4F7FF", "wave")


if __name__ == "__main__":
    main()
