#pragma once
// Bowed-string guides drawn, placed, hit and moved, in page points: a shift line with its arrow,
// finger text and optional guide note, or a bow ruler with its tinted band, ticks and labels.
#include <array>
#include <optional>
#include <string>

#include "shared/src/violin_guide/guide_layout.hpp"
#include "shared/src/violin_guide/violin_guide.hpp"

namespace shared::violin_guide {

std::string_view division_label(BowDivisionPreset p);
std::string_view contact_label(ContactPointZone z);
std::array<std::uint8_t, 4> contact_colour(ContactPointZone z);

GuideLayout layout(const ViolinGuideData& g, float W, float H);
// The end of a guide being drawn: a bow ruler (horizontal) always gets one, a shift line only
// after a drag of 6 units.
std::optional<Vec2> placement_end(bool horizontal, Vec2 start, Vec2 pointer, float W, float H);
// k is layout units per screen point.
std::optional<ViolinGuideGrab> hit(const ViolinGuideData& g, float W, float H, float px, float py, float k);

}  // namespace shared::violin_guide
