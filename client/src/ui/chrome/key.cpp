/*
 * Works out how a key looks and which face a tool shows. Geometry and ink are pure functions of
 * size, theme and state, so they can be called at any point in a frame. Faces come from a table
 * built once out of the tools' catalogue, with a fixed list of instrument tools behind it and a
 * placeholder at the end.
 */
#include "client/src/ui/chrome/key.hpp"

#include <algorithm>
#include <array>
#include <variant>
#include <vector>

#include "client/src/theme/controls.hpp"

namespace client::ui::chrome {

using theme::rgb;
using theme::rgba;

// A press scales only the body; radius and glyph size come from the full width, so the glyph does
// not shrink. A key 36 wide has radius 10, a glyph box of 18 and a font of 16.2; one 24 wide has a
// box of 14.
KeyGeometry key_geometry(Rect r, bool held_down) {
  const float size = r.width();
  const float scale = held_down ? kKeyPressScale : 1.0f;
  const theme::Vec2 c = r.center();
  const float half_w = r.width() * 0.5f * scale, half_h = r.height() * 0.5f * scale;
  KeyGeometry g;
  g.body = Rect{{c.x - half_w, c.y - half_h}, {c.x + half_w, c.y + half_h}}.shrink(1);
  g.radius = std::min(size / 2, 10.0f);
  const float side = std::min(size - 10, 18.0f);
  const theme::Vec2 bc = g.body.center();
  g.glyph_box = Rect{{bc.x - side / 2, bc.y - side / 2}, {bc.x + side / 2, bc.y + side / 2}};
  g.glyph_font = 0.9f * side;
  return g;
}

KeyColors key_colors(AppTheme t) {
  // Rows are in the order of `theme_index`, so a new theme needs its row at the matching place.
  static constexpr std::array<KeyColors, theme::kThemeCount> k = {{
      {rgb(0xD2, 0xA0, 0x5C), rgb(0xE8, 0xB6, 0x65), rgb(0x73, 0x6B, 0x62), rgba(56, 56, 56, 56), rgb(0xFF, 0xC9, 0x78),
       70},
      {rgb(0x56, 0x56, 0x5A), rgb(0x76, 0x76, 0x7C), rgb(0x74, 0x74, 0x7A), rgb(0x76, 0x76, 0x7C),
       rgb(0x76, 0x76, 0x7C), 50},
      {rgb(0x94, 0x55, 0x17), rgb(0xBA, 0x77, 0x28), rgb(0x7D, 0x6D, 0x5C), rgb(0xBA, 0x77, 0x28),
       rgb(0xBA, 0x77, 0x28), 50},
      {rgb(0x94, 0x55, 0x17), rgb(0xBA, 0x77, 0x28), rgb(0x7D, 0x6D, 0x5C), rgb(0xBA, 0x77, 0x28),
       rgb(0xBA, 0x77, 0x28), 50},
      {rgb(0x1C, 0x69, 0xC4), rgb(0x2D, 0x82, 0xE6), rgb(0x6E, 0x82, 0x9C), rgb(0x2D, 0x82, 0xE6),
       rgb(0x2D, 0x82, 0xE6), 50},
  }};
  return k[theme::theme_index(t)];
}

// An unfilled key takes the accent. A filled one takes the ink whose worse contrast against the
// two gradient stops is higher: white at 3.0 and 4.5 counts as 3.0, dark at 4.0 and 6.0 as 4.0, so
// dark wins. A tie goes to white.
Color32 key_ink(AppTheme t, bool filled, bool hovered) {
  const KeyColors c = key_colors(t);
  if (!filled) return (t == AppTheme::DarkRosewood && hovered) ? c.accent_edge : c.accent;
  if (t == AppTheme::DarkRosewood) return kDarkInk;
  const auto [top, bottom] = theme::primary_fill_stops(t, 0);
  const Color32 white = theme::rgb(255, 255, 255);
  const double white_min = std::min(theme::contrast_ratio(white, top), theme::contrast_ratio(white, bottom));
  const double dark_min = std::min(theme::contrast_ratio(kDarkInk, top), theme::contrast_ratio(kDarkInk, bottom));
  return dark_min > white_min ? kDarkInk : white;
}

Color32 key_face_ink(AppTheme t, const Key& key, bool hovered) {
  // Tested first, so a key that is both disabled and selected still gets the disabled ink.
  if (!key.enabled) return key_colors(t).disabled_ink;
  return key_ink(t, key.selected, hovered);
}

namespace {
using namespace theme;
constexpr std::array<RailFace, 16> kInstruments = {{
    {"BowStamp", "Bow", "", "", {"\U0001D1AA", nullptr}},
    {"ViolinPositionStamp", "Position", "", "", {"I\u00AA", nullptr}},
    {"ViolinStringStamp", "String", "", "", {"IV", nullptr}},
    {"ViolinArticulationStamp", "Articulation", "", "", {"+", nullptr}},
    {"ShiftGuide", "Shift", "", "", {"\u2197", nullptr}},
    {"BowDivisionRuler", "Bow Ruler", "", "", {"\u2194", nullptr}},
    {"ViolinFingerboardDiagram", "Fingerboard", "", "", {"\u2630", nullptr}},
    {"ViolinHarmonic", "Harmonic", "", "", {"\u25CA", nullptr}},
    {"PianoFingeringStamp", "Fingering", "", "", {"5", nullptr}},
    {"PianoSubstitutionGuide", "Substitution", "", "", {"5\u20134", nullptr}},
    {"PianoPedalLine", "Pedal Line", "", "", {"_/\\_", nullptr}},
    {"PianoPedalStamp", "Pedal", "", "", {"Ped.", nullptr}},
    {"HandDistributionGuide", "Hands", "", "", {"R|L", nullptr}},
    {"PianoTouchStamp", "Touch", "", "", {"\u2B07", nullptr}},
    {"PianoKeyboardDiagram", "Keyboard", "", "", {"\U0001F3B9", nullptr}},
    {"PianoHarmonicVoicing", "Harmony", "", "", {"V\u2077", nullptr}},
}};
constexpr RailFace kUnknown{"None", "Tool", "", "", {"?", nullptr}};
}  // namespace

// The catalogue's rows as faces, built once from the tools' own catalogue.
const std::vector<RailFace>& catalogue_faces() {
  // Built on the first call and not changed afterwards, so references and spans into it stay
  // valid.
  static const std::vector<RailFace> faces = [] {
    std::vector<RailFace> out;
    for (const auto& row : tools::tool_catalogue()) {
      Face face;
      if (const auto* g = std::get_if<tools::ToolGlyph>(&row.icon))
        face.glyph = g->text;
      else
        face.icon = std::get<theme::IconPainter>(row.icon);
      out.push_back({tools::tool_name(row.tool), row.label, row.key, row.hint, face});
    }
    return out;
  }();
  return faces;
}

std::span<const RailFace> tool_catalogue() { return catalogue_faces(); }

// The catalogue is searched first, so its row wins over an instrument of the same name. An unknown
// name gets the "?" face, so callers need no null check.
const RailFace& rail_face(std::string_view tool) {
  for (const auto& f : catalogue_faces())
    if (f.tool == tool) return f;
  for (const auto& f : kInstruments)
    if (f.tool == tool) return f;
  return kUnknown;
}

// "BowStamp" becomes "tool:BowStamp".
std::string tool_key_name(std::string_view tool) { return "tool:" + std::string(tool); }

const RailFace& rail_face(tools::ToolType tool) { return rail_face(tools::tool_name(tool)); }
std::string tool_key_name(tools::ToolType tool) { return tool_key_name(tools::tool_name(tool)); }
// Clicking the current tool puts it down; clicking another switches straight to it.
tools::ToolType toggled_tool(tools::ToolType current, tools::ToolType clicked) {
  return current == clicked ? tools::ToolType::None : clicked;
}

}  // namespace client::ui::chrome
