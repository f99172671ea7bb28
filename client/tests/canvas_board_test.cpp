#include <gtest/gtest.h>

#include "client/src/canvas/board.hpp"

using namespace client::canvas;
using platform::shell::Key;
using platform::shell::KeyEvent;
using platform::shell::Modifiers;

namespace {

const client::geometry::PageSize kLetter{612, 792};

BoardLayoutInput column(std::span<const client::geometry::PageSize> sizes, std::size_t count, float visible_width) {
  BoardLayoutInput in;
  in.page_sizes = sizes;
  in.page_count = count;
  in.visible_width = visible_width;
  return in;
}

}  // namespace

TEST(CanvasBoardLayout, ColumnCentresPagesAndSpacesThemThreePoints) {
  const std::vector<client::geometry::PageSize> sizes{kLetter, {400, 300}};
  auto in = column(sizes, 2, 1000);
  in.zoom = 0.5f;
  in.content_origin = {10, 20};
  in.top_margin = 68;
  in.bottom_margin = 5;
  const BoardLayout l = layout_board(in);
  ASSERT_EQ(l.page_rects.size(), 2u);
  EXPECT_EQ(l.page_rects[0], (Rect{{10 + (1000 - 306) / 2.0f, 88}, {10 + (1000 + 306) / 2.0f, 88 + 396}}));
  EXPECT_EQ(l.page_rects[1], (Rect{{10 + 400, 88 + 396 + 3}, {10 + 600, 88 + 396 + 3 + 150}}));
  EXPECT_EQ(l.content_size, (Vec2{1000, 68 + 396 + 3 + 150 + 5}));
}

TEST(CanvasBoardLayout, UnreportedPagesAreEmptyAndWidePagesStartAtTheLeft) {
  const std::vector<client::geometry::PageSize> sizes{{2000, 100}};
  const BoardLayout l = layout_board(column(sizes, 3, 800));  // two pages not reported yet
  EXPECT_EQ(l.page_rects[0], (Rect{{0, 0}, {2000, 100}}));
  // A page of no size is centred in the visible width, not in the widest page's.
  EXPECT_EQ(l.page_rects[1], (Rect{{400, 103}, {400, 103}}));
  EXPECT_EQ(l.page_rects[2], (Rect{{400, 106}, {400, 106}}));
  EXPECT_EQ(l.content_size, (Vec2{2000, 106}));
}

TEST(CanvasBoardLayout, SpreadsWithAndWithoutCover) {
  const std::vector<client::geometry::PageSize> sizes{{100, 200}, {100, 150}, {120, 200}, {100, 200}};
  // One page without cover: the page on the left of a row with an empty slot as wide.
  {
    auto in = column(sizes, 1, 500);
    in.view = {PageViewMode::TwoPage, false};
    const BoardLayout l = layout_board(in);
    const float row_left = (500 - (100 + 12 + 100)) / 2.0f;
    EXPECT_EQ(l.page_rects, (std::vector<Rect>{{{row_left, 0}, {row_left + 100, 200}}}));
    EXPECT_EQ(l.content_size.y, 200);
  }
  // Four pages with cover: rows (0), (1, 2), (3); a shorter page stands at the top of its row.
  {
    auto in = column(sizes, 4, 500);
    in.view = {PageViewMode::TwoPage, true};
    const BoardLayout l = layout_board(in);
    const float r0 = (500 - 212) / 2.0f, r1 = (500 - 232) / 2.0f;
    EXPECT_EQ(l.page_rects[0], (Rect{{r0, 0}, {r0 + 100, 200}}));
    EXPECT_EQ(l.page_rects[1], (Rect{{r1, 203}, {r1 + 100, 353}}));
    EXPECT_EQ(l.page_rects[2], (Rect{{r1 + 112, 203}, {r1 + 232, 403}}));
    EXPECT_EQ(l.page_rects[3], (Rect{{r0, 406}, {r0 + 100, 606}}));
    EXPECT_EQ(l.page_rects[2].min.x - l.page_rects[1].max.x, kSpreadGap);
  }
  // Book lays the pages out in a column like Single.
  {
    auto in = column(sizes, 4, 500);
    in.view = {PageViewMode::Book, true};
    EXPECT_EQ(layout_board(in).page_rects[1].min.y, 203);
  }
}

TEST(CanvasBoardLayout, CropAndTurnChangeTheDisplayedSize) {
  const std::optional<client::geometry::PageSize> size = kLetter;
  EXPECT_EQ(displayed_page_size(size, client::geometry::DocumentCrop{}).width, 612);
  EXPECT_EQ(displayed_page_size(std::nullopt, client::geometry::DocumentCrop{}).height, 0);
  client::geometry::DocumentCrop turned;
  turned.rotation_degrees = 90;
  const client::geometry::PageSize t = displayed_page_size(size, turned);
  EXPECT_EQ(t.width, 792);
  EXPECT_NEAR(t.height, 612, 0.01);
  client::geometry::DocumentCrop half{0, 0, 1, 0.5f, 0};
  const client::geometry::PageSize h = displayed_page_size(size, half);
  EXPECT_EQ(h.width, 612);
  EXPECT_NEAR(h.height, 396, 0.01);
}

TEST(CanvasBoardLayout, FullPageRectangleOfACroppedPage) {
  const client::geometry::DocumentCrop crop{0.25f, 0.5f, 0.75f, 1.0f, 0};
  const Rect page{{100, 100}, {200, 300}};
  const Rect full = full_page_rect(page, crop);
  EXPECT_EQ(full, (Rect{{50, -100}, {250, 300}}));
  EXPECT_EQ(page_point_to_screen(full, client::geometry::NormPoint{0.25f, 0.5f}), page.min);
  EXPECT_EQ(page_point_to_screen(full, client::geometry::NormPoint{0.75f, 1.0f}), page.max);
}

TEST(CanvasBoardVisibility, BestVisibleVisibleAndCurrent) {
  const std::vector<Rect> rects{{{0, 0}, {100, 100}}, {{0, 103}, {100, 203}}, {{0, 206}, {100, 306}}};
  const Rect visible{{0, 100}, {100, 206}};  // touches pages 0 and 2, shows page 1 whole
  EXPECT_EQ(visible_pages(rects, visible), (std::vector<std::size_t>{0, 1, 2}));
  const BestVisible best = best_visible_page(rects, visible, 0);
  EXPECT_EQ(best.page, 1u);
  EXPECT_EQ(best.area, 100 * 100);
  EXPECT_EQ(next_current_page(0, false, best), 1u);
  EXPECT_EQ(next_current_page(0, true, best), 0u);  // a pending request keeps the page
  // Ties keep the earlier page; nothing visible keeps the current page.
  EXPECT_EQ(best_visible_page(rects, Rect{{0, 1.5f}, {100, 201.5f}}, 2).page, 0u);
  const BestVisible none = best_visible_page(rects, Rect{{500, 0}, {600, 100}}, 2);
  EXPECT_EQ(next_current_page(2, false, none), 2u);
  EXPECT_TRUE(visible_pages(rects, Rect{{500, 0}, {600, 100}}).empty());
}

TEST(CanvasBoardVisibility, ViewChangeAsksToKeepTheCurrentPage) {
  const BoardView single{PageViewMode::Single, false}, two{PageViewMode::TwoPage, false};
  EXPECT_EQ(view_change_scroll_request(single, two, 4, false), 4u);
  EXPECT_EQ(view_change_scroll_request(two, BoardView{PageViewMode::TwoPage, true}, 4, false), 4u);
  EXPECT_EQ(view_change_scroll_request(two, two, 4, false), std::nullopt);
  EXPECT_EQ(view_change_scroll_request(single, two, 4, true), std::nullopt);
}

TEST(CanvasBoardScroll, ScrollToPageSettles) {
  // Far below: scroll up to it and remember where it stood.
  auto s = scroll_to_page_step(3, 900, 100, false, std::nullopt);
  EXPECT_EQ(s.scroll_by, 800);
  EXPECT_FALSE(s.settled);
  EXPECT_EQ(s.memory, (SettleMemory{3, 900}));
  // Aligned within a point.
  EXPECT_TRUE(scroll_to_page_step(3, 100.8f, 100, false, s.memory).settled);
  // The last page of a short document cannot reach the top: it settles once it stops moving.
  s = scroll_to_page_step(3, 400, 100, false, SettleMemory{3, 420});
  EXPECT_FALSE(s.settled);
  s = scroll_to_page_step(3, 400.3f, 100, false, s.memory);
  EXPECT_TRUE(s.settled);
  EXPECT_EQ(s.memory, std::nullopt);
  // The memory of another page does not count.
  EXPECT_FALSE(scroll_to_page_step(3, 400, 100, false, SettleMemory{2, 400}).settled);
  // Above the top and the best visible page so far.
  EXPECT_TRUE(scroll_to_page_step(3, 50, 100, true, std::nullopt).settled);
  EXPECT_FALSE(scroll_to_page_step(3, 50, 100, false, std::nullopt).settled);
}

// A score opened with the option and tip bars over the board's top: the request for its first page
// leaves the page where the clearance put it, below the bars, and a later page is brought to the
// bars' lower edge rather than under them.
TEST(CanvasBoardScroll, RequestedPageStandsBelowTheBarsOverTheBoard) {
  const std::vector<client::geometry::PageSize> sizes{{200, 300}, {200, 300}, {200, 300}};
  struct Case {
    std::size_t page;
    float clearance, offset;
  } cases[] = {{0, 102, 0}, {0, 0, 0}, {1, 102, 303}, {1, 0, 303}};
  for (const auto& c : cases) {
    BoardLayoutInput in;
    in.page_sizes = sizes;
    in.page_count = 3;
    in.visible_width = 400;
    in.top_margin = c.clearance;
    const float viewport_h = 400;
    float offset = 0;
    std::optional<std::size_t> request = c.page;
    std::optional<SettleMemory> memory;
    for (int frame = 0; frame < 10 && request; ++frame) {
      in.content_origin = {0, 40 - offset};  // the board starts below a 40-point strip
      const BoardLayout layout = layout_board(in);
      BoardFrameInput f{layout.page_rects, Rect{{0, 40}, {400, 40 + viewport_h}}, 0, request, memory};
      f.top_clearance = c.clearance;
      const auto out = settle_board_frame(f);
      request = out.scroll_request;
      memory = out.memory;
      offset = std::clamp(offset + out.scroll_by, 0.0f, max_scroll_offset(layout.content_size.y, viewport_h));
    }
    EXPECT_FALSE(request) << c.page << " " << c.clearance;
    EXPECT_FLOAT_EQ(offset, c.offset) << c.page << " " << c.clearance;
  }
}

TEST(CanvasBoardScroll, SpreadPagesForBroadcastAndDwell) {
  struct Case {
    std::size_t page;
    BoardView view;
    std::size_t lead, dwell;
  };
  const Case cases[] = {
      {2, {PageViewMode::TwoPage, true}, 1, 1},  {0, {PageViewMode::TwoPage, true}, 0, 0},
      {3, {PageViewMode::TwoPage, true}, 3, 2},  {3, {PageViewMode::TwoPage, false}, 2, 1},
      {4, {PageViewMode::TwoPage, false}, 4, 2}, {3, {PageViewMode::Single, true}, 3, 3},
      {4, {PageViewMode::Book, false}, 4, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spread_lead_page(c.page, c.view), c.lead) << c.page;
    EXPECT_EQ(dwell_page(c.page, c.view), c.dwell) << c.page;
  }
}

TEST(CanvasBoardScroll, TopClearance) {
  struct Case {
    ClearanceInput in;
    float want;
  };
  const Case cases[] = {
      {{true, false, true, false, true}, 0},    {{false, true, true, false, false}, 0},
      {{false, false, true, false, true}, 102}, {{false, false, true, false, false}, 68},
      {{false, false, false, false, true}, 68}, {{false, false, true, true, true}, 0},
      {{false, false, true, true, false}, 0},   {{false, false, false, false, false}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(top_clearance(c.in), c.want);
  // Opening the tip bar under the tool settings bar: 68 → 102, the offset grows by 34.
  EXPECT_EQ(clearance_shift(68.0f, 102, 200, 3000, 800), 234.0f);
  EXPECT_EQ(clearance_shift(std::nullopt, 68, 0, 3000, 800), 68.0f);
  EXPECT_EQ(clearance_shift(102.0f, 0, 50, 3000, 800), 0.0f);   // clamped at the top
  EXPECT_EQ(clearance_shift(0.0f, 102, 100, 850, 800), 50.0f);  // clamped at the bottom
  EXPECT_EQ(clearance_shift(68.0f, 68.4f, 200, 3000, 800), std::nullopt);
}

TEST(CanvasBoardScroll, KeysScrollTheBoard) {
  EXPECT_EQ(line_step(1000), 120);
  EXPECT_EQ(line_step(300), 48);
  EXPECT_FLOAT_EQ(line_step(600), 72);
  const Modifiers none, shift{.shift = true}, ctrl{.ctrl = true, .command = true};
  const std::vector<KeyEvent> keys{
      {Key::ArrowDown, true, false, shift},  // a modifier held: no scroll
      {Key::PageDown, true, false, none},   {Key::ArrowDown, true, false, none},
      {Key::ArrowDown, true, true, none},                                          // auto-repeat counts
      {Key::ArrowUp, true, false, none},    {Key::ArrowDown, false, false, none},  // a release does not
      {Key::PageUp, true, false, ctrl},
  };
  EXPECT_FLOAT_EQ(key_scroll_delta(keys, 1000, false), 850 + 120);
  EXPECT_EQ(key_scroll_delta(keys, 1000, true), 0);
  EXPECT_EQ(key_scroll_delta(std::span(keys).first(1), 1000, false), 0);

  EXPECT_EQ(scrolled_offset(100, 970, 2000, 800), 1070.0f);
  EXPECT_EQ(scrolled_offset(100, 5000, 2000, 800), 1200.0f);
  EXPECT_EQ(scrolled_offset(0, -50, 2000, 800), std::nullopt);  // already at the top
  EXPECT_EQ(scrolled_offset(0, 50, 500, 800), std::nullopt);    // content shorter than the board
  EXPECT_EQ(scrolled_offset(100, 0, 2000, 800), std::nullopt);
}

TEST(CanvasBoardScroll, GeometryForTheScrollDriverAndTheChrome) {
  const std::vector<Rect> rects{{{0, 50}, {100, 150}}, {{112, 50.3f}, {212, 150}}, {{0, 153}, {100, 253}}};
  EXPECT_EQ(board_position({5, 40}, rects), (Vec2{5, -10}));
  EXPECT_EQ(board_position({5, 40}, {}), (Vec2{5, 40}));
}

TEST(CanvasBoardScroll, ViewfinderPadKeepsThePagesStill) {
  ViewfinderPad pad;
  EXPECT_EQ(pad.update(0), 0);     // first pad, nothing to move
  EXPECT_EQ(pad.update(1.2f), 0);  // a wobble under 1.5 points is not taken
  EXPECT_EQ(pad.pad(), 0);
  EXPECT_EQ(pad.update(40), 40);  // the pad grows: the content scrolls by as much
  EXPECT_EQ(pad.update(40), 0);
  EXPECT_EQ(pad.update(10), -30);
  const BoardMargins m = board_margins(pad.pad(), 68);
  EXPECT_EQ(m.top, 78);
  EXPECT_EQ(m.bottom, 10);
}

TEST(CanvasBoardPlaceholder, SpinnerAndLabel) {
  const PlaceholderLayout p = placeholder_layout(Rect{{100, 50}, {500, 550}});
  EXPECT_EQ(p.spinner, (Rect{{289, 250}, {311, 272}}));
  EXPECT_EQ(p.label_top, 280);
}

// Frames of a board 500 points high over a document of three pages 300 high, where the last page
// cannot reach the top: the request settles once the page stops moving, then the current page
// follows the best-visible page again.
TEST(CanvasBoardScroll, RequestToTheLastPageOfAShortDocumentSettlesOverFrames) {
  const std::vector<client::geometry::PageSize> sizes{{200, 300}, {200, 300}, {200, 300}};
  BoardLayoutInput in;
  in.page_sizes = sizes;
  in.page_count = 3;
  in.visible_width = 400;
  const float viewport_h = 500;
  float offset = 0;
  std::optional<std::size_t> request = 2;
  std::optional<SettleMemory> memory;
  std::size_t current = 0;
  int frames = 0;
  std::vector<std::size_t> currents;
  while (request && frames < 10) {
    ++frames;
    in.content_origin = {0, -offset};
    const BoardLayout layout = layout_board(in);
    const auto out = settle_board_frame({layout.page_rects, Rect{{0, 0}, {400, viewport_h}}, current, request, memory});
    request = out.scroll_request;
    memory = out.memory;
    current = out.current;
    currents.push_back(current);
    // The scroll area jumps to the target in the next frame, within the content.
    offset = std::clamp(offset + out.scroll_by, 0.0f, max_scroll_offset(layout.content_size.y, viewport_h));
  }
  EXPECT_EQ(frames, 3);  // scroll, see it stand still, settle
  EXPECT_EQ(offset, 906 - 500);
  // Kept while the request was pending; the frame that settles it takes the best-visible page.
  EXPECT_EQ(currents, (std::vector<std::size_t>{0, 0, 2}));
  in.content_origin = {0, -offset};
  const BoardLayout layout = layout_board(in);
  const auto after = settle_board_frame({layout.page_rects, Rect{{0, 0}, {400, viewport_h}}, 0, {}, {}});
  EXPECT_EQ(after.current, 2u);
  EXPECT_EQ(after.scroll_by, 0);
  EXPECT_EQ(after.visible_pages, (std::vector<std::size_t>{1, 2}));
}
