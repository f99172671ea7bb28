// The tools that lean on the score's reading, in the running application. The passage audition:
// a rectangle dragged over the page with its tool starts the reading and becomes a passage once
// the reading is there; a click in it plays and pauses it through the synthetic output, a tap on
// a note plays from that note, the player lets go at the passage's end, and another tool clears
// it all. The chord symbols and the masking tape over the reading are in
// app_instrument_marks_reading_test.cpp.
#include <imgui.h>
#include <imgui_internal.h>

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <chrono>
#include <thread>

#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/score_playback_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/ui/chrome/islands.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/practice/score_playback.hpp"
#include "client/src/instrument_steps/instrument_step.hpp"
#include "client/src/ui/toolbar/audition_options.hpp"
#include "client/src/history/history.hpp"
#include "client/tests/app_instrument_calls_support.hpp"
#include "client/tests/app_audition_passage_access.hpp"
#include "shared/src/audition/passage.hpp"
#include "client/tests/app_instrument_marks_support.hpp"
#include "client/src/tools/verdict_rows.hpp"
#include "client/tests/app_reading_tools_support.hpp"
#include "client/tests/app_room_support.hpp"
#include "client/src/instrument_frame/passage_audition_state.hpp"
#include "client/src/instrument_steps/instrument_step_audition.hpp"
#include "shared/src/audition_room/audition_room.hpp"
#include "client/tests/frame_ticks_support.hpp"

namespace client::app::documents_test {
namespace {

using frame_testing::board_toasts;
using instrument_testing::audition_selection;
using instrument_testing::current_tool;
using instrument_testing::set_current_tool;

TEST_F(AppDocumentsTest, APassageIsReadThenPlaysPausesSeeksAndEnds) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  set_current_tool(*app, tools::ToolType::PassageAudition);
  h.run_frames_until_idle(*app, 3);

  // Before the score is read the selection waits and the reading starts; the blank score reads
  // as no music, so the passage it becomes cannot be played.
  drag_in_frames(h, *app, on_page(*app, 0, 0.05f, 0.35f), on_page(*app, 0, 0.95f, 0.5f), 6);
  ASSERT_TRUE(audition_selection(*app).has_value());
  ASSERT_TRUE(frames_until(
      h, *app, [&] { return audition_passage(*app).has_value(); }, 20.0));
  EXPECT_FALSE(audition_waiting(*app));
  EXPECT_FALSE(audition_passage(*app)->playable);
  EXPECT_EQ(audition_passage(*app)->label, "Passage contains unreadable notation");
  {
    // The options row says why it cannot play.
    ui::toolbar::set_trace(true);
    h.run_frames_until_idle(*app, 2);
    EXPECT_NE(ui::toolbar::traced("Passage contains unreadable notation"), nullptr);
    ui::toolbar::set_trace(false);
  }
  // Nothing to play: a click in it starts no player.
  h.click(on_page(*app, 0, 0.5f, 0.48f));
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(audition_has_player(*app));

  // A click outside it lets it go.
  h.click(on_page(*app, 0, 0.5f, 0.8f));
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(audition_selection(*app).has_value());
  EXPECT_FALSE(audition_passage(*app).has_value());

  // Over a reading of two bars at 360 a minute (one and a third seconds).
  put_two_bar_reading(*app);
  set_audition_tempo(*app, 240, 1.5f);
  drag_in_frames(h, *app, on_page(*app, 0, 0.05f, 0.35f), on_page(*app, 0, 0.95f, 0.5f), 6);
  ASSERT_TRUE(audition_passage(*app).has_value());
  const PassageView p = *audition_passage(*app);
  ASSERT_TRUE(p.playable) << p.refusal.value_or("");
  EXPECT_EQ(p.bpm, 360);
  EXPECT_EQ(p.label, "2 bars \u00B7 1.3 s");

  // A click inside it, away from the notes, plays: without a sound device it says so.
  app->audio_output_mode = 0;
  h.click(on_page(*app, 0, 0.5f, 0.48f));
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(audition_has_player(*app));
  ASSERT_FALSE(board_toasts(*app).empty());
  EXPECT_EQ(board_toasts(*app).back(), "\u26A0\uFE0F No audio output device found. Check your system sound settings.");
  // Through the synthetic output it plays; another click pauses.
  app->audio_output_mode = 1;
  h.click(on_page(*app, 0, 0.5f, 0.48f));
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(audition_has_player(*app));
  EXPECT_TRUE(instrument_audition::playing(*app));
  h.click(on_page(*app, 0, 0.5f, 0.48f));
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(instrument_audition::playing(*app));

  // Space plays and pauses it too.
  h.tap_key(sh::Key::Space);
  h.run_frames_until_idle(*app, 3);
  EXPECT_TRUE(instrument_audition::playing(*app));
  h.tap_key(sh::Key::Space);
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(instrument_audition::playing(*app));

  // A tap on the whole note sounds it alone and the passage waits on it, paused at its onset (a
  // bar in, 0.67 s); Space plays on from there.
  const float paused_at = audition_player_elapsed(*app);
  ASSERT_LT(paused_at, 0.3f);
  h.click(on_page(*app, 0, 0.6f, 0.42f));
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(audition_has_player(*app));
  EXPECT_FALSE(instrument_audition::playing(*app));
  EXPECT_NEAR(audition_player_elapsed(*app), 0.667f, 0.01f);
  h.tap_key(sh::Key::Space);
  h.run_frames_until_idle(*app, 3);
  EXPECT_TRUE(instrument_audition::playing(*app));

  // At its end the player lets go, in a frame that asks for the next at once (the Play button
  // shows the stop without waiting for an event); the passage stays, to be played again.
  bool ended = false;
  for (int i = 0; i < 1000 && !ended; ++i) {
    const auto frame = h.run_frame(*app);
    ended = !audition_has_player(*app);
    if (ended) EXPECT_TRUE(frame.repaint_requested);
    else std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(ended);
  EXPECT_TRUE(audition_passage(*app).has_value());

  // Another tool clears the passage and the selection.
  set_current_tool(*app, tools::ToolType::Pen);
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(audition_passage(*app).has_value());
  EXPECT_FALSE(audition_selection(*app).has_value());
}

// The passage is kept while what it was read from stands, and built again in the first frame
// after that changes: a bar confirmed by ear, or the reading itself replaced. Sounding, it sounds
// again from its start; paused, it stays silent.
// Near the selection's edges the pointer shows the arrow that resizes it; a drag of the right
// edge widens the selection and keeps its top and bottom.
TEST_F(AppDocumentsTest, ThePassageSelectionShowsItsResizePointersAndResizesByAnEdge) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  set_current_tool(*app, tools::ToolType::PassageAudition);
  h.run_frames_until_idle(*app, 3);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.35f), on_page(*app, 0, 0.6f, 0.5f), 6);
  const auto before = audition_selection(*app);
  ASSERT_TRUE(before.has_value());
  const auto& q = before->second;
  struct Case {
    const char* where;
    float u, v;
    ImGuiMouseCursor cursor;
  };
  for (const Case& c : {Case{"right edge", q[2], (q[1] + q[3]) / 2, ImGuiMouseCursor_ResizeEW},
                        Case{"left edge", q[0], (q[1] + q[3]) / 2, ImGuiMouseCursor_ResizeEW},
                        Case{"bottom edge", (q[0] + q[2]) / 2, q[3], ImGuiMouseCursor_ResizeNS},
                        Case{"top-left corner", q[0], q[1], ImGuiMouseCursor_ResizeNWSE},
                        Case{"top-right corner", q[2], q[1], ImGuiMouseCursor_ResizeNESW}}) {
    SCOPED_TRACE(c.where);
    h.move_pointer(on_page(*app, 0, c.u, c.v));
    h.run_frame(*app);
    ImGui::SetCurrentContext(h.imgui());
    EXPECT_EQ(ImGui::GetMouseCursor(), c.cursor);
  }
  drag_in_frames(h, *app, on_page(*app, 0, q[2], (q[1] + q[3]) / 2), on_page(*app, 0, 0.8f, 0.6f), 6);
  const auto after = audition_selection(*app);
  ASSERT_TRUE(after.has_value());
  EXPECT_NEAR(after->second[2], 0.8f, 0.01f) << "the right edge followed the pointer";
  EXPECT_NEAR(after->second[0], q[0], 0.001f);
  EXPECT_NEAR(after->second[1], q[1], 0.001f) << "the top stays";
  EXPECT_NEAR(after->second[3], q[3], 0.001f) << "the bottom stays";
}

TEST_F(AppDocumentsTest, APassageIsRebuiltWhenItsReadingChangesAndOnlyThen) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_two_bar_reading(*app);
  set_audition_tempo(*app, 60, 1.0f);  // two bars of 4/4: eight seconds
  set_current_tool(*app, tools::ToolType::PassageAudition);
  h.run_frames_until_idle(*app, 3);
  drag_in_frames(h, *app, on_page(*app, 0, 0.05f, 0.35f), on_page(*app, 0, 0.95f, 0.5f), 6);
  ASSERT_TRUE(audition_passage(*app).has_value());
  ASSERT_TRUE(audition_passage(*app)->playable);
  const std::string built = audition_passage(*app)->label;
  // A mark on the passage held tells a rebuild apart from the same passage kept.
  const auto mark = [&] { played_passage(*app)->label = "kept"; };
  const auto kept = [&] { return audition_passage(*app) && audition_passage(*app)->label == "kept"; };
  mark();
  for (int i = 0; i < 5; ++i) h.run_frame(*app);
  EXPECT_TRUE(kept()) << "nothing changed: the passage is not built again";

  app->audio_output_mode = 1;
  h.click(on_page(*app, 0, 0.5f, 0.48f));
  ASSERT_TRUE(frames_until(
      h, *app, [&] { return instrument_audition::playing(*app) && audition_player_elapsed(*app) > 0.3f; }, 5.0));
  EXPECT_TRUE(kept());

  struct Change {
    const char* what;
    void (*apply)(PdfViewerApp&);
  };
  const Change changes[] = {
      {"a bar confirmed by ear", [](PdfViewerApp& a) { keep_confirmed_bar(a, "f00d:0:0:1"); }},
      {"the reading delivered again", [](PdfViewerApp& a) { put_two_bar_reading(a); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(instrument_audition::playing(*app));
    mark();
    c.apply(*app);
    h.run_frame(*app);
    ASSERT_TRUE(audition_passage(*app).has_value());
    EXPECT_EQ(audition_passage(*app)->label, built);
    EXPECT_TRUE(instrument_audition::playing(*app)) << "sounding before, sounding again";
    EXPECT_LT(audition_player_elapsed(*app), 0.3f) << "from the start";
    ASSERT_TRUE(frames_until(h, *app, [&] { return audition_player_elapsed(*app) > 0.3f; }, 5.0));
  }

  // Paused, the rebuilt passage stays silent until asked.
  h.tap_key(sh::Key::Space);
  h.run_frames_until_idle(*app, 3);
  ASSERT_FALSE(instrument_audition::playing(*app));
  mark();
  keep_confirmed_bar(*app, "f00d:0:0:2");
  h.run_frame(*app);
  EXPECT_EQ(audition_passage(*app)->label, built);
  EXPECT_FALSE(instrument_audition::playing(*app));
  mark();
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  EXPECT_TRUE(kept());
}

// The score's playback silences a paused passage as a stop does: played again, the passage
// starts from its beginning, not from where it was paused.
// The two-bar reading, changed as `change` says, selected whole with the audition tool at 60 beats
// a minute (eight seconds), played through the synthetic output.
void select_two_bars(sh::Harness& h, PdfViewerApp& app, void (*change)(PdfViewerApp&) = nullptr) {
  put_two_bar_reading(app);
  if (change) change(app);
  set_audition_tempo(app, 60, 1.0f);
  set_current_tool(app, tools::ToolType::PassageAudition);
  h.run_frames_until_idle(app, 3);
  drag_in_frames(h, app, on_page(app, 0, 0.05f, 0.35f), on_page(app, 0, 0.95f, 0.5f), 6);
  app.audio_output_mode = 1;
}

TEST_F(AppDocumentsTest, TheScoresPlaybackStopsThePassageBackToItsStart) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  select_two_bars(h, *app);
  ASSERT_TRUE(audition_passage(*app).has_value());
  h.click(on_page(*app, 0, 0.5f, 0.48f));
  ASSERT_TRUE(frames_until(
      h, *app, [&] { return instrument_audition::playing(*app) && audition_player_elapsed(*app) > 0.5f; }, 5.0));
  h.click(on_page(*app, 0, 0.5f, 0.48f));
  h.run_frames_until_idle(*app, 3);
  ASSERT_FALSE(instrument_audition::playing(*app));
  ASSERT_TRUE(audition_has_player(*app));

  ASSERT_TRUE(practice::score_playback::toggle_score_playback(*app->score_play, score_playback::deps(*app)));
  EXPECT_FALSE(audition_has_player(*app));
  score_playback::stop_all_playback(*app);
  h.click(on_page(*app, 0, 0.5f, 0.48f));
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(instrument_audition::playing(*app));
  EXPECT_LT(audition_player_elapsed(*app), 0.3f) << "from the start";
}

// A passage without doubtful bars lets its player go when its last note has sounded: the rests
// after it are not held (only silent doubtful bars keep time to the passage's end).
TEST_F(AppDocumentsTest, APassageEndingInRestsEndsWithItsLastNote) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  select_two_bars(h, *app, shorten_last_note);  // the last note over at five seconds of eight
  ASSERT_TRUE(audition_passage(*app).has_value());
  ASSERT_TRUE(audition_passage(*app)->playable);
  ASSERT_EQ(audition_passage(*app)->unreadable, 0u);
  h.click(on_page(*app, 0, 0.5f, 0.48f));
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(audition_has_player(*app));
  std::optional<float> end;
  ASSERT_TRUE(frames_until(
      h, *app, [&] { return (end = audition_player_sound_end(*app)).has_value(); }, 5.0));
  EXPECT_GT(*end, 5.0f);
  EXPECT_LT(*end, 6.5f) << "the three beats of rest after the last note are not held";
}

// Zoomed in, the passage's notes lie below the view: once it plays the board brings the notes
// sounding to the middle, but not while the user drags on the board (it follows when the drag
// ends); a tapped note is kept in sight for its hold before the sounding ones.
TEST_F(AppDocumentsTest, TheBoardKeepsThePlayingPassageInSightOnceTheUserStopsDragging) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  select_two_bars(h, *app);
  ASSERT_TRUE(audition_passage(*app).has_value());
  ASSERT_TRUE(audition_passage(*app)->playable);
  EXPECT_FALSE(instrument_audition::board_follow(*app)) << "nothing to keep in sight before it plays";
  app->document->zoom_factor = 5.0f;
  h.run_frames_until_idle(*app, 3);
  BoardState& b = *app->board;
  const theme::Rect visible = *b.canvas.viewport;
  auto page_y = [&](float v) {
    const theme::Rect page = b.drawn.page_rects.at(0);
    return page.min.y + v * page.height();
  };
  ASSERT_GT(page_y(0.35f), visible.max.y) << "the passage starts below the view";

  // The user holds a drag on the board while the passage starts: the board stays.
  const sh::Vec2 held{visible.center().x, visible.min.y + 0.3f * visible.height()};
  h.move_pointer(held);
  h.press(sh::MouseButton::Secondary);
  h.run_frame(*app);
  h.move_pointer({held.x + 40, held.y + 40});
  h.run_frame(*app);
  h.tap_key(sh::Key::Space);
  for (int i = 0; i < 6; ++i) {
    h.move_pointer({held.x + 40 + float(i), held.y + 40});
    h.run_frame(*app);
    EXPECT_FALSE(b.drawn.audition_followed);
  }
  ASSERT_TRUE(instrument_audition::playing(*app));
  const auto follow = instrument_audition::board_follow(*app);
  ASSERT_TRUE(follow);
  EXPECT_EQ(follow->key.first >> 32, 3u) << "the notes sounding";
  EXPECT_GT(page_y(follow->rect.top), visible.max.y) << "still out of view";

  // The drag ends: the next frame scrolls the notes sounding to the middle of the view.
  h.release(sh::MouseButton::Secondary);
  bool followed = false;
  for (int i = 0; i < 10 && !followed; ++i) {
    h.run_frame(*app);
    followed = b.drawn.audition_followed;
  }
  ASSERT_TRUE(followed);
  h.run_frame(*app);  // the scroll takes effect in the next frame
  const auto sounding = instrument_audition::board_follow(*app);
  ASSERT_TRUE(sounding);
  EXPECT_NEAR(page_y(0.5f * (sounding->rect.top + sounding->rect.bottom)), visible.center().y, 0.1f * visible.height());

  // A tap on the second note: the tap is what is kept in sight.
  ASSERT_TRUE(played_passage(*app));
  ASSERT_GE(played_passage(*app)->waypoints.size(), 2u);
  const shared::audition::AuditionWaypoint note = played_passage(*app)->waypoints[1];
  h.click(on_page(*app, 0, note.x, note.y));
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  EXPECT_FALSE(instrument_audition::playing(*app)) << "the tap pauses at its note";
  const auto tapped = instrument_audition::board_follow(*app);
  ASSERT_TRUE(tapped);
  EXPECT_EQ(tapped->key.first >> 32, 1u) << "the tap, for its hold";
  EXPECT_FLOAT_EQ(tapped->rect.left, note.x - 0.04f);
  EXPECT_FLOAT_EQ(tapped->rect.top, note.y - 0.03f);
}

// The score read as two bars whose second is in doubt and played; the Passage Audition tool in
// hand drags a passage across both.
void select_a_passage_over_a_doubtful_bar(sh::Harness& h, PdfViewerApp& app) {
  put_two_bar_reading(app);
  make_second_bar_not_fill(app);
  set_play_doubtful_bars(app, true);
  set_current_tool(app, tools::ToolType::PassageAudition);
  app.audio_output_mode = 1;
  h.run_frames_until_idle(app, 3);
  drag_in_frames(h, app, on_page(app, 0, 0.05f, 0.35f), on_page(app, 0, 0.95f, 0.5f), 6);
}

// The passage played until it sounds, then stopped: it has been heard.
void hear_the_passage(sh::Harness& h, PdfViewerApp& app) {
  app.audio_output_mode = 1;
  instrument_audition::Ops(app).toggle_audition_playback();
  ASSERT_TRUE(frames_until(h, app, [&] { return instrument_audition::playing(app); }, 5.0));
  ::client::instrument_steps::instrument_audition::stop_passage_player(instrument_calls::deps(app));
  h.run_frames_until_idle(app, 3);
}

// The score opened and a passage over its doubtful bar selected: that bar, when the passage
// plays with it as its one doubtful bar.
std::optional<shared::audition::UnreadableBar> doubtful_bar_selected(sh::Harness& h, PdfViewerApp& app,
                                                                     const fs::path& score) {
  if (!app.open_file_path(score) || !run_until_pages(h, app)) return std::nullopt;
  select_a_passage_over_a_doubtful_bar(h, app);
  const auto& passage = played_passage(app);
  if (!passage || !passage->playable || passage->unreadable.size() != 1) return std::nullopt;
  return passage->unreadable[0];
}

// A click in the selection on a doubtful bar the passage plays marks that bar instead of playing;
// a second click on it takes the mark off; a click on a bar that was read plays; letting the
// audition go takes the mark off.
TEST_F(AppDocumentsTest, AClickOnADoubtfulBarInTheSelectionMarksItAndElsewherePlays) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  const auto selected = doubtful_bar_selected(h, *app, score());
  ASSERT_TRUE(selected);
  const shared::audition::UnreadableBar doubtful = *selected;
  ASSERT_TRUE(doubtful.fill.has_value());
  // Just below the staff, inside its 0.01 allowance, away from the notes.
  const float x = doubtful.x0 + 0.25f * (doubtful.x1 - doubtful.x0), y = doubtful.staff_bottom + 0.005f;
  ASSERT_GE(y, played_passage(*app)->rect[1]);
  ASSERT_LE(y, played_passage(*app)->rect[3]);
  EXPECT_EQ(marked_bar(*app), MarkedBar{});
  h.click(on_page(*app, 0, x, y));
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(marked_bar(*app), (MarkedBar{true, doubtful.staff, doubtful.bar}));
  EXPECT_FALSE(audition_has_player(*app)) << "the click marked the bar and did not play";
  for (int i = 0; i < 24; ++i) h.run_frame(*app);  // no double click
  h.click(on_page(*app, 0, x, y));
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(marked_bar(*app), (MarkedBar{false, doubtful.staff, doubtful.bar}));
  EXPECT_FALSE(audition_has_player(*app));
  for (int i = 0; i < 24; ++i) h.run_frame(*app);
  h.click(on_page(*app, 0, x, y));
  h.run_frames_until_idle(*app, 3);
  EXPECT_TRUE(marked_bar(*app).on);
  // Before the doubtful bar, on the bar that was read, the click plays.
  for (int i = 0; i < 24; ++i) h.run_frame(*app);
  h.click(on_page(*app, 0, doubtful.x0 - 0.02f, y));
  h.run_frames_until_idle(*app, 3);
  EXPECT_TRUE(instrument_audition::playing(*app));
  EXPECT_TRUE(marked_bar(*app).on);
  // Another tool lets the audition go, and the mark with it.
  set_current_tool(*app, tools::ToolType::Pen);
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(marked_bar(*app).on);
}

// The rows above a selection with a doubtful bar: the Fix it button carries the Bar Fixer's icon
// in the rows' dark red; under the pointer a thumb and the Fix it button show their tooltips and
// the Fix it button the pointing hand; a click on the bar's box shows its inspector card, the
// detected notes in the serif face.
TEST_F(AppDocumentsTest, TheVerdictRowsShowTheirIconTooltipsAndTheCardOfTheClickedBar) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  const auto selected = doubtful_bar_selected(h, *app, score());
  ASSERT_TRUE(selected);
  const shared::audition::UnreadableBar doubtful = *selected;
  hear_the_passage(h, *app);
  h.run_frame(*app);
  using Kind = ShownButton::Kind;
  const auto chips = shown_row_buttons(h.imgui());
  const auto chip = [&](Kind kind) {
    return std::find_if(chips.begin(), chips.end(), [kind](const auto& c) { return c.kind == kind; });
  };
  ASSERT_NE(chip(Kind::Fix), chips.end());
  ASSERT_NE(chip(Kind::ThumbUp), chips.end());
  const auto tooltip_laid_out = [&] {
    for (ImGuiWindow* w : h.imgui()->Windows)
      if (w->Active && (w->Flags & ImGuiWindowFlags_Tooltip)) return true;
    return false;
  };
  struct Case {
    Kind kind;
    bool hand;
  };
  for (const Case c : {Case{Kind::ThumbUp, false}, Case{Kind::Fix, true}}) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    const auto& r = chip(c.kind)->rect;
    h.move_pointer({(r[0] + r[2]) / 2, (r[1] + r[3]) / 2});
    h.run_frame(*app);
    h.advance(std::chrono::milliseconds(600));
    bool shown = false, hand = false;
    for (int i = 0; i < 3; ++i) {
      h.run_frame(*app);
      shown |= tooltip_laid_out();
      hand |= h.imgui()->MouseCursor == ImGuiMouseCursor_Hand;
    }
    EXPECT_TRUE(shown) << "the button's tooltip";
    EXPECT_EQ(hand, c.hand);
  }
  // Away from the rows, the bar's box clicked (just below its staff, inside the allowance).
  h.click(on_page(*app, 0, doubtful.x0 + 0.25f * (doubtful.x1 - doubtful.x0), doubtful.staff_bottom + 0.005f));
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(marked_bar(*app).on);
  h.move_pointer({2, 2});
  h.run_frame(*app);
  const instrument_testing::InstrumentLayers layers(*app);
  ASSERT_TRUE(layers.installed(46));
  const theme::Shapes shapes = layers.paint(46);
  const theme::Color32 ink = theme::rgb(0x8C, 0x1C, 0x1C);
  const theme::TextShape* heading = nullptr;
  const theme::TextShape* body = nullptr;
  bool icon = false;
  for (const theme::Shape& shape : shapes) {
    if (const auto* t = std::get_if<theme::TextShape>(&shape)) {
      if (t->text == fmt::format("Bar {}: does not fill", doubtful.bar)) heading = t;
      if (t->text == "Detected: " + doubtful.detected_label) body = t;
    } else if (const auto* l = std::get_if<theme::LineShape>(&shape)) {
      icon |= l->stroke.color == ink;
    } else if (const auto* p = std::get_if<theme::PathShape>(&shape)) {
      icon |= p->stroke.color == ink || p->fill == ink;
    } else if (const auto* q = std::get_if<theme::RectShape>(&shape)) {
      icon |= q->fill == ink || q->stroke.color == ink;
    } else if (const auto* o = std::get_if<theme::CircleShape>(&shape)) {
      icon |= o->fill == ink || o->stroke.color == ink;
    }
  }
  EXPECT_TRUE(icon) << "the Bar Fixer's icon in the Fix it button";
  ASSERT_NE(heading, nullptr) << "the inspector card's heading";
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(heading->color, ink);
  EXPECT_EQ(body->family, theme::serif_font(11.5f).family);
  EXPECT_FLOAT_EQ(body->size, 11.5f);
}

// A passage that plays shows its verdict rows once it has been heard: none while it has not been
// played, the two thumbs and the Fix it button after, and none again for a passage selected anew.
TEST_F(AppDocumentsTest, APlayingPassagesVerdictRowsShowOnceItHasBeenHeard) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  const auto selected = doubtful_bar_selected(h, *app, score());
  ASSERT_TRUE(selected);
  ASSERT_TRUE(selected->fill.has_value());
  h.run_frame(*app);
  EXPECT_TRUE(shown_row_buttons(h.imgui()).empty()) << "the passage has not been heard";
  const auto items = h.last_items();
  EXPECT_TRUE(std::none_of(items.begin(), items.end(), [&](const auto& i) {
    return i.full_label == fmt::format("audition_fix:0:{}", selected->bar);
  })) << "no Fix it button among the frame's items";
  hear_the_passage(h, *app);
  h.run_frame(*app);
  const auto chips = shown_row_buttons(h.imgui());
  ASSERT_EQ(chips.size(), 3u) << "the two thumbs and the Fix it button";
  for (const auto& c : chips) EXPECT_EQ(c.bar, selected->bar);
  h.click(on_page(*app, 0, 0.5f, 0.75f));  // outside the selection: cleared
  h.run_frames_until_idle(*app, 3);
  ASSERT_FALSE(audition_passage(*app).has_value());
  EXPECT_TRUE(shown_row_buttons(h.imgui()).empty()) << "the buttons go with their passage";
  drag_in_frames(h, *app, on_page(*app, 0, 0.05f, 0.35f), on_page(*app, 0, 0.95f, 0.5f), 6);
  ASSERT_TRUE(audition_passage(*app).has_value());
  h.run_frame(*app);
  EXPECT_TRUE(shown_row_buttons(h.imgui()).empty()) << "a passage selected anew has not been heard";
}

// The buttons the rows showed live in the toolkit's memory from one frame's paint to the next
// frame's clicks, and go with their passage: when another passage takes its place, and when the
// audition ends, before any frame paints the rows again.
TEST_F(AppDocumentsTest, TheVerdictRowButtonsGoWithTheirPassage) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  const auto selected = doubtful_bar_selected(h, *app, score());
  ASSERT_TRUE(selected);
  struct Case {
    const char* what;
    std::function<void()> end;
  };
  const auto selection = [&] { return audition_selection(*app)->second; };
  const Case cases[] = {
      {"another passage in its place",
       [&] {
         const auto r = selection();
         instrument_audition::Ops(*app).select_audition({r[0], r[1]}, {r[2], r[3]}, 0);
       }},
      {"the audition ended", [&] { instrument_audition::Ops(*app).clear_audition(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(audition_passage(*app).has_value());
    hear_the_passage(h, *app);
    h.run_frame(*app);
    const auto shown = shown_row_buttons(h.imgui());
    ASSERT_EQ(shown.size(), 3u) << "the two thumbs and the Fix it button, in the toolkit's memory";
    c.end();
    EXPECT_TRUE(shown_row_buttons(h.imgui()).empty());
    EXPECT_TRUE(tools::audition_verdict::shown_thumbs(h.imgui()).empty());
    EXPECT_TRUE(tools::audition_verdict::shown_fixes(h.imgui()).empty());
  }
}

// Each row button is an item of the frame under its own name, at the square drawn for it: found
// by that name, the Fix it button takes the Bar Fixer to its bar.
TEST_F(AppDocumentsTest, TheVerdictRowButtonsAreTheFramesItemsUnderTheirNames) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  const auto selected = doubtful_bar_selected(h, *app, score());
  ASSERT_TRUE(selected);
  const std::uint32_t bar = selected->bar;
  hear_the_passage(h, *app);
  h.run_frame(*app);
  using Kind = ShownButton::Kind;
  const auto chips = shown_row_buttons(h.imgui());
  const auto items = h.last_items();
  const auto item = [&](const std::string& name) -> const sh::DrawnItem* {
    const auto it = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.full_label == name; });
    return it == items.end() ? nullptr : &*it;
  };
  struct Case {
    Kind kind;
    std::string name;
  };
  for (const Case& c : {Case{Kind::ThumbUp, fmt::format("audition_thumb_up:0:{}", bar)},
                        Case{Kind::ThumbDown, fmt::format("audition_thumb_down:0:{}", bar)},
                        Case{Kind::Fix, fmt::format("audition_fix:0:{}", bar)}}) {
    SCOPED_TRACE(c.name);
    const auto chip =
        std::find_if(chips.begin(), chips.end(), [&](const auto& ch) { return ch.kind == c.kind && ch.bar == bar; });
    ASSERT_NE(chip, chips.end());
    const sh::DrawnItem* found = item(c.name);
    ASSERT_NE(found, nullptr) << "the button is an item of the frame";
    EXPECT_EQ(found->label, c.name);
    EXPECT_FLOAT_EQ(found->rect.min_x, chip->rect[0]);
    EXPECT_FLOAT_EQ(found->rect.min_y, chip->rect[1]);
    EXPECT_FLOAT_EQ(found->rect.max_x, chip->rect[2]);
    EXPECT_FLOAT_EQ(found->rect.max_y, chip->rect[3]);
  }
  const sh::DrawnItem* fix = item(fmt::format("audition_fix:0:{}", bar));
  ASSERT_NE(fix, nullptr);
  h.click({(fix->rect.min_x + fix->rect.max_x) / 2, (fix->rect.min_y + fix->rect.max_y) / 2});
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(current_tool(*app), tools::ToolType::BarFixer);
  const auto current = fixer_bar(*app);
  ASSERT_TRUE(current.has_value());
  EXPECT_EQ(current->page, 0u);
  EXPECT_EQ(current->measure + 1, bar);
}

TEST_F(AppDocumentsTest, TheFixItButtonOfABarInDoubtTakesTheBarFixerToIt) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_two_bar_reading(*app);
  // The second bar does not fill its length, and doubtful bars are not played.
  make_second_bar_not_fill(*app);
  using Kind = ShownButton::Kind;
  // The button of a kind the last frame kept, read anew at each look.
  const auto shown = [&](Kind kind) -> std::optional<ShownButton> {
    for (const ShownButton& b : shown_row_buttons(h.imgui()))
      if (b.kind == kind) return b;
    return std::nullopt;
  };
  const auto middle = [](const ShownButton& c) {
    return sh::Vec2{(c.rect[0] + c.rect[2]) / 2, (c.rect[1] + c.rect[3]) / 2};
  };
  // Doubtful bars not played: they stay silent while the rest keeps time, so the passage plays,
  // and its bar offers the fix.
  set_play_doubtful_bars(*app, false);
  set_current_tool(*app, tools::ToolType::PassageAudition);
  h.run_frames_until_idle(*app, 3);
  drag_in_frames(h, *app, on_page(*app, 0, 0.05f, 0.35f), on_page(*app, 0, 0.95f, 0.5f), 6);
  ASSERT_TRUE(audition_passage(*app).has_value());
  ASSERT_TRUE(audition_passage(*app)->playable);
  ASSERT_EQ(audition_passage(*app)->unreadable, 1u);
  hear_the_passage(h, *app);
  h.run_frame(*app);
  ASSERT_TRUE(shown(Kind::Fix)) << "the Fix it button";
  EXPECT_EQ(shown(Kind::Fix)->bar, 2u);

  // Played from what was read of it, the bar has its two thumbs too.
  set_play_doubtful_bars(*app, true);
  h.click(on_page(*app, 0, 0.5f, 0.75f));  // outside the selection: cleared
  h.run_frames_until_idle(*app, 3);
  ASSERT_FALSE(audition_passage(*app).has_value());
  drag_in_frames(h, *app, on_page(*app, 0, 0.05f, 0.35f), on_page(*app, 0, 0.95f, 0.5f), 6);
  ASSERT_TRUE(audition_passage(*app).has_value());
  ASSERT_TRUE(audition_passage(*app)->playable);
  ASSERT_EQ(audition_passage(*app)->unreadable, 1u);
  hear_the_passage(h, *app);
  h.run_frame(*app);
  ASSERT_EQ(shown_row_buttons(h.imgui()).size(), 3u) << "the two thumbs and the Fix it button, above the selection";
  for (const Kind kind : {Kind::ThumbUp, Kind::ThumbDown, Kind::Fix}) {
    ASSERT_TRUE(shown(kind));
    EXPECT_EQ(shown(kind)->bar, 2u);
    EXPECT_LT(shown(kind)->rect[3], on_page(*app, 0, 0.5f, 0.35f).y);
  }
  // A thumb outside the selection takes its click: the passage stays.
  h.click(middle(*shown(Kind::ThumbUp)));
  h.run_frames_until_idle(*app, 3);
  EXPECT_TRUE(audition_passage(*app).has_value());
  const auto selected = audition_selection(*app);
  ASSERT_TRUE(selected.has_value());

  // The passage sounding: the Fix it button only opens the fixer, the passage plays on (the
  // fixer's own playback is what stops it).
  app->audio_output_mode = 1;
  instrument_audition::Ops(*app).toggle_audition_playback();
  ASSERT_TRUE(frames_until(h, *app, [&] { return instrument_audition::playing(*app); }, 5.0));
  h.click(middle(*shown(Kind::Fix)));
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(current_tool(*app), tools::ToolType::BarFixer);
  EXPECT_TRUE(instrument_audition::playing(*app)) << "the passage's player was stopped by opening the fixer";
  const auto current = fixer_bar(*app);
  ASSERT_TRUE(current.has_value());
  EXPECT_EQ(current->page, 0u);
  EXPECT_EQ(current->measure, 1u);
  ASSERT_TRUE(audition_input(*app).fixer_return.has_value());

  // The fixer done, the audition is back with its selection and passage.
  finish_fixer_at_its_card(*app);
  h.run_frames_until_idle(*app, 4);
  // The fixer's end asks the loop for another frame at once, in which the selection returns.
  ASSERT_TRUE(h.frame_due());
  h.run_frames_until_idle(*app, 4);
  EXPECT_EQ(current_tool(*app), tools::ToolType::PassageAudition);
  ASSERT_TRUE(audition_selection(*app).has_value());
  EXPECT_EQ(audition_selection(*app)->second, selected->second);
  EXPECT_TRUE(audition_passage(*app).has_value());
}

// The audition row's speed and tempo retime the passage sounding: it keeps playing from the same
// note (the second moves with the tempo), where another instrument builds it again from the
// start. The picks are clamped to what the player takes, and kept in the settings.
TEST_F(AppDocumentsTest, TheRowsSpeedAndTempoRetimeThePassageWithoutRestartingIt) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  select_two_bars(h, *app);
  ASSERT_TRUE(audition_passage(*app) && audition_passage(*app)->playable);
  h.click(on_page(*app, 0, 0.5f, 0.48f));
  ASSERT_TRUE(frames_until(
      h, *app, [&] { return instrument_audition::playing(*app) && audition_player_elapsed(*app) > 1.0f; }, 5.0));
  const instrument_steps::Deps deps = instrument_calls::deps(*app);

  struct Pick {
    const char* what;
    ui::toolbar::AuditionReport report;
    float speed;        // the setting after the pick
    std::uint16_t bpm;  // the setting after the pick
  };
  ui::toolbar::AuditionReport faster, beyond, slower;
  faster.speed = 1.5f;
  beyond.speed = 9.0f;
  slower.tempo = 500;
  const Pick picks[] = {{"a faster speed", faster, 1.5f, 60},
                        {"a speed past the player's range", beyond, 3.0f, 60},
                        {"a tempo past the stepper's range", slower, 3.0f, 240}};
  for (const Pick& p : picks) {
    SCOPED_TRACE(p.what);
    const float before = audition_player_elapsed(*app);
    instrument_steps::apply_audition_row(deps, p.report);
    EXPECT_FLOAT_EQ(app->history->config.audition_speed, p.speed);
    EXPECT_EQ(app->history->config.audition_bpm, p.bpm);
    h.run_frame(*app);
    ASSERT_TRUE(audition_passage(*app).has_value());
    EXPECT_FALSE(audition_waiting(*app)) << "the passage is retimed, not built again";
    EXPECT_TRUE(instrument_audition::playing(*app));
    EXPECT_GT(audition_player_elapsed(*app), 0.1f) << "not from the start";
    EXPECT_LT(audition_player_elapsed(*app), before) << "the second moves with the faster tempo";
  }

  ui::toolbar::AuditionReport other;
  other.instrument = shared::score_audio::choice::Fixed{shared::score_audio::PlaybackInstrument::Violin};
  instrument_steps::apply_audition_row(deps, other);
  EXPECT_TRUE(audition_waiting(*app)) << "another instrument is other music: the passage is built again";
  h.run_frame(*app);
  ASSERT_TRUE(audition_passage(*app).has_value());
  EXPECT_TRUE(instrument_audition::playing(*app)) << "sounding before, sounding again";
  EXPECT_LT(audition_player_elapsed(*app), 0.1f) << "from the start";

  // The instrument in use picked again is carried out all the same: kept, and the passage built
  // again.
  instrument_steps::apply_audition_row(deps, other);
  EXPECT_TRUE(app->history->config.audition_instrument == *other.instrument);
  EXPECT_TRUE(audition_waiting(*app)) << "the same pick builds the passage again";
  h.run_frame(*app);
  EXPECT_TRUE(audition_passage(*app).has_value());
}

// The score open with its two-bar reading selected whole with the audition tool (the audition
// row's cases below start there).
class AppPassageRowTest : public AppDocumentsTest {
 protected:
  PdfViewerApp* open_two_bars(sh::Harness& h) {
    PdfViewerApp* app = start(h);
    EXPECT_TRUE(app->open_file_path(score()));
    EXPECT_TRUE(run_until_pages(h, *app));
    select_two_bars(h, *app);
    return app;
  }
};

// Another instrument picked in the audition row stops the passage back at its start, and a room
// that listens is told it stopped, also when it was paused (nothing starts again to tell it).
// The same pick twice writes the settings once.
TEST_F(AppPassageRowTest, TheRowsInstrumentStopsThePausedPassageAndTellsTheRoom) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open_two_bars(h);
  ASSERT_TRUE(audition_passage(*app) && audition_passage(*app)->playable);
  h.click(on_page(*app, 0, 0.5f, 0.48f));
  ASSERT_TRUE(frames_until(
      h, *app, [&] { return instrument_audition::playing(*app) && audition_player_elapsed(*app) > 0.3f; }, 5.0));
  h.click(on_page(*app, 0, 0.5f, 0.48f));
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(audition_has_player(*app));
  ASSERT_FALSE(instrument_audition::playing(*app));

  const instrument_steps::Deps deps = instrument_calls::deps(*app);
  room_testing::HostedRoom room(*app, "ROOM42");
  client::instrument_steps::instrument_audition::audition_state(deps).audience = shared::audition_room::AuditionAudience::Room;
  while (room.rx.try_recv()) {
  }
  ui::toolbar::AuditionReport violin;
  violin.instrument = shared::score_audio::choice::Fixed{shared::score_audio::PlaybackInstrument::Violin};
  instrument_steps::apply_audition_row(deps, violin);
  EXPECT_FALSE(audition_has_player(*app));
  EXPECT_EQ(client::instrument_steps::instrument_audition::audition_state(deps).position_secs, 0.0f);
  EXPECT_EQ(room.auditions_stopped(), 1) << "the room is told the audition stopped";
  h.run_frame(*app);
  ASSERT_TRUE(audition_passage(*app).has_value());
  EXPECT_FALSE(instrument_audition::playing(*app)) << "paused before, not started again";

  // The same instrument again: the settings file is not written again.
  ASSERT_TRUE(app->history->flush_saves());
  const std::filesystem::path file = app->history->path;
  std::filesystem::remove(file);
  instrument_steps::apply_audition_row(deps, violin);
  ASSERT_TRUE(app->history->flush_saves());
  EXPECT_FALSE(std::filesystem::exists(file)) << "nothing changed, nothing saved";
}

// The row's Stop puts the play position back at the start whether a player is there or not, so
// that Play starts from the top again.
TEST_F(AppPassageRowTest, TheRowsStopPutsThePlayPositionBackAtTheStartWithOrWithoutAPlayer) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open_two_bars(h);
  ASSERT_TRUE(audition_passage(*app) && audition_passage(*app)->playable);
  const instrument_steps::Deps deps = instrument_calls::deps(*app);
  auto& state = client::instrument_steps::instrument_audition::audition_state(deps);
  ui::toolbar::AuditionReport stop;
  stop.stop = true;
  for (const bool with_player : {true, false}) {
    SCOPED_TRACE(with_player ? "with a player" : "without a player");
    if (with_player) {
      h.click(on_page(*app, 0, 0.5f, 0.48f));
      ASSERT_TRUE(frames_until(h, *app, [&] { return audition_has_player(*app); }, 5.0));
    }
    state.position_secs = 2.0f;
    instrument_steps::apply_audition_row(deps, stop);
    EXPECT_FALSE(audition_has_player(*app));
    EXPECT_EQ(state.position_secs, 0.0f);
  }
}

// The row's Doubtful switch changes what the score's own playback plays too: a running playback
// starts again from where it is, with the new setting.
TEST_F(AppPassageRowTest, TheRowsDoubtfulSwitchReplaysTheScoresPlaybackFromWhereItIs) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open_two_bars(h);
  ASSERT_TRUE(practice::score_playback::toggle_score_playback(*app->score_play, score_playback::deps(*app)));
  ASSERT_TRUE(app->score_play->run.has_value());
  // A mark on the running playback: a playback built again no longer carries it.
  app->score_play->run->playback.bpm = 1;
  const bool before = app->history->config.play_doubtful_bars;
  ui::toolbar::AuditionReport doubtful;
  doubtful.doubtful = true;
  instrument_steps::apply_audition_row(instrument_calls::deps(*app), doubtful);
  EXPECT_EQ(app->history->config.play_doubtful_bars, !before);
  ASSERT_TRUE(app->score_play->run.has_value()) << "still playing";
  EXPECT_NE(app->score_play->run->playback.bpm, 1) << "the playback was built again";
  score_playback::stop_all_playback(*app);
}

}  // namespace
}  // namespace client::app::documents_test

namespace client::app::documents_test {
namespace {

// The playback menu's "Play doubtful bars" and the audition row's "Doubtful" segment read one
// setting: ticking it off in the menu shows in the row at once.
TEST_F(AppPassageRowTest, ThePlaybackMenusDoubtfulBarsIsTheAuditionRowsDoubtfulSegment) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open_two_bars(h);
  h.run_frames_until_idle(*app, 3);
  ui::toolbar::set_trace(true);
  h.run_frame(*app);
  const bool before = app->history->config.play_doubtful_bars;
  ASSERT_NE(ui::toolbar::traced("Doubtful"), nullptr) << "the audition row shows";
  EXPECT_EQ(ui::toolbar::traced("Doubtful")->selected, before);
  const auto key = ui::chrome::rect_of(ImGui::GetCurrentContext(), "score_play_menu");
  ASSERT_TRUE(key) << "a playable reading offers the playback menu";
  h.click({key->center().x, key->center().y});
  for (int i = 0; i < 4; ++i) h.run_frame(*app);  // the pop-up takes its size from the frames before
  // The tick box: the pop-up's second row, below the 15-point title and its 4-point gap, inside
  // the 10-point margin.
  const ImGuiWindow* popup = ImGui::FindWindowByName("score_play_menu");
  ASSERT_NE(popup, nullptr) << "the menu opened";
  const float title_h = theme::measure_text("Playback", 15, theme::serif_font(15).family).y;
  const float row_top = popup->Pos.y + 10 + title_h + ImGui::GetStyle().ItemSpacing.y + 4;
  h.click({popup->Pos.x + 10 + 9, row_top + 9});
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(app->history->config.play_doubtful_bars, !before);
  h.run_frame(*app);
  ASSERT_NE(ui::toolbar::traced("Doubtful"), nullptr);
  EXPECT_EQ(ui::toolbar::traced("Doubtful")->selected, !before) << "the row reads what the menu set";
  ui::toolbar::set_trace(false);
}

}  // namespace
}  // namespace client::app::documents_test
