#pragma once
// The application objects of the room tests (app_room_test.cpp, app_room_metronome_test.cpp): a
// program on its own settings that joins a room on the room server, what it holds and shows, and
// the documents and settings files the tests read, defined in app_room_support.cpp; the test files
// see none of the application's states.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/model/app_mode.hpp"
#include "client/src/history/history_item.hpp"
#include "platform/src/shell/app.hpp"
#include "shared/src/room_messages/room_messages.hpp"

namespace client::app {
class PdfViewerApp;
}
namespace tests::support {
class RoomServer;
}

namespace tests::app_room {

struct TempDir {
  std::filesystem::path path;
  TempDir();
  ~TempDir();
};

struct Participant {
  TempDir settings;
  std::unique_ptr<platform::shell::App> holder;
  client::app::PdfViewerApp* app = nullptr;

  explicit Participant(const std::string& name);
  void frame();
  // Closes the window as the user does (the settings are written on the way out).
  void close();
  // Joins the room of this code on that server.
  void join(const support::RoomServer& server, const std::string& code);
  // A stroke of this key in the document (the room's once joined), and whether the document has it.
  void write(const std::string& key);
  bool has(const std::string& key);
  // How many strokes the document holds.
  std::size_t strokes();
  // The whole document as one update.
  std::vector<std::uint8_t> document_state() const;
  // A finished pen stroke of this participant's on that page, stored as the pen stores it.
  void draw_stroke(std::uint16_t page);
  // The room's name, written into the room's document.
  void name_room(const std::string& name);

  // Audio without a sound device, for the metronome tests; and the room this participant is in
  // taking it for its host.
  void play_audio_headless();
  void act_as_host();
  // A chord symbol of this id put on the first page and played with the chords row's Play, to
  // this device and the room; and whether a chord sounds here now.
  void play_chord(const std::string& id);
  bool chord_sounds() const;
  // The user's own page view set to two pages side by side (or one page), the host's crowning of
  // itself as the room's presenter, and what the board shows: two pages side by side, and
  // whether this window follows the presenter.
  void choose_two_pages(bool two);
  void present();
  bool shows_two_pages() const;
  bool follows_presenter() const;

  const client::app::AppMode& mode() const;
  // The room connection: how many times it connected, whether it is up, and whether the server
  // made the room read-only.
  std::uint64_t connects() const;
  bool connected() const;
  // The messages the network thread has handed over that no frame has taken yet, in arrival
  // order: what a test waits for before the one frame that must take them.
  std::vector<shared::room_messages::MessagePayload> waiting() const;
  bool read_only() const;
  // The room's status line, the version an update-required answer asked for, and the toast of
  // someone else's arrival flash (its message and where on the page it points).
  std::optional<std::string> status_text() const;
  std::optional<std::string> update_required_version() const;
  struct ArrivalToast {
    std::string message;
    float x = 0;
  };
  std::optional<ArrivalToast> arrival_toast() const;
  // Whether the window's chrome shows the part of that name (e.g. "disconnected banner").
  bool shows(const std::string& part) const;
  // The disconnected banner as the last frame drew it: where its area starts on the screen, the
  // screen's width, and the colours its vertices were painted in (each packed as the toolkit
  // packs a colour); none while it is not shown.
  struct Banner {
    float x = 0, y = 0, screen_width = 0;
    std::vector<std::uint32_t> colours;
    bool paints(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) const;
  };
  std::optional<Banner> disconnected_banner() const;
  // The undo history: how many steps it holds, and undoing the last (as the undo history answers).
  std::size_t undo_steps() const;
  base::Result<bool> undo();
  void set_zoom(float zoom);
  // The settings in memory: the history's items and whether someone of that name was met.
  const std::vector<client::history::HistoryItem>& history_items() const;
  bool met(const std::string& name) const;
};

// Runs the participants' frames until `done` holds, up to 30 s: bounded by time, not by a number
// of frames, since a loaded machine takes longer for each frame and for the room's answer alike.
template <class Fn>
bool frames_until(std::vector<Participant*> ps, Fn done) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (true) {
    for (Participant* p : ps) p->frame();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
}

// The server has taken in this many joins (so what it sends the room reaches them).
bool joined(const support::RoomServer& server, std::size_t n);
// Both join the room of this code without a sound device, and are connected once the server has
// taken both joins.
bool join_both(const support::RoomServer& server, Participant& host, Participant& guest, const std::string& code);

// Whether the server's copy of the room's document holds a stroke of this key, or a room name.
bool server_holds(const support::RoomServer& server, const std::string& room, const std::string& key);
bool server_holds_name(const support::RoomServer& server, const std::string& room);

// The settings file as read back: the items and the names of the people met.
struct SettingsOnDisk {
  std::vector<client::history::HistoryItem> items;
  std::vector<std::string> met;
};
std::optional<SettingsOnDisk> settings_on_disk(const std::filesystem::path& file);

}  // namespace tests::app_room
