/*
 * Turns a guitar chord diagram into a flat list of line, circle and text shapes. The grid's origin
 * is found first, and nearly all measures are fractions of the width s, so the drawing scales as
 * one. Strings and frets are appended first, then the barre, the dots with their numbers, the
 * marks above the grid and the labels.
 */
#include "client/src/instrument_tools/fretboard_paint.hpp"

#include <algorithm>

#include "client/src/theme/color.hpp"
#include "shared/src/guitar_fretboard/fretboard_geometry.hpp"

namespace client::instrument_tools {

namespace fb = ::shared::guitar_fretboard;

namespace {

// The anchor is the point of the text's box that sits on pos, in fractions: {0.5, 0.5} centres it,
// {1, 0.5} ends it there.
theme::TextShape text_at(theme::Vec2 pos, theme::Vec2 anchor, std::string text, float size, theme::Color32 color,
                         bool ink = false) {
  theme::TextShape t;
  t.pos = pos;
  t.anchor = anchor;
  t.text = std::move(text);
  t.size = size;
  t.color = color;
  t.ink_aligned = ink;
  return t;
}

}  // namespace

theme::Shapes fretboard_diagram_shapes(const model::FretboardDiagramData& d, theme::Vec2 at, float s,
                                       theme::Color32 color) {
  theme::Shapes out;
  const std::uint8_t frets = fb::clamp_frets(d.num_frets);
  const auto origin = fb::grid_origin(d.starting_fret, d.tuning, s);
  const float gx = at.x + origin[0], gy = at.y + origin[1];
  const float f = 0.28f * s;
  const float w = std::max(0.02f * s, 0.5f);
  auto sx = [&](std::uint8_t string) { return gx + fb::string_x(string, s); };
  for (std::uint8_t string = 1; string <= 6; ++string)
    out.push_back(theme::LineShape{{sx(string), gy}, {sx(string), gy + static_cast<float>(frets) * f}, {w, color}});
  for (std::uint8_t k = 0; k <= frets; ++k) {
    // The thick nut is drawn for a starting fret of 0 or 1; higher up, the top line is an ordinary
    // fret.
    const bool nut = k == 0 && d.starting_fret < 2;
    const float y = gy + static_cast<float>(k) * f;
    out.push_back(theme::LineShape{{gx, y}, {gx + s, y}, {nut ? std::max(0.07f * s, 1.5f) : w, color}});
  }
  // Rows count from zero, and a barre below the last drawn fret is left out. Its thickness of
  // 0.136 s equals the diameter of a dot.
  if (d.barre && (*d.barre)[0] < frets) {
    const auto [row, low, high] = *d.barre;
    const float y = gy + (static_cast<float>(row) + 0.5f) * f;
    out.push_back(theme::LineShape{{sx(std::max(low, high)), y}, {sx(std::min(low, high)), y}, {0.136f * s, color}});
  }
  static constexpr const char* kFingers[] = {"", "1", "2", "3", "4", "T"};
  for (const auto& [string, row, finger] : d.dots) {
    // This check also keeps sx within the six strings.
    if (row >= frets || string < 1 || string > 6) continue;
    const theme::Vec2 c{sx(string), gy + (static_cast<float>(row) + 0.5f) * f};
    out.push_back(theme::CircleShape{c, 0.068f * s, color, {}});
    // Finger 5 is the thumb, "T". Zero or a number above 5 leaves a plain dot and keeps the index
    // inside the table.
    if (finger >= 1 && finger <= 5)
      out.push_back(text_at(c, {0.5f, 0.5f}, kFingers[finger], 0.105f * s, theme::rgb(255, 255, 255)));
  }
  for (std::uint8_t string = 1; string <= 6; ++string) {
    // Strings count from 1, the array from 0. Values other than 1 (open) and 2 (muted) draw
    // nothing.
    const std::uint8_t mark = d.open_mute[string - 1];
    if (mark == 1 || mark == 2)
      out.push_back(text_at({sx(string), gy - 0.095f * s}, {0.5f, 0.5f}, mark == 1 ? "O" : "X", 0.13f * s, color));
  }
  if (const auto label = fb::position_label(d.starting_fret))
    out.push_back(text_at({gx - 0.06f * s, gy + f / 2}, {1.0f, 0.5f}, *label, 0.15f * s, color));
  // The badge is placed from the top of the box, not from the grid.
  if (const auto badge = fb::tuning_badge(d.tuning))
    out.push_back(text_at({gx, at.y + 0.085f * s}, {0.0f, 0.5f}, *badge, 0.105f * s, color, true));
  return out;
}

}  // namespace client::instrument_tools
