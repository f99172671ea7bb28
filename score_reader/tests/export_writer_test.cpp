// The MusicXML text of written scores: the document frame, measures and notes, checked line by
// line and validated against the MusicXML 4.0 schema.
#include "score_reader/src/musicxml/writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score_reader/tests/export_written_support.hpp"

using namespace export_test;

namespace {

std::string doc(const Model& m, const MusicXmlExportOptions& o = {}, const std::vector<uint64_t>& withheld = {}) {
  auto r = write(m, o, withheld);
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
  return r ? *r : std::string();
}

bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

std::size_t count_of(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (auto p = text.find(piece); p != std::string::npos; p = text.find(piece, p + 1)) ++n;
  return n;
}

std::string one_measure(const std::vector<const PartBar*>& bars, const std::vector<const PartBar*>& prev = {},
                        uint32_t divisions = 4) {
  std::string out;
  measure(out, bars, prev, divisions, std::nullopt, std::nullopt);
  return out;
}

}  // namespace

TEST(ExportEscape, TableOfCharacters) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Tom & \"Jerry\" <3> it's", "Tom &amp; &quot;Jerry&quot; &lt;3&gt; it&apos;s"},
      {"a\x07"
       "b",
       "ab"},
      {"tab\there\nline\rcr", "tab\there\nline\rcr"},
      {"Fran\xC3\xA7ois \xE2\x99\xAF", "Fran\xC3\xA7ois \xE2\x99\xAF"},
  };
  for (const auto& c : cases) EXPECT_EQ(escape(c.in), c.out) << c.in;
}

TEST(ExportWrittenParts, GroupsMakeParts) {
  struct Case {
    std::size_t staves;
    std::vector<StaffRange> groups;
    std::vector<StaffRange> parts;
  } cases[] = {
      {3, {}, {{0, 1}, {1, 2}, {2, 3}}},
      {3, {{0, 2}}, {{0, 2}, {2, 3}}},
      {3, {{1, 3}}, {{0, 1}, {1, 3}}},
      {2, {{1, 1}}, {{0, 1}, {1, 2}}},
  };
  for (const auto& c : cases) {
    Model m;
    m.parts.resize(c.staves);
    m.groups = c.groups;
    EXPECT_EQ(written_parts(m), c.parts);
  }
}

TEST(ExportDocument, HeaderTitleComposerAndWithheldBars) {
  Model m = one_staff({bar_of(scale_voice())});
  m.movement_title = "  Allegro & Presto ";
  MusicXmlExportOptions o;
  o.title = "  Sonata  ";
  o.composer = "A <B>";
  std::string t = doc(m, o, {4, 9, 12});
  EXPECT_TRUE(
      t.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<!DOCTYPE score-partwise PUBLIC "
                    "\"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" \"http://www.musicxml.org/dtds/partwise.dtd\">\n"
                    "<score-partwise version=\"4.0\">\n  <work>\n    <work-title>Sonata</work-title>\n  </work>\n"
                    "  <movement-title>Allegro &amp; Presto</movement-title>\n"
                    "  <identification>\n    <creator type=\"composer\">A &lt;B&gt;</creator>\n"))
      << t;
  EXPECT_TRUE(has(t, "      <miscellaneous-field name=\"tessaline-withheld-bars\">4 9 12</miscellaneous-field>\n"));
  EXPECT_TRUE(has(t, "      <software>Tessaline score_reader</software>\n"));
  EXPECT_TRUE(t.ends_with("  </part>\n</score-partwise>\n"));
  EXPECT_TRUE(valid_against(t, "musicxml.xsd"));

  MusicXmlExportOptions blank;
  blank.title = "   ";
  std::string b = doc(one_staff({bar_of(scale_voice())}), blank);
  EXPECT_FALSE(has(b, "<work>"));
  EXPECT_FALSE(has(b, "<miscellaneous>"));
  EXPECT_FALSE(has(doc(one_staff({bar_of(scale_voice())})), "<work>"));
}

TEST(ExportDocument, PartNamesEscapedOrNumbered) {
  Model m;
  m.divisions = 1;
  for (int i = 0; i < 3; ++i) {
    Part p;
    p.bars.push_back(bar_of(scale_voice()));
    m.parts.push_back(p);
  }
  m.parts[0].name = "Violin & \"Viola\"\x07\t";
  m.groups = {{1, 3}};
  std::string t = doc(m);
  EXPECT_TRUE(has(t, "      <part-name>Violin &amp; &quot;Viola&quot;\t</part-name>\n"));
  EXPECT_TRUE(has(t, "    <score-part id=\"P2\">\n      <part-name>Part 2</part-name>\n"));
  EXPECT_FALSE(has(t, "P3"));
  EXPECT_EQ(count_of(t, "<staves>2</staves>"), 1u);
  EXPECT_TRUE(valid_against(t, "musicxml.xsd"));
}

TEST(ExportDocument, LuckyFootnoteGroupsDoubts) {
  auto with_doubts = [](const std::vector<std::pair<uint64_t, std::vector<std::string>>>& spec) {
    std::vector<PartBar> bars;
    for (uint64_t n = 1; n <= 100; ++n) {
      PartBar b = bar_of(scale_voice(), n);
      for (auto& [num, d] : spec)
        if (num == n) b.doubts = d;
      bars.push_back(b);
    }
    Model m = one_staff(bars);
    m.lucky = true;
    return m;
  };
  EXPECT_EQ(lucky_note(with_doubts({{3, {"r"}}, {4, {"r"}}, {5, {"r"}}, {7, {"s"}}})),
            "Tessaline, I Feel Lucky. In doubt: bars 3\u20135 (r); bar 7 (s)");
  EXPECT_EQ(lucky_note(with_doubts({{3, {"r"}}, {4, {"s"}}})),
            "Tessaline, I Feel Lucky. In doubt: bar 3 (r); bar 4 (s)");
  EXPECT_EQ(lucky_note(with_doubts({{3, {"r", "q"}}, {5, {"r", "q"}}})),
            "Tessaline, I Feel Lucky. In doubt: bar 3 (r; q); bar 5 (r; q)");
  EXPECT_EQ(lucky_note(with_doubts({})), "Tessaline, I Feel Lucky. Nothing in doubt");
  std::vector<std::pair<uint64_t, std::vector<std::string>>> many;
  for (uint64_t n = 1; n <= 90; n += 2) many.push_back({n, {"x"}});
  std::string note = lucky_note(with_doubts(many));
  EXPECT_TRUE(note.ends_with("; bar 79 (x); and 5 more")) << note;

  Model m = with_doubts({{2, {"r"}}});
  std::string t = doc(m);
  EXPECT_EQ(count_of(t, "<words font-size=\"8\">Tessaline, I Feel Lucky. In doubt: bar 2 (r)</words>"), 1u);
  EXPECT_LT(t.find("font-size=\"8\""), t.find("<measure number=\"2\""));
  m.lucky = false;
  EXPECT_FALSE(has(doc(m), "I Feel Lucky"));
}

TEST(ExportDocument, BrokenModelGivesASentence) {
  Model m;
  m.divisions = 4;
  Part a, b;
  a.bars = {bar_of(scale_voice()), bar_of(scale_voice(), 2)};
  b.bars = {bar_of(scale_voice())};
  m.parts = {a, b};
  m.groups = {{0, 2}};
  auto r = write(m, {}, {});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "The score cannot be written: staff 2 has 1 bars where its part has 2.");
  m.groups = {{0, 5}};
  r = write(m, {}, {});
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().starts_with("The score cannot be written: a group of staves"));
  m.groups = {};
  m.divisions = 0;
  EXPECT_FALSE(write(m, {}, {}).has_value());
}

TEST(ExportMeasure, AttributesOnlyWhenSomethingChanges) {
  PartBar first = bar_of(scale_voice());
  first.key = -1;
  PartBar same = bar_of(scale_voice(), 2);
  same.key = -1;
  std::string m1 = one_measure({&first});
  EXPECT_TRUE(
      has(m1,
          "      <attributes>\n        <divisions>4</divisions>\n        <key>\n          <fifths>-1</fifths>\n"
          "        </key>\n        <time>\n          <beats>4</beats>\n          <beat-type>4</beat-type>\n"
          "        </time>\n        <clef>\n          <sign>G</sign>\n          <line>2</line>\n        </clef>\n"
          "      </attributes>\n"))
      << m1;
  EXPECT_FALSE(has(m1, "<staves>"));
  EXPECT_FALSE(has(one_measure({&same}, {&first}), "<attributes>"));

  struct Case {
    const char* what;
    void (*change)(PartBar&);
    std::vector<std::string> present, absent;
  } cases[] = {
      {"cut time",
       [](PartBar& b) { b.beats = 2, b.beat_type = 2, b.cut_time = true; },
       {"<time symbol=\"cut\">"},
       {"<key>"}},
      {"hidden time", [](PartBar& b) { b.hidden_time = true; }, {"<time print-object=\"no\">"}, {"<key>"}},
      {"key gone", [](PartBar& b) { b.key.reset(); }, {"<attributes>"}, {"<key>", "<time", "<clef"}},
      {"clef line", [](PartBar& b) { b.clef_line = 1; }, {"<line>1</line>"}, {"<time"}},
  };
  for (const auto& c : cases) {
    PartBar b = same;
    c.change(b);
    std::string t = one_measure({&b}, {&first});
    for (auto& p : c.present) EXPECT_TRUE(has(t, p)) << c.what << "\n" << t;
    for (auto& p : c.absent) EXPECT_FALSE(has(t, p)) << c.what << "\n" << t;
  }
  // The clef in force after the previous bar's own change is the one compared.
  PartBar changed = first;
  changed.clef_changes.push_back({F(1, 2), Clef::F, 4});
  PartBar bass = same;
  bass.clef = Clef::F;
  bass.clef_line = 4;
  EXPECT_FALSE(has(one_measure({&bass}, {&changed}), "<clef>"));
  EXPECT_TRUE(has(one_measure({&same}, {&changed}), "<sign>G</sign>"));
}

TEST(ExportMeasure, TwoStavesNumberVoicesAndBackUp) {
  PartBar top = bar_of(scale_voice());
  top.voices.push_back({note_event({pitch(26, 57)}, F(0, 1), F(1, 1), NoteValue::Whole)});
  PartBar low = bar_of({note_event({pitch(21, 48)}, F(0, 1), F(1, 1), NoteValue::Whole)});
  low.clef = Clef::F;
  low.clef_line = 4;
  std::string t = one_measure({&top, &low});
  EXPECT_TRUE(has(t, "        <staves>2</staves>\n        <clef number=\"1\">"));
  EXPECT_TRUE(has(t, "<clef number=\"2\">\n          <sign>F</sign>\n          <line>4</line>"));
  EXPECT_EQ(count_of(t, "<voice>1</voice>"), 4u);
  EXPECT_EQ(count_of(t, "<voice>2</voice>"), 1u);
  EXPECT_EQ(count_of(t, "<voice>5</voice>"), 1u);
  EXPECT_EQ(count_of(t, "      <backup>\n        <duration>16</duration>\n      </backup>\n"), 2u);
  EXPECT_LT(t.rfind("<backup>"), t.find("<voice>5</voice>"));
  EXPECT_EQ(count_of(t, "<staff>2</staff>"), 1u);

  PartBar waltz = bar_of({note_event({pitch(28, 60)}, F(0, 1), F(3, 4), NoteValue::Half, 1)});
  waltz.beats = 3;
  waltz.length = F(3, 4);
  waltz.voices.push_back({rest_event(F(0, 1), F(3, 4), NoteValue::Half)});
  EXPECT_TRUE(has(one_measure({&waltz}, {}, 6), "<backup>\n        <duration>18</duration>"));
}

TEST(ExportMeasure, JumpsBarlinesTransposeAndTempo) {
  PartBar b = bar_of(scale_voice());
  b.jumps = {{Jump::DalSegno, JumpUntil::Coda}, {Jump::Segno, JumpUntil::None}};
  b.repeat_start = true;
  b.repeat_end = true;
  b.ending_stop = EndingStop{"1", false};
  b.tempos.push_back({"", Metronome{"quarter", 1, 60}});
  b.words = "Dolce & <calmo>";
  b.rehearsal = 3;
  std::string t;
  measure(t, {&b}, {}, 4, Transposition{-1, -2, 0}, std::nullopt);
  auto segno = t.find("<segno/>"), left = t.find("<barline location=\"left\">"), ds = t.find("D.S. al Coda"),
       right = t.find("<barline location=\"right\">");
  EXPECT_LT(segno, left);
  EXPECT_LT(t.find("</note>"), ds);
  EXPECT_LT(ds, right);
  EXPECT_TRUE(has(t, "<sound dalsegno=\"segno\"/>"));
  EXPECT_TRUE(has(t, "        <bar-style>heavy-light</bar-style>\n        <repeat direction=\"forward\"/>\n"));
  EXPECT_TRUE(has(t,
                  "        <bar-style>light-heavy</bar-style>\n        <ending number=\"1\" type=\"stop\"/>\n"
                  "        <repeat direction=\"backward\"/>\n"));
  EXPECT_TRUE(has(t,
                  "        <transpose>\n          <diatonic>-1</diatonic>\n          <chromatic>-2</chromatic>\n       "
                  " </transpose>\n"));
  EXPECT_TRUE(has(t,
                  "      <direction placement=\"above\">\n        <direction-type>\n          <metronome>\n"
                  "            <beat-unit>quarter</beat-unit>\n          <beat-unit-dot/>\n            "
                  "<per-minute>60</per-minute>\n"));
  EXPECT_TRUE(has(t, "<rehearsal>?3</rehearsal>"));
  EXPECT_TRUE(has(t, "<words>Dolce &amp; &lt;calmo&gt;</words>"));
  EXPECT_FALSE(has(t, "<words font-weight=\"bold\"></words>"));
  EXPECT_TRUE(valid_against(doc(one_staff({b})), "musicxml.xsd"));
}

TEST(ExportNotes, AccidentalsFollowKeyAndBar) {
  // G major: F sharp none, F natural "natural", a second F natural none, an octave up its own.
  PartBar g = bar_of({note_event({pitch(31, 66)}, F(0, 1), F(1, 4), NoteValue::Quarter),
                      note_event({pitch(31, 65)}, F(1, 4), F(1, 4), NoteValue::Quarter),
                      note_event({pitch(31, 65)}, F(1, 2), F(1, 4), NoteValue::Quarter),
                      note_event({pitch(38, 77)}, F(3, 4), F(1, 4), NoteValue::Quarter)});
  g.key = 1;
  auto a = accidentals(g);
  EXPECT_EQ(a.size(), 2u);
  EXPECT_EQ(a.at({0, 1, 0}), 0);
  EXPECT_EQ(a.at({0, 3, 0}), 0);

  // Across voices by onset: sharp in voice 2 at beat 1, natural in voice 1 at beat 2.
  PartBar two = bar_of({rest_event(F(0, 1), F(1, 4), NoteValue::Quarter),
                        note_event({pitch(31, 65)}, F(1, 4), F(1, 4), NoteValue::Quarter)});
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
  EXPECT_EQ(d[1], (std::vector<std::pair<int, std::string>>{{1, "end"}, {2, "backward hook"}}));

  Voice broken{note_event({pitch(28, 60)}, F(0, 1), F(1, 12), NoteValue::Eighth),
               rest_event(F(1, 12), F(1, 12), NoteValue::Eighth),
               note_event({pitch(28, 60)}, F(1, 6), F(1, 12), NoteValue::Eighth)};
  EXPECT_EQ(pieces(beams(broken, 4, 4)), (V{"-", "-", "-"}));
}

TEST(ExportNotes, ChordsRestsAndMarks) {
  Sounding c = pitch(28, 60), e = pitch(30, 64), g = pitch(32, 67);
  c.lyrics = {{"two", Syllabic::Single, false, 2}, {"Tom & me", Syllabic::Begin, true, 1}};
  c.slurs = {{true, false, 1}};
  e.slurs = {{false, true, 2}};
  c.fingerings = {{FingeringKind::StringNumber, "(3)"},
                  {FingeringKind::StringNumber, "\xE2\x91\xA2"},
                  {FingeringKind::StringNumber, "12"},
                  {FingeringKind::StringNumber, "0"},
                  {FingeringKind::LeftHand, "1<"}};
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
  b.voices[0][0].notes[2].dynamic = "<script>";
  b.voices[0][0].notes[0].dynamic.reset();
  b.voices[0][0].notes[1].dynamic.reset();
  EXPECT_FALSE(has(one_measure({&b}), "script"));
  EXPECT_TRUE(valid_against(doc(one_staff({b})), "musicxml.xsd"));
}

TEST(ExportNotes, RestsInDoubtAndPadded) {
  Event whole = rest_event(F(0, 1), F(1, 1), NoteValue::Whole);
  whole.measure_rest = true;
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
  EXPECT_EQ(spell(27, 60)->octave, 3);  // B sharp 3
  PartBar b = bar_of({note_event({pitch(28, 67)}, F(0, 1), F(1, 2), NoteValue::Half),
                      note_event({pitch(28, 60)}, F(1, 2), F(1, 2), NoteValue::Half)});
  b.voices.push_back({note_event({pitch(30, 64)}, F(0, 1), F(1, 1), NoteValue::Whole)});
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
  m.divisions = 12;
  m.groups = {{0, 2}};
  Part top, low;
  for (uint64_t n = 1; n <= 3; ++n) {
    Sounding a = pitch(33, 69);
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
  EXPECT_EQ(count_of(t, "<degree>"), 6u);
  EXPECT_TRUE(has(t, "<notehead>x</notehead>"));
  EXPECT_TRUE(has(t, "<clef-octave-change>-1</clef-octave-change>"));
  EXPECT_FALSE(has(t, "bogus"));
  EXPECT_TRUE(valid_against(t, "musicxml.xsd"));
}

// Texts read from the page never change the markup: endings, tempo words, headings, jumps.
TEST(ExportMeasure, ReadTextsAreEscaped) {
  PartBar b = bar_of(scale_voice());
  b.ending_start = "1.\"<2>";
  b.ending_stop = EndingStop{"1&2", true};
  b.heading = "Alla <marcia>";
  b.tempos.push_back({"Allegro & \"vivo\"", std::nullopt});
  b.tempos.push_back({"", Metronome{"<crotchet>", 0, 60}});
  std::string t = doc(one_staff({b}));
  EXPECT_TRUE(has(t, "<ending number=\"1, 2\" type=\"start\">1.&quot;&lt;2&gt;</ending>"));
  EXPECT_TRUE(has(t, "<ending number=\"1, 2\" type=\"discontinue\">1&amp;2</ending>"));
  EXPECT_TRUE(has(t, "<words font-weight=\"bold\" font-size=\"14\">Alla &lt;marcia&gt;</words>"));
  EXPECT_TRUE(has(t, "<words font-weight=\"bold\">Allegro &amp; &quot;vivo&quot;</words>"));
  EXPECT_FALSE(has(t, "crotchet"));
  EXPECT_EQ(count_of(t, "<direction "), 2u);
  EXPECT_TRUE(valid_against(t, "musicxml.xsd"));
}
