#include "client/src/app/account.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "base/src/diag.hpp"
#include "client/src/api/conventions.hpp"
#include "client/src/api/rooms.hpp"
#include "client/src/history/history_item.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/settings_window.hpp"
#include "client/src/app/start_step.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/credentials/credentials.hpp"
#include "client/src/history/history.hpp"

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

namespace {

theme::Rect last_item() {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  return {{a.x, a.y}, {b.x, b.y}};
}

bool button(const char* label, theme::Rect& where) {
  const bool pressed = ImGui::Button(label);
  where = last_item();
  return pressed;
}

// A one-line field over a string (the toolkit edits a fixed buffer).
void input(const char* label, std::string& value, ImGuiInputTextFlags flags = 0) {
  char buf[256] = {};
  value.copy(buf, sizeof buf - 1);
  if (ImGui::InputText(label, buf, sizeof buf, flags)) value = buf;
}

void text(SignInLayout& layout, std::string line) {
  ImGui::TextWrapped("%s", line.c_str());
  layout.texts.push_back(std::move(line));
}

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
    std::thread([tx = a.answers_tx, http = a.auth->services().http, repaint = app.repaint, token = *token, id,
                 accept] {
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
    }).detach();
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
  const auth::DrainResult drained = c.drain();
  c.tick();
  if (drained.changed) f.request_repaint();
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

void sign_in_screen(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  AccountState& a = *app.account;
  if (!a.sign_in_open || !f.imgui()) return;
  auth::AuthController& c = *a.auth;
  SignInLayout& layout = a.sign_in_layout;
  layout = {};
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos({vp->WorkPos.x + vp->WorkSize.x * 0.5f, vp->WorkPos.y + vp->WorkSize.y * 0.5f},
                          ImGuiCond_Always, {0.5f, 0.5f});
  ImGui::SetNextWindowSize({420, 0});
  ImGui::Begin("Sign in##account", nullptr,
               ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoResize);
  text(layout, "Sign in to share scores in rooms.");
  const bool waiting = std::holds_alternative<auth::state::SigningIn>(c.state);
  if (const auto* failed = std::get_if<auth::state::Failed>(&c.state)) text(layout, failed->sentence);
  if (a.sign_in_message) text(layout, *a.sign_in_message);
  if (waiting) {
    text(layout, "Finish signing in in your browser.");
    if (button("Reopen browser", layout.reopen_browser)) c.reopen_sign_in(app.repaint);
  } else {
    if (c.providers.google && button("Continue with Google", layout.google)) {
      c.last_provider = "google";
      c.begin_sign_in("google", app.repaint);
    }
    if (c.providers.apple_web && button("Continue with Apple", layout.apple)) {
      c.last_provider = "apple";
      c.begin_sign_in("apple", app.repaint);
    }
    if (c.providers.email) {
      input("E-mail", a.form.email);
      input("Password", a.form.password, ImGuiInputTextFlags_Password);
      if (button("Sign in with e-mail", layout.email_sign_in) && !c.busy)
        c.begin_email_sign_in(a.form.email, a.form.password, app.repaint);
    }
  }
  if (button("Close", layout.close)) {
    a.sign_in_open = false;
    app.pending_room_intent.reset();
    if (waiting) c.state = auth::state::SignedOut{};
    a.form.password.clear();
  }
  ImGui::End();
}

void finish_sign_out(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  AccountState& a = *app.account;
  if (!std::exchange(a.sign_out_requested, false)) return;
  a.settings->close();
  app.history->forget_account_rooms();
  if (!a.store) return;
  if (auto cleared = a.auth->sign_out(*a.store, app.repaint); !cleared)
    show_toast(*app.board, "Signed out, but the session is still saved on this machine: " + cleared.error());
  a.was_signed_in = false;
  app.start->answering.clear();
  f.request_repaint();
}

}  // namespace account
}  // namespace client::app
