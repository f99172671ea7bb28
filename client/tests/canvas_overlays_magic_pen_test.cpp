// The magic pen over one page, frame by frame on a fake clock, with its tool answering through
// recording operations.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "client/src/canvas/overlays/magic_pen.hpp"
#include "client/src/notation_palette/notation_palette.hpp"

namespace client::canvas::overlays {
namespace {

struct Pen {
  MagicPenPageState state;
  MagicPenPageInput in;
  MagicPenOps ops;
  std::vector<std::string> calls;

  Pen() {
    in.page = 1;
    in.full_page = {{0, 0}, {1000, 1000}};
    in.page_rect = in.full_page;
    in.board = {{0, 0}, {1000, 1000}};
    in.tool_count = 6;
    ops.open_dial = [this](std::uint16_t page, Vec2 pos) {
      calls.push_back("open " + std::to_string(page));
      in.stage = PenStage::ToolDial;
      in.stage_page = page;
      in.stage_pos = pos;
      in.dial = {};
      return true;
    };
    ops.dial_flags = [this](const dials::ToolDial& d) { in.dial = d; };
    ops.ring_flags = [this](const dials::StampRing& r) { in.ring = r; };
    ops.pick_tool = [this](std::size_t slot) { calls.push_back("pick " + std::to_string(slot)); };
    ops.close_dial = [this] {
      calls.push_back("close");
      in.stage = PenStage::Pen;
    };
    ops.place_stamp = [this](std::size_t slot) {
      calls.push_back("stamp " + std::to_string(slot));
      return true;
    };
    ops.finish_ring = [this] { calls.push_back("finish"); };
    ops.barre_next = [this](Vec2 at) { calls.push_back("barre " + std::to_string(int(at.x * 100)) + "," + std::to_string(int(at.y * 100))); };
  }
  // One frame: the pointer, whether a button is down and whether this frame ends a click.
  MagicPenPageResult frame(Vec2 pointer, bool down, bool clicked, std::uint64_t now, bool pressed_now = false) {
    begin_magic_pen_frame(state, down);
    in.pointer = pointer;
    in.any_down = down;
    in.clicked = clicked;
    in.pressed_on_page = pressed_now;
    in.press_held = down;
    in.released = clicked;
    in.now = now;
    if (pressed_now) {
      in.press_point = pointer;
      in.press_at = now;
    }
    return magic_pen_page(state, in, ops);
  }
};

TEST(CanvasOverlaysMagicPen, HoldOpensTheDialAClickInItsCentreClosesIt) {
  Pen pen;
  EXPECT_EQ(pen.frame({500, 500}, true, false, 0, true).repaint_at, 600u);
  EXPECT_TRUE(pen.calls.empty());
  const auto opened = pen.frame({503, 500}, true, false, 600);
  EXPECT_TRUE(opened.document_changed);
  EXPECT_EQ(pen.calls, (std::vector<std::string>{"open 1"}));
  // The opening press ends in the centre: click mode; the dial is painted on its page only.
  pen.frame({503, 500}, false, false, 650);
  pen.in.page = 2;
  EXPECT_FALSE(pen.frame({503, 500}, false, false, 660).centre);
  pen.in.page = 1;
  const auto shown = pen.frame({503, 440}, false, false, 670);
  ASSERT_TRUE(shown.centre);
  EXPECT_NEAR(shown.centre->x, 503, 1e-3);
  EXPECT_NEAR(shown.centre->y, 500, 1e-3);
  EXPECT_EQ(shown.lit_slot, 0u);
  // A click 330 points away closes the dial and the click reaches no tool.
  pen.frame({503, 830}, true, false, 700);
  pen.frame({503, 830}, false, true, 710);
  EXPECT_EQ(pen.calls.back(), "close");
  EXPECT_TRUE(pen.state.consumed.set);
  // Cleared on the next frame with every button up, so a new hold works again.
  pen.frame({503, 830}, false, false, 720);
  EXPECT_FALSE(pen.state.consumed.set);
  pen.frame({200, 200}, true, false, 1000, true);
  pen.frame({200, 200}, true, false, 1600);
  EXPECT_EQ(pen.calls.back(), "open 1");
}

TEST(CanvasOverlaysMagicPen, ReleaseOverASlotPicksAndTheRingWaitsForALaterClick) {
  Pen pen;
  pen.frame({500, 500}, true, false, 0, true);
  pen.frame({500, 500}, true, false, 600);
  pen.frame({600, 500}, true, false, 650);  // dragged onto slot 2 while held
  pen.frame({600, 500}, false, true, 700);
  EXPECT_EQ(pen.calls.back(), "pick 2");
  pen.in.stage = PenStage::StampRing;
  pen.in.ring_tool = dials::RingTool::RightHand;
  pen.frame({500, 420}, false, true, 710);  // the picking release's own frame
  EXPECT_EQ(pen.calls.back(), "pick 2");
  const auto placed = pen.frame({500, 420}, false, true, 800);
  EXPECT_TRUE(placed.document_changed);
  EXPECT_EQ(pen.calls.back(), "stamp 0");
  pen.frame({500, 900}, false, true, 900);  // 400 points away
  EXPECT_EQ(pen.calls.back(), "finish");
}

TEST(CanvasOverlaysMagicPen, BarreHandOverKeepsItsHeight) {
  Pen pen;
  pen.in.stage = PenStage::HandOver;
  pen.in.hand_over_barre = true;
  pen.in.stage_page = 1;
  pen.in.stage_pos = {0.2f, 0.3f};
  std::vector<dials::Preview> previews;
  pen.ops.preview = [&](const dials::Preview& p) { previews.push_back(p); };
  pen.frame({700, 800}, true, false, 0);
  ASSERT_EQ(previews.size(), 1u);
  EXPECT_EQ(previews[0], (dials::Preview{{0.2f, 0.3f}, {0.7f, 0.3f}}));
  pen.frame({700, 800}, false, true, 10);
  EXPECT_EQ(pen.calls.back(), "barre 70,30");
  EXPECT_TRUE(pen.state.consumed.set);
  pen.in.barre_dial_open = true;
  pen.frame({700, 800}, false, true, 20);
  EXPECT_EQ(previews.size(), 2u);  // no preview while the barre dial is open
}

TEST(CanvasOverlaysMagicPen, CentreStaysInsideTheBoard) {
  using Centre = std::array<float, 2>;
  const std::array<float, 4> board{0, 0, 800, 600};
  EXPECT_EQ(notation_palette::clamp_center(board, 10, 590, 122), (Centre{122, 478}));
  EXPECT_EQ(notation_palette::clamp_center(board, 400, 300, 122), (Centre{400, 300}));
  EXPECT_EQ(notation_palette::clamp_center({0, 0, 200, 600}, 10, 10, 122), (Centre{100, 122}));
}

}  // namespace
}  // namespace client::canvas::overlays
