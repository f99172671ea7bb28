#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "client/src/app/app.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/document_actions/musicxml_export.hpp"
#include "client/src/modals/modals_parts.hpp"
#include "client/src/bar_fixer/bar_fixer_state.hpp"
#include "client/src/audio/score_player.hpp"
#include "client/src/bar_fixer/modals_bar_fixer.hpp"
#include "client/src/canvas/overlays/page_layers.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/tests/chrome_app_support.hpp"
#include "imgui_internal.h"
#include "platform/src/shell/harness.hpp"
#include "tests/support/eventually.hpp"

namespace client::ui::chrome {
namespace {

// The opened score, its harness and the Command chord (chrome_app_support.hpp).
using namespace app_testing;

// The Bar Fixer taken in hand, and frames run until it has the score's reading (or thirty seconds).
shared::bar_fixer::Session& take_up_the_bar_fixer(OpenScore& o) {
  o.app->chrome->current_tool = tools::ToolType::BarFixer;
  o.frames(3);
  shared::bar_fixer::Session& session = o.app->modals->bar_fixer->session;
  test_support::eventually([&] {
    if (session.read.pages) return true;
    o.frames(1);
    return bool(session.read.pages);
  });
  return session;
}

// A click on a row of the export's bars that the Bar Fixer cannot open (the reading holds no such
// bar) leaves the dialog as it is, with no message and the tool in hand unchanged.
TEST(ChromeInApp, ABarTheFixerCannotOpenLeavesTheExportDialogAsItIs) {
  OpenScore o("chrome_export_fix_refused_");
  ASSERT_TRUE(o.wait_for_pages());
  give_reading(*o.app, 2);
  client::modals::export_musicxml(*o.app);
  o.frames(2);
  ASSERT_TRUE(client::modals::score_export_open(*o.app->modals));
  // A row of a bar the reading does not hold, as the dialog lists the bars left out.
  (*o.app->modals->musicxml_dialog)->state.view.left_out = {{9, 1, "does not fill", "Bar 9, page 1"}};
  ImGuiWindow* list = nullptr;
  for (int i = 0; i < 4 && !list; ++i) {
    // The list opens as the user's click on its heading would open it.
    for (ImGuiWindow* w : GImGui->Windows) w->StateStorage.SetInt(ImHashStr("###musicxml_left_out", 0, w->ID), 1);
    o.frames(1);
    for (ImGuiWindow* w : GImGui->Windows)
      if (std::string_view(w->Name).find("/musicxml_left_out_") != std::string_view::npos && w->Active) list = w;
  }
  ASSERT_NE(list, nullptr) << "the list of bars left out is open";
  // The dialog's body scrolled to its end, as the user would on this short screen.
  for (int i = 0; i < 3; ++i) {
    for (ImGuiWindow* w : GImGui->Windows)
      if (std::string_view(w->Name).find("/musicxml_body_") != std::string_view::npos &&
          std::string_view(w->Name).find("/musicxml_left_out_") == std::string_view::npos)
        ImGui::SetScrollY(w, w->ScrollMax.y);
    o.frames(1);
  }
  ASSERT_LT(list->Pos.y + 12, ImGui::GetIO().DisplaySize.y) << "the list's first row is on the screen";
  const std::size_t toasts = o.app->board->toasts.size();
  const auto tool = o.app->chrome->current_tool;
  o.h.click({list->Pos.x + 30, list->Pos.y + 6});
  o.frames(3);
  EXPECT_TRUE(client::modals::score_export_open(*o.app->modals)) << "the dialog stays";
  EXPECT_EQ(o.app->board->toasts.size(), toasts) << "no message";
  EXPECT_EQ(o.app->chrome->current_tool, tool);
  // A row of a bar the reading holds opens the Bar Fixer there and closes the dialog.
  (*o.app->modals->musicxml_dialog)->state.view.left_out = {{2, 1, "does not fill", "Bar 2, page 1"}};
  o.frames(2);
  o.h.click({list->Pos.x + 30, list->Pos.y + 6});
  o.frames(3);
  EXPECT_FALSE(client::modals::score_export_open(*o.app->modals));
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::BarFixer);
}

// With the Bar Fixer in hand, the rail's undo and redo keys and the undo chord walk the fixer's
// history and leave the document's marks alone; with another tool they step the document.
TEST(ChromeInApp, UndoWithTheBarFixerWalksItsHistory) {
  OpenScore o("chrome_fixer_walk_");
  ASSERT_TRUE(o.wait_for_pages());
  o.h.tap_key(sh::Key::P);
  o.frames(4);
  o.stroke(0.3f);
  auto strokes = [&] { return sidecar::from_doc(*o.app->annotations->doc).strokes.size(); };
  ASSERT_EQ(strokes(), 1u);
  // Two steps of the fixer's own work over the score's reading: a bar taken up, then another.
  shared::bar_fixer::Session& session = take_up_the_bar_fixer(o);
  ASSERT_TRUE(session.read.pages) << "the score was read";
  shared::bar_fixer::Tried first, second;
  first.target = score_reader::patch_engine::BarRef{0, 0, 0, 1};
  second.target = score_reader::patch_engine::BarRef{0, 1, 0, 2};
  session.history_on = true;
  session.target = second.target;
  session.history.back.push_back({first, false});
  session.history.current = second;
  o.click("undo");
  ASSERT_TRUE(session.target.has_value());
  EXPECT_EQ(session.target->number, 1u);
  EXPECT_EQ(session.history.forward.size(), 1u);
  o.click("redo");
  ASSERT_TRUE(session.target.has_value());
  EXPECT_EQ(session.target->number, 2u);
  EXPECT_EQ(strokes(), 1u) << "the document's history was not stepped";

  o.app->chrome->current_tool = tools::ToolType::Pen;
  o.frames(2);
  o.click("undo");
  EXPECT_EQ(strokes(), 0u);
}

// With the Bar Fixer in hand over a score whose bar offers nothing to compare (a blank page), O
// goes to the fixer's own handler of the key's command and leaves the bar as fixed; the tool
// stays. (Where a comparison is offered O flips it: AppDocumentsTest's TheBarAsPrinted... test.)
TEST(ChromeInApp, TheBarFixersKeyLeavesTheBarAsFixedWithNothingToCompare) {
  OpenScore o("chrome_fixer_keys_");
  ASSERT_TRUE(o.wait_for_pages());
  shared::bar_fixer::Session& session = take_up_the_bar_fixer(o);
  ASSERT_TRUE(session.read.pages) << "the score was read";
  ASSERT_FALSE(session.original);
  o.h.tap_key(sh::Key::O);
  o.frames(2);
  EXPECT_FALSE(session.original) << "nothing to compare the bar with";
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::BarFixer);
}

// The symbol overrides through the application object, signed out: marking a font stores the set
// under the empty account, stamped and owed, with the sentence to show; a font not on the page
// marked automatic is back to "Auto" alone; undoing a system edit on a page without one changes
// nothing.
TEST(ChromeInApp, TheSymbolOverridesAreKeptThroughTheApplication) {
  OpenScore o("chrome_fixer_overrides_");
  ASSERT_TRUE(o.wait_for_pages());
  auto& config = o.app->history->config;
  EXPECT_EQ(o.app->kept_overrides_json(), "");
  EXPECT_EQ(o.app->mark_font("NotOnThePage", 0), "NotOnThePage is music: the score is read again.");
  const std::string kept = o.app->kept_overrides_json();
  EXPECT_NE(kept.find("NotOnThePage"), std::string::npos) << kept;
  EXPECT_EQ(config.score_overrides.at(""), kept);
  const shared::override_sync::OverrideSyncMark mark = config.score_overrides_sync.at("");
  EXPECT_TRUE(mark.dirty);
  EXPECT_GT(mark.changed_at_ms, 0);

  EXPECT_FALSE(o.app->undo_system_edit(0));
  EXPECT_EQ(config.score_overrides_sync.at("").changed_at_ms, mark.changed_at_ms);
  EXPECT_EQ(o.app->kept_overrides_json(), kept);

  // Back to automatic: the set is empty again, so no entry is stored, yet the change is owed.
  EXPECT_EQ(o.app->mark_font("NotOnThePage", 2), "NotOnThePage is back to Auto. The score is read again.");
  EXPECT_EQ(o.app->kept_overrides_json(), "");
  EXPECT_EQ(config.score_overrides.count(""), 0u);
  EXPECT_TRUE(config.score_overrides_sync.at("").dirty);
  EXPECT_GT(config.score_overrides_sync.at("").changed_at_ms, mark.changed_at_ms);
}


// The sync's operations on an account's set through the application object: a fetched copy
// reconciled by its change time and the local mark, an upload's answer applied, the stored text
// set and removed, and a set kept for the signed-out user.
TEST(ChromeInApp, TheOverridesSyncIsDecidedThroughTheApplication) {
  OpenScore o("chrome_fixer_overrides_sync_");
  ASSERT_TRUE(o.wait_for_pages());
  auto& config = o.app->history->config;
  using shared::override_sync::OverrideSyncMark;
  using shared::override_sync::RemoteOverrides;
  using shared::override_sync::SyncPlan;
  const std::string account = "ana@x.org";
  const std::string set = R"({"glyphs":[{"font":"Opus","target":"notehead"}],"fonts":{},"systems":{}})";
  const std::string theirs = R"({"fonts":{"Opus":"music"}})";
  struct Case {
    const char* what;
    std::string text;
    std::optional<OverrideSyncMark> mark;
    RemoteOverrides remote;
    SyncPlan plan;
    std::string stored;  // afterwards
    OverrideSyncMark after;
  } cases[] = {
      {"never stored, clean and empty", "{}", OverrideSyncMark{5, false}, {nullptr, 0}, SyncPlan::Nothing, "{}",
       {5, false}},
      {"never stored, one named glyph", set, std::nullopt, {nullptr, 0}, SyncPlan::Upload, set, {1, true}},
      {"newer copy while dirty", set, OverrideSyncMark{100, true},
       {nlohmann::json::parse(theirs), 200}, SyncPlan::Adopt, theirs, {200, false}},
      {"older copy while dirty", set, OverrideSyncMark{300, true},
       {nlohmann::json::parse(theirs), 200}, SyncPlan::Upload, set, {300, true}},
      {"same time while dirty", set, OverrideSyncMark{200, true}, {nlohmann::json::parse(theirs), 200},
       SyncPlan::Nothing, set, {200, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    o.app->set_overrides_json(account, c.text);
    config.score_overrides_sync.erase(account);
    if (c.mark) config.score_overrides_sync[account] = *c.mark;
    EXPECT_EQ(o.app->local_overrides_of(account).json, c.text);
    EXPECT_EQ(o.app->apply_remote_overrides(account, c.remote), c.plan);
    const auto local = o.app->local_overrides_of(account);
    EXPECT_EQ(local.json, c.stored);
    EXPECT_EQ(local.changed_at_ms, c.after.changed_at_ms);
    EXPECT_EQ(local.dirty, c.after.dirty);
  }

  // An upload's answer: the same time clears the owed mark without comparing the sets; a newer
  // one is taken; an older one leaves the later change owed.
  o.app->set_overrides_json(account, set);
  config.score_overrides_sync[account] = OverrideSyncMark{300, true};
  o.app->finish_overrides_save(account, RemoteOverrides{nlohmann::json::parse(theirs), 300});
  EXPECT_FALSE(o.app->local_overrides_of(account).dirty);
  EXPECT_EQ(o.app->local_overrides_of(account).json, set);
  config.score_overrides_sync[account] = OverrideSyncMark{300, true};
  o.app->finish_overrides_save(account, RemoteOverrides{nlohmann::json::parse(theirs), 250});
  EXPECT_TRUE(o.app->local_overrides_of(account).dirty);
  o.app->finish_overrides_save(account, RemoteOverrides{nlohmann::json::parse(theirs), 400});
  EXPECT_EQ(o.app->local_overrides_of(account).json, theirs);
  EXPECT_EQ(o.app->local_overrides_of(account).changed_at_ms, 400);
  EXPECT_FALSE(o.app->local_overrides_of(account).dirty);

  // The empty text removes the entry.
  o.app->set_overrides_json(account, "");
  EXPECT_EQ(config.score_overrides.count(account), 0u);

  // Signed out, a set is kept under the empty account, stamped and owed; an empty set stores no
  // entry and is owed all the same.
  const auto kept = shared::glyph_overrides::KeptOverrides::from_json(set);
  o.app->keep_overrides(kept);
  ASSERT_EQ(config.score_overrides.count(""), 1u);
  EXPECT_EQ(config.score_overrides.at(""), kept.to_json());
  EXPECT_EQ(o.app->kept_overrides_json(), kept.to_json());
  EXPECT_EQ(o.app->kept_overrides().to_json(), kept.to_json());
  const OverrideSyncMark first = config.score_overrides_sync.at("");
  EXPECT_TRUE(first.dirty);
  o.app->keep_overrides(shared::glyph_overrides::KeptOverrides{});
  EXPECT_EQ(config.score_overrides.count(""), 0u);
  EXPECT_GT(config.score_overrides_sync.at("").changed_at_ms, first.changed_at_ms);
  EXPECT_TRUE(config.score_overrides_sync.at("").dirty);
  EXPECT_EQ(config.score_overrides.count(account), 0u) << "another account's set is not touched";
}

// The repair tools' reads of one page: two fonts drawing on it, no signs, no handles.
class TwoFontReads final : public bar_fixer::BarFixerReads {
 public:
  std::string reading_hash() const override { return {}; }
  std::string owner() const override { return {}; }
  std::vector<shared::glyph_overrides::UnknownGlyph> unknown_glyphs(std::size_t) const override {
    return glyphs_;
  }
  std::map<std::string, std::vector<shared::glyph_overrides::Box>> font_boxes(std::size_t) const override {
    return boxes_;
  }
  std::vector<shared::glyph_overrides::SystemHandle> system_handles(std::size_t) const override { return {}; }
  std::vector<shared::glyph_overrides::ScoreFont> fonts() const override { return fonts_; }

 private:
  std::vector<shared::glyph_overrides::UnknownGlyph> glyphs_;
  std::map<std::string, std::vector<shared::glyph_overrides::Box>> boxes_{
      {"Emmentaler", {{0.1f, 0.1f, 0.2f, 0.2f}}}, {"Serif", {{0.5f, 0.5f, 0.6f, 0.6f}, {0.7f, 0.7f, 0.8f, 0.8f}}}};
  std::vector<shared::glyph_overrides::ScoreFont> fonts_;
};

TEST(BarFixerFontsMode, ThePageShowsThePickedFontsBoxesElseTheHoveredFonts) {
  struct Case {
    std::optional<std::string> picked, hovered;
    std::size_t boxes;  // 1: Emmentaler's, 2: Serif's, 0: none
  };
  const Case cases[] = {
      {"Emmentaler", "Serif", 1},
      {"Serif", "Emmentaler", 2},
      {std::nullopt, "Serif", 2},
      {"Emmentaler", std::nullopt, 1},
      {std::nullopt, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    bar_fixer::BarFixerState bf;
    bf.mode = 2;
    bf.picked_font = c.picked;
    bf.hovered_font = c.hovered;
    bar_fixer::BarFixerPageInputs in;
    in.tool = tools::ToolType::BarFixer;
    in.reads = std::make_shared<TwoFontReads>();
    const auto page = bar_fixer::bar_fixer_page(bf, in, 0);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->font_boxes.size(), c.boxes) << c.picked.value_or("-") << " / " << c.hovered.value_or("-");
  }
}

}  // namespace
}  // namespace client::ui::chrome
