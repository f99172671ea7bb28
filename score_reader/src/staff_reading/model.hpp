#pragma once
// The working records of the staff reader: the staff's frame, strokes, items, faults, and the
// small geometric helpers every step shares. Lengths are page units; sp is the staff space.
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "score_reader/src/frac.hpp"
#include "score_reader/src/notation/measure.hpp"
#include "score_reader/src/notation/records.hpp"
#include "score_reader/src/symbols/symbol.hpp"

// Only two functions below name a beam, and by reference: the files that read a staff's items do
// not need the whole page scene for it.
namespace score_reader::page {
struct Beam;
}

namespace score_reader::staff_reading {

using notation::G;
using notation::Marks;
using notation::NoteEvent;
using notation::Unplayable;
using page::Beam;
using symbols::SymbolKind;

struct Frame {
  float top = 0, bottom = 0, left = 0, right = 0, sp = 1;
  // Steps from the alto reading of a C clef to the staff's own: 0 on the middle line, -2 on the
  // fourth line (tenor), +2 on the second.
  int32_t c_shift = 0;
  float middle() const { return (top + bottom) / 2; }
};

// A short vertical stroke of the page: candidate stem, rest stroke or thin bar line.
struct Stroke {
  float x = 0, top = 0, bottom = 0;
  friend bool operator==(const Stroke&, const Stroke&) = default;
};

// A cue note of this staff whose time the page gives: a note of a cue run beamed in from the
// other staff of a grand staff, where the beam this staff's stems reach is not its own. The head's
// centre's x (page units), its onset in the bar (none when the run starts in a staff not read yet,
// so that its time is not known) and its value.
struct TimedCue {
  float x = 0;
  std::optional<Frac> onset;
  Frac dur;
};

// One chord or rest of the staff as read.
struct Item {
  notation::ItemKind kind = notation::RestItem{};
  Frac dur;
  Marks marks;
  float x = 0;
  std::optional<bool> up;
  float y = 0;  // a rest's height on the staff, which tells which voice it sits with
  // A rest set well above the staff's middle (true) or below it (false): the side of the voice it
  // belongs to, where two voices share the staff.
  std::optional<bool> side;
  // Heads of the chord printed beside another head of the same height on the same stem: two
  // voices in unison, each with its own head, so a note of each.
  std::vector<std::size_t> twins;

  bool is_chord() const { return kind.index() == 0; }
  bool twin(std::size_t head) const;
  friend bool operator==(const Item&, const Item&) = default;
  const std::vector<std::size_t>& heads() const;
  bool whole_rest() const { return kind.index() == 1 && std::get<1>(kind).whole; }
};

struct Fault {
  float x = 0;
  Unplayable reason = Unplayable::UnknownGlyph;
  std::optional<std::pair<float, float>> point;
  friend bool operator==(const Fault&, const Fault&) = default;
};

// Soft reasons still let a bar be read for a partial reading before it is refused.
bool is_soft(Unplayable r);

// A tuplet number of the staff with the x range it covers.
struct TupletSpan {
  float x = 0;  // where the number stands
  float from = 0, to = 0;
  uint8_t actual = 0;  // the number shown
  bool known = false;  // `normal` holds the count of plain notes it replaces
  uint8_t normal = 0;
  bool bare = false;  // the number stands alone, without a ratio
};

// An ottava line of the staff; an unknown shift refuses the bars it covers.
struct OttavaLine {
  float x0 = 0, x1 = 0;
  std::optional<int8_t> shift;
};

// Centre x and right edge of a glyph.
inline float centre_x(const G& g) { return g.x + g.width / 2; }
inline float right_edge(const G& g) { return g.x + g.width; }
inline bool is_head_glyph(const G& g) { return g.symbol.is(SymbolKind::Head) || g.symbol.is(SymbolKind::Note); }

// The beam's y at x, and whether it passes over x within `reach` beyond either end.
float beam_y(const Beam& b, float x);
bool beam_over(const Beam& b, float x, float reach);

// Total order of floats (NaN last), as the sorts of the reader use.
bool float_less(float a, float b);

// The usual size of a staff's note heads: the median of those at least 0.85 of the largest, so
// that a run of grace or cue notes outnumbering the notes they are printed with does not set it;
// 0 for none.
float full_size(std::vector<float> sizes);

// The items from left to right (a stable sort by x under float_less). The one sort of item
// pointers that the reader's files share.
std::vector<const Item*> sorted_by_x(std::span<const Item> items);

}  // namespace score_reader::staff_reading
