#include "tests/collab_sync/app_rooms_support.hpp"

#include <algorithm>
#include <cstdlib>
#include <variant>

#include "client/src/app/account.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/rooms/comments.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_link.hpp"
#include "client/src/sync/room_session.hpp"
#include "platform/src/shell/harness.hpp"
#include "tests/support/room_server.hpp"

namespace tests::app_rooms {

namespace rm = shared::room_messages;
namespace sh = platform::shell;
namespace cm = client::rooms::comments;
using client::app::PdfViewerApp;

TempDir::TempDir() {
  char tmpl[] = "/tmp/tessaline-private-XXXXXX";
  path = ::mkdtemp(tmpl);
}
TempDir::~TempDir() { std::filesystem::remove_all(path); }

sh::Harness& harness() {
  static sh::Harness* h = new sh::Harness();
  return *h;
}

Participant::Participant(const std::string& name, const support::RoomServer& server, std::shared_ptr<TempDir> kept)
    : settings(kept ? kept : std::make_shared<TempDir>()) {
  ::setenv("HOME", settings->path.c_str(), 1);
  ::setenv("ZORV_HISTORY_DIR", settings->path.c_str(), 1);
  holder = harness().create([](sh::CreationContext& ctx) {
    return std::unique_ptr<sh::App>(PdfViewerApp::new_(ctx, {}, client::app::AppServices::offline()));
  });
  app = static_cast<PdfViewerApp*>(holder.get());
  app->history->config.username = name;
  app->room->server_url = server.url();
}

void Participant::frame() { harness().run_frame(*app); }

const std::vector<std::string>& Participant::toasts() const { return app->board->toasts; }

void Participant::defer(const std::string& call) { app->board->deferred_calls.push_back(call); }

const client::chrome::ParticipantToast* Participant::participant_toast() const {
  return app->chrome->participant ? &*app->chrome->participant : nullptr;
}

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

void Participant::signed_in_with(const std::string& token) {
  client::api::Identity id;
  id.token = token;
  id.email = app->history->config.username + "@example.com";
  id.username = app->history->config.username;
  app->account->auth->state = client::auth::state::SignedIn{id};
}

bool Participant::holds(const std::string& id) { return cm::get_comment(*app->annotations->doc, id).has_value(); }

std::uint64_t Participant::connects() const { return app->room->link->seen_connects; }

bool contains(const std::vector<std::uint8_t>& bytes, std::string_view text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

std::vector<std::vector<std::uint8_t>> everything_sent(const support::RoomServer& server, const std::string& room) {
  std::vector<std::vector<std::uint8_t>> out;
  for (const auto& m : server.received()) {
    if (auto* init = std::get_if<rm::InitRoom>(&m)) out.push_back(init->initial_crdt_state);
    if (auto* update = std::get_if<rm::SyncUpdate>(&m)) out.push_back(update->crdt_delta);
    if (auto* resync = std::get_if<rm::Resync>(&m)) out.push_back(resync->state_vector);
  }
  if (auto doc = server.document(room)) out.push_back(*doc);
  return out;
}

std::size_t count_holding(const std::vector<std::vector<std::uint8_t>>& sent, std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(sent.begin(), sent.end(), [&](const auto& b) { return contains(b, text); }));
}

std::filesystem::path copy_score(const TempDir& dir) {
  const auto to = dir.path / "Etude in D.pdf";
  std::filesystem::copy_file(TESSALINE_SOURCE_DIR "/client/tests/fixtures/pdf/etude.pdf", to);
  return to;
}

}  // namespace tests::app_rooms
