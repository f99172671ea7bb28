#pragma once
// The values the theme's widgets are described and answered with: a chip's look, a styled text,
// a button's description and the interaction result of a widget.
#include <cstdint>
#include <string>
#include <string_view>

#include "client/src/theme/shapes.hpp"
#include "client/src/theme/tokens.hpp"

namespace client::theme {

// A font: a family at a size.
struct FontId {
  float size = 13;
  theme::Family family = theme::Family::Proportional;
};

// The look of a chip-like button.
struct ChipStyle {
  theme::Color32 fill, text_color, outline;
  float size = 13;
};

struct StyledText {
  std::string text;
  float size = 13;
  theme::Color32 color;
  theme::Family family = theme::Family::Proportional;
  bool italic = false;
  bool strong = false;
};

// What an allocated region reacts to: the pointer resting on it, or clicks as well.
enum class Sense { Hover, Click };

struct Response;

// The themed hover help an interaction result offers; each shows its help when the result's
// widget is hovered long enough and returns the same result, so calls chain.
struct FancyTooltipExt {
  Response& fancy_tooltip(std::string_view text);
  Response& compact_tooltip(std::string_view text);
  // Shown only while the widget is disabled.
  Response& fancy_disabled_tooltip(std::string_view text);
  Response& fancy_hover_card(std::string_view title, std::string_view shortcut, std::string_view body);
};

// The interaction result of a widget, with the themed hover help.
struct Response : FancyTooltipExt {
  uint32_t id = 0;
  theme::Rect rect;
  bool hovered = false, clicked = false, held = false, enabled = true, changed = false;
  // A text field only: Enter was pressed in it this frame.
  bool submitted = false;
};

// A button description, placed by `add`.
struct ButtonSpec {
  StyledText label;
  theme::Color32 fill, outline;
  float outline_width = 1;
  float rounding = 0;
  theme::Vec2 min_size{0, 0};
  theme::Vec2 padding{10, 8};
  uint32_t id = 0;  // 0: made from the label
};
Response add(const ButtonSpec& b);

}  // namespace client::theme
