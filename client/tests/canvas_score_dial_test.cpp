#include "client/src/canvas/score_dial/score_dial.hpp"

#include <gtest/gtest.h>

namespace client::canvas::score_dial {
namespace {

using theme::Rect;

// One page area's frames of the playhead handle, as a press, a drag and a release go through
// them: who holds the press, when the drag is armed, when the page's tools are left out.
TEST(CanvasScoreDial, APressOnTheHandleArmsItsDragAndTheReleaseEndsIt) {
  constexpr std::uint32_t kPage = 7, kOther = 8;
  const std::optional<Rect> box = Rect{{190, 70}, {210, 166}};
  const theme::Vec2 in{200, 80}, out{400, 300};
  struct Frame {
    const char* what;
    std::uint32_t area;
    DialPointer pointer;
    bool drag_started, dragging;
    // What follows.
    HandleState state;
    std::optional<std::uint32_t> press;
    bool skip, armed, track, ended;
    HandleCursor cursor;
  };
  // Frames in order, over one set of records.
  const Frame frames[] = {
      {"hover over the box", kPage, {false, in, false}, false, false, HandleState::None, std::nullopt, false, false,
       false, false, HandleCursor::Grab},
      {"press in the box (any button)", kPage, {true, in, true}, false, false, HandleState::None, kPage, false, false,
       false, false, HandleCursor::None},
      {"another page sees the press", kOther, {false, in, true}, false, false, HandleState::None, kPage, false, false,
       false, false, HandleCursor::None},
      {"the drag starts on the page", kPage, {false, in, true}, true, true, HandleState::Armed, kPage, true, true,
       false, false, HandleCursor::Grabbing},
      {"another page: its tools run", kOther, {false, out, true}, false, false, HandleState::Armed, kPage, false,
       false, false, false, HandleCursor::None},
      {"the drag goes on", kPage, {false, out, true}, false, true, HandleState::Armed, kPage, true, false, true, false,
       HandleCursor::Grabbing},
      {"let go", kPage, {false, out, false}, false, false, HandleState::None, std::nullopt, true, false, false, true,
       HandleCursor::None},
      {"the next frame is the tools' again", kPage, {false, out, false}, false, false, HandleState::None,
       std::nullopt, false, false, false, false, HandleCursor::None},
  };
  HandleRecords r;
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.what);
    const HandleFrame got = handle_step(r, f.area, box, f.pointer, f.drag_started, f.dragging);
    EXPECT_EQ(r.state, f.state);
    EXPECT_EQ(r.handle_press, f.press);
    EXPECT_EQ(got.skip_tools, f.skip);
    EXPECT_EQ(got.armed, f.armed);
    EXPECT_EQ(got.track, f.track);
    EXPECT_EQ(got.ended, f.ended);
    EXPECT_EQ(got.cursor, f.cursor);
    if (f.state != HandleState::None) {
      EXPECT_EQ(r.owner, kPage);
    }
  }
}

// A press beside the box lets go of the page's hold on the press; a drag from there arms nothing;
// a click on the box (pressed and let go without a drag) only keeps that release from the tools.
TEST(CanvasScoreDial, APressBesideTheBoxOrAClickOnItArmsNothing) {
  const std::optional<Rect> box = Rect{{190, 70}, {210, 166}};
  HandleRecords r;
  r.handle_press = 3;
  handle_step(r, 3, box, {true, {100, 100}, true}, false, false);
  EXPECT_EQ(r.handle_press, std::nullopt);
  EXPECT_FALSE(handle_step(r, 3, box, {false, {120, 100}, true}, true, true).skip_tools);
  EXPECT_EQ(r.state, HandleState::None);

  HandleRecords click;
  EXPECT_FALSE(handle_step(click, 3, box, {true, {200, 100}, true}, false, false).skip_tools);
  EXPECT_TRUE(handle_step(click, 3, box, {false, {200, 100}, false}, false, false).skip_tools)
      << "the release is not the tools' click";
  EXPECT_EQ(click.state, HandleState::None);
  // No playhead on the page: no box, nothing held.
  HandleRecords none;
  EXPECT_FALSE(handle_step(none, 3, std::nullopt, {true, {200, 100}, true}, false, false).skip_tools);
  EXPECT_EQ(none.handle_press, std::nullopt);
}

}  // namespace
}  // namespace client::canvas::score_dial
