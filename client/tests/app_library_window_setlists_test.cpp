// The score library window's setlists, inspector and folders through the application object in the
// headless window: a setlist made, filled and played, the cards' menu adding to a setlist, the
// inspector storing only what the user edited, and folders made, chosen and played. The window's
// list, cards and new-library form are tested in app_library_window_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/src/platform_words.hpp"
#include "client/src/app/tip_ledger.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/ui/chrome/islands.hpp"
#include "client/src/ui/menu/menus.hpp"
#include "client/src/ui/rails.hpp"
#include "client/src/start_page/start_step.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/controls.hpp"
#include "imgui_internal.h"
#include "client/tests/app_library_window_support.hpp"
#include "client/tests/blend_count.hpp"
#include "client/tests/frame_board_support.hpp"
#include "tests/support/run_tool.hpp"

namespace client::app::documents_test {
namespace {

namespace lib = shared::library;

TEST_F(AppLibraryWindowTest, ASetlistIsMadeFilledAndPlayedAndARemovalIsAskedFirst) {
  const fs::path piece = add_score("Etude");
  const std::string id = manifest().scores.at(0).id;
  frames();
  click(w().layout.categories.at(static_cast<std::size_t>(library::LibraryCategory::Setlists)));
  ASSERT_EQ(w().runtime.ui.category, library::LibraryCategory::Setlists);
  w().runtime.ui.new_setlist_name = "  Sunday Gig ";
  frames();
  click(w().layout.create_setlist);
  ASSERT_EQ(manifest().setlists.size(), 1u);
  EXPECT_EQ(manifest().setlists[0].name, "Sunday Gig");
  EXPECT_EQ(w().runtime.ui.selected_setlist, manifest().setlists[0].id) << "the new setlist is the one chosen";

  click(w().layout.categories.at(static_cast<std::size_t>(library::LibraryCategory::AllScores)));
  for (int twice = 0; twice < 2; ++twice) {
    card_menu(id);
    const theme::Rect submenu = button_of(w().layout.score_menu, "Add to setlist");
    h.move_pointer({submenu.center().x, submenu.center().y});
    frames(8);
    click(button_of(w().layout.menu_setlists, manifest().setlists[0].id));
  }
  ASSERT_EQ(manifest().setlists[0].items.size(), 1u) << "a score goes into a setlist once";
  EXPECT_EQ(manifest().setlists[0].items[0].score_id, id);
  EXPECT_EQ(manifest().setlists[0].items[0].sequence, 0u);

  play_setlist(manifest().setlists[0].id);
  ASSERT_TRUE(frames_until([&] { return std::holds_alternative<mode::LocalDocument>(app->mode); }));
  EXPECT_EQ(app->document_path(), piece);
  EXPECT_TRUE(w().runtime.playback.has_value());

  app->close_to_dashboard();
  frames();
  library_window::show(*app->library);  // the start page grew by the score just opened
  frames();
  click(w().layout.categories.at(static_cast<std::size_t>(library::LibraryCategory::AllScores)));
  card_menu(id, "Remove from library\u2026");
  EXPECT_EQ(manifest().scores.size(), 1u) << "nothing goes before the question is answered";
  const std::string question = "Remove \u201c" + manifest().scores[0].title +
                               "\u201d from library? Annotations and local files on disk will not be deleted.";
  EXPECT_NE(std::find(w().layout.texts.begin(), w().layout.texts.end(), question), w().layout.texts.end());
  click(w().layout.cancel_delete);
  EXPECT_EQ(manifest().scores.size(), 1u);
  card_menu(id, "Remove from library\u2026");
  click(w().layout.confirm_delete);
  EXPECT_TRUE(manifest().scores.empty());
  EXPECT_TRUE(fs::exists(piece)) << "the file on disk stays";
}

TEST_F(AppLibraryWindowTest, ASetlistIsDeletedAtOnceFromItsViewAndItsScoresStay) {
  const std::string list = recital_of_two();
  frames();
  click(w().layout.categories.at(static_cast<std::size_t>(library::LibraryCategory::Setlists)));
  w().runtime.ui.selected_setlist = list;
  frames();
  click(w().layout.delete_setlist);
  EXPECT_TRUE(manifest().setlists.empty());
  EXPECT_EQ(manifest().scores.size(), 2u);
}

// The order changed in the setlist view is what the library's file holds, as Python's json reads it.
TEST_F(AppLibraryWindowTest, ASetlistReorderedInItsViewIsStoredInThatOrder) {
  const std::string list = recital_of_two();
  const std::string first = manifest().scores[0].id, second = manifest().scores[1].id;
  frames();
  click(w().layout.categories.at(static_cast<std::size_t>(library::LibraryCategory::Setlists)));
  w().runtime.ui.selected_setlist = list;
  frames();
  click(button_of(w().layout.setlist_controls, "down:0"));
  const std::string key = manifest().user_key;
  holder.reset();  // the library writes its last change as the program ends
  app = nullptr;
  const auto py = test_support::run_tool(
      {"python3", "-c",
       "import sys, json\nm = json.load(open(sys.argv[1]))\n"
       "items = sorted(m['setlists'][0]['items'], key=lambda i: i['sequence'])\n"
       "print(' '.join(i['score_id'] for i in items))",
       (session->dir() / "libraries" / key / "library.json").string()});
  ASSERT_TRUE(py.ok()) << py.err;
  EXPECT_EQ(py.out, second + " " + first + "\n");
}

// A title far longer than the row is cut short before the row's controls, which stay at the
// right end as on a row of a short title.
TEST_F(AppLibraryWindowTest, ALongTitleInASetlistRowLeavesItsControlsInPlace) {
  const std::string list = recital_of_two();
  lib::ScoreRecord edited = manifest().scores[0];
  edited.title = "Variations on a theme " + std::string(300, 'W');
  ASSERT_TRUE(library_calls::manager(*app)->replace_score(edited));
  frames();
  click(w().layout.categories.at(static_cast<std::size_t>(library::LibraryCategory::Setlists)));
  w().runtime.ui.selected_setlist = list;
  frames();
  const theme::Rect first = button_of(w().layout.setlist_controls, "remove:0"),
                    second = button_of(w().layout.setlist_controls, "remove:1");
  ASSERT_GT(first.width(), 0);
  ASSERT_GT(second.width(), 0);
  EXPECT_NEAR(first.min.x, second.min.x, 0.5f) << "the long title pushed its row's controls aside";
  EXPECT_LE(first.max.x, w().layout.window.max.x);
}

// A step forward from the last page of a setlist's score, by the page key or the pedal, goes on
// to the next score; a step forward from the last score's last page stays there.
TEST_F(AppLibraryWindowTest, AStepPastTheLastPageOfASetlistsScoreOpensTheNextScore) {
  struct Case {
    const char* name;
    sh::Key key;
    sh::Modifiers mods;
  };
  sh::Modifiers command;
  command.ctrl = true;
  const Case cases[] = {{"the page key", sh::Key::ArrowRight, command}, {"the pedal", sh::Key::PageDown, {}}};
  const std::string list = recital_of_two();
  const fs::path opens_first = manifest().scores[0].file_path, opens_second = manifest().scores[1].file_path;
  app->history->config.pedal.enabled = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    library_window::show(*app->library);
    frames();
    play_setlist(list);
    ASSERT_TRUE(frames_until([&] { return app->document_path() == opens_first; }));
    ASSERT_TRUE(run_until_pages(h, *app));
    board::turn_to_page(*app->board, app->board->pages.page_count() - 1);
    frames();
    h.tap_key(c.key, c.mods);
    ASSERT_TRUE(frames_until([&] { return app->document_path() == opens_second; }));
    ASSERT_TRUE(run_until_pages(h, *app));
    board::turn_to_page(*app->board, app->board->pages.page_count() - 1);
    frames();
    // The pedal ignores a second press within its debounce.
    for (int i = 0; i < 40; ++i) h.run_frame(*app);
    h.tap_key(c.key, c.mods);
    frames(8);
    EXPECT_EQ(app->document_path(), opens_second) << "the last score has no next";
    app->close_to_dashboard();
    frames();
  }
}

// A request for the setlist's next stop lasts one frame: taken with a next stop it opens that score;
// at the last stop, or with no setlist playing, it is dropped and does not wait for a later one.
TEST_F(AppLibraryWindowTest, ARequestForTheSetlistsNextStopLastsOneFrame) {
  const std::string list = recital_of_two();
  const fs::path opens_first = manifest().scores[0].file_path, opens_second = manifest().scores[1].file_path;
  library_window::show(*app->library);
  frames();
  play_setlist(list);
  ASSERT_TRUE(frames_until([&] { return app->document_path() == opens_first; }));
  auto& runtime = app->library->runtime;
  runtime.advance_requested = true;
  frames(1);
  EXPECT_FALSE(runtime.advance_requested);
  ASSERT_TRUE(runtime.playback.has_value());
  EXPECT_EQ(runtime.playback->index, 1u);
  ASSERT_TRUE(frames_until([&] { return app->document_path() == opens_second; }));

  runtime.advance_requested = true;
  frames(1);
  EXPECT_FALSE(runtime.advance_requested) << "the last stop has no next";
  ASSERT_TRUE(runtime.playback.has_value());
  EXPECT_EQ(runtime.playback->index, 1u);

  runtime.playback.reset();
  runtime.advance_requested = true;
  frames(1);
  EXPECT_FALSE(runtime.advance_requested) << "no setlist plays";
  app->close_to_dashboard();
  frames();
  library_window::show(*app->library);
  frames();
  play_setlist(list);
  ASSERT_TRUE(frames_until([&] { return app->document_path() == opens_first; }));
  frames(4);
  EXPECT_EQ(app->document_path(), opens_first) << "a dropped request does not move a setlist started later";
  EXPECT_EQ(runtime.playback->index, 0u);
  app->close_to_dashboard();
  frames();
}

TEST_F(AppLibraryWindowTest, APlayedSetlistsControlsOnTheBoardStepThroughItsScoresAndEndIt) {
  const std::string list = recital_of_two();
  ASSERT_EQ(manifest().scores.size(), 2u);
  // A next title as long as the controls show (it is cut at 200 points).
  lib::ScoreRecord second = manifest().scores[1];
  second.title = "Sonata for Violin and Piano in A major, second movement";
  ASSERT_TRUE(library_calls::manager(*app)->replace_score(second));
  const fs::path opens_first = manifest().scores[0].file_path, opens_second = manifest().scores[1].file_path;
  frames();
  play_setlist(list);
  ASSERT_TRUE(frames_until([&] { return std::holds_alternative<mode::LocalDocument>(app->mode); }));
  ASSERT_EQ(app->document_path(), opens_first);
  ASSERT_TRUE(run_until_pages(h, *app));
  frames();
  // The controls sit in the page pill; the theme's buttons are known by their ids there.
  auto button = [&](std::string_view label) { return drawn_button("page_pill", label); };
  auto press = [&](std::string_view label) {
    const sh::DrawnItem* b = button(label);
    if (!b) return false;
    h.click({(b->rect.min_x + b->rect.max_x) / 2, (b->rect.min_y + b->rect.max_y) / 2});
    frames();
    return true;
  };
  // At the first stop: no way back, the next score named. The controls, the widest they are, keep
  // clear of the "Local" pill at the board's other corner (the harness's window is 800 points).
  frames();
  const auto page_pill = ui::chrome::rect_of(ImGui::GetCurrentContext(), "page_pill");
  const auto room_pill = ui::chrome::rect_of(ImGui::GetCurrentContext(), "room_pill");
  ASSERT_TRUE(page_pill && room_pill);
  EXPECT_LT(page_pill->max.x, room_pill->min.x) << "the setlist's controls run under the room pill";
  EXPECT_NE(button("Next score"), nullptr);
  EXPECT_NE(button("End setlist"), nullptr);
  // The page pill holds them at the board's corner: no floating pill over it, tip bar or none.
  for (const bool tips : {true, false}) {
    app->rails->tip_bar_shown = tips;
    frames();
    const auto floating = frame_testing::label_id("setlist_pill", "End setlist");
    EXPECT_TRUE(std::none_of(h.last_items().begin(), h.last_items().end(),
                             [&](const sh::DrawnItem& item) { return item.id == floating; }))
        << "tip bar shown " << tips;
  }
  ASSERT_TRUE(press("Previous score"));
  EXPECT_EQ(app->document_path(), opens_first) << "there is no stop before the first";

  ASSERT_TRUE(press("Next score"));
  ASSERT_TRUE(frames_until([&] { return app->document_path() == opens_second; }));
  ASSERT_TRUE(run_until_pages(h, *app));
  frames();
  EXPECT_EQ(button("Next score"), nullptr) << "the last stop has no next";
  ASSERT_TRUE(press("Previous score"));
  ASSERT_TRUE(frames_until([&] { return app->document_path() == opens_first; }));
  ASSERT_TRUE(run_until_pages(h, *app));
  frames();

  ASSERT_TRUE(press("End setlist"));
  EXPECT_FALSE(w().runtime.playback.has_value());
  EXPECT_EQ(app->document_path(), opens_first) << "the score stays open";
  EXPECT_EQ(button("End setlist"), nullptr);
}

// The controls are the board's: back on the dashboard a setlist still playing draws none of them.
TEST_F(AppLibraryWindowTest, OnTheDashboardAPlayingSetlistsControlsDrawNothing) {
  const std::string list = recital_of_two();
  frames();
  play_setlist(list);
  ASSERT_TRUE(frames_until([&] { return std::holds_alternative<mode::LocalDocument>(app->mode); }));
  ASSERT_TRUE(run_until_pages(h, *app));
  frames();
  ASSERT_NE(ui::chrome::rect_of(ImGui::GetCurrentContext(), "page_pill"), std::nullopt);
  app->close_to_dashboard();
  frames();
  ASSERT_TRUE(w().runtime.playback.has_value()) << "closing the score does not end the setlist";
  EXPECT_FALSE(app->render_setlist_controls(ImGui::GetForegroundDrawList(), ImGui::GetCurrentContext()));
  EXPECT_TRUE(w().runtime.playback.has_value());
}

TEST_F(AppLibraryWindowTest, WithTheBottomBarHiddenASetlistsControlsFloatAtTheBoardsCorner) {
  const std::string list = recital_of_two();
  ASSERT_EQ(manifest().scores.size(), 2u);
  const fs::path opens_second = manifest().scores[1].file_path;
  app->history->config.show_bottom_bar = false;
  frames();
  play_setlist(list);
  ASSERT_TRUE(frames_until([&] { return std::holds_alternative<mode::LocalDocument>(app->mode); }));
  ASSERT_TRUE(run_until_pages(h, *app));
  frames();
  auto button = [&](const char* window, std::string_view label) { return drawn_button(window, label); };
  EXPECT_EQ(button("page_pill", "Next score"), nullptr) << "no bottom bar";
  // The tip bar open at the board's foot hides the floating pill; closed, the pill shows.
  ASSERT_TRUE(app->rails);
  app->rails->tip_bar_shown = true;
  frames();
  ASSERT_TRUE(::client::app::tip_ledger::tip_bar_open_here(app->history->config, app->rails.get()));
  EXPECT_EQ(button("setlist_pill", "Next score"), nullptr) << "the tip bar is open";
  app->rails->tip_bar_shown = false;
  frames();
  ASSERT_FALSE(::client::app::tip_ledger::tip_bar_open_here(app->history->config, app->rails.get()));
  const sh::DrawnItem* next = button("setlist_pill", "Next score");
  ASSERT_NE(next, nullptr) << "the floating pill";
  // The harness's window is 800 by 600 points.
  EXPECT_GT(next->rect.max_y, 600 - 16 - 30) << "at the bottom of the board";
  EXPECT_LT(next->rect.min_x, 400) << "on its left";
  // The pill is the theme's modal frame: its outline in the frame's colour, and its softened
  // shadow on its own list (on the list beneath every window the board's pages would cover it).
  const ImGuiWindow* pill = ImGui::FindWindowByName("setlist_pill");
  ASSERT_NE(pill, nullptr);
  // The outline, rgba(75, 40, 7, 60) in SonataGold, adds light: it is drawn with its stored bytes on
  // the premultiplied blend, never as the toolkit's window border (which would clamp it).
  const theme::Color32 o = theme::modal_frame_for(theme::active_theme()).outline.color;
  ASSERT_TRUE(theme::adds_light(o));
  const auto on_pill = [&](ImVec2 p) {
    return p.x >= pill->Pos.x - 1 && p.y >= pill->Pos.y - 1 && p.x <= pill->Pos.x + pill->Size.x + 1 &&
           p.y <= pill->Pos.y + pill->Size.y + 1;
  };
  const auto outline = ::client::testing::count_by_blend(ImGui::GetDrawData(), IM_COL32(o.r, o.g, o.b, o.a), on_pill);
  EXPECT_GT(outline.premultiplied, 4) << "the modal frame's outline";
  EXPECT_EQ(outline.plain, 0);
  const auto clamped = ::client::testing::count_by_blend(ImGui::GetDrawData(), theme::to_toolkit(o), on_pill);
  EXPECT_EQ(clamped.plain + clamped.premultiplied, 0) << "no window border in the clamped colour";
  int shadow_below = 0;
  for (const ImDrawVert& v : pill->DrawList->VtxBuffer) {
    const bool black = (v.col & ~IM_COL32_A_MASK) == 0 && (v.col & IM_COL32_A_MASK) != 0;
    if (black && v.pos.y > pill->Pos.y + pill->Size.y + 1) ++shadow_below;
  }
  EXPECT_GT(shadow_below, 0) << "the shadow under the pill, on its own list";
  // Its wash keeps the accent's stored bytes at alpha 30, a tint that adds the accent's light: it is
  // drawn with those bytes on the premultiplied blend (handed over as unmultiplied, the toolkit
  // would take 30/255 of them again).
  {
    const theme::Color32 a = theme::tokens().accent;
    const auto wash = ::client::testing::count_by_blend(ImGui::GetDrawData(), IM_COL32(a.r, a.g, a.b, 30));
    EXPECT_GT(wash.premultiplied, 0) << "the wash on the premultiplied blend";
    EXPECT_EQ(wash.plain, 0);
  }
  h.click({(next->rect.min_x + next->rect.max_x) / 2, (next->rect.min_y + next->rect.max_y) / 2});
  ASSERT_TRUE(frames_until([&] { return app->document_path() == opens_second; }));
  ASSERT_TRUE(run_until_pages(h, *app));
  frames();
  const sh::DrawnItem* end = button("setlist_pill", "End setlist");
  ASSERT_NE(end, nullptr);
  h.click({(end->rect.min_x + end->rect.max_x) / 2, (end->rect.min_y + end->rect.max_y) / 2});
  frames();
  EXPECT_FALSE(w().runtime.playback.has_value());
  EXPECT_EQ(button("setlist_pill", "End setlist"), nullptr) << "gone with the setlist";
}

TEST_F(AppLibraryWindowTest, SavingAScoresMarksWithCtrlSMarksItAnnotatedInTheLibrary) {
  add_score("Nocturne");
  const std::string id = id_of("Nocturne");
  ASSERT_FALSE(manifest().score(id)->annotated);
  frames();
  click(w().layout.categories.at(static_cast<std::size_t>(library::LibraryCategory::AllScores)));
  card_menu(id, "Open score");
  ASSERT_TRUE(frames_until([&] { return std::holds_alternative<mode::LocalDocument>(app->mode); }));
  ASSERT_TRUE(run_until_pages(h, *app));
  frame_testing::put_stroke(*app, 0, "s1");
  sh::Modifiers ctrl;
  ctrl.ctrl = true;
  ctrl.command = true;
  h.tap_key(sh::Key::S, ctrl);
  frames(4);
  ASSERT_TRUE(fs::exists(docs.path() / "Nocturne.zorv"));
  EXPECT_TRUE(manifest().score(id)->annotated) << "the library knows the score has marks";
}

TEST_F(AppLibraryWindowTest, TheCardsMenuAddsToASetlistAsksBeforeRemovingAndOpensTheScore) {
  const fs::path piece = add_score("Etude");
  const std::string id = manifest().scores.at(0).id;
  const std::string setlist = library_calls::manager(*app)->create_setlist("Sunday Gig");
  frames();
  click(w().layout.categories.at(static_cast<std::size_t>(library::LibraryCategory::AllScores)));
  auto open_menu = [&] { card_menu(id); };
  auto labels = [&] {
    std::vector<std::string> out;
    for (const auto& [label, rect] : w().layout.score_menu) out.push_back(label);
    return out;
  };
  open_menu();
  // Signed out, so no Copy to Room; one setlist, so its submenu.
  EXPECT_EQ(labels(), (std::vector<std::string>{"Open score", "Info\u2026", "Add to setlist",
                                                TESSALINE_SHOW_IN_FILE_MANAGER,
                                                "Export to forScore (CSV)\u2026", "Remove from library\u2026"}));
  const theme::Rect submenu = button_of(w().layout.score_menu, "Add to setlist");
  h.move_pointer({submenu.center().x, submenu.center().y});
  frames(8);
  ASSERT_EQ(w().layout.menu_setlists.size(), 1u) << "hovering the entry opens the submenu";
  click(button_of(w().layout.menu_setlists, setlist));
  ASSERT_EQ(manifest().setlists.at(0).items.size(), 1u);
  EXPECT_EQ(manifest().setlists[0].items[0].score_id, id);
  EXPECT_TRUE(w().layout.score_menu.empty()) << "choosing a setlist closes the whole menu";

  // Escape closes the menu, and so does scrolling the list under it.
  open_menu();
  ASSERT_FALSE(w().layout.score_menu.empty());
  h.tap_key(sh::Key::Escape);
  frames();
  EXPECT_TRUE(w().layout.score_menu.empty()) << "Escape closes the menu";
  open_menu();
  ASSERT_FALSE(w().layout.score_menu.empty());
  h.scroll({0, -3});
  frames();
  EXPECT_TRUE(w().layout.score_menu.empty()) << "the menu does not stay put while the list scrolls";

  open_menu();
  click(button_of(w().layout.score_menu, "Info\u2026"));
  ASSERT_TRUE(w().runtime.ui.inspector.has_value());
  EXPECT_EQ(w().runtime.ui.inspector->score_id, id);
  w().runtime.ui.inspector.reset();
  frames();

  open_menu();
  click(button_of(w().layout.score_menu, "Remove from library\u2026"));
  const std::string question = "Remove \u201c" + manifest().scores[0].title +
                               "\u201d from library? Annotations and local files on disk will not be deleted.";
  EXPECT_NE(std::find(w().layout.texts.begin(), w().layout.texts.end(), question), w().layout.texts.end());
  click(w().layout.cancel_delete);
  EXPECT_EQ(manifest().scores.size(), 1u);

  open_menu();
  click(button_of(w().layout.score_menu, "Open score"));
  ASSERT_TRUE(frames_until([&] { return std::holds_alternative<mode::LocalDocument>(app->mode); }));
  EXPECT_EQ(app->document_path(), piece);
}

// The table view's rows take the secondary click as the cards do: the score's menu opens at
// the pointer, on the title or anywhere else on the row.
TEST_F(AppLibraryWindowTest, TheTablesRowsOpenTheScoresMenu) {
  const fs::path piece = add_score("Etude");
  const std::string id = manifest().scores.at(0).id;
  frames();
  w().runtime.ui.layout = library::ScoreLayout::Table;
  frames(2);
  const theme::Rect title = button_of(w().layout.table_titles, id);
  ASSERT_GT(title.width(), 0) << "the row is drawn";
  for (const float x : {title.center().x, title.max.x + 120}) {
    SCOPED_TRACE(x);
    h.click({x, title.center().y}, sh::MouseButton::Secondary);
    frames();
    ASSERT_FALSE(w().layout.score_menu.empty()) << "the secondary click opens the score's menu";
    EXPECT_EQ(w().layout.score_menu.front().first, "Open score");
    frames(2);
  }
  h.click({title.center().x, title.center().y}, sh::MouseButton::Secondary);
  frames();
  click(button_of(w().layout.score_menu, "Open score"));
  ASSERT_TRUE(frames_until([&] { return std::holds_alternative<mode::LocalDocument>(app->mode); }));
  EXPECT_EQ(app->document_path(), piece);
}

TEST_F(AppLibraryWindowTest, TheInspectorStoresOnlyWhatTheUserEditedAndConfirmsAndRemoves) {
  add_score("Sonata");
  const std::string id = manifest().scores.at(0).id;
  const std::string title = manifest().scores[0].title;
  // Read from the file and the catalogue: the inspector offers to confirm it.
  library_calls::manager(*app)->manifest_mut().score_mut(id)->confidence = lib::MetadataConfidence::Inferred;
  frames();
  click(button_of(w().layout.details, id));
  ASSERT_TRUE(w().runtime.ui.inspector.has_value());
  ASSERT_GT(w().layout.inspector.width(), 0);
  // Confirming changes the confidence alone, and only in the edited copy until it is stored.
  click(w().layout.inspector_confirm);
  EXPECT_EQ(manifest().score(id)->confidence, lib::MetadataConfidence::UserVerified);
  EXPECT_EQ(manifest().score(id)->title, title);
  EXPECT_EQ(w().layout.inspector_confirm.width(), 0) << "confirmed: the offer goes";
  // Meanwhile the score is opened elsewhere: the inspector's copy does not know, and raises no
  // edit for it.
  library_calls::manager(*app)->manifest_mut().score_mut(id)->last_opened = 1234;
  library_calls::manager(*app)->manifest_mut().score_mut(id)->confidence = lib::MetadataConfidence::Inferred;
  frames();
  EXPECT_EQ(manifest().score(id)->confidence, lib::MetadataConfidence::Inferred) << "a rescan's answer stays";
  click(w().layout.inspector_title);
  h.key(sh::Key::End, true);
  frames(1);
  h.key(sh::Key::End, false);
  frames(1);
  h.text(" II");
  frames();
  EXPECT_EQ(manifest().score(id)->title, title + " II") << "each change is stored as it is made";
  EXPECT_EQ(manifest().score(id)->last_opened, 1234u) << "what changed in the background stays";

  // The third star, then the second difficulty chip; the third star again clears the rating.
  click(w().layout.inspector_stars.at(2));
  EXPECT_EQ(manifest().score(id)->rating, 3);
  click(w().layout.inspector_difficulty.at(1));
  EXPECT_EQ(manifest().score(id)->difficulty, 2);
  click(w().layout.inspector_stars.at(2));
  EXPECT_EQ(manifest().score(id)->rating, 0);
  const std::string on_disk = "On disk " + manifest().score(id)->file_path;
  EXPECT_NE(std::find(w().layout.texts.begin(), w().layout.texts.end(), on_disk), w().layout.texts.end());
  click(w().layout.inspector_remove);
  EXPECT_EQ(manifest().scores.size(), 1u) << "removing asks first";
  click(w().layout.inspector_remove_confirm);
  EXPECT_TRUE(manifest().scores.empty());
  EXPECT_FALSE(w().runtime.ui.inspector.has_value());
}

// A start page waits for its page whatever the window shows meanwhile: on the start page, with no
// pages, it stays; once a score with that page is open it is turned to and let go.
TEST_F(AppLibraryWindowTest, AStartPageWaitsOnTheStartPageForTheScoresPages) {
  const fs::path piece = add_score("Partita");
  ASSERT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));
  w().runtime.pending_page = 1;
  frames();
  EXPECT_EQ(w().runtime.pending_page, std::optional<std::uint64_t>(1)) << "kept while the start page shows";
  ASSERT_TRUE(app->open_file_path(piece));
  ASSERT_TRUE(run_until_pages(h, *app));
  EXPECT_TRUE(frames_until([&] { return library_window_testing::board_page(*app) == 1u; }));
  EXPECT_FALSE(w().runtime.pending_page.has_value());
}

TEST_F(AppLibraryWindowTest, FoldersAreMadeChosenAndPlayedAndABookmarkOpensAtItsPage) {
  const fs::path piece = add_score("Suite");
  const std::string id = manifest().scores.at(0).id;
  frames();
  click(w().layout.categories.at(static_cast<std::size_t>(library::LibraryCategory::Folders)));
  w().runtime.ui.new_folder_name = " Recitals ";
  frames();
  click(w().layout.create_folder);
  ASSERT_EQ(manifest().virtual_folders, std::vector<std::string>{"Recitals"});
  click(button_of(w().layout.folders, "Recitals"));
  EXPECT_EQ(w().runtime.ui.selected_folder, "Recitals");
  EXPECT_TRUE(w().runtime.ui.filter.folder_path.has_value()) << "the list is scoped to the folder";
  const theme::Rect row = button_of(w().layout.folders, "Recitals");
  h.click({row.center().x, row.center().y}, sh::MouseButton::Secondary);
  frames();
  click(button_of(w().layout.folder_menu, "Play Folder as Setlist"));
  EXPECT_TRUE(toasted("Nothing to play: there are no scores in that folder."));
  EXPECT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));

  library_calls::manager(*app)->manifest_mut().score_mut(id)->bookmarks.push_back({"bm_1", "Sarabande", 2});
  click(w().layout.categories.at(static_cast<std::size_t>(library::LibraryCategory::Bookmarks)));
  EXPECT_FALSE(w().runtime.ui.selected_folder) << "leaving Folders drops the folder";
  click(button_of(w().layout.bookmarks, "bm_1"));
  ASSERT_TRUE(frames_until([&] { return std::holds_alternative<mode::LocalDocument>(app->mode); }));
  EXPECT_EQ(app->document_path(), piece);
  ASSERT_TRUE(run_until_pages(h, *app));
  EXPECT_TRUE(frames_until([&] { return library_window_testing::board_page(*app) == 2u; })) << "the bookmark's page is shown";
  EXPECT_FALSE(w().runtime.pending_page.has_value());

  // A start page beyond the score's pages is not turned to its last page: it stays waiting; one
  // the score has is turned to and let go.
  const std::size_t pages = app->board->pages.page_count();
  ASSERT_GT(pages, 1u);
  w().runtime.pending_page = pages + 3;
  frames();
  EXPECT_EQ(w().runtime.pending_page, std::optional<std::uint64_t>(pages + 3));
  EXPECT_EQ(library_window_testing::board_page(*app), 2u) << "the page shown stays";
  // Taken, it is the current page at once: the steps after the library's see it, before the
  // board's scroll lands.
  std::optional<std::size_t> seen;
  w().runtime.pending_page = 0;
  library_window_testing::run_frame_probing(h, *app,
                                            {{"library polls", [&] { seen = library_window_testing::board_page(*app); }}});
  EXPECT_EQ(seen, std::optional<std::size_t>(0u));
  EXPECT_TRUE(frames_until([&] { return library_window_testing::board_page(*app) == 0u; }));
  EXPECT_FALSE(w().runtime.pending_page.has_value());
}

}  // namespace
}  // namespace client::app::documents_test
