// The account settings window, through the application object in the headless window against
// the scripted account service: opening from the start page, the theme saved in the settings,
// copying, closing by click and Escape, and deleting the account by code.
#include <gtest/gtest.h>

#include "client/src/app/account.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/settings_window.hpp"
#include "client/src/app/start_step.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/history/history.hpp"
#include "client/src/test_driver/test_session.hpp"
#include "client/src/theme/style.hpp"
#include "client/tests/app_account_support.hpp"
#include "client/tests/sent_json.hpp"

namespace client::app {
namespace {

using testing_support::AccountWindow;
using testing_support::contains;
namespace sh = platform::shell;

struct SettingsFixture : AccountWindow {
  SettingsWindow& w() { return *app->account->settings; }
  void open_window() {
    script_signed_in_service();
    sign_in();
    click(app->start->layout.settings);
    ASSERT_TRUE(w().open);
    ASSERT_GT(w().layout.window.width(), 0);
  }
};

TEST(AppSettingsWindow, TheChosenThemeIsSavedInTheSettingsFile) {
  SettingsFixture f;
  f.open_window();
  EXPECT_TRUE(contains(f.w().layout.texts, "Signed in as ann")) << "the account page comes first";
  EXPECT_FLOAT_EQ(f.w().layout.window.width(), 600.0f);
  // Hung from the Settings button: its right edge and 8 points below it.
  const theme::Rect button = f.app->start->layout.settings;
  EXPECT_FLOAT_EQ(f.w().layout.window.max.x, button.max.x);
  EXPECT_FLOAT_EQ(f.w().layout.window.min.y, button.max.y + 8);

  f.click(f.w().layout.appearance_tab);
  ASSERT_EQ(f.w().layout.theme_rows.size(), theme::kThemeCount);
  for (theme::AppTheme want : {theme::AppTheme::Spruce, theme::AppTheme::DarkRosewood}) {
    SCOPED_TRACE(std::string(theme::app_theme_name(want)));
    f.click(f.w().layout.theme_rows[theme::theme_index(want)]);
    EXPECT_TRUE(f.w().open) << "choosing a theme keeps the window";
    EXPECT_EQ(f.app->history->config.theme, want);
    const auto saved = history::HistoryManager::at(f.app->test_session->dir() / "history.json");
    EXPECT_EQ(saved.config.theme, want);
    // Taken between frames (building fonts inside a frame is refused by the toolkit).
    EXPECT_EQ(theme::active_theme(f.h.imgui()), want);
  }
}

TEST(AppSettingsWindow, ClicksOutsideAndEscapeCloseItAndSignedOutItIsNeverShown) {
  struct Case {
    const char* name;
    int how;  // 0 click on the Settings button, 1 click elsewhere, 2 Escape, 3 Copy, 4 Sign out
    bool stays_open;
  };
  const Case cases[] = {{"the settings button", 0, true},
                        {"elsewhere outside", 1, false},
                        {"escape", 2, false},
                        {"copy", 3, true},
                        {"sign out", 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsFixture f;
    f.open_window();
    const theme::Rect win = f.w().layout.window;
    switch (c.how) {
      case 0: f.click(f.app->start->layout.settings); break;
      case 1: f.click(theme::Rect{{win.min.x - 40, win.center().y}, {win.min.x - 30, win.center().y}}); break;
      case 2:
        f.h.key(sh::Key::Escape, true);
        f.frames(1);
        f.h.key(sh::Key::Escape, false);
        f.frames(1);
        break;
      case 3: f.click(f.w().layout.copy_email); break;
      case 4: f.click(f.w().layout.sign_out); break;
    }
    EXPECT_EQ(f.w().open, c.stays_open);
    if (c.how == 3) {
      EXPECT_EQ(f.w().notice, "Copied to clipboard.");
    }
    EXPECT_EQ(account::signed_in(*f.app), c.how != 4);
  }
  SettingsFixture f;
  f.frames();
  settings_window::open(*f.app);
  EXPECT_FALSE(f.w().open) << "signed out, the window does not open";
}

TEST(AppSettingsWindow, TheAccountIsDeletedWithTheCodeTheServiceSent) {
  SettingsFixture f;
  f.service.answer_json("POST", "/api/account/delete/request", 200, R"({"method":"code","email":"ann@example.com"})");
  f.service.answer_json("POST", "/api/account/delete/verify", 200, "{}");
  f.service.answer_json("DELETE", "/api/account", 200, R"({"summary":[{"label":"Rooms","count":1}]})");
  f.open_window();
  f.click(f.w().layout.delete_account);
  ASSERT_TRUE(f.frames_until([&] { return f.w().state.page == SettingsPage::Deletion; }));
  EXPECT_TRUE(contains(f.w().layout.texts, "Enter the code we sent to ann@example.com."));
  f.w().state.typed_code = " ab-12 34 ";
  f.frames();
  f.click(f.w().layout.verify_code);
  ASSERT_TRUE(f.frames_until([&] { return f.w().state.code_verified; }));
  EXPECT_EQ(client::testing::json_field(f.service.requests_to("POST", "/api/account/delete/verify")[0].body, "code"),
            R"("AB1234")");
  f.frames();
  f.click(f.w().layout.confirm_delete);
  ASSERT_GT(f.w().layout.delete_now.width(), 0) << "deleting asks once more";
  EXPECT_TRUE(f.service.requests_to("DELETE", "/api/account").empty());
  f.click(f.w().layout.delete_now);
  // What the service deleted is shown first; closing it signs out.
  ASSERT_TRUE(f.frames_until([&] { return f.app->account->deletion_summary.has_value(); }));
  EXPECT_FALSE(f.w().open);
  f.frames();
  EXPECT_TRUE(std::find(f.app->account->screens_layout.texts.begin(), f.app->account->screens_layout.texts.end(),
                        "Rooms") != f.app->account->screens_layout.texts.end());
  f.click(f.app->account->screens_layout.summary_close);
  ASSERT_TRUE(f.frames_until([&] { return !account::signed_in(*f.app); }));
  const auto del = f.service.requests_to("DELETE", "/api/account");
  ASSERT_EQ(del.size(), 1u);
  EXPECT_EQ(del[0].header("Authorization"), "Bearer sess-2");
  EXPECT_FALSE(f.w().open);
  EXPECT_FALSE(f.app->account->store->load());
}

TEST(AppSettingsWindow, TypedCodesAreComparedWithoutSpacesOrDashes) {
  const std::pair<const char*, const char*> cases[] = {
      {"123456", "123456"}, {" 12 34 56 ", "123456"}, {"ab-cd", "ABCD"}, {"\t9\n", "9"}, {"", ""}};
  for (const auto& [typed, want] : cases) EXPECT_EQ(normalize_verification_code(typed), want) << typed;
}

}  // namespace
}  // namespace client::app
