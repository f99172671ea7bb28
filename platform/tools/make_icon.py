#!/usr/bin/env python3
"""Draws Tessaline's window icon and writes it as a 512x512 8-bit RGBA PNG.

The picture: a sheet of music paper with a folded corner on a dark rounded tile, five staff
lines, one amber eighth note and a translucent teal highlighter stroke under the staff - the
score and the ink a musician puts on it. Shapes are signed-distance functions, so every edge is
anti-aliased from its exact distance; only the standard library (zlib) is used.

    python3 platform/tools/make_icon.py platform/src/shell/assets/tessaline-icon.png
"""
import math
import struct
import sys
import zlib

SIZE = 512


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


def coverage(sd):
    """Fraction of a pixel covered by a shape whose signed distance at its centre is sd."""
    return clamp01(0.5 - sd)


def sd_round_box(x, y, cx, cy, hw, hh, r):
    qx = abs(x - cx) - hw + r
    qy = abs(y - cy) - hh + r
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def sd_segment(x, y, ax, ay, bx, by, half_width):
    px, py = x - ax, y - ay
    dx, dy = bx - ax, by - ay
    h = clamp01((px * dx + py * dy) / (dx * dx + dy * dy))
    return math.hypot(px - dx * h, py - dy * h) - half_width


def sd_ellipse(x, y, cx, cy, rx, ry, angle):
    c, s = math.cos(angle), math.sin(angle)
    lx = (x - cx) * c + (y - cy) * s
    ly = -(x - cx) * s + (y - cy) * c
    k = math.hypot(lx / rx, ly / ry)
    # First-order distance estimate: exact enough for an edge one pixel wide.
    gx, gy = lx / (rx * rx), ly / (ry * ry)
    g = math.hypot(gx, gy)
    return (k - 1.0) * k / g if g > 1e-9 else -min(rx, ry)


def sd_half_plane(x, y, nx, ny, d):
    """Distance to the line n.p = d; positive on the side n points to."""
    return x * nx + y * ny - d


def lerp(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


# Colours (linear mixing in sRGB space is good enough for flat shapes).
TILE_TOP = (0.20, 0.17, 0.34)
TILE_BOTTOM = (0.06, 0.05, 0.11)
PAPER = (0.97, 0.95, 0.90)
FOLD = (0.82, 0.79, 0.72)
INK = (0.16, 0.16, 0.20)
AMBER = (0.93, 0.62, 0.18)
TEAL = (0.16, 0.74, 0.70)

# Geometry.
PAGE = (256.0, 262.0, 118.0, 170.0, 14.0)  # centre x, centre y, half width, half height, radius
FOLD_SIZE = 58.0
STAFF_TOP, STAFF_GAP, STAFF_LEFT, STAFF_RIGHT = 196.0, 22.0, 170.0, 342.0
HEAD = (238.0, 306.0, 25.0, 17.0, -0.38)
STEM_X = 261.0
STEM_TOP = 150.0


def shapes_at(x, y):
    """Layers from back to front: (colour, alpha) pairs for the pixel centred at (x, y)."""
    layers = []
    tile = coverage(sd_round_box(x, y, 256, 256, 244, 244, 96))
    if tile <= 0.0:
        return layers
    layers.append((lerp(TILE_TOP, TILE_BOTTOM, clamp01((y - 12) / 488)), tile))

    # The page, with its top-right corner cut off along a diagonal and folded over.
    px, py, hw, hh, r = PAGE
    right, top = px + hw, py - hh
    inv = 1.0 / math.sqrt(2.0)
    # The cut runs from (right - FOLD, top) to (right, top + FOLD); positive beyond it.
    cut = sd_half_plane(x, y, inv, -inv, ((right - FOLD_SIZE) - top) * inv)
    page = coverage(max(sd_round_box(x, y, px, py, hw, hh, r), cut))
    # A soft shadow under the page.
    shadow = clamp01(0.5 - sd_round_box(x, y, px + 6, py + 10, hw, hh, r) / 14.0) * 0.35
    layers.append(((0.0, 0.0, 0.0), shadow * tile))
    layers.append((PAPER, page))
    # The folded flap: the cut-off corner mirrored across the cut, lying on the page.
    flap = max(cut, (right - FOLD_SIZE) - x, y - (top + FOLD_SIZE))
    layers.append((FOLD, coverage(flap)))

    # Highlighter stroke under the staff, behind the ink.
    hl = sd_segment(x, y, 182, 340, 330, 328, 13.0)
    layers.append((TEAL, coverage(hl) * 0.55))

    # Staff: five lines.
    for i in range(5):
        ly = STAFF_TOP + i * STAFF_GAP
        layers.append((INK, coverage(sd_segment(x, y, STAFF_LEFT, ly, STAFF_RIGHT, ly, 2.2))))

    # The eighth note: head, stem and flag.
    hx, hy, rx, ry, ang = HEAD
    note = sd_ellipse(x, y, hx, hy, rx, ry, ang)
    note = min(note, sd_segment(x, y, STEM_X, hy - 6, STEM_X, STEM_TOP, 3.6))
    # The flag: a thick curve from the stem top sweeping right and down, as a chain of segments.
    prev = None
    for k in range(9):
        t = k / 8.0
        fx_ = STEM_X + 44.0 * math.sin(t * 1.9) + 2.0 * t
        fy_ = STEM_TOP + 78.0 * t
        w = 7.5 * (1.0 - t) + 2.5
        if prev is not None:
            note = min(note, sd_segment(x, y, prev[0], prev[1], fx_, fy_, w))
        prev = (fx_, fy_)
    layers.append((AMBER, coverage(note)))
    return layers


def render():
    rows = []
    for j in range(SIZE):
        row = bytearray(b"\x00")  # filter type 0 (none)
        y = j + 0.5
        for i in range(SIZE):
            x = i + 0.5
            r = g = b = 0.0
            a = 0.0
            for (cr, cg, cb), ca in shapes_at(x, y):
                if ca <= 0.0:
                    continue
                # Porter-Duff "over" on premultiplied colour.
                r = cr * ca + r * (1.0 - ca)
                g = cg * ca + g * (1.0 - ca)
                b = cb * ca + b * (1.0 - ca)
                a = ca + a * (1.0 - ca)
            if a > 0.0:
                r, g, b = r / a, g / a, b / a
            row += bytes((round(clamp01(r) * 255), round(clamp01(g) * 255),
                          round(clamp01(b) * 255), round(clamp01(a) * 255)))
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(raw):
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA, no interlace
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py OUTPUT.png")
    with open(sys.argv[1], "wb") as f:
        f.write(png(render()))


if __name__ == "__main__":
    main()
