#pragma once
// The square key of the rail and the other toolbars: its geometry, its colours, the ink of its
// face, and the face (label, key letter, hint, glyph or icon) of every annotation tool.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/tools/tool_type.hpp"

struct ImGuiContext;

namespace client::ui::chrome {

using theme::AppTheme;
using theme::Color32;
using theme::IconPainter;
using theme::Rect;

// A glyph drawn with a font, or one of the theme's painted icons.
struct Face {
  std::string_view glyph;  // used when icon is null
  IconPainter icon = nullptr;
  theme::Family family = theme::Family::Proportional;  // the glyph's font
};

struct KeyResult;

struct Key {
  Face face;
  std::string name;
  std::string title;
  std::string shortcut;
  std::string body;
  float size = 36;
  bool selected = false;
  bool enabled = true;

  // Draws `key` at the layout cursor of the toolkit's context `gui`, in the theme that context
  // holds, and records its rectangle under its name (client/src/ui/chrome/gui.cpp).
  static KeyResult show(const Key& key, ImGuiContext* gui);
};

// What a key's pointer did this frame, and where the key lies.
struct KeyResult {
  bool hovered = false, clicked = false, secondary_clicked = false, held = false;
  Rect rect;
};

// Where the parts of a key lie for its rectangle and pointer state.
struct KeyGeometry {
  Rect body;
  float radius = 0;
  Rect glyph_box;
  float glyph_font = 0;
};
KeyGeometry key_geometry(Rect key_rect, bool held_down);

inline constexpr float kKeyPressScale = 0.95f;
inline constexpr double kKeyHoverTime = 0.12;

struct KeyColors {
  Color32 accent, accent_edge, disabled_ink, lit_outline, glow;
  uint8_t glow_alpha_base;  // scaled by 0.5 + 0.5 × hover
};
KeyColors key_colors(AppTheme theme);
inline constexpr Color32 kDarkInk = theme::rgb(0x26, 0x1A, 0x0E);

// The ink of a glyph or icon on a key: filled means the key is lit.
Color32 key_ink(AppTheme theme, bool filled, bool hovered);
// What the key paints its face with, disabled keys included.
Color32 key_face_ink(AppTheme theme, const Key& key, bool hovered);

// The face of a tool as the rail, flyouts, favourites and menus show it.
struct RailFace {
  std::string_view tool;  // the tool's type name, e.g. "MetricRuler"
  std::string_view label;
  std::string_view key_letter;
  std::string_view hint;
  Face face;
};
// The 23 catalogue rows in catalogue order (the first eight are the rail's toolbox keys), from the
// tools' catalogue.
std::span<const RailFace> tool_catalogue();
// The face of a tool by its type name; "Tool" with "?" for any other name.
const RailFace& rail_face(std::string_view tool_name);

// The registry name of a tool's key: "tool:" and the type name.
std::string tool_key_name(std::string_view tool_name);

// The same by the tools' own type.
const RailFace& rail_face(tools::ToolType tool);
std::string tool_key_name(tools::ToolType tool);
// The rail key's click: the clicked tool becomes current, or, when it already is, none.
tools::ToolType toggled_tool(tools::ToolType current, tools::ToolType clicked);

}  // namespace client::ui::chrome
