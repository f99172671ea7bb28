#include <gtest/gtest.h>

#include "client/src/ui/chrome/favorites_rail.hpp"
#include "client/src/ui/chrome/paint.hpp"
#include "client/src/ui/chrome/grip.hpp"

namespace client::ui::chrome {
namespace {

// "U" stands for an id another client wrote; this one does not know it.
const KnownTool kKnown = [](std::string_view id) { return id != "U" && id != "V"; };

TEST(Favorites, UnknownIdsKeepTheirPlaceThroughMoves) {
  struct Case {
    std::vector<std::string> ids;
    std::size_t from, to;
    std::vector<std::string> after;
    bool changed;
  };
  for (const Case& c : std::vector<Case>{
           {{"A", "U", "B"}, 0, 1, {"U", "B", "A"}, true},
           {{"a", "b", "c"}, 1, 2, {"a", "c", "b"}, true},  // second onto third: below it
           {{"a", "b", "c"}, 1, 0, {"b", "a", "c"}, true},  // second onto first: above it
           {{"a", "U", "b", "V", "c"}, 2, 0, {"c", "a", "U", "b", "V"}, true},
           {{"a", "b"}, 0, 0, {"a", "b"}, true},  // in range: put back where it was
           {{"a", "b"}, 0, 2, {"a", "b"}, false},  // outside the visible list
           {{"U", "a"}, 1, 0, {"U", "a"}, false},
       }) {
    FavoriteTools f{c.ids};
    EXPECT_EQ(f.move_visible(c.from, c.to, kKnown), c.changed);
    EXPECT_EQ(f.ids, c.after);
  }
  FavoriteTools f{{"A", "U", "B"}};
  EXPECT_EQ(f.visible(kKnown), (std::vector<std::string>{"A", "B"}));
}

// The whole list's own moves and removal: positions past the end refuse, a removal takes every
// copy of the id (a list another client wrote may hold one twice).
TEST(Favorites, MoveItemAndRemoveEveryCopy) {
  FavoriteTools f{{"a", "U", "b", "a"}};
  EXPECT_TRUE(f.remove("a"));
  EXPECT_EQ(f.ids, (std::vector<std::string>{"U", "b"}));
  EXPECT_FALSE(f.remove("a"));
  EXPECT_TRUE(f.move_item(0, 1));
  EXPECT_EQ(f.ids, (std::vector<std::string>{"b", "U"}));
  EXPECT_FALSE(f.move_item(0, 2));
  EXPECT_FALSE(f.move_item(2, 0));
}

TEST(Favorites, AddCapRemoveAndArrangeFrame) {
  FavoriteTools f;
  for (std::size_t i = 0; i < kMaxFavorites; ++i) ASSERT_TRUE(f.add("t" + std::to_string(i)));
  EXPECT_FALSE(f.add("pen"));  // 64 stored: nothing is added
  EXPECT_EQ(f.ids.size(), 64u);
  EXPECT_FALSE(f.add("t3"));
  EXPECT_TRUE(f.remove("t3"));
  EXPECT_FALSE(f.remove("t3"));
  EXPECT_FALSE(f.add("t4"));  // present already
  EXPECT_TRUE(f.add("pen"));

  // A badge click and a drag released in the same frame: the tool goes, nothing moves.
  FavoriteTools g{{"a", "b", "c"}};
  EXPECT_TRUE(apply_arrange(g, kKnown, std::string("b"), std::pair<std::size_t, std::size_t>{0, 2}));
  EXPECT_EQ(g.ids, (std::vector<std::string>{"a", "c"}));
  EXPECT_TRUE(apply_arrange(g, kKnown, std::nullopt, std::pair<std::size_t, std::size_t>{0, 1}));
  EXPECT_EQ(g.ids, (std::vector<std::string>{"c", "a"}));
  EXPECT_FALSE(apply_arrange(g, kKnown, std::nullopt, std::pair<std::size_t, std::size_t>{1, 1}));
  EXPECT_FALSE(apply_arrange(g, kKnown, std::string("zz"), std::nullopt));
}

TEST(Favorites, ShapesAndFlags) {
  const Rect key{{10, 100}, {46, 136}};
  Segment below = insertion_line(key, 0, 2), above = insertion_line(key, 2, 0);
  EXPECT_EQ(below.from, (Vec2{13, 137}));
  EXPECT_EQ(below.to, (Vec2{43, 137}));
  EXPECT_EQ(above.from.y, 99);
  EXPECT_EQ(remove_badge_rect(key), (Rect{{35, 98}, {48, 111}}));
  EXPECT_EQ(remove_badge_hit(key), (Rect{{33, 96}, {50, 113}}));
  EXPECT_FALSE(arrange_enabled(0, false));
  EXPECT_TRUE(arrange_enabled(0, true));
  EXPECT_TRUE(picker_stays_open(true, false, false));
  EXPECT_FALSE(picker_stays_open(true, true, false));
  EXPECT_FALSE(picker_stays_open(true, false, true));
  EXPECT_FLOAT_EQ(picker_list_limit(800, 700), 120);
  EXPECT_FLOAT_EQ(picker_list_limit(800, 100), 420);
  EXPECT_FLOAT_EQ(picker_list_limit(800, 400), 352);
  EXPECT_FLOAT_EQ(add_key_pulse(0, false, true), 0.3f);
  EXPECT_FLOAT_EQ(add_key_pulse(0, true, true), 0);
  EXPECT_FLOAT_EQ(add_key_pulse(0, false, false), 0);
  // The add keys' glow: the favourites' at (0.45·w + 0.55), the notation toolbar's at
  // (0.5·w + 0.5), of 70 in DarkRosewood and 50 elsewhere.
  EXPECT_FLOAT_EQ(add_key_glow_alpha(theme::AppTheme::SonataGold, 0, kFavoritesAddGlow), 27.5f);
  EXPECT_FLOAT_EQ(add_key_glow_alpha(theme::AppTheme::DarkRosewood, 1, kFavoritesAddGlow), 70);
  EXPECT_FLOAT_EQ(add_key_glow_alpha(theme::AppTheme::Nocturn, 0, kNotationAddGlow), 25);
  const theme::Shapes sh = add_key_shapes(Rect{{0, 0}, {34, 34}}, 0, 1, false, kFavoritesAddGlow,
                                          theme::AppTheme::SonataGold);
  ASSERT_FALSE(sh.empty());
  const auto* glow = std::get_if<theme::ShadowShape>(&sh.front());
  ASSERT_TRUE(glow);
  EXPECT_FLOAT_EQ(glow->blur, 18);
  EXPECT_FLOAT_EQ(glow->rounding, 17) << "a round body";
  // The add key's body: its 40-point square inset by a point (38 across), and pressed, that body
  // shrunk to 0.92 about the centre (34.96 across, not the square shrunk first and then inset).
  const Rect square{{100, 200}, {140, 240}};
  EXPECT_EQ(add_key_body(square, false), (Rect{{101, 201}, {139, 239}}));
  const Rect pressed = add_key_body(square, true);
  EXPECT_FLOAT_EQ(pressed.width(), 34.96f);
  EXPECT_FLOAT_EQ(pressed.height(), 34.96f);
  EXPECT_EQ(pressed.center(), square.center());
}

TEST(Favorites, ArrangeIconIsThreeLinesAcrossTheMiddle) {
  theme::Shapes out;
  const Color32 ink = theme::rgb(1, 2, 3);
  favorites_rail::icon_arrange(out, {{10, 20}, {30, 40}}, ink);
  ASSERT_EQ(out.size(), 3u);
  const float ys[] = {26.4f, 30.0f, 33.6f};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto* line = std::get_if<theme::LineShape>(&out[i]);
    ASSERT_TRUE(line) << i;
    EXPECT_FLOAT_EQ(line->a.x, 14);
    EXPECT_FLOAT_EQ(line->b.x, 26);
    EXPECT_FLOAT_EQ(line->a.y, ys[i]);
    EXPECT_FLOAT_EQ(line->b.y, ys[i]);
    EXPECT_FLOAT_EQ(line->stroke.width, 1.8f);  // 9 % of 20
    EXPECT_EQ(line->stroke.color, ink);
  }
  // A small box keeps the lines 1.4 wide.
  out.clear();
  favorites_rail::icon_arrange(out, {{0, 0}, {10, 10}}, ink);
  EXPECT_FLOAT_EQ(std::get<theme::LineShape>(out[0]).stroke.width, 1.4f);
}

TEST(Grip, DotsGrowAndTakeTheActiveColour) {
  const Rect r{{0, 0}, {36, 8}};
  const GripDots rest = grip_dots(r, 0, theme::AppTheme::SonataGold);
  EXPECT_FLOAT_EQ(rest.radius, 1.4f);
  EXPECT_EQ(rest.color, theme::rgb(0x63, 0x55, 0x46));
  EXPECT_EQ(rest.centers[0], (Vec2{13, 1.5f}));
  EXPECT_EQ(rest.centers[5], (Vec2{23, 6.5f}));
  const GripDots lit = grip_dots(r, 1.5f, theme::AppTheme::Nocturn);  // clamped to 1
  EXPECT_FLOAT_EQ(lit.radius, 1.7f);
  EXPECT_EQ(lit.color, theme::rgb(0x1C, 0x69, 0xC4));
  EXPECT_EQ(grip_dots(r, 0.5f, theme::AppTheme::DarkRosewood).color, theme::rgb(0xB4, 0x97, 0x70));
}

}  // namespace
}  // namespace client::ui::chrome
