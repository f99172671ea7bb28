#include "client/src/export/ink.hpp"
#include "client/src/canvas/paint/record_painters.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/model/marks.hpp"
#include "client/src/geometry/geometry.hpp"
#include "client/src/notation_tools/metric_ruler_tool.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <string_view>
#include <optional>
#include <array>

namespace client::export_ {
namespace {

// The width and height of a text's ink at `size`, as its text object's bounds give them: the
// face's shaped ink, else the ink of the face `PageContent::text` sets it in (Helvetica, or the
// fallback face that takes what Helvetica cannot show); none when it cannot be measured.
std::optional<std::pair<float, float>> ink_size(PageContent& out, const std::optional<FaceText>& shaped,
                                                std::string_view text, float size) {
  std::optional<std::array<float, 4>> ink;
  if (shaped) {
    if (const auto& i = shaped->ink; i[2] > i[0] || i[3] > i[1]) ink = i;
  } else {
    ink = out.text_ink(text);
  }
  if (!ink) return std::nullopt;
  return std::pair{((*ink)[2] - (*ink)[0]) * size, ((*ink)[3] - (*ink)[1]) * size};
}

Xy at(const InkPage& page, const model::Point& p) { return {page.width * p[0], page.height * (1 - p[1])}; }

template <class Points>
void polyline(PageContent& out, const InkPage& page, const Points& points) {
  out.move(at(page, points.front()));
  for (std::size_t i = 1; i < points.size(); ++i) out.line(at(page, points[i]));
  out.paint(Paint::Stroke);
}

void dot(PageContent& out, Xy c, float r, const Rgba& color) {
  out.begin(color, Paint::Fill);
  out.disc_path(c.first, c.second, r);
  out.paint(Paint::Fill);
  out.end();
}

}  // namespace

float effective_ink_scale(float ink_scale) { return ink_scale > 0.1f ? ink_scale : 1.0f; }

bool InkPage::loaded(Face face) const {
  switch (face) {
    case Face::Music: return music_font_ok;
    case Face::Bravura: return bravura_ok;
    case Face::Text: return text_font_ok;
  }
  return false;
}

FontHandle InkPage::font(Face face) const {
  switch (face) {
    case Face::Music: return music_font;
    case Face::Bravura: return bravura_font;
    case Face::Text: return text_font;
  }
  return face;
}

InkPage ink_page(const sidecar::SidecarState& sidecar, float width, float height, float ink_scale, uint16_t page,
                 bool music_font_ok, bool bravura_ok, bool text_font_ok) {
  return InkPage{.music_font_ok = music_font_ok,
                 .bravura_ok = bravura_ok,
                 .text_font_ok = text_font_ok,
                 .sidecar = sidecar,
                 .width = width,
                 .height = height,
                 .ink_scale = ink_scale,
                 .pdf_page = page,
                 .page_index = page};
}

std::optional<FaceText> shape_in(PageContent& out, const InkPage& page, Face face, std::string_view utf8) {
  if (!page.loaded(face)) return std::nullopt;
  return out.shape_in(page.font(face), utf8);
}

bool face_label(PageContent& out, const InkPage& page, Face face, std::string_view utf8, float size, Xy anchor,
                const Rgba& color, Centring centring) {
  return page.loaded(face) && out.face_label(page.font(face), utf8, size, anchor, color, centring);
}

std::string barre_label_ascii_fallback(std::string_view label) {
  std::string s(label);
  for (const auto& [from, to] :
       {std::pair<std::string_view, std::string_view>{"\u00BD", "1/2 "}, {"\u2153", "1/3 "}, {"\u2154", "2/3 "}}) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
      s.replace(at, from.size(), to);
  }
  return s;
}

void strokes(PageContent& out, const InkPage& page) {
  for (const auto& [id, s] : page.sidecar.strokes) {
    if (s.page_index != page.page_index || s.points.empty()) continue;
    const float width = s.thickness / page.ink_scale;
    if (s.points.size() == 1) {
      dot(out, at(page, s.points[0]), width / 2, s.color);
      continue;
    }
    out.begin(s.color, Paint::Stroke, width);
    out.line_cap_round();
    polyline(out, page, s.points);
    out.end();
  }
}

void voice_highlights(PageContent& out, const InkPage& page) {
  for (const auto& [id, v] : page.sidecar.voice_highlights) {
    if (v.page_index != page.page_index || v.points.empty()) continue;
    const float half = v.size / page.ink_scale;
    if (v.points.size() == 1) {
      dot(out, at(page, v.points[0]), half, v.color);
      continue;
    }
    out.begin(v.color, Paint::Stroke, 2 * half);
    polyline(out, page, v.points);
    out.end();
  }
}

void texts(PageContent& out, const InkPage& page) {
  for (const auto& [id, t] : page.sidecar.texts) {
    if (t.page_index != page.page_index) continue;
    out.text(t.text, t.size / page.ink_scale, at(page, t.pos), t.color);
  }
}

void barres(PageContent& out, const InkPage& page) {
  for (const auto& [id, b] : page.sidecar.barres) {
    if (b.page_index != page.page_index) continue;
    const Xy s = at(page, b.start), e = at(page, b.end);
    const float dx = e.first - s.first, dy = e.second - s.second;
    const float len = std::hypot(dx, dy);
    out.begin(b.color, Paint::Stroke, b.thickness / page.ink_scale);
    out.move(s);
    // Dashes of 5 points with gaps of 3, measured along the line and never scaled; the last
    // dash stops at the end.
    for (float u = 0; len > 0 && u < len; u += 8) {
      const float v = std::min(u + 5, len);
      if (u > 0) out.move({s.first + dx * u / len, s.second + dy * u / len});
      out.line({s.first + dx * v / len, s.second + dy * v / len});
    }
    out.paint(Paint::Stroke);
    out.end();
    // The label, right-aligned just left of the barre's leftmost end and centred on its line.
    // In the embedded text face as stored (its fractions included), else in Helvetica with the
    // fractions spelled out.
    const float size = 16 / page.ink_scale;
    const std::optional<FaceText> shaped = shape_in(out, page, Face::Text, b.label);
    const std::string label = shaped ? b.label : barre_label_ascii_fallback(b.label);
    // Its width and height from its ink; 16 each when that cannot be measured.
    const auto ink = ink_size(out, shaped, label, size);
    const float w = label.empty() ? 0 : ink ? ink->first : 16, h = label.empty() ? 0 : ink ? ink->second : 16;
    const float x = page.width * std::min(b.start[0], b.end[0]) - w - 5 / page.ink_scale;
    const float y = page.height * (1 - b.start[1]) - 0.35f * h;
    if (shaped)
      out.face_text(*shaped, size, {x, y}, b.color);
    else
      out.text(label, size, {x, y}, b.color);
  }
}

void ligados(PageContent& out, const InkPage& page) {
  for (const auto& [id, l] : page.sidecar.ligados) {
    if (l.page_index != page.page_index) continue;
    const Xy p0 = at(page, l.start), p2 = at(page, l.end);
    const Xy m{(p0.first + p2.first) / 2, (p0.second + p2.second) / 2};
    const float o = -l.bow * page.height;
    const Xy q{m.first, m.second + 2 * o};
    const Xy c1{p0.first + 2.0f / 3 * (q.first - p0.first), p0.second + 2.0f / 3 * (q.second - p0.second)};
    const Xy c2{p2.first + 2.0f / 3 * (q.first - p2.first), p2.second + 2.0f / 3 * (q.second - p2.second)};
    out.begin(l.color, Paint::Stroke, l.thickness / page.ink_scale);
    out.move(p0);
    out.curve(c1, c2, p2);
    out.paint(Paint::Stroke);
    out.end();
    if (l.articulation.empty()) continue;
    const float size = l.text_size / page.ink_scale;
    // Centred by its ink's width and placed by its height; uncentred, and as high as its size,
    // when the ink cannot be measured.
    const auto ink = ink_size(out, std::nullopt, l.articulation, size);
    const float w = ink ? ink->first : 0, h = ink ? ink->second : size;
    const float apex = m.second + o;
    const float y = o > 0 ? apex + 4 : apex - 4 - h;
    out.text(l.articulation, size, {m.first - w / 2, y}, l.color);
  }
}

namespace {

namespace mr = shared::metric_ruler;

Rgba ruler_tone(mr::LineTone tone, const Rgba& ruler) {
  switch (tone) {
    case mr::LineTone::Ink: return ruler;
    case mr::LineTone::Guide: return {196, 187, 181, 255};
    case mr::LineTone::Upper: return {77, 150, 255, 255};
    case mr::LineTone::Lower: return {232, 168, 56, 255};
    default: return {220, 20, 60, 255};
  }
}

template <class Map>
std::optional<typename Map::mapped_type> companion(const Map& map, const std::string& id) {
  const auto it = map.find(id);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

// The page-space matrix that takes a frame a quarter turn `q` away from the unturned page (its
// PDF points, w × h, y up) onto the unturned page's own (page_w × page_h), through the
// page-normalised turn: {a, b, c, d, e, f} of x' = a·x + c·y + e, y' = b·x + d·y + f.
std::array<float, 6> frame_to_page(geometry::Rotation q, float w, float h, float page_w, float page_h) {
  const auto onto = [&](double x, double y) {
    const geometry::NormPoint n = q.to_canonical_point(static_cast<float>(x / w), static_cast<float>(1 - y / h));
    return std::pair<double, double>{page_w * double{n.x}, page_h * (1 - double{n.y})};
  };
  const auto o = onto(0, 0), ex = onto(1, 0), ey = onto(0, 1);
  return {static_cast<float>(ex.first - o.first),  static_cast<float>(ex.second - o.second),
          static_cast<float>(ey.first - o.first),  static_cast<float>(ey.second - o.second),
          static_cast<float>(o.first),             static_cast<float>(o.second)};
}

}  // namespace

void metric_rulers(PageContent& out, const InkPage& page) {
  const geometry::Rotation turn =
      page.sidecar.document_crop ? page.sidecar.document_crop->rotation() : geometry::Rotation{};
  for (const auto& [id, stored] : page.sidecar.metric_rulers) {
    if (stored.page_index != page.page_index) continue;
    // A ruler lies level, its ends at one height, in the frame the board lays it out in: the page
    // as the document's turn shows it, or the unturned page (a ruler laid before the page was
    // turned). It is written out level in that frame, w × h points, from its smaller x at its
    // start's height, and that frame is turned onto the unturned page the file holds, so the
    // sheet shows it as the board does.
    mr::MetricRulerData shown = stored;
    geometry::to_view(shown, turn);
    const notation_tools::LevelRuler level = notation_tools::level_ruler(shown, turn);
    const mr::MetricRulerData& r = level.ruler;
    const geometry::Rotation from_page{static_cast<uint8_t>((turn.quarter_turns + 4 - level.to_shown.quarter_turns) % 4)};
    const bool across = from_page.quarter_turns % 2 == 1;
    const float w = across ? page.height : page.width, h = across ? page.width : page.height;
    if (from_page.quarter_turns != 0) {
      const auto m = frame_to_page(from_page, w, h, page.width, page.height);
      out.begin_transform(m[0], m[1], m[2], m[3], m[4], m[5]);
    }
    const float left = w * std::min(r.start[0], r.end[0]);
    const float length = w * std::abs(r.end[0] - r.start[0]);
    const float top = h * r.start[1];
    const mr::RulerLayout layout = canvas::metric_ruler_painter::metric_ruler_layout(
        r, companion(page.sidecar.metric_ruler_rhythms, r.id), companion(page.sidecar.metric_ruler_beams, r.id), length,
        r.size / page.ink_scale);
    const auto pdf = [&](mr::RulerPoint p) { return Xy{left + p[0], h - (top + p[1])}; };
    for (const auto& l : layout.lines) {
      out.begin(ruler_tone(l.tone, r.color), Paint::Stroke, l.width);
      out.move(pdf(l.from));
      out.line(pdf(l.to));
      out.paint(Paint::Stroke);
      out.end();
    }
    for (const auto& t : layout.texts) {
      const Rgba color = ruler_tone(t.tone, r.color);
      const Xy a = pdf(t.pos);
      // Music characters only in the music face; words in the embedded text face, else Helvetica.
      std::optional<FaceText> shaped = shape_in(out, page, t.symbols ? Face::Music : Face::Text, t.text);
      if (!shaped && t.symbols) continue;
      const auto ink = ink_size(out, shaped, t.text, t.size);
      const float iw = ink ? ink->first : t.size, ih = ink ? ink->second : t.size;
      // A text on the line starts at its anchor; the others hang centred below it.
      const Xy origin = t.anchor_left ? a : Xy{a.first - iw / 2, a.second - ih};
      if (shaped)
        out.face_text(*shaped, t.size, origin, color);
      else
        out.text(t.text, t.size, origin, color);
    }
    for (const auto& g : layout.glyphs) {
      const std::optional<FaceText> shaped = shape_in(out, page, Face::Bravura, g.text);
      if (!shaped) continue;
      const auto ink = ink_size(out, shaped, g.text, g.size);
      const float iw = ink ? ink->first : g.size, ih = ink ? ink->second : g.size;
      const Xy a = pdf(g.pos);
      out.face_text(*shaped, g.size, {a.first - iw / 2, g.below ? a.second - ih : a.second},
                    ruler_tone(g.tone, r.color));
    }
    if (from_page.quarter_turns != 0) out.end();
  }
}

void write_ink(PageContent& out, const InkPage& page) {
  strokes(out, page);
  voice_highlights(out, page);
  texts(out, page);
  barres(out, page);
  metric_rulers(out, page);
  ligados(out, page);
}

}  // namespace client::export_
