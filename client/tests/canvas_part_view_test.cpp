#include <gtest/gtest.h>

#include "client/src/canvas/part_view.hpp"

namespace client::canvas::part_view {
namespace {

std::vector<std::optional<PageDims>> pages(std::size_t n) {
  return std::vector<std::optional<PageDims>>(n, PageDims{600, 600, 800});
}

// A drawn band is its slot, its rectangle on screen, the full-page rectangle that maps the page's
// normalised points for it, and its page, in that order and nothing more.
TEST(CanvasPartView, ADrawnBandIsItsSlotBandFullPageAndPage) {
  const DrawnBand d{Rect{{0, 1}, {2, 3}}, Rect{{4, 5}, {6, 7}}, Rect{{8, 9}, {10, 11}}, 12};
  const auto& [slot, band, full_page, page] = d;
  EXPECT_EQ(slot.min.y, 1);
  EXPECT_EQ(band.min.x, 4);
  EXPECT_EQ(full_page.max.y, 11);
  EXPECT_EQ(page, 12u);
}

// One part of a 3-page score: its bands one under the other, a gap of gap factor × band width
// before the first band and after each.
TEST(CanvasPartView, BandsOneUnderTheOther) {
  Plan plan;
  plan.gap_factor = 0.05f;
  for (std::uint16_t p = 0; p < 3; ++p) plan.bands.push_back({p, geometry::NormRect{0, 0.1f, 1, 0.3f}, std::nullopt});
  plan.bands.push_back({7, geometry::NormRect{0, 0, 1, 1}, std::nullopt});  // past the page count: skipped
  auto dims = pages(4);
  dims[3].reset();
  plan.bands.push_back({3, geometry::NormRect{0, 0, 1, 1}, std::nullopt});  // no size: skipped
  const Layout l = layout(plan, dims, geometry::Rotation{0}, 1, {10, 0});
  ASSERT_EQ(l.bands.size(), 3u);
  const float band_h = 600 * 0.2f * 800 / 600;
  for (std::size_t i = 0; i < 3; ++i) {
    const float top = 30 + float(i) * (band_h + 30);
    EXPECT_NEAR(l.bands[i].band.min.y, top, 1e-3) << i;
    EXPECT_NEAR(l.bands[i].band.height(), band_h, 1e-3) << i;
    EXPECT_NEAR(l.bands[i].slot.max.y, top + band_h + 30, 1e-3) << i;
    EXPECT_EQ(l.bands[i].page, i);
    // The crop's corners of the page land on the band's corners.
    const Rect& f = l.bands[i].full_page;
    EXPECT_NEAR(f.min.y + 0.1f * f.height(), l.bands[i].band.min.y, 1e-3);
    EXPECT_NEAR(f.min.y + 0.3f * f.height(), l.bands[i].band.max.y, 1e-3);
    EXPECT_NEAR(f.width(), 600, 1e-3);
  }
  EXPECT_NEAR(l.height, 30 + 3 * (band_h + 30), 1e-3);
  ASSERT_EQ(l.page_rects.size(), 4u);
  EXPECT_EQ(l.page_rects[1], l.bands[1].slot);
  EXPECT_EQ(l.page_rects[3].height(), 0);
  EXPECT_NEAR(l.page_rects[3].min.y, l.bands[2].slot.max.y, 1e-3);
  EXPECT_EQ(l.page_rects[3].min.x, 10);
  // Go to page 2 (index 1): its first band at the top; past the last band nothing scrolls.
  EXPECT_NEAR(scroll_to_page(l, 1, 100).value_or(-1), l.bands[1].slot.min.y - 100, 1e-3);
  EXPECT_FALSE(scroll_to_page(l, 3, 0));
  EXPECT_EQ(band_nearest(l.bands, l.bands[2].band.center().y + 1), &l.bands[2]);
  EXPECT_EQ(band_nearest(l.bands, 0), &l.bands[0]);
}

TEST(CanvasPartView, TurnedPagesAndLeadingCrops) {
  Plan plan;
  plan.bands.push_back({0, geometry::NormRect{0.1f, 0.2f, 0.5f, 0.9f}, geometry::NormRect{0.1f, 0.1f, 0.5f, 0.2f}});
  const std::vector<std::optional<PageDims>> dims = {PageDims{800, 800, 600}};
  const Layout l = layout(plan, dims, geometry::Rotation{1}, 0.5f, {0, 0});
  // One drawn band, led by its crop: the band's slot starts where its leading crop does.
  ASSERT_EQ(l.bands.size(), 1u);
  ASSERT_EQ(l.leads.size(), 1u);
  EXPECT_EQ(l.leads[0].band.max.y, l.bands[0].band.min.y);
  EXPECT_EQ(l.bands[0].slot.min.y, l.leads[0].band.min.y);
  EXPECT_EQ(l.page_rects[0], l.bands[0].slot);
  EXPECT_NEAR(l.leads[0].band.width(), 400, 1e-3);
  {
    const DrawnBand& d = l.bands[0];
    const geometry::NormRect t = l.sources[0].crop;
    const Rect& f = d.full_page;
    EXPECT_NEAR(f.min.x + t.left * f.width(), d.band.min.x, 1e-3);
    EXPECT_NEAR(f.min.x + t.right * f.width(), d.band.max.x, 1e-3);
    EXPECT_NEAR(f.min.y + t.top * f.height(), d.band.min.y, 1e-3);
    EXPECT_NEAR(f.min.y + t.bottom * f.height(), d.band.max.y, 1e-3);
    EXPECT_NEAR(d.band.width(), 400, 1e-3);
  }
  EXPECT_NEAR(scroll_to_page(l, 0, 0).value_or(-1), 0, 1e-3) << "the leading crop comes into view with its band";
  // A clockwise quarter turn: the canonical crop (0.1, 0.2)–(0.5, 0.9) shows as (0.1, 0.1)–(0.8, 0.5).
  const geometry::NormRect t = turned(geometry::NormRect{0.1f, 0.2f, 0.5f, 0.9f}, geometry::Rotation{1});
  EXPECT_NEAR(t.left, 0.1f, 1e-6);
  EXPECT_NEAR(t.top, 0.1f, 1e-6);
  EXPECT_NEAR(t.right, 0.8f, 1e-6);
  EXPECT_NEAR(t.bottom, 0.5f, 1e-6);
  // The band keeps the crop's proportions in the turned page: 400 × (0.4 / 0.7) × (600 / 800).
  EXPECT_NEAR(l.bands[0].band.height(), 400 * (0.4f / 0.7f) * 0.75f, 1e-2);
}

// The bands of the chosen parts in a score map: pages by index, one run for chosen bands next to
// one another, a new run after an unchosen band, the first run of a system with markings led by
// its header; nothing of a system without chosen bands or of zero width.
// The band a followed point of a page brings into view: of the page's bands the nearest to the
// point's height (the earlier on a tie); for a page without bands the first band of a later page,
// else the last band.
TEST(CanvasPartView, FollowTarget) {
  Plan plan;
  plan.bands = {{1, geometry::NormRect{0, 0.125f, 1, 0.25f}, std::nullopt},
                {1, geometry::NormRect{0, 0.5f, 1, 0.75f}, std::nullopt},
                {3, geometry::NormRect{0, 0.25f, 1, 0.375f}, std::nullopt},
                {3, geometry::NormRect{0, 0.625f, 1, 0.75f}, std::nullopt}};
  // The same strips as a parts layout, which picks the band to follow.
  shared::score_map::layout::PartLayout strips;
  for (const Band& b : plan.bands) {
    shared::score_map::layout::PartBand s;
    s.page = b.page;
    s.source = b.crop;
    strips.bands.push_back(s);
  }
  struct Case {
    std::size_t page;
    float y;
    std::size_t band;
  };
  const Case cases[] = {
      {1, 0.1875f, 0}, {1, 0.0f, 0}, {1, 0.375f, 0} /* tie: the earlier */, {1, 0.4375f, 1}, {1, 0.95f, 1},
      {3, 0.5f, 2} /* tie */, {3, 0.5625f, 3}, {0, 0.9f, 0}, {2, 0.1f, 2}, {9, 0.5f, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shared::score_map::layout::follow_target(strips, std::uint32_t(c.page), c.y), c.band)
        << c.page << " at " << c.y;
  EXPECT_EQ(shared::score_map::layout::follow_target({}, 0, 0.5f), std::nullopt);
  // The drawn bands name the plan's band they show, one each, a led band included.
  plan.bands[2].lead = geometry::NormRect{0, 0.0f, 1, 0.25f};
  plan.bands.insert(plan.bands.begin(), Band{9, geometry::NormRect{0, 0, 1, 1}, std::nullopt});  // skipped
  const Layout l = layout(plan, pages(4), geometry::Rotation{0}, 1, {0, 0});
  ASSERT_EQ(l.bands.size(), 4u);
  EXPECT_EQ(l.leads.size(), 1u);
  ASSERT_EQ(l.sources.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(l.sources[i].index, i + 1);
}

// Every band is centred across the visible width, each by its own width; a band wider than the
// visible width starts at the strip's left.
TEST(CanvasPartView, EachBandCentredInTheVisibleWidth) {
  Plan plan;
  for (std::uint16_t p = 0; p < 3; ++p) plan.bands.push_back({p, geometry::NormRect{0, 0.1f, 1, 0.3f}, std::nullopt});
  plan.bands[1].lead = geometry::NormRect{0, 0.0f, 1, 0.1f};
  const std::vector<std::optional<PageDims>> dims = {PageDims{600, 600, 800}, PageDims{300, 300, 400},
                                                     PageDims{1200, 1200, 1600}};
  const Layout l = layout(plan, dims, geometry::Rotation{0}, 1, {10, 0}, std::nullopt, 800);
  ASSERT_EQ(l.bands.size(), 3u);
  const float lefts[] = {110, 260, 10};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(l.bands[i].band.min.x, lefts[i], 1e-3) << i;
    EXPECT_NEAR(l.bands[i].slot.min.x, lefts[i], 1e-3) << i;
    EXPECT_NEAR(l.bands[i].full_page.min.x, lefts[i], 1e-3) << i;
  }
  ASSERT_EQ(l.leads.size(), 1u);
  EXPECT_NEAR(l.leads[0].band.min.x, 260, 1e-3);
}

TEST(CanvasPartView, PlanFromTheScoreMap) {
  const std::string map = R"({"version":1,"page_count":2,"instruments":[],"pages":[
    {"index":1,"systems":[{"bounds":{"left":0.1,"top":0.2,"right":0.9,"bottom":0.6},
      "header":{"left":0.1,"top":0.12,"right":0.9,"bottom":0.2},
      "markings":[{"kind":"tempo","rect":{"left":0.1,"top":0.13,"right":0.2,"bottom":0.16}}],
      "bands":[{"instrument_id":1,"top":0.2,"bottom":0.3},{"instrument_id":2,"top":0.3,"bottom":0.4},
               {"instrument_id":3,"top":0.4,"bottom":0.5},{"instrument_id":1,"top":0.5,"bottom":0.6}]}]},
    {"index":0,"systems":[{"bounds":{"left":0.2,"top":0.1,"right":0.8,"bottom":0.3},"markings":[],
      "header":{"left":0.2,"top":0.05,"right":0.8,"bottom":0.1},
      "bands":[{"instrument_id":2,"top":0.1,"bottom":0.2},{"instrument_id":3,"top":0.2,"bottom":0.3}]},
      {"bounds":{"left":0.5,"top":0.5,"right":0.5,"bottom":0.6},"bands":[{"instrument_id":1,"top":0.5,"bottom":0.6}]}]}]})";
  const auto parsed = shared::score_map::read_map(map);
  ASSERT_TRUE(parsed);
  const auto plan = plan_from_layout(shared::score_map::layout::parts_layout(*parsed, {1, 2}, {}, 0));
  EXPECT_EQ(plan.gap_factor, 0.0f);
  struct Expect {
    std::uint16_t page;
    geometry::NormRect crop;
    std::optional<geometry::NormRect> lead;
  };
  const Expect expected[] = {
      {0, {0.2f, 0.1f, 0.8f, 0.2f}, std::nullopt},  // no markings: no header piece
      {1, {0.1f, 0.2f, 0.9f, 0.4f}, geometry::NormRect{0.1f, 0.12f, 0.9f, 0.2f}},
      {1, {0.1f, 0.5f, 0.9f, 0.6f}, std::nullopt},
  };
  ASSERT_EQ(plan.bands.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(plan.bands[i].page, expected[i].page);
    EXPECT_EQ(plan.bands[i].crop, expected[i].crop);
    EXPECT_EQ(plan.bands[i].lead, expected[i].lead);
  }
  EXPECT_TRUE(plan_from_layout(shared::score_map::layout::parts_layout(*parsed, {7}, {}, 0)).bands.empty())
      << "no band of a part the map lacks";
}

}  // namespace
}  // namespace client::canvas::part_view
