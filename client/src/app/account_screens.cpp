// The account's screens over the application: the summary after an account is deleted, the
// first run's question of what the user plays, the user-name prompt and the invitation banner.
#include "client/src/app/account.hpp"
#include "client/src/app/account_widgets.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "client/src/api/conventions.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/platform_services.hpp"
#include "client/src/app/services.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/document_actions/notation_rails.hpp"
#include "client/src/history/history.hpp"
#include "client/src/history/history_config.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/ui/rails.hpp"
#include "shared/src/instrument_profile/profile.hpp"
#include "shared/src/signup_rules/signup_rules.hpp"

namespace client::app::account {

using widgets::button;
using widgets::input;
using widgets::last_item;

namespace {

// Draws one wrapped line and records it in the layout, so that layout.texts holds this frame's
// sentences in the order they were drawn.
void screen_text(AccountScreensLayout& layout, std::string line) {
  // The line is passed as an argument to "%s" rather than as the format, so a percent sign in a
  // room or user name is shown as typed.
  ImGui::TextWrapped("%s", line.c_str());
  // The move comes last because it empties the string that the draw call reads.
  layout.texts.push_back(std::move(line));
}

// Opens a borderless window in the middle of the work area and leaves it open: the caller draws
// its content and must call ImGui::End on each path.
void centred_window(const char* id, float width) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  // The pivot {0.5, 0.5} puts the window's own centre on the point. With a work area 1280 wide
  // starting at 0 and a width of 420, the centre is at 640 and the left edge at 430.
  // ImGuiCond_Always repeats this each frame, so the window stays centred when its content or the
  // viewport changes size.
  ImGui::SetNextWindowPos({vp->WorkPos.x + vp->WorkSize.x * 0.5f, vp->WorkPos.y + vp->WorkSize.y * 0.5f},
                          ImGuiCond_Always, {0.5f, 0.5f});
  // A height of 0 makes ImGui fit the height to the content.
  ImGui::SetNextWindowSize({width, 0});
  ImGui::Begin(id, nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoResize);
}

// New invitations since the last frame: the newest becomes the banner, and each is returned for
// its desktop notice; those of the first list that arrives after signing in are taken as seen
// (the user finds them on the start page).
std::vector<api::PendingInvitation> watch_invitations(AccountState& a, bool signed_in) {
  // Signing out forgets everything about the invitations, so the next account starts with no
  // banner and with its own first list.
  if (!signed_in) {
    a.seen_invitations.clear();
    a.banner.reset();
    a.invitations_primed = false;
    a.invitation_loads_at_sign_in.reset();
    return {};
  }
  // The load count is noted on the first signed-in frame. Until it moves, no list has arrived for
  // this sign-in and nothing may be announced. With a count of 3 at sign-in, frames that still see
  // 3 return nothing, and the first that sees 4 takes its list as the starting one.
  if (!a.invitation_loads_at_sign_in) a.invitation_loads_at_sign_in = a.auth->invitation_loads;
  if (!a.invitations_primed && a.auth->invitation_loads == *a.invitation_loads_at_sign_in) return {};
  const auto& pending = a.auth->invitations;
  const auto fresh = newly_arrived(a.seen_invitations, pending, !a.invitations_primed);
  a.invitations_primed = true;
  // A newer invitation replaces a banner that is still up.
  if (!fresh.empty()) a.banner = fresh.back();
  // Checked each frame, not only when something is new: a banner whose invitation has left the
  // pending list is taken down, so its buttons can't answer one that is gone.
  if (a.banner && std::none_of(pending.begin(), pending.end(), [&](const auto& i) { return i.id == a.banner->id; }))
    a.banner.reset();
  return fresh;
}

// Builds the one sentence used by both the banner and the desktop notice. A room name that is
// absent or only spaces counts as no name, so "  " gives "… invited you to join a room".
std::string banner_text(const api::PendingInvitation& inv) {
  const std::string room = inv.room_name ? api::trim_unicode(*inv.room_name) : std::string();
  if (room.empty()) return fmt::format("{} invited you to join a room", inv.from);
  return fmt::format("{} invited you to join room {}", inv.from, room);
}

}  // namespace

// Applies a profile to the tool rails and saves it. The rails go into a named copy,
// document_actions changes that copy, and the result is written back only if it differs. The
// profile itself is stored and saved in either case.
void set_instrument_profile(PdfViewerApp& app, const shared::instrument_profile::InstrumentProfile& profile) {
  history::HistoryConfig& c = app.history->config;
  ui::RailState& rails = *app.rails;
  // The positions of rails.shown are guitar, music, violin, piano and favorites. The write-back
  // below must keep this order, or one rail's switch would land on another.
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

// Draws at most one of the account's screens per frame, the first that applies: deletion summary,
// instrument question, user-name prompt, invitation banner. Each of the first three returns after
// drawing. The invitation watch and the roster load come before them, so they run whichever screen
// is up.
void account_screens(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services) {
  AccountState& a = *app.account;
  if (a.offline) return;
  auth::AuthController& c = *a.auth;
  AccountScreensLayout& layout = a.screens_layout;
  // Emptied before anything can return, so a frame that draws no screen doesn't keep the
  // rectangles and texts of an earlier one.
  layout = {};
  const bool in = c.signed_in();
  for (const api::PendingInvitation& inv : watch_invitations(a, in))
    if (services.notifier && services.workers) raise_invitation_notification(services, banner_text(inv));
  // The teacher's roster is asked for once per sign-in, on the start page.
  ::client::rooms::StudentController& students = *app.rooms->students;
  // Cleared while signed out, so the next sign-in loads its own roster.
  if (!in) students.roster.requested = false;
  if (in && std::holds_alternative<mode::Dashboard>(app.mode) && !students.roster.requested) {
    // Set before the load starts, so the following frames don't start another one.
    students.roster.requested = true;
    // The callback holds its own copy of the handle and no reference to the application.
    platform::shell::RepaintHandle wake = app.repaint;
    if (auto token = session_token(app)) students.load_roster(*token, [wake] {
        if (wake) wake.request_repaint();
      });
  }
  // Only the drawing needs ImGui; the steps above also run in a frame without it.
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
        // Three cells match the table's three columns, and TableNextColumn moves to a new row
        // after the third, so no row call is needed.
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
    // The summary is dropped and the sign-out only requested here; finish_sign_out carries it out.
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
      // Each card toggles its own instrument, so several can be picked, and the picks are kept in
      // the account state between frames. Four cards of 142 and three gaps of 12 take 568 + 36 =
      // 604, the width given to the window.
      if (ImGui::Selectable(label, ip::contains(a.instruments_picked, instrument), 0, {142, 168}))
        ip::toggle(a.instruments_picked, instrument);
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
      // After a skip the cards picked so far are still in the set; they are dropped here.
      a.instruments_picked.clear();
      set_instrument_profile(app, profile);
      // set_instrument_profile saved before this flag was set, so a second save is needed for the
      // question not to come back.
      app.history->config.instrument_onboarding_seen = true;
      app.history->save();
      f.request_repaint();
    }
    return;
  }

  // Unlike the instrument question, this prompt comes up in any mode. The identity is read only
  // after the signed-in test has passed.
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
    // The field also deactivates on a click elsewhere or on Tab, so the key is checked too; only
    // Enter submits.
    const bool enter = ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGuiKey_Enter, false);
    // An error about the former name goes away at the first edit, and the general rule is shown in
    // its place.
    if (a.username_typed != before) c.username_error.reset();
    if (c.username_error)
      screen_text(layout, *c.username_error);
    else
      screen_text(layout, std::string(shared::signup_rules::kUsernameProblem));
    const bool allowed = !c.username_busy && !shared::signup_rules::username_problem(a.username_typed);
    ImGui::BeginDisabled(!allowed);
    // The button stands on the left of the "or" so that it is drawn even in the frame where Enter
    // submits.
    const bool save = button("Continue", layout.username_save) || (enter && allowed);
    ImGui::EndDisabled();
    ImGui::SameLine();
    const bool leave = button("Sign out", layout.username_sign_out);
    ImGui::End();
    if (save && allowed) c.set_username(shared::signup_rules::normalize_username(a.username_typed), app.repaint);
    if (leave) a.sign_out_requested = true;
    return;
  }

  if (a.banner) {
    // A copy, because the banner is reset below before the invitation's id is used.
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
      // Each of the three buttons takes the banner down, but Later sends no answer.
      a.banner.reset();
      f.request_repaint();
    }
    // Answered on a worker like every other account request.
    if (accept || decline) answer_invitation(app, inv.id, accept);
  }
}

}  // namespace client::app::account
