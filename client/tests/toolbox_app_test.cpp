#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <fstream>
#include <thread>
#include <chrono>

#include "client/src/app/app.hpp"
#include "client/src/app/bars_calls.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/audio/metronome_driver.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/practice/score_playback.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/ui/toolbar/app_strip.hpp"
#include "client/src/ui/toolbar/bars_state.hpp"
#include "client/src/ui/chrome/islands.hpp"
#include "imgui.h"
#include "platform/src/shell/harness.hpp"

namespace client::ui::toolbar {
namespace {

namespace sh = platform::shell;
namespace fs = std::filesystem;

// A blank one-page score written as `name` into the folder `dir` (made when missing).
fs::path write_blank_score(const fs::path& dir, const std::string& name) {
  fs::create_directories(dir);
  const fs::path pdf = dir / name;
  const auto bytes = std::get<std::vector<uint8_t>>(pdf::generate_blank_pdf({}));
  std::ofstream(pdf, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return pdf;
}

TEST(ToolboxInApp, ZoomKeysAndCloseActOnTheApplication) {
  sh::Harness h;
  auto holder =
      h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
  auto& a = static_cast<app::PdfViewerApp&>(*holder);
  const fs::path dir = fs::temp_directory_path() / ("toolbox_app_" + std::to_string(::getpid()));
  const fs::path pdf = write_blank_score(dir, "Étude in G.pdf");
  ASSERT_TRUE(a.open_file_path(pdf));
  h.run_frame(a);
  // The score opens across the harness's 800-point window.
  const float opened = 800.0f / 612.0f;
  ASSERT_FLOAT_EQ(a.document->zoom_factor, opened);

  ToolboxState state;
  const StripDeps d = app::bars_calls::toolbox_deps(a);
  read_others(d, state.strip);
  EXPECT_EQ(state.strip.pdf_path, pdf.string());
  EXPECT_EQ(strip_title(false, std::nullopt, state.strip.pdf_path), "Étude in G");
  ToolboxFrame frame;
  frame.strip.zoom_in = true;
  apply_report(d, state, frame, sh::Clock::now(), 1.0);
  EXPECT_FLOAT_EQ(a.document->zoom_factor, opened * 1.2f);
  frame = {};
  // The field's least percentage is the zoom as it is, below the keys' floor.
  frame.strip.field = 20;
  apply_report(d, state, frame, sh::Clock::now(), 2.0);
  EXPECT_FLOAT_EQ(a.document->zoom_factor, 0.2f);
  frame = {};
  frame.strip.close = true;
  read_others(d, state.strip);
  apply_report(d, state, frame, sh::Clock::now(), 3.0);
  EXPECT_TRUE(std::holds_alternative<app::mode::Dashboard>(a.mode));
  // The score's path stays the current one; its PDF is no longer in memory.
  EXPECT_EQ(a.document_path(), pdf);
  EXPECT_FALSE(a.document->pdf_bytes.has_value());
  fs::remove_all(dir);
}

// The gear of the strip opens the preferences window of the running application, its meters
// starting again from zero: the same window Ctrl+, opens.
TEST(ToolboxInApp, TheGearOpensThePreferencesWithItsMetersReset) {
  sh::Harness h;
  auto holder =
      h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
  auto& a = static_cast<app::PdfViewerApp&>(*holder);
  const fs::path dir = fs::temp_directory_path() / ("toolbox_gear_" + std::to_string(::getpid()));
  const fs::path pdf = write_blank_score(dir, "Gear.pdf");
  ASSERT_TRUE(a.open_file_path(pdf));
  h.run_frame(a);
  h.run_frame(a);
  ASSERT_FALSE(a.ticks->preferences_open);
  a.chrome->preferences.gesture_peaks = {0.5f, 0.25f, 1.0f};
  a.chrome->preferences.head_peaks = {0.75f, 0.5f};
  const auto gear = ui::chrome::rect_of(ImGui::GetCurrentContext(), "preferences");
  ASSERT_TRUE(gear);
  h.click({gear->center().x, gear->center().y});
  for (int i = 0; i < 3; ++i) h.run_frame(a);
  EXPECT_TRUE(a.ticks->preferences_open);
  EXPECT_EQ(a.chrome->preferences.gesture_peaks, (std::array<float, 3>{}));
  EXPECT_EQ(a.chrome->preferences.head_peaks, (std::array<float, 2>{}));
  fs::remove_all(dir);
}

// A score whose reading holds no notation to follow (a blank page): once acoustic page turning
// has examined that reading, the strip's ear is the cannot-follow one, and a click on it leaves
// the listener as it was. Before the listener's look the strip knows nothing of it.
TEST(ToolboxInApp, TheEarCannotFollowAReadingWithoutNotationAndIgnoresClicks) {
  sh::Harness h;
  auto holder =
      h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
  auto& a = static_cast<app::PdfViewerApp&>(*holder);
  const StripDeps d = app::bars_calls::toolbox_deps(a);
  const ExaminedReading none = d->examined_reading();
  EXPECT_FALSE(none.present || none.examined);
  EXPECT_EQ(none.followable, Followable::Unknown);

  const fs::path dir = fs::temp_directory_path() / ("toolbox_ear_" + std::to_string(::getpid()));
  const fs::path pdf = write_blank_score(dir, "Blank.pdf");
  ASSERT_TRUE(a.open_file_path(pdf));
  a.chrome->turning_enabled = true;
  bool examined = false;
  // Up to 30 s: the reading runs on a worker, which a loaded machine can hold back for seconds.
  for (int i = 0; i < 3000 && !examined; ++i) {
    h.run_frame(a);
    examined = d->examined_reading().examined;
    if (!examined) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(examined);
  const ExaminedReading e = d->examined_reading();
  EXPECT_TRUE(e.present);
  EXPECT_EQ(e.followable, Followable::No);
  h.run_frame(a);
  const StripState& strip = a.bars->toolbox.strip;
  EXPECT_TRUE(strip.reading_present && strip.reading_is_examined);
  EXPECT_EQ(strip.followable, Followable::No);

  const auto ear = ui::chrome::rect_of(ImGui::GetCurrentContext(), "acoustic_ear");
  ASSERT_TRUE(ear);
  const bool paused = a.bars->toolbox.hub.paused();
  h.click({ear->center().x, ear->center().y});
  h.run_frame(a);
  h.run_frame(a);
  EXPECT_EQ(a.bars->toolbox.hub.paused(), paused) << "the click does nothing";
  fs::remove_all(dir);
}

// What the strip is handed, bound to the application: one row per view, each the application's
// own state (or what that state says), and the close question raised in the application's rooms.
TEST(ToolboxInApp, EachViewTheStripReadsComesFromTheApplication) {
  sh::Harness h;
  auto holder =
      h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
  auto& a = static_cast<app::PdfViewerApp&>(*holder);
  const StripDeps d = app::bars_calls::toolbox_deps(a);
  struct Row {
    const char* view;
    std::function<void()> set;
    std::function<bool()> holds;
  };
  const fs::path dir = fs::temp_directory_path() / ("toolbox_deps_" + std::to_string(::getpid()));
  const fs::path pdf = write_blank_score(dir, "Deps.pdf");
  const Row rows[] = {
      {"mode", {}, [&] { return d.mode == &a.mode; }},
      {"no document at start", {}, [&] { return !d->document_path() && !d->pdf_loaded() && d->page_count() == 0; }},
      {"the document opened",
       [&] {
         ASSERT_TRUE(a.open_file_path(pdf));
         h.run_frame(a);
       },
       [&] { return d->document_path() == pdf && d->pdf_loaded() && d->page_count() == a.board->pages.sizes.size(); }},
      {"zoom", {}, [&] { return d.zoom == &a.document->zoom_factor; }},
      {"settings", {}, [&] { return d->history() == a.history.get(); }},
      {"signed out", {}, [&] { return !d->signed_in(); }},
      {"the acoustic turn's switch", {}, [&] { return d.turning_enabled == &a.chrome->turning_enabled; }},
      {"the preferences' keys", {},
       [&] {
         return d->preferences_keys() ==
                frame::commands::tip_keys(a.frame_slots.key_rows(), frame::commands::Command::OpenPreferences);
       }},
      {"the playback menu", {}, [&] { return d.playback_menu_open == &a.score_play->menu_open; }},
      {"the About window's flag, for the Help menu", {},
       [&] { return d.about_open == &a.modals->windows.show_about_window; }},
      {"nothing plays", {}, [&] { return !d->playing() && !d->paused(); }},
      {"no guest lesson", {}, [&] { return !d->guest_lesson_room() && !d->close_prompt_offered(); }},
      {"no one presents", {}, [&] { return !d->zoom_badge().presenter_active; }},
      {"the close question raised", [&] { d->raise_close_prompt(); },
       [&] { return a.rooms->students->recap_prompt && d->close_prompt_offered(); }},
      {"a message shown", [&] { d->toast("strip says hello"); },
       [&] {
         const auto& t = a.board->toasts;
         return std::find(t.begin(), t.end(), "strip says hello") != t.end();
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.view);
    if (row.set) row.set();
    EXPECT_TRUE(row.holds());
  }
  fs::remove_all(dir);
}

// What the bars are handed, bound to the application once at install: each view is the
// application's own state, read where it lives, so a state the application changes later is the
// one the bars see.
TEST(AppBarsDeps, EachViewTheBarsReadIsTheApplicationsOwn) {
  sh::Harness h;
  auto holder =
      h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
  auto& a = static_cast<app::PdfViewerApp&>(*holder);
  const ui::toolbar::Deps d = app::bars_calls::deps(a);
  struct Row {
    const char* view;
    std::function<bool()> holds;
  };
  const Row rows[] = {
      {"mode", [&] { return d.mode == &a.mode && d.strip.mode == &a.mode; }},
      {"settings", [&] { return d->history() && d->history() == a.history.get(); }},
      {"tool styles", [&] { return d.tool_styles == a.tool_styles.get(); }},
      {"board", [&] { return d.board == a.board.get(); }},
      {"annotation document", [&] { return d.doc == &a.annotations->doc; }},
      {"command queue", [&] { return d.commands == a.commands.get(); }},
      {"the tool in hand", [&] { return d.current_tool == &a.chrome->current_tool; }},
      {"the timeline's past", [&] { return d.timeline_past == &a.chrome->timeline_past; }},
      {"the rail's rectangle", [&] { return d.rail_rect == &a.chrome->rail_rect; }},
      {"the notation toolbar", [&] { return d.notation == &a.chrome->notation; }},
      {"this user's name", [&] { return d->local_participant_name() == a.local_participant_name(); }},
      {"outside a room the score may be edited", [&] { return !d->room_read_only(); }},
      {"outside a room no one presents", [&] { return !d->active_presenter(); }},
      {"no setlist plays", [&] { return !d->setlist_controls(); }},
      {"the owner's audition offers no mute", [&] { return !d->audition_offers_mute() && !d->audition_peer_muted(); }},
      {"the metronome", [&] { return &d->metronome() == &app::practice_calls::metronome(a); }},
      {"the magic pen's mark", [&] { return d.magic_pen_target == &a.overlays->pen.target; }},
      {"the magic pen's tools", [&] { return d.magic_pen_tools == &a.magic_pen_tools; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.view);
    EXPECT_TRUE(row.holds());
  }
  // The tool put in hand through the application is the one the bars read.
  a.chrome->current_tool = tools::ToolType::Pen;
  EXPECT_EQ(*d.current_tool, tools::ToolType::Pen);
}

}  // namespace
}  // namespace client::ui::toolbar
