// The metronome bar's editing rules, and the bar itself drawn in the headless frame loop and
// clicked like a user would.
#include <gtest/gtest.h>

#include "client/src/audio/glow.hpp"
#include "client/src/audio/metronome_bar.hpp"
#include "client/tests/audio_scripted_app.hpp"
#include "client/tests/audio_test_support.hpp"
#include "client/tests/theme_harness.hpp"

using namespace client::audio;
using client::theme::AppTheme;
using shared::metronome::MetronomeAudience;
namespace mp = shared::metronome_pulse;

TEST(MetronomeBarRules, SteppersStayInTheirRanges) {
  struct Case {
    int got, want;
  };
  // Most cases push against an end of a range: beats 1 to 12, step 1 to 20, every 1 to 600, stop
  // tempo 40 to 240. A step that overshoots lands on the end, so 238 + 5 gives 240.
  const Case cases[] = {
      {stepped_beats(1, -1), 1},          {stepped_beats(12, 1), 12},        {stepped_beats(4, 1), 5},
      {stepped_step(1, -1), 1},           {stepped_step(20, 1), 20},         {stepped_every(1, -1), 1},
      {stepped_every(600, 1), 600},       {stepped_stop_bpm(40, 5, -1), 40}, {stepped_stop_bpm(238, 5, 1), 240},
      {stepped_stop_bpm(120, 7, 1), 127},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << i;
}

TEST(MetronomeBarRules, ColoursLabelsAndThePulseButton) {
  EXPECT_EQ(bar_caption_color(AppTheme::Nocturn), client::theme::rgb(74, 94, 118));
  EXPECT_EQ(bar_caption_color(AppTheme::Spruce), bar_caption_color(AppTheme::SonataGold));
  EXPECT_EQ(bar_value_color(AppTheme::IvoryWhite), client::theme::rgb(18, 18, 20));
  EXPECT_EQ(pulse_status_label(mp::PulseStatus::Silent), "Silent · keep the pulse");
  EXPECT_EQ(pulse_status_label(mp::PulseStatus::Clicking), "Clicking");
  EXPECT_FALSE(pulse_status_label(mp::PulseStatus::Off));
  EXPECT_EQ(metronome_key_tooltip(false), "A metronome, for you or the whole room.");
  // Open row: closes it and turns training off; closed with training on: off in one click;
  // closed and off: opens the row.
  EXPECT_EQ(pulse_button_click(true, false).row_open, false);
  EXPECT_TRUE(pulse_button_click(true, false).turn_training_off);
  EXPECT_TRUE(pulse_button_click(false, true).turn_training_off);
  EXPECT_FALSE(pulse_button_click(false, true).row_open);
  EXPECT_TRUE(pulse_button_click(false, false).row_open);
  EXPECT_FALSE(pulse_button_click(false, false).turn_training_off);
  // A choice is selected only when its bar count matches too: every 2 bars picks the third choice,
  // every 3 bars does not.
  EXPECT_TRUE(anchor_selected(mp::anchor::DownbeatEveryNBars{2}, anchor_choices()[2].mode));
  EXPECT_FALSE(anchor_selected(mp::anchor::DownbeatEveryNBars{3}, anchor_choices()[2].mode));
}

namespace {

// A driver on the synthetic backend with the bar drawn around it. The driver is handed the app
// when it is built, so the app has to be declared before it.
struct BarScene {
  audio_test::ManualClock clock;
  client::theme::testing::Harness h{AppTheme::SonataGold, {1800, 400}};
  audio_test::ScriptedApp app;
  MetronomeDriver m{app, AudioBackend::Synthetic};
  std::vector<PlacedControl> placed;

  // Drawing also records in the list where each control was placed. Checks that a control is gone
  // rely on the list holding the latest frame's controls alone.
  void frame() {
    h.frame([&] { render_metronome_bar(m, app, AppTheme::SonataGold, &placed); });
  }
  // Draws first, so a change a test has just made to the app or the driver is already visible in
  // the answer.
  bool shows(std::string_view label) {
    frame();
    for (const auto& p : placed)
      if (p.label == label) return true;
    return false;
  }
  void click(std::string_view label) {
    frame();
    for (const auto& p : placed)
      if (p.label == label) {
        // Drawing inside the click refills the list that the loop is walking. The position is
        // therefore copied out beforehand, and the function returns without touching the loop's
        // reference again.
        h.click({p.x, p.y}, [&] { render_metronome_bar(m, app, AppTheme::SonataGold, &placed); });
        // Moves the pointer off the window and draws once more, so that later frames are not drawn
        // with the clicked control still hovered.
        h.move({-100, -100});
        frame();
        return;
      }
    // A missing label fails the test without ending it, so the checks that follow still run.
    ADD_FAILURE() << "no control " << label;
  }
};

}  // namespace

TEST(MetronomeBar, PulseButtonTurnsTrainingOffThenOpensTheRow) {
  BarScene s;
  s.app.config.pulse.gap_pattern = mp::gap::Periodic{2, 2};
  EXPECT_TRUE(s.shows("2 on/2 off"));  // training on: the row shows
  // The row is showing because training is on, so the first click resets the pulse settings to
  // their defaults and hides the row. The second click finds both off and opens it.
  s.click("Pulse");
  EXPECT_EQ(s.app.config.pulse, mp::PulseStrengtheningConfig{});
  EXPECT_FALSE(s.shows("No gaps"));
  s.click("Pulse");
  EXPECT_TRUE(s.m.pulse_row_open);
  EXPECT_TRUE(s.shows("No gaps"));
  s.click("3 on/1 off");
  EXPECT_EQ(s.app.config.pulse.gap_pattern, (mp::GapPattern{mp::gap::Periodic{3, 1}}));
}

TEST(MetronomeBar, SteppersStartStopAndTheAudienceOnlyForTheHost) {
  BarScene s;
  // Twelve is the most beats allowed, so the plus button leaves the value alone while the minus
  // button still works.
  s.app.config.beats = 12;
  s.click("+ beats");
  EXPECT_EQ(s.app.config.beats, 12);
  s.click("− beats");
  EXPECT_EQ(s.app.config.beats, 11);
  s.click("+ tempo");
  EXPECT_EQ(s.app.config.bpm, 85);
  // Being in a room is not enough to see the audience choice; it appears once the app is also the
  // room's host.
  EXPECT_FALSE(s.shows("Everyone"));
  s.app.room = "R1";
  EXPECT_FALSE(s.shows("Everyone"));
  s.app.host = true;
  EXPECT_TRUE(s.shows("Everyone"));
  s.click("▶");
  EXPECT_EQ(s.m.mode(), MetronomeMode::Running);
  EXPECT_TRUE(s.shows("■"));
  s.click("Everyone");
  EXPECT_EQ(s.m.audience(), MetronomeAudience::Everyone);
  s.click("■");
  EXPECT_EQ(s.m.mode(), MetronomeMode::Stopped);
  s.click("Close");
  EXPECT_FALSE(s.m.bar_open);
}

TEST(MetronomeBar, AParticipantSeesTheHostsMetronomeAndCanStopItForThemselves) {
  BarScene s;
  // The app stays a participant here: it is in the room under another name than the metronome's
  // owner and is not the host.
  s.app.room = "R1";
  s.app.me = "cy";
  shared::room_messages::MetronomeState st;
  st.room_code = "R1";
  st.user = "ana";
  st.running = true;
  st.bpm = 96;
  st.beats = 4;
  st.audience = MetronomeAudience::Everyone;
  s.m.ingest_metronome_state(st, "ana");
  EXPECT_EQ(room_row_caption(s.m.room(), false), "ana's metronome · 96 BPM");
  EXPECT_FALSE(room_row_caption(s.m.room(), true));
  // Taking in the state only stores it. The driver starts following on its next frame, which is
  // also why rejoining below needs one before the mode is checked.
  s.m.metronome_frame();
  EXPECT_EQ(s.m.mode(), MetronomeMode::Following);
  ASSERT_TRUE(s.shows("Stop for me"));
  s.click("Stop for me");
  // Stopping mutes the metronome for this user alone. The room's metronome stays known, which is
  // what makes rejoining possible.
  EXPECT_TRUE(s.m.room().self_muted());
  EXPECT_EQ(s.m.mode(), MetronomeMode::Stopped);
  EXPECT_TRUE(s.shows("Rejoin"));
  s.click("Rejoin");
  s.m.metronome_frame();
  EXPECT_EQ(s.m.mode(), MetronomeMode::Following);
}

TEST(MetronomeBar, TheGlowIsPaintedInItsColour) {
  BarScene s;
  auto body = [&] {
    paint_glow(ImGui::GetBackgroundDrawList(),
               glow_mesh(GlowRect{0, 0, 1800, 400}, shared::metronome::MetronomeGlow{0.75f, true, true, true, true},
                         {200, 100, 50}));
  };
  auto key = [&] { s.h.frame(body); };
  key();
  // The draw data belongs to the frame just finished, so it is read before another one begins.
  const ImDrawData* d = ImGui::GetDrawData();
  ASSERT_NE(d, nullptr);
  // The glow's outer corners are drawn in its colour at alpha 191.
  int glow_vertices = 0;
  // An intensity of 0.75 gives alpha 0.75 * 255, cut to 191. Only vertices at a corner of the 1800
  // by 400 window count, and 8 of them is two for each corner, as four side strips with two outer
  // corners apiece give.
  for (int i = 0; i < d->CmdListsCount; ++i)
    for (const ImDrawVert& v : d->CmdLists[i]->VtxBuffer)
      if (v.col == IM_COL32(200, 100, 50, 191) && (v.pos.x == 0 || v.pos.x == 1800) && (v.pos.y == 0 || v.pos.y == 400))
        ++glow_vertices;
  EXPECT_EQ(glow_vertices, 8);
}
