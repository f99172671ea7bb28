#pragma once
// Vector ornaments: gradients with rounded ends, fading hairlines, card and well shapes, fret
// inlays, the sound-hole rosette, avatars, the six-string divider and a miniature score page.
// They return shapes; the caller paints them in order.
#include <string>
#include <string_view>
#include <vector>

#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/theme/tokens.hpp"

namespace client::theme {

Shapes gradient_shapes(Rect rect, Color32 top, Color32 bottom, float radius);
MeshShape gradient_hairline(Rect rect, Color32 color);
Shapes card_shapes_rounded(Rect rect, AppTheme theme, float hover, float radius);
Shapes well_shapes_grained(Rect rect, AppTheme theme, bool grained, float hover);
Shapes fret_inlay(std::size_t index, Vec2 center, AppTheme theme);
Shapes rosette_for(AppTheme theme, Vec2 center, float radius, float opacity);
Shapes paint_monogram(Vec2 center, float radius, std::string_view initials, Color32 ink, bool presence,
                      const Tokens& palette);
std::string monogram_initials(std::string_view display_name);
// The six string bands of the divider in a row of the given rectangle (13 high).
Shapes string_divider_shapes(Rect row, AppTheme theme);
Shapes paint_score_sheet(Rect rect, const Tokens& palette);
std::vector<Vec2> arc(Vec2 center, float radius, float start, float end);

}  // namespace client::theme
