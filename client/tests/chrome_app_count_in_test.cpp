// The count-in island of bar following, through the View menu and its steppers.
#include <gtest/gtest.h>

#include "imgui.h"
#include "imgui_internal.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>
#include <unistd.h>

#include "client/src/app/app.hpp"
#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/app/chrome_calls.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/app/hidden_bars_calls.hpp"
#include "client/src/reading/reading_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/menus_calls.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/audio/fake_host.hpp"
#include "client/src/audio/metronome_bar.hpp"
#include "client/src/ui/toolbar/toolbox_strip.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/tests/chrome_app_support.hpp"
#include "platform/src/shell/harness.hpp"
#include "score_reader/src/notation/page.hpp"

namespace client::ui::chrome {
namespace {

// The opened score, its harness and the Command chord (chrome_app_support.hpp).
using namespace app_testing;

// The View menu's Bar Following row, picked as a click on it picks it; the two frames after carry
// it out.
void pick_bar_following(OpenScore& o) {
  ViewRow r;
  r.action = ViewAction::HighlightBar;
  r.row.enabled = true;
  o.app->menus->picked_view = r;
  o.frames(2);
}

// Bar following: the View menu's switch shows the count-in island while the score has notes; its
// steppers keep the start bar to the score's bars and the tempo to 30..240 (saved); the count-in
// cannot start without a listening microphone; the switch turned off hides the island.
TEST(ChromeInApp, CountInIslandInBarFollowing) {
  OpenScore o("chrome_count_in_");
  ASSERT_TRUE(o.wait_for_pages());
  auto row = [&] { pick_bar_following(o); };
  row();
  EXPECT_FALSE(o.rect("count_in")) << "the blank score has no bars to count in";
  EXPECT_NE(ui::menu::view_context(app::menus_calls::deps(*o.app), false).reading, ReadingState::Readable);
  give_played_reading(*o.app, 4);
  o.frames(2);
  EXPECT_EQ(ui::menu::view_context(app::menus_calls::deps(*o.app), false).reading, ReadingState::Readable);
  ASSERT_TRUE(o.rect("count_in"));
  const Rect board{{0, ui::toolbar::kStripHeight}, {800, 600}};
  EXPECT_NEAR(o.rect("count_in")->max.x, board.max.x - 12, 0.5f);
  EXPECT_NEAR(o.rect("count_in")->min.y, board.min.y + 12, 0.5f);

  const StandReading stand = stand_reading(*o.app);
  EXPECT_EQ(stand.bars, 4u);
  EXPECT_EQ(stand.first_on_stand.value_or(0), 1u);

  // The island's items stand 3 points apart: each stepper's value (in the metronome bar's small
  // type) sits 3 points from both its keys, and the caption "From bar" 3 + 4 points after the
  // count-in segment.
  for (const auto& [minus, plus, shown] : {std::tuple{"count_in:bar-", "count_in:bar+", std::string("1")},
                                           std::tuple{"count_in:bpm-", "count_in:bpm+",
                                                      std::to_string(o.app->history->config.acoustic_turn.count_in_bpm)}}) {
    ASSERT_TRUE(o.rect(minus) && o.rect(plus)) << minus;
    EXPECT_NEAR(o.rect(plus)->min.x - o.rect(minus)->max.x, theme::measure_text(shown, 11).x + 2 * 3, 0.5f) << minus;
  }
  ASSERT_TRUE(o.rect("count_in:start"));
  EXPECT_NEAR(o.rect("count_in:bar-")->min.x - o.rect("count_in:start")->max.x,
              3 + 4 + theme::measure_text("From bar", 11).x + 3, 0.5f);

  // The steppers are the metronome bar's: its minus and plus keys.
  for (const auto& [name, sign] : {std::pair{"count_in:bar-", "\u2212"}, std::pair{"count_in:bar+", "+"},
                                   std::pair{"count_in:bpm-", "\u2212"}, std::pair{"count_in:bpm+", "+"}})
    EXPECT_NEAR(o.rect(name)->width(), theme::toggle_chip_width(sign), 0.5f) << name;
  // The start key is an option-row segment, at a segment's height and in its colours (selected
  // while the microphone listens: bar following over notes wants it, and the scripted run's
  // starter stands in for it).
  EXPECT_GE(o.rect("count_in:start")->height(), 19.0f);
  ui::toolbar::set_trace(true);
  o.frames(2);
  const ui::toolbar::TracedItem* start = ui::toolbar::traced("\u25B6 Count In");
  ASSERT_NE(start, nullptr) << "drawn as a segment";
  ASSERT_TRUE(o.app->chrome->page_turn->microphone_running());
  EXPECT_TRUE(start->selected);
  EXPECT_EQ(start->fill, ui::toolbar::segment_colors(theme::active_theme(), true).fill);
  EXPECT_NE(ui::toolbar::traced("This Page"), nullptr);
  ui::toolbar::set_trace(false);

  auto press = [&](const char* name, int times) {
    for (int i = 0; i < times; ++i) o.click(name);
  };
  press("count_in:bar+", 6);
  EXPECT_EQ(o.app->chrome->count_in_bar.value_or(0), 4u) << "no further than the last bar";
  press("count_in:bar-", 5);
  EXPECT_EQ(o.app->chrome->count_in_bar.value_or(0), 1u);
  o.app->history->config.acoustic_turn.count_in_bpm = 236;
  press("count_in:bpm+", 3);
  EXPECT_EQ(o.app->history->config.acoustic_turn.count_in_bpm, 240);
  o.app->history->config.acoustic_turn.count_in_bpm = 33;
  press("count_in:bpm-", 2);
  EXPECT_EQ(o.app->history->config.acoustic_turn.count_in_bpm, 30);
  // A step at the limit stores the clamped tempo and saves: the file holds what was set in memory.
  for (auto [set, key, kept] : {std::tuple{240, "count_in:bpm+", 240}, std::tuple{30, "count_in:bpm-", 30}}) {
    o.app->history->config.acoustic_turn.count_in_bpm = uint16_t(set);
    press(key, 1);
    ASSERT_TRUE(o.app->history->flush_saves());
    EXPECT_EQ(history::HistoryManager::at(o.app->history->path).config.acoustic_turn.count_in_bpm, kept) << key;
  }
  o.click("count_in:start");
  EXPECT_FALSE(o.app->chrome->count_in) << "the scripted starter opens no device: no cue is taken, no count-in";

  row();
  EXPECT_FALSE(o.app->history->config.acoustic_turn.highlight_bar);
  EXPECT_FALSE(o.rect("count_in"));
}

// The window of the island or pill `name`, begun in the last frame; null when it was not drawn.
const ImGuiWindow* drawn_window(std::string_view name) {
  for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (w->Active && std::string_view(w->Name).find(name) != std::string_view::npos) return w;
  return nullptr;
}

// With bar following and the listening pill both on, the count-in island is drawn first and
// stands one pill lower; the pill sits at the board's top right corner. With hands-free page
// turning on, the options bar's hands-free pill takes that corner in a window: both move 34 points
// down, below it.
TEST(ChromeInApp, TheCountInIslandComesBeforeTheListeningPillAndBelowIt) {
  OpenScore o("chrome_count_in_pill_");
  ASSERT_TRUE(o.wait_for_pages());
  pick_bar_following(o);
  give_played_reading(*o.app, 4);
  o.app->chrome->turning_enabled = true;
  o.app->history->config.acoustic_turn.show_status = true;
  const Rect board{{0, ui::toolbar::kStripHeight}, {800, 600}};
  for (const bool hands_free : {false, true}) {
    o.app->history->config.hands_free.enabled = hands_free;
    o.frames(3);
    const float down = hands_free ? 34.0f : 0.0f;
    const ImGuiWindow* count_in = drawn_window("count_in");
    const ImGuiWindow* pill = drawn_window("acoustic_turn_pill");
    ASSERT_NE(count_in, nullptr) << hands_free;
    ASSERT_NE(pill, nullptr) << hands_free;
    EXPECT_LT(count_in->BeginOrderWithinContext, pill->BeginOrderWithinContext) << hands_free;
    ASSERT_TRUE(o.rect("count_in") && o.rect("acoustic_turn_pill"));
    EXPECT_NEAR(o.rect("acoustic_turn_pill")->min.y, board.min.y + 12 + down, 0.5f) << hands_free;
    EXPECT_NEAR(o.rect("acoustic_turn_pill")->max.x, board.max.x - 12, 0.5f) << hands_free;
    EXPECT_NEAR(o.rect("count_in")->min.y, board.min.y + 12 + 34 + down, 0.5f) << hands_free;
    // The corner the listening pill leaves: the options bar's hands-free pill, shown only while
    // hands-free page turning is on.
    const std::optional<Rect> hands_free_pill = o.rect("hands_free_pill");
    ASSERT_EQ(hands_free_pill.has_value(), hands_free);
    if (hands_free) {
      EXPECT_NEAR(hands_free_pill->min.y, board.min.y + 12, 0.5f);
    }
  }
}

// The chosen start bar holds for the reading it was chosen in: the same score read again after a
// change of its symbol overrides shows bar 1 again, and the count-in starts from it.
TEST(ChromeInApp, ANewReadingOfTheSameScoreStartsFromBarOneAgain) {
  OpenScore o("chrome_count_in_reading_");
  ASSERT_TRUE(o.wait_for_pages());
  pick_bar_following(o);
  give_played_reading(*o.app, 4);
  o.frames(2);
  ASSERT_TRUE(o.rect("count_in"));
  o.click("count_in:bar+");
  o.click("count_in:bar+");
  ASSERT_EQ(o.app->chrome->count_in_bar.value_or(0), 3u);
  const uint64_t generation = app::documents::generation(*o.app);

  // An override kept for the reader's account: the score is read again, the document unchanged.
  o.app->history->config.score_overrides[::client::bar_fixer::confirming_account(*o.app)] = R"({"glyph":"rest"})";
  o.frames(2);
  give_played_reading(*o.app, 4);
  o.frames(2);
  ASSERT_EQ(app::documents::generation(*o.app), generation) << "the same document";
  ASSERT_TRUE(o.rect("count_in"));
  EXPECT_FALSE(o.app->chrome->count_in_bar) << "the island shows bar 1 again";
  o.click("count_in:bar+");
  EXPECT_EQ(o.app->chrome->count_in_bar.value_or(0), 2u) << "stepping on from bar 1";
}

// The listener decides both what the pill says and whether bars are followed: a score of bars
// of rests only (read, but without a note to follow) shows the pill as not supported, a click
// on it pausing nothing, and no count-in island though the View menu asks for bar following;
// the same bars with notes show the listening pill, which a click pauses, and the island.
TEST(ChromeInApp, TheListenerDecidesThePillAndTheCountInIsland) {
  audio::ScopedFakeHost fake;
  fake.host.input = audio::FakeDeviceSpec{};
  OpenScore o("chrome_count_in_rests_");
  ASSERT_TRUE(o.wait_for_pages());
  pick_bar_following(o);
  o.app->chrome->turning_enabled = true;
  o.app->history->config.acoustic_turn.show_status = true;
  struct Case {
    bool notes;
    bool island;
    bool click_pauses;
  };
  for (const Case& c : {Case{false, false, false}, Case{true, true, true}}) {
    if (c.notes) give_played_reading(*o.app, 8);
    else give_reading(*o.app, 8);
    o.frames(3);
    ASSERT_EQ(stand_reading(*o.app).state, ReadingState::Readable) << "eight bars read either way";
    ASSERT_EQ(stand_reading(*o.app).bars, 8u);
    ASSERT_TRUE(o.rect("acoustic_turn_pill")) << c.notes;
    EXPECT_EQ(o.rect("count_in").has_value(), c.island) << c.notes;
    ASSERT_FALSE(o.listener_paused());
    o.click("acoustic_turn_pill");
    EXPECT_EQ(o.listener_paused(), c.click_pauses) << c.notes;
    if (o.listener_paused()) {
      o.click("acoustic_turn_pill");
      ASSERT_FALSE(o.listener_paused());
    }
  }
}

// The stand's bars come from a tally counted once for each reading: frames that follow reuse it,
// turning the page reads that page's first bar from it, and a new reading is counted again.
TEST(ChromeInApp, StandReadingCountsEachReadingOnce) {
  namespace nt = score_reader::notation;
  using Pages = std::vector<nt::PageNotation>;
  OpenScore o("chrome_stand_tally_");
  ASSERT_TRUE(o.wait_for_pages());
  auto give = [&](Pages pages) {
    give_reading(*o.app, std::move(pages));
    o.frames(2);
  };
  give(Pages{read_page(4), read_page(3)});
  const auto tally = app::hidden_bars::bar_tally(*o.app);
  ASSERT_TRUE(tally);
  EXPECT_EQ(tally->bars, 7u);
  ASSERT_EQ(tally->first_on_page.size(), 2u);
  EXPECT_EQ(tally->first_on_page[0].value_or(0), 1u);
  EXPECT_EQ(tally->first_on_page[1].value_or(0), 5u);
  o.frames(3);
  EXPECT_EQ(app::hidden_bars::bar_tally(*o.app), tally) << "frames reuse the tally of the reading kept";

  const std::size_t shown = o.app->board->canvas.current_page;
  struct Case {
    std::size_t page;
    std::optional<uint32_t> first;
  };
  for (const Case& c : {Case{0, 1u}, Case{1, 5u}}) {
    o.app->board->canvas.current_page = c.page;
    const StandReading r = stand_reading(*o.app);
    EXPECT_EQ(r.state, ReadingState::Readable);
    EXPECT_EQ(r.bars, 7u);
    EXPECT_EQ(r.first_on_stand, c.first) << "page " << c.page;
  }

  give(Pages{read_page(2)});
  o.app->board->canvas.current_page = 1;
  const StandReading one = stand_reading(*o.app);
  EXPECT_EQ(one.bars, 2u) << "a new reading is counted again";
  EXPECT_FALSE(one.first_on_stand) << "page 2 is not in this reading";
  EXPECT_NE(app::hidden_bars::bar_tally(*o.app), tally);

  give(Pages{read_page(0)});
  EXPECT_EQ(stand_reading(*o.app).state, ReadingState::NoNotation);
  o.app->board->canvas.current_page = shown;
}

}  // namespace
}  // namespace client::ui::chrome
