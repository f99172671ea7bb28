#include <gtest/gtest.h>

#include <fmt/format.h>

#include "client/src/theme/app_theme.hpp"

namespace client::theme {
namespace {

TEST(ThemeNames, EveryAcceptedNameReadsAsItsTheme) {
  struct Case {
    const char* name;
    AppTheme theme;
  };
  const Case cases[] = {
      {"DarkRosewood", AppTheme::DarkRosewood}, {"IvoryWhite", AppTheme::IvoryWhite},
      {"SonataGold", AppTheme::SonataGold},     {"Cantabile", AppTheme::SonataGold},
      {"cantabile", AppTheme::SonataGold},      {"SmoothSpruce", AppTheme::SonataGold},
      {"Sonata", AppTheme::SonataGold},         {"sonata", AppTheme::SonataGold},
      {"SontaGold", AppTheme::SonataGold},      {"sonta_gold", AppTheme::SonataGold},
      {"sonata_gold", AppTheme::SonataGold},    {"Soundboard", AppTheme::SonataGold},
      {"Spruce", AppTheme::Spruce},             {"spruce", AppTheme::Spruce},
      {"TexturedSpruce", AppTheme::Spruce},     {"spruce_textured", AppTheme::Spruce},
      {"Nocturn", AppTheme::Nocturn},           {"nocturn", AppTheme::Nocturn},
      {"Nocturne", AppTheme::Nocturn},          {"nocturne", AppTheme::Nocturn},
      {"azure", AppTheme::Nocturn},             {"cyanotype", AppTheme::Nocturn},
  };
  EXPECT_EQ(std::size(cases), 22u);
  for (const auto& c : cases) {
    auto r = parse_app_theme(c.name);
    ASSERT_TRUE(r.has_value()) << c.name;
    EXPECT_EQ(*r, c.theme) << c.name;
  }
}

TEST(ThemeNames, UnknownNameListsTheTwentyTwoNamesInOrder) {
  for (const char* bad : {"ivorywhite", "", "Dark Rosewood", "SPRUCE"}) {
    auto r = parse_app_theme(bad);
    ASSERT_FALSE(r.has_value()) << bad;
    EXPECT_EQ(r.error(),
              fmt::format(
                  "unknown variant `{}`, expected one of `DarkRosewood`, `IvoryWhite`, "
                  "`SonataGold`, `Spruce`, `Nocturn`, `Cantabile`, `SmoothSpruce`, `Sonata`, "
                  "`SontaGold`, `Soundboard`, `cantabile`, `sonata`, `sonata_gold`, `sonta_gold`, "
                  "`TexturedSpruce`, `spruce`, `spruce_textured`, `Nocturne`, `azure`, "
                  "`cyanotype`, `nocturn`, `nocturne`",
                  bad));
  }
}

TEST(ThemeNames, WritingUsesTheCurrentNameAndRoundTrips) {
  EXPECT_EQ(app_theme_name(*parse_app_theme("cyanotype")), "Nocturn");
  EXPECT_EQ(app_theme_name(*parse_app_theme("SmoothSpruce")), "SonataGold");
  for (AppTheme t : kAllThemes) {
    EXPECT_EQ(*parse_app_theme(app_theme_name(t)), t);
    EXPECT_EQ(base::enum_names<AppTheme>()[theme_index(t)], app_theme_name(t));
  }
  EXPECT_EQ(kDefaultTheme, AppTheme::SonataGold);
  EXPECT_EQ(picker_title(AppTheme::DarkRosewood), "Dark Rosewood");
  EXPECT_EQ(picker_subtitle(AppTheme::Nocturn), "Pale azure paper & sapphire");
}

}  // namespace
}  // namespace client::theme
