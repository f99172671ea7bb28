// The piano and fingering stamp tools' dials in the frame: a press on the page opens the tool's
// dial, painted over the page while the drag lights a slot, and the release places the symbol of
// the slot that was lit.
#include <gtest/gtest.h>

#include "client/tests/app_blank_score_fixture.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/frame_board_support.hpp"
#include "platform/src/shell/harness.hpp"
#include "shared/src/piano_stamp/piano_stamp.hpp"

namespace client::app {
namespace {

namespace sh = platform::shell;
namespace ps = shared::piano_stamp;
using frame_testing::on_page;
using tools::ToolType;

class FrameStampDialsTest : public frame_testing::BlankScoreApp {
 protected:
  FrameStampDialsTest() : BlankScoreApp(frame_testing::shared_harness(), 1) {}

  // Presses at the page's middle and drags `to` away from it in steps, then holds the button a
  // few frames more where it ended (the guitar stamps paint their menu a moment after the drag
  // began): the vertices of the frame before the press and of the last held frame.
  std::pair<int, int> hold_drag(sh::Vec2 to) {
    const sh::Vec2 at = on_page(*app, 0, 0.5f, 0.5f);
    h.move_pointer(at);
    const int before = h.run_frame(*app).vertices;
    h.press();
    h.run_frame(*app);
    int held = 0;
    for (int i = 1; i <= 8; ++i) {
      h.move_pointer({at.x + to.x * static_cast<float>(i) / 8, at.y + to.y * static_cast<float>(i) / 8});
      held = h.run_frame(*app).vertices;
    }
    for (int i = 0; i < 6; ++i) held = h.run_frame(*app).vertices;
    return {before, held};
  }
  void release() {
    h.release();
    h.run_frames_until_idle(*app, 8);
  }
};

// A drag to the right lights the pedal dial's second slot ("*", of five clockwise from up); the
// dial is painted while held and gone after the release, which places that symbol.
TEST_F(FrameStampDialsTest, ThePedalDialIsPaintedWhileHeldAndPlacesTheLitSlot) {
  pick(ToolType::PianoPedalStamp);
  const auto [before, held] = hold_drag({40, 0});
  EXPECT_GT(held, before + 200) << "the dial's disc, rings and five labels";
  release();
  const int after = h.run_frame(*app).vertices;
  EXPECT_LT(after, held) << "no dial once released";
  const auto stamps = stored().piano_stamps;
  ASSERT_EQ(stamps.size(), 1u);
  EXPECT_EQ(stamps.begin()->second.symbol, ps::PianoSymbol::PedalUp);
}

// The other dials of the piano tools and the guitar's pie menus are painted the same way.
TEST_F(FrameStampDialsTest, EveryStampToolPaintsItsDialWhileHeld) {
  for (ToolType tool : {ToolType::PianoTouchStamp, ToolType::PianoKeyboardDiagram, ToolType::PianoFingeringStamp,
                        ToolType::PianoHarmonicVoicing, ToolType::ZorvStamp, ToolType::LhStamp, ToolType::StringStamp}) {
    SCOPED_TRACE(static_cast<int>(tool));
    pick(tool);
    const auto [before, held] = hold_drag({0, -40});
    EXPECT_GT(held, before + 100);
    release();
  }
}

}  // namespace
}  // namespace client::app
