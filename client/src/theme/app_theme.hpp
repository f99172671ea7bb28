#pragma once
// The five colour themes. This header stays free of GUI includes: the settings file stores an
// AppTheme, and the settings code must not depend on the toolkit.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/src/fields.hpp"
#include "base/src/result.hpp"

namespace client::theme {

// The index orders the columns of every per-theme table; keep the declaration order.
enum class AppTheme : uint8_t { DarkRosewood = 0, IvoryWhite = 1, SonataGold = 2, Spruce = 3, Nocturn = 4 };
TESSALINE_ENUM(AppTheme, DarkRosewood, IvoryWhite, SonataGold, Spruce, Nocturn)

inline constexpr std::size_t kThemeCount = 5;
inline constexpr AppTheme kDefaultTheme = AppTheme::SonataGold;
inline constexpr std::array<AppTheme, kThemeCount> kAllThemes = {
    AppTheme::DarkRosewood, AppTheme::IvoryWhite, AppTheme::SonataGold, AppTheme::Spruce, AppTheme::Nocturn};

inline constexpr std::size_t theme_index(AppTheme t) { return static_cast<std::size_t>(t); }

// The name written to settings ("DarkRosewood", ...). Writing always uses this one.
std::string_view app_theme_name(AppTheme t);

// Reads a stored name. Besides the five current names, older names that earlier versions wrote
// are accepted (exact, case-sensitive). An unknown name fails with the JSON reader's
// unknown-variant sentence, which lists all 22 accepted names.
base::Result<AppTheme> parse_app_theme(std::string_view name);

// Title and subtitle shown on the theme picker's cards.
std::string_view picker_title(AppTheme t);
std::string_view picker_subtitle(AppTheme t);

// DarkRosewood is built on the toolkit's dark visuals; the other four on its light ones.
inline constexpr bool is_dark(AppTheme t) { return t == AppTheme::DarkRosewood; }

}  // namespace client::theme
