// The metronome in a room, between two application objects on the room server: the host's
// metronome for everyone is followed by the others, and a guest's ruler clicks silence it for that
// guest alone and tell the room.
#include <gtest/gtest.h>

#include <thread>

#include "client/src/app/instrument_step.hpp"
#include "client/src/app/app_audio.hpp"
#include "tests/collab_sync/app_room_support.hpp"
#include "tests/support/room_server.hpp"

namespace rm = shared::room_messages;
using tests::support::RoomServer;
using namespace tests::app_room;

namespace {

// The server has taken in this many joins (so what it sends the room reaches them).
bool joined(const RoomServer& server, std::size_t n) {
  std::size_t joins = 0;
  for (const auto& m : server.received()) joins += std::holds_alternative<rm::JoinRoom>(m);
  return joins >= n;
}

}  // namespace

TEST(AppRoom, TheHostsMetronomeForEveryoneIsFollowedByTheOthers) {
  RoomServer server;
  Participant host("ann"), guest("bob");
  for (Participant* p : {&host, &guest}) {
    p->play_audio_headless();
    p->join(server, "ROOM79");
  }
  ASSERT_TRUE(frames_until({&host, &guest}, [&] {
    return host.connects() == 1 && guest.connects() == 1 && joined(server, 2);
  }));
  host.act_as_host();
  auto& ann = client::audio::metronome(*host.app);
  ann.set_metronome_audience(shared::metronome::MetronomeAudience::Everyone);
  ann.start_metronome();
  ASSERT_EQ(ann.mode(), client::audio::MetronomeMode::Running);
  auto& bob = client::audio::metronome(*guest.app);
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return bob.mode() == client::audio::MetronomeMode::Following; }))
      << "the guest plays the host's metronome in step";
  ASSERT_TRUE(bob.room().room());
  EXPECT_EQ(bob.room().room()->user, "ann");
  ann.stop_metronome();
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return bob.mode() == client::audio::MetronomeMode::Stopped; }))
      << "and stops when the host stops";
}

TEST(AppRoom, AGuestsRulerClicksSilenceTheHostsMetronomeForThatGuestAndTellTheRoom) {
  RoomServer server;
  Participant host("ann"), guest("bob");
  for (Participant* p : {&host, &guest}) {
    p->play_audio_headless();
    p->join(server, "ROOM80");
  }
  ASSERT_TRUE(frames_until({&host, &guest}, [&] {
    return host.connects() == 1 && guest.connects() == 1 && joined(server, 2);
  }));
  host.act_as_host();
  auto& ann = client::audio::metronome(*host.app);
  ann.set_metronome_audience(shared::metronome::MetronomeAudience::Everyone);
  ann.start_metronome();
  auto& bob = client::audio::metronome(*guest.app);
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return bob.mode() == client::audio::MetronomeMode::Following; }));
  auto mutes_from_bob = [&] {
    std::vector<bool> out;
    for (const auto& m : server.received())
      if (const auto* mute = std::get_if<rm::MetronomeMute>(&m); mute && mute->user == "bob") out.push_back(mute->muted);
    return out;
  };
  ASSERT_TRUE(mutes_from_bob().empty());
  // The guest plays a ruler's click track: the room's metronome goes quiet for the guest alone.
  ASSERT_TRUE(client::app::toggle_ruler_playback(*guest.app));
  EXPECT_EQ(bob.mode(), client::audio::MetronomeMode::Stopped);
  EXPECT_TRUE(bob.room().self_muted());
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return !mutes_from_bob().empty(); })) << "the room is told";
  EXPECT_EQ(mutes_from_bob(), std::vector<bool>{true});
  EXPECT_EQ(ann.mode(), client::audio::MetronomeMode::Running) << "the host's own metronome plays on";
}
