#pragma once
// The keyboard diagram's geometry: its box, its drawing, the key under a point, where a new
// diagram goes, and the option row's clamps and cycles. One diagram unit is `scale` page points;
// a white key is 7 units wide and the key bed 30 units tall.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "shared/src/piano_keyboard/piano_keyboard.hpp"
#include "shared/src/piano_stamp/piano_dial.hpp"
#include "shared/src/violin_guide/guide_layout.hpp"

namespace shared::piano_keyboard {

using violin_guide::GuideLayout;
using Vec2 = std::array<float, 2>;
using piano_stamp::keyboard_dial_pick;

// (109 or 158, 46) times the scale (not clamped).
Vec2 box_size(std::uint8_t octaves, float scale);
std::uint8_t clamp_octaves(std::uint8_t n);
std::uint8_t next_octaves(std::uint8_t n);
float clamp_scale(float s);
// 0.6, 0.8, 1.0, 1.2, 1.5 and round again.
float next_scale(float s);
// "80%"; "100%" for a value that is not a number.
std::string scale_label(float s);
// The unit at which the diagram is 320 wide.
float editor_multiplier(std::uint8_t octaves);
// The box's top-left corner for a press point, page-normalised, kept on the page when it fits.
Vec2 placement_pos(std::uint8_t octaves, Vec2 point, float scale, Vec2 page_size);
// Whether the point (page units) lies on the box grown by twice the tolerance (2 when none).
bool hit(const PianoKeyboardData& d, Vec2 page_size, Vec2 point, float tolerance);
GuideLayout layout(const PianoKeyboardData& d, Vec2 page_size);
GuideLayout layout_at(const PianoKeyboardData& d, Vec2 origin, float unit);
// The key under the point: black keys first in their upper part, then the white key's column.
std::optional<std::uint8_t> nearest_key(std::uint8_t octaves, Vec2 origin, float unit, Vec2 point);
// The centre x of a key in units from the box's left edge.
float key_centre(std::uint8_t key);
bool is_black(std::uint8_t key);

}  // namespace shared::piano_keyboard
