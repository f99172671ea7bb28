/*
 * Draws the account settings window and carries out what is pressed in it. Each frame window_step
 * takes finished results from the auth controller into the window's state, builds plain inputs,
 * lets render_settings draw the current page and passes the returned action to
 * apply_settings_action. The outcome of a controller call is picked up from the controller's
 * fields by a later window_step, so a deletion spans several frames: ask for the method, verify a
 * code or type the e-mail, confirm, then wait until the account is reported deleted.
 */
#include "client/src/app/settings_window.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <cctype>
#include <utility>

#include "client/src/app/account.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/start_page_frame.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/theme/style.hpp"

namespace client::app {

namespace {

namespace sa = settings_action;

// Must be called straight after the item it measures, since the toolkit remembers only the latest
// one.
theme::Rect last_item() {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  return {{a.x, a.y}, {b.x, b.y}};
}

// Draws controls and records each in the layout. The pages leave their result in `action`, where a
// later write in the same frame replaces an earlier one.
struct Drawer {
  SettingsLayout& layout;
  std::optional<SettingsAction> action;
  bool button(const std::string& label, theme::Rect& where, bool enabled = true) {
    ImGui::BeginDisabled(!enabled);
    const bool pressed = ImGui::Button(label.c_str());
    ImGui::EndDisabled();
    where = last_item();
    return pressed && enabled;
  }
  void text(std::string line) {
    // Passed as an argument, not as the format, so a percent sign in a name or notice is drawn as
    // it stands.
    ImGui::TextWrapped("%s", line.c_str());
    layout.texts.push_back(std::move(line));
  }
  void input(const char* label, std::string& value) {
    // The zeroed buffer supplies the terminator that copy() does not write. At most 255 bytes fit;
    // a longer value is cut only once the user edits it, because an untouched field is not written
    // back.
    char buf[256] = {};
    value.copy(buf, sizeof buf - 1);
    if (ImGui::InputText(label, buf, sizeof buf)) value = buf;
  }
};

// Needs a non-null identity; render_settings returns before the pages when there is none.
void account_page(const SettingsInputs& in, Drawer& d) {
  const api::Identity& id = *in.identity;
  d.text(fmt::format("Signed in as {}", id.roster_name()));
  if (!id.email.empty()) {
    d.text(fmt::format("E-mail: {}", id.email));
    ImGui::SameLine();
    if (d.button("Copy", d.layout.copy_email)) d.action = sa::CopyText{id.email};
  }
  if (!id.username.empty()) d.text(fmt::format("User name: {}", id.username));
  if (d.button("Refresh", d.layout.refresh, !in.busy)) d.action = sa::RefreshAccount{};
  ImGui::SameLine();
  if (d.button("Edit profile", d.layout.edit_profile, !in.busy)) d.action = sa::EditProfile{};
  ImGui::SameLine();
  if (d.button("Sign out", d.layout.sign_out)) d.action = sa::SignOut{};
  ImGui::Separator();
  // This only asks how the deletion is to be confirmed. The page changes when the controller's
  // answer reaches window_step.
  if (d.button("Delete account…", d.layout.delete_account, !in.busy)) d.action = sa::RequestDeletionCode{};
}

void appearance_page(const SettingsInputs& in, Drawer& d) {
  d.text("Theme");
  d.layout.theme_rows.clear();
  for (theme::AppTheme t : theme::kAllThemes) {
    theme::Rect where;
    // The part after ## is not displayed; it keeps the button ids apart even if two themes had the
    // same title.
    const std::string label =
        fmt::format("{}{}##theme{}", in.theme == t ? "● " : "", theme::picker_title(t), theme::theme_index(t));
    if (d.button(label, where) && in.theme != t) d.action = sa::SetTheme{t};
    d.layout.theme_rows.push_back(where);
  }
}

// What is drawn follows the deletion method: a waiting line while there is none, a code field for
// confirmation by code, an e-mail field otherwise.
void deletion_page(const SettingsInputs& in, SettingsState& s, Drawer& d) {
  d.text("Deleting the account removes your rooms, invitations and profile from the service.");
  if (!s.deletion_method) {
    d.text("Asking the service how to confirm…");
  } else if (const auto* by_code = std::get_if<api::DeletionByCode>(&*s.deletion_method)) {
    d.text(by_code->email.empty() ? std::string("Enter the code we sent you.")
                                  : fmt::format("Enter the code we sent to {}.", by_code->email));
    d.input("Code", s.typed_code);
    if (d.button("Verify code", d.layout.verify_code, !in.busy && !s.typed_code.empty()))
      d.action = sa::VerifyDeletionCode{};
    ImGui::SameLine();
    const std::string resend =
        in.code_cooldown_secs > 0 ? fmt::format("Send again in {} s", in.code_cooldown_secs) : "Send again";
    // With 45 seconds left the button reads "Send again in 45 s" and is disabled; at 0 it can be
    // pressed again.
    if (d.button(resend, d.layout.request_code, !in.busy && in.code_cooldown_secs == 0))
      d.action = sa::RequestDeletionCode{};
    // Until the code is verified this button is not drawn at all, and its rectangle in the layout
    // stays at its default.
    if (s.code_verified && d.button("Delete my account", d.layout.confirm_delete, !in.busy))
      d.action = sa::DeleteAccount{};
  } else {
    d.text("Type your e-mail address to confirm.");
    d.input("E-mail", s.typed_email);
    if (d.button("Delete my account", d.layout.confirm_delete, !in.busy && !s.typed_email.empty()))
      d.action = sa::DeleteAccount{};
  }
}

// A deletion confirmation from what the page holds: the typed e-mail or the verified code.
std::optional<api::DeletionConfirmation> confirmation_of(const SettingsState& s) {
  if (!s.deletion_method) return std::nullopt;
  if (std::holds_alternative<api::DeletionByCode>(*s.deletion_method)) {
    if (!s.code_verified) return std::nullopt;
    // Normalized just as for the verification request, so a code typed as "ab-12" goes out as
    // "AB12" both times.
    return api::ConfirmWithCode{normalize_verification_code(s.typed_code)};
  }
  if (s.typed_email.empty()) return std::nullopt;
  return api::ConfirmWithEmail{s.typed_email};
}

// The theme's modal fill made opaque: un-premultiplied in linear light, then back to sRGB.
ImVec4 opaque(ImVec4 c) {
  // These two are the standard sRGB transfer curves, with a linear stretch near black and a power
  // curve above it.
  auto to_linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  auto to_srgb = [](float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
  };
  // A fully transparent colour cannot be divided by its alpha, so its channels are kept as they
  // are.
  if (c.w <= 0.0f) return {c.x, c.y, c.z, 1.0f};
  // A linear channel of 0.1 at alpha 0.5 becomes 0.2. to_srgb clamps a quotient that ends up above
  // 1.
  return {to_srgb(to_linear(c.x) / c.w), to_srgb(to_linear(c.y) / c.w), to_srgb(to_linear(c.z) / c.w), 1.0f};
}

// Seconds until another code may be requested: 60 right after sending, 1 after 59 seconds, 0 from
// 60 on or when no code was sent. A sending time ahead of the clock counts as just sent, so the
// result never exceeds 60.
std::uint64_t cooldown(const auth::AuthController& c) {
  if (!c.deletion_code_sent_at) return 0;
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(c.services().now() - *c.deletion_code_sent_at).count();
  return secs >= 60 ? 0 : static_cast<std::uint64_t>(60 - std::max<std::int64_t>(secs, 0));
}

}  // namespace

std::string normalize_verification_code(std::string_view typed) {
  std::string out;
  for (char ch : typed) {
    // The character functions are undefined for negative values, which a plain char can hold for
    // bytes above 127.
    const auto u = static_cast<unsigned char>(ch);
    if (std::isspace(u) || ch == '-') continue;
    out.push_back(static_cast<char>(std::toupper(u)));
  }
  return out;
}

std::optional<SettingsAction> render_settings(const SettingsInputs& in, SettingsState& state, bool& confirming_delete,
                                              SettingsLayout* layout) {
  SettingsLayout scratch;
  SettingsLayout& l = layout ? *layout : scratch;
  // The caller measures the window before drawing, so its rectangle must survive the clearing of
  // last frame's controls.
  const theme::Rect window = l.window;
  l = {};
  l.window = window;
  Drawer d{l, std::nullopt};
  if (!in.identity) return std::nullopt;
  // A tab changes the page before the switch below, so the chosen page is drawn in this same
  // frame.
  if (d.button("Account", l.account_tab)) state.page = SettingsPage::Account;
  ImGui::SameLine();
  if (d.button("Appearance", l.appearance_tab)) state.page = SettingsPage::Appearance;
  ImGui::SameLine();
  if (d.button("Close", l.close)) d.action = settings_action::Close{};
  ImGui::Separator();
  if (in.notice) d.text(*in.notice);
  // The tabs and Close are already drawn above; the return below keeps the page's own controls out
  // while the question stands.
  if (confirming_delete) {
    d.text("Delete your account for good? This cannot be undone.");
    if (d.button("Delete", l.delete_now)) d.action = settings_action::DeleteAccount{};
    ImGui::SameLine();
    if (d.button("Cancel", l.cancel_delete)) {
      // Cancelling also drops the deletion method and the typed text, so a new attempt starts from
      // the Account page with a new request.
      state.reset();
      confirming_delete = false;
    }
    return d.action;
  }
  switch (state.page) {
    case SettingsPage::Account: account_page(in, d); break;
    case SettingsPage::Appearance: appearance_page(in, d); break;
    case SettingsPage::Deletion: deletion_page(in, state, d); break;
  }
  return d.action;
}

namespace settings_window {

void open(PdfViewerApp& app) {
  if (!account::signed_in(app)) return;
  SettingsWindow& w = *app.account->settings;
  // Clears whatever an earlier opening left behind; the anchor and the layout are not touched by
  // close().
  w.close();
  w.open = true;
}

void apply_settings_action(PdfViewerApp& app, const SettingsAction& action) {
  SettingsWindow& w = *app.account->settings;
  auth::AuthController& c = account::controller(app);
  std::visit(
      [&](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, sa::SetTheme>) {
          history::set_theme(*app.history, a.theme);  // the window takes the theme before its next frame
        } else if constexpr (std::is_same_v<A, sa::RefreshAccount>) {
          c.refresh(app.repaint);
        } else if constexpr (std::is_same_v<A, sa::EditProfile>) {
          c.open_profile_editor(app.repaint);
        } else if constexpr (std::is_same_v<A, sa::SignOut>) {
          w.close();
          account::request_sign_out(app);
        } else if constexpr (std::is_same_v<A, sa::RequestDeletionCode>) {
          c.request_deletion_code(app.repaint);
        } else if constexpr (std::is_same_v<A, sa::VerifyDeletionCode>) {
          c.verify_deletion_code(normalize_verification_code(w.state.typed_code), app.repaint);
        } else if constexpr (std::is_same_v<A, sa::DeleteAccount>) {
          // DeleteAccount arrives twice. The page's button only raises the question, and only if a
          // confirmation can be built; the question's Delete comes back here with the flag set and
          // sends the request.
          if (!w.delete_confirm) {
            if (confirmation_of(w.state)) w.delete_confirm = true;
          } else if (auto confirmation = confirmation_of(w.state)) {
            // Lowered before sending, so a further DeleteAccount has to pass the question again.
            w.delete_confirm = false;
            c.delete_account(std::move(*confirmation), app.repaint);
          }
        } else if constexpr (std::is_same_v<A, sa::Close>) {
          w.close();
        } else if constexpr (std::is_same_v<A, sa::CopyText>) {
          // Without a toolkit context there is no clipboard to write to, but the notice is still
          // set.
          if (ImGui::GetCurrentContext()) ImGui::SetClipboardText(a.text.c_str());
          w.notice = "Copied to clipboard.";
        }
      },
      action);
}

void window_step(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  AccountState& acc = *app.account;
  SettingsWindow& w = *acc.settings;
  auth::AuthController& c = *acc.auth;
  // The deleted account's summary ends the window; signing out follows.
  if (c.account_deleted) {
    // Cleared at once so that the deletion is handled in one frame only.
    c.account_deleted = false;
    w.close();
    auto summary = std::exchange(c.deletion_summary, std::nullopt);
    // A summary with content is handed to the account state and sign-out is not requested here;
    // without one it is requested immediately.
    if (summary && !summary->empty())
      acc.deletion_summary = std::move(summary);
    else
      account::request_sign_out(app);
    return;
  }
  if (!w.open) {
    // An answer that arrives after the window was closed is dropped; kept, it would open the next
    // visit on the deletion page.
    c.deletion_method.reset();
    c.deletion_verified = false;
    return;
  }
  if (!account::signed_in(app) || !std::holds_alternative<mode::Dashboard>(app.mode)) {
    w.close();
    return;
  }
  // Comes before the results are taken over, so they wait in the controller for a frame that can
  // draw.
  if (!f.imgui()) return;
  // Each new method opens the deletion page and voids the code typed or verified before it.
  if (c.deletion_method) {
    w.state.deletion_method = std::move(*c.deletion_method);
    c.deletion_method.reset();
    w.state.page = SettingsPage::Deletion;
    w.state.typed_code.clear();
    w.state.code_verified = false;
  }
  // Read after the method, whose arrival clears code_verified; in the other order a verification
  // seen in the same frame would be lost.
  if (c.deletion_verified) {
    c.deletion_verified = false;
    w.state.code_verified = true;
  }
  const theme::Rect settings_button = start::settings_button(app);
  // While the button has no width, its last known place keeps the window where it was.
  if (settings_button.width() > 0) w.anchor = settings_button;

  const ImVec4 fill = opaque(ImGui::GetStyle().Colors[ImGuiCol_PopupBg]);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, fill);
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  // The pivot {1, 0} places the window's top right corner: a button ending at (900, 40) puts it at
  // (900, 48), and the 600 wide window reaches left to 300.
  if (w.anchor)
    ImGui::SetNextWindowPos({w.anchor->max.x, w.anchor->max.y + 8}, ImGuiCond_Always, {1, 0});
  else
    ImGui::SetNextWindowPos({vp->WorkPos.x + vp->WorkSize.x - 24, vp->WorkPos.y + 80}, ImGuiCond_Always, {1, 0});
  ImGui::SetNextWindowSize({600, 440});
  ImGui::Begin("Account settings", nullptr,
               ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoResize |
                   ImGuiWindowFlags_NoMove);
  const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  w.layout.window = {{at.x, at.y}, {at.x + size.x, at.y + size.y}};
  SettingsInputs in;
  in.identity = c.identity();
  // The window's own notice hides the controller's until the window closes.
  in.notice = w.notice ? w.notice : c.notice;
  in.busy = c.busy;
  in.code_cooldown_secs = cooldown(c);
  in.theme = history::chosen_theme(*app.history);
  // The action is kept until End and PopStyleColor have run, so the early return below leaves the
  // toolkit's stacks balanced.
  const std::optional<SettingsAction> action = render_settings(in, w.state, w.delete_confirm, &w.layout);
  ImGui::End();
  ImGui::PopStyleColor();
  // Redraws once a second so that the countdown on the resend button moves without any input.
  if (in.code_cooldown_secs > 0) f.request_repaint_after(std::chrono::seconds(1));
  if (action) {
    f.request_repaint();
    apply_settings_action(app, *action);
    return;
  }
  // Escape, or a click outside the window and its button, closes it.
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  const theme::Vec2 p{mouse.x, mouse.y};
  const bool outside_click =
      ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !w.layout.window.contains(p) && !(w.anchor && w.anchor->contains(p));
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
    // While the question is open, Escape withdraws it and returns to the Account page; a second
    // Escape closes the window. An outside click does nothing then.
    if (w.delete_confirm)
      w.state.reset(), w.delete_confirm = false;
    else
      w.close();
  } else if (outside_click && !w.delete_confirm) {
    w.close();
  }
}

}  // namespace settings_window
}  // namespace client::app
