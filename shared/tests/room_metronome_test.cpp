// The room metronome as one participant sees it.
#include "shared/src/metronome/room_metronome.hpp"

#include <gtest/gtest.h>

#include "shared/src/metronome_pulse/pulse_rules.hpp"

namespace {

using namespace shared::metronome;
namespace mp = shared::metronome_pulse;

// A running metronome heard by everyone, the state in which the corner mute is offered to others.
// Tests change single fields from here.
RoomMetronome host_state(std::string user = "ben") {
  RoomMetronome s;
  s.user = std::move(user);
  s.bpm = 96;
  s.beats = 3;
  s.running = true;
  s.sound = MetronomeSound::HighLow;
  s.accent = false;
  s.audience = MetronomeAudience::Everyone;
  return s;
}

TEST(RoomMetronome, PeerMutesStaySortedAndUnique) {
  RoomMetronomeTracker t;
  t.peer_muted("ben", true);
  t.peer_muted("ana", true);
  EXPECT_EQ(t.muted_by(), (std::vector<std::string>{"ana", "ben"}));
  t.peer_muted("ben", false);
  EXPECT_EQ(t.muted_by(), (std::vector<std::string>{"ana"}));
  t.peer_muted("ana", true);
  t.peer_muted("Zed", true);
  // The order is by byte value, so capital 'Z' comes before 'a'. Muting "ana" a second time adds
  // no second entry.
  EXPECT_EQ(t.muted_by(), (std::vector<std::string>{"Zed", "ana"}));
  t.clear_peer_mutes();
  EXPECT_TRUE(t.muted_by().empty());

  // An empty list gives no label at all, not an empty text.
  EXPECT_EQ(muted_by_label({}), std::nullopt);
  EXPECT_EQ(muted_by_label({"ana"}), "Muted by ana");
  EXPECT_EQ(muted_by_label({"ana", "ben"}), "Muted by ana, ben");
}

TEST(RoomMetronome, RoomConfigTakesTheHostsState) {
  RoomMetronomeTracker t;
  EXPECT_EQ(t.room_config(), std::nullopt);
  t.receive(host_state());
  auto c = t.room_config();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->bpm, 96);
  EXPECT_EQ(c->beats, 3);
  EXPECT_EQ(c->sound, MetronomeSound::HighLow);
  EXPECT_FALSE(c->accent);
  EXPECT_EQ(c->step, 5);
  EXPECT_EQ(c->ramp, TempoRamp{});
  EXPECT_TRUE(mp::is_off(c->pulse));

  // The limits are applied when the config is made: a tempo of 20 becomes 40, and 0 beats become
  // 1.
  RoomMetronome odd = host_state();
  odd.bpm = 20;
  odd.beats = 0;
  EXPECT_EQ(odd.config().bpm, 40);
  EXPECT_EQ(odd.config().beats, 1);
}

TEST(RoomMetronome, PulseOnlyFromTheStatesSender) {
  RoomMetronomeTracker t;
  t.receive(host_state("ben"));
  mp::PulseStrengtheningConfig p;
  p.gap_pattern = mp::gap::Periodic{0, 20};
  // The state came from "ben", so a pulse from "ana" must change nothing.
  t.receive_pulse("ana", p);
  EXPECT_TRUE(mp::is_off(t.room_config()->pulse));
  t.receive_pulse("ben", p);
  // Out-of-range numbers are brought into range on the way: {0, 20} comes out as {1, 8}. The pulse
  // is joined in by room_config(); the config of the stored state itself stays off.
  EXPECT_EQ(t.room_config()->pulse.gap_pattern, (mp::GapPattern{mp::gap::Periodic{1, 8}}));
  EXPECT_TRUE(mp::is_off(t.room()->config().pulse));
}

TEST(RoomMetronome, CornerMuteAndSelfMute) {
  RoomMetronomeTracker t;
  EXPECT_FALSE(t.corner_mute_shown("ana"));
  t.receive(host_state("ben"));
  EXPECT_TRUE(t.corner_mute_shown("ana"));
  EXPECT_FALSE(t.corner_mute_shown("ben"));
  RoomMetronome just_me = host_state("ben");
  just_me.audience = MetronomeAudience::JustMe;
  t.receive(just_me);
  EXPECT_FALSE(t.corner_mute_shown("ana"));

  // The participant's own mute outlasts a new running state but ends when the metronome stops, so
  // the next start is heard again.
  t.set_self_muted(true);
  t.receive(host_state("ben"));
  EXPECT_TRUE(t.self_muted());
  RoomMetronome stopped = host_state("ben");
  stopped.running = false;
  t.receive(stopped);
  EXPECT_FALSE(t.self_muted());
  EXPECT_FALSE(t.corner_mute_shown("ana"));

  // Fills the peer mutes, the pulse and the self mute first, so that clear() has something to
  // remove.
  t.peer_muted("cy", true);
  t.receive_pulse("ben", {});
  t.set_self_muted(true);
  t.clear();
  EXPECT_FALSE(t.room());
  EXPECT_FALSE(t.pulse());
  EXPECT_TRUE(t.muted_by().empty());
  EXPECT_FALSE(t.self_muted());
}

TEST(RoomMetronome, ReanchorDistanceOnTheCycle) {
  struct Case {
    std::uint64_t beat;
    std::uint32_t beats;
    float phase;
    bool want;
  };
  // The expected phase is (beat mod beats) / beats, and the distance is taken the short way round
  // the cycle. Beat 6 of 4 expects 0.5: 0.47 is 0.03 away and stays, 0.4 is 0.1 away and needs a
  // new anchor. Beat 8 expects 0, so 0.9 is also just 0.1 away. Zero beats behave as one, so beat
  // 5 expects 0.
  for (Case c : {Case{8, 4, 0.03f, false}, Case{8, 4, 0.9f, true}, Case{6, 4, 0.47f, false}, Case{6, 4, 0.4f, true},
                 Case{3, 4, 0.72f, false}, Case{5, 0, 0.5f, true}, Case{5, 0, 0.97f, false}})
    EXPECT_EQ(needs_reanchor_in_cycle(c.beat, c.beats, c.phase), c.want) << c.beat << " " << c.beats << " " << c.phase;
}

}  // namespace
