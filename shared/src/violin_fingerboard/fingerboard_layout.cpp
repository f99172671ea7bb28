/*
 * Turns a diagram into strokes, bands and texts, and turns pointer positions back into its cells.
 * layout_at and nearest_cell share slot_centre but each spell out the string spacing (6 + 12i
 * units) and the top line at 19 units, so a changed measure must be changed in both. Lengths are
 * box units times k. The editing methods keep dots sorted by slot and brackets limited to those
 * auto_brackets derives, which is also what sanitized() enforces before drawing.
 */
#include "shared/src/violin_fingerboard/fingerboard_layout.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "shared/src/violin_guide/diagram_scale.hpp"

namespace shared::violin_fingerboard {

namespace {

constexpr float kPi = 3.14159265358979f;

// Slot 0 sits 4.5 units above the top line Y; the others are the middles of spaces 7 units high,
// so slot 1 lies at Y + 3.5k and slot 7 at Y + 45.5k.
float slot_centre(float Y, float k, int j) {
  return j == 0 ? Y - 4.5f * k : Y + (static_cast<float>(j) - 0.5f) * 7 * k;
}

// The 21 points of the unit circle every ring is drawn through, worked out once: a diagram holds
// up to a dozen rings and the board lays out hundreds of diagrams.
struct UnitCircle {
  std::array<float, 21> cos{}, sin{};
  UnitCircle() {
    // Step 20 comes round to the angle of step 0, so the last point meets the first and the ring
    // closes.
    for (int i = 0; i <= 20; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / 20;
      cos[static_cast<std::size_t>(i)] = std::cos(a);
      sin[static_cast<std::size_t>(i)] = std::sin(a);
    }
  }
};

void ring(GuideLayout& out, float cx, float cy, float r, float w) {
  static const UnitCircle unit;
  violin_guide::GuideStroke s{{}, w, false};
  s.points.reserve(unit.cos.size());
  for (std::size_t i = 0; i < unit.cos.size(); ++i) s.points.push_back({cx + r * unit.cos[i], cy + r * unit.sin[i]});
  out.strokes.push_back(std::move(s));
}

// The finger a slot gets by counting: one more than the fingered dots above it, at most 4. With
// dots in slots 0, 2 and 4, slot 5 gets finger 3, as the open string does not count. The dot at
// index skip is left out; an index past the end leaves out none.
std::uint8_t natural_finger(const std::vector<FingerboardDot>& dots, std::uint8_t slot, std::size_t skip) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < dots.size(); ++i)
    if (i != skip && dots[i].slot >= 1 && dots[i].slot < slot) ++n;
  return static_cast<std::uint8_t>(std::min<std::size_t>(1 + n, 4));
}

}  // namespace

std::string position_label(std::uint8_t window) {
  const int n = std::clamp<int>(window, 1, 12);
  const char* suffix = n == 1 ? "st" : n == 2 ? "nd" : n == 3 ? "rd" : "th";
  return std::to_string(n) + suffix + " Pos.";
}

GuideLayout layout_at(const ViolinFingerboardData& data, float x0, float y0, float k) {
  // Drawing from a sanitized copy keeps slots within 0..7 and brackets on existing strings, so the
  // indexing and coordinates below need no checks.
  const ViolinFingerboardData d = data.sanitized();
  const float Y = y0 + 19 * k;
  auto string_x = [&](int i) { return x0 + 6 * k + 12 * k * static_cast<float>(i); };
  GuideLayout out;
  out.texts.push_back({position_label(d.position_window), {x0 + 24 * k, y0 + 5 * k}, 6.5f * k});
  // Six lines part the seven slots; the top line is drawn separately because its thickness depends
  // on the window.
  for (int j = 1; j <= 6; ++j) {
    const float y = Y + 7 * k * static_cast<float>(j);
    out.bands.push_back({x0 + 4 * k, y - 0.25f * k, x0 + 44 * k, y + 0.25f * k, {128, 128, 128, 110}});
  }
  out.strokes.push_back({{{x0 + 6 * k, Y}, {x0 + 42 * k, Y}}, (d.position_window == 1 ? 2.4f : 0.8f) * k, false});
  for (int i = 0; i < 4; ++i) out.strokes.push_back({{{string_x(i), Y}, {string_x(i), Y + 49 * k}}, 0.8f * k, false});
  for (int i = 0; i < 4; ++i)
    for (const FingerboardDot& dot : d.string_dots[i]) {
      const float cx = string_x(i);
      if (dot.slot == 0) {
        ring(out, cx, Y - 4.5f * k, 2.6f * k, 0.8f * k);
      } else {
        const float cy = slot_centre(Y, k, dot.slot);
        ring(out, cx, cy, 3.4f * k, 0.8f * k);
        out.texts.push_back({std::to_string(dot.finger), {cx, cy}, 5 * k});
      }
    }
  for (const HalfStepBracket& b : d.half_step_brackets) {
    // The bracket stands right of its string with its arms pointing back to it. On the last string
    // it reaches 6 + 36 + 7.2 = 49.2 units, still inside the box width of 51.
    const float X = string_x(b.string) + 7.2f * k;
    const float top = slot_centre(Y, k, b.lower_slot), bottom = slot_centre(Y, k, b.lower_slot + 1);
    out.strokes.push_back({{{X - 2.6f * k, top}, {X, top}, {X, bottom}, {X - 2.6f * k, bottom}}, 0.8f * k, false});
  }
  // Lowest string first, the same order as string_dots; viola and cello share their names.
  static constexpr const char* kViolin[] = {"G", "D", "A", "E"};
  static constexpr const char* kLow[] = {"C", "G", "D", "A"};
  for (int i = 0; i < 4; ++i)
    out.texts.push_back(
        {d.instrument == BowedInstrument::Violin ? kViolin[i] : kLow[i], {string_x(i), Y + 54 * k}, 6.5f * k});
  return out;
}

GuideLayout layout(const ViolinFingerboardData& d, float W, float H) {
  return layout_at(d, W * d.pos[0], H * d.pos[1], clamp_scale(d.scale));
}

bool hit(const ViolinFingerboardData& d, float W, float H, float px, float py, float tolerance) {
  // The margin is twice the tolerance on each side, so 3 gives 6; a zero, negative or non-finite
  // tolerance gives 2.
  const float t = std::isfinite(tolerance) && tolerance > 0 ? 2 * tolerance : 2.0f;
  const float x0 = W * d.pos[0], y0 = H * d.pos[1], k = clamp_scale(d.scale);
  return x0 - t <= px && px <= x0 + 51 * k + t && y0 - t <= py && py <= y0 + 78 * k + t;
}

std::array<float, 2> placement_pos(float px, float py, float scale, float page_w, float page_h) {
  const float k = clamp_scale(scale);
  // A page side below 1 or NaN counts as 1, which keeps the divisions below finite.
  const float w = page_w >= 1 ? page_w : 1.0f, h = page_h >= 1 ? page_h : 1.0f;
  // The largest fraction at which the box still ends on the page: at scale 1 on a page 510 wide, 1
  // - 51 / 510 = 0.9. A page smaller than the box gives 0, the top-left edge.
  const float lx = std::max(1 - 51 * k / w, 0.0f), ly = std::max(1 - 78 * k / h, 0.0f);
  auto place = [](float v, float limit) {
    // Written as a negation so that NaN also becomes 0.
    if (!(v >= 0)) v = 0;
    return std::min(v, limit);
  };
  return {place(px, lx), place(py, ly)};
}

std::optional<FingerboardCell> nearest_cell(float x0, float y0, float k, float px, float py) {
  const float Y = y0 + 19 * k;
  // The negated comparisons turn NaN away too. The area starts 9 units above the top line, which
  // puts the open-string ring in the middle of that strip.
  if (!(px >= x0) || px > x0 + 51 * k || !(py >= Y - 9 * k) || py > Y + 49 * k) return std::nullopt;
  // Each string's column runs from 4 units left of it to 8 units right, leaving space for brackets
  // on the right. The clamp gives the margins at either side of the box to the outer strings.
  const int s = std::clamp(static_cast<int>(std::floor((px - x0 - 2 * k) / (12 * k))), 0, 3);
  const float xs = x0 + 6 * k + 12 * k * static_cast<float>(s);
  // Brackets are tried first, but only clearly right of the string. For lower = 1 the centres 3.5
  // and 10.5 put the gap at 7 units, and a pointer within 2.1 units of that height picks the
  // bracket; otherwise the nearest dot is taken.
  if (px - xs > 2.72f * k) {
    for (int lower = 0; lower <= 6; ++lower) {
      const float gap = (slot_centre(Y, k, lower) + slot_centre(Y, k, lower + 1)) / 2;
      if (std::fabs(gap - py) <= 2.1f * k)
        return fingerboard_cell::Bracket{static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(lower)};
    }
  }
  int best = 0;
  float best_d = std::fabs(slot_centre(Y, k, 0) - py);
  for (int j = 1; j <= 7; ++j) {
    const float dj = std::fabs(slot_centre(Y, k, j) - py);
    // The strict comparison gives a pointer exactly between two slots to the upper one.
    if (dj < best_d) best = j, best_d = dj;
  }
  return fingerboard_cell::Dot{static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(best)};
}

void ViolinFingerboardData::tap_dot(std::uint8_t string, std::uint8_t slot) {
  if (string > 3) return;
  slot = std::min<std::uint8_t>(slot, 7);
  auto& dots = string_dots[string];
  auto it = std::find_if(dots.begin(), dots.end(), [&](const FingerboardDot& d) { return d.slot == slot; });
  if (it != dots.end()) {
    if (slot == 0) {
      dots.erase(it);
    } else {
      const auto index = static_cast<std::size_t>(it - dots.begin());
      const std::uint8_t natural = natural_finger(dots, slot, index);
      // Fingers run 1, 2, 3, 4 and back to 1, and the dot goes when the natural finger would come
      // up again. With natural finger 3 the taps give 3, 4, 1, 2, none. An open-string dot has no
      // fingers to cycle, so its second tap removes it.
      const std::uint8_t next = static_cast<std::uint8_t>(it->finger % 4 + 1);
      if (next == natural)
        dots.erase(it);
      else
        it->finger = next;
    }
  } else {
    dots.push_back({slot, slot == 0 ? std::uint8_t{0} : natural_finger(dots, slot, dots.size())});
    // auto_brackets compares neighbouring dots only, so the new dot must be in slot order before
    // it runs.
    std::stable_sort(dots.begin(), dots.end(),
                     [](const FingerboardDot& a, const FingerboardDot& b) { return a.slot < b.slot; });
  }
  // The brackets of all four strings are rebuilt, so one taken away with toggle_bracket returns at
  // the next valid tap if its dots are still there.
  half_step_brackets = auto_brackets(string_dots);
}

bool ViolinFingerboardData::toggle_bracket(std::uint8_t string, std::uint8_t lower_slot) {
  const HalfStepBracket b{string, lower_slot};
  auto it = std::find(half_step_brackets.begin(), half_step_brackets.end(), b);
  if (it != half_step_brackets.end()) {
    half_step_brackets.erase(it);
    return true;
  }
  // Only a bracket between two present dots may be added, as sanitized() would drop any other. A
  // string above 3 is never implied and ends here as well.
  const auto implied = auto_brackets(string_dots);
  if (std::find(implied.begin(), implied.end(), b) == implied.end()) return false;
  half_step_brackets.push_back(b);
  // Keeps the order by string, then slot, that auto_brackets and sanitized() produce, so equal
  // diagrams also compare equal.
  std::sort(half_step_brackets.begin(), half_step_brackets.end());
  return true;
}

float next_scale(float scale) { return violin_guide::next_diagram_scale(scale); }

// Clamped first, so the label names the scale that layout and hit use.
std::string scale_label(float scale) { return violin_guide::diagram_scale_label(clamp_scale(scale)); }

}  // namespace shared::violin_fingerboard
