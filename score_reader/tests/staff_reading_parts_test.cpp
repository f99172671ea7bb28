// The first steps of staff reading one by one: stems, pitches, chords and rests (the later steps
// are in staff_reading_rests_graces_test.cpp and staff_reading_checks_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "score_reader/src/staff_reading/items.hpp"
#include "score_reader/src/staff_reading/pitch.hpp"
#include "score_reader/src/staff_reading/stems.hpp"
#include "score_reader/tests/staff_reading_builder.hpp"
#include "score_reader/tests/staff_reading_items.hpp"

using namespace staff_test;
using symbols::Head;

namespace {

Frac F(uint32_t n, uint32_t d) { return Frac::make(n, d); }

std::vector<Frac> durations(const ItemList& l) {
  std::vector<Frac> d;
  for (const Item& it : l.items) d.push_back(it.dur);
  return d;
}

}  // namespace

TEST(ReadingStems, StrokesThatAreStems) {
  Frame f = frame();
  struct Case {
    const char* what;
    Stroke s;
    bool opus, beam_at_top, stem;
    float beam_end = 130;  // x of the beam's right end
  };
  const Case cases[] = {
      {"1.5 spaces long", {100, 100, 115}, false, false, true},
      {"1.4 spaces without the switch", {100, 100, 114}, false, true, false},
      {"1.4 spaces with the switch and a beam at its top", {100, 100, 114}, true, true, true},
      {"1.4 spaces with the switch and no beam", {100, 100, 114}, true, false, false},
      {"1.3 spaces, the beam ending 0.4 points short of it", {100, 100, 113}, true, true, true, 99.6f},
      // A beam reaches half a point past its ends, not half a space.
      {"1.3 spaces, the beam ending 3 points short of it", {100, 100, 113}, true, true, false, 97},
      {"1.1 spaces with the switch and a beam at its top", {100, 100, 111}, true, true, false},
      {"at a bar line", {300, 100, 140}, false, false, false},
      {"0.3 points from a bar line", {300.3f, 100, 140}, false, false, true},
      {"far below the staff", {100, 210, 240}, false, false, false},
  };
  for (const Case& c : cases) {
    std::vector<Beam> beams;
    if (c.beam_at_top) beams.push_back(Beam{80, 100, c.beam_end, 100, 5});
    std::vector<float> bars{300};
    auto got = stem_lines(std::vector<Stroke>{c.s}, f, beams, bars, c.opus);
    EXPECT_EQ(got.size(), c.stem ? 1u : 0u) << c.what;
  }
}

TEST(ReadingStems, SplitStemJoinsUnlessABeamCrossesTheGap) {
  Staff s;
  s.add(G{50, 12, 95, 10, 0, Symbol::head(Head::Black)});   // in the gap
  s.add(G{50, 12, 130, 10, 0, Symbol::head(Head::Black)});  // at the lower piece's bottom
  std::vector<Stroke> pieces{{50, 60, 90}, {50, 98, 130}};
  auto joined = join_split_stems(pieces, s.in.glyphs, {}, kSp);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0], (Stroke{50, 60, 130}));
  std::vector<Beam> beams{Beam{40, 94, 70, 94, 5}};
  EXPECT_EQ(join_split_stems(pieces, s.in.glyphs, beams, kSp).size(), 2u);
}

TEST(ReadingStems, UnisonHeadGetsOneCopyPerStem) {
  Staff s;
  std::size_t h = s.head(100, 4);
  float y = y_of(4);
  std::vector<Stroke> stems{{112, y - 35, y}, {100, y, y + 35}};
  auto glyphs = with_shared_twins(s.in.glyphs, stems, kSp);
  ASSERT_EQ(glyphs.size(), s.in.glyphs.size() + 1);
  auto of = assign_stems(glyphs, stems, {}, kSp);
  ASSERT_TRUE(of[h] && of.back());
  EXPECT_NE(of[h]->stem, of.back()->stem);
  EXPECT_NE(of[h]->up, of.back()->up);
}

TEST(ReadingStems, NearerStemWinsAndATieGoesToTheStemEndingAtTheHead) {
  Staff s;
  std::size_t h = s.head(100, 4);
  float y = y_of(4);
  // Two stems 0.2 spaces apart in distance, both ending at the head: the nearer.
  std::vector<Stroke> near_far{{114, y - 35, y}, {112, y - 35, y}};
  auto a = assign_stems(s.in.glyphs, near_far, {}, kSp);
  ASSERT_TRUE(a[h]);
  EXPECT_EQ(a[h]->stem, 1u);
  EXPECT_TRUE(a[h]->up);
  // Equally near: the one that runs on past the head loses to the one that ends there.
  std::vector<Stroke> tie{{113, y - 35, y + 8}, {111, y - 35, y}};
  auto b = assign_stems(s.in.glyphs, tie, {}, kSp);
  ASSERT_TRUE(b[h]);
  EXPECT_EQ(b[h]->stem, 1u);
}

TEST(ReadingPitch, MidiPitchStaysInsideAByte) {
  struct Case {
    int32_t step, alter, octaves;
    std::optional<uint8_t> midi;
  };
  const Case cases[] = {
      {30, 0, 0, 64},
      {0, 0, 0, 12},
      {-7, 0, 0, 0},
      {-7, -1, 0, std::nullopt},
      {-8, 0, 0, std::nullopt},
      {30, 1, 1, 77},
      {30, 0, 20, std::nullopt},
      {150, 0, 0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(midi_pitch(c.step, c.alter, c.octaves), c.midi) << c.step << " " << c.alter;
}

TEST(ReadingPitch, HeadContinuingATiedNoteKeepsItsPitch) {
  Staff s;
  std::size_t h = s.head(100, 1);  // F4, no accidental in this bar
  Frame f = frame();
  std::vector<ClefAt> clefs{{0, symbols::Clef::G}};
  std::vector<KeyAt> keys{KeyAt{}};
  Accidentals acc;
  PitchContext c{s.in.glyphs, &f, clefs, keys, {}, &acc, false};
  std::vector<std::vector<std::size_t>> chords{{h}};
  EXPECT_EQ(bar_pitches(c, chords).midi.at(h), 65);
  std::vector<std::pair<uint8_t, std::optional<int32_t>>> tied{{66, head_step(y_of(1), f, symbols::Clef::G)}};
  EXPECT_EQ(bar_pitches(c, chords, tied).midi.at(h), 66);
}

TEST(ReadingPitch, ParenthesisedNaturalAttachesAfterTheParenthesis) {
  Staff s;
  s.add(G{80, 4, y_of(1), 20, 0, Symbol::unit(SymbolKind::Paren)});
  std::size_t a = s.accidental(85, 1, symbols::Accidental::Natural);
  s.add(G{93, 4, y_of(1), 20, 0, Symbol::unit(SymbolKind::Paren)});
  std::size_t h = s.head(100, 1);
  EXPECT_EQ(accidental_head(s.in.glyphs, a, kSp), h);
  Staff far;
  std::size_t b = far.accidental(60, 1, symbols::Accidental::Sharp);
  far.head(100, 1);
  EXPECT_EQ(accidental_head(far.in.glyphs, b, kSp), std::nullopt) << "three spaces or more before its head";
}

TEST(ReadingItems, DurationsFromHeadsFlagsBeamsAndDots) {
  struct Case {
    const char* what;
    Head head;
    int beams;
    int flags;
    int dots;
    Frac dur;
    float x0 = 90, x1 = 140;  // each beam's ends; the stem stands at x 112
  };
  const Case cases[] = {
      {"black, two beams", Head::Black, 2, 0, 0, F(1, 16)},
      {"black, one beam and a dot", Head::Black, 1, 0, 1, F(3, 16)},
      {"half with a flag", Head::Half, 0, 1, 0, F(1, 4)},
      {"black, two dots", Head::Black, 0, 0, 2, F(7, 16)},
      {"black, plain", Head::Black, 0, 0, 0, F(1, 4)},
      // A tremolo's strokes cross the stem alone, clear of it on both sides, and leave the value;
      // a beam stub ends at the stem and halves it.
      {"half, three tremolo strokes", Head::Half, 3, 0, 0, F(1, 2), 106, 118},
      {"black, two tremolo strokes", Head::Black, 2, 0, 0, F(1, 4), 106, 118},
      {"black, a stroke just clear of the stem on its left", Head::Black, 1, 0, 0, F(1, 4), 109, 121},
      {"black, a beam stub from the stem", Head::Black, 1, 0, 0, F(1, 8), 112, 124},
      {"black, a stub ending 0.2 spaces past the stem", Head::Black, 1, 0, 0, F(1, 8), 110, 122},
      {"half, a stroke 2.4 spaces long", Head::Half, 1, 0, 0, F(1, 4), 100, 124},
  };
  for (const Case& c : cases) {
    Staff s;
    s.note(100, 3, true, c.head);
    float top = y_of(3) - 35;
    for (int b = 0; b < c.beams; ++b) s.beam(c.x0, top + 7.5f * float(b), c.x1, top + 7.5f * float(b));
    if (c.flags) s.flag(112, top + 5, true, uint8_t(c.flags));
    for (int d = 0; d < c.dots; ++d) s.dot(116 + 5 * float(d), 4);
    auto l = items_of(s);
    ASSERT_EQ(l.items.size(), 1u) << c.what;
    EXPECT_EQ(l.items[0].dur, c.dur) << c.what;
  }
}

TEST(ReadingItems, ShortStrokesThatAnotherStemReachesAreBeams) {
  // Not a tremolo: the stroke crosses the first stem clear of it on both sides, but the second
  // note's stem ends under it too.
  Staff pair;
  pair.note(100, 3, true);
  pair.note(109, 4, true);  // its stem at x 121, inside the stroke's reach
  pair.beam(106, y_of(3) - 35, 124, y_of(4) - 35);
  auto l = items_of(pair);
  ASSERT_EQ(l.items.size(), 2u);
  EXPECT_EQ(l.items[0].dur, F(1, 8));
  EXPECT_EQ(l.items[1].dur, F(1, 8));
}

TEST(ReadingItems, TouchedStringsTakeTheStoppedNotesValue) {
  // An artificial harmonic: the stopped note's black head and the touched string's hollow diamond
  // on one stem, the diamond above or below it, plain or under a beam.
  struct Case {
    const char* what;
    std::vector<Head> heads;  // low to high
    int beams;
    std::optional<Frac> dur;  // none: the chord has no value
  };
  const Case cases[] = {
      {"diamond over a black head", {Head::Black, Head::HollowDiamond}, 0, F(1, 4)},
      {"diamond under a black head", {Head::HollowDiamond, Head::Black}, 0, F(1, 4)},
      {"diamond over a black head, beamed", {Head::Black, Head::HollowDiamond}, 1, F(1, 8)},
      {"diamond over a half head", {Head::Half, Head::HollowDiamond}, 0, F(1, 2)},
      {"half head over a black head", {Head::Black, Head::Half}, 0, F(1, 2)},
      {"whole head over a black head", {Head::Black, Head::Whole}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    Staff s;
    float lo = y_of(1), hi = y_of(4);
    s.head(100, 1, c.heads[0]);
    s.head(100, 4, c.heads[1]);
    s.in.strokes.push_back(Stroke{112, hi - 35, lo});
    for (int b = 0; b < c.beams; ++b) s.beam(90, hi - 35, 140, hi - 35);
    auto l = items_of(s);
    std::optional<Frac> got;
    for (const Item& it : l.items)
      if (it.is_chord() && it.heads().size() == 2) got = it.dur;
    EXPECT_EQ(got, c.dur) << c.what;
  }
}

TEST(ReadingItems, StemlessChords) {
  Staff s;
  s.head(100, 0, Head::Whole);
  s.head(102, 4, Head::Whole);  // 0.2 spaces right: the same chord
  s.head(200, 0, Head::Whole);
  s.head(200, 4, Head::Breve);  // another shape at the same x: another chord
  s.head(300, 2, Head::Square);
  auto l = items_of(s);
  std::vector<Frac> want{F(1, 1), F(1, 1), F(2, 1), F(1, 4)};
  EXPECT_EQ(durations(l), want);
  EXPECT_EQ(l.items[0].heads().size(), 2u);

  // Whole notes of two voices a second apart: the upper one stands a head's width left of the
  // lower voice's column, and the column joins it as one chord; a head a step away but farther
  // right is a note of its own.
  Staff seconds;
  seconds.head(100, 5, Head::Whole);
  seconds.head(112, 0, Head::Whole);
  seconds.head(112, 4, Head::Whole);
  seconds.head(160, 4, Head::Whole);
  auto two = items_of(seconds);
  EXPECT_EQ(durations(two), (std::vector<Frac>{F(1, 1), F(1, 1)}));
  ASSERT_EQ(two.items.size(), 2u);
  EXPECT_EQ(two.items[0].heads().size(), 3u);
}

TEST(ReadingItems, DotsBelongToTheHeadTheyStandBy) {
  struct Case {
    const char* what;
    void (*place)(Staff&);
    std::vector<Frac> want;
  };
  const Case cases[] = {
      {"a dot right of a quarter's head, on its space",
       [](Staff& s) {
         s.note(100, 3, true);
         s.dot(116, 3);
       },
       {F(3, 8)}},
      // Level with the first head, a space over the next chord's head and centred on it.
      {"the next chord's staccato",
       [](Staff& s) {
         s.note(100, 4, true);
         s.note(118, 2, true);
         s.dot(122.5f, 4);
       },
       {F(1, 4), F(1, 4)}},
      {"a dot nearer another chord's head is not the chord's",
       [](Staff& s) {
         s.note(100, 4, true);
         s.note(106, 5, false);
         s.dot(120, 5);
       },
       {F(3, 8), F(1, 4)}},  // items by x: the down stem stands left of the up stem
      // Beside a rest of the other voice at the same place, the dot is the head's.
      {"a rest beside a dotted head",
       [](Staff& s) {
         s.note(100, 1, true);
         s.rest(100, symbols::Value::Quarter, 0);
         s.dot(114, 1);
       },
       {F(1, 4), F(3, 8)}},  // the rest's centre stands left of the up stem
      {"a dotted rest alone",
       [](Staff& s) {
         s.rest(100, symbols::Value::Quarter, 0);
         s.dot(114, 1);
       },
       {F(3, 8)}},
  };
  for (const Case& c : cases) {
    Staff s;
    c.place(s);
    EXPECT_EQ(durations(items_of(s)), c.want) << c.what;
  }
}

TEST(ReadingItems, TwoDotsInOneColumnAreOneDot) {
  Staff s;
  s.note(100, 2, true);
  s.dot(116, 3);
  s.dot(117, 3);
  EXPECT_EQ(items_of(s).items.at(0).dur, F(3, 8));
}

TEST(ReadingItems, DotOfASharedHeadGoesToTheLongerChord) {
  struct Case {
    const char* what;
    Head other;
    bool other_flag;
    Frac single, longer;
  };
  const Case cases[] = {
      {"against a half", Head::Half, false, F(1, 4), F(3, 4)},
      {"against an eighth", Head::Black, true, F(3, 8), F(1, 8)},
  };
  for (const Case& c : cases) {
    Staff s;
    s.note(100, 4, true, Head::Black);
    s.note(100, 4, false, c.other);
    if (c.other_flag) s.flag(100, y_of(4) + 33, false, 1);
    s.dot(116, 5);
    auto l = items_of(s);
    ASSERT_EQ(l.items.size(), 2u) << c.what;
    // Which copy of the head takes which stem is arbitrary; the chords are told apart by what
    // they carry.
    auto is_other = [&](const Item& it) {
      return c.other_flag ? it.marks.flags == 1 : s.in.glyphs[it.heads()[0]].symbol.head_kind() == c.other;
    };
    ASSERT_NE(is_other(l.items[0]), is_other(l.items[1])) << c.what;
    const Item& single = is_other(l.items[0]) ? l.items[1] : l.items[0];
    const Item& other = is_other(l.items[0]) ? l.items[0] : l.items[1];
    EXPECT_EQ(single.dur, c.single) << c.what;
    EXPECT_EQ(other.dur, c.longer) << c.what;
  }
}

TEST(ReadingItems, AlternativePairOnlyWhenTheLowerHeadIsDotted) {
  Staff lower;
  lower.chord(100, {2, 6}, true);
  lower.dot(116, 3);
  auto l = items_of(lower);
  ASSERT_EQ(l.alternatives.size(), 1u);
  EXPECT_EQ(l.alternatives[0].dotted.heads().size(), 1u);
  EXPECT_EQ(l.alternatives[0].dotted.dur, F(3, 8));
  EXPECT_EQ(l.alternatives[0].plain.dur, F(1, 4));
  EXPECT_EQ(l.items[0].dur, F(3, 8));
  Staff upper;
  upper.chord(100, {2, 6}, true);
  upper.dot(116, 7);
  EXPECT_TRUE(items_of(upper).alternatives.empty());
}

TEST(ReadingItems, RepeatDotsAreNotAugmentationDots) {
  Staff s;
  s.bars({300});
  s.note(270, 2, true);
  s.dot(286, 3);
  s.dot(286, 5);
  EXPECT_EQ(items_of(s).items.at(0).dur, F(1, 4));
}

TEST(ReadingItems, TupletMustCoverItsNumberOfColumnsOrTwice) {
  struct Case {
    int columns;
    bool fault;
  };
  for (Case c : {Case{3, false}, Case{4, true}, Case{6, false}}) {
    Staff s;
    for (int n = 0; n < c.columns; ++n) s.note(100 + 20 * float(n), 3, true);
    float last = 100 + 20 * float(c.columns - 1) + 12;
    s.in.tuplets.push_back(TupletSpan{150, 112, last, 3, true, 2});
    auto l = items_of(s);
    EXPECT_EQ(l.faults.size(), c.fault ? 1u : 0u) << c.columns;
    if (!c.fault)
      for (const Item& it : l.items) {
        EXPECT_EQ(it.dur, F(1, 6));
        EXPECT_TRUE(it.marks.numbered);
      }
  }
}

// One head drawn twice with two stems running down from it at one place: a voice's sixteenth
// beamed to the note before it, and another voice's beamed on; the longer stem passes the shorter
// one's beams, which are not its own, and both notes are sixteenths.
TEST(ReadingItems, TwoStemsAtOnePlaceFromOneHeadHaveOneValue) {
  Staff s;
  s.head(94, 3);
  s.head(94, 3);
  s.in.strokes.push_back(Stroke{94, y_of(3), 150});
  s.in.strokes.push_back(Stroke{94, y_of(3), 165});
  s.beam(60, 150, 94, 150);
  s.beam(86, 142.5, 94, 142.5);
  s.beam(94, 165, 140, 165);
  s.beam(94, 157.5, 140, 157.5);
  s.head(140, -2);
  s.in.strokes.push_back(Stroke{140, y_of(-2), 165});
  s.head(60, 1);
  s.in.strokes.push_back(Stroke{60, y_of(1), 150});
  std::size_t at_94 = 0;
  for (const Item& it : items_of(s).items) {
    if (std::fabs(it.x - 94) > 0.5f) continue;
    ++at_94;
    EXPECT_EQ(it.dur, F(1, 16));
    EXPECT_EQ(it.marks.beams, 2u);
  }
  EXPECT_EQ(at_94, 2u);
}

// Fewer columns than the number: a 3 over a quarter and an eighth (three eighths' worth) is a
// triplet; over two eighths or two quarters the values make no plain note once scaled.
TEST(ReadingItems, TupletOverFewerColumnsHoldsWhenItsValuesMakeOnePlainNote) {
  struct Case {
    const char* name;
    std::vector<uint8_t> flags;  // per note, left to right: 0 a quarter, 1 an eighth
    bool fault;
  };
  const std::vector<Case> cases = {
      {"a quarter and an eighth", {0, 1}, false},
      {"an eighth and a quarter", {1, 0}, false},
      {"two eighths", {1, 1}, true},
      {"two quarters", {0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Staff s;
    for (std::size_t n = 0; n < c.flags.size(); ++n) {
      const float x = 100 + 30 * float(n);
      s.note(x, 3, true);
      if (c.flags[n]) s.flag(x + 12, y_of(3) - 35, true, c.flags[n]);
    }
    s.in.tuplets.push_back(TupletSpan{120, 98, 100 + 30 * float(c.flags.size() - 1) + 14, 3, true, 2});
    auto l = items_of(s);
    ASSERT_EQ(l.items.size(), c.flags.size());
    EXPECT_EQ(l.faults.size(), c.fault ? 1u : 0u);
    if (c.fault) continue;
    for (std::size_t n = 0; n < c.flags.size(); ++n) {
      EXPECT_EQ(l.items[n].dur, c.flags[n] ? F(1, 12) : F(1, 6));
      EXPECT_TRUE(l.items[n].marks.numbered);
    }
  }
}

TEST(ReadingItems, TupletInsideATupletCountsAsTheNotesItReplaces) {
  // A triplet of quarters whose middle beat is a triplet of beamed eighths: the outer number sees
  // three columns, the quarter before, the inner group as one quarter, the quarter after.
  Staff s;
  s.note(100, 3, true);
  for (float x : {130.f, 150.f, 170.f}) s.note(x, 3, true);
  s.beam(142, y_of(3) - 35, 182, y_of(3) - 35);
  s.note(200, 3, true);
  s.in.tuplets.push_back(TupletSpan{150, 95, 212, 3, true, 2});
  s.in.tuplets.push_back(TupletSpan{156, 130, 182, 3, true, 2});
  auto l = items_of(s);
  EXPECT_TRUE(l.faults.empty());
  ASSERT_EQ(l.items.size(), 5u);
  EXPECT_EQ(l.items[0].dur, F(1, 6));
  for (std::size_t n = 1; n < 4; ++n) EXPECT_EQ(l.items[n].dur, F(1, 18)) << n;
  EXPECT_EQ(l.items[4].dur, F(1, 6));
  // Without the inner number the outer one covers five columns: a fault, nothing scaled.
  s.in.tuplets.pop_back();
  auto plain = items_of(s);
  EXPECT_EQ(plain.faults.size(), 1u);
  EXPECT_EQ(plain.items[0].dur, F(1, 4));
}

TEST(ReadingItems, ABareFourOverSixteenthsSpansSixOfThem) {
  // Four sixteenths under a lone 4 stand in the time of six (a beat of 6/8); under a written
  // ratio 4:3 they keep it; four eighths under a lone 4 stand in the time of three.
  struct Case {
    int beams;
    bool bare;
    Frac each;
  };
  for (Case c : {Case{2, true, F(3, 32)}, Case{2, false, F(3, 64)}, Case{1, true, F(3, 32)}}) {
    Staff s;
    for (float x : {100.f, 120.f, 140.f, 160.f}) s.note(x, 3, true);
    for (int b = 0; b < c.beams; ++b) s.beam(112, y_of(3) - 35 + 6.f * float(b), 172, y_of(3) - 35 + 6.f * float(b));
    s.in.tuplets.push_back(TupletSpan{136, 95, 172, 4, true, 3, c.bare});
    auto l = items_of(s);
    EXPECT_TRUE(l.faults.empty()) << c.beams << c.bare;
    for (const Item& it : l.items) EXPECT_EQ(it.dur, c.each) << c.beams << c.bare;
  }
}

TEST(ReadingItems, GraceNoteUnderATupletIsNotOfTheGroup) {
  Staff s;
  s.note(90, 5, true, Head::Black, 6);  // a grace note inside the bracket
  for (int n = 0; n < 3; ++n) s.note(100 + 20 * float(n), 3, true);
  s.in.tuplets.push_back(TupletSpan{130, 95, 152, 3, true, 2});
  auto l = items_of(s);
  EXPECT_TRUE(l.faults.empty());
  ASSERT_EQ(l.items.size(), 4u);
  EXPECT_EQ(l.items[0].dur, F(1, 4)) << "the grace note keeps its value";
  for (std::size_t n = 1; n < 4; ++n) EXPECT_EQ(l.items[n].dur, F(1, 6));
}
