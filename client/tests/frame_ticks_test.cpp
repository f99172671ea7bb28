#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/tests/app_blank_score_fixture.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app {
namespace {

namespace sh = platform::shell;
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

  // Every hook records its name (and the tool in hand) into `calls`.
  void record_hooks() {
    ::client::ticks::TickHooks& k = app->ticks->hooks;
    auto note = [this](const char* name) { calls.emplace_back(name); };
    k.hands_free_frame = [note](platform::shell::Frame&, bool shown) { note(shown ? "hands-free" : "hands-free hidden"); };
    k.toggle_hands_free_pause = [note](double) { note("pause"); };
    k.reset_preferences = [note] { note("preferences reset"); };
    k.tick_hidden_bars = [note] { note("hidden bars"); };
    k.acoustic_turn_frame = [note](platform::shell::Frame&, bool shown) { note(shown ? "acoustic" : "acoustic hidden"); };
    k.tick_audition_verdicts = [note] {
      note("verdicts");
      return false;
    };
    k.room_audition_players = [note] {
      note("room auditions");
      return false;
    };
    k.passage_audition_frame = [note] {
      note("passage");
      return false;
    };
    k.clear_audition = [note] { note("clear audition"); };
  }
  std::vector<std::string> one_frame() {
    calls.clear();
    h.run_frame(*app);
    return calls;
  }

  std::vector<std::string> calls;
};

TEST_F(FrameTicksTest, EachFrameRunsTheTimedFeaturesInOrderUnderTheirConditions) {
  record_hooks();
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
    EXPECT_EQ(one_frame(), cases[i].want) << "case " << i;
  }
}

TEST_F(FrameTicksTest, ThePauseAndPreferencesKeysAreTakenAndActOnlyWithoutADialog) {
  record_hooks();
  app->ticks->hooks.hands_free_frame = nullptr;
  app->ticks->hooks.tick_hidden_bars = nullptr;
  app->ticks->hooks.acoustic_turn_frame = nullptr;
  app->ticks->hooks.tick_audition_verdicts = nullptr;
  app->ticks->hooks.room_audition_players = nullptr;
  app->ticks->hooks.clear_audition = nullptr;

  h.tap_key(sh::Key::A, ctrl(true));
  EXPECT_EQ(one_frame(), std::vector<std::string>{"pause"});
  // Control+A alone is not the pause key.
  h.tap_key(sh::Key::A, ctrl());
  EXPECT_EQ(one_frame(), std::vector<std::string>{});

  h.tap_key(sh::Key::Comma, ctrl());
  EXPECT_EQ(one_frame(), std::vector<std::string>{"preferences reset"});
  EXPECT_TRUE(app->ticks->preferences_open);
  // Already open: not reset again.
  h.tap_key(sh::Key::Comma, ctrl());
  EXPECT_EQ(one_frame(), std::vector<std::string>{});
}

}  // namespace
}  // namespace client::app
