/*
 * Drives several copies of the application in one process, through one shared window harness, and
 * reads back what each of them holds and what the room server received. A participant's steps call
 * the application directly, except for closing a room and answering its prompt, which click on
 * drawn buttons. Those calls are followed by frames, run by the caller, before their outcome is
 * read. The free functions at the end never touch a participant: they scan the server's message
 * log, so a test can compare what a user sees with what went over the wire.
 */
#include "tests/collab_sync/app_rooms_support.hpp"
#include "tests/support/remove_tree.hpp"
#include "client/tests/returning_user.hpp"

#include <algorithm>
#include <cstdlib>
#include <variant>

#include <gtest/gtest.h>

#include "client/src/app/app.hpp"
#include "base/src/uuid.hpp"
#include "client/src/app/room_share_calls.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/adding_pages/pages.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/ui/chrome/islands.hpp"
#include "client/src/rooms/recap_modal.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/rooms/comments.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_session.hpp"
#include "platform/src/shell/harness.hpp"
#include "tests/support/room_server.hpp"

namespace tests::app_rooms {

namespace rm = shared::room_messages;
namespace sh = platform::shell;
namespace cm = client::rooms::comments;
using client::app::PdfViewerApp;

TempDir::TempDir() : path(test_support::private_folder("tessaline-private-")) {}
TempDir::~TempDir() { test_support::remove_tree(path); }

// The harness is created on the first call and never deleted, so it outlives each participant made
// on it, with no destruction order to respect at exit.
sh::Harness& harness() {
  // Tall enough for the whole lesson recap dialog.
  static sh::Harness* h = new sh::Harness(sh::HarnessOptions{.display_size = {1400, 1300}});
  return *h;
}

// The environment variables belong to the whole process and must be set before the application is
// created; the next participant overwrites them. Passing another participant's folder as `kept`
// reopens its settings, and shared ownership keeps that folder until the last holder is gone.
Participant::Participant(const std::string& name, const support::RoomServer& server, std::shared_ptr<TempDir> kept)
    : settings(kept ? kept : std::make_shared<TempDir>()) {
  ::setenv("HOME", settings->path.c_str(), 1);
  ::setenv("ZORV_HISTORY_DIR", settings->path.c_str(), 1);
  // Skipped for a kept folder, whose own settings would otherwise be written over.
  if (!kept) client::testing::write_returning_user_settings(settings->path);
  holder = harness().create([](sh::CreationContext& ctx) {
    return std::unique_ptr<sh::App>(PdfViewerApp::new_(ctx, {}, client::app::AppServices::offline()));
  });
  // A borrowed pointer into `holder`; the cast holds because the factory above makes exactly this
  // type.
  app = static_cast<PdfViewerApp*>(holder.get());
  app->history->config.username = name;
  app->room->server_url = server.url();
}

void Participant::frame() { harness().run_frame(*app); }

// Page, position and timestamp are fixed, so comments made here differ only in id, author, text
// and privacy, and cannot be ordered by time.
void Participant::comment(const std::string& id, const std::string& text, bool is_private) {
  cm::CommentData c;
  c.id = id;
  c.author = app->history->config.username;
  c.page_index = 0;
  c.pos = {0.4f, 0.6f};
  c.text = text;
  c.timestamp = 1766000000000;
  client::app::rooms::write_comment(*app, c, is_private);
}

std::map<std::string, bool> Participant::shown() {
  std::map<std::string, bool> out;
  for (const auto& s : client::app::rooms::shown_comments(*app)) out[s.comment.id] = s.is_private;
  return out;
}

// Asks the annotation document itself, whereas shown() asks for the page's list.
bool Participant::holds(const std::string& id) { return cm::get_comment(*app->annotations->doc, id).has_value(); }

base::Result<void> Participant::open(const std::filesystem::path& pdf) { return app->open_file_path(pdf); }

void Participant::share(const std::string& code, const std::string& name) {
  client::app::room_share::share_room_with_code(*app, code, name);
}

void Participant::join(const std::string& code) { app->start_join(code); }

void Participant::leave() { app->leave_room(); }

void Participant::close_room() {
  // The toolbox's Close key, clicked where it settles (the toolbox moves when the page arrives).
  std::optional<client::theme::Rect> key;
  // Compares the key's place before and after each frame and stops once they match: at y = 10, 40,
  // 40 the first comparison goes on and the second ends the loop. After 200 frames the last place
  // found is used.
  for (int i = 0; i < 200; ++i) {
    const auto before = client::ui::chrome::rect_of(harness().imgui(), "close_document");
    frame();
    key = client::ui::chrome::rect_of(harness().imgui(), "close_document");
    if (before && key && before->min.x == key->min.x && before->min.y == key->min.y) break;
  }
  if (!key) {
    // ADD_FAILURE records the failure but does not leave the function, hence the return before
    // `key` is dereferenced.
    ADD_FAILURE() << "the toolbox shows no Close key";
    return;
  }
  click(*key);
}

void Participant::answer_recap_prompt(bool send_recap) {
  // Frames come first because the click needs the buttons' places from a drawn prompt.
  frame();
  frame();
  const client::rooms::recap::RecapLayout& buttons = client::modals::recap_buttons(*app);
  click(send_recap ? buttons.send_recap : buttons.just_leave);
}

bool Participant::edit_comment(const std::string& id, const std::string& text, bool is_private) {
  return client::app::rooms::edit_comment(*app, id, text, is_private);
}

void Participant::comment_now(const std::string& text) {
  cm::CommentData c;
  c.id = base::uuid_v7();
  c.author = app->history->config.username;
  c.pos = {0.5f, 0.5f};
  c.text = text;
  // Taken from the id, as a version 7 UUID carries its creation time in milliseconds, so the two
  // cannot disagree.
  c.timestamp = static_cast<std::int64_t>(base::uuid_v7_time_ms(c.id));
  client::app::rooms::write_comment(*app, c, false);
}

const client::app::AppMode& Participant::mode() const { return app->mode; }

std::optional<std::string> Participant::comment_text(const std::string& id) {
  auto c = cm::get_comment(*app->annotations->doc, id);
  if (!c) return std::nullopt;
  return c->text;
}

std::optional<std::vector<std::uint8_t>> Participant::score_bytes() const {
  const auto& bytes = app->document->pdf_bytes;
  return bytes ? std::optional(*bytes) : std::nullopt;
}

bool Participant::joined_without_score() const { return app->rooms->joined_without_score; }

// The marks and the room's record have to move by the same n. With n = 2, a comment on page 0
// should then read as page 2 in comment_page().
void Participant::pages_on_top(std::uint64_t n) {
  client::sidecar::shift_page_indices(*app->annotations->doc, n);
  app->record_page_shift(n);
}

std::size_t Participant::current_page() const { return app->board->canvas.current_page; }

std::vector<std::size_t> Participant::visible_pages() const { return app->board->drawn.visible_pages; }

std::optional<std::uint16_t> Participant::comment_page(const std::string& id) {
  const auto c = cm::get_comment(*app->annotations->doc, id);
  return c ? std::optional(c->page_index) : std::nullopt;
}

int Participant::score_asks() const { return app->rooms->score_asks; }

// Matches raw contiguous bytes, so text stored compressed or split is not found. An empty text is
// found in any non-empty buffer.
bool contains(const std::vector<std::uint8_t>& bytes, std::string_view text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// Keeps one buffer per message, so count_holding() can count them; message kinds without document
// data are passed over.
std::vector<std::vector<std::uint8_t>> everything_sent(const support::RoomServer& server, const std::string& room) {
  std::vector<std::vector<std::uint8_t>> out;
  for (const auto& m : server.received()) {
    if (auto* init = std::get_if<rm::InitRoom>(&m)) out.push_back(init->initial_crdt_state);
    if (auto* update = std::get_if<rm::SyncUpdate>(&m)) out.push_back(update->crdt_delta);
    if (auto* resync = std::get_if<rm::Resync>(&m)) out.push_back(resync->state_vector);
  }
  // The server's merged copy goes last, and is left out if it has no document for the room.
  if (auto doc = server.document(room)) out.push_back(*doc);
  return out;
}

bool took_first_state(const support::RoomServer& server) {
  for (const auto& m : server.received())
    if (std::holds_alternative<rm::InitRoom>(m)) return true;
  return false;
}

// The outer optional is empty when no first state came, the inner one when it came without a
// token. There is no early exit, so a later first state replaces an earlier one: "a" followed by
// none gives a set outer and an empty inner.
std::optional<std::optional<std::string>> first_state_token(const support::RoomServer& server) {
  std::optional<std::optional<std::string>> token;
  for (const auto& m : server.received())
    if (auto* init = std::get_if<rm::InitRoom>(&m)) token = init->auth_token;
  return token;
}

std::vector<rm::JoinRoom> joins(const support::RoomServer& server) {
  std::vector<rm::JoinRoom> out;
  for (const auto& m : server.received())
    if (auto* j = std::get_if<rm::JoinRoom>(&m)) out.push_back(*j);
  return out;
}

// Counts buffers, not occurrences: text sent in one update and also present in the server's copy
// gives 2, while text twice in one buffer gives 1.
std::size_t count_holding(const std::vector<std::vector<std::uint8_t>>& sent, std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(sent.begin(), sent.end(), [&](const auto& b) { return contains(b, text); }));
}

std::filesystem::path copy_score(const TempDir& dir, const char* fixture) {
  const auto to = dir.path / "Etude in D.pdf";
  // Without an overwrite option copy_file throws if the target exists, so each folder takes one
  // score, whichever fixture is named.
  std::filesystem::copy_file(std::filesystem::path(TESSALINE_SOURCE_DIR "/client/tests/fixtures/pdf") / fixture, to);
  return to;
}

}  // namespace tests::app_rooms
