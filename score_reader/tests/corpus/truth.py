#!/usr/bin/env python3
"""Turns an engraver's MIDI file into the truth of a corpus piece, bar by bar.

Usage: truth.py FILE.mid UPBEAT > FILE.truth
UPBEAT is the length of the opening short bar in whole notes ("0" when there is none).
Each track that holds notes is one part (one staff), counted from 0. Bars follow the file's
time-signature events. Every bar of every part gets lines
    part bar pitch onset duration      (onset from the bar's start, whole-note fractions)
or, for a bar without notes,
    part bar -
A tied note is one sounding note in MIDI: it stands in the bar it starts in with its whole length.
Written without any code of the reader, from the MIDI file format alone.
"""
import sys
from fractions import Fraction


def read_var(data, i):
    v = 0
    while True:
        b = data[i]
        i += 1
        v = (v << 7) | (b & 0x7F)
        if not b & 0x80:
            return v, i


def tracks(path):
    data = open(path, "rb").read()
    assert data[:4] == b"MThd", "not a MIDI file"
    ntracks = int.from_bytes(data[10:12], "big")
    division = int.from_bytes(data[12:14], "big")
    i = 8 + int.from_bytes(data[4:8], "big")
    parts, meters = [], []
    for _ in range(ntracks):
        assert data[i:i + 4] == b"MTrk"
        end = i + 8 + int.from_bytes(data[i + 4:i + 8], "big")
        i += 8
        tick, status, on, notes = 0, 0, {}, []
        while i < end:
            delta, i = read_var(data, i)
            tick += delta
            if data[i] & 0x80:
                status = data[i]
                i += 1
            if status == 0xFF:
                kind = data[i]
                n, i = read_var(data, i + 1)
                if kind == 0x58:
                    meters.append((tick, Fraction(data[i], 2 ** data[i + 1])))
                i += n
            elif status in (0xF0, 0xF7):
                n, i = read_var(data, i)
                i += n
            else:
                kind = status & 0xF0
                size = 1 if kind in (0xC0, 0xD0) else 2
                a = data[i]
                b = data[i + 1] if size == 2 else 0
                i += size
                if kind == 0x90 and b > 0:
                    on.setdefault(a, []).append(tick)
                elif kind == 0x80 or (kind == 0x90 and b == 0):
                    if on.get(a):
                        notes.append((on[a].pop(0), tick, a))
        i = end
        if notes:
            parts.append(notes)
    whole = 4 * division

    def snap(t):
        # Tuplets the ticks cannot hold exactly come out rounded. A value off the grid of 1/960
        # of a whole note is the fraction of the smallest denominator within two ticks of it (a
        # triplet inside a triplet lasts 1/18), or else the nearest point of that grid.
        exact = Fraction(t, whole)
        if (exact * 960).denominator == 1:
            return exact
        for den in range(1, 97):
            near = Fraction(round(exact * den), den)
            if abs(near - exact) * whole <= 2:
                return near
        return Fraction(round(exact * 960), 960)
    return ([[(snap(s), snap(e - s), p) for s, e, p in notes] for notes in parts],
            [(Fraction(t, whole), m) for t, m in sorted(set(meters))])


def main():
    parts, meters = tracks(sys.argv[1])
    upbeat = Fraction(sys.argv[2])

    def meter_at(t):
        m = meters[0][1] if meters else Fraction(1)
        for at, mm in meters:
            if at <= t:
                m = mm
        return m
    starts = [Fraction(0)]
    if upbeat:
        starts.append(upbeat)
    last = max(s + d for notes in parts for s, d, _ in notes)
    while starts[-1] < last:
        starts.append(starts[-1] + meter_at(starts[-1]))
    bars = len(starts) - 1
    for part, notes in enumerate(parts):
        by_bar = {}
        for onset, dur, pitch in sorted(notes):
            bar = max(k for k, s in enumerate(starts) if s <= onset)
            by_bar.setdefault(bar, []).append((pitch, onset - starts[bar], dur))
        for bar in range(bars):
            if bar not in by_bar:
                print(part, bar, "-")
            for pitch, onset, dur in sorted(by_bar.get(bar, [])):
                print(part, bar, pitch, onset, dur)


main()
