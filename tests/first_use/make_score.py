#!/usr/bin/env python3
"""Writes a small score for the window tests: US Letter pages, each with five staves of five
lines and a title, as a plain PDF with a correct cross-reference table."""
import sys


def score(pages, title):
    objects = []

    def add(body):
        objects.append(body)
        return len(objects)

    font = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    pages_id = len(objects) + 2 * pages + 1
    kids = []
    for p in range(pages):
        ops = [b"0 0 0 RG 0.8 w"]
        for staff in range(5):
            top = 640 - staff * 120
            for line in range(5):
                y = top - line * 8
                ops.append(b"72 %d m 540 %d l S" % (y, y))
        ops.append(b"BT /F1 18 Tf 72 720 Td (%s - page %d) Tj ET" % (title.encode(), p + 1))
        content = b"\n".join(ops)
        stream = add(b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content))
        kids.append(add(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Contents %d 0 R "
                        b"/Resources << /Font << /F1 %d 0 R >> >> >>" % (pages_id, stream, font)))
    assert add(b"<< /Type /Pages /Count %d /Kids [%s] >>" %
               (pages, b" ".join(b"%d 0 R" % k for k in kids))) == pages_id
    catalog = add(b"<< /Type /Catalog /Pages %d 0 R >>" % pages_id)
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (i, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for o in offsets:
        out += b"%010d 00000 n \n" % o
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, catalog, xref)
    return bytes(out)


if __name__ == "__main__":
    path, pages, title = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    with open(path, "wb") as f:
        f.write(score(pages, title))
