// The metronome and chords in a room, between two application objects on the room server: the
// host's metronome for everyone is followed by the others, a guest's ruler clicks silence it for
// that guest alone and tell the room, a chord the host plays to the room sounds for the guests, and
// the presenter's page layout is sent and followed.
#include <gtest/gtest.h>

#include <thread>

#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/practice_calls.hpp"
#include "tests/collab_sync/app_room_support.hpp"
#include "tests/support/room_server.hpp"

namespace rm = shared::room_messages;
using tests::support::RoomServer;
using namespace tests::app_room;

namespace {

}  // namespace

TEST(AppRoom, TheHostsMetronomeForEveryoneIsFollowedByTheOthers) {
  RoomServer server;
  Participant host("ann"), guest("bob");
  ASSERT_TRUE(join_both(server, host, guest, "ROOM79"));
  host.act_as_host();
  auto& ann = client::app::practice_calls::metronome(*host.app);
  ann.set_metronome_audience(shared::metronome::MetronomeAudience::Everyone);
  ann.start_metronome();
  ASSERT_EQ(ann.mode(), client::audio::MetronomeMode::Running);
  auto& bob = client::app::practice_calls::metronome(*guest.app);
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
  ASSERT_TRUE(join_both(server, host, guest, "ROOM80"));
  host.act_as_host();
  auto& ann = client::app::practice_calls::metronome(*host.app);
  ann.set_metronome_audience(shared::metronome::MetronomeAudience::Everyone);
  ann.start_metronome();
  auto& bob = client::app::practice_calls::metronome(*guest.app);
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return bob.mode() == client::audio::MetronomeMode::Following; }));
  auto mutes_from_bob = [&] {
    std::vector<bool> out;
    for (const auto& m : server.received())
      if (const auto* mute = std::get_if<rm::MetronomeMute>(&m); mute && mute->user == "bob") out.push_back(mute->muted);
    return out;
  };
  ASSERT_TRUE(mutes_from_bob().empty());
  // The guest plays a ruler's click track: the room's metronome goes quiet for the guest alone.
  ASSERT_TRUE(client::instrument_steps::toggle_ruler_playback(client::app::instrument_calls::deps(*guest.app)));
  EXPECT_EQ(bob.mode(), client::audio::MetronomeMode::Stopped);
  EXPECT_TRUE(bob.room().self_muted());
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return !mutes_from_bob().empty(); })) << "the room is told";
  EXPECT_EQ(mutes_from_bob(), std::vector<bool>{true});
  EXPECT_EQ(ann.mode(), client::audio::MetronomeMode::Running) << "the host's own metronome plays on";
}

TEST(AppRoom, AChordPlayedToTheRoomReachesTheOthersFromHostOrGuestAndTheHostPlaysNoneSentToIt) {
  RoomServer server;
  Participant host("ann"), guest("bob");
  ASSERT_TRUE(join_both(server, host, guest, "ROOM81"));
  host.act_as_host();
  ASSERT_FALSE(guest.chord_sounds());
  host.play_chord("c1");
  EXPECT_TRUE(host.chord_sounds()) << "to the room and this device";
  auto auditions_from = [&](const std::string& user) {
    std::size_t n = 0;
    for (const auto& m : server.received())
      if (const auto* a = std::get_if<rm::ChordAudition>(&m); a && a->sender == user) ++n;
    return n;
  };
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return auditions_from("ann") == 1; }));
  EXPECT_TRUE(frames_until({&host, &guest}, [&] { return guest.chord_sounds(); }))
      << "the guest hears the host's chord";

  // A guest's chord goes to the room as well; the room's host plays none that reach it.
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return !host.chord_sounds() && !guest.chord_sounds(); }));
  guest.play_chord("c2");
  EXPECT_TRUE(guest.chord_sounds());
  EXPECT_TRUE(frames_until({&host, &guest}, [&] { return auditions_from("bob") == 1; })) << "the room is sent it";
  for (int i = 0; i < 30; ++i) {
    host.frame();
    guest.frame();
  }
  EXPECT_EQ(auditions_from("bob"), 1u);
  EXPECT_FALSE(host.chord_sounds());
}

TEST(AppRoom, ThePresentersTwoPageLayoutIsSentAndTheFollowersShowIt) {
  RoomServer server;
  Participant host("ann"), guest("bob");
  ASSERT_TRUE(join_both(server, host, guest, "ROOM82"));
  auto layouts_from = [&](const std::string& user) {
    std::vector<bool> two;
    for (const auto& m : server.received())
      if (const auto* l = std::get_if<rm::PageLayout>(&m); l && l->user == user) two.push_back(l->is_two_page);
    return two;
  };
  // Everyone tells the room the layout it shows, supporting spreads.
  ASSERT_TRUE(
      frames_until({&host, &guest}, [&] { return !layouts_from("ann").empty() && !layouts_from("bob").empty(); }));
  EXPECT_FALSE(layouts_from("ann").back());
  EXPECT_FALSE(guest.shows_two_pages());

  host.act_as_host();
  host.choose_two_pages(true);
  host.present();
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return guest.follows_presenter(); })) << "the guest follows";
  EXPECT_TRUE(frames_until({&host, &guest}, [&] { return !layouts_from("ann").empty() && layouts_from("ann").back(); }))
      << "the presenter sends its spreads";
  EXPECT_TRUE(host.shows_two_pages());
  EXPECT_TRUE(frames_until({&host, &guest}, [&] { return guest.shows_two_pages(); }))
      << "the follower shows the presenter's two pages, its own choice aside";
}
