// The metric ruler's click track on the synthetic output: it starts with the target ruler's
// rhythm, follows edits, stops when the ruler is left; the metronome gives way, and stays off
// when the click track then cannot start.
#include <gtest/gtest.h>

#include "client/src/notation_tools/ruler_playback.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/tests/audio_scripted_app.hpp"
#include "client/tests/audio_test_support.hpp"

namespace nt = client::notation_tools;
namespace mr = shared::metric_ruler;
namespace crdt = platform::crdt;
using client::audio::AudioBackend;
using client::audio::MetronomeDriver;
using client::audio::MetronomeMode;
using audio_test::ScriptedApp;
namespace rm = shared::room_messages;

namespace {

// The metronome is built on the synthetic output and keeps it, while the click track reads its
// backend from the playback context. A test can therefore take the device from the click track
// alone and leave the metronome able to run.
struct Rig {
  audio_test::ManualClock clock;
  ScriptedApp app;
  MetronomeDriver metronome{app, AudioBackend::Synthetic};
  crdt::Doc doc;
  client::sidecar::SidecarState state;
  nt::RulerArming armed;
  std::optional<std::string> last, closed;
  std::optional<client::tools::SelectedItem> selection;
  nt::RulerContext rulers{doc, state, "ana", armed, last, closed, &selection};
  nt::RulerPlayback playback;
  std::vector<std::string> toasts;
  nt::PlaybackContext c{rulers, AudioBackend::Synthetic, &metronome};
  Rig() {
    c.toast = [this](const std::string& t) { toasts.push_back(t); };
    // A fixed id lets tests name the ruler outright; it also means one ruler per rig, as a second
    // would get the same id.
    rulers.new_id = [] { return std::string("r1"); };
  }
};

TEST(RulerClickTrack, StartsFollowsAndStops) {
  Rig r;
  r.armed.custom = true;
  r.armed.config.num_beats = 2;
  r.armed.config.subdivision = mr::RulerSubdivision::Quarter;
  // Placing comes first because the rhythm edit below names no ruler: it works on the one just
  // placed.
  nt::place_metric_ruler(r.rulers, 0, std::nullopt, {0.1f, 0.5f}, 600);
  ASSERT_TRUE(nt::edit_metric_ruler_rhythm(r.rulers, mr::Rail::Top,
                                           nt::rhythm_edit::Place{{mr::NoteValue::Half, false, {}, false}}));
  EXPECT_TRUE(nt::toggle_metric_ruler_playback(r.playback, r.c));
  ASSERT_TRUE(r.playback.running());
  EXPECT_EQ(r.playback.playing_ruler, "r1");
  EXPECT_EQ(r.playback.player->timeline(), nt::metric_ruler_playback_timeline(r.rulers));
  // Taken before the edit, so the later comparison can tell a refreshed timeline from one left as
  // it was.
  const auto one_note = r.playback.player->timeline();
  // An edit is heard in the next frame.
  ASSERT_TRUE(nt::edit_metric_ruler_rhythm(r.rulers, mr::Rail::Top, nt::rhythm_edit::Clear{}));
  // The edit alone does not touch the player; this per-frame call brings the new rhythm to it.
  nt::metric_ruler_audio_frame(r.playback, r.c, true, true);
  ASSERT_TRUE(r.playback.running());
  EXPECT_NE(r.playback.player->timeline(), one_note);
  EXPECT_EQ(r.playback.player->timeline(), nt::metric_ruler_playback_timeline(r.rulers));
  // A selected ruler keeps it running under another tool; leaving both stops it.
  r.selection = client::tools::SelectedItem{client::tools::selected::MetricRuler{"r1"}};
  // The last argument turns false once another tool is active, so from here the selection alone
  // keeps the clicks going.
  nt::metric_ruler_audio_frame(r.playback, r.c, true, false);
  EXPECT_TRUE(r.playback.running());
  r.selection.reset();
  nt::metric_ruler_audio_frame(r.playback, r.c, true, false);
  EXPECT_FALSE(r.playback.running());
  EXPECT_FALSE(r.playback.playing_ruler);
  // The toggle stops a running click track.
  EXPECT_TRUE(nt::toggle_metric_ruler_playback(r.playback, r.c));
  // False is the answer to a stop here, but also to a failed start, which is why the tests check
  // the running state beside it.
  EXPECT_FALSE(nt::toggle_metric_ruler_playback(r.playback, r.c));
  EXPECT_FALSE(r.playback.running());
  EXPECT_TRUE(r.toasts.empty());
}

// The user hosts the room, so the metronome is their own and gives way by stopping, which the room
// is told. No ruler is placed, and the clicks are still expected to start.
TEST(RulerClickTrack, OwnMetronomeGivesWayAndStaysOffWhenTheClicksCannotStart) {
  Rig r;
  r.app.room = "R1";
  r.app.host = true;
  r.metronome.set_metronome_audience(shared::metronome::MetronomeAudience::Everyone);
  r.metronome.start_metronome();
  ASSERT_EQ(r.metronome.mode(), MetronomeMode::Running);
  // Counted after the metronome's start, so that its own message is left out and exactly one more,
  // the stop, may follow.
  const auto sent = r.app.states.size();
  EXPECT_TRUE(nt::toggle_metric_ruler_playback(r.playback, r.c));
  EXPECT_EQ(r.metronome.mode(), MetronomeMode::Stopped);
  ASSERT_EQ(r.app.states.size(), sent + 1);
  EXPECT_FALSE(r.app.states.back().running);
  // Without this the next toggle would stop the running clicks instead of trying to start them.
  r.playback.stop();

  // No output device: the toast; the metronome, which gave way, stays off, and the room heard
  // only that it stopped.
  r.metronome.start_metronome();
  // Counted again after the restart. A metronome that came back on after the failed start would
  // send a further message and break the count of one.
  const auto before = r.app.states.size();
  r.c.backend = AudioBackend::NoDevice;
  EXPECT_FALSE(nt::toggle_metric_ruler_playback(r.playback, r.c));
  EXPECT_FALSE(r.playback.running());
  // A failed start must leave no ruler marked as playing.
  EXPECT_FALSE(r.playback.playing_ruler);
  ASSERT_EQ(r.toasts.size(), 1u);
  EXPECT_EQ(r.toasts[0], "⚠️ No audio output device found. Check your system sound settings.");
  EXPECT_EQ(r.metronome.mode(), MetronomeMode::Stopped);
  ASSERT_EQ(r.app.states.size(), before + 1);
  EXPECT_FALSE(r.app.states.back().running);
}

// The room and user match what the guest's test sets on its app, and the same name is passed as
// the sender.
rm::MetronomeState host_state() {
  rm::MetronomeState s;
  s.room_code = "R1";
  s.user = "ben";
  s.running = true;
  s.bpm = 96;
  s.beats = 4;
  s.accent = true;
  s.audience = shared::metronome::MetronomeAudience::Everyone;
  return s;
}

// Here the user is a guest following the host's metronome. Giving way therefore mutes it on this
// device, recorded as a mute, rather than stopping it for the room.
TEST(RulerClickTrack, RoomMetronomeIsMutedAndStaysMutedWhenTheClicksCannotStart) {
  Rig r;
  r.app.room = "R1";
  r.app.host_user = "ben";
  r.metronome.ingest_metronome_state(host_state(), "ben");
  // Taking in the host's state is followed by a frame before the mode is checked as following.
  r.metronome.metronome_frame();
  ASSERT_EQ(r.metronome.mode(), MetronomeMode::Following);
  EXPECT_TRUE(nt::toggle_metric_ruler_playback(r.playback, r.c));
  EXPECT_EQ(r.metronome.mode(), MetronomeMode::Stopped);
  ASSERT_EQ(r.app.mutes.size(), 1u);
  EXPECT_TRUE(r.app.mutes.back().muted);
  r.playback.stop();
  // Stopping the clicks does not lift the mute they caused. The test undoes it by hand and syncs,
  // so that the second half starts from a metronome that is heard again.
  r.metronome.toggle_room_metronome_mute();
  r.metronome.sync_room_metronome();
  ASSERT_EQ(r.metronome.mode(), MetronomeMode::Following);

  // Read after the unmute, so anything that step recorded is already in the count and the failed
  // start must add exactly one mute.
  const auto mutes = r.app.mutes.size();
  r.c.backend = AudioBackend::NoDevice;
  EXPECT_FALSE(nt::toggle_metric_ruler_playback(r.playback, r.c));
  EXPECT_FALSE(r.playback.running());
  ASSERT_EQ(r.toasts.size(), 1u);
  EXPECT_EQ(r.toasts[0], "⚠️ No audio output device found. Check your system sound settings.");
  EXPECT_EQ(r.metronome.mode(), MetronomeMode::Stopped);
  ASSERT_EQ(r.app.mutes.size(), mutes + 1);
  EXPECT_TRUE(r.app.mutes.back().muted);
  EXPECT_TRUE(r.metronome.room().self_muted());
  // The next frames keep it silent: the mute holds.
  r.metronome.metronome_frame();
  EXPECT_EQ(r.metronome.mode(), MetronomeMode::Stopped);
}

}  // namespace
