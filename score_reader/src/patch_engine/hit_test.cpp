/*
 * Finds what lies under a point of a shown page and prepares the marks and lines around it.
 * hit_test() narrows from staff to bar, then looks for an accidental, and turns to note heads only
 * when no accidental is hit. onset_at() goes from a horizontal position to a musical time within a
 * bar. Positions are fractions of the page's width and height, so horizontal distances are
 * multiplied by the aspect before they are compared with vertical ones, and a staff space is a
 * quarter of the staff's height.
 */
#include "score_reader/src/patch_engine/hit_test.hpp"

#include <algorithm>
#include <cmath>

#include "score_reader/src/hidden/hidden.hpp"
#include "score_reader/src/patch_engine/glyph.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/primitives.hpp"
#include "score_reader/src/scene/page_scene.hpp"

namespace score_reader::patch_engine {

namespace {

constexpr char32_t kBlackHead = 0xE0A4;

struct Candidate {
  std::pair<float, float> at;
  // Index into the reading's heads; empty for grace and left-out heads, which target_of() reports
  // as NoNote.
  std::optional<std::size_t> note;
};

// The heads of a bar: those of its reading (music, else partial reading) with their note index,
// then its grace heads and the heads the reading left out.
std::vector<Candidate> candidates(const notation::Measure& m) {
  std::vector<Candidate> out;
  const notation::MeasureMusic* r = notation::reading_of(m.music);
  if (!r && m.partial) r = &*m.partial;
  if (r) {
    for (std::size_t i = 0; i < r->heads.size(); ++i) out.push_back({r->heads[i], i});
    for (const auto& g : r->graces) out.push_back({g.head, std::nullopt});
  }
  for (const auto& p : m.left_out) out.push_back({p, std::nullopt});
  for (const auto& n : m.left_out_notes) out.push_back({n.head, std::nullopt});
  return out;
}

HitTarget target_of(const Candidate& c) {
  if (c.note) return *c.note;
  return NoNote{};
}

}  // namespace

// The box is centred on (x, y) and sized by the black head's outline, or 1.2 by 1 staff spaces
// without one. The width is divided by the aspect to become a fraction of the page width: with the
// fallback, space 0.01 and aspect 0.75 give a box 0.016 wide and 0.01 high.
Box head_rect(float x, float y, float space, float aspect) {
  float w = 1.2f, h = 1.0f;
  if (const auto b = glyph::glyph_bounds(kBlackHead)) {
    w = b->max.first - b->min.first;
    h = b->max.second - b->min.second;
  }
  const float half_w = space * w / aspect / 2, half_h = space * h / 2;
  return {x - half_w, y - half_h, x + half_w, y + half_h};
}

// Gives nothing without a page, a staff near enough, a bar under x or a number for that bar.
// Inside a bar but away from signs and heads it still returns a hit, which then carries just the
// bar's details.
std::optional<HeadHit> hit_test(const BarIndex& index, const PageMarks& marks, std::size_t page_index, float x,
                                float y) {
  if (!marks.page) return std::nullopt;
  const notation::PageNotation& page = *marks.page;
  const float aspect = marks.aspect;
  std::optional<std::size_t> staff;
  float staff_distance = 0;
  for (std::size_t s = 0; s < page.staves.size(); ++s) {
    const auto& st = page.staves[s];
    const float d = y < st.top ? st.top - y : (y > st.bottom ? y - st.bottom : 0);
    // A staff reaches six staff spaces beyond its outer lines: one 0.04 high accepts points up to
    // 0.06 away. The negated test also skips a staff whose limit is NaN.
    if (!(d <= 6 * (st.bottom - st.top) / 4)) continue;
    if (!staff || d < staff_distance) {
      staff = s;
      staff_distance = d;
    }
  }
  if (!staff) return std::nullopt;
  std::optional<std::size_t> measure;
  // Both edges count as inside, so on a barline shared by two bars the one listed first is taken.
  for (std::size_t i = 0; i < page.measures.size() && !measure; ++i)
    if (page.measures[i].staff == *staff && page.measures[i].x0 <= x && x <= page.measures[i].x1) measure = i;
  if (!measure) return std::nullopt;
  const auto number = index.number_of(page_index, *measure);
  if (!number) return std::nullopt;
  const notation::Measure& m = page.measures[*measure];
  const float s = (page.staves[*staff].bottom - page.staves[*staff].top) / 4;

  HeadHit hit;
  hit.page = page_index;
  hit.measure = *measure;
  hit.staff = *staff;
  hit.number = *number;
  const auto heads = candidates(m);
  auto hollow_at = [&](std::pair<float, float> h) {
    return std::any_of(marks.hollow_heads.begin(), marks.hollow_heads.end(), [&](const auto& p) {
      return std::hypot((p.first - h.first) * aspect, p.second - h.second) <= 0.5f * s;
    });
  };

  // The sign's box is widened by 0.3 staff space on each side; f is that margin vertically, w
  // horizontally.
  const float f = 0.3f * s, w = f / aspect;
  const AccidentalMark* sign = nullptr;
  float sign_distance = 0;
  for (const AccidentalMark& a : marks.accidentals) {
    if (a.staff != *staff || a.anchor.first < m.x0 || a.anchor.first > m.x1) continue;
    if (x < a.rect[0] - w || x > a.rect[2] + w || y < a.rect[1] - f || y > a.rect[3] + f) continue;
    const float d = std::hypot(((a.rect[0] + a.rect[2]) / 2 - x) * aspect, (a.rect[1] + a.rect[3]) / 2 - y);
    if (!sign || d < sign_distance) {
      sign = &a;
      sign_distance = d;
    }
  }
  // The sign belongs to the leftmost head that starts right of the sign's left edge, lies within
  // half a space of its height and less than three spaces past its right edge. Without such a head
  // the sign is still reported, with NoNote as its target.
  if (sign) {
    const Candidate* after = nullptr;
    for (const Candidate& c : heads)
      if (std::fabs(c.at.second - sign->anchor.second) <= 0.5f * s && c.at.first > sign->rect[0] &&
          (c.at.first - sign->rect[2]) * aspect < 3 * s && (!after || c.at.first < after->at.first))
        after = &c;
    hit.rect = sign->rect;
    hit.accidental = sign->kind;
    if (after) {
      hit.target = target_of(*after);
      hit.head = after->at;
      hit.hollow = hollow_at(after->at);
    } else {
      hit.target = NoNote{};
    }
    return hit;
  }

  const Candidate* nearest = nullptr;
  float nearest_distance = 0;
  for (const Candidate& c : heads) {
    const float d = std::hypot((c.at.first - x) * aspect, c.at.second - y);
    // A head is hit within one staff space of its centre. The strict comparison keeps the earlier
    // candidate on a tie, so a note of the reading wins over a left-out head at the same place.
    if (d < s && (!nearest || d < nearest_distance)) {
      nearest = &c;
      nearest_distance = d;
    }
  }
  if (nearest) {
    hit.target = target_of(*nearest);
    hit.head = nearest->at;
    hit.rect = head_rect(nearest->at.first, nearest->at.second, s, aspect);
    hit.hollow = hollow_at(nearest->at);
  }
  return hit;
}

// Each line becomes a box without thickness, horizontal lines first, in the coordinates of the
// primitives.
std::vector<Box> page_lines(const primitives::PagePrimitives& prims) {
  std::vector<Box> out;
  out.reserve(prims.hlines.size() + prims.vlines.size());
  for (const auto& h : prims.hlines) out.push_back({h.x0, h.y, h.x1, h.y});
  for (const auto& v : prims.vlines) out.push_back({v.x, v.y0, v.x, v.y1});
  return out;
}

namespace {

char32_t accidental_code(symbols::Accidental a) {
  switch (a) {
    case symbols::Accidental::Sharp: return 0xE262;
    case symbols::Accidental::Flat: return 0xE260;
    case symbols::Accidental::Natural: return 0xE261;
    case symbols::Accidental::DoubleSharp: return 0xE263;
    case symbols::Accidental::DoubleFlat: return 0xE264;
  }
  return 0xE261;
}

}  // namespace

std::vector<AccidentalMark> page_accidentals(const primitives::PagePrimitives& prims) {
  const page::PageScene scene = page::PageScene::build(prims);
  const float w = scene.page_size.first, h = scene.page_size.second;
  const float aspect = h > 0 ? w / h : 1;
  std::vector<AccidentalMark> out;
  for (const page::Mark& m : scene.marks) {
    // A mark without a valid staff is dropped because the staff's space is what scales the outline
    // to the page.
    if (!m.symbol.is(symbols::SymbolKind::Accidental) || !m.staff || *m.staff >= scene.staves.size() ||
        m.glyph >= prims.glyphs.size())
      continue;
    const symbols::Accidental kind = m.symbol.accidental_kind();
    const auto box = glyph::glyph_bounds(accidental_code(kind));
    if (!box) continue;
    const primitives::MusicGlyph& g = prims.glyphs[m.glyph];
    // The staff space as a fraction of the page height.
    const float t = scene.staves[*m.staff].space / std::max(h, 1.0f);
    // The glyph's own width is preferred; the outline's width stands in when none is recorded.
    const float right = g.width > 0 ? g.x + g.width : g.x + t * (box->max.first - box->min.first) / aspect;
    // The outline's y grows upwards and the page's downwards, so the outline's maximum gives the
    // top edge: with t 0.01, g.y 0.5 and an outline from -0.7 to 1.4, the box runs from 0.486 to
    // 0.507.
    out.push_back({*m.staff, {g.x, g.y - t * box->max.second, right, g.y - t * box->min.second}, {g.x, g.y}, kind});
  }
  return out;
}

std::vector<std::pair<float, float>> page_hollow_heads(const primitives::PagePrimitives& prims) {
  const page::PageScene scene = page::PageScene::build(prims);
  std::vector<std::pair<float, float>> out;
  for (const page::Mark& m : scene.marks) {
    if (!m.symbol.is_note_head() || m.glyph >= prims.glyphs.size()) continue;
    using symbols::Head;
    const Head head = m.symbol.head_kind();
    if (head != Head::Half && head != Head::Whole && head != Head::Breve && head != Head::HollowDiamond) continue;
    const primitives::MusicGlyph& g = prims.glyphs[m.glyph];
    // Half the width is added to reach the head's centre, as hit_test() compares hollow heads with
    // head centres within half a staff space.
    out.push_back({g.x + g.width / 2, g.y});
  }
  return out;
}

// One bar on any page is enough for Read; images are looked at only when no page has a bar, and
// one page with an image then makes it Scanned.
ScanStatus scan_status(const pdf::ScorePdf& score, const std::vector<notation::PageNotation>& pages) {
  if (std::any_of(pages.begin(), pages.end(), [](const auto& p) { return !p.measures.empty(); }))
    return ScanStatus::Read;
  for (std::size_t i = 0; i < score.page_count(); ++i)
    if (score.page(i).image_count > 0) return ScanStatus::Scanned;
  return ScanStatus::NoMusic;
}

// Snaps to a nearby anchor if there is one; otherwise interpolates between the neighbouring
// anchors and rounds to the grid. Returns the onset with the x that belongs to it.
std::optional<std::pair<Frac, float>> onset_at(const notation::PageNotation& page, std::size_t measure, Frac grid,
                                               Frac length, const std::vector<std::pair<float, Frac>>& extra, float x,
                                               float aspect) {
  if (measure >= page.measures.size()) return std::nullopt;
  const notation::Measure& m = page.measures[measure];
  const auto bar = hidden::bar_length(page, m);
  if (!bar) return std::nullopt;
  if (!(aspect > 0)) aspect = 1;
  std::vector<std::pair<float, Frac>> anchors = extra;
  const notation::MeasureMusic* music = notation::reading_of(m.music);
  if (!music && m.partial) music = &*m.partial;
  if (music) {
    const std::size_t n = std::min(music->notes.size(), music->heads.size());
    for (std::size_t i = 0; i < n; ++i) anchors.emplace_back(music->heads[i].first, music->notes[i].onset);
  } else {
    for (const auto& e : m.by_eye) anchors.emplace_back(e.head.first, e.at);
  }
  // The sort is stable and `extra` went in first, so at equal x an extra anchor wins the snap over
  // a note of the bar.
  std::stable_sort(anchors.begin(), anchors.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const float space =
      m.staff < page.staves.size() ? (page.staves[m.staff].bottom - page.staves[m.staff].top) / 4 : 0.0f;
  const float snap = 0.75f * space / aspect;
  const std::pair<float, Frac>* nearest = nullptr;
  for (const auto& a : anchors)
    if (std::fabs(a.first - x) <= snap && (!nearest || std::fabs(a.first - x) < std::fabs(nearest->first - x)))
      nearest = &a;
  if (nearest) return std::make_pair(nearest->second, nearest->first);
  // The bar's edges stand in as anchors at time 0 and at the bar's length when no anchor lies on
  // that side of x.
  std::pair<float, Frac> left{m.x0, Frac{0, 1}}, right{m.x1, *bar};
  for (const auto& a : anchors)
    if (a.first < x) left = a;
  for (const auto& a : anchors)
    if (a.first > x) {
      right = a;
      break;
    }
  const double g = std::max(grid.to_double(), 1e-6);
  const double lo = left.second.to_double(), hi = right.second.to_double();
  // With 1/4 at x 0.2 and 1/2 at x 0.3, x 0.26 gives 0.4; on a grid of 1/8 that is 3.2 steps,
  // rounded to 3/8.
  const double at = lo + double(x - left.first) / std::max(double(right.first - left.first), 1e-6) * (hi - lo);
  // The last step at which `length` still fits: a bar of 1, a length of 1/4 and a grid of 1/8 give
  // 6. The small addend keeps a quotient just under a whole number from losing a step.
  const double most = std::max(std::floor((bar->to_double() - length.to_double()) / g + 1e-9), 0.0);
  double steps = std::min(std::max(std::round(at / g), 0.0), most);
  // x lies right of the left anchor, so an onset rounded back to it or before it moves to the
  // first later step. With that anchor at 1/4 and a grid of 1/8, step 2 becomes 3. If no later
  // step fits, the rounded one stays.
  if (left.first > m.x0 && lo >= steps * g) {
    for (double i = 0; i <= most; ++i)
      if (i * g > lo) {
        steps = i;
        break;
      }
  }
  // The grid's own fraction times the steps, reduced.
  const Frac onset = grid.den == 0 ? Frac{0, 1} : Frac::nearest(std::uint64_t(steps) * grid.num, grid.den);
  // An onset that an anchor already has takes that anchor's x, so simultaneous notes line up;
  // otherwise the given x is kept.
  float out_x = x;
  for (const auto& a : anchors)
    if (Frac::compare(a.second, onset) == 0) {
      out_x = a.first;
      break;
    }
  return std::make_pair(onset, out_x);
}

}  // namespace score_reader::patch_engine
