"""Writes the small seeds of the archive fuzz targets into corpus_4sc/, corpus_text/ and
corpus_zip/ (run with python3). The seeds are made here with Python's plistlib, gzip, csv and
zipfile, not taken from any other program."""
import csv, gzip, hashlib, io, json, os, plistlib, zipfile

here = os.path.dirname(os.path.abspath(__file__))


def put(folder, name, data):
    os.makedirs(os.path.join(here, folder), exist_ok=True)
    with open(os.path.join(here, folder, name), "wb") as f:
        f.write(data)


pdf = b"%PDF-1.4\n<< /Type /Page >>\n<< /Type /Pages >>\n%%EOF\n"

# Score containers: gzip over a binary property list, and a bare list.
score = {"pdfData": pdf, "Song.pdf|title": "Song", "Song.pdf|composer": "Ortega",
         "Song.pdf|tags": "Baroque; Cello", "Song.pdf|rating": 4, "Song.pdf|time": "1:15",
         "Song.pdf|bookmarks": [{"Title": "Coda", "First Page": 2, "Last Page": 3, "Identifier": "b1"}]}
put("corpus_4sc", "score", gzip.compress(plistlib.dumps(score, fmt=plistlib.FMT_BINARY), mtime=0))
put("corpus_4sc", "bare", plistlib.dumps({"pdfData": pdf, "x|title": "t"}, fmt=plistlib.FMT_BINARY))
put("corpus_4sc", "nested", gzip.compress(plistlib.dumps({"pdfData": pdf, "a": [[[1, 2.5, True]]]},
                                                          fmt=plistlib.FMT_BINARY), mtime=0))
put("corpus_4sc", "empty", b"")

# Index texts in three delimiters and quoting modes, and setlist manifests.
rows = [["Title", "Composer", "Genre", "Tags", "Rating", "Difficulty", "Time", "Key", "Page", "Reference"],
        ['Song, "live"', "Ortega; Novák", "", "jazz, swing", "3", "", "59:59", "D minor", "1", "Song.pdf"],
        ["Other", "", "", "", "", "2", "1:00:00", "", "3", "Other.pdf"]]
for name, delimiter, quoting in [("comma", ",", csv.QUOTE_MINIMAL), ("semicolon", ";", csv.QUOTE_ALL),
                                 ("tab", "\t", csv.QUOTE_NONNUMERIC)]:
    out = io.StringIO()
    w = csv.writer(out, delimiter=delimiter, quoting=quoting, lineterminator="\r\n")
    for r in rows:
        w.writerow(r)
    put("corpus_text", name + ".csv", out.getvalue().encode())
put("corpus_text", "manifest.xml",
    b'<?xml version="1.0" encoding="UTF-8"?>\n<setlist name="Tom &amp; Jerry&apos;s" version="1">\n'
    b'  <item sequence="2" file="Song.pdf" title="Song &quot;live&quot;" composer="Ortega" page="3" pages="2"/>\n'
    b'  <item sequence="1" file="Other.pdf" title="Other" page="1"/>\n</setlist>\n')

# ZIPs: a library archive, a forScore package and a plain folder, and a hostile one.
def zip_bytes(entries):
    b = io.BytesIO()
    with zipfile.ZipFile(b, "w") as z:
        for name, data, method, link in entries:
            info = zipfile.ZipInfo(name, (1980, 1, 1, 0, 0, 0))
            info.compress_type = method
            if link:
                info.external_attr = 0o120777 << 16
            z.writestr(info, data)
    return b.getvalue()


h = hashlib.sha256(pdf).hexdigest()
library = {"version": 1, "user_key": "", "scores": [], "setlists": []}
put("corpus_zip", "library.tspak", zip_bytes([
    ("scores/%s.pdf" % h, pdf, zipfile.ZIP_STORED, False),
    ("annotations/%s.zorv" % h, b"ZORV", zipfile.ZIP_DEFLATED, False),
    ("library.json", json.dumps(library).encode(), zipfile.ZIP_DEFLATED, False),
    ("tspak.json", b'{"format":"tessaline-library","version":1}', zipfile.ZIP_DEFLATED, False)]))
put("corpus_zip", "set.4ss", zip_bytes([
    ("manifest.xml", open(os.path.join(here, "corpus_text", "manifest.xml"), "rb").read(), zipfile.ZIP_DEFLATED, False),
    ("index.csv", open(os.path.join(here, "corpus_text", "comma.csv"), "rb").read(), zipfile.ZIP_DEFLATED, False),
    ("Song.pdf", pdf, zipfile.ZIP_STORED, False), ("Other.pdf", pdf + b"%", zipfile.ZIP_STORED, False)]))
put("corpus_zip", "folders.zip", zip_bytes([
    ("Scores/Op1.pdf", pdf, zipfile.ZIP_DEFLATED, False), ("Scores/Op2/Sonata.PDF", pdf, zipfile.ZIP_DEFLATED, False),
    ("__MACOSX/._Op1.pdf", b"x", zipfile.ZIP_STORED, False)]))
hostile = bytes(zip_bytes([
    ("../evil.pdf", pdf, zipfile.ZIP_STORED, False), ("link.pdf", b"/etc/passwd", zipfile.ZIP_STORED, True),
    ("big.pdf", b"\0" * 200000, zipfile.ZIP_DEFLATED, False)]))
put("corpus_zip", "hostile.zip", hostile)
