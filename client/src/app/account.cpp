#include "client/src/app/account.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <system_error>

#include "base/src/diag.hpp"
#include "base/src/workers.hpp"
#include "client/src/api/conventions.hpp"
#include "client/src/app/app.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/app/board.hpp"
#include "client/src/app/room_share.hpp"
#include "client/src/app/services.hpp"
#include "client/src/app/settings_window.hpp"
#include "client/src/app/start_step_calls.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/credentials/credentials.hpp"
#include "client/src/test_driver/test_session.hpp"
#include "client/src/history/history.hpp"
#include "client/src/history/history_calls.hpp"

namespace client::app {

AccountState::AccountState()
    : auth(std::make_unique<auth::AuthController>()), settings(std::make_unique<SettingsWindow>()) {}

AccountState::~AccountState() = default;

namespace account {

namespace {

// What follows a change to signed in: the session is kept, the user's name follows the account,
// the screen closes, what the user wanted of a room goes on, and the account's lists load.
// The account's rooms: once per sign-in the rooms this machine keeps go to the service, which
// merges them with the account's and answers with the whole list (rooms kept here for another
// account are dropped first, and an empty list is sent); later the list is only asked for.
void sync_recent_rooms(PdfViewerApp& app, const std::string& email) {
  auth::AuthController& c = *app.account->auth;
  if (c.recent_rooms_synced) {
    c.refresh_recent_rooms(app.repaint);
    return;
  }
  c.recent_rooms_synced = true;
  std::vector<api::RemoteRecentRoom> rooms;
  if (app.history->adopt_rooms_for(email)) rooms = app.history->remote_rooms();
  c.backfill_recent_rooms(std::move(rooms), app.repaint);
}

void on_signed_in(PdfViewerApp& app, bool restored) {
  AccountState& a = *app.account;
  auth::AuthController& c = *a.auth;
  const api::Identity& id = *c.identity();
  if (!restored) {
    if (auto kept = a.store->store({id.token, id.email}); !kept)
      show_toast(*app.board, "Signed in, but the session could not be kept on this machine: " + kept.error());
  }
  if (!id.username.empty() || id.display_name || !restored) history::follow_username(*app.history, id.roster_name());
  a.sign_in_open = false;
  a.sign_in_message.reset();
  a.form.password.clear();
  if (auto intent = std::exchange(app.pending_room_intent, std::nullopt)) app.start_join(intent->join_code);
  c.refresh_invitations(app.repaint);
  c.start_invitation_watch(app.repaint);
  sync_recent_rooms(app, id.email);
}

}  // namespace

auth::AuthController& controller(PdfViewerApp& app) { return *app.account->auth; }
auth::AuthController* find_controller(const PdfViewerApp& app) {
  return app.account ? app.account->auth.get() : nullptr;
}
bool offline(const PdfViewerApp& app) { return app.account->offline; }

void refresh_invitations(PdfViewerApp& app) { controller(app).refresh_invitations(app.repaint); }
void refresh_recent_rooms(PdfViewerApp& app) { controller(app).refresh_recent_rooms(app.repaint); }
void invite_many(PdfViewerApp& app, const std::string& code, const std::optional<std::string>& room_name,
                 std::vector<std::string> annotators, std::vector<std::string> viewers) {
  controller(app).invite_many(code, room_name, std::move(annotators), std::move(viewers), app.repaint);
}
void revoke_invitation(PdfViewerApp& app, const std::string& code, std::int64_t id) {
  controller(app).revoke_invitation(code, id, app.repaint);
}
void refresh_hosting_workshops(PdfViewerApp& app) { controller(app).refresh_hosting_workshops(app.repaint); }
void archive_recent_room(PdfViewerApp& app, const std::string& code, bool archived) {
  if (!signed_in(app)) return;
  if (archived)
    controller(app).archive_recent_room(code, app.repaint);
  else
    controller(app).unarchive_recent_room(code, app.repaint);
}
void set_room_access(PdfViewerApp& app, const std::string& code, bool invite_only, bool read_only_code,
                     const std::optional<std::string>& room_name) {
  controller(app).set_room_access(code, invite_only, read_only_code, room_name, app.repaint);
}
bool invitations_watched(PdfViewerApp& app) { return controller(app).invitation_watch.has_value(); }
const std::vector<api::PendingInvitation>& pending_invitations(PdfViewerApp& app) { return controller(app).invitations; }

bool signed_in(const PdfViewerApp& app) { return app.account && app.account->auth->signed_in(); }

const api::Identity* identity(const PdfViewerApp& app) {
  return app.account ? app.account->auth->identity() : nullptr;
}

std::optional<std::string> session_token(const PdfViewerApp& app) {
  const api::Identity* id = identity(app);
  if (!id || id->token.empty()) return std::nullopt;
  return id->token;
}

void open_sign_in(PdfViewerApp& app) {
  AccountState& a = *app.account;
  a.sign_in_open = true;
  a.sign_in_message.reset();
}

void request_sign_out(PdfViewerApp& app) { app.account->sign_out_requested = true; }

void answer_invitation(PdfViewerApp& app, std::int64_t id, bool accept) {
  // Both requests run here, on the UI thread, so that an accepted invitation leads straight into
  // its room; each is bounded by the service client's time-out.
  auth::AuthController& c = controller(app);
  if (!accept) {
    // Gone from the list whatever the service says (and without a request when signed out); the
    // next list from the service decides whether it comes back.
    (void)c.decline_invitation(id);
    return;
  }
  if (!signed_in(app) || !session_token(app)) return;
  // A refusal leaves the invitation listed and the user where they are.
  if (auto code = c.accept_invitation(id)) app.start_join(*code);
}

bool delete_room_for_everyone(PdfViewerApp& app, const std::string& code) {
  if (!session_token(app)) return false;
  app.account->auth->delete_room(code, app.repaint);
  return true;
}

namespace {

// The favourite tools of the settings and the account's copy on the service: fetched once per
// session, the newer kept, a change made here uploaded; what the sync decides is the settings'.
void sync_favorites(PdfViewerApp& app) {
  AccountState& a = *app.account;
  document_actions::FavoritesSync& f = a.favorites;
  history::HistoryConfig& c = app.history->config;
  // A change of the list since the last frame is owed to the service.
  if (c.favorite_tools_dirty &&
      (c.favorite_tools != f.local.ids || c.favorite_tools_changed_at_ms != f.local.changed_at_ms))
    f.dirty = true;
  f.local = {c.favorite_tools, c.favorite_tools_account, c.favorite_tools_changed_at_ms, c.favorite_tools_dirty};
  const std::uint64_t saves = f.saves;
  const auto now = std::chrono::steady_clock::now();
  if (a.favorites_reply) {
    if (auto reply = a.favorites_reply->try_recv()) {
      document_actions::take_reply(f, *reply, now);
      a.favorites_reply.reset();
    }
  }
  const api::Identity* id = identity(app);
  const std::optional<std::string> token = signed_in(app) ? session_token(app) : std::nullopt;
  if (!token) f.fetched_for.reset();
  const document_actions::FavoritesRequest kind = document_actions::next_request(f, token, now);
  if (kind != document_actions::FavoritesRequest::None && id) {
    const api::Client client = a.auth->api_client();
    a.favorites_reply = document_actions::start_favorites_request(
        *app.services.workers, client.transport(), client.base_url(), *token, id->email, kind, f.local);
  }
  if (f.saves == saves) return;
  c.favorite_tools = f.local.ids;
  c.favorite_tools_account = f.local.account;
  c.favorite_tools_changed_at_ms = f.local.changed_at_ms;
  c.favorite_tools_dirty = f.local.dirty;
  app.history->save();
}

// The symbol overrides of the settings, one set per account, and the account's copy on the
// service: fetched once a session (again 30 s after a failure), a changed set uploaded.
void sync_overrides(PdfViewerApp& app) {
  AccountState& a = *app.account;
  history::HistoryConfig& c = app.history->config;
  document_actions::OverridesSettings s{c.score_overrides, c.score_overrides_sync, 0};
  const auto now = std::chrono::steady_clock::now();
  if (a.overrides_reply) {
    if (auto reply = a.overrides_reply->try_recv()) {
      document_actions::take_overrides_reply(a.overrides, s, *reply, now);
      a.overrides_reply.reset();
    }
  }
  const api::Identity* id = identity(app);
  const std::optional<std::string> token = signed_in(app) ? session_token(app) : std::nullopt;
  const std::string account = id ? id->email : std::string();
  const document_actions::FavoritesRequest kind =
      document_actions::next_overrides_request(a.overrides, s, token, account, now);
  if (kind != document_actions::FavoritesRequest::None) {
    const api::Client client = a.auth->api_client();
    a.overrides_reply =
        document_actions::start_overrides_request(*app.services.workers, client.transport(), client.base_url(), *token,
                                                  account, kind, document_actions::local_overrides_of(s, account));
  }
  if (s.saves == 0) return;
  c.score_overrides = std::move(s.score_overrides);
  c.score_overrides_sync = std::move(s.score_overrides_sync);
  app.history->save();
}

}  // namespace

void sync_with_account(PdfViewerApp& app) {
  if (!app.account || app.account->offline || !app.account->started) return;
  sync_favorites(app);
  sync_overrides(app);
}

void account_step(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  AccountState& a = *app.account;
  auth::AuthController& c = *a.auth;
  bool restored = false;
  if (!a.started) {
    a.started = true;
    // A scripted run reaches the account service only when a test points it at one, and keeps
    // its session in memory unless told otherwise.
    const bool scripted = app.test_session != nullptr;
    a.offline = scripted && !std::getenv("AUTH_SERVER_URL");
    // A scripted run asked to keep a file store keeps it in its own session folder.
    const char* kept = std::getenv("ZORV_CREDENTIAL_STORE");
    if (!scripted)
      a.store = credentials::default_store();
    else if (!kept)
      a.store = std::make_unique<credentials::MemoryStore>();
    else if (std::string_view(kept) == "file")
      a.store = std::make_unique<credentials::FileStore>(
          credentials::FileStore::in_dir(app.test_session->credential_dir(), "default"));
    else
      a.store = credentials::default_store();
  }
  if (a.offline) return;
  // Reading the keyring and asking the service for its sign-in providers cost a fresh start more
  // than the first screen waits for: the stored session is restored in the frame after it.
  if (!a.restore_done && !app.first_screen_up) return;
  if (!a.restore_done) {
    a.restore_done = true;
    const bool persona_allowed = api::no_default_servers();
    c.restore_session(a.store, app.repaint, persona_allowed);
    restored = c.signed_in();
  }
  auth::DrainResult drained = c.drain();
  c.tick();
  if (drained.changed) f.request_repaint();
  // The share window's invitations: the service's answers go to its form and list.
  for (auto& ev : drained.frame_events) {
    if (auto* sent = std::get_if<auth::event::InvitesSent>(&ev)) {
      room_share::invites_answered(app, sent->result.sent, sent->result.failures, std::nullopt);
      if (const auto* r = std::get_if<mode::Room>(&app.mode)) c.refresh_room_invitations(r->code, app.repaint);
    } else if (auto* listed = std::get_if<auth::event::RoomInvitationsLoaded>(&ev)) {
      room_share::take_sent_invites(app, std::move(listed->invites));
    } else if (auto* failed = std::get_if<auth::event::RoomAccessFailed>(&ev)) {
      room_share::invites_answered(app, 0, {}, failed->sentence);
    }
    f.request_repaint();
  }
  const bool now_in = c.signed_in();
  if (now_in && !a.was_signed_in) on_signed_in(app, restored);
  if (!now_in && a.was_signed_in) a.settings->close();
  a.was_signed_in = now_in;
  // The service's list of the account's rooms is the start page's, each time it changes.
  if (now_in && c.recent_rooms && c.recent_rooms != a.rooms_shown) {
    a.rooms_shown = c.recent_rooms;
    history::materialise_remote_rooms(*app.history, *c.recent_rooms);
    // A list asked for before this room's join reached the account does not hold it yet: the room
    // the user is in stays among the recent ones.
    if (const auto* room = std::get_if<mode::Room>(&app.mode); room && !room->code.empty()) {
      const auto& items = app.history->config.items;
      if (std::none_of(items.begin(), items.end(), [&](const history::HistoryItem& i) {
            return i.item_type == history::ItemType::RemoteRoom && i.id == room->code;
          }))
        app.history->track_item_with_name(room->code, history::ItemType::RemoteRoom, app.document->zoom_factor,
                                          std::nullopt, room->name);
    }
  }
  if (!now_in) a.rooms_shown.reset();
  // While the browser is awaited the time-out must be seen without input.
  if (std::holds_alternative<auth::state::SigningIn>(c.state)) f.request_repaint_after(std::chrono::seconds(1));
}

}  // namespace account
}  // namespace client::app
