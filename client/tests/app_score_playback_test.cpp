// Score playback in the running application, on synthetic devices and a hand-moved clock: the
// play key plays the reading from the page in view, pauses and resumes, a tempo change keeps the
// place, a place on the page is sought, a picked voice plays alone and is rebuilt when its
// highlights change, the end lets the run go, and a device that cannot open leaves no run.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <chrono>
#include <cmath>
#include <thread>

#include "base/src/codec_templates.hpp"

#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/score_playback_calls.hpp"
#include "client/src/audio/device.hpp"
#include "client/src/audio/score_player.hpp"
#include "platform/src/shell/cursors.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/ui/chrome/islands.hpp"
#include "client/src/history/history.hpp"
#include "client/src/model/marks.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/tests/app_instrument_marks_support.hpp"
#include "client/tests/app_reading_tools_support.hpp"
#include "client/tests/audio_test_support.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/instrument_steps/instrument_step.hpp"
#include "client/src/tools/chords.hpp"
#include "client/src/tools/staff.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/lilypond_cache.hpp"
#include "tests/support/mido_notes.hpp"
#include "score_reader/src/notation/page.hpp"

namespace client::app::documents_test {
namespace {

namespace nt = score_reader::notation;
namespace ps = practice::score_playback;
using canvas::score_dial::HandleState;
// Playback's calls as the application makes them, with the three the program makes only from its
// own steps (starting at a bar, seeking by the dragged playhead, reading the playhead) gathered
// here the same way.
namespace sp {
using namespace ::client::app::score_playback;
inline bool start_score_playback(PdfViewerApp& app, std::uint64_t first_bar, std::optional<std::uint64_t> last_bar,
                                 float secs) {
  return practice::score_playback::start_score_playback(*app.score_play, deps(app), first_bar, last_bar, secs);
}
inline bool seek_score_to_place_with(PdfViewerApp& app, std::uint64_t page,
                                     std::optional<practice::score_playback::ScorePlayback> whole, float x, float y) {
  return practice::score_playback::seek_score_to_place_with(*app.score_play, deps(app), page, std::move(whole), x, y);
}
inline std::optional<practice::score_playback::PlayPoint> score_playback_point(PdfViewerApp& app) {
  return practice::score_playback::score_playback_point(*app.score_play);
}
}  // namespace sp

// A title page without bars, then a page of one staff with two 4/4 bars: C4 and E4 halves, then
// a whole G4.
void put_title_and_bars(PdfViewerApp& app) {
  put_two_bar_reading(app);
  auto pages = read_pages(app);
  nt::PageNotation title;
  title.size_pts = {300, 400};
  pages.insert(pages.begin(), title);
  put_pages(app, std::move(pages));
}

float run_secs(PdfViewerApp& app) { return app.score_play->run->player->elapsed_secs(); }

void put_voice_highlight(PdfViewerApp& app, const std::string& id, std::uint8_t voice, model::Point at) {
  model::VoiceHighlightData v;
  v.id = id;
  v.author = app.local_participant_name();
  v.page_index = 1;
  v.points = {at};
  v.voice = voice;
  v.size = 4.0f;
  auto& doc = *app.annotations->doc;
  auto map = doc.get_or_insert_map("voice_highlights_map");
  auto txn = doc.transact_mut();
  map.insert(*txn, id, platform::crdt::Value::bytes(base::encode_record(v)));
}

class ScorePlaybackTest : public AppDocumentsTest {
 protected:
  PdfViewerApp* open(sh::Harness& h) {
    PdfViewerApp* app = start(h);
    EXPECT_TRUE(app->open_file_path(score()));
    EXPECT_TRUE(run_until_pages(h, *app));
    put_title_and_bars(*app);
    app->audio_output_mode = 1;
    set_audition_tempo(*app, 60, 1.0f);
    h.run_frames_until_idle(*app, 3);
    return app;
  }
  audio_test::ManualClock clock;
};

TEST_F(ScorePlaybackTest, PlayOnATitlePageStartsAtTheNextPagesFirstBarAndPausesAndResumes) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open(h);
  app->board->canvas.current_page = 0;
  EXPECT_EQ(app->score_play->playable, std::optional<bool>(true));
  ASSERT_TRUE(ps::toggle_score_playback(*app->score_play, sp::deps(*app)));
  ASSERT_TRUE(app->score_play->run);
  const sp::ScorePlayback& p = app->score_play->run->playback;
  EXPECT_EQ(p.first_bar, 1u);
  EXPECT_EQ(p.last_bar, 2u);
  EXPECT_EQ(p.bpm, 60);
  EXPECT_FLOAT_EQ(p.total_secs, 8.0f);  // two whole notes at 60 bpm
  ASSERT_EQ(p.points.size(), 3u);
  EXPECT_EQ(p.points[0].page, 1u);
  EXPECT_EQ(p.points[1].names.get(), std::vector<std::string>{"E4"});
  EXPECT_FLOAT_EQ(p.points[2].t_secs, 4.0f);
  EXPECT_FALSE(ps::toggle_score_playback(*app->score_play, sp::deps(*app)));
  EXPECT_TRUE(ps::paused(*app->score_play));
  EXPECT_TRUE(ps::toggle_score_playback(*app->score_play, sp::deps(*app)));
  EXPECT_FALSE(ps::paused(*app->score_play));
  // The view follows the music to the page it plays.
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(app->score_play->follow, std::optional<std::size_t>(1));
  EXPECT_EQ(app->board->canvas.current_page, 1u);
}

// The page the music moves to is asked for by playback's step, which runs after the frame's
// commands and before the board draws: the board shows it in that same frame.
TEST_F(ScorePlaybackTest, ThePageTheMusicTurnsToIsShownInTheFrameThatTurnedIt) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open(h);
  BoardState& b = *app->board;
  ASSERT_EQ(b.canvas.current_page, 0u);
  ASSERT_FALSE(b.canvas.scroll_request);
  ASSERT_TRUE(ps::toggle_score_playback(*app->score_play, sp::deps(*app)));
  const std::uint64_t asked = b.page_scrolls_asked;
  h.run_frame(*app);
  EXPECT_EQ(app->score_play->follow, std::optional<std::size_t>(1)) << "the music plays on the second page";
  EXPECT_EQ(b.page_scrolls_asked, asked + 1);
  EXPECT_TRUE(app->commands->queued.empty()) << "no turn is left for the next frame";
  EXPECT_EQ(b.canvas.current_page, 1u);
  EXPECT_FALSE(b.canvas.scroll_request) << "the page stands where it was asked to in this frame";
  const auto& seen = b.drawn.visible_pages;
  EXPECT_NE(std::find(seen.begin(), seen.end(), 1u), seen.end());
}

// What the board follows while the score plays is the bar being played, the bar's width across
// and its system's height, keyed by the moment the music entered the bar: every moment of one
// bar gives one key.
TEST_F(ScorePlaybackTest, TheBoardFollowsTheBarBeingPlayedKeyedByItsEntry) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open(h);
  ASSERT_TRUE(ps::toggle_score_playback(*app->score_play, sp::deps(*app)));
  std::map<std::uint32_t, std::set<float>> moments_of_key;
  std::map<std::pair<float, float>, std::set<std::uint32_t>> keys_of_bar;
  const float total = app->score_play->run->playback.total_secs;
  ASSERT_GT(total, 1.0f);
  for (int i = 0; i < 120; ++i) {
    // The music moves on through the whole run, a step each frame.
    app->score_play->run->player->seek_secs(total * static_cast<float>(i) / 120.0f);
    h.run_frame(*app);
    const auto follow = sp::board_follow(*app);
    const auto point = sp::score_playback_point(*app);
    if (!follow || !point) continue;
    EXPECT_GT(follow->bar.right - follow->bar.left, 0.05f) << "a bar, not the column of one moment";
    EXPECT_GE(point->x, follow->bar.left);
    EXPECT_LE(point->x, follow->bar.right);
    EXPECT_FLOAT_EQ(follow->bar.top, point->band_top);
    EXPECT_FLOAT_EQ(follow->bar.bottom, point->band_bottom);
    EXPECT_LE(follow->key, static_cast<std::uint32_t>(point->t_secs * 1000.0f)) << "entered before or at the moment";
    moments_of_key[follow->key].insert(point->t_secs);
    keys_of_bar[{follow->bar.left, follow->bar.top}].insert(follow->key);
  }
  ASSERT_GE(keys_of_bar.size(), 2u) << "the music crossed a bar line";
  EXPECT_TRUE(std::any_of(moments_of_key.begin(), moments_of_key.end(), [](const auto& k) { return k.second.size() > 1; }))
      << "several moments of a bar share its key";
  for (const auto& [bar, keys] : keys_of_bar) EXPECT_EQ(keys.size(), 1u) << "one key a bar";
}

// Zoomed in, the board brings the playing bar to the middle of the view, once for each bar: a
// scroll of the user's own away from it stays until the music moves on.
TEST_F(ScorePlaybackTest, TheBoardCentresThePlayingBarOnceABar) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open(h);
  app->document->zoom_factor = 3.0f;
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(ps::toggle_score_playback(*app->score_play, sp::deps(*app)));
  bool followed = false;
  for (int i = 0; i < 30 && !followed; ++i) {
    h.run_frame(*app);
    followed = app->board->drawn.score_followed;
  }
  ASSERT_TRUE(followed) << "the bar, 0.4 of a page down at three times the size, was out of view";
  h.run_frame(*app);  // the scroll takes effect in the next frame
  auto bar_y = [&] {
    const auto point = sp::score_playback_point(*app);
    const theme::Rect page = app->board->drawn.page_rects.at(point->page);
    return page.min.y + 0.5f * (point->band_top + point->band_bottom) * page.height();
  };
  const theme::Rect visible = *app->board->canvas.viewport;
  EXPECT_NEAR(bar_y(), visible.center().y, 2.0f);
  // The user scrolls half a view down: the same bar does not pull the board back.
  app->board->canvas.pending_scroll = 0.5f;
  h.run_frame(*app);
  h.run_frame(*app);
  EXPECT_FALSE(app->board->drawn.score_followed);
  EXPECT_NEAR(bar_y(), visible.center().y - 0.5f * visible.height(), 2.0f);
}

TEST_F(ScorePlaybackTest, ATempoChangeWhilePausedKeepsThePlaceAndThePause) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open(h);
  ASSERT_TRUE(sp::start_score_playback(*app, 1, std::nullopt, 3.0f));
  EXPECT_FALSE(ps::toggle_score_playback(*app->score_play, sp::deps(*app)));
  // The place the pause holds: 3 s, and what the device played before the pause took (a busy
  // machine may hold this thread between the two calls).
  const float at_pause = run_secs(*app);
  const float bpm_before = float(app->score_play->run->playback.bpm);
  EXPECT_GE(at_pause, 3.0f - 0.01f);
  ps::set_score_tempo(*app->score_play, sp::deps(*app), 120);
  ASSERT_TRUE(app->score_play->run);
  EXPECT_TRUE(ps::paused(*app->score_play));
  EXPECT_EQ(app->score_play->run->playback.bpm, 120);
  EXPECT_NEAR(run_secs(*app), at_pause * bpm_before / 120.0f, 0.01f);  // the beat stays: at 60, the second is halved
  EXPECT_EQ(app->history->config.audition_bpm, 120);
}

// Six clicks on "\u2212" while the score plays: the one player plays on at each new tempo from
// its place (the beat it is on stays the beat), with no new player and no pause.
TEST_F(ScorePlaybackTest, TempoClicksWhilePlayingRetimeTheRunningPlayer) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open(h);
  ASSERT_TRUE(sp::start_score_playback(*app, 1, std::nullopt, 3.0f));
  const audio::ScorePlayer* player = app->score_play->run->player.get();
  std::uint16_t bpm = app->score_play->run->playback.bpm;
  // The clock is read before the place, so that what the player plays between the two readings
  // counts in `played` below.
  auto read_at = std::chrono::steady_clock::now();
  float beats = run_secs(*app) * float(bpm) / 60.0f;
  for (int click = 0; click < 6; ++click) {
    SCOPED_TRACE(click);
    const std::uint16_t slower = std::uint16_t(app->history->config.audition_bpm - 5);
    const std::uint16_t before = bpm;
    ps::set_score_tempo(*app->score_play, sp::deps(*app), slower);
    ASSERT_TRUE(app->score_play->run);
    EXPECT_EQ(app->score_play->run->player.get(), player) << "the player was torn down";
    EXPECT_FALSE(ps::paused(*app->score_play));
    bpm = app->score_play->run->playback.bpm;
    EXPECT_EQ(app->history->config.audition_bpm, slower);
    // The place stays where it was, give or take what the player played meanwhile (the device
    // plays on in real time, and a busy machine may hold this thread between the two readings).
    const float now_beats = run_secs(*app) * float(bpm) / 60.0f;
    const float played = std::chrono::duration<float>(std::chrono::steady_clock::now() - read_at).count() *
                         float(before) / 60.0f;
    EXPECT_GE(now_beats, beats - 0.05f) << "the place moved back";
    EXPECT_LE(now_beats, beats + played + 0.05f) << "the place moved on";
    h.run_frame(*app);
    read_at = std::chrono::steady_clock::now();
    beats = run_secs(*app) * float(bpm) / 60.0f;
  }
  ASSERT_TRUE(test_support::eventually([&] { return !app->score_play->run->player->snapshot().retime; }));
  EXPECT_EQ(app->score_play->run->player->bpm(), bpm);
}

// A score that prints a metronome mark plays at it the first time it plays (a dotted quarter at
// 60 is 90 quarters a minute); the user's own tempo afterwards stands.
TEST_F(ScorePlaybackTest, TheTempoThePagePrintsIsThePlaybackTempoUntilTheUserChangesIt) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open(h);
  auto pages = read_pages(*app);
  nt::TempoMark mark;
  mark.staff = 0;
  mark.words = "Andante";
  mark.metronome = nt::Metronome{score_reader::static_names::Name::of_static("quarter"), 1, 60};
  pages[1].tempos.push_back(mark);
  put_pages(*app, std::move(pages));
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(sp::start_score_playback(*app, 1, std::nullopt, 0));
  EXPECT_EQ(app->score_play->run->playback.bpm, 90);
  EXPECT_EQ(app->history->config.audition_bpm, 90);
  ps::set_score_tempo(*app->score_play, sp::deps(*app), 70);
  ASSERT_TRUE(sp::start_score_playback(*app, 1, std::nullopt, 0));
  EXPECT_EQ(app->score_play->run->playback.bpm, 70);
}

TEST_F(ScorePlaybackTest, APlaceOnThePageSeeksToTheNoteThereAndTheEndLetsTheRunGo) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open(h);
  ASSERT_TRUE(sp::start_score_playback(*app, 1, std::nullopt, 0));
  struct Case {
    const char* name;
    float x, y, secs;
  } cases[] = {
      {"on the whole of the second bar", 0.62f, 0.42f, 4.0f},
      {"between the two halves", 0.3f, 0.5f, 0.0f},
      {"in the margin left of the line's first note", 0.02f, 0.43f, 0.0f},
      {"on the second half", 0.4f, 0.41f, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(sp::seek_score_to_place_with(*app, 1, std::nullopt, c.x, c.y));
    EXPECT_NEAR(run_secs(*app), c.secs, 0.01f);
  }
  EXPECT_FALSE(sp::seek_score_to_place_with(*app, 0, std::nullopt, 0.5f, 0.5f));  // the title page
  ASSERT_TRUE(app->score_play->run);
  // The clock moves on in steps while the render thread keeps ahead of it; the frames see the end.
  for (int i = 0; i < 400 && app->score_play->run; ++i) {
    clock.advance(0.25);
    h.run_frames_until_idle(*app, 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(app->score_play->run);
  EXPECT_FALSE(app->score_play->follow);
}

// The playhead's handle takes a press up to 10 points beside the line, from 30 above its top to
// 6 below its bottom: the area a press is looked for in, as the painted playhead sets it.
TEST_F(ScorePlaybackTest, ThePlayheadsHandleReachesBesideAndAboveTheLine) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open(h);
  ASSERT_TRUE(sp::start_score_playback(*app, 1, std::nullopt, 0));
  ASSERT_FALSE(ps::toggle_score_playback(*app->score_play, sp::deps(*app)));  // paused: the playhead stands still
  client::app::scroll_to_page(*app->board, 1);
  h.run_frames_until_idle(*app, 4);
  const auto point = sp::score_playback_point(*app);
  ASSERT_TRUE(point);
  const theme::Rect page = app->board->drawn.page_rects.at(1);
  const std::optional<theme::Rect> hit = ps::handle_box(*app->score_play, 1, page);
  ASSERT_TRUE(hit);
  EXPECT_FALSE(ps::handle_box(*app->score_play, 0, app->board->drawn.page_rects.at(0))) << "no playhead on page 0";
  const float x = page.min.x + point->x * page.width();
  const float top = page.min.y + std::min(point->band_top, point->y_top) * page.height();
  const float bottom = page.min.y + std::max(point->band_bottom, point->y_bottom) * page.height();
  const std::array<float, 4> box{hit->min.x, hit->min.y, hit->max.x, hit->max.y};
  EXPECT_NEAR(box[0], x - 10, 0.5f);
  EXPECT_NEAR(box[2], x + 10, 0.5f);
  EXPECT_NEAR(box[1], top - 30, 0.5f);
  EXPECT_NEAR(box[3], bottom + 6, 0.5f);
  // The painted playhead is noted for the rest of the window: its bar, 2 points either side of
  // the line, from 6 above the top of its band to 6 below the foot.
  ImGui::SetCurrentContext(h.imgui());
  const std::optional<theme::Rect> noted = ui::chrome::rect_of(ImGui::GetCurrentContext(), "score_playhead");
  ASSERT_TRUE(noted) << "the playhead's rectangle is noted where it is painted";
  EXPECT_NEAR(noted->min.x, x - 2, 0.5f);
  EXPECT_NEAR(noted->max.x, x + 2, 0.5f);
  EXPECT_NEAR(noted->min.y, top - 6, 0.5f);
  EXPECT_NEAR(noted->max.y, bottom + 6, 0.5f);
}

// A press on the playhead's handle, beside and above the line, takes the playhead along; the
// release plays from where it was let go (the second half of the first bar: 2 s in). The pen in
// hand leaves that press to the handle: no stroke is drawn along the drag.
TEST_F(ScorePlaybackTest, APressOnThePlayheadsHandleDragsItWhereItIsLetGo) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open(h);
  instrument_testing::set_current_tool(*app, tools::ToolType::Pen);
  const std::size_t strokes_before = instrument_testing::stored_count(*app, instrument_testing::Stored::Strokes);
  ASSERT_TRUE(sp::start_score_playback(*app, 1, std::nullopt, 0));
  ASSERT_FALSE(ps::toggle_score_playback(*app->score_play, sp::deps(*app)));
  // A scroll asked for from outside a frame makes no frame due: the frames are run here, or the
  // handle read below would be the one drawn before the page came into view, and the press would
  // land where the board scrolls away from under it.
  client::app::scroll_to_page(*app->board, 1);
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  h.run_frames_until_idle(*app, 4);
  ASSERT_EQ(app->board->canvas.scroll_request, std::nullopt);
  EXPECT_NEAR(run_secs(*app), 0.0f, 0.01f);
  const theme::Rect page = app->board->drawn.page_rects.at(1);
  const std::optional<theme::Rect> hit = ps::handle_box(*app->score_play, 1, page);
  ASSERT_TRUE(hit);
  const std::array<float, 4> box{hit->min.x, hit->min.y, hit->max.x, hit->max.y};
  const sh::Vec2 from{(box[0] + box[2]) / 2 + 8, box[1] + 10};
  const sh::Vec2 to{page.min.x + 0.4f * page.width(), page.min.y + 0.41f * page.height()};
  h.move_pointer(from);
  h.run_frame(*app);
  ImGui::SetCurrentContext(h.imgui());
  EXPECT_EQ(ImGui::GetMouseCursor(), platform::shell::kCursorGrab) << "the open hand offers the handle";
  h.press();
  h.run_frame(*app);
  EXPECT_TRUE(app->score_play->handle.handle_press.has_value()) << "the press is the handle's";
  EXPECT_EQ(app->score_play->handle.state, HandleState::None) << "armed only once a drag starts";
  for (int i = 1; i <= 6; ++i) {
    const float t = static_cast<float>(i) / 6;
    h.move_pointer({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    const sh::FrameResult frame = h.run_frame(*app);
    ImGui::SetCurrentContext(h.imgui());
    EXPECT_EQ(ImGui::GetMouseCursor(), platform::shell::kCursorGrabbing) << "the closed hand holds it, step " << i;
    EXPECT_EQ(app->score_play->handle.state, i == 1 ? HandleState::Armed : HandleState::Dragging) << i;
    EXPECT_FALSE(app->board->drawn.pointer) << "no pointer is recorded on the page while the handle holds it, " << i;
    // The board asks for the next frame in the frame the drag reaches a new place.
    if (i > 1) {
      EXPECT_TRUE(frame.repaint_requested) << "step " << i;
    }
  }
  ASSERT_TRUE(app->score_play->handle_target);
  EXPECT_EQ(app->score_play->handle_target->page, 1u);
  h.release();
  h.run_frames_until_idle(*app, 4);
  EXPECT_EQ(app->score_play->handle.state, HandleState::None);
  EXPECT_FALSE(app->score_play->handle_target);
  ASSERT_TRUE(app->score_play->run);
  EXPECT_NEAR(run_secs(*app), 2.0f, 0.01f);
  EXPECT_TRUE(ps::paused(*app->score_play)) << "a paused playhead stays paused where it was put";
  EXPECT_EQ(instrument_testing::stored_count(*app, instrument_testing::Stored::Strokes), strokes_before)
      << "the drag of the handle drew no stroke";
}

// A press held still on the playhead's handle arms nothing: only a drag that starts on the page
// takes the handle; the press is the handle's until it is let go, and that release is no click
// of the page's tools.
TEST_F(ScorePlaybackTest, APressHeldStillOnThePlayheadsHandleArmsNothing) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open(h);
  ASSERT_TRUE(sp::start_score_playback(*app, 1, std::nullopt, 0));
  ASSERT_FALSE(ps::toggle_score_playback(*app->score_play, sp::deps(*app)));
  client::app::scroll_to_page(*app->board, 1);
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  h.run_frames_until_idle(*app, 4);
  const std::optional<theme::Rect> hit = ps::handle_box(*app->score_play, 1, app->board->drawn.page_rects.at(1));
  ASSERT_TRUE(hit);
  const sh::Vec2 at{hit->center().x + 8, hit->min.y + 10};
  h.move_pointer(at);
  h.run_frame(*app);
  h.press(sh::MouseButton::Secondary);
  h.run_frame(*app);
  EXPECT_TRUE(app->score_play->handle.handle_press.has_value()) << "any button's press is the handle's";
  h.release(sh::MouseButton::Secondary);
  h.run_frame(*app);
  h.press();
  for (int i = 0; i < 30; ++i) h.run_frame(*app);
  EXPECT_TRUE(app->score_play->handle.handle_press.has_value());
  EXPECT_EQ(app->score_play->handle.state, HandleState::None);
  h.release();
  h.run_frames_until_idle(*app, 4);
  EXPECT_FALSE(app->score_play->handle.handle_press.has_value());
  EXPECT_NEAR(run_secs(*app), 0.0f, 0.01f) << "nothing was sought";
}

TEST_F(ScorePlaybackTest, APickedVoicePlaysAloneAndAMovedHighlightRebuildsAtTheSameSecond) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open(h);
  put_voice_highlight(*app, "v1", 1, {0.35f, 0.42f});  // over the E4
  app->chrome->voice_solo = 1;
  ASSERT_TRUE(sp::start_score_playback(*app, 1, std::nullopt, 0));
  ASSERT_EQ(app->score_play->run->playback.notes.size(), 1u);
  EXPECT_EQ(app->score_play->run->playback.notes[0].midi, 64);
  ASSERT_EQ(app->score_play->run->playback.points.size(), 1u);
  EXPECT_EQ(app->score_play->run->playback.points[0].names.get(), std::vector<std::string>{"E4"});
  EXPECT_FALSE(ps::toggle_score_playback(*app->score_play, sp::deps(*app)));
  // The highlight moves to the G4: the next frame rebuilds, still paused at the same place.
  put_voice_highlight(*app, "v1", 1, {0.6f, 0.42f});
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(app->score_play->run);
  ASSERT_EQ(app->score_play->run->playback.notes.size(), 1u);
  EXPECT_EQ(app->score_play->run->playback.notes[0].midi, 67);
  EXPECT_TRUE(ps::paused(*app->score_play));
  // A voice with no highlight plays everything.
  app->chrome->voice_solo = 3;
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(app->score_play->run->playback.notes.size(), 3u);
}

TEST_F(ScorePlaybackTest, ADeviceThatCannotOpenLeavesNoRunAndPlayTriesAgain) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open(h);
  audio::ScopedFakeHost fake;
  app->audio_output_mode = 0;
  app->board->toasts.clear();
  EXPECT_FALSE(ps::toggle_score_playback(*app->score_play, sp::deps(*app)));
  EXPECT_FALSE(app->score_play->run);
  ASSERT_FALSE(app->board->toasts.empty());
  EXPECT_EQ(app->board->toasts.back(), "\u26A0\uFE0F " + std::string(audio::kNoOutputDevice));
  fake.host.output = audio::FakeDeviceSpec{};
  fake.host.output->config = audio::StreamConfig{8000, 1, audio::SampleFormat::F32};
  EXPECT_TRUE(ps::toggle_score_playback(*app->score_play, sp::deps(*app)));
  EXPECT_TRUE(app->score_play->run);
  sp::stop_all_playback(*app);
  EXPECT_FALSE(app->score_play->run);
}

// A host without devices that counts how often it is set up, and notes whether the score's
// playback was worked out by then (`state`, when given, is the one it is worked out for).
struct CountingHost : audio::Host {
  std::unique_ptr<audio::Device> default_output_device() override { return nullptr; }
  std::unique_ptr<audio::Device> default_input_device() override { return nullptr; }
  void prepare() override {
    if (state && state->prepared && state->prepared->playback && !state->preparing) worked_out_first = true;
    ++prepared;
  }
  std::atomic<int> prepared{0};
  const ps::ScorePlay* state = nullptr;
  std::atomic<bool> worked_out_first{false};
};

// The counting host as the program's default for the test's length.
struct InstalledCountingHost final : CountingHost {
  InstalledCountingHost() { audio::set_default_host(this); }
  ~InstalledCountingHost() override { audio::set_default_host(nullptr); }
};

// The sound device is set up ahead of Play, once, when a playable score is read, and not while
// the program plays on no device; Play then finds it ready.
TEST_F(ScorePlaybackTest, TheSoundDeviceIsSetUpOnceAPlayableScoreIsRead) {
  InstalledCountingHost host;
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  app->audio_output_mode = 1;
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_title_and_bars(*app);
  h.run_frames_until_idle(*app, 3);
  app->score_play->workers.join();
  EXPECT_EQ(host.prepared.load(), 0) << "without a device nothing is set up";

  app->audio_output_mode = 0;
  h.run_frames_until_idle(*app, 3);
  app->score_play->workers.join();
  EXPECT_EQ(app->score_play->playable, std::optional<bool>(true));
  EXPECT_EQ(host.prepared.load(), 1);
  h.run_frames_until_idle(*app, 5);
  app->score_play->workers.join();
  EXPECT_EQ(host.prepared.load(), 1) << "once for the program, not once a frame";
}

// With a device from the start, it is set up once the whole score's playback is worked out, not
// beside that work: the sound output's libraries, loaded for good, would come on top of what the
// work holds for a moment.
TEST_F(ScorePlaybackTest, TheSoundDeviceIsSetUpOnceTheScoresPlaybackIsWorkedOut) {
  InstalledCountingHost host;
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  app->audio_output_mode = 0;
  host.state = app->score_play.get();
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_title_and_bars(*app);
  for (int i = 0; i < 3 && host.prepared.load() == 0; ++i) {
    h.run_frames_until_idle(*app, 3);
    app->score_play->workers.join();
  }
  EXPECT_EQ(host.prepared.load(), 1);
  EXPECT_TRUE(host.worked_out_first.load());
}

// The two-page LilyPond song the listening tests play (a repeat with two endings on its first
// page, 100 beats a minute there and 140 on the second) opened and read in the application: the
// play key on its first page plays every note of LilyPond's own unfolded MIDI of it, in its order
// and at its second, at both tempi.
TEST_F(ScorePlaybackTest, APrintedSongPlaysItsRepeatEndingsAndBothTempiAsLilyPondDoes) {
  std::ifstream source(std::filesystem::path(TESSALINE_SOURCE_DIR) / "client/tests/fixtures/listening-song-repeats.ly");
  const auto e = test_support::engraved("playback-two-page-song",
                                        {std::istreambuf_iterator<char>(source), std::istreambuf_iterator<char>()});
  ASSERT_EQ(e.run.status, 0) << e.run.err;
  const fs::path pdf = docs.path() / "two-page-song.pdf";
  fs::copy_file(e.prefix.string() + ".pdf", pdf, fs::copy_options::overwrite_existing);
  const auto theirs = test_support::mido_timed_note_ons(e.prefix.string() + ".midi");
  ASSERT_EQ(theirs.run.status, 0) << theirs.run.err;
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {pdf.string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->audio_output_mode = 1;
  // A piano sounds the treble staff as written (a guitar an octave below it).
  app->history->config.audition_instrument =
      shared::score_audio::choice::Fixed{shared::score_audio::PlaybackInstrument::Piano};
  ASSERT_TRUE(test_support::eventually([&] {
    h.run_frame(*app);
    return modals::score_reading(*app) != nullptr;
  }));
  app->board->canvas.current_page = 0;
  ASSERT_TRUE(ps::toggle_score_playback(*app->score_play, sp::deps(*app)));
  ASSERT_TRUE(app->score_play->run);
  const sp::ScorePlayback& p = app->score_play->run->playback;
  EXPECT_EQ(p.bpm, 100) << "the first printed tempo";
  ASSERT_EQ(p.notes.size(), theirs.notes.size());
  const double whole = 240.0 / p.bpm;
  for (std::size_t i = 0; i < p.notes.size(); ++i) {
    EXPECT_EQ(p.notes[i].midi, theirs.notes[i].pitch) << "note " << i;
    EXPECT_NEAR(double(p.notes[i].onset_num) / p.notes[i].onset_den * whole, theirs.notes[i].secs, 0.01) << "note " << i;
  }
}

// MuseScore's orchestra page (flute, clarinet in B flat, horn in F, violin, cello) opened and read
// in the application: the whole score's playback worked out behind the window, and the Play that
// starts from it, sound the clarinet's written G4 and the horn's C5 both where an F4 sounds, with
// the shifts the reading's worker found once for that reading.
TEST_F(ScorePlaybackTest, AnOrchestraPagesTransposingPartsSoundTheirShiftsWhenPlayed) {
  const fs::path pdf = docs.path() / "orchestra.pdf";
  fs::copy_file(fs::path(TESSALINE_SOURCE_DIR) / "score_reader/tests/fixtures/musescore-orchestra.pdf", pdf,
                fs::copy_options::overwrite_existing);
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {pdf.string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->audio_output_mode = 1;
  ASSERT_TRUE(test_support::eventually([&] {
    h.run_frame(*app);
    return modals::score_reading(*app) != nullptr && app->score_play->prepared && app->score_play->prepared->playback;
  }));
  const auto first_notes = [](const sp::ScorePlayback& p) {
    std::vector<std::uint8_t> first;
    for (const auto& n : p.notes)
      if (n.onset_num == 0) first.push_back(n.midi);
    std::sort(first.begin(), first.end());
    return first;
  };
  // The guitar the tool rail in view chooses sounds the upper staves an octave below a piano: the
  // flute's F5, the clarinet's and the horn's F4 and the violin's A4 an octave down, the cello's F3
  // as it is. Unshifted, the clarinet's G4 and the horn's C5 would sound G3 (55) and C4 (60).
  ASSERT_EQ(app->score_play->prepared->playback->instrument, shared::score_audio::PlaybackInstrument::ClassicalGuitar);
  const std::vector<std::uint8_t> sounding{53, 53, 53, 57, 65};
  EXPECT_EQ(first_notes(*app->score_play->prepared->playback), sounding);
  app->board->canvas.current_page = 0;
  ASSERT_TRUE(ps::toggle_score_playback(*app->score_play, sp::deps(*app)));
  ASSERT_TRUE(app->score_play->run);
  EXPECT_EQ(first_notes(app->score_play->run->playback), sounding);
  ASSERT_FALSE(app->score_play->run->playback.points.empty());
  EXPECT_EQ(app->score_play->run->playback.points[0].names.get(),
            (std::vector<std::string>{"F5", "C5", "A4", "G4", "F3"}))
      << "the moment names the written notes";
  ps::stop_run(*app->score_play);
}

// The whole score's playback is worked out behind the window once the reading is in, and Play
// starts from it at the page in view; what it was made from changing (the tempo here) makes Play
// work out its range at the press and the whole score's again behind the window.
TEST_F(ScorePlaybackTest, PlayStartsFromTheWholeScoresPlaybackWorkedOutBehindTheWindow) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open(h);
  // Title, then the two bars twice over: bars 3 and 4 are on page 2.
  auto pages = read_pages(*app);
  pages.push_back(pages.back());
  put_pages(*app, std::move(pages));
  h.run_frames_until_idle(*app, 3);
  app->score_play->workers.join();
  h.run_frames_until_idle(*app, 2);
  ASSERT_TRUE(app->score_play->prepared);
  ASSERT_TRUE(app->score_play->prepared->playback);
  EXPECT_EQ(app->score_play->prepared->playback->first_bar, 1u);
  EXPECT_FLOAT_EQ(app->score_play->prepared->playback->total_secs, 16.0f);

  app->board->canvas.current_page = 2;
  ASSERT_TRUE(ps::toggle_score_playback(*app->score_play, sp::deps(*app)));
  ASSERT_TRUE(app->score_play->run);
  EXPECT_EQ(app->score_play->run->playback.first_bar, 1u) << "the prepared playback, not a range made at the press";
  EXPECT_FLOAT_EQ(app->score_play->run->playback.total_secs, 16.0f);
  EXPECT_NEAR(run_secs(*app), 8.0f, 0.05f) << "from page 2's first note";
  // The notes that sound from there are those a range from bar 3 sounds.
  const auto from_bar = ps::read_score_playback(*app->score_play, sp::deps(*app), 3, std::nullopt);
  ASSERT_TRUE(from_bar);
  std::vector<std::uint8_t> whole_from, range;
  for (const auto& n : app->score_play->run->playback.notes) whole_from.push_back(n.midi);
  for (const auto& n : from_bar->notes) range.push_back(n.midi);
  ASSERT_GE(whole_from.size(), range.size());
  EXPECT_EQ(std::vector<std::uint8_t>(whole_from.end() - std::ptrdiff_t(range.size()), whole_from.end()), range);
  ps::stop_run(*app->score_play);
  // The run took the prepared playback; the next Play's is worked out again behind the window.
  app->score_play->workers.join();
  h.run_frames_until_idle(*app, 2);
  ASSERT_TRUE(app->score_play->prepared);
  EXPECT_EQ(app->score_play->prepared->inputs.bpm, 60);

  set_audition_tempo(*app, 90, 1.0f);
  app->board->canvas.current_page = 2;
  ASSERT_TRUE(ps::toggle_score_playback(*app->score_play, sp::deps(*app)));
  EXPECT_EQ(app->score_play->run->playback.first_bar, 3u) << "made at the press: the prepared one is of another tempo";
  app->score_play->workers.join();
  h.run_frames_until_idle(*app, 2);
  ASSERT_TRUE(app->score_play->prepared);
  EXPECT_EQ(app->score_play->prepared->inputs.bpm, 90);
}

// One sound at a time between the score's playback and the instrument tools: a chord symbol or a
// staff bar that starts pauses the score where it is, and the score playing again stops them.
TEST_F(ScorePlaybackTest, AChordOrAStaffBarPausesTheScoresPlaybackAndTheScoreAgainStopsThem) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open(h);
  const instrument_steps::Deps tools = instrument_calls::deps(*app);
  tools::chords::ChordContext chords = instrument_steps::chord_context(tools);
  const auto chord = tools::chords::chords_click(chords, 0, 0.3f, 0.2f, 300, 400, 1);
  ASSERT_TRUE(chord);
  tools::staff::StaffContext staff = instrument_steps::staff_context(tools);
  const std::string bar = tools::staff::place_staff(staff, 0, std::nullopt, 30, 300, 300, 400);
  ASSERT_TRUE(tools::staff::update_staff(staff, bar, shared::staff_bar::staff_edit::InsertEvent{staff.staff.armed.event(0), 0}));
  const instrument_frame::InstrumentTools& it = *app->board->tools->instruments;
  struct Case {
    const char* name;
    std::function<void()> start;
    std::function<bool()> sounding;
  };
  const Case cases[] = {
      {"chord symbol", [&] { EXPECT_TRUE(instrument_steps::play_chord_stamp(tools, *chord)); },
       [&] { return it.chords.player != nullptr; }},
      {"staff bar",
       [&] {
         tools::staff::StaffContext c = instrument_steps::staff_context(tools);
         tools::staff::play_staff(c, bar);
       },
       [&] { return it.staff.player != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app->board->canvas.current_page = 1;
    if (!app->score_play->run) {
      ASSERT_TRUE(ps::toggle_score_playback(*app->score_play, sp::deps(*app)));
    }
    ASSERT_FALSE(ps::paused(*app->score_play));
    const float at = run_secs(*app);
    c.start();
    ASSERT_TRUE(c.sounding());
    ASSERT_TRUE(app->score_play->run) << "the score's run is kept";
    EXPECT_TRUE(ps::paused(*app->score_play)) << "and paused where it was";
    EXPECT_GE(run_secs(*app), at);
    EXPECT_TRUE(ps::toggle_score_playback(*app->score_play, sp::deps(*app)));
    EXPECT_FALSE(ps::paused(*app->score_play));
    EXPECT_FALSE(c.sounding()) << "the score playing again stops it";
  }
}

TEST(ScorePlaybackPageUnder, TheNearestPageAndThePlaceInIt) {
  const std::vector<std::array<float, 4>> rects = {{0, 0, 100, 200}, {0, 0, 0, 0}, {120, 0, 220, 200}};
  struct Case {
    const char* name;
    std::array<float, 2> pointer;
    std::optional<sp::PageHit> want;
  } cases[] = {
      {"inside the first", {50, 50}, sp::PageHit{0, 0.5f, 0.25f}},
      {"in the gap, nearer the third", {115, 100}, sp::PageHit{2, 0.0f, 0.5f}},
      {"in the gap, as near to both: the first", {110, 100}, sp::PageHit{0, 1.0f, 0.5f}},
      {"below everything", {170, 400}, sp::PageHit{2, 0.5f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = sp::page_under(rects, c.pointer);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->page, c.want->page);
    EXPECT_FLOAT_EQ(got->x, c.want->x);
    EXPECT_FLOAT_EQ(got->y, c.want->y);
  }
  EXPECT_FALSE(sp::page_under({{0, 0, 0, 10}}, {1, 1}));
}

}  // namespace
}  // namespace client::app::documents_test
