// The account settings window, through the application object in the headless window against
// the scripted account service: opening from the start page, the theme saved in the settings,
// copying, closing by click and Escape, and deleting the account through the danger zone by code
// and by the typed address, with the service's refusals and summaries.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <map>
#include <vector>

#include "client/src/account/account.hpp"
#include "client/src/app/account_calls.hpp"
#include "client/src/app/app.hpp"
#include "client/src/account/settings_window.hpp"
#include "client/src/start_page/start_step.hpp"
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
using ::client::account::avatar_color_index;
using ::client::account::deletion_result_word;
using ::client::account::SettingsWindow;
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
  EXPECT_TRUE(contains(f.w().layout.texts, "Who you are on Tessaline, and the way out.")) << "the account page comes first";
  EXPECT_FLOAT_EQ(f.w().layout.window.width(), 600.0f);
  // Hung from the Settings button: its right edge and 8 points below it.
  const theme::Rect button = f.app->start->layout.settings;
  EXPECT_FLOAT_EQ(f.w().layout.window.max.x, button.max.x);
  EXPECT_FLOAT_EQ(f.w().layout.window.min.y, button.max.y + 8);

  f.click(f.w().layout.appearance_tab);
  EXPECT_TRUE(contains(f.w().layout.texts, "The look of boards, toolbars and sheets."));
  for (theme::AppTheme want : {theme::AppTheme::Spruce, theme::AppTheme::DarkRosewood}) {
    SCOPED_TRACE(std::string(theme::app_theme_name(want)));
    // The picker's five cards: the widgets of one size on the page.
    std::map<std::pair<int, int>, std::vector<sh::PaintRect>> by_size;
    for (const auto& item : f.h.last_items())
      if (item.rect.min_x > f.w().layout.account_tab.max.x && item.rect.max_y - item.rect.min_y > 40)
        by_size[{int(item.rect.max_x - item.rect.min_x), int(item.rect.max_y - item.rect.min_y)}].push_back(item.rect);
    std::vector<sh::PaintRect> cards;
    for (const auto& [size, rects] : by_size)
      if (rects.size() == theme::kThemeCount) cards = rects;
    ASSERT_EQ(cards.size(), theme::kThemeCount);
    std::sort(cards.begin(), cards.end(), [](const auto& a, const auto& b) {
      return a.min_y != b.min_y ? a.min_y < b.min_y : a.min_x < b.min_x;
    });
    const sh::PaintRect card = cards[theme::theme_index(want)];
    // The page keeps where the picker drew its cards, in the order of the themes.
    ASSERT_EQ(f.w().layout.theme_rows.size(), theme::kThemeCount);
    EXPECT_FLOAT_EQ(f.w().layout.theme_rows[theme::theme_index(want)].min.x, card.min_x);
    EXPECT_FLOAT_EQ(f.w().layout.theme_rows[theme::theme_index(want)].min.y, card.min_y);
    const theme::Rect at{{card.min_x, card.min_y}, {card.max_x, card.max_y}};
    f.h.click({at.center().x, at.center().y});
    // Installed in the frame that stored the pick, once the window has ended.
    ASSERT_TRUE(f.frames_until([&] { return f.app->history->config.theme == want; }));
    EXPECT_EQ(theme::active_theme(f.h.imgui()), want) << "installed in the frame of the pick";
    f.frames(3);
    EXPECT_TRUE(f.w().open) << "choosing a theme keeps the window";
    EXPECT_EQ(f.app->history->config.theme, want);
    const auto saved = history::HistoryManager::at(f.app->test_session->dir() / "history.json");
    EXPECT_EQ(saved.config.theme, want);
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
      ASSERT_TRUE(f.w().notice.has_value());
      EXPECT_EQ(f.w().notice->text, "Copied to clipboard.");
      EXPECT_EQ(f.w().notice->kind, 0u);
    }
    EXPECT_EQ(account::signed_in(*f.app), c.how != 4);
  }
  SettingsFixture f;
  f.frames();
  ::client::account::settings_window::open(*f.app->account);
  EXPECT_FALSE(f.w().open) << "signed out, the window does not open";
}

// The window stands in the theme's modal frame made opaque at its own hue: the frame's
// premultiplied fill divided by its alpha in linear light (values worked out apart from the
// program), not the same bytes with the alpha forced up.
TEST(AppSettingsWindow, ItsFillIsTheModalFramesFillUnmultipliedAndOpaque) {
  struct Case {
    theme::AppTheme theme;
    ImU32 fill;
  };
  const Case cases[] = {
      {theme::AppTheme::SonataGold, IM_COL32(250, 245, 237, 255)},  // from (248, 243, 235) at 250
      {theme::AppTheme::IvoryWhite, IM_COL32(255, 255, 255, 255)},  // from (253, 253, 253) at 250
      {theme::AppTheme::DarkRosewood, IM_COL32(26, 24, 22, 255)},   // from (25, 23, 21) at 245
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(theme::app_theme_name(c.theme)));
    SettingsFixture f;
    f.app->history->config.theme = c.theme;
    f.open_window();
    f.frames(2);
    const ImGuiWindow* w = ImGui::FindWindowByName("Account settings");
    ASSERT_TRUE(w && w->Active);
    bool found = false;
    for (const ImDrawVert& v : w->DrawList->VtxBuffer) found = found || v.col == c.fill;
    EXPECT_TRUE(found);
  }
}

// Deletion by code: the danger zone asks the service, the code typed with a space is sent as the
// service compares it, the final question asks once more, and the summary comes before signing out.
TEST(AppSettingsWindow, TheAccountIsDeletedWithTheCodeTheServiceSent) {
  SettingsFixture f;
  f.service.answer_json("POST", "/api/account/delete/request", 200, R"({"method":"code","email":"ann@example.com"})");
  f.service.answer_json("POST", "/api/account/delete/verify", 200, "{}");
  f.service.answer_json("DELETE", "/api/account", 200,
                        R"({"summary":[{"label":"Rooms","count":1},{"label":"Recordings","count":2,"outcome":"kept"},)"
                        R"({"label":"Comments","count":3,"outcome":"archived"}]})");
  f.open_window();
  f.click(f.w().layout.delete_account);
  ASSERT_TRUE(f.w().state.deletion_open);
  EXPECT_TRUE(f.w().layout.request_code_enabled);
  f.click(f.w().layout.request_code);
  ASSERT_TRUE(f.frames_until([&] { return f.w().state.deletion_method.has_value(); }));
  f.frames();
  EXPECT_TRUE(contains(f.w().layout.texts, "We sent a six-digit code to ann@example.com. Enter it here to continue."));
  EXPECT_TRUE(contains(f.w().layout.texts, "Send it again in 60s")) << "right after the code was sent";
  // Five digits, or a letter among six, do not enable "Continue"; a space between them does not matter.
  struct Typed {
    const char* code;
    bool enabled;
  };
  for (const Typed& t : {Typed{"12345", false}, Typed{"12a456", false}, Typed{"123 456", true}}) {
    f.w().state.code = t.code;
    f.frames();
    EXPECT_EQ(f.w().layout.verify_code_enabled, t.enabled) << t.code;
  }
  f.click(f.w().layout.verify_code);
  ASSERT_TRUE(f.frames_until([&] { return f.w().state.confirm_open; }));
  EXPECT_EQ(client::testing::json_field(f.service.requests_to("POST", "/api/account/delete/verify")[0].body, "code"),
            R"("123456")");
  f.frames();
  EXPECT_TRUE(contains(f.w().dialogs.texts, "Delete your account for good?"));
  EXPECT_TRUE(f.service.requests_to("DELETE", "/api/account").empty());
  f.click(f.w().dialogs.delete_forever);
  // What the service deleted is shown first; closing it signs out.
  ASSERT_TRUE(f.frames_until([&] { return f.app->account->deletion_summary.has_value(); }));
  EXPECT_FALSE(f.w().open);
  f.frames();
  const auto& shown = f.app->account->screens_layout.texts;
  for (const char* want : {"Your account has been deleted", "Rooms", "Deleted", "Recordings", "Kept", "Comments", "Done"})
    EXPECT_TRUE(contains(shown, want)) << want;
  f.click(f.app->account->screens_layout.summary_close);
  ASSERT_TRUE(f.frames_until([&] { return !account::signed_in(*f.app); }));
  const auto del = f.service.requests_to("DELETE", "/api/account");
  ASSERT_EQ(del.size(), 1u);
  EXPECT_EQ(del[0].header("Authorization"), "Bearer sess-2");
  EXPECT_EQ(client::testing::json_field(del[0].body, "code"), R"("123456")");
  EXPECT_FALSE(f.w().open);
  EXPECT_FALSE(f.app->account->store->load());
}

// Deletion by the typed address: other letter case and spaces around it enable the button; a 401
// leaves the card as it was with the sentence; an answer without summary rows shows the one row of
// the account and its profile.
TEST(AppSettingsWindow, TheTypedAddressConfirmsAndTheServiceRefusalsAreShown) {
  struct Case {
    const char* name;
    int status;
    const char* answer;
    const char* notice;  // shown after the delete, when it was refused
  };
  for (const Case& c : {Case{"refused", 401, "{}", "Sign in again before deleting your account."},
                        Case{"deleted without rows", 200, R"({"summary":[]})", nullptr}}) {
    SCOPED_TRACE(c.name);
    SettingsFixture f;
    f.service.answer_json("POST", "/api/account/delete/request", 200, R"({"method":"typed_email"})");
    f.service.answer_json("DELETE", "/api/account", c.status, c.answer);
    f.open_window();
    f.click(f.w().layout.delete_account);
    f.click(f.w().layout.request_code);
    ASSERT_TRUE(f.frames_until([&] { return f.w().state.deletion_method.has_value(); }));
    f.frames();
    EXPECT_TRUE(contains(f.w().layout.texts, "Type ann@example.com to confirm"));
    for (const auto& [typed, enabled] : {std::pair{"ann@example", false}, std::pair{"  ANN@Example.com ", true}}) {
      f.w().state.typed_email = typed;
      f.frames();
      EXPECT_EQ(f.w().layout.confirm_delete_enabled, enabled) << typed;
    }
    f.click(f.w().layout.confirm_delete);
    ASSERT_TRUE(f.w().state.confirm_open);
    f.click(f.w().dialogs.delete_forever);
    if (c.notice) {
      ASSERT_TRUE(f.frames_until([&] { return f.app->account->auth->notice.has_value(); }));
      f.frames();
      EXPECT_TRUE(f.w().open);
      EXPECT_FALSE(f.w().state.confirm_open) << "the question stays closed";
      EXPECT_TRUE(f.w().state.deletion_open) << "the card keeps its state";
      EXPECT_TRUE(contains(f.w().layout.texts, c.notice));
      EXPECT_TRUE(account::signed_in(*f.app));
    } else {
      ASSERT_TRUE(f.frames_until([&] { return f.app->account->deletion_summary.has_value(); }));
      f.frames();
      const auto& t = f.app->account->screens_layout.texts;
      const auto row = std::find(t.begin(), t.end(), "Account and profile");
      ASSERT_NE(row, t.end());
      ASSERT_GE(t.end() - row, 3);
      EXPECT_EQ(std::vector<std::string>(row, row + 3), (std::vector<std::string>{"Account and profile", "1", "Deleted"}));
    }
    const auto del = f.service.requests_to("DELETE", "/api/account");
    ASSERT_EQ(del.size(), 1u);
    EXPECT_EQ(client::testing::json_field(del[0].body, "confirm_email"), R"("  ANN@Example.com ")") << "as typed";
  }
}

TEST(AppSettingsWindow, KeepMyAccountAndEscapeAtTheQuestionCollapseTheCard) {
  SettingsFixture f;
  f.service.answer_json("POST", "/api/account/delete/request", 200, R"({"method":"typed_email"})");
  f.open_window();
  f.click(f.w().layout.delete_account);
  f.click(f.w().layout.keep_account);
  EXPECT_FALSE(f.w().state.deletion_open);
  f.click(f.w().layout.delete_account);
  f.click(f.w().layout.request_code);
  ASSERT_TRUE(f.frames_until([&] { return f.w().state.deletion_method.has_value(); }));
  f.w().state.typed_email = "ann@example.com";
  f.frames();
  f.click(f.w().layout.confirm_delete);
  ASSERT_TRUE(f.w().state.confirm_open);
  f.h.tap_key(sh::Key::Escape);
  f.frames();
  EXPECT_TRUE(f.w().open) << "Escape only cancels the deletion";
  EXPECT_FALSE(f.w().state.confirm_open);
  EXPECT_FALSE(f.w().state.deletion_open);
  EXPECT_TRUE(f.service.requests_to("DELETE", "/api/account").empty());
}

// The avatar's colour is the FNV-1a hash of the name modulo five: the published 32-bit values
// of the hash for "", "a" and "foobar" are 0x811c9dc5, 0xe40c292c and 0xbf9cf968.
TEST(AppSettingsWindow, TheAvatarColourFollowsTheNamesHash) {
  EXPECT_EQ(avatar_color_index(""), 1u) << "no name: the second colour";
  EXPECT_EQ(avatar_color_index("a"), 0xe40c292cu % 5);
  EXPECT_EQ(avatar_color_index("foobar"), 0xbf9cf968u % 5);
  EXPECT_EQ(0x811c9dc5u % 5, 1u) << "the empty name's hash would pick the second colour too";
  EXPECT_EQ(avatar_color_index("ann"), avatar_color_index("ann"));
  struct Word {
    const char* outcome;
    const char* shown;
  } words[] = {{"deleted", "Deleted"}, {"cancelled", "Cancelled"}, {"kept", "Kept"}, {"moved", "Done"}, {"", "Done"}};
  for (const Word& w : words) EXPECT_EQ(deletion_result_word(w.outcome), w.shown) << w.outcome;
}

}  // namespace
}  // namespace client::app
