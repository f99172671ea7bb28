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

namespace client::app::account {

using widgets::button;
using widgets::input;

namespace {

void text(SignInLayout& layout, std::string line) {
  ImGui::TextWrapped("%s", line.c_str());
  layout.texts.push_back(std::move(line));
}

constexpr std::string_view kTooShort = "Password must be at least 8 characters.";
constexpr std::string_view kMismatch = "Passwords do not match.";
constexpr std::string_view kSpamHint = "Don't see it? Check your spam or junk folder.";

// The code field: what is typed is kept as the service compares it, six characters at most.
void code_field(std::string& code) {
  input("##code", code);
  code = normalize_verification_code(code);
  if (code.size() > 6) code.resize(6);
}

void error_line(SignInLayout& layout, std::string line) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0xD6 / 255.0f, 0x6A / 255.0f, 0x54 / 255.0f, 1));
  text(layout, std::move(line));
  ImGui::PopStyleColor();
}

void close_sign_in(PdfViewerApp& app) {
  AccountState& a = *app.account;
  auth::AuthController& c = *a.auth;
  a.sign_in_open = false;
  app.pending_room_intent.reset();
  if (std::holds_alternative<auth::state::SigningIn>(c.state)) c.state = auth::state::SignedOut{};
  if (a.form.forgot || std::holds_alternative<auth::state::PasswordReset>(c.state)) {
    a.form.forgot = false;
    c.cancel_password_reset();
  }
  a.form.password.clear();
  a.form.confirm.clear();
}

void back_to_log_in(AccountState& a) {
  a.form.forgot = false;
  a.form.code.clear();
  a.form.password.clear();
  a.form.confirm.clear();
  a.auth->cancel_password_reset();
}

void resend_line(SignInLayout& layout, std::uint64_t wait, const char* waiting_template, const std::function<void()>& send) {
  if (wait > 0) {
    text(layout, fmt::format(fmt::runtime(waiting_template), wait));
  } else if (button("Send it again", layout.resend)) {
    send();
  }
}

}  // namespace

std::string normalize_username(std::string_view typed) {
  std::string out = api::trim_unicode(std::string(typed));
  out.erase(0, out.find_first_not_of('@') == std::string::npos ? out.size() : out.find_first_not_of('@'));
  for (char& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return out;
}

std::optional<std::string> username_problem(std::string_view typed) {
  const std::string name = normalize_username(typed);
  const bool fits = name.size() >= 3 && name.size() <= 32 && name.front() != '_' && name.back() != '_' &&
                    std::all_of(name.begin(), name.end(), [](char ch) {
                      return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
                    });
  if (fits) return std::nullopt;
  return std::string(kUsernameRule);
}

PasswordProblem signup_password_problem(std::string_view password, std::string_view confirmation) {
  if (password.size() < 8) return PasswordProblem::TooShort;
  if (password != confirmation) return PasswordProblem::Mismatch;
  return PasswordProblem::None;
}

std::optional<std::string> password_problem_text(std::string_view password, std::string_view confirmation) {
  if (password.empty() || confirmation.empty()) return std::nullopt;
  switch (signup_password_problem(password, confirmation)) {
    case PasswordProblem::TooShort:
      return std::string(kTooShort);
    case PasswordProblem::Mismatch:
      return std::string(kMismatch);
    case PasswordProblem::None:
      break;
  }
  return std::nullopt;
}

bool is_plausible_verification_code(std::string_view code) {
  return code.size() == 6 && std::all_of(code.begin(), code.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

bool is_plausible_reset_code(std::string_view code) {
  while (!code.empty() && std::isspace(static_cast<unsigned char>(code.front()))) code.remove_prefix(1);
  while (!code.empty() && std::isspace(static_cast<unsigned char>(code.back()))) code.remove_suffix(1);
  return is_plausible_verification_code(code);
}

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
    const std::string email = awaiting->email;
    const std::uint64_t wait = awaiting->resend_after_secs;
    text(layout, "Check your email");
    text(layout, fmt::format("We sent a six-digit code to {}. Enter it here, or open the link in the message.", email));
    text(layout, std::string(kSpamHint));
    code_field(form.code);
    if (button("Verify", layout.verify) && is_plausible_verification_code(form.code))
      c.begin_email_verification(email, form.code, app.repaint);
    resend_line(layout, wait, "You can send it again in {}s",
                [&] { c.begin_resend_verification(email, app.repaint); });
    closing = button("Cancel", layout.close);
  } else if (reset) {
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
    if (busy) {
      text(layout, "…");
    } else if (button("Reset Password", layout.reset_password) && is_plausible_reset_code(form.code) &&
               signup_password_problem(form.password, form.confirm) == PasswordProblem::None) {
      c.begin_reset_password(email, form.code, form.password, form.confirm, app.repaint);
    }
    if (error) error_line(layout, *error);
    resend_line(layout, wait, "Resend code in {}s", [&] { c.begin_resend_password_reset(email, app.repaint); });
    if (button("< Back to Log In", layout.back)) back_to_log_in(a);
  } else if (form.forgot && !form.sign_up) {
    text(layout, "Enter your email to receive recovery instructions.");
    input("Email", form.email);
    if (button("Send Recovery Code", layout.send_recovery)) {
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
    input(form.sign_up ? "Email" : "Email or Username", form.email);
    if (form.sign_up) input("Username", form.username);
    input("Password", form.password, ImGuiInputTextFlags_Password);
    if (!form.sign_up && button("Forgot password?", layout.forgot)) {
      form.forgot = true;
      form.password.clear();
      c.cancel_password_reset();
    }
    if (form.sign_up) {
      input("Confirm password", form.confirm, ImGuiInputTextFlags_Password);
      if (auto problem = password_problem_text(form.password, form.confirm)) error_line(layout, *problem);
    }
    if (form.sign_up) {
      if (button("Sign Up", layout.email_sign_in) && !c.busy &&
          signup_password_problem(form.password, form.confirm) == PasswordProblem::None)
        c.begin_email_sign_up(form.email, form.username, form.password, form.confirm, app.repaint);
    } else if (button("Log In", layout.email_sign_in) && !c.busy) {
      c.begin_email_sign_in(form.email, form.password, app.repaint);
    }
    if (button(form.sign_up ? "Already have an account? Log In" : "Don't have an account? Sign Up", layout.flip_mode))
      form.sign_up = !form.sign_up;
    ImGui::Separator();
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
  if (ImGui::IsKeyPressed(ImGuiKey_Escape, false)) closing = true;
  if (closing) close_sign_in(app);
}

void finish_sign_out(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  AccountState& a = *app.account;
  if (!std::exchange(a.sign_out_requested, false)) return;
  a.settings->close();
  history::forget_account_rooms(*app.history);
  if (!a.store) return;
  if (auto cleared = a.auth->sign_out(*a.store, app.repaint); !cleared)
    show_toast(*app.board, "Signed out, but the session is still saved on this machine: " + cleared.error());
  a.was_signed_in = false;
  app.start->answering.clear();
  f.request_repaint();
}

}  // namespace client::app::account
