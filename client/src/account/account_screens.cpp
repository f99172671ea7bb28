// The account's screens over the application: the summary after an account is deleted, the
// first run's question of what the user plays, the user-name prompt and the invitation banner.
#include "client/src/account/account.hpp"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "client/src/api/conventions.hpp"
#include "client/src/auth/account_inputs.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/account/settings_window.hpp"
#include "client/src/start_page/invitation_cards.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/history/history.hpp"
#include "client/src/history/history_config.hpp"
#include "client/src/ui/onboarding/instrument_welcome.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/controls.hpp"
#include "shared/src/signup_rules/signup_rules.hpp"

namespace client::account {

void UsernamePromptState::seed(const api::Identity& identity) {
  if (seeded_for == identity.email) return;
  typed_name = identity.username;
  seeded_for = identity.email;
}



namespace {

// New invitations since the last frame: the newest becomes the banner, and each is returned for
// its desktop notice; those of the first list that arrives after signing in are taken as seen
// (the user finds them on the start page). The list held at sign-in is empty (a sign-out empties
// it, and it is asked for once signed in), so the first list is the one to wait for: taken as
// seen at once, every invitation that already waited would be announced when it came.
std::vector<api::PendingInvitation> watch_invitations(AccountState& a, bool signed_in) {
  if (!signed_in) {
    a.seen_invitations.clear();
    a.banner.reset();
    a.invitations_primed = false;
    a.invitation_loads_at_sign_in.reset();
    return {};
  }
  if (!a.invitation_loads_at_sign_in) a.invitation_loads_at_sign_in = a.auth->invitation_loads;
  if (!a.invitations_primed && a.auth->invitation_loads == *a.invitation_loads_at_sign_in) return {};
  const auto& pending = a.auth->invitations;
  const auto fresh = newly_arrived(a.seen_invitations, pending, !a.invitations_primed);
  a.invitations_primed = true;
  if (!fresh.empty()) a.banner = fresh.back();
  if (a.banner && std::none_of(pending.begin(), pending.end(), [&](const auto& i) { return i.id == a.banner->id; }))
    a.banner.reset();
  return fresh;
}


}  // namespace

void announce_invitations(AccountState& a, const AccountInputs& in) {
  // The desktop's notice names the sender without the blanks around the name.
  for (api::PendingInvitation inv : watch_invitations(a, a.auth->signed_in())) {
    inv.from = api::trim_unicode(inv.from);
    in->notify_invitation(start_page::invitation_sentence(inv, true));
  }
}

std::optional<std::string> username_problem(std::string_view typed, const std::optional<std::string>& server_error) {
  if (server_error) return server_error;
  if (api::trim_unicode(typed).empty()) return std::nullopt;
  return shared::signup_rules::username_problem(typed);
}

UsernamePromptResult render_username_prompt(UsernamePromptState& state, bool busy,
                                            const std::optional<std::string>& server_error,
                                            AccountScreensLayout& layout) {
  namespace th = client::theme;
  const th::Tokens& t = th::tokens();
  theme::begin_modal("username_prompt", {380, 0});
  const float wrap = ImGui::GetContentRegionAvail().x;
  auto text = [&](std::string line, float size, th::Color32 color) {
    theme::label({line, size, color}, wrap);
    layout.texts.push_back(std::move(line));
  };
  text("Choose your name", 18, t.text_strong);
  theme::extra_gap(8);
  text("Teachers and other players use this name to find you and invite you to a room. It has to be yours alone.", 13,
       t.text_muted);
  theme::extra_gap(12);
  const theme::Response field = theme::sized_field(theme::FontId{15, th::Family::Proportional}, theme::FieldEditor{"##username", state.typed_name, "your_name"}, theme::style_fields, std::min(320.0f, wrap), 44, 12);
  layout.username_field = field.rect;
  theme::extra_gap(4);
  if (const auto problem = username_problem(state.typed_name, server_error)) {
    text(*problem, 12, th::rgb(0xD6, 0x6A, 0x54));
    layout.username_problem_shown = true;
  } else {
    text(std::string(shared::signup_rules::kUsernameProblem), 12, t.text_muted);
  }
  theme::extra_gap(12);
  const bool allowed = !busy && !shared::signup_rules::username_problem(state.typed_name);
  layout.username_save_enabled = allowed;
  ImGui::BeginDisabled(!allowed);
  const theme::Response go = theme::primary_large("Continue");
  ImGui::EndDisabled();
  layout.username_save = go.rect;
  ImGui::SameLine(0, 12);
  const theme::Response leave = theme::add(
      theme::ButtonSpec{{"Sign out", 14, t.text_muted}, th::kTransparent, th::kTransparent, 0, 0, {0, 44}, {8, 2}});
  layout.username_sign_out = leave.rect;
  ImGui::End();
  if (allowed && (go.clicked || field.submitted))
    return username_prompt::Submit{shared::signup_rules::normalize_username(state.typed_name)};
  if (leave.clicked) return username_prompt::SignOut{};
  return std::monostate{};
}

namespace {

void draw_account_screens(AccountState& a, const AccountInputs& in, commands::Commands& out,
                          platform::shell::Frame& f) {
  auth::AuthController& c = *a.auth;
  AccountScreensLayout& layout = a.screens_layout;
  layout = {};
  const bool signed_in = c.signed_in();
  // The teacher's roster is asked for once per sign-in, on the start page.
  if (!signed_in && in.roster_requested) out.push(commands::Command::ForgetRoster);
  if (signed_in && in.on_dashboard && !in.roster_requested) out.push(commands::Command::LoadRoster);
  if (!f.imgui()) return;

  // The first run asks what the user plays, over whatever the window shows (the start page or a
  // score opened at start), unless the sign-in screen or a user-name prompt is up.
  if (!in.history->config.instrument_onboarding_seen && !a.sign_in_open &&
      !(signed_in && c.identity()->needs_username)) {
    namespace iw = ui::instrument_welcome;
    const iw::WelcomeChoice choice = iw::render(&layout.welcome);
    if (!std::holds_alternative<std::monostate>(choice)) {
      // A skip stores the empty profile; the seen flag and the profile are saved together.
      const auto* chosen = std::get_if<iw::Chosen>(&choice);
      in.history->config.instrument_onboarding_seen = true;
      // The library's faces follow the new profile by themselves (they are worked out again when
      // it changes), so the face the user is on stays and its starter scores reorder; its folders
      // are looked at again.
      in->set_instrument_profile(chosen ? chosen->profile : shared::instrument_profile::InstrumentProfile{});
      in->refresh_library();
      f.request_repaint();
    }
  }

  // A new invitation's banner shows whatever other account screen is up, while the invitation is
  // still pending.
  const auto& pending = c.invitations;
  if (a.banner && std::none_of(pending.begin(), pending.end(), [&](const auto& i) { return i.id == a.banner->id; }))
    a.banner.reset();
  if (a.banner) {
    const api::PendingInvitation inv = *a.banner;
    if (const auto answer = start_page::render_invitation_banner(inv, &layout.banner)) {
      // Hiding leaves the invitation on the dashboard; an answer is remembered and carried out
      // once the screens are drawn.
      a.banner.reset();
      f.request_repaint();
      if (*answer != start_page::InvitationAction::Hide)
        a.banner_answer = std::make_pair(static_cast<std::int64_t>(inv.id),
                                         *answer == start_page::InvitationAction::Accept);
    }
    layout.texts.push_back(start_page::invitation_sentence(inv, true));
  }
}

// The screens of an account that is deleted or has no user name yet, after the account's late
// answers and before the moderation windows and the sign-out: a deleted account closes its
// settings and shows its summary (or is signed out at once), and the settings' deletion step
// goes while they are closed; then the summary, or the user-name prompt while the account has
// no user name.
void draw_account_state_screens(AccountState& a, const AccountInputs& in, platform::shell::Frame& f) {
  auth::AuthController& c = *a.auth;
  AccountScreensLayout& layout = a.screens_layout;
  settings_window::take_account_deletion(a);
  if (!a.settings->open) {
    c.deletion_method.reset();
    c.deletion_verified = false;
  }
  if (!f.imgui()) return;
  const bool signed_in = c.signed_in();
  if (a.deletion_summary) {
    // Shown before the user-name prompt; closing it signs out.
    if (render_deletion_summary(*a.deletion_summary, &a.settings->dialogs)) {
      a.deletion_summary.reset();
      a.sign_out_requested = true;
    }
    layout.texts.insert(layout.texts.end(), a.settings->dialogs.texts.begin(), a.settings->dialogs.texts.end());
    layout.summary_close = a.settings->dialogs.summary_close;
    return;
  }

  if (signed_in && c.identity()->needs_username) {
    UsernamePromptState prompt{a.username_typed, a.username_seeded_for};
    prompt.seed(*c.identity());
    const std::string before = prompt.typed_name;
    const UsernamePromptResult result = render_username_prompt(prompt, c.username_busy, c.username_error, layout);
    // An edit takes an old refusal away at once.
    if (prompt.typed_name != before) c.username_error.reset();
    a.username_typed = prompt.typed_name;
    a.username_seeded_for = prompt.seeded_for;
    if (const auto* submit = std::get_if<username_prompt::Submit>(&result)) c.set_username(submit->name, in.repaint);
    if (std::holds_alternative<username_prompt::SignOut>(result)) a.sign_out_requested = true;
  }
}

}  // namespace

void account_screens(AccountState& a, const AccountInputs& in, commands::Commands& out, platform::shell::Frame& f) {
  if (a.offline) return;
  draw_account_screens(a, in, out, f);
}

void account_state_screens(AccountState& a, const AccountInputs& in, platform::shell::Frame& f) {
  if (a.offline) return;
  draw_account_state_screens(a, in, f);
}

void answer_banner(AccountState& a, commands::Commands& out) {
  if (const auto answer = std::exchange(a.banner_answer, std::nullopt))
    answer_invitation(a, out, answer->first, answer->second);
}

}  // namespace client::account
