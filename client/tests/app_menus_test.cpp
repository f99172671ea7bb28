// The menus' choices and the chrome's chords carried out on the running application.
#include <gtest/gtest.h>

#include "client/src/ui/chrome/menus.hpp"
#include "client/src/tools/tool_type.hpp"
#include "client/tests/app_bar_fixer_support.hpp"
#include "client/tests/app_documents_state_support.hpp"
#include "client/tests/app_documents_support.hpp"
#include "client/tests/app_instrument_marks_support.hpp"

namespace client::app::documents_test {
namespace {

using ui::chrome::MenuAction;

// Builds a row by hand instead of looking it up in a menu, so a choice can be tried in a state
// picked by the test, such as a search row that is disabled.
ui::chrome::MenuRow row_of(MenuAction action, std::string_view tool = {}, bool enabled = true) {
  ui::chrome::MenuRow row;
  row.action = action;
  row.tool = tool;
  row.enabled = enabled;
  return row;
}

bool has_call(const PdfViewerApp& app, commands::Command c) { return has_deferred_call(app, c); }

// Every case starts the application anew, with one stroke drawn and no tool in hand, so a case
// does not rest on what an earlier choice did to the application.
TEST_F(AppDocumentsTest, EachMenuChoiceActsOnTheApplication) {
  struct Case {
    const char* what;
    ui::chrome::MenuRow row;
    // For an enabled row this has to be false before the choice, so it must describe a change and
    // not something that holds from the start.
    std::function<bool(const PdfViewerApp&)> done;
  };
  const fs::path sidecar_file = docs / "score.zorv";
  const std::vector<Case> cases = {
      {"search", row_of(MenuAction::SearchPdf), [](const PdfViewerApp& a) { return search_open(a); }},
      {"tool", row_of(MenuAction::ChooseTool, tools::tool_name(tools::ToolType::Eraser)),
       [](const PdfViewerApp& a) { return instrument_testing::current_tool(a) == tools::ToolType::Eraser; }},
      {"save", row_of(MenuAction::Save),
       [&](const PdfViewerApp& a) {
         // The file is removed before each case, so its presence here comes from this save; the
         // toast shows that the user was told.
         return fs::exists(sidecar_file) && !toasts(a).empty() && toasts(a).back() == "Saved annotations (.zorv)";
       }},
      {"undo", row_of(MenuAction::Undo), [](const PdfViewerApp& a) { return strokes_in(a) == 0; }},
      {"score export is taken up", row_of(MenuAction::ExportScore),
       [](const PdfViewerApp& a) { return !has_call(a, commands::Command::ExportScore) && score_export_taken_up(a); }},
      {"a disabled row does nothing", row_of(MenuAction::SearchPdf, {}, false),
       [](const PdfViewerApp& a) { return !search_open(a); }},
      // Last: the board's scroll lives in the toolkit context the cases share, so a case after
      // this one would find page 0 scrolled away.
      {"next page", row_of(MenuAction::NextPage), [](const PdfViewerApp& a) { return current_page(a) == 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    // The overload with an error code does not throw, and its result is ignored: in most cases
    // there is no file to remove.
    fs::remove(sidecar_file, ec);
    sh::Harness& h = shared_harness();
    PdfViewerApp* app = start(h, {score().string()});
    ASSERT_TRUE(run_until_pages(h, *app));
    h.run_frame(*app);
    draw_line(h, *app, 0.3f);
    ASSERT_EQ(strokes_in(*app), 1u);
    // Without this the Eraser case could begin with the Eraser in hand, and choosing the tool in
    // hand puts it away.
    instrument_testing::set_current_tool(*app, tools::ToolType::None);
    // The disabled row is exempt because its condition, search closed, is true before the choice
    // as well as after it.
    ASSERT_FALSE(c.done(*app) && c.row.enabled) << "already so before the choice";
    pick(*app, c.row);
    // A fixed number of frames, because a choice may be carried out in a later frame than the one
    // it was made in.
    for (int i = 0; i < 12; ++i) h.run_frame(*app);
    EXPECT_TRUE(c.done(*app));
  }
}

// The Tools menu's row for a tool, as the menu draws it with the tool now in hand.
ui::chrome::MenuRow tools_row(const PdfViewerApp& app, tools::ToolType tool) {
  ui::chrome::MenuContext ctx;
  // With no tool in hand the context's tool is left unset rather than given the name of the empty
  // choice.
  if (const tools::ToolType now = instrument_testing::current_tool(app); now != tools::ToolType::None)
    ctx.current_tool = std::string(tools::tool_name(now));
  for (const ui::chrome::MenuRow& r : ui::chrome::tools_menu(ctx))
    if (r.action == MenuAction::ChooseTool && r.tool == tools::tool_name(tool)) return r;
  // Records the failure and goes on with a default row, since a function that returns a value
  // cannot use a fatal assertion.
  ADD_FAILURE() << "no Tools row for " << tools::tool_name(tool);
  return {};
}

TEST_F(AppDocumentsTest, ChoosingTheToolInHandFromTheToolsMenuPutsItAway) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  instrument_testing::set_current_tool(*app, tools::ToolType::None);
  h.run_frame(*app);
  struct Step {
    tools::ToolType chosen;
    // What is in hand after the choice. The steps share one application, so each begins with the
    // tool the step before it left.
    tools::ToolType in_hand;
  };
  // Pencil, Pencil again, Pencil a third time, then the Eraser over it and the Eraser again.
  const Step steps[] = {{tools::ToolType::Pen, tools::ToolType::Pen},
                        {tools::ToolType::Pen, tools::ToolType::None},
                        {tools::ToolType::Pen, tools::ToolType::Pen},
                        {tools::ToolType::Eraser, tools::ToolType::Eraser},
                        {tools::ToolType::Eraser, tools::ToolType::None}};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    // Looked up again at every step, because the row is built for the tool in hand and that has
    // just changed.
    pick(*app, tools_row(*app, steps[i].chosen));
    for (int k = 0; k < 4; ++k) h.run_frame(*app);
    EXPECT_EQ(instrument_testing::current_tool(*app), steps[i].in_hand);
  }
}

TEST_F(AppDocumentsTest, EditSearchOpensTheBarAndNeverClosesIt) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frame(*app);
  // The first round starts with the bar closed and the second with it open; a choice that merely
  // toggled the bar would fail the second.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    pick(*app, row_of(MenuAction::SearchPdf));
    for (int k = 0; k < 4; ++k) h.run_frame(*app);
    EXPECT_TRUE(search_open(*app)) << "the bar is open after Edit > Search, whether it was open or not";
  }
  // Ctrl+F still closes it.
  h.tap_key(sh::Key::F, ctrl(false));
  // Starts from the bar the second round left open, so the key is seen to close what the menu only
  // opens.
  h.run_frames_until_idle(*app, 4);
  EXPECT_FALSE(search_open(*app));
}

TEST_F(AppDocumentsTest, ChordsOfTheChromeAreCarriedOutInTheirOrder) {
  struct Case {
    const char* what;
    sh::Key key;
    bool shift;
    // Both results are checked for both chords, so a chord that set off the other's action as well
    // would fail.
    bool comments;
    bool crop;
  };
  // Ctrl+Shift+M is taken by the crop before Ctrl+M would see it.
  const Case cases[] = {
      {"Ctrl+M", sh::Key::M, false, true, false},
      {"Ctrl+Shift+M", sh::Key::M, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sh::Harness& h = shared_harness();
    PdfViewerApp* app = start(h, {score().string()});
    ASSERT_TRUE(run_until_pages(h, *app));
    h.run_frame(*app);
    h.tap_key(c.key, ctrl(c.shift));
    h.run_frames_until_idle(*app, 4);
    EXPECT_EQ(comments_panel_open(*app), c.comments);
    EXPECT_EQ(crop_open(*app), c.crop);
  }
}

TEST_F(AppDocumentsTest, AGuestInARoomIsToldTheCropIsTheHosts) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  // Puts the application in a room by setting its mode, with no connection made. The last value
  // says whether the user is the host: false here, true further down.
  app->mode = mode::Room{"QRT-221", std::nullopt, false};
  h.run_frame(*app);
  // Counted first because opening the score may have left toasts of its own; the refusal has to
  // add exactly one.
  const std::size_t toasts_before = toasts(*app).size();
  h.tap_key(sh::Key::M, ctrl(true));
  h.run_frames_until_idle(*app, 4);
  EXPECT_FALSE(crop_open(*app));
  ASSERT_EQ(toasts(*app).size(), toasts_before + 1);
  app->mode = mode::Room{"QRT-221", std::nullopt, true};
  // The same chord in the same application with only the host value changed, so the earlier
  // refusal was due to the role and not to the score or the key.
  h.tap_key(sh::Key::M, ctrl(true));
  h.run_frames_until_idle(*app, 4);
  EXPECT_TRUE(crop_open(*app)) << "the host may crop";
}

}  // namespace
}  // namespace client::app::documents_test
