#include "client/src/app/account.hpp"
#include "client/src/app/account_widgets.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <system_error>
#include <thread>

#include "base/src/diag.hpp"
#include "client/src/api/conventions.hpp"
#include "client/src/api/rooms.hpp"
#include "client/src/history/history_item.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/board.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/app/room_share.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/app/settings_window.hpp"
#include "client/src/app/start_step.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/credentials/credentials.hpp"
#include "client/src/history/history.hpp"
#include "client/src/history/history_config.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/document_actions/notation_rails.hpp"
#include "client/src/ui/rails.hpp"

namespace client::app {

AccountState::AccountState()
    : auth(std::make_unique<auth::AuthController>()),
      settings(std::make_unique<SettingsWindow>()) {
  auto [tx, rx] = base::channel<InvitationAnswer>();
  answers_tx = std::move(tx);
  answers_rx = std::move(rx);
}

AccountState::~AccountState() = default;

namespace account {

using widgets::button;
using widgets::input;
using widgets::last_item;

namespace {

// What follows a change to signed in: the session is kept, the user's name follows the account,
// the screen closes, what the user wanted of a room goes on, and the account's lists load.
void on_signed_in(PdfViewerApp& app, bool restored) {
  AccountState& a = *app.account;
  auth::AuthController& c = *a.auth;
  const api::Identity& id = *c.identity();
  if (!restored) {
    if (auto kept = a.store->store({id.token, id.email}); !kept)
      show_toast(*app.board, "Signed in, but the session could not be kept on this machine: " + kept.error());
  }
  const std::string name = id.roster_name();
  if (!id.username.empty() || id.display_name || !restored) {
    if (app.history->config.username != name) {
      app.history->config.username = name;
      app.history->save();
    }
  }
  a.sign_in_open = false;
  a.sign_in_message.reset();
  a.form.password.clear();
  if (auto intent = std::exchange(app.pending_room_intent, std::nullopt)) app.start_join(intent->join_code);
  c.refresh_invitations(app.repaint);
  c.start_invitation_watch(app.repaint);
  c.refresh_recent_rooms(app.repaint);
}

void take_invitation_answers(PdfViewerApp& app) {
  AccountState& a = *app.account;
  while (auto ans = a.answers_rx.try_recv()) {
    std::erase(app.start->answering, ans->id);
    auto& pending = a.auth->invitations;
    if (!ans->accepted || ans->outcome) std::erase_if(pending, [&](const auto& i) { return i.id == ans->id; });
    if (!ans->accepted) continue;
    if (ans->outcome)
      app.start_join(*ans->outcome);
    else
      show_toast(*app.board, "The invitation could not be accepted: " + ans->outcome.error());
  }
}

}  // namespace

auth::AuthController& controller(PdfViewerApp& app) { return *app.account->auth; }

void refresh_invitations(PdfViewerApp& app) { controller(app).refresh_invitations(app.repaint); }
void refresh_recent_rooms(PdfViewerApp& app) { controller(app).refresh_recent_rooms(app.repaint); }
bool invitations_watched(PdfViewerApp& app) { return controller(app).invitation_watch.has_value(); }

bool signed_in(const PdfViewerApp& app) { return app.account && app.account->auth->signed_in(); }

const api::Identity* identity(const PdfViewerApp& app) {
  return app.account ? app.account->auth->identity() : nullptr;
}

std::optional<std::string> session_token(const PdfViewerApp& app) {
  const api::Identity* id = identity(app);
  if (!id || id->token.empty()) return std::nullopt;
  return id->token;
}

void forget_roster(PdfViewerApp& app) {
  if (app.rooms && app.rooms->students) app.rooms->students->roster.requested = false;
}

void load_roster_once(PdfViewerApp& app) {
  if (!app.rooms || !app.rooms->students) return;
  ::client::rooms::StudentController& students = *app.rooms->students;
  if (students.roster.requested) return;
  const std::optional<std::string> token = session_token(app);
  if (!token) return;
  students.roster.requested = true;
  students.load_roster(*token, [repaint = app.repaint] {
    if (repaint) repaint.request_repaint();
  });
}

void open_sign_in(PdfViewerApp& app) {
  AccountState& a = *app.account;
  a.sign_in_open = true;
  a.sign_in_message.reset();
}

void request_sign_out(PdfViewerApp& app) { app.account->sign_out_requested = true; }

void answer_invitation(PdfViewerApp& app, std::int64_t id, bool accept) {
  AccountState& a = *app.account;
  auto& answering = app.start->answering;
  if (std::find(answering.begin(), answering.end(), id) != answering.end()) return;
  const auto token = session_token(app);
  if (!token) {
    if (accept) {
      open_sign_in(app);
    } else {
      std::erase_if(a.auth->invitations, [&](const auto& i) { return i.id == id; });
    }
    return;
  }
  answering.push_back(id);
  try {
    app.services.workers->spawn([tx = a.answers_tx, http = a.auth->services().http, repaint = app.repaint,
                                 token = *token, id, accept] {
      const api::Client c = api::client(http);
      InvitationAnswer ans;
      ans.id = id;
      ans.accepted = accept;
      if (accept) {
        ans.outcome = api::accept_invitation(c, token, id);
      } else if (auto r = api::decline_invitation(c, token, id); !r) {
        ans.outcome = base::err(r.error());
      }
      tx.send(std::move(ans));
      if (repaint) repaint.request_repaint();
    });
  } catch (const std::system_error& e) {
    std::erase(answering, id);
    show_toast(*app.board, fmt::format("The invitation could not be answered: {}", e.what()));
  }
}

bool delete_room_for_everyone(PdfViewerApp& app, const std::string& code) {
  if (!session_token(app)) return false;
  app.account->auth->delete_room(code, app.repaint);
  return true;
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
    a.store = scripted && !std::getenv("ZORV_CREDENTIAL_STORE") ? std::make_unique<credentials::MemoryStore>()
                                                                  : credentials::default_store();
  }
  if (a.offline) return;
  if (!a.restore_done) {
    a.restore_done = true;
    const bool persona_allowed = api::no_default_servers();
    c.restore_session(a.store, app.repaint, persona_allowed);
    restored = c.signed_in();
    if (restored) c.refresh_recent_rooms(app.repaint);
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
    app.history->materialise_remote_rooms(*c.recent_rooms);
  }
  if (!now_in) a.rooms_shown.reset();
  take_invitation_answers(app);
  // While the browser is awaited the time-out must be seen without input.
  if (std::holds_alternative<auth::state::SigningIn>(c.state)) f.request_repaint_after(std::chrono::seconds(1));
}

namespace {

void screen_text(AccountScreensLayout& layout, std::string line) {
  ImGui::TextWrapped("%s", line.c_str());
  layout.texts.push_back(std::move(line));
}

void centred_window(const char* id, float width) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos({vp->WorkPos.x + vp->WorkSize.x * 0.5f, vp->WorkPos.y + vp->WorkSize.y * 0.5f},
                          ImGuiCond_Always, {0.5f, 0.5f});
  ImGui::SetNextWindowSize({width, 0});
  ImGui::Begin(id, nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoResize);
}

// New invitations since the last frame: the newest becomes the banner; those of the first list
// that arrives after signing in are taken as seen (the user finds them on the start page).
void watch_invitations(AccountState& a, bool signed_in) {
  if (!signed_in) {
    a.seen_invitations.clear();
    a.banner.reset();
    a.invitations_primed = false;
    a.invitation_loads_at_sign_in.reset();
    return;
  }
  if (!a.invitation_loads_at_sign_in) a.invitation_loads_at_sign_in = a.auth->invitation_loads;
  if (!a.invitations_primed && a.auth->invitation_loads == *a.invitation_loads_at_sign_in) return;
  const auto& pending = a.auth->invitations;
  const auto fresh = newly_arrived(a.seen_invitations, pending, !a.invitations_primed);
  a.invitations_primed = true;
  if (!fresh.empty()) a.banner = fresh.back();
  if (a.banner && std::none_of(pending.begin(), pending.end(), [&](const auto& i) { return i.id == a.banner->id; }))
    a.banner.reset();
}

std::string banner_text(const api::PendingInvitation& inv) {
  const std::string room = inv.room_name ? api::trim_unicode(*inv.room_name) : std::string();
  if (room.empty()) return fmt::format("{} invited you to join a room", inv.from);
  return fmt::format("{} invited you to join room {}", inv.from, room);
}

}  // namespace

void set_instrument_profile(PdfViewerApp& app, const shared::instrument_profile::InstrumentProfile& profile) {
  history::HistoryConfig& c = app.history->config;
  ui::RailState& rails = *app.rails;
  document_actions::RailSwitches sw{rails.shown[0], rails.shown[1], rails.shown[2], rails.shown[3], rails.shown[4]};
  const document_actions::RailSwitches before = sw;
  document_actions::set_instrument_profile(sw, app.chrome->current_tool, profile);
  if (sw != before) {
    rails.shown = {sw.guitar, sw.music, sw.violin, sw.piano, sw.favorites};
    ui::write_secondary_rails(rails, c);
  }
  c.instrument_profile = profile;
  app.history->save();
}

void account_screens(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  AccountState& a = *app.account;
  if (a.offline) return;
  auth::AuthController& c = *a.auth;
  AccountScreensLayout& layout = a.screens_layout;
  layout = {};
  const bool in = c.signed_in();
  watch_invitations(a, in);
  // The teacher's roster is asked for once per sign-in, on the start page.
  ::client::rooms::StudentController& students = *app.rooms->students;
  if (!in) students.roster.requested = false;
  if (in && std::holds_alternative<mode::Dashboard>(app.mode) && !students.roster.requested) {
    students.roster.requested = true;
    platform::shell::RepaintHandle wake = app.repaint;
    if (auto token = session_token(app)) students.load_roster(*token, [wake] {
        if (wake) wake.request_repaint();
      });
  }
  if (!f.imgui()) return;

  if (a.deletion_summary) {
    centred_window("##deletion_summary", 420);
    screen_text(layout, "Your account has been deleted");
    screen_text(layout, "Here is what happened to everything that belonged to it.");
    ImGui::Separator();
    if (ImGui::BeginTable("##deleted", 3)) {
      for (const char* head : {"WHAT", "HOW MANY", "RESULT"}) {
        ImGui::TableNextColumn();
        screen_text(layout, head);
      }
      for (const auto& row : *a.deletion_summary) {
        for (std::string cell : {row.label, std::to_string(row.count), row.outcome}) {
          ImGui::TableNextColumn();
          screen_text(layout, std::move(cell));
        }
      }
      ImGui::EndTable();
    }
    ImGui::Separator();
    const bool close = button("Close", layout.summary_close);
    ImGui::End();
    if (close) {
      a.deletion_summary.reset();
      a.sign_out_requested = true;
    }
    return;
  }

  // The first run asks what the user plays, unless the sign-in screen or a user-name prompt is up.
  if (std::holds_alternative<mode::Dashboard>(app.mode) && !app.history->config.instrument_onboarding_seen &&
      !a.sign_in_open && !(in && c.identity()->needs_username)) {
    namespace ip = shared::instrument_profile;
    centred_window("##instrument_welcome", 604);
    screen_text(layout, "What do you play?");
    screen_text(layout, "Pick one or more. Tessaline puts your instrument's tools and starter scores first. You can "
                        "change this any time in Preferences.");
    constexpr std::pair<ip::Instrument, const char*> kCards[] = {{ip::Instrument::Piano, "Piano"},
                                                                 {ip::Instrument::Guitar, "Guitar"},
                                                                 {ip::Instrument::Strings, "Violin & Strings"},
                                                                 {ip::Instrument::Voice, "Voice"}};
    for (std::size_t i = 0; i < std::size(kCards); ++i) {
      const auto [instrument, label] = kCards[i];
      if (i > 0) ImGui::SameLine(0, 12);
      const bool on = a.instruments_picked.count(instrument) > 0;
      if (ImGui::Selectable(label, on, 0, {142, 168})) {
        if (on)
          a.instruments_picked.erase(instrument);
        else
          a.instruments_picked.insert(instrument);
      }
      layout.instrument_cards.push_back(last_item());
    }
    theme::Rect skip_at, continue_at;
    const bool skip = button("Skip for now", skip_at);
    ImGui::SameLine();
    const bool go = button("Continue", continue_at);
    layout.instruments_skip = skip_at;
    layout.instruments_continue = continue_at;
    ImGui::End();
    if (skip || go) {
      // An empty pick counts as a skip: the profile becomes empty either way. The instrument's
      // own tools come forward on the rail, and the seen flag and the profile are saved together.
      const ip::InstrumentProfile profile = go ? std::exchange(a.instruments_picked, {}) : ip::InstrumentProfile{};
      a.instruments_picked.clear();
      set_instrument_profile(app, profile);
      app.history->config.instrument_onboarding_seen = true;
      app.history->save();
      f.request_repaint();
    }
    return;
  }

  if (in && c.identity()->needs_username) {
    // Filled once per account from its user name, then left to the user.
    if (a.username_seeded_for != c.identity()->email) {
      a.username_seeded_for = c.identity()->email;
      a.username_typed = c.identity()->username;
    }
    centred_window("##username_prompt", 380);
    screen_text(layout, "Choose your name");
    screen_text(layout,
                "Teachers and other players use this name to find you and invite you to a room. It has to be yours alone.");
    const std::string before = a.username_typed;
    input("##username", a.username_typed);
    const bool enter = ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGuiKey_Enter, false);
    if (a.username_typed != before) c.username_error.reset();
    if (c.username_error)
      screen_text(layout, *c.username_error);
    else
      screen_text(layout, std::string(kUsernameRule));
    const bool allowed = !c.username_busy && !username_problem(a.username_typed);
    ImGui::BeginDisabled(!allowed);
    const bool save = button("Continue", layout.username_save) || (enter && allowed);
    ImGui::EndDisabled();
    ImGui::SameLine();
    const bool leave = button("Sign out", layout.username_sign_out);
    ImGui::End();
    if (save && allowed) c.set_username(normalize_username(a.username_typed), app.repaint);
    if (leave) a.sign_out_requested = true;
    return;
  }

  if (a.banner) {
    const api::PendingInvitation inv = *a.banner;
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos({vp->WorkPos.x + vp->WorkSize.x * 0.5f, vp->WorkPos.y + 16}, ImGuiCond_Always, {0.5f, 0});
    ImGui::SetNextWindowSize({460, 0});
    ImGui::Begin("##invitation_banner", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoResize);
    screen_text(layout, banner_text(inv));
    const bool accept = button("Join", layout.banner_accept);
    ImGui::SameLine();
    const bool decline = button("Decline", layout.banner_decline);
    ImGui::SameLine();
    const bool dismiss = button("Later", layout.banner_dismiss);
    ImGui::End();
    if (accept || decline || dismiss) {
      a.banner.reset();
      f.request_repaint();
    }
    // Answered on a worker like every other account request.
    if (accept || decline) answer_invitation(app, inv.id, accept);
  }
}

}  // namespace account
}  // namespace client::app
