#!/usr/bin/env python3
"""Holds the reader's played order against the engraver's own unrolled MIDI.

For every PIECE.pdf here with a PIECE.mid beside it (the engraver's MIDI with every repeat,
ending and jump played out; a score of several movements has PIECE-1.mid, PIECE-2.mid, ... for
its later ones), the order tool gives the written bars in the order they sound and
the notes tool gives the pitches of each written bar. The pitches of the played bars, bar after
bar, must equal the pitches of the MIDI's bars (its bar length taken from its first time
signature, 4/4 when it has none). A PIECE.movements file lists, one "PAGE STAFF" a line, the
systems where the source's second and later movements begin; the tool's movement starts must
be those. Prints one line per piece and fails when one differs.
Independent of the reader's code: it only parses the tools' text and the MIDI file.
"""
import argparse
import os
import subprocess
import sys


def read_var(data, i):
    value = 0
    while True:
        b = data[i]
        i += 1
        value = (value << 7) | (b & 0x7F)
        if b < 0x80:
            return value, i


def midi_bars(path):
    """The sorted pitches starting in each bar of a MIDI file, bar by bar."""
    data = open(path, "rb").read()
    if data[:4] != b"MThd":
        raise ValueError(f"{path}: not a MIDI file")
    division = int.from_bytes(data[12:14], "big")
    pos = 8 + int.from_bytes(data[4:8], "big")
    notes = []  # (tick, pitch)
    signature = None
    while pos + 8 <= len(data):
        kind = data[pos:pos + 4]
        size = int.from_bytes(data[pos + 4:pos + 8], "big")
        body = data[pos + 8:pos + 8 + size]
        pos += 8 + size
        if kind != b"MTrk":
            continue
        i, tick, status = 0, 0, 0
        while i < len(body):
            delta, i = read_var(body, i)
            tick += delta
            if body[i] & 0x80:
                status = body[i]
                i += 1
            if status == 0xFF:
                meta = body[i]
                length, i = read_var(body, i + 1)
                if meta == 0x58 and signature is None:
                    signature = (body[i], 2 ** body[i + 1])
                i += length
            elif status in (0xF0, 0xF7):
                length, i = read_var(body, i)
                i += length
            else:
                high = status & 0xF0
                width = 1 if high in (0xC0, 0xD0) else 2
                if high == 0x90 and body[i + 1] > 0:
                    notes.append((tick, body[i]))
                i += width
    beats, unit = signature or (4, 4)
    bar_ticks = division * 4 * beats // unit
    bars = {}
    for tick, pitch in notes:
        bars.setdefault(tick // bar_ticks, []).append(pitch)
    last = max(bars) if bars else -1
    return [sorted(bars.get(k, [])) for k in range(last + 1)]


def tool_lines(tool, pdf):
    out = subprocess.run([tool, pdf], check=True, capture_output=True, text=True).stdout
    return out.splitlines()


def read_pieces(order_tool, notes_tool, folder):
    failures = 0
    pieces = sorted(n[:-4] for n in os.listdir(folder) if n.endswith(".pdf"))
    if not pieces:
        print("no pieces", file=sys.stderr)
        return 1
    for piece in pieces:
        pdf = os.path.join(folder, piece + ".pdf")
        mid = os.path.join(folder, piece + ".mid")
        if not os.path.exists(mid):
            print(f"{piece}: no MIDI beside it", file=sys.stderr)
            failures += 1
            continue
        played = []
        cut = False
        starts = []
        for line in tool_lines(order_tool, pdf):
            f = line.split()
            if f and f[0] == "played":
                played = [int(x) for x in f[1:]]
            elif f == ["cut"]:
                cut = True
            elif f and f[0] == "movement":
                starts.append((int(f[1]), int(f[2])))
        listed = os.path.join(folder, piece + ".movements")
        if os.path.exists(listed):
            want = [tuple(int(x) for x in line.split()) for line in open(listed) if line.strip()]
            if want != starts:
                print(f"{piece}: movements start at {starts}, the source's at {want}")
                failures += 1
        pitches = {}
        for line in tool_lines(notes_tool, pdf):
            f = line.split()
            if len(f) >= 3 and f[0] == "0" and f[2] not in ("-", "refused"):
                pitches.setdefault(int(f[1]), []).append(int(f[2]))
        ours = [sorted(pitches.get(b, [])) for b in played]
        theirs = midi_bars(mid)
        k = 1
        while os.path.exists(os.path.join(folder, f"{piece}-{k}.mid")):  # one file per movement
            theirs += midi_bars(os.path.join(folder, f"{piece}-{k}.mid"))
            k += 1
        same = ours == theirs and not cut
        print(f"{piece}: {len(played)} bars in played order, "
              f"{len(theirs)} in the engraver's MIDI, {'equal' if same else 'DIFFERENT'}")
        if not same:
            failures += 1
            for k in range(max(len(ours), len(theirs))):
                a = ours[k] if k < len(ours) else None
                b = theirs[k] if k < len(theirs) else None
                if a != b:
                    print(f"  first difference at played bar {k}: read {a}, MIDI {b}")
                    break
    return 1 if failures else 0


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--order-tool", required=True)
    p.add_argument("--notes-tool", required=True)
    p.add_argument("--folder", default=os.path.dirname(os.path.abspath(__file__)))
    a = p.parse_args()
    sys.exit(read_pieces(a.order_tool, a.notes_tool, a.folder))


if __name__ == "__main__":
    main()
