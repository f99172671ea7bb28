#!/usr/bin/env python3
"""Expected picks of the stamp dials and the barre dial, worked out on their own in double
precision with math.atan2, over a grid of offsets and over every sector boundary nudged by one
single-precision step either way. Prints one line per case: rule, dx and dy as hexadecimal
floats (each exactly a single-precision value), and the expected pick (-1 for none).

Rules: quadrant (0 up, 1 right, 2 down, 3 left), sixth (0..5 clockwise from up), fret (1..15 on
the barre dial, -1 below 10 points), zorv (0 P, 1 I, 2 M, 3 A, -1 below 10 points), lh (4 for
F0 below 5 points, else 0..3 for F1..F4 by quadrant), string (sixth, 0 below 5 points)."""
import math
import struct


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def ulp_steps(x):
    """x rounded to single precision, and its two single-precision neighbours."""
    b = struct.unpack("<I", struct.pack("<f", f32(x)))[0]
    out = [f32(x)]
    for step in (-1, 1):
        if x == 0:
            out.append(f32(step * 1.401298464324817e-45))
            continue
        out.append(struct.unpack("<f", struct.pack("<I", b + step))[0])
    return out


def degrees(dx, dy):
    return math.atan2(dy, dx) * (180.0 / math.pi)


def quadrant(dx, dy):
    a = degrees(dx, dy)
    if -135.0 <= a < -45.0:
        return 0
    if -45.0 <= a < 45.0:
        return 1
    if 45.0 <= a < 135.0:
        return 2
    return 3


def sixth(dx, dy):
    b = math.fmod(degrees(dx, dy) + 90.0, 360.0)
    if b < 0:
        b += 360.0
    return min(5, int(math.floor(b / 60.0)))


def fret(dx, dy):
    if math.hypot(dx, dy) < 10.0:
        return -1
    a = math.fmod(degrees(dx, dy) + 90.0 + 12.0, 360.0)
    if a < 0:
        a += 360.0
    return min(14, int(math.floor(a / 24.0))) + 1


def zorv(dx, dy):
    return -1 if math.hypot(dx, dy) < 10.0 else quadrant(dx, dy)


def lh(dx, dy):
    return 4 if math.hypot(dx, dy) < 5.0 else quadrant(dx, dy)


def string(dx, dy):
    return 0 if math.hypot(dx, dy) < 5.0 else sixth(dx, dy)


RULES = {"quadrant": quadrant, "sixth": sixth, "fret": fret, "zorv": zorv, "lh": lh, "string": string}

# Boundary angles in the atan2 frame (degrees, y downward) of each rule.
BOUNDARIES = {
    "quadrant": [-135, -45, 45, 135],
    "sixth": [-90 + 60 * k for k in range(6)],
    "fret": [-90 - 12 + 24 * k for k in range(15)],
}
BOUNDARIES["zorv"] = BOUNDARIES["quadrant"]
BOUNDARIES["lh"] = BOUNDARIES["quadrant"]
BOUNDARIES["string"] = BOUNDARIES["sixth"]


def cases():
    grid = [f32(v) for v in range(-60, 61, 4)] + [f32(v / 4) for v in range(-40, 41, 3)]
    for name, rule in RULES.items():
        seen = set()
        points = [(x, y) for x in grid for y in grid]
        for deg in BOUNDARIES[name]:
            for r in (4.0, 9.0, 10.0, 30.0, 100.0):
                t = math.radians(deg)
                for x in ulp_steps(r * math.cos(t)):
                    for y in ulp_steps(r * math.sin(t)):
                        points.append((x, y))
        for x, y in points:
            if (x, y) in seen:
                continue
            seen.add((x, y))
            yield name, x, y, rule(x, y)


if __name__ == "__main__":
    for name, x, y, want in cases():
        print(name, float.hex(x), float.hex(y), want)
