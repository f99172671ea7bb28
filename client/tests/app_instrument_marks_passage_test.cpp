// The tools that lean on the score's reading, in the running application. The passage audition:
// a rectangle dragged over the page with its tool starts the reading and becomes a passage once
// the reading is there; a click in it plays and pauses it through the synthetic output, a tap on
// a note plays from that note, the player lets go at the passage's end, and another tool clears
// it all. Chord symbols: one put on (or just above) a staff of the reading sits above it. Masking
// tape: the play badge on a tape over the reading's bars plays the notes it hides, and stops them.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "client/src/app/instrument_step.hpp"
#include "client/src/app/instrument_step_audition.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/instrument_step_state.hpp"
#include "client/src/app/bar_fixer_state.hpp"
#include "client/tests/app_bar_fixer_support.hpp"
#include "score_reader/src/notation/page.hpp"
#include "client/src/app/passage_audition_state.hpp"
#include "client/src/app/tool_styles.hpp"
#include "client/src/audio/app_audio.hpp"
#include "client/src/audio/metronome_driver.hpp"
#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "shared/src/chord_symbol/chord.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/tests/app_documents_support.hpp"

namespace client::app::documents_test {
namespace {

namespace nt = score_reader::notation;

PassageAudition& audition(PdfViewerApp& app) { return *app.board->tools->instruments->audition_passage; }

// The first page read as one staff of two 4/4 bars: C4 and E4 halves, then a whole G4.
void put_two_bar_reading(PdfViewerApp& app) {
  nt::PageNotation page;
  page.size_pts = {300, 400};
  page.staves.push_back(nt::Staff{0.40f, 0.45f, 0.1f, 0.9f, 0, std::nullopt});
  const auto bar = [](float x0, std::vector<std::tuple<std::uint8_t, score_reader::Frac, float>> notes) {
    nt::MeasureMusic m;
    m.length = score_reader::Frac::make(1, 1);
    for (const auto& [midi, onset, x] : notes) {
      m.notes.push_back({midi, onset, score_reader::Frac::make(1, static_cast<std::uint32_t>(notes.size())), 0});
      m.heads.push_back({x, 0.42f});
    }
    nt::Measure out;
    out.x0 = x0;
    out.x1 = x0 + 0.4f;
    out.music = nt::Ok{std::move(m)};
    return out;
  };
  page.measures = {bar(0.1f, {{60, score_reader::Frac::make(0, 1), 0.2f}, {64, score_reader::Frac::make(1, 2), 0.35f}}),
                   bar(0.5f, {{67, score_reader::Frac::make(0, 1), 0.6f}})};
  put_pages(app, {page});
}

// Frames until `done`, for at most `secs` seconds of the real clock the synthetic output runs on.
template <class Done>
bool frames_until(sh::Harness& h, PdfViewerApp& app, Done done, double secs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(secs);
  while (std::chrono::steady_clock::now() < until) {
    h.run_frame(app);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST_F(AppDocumentsTest, APassageIsReadThenPlaysPausesSeeksAndEnds) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  app->chrome->current_tool = tools::ToolType::PassageAudition;
  h.run_frames_until_idle(*app, 3);

  // Before the score is read the selection waits and the reading starts; the blank score reads
  // as no music, so the passage it becomes cannot be played.
  drag_in_frames(h, *app, on_page(*app, 0, 0.05f, 0.35f), on_page(*app, 0, 0.95f, 0.5f), 6);
  ASSERT_TRUE(app->board->tools->page.audition.selection.has_value());
  ASSERT_TRUE(frames_until(h, *app, [&] { return audition(*app).passage.has_value(); }, 20.0));
  EXPECT_FALSE(audition(*app).waiting.has_value());
  EXPECT_FALSE(audition(*app).passage->playable);
  EXPECT_EQ(audition(*app).passage->label, "Passage contains unreadable notation");
  // Nothing to play: a click in it starts no player.
  h.click(on_page(*app, 0, 0.5f, 0.48f));
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(audition(*app).player, nullptr);

  // A click outside it lets it go.
  h.click(on_page(*app, 0, 0.5f, 0.8f));
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(app->board->tools->page.audition.selection.has_value());
  EXPECT_FALSE(audition(*app).passage.has_value());

  // Over a reading of two bars at 360 a minute (one and a third seconds).
  put_two_bar_reading(*app);
  app->history->config.audition_bpm = 240;
  app->history->config.audition_speed = 1.5f;
  drag_in_frames(h, *app, on_page(*app, 0, 0.05f, 0.35f), on_page(*app, 0, 0.95f, 0.5f), 6);
  ASSERT_TRUE(audition(*app).passage.has_value());
  const auto& p = *audition(*app).passage;
  ASSERT_TRUE(p.playable) << p.refusal.value_or("");
  EXPECT_EQ(p.bpm, 360);
  EXPECT_EQ(p.label, "2 bars \u00B7 1.3 s");

  // A click inside it, away from the notes, plays: without a sound device it says so.
  app->headless_audio = false;
  h.click(on_page(*app, 0, 0.5f, 0.48f));
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(audition(*app).player, nullptr);
  ASSERT_FALSE(app->board->toasts.empty());
  EXPECT_EQ(app->board->toasts.back(), "\u26A0\uFE0F No audio output device found. Check your system sound settings.");
  // Through the synthetic output it plays; another click pauses.
  app->headless_audio = true;
  h.click(on_page(*app, 0, 0.5f, 0.48f));
  h.run_frames_until_idle(*app, 3);
  ASSERT_NE(audition(*app).player, nullptr);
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

  // A tap on the whole note plays from it (its onset is a bar in, 0.67 s): the player jumps on
  // from where it was paused.
  const float paused_at = audition(*app).player->elapsed_secs();
  ASSERT_LT(paused_at, 0.3f);
  h.click(on_page(*app, 0, 0.6f, 0.42f));
  h.run_frames_until_idle(*app, 3);
  ASSERT_NE(audition(*app).player, nullptr);
  EXPECT_TRUE(instrument_audition::playing(*app));
  EXPECT_GE(audition(*app).player->elapsed_secs(), 0.66f);

  // At its end the player lets go; the passage stays, to be played again.
  EXPECT_TRUE(frames_until(h, *app, [&] { return audition(*app).player == nullptr; }, 5.0));
  EXPECT_TRUE(audition(*app).passage.has_value());

  // Another tool clears the passage and the selection.
  app->chrome->current_tool = tools::ToolType::Pen;
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(audition(*app).passage.has_value());
  EXPECT_FALSE(app->board->tools->page.audition.selection.has_value());
}

TEST_F(AppDocumentsTest, TheFixItButtonOfABarInDoubtTakesTheBarFixerToIt) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_two_bar_reading(*app);
  // The second bar does not fill its length, and doubtful bars are not played.
  {
    auto pages = read_pages(*app);
    nt::Measure& m = pages[0].measures[1];
    m.partial = std::get<nt::Ok>(m.music).music;
    m.music = nt::refusal(nt::Unplayable::DoesNotFill);
    m.expected = score_reader::Frac::make(1, 1);
    put_pages(*app, std::move(pages));
  }
  using Kind = tools::AuditionInput::ShownChip::Kind;
  const auto& chips = app->board->tools->page.audition.chips;
  const auto shown = [&](Kind kind) {
    return std::find_if(chips.begin(), chips.end(), [kind](const auto& c) { return c.kind == kind; });
  };
  const auto middle = [](const tools::AuditionInput::ShownChip& c) {
    return sh::Vec2{(c.rect[0] + c.rect[2]) / 2, (c.rect[1] + c.rect[3]) / 2};
  };
  // Doubtful bars not played: the passage is refused, and its bar offers the fix alone (nothing
  // was played there to give a verdict on).
  app->history->config.play_doubtful_bars = false;
  app->chrome->current_tool = tools::ToolType::PassageAudition;
  h.run_frames_until_idle(*app, 3);
  drag_in_frames(h, *app, on_page(*app, 0, 0.05f, 0.35f), on_page(*app, 0, 0.95f, 0.5f), 6);
  ASSERT_TRUE(audition(*app).passage.has_value());
  ASSERT_FALSE(audition(*app).passage->playable);
  ASSERT_EQ(audition(*app).passage->unreadable.size(), 1u);
  h.run_frame(*app);
  ASSERT_EQ(chips.size(), 1u) << "the Fix it button alone";
  EXPECT_EQ(chips[0].kind, Kind::Fix);

  // Played from what was read of it, the bar has its two thumbs too.
  app->history->config.play_doubtful_bars = true;
  h.click(on_page(*app, 0, 0.5f, 0.9f));  // outside the selection: cleared
  h.run_frames_until_idle(*app, 3);
  ASSERT_FALSE(audition(*app).passage.has_value());
  drag_in_frames(h, *app, on_page(*app, 0, 0.05f, 0.35f), on_page(*app, 0, 0.95f, 0.5f), 6);
  ASSERT_TRUE(audition(*app).passage.has_value());
  ASSERT_TRUE(audition(*app).passage->playable);
  ASSERT_EQ(audition(*app).passage->unreadable.size(), 1u);
  h.run_frame(*app);
  ASSERT_EQ(chips.size(), 3u) << "the two thumbs and the Fix it button, above the selection";
  for (const Kind kind : {Kind::ThumbUp, Kind::ThumbDown, Kind::Fix}) {
    ASSERT_NE(shown(kind), chips.end());
    EXPECT_EQ(shown(kind)->bar, 2u);
    EXPECT_LT(shown(kind)->rect[3], on_page(*app, 0, 0.5f, 0.35f).y);
  }
  // A thumb outside the selection takes its click: the passage stays.
  h.click(middle(*shown(Kind::ThumbUp)));
  h.run_frames_until_idle(*app, 3);
  EXPECT_TRUE(audition(*app).passage.has_value());
  const auto selected = app->board->tools->page.audition.selection;
  ASSERT_TRUE(selected.has_value());

  h.click(middle(*shown(Kind::Fix)));
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(app->chrome->current_tool, tools::ToolType::BarFixer);
  const auto& current = bar_fixer(*app).session.current;
  ASSERT_TRUE(current.has_value());
  EXPECT_EQ(current->page, 0u);
  EXPECT_EQ(current->measure, 1u);
  ASSERT_TRUE(app->board->tools->page.audition.fixer_return.has_value());

  // The fixer done, the audition is back with its selection and passage.
  bar_fixer(*app).card_body = [](const corrections::CardView&, corrections::CardLayout*) {
    corrections::CardRequests r;
    r.finish = true;
    return r;
  };
  h.run_frames_until_idle(*app, 4);
  // The fixer's end asks the loop for another frame at once, in which the selection returns.
  ASSERT_TRUE(h.frame_due());
  h.run_frames_until_idle(*app, 4);
  EXPECT_EQ(app->chrome->current_tool, tools::ToolType::PassageAudition);
  ASSERT_TRUE(app->board->tools->page.audition.selection.has_value());
  EXPECT_EQ(app->board->tools->page.audition.selection->second, selected->second);
  EXPECT_TRUE(audition(*app).passage.has_value());
}

TEST_F(AppDocumentsTest, AChordPutOnAStaffOfTheReadingSitsAboveIt) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_two_bar_reading(*app);
  app->chrome->current_tool = tools::ToolType::Chords;
  h.run_frames_until_idle(*app, 3);
  const float size = app->tool_styles->chord_size;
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
  app->headless_audio = true;
  app->history->config.hidden_bar_notes_limit = shared::score_audio::PlayNotesLimit::Full;
  // Two tapes: one over the staff's first bar, one over bare paper.
  for (const auto& [id, a, b] : std::vector<std::tuple<std::string, std::array<float, 2>, std::array<float, 2>>>{
           {"tape-bar", {0.12f, 0.38f}, {0.48f, 0.47f}}, {"tape-paper", {0.2f, 0.7f}, {0.6f, 0.8f}}}) {
    shared::masking_tape::MaskingTapeData t;
    t.id = id;
    t.author = app->local_participant_name();
    t.start = a;
    t.end = b;
    notation_tools::TapeContext c = tape_context(*app);
    notation_tools::write_masking_tape(c, t);
  }
  app->chrome->current_tool = tools::ToolType::MaskingTape;
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(instrument_audition::tape_notes(*app, "tape-bar").size(), 2u);
  EXPECT_TRUE(instrument_audition::tape_notes(*app, "tape-paper").empty());

  // The badge sits in the tape's lower right corner, inside its end's inset.
  const auto badge = [&](std::array<float, 2> a, std::array<float, 2> b) {
    const theme::Rect& page = app->board->drawn.page_rects.at(0);
    const float L = page.min.x + a[0] * page.width(), R = page.min.x + b[0] * page.width();
    const float T = page.min.y + a[1] * page.height(), B = page.min.y + b[1] * page.height();
    const float inset = std::min(5 * page.width() / 300.0f, (R - L) * 0.25f);
    const float side = std::max(std::min({B - T - 4, 22.0f, (R - L) * 0.5f}), 12.0f);
    return sh::Vec2{R - inset - 2 - side / 2, B - 2 - side / 2};
  };
  const auto& a = audition(*app);
  h.click(badge({0.12f, 0.38f}, {0.48f, 0.47f}));
  h.run_frames_until_idle(*app, 3);
  ASSERT_NE(a.tape_player, nullptr);
  EXPECT_EQ(a.playing_tape, "tape-bar");
  // A second press stops it.
  h.click(badge({0.12f, 0.38f}, {0.48f, 0.47f}));
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(a.tape_player, nullptr);
  EXPECT_FALSE(a.playing_tape.has_value());
  // The badge of a tape with nothing under it is an ordinary tap: the tape lifts, nothing plays.
  h.click(badge({0.2f, 0.7f}, {0.6f, 0.8f}));
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(a.tape_player, nullptr);

  // Played again, the notes end by themselves (a bar at the metronome's tempo).
  ASSERT_TRUE(instrument_audition::toggle_tape_playback(*app, "tape-bar"));
  const float bar_secs = 240.0f / static_cast<float>(audio::metronome(*app).current_bpm());
  EXPECT_TRUE(frames_until(h, *app, [&] { return a.tape_player == nullptr; }, bar_secs + 3.0));
  EXPECT_FALSE(a.playing_tape.has_value());
}

}  // namespace
}  // namespace client::app::documents_test
