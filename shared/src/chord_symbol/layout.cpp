/*
 * Turns a chord into text and into positioned pieces of text, and handles where a stamp sits and
 * whether a point touches it. format_parts decides the wording of kind, alterations and mode;
 * format joins it into one line, while layout gives each part its own size and height. hit
 * measures the same layout, so the touch area follows what is drawn.
 */
#include "shared/src/chord_symbol/layout.hpp"

#include "base/src/utf8.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace shared::chord_symbol {

namespace {

// Alterations that may follow the kind text without parentheses when there is just one.
bool bare_alone(Alteration a) {
  switch (a) {
    case Alteration::Flat5:
    case Alteration::Sharp5:
    case Alteration::Flat9:
    case Alteration::Sharp9:
    case Alteration::Sharp11:
    case Alteration::Flat13: return true;
    default: return false;
  }
}

std::string_view kind_text(ChordKind k, NotationStyle style) {
  return style == NotationStyle::Standard ? facts(k).standard_text : facts(k).symbolic_text;
}

}  // namespace

std::string pitch_text(const Pitch& p) {
  static constexpr std::array<char, 7> kLetters = {'C', 'D', 'E', 'F', 'G', 'A', 'B'};
  std::string out(1, kLetters[static_cast<std::size_t>(p.letter)]);
  if (p.accidental == Accidental::Sharp) out += "\u266f";
  if (p.accidental == Accidental::Flat) out += "\u266d";
  return out;
}

std::pair<std::string, std::optional<std::string>> format_parts(const Chord& chord, NotationStyle style) {
  const Chord n = chord.cleaned();
  const std::string_view kt = kind_text(n.kind, style);
  std::string text(kt);
  std::string joined;
  std::size_t others = 0;
  Alteration only = Alteration::Flat5;
  for (Alteration a : n.alterations) {
    // Alt is left out of the count, so one further alteration can still be written bare beside it.
    if (a == Alteration::Alt) continue;
    joined += alteration_text(a);
    only = a;
    ++others;
  }
  if (std::find(n.alterations.begin(), n.alterations.end(), Alteration::Alt) != n.alterations.end()) text += "alt";
  if (others > 0) {
    // With an empty kind text the parentheses stay, since a sign straight after the root letter
    // would read as part of the root. The test looks at kt, so an added "alt" does not change it.
    if (others == 1 && bare_alone(only) && !kt.empty())
      text += joined;
    else
      text += "(" + joined + ")";
  }
  std::optional<std::string> mode;
  if (n.mode) mode = *n.mode == ChordMode::Phrygian ? "phryg" : "phryg dom";
  return {text, mode};
}

std::string format(const Chord& chord, NotationStyle style) {
  auto [text, mode] = format_parts(chord, style);
  std::string out = pitch_text(chord.root) + text;
  if (mode) out += " " + *mode;
  if (chord.bass) out += "/" + pitch_text(*chord.bass);
  return out;
}

std::string ChordStampData::label() const { return format(chord, style); }

namespace layout {

GuideLayout layout(const Chord& chord, NotationStyle style, float x, float y, float s) {
  // The negated comparison sits beside the finite test, so NaN, infinity, zero and negative sizes
  // all take the fallback.
  if (!std::isfinite(s) || !(s > 0)) s = 20.0f;
  const auto [kind, mode] = format_parts(chord, style);
  const Chord n = chord.cleaned();
  struct Piece {
    std::string text;
    float font, dy, gap;
  };
  std::vector<Piece> pieces;
  pieces.push_back({pitch_text(chord.root), 0.9f * s, 0.0f, 0.0f});
  if (!kind.empty()) pieces.push_back({kind, 0.6f * s, -0.2f * s, 0.05f * s});
  if (mode) pieces.push_back({*mode, 0.5f * s, 0.0f, 0.25f * s});
  if (n.bass) pieces.push_back({"/" + pitch_text(*n.bass), 0.75f * s, 0.1f * s, 0.05f * s});
  // An estimate of 0.6 of the font size per Unicode scalar, not per byte, so "♯" counts once
  // although UTF-8 stores it in three bytes.
  auto width = [](const Piece& p) { return 0.6f * p.font * static_cast<float>(base::utf8_scalar_count(p.text)); };
  float total = 0;
  for (const auto& p : pieces) total += p.gap + width(p);
  // Starts half the total width to the left. With s = 20, "C" is 10.8 wide and "maj7" adds a gap
  // of 1 and 28.8, so the total is 40.6 and the pen starts at x - 20.3.
  float pen = x - total / 2;
  GuideLayout out;
  for (const auto& p : pieces) {
    pen += p.gap;
    const float w = width(p);
    // Texts are placed by their horizontal centre; in that example "C" lands at x - 14.9 and
    // "maj7" at x + 5.9.
    out.texts.push_back({p.text, {pen + w / 2, y + p.dy}, p.font});
    pen += w;
  }
  return out;
}

std::array<float, 2> anchor_above_staff(std::span<const StaffBox> staves, std::array<float, 2> tap, float s) {
  for (const auto& b : staves) {
    // With s = 20 and a staff top at 300, taps from y = 250 down to the staff's bottom edge move
    // to y = 282 and keep their x.
    if (b[0] <= tap[0] && tap[0] <= b[2] && b[1] - 2.5f * s <= tap[1] && tap[1] <= b[3])
      return {tap[0], b[1] - 0.9f * s};
  }
  return tap;
}

bool hit(const ChordStampData& stamp, std::array<float, 2> anchor, std::array<float, 2> point) {
  // Laid out at the origin, so the bounds are offsets from the anchor. The larger offset on each
  // axis then serves both sides: bounds from -14 to 9 accept points up to 14 away either way.
  const auto b = layout(stamp.chord, stamp.style, 0, 0, stamp.size).bounds();
  const float hx = std::max(std::fabs(b[0]), std::fabs(b[2]));
  const float hy = std::max(std::fabs(b[1]), std::fabs(b[3]));
  return std::fabs(point[0] - anchor[0]) <= hx && std::fabs(point[1] - anchor[1]) <= hy;
}

}  // namespace layout

}  // namespace shared::chord_symbol
