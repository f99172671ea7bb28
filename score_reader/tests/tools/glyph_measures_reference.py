"""Prints, for each glyph id of a TrueType font, its contour count, box and advance in
thousandths of an em (truncated toward zero), as fontTools reads them: "gid contours xmin ymin
xmax ymax advance" a line. Then "code gid" lines for the codes 0-255 of the font's first
(3, 0) or format-0 cmap subtable, if any."""
import sys

from fontTools.ttLib import TTFont


def scaled(v, upem):
    if upem in (0, 1000):
        return v
    q = abs(v) * 1000 // upem
    return q if v >= 0 else -q


font = TTFont(sys.argv[1])
upem = font["head"].unitsPerEm
glyf = font["glyf"]
hmtx = font["hmtx"]
order = font.getGlyphOrder()
for gid, name in enumerate(order):
    g = glyf[name]
    advance = scaled(hmtx[name][0], upem)
    if g.numberOfContours == 0 or not hasattr(g, "xMin"):
        print(gid, 0, 0, 0, 0, 0, advance)
        continue
    box = [scaled(v, upem) for v in (g.xMin, g.yMin, g.xMax, g.yMax)]
    box = [v if -32768 <= v <= 32767 else 0 for v in box]
    print(gid, g.numberOfContours, *box, advance)

# The first cmap subtable of format 0, 4 or 6, in table order, as byte codes.
ids = {name: i for i, name in enumerate(order)}
for table in font["cmap"].tables:
    if table.format not in (0, 4, 6):
        continue
    codes = {}
    for ch, name in sorted(table.cmap.items()):
        if table.format == 4:
            if 0xF000 <= ch <= 0xF0FF:
                codes.setdefault(ch & 0xFF, ids[name])
        elif ch <= 255 and ids[name] != 0:
            codes[ch] = ids[name]
    for code, gid in sorted(codes.items()):
        if gid != 0:
            print("code", code, gid)
    break
