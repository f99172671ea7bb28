#include "client/src/canvas/paint/string_painters.hpp"

#include <algorithm>
#include <string>

#include "client/src/canvas/paint/record_painters.hpp"
#include "shared/src/stamp_ink/stamp_ink.hpp"

namespace client::canvas::paint {

using shared::violin_stamp::ViolinSymbol;

ViolinText violin_text(ViolinSymbol s) {
  switch (s) {
    case ViolinSymbol::DownBow:
    case ViolinSymbol::UpBow:
    case ViolinSymbol::SnapPizz: return {"", 0};
    case ViolinSymbol::Retake: return {"\U0001D112", 1.0f};
    case ViolinSymbol::Frog: return {"Fr.", 0.6f};
    case ViolinSymbol::Tip: return {"Pt.", 0.6f};
    case ViolinSymbol::HalfPosition: return {"\u00BD Pos.", 0.55f};
    case ViolinSymbol::Pos1: return {"I\u00AA", 0.7f};
    case ViolinSymbol::Pos2: return {"II\u00AA", 0.7f};
    case ViolinSymbol::Pos3: return {"III\u00AA", 0.7f};
    case ViolinSymbol::Pos4: return {"IV\u00AA", 0.7f};
    case ViolinSymbol::Pos5: return {"V\u00AA", 0.7f};
    case ViolinSymbol::Pos6: return {"VI\u00AA", 0.7f};
    case ViolinSymbol::Pos7: return {"VII\u00AA", 0.7f};
    case ViolinSymbol::StringI: return {"I", 0.5f};
    case ViolinSymbol::StringII: return {"II", 0.5f};
    case ViolinSymbol::StringIII: return {"III", 0.5f};
    case ViolinSymbol::StringIV: return {"IV", 0.5f};
    case ViolinSymbol::SulG: return {"sul G", 0.55f};
    case ViolinSymbol::SulD: return {"sul D", 0.55f};
    case ViolinSymbol::SulA: return {"sul A", 0.55f};
    case ViolinSymbol::SulE: return {"sul E", 0.55f};
    case ViolinSymbol::LeftHandPizz: return {"+", 1.0f};
    case ViolinSymbol::ColLegno: return {"col legno", 0.55f};
    case ViolinSymbol::Ricochet: return {"ricochet", 0.55f};
    case ViolinSymbol::ConSord: return {"con sord.", 0.55f};
    case ViolinSymbol::SenzaSord: return {"senza sord.", 0.55f};
  }
  return {"", 0};
}

Rect paint_violin_stamp(Shapes& out, ViolinSymbol s, Color32 color, Vec2 c, float size) {
  const theme::Stroke stroke{0.08f * size, color};
  auto at = [&](float x, float y) { return Vec2{c.x + x * size, c.y + y * size}; };
  auto line = [&](float x1, float y1, float x2, float y2) {
    out.push_back(theme::LineShape{at(x1, y1), at(x2, y2), stroke});
  };
  auto ring = [&](float x, float y, float r) {
    out.push_back(theme::CircleShape{at(x, y), r * size, theme::kTransparent, stroke});
  };
  switch (s) {
    case ViolinSymbol::DownBow:
      out.push_back(theme::RectShape{{at(-0.32f, -0.30f), at(0.32f, -0.16f)}, 0, color, {}});
      line(-0.28f, -0.20f, -0.28f, 0.30f);
      line(0.28f, -0.20f, 0.28f, 0.30f);
      break;
    case ViolinSymbol::UpBow:
      line(-0.26f, -0.32f, 0, 0.32f);
      line(0, 0.32f, 0.26f, -0.32f);
      break;
    case ViolinSymbol::StringI:
    case ViolinSymbol::StringII:
    case ViolinSymbol::StringIII:
    case ViolinSymbol::StringIV: ring(0, 0, 0.5f); break;
    case ViolinSymbol::SnapPizz:
      ring(0, 0.10f, 0.26f);
      line(0, -0.40f, 0, 0.10f);
      break;
    default: break;
  }
  const ViolinText t = violin_text(s);
  // The stamp box from the glyph's ink ratios (half the size each way where none is measured).
  const std::string key =
      "violin:" + (t.text.empty() ? std::string(base::enum_names<ViolinSymbol>()[std::size_t(s)]) : t.text);
  const auto [hx, hy] = shared::stamp_ink::glyph_ratio(key).value_or(std::pair{0.5f, 0.5f});
  Rect box{{c.x - hx * size, c.y - hy * size}, {c.x + hx * size, c.y + hy * size}};
  if (!t.text.empty()) {
    const float px = size * t.factor;
    out.push_back(theme::TextShape{c, {0.5f, 0.5f}, t.text, px, theme::Family::Proportional, color});
  }
  return box;
}

void paint_stamp(const PageFrame& f, const shared::violin_stamp::ViolinStampData& s, bool selected, Shapes& out) {
  const Rect r = paint_violin_stamp(out, s.symbol, record_color(s.color), f.norm(s.pos), s.size * f.scale());
  if (selected) out.push_back(selection_box(r, 0));
}

float piano_text_factor(shared::piano_stamp::PianoSymbol s) {
  using P = shared::piano_stamp::PianoSymbol;
  switch (s) {
    case P::PedalDown:
    case P::PedalUp: return 1.6f;
    case P::UnaCorda:
    case P::TreCorde:
    case P::Sostenuto: return 0.55f;
    default: return 0.8f;
  }
}

namespace {
Rect ratio_box(std::string_view key, Vec2 c, float size) {
  const auto [hx, hy] = shared::stamp_ink::glyph_ratio(key).value_or(std::pair{0.5f, 0.5f});
  return Rect{{c.x - hx * size, c.y - hy * size}, {c.x + hx * size, c.y + hy * size}};
}
}  // namespace

Rect paint_piano_stamp(Shapes& out, const shared::piano_stamp::PianoStampData& s, Color32 color, Vec2 c, float size) {
  const std::string text = s.label();
  out.push_back(
      theme::TextShape{c, {0.5f, 0.5f}, text, size * piano_text_factor(s.symbol), theme::Family::Proportional, color});
  return ratio_box("piano:" + text, c, size);
}

void paint_stamp(const PageFrame& f, const shared::piano_stamp::PianoStampData& s, bool selected, Shapes& out) {
  const Rect r = paint_piano_stamp(out, s, record_color(s.color), f.norm(s.pos), s.size * f.scale());
  if (selected) out.push_back(selection_box(r, 0));
}

Rect paint_notation_stamp(Shapes& out, shared::notation_stamp::NotationSymbol s, Color32 color, Vec2 c, float size) {
  const auto& info = shared::notation_stamp::info(s);
  const theme::Family family = info.font == shared::notation_stamp::SymbolFont::Music    ? theme::Family::Smufl
                               : info.font == shared::notation_stamp::SymbolFont::Italic ? theme::Family::Serif
                                                                                         : theme::Family::Proportional;
  out.push_back(theme::TextShape{c, {0.5f, 0.5f}, std::string(info.glyph), size * info.scale, family, color});
  return ratio_box("notation:" + std::string(info.name), c, size);
}

void paint_stamp(const PageFrame& f, const shared::notation_stamp::NotationStampData& s, bool selected, Shapes& out) {
  const Rect r = paint_notation_stamp(out, s.symbol, record_color(s.color), f.norm(s.pos), s.size * f.scale());
  if (selected) out.push_back(selection_box(r, 0));
}

void paint_grips(Shapes& out, const GripPoints& at, bool playing, Color32 play_color) {
  const float r = std::max(at.radius, 5.0f), k = 0.55f * r;
  const theme::Stroke blue{1.5f, kSelectionBlue};
  for (const Vec2& g : at.grips) out.push_back(theme::CircleShape{g, r, theme::rgba(244, 244, 244, 230), blue});
  auto line = [&](Vec2 a, Vec2 b) { out.push_back(theme::LineShape{a, b, blue}); };
  const Vec2 a = at.grips[0], b = at.grips[1], c = at.grips[2];
  line({a.x - k, a.y}, {a.x + k, a.y});
  line({a.x, a.y - k}, {a.x, a.y + k});
  line({b.x - k, b.y}, {b.x + k, b.y});
  line({b.x - k, b.y}, {b.x - k / 2, b.y - k / 2});
  line({b.x - k, b.y}, {b.x - k / 2, b.y + k / 2});
  line({b.x + k, b.y}, {b.x + k / 2, b.y - k / 2});
  line({b.x + k, b.y}, {b.x + k / 2, b.y + k / 2});
  line({c.x - k, c.y - k}, {c.x + k, c.y - k});
  line({c.x + k, c.y - k}, {c.x + k, c.y + k});
  line({c.x - k, c.y + k}, {c.x + k, c.y - k});
  const Vec2 p = at.play;
  out.push_back(theme::CircleShape{p, r, play_color, {}});
  if (playing) {
    const float h = 0.65f * k;
    out.push_back(theme::RectShape{{{p.x - h, p.y - h}, {p.x + h, p.y + h}}, 1, theme::kWhite, {}});
  } else {
    out.push_back(
        theme::PathShape{{{p.x - 0.55f * k, p.y - 0.8f * k}, {p.x + 0.85f * k, p.y}, {p.x - 0.55f * k, p.y + 0.8f * k}},
                         true,
                         theme::kWhite,
                         {}});
  }
}

void paint_take_badge(Shapes& out, std::size_t takes, bool new_take, Vec2 pin, float size, Vec2 text) {
  const Vec2 badge = text + Vec2{8, 2};
  const Vec2 centre = {pin.x + 0.85f * size + 0.25f * badge.x, pin.y - 0.85f * size};
  const Rect r{centre - badge * 0.5f, centre + badge * 0.5f};
  out.push_back(theme::RectShape{r, badge.y / 2, theme::rgb(38, 32, 28), {}});
  out.push_back(theme::RectShape{r, badge.y / 2, theme::kTransparent, theme::Stroke{1.0f, theme::kWhite}});
  out.push_back(theme::TextShape{
      centre, {0.5f, 0.5f}, "\u266A" + std::to_string(takes), 10, theme::Family::Proportional, theme::kWhite});
  if (new_take) out.push_back(theme::CircleShape{{r.max.x - 1, r.min.y + 1}, 3.2f, theme::rgb(210, 160, 92), {}});
}

}  // namespace client::canvas::paint
