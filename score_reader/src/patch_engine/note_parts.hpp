#pragma once
// Which printed ink belongs to one note and to no other, so that erasing the note leaves the rest
// of the page whole: its stretch of stem (up to the next head of its chord, its beam or its tip),
// its flag, the ledger lines only it needs, and its dots. Page fractions, y downwards; horizontal
// distances are measured in the horizontal staff space (the space over the page's aspect).
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "score_reader/src/primitives.hpp"

namespace score_reader::patch_engine::note_parts {

using Segment = std::array<float, 4>;  // x0, y0, x1, y1
using Box = std::array<float, 4>;      // left, top, right, bottom
using Point = std::pair<float, float>;

struct FlagMark {
  float x = 0, y = 0, width = 0;
  uint8_t count = 0;
  friend bool operator==(const FlagMark&, const FlagMark&) = default;
};

// The note-related marks of one page.
struct NoteParts {
  std::vector<Point> heads;                // centres
  std::vector<std::array<float, 3>> dots;  // origin x, y and drawn width
  std::vector<FlagMark> flags;
  std::vector<primitives::Quad> beams;
};

// The note looked at: its head's centre, the bar's edges (where no stem is looked for), its
// staff's outer lines, the staff space and the page's aspect.
struct NoteSpec {
  float x = 0, y = 0;
  float bar_left = 0, bar_right = 0;
  float staff_top = 0, staff_bottom = 0;
  float space = 0;
  float aspect = 1;
};

struct Stem {
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  friend bool operator==(const Stem&, const Stem&) = default;
};

struct StemOf {
  uint32_t kind = 0;  // 0 a plain stem, 1 a stem ending at a beam
  float beam_y = 0;
  bool has_flag = false;
  FlagMark flag;
  float x = 0;
  float tip = 0, head_end = 0;
  bool up = false;
  friend bool operator==(const StemOf&, const StemOf&) = default;
};

struct PartsOfNote {
  std::vector<Segment> segments;  // the page's segments with the note's parts cut away
  std::vector<Box> rects;         // the boxes of the note's printed parts
};

NoteParts page_note_parts(const primitives::PagePrimitives& prims);

// The vertical strokes near the note, joined into stems at least 1.5 spaces long.
std::vector<Stem> stems_by(const std::vector<Segment>& segments, const NoteSpec& note);

// The stems that belong to a head near the note, with their beam or flag.
std::vector<StemOf> stems_of(const NoteParts& parts, const std::vector<Segment>& segments, const NoteSpec& note);

// Where a beam crosses the vertical line at x: (top, bottom).
std::optional<std::pair<float, float>> beam_span(const primitives::Quad& corners, float x);

// The edge of a beam, nearest the heads, that a stem with this tip meets.
std::optional<float> beam_edge(const std::vector<primitives::Quad>& beams, float x, float tip, float space, bool up,
                               const Stem& stem);

// The note's own printed parts, and the segments without them. `moving` are other heads that are
// erased and drawn again with this one (the rest of a chord that moves).
PartsOfNote parts_of_note(const NoteParts& parts, const std::vector<Segment>& segments, const NoteSpec& note,
                          const std::vector<Point>& moving);

}  // namespace score_reader::patch_engine::note_parts
