/*
 * Names painted shapes by measuring them in staff spaces and, where size is not enough, by
 * counting the bits in which two 128-bit ink grids differ. classify_blob needs just size and
 * subpath count. classify_outlined tries rests, flags and a tuplet three, then runs an ordered
 * list of size and position rules in which the first match wins, so moving a rule can change
 * results. BoxRests::rest and tab_digit return nothing when a shape is ambiguous. No state is kept
 * between calls.
 */
#include "score_reader/src/symbols/drawn.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>

#include "score_reader/src/symbols/ink_hex.hpp"

namespace score_reader::symbols::drawn {

using primitives::Blob;
using primitives::Ink;

namespace {

struct Size {
  float w, h;
};
// With x = 600, a box from 0.10 to 0.12 and s = 6, the width is 600 · 0.02 / 6 = 2 staff spaces.
Size size_of(const Blob& b, float x, float y, float s) {
  return {x * (b.right - b.left) / s, y * (b.bottom - b.top) / s};
}

// width and height are in staff spaces and act as a gate before the bitmap is compared; up and
// count go straight into the resulting symbol.
struct FlagShape {
  Ink bitmap;
  float width, height;
  bool up;
  uint8_t count;
};
constexpr std::array<FlagShape, 3> kFlags = {{
    {ink_hex("404080808080c060301c0f0703030100"), 1.01f, 2.66f, true, 1},
    {ink_hex("01010303070e183040c0808080004000"), 1.18f, 2.9f, false, 1},
    {ink_hex("010103070f1d3347cfb0e0c080800040"), 1.18f, 3.29f, false, 2},
}};

struct RestShape {
  Ink bitmap;
  float width, height;
  Value value;
};
constexpr std::array<RestShape, 3> kRests = {{
    {ink_hex("04080808101010202000404c668f0f06"), 1.07f, 1.82f, Value::Eighth},
    {ink_hex("060404080800101e2727004040389c18"), 1.46f, 2.71f, Value::Sixteenth},
    {ink_hex("080607077f2c100c1e1f7c7818080402"), 1.05f, 3.11f, Value::Quarter},
}};

constexpr Ink kTupletThree = ink_hex("1e32616363406060_3860c0ccccc44c78");
constexpr Ink kArchedLetter = ink_hex("8181818181818181_8181919999dbef6d");

// contours must equal the blob's subpath count exactly; an 8 has 3, its outline and two holes.
struct DigitShape {
  Ink bitmap;
  float aspect;
  uint8_t digit;
  int32_t contours;
};
// The digits 4 and 9 have two rows each, which is why tab_digit skips rows of the same digit when
// it looks for a runner-up.
constexpr std::array<DigitShape, 12> kDigits = {{
    {ink_hex("3c7e7e67e7e7e7e7e7e7e7e7677e3e3c"), 0.63f, 0, 2},
    {ink_hex("e0e0e0e0e0e0e0e0e0e1e7fffef8f0e0"), 0.42f, 1, 1},
    {ink_hex("fffffe0e0c1c387060e0c0c7c7fe7e3c"), 0.66f, 2, 1},
    {ink_hex("3c7e7fe7c3c0e0603878606067667e3c"), 0.66f, 3, 1},
    {ink_hex("606060ffffff6366666c6c7878707060"), 0.73f, 4, 2},
    {ink_hex("303030ffffff3336363c3c3838303020"), 0.72f, 4, 2},
    {ink_hex("3c7e7fe7c0c0c0e07f7f3e0606fefefe"), 0.67f, 5, 1},
    {ink_hex("3c7eeec6c7c7c7e77f7b0307e6fe7c38"), 0.66f, 6, 2},
    {ink_hex("0c0c0c0c0c1c18181830307060ffffff"), 0.65f, 7, 1},
    {ink_hex("3c7e7fe7c3c3e77e3c7e6663677e7e3c"), 0.65f, 8, 3},
    {ink_hex("3c3e7ee7e0c8dcfee6e3c3e3e7667e3c"), 0.66f, 9, 2},
    {ink_hex("1c3e7f67e0e0defee7e3e3e3677f3e1c"), 0.65f, 9, 2},
}};

// Both ends count as inside, and NaN is outside every range.
bool in(float v, float lo, float hi) { return v >= lo && v <= hi; }

}  // namespace

// Runs from 0 for equal grids to 128 for complementary ones; the limits 11, 16 and 20 below are on
// this scale.
uint32_t plain_distance(const Ink& a, const Ink& b) {
  return uint32_t(__builtin_popcountll(a.lo ^ b.lo) + __builtin_popcountll(a.hi ^ b.hi));
}

Symbol classify_blob(const Blob& b, float x, float y, float space, float min_head_width, float min_head_height) {
  auto [w, h] = size_of(b, x, y, space);
  bool head_like = in(w, min_head_width, 2.2f) && in(h, min_head_height, 1.6f);
  if (b.curved) {
    if (head_like && b.subpaths == 1 && w <= 1.8f) return Symbol::head(Head::Black);
    // A second subpath means the head has a hole; width then decides, so 1.4 is a half head and
    // 1.9 a whole one.
    if (head_like && b.subpaths >= 2) return Symbol::head(w < 1.75f ? Head::Half : Head::Whole);
    // The shape must be nearly as wide as high: 0.45 by 0.5 is a dot, 0.35 by 0.6 is not.
    if (in(w, 0.3f, 0.65f) && in(h, 0.3f, 0.65f) && std::fabs(w - h) < 0.15f) return Symbol::unit(SymbolKind::Dot);
    if (w > 2 && h < 0.5f * w && h < 1.2f) return Symbol::unit(SymbolKind::Ignored);
    if (b.subpaths <= 1) return Symbol{};
    if (in(w, 0.7f, 1.3f) && in(h, 1.9f, 2.8f)) return Symbol::unit(SymbolKind::Ignored);
    return Symbol{};
  }
  if (in(w, 0.6f, 1.5f) && in(h, 2.0f, 3.5f)) return Symbol::unit(SymbolKind::Ignored);
  return Symbol{};
}

Symbol classify_outlined(const Blob& b, const StaffFrame& staff, std::string_view producer, float x, float y) {
  const float s = staff.space;
  auto [w, h] = size_of(b, x, y, s);
  const bool lilypond = producer.find("LilyPond") != std::string_view::npos;
  const bool engraver = lilypond || producer.find("MuseScore") != std::string_view::npos;
  const float a = staff.top, bl = staff.bottom, c = staff.left;
  const float centre = y * (b.top + b.bottom) / 2;
  // y points down, so bottom < a means the shape lies wholly above the staff and top > bl wholly
  // below it.
  const float top = y * b.top, bottom = y * b.bottom;
  const Symbol ignored = Symbol::unit(SymbolKind::Ignored);

  {
    std::optional<std::tuple<uint32_t, Value>> best;
    for (const auto& r : kRests) {
      if (!(std::fabs(w - r.width) < 0.2f && std::fabs(h - r.height) < 0.25f)) continue;
      // Tuples compare distance first and then the value, so a tie is settled the same way
      // whatever the order of the rows.
      std::tuple<uint32_t, Value> key{plain_distance(b.ink, r.bitmap), r.value};
      if (!best || key < *best) best = key;
    }
    if (best && std::get<0>(*best) <= 16) return Symbol::rest(std::get<1>(*best));
  }
  {
    std::optional<std::tuple<uint32_t, bool, uint8_t>> best;
    for (const auto& f : kFlags) {
      if (!(std::fabs(w - f.width) < 0.2f && std::fabs(h - f.height) < 0.25f)) continue;
      std::tuple<uint32_t, bool, uint8_t> key{plain_distance(b.ink, f.bitmap), f.up, f.count};
      if (!best || key < *best) best = key;
    }
    if (best && std::get<0>(*best) <= 16) return Symbol::flag(std::get<1>(*best), std::get<2>(*best));
  }
  // Must run before the plain size rules: a three 1.0 wide and 1.4 high has the ratio 0.714 and
  // would otherwise be ignored for its height.
  if (engraver && in(h, 1.1f, 1.6f) && std::fabs(w / h - 0.71f) < 0.08f && plain_distance(b.ink, kTupletThree) < 11)
    return Symbol::tuplet_digit(3);
  if (centre > bl + 5 * s || centre < a - 6 * s) return ignored;
  if (h >= 6) return ignored;
  if (x * b.right < c + 0.5f * s) return ignored;
  // Must precede the next rule, which would also take a shape 0.5 wide and 1.4 high.
  if (b.curved && b.subpaths == 1 && in(w, 0.4f, 0.7f) && in(h, 1.3f, 1.6f)) return Symbol::unit(SymbolKind::Paren);
  if (in(h, 0.8f, 1.55f) && w <= 1.4f) return ignored;
  if (centre > a && centre < bl && in(h, 1.7f, 2.1f) && in(w, 1.2f, 1.8f)) return ignored;
  // Ink share of the grid: 38 set bits give 0.297 and pass, 39 give 0.305 and do not.
  if (b.curved && b.subpaths == 1 && h <= 2 && w >= 1.5f && float(b.ink.count()) / 128 < 0.3f) return ignored;
  if (engraver && bottom < a - 1.5f * s && in(h, 2.7f, 3.4f) && w <= 1.6f) return ignored;
  if (engraver) {
    if (bottom < a - 0.4f * s && in(h, 1.7f, 2.7f) && in(w, 0.6f, 2.6f)) return ignored;
    if (h >= 1 && top > bl + 1.5f * s && w <= 2.6f && h <= 2.7f) return ignored;
    if (h >= 1.6f && top > bl + 0.4f * s && w <= 2.6f && h <= 2.1f) return ignored;
    if (h >= 1 && top > bl + s && w <= 2.6f && h <= 1.6f) return ignored;
    if (top > bl + 0.4f * s && in(w, 0.15f, 0.3f) && in(h, 0.5f, 0.7f)) return ignored;
  }
  if (lilypond && bottom < a - 0.4f * s && std::fabs(w - 1.81f) < 0.15f && std::fabs(h - 1.41f) < 0.15f &&
      plain_distance(b.ink, kArchedLetter) < 11)
    return ignored;
  if (w < 2 && h < 1.7f && (centre < a - 1.5f * s || centre > bl + 1.5f * s)) return ignored;
  // Leftovers of some size are reported as unknown; just small, flat or wide ones are dropped
  // silently.
  if (h >= 1) return Symbol{};
  if (h >= 0.3f && w < 0.9f) return Symbol{};
  return ignored;
}

std::optional<uint8_t> BoxRests::rest(const Box& box, const StaffFrame& staff,
                                      const std::vector<primitives::VLine>& stems) const {
  const float s = staff.space;
  if (!(s > 0)) return std::nullopt;
  const float m = 0.2f * s;
  bool crossed = false;
  for (const auto& st : stems)
    if (std::min(st.y0, st.y1) < box.bottom + m && box.left - m < st.x && st.x < box.right + m &&
        std::max(st.y0, st.y1) > box.top - m) {
      crossed = true;
      break;
    }
  static constexpr float kBounds[3][4] = {
      {1.0f, 1.45f, 0.4f, 0.75f}, {1.05f, 1.25f, 0.4f, 0.6f}, {1.1f, 1.25f, 0.45f, 0.55f}};
  // Must come before the lookup, since kBounds has three rows.
  if (style > 2) return std::nullopt;
  const float* k = kBounds[style];
  const float w = (box.right - box.left) / s, h = (box.bottom - box.top) / s;
  if (!in(w, k[0], k[1]) || !in(h, k[2], k[3])) return std::nullopt;
  const float y0 = staff.top;
  auto index = [&](float e) { return std::round((e - y0) / s); };  // std::round: halves away from zero
  auto off = [&](float e) { return std::fabs(e - (y0 + index(e) * s)); };
  const float dt = off(box.top), db = off(box.bottom);
  auto inner = [](float i) { return i >= 1 && i <= 3; };
  if (inner(index(box.top)) && dt < 0.12f * s) {
    if (crossed) return std::nullopt;
    return uint8_t(dt > db ? 1 : 0);
  }
  if (!inner(index(box.bottom)) || !(db < 0.12f * s) || crossed) return std::nullopt;
  return uint8_t(dt > db ? 1 : 0);
}

std::vector<Blob> distinct(const std::vector<Blob>& blobs) {
  std::vector<Blob> kept;
  auto near = [](float p, float q) { return std::fabs(p - q) < 0.0001f; };
  for (const Blob& b : blobs) {
    bool repeat = false;
    // Compares with kept blobs, not with the previous one, so lefts of 0, 0.00008 and 0.00016 keep
    // the first and third.
    for (const Blob& k : kept)
      if (near(b.left, k.left) && near(b.top, k.top) && near(b.right, k.right) && near(b.bottom, k.bottom)) {
        repeat = true;
        break;
      }
    if (!repeat) kept.push_back(b);
  }
  return kept;
}

std::optional<uint8_t> tab_digit(const Blob& b, float x, float y) {
  // A box without height gives an infinite or NaN aspect, which matches no row.
  const float aspect = x * (b.right - b.left) / (y * (b.bottom - b.top));
  std::vector<std::pair<uint32_t, uint8_t>> candidates;
  for (const auto& d : kDigits)
    if (d.contours == b.subpaths && std::fabs(aspect - d.aspect) < 0.12f)
      candidates.emplace_back(plain_distance(b.ink, d.bitmap), d.digit);
  if (candidates.empty()) return std::nullopt;
  std::stable_sort(candidates.begin(), candidates.end());
  const auto best = candidates.front();
  uint32_t d2 = std::numeric_limits<uint32_t>::max();
  for (const auto& c : candidates)
    if (c.second != best.second) {
      d2 = c.first;
      break;
    }
  // The best digit must lead the nearest different digit by 8 bits: 12 against 20 is accepted, 12
  // against 19 is not. With no rival, d2 stays at its maximum.
  if (best.first <= 20 && uint64_t(d2) >= uint64_t(best.first) + 8) return best.second;
  return std::nullopt;
}

}  // namespace score_reader::symbols::drawn
