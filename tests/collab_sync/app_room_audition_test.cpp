// The passage audition shared with a room, between two application objects on the room server:
// the host shares a passage with the room and the guest plays it under the host's dial, follows a
// pause and a tapped note, mutes it on its own device and still sees the dial; a guest who comes
// in during the audition finds it where the host is; moving from the room to both ends the room's audition before sharing it again; and a state that does not come
// from the current room's host, or asks too much of a player, is never played.
#include <gtest/gtest.h>

#include "client/src/app/app.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/tests/app_instrument_calls_support.hpp"
#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/instrument_frame/passage_audition_state.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "tests/collab_sync/app_room_support.hpp"
#include "tests/support/room_server.hpp"

namespace rm = shared::room_messages;
namespace ar = shared::audition_room;
namespace au = client::app::audition_room;
namespace iar = client::instrument_steps::audition_room;
using client::app::instrument_calls::deps;
using tests::support::RoomServer;
using namespace tests::app_room;

namespace {

client::instrument_frame::PassageAudition& audition(Participant& p) {
  return client::instrument_steps::instrument_audition::audition_state(deps(*p.app));
}

// A bar of four quarter notes rising on page 0, playable at 120 a minute: two seconds.
shared::audition::AuditionPassage four_notes() {
  shared::audition::AuditionPassage p;
  p.playable = true;
  p.bar_count = 1;
  p.length = {1, 1};
  p.bpm = 120;
  p.base_bpm = 120;
  for (std::uint32_t i = 0; i < 4; ++i) {
    shared::audition::AuditionWaypoint w;
    w.x = 0.2f + 0.1f * float(i);
    w.y = 0.3f;
    w.onset = {i, 4};
    w.dur = {1, 4};
    w.midi = static_cast<std::uint8_t>(60 + 2 * i);
    p.waypoints.push_back(w);
    p.notes.push_back({w.midi, i, 4, 1, 4});
  }
  p.rename();
  p.retime();
  return p;
}

// The host's passage, as built from the reading as it stands (kept until that changes).
void put_passage(Participant& p, shared::audition::AuditionPassage passage) {
  audition(p).passage = std::move(passage);
  audition(p).reading_stamp = client::bar_fixer::audition_reading_stamp(*p.app);
}

// Both in the room of this code without a sound device; the guest knows the room's host by the
// owner the account service gives in its list of recent rooms.
bool join_as_host_and_guest(const RoomServer& server, Participant& host, Participant& guest, const std::string& code,
                            bool guest_knows_host = true) {
  if (!join_both(server, host, guest, code)) return false;
  host.act_as_host();
  // The host auditions with the passage-audition tool in hand (putting it down ends the audition).
  host.app->chrome->current_tool = client::tools::ToolType::PassageAudition;
  if (!guest_knows_host) return true;
  client::history::HistoryItem room;
  room.id = code;
  room.item_type = client::history::ItemType::RemoteRoom;
  room.owner_name = "ann";
  guest.app->history->config.items.push_back(room);
  return true;
}

// The states the host sent, as the server relayed them.
std::vector<ar::RoomAuditionState> states_from(const RoomServer& server, const std::string& user) {
  std::vector<ar::RoomAuditionState> out;
  for (const auto& m : server.received())
    if (const auto* s = std::get_if<rm::AuditionState>(&m); s && s->sender == user)
      if (auto read = ar::RoomAuditionState::from_json(s->state_json)) out.push_back(std::move(*read));
  return out;
}

}  // namespace

TEST(AppRoomAudition, TheGuestHearsTheHostsPassageUnderItsDialAndMayMuteIt) {
  RoomServer server;
  Participant host("ann"), guest("bob");
  ASSERT_TRUE(join_as_host_and_guest(server, host, guest, "ROOM91"));
  au::set_audition_audience(*host.app, ar::AuditionAudience::Room);
  put_passage(host, four_notes());
  client::app::instrument_audition::Ops(*host.app).toggle_audition_playback();
  ASSERT_TRUE(audition(host).player) << "the host's player keeps time";
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return audition(guest).remote && audition(guest).remote->player; }))
      << "the guest plays the host's passage";
  EXPECT_EQ(audition(guest).remote->notes(), four_notes().notes);
  EXPECT_TRUE(iar::offers_mute(deps(*guest.app)));
  const auto dial = iar::audition_remote_dial(deps(*guest.app));
  ASSERT_TRUE(dial) << "and shows the host's dial";
  EXPECT_EQ(dial->page, 0u);
  EXPECT_EQ(dial->names.empty(), false);

  // The host pauses on a tapped note: the guest's player pauses there and the note is shown.
  ASSERT_TRUE(client::app::instrument_audition::Ops(*host.app).click_audition_note(0, {0.4f, 0.3f}, 0.01f));
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return audition(guest).tap_serial == 1; }));
  EXPECT_EQ(audition(guest).tap->name, "E4");
  EXPECT_TRUE(audition(guest).note_player) << "a tap sounds on the guest's device";
  ASSERT_TRUE(frames_until({&host, &guest},
                           [&] { return audition(guest).remote->player && audition(guest).remote->player->is_paused(); }));
  EXPECT_FLOAT_EQ(audition(guest).remote->position_secs, 1.0f);

  // Muting is the guest's alone: the room is told, the dial and names carry on.
  iar::set_audition_peer_muted(deps(*guest.app), true);
  EXPECT_TRUE(iar::peer_muted(deps(*guest.app)));
  EXPECT_FALSE(audition(guest).note_player);
  ASSERT_TRUE(frames_until({&host, &guest}, [&] {
    for (const auto& m : server.received())
      if (const auto* mute = std::get_if<rm::AuditionMute>(&m); mute && mute->user == "bob" && mute->muted) return true;
    return false;
  }));
  EXPECT_TRUE(iar::audition_remote_dial(deps(*guest.app)));
  client::app::instrument_audition::Ops(*host.app).toggle_audition_playback();
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return !audition(guest).remote->player->is_paused(); }));
  EXPECT_TRUE(iar::peer_muted(deps(*guest.app))) << "the mute lasts while the host's audition runs";
  ASSERT_TRUE(client::app::instrument_audition::Ops(*host.app).click_audition_note(0, {0.2f, 0.3f}, 0.01f));
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return audition(guest).tap_serial == 2; }));
  EXPECT_FALSE(audition(guest).note_player) << "a muted guest hears no tap";
  // Nor the chords the host plays to the room.
  host.play_chord("c1");
  ASSERT_TRUE(frames_until({&host, &guest}, [&] {
    for (const auto& m : server.received())
      if (const auto* c = std::get_if<rm::ChordAudition>(&m); c && c->sender == "ann") return true;
    return false;
  }));
  for (int i = 0; i < 30; ++i) {
    host.frame();
    guest.frame();
  }
  EXPECT_FALSE(guest.chord_sounds()) << "a muted guest hears no chord of the host";

  // The host ends the audition: the guest's goes, and the next one starts unmuted.
  client::app::instrument_audition::Ops(*host.app).clear_audition();
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return !audition(guest).remote; }));
  put_passage(host, four_notes());
  client::app::instrument_audition::Ops(*host.app).toggle_audition_playback();
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return audition(guest).remote && audition(guest).remote->player; }));
  EXPECT_FALSE(iar::peer_muted(deps(*guest.app)));
  EXPECT_FALSE(audition(host).remote) << "the host applies no state, not even its own";
}

TEST(AppRoomAudition, FromTheRoomToBothTheRoomStopsBeforeHearingItAgain) {
  RoomServer server;
  Participant host("ann"), guest("bob");
  ASSERT_TRUE(join_as_host_and_guest(server, host, guest, "ROOM92"));
  au::set_audition_audience(*host.app, ar::AuditionAudience::Room);
  put_passage(host, four_notes());
  client::app::instrument_audition::Ops(*host.app).toggle_audition_playback();
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return !states_from(server, "ann").empty() && states_from(server, "ann").back().running; }));
  const std::size_t before = states_from(server, "ann").size();
  au::set_audition_audience(*host.app, ar::AuditionAudience::Both);
  // The host tells a guest that comes (back) into the room what it plays: such a state, running,
  // may come before the change.
  const auto stop_at = [&] {
    const auto states = states_from(server, "ann");
    std::size_t i = before;
    while (i < states.size() && states[i].running) ++i;
    return i;
  };
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return states_from(server, "ann").size() >= stop_at() + 2; }));
  const auto states = states_from(server, "ann");
  const std::size_t stop = stop_at();
  for (std::size_t i = before; i < stop; ++i) EXPECT_EQ(states[i].notes, four_notes().notes);
  EXPECT_FALSE(states[stop].running) << "first the room stops";
  EXPECT_TRUE(states[stop + 1].running) << "then it hears the passage again";
  EXPECT_EQ(states[stop + 1].notes, four_notes().notes);
  EXPECT_EQ(states[stop + 1].bpm, 120);
}

// A guest that comes into the room while the host's audition is paused on a tapped note finds it
// there, paused where the host is: the host tells it again when the room says who is in.
TEST(AppRoomAudition, AGuestWhoComesInDuringTheAuditionFindsItWhereTheHostIs) {
  RoomServer server;
  Participant host("ann"), guest("bob"), late("cat");
  ASSERT_TRUE(join_as_host_and_guest(server, host, guest, "ROOM96"));
  au::set_audition_audience(*host.app, ar::AuditionAudience::Room);
  put_passage(host, four_notes());
  client::app::instrument_audition::Ops(*host.app).toggle_audition_playback();
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return audition(guest).remote && audition(guest).remote->player; }));
  ASSERT_TRUE(client::app::instrument_audition::Ops(*host.app).click_audition_note(0, {0.4f, 0.3f}, 0.01f));
  // What the host said of the pause has gone round the room before the late guest comes.
  ASSERT_TRUE(frames_until({&host, &guest},
                           [&] { return audition(guest).remote->player && audition(guest).remote->player->is_paused(); }));
  client::history::HistoryItem room;
  room.id = "ROOM96";
  room.item_type = client::history::ItemType::RemoteRoom;
  room.owner_name = "ann";
  late.app->history->config.items.push_back(room);
  late.play_audio_headless();
  late.join(server, "ROOM96");
  ASSERT_TRUE(frames_until({&host, &guest, &late},
                           [&] { return audition(late).remote && audition(late).remote->player; }))
      << "the late guest plays the host's passage";
  EXPECT_EQ(audition(late).remote->sender, "ann");
  EXPECT_EQ(audition(late).remote->notes(), four_notes().notes);
  EXPECT_TRUE(audition(late).remote->player->is_paused());
  EXPECT_FLOAT_EQ(audition(late).remote->position_secs, 1.0f);
}

TEST(AppRoomAudition, OnlyTheCurrentRoomsHostIsPlayedAndOnlyWithinBounds) {
  RoomServer server;
  Participant host("ann"), guest("bob");
  ASSERT_TRUE(join_as_host_and_guest(server, host, guest, "ROOM93"));
  ar::RoomAuditionState s;
  s.sender = "ann";
  s.running = true;
  s.bpm = 120;
  s.notes = four_notes().notes;
  s.keyframes = four_notes().keyframes;
  const auto send = [&](const std::string& code, const std::string& sender, const ar::RoomAuditionState& state) {
    server.inject("ROOM93", rm::AuditionState{code, sender, state.to_json()});
    for (int i = 0; i < 60; ++i) {
      host.frame();
      guest.frame();
    }
  };
  struct Row {
    const char* what;
    std::string code, sender;
    ar::RoomAuditionState state;
  };
  ar::RoomAuditionState crowded = s;
  crowded.notes.assign(4097, s.notes[0]);
  ar::RoomAuditionState racing = s;
  racing.bpm = 1000;
  const Row ignored[] = {
      {"a guest's own state claiming the host's name inside", "ROOM93", "eve", s},
      {"the host's name under another room's code", "ROOM00", "ann", s},
      {"more notes than a state may carry", "ROOM93", "ann", crowded},
      {"a tempo beyond any the audition plays", "ROOM93", "ann", racing},
  };
  for (const Row& row : ignored) {
    send(row.code, row.sender, row.state);
    EXPECT_FALSE(audition(guest).remote) << row.what;
    EXPECT_FALSE(audition(guest).tracker.latest) << row.what;
  }
  // The host's own state is waited for: on a loaded machine it may take more than the rows' frames
  // to arrive.
  server.inject("ROOM93", rm::AuditionState{"ROOM93", "ann", s.to_json()});
  EXPECT_TRUE(frames_until({&host, &guest}, [&] { return audition(guest).remote.has_value(); }))
      << "the same state from the host is played";
  EXPECT_FALSE(audition(host).remote) << "never by the host";
}

TEST(AppRoomAudition, AGuestWithoutTheRoomsRecordStillHearsTheHost) {
  RoomServer server;
  Participant host("ann"), guest("bob");
  ASSERT_TRUE(join_as_host_and_guest(server, host, guest, "ROOM94", false));
  au::set_audition_audience(*host.app, ar::AuditionAudience::Both);
  put_passage(host, four_notes());
  client::app::instrument_audition::Ops(*host.app).toggle_audition_playback();
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return audition(guest).remote && audition(guest).remote->player; }));
  EXPECT_EQ(audition(guest).remote->sender, "ann");
}

// The room's name arriving writes the guest's own name into its record of the room (the name it
// joined under): that name is never taken for the room's host, whose audition the guest still hears.
TEST(AppRoomAudition, AGuestsOwnNameInItsRecordOfTheRoomNamesNoHost) {
  RoomServer server;
  Participant host("ann"), guest("bob");
  ASSERT_TRUE(join_as_host_and_guest(server, host, guest, "ROOM95", false));
  host.name_room("Lesson");
  ASSERT_TRUE(frames_until({&host, &guest}, [&] {
    for (const auto& item : guest.app->history->config.items)
      if (item.id == "ROOM95" && item.owner == std::optional<std::string>("bob")) return true;
    return false;
  }));
  EXPECT_FALSE(client::app::rooms::room_host(*guest.app));
  au::set_audition_audience(*host.app, ar::AuditionAudience::Room);
  put_passage(host, four_notes());
  client::app::instrument_audition::Ops(*host.app).toggle_audition_playback();
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return audition(guest).remote && audition(guest).remote->player; }));
  EXPECT_EQ(audition(guest).remote->sender, "ann");
}
