// Two application objects in one room on the room server: a stroke written in one is in the
// other's document on the first frame after it arrived, and stopping and starting the server
// loses nothing.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "client/src/app/app.hpp"
#include "client/src/app/instrument_step.hpp"
#include "client/src/audio/app_audio.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_link.hpp"
#include "client/src/sync/room_session.hpp"
#include "platform/src/shell/harness.hpp"
#include "tests/support/room_server.hpp"

namespace rm = shared::room_messages;
namespace sh = platform::shell;
using client::app::PdfViewerApp;
using tests::support::RoomServer;
using namespace std::chrono_literals;

namespace {

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    char tmpl[] = "/tmp/tessaline-room-app-XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

sh::Harness& harness() {
  static sh::Harness* h = new sh::Harness();
  return *h;
}

struct Participant {
  TempDir settings;
  std::unique_ptr<sh::App> holder;
  PdfViewerApp* app = nullptr;

  explicit Participant(const std::string& name) {
    ::setenv("HOME", settings.path.c_str(), 1);
    ::setenv("ZORV_HISTORY_DIR", settings.path.c_str(), 1);
    holder = harness().create([](sh::CreationContext& ctx) {
      return std::unique_ptr<sh::App>(PdfViewerApp::new_(ctx, {}, client::app::AppServices::offline()));
    });
    app = static_cast<PdfViewerApp*>(holder.get());
    app->history->config.username = name;
  }
  void frame() { harness().run_frame(*app); }
  void write(const std::string& key) {
    auto& doc = *app->annotations->doc;
    auto map = doc.get_or_insert_map("strokes_map");
    auto txn = doc.transact_mut();
    map.insert(*txn, key, platform::crdt::Value::bytes(std::vector<uint8_t>{1}));
  }
  bool has(const std::string& key) {
    auto map = app->annotations->doc->get_or_insert_map("strokes_map");
    auto txn = app->annotations->doc->transact();
    return map.contains_key(*txn, key);
  }
};

template <class Fn>
bool frames_until(std::vector<Participant*> ps, Fn done) {
  for (int i = 0; i < 2000; ++i) {
    for (Participant* p : ps) p->frame();
    if (done()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return false;
}

bool server_holds(const RoomServer& server, const std::string& room, const std::string& key) {
  auto update = server.document(room);
  if (!update) return false;
  platform::crdt::Doc d(77);
  if (!d.apply_update_v1(*update)) return false;
  auto map = d.get_or_insert_map("strokes_map");
  auto txn = d.transact();
  return map.contains_key(*txn, key);
}

bool server_holds_name(const RoomServer& server, const std::string& room) {
  auto update = server.document(room);
  if (!update) return false;
  platform::crdt::Doc d(78);
  if (!d.apply_update_v1(*update)) return false;
  auto map = d.get_or_insert_map("room_metadata");
  auto txn = d.transact();
  return map.contains_key(*txn, "room_name");
}

// The server has taken in this many joins (so what it sends the room reaches them).
bool joined(const RoomServer& server, std::size_t n) {
  std::size_t joins = 0;
  for (const auto& m : server.received()) joins += std::holds_alternative<rm::JoinRoom>(m);
  return joins >= n;
}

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

std::optional<client::history::HistoryConfig> on_disk(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  auto read = client::history::read_history_json(text.str());
  if (!read) return std::nullopt;
  return std::move(*read);
}

bool met(const client::history::HistoryConfig& c, const std::string& name) {
  for (const auto& u : c.connected_users)
    if (u.username == name) return true;
  return false;
}

}  // namespace

// Presence lists arrive many times a second: two that each bring someone new in one frame
// replace the settings file once, and what the room holds at the close is in the file when the
// window has closed.
TEST(AppRoom, TheSettingsFileIsWrittenOnceAFrameAndKeptAtTheClose) {
  RoomServer server;
  Participant a("ann");
  const std::filesystem::path file = a.settings.path / "history.json";
  a.app->room->server_url = server.url();
  a.app->start_join("ROOM82");
  ASSERT_TRUE(frames_until({&a}, [&] { return a.app->room->link->seen_connects == 1 && joined(server, 1); }));
  Replacements writes(a.settings.path);
  ASSERT_TRUE(writes.watching());
  server.inject("ROOM82", rm::Presence{"ROOM82", {"ann", "cleo"}});
  server.inject("ROOM82", rm::Presence{"ROOM82", {"ann", "cleo", "dan"}});
  std::this_thread::sleep_for(100ms);  // both lists are queued at a
  (void)writes.take("history.json");
  a.frame();
  ASSERT_TRUE(met(a.app->history->config, "cleo") && met(a.app->history->config, "dan"))
      << "both lists were taken in the one frame";
  EXPECT_EQ(writes.take("history.json"), 1);
  auto disk = on_disk(file);
  ASSERT_TRUE(disk);
  EXPECT_TRUE(met(*disk, "cleo"));
  EXPECT_TRUE(met(*disk, "dan"));
  // The same people again: nothing new, nothing written.
  server.inject("ROOM82", rm::Presence{"ROOM82", {"ann", "cleo", "dan"}});
  std::this_thread::sleep_for(100ms);
  a.frame();
  EXPECT_EQ(writes.take("history.json"), 0);

  // The last frame before the close brings someone new, and the zoom changed: both are in the
  // file once the window has closed.
  server.inject("ROOM82", rm::Presence{"ROOM82", {"ann", "eve"}});
  std::this_thread::sleep_for(100ms);
  a.frame();
  a.app->document->zoom_factor = 1.5f;
  harness().close(*a.app);
  disk = on_disk(file);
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
  for (Participant* p : {&a, &b}) {
    p->app->room->server_url = server->url();
    p->app->start_join("ROOM77");
  }
  ASSERT_TRUE(frames_until(
      {&a, &b}, [&] { return a.app->room->link->seen_connects == 1 && b.app->room->link->seen_connects == 1; }));
  EXPECT_FALSE(a.has("local-only"));

  a.write("stroke-1");
  a.frame();  // the frame's edits leave in one update
  ASSERT_TRUE(frames_until({}, [&] { return server_holds(*server, "ROOM77", "stroke-1"); }));
  std::this_thread::sleep_for(100ms);  // the relayed copy reaches b's network thread
  b.frame();
  EXPECT_TRUE(b.has("stroke-1")) << "applied on the first frame after it arrived";

  server.reset();
  ASSERT_TRUE(frames_until({&a, &b}, [&] { return !a.app->room->link->net->connected->load(); }));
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
  EXPECT_EQ(a.app->annotations->undo->undo_stack_len() > 0, true);
  ASSERT_TRUE(a.app->annotations->undo->undo());
  EXPECT_TRUE(a.has("stroke-3")) << "undo takes back only ann's own strokes";
}

TEST(AppRoom, TheDisconnectedBannerShowsWhileTheServerIsAway) {
  auto server = std::make_unique<RoomServer>();
  const uint16_t port = server->port();
  Participant a("ann");
  auto banner = [&] { return client::chrome::rect_of(a.app->chrome->registry, "disconnected banner").has_value(); };
  a.frame();
  EXPECT_FALSE(banner()) << "never in a local session";
  a.app->room->server_url = server->url();
  a.app->start_join("ROOM78");
  ASSERT_TRUE(frames_until({&a}, [&] { return a.app->room->link->seen_connects == 1; }));
  a.frame();
  EXPECT_FALSE(banner());
  server.reset();
  ASSERT_TRUE(frames_until({&a}, [&] { return banner(); })) << "the banner shows once the connection is down";
  server = std::make_unique<RoomServer>(port);
  ASSERT_TRUE(frames_until({&a}, [&] { return a.app->room->link->seen_connects == 2; }));
  a.frame();
  EXPECT_FALSE(banner()) << "and goes when it is back";
}

TEST(AppRoom, TheHostsMetronomeForEveryoneIsFollowedByTheOthers) {
  RoomServer server;
  Participant host("ann"), guest("bob");
  for (Participant* p : {&host, &guest}) {
    p->app->headless_audio = true;
    p->app->room->server_url = server.url();
    p->app->start_join("ROOM79");
  }
  ASSERT_TRUE(frames_until({&host, &guest}, [&] {
    return host.app->room->link->seen_connects == 1 && guest.app->room->link->seen_connects == 1 && joined(server, 2);
  }));
  std::get<client::app::mode::Room>(host.app->mode).hosted = true;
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
    p->app->headless_audio = true;
    p->app->room->server_url = server.url();
    p->app->start_join("ROOM80");
  }
  ASSERT_TRUE(frames_until({&host, &guest}, [&] {
    return host.app->room->link->seen_connects == 1 && guest.app->room->link->seen_connects == 1 && joined(server, 2);
  }));
  std::get<client::app::mode::Room>(host.app->mode).hosted = true;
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

TEST(AppRoom, AServerErrorEndsTheRoomAndTheRestOfTheBatchStaysOut) {
  RoomServer server;
  Participant a("ann"), b("bob");
  for (Participant* p : {&a, &b}) {
    p->app->room->server_url = server.url();
    p->app->start_join("ROOM78");
  }
  ASSERT_TRUE(frames_until(
      {&a, &b}, [&] { return a.app->room->link->seen_connects == 1 && b.app->room->link->seen_connects == 1; }));
  ASSERT_TRUE(frames_until({}, [&] { return joined(server, 2) && server.received().size() >= 6; }));
  server.inject("ROOM78", rm::ServerError{"Room closed"}, "ann");
  b.write("after-error");
  b.frame();
  ASSERT_TRUE(frames_until({}, [&] { return server_holds(server, "ROOM78", "after-error"); }));
  std::this_thread::sleep_for(100ms);  // the error and b's update are both queued at a
  a.frame();
  EXPECT_TRUE(std::holds_alternative<client::app::mode::Dashboard>(a.app->mode));
  ASSERT_TRUE(a.app->room->status_text);
  EXPECT_EQ(a.app->room->status_text->text, "Server Error: Room closed");
  EXPECT_FALSE(a.has("after-error"));
}

TEST(AppRoom, ReadOnlyAndUpdateRequiredFromTheServer) {
  RoomServer server;
  Participant a("ann");
  a.app->room->server_url = server.url();
  a.app->start_join("ROOM79");
  ASSERT_TRUE(frames_until({&a}, [&] { return a.app->room->link->seen_connects == 1 && joined(server, 1); }));
  server.inject("ROOM79", rm::ReadOnly{true});
  ASSERT_TRUE(frames_until({&a}, [&] { return a.app->room->link->read_only; }));
  server.inject("ROOM79", rm::UpdateRequired{"0.2.0", "https://example.test/dl", "Please update"});
  ASSERT_TRUE(frames_until({&a}, [&] { return !std::holds_alternative<client::app::mode::Room>(a.app->mode); }));
  EXPECT_EQ(a.app->room->status_text->text, "Update Required: Please update");
  ASSERT_TRUE(a.app->room->update_required);
  EXPECT_EQ(a.app->room->update_required->latest_version, "0.2.0");
  EXPECT_FALSE(a.app->room->link->read_only) << "leaving the room clears the flag";
}

TEST(AppRoom, ArrivalFlashesFromOthersBecomeAToast) {
  RoomServer server;
  Participant a("ann");
  a.app->room->server_url = server.url();
  a.app->start_join("ROOM80");
  ASSERT_TRUE(frames_until({&a}, [&] { return a.app->room->link->seen_connects == 1 && joined(server, 1); }));
  server.inject("ROOM80", rm::MarkupArrivalFlash{"ROOM80", "ann", 0, {0.5f, 0.5f}, "Text"});  // its own
  server.inject("ROOM80", rm::MarkupArrivalFlash{"ROOM80", "bob", 4, {2.0f, 0.5f}, "Pen stroke\n"});
  ASSERT_TRUE(frames_until({&a}, [&] { return a.app->room->arrival_flash.toast.has_value(); }));
  const auto& toast = *a.app->room->arrival_flash.toast;
  EXPECT_EQ(toast.message(), "bob added Pen stroke on Page 5");
  EXPECT_EQ(toast.event.pos.x, 1.0f);
}

TEST(AppRoom, TheRoomsNameComesFromItsDocument) {
  RoomServer server;
  Participant a("ann"), b("bob");
  for (Participant* p : {&a, &b}) p->app->room->server_url = server.url();
  a.app->start_join("ROOM81");
  ASSERT_TRUE(frames_until({&a}, [&] { return a.app->room->link->seen_connects == 1; }));
  {
    auto& doc = *a.app->annotations->doc;
    auto meta = doc.get_or_insert_map("room_metadata");
    auto txn = doc.transact_mut();
    meta.insert(*txn, "room_name", platform::crdt::Value("  Quartet  "));
  }
  a.frame();
  ASSERT_TRUE(frames_until({&a}, [&] { return server_holds_name(server, "ROOM81"); }));
  b.app->start_join("ROOM81");  // the room's state arrives with its name
  ASSERT_TRUE(frames_until({&b}, [&] {
    auto* r = std::get_if<client::app::mode::Room>(&b.app->mode);
    return r && r->name == std::optional<std::string>("Quartet");
  }));
  const auto& items = b.app->history->config.items;
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.front().id, "ROOM81");
  EXPECT_EQ(items.front().name, std::optional<std::string>("Quartet"));
}
