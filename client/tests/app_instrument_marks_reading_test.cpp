// The tools that lean on the score's reading, in the running application: chord symbols, one put
// on (or just above) a staff of the reading sits above it; masking tape, the play badge on a tape
// over the reading's bars plays the notes it hides, and stops them; the reading itself, made when
// a score opens.
#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "client/src/app/app.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/app/score_playback_calls.hpp"
#include "client/src/practice/score_playback.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/ui/chrome/islands.hpp"
#include "shared/src/glyph_overrides/kept_overrides.hpp"
#include "client/src/history/history.hpp"
#include "client/src/history/history_config.hpp"
#include "tests/support/eventually.hpp"
#include "client/tests/app_instrument_marks_support.hpp"
#include "client/tests/app_reading_tools_support.hpp"
#include "shared/src/score_audio/score_synth.hpp"
#include "shared/src/chord_symbol/mod.hpp"

namespace client::app::documents_test {
namespace {

using instrument_testing::set_current_tool;

// The View menu's printed-fingering filter covers the fingerings of the kinds it hides, in white
// over the page: one kind, then a second, then none again; nothing is covered before a reading.
TEST_F(AppDocumentsTest, TheFingeringFilterCoversThePrintedFingeringsItHides) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  using model::FingeringClick;
  auto click = [&](FingeringClick c) {
    app->commands->push(commands::Command::ClickFingering, c);
    h.run_frames_until_idle(*app, 4);
    h.run_frame(*app);
    return instrument_testing::marks_shapes(*app);
  };
  const std::size_t bare = instrument_testing::marks_shapes(*app);
  if (!instrument_testing::score_read(*app)) {
    EXPECT_EQ(click(FingeringClick::Left), bare) << "no reading: nothing to cover";
    click(FingeringClick::ShowAll);
  }
  put_two_bar_reading(*app);
  put_printed_fingerings(*app);
  h.run_frames_until_idle(*app, 4);
  const std::size_t read = instrument_testing::marks_shapes(*app);
  EXPECT_EQ(click(FingeringClick::Left), read + 1) << "the left-hand finger covered";
  EXPECT_EQ(click(FingeringClick::Strings), read + 2) << "and the string number";
  EXPECT_EQ(click(FingeringClick::ShowAll), read) << "nothing covered";
  EXPECT_EQ(click(FingeringClick::HideAll), read + 3);
  click(FingeringClick::ShowAll);
}

// The bar fixer's work belongs to its score and to the tool's spell in hand: taken up on a bar in
// doubt, another score opened drops it, and so does putting the fixer down.
TEST_F(AppDocumentsTest, TheBarFixersWorkIsDroppedWhenAnotherScoreOpens) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_two_bar_reading(*app);
  make_second_bar_not_fill(*app);
  set_current_tool(*app, tools::ToolType::BarFixer);
  h.run_frames_until_idle(*app, 6);
  const auto taken = fixer_bar(*app);
  ASSERT_TRUE(taken.has_value()) << "the fixer takes up the bar in doubt";
  EXPECT_EQ(taken->measure, 1u);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frames_until_idle(*app, 4);
  EXPECT_FALSE(fixer_bar(*app).has_value()) << "the other score's bar is gone";
  set_current_tool(*app, tools::ToolType::None);
  h.run_frames_until_idle(*app, 2);
  put_two_bar_reading(*app);
  make_second_bar_not_fill(*app);
  set_current_tool(*app, tools::ToolType::BarFixer);
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(fixer_bar(*app).has_value());
  set_current_tool(*app, tools::ToolType::None);
  h.run_frames_until_idle(*app, 4);
  EXPECT_FALSE(fixer_bar(*app).has_value()) << "put down, it lets go of its bar";
}

TEST_F(AppDocumentsTest, AChordPutOnAStaffOfTheReadingSitsAboveIt) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_two_bar_reading(*app);
  set_current_tool(*app, tools::ToolType::Chords);
  h.run_frames_until_idle(*app, 3);
  const float size = armed_chord_size(*app);
  // The staff's top is 160 points down the 400-point page.
  const float above = (160.0f - 0.9f * size) / 400.0f;
  struct Case {
    const char* name;
    float u, v;
    float expected_v;
  } cases[] = {
      {"on the staff", 0.3f, 0.43f, above},
      {"a little above it", 0.5f, 0.40f - 2.4f * size / 400.0f, above},
      {"far above it", 0.7f, 0.25f, 0.25f},
      {"beside it, past its end", 0.95f, 0.42f, 0.42f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = chord_stamps_in(*app);
    h.click(on_page(*app, 0, c.u, c.v));
    h.run_frames_until_idle(*app, 4);
    const auto after = chord_stamps_in(*app);
    ASSERT_EQ(after.size(), before.size() + 1);
    for (const auto& [id, stamp] : after) {
      if (before.count(id)) continue;
      EXPECT_NEAR(stamp.pos[0], c.u, 0.005f);
      EXPECT_NEAR(stamp.pos[1], c.expected_v, 0.005f);
    }
  }
}

TEST_F(AppDocumentsTest, ATapesPlayBadgePlaysTheNotesItHidesAndStopsThem) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_two_bar_reading(*app);
  app->audio_output_mode = 1;
  play_all_hidden_bar_notes(*app);
  // Two tapes: one over the staff's first bar, one over bare paper.
  for (const auto& [id, a, b] : std::vector<std::tuple<std::string, std::array<float, 2>, std::array<float, 2>>>{
           {"tape-bar", {0.12f, 0.38f}, {0.48f, 0.47f}}, {"tape-paper", {0.2f, 0.7f}, {0.6f, 0.8f}}})
    write_tape(*app, id, a, b);
  set_current_tool(*app, tools::ToolType::MaskingTape);
  h.run_frames_until_idle(*app, 3);
  // The tapes' calls over the tools' views of the real application.
  namespace ia = client::instrument_steps::instrument_audition;
  const client::instrument_steps::Deps tools = client::app::instrument_calls::deps(*app);
  EXPECT_EQ(ia::tape_notes(tools, "tape-bar").size(), 2u);
  EXPECT_TRUE(ia::tape_notes(tools, "tape-paper").empty());

  // A tape selected by one of its ends is the selected tape too: the row offers to play it.
  app->board->tools->selection = tools::SelectedItem{tools::selected::MaskingTapeEnd{"tape-bar"}};
  ui::toolbar::set_trace(true);
  ui::toolbar::trace().clear();
  h.run_frame(*app);
  EXPECT_TRUE(ui::toolbar::traced("Play hidden")) << "the playback group of the tape held by its end";
  ui::toolbar::set_trace(false);
  app->board->tools->selection.reset();
  h.run_frames_until_idle(*app, 3);

  // The badge sits in the tape's lower right corner, inside its end's inset.
  const auto badge = [&](std::array<float, 2> a, std::array<float, 2> b) {
    const theme::Rect page = frame_testing::drawn_page_rect(*app, 0);
    const float L = page.min.x + a[0] * page.width(), R = page.min.x + b[0] * page.width();
    const float T = page.min.y + a[1] * page.height(), B = page.min.y + b[1] * page.height();
    const float inset = std::min(5 * page.width() / 300.0f, (R - L) * 0.25f);
    const float side = std::max(std::min({B - T - 4, 22.0f, (R - L) * 0.5f}), 12.0f);
    return sh::Vec2{R - inset - 2 - side / 2, B - 2 - side / 2};
  };
  h.click(badge({0.12f, 0.38f}, {0.48f, 0.47f}));
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(tape_has_player(*app));
  EXPECT_EQ(ia::playing_tape(tools), "tape-bar");
  // A second press stops it.
  h.click(badge({0.12f, 0.38f}, {0.48f, 0.47f}));
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(tape_has_player(*app));
  EXPECT_FALSE(ia::playing_tape(tools).has_value());
  // The badge of a tape with nothing under it is an ordinary tap: the tape lifts, nothing plays.
  h.click(badge({0.2f, 0.7f}, {0.6f, 0.8f}));
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(tape_has_player(*app));

  // Played again, the notes end by themselves (a bar at the metronome's tempo).
  ASSERT_TRUE(ia::toggle_tape_playback(tools, "tape-bar"));
  const float bar_secs = 240.0f / static_cast<float>(metronome_bpm(*app));
  EXPECT_TRUE(frames_until(
      h, *app, [&] { return !tape_has_player(*app); }, bar_secs + 3.0));
  EXPECT_FALSE(ia::playing_tape(tools).has_value());

  // A tape that starts sounding silences the score's own playback: one sound at a time.
  ASSERT_TRUE(score_playback::play_bar(*app, 1));
  ASSERT_TRUE(app->score_play->run.has_value());
  ASSERT_TRUE(ia::toggle_tape_playback(tools, "tape-bar"));
  EXPECT_FALSE(app->score_play->run.has_value()) << "the score's playback stopped for the tape";
  EXPECT_TRUE(tape_has_player(*app));
  // While the tape's notes play, the strip offers the playback options even without a playable
  // reading; the play key is not offered then.
  app->score_play->playable = false;
  h.run_frame(*app);
  h.run_frame(*app);
  EXPECT_TRUE(ui::chrome::rect_of(ImGui::GetCurrentContext(), "score_play_menu"));
  EXPECT_FALSE(ui::chrome::rect_of(ImGui::GetCurrentContext(), "score_play"));
  EXPECT_FALSE(ia::toggle_tape_playback(tools, "tape-bar")) << "a second toggle stops it";
  h.run_frame(*app);
  h.run_frame(*app);
  EXPECT_FALSE(ui::chrome::rect_of(ImGui::GetCurrentContext(), "score_play_menu")) << "nothing left to offer it for";
}

}  // namespace
}  // namespace client::app::documents_test

namespace client::app::documents_test {
namespace {

// The score's reading is made by itself once a score opens, and made again when an override kept
// for the score changes: the old reading is not served meanwhile.
TEST_F(AppDocumentsTest, TheReadingIsMadeOnOpenAndRemadeWhenTheKeptOverridesChange) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  ASSERT_TRUE(test_support::eventually([&] {
    h.run_frame(*app);
    return modals::score_reading(*app) != nullptr;
  })) << "nobody asked: the reading comes by itself";
  EXPECT_FALSE(modals::score_reading_running(*app));
  const auto first = modals::score_reading(*app);
  // The settings keep one set of overrides per account, holding every score's.
  app->history->config.score_overrides[bar_fixer::confirming_account(*app)] = "{\"glyphs\":[]}";
  h.run_frame(*app);
  // A small score's new reading may already be in by the end of that frame (a step before the
  // reading's own may have asked for it early); the old one is never what is served.
  EXPECT_NE(modals::score_reading(*app).get(), first.get()) << "the reading of other overrides is dropped";
  if (!modals::score_reading(*app)) {
    EXPECT_TRUE(modals::score_reading_running(*app));
  }
  ASSERT_TRUE(test_support::eventually([&] {
    h.run_frame(*app);
    return modals::score_reading(*app) != nullptr;
  }));
  EXPECT_NE(modals::score_reading(*app).get(), first.get()) << "a new reading";
}

}  // namespace
}  // namespace client::app::documents_test
