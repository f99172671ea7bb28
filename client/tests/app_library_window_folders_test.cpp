// The score library's menu choices and folders through the application object in the headless
// window: the File menu's choices reach the library and a cancelled inspection leaves nothing; a
// change made just before the program ends is written; and a tracked folder is looked at again when
// the window gets the focus back. The archive and forScore imports are in
// app_library_window_files_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "client/src/library_window/library_window_view.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "tests/support/run_tool.hpp"
#include "client/tests/app_documents_state_support.hpp"
#include "client/tests/app_library_window_support.hpp"

namespace client::app::documents_test {
namespace {

namespace lib = shared::library;

TEST_F(AppLibraryWindowTest, TheMenusChoicesReachTheLibraryAndACancelledInspectionLeavesNothing) {
  const fs::path folder = docs.path() / "Loose";
  fs::create_directories(folder);
  fs::copy_file(score(), folder / "a.pdf");
  queue_import(*app, folder);
  choose(ui::chrome::MenuAction::ImportForscore);
  ASSERT_TRUE(w().runtime.forscore_import.has_value());
  frames();
  // Reading the package, or its preview: both offer Cancel, in different places; when the reading
  // ends between the frame that placed Cancel and the click, the click is made on the new one.
  for (int i = 0; i < 3 && w().runtime.forscore_import.has_value(); ++i) click(w().forscore_layout.cancel);
  EXPECT_FALSE(w().runtime.forscore_import.has_value());
  frames(10);
  EXPECT_TRUE(manifest().scores.empty());
  EXPECT_FALSE(w().runtime.forscore_import.has_value()) << "a late answer does not reopen the dialog";

  // The card sits at the end of the start page; "show_library" scrolls it into view. What the
  // page shows above it (thumbnails, the recent list) may still be arriving from its workers and
  // move it: it is measured once it has stood still for a few frames.
  float last_y = w().layout.window.min.y;
  int still = 0;
  EXPECT_TRUE(frames_until([&] {
    const float y = w().layout.window.min.y;
    still = y == last_y ? still + 1 : 0;
    last_y = y;
    return still >= 5;
  }));
  const float shown_at = w().layout.window.min.y;
  EXPECT_LT(shown_at, 120.0f);
  EXPECT_GT(w().layout.window.height(), 200.0f);
  EXPECT_GT(start_texts(*app).size(), 0u) << "the start page is drawn above it";
  library_window_testing::queued_commands(*app).push(commands::Command::ShowLibrary);
  frames();
  EXPECT_TRUE(library_window_testing::queued_commands(*app).queued.empty());
  // Brought wholly into view at the top when its top stood above it, else left where it was (within
  // the whole pixel the toolkit rounds a scroll to).
  if (shown_at >= 0)
    EXPECT_NEAR(w().layout.window.min.y, shown_at, 1.0f);
  else
    EXPECT_GE(w().layout.window.min.y, -1.0f);
}

TEST_F(AppLibraryWindowTest, AChangeMadeJustBeforeTheProgramEndsIsWritten) {
  frames();
  library_calls::carry_out(*app, document_actions::action::CreateSetlist{"Encore"});
  const std::string key = manifest().user_key;
  ASSERT_EQ(manifest().setlists.size(), 1u);
  holder.reset();  // at once: the frame's one-second pause between writes never came
  app = nullptr;
  const std::string saved = history::testing::slurp(session->dir() / "libraries" / key / "library.json");
  EXPECT_NE(saved.find("\"Encore\""), std::string::npos) << saved;
}

TEST_F(AppLibraryWindowTest, ATrackedFolderIsLookedAtAgainWhenTheWindowGetsTheFocusBack) {
  const fs::path folder = docs.path() / "tracked";
  auto has_file = [&](const char* name) {
    return std::any_of(manifest().scores.begin(), manifest().scores.end(), [&](const lib::ScoreRecord& s) {
      return fs::path(s.file_path).filename() == name;
    });
  };
  fs::create_directories(folder);
  fs::copy_file(score(), folder / "First.pdf");
  library_calls::manager(*app)->link_folder(folder.string());
  ASSERT_TRUE(frames_until([&] { return has_file("First.pdf") && library_calls::manager(*app)->in_flight() == 0; }));
  h.advance(std::chrono::seconds(10));
  frames();
  // A score put into the folder while the window is in the background is found on coming back.
  h.focus(false);
  frames();
  {
    pdf::BlankPdfSpec spec;
    spec.page_count = 1;
    auto bytes = std::get<std::vector<std::uint8_t>>(pdf::generate_blank_pdf(spec));
    history::testing::spit(folder / "Second.pdf", std::string(bytes.begin(), bytes.end()));
  }
  h.advance(std::chrono::seconds(6));
  frames();
  EXPECT_FALSE(has_file("Second.pdf")) << "nothing looks at the folder while the window is in the background";
  h.focus(true);
  EXPECT_TRUE(frames_until([&] { return has_file("Second.pdf"); }));
}

// Unlinking a tracked folder root from its menu leaves no folder chosen, also when the folder shown
// was another one: the list is no longer scoped to a folder.
TEST_F(AppLibraryWindowTest, UnlinkingAFolderRootLeavesNoFolderChosen) {
  const fs::path folder = docs.path() / "tracked";
  fs::create_directories(folder);
  fs::copy_file(score(), folder / "First.pdf");
  library::LibraryManager& m = *library_calls::manager(*app);
  m.link_folder(folder.string());
  ASSERT_TRUE(frames_until([&] { return !manifest().scores.empty() && m.in_flight() == 0; }));
  ASSERT_TRUE(m.manifest_mut().add_virtual_folder("Recitals"));
  frames();
  click(w().layout.categories.at(static_cast<std::size_t>(library::LibraryCategory::Folders)));
  click(button_of(w().layout.folders, "Recitals"));
  ASSERT_EQ(w().runtime.ui.selected_folder, "Recitals");
  ASSERT_TRUE(w().runtime.ui.filter.folder_path.has_value());
  theme::Rect root;
  for (const auto& [key, rect] : w().layout.folders)
    if (key != "Recitals") root = rect;
  ASSERT_GT(root.width(), 0) << "the tracked root's row";
  h.click({root.center().x, root.center().y}, sh::MouseButton::Secondary);
  frames();
  click(button_of(w().layout.folder_menu, "Unlink Folder Root"));
  EXPECT_TRUE(manifest().watched_roots.empty());
  EXPECT_FALSE(w().runtime.ui.selected_folder) << "no folder is chosen after an unlink";
  EXPECT_FALSE(w().runtime.ui.filter.folder_path.has_value());
  EXPECT_FALSE(w().runtime.ui.filter.root_id.has_value());
}

// The frame looks at the owed rescan before it takes the library's answers: a job that has
// finished but is not yet taken still counts as running, and the rescan waits for another time.
TEST_F(AppLibraryWindowTest, ARescanIsDroppedWhileAnAnswerIsStillUntaken) {
  const fs::path folder = docs.path() / "tracked";
  fs::create_directories(folder);
  fs::copy_file(score(), folder / "First.pdf");
  library::LibraryManager& m = *library_calls::manager(*app);
  m.link_folder(folder.string());
  ASSERT_TRUE(frames_until([&] { return manifest().scores.size() == 1 && m.in_flight() == 0; }));
  h.advance(std::chrono::seconds(10));
  h.focus(false);
  // Nothing left to draw, and nothing about to ask: a repaint asked for from now on is the worker's.
  documents_test::run_until_quiet(h, *app);
  ASSERT_FALSE(h.frame_due());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  m.add_file_async((folder / "First.pdf").string(), std::nullopt);
  ASSERT_EQ(m.in_flight(), 1u);
  while (!h.frame_due() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(2ms);
  ASSERT_TRUE(h.frame_due()) << "the worker answered";
  // The focus comes back 10 s after the last rescan, in the frame that takes the answer.
  h.focus(true);
  h.run_frame(*app);
  EXPECT_EQ(m.in_flight(), 0u) << "no rescan was started";
}

}  // namespace
}  // namespace client::app::documents_test
