// The menu over a mark, through the application object in the headless window: a secondary click
// over a stroke opens it, "Delete" removes only that stroke, clicks outside close it, and marks
// the user may not change open nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "client/src/app/app.hpp"
#include "client/src/app/window.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/markup_menu/markup_menu.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/tests/app_documents_state_support.hpp"
#include "client/tests/app_rows_support.hpp"
#include "platform/src/shell/harness.hpp"
#include "tests/support/eventually.hpp"

namespace client::app {
namespace {

namespace sh = platform::shell;

int next_window() {
  static int n = 0;
  return ++n;
}

struct BoardWindow {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("markup_menu_" + std::to_string(::getpid()) + "_" + std::to_string(next_window()));
  sh::Harness h;
  std::unique_ptr<sh::App> holder;
  PdfViewerApp* app = nullptr;

  BoardWindow() {
    std::filesystem::create_directories(dir);
    const auto bytes = std::get<std::vector<uint8_t>>(pdf::generate_blank_pdf({}));
    std::ofstream(dir / "etude.pdf", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    holder = h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(PdfViewerApp::new_sandboxed()); });
    app = static_cast<PdfViewerApp*>(holder.get());
    app->headless = true;
  }
  ~BoardWindow() { std::filesystem::remove_all(dir); }

  bool open_with_strokes(const std::vector<std::pair<std::string, std::string>>& id_author) {
    if (!app->open_file_path(dir / "etude.pdf")) return false;
    documents_test::store_level_strokes(*app, id_author);
    return test_support::eventually([&] {
             h.run_frame(*app);
             const auto rects = documents_test::drawn_page_rects(*app);
             return !rects.empty() && rects[0].width() > 0;
           }) &&
           settle();
  }
  // The opened score first goes to its current page (which scrolls the room above the first page
  // out of view); the clicks aim at the pages once they stand still.
  bool settle() {
    for (int i = 0; i < 20; ++i) {
      const float top = documents_test::drawn_page_rects(*app).at(0).min.y;
      h.run_frame(*app);
      if (!documents_test::scroll_request(*app) && documents_test::drawn_page_rects(*app).at(0).min.y == top)
        return true;
    }
    return false;
  }
  sh::Vec2 on_page(float u, float v) const {
    const auto r = documents_test::drawn_page_rects(*app).at(0);
    return {r.min.x + u * r.width(), r.min.y + v * r.height()};
  }
  void click(sh::Vec2 at, sh::MouseButton button = sh::MouseButton::Primary) {
    h.click(at, button);
    for (int i = 0; i < 3; ++i) h.run_frame(*app);
  }
  std::vector<std::string> stroke_ids() const { return documents_test::stroke_ids(*app); }
  MarkupMenuState& menu() { return *app->markup_menu; }
};

TEST(AppMarkupMenu, DeleteRemovesOnlyTheStrokeUnderTheClick) {
  BoardWindow w;
  const std::string me = w.app->local_participant_name();
  ASSERT_TRUE(w.open_with_strokes({{"upper", me}, {"lower", me}}));
  w.click(w.on_page(0.45f, 0.8f), sh::MouseButton::Secondary);
  EXPECT_FALSE(w.menu().request) << "no mark under the click: no menu";

  w.click(w.on_page(0.45f, 0.4f), sh::MouseButton::Secondary);
  ASSERT_TRUE(w.menu().request);
  EXPECT_EQ(w.menu().request->item.id(), "lower");
  ASSERT_TRUE(frame_testing::selected_id(*w.app));
  EXPECT_EQ(*frame_testing::selected_id(*w.app), "lower") << "the menu's mark is selected";
  EXPECT_EQ(w.menu().layout.items, std::vector<std::string>{"Delete"}) << "a stroke offers only Delete";
  EXPECT_NEAR(w.menu().layout.window.min.x, w.on_page(0.45f, 0.4f).x, 1.0f) << "the menu opens at the pointer";
  EXPECT_NEAR(w.menu().layout.window.min.y, w.on_page(0.45f, 0.4f).y, 1.0f);
  w.click({w.menu().layout.remove.center().x, w.menu().layout.remove.center().y});
  EXPECT_EQ(w.stroke_ids(), std::vector<std::string>{"upper"});
  EXPECT_FALSE(w.menu().request);
  EXPECT_FALSE(frame_testing::selected_id(*w.app));
}

TEST(AppMarkupMenu, AClickMoreThanTwoPointsOutsideClosesIt) {
  BoardWindow w;
  ASSERT_TRUE(w.open_with_strokes({{"only", w.app->local_participant_name()}}));
  w.click(w.on_page(0.45f, 0.2f), sh::MouseButton::Secondary);
  ASSERT_TRUE(w.menu().request);
  // In order: a click just outside keeps the menu, one further out closes it.
  const std::pair<float, bool> cases[] = {{1.0f, true}, {3.0f, false}};
  for (const auto& [outside, stays] : cases) {
    SCOPED_TRACE(outside);
    const theme::Rect r = w.menu().layout.window;
    w.click({r.max.x + outside, r.center().y});
    EXPECT_EQ(w.menu().request.has_value(), stays);
    EXPECT_EQ(w.stroke_ids().size(), 1u) << "closing deletes nothing";
  }
}

// With no tool in hand (as a score opens) a click beside the open menu's mark lets go of the
// mark as any click on empty paper does, but for a click within 2 points of the menu, which keeps
// the menu and so its mark.
TEST(AppMarkupMenu, WithNoToolAClickAwayFromTheMenuLetsGoOfItsMark) {
  BoardWindow w;
  ASSERT_TRUE(w.open_with_strokes({{"only", w.app->local_participant_name()}}));
  w.click(w.on_page(0.45f, 0.2f), sh::MouseButton::Secondary);
  ASSERT_TRUE(w.menu().request);
  ASSERT_TRUE(frame_testing::selected_id(*w.app));
  const std::pair<float, bool> cases[] = {{1.0f, true}, {3.0f, false}};
  for (const auto& [outside, kept] : cases) {
    SCOPED_TRACE(outside);
    const theme::Rect r = w.menu().layout.window;
    w.click({r.max.x + outside, r.center().y});
    EXPECT_EQ(w.menu().request.has_value(), kept);
    EXPECT_EQ(frame_testing::selected_id(*w.app).has_value(), kept);
  }
  // Selected again and its menu closed by a click far away: the next click on empty paper, with
  // no menu open, lets go of it.
  w.click(w.on_page(0.45f, 0.2f), sh::MouseButton::Secondary);
  ASSERT_TRUE(frame_testing::selected_id(*w.app));
  w.menu().request.reset();
  w.click(w.on_page(0.15f, 0.3f));
  EXPECT_FALSE(w.menu().request.has_value());
  EXPECT_FALSE(frame_testing::selected_id(*w.app));
}

// While the rehearsal timeline is shown the marks are looked at as they were: an open menu closes,
// and a secondary click opens none until the timeline is closed again.
TEST(AppMarkupMenu, TheRehearsalTimelineClosesItAndOpensNone) {
  BoardWindow w;
  ASSERT_TRUE(w.open_with_strokes({{"only", w.app->local_participant_name()}}));
  const sh::Vec2 mark = w.on_page(0.45f, 0.2f);
  w.click(mark, sh::MouseButton::Secondary);
  ASSERT_TRUE(w.menu().request);
  auto toggle_timeline = [&w] {
    w.app->commands->push(client::frame::commands::Command::ToggleTimeline);
    for (int i = 0; i < 3; ++i) w.h.run_frame(*w.app);
  };
  toggle_timeline();
  ASSERT_TRUE(w.app->ticks->timeline.open);
  EXPECT_FALSE(w.menu().request) << "the timeline closes the menu";
  w.click(mark, sh::MouseButton::Secondary);
  EXPECT_FALSE(w.menu().request) << "no menu while the timeline is shown";
  toggle_timeline();
  ASSERT_FALSE(w.app->ticks->timeline.open);
  w.click(mark, sh::MouseButton::Secondary);
  EXPECT_TRUE(w.menu().request) << "the menu opens again once the timeline is closed";
  EXPECT_EQ(w.stroke_ids(), std::vector<std::string>{"only"});
}

// Full screen reads the score with less chrome, but the mark under the pointer keeps its menu: an
// open menu stays open across the change, a secondary click in full screen opens one, and its
// "Delete" still works there.
TEST(AppMarkupMenu, FullScreenKeepsItAndOpensOne) {
  BoardWindow w;
  ASSERT_TRUE(w.open_with_strokes({{"only", w.app->local_participant_name()}}));
  w.click(w.on_page(0.45f, 0.2f), sh::MouseButton::Secondary);
  ASSERT_TRUE(w.menu().request);
  auto toggle_full_screen = [&w] {
    w.h.tap_key(sh::Key::F11);
    for (int i = 0; i < 3; ++i) w.h.run_frame(*w.app);
  };
  toggle_full_screen();
  ASSERT_TRUE(w.app->window->fullscreen);
  EXPECT_TRUE(w.menu().request) << "full screen leaves the open menu";
  w.click(w.on_page(0.45f, 0.2f), sh::MouseButton::Secondary);
  ASSERT_TRUE(w.menu().request) << "a secondary click in full screen opens the menu";
  EXPECT_EQ(w.menu().layout.items, (std::vector<std::string>{"Delete"}));
  w.click({w.menu().layout.remove.center().x, w.menu().layout.remove.center().y});
  EXPECT_TRUE(w.stroke_ids().empty()) << "Delete in full screen removes the stroke";
  toggle_full_screen();
}

// The menu belongs to the selection, not to the mark it opened over: it closes when nothing is
// selected any more, and while something is selected its "Delete" removes what is selected now.
TEST(AppMarkupMenu, ItActsOnTheSelectionAndClosesWithoutOne) {
  BoardWindow w;
  const std::string me = w.app->local_participant_name();
  ASSERT_TRUE(w.open_with_strokes({{"upper", me}, {"lower", me}}));
  w.click(w.on_page(0.45f, 0.2f), sh::MouseButton::Secondary);
  ASSERT_EQ(frame_testing::selected_id(*w.app), std::optional<std::string>("upper"));
  const tools::SelectedItem upper = *w.app->board->tools->selection;
  w.click(w.on_page(0.45f, 0.4f), sh::MouseButton::Secondary);
  ASSERT_TRUE(w.menu().request);
  ASSERT_EQ(w.menu().request->item.id(), "lower");
  // The selection moves to the other stroke while the menu is open.
  w.app->board->tools->selection = upper;
  for (int i = 0; i < 2; ++i) w.h.run_frame(*w.app);
  ASSERT_TRUE(w.menu().request) << "a selection that moved keeps the menu";
  w.click({w.menu().layout.remove.center().x, w.menu().layout.remove.center().y});
  EXPECT_EQ(w.stroke_ids(), std::vector<std::string>{"lower"}) << "Delete removes what is selected";

  w.click(w.on_page(0.45f, 0.4f), sh::MouseButton::Secondary);
  ASSERT_TRUE(w.menu().request);
  frame_testing::drop_selection(*w.app);
  w.h.run_frame(*w.app);
  EXPECT_FALSE(w.menu().request) << "nothing selected: no menu";
  EXPECT_EQ(w.stroke_ids(), std::vector<std::string>{"lower"});
}

TEST(AppMarkupMenu, AMarkOfABlockedAuthorOpensNoMenu) {
  BoardWindow w;
  documents_test::set_blocked_users(*w.app, {"bo"});
  ASSERT_TRUE(w.open_with_strokes({{"theirs", "bo"}}));
  w.click(w.on_page(0.45f, 0.2f), sh::MouseButton::Secondary);
  EXPECT_FALSE(w.menu().request);
  EXPECT_EQ(w.stroke_ids(), std::vector<std::string>{"theirs"});
}

}  // namespace
}  // namespace client::app
