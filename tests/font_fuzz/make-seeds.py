"""Writes the small seed fonts of the font-reader fuzz targets into corpus/ (run with a Python
that has fontTools). The seeds are drawn here, not taken from any font package."""
import os
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.pens.t2CharStringPen import T2CharStringPen

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
os.makedirs(here, exist_ok=True)


def square(pen, curve):
    pen.moveTo((100, 0))
    pen.lineTo((400, 0))
    if curve:
        pen.qCurveTo((500, 250), (400, 500)) if hasattr(pen, "qCurveTo") and curve == "q" else pen.curveTo((500, 100), (500, 400), (400, 500))
    else:
        pen.lineTo((400, 500))
    pen.lineTo((100, 500))
    pen.closePath()


names = [".notdef", "A", "B"]
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(names)
fb.setupCharacterMap({0x41: "A", 0x42: "B"})
glyphs = {}
for n in names:
    pen = TTGlyphPen(None)
    if n != ".notdef":
        square(pen, "q" if n == "B" else None)
    glyphs[n] = pen.glyph()
fb.setupGlyf(glyphs)
fb.setupHorizontalMetrics({n: (500, 0) for n in names})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupPost()
fb.save(os.path.join(here, "truetype.ttf"))

fb = FontBuilder(1000, isTTF=False)
fb.setupGlyphOrder(names)
fb.setupCharacterMap({0x41: "A", 0x42: "B"})
charstrings = {}
for n in names:
    pen = T2CharStringPen(500, None)
    if n != ".notdef":
        square(pen, "c" if n == "B" else None)
    charstrings[n] = pen.getCharString()
fb.setupCFF("Seed", {"FullName": "Seed"}, charstrings, {})
fb.setupHorizontalMetrics({n: (500, 0) for n in names})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupPost()
fb.save(os.path.join(here, "cff.otf"))
with open(os.path.join(here, "cff.otf"), "rb") as f:
    from fontTools.ttLib import TTFont
    t = TTFont(os.path.join(here, "cff.otf"))
    with open(os.path.join(here, "bare.cff"), "wb") as out:
        out.write(t.reader["CFF "])


def encrypt(data, key, skip=4):
    r = key
    out = bytearray()
    for b in bytes(skip) + data:
        c = b ^ (r >> 8)
        out.append(c)
        r = ((c + r) * 52845 + 22719) & 0xFFFF
    return bytes(out)


def num(v):
    if -107 <= v <= 107:
        return bytes([v + 139])
    raise ValueError(v)


# A Type 1 font: one subroutine (return), a square with a flex, and a clear-text encoding.
square_cs = (num(0) + num(50) + bytes([13]) + num(100) + num(0) + bytes([21]) + num(100) + num(0) + bytes([5]) +
             num(0) + num(100) + bytes([5]) + num(1) + bytes([10]) + bytes([9, 14]))
subr = bytes([11])
private = (b"/lenIV 4 def\n/Subrs 2 array\ndup 1 %d RD " % (len(subr) + 4) + encrypt(subr, 4330) + b" NP\n"
           b"2 index /CharStrings 2 dict dup begin\n/.notdef 6 RD " + encrypt(bytes([139, 139, 13, 14]), 4330)[:8] +
           b" ND\n/square %d RD " % (len(square_cs) + 4) + encrypt(square_cs, 4330) + b" ND\nend\n")
clear = (b"%!FontType1-1.0: Seed\n/FontName /Seed def\n/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n"
         b"/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\ndup 65 /square put\nreadonly def\n"
         b"currentfile eexec\n")
body = encrypt(private, 55665)
with open(os.path.join(here, "type1.pfa"), "wb") as f:
    f.write(clear + body.hex().encode() + b"\n" + b"0" * 64 + b"\ncleartomark\n")
with open(os.path.join(here, "type1.pfb"), "wb") as f:
    for kind, part in ((1, clear), (2, body), (1, b"0" * 64 + b"\ncleartomark\n")):
        f.write(bytes([128, kind]) + len(part).to_bytes(4, "little") + part)
    f.write(bytes([128, 3]))
