// Voice separation of single bars: one voice, two and three voices, the exhaustive search, the
// narrower two-voice readers and the time-line reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "score_reader/src/staff_reading/separation.hpp"
#include "score_reader/src/staff_reading/voices.hpp"

using namespace score_reader;
using namespace score_reader::staff_reading;

namespace {

Frac F(uint32_t n, uint32_t d) { return Frac::make(n, d); }

struct Bar {
  std::vector<Item> items;
  PitchMap pitch;
  Bar& chord(float x, std::optional<bool> up, uint8_t midi, Frac dur = F(1, 4)) {
    Item it;
    std::size_t h = pitch.size() + 1000 * items.size();
    it.kind = notation::ChordItem{{h}};
    it.dur = dur;
    it.x = x;
    it.up = up;
    items.push_back(it);
    pitch[h] = midi;
    return *this;
  }
  Bar& rest(float x, Frac dur = F(1, 4), bool whole = false) {
    Item it;
    it.kind = notation::RestItem{whole};
    it.dur = dur;
    it.x = x;
    items.push_back(it);
    return *this;
  }
  std::vector<const Item*> refs() const {
    std::vector<const Item*> v;
    for (const Item& it : items) v.push_back(&it);
    return v;
  }
};

using Ev = std::tuple<int, Frac, Frac, int>;  // pitch, onset, duration, voice

std::vector<Ev> events(const Reading& r) {
  std::vector<Ev> v;
  for (const Timed& t : r.notes) v.emplace_back(t.ev.midi, t.ev.onset, t.ev.dur, t.ev.voice);
  std::sort(v.begin(), v.end());
  return v;
}

// The bar read with the staff space 10 (tolerance 5).
VoiceResult read(const Bar& b, std::optional<Frac> expected, bool short_bars = false, bool search = true) {
  auto refs = b.refs();
  return separate(CascadeInput{refs, expected, short_bars, &b.pitch, search, false, 10});
}

}  // namespace

TEST(VoiceSeparation, OneVoiceAndItsLengthTest) {
  struct Case {
    const char* what;
    Bar bar;
    std::optional<Frac> expected;
    bool short_bars;
    std::optional<Frac> length;  // nothing: refused
  };
  const Case cases[] = {
      {"a whole-bar rest fills the bar whatever its glyph", Bar().rest(50, F(1, 1), true), F(3, 4), false, F(3, 4)},
      {"a whole-bar rest without a bar length lasts its own value", Bar().rest(50, F(1, 1), true), std::nullopt, false,
       F(1, 1)},
      {"a short bar with short bars allowed", Bar().chord(10, true, 60).chord(40, true, 62), F(1, 1), true, F(1, 2)},
      {"a short bar without", Bar().chord(10, true, 60).chord(40, true, 62), F(1, 1), false, std::nullopt},
      {"a long bar never", Bar().chord(10, true, 60, F(1, 2)).chord(40, true, 62, F(3, 4)), F(1, 1), true,
       std::nullopt},
      {"a chord column of two values is no voice",
       Bar().chord(10, true, 60).chord(12, true, 64, F(1, 8)).chord(40, true, 62, F(3, 4)), F(1, 1), false,
       std::nullopt},
  };
  for (const Case& c : cases) {
    VoiceResult r = read(c.bar, c.expected, c.short_bars);
    ASSERT_EQ(r.reading.has_value(), c.length.has_value()) << c.what;
    if (c.length) {
      EXPECT_EQ(r.reading->length, *c.length) << c.what;
    }
  }
  Bar unpitched = Bar().chord(10, true, 60, F(1, 1));
  unpitched.pitch.clear();
  EXPECT_FALSE(read(unpitched, F(1, 1)).reading) << "a head without pitch is never skipped";
}

TEST(VoiceSeparation, StemCensusRefusals) {
  // Up and down stems with eleven rests: refused at once, the reason telling whether one voice
  // could be formed at all.
  Bar many;
  many.chord(0, true, 72).chord(0, false, 48, F(1, 8));
  for (int k = 0; k < 11; ++k) many.rest(40 + 20 * float(k), F(1, 16));
  EXPECT_EQ(read(many, F(1, 1)).refusal, Unplayable::Ambiguous);
  Bar fits_one;
  fits_one.chord(0, true, 72).chord(0, false, 48);
  for (int k = 0; k < 11; ++k) fits_one.rest(40 + 20 * float(k), F(1, 16));
  EXPECT_EQ(read(fits_one, F(1, 2)).refusal, Unplayable::DoesNotFill);
  EXPECT_FALSE(read(fits_one, F(1, 2)).reading);
  // All stems one way and nothing free: no second voice is looked for.
  Bar one_way;
  one_way.chord(0, true, 72, F(1, 2)).chord(0, true, 76, F(1, 2)).chord(40, true, 74, F(1, 4));
  EXPECT_EQ(read(one_way, F(1, 1), false, false).refusal, Unplayable::DoesNotFill);
}

TEST(VoiceSeparation, TwoVoicesByStemWithTheFreeRest) {
  // Stem-up quarters over a stem-down half, a quarter rest that fills the upper voice.
  Bar b;
  b.chord(0, true, 72).chord(0, false, 48, F(1, 2)).chord(40, true, 74).rest(80);
  auto refs = b.refs();
  std::vector<std::size_t> free{3};
  auto half = [](Frac t) { return t == F(3, 4); };
  auto got = two_voices(refs, free, F(3, 4), half, 5, b.pitch, 0);
  ASSERT_EQ(got.size(), 0u) << "the lower voice cannot reach three quarters";
  Bar c;
  c.chord(0, true, 72).chord(0, false, 48, F(1, 2)).chord(40, true, 74).rest(80).rest(82);
  refs = c.refs();
  std::vector<std::size_t> two_free{3, 4};
  got = two_voices(refs, two_free, F(3, 4), half, 5, c.pitch, 0);
  ASSERT_EQ(got.size(), 1u);
  std::vector<Ev> want{{48, F(0, 1), F(1, 2), 1}, {72, F(0, 1), F(1, 4), 0}, {74, F(1, 4), F(1, 4), 0}};
  EXPECT_EQ(events(got[0]), want);
  // A stemless whole note in the upper voice with nothing of the lower voice under it.
  Bar lone;
  lone.chord(0, std::nullopt, 72, F(1, 1)).chord(200, false, 48, F(1, 1));
  refs = lone.refs();
  std::vector<std::size_t> first{0};
  auto mixed = [](Frac) { return true; };
  for (const Reading& r : two_voices(refs, first, std::nullopt, mixed, 5, lone.pitch, 0))
    for (const Timed& t : r.notes) EXPECT_FALSE(t.ev.midi == 72 && t.ev.voice == 0);
}

TEST(VoiceSeparation, ModesForVoicesOfUnequalLength) {
  struct Case {
    const char* what;
    Frac bar;
    uint8_t mode;
    std::size_t readings;
  };
  // Stem-up quarters filling the bar, a stem-down half under the first one.
  auto build = [](Frac bar) {
    Bar b;
    uint32_t n = bar.num * 4 / bar.den;
    for (uint32_t k = 0; k < n; ++k) b.chord(40 * float(k), true, uint8_t(72 + k));
    b.chord(0, false, 48, F(1, 2));
    b.rest(300, F(1, 64));  // a free item far off, so the census lets two voices be tried
    return b;
  };
  const Case cases[] = {
      {"equal lengths only", F(1, 1), 0, 0},
      {"3/4: the half ends a dot short", F(3, 4), 2, 0},
      {"4/4: the half stops early", F(1, 1), 2, 1},
      {"late entry: the half is not under the last quarters", F(1, 1), 1, 0},
  };
  for (const Case& c : cases) {
    Bar b = build(c.bar);
    b.items.pop_back();  // only stems
    auto refs = b.refs();
    auto accept = [&](Frac t) { return t == c.bar; };
    EXPECT_EQ(two_voices(refs, {}, c.bar, accept, 5, b.pitch, c.mode).size(), c.readings) << c.what;
  }
  // A rest shared by both voices counts in both; a chord is never shared.
  Bar shared;
  shared.rest(0).chord(40, true, 74).chord(40, false, 64);
  auto refs = shared.refs();
  std::vector<std::size_t> free{0};
  auto half = [](Frac t) { return t == F(1, 2); };
  EXPECT_TRUE(two_voices(refs, free, F(1, 2), half, 5, shared.pitch, 0).empty());
  auto got = two_voices(refs, free, F(1, 2), half, 5, shared.pitch, 3);
  ASSERT_EQ(got.size(), 1u);
  std::vector<Ev> want{{64, F(1, 4), F(1, 4), 1}, {74, F(1, 4), F(1, 4), 0}};
  EXPECT_EQ(events(got[0]), want);
  // A rest is not shared where one voice's chord stands closer to it than a rest is wide, out of
  // its column (tolerance 5): that chord would follow the rest within the rest's own width.
  for (float at : {6.f, 9.f}) {
    Bar crowded;
    crowded.rest(0).chord(at, true, 74).chord(40, false, 64);
    auto crowded_refs = crowded.refs();
    EXPECT_TRUE(two_voices(crowded_refs, free, F(1, 2), half, 5, crowded.pitch, 3).empty()) << at;
  }
}

TEST(VoiceSeparation, AgreeingReadingsAndAmbiguity) {
  // Two assignments of a unison pair of rests give the same notes: one reading.
  Bar same;
  same.chord(0, true, 72, F(1, 2)).chord(0, false, 48, F(1, 2)).rest(40).rest(41).rest(60).rest(61);
  VoiceResult r = read(same, F(3, 4));
  ASSERT_TRUE(r.reading);
  EXPECT_EQ(r.reading->length, F(3, 4));
}

TEST(VoiceSeparation, ThreeVoices) {
  // A stem-down half with a stem-down quarter beside it (another value within three tolerances)
  // under stem-up quarters: the half forms a third voice.
  Bar b;
  b.chord(0, true, 79).chord(40, true, 77);
  b.chord(0, false, 67, F(1, 2));
  b.chord(8, false, 55).chord(40, false, 53);
  auto refs = b.refs();
  auto half = [](Frac t) { return t == F(1, 2); };
  auto got = three_voices(refs, F(1, 2), half, b.pitch, 0, false, 5, false);
  ASSERT_EQ(got.size(), 1u);
  std::vector<Ev> want{{53, F(1, 4), F(1, 4), 1},
                       {55, F(0, 1), F(1, 4), 1},
                       {67, F(0, 1), F(1, 2), 2},
                       {77, F(1, 4), F(1, 4), 0},
                       {79, F(0, 1), F(1, 4), 0}};
  EXPECT_EQ(events(got[0]), want);
  VoiceResult r = read(b, F(1, 2), false, false);
  ASSERT_TRUE(r.reading);
  EXPECT_EQ(events(*r.reading), want);
}

TEST(VoiceSeparation, SearchBoundsAndRules) {
  // Beyond forty items the search never runs.
  Bar big;
  for (int k = 0; k < 41; ++k) big.chord(20 * float(k), k % 2 == 0, uint8_t(60 + k % 12), F(1, 64));
  auto sorted = big.refs();
  std::stable_sort(sorted.begin(), sorted.end(), [](const Item* a, const Item* b) { return a->x < b->x; });
  EXPECT_TRUE(search_readings(sorted, F(41, 64), big.pitch, 5).empty());
  // Two chords closer than the tolerance with different values cannot share a voice, and an
  // item far right of another must start strictly later.
  Bar pair;
  pair.chord(0, std::nullopt, 60, F(1, 4)).chord(2, std::nullopt, 64, F(1, 2)).chord(100, std::nullopt, 67, F(1, 4));
  Search s(pair.refs(), F(1, 2), 2, 5);
  s.go(0);
  ASSERT_EQ(s.results.size(), 1u);
  EXPECT_NE(s.results[0][0].first, s.results[0][1].first);
  EXPECT_EQ(s.results[0][2].second, F(1, 4));
  // Many equal stemless columns: the search stops at nine results.
  Bar wide;
  for (int k = 0; k < 8; ++k) wide.chord(40 * float(k), std::nullopt, uint8_t(60 + k), F(1, 8));
  Search w(wide.refs(), F(1, 2), 3, 5);
  w.go(0);
  EXPECT_LE(w.results.size(), Search::most_results);
  EXPECT_FALSE(w.exceeded());
}

TEST(VoiceSeparation, NarrowReadersAndTheSilentLayerCap) {
  // A rest between an up-stem and a down-stem chord, taken out, leaves two voices.
  Bar b;
  b.chord(0, true, 72, F(1, 2)).chord(0, false, 48, F(1, 2)).rest(2, F(1, 8));
  b.chord(40, true, 74, F(1, 2)).chord(40, false, 50, F(1, 2));
  auto refs = b.refs();
  auto r = silent_layer(refs, F(1, 1), b.pitch, 10);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->notes.size(), 4u);
  // Eleven free items beside such a rest: no reading at all, never thousands of assignments.
  for (int k = 0; k < 11; ++k) b.rest(200 + 20 * float(k), F(1, 64));
  refs = b.refs();
  EXPECT_FALSE(silent_layer(refs, F(1, 1), b.pitch, 10));
}

TEST(VoiceTimeline, ColumnsOnATimeLine) {
  struct Case {
    const char* what;
    Bar bar;
    std::size_t readings;
  };
  const Case cases[] = {
      {"notes end before the bar does", Bar().chord(0, true, 72).chord(40, true, 74), 0},
      {"a note ends where no column starts",
       Bar()
           .chord(0, true, 72, F(3, 8))
           .chord(0, false, 48, F(1, 2))
           .chord(40, false, 50, F(1, 2))
           .chord(40, true, 74, F(5, 8)),
       0},
      {"a whole-bar rest in a later column", Bar().chord(0, true, 72, F(1, 1)).rest(60, F(1, 1), true), 0},
      {"a whole-bar rest first keeps its voice to the end",
       Bar().rest(0, F(1, 1), true).chord(2, true, 72, F(1, 2)).chord(60, true, 74, F(1, 2)), 1},
      {"up-stem quarter twins are never joined",
       Bar().chord(0, true, 72).chord(8, true, 74).chord(40, true, 76, F(1, 2)), 1},
  };
  for (const Case& c : cases) {
    auto refs = c.bar.refs();
    EXPECT_EQ(timeline(refs, F(1, 1), c.bar.pitch, 5).size(), c.readings) << c.what;
  }
  // A rest beside a half note: apart, the rest would follow it and the bar would overflow;
  // joined, both start together and the bar fills.
  Bar b;
  b.chord(0, true, 72, F(1, 2)).rest(8, F(1, 2)).chord(60, true, 74, F(1, 2));
  auto refs = b.refs();
  auto got = timeline(refs, F(1, 1), b.pitch, 5);
  ASSERT_EQ(got.size(), 1u);
  std::vector<Ev> want{{72, F(0, 1), F(1, 2), 0}, {74, F(1, 2), F(1, 2), 0}};
  EXPECT_EQ(events(got[0]), want);
  // A quarter rest beside a quarter: apart, the rest would take the second beat and the bar
  // overflow; joined, it sounds with the quarter in a voice of its own.
  Bar both;
  both.chord(0, true, 72).rest(8, F(1, 4)).chord(60, true, 74, F(1, 2)).chord(100, true, 76, F(1, 4));
  refs = both.refs();
  got = timeline(refs, F(1, 1), both.pitch, 5);
  ASSERT_EQ(got.size(), 1u);
  std::vector<Ev> joined{{72, F(0, 1), F(1, 4), 0}, {74, F(1, 4), F(1, 2), 0}, {76, F(3, 4), F(1, 4), 0}};
  EXPECT_EQ(events(got[0]), joined);
  // An eighth rest between two beamed eighths, then a quarter, in a half bar (a triplet printed
  // without its number): laid beside the second eighth the bar fills, the rest dropped into a
  // voice of its own; kept between them, as under their beam, there is no reading.
  Bar beamed;
  beamed.chord(0, true, 72, F(1, 8)).rest(10, F(1, 8)).chord(18, true, 76, F(1, 8)).chord(40, true, 72, F(1, 4));
  refs = beamed.refs();
  EXPECT_EQ(timeline(refs, F(1, 2), beamed.pitch, 5).size(), 1u);
  const std::vector<const Item*> under_beam{refs[1]};
  EXPECT_TRUE(timeline(refs, F(1, 2), beamed.pitch, 5, under_beam).empty());
}

TEST(VoiceSeparation, ColumnVoiceSumsAndDots) {
  // Onsets are summed in 64 bits and reduced; a sum with no 32-bit fraction is no reading.
  Bar odd;
  odd.chord(0, true, 60, F(1, 4294967291u)).chord(20, true, 62, F(1, 4294967279u));
  auto refs = odd.refs();
  EXPECT_FALSE(column_voice(refs, 0, std::nullopt, std::nullopt, odd.pitch, 5));
  Bar even;
  even.chord(0, true, 60, F(1, 4294967290u)).chord(20, true, 62, F(1, 4294967290u));
  refs = even.refs();
  auto r = column_voice(refs, 0, std::nullopt, std::nullopt, even.pitch, 5);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->length, F(1, 2147483645u));
  struct DotCase {
    Frac onset, target;
    bool short_by_a_dot;
  };
  Bar half = Bar().chord(0, false, 48, F(1, 2));
  refs = half.refs();
  const DotCase dots[] = {{F(1, 2), F(3, 4), true}, {F(1, 2), F(7, 8), true}, {F(1, 2), F(1, 1), false}};
  for (const DotCase& d : dots) EXPECT_EQ(a_dot_short(refs, 1, d.onset, d.target), d.short_by_a_dot) << d.target.text();
  EXPECT_FALSE(a_dot_short(refs, 0, F(0, 1), F(1, 4)));
}

TEST(VoiceSeparation, DiagnosticsListTheItems) {
  Bar b;
  b.chord(12.34f, true, 72).rest(50, F(1, 2), true);
  ::setenv("SCORE_READER_DEBUG", "", 1);
  testing::internal::CaptureStderr();
  read(b, F(3, 4));
  std::string out = testing::internal::GetCapturedStderr();
  ::unsetenv("SCORE_READER_DEBUG");
  EXPECT_EQ(out,
            "  item x 12.3 dur 1/4 up up chord 0 [72]\n"
            "  item x 50.0 dur 1/2 up none rest whole []\n"
            "  -- expected 3/4\n");
  testing::internal::CaptureStderr();
  read(b, F(3, 4));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(VoiceSeparation, LateEntryAndEarlyStop) {
  struct Case {
    const char* what;
    Frac bar;
    float half_x;  // where the stem-down half stands under the quarters
    bool late;     // late entry, else early stop
    std::optional<Frac> half_onset;
  };
  const Case cases[] = {
      {"a half entering on the third beat", F(1, 1), 80, true, F(1, 2)},
      {"a half stopping after two beats", F(1, 1), 0, false, F(0, 1)},
      {"in 3/4 the half ends a dot short", F(3, 4), 0, false, std::nullopt},
      {"a late half not under a quarter", F(1, 1), 60, true, std::nullopt},
  };
  HeadAt none = [](std::size_t) { return notation::Point{-1000, -1000}; };
  for (const Case& c : cases) {
    Bar b;
    uint32_t n = c.bar.num * 4 / c.bar.den;
    for (uint32_t k = 0; k < n; ++k) b.chord(40 * float(k), true, uint8_t(72 + k));
    b.chord(c.half_x, false, 48, F(1, 2));
    auto refs = b.refs();
    auto r = c.late ? late_entry(refs, c.bar, b.pitch, none, 10) : early_stop(refs, c.bar, b.pitch, none, 10);
    ASSERT_EQ(r.has_value(), c.half_onset.has_value()) << c.what;
    if (!r) continue;
    EXPECT_EQ(r->length, c.bar) << c.what;
    for (const Timed& t : r->notes) {
      if (t.ev.midi == 48) {
        EXPECT_EQ(t.ev.onset, *c.half_onset) << c.what;
      }
    }
  }
}

TEST(VoiceSeparation, ThreeVoiceVariants) {
  // A middle voice of two quarters printed from the third beat on, under a top voice of quarters
  // and over a bass whole note (the third voice), with no rest before it: variant 1 lets it enter
  // late, variant 0 does not (the column flag makes every chord not stemmed up a candidate).
  Bar late;
  for (int k = 0; k < 4; ++k) late.chord(40 * float(k), true, uint8_t(76 + k));
  late.chord(80, false, 64).chord(120, false, 65);
  late.chord(0, false, 48, F(1, 1));
  auto refs = late.refs();
  auto bar = [](Frac t) { return t == F(1, 1); };
  auto got = three_voices(refs, F(1, 1), bar, late.pitch, 1, true, 5, false);
  ASSERT_EQ(got.size(), 1u);
  std::vector<Ev> want{{48, F(0, 1), F(1, 1), 2}, {64, F(1, 2), F(1, 4), 1}, {65, F(3, 4), F(1, 4), 1},
                       {76, F(0, 1), F(1, 4), 0}, {77, F(1, 4), F(1, 4), 0}, {78, F(1, 2), F(1, 4), 0},
                       {79, F(3, 4), F(1, 4), 0}};
  EXPECT_EQ(events(got[0]), want);
  EXPECT_TRUE(three_voices(refs, F(1, 1), bar, late.pitch, 0, true, 5, false).empty());
  // Seven candidate chords for the third voice are too many to try.
  Bar crowd;
  crowd.chord(0, true, 80, F(1, 1));
  for (int k = 0; k < 7; ++k)
    crowd.chord(40 * float(k), false, uint8_t(50 + k), F(1, 8)).rest(40 * float(k) + 2, F(1, 4));
  refs = crowd.refs();
  EXPECT_TRUE(three_voices(refs, F(1, 1), bar, crowd.pitch, 2, false, 5, false).empty());
}

namespace {

Item column_chord(float x, Frac dur, std::optional<bool> up, std::vector<std::size_t> heads) {
  Item it;
  it.kind = notation::ChordItem{std::move(heads)};
  it.dur = dur;
  it.x = x;
  it.up = up;
  return it;
}
Item column_rest(float x, Frac dur, bool whole = false) {
  Item it;
  it.kind = notation::RestItem{whole};
  it.dur = dur;
  it.x = x;
  return it;
}
std::vector<const Item*> refs_of(const std::vector<Item>& items) {
  std::vector<const Item*> v;
  for (const Item& it : items) v.push_back(&it);
  return v;
}
using Event = std::tuple<Frac, Frac, uint8_t, uint8_t>;  // onset, duration, pitch, voice
std::vector<Event> events_of(const Reading& r) {
  std::vector<Event> v;
  for (const Timed& t : r.notes) v.emplace_back(t.ev.onset, t.ev.dur, t.ev.midi, t.ev.voice);
  return v;
}

}  // namespace

TEST(PartialReadings, GroupStartsAColumnWhereAnItemFallsOutOfReach) {
  std::vector<Item> items{column_chord(10, Frac::make(1, 4), true, {0}), column_rest(12, Frac::make(1, 4)),
                          column_chord(16, Frac::make(1, 4), true, {1})};
  auto cols = group(refs_of(items), 3, 1);
  ASSERT_EQ(cols.size(), 3u);
  auto two = group(refs_of(items), 3, 3);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].size(), 2u);
}

TEST(PartialReadings, ColumnsLastTheirShortestValueAndChordsTheirOwn) {
  const PitchMap pitch{{0, 60}, {1, 64}, {2, 67}, {3, 72}};
  const Frac q = Frac::make(1, 4), e = Frac::make(1, 8);
  {
    // An up quarter and a down eighth in one column, then a quarter.
    std::vector<Item> items{column_chord(0, q, true, {0}), column_chord(2, e, false, {1}),
                            column_chord(20, q, true, {2}), column_rest(30, Frac::make(1, 1), true)};
    auto r = columns(refs_of(items), false, pitch, 5, 5);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->length, Frac::make(3, 8));
    EXPECT_EQ(events_of(*r), (std::vector<Event>{{Frac{}, q, 60, 0}, {Frac{}, e, 64, 1}, {e, q, 67, 0}}));
  }
  {
    // Even mode: the columns spaced like the eighth's take its value; the wider gap keeps its own.
    std::vector<Item> items{column_chord(0, e, true, {0}), column_chord(10, q, true, {1}),
                            column_chord(20, q, true, {2}), column_chord(40, q, true, {3})};
    auto plain = columns(refs_of(items), false, pitch, 5, 5);
    auto even = columns(refs_of(items), true, pitch, 5, 5);
    ASSERT_TRUE(plain && even);
    EXPECT_EQ(plain->length, Frac::make(7, 8));
    EXPECT_EQ(even->length, Frac::make(3, 4));
    // Only the last column has the shortest value: no even reading.
    std::vector<Item> late{column_chord(0, q, true, {0}), column_chord(10, e, true, {1})};
    EXPECT_FALSE(columns(refs_of(late), true, pitch, 5, 5));
  }
  std::vector<Item> unpitched{column_chord(0, q, true, {9})};
  EXPECT_FALSE(columns(refs_of(unpitched), false, pitch, 5, 5));
  std::vector<Item> rests{column_rest(0, q), column_rest(10, e)};
  auto r = columns(refs_of(rests), false, {}, 5, 5);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->length, Frac::make(3, 8));
  EXPECT_TRUE(r->notes.empty());
}

TEST(PartialReadings, TablatureColumnsMustFillTheBar) {
  const PitchMap pitch{{0, 60}, {1, 64}};
  const Frac h = Frac::make(1, 2);
  std::vector<Item> items{column_chord(30, h, true, {1}), column_chord(0, h, true, {0})};  // out of x order
  HeadPos pos = [](std::size_t h) { return notation::Point{float(h), 0}; };
  struct Case {
    const char* what;
    std::optional<Frac> expected;
    bool reads;
  };
  const Case cases[] = {{"fills a whole bar", Frac::make(1, 1), true},
                        {"a bar of three quarters", Frac::make(3, 4), false},
                        {"no expected length", std::nullopt, true}};
  for (const Case& c : cases) {
    auto m = by_tab_columns(items, c.expected, pitch, pos, {}, 10);
    ASSERT_EQ(m.has_value(), c.reads) << c.what;
    if (!m) continue;
    ASSERT_EQ(m->notes.size(), 2u) << c.what;
    EXPECT_EQ(m->notes[0].midi, 60) << c.what;
    EXPECT_EQ(m->notes[1].onset, h) << c.what;
  }
  std::vector<Item> rests{column_rest(0, Frac::make(1, 1))};
  EXPECT_FALSE(by_tab_columns(rests, Frac::make(1, 1), pitch, pos, {}, 10));
}

TEST(PartialReadings, ReadShortOnlyForABarThatDoesNotFill) {
  auto bar = [](notation::Music music, std::optional<Frac> expected, std::vector<std::pair<Frac, Frac>> notes,
                std::vector<std::pair<Frac, Frac>> held, bool partial = true) {
    notation::Measure m;
    m.music = music;
    m.expected = expected;
    if (partial) {
      notation::MeasureMusic p;
      for (auto [on, d] : notes) p.notes.push_back({60, on, d, 0});
      for (auto [on, d] : held) p.held.push_back({60, on, d, 0});
      m.partial = p;
    }
    return m;
  };
  const Frac z{}, q = Frac::make(1, 4), h = Frac::make(1, 2), w = Frac::make(1, 1);
  const auto no_fill = notation::refusal(Unplayable::DoesNotFill);
  struct Case {
    const char* what;
    notation::Measure m;
    std::optional<Frac> want;
  };
  const Case cases[] = {
      {"three quarters of a whole bar", bar(no_fill, w, {{z, h}, {h, q}}, {}), Frac::make(3, 4)},
      {"ends at the expected length", bar(no_fill, w, {{z, h}, {h, h}}, {}), std::nullopt},
      {"a held note ends later", bar(no_fill, w, {{z, q}}, {{z, h}}), h},
      {"another refusal", bar(notation::refusal(Unplayable::Ambiguous), w, {{z, q}}, {}), std::nullopt},
      {"no expected length", bar(no_fill, std::nullopt, {{z, q}}, {}), std::nullopt},
      {"no partial reading", bar(no_fill, w, {}, {}, false), std::nullopt},
      {"a partial reading without notes", bar(no_fill, w, {}, {}), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(read_short(c.m), c.want) << c.what;
}

namespace {

Reading reading_of(Frac length, std::vector<Ev> notes) {
  Reading r{length, {}};
  for (auto [midi, onset, dur, voice] : notes)
    r.notes.push_back(Timed{NoteEvent{uint8_t(midi), onset, dur, uint8_t(voice)}, 0});
  return r;
}

}  // namespace

TEST(VoiceSeparation, TheSecondModeReadsOnePlayersLine) {
  // The same half bar as one voice (a quarter then two eighths), as two voices whose lower part
  // enters late, and as two voices that cross.
  const Reading one = reading_of(F(1, 2), {{72, F(0, 1), F(1, 4), 0}, {67, F(1, 4), F(1, 8), 0}, {69, F(3, 8), F(1, 8), 0}});
  const Reading two = reading_of(F(1, 2), {{72, F(0, 1), F(1, 2), 0}, {67, F(1, 4), F(1, 8), 1}, {69, F(3, 8), F(1, 8), 1}});
  const Reading crossed = reading_of(F(1, 2), {{60, F(0, 1), F(1, 2), 0}, {67, F(1, 4), F(1, 4), 1}});
  const Reading uncrossed = reading_of(F(1, 2), {{67, F(0, 1), F(1, 2), 0}, {60, F(1, 4), F(1, 4), 1}});
  // The first again with its voices numbered otherwise: it sounds the same.
  const Reading renumbered = reading_of(F(1, 2), {{72, F(0, 1), F(1, 4), 1}, {67, F(1, 4), F(1, 8), 1}, {69, F(3, 8), F(1, 8), 1}});
  struct Case {
    const char* what;
    std::vector<Reading> found;
    std::optional<std::vector<Ev>> taken;
  };
  const std::vector<Case> cases = {
      {"fewest voices", {two, one}, events(one)},
      {"crossing voices set aside", {crossed, uncrossed}, events(uncrossed)},
      {"only crossing voices", {crossed}, std::nullopt},
      {"two of one voice that sound alike", {one, renumbered, two}, events(one)},
      {"two of one voice that sound apart", {one, reading_of(F(1, 2), {{72, F(0, 1), F(1, 2), 0}})}, std::nullopt},
  };
  for (const Case& c : cases) {
    auto r = one_line_reading(c.found);
    ASSERT_EQ(r.has_value(), c.taken.has_value()) << c.what;
    if (r) {
      EXPECT_EQ(events(*r), *c.taken) << c.what;
    }
  }
}

// While a bar memory lives, a bar read again reads as it did, and a bar that differs in any term
// (its length, short bars, a pitch, a value, a place, a head's number, the search) reads as it
// would alone: nothing read for one bar is handed to another.
TEST(VoiceSeparation, TheBarMemoryHandsNoBarAnothersReading) {
  const Bar base = Bar().chord(10, true, 60).chord(40, true, 62);
  Bar higher = base;
  higher.pitch.begin()->second = 64;
  Bar shorter = base;
  shorter.items[1].dur = F(1, 8);
  Bar moved = base;
  moved.items[1].x = 12;  // the two chords share a column
  Bar renamed = base;
  for (Item& it : renamed.items)
    for (auto& h : std::get<notation::ChordItem>(it.kind).heads) h += 7;
  renamed.pitch = {{base.pitch.begin()->first + 7, base.pitch.begin()->second},
                   {std::next(base.pitch.begin())->first + 7, std::next(base.pitch.begin())->second}};
  const Bar two = Bar().chord(10, true, 72).chord(10, false, 55, F(1, 2)).chord(40, true, 74);
  struct Case {
    const char* what;
    const Bar* bar;
    std::optional<Frac> expected;
    bool short_bars = false, search = true;
  };
  const Case cases[] = {
      {"the bar", &base, F(1, 2)},
      {"the bar again", &base, F(1, 2)},
      {"a longer bar length", &base, F(3, 4)},
      {"short bars taken", &base, F(3, 4), true},
      {"no bar length", &base, std::nullopt},
      {"a pitch changed", &higher, F(1, 2)},
      {"a value changed", &shorter, F(1, 2)},
      {"a chord moved", &moved, F(1, 2)},
      {"heads numbered otherwise", &renamed, F(1, 2)},
      {"two voices", &two, F(1, 2)},
      {"two voices without the search", &two, F(1, 2), false, false},
      {"the bar once more", &base, F(1, 2)},
  };
  auto same = [](const VoiceResult& a, const VoiceResult& b) {
    if (a.refusal != b.refusal || a.reading.has_value() != b.reading.has_value()) return false;
    if (a.reading && !(a.reading->length == b.reading->length && a.reading->notes == b.reading->notes)) return false;
    return a.alternatives.size() == b.alternatives.size();
  };
  std::vector<VoiceResult> alone;
  for (const Case& c : cases) alone.push_back(read(*c.bar, c.expected, c.short_bars, c.search));
  // The cases differ from one another where it matters, or the memory could hand on unnoticed.
  EXPECT_FALSE(same(alone[0], alone[2]));
  EXPECT_FALSE(same(alone[2], alone[3]));
  EXPECT_FALSE(same(alone[0], alone[5]));
  EXPECT_FALSE(same(alone[0], alone[6]));
  EXPECT_FALSE(same(alone[0], alone[7]));
  EXPECT_FALSE(same(alone[0], alone[8]));
  {
    const BarVoiceMemory memory;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const BarVoiceMemory nested;  // leaves the outer one's bars in place
      EXPECT_TRUE(same(read(*cases[i].bar, cases[i].expected, cases[i].short_bars, cases[i].search), alone[i]))
          << cases[i].what;
    }
  }
  EXPECT_TRUE(same(read(base, F(1, 2)), alone[0]));
}
