#include <gtest/gtest.h>

#include "client/src/app/pedal_step.hpp"

namespace client::app::pedal {
namespace {

PedalPages two_pages(std::size_t current, bool cover, std::size_t count = 6) {
  PedalPages p;
  p.current = current;
  p.page_count = count;
  p.view = canvas::BoardView{canvas::PageViewMode::TwoPage, cover};
  return p;
}

// Half pages in spreads: the pedal walks the pages of the spread shown and turns the spread only
// when it leaves it. With the cover alone the spreads are {0}, {1, 2}, {3, 4}, {5}.
TEST(PedalActions, HalfPagesWalkTheSpreadThenTurnIt) {
  struct Step {
    PedalAction action;
    std::size_t pedal_page;
    std::size_t current;
    bool turned;
  };
  struct Case {
    const char* name;
    bool cover;
    std::size_t start;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"without cover",
       false,
       0,
       {{PedalAction::NextHalfPage, 1, 0, false},
        {PedalAction::NextHalfPage, 2, 2, true},
        {PedalAction::PreviousHalfPage, 1, 1, true}}},
      {"with cover",
       true,
       0,
       {{PedalAction::NextHalfPage, 1, 1, true},
        {PedalAction::NextHalfPage, 2, 1, false},
        {PedalAction::NextHalfPage, 3, 3, true},
        {PedalAction::PreviousHalfPage, 2, 2, true}}},
      {"clamped at the end", true, 5, {{PedalAction::NextHalfPage, 5, 5, false}}},
  };
  for (const Case& c : cases) {
    PedalPages p = two_pages(c.start, c.cover);
    for (const Step& s : c.steps) {
      p.scroll_request.reset();
      apply_action(p, s.action, true, 100);
      EXPECT_EQ(pedal_page(p), s.pedal_page) << c.name;
      EXPECT_EQ(p.current, s.current) << c.name;
      EXPECT_EQ(p.scroll_request.has_value(), s.turned) << c.name;
      ASSERT_TRUE(p.flash.has_value());
      EXPECT_EQ(p.flash->page, s.pedal_page) << c.name;
      EXPECT_EQ(p.flash->forward, s.action == PedalAction::NextHalfPage) << c.name;
    }
  }
}

TEST(PedalActions, SinglePagesScrollByHalfTheBoardAndWholePagesTurn) {
  PedalPages p;
  p.page_count = 4;
  apply_action(p, PedalAction::NextHalfPage, false, 0);
  apply_action(p, PedalAction::NextHalfPage, false, 0);
  apply_action(p, PedalAction::PreviousHalfPage, false, 0);
  EXPECT_FLOAT_EQ(p.pending_scroll, 0.5f);
  EXPECT_FALSE(p.flash.has_value()) << "no flash without visual feedback";
  apply_action(p, PedalAction::LastPage, true, 0);
  EXPECT_EQ(p.current, 3u);
  EXPECT_EQ(p.scroll_request, std::optional<std::size_t>(3));
  EXPECT_TRUE(p.flash->forward);
  apply_action(p, PedalAction::PreviousPage, true, 0);
  EXPECT_EQ(p.current, 2u);
  EXPECT_FALSE(p.flash->forward);
  apply_action(p, PedalAction::FirstPage, true, 0);
  EXPECT_EQ(p.current, 0u);
  p.flash.reset();
  apply_action(p, PedalAction::ToggleMetronome, true, 0);
  EXPECT_FALSE(p.flash.has_value());
}

TEST(PedalActions, FlashEndsAfterSixHundredMilliseconds) {
  struct Case {
    std::uint64_t after;
    bool shows;
  };
  for (const Case c : {Case{250, true}, Case{425, true}, Case{600, true}, Case{601, false}}) {
    PedalPages p;
    p.page_count = 2;
    apply_action(p, PedalAction::NextPage, true, 1000);
    EXPECT_EQ(tick_flash(p, 1000 + c.after), c.shows) << c.after;
    EXPECT_EQ(p.flash.has_value(), c.shows) << c.after;
  }
}

}  // namespace
}  // namespace client::app::pedal
