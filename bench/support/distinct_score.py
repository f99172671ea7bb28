#!/usr/bin/env python3
"""A long score of distinct pages for the benchmarks, like a user's: every page printed by its own
engraving, none sharing an object with another.

The engraved scores of the repository (LilyPond and MuseScore pieces, the library's samples) come
first, each page once; then pieces engraved here with LilyPond, each of its own seeded music (key,
metre, clefs, notes and rhythms differ from piece to piece and bar to bar), until the count is
reached. The sources are joined with qpdf, each opened on its own, so that no object is shared
between two sources and no page repeats.

Usage: distinct_score.py PAGES OUT.pdf [--cache DIR] [--jobs N]
The engraved pieces are kept in the cache folder (default ~/.cache/tessaline-bench-distinct) and
made again only when missing.
"""
import argparse
import concurrent.futures
import os
import pathlib
import random
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
PAGES_A_PIECE = 25
KEYS = ["c \\major", "g \\major", "d \\major", "a \\major", "f \\major", "bes \\major", "ees \\major",
        "a \\minor", "e \\minor", "d \\minor", "g \\minor", "b \\minor"]
METRES = [(4, 4), (3, 4), (2, 4), (6, 8), (3, 8), (2, 2)]


def repository_scores():
    """The engraved PDFs the repository holds, of real programs, the damaged and the odd left out."""
    picked = []
    for d in ["client/src/library/samples", "score_reader/tests/fixtures", "score_reader/tests/corpus/played",
              "score_reader/tests/corpus"]:
        for p in sorted((ROOT / d).glob("*.pdf")):
            name = p.name
            if any(w in name for w in ("password", "encrypted", "truncated", "broken", "damaged")):
                continue
            if name.startswith(("lilypond", "musescore", "abcm2ps")) or "samples" in d:
                picked.append(p)
    return picked


def bar(rng, beats, unit, low, high):
    """One bar of notes and rests filling `beats` of `unit`, as LilyPond absolute pitches."""
    names = "cdefgab"
    out = []
    left = beats * (16 // unit)  # in sixteenths
    while left > 0:
        choices = [d for d in (16, 8, 4, 2, 1) if d <= left and d >= 2 or d == left]
        length = rng.choice(choices)
        dur = {16: "1", 8: "2", 4: "4", 2: "8", 1: "16"}[length]
        if rng.random() < 0.1:
            out.append("r" + dur)
        else:
            step = rng.randint(low, high)
            octave = step // 7
            pitch = names[step % 7] + rng.choice(["", "", "", "is", "es"])
            marks = "'" * (octave - 3) if octave >= 3 else "," * (3 - octave)
            if rng.random() < 0.15:
                second = rng.randint(low, high)
                pitch2 = names[second % 7]
                o2 = second // 7
                m2 = "'" * (o2 - 3) if o2 >= 3 else "," * (3 - o2)
                out.append(f"<{pitch}{marks} {pitch2}{m2}>{dur}")
            else:
                out.append(f"{pitch}{marks}{dur}")
        left -= length
    return " ".join(out)


def piece_source(seed):
    rng = random.Random(seed)
    key = rng.choice(KEYS)
    beats, unit = rng.choice(METRES)
    bars = PAGES_A_PIECE * 40
    upper = " |\n".join(bar(rng, beats, unit, 23, 36) for _ in range(bars))
    lower = " |\n".join(bar(rng, beats, unit, 12, 24) for _ in range(bars))
    staff = rng.choice([18, 19, 20])
    return f"""\\version "2.24.0"
#(set-global-staff-size {staff})
\\header {{ title = "Study {seed}" composer = "Bench" tagline = ##f }}
\\paper {{ page-count = {PAGES_A_PIECE} }}
global = {{ \\key {key} \\time {beats}/{unit} }}
\\score {{
  \\new PianoStaff <<
    \\new Staff {{ \\global {upper} \\bar "|." }}
    \\new Staff {{ \\clef bass \\global {lower} }}
  >>
  \\layout {{ }}
}}
"""


def engrave(seed, cache):
    pdf = cache / f"study-{seed}.pdf"
    if pdf.exists():
        return pdf
    ly = cache / f"study-{seed}.ly"
    ly.write_text(piece_source(seed))
    subprocess.run(["lilypond", "-s", "-o", str(cache / f"study-{seed}"), str(ly)], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return pdf


def page_count(pdf):
    return int(subprocess.run(["qpdf", "--show-npages", str(pdf)], capture_output=True, text=True).stdout.strip())


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("pages", type=int)
    ap.add_argument("out")
    ap.add_argument("--cache", default=str(pathlib.Path.home() / ".cache" / "tessaline-bench-distinct"))
    ap.add_argument("--jobs", type=int, default=4)
    a = ap.parse_args()
    cache = pathlib.Path(a.cache)
    cache.mkdir(parents=True, exist_ok=True)
    sources = []  # (file, pages taken)
    have = 0
    for p in repository_scores():
        if have >= a.pages:
            break
        n = min(page_count(p), a.pages - have)
        sources.append((p, n))
        have += n
    missing = max(0, a.pages - have)
    pieces = (missing + PAGES_A_PIECE - 1) // PAGES_A_PIECE
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        made = list(pool.map(lambda s: engrave(s, cache), range(1, pieces + 1)))
    for p in made:
        if have >= a.pages:
            break
        n = min(page_count(p), a.pages - have)
        sources.append((p, n))
        have += n
    if have < a.pages:
        sys.exit(f"only {have} pages could be made")
    args = ["qpdf", "--empty", "--pages"]
    for p, n in sources:
        args += [str(p), f"1-{n}"]
    args += ["--", a.out]
    subprocess.run(args, check=True)


if __name__ == "__main__":
    main()
