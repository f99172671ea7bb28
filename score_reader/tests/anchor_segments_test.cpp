#include "score_reader/src/acoustic_anchor/anchor.hpp"

#include <gtest/gtest.h>

namespace score_reader::acoustic_anchor {
namespace {

using notation::Measure;
using notation::MeasureMusic;

Frac F(std::uint32_t n, std::uint32_t d) { return Frac::make(n, d); }

// One note event at `onset` (whole notes) of pitch `midi`.
notation::NoteEvent note(std::uint8_t midi, Frac onset, Frac dur = F(1, 4)) { return {midi, onset, dur, 0}; }

Measure bar(std::uint64_t staff, float x0, float x1, std::vector<notation::NoteEvent> notes,
            std::optional<Frac> length = F(1, 1), std::optional<symbols::Clef> clef = symbols::Clef::G) {
  Measure m;
  m.staff = staff;
  m.x0 = x0;
  m.x1 = x1;
  m.clef = clef;
  MeasureMusic music;
  music.length = length.value_or(F(0, 1));
  music.notes = std::move(notes);
  if (length) {
    m.music = notation::Ok{music};
  } else {
    m.music = notation::refusal(notation::Unplayable::Tuplet);  // no length known
  }
  return m;
}

// A page of `systems` systems of one staff each, `per_system` bars each, every bar holding one
// quarter note whose pitch is 60 + its written index.
PageNotation page(std::uint64_t systems, std::uint64_t per_system, std::uint8_t first_pitch = 60) {
  PageNotation p;
  std::uint8_t pitch = first_pitch;
  for (std::uint64_t s = 0; s < systems; ++s) {
    notation::Staff st;
    st.system = s;
    p.staves.push_back(st);
    for (std::uint64_t b = 0; b < per_system; ++b) {
      const float x0 = 0.1f + 0.8f * float(b) / float(per_system);
      p.measures.push_back(bar(s, x0, x0 + 0.8f / float(per_system), {note(pitch++, F(0, 1))}));
    }
  }
  return p;
}

std::vector<std::uint8_t> pitches(const AnchorSegment& s) {
  std::vector<std::uint8_t> out;
  for (const AnchorEvent& e : s.events)
    for (const AnchorNote& n : e.notes) out.push_back(n.midi);
  return out;
}

TEST(BarEvents, SamePitchOnTwoStavesIsOneNote) {
  PageNotation p;
  p.staves = {notation::Staff{}, notation::Staff{}};
  p.measures = {
      bar(0, 0.1f, 0.9f, {note(64, F(0, 1)), note(60, F(0, 1)), note(67, F(1, 4))}),
      bar(1, 0.1f, 0.9f, {note(60, F(0, 1)), note(67, F(0, 1)), note(67, F(1, 2))}, F(1, 1), symbols::Clef::F)};
  const auto bars = play_order::written_bars({p});
  ASSERT_EQ(bars.size(), 1u);
  std::vector<AnchorEvent> events;
  bar_events(p.measures, bars[0], events, 8.0);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].time, 8.0);
  EXPECT_EQ(events[0].notes, (std::vector<AnchorNote>{{true, 60}, {true, 64}, {false, 67}}))
      << "60 once, from the treble staff met first after sorting";
  EXPECT_EQ(events[1].time, 9.0);
  EXPECT_EQ(events[1].notes, (std::vector<AnchorNote>{{true, 67}}));
  EXPECT_EQ(events[2].time, 10.0) << "the same pitch a quarter later is a new event";
}

TEST(BarEvents, EventsNeverSpanTwoBars) {
  // A zero-length bar between two bars: its notes at the same time as the next bar's stay apart.
  PageNotation p = page(1, 3);
  p.measures[1] = bar(0, p.measures[1].x0, p.measures[1].x1, {note(70, F(0, 1))}, F(0, 1));
  p.measures[2].music = notation::Ok{[] {
    MeasureMusic m;
    m.length = F(1, 1);
    m.notes = {note(70, F(0, 1))};
    return m;
  }()};
  const auto run = play_run_from({p}, 0);
  ASSERT_TRUE(run);
  ASSERT_EQ(run->first.events.size(), 3u);
  EXPECT_EQ(run->first.events[1].time, run->first.events[2].time);
  EXPECT_EQ(run->first.events[1].bar, 1u);
  EXPECT_EQ(run->first.events[2].bar, 2u);
  EXPECT_EQ(run->first.events[1].duration, 0.0);
}

TEST(PlayRunFrom, ARunInsideARepeatPlaysItsRemainingPasses) {
  PageNotation p = page(1, 4);
  p.form.repeats = {{0, 0.3f, true, false}, {0, 0.7f, false, true}};  // bars 1 and 2 repeat
  const auto run = play_run_from({p}, 2);
  ASSERT_TRUE(run);
  EXPECT_EQ(pitches(run->first), (std::vector<std::uint8_t>{62, 61, 62, 63}));
  std::vector<std::pair<double, std::uint64_t>> times;
  for (const auto& [t, ref] : run->second) times.push_back({t, ref.bar});
  EXPECT_EQ(times, (std::vector<std::pair<double, std::uint64_t>>{{0, 2}, {4, 1}, {8, 2}, {12, 3}}));
  EXPECT_EQ(run->first.length, 16.0);
  EXPECT_EQ(run->first.next, Next::Ends);
  EXPECT_EQ(run->first.events.back().duration, 4.0) << "the last event lasts to the run's end";
  EXPECT_FALSE(play_run_from({p}, 4)) << "no such bar";
}

TEST(PlayRunFrom, BarsWithoutALengthCountThreeQuarters) {
  PageNotation p = page(1, 3);
  for (Measure& m : p.measures) m = bar(0, m.x0, m.x1, {}, std::nullopt);
  const auto run = play_run_from({p}, 0);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->first.length, 9.0);
  EXPECT_EQ(run->second.back().first, 6.0);
  // A bar without a length after one of a whole note lasts a whole note too.
  p.measures[0] = bar(0, p.measures[0].x0, p.measures[0].x1, {note(60, F(0, 1))});
  EXPECT_EQ(play_run_from({p}, 0)->first.length, 12.0);
}

TEST(StandAnchors, ADaCapoBackToAnEarlierPageMakesTwoSegments) {
  // Pages A, B, C of one system of two bars; a D.C. at the end of C goes back to A.
  std::vector<PageNotation> pages = {page(1, 2, 60), page(1, 2, 70), page(1, 2, 80)};
  pages[2].form.jumps = {{0, 0.8f, 0.88f, notation::DaCapo{notation::Until::End}}};
  const auto stand = stand_anchor_sequence(pages, {1, 2});
  EXPECT_EQ(stand.page, 2u);
  ASSERT_EQ(stand.segments.size(), 2u);
  EXPECT_EQ(pitches(stand.segments[0]), (std::vector<std::uint8_t>{70, 71, 80, 81}));
  EXPECT_EQ(stand.segments[0].next, Next::Leaves);
  EXPECT_EQ(stand.segments[0].next_page, 0u);
  EXPECT_EQ(stand.segments[0].length, 16.0);
  EXPECT_EQ(pitches(stand.segments[1]), (std::vector<std::uint8_t>{70, 71, 80, 81}));
  EXPECT_EQ(stand.segments[1].next, Next::Ends);
  EXPECT_EQ(stand.segments[1].events.front().time, 0.0) << "each segment has its own time";
  EXPECT_EQ(stand_anchor_sequence(pages, {}).page, 0u);
  EXPECT_TRUE(stand_anchor_sequence(pages, {}).segments.empty());
}

TEST(PageTurnAnchors, TheLastTwoSystemsOfThePage) {
  PageNotation p = page(3, 2);
  // The page's last system repeats back to the system before it.
  p.form.repeats = {{1, 0.1f, true, false}, {2, 0.9f, false, true}};
  const std::vector<PageNotation> pages = {p, page(1, 2, 90)};
  const auto turn = page_turn_anchor_sequence(pages, 0);
  EXPECT_EQ(turn.page, 0u);
  ASSERT_EQ(turn.segments.size(), 1u);
  EXPECT_EQ(pitches(turn.segments[0]), (std::vector<std::uint8_t>{62, 63, 64, 65, 62, 63, 64, 65}));
  EXPECT_EQ(turn.segments[0].next, Next::Leaves);
  EXPECT_EQ(turn.segments[0].next_page, 1u);
  std::vector<bool> last;
  for (const AnchorEvent& e : turn.segments[0].events) last.push_back(e.last_system);
  EXPECT_EQ(last, (std::vector<bool>{false, false, false, false, false, false, true, true}));

  // A single system is used alone; a repeat back within the page ends nothing early.
  const auto single = page_turn_anchor_sequence({page(1, 2), page(1, 1, 90)}, 0);
  ASSERT_EQ(single.segments.size(), 1u);
  EXPECT_EQ(pitches(single.segments[0]), (std::vector<std::uint8_t>{60, 61}));
  // A page without bars gives no segments.
  const auto none = page_turn_anchor_sequence({page(1, 2), PageNotation{}}, 1);
  EXPECT_EQ(none.page, 1u);
  EXPECT_TRUE(none.segments.empty());
}

TEST(PageTurnAnchors, ARepeatToAnEarlierSystemOfThePageStays) {
  // Three systems; the last repeats back to the first, which is not among the last two.
  PageNotation p = page(3, 1);
  p.form.repeats = {{2, 0.9f, false, true}};
  const auto turn = page_turn_anchor_sequence({p}, 0);
  ASSERT_EQ(turn.segments.size(), 2u);
  EXPECT_EQ(pitches(turn.segments[0]), (std::vector<std::uint8_t>{61, 62}));
  EXPECT_EQ(turn.segments[0].next, Next::Stays);
  EXPECT_EQ(turn.segments[0].next_page, 0u);
  EXPECT_EQ(turn.segments[1].next, Next::Ends);
  // Mid-system end: the closing events of the last system are marked back to its first event.
  std::vector<bool> last;
  for (const AnchorEvent& e : turn.segments[0].events) last.push_back(e.last_system);
  EXPECT_EQ(last, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace score_reader::acoustic_anchor
