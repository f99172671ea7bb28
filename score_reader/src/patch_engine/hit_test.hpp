#pragma once
// What lies under a point of a printed page, for the bar fixer: a read head, a head the reading
// did not take, an accidental (with the head it belongs to), or an empty place in a bar. Points
// are page fractions, y downwards; horizontal distances are multiplied by the page's aspect (its
// horizontal scale over its vertical one) before they are set against vertical ones.
#include <array>
#include <cstddef>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/patch_engine/bar_index.hpp"
#include "score_reader/src/symbols/symbol.hpp"

namespace score_reader::pdf {
class ScorePdf;
}
namespace score_reader::primitives {
struct PagePrimitives;
}

namespace score_reader::patch_engine {

using Box = std::array<float, 4>;  // left, top, right, bottom

// An accidental printed on a page: its staff, its box and its glyph's origin.
struct AccidentalMark {
  std::size_t staff = 0;
  Box rect{};
  std::pair<float, float> anchor{0, 0};
  symbols::Accidental kind = symbols::Accidental::Sharp;
  friend bool operator==(const AccidentalMark&, const AccidentalMark&) = default;
};

// What the hit test knows of one page.
struct PageMarks {
  const notation::PageNotation* page = nullptr;
  std::vector<AccidentalMark> accidentals;
  std::vector<std::pair<float, float>> hollow_heads;
  float aspect = 1;
};

// The note index of a read head that was hit; `NoNote` for a head the reading has no note for
// (a grace head, a head left out) or an accidental alone; `Empty` for an empty place in a bar.
struct NoNote {
  friend bool operator==(const NoNote&, const NoNote&) = default;
};
struct Empty {
  friend bool operator==(const Empty&, const Empty&) = default;
};
using HitTarget = std::variant<std::size_t, NoNote, Empty>;

struct HeadHit {
  HitTarget target = Empty{};
  Box rect{};
  std::optional<std::pair<float, float>> head;
  bool hollow = false;
  std::optional<symbols::Accidental> accidental;
  std::size_t page = 0;
  std::size_t measure = 0;
  std::size_t staff = 0;
  std::size_t number = 0;
  friend bool operator==(const HeadHit&, const HeadHit&) = default;
};

// The box of a black head centred at (x, y) on a staff of space `space`.
Box head_rect(float x, float y, float space, float aspect);

// What lies under (x, y) on a page: none off every staff (more than six spaces from it) or outside
// every numbered bar.
std::optional<HeadHit> hit_test(const BarIndex& index, const PageMarks& marks, std::size_t page_index, float x,
                                float y);

// Where a note of `length` (whole notes) placed at x in a page's measure starts, on a grid of
// `grid`, and the x to draw it at: snapped to a note within three quarters of a staff space,
// else between the neighbouring notes (`extra` are (x, onset) of notes added to the bar), never
// ending past the bar. None without a bar length.
std::optional<std::pair<Frac, float>> onset_at(const notation::PageNotation& page, std::size_t measure, Frac grid,
                                               Frac length, const std::vector<std::pair<float, Frac>>& extra, float x,
                                               float aspect);

// A page's drawn lines as segments x0, y0, x1, y1: the horizontal ones, then the vertical ones.
std::vector<Box> page_lines(const primitives::PagePrimitives& prims);

// The accidentals the page's scene places on a staff, boxed by the music font's glyph boxes.
std::vector<AccidentalMark> page_accidentals(const primitives::PagePrimitives& prims);

// The centres of the page's hollow heads (half, whole, breve, hollow diamond).
std::vector<std::pair<float, float>> page_hollow_heads(const primitives::PagePrimitives& prims);

// Whether a score has music to read: its reading has a measure, or else its pages are pictures
// (scanned), or neither.
enum class ScanStatus { Read, Scanned, NoMusic };
ScanStatus scan_status(const pdf::ScorePdf& score, const std::vector<notation::PageNotation>& pages);

}  // namespace score_reader::patch_engine
