// The sign-in screen: signing in with a provider or an email and password, signing up, the
// email's verification and the password's reset, with the rules of the names, passwords and codes
// typed there; and the sign-out asked for in a frame. Apart from the account's other steps and
// screens (account.cpp).
#include "client/src/account/account_sign_in_screen.hpp"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "client/src/frame/keyboard_owner.hpp"
#include "client/src/api/conventions.hpp"
#include "client/src/auth/account_inputs.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/account/settings_window.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/credentials/credentials.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/item.hpp"
#include "shared/src/signup_rules/signup_rules.hpp"

namespace client::account {

namespace signup_rules = shared::signup_rules;
namespace th = client::theme;
namespace sc = sign_in_choice;

namespace {

// The screen's text styles: the same colours in every theme.
constexpr th::Color32 kMuted = th::rgb(0x96, 0x8E, 0x84);
constexpr th::Color32 kEmphasis = th::rgb(0xED, 0xE4, 0xD6);
constexpr th::Color32 kError = th::rgb(0xD6, 0x6A, 0x54);
constexpr th::Color32 kGold = th::rgb(0xD2, 0xA0, 0x5C);
constexpr std::string_view kSpamHint = "Don't see it? Check your spam or junk folder.";

// Draws the screen's pieces and notes in the layout the texts shown and where the buttons and
// links lie. A piece that returns bool reports a click of this frame only; the caller turns it
// into a choice. Pieces are placed by the ImGui cursor, so they must be called from top to bottom.
struct Screen {
  SignInLayout& layout;

  void space(float n) { th::extra_gap(n); }
  // A line centred in the column.
  void text(std::string line, float size, th::Color32 color) {
    const float width = ImGui::GetContentRegionAvail().x;
    // A line wider than the column counts as the column's width, so the shift becomes zero and the
    // label wraps from the left edge. In a column of 372, a line of 100 is shifted by 136.
    const float w = std::min(th::measure_text(line, size).x, width);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (width - w) / 2);
    theme::label({line, size, color}, width);
    // Moved only after the label has read it; the other way round an empty line would be drawn.
    layout.texts.push_back(std::move(line));
  }
  // Only moves the cursor, so it must come right before the item it places. An item too wide stays
  // at the left edge: 400 in a column of 372 gives -14, which is raised to 0.
  void centre(float item_width) {
    const float width = ImGui::GetContentRegionAvail().x;
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (width - item_width) / 2));
  }
  bool link(const char* label, th::Color32 color, th::Rect& where) {
    const th::Vec2 ts = th::measure_text(label, 14);
    // The 8 is the button's padding of 4 on either side.
    centre(ts.x + 8);
    theme::Response r = theme::add(theme::ButtonSpec{{label, 14, color}, th::kTransparent, th::kTransparent, 0, 0, {0, 0}, {4, 2}});
    where = r.rect;
    layout.texts.emplace_back(label);
    return r.clicked;
  }
  // Edits the caller's string in place. The ids of fields shown together must differ, since ImGui
  // tells them apart by id.
  void field(const char* id, std::string& text, std::string_view hint) {
    centre(320);
    theme::sized_field(theme::FontId{15, th::Family::Proportional}, theme::FieldEditor{id, text, hint}, theme::style_fields, 320, 44, 12);
  }
  // The themed field, masked.
  void password(const char* id, std::string& text, std::string_view hint) {
    centre(320);
    const theme::Response r = theme::sized_field(theme::FontId{15, th::Family::Proportional},
                                                 theme::FieldEditor{id, text, hint, false, true}, theme::style_fields,
                                                 320, 44, 12);
    // Plain fields leave no rectangle; masked ones do, in drawing order: the password, then its
    // repetition.
    layout.password_fields.push_back(r.rect);
  }
  bool primary(const char* label, th::Rect& where) {
    // The button grows with a long label: text of 300 and 24 of padding on each side give 348.
    const float w = std::max(320.0f, th::measure_text(label, 16).x + 48);
    centre(w);
    theme::Response r = theme::primary_sized(label, {320, 44}, 16, 44, 24);
    where = r.rect;
    layout.texts.emplace_back(label);
    return r.clicked;
  }
  bool framed(const char* label, th::Rect& where) {
    centre(320);
    theme::Response r = theme::provider_button(std::nullopt, label, theme::ChipStyle{th::rgb(0x14, 0x11, 0x10), kEmphasis, th::rgb(0x5A, 0x4A, 0x38), 15});
    where = r.rect;
    layout.texts.emplace_back(label);
    return r.clicked;
  }
  void error(std::string line) { text(std::move(line), 13, kError); }
  // The code fields keep what the service compares: letters and digits, capitals, six at most.
  void code_field(std::string& code) {
    field("##code", code, "000000");
    // The cleaned code is written back to the form, so a choice made later in this frame already
    // carries it. Cutting comes second: done first, characters that cleaning drops would use up
    // some of the six places.
    code = signup_rules::normalize_verification_code(code);
    if (code.size() > 6) code.resize(6);
  }
  // The arc's angle comes from the clock and not from a frame count, so its speed does not depend
  // on the frame rate: 6 radians a second is a full turn in about 1.05 seconds.
  void spinner(std::string_view beside = {}) {
    const float t = static_cast<float>(ImGui::GetTime());
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // The item reserves the space; the arc is painted straight into the draw list and would take
    // up no room by itself.
    theme::Response r = theme::allocate_item(ImGui::GetID("##spinner"), {20, 20}, false);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->PathArcTo({r.rect.center().x, r.rect.center().y}, 8, t * 6, t * 6 + 4.2f, 20);
    dl->PathStroke(th::to_toolkit(kGold), 0, 2);
    (void)at;
    if (!beside.empty()) {
      ImGui::SameLine(0, 8);
      theme::label({std::string(beside), 15, kEmphasis});
      layout.texts.emplace_back(beside);
    }
    // Asks for the next frame, without which the arc would stand still until something else caused
    // one.
    th::request_repaint();
  }
};

// Shuts the screen and gives up a browser sign-in or a password reset under way. Other controller
// states stay as they are.
void close_sign_in(AccountState& a, commands::Commands& out) {
  auth::AuthController& c = *a.auth;
  a.sign_in_open = false;
  // The join that waited for the sign-in is given up.
  out.push(commands::Command::DropRoomIntent);
  // Only the wait for the browser is turned back; overwriting any state would also lose, for
  // example, the address that awaits its code.
  if (std::holds_alternative<auth::state::SigningIn>(c.state)) c.state = auth::state::SignedOut{};
  // The form's flag stands for the page where the address is typed, the controller's state for the
  // page after it. Both are tested because render_sign_in lowers the flag once the reset has
  // begun.
  if (a.form.forgot || std::holds_alternative<auth::state::PasswordReset>(c.state)) {
    a.form.forgot = false;
    c.cancel_password_reset();
  }
  // The passwords are not kept once the screen closes; what else was typed is.
  a.form.password.clear();
  a.form.confirm.clear();
}

// The log-in page shows the same form.password, so without the clearing it would open with the new
// password filled in. The identifier stays.
void back_to_log_in(AccountState& a) {
  a.form.forgot = false;
  a.form.code.clear();
  a.form.password.clear();
  a.form.confirm.clear();
  a.auth->cancel_password_reset();
}

// The frame loop's half: each choice becomes the controller's call.
void carry_out(AccountState& a, const AccountInputs& in, commands::Commands& out, const SignInChoice& choice) {
  auth::AuthController& c = *a.auth;
  const platform::shell::RepaintHandle wake = in.repaint;
  // The branch is picked by type at compile time and there is no final else: a new alternative of
  // SignInChoice without a line here compiles and does nothing.
  std::visit(
      [&](const auto& ch) {
        using C = std::decay_t<decltype(ch)>;
        if constexpr (std::is_same_v<C, sc::Google>) c.begin_sign_in("google", wake);
        else if constexpr (std::is_same_v<C, sc::Apple>) c.begin_sign_in("apple", wake);
        else if constexpr (std::is_same_v<C, sc::EmailLogin>) c.begin_email_sign_in(ch.identifier, ch.password, wake);
        else if constexpr (std::is_same_v<C, sc::EmailSignUp>)
          c.begin_email_sign_up(ch.email, ch.username, ch.password, ch.confirmation, wake);
        else if constexpr (std::is_same_v<C, sc::VerifyCode>) c.begin_email_verification(ch.email, ch.code, wake);
        else if constexpr (std::is_same_v<C, sc::ResendVerification>) c.begin_resend_verification(ch.email, wake);
        else if constexpr (std::is_same_v<C, sc::ForgotPassword>) c.cancel_password_reset();
        else if constexpr (std::is_same_v<C, sc::SendRecoveryCode>) c.begin_forgot_password(ch.email, wake);
        else if constexpr (std::is_same_v<C, sc::ResendRecoveryCode>) c.begin_resend_password_reset(ch.email, wake);
        else if constexpr (std::is_same_v<C, sc::ResetPassword>)
          c.begin_reset_password(ch.email, ch.code, ch.password, ch.confirmation, wake);
        else if constexpr (std::is_same_v<C, sc::BackToLogIn>) back_to_log_in(a);
        else if constexpr (std::is_same_v<C, sc::Close>) close_sign_in(a, out);
        else if constexpr (std::is_same_v<C, sc::ReopenBrowser>) c.reopen_sign_in(wake);
      },
      choice);
}

}  // namespace

// Silent until both fields have text, so a half-filled form is not marked wrong. No text therefore
// does not mean a good password, and the buttons ask signup_password_problem themselves.
std::optional<std::string> password_problem_text(std::string_view password, std::string_view confirmation) {
  if (password.empty() || confirmation.empty()) return std::nullopt;
  const auto problem = signup_rules::signup_password_problem(password, confirmation);
  if (!problem) return std::nullopt;
  return std::string(signup_rules::password_problem_sentence(*problem));
}

// The controller's state picks the page first, then the form's flags choose between recovery,
// signing up and logging in. The controller is not called from here: sign_in_screen hands the
// choice to carry_out.
std::optional<SignInChoice> render_sign_in(const auth::AuthState& state, EmailFormState& form, const SignInFlags& flags,
                                           SignInLayout& layout, const theme::PictureUpload& upload) {
  // Cleared first, so a control not drawn in this frame does not keep its rectangle from the last
  // one.
  layout = {};
  Screen d{layout};
  std::optional<SignInChoice> choice;
  theme::begin_modal("sign_in", {420, 0});
  const auto* reset = std::get_if<auth::state::PasswordReset>(&state);
  // With the flag lowered, the end of the reset leads to the log-in page and not back to the
  // recovery page.
  if (reset) form.forgot = false;
  // Signing up is tested before recovery, as in the choice of page below, so title and page agree
  // when both flags are set.
  d.text(reset           ? "Reset Your Password"
         : form.sign_up  ? "Create an account"
         : form.forgot   ? "Forgot your password?"
                         : "Sign in to collaborate",
         22, th::tokens().text_strong);
  d.space(8);
  d.text("Local editing stays free forever. Sign in only to share a document or join someone else's room.", 14, kMuted);
  d.space(24);
  // A failure has no page of its own: the log-in or recovery page is drawn as usual with the
  // sentence beneath.
  const auto* failed = std::get_if<auth::state::Failed>(&state);

  if (std::holds_alternative<auth::state::SigningIn>(state)) {
    d.spinner("Waiting for your browser\u2026");
    // Only a browser sign-in can be opened again: an e-mail request chose no provider.
    if (flags.provider_chosen) {
      d.space(12);
      if (d.framed("Open the link again", layout.reopen_browser)) choice = sc::ReopenBrowser{};
    }
    d.space(8);
    if (d.link("Cancel", kMuted, layout.close)) choice = sc::Close{};
  } else if (const auto* awaiting = std::get_if<auth::state::AwaitingVerification>(&state)) {
    d.text("Check your email", 17, kEmphasis);
    d.space(8);
    d.text(fmt::format("We sent a six-digit code to {}. Enter it here, or open the link in the message.", awaiting->email),
           14, kMuted);
    d.space(8);
    d.text(std::string(kSpamHint), 13, kMuted);
    d.space(16);
    d.code_field(form.code);
    d.space(16);
    // The button's call stands first because it also draws the button; after the test, the button
    // would be missing until the code was plausible. A click with an implausible code does
    // nothing.
    if (d.primary("Verify", layout.verify) && signup_rules::is_plausible_verification_code(form.code))
      choice = sc::VerifyCode{awaiting->email, form.code};
    d.space(12);
    // The countdown takes the link's place, so the code cannot be asked for again here until it
    // reaches 0.
    if (awaiting->resend_after_secs > 0)
      d.text(fmt::format("You can send it again in {}s", awaiting->resend_after_secs), 13, kMuted);
    else if (d.link("Send it again", kGold, layout.resend))
      choice = sc::ResendVerification{awaiting->email};
    d.space(12);
    if (d.link("Cancel", kMuted, layout.close)) choice = sc::Close{};
  } else if (reset) {
    d.text(fmt::format("Enter the 6-digit code sent to {} and your new password.", reset->email), 14, kMuted);
    d.space(8);
    d.text(std::string(kSpamHint), 13, kMuted);
    d.space(16);
    d.code_field(form.code);
    d.space(8);
    d.password("##new_password", form.password, "New password");
    d.space(8);
    d.password("##confirm_new_password", form.confirm, "Confirm new password");
    if (auto problem = password_problem_text(form.password, form.confirm)) {
      d.space(4);
      d.error(*problem);
    }
    d.space(16);
    // The spinner replaces the button while the request is under way, so the same reset is not
    // sent twice from here.
    if (reset->submitting) {
      d.centre(20);
      d.spinner();
    } else if (d.primary("Reset Password", layout.reset_password) && signup_rules::is_plausible_reset_code(form.code) &&
               !signup_rules::signup_password_problem(form.password, form.confirm)) {
      choice = sc::ResetPassword{reset->email, form.code, form.password, form.confirm};
    }
    // This error is part of the reset's own state, so the page stays up with what was typed.
    if (reset->error) {
      d.space(12);
      d.error(*reset->error);
    }
    d.space(12);
    if (reset->resend_after_secs > 0)
      d.text(fmt::format("Resend code in {}s", reset->resend_after_secs), 13, kMuted);
    else if (d.link("Send it again", kGold, layout.resend))
      choice = sc::ResendRecoveryCode{reset->email};
    d.space(12);
    if (d.link("< Back to Log In", kMuted, layout.back)) choice = sc::BackToLogIn{};
  } else if (form.forgot && !form.sign_up) {
    d.text("Enter your email to receive recovery instructions.", 14, kMuted);
    d.space(16);
    d.field("##identifier", form.identifier, "Email");
    d.space(16);
    if (d.primary("Send Recovery Code", layout.send_recovery)) {
      // The request gets the trimmed address while the field keeps what was typed; blanks alone
      // send nothing.
      const std::string trimmed = api::trim_unicode(form.identifier);
      if (!trimmed.empty()) {
        // The reset page uses these same three fields, so what the log-in page left in them goes
        // first.
        form.password.clear();
        form.confirm.clear();
        form.code.clear();
        choice = sc::SendRecoveryCode{trimmed};
      }
    }
    if (failed) {
      d.space(12);
      d.error(failed->sentence);
    }
    d.space(12);
    if (d.link("< Back to Log In", kMuted, layout.back)) choice = sc::BackToLogIn{};
  } else {
    // Both modes share form.identifier, so flipping between them keeps what was typed.
    d.field("##identifier", form.identifier, form.sign_up ? "Email" : "Email or Username");
    d.space(8);
    if (form.sign_up) {
      d.field("##username", form.username, "Username");
      d.space(8);
    }
    d.password("##password", form.password, "Password");
    if (!form.sign_up) {
      d.space(4);
      if (d.link("Forgot password?", kGold, layout.forgot)) {
        // Takes effect in the next frame; this one still draws the log-in page to its end. The
        // choice makes carry_out cancel any earlier reset.
        form.forgot = true;
        form.password.clear();
        choice = sc::ForgotPassword{};
      }
    } else {
      d.space(8);
      d.password("##confirm", form.confirm, "Confirm password");
      if (auto problem = password_problem_text(form.password, form.confirm)) {
        d.space(4);
        d.error(*problem);
      }
    }
    d.space(16);
    if (form.sign_up) {
      // Only the passwords are tested before the choice is made; the email and user name go to the
      // controller as typed.
      if (d.primary("Sign Up", layout.email_sign_in) && !signup_rules::signup_password_problem(form.password, form.confirm))
        choice = sc::EmailSignUp{form.identifier, form.username, form.password, form.confirm};
    } else if (d.primary("Log In", layout.email_sign_in)) {
      choice = sc::EmailLogin{form.identifier, form.password};
    }
    d.space(12);
    // Flipping is a matter of the form alone, so no choice is returned and the typed text stays.
    if (d.link(form.sign_up ? "Already have an account? Log In" : "Don't have an account? Sign Up", kGold,
               layout.flip_mode))
      form.sign_up = !form.sign_up;
    d.space(12);
    theme::rule();
    d.space(12);
    if (flags.google) {
      d.centre(320);
      theme::Response g =
          theme::provider_button(std::nullopt, "Continue with Google", theme::google_provider_style());
      layout.google = g.rect;
      layout.texts.emplace_back("Continue with Google");
      if (g.clicked) choice = sc::Google{};
    }
    if (flags.apple) {
      // The gap belongs between the two buttons, so it is left out when Apple's stands alone.
      if (flags.google) d.space(8);
      d.centre(320);
      theme::Response ap =
          theme::provider_button(theme::apple_logo(upload), "Sign in with Apple", theme::apple_provider_style());
      layout.apple = ap.rect;
      layout.texts.emplace_back("Sign in with Apple");
      if (ap.clicked) choice = sc::Apple{};
    }
    if (failed) {
      d.space(12);
      d.error(failed->sentence);
    }
    d.space(12);
    theme::rule();
    d.space(12);
    if (d.link("Cancel", kMuted, layout.close)) choice = sc::Close{};
  }
  d.space(8);
  // Closes what begin_modal opened. Every page must reach it, which is why they set `choice` and
  // do not return early.
  ImGui::End();
  // Asked last, so Escape replaces a choice clicked in the same frame.
  if (frame::escape_for("Sign in")) choice = sc::Close{};
  return choice;
}

// One frame of the screen: drawn from the controller's present state, and the choice carried out
// only after the window has ended.
void sign_in_screen(AccountState& a, const AccountInputs& in, commands::Commands& out, platform::shell::Frame& f) {
  if (!a.sign_in_open || !f.imgui()) return;
  auth::AuthController& c = *a.auth;
  // The last flag is up only when a provider was chosen, so there is a link to open again.
  const SignInFlags flags{c.providers.google, c.providers.apple_web, c.last_provider.has_value()};
  theme::PictureUpload upload;
  // The function holds its own copy of the calls handle and moves the pixels through. Without
  // calls it is passed on empty.
  if (in.calls)
    upload = [calls = in.calls](const std::string& name, std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t> rgba,
                                bool linear) { return calls->upload_picture(name, w, h, std::move(rgba), linear); };
  if (const auto choice = render_sign_in(c.state, a.form, flags, a.sign_in_layout, upload)) {
    carry_out(a, in, out, *choice);
    // The choice is carried out after the page was drawn, so its effect needs another frame to
    // show.
    f.request_repaint();
  }
}

// Carries out the sign-out that a screen asked for through sign_out_requested. The flag is read
// and lowered in one step, so one request runs this once.
void finish_sign_out(AccountState& a, const AccountInputs& in, commands::Commands& out, platform::shell::Frame& f) {
  if (!std::exchange(a.sign_out_requested, false)) return;
  a.settings->close();
  history::forget_account_rooms(*in.history);
  if (in.calls) in.calls->switch_library_user(std::nullopt);
  if (!a.store) return;
  // A session that could not be cleared from the store does not stop the sign-out: the user is
  // told, and the steps below still run.
  if (auto cleared = a.auth->sign_out(*a.store, in.repaint); !cleared)
    out.push(commands::Command::ShowToast,
             commands::Text{"Signed out, but the session is still saved on this machine: " + cleared.error()});
  a.was_signed_in = false;
  f.request_repaint();
}

}  // namespace client::account
