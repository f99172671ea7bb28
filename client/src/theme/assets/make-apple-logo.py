#!/usr/bin/env python3
"""Draws the picture of the "Sign in with Apple" button: a white apple with a bite and a leaf on
a transparent ground, 128 x 128 RGBA (not premultiplied), each pixel the coverage of 4 x 4
samples. Run from this folder, it writes apple-logo.png again."""
import math
import struct
import zlib

SIZE = 128


def inside(x, y):
    def disc(cx, cy, r):
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

    body = disc(48, 78, 33) or disc(80, 78, 33) or disc(64, 72, 30)
    body = body and not disc(64, 119, 9) and not disc(64, 41, 9) and not disc(110, 62, 17)
    # The leaf: an ellipse tilted 45 degrees, above the top notch.
    a = math.radians(-45)
    dx, dy = x - 70, y - 22
    u = dx * math.cos(a) + dy * math.sin(a)
    v = -dx * math.sin(a) + dy * math.cos(a)
    return body or (u / 15) ** 2 + (v / 7) ** 2 <= 1


def main():
    rows = []
    for py in range(SIZE):
        row = bytearray([0])
        for px in range(SIZE):
            hits = sum(inside(px + (i + 0.5) / 4, py + (j + 0.5) / 4) for i in range(4) for j in range(4))
            row += bytes([255, 255, 255, round(255 * hits / 16)])
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
    with open("apple-logo.png", "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
