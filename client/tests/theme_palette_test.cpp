#include <gtest/gtest.h>

#include "client/src/theme/color.hpp"
#include "client/src/theme/tokens.hpp"

namespace client::theme {
namespace {

TEST(ThemePalette, SpruceSharesSonataGoldAndThemesDiffer) {
  EXPECT_EQ(tokens_for(AppTheme::Spruce), tokens_for(AppTheme::SonataGold));
  EXPECT_NE(tokens_for(AppTheme::Nocturn), tokens_for(AppTheme::SonataGold));
  EXPECT_EQ(tokens_for(AppTheme::DarkRosewood).accent, rgb(210, 160, 92));
  EXPECT_EQ(tokens_for(AppTheme::IvoryWhite).accent_wash, rgba(30, 30, 32, 36));
  EXPECT_EQ(tokens_for(AppTheme::Nocturn).inset, rgb(226, 236, 246));
  EXPECT_EQ(tokens_for(AppTheme::SonataGold).danger, rgb(184, 46, 30));
  EXPECT_TRUE(adds_light(tokens_for(AppTheme::DarkRosewood).accent_wash));
}

TEST(ThemeColor, ContrastRatio) {
  EXPECT_DOUBLE_EQ(contrast_ratio(kBlack, kWhite), 21.0);
  EXPECT_DOUBLE_EQ(contrast_ratio(rgb(148, 85, 23), rgb(148, 85, 23)), 1.0);
  EXPECT_DOUBLE_EQ(contrast_ratio(rgba(10, 20, 30, 0), kWhite), contrast_ratio(rgb(10, 20, 30), kWhite));
  EXPECT_DOUBLE_EQ(contrast_ratio(kWhite, rgb(118, 118, 118)), contrast_ratio(rgb(118, 118, 118), kWhite));
  EXPECT_NEAR(contrast_ratio(kWhite, rgb(118, 118, 118)), 4.54, 0.01);
}

TEST(ThemeColor, InterpolationRoundsHalfAwayAndClamps) {
  EXPECT_EQ(lerp(rgb(0, 0, 0), rgb(1, 3, 255), 0.5), rgba(1, 2, 128, 255));
  EXPECT_EQ(lerp(rgb(10, 10, 10), rgb(20, 20, 20), 7.0), rgb(20, 20, 20));
  EXPECT_EQ(lerp(rgb(10, 10, 10), rgb(20, 20, 20), -1.0), rgb(10, 10, 10));
  EXPECT_EQ(round_channel(300), 255);
  EXPECT_EQ(round_channel(-4), 0);
  EXPECT_EQ(to_hex(rgba(148, 85, 23, 7)), "#945517");
}

TEST(ThemeColor, LinearScalingAndPremultiplying) {
  Color32 s = scale_linear(kWhite, 70.0f / 255.0f);
  EXPECT_EQ(s.a, 70);
  EXPECT_EQ(s.r, s.g);
  EXPECT_GT(s.r, 70);  // linear scaling keeps more sRGB brightness than byte scaling
  EXPECT_EQ(scale_linear(rgb(12, 200, 90), 1.0f), rgb(12, 200, 90));
  EXPECT_EQ(premultiply_bytes(190, 136, 70, 51), rgba(38, 27, 14, 51));
  EXPECT_EQ(from_unmultiplied(1, 2, 3, 255), rgb(1, 2, 3));
  EXPECT_EQ(from_unmultiplied(1, 2, 3, 0), kTransparent);
  // premultiplying in linear light leaves sRGB channels above alpha: such colours add light
  EXPECT_TRUE(adds_light(from_unmultiplied(255, 201, 120, 70)));
  EXPECT_FALSE(adds_light(premultiply_bytes(255, 201, 120, 70)));
}

}  // namespace
}  // namespace client::theme
