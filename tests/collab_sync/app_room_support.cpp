/*
 * Runs whole application objects inside the test process, all on one shared shell harness, and
 * lets a test step them frame by frame. The actions change an application's state or document
 * directly, start a join, or queue a command; what should reach the server or another participant
 * is then waited for by running frames. The queries read the application's state, the harness's
 * drawing context, or a scratch copy of the server's document. A participant therefore has to be
 * created, then joined, then given frames before the queries about its room mean anything.
 */
#include "tests/collab_sync/app_room_support.hpp"
#include "tests/support/remove_tree.hpp"
#include "client/tests/returning_user.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/src/uuid.hpp"
#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "shared/src/chord_symbol/mod.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_link.hpp"
#include "client/src/sync/room_session.hpp"
#include "platform/src/shell/harness.hpp"
#include "tests/collab_sync/room_queue.hpp"
#include "tests/support/room_server.hpp"

namespace tests::app_room {

namespace sh = platform::shell;
using client::app::PdfViewerApp;

namespace {

// Created on first use and never deleted, so its destructor does not run among the static
// destructors at exit.
sh::Harness& harness() {
  static sh::Harness* h = new sh::Harness();
  return *h;
}

// Loads the server's encoded document into a scratch one and looks the key up there. False covers
// three cases alike: no document for the room, an update that does not apply, and a missing key.
bool document_holds(const support::RoomServer& server, const std::string& room, std::uint64_t client_id,
                    const char* map_name, const std::string& key) {
  auto update = server.document(room);
  if (!update) return false;
  platform::crdt::Doc d(client_id);
  if (!d.apply_update_v1(*update)) return false;
  auto map = d.get_or_insert_map(map_name);
  auto txn = d.transact();
  return map.contains_key(*txn, key);
}

}  // namespace

TempDir::TempDir() : path(test_support::private_folder("tessaline-room-app-")) {}
TempDir::~TempDir() { test_support::remove_tree(path); }

// The environment belongs to the process, so these variables and the settings files have to be in
// place before the application is created, and a later participant points them at its own folder.
// The folder is the first member, so it is removed only after the holder has been destroyed.
Participant::Participant(const std::string& name) {
  ::setenv("HOME", settings.path.c_str(), 1);
  ::setenv("ZORV_HISTORY_DIR", settings.path.c_str(), 1);
  client::testing::write_returning_user_settings(settings.path);
  holder = harness().create([](sh::CreationContext& ctx) {
    return std::unique_ptr<sh::App>(PdfViewerApp::new_(ctx, {}, client::app::AppServices::offline()));
  });
  // The cast holds because the factory above returns nothing but this type; the pointer only
  // borrows what the holder owns.
  app = static_cast<PdfViewerApp*>(holder.get());
  app->history->config.username = name;
}

void Participant::frame() { harness().run_frame(*app); }

void Participant::close() { harness().close(*app); }

// The address is set first because the join call is given only the code. The connection comes up
// over later frames, so callers wait for it.
void Participant::join(const support::RoomServer& server, const std::string& code) {
  app->room->server_url = server.url();
  app->start_join(code);
}

// The value is a single byte and no encoded stroke, so it serves tests that look only for the key.
// Writing the same key again replaces the entry and leaves the count as it was.
void Participant::write(const std::string& key) {
  auto& doc = *app->annotations->doc;
  auto map = doc.get_or_insert_map("strokes_map");
  auto txn = doc.transact_mut();
  map.insert(*txn, key, platform::crdt::Value::bytes(std::vector<uint8_t>{1}));
}

// Reads the document into a full state, adds one stroke and syncs that state back, so strokes
// already there are part of what is written. The fresh id makes two calls add two strokes.
void Participant::draw_stroke(std::uint16_t page) {
  client::sidecar::SidecarState s = client::sidecar::from_doc(*app->annotations->doc);
  client::model::StrokeData stroke;
  stroke.id = base::uuid_v7();
  stroke.author = app->local_participant_name();
  stroke.page_index = page;
  stroke.points = {{0.2f, 0.4f}, {0.5f, 0.4f}, {0.8f, 0.4f}};
  stroke.thickness = 3;
  s.strokes[stroke.id] = stroke;
  client::sidecar::sync_to_doc(s, *app->annotations->doc);
}

bool Participant::has(const std::string& key) {
  auto map = app->annotations->doc->get_or_insert_map("strokes_map");
  auto txn = app->annotations->doc->transact();
  return map.contains_key(*txn, key);
}

// Counts map entries without decoding them, so an entry from write() counts like a drawn stroke.
std::size_t Participant::strokes() {
  auto map = app->annotations->doc->get_or_insert_map("strokes_map");
  auto txn = app->annotations->doc->transact();
  std::size_t n = 0;
  map.for_each(*txn, [&n](std::string_view, const platform::crdt::Value&) { ++n; });
  return n;
}

std::vector<std::uint8_t> Participant::document_state() const {
  return app->annotations->doc->encode_state_as_update_v1();
}

void Participant::name_room(const std::string& name) {
  auto& doc = *app->annotations->doc;
  auto meta = doc.get_or_insert_map("room_metadata");
  auto txn = doc.transact_mut();
  meta.insert(*txn, "room_name", platform::crdt::Value(name));
}

void Participant::play_audio_headless() { app->audio_output_mode = 1; }

// The chord has to be in the document before it is played, since the play call is given only its
// id.
void Participant::play_chord(const std::string& id) {
  auto& doc = *app->annotations->doc;
  shared::chord_symbol::ChordStampData stamp;
  stamp.id = id;
  stamp.author = app->local_participant_name();
  stamp.pos = {0.5f, 0.2f};
  {
    // The inner block ends the write transaction before the play call below.
    auto map = doc.get_or_insert_map("chord_stamps_map");
    auto txn = doc.transact_mut();
    client::sidecar::hairpin::write_chords(map, *txn, {{id, stamp}});
  }
  app->board->tools->instruments->chord_audience = 2;
  client::instrument_steps::play_chord_stamp(client::app::instrument_calls::deps(*app), id);
}

// Sets only the user's own choice, while shows_two_pages() reads the mode in the board's view. The
// two can differ: a guest that follows a presenter may show two pages with its own choice still at
// one.
void Participant::choose_two_pages(bool two) {
  app->board->page_view.own_page_view_mode = two ? client::canvas::PageViewMode::TwoPage : client::canvas::PageViewMode::Single;
}

// Only queues the command, so run frames before expecting anyone to follow.
void Participant::present() { app->commands->push(client::app::commands::Command::CrownPresenter); }

bool Participant::shows_two_pages() const { return app->board->view.mode == client::canvas::PageViewMode::TwoPage; }

bool Participant::follows_presenter() const { return app->rooms->presenter.follow.following; }

// Without board tools the answer is false; otherwise a chord counts as sounding for as long as a
// player exists.
bool Participant::chord_sounds() const {
  return app->board->tools && app->board->tools->instruments->chords.player != nullptr;
}

// Call this after joining: std::get throws when the mode is anything but a room. It sets a local
// flag and sends nothing itself.
void Participant::act_as_host() { std::get<client::app::mode::Room>(app->mode).hosted = true; }

const client::app::AppMode& Participant::mode() const { return app->mode; }

std::uint64_t Participant::connects() const { return app->room->link->seen_connects; }

bool Participant::connected() const { return app->room->link->net->connected->load(); }

std::vector<shared::room_messages::MessagePayload> Participant::waiting() const {
  return tests::collab_sync::waiting_messages(*app->room->link);
}

bool Participant::read_only() const { return app->room->link->read_only; }

std::optional<std::string> Participant::status_text() const {
  if (!app->room->status_text) return std::nullopt;
  return app->room->status_text->text;
}

std::optional<std::string> Participant::update_required_version() const {
  if (!app->room->update_required) return std::nullopt;
  return app->room->update_required->latest_version;
}

std::optional<Participant::ArrivalToast> Participant::arrival_toast() const {
  const auto& toast = app->room->arrival_flash.toast;
  if (!toast) return std::nullopt;
  return ArrivalToast{toast->message(), toast->event.pos.x};
}

// Asks the shared harness's context and nothing of this participant, so run this participant's
// frame last before asking.
bool Participant::shows(const std::string& part) const {
  return client::ui::chrome::rect_of(harness().imgui(), part).has_value();
}

std::optional<Participant::Banner> Participant::disconnected_banner() const {
  ImGuiContext* ctx = harness().imgui();
  const auto rect = client::ui::chrome::rect_of(ctx, "disconnected banner");
  if (!rect) return std::nullopt;
  // ImGui's calls below work on the current context, so the harness's is made current and the
  // earlier one put back. A return added in between would leave the wrong context current.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx);
  Banner banner{rect->min.x, rect->min.y, ImGui::GetIO().DisplaySize.x, {}};
  // If the window is not found the colours stay empty, and paints() is then false for every
  // colour.
  if (const ImGuiWindow* w = ImGui::FindWindowByName("##disconnected_banner"))
    for (const ImDrawVert& v : w->DrawList->VtxBuffer) banner.colours.push_back(v.col);
  ImGui::SetCurrentContext(previous);
  return banner;
}

// Matches the packed value exactly, alpha included, so a faded shade of the same colour does not
// count. In ImGui's default packing, opaque red (255, 0, 0, 255) is 0xFF0000FF.
bool Participant::Banner::paints(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) const {
  return std::find(colours.begin(), colours.end(), IM_COL32(r, g, b, a)) != colours.end();
}

std::size_t Participant::undo_steps() const { return app->annotations->undo->undo_stack_len(); }

base::Result<bool> Participant::undo() { return app->annotations->undo->undo(); }

void Participant::set_zoom(float zoom) { app->document->zoom_factor = zoom; }

const std::vector<client::history::HistoryItem>& Participant::history_items() const {
  return app->history->config.items;
}

bool Participant::met(const std::string& name) const {
  const auto& users = app->history->config.connected_users;
  return std::any_of(users.begin(), users.end(), [&](const auto& u) { return u.username == name; });
}

// The number is the client id of the scratch document; the lookup goes by map and key alone.
bool server_holds(const support::RoomServer& server, const std::string& room, const std::string& key) {
  return document_holds(server, room, 77, "strokes_map", key);
}

bool server_holds_name(const support::RoomServer& server, const std::string& room) {
  return document_holds(server, room, 78, "room_metadata", "room_name");
}

// Opening is not checked here: a missing file reaches the parser as empty text, and the parser's
// answer decides the result.
std::optional<SettingsOnDisk> settings_on_disk(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  auto read = client::history::read_history_json(text.str());
  if (!read) return std::nullopt;
  SettingsOnDisk out;
  out.items = std::move(read->items);
  for (const auto& u : read->connected_users) out.met.push_back(u.username);
  return out;
}

// Each message adds 0 or 1, so a join, another message and a join give 2, enough for n = 2. Joins
// are counted whoever sent them and whatever their room.
bool joined(const support::RoomServer& server, std::size_t n) {
  std::size_t joins = 0;
  for (const auto& m : server.received()) joins += std::holds_alternative<shared::room_messages::JoinRoom>(m);
  return joins >= n;
}

bool join_both(const support::RoomServer& server, Participant& host, Participant& guest, const std::string& code) {
  for (Participant* p : {&host, &guest}) {
    p->play_audio_headless();
    p->join(server, code);
  }
  // Both are stepped together, and each must have connected exactly once: counts of 2 and 1 would
  // keep this false until the time runs out. The server's count is needed too, since a connection
  // being up does not show that its join was taken in.
  return frames_until({&host, &guest},
                      [&] { return host.connects() == 1 && guest.connects() == 1 && joined(server, 2); });
}

}  // namespace tests::app_room
