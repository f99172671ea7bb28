#include "shared/src/piano_keyboard/mark_layout.hpp"

#include <algorithm>
#include <cmath>

namespace shared::piano_keyboard {

namespace {

constexpr float kPi = 3.14159265358979f;

std::size_t scalar_count(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

float text_width(std::string_view t, float size) { return static_cast<float>(scalar_count(t)) * size * 0.6f; }

std::string numeral_text(Numeral n) { return n == Numeral::V7 ? "V" : std::string(label(n)); }

// Upper and lower digit of a figure; the lower is empty for a single digit.
std::pair<std::string, std::string> figure_digits(Figure f) {
  switch (f) {
    case Figure::Six: return {"6", ""};
    case Figure::SixFour: return {"6", "4"};
    case Figure::Seven: return {"7", ""};
    case Figure::SixFive: return {"6", "5"};
    case Figure::FourThree: return {"4", "3"};
    case Figure::FourTwo: return {"4", "2"};
    case Figure::Cad64: return {"6", "4"};
  }
  return {"", ""};
}

std::uint32_t nearest_slot(float dx, float dy, std::uint32_t n) {
  constexpr double kTwoPi = 6.283185307179586;
  float a = std::fmod(static_cast<float>(std::atan2(static_cast<double>(dx), -static_cast<double>(dy))),
                      static_cast<float>(kTwoPi));
  if (a < 0) a += static_cast<float>(kTwoPi);
  const float k = std::round(a / (static_cast<float>(kTwoPi) / static_cast<float>(n)));
  return static_cast<std::uint32_t>(static_cast<long long>(k) % n);
}

void half_arc(GuideLayout& out, float cx, float cy, float rx, float ry, float sigma, float w) {
  violin_guide::GuideStroke s{{}, w, false};
  for (int i = 0; i <= 12; ++i) {
    const float phi = kPi * (1 - static_cast<float>(i) / 12);
    s.points.push_back({cx + rx * std::cos(phi), cy + sigma * ry * std::sin(phi)});
  }
  out.strokes.push_back(std::move(s));
}

void ring(GuideLayout& out, float cx, float cy, float r, float w) {
  violin_guide::GuideStroke s{{}, w, false};
  for (int i = 0; i <= 20; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / 20;
    s.points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  out.strokes.push_back(std::move(s));
}

void touch_layout(GuideLayout& out, TouchMark m, float x, float y, float s) {
  const float w = 0.08f * s;
  switch (m) {
    case TouchMark::ArmDrop: wedge(out, {x, y}, 0.35f * s, 0.7f * s, w); break;
    case TouchMark::WristLift: {
      half_arc(out, x, y + 0.2f * s, 0.4f * s, 0.5f * s, -1, w);
      const float ex = x + 0.4f * s, ey = y + 0.2f * s;
      out.strokes.push_back({{{ex - 0.12f * s, ey - 0.2f * s}, {ex, ey}, {ex + 0.12f * s, ey - 0.2f * s}}, w, false});
      break;
    }
    case TouchMark::DropRoll:
      wedge(out, {x - 0.25f * s, y - 0.2f * s}, 0.18f * s, 0.36f * s, w);
      half_arc(out, x, y + 0.1f * s, 0.42f * s, 0.25f * s, 1, w);
      break;
    case TouchMark::Cantabile: {
      const float a = 0.12f * s + text_width("cant.", 0.55f * s) / 2;
      const float t = y - 0.35f * s, b = y + 0.35f * s;
      out.strokes.push_back({{{x - a, t}, {x + a, t}, {x + a, b}, {x - a, b}, {x - a, t}}, w, false});
      out.texts.push_back({"cant.", {x, y}, 0.55f * s});
      break;
    }
  }
}

void harmony_layout(GuideLayout& out, const HarmonyMark& h, float x, float y, float s) {
  const std::string numeral = numeral_text(h.numeral);
  const float n = text_width(numeral, 0.8f * s);
  const bool column = h.figure.has_value() || h.numeral == Numeral::V7;
  const bool voice = h.voice != VoiceBalance::None;
  const float total = n + (column ? 0.38f * s : 0) + (voice ? 0.68f * s : 0);
  float pen = x - total / 2;
  const float numeral_x = pen + n / 2;
  out.texts.push_back({numeral, {numeral_x, y}, 0.8f * s});
  pen += n;
  if (column) {
    pen += 0.08f * s;
    const float cx = pen + 0.15f * s;
    const auto [upper, lower] = h.figure ? figure_digits(*h.figure) : std::pair<std::string, std::string>{"7", ""};
    out.texts.push_back({upper, {cx, y - 0.25f * s}, 0.5f * s});
    if (!lower.empty()) out.texts.push_back({lower, {cx, y + 0.25f * s}, 0.5f * s});
    pen += 0.3f * s;
  }
  if (voice) {
    pen += 0.08f * s;
    const float cx = pen + 0.3f * s;
    ring(out, cx, y, 0.3f * s, 0.06f * s);
    out.texts.push_back({std::string(label(h.voice)), {cx, y}, 0.39f * s});
  }
  if (h.figure == Figure::Cad64) out.texts.push_back({"cad.", {numeral_x, y + 0.72f * s}, 0.5f * s});
}

}  // namespace

std::string harmony_label(const HarmonyMark& m) {
  std::string out = numeral_text(m.numeral);
  if (m.figure) {
    out += " ";
    if (*m.figure == Figure::Cad64) out += "cad. ";
    const auto [upper, lower] = figure_digits(*m.figure);
    out += upper;
    if (!lower.empty()) out += "/" + lower;
  } else if (m.numeral == Numeral::V7) {
    out += "7";
  }
  if (m.voice != VoiceBalance::None) out += " \u00b7 " + std::string(label(m.voice));
  return out;
}

std::string mark_label(const PianoMark& mark) {
  if (const auto* t = std::get_if<Touch>(&mark)) return std::string(label(t->mark));
  return harmony_label(std::get<Harmony>(mark).mark);
}

std::optional<PianoMarkData> with_voice(const PianoMarkData& d, VoiceBalance voice) {
  const auto* h = std::get_if<Harmony>(&d.mark);
  if (!h) return std::nullopt;
  PianoMarkData out = d;
  std::get<Harmony>(out.mark).mark.voice = voice;
  return out;
}

std::string ring_label(HarmonyRing r, std::uint32_t slot) {
  if (r == HarmonyRing::Numerals) return slot < 8 ? std::string(label(static_cast<Numeral>(slot))) : std::string();
  return slot < 7 ? std::string(label(static_cast<Figure>(slot))) : std::string();
}

void HarmonyDialTrack::track(float dx, float dy) {
  const float d = std::sqrt(dx * dx + dy * dy);
  if (!std::isfinite(d) || d < 14) return;
  if (d < 76) {
    numeral_slot = nearest_slot(dx, dy, 8);
    figure_slot.reset();
    return;
  }
  if (!numeral_slot) numeral_slot = nearest_slot(dx, dy, 8);
  figure_slot = nearest_slot(dx, dy, 7);
}

void wedge(GuideLayout& out, std::array<float, 2> c, float a, float h, float w) {
  const float t = c[1] - h / 2, g = h / 8;
  for (int i = 0; i < 8; ++i) {
    const float half = a * static_cast<float>(15 - 2 * i) / 16;
    const float y = t + g * (static_cast<float>(i) + 0.5f);
    out.strokes.push_back({{{c[0] - half, y}, {c[0] + half, y}}, 1.15f * g, false});
  }
  out.strokes.push_back({{{c[0] - a, t}, {c[0] + a, t}, {c[0], t + h}, {c[0] - a, t}}, w, false});
}

GuideLayout layout(const PianoMark& mark, std::array<float, 2> anchor, float s) {
  if (!(std::isfinite(s) && s > 0)) s = 20;
  GuideLayout out;
  if (const auto* t = std::get_if<Touch>(&mark))
    touch_layout(out, t->mark, anchor[0], anchor[1], s);
  else
    harmony_layout(out, std::get<Harmony>(mark).mark, anchor[0], anchor[1], s);
  return out;
}

bool hit(const PianoMark& mark, std::array<float, 2> anchor, float s, std::array<float, 2> p) {
  const auto b = layout(mark, {0, 0}, s).bounds();
  const float ex = std::max(std::fabs(b[0]), std::fabs(b[2])), ey = std::max(std::fabs(b[1]), std::fabs(b[3]));
  return std::fabs(p[0] - anchor[0]) <= ex && std::fabs(p[1] - anchor[1]) <= ey;
}

}  // namespace shared::piano_keyboard
