#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "client/src/hands_free/viewport.hpp"

namespace client::hands_free::viewport {
namespace {

using shared::gesture::NavAction;

// Three pages of 1000 points, a view of 600.
BoardGeometry board(float offset) { return {{0, 1000, 2000}, offset, 600, 3000}; }

TEST(BoardGeometry, TargetsOfEachCommand) {
  struct Row {
    std::string name;
    BoardGeometry g;
    NavAction action;
    float amount;
    float target;
  };
  const std::vector<Row> rows = {
      {"0.33 scrolls 0.35 of the view", board(100), NavAction::ScrollDown, 0.33f, 310},
      {"0.375 rounds half away from zero to 0.4", board(100), NavAction::ScrollDown, 0.375f, 340},
      {"0.174999997 lies below the half step 0.175: 0.15", board(100), NavAction::ScrollDown, 0.174999997f, 190},
      {"a share not a number counts as 0.3", board(1000), NavAction::ScrollUp, NAN, 820},
      {"up beyond the top stops at 0", board(100), NavAction::ScrollUp, 1.0f, 0},
      {"page down 5 below a top goes to the next", board(1005), NavAction::PageDown, 0, 2000},
      {"page down 8 above a top skips it", board(992), NavAction::PageDown, 0, 2000},
      {"page down at the last page goes to the largest offset", board(2100), NavAction::PageDown, 0, 2400},
      {"page down without pages stays", {{}, 300, 600, 3000}, NavAction::PageDown, 0, 300},
      {"page up at a top goes to the previous top", board(1000), NavAction::PageUp, 0, 0},
      {"page up 20 into a page goes to its top", board(1020), NavAction::PageUp, 0, 1000},
      {"page up 8 into a page counts as at its top", board(2008), NavAction::PageUp, 0, 1000},
      {"page up above every top goes to 0", {{50, 1000}, 10, 600, 3000}, NavAction::PageUp, 0, 0},
  };
  for (const Row& r : rows) {
    const auto [target, largest] = r.g.target_for(r.action, r.amount);
    EXPECT_FLOAT_EQ(target, r.target) << r.name;
    EXPECT_FLOAT_EQ(largest, std::max(r.g.content_height - r.g.viewport_height, 0.0f)) << r.name;
  }
  // The tops of a spread's two pages count once; tops are in content space.
  const BoardGeometry spread = BoardGeometry::from_page_tops(std::vector<float>{50, 50.3f, 1050, 1049.8f}, 50, 0, 600, 2000);
  EXPECT_EQ(spread.page_tops, (std::vector<float>{0, 1000}));
}

TEST(ScrollDriver, EasesToTheNewestTargetAndYieldsToTheHand) {
  const ExecutedScroll down{NavAction::PageDown, 0.3f}, up{NavAction::PageUp, 0.3f};
  ScrollDriver d;
  // Two commands in one frame: only the second counts (from 1020 up to 1000 is 20 points).
  std::vector<ExecutedScroll> two{down, up};
  ASSERT_EQ(d.step(board(1020), two, 10.0), 1020.0f);
  EXPECT_TRUE(d.active);
  std::vector<ExecutedScroll> none;
  EXPECT_FLOAT_EQ(*d.step(board(1020), none, 10.14), 1005);  // p = 0.5: p(2 - p) = 0.75 of the way
  EXPECT_EQ(d.step(board(1005), none, 10.28), 1000.0f);
  EXPECT_FALSE(d.active);
  EXPECT_EQ(d.step(board(1000), none, 10.3), std::nullopt);
  // A target within 0.5 starts nothing.
  std::vector<ExecutedScroll> here{up};
  EXPECT_EQ(d.step(board(0.2f), here, 11), std::nullopt);
  // The user scrolls during the animation: it stops at once and the hand scroll stays.
  std::vector<ExecutedScroll> one{down};
  const auto first = d.step(board(0), one, 12.0);
  ASSERT_TRUE(first);
  const auto second = d.step(board(*first), none, 12.1);
  ASSERT_TRUE(second);
  EXPECT_EQ(d.step(board(*second + 40), none, 12.2), std::nullopt);
  EXPECT_FALSE(d.active);
}

TEST(ScrollDriver, ReachesItsTargetOnABoardThatKeepsWholePixels) {
  // Frame by frame, 16 ms apart, the board taking each offset cut to a whole pixel as its window
  // does: the eased offsets are whole, so none reads as the user's own scroll.
  ScrollDriver d;
  std::vector<ExecutedScroll> one{{NavAction::PageDown, 0.3f}}, none;
  float offset = 0;
  BoardGeometry g{{101.5f, 1200}, offset, 700, 3600};
  std::optional<float> to = d.step(g, one, 5.0);
  for (double t = 5.016; to; t += 0.016) {
    offset = std::floor(*to);
    g.offset = offset;
    to = d.step(g, none, t);
    if (d.active) {
      ASSERT_TRUE(to);
      EXPECT_EQ(*to, std::round(*to));
    }
  }
  EXPECT_EQ(offset, 101);
}

TEST(ViewfinderAnimation, BrightensWithSpeedAndFadesOverFiveSeconds) {
  ViewfinderAnimation a;
  EXPECT_EQ(a.update(0.0, 0, 0), 0.0f);
  // 100 points in 0.1 s: 1000 points a second, full level at once (nothing to smooth from).
  EXPECT_FLOAT_EQ(a.update(0.1, 0, 100), 1.0f);
  // The same frame again reads the same level; nothing is stored.
  EXPECT_FLOAT_EQ(a.update(0.1, 0, 100), 1.0f);
  // 5 points a second is at rest: the fade from the peak, quadratic over 5 s.
  EXPECT_FLOAT_EQ(a.update(2.6, 0, 100), 0.25f);
  EXPECT_FLOAT_EQ(a.update(2.6, 0, 100), 0.25f);
  EXPECT_FLOAT_EQ(a.update(6.0, 0, 100), 0.0f);
  EXPECT_FLOAT_EQ(a.update(6.0, 0, 100), 0.0f);
  // A slow move: 60 points a second smooths towards (60 - 10) / 790 * 0.75 + 0.25.
  ViewfinderAnimation slow;
  slow.update(0.0, 0, 0);
  EXPECT_NEAR(slow.update(1.0, 0, 60), 50.0f / 790.0f * 0.75f + 0.25f, 1e-6);
  // Never moved fast: a second call of the frame is 0.
  ViewfinderAnimation still;
  still.update(0.0, 0, 0);
  EXPECT_EQ(still.update(0.0, 0, 0), 0.0f);
}

}  // namespace
}  // namespace client::hands_free::viewport
