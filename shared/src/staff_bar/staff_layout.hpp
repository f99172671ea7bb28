#pragma once
// Everything drawn for a staff bar, in page points from the left end of its middle line (y
// downwards): staff lines, bar lines, ledger lines and stems as strokes, the music-font characters
// with their anchors, one column per event and four grips. Framing and hit testing are computed
// from the same layout, so what is drawn, framed and hit always agree.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/src/staff_bar/staff_bar.hpp"

namespace shared::staff_bar {

using Vec2 = std::array<float, 2>;

enum class LineRole { Staff, Ledger, Stem, Barline };
enum class GlyphRole { Clef, TimeDigits, Head, Flag, Accidental, Dot, Rest };

struct StaffLine {
  std::optional<std::size_t> event;
  Vec2 from = {0, 0};
  Vec2 to = {0, 0};
  float width = 0;
  LineRole kind = LineRole::Staff;
  bool operator==(const StaffLine&) const = default;
};

// One music-font character. Its ink is centred on x; the ink's bottom lies at y, or its top when
// top-anchored. `size` is the font size (4 spaces), `height` the ink height.
struct StaffGlyph {
  std::optional<std::size_t> event;
  std::optional<std::size_t> head;
  std::string text;
  float x = 0;
  float y = 0;
  float size = 0;
  float height = 0;
  bool top_anchored = false;
  GlyphRole kind = GlyphRole::Clef;
  bool operator==(const StaffGlyph&) const = default;
};

struct StaffEventBox {
  float head_x = 0;
  float start = 0;
  float end = 0;
  bool operator==(const StaffEventBox&) const = default;
};

enum class StaffPartKind { Move, Length, Scale, Play, Head, Rest, Slot };

// What a point hits: a grip; a head (event, head); a rest (event); or a slot on the staff (step,
// and the index a note written there is inserted at).
struct StaffPart {
  StaffPartKind kind = StaffPartKind::Move;
  std::size_t event = 0;
  std::size_t head = 0;
  std::int8_t step = 0;
  std::size_t index = 0;
  bool operator==(const StaffPart&) const = default;
};

namespace layout {

// A bar laid out: its staff lines, marks and glyphs, its event columns and its grips.
struct StaffLayout {
  std::vector<StaffLine> staff_lines;
  std::vector<StaffLine> marks;
  std::vector<StaffGlyph> glyphs;
  std::vector<StaffEventBox> columns;
  std::array<Vec2, 4> grips = {};  // move, length, scale, play
  float header_end = 0;
  float grip_radius = 0;
  bool operator==(const StaffLayout&) const = default;
};

// Stored `Up` and `Down` hold; `Auto` puts a rest's stem down, a single head's up below the
// middle line, a chord's up when lowest + highest step is below 8.
bool stem_up(const StaffEvent& event, Stem stem);
// The decimal digits of n as time-signature digit characters.
std::string digits(std::uint8_t n);

// The layout of the bar within the record's limits (a stored bar breaking them is read as
// sanitized first).
StaffLayout layout(const StaffBarData& bar);
// Min x, min y, max x, max y of what is drawn, grips left out. Like `hit`, it lays the bar out
// afresh on every call: nothing is kept between calls.
std::array<float, 4> bounds(const StaffBarData& bar);
// The first part under the point with tolerance t; grips only when `with_grips`.
std::optional<StaffPart> hit(const StaffBarData& bar, bool with_grips, Vec2 point, float t);

}  // namespace layout

}  // namespace shared::staff_bar
