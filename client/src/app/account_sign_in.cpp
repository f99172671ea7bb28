// The sign-in screen: signing in with a provider or an email and password, signing up, the
// email's verification and the password's reset, with the rules of the names, passwords and codes
// typed there; and the sign-out asked for in a frame. Apart from the account's other steps and
// screens (account.cpp).
#include "client/src/app/account.hpp"
#include "client/src/app/account_widgets.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "client/src/api/conventions.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/board.hpp"
#include "client/src/app/settings_window.hpp"
#include "client/src/app/start_step.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/credentials/credentials.hpp"
#include "client/src/history/history_calls.hpp"
#include "shared/src/signup_rules/signup_rules.hpp"

namespace client::app::account {

namespace signup_rules = shared::signup_rules;

using widgets::button;
using widgets::input;

namespace {

// Draws one wrapped line and keeps it in the sign-in layout. The "%s" format lets typed addresses
// and service sentences contain percent signs.
void text(SignInLayout& layout, std::string line) {
  ImGui::TextWrapped("%s", line.c_str());
  layout.texts.push_back(std::move(line));
}

constexpr std::string_view kSpamHint = "Don't see it? Check your spam or junk folder.";

// The code field: what is typed is kept as the service compares it, six characters at most.
void code_field(std::string& code) {
  input("##code", code);
  // Runs each frame on the stored code, so the checks and requests below see the normalised form.
  // The cut to six comes afterwards and so applies to that form, not to the raw typing.
  code = normalize_verification_code(code);
  if (code.size() > 6) code.resize(6);
}

// Draws a line in the error colour. The push and the pop must stay paired, or the colour would
// spread to whatever is drawn next.
void error_line(SignInLayout& layout, std::string line) {
  // ImGui takes colour channels from 0 to 1, hence the division: 0xD6 is 214, and 214 / 255 is
  // about 0.84.
  ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0xD6 / 255.0f, 0x6A / 255.0f, 0x54 / 255.0f, 1));
  text(layout, std::move(line));
  ImGui::PopStyleColor();
}

// Closes the screen and ends what was under way on it. A browser sign-in goes back to signed out
// and a password reset is cancelled. AwaitingVerification is left alone, so opening the screen
// again while that state lasts returns to the code form.
void close_sign_in(PdfViewerApp& app) {
  AccountState& a = *app.account;
  auth::AuthController& c = *a.auth;
  a.sign_in_open = false;
  app.pending_room_intent.reset();
  if (std::holds_alternative<auth::state::SigningIn>(c.state)) c.state = auth::state::SignedOut{};
  // Both are tested because sign_in_screen clears form.forgot once the controller is in
  // PasswordReset: the flag covers the email step, the state covers the code step.
  if (a.form.forgot || std::holds_alternative<auth::state::PasswordReset>(c.state)) {
    a.form.forgot = false;
    c.cancel_password_reset();
  }
  // Typed passwords don't outlive the screen; the email and user name stay in the form.
  a.form.password.clear();
  a.form.confirm.clear();
}

// Returns to the log-in form with the screen still open, keeping the typed email. The reset must
// be cancelled in the controller as well: while its state is PasswordReset, the reset form is
// drawn whatever form.forgot says.
void back_to_log_in(AccountState& a) {
  a.form.forgot = false;
  a.form.code.clear();
  a.form.password.clear();
  a.form.confirm.clear();
  a.auth->cancel_password_reset();
}

// Shows either the seconds left or the button, so nothing can be sent again during the wait. The
// template must hold one {} for the number: 30 with "Resend code in {}s" gives "Resend code in
// 30s". fmt::runtime is needed because the template is a parameter and can't be checked at compile
// time.
void resend_line(SignInLayout& layout, std::uint64_t wait, const char* waiting_template, const std::function<void()>& send) {
  if (wait > 0) {
    text(layout, fmt::format(fmt::runtime(waiting_template), wait));
  } else if (button("Send it again", layout.resend)) {
    send();
  }
}

}  // namespace

std::optional<std::string> password_problem_text(std::string_view password, std::string_view confirmation) {
  // Nothing is reported until both fields have text, so the user isn't corrected halfway. No
  // sentence therefore doesn't mean that the passwords are acceptable; the submit buttons ask
  // signup_password_problem themselves.
  if (password.empty() || confirmation.empty()) return std::nullopt;
  const auto problem = signup_rules::signup_password_problem(password, confirmation);
  if (!problem) return std::nullopt;
  return std::string(signup_rules::password_problem_sentence(*problem));
}

// Draws one form per frame. The controller's state is looked at first (waiting for the browser,
// code expected, password reset), and the form's own flags choose between recovery, sign-up and
// log-in only when none of those holds. A button that closes the screen just sets a flag, which is
// acted on after the window has ended.
void sign_in_screen(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  AccountState& a = *app.account;
  if (!a.sign_in_open || !f.imgui()) return;
  auth::AuthController& c = *a.auth;
  SignInForm& form = a.form;
  SignInLayout& layout = a.sign_in_layout;
  layout = {};
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos({vp->WorkPos.x + vp->WorkSize.x * 0.5f, vp->WorkPos.y + vp->WorkSize.y * 0.5f},
                          ImGuiCond_Always, {0.5f, 0.5f});
  ImGui::SetNextWindowSize({420, 0});
  ImGui::Begin("##sign_in", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoResize);
  const auto* reset = std::get_if<auth::state::PasswordReset>(&c.state);
  // Once the controller has moved on to the code step, the email step is over; leaving the flag
  // set would bring that form back after the reset ends.
  if (reset) form.forgot = false;
  text(layout, reset           ? "Reset Your Password"
               : form.sign_up  ? "Create an account"
               : form.forgot   ? "Forgot your password?"
                               : "Sign in to collaborate");
  text(layout, "Local editing stays free forever. Sign in only to share a document or join someone else's room.");
  if (a.sign_in_message) text(layout, *a.sign_in_message);
  bool closing = false;
  const auto* failed = std::get_if<auth::state::Failed>(&c.state);

  if (std::holds_alternative<auth::state::SigningIn>(c.state)) {
    text(layout, "Waiting for your browser…");
    if (button("Open the link again", layout.reopen_browser)) c.reopen_sign_in(app.repaint);
    closing = button("Cancel", layout.close);
  } else if (const auto* awaiting = std::get_if<auth::state::AwaitingVerification>(&c.state)) {
    // Copied, as the requests below may replace the state that the pointer looks into.
    const std::string email = awaiting->email;
    const std::uint64_t wait = awaiting->resend_after_secs;
    text(layout, "Check your email");
    text(layout, fmt::format("We sent a six-digit code to {}. Enter it here, or open the link in the message.", email));
    text(layout, std::string(kSpamHint));
    code_field(form.code);
    // The button comes first in the condition so that it is drawn whatever the code is. A click
    // with an implausible code sends nothing.
    if (button("Verify", layout.verify) && signup_rules::is_plausible_verification_code(form.code))
      c.begin_email_verification(email, form.code, app.repaint);
    resend_line(layout, wait, "You can send it again in {}s",
                [&] { c.begin_resend_verification(email, app.repaint); });
    closing = button("Cancel", layout.close);
  } else if (reset) {
    // The fields are copied for the rest of the branch, which calls the controller and still shows
    // the error afterwards.
    const std::string email = reset->email;
    const std::uint64_t wait = reset->resend_after_secs;
    const bool busy = reset->submitting;
    const std::optional<std::string> error = reset->error;
    text(layout, fmt::format("Enter the 6-digit code sent to {} and your new password.", email));
    text(layout, std::string(kSpamHint));
    code_field(form.code);
    input("New password", form.password, ImGuiInputTextFlags_Password);
    input("Confirm new password", form.confirm, ImGuiInputTextFlags_Password);
    if (auto problem = password_problem_text(form.password, form.confirm)) error_line(layout, *problem);
    // While a reset is being submitted a mark stands in for the button, so it can't be sent twice.
    if (busy) {
      text(layout, "…");
    } else if (button("Reset Password", layout.reset_password) && signup_rules::is_plausible_reset_code(form.code) &&
               !signup_rules::signup_password_problem(form.password, form.confirm)) {
      c.begin_reset_password(email, form.code, form.password, form.confirm, app.repaint);
    }
    if (error) error_line(layout, *error);
    resend_line(layout, wait, "Resend code in {}s", [&] { c.begin_resend_password_reset(email, app.repaint); });
    if (button("< Back to Log In", layout.back)) back_to_log_in(a);
  } else if (form.forgot && !form.sign_up) {
    text(layout, "Enter your email to receive recovery instructions.");
    input("Email", form.email);
    if (button("Send Recovery Code", layout.send_recovery)) {
      // An address of only spaces is ignored. Otherwise the passwords and code are cleared before
      // the request, so the reset form opens empty.
      const std::string trimmed = api::trim_unicode(form.email);
      if (!trimmed.empty()) {
        form.password.clear();
        form.confirm.clear();
        form.code.clear();
        c.begin_forgot_password(trimmed, app.repaint);
      }
    }
    if (failed) error_line(layout, failed->sentence);
    if (button("< Back to Log In", layout.back)) back_to_log_in(a);
  } else {
    // Both labels edit the same string, so what was typed carries over when the user switches
    // between logging in and signing up.
    input(form.sign_up ? "Email" : "Email or Username", form.email);
    if (form.sign_up) input("Username", form.username);
    input("Password", form.password, ImGuiInputTextFlags_Password);
    if (!form.sign_up && button("Forgot password?", layout.forgot)) {
      // Takes effect in the next frame, where the recovery form is chosen; the rest of this one is
      // still the log-in form.
      form.forgot = true;
      form.password.clear();
      c.cancel_password_reset();
    }
    if (form.sign_up) {
      input("Confirm password", form.confirm, ImGuiInputTextFlags_Password);
      if (auto problem = password_problem_text(form.password, form.confirm)) error_line(layout, *problem);
    }
    if (form.sign_up) {
      // A click is ignored while the controller is busy or the passwords break a rule; the button
      // itself is drawn regardless.
      if (button("Sign Up", layout.email_sign_in) && !c.busy &&
          !signup_rules::signup_password_problem(form.password, form.confirm))
        c.begin_email_sign_up(form.email, form.username, form.password, form.confirm, app.repaint);
    } else if (button("Log In", layout.email_sign_in) && !c.busy) {
      c.begin_email_sign_in(form.email, form.password, app.repaint);
    }
    if (button(form.sign_up ? "Already have an account? Log In" : "Don't have an account? Sign Up", layout.flip_mode))
      form.sign_up = !form.sign_up;
    ImGui::Separator();
    // A provider's button is drawn only when the controller lists that provider as available.
    if (c.providers.google && button("Continue with Google", layout.google)) {
      c.last_provider = "google";
      c.begin_sign_in("google", app.repaint);
    }
    if (c.providers.apple_web && button("Sign in with Apple", layout.apple)) {
      c.last_provider = "apple";
      c.begin_sign_in("apple", app.repaint);
    }
    if (failed) error_line(layout, failed->sentence);
    ImGui::Separator();
    closing = button("Cancel", layout.close);
  }
  ImGui::End();
  // Escape does the same as Cancel, in the forms that have no Cancel button too.
  if (ImGui::IsKeyPressed(ImGuiKey_Escape, false)) closing = true;
  if (closing) close_sign_in(app);
}

// Carries out a sign-out requested by another screen, such as the deletion summary or the
// user-name prompt, and returns at once in the other frames.
void finish_sign_out(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  AccountState& a = *app.account;
  // Reads and clears the request in one step, so a request is handled once.
  if (!std::exchange(a.sign_out_requested, false)) return;
  a.settings->close();
  history::forget_account_rooms(*app.history);
  // The controller's sign-out needs the session store; the settings window and the remembered
  // rooms have been dealt with before this point.
  if (!a.store) return;
  // A failure to clear the stored session is shown to the user but doesn't stop the sign-out: the
  // lines below run either way.
  if (auto cleared = a.auth->sign_out(*a.store, app.repaint); !cleared)
    show_toast(*app.board, "Signed out, but the session is still saved on this machine: " + cleared.error());
  // Lets the next sign-in count as a change from signed out.
  a.was_signed_in = false;
  app.start->answering.clear();
  f.request_repaint();
}

}  // namespace client::app::account
