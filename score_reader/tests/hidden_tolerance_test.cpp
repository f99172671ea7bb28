/*
 * Builds small pages by hand and checks which notes a rectangle laid over them yields, and what
 * happens to bars that could not be read. The helpers make bars and staves, two_systems joins them
 * into a page, and the tests overwrite single bars of it before calling
 * hidden_music_with_tolerance. That call returns a variant: index 0 holds the music and index 1
 * the refusal, so the tests assert the index before they take a value out. The last argument is
 * the tolerance level, which decides whether a refused bar stops the passage, plays its partial
 * reading or passes in silence. The last test checks bar_length by itself.
 */
#include "score_reader/src/hidden/hidden.hpp"

#include <gtest/gtest.h>

namespace score_reader::hidden {
namespace {

using notation::MeasureMusic;

Frac F(std::uint32_t n, std::uint32_t d) { return Frac::make(n, d); }

// The length is set independently of the notes, so a bar may be empty and still last a whole note,
// which is the default.
MeasureMusic music(std::vector<notation::NoteEvent> notes, Frac length = F(1, 1)) {
  MeasureMusic m;
  m.length = length;
  m.notes = std::move(notes);
  return m;
}

// A bar that was read: its music variant holds Ok, which lets tests reach inside with std::get<0>.
Measure read(std::uint64_t staff, float x0, float x1, MeasureMusic m) {
  Measure out;
  out.staff = staff;
  out.x0 = x0;
  out.x1 = x1;
  out.music = notation::Ok{std::move(m)};
  return out;
}

// A bar that was not read. The expected length and the partial reading are separate and optional,
// because the tolerance levels and bar_length treat a bar differently depending on which of them
// it has.
Measure refused(std::uint64_t staff, float x0, float x1, Unplayable why, std::optional<Frac> expected = std::nullopt,
                std::optional<MeasureMusic> partial = std::nullopt) {
  Measure out;
  out.staff = staff;
  out.x0 = x0;
  out.x1 = x1;
  out.music = notation::refusal(why);
  out.expected = expected;
  out.partial = std::move(partial);
  return out;
}

notation::Staff staff(float top, std::uint64_t system) {
  notation::Staff s;
  s.top = top;
  s.bottom = top + 0.04f;
  s.x0 = 0.1f;
  s.x1 = 0.9f;
  s.system = system;
  return s;
}

// Two systems of one staff each (tops 0.1 and 0.3), each of two bars.
PageNotation two_systems() {
  // Onsets count from the start of their own bar, not of the page. Pitches differ from note to
  // note, so a result shows which bars it came from.
  PageNotation p;
  p.staves = {staff(0.1f, 0), staff(0.3f, 1)};
  p.measures = {read(0, 0.1f, 0.5f, music({{60, F(0, 1), F(1, 2), 0}, {62, F(1, 2), F(1, 2), 0}})),
                read(0, 0.5f, 0.9f, music({{64, F(0, 1), F(1, 1), 0}})),
                read(1, 0.1f, 0.5f, music({{65, F(0, 1), F(1, 1), 0}})),
                read(1, 0.5f, 0.9f, music({{67, F(0, 1), F(1, 1), 0}}))};
  return p;
}

std::vector<std::tuple<std::uint8_t, Frac, Frac>> notes_of(const HiddenMusic& h) {
  std::vector<std::tuple<std::uint8_t, Frac, Frac>> out;
  for (const HiddenNote& n : h.notes) out.emplace_back(n.midi, n.onset, n.dur);
  return out;
}

TEST(HiddenMusic, OneSystemUnderTheRectangle) {
  const auto r = hidden_music_with_tolerance(two_systems(), {0.0f, 0.09f, 1.0f, 0.16f}, 0);
  ASSERT_EQ(r.index(), 0u);
  const HiddenMusic& h = std::get<0>(r);
  // Onsets are now counted from the start of the passage: 64 stood at 0 in the second bar and
  // moves to 1, the length of the first.
  EXPECT_EQ(notes_of(h), (std::vector<std::tuple<std::uint8_t, Frac, Frac>>{
                             {60, F(0, 1), F(1, 2)}, {62, F(1, 2), F(1, 2)}, {64, F(1, 1), F(1, 1)}}));
  EXPECT_EQ(h.staves, std::vector<std::uint64_t>{0});
  EXPECT_EQ(h.length, F(2, 1));
  EXPECT_EQ(h.bars_read, 2u);
  ASSERT_EQ(h.bar_starts.size(), 2u);
  EXPECT_EQ(h.bar_starts[1].onset, F(1, 1));
  EXPECT_FLOAT_EQ(h.bar_starts[1].x0, 0.5f);
  EXPECT_FLOAT_EQ(h.notes[0].x, 0.1f) << "no head recorded: the bar's left edge";
}

TEST(HiddenMusic, ChoosingSystemsAndMeasures) {
  // The lower half of the first staff and a little of the second: the first wins.
  auto first = hidden_music_with_tolerance(two_systems(), {0.0f, 0.12f, 1.0f, 0.29f}, 0);
  ASSERT_EQ(first.index(), 0u);
  EXPECT_EQ(std::get<0>(first).staves, std::vector<std::uint64_t>{0});
  // Both staves fully covered, all measures covered: both systems play, one after the other.
  auto both = hidden_music_with_tolerance(two_systems(), {0.0f, 0.09f, 1.0f, 0.35f}, 0);
  ASSERT_EQ(both.index(), 0u);
  EXPECT_EQ(std::get<0>(both).staves, (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(std::get<0>(both).length, F(4, 1));
  // Three bars of length 1 come before the last one, so its note at 0 lands on 3.
  EXPECT_EQ(std::get<0>(both).notes.back().onset, F(3, 1));
  // The same height but not every measure covered: only the chosen system (equal totals: the later).
  PageNotation exact = two_systems();  // binary fractions, so both totals are exactly equal
  // Both staves are now 0.0625 high and wholly inside the rectangle's height. Its right edge at
  // 0.6 covers only 0.1 of the second bar's 0.4, a quarter, so that bar drops out and one bar of
  // length 1 remains.
  exact.staves[0].top = 0.125f;
  exact.staves[0].bottom = 0.1875f;
  exact.staves[1].top = 0.375f;
  exact.staves[1].bottom = 0.4375f;
  auto part = hidden_music_with_tolerance(exact, {0.0f, 0.125f, 0.6f, 0.4375f}, 0);
  ASSERT_EQ(part.index(), 0u);
  EXPECT_EQ(std::get<0>(part).staves, std::vector<std::uint64_t>{1});
  EXPECT_EQ(std::get<0>(part).length, F(1, 1)) << "a bar covered over less than half is not taken";
  // Exactly half a bar's width is enough.
  auto half = hidden_music_with_tolerance(two_systems(), {0.0f, 0.09f, 0.7f, 0.16f}, 0);
  // The right edge at 0.7 covers 0.2 of the second bar's 0.4, so both bars count and the length is
  // 2.
  ASSERT_EQ(half.index(), 0u);
  EXPECT_EQ(std::get<0>(half).length, F(2, 1));
  // Nothing under it.
  EXPECT_EQ(hidden_music_with_tolerance(two_systems(), {0.0f, 0.6f, 1.0f, 0.7f}, 0).index(), 1u);
}

TEST(HiddenMusic, TolerancesAndRefusals) {
  // Pitch 72 occurs nowhere else on the page, so finding it proves the partial was played. Its
  // length of 1/4 also differs from the expected lengths in the cases, so the total tells which of
  // the two was used.
  const MeasureMusic partial = music({{72, F(0, 1), F(1, 4), 0}}, F(1, 4));
  struct Case {
    const char* what;
    Measure bar;
    std::uint8_t level;
    std::variant<Frac, Unplayable> result;  // the passage's length, or its refusal
    std::vector<std::uint8_t> pitches;
    std::vector<bool> unverified;  // `silent` of each unverified bar
  } cases[] = {
      {"empty at 0 is skipped", refused(0, 0.1f, 0.5f, Unplayable::Empty, F(1, 1)), 0, F(1, 1), {64}, {}},
      {"empty at 2 takes its time", refused(0, 0.1f, 0.5f, Unplayable::Empty, F(3, 4)), 2, F(7, 4), {64}, {}},
      {"any other refusal at 0",
       refused(0, 0.1f, 0.5f, Unplayable::Tuplet, F(1, 1), partial),
       0,
       Unplayable::Tuplet,
       {},
       {}},
      {"partial played at 1",
       refused(0, 0.1f, 0.5f, Unplayable::DoesNotFill, F(1, 2), partial),
       1,
       F(5, 4),
       {72, 64},
       {false}},
      {"partial passed over at 3",
       refused(0, 0.1f, 0.5f, Unplayable::DoesNotFill, F(1, 2), partial),
       3,
       F(5, 4),
       {64},
       {false}},
      {"a reason that bars the partial: silent at 1",
       refused(0, 0.1f, 0.5f, Unplayable::Tuplet, F(1, 2), partial),
       1,
       F(3, 2),
       {64},
       {true}},
      {"harmonic is silent at 1",
       refused(0, 0.1f, 0.5f, Unplayable::Harmonic, F(1, 2), partial),
       1,
       F(3, 2),
       {64},
       {true}},
      {"harmonic plays its partial at 2",
       refused(0, 0.1f, 0.5f, Unplayable::Harmonic, F(1, 2), partial),
       2,
       F(5, 4),
       {72, 64},
       {false}},
      {"no expected length at 1", refused(0, 0.1f, 0.5f, Unplayable::Tuplet), 1, Unplayable::Tuplet, {}, {}},
      {"no expected length at 2: the nearest bar's",
       refused(0, 0.1f, 0.5f, Unplayable::Tuplet),
       2,
       F(2, 1),
       {64},
       {true}},
  };
  // Each case replaces the first bar and keeps the second, which adds pitch 64 and a length of 1.
  // A silent bar with expected length 1/2 gives 3/2, while a bar with a usable partial gives 1/4 +
  // 1 = 5/4, even when level 3 leaves its notes out.
  for (const Case& c : cases) {
    PageNotation p = two_systems();
    p.measures[0] = c.bar;
    const auto r = hidden_music_with_tolerance(p, {0.0f, 0.09f, 1.0f, 0.16f}, c.level);
    if (const Unplayable* why = std::get_if<Unplayable>(&c.result)) {
      ASSERT_EQ(r.index(), 1u) << c.what;
      EXPECT_EQ(std::get<1>(r), *why) << c.what;
      continue;
    }
    ASSERT_EQ(r.index(), 0u) << c.what;
    const HiddenMusic& h = std::get<0>(r);
    EXPECT_EQ(h.length, std::get<Frac>(c.result)) << c.what;
    std::vector<std::uint8_t> pitches;
    for (const HiddenNote& n : h.notes) pitches.push_back(n.midi);
    EXPECT_EQ(pitches, c.pitches) << c.what;
    std::vector<bool> silent;
    for (const UnverifiedBar& u : h.unverified) silent.push_back(u.silent);
    EXPECT_EQ(silent, c.unverified) << c.what;
    // Only the second bar counts as read; a partial that was played does not raise the number.
    EXPECT_EQ(h.bars_read, 1u) << c.what;
  }
}

TEST(HiddenMusic, RefusedBarsAloneAreSilenceOnlyAtLevelTwo) {
  PageNotation p = two_systems();
  // The two reasons differ so that the refusal below shows which bar it came from.
  p.measures[0] = refused(0, 0.1f, 0.5f, Unplayable::UnreadNote, F(1, 1));
  p.measures[1] = refused(0, 0.5f, 0.9f, Unplayable::Tuplet, F(1, 1));
  const Rectangle r{0.0f, 0.09f, 1.0f, 0.16f};
  const auto at2 = hidden_music_with_tolerance(p, r, 2);
  ASSERT_EQ(at2.index(), 0u);
  EXPECT_TRUE(std::get<0>(at2).notes.empty());
  EXPECT_EQ(std::get<0>(at2).unverified.size(), 2u);
  EXPECT_EQ(std::get<0>(at2).length, F(2, 1));
  for (std::uint8_t level : {1, 3, 7}) {
    const auto r13 = hidden_music_with_tolerance(p, r, level);
    // The cast makes the level print as a number; a std::uint8_t would be streamed as a character.
    ASSERT_EQ(r13.index(), 1u) << int(level);
    EXPECT_EQ(std::get<1>(r13), Unplayable::UnreadNote) << "the first bar's reason";
  }
}

TEST(HiddenMusic, TiesAcrossBarsAndSystems) {
  PageNotation p = two_systems();
  // The whole note of bar 1 is tied into the first bar of the next system.
  std::get<0>(p.measures[1].music).music.tied_out = {{64, F(0, 1), F(1, 1), 0}};
  // The held 64 fills the first half of this bar and continues the tied whole note, giving one
  // note of 1 + 1/2 = 3/2 that starts at 1. The new note 65 starts at 2 + 1/2 = 5/2.
  MeasureMusic next = music({{65, F(1, 2), F(1, 2), 0}});
  next.held = {{64, F(0, 1), F(1, 2), 0}};
  p.measures[2] = read(1, 0.1f, 0.5f, next);
  // A held note with nothing before it starts a note of its own.
  MeasureMusic lone = music({}, F(1, 1));
  lone.held = {{50, F(0, 1), F(1, 4), 0}};
  // The recorded head gives the note's x of 0.12 in place of the bar's left edge at 0.1.
  lone.held_heads = {{0.12f, 0.11f}};
  p.measures[0] = read(0, 0.1f, 0.5f, lone);
  const auto r = hidden_music_with_tolerance(p, {0.0f, 0.09f, 1.0f, 0.35f}, 0);
  ASSERT_EQ(r.index(), 0u);
  const auto& h = std::get<0>(r);
  EXPECT_EQ(notes_of(h),
            (std::vector<std::tuple<std::uint8_t, Frac, Frac>>{
                {50, F(0, 1), F(1, 4)}, {64, F(1, 1), F(3, 2)}, {65, F(5, 2), F(1, 2)}, {67, F(3, 1), F(1, 1)}}));
  EXPECT_FLOAT_EQ(h.notes[0].x, 0.12f);
}

TEST(HiddenMusic, DrumBarsTakeTimeWithoutNotes) {
  PageNotation p = two_systems();
  // The bar keeps its notes 60 and 62, but once drums is set, even to an empty list, they are left
  // out. The bar still takes its length, so 64 stays at 1.
  std::get<0>(p.measures[0].music).music.written.drums = std::vector<std::tuple<float, float, symbols::Notehead>>{};
  const auto r = hidden_music_with_tolerance(p, {0.0f, 0.09f, 1.0f, 0.16f}, 0);
  ASSERT_EQ(r.index(), 0u);
  EXPECT_EQ(notes_of(std::get<0>(r)), (std::vector<std::tuple<std::uint8_t, Frac, Frac>>{{64, F(1, 1), F(1, 1)}}));
}

TEST(BarLength, TheNearestMeasureOfTheStaff) {
  PageNotation p;
  p.staves = {staff(0.1f, 0)};
  p.measures = {read(0, 0.2f, 0.4f, music({}, F(3, 4))), refused(0, 0.4f, 0.6f, Unplayable::Tuplet),
                read(0, 0.6f, 0.8f, music({}, F(1, 2)))};
  EXPECT_EQ(bar_length(p, p.measures[1]), F(3, 4)) << "both 0.2 away: the first";
  // The left edges are now 0.25 apart on one side and 0.15 on the other, so the later bar is
  // nearer.
  p.measures[1].x0 = 0.45f;
  EXPECT_EQ(bar_length(p, p.measures[1]), F(1, 2));
  // Sources are added from weakest to strongest without removing the earlier ones: a partial's
  // length beats a neighbour's, and the expected length beats both.
  p.measures[1].partial = music({}, F(1, 8));
  EXPECT_EQ(bar_length(p, p.measures[1]), F(1, 8));
  p.measures[1].expected = F(5, 8);
  EXPECT_EQ(bar_length(p, p.measures[1]), F(5, 8));
  PageNotation lone;
  // With no expected length, no partial and no other bar to borrow from, the result is an empty
  // optional.
  lone.measures = {refused(0, 0.1f, 0.5f, Unplayable::Tuplet)};
  EXPECT_FALSE(bar_length(lone, lone.measures[0]));
}

}  // namespace
}  // namespace score_reader::hidden
