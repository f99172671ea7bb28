// Ottava lines: an "8va", "15ma", "8vb" ... number, the dashed line after it and its end hook,
// and the staff whose notes it moves.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "score_reader/src/scene/page_scene.hpp"

namespace score_reader::page {

namespace {

using symbols::SymbolKind;

// A number that may open an ottava line, read from a word or a music glyph: exactly one of token
// and glyph is set. A bare "8" without a direction is not certain and is dropped when no line
// follows it.
struct Candidate {
  std::optional<std::size_t> token, glyph;
  float left, right, top, bottom;
  bool certain;
  Direction direction;
  uint8_t octaves;
};

std::string_view trim_closing(std::string_view s) {
  while (!s.empty() && (s.back() == '.' || s.back() == ')')) s.remove_suffix(1);
  return s;
}

}  // namespace

// Expects what follows the digits, in either case: "VA." gives Up. An empty or unlisted word gives
// Unknown, which makes read_ottavas reject words such as "8th".
Direction ottava_word(std::string_view text) {
  std::string t(trim_closing(text));
  for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* up : {"a", "va", "ma", "alta", "va alta"})
    if (t == up) return Direction::Up;
  for (const char* down : {"b", "vb", "ba", "mb", "bassa", "va bassa"})
    if (t == down) return Direction::Down;
  return Direction::Unknown;
}

// Smallest vertical distance from y to the staff, its marks between x0 - sp and x1, and the stems
// of its heads there. Starting from the band gives an answer even when no mark is in reach.
float PageScene::gap_to_notes(std::size_t t, float y, float x0, float x1) const {
  if (t >= staves.size()) return std::numeric_limits<float>::infinity();
  const StaffPt& st = staves[t];
  const float sp = st.space;
  float gap = band_distance(st, y);
  std::vector<Box> heads;
  for (const Mark& m : marks) {
    if (m.staff != t) continue;
    const Box b = glyph_box(m.glyph);
    if (!(b.left > x0 - sp && b.left < x1)) continue;
    gap = std::min(gap, std::fabs(b.y - y));
    if (m.symbol.is(SymbolKind::Head)) heads.push_back(b);
  }
  // A stem is a vertical rule at a head's left or right edge with one end near the head's y. Both
  // ends are measured, since the far one may be closest to the line.
  for (std::size_t k = 0; k < prims->vlines.size() && !heads.empty(); ++k) {
    const Rule r = rule_at(k);
    const bool stem = std::any_of(heads.begin(), heads.end(), [&](const Box& b) {
      return (std::fabs(r.x - b.left) < 0.4f * sp || std::fabs(r.x - b.right) < 0.4f * sp) &&
             (std::fabs(r.top - b.y) < 0.7f * sp || std::fabs(r.bottom - b.y) < 0.7f * sp);
    });
    if (stem) gap = std::min({gap, std::fabs(r.top - y), std::fabs(r.bottom - y)});
  }
  return gap;
}

// Collects numbers from words and from Ottava marks, then the horizontal rules outside the staves,
// and last follows the line after each number and chooses its staff. Needs tokens, marks, staves
// and tab_sets filled.
std::vector<Ottava> PageScene::read_ottavas() const {
  const float w = page_size.first, h = page_size.second;
  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& tk = tokens[i];
    if (tk.glyph) continue;
    std::string_view text = tk.text;
    while (!text.empty() && text.front() == '(') text.remove_prefix(1);
    text = trim_closing(text);
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    const std::string_view number = text.substr(0, digits), rest = text.substr(digits);
    // "(15ma)" has by now become number "15" and rest "ma", so it means two octaves.
    uint8_t octaves = number == "8" ? 1 : (number == "15" || number == "16") ? 2 : number == "22" ? 3 : 0;
    if (octaves == 0) continue;
    Direction dir = Direction::Unknown;
    if (!rest.empty()) {
      dir = ottava_word(rest);
      if (dir == Direction::Unknown) continue;
    }
    const float S = tk.size, mid = (tk.top + tk.bottom) / 2;
    // The letters may be a token of their own just right of the number, at nearly the same mid
    // height. Such a word overrides the direction read from the number's own token.
    for (const Token& t : tokens) {
      const float gap = t.x0 - tk.x1;
      if (gap > -0.1f * S && gap < 0.8f * S && std::fabs((t.top + t.bottom) / 2 - mid) < 0.6f * S) {
        auto d = ottava_word(t.text);
        if (d != Direction::Unknown) {
          dir = d;
          break;
        }
      }
    }
    candidates.push_back({i, std::nullopt, tk.x0, tk.x1, tk.top, tk.bottom, dir != Direction::Unknown, dir, octaves});
  }
  auto beside = [&](const primitives::MusicGlyph& g, SymbolKind kind, bool right_of, float S) {
    for (const Mark& m : marks) {
      if (!m.symbol.is(kind)) continue;
      const auto& o = prims->glyphs[m.glyph];
      const float d = right_of ? w * (o.x - (g.x + g.width)) : w * (g.x - (o.x + o.width));
      if (d >= -0.15f * S && d <= 0.15f * S && std::fabs(h * (o.y - g.y)) < 0.25f * S) return true;
    }
    return false;
  };
  for (const Mark& m : marks) {
    if (!m.symbol.is(SymbolKind::Ottava)) continue;
    const auto& g = prims->glyphs[m.glyph];
    const float S = h * g.size, x = w * g.x;
    Direction dir = m.symbol.down() == true ? Direction::Down : Direction::Up;
    // A bassa sign after the number overrides the symbol's direction. Brackets on both sides clear
    // it, so the hook, the line's height or the notes must decide.
    if (beside(g, SymbolKind::OttavaBassa, true, S))
      dir = Direction::Down;
    else if (beside(g, SymbolKind::Paren, false, S) && beside(g, SymbolKind::Paren, true, S))
      dir = Direction::Unknown;
    candidates.push_back(
        {std::nullopt, m.glyph, x, x + w * g.width, h * g.y - 0.45f * S, h * g.y, true, dir, m.symbol.octaves()});
  }

  struct Piece {
    float y, left, right;
  };
  std::vector<Piece> rules;
  for (const auto& l : prims->hlines) {
    const float y = h * l.y, a = w * std::min(l.x0, l.x1), b = w * std::max(l.x0, l.x1);
    // Keeps staff and tablature lines from passing for dashes.
    auto inside = [&](const StaffPt& s) {
      return s.top - 0.2f * s.space < y && y < s.bottom + 0.2f * s.space && a < s.right && b > s.left;
    };
    if (std::none_of(staves.begin(), staves.end(), inside) && std::none_of(tab_sets.begin(), tab_sets.end(), inside))
      rules.push_back({y, a, b});
  }

  std::vector<Ottava> out;
  for (const Candidate& c : candidates) {
    const float mx = (c.left + c.right) / 2, my = (c.top + c.bottom) / 2;
    // This staff only gives the unit for the tolerances; the staff that gets the ottava is chosen
    // later and may be another.
    auto s = staff_near(mx, my, 14, 3, 2);
    if (!s) continue;
    const float sp = staves[*s].space;
    std::vector<Piece> pieces;
    for (const auto& r : rules)
      if (c.top - 0.3f * sp < r.y && r.y < c.bottom + 0.3f * sp && r.right - r.left > 0.05f * sp) pieces.push_back(r);
    const Piece* first = nullptr;
    for (const auto& p : pieces)
      if (p.left > c.right - 0.5f * sp && p.left < c.right + 2 * sp && (!first || p.left < first->left)) first = &p;
    if (!first && !c.certain) continue;
    const bool line = first != nullptr;
    float line_y = my, R = c.right;
    std::optional<float> hook_x;
    Direction hook_dir = Direction::Unknown;
    if (line) {
      line_y = first->y;
      R = first->right;
      // Chains the dashes: with a space of 5, a line ending at 104 takes a dash from 108 to 112,
      // as 108 < 114, and R becomes 112. Each piece must reach past R, so R grows and the loop
      // ends.
      for (;;) {
        const Piece* next = nullptr;
        for (const auto& p : pieces)
          if (std::fabs(p.y - line_y) < 0.15f * sp && p.left < R + 2 * sp && p.right > R + 0.01f &&
              (!next || p.left < next->left))
            next = &p;
        if (!next) break;
        R = next->right;
      }
      // A short rule hanging from the line's end points down at the notes, so the line lies above
      // them and means Up; one rising from it means Down. The first that fits is used.
      for (std::size_t k = 0; k < prims->vlines.size(); ++k) {
        const Rule u = rule_at(k);
        const float len = u.bottom - u.top;
        if (!(std::fabs(u.x - R) < 0.5f * sp && len > 0.3f * sp && len < 2.5f * sp)) continue;
        if (std::fabs(u.top - line_y) < 0.3f * sp)
          hook_dir = Direction::Up;
        else if (std::fabs(u.bottom - line_y) < 0.3f * sp)
          hook_dir = Direction::Down;
        else
          continue;
        hook_x = u.x;
        break;
      }
    }
    Direction marked = Direction::Unknown;
    if (c.glyph) {
      const auto& g = prims->glyphs[*c.glyph];
      for (const auto& o : prims->glyphs) {
        if (o.unicode != 0xE51A || !(h * std::fabs(o.y - g.y) < 0.1f * sp) || !(g.x - o.x > 0) ||
            !(w * (g.x - o.x) < 1.5f * sp))
          continue;
        if (line) {
          // Undoes the 0.45 used for the glyph's box. With a size of 20 the box is 9 high and S2
          // is 20: a line within 2 points of the box's bottom means Down, one within 2 points of
          // 8.8 above it means Up.
          const float S2 = (c.bottom - c.top) / 0.45f;
          if (std::fabs(c.bottom - line_y) < 0.1f * S2)
            marked = Direction::Down;
          else if (std::fabs(c.bottom - line_y - 0.44f * S2) < 0.1f * S2)
            marked = Direction::Up;
        }
        break;
      }
    }
    // The number's own direction comes first, then the hook's, then the one from the line's
    // height.
    Direction dir = c.direction != Direction::Unknown ? c.direction : hook_x ? hook_dir : marked;

    // Nearest staff lying wholly on the side d calls for: below the line for Up, above it for
    // Down. With none in reach and a known direction, the candidate yields nothing.
    auto staff_for = [&](Direction d) {
      std::optional<std::size_t> best;
      float best_d = 0;
      for (std::size_t j = 0; j < staves.size(); ++j) {
        const StaffPt& st = staves[j];
        const float off = d == Direction::Up ? st.top - line_y : line_y - st.bottom;
        if (!(off > 0 && off < 12 * st.space && st.left - 3 * st.space < mx && mx < st.right)) continue;
        const float bd = band_distance(st, line_y);
        if (!best || bd < best_d) best = j, best_d = bd;
      }
      return best;
    };
    std::vector<std::pair<std::size_t, Direction>> chosen;
    if (dir != Direction::Unknown) {
      if (auto t = staff_for(dir)) chosen.push_back({*t, dir});
    } else {
      auto U = staff_for(Direction::Up), D = staff_for(Direction::Down);
      if (U && !D)
        chosen.push_back({*U, Direction::Up});
      else if (D && !U)
        chosen.push_back({*D, Direction::Down});
      else if (U && D) {
        const float end = line ? R : c.right;
        // A staff wins when it is at least twice as near: gaps of 4 and 9 choose the first, as 8
        // <= 9. Gaps of 4 and 6 decide nothing, and both staves get an ottava without a shift.
        const float gu = gap_to_notes(*U, line_y, c.left, end), gd = gap_to_notes(*D, line_y, c.left, end);
        if (2 * gu <= gd)
          chosen.push_back({*U, Direction::Up});
        else if (2 * gd <= gu)
          chosen.push_back({*D, Direction::Down});
        else
          chosen = {{*U, Direction::Unknown}, {*D, Direction::Unknown}};
      }
    }
    for (const auto& chosen_one : chosen) {
      const std::size_t t = chosen_one.first;
      const Direction d = chosen_one.second;
      const StaffPt& st = staves[t];
      Ottava o;
      o.token = c.token;
      o.glyph = c.glyph;
      o.staff = t;
      o.x0 = c.left - 0.3f * st.space;
      auto shift = [&]() -> std::optional<int8_t> {
        if (d == Direction::Unknown) return std::nullopt;
        return int8_t(d == Direction::Up ? c.octaves : -int(c.octaves));
      };
      if (hook_x) {
        o.x1 = *hook_x;
        o.shift = shift();
      } else if (!line) {
        o.x1 = o.x0;
      } else {
        // A line without a hook spans to the staff's end, but gets a shift only if it nearly
        // reaches there: with a right edge of 500 and a space of 5, R must exceed 492.5.
        o.x1 = st.right + 1;
        if (R > st.right - 1.5f * st.space) o.shift = shift();
      }
      out.push_back(o);
    }
  }
  return out;
}

}  // namespace score_reader::page
