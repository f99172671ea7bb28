#include "client/src/pdf/page_ops.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/windows.hpp"
#include "client/tests/blend_count.hpp"
#include "client/tests/theme_harness.hpp"
#include "platform/src/shell/layers.hpp"

namespace client::pdf {
namespace {

TEST(MergeDialog, SizesFollowTheWindow) {
  struct Case {
    theme::Vec2 screen;
    page_ops::MergeDialogSizes want;
  } cases[] = {
      {{1440, 900}, {{880, 660}, 320, {0.77f * 286, 286}}},
      {{800, 600}, {{680, 470}, 220, {0.77f * 186, 186}}},
      {{300, 200}, {{360, 300}, 80, {0.77f * 46, 46}}},
  };
  for (const auto& c : cases) {
    const auto got = page_ops::merge_dialog_sizes(c.screen);
    EXPECT_EQ(got.dialog, c.want.dialog) << c.screen.x;
    EXPECT_FLOAT_EQ(got.strip_height, c.want.strip_height) << c.screen.x;
    EXPECT_FLOAT_EQ(got.thumbnail.x, c.want.thumbnail.x) << c.screen.x;
    EXPECT_FLOAT_EQ(got.thumbnail.y, c.want.thumbnail.y) << c.screen.x;
  }
  EXPECT_NEAR(page_ops::merge_dialog_sizes({1440, 900}).thumbnail.x, 220.22, 0.005);
  EXPECT_NEAR(page_ops::merge_dialog_sizes({800, 600}).thumbnail.x, 143.22, 0.005);
}

TEST(MergeDialog, SelectionDecidesTilesCountAndButton) {
  struct Case {
    std::string text;
    std::vector<bool> selected;
    std::string status;
    bool can_add;
  } cases[] = {
      {"all", {true, true, true, true}, "4 of 4 pages selected", true},
      {"0", {false, false, false, false}, "Pages are numbered from 1", false},
      {"2,4", {false, true, false, true}, "2 of 4 pages selected", true},
      {"3-1", {false, false, false, false}, "", false},
  };
  for (const auto& c : cases) {
    page_ops::MergeDialogState s;
    s.selection = c.text;
    s.source_page_count = 4;
    s.has_source_bytes = true;
    const auto sel = page_ops::merge_selection(s);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(sel.selected(i), c.selected[i]) << c.text << " " << i;
    if (!c.status.empty()) {
      EXPECT_EQ(sel.status(4), c.status) << c.text;
    }
    EXPECT_EQ(sel.is_error(), !c.can_add) << c.text;
    EXPECT_EQ(sel.can_add(true), c.can_add) << c.text;
    EXPECT_FALSE(sel.can_add(false)) << c.text;
  }
}

// The dialog over a four-page source whose bytes and previews are in.
page_ops::MergeDialogState four_page_source() {
  page_ops::MergeDialogState s;
  s.source_path = "/scores/Etudes.pdf";
  s.source_page_count = 4;
  s.previews = std::vector<uint64_t>{1, 1, 1, 1};
  s.has_source_bytes = true;
  return s;
}

// The positions of the last frame's drawn vertices that `take` accepts (by colour and texture).
std::vector<ImVec2> vertices(const std::function<bool(const ImDrawVert&, ImTextureID)>& take) {
  std::vector<ImVec2> out;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; l < data->CmdListsCount; ++l) {
    const ImDrawList* list = data->CmdLists[l];
    for (const ImDrawCmd& cmd : list->CmdBuffer)
      for (unsigned k = 0; k < cmd.ElemCount; ++k) {
        const ImDrawVert& v = list->VtxBuffer[list->IdxBuffer[cmd.IdxOffset + k] + cmd.VtxOffset];
        if (take(v, cmd.TextureId)) out.push_back(v.pos);
      }
  }
  return out;
}

// The source row names the file at 15 points and its page count at 12 after it, both in the
// theme's text colour: nothing above the preview strip is caption grey.
TEST(MergeDialog, TheSourceRowsNameAndPageCountAreInTheThemesTextColour) {
  for (const theme::AppTheme t : {theme::AppTheme::SonataGold, theme::AppTheme::DarkRosewood}) {
    SCOPED_TRACE(std::string(theme::app_theme_name(t)));
    theme::testing::Harness h(t);
    ImGui::GetIO().DisplaySize = {1440, 900};
    page_ops::MergeDialogState s = four_page_source();
    s.previews = std::vector<uint64_t>{7, 7, 7, 7};
    for (int i = 0; i < 2; ++i) h.frame([&] { (void)page_ops::render_merge_modal(s, theme::modal_rule); });
    const ImGuiWindow* win = ImGui::FindWindowByName("Add Pages");
    ASSERT_NE(win, nullptr);
    float strip_top = 1e9f;
    for (const ImVec2 p : vertices([](const ImDrawVert&, ImTextureID tex) { return tex == reinterpret_cast<ImTextureID>(7); }))
      strip_top = std::min(strip_top, p.y);
    ASSERT_LT(strip_top, 1e9f);
    const ImU32 caption = theme::to_toolkit(theme::rgb(150, 142, 132));
    const ImU32 text = theme::to_toolkit(theme::tokens_for(t).text);
    int grey = 0;
    float text_right = -1e9f;
    const float row_top = win->Pos.y + 14 + 20;  // below the title's line
    for (const ImVec2 p : vertices([&](const ImDrawVert& v, ImTextureID) { return v.col == caption; }))
      if (p.y > win->Pos.y && p.y < strip_top) ++grey;
    for (const ImVec2 p : vertices([&](const ImDrawVert& v, ImTextureID) { return v.col == text; }))
      if (p.y > row_top && p.y < strip_top) text_right = std::max(text_right, p.x);
    EXPECT_EQ(grey, 0) << "no caption grey in the title or the source row";
    const float name_width = theme::measure_text("Etudes.pdf", 15).x;
    const float count_width = theme::measure_text("\u00B7 4 pages", 12).x;
    EXPECT_GT(text_right, win->Pos.x + name_width + count_width) << "the count is drawn after the name in the text colour";
  }
}

// Drawn headless: Escape cancels with nothing drawn, "Add Pages" applies only while it is enabled,
// "Cancel" cancels; the placement radios edit the state.
TEST(MergeDialog, DrawnHeadless) {
  theme::testing::Harness h;
  ImGui::GetIO().DisplaySize = {1440, 900};
  page_ops::MergeDialogState s = four_page_source();
  page_ops::MergeDialogAnswer a;
  auto body = [&] { a = page_ops::render_merge_modal(s, theme::modal_rule); };
  h.frame(body);
  // The body takes the height it was drawn at the frame before: the second frame places the buttons.
  h.frame(body);
  EXPECT_FALSE(a.apply);
  EXPECT_FALSE(a.cancel);
  ImGuiWindow* w = ImGui::FindWindowByName("Add Pages");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Size.x, 880);
  EXPECT_EQ(w->Size.y, 660);
  ASSERT_GT(a.add_button.width(), 0);

  page_ops::MergeDialogAnswer clicked;
  h.click({a.add_button.center().x, a.add_button.center().y}, [&] {
    auto r = page_ops::render_merge_modal(s, theme::modal_rule);
    clicked.apply = clicked.apply || r.apply;
    clicked.cancel = clicked.cancel || r.cancel;
  });
  EXPECT_TRUE(clicked.apply);
  EXPECT_FALSE(clicked.cancel);

  // With an error in the selection the button does nothing.
  s.selection = "0";
  h.frame(body);
  clicked = {};
  h.click({a.add_button.center().x, a.add_button.center().y}, [&] {
    auto r = page_ops::render_merge_modal(s, theme::modal_rule);
    clicked.apply = clicked.apply || r.apply;
  });
  EXPECT_FALSE(clicked.apply);

  s.selection = "all";
  h.frame(body);
  clicked = {};
  h.click({a.cancel_button.center().x, a.cancel_button.center().y}, [&] {
    auto r = page_ops::render_merge_modal(s, theme::modal_rule);
    clicked.apply = clicked.apply || r.apply;
    clicked.cancel = clicked.cancel || r.cancel;
  });
  EXPECT_TRUE(clicked.cancel);
  EXPECT_FALSE(clicked.apply);

  h.key(ImGuiKey_Escape, true);
  h.frame(body);
  h.key(ImGuiKey_Escape, false);
  EXPECT_TRUE(a.cancel);
  EXPECT_EQ(a.add_button.width(), 0);  // the window is not drawn
  // nor its blocking area: nothing of the dialog is drawn in the Escape's frame.
  const ImGuiWindow* area = ImGui::FindWindowByName(page_ops::kMergeBlockingArea);
  ASSERT_NE(area, nullptr);
  EXPECT_FALSE(area->Active);
  EXPECT_FALSE(ImGui::FindWindowByName("Add Pages")->Active);
}

// Where the window index of `name` lies in the toolkit's display order (bottom first); -1 when
// it is not there.
int display_index(const char* name) {
  const ImVector<ImGuiWindow*>& windows = ImGui::GetCurrentContext()->Windows;
  for (int i = 0; i < windows.Size; ++i)
    if (std::string_view(windows[i]->Name) == name) return i;
  return -1;
}

// The dialog's own blocking area covers the screen from its top-left corner, dims it black at alpha
// 160 and lies among the floating windows, not in the shields' layer beneath them: a window open
// before the dialog lies under it, and the Add Pages window above it. No shield is laid.
TEST(MergeDialog, ItsBlockingAreaLiesAmongTheWindowsUnderTheDialog) {
  theme::testing::Harness h;
  ImGui::GetIO().DisplaySize = {1280, 800};
  const auto card = [] {
    ImGui::SetNextWindowPos({100, 100});
    ImGui::Begin("a card open before", nullptr, ImGuiWindowFlags_NoSavedSettings);
    ImGui::TextUnformatted("card");
    ImGui::End();
  };
  h.frame(card);
  page_ops::MergeDialogState s = four_page_source();
  for (int i = 0; i < 3; ++i)
    h.frame([&] {
      card();
      (void)page_ops::render_merge_modal(s, theme::modal_rule);
    });
  const ImGuiWindow* area = ImGui::FindWindowByName(page_ops::kMergeBlockingArea);
  ASSERT_NE(area, nullptr);
  EXPECT_FALSE(theme::is_shield(*area));
  EXPECT_TRUE(theme::in_floating_layer(*area));
  EXPECT_EQ(area->Pos.x, 0);
  EXPECT_EQ(area->Pos.y, 0);
  EXPECT_EQ(area->Size.x, 1280);
  EXPECT_EQ(area->Size.y, 800);
  EXPECT_EQ(ImGui::FindWindowByName("Add Pages_shield"), nullptr) << "no shield is laid";
  const int before = display_index("a card open before"), at = display_index(page_ops::kMergeBlockingArea),
            dialog = display_index("Add Pages");
  ASSERT_GE(before, 0);
  EXPECT_LT(before, at) << "the card shown before the dialog lies under its blocking area";
  EXPECT_LT(at, dialog) << "the dialog lies over its blocking area";
  // It paints the whole screen black at alpha 160.
  bool dimmed = false;
  for (const ImDrawVert& v : area->DrawList->VtxBuffer)
    dimmed = dimmed || (v.col == IM_COL32(0, 0, 0, 160) && v.pos.x == 1280 && v.pos.y == 800);
  EXPECT_TRUE(dimmed);
  // A click on it reaches nothing beneath, and does not lift it over the dialog.
  h.click({20, 20}, [&] {
    card();
    (void)page_ops::render_merge_modal(s, theme::modal_rule);
  });
  h.frame([&] {
    card();
    (void)page_ops::render_merge_modal(s, theme::modal_rule);
  });
  EXPECT_LT(display_index(page_ops::kMergeBlockingArea), display_index("Add Pages"));
  EXPECT_LT(display_index("a card open before"), display_index(page_ops::kMergeBlockingArea));
}

// Where the parts of the dialog land when drawn: the thumbnails' labels 4 points under their
// pictures and clear of the strip's scroll bar, the radios at 14 points, 14 points between the
// last note and the lower rule, the buttons inside the window on a small screen, and a spinner
// while the previews are being made.
TEST(MergeDialog, TilesRadiosRuleAndSpinnerSitWhereTheyShould) {
  struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    void add(ImVec2 p) { x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y); }
  };
  const ImTextureID picture = reinterpret_cast<ImTextureID>(7);
  const theme::Tokens& tk = theme::tokens_for(theme::AppTheme::SonataGold);
  for (const ImVec2 screen : {ImVec2{1440, 900}, ImVec2{1280, 800}}) {
    SCOPED_TRACE(screen.x);
    theme::testing::Harness h;
    ImGui::GetIO().DisplaySize = screen;
    page_ops::MergeDialogState s = four_page_source();
    s.previews = std::vector<uint64_t>{7, 7, 7, 7};
    page_ops::MergeDialogAnswer a;
    for (int i = 0; i < 3; ++i) h.frame([&] { a = page_ops::render_merge_modal(s, theme::modal_rule); });
    const auto sizes = page_ops::merge_dialog_sizes({screen.x, screen.y});

    Box thumb;  // the first tile's picture
    const auto pictures = vertices([&](const ImDrawVert&, ImTextureID t) { return t == picture; });
    ASSERT_GE(pictures.size(), 6u);
    for (std::size_t k = 0; k < 6; ++k) thumb.add(pictures[k]);
    EXPECT_NEAR(thumb.y1 - thumb.y0, sizes.thumbnail.y, 0.5);
    Box label;  // "Page 1" under it, in the selected label's colour
    const ImU32 gold_label = theme::to_toolkit(theme::rgb(200, 170, 120));
    for (const ImVec2 p : vertices([&](const ImDrawVert& v, ImTextureID) { return v.col == gold_label; }))
      if (p.x < thumb.x1) label.add(p);
    ASSERT_LT(label.y0, 1e9f);
    EXPECT_GE(label.y0, thumb.y1 + 4);
    EXPECT_LE(label.y0, thumb.y1 + 4 + 4) << "the label's letters start near its line's top";
    const float strip_bottom = thumb.y0 + sizes.strip_height;
    EXPECT_LE(label.y1, strip_bottom - ImGui::GetStyle().ScrollbarSize) << "the label is under the scroll bar";

    const float frame = 14 + 2 * 2;
    EXPECT_FLOAT_EQ(a.top_radio.height(), frame);
    EXPECT_FLOAT_EQ(a.bottom_radio.height(), frame);

    // The last caption-grey letters are the note's; the lowest rule follows 14 points (and the
    // toolkit's item spacing) below its line.
    const ImU32 caption = theme::to_toolkit(theme::rgb(150, 142, 132));
    const ImU32 rule = theme::to_toolkit(theme::rgb(uint8_t(theme::modal_rule_color(theme::AppTheme::SonataGold) >> 16),
                                                     uint8_t(theme::modal_rule_color(theme::AppTheme::SonataGold) >> 8),
                                                     uint8_t(theme::modal_rule_color(theme::AppTheme::SonataGold))));
    const ImGuiWindow* win = ImGui::FindWindowByName("Add Pages");
    ASSERT_NE(win, nullptr);
    auto inside = [&](ImVec2 p) { return p.y > win->Pos.y + 1 && p.y < win->Pos.y + win->Size.y - 1; };
    Box note, rules;
    for (const ImVec2 p : vertices([&](const ImDrawVert& v, ImTextureID) { return v.col == caption; }))
      if (inside(p)) note.add(p);
    for (const ImVec2 p : vertices([&](const ImDrawVert& v, ImTextureID) { return v.col == rule; }))
      if (inside(p)) rules.add(p);
    const float gap = rules.y1 - 1 - note.y1;
    EXPECT_GE(gap, 14) << note.y1 << " " << rules.y1;
    EXPECT_LE(gap, 14 + ImGui::GetStyle().ItemSpacing.y + 4);
    EXPECT_GT(a.add_button.min.y, rules.y1);
    EXPECT_LT(a.add_button.min.y, rules.y1 + 12 + 2 * ImGui::GetStyle().ItemSpacing.y + 1);
    // Where the body fits, it has no scroll bar: only the preview strip scrolls.
    const ImGuiWindow* body = nullptr;
    for (ImGuiWindow* c : GImGui->Windows)
      if (c->ParentWindow == win && std::string_view(c->Name).find("merge_body") != std::string_view::npos) body = c;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->ScrollMax.y, 0) << body->ContentSize.y << " in " << body->Size.y;

    // While the previews are being made: a spinner, and no pictures.
    s.previews.reset();
    for (int i = 0; i < 2; ++i) h.frame([&] { a = page_ops::render_merge_modal(s, theme::modal_rule); });
    EXPECT_TRUE(vertices([&](const ImDrawVert&, ImTextureID t) { return t == picture; }).empty());
    EXPECT_GT(theme::testing::vertices_in(tk.text_muted, {0, 0}, screen), 20);
  }

  // On a small screen the body scrolls and the buttons stay inside the window.
  theme::testing::Harness h;
  ImGui::GetIO().DisplaySize = {800, 600};
  page_ops::MergeDialogState s = four_page_source();
  s.in_room = true;
  page_ops::MergeDialogAnswer a;
  for (int i = 0; i < 3; ++i) h.frame([&] { a = page_ops::render_merge_modal(s, theme::modal_rule); });
  const ImGuiWindow* w = ImGui::FindWindowByName("Add Pages");
  ASSERT_NE(w, nullptr);
  EXPECT_LE(a.cancel_button.max.y, w->Pos.y + w->Size.y);
  EXPECT_GT(a.cancel_button.min.y, w->Pos.y + w->Size.y / 2);
}

// A tile the selection leaves out lies under black at alpha 160 and a faint light edge: the stored
// colours rgba(0, 0, 0, 160) and rgba(75, 75, 75, 18), premultiplied as every stored colour, so the
// edge (more colour than alpha) adds light and is drawn with the premultiplied blend; a chosen tile
// has a gold edge and no cover.
TEST(MergeDialog, AnUnchosenTileIsCoveredAndEdgedInItsStoredColoursAChosenOneGoldEdged) {
  theme::testing::Harness h;
  ImGui::GetIO().DisplaySize = {1440, 900};
  page_ops::MergeDialogState s = four_page_source();
  s.previews = std::vector<uint64_t>{7, 7, 7, 7};
  s.selection = "2";
  for (int i = 0; i < 3; ++i) h.frame([&] { (void)page_ops::render_merge_modal(s, theme::modal_rule); });
  const ImTextureID picture = reinterpret_cast<ImTextureID>(7);
  std::vector<ImVec2> corners;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; l < data->CmdListsCount; ++l) {
    const ImDrawList* list = data->CmdLists[l];
    for (const ImDrawCmd& cmd : list->CmdBuffer)
      if (cmd.TextureId == picture && !cmd.UserCallback)
        for (unsigned k = 0; k < cmd.ElemCount; ++k)
          corners.push_back(list->VtxBuffer[list->IdxBuffer[cmd.IdxOffset + k] + cmd.VtxOffset].pos);
  }
  ASSERT_GE(corners.size(), 12u);
  struct Box {
    ImVec2 min, max;
    bool holds(ImVec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
  };
  auto tile = [&](std::size_t n) {
    Box b{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (std::size_t k = 6 * n; k < 6 * n + 6; ++k) {
      b.min = {std::min(b.min.x, corners[k].x), std::min(b.min.y, corners[k].y)};
      b.max = {std::max(b.max.x, corners[k].x), std::max(b.max.y, corners[k].y)};
    }
    return Box{{b.min.x - 2, b.min.y - 2}, {b.max.x + 2, b.max.y + 2}};
  };
  // The vertices of a colour inside a box, counted apart by the blend they are drawn with.
  auto count = [&](ImU32 col, const Box& box) {
    return ::client::testing::count_by_blend(data, col, [&](ImVec2 p) { return box.holds(p); });
  };
  const Box first = tile(0), second = tile(1);
  const ImU32 cover = IM_COL32(0, 0, 0, 160), edge = IM_COL32(75, 75, 75, 18), gold = IM_COL32(212, 175, 55, 255);
  // Black reads the same in either blend.
  EXPECT_GT(count(cover, first).plain + count(cover, first).premultiplied, 0);
  EXPECT_GT(count(edge, first).premultiplied, 0);
  EXPECT_EQ(count(edge, first).plain, 0) << "the stored colour taken as unmultiplied: a dark grey edge";
  EXPECT_EQ(count(gold, first).plain, 0);
  EXPECT_GT(count(gold, second).plain, 0);
  EXPECT_EQ(count(cover, second).plain + count(cover, second).premultiplied, 0);
}

// A selection in error draws the field's own outline in error red (rounded as the field is, not a
// square box laid over it), and the two buttons stand the row's item spacing of 16 and the 8
// points named between them apart.
TEST(MergeDialog, AWrongSelectionOutlinesTheFieldInRedAndTheButtonsStandSixteenAndEightApart) {
  theme::testing::Harness h;
  ImGui::GetIO().DisplaySize = {1440, 900};
  page_ops::MergeDialogState s = four_page_source();
  s.selection = "0";
  page_ops::MergeDialogAnswer a;
  for (int i = 0; i < 3; ++i) h.frame([&] { a = page_ops::render_merge_modal(s, theme::modal_rule); });
  EXPECT_FLOAT_EQ(a.cancel_button.min.x - a.add_button.max.x, 16 + 8);

  // The red outline is the topmost red; the status line in red comes under the hint, well below.
  const ImU32 red = theme::to_toolkit(theme::rgb(226, 110, 90));
  const ImDrawData* data = ImGui::GetDrawData();
  std::vector<ImVec2> reds;
  for (int l = 0; l < data->CmdListsCount; ++l)
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
      if (v.col == red) reds.push_back(v.pos);
  ASSERT_FALSE(reds.empty());
  float top = 1e9f;
  for (const ImVec2 p : reds) top = std::min(top, p.y);
  const float field_height = 13 + 12;
  ImVec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
  int on_outline = 0;
  for (const ImVec2 p : reds)
    if (p.y <= top + field_height + 2) {
      ++on_outline;
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
  EXPECT_NEAR(hi.y - lo.y, field_height, 2) << "the outline is the field's height";
  EXPECT_GT(hi.x - lo.x, 180) << "and at least its width";
  int at_corners = 0;
  for (const ImVec2 p : reds)
    for (const ImVec2 c : {lo, hi, ImVec2{lo.x, hi.y}, ImVec2{hi.x, lo.y}})
      at_corners += p.y <= top + field_height + 2 && std::abs(p.x - c.x) < 2.5f && std::abs(p.y - c.y) < 2.5f ? 1 : 0;
  EXPECT_GT(on_outline, 20) << "an outline in error red around the field";
  EXPECT_EQ(at_corners, 0) << "the red outline follows the field's rounded corners";
}

// The selection is parsed once a frame, before anything is drawn: in the frame a keystroke
// makes it wrong, the tiles, the field's outline and the count line all still show the text the
// frame began with, and all turn to the error in the next.
TEST(MergeDialog, EverythingInAFrameReadsTheSameParse) {
  theme::testing::Harness h;
  ImGui::GetIO().DisplaySize = {1440, 900};
  page_ops::MergeDialogState s = four_page_source();
  const ImU32 red = theme::to_toolkit(theme::rgb(226, 110, 90));
  const auto reds = [&] {
    std::vector<ImVec2> out;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l)
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
        if (v.col == red) out.push_back(v.pos);
    return out;
  };
  auto body = [&] { page_ops::render_merge_modal(s, theme::modal_rule); };
  // Where the field is: the top of its red outline while the text is wrong.
  s.selection = "0";
  for (int i = 0; i < 3; ++i) h.frame(body);
  const std::vector<ImVec2> wrong = reds();
  ASSERT_FALSE(wrong.empty());
  ImVec2 field{1e9f, 1e9f};
  for (const ImVec2 p : wrong)
    if (p.y < field.y) field = p;
  field = {field.x + 60, field.y + 12};
  s.selection.clear();
  h.frame(body);
  h.click(field, body);
  h.frame(body);
  ASSERT_TRUE(s.selection.empty());
  ImGui::GetIO().AddInputCharactersUTF8("3");
  h.frame(body);
  h.frame(body);
  ASSERT_EQ(s.selection, "3");
  ASSERT_TRUE(reds().empty()) << "page 3 of 4: no error";
  ImGui::GetIO().AddInputCharactersUTF8("0");
  h.frame(body);
  EXPECT_EQ(s.selection, "30");
  EXPECT_TRUE(reds().empty()) << "the frame of the keystroke still reads the text it began with";
  h.frame(body);
  EXPECT_FALSE(reds().empty()) << "the next frame shows the error";
}

// The "Cancel" label is readable on every theme: light on the dark theme, the theme's text colour on
// the light ones, where a light label on the faint fill could not be seen.
TEST(MergeDialog, CancelLabelReadsOnEveryTheme) {
  struct Case {
    theme::AppTheme theme;
    theme::Color32 label;
  };
  const Case cases[] = {
      {theme::AppTheme::DarkRosewood, theme::rgb(240, 235, 230)},
      {theme::AppTheme::IvoryWhite, theme::tokens_for(theme::AppTheme::IvoryWhite).text},
      {theme::AppTheme::SonataGold, theme::tokens_for(theme::AppTheme::SonataGold).text},
      {theme::AppTheme::Spruce, theme::tokens_for(theme::AppTheme::Spruce).text},
      {theme::AppTheme::Nocturn, theme::tokens_for(theme::AppTheme::Nocturn).text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(theme::app_theme_name(c.theme)));
    theme::testing::Harness h(c.theme);
    ImGui::GetIO().DisplaySize = {1440, 900};
    page_ops::MergeDialogState s = four_page_source();
    page_ops::MergeDialogAnswer a;
    for (int i = 0; i < 2; ++i) h.frame([&] { a = page_ops::render_merge_modal(s, theme::modal_rule); });
    ASSERT_GT(a.cancel_button.width(), 0);
    const ImVec2 min{a.cancel_button.min.x, a.cancel_button.min.y}, max{a.cancel_button.max.x, a.cancel_button.max.y};
    EXPECT_GT(theme::testing::vertices_in(c.label, min, max), 20) << "the label's glyphs";
  }
}

// "Add Pages" wears its own colours in both states: gold with dark text while it can add, the faint
// grey fill with caption-grey text while it cannot; the toolkit's fading of a disabled item is not
// laid over them.
TEST(MergeDialog, TheAddButtonShowsItsNamedColoursEnabledAndDisabled) {
  struct Case {
    const char* selection;
    bool has_bytes;
    theme::Color32 fill, label;
  };
  const Case cases[] = {
      {"all", true, theme::rgb(212, 175, 55), theme::rgb(28, 24, 18)},
      {"0", true, theme::rgba(61, 61, 61, 12), theme::rgb(150, 142, 132)},
      {"all", false, theme::rgba(61, 61, 61, 12), theme::rgb(150, 142, 132)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.selection) + (c.has_bytes ? " with bytes" : " without bytes"));
    theme::testing::Harness h;
    ImGui::GetIO().DisplaySize = {1440, 900};
    page_ops::MergeDialogState s = four_page_source();
    s.selection = c.selection;
    s.has_source_bytes = c.has_bytes;
    page_ops::MergeDialogAnswer a;
    for (int i = 0; i < 2; ++i) h.frame([&] { a = page_ops::render_merge_modal(s, theme::modal_rule); });
    ASSERT_GT(a.add_button.width(), 0);
    const ImVec2 min{a.add_button.min.x, a.add_button.min.y}, max{a.add_button.max.x + 0.5f, a.add_button.max.y + 0.5f};
    // The fill as the toolkit takes it (unmultiplied), or as stored where it is drawn premultiplied.
    const ImU32 stored = IM_COL32(c.fill.r, c.fill.g, c.fill.b, c.fill.a);
    int fill = theme::testing::vertices_in(c.fill, min, max);
    const ImDrawData* data = ImGui::GetDrawData();
    if (stored != theme::to_toolkit(c.fill))
      for (int l = 0; l < data->CmdListsCount; ++l)
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
          if (v.col == stored && v.pos.x >= min.x && v.pos.y >= min.y && v.pos.x < max.x && v.pos.y < max.y) ++fill;
    EXPECT_GE(fill, 4) << "the button's fill";
    EXPECT_GT(theme::testing::vertices_in(c.label, min, max), 20) << "the label's glyphs";
  }
}

}  // namespace
}  // namespace client::pdf
