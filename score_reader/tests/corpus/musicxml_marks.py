"""The lyrics and chord symbols of a partwise MusicXML file, in the form the corpus checks compare:
(part, bar, "lyric", onset, verse, syllabic, extend, text) and (part, bar, "chord", onset, root,
tones, bass). Written from the MusicXML format alone, without any code of the reader."""
import xml.etree.ElementTree as ET
from fractions import Fraction


# The MusicXML chord kinds as the semitones of their degrees above the root.
KINDS = {
    "major": {1: 0, 3: 4, 5: 7}, "minor": {1: 0, 3: 3, 5: 7}, "augmented": {1: 0, 3: 4, 5: 8},
    "diminished": {1: 0, 3: 3, 5: 6}, "dominant": {1: 0, 3: 4, 5: 7, 7: 10},
    "major-seventh": {1: 0, 3: 4, 5: 7, 7: 11}, "minor-seventh": {1: 0, 3: 3, 5: 7, 7: 10},
    "diminished-seventh": {1: 0, 3: 3, 5: 6, 7: 9}, "augmented-seventh": {1: 0, 3: 4, 5: 8, 7: 10},
    "half-diminished": {1: 0, 3: 3, 5: 6, 7: 10}, "major-minor": {1: 0, 3: 3, 5: 7, 7: 11},
    "major-sixth": {1: 0, 3: 4, 5: 7, 6: 9}, "minor-sixth": {1: 0, 3: 3, 5: 7, 6: 9},
    "dominant-ninth": {1: 0, 3: 4, 5: 7, 7: 10, 9: 2}, "major-ninth": {1: 0, 3: 4, 5: 7, 7: 11, 9: 2},
    "minor-ninth": {1: 0, 3: 3, 5: 7, 7: 10, 9: 2},
    "dominant-11th": {1: 0, 3: 4, 5: 7, 7: 10, 9: 2, 11: 5},
    "major-11th": {1: 0, 3: 4, 5: 7, 7: 11, 9: 2, 11: 5}, "minor-11th": {1: 0, 3: 3, 5: 7, 7: 10, 9: 2, 11: 5},
    "dominant-13th": {1: 0, 3: 4, 5: 7, 7: 10, 9: 2, 11: 5, 13: 9},
    "major-13th": {1: 0, 3: 4, 5: 7, 7: 11, 9: 2, 11: 5, 13: 9},
    "minor-13th": {1: 0, 3: 3, 5: 7, 7: 10, 9: 2, 11: 5, 13: 9},
    "suspended-second": {1: 0, 2: 2, 5: 7}, "suspended-fourth": {1: 0, 4: 5, 5: 7},
    "augmented-ninth": {1: 0, 3: 4, 5: 8, 7: 10, 9: 2}, "power": {1: 0, 5: 7},
}
# An added degree the kind does not hold: a major scale's, with the seventh a minor one.
ADDED = {1: 0, 2: 2, 3: 4, 4: 5, 5: 7, 6: 9, 7: 10, 9: 2, 11: 5, 13: 9}


def tones(kind, degrees):
    """The pitch classes above the root that a kind with its degrees (type, value, alter) sounds,
    or the kind's name when it is none of the vocabulary."""
    if kind not in KINDS:
        return kind
    held = dict(KINDS[kind])
    for kind_of, value, alter in degrees:
        if kind_of == "subtract":
            held.pop(value, None)
        elif kind_of == "alter" and value in held:
            held[value] += alter
        else:
            held[value] = ADDED.get(value, 0) + alter
    return frozenset(t % 12 for t in held.values())


def musicxml_marks(path):
    """The lyrics and chord symbols of a MusicXML partwise file, as the tool's --marks lines read:
    (part, bar, "lyric", onset, verse, syllabic, extend, text) and (part, bar, "chord", onset,
    root, tones, bass). A part's staves are numbered on from the part's first; onsets are whole
    notes from the bar's start; bars count from 0."""
    root = ET.parse(path).getroot()
    out = []
    first_staff = 0
    for part in root.findall("part"):
        staves = 1
        divisions = 1
        for bar, measure in enumerate(part.findall("measure")):
            at = Fraction(0)
            last_onset = Fraction(0)
            for el in measure:
                if el.tag == "attributes":
                    if el.find("divisions") is not None:
                        divisions = int(el.find("divisions").text)
                    if el.find("staves") is not None:
                        staves = int(el.find("staves").text)
                elif el.tag == "backup":
                    at -= Fraction(int(el.find("duration").text), 4 * divisions)
                elif el.tag == "forward":
                    at += Fraction(int(el.find("duration").text), 4 * divisions)
                elif el.tag == "harmony":
                    offset = el.find("offset")
                    onset = at + (Fraction(int(offset.text), 4 * divisions) if offset is not None else 0)
                    staff = int(el.findtext("staff", "1")) - 1
                    r = el.find("root")
                    if r is None:
                        continue
                    name = r.findtext("root-step") + alteration(r.findtext("root-alter"))
                    b = el.find("bass")
                    bass = b.findtext("bass-step") + alteration(b.findtext("bass-alter")) if b is not None else "-"
                    degrees = [(d.findtext("degree-type", "add").strip(), int(d.findtext("degree-value", "0")),
                                int(float(d.findtext("degree-alter", "0")))) for d in el.findall("degree")]
                    out.append((first_staff + staff, bar, "chord", onset, name,
                                tones(el.findtext("kind").strip(), degrees), bass))
                elif el.tag == "note":
                    if el.find("grace") is not None:
                        continue
                    dur = Fraction(int(el.findtext("duration", "0")), 4 * divisions)
                    onset = last_onset if el.find("chord") is not None else at
                    staff = int(el.findtext("staff", "1")) - 1
                    for lyric in el.findall("lyric"):
                        texts = [t.text or "" for t in lyric.findall("text")]
                        if not texts:
                            continue
                        out.append((first_staff + staff, bar, "lyric", onset, int(lyric.get("number", "1")),
                                    lyric.findtext("syllabic", "single"), int(lyric.find("extend") is not None),
                                    " ".join(texts)))
                    if el.find("chord") is None:
                        last_onset = at
                        at += dur
        first_staff += staves
    return out


def alteration(text):
    n = int(float(text)) if text else 0
    return "#" * n if n > 0 else "b" * -n
