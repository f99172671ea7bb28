#!/usr/bin/env python3
"""Reads every PDF of the corpus with the reader's notes tool and compares it with its truth.

For each engraver (the part of a file name before the first "-") it prints
    ENGRAVER: R/N notes right (P %), E/B bars exact (Q %)
where a note is right when its part, bar, pitch, onset and duration all match a note of the
truth, and a bar is exact when it was read (not refused) with exactly the truth's notes.
With --check it fails when a figure falls below the one committed in figures.txt.
Independent of the reader's code: it only parses the two text forms.
"""
import argparse
import collections
import os
import subprocess
import sys
from fractions import Fraction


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


def compare(truth, got):
    right = total = exact = 0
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
    return right, total, exact, len(truth)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", required=True)
    ap.add_argument("--corpus", required=True)
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--verbose", action="store_true")
    args = ap.parse_args()
    sums = collections.defaultdict(lambda: [0, 0, 0, 0])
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
            print(f"  {stem}: {figures[0]}/{figures[1]} notes, {figures[2]}/{figures[3]} bars")
        s = sums[stem.split("-")[0]]
        for i in range(4):
            s[i] += figures[i]
    committed = {}
    path = os.path.join(args.corpus, "figures.txt")
    if os.path.exists(path):
        for line in open(path):
            f = line.split()
            if len(f) == 3 and not line.startswith("#"):
                committed[f[0]] = (Fraction(f[1]), Fraction(f[2]))
    failed = False
    for engraver, (right, total, exact, bars) in sorted(sums.items()):
        notes = Fraction(right, total) if total else Fraction(1)
        whole = Fraction(exact, bars) if bars else Fraction(1)
        print(f"{engraver}: {right}/{total} notes right ({float(notes) * 100:.1f} %), "
              f"{exact}/{bars} bars exact ({float(whole) * 100:.1f} %)")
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
