/*
 * Turns a page's primitives, whose coordinates are shares of the page size, into a scene in points
 * where marks are tied to staves by index. build() finds the staves first, because the later steps
 * look them up, then makes tokens, beams and marks, and from these the voltas, tuplets and
 * ottavas. staff_near proposes a staff by distance, and for noteheads the ledger line tests
 * confirm, change or remove it. The scene keeps a pointer to the primitives, which must outlive it
 * and its copies.
 */
#include "score_reader/src/scene/page_scene.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "score_reader/src/pdf/overrides.hpp"
#include "score_reader/src/scene/text.hpp"
#include "score_reader/src/symbols/classify.hpp"
#include "score_reader/src/symbols/templates.hpp"

namespace score_reader::page {

namespace {

using symbols::SymbolKind;

float at_least_one(float v) { return v >= 1.0f ? v : 1.0f; }  // NaN fails the test and counts as 1

// No-break spaces (0xA0, 0x202F) count too, so a text run is also cut into words there.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

float band_distance(const StaffPt& s, float y) {
  if (y < s.top) return s.top - y;
  if (y > s.bottom) return y - s.bottom;
  return 0;
}

// Reduces a quad to the centre line between its left and right sides plus a mean thickness. Both
// sides must be upright to within half a point; otherwise there is no beam.
std::optional<Beam> beam_of(const primitives::Quad& quad, float w, float h) {
  std::array<primitives::Pt, 4> p;
  for (int k = 0; k < 4; ++k) p[k] = {quad[k].first * w, quad[k].second * h};
  // After sorting by x, corners 0 and 1 are the left side and 2 and 3 the right. The total order
  // keeps the sort valid even with a NaN, which plain < would not.
  std::stable_sort(p.begin(), p.end(),
                   [](const auto& a, const auto& b) { return layout::total_less(a.first, b.first); });
  if (std::fabs(p[0].first - p[1].first) > 0.5f) return std::nullopt;
  const float thickness = (std::fabs(p[0].second - p[1].second) + std::fabs(p[2].second - p[3].second)) / 2;
  const float min_length = std::clamp(1.5f * thickness, 2.0f, 3.0f);
  if (std::fabs(p[2].first - p[3].first) > 0.5f) return std::nullopt;
  const float left = (p[0].first + p[1].first) / 2, right = (p[2].first + p[3].first) / 2;
  if (!(right - left >= min_length)) return std::nullopt;
  // The limit grows with the page's shorter side but stays at least 6: a 595 by 842 page gives 6,
  // a 1224 by 1584 page gives 12.
  const float largest = 6.0f * std::max(std::min(w, h) / 612.0f, 1.0f);
  if (!(thickness >= 1.0f && thickness <= largest)) return std::nullopt;
  return Beam{left, (p[0].second + p[1].second) / 2, right, (p[2].second + p[3].second) / 2, thickness};
}

PageScene::PageScene() = default;
PageScene::PageScene(const PageScene&) = default;
PageScene::PageScene(PageScene&&) noexcept = default;
PageScene& PageScene::operator=(const PageScene&) = default;
PageScene& PageScene::operator=(PageScene&&) noexcept = default;
PageScene::~PageScene() = default;

PageScene PageScene::build(const primitives::PagePrimitives& prims) {
  PageScene scene;
  scene.prims = &prims;
  const float w = at_least_one(prims.page_size.first), h = at_least_one(prims.page_size.second);
  scene.page_size = {w, h};
  scene.rules_.reserve(prims.vlines.size());
  for (std::size_t k = 0; k < prims.vlines.size(); ++k) scene.rules_.push_back(scene.rule_at(k));
  scene.rules_by_x_ = XIndex(scene.rules_.size(), [&](std::size_t k) { return scene.rules_[k].x; });
  scene.boxes_.reserve(prims.glyphs.size());
  for (std::size_t k = 0; k < prims.glyphs.size(); ++k) scene.boxes_.push_back(scene.glyph_box(k));

  // Marks, voltas and tuplets refer to staves by index, so the list must be complete and in its
  // final order before they are read. Six-line sets stay in their own list, which staff_near does
  // not search.
  scene.staves = layout::find_line_sets(prims, 5, w, h);
  if (prims.producer.find("MuseScore") != std::string::npos) layout::one_line_staves(prims, w, h, scene.staves);
  scene.tab_sets = layout::find_line_sets(prims, 6, w, h);

  for (std::size_t i = 0; i < prims.texts.size(); ++i) {
    const auto& run = prims.texts[i];
    const bool italic = i < prims.text_italic.size() && prims.text_italic[i];
    const auto chars = scene_text::characters(run.text);
    std::size_t from = 0, to = chars.size();
    while (from < to && is_white_space(chars[from].first)) ++from;
    while (to > from && is_white_space(chars[to - 1].first)) --to;
    if (from == to) continue;
    const float X0 = w * run.left, X1 = w * run.right, T = h * run.top, B = h * run.bottom, S = h * run.size;
    auto bytes = [&](std::size_t a, std::size_t b) {
      std::size_t start = chars[a].second, end = b < chars.size() ? chars[b].second : run.text.size();
      return run.text.substr(start, end - start);
    };
    const bool inner_space = std::any_of(chars.begin() + std::ptrdiff_t(from), chars.begin() + std::ptrdiff_t(to),
                                         [](const auto& c) { return is_white_space(c.first); });
    // A run of one word keeps the run's own edges and has its flag set to true; words cut from a
    // longer run have estimated edges and false.
    if (!inner_space) {
      scene.tokens.push_back(Token{std::nullopt, bytes(from, to), X0, T, X1, B, S, B - 0.2f * S, true, italic});
      continue;
    }
    // Each word takes the share of the run's width that its characters take of the whole text,
    // at the place where it actually stands.
    const float n = float(std::max<std::size_t>(chars.size(), 1));
    // A run "a bc" from x 100 to 140 has n = 4: "a" gets 100 to 110 and "bc" gets 120 to 140.
    for (std::size_t k = from; k < to;) {
      if (is_white_space(chars[k].first)) {
        ++k;
        continue;
      }
      std::size_t e = k;
      while (e < to && !is_white_space(chars[e].first)) ++e;
      scene.tokens.push_back(Token{std::nullopt, bytes(k, e), X0 + (X1 - X0) * float(k) / n, T,
                                   X0 + (X1 - X0) * float(e) / n, B, S, B - 0.2f * S, false, italic});
      k = e;
    }
  }

  for (std::size_t i = 0; i < prims.glyphs.size(); ++i) {
    const auto& g = prims.glyphs[i];
    const uint32_t c = g.unicode;
    const bool digit = c >= '0' && c <= '9';
    if (!(digit || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) continue;
    const float S = h * g.size;
    const auto fam = symbols::family(g.font);
    // Digits of these two families are taken to be half the size high instead of three quarters.
    // The token's size is then worked out from that height: a glyph size of 20 gives a height of
    // 10 and a token size of about 13.9.
    const bool narrow = digit && (fam == symbols::FontFamily::MaestroLayout || fam == symbols::FontFamily::Feta);
    const float d = narrow ? 0.5f * S : 0.75f * S;
    const float x0 = w * g.x, base = h * g.y;
    scene.tokens.push_back(Token{i, std::string(1, char(c)), x0, base - d, x0 + w * g.width, base,
                                 narrow ? d / 0.72f : S, base, false, false});
  }

  scene.read_beams();
  scene.read_marks();
  if (!scene.staves.empty()) {
    scene.join_stemmed_heads();
    scene.join_stemmed_flags();
    scene.unread_split_chords();
  }
  scene.voltas = scene.read_voltas();
  scene.follow_heads();
  scene.tuplets = scene.read_tuplets();
  // A tuplet's bracket above the staff looks like an ending's opening hook with its label: an
  // ending whose hook is where a tuplet's bracket begins and whose label is that tuplet's
  // number is the tuplet's.
  std::erase_if(scene.voltas, [&](const Volta& v) {
    // A tuplet with `beam` set does not remove an ending. Both lists must be complete here, so
    // this follows read_tuplets.
    return std::any_of(scene.tuplets.begin(), scene.tuplets.end(), [&](const Tuplet& t) {
      return !t.beam && t.staff == v.staff && std::fabs(t.from - v.x0) < 0.3f * v.space &&
             t.bbox.left > v.x0 - 0.2f * v.space && t.bbox.right < v.x0 + 4 * v.space;
    });
  });
  // Reads tokens, marks and both staff lists, so it has to come after them.
  scene.ottavas = scene.read_ottavas();
  return scene;
}

void PageScene::read_beams() {
  const float w = page_size.first, h = page_size.second;
  for (const auto& q : prims->beams) {
    auto b = beam_of(q, w, h);
    if (!b) continue;
    // The dash test applies to level quads only. With a space of 7 it drops those up to 1.26
    // points thick and 21 long; beam_of has already refused anything thinner than 1 point.
    if (std::fabs(b->y0 - b->y1) < 0.1f) {
      if (auto s = staff_near((b->x0 + b->x1) / 2, (b->y0 + b->y1) / 2, 6, 0, 0)) {
        const float sp = staves[*s].space;
        if (b->thickness <= 0.18f * sp && b->x1 - b->x0 <= 3 * sp) continue;  // a short dash on a staff
      }
    }
    beams.push_back(*b);
  }
}

// Uses the list read_marks fills, and classifies afresh before that. It gives the glyph's plain
// class: a symbol that read_marks changes later, by shape or by ring, shows only in the mark.
symbols::Symbol PageScene::classified(std::size_t glyph) const {
  return glyph < classified_.size() ? classified_[glyph] : symbols::classify_glyph(prims->glyphs[glyph]);
}

// Adds one mark per glyph, in glyph order. All glyphs are classified first because the ledger
// tests for one head also ask about glyphs further on.
void PageScene::read_marks() {
  const float w = page_size.first, h = page_size.second;
  classified_.reserve(prims->glyphs.size());
  for (const auto& g : prims->glyphs) classified_.push_back(symbols::classify_glyph(g));
  marks.reserve(prims->glyphs.size());
  for (std::size_t i = 0; i < prims->glyphs.size(); ++i) {
    const auto& g = prims->glyphs[i];
    const float x = w * g.x, y = h * g.y, xc = x + w * g.width / 2;
    Mark m;
    m.glyph = i;
    m.symbol = classified_[i];
    // A rest belongs to the staff its ink lies by: its glyph's origin may sit on another staff's
    // side (a rest drawn far out for a voice, or midway between two staves).
    if (m.symbol.is(SymbolKind::Rest) && i < prims->glyph_blobs.size() && prims->glyph_blobs[i]) {
      const auto& b = *prims->glyph_blobs[i];
      m.staff = staff_near(x, (b.top + b.bottom) / 2 * h, 6, 3, 2);
    }
    if (!m.staff) m.staff = staff_near(x, y, 6, 3, 2);
    // A glyph of a font whose codes say nothing is named by its outline's shape, when asked.
    if (m.symbol.is(SymbolKind::Unknown) && prims->read_unknown_shapes && m.staff && i < prims->glyph_blobs.size() &&
        prims->glyph_blobs[i]) {
      const auto& s = staves[*m.staff];
      if (auto shaped = symbols::outline::shape_of_unknown(*prims->glyph_blobs[i], g.font, w, h, s.space, s.top))
        m.symbol = *shaped;
    }
    if (m.symbol.is(SymbolKind::Head)) {
      // The nearest staff is only a first guess: ledger lines may move the head to another staff,
      // and a head too far out without its ledgers ends with none.
      if (m.staff) {
        m.staff = ledgered_staff(*m.staff, xc, y);
        if (head_off_staff(*m.staff, xc, y)) m.staff.reset();
      } else {
        // A head near no staff goes to the nearest staff within eight spaces whose ledger lines
        // lead to it.
        std::optional<std::size_t> best;
        float best_d = 0;
        for (std::size_t j = 0; j < staves.size(); ++j) {
          const float d = band_distance(staves[j], y);
          if (!(d <= 8.2f * staves[j].space) || !ledger_toward(j, xc, y)) continue;
          if (!best || layout::total_less(d, best_d)) best = j, best_d = d;
        }
        if (best) m.staff = best;
      }
    } else if (m.symbol.is(SymbolKind::ClefOctave)) {
      if (auto s = treble_clef_over(xc, y)) m.staff = s;
    } else if (m.symbol.is(SymbolKind::Digit) && m.staff) {
      // The digit's middle is taken as 0.35 of a space above its origin, and must lie in a nearly
      // square enclosure. With a space of 5, a ring 10 by 9 passes (ratio 1.11) and one 10 by 7
      // fails (1.43).
      const float sp = staves[*m.staff].space, yr = y - 0.35f * sp;
      for (const auto& r : prims->enclosures) {
        const float L = r.left * w, T = r.top * h, R = r.right * w, B = r.bottom * h;
        if (R - L >= 0.8f * sp && R - L <= 4 * sp && T < yr && yr < B && L < xc && xc < R &&
            std::fabs((R - L) / std::max(B - T, 0.01f) - 1) < 0.3f) {
          m.symbol = symbols::Symbol::string_number(m.symbol.digit_value());
          m.ring = r;
          break;
        }
      }
    }
    marks.push_back(m);
  }
}

std::optional<std::size_t> PageScene::staff_near(float x, float y, float v, float l, float r) const {
  return staff_near_where(x, y, v, l, r, [](std::size_t) { return true; });
}

// v, l and r are reaches in each staff's own spaces: up and down, left, and right. The vertically
// nearest accepted staff wins, and the earlier one on a tie; a refused staff does not hide one
// further off.
std::optional<std::size_t> PageScene::staff_near_where(float x, float y, float v, float l, float r,
                                                       const std::function<bool(std::size_t)>& accept) const {
  std::optional<std::size_t> best;
  float best_d = 0;
  for (std::size_t k = 0; k < staves.size(); ++k) {
    const StaffPt& s = staves[k];
    const float sp = s.space;
    if (!(s.top - v * sp < y && y < s.bottom + v * sp && s.left - l * sp < x && x < s.right + r * sp)) continue;
    if (!accept(k)) continue;
    const float d = band_distance(s, y);
    if (!best || layout::total_less(d, best_d)) best = k, best_d = d;
  }
  return best;
}

std::vector<layout::Plumb> PageScene::plumb_rules() const {
  const float w = page_size.first, h = page_size.second;
  std::vector<layout::Plumb> rules;
  rules.reserve(prims->vlines.size());
  for (const auto& v : prims->vlines) rules.push_back({v.x * w, std::min(v.y0, v.y1) * h, std::max(v.y0, v.y1) * h});
  return rules;
}

// Gives one number per staff, in the order of `staves`, worked out anew at each call. The edits
// come last so that they override what the rules suggest.
std::vector<uint32_t> PageScene::systems() const {
  auto out = layout::systems_of(staves, layout::join_plumb_lines(plumb_rules(), false, false));
  // The user's splits and joins of this page's systems.
  pdf::apply_system_edits(out, prims->system_edits);
  return out;
}

// The limit of five spaces on the length keeps staff lines from counting as ledgers.
bool PageScene::ledger_at(float x, float y, float sp) const {
  const float w = page_size.first, h = page_size.second;
  for (const auto& l : prims->hlines) {
    const float left = w * std::min(l.x0, l.x1), right = w * std::max(l.x0, l.x1);
    if (std::fabs(h * l.y - y) < 0.15f * sp && left < x && x < right && right - left < 5 * sp) return true;
  }
  return false;
}

// A notehead in the column of x whose offset from y, measured towards o, lies in (lo, hi).
bool PageScene::head_in_column(float x, float y, float sp, float o, float lo, float hi) const {
  const float w = page_size.first, h = page_size.second;
  for (std::size_t i = 0; i < prims->glyphs.size(); ++i) {
    const auto& g = prims->glyphs[i];
    if (!(std::fabs(w * (g.x + g.width / 2) - x) < 0.6f * sp)) continue;
    // With o = -1, a head 10 points above y has an offset of +10. The class is asked last, for
    // glyphs already in place.
    const float off = (h * g.y - y) * o;
    if (!(off > lo && off < hi)) continue;
    if (classified(i).is(SymbolKind::Head)) return true;
  }
  return false;
}

// Tells whether the ledger lines allow a head at (x, y) to belong to staff s. The rules differ for
// one-line staves, for heads in or right beside the staff, for those over seven spaces out, and
// for those between.
bool PageScene::ledger_toward(std::size_t s, float x, float y) const {
  if (s >= staves.size()) return false;
  const StaffPt& st = staves[s];
  const float T = st.top, B = st.bottom, sp = st.space;
  const float w = page_size.first, h = page_size.second;
  // A one-line staff claims heads within 1.6 spaces, unless a ledger at the head or half a space
  // either side speaks for another staff.
  if (st.lines == 1) {
    if (ledger_at(x, y - 0.5f * sp, sp) || ledger_at(x, y, sp) || ledger_at(x, y + 0.5f * sp, sp)) return false;
    return std::fabs(y - (T + B) / 2) < 1.6f * sp;
  }
  const bool below = y > B;
  const float o = below ? 1.0f : -1.0f, E = below ? B : T;
  if (T - 0.75f * sp < y && y < B + 0.75f * sp) {
    if (T - 0.1f * sp <= y && y <= B + 0.1f * sp) return true;
    // Just outside the staff no ledger is needed. A ledger through the head, or half a space
    // further out, suggests the head hangs from another staff, unless a further head in the column
    // explains it.
    const bool head_beyond = head_in_column(x, y, sp, o, 0.25f * sp, 7 * sp);
    for (const auto& l : prims->hlines) {
      const float left = w * std::min(l.x0, l.x1), right = w * std::max(l.x0, l.x1), ly = h * l.y;
      if (std::fabs(ly - y) < 0.25f * sp && std::fabs(ly - E) > 0.1f * sp && left < x && x < right &&
          right - left < 5 * sp)
        return head_beyond;
    }
    if (head_beyond) return true;
    return !ledger_at(x, y + 0.5f * o * sp, sp);
  }
  if (x < st.left || x > st.right) return false;
  if (y < T - 7 * sp || y > B + 7 * sp) {
    // This far out, each ledger from the staff to the head must be there: with a space of 5, a
    // head 37 points beyond the edge needs 7. The bound of 13 also stops a NaN or infinity before
    // the cast to int.
    const float n = std::floor(std::fabs(y - E) / sp);
    if (!(n < 13)) return false;
    for (int k = 1; k <= int(n); ++k)
      if (!ledger_at(x, E + o * float(k) * sp, sp)) return false;
    return true;
  }
  // Finds the gap from the head to the next staff on the far side. Comparing middles leaves out
  // the staff itself.
  float u = std::numeric_limits<float>::max();
  const float middle = (T + B) / 2;
  for (const auto& other : staves) {
    if (other.lines < 2 || (other.top + other.bottom) / 2 == middle || !(other.left < x && x < other.right)) continue;
    const float d = below ? other.top - y : y - other.bottom;
    if (d > 0) u = std::min(u, d);
  }
  const float U = u / sp, m = std::round(U);
  const bool exact = (m == 3 || m == 4) && std::fabs(U - m) < 0.25f;
  auto ledgers_to = [&](int count) {
    for (int k = 1; k <= count; ++k)
      if (!ledger_at(x, y + float(k) * o * sp, sp)) return false;
    return true;
  };
  // Ledgers that run on past the head, for four lines or right up to the next staff, belong to
  // that staff if no further head needs them. If that staff begins 3 spaces on, ledgers at 1 and 2
  // spaces are enough.
  const bool run_on = ledgers_to(4) || (exact && ledgers_to(int(m) - 1));
  if (run_on && !head_in_column(x, y, sp, o, 0.25f * sp, std::numeric_limits<float>::infinity())) return false;
  // In the middle range, one ledger next to the staff is enough here; head_off_staff later asks
  // for the full run.
  return ledger_at(x, below ? B + sp : T - sp, sp);
}

bool PageScene::head_off_staff(std::size_t s, float x, float y) const {
  const StaffPt& st = staves[s];
  const bool below = y > st.bottom;
  const float beyond = below ? y - st.bottom : st.top - y;
  if (st.lines <= 1 || beyond < 1.25f * st.space) return false;
  // The added quarter counts a ledger the head nearly reaches: 1.8 spaces out gives floor(2.05),
  // so two are needed. Heads less than 1.25 spaces out were let through above.
  const int n = int(std::floor(beyond / st.space + 0.25f));
  bool ledgers = n < 13;
  for (int k = 1; k <= n && ledgers; ++k)
    ledgers = ledger_at(x, below ? st.bottom + float(k) * st.space : st.top - float(k) * st.space, st.space);
  return !ledgers;
}

// Keeps s when its ledgers agree, else takes the nearest staff whose ledgers do. If none does, s
// is returned unchanged and head_off_staff has the last word.
std::size_t PageScene::ledgered_staff(std::size_t s, float x, float y) const {
  if (ledger_toward(s, x, y)) return s;
  std::optional<std::size_t> best;
  float best_d = 0;
  for (std::size_t j = 0; j < staves.size(); ++j) {
    if (j == s || !ledger_toward(j, x, y)) continue;
    const float d = band_distance(staves[j], y);
    if (!best || layout::total_less(d, best_d)) best = j, best_d = d;
  }
  return best.value_or(s);
}

// Finds the staff whose G clef stands over a point less than 3.5 spaces below its bottom line.
// Glyph order decides if several fit.
std::optional<std::size_t> PageScene::treble_clef_over(float x, float y) const {
  const float w = page_size.first, h = page_size.second;
  for (std::size_t i = 0; i < prims->glyphs.size(); ++i) {
    const auto& g = prims->glyphs[i];
    auto sym = classified(i);
    if (!sym.is(SymbolKind::Clef) || sym.clef_kind() != symbols::Clef::G) continue;
    const float gx = w * (g.x + g.width / 2);
    auto s = staff_near(gx, h * g.y, 1, 3, 2);
    if (!s) continue;
    const StaffPt& st = staves[*s];
    if (std::fabs(gx - x) < 1.5f * st.space && st.bottom < y && y < st.bottom + 3.5f * st.space) return s;
  }
  return std::nullopt;
}

// Takes the height of the line at x and tells whether it lies on a staff while y is outside, on
// the same side and at most 2c away. For a staff from 100 to 120, c = 5, a height of 118 and y =
// 126 give true. The staff found is returned even with false.
std::pair<bool, std::optional<std::size_t>> PageScene::clear_of_staff(float x0, float y0, float x1, float y1, float x,
                                                                      float y, float c) const {
  // A nearly upright line takes its mid height, which avoids dividing by a width of about zero.
  const float ys = std::fabs(x1 - x0) < 0.001f ? (y0 + y1) / 2 : y0 + (x - x0) * (y1 - y0) / (x1 - x0);
  auto s = staff_near(x, ys, 0.5f, 1, 1);
  if (!s) return {false, std::nullopt};
  const StaffPt& st = staves[*s];
  const bool on_staff = st.top - 0.5f * c < ys && ys < st.bottom + 0.5f * c;
  const bool below = y > ys && y > st.bottom && y - st.bottom <= 2 * c;
  const bool above = y < ys && y < st.top && st.top - y <= 2 * c;
  return {on_staff && (below || above), s};
}

}  // namespace score_reader::page
