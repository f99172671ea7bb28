// The fingering dials as scripted frames with an injected clock, and the stamps they write.
#include <gtest/gtest.h>

#include <cstdio>

#include "client/src/instrument_tools/stamp_dials.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"
#include "client/tests/tools_test_support.hpp"

namespace it = client::instrument_tools;
namespace tl = client::tools;
using client::model::LhFinger;
using client::model::StringNumber;
using client::model::ZorvFinger;
using tl::ToolType;

namespace {

// A page's input with the toolkit's clock at its frame.
struct TimedInput : tl::PageToolInput {
  // In seconds. gui() passes it on as the toolkit's time, so a script sets the clock by the time
  // it gives each frame and no test has to wait.
  double now_s = 0;
  tl::PageGui gui() const { return {false, now_s}; }
};

// A page of 500 × 800 points at the screen's origin, all of it visible.
TimedInput frame(double t) {
  // The response stays empty, so a bare frame carries no hover, press or click. Tests add just the
  // parts they need, and overwrite the page where page 1 will not do.
  TimedInput in;
  in.page_rect = {0, 0, 500, 800};
  in.visible_rect = in.page_rect;
  in.page = 1;
  in.now_s = t;
  return in;
}

TimedInput hover(double t, tl::Vec2 p) {
  auto in = frame(t);
  in.response.hover_pos = p;
  return in;
}

// A plain click: the toolkit reports it on the button's release.
TimedInput click(double t, tl::Vec2 p) {
  auto in = frame(t);
  in.response.clicked = true;
  in.response.interact_pos = p;
  in.response.hover_pos = p;
  return in;
}

// kReleased goes with the frames in which the button comes up, whether after a click or a drag.
// The trace test prints it as any_click=true with sec_btn_clicked=false.
const it::PointerFrame kNothing{};
const it::PointerFrame kReleased{true, true, false};

// Runs one dial through successive frames. The dial state carries over from step to step, so a
// test that needs a fresh dial has to make a new Script.
struct Script {
  ToolType tool;
  it::StampDialState dial;
  bool selection = false;
  std::optional<it::FingeringChoice> placed;
  std::optional<it::DialPaint> painted;

  void step(const TimedInput& in, const it::PointerFrame& pf) {
    auto s = it::fingering_dial_step(tool, in, pf, in.gui(), selection, dial);
    // Kept until another choice replaces it, so a false `placed` means that no frame so far has
    // placed anything. `painted` is overwritten on every step and tells of the latest frame alone.
    if (s.place) placed = s.place;
    painted = s.paint;
  }
};

// The offset is in screen points from the first click, with y growing downwards. An empty `want`
// stands for a second click that closes the dial without placing anything.
struct SecondClick {
  tl::Vec2 offset;
  std::optional<ZorvFinger> want;
};

TEST(FingeringDial, PlainClickOpensLaterAndSecondClickPicks) {
  const tl::Vec2 at{100, 200};
  // Up, right, down and left give P, I, M and A at 40 points from the centre. At 8 points the
  // click is too near the centre to choose a direction, and this tool then places nothing.
  for (const SecondClick& c :
       {SecondClick{{0, -40}, ZorvFinger::P}, SecondClick{{40, 0}, ZorvFinger::I}, SecondClick{{0, 40}, ZorvFinger::M},
        SecondClick{{-40, 0}, ZorvFinger::A}, SecondClick{{8, 0}, std::nullopt}}) {
    Script s{ToolType::ZorvStamp};
    s.step(click(1.0, at), kReleased);
    EXPECT_FALSE(s.placed);  // nothing in the click's own frame
    // The release does not end the gesture. The dial waits in Pressed for time to open it: at 74
    // ms after the click it is still waiting, at 75 ms it is open.
    EXPECT_EQ(s.dial.phase, it::DialPhase::Pressed);
    s.step(hover(1.074, at), kNothing);
    EXPECT_EQ(s.dial.phase, it::DialPhase::Pressed);
    s.step(hover(1.075, at), kNothing);
    EXPECT_EQ(s.dial.phase, it::DialPhase::Open);
    EXPECT_FALSE(s.painted);
    // Opening and drawing are separate moments. The dial is open from 1.075 but is first painted
    // at 1.125, 50 ms later, so a second click can be quick enough that no dial is seen.
    s.step(hover(1.124, at), kNothing);
    EXPECT_FALSE(s.painted);
    s.step(hover(1.125, at), kNothing);
    ASSERT_TRUE(s.painted);
    EXPECT_EQ(s.painted->centre, at);
    const tl::Vec2 second{at[0] + c.offset[0], at[1] + c.offset[1]};
    s.step(click(1.5, second), kReleased);
    // The second click closes the dial whether or not it picked a value.
    EXPECT_EQ(s.dial.phase, it::DialPhase::Idle);
    if (c.want) {
      ASSERT_TRUE(s.placed);
      EXPECT_EQ(s.placed->value, static_cast<uint8_t>(*c.want));
      // The stamp lands where the first click was, not the second: for P the second click is at
      // (100, 160) and the stamp still goes to (100, 200).
      EXPECT_EQ(s.placed->at, at);
    } else {
      EXPECT_FALSE(s.placed);
    }
  }
}

TEST(FingeringDial, HeldPressOpensAtFivePointsNotBefore) {
  Script s{ToolType::ZorvStamp};
  auto press = frame(2.0);
  press.response.drag_started = true;
  press.response.press_origin = tl::Vec2{50, 50};
  press.response.interact_pos = tl::Vec2{50, 50};
  s.step(press, kNothing);
  ASSERT_EQ(s.dial.phase, it::DialPhase::Pressed);
  // Only 10 ms after the press, well short of the 75 ms that open a dial by time, so what opens it
  // here is the distance from the press origin.
  auto moved = frame(2.01);
  moved.response.interact_pos = tl::Vec2{50, 45.1f};  // 4.9 points
  s.step(moved, kNothing);
  EXPECT_EQ(s.dial.phase, it::DialPhase::Pressed);
  moved.response.interact_pos = tl::Vec2{50, 45};  // 5 points
  s.step(moved, kNothing);
  EXPECT_EQ(s.dial.phase, it::DialPhase::Open);
  // The release ends 40 points above the origin, which picks P as a second click there would. The
  // stamp is again put at the origin (50, 50), not under the pointer.
  auto up = frame(2.3);
  up.response.drag_stopped = true;
  up.response.interact_pos = tl::Vec2{50, 10};
  s.step(up, kReleased);
  ASSERT_TRUE(s.placed);
  EXPECT_EQ(s.placed->value, static_cast<uint8_t>(ZorvFinger::P));
  EXPECT_EQ(s.placed->at, (tl::Vec2{50, 50}));
}

TEST(FingeringDial, QuickDragReleaseIsATap) {
  for (ToolType tool : {ToolType::ZorvStamp, ToolType::LhStamp, ToolType::StringStamp}) {
    Script s{tool};
    // The pointer ends (2, 1) from the origin, about 2.2 points, after 50 ms. Neither the 5 points
    // nor the 75 ms is reached, so the dial is still Pressed at the release and the tool's tap
    // value is placed.
    auto press = frame(3.0);
    press.response.drag_started = true;
    press.response.press_origin = tl::Vec2{70, 80};
    // Differs from the press origin on purpose of the check below: the stamp must take (70, 80),
    // not the pointer's place at the press or at the release.
    press.response.interact_pos = tl::Vec2{72, 80};
    s.step(press, kNothing);
    auto up = frame(3.05);
    up.response.drag_stopped = true;
    up.response.interact_pos = tl::Vec2{72, 81};
    s.step(up, kReleased);
    ASSERT_TRUE(s.placed);
    const uint8_t tap = tool == ToolType::ZorvStamp ? static_cast<uint8_t>(ZorvFinger::P)
                        : tool == ToolType::LhStamp ? static_cast<uint8_t>(LhFinger::F0)
                                                    : static_cast<uint8_t>(StringNumber::S1);
    EXPECT_EQ(s.placed->value, tap);
    EXPECT_EQ(s.placed->at, (tl::Vec2{70, 80}));
    EXPECT_EQ(s.dial.phase, it::DialPhase::Idle);
  }
}

TEST(FingeringDial, SecondaryPressPlacesXAtOnce) {
  Script s{ToolType::LhStamp};
  auto in = frame(4.0);
  // A long touch takes the same path as a secondary press. The value is placed in this very frame,
  // with no release reported and no dial left waiting.
  in.response.long_touched = true;
  in.response.interact_pos = tl::Vec2{9, 9};
  s.step(in, kNothing);
  ASSERT_TRUE(s.placed);
  EXPECT_EQ(s.placed->value, static_cast<uint8_t>(LhFinger::X));
  EXPECT_EQ(s.dial.phase, it::DialPhase::Idle);
}

TEST(FingeringDial, ReleaseNearOriginGivesOpenZeroAndStringByDirection) {
  struct Case {
    ToolType tool;
    tl::Vec2 offset;
    uint8_t want;
  };
  // A release 2.8 points from the centre gives F0 for the left hand, where the ZorvStamp dial
  // gives nothing near its centre. For strings the angle decides, clockwise from straight up: 0°
  // is S1, 90° is S2 and about 330° is S6.
  for (const Case& c : {Case{ToolType::LhStamp, {2, 2}, static_cast<uint8_t>(LhFinger::F0)},
                        Case{ToolType::StringStamp, {0, -30}, static_cast<uint8_t>(StringNumber::S1)},
                        Case{ToolType::StringStamp, {30, 0}, static_cast<uint8_t>(StringNumber::S2)},
                        Case{ToolType::StringStamp, {-15, -26}, static_cast<uint8_t>(StringNumber::S6)}}) {
    Script s{c.tool};
    s.step(click(1.0, {200, 200}), kReleased);
    // 200 ms after the click, so this one frame is enough to open the dial. Without a frame
    // between the clicks the phase would still be Pressed.
    s.step(hover(1.2, {200, 200}), kNothing);
    ASSERT_EQ(s.dial.phase, it::DialPhase::Open);
    s.step(click(1.4, {200 + c.offset[0], 200 + c.offset[1]}), kReleased);
    ASSERT_TRUE(s.placed);
    EXPECT_EQ(s.placed->value, c.want);
  }
}

TEST(FingeringDial, SelectionOrOwnKindStartsNoDial) {
  Script selected{ToolType::ZorvStamp};
  selected.selection = true;
  selected.step(click(1.0, {10, 10}), kReleased);
  EXPECT_EQ(selected.dial.phase, it::DialPhase::Idle);
  // With a selection held, the secondary press is ignored as well, although it needs no dial to
  // place its value.
  auto secondary = frame(1.1);
  secondary.response.secondary_clicked = true;
  secondary.response.interact_pos = tl::Vec2{10, 10};
  selected.step(secondary, kNothing);
  EXPECT_FALSE(selected.placed);

  Script own{ToolType::StringStamp};
  auto in = click(1.0, {10, 10});
  in.over_own_kind = true;
  own.step(in, kReleased);
  EXPECT_EQ(own.dial.phase, it::DialPhase::Idle);
}

TEST(FingeringDial, OtherPagesIgnoreAnOpenDial) {
  Script s{ToolType::ZorvStamp};
  s.step(click(1.0, {10, 10}), kReleased);
  // Half a second after the first click and 50 points from it, yet the frame belongs to page 2.
  // The dial stays tied to the page it began on, so this frame neither opens it by time nor ends
  // it.
  auto other = click(1.5, {10, 60});
  other.page = 2;
  s.step(other, kReleased);
  EXPECT_FALSE(s.placed);
  EXPECT_EQ(s.dial.phase, it::DialPhase::Pressed);
  EXPECT_EQ(s.dial.page, 1u);
}

TEST(FingeringDial, TraceLineOnRelease) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  it::StampDialState dial;
  auto in = click(1.0, {10, 10});
  in.page = 3;
  // Calls the step directly because Script does not pass the trace file, the last argument.
  it::fingering_dial_step(ToolType::ZorvStamp, in, kReleased, in.gui(), false, dial, f);
  // C requires a repositioning between writing to a stream and reading from it, and the line has
  // to be read from its start.
  std::rewind(f);
  char buf[256] = {};
  ASSERT_NE(std::fgets(buf, sizeof buf, f), nullptr);
  std::fclose(f);
  EXPECT_STREQ(buf,
               "[RELEASE DEBUG] page=3, res_clicked=true, res_sec_clicked=false, any_click=true, "
               "sec_btn_clicked=false, long_touch=false\n");
}

TEST(FingeringStamp, PlacedInMapStateAndLastPlacedNotSelection) {
  platform::crdt::Doc doc;
  client::sidecar::SidecarState state;
  std::optional<tl::SelectedItem> last;
  int sent = 0;
  it::StampTarget t{doc, state, "ana"};
  t.color = {10, 20, 30, 255};
  t.size = 24;
  t.last_placed = &last;
  // A fixed id makes the results predictable: the tool puts its own prefix before it, so the same
  // text yields str-0190-abc and zorv-0190-abc.
  t.new_id = [] { return std::string("0190-abc"); };
  t.broadcast = [&] { ++sent; };
  const std::string id =
      it::place_fingering_stamp(t, ToolType::StringStamp, 2, {0.25f, 0.5f}, static_cast<uint8_t>(StringNumber::S4));
  EXPECT_EQ(id, "str-0190-abc");
  EXPECT_EQ(sent, 1);
  ASSERT_TRUE(last);
  EXPECT_EQ(*last, (tl::SelectedItem{tl::selected::StringStamp{id}}));
  std::optional<client::model::StringStampData> rec;
  {
    // The read transaction must end with this block, since placing the next stamp writes to the
    // document and a write during an open read stops the program.
    auto txn = doc.transact();
    rec = tl::read_record<client::model::StringStampData>(doc, *txn, "string_stamps_map", id);
  }
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->author, "ana");
  EXPECT_EQ(rec->page_index, 2);
  EXPECT_EQ(rec->number, StringNumber::S4);
  EXPECT_EQ(rec->color, (std::array<uint8_t, 4>{10, 20, 30, 255}));
  EXPECT_FLOAT_EQ(rec->size, 24);
  EXPECT_EQ(rec->pos, (std::array<float, 2>{0.25f, 0.5f}));
  // The stamp has to be in the sidecar state as well as in the document, under the same id.
  ASSERT_EQ(state.string_stamps.count(id), 1u);
  EXPECT_EQ(state.string_stamps.at(id).number, StringNumber::S4);

  const std::string z = it::place_fingering_stamp(t, ToolType::ZorvStamp, 0, {0.1f, 0.1f}, 3);
  EXPECT_EQ(z, "zorv-0190-abc");
  EXPECT_TRUE(tools_test::has(doc, "zorv_stamps_map", z));
  EXPECT_EQ(it::place_fingering_stamp(t, ToolType::Pen, 0, {0.1f, 0.1f}, 0), "");
}

}  // namespace
