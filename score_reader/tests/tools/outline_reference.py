"""Prints glyph outlines as fontTools draws them, one line per segment, for comparison with
our own font readers. Usage: outline_reference.py ttf|cff|t1 FONT [FIRST COUNT]

Output: "G <index> <name>" per glyph, "M x y" at each contour start, "L x y", "Q cx cy x y"
(quadratic), "C x1 y1 x2 y2 x3 y3" and "Z" at each contour end. CFF and TrueType glyphs are
taken by glyph id, Type 1 glyphs in name order."""
import sys
from fontTools.pens.basePen import BasePen


class Pen(BasePen):
    def __init__(self, glyphset=None):
        super().__init__(glyphset)
        self.out = []

    def _moveTo(self, p):
        self.out.append("M %r %r" % p)

    def _lineTo(self, p):
        self.out.append("L %r %r" % p)

    def _curveToOne(self, a, b, c):
        self.out.append("C %r %r %r %r %r %r" % (a + b + c))

    def _qCurveToOne(self, a, b):
        self.out.append("Q %r %r %r %r" % (a + b))

    def _closePath(self):
        self.out.append("Z")

    def _endPath(self):
        self.out.append("Z")


def main():
    kind, path = sys.argv[1], sys.argv[2]
    first = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 1 << 30
    if kind == "t1":
        from fontTools.t1Lib import T1Font
        font = T1Font(path)
        gs = font.getGlyphSet()
        names = sorted(font["CharStrings"].keys())
    else:
        from fontTools.ttLib import TTFont
        font = TTFont(path)
        gs = font.getGlyphSet()
        names = font.getGlyphOrder()
    for i, name in enumerate(names[first:first + count], first):
        pen = Pen(gs)
        try:
            gs[name].draw(pen)
        except Exception as e:  # a glyph fontTools cannot draw (seac, ...) is reported as such
            print("G %d %s" % (i, name))
            print("E %s" % type(e).__name__)
            continue
        print("G %d %s" % (i, name))
        print("\n".join(pen.out))


main()
