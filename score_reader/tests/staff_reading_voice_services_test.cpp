// The voice services the bar loop of staff reading relies on: clipping, reading by eye, the
// upper voices' readings, harmonics, partial readings and the notes left out.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "score_reader/src/staff_reading/salvage.hpp"
#include "score_reader/src/staff_reading/voices.hpp"
#include "score_reader/tests/staff_reading_builder.hpp"

using namespace staff_test;
using symbols::Head;

namespace {

Frac F(uint32_t n, uint32_t d) { return Frac::make(n, d); }

}  // namespace

TEST(ReadingVoices, ClipCutsAtTheLengthAndRenumbers) {
  notation::MeasureMusic m;
  m.length = F(1, 1);
  m.notes = {NoteEvent{60, F(0, 1), F(1, 2), 0}, NoteEvent{62, F(1, 2), F(1, 2), 0},
             NoteEvent{64, F(3, 4), F(1, 4), 0}};
  m.heads = {{0.1f, 0.1f}, {0.2f, 0.1f}, {0.3f, 0.1f}};
  m.ornaments = {{1, notation::Ornamentation{}}, {2, notation::Ornamentation{}}};
  auto c = clip(m, F(3, 4));
  ASSERT_EQ(c.notes.size(), 2u);
  EXPECT_EQ(c.notes[1].dur, F(1, 4));
  EXPECT_EQ(c.heads.size(), 2u);
  ASSERT_EQ(c.ornaments.size(), 1u);
  EXPECT_EQ(c.ornaments[0].first, 1u);
  EXPECT_EQ(c.length, F(3, 4));
  EXPECT_FALSE(c.written.complete);
  EXPECT_EQ(clip(m, std::nullopt), m);
  // Held notes are cut by the same rule, with their head positions.
  m.held = {NoteEvent{55, F(0, 1), F(1, 1), 1}};
  m.held_heads = {{0.05f, 0.2f}};
  m.tied_out = {NoteEvent{64, F(3, 4), F(1, 4), 0}};
  auto h = clip(m, F(1, 2));
  ASSERT_EQ(h.held.size(), 1u);
  EXPECT_EQ(h.held[0].dur, F(1, 2));
  EXPECT_EQ(h.held_heads.size(), 1u);
  EXPECT_TRUE(h.tied_out.empty());
}

TEST(ReadingVoices, ByEyeColumnsAndTheirTiming) {
  std::vector<Item> items(3);
  items[0].kind = notation::ChordItem{{0}};
  items[0].dur = F(1, 4);
  items[0].x = 10;
  items[1].kind = notation::RestItem{false};
  items[1].dur = F(1, 8);
  items[1].x = 30;
  items[2].kind = notation::ChordItem{{1}};
  items[2].dur = F(1, 4);
  items[2].x = 50;
  std::map<std::size_t, std::optional<uint8_t>> pitch{{0, 60}, {1, 62}};
  HeadPos pos = [](std::size_t h) { return notation::Point{float(h), 0}; };
  auto eye = by_eye(items, pitch, 10, pos);
  ASSERT_EQ(eye.size(), 2u);
  EXPECT_EQ(eye[0].at, F(0, 1));
  EXPECT_EQ(eye[0].until, F(2, 5));
  EXPECT_EQ(eye[1].at, F(3, 5));
  EXPECT_EQ(eye[1].until, F(1, 1));
  auto m = from_eye(eye, F(5, 8));
  ASSERT_EQ(m.notes.size(), 2u);
  EXPECT_EQ(m.notes[0].dur, F(1, 4));
  EXPECT_EQ(m.notes[1].onset, F(3, 8));
  pitch[1] = std::nullopt;
  EXPECT_TRUE(by_eye(items, pitch, 10, pos).empty()) << "a head without pitch";
}

namespace {
// Stem-up and stem-down quarters at the given x, each with its own pitch.
struct Bar {
  std::vector<Item> items;
  PitchMap pitch;
  void chord(float x, bool up, uint8_t midi, Frac dur = Frac::make(1, 4)) {
    Item it;
    std::size_t h = pitch.size();
    it.kind = notation::ChordItem{{h}};
    it.dur = dur;
    it.x = x;
    it.up = up;
    items.push_back(it);
    pitch[h] = midi;
  }
  void rest(float x) {
    Item it;
    it.kind = notation::RestItem{false};
    it.dur = Frac::make(1, 4);
    it.x = x;
    items.push_back(it);
  }
  std::vector<Reading> upper(bool falling_silent) {
    std::vector<const Item*> refs;
    for (const Item& it : items) refs.push_back(&it);
    auto exact = [](Frac len) { return len == Frac::make(1, 1); };
    return upper::readings(refs, Frac::make(1, 1), exact, pitch, falling_silent, 5);
  }
};
}  // namespace

TEST(ReadingVoices, MiddleVoiceEnteringLate) {
  Bar b;
  for (int n = 0; n < 4; ++n) {
    b.chord(40 * float(n), true, uint8_t(76 + n));
    b.chord(40 * float(n), false, uint8_t(48 + n));
  }
  b.chord(122, true, 72);
  auto got = b.upper(false);
  ASSERT_FALSE(got.empty());
  bool late = false;
  for (const Reading& r : got)
    for (const Timed& t : r.notes) late |= t.ev.midi == 72 && t.ev.voice == 1 && t.ev.onset == F(3, 4);
  EXPECT_TRUE(late);
  for (std::size_t i = 0; i < got.size(); ++i)
    for (std::size_t j = i + 1; j < got.size(); ++j) {
      bool same = got[i].notes.size() == got[j].notes.size();
      for (std::size_t n = 0; same && n < got[i].notes.size(); ++n) same = got[i].notes[n].ev == got[j].notes[n].ev;
      EXPECT_FALSE(same) << "readings " << i << " and " << j << " are equal";
    }
}

TEST(ReadingVoices, UpperReadingsRefusedByTheirPreconditions) {
  struct Case {
    const char* what;
    std::function<void(Bar&)> build;
  };
  const Case cases[] = {
      {"two stem-up chords only",
       [](Bar& b) {
         b.chord(0, true, 76);
         b.chord(40, true, 77);
         b.chord(0, false, 48);
       }},
      {"a unison between upper chords",
       [](Bar& b) {
         for (int n = 0; n < 4; ++n) b.chord(40 * float(n), true, uint8_t(76 + n)), b.chord(40 * float(n), false, 48);
         b.chord(122, true, 79);
       }},
      {"five rests",
       [](Bar& b) {
         for (int n = 0; n < 4; ++n) b.chord(40 * float(n), true, uint8_t(76 + n)), b.chord(40 * float(n), false, 48);
         b.chord(122, true, 72);
         for (int n = 0; n < 5; ++n) b.rest(200 + 10 * float(n));
       }},
  };
  for (const Case& c : cases) {
    Bar b;
    c.build(b);
    EXPECT_TRUE(b.upper(false).empty()) << c.what;
  }
  Bar stemless;
  for (int n = 0; n < 4; ++n) stemless.chord(40 * float(n), true, uint8_t(76 + n));
  Item whole;
  whole.kind = notation::ChordItem{{99}};
  whole.dur = Frac::make(1, 1);
  whole.x = 0;
  stemless.items.push_back(whole);
  stemless.pitch[99] = 40;
  EXPECT_TRUE(stemless.upper(false).empty()) << "a stemless chord in late-entry mode";
}

TEST(ReadingVoices, EqualReadingsAreKeptOnce) {
  // Seven columns of two stem-up eighths a hair apart over a stem-down whole note, and four
  // sixteenth rests after them. In the mode where the middle voice starts with the bar, each
  // column gives one of its two chords to the middle voice (2^7 ways); two of the rests must
  // complete the top voice, and the other two may fall in the middle voice in six ways, all
  // giving the same notes. So 128 readings, each kept once, in both ways of finding equals.
  Bar b;
  for (int k = 0; k < 7; ++k) {
    b.chord(40 * float(k), true, uint8_t(72 + k), F(1, 8));
    b.chord(40 * float(k) + 1, true, uint8_t(84 + k), F(1, 8));
  }
  b.chord(0, false, 48, F(1, 1));
  for (int r = 0; r < 4; ++r) {
    Item it;
    it.kind = notation::RestItem{false};
    it.dur = F(1, 16);
    it.x = 280 + 10 * float(r);
    b.items.push_back(it);
  }
  std::vector<const Item*> refs;
  for (const Item& it : b.items) refs.push_back(&it);
  auto exact = [](Frac len) { return len == Frac::make(1, 1); };
  auto hashed = upper::readings_with(refs, F(1, 1), exact, b.pitch, true, 5, upper::Duplicates::Hashed);
  auto scanned = upper::readings_with(refs, F(1, 1), exact, b.pitch, true, 5, upper::Duplicates::Scanned);
  ASSERT_EQ(hashed.size(), 128u);
  ASSERT_EQ(scanned.size(), hashed.size());
  for (std::size_t i = 0; i < hashed.size(); ++i) {
    EXPECT_EQ(hashed[i].length, scanned[i].length);
    EXPECT_EQ(hashed[i].notes, scanned[i].notes) << i;
  }
}

TEST(ReadingVoices, OnsetSumsThatDoNotFitAreNoReading) {
  // Two values whose sum has no 32-bit fraction: timing them must refuse, not round silently.
  std::vector<Item> items(3);
  PitchMap pitch;
  const uint32_t dens[] = {4294967291u, 4294967279u, 4};
  for (std::size_t n = 0; n < 3; ++n) {
    items[n].kind = notation::ChordItem{{n}};
    items[n].dur = Frac::make(1, dens[n]);
    items[n].x = 20 * float(n);
    pitch[n] = uint8_t(60 + n);
  }
  std::vector<const Item*> refs{&items[0], &items[1], &items[2]};
  EXPECT_FALSE(voice_events(refs, 0, std::nullopt, pitch, 5));
  Item later = items[2];
  later.x = 80;
  std::vector<const Item*> two{&items[2], &later};
  auto ok = voice_events(two, 0, std::nullopt, pitch, 5);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->length, F(1, 2));
}

TEST(ReadingVoices, HarmonicsReadAtHalfTheirValue) {
  std::vector<G> glyphs{G{0, 12, 120, 10, 0, Symbol::head(Head::HollowDiamond)},
                        G{40, 12, 120, 10, 0, Symbol::head(Head::Half)}};
  std::vector<Item> items(3);
  items[0].kind = notation::ChordItem{{0}};
  items[0].dur = F(1, 2);
  items[0].up = true;
  items[1].kind = notation::ChordItem{{1}};
  items[1].dur = F(1, 2);
  items[1].up = true;
  items[2] = items[0];
  items[2].up.reset();    // without a stem it is not a harmonic to halve
  Item mixed = items[0];  // a diamond and a plain head on one stem
  mixed.kind = notation::ChordItem{{0, 1}};
  items.push_back(mixed);
  Item quarter = items[0];  // a diamond quarter is read as printed
  quarter.dur = F(1, 4);
  items.push_back(quarter);
  auto q = as_quarters(items, glyphs);
  EXPECT_EQ(q[0].dur, F(1, 4));
  EXPECT_EQ(q[1].dur, F(1, 2));
  EXPECT_EQ(q[2].dur, F(1, 2));
  EXPECT_EQ(q[3].dur, F(1, 2));
  EXPECT_EQ(q[4].dur, F(1, 4));
}

TEST(ReadingVoices, PartialReadingOfABarThatDoesNotFill) {
  // Three quarters where a 4/4 bar was expected: one voice times them, cut at the bar.
  std::vector<Item> items(3);
  PitchMap pitch;
  for (std::size_t n = 0; n < 3; ++n) {
    items[n].kind = notation::ChordItem{{n}};
    items[n].dur = F(1, 4);
    items[n].x = 20 * float(n);
    items[n].up = true;
    pitch[n] = uint8_t(60 + n);
  }
  HeadPos pos = [](std::size_t h) { return notation::Point{float(h), 0}; };
  auto p = salvage(items, F(1, 1), pitch, 10, pos, {});
  ASSERT_TRUE(p);
  ASSERT_EQ(p->notes.size(), 3u);
  EXPECT_EQ(p->notes[2].onset, F(1, 2));
  EXPECT_EQ(read_short(*p), F(3, 4));
  EXPECT_FALSE(salvage({}, F(1, 1), pitch, 10, pos, {})) << "nothing to place";
  // The first piece of a bar cut by a line's end, its stems turning with the melody: one voice
  // of three quarters, not two voices both opening the bar.
  std::vector<Item> turning = items;
  turning[0].up = false;
  turning[1].up = false;
  auto t = salvage(turning, F(1, 1), pitch, 10, pos, {});
  ASSERT_TRUE(t);
  ASSERT_EQ(t->notes.size(), 3u);
  EXPECT_EQ(t->notes[1].onset, F(1, 4));
  EXPECT_EQ(t->notes[2].onset, F(1, 2));
  EXPECT_EQ(read_short(*t), F(3, 4));
}

TEST(ReadingVoices, LeftOutNotesTimedAgainstThePlacedNotes) {
  notation::MeasureMusic partial;
  partial.notes = {NoteEvent{60, F(0, 1), F(1, 4), 0}, NoteEvent{64, F(1, 2), F(1, 4), 0}};
  partial.heads = {{0.10f, 0.2f}, {0.30f, 0.2f}};
  const float tx = 0.01f;
  struct Case {
    const char* what;
    LeftOutHead head;
    Frac onset, dur;
  };
  const Case cases[] = {
      {"beside a placed note", {67, {0.105f, 0.18f}, false}, F(0, 1), F(1, 4)},
      {"in the gap before the next note", {65, {0.20f, 0.2f}, false}, F(1, 4), F(1, 4)},
      {"after every placed note", {69, {0.40f, 0.2f}, false}, F(3, 4), F(1, 4)},
      {"a small head before a note", {62, {0.28f, 0.2f}, true}, F(15, 32), F(1, 32)},
  };
  for (const Case& c : cases) {
    std::vector<LeftOutHead> heads{c.head};
    auto got = left_out_notes(heads, partial, F(1, 1), tx);
    ASSERT_EQ(got.size(), 1u) << c.what;
    EXPECT_EQ(got[0].onset, c.onset) << c.what;
    EXPECT_EQ(got[0].dur, c.dur) << c.what;
  }
  // Two small heads before one note end together at it.
  std::vector<LeftOutHead> two{{62, {0.26f, 0.2f}, true}, {63, {0.28f, 0.2f}, true}};
  auto got = left_out_notes(two, partial, F(1, 1), tx);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].onset, F(14, 32));
  EXPECT_EQ(got[1].onset, F(15, 32));
}
