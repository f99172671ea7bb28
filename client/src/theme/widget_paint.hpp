#pragma once
// What the widgets paint around and beside content: raised cards and sunken wells with their hover
// lift, and the small painters of the current window (shapes, icons, the string divider, the wood
// panel, the private-note tag).
#include <functional>
#include <string_view>

#include "client/src/theme/icons.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/wood.hpp"
#include "client/src/theme/widget_types.hpp"

namespace client::theme {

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
