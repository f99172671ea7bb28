// The update and About windows: titles by state, the download bar, the buttons over a recording
// self-update, the web addresses they may open, and Escape.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "imgui_internal.h"

#include "client/src/modal_router/modal_header.hpp"
#include "client/src/modal_router/update_about.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::modal_router {
namespace {

struct RecordingSelfUpdate final : SelfUpdate {
  std::vector<std::string> started;
  int restarts = 0;
  bool prepared = false;
  void perform_self_update(UpdateSender, std::string url) override { started.push_back(url); }
  void restart_into_update() override { ++restarts; }
};

struct Launches {
  std::vector<std::pair<std::string, std::string>> seen;
  Launch launch() {
    return [this](const std::string& p, const std::string& a) {
      seen.emplace_back(p, a);
      return true;
    };
  }
};

TEST(ModalRouterUpdate, TitleOfEachState) {
  const std::pair<UpdateStatus, std::string> cases[] = {
      {update::Idle{}, "Tessaline Is Up to Date"},
      {update::Idle{true}, "Update Check"},
      {update::Checking{}, "Checking for Updates"},
      {update::UpToDate{"0.1.87"}, "Tessaline Is Up to Date"},
      {update::Available{"0.2.0", "https://d/x", ""}, "Update Available: v0.2.0"},
      {update::Downloading{"Downloading…", 40}, "Downloading Update"},
      {update::ReadyToInstall{}, "Update Ready to Install"},
      {update::FinishInstall{"Done"}, "Finish Installing the Update"},
      {update::Failed{"boom"}, "Update Failed"},
  };
  for (const auto& [status, title] : cases) EXPECT_EQ(update_title(status), title);
}

TEST(ModalRouterUpdate, DownloadFractionIsClamped) {
  EXPECT_FLOAT_EQ(download_fraction(150), 1.0f);
  EXPECT_FLOAT_EQ(download_fraction(-5), 0.0f);
  EXPECT_FLOAT_EQ(download_fraction(50), 0.5f);
  EXPECT_FLOAT_EQ(download_fraction(std::nan("")), 0.0f);
}

// The download bar as drawn: its fill in the accent entry spans the clamped share of the 440-point
// width, and its corners are rounded by the full 12 points (the fill's top edge starts 12 points
// in from its left end).
TEST(ModalRouterUpdate, TheDownloadBarFillsItsShareWithTwelvePointCorners) {
  const struct {
    float percent;
    float width;
  } cases[] = {{50, 220}, {250, 440}, {100, 440}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    theme::testing::Harness h(theme::AppTheme::SonataGold);
    RecordingSelfUpdate su;
    Launches l;
    bool close = false;
    const UpdateStatus s = update::Downloading{"Downloading", c.percent};
    for (int i = 0; i < 2; ++i) h.frame([&] { render_update_window(s, std::nullopt, su, l.launch(), close); });
    const ImU32 fill = theme::to_toolkit(palette_entry(theme::tokens_for(theme::AppTheme::SonataGold), 4));
    ImGuiWindow* window = ImGui::FindWindowByName("update_modal");
    ASSERT_NE(window, nullptr);
    std::vector<ImVec2> points;
    for (const ImDrawVert& v : window->DrawList->VtxBuffer)
      if (v.col == fill) points.push_back(v.pos);
    ASSERT_FALSE(points.empty());
    float left = points[0].x, right = left, top = points[0].y, bottom = top;
    for (const ImVec2& p : points) {
      left = std::min(left, p.x), right = std::max(right, p.x);
      top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
    EXPECT_NEAR(right - left, c.width, 2.0f);
    EXPECT_GE(bottom - top, 23.0f);
    float top_edge_starts = right;
    for (const ImVec2& p : points)
      if (p.y < top + 0.25f) top_edge_starts = std::min(top_edge_starts, p.x);
    EXPECT_GE(top_edge_starts - left, 11.0f);
  }
}

TEST(ModalRouterUpdate, LatestVersionShownInAbout) {
  EXPECT_EQ(latest_version(update::Checking{}), "0.1.87");
  EXPECT_EQ(latest_version(update::Idle{}), "0.1.87");
  EXPECT_EQ(latest_version(update::UpToDate{"0.1.90"}), "0.1.90");
  EXPECT_EQ(latest_version(update::Available{"0.2.0", "", ""}), "0.2.0");
}

TEST(ModalRouterUpdate, UpdateNowWithoutASenderDoesNothing) {
  RecordingSelfUpdate su;
  Launches l;
  const UpdateStatus avail = update::Available{"0.2.0", "https://dl/0.2.0", "notes"};
  EXPECT_FALSE(apply_update_button(UpdateButton::UpdateNow, avail, std::nullopt, su, l.launch()));
  EXPECT_TRUE(su.started.empty());
  UpdateSender sender = [](UpdateStatus) {};
  EXPECT_FALSE(apply_update_button(UpdateButton::UpdateNow, avail, sender, su, l.launch()));
  EXPECT_EQ(su.started, std::vector<std::string>{"https://dl/0.2.0"});
  EXPECT_FALSE(apply_update_button(UpdateButton::Retry, update::Failed{"x"}, sender, su, l.launch()));
  EXPECT_EQ(su.started.back(), "");
  EXPECT_TRUE(apply_update_button(UpdateButton::Later, avail, sender, su, l.launch()));
  EXPECT_TRUE(apply_update_button(UpdateButton::HeaderClose, avail, sender, su, l.launch()));
}

TEST(ModalRouterUpdate, InstallAndRestartHandsOverToTheRestartAndReportsNothing) {
  RecordingSelfUpdate su;
  Launches l;
  std::vector<UpdateStatus> sent;
  UpdateSender sender = [&](UpdateStatus s) { sent.push_back(std::move(s)); };
  for (bool prepared : {false, true}) {
    su.prepared = prepared;
    EXPECT_FALSE(apply_update_button(UpdateButton::InstallRestart, update::ReadyToInstall{}, sender, su, l.launch()));
  }
  EXPECT_EQ(su.restarts, 2);
  EXPECT_TRUE(sent.empty()) << "the restart ends the application; the window is told nothing";
  EXPECT_TRUE(l.seen.empty());
}

TEST(ModalRouterUpdate, TheStandInSelfUpdateRunsNothingAndFails) {
  auto su = unavailable_self_update();
  std::vector<UpdateStatus> sent;
  su->perform_self_update([&](UpdateStatus s) { sent.push_back(std::move(s)); }, "https://dl/evil");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(std::get<update::Failed>(sent[0]).message, kSelfUpdateUnavailable);
  su->restart_into_update();
  EXPECT_EQ(sent.size(), 1u);
}

TEST(ModalRouterUpdate, OnlyWebAddressesAreOpened) {
  const std::pair<const char*, bool> cases[] = {
      {"https://tessaline.app", true},
      {"http://tessaline.app/story", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"--help", false},
      {"https://a b", false},
      {"https://a\nb", false},
      {"https://", false},
      {"https:///path", false},
      {"", false},
  };
  for (const auto& [url, ok] : cases) EXPECT_EQ(web_address_allowed(url), ok) << url;
  Launches l;
  EXPECT_FALSE(open_web_address("file:///tmp/x", l.launch()));
  EXPECT_TRUE(l.seen.empty());
  EXPECT_TRUE(open_web_address("https://tessaline.app", l.launch()));
  ASSERT_EQ(l.seen.size(), 1u);
  EXPECT_EQ(l.seen[0].first, "xdg-open");
  EXPECT_EQ(l.seen[0].second, "https://tessaline.app");
}

TEST(ModalRouterUpdate, AboutButtonsOpenTheSiteAndTheStory) {
  Launches l;
  EXPECT_FALSE(apply_about_button(AboutButton::Website, l.launch()));
  EXPECT_FALSE(apply_about_button(AboutButton::Story, l.launch()));
  EXPECT_TRUE(apply_about_button(AboutButton::Close, l.launch()));
  ASSERT_EQ(l.seen.size(), 2u);
  EXPECT_EQ(l.seen[0].second, kWebsite);
  EXPECT_EQ(l.seen[1].second, std::string(kWebsite) + "/story");
  Launches d;
  RecordingSelfUpdate su;
  apply_update_button(UpdateButton::OpenDownloads, update::Failed{"x"}, std::nullopt, su, d.launch());
  ASSERT_EQ(d.seen.size(), 1u);
  EXPECT_EQ(d.seen[0].second, kWebsite);
}

// The About window while a check runs, drawn for three frames; null when it is not drawn.
ImGuiWindow* drawn_about_window(theme::testing::Harness& h) {
  Launches l;
  bool close = false;
  auto body = [&] { render_about_window(kInstalledVersion, latest_version(update::Checking{}), l.launch(), close); };
  for (int i = 0; i < 3; ++i) h.frame(body);
  return ImGui::FindWindowByName("about_modal");
}

// The About window's "Close" chip ends at the right end of its row, on every theme.
TEST(ModalRouterUpdate, AboutCloseChipEndsAtTheRowsRightEnd) {
  for (theme::AppTheme t : {theme::AppTheme::DarkRosewood, theme::AppTheme::IvoryWhite, theme::AppTheme::SonataGold,
                            theme::AppTheme::Spruce, theme::AppTheme::Nocturn}) {
    SCOPED_TRACE(std::string(theme::app_theme_name(t)));
    theme::testing::Harness h(t);
    ImGuiWindow* w = drawn_about_window(h);
    ASSERT_NE(w, nullptr);
    const float row_top = w->Pos.y + w->Size.y - 90;
    float right = 0;
    int chip_vertices = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    ImU32 want = 0;
    // Along the bottom row, the rightmost vertex inside the window is the edge of the last chip;
    // its colour is drawn all around that chip.
    for (int pass = 0; pass < 2; ++pass)
      for (int n = 0; n < data->CmdListsCount; ++n)
        for (const ImDrawVert& v : data->CmdLists[n]->VtxBuffer) {
          if (v.pos.y < row_top || v.pos.y > w->Pos.y + w->Size.y || v.pos.x > w->ContentRegionRect.Max.x + 1.5f) continue;
          if (pass == 0 && v.pos.x > right) right = v.pos.x, want = v.col;
          if (pass == 1 && v.col == want) ++chip_vertices;
        }
    EXPECT_GT(chip_vertices, 4);
    EXPECT_NEAR(right, w->ContentRegionRect.Max.x, 2.0f) << "the chip's right edge is the row's";
  }
}

// The About window's grid keeps 16 points between its caption and value columns and 8 between
// its rows.
TEST(ModalRouterUpdate, AboutGridSpacesItsColumnsBy16AndItsRowsBy8) {
  theme::testing::Harness h;
  ImGuiWindow* w = drawn_about_window(h);
  ASSERT_NE(w, nullptr);
  const ImGuiTable* grid = ImGui::TableFindByID(w->GetID("about_grid"));
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->ColumnsCount, 2);
  // From the end of the widest caption to the start of the values.
  // (less the part of a point the column's width is rounded by)
  EXPECT_NEAR(grid->Columns[1].WorkMinX - grid->Columns[0].ContentMaxXUnfrozen, 16.0f, 1.0f);
  EXPECT_FLOAT_EQ(2 * grid->CellPaddingY, 8.0f);
}

// 16 points from the line above the grid to its first row, 24 from its last row to the rule
// below it: the cells' own padding does not widen either gap.
TEST(ModalRouterUpdate, AboutGridStands16BelowTheTextAnd24AboveTheRule) {
  theme::testing::Harness h;
  ImGuiWindow* w = drawn_about_window(h);
  ASSERT_NE(w, nullptr);
  const ImGuiTable* grid = ImGui::TableFindByID(w->GetID("about_grid"));
  ASSERT_NE(grid, nullptr);
  // The two rules of the window's body: rectangles one point high across the content width,
  // top to bottom.
  std::vector<float> rules;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const auto& vtx = data->CmdLists[n]->VtxBuffer;
    for (int i = 0; i + 3 < vtx.Size; ++i) {
      const ImVec2 a = vtx[i].pos, c = vtx[i + 2].pos;
      if (std::abs(c.y - a.y - 1) < 0.01f && c.x - a.x > 390 && vtx[i + 1].pos.x == c.x && vtx[i + 1].pos.y == a.y &&
          a.y > w->Pos.y && a.y < w->Pos.y + w->Size.y &&
          std::none_of(rules.begin(), rules.end(), [&](float y) { return std::abs(y - a.y) < 2; }))
        rules.push_back(a.y);
    }
  }
  std::sort(rules.begin(), rules.end());
  ASSERT_EQ(rules.size(), 2u);
  // A gap of N stands N below the toolkit's spacing after the item above it. The rule is one
  // point high; a gap of 16 below it stands the one line of text, then a gap of 16 to the grid.
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  float line = 0;
  h.frame([&] {
    ImGui::Begin("probe");
    line = theme::label({"Real-time collaborative sheet music and score editor.", 13.5f, theme::rgba(0, 0, 0, 255)}, 400)
               .rect.height();
    ImGui::End();
  });
  const float first_row_top = grid->OuterRect.Min.y + grid->CellPaddingY;
  // (less the half point the toolkit's layout drops after a line 13.5 points high)
  EXPECT_NEAR(first_row_top - (rules[0] + 1 + spacing + 16 + line), spacing + 16, 0.5f);
  const float last_row_bottom = grid->RowPosY2 - grid->CellPaddingY;
  EXPECT_NEAR(rules[1] - last_row_bottom, spacing + 24, 0.5f);
}

// While the check runs its row starts with a turning spinner (in the quiet text colour), not a
// character, and the window keeps asking for frames so that it turns.
TEST(ModalRouterUpdate, CheckingShowsASpinnerThatTurns) {
  theme::testing::Harness h;
  RecordingSelfUpdate su;
  Launches l;
  bool close = false;
  auto body = [&] { render_update_window(update::Checking{}, std::nullopt, su, l.launch(), close); };
  for (int i = 0; i < 3; ++i) h.frame(body);
  ImGuiWindow* w = ImGui::FindWindowByName("update_modal");
  ASSERT_NE(w, nullptr);
  const theme::Tokens tk = theme::tokens();
  const ImRect content = w->ContentRegionRect;
  const float bottom = w->Pos.y + w->Size.y;
  const ImVec2 lead_min(content.Min.x - 1, bottom - 60), lead_max(content.Min.x + 13, bottom);
  EXPECT_GT(theme::testing::vertices_in(tk.text_muted, lead_min, lead_max), 8) << "the spinner's arc";
  EXPECT_EQ(theme::testing::vertices_in(palette_entry(tk, kBodyText), lead_min, lead_max), 0)
      << "no character before the text";
  EXPECT_TRUE(theme::repaint_requested());
}

// Escape is the router's: neither window's body closes on it (the About step does, see below).
TEST(ModalRouterUpdate, NeitherWindowBodyTakesEscape) {
  theme::testing::Harness h;
  RecordingSelfUpdate su;
  Launches l;
  const UpdateStatus status = update::Checking{};
  bool close_update = false, close_about = false;
  auto body = [&] {
    render_update_window(status, std::nullopt, su, l.launch(), close_update);
    render_about_window(kInstalledVersion, latest_version(status), l.launch(), close_about);
  };
  h.frame(body);
  h.tap(ImGuiKey_Escape, body);
  EXPECT_FALSE(close_about);
  EXPECT_FALSE(close_update);
}

TEST(ModalRouterUpdate, EveryStateDrawsInsideItsShield) {
  theme::testing::Harness h;
  RecordingSelfUpdate su;
  Launches l;
  const UpdateStatus states[] = {update::Idle{},
                                 update::Checking{},
                                 update::UpToDate{"0.1.87"},
                                 update::Available{"0.2.0", "https://d", "  "},
                                 update::Downloading{"Half", 250},
                                 update::ReadyToInstall{},
                                 update::FinishInstall{"Reopen"},
                                 update::Failed{"No network"}};
  for (const UpdateStatus& s : states) {
    bool close = false;
    h.frame([&] { render_update_window(s, std::nullopt, su, l.launch(), close); });
    ImGuiWindow* shield = ImGui::FindWindowByName("update_modal_shield");
    ImGuiWindow* window = ImGui::FindWindowByName("update_modal");
    ASSERT_NE(shield, nullptr);
    ASSERT_NE(window, nullptr);
    // The window lies above its shield.
    ImGuiContext& g = *ImGui::GetCurrentContext();
    int shield_at = -1, window_at = -1;
    for (int i = 0; i < g.Windows.Size; ++i) {
      if (g.Windows[i] == shield) shield_at = i;
      if (g.Windows[i] == window) window_at = i;
    }
    EXPECT_LT(shield_at, window_at) << update_title(s);
    EXPECT_FALSE(close);
  }
}

// The sentence that says an update is needed is the window's first: drawn on every theme in a
// colour that reads on the window's surface, and every colour the windows write with does.
TEST(ModalRouterUpdate, TheWindowsTextReadsOnTheirSurfaceInEveryTheme) {
  for (theme::AppTheme t : {theme::AppTheme::DarkRosewood, theme::AppTheme::IvoryWhite, theme::AppTheme::SonataGold,
                            theme::AppTheme::Spruce, theme::AppTheme::Nocturn}) {
    SCOPED_TRACE(std::string(theme::app_theme_name(t)));
    const theme::Tokens tk = theme::tokens_for(t);
    const theme::Color32 surface = theme::modal_frame_for(t).fill;
    for (std::size_t entry : kSurfaceTextEntries)
      EXPECT_GE(theme::contrast_ratio(palette_entry(tk, entry), surface), 4.5) << "palette entry " << entry;

    // Drawn with and without the sentence: what the sentence adds is in the headline's colour, and
    // nothing of it in the colour for text on the accent (the button's label has that one).
    theme::testing::Harness h(t);
    RecordingSelfUpdate su;
    Launches l;
    auto count = [&](const std::string& message, theme::Color32 c) {
      const UpdateStatus s = update::Available{"0.2.0", "https://d", message};
      bool close = false;
      for (int i = 0; i < 2; ++i) h.frame([&] { render_update_window(s, std::nullopt, su, l.launch(), close); });
      ImGuiWindow* window = ImGui::FindWindowByName("update_modal");
      if (!window) return -1;
      return theme::testing::vertices_in(c, window->Pos,
                                         ImVec2(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y));
    };
    const std::string sentence = "A new update (v0.2.0) is required to join collaborative rooms.";
    const theme::Color32 headline = palette_entry(tk, kHeadlineText);
    EXPECT_GT(count(sentence, headline) - count("", headline), 100) << "the first sentence's glyphs";
    EXPECT_EQ(count(sentence, tk.on_accent), count("", tk.on_accent));
  }
}

// A release message of nothing but white space, in Unicode's sense, draws no message line (no
// glyph, and the window no taller); one with words draws them.
TEST(ModalRouterUpdate, AMessageOfOnlyWhiteSpaceShowsNoLine) {
  theme::testing::Harness h(theme::AppTheme::SonataGold);
  RecordingSelfUpdate su;
  Launches l;
  const theme::Color32 headline = palette_entry(theme::tokens_for(theme::AppTheme::SonataGold), kHeadlineText);
  struct Drawn {
    int glyph_vertices = -1;
    float height = 0;
  };
  auto draw = [&](const std::string& message) {
    const UpdateStatus s = update::Available{"0.2.0", "https://d", message};
    bool close = false;
    for (int i = 0; i < 3; ++i) h.frame([&] { render_update_window(s, std::nullopt, su, l.launch(), close); });
    ImGuiWindow* window = ImGui::FindWindowByName("update_modal");
    if (!window) return Drawn{};
    return Drawn{theme::testing::vertices_in(headline, window->Pos,
                                             ImVec2(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y)),
                 window->Size.y};
  };
  const Drawn none = draw("");
  ASSERT_GE(none.glyph_vertices, 0);
  for (const char* blank : {"   ", " \t\n", "\u00A0", "\u3000\u202F ", "\u2003"}) {
    SCOPED_TRACE(blank);
    const Drawn d = draw(blank);
    EXPECT_EQ(d.glyph_vertices, none.glyph_vertices);
    EXPECT_EQ(d.height, none.height);
  }
  const Drawn words = draw("  Faster page turns.  ");
  EXPECT_GT(words.glyph_vertices, none.glyph_vertices);
  EXPECT_GT(words.height, none.height);
}

// An offered update always has its "Update Now", a package manager's build too: there the
// self-update it starts answers with the reason it cannot update this build (the installer's own
// test reads that answer), shown by the window's Failed state.
TEST(ModalRouterUpdate, AnOfferedUpdateHasItsUpdateNowButton) {
  theme::testing::Harness h;
  const theme::Tokens tk = theme::tokens();
  Launches l;
  const UpdateStatus s = update::Available{"9.9.9", "https://tessaline.app/d", ""};
  RecordingSelfUpdate offered;
  bool close = false;
  for (int i = 0; i < 2; ++i) h.frame([&] { render_update_window(s, std::nullopt, offered, l.launch(), close); });
  ImGuiWindow* window = ImGui::FindWindowByName("update_modal");
  ASSERT_NE(window, nullptr);
  EXPECT_GT(theme::testing::vertices_in(tk.on_accent, window->Pos,
                                        ImVec2(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y)),
            0)
      << "the \"Update Now\" label";
  EXPECT_EQ(std::string(kPackageManagerUpdates), "Tessaline on Linux is updated through your system package manager.");
}

}  // namespace
}  // namespace client::modal_router

#include "client/src/modal_router/frame.hpp"

namespace client::modal_router {
namespace {

TEST(ModalRouterFrame, EscapeWithBothWindowsOpenClosesOnlyAbout) {
  theme::testing::Harness h;
  RouterWindows w;
  w.show_update_window = true;
  w.show_about_window = true;
  Launches l;
  RouterServices services;
  services.launch = l.launch();
  auto body = [&] {
    render_update_step(w, services);
    render_about_step(w, services);
  };
  h.frame(body);
  ASSERT_NE(ImGui::FindWindowByName("about_modal"), nullptr);
  h.tap(ImGuiKey_Escape, body);
  EXPECT_FALSE(w.show_about_window);
  EXPECT_TRUE(w.show_update_window);
  EXPECT_TRUE(l.seen.empty());
}

TEST(ModalRouterFrame, StayInRoomChangesNothing) {
  theme::testing::Harness h;
  RouterWindows w;
  w.pending_os_open = "/scores/second.pdf";
  std::vector<std::string> opened;
  RouterServices services;
  services.open_file = {[&](const std::filesystem::path& p) { opened.push_back(p.string()); },
                        [] { return ModeKind::Room; }, [] {}};
  auto body = [&] { render_open_file_step(w, services); };
  h.frame(body);
  h.frame(body);  // an auto-sized window takes its size in its second frame
  ImGuiWindow* q = ImGui::FindWindowByName("Open Score?");
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(w.pending_os_open);
  // Find the button by hovering over the window until the toolkit reports it under the pointer.
  const ImGuiID stay = q->GetID("Stay in Room");
  const ImRect area = q->Rect();
  std::optional<ImVec2> at;
  for (float y = area.Min.y; y < area.Max.y && !at; y += 6)
    for (float x = area.Min.x; x < area.Max.x && !at; x += 12) {
      h.move({x, y});
      h.frame(body);
      if (ImGui::GetCurrentContext()->HoveredId == stay) at = ImVec2(x, y);
    }
  ASSERT_TRUE(at);
  EXPECT_TRUE(w.pending_os_open);
  h.click(*at, body);
  EXPECT_FALSE(w.pending_os_open);
  EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace client::modal_router
