#include "client/src/app/rooms.hpp"
#include "client/src/app/rooms_calls.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "client/src/rooms/moderation_actions.hpp"

#include "base/src/text_space.hpp"
#include "base/src/workers.hpp"
#include "client/src/api/conventions.hpp"
#include "client/src/api/rooms.hpp"
#include "client/src/app/account_session.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/commands.hpp"
#include "client/src/app/modals.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/room_share.hpp"
#include "client/src/app/start_step.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/viewport.hpp"
#include "client/src/history/history.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/sync/annotation_document.hpp"

namespace client::app {

namespace sh = platform::shell;
using namespace std::chrono_literals;

namespace {

// Placeholders for the service's deployment values.
constexpr const char* kDefaultCollabUrl = "wss://collab.tessaline.app/ws/";
constexpr const char* kServiceHosts[] = {"tessaline.app", "tessaline.org"};
constexpr const char* kDefaultStatusUrl = "https://tessaline.app/api/rooms/status";

void erase_all(std::string& s, std::string_view what) {
  for (auto pos = s.find(what); pos != std::string::npos; pos = s.find(what)) s.erase(pos, what.size());
}

bool signed_in(const PdfViewerApp& app) { return account::signed_in(app); }

bool on_dashboard(const PdfViewerApp& app) { return std::holds_alternative<mode::Dashboard>(app.mode); }

void fetch_invitations(PdfViewerApp& app, sh::Frame&) { account::refresh_invitations(app); }
void fetch_recent_rooms(PdfViewerApp& app, sh::Frame&) { account::refresh_recent_rooms(app); }
std::optional<std::string> env_value(const char* name) {
  if (const char* v = std::getenv(name)) return std::string(v);
  return std::nullopt;
}

// One poll of the rooms' live statuses on a worker of its own: the map it gets back goes over the
// room-status channel (and wakes the window); a failure is dropped, the next poll tries again.
void start_room_status_worker(PdfViewerApp& app, std::vector<std::string> codes) {
  std::string url = room_status_url(env_value, api::no_default_servers());
  std::optional<std::string> token = account::session_token(app);
  platform::shell::RepaintHandle wake = app.repaint;
  app.services.workers->spawn([url = std::move(url), token = std::move(token), codes = std::move(codes),
                               tx = app.rooms->room_status_tx, wake]() mutable {
    std::optional<std::string_view> t;
    if (token) t = *token;
    if (auto statuses = api::fetch_room_statuses(api::curl_transport(), url, t, codes)) {
      (void)tx.send(std::move(*statuses));
      if (wake) wake.request_repaint();
    }
  });
}

}  // namespace

std::string room_status_url(const std::function<std::optional<std::string>(const char*)>& env, bool test_servers) {
  if (test_servers) return env("STATUS_SERVER_URL").value_or("http://127.0.0.1:9/status");
  if (auto status = env("STATUS_SERVER_URL")) return *status;
  std::string collab = env("CRDT_SERVER_URL").value_or(kDefaultCollabUrl);
  for (const char* host : kServiceHosts)
    if (collab.find(host) != std::string::npos) return kDefaultStatusUrl;
  for (std::string_view cut : {"ws://", "wss://", ":8080/", "/ws/", "/"}) erase_all(collab, cut);
  return "http://" + collab + ":8082/status";
}

std::vector<std::string> room_codes_of(const history::HistoryConfig& config) {
  std::vector<std::string> codes;
  for (const auto& item : config.items)
    if (item.item_type == history::ItemType::RemoteRoom) codes.push_back(item.id);
  return codes;
}

namespace rooms {

void seed(PdfViewerApp& app, AppServices&) {
  RoomsState& r = *app.rooms;
  // A scripted run never reaches the account service.
  r.students->network = app.test_session == nullptr;
  r.room_comments_cache = app.history->config.room_comments_cache;
  namespace md = ::client::rooms::moderation;
  md::BlockSettings blocks{&app.history->config.blocked_users, app.history->config.username,
                           [&app] { app.history->save(); }};
  md::ModerationService service;
  if (r.students->network) service = md::ModerationService::account_service(api::curl_transport());
  r.moderation = std::make_unique<md::Moderation>(std::move(service), std::move(blocks));
  modals::set_comments_body(app, [&app](float width, bool& open) { comments_panel_body(app, width, open); });
}

// A poll's clock starts at the first frame (the frames' clock, which a test window keeps apart
// from the system's): due at once when `at_once`, else a period later.
namespace {
sh::Instant& poll_clock(std::optional<sh::Instant>& last, sh::Instant now, sh::Duration period, bool at_once) {
  if (!last) last = at_once ? now - period : now;
  return *last;
}
}  // namespace

void poll_invitations(PdfViewerApp& app, sh::Frame& f, AppServices&) {
  // The live watch brings invitations as they come: then the list is only checked every 120 s.
  const sh::Instant now = f.now();
  const auto period = signed_in(app) && account::invitations_watched(app) ? 120s : 20s;
  sh::Instant& polled = poll_clock(app.rooms->invitations_polled, now, period, false);
  if (signed_in(app) && now - polled >= period) {
    polled = now;
    fetch_invitations(app, f);
  }
}

void poll_recent_rooms(PdfViewerApp& app, sh::Frame& f, AppServices&) {
  const sh::Instant now = f.now();
  sh::Instant& polled = poll_clock(app.rooms->recent_rooms_polled, now, 30s, false);
  if (on_dashboard(app) && signed_in(app) && now - polled >= 30s) {
    polled = now;
    fetch_recent_rooms(app, f);
  }
}

void poll_room_status(PdfViewerApp& app, sh::Frame& f, AppServices&) {
  const sh::Instant now = f.now();
  sh::Instant& polled = poll_clock(app.rooms->room_status_polled, now, 5s, true);
  if (on_dashboard(app) && now - polled >= 5s) {
    polled = now;
    std::vector<std::string> codes = room_codes_of(app.history->config);
    if (!codes.empty()) start_room_status_worker(app, std::move(codes));
  }
}

void take_room_statuses(PdfViewerApp& app, sh::Frame& f, AppServices&) {
  while (auto msg = app.rooms->room_status_rx.try_recv()) {
    app.rooms->room_statuses = std::move(*msg);
    // Who waits in each recent room is what the dashboard's and the library's room cards say.
    app.start->presence = app.rooms->room_statuses;
    f.request_repaint();
  }
}

void pace_repaint(PdfViewerApp& app, sh::Frame& f, AppServices&) {
  if (signed_in(app) || on_dashboard(app)) f.request_repaint_after(1000ms);
}

::client::rooms::PresenterRoom presenter_room(PdfViewerApp& app) {
  ::client::rooms::PresenterRoom room;
  room.doc = app.annotations->doc.get();
  room.local_user = app.local_participant_name();
  room.toast = [&app](std::string text) { show_toast(*app.board, std::move(text)); };
  if (const auto* r = std::get_if<mode::Room>(&app.mode)) {
    room.link = app.room->link.get();
    room.room_code = r->code;
    room.host = r->hosted;
    room.members = sync::get_connected_users(room.local_user, app.presence->participant_last_seen);
  }
  return room;
}

std::optional<std::string> room_host(const PdfViewerApp& app) {
  const auto* room = std::get_if<mode::Room>(&app.mode);
  if (!room) return std::nullopt;
  if (room->hosted) return app.local_participant_name();
  if (!app.history) return std::nullopt;
  // The room's owner as the account service lists it in the recent rooms; the record's `owner`
  // is the name this user joined under (the room's name arriving writes it so), never the host.
  for (const history::HistoryItem& item : app.history->config.items)
    if (item.item_type == history::ItemType::RemoteRoom && item.id == room->code && item.owner_name &&
        !base::is_blank(*item.owner_name))
      return std::string(base::trim_unicode_space(*item.owner_name));
  return std::nullopt;
}

void begin_join(PdfViewerApp& app, const std::string& code) {
  if (!account::signed_in(app)) {
    app.pending_room_intent = RoomIntent{code};
    account::open_sign_in(app);
    return;
  }
  app.pending_room_intent.reset();
  app.start_join(code);
}

void push_recent_room(PdfViewerApp& app, const std::string& code) {
  auth::AuthController* c = account::find_controller(app);
  if (!c || !account::session_token(app)) return;
  for (const history::HistoryItem& item : app.history->config.items)
    if (item.item_type == history::ItemType::RemoteRoom && item.id == code) {
      c->record_recent_room(history::RemoteRecentRoom::from_item(item), app.repaint);
      return;
    }
}

bool update_blocks_rooms(PdfViewerApp& app) { return modals::update_pending_shows_window(app); }

void follow_presenter(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  ::client::rooms::PresenterRoom room = presenter_room(app);
  ::client::rooms::Presenter& p = app.rooms->presenter;
  if (!room.in_room()) {
    app.rooms->presenter_seen.reset();
    return;
  }
  const std::optional<std::string> now = p.active(room);
  if (now == app.rooms->presenter_seen) return;
  p.on_remote_change(room, app.rooms->presenter_seen);
  app.rooms->presenter_seen = now;
  f.request_repaint();
}

void carry_out_presenter_command(PdfViewerApp& app, commands::Command c) {
  ::client::rooms::PresenterRoom room = presenter_room(app);
  ::client::rooms::Presenter& p = app.rooms->presenter;
  bool acted = false;
  switch (c) {
    case commands::Command::CrownPresenter: acted = p.crown(room, room.local_user, room.local_user); break;
    case commands::Command::StandDown:
      // Only the presenter stands down (the menu, the shortcut and the room pill all offer it to
      // the presenter alone).
      acted = p.active(room) == room.local_user;
      p.trigger_stop(room);
      break;
    case commands::Command::RequestPresent: p.trigger_request(room); break;
    default: break;
  }
  // This window's own change is not news to it. A refused crowning changed nothing: a presenter
  // that arrived from the room before it is still news.
  if (acted && room.in_room()) app.rooms->presenter_seen = p.active(room);
}

const std::map<std::string, std::vector<model::CommentData>>& room_comments_cache(const PdfViewerApp& app) {
  return app.rooms->room_comments_cache;
}

}  // namespace rooms
}  // namespace client::app
