/*
 * Turns glyphs that the reading left unused into faults, each with an x position, a reason and,
 * for some, the point where the glyph stands. fault_pass decides by the kind of glyph and lets
 * some kinds off when their surroundings account for them. It passes over ordinary heads without a
 * word, and head_faults reports those, so both are needed to cover a staff. Both look up the used
 * flags by glyph index and return faults in glyph order.
 */
#include "score_reader/src/staff_reading/faults.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace score_reader::staff_reading {

std::vector<Fault> fault_pass(std::span<const G> glyphs, const std::vector<bool>& used, std::span<const Item> items,
                              std::span<const float> bar_lines, const Frame& f, const FaultSwitches& sw,
                              std::span<const Item> graces) {
  std::vector<Fault> out;
  float sp = f.sp;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    // A glyph past the end of the flags counts as unused, so a short list leads to more faults,
    // not fewer.
    if (i < used.size() && used[i]) continue;
    const G& g = glyphs[i];
    float cx = centre_x(g);
    std::pair<float, float> pt{cx, g.y};
    switch (g.symbol.kind()) {
      case SymbolKind::Digit:
      case SymbolKind::TupletDigit:
      case SymbolKind::TupletColon: out.push_back({cx, Unplayable::Tuplet, std::nullopt}); break;
      case SymbolKind::Ottava: out.push_back({cx, Unplayable::Ottava, std::nullopt}); break;
      case SymbolKind::Paren: {
        if (!sw.opus) break;
        bool by_accidental = false;
        // The search runs over all glyphs, used ones included, so a parenthesis is explained even
        // by an accidental the reading has already taken.
        for (const G& a : glyphs)
          if (a.symbol.is(SymbolKind::Accidental) && std::fabs(a.y - g.y) <= 0.6f * sp &&
              std::fabs(centre_x(a) - cx) <= 1.5f * sp)
            by_accidental = true;
        if (!by_accidental) out.push_back({cx, Unplayable::UnknownGlyph, pt});
        break;
      }
      case SymbolKind::GraceSlash: {
        // The slash's own grace note counts: its main note may stand further off, past a clef
        // or meter printed between them.
        auto within = [&](const Item& it) { return std::fabs(it.x - cx) < 2 * sp; };
        bool near = std::any_of(items.begin(), items.end(), within) || std::any_of(graces.begin(), graces.end(), within);
        if (!near) out.push_back({cx, Unplayable::GraceOrCue, pt});
        break;
      }
      case SymbolKind::GraceHead: out.push_back({cx, Unplayable::GraceOrCue, std::nullopt}); break;
      case SymbolKind::XHead:
      case SymbolKind::LostHead: out.push_back({cx, Unplayable::UnknownGlyph, pt}); break;
      case SymbolKind::SlashHead: out.push_back({cx, Unplayable::Unpitched, std::nullopt}); break;
      case SymbolKind::Unknown: {
        // Large shapes and those far from the staff are ignored: with a space of 10 and staff
        // lines from 100 to 140, only marks with y from 80 to 160 and a height up to 22 go on.
        if (g.height > 2.2f * sp || g.y < f.top - 2 * sp || g.y > f.bottom + 2 * sp) break;
        if (sw.staff_check) {
          if (bar_lines.empty()) break;
          float right = std::numeric_limits<float>::max(), left = f.left;
          bool first_bar = true;
          // Finds the nearest bar lines on either side of the mark. A line at the staff's left
          // edge does not end the first bar, since only one further right clears the flag.
          for (float b : bar_lines) {
            if (b > cx) right = std::min(right, b);
            if (b <= cx && b > left) left = b, first_bar = false;
          }
          float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
          for (const G& h : glyphs)
            if (is_head_glyph(h) && h.x >= left && h.x < right) lo = std::min(lo, h.x), hi = std::max(hi, h.x);
          // The bounds still stand crossed when the bar holds no head, and then there is no music
          // for the mark to disturb.
          if (lo > hi) break;
          // With heads from 200 to 300 and a space of 10, a mark counts between 197 and 325. With
          // line_below set, bars after the first count from their bar line instead, so a mark
          // ahead of the first head is reported too.
          float start = sw.line_below && !first_bar ? left : lo - 0.3f * sp;
          if (!(cx > start && cx < hi + 2.5f * sp)) break;
        }
        out.push_back({cx, Unplayable::UnknownGlyph, pt});
        break;
      }
      default: break;
    }
  }
  return out;
}

std::vector<Fault> head_faults(std::span<const G> glyphs, const std::vector<bool>& used) {
  std::vector<Fault> out;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const G& g = glyphs[i];
    if ((i < used.size() && used[i]) || !g.symbol.is(SymbolKind::Head)) continue;
    // Only these four kinds of head give a fault; an unused head of another kind is passed over
    // here.
    auto h = g.symbol.head_kind();
    std::pair<float, float> pt{centre_x(g), g.y};
    if (h == symbols::Head::Diamond || h == symbols::Head::BlackDiamond)
      out.push_back({centre_x(g), Unplayable::Harmonic, pt});
    else if (h == symbols::Head::Black || h == symbols::Head::Half)
      out.push_back({centre_x(g), Unplayable::UnreadNote, pt});
  }
  return out;
}

}  // namespace score_reader::staff_reading
