#pragma once
// A small engraver for staff-reading tests: places heads, stems, rests and marks on one staff
// with a 10-point staff space (top line at y 100, bottom line at y 140) under a treble clef.
#include <cstdint>
#include <vector>

#include "score_reader/src/staff_reading/read_staff.hpp"

namespace staff_test {

using namespace score_reader;
using namespace score_reader::staff_reading;
using symbols::Symbol;

constexpr float kSp = 10, kTop = 100, kBottom = 140;

inline Frame frame() { return Frame{kTop, kBottom, 0, 600, kSp}; }

// y of a position counted in half spaces up from the bottom line (0 = E4 under a treble clef).
inline float y_of(int rel) { return kBottom - rel * kSp / 2; }

struct Staff {
  StaffInput in;
  Staff() {
    in.frame = frame();
    clef(2, symbols::Clef::G);
  }
  std::size_t add(G g) {
    in.glyphs.push_back(g);
    return in.glyphs.size() - 1;
  }
  std::size_t clef(float x, symbols::Clef c) { return add(G{x, 8, y_of(2), 40, 0, Symbol::clef(c)}); }
  std::size_t head(float x, int rel, symbols::Head h = symbols::Head::Black, float size = 10) {
    return add(G{x, 12, y_of(rel), size, 0, Symbol::head(h)});
  }
  // A head with a stem of 3.5 spaces; up stems on the right edge, down stems on the left.
  std::size_t note(float x, int rel, bool up, symbols::Head h = symbols::Head::Black, float size = 10) {
    std::size_t i = head(x, rel, h, size);
    float y = y_of(rel);
    float w = 12 * size / 10;
    in.glyphs[i].width = w;
    if (up)
      in.strokes.push_back(Stroke{x + w, y - 35, y});
    else
      in.strokes.push_back(Stroke{x, y, y + 35});
    return i;
  }
  // A chord on one stem, heads given low to high.
  void chord(float x, std::vector<int> rels, bool up, symbols::Head h = symbols::Head::Black) {
    float lo = y_of(rels.front()), hi = y_of(rels.back());
    for (int r : rels) head(x, r, h);
    if (up)
      in.strokes.push_back(Stroke{x + 12, hi - 35, lo});
    else
      in.strokes.push_back(Stroke{x, hi, lo + 35});
  }
  void flag(float stem_x, float y, bool up, uint8_t n) { add(G{stem_x, 6, y, 10, 0, Symbol::flag(up, n)}); }
  void beam(float x0, float y0, float x1, float y1) { in.beams.push_back(Beam{x0, y0, x1, y1, 5}); }
  std::size_t rest(float x, symbols::Value v, int rel = 4) { return add(G{x, 10, y_of(rel), 20, 0, Symbol::rest(v)}); }
  std::size_t dot(float x, int rel) { return add(G{x, 3, y_of(rel), 3, 0, Symbol::unit(SymbolKind::Dot)}); }
  std::size_t accidental(float x, int rel, symbols::Accidental a, float h = 20) {
    return add(G{x, 7, y_of(rel), h, 0, Symbol::accidental(a)});
  }
  void time(float x, uint8_t n, uint8_t d) {
    add(G{x, 8, y_of(6), 20, 0, Symbol::digit(n)});
    add(G{x, 8, y_of(2), 20, 0, Symbol::digit(d)});
  }
  void bars(std::vector<float> xs) { in.bar_lines = xs; }
  StaffRead read() {
    std::optional<Frac> upbeat;
    Tally tally;
    return read_staff(in, upbeat, tally);
  }
};

// MIDI pitch of a treble-clef position without key or accidental.
inline uint8_t white(int rel) {
  static const int scale[7] = {0, 2, 4, 5, 7, 9, 11};
  int step = 30 + rel;  // E4
  return uint8_t(12 * (step / 7) + scale[step % 7] + 12);
}

}  // namespace staff_test
