#include <gtest/gtest.h>

#include <cmath>

#include "client/src/canvas/overlays/dials.hpp"
#include "client/src/barre_label/barre_label.hpp"

namespace client::canvas::overlays::dials {
namespace {

// Six tools: slot 0 straight up, clockwise; straight right lies on the boundary of slots 1 and 2
// and belongs to 2.
TEST(CanvasOverlaysDials, ToolDialSlots) {
  const Vec2 c{200, 200};
  struct Case {
    Vec2 pointer;
    std::size_t n;
    std::optional<std::size_t> slot;
  };
  const Case cases[] = {
      {{200, 170}, 6, 0},  {{200, 100}, 6, 0},          {{300, 200}, 6, 2},  {{200, 300}, 6, 3},
      {{100, 200}, 6, 5},  {{200, 179}, 6, std::nullopt},  // nearer than 22 points
      {{200, 178}, 6, 0},  {{300, 200}, 0, std::nullopt},  {{300, 200}, 1, 0},
      {{300, 199}, 6, 1},  {{300, 201}, 6, 2},          {{300, 200}, 4, 1},  {{199.9f, 100}, 6, 0}, {{100, 150}, 6, 5},
  };
  for (const Case& k : cases)
    EXPECT_EQ(tool_dial_slot(k.pointer, c, k.n), k.slot) << k.pointer.x << "," << k.pointer.y << " n=" << k.n;
}

// Holding on a fake clock: 0.5 s is too short, 0.6 s with 7 points of wobble opens, 9 points of
// wobble cancel the hold for the rest of the press.
TEST(CanvasOverlaysDials, HoldToOpen) {
  struct Case {
    std::uint64_t held_ms;
    float wobble;
    bool opens;
  };
  const Case cases[] = {{500, 0, false}, {600, 7, true}, {600, 9, false}, {2000, 9, false}, {650, 8, true}};
  for (const Case& k : cases) {
    HoldToOpen hold;
    const Vec2 press{50, 50};
    bool opened = false;
    for (std::uint64_t t = 0; t <= k.held_ms; t += 50) {
      HoldToOpen::Frame f;
      f.pressed_now = t == 0;
      f.held = true;
      f.press_point = press;
      f.press_at = 0;
      // The pointer wanders out to the wobble and back.
      f.pointer = press + Vec2{t == 200 ? k.wobble : 0.0f, 0};
      f.now = t;
      f.pointer_on_page = true;
      if (hold.step(f) == HoldToOpen::Step::Open) {
        EXPECT_FALSE(opened) << "opened twice";
        opened = true;
      }
    }
    EXPECT_EQ(opened, k.opens) << k.held_ms << " " << k.wobble;
  }
  HoldToOpen hold;
  HoldToOpen::Frame f{true, true, {0, 0}, 1000, {0, 0}, 1000, true};
  EXPECT_EQ(hold.step(f), HoldToOpen::Step::Waiting);
  EXPECT_EQ(hold.due(), 1600u);
}

TEST(CanvasOverlaysDials, ToolDialReleaseThenClick) {
  const Vec2 c{300, 300};
  ToolDial dial;
  // Held: nothing while a button is down.
  EXPECT_EQ(dial.step({true, false, {300, 200}, c}, 6).outcome, ToolDial::Outcome::Stay);
  // Released in the centre: click mode.
  EXPECT_EQ(dial.step({false, false, {305, 300}, c}, 6).outcome, ToolDial::Outcome::Stay);
  EXPECT_TRUE(dial.click_mode);
  EXPECT_FALSE(dial.held);
  EXPECT_EQ(dial.step({false, false, {300, 200}, c}, 6).outcome, ToolDial::Outcome::Stay);  // no click
  const auto pick = dial.step({false, true, {300, 200}, c}, 6);
  EXPECT_EQ(pick.outcome, ToolDial::Outcome::Pick);
  EXPECT_EQ(pick.slot, 0u);
  EXPECT_EQ(dial.step({false, true, {300, 630}, c}, 6).outcome, ToolDial::Outcome::Close);  // 330 away
  EXPECT_EQ(dial.step({false, true, {300, 310}, c}, 6).outcome, ToolDial::Outcome::Close);  // the centre
  ToolDial empty;
  EXPECT_EQ(empty.step({false, false, {300, 200}, c}, 0).outcome, ToolDial::Outcome::Stay);
  EXPECT_EQ(empty.step({false, true, {300, 200}, c}, 0).outcome, ToolDial::Outcome::Close);
  // Released over a slot: picked at once.
  ToolDial held;
  const auto at_once = held.step({false, false, {400, 300}, c}, 6);
  EXPECT_EQ(at_once.outcome, ToolDial::Outcome::Pick);
  EXPECT_EQ(at_once.slot, 2u);
}

TEST(CanvasOverlaysDials, StampRingPlacesOnlyOnALaterClick) {
  const Vec2 c{100, 100};
  StampRing ring;
  EXPECT_EQ(ring.step({true, false, {100, 40}, c}, RingTool::LeftHand).outcome, StampRing::Outcome::Stay);
  // The release over a slot places nothing.
  EXPECT_EQ(ring.step({false, true, {100, 40}, c}, RingTool::LeftHand).outcome, StampRing::Outcome::Stay);
  EXPECT_TRUE(ring.released);
  const auto placed = ring.step({false, true, {100, 40}, c}, RingTool::LeftHand);
  EXPECT_EQ(placed.outcome, StampRing::Outcome::Place);
  EXPECT_EQ(placed.slot, 0u);
  EXPECT_EQ(ring.step({false, true, {430, 100}, c}, RingTool::LeftHand).outcome, StampRing::Outcome::Finish);
  EXPECT_EQ(ring.step({false, true, {100, 40}, c}, RingTool::Other).outcome, StampRing::Outcome::Finish);
  EXPECT_EQ(ring_slots(RingTool::RightHand), 5u);
  EXPECT_EQ(ring_slots(RingTool::String), 7u);
}

// The press a dial used is cleared once every button is up, so the magic pen works again.
TEST(CanvasOverlaysDials, PressConsumedClearsWhenButtonsAreUp) {
  PressConsumed consumed;
  consumed.set = true;
  consumed.frame(true);
  EXPECT_TRUE(consumed.set);
  consumed.frame(false);
  EXPECT_FALSE(consumed.set);
}

TEST(CanvasOverlaysDials, Preview) {
  EXPECT_EQ(shape_preview({0.2f, 0.3f}, Vec2{1.4f, 0.8f}, true), (Preview{{0.2f, 0.3f}, {1.0f, 0.3f}}));
  EXPECT_EQ(shape_preview({0.2f, 0.3f}, Vec2{0.5f, -0.1f}, false), (Preview{{0.2f, 0.3f}, {0.5f, 0.0f}}));
  EXPECT_EQ(shape_preview({0.2f, 0.3f}, std::nullopt, false), (Preview{{0.2f, 0.3f}, {0.2f, 0.3f}}));
}

TEST(CanvasOverlaysDials, BarreDial) {
  using O = BarreDialAnswer::Outcome;
  EXPECT_EQ(barre_dial_step(true, false, false, {0, -300}).outcome, O::Stay);
  EXPECT_EQ(barre_dial_step(true, true, false, {3, 4}).outcome, O::Cancel);  // the dead zone
  EXPECT_EQ(barre_dial_step(true, true, false, {0, -330}).outcome, O::Cancel);
  // The reach is inclusive: a click 320 points out still picks, one a little farther closes.
  EXPECT_EQ(barre_dial_step(true, true, false, {0, -320}).outcome, O::Pick);
  EXPECT_EQ(barre_dial_step(true, true, false, {0, -320}).fret, 1);
  EXPECT_EQ(barre_dial_step(true, true, false, {0, -320.5f}).outcome, O::Cancel);
  // The dead zone ends at 10 points: 9.9 closes the dial, 10 picks.
  EXPECT_EQ(barre_dial_step(true, true, false, {0, -9.9f}).outcome, O::Cancel);
  EXPECT_EQ(barre_dial_step(true, true, false, {0, -10}).outcome, O::Pick);
  EXPECT_EQ(barre_dial_step(true, false, true, {0, -100}).outcome, O::Cancel);
  EXPECT_EQ(barre_dial_step(false, true, false, {0, -100}).outcome, O::Cancel);
  EXPECT_EQ(barre_dial_step(false, false, false, {0, -100}).outcome, O::Stay);
  // A click 300 points out picks the fret of its sector.
  for (int i = 0; i < 15; ++i) {
    const double a = i * 24.0 * 3.14159265358979 / 180;
    const Vec2 d{float(300 * std::sin(a)), float(-300 * std::cos(a))};
    const auto got = barre_dial_step(true, true, false, d);
    EXPECT_EQ(got.outcome, O::Pick) << i;
    EXPECT_EQ(got.fret, client::barre_label::fret_from_vector({d.x, d.y}).value_or(0)) << i;
    EXPECT_EQ(got.fret, i + 1) << i;
  }
}

TEST(CanvasOverlaysDials, PianoGuideDial) {
  using O = PianoGuideDial::Outcome;
  const Vec2 c{100, 100};
  struct Step {
    PianoGuideDialFrame frame;
    O outcome;
    PianoGuideDial::State state;
  };
  const auto press = [&](Vec2 at, bool on_board) {
    PianoGuideDialFrame f;
    f.pressed = true;
    f.press = at;
    f.pointer = at;
    f.centre = c;
    f.press_on_board = on_board;
    return f;
  };
  PianoGuideDialFrame release;
  release.released = true;
  release.centre = c;
  PianoGuideDialFrame escape;
  escape.escape = true;
  struct Case {
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      // Press near the centre, release: stored with the pick.
      {{{press({120, 100}, true), O::Stay, PianoGuideDial::State::Held},
        {release, O::StorePicked, PianoGuideDial::State::Closed}}},
      // Pressing 90 points away on the page stores the guide as it is.
      {{{press({190, 100}, true), O::StoreAsIs, PianoGuideDial::State::Closed}}},
      // Pressing on a floating toolbar leaves the dial waiting.
      {{{press({190, 100}, false), O::Stay, PianoGuideDial::State::Waiting}}},
      // Escape while holding writes nothing.
      {{{press({100, 100}, true), O::Stay, PianoGuideDial::State::Held},
        {escape, O::Close, PianoGuideDial::State::Closed}}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    PianoGuideDial dial;
    for (const Step& s : cases[i].steps) {
      EXPECT_EQ(dial.step(s.frame), s.outcome) << i;
      EXPECT_EQ(dial.state, s.state) << i;
    }
  }
}

TEST(CanvasOverlaysDials, PaletteArming) {
  using O = PaletteAnswer::Outcome;
  const Rect palette{{100, 100}, {300, 200}};
  EXPECT_EQ(palette_step(false, false, false, false, false, Vec2{50, 50}, palette).outcome, O::Arm);  // the opening click
  EXPECT_EQ(palette_step(false, false, false, true, false, std::nullopt, palette).outcome, O::Close);
  // Opened on a press still held (a double click's second): unarmed until the buttons are up, so
  // the release passes; Escape still closes it.
  EXPECT_EQ(palette_step(false, true, false, false, false, std::nullopt, palette).outcome, O::Stay);
  EXPECT_EQ(palette_step(false, true, false, true, false, std::nullopt, palette).outcome, O::Close);
  EXPECT_EQ(palette_step(true, false, true, false, false, std::nullopt, palette).outcome, O::Pick);
  EXPECT_EQ(palette_step(true, false, false, false, false, Vec2{300.5f, 150}, palette).outcome, O::Close);
  EXPECT_EQ(palette_step(true, false, false, false, false, Vec2{300, 150}, palette).outcome, O::Stay);
  EXPECT_EQ(palette_step(true, false, false, false, true, std::nullopt, palette).outcome, O::Close);
  EXPECT_EQ(palette_step(true, false, false, false, false, std::nullopt, palette).outcome, O::Stay);
}

}  // namespace
}  // namespace client::canvas::overlays::dials
