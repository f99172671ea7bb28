#!/usr/bin/env python3
"""Exports every reading-corpus PDF with the export tool and holds the files to outside programs.

For each PIECE.pdf of the corpus (and of its played/ folder) the export tool writes
PIECE.musicxml, PIECE.mxl and PIECE.mid ("I Feel Lucky", so that every bar read is written).
Then:
  - xmllint validates the MusicXML against the MusicXML 4.0 schema, offline;
  - unzip tests the packed file, whose first entry must be "mimetype", stored, and whose
    META-INF/container.xml must validate against the container schema;
  - with --lilypond PATTERN, for the pieces whose name holds one of the comma-separated words
    (or every piece for "all"), musicxml2ly converts the MusicXML and lilypond engraves it without
    a bar-check warning or an error;
  - with --musescore, MuseScore 3 reads the MusicXML and writes it back, with the same notes bar
    by bar (pitch, onset and duration, ties joined) and the same bar numbers;
  - for a piece with the engraver's own MusicXML beside it (PIECE.musicxml, MuseScore's), the
    bar numbers of our MusicXML are the engraver's, and its lyrics (syllable per note) and chord
    symbols (per beat) are counted against the engraver's;
  - mido (an independent MIDI reader) reads the MIDI file. For a piece with the engraver's truth
    (PIECE.truth: "part bar pitch onset duration", ties merged), the notes of our file, as
    (pitch, duration) in order of onset, are matched against the truth's in order of bar and
    onset; for a piece of played/ with the engraver's unrolled MIDI beside it (PIECE.mid, and
    PIECE-1.mid ... for later movements), the pitches of our file bar by bar must equal the
    engraver's, bar by bar.
  - the export tool runs once more in the Strict mode, which writes a score only when every bar
    qualifies: the pieces it writes are counted (a piece read without a fault must be written).
Prints one line per piece and the totals; with --check fails when a file is refused, a played
order differs, MuseScore writes back other notes or bar numbers, bar numbers differ, or the notes right fall below the committed figures in export_figures.txt.
Independent of the reader's code: it only runs the tool and outside programs on its files.
"""
import argparse
import collections
import difflib
import json
import xml.etree.ElementTree as ET
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile
from concurrent.futures import ThreadPoolExecutor
from fractions import Fraction

import mido

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus"))
from musicxml_marks import musicxml_marks  # noqa: E402


def midi_notes(path):
    """(onset, pitch, duration) in whole notes of every note of a MIDI file, in onset order, and
    its time signatures as (onset, numerator, denominator)."""
    m = mido.MidiFile(path)
    whole = 4 * m.ticks_per_beat
    notes, signatures = [], {}
    for track in m.tracks:
        now, open_notes = 0, {}
        for e in track:
            now += e.time
            if e.type == "time_signature":
                signatures[Fraction(now, whole)] = (e.numerator, e.denominator)
            elif e.type == "note_on" and e.velocity > 0:
                open_notes.setdefault((e.channel, e.note), []).append(now)
            elif e.type in ("note_off", "note_on"):
                starts = open_notes.get((e.channel, e.note))
                if starts:
                    t = starts.pop(0)
                    notes.append((Fraction(t, whole), e.note, Fraction(now - t, whole)))
    notes.sort()
    return notes, sorted((t, n, d) for t, (n, d) in signatures.items())


def bars_of_pitches(notes, signatures):
    """The sorted pitches starting in each bar; a bar lasts as its time signature says, and a new
    time signature starts a new bar."""
    changes = signatures or [(Fraction(0), 4, 4)]
    if changes[0][0] > 0:
        changes = [(Fraction(0), 4, 4)] + changes
    end = max((o for o, _, _ in notes), default=Fraction(0))
    starts = []
    for i, (t, n, d) in enumerate(changes):
        stop = changes[i + 1][0] if i + 1 < len(changes) else end + 1
        while t < stop:
            starts.append(t)
            t += Fraction(n, d)
    bars = [[] for _ in starts]
    k = 0
    for onset, pitch, _ in notes:
        while k + 1 < len(starts) and starts[k + 1] <= onset:
            k += 1
        bars[k].append(pitch)
    while bars and not bars[-1]:
        bars.pop()
    return [sorted(b) for b in bars]


def truth_notes(path):
    rows = []
    for line in open(path):
        f = line.split()
        if len(f) == 5:
            rows.append((int(f[1]), Fraction(f[3]), int(f[2]), Fraction(f[4])))
    rows.sort()
    return [(p, d) for _, _, p, d in rows]


STEPS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def musicxml_notes(path):
    """(part, bar) -> sorted (pitch, onset, duration) of a partwise MusicXML file, the onset within
    the bar and durations in whole notes, tied notes joined into their first bar's note."""
    root = ET.parse(path).getroot()
    bars = collections.defaultdict(list)
    offset = 0  # staves of the parts before: a part of several staves holds one truth part each
    for part in root.findall("part"):
        divisions, shift, start, staves = 1, 0, Fraction(0), 1
        open_ties = {}  # (pitch, end) -> (bar, index)
        for j, measure in enumerate(part.findall("measure")):
            cursor, longest, last_onset = Fraction(0), Fraction(0), Fraction(0)
            for e in measure:
                if e.tag == "attributes":
                    divisions = int(e.findtext("divisions", str(divisions)))
                    staves = max(staves, int(e.findtext("staves", "1")))
                    t = e.find("transpose")
                    if t is not None:
                        shift = int(t.findtext("chromatic", "0")) + 12 * int(t.findtext("octave-change", "0"))
                elif e.tag in ("backup", "forward"):
                    d = Fraction(int(e.findtext("duration")), 4 * divisions)
                    cursor += -d if e.tag == "backup" else d
                elif e.tag == "note":
                    if e.find("grace") is not None:
                        continue
                    d = Fraction(int(e.findtext("duration")), 4 * divisions)
                    onset = last_onset if e.find("chord") is not None else cursor
                    if e.find("chord") is None:
                        cursor += d
                    last_onset = onset
                    longest = max(longest, cursor)
                    pitch = e.find("pitch")
                    # A drum's note stands for the staff place it is printed at.
                    place = e.find("unpitched")
                    # Cue notes take their time in the bar but do not sound.
                    if (pitch is None and place is None) or e.find("cue") is not None:
                        continue
                    if pitch is not None:
                        midi = (12 * (int(pitch.findtext("octave")) + 1) + STEPS[pitch.findtext("step")]
                                + int(float(pitch.findtext("alter", "0"))) + shift)
                    else:
                        midi = 12 * (int(place.findtext("display-octave")) + 1) + STEPS[place.findtext("display-step")]
                    k = offset + int(e.findtext("staff", "1")) - 1
                    ties = [t.get("type") for t in e.findall("tie")]
                    at = start + onset
                    if "stop" in ties and (midi, at) in open_ties:
                        b, i = open_ties.pop((midi, at))
                        p_, o_, d_ = bars[b][i]
                        bars[b][i] = (p_, o_, d_ + d)
                        if "start" in ties:
                            open_ties[(midi, at + d)] = (b, i)
                        continue
                    bars[(k, j)].append((midi, onset, d))
                    if "start" in ties:
                        open_ties[(midi, at + d)] = ((k, j), len(bars[(k, j)]) - 1)
            start += longest
        offset += staves
    return {key: sorted(v) for key, v in bars.items()}


def measure_numbers(path, tablature=True):
    """Per part, the (number, implicit) of each measure of a partwise MusicXML file; without the
    parts printed only as tablature (a TAB clef) when `tablature` is false."""
    root = ET.parse(path).getroot()
    return [[(m.get("number"), m.get("implicit") == "yes") for m in part.findall("measure")]
            for part in root.findall("part")
            if tablature or part.findtext("measure/attributes/clef/sign") != "TAB"]


def truth_bars(path):
    bars = collections.defaultdict(list)
    for line in open(path):
        f = line.split()
        if len(f) == 5:
            bars[(int(f[0]), int(f[1]))].append((int(f[2]), Fraction(f[3]), Fraction(f[4])))
    return {key: sorted(v) for key, v in bars.items()}


def xml_valid(path, xsd, catalog):
    return xml_valid_many([path], xsd, catalog)[path]


def xml_valid_many(paths, xsd, catalog):
    """path -> (valid, the first lines of its errors) for files validated by one xmllint run, which
    reads the schema once for all of them: it says "PATH validates" of each file that does, and
    prefixes each error with the file's path."""
    if not paths:
        return {}
    env = dict(os.environ, XML_CATALOG_FILES=catalog)
    r = subprocess.run(["xmllint", "--noout", "--nonet", "--schema", xsd] + list(paths), env=env,
                       capture_output=True, text=True)
    lines = r.stderr.strip().splitlines()
    said = {p: [l for l in lines if l.startswith(p + ":")] for p in paths}
    return {p: (p + " validates" in lines, said[p][:3] or [l for l in lines if l.startswith(p)][:3])
            for p in paths}


def mxl_valid(path, schemas, catalog):
    if subprocess.run(["unzip", "-tq", path], capture_output=True).returncode != 0:
        return False, ["unzip -t refuses it"]
    with zipfile.ZipFile(path) as z:
        first = z.infolist()[0]
        if first.filename != "mimetype" or first.compress_type != zipfile.ZIP_STORED:
            return False, ["mimetype is not the first entry, stored"]
        with tempfile.NamedTemporaryFile(suffix=".xml", delete=False) as t:
            t.write(z.read("META-INF/container.xml"))
    try:
        return xml_valid(t.name, os.path.join(schemas, "container.xsd"), catalog)
    finally:
        os.unlink(t.name)


def lilypond_engrave(batch, out_dir):
    """.ly -> (engraved without errors or failed bar checks, what LilyPond said) for the files of
    one LilyPond run that it announced; the files it never reached are left out."""
    r = subprocess.run(["lilypond", "-dno-point-and-click", "-dno-print-pages", "-o", out_dir] + batch,
                       capture_output=True, text=True)
    said, given_up, current = {}, set(), None
    for line in r.stderr.splitlines():
        if line.startswith("Processing `") and line.endswith("'"):
            current = line[len("Processing `"):-1]
            said.setdefault(current, [])
        elif line.startswith("fatal error: failed files:"):
            given_up.update(ly for ly in batch if f'"{ly}"' in line)
        # LilyPond words a failed bar check "barcheck failed".
        elif current is not None and any(w in line.lower() for w in ("error", "bar check", "barcheck")):
            said[current].append(line)
    out = {}
    for ly in batch:
        if ly in said:
            failed = bool(said[ly]) or ly in given_up or (r.returncode != 0 and not given_up)
            out[ly] = (not failed, said[ly][:2] or ([f"lilypond gave up on {ly}"] if failed else []))
    return out


def engraves_each(files, out_dir):
    """musicxml -> whether musicxml2ly and lilypond take the file without errors or failed bar
    checks, with what they said when not. LilyPond engraves all the converted files in one run
    (it starts once instead of once a file): it announces each file with "Processing `FILE'",
    so each message belongs to the file announced last, and its closing "failed files" line
    names the files it gave up on. A file the run never reached is engraved again on its own."""
    results, lys = {}, {}
    for m in files:
        ly = m[:-len(".musicxml")] + ".ly"
        r = subprocess.run(["musicxml2ly", "--no-beaming", "-o", ly, m], capture_output=True, text=True)
        if r.returncode != 0:
            results[m] = (False, r.stderr.strip().splitlines()[-1:])
        else:
            lys[ly] = m

    engraved = lilypond_engrave(list(lys), out_dir) if lys else {}
    for ly in lys:
        if ly not in engraved:
            engraved.update(lilypond_engrave([ly], out_dir))
        results[lys[ly]] = engraved.get(ly, (False, ["lilypond said nothing of it"]))
    return results


def musescore_back(musicxml):
    return musicxml[:-len(".musicxml")] + ".musescore.musicxml"


def musescore_write_back(files, out_dir):
    """MuseScore 3 reads each file and writes it back beside it, all in one conversion job (one
    start of the program instead of one a file). A file the job left unwritten (a job stops at
    a file it cannot read) is converted again on its own, for its own reason. Returns
    musicxml -> the program's output when it wrote nothing back, for the files it failed."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=out_dir)
    job = os.path.join(out_dir, "musescore-job.json")
    with open(job, "w") as f:
        json.dump([{"in": m, "out": musescore_back(m)} for m in files], f)
    try:
        subprocess.run(["mscore3", "-j", job], capture_output=True, text=True, env=env, timeout=60 + 30 * len(files))
    except subprocess.TimeoutExpired:
        pass
    failed = {}
    for m in files:
        if os.path.exists(musescore_back(m)):
            continue
        try:
            r = subprocess.run(["mscore3", "-o", musescore_back(m), m], capture_output=True, text=True, env=env,
                               timeout=120)
            said = (r.stdout + r.stderr).strip()[-300:]
        except subprocess.TimeoutExpired:
            said = "MuseScore 3 took more than 120 s"
        if not os.path.exists(musescore_back(m)):
            failed[m] = said
    return failed


def musescore_round_trip(musicxml, failed):
    """Whether MuseScore 3 read the file and wrote back the same notes, bar by bar (pitch, onset
    and duration, ties joined); with the reason when not. `failed` is musescore_write_back's."""
    back = musescore_back(musicxml)
    if musicxml in failed or not os.path.exists(back):
        return False, failed.get(musicxml, "nothing written back")
    ours, theirs = musicxml_notes(musicxml), musicxml_notes(back)
    if ours != theirs:
        first = sorted(k for k in set(ours) | set(theirs) if ours.get(k) != theirs.get(k))[0]
        return False, f"part {first[0]} bar {first[1]}: {ours.get(first)} against {theirs.get(first)}"
    # MuseScore numbers the bars itself, leaving out a short bar marked implicit: its numbers
    # must be ours.
    ours, theirs = measure_numbers(musicxml), measure_numbers(back)
    if ours != theirs:
        return False, f"bar numbers {numbers_differ(ours, theirs)}"
    return True, ""


def numbers_differ(ours, theirs):
    """Where two lists of measure numbers per part first differ, as a sentence."""
    for k, (a, b) in enumerate(zip(ours, theirs)):
        for i in range(max(len(a), len(b))):
            x = a[i] if i < len(a) else None
            y = b[i] if i < len(b) else None
            if x != y:
                return f"part {k} measure {i}: {x} against {y}"
    return f"{len(ours)} parts against {len(theirs)}"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--tool", required=True)
    p.add_argument("--corpus", required=True)
    p.add_argument("--schemas", required=True)
    p.add_argument("--figures", default=None)
    p.add_argument("--check", action="store_true")
    p.add_argument("--lilypond", default="")
    p.add_argument("--musescore", action="store_true")
    a = p.parse_args()
    played_dir = os.path.join(a.corpus, "played")
    pieces = [os.path.join(a.corpus, n[:-4]) for n in sorted(os.listdir(a.corpus)) if n.endswith(".pdf")]
    pieces += [os.path.join(played_dir, n[:-4]) for n in sorted(os.listdir(played_dir)) if n.endswith(".pdf")]
    out_dir = tempfile.mkdtemp(prefix="tessaline-export-")
    try:
        return check_pieces(a, pieces, out_dir)
    finally:
        shutil.rmtree(out_dir, ignore_errors=True)


def check_pieces(a, pieces, out_dir):
    catalog = os.path.join(a.schemas, "catalog.xml")
    xsd = os.path.join(a.schemas, "musicxml.xsd")
    played_dir = os.path.join(a.corpus, "played")
    failures = 0
    right = total = 0
    round_right = 0
    played_equal = played_total = 0
    engraved = engraved_total = 0
    engraver_here = bool(shutil.which("musicxml2ly") and shutil.which("lilypond"))
    if a.lilypond and not engraver_here:
        print("musicxml2ly or lilypond is not installed: the engraving is not checked")
    musescore_here = bool(shutil.which("mscore3"))
    if a.musescore and not musescore_here:
        print("mscore3 is not installed: the MuseScore round trip is not checked")
    mscore_equal = mscore_total = 0
    numbers_equal = numbers_total = 0
    marks_right = marks_total = 0
    strict_written = 0
    # Every piece is exported first, so that the outside programs that take many files at once
    # (xmllint, MuseScore's conversion job) start once for all of them. The programs work on files
    # of their own and wait on nothing of one another, so they run side by side: the exports, then
    # LilyPond's engraving beside MuseScore's job beside the Strict exports and the packed files'
    # checks. Each answer is kept until the pieces are gone through in order.
    with ThreadPoolExecutor(max_workers=max(2, min(4, os.cpu_count() or 2))) as pool:
        def export(piece, mode, suffix):
            stem = os.path.join(out_dir, os.path.basename(piece))
            return pool.submit(subprocess.run, [a.tool, "--mode", mode, piece + ".pdf", stem + suffix],
                               capture_output=True, text=True)

        exported = {piece: future.result() for piece, future in [(p, export(p, "lucky", "")) for p in pieces]}
        done = [p for p in pieces if exported[p].returncode == 0]
        written = [os.path.join(out_dir, os.path.basename(p)) + ".musicxml" for p in done]
        validity = xml_valid_many(written, xsd, catalog)
        words = [w for w in a.lilypond.split(",") if w] if engraver_here else []
        engraving = pool.submit(engraves_each, [m for m in written if validity[m][0] and
                                                (words == ["all"] or
                                                 any(w in os.path.basename(m)[:-len(".musicxml")] for w in words))],
                                out_dir)
        musescore = (pool.submit(musescore_write_back, [m for m in written if validity[m][0]], out_dir)
                     if a.musescore and musescore_here else None)
        stricts = {p: export(p, "strict", ".strict") for p in done}
        packed = {p: pool.submit(mxl_valid, os.path.join(out_dir, os.path.basename(p)) + ".mxl", a.schemas, catalog)
                  for p in done}
        engraving = engraving.result()
        musescore_failed = musescore.result() if musescore else {}
        stricts = {p: f.result() for p, f in stricts.items()}
        packed = {p: f.result() for p, f in packed.items()}
    for piece in pieces:
        name = os.path.basename(piece)
        stem = os.path.join(out_dir, name)
        r = exported[piece]
        if r.returncode != 0:
            print(f"{name}: export failed: {r.stdout.strip()} {r.stderr.strip()}")
            failures += 1
            continue
        ok_xml, why_xml = validity[stem + ".musicxml"]
        ok_mxl, why_mxl = packed[piece]
        if not ok_xml:
            print(f"{name}: the MusicXML does not validate: {why_xml}")
            failures += 1
        if not ok_mxl:
            print(f"{name}: the packed MusicXML is refused: {why_mxl}")
            failures += 1
        notes, signatures = midi_notes(stem + ".mid")
        line = f"{name}: MusicXML {'valid' if ok_xml else 'INVALID'}, .mxl {'valid' if ok_mxl else 'INVALID'}"
        strict = stricts[piece]
        strict_written += strict.returncode == 0
        line += ", written by Strict" if strict.returncode == 0 else f", Strict REFUSES it: {strict.stdout.strip()}"
        if stem + ".musicxml" in engraving:
            ok_ly, why_ly = engraving[stem + ".musicxml"]
            engraved_total += 1
            engraved += ok_ly
            line += ", lilypond engraves it" if ok_ly else f", lilypond REFUSES it: {why_ly}"
            if not ok_ly:
                failures += 1
        if ok_xml and a.musescore and musescore_here:
            ok_ms, why_ms = musescore_round_trip(stem + ".musicxml", musescore_failed)
            mscore_total += 1
            mscore_equal += ok_ms
            line += ", MuseScore 3 writes back the same notes" if ok_ms else f", MuseScore 3 DIFFERS: {why_ms}"
            if not ok_ms:
                failures += 1
        if ok_xml and os.path.exists(piece + ".musicxml"):
            # The engraver's own MusicXML of the score: its bar numbers are the printed ones.
            numbers_total += 1
            # A guitar part printed only as tablature is not read into a part of notes.
            ours, theirs = measure_numbers(stem + ".musicxml"), measure_numbers(piece + ".musicxml", False)
            # MuseScore writes a piano's two staves as one part, we write a part a staff: the bar
            # numbers are compared part by part where the parts agree, and each of our parts
            # against the engraver's one part where it has one.
            if len(theirs) == 1 and len(ours) > 1:
                theirs = theirs * len(ours)
            if ours == theirs:
                numbers_equal += 1
                line += ", bar numbers equal to the engraver's"
            else:
                failures += 1
                line += f", bar numbers DIFFERENT from the engraver's: {numbers_differ(ours, theirs)}"
            want_marks = musicxml_marks(piece + ".musicxml")
            pool = collections.Counter(musicxml_marks(stem + ".musicxml"))
            found_marks = 0
            for mark in want_marks:
                if pool[mark] > 0:
                    pool[mark] -= 1
                    found_marks += 1
            marks_right += found_marks
            marks_total += len(want_marks)
            line += f", lyrics and chords {found_marks}/{len(want_marks)} of the engraver's"
        if os.path.exists(piece + ".truth"):
            want = truth_notes(piece + ".truth")
            have = [(p, d) for _, p, d in notes]
            m = difflib.SequenceMatcher(a=want, b=have, autojunk=False)
            matched = sum(b.size for b in m.get_matching_blocks())
            right += matched
            total += len(want)
            line += f", MIDI {matched}/{len(want)} notes of the truth"
            truth_by_bar = truth_bars(piece + ".truth")
            ours_by_bar = musicxml_notes(stem + ".musicxml")
            found = 0
            for key, notes_want in truth_by_bar.items():
                pool = collections.Counter(ours_by_bar.get(key, []))
                for note in notes_want:
                    if pool[note] > 0:
                        pool[note] -= 1
                        found += 1
            round_right += found
            line += f", MusicXML {found}/{len(want)}"
        if os.path.dirname(piece) == played_dir and os.path.exists(piece + ".mid"):
            theirs = []
            ref, sig = midi_notes(piece + ".mid")
            theirs += bars_of_pitches(ref, sig)
            k = 1
            while os.path.exists(f"{piece}-{k}.mid"):
                ref, sig = midi_notes(f"{piece}-{k}.mid")
                theirs += bars_of_pitches(ref, sig)
                k += 1
            ours = bars_of_pitches(notes, signatures)
            played_total += 1
            if ours == theirs:
                played_equal += 1
                line += f", played order equal to the engraver's unrolled MIDI ({len(theirs)} bars)"
            else:
                failures += 1
                first = next(i for i in range(max(len(ours), len(theirs)))
                             if (ours[i] if i < len(ours) else None) != (theirs[i] if i < len(theirs) else None))
                line += (f", played order DIFFERENT ({len(ours)} bars against {len(theirs)}; first at bar {first}: "
                         f"{ours[first] if first < len(ours) else None} against "
                         f"{theirs[first] if first < len(theirs) else None})")
        print(line)
    print(f"notes of the truth in our MIDI: {right}/{total}")
    print(f"notes of the truth in our MusicXML, bar by bar: {round_right}/{total}")
    print(f"played orders equal to the engraver's unrolled MIDI: {played_equal}/{played_total}")
    print(f"pieces written by the Strict export: {strict_written}/{len(pieces)}")
    if mscore_total:
        print(f"written back by MuseScore 3 with the same notes, bar by bar: {mscore_equal}/{mscore_total}")
    if numbers_total:
        print(f"bar numbers equal to the engraver's own MusicXML: {numbers_equal}/{numbers_total}")
        print(f"lyrics and chord symbols of the engraver's own MusicXML in ours: {marks_right}/{marks_total}")
    if engraved_total:
        print(f"engraved by musicxml2ly and lilypond without warnings: {engraved}/{engraved_total}")
    if a.check and a.figures:
        for fl in open(a.figures):
            f = fl.split()
            if len(f) == 2 and f[0] in ("notes", "musicxml", "musescore", "marks", "strict"):
                need = int(f[1].split("/")[0])
                have = {"notes": right, "musicxml": round_right, "musescore": mscore_equal,
                        "marks": marks_right, "strict": strict_written}[f[0]]
                if have < need:
                    print(f"{f[0]}: {have} right, under the committed {need}")
                    failures += 1
    return 1 if (a.check and failures) else 0


if __name__ == "__main__":
    sys.exit(main())
