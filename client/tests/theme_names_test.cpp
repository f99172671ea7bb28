/*
 * Checks how theme names turn into themes and back. The accepted names are read out of the
 * parser's own refusal message and compared with a table, so a name added on one side alone fails
 * the first test. The second test fixes that message word for word, order included, and the last
 * one checks that a theme's written name parses back to the same theme.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <set>
#include <string>

#include "client/src/theme/app_theme.hpp"

namespace client::theme {
namespace {

TEST(ThemeNames, EveryAcceptedNameReadsAsItsTheme) {
  struct Case {
    const char* name;
    AppTheme theme;
  };
  const Case cases[] = {
      {"DarkRosewood", AppTheme::DarkRosewood},
      {"IvoryWhite", AppTheme::IvoryWhite},
      {"SonataGold", AppTheme::SonataGold},
      {"Cantabile", AppTheme::SonataGold},
      {"cantabile", AppTheme::SonataGold},
      {"SmoothSpruce", AppTheme::SonataGold},
      {"Sonata", AppTheme::SonataGold},
      {"sonata", AppTheme::SonataGold},
      {"SontaGold", AppTheme::SonataGold},
      {"sonta_gold", AppTheme::SonataGold},
      {"sonata_gold", AppTheme::SonataGold},
      {"Soundboard", AppTheme::SonataGold},
      {"Spruce", AppTheme::Spruce},
      {"spruce", AppTheme::Spruce},
      {"TexturedSpruce", AppTheme::Spruce},
      {"spruce_textured", AppTheme::Spruce},
      {"Nocturn", AppTheme::Nocturn},
      {"nocturn", AppTheme::Nocturn},
      {"Nocturne", AppTheme::Nocturn},
      {"nocturne", AppTheme::Nocturn},
      {"azure", AppTheme::Nocturn},
      {"cyanotype", AppTheme::Nocturn},
  };
  // The table covers every name the reader offers: the list in its own refusal, no more, no less.
  auto refusal = parse_app_theme("?");
  // Must stop the test here, since the error text read next exists only on a refusal.
  ASSERT_FALSE(refusal.has_value());
  const std::string& listed = refusal.error();
  std::set<std::string> offered;
  // Starting at the phrase skips the backticks around the rejected name, so `?` is not collected.
  // Each pass takes one quoted name and resumes after its closing backtick, which would otherwise
  // open the next pair.
  for (std::size_t at = listed.find("expected one of"); (at = listed.find('`', at)) != std::string::npos;) {
    const std::size_t end = listed.find('`', at + 1);
    ASSERT_NE(end, std::string::npos) << listed;
    offered.insert(listed.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  std::set<std::string> tabled;
  for (const auto& c : cases) tabled.insert(c.name);
  EXPECT_EQ(tabled, offered);
  // Sets drop duplicates, so a repeated row would leave 22 offered names against 23 rows.
  EXPECT_EQ(offered.size(), std::size(cases));  // and no name is tabled twice
  for (const auto& c : cases) {
    auto r = parse_app_theme(c.name);
    ASSERT_TRUE(r.has_value()) << c.name;
    EXPECT_EQ(*r, c.theme) << c.name;
  }
}

TEST(ThemeNames, UnknownNameListsTheTwentyTwoNamesInOrder) {
  // Matching is exact: wrong case, an empty string and the spaced picker title are all refused.
  for (const char* bad : {"ivorywhite", "", "Dark Rosewood", "SPRUCE"}) {
    auto r = parse_app_theme(bad);
    ASSERT_FALSE(r.has_value()) << bad;
    EXPECT_EQ(r.error(), fmt::format("unknown variant `{}`, expected one of `DarkRosewood`, `IvoryWhite`, "
                                     "`SonataGold`, `Spruce`, `Nocturn`, `Cantabile`, `SmoothSpruce`, `Sonata`, "
                                     "`SontaGold`, `Soundboard`, `cantabile`, `sonata`, `sonata_gold`, `sonta_gold`, "
                                     "`TexturedSpruce`, `spruce`, `spruce_textured`, `Nocturne`, `azure`, "
                                     "`cyanotype`, `nocturn`, `nocturne`",
                                     bad));
  }
}

TEST(ThemeNames, WritingUsesTheCurrentNameAndRoundTrips) {
  // Several names share one theme, so an alias is not written back as it was read.
  EXPECT_EQ(app_theme_name(*parse_app_theme("cyanotype")), "Nocturn");
  EXPECT_EQ(app_theme_name(*parse_app_theme("SmoothSpruce")), "SonataGold");
  for (AppTheme t : kAllThemes) {
    EXPECT_EQ(*parse_app_theme(app_theme_name(t)), t);
    // The enum's name list must stay in the order theme_index counts.
    EXPECT_EQ(base::enum_names<AppTheme>()[theme_index(t)], app_theme_name(t));
  }
  EXPECT_EQ(kDefaultTheme, AppTheme::SonataGold);
  EXPECT_EQ(picker_title(AppTheme::DarkRosewood), "Dark Rosewood");
  EXPECT_EQ(picker_subtitle(AppTheme::Nocturn), "Pale azure paper & sapphire");
}

}  // namespace
}  // namespace client::theme
