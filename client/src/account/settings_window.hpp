#pragma once
// The account settings window that opens from the start page's "Settings" chip while signed in:
// a side column with who is signed in and two tabs, an "Account" page (the account, the public
// profile's link, signing out, and the danger zone from which the account is deleted) and an
// "Appearance" page (the theme). Drawn from plain inputs, it returns at most one action a frame;
// every control it drew is recorded so that the window can be driven without a screen. The final
// deletion question and the summary after a deletion are dialogs of their own.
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

namespace client::history {
class HistoryManager;
}

namespace client::account {

struct AccountState;

enum class SettingsPage : std::uint8_t { Account, Appearance };

struct SettingsState {
  SettingsPage page = SettingsPage::Account;
  // The danger zone is expanded, and the page has still to scroll it into view.
  bool deletion_open = false;
  bool scroll_to_deletion = false;
  // The final deletion question is shown.
  bool confirm_open = false;
  std::string code;
  std::string typed_email;
  std::optional<api::DeletionMethod> deletion_method;
  // Back to the first page with the danger zone collapsed and nothing typed.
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
  bool notice_is_error = false;
  bool busy = false;
  std::uint64_t code_cooldown_secs = 0;
  theme::AppTheme theme = theme::AppTheme::SonataGold;
};

struct SettingsLayout {
  theme::Rect window, account_tab, appearance_tab, refresh, edit_profile, copy_email, sign_out, delete_account,
      request_code, verify_code, resend_code, keep_account, confirm_delete, close;
  std::vector<theme::Rect> theme_rows;  // in the order of the themes
  std::vector<std::string> texts;       // every sentence drawn, in order
  // Whether the last frame drew each deletion control enabled.
  bool request_code_enabled = false, verify_code_enabled = false, confirm_delete_enabled = false;
};

// The final deletion question's controls, and the summary's.
struct DeletionDialogsLayout {
  theme::Rect delete_forever, keep_account, summary_close;
  std::vector<std::string> texts;
};

// The window's content inside an open toolkit window, editing its state; at most one action.
std::optional<SettingsAction> render_settings(const SettingsInputs& in, SettingsState& state, SettingsLayout* layout);

// The final question over everything: 0 delete, 1 keep the account, 2 no answer yet.
std::uint8_t render_delete_confirm(DeletionDialogsLayout* layout = nullptr);
// The summary of a deleted account; true when the user closed it.
bool render_deletion_summary(const std::vector<api::DeletionSummaryRow>& rows, DeletionDialogsLayout* layout = nullptr);
// The word a summary row's outcome shows, and whether it is drawn muted.
std::string_view deletion_result_word(std::string_view outcome);

// The avatar colour's index among five, by the FNV-1a hash of the name (the second for none).
std::size_t avatar_color_index(std::string_view name);

// A notice of the settings window: its text and its kind (0 tells that something was done, 1 that
// it failed).
struct SettingsNotice {
  std::string text;
  std::uint8_t kind = 0;
};

struct SettingsWindow {
  bool open = false;
  SettingsState state;
  // A notice of the window's own (a copied address); the controller's requests have theirs.
  std::optional<SettingsNotice> notice;
  // The start page's Settings chip, which opened the window.
  std::optional<theme::Rect> anchor;
  SettingsLayout layout;
  DeletionDialogsLayout dialogs;
  void close() {
    open = false;
    state.reset();
    notice.reset();
  }
};

// What the window reads of the others: whether the start page is what the window shows, where the
// start page drew its Settings chip (the window hangs from it), the settings that hold the theme,
// and the repaint the account's requests wake the window with.
struct SettingsWindowInputs {
  bool on_dashboard = false;
  theme::Rect settings_button;
  history::HistoryManager* history = nullptr;
  platform::shell::RepaintHandle repaint;
};

namespace settings_window {
// Opens the window afresh; signed out, it stays closed.
void open(AccountState& a);
void apply_settings_action(AccountState& a, const SettingsWindowInputs& in, const SettingsAction& action);
// The end of a deletion the controller reports: the window closes, and the deleted account's
// summary is shown (signing out follows its closing), or with none the user is signed out.
void take_account_deletion(AccountState& a);
// Frame step: the window while it is open and the user signed in (signed out, it closes) and the
// final deletion question.
void render_settings_window(AccountState& a, const SettingsWindowInputs& in, platform::shell::Frame& f);
}  // namespace settings_window

}  // namespace client::account
