#pragma once
// The one drawing boundary: shapes with premultiplied colours go to the toolkit's draw lists
// here. Colours that add light (a channel above alpha) are drawn with the premultiplied blend.
#include <string_view>

#include "client/src/theme/shapes.hpp"

struct ImDrawList;
struct ImFont;

namespace client::theme {

// The toolkit's (unmultiplied) packed colour of a stored premultiplied colour.
uint32_t to_toolkit(Color32 c);

void paint(ImDrawList* dl, const Shape& shape);
void paint(ImDrawList* dl, const Shapes& shapes);

// Text in one of the families at any size.
ImFont* font_for(Family family, float size);
Vec2 measure_text(std::string_view text, float size, Family family = Family::Proportional);
// Draws text with its top-left at pos; right-to-left text is shaped and reordered first.
void draw_text(ImDrawList* dl, Vec2 pos, std::string_view text, float size, Color32 color,
               Family family = Family::Proportional);
// Draws text placed by an anchor (0..1 of its size) at pos.
void draw_text_anchored(ImDrawList* dl, Vec2 pos, Vec2 anchor, std::string_view text, float size, Color32 color,
                        Family family = Family::Proportional);

}  // namespace client::theme
