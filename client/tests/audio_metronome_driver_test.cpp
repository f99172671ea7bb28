// The live metronome against a scripted application: ramps, room leading and following, mutes,
// and which room states are followed at all.
#include <gtest/gtest.h>

#include "client/src/audio/metronome_driver.hpp"
#include "client/tests/audio_scripted_app.hpp"
#include "client/tests/audio_test_support.hpp"

using namespace client::audio;
using audio_test::ScriptedApp;
using shared::metronome::MetronomeAudience;
namespace rm = shared::room_messages;

namespace {

// Builds a running, four-beat state for everyone in room R1. With four beats, a beat_index that is
// a multiple of 4 falls on the first beat of a cycle. The user text is fixed to "ben"; who really
// sent the state is passed separately to ingest_metronome_state.
rm::MetronomeState host_state(std::uint16_t bpm, std::uint64_t beat_index, bool running = true) {
  rm::MetronomeState s;
  s.room_code = "R1";
  s.user = "ben";
  s.running = running;
  s.bpm = bpm;
  s.beats = 4;
  s.accent = true;
  s.audience = MetronomeAudience::Everyone;
  s.beat_index = beat_index;
  return s;
}

}  // namespace

TEST(MetronomeDriver, RampRaisesTheSentTempoEveryFourBarsAndLeavesTheSettings) {
  audio_test::ManualClock clock;
  ScriptedApp app;
  app.room = "R1";
  app.host = true;
  app.config.bpm = 100;
  app.config.ramp.enabled = true;
  app.config.ramp.stop_bpm = 120;
  app.config.ramp.every = shared::metronome::ramp_every::Bars{4};
  // Declared after the clock and the app, so it is destroyed before them.
  MetronomeDriver m(app, AudioBackend::Synthetic);
  m.set_metronome_audience(MetronomeAudience::Everyone);
  m.start_metronome();
  ASSERT_EQ(m.mode(), MetronomeMode::Running);
  EXPECT_EQ(app.ruler_stops, 1);
  // Both messages go out from the start itself, before any frame has run.
  EXPECT_EQ(app.sent, (std::vector<std::string>{"pulse", "state"}));
  // Sixteen bars of four beats at the slowest tempo, 100 bpm, take 38.4 s, well inside the 200 s
  // the frame limit allows. A step of 0.1 s is far shorter than a bar, so the loop cannot skip
  // past bar 16.
  for (int frame = 0; frame < 2000 && m.bars_played() < 16; ++frame) {
    clock.advance(0.1);
    m.metronome_frame();
  }
  ASSERT_EQ(m.bars_played(), 16u);
  EXPECT_EQ(app.states.back().bpm, 120);
  // 16 bars × 4 beats: the index counts beats from the start and does not reset when the ramp
  // changes the tempo.
  EXPECT_EQ(app.states.back().beat_index, 64u);
  EXPECT_EQ(app.config.bpm, 100);
  EXPECT_EQ(m.current_bpm(), 120);
  EXPECT_EQ(m.player()->bpm(), 120);
}

TEST(MetronomeDriver, JustMeSendsNothingAndEveryoneAnnouncesAtOnce) {
  audio_test::ManualClock clock;
  ScriptedApp app;
  app.room = "R1";
  app.host = true;
  MetronomeDriver m(app, AudioBackend::Synthetic);
  m.start_metronome();
  clock.advance(10.0);
  m.metronome_frame();
  EXPECT_TRUE(app.sent.empty());
  // No frame runs between this call and the checks, so the change of audience must itself do the
  // sending.
  m.set_metronome_audience(MetronomeAudience::Everyone);
  EXPECT_EQ(app.sent, (std::vector<std::string>{"pulse", "state"}));
  EXPECT_TRUE(app.states.back().running);
  // Back to just me: the room hears that it stopped.
  m.set_metronome_audience(MetronomeAudience::JustMe);
  EXPECT_FALSE(app.states.back().running);
}

TEST(MetronomeDriver, SoundChangesKeepTheLoopAndBeatChangesRestartIt) {
  audio_test::ManualClock clock;
  ScriptedApp app;
  MetronomeDriver m(app, AudioBackend::Synthetic);
  m.start_metronome();
  for (int i = 0; i < 40; ++i) {
    clock.advance(0.25);
    m.metronome_frame();
  }
  ASSERT_GT(m.bars_played(), 0u);
  RulerPlayer* before = m.player();
  auto c = app.config;
  c.sound = shared::metronome::MetronomeSound::HighLow;
  m.set_metronome_config(c);
  // The same player object shows the loop was not rebuilt, and the bar count survives with it.
  EXPECT_EQ(m.player(), before);
  EXPECT_GT(m.bars_played(), 0u);
  c.beats = 3;
  m.set_metronome_config(c);
  EXPECT_EQ(m.bars_played(), 0u);
  EXPECT_EQ(m.player()->timeline().beats, 3u);
  // One save for each set_metronome_config call so far, whether or not the loop restarted.
  EXPECT_EQ(app.saves, 2);
  // Head nods step the tempo only with head tempo on.
  app.nods = {shared::metronome::HeadGesture::HeadUp};
  m.metronome_frame();
  EXPECT_EQ(app.config.bpm, 80);
  c.head_tempo = true;
  m.set_metronome_config(c);
  app.nods = {shared::metronome::HeadGesture::HeadUp};
  m.metronome_frame();
  // One nod up adds 5 bpm. Unlike a ramp, it changes the stored setting.
  EXPECT_EQ(app.config.bpm, 85);
  EXPECT_TRUE(app.head_on);
}

TEST(MetronomeDriver, FollowsOnlyTheCurrentRoomsHostAndReanchorsOnADriftedCycleStart) {
  audio_test::ManualClock clock;
  ScriptedApp app;
  app.room = "R1";
  app.host_user = "ben";
  MetronomeDriver m(app, AudioBackend::Synthetic);
  // Another room, or a sender who is not the host (whatever its "user" text says): ignored.
  auto other_room = host_state(96, 0);
  other_room.room_code = "R2";
  m.ingest_metronome_state(other_room, "ben");
  // The state names "ben" as its user, but the sender argument is "eve", and that is what gets
  // compared with the host.
  m.ingest_metronome_state(host_state(96, 0), "eve");
  m.metronome_frame();
  EXPECT_EQ(m.mode(), MetronomeMode::Stopped);
  EXPECT_FALSE(m.room().room());

  m.ingest_metronome_state(host_state(96, 0), "ben");
  m.metronome_frame();
  ASSERT_EQ(m.mode(), MetronomeMode::Following);
  EXPECT_EQ(m.current_bpm(), 96);
  // 96 bpm, 4 beats: a 2.5 s cycle. 0.1 s off the host's cycle start (0.04 of it): kept.
  clock.advance(2.6);
  // Beat 4 starts the host's second cycle, so the host's phase is 0 while the local one is 0.1 /
  // 2.5.
  m.ingest_metronome_state(host_state(96, 4), "ben");
  EXPECT_NEAR(m.player()->phase(), 0.04f, 1e-5);
  // 0.5 s off (0.2 of the cycle): restarted in step with the host.
  clock.advance(2.9);
  // The earlier message left the local loop alone, so it has run 2.6 + 2.9 = 5.5 s: two cycles and
  // 0.5 s. Had that message re-anchored it, the drift here would be 0.4 s instead.
  m.ingest_metronome_state(host_state(96, 8), "ben");
  EXPECT_EQ(m.mode(), MetronomeMode::Following);
  EXPECT_NEAR(m.player()->phase(), 0.0f, 1e-6);

  // Starting one's own metronome silences the room's here and tells the room.
  m.start_metronome();
  EXPECT_EQ(m.mode(), MetronomeMode::Running);
  ASSERT_EQ(app.mutes.size(), 1u);
  EXPECT_TRUE(app.mutes[0].muted);
  EXPECT_TRUE(m.room().self_muted());
  m.stop_metronome();
  m.metronome_frame();
  EXPECT_EQ(m.mode(), MetronomeMode::Stopped);  // still muted
  // No new host state is ingested before the next frame, so following resumes from what the driver
  // already holds about the room.
  m.toggle_room_metronome_mute();
  m.metronome_frame();
  EXPECT_EQ(m.mode(), MetronomeMode::Following);
  EXPECT_FALSE(app.mutes.back().muted);

  // Leaving the room stops following.
  app.room.reset();
  // The driver learns that the room is gone by looking at the app during a frame; no message
  // announces it.
  m.metronome_frame();
  EXPECT_EQ(m.mode(), MetronomeMode::Stopped);
  EXPECT_FALSE(m.player());
}

TEST(MetronomeDriver, HostListsWhoMutedAndAFailedStartShowsAToast) {
  ScriptedApp app;
  app.room = "R1";
  app.host = true;
  MetronomeDriver m(app, AudioBackend::NoDevice);
  m.ingest_metronome_mute(rm::MetronomeMute{"R1", "cy", true}, "cy");
  // Sent for another room, so "dan" must not appear in the label.
  m.ingest_metronome_mute(rm::MetronomeMute{"R2", "dan", true}, "dan");
  EXPECT_EQ(m.metronome_muted_by_label(), "Muted by cy");
  m.start_metronome();
  // A failed start leaves the mode as it was, and the glow and pulse below stay off too.
  EXPECT_EQ(m.mode(), MetronomeMode::Stopped);
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_EQ(app.toasts[0], std::string("⚠️ ") + kNoOutputDevice);
  EXPECT_FALSE(m.metronome_glow_at(0.0f));
  EXPECT_EQ(m.metronome_pulse_status(), shared::metronome_pulse::PulseStatus::Off);
}
