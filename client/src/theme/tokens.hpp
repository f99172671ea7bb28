#pragma once
// The 17-role palette every screen paints with. A value: callers take a copy each frame.
#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/color.hpp"

namespace client::theme {

struct Tokens {
  Color32 background, surface, surface_alt, field, accent, accent_bright, accent_wash, on_accent, text_strong, text,
      text_muted, text_faint, border, track, success, danger, inset;
  bool operator==(const Tokens&) const = default;
};

// The palette of a theme (Spruce shares SonataGold's).
const Tokens& tokens_for(AppTheme theme);

}  // namespace client::theme
