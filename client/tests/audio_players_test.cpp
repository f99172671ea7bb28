// The ruler player and the score player on fake devices and the hand-moved synthetic clock, and
// the metronome glow's mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "client/src/audio/glow.hpp"
#include "client/src/audio/ruler_player.hpp"
#include "client/src/audio/score_player.hpp"
#include "client/tests/audio_test_support.hpp"
#include "shared/src/safety/lock_ext.hpp"
#include "shared/src/score_audio/score_synth.hpp"
#include "tests/support/eventually.hpp"

using namespace client::audio;
namespace ra = shared::ruler_audio;

namespace {

ra::AudioTimeline four_beats() {
  ra::AudioTimeline t;
  t.beats = 4;
  t.cycle_ms = 2000;
  for (std::uint32_t i = 0; i < 4; ++i)
    t.events.push_back({i * 500, i, 4, i == 0 ? ra::ClickPitch::WoodAccent : ra::ClickPitch::WoodTone});
  return t;
}

}  // namespace

TEST(RulerPlayer, SyntheticLoopKeepsTheGridAndThePhaseAcrossRetiming) {
  audio_test::ManualClock clock;
  auto p = RulerPlayer::start_with(AudioBackend::Synthetic, four_beats(), 120);
  ASSERT_TRUE(p) << p.error();
  RulerPlayer& player = **p;
  EXPECT_TRUE(player.is_synthetic());
  clock.advance(1.0);
  EXPECT_FLOAT_EQ(player.phase(), 0.5f);
  EXPECT_EQ(player.clock(), 48000);
  clock.advance(0.5);
  EXPECT_FLOAT_EQ(player.phase(), 0.75f);
  clock.advance(0.5);
  EXPECT_FLOAT_EQ(player.phase(), 0.0f);

  // Re-timed at 0.6 of the cycle from 120 to 60 bpm: the phase stays.
  clock.advance(1.2);
  EXPECT_NEAR(player.phase(), 0.6f, 1e-6);
  player.set_timeline(four_beats(), 60);
  EXPECT_NEAR(player.phase(), 0.6f, 1e-6);
  EXPECT_EQ(player.bpm(), 60);
  clock.advance(0.6);
  EXPECT_NEAR(player.phase(), 0.75f, 1e-6);
  EXPECT_EQ(player.timeline(), four_beats());
}

TEST(RulerPlayer, DeviceStreamGetsClicksOnEveryChannelAndFailuresHaveTheirTexts) {
  ScopedFakeHost fake;
  EXPECT_EQ(RulerPlayer::start_with(AudioBackend::Device, four_beats(), 120).error(), kNoOutputDevice);
  EXPECT_EQ(RulerPlayer::start_with(AudioBackend::NoDevice, four_beats(), 120).error(), kNoOutputDevice);
  fake.host.output = FakeDeviceSpec{};
  fake.host.output->build_error = "locked";
  EXPECT_EQ(RulerPlayer::start_with(AudioBackend::Device, four_beats(), 120).error(),
            "Failed to start the click track: locked");
  fake.host.output->build_error.reset();
  fake.host.output->play_error = "xrun";
  EXPECT_EQ(RulerPlayer::start_with(AudioBackend::Device, four_beats(), 120).error(),
            "Failed to play the click track: xrun");
  fake.host.output->play_error.reset();
  fake.host.output->config = StreamConfig{8000, 2, SampleFormat::I16};
  auto p = RulerPlayer::start_with(AudioBackend::Device, four_beats(), 120);
  ASSERT_TRUE(p) << p.error();
  FakeStream& s = fake.host.last();
  EXPECT_EQ(s.config.format, SampleFormat::F32);  // output is float whatever the device prefers
  // 8000 Hz, 120 bpm: a click every 4000 samples, each 320 samples long.
  const auto buf = s.render(8000);
  auto at = [&](std::size_t frame) { return buf[2 * frame]; };
  EXPECT_EQ(buf[2 * 5], buf[2 * 5 + 1]);
  EXPECT_NE(at(5), 0.0f);
  EXPECT_EQ(at(400), 0.0f);
  EXPECT_NE(at(4005), 0.0f);
  EXPECT_EQ((*p)->clock(), 8000);
  EXPECT_NEAR((*p)->phase(), 0.5f, 1e-6);
}

TEST(ScorePlayer, SyntheticStartPointSeeksAndPausedTimeDoesNotCount) {
  audio_test::ManualClock clock;
  const std::vector<ScoreNote> notes{{60, 0, 1, 4, 1}};  // a 16-second note at 60 bpm
  auto p = ScorePlayer::start_at(1, notes, 60, 0, 0.0f, 10.0f);
  ASSERT_TRUE(p) << p.error();
  ScorePlayer& player = **p;
  EXPECT_FLOAT_EQ(player.elapsed_secs(), 10.0f);
  ASSERT_TRUE(test_support::eventually([&] { return player.snapshot().samples.has_value(); }));
  EXPECT_EQ(player.snapshot().base, 480000u);
  // The next window is there too, so a second of wall time is a second of sound.
  ASSERT_TRUE(test_support::eventually([&] { return player.snapshot().held_end() > 480000u + 2 * 48000u; }));
  clock.advance(1.0);
  EXPECT_FLOAT_EQ(player.elapsed_secs(), 11.0f);
  player.pause();
  clock.advance(5.0);
  player.resume();
  EXPECT_FLOAT_EQ(player.elapsed_secs(), 11.0f);
  player.set_muted(true);
  clock.advance(0.25);
  EXPECT_FLOAT_EQ(player.elapsed_secs(), 11.25f);
  // Before the start point: lands on it.
  player.seek_secs(2.0f);
  EXPECT_FLOAT_EQ(player.elapsed_secs(), 10.0f);
}

TEST(ScorePlayer, ASyntheticSeekPastTheRenderedSoundWaitsThereInsteadOfFallingBack) {
  audio_test::ManualClock clock;
  const std::vector<ScoreNote> notes{{60, 0, 1, 30, 1}};  // two minutes of one note at 60 bpm
  auto p = ScorePlayer::start_at(1, notes, 60, 0, 0.0f, 0.0f);
  ASSERT_TRUE(p) << p.error();
  ScorePlayer& player = **p;
  // The renderer stays a bounded time ahead of the position, far short of the minute mark.
  ASSERT_TRUE(test_support::eventually([&] { return player.snapshot().held_end() > 10u * 48000u; }));
  ASSERT_LT(player.snapshot().held_end(), 60u * 48000u);
  player.seek_secs(60.0f);
  EXPECT_FLOAT_EQ(player.elapsed_secs(), 60.0f);
  // Once the sound there is rendered, the clock moves it on from the minute mark.
  ASSERT_TRUE(test_support::eventually([&] { return player.snapshot().held_end() > 62u * 48000u; }));
  clock.advance(1.0);
  EXPECT_FLOAT_EQ(player.elapsed_secs(), 61.0f);
}

// A new tempo is taken up by the running player from its playhead: the sound goes on with no gap,
// the held sound from there on is the passage at the new tempo, and the place keeps its note.
TEST(ScorePlayer, ANewTempoPlaysOnFromThePlayheadWithoutAGap) {
  audio_test::ManualClock clock;
  // Eight quarter notes, C4 up, at 60 bpm: a note a second.
  std::vector<ScoreNote> notes;
  for (std::uint32_t i = 0; i < 8; ++i) notes.push_back({std::uint8_t(60 + 2 * i), i, 4, 1, 4});
  auto p = ScorePlayer::start_at(1, notes, 60, 0, 8.0f, 0.0f);
  ASSERT_TRUE(p) << p.error();
  ScorePlayer& player = **p;
  ASSERT_TRUE(test_support::eventually([&] { return player.snapshot().held_end() >= 8u * 48000u; }));
  clock.advance(2.5);
  ASSERT_FLOAT_EQ(player.elapsed_secs(), 2.5f);
  // Twice as fast: the third note's middle is 1.25 s in; the passage now ends at 4 s.
  player.retime(120, 4.0f, 1.25f);
  EXPECT_FLOAT_EQ(player.elapsed_secs(), 1.25f);
  EXPECT_FALSE(player.is_finished());
  ASSERT_TRUE(test_support::eventually([&] { return !player.snapshot().retime; }));
  EXPECT_EQ(player.bpm(), 120);
  EXPECT_FLOAT_EQ(player.elapsed_secs(), 1.25f);
  ASSERT_TRUE(test_support::eventually([&] { return player.snapshot().finished; }));
  const PcmCursor c = player.snapshot();
  // The passage ends where the new tempo ends it (the last note's tail after), not at 8 s.
  EXPECT_LT(c.held_end(), 5u * 48000u);
  // Every eighth of a second from the playhead to the end sounds: no gap.
  for (std::uint64_t at = c.position; at + 6000 <= 4u * 48000u; at += 6000) {
    float peak = 0;
    for (std::uint64_t i = at; i < at + 6000; ++i) peak = std::max(peak, std::fabs((*c.samples)[i - c.base]));
    EXPECT_GT(peak, 0.01f) << "silent at " << double(at) / 48000.0 << " s";
  }
  // The sound held there is what a player started at the new tempo renders there.
  auto fresh = ScorePlayer::start_at(1, notes, 120, 0, 4.0f, 1.25f);
  ASSERT_TRUE(fresh) << fresh.error();
  ASSERT_TRUE(test_support::eventually([&] { return (*fresh)->snapshot().finished; }));
  EXPECT_EQ((*fresh)->snapshot().held_end(), c.held_end());
  const PcmCursor f = (*fresh)->snapshot();
  const std::uint64_t from = std::max(c.base, f.base);
  for (std::uint64_t i = from; i < from + 24000; i += 997)
    EXPECT_NEAR((*c.samples)[i - c.base], (*f.samples)[i - f.base], 1e-4f) << i;
  clock.advance(1.0);
  EXPECT_FLOAT_EQ(player.elapsed_secs(), 2.25f);
}

// Taking up a new tempo moves the playhead into the new sound by what played since the ask; a
// second tempo asked while the first one's sound was rendering goes on from the same place too,
// so quick clicks on the tempo never make the playback jump ahead.
TEST(ScorePlayer, TakingUpANewTempoKeepsThePlayheadWhereTheListenerIs) {
  const std::vector<float> first(24000, 0.5f);
  struct Case {
    const char* name;
    std::uint64_t position;        // the playhead in the sound before, when the first tempo goes in
    std::optional<Retime> newer;   // a tempo asked after it, still waiting
    std::uint64_t after;           // the playhead the listener then hears
  };
  const Retime taken{110, 40.0f, 1100, 900};
  const Case cases[] = {
      {"alone", 1000, std::nullopt, 1100 + 100},
      // Asked 50 frames after the first, at its place 1265 at its own tempo; 50 more played since.
      {"a newer tempo waiting", 1000, Retime{100, 44.0f, 1265, 950}, 1265 + 50},
      // More played than the first window holds: the playhead stops at its end.
      {"past the window", 900 + 30000, std::nullopt, 1100 + 24000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PcmCursor c;
    c.samples = std::vector<float>(48000, 0.0f);
    c.position = k.position;
    c.retime = k.newer ? k.newer : taken;
    const std::uint64_t heard = playhead(c);
    if (k.newer) {
      EXPECT_EQ(heard, k.after) << "what the listener hears before the first tempo goes in";
    }
    take_retime(c, taken, first, taken.at);
    EXPECT_EQ(c.base, taken.at);
    EXPECT_EQ(c.samples->size(), first.size());
    EXPECT_EQ(playhead(c), k.after);
    EXPECT_EQ(c.retime.has_value(), k.newer.has_value());
    if (!k.newer) continue;
    // 30 frames play; then the newer tempo's sound goes in from its own place.
    c.position += 30;
    EXPECT_EQ(playhead(c), k.after + 30);
    const Retime second = *c.retime;
    take_retime(c, second, first, second.at);
    EXPECT_FALSE(c.retime);
    EXPECT_EQ(c.position, k.after + 30);
  }
}

// A tempo asked before the passage's first sound exists (Play at a place, then a quick tempo
// click) goes on from the place sought: nothing had played, so the playhead does not jump ahead
// by the seek when the sound and then the new tempo go in.
TEST(ScorePlayer, ATempoAskedBeforeTheFirstSoundGoesOnFromThePlaceSought) {
  const std::uint64_t sought = 3 * 48000;
  PcmCursor c;
  c.pending_seek = sought;
  // At 60 beats a minute, 3 s in; the new tempo of 55 puts that beat at 3 × 60 / 55 s.
  const std::uint64_t at = sought * 60 / 55;
  c.retime = Retime{55, 40.0f, at, c.position};
  EXPECT_EQ(playhead(c), at) << "before any sound";
  take_first_window(c, std::vector<float>(24000, 0.5f), sought);
  c.base = sought;
  EXPECT_EQ(c.position, sought);
  EXPECT_EQ(playhead(c), at) << "the old tempo's sound in, the new tempo still waiting";
  c.position += 40;  // a little of it plays
  const Retime asked = *c.retime;
  take_retime(c, asked, std::vector<float>(24000, 0.5f), at);
  EXPECT_EQ(playhead(c), at + 40);
  EXPECT_FALSE(c.retime);
}

// A melody over chords of `voices` notes held a bar each, at a beat a quarter.
std::vector<ScoreNote> dense_passage(std::uint32_t beats, std::uint32_t voices) {
  std::vector<ScoreNote> notes;
  for (std::uint32_t i = 0; i < beats; ++i) {
    notes.push_back({std::uint8_t(60 + i % 12), i, 4, 1, 8});
    for (std::uint32_t v = 1; v < voices; ++v) notes.push_back({std::uint8_t(36 + (v * 5 + i) % 24), i, 4, 1, 1});
  }
  return notes;
}

// A new tempo on a passage dense enough that an 8 s window takes more than a second to render:
// the device, reading in real time from the tempo change on, never runs dry, the playhead
// moves on with the clock, and the sound it reads is the passage's.
TEST(ScorePlayer, ANewTempoOnADensePassageNeverLetsTheDeviceRunDry) {
  audio_test::ManualClock clock;
  // So many voices that rendering takes about a seventh of the sound's time in this build (timed
  // where every chord of a bar sounds): an 8 s window then takes over a second.
  const auto notes_of = [](std::uint32_t voices) { return dense_passage(64, voices); };
  const auto calibration = notes_of(8);
  const auto t0 = std::chrono::steady_clock::now();
  (void)shared::score_audio::render_window(calibration, 120, shared::score_audio::instrument_of(0), kSyntheticRate,
                                           8 * kSyntheticRate, 2 * kSyntheticRate);
  const double share = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 2.0;
  const auto voices = static_cast<std::uint32_t>(std::clamp(8.0 * 0.15 / std::max(share, 1e-6), 8.0, 400.0));
  // One run of three seconds from the tempo change: the steps the device found dry, and how far the
  // playhead moved.
  struct Run {
    int dry = 0, steps = 0;
    float moved = 0;
  };
  const auto run_once = [&]() -> std::optional<Run> {
    auto p = ScorePlayer::start_at(1, notes_of(voices), 120, 0, 32.0f, 0.0f);
    EXPECT_TRUE(p) << p.error();
    if (!p) return std::nullopt;
    ScorePlayer& player = **p;
    if (!test_support::eventually([&] { return player.snapshot().held_end() >= 24u * kSyntheticRate; },
                                  std::chrono::seconds(120)))
      return std::nullopt;
    clock.advance(2.0);
    player.advance_synthetic();
    // Slower, as a click on the tempo row asks it: the playhead's place at the new tempo.
    player.retime(100, 32.0f * 120 / 100, player.elapsed_secs() * 120 / 100);
    const float from = player.elapsed_secs();
    Run r;
    auto last = std::chrono::steady_clock::now();
    while (r.steps < 150) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const auto now = std::chrono::steady_clock::now();
      clock.advance(std::chrono::duration<double>(now - last).count());
      last = now;
      player.advance_synthetic();
      const PcmCursor c = player.snapshot();
      ++r.steps;
      if (!c.retime && !c.finished && c.position >= c.held_end()) ++r.dry;
    }
    r.moved = player.elapsed_secs() - from;
    return r;
  };
  // A machine busy with other work can hold the render thread back for a step; a player that
  // renders the whole new window before the device reads runs dry in every run, so a run with no
  // dry step is asked for in three.
  std::optional<Run> r;
  for (int attempt = 0; attempt < 3 && (!r || r->dry > 0); ++attempt) {
    r = run_once();
    ASSERT_TRUE(r) << "the player never held 24 s ahead";
  }
  EXPECT_EQ(r->dry, 0) << "of " << r->steps << " steps of 20 ms, with " << voices << " voices, rendering at "
                       << share * voices / 8.0 << " of real time, in each of three runs";
  // The playhead kept pace with the clock: three seconds on, give or take the steps' rounding.
  EXPECT_NEAR(r->moved, 3.0, 0.5);
}

// Notes the caller keeps are shared with the render thread, not copied, and sound as the same
// notes handed over by value do.
TEST(ScorePlayer, SharedNotesAreKeptByThePlayerAndSoundAsCopiedOnes) {
  audio_test::ManualClock clock;
  const std::vector<ScoreNote> notes{{60, 0, 1, 1, 4}, {64, 1, 4, 1, 4}};
  auto shared = std::make_shared<const std::vector<ScoreNote>>(notes);
  auto by_share = ScorePlayer::start_shared_at(1, shared, 120, 0, 1.0f, 0.0f);
  auto by_value = ScorePlayer::start_at(1, notes, 120, 0, 1.0f, 0.0f);
  ASSERT_TRUE(by_share && by_value);
  EXPECT_GE(shared.use_count(), 2) << "the player holds the caller's notes";
  ASSERT_TRUE(test_support::eventually(
      [&] { return (*by_share)->snapshot().finished && (*by_value)->snapshot().finished; }));
  EXPECT_EQ(*(*by_share)->snapshot().samples, *(*by_value)->snapshot().samples);
  by_share->reset();
  ASSERT_TRUE(test_support::eventually([&] { return shared.use_count() == 1; }))
      << "the render thread lets go of them when it ends";
}

TEST(ScorePlayer, PassagesEndWithTheirLastWindowAndPadToTheEnd) {
  audio_test::ManualClock clock;
  // An empty passage lasting 3 seconds.
  auto empty = ScorePlayer::start_at(1, {}, 90, 0, 3.0f, 0.0f);
  ASSERT_TRUE(empty);
  ASSERT_TRUE(test_support::eventually([&] { return (*empty)->snapshot().finished; }));
  EXPECT_EQ((*empty)->snapshot().samples->size(), 3u * 48000u);
  EXPECT_FALSE((*empty)->is_finished());
  clock.advance(3.0);
  EXPECT_FLOAT_EQ((*empty)->elapsed_secs(), 3.0f);
  EXPECT_TRUE((*empty)->is_finished());
  // Finished sound: a seek past the end lands on the end.
  (*empty)->seek_secs(99.0f);
  EXPECT_FLOAT_EQ((*empty)->elapsed_secs(), 3.0f);

  // A start past the notes with an end before it: the first window is empty and finished.
  auto past = ScorePlayer::start_at(1, {{60, 0, 1, 1, 4}}, 60, 0, 1.0f, 20.0f);
  ASSERT_TRUE(past);
  ASSERT_TRUE(test_support::eventually([&] { return (*past)->is_finished(); }));
  EXPECT_TRUE((*past)->snapshot().samples->empty());

  for (float bad : {-4.0f, std::nanf("")}) {
    auto p = ScorePlayer::start_at(1, {{60, 0, 1, 1, 4}}, 60, 0, 0.0f, bad);
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ((*p)->elapsed_secs(), 0.0f);
    ASSERT_TRUE(test_support::eventually([&] { return (*p)->snapshot().samples.has_value(); }));
    EXPECT_EQ((*p)->snapshot().base, 0u);
  }
}

TEST(ScorePlayer, HeldSoundStaysBoundedOverALongPassage) {
  audio_test::ManualClock clock;
  // Ten minutes of one long note (150 whole notes at 60 bpm).
  auto p = ScorePlayer::start_at(1, {{57, 0, 1, 150, 1}}, 60, 0, 0.0f, 0.0f);
  ASSERT_TRUE(p);
  ScorePlayer& player = **p;
  const auto bound = static_cast<std::size_t>((kAheadSecs + kBehindSecs + 8.5) * 48000);
  // The renderer stops ahead of the playhead.
  ASSERT_TRUE(test_support::eventually([&] { return player.snapshot().held_end() >= kAheadSecs * 48000; }));
  for (int step = 0; step < 60; ++step) {
    clock.advance(10.0);
    const float at = player.elapsed_secs();
    ASSERT_TRUE(test_support::eventually([&] {
      const PcmCursor c = player.snapshot();
      return c.finished || c.held_end() >= c.position + static_cast<std::uint64_t>(kAheadSecs * 48000);
    }));
    const PcmCursor c = player.snapshot();
    EXPECT_LE(c.samples->size(), bound) << "at " << at;
  }
  EXPECT_FLOAT_EQ(player.elapsed_secs(), 600.0f);
}

TEST(ScorePlayer, DeviceOutputWaitsForSoundAndMutesAndSingleNotesFinish) {
  ScopedFakeHost fake;
  EXPECT_EQ(ScorePlayer::start_at(2, {}, 60, 0, 1.0f, 0.0f).error(), kNoOutputDevice);
  EXPECT_EQ(ScorePlayer::play_single_note(7, 60, 0, 1.0f).error(), kNoOutputDevice);
  fake.host.output = FakeDeviceSpec{};
  fake.host.output->config = StreamConfig{8000, 1, SampleFormat::F32};
  auto p = ScorePlayer::play_single_note(0, 69, 0, 5.0f);
  ASSERT_TRUE(p) << p.error();
  ScorePlayer& player = **p;
  EXPECT_EQ(player.bpm(), 60);
  ASSERT_TRUE(test_support::eventually([&] { return player.snapshot().finished; }));
  const std::size_t len = player.snapshot().samples->size();
  EXPECT_EQ(len, std::size_t{(1500 + 400) * 8});  // the guitar (code 0) rings 0.4 s past its 1.5 s
  FakeStream& s = fake.host.last();
  auto buf = s.render(400);
  EXPECT_NE(buf[300], 0.0f);
  player.set_muted(true);
  buf = s.render(400);
  EXPECT_EQ(buf, std::vector<float>(400, 0.0f));
  EXPECT_FLOAT_EQ(player.elapsed_secs(), 0.1f);  // the position ran on while muted
  player.pause();
  (void)s.render(400);
  EXPECT_FLOAT_EQ(player.elapsed_secs(), 0.1f);
  player.resume();
  player.set_muted(false);
  (void)s.render(len);
  EXPECT_TRUE(player.is_finished());

  auto silent = ScorePlayer::play_single_note(0, 69, 0, 0.0f);
  ASSERT_TRUE(silent);
  ASSERT_TRUE(test_support::eventually([&] { return (*silent)->is_finished(); }));
}

TEST(MetronomeGlowMesh, AlphaThicknessAndCornerInsets) {
  using shared::metronome::MetronomeGlow;
  const GlowRect board{0, 0, 1000, 800};
  const MetronomeGlow all{0.75f, true, true, true, true};
  const auto m = glow_mesh(board, all, {10, 20, 30});
  ASSERT_EQ(m.vertices.size(), 16u);
  ASSERT_EQ(m.indices.size(), 24u);
  EXPECT_EQ(m.vertices[0].rgba, (std::array<std::uint8_t, 4>{10, 20, 30, 191}));
  // 0.503921568 × 255 is 128.4999998: alpha 128, not the single-precision product's 129.
  EXPECT_EQ(glow_mesh(board, MetronomeGlow{0.503921568f, true, true, true, true}, {10, 20, 30}).vertices[0].rgba[3], 128);
  EXPECT_EQ(m.vertices[2].rgba[3], 0);
  EXPECT_FLOAT_EQ(m.vertices[2].x, 24.0f);  // left band 24 points deep
  EXPECT_FLOAT_EQ(m.vertices[3].y, 24.0f);  // inset at the corner: top is lit
  EXPECT_EQ(std::vector<std::uint32_t>(m.indices.begin(), m.indices.begin() + 6),
            (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));

  // Only the sides lit: their inner edges run the full height.
  const auto sides = glow_mesh(board, MetronomeGlow{1.0f, true, true, false, false}, {0, 0, 0});
  ASSERT_EQ(sides.vertices.size(), 8u);
  EXPECT_FLOAT_EQ(sides.vertices[3].y, 0.0f);
  EXPECT_EQ(sides.vertices[0].rgba[3], 255);

  EXPECT_FLOAT_EQ(glow_thickness(GlowRect{0, 0, 1000, 30}), 15.0f);
  EXPECT_TRUE(glow_mesh(board, MetronomeGlow{}, {1, 2, 3}).vertices.empty());
  EXPECT_EQ(glow_mesh(board, MetronomeGlow{3.0f, true}, {1, 2, 3}).vertices[0].rgba[3], 255);
}

namespace {
// Runs in the death test's child: a fresh process, where no lock has been recovered yet. Each
// check that fails exits with its own code.
[[noreturn]] void fail_a_callback_of_each_kind() {
  ScopedFakeHost fake;
  fake.host.output = FakeDeviceSpec{};
  fake.host.output->config = StreamConfig{8000, 2, SampleFormat::F32};
  shared::safety::Mutex<int> buffers{0};
  auto target = find_output(fake.host, kScoreTexts);
  if (!target) std::exit(20);
  auto out = open_output(*target, kScoreTexts, [&](float* o, std::size_t frames, std::uint16_t channels) {
    auto g = buffers.lock_or_recover();
    ++*g;
    std::fill(o, o + frames * channels / 2, 0.5f);  // half the buffer written, then the failure
    if (*g == 1) throw std::runtime_error("the synthesiser failed");
    std::fill(o, o + frames * channels, 0.5f);
  });
  if (!out) std::exit(21);
  FakeStream& s = fake.host.last();
  const std::vector<float> failed = s.render(64);
  if (failed.size() != 128 || std::any_of(failed.begin(), failed.end(), [](float v) { return v != 0.0f; }))
    std::exit(22);
  if (!buffers.is_poisoned() || shared::safety::POISON_REPORTED.load()) std::exit(23);
  // The next buffer: the callback recovers its lock, finds the count as left and plays.
  const std::vector<float> next = s.render(64);
  if (next != std::vector<float>(128, 0.5f)) std::exit(24);
  if (*buffers.lock_or_recover() != 2) std::exit(25);

  // The microphone's road: a failed buffer is dropped, the following ones arrive.
  fake.host.input = FakeDeviceSpec{};
  shared::safety::Mutex<std::vector<float>> recorded;
  auto device = fake.host.default_input_device();
  auto in = build_mono_input(*device, StreamConfig{8000, 1, SampleFormat::F32}, [&](std::span<const float> x) {
    auto g = recorded.lock_or_recover();
    g->insert(g->end(), x.begin(), x.end());
    if (g->size() == 2) throw std::runtime_error("the level meter failed");
  });
  if (!in || !in->play()) std::exit(26);
  FakeStream& mic = fake.host.last();
  mic.feed(std::vector<float>{0.25f, 0.5f});
  mic.feed(std::vector<float>{0.75f});
  if (!recorded.is_poisoned() || *recorded.lock_or_recover() != std::vector<float>{0.25f, 0.5f, 0.75f})
    std::exit(27);
  std::exit(0);
}
}  // namespace

// A stream's callback that fails while holding a lock it shares with the user interface: the
// platform's callback road catches it, the buffer it left sounds as silence, the stream goes on,
// and the next holder of the lock takes the value as left with one recovery line for the run.
TEST(StreamCallbacks, AFailingCallbackSoundsSilenceAndItsLockIsRecoveredOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(fail_a_callback_of_each_kind(), testing::ExitedWithCode(0),
              testing::Eq(std::string(shared::safety::kRecoveryLine) + "\n"));
}
