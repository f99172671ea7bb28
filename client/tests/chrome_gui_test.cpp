#include <gtest/gtest.h>

#include "client/src/chrome/gui.hpp"
#include "client/src/chrome/paint.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::chrome {
namespace {

using theme::testing::Harness;

Key tool_key(std::string_view tool, bool selected = false, bool enabled = true) {
  const RailFace& f = rail_face(tool);
  return Key{f.face, tool_key_name(tool), std::string(f.label), std::string(f.key_letter), std::string(f.hint), 36,
             selected, enabled};
}

ImVec2 centre(Rect r) { return {r.center().x, r.center().y}; }

TEST(ChromeGui, RailIslandRecordsItsKeysAndCoversTheBoard) {
  Harness h;
  ChromeRegistry reg;
  std::vector<KeyResult> results;
  auto body = [&] {
    begin_frame(reg);
    results.clear();
    show_island(reg, "tool_rail", Pivot::LeftCenter, {12, 400}, 1, AppTheme::SonataGold, [&] {
      for (auto t : {"MagicPen", "Pen", "Highlighter"}) results.push_back(show_key(reg, tool_key(t, t == std::string("Pen")), AppTheme::SonataGold));
      results.push_back(show_key(reg, tool_key("Text", false, false), AppTheme::SonataGold));
    });
  };
  for (int i = 0; i < 3; ++i) h.frame(body);  // the island takes its size from the frames before
  const auto rail = rect_of(reg, "tool_rail");
  ASSERT_TRUE(rail);
  EXPECT_FLOAT_EQ(rail->min.x, 12);
  EXPECT_NEAR(rail->center().y, 400, 0.5);
  EXPECT_NEAR(rail->width(), 36 + 2 * kIslandPadding, 0.5);
  EXPECT_NEAR(rail->height(), 4 * 36 + 3 * 2 + 2 * kIslandPadding, 0.5);
  const auto pen = rect_of(reg, "tool:Pen");
  ASSERT_TRUE(pen);
  EXPECT_TRUE(covers(reg, pen->center()));
  EXPECT_FALSE(covers(reg, {600, 400}));
  EXPECT_FALSE(covers(reg, {rail->max.x + 1, rail->center().y}));

  // A click on the pencil's key reports once; the disabled key never does.
  int pen_clicks = 0, text_clicks = 0;
  auto count = [&] {
    body();
    pen_clicks += results[1].clicked;
    text_clicks += results[3].clicked;
  };
  h.click(centre(*pen), count);
  h.click(centre(*rect_of(reg, "tool:Text")), count);
  EXPECT_EQ(pen_clicks, 1);
  EXPECT_EQ(text_clicks, 0);
}

TEST(ChromeGui, TimelineBarActsOnItsKeysAndSlider) {
  Harness h;
  ChromeRegistry reg;
  const TimelineIndexView idx = TimelineIndexView::of({{"Pen stroke", 1000}, {"Comment", 2000}, {"Text", 3000}});
  TimelineBarInput in{Rect{{0, 20}, {1280, 800}}, &idx, std::nullopt, false, 0};
  TimelineBarAction last;
  auto body = [&] {
    begin_frame(reg);
    const auto a = show_timeline_bar(reg, in, AppTheme::Nocturn);
    if (a.kind != TimelineBarAction::Kind::None) last = a;
  };
  for (int i = 0; i < 3; ++i) h.frame(body);
  const auto bar = rect_of(reg, "timeline_bar");
  ASSERT_TRUE(bar);
  EXPECT_NEAR(bar->center().x, 640, 0.5);
  EXPECT_NEAR(bar->max.y, 788, 0.5);
  const auto slider = rect_of(reg, "timeline_slider");
  ASSERT_TRUE(slider);
  EXPECT_FLOAT_EQ(slider->width(), 220);
  h.click({slider->min.x + 2, slider->center().y}, body);
  EXPECT_EQ(last.kind, TimelineBarAction::Kind::Scrub);
  EXPECT_EQ(last.count, 0u);
  last = {};
  h.click(centre(*rect_of(reg, "timeline_present")), body);  // disabled at the live present
  EXPECT_EQ(last.kind, TimelineBarAction::Kind::None);
  h.click(centre(*rect_of(reg, "timeline_back")), body);
  EXPECT_EQ(last.kind, TimelineBarAction::Kind::Back);
  h.click(centre(*rect_of(reg, "timeline_speed")), body);
  EXPECT_EQ(last.kind, TimelineBarAction::Kind::Speed);
  h.click(centre(*rect_of(reg, "timeline_close")), body);
  EXPECT_EQ(last.kind, TimelineBarAction::Kind::Close);
}

TEST(ChromePaint, KeyShapesForLitHoveredAndDisabledKeys) {
  const Rect r{{0, 0}, {36, 36}};
  auto has = [](const theme::Shapes& s, auto pred) { return std::any_of(s.begin(), s.end(), pred); };
  const auto lit = key_shapes(tool_key("LhStamp", true), r, false, 0, AppTheme::DarkRosewood);
  EXPECT_TRUE(has(lit, [](auto& s) { return std::holds_alternative<theme::ShadowShape>(s); }));
  const auto text = std::find_if(lit.begin(), lit.end(), [](auto& s) { return std::holds_alternative<theme::TextShape>(s); });
  ASSERT_NE(text, lit.end());
  EXPECT_FLOAT_EQ(std::get<theme::TextShape>(*text).size, 16.2f);
  EXPECT_EQ(std::get<theme::TextShape>(*text).color, kDarkInk);
  EXPECT_EQ(std::get<theme::TextShape>(*text).text, "1");
  const auto rest = key_shapes(tool_key("LhStamp"), r, false, 0, AppTheme::SonataGold);
  EXPECT_EQ(rest.size(), 1u);  // the face alone
  const auto off = key_shapes(tool_key("LhStamp", false, false), r, false, 1, AppTheme::SonataGold);
  EXPECT_EQ(off.size(), 1u);  // a disabled key does not light on hover
  EXPECT_EQ(std::get<theme::TextShape>(off[0]).color, theme::rgb(0x7D, 0x6D, 0x5C));
  const auto slider = slider_shapes(Rect::from_size({0, 0}, kSliderSize), 80, 10, false, AppTheme::SonataGold);
  EXPECT_EQ(std::count_if(slider.begin(), slider.end(), [](auto& s) { return std::holds_alternative<theme::LineShape>(s); }),
            2 + 81);
  EXPECT_EQ(grip_shapes(Rect{{0, 0}, {36, 8}}, 0, AppTheme::Spruce).size(), 6u);
}

}  // namespace
}  // namespace client::chrome
