#pragma once
// What the library window's tests share: the application started on the start page with the
// library shown, the frames and clicks of a user, and what they read of the board, read through
// functions defined in app_library_window_support.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "client/src/app/commands_step.hpp"
#include "client/src/app/library_window_calls.hpp"
#include "client/src/library_window/library_window_inputs.hpp"
#include "client/src/library_window/library_window.hpp"
#include "client/src/library_window/library_window_state.hpp"
#include "client/src/ui/menu/menus.hpp"
#include "client/src/ui/chrome/menus.hpp"
#include "client/src/history/history.hpp"
#include "client/src/library/manager.hpp"
#include "client/src/test_driver/test_session.hpp"
#include "client/tests/app_documents_support.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/src/frame/commands.hpp"

namespace client::app::library_window_testing {

// The board's toasts, oldest first.
const std::vector<std::string>& board_toasts(PdfViewerApp& app);
// The commands queued and not yet carried out.
commands::Commands& queued_commands(PdfViewerApp& app);
// The page the board shows now.
std::size_t board_page(PdfViewerApp& app);

// One texture the board's store was handed.
struct TextureUpload {
  std::string name;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool linear = false;
  std::uint64_t handle = 0;
};
// Runs one frame with each probe called just after the frame's step it names; the probes are
// taken out of the frame again afterwards.
using Probes = std::vector<std::pair<std::string, std::function<void()>>>;
void run_frame_probing(platform::shell::Harness& h, PdfViewerApp& app, const Probes& probes);

// Whether the board's textures go to a store that records them (a run without a window).
bool textures_recorded(PdfViewerApp& app);
// The first upload of this name to the recording store; none when there is none.
std::optional<TextureUpload> recorded_upload(PdfViewerApp& app, const std::string& name);

}  // namespace client::app::library_window_testing

namespace client::app::documents_test {

// The application on the start page, the library scrolled into view. It is built from a scripted
// run's session, as test objects are, so its library starts empty: the program's own start would
// write the sample scores into it.
struct AppLibraryWindowTest : AppDocumentsTest {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = nullptr;
  // Outlives the application: its folder holds the settings and the library files, read by the
  // tests after the program has ended.
  std::shared_ptr<test_driver::TestSession> session = test_driver::TestSession::new_();

  void SetUp() override {
    AppDocumentsTest::SetUp();
    // The application wakes the window and reads the time through the window's repaint handle, as
    // the program's does (the library's worker asks for a frame when it answers).
    holder = h.create([&](sh::CreationContext& cc) {
      services.clock = [repaint = cc.repaint] { return repaint.now(); };
      std::unique_ptr<PdfViewerApp> made = PdfViewerApp::with_session(session, services);
      made->repaint = cc.repaint;
      return std::unique_ptr<sh::App>(std::move(made));
    });
    app = static_cast<PdfViewerApp*>(holder.get());
    app->headless = true;
    frames();
    ASSERT_NE(library_calls::manager(*app), nullptr);
    library_window::show(*app->library);  // scrolled into view on the start page
    frames();
  }
  library_window::LibraryWindowState& w() { return *app->library; }
  const shared::library::UserLibraryManifest& manifest() { return library_calls::manager(*app)->manifest(); }

  void frames(int n = 3) {
    for (int i = 0; i < n; ++i) h.run_frame(*app);
  }
  // Runs frames until the condition holds (the library's worker answers on a thread of its own),
  // up to a limit of wall time, so that a loaded machine is waited for.
  bool frames_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      h.run_frame(*app);
      std::this_thread::sleep_for(5ms);
    }
    return done();
  }
  void click(const theme::Rect& r) {
    ASSERT_GT(r.width(), 0) << "not drawn";
    h.click({r.center().x, r.center().y});
    frames();
  }
  theme::Rect button_of(const std::vector<std::pair<std::string, theme::Rect>>& rows, const std::string& id) {
    for (const auto& [key, rect] : rows)
      if (key == id) return rect;
    return {};
  }
  // Presses a setlist's Play key on the library's Setlists screen.
  void play_setlist(const std::string& id) {
    click(w().layout.categories.at(static_cast<std::size_t>(library::LibraryCategory::Setlists)));
    click(button_of(w().layout.play, id));
  }
  // The theme's button with this label drawn last frame in the window named, or null.
  const sh::DrawnItem* drawn_button(const char* window, std::string_view label) {
    const auto id = frame_testing::label_id(window, label);
    for (const auto& item : h.last_items())
      if (item.id == id) return &item;
    return nullptr;
  }
  std::string id_of(const std::string& title) {
    for (const auto& s : manifest().scores)
      if (s.title == title) return s.id;
    return "";
  }
  // A copy of the three-page score under another name, added to the library.
  fs::path add_score(const std::string& name) {
    const fs::path p = docs.path() / (name + ".pdf");
    fs::copy_file(score(), p, fs::copy_options::overwrite_existing);
    const std::size_t before = manifest().scores.size();
    library_calls::manager(*app)->add_file_async(p.string(), std::nullopt);
    EXPECT_TRUE(frames_until([&] { return manifest().scores.size() > before; })) << name;
    return p;
  }
  // "Prelude" and a second score of other content, "Fugue" (the library keeps one record of a
  // file's content), both in the setlist "Recital", whose id is returned.
  std::string recital_of_two() {
    add_score("Prelude");
    const fs::path second = docs.path() / "Fugue.pdf";
    fs::copy_file(fs::path(TESSALINE_SOURCE_DIR) / "client/tests/fixtures/pdf/etude.pdf", second);
    library_calls::manager(*app)->add_file_async(second.string(), std::nullopt);
    EXPECT_TRUE(frames_until([&] { return manifest().scores.size() == 2; }));
    const std::string list = library_calls::manager(*app)->create_setlist("Recital");
    for (const auto& score : manifest().scores)
      library_calls::manager(*app)->edit_setlist(list, library::append_score_edit(score.id));
    return list;
  }
  // A row of the menu bar, which is the board's. From the start page it is chosen in a room whose
  // score has not come yet (the board drawn with no pages, so the library is left as it was), and
  // the start page is back once the row was carried out.
  void choose(ui::chrome::MenuAction action) {
    const bool from_start_page = std::holds_alternative<mode::Dashboard>(app->mode);
    if (from_start_page) {
      app->mode = mode::Room{"MENUS1", std::nullopt, false};
      frames();
    }
    ui::chrome::MenuRow row;
    row.action = action;
    row.enabled = true;
    app->menus->picked = row;
    frames();
    if (from_start_page) {
      app->close_to_dashboard();
      frames();
    }
  }
  // A secondary click on the score's card, then the entry of its menu (when one is named).
  void card_menu(const std::string& id, const std::string& entry = {}) {
    const theme::Rect card = button_of(w().layout.cards, id);
    ASSERT_GT(card.width(), 0) << "the card is not drawn";
    h.click({card.max.x - 12, card.min.y + 40}, sh::MouseButton::Secondary);
    frames();
    if (!entry.empty()) click(button_of(w().layout.score_menu, entry));
  }
  // The library of another user (none: the local one), switched to as a change of the signed-in
  // account switches it, with what it asks of the others carried out.
  void switch_user(const std::optional<std::string>& account) {
    commands::Commands& queue = library_window_testing::queued_commands(*app);
    const std::size_t from = queue.queued.size();
    library_window::switch_user(w(), library_calls::inputs(*app), queue, account);
    command_step::carry_out_asked(*app, from);
  }
  bool toasted(const std::string& text) {
    const auto& t = library_window_testing::board_toasts(*app);
    return std::find(t.begin(), t.end(), text) != t.end();
  }
};

}  // namespace client::app::documents_test
