// The followers of the listening page turner: how a strike fits an expected onset, the segment
// tracker's path and its turn decision, the cued follower's acceptance and display, the lit band,
// and the count-in's sound.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "shared/src/audio_tracker/alignment.hpp"
#include "shared/src/audio_tracker/cued.hpp"
#include "shared/src/audio_tracker/follow.hpp"
#include "shared/src/audio_tracker/session.hpp"
#include "shared/src/audio_tracker/sound_check.hpp"

namespace shared::audio_tracker {
namespace {

using alignment::AcousticTracker;
using alignment::match_cost;
using alignment::PassKind;
using anchors::ScoreEvent;
using anchors::ScoreSegment;
using anchors::SegmentExit;
using chord::Chord;
using onset::Observation;

Observation note(double t, float midi) { return {t, midi, 0.9f, {}}; }
Observation strum(double t, std::vector<std::uint8_t> notes) {
  return {t, static_cast<float>(notes.front()), 0.9f, Chord::from_notes(notes)};
}

TEST(MatchCost, NotesAndChordsAgainstExpectedOnsets) {
  struct Case {
    Observation heard;
    std::vector<std::uint8_t> expected;
    float cost;
    const char* what;
  };
  const Case cases[] = {
      {note(0, 60.4f), {60}, 0.0f, "0.4 semitone off"},
      {note(0, 72.3f), {60}, 0.35f, "12.3 semitones off: an octave error"},
      {note(0, 66.0f), {60}, 1.0f, "a tritone off"},
      {note(0, 60.0f), {}, 1.0f, "nothing expected"},
      {strum(0, {60, 64, 67}), {60, 64, 67, 71}, 0.0f, "C-E-G against C-E-G-B"},
      {strum(0, {60, 64, 67}), {60, 64}, 0.0f, "two of three heard notes found"},
      {strum(0, {60, 64, 67}), {60}, 0.0f, "the one expected note found"},
      {strum(0, {60, 64, 67}), {72, 76, 79}, 0.35f, "the same pitch classes an octave up"},
      {strum(0, {60, 64, 67}), {62, 65, 69}, 1.0f, "another chord"},
      {strum(0, {60, 64, 67}), {}, 1.0f, "nothing expected"},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(match_cost(c.heard, c.expected), c.cost) << c.what;
}

TEST(AlignmentPath, StepsWithAndWithoutAMatch) {
  alignment::Path p;
  for (int i = 0; i < 10; ++i) p = alignment::Path::step(p, alignment::Match{double(i), double(i), i >= 8}, 0.0f);
  EXPECT_EQ(p.pairs.size(), 8u) << "the oldest pairs drop";
  EXPECT_EQ(p.pairs.front().first, 2.0);
  EXPECT_EQ(p.streak, 10u);
  EXPECT_EQ(p.last_system_streak, 2u);
  const auto missed = alignment::Path::step(p, std::nullopt, 0.7f);
  EXPECT_EQ(missed.streak, 0u);
  EXPECT_EQ(missed.last_system_streak, 0u);
  EXPECT_FLOAT_EQ(missed.confidence, p.confidence * 0.7f);
  EXPECT_FLOAT_EQ(missed.cost, p.cost + 0.7f);
}

// Eight quarter notes, C4 up the scale; the last four in the page's last system.
ScoreSegment scale_segment(SegmentExit exit) {
  ScoreSegment s;
  s.exit = exit;
  s.next_page = 3;
  const std::uint8_t pitches[] = {60, 62, 64, 65, 67, 69, 71, 72};
  for (int i = 0; i < 8; ++i) s.events.push_back({{pitches[i]}, double(i), 1.0, std::uint64_t(1 + i / 4), i >= 4});
  s.total_beats = 8;
  return s;
}

TEST(AcousticTracker, FirstStrikeAndAnEntryFurtherIn) {
  AcousticTracker t(scale_segment(SegmentExit::LeavesPages), 1.0, 0.0, 0.82f);
  t.observe(note(0.0, 60));
  ASSERT_TRUE(t.columns[0]);
  EXPECT_FLOAT_EQ(t.columns[0]->cost, 0.0f);
  EXPECT_EQ(t.columns[0]->streak, 1u);
  EXPECT_FLOAT_EQ(t.columns[0]->confidence, 0.3f);
  EXPECT_FLOAT_EQ(t.start.cost, 0.5f);
  ASSERT_TRUE(t.position());
  EXPECT_EQ(t.position()->event, 0u);

  AcousticTracker fresh(scale_segment(SegmentExit::LeavesPages), 1.0, 0.0, 0.82f);
  fresh.observe(note(0.0, 69));  // event 5, entered at a flat 2.0
  ASSERT_TRUE(fresh.columns[5]);
  EXPECT_FLOAT_EQ(fresh.columns[5]->cost - fresh.start.cost, 1.5f);
  EXPECT_FALSE(fresh.position()) << "the start path stays cheaper";

  // A repeated note keeps the path on its event without losing its streak.
  t.observe(note(0.3, 60));
  EXPECT_EQ(t.position()->event, 0u);
  EXPECT_EQ(t.position()->streak, 1u);
}

TEST(AcousticTracker, TurnsOneBeatBeforeTheWrittenEnd) {
  // Played at 0.5 s a beat: the segment ends at 4.0 s, so with anticipation 1 the turn is due at
  // 3.5 s, once the last-system notes have been matched three in a row.
  AcousticTracker t(scale_segment(SegmentExit::LeavesPages), 1.0, 0.0, 0.82f);
  const std::uint8_t pitches[] = {60, 62, 64, 65, 67, 69, 71, 72};
  std::optional<double> turned;
  for (int step = 0; step <= 400 && !turned; ++step) {
    const double now = step * 0.01;
    const int i = static_cast<int>(std::floor(now / 0.5 + 1e-9));
    if (i < 8 && std::fabs(now - i * 0.5) < 0.005) t.observe(note(now, pitches[i]));
    const auto d = t.decide(now);
    if (d.kind == PassKind::Turn) {
      EXPECT_EQ(d.next_page, 3u);
      turned = now;
    }
  }
  ASSERT_TRUE(turned);
  EXPECT_NEAR(*turned, 3.5, 0.011);
  EXPECT_EQ(t.decide(5.0).kind, PassKind::Wait) << "a finished tracker waits";
}

TEST(AcousticTracker, NoTurnWithoutATempoOrFromAStaleMatch) {
  AcousticTracker t(scale_segment(SegmentExit::LeavesPages), 1.0, 0.0, 0.5f);
  for (int i = 0; i < 3; ++i) t.observe(note(0.5 * i, static_cast<float>(60 + 2 * i)));
  EXPECT_EQ(t.decide(10.0).kind, PassKind::Wait) << "not in the last system yet";
  AcousticTracker late(scale_segment(SegmentExit::LeavesPages), 1.0, 0.0, 0.5f);
  const std::uint8_t pitches[] = {60, 62, 64, 65, 67, 69, 71};
  for (int i = 0; i < 7; ++i) late.observe(note(0.5 * i, pitches[i]));
  EXPECT_EQ(late.decide(3.0 + 0.5 * 1.6).kind, PassKind::Wait) << "the last match is more than span + 0.5 beat old";
  // A segment that returns to the page advances on its last event.
  AcousticTracker back(scale_segment(SegmentExit::ReturnsToPages), 0.0, 0.0, 0.5f);
  const std::uint8_t all[] = {60, 62, 64, 65, 67, 69, 71, 72};
  for (int i = 0; i < 8; ++i) back.observe(note(0.5 * i, all[i]));
  EXPECT_EQ(back.decide(3.5).kind, PassKind::Advance);
}

TEST(Session, SetPageAgainResumesAfterTheTurnsDecided) {
  AcousticPageTurnConfig c;
  AcousticSession s(48000, c);
  EXPECT_EQ(s.chunk, 480u);
  anchors::TrackerScore score;
  score.page = 2;
  score.segments = {scale_segment(SegmentExit::ReturnsToPages), scale_segment(SegmentExit::LeavesPages),
                    scale_segment(SegmentExit::LeavesPages)};
  s.set_page(score);
  EXPECT_EQ(s.pass, 0u);
  s.turns_by_page[2] = 1;
  s.set_page(score);
  EXPECT_EQ(s.pass, 2u) << "the segment after the first that leaves the page";
  // Shown again once every pass of it was played: a second take, followed from the start.
  s.turns_by_page[2] = 5;
  s.set_page(score);
  EXPECT_EQ(s.pass, 0u);
  EXPECT_TRUE(s.tracker);
  EXPECT_TRUE(s.turns_by_page.empty());
  // A page of one pass turned once, then shown again: followed again, not left unfollowed.
  anchors::TrackerScore single;
  single.page = 0;
  single.segments = {scale_segment(SegmentExit::LeavesPages)};
  s.turns_by_page[0] = 1;
  s.set_page(single);
  EXPECT_EQ(s.pass, 0u);
  EXPECT_TRUE(s.tracker);
}

TEST(Config, Sanitised) {
  AcousticPageTurnConfig c;
  c.anticipation_beats = 7;
  c.min_confidence = 0.2f;
  c.instrument_pitch_range = {60, 60};
  const auto s = c.sanitized();
  EXPECT_EQ(s.anticipation_beats, 4.0f);
  EXPECT_EQ(s.min_confidence, 0.5f);
  EXPECT_EQ(s.instrument_pitch_range, (PitchRange{40, 88}));
  c.anticipation_beats = NAN;
  c.min_confidence = NAN;
  EXPECT_EQ(c.sanitized().anticipation_beats, 1.0f);
  EXPECT_EQ(c.sanitized().min_confidence, 0.82f);
}

// ---- the cued follower and its display ---------------------------------------------------------

anchors::CuedScore two_bars() {
  anchors::CuedScore s;
  const std::uint8_t pitches[] = {60, 62, 64, 65, 67, 69, 71, 72};
  for (int i = 0; i < 8; ++i) s.events.push_back({{pitches[i]}, double(i), 1.0, std::uint64_t(1 + i / 4), false});
  s.bars = {{0.0, 1}, {4.0, 2}};
  s.total_beats = 8;
  return s;
}

TEST(CuedFollower, CountInStrikesAreIgnoredAndAnExactFirstStrikeIsTaken) {
  // Cued at 10 s at 0.5 s a beat: a strike 0.3 beat early is the count-in's, 0.2 beat early counts.
  cued::CuedFollower early(two_bars(), 10.0, 0.5);
  early.observe(note(10.0 - 0.15, 60));
  EXPECT_FALSE(early.current);
  early.observe(note(10.0 - 0.1, 60));
  ASSERT_TRUE(early.current);
  EXPECT_EQ(*early.current, 0u);

  cued::CuedFollower f(two_bars(), 10.0, 0.5);
  f.observe(note(10.0, 60));
  ASSERT_TRUE(f.current);
  EXPECT_FLOAT_EQ(f.columns[0]->confidence, 0.3f);
  cued::CuedFollower octave(two_bars(), 10.0, 0.5);
  octave.observe(note(10.0, 72));
  EXPECT_FALSE(octave.current) << "a near match alone has confidence 0.13";
}

TEST(CuedFollower, AnOctaveAboveIsAcceptedFromTheThirdStrikeAndVotedAway) {
  cued::CuedFollower f(two_bars(), 10.0, 0.5);
  const std::uint8_t pitches[] = {60, 62, 64, 65, 67, 69, 71, 72};
  const float want[] = {0.13f, 0.13f + 0.87f * 0.13f, 0.13f + 0.87f * (0.13f + 0.87f * 0.13f)};
  for (int i = 0; i < 3; ++i) {
    f.observe(note(10.0 + 0.5 * i, pitches[i] + 12.0f));
    ASSERT_TRUE(f.columns[i]) << i;
    EXPECT_NEAR(f.columns[i]->confidence, want[i], 1e-5) << i;
  }
  ASSERT_TRUE(f.current) << "0.34 clears 0.3";
  EXPECT_EQ(*f.current, 2u);
  // Each accepted strike votes: the third strike cast the first vote, and the shift comes with the
  // fourth vote, at the sixth strike.
  const int shift_after[] = {0, 0, 12, 12};
  for (int i = 3; i < 7; ++i) {
    f.observe(note(10.0 + 0.5 * i, pitches[i] + 12.0f));
    EXPECT_EQ(f.octave_shift, shift_after[i - 3]) << "after strike " << i + 1;
  }
  EXPECT_EQ(f.octave_shift, 12) << "four of the last six votes say an octave up";
  EXPECT_EQ(*f.current, 6u);
}

TEST(CuedFollower, TempoMovesTowardsThePlayersWithinItsBounds) {
  cued::CuedFollower f(two_bars(), 10.0, 0.6);
  const std::uint8_t pitches[] = {60, 62, 64, 65, 67, 69, 71, 72};
  std::vector<double> tempi;
  for (int i = 0; i < 8; ++i) {
    f.observe(note(10.0 + 0.5 * i, pitches[i]));
    tempi.push_back(f.seconds_per_beat);
  }
  EXPECT_EQ(tempi[3], 0.6) << "fewer than four beats of history";
  EXPECT_NEAR(tempi[4], 0.6 + 0.3 * (0.5 - 0.6), 1e-9);
  EXPECT_NEAR(tempi[5], tempi[4] + 0.3 * (0.5 - tempi[4]), 1e-9);
  EXPECT_GE(tempi.back(), 0.6 / 1.35);
}

TEST(CuedFollower, LitPiecesAroundBeat4Point2) {
  cued::CuedFollower f(two_bars(), 0.0, 0.5);
  f.last_strike = 1.0;
  f.display = {{1.0, 4.2}};
  const auto lit = f.lit(1.0, 1.5, 0.5);
  ASSERT_EQ(lit.size(), 3u);
  const cued::LitPiece want[] = {{1, 0.675f, 1.0f, -1.5f, -0.2f}, {2, 0.0f, 0.05f, -0.2f, 0.0f}, {2, 0.05f, 0.175f, 0.0f, 0.5f}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lit[i].bar, want[i].bar);
    EXPECT_NEAR(lit[i].start_frac, want[i].start_frac, 1e-5);
    EXPECT_NEAR(lit[i].end_frac, want[i].end_frac, 1e-5);
    EXPECT_NEAR(lit[i].start_offset, want[i].start_offset, 1e-5);
    EXPECT_NEAR(lit[i].end_offset, want[i].end_offset, 1e-5);
  }
  EXPECT_FALSE(f.bar(5.1)) << "more than 4 s after the last strike";
}

TEST(CuedFollower, BeforeTheCueTheFirstBarShowsAndTheDisplayWaits) {
  cued::CuedFollower f(two_bars(), 2.0, 0.5);
  f.tick(1.0);
  EXPECT_FALSE(f.display);
  const auto bar = f.bar(1.0);
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->bar, 1u);
  EXPECT_EQ(bar->progress, 0.0f);
  // Waiting for the first match the target holds just before the first event, and the display,
  // which glides at most half a beat ahead of it, stops there however long the player waits.
  for (double t = 2.0; t < 4.0; t += 0.01) f.tick(t);
  ASSERT_TRUE(f.display);
  const double held = f.display->second;
  EXPECT_LE(held, 0.5 + 1e-9);
  for (double t = 4.0; t < 9.0; t += 0.01) f.tick(t);
  EXPECT_EQ(f.display->second, held);
  EXPECT_EQ(f.target(9.0), 0.0);
}

TEST(BandLight, Curve) {
  const std::pair<float, float> cases[] = {{0, 1}, {-0.75f, 0.5f}, {0.25f, 0.5f}, {-1.5f, 0}, {-3, 0}, {0.5f, 0}, {2, 0}};
  for (const auto& [x, want] : cases) EXPECT_FLOAT_EQ(highlight::band_light(x), want) << x;
}

// ---- the count-in -------------------------------------------------------------------------------

TEST(CountIn, LengthHitsAndNoise) {
  const auto clicks = count_in::render(48000, 0.5);
  EXPECT_EQ(clicks.size(), 91200u);
  // The snare's first sample: noise of seed 906908087 at index 0, scaled by 0.8.
  EXPECT_FLOAT_EQ(clicks[72000], static_cast<float>(0.8 * (2 * count_in::noise(906908087u, 0) - 1)));
  EXPECT_EQ(clicks[71999], 0.0f) << "the third tom and rim have died away before the snare";
  // The hash against the same arithmetic in Python's unbounded integers, masked to 32 bits:
  //   x=(s+i*0x9E3779B9)&M; x^=0x85EBCA6B; x^=x>>15; x=(x*0x2C1B3C6D)&M; x^=x>>12; x/4294967295
  struct Case {
    std::uint32_t seed, i;
    std::uint32_t x;
  };
  for (const Case& c : {Case{350450705u, 0, 0xe507fd15u}, Case{350450705u, 1, 0x4b31e1d2u},
                        Case{906908087u, 0, 0xce0d59d0u}, Case{906908087u, 9599, 0x37d3d20eu}})
    EXPECT_DOUBLE_EQ(count_in::noise(c.seed, c.i), c.x / 4294967295.0) << c.seed << " " << c.i;
}

}  // namespace
}  // namespace shared::audio_tracker
