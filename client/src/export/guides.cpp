/*
 * Turns the violin stamps and guide drawings of one page into PDF path and text calls on a
 * `PageContent`. `guides` picks the page's records, has the shared layout functions lay them out,
 * and passes each layout to `guide_layout`, which converts it to page points and draws it.
 * `violin_stamps` takes its shapes from `vs::glyph` instead and places them itself. Nothing is
 * kept between calls, so what lies on top follows from the order of the calls. Each path built
 * here runs from `begin` through `paint` to `end`.
 */
#include "client/src/export/guides.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "client/src/sidecar/sidecar_state_core.hpp"
#include "shared/src/chord_symbol/layout.hpp"
#include "shared/src/hairpin_guide/hairpin_guide.hpp"
#include "shared/src/piano_guide/guide_geometry.hpp"
#include "shared/src/piano_keyboard/keyboard_layout.hpp"
#include "shared/src/piano_interactive/piano_interactive.hpp"
#include "shared/src/piano_keyboard/mark_layout.hpp"
#include "shared/src/violin_fingerboard/fingerboard_layout.hpp"
#include "shared/src/violin_guide/guide_geometry.hpp"
#include "shared/src/violin_harmonic/harmonic_layout.hpp"
#include "shared/src/violin_stamp/stamp_layout.hpp"
#include "shared/src/violin_stamp/violin_stamp.hpp"

namespace client::export_ {

namespace {

namespace vs = shared::violin_stamp;
using shared::violin_guide::GuideLayout;

// The face a bowed-string symbol's text is set in: the retake sign is a music character.
Face violin_face(vs::ViolinSymbol s) { return s == vs::ViolinSymbol::Retake ? Face::Music : Face::Text; }

// A circle of 33 points worked out in the stamp's own units, its second coordinate pointing down
// the page like every other shape point (`at` maps one onto the page).
template <typename At>
void stroke_circle(PageContent& out, const At& at, float a, float b, float r, const Rgba& color, float width) {
  out.begin(color, Paint::Stroke, width);
  // The last step, 32, comes back to the angle of step 0, so the ring meets itself without a
  // `close`.
  for (int j = 0; j <= 32; ++j) {
    const float t = static_cast<float>(j) * 2 * std::numbers::pi_v<float> / 32;
    const Xy p = at(a + r * std::cos(t), b + r * std::sin(t));
    if (j == 0)
      out.move(p);
    else
      out.line(p);
  }
  out.paint(Paint::Stroke);
  out.end();
}

// Each of the three signs takes three bytes in UTF-8, so a three-byte slice is enough to compare.
// Near the end of the text the slice is shorter and matches none of them.
bool is_sign_at(std::string_view t, std::size_t i) {
  auto sub = t.substr(i, 3);
  return sub == "\u266D" || sub == "\u266E" || sub == "\u266F";
}

// The length of a UTF-8 character from its lead byte: 0xC3 gives 2, 0xE2 gives 3. A byte that
// cannot lead a character counts as 1, so the loop in `sign_runs` moves on even through malformed
// text.
std::size_t char_len(unsigned char b) { return b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1; }

}  // namespace

std::vector<std::string> sign_runs(std::string_view text) {
  std::vector<std::string> runs;
  // Empty until the first character, so it differs from both true and false and the first
  // character opens a run. "B♭7" gives "B", "♭", "7"; an empty text gives no runs.
  std::optional<bool> sign_run;
  for (std::size_t i = 0; i < text.size();) {
    const bool sign = is_sign_at(text, i);
    // Capped at the bytes left, since a character cut off at the end of the text would otherwise
    // carry `i` past it.
    const std::size_t n = sign ? 3 : std::min(char_len(static_cast<unsigned char>(text[i])), text.size() - i);
    if (sign_run != sign) runs.emplace_back();
    sign_run = sign;
    runs.back() += text.substr(i, n);
    i += n;
  }
  return runs;
}

void violin_stamps(PageContent& out, const InkPage& page) {
  for (const auto& [id, r] : page.sidecar.violin_stamps) {
    if (r.page_index != page.page_index) continue;
    // Page points per stamp unit. A size of 20 at ink scale 2 gives 10, so the stamp point (0.5,
    // 1) lands 5 points right of the anchor and 10 below it.
    const float s = r.size / page.ink_scale;
    // Positions are fractions of the page measured from its top, while PDF's y grows upwards,
    // hence the `1 -`.
    const Xy a{page.width * r.pos[0], page.height * (1 - r.pos[1])};
    auto at = [&](float x, float y) { return Xy{a.first + x * s, a.second - y * s}; };
    for (const vs::GlyphPrimitive& p : vs::glyph(r.symbol)) {
      // The four numbers change meaning with the part: opposite corners of a bar, the two ends of
      // a line, or a circle's centre and radius with `d` unused.
      switch (p.part) {
        case vs::GlyphPart::Bar:
          out.begin(r.color, Paint::Fill);
          out.move(at(p.a, p.b));
          out.line(at(p.c, p.b));
          out.line(at(p.c, p.d));
          out.line(at(p.a, p.d));
          out.close();
          out.paint(Paint::Fill);
          out.end();
          break;
        case vs::GlyphPart::Line: out.segment(at(p.a, p.b), at(p.c, p.d), r.color, 0.08f * s); break;
        case vs::GlyphPart::Circle: stroke_circle(out, at, p.a, p.b, p.c, r.color, 0.08f * s); break;
      }
    }
    const std::string_view label = vs::symbol_text(r.symbol);
    if (label.empty()) continue;
    const float size = vs::font_factor(r.symbol) * s;
    // Centred on A by the label's own ink, as the text object's bounds give it.
    if (!face_label(out, page, violin_face(r.symbol), label, size, a, r.color, Centring::Width))
      out.helvetica_label(vs::ascii_fallback(r.symbol), size, a, r.color, Centring::Width);
  }
}

void guide_layout(PageContent& out, const InkPage& page, const GuideLayout& layout, const Rgba& color) {
  const float k = page.ink_scale;
  // Undoes the ink scale and flips y: with `k` 2 and a page 800 points high, (100, 60) becomes
  // (50, 770).
  auto map = [&](std::array<float, 2> p) { return Xy{p[0] / k, page.height - p[1] / k}; };
  for (const auto& b : layout.bands) {
    out.begin(b.colour, Paint::Fill);
    out.move(map({b.left, b.top}));
    out.line(map({b.right, b.top}));
    out.line(map({b.right, b.bottom}));
    out.line(map({b.left, b.bottom}));
    out.close();
    out.paint(Paint::Fill);
    out.end();
  }
  for (const auto& st : layout.strokes) {
    const float width = st.width / k;
    if (!st.dashed) {
      if (st.points.empty()) continue;  // a path needs a first point
      out.begin(color, Paint::Stroke, width);
      out.move(map(st.points[0]));
      for (std::size_t i = 1; i < st.points.size(); ++i) out.line(map(st.points[i]));
      out.paint(Paint::Stroke);
      out.end();
      continue;
    }
    // Dashes measured along the polyline in output points, the pattern carried across vertices.
    const float dash = 4 * std::max(st.width, 1.0f) / k, gap = 3 * std::max(st.width, 1.0f) / k;
    // `on` and `left` outlive each segment. With a dash of 4 and a gap of 3, a first segment of 10
    // ends 3 into its second dash; the corner joins `current`, and the dash runs 1 more along the
    // next segment.
    bool on = true;
    float left = dash;
    std::vector<Xy> current;
    auto flush = [&] {
      // A lone point is dropped: it is left when a gap ends exactly at the end of the line.
      if (current.size() >= 2) {
        out.begin(color, Paint::Stroke, width);
        out.move(current[0]);
        for (std::size_t i = 1; i < current.size(); ++i) out.line(current[i]);
        out.paint(Paint::Stroke);
        out.end();
      }
      current.clear();
    };
    for (std::size_t i = 1; i < st.points.size(); ++i) {
      Xy p = map(st.points[i - 1]);
      const Xy q = map(st.points[i]);
      float len = std::hypot(q.first - p.first, q.second - p.second);
      // Repeated points are skipped, as `step / len` below would divide by zero.
      if (len <= 0) continue;
      if (on && current.empty()) current.push_back(p);
      while (len > 0) {
        const float step = std::min(left, len);
        // A share of what remains of the segment, not of its full length, because `p` and `len`
        // both move on with each step.
        const float t = step / len;
        const Xy m{p.first + (q.first - p.first) * t, p.second + (q.second - p.second) * t};
        if (on) current.push_back(m);
        left -= step;
        len -= step;
        p = m;
        // Rounding may leave a sliver of the dash or gap instead of zero; the tolerance counts it
        // as used up.
        if (left < 0.0001f) {
          if (on) flush();
          on = !on;
          left = on ? dash : gap;
          if (on) current.push_back(p);
        }
      }
    }
    if (on) flush();
  }
  for (const auto& d : layout.dots) {
    out.begin(color, Paint::Fill);
    for (int j = 0; j <= 24; ++j) {
      const float t = static_cast<float>(j) * 2 * std::numbers::pi_v<float> / 24;
      const Xy p = map({d.centre[0] + d.radius * std::cos(t), d.centre[1] + d.radius * std::sin(t)});
      if (j == 0)
        out.move(p);
      else
        out.line(p);
    }
    out.close();
    out.paint(Paint::Fill);
    out.end();
  }
  for (const auto& label : layout.texts) {
    const float size = label.size / k;
    // `face` is set only for a sign run that the music face could shape; other runs go through
    // `PageContent::text`.
    struct Run {
      std::string text;
      std::optional<FaceText> face;
      float width = 0, height = 0;
    };
    std::vector<Run> runs;
    float total = 0;
    for (auto& t : sign_runs(label.text)) {
      Run r{t, std::nullopt, 0, 0};
      if (is_sign_at(t, 0)) r.face = shape_in(out, page, Face::Music, t);
      // Each run measured by its ink, as its text object's bounds give it (in the face it is set
      // in); 0 when it has none.
      std::optional<std::array<float, 4>> ink = r.face ? std::optional(r.face->ink) : out.text_ink(t);
      if (ink) {
        r.width = ((*ink)[2] - (*ink)[0]) * size;
        r.height = ((*ink)[3] - (*ink)[1]) * size;
      }
      total += r.width;
      runs.push_back(std::move(r));
    }
    const Xy c = map(label.centre);
    // The runs are centred as one: widths of 8, 4 and 6 start at 9 left of the centre, 1 left and
    // 3 right.
    float x = c.first - total / 2;
    for (const auto& r : runs) {
      // Each run drops by half its own ink height, so runs 10 and 6 high start 5 and 3 below the
      // centre.
      const Xy origin{x, c.second - r.height / 2};
      if (r.face)
        out.face_text(*r.face, size, origin, color);
      else
        out.text(r.text, size, origin, color);
      x += r.width;
    }
  }
}

void guides(PageContent& out, const InkPage& page) {
  const auto& sc = page.sidecar;
  // Layouts are made in points times the ink scale, the unit `guide_layout` divides out again, so
  // record sizes go in as stored. On a page 600 wide at scale 2, a position of 0.25 is laid out at
  // 300 and drawn at 150.
  const float k = page.ink_scale, w = page.width * k, h = page.height * k;
  auto on = [&](const auto& r) { return r.page_index == page.page_index; };
  for (const auto& [id, r] : sc.violin_guides)
    if (on(r)) guide_layout(out, page, shared::violin_guide::layout(r, w, h), r.color);
  for (const auto& [id, r] : sc.violin_fingerboards)
    if (on(r)) guide_layout(out, page, shared::violin_fingerboard::layout(r, w, h), r.color);
  for (const auto& [id, r] : sc.violin_harmonics)
    if (on(r)) guide_layout(out, page, shared::violin_harmonic::layout(r, w, h), r.color);
  for (const auto& [id, r] : sc.hairpin_guides)
    if (on(r)) guide_layout(out, page, shared::hairpin_guide::layout(r, w, h), r.color);
  for (const auto& [id, r] : sc.piano_guides)
    if (on(r)) guide_layout(out, page, shared::piano_guide::layout(r, {w, h}), r.color);
  for (const auto& [id, r] : sc.piano_keyboards)
    if (on(r)) guide_layout(out, page, shared::piano_keyboard::layout(r, {w, h}), r.color);
  for (const auto& [id, r] : sc.chord_stamps)
    if (on(r))
      guide_layout(out, page, shared::chord_symbol::layout::layout(r.chord, r.style, r.pos[0] * w, r.pos[1] * h, r.size),
                   r.color);
  for (const auto& [id, r] : sc.piano_marks)
    if (on(r))
      guide_layout(out, page, shared::piano_interactive::layout(r.mark, {r.pos[0] * w, r.pos[1] * h}, r.size), r.color);
}

}  // namespace client::export_
