#pragma once
// The account settings window that opens from the start page while signed in: an account page
// (who is signed in, refreshing, the profile editor, copying the e-mail, signing out, deleting the
// account) and an appearance page (the theme). Drawn from plain inputs; every control it drew is
// recorded so that the window can be driven without a screen.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/src/api/account.hpp"
#include "client/src/api/deletion.hpp"
#include "client/src/frame/frame_step.hpp"
#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/shapes.hpp"
#include "platform/src/shell/app.hpp"

namespace client::app {

enum class SettingsPage : std::uint8_t { Account, Appearance, Deletion };

struct SettingsState {
  SettingsPage page = SettingsPage::Account;
  std::string typed_email;
  std::string typed_code;
  std::optional<api::DeletionMethod> deletion_method;
  bool code_verified = false;
  // Back to the first page with nothing typed and no deletion under way.
  void reset() { *this = SettingsState{}; }
};

namespace settings_action {
struct SetTheme {
  theme::AppTheme theme;
};
struct RefreshAccount {};
struct EditProfile {};
struct SignOut {};
struct RequestDeletionCode {};
struct VerifyDeletionCode {};
struct DeleteAccount {};
struct Close {};
struct CopyText {
  std::string text;
};
}  // namespace settings_action
using SettingsAction =
    std::variant<settings_action::SetTheme, settings_action::RefreshAccount, settings_action::EditProfile,
                 settings_action::SignOut, settings_action::RequestDeletionCode, settings_action::VerifyDeletionCode,
                 settings_action::DeleteAccount, settings_action::Close, settings_action::CopyText>;

struct SettingsInputs {
  const api::Identity* identity = nullptr;
  std::optional<std::string> notice;
  bool busy = false;
  std::uint64_t code_cooldown_secs = 0;
  theme::AppTheme theme = theme::AppTheme::SonataGold;
};

struct SettingsLayout {
  theme::Rect window, account_tab, appearance_tab, refresh, edit_profile, copy_email, sign_out, delete_account,
      request_code, verify_code, confirm_delete, delete_now, cancel_delete, close;
  std::vector<theme::Rect> theme_rows;  // in the order of the themes
  std::vector<std::string> texts;       // every sentence drawn, in order
};

// The window's content inside an open toolkit window; at most one action. While a deletion is
// being confirmed only the question is drawn, and its Cancel clears `confirming_delete`.
std::optional<SettingsAction> render_settings(const SettingsInputs& in, SettingsState& state, bool& confirming_delete,
                                              SettingsLayout* layout);

// A typed code as the service compares it: white space and dashes dropped, letters upper case.
std::string normalize_verification_code(std::string_view typed);

struct SettingsWindow {
  bool open = false;
  SettingsState state;
  std::optional<std::string> notice;
  bool delete_confirm = false;
  // The start page's Settings button, which opened the window.
  std::optional<theme::Rect> anchor;
  SettingsLayout layout;
  void close() {
    open = false;
    state.reset();
    notice.reset();
    delete_confirm = false;
  }
};

namespace settings_window {
void open(PdfViewerApp& app);
void apply_settings_action(PdfViewerApp& app, const SettingsAction& action);
// Frame step: the window while it is open and the user signed in (signed out, it closes).
void window_step(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
}  // namespace settings_window

}  // namespace client::app
