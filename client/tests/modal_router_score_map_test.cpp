// The score-map windows: the analysis window, the part-map editor driven headless, and the
// comments panel's width.
#include <gtest/gtest.h>

#include <cstdio>
#include <string_view>

#include "imgui_internal.h"

#include "client/src/modal_router/score_map_editor.hpp"
#include "client/src/modal_router/score_map_step.hpp"
#include "client/src/theme/dropdown.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::modal_router {
namespace {

namespace ui = score_map_ui;
namespace sm = shared::score_map;

TEST(ModalRouterScoreMap, EscapeCancelsTheJobAndTheWindowIsDrawnOnceMore) {
  theme::testing::Harness h;
  std::optional<document_actions::AnalysisJob> job = document_actions::AnalysisJob{};
  job->total->store(10);
  job->done->store(4);
  auto flag = job->cancel;
  auto draw = [&] { ui::render_progress(job); };
  h.frame(draw);
  ASSERT_TRUE(job);
  EXPECT_FALSE(flag->load());
  h.key(ImGuiKey_Escape, true);
  h.frame(draw);
  h.key(ImGuiKey_Escape, false);
  ImGuiWindow* w = ImGui::FindWindowByName("score_map_progress");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->LastFrameActive, ImGui::GetFrameCount());
  EXPECT_FALSE(job);
  EXPECT_TRUE(flag->load());
  h.frame(draw);
  EXPECT_NE(w->LastFrameActive, ImGui::GetFrameCount());
}

// Five pages; page index 1 holds three systems, the second flagged; each system has two bands.
sm::ScoreMap five_pages() {
  sm::ScoreMap m;
  m.page_count = 5;
  m.instruments = {{0, "Flute", "", 1}, {1, "Oboe", "", 1}, {2, "Piano", "", 2}};
  for (std::uint32_t p = 0; p < 5; ++p) m.pages.push_back({p, {}});
  for (int s = 0; s < 3; ++s) {
    sm::SystemMap sys;
    const float top = 0.1f + 0.3f * float(s);
    sys.bounds = {0.1f, top, 0.9f, top + 0.2f};
    sys.bands = {{0, top, top + 0.1f}, {1, top + 0.1f, top + 0.2f}};
    sys.needs_review = s == 1;
    m.pages[1].systems.push_back(sys);
  }
  return m;
}

// The part-map editor dims the board once, as deeply as every other modal: its shield holds one
// black rectangle, like the analysis window's.
TEST(ModalRouterScoreMap, TheEditorsShieldDimsOnce) {
  theme::testing::Harness h({}, {1280, 900});
  std::optional<document_actions::AnalysisJob> job = document_actions::AnalysisJob{};
  h.frame([&] { ui::render_progress(job); });
  document_actions::ScoreMapEditor e;
  e.map = five_pages();
  h.frame([&] { ui::render(e, ui::PageView{}); });
  const ImGuiWindow* editor = ImGui::FindWindowByName("score_map_editor_shield");
  const ImGuiWindow* progress = ImGui::FindWindowByName("score_map_progress_shield");
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(progress, nullptr);
  EXPECT_GT(progress->DrawList->VtxBuffer.Size, 0);
  EXPECT_EQ(editor->DrawList->VtxBuffer.Size, progress->DrawList->VtxBuffer.Size);
}


TEST(ModalRouterScoreMap, StepperHandlesAndSaving) {
  document_actions::ScoreMapEditor e;
  e.map = five_pages();
  e.page = 1;
  EXPECT_EQ(ui::stepper_label(e).text, "Page 2 of 5 \u00b7 3 systems \u00b7 check this page");
  EXPECT_TRUE(ui::stepper_label(e).review);
  e.selected = std::make_pair(0u, 0u);
  ui::step_page(e, 10);
  EXPECT_EQ(e.page, 4u);
  EXPECT_FALSE(e.selected);
  EXPECT_EQ(ui::stepper_label(e).text, "Page 5 of 5 \u00b7 0 systems");
  ui::step_page(e, -10);
  EXPECT_EQ(e.page, 0u);
  document_actions::ScoreMapEditor empty;
  EXPECT_EQ(ui::stepper_label(empty).text, "Page 1 of 1 \u00b7 0 systems");

  // Four edges and a boundary; a header adds its top.
  sm::SystemMap sys = e.map.pages[1].systems[0];
  EXPECT_EQ(ui::handles(0, sys).size(), 5u);
  sys.header = sm::NormRect{0.1f, 0.05f, 0.9f, 0.1f};
  const auto lines = ui::handles(2, sys);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(ui::handle_text(lines[0].handle), "Edge { system: 2, edge: Top }");
  EXPECT_EQ(ui::handle_text(lines[4].handle), "Boundary { system: 2, upper_band: 0 }");
  EXPECT_EQ(ui::handle_text(lines[5].handle), "HeaderTop { system: 2 }");
  EXPECT_FALSE(lines[2].horizontal);

  // A fresh analysis can be saved at once; a stored map only after an edit, and not once it is
  // all undone.
  e.unsaved = true;
  EXPECT_TRUE(ui::save_enabled(e));
  e.unsaved = false;
  EXPECT_FALSE(ui::save_enabled(e));
  e.page = 1;
  ASSERT_EQ(e.apply(sm::edit::AddInstrument{ui::next_instrument_name(e.map), ""}), std::nullopt);
  EXPECT_EQ(e.map.instruments.back().name, "Instrument 4");
  EXPECT_TRUE(ui::save_enabled(e));
  ui::undo(e);
  EXPECT_FALSE(ui::save_enabled(e));
  ui::redo(e);
  EXPECT_EQ(e.map.instruments.size(), 4u);

  EXPECT_EQ(ui::band_color(0), theme::from_unmultiplied(0xD6, 0x9E, 0x2E, 46));
  // Made opaque again: the palette's colour, within the rounding of the bytes between.
  const theme::Color32 blue = theme::unmultiplied_opaque(ui::band_color(9));
  EXPECT_NEAR(blue.r, 0x42, 3);
  EXPECT_NEAR(blue.g, 0x85, 3);
  EXPECT_NEAR(blue.b, 0xF4, 3);
  EXPECT_EQ(ui::band_color(9).a, 46);
}

struct PreviewBox {
  float x, y, w, h;
};
PreviewBox preview_box() {
  ImGuiWindow* w = ImGui::FindWindowByName("score_map_editor");
  EXPECT_NE(w, nullptr);
  const ImGuiID seed = w->GetID("score_map_preview");
  auto get = [&](const char* key) { return w->StateStorage.GetFloat(ImHashStr(key, 0, seed)); };
  return {get("origin_x"), get("origin_y"), get("width"), get("height")};
}

theme::Rect remembered_rect(const char* key) {
  ImGuiWindow* w = ImGui::FindWindowByName("score_map_editor");
  EXPECT_NE(w, nullptr);
  const ImGuiID seed = w->GetID(key);
  auto get = [&](const char* part) { return w->StateStorage.GetFloat(ImHashStr(part, 0, seed)); };
  return {{get("min_x"), get("min_y")}, {get("max_x"), get("max_y")}};
}

// The close button ends the header row and "Save Part Map" the footer row, at the window's
// inner right edge, with "Cancel" 8 points to its left; each of them closes or saves.
TEST(ModalRouterScoreMap, CloseAndSaveStandAtTheRightEdge) {
  theme::testing::Harness h({}, {1280, 900});
  document_actions::ScoreMapEditor e;
  e.map = five_pages();
  e.unsaved = true;
  std::uint8_t result = ui::kKeepOpen;
  auto draw = [&] { result = ui::render(e, ui::PageView{}); };
  for (int i = 0; i < 3; ++i) h.frame(draw);
  ImGuiWindow* w = ImGui::FindWindowByName("score_map_editor");
  ASSERT_NE(w, nullptr);
  const float inner_right = w->Pos.x + w->Size.x - w->WindowPadding.x;
  const theme::Rect close = remembered_rect("score_map_close"), save = remembered_rect("score_map_save"),
                    cancel = remembered_rect("score_map_cancel");
  EXPECT_FLOAT_EQ(close.max.x, inner_right);
  EXPECT_FLOAT_EQ(save.max.x, inner_right);
  EXPECT_FLOAT_EQ(save.min.x - cancel.max.x, 8.0f);
  EXPECT_FLOAT_EQ(save.max.y - save.min.y, 44.0f);

  struct Case {
    theme::Rect rect;
    std::uint8_t result;
  };
  for (const Case& c : {Case{save, ui::kSave}, Case{cancel, ui::kClose}, Case{close, ui::kClose}}) {
    h.move(ImVec2((c.rect.min.x + c.rect.max.x) / 2, (c.rect.min.y + c.rect.max.y) / 2));
    h.frame(draw);
    h.press(true);
    h.frame(draw);
    h.press(false);
    h.frame(draw);
    EXPECT_EQ(result, c.result);
    h.frame(draw);
  }
}

TEST(ModalRouterScoreMap, EditorEscapeDragsAndRefusals) {
  theme::testing::Harness h({}, {1280, 900});
  document_actions::ScoreMapEditor e;
  e.map = five_pages();
  e.page = 1;
  std::uint8_t result = ui::kKeepOpen;
  auto draw = [&] { result = ui::render(e, ui::PageView{}); };
  h.frame(draw);
  EXPECT_EQ(result, ui::kKeepOpen);
  h.frame(draw);
  const PreviewBox box = preview_box();
  ASSERT_GT(box.w, 100.0f);
  auto at = [&](float x, float y) { return ImVec2(box.x + x * box.w, box.y + y * box.h); };

  // A drag from one point to another, in frames: hover, press, two moves, then the release.
  auto drag = [&](ImVec2 from, ImVec2 to, bool check_during) {
    h.move(from);
    h.frame(draw);
    h.press(true);
    h.frame(draw);
    h.move(ImVec2((from.x + to.x) / 2, (from.y + to.y) / 2));
    h.frame(draw);
    h.move(to);
    h.frame(draw);
    if (check_during) {
      EXPECT_TRUE(e.undo.empty()) << "nothing is made while the drag lasts";
    }
    h.press(false);
    h.frame(draw);
  };

  // Drag the first system's left edge from 0.1 to 0.2: one MoveEdge, one undo entry.
  drag(at(0.1f, 0.15f), at(0.2f, 0.15f), true);
  ASSERT_EQ(e.undo.size(), 1u);
  EXPECT_NEAR(e.map.pages[1].systems[0].bounds.left, 0.2f, 0.01f);
  EXPECT_FALSE(e.message);

  // Drag the first boundary (at 0.2) past the band below it: refused, with its message.
  drag(at(0.5f, 0.2f), at(0.5f, 0.35f), false);
  EXPECT_EQ(e.undo.size(), 1u);
  EXPECT_EQ(e.message, "That would cross another line or squeeze a band too thin.");
  EXPECT_EQ(e.map.pages[1].systems[0].bands[0].bottom, 0.2f);

  h.key(ImGuiKey_Escape, true);
  h.frame(draw);
  h.key(ImGuiKey_Escape, false);
  EXPECT_EQ(result, ui::kClose);
}

TEST(ModalRouterScoreMap, ChipColoursFollowTheTheme) {
  struct Row {
    const char* name;
    theme::AppTheme t;
    bool danger;
    theme::Color32 fill, text, outline;
    float size;
  };
  using theme::rgb;
  const Row rows[] = {
      {"dark neutral", theme::AppTheme::DarkRosewood, false, rgb(0x14, 0x11, 0x10), rgb(0xF2, 0xDD, 0xB8),
       rgb(0x5A, 0x4A, 0x38), 13},
      {"dark danger", theme::AppTheme::DarkRosewood, true, rgb(0x14, 0x11, 0x10), rgb(0xD6, 0x6A, 0x54),
       rgb(0x2E, 0x27, 0x21), 14},
      {"ivory danger", theme::AppTheme::IvoryWhite, true, rgb(0xFF, 0xFF, 0xFF), rgb(0xC0, 0x32, 0x22),
       rgb(0xD2, 0xD2, 0xD7), 14},
      {"spruce neutral", theme::AppTheme::Spruce, false, rgb(0xEA, 0xDB, 0xC0), rgb(0x1C, 0x15, 0x0D),
       rgb(0xC8, 0xB6, 0x9A), 13},
      {"spruce danger is gold's", theme::AppTheme::Spruce, true, rgb(0xFA, 0xF5, 0xED), rgb(0xB8, 0x2E, 0x1E),
       rgb(0xD8, 0xC8, 0xB0), 14},
      {"nocturn neutral", theme::AppTheme::Nocturn, false, rgb(0xF8, 0xFB, 0xFF), rgb(0x0E, 0x1A, 0x2A),
       rgb(0xCC, 0xDA, 0xEA), 13},
  };
  for (const Row& r : rows) {
    const theme::ChipStyle c = ui::chip_colors(r.t, r.danger);
    EXPECT_EQ(c.fill, r.fill) << r.name;
    EXPECT_EQ(c.text_color, r.text) << r.name;
    EXPECT_EQ(c.outline, r.outline) << r.name;
    EXPECT_EQ(c.size, r.size) << r.name;
  }
}

TEST(ModalRouterScoreMap, PanelDecisions) {
  // Drafts: committed when a field is left changed, reverted when the map changed under a row
  // nobody types in, kept otherwise.
  const sm::Instrument flute{0, "Flute", "Fl.", 1};
  struct Case {
    const char* name;
    ui::NameDraft draft;
    bool left, focused;
    ui::DraftStep want;
  };
  const Case cases[] = {
      {"left unchanged", {"Flute", "Fl."}, true, false, ui::DraftStep::Keep},
      {"left renamed", {"Flute 2", "Fl."}, true, false, ui::DraftStep::Commit},
      {"left with a new short name", {"Flute", "F"}, true, false, ui::DraftStep::Commit},
      {"typing", {"Flu", "Fl."}, false, true, ui::DraftStep::Keep},
      {"changed under an idle row", {"Piccolo", "Fl."}, false, false, ui::DraftStep::Revert},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::draft_step(flute, c.draft, c.left, c.focused), c.want) << c.name;

  sm::ScoreMap m = five_pages();
  const auto rows = ui::merge_rows(m, 1);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].label, "Fold Oboe into");
  EXPECT_FALSE(rows[0].into);
  EXPECT_EQ(rows[1].into, 0);
  EXPECT_EQ(rows[2].label, "Piano");
  m.instruments.resize(1);
  EXPECT_EQ(ui::merge_rows(m, 0).size(), 1u) << "alone: the heading only";

  // A new marking above a system at 0.02 without a header reaches the page's top.
  sm::SystemMap high;
  high.bounds = {0.1f, 0.02f, 0.9f, 0.2f};
  const sm::edit::AddMarking mark = ui::new_marking(3, 1, high);
  EXPECT_EQ(mark.page, 3u);
  EXPECT_EQ(mark.system, 1u);
  EXPECT_EQ(mark.text, "A");
  EXPECT_EQ(mark.kind, sm::MarkingKind::rehearsal);
  EXPECT_EQ(mark.rect, (sm::NormRect{0.1f, 0.0f, 0.1f + 0.06f, 0.02f}));
  high.header = sm::NormRect{0.1f, 0.01f, 0.9f, 0.02f};
  EXPECT_EQ(ui::new_marking(0, 0, high).rect.top, 0.01f);

  // Clicks: a system holds the point across, then its first band holding it down the page.
  const sm::ScoreMap clicked = five_pages();
  const sm::PageMap& page = clicked.pages[1];
  EXPECT_EQ(ui::band_at(page, 0.5f, 0.15f), std::make_pair(0u, 0u));
  EXPECT_EQ(ui::band_at(page, 0.9f, 0.55f), std::make_pair(1u, 1u));
  EXPECT_EQ(ui::band_at(page, 0.5f, 0.35f), std::nullopt) << "between systems";
  EXPECT_EQ(ui::band_at(page, 0.05f, 0.15f), std::nullopt) << "left of every system";
  sm::PageMap overlapping = page;
  overlapping.systems[0].bands.pop_back();  // the first system holds 0.25 across but no band there
  overlapping.systems[1].bounds.top = 0.2f;
  overlapping.systems[1].bands[0].top = 0.2f;
  EXPECT_EQ(ui::band_at(overlapping, 0.5f, 0.25f), std::make_pair(1u, 0u));

  sm::ScoreMap named = five_pages();
  named.instruments[0].abbrev = "Fl.";
  EXPECT_EQ(ui::band_label(named, 0), "Fl.");
  EXPECT_EQ(ui::band_label(named, 1), "Oboe");
  EXPECT_EQ(ui::band_label(named, 9), "?");
}

// The first row's name field of the instrument list.
ImVec2 first_name_field() {
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (std::string_view(w->Name).find("score_map_instruments") != std::string_view::npos)
      return ImVec2(w->Pos.x + 12 + 100, w->Pos.y + 14);
  ADD_FAILURE() << "no instrument list";
  return {};
}

TEST(ModalRouterScoreMap, SidePanelRenamesMergesAndEditsMarkings) {
  theme::testing::Harness h({}, {1280, 900});
  document_actions::ScoreMapEditor e;
  e.map = five_pages();
  e.page = 1;
  auto draw = [&] { ui::side_panel(e); };
  h.frame(draw);
  h.frame(draw);

  // Typing at the end of "Flute" and Enter: one rename; undo brings the old name back.
  h.click(first_name_field(), draw);
  ImGui::GetIO().AddInputCharactersUTF8(" 2");
  h.frame(draw);
  EXPECT_TRUE(e.undo.empty()) << "nothing is committed while typing";
  h.tap(ImGuiKey_Enter, draw);
  ASSERT_EQ(e.undo.size(), 1u);
  EXPECT_EQ(e.map.instruments[0].name, "Flute 2");
  ui::undo(e);
  h.frame(draw);
  h.frame(draw);
  // The field shows the old name again: typing then Enter builds on "Flute".
  h.click(first_name_field(), draw);
  for (int i = 0; i < 5; ++i) h.tap(ImGuiKey_Backspace, draw);
  h.tap(ImGuiKey_Enter, draw);
  EXPECT_EQ(e.message, "An instrument needs a name.");
  EXPECT_EQ(e.map.instruments[0].name, "Flute");
  // The refused draft went back to the name: leaving the field again commits nothing.
  h.click(first_name_field(), draw);
  h.tap(ImGuiKey_Enter, draw);
  EXPECT_EQ(e.undo.empty(), true);
  EXPECT_EQ(e.redo.size(), 1u);

  // A selected band shows its system's panel; a marking added there, then removed with its system.
  e.selected = std::make_pair(1u, 1u);
  h.frame(draw);
  ASSERT_EQ(e.apply(ui::new_marking(1, 1, e.map.pages[1].systems[1])), std::nullopt);
  h.frame(draw);
  EXPECT_TRUE(e.selected);
  ASSERT_EQ(e.map.pages[1].systems[1].markings.size(), 1u);
  // A selection past the last band is cleared by the panel.
  e.selected = std::make_pair(1u, 7u);
  h.frame(draw);
  EXPECT_FALSE(e.selected);
}

// An instrument's "Merge" menu: its caption row folds nothing, and a row of another instrument
// folds this one into it. No row is marked as the current one.
TEST(ModalRouterScoreMap, TheMergeMenuFoldsAnInstrumentIntoTheRowChosen) {
  theme::testing::Harness h({}, {1280, 900});
  document_actions::ScoreMapEditor e;
  e.map = five_pages();
  e.page = 1;
  auto draw = [&] { ui::side_panel(e); };
  h.frame(draw);
  // The oboe's row is the second, its "Merge" chip after the swatch and the two fields.
  auto open_oboe_menu = [&] {
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
      if (std::string_view(w->Name).find("score_map_instruments") != std::string_view::npos)
        h.click(ImVec2(w->Pos.x + 240, w->Pos.y + 34 + ImGui::GetStyle().ItemSpacing.y + 17), draw);
  };
  auto popup = [&]() -> ImGuiWindow* {
    if (!theme::open_popup()) return nullptr;
    char name[32];
    std::snprintf(name, sizeof name, "##dropdown_%08x", *theme::open_popup());
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
      if (std::string_view(w->Name) == name && w->Active) return w;
    return nullptr;
  };
  open_oboe_menu();
  h.frame(draw);
  ImGuiWindow* w = popup();
  ASSERT_TRUE(w);
  const ImVec2 at = w->Pos;
  // The caption "Fold Oboe into" (26 points with its space above), then "Flute" and "Piano".
  EXPECT_EQ(theme::testing::vertices_in(theme::tokens().accent_wash, {at.x, at.y + 34}, {at.x + 172, at.y + 92}), 0)
      << "no row is the current one";
  h.click({at.x + 40, at.y + 6 + 13}, draw);
  EXPECT_TRUE(e.undo.empty()) << "the caption folds nothing";
  EXPECT_TRUE(e.map.instrument(1));
  open_oboe_menu();
  h.frame(draw);
  ASSERT_TRUE(popup());
  h.click({at.x + 40, at.y + 6 + 28 + 14}, draw);
  EXPECT_EQ(e.undo.size(), 1u);
  EXPECT_FALSE(e.map.instrument(1)) << "the oboe folded into the flute";
  EXPECT_TRUE(e.map.instrument(0));
  EXPECT_FALSE(theme::open_popup()) << "a choice closes the menu";
}

// A quarter of the screen less the frame's inner margins, twice its outer margin and twice its
// outline; never below 0.
TEST(ModalRouterScoreMap, CommentsPanelWidth) {
  auto frame = [](float left, float right, float outer, float outline) {
    theme::WindowFrame f = theme::modal_frame_for(theme::AppTheme::SonataGold);
    f.margin_left = left;
    f.margin_right = right;
    f.outer_margin = outer;
    f.outline.width = outline;
    return f;
  };
  struct Case {
    float screen;
    theme::WindowFrame frame;
    float width;
  };
  const Case cases[] = {
      {1200, frame(16, 16, 0, 1), 266},
      {1200, frame(16, 12, 0, 1), 270},
      {1200, frame(16, 16, 5, 1), 256},
      {1200, frame(16, 16, 0, 2), 264},
      {100, frame(16, 16, 0, 1), 0},
      {100, frame(0, 0, 30, 0), 0},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(comments_panel_width(c.screen, c.frame), c.width) << c.screen;
  // The modal frame of every theme: 24-point margins at the sides, no outer margin, a 1-point outline.
  for (theme::AppTheme t : theme::kAllThemes)
    EXPECT_FLOAT_EQ(comments_panel_width(1200, theme::modal_frame_for(t)), 300 - 48 - 2) << theme::app_theme_name(t);
}

}  // namespace
}  // namespace client::modal_router
