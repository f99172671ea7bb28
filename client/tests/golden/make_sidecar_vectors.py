#!/usr/bin/env python3
"""Writes the sidecar fixtures, produced independently of the C++ codec with Python's struct
module: a state holding one record of every kind (every field distinct), encoded in the current
layout and in each past layout V0 to V27, plus its JSON form, and the byte examples of single
records. Run from anywhere: python3 make_sidecar_vectors.py
Outputs, beside this script in sidecar/:
  state.json          the full state in the JSON form of a sidecar
  current.zorv        the full state in the current layout (37 fields)
  v0.zorv ... v27.zorv the same state in each past layout (its first fields only)
  records.txt         <name> <hex> lines for single-record examples
Maps are written sorted by key, as the C++ writer does."""
import json
import os
import struct

# ---- a small type system: each type encodes a value to bytes and to JSON ----

def P(fmt):
    return ('num', fmt)

U8, I8, U16, U32, U64, I64, F32 = P('<B'), P('<b'), P('<H'), P('<I'), P('<Q'), P('<q'), P('<f')
BOOL = ('bool',)
STR = ('str',)
BYTES = ('bytes',)
def OPT(t): return ('opt', t)
def VEC(t): return ('vec', t)
def ARR(t, n): return ('arr', t, n)
def TUP(*ts): return ('tup', ts)
def ENUM(*names): return ('enum', names)
def REC(name, *fields): return ('rec', name, fields)  # fields: (key, type)
def MAP(v): return ('map', v)
def SET(t): return ('set', t)
# alternatives: (name, None) unit, (name, T) newtype, (name, REC) record
def VARIANT(*alts): return ('variant', alts)

def enc(t, v):
    k = t[0]
    if k == 'num': return struct.pack(t[1], v)
    if k == 'bool': return b'\x01' if v else b'\x00'
    if k == 'str':
        b = v.encode('utf-8')
        return struct.pack('<Q', len(b)) + b
    if k == 'bytes': return struct.pack('<Q', len(v)) + bytes(v)
    if k == 'opt': return b'\x00' if v is None else b'\x01' + enc(t[1], v)
    if k == 'vec': return struct.pack('<Q', len(v)) + b''.join(enc(t[1], x) for x in v)
    if k == 'arr':
        assert len(v) == t[2]
        return b''.join(enc(t[1], x) for x in v)
    if k == 'tup': return b''.join(enc(tt, x) for tt, x in zip(t[1], v))
    if k == 'enum': return struct.pack('<I', t[1].index(v))
    if k == 'rec': return b''.join(enc(ft, v[fk]) for fk, ft in t[2])
    if k == 'map':
        return struct.pack('<Q', len(v)) + b''.join(enc(STR, key) + enc(t[1], v[key]) for key in sorted(v))
    if k == 'set':
        return struct.pack('<Q', len(v)) + b''.join(enc(t[1], x) for x in sorted(v))
    if k == 'variant':
        name, payload = v
        names = [a[0] for a in t[1]]
        i = names.index(name)
        pt = t[1][i][1]
        return struct.pack('<I', i) + (b'' if pt is None else enc(pt, payload))
    raise ValueError(k)

def js(t, v):
    k = t[0]
    if k in ('num', 'bool', 'str'): return v
    if k == 'bytes': return list(v)
    if k == 'opt': return None if v is None else js(t[1], v)
    if k in ('vec', 'arr'): return [js(t[1], x) for x in v]
    if k == 'tup': return [js(tt, x) for tt, x in zip(t[1], v)]
    if k == 'enum': return v
    if k == 'rec': return {fk: js(ft, v[fk]) for fk, ft in t[2]}
    if k == 'map': return {key: js(t[1], v[key]) for key in sorted(v)}
    if k == 'set': return sorted(v)
    if k == 'variant':
        name, payload = v
        pt = dict(t[1])[name]
        return name if pt is None else {name: js(pt, payload)}
    raise ValueError(k)

# ---- the records ----

PT = ARR(F32, 2)
COLOR = ARR(U8, 4)
HEAD = (('id', STR), ('author', STR), ('page_index', U16))

STROKE = REC('StrokeData', *HEAD, ('points', VEC(PT)), ('color', COLOR), ('thickness', F32))
TEXT = REC('TextData', *HEAD, ('pos', PT), ('text', STR), ('color', COLOR), ('size', F32))
BARRE = REC('BarreData', *HEAD, ('start', PT), ('end', PT), ('label', STR), ('color', COLOR), ('thickness', F32))
LIGADO = REC('LigadoData', *HEAD, ('start', PT), ('end', PT), ('bow', F32), ('articulation', STR),
             ('color', COLOR), ('thickness', F32), ('text_size', F32))
VOICE = REC('VoiceHighlightData', *HEAD, ('points', VEC(PT)), ('voice', U8), ('size', F32), ('color', COLOR))
TRIPLE = ARR(U8, 3)
FRETBOARD = REC('FretboardDiagramData', *HEAD, ('pos', PT), ('starting_fret', U8), ('num_frets', U8),
                ('dots', VEC(TRIPLE)), ('open_mute', ARR(U8, 6)), ('barre', OPT(TRIPLE)), ('tuning', VEC(STR)),
                ('size', F32), ('color', COLOR))
COMMENT = REC('CommentData', *HEAD, ('pos', PT), ('text', STR), ('color', COLOR), ('timestamp', OPT(I64)))
AUDIO = REC('AudioData', *HEAD, ('pos', PT), ('wav_bytes', BYTES))
def STAMP(name, field, *symbols):
    return REC(name, *HEAD, ('pos', PT), (field, ENUM(*symbols)), ('color', COLOR), ('size', F32))
ZORV = STAMP('ZorvStampData', 'finger', 'P', 'I', 'M', 'A', 'X')
LH = STAMP('LhStampData', 'finger', 'F1', 'F2', 'F3', 'F4', 'F0', 'X')
STRING = STAMP('StringStampData', 'number', 'S1', 'S2', 'S3', 'S4', 'S5', 'S6', 'X')
ACCIDENTAL = STAMP('AccidentalStampData', 'accidental', 'Sharp', 'Flat', 'Natural')

NOTATION_SYMBOLS = ('Fermata Accent Marcato Tenuto Staccato Staccatissimo Trill Mordent Turn Caesura BreathMark '
                    'Segno Coda Harmonic Arpeggio Sharp Flat Natural DoubleSharp DoubleFlat WholeNote HalfNoteUp '
                    'QuarterNoteUp EighthNoteUp SixteenthNoteUp ThirtySecondNoteUp SixtyFourthNoteUp HalfNoteDown '
                    'QuarterNoteDown EighthNoteDown SixteenthNoteDown ThirtySecondNoteDown SixtyFourthNoteDown '
                    'DottedWholeNote DottedHalfNoteUp DottedHalfNoteDown DottedQuarterNoteUp DottedQuarterNoteDown '
                    'DottedEighthNoteUp DottedEighthNoteDown DottedSixteenthNoteUp DottedSixteenthNoteDown '
                    'DottedHalfRest DottedQuarterRest DottedEighthRest WholeRest HalfRest QuarterRest EighthRest '
                    'SixteenthRest ThirtySecondRest SixtyFourthRest DynamicPPP DynamicPP DynamicP DynamicMP '
                    'DynamicMF DynamicF DynamicFF DynamicFFF DynamicFP DynamicSF DynamicSFZ DynamicRFZ Crescendo '
                    'Decrescendo CrescText DimText Ritardando Rallentando Accelerando ATempo Rubato PocoAPoco Molto '
                    'Dolce Espressivo Legato Cantabile Simile LowerMordent RepeatStart RepeatEnd DaCapo DalSegno '
                    'DaCapoAlFine DalSegnoAlCoda Fine ToCoda TrebleClef BassClef AltoClef CommonTime CutTime '
                    'OttavaAlta OttavaBassa QuindicesimaAlta QuindicesimaBassa Loco').split()
assert len(NOTATION_SYMBOLS) == 99
NOTATION = STAMP('NotationStampData', 'symbol', *NOTATION_SYMBOLS)

SUBDIVISION = ENUM('Quarter', 'Eighth', 'Sixteenth', 'ThirtySecond', 'Triplet', 'Sextuplet', 'Quintuplet',
                   'Septuplet', 'Compound')
RULER_CONFIG = REC('MetricRulerConfig', ('num_beats', U8), ('subdivision', SUBDIVISION),
                   ('polyrhythm', OPT(REC('PolyrhythmRatio', ('top', U8), ('bottom', U8)))),
                   ('show_labels', BOOL), ('hemiola', BOOL), ('modulation_badge', OPT(STR)))
RULER = REC('MetricRulerData', *HEAD, ('start', PT), ('end', PT), ('config', RULER_CONFIG), ('size', F32),
            ('color', COLOR))
NOTE_VALUE = ENUM('Whole', 'Half', 'Quarter', 'Eighth', 'Sixteenth', 'ThirtySecond', 'SixtyFourth')
TUPLET = ENUM('None', 'Triplet', 'Quintuplet', 'Sextuplet', 'Septuplet', 'Duplet', 'Quadruplet')
RHYTHM_NOTE = REC('RhythmNote', ('value', NOTE_VALUE), ('dotted', BOOL), ('tuplet', TUPLET), ('rest', BOOL))
RHYTHM = REC('CustomRhythm', ('notes', VEC(RHYTHM_NOTE)), ('bottom', OPT(VEC(RHYTHM_NOTE))))
BEAMS = REC('BeamOverrides', ('top', VEC(TUP(U32, BOOL))), ('bottom', VEC(TUP(U32, BOOL))))

VIOLIN_SYMBOLS = ('DownBow UpBow Retake Frog Tip HalfPosition Pos1 Pos2 Pos3 Pos4 Pos5 Pos6 Pos7 StringI StringII '
                  'StringIII StringIV SulG SulD SulA SulE LeftHandPizz SnapPizz ColLegno Ricochet ConSord '
                  'SenzaSord').split()
VIOLIN_STAMP = STAMP('ViolinStampData', 'symbol', *VIOLIN_SYMBOLS)
VIOLIN_STYLE = REC('ViolinGuideStyle', ('line_style', ENUM('Dashed', 'Solid', 'Portamento')),
                   ('start_finger', OPT(U8)), ('end_finger', OPT(U8)), ('show_guide_note', BOOL),
                   ('division', ENUM('WholeBow', 'UpperHalf', 'LowerHalf', 'Middle', 'Frog', 'Point')),
                   ('contact_point', ENUM('Tasto', 'Ordinario', 'Ponticello')), ('subdivisions', U8))
VIOLIN_GUIDE = REC('ViolinGuideData', *HEAD, ('kind', ENUM('Shift', 'BowRuler')), ('start', PT), ('end', PT),
                   ('style', VIOLIN_STYLE), ('color', COLOR), ('width', F32))
DOT2 = REC('FingerboardDot', ('slot', U8), ('finger', U8))
BRACKET = REC('HalfStepBracket', ('string', U8), ('lower_slot', U8))
FINGERBOARD_V1_FIELDS = (*HEAD, ('pos', PT), ('string_dots', ARR(VEC(DOT2), 4)),
                         ('half_step_brackets', VEC(BRACKET)), ('position_window', U8), ('scale', F32),
                         ('color', COLOR))
FINGERBOARD_V1 = REC('ViolinFingerboardDataV1', *FINGERBOARD_V1_FIELDS)
FINGERBOARD = REC('ViolinFingerboardData', *FINGERBOARD_V1_FIELDS,
                  ('instrument', ENUM('Violin', 'Viola', 'Cello')))
HARMONIC = REC('ViolinHarmonicData', *HEAD, ('pos', PT), ('harmonic_type', ENUM('Natural', 'Artificial')),
               ('stopped_pitch', OPT(U8)), ('touch_interval', ENUM('Octave', 'Fifth', 'Fourth', 'MajorThird')),
               ('show_sounding_pitch', BOOL), ('color', COLOR))
PIANO_STAMP = REC('PianoStampData', *HEAD, ('pos', PT),
                  ('symbol', ENUM('Finger1', 'Finger2', 'Finger3', 'Finger4', 'Finger5', 'PedalDown', 'PedalUp',
                                  'UnaCorda', 'TreCorde', 'Sostenuto')),
                  ('hand', ENUM('None', 'Right', 'Left')), ('editorial', BOOL), ('color', COLOR), ('size', F32))
PIANO_STYLE = REC('PianoGuideStyle', ('half_pedal', BOOL), ('dashed', BOOL),
                  ('substitution', ENUM('Sub12', 'Sub21', 'Sub45', 'Sub54', 'Sub34', 'Sub43', 'Sub13', 'ThumbUnder',
                                        'CrossOver3', 'CrossOver4')),
                  ('hand', ENUM('RightBracket', 'LeftBracket', 'ClefCrossUp', 'ClefCrossDown', 'ChordSplit')))
PIANO_GUIDE = REC('PianoGuideData', *HEAD, ('kind', ENUM('PedalLine', 'Substitution', 'HandDistribution')),
                  ('start', PT), ('end', PT), ('notches', VEC(F32)), ('style', PIANO_STYLE), ('color', COLOR),
                  ('width', F32))
HARMONY = REC('HarmonyMark', ('numeral', ENUM('I', 'Ii', 'Iii', 'IV', 'V', 'V7', 'Vi', 'ViiDim')),
              ('figure', OPT(ENUM('Six', 'SixFour', 'Seven', 'SixFive', 'FourThree', 'FourTwo', 'Cad64'))),
              ('voice', ENUM('None', 'Soprano', 'Alto', 'Tenor', 'Bass')))
PIANO_MARK = REC('PianoMarkData', *HEAD, ('pos', PT),
                 ('mark', VARIANT(('Touch', ENUM('ArmDrop', 'WristLift', 'DropRoll', 'Cantabile')),
                                  ('Harmony', HARMONY))),
                 ('color', COLOR), ('size', F32))
KEYBOARD = REC('PianoKeyboardData', *HEAD, ('pos', PT), ('octaves', U8),
               ('keys', VEC(REC('KeyDot', ('key', U8), ('finger', U8)))), ('labels', ENUM('Fingers', 'Pitches')),
               ('hand', ENUM('Right', 'Left')), ('scale', F32), ('color', COLOR))
CROP = REC('DocumentCrop', ('left', F32), ('top', F32), ('right', F32), ('bottom', F32), ('rotation_degrees', U16))
TAPE = REC('MaskingTapeData', *HEAD, ('shape', ENUM('Strip', 'Box')), ('start', PT), ('end', PT),
           ('style', ENUM('Ivory', 'Graphite', 'White')), ('flash_ms', OPT(U32)), ('created_at', I64))
HAIRPIN = REC('HairpinGuideData', *HEAD, ('kind', ENUM('Crescendo', 'Decrescendo', 'Arrow')), ('start', PT),
              ('end', PT), ('aperture', F32), ('style', REC('HairpinStyle', ('dashed', BOOL))), ('color', COLOR),
              ('width', F32))
FRACTION = TUP(U32, U32)
RECT = REC('RectF32', ('x', F32), ('y', F32), ('width', F32), ('height', F32))
OPERATION = VARIANT(('ReplaceAccidental', None), ('ReplaceNotehead', None), ('WhiteoutErase', None),
                    ('InsertFingering', None),
                    ('InsertNote', REC('InsertNote', ('midi', U8), ('onset', FRACTION), ('dur', FRACTION))),
                    ('InsertRest', REC('InsertRest', ('onset', FRACTION), ('dur', FRACTION))),
                    ('InsertSlur', None), ('SetLength', REC('SetLength', ('dur', FRACTION))))
GLYPH = VARIANT(('Sharp', None), ('Flat', None), ('Natural', None), ('DoubleSharp', None), ('DoubleFlat', None),
                ('NoteHeadBlack', None), ('NoteHeadHalf', None), ('FingeringDigit', U8), ('NoteHeadWhole', None),
                ('Flag8thUp', None), ('Flag8thDown', None), ('Flag16thUp', None), ('Flag16thDown', None),
                ('AugmentationDot', None), ('Flag32ndUp', None), ('Flag32ndDown', None), ('Flag64thUp', None),
                ('Flag64thDown', None), ('Rest', U8), ('Slur', None))
PATCH = REC('ScorePatch', ('patch_id', STR), ('page_index', U16), ('measure_index', OPT(U64)),
            ('bar_number', U64), ('bounding_box', RECT), ('operation', OPERATION), ('glyph_type', GLYPH),
            ('pitch_offset_semitones', I8), ('staff_space', F32), ('staff_top', F32),
            ('head_center', OPT(PT)), ('glyph_origin', PT), ('mask', OPT(RECT)), ('redraw', VEC(ARR(F32, 4))))
LETTER = ENUM('C', 'D', 'E', 'F', 'G', 'A', 'B')
PITCH = REC('Pitch', ('letter', LETTER), ('accidental', ENUM('Natural', 'Sharp', 'Flat')))
KINDS = ('Major Minor Diminished Augmented Sus2 Sus4 Power5 Major6 Minor6 SixNine Dominant7 Major7 Minor7 '
         'MinorMajor7 Diminished7 HalfDiminished7 Augmented7 Dominant7Sus4 Dominant9 Major9 Minor9 Dominant11 '
         'Minor11 Dominant13 Major13 Minor13 Add9 MinorAdd9 Add11').split()
CHORD = REC('Chord', ('root', PITCH), ('kind', ENUM(*KINDS)),
            ('alterations', VEC(ENUM('Flat5', 'Sharp5', 'Flat9', 'Sharp9', 'Sharp11', 'Flat13', 'Alt', 'No3',
                                     'No5'))),
            ('mode', OPT(ENUM('Phrygian', 'PhrygianDominant'))), ('bass', OPT(PITCH)))
CHORD_STAMP = REC('ChordStampData', *HEAD, ('pos', PT), ('chord', CHORD), ('style', ENUM('Standard', 'Symbolic')),
                  ('color', COLOR), ('size', F32))
STAFF_EVENT = REC('StaffEvent', ('value', NOTE_VALUE), ('dotted', BOOL),
                  ('heads', VEC(REC('StaffHead', ('step', I8),
                                    ('accidental', ENUM('None', 'Sharp', 'Flat', 'Natural'))))))
STAFF_BAR = REC('StaffBarData', *HEAD, ('pos', PT), ('length', F32), ('space', F32),
                ('clef', ENUM('Treble', 'Bass', 'Alto', 'Tenor', 'None')),
                ('time', OPT(REC('TimeSig', ('num', U8), ('den', U8)))), ('events', VEC(STAFF_EVENT)),
                ('color', COLOR), ('stems', VEC(ENUM('Auto', 'Up', 'Down'))))

STATE_FIELDS = [
    ('pdf_path', OPT(STR)), ('embedded_pdf', OPT(BYTES)), ('strokes', MAP(STROKE)), ('texts', MAP(TEXT)),
    ('barres', MAP(BARRE)), ('comments', MAP(COMMENT)), ('audios', MAP(AUDIO)), ('zorv_stamps', MAP(ZORV)),
    ('lh_stamps', MAP(LH)), ('string_stamps', MAP(STRING)), ('ligados', MAP(LIGADO)),
    ('accidental_stamps', MAP(ACCIDENTAL)), ('voice_highlights', MAP(VOICE)),
    ('fretboard_diagrams', MAP(FRETBOARD)), ('notation_stamps', MAP(NOTATION)), ('metric_rulers', MAP(RULER)),
    ('violin_stamps', MAP(VIOLIN_STAMP)), ('violin_guides', MAP(VIOLIN_GUIDE)),
    ('violin_fingerboards', MAP(FINGERBOARD)), ('violin_harmonics', MAP(HARMONIC)),
    ('piano_stamps', MAP(PIANO_STAMP)), ('piano_guides', MAP(PIANO_GUIDE)), ('piano_marks', MAP(PIANO_MARK)),
    ('piano_keyboards', MAP(KEYBOARD)), ('document_crop', OPT(CROP)), ('masks', MAP(TAPE)),
    ('metric_ruler_rhythms', MAP(RHYTHM)), ('private_comments', SET(STR)), ('score_map', STR),
    ('metric_ruler_beams', MAP(BEAMS)), ('comment_signs', MAP(BYTES)), ('audio_takes', MAP(BYTES)),
    ('audio_take_notes', MAP(BYTES)), ('hairpin_guides', MAP(HAIRPIN)), ('score_patches', MAP(PATCH)),
    ('chord_stamps', MAP(CHORD_STAMP)), ('staff_bars', MAP(STAFF_BAR)),
]
assert len(STATE_FIELDS) == 37
LAYOUT_FIELDS = {0: 6, 1: 7, 2: 8, 3: 10, 4: 11, 5: 12, 6: 13, 7: 14, 8: 15, 9: 16, 10: 17, 11: 18, 12: 20,
                 13: 21, 14: 22, 15: 24, 16: 25, 17: 26, 18: 27, 19: 28, 20: 29, 21: 30, 22: 31, 23: 33, 24: 34,
                 25: 35, 26: 35, 27: 36}

# ---- one record of every kind, every value distinct; floats exact in binary32 ----

def head(i, prefix):
    return {'id': f'{prefix}{i}', 'author': f'author-{prefix}', 'page_index': i}

def fingerboard(i):
    return {**head(i, 'fingerboard-'), 'pos': [0.125, 0.375],
            'string_dots': [[{'slot': 0, 'finger': 0}, {'slot': 2, 'finger': 1}], [{'slot': 3, 'finger': 2}],
                            [], [{'slot': 7, 'finger': 4}]],
            'half_step_brackets': [{'string': 1, 'lower_slot': 2}], 'position_window': 3, 'scale': 1.25,
            'color': [10, 20, 30, 40], 'instrument': 'Viola'}

STATE = {
    'pdf_path': '/scores/Étude op. 10.pdf',
    'embedded_pdf': list(b'%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n%%EOF\n'),
    'strokes': {'zorv-s1': {**head(1, 'stroke-'), 'points': [[0.5, 0.25], [0.75, 0.125]], 'color': [1, 2, 3, 4],
                            'thickness': 2.5},
                'zorv-s0': {**head(0, 'stroke-'), 'points': [], 'color': [255, 255, 0, 96], 'thickness': 8.0}},
    'texts': {'t1': {**head(2, 'text-'), 'pos': [0.0625, 0.9375], 'text': 'dolce\nma non troppo',
                     'color': [5, 6, 7, 8], 'size': 14.5}},
    'barres': {'b1': {**head(3, 'barre-'), 'start': [0.1, 0.2], 'end': [0.3, 0.4], 'label': 'C½VII',
                      'color': [9, 10, 11, 12], 'thickness': 3.0}},
    'comments': {'c1': {**head(4, 'comment-'), 'pos': [0.5, 0.5], 'text': 'Watch the tempo here',
                        'color': [13, 14, 15, 16], 'timestamp': 1734400000123},
                 'c2': {**head(5, 'comment-'), 'pos': [0.25, 0.75], 'text': 'Private note',
                        'color': [17, 18, 19, 20], 'timestamp': None}},
    'audios': {'a1': {**head(6, 'audio-'), 'pos': [0.875, 0.125], 'wav_bytes': list(b'RIFF\x24\x00\x00\x00WAVE')}},
    'zorv_stamps': {'zorv-1': {**head(7, 'zorv-'), 'pos': [0.5, 0.25], 'finger': 'M', 'color': [0, 0, 0, 255],
                               'size': 20.0}},
    'lh_stamps': {'lh-1': {**head(8, 'lh-'), 'pos': [0.375, 0.625], 'finger': 'F0', 'color': [21, 22, 23, 24],
                           'size': 18.0}},
    'string_stamps': {'str-1': {**head(9, 'str-'), 'pos': [0.625, 0.375], 'number': 'S6',
                                'color': [25, 26, 27, 28], 'size': 16.0}},
    'ligados': {'l1': {**head(10, 'ligado-'), 'start': [0.2, 0.3], 'end': [0.4, 0.3], 'bow': -0.015625,
                       'articulation': 'H', 'color': [29, 30, 31, 32], 'thickness': 1.5, 'text_size': 11.0}},
    'accidental_stamps': {'acc1': {**head(11, 'acc-'), 'pos': [0.1, 0.9], 'accidental': 'Natural',
                                   'color': [33, 34, 35, 36], 'size': 22.0}},
    'voice_highlights': {'v1': {**head(12, 'voice-'), 'points': [[0.1, 0.1], [0.2, 0.15], [0.3, 0.1]], 'voice': 3,
                                'size': 9.0, 'color': [37, 38, 39, 40]}},
    'fretboard_diagrams': {'fb1': {**head(13, 'chord-'), 'pos': [0.7, 0.05], 'starting_fret': 5, 'num_frets': 5,
                                   'dots': [[1, 0, 1], [3, 2, 3]], 'open_mute': [0, 1, 2, 0, 1, 2],
                                   'barre': [0, 1, 6], 'tuning': ['D', 'A', 'F#', 'D', 'A', 'D'], 'size': 64.0,
                                   'color': [41, 42, 43, 44]}},
    'notation_stamps': {'n1': {**head(14, 'notation-'), 'pos': [0.45, 0.55], 'symbol': 'Loco',
                               'color': [45, 46, 47, 48], 'size': 24.0}},
    'metric_rulers': {'r1': {**head(15, 'ruler-'), 'start': [0.1, 0.5], 'end': [0.9, 0.5],
                             'config': {'num_beats': 3, 'subdivision': 'Compound',
                                        'polyrhythm': {'top': 3, 'bottom': 2}, 'show_labels': True, 'hemiola': True,
                                        'modulation_badge': '♩ = ♩.'},
                             'size': 13.5, 'color': [212, 175, 55, 255]}},
    'violin_stamps': {'violin-1': {**head(16, 'violin-'), 'pos': [0.33, 0.66], 'symbol': 'SenzaSord',
                                   'color': [49, 50, 51, 52], 'size': 15.0}},
    'violin_guides': {'guide-1': {**head(17, 'guide-'), 'kind': 'BowRuler', 'start': [0.2, 0.8], 'end': [0.6, 0.8],
                                  'style': {'line_style': 'Portamento', 'start_finger': 2, 'end_finger': None,
                                            'show_guide_note': True, 'division': 'Point',
                                            'contact_point': 'Ponticello', 'subdivisions': 6},
                                  'color': [53, 54, 55, 56], 'width': 2.25}},
    'violin_fingerboards': {'fingerboard-key': fingerboard(18)},
    'violin_harmonics': {'h1': {**head(19, 'harmonic-'), 'pos': [0.6, 0.4], 'harmonic_type': 'Artificial',
                                'stopped_pitch': 64, 'touch_interval': 'MajorThird', 'show_sounding_pitch': False,
                                'color': [57, 58, 59, 60]}},
    'piano_stamps': {'piano-1': {**head(20, 'piano-'), 'pos': [0.15, 0.85], 'symbol': 'Finger4', 'hand': 'Left',
                                 'editorial': True, 'color': [61, 62, 63, 64], 'size': 17.0}},
    'piano_guides': {'pg1': {**head(21, 'piano-guide-'), 'kind': 'PedalLine', 'start': [0.1, 0.7],
                             'end': [0.5, 0.7], 'notches': [0.25, 0.5, 0.75],
                             'style': {'half_pedal': True, 'dashed': False, 'substitution': 'CrossOver4',
                                       'hand': 'ChordSplit'},
                             'color': [65, 66, 67, 68], 'width': 1.75}},
    'piano_marks': {'pm-touch': {**head(22, 'pianomark-'), 'pos': [0.2, 0.2], 'mark': ('Touch', 'Cantabile'),
                                 'color': [69, 70, 71, 72], 'size': 19.0},
                    'pm-harmony': {**head(23, 'pianomark-'), 'pos': [0.3, 0.3],
                                   'mark': ('Harmony', {'numeral': 'V7', 'figure': 'FourTwo', 'voice': 'Tenor'}),
                                   'color': [73, 74, 75, 76], 'size': 21.0}},
    'piano_keyboards': {'keyboard-1': {**head(24, 'keyboard-'), 'pos': [0.05, 0.6], 'octaves': 3,
                                       'keys': [{'key': 0, 'finger': 1}, {'key': 4, 'finger': 3},
                                                {'key': 7, 'finger': 5}],
                                       'labels': 'Pitches', 'hand': 'Left', 'scale': 0.75,
                                       'color': [77, 78, 79, 80]}},
    'document_crop': {'left': 0.0625, 'top': 0.125, 'right': 0.875, 'bottom': 0.9375, 'rotation_degrees': 90},
    'masks': {'mask-1': {**head(25, 'mask-'), 'shape': 'Box', 'start': [0.2, 0.3], 'end': [0.4, 0.35],
                         'style': 'Graphite', 'flash_ms': 2000, 'created_at': 1734400000999}},
    'metric_ruler_rhythms': {'r1': {'notes': [{'value': 'Eighth', 'dotted': True, 'tuplet': 'Triplet', 'rest': False},
                                              {'value': 'Quarter', 'dotted': False, 'tuplet': 'None', 'rest': True}],
                                    'bottom': [{'value': 'Half', 'dotted': False, 'tuplet': 'Duplet',
                                                'rest': False}]}},
    'private_comments': ['c2'],
    'score_map': '{"parts":[{"name":"Violin I"}]}',
    'metric_ruler_beams': {'r1': {'top': [[1680, True], [3360, False]], 'bottom': [[840, True]]}},
    'comment_signs': {'c1': [1, 2, 3, 4, 5]},
    'audio_takes': {'take-1': [9, 8, 7, 6]},
    'audio_take_notes': {'take-1': [0xAB, 0xCD]},
    'hairpin_guides': {'hp1': {**head(26, 'hairpin-'), 'kind': 'Decrescendo', 'start': [0.3, 0.6],
                               'end': [0.6, 0.6], 'aperture': 16.0, 'style': {'dashed': True},
                               'color': [81, 82, 83, 84], 'width': 2.0}},
    'score_patches': {'patch-1': {'patch_id': 'patch-1', 'page_index': 27, 'measure_index': 4, 'bar_number': 12,
                                  'bounding_box': {'x': 0.25, 'y': 0.5, 'width': 0.03125, 'height': 0.015625},
                                  'operation': ('InsertNote', {'midi': 61, 'onset': [1, 4], 'dur': [1, 8]}),
                                  'glyph_type': ('FingeringDigit', 3), 'pitch_offset_semitones': -2,
                                  'staff_space': 0.0078125, 'staff_top': 0.3, 'head_center': [0.26, 0.51],
                                  'glyph_origin': [0.255, 0.52],
                                  'mask': {'x': 0.24, 'y': 0.49, 'width': 0.05, 'height': 0.04},
                                  'redraw': [[0.2, 0.3, 0.4, 0.3], [0.2, 0.31, 0.4, 0.31]]},
                      'patch-1+dot': {'patch_id': 'patch-1+dot', 'page_index': 27, 'measure_index': None,
                                      'bar_number': 12,
                                      'bounding_box': {'x': 0.0, 'y': 0.0, 'width': 0.0, 'height': 0.0},
                                      'operation': ('WhiteoutErase', None), 'glyph_type': ('Rest', 16),
                                      'pitch_offset_semitones': 0, 'staff_space': 0.0, 'staff_top': 0.0,
                                      'head_center': None, 'glyph_origin': [0.0, 0.0], 'mask': None, 'redraw': []}},
    'chord_stamps': {'chord-1': {**head(28, 'chord-'), 'pos': [0.4, 0.1],
                                 'chord': {'root': {'letter': 'F', 'accidental': 'Sharp'}, 'kind': 'HalfDiminished7',
                                           'alterations': ['Flat9', 'Sharp11'], 'mode': 'PhrygianDominant',
                                           'bass': {'letter': 'B', 'accidental': 'Flat'}},
                                 'style': 'Symbolic', 'color': [85, 86, 87, 88], 'size': 30.0}},
    'staff_bars': {'staff-1': {**head(29, 'staff-'), 'pos': [0.1, 0.45], 'length': 240.0, 'space': 7.0,
                               'clef': 'Alto', 'time': {'num': 6, 'den': 8},
                               'events': [{'value': 'Eighth', 'dotted': True,
                                           'heads': [{'step': -2, 'accidental': 'Flat'},
                                                     {'step': 4, 'accidental': 'None'}]},
                                          {'value': 'Quarter', 'dotted': False, 'heads': []}],
                               'color': [89, 90, 91, 92], 'stems': ['Auto', 'Down']}},
}

def encode_state(fields):
    return b''.join(enc(t, STATE[k]) for k, t in fields)

def layout_fields(n):
    count = LAYOUT_FIELDS[n]
    fields = [STATE_FIELDS[0]] + STATE_FIELDS[2:7] if n == 0 else STATE_FIELDS[:count]
    if 12 <= n <= 25:  # fingerboard diagrams in their nine-field form
        fields = [(k, MAP(FINGERBOARD_V1)) if k == 'violin_fingerboards' else (k, t) for k, t in fields]
    return fields

def state_json():
    return {k: js(t, STATE[k]) for k, t in STATE_FIELDS}

# ---- single-record examples ----

RECORDS = [
    ('text_47', enc(TEXT, {'id': 'ab', 'author': 'c', 'page_index': 3, 'pos': [0.5, 0.25], 'text': 'hi',
                           'color': [255, 0, 0, 255], 'size': 12.0})),
    ('zorv_40', enc(ZORV, {'id': 'a', 'author': 'b', 'page_index': 3, 'pos': [0.5, 0.25], 'finger': 'M',
                           'color': [0, 0, 0, 255], 'size': 20.0})),
    ('notation_40', enc(NOTATION, {'id': 'a', 'author': 'b', 'page_index': 3, 'pos': [0.5, 0.25],
                                   'symbol': 'Loco', 'color': [0, 0, 0, 255], 'size': 20.0})),
    ('chord_62', enc(CHORD_STAMP, {'id': 'a', 'author': 'b', 'page_index': 3, 'pos': [0.5, 0.25],
                                   'chord': {'root': {'letter': 'C', 'accidental': 'Natural'}, 'kind': 'Major',
                                             'alterations': [], 'mode': None, 'bass': None},
                                   'style': 'Standard', 'color': [0, 0, 0, 255], 'size': 20.0})),
    ('patch_70', enc(PATCH, {'patch_id': '', 'page_index': 0, 'measure_index': None, 'bar_number': 0,
                             'bounding_box': {'x': 0.0, 'y': 0.0, 'width': 0.0, 'height': 0.0},
                             'operation': ('WhiteoutErase', None), 'glyph_type': ('Slur', None),
                             'pitch_offset_semitones': 0, 'staff_space': 0.0, 'staff_top': 0.0,
                             'head_center': None, 'glyph_origin': [0.0, 0.0], 'mask': None, 'redraw': []})),
    ('empty_state_275', b''.join(enc(t, {'opt': None, 'map': {}, 'set': [], 'str': ''}[t[0]])
                                 for _, t in STATE_FIELDS)),
    ('a_pdf_state_288', enc(OPT(STR), 'a.pdf') + b''.join(enc(t, {'opt': None, 'map': {}, 'set': [], 'str': ''}[t[0]])
                                                         for _, t in STATE_FIELDS[1:])),
    ('keyboard_59', enc(KEYBOARD, {'id': 'a', 'author': 'b', 'page_index': 0, 'pos': [0.0, 0.0], 'octaves': 2,
                                   'keys': [{'key': 0, 'finger': 1}, {'key': 4, 'finger': 3},
                                            {'key': 7, 'finger': 5}],
                                   'labels': 'Fingers', 'hand': 'Right', 'scale': 1.0, 'color': [0, 0, 0, 255]})),
    ('fingerboard_v1_item', enc(FINGERBOARD_V1, {k: v for k, v in fingerboard(1).items() if k != 'instrument'})),
    ('staff_bar_no_stems', enc(STAFF_BAR, STATE['staff_bars']['staff-1'])[:-(8 + 4 * 2)]),
]

def main():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'sidecar')
    os.makedirs(here, exist_ok=True)
    with open(os.path.join(here, 'current.zorv'), 'wb') as f:
        f.write(encode_state(STATE_FIELDS))
    for n in LAYOUT_FIELDS:
        with open(os.path.join(here, f'v{n}.zorv'), 'wb') as f:
            f.write(encode_state(layout_fields(n)))
    with open(os.path.join(here, 'state.json'), 'w', encoding='utf-8') as f:
        json.dump(state_json(), f, ensure_ascii=False, indent=1)
        f.write('\n')
    with open(os.path.join(here, 'records.txt'), 'w') as f:
        for name, b in RECORDS:
            f.write(f'{name} {b.hex()}\n')
    assert len(dict(RECORDS)['text_47']) == 47
    assert len(dict(RECORDS)['zorv_40']) == 40
    assert len(dict(RECORDS)['chord_62']) == 62
    assert len(dict(RECORDS)['patch_70']) == 70
    assert len(dict(RECORDS)['empty_state_275']) == 275
    assert len(dict(RECORDS)['a_pdf_state_288']) == 288
    assert len(dict(RECORDS)['keyboard_59']) == 59

if __name__ == '__main__':
    main()
