// The account's step over its own state: the stored session restored, the controller's events
// applied, what follows a change to signed in, and the favourite tools and symbol overrides kept
// in step with the account's copies on the service.
#include "client/src/account/account.hpp"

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
#include "client/src/auth/account_inputs.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/account/settings_window.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/credentials/credentials.hpp"
#include "client/src/history/history.hpp"
#include "client/src/history/history_calls.hpp"

namespace client::account {

AccountState::AccountState(auth::AuthServices services)
    : auth(std::make_unique<auth::AuthController>(std::move(services))),
      settings(std::make_unique<SettingsWindow>()) {}

AccountState::~AccountState() = default;

void sync_recent_rooms_once(AccountState& a, const AccountInputs& in) {
  auth::AuthController& c = *a.auth;
  const api::Identity* id = c.identity();
  if (c.recent_rooms_synced || !c.signed_in() || !id || id->token.empty()) return;
  c.recent_rooms_synced = true;
  std::vector<api::RemoteRecentRoom> rooms;
  if (in.history->adopt_rooms_for(id->email)) rooms = in.history->remote_rooms();
  c.backfill_recent_rooms(std::move(rooms), in.repaint);
  c.search_rooms("", in.repaint);
}

namespace {

// What follows a change to signed in: the session is kept, the library and the user's name
// follow the account, the screen closes, what the user wanted of a room goes on, and the
// account's lists load. A session restored at start was read from the store and knows no name
// yet: the stored name stays until its profile comes.
void on_signed_in(AccountState& a, const AccountInputs& in, commands::Commands& out, bool restored) {
  auth::AuthController& c = *a.auth;
  const api::Identity& id = *c.identity();
  if (!restored) {
    if (auto kept = a.store->store({id.token, id.email}); !kept)
      out.push(commands::Command::ShowToast,
               commands::Text{"Signed in, but the session could not be kept on this machine: " + kept.error()});
  }
  if (in.calls) in.calls->switch_library_user(id.email);
  if (!restored) history::follow_username(*in.history, id.roster_name());
  a.sign_in_open = false;
  a.sign_in_message.reset();
  a.form.password.clear();
  // The first list of invitations that arrives from now on is what waited at sign-in.
  a.invitation_loads_at_sign_in = c.invitation_loads;
  // The room the user asked for before signing in is joined now.
  if (in.room_intent) out.push(commands::Command::JoinRoom, commands::Text{*in.room_intent});
  if (in.room_host_intent && in.calls) in.calls->host_room(*in.room_host_intent);
  // A restored session asked for its invitations and started their watch as it was restored.
  if (!restored) {
    c.refresh_invitations(in.repaint);
    c.start_invitation_watch(in.repaint);
  }
  if (in.calls) in.calls->sync_recent_rooms_once();
}

bool has_token(const AccountState& a) {
  const api::Identity* id = a.auth->identity();
  return a.auth->signed_in() && id && !id->token.empty();
}

// The symbol overrides of the settings, one set per account, and the account's copy on the
// service: fetched once a session (again 30 s after a failure), a changed set uploaded.
void sync_overrides(AccountState& a, const Host& host, base::Workers& workers) {
  const auto now = std::chrono::steady_clock::now();
  if (a.overrides.pending) {
    if (auto reply = a.overrides.pending->try_recv()) {
      // The copy goes to the application's own operations on the set, which save the settings.
      document_actions::OverridesReplyCalls calls;
      calls.apply_remote = [&host](const std::string& account, const document_actions::RemoteOverridesCopy& remote) {
        return host.apply_remote_overrides(account, remote);
      };
      calls.finish_save = [&host](const std::string& account, const document_actions::RemoteOverridesCopy& remote) {
        host.finish_overrides_save(account, remote);
      };
      document_actions::take_overrides_reply(a.overrides, *reply, calls, now);
    }
  }
  const api::Identity* id = a.auth->identity();
  const std::optional<std::string> token = has_token(a) ? std::optional<std::string>(id->token) : std::nullopt;
  const std::string account = id ? id->email : std::string();
  const auto local = [&host](const std::string& of) { return host.local_overrides_of(of); };
  const document_actions::SyncRequest kind =
      document_actions::next_overrides_request(a.overrides, local, token, account, now);
  if (kind != document_actions::SyncRequest::None) {
    const api::Client client = a.auth->api_client();
    a.overrides.pending = document_actions::start_overrides_request(workers, client.transport(), client.base_url(),
                                                                  *token, account, kind, local(account));
  }
}

}  // namespace

void open_sign_in(AccountState& a) {
  a.sign_in_open = true;
  a.sign_in_message.reset();
}

void answer_invitation(AccountState& a, commands::Commands& out, std::int64_t id, bool accept) {
  // Both requests run here, on the UI thread, so that an accepted invitation leads straight into
  // its room; each is bounded by the service client's time-out.
  auth::AuthController& c = *a.auth;
  if (!accept) {
    // Gone from the list whatever the service says (and without a request when signed out); the
    // next list from the service decides whether it comes back.
    (void)c.decline_invitation(id);
    return;
  }
  if (!has_token(a)) return;
  // A refusal leaves the invitation listed and the user where they are.
  if (auto code = c.accept_invitation(id)) out.push(commands::Command::JoinRoom, commands::Text{*code});
}

void sync_with_account(AccountState& a, const Host& host, base::Workers& workers) {
  if (a.offline || !a.started) return;
  sync_overrides(a, host, workers);
}

namespace {

// The room-share window's answers from the service, in arrival order: how the invitations went
// (and the room's list asked for again), the room's invitations as listed, a refused access.
void answer_share_window(auth::AuthController& c, const AccountInputs& in, std::vector<auth::FrameEvent>& events,
                         platform::shell::Frame& f) {
  for (auto& ev : events) {
    if (auto* sent = std::get_if<auth::event::InvitesSent>(&ev)) {
      in->invites_answered(sent->result.sent, sent->result.failures, std::nullopt);
      if (in.room) c.refresh_room_invitations(in.room->code, in.repaint);
    } else if (auto* listed = std::get_if<auth::event::RoomInvitationsLoaded>(&ev)) {
      in->take_sent_invites(std::move(listed->invites));
    } else if (auto* failed = std::get_if<auth::event::RoomAccessFailed>(&ev)) {
      in->invites_answered(0, {}, failed->sentence);
    }
    f.request_repaint();
  }
}

}  // namespace

void account_step(AccountState& a, const AccountInputs& in, commands::Commands& out, platform::shell::Frame& f) {
  auth::AuthController& c = *a.auth;
  if (!a.started) {
    a.started = true;
    // A scripted run reaches the account service only when a test points it at one, and keeps
    // its session in memory unless told otherwise.
    a.offline = in.scripted && !std::getenv("AUTH_SERVER_URL");
    // A test object brings the file store of its session's folder from its building, and the
    // cross-device test driver puts its memory store in place before the first frame: both are
    // kept. A scripted object left without one never reaches the user's keychain.
    if (!a.store) {
      if (in.scripted)
        a.store = std::make_unique<credentials::MemoryStore>();
      else
        a.store = credentials::default_store();
    }
  }
  if (a.offline) return;
  // The answers that arrived since the last frame, what follows a sign-in among them, then the
  // invitations that are new.
  auth::DrainResult drained = c.drain();
  if (drained.changed) f.request_repaint();
  answer_share_window(c, in, drained.frame_events, f);
  const bool now_in = c.signed_in();
  if (now_in && !a.was_signed_in) on_signed_in(a, in, out, false);
  if (!now_in && a.was_signed_in) a.settings->close();
  a.was_signed_in = now_in;
  announce_invitations(a, in);
  // Only then, once, the account starts: the providers are asked for and the stored session (or
  // the test persona) signs in. What it sets going is answered from the next frame on.
  if (!a.restore_done) {
    a.restore_done = true;
    const bool persona_allowed = api::no_default_servers();
    c.restore_session(a.store, in.repaint, persona_allowed);
    if (c.signed_in() && !a.was_signed_in) {
      on_signed_in(a, in, out, true);
      a.was_signed_in = true;
    }
  }
  c.tick();
  // While the browser is awaited the time-out must be seen without input.
  if (std::holds_alternative<auth::state::SigningIn>(c.state)) f.request_repaint_after(std::chrono::seconds(1));
}

void account_answers(AccountState& a, const AccountInputs& in, platform::shell::Frame& f) {
  if (!a.started || a.offline || !a.restore_done) return;
  auth::AuthController& c = *a.auth;
  auth::LatePass late = c.take_late_events();
  answer_share_window(c, in, late.frame_events, f);
  // What went back is applied by the next frame's drain, which must come without input.
  if (late.sent_back > 0) f.request_repaint();
  if (c.hosting_workshops) {
    in->take_workshops(std::move(*c.hosting_workshops));
    c.hosting_workshops.reset();
  }
  // The service's list of the account's rooms replaces the room entries of the settings (an
  // empty one, as after a sign-out, removes them all).
  if (c.recent_rooms) {
    std::vector<history::RemoteRecentRoom> rooms = std::move(*c.recent_rooms);
    c.recent_rooms.reset();
    history::materialise_remote_rooms(*in.history, rooms);
    // A list asked for before this room's join reached the account does not hold it yet: the room
    // the user is in stays among the recent ones.
    if (in.room && !in.room->code.empty()) {
      const auto& items = in.history->config.items;
      if (std::none_of(items.begin(), items.end(), [&](const history::HistoryItem& i) {
            return i.item_type == history::ItemType::RemoteRoom && i.id == in.room->code;
          }))
        in.history->track_item_with_name(in.room->code, history::ItemType::RemoteRoom, in.zoom_factor, std::nullopt,
                                         in.room->name);
    }
  }
}

namespace {

// One call of a step over the account's state, then what it asked of the others, carried out at
// once.
template <class Call>
void asking(const Deps& deps, Call&& call) {
  const std::size_t from = deps.queue->queued.size();
  call(deps->inputs(), *deps.queue);
  deps->carry_out_asked(from);
}

}  // namespace

void install(AccountState& a, const Deps& deps, frame::Registry& slots) {
  slots.bind("account", deps.host.get());
  slots.fill("account", [&a, deps](platform::shell::Frame& f) {
    asking(deps, [&](const AccountInputs& in, commands::Commands& out) { account_step(a, in, out, f); });
  });
  slots.fill("account answers", [&a, deps](platform::shell::Frame& f) {
    asking(deps, [&](const AccountInputs& in, commands::Commands&) { account_answers(a, in, f); });
  });
  slots.window("Sign in", frame::Modality::Modal, [&a] { return a.sign_in_open; });
  slots.window("Account settings", frame::Modality::Modal, [&a] { return a.settings && a.settings->open; });
  slots.window("Delete account", frame::Modality::Modal,
               [&a] { return a.settings && a.settings->open && a.settings->state.confirm_open; });
  slots.fill("account settings", [&a, deps](platform::shell::Frame& f) {
    settings_window::render_settings_window(a, deps->settings_inputs(), f);
  });
  slots.fill("sign-in screen", [&a, deps](platform::shell::Frame& f) {
    if (!a.sign_in_open || !f.imgui()) return;
    asking(deps, [&](const AccountInputs& in, commands::Commands& out) { sign_in_screen(a, in, out, f); });
  });
  slots.fill("account screens", [&a, deps](platform::shell::Frame& f) {
    if (a.offline) return;
    asking(deps, [&](const AccountInputs& in, commands::Commands& out) { account_screens(a, in, out, f); });
  });
  slots.fill("deleted account and user name", [&a, deps](platform::shell::Frame& f) {
    asking(deps, [&](const AccountInputs& in, commands::Commands&) { account_state_screens(a, in, f); });
  });
  slots.fill("invitation answer", [&a, deps](platform::shell::Frame&) {
    if (!a.banner_answer) return;
    asking(deps, [&](const AccountInputs&, commands::Commands& out) { answer_banner(a, out); });
  });
  slots.fill("sign-out", [&a, deps](platform::shell::Frame& f) {
    if (!a.sign_out_requested) return;
    asking(deps, [&](const AccountInputs& in, commands::Commands& out) { finish_sign_out(a, in, out, f); });
  });
  slots.fill("account sync", [&a, deps](platform::shell::Frame&) {
    if (deps->settings() && deps.workers) sync_with_account(a, *deps.host, *deps.workers);
  });
  using commands::Command;
  slots.handle_at_once(Command::RefreshInvitations,
                       [&a, deps](const commands::Queued&) { a.auth->refresh_invitations(deps->repaint()); });
  slots.handle_at_once(Command::RefreshRecentRooms,
                       [&a, deps](const commands::Queued&) { a.auth->refresh_recent_rooms(deps->repaint()); });
  slots.handle_at_once(Command::RefreshHostingWorkshops,
                       [&a, deps](const commands::Queued&) { a.auth->refresh_hosting_workshops(deps->repaint()); });
  slots.handle_at_once(Command::SearchRooms, [&a, deps](const commands::Queued& q) {
    if (const auto* text = std::get_if<commands::Text>(&q.payload)) a.auth->search_rooms(text->text, deps->repaint());
  });
  slots.handle_at_once(Command::SaveRoomInfo, [&a, deps](const commands::Queued& q) {
    if (const auto* e = std::get_if<commands::RoomInfoEdit>(&q.payload))
      a.auth->save_room_info(e->code, e->info, deps->repaint());
  });
}

}  // namespace client::account
