/*
 * Translates between themes and their stored names, and supplies the picker's texts. One alias
 * table serves both directions: parse_app_theme searches it by name, while app_theme_name indexes
 * it by theme. That indexing works only while the first five rows stand in the enum's order, which
 * the picker table follows too.
 */
#include "client/src/theme/app_theme.hpp"

#include <utility>

#include <fmt/format.h>

namespace client::theme {

namespace {

// Several rows may share a theme, but a name appears once, as the search stops at the first match.
struct Alias {
  std::string_view name;
  AppTheme theme;
};

// Current names first, then the older ones, in the order the unknown-name error lists them.
constexpr std::array<Alias, 22> kAliases = {{
    {"DarkRosewood", AppTheme::DarkRosewood},
    {"IvoryWhite", AppTheme::IvoryWhite},
    {"SonataGold", AppTheme::SonataGold},
    {"Spruce", AppTheme::Spruce},
    {"Nocturn", AppTheme::Nocturn},
    {"Cantabile", AppTheme::SonataGold},
    {"SmoothSpruce", AppTheme::SonataGold},  // the smooth variant became SonataGold, not Spruce
    {"Sonata", AppTheme::SonataGold},
    {"SontaGold", AppTheme::SonataGold},
    {"Soundboard", AppTheme::SonataGold},
    {"cantabile", AppTheme::SonataGold},
    {"sonata", AppTheme::SonataGold},
    {"sonata_gold", AppTheme::SonataGold},
    {"sonta_gold", AppTheme::SonataGold},
    {"TexturedSpruce", AppTheme::Spruce},
    {"spruce", AppTheme::Spruce},
    {"spruce_textured", AppTheme::Spruce},
    {"Nocturne", AppTheme::Nocturn},
    {"azure", AppTheme::Nocturn},
    {"cyanotype", AppTheme::Nocturn},
    {"nocturn", AppTheme::Nocturn},
    {"nocturne", AppTheme::Nocturn},
}};

constexpr std::array<std::array<std::string_view, 2>, kThemeCount> kPicker = {{
    {"Dark Rosewood", "Luthier wood & warm brass"},
    {"Ivory White", "Piano keys & ebony ink"},
    {"Sonata Gold", "Smooth soundboard & walnut"},
    {"Spruce", "Quartersawn timber & amber"},
    {"Nocturn", "Pale azure paper & sapphire"},
}};

}  // namespace

std::string_view app_theme_name(AppTheme t) {
  // A value outside the enum, say 7, falls back to the default theme's row and yields
  // "SonataGold".
  return kAliases[theme_index(t) < kThemeCount ? theme_index(t) : theme_index(kDefaultTheme)].name;
}

base::Result<AppTheme> parse_app_theme(std::string_view name) {
  for (const auto& a : kAliases)
    if (a.name == name) return a.theme;
  // Reached only when no row matched; the list comes out as `DarkRosewood`, `IvoryWhite` and so
  // on, in table order.
  std::string expected;
  for (std::size_t i = 0; i < kAliases.size(); ++i) {
    if (i > 0) expected += ", ";
    expected += fmt::format("`{}`", kAliases[i].name);
  }
  return base::err(fmt::format("unknown variant `{}`, expected one of {}", name, expected));
}

// The remainder keeps the index inside the table: 7 gives row 2, "Sonata Gold". Unlike
// app_theme_name, 5 wraps to row 0 here and not to the default theme.
std::string_view picker_title(AppTheme t) { return kPicker[theme_index(t) % kThemeCount][0]; }
std::string_view picker_subtitle(AppTheme t) { return kPicker[theme_index(t) % kThemeCount][1]; }

}  // namespace client::theme
