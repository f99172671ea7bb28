// The MusicXML text of written scores: the measures (attributes, voices of two staves, barlines,
// jumps, transpositions, tempo, read texts), checked line by line and validated against the
// MusicXML 4.0 schema.
#include "score_reader/src/musicxml/writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score_reader/tests/export_writer_support.hpp"

using namespace export_test;

// The second bar repeats the first one's key, time and clef, so after the first it writes no
// attributes at all. Each case changes one thing in a copy of that second bar and lists the pieces
// this must bring out and those it must not.
TEST(ExportMeasure, AttributesOnlyWhenSomethingChanges) {
  PartBar first = bar_of(scale_voice());
  first.key = -1;
  PartBar same = bar_of(scale_voice(), 2);
  same.key = -1;
  std::string m1 = one_measure({&first});
  // Without a previous bar everything is written. The piece is one unbroken string, so it also
  // fixes the order the schema asks for: divisions, key, time, clef.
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
      {"a key of flats with a sharp, written step by step; its plain E and F take naturals",
       [](PartBar& b) {
         b.key = 0;
         // The seven entries run from C to B: -1 at indices 2 and 6 flattens E and B, 1 at index 3
         // sharpens F. The expected text lists B, E, F, so the flats come before the sharp and not
         // in index order.
         b.key_alters = std::array<int8_t, 7>{0, 0, -1, 1, 0, 0, -1};
       },
       {"        <key>\n          <key-step>B</key-step>\n          <key-alter>-1</key-alter>\n"
        "          <key-step>E</key-step>\n          <key-alter>-1</key-alter>\n"
        "          <key-step>F</key-step>\n          <key-alter>1</key-alter>\n        </key>\n",
        "<accidental>natural</accidental>"},
       {"<fifths>", "<time"}},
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

// The three voices are written one after another, with the time wound back between them. The upper
// staff's voices take numbers 1 and 2 and the lower staff's takes 5, so no number serves both
// staves.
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
  // At 4 divisions a quarter the 4/4 bar lasts 16. Each voice after the first is preceded by one
  // backup, so three voices give two.
  EXPECT_EQ(count_of(t, "      <backup>\n        <duration>16</duration>\n      </backup>\n"), 2u);
  // The last backup must come before the lower staff's note, or that note would start at the end
  // of the bar.
  EXPECT_LT(t.rfind("<backup>"), t.find("<voice>5</voice>"));
  EXPECT_EQ(count_of(t, "<staff>2</staff>"), 1u);

  PartBar waltz = bar_of({note_event({pitch(28, 60)}, F(0, 1), F(3, 4), NoteValue::Half, 1)});
  waltz.beats = 3;
  waltz.length = F(3, 4);
  waltz.voices.push_back({rest_event(F(0, 1), F(3, 4), NoteValue::Half)});
  // The backup follows the bar's own length: 3 quarters of 6 divisions make 18, where a 4/4 bar
  // would need 24.
  EXPECT_TRUE(has(one_measure({&waltz}, {}, 6), "<backup>\n        <duration>18</duration>"));
}

TEST(ExportMeasure, JumpsBarlinesTransposeAndTempo) {
  PartBar b = bar_of(scale_voice());
  // Given in the reverse of their written order: the segno must come ahead of the left barline,
  // while the D.S. al Coda must follow the first note and stand before the right barline.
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
  // The 1 is the count of dots: a dotted quarter at 60 a minute.
  EXPECT_TRUE(has(t,
                  "      <direction placement=\"above\">\n        <direction-type>\n          <metronome>\n"
                  "            <beat-unit>quarter</beat-unit>\n          <beat-unit-dot/>\n            "
                  "<per-minute>60</per-minute>\n"));
  EXPECT_TRUE(has(t, "<rehearsal>?3</rehearsal>"));
  EXPECT_TRUE(has(t, "<words>Dolce &amp; &lt;calmo&gt;</words>"));
  // The tempo's own text is empty, so only its metronome may be written, with no empty words
  // element beside it.
  EXPECT_FALSE(has(t, "<words font-weight=\"bold\"></words>"));
  EXPECT_TRUE(valid_against(doc(one_staff({b})), "musicxml.xsd"));
}

// Texts read from the page never change the markup: endings, tempo words, headings, jumps.
TEST(ExportMeasure, ReadTextsAreEscaped) {
  PartBar b = bar_of(scale_voice());
  // The number attribute is made from the digits of the read text, giving 1, 2, while the whole
  // text, escaped, becomes the content.
  b.ending_start = "1.\"<2>";
  b.ending_stop = EndingStop{"1&2", true};
  b.heading = "Alla <marcia>";
  b.tempos.push_back({"Allegro & \"vivo\"", std::nullopt});
  // A beat unit the writer doesn't know leaves this tempo unwritten, since it has no text of its
  // own either.
  b.tempos.push_back({"", Metronome{"<crotchet>", 0, 60}});
  std::string t = doc(one_staff({b}));
  EXPECT_TRUE(has(t, "<ending number=\"1, 2\" type=\"start\">1.&quot;&lt;2&gt;</ending>"));
  EXPECT_TRUE(has(t, "<ending number=\"1, 2\" type=\"discontinue\">1&amp;2</ending>"));
  EXPECT_TRUE(has(t, "<words font-weight=\"bold\" font-size=\"14\">Alla &lt;marcia&gt;</words>"));
  EXPECT_TRUE(has(t, "<words font-weight=\"bold\">Allegro &amp; &quot;vivo&quot;</words>"));
  EXPECT_FALSE(has(t, "crotchet"));
  // The trailing space keeps direction-type from being counted. The two are the heading and the
  // Allegro.
  EXPECT_EQ(count_of(t, "<direction "), 2u);
  EXPECT_TRUE(valid_against(t, "musicxml.xsd"));
}
