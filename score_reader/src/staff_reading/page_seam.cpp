#include "score_reader/src/staff_reading/page_seam.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/page_reading/signs.hpp"
#include "score_reader/src/page_reading/system_staves.hpp"
#include "score_reader/src/patch_engine/glyph.hpp"
#include "score_reader/src/symbols/classify.hpp"
#include "score_reader/src/symbols/drawn.hpp"
#include "score_reader/src/symbols/templates.hpp"

namespace score_reader::staff_reading {

namespace {

// The bar lines of every staff, from the page's plumb lines and the staves' symbols; the vertical
// rules near a staff that are none of its bar lines are its strokes (stems, rest strokes, the thin
// line of a double bar, a repeat sign's thick line).
void staff_bar_lines(const page::PageScene& scene, std::vector<StaffInput>& inputs) {
  namespace bars = page_reading::bars;
  bars::Flavour flavour = 2;
  std::vector<bars::Plumb> lines;
  for (const auto& l : page_reading::bar_plumbs(scene, flavour)) lines.push_back({l.x, l.top, l.bottom});
  std::vector<bars::StaffPt> staves;
  for (const auto& st : scene.staves) staves.push_back({st.top, st.bottom, st.left, st.right, st.space, st.lines});
  std::vector<std::vector<G>> symbols;
  for (const auto& in : inputs) symbols.push_back(in.glyphs);
  for (std::size_t k = 0; k < inputs.size() && k < staves.size(); ++k) {
    StaffInput& in = inputs[k];
    const page::StaffPt& s = scene.staves[k];
    const float sp = s.space;
    in.bar_lines = bars::barlines(k, staves, symbols, lines, flavour);
    bars::drop_empty_end(staves[k], symbols[k], in.bar_lines);
    for (const auto& r : scene.rules_) {
      if (!(r.bottom > s.top - 6 * sp && r.top < s.bottom + 6 * sp)) continue;
      const bool bar =
          r.bottom > s.top && r.top < s.bottom &&
          std::any_of(in.bar_lines.begin(), in.bar_lines.end(), [&](float b) { return std::fabs(b - r.x) < 0.2f; });
      if (!bar) in.strokes.push_back(Stroke{r.x, r.top, r.bottom});
    }
    // A run beamed under the staff below (or over the staff above) has its beams far from this
    // staff: its stems start here, cross the other staff whole and end on them. Those beams are
    // this staff's too, the one each such stem ends on and those stacked inward from it, or its
    // notes of the run read as quarters.
    float reach_top = s.top, reach_bottom = s.bottom;
    for (const Stroke& t : in.strokes) reach_top = std::min(reach_top, t.top), reach_bottom = std::max(reach_bottom, t.bottom);
    reach_top -= sp, reach_bottom += sp;
    for (const Beam& b : scene.beams) {
      const float b_top = std::min(b.y0, b.y1), b_bottom = std::max(b.y0, b.y1);
      if (b_bottom > s.top - 8 * sp && b_top < s.bottom + 8 * sp) continue;
      if (b_bottom < reach_top || b_top > reach_bottom) continue;  // no stroke of this staff comes near
      const bool ends_stem = std::any_of(in.strokes.begin(), in.strokes.end(), [&](const Stroke& t) {
        if (!beam_over(b, t.x, 0.5f * sp)) return false;
        const float y = beam_y(b, t.x);
        const bool below = y > s.bottom;
        const bool starts_here = below ? t.top < s.bottom + 3 * sp : t.bottom > s.top - 3 * sp;
        const float far = below ? t.bottom : t.top;
        const float inward = (far - y) * (below ? 1.0f : -1.0f);  // how far short of the stem's end
        return starts_here && inward >= -0.5f * sp && inward <= 2.5f * sp;
      });
      if (ends_stem) in.beams.push_back(b);
    }
  }
}

// Whole and half rests drawn as plain boxes, hanging from a line or sitting on one; the style
// bounds their size.
void box_rests(const page::PageScene& scene, std::size_t k, uint8_t style, std::vector<G>& out) {
  const page::StaffPt& s = scene.staves[k];
  const float w = scene.page_size.first, h = scene.page_size.second, sp = s.space;
  const symbols::drawn::StaffFrame frame{s.top, s.bottom, s.left, sp};
  std::vector<primitives::VLine> stems;
  for (const auto& v : scene.prims->vlines) stems.push_back({v.x * w, v.y0 * h, v.y1 * h});
  const symbols::drawn::BoxRests boxes{style};
  for (const auto& q : scene.prims->beams) {
    float l = q[0].first, r = l, t = q[0].second, bt = t;
    for (const auto& [qx, qy] : q) l = std::min(l, qx), r = std::max(r, qx), t = std::min(t, qy), bt = std::max(bt, qy);
    l *= w, r *= w, t *= h, bt *= h;
    const bool square = std::all_of(q.begin(), q.end(), [&](const auto& c) {
      const float cx = c.first * w, cy = c.second * h;
      return (std::fabs(cx - l) < 0.1f || std::fabs(cx - r) < 0.1f) &&
             (std::fabs(cy - t) < 0.1f || std::fabs(cy - bt) < 0.1f);
    });
    if (!square || scene.staff_near((l + r) / 2, (t + bt) / 2, 6, 3, 2) != std::optional<std::size_t>(k)) continue;
    if (auto v = boxes.rest({l, t, r, bt}, frame, stems))
      out.push_back(G{l, r - l, (t + bt) / 2, 4 * sp, 0,
                      symbols::Symbol::rest(*v == 0 ? symbols::Value::Whole : symbols::Value::Half)});
  }
}

// abcm2ps sets its time signatures as text: each lone figure inside the staff is a digit.
void text_digits(const page::PageScene& scene, std::size_t k, float height, std::vector<G>& out) {
  const page::StaffPt& s = scene.staves[k];
  const float sp = s.space;
  for (const page::Token& t : scene.tokens) {
    const float cy = (t.top + t.bottom) / 2;
    if (t.text.size() != 1 || t.text[0] < '1' || t.text[0] > '9') continue;
    if (cy < s.top - 0.5f * sp || cy > s.bottom + 0.5f * sp || t.x1 < s.left || t.x0 > s.right) continue;
    out.push_back(G{t.x0, t.x1 - t.x0, cy, height, 0, symbols::Symbol::digit(uint8_t(t.text[0] - '0'))});
  }
}

// abcm2ps draws its music as filled shapes rather than font characters. The plainest of them are
// told by their size in staff spaces and their number of subpaths: a treble or bass clef at the
// staff's start, black note heads and the rings of half and whole notes, dots, sharps, naturals,
// flats and eighths' flags; the other small shapes stand as unknown symbols. Its
// time signatures are set as text.
void drawn_symbols(const page::PageScene& scene, std::size_t k, const std::vector<primitives::Blob>& shapes, std::vector<G>& out) {
  const page::StaffPt& s = scene.staves[k];
  const float w = scene.page_size.first, h = scene.page_size.second, sp = s.space;
  const symbols::drawn::StaffFrame frame{s.top, s.bottom, s.left, sp};
  for (const auto& b : shapes) {
    const float x0 = b.left * w, x1 = b.right * w, y0 = b.top * h, y1 = b.bottom * h;
    const float cy = (y0 + y1) / 2, bw = (x1 - x0) / sp, bh = (y1 - y0) / sp;
    if (scene.staff_near((x0 + x1) / 2, cy, 6, 3, 2) != std::optional<std::size_t>(k)) continue;
    G g;
    g.x = x0;
    g.width = x1 - x0;
    g.y = cy;
    g.height = sp;
    if (x0 < s.left + 5 * sp && bh > 5.5f) {
      g.y = s.bottom - sp;
      g.symbol = symbols::Symbol::clef(symbols::Clef::G);
    } else if (x0 < s.left + 5 * sp && bh > 3 && bh <= 5.5f) {
      g.y = s.top + sp;
      g.symbol = symbols::Symbol::clef(symbols::Clef::F);
    } else if (bw >= 1.4f && bw <= 2.2f && bh >= 1.2f && bh <= 2.1f) {
      // Heads more than a few ledger lines off the staff are another staff's.
      if (cy < s.top - 3 * sp || cy > s.bottom + 3 * sp) continue;
      symbols::Head kind =
          b.subpaths >= 2 ? (bh < 1.5f ? symbols::Head::Whole : symbols::Head::Half) : symbols::Head::Black;
      g.symbol = symbols::Symbol::head(kind);
    } else if (bw <= 0.6f && bh <= 0.6f) {
      g.symbol = symbols::Symbol::unit(SymbolKind::Dot);
      g.height = bh * sp;
    } else if (!b.curved && b.subpaths >= 4 && bh >= 2.3f && bh <= 3.3f && bw <= 1.4f) {
      g.symbol = symbols::Symbol::accidental(symbols::Accidental::Sharp);
    } else if (!b.curved && b.subpaths == 2 && bh >= 2.3f && bh <= 3.3f && bw <= 0.95f) {
      g.symbol = symbols::Symbol::accidental(symbols::Accidental::Natural);
    } else if (b.curved && b.subpaths == 3 && bh >= 1.8f && bh <= 2.6f && bw <= 1.4f) {
      // A flat's note stands in its bowl, low in the shape.
      g.y = y1 - 0.5f * sp;
      g.symbol = symbols::Symbol::accidental(symbols::Accidental::Flat);
    } else if (b.curved && b.subpaths == 1 && bw >= 1.3f && bw <= 1.9f && bh >= 2.6f && bh <= 3.5f) {
      // An eighth's flag: it hangs from the stem's end, on the side away from its head.
      std::optional<float> head_y;
      for (const auto& o : scene.prims->blobs) {
        const float ox0 = o.left * w, ox1 = o.right * w, ow = (ox1 - ox0) / sp, oh = (o.bottom - o.top) * h / sp;
        if (ow >= 1.4f && ow <= 2.2f && oh >= 1.2f && oh <= 2.1f && std::fabs(ox1 - x0) < 0.6f * sp &&
            std::fabs(ox0 - x0) > 0.6f * sp)
          head_y = (o.top + o.bottom) / 2 * h;
        else if (ow >= 1.4f && ow <= 2.2f && oh >= 1.2f && oh <= 2.1f && std::fabs(ox0 - x0) < 0.6f * sp && !head_y)
          head_y = (o.top + o.bottom) / 2 * h;
      }
      if (!head_y) continue;
      const bool up = *head_y > cy;
      g.y = up ? y0 : y1;
      g.height = bh * sp;
      g.symbol = symbols::Symbol::flag(up, 1);
    } else if (bw <= 2.5f) {
      // Rests, flags and parentheses by their outline. Anything else stays unknown and refuses
      // its bar rather than being read without it (a shape the outline rules would leave out
      // may be a rest of abcm2ps's that they do not know). Wide flat shapes are ties and slurs.
      const symbols::Symbol o = symbols::drawn::classify_outlined(b, frame, scene.prims->producer, w, h);
      g.symbol = symbols::Symbol();
      if (o.is(SymbolKind::Rest) || o.is(SymbolKind::Flag) || o.is(SymbolKind::Paren)) g.symbol = o;
      if (o.is(SymbolKind::Flag)) {
        g.y = o.flag_up() ? y0 : y1;
        g.height = bh * sp;
      }
    } else {
      continue;
    }
    out.push_back(g);
  }
  box_rests(scene, k, 2, out);
  // Unknown shapes between the clef and the first note are a key signature this cannot read:
  // without its clef the staff's bars are refused rather than read in the wrong key.
  float clef_end = -1, first_head = std::numeric_limits<float>::max();
  for (const G& g : out) {
    if (g.symbol.is(SymbolKind::Clef)) clef_end = std::max(clef_end, right_edge(g));
    if (is_head_glyph(g)) first_head = std::min(first_head, g.x);
  }
  bool unread_key = std::any_of(out.begin(), out.end(), [&](const G& g) {
    return g.symbol.is(SymbolKind::Unknown) && clef_end >= 0 && g.x >= clef_end && g.x < first_head &&
           g.y > s.top - sp && g.y < s.bottom + sp;
  });
  if (unread_key) std::erase_if(out, [](const G& g) { return g.symbol.is(SymbolKind::Clef); });
  text_digits(scene, k, sp, out);
}

// Heads and accidentals drawn as filled outlines on a staff whose music is set in a font's
// characters, as a correction drawn into the page draws them: a curved shape with the box and
// contours of the built-in black, half or whole head, sharp, flat or natural, its origin on a line
// or a space of the staff, where no sign of the font stands already.
void outline_signs(const page::PageScene& scene, std::size_t k, const std::vector<primitives::Blob>& shapes, std::vector<G>& out) {
  struct Kind {
    char32_t code;
    symbols::Symbol symbol;
    int32_t contours;
  };
  static const Kind kKinds[] = {
      {0xE0A4, symbols::Symbol::head(symbols::Head::Black), 1},
      {0xE0A3, symbols::Symbol::head(symbols::Head::Half), 2},
      {0xE0A2, symbols::Symbol::head(symbols::Head::Whole), 2},
      {0xE262, symbols::Symbol::accidental(symbols::Accidental::Sharp), 2},
      {0xE260, symbols::Symbol::accidental(symbols::Accidental::Flat), 2},
      {0xE261, symbols::Symbol::accidental(symbols::Accidental::Natural), 2}};
  const page::StaffPt& s = scene.staves[k];
  const float w = scene.page_size.first, h = scene.page_size.second, sp = s.space;
  const std::size_t font_glyphs = out.size();
  std::vector<G> signs;  // the accidentals, kept once every head is known
  for (const auto& b : shapes) {
    if (!b.curved) continue;
    const float x0 = b.left * w, x1 = b.right * w, y0 = b.top * h, y1 = b.bottom * h;
    if (scene.staff_near((x0 + x1) / 2, (y0 + y1) / 2, 6, 3, 2) != std::optional<std::size_t>(k)) continue;
    for (const Kind& kind : kKinds) {
      const auto box = patch_engine::glyph::glyph_bounds(kind.code);
      if (!box || b.subpaths != kind.contours) continue;
      const float gw = box->max.first - box->min.first, gh = box->max.second - box->min.second;
      if (std::fabs((x1 - x0) / sp - gw) > 0.08f * gw || std::fabs((y1 - y0) / sp - gh) > 0.08f * gh) continue;
      // The glyph's origin, where the font's own character would stand.
      const float origin = y1 + box->min.second * sp;
      const float steps = (origin - s.top) / (0.5f * sp);
      if (std::fabs(steps - std::round(steps)) > 0.2f) break;
      const bool taken = std::any_of(out.begin(), out.begin() + std::ptrdiff_t(font_glyphs), [&](const G& g) {
        return g.symbol.kind() == kind.symbol.kind() && std::fabs(centre_x(g) - (x0 + x1) / 2) < 0.5f * sp &&
               std::fabs(g.y - origin) < 0.4f * sp;
      });
      if (!taken) (kind.symbol.kind() == symbols::Symbol::head(symbols::Head::Black).kind() ? out : signs)
          .push_back(G{x0, x1 - x0, origin, sp, 0, kind.symbol});
      break;
    }
  }
  // An accidental stands just before the head it alters; drawn signs with no head at their pitch
  // to their right (a key signature the page draws in outlines) are left to the signs' own reading.
  for (const G& a : signs) {
    const bool before_head = std::any_of(out.begin(), out.end(), [&](const G& g) {
      const float gap = g.x - (a.x + a.width);
      return is_head_glyph(g) && gap > -0.25f * sp && gap < 2.5f * sp && std::fabs(g.y - a.y) < 0.6f * sp;
    });
    if (before_head) out.push_back(a);
  }
}

// The smallest width and height, in staff spaces, of a shape taken for a note head, by producer.
std::pair<float, float> head_minimum(std::string_view producer) {
  if (producer.starts_with("iText")) return {1.15f, 0.85f};
  if (producer.starts_with("cairo") || producer.find("Skia/PDF") != std::string_view::npos) return {1.15f, 0.95f};
  return {1.2f, 0.95f};
}

// The template font a page's drawn music was drawn with, by a vote over the head-like shapes near
// its staves, when no staff has a music glyph of its own.
bool drawn_page(const page::PageScene& scene) {
  return scene.prims && !scene.prims->blobs.empty() && scene.prims->glyphs.empty();
}

// `shapes`, the page's distinct shapes, asked only of a page drawn in them.
template <class Shapes>
std::optional<std::string> drawn_page_font(const page::PageScene& scene, Shapes&& shapes) {
  if (!drawn_page(scene)) return std::nullopt;
  const float w = scene.page_size.first, h = scene.page_size.second;
  const std::string& producer = scene.prims->producer;
  const auto [min_w, min_h] = head_minimum(producer);
  std::vector<symbols::outline::PageCandidate> candidates;
  for (const auto& b : shapes()) {
    auto k = scene.staff_near(b.left * w, (b.top + b.bottom) / 2 * h, 6, 3, 2);
    if (!k) continue;
    const float sp = scene.staves[*k].space, bw = (b.right - b.left) * w / sp, bh = (b.bottom - b.top) * h / sp;
    const bool head_like = b.curved && bw >= min_w && bw <= 2.2f && bh >= min_h && bh <= 1.6f &&
                           (b.subpaths >= 2 || (b.subpaths == 1 && bw <= 1.8f));
    if (!head_like) {
      auto m = symbols::outline::makers_head(b, producer, w, h, sp);
      if (!m || !m->symbol.is(SymbolKind::Head)) continue;
    }
    candidates.push_back({b, sp});
  }
  return symbols::outline::page_font_in(candidates, producer, scene.prims->read_unknown_shapes, w, h);
}

// A staff drawn in a music font's outlines rather than its characters: each shape named by the
// font's templates, at its left edge and its reference height; the shapes no template names are
// told by their size and outline.
void outlined_symbols(const page::PageScene& scene, std::size_t k, std::string_view font, const std::vector<primitives::Blob>& shapes,
                      std::vector<G>& out, std::vector<page::Tuplet>& tuplets) {
  const page::StaffPt& s = scene.staves[k];
  const float w = scene.page_size.first, h = scene.page_size.second, sp = s.space;
  bool clef = false;
  const std::string& producer = scene.prims->producer;
  const bool abc_page = producer.starts_with("abcm2ps"), abc_font = font == "abcm2ps";
  const auto [min_w, min_h] = head_minimum(producer);
  const symbols::drawn::StaffFrame frame{s.top, s.bottom, s.left, sp};
  const std::size_t first = out.size();
  // abcm2ps's grace notes: a flag smaller than an eighth's (one curved outline), with its left
  // edge at the stem of a small head beside it; up when the head lies below it.
  auto grace_flag = [&](const primitives::Blob& b) -> std::optional<bool> {
    const float fw = (b.right - b.left) * w / sp, fh = (b.bottom - b.top) * h / sp, x = b.left * w;
    if (!b.curved || b.subpaths != 1 || fw < 0.7f || fw >= 1.3f || fh < 1.4f || fh >= 2.6f) return std::nullopt;
    for (const auto& o : shapes) {
      const float ow = (o.right - o.left) * w / sp, oh = (o.bottom - o.top) * h / sp;
      if (!(ow >= 0.9f && ow < 1.45f && oh >= 0.7f && oh < 1.25f)) continue;
      const float near = std::min(std::fabs(o.right * w - x), std::fabs(o.left * w - x));
      if (near < 0.4f * sp && std::fabs((o.top + o.bottom) / 2 - (b.top + b.bottom) / 2) * h < 3 * sp)
        return (o.top + o.bottom) / 2 > (b.top + b.bottom) / 2;
    }
    return std::nullopt;
  };
  for (const auto& b : shapes) {
    const float x0 = b.left * w, x1 = b.right * w, y0 = b.top * h, y1 = b.bottom * h, cy = (y0 + y1) / 2;
    if (scene.staff_near(x0, cy, 6, 3, 2) != std::optional<std::size_t>(k)) continue;
    auto m = symbols::outline::classify(b, font, w, h, sp, s.top);
    // A digit is a time signature's only on one of its two rows and standing alone as a number;
    // a tuplet's number is the tuplet reader's.
    std::optional<uint8_t> tuplet_digit;
    if (m && m->symbol.is(SymbolKind::TupletDigit)) {
      tuplet_digit = m->symbol.digit_value();
      m.reset();
    }
    if (m && m->symbol.is(SymbolKind::Digit)) {
      const float row1 = s.top + sp, row2 = s.top + 3 * sp;
      auto on = [&](float row) {
        return std::fabs(cy - row) <= 0.3f * sp || (y0 <= row && y1 >= row && std::fabs(cy - row) <= sp);
      };
      const bool spans_one = (y0 <= row1 && y1 >= row1) != (y0 <= row2 && y1 >= row2);
      if (m->ratio < 0.85f ||
          !(std::fabs(cy - row1) <= 0.3f * sp || std::fabs(cy - row2) <= 0.3f * sp ||
            (spans_one && (on(row1) || on(row2)))) ||
          !symbols::outline::whole_number(b, shapes, font, w, h, sp, s.top))
        m.reset();
    }
    if (m && m->symbol.is(SymbolKind::Accidental)) {
      // Small signs high above the staff, and signs after a chord symbol's root, are no notes'.
      if (m->ratio < (abc_font ? 0.8f : 0.65f) && cy < s.top - (abc_font ? 1.5f : 2.0f) * sp) continue;
      if ((producer.find("MuseScore") != std::string::npos || producer.find("LilyPond") != std::string::npos) &&
          cy < s.top - sp && symbols::outline::after_a_root(b, shapes, font, w, h, sp, s.top))
        continue;
    }
    if (m && m->symbol.is(SymbolKind::Rest) && m->symbol.value() == symbols::Value::Whole) {
      // A block sitting on a line rather than hanging from it is a half rest.
      auto off = [&](float e) { return std::fabs(e - (s.top + std::round((e - s.top) / sp) * sp)); };
      if (off(y1) < off(y0)) m->symbol = symbols::Symbol::rest(symbols::Value::Half);
    }
    if (m) {
      clef |= m->symbol.is(SymbolKind::Clef);
      G g{x0, x1 - x0, cy + m->offset, m->ratio * 4 * sp, 0, m->symbol};
      if (abc_font && producer.starts_with("abcm2ps (unlabelled)") && m->symbol.is(SymbolKind::Head)) {
        // The head's own columns of ink, in eighths of its box, give its width.
        int lo = 8, hi = -1;
        for (int c = 0; c < 8; ++c)
          for (int r = 0; r < 16; ++r)
            if (b.ink.bit(r, c)) lo = std::min(lo, c), hi = std::max(hi, c);
        if (hi >= lo) g.x = x0 + (x1 - x0) * float(lo) / 8, g.width = (x1 - x0) * float(hi - lo + 1) / 8;
      }
      out.push_back(g);
      continue;
    }
    // Shapes no template names. Elsewhere than on abcm2ps pages, rests, flags and parentheses by
    // their outline; the rest are left to the readers of slurs, beams and text.
    const symbols::Symbol outlined =
        abc_page ? symbols::Symbol{} : symbols::drawn::classify_outlined(b, frame, producer, w, h);
    if (!tuplet_digit && outlined.is(SymbolKind::TupletDigit)) tuplet_digit = outlined.digit_value();
    // A tuplet's number drawn as a shape is placed as the page's printed numbers are: over its
    // beam, in its bracket or over its notes. Placed, it is the tuplet's and no symbol of the
    // staff. A number no tuplet takes is dropped, except on LilyPond's pages, which print none
    // without its tuplet: there it stays, and its bar is refused rather than read without it.
    if (tuplet_digit) {
      if (auto t = scene.tuplet_for_shape(*tuplet_digit, Rect{x0, y0, x1, y1}))
        tuplets.push_back(std::move(*t));
      else if (producer.find("LilyPond") != std::string::npos)
        out.push_back(G{x0, x1 - x0, cy, 4 * sp, 0, symbols::Symbol::tuplet_digit(*tuplet_digit)});
      continue;
    }
    if (!abc_page) {
      const symbols::Symbol& sym = outlined;
      if (sym.is(SymbolKind::Rest) || sym.is(SymbolKind::Flag) || sym.is(SymbolKind::Paren))
        out.push_back(G{x0, x1 - x0, cy, 4 * sp, 0, sym});
      continue;
    }
    // On abcm2ps pages heads and dots by their size, arcs' shapes left to the arcs, then rests,
    // flags and parentheses by their outline; the other small shapes stay unknown and refuse
    // their bar rather than being read without it.
    symbols::Symbol sym = symbols::drawn::classify_blob(b, w, h, sp, min_w, min_h);
    if (sym.is_note_head()) {
      out.push_back(G{x0, x1 - x0, cy, 4 * sp, 0, sym});
      continue;
    }
    if (sym.is(SymbolKind::Dot)) {
      out.push_back(G{x0, x1 - x0, cy, y1 - y0, 0, sym});
      continue;
    }
    if (!sym.is(SymbolKind::Unknown)) continue;
    const bool arc = std::any_of(scene.prims->arcs.begin(), scene.prims->arcs.end(), [&](const primitives::Arc& a) {
      return std::fabs(a.left - b.left) < 1e-4f && std::fabs(a.top - b.top) < 1e-4f &&
             std::fabs(a.right - b.right) < 1e-4f && std::fabs(a.bottom - b.bottom) < 1e-4f;
    });
    if (arc) continue;
    sym = symbols::drawn::classify_outlined(b, frame, producer, w, h);
    if (sym.is(SymbolKind::Unknown) && abc_page)
      if (auto up = grace_flag(b)) sym = symbols::Symbol::flag(*up, 1);
    if (sym.is(SymbolKind::Flag))
      out.push_back(G{x0, x1 - x0, sym.flag_up() ? y0 : y1, y1 - y0, 0, sym});
    else if (sym.is(SymbolKind::Rest) || sym.is(SymbolKind::Paren))
      out.push_back(G{x0, x1 - x0, cy, 4 * sp, 0, sym});
    else if (sym.is(SymbolKind::Unknown) && (x1 - x0) / sp <= 2.5f)
      out.push_back(G{x0, x1 - x0, cy, sp, 0, sym});
  }
  if (abc_font) {
    std::vector<G> mine(out.begin() + std::ptrdiff_t(first), out.end());
    stacked_rest_hooks(sp, mine);
    out.resize(first);
    out.insert(out.end(), mine.begin(), mine.end());
  }
  const bool boxes = producer.find("MuseScore") != std::string::npos || abc_page || font == "OpusStd";
  if (boxes) box_rests(scene, k, producer.find("MuseScore") != std::string::npos ? 0 : abc_page ? 2 : 1, out);
  if (abc_page) text_digits(scene, k, 4 * sp, out);
  // A staff whose clef was not recognised reads in the treble clef.
  if (!clef && out.size() > first)
    out.push_back(G{s.left, 0, s.bottom - sp, 4 * sp, 0, symbols::Symbol::clef(symbols::Clef::G)});
}

}  // namespace

void stacked_rest_hooks(float sp, std::vector<G>& out) {
  auto hook = [](const G& g) { return g.symbol == symbols::Symbol::rest(symbols::Value::Eighth); };
  // Whether hook b stands next above hook a.
  auto above = [&](const G& a, const G& b) {
    const float up = a.y - b.y, right = b.x - a.x;
    return up >= 0.7f * sp && up < 1.3f * sp && right > -0.1f * sp && right <= 0.6f * sp;
  };
  std::vector<bool> gone(out.size(), false);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (gone[i] || !hook(out[i])) continue;
    // A stack starts at its lowest hook.
    bool on_another = false;
    for (std::size_t j = 0; j < out.size(); ++j) on_another |= j != i && hook(out[j]) && above(out[j], out[i]);
    if (on_another) continue;
    std::vector<std::size_t> stack{i};
    for (bool grew = true; grew && stack.size() < 5;) {
      grew = false;
      const G& last = out[stack.back()];
      for (std::size_t j = 0; j < out.size(); ++j) {
        if (gone[j] || !hook(out[j]) || std::find(stack.begin(), stack.end(), j) != stack.end()) continue;
        if (above(last, out[j])) {
          stack.push_back(j);
          grew = true;
          break;
        }
      }
    }
    if (stack.size() < 2 || stack.size() > 4) continue;
    static constexpr symbols::Value kValues[] = {symbols::Value::Sixteenth, symbols::Value::ThirtySecond,
                                                 symbols::Value::SixtyFourth};
    out[i].symbol = symbols::Symbol::rest(kValues[stack.size() - 2]);
    for (std::size_t n = 1; n < stack.size(); ++n) gone[stack[n]] = true;
  }
  std::vector<G> kept;
  for (std::size_t i = 0; i < out.size(); ++i)
    if (!gone[i]) kept.push_back(out[i]);
  out = std::move(kept);
}

std::optional<std::string> page_outline_font(const page::PageScene& scene) {
  return drawn_page_font(scene, [&] { return symbols::drawn::distinct(scene.prims->blobs); });
}

std::vector<StaffInput> staff_inputs(const page::PageScene& scene, std::span<const std::size_t> not_the_staves,
                                     std::vector<page::Tuplet>* shape_tuplets) {
  // The page's distinct shapes, worked out once for all its staves when one of them asks.
  std::optional<std::vector<primitives::Blob>> distinct_shapes;
  auto shapes = [&]() -> const std::vector<primitives::Blob>& {
    if (!distinct_shapes) distinct_shapes = symbols::drawn::distinct(scene.prims->blobs);
    return *distinct_shapes;
  };
  const std::optional<std::string> drawn_font = drawn_page_font(scene, shapes);
  std::vector<StaffInput> out;
  std::vector<page::Tuplet> drawn_tuplets;
  const float h = scene.page_size.second;
  for (std::size_t k = 0; k < scene.staves.size(); ++k) {
    const page::StaffPt& s = scene.staves[k];
    StaffInput in;
    in.staff = k;
    in.frame = Frame{s.top, s.bottom, s.left, s.right, s.space};
    float sp = s.space;
    std::vector<float> font_sizes;  // of each glyph, beside in.glyphs
    for (const page::Mark& m : scene.marks) {
      if (!m.staff || *m.staff != k) continue;
      // The figures of a volta's label are no notes' and no tuplet's.
      bool label = std::any_of(scene.voltas.begin(), scene.voltas.end(), [&](const form::Volta& v) {
        return std::find(v.glyphs.begin(), v.glyphs.end(), m.glyph) != v.glyphs.end();
      });
      if (label || std::binary_search(not_the_staves.begin(), not_the_staves.end(), m.glyph)) continue;
      auto box = scene.glyph_box(m.glyph);
      G g;
      g.x = box.left;
      g.width = box.right - box.left;
      g.y = box.y;
      g.height = sp;
      g.symbol = m.symbol;
      if (scene.prims && m.glyph < scene.prims->glyph_blobs.size() && scene.prims->glyph_blobs[m.glyph]) {
        const auto& b = *scene.prims->glyph_blobs[m.glyph];
        g.height = (b.bottom - b.top) * h;
        // Digits and rests stand on their baseline; their ink tells where they are.
        if (!g.symbol.is_note_head() && !g.symbol.is(SymbolKind::Accidental)) g.y = (b.top + b.bottom) / 2 * h;
        // The filled and half heads of OpusStd and HelsinkiStd advance further than their ink: an
        // up stem stands at the ink's right end, not at the glyph's.
        const float ink = b.right * scene.page_size.first - g.x;
        if (ink > 0 && symbols::ink_right(scene.prims->glyphs[m.glyph])) g.width2 = ink;
      }
      in.glyphs.push_back(g);
      font_sizes.push_back(scene.prims && m.glyph < scene.prims->glyphs.size() ? scene.prims->glyphs[m.glyph].size : 0);
    }
    // Heads without ink of their own stand a staff space high; a head set smaller than the
    // staff's usual heads (a grace or cue note) is made as much smaller, so that its size tells.
    {
      std::vector<float> sizes;
      for (std::size_t i = 0; i < in.glyphs.size(); ++i)
        if (is_head_glyph(in.glyphs[i]) && font_sizes[i] > 0) sizes.push_back(font_sizes[i]);
      const float usual = full_size(std::move(sizes));
      for (std::size_t i = 0; i < in.glyphs.size(); ++i) {
        G& g = in.glyphs[i];
        if (usual > 0 && is_head_glyph(g) && font_sizes[i] > 0 && font_sizes[i] < usual && g.height == sp)
          g.height = sp * font_sizes[i] / usual;
      }
    }
    if (!in.glyphs.empty() && scene.prims)
      outline_signs(scene, k, shapes(), in.glyphs);
    else if (in.glyphs.empty() && drawn_font)
      outlined_symbols(scene, k, *drawn_font, shapes(), in.glyphs, drawn_tuplets);
    else if (in.glyphs.empty() && scene.prims && scene.prims->producer.starts_with("abcm2ps"))
      drawn_symbols(scene, k, shapes(), in.glyphs);
    // A head drawn as a shape off the staff without its ledger lines is a metronome mark's note,
    // as a font's head there is.
    std::erase_if(in.glyphs, [&](const G& g) { return is_head_glyph(g) && scene.head_off_staff(k, centre_x(g), g.y); });
    // An octave figure set as text under or over a treble clef (LilyPond's "treble_8") stands
    // with the clef's glyphs; then each clef takes the kind its octave marks give it.
    for (const page::Token& t : scene.tokens) {
      if (t.text != "8") continue;
      G g;
      g.x = t.x0;
      g.width = t.x1 - t.x0;
      g.y = (t.top + t.bottom) / 2;
      g.height = t.size;
      g.symbol = symbols::Symbol::unit(SymbolKind::ClefOctave);
      bool by_clef = std::any_of(in.glyphs.begin(), in.glyphs.end(), [&](const G& c) {
        return c.symbol.is(SymbolKind::Clef) && c.symbol.clef_kind() == symbols::Clef::G &&
               std::fabs(centre_x(c) - centre_x(g)) < 1.5f * sp &&
               ((g.y > s.bottom && g.y < s.bottom + 3.5f * sp) || (g.y < s.top && g.y > s.top - 3.5f * sp));
      });
      if (by_clef) in.glyphs.push_back(g);
    }
    // The staff's symbols in x order, as every later step reads them.
    std::stable_sort(in.glyphs.begin(), in.glyphs.end(), [](const G& a, const G& b) { return float_less(a.x, b.x); });
    {
      std::vector<bool> used(in.glyphs.size(), false);
      auto signs = page_reading::clef_signs(in.glyphs, s, used);
      std::size_t n = 0;
      for (G& g : in.glyphs) {
        if (!g.symbol.is(SymbolKind::Clef) && !g.symbol.is(SymbolKind::PercussionClef)) continue;
        if (g.symbol.is(SymbolKind::Clef) && n < signs.clefs.size())
          g.symbol = symbols::Symbol::clef(signs.clefs[n].clef);
        ++n;
      }
    }
    // A C clef off the middle line (the tenor clef on the fourth) moves every step it governs.
    for (const G& g : in.glyphs)
      if (g.symbol.is(SymbolKind::Clef) && g.symbol.clef_kind() == symbols::Clef::C) {
        in.frame.c_shift = 4 - int32_t(std::round((s.bottom - g.y) / (0.5f * sp)));
        break;
      }
    for (const Beam& b : scene.beams)
      if (std::max(b.y0, b.y1) > s.top - 8 * sp && std::min(b.y0, b.y1) < s.bottom + 8 * sp) in.beams.push_back(b);
    for (const page::Tuplet& t : scene.tuplets)
      if (t.staff == k)
        in.tuplets.push_back(TupletSpan{(t.bbox.left + t.bbox.right) / 2, t.from, t.to, t.actual, t.known, t.normal,
                                        t.token ? scene.tokens[*t.token].text.find(':') == std::string::npos
                                                : t.glyphs.size() <= 1});
    for (const page::Ottava& o : scene.ottavas)
      if (o.staff == k) in.ottavas.push_back(OttavaLine{o.x0, o.x1, o.shift});
    out.push_back(std::move(in));
  }
  staff_bar_lines(scene, out);
  // The tuplets whose numbers are drawn as shapes belong to the staff each was placed on, which
  // need not be the staff its shape was read with.
  for (const page::Tuplet& t : drawn_tuplets)
    if (t.staff < out.size())
      out[t.staff].tuplets.push_back(
          TupletSpan{(t.bbox.left + t.bbox.right) / 2, t.from, t.to, t.actual, t.known, t.normal, true});
  if (shape_tuplets) *shape_tuplets = std::move(drawn_tuplets);
  return out;
}

std::vector<StaffRead> read_page(const page::PageScene& scene) {
  page_reading::Carry carry;
  return page_reading::system_loop(scene, carry, {1.0f, 1.0f}).reads;
}

}  // namespace score_reader::staff_reading
