#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/ui/toolbar/bars_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/hands_free/hands_free.hpp"
#include "client/src/history/history.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "shared/src/score_map/schema.hpp"
#include "client/src/ticks/ticks.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/tests/app_blank_score_fixture.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app {
namespace {

namespace sh = platform::shell;
namespace tk = ::client::ticks;
using tools::ToolType;

sh::Harness& shared_harness() {
  static sh::Harness* h = new sh::Harness();
  return *h;
}

sh::Modifiers ctrl(bool shift = false) {
  sh::Modifiers m;
  m.ctrl = true;
  m.shift = shift;
  return m;
}

class FrameTicksTest : public frame_testing::BlankScoreApp {
 protected:
  FrameTicksTest() : BlankScoreApp(shared_harness(), 2) {}

  std::vector<std::string> one_frame() {
    calls.clear();
    h.run_frame(*app);
    return calls;
  }

  std::vector<std::string> calls;
};

// The application's own host, but for the calls into the camera, the listener and the auditions,
// which record their names into `calls`.
class RecordingTicks final : public tk::Host {
 public:
  RecordingTicks(std::shared_ptr<const tk::Host> app, std::vector<std::string>& calls)
      : app_(std::move(app)), calls_(calls) {}
  platform::crdt::Doc* annotations() const override { return app_->annotations(); }
  bool text_input_open() const override { return app_->text_input_open(); }
  void close_text_input() const override { app_->close_text_input(); }
  void toggle_rehearsal_timeline() const override { app_->toggle_rehearsal_timeline(); }
  void apply_timeline_lock() const override { app_->apply_timeline_lock(); }
  void refresh_timeline_index() const override { app_->refresh_timeline_index(); }
  bool in_room() const override { return app_->in_room(); }
  ::client::rooms::StudentController* students() const override { return app_->students(); }
  void with_session_no_records(const tk::SessionCall& call) const override { app_->with_session_no_records(call); }
  ::client::instrument_steps::InstrumentPlayers advance_players() const override { return app_->advance_players(); }
  void hands_free_frame(sh::Frame&, bool shown) const override { note(shown ? "hands-free" : "hands-free hidden"); }
  void acoustic_turn_frame(sh::Frame&, bool shown) const override { note(shown ? "acoustic" : "acoustic hidden"); }
  void tick_hidden_bars() const override { note("hidden bars"); }
  bool tick_audition_verdicts() const override { return note("verdicts"); }
  bool room_audition_players() const override { return note("room auditions"); }
  bool passage_audition_frame() const override { return note("passage"); }
  void clear_audition() const override { note("clear audition"); }
  void toggle_hands_free_pause(double now_s) const override { app_->toggle_hands_free_pause(now_s); }

 private:
  bool note(const char* name) const {
    calls_.emplace_back(name);
    return false;
  }
  std::shared_ptr<const tk::Host> app_;
  std::vector<std::string>& calls_;
};

TEST_F(FrameTicksTest, EachFrameRunsTheTimedFeaturesInOrderUnderTheirConditions) {
  // The timed features as the application installs them, over the recording host.
  tk::Deps d = ticks::deps(*app);
  d.host = std::make_shared<const RecordingTicks>(d.host, calls);
  // One frame of the timed features, with the board drawn or not.
  const auto ticks_frame = [&](bool board_drawn) {
    calls.clear();
    h.run_ui([&](sh::Frame& f) {
      if (board_drawn) app->board->frame = board::FrameCtx{};
      tk::hands_free_step(d, f);
      tk::step(*app->ticks, d, f);
      app->board->frame.reset();
    });
    return calls;
  };
  struct Case {
    ToolType tool;
    std::vector<std::string> want;
  };
  const std::vector<std::string> head = {"hands-free", "hidden bars", "acoustic", "verdicts", "room auditions"};
  auto with = [&](std::vector<std::string> tail) {
    std::vector<std::string> all = head;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  // In this order: a plain tool, the passage audition, the bar fixer taken up and put down.
  const std::vector<Case> cases = {
      {ToolType::Pen, with({"clear audition"})},
      {ToolType::PassageAudition, with({"passage"})},
      {ToolType::BarFixer, with({"clear audition"})},
      {ToolType::Pen, with({"clear audition"})},
  };
  one_frame();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    app->chrome->current_tool = cases[i].tool;
    EXPECT_EQ(ticks_frame(true), cases[i].want) << "case " << i;
  }
  // A frame that ends before the board is drawn (the start page's) runs only the camera's, the
  // listener's and the collection of the verdicts on their way.
  EXPECT_EQ(ticks_frame(false), (std::vector<std::string>{"hands-free hidden", "acoustic hidden", "verdicts"}));
}

TEST_F(FrameTicksTest, ThePauseAndPreferencesKeysAreTakenAndActOnlyWithoutADialog) {
  // The pause key's notice, and the preferences window's peaks (which its opening resets).
  const auto pause_notice = [&]() -> std::string {
    const auto& n = app->bars->toolbox.hands_free.notice();
    return n ? n->text : std::string();
  };
  const auto peaks_kept = [&] { return app->chrome->preferences.gesture_peaks[0] != 0.0f; };
  // Hands-free page turning is off in the settings: the key says how to turn it on.
  app->history->config.hands_free.enabled = false;

  h.tap_key(sh::Key::A, ctrl(true));
  one_frame();
  EXPECT_EQ(pause_notice(), "Hands-free page turning is off \u2014 turn it on in Preferences");
  app->bars->toolbox.hands_free.clear_notice();
  // Control+A alone is not the pause key.
  h.tap_key(sh::Key::A, ctrl());
  one_frame();
  EXPECT_EQ(pause_notice(), "");

  app->chrome->preferences.gesture_peaks[0] = 0.5f;
  h.tap_key(sh::Key::Comma, ctrl());
  one_frame();
  EXPECT_FALSE(peaks_kept());
  EXPECT_TRUE(app->ticks->preferences_open);
  // Already open: not reset again.
  app->chrome->preferences.gesture_peaks[0] = 0.5f;
  h.tap_key(sh::Key::Comma, ctrl());
  one_frame();
  EXPECT_TRUE(peaks_kept());

  // Under a dialog that blocks the frame (the PDF export) the press is taken and opens nothing.
  app->ticks->preferences_open = false;
  one_frame();
  app->modals->export_dialog.emplace();
  one_frame();
  h.tap_key(sh::Key::Comma, ctrl());
  one_frame();
  one_frame();
  EXPECT_FALSE(app->ticks->preferences_open) << "not opened under the export dialog";
  EXPECT_TRUE(app->modals->export_dialog.has_value());
  app->modals->export_dialog.reset();
  one_frame();
  h.tap_key(sh::Key::Comma, ctrl());
  one_frame();
  EXPECT_TRUE(app->ticks->preferences_open) << "and opened once the dialog is gone";
}

TEST_F(FrameTicksTest, AScoreMapWrittenIntoTheDocumentIsTakenByTheTimedFeaturesBeforeAnyPanelDraws) {
  // A map that reached the document from elsewhere (a room's host wrote it): no save of this
  // client's read it in.
  namespace sm = shared::score_map;
  sm::ScoreMap map;
  map.page_count = 2;
  sm::SystemMap sys;
  sys.bounds = {0.1f, 0.1f, 0.9f, 0.4f};
  for (const std::uint16_t id : {3, 5}) {
    map.instruments.push_back({id, "Part " + std::to_string(id), "", 1});
    sys.bands.push_back({id, 0.1f + 0.05f * id, 0.15f + 0.05f * id});
  }
  map.pages = {sm::PageMap{0, {sys}}, sm::PageMap{1, {}}};
  one_frame();
  ASSERT_FALSE(app->ticks->score_map.map);
  platform::crdt::Doc& doc = *app->annotations->doc;
  {
    auto root = sidecar::score_map::root(doc);
    auto txn = doc.transact_mut();
    ASSERT_TRUE(txn);
    sidecar::score_map::write(root, *txn, map);
    txn->commit();
  }
  // The timed features alone, as the board frame runs them before its panels.
  const tk::Deps d = ticks::deps(*app);
  h.run_ui([&](sh::Frame& f) {
    app->board->frame = board::FrameCtx{};
    tk::step(*app->ticks, d, f);
    app->board->frame.reset();
  });
  ASSERT_TRUE(app->ticks->score_map.map);
  EXPECT_EQ(app->ticks->score_map.map->to_json(), map.to_json());
}

}  // namespace
}  // namespace client::app
