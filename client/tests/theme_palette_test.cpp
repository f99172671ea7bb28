/*
 * Pins the colours of the five themes and the colour arithmetic to exact expected values. The
 * palette tests read the `Tokens` that `tokens_for` returns, first by spot checks and then role by
 * role through a table of member pointers. The colour tests feed fixed inputs to the contrast,
 * mixing, scaling and premultiplying functions, mostly with results that can be worked out by
 * hand. No test shares state with another, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <array>

#include "client/src/theme/color.hpp"
#include "client/src/theme/tokens.hpp"

namespace client::theme {
namespace {

TEST(ThemePalette, SpruceSharesSonataGoldAndThemesDiffer) {
  // Compares whole palettes: a colour changed for one of these two themes must change for the
  // other, and in both their columns of the table below.
  EXPECT_EQ(tokens_for(AppTheme::Spruce), tokens_for(AppTheme::SonataGold));
  EXPECT_NE(tokens_for(AppTheme::Nocturn), tokens_for(AppTheme::SonataGold));
  EXPECT_EQ(tokens_for(AppTheme::DarkRosewood).accent, rgb(210, 160, 92));
  EXPECT_EQ(tokens_for(AppTheme::IvoryWhite).accent_wash, rgba(30, 30, 32, 36));
  EXPECT_EQ(tokens_for(AppTheme::Nocturn).inset, rgb(226, 236, 246));
  EXPECT_EQ(tokens_for(AppTheme::SonataGold).danger, rgb(184, 46, 30));
  // The wash is stored as (86, 70, 17) over alpha 36, so red and green exceed alpha.
  EXPECT_TRUE(adds_light(tokens_for(AppTheme::DarkRosewood).accent_wash));
}

// Every role of the palette in every theme, in the roles' order, as the theme's colours are given:
// a row a role, a column a theme in the themes' order.
TEST(ThemePalette, EveryRoleOfEveryTheme) {
  struct Row {
    const char* role;
    // A pointer to member lets the one loop below read a different role for each row.
    Color32 Tokens::*field;
    std::array<Color32, 5> by_theme;
  };
  const Row rows[] = {
      {"background", &Tokens::background, {rgb(18, 15, 12), rgb(242, 242, 244), rgb(244, 238, 228), rgb(244, 238, 228), rgb(240, 245, 250)}},
      {"surface", &Tokens::surface, {rgb(26, 22, 19), rgb(255, 255, 255), rgb(250, 245, 237), rgb(250, 245, 237), rgb(248, 251, 255)}},
      {"surface_alt", &Tokens::surface_alt, {rgb(32, 27, 23), rgb(234, 234, 237), rgb(239, 230, 216), rgb(239, 230, 216), rgb(232, 240, 248)}},
      {"field", &Tokens::field, {rgb(20, 17, 16), rgb(226, 226, 230), rgb(229, 218, 200), rgb(229, 218, 200), rgb(222, 232, 242)}},
      {"accent", &Tokens::accent, {rgb(210, 160, 92), rgb(86, 86, 90), rgb(148, 85, 23), rgb(148, 85, 23), rgb(28, 105, 196)}},
      {"accent_bright", &Tokens::accent_bright, {rgb(232, 182, 101), rgb(118, 118, 124), rgb(186, 119, 40), rgb(186, 119, 40), rgb(45, 130, 230)}},
      {"accent_wash", &Tokens::accent_wash, {rgba(86, 70, 17, 36), rgba(30, 30, 32, 36), rgba(58, 30, 4, 36), rgba(58, 30, 4, 36), rgba(5, 39, 79, 36)}},
      {"on_accent", &Tokens::on_accent, {rgb(38, 26, 14), rgb(255, 255, 255), rgb(255, 255, 255), rgb(255, 255, 255), rgb(255, 255, 255)}},
      {"text_strong", &Tokens::text_strong, {rgb(242, 221, 184), rgb(18, 18, 20), rgb(28, 21, 13), rgb(28, 21, 13), rgb(14, 26, 42)}},
      {"text", &Tokens::text, {rgb(237, 228, 214), rgb(28, 28, 31), rgb(39, 31, 23), rgb(39, 31, 23), rgb(20, 34, 52)}},
      {"text_muted", &Tokens::text_muted, {rgb(150, 142, 132), rgb(88, 88, 93), rgb(99, 85, 70), rgb(99, 85, 70), rgb(74, 94, 118)}},
      {"text_faint", &Tokens::text_faint, {rgb(115, 107, 98), rgb(116, 116, 122), rgb(125, 109, 92), rgb(125, 109, 92), rgb(110, 130, 156)}},
      {"border", &Tokens::border, {rgb(90, 74, 56), rgb(210, 210, 215), rgb(216, 200, 176), rgb(216, 200, 176), rgb(204, 218, 234)}},
      {"track", &Tokens::track, {rgb(46, 39, 33), rgb(222, 222, 227), rgb(200, 182, 154), rgb(200, 182, 154), rgb(188, 206, 226)}},
      {"success", &Tokens::success, {rgb(167, 200, 120), rgb(61, 120, 40), rgb(56, 117, 34), rgb(56, 117, 34), rgb(32, 132, 76)}},
      {"danger", &Tokens::danger, {rgb(214, 106, 84), rgb(192, 50, 34), rgb(184, 46, 30), rgb(184, 46, 30), rgb(204, 52, 52)}},
      {"inset", &Tokens::inset, {rgb(20, 18, 16), rgb(228, 228, 232), rgb(232, 223, 208), rgb(232, 223, 208), rgb(226, 236, 246)}},
  };
  // Holds while `Tokens` is made of `Color32` members alone: 17 rows match 17 colours. A role
  // added without a row stops the test here, before the loop.
  ASSERT_EQ(std::size(rows) * sizeof(Color32), sizeof(Tokens)) << "one row a role";
  // This order must match the columns of `by_theme`, since `i` indexes both; "theme 3" in a
  // failure message is Spruce.
  const AppTheme themes[] = {AppTheme::DarkRosewood, AppTheme::IvoryWhite, AppTheme::SonataGold, AppTheme::Spruce,
                             AppTheme::Nocturn};
  for (const Row& r : rows)
    for (std::size_t i = 0; i < 5; ++i)
      EXPECT_EQ(tokens_for(themes[i]).*r.field, r.by_theme[i]) << r.role << " of theme " << i;
}

TEST(ThemeColor, ContrastRatio) {
  // (1 + 0.05) / (0 + 0.05) = 21, although the darker colour comes first.
  EXPECT_DOUBLE_EQ(contrast_ratio(kBlack, kWhite), 21.0);
  EXPECT_DOUBLE_EQ(contrast_ratio(rgb(148, 85, 23), rgb(148, 85, 23)), 1.0);
  // Alpha plays no part in the ratio, even at 0.
  EXPECT_DOUBLE_EQ(contrast_ratio(rgba(10, 20, 30, 0), kWhite), contrast_ratio(rgb(10, 20, 30), kWhite));
  EXPECT_DOUBLE_EQ(contrast_ratio(kWhite, rgb(118, 118, 118)), contrast_ratio(rgb(118, 118, 118), kWhite));
  EXPECT_NEAR(contrast_ratio(kWhite, rgb(118, 118, 118)), 4.54, 0.01);
}

TEST(ThemeColor, InterpolationRoundsHalfAwayAndClamps) {
  // The midpoints are 0.5, 1.5 and 127.5; rounding halves to even would give 0 for the first.
  EXPECT_EQ(lerp(rgb(0, 0, 0), rgb(1, 3, 255), 0.5), rgba(1, 2, 128, 255));
  // Unclamped, a factor of 7 would give 10 + 7 * 10 = 80.
  EXPECT_EQ(lerp(rgb(10, 10, 10), rgb(20, 20, 20), 7.0), rgb(20, 20, 20));
  EXPECT_EQ(lerp(rgb(10, 10, 10), rgb(20, 20, 20), -1.0), rgb(10, 10, 10));
  EXPECT_EQ(round_channel(300), 255);
  EXPECT_EQ(round_channel(-4), 0);
  EXPECT_EQ(to_hex(rgba(148, 85, 23, 7)), "#945517");
}

TEST(ThemeColor, LinearScalingAndPremultiplying) {
  // Alpha scales directly, 255 * 70 / 255 = 70, while the channels pass through linear light and
  // end near 143.
  Color32 s = scale_linear(kWhite, 70.0f / 255.0f);
  EXPECT_EQ(s.a, 70);
  EXPECT_EQ(s.r, s.g);
  EXPECT_GT(s.r, 70);  // linear scaling keeps more sRGB brightness than byte scaling
  EXPECT_EQ(scale_linear(rgb(12, 200, 90), 1.0f), rgb(12, 200, 90));
  // Alpha 51 is a fifth of 255: 190 gives 38, 136 gives 27.2 and so 27, 70 gives 14.
  EXPECT_EQ(premultiply_bytes(190, 136, 70, 51), rgba(38, 27, 14, 51));
  EXPECT_EQ(from_unmultiplied(1, 2, 3, 255), rgb(1, 2, 3));
  EXPECT_EQ(from_unmultiplied(1, 2, 3, 0), kTransparent);
  // premultiplying in linear light leaves sRGB channels above alpha: such colours add light
  EXPECT_TRUE(adds_light(from_unmultiplied(255, 201, 120, 70)));
  // Byte scaling takes 255 to exactly 70, equal to alpha, and the other channels lower, so none
  // exceeds it.
  EXPECT_FALSE(adds_light(premultiply_bytes(255, 201, 120, 70)));
}

}  // namespace
}  // namespace client::theme
