#!/usr/bin/env python3
"""Reads every PDF of the corpus with the reader's notes tool and compares it with its truth.

For each engraver (the part of a file name before the first "-") it prints
    ENGRAVER: R/N notes right (P %), E/B bars exact (Q %)
where a note is right when its part, bar, pitch, onset and duration all match a note of the
truth, and a bar is exact when it was read (not refused) with exactly the truth's notes; then the
notes read in bars not refused that the truth's bar does not hold: a wrong reading that says
nothing of its doubt, which fails the check unless figures.txt commits to it (ENGRAVER-wrong N).
For the pieces with MuseScore 3's own MusicXML beside them (PIECE.musicxml, written by MuseScore
from the score it engraved) it also compares what the tool reads over the notes with --marks
against that file, and prints
    lyrics: R/N syllables right (P %)      a syllable is right when its part, bar, onset, verse,
                                           text, syllabic and extender all match the file's
    chords: R/N chord symbols right (P %)  a chord is right when its part, bar, onset (its beat),
                                           root, bass and sounding tones match the file's harmony
                                           (its kind with its degrees: "m7b5" read as a minor
                                           seventh with a flat fifth is the half-diminished chord)
With --check it fails when a figure falls below the one committed in figures.txt.
Independent of the reader's code: it only parses the text forms and MusicXML.
"""
import argparse
import collections
import os
import subprocess
import sys
from fractions import Fraction

from musicxml_marks import musicxml_marks, tones


def bars_of(lines):
    """(part, bar) -> (sorted notes, refused)."""
    bars = {}
    for line in lines:
        f = line.split()
        if len(f) < 3:
            continue
        key = (int(f[0]), int(f[1]))
        notes, refused = bars.get(key, ([], False))
        if f[2] == "refused":
            refused = True
        elif f[2] != "-":
            notes.append((int(f[2]), Fraction(f[3]), Fraction(f[4])))
        bars[key] = (notes, refused)
    return {k: (sorted(v[0]), v[1]) for k, v in bars.items()}


def marks_of(lines):
    """The tool's --marks lines as the tuples musicxml_marks gives."""
    out = []
    for line in lines:
        f = line.split()
        if len(f) < 4:
            continue
        if f[2] == "lyric":
            f = line.split(maxsplit=7)
        if f[2] == "lyric" and len(f) == 8:
            out.append((int(f[0]), int(f[1]), "lyric", Fraction(f[3]), int(f[4]), f[5], int(f[6]), f[7]))
        elif f[2] == "chord" and len(f) == 8:
            degrees = [] if f[7] == "-" else [(d.split(":")[0], int(d.split(":")[1]), int(d.split(":")[2]))
                                               for d in f[7].split(",")]
            out.append((int(f[0]), int(f[1]), "chord", Fraction(f[3]), f[4], tones(f[5], degrees), f[6]))
    return out


def compare_marks(truth, got):
    """(lyrics right, lyrics, chords right, chords): each of the truth's marks found once in got."""
    pool = collections.Counter(got)
    sums = {"lyric": [0, 0], "chord": [0, 0]}
    for mark in truth:
        sums[mark[2]][1] += 1
        if pool[mark] > 0:
            pool[mark] -= 1
            sums[mark[2]][0] += 1
    return sums["lyric"] + sums["chord"]


def compare(truth, got):
    """(notes right, notes, bars exact, bars, notes written wrong in bars not refused)."""
    right = total = exact = wrong = 0
    for key, (want, _) in truth.items():
        have, refused = got.get(key, ([], True))
        total += len(want)
        pool = collections.Counter(have)
        for n in want:
            if pool[n] > 0:
                pool[n] -= 1
                right += 1
        if not refused and have == want:
            exact += 1
        if not refused:
            wrong += sum(pool.values())
    for key, (have, refused) in got.items():
        if key not in truth and not refused:
            wrong += len(have)
    return right, total, exact, len(truth), wrong


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", required=True)
    ap.add_argument("--corpus", required=True)
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--verbose", action="store_true")
    args = ap.parse_args()
    sums = collections.defaultdict(lambda: [0, 0, 0, 0, 0])
    marks = [0, 0, 0, 0]
    for name in sorted(os.listdir(args.corpus)):
        if not name.endswith(".truth"):
            continue
        stem = name[:-len(".truth")]
        pdf = os.path.join(args.corpus, stem + ".pdf")
        with open(os.path.join(args.corpus, name)) as f:
            truth = bars_of(f.read().splitlines())
        run = subprocess.run([args.tool, pdf], capture_output=True, text=True)
        if run.returncode != 0:
            print(f"{stem}: the tool failed: {run.stderr.strip()}")
            return 1
        figures = compare(truth, bars_of(run.stdout.splitlines()))
        if args.verbose:
            print(f"  {stem}: {figures[0]}/{figures[1]} notes, {figures[2]}/{figures[3]} bars, "
                  f"{figures[4]} written wrong")
        s = sums[stem.split("-")[0]]
        for i in range(5):
            s[i] += figures[i]
        xml = os.path.join(args.corpus, stem + ".musicxml")
        if os.path.exists(xml):
            run = subprocess.run([args.tool, "--marks", pdf], capture_output=True, text=True)
            if run.returncode != 0:
                print(f"{stem}: the tool failed on its marks: {run.stderr.strip()}")
                return 1
            truth_marks = musicxml_marks(xml)
            got = marks_of(run.stdout.splitlines())
            found = compare_marks(truth_marks, got)
            if args.verbose:
                print(f"  {stem}: {found[0]}/{found[1]} syllables, {found[2]}/{found[3]} chord symbols")
                for mark in sorted(set(truth_marks) - set(got), key=str):
                    print(f"    missed {mark}")
                for mark in sorted(set(got) - set(truth_marks), key=str):
                    print(f"    read   {mark}")
            for i in range(4):
                marks[i] += found[i]
    committed = {}
    path = os.path.join(args.corpus, "figures.txt")
    if os.path.exists(path):
        for line in open(path):
            f = line.split()
            if len(f) == 3 and not line.startswith("#"):
                committed[f[0]] = (Fraction(f[1]), Fraction(f[2]))
            elif len(f) == 2 and not line.startswith("#"):
                committed[f[0]] = Fraction(f[1])
    failed = False
    for what, right, total, unit in (("lyrics", marks[0], marks[1], "syllables"),
                                     ("chords", marks[2], marks[3], "chord symbols")):
        share = Fraction(right, total) if total else Fraction(1)
        print(f"{what}: {right}/{total} {unit} right ({float(share) * 100:.1f} %)")
        if args.check:
            if what not in committed or not total:
                print(f"{what}: no figure is committed in figures.txt, or no piece has them")
                failed = True
            elif share < committed[what]:
                print(f"{what}: below the committed {committed[what]}")
                failed = True
    for engraver, (right, total, exact, bars, wrong) in sorted(sums.items()):
        notes = Fraction(right, total) if total else Fraction(1)
        whole = Fraction(exact, bars) if bars else Fraction(1)
        print(f"{engraver}: {right}/{total} notes right ({float(notes) * 100:.1f} %), "
              f"{exact}/{bars} bars exact ({float(whole) * 100:.1f} %), "
              f"{wrong} notes written wrong in bars not refused")
        if args.check and wrong > committed.get(engraver + "-wrong", 0):
            print(f"{engraver}: more notes written wrong in bars not refused than the committed "
                  f"{committed.get(engraver + '-wrong', 0)}")
            failed = True
        if args.check:
            if engraver not in committed:
                print(f"{engraver}: no figure is committed in figures.txt")
                failed = True
                continue
            want_notes, want_bars = committed[engraver]
            if notes < want_notes or whole < want_bars:
                print(f"{engraver}: below the committed {want_notes} of notes and {want_bars} of bars")
                failed = True
    if args.check and not sums:
        print("no corpus pieces found")
        failed = True
    return 1 if failed else 0


sys.exit(main())
