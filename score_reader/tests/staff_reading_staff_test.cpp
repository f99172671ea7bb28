// Whole staves read into bars (the voice services the bar loop relies on are tested in
// staff_reading_voice_services_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

#include "score_reader/src/staff_reading/salvage.hpp"
#include "score_reader/src/staff_reading/voices.hpp"
#include "score_reader/tests/staff_reading_builder.hpp"

using namespace staff_test;
using symbols::Head;

namespace {

Frac F(uint32_t n, uint32_t d) { return Frac::make(n, d); }

using Note = std::tuple<int, Frac, Frac>;  // pitch, onset, duration

std::vector<Note> notes_of(const notation::Measure& m) {
  std::vector<Note> v;
  if (const auto* r = notation::reading_of(m.music))
    for (const auto& n : r->notes) v.emplace_back(n.midi, n.onset, n.dur);
  std::sort(v.begin(), v.end(), [](const Note& a, const Note& b) {
    if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
    return std::get<1>(a) < std::get<1>(b);
  });
  return v;
}

std::string reason(const notation::Measure& m) {
  if (m.music.index() == 0) return "read";
  return std::string(base::enum_names<Unplayable>()[std::size_t(std::get<1>(m.music).reason)]);
}

// A 4/4 staff whose first bar holds four quarters on the given positions.
Staff four_quarters(std::vector<int> rels) {
  Staff s;
  s.time(25, 4, 4);
  float x = 60;
  for (int r : rels) {
    s.note(x, r, r < 4);
    x += 50;
  }
  s.bars({260});
  return s;
}

}  // namespace

TEST(ReadStaff, QuartersOfABarWithTheirPitchesAndOnsets) {
  auto r = four_quarters({0, 2, 4, 6}).read();
  ASSERT_EQ(r.measures.size(), 1u);
  std::vector<Note> want{
      {64, F(0, 1), F(1, 4)}, {67, F(1, 4), F(1, 4)}, {71, F(1, 2), F(1, 4)}, {74, F(3, 4), F(1, 4)}};
  EXPECT_EQ(notes_of(r.measures[0]), want) << reason(r.measures[0]);
  EXPECT_EQ(r.measures[0].expected, F(1, 1));
  EXPECT_EQ(r.measures[0].clef, symbols::Clef::G);
}

TEST(ReadStaff, BarsWithoutNotes) {
  Staff none = four_quarters({0, 2, 4, 6});
  none.bars({});
  EXPECT_TRUE(none.read().measures.empty()) << "no bar lines, no bars";

  Staff empty = four_quarters({0, 2, 4, 6});
  empty.bars({260, 400});
  auto r = empty.read();
  ASSERT_EQ(r.measures.size(), 2u);
  EXPECT_EQ(reason(r.measures[1]), "Empty");

  Staff rests;
  rests.time(25, 2, 4);
  rests.rest(60, symbols::Value::Quarter);
  rests.rest(110, symbols::Value::Quarter);
  rests.bars({160});
  auto rr = rests.read();
  ASSERT_EQ(rr.measures.size(), 1u);
  ASSERT_NE(notation::reading_of(rr.measures[0].music), nullptr) << reason(rr.measures[0]);
  EXPECT_EQ(notation::reading_of(rr.measures[0].music)->length, F(1, 2));
}

TEST(ReadStaff, NoteGlyphReadsLikeHeadStemAndFlag) {
  Staff drawn, glyph;
  for (Staff* s : {&drawn, &glyph}) s->time(25, 2, 4);
  for (int n = 0; n < 4; ++n) {
    float x = 60 + 30 * float(n);
    int rel = n;
    drawn.note(x, rel, true);
    drawn.flag(x + 12, y_of(rel) - 30, true, 1);
    glyph.add(G{x, 12, y_of(rel), 10, 0, Symbol::note(Head::Black, true, 1)});
  }
  drawn.bars({200});
  glyph.bars({200});
  auto a = drawn.read(), b = glyph.read();
  ASSERT_EQ(a.measures.size(), 1u);
  ASSERT_EQ(b.measures.size(), 1u);
  EXPECT_EQ(notes_of(a.measures[0]).size(), 4u) << reason(a.measures[0]);
  EXPECT_EQ(notes_of(a.measures[0]), notes_of(b.measures[0])) << reason(b.measures[0]);
}

TEST(ReadStaff, StrayDigitRefusesItsBarAtTheDigitInPageScale) {
  Staff s = four_quarters({0, 2, 4, 6});
  s.bars({260, 460});
  for (int n = 0; n < 4; ++n) s.note(280 + 45 * float(n), 2, true);
  s.add(G{300, 8, 85, 12, 0, Symbol::digit(3)});
  s.in.page_scale = 2;
  auto r = s.read();
  ASSERT_EQ(r.measures.size(), 2u);
  EXPECT_EQ(reason(r.measures[0]), "read");
  EXPECT_EQ(reason(r.measures[1]), "Tuplet");
  EXPECT_EQ(r.measures[1].culprit_x, 152.0f);
  EXPECT_EQ(r.measures[1].x0, 130.0f);
  EXPECT_EQ(r.measures[1].x1, 230.0f);
}

TEST(ReadStaff, DrumStaffReadsOnlyWithTheDrumSwitch) {
  for (bool drum : {true, false}) {
    Staff s;
    s.in.glyphs.clear();
    s.add(G{2, 8, 120, 20, 0, Symbol::unit(SymbolKind::PercussionClef)});
    s.time(25, 2, 4);
    for (int n = 0; n < 2; ++n) {
      float x = 60 + 50 * float(n);
      s.add(G{x, 12, y_of(3), 10, 0, Symbol::x_head({symbols::Notehead::X, Head::Black})});
      s.in.strokes.push_back(Stroke{x + 12, y_of(3) - 35, y_of(3)});
    }
    s.bars({180});
    s.in.sw.drum = drum;
    auto r = s.read();
    ASSERT_EQ(r.measures.size(), 1u);
    if (drum) {
      ASSERT_EQ(reason(r.measures[0]), "read");
      const auto* m = notation::reading_of(r.measures[0].music);
      EXPECT_EQ(m->notes.size(), 2u);
      ASSERT_TRUE(m->written.drums);
      EXPECT_EQ(m->written.drums->size(), 2u);
    } else {
      EXPECT_EQ(reason(r.measures[0]), "Unpitched");
    }
  }
}

TEST(ReadStaff, TimeSignatureInsideABarSetsItsLength) {
  Staff s;
  s.in.meter_in = Meter{F(1, 1), false};
  for (int n = 0; n < 3; ++n) s.note(60 + 60 * float(n), 2, true);
  s.time(100, 3, 4);
  s.bars({260});
  auto r = s.read();
  ASSERT_EQ(r.measures.size(), 1u);
  EXPECT_EQ(r.measures[0].expected, F(3, 4));
  EXPECT_EQ(reason(r.measures[0]), "read");
}

TEST(ReadStaff, ClefInsideABarWithoutOneRulesTheBar) {
  Staff s;
  s.in.glyphs.clear();
  s.in.meter_in = Meter{F(1, 4), false};
  s.note(30, 0, true);
  s.clef(45, symbols::Clef::F);
  s.bars({100});
  auto r = s.read();
  ASSERT_EQ(r.measures.size(), 1u);
  EXPECT_EQ(r.measures[0].clef, symbols::Clef::F);
  std::vector<Note> want{{43, F(0, 1), F(1, 4)}};
  EXPECT_EQ(notes_of(r.measures[0]), want) << reason(r.measures[0]);

  Staff bare;
  bare.in.glyphs.clear();
  bare.in.meter_in = Meter{F(1, 4), false};
  bare.note(30, 0, true);
  bare.bars({100});
  EXPECT_EQ(reason(bare.read().measures.at(0)), "NoClef");
}

TEST(ReadStaff, AccidentalHoldsForItsStepUntilTheBarLine) {
  Staff s;
  s.time(25, 4, 4);
  s.accidental(52, 1, symbols::Accidental::Sharp);
  s.note(60, 1, true);    // F#4
  s.note(110, 1, true);   // F#4 again
  s.note(160, 8, false);  // F5, an octave up: as the key says
  s.note(210, 1, true);
  s.bars({260, 460});
  for (int n = 0; n < 4; ++n) s.note(280 + 45 * float(n), 1, true);
  auto r = s.read();
  ASSERT_EQ(r.measures.size(), 2u);
  std::vector<Note> bar1{
      {66, F(0, 1), F(1, 4)}, {66, F(1, 4), F(1, 4)}, {66, F(3, 4), F(1, 4)}, {77, F(1, 2), F(1, 4)}};
  EXPECT_EQ(notes_of(r.measures[0]), bar1) << reason(r.measures[0]);
  for (const Note& n : notes_of(r.measures[1])) EXPECT_EQ(std::get<0>(n), 65);
}

TEST(ReadStaff, KeySignatureGivesItsSharps) {
  Staff s;
  s.accidental(15, 8, symbols::Accidental::Sharp);  // F sharp in the key
  s.in.meter_in = Meter{F(1, 2), false};
  s.note(60, 1, true);    // F4
  s.note(110, 8, false);  // F5
  s.bars({160});
  auto r = s.read();
  std::vector<Note> want{{66, F(0, 1), F(1, 4)}, {78, F(1, 4), F(1, 4)}};
  EXPECT_EQ(notes_of(r.measures.at(0)), want) << reason(r.measures[0]);
}

TEST(ReadStaff, AnOrnamentKeepsAnAccidentalOnlyOnceANoteOfItsBarStandsBeforeIt) {
  // A flat beside a turn: at the head of the staff, ahead of every note, it is the key's B flat;
  // above a trill over the bar's first note it is the trill's, raising nothing else in the bar.
  struct Case {
    const char* what;
    bool key_sign;
    uint8_t later_b;  // the bar's B4 after the ornament's note
  };
  const Case cases[] = {{"flat of the key signature under a turn", true, 70},
                        {"flat over the trill of the bar's first note", false, 71}};
  for (const Case& c : cases) {
    Staff s;
    s.in.meter_in = Meter{F(1, 2), false};
    if (c.key_sign) {
      s.accidental(15, 4, symbols::Accidental::Flat);  // B4, right under the turn's left half
      s.add(G{20, 10, 80, 10, 0, Symbol::ornament(symbols::Ornament::Turn)});
      s.note(24, 1, true);  // F4
    } else {
      s.note(24, 4, false);  // B4
      s.add(G{24, 12, y_of(4) - 40, 10, 0, Symbol::ornament(symbols::Ornament::Trill)});
      std::size_t flat = s.accidental(27, 0, symbols::Accidental::Flat);
      s.in.glyphs[flat].y = y_of(4) - 55;  // above the trill
    }
    s.note(74, 4, false);  // B4
    s.bars({160});
    auto r = s.read();
    ASSERT_EQ(reason(r.measures.at(0)), "read") << c.what;
    auto n = notes_of(r.measures[0]);
    ASSERT_EQ(n.size(), 2u) << c.what;
    auto later = std::find_if(n.begin(), n.end(), [](const Note& x) { return std::get<1>(x) == F(1, 4); });
    ASSERT_NE(later, n.end()) << c.what;
    EXPECT_EQ(std::get<0>(*later), c.later_b) << c.what;
    const auto& orn = notation::reading_of(r.measures[0].music)->ornaments;
    ASSERT_EQ(orn.size(), 1u) << c.what;
    if (c.key_sign)
      EXPECT_EQ(orn[0].second.upper, 67) << "G4 over the F, the flat no longer the turn's";
    else
      EXPECT_EQ(orn[0].second.upper, 71) << "C5 lowered by the trill's own flat";
  }
}

TEST(ReadStaff, StackedAccidentalsOfAnArpeggiatedFirstChord) {
  // C#4 E#4 G#4 B#4 opening the bar, their signs in four columns that an arpeggio pushes away
  // from the heads: the farthest column stands more than three spaces from the chord, but each
  // column touches the next, and the key signature before them still reads as one.
  Staff s;
  s.accidental(15, 8, symbols::Accidental::Sharp);  // F sharp in the key
  s.in.meter_in = Meter{F(1, 2), false};
  s.accidental(112, -2, symbols::Accidental::Sharp);
  s.accidental(120, 2, symbols::Accidental::Sharp);
  s.accidental(128, 0, symbols::Accidental::Sharp);
  s.accidental(136, 4, symbols::Accidental::Sharp);
  s.chord(150, {-2, 0, 2, 4}, true);
  s.note(200, 1, true);  // F4, sharp by the key
  s.bars({250});
  auto r = s.read();
  ASSERT_EQ(reason(r.measures.at(0)), "read");
  std::vector<Note> want{{61, F(0, 1), F(1, 4)},
                         {65, F(0, 1), F(1, 4)},
                         {66, F(1, 4), F(1, 4)},
                         {68, F(0, 1), F(1, 4)},
                         {72, F(0, 1), F(1, 4)}};
  EXPECT_EQ(notes_of(r.measures[0]), want);
}

TEST(ReadStaff, SignOverANoteAltersOnlyThatNote) {
  struct Case {
    const char* what;
    bool natural_before_second;
    std::string reason;
  };
  const Case cases[] = {{"second F plain", false, "Ambiguous"}, {"second F with its own natural", true, "read"}};
  for (const Case& c : cases) {
    Staff s;
    s.accidental(15, 8, symbols::Accidental::Sharp);
    s.time(25, 4, 4);
    s.note(60, 0, true);
    s.note(110, 8, false);
    s.add(G{112, 7, 80, 20, 0, Symbol::accidental(symbols::Accidental::Natural)});  // above the staff
    if (c.natural_before_second) s.accidental(152, 8, symbols::Accidental::Natural);
    s.note(160, 8, false);
    s.note(210, 0, true);
    s.bars({260});
    auto r = s.read();
    ASSERT_EQ(r.measures.size(), 1u);
    EXPECT_EQ(reason(r.measures[0]), c.reason) << c.what;
    if (c.reason == "read") {
      auto n = notes_of(r.measures[0]);
      EXPECT_EQ(std::count_if(n.begin(), n.end(), [](const Note& x) { return std::get<0>(x) == 77; }), 2) << c.what;
    }
  }
}

TEST(ReadStaff, UnreadHeadRefusesTheBarButKeepsAPartialReading) {
  Staff s = four_quarters({0, 2, 4, 6});
  s.head(235, 3);  // a black head without a stem
  auto r = s.read();
  ASSERT_EQ(r.measures.size(), 1u);
  EXPECT_EQ(reason(r.measures[0]), "UnreadNote");
  ASSERT_TRUE(r.measures[0].culprit_x);
  ASSERT_TRUE(r.measures[0].partial);
  EXPECT_EQ(r.measures[0].partial->notes.size(), 4u);
}

TEST(ReadStaff, MultiBarRestOfFourBarsOfThreeFour) {
  for (bool numbered : {true, false}) {
    Staff s;
    s.time(25, 3, 4);
    s.beam(100, 120, 140, 120);
    if (numbered) s.add(G{115, 8, 90, 12, 0, Symbol::digit(4)});
    s.bars({260});
    auto r = s.read();
    ASSERT_EQ(r.measures.size(), 1u);
    if (numbered) {
      ASSERT_EQ(reason(r.measures[0]), "read");
      EXPECT_EQ(notation::reading_of(r.measures[0].music)->length, F(3, 1));
    } else {
      EXPECT_EQ(reason(r.measures[0]), "Empty");
    }
  }
}

TEST(ReadStaff, BarRestGlyphBesideNotesDoesNotFill) {
  Staff s = four_quarters({0, 2, 4, 6});
  s.add(G{240, 12, 117, 5, 0, Symbol::unit(SymbolKind::BarRest)});
  auto r = s.read();
  EXPECT_EQ(reason(r.measures.at(0)), "DoesNotFill");
  EXPECT_EQ(r.measures[0].culprit_x, 246.0f);
}

TEST(ReadStaff, BreveTallyDecidesTwoWholeNotesInCutTime) {
  struct Case {
    Tally before;
    std::string reason;
  };
  for (Case c : {Case{{0, 0}, "read"}, Case{{3, 0}, "DoesNotFill"}}) {
    Staff s;
    s.add(G{25, 10, 120, 20, 0, Symbol::unit(SymbolKind::CutTime)});
    s.head(60, 2, Head::Whole);
    s.head(150, 4, Head::Whole);
    s.bars({260});
    s.in.sw.capella = true;
    std::optional<Frac> upbeat;
    Tally tally = c.before;
    auto r = read_staff(s.in, upbeat, tally);
    ASSERT_EQ(r.measures.size(), 1u);
    EXPECT_EQ(reason(r.measures[0]), c.reason) << c.before.meter;
    if (c.reason == "read") {
      EXPECT_EQ(notation::reading_of(r.measures[0].music)->length, F(2, 1));
    }
    EXPECT_EQ(tally.breve, c.before.breve + 1);
  }
}

TEST(ReadStaff, MensurstrichBarWaitsForThePageReader) {
  // No time signature before the notes: no chain of held-over notes has started.
  Staff s;
  s.in.meter_in = Meter{F(1, 1), false};
  for (int n = 0; n < 4; ++n) s.note(60 + 50 * float(n), 2 * n, true);
  s.bars({260});
  s.in.sw.mensurstrich = true;
  auto r = s.read();
  ASSERT_EQ(r.measures.size(), 1u);
  EXPECT_EQ(reason(r.measures[0]), "DoesNotFill");
  ASSERT_EQ(r.pending.size(), 1u);
  EXPECT_EQ(r.pending[0].reading.notes.size(), 4u);
  EXPECT_EQ(r.pending[0].lengths, std::vector<Frac>{F(1, 1)});
  EXPECT_TRUE(r.pending[0].last);
}

TEST(ReadStaff, UpbeatOnTheFirstPageIsRecorded) {
  Staff s;
  s.time(25, 4, 4);
  s.note(60, 2, true);
  s.bars({100, 300});
  for (int n = 0; n < 4; ++n) s.note(120 + 45 * float(n), 2, true);
  s.in.sw.first_page = true;
  std::optional<Frac> upbeat;
  Tally tally;
  auto r = read_staff(s.in, upbeat, tally);
  ASSERT_EQ(r.measures.size(), 2u);
  EXPECT_EQ(reason(r.measures[0]), "read");
  EXPECT_EQ(notation::reading_of(r.measures[0].music)->length, F(1, 4));
  EXPECT_EQ(upbeat, F(1, 4));
  EXPECT_EQ(reason(r.measures[1]), "read");
}

TEST(ReadStaff, TwoVoicesSplitByStem) {
  Staff s;
  s.time(25, 2, 4);
  s.note(60, 6, true, Head::Half);  // upper voice: a half
  s.note(60, 0, false);             // lower voice: two quarters
  s.note(110, 1, false);
  s.bars({160});
  auto r = s.read();
  ASSERT_EQ(reason(r.measures.at(0)), "read");
  const auto* m = notation::reading_of(r.measures[0].music);
  std::vector<std::tuple<int, Frac, Frac, int>> got;
  for (const auto& n : m->notes) got.emplace_back(n.midi, n.onset, n.dur, n.voice);
  std::sort(got.begin(), got.end());
  std::vector<std::tuple<int, Frac, Frac, int>> want{
      {64, F(0, 1), F(1, 4), 1}, {65, F(1, 4), F(1, 4), 1}, {74, F(0, 1), F(1, 2), 0}};
  EXPECT_EQ(got, want);
}

TEST(ReadStaff, ShortBarsAroundARepeatSign) {
  struct Case {
    int after;  // quarters in the bar after the sign
    std::string first, second;
  };
  for (Case c : {Case{2, "read", "read"}, Case{3, "DoesNotFill", "DoesNotFill"}}) {
    Staff s;
    s.time(25, 4, 4);
    s.note(60, 2, true);
    s.note(100, 4, true);
    s.in.strokes.push_back(Stroke{142, kTop, kBottom});  // the thin line before the closing bar line
    s.dot(131, 3);
    s.dot(131, 5);
    s.dot(156, 3);
    s.dot(156, 5);
    for (int n = 0; n < c.after; ++n) s.note(180 + 40 * float(n), 2, true);
    s.bars({150, 320});
    auto r = s.read();
    ASSERT_EQ(r.measures.size(), 2u);
    EXPECT_EQ(reason(r.measures[0]), c.first) << c.after;
    EXPECT_EQ(reason(r.measures[1]), c.second) << c.after;
    if (c.first == "read") {
      EXPECT_EQ(notation::reading_of(r.measures[0].music)->length, F(1, 2));
      EXPECT_EQ(notation::reading_of(r.measures[1].music)->length, F(1, 2));
    } else {
      ASSERT_TRUE(r.measures[0].partial) << "the withdrawn bar keeps its reading";
      EXPECT_EQ(r.measures[0].partial->notes.size(), 2u);
    }
  }
}

TEST(ReadStaff, LastChordLongerThanTheBarOnACapellaPage) {
  for (bool capella : {true, false}) {
    Staff s;
    s.time(25, 3, 4);
    s.head(60, 0, Head::Whole);
    s.head(60, 4, Head::Whole);
    s.bars({200});
    s.in.sw.capella = capella;
    s.in.sw.same_group_as_last = true;
    auto r = s.read();
    ASSERT_EQ(r.measures.size(), 1u);
    if (capella) {
      ASSERT_EQ(reason(r.measures[0]), "read");
      EXPECT_EQ(notation::reading_of(r.measures[0].music)->length, F(1, 1));
    } else {
      EXPECT_EQ(reason(r.measures[0]), "DoesNotFill");
    }
  }
}

TEST(ReadStaff, KeyChangeAtABarsStart) {
  Staff s;
  s.accidental(15, 8, symbols::Accidental::Sharp);  // G major
  s.in.meter_in = Meter{F(1, 4), false};
  s.note(60, 1, true);                                 // F#4
  s.accidental(110, 8, symbols::Accidental::Natural);  // to C major, before the next bar's note
  s.note(130, 1, true);                                // F4
  s.bars({100, 200});
  auto r = s.read();
  ASSERT_EQ(r.measures.size(), 2u);
  EXPECT_EQ(notes_of(r.measures[0]), (std::vector<Note>{{66, F(0, 1), F(1, 4)}})) << reason(r.measures[0]);
  EXPECT_EQ(notes_of(r.measures[1]), (std::vector<Note>{{65, F(0, 1), F(1, 4)}})) << reason(r.measures[1]);
  ASSERT_TRUE(r.key_out);
  EXPECT_EQ((*r.key_out)[3], 0) << "F natural in the key the staff hands on";
}

TEST(ReadStaff, GraceNoteHangsOnTheNoteAfterIt) {
  Staff s;
  s.in.meter_in = Meter{F(1, 4), false};
  s.note(60, 2, true);                   // full-size quarter, sets the reference size
  s.note(100, 5, true, Head::Black, 6);  // a small stemmed head: a grace note
  s.note(120, 4, true);
  s.bars({90, 200});
  auto r = s.read();
  ASSERT_EQ(r.measures.size(), 2u);
  ASSERT_EQ(reason(r.measures[1]), "read");
  const auto* m = notation::reading_of(r.measures[1].music);
  ASSERT_EQ(m->notes.size(), 1u);
  EXPECT_EQ(m->notes[0].midi, 71);
  ASSERT_EQ(m->graces.size(), 1u);
  EXPECT_EQ(m->graces[0].midi, 72);
  EXPECT_FALSE(m->graces[0].after);
  EXPECT_EQ(m->graces[0].note, 0u);
}

TEST(ReadStaff, RestSharedByTwoVoices) {
  // Two voices in 2/4 that both rest for the first quarter under one printed rest.
  Staff s;
  s.time(25, 2, 4);
  s.rest(60, symbols::Value::Quarter);
  s.note(110, 6, true);   // upper voice, second beat
  s.note(110, 0, false);  // lower voice, second beat
  s.bars({160});
  auto r = s.read();
  ASSERT_EQ(reason(r.measures.at(0)), "read");
  std::vector<Note> want{{64, F(1, 4), F(1, 4)}, {74, F(1, 4), F(1, 4)}};
  EXPECT_EQ(notes_of(r.measures[0]), want);
  // Each note keeps its own voice: the rest was counted in both.
  for (const auto& n : notation::reading_of(r.measures[0].music)->notes) EXPECT_EQ(n.voice, n.midi == 74 ? 0 : 1);
}

TEST(ReadStaff, RefusedBarIsReadByEye) {
  // A stray accidental refuses the bar before any reading; its notes are still placed by eye,
  // the sharp holding for the later F of the bar.
  Staff s;
  s.in.meter_in = Meter{F(1, 2), false};
  s.accidental(52, 1, symbols::Accidental::Sharp);
  s.note(60, 1, true);
  s.note(110, 1, true);
  s.accidental(140, 3, symbols::Accidental::Flat);  // before nothing: a stray
  s.bars({180});
  auto r = s.read();
  ASSERT_EQ(reason(r.measures.at(0)), "StrayAccidental");
  const auto& eye = r.measures[0].by_eye;
  ASSERT_EQ(eye.size(), 2u);
  EXPECT_EQ(eye[0].midi, 66);
  EXPECT_EQ(eye[1].midi, 66);
  EXPECT_EQ(eye[1].at, F(1, 2));
  EXPECT_EQ(eye[1].until, F(1, 1));
}

TEST(ReadStaff, OttavaWithoutShiftRefusesEveryBarItCovers) {
  Staff s = four_quarters({0, 2, 4, 6});
  s.bars({260, 460, 660});
  for (int n = 0; n < 4; ++n) s.note(280 + 45 * float(n), 2, true);
  s.in.ottavas.push_back(OttavaLine{200, 300, std::nullopt});
  auto r = s.read();
  ASSERT_EQ(r.measures.size(), 3u);
  EXPECT_EQ(reason(r.measures[0]), "Ottava");
  EXPECT_EQ(reason(r.measures[1]), "Ottava");
  EXPECT_EQ(reason(r.measures[2]), "Empty");
  Staff h;
  h.in.meter_in = Meter{F(1, 2), false};
  h.note(60, 2, true, Head::HollowDiamond);
  h.in.ottavas.push_back(OttavaLine{62, 62, std::nullopt});
  h.bars({120});
  EXPECT_NE(reason(h.read().measures.at(0)), "Ottava") << "the octave mark of a harmonic";
}

TEST(ReadStaff, AnyGlyphSoupEndsAsBarsThatReadOrRefuse) {
  // Seeded random staves of every kind of glyph and stroke: reading never fails as a whole,
  // yields one bar per bar line, and every bar that reads holds its notes inside its length.
  std::mt19937 rng(20261217);
  auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  const int kinds = int(base::enum_count<SymbolKind>());
  for (int round = 0; round < 300; ++round) {
    Staff s;
    int n = int(rng() % 40);
    for (int i = 0; i < n; ++i) {
      Symbol sym;
      switch (rng() % 6) {
        case 0: sym = Symbol::head(Head(rng() % 9)); break;
        case 1: sym = Symbol::rest(symbols::Value(rng() % 7)); break;
        case 2: sym = Symbol::accidental(symbols::Accidental(rng() % 5)); break;
        case 3: sym = Symbol::note(Head(rng() % 9), rng() % 2, uint8_t(rng() % 4)); break;
        case 4: sym = Symbol::digit(uint8_t(rng() % 10)); break;
        default: sym = Symbol::unit(SymbolKind(rng() % uint32_t(kinds))); break;
      }
      s.add(G{uni(10, 590), uni(2, 14), uni(60, 180), uni(2, 30), 0, sym});
    }
    for (int i = int(rng() % 20); i > 0; --i) {
      float top = uni(60, 170);
      s.in.strokes.push_back(Stroke{uni(10, 590), top, top + uni(5, 50)});
    }
    for (int i = int(rng() % 4); i > 0; --i) s.beam(uni(10, 590), uni(60, 180), uni(10, 590), uni(60, 180));
    std::vector<float> bars;
    for (int i = int(rng() % 6); i > 0; --i) bars.push_back(uni(20, 600));
    std::sort(bars.begin(), bars.end());
    s.bars(bars);
    if (rng() % 2) s.in.meter_in = Meter{F(uint32_t(1 + rng() % 6), 4), false};
    s.in.sw.capella = rng() % 2;
    s.in.sw.mensurstrich = rng() % 4 == 0;
    s.in.sw.drum = rng() % 2;
    auto r = s.read();
    ASSERT_EQ(r.measures.size(), bars.size()) << round;
    for (const auto& m : r.measures) {
      const auto* music = notation::reading_of(m.music);
      if (!music) continue;
      for (const auto& note : music->notes) EXPECT_LE(note.onset + note.dur, music->length) << round;
      EXPECT_EQ(music->heads.size(), music->notes.size()) << round;
    }
  }
}

TEST(ReadStaff, MensurstrichNoteHeldOverTheBarLine) {
  // A time signature before the notes starts the chain; the last note of bar 1 runs a quarter
  // into bar 2, whose printed notes start after it.
  Staff s;
  s.time(25, 4, 4);
  s.note(60, 0, true);
  s.note(100, 2, true);
  s.note(140, 4, true);
  s.note(180, 6, false, Head::Half);  // D5, a half from the fourth beat
  for (int n = 0; n < 3; ++n) s.note(240 + 40 * float(n), 0, true);
  s.bars({220, 380});
  s.in.sw.mensurstrich = true;
  auto r = s.read();
  ASSERT_EQ(r.measures.size(), 2u);
  ASSERT_EQ(reason(r.measures[0]), "read");
  ASSERT_EQ(reason(r.measures[1]), "read");
  EXPECT_TRUE(r.pending.empty());
  auto first = notes_of(r.measures[0]);
  EXPECT_EQ(first.back(), (Note{74, F(3, 4), F(1, 4)})) << "cut at the bar line";
  const auto* second = notation::reading_of(r.measures[1].music);
  ASSERT_EQ(second->held.size(), 1u);
  EXPECT_EQ(second->held[0], (NoteEvent{74, F(0, 1), F(1, 4), 0}));
  std::vector<Note> want{{64, F(1, 4), F(1, 4)}, {64, F(1, 2), F(1, 4)}, {64, F(3, 4), F(1, 4)}};
  EXPECT_EQ(notes_of(r.measures[1]), want);
}

TEST(ReadStaff, MiddleVoiceEnteringLate) {
  // Quarters above and below, and a half note among the stem-up chords from the third beat:
  // two voices cannot hold it, three can.
  Staff s;
  s.time(25, 4, 4);
  for (int n = 0; n < 4; ++n) {
    float x = 60 + 50 * float(n);
    s.note(x, 8, true);    // F5 quarters
    s.note(x, -2, false);  // C4 quarters
  }
  s.note(162, 4, true, Head::Half);  // B4 half, third beat
  s.bars({270});
  auto r = s.read();
  ASSERT_EQ(reason(r.measures.at(0)), "read");
  const auto* m = notation::reading_of(r.measures[0].music);
  bool middle = false;
  for (const auto& n : m->notes) middle |= n.midi == 71 && n.voice == 1 && n.onset == F(1, 2) && n.dur == F(1, 2);
  EXPECT_TRUE(middle);
  EXPECT_EQ(m->notes.size(), 9u);
}

TEST(ReadStaff, LastBarCompletesTheUpbeat) {
  // A quarter upbeat; the last bar, closed by a double bar line, holds the other three quarters.
  for (bool double_line : {true, false}) {
    Staff s;
    s.time(25, 4, 4);
    s.note(60, 2, true);
    for (int n = 0; n < 4; ++n) s.note(120 + 45 * float(n), 2, true);
    for (int n = 0; n < 3; ++n) s.note(320 + 45 * float(n), 2, true);
    if (double_line) s.in.strokes.push_back(Stroke{452, kTop, kBottom});
    s.bars({100, 300, 460});
    s.in.sw.first_page = true;
    std::optional<Frac> upbeat;
    Tally tally;
    auto r = read_staff(s.in, upbeat, tally);
    ASSERT_EQ(r.measures.size(), 3u);
    EXPECT_EQ(upbeat, F(1, 4));
    if (double_line) {
      ASSERT_EQ(reason(r.measures[2]), "read");
      EXPECT_EQ(notation::reading_of(r.measures[2].music)->length, F(3, 4));
    } else {
      EXPECT_EQ(reason(r.measures[2]), "DoesNotFill");
    }
  }
}

TEST(ReadStaff, UnnumberedTripletsAreTriedWhereThePageHasThem) {
  // Two beamed groups of three even eighths fill a 2/4 bar only as triplets.
  auto staff = [] {
    Staff s;
    s.time(25, 2, 4);
    for (float x0 : {60.f, 130.f}) {
      for (int k = 0; k < 3; ++k) s.note(x0 + 20 * float(k), 2, true);
      const float top = y_of(2) - 35;
      s.beam(x0 + 12, top, x0 + 52, top);
    }
    s.bars({200});
    return s;
  };
  struct Case {
    const char* what;
    bool triplets_seen, sextuplets_seen, line_below, dorico;
    const char* want;
  };
  const Case cases[] = {
      {"no tuplets on the page", false, false, false, false, "DoesNotFill"},
      {"triplets printed elsewhere", true, false, false, false, "read"},
      {"a line under the staff", false, false, true, false, "read"},
      {"a line under the staff, by Dorico", false, false, true, true, "DoesNotFill"},
      {"only sextuplets printed", false, true, false, false, "DoesNotFill"},
  };
  for (const Case& c : cases) {
    Staff s = staff();
    s.in.sw.triplets_seen = c.triplets_seen;
    s.in.sw.sextuplets_seen = c.sextuplets_seen;
    s.in.sw.line_below = c.line_below;
    s.in.sw.dorico = c.dorico;
    auto r = s.read();
    ASSERT_EQ(r.measures.size(), 1u) << c.what;
    EXPECT_EQ(reason(r.measures[0]), c.want) << c.what;
    if (reason(r.measures[0]) == "read") {
      EXPECT_EQ(std::get<1>(notes_of(r.measures[0]).back()), F(5, 12)) << c.what;
    }
  }
}

TEST(ReadStaff, FewUnreadHeadsFlagTheirBar) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, Head>> heads;  // stemless heads of the first bar
    bool flagged;
  };
  const Case cases[] = {
      {"two filled heads", {{0, Head::Black}, {2, Head::Black}}, true},
      {"four filled heads", {{0, Head::Black}, {2, Head::Black}, {4, Head::Black}, {6, Head::Black}}, true},
      {"five filled heads",
       {{0, Head::Black}, {2, Head::Black}, {4, Head::Black}, {6, Head::Black}, {8, Head::Black}},
       false},
      {"a half head among them", {{0, Head::Black}, {2, Head::Half}}, false},
  };
  for (const Case& c : cases) {
    Staff s;
    s.time(25, 4, 4);
    float x = 50;
    for (auto [rel, h] : c.heads) {
      s.head(x, rel, h);
      x += 14;
    }
    for (int k = 0; k < 4; ++k) s.note(160 + 50 * float(k), 2, true);
    s.bars({140, 360});
    auto r = s.read();
    ASSERT_EQ(r.measures.size(), 2u) << c.what;
    EXPECT_EQ(reason(r.measures[0]), "UnreadNote") << c.what;
    EXPECT_EQ(r.few_unread, (std::vector<bool>{c.flagged, false})) << c.what;
  }
}

TEST(ReadStaff, AHeadBetweenParenthesesAccountsForThemOnAnOpusPage) {
  // On an Opus page a parenthesis the reading cannot place refuses its bar; the two around the
  // second quarter are that note's, a lone one stays unexplained.
  struct Case {
    const char* what;
    bool right_one;
    std::string want;
  };
  const Case cases[] = {{"both parentheses", true, "read"}, {"only the left one", false, "UnknownGlyph"}};
  for (const Case& c : cases) {
    Staff s = four_quarters({0, 2, 4, 6});
    s.in.sw.opus = true;
    s.add(G{100, 5, y_of(2), 14, 0, Symbol::unit(SymbolKind::Paren)});
    if (c.right_one) s.add(G{124, 5, y_of(2), 14, 0, Symbol::unit(SymbolKind::Paren)});
    auto r = s.read();
    ASSERT_EQ(r.measures.size(), 1u) << c.what;
    EXPECT_EQ(reason(r.measures[0]), c.want) << c.what;
    if (c.right_one) {
      EXPECT_EQ(notes_of(r.measures[0]).size(), 4u) << c.what;
    }
  }
}

TEST(ReadStaff, ACueHeadsShortStemMakesItAGraceNote) {
  // A head at four tenths of the usual size on a stem of 1.35 spaces, before the second quarter:
  // too short for a stem of the staff's notes, as long as a stem of a head that small.
  for (bool stem : {true, false}) {
    Staff s = four_quarters({0, 2, 4, 6});
    const std::size_t cue = s.head(95, 4, Head::Black, 4);
    s.in.glyphs[cue].width = 4.8f;
    if (stem) s.in.strokes.push_back(Stroke{99.8f, y_of(4) - 13.5f, y_of(4)});
    auto r = s.read();
    ASSERT_EQ(r.measures.size(), 1u);
    const auto* m = notation::reading_of(r.measures[0].music);
    if (!stem) {
      EXPECT_EQ(reason(r.measures[0]), "UnreadNote") << "without its stem the small head is left unread";
      continue;
    }
    ASSERT_TRUE(m) << reason(r.measures[0]);
    EXPECT_EQ(notes_of(r.measures[0]).size(), 4u);
    ASSERT_EQ(m->graces.size(), 1u);
    EXPECT_EQ(m->graces[0].midi, white(4));
  }
}

// Small heads in the columns of the full-size notes, stemmed the other way, are a voice printed
// small (a realisation under the notes above it): read with the bar when it reads with them. Small
// notes before the columns stay grace notes; a small chord in a column that the bar cannot read
// with (here a half note on every beat) refuses the bar, keeping the full-size voice as its partial reading, rather
// than being hung on a note as a grace note.
TEST(ReadStaff, ASmallVoiceInTheColumnsOfTheNotesReadsAsNotes) {
  struct Row {
    const char* name;
    float shift;                                       // the small notes' x against their column's
    std::vector<std::pair<int, symbols::Head>> small;  // the small notes, beat by beat
    std::string reason;
    std::size_t notes, graces;
    bool rest_last = false;  // the upper voice rests on the last beat, over a single small note
  };
  const auto B = Head::Black, H = Head::Half;
  const std::vector<Row> rows = {
      {"a small voice in the columns", 0, {{0, B}, {1, B}, {2, B}, {3, B}}, "read", 8, 0},
      {"small notes before the columns", -20, {{0, B}, {1, B}, {2, B}, {3, B}}, "read", 4, 4},
      {"small half notes in every column", 0, {{0, H}, {1, H}, {2, H}, {3, H}}, "GraceOrCue", 0, 0},
      {"a small voice going on under a rest", 0, {{0, B}, {1, B}, {2, B}, {3, B}}, "read", 7, 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Staff s;
    s.time(25, 4, 4);
    for (int n = 0; n < 4; ++n) {
      if (row.rest_last && n == 3)
        s.rest(60 + 50 * float(n) - 1, symbols::Value::Quarter, 9);
      else
        s.note(60 + 50 * float(n), 6 + n, true);
    }
    for (std::size_t n = 0; n < row.small.size(); ++n)
      s.note(60 + 50 * float(n) + row.shift, row.small[n].first, false, row.small[n].second, 7);
    s.bars({260});
    auto r = s.read();
    ASSERT_EQ(r.measures.size(), 1u);
    const notation::Measure& m = r.measures[0];
    EXPECT_EQ(reason(m), row.reason);
    if (row.reason == "read") {
      const auto* music = notation::reading_of(m.music);
      EXPECT_EQ(music->notes.size(), row.notes);
      EXPECT_EQ(music->graces.size(), row.graces);
      if (row.graces == 0) {
        std::vector<Note> want{{64, F(0, 1), F(1, 4)}, {65, F(1, 4), F(1, 4)}, {67, F(1, 2), F(1, 4)},
                               {69, F(3, 4), F(1, 4)}, {74, F(0, 1), F(1, 4)}, {76, F(1, 4), F(1, 4)},
                               {77, F(1, 2), F(1, 4)}, {79, F(3, 4), F(1, 4)}};
        if (row.rest_last) want.pop_back();
        EXPECT_EQ(notes_of(m), want);
      }
    } else {
      ASSERT_TRUE(m.partial);
      EXPECT_EQ(m.partial->notes.size(), 4u);
      EXPECT_EQ(m.left_out.size(), row.small.size());
    }
  }
}

// Over full-size rests, small chords of two heads are a keyboard part printed small (a
// realisation of the bass) and read as the bar's notes, whether the whole bar rests above them or
// the rests stand in their columns after a note; a line of single small notes there is a cue and
// stays out of the bar's notes.
TEST(ReadStaff, SmallChordsOverRestsReadAsARealisationButALineOfSmallNotesIsACue) {
  struct Row {
    const char* name;
    bool chords;      // small chords of two heads, or single small notes
    bool note_first;  // a full-size note on the first beat, rests in the columns after it
  };
  for (const Row& row :
       {Row{"small chords under a bar of rests", true, false}, Row{"small chords under rests after a note", true, true},
        Row{"single small notes under rests", false, false}}) {
    SCOPED_TRACE(row.name);
    Staff s;
    s.time(25, 4, 4);
    for (int n = 0; n < 4; ++n) {
      const float x = 60 + 50 * float(n);
      if (row.note_first && n == 0)
        s.note(x, 10, true);
      else
        s.rest(row.note_first ? x - 1 : x + 20, symbols::Value::Quarter, 9);
      // A down stem from the upper head reaches the lower one.
      s.note(x, row.chords ? 4 + n : n, false, Head::Black, 7);
      if (row.chords) s.head(x, n, Head::Black, 7);
    }
    // A second bar of full-size notes gives the staff its head size.
    for (int n = 0; n < 4; ++n) s.note(280 + 50 * float(n), 4, true);
    s.bars({260, 480});
    auto r = s.read();
    ASSERT_EQ(r.measures.size(), 2u);
    const notation::Measure& m = r.measures[0];
    const auto* music = notation::reading_of(m.music);
    if (!row.chords) {
      EXPECT_TRUE(!music || music->notes.empty()) << reason(m);
      continue;
    }
    ASSERT_NE(music, nullptr) << reason(m);
    std::vector<Note> want{{64, F(0, 1), F(1, 4)}, {65, F(1, 4), F(1, 4)}, {67, F(1, 2), F(1, 4)},
                           {69, F(3, 4), F(1, 4)}, {71, F(0, 1), F(1, 4)}, {72, F(1, 4), F(1, 4)},
                           {74, F(1, 2), F(1, 4)}, {76, F(3, 4), F(1, 4)}};
    if (row.note_first) want.push_back({81, F(0, 1), F(1, 4)});
    EXPECT_EQ(notes_of(m), want);
  }
}

// Two voices in unison print their heads side by side and a dot once: the bar reads with the dot
// on whichever of the two notes fills it, here the lower voice's dotted quarter under the upper
// voice's eighths.
TEST(ReadStaff, TheDotOfAUnisonBelongsToTheNoteThatFillsTheBar) {
  Staff s;
  s.time(25, 2, 4);
  s.note(60, 3, true);
  s.flag(72, y_of(3) - 35, true, 1);
  s.note(76, 3, false);
  s.dot(91, 3);
  s.note(110, 4, true);
  s.flag(122, y_of(4) - 35, true, 1);
  s.note(150, 5, true);
  s.rest(150, symbols::Value::Eighth, -2);
  s.bars({200});
  auto r = s.read();
  ASSERT_EQ(r.measures.size(), 1u);
  EXPECT_EQ(notes_of(r.measures[0]),
            (std::vector<Note>{
                {69, F(0, 1), F(1, 8)}, {69, F(0, 1), F(3, 8)}, {71, F(1, 8), F(1, 8)}, {72, F(1, 4), F(1, 4)}}))
      << reason(r.measures[0]);
}
