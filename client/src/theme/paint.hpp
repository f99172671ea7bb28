#pragma once
// Vector ornaments: gradients with rounded ends, fading hairlines, card and well shapes, fret
// inlays, the sound-hole rosette, avatars, the six-string divider and a miniature score page.
// They return shapes; the caller paints them in order. Beside them, what the widgets paint around
// and beside content: raised cards and sunken wells with their hover lift, and the small painters
// of the current window (shapes, icons, the string divider, the wood panel, the private-note tag).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/widget_types.hpp"
#include "client/src/theme/wood.hpp"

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

// A raised card around `content`, spanning the available width: 18 / 16 inside, its shapes (shadow,
// gradient fill, outline at radius 24) beneath the content, lifting while the pointer is over it.
Response card(std::string_view id_source, const std::function<void()>& content);
// One row of a list as a sunken well, 16 / 12 inside, grained in Spruce when asked.
Response well_row_grained(std::string_view id_source, bool grained, const std::function<void()>& content);

// Painting in the current window.
void paint_here(const theme::Shapes& shapes);
// The small amber tag of a private comment at the layout cursor: "Private" beside its author on a
// comments card, "Private note" in the page's comment window.
void private_note_tag(std::string_view text);
void paint_icon(theme::IconPainter icon, theme::Rect box, theme::Color32 ink);
void string_divider();
void wood_panel_here(theme::Rect rect, theme::GrainOptions o);

}  // namespace client::theme
