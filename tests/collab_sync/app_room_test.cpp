// Two application objects in one room on the room server: a stroke written in one is in the
// other's document on the first frame after it arrived, and stopping and starting the server
// loses nothing. The metronome in a room is in app_room_metronome_test.cpp.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "client/src/app/app.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sync/room_session.hpp"
#include "tests/collab_sync/app_room_support.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/room_server.hpp"
#include "tests/support/silent_server.hpp"

namespace rm = shared::room_messages;
using tests::support::RoomServer;
using tests::support::SilentServer;
using namespace tests::app_room;
using namespace std::chrono_literals;

namespace {

// Counts the times a file in a folder was replaced, as the kernel reports them: each write of
// the settings renames a finished temporary file onto "history.json". Both halves of each rename
// are watched: the kernel merges identical events that follow each other unread, and the
// temporary file's half keeps two writes apart.
class Replacements {
 public:
  explicit Replacements(const std::filesystem::path& dir) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) ::inotify_add_watch(fd_, dir.c_str(), IN_MOVED_FROM | IN_MOVED_TO);
  }
  ~Replacements() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool watching() const { return fd_ >= 0; }
  // The replacements of `name` since the last call.
  int take(const std::string& name) {
    int n = 0;
    alignas(inotify_event) char buf[4096];
    for (;;) {
      const ssize_t got = ::read(fd_, buf, sizeof buf);
      if (got <= 0) return n;
      for (ssize_t at = 0; at < got;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        if ((e->mask & IN_MOVED_TO) && e->len > 0 && name == e->name) ++n;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
  }

 private:
  int fd_;
};

// How many of the messages waiting at `p` are presence lists naming this user.
std::size_t presences_naming(const Participant& p, const std::string& user) {
  std::size_t n = 0;
  for (const auto& m : p.waiting()) {
    const auto* list = std::get_if<rm::Presence>(&m);
    n += list && std::find(list->users.begin(), list->users.end(), user) != list->users.end() ? 1 : 0;
  }
  return n;
}

// Whether this message is an update carrying a stroke of this key: a map's key travels in an
// update as its own bytes.
bool carries(const rm::MessagePayload& m, const std::string& key) {
  const auto* u = std::get_if<rm::SyncUpdate>(&m);
  return u && std::search(u->crdt_delta.begin(), u->crdt_delta.end(), key.begin(), key.end()) != u->crdt_delta.end();
}

bool met(const SettingsOnDisk& s, const std::string& name) {
  return std::find(s.met.begin(), s.met.end(), name) != s.met.end();
}

}  // namespace

// Every person a presence list names (the user aside) is a meeting, and every meeting is saved
// in the frame that takes the list: two lists taken in one frame, naming one and then two others,
// replace the settings file three times; a list of the same people again writes once for each of
// them (their fresher time); and what the room holds at the close is in the file when the window
// has closed.
TEST(AppRoom, TheSettingsFileIsWrittenForEachMeetingAndKeptAtTheClose) {
  RoomServer server;
  Participant a("ann");
  const std::filesystem::path file = a.settings.path / "history.json";
  a.join(server, "ROOM82");
  ASSERT_TRUE(frames_until({&a}, [&] { return a.connects() == 1 && joined(server, 1); }));
  Replacements writes(a.settings.path);
  ASSERT_TRUE(writes.watching());
  server.inject("ROOM82", rm::Presence{"ROOM82", {"ann", "cleo"}});
  server.inject("ROOM82", rm::Presence{"ROOM82", {"ann", "cleo", "dan"}});
  ASSERT_TRUE(test_support::eventually([&] { return presences_naming(a, "cleo") == 2; }))
      << "both lists are queued at a";
  ASSERT_TRUE(a.app->history->flush_saves());
  (void)writes.take("history.json");
  a.frame();
  ASSERT_TRUE(a.met("cleo") && a.met("dan"))
      << "both lists were taken in the one frame";
  ASSERT_TRUE(a.app->history->flush_saves());
  EXPECT_EQ(writes.take("history.json"), 3) << "cleo, then cleo and dan";
  auto disk = settings_on_disk(file);
  ASSERT_TRUE(disk);
  EXPECT_TRUE(met(*disk, "cleo"));
  EXPECT_TRUE(met(*disk, "dan"));
  // The same people again: each meeting is saved with its fresher time.
  server.inject("ROOM82", rm::Presence{"ROOM82", {"ann", "cleo", "dan"}});
  ASSERT_TRUE(test_support::eventually([&] { return presences_naming(a, "dan") == 1; }));
  a.frame();
  EXPECT_EQ(writes.take("history.json"), 2) << "in the frame, with no wait for the disk";

  // The last frame before the close brings someone new, and the zoom changed: both are in the
  // file once the window has closed.
  server.inject("ROOM82", rm::Presence{"ROOM82", {"ann", "eve"}});
  ASSERT_TRUE(test_support::eventually([&] { return presences_naming(a, "eve") == 1; }));
  a.frame();
  EXPECT_EQ(presences_naming(a, "eve"), 0u) << "the frame took the list";
  a.set_zoom(1.5f);
  a.close();
  disk = settings_on_disk(file);
  ASSERT_TRUE(disk);
  EXPECT_TRUE(met(*disk, "eve"));
  ASSERT_FALSE(disk->items.empty());
  EXPECT_EQ(disk->items.front().id, "ROOM82");
  EXPECT_EQ(disk->items.front().zoom_factor, std::optional<float>(1.5f));
}

TEST(AppRoom, AStrokeArrivesWithinOneFrameAndSurvivesAServerRestart) {
  auto server = std::make_unique<RoomServer>();
  const uint16_t port = server->port();
  Participant a("ann"), b("bob");
  a.write("local-only");  // a mark of the local document: joining starts afresh, it stays behind
  for (Participant* p : {&a, &b}) p->join(*server, "ROOM77");
  ASSERT_TRUE(frames_until({&a, &b}, [&] { return a.connects() == 1 && b.connects() == 1; }));
  EXPECT_FALSE(a.has("local-only"));

  a.write("stroke-1");
  a.frame();  // the frame's edits leave in one update
  ASSERT_TRUE(frames_until({}, [&] { return server_holds(*server, "ROOM77", "stroke-1"); }));
  ASSERT_TRUE(test_support::eventually([&] {
    const auto w = b.waiting();
    return std::any_of(w.begin(), w.end(), [](const auto& m) { return carries(m, "stroke-1"); });
  })) << "the relayed copy reaches b's network thread";
  b.frame();
  EXPECT_TRUE(b.has("stroke-1")) << "applied on the first frame after it arrived";

  server.reset();
  ASSERT_TRUE(frames_until({&a, &b}, [&] { return !a.connected(); }));
  a.write("stroke-2");  // made while the server is down
  b.write("stroke-3");
  for (int i = 0; i < 20; ++i) {
    a.frame();
    b.frame();
  }
  server = std::make_unique<RoomServer>(port);
  ASSERT_TRUE(frames_until({&a, &b}, [&] { return a.has("stroke-3") && b.has("stroke-2"); }));
  ASSERT_TRUE(frames_until({&a, &b}, [&] {
    return server_holds(*server, "ROOM77", "stroke-1") && server_holds(*server, "ROOM77", "stroke-2") &&
           server_holds(*server, "ROOM77", "stroke-3");
  }));
  EXPECT_EQ(a.undo_steps() > 0, true);
  ASSERT_TRUE(a.undo());
  EXPECT_TRUE(a.has("stroke-3")) << "undo takes back only ann's own strokes";
}

TEST(AppRoom, TheDisconnectedBannerShowsWhileTheServerIsAway) {
  auto server = std::make_unique<RoomServer>();
  const uint16_t port = server->port();
  Participant a("ann");
  auto banner = [&] { return a.shows("disconnected banner"); };
  a.frame();
  EXPECT_FALSE(banner()) << "never in a local session";
  a.join(*server, "ROOM78");
  ASSERT_TRUE(frames_until({&a}, [&] { return a.connects() == 1; }));
  a.frame();
  EXPECT_FALSE(banner());
  server.reset();
  ASSERT_TRUE(frames_until({&a}, [&] { return banner(); })) << "the banner shows once the connection is down";
  // At the screen's centre less 130 points, 8 from the top: its fill dark red, its words light pink.
  const auto drawn = a.disconnected_banner();
  ASSERT_TRUE(drawn);
  EXPECT_FLOAT_EQ(drawn->x, drawn->screen_width / 2 - 130);
  EXPECT_FLOAT_EQ(drawn->y, 8);
  EXPECT_TRUE(drawn->paints(90, 40, 40, 255)) << "the banner's fill";
  EXPECT_TRUE(drawn->paints(255, 220, 220, 255)) << "the banner's words";
  server = std::make_unique<RoomServer>(port);
  ASSERT_TRUE(frames_until({&a}, [&] { return a.connects() == 2; }));
  a.frame();
  EXPECT_FALSE(banner()) << "and goes when it is back";
}

TEST(AppRoom, AServerErrorEndsTheRoomAndTheRestOfTheBatchStaysOut) {
  RoomServer server;
  Participant a("ann"), b("bob");
  for (Participant* p : {&a, &b}) p->join(server, "ROOM78");
  ASSERT_TRUE(frames_until({&a, &b}, [&] { return a.connects() == 1 && b.connects() == 1; }));
  ASSERT_TRUE(frames_until({}, [&] { return joined(server, 2) && server.received().size() >= 6; }));
  // The server sends to ann's session once it has taken her join into the room: the error is
  // sent again until it is queued at her end, before bob writes.
  const auto error_waits = [&] {
    const auto w = a.waiting();
    return std::any_of(w.begin(), w.end(), [](const auto& m) { return std::holds_alternative<rm::ServerError>(m); });
  };
  for (int attempt = 0; attempt < 10 && !error_waits(); ++attempt) {
    server.inject("ROOM78", rm::ServerError{"Room closed"}, "ann");
    (void)test_support::eventually(error_waits, std::chrono::seconds(2));
  }
  ASSERT_TRUE(error_waits());
  b.write("after-error");
  b.frame();
  ASSERT_TRUE(frames_until({}, [&] { return server_holds(server, "ROOM78", "after-error"); }));
  ASSERT_TRUE(test_support::eventually([&] {
    // the error and b's update after it are both queued at a
    const auto w = a.waiting();
    const auto error = std::find_if(w.begin(), w.end(), [](const auto& m) { return std::holds_alternative<rm::ServerError>(m); });
    return error != w.end() && std::any_of(error, w.end(), [](const auto& m) { return carries(m, "after-error"); });
  }));
  a.frame();
  EXPECT_TRUE(std::holds_alternative<client::app::mode::Dashboard>(a.mode()));
  const auto status = a.status_text();
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, "Server Error: Room closed");
  EXPECT_FALSE(a.has("after-error"));
}

TEST(AppRoom, ReadOnlyAndUpdateRequiredFromTheServer) {
  RoomServer server;
  Participant a("ann");
  a.join(server, "ROOM79");
  ASSERT_TRUE(frames_until({&a}, [&] { return a.connects() == 1 && joined(server, 1); }));
  server.inject("ROOM79", rm::ReadOnly{true});
  ASSERT_TRUE(frames_until({&a}, [&] { return a.read_only(); }));
  server.inject("ROOM79", rm::UpdateRequired{"0.2.0", "https://example.test/dl", "Please update"});
  ASSERT_TRUE(frames_until({&a}, [&] { return !std::holds_alternative<client::app::mode::Room>(a.mode()); }));
  const auto status = a.status_text();
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, "Update Required: Please update");
  const auto version = a.update_required_version();
  ASSERT_TRUE(version);
  EXPECT_EQ(*version, "0.2.0");
  EXPECT_FALSE(a.read_only()) << "leaving the room clears the flag";
}

TEST(AppRoom, ArrivalFlashesFromOthersBecomeAToast) {
  RoomServer server;
  Participant a("ann");
  a.join(server, "ROOM80");
  ASSERT_TRUE(frames_until({&a}, [&] { return a.connects() == 1 && joined(server, 1); }));
  server.inject("ROOM80", rm::MarkupArrivalFlash{"ROOM80", "ann", 0, {0.5f, 0.5f}, "Text"});  // its own
  server.inject("ROOM80", rm::MarkupArrivalFlash{"ROOM80", "bob", 4, {2.0f, 0.5f}, "Pen stroke\n"});
  ASSERT_TRUE(frames_until({&a}, [&] { return a.arrival_toast().has_value(); }));
  const auto toast = *a.arrival_toast();
  EXPECT_EQ(toast.message, "bob added Pen stroke on Page 5");
  EXPECT_EQ(toast.x, 1.0f);
}

// An arrival under this participant's own name, however it is spaced or cased, is not flashed
// back at it.
TEST(AppRoom, OwnArrivalsAreKnownWhateverTheirSpacingOrCase) {
  RoomServer server;
  Participant a("ann");
  a.join(server, "ROOM81");
  ASSERT_TRUE(frames_until({&a}, [&] { return a.connects() == 1 && joined(server, 1); }));
  server.inject("ROOM81", rm::MarkupArrivalFlash{"ROOM81", "bob", 1, {0.5f, 0.5f}, "Text"});
  ASSERT_TRUE(frames_until({&a}, [&] { return a.arrival_toast().has_value(); }));
  server.inject("ROOM81", rm::MarkupArrivalFlash{"ROOM81", "  ANN ", 2, {0.5f, 0.5f}, "Barre"});
  ASSERT_TRUE(test_support::eventually([&] {
    const auto w = a.waiting();
    return std::any_of(w.begin(), w.end(), [](const auto& m) { return std::holds_alternative<rm::MarkupArrivalFlash>(m); });
  })) << "ann's own arrival reached her";
  a.frame();
  EXPECT_TRUE(a.waiting().empty()) << "and the frame took it";
  ASSERT_TRUE(a.arrival_toast().has_value());
  EXPECT_EQ(a.arrival_toast()->message, "bob added Text on Page 2") << "ann's own arrival left it alone";
}

// A stroke one participant finishes is announced to the room once, and the other's screen names
// who added what where.
TEST(AppRoom, AFinishedStrokeIsAnnouncedToTheOthers) {
  RoomServer server;
  Participant a("ann"), b("bob");
  for (Participant* p : {&a, &b}) p->join(server, "ROOM82");
  ASSERT_TRUE(frames_until({&a, &b}, [&] { return a.connects() == 1 && b.connects() == 1 && joined(server, 2); }));
  a.draw_stroke(2);
  ASSERT_TRUE(frames_until({&a, &b}, [&] { return b.arrival_toast().has_value(); }));
  EXPECT_EQ(b.arrival_toast()->message, "ann added Pen stroke on Page 3");
  EXPECT_FALSE(a.arrival_toast().has_value()) << "not flashed back at its author";
  std::size_t sent = 0;
  for (const auto& m : server.received()) sent += std::holds_alternative<rm::MarkupArrivalFlash>(m);
  EXPECT_EQ(sent, 1u) << "announced once";
}

// The marks a room's state brings are the room's, not news: the room's markups arriving after
// the join, with a stroke just made under this participant's name (the same name in another
// window), are not announced to the room as this window's arrival.
TEST(AppRoom, MarksARoomStateBringsAreNotAnnouncedAgain) {
  RoomServer server;
  Participant a("ann"), elsewhere("ann");
  a.join(server, "ROOM83");
  ASSERT_TRUE(frames_until({&a}, [&] { return a.connects() == 1 && joined(server, 1); }));
  for (int i = 0; i < 10; ++i) a.frame();
  elsewhere.draw_stroke(1);
  server.inject("ROOM83", rm::RoomMarkups{"ROOM83", elsewhere.document_state()});
  ASSERT_TRUE(frames_until({&a}, [&] { return a.strokes() == 1; })) << "the markups brought the stroke";
  for (int i = 0; i < 20; ++i) a.frame();
  std::size_t sent = 0;
  for (const auto& m : server.received()) sent += std::holds_alternative<rm::MarkupArrivalFlash>(m);
  EXPECT_EQ(sent, 0u) << "nothing announced of the room's own marks";
}

TEST(AppRoom, TheRoomsNameComesFromItsDocument) {
  RoomServer server;
  Participant a("ann"), b("bob");
  a.join(server, "ROOM81");
  ASSERT_TRUE(frames_until({&a}, [&] { return a.connects() == 1; }));
  a.name_room("  Quartet  ");
  a.frame();
  ASSERT_TRUE(frames_until({&a}, [&] { return server_holds_name(server, "ROOM81"); }));
  b.join(server, "ROOM81");  // the room's state arrives with its name
  ASSERT_TRUE(frames_until({&b}, [&] {
    auto* r = std::get_if<client::app::mode::Room>(&b.mode());
    return r && r->name == std::optional<std::string>("Quartet");
  }));
  const auto& items = b.history_items();
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.front().id, "ROOM81");
  EXPECT_EQ(items.front().name, std::optional<std::string>("Quartet"));
}

// Joining another room hands the old connection its closed channel and goes on: what was queued
// for the old room still reaches it, the old connection closes and its thread ends by itself.
TEST(AppRoom, JoiningAnotherRoomLetsTheOldConnectionSendWhatWasQueuedAndEnd) {
  RoomServer server;
  Participant a("ann");
  a.join(server, "ROOMA00001");
  ASSERT_TRUE(frames_until({&a}, [&] { return a.connects() == 1 && joined(server, 1); }));
  a.write("last-in-a");
  a.frame();  // the frame hands the stroke to the old connection
  a.join(server, "ROOMB00002");
  const auto* room = std::get_if<client::app::mode::Room>(&a.mode());
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->code, "ROOMB00002");
  ASSERT_TRUE(frames_until({&a}, [&] { return a.connects() == 1 && joined(server, 2); }));
  ASSERT_TRUE(frames_until({&a}, [&] { return server_holds(server, "ROOMA00001", "last-in-a"); }))
      << "the stroke queued for the room left reached it";
  EXPECT_FALSE(server_holds(server, "ROOMB00002", "last-in-a")) << "the new room starts from its own document";
  EXPECT_TRUE(frames_until({&a}, [&] { return server.open_connections() == 1; })) << "the old connection closed";
}

// Nothing waits for an old connection that does not end: joining another room or leaving returns
// while it is still in its handshake, and the new room's connection comes up beside it.
TEST(AppRoom, JoiningAnotherRoomOrLeavingNeverWaitsForTheOldConnection) {
  for (const bool leave : {false, true}) {
    SCOPED_TRACE(leave ? "leaving for the start page" : "joining another room");
    RoomServer server;
    SilentServer silent;
    ASSERT_FALSE(silent.url().empty());
    Participant a("ann");
    a.app->room->server_url = silent.url();
    a.app->start_join("ROOMA00003");
    ASSERT_TRUE(silent.take_handshake());
    if (leave)
      a.app->leave_room();
    else
      a.join(server, "ROOMB00004");
    EXPECT_FALSE(silent.closed_by_client()) << "the old connection was cut short while the user waited";
    if (!leave) {
      ASSERT_TRUE(frames_until({&a}, [&] { return a.connects() == 1 && joined(server, 1); }));
      EXPECT_FALSE(silent.closed_by_client());
    } else {
      EXPECT_TRUE(std::holds_alternative<client::app::mode::Dashboard>(a.mode()));
    }
  }
}

// A thread let go that is still closing when the program ends goes with it: the application's end
// gives it its moment, then cuts it short and joins it.
TEST(AppRoom, AnOldConnectionStillOpenWhenTheProgramEndsEndsWithIt) {
  RoomServer server;
  SilentServer silent;
  ASSERT_FALSE(silent.url().empty());
  {
    Participant a("ann");
    a.app->room->server_url = silent.url();
    a.app->start_join("ROOMA00005");
    ASSERT_TRUE(silent.take_handshake());
    a.join(server, "ROOMB00006");
    ASSERT_TRUE(frames_until({&a}, [&] { return a.connects() == 1 && joined(server, 1); }));
    ASSERT_FALSE(silent.closed_by_client());
    a.close();
  }
  EXPECT_TRUE(silent.closed_by_client()) << "the old connection outlived the application";
}
