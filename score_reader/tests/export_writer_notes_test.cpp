// The MusicXML text of written scores: the notes (accidentals, beams, chords, rests, marks),
// checked line by line and validated against the MusicXML 4.0 schema.
#include "score_reader/src/musicxml/writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score_reader/tests/export_writer_support.hpp"

using namespace export_test;

// The result maps voice index, event index and note index to the alteration to show, with 0 for a
// natural; a note without an entry shows nothing. Pitches are a diatonic step, seven to the octave
// with C4 at 28, and a MIDI number, so step 31 is F4 and 38 is F5.
TEST(ExportNotes, AccidentalsFollowKeyAndBar) {
  // G major: F sharp none, F natural "natural", a second F natural none, an octave up its own.
  PartBar g = bar_of({note_event({pitch(31, 66)}, F(0, 1), F(1, 4), NoteValue::Quarter),
                      note_event({pitch(31, 65)}, F(1, 4), F(1, 4), NoteValue::Quarter),
                      note_event({pitch(31, 65)}, F(1, 2), F(1, 4), NoteValue::Quarter),
                      note_event({pitch(38, 77)}, F(3, 4), F(1, 4), NoteValue::Quarter)});
  // The one sharp of the key covers the opening F sharp, and the third note repeats the natural
  // already in force, so two of the four notes have an entry.
  g.key = 1;
  auto a = accidentals(g);
  EXPECT_EQ(a.size(), 2u);
  EXPECT_EQ(a.at({0, 1, 0}), 0);
  EXPECT_EQ(a.at({0, 3, 0}), 0);

  // Across voices by onset: sharp in voice 2 at beat 1, natural in voice 1 at beat 2.
  PartBar two = bar_of({rest_event(F(0, 1), F(1, 4), NoteValue::Quarter),
                        note_event({pitch(31, 65)}, F(1, 4), F(1, 4), NoteValue::Quarter)});
  // This voice is stored second but sounds first. Taken voice by voice, the F natural would be met
  // before the sharp and go unmarked; in order of onset the sharp comes first and the natural has
  // to cancel it.
  two.voices.push_back({note_event({pitch(31, 66)}, F(0, 1), F(1, 4), NoteValue::Quarter)});
  auto b = accidentals(two);
  EXPECT_EQ(b.at({1, 0, 0}), 1);
  EXPECT_EQ(b.at({0, 1, 0}), 0);

  // A tied continuation shows none, and it sets the state for the rest of the bar.
  Sounding tied = pitch(31, 66);
  tied.tie_stop = true;
  PartBar t = bar_of({note_event({tied}, F(0, 1), F(1, 4), NoteValue::Quarter),
                      note_event({pitch(31, 66)}, F(1, 4), F(1, 4), NoteValue::Quarter)});
  EXPECT_TRUE(accidentals(t).empty());
}

// The beams function gives each event a list of beam level and word, empty for an unbeamed one. In
// 6/8 the eighths group in threes and in 4/4 in twos, while three in 3/8 stay unbeamed.
TEST(ExportNotes, BeamGroupsByBeat) {
  auto eighths = [](int n) {
    Voice v;
    for (int i = 0; i < n; ++i) v.push_back(note_event({pitch(28, 60)}, F(i, 8), F(1, 8), NoteValue::Eighth));
    return v;
  };
  auto pieces = [](const std::vector<std::vector<std::pair<int, std::string>>>& b) {
    std::vector<std::string> out;
    for (auto& e : b) out.push_back(e.empty() ? "-" : e[0].second);
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(pieces(beams(eighths(6), 6, 8)), (V{"begin", "continue", "end", "begin", "continue", "end"}));
  EXPECT_EQ(pieces(beams(eighths(3), 3, 8)), (V{"-", "-", "-"}));
  EXPECT_EQ(pieces(beams(eighths(4), 4, 4)), (V{"begin", "end", "begin", "end"}));

  Voice dotted{note_event({pitch(28, 60)}, F(0, 1), F(1, 8), NoteValue::Eighth),
               note_event({pitch(28, 60)}, F(1, 8), F(1, 16), NoteValue::N16th)};
  auto d = beams(dotted, 4, 4);
  EXPECT_EQ(d[0], (std::vector<std::pair<int, std::string>>{{1, "begin"}}));
  // The sixteenth's second beam has no partner on the eighth before it and the group ends here, so
  // it hooks backward.
  EXPECT_EQ(d[1], (std::vector<std::pair<int, std::string>>{{1, "end"}, {2, "backward hook"}}));

  // Three triplet eighths fill one beat, 3 times 1/12 being 1/4, but the rest splits them and a
  // note left alone has nothing to beam to.
  Voice broken{note_event({pitch(28, 60)}, F(0, 1), F(1, 12), NoteValue::Eighth),
               rest_event(F(1, 12), F(1, 12), NoteValue::Eighth),
               note_event({pitch(28, 60)}, F(1, 6), F(1, 12), NoteValue::Eighth)};
  EXPECT_EQ(pieces(beams(broken, 4, 4)), (V{"-", "-", "-"}));
}

TEST(ExportNotes, ChordsRestsAndMarks) {
  Sounding c = pitch(28, 60), e = pitch(30, 64), g = pitch(32, 67);
  c.lyrics = {{"two", Syllabic::Single, false, 2}, {"Tom & me", Syllabic::Begin, true, 1}};
  c.slurs = {{true, false, 1}};
  // The first flag tells start from stop and the second gives the placement, which is written for
  // the start above; on a stop like this one it leaves no trace.
  e.slurs = {{false, true, 2}};
  // Four string numbers give two strings: the first two both read as string 3, while 12 and 0 are
  // left out. The left-hand marking becomes a fingering with its text escaped.
  c.fingerings = {{FingeringKind::StringNumber, "(3)"},
                  {FingeringKind::StringNumber, "\xE2\x91\xA2"},
                  {FingeringKind::StringNumber, "12"},
                  {FingeringKind::StringNumber, "0"},
                  {FingeringKind::LeftHand, "1<"}};
  // Marcato becomes strong-accent inside the articulations element, fermata goes outside it as the
  // schema requires, and a name the writer doesn't know is dropped.
  c.articulations = {"marcato", "fermata", "staccato", "<bogus/>"};
  c.dynamic = "mf";
  e.dynamic = "mf";
  g.dynamic = "<script>";
  Event chord = note_event({c, e, g}, F(0, 1), F(1, 2), NoteValue::Half);
  PartBar b = bar_of({chord, rest_event(F(1, 2), F(1, 2), NoteValue::Half)});
  std::string t = one_measure({&b});
  EXPECT_EQ(count_of(t, "<chord/>"), 2u);
  EXPECT_EQ(count_of(t, "<lyric "), 2u);
  EXPECT_LT(t.find("<lyric number=\"1\">"), t.find("<lyric number=\"2\">"));
  EXPECT_TRUE(has(t, "<text>Tom &amp; me</text>\n          <extend/>"));
  EXPECT_TRUE(has(t, "<slur type=\"start\" number=\"1\" placement=\"below\"/>"));
  EXPECT_TRUE(has(t, "<slur type=\"stop\" number=\"2\"/>"));
  EXPECT_EQ(count_of(t, "<string>3</string>"), 2u);
  EXPECT_EQ(count_of(t, "<string>"), 2u);
  EXPECT_TRUE(has(t, "<fingering>1&lt;</fingering>"));
  EXPECT_TRUE(has(t,
                  "<articulations>\n            <strong-accent/>\n            <staccato/>\n          </articulations>\n"
                  "          <fermata/>"));
  EXPECT_FALSE(has(t, "bogus"));
  // Two notes carry mf, one an unknown name: more than one dynamic remains, so none is written.
  EXPECT_FALSE(has(t, "<dynamics>"));
  b.voices[0][0].notes[2].dynamic = "mf";
  EXPECT_EQ(count_of(one_measure({&b}), "<mf/>"), 1u);
  // Once the two mf marks go as well, only the unknown name is left: even a single dynamic has to
  // be a known one to be written.
  b.voices[0][0].notes[2].dynamic = "<script>";
  b.voices[0][0].notes[0].dynamic.reset();
  b.voices[0][0].notes[1].dynamic.reset();
  EXPECT_FALSE(has(one_measure({&b}), "script"));
  EXPECT_TRUE(valid_against(doc(one_staff({b})), "musicxml.xsd"));
}

TEST(ExportNotes, RestsInDoubtAndPadded) {
  Event whole = rest_event(F(0, 1), F(1, 1), NoteValue::Whole);
  whole.measure_rest = true;
  // With no written note value the element ends right after its voice, without a type, and its 16
  // divisions come from the event's length.
  whole.written = WrittenKind::None;
  PartBar plain = bar_of({whole});
  std::string t = one_measure({&plain});
  EXPECT_TRUE(has(t,
                  "      <note>\n        <rest measure=\"yes\"/>\n        <duration>16</duration>\n        "
                  "<voice>1</voice>\n      </note>\n"));

  PartBar padded =
      bar_of({note_event({pitch(28, 60)}, F(0, 1), F(1, 4), NoteValue::Quarter),
              rest_event(F(1, 4), F(1, 4), NoteValue::Quarter), rest_event(F(1, 2), F(1, 2), NoteValue::Half)});
  padded.in_doubt = true;
  // Padding starts at the half: the quarter note and quarter rest before it take the colour of a
  // bar in doubt, while the half rest from there on takes another colour and a footnote.
  padded.padded_from = F(1, 2);
  std::string p = one_measure({&padded});
  EXPECT_EQ(count_of(p, "<note color=\"#E0201B\">"), 2u);
  EXPECT_TRUE(has(p,
                  "      <note color=\"#B45309\">\n        <rest/>\n        <duration>8</duration>\n"
                  "        <footnote>Tessaline: padded rest</footnote>\n"));
  EXPECT_TRUE(valid_against(doc(one_staff({padded})), "musicxml.xsd"));
}

TEST(ExportNotes, UnspellableNoteBecomesARestOfItsLength) {
  // MIDI 67 on a C step is seven semitones from its natural: it has no spelling.
  EXPECT_FALSE(spell(28, 67).has_value());
  EXPECT_EQ(spell(28, 61)->alter, 1);
  // The octave is that of the written step, not of the sound: MIDI 60 is C4, but step 27 belongs
  // to octave 3.
  EXPECT_EQ(spell(27, 60)->octave, 3);  // B sharp 3
  PartBar b = bar_of({note_event({pitch(28, 67)}, F(0, 1), F(1, 2), NoteValue::Half),
                      note_event({pitch(28, 60)}, F(1, 2), F(1, 2), NoteValue::Half)});
  b.voices.push_back({note_event({pitch(30, 64)}, F(0, 1), F(1, 1), NoteValue::Whole)});
  // One note without a spelling makes the bar fail this check, yet the bar can still be written.
  // The rest keeps that note's 8 divisions, so the C after it stays on the third beat.
  EXPECT_FALSE(spellable(b));
  std::string t = one_measure({&b});
  EXPECT_TRUE(has(t,
                  "      <note>\n        <rest/>\n        <duration>8</duration>\n        <voice>1</voice>\n"
                  "        <type>half</type>\n"));
  EXPECT_EQ(count_of(t, "<pitch>"), 2u);
  EXPECT_TRUE(valid_against(doc(one_staff({b})), "musicxml.xsd"));
}

TEST(ExportNotes, RichScoreIsValidMusicXml) {
  Model m;
  // A triplet eighth lasts a third of a quarter, so the divisions must be a multiple of 3: 12
  // gives it 4.
  m.divisions = 12;
  m.groups = {{0, 2}};
  Part top, low;
  for (uint64_t n = 1; n <= 3; ++n) {
    Sounding a = pitch(33, 69);
    // A turn on A, MIDI 69, with neighbours 71 and 68. The lower one is G sharp, which brings out
    // the sharp expected below the ornament.
    a.ornament = OrnamentMark{false, Ornament::Turn, 71, 68};
    a.graces = {{34, 71, false}, {32, 67, true}};
    a.chord = Chord{'A', 0, "minor", "m<", std::pair<char, int8_t>{'C', 0},
                    {{5, -1, DegreeType::Alter}, {9, 0, DegreeType::Add}, {0, 0, DegreeType::Subtract}}};
    a.wedges = {{"crescendo", false}, {"bogus", true}};
    Sounding tie_out = pitch(28, 60);
    tie_out.tie_start = true;
    Sounding tie_in = pitch(28, 60);
    tie_in.tie_stop = true;
    Voice v{note_event({a}, F(0, 1), F(1, 4), NoteValue::Quarter),
            note_event({pitch(29, 63)}, F(1, 4), F(1, 12), NoteValue::Eighth),
            note_event({pitch(30, 64)}, F(1, 3), F(1, 12), NoteValue::Eighth),
            note_event({pitch(31, 66)}, F(5, 12), F(1, 12), NoteValue::Eighth),
            note_event({tie_out}, F(1, 2), F(1, 4), NoteValue::Quarter),
            note_event({tie_in}, F(3, 4), F(1, 4), NoteValue::Quarter)};
    // Events 1 to 3 are the triplet: three eighths in the time of two, filling the quarter from
    // 1/4 to 1/2. Only the outer two carry the ends of the bracket.
    for (int i = 1; i <= 3; ++i) {
      v[i].written = WrittenKind::Tuplet;
      v[i].actual_notes = 3;
      v[i].normal_notes = 2;
    }
    v[1].tuplet_bracket = TupletBracket::Start;
    v[3].tuplet_bracket = TupletBracket::Stop;
    PartBar t = bar_of(v, n);
    t.unchecked_chords = true;
    t.heading = n == 2 ? std::optional<std::string>("Finale \"grand\"") : std::nullopt;
    t.new_page = n == 2;
    t.ending_start = n == 3 ? std::optional<std::string>("1, 2") : std::nullopt;
    t.final_bar = n == 3;
    t.clef_changes = {{F(1, 2), Clef::G8vb, 2}};
    t.wedges = {{"stop", true}};
    top.bars.push_back(t);
    Sounding drum = pitch(29, 38);
    drum.notehead = Notehead::X;
    PartBar d = bar_of({note_event({drum}, F(0, 1), F(1, 1), NoteValue::Whole)}, n);
    d.clef = Clef::PercussionOneLine;
    low.bars.push_back(d);
  }
  top.name = "Piano";
  m.parts = {top, low};
  m.lucky = true;
  MusicXmlExportOptions o;
  o.title = "Études & <Préludes>";
  std::string t = doc(m, o, {2});
  EXPECT_TRUE(has(t, "<accidental-mark placement=\"below\">sharp</accidental-mark>"));
  EXPECT_TRUE(has(t, "<kind text=\"m&lt;\">minor</kind>"));
  // The degrees follow the bass: a flat fifth and an added ninth; a degree 0 is no degree.
  EXPECT_TRUE(has(t, "        </bass>\n"
                     "        <degree>\n"
                     "          <degree-value>5</degree-value>\n"
                     "          <degree-alter>-1</degree-alter>\n"
                     "          <degree-type>alter</degree-type>\n"
                     "        </degree>\n"
                     "        <degree>\n"
                     "          <degree-value>9</degree-value>\n"
                     "          <degree-alter>0</degree-alter>\n"
                     "          <degree-type>add</degree-type>\n"
                     "        </degree>\n"));
  // Two kept degrees in each of three bars; the one of value 0 would make it nine.
  EXPECT_EQ(count_of(t, "<degree>"), 6u);
  EXPECT_TRUE(has(t, "<notehead>x</notehead>"));
  EXPECT_TRUE(has(t, "<clef-octave-change>-1</clef-octave-change>"));
  EXPECT_FALSE(has(t, "bogus"));
  EXPECT_TRUE(valid_against(t, "musicxml.xsd"));
}

// A cue line: its notes marked as cue notes, the time between them a forward in its voice, and the
// file valid.
TEST(ExportNotes, CueNotesAndTheTimeBetweenThem) {
  PartBar b = bar_of({note_event({pitch(28, 60)}, F(0, 1), F(1, 1), NoteValue::Whole)});
  Voice cues{rest_event(F(0, 1), F(1, 2), NoteValue::Half),
             note_event({pitch(35, 72), pitch(37, 76)}, F(1, 2), F(1, 4), NoteValue::Quarter),
             rest_event(F(3, 4), F(1, 4), NoteValue::Quarter)};
  for (Event& e : cues) e.cue = true;
  // The rests are marked as cues too. With no written value they come out as forwards, which move
  // the time on without showing a rest.
  cues[0].written = cues[2].written = WrittenKind::None;
  b.voices.push_back(cues);
  Model m = one_staff({b});
  m.divisions = 1;
  std::string t = doc(m);
  EXPECT_EQ(count_of(t, "<cue/>"), 2u);
  // The schema puts cue ahead of chord, and each note of the chord needs its own cue.
  EXPECT_TRUE(has(t, "      <note>\n        <cue/>\n        <chord/>\n        <pitch>\n          <step>E</step>"));
  EXPECT_EQ(count_of(t, "<forward>"), 2u);
  // At one division a quarter the opening half lasts 2. The second forward is the quarter after
  // the cue notes, written though nothing follows it.
  EXPECT_TRUE(has(t, "      <forward>\n        <duration>2</duration>\n        <voice>2</voice>\n      </forward>"));
  EXPECT_EQ(count_of(t, "<rest"), 0u);
  EXPECT_TRUE(valid_against(t, "musicxml.xsd"));
}
