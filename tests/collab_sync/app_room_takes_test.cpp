// Takes on an audio pin between two application objects on the room server: a guest records a take
// on the host's pin, the host finds it new and, once the host has played it, the guest sees it
// reviewed; a take that cannot be kept says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "base/src/uuid.hpp"
#include "client/src/account/account.hpp"
#include "client/src/app/app.hpp"
#include "client/tests/app_echo_support.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/audio/recorder.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"
#include "tests/collab_sync/app_room_support.hpp"
#include "tests/support/room_server.hpp"

namespace rm = shared::room_messages;
namespace echo = client::app::echo_testing;
using tests::support::RoomServer;
using namespace tests::app_room;

namespace {

// A second of the synthetic microphone, as the recorder writes it.
std::vector<std::uint8_t> recorded_wav() {
  auto r = client::audio::AudioRecorder::start_with(client::audio::AudioBackend::Synthetic);
  EXPECT_TRUE(r) << (r ? "" : r.error());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  auto wav = client::audio::AudioRecorder::stop(std::move(*r));
  EXPECT_TRUE(wav);
  return wav ? *wav : std::vector<std::uint8_t>{};
}

// The audio pin this participant places on the first page.
std::string place_pin(Participant& p) {
  client::model::AudioData pin;
  pin.id = base::uuid_v7();
  pin.author = p.app->local_participant_name();
  pin.pos = {0.4f, 0.3f};
  pin.wav_bytes = recorded_wav();
  auto& doc = *p.app->annotations->doc;
  auto txn = doc.transact_mut();
  client::tools::write_record(*txn, *p.app->board->tools->written, client::tools::kinds::audio, pin.id, pin);
  return pin.id;
}

std::vector<shared::audio_echo::EchoTakeView> takes(Participant& p, const std::string& pin) {
  return echo::echo_takes(*p.app, pin);
}

bool toasted(const Participant& p, const std::string& start) {
  const auto& t = p.app->board->toasts;
  return std::any_of(t.begin(), t.end(), [&](const std::string& s) { return s.rfind(start, 0) == 0; });
}

}  // namespace

TEST(AppRoomTakes, AGuestsTakeOnTheHostsPinShowsReviewedOnceTheHostPlaysIt) {
  RoomServer server;
  Participant host("ann"), guest("bob");
  ASSERT_TRUE(join_both(server, host, guest, "TAKES1"));
  host.act_as_host();
  const std::string pin = place_pin(host);
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return echo::audio_pin(*guest.app, pin).has_value(); }));
  // The host records nothing on their own pin; the guest may.
  EXPECT_FALSE(echo::can_record_take_on(*host.app, pin));
  ASSERT_TRUE(echo::can_record_take_on(*guest.app, pin));
  ASSERT_TRUE(echo::start_take_recording(*guest.app, pin));
  EXPECT_FALSE(echo::start_take_recording(*guest.app, pin)) << "one recording at a time";
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ASSERT_TRUE(echo::commit_active_take(*guest.app));
  ASSERT_EQ(takes(guest, pin).size(), 1u);
  EXPECT_FALSE(takes(guest, pin)[0].is_new) << "a guest is not the take's reviewer";
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return takes(host, pin).size() == 1; }));
  const auto seen = takes(host, pin)[0];
  EXPECT_EQ(seen.author, "bob");
  EXPECT_EQ(seen.title, "bob's Take 1");
  EXPECT_TRUE(seen.is_new);
  EXPECT_FALSE(seen.reviewed);
  // The guest playing their own take writes nothing; the host playing it marks it reviewed.
  const echo::EchoTrack track{echo::EchoTrack::Kind::TakeTrack, seen.id};
  EXPECT_FALSE(echo::play_echo_track(*guest.app, track));
  ASSERT_TRUE(echo::play_echo_track(*host.app, track));
  EXPECT_FALSE(takes(host, pin)[0].is_new);
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return !takes(guest, pin).empty() && takes(guest, pin)[0].reviewed; }))
      << "the guest sees the take reviewed";
  // A note keeps the review; playing it again changes nothing.
  ASSERT_TRUE(echo::set_take_note(*host.app, seen.id, std::string("  Better!  "), 2));
  EXPECT_FALSE(echo::play_echo_track(*host.app, track));
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return takes(guest, pin)[0].feedback == "Better!"; }));
  EXPECT_TRUE(takes(guest, pin)[0].reviewed);
  // A guest cannot delete the host's view of another's take, nor note it.
  EXPECT_FALSE(echo::set_take_note(*guest.app, seen.id, std::string("mine"), 1));
}

TEST(AppRoomTakes, ATakeThatCannotBeKeptSaysWhy) {
  RoomServer server;
  Participant host("ann"), guest("bob");
  ASSERT_TRUE(join_both(server, host, guest, "TAKES2"));
  host.act_as_host();
  const std::string pin = place_pin(host);
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return echo::audio_pin(*guest.app, pin).has_value(); }));
  // Three takes by others arrive while the guest records: the pin is full at the commit.
  ASSERT_TRUE(echo::start_take_recording(*guest.app, pin));
  {
    auto& doc = *guest.app->annotations->doc;
    auto txn = doc.transact_mut();
    auto map = txn->get_or_insert_map("audio_takes_map");
    for (const char* who : {"cy", "di", "ed"})
      map.insert(*txn, base::uuid_v7(),
                 platform::crdt::Value::bytes(shared::audio_echo::EchoTake{pin, who, 1.0f, {1}}.encode()));
  }
  EXPECT_FALSE(echo::commit_active_take(*guest.app));
  EXPECT_EQ(takes(guest, pin).size(), 3u);
  EXPECT_TRUE(toasted(guest, "⚠️ The take was not saved: this pin already holds three takes."));
  EXPECT_FALSE(echo::can_record_take_on(*guest.app, pin));
  ASSERT_TRUE(echo::start_take_recording(*host.app, pin) == false) << "nobody records on their own pin";
  // One of the three is the guest's now: recording again replaces it, in one update.
  const std::string oldest = takes(guest, pin)[0].id;
  {
    auto& doc = *guest.app->annotations->doc;
    auto txn = doc.transact_mut();
    txn->get_or_insert_map("audio_takes_map")
        .insert(*txn, oldest,
                platform::crdt::Value::bytes(shared::audio_echo::EchoTake{pin, "bob", 1.0f, {1}}.encode()));
  }
  ASSERT_TRUE(echo::can_record_take_on(*guest.app, pin));
  ASSERT_TRUE(echo::start_take_recording(*guest.app, pin));
  ASSERT_TRUE(echo::commit_active_take(*guest.app));
  const auto after = takes(guest, pin);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const auto& t) { return t.author == "bob"; }), 1);
  EXPECT_TRUE(std::none_of(after.begin(), after.end(), [&](const auto& t) { return t.id == oldest; }))
      << "the replaced take is gone";
  ASSERT_TRUE(echo::start_take_recording(*guest.app, pin));
  // The pin is erased while the take records: the take is not stored, and the guest is told.
  {
    auto& doc = *guest.app->annotations->doc;
    auto txn = doc.transact_mut();
    txn->get_or_insert_map("audios_map").remove(*txn, pin);
  }
  ASSERT_FALSE(echo::audio_pin(*guest.app, pin));
  EXPECT_FALSE(echo::commit_active_take(*guest.app));
  EXPECT_TRUE(takes(guest, pin).empty());
  EXPECT_TRUE(toasted(guest, "\u26a0\ufe0f The take was not saved: its audio pin is gone."));
}

// Signed in, a participant is the account's name for takes: renaming oneself in the settings to
// the pin's author gains neither the author's rights nor a take written under another name.
TEST(AppRoomTakes, RenamingOneselfInTheSettingsGainsNoRightsOverTakes) {
  RoomServer server;
  Participant host("ann"), guest("bob");
  ASSERT_TRUE(join_both(server, host, guest, "TAKES3"));
  host.act_as_host();
  client::api::Identity bob;
  bob.token = "tok";
  bob.email = "bob@example.com";
  bob.username = "bob";
  guest.app->account->auth->state = client::auth::state::SignedIn{bob};
  const std::string pin = place_pin(host);
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return echo::audio_pin(*guest.app, pin).has_value(); }));
  guest.app->history->config.username = "ann";  // the pin's author's name, in the settings only
  EXPECT_EQ(echo::user(*guest.app), "bob");
  ASSERT_TRUE(echo::can_record_take_on(*guest.app, pin)) << "still not the pin's author";
  ASSERT_TRUE(echo::start_take_recording(*guest.app, pin));
  ASSERT_TRUE(echo::commit_active_take(*guest.app));
  const auto mine = takes(guest, pin);
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0].author, "bob") << "the take is the account's";
  EXPECT_FALSE(mine[0].can_note) << "no note on another's pin";
  EXPECT_FALSE(echo::set_take_note(*guest.app, mine[0].id, std::string("self-praise"), 1));
}
