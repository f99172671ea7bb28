/*
 * Draws a small keyboard diagram with finger dots, maps points back to keys, and edits the dots.
 * Keys are semitones counted from the C at the left edge, and key_centre() places them in diagram
 * units that layout_at() and nearest_key() both scale by u, so drawing and tapping agree.
 * sanitized() brings the octave count, scale, keys and fingers into range; layout_at() draws from
 * such a copy, and the preset and octave changes pass through it too.
 */
#include "shared/src/piano_keyboard/keyboard_layout.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "shared/src/violin_guide/diagram_scale.hpp"

namespace shared::piano_keyboard {

namespace {

// The white key's place within the octave; a black key has that of the white key on its left.
constexpr int kWhiteIndex[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};

std::uint8_t top_of(std::uint8_t octaves) { return octaves < 3 ? 24 : 36; }
int white_keys(std::uint8_t octaves) { return 7 * clamp_octaves(octaves) + 1; }

std::uint8_t clamp_finger(std::uint8_t f) { return f == 0 ? 1 : std::min<std::uint8_t>(f, 5); }

void sort_by_key(std::vector<KeyDot>& dots) {
  std::stable_sort(dots.begin(), dots.end(), [](const KeyDot& a, const KeyDot& b) { return a.key < b.key; });
}

}  // namespace

bool is_black(std::uint8_t key) {
  const int p = key % 12;
  return p == 1 || p == 3 || p == 6 || p == 8 || p == 10;
}

// White keys are 7 units wide after a margin of 2. A black key is centred on the edge between its
// neighbours: key 1 gives 2 + 7 * 1 = 9, while the white key 4 gives 2 + 7 * 2.5 = 19.5.
float key_centre(std::uint8_t key) {
  const int p = key % 12, o = key / 12;
  const float w = static_cast<float>(kWhiteIndex[p] + 7 * o);
  return 2 + 7 * (w + (is_black(key) ? 1.0f : 0.5f));
}

// The width is 7 per white key plus a margin of 2 on each side: 15 keys give 109, 22 give 158. The
// height is 30 for the keys with 8 above and below for labels.
Vec2 box_size(std::uint8_t octaves, float scale) { return {scale * (octaves < 3 ? 109.0f : 158.0f), scale * 46.0f}; }
std::uint8_t clamp_octaves(std::uint8_t n) { return n > 2 ? 3 : 2; }
std::uint8_t next_octaves(std::uint8_t n) { return n < 3 ? 3 : 2; }
float clamp_scale(float s) { return std::isfinite(s) ? std::clamp(s, 0.5f, 1.5f) : 1.0f; }

float next_scale(float s) { return violin_guide::next_diagram_scale(s); }

std::string scale_label(float s) { return violin_guide::diagram_scale_label(clamp_scale(s)); }

float editor_multiplier(std::uint8_t octaves) { return 320.0f / (octaves < 3 ? 109.0f : 158.0f); }

Vec2 placement_pos(std::uint8_t octaves, Vec2 point, float scale, Vec2 page_size) {
  const Vec2 box = box_size(octaves, clamp_scale(scale));
  Vec2 out;
  for (int a = 0; a < 2; ++a) {
    const float page = page_size[a] >= 1 ? page_size[a] : 1.0f;
    float v = std::isfinite(point[a]) ? std::clamp(point[a], 0.0f, 1.0f) : 0.0f;
    // Holds the box on the page: at scale 1, two octaves on a page 600 wide stop at 1 - 109/600,
    // about 0.82. A box larger than the page starts at 0.
    out[a] = std::min(v, std::max(0.0f, 1 - box[a] / page));
  }
  return out;
}

bool hit(const PianoKeyboardData& d, Vec2 page_size, Vec2 p, float tolerance) {
  const float m = std::isfinite(tolerance) && tolerance > 0 ? 2 * tolerance : 2.0f;
  const float x0 = page_size[0] * d.pos[0], y0 = page_size[1] * d.pos[1];
  const Vec2 box = box_size(d.octaves, clamp_scale(d.scale));
  return x0 - m <= p[0] && p[0] <= x0 + box[0] + m && y0 - m <= p[1] && p[1] <= y0 + box[1] + m;
}

GuideLayout layout(const PianoKeyboardData& d, Vec2 page_size) {
  return layout_at(d, {page_size[0] * d.pos[0], page_size[1] * d.pos[1]}, clamp_scale(d.scale));
}

GuideLayout layout_at(const PianoKeyboardData& diagram, Vec2 origin, float u) {
  const PianoKeyboardData d = diagram.sanitized();
  const int W = white_keys(d.octaves);
  const std::uint8_t K = d.top_key();
  const float L = origin[0] + 2 * u, T = origin[1] + 8 * u, B = T + 30 * u;
  const float R = L + 7.0f * static_cast<float>(W) * u;
  GuideLayout out;
  out.strokes.push_back({{{L, T}, {R, T}, {R, B}, {L, B}, {L, T}}, 0.6f * u, false});
  for (int i = 1; i < W; ++i) {
    const float x = L + 7.0f * static_cast<float>(i) * u;
    // No black key lies between E and F or between B and C, so those lines run the full height;
    // the others start below the black keys.
    const float top = (i % 7 == 3 || i % 7 == 0) ? T : T + 18 * u;
    out.strokes.push_back({{{x, top}, {x, B}}, 0.6f * u, false});
  }
  auto centre = [&](std::uint8_t k) { return origin[0] + key_centre(k) * u; };
  for (std::uint8_t k = 0; k < K; ++k)
    if (is_black(k)) {
      const float c = centre(k);
      out.bands.push_back({c - 2.2f * u, T, c + 2.2f * u, T + 18 * u, d.color});
    }
  for (const KeyDot& dot : d.keys) {
    const float c = centre(dot.key);
    const std::string text = d.dot_label(dot.key, dot.finger);
    if (!is_black(dot.key)) {
      out.dots.push_back({{c, T + 25 * u}, 2.2f * u});
      out.texts.push_back({text, {c, B + 4 * u}, 5.5f * u});
    } else {
      const float cy = T + 14 * u;
      // The white patch keeps the dot visible on the coloured key. It relies on the black keys'
      // bands having been added before it.
      out.bands.push_back({c - 2.1f * u, cy - 2.1f * u, c + 2.1f * u, cy + 2.1f * u, {255, 255, 255, 255}});
      out.dots.push_back({{c, cy}, 1.5f * u});
      out.texts.push_back({text, {c, origin[1] + 4 * u}, 5.5f * u});
    }
  }
  return out;
}

std::optional<std::uint8_t> nearest_key(std::uint8_t octaves, Vec2 origin, float u, Vec2 p) {
  const int W = white_keys(octaves);
  const std::uint8_t K = top_of(octaves);
  const float L = origin[0] + 2 * u, T = origin[1] + 8 * u, B = T + 30 * u;
  if (!(p[1] >= T) || !(p[0] >= L) || p[0] > L + 7.0f * static_cast<float>(W) * u || p[1] > B) return std::nullopt;
  // Black keys are tried first because they overlap the white ones. With the origin at 0 and u =
  // 1, x = 9 finds key 1 at y = 20, but key 2 at y = 30, below the black keys.
  if (p[1] <= T + 18 * u) {
    for (std::uint8_t k = 0; k < K; ++k)
      if (is_black(k) && std::fabs(p[0] - (origin[0] + key_centre(k) * u)) <= 2.2f * u) return k;
  }
  // A point exactly on the right edge would give W, one past the last white key.
  const int j = std::clamp(static_cast<int>(std::floor((p[0] - L) / (7 * u))), 0, W - 1);
  for (std::uint8_t k = 0; k < K; ++k)
    if (!is_black(k) && kWhiteIndex[k % 12] + 7 * (k / 12) == j) return k;
  // The loop stops before the top key, so the closing C is matched here: with two octaves, place
  // 14 is key 24.
  if (j == 7 * (K / 12)) return K;
  return std::nullopt;
}

PianoKeyboardData PianoKeyboardData::from_preset(std::string id, std::string author, std::uint16_t page_index,
                                                 std::array<float, 2> pos, KeyboardPreset preset, std::uint8_t octaves,
                                                 KeyLabels labels, KeyboardHand hand, float scale,
                                                 std::array<std::uint8_t, 4> color) {
  PianoKeyboardData d;
  d.id = std::move(id);
  d.author = std::move(author);
  d.page_index = page_index;
  d.pos = pos;
  d.octaves = clamp_octaves(octaves);
  d.keys = dots(preset, hand);
  d.labels = labels;
  d.hand = hand;
  d.scale = clamp_scale(scale);
  d.color = color;
  // The preset's dots are chosen without the octave count, so those beyond the top key are dropped
  // here.
  return d.sanitized();
}

PianoKeyboardData PianoKeyboardData::sanitized() const {
  PianoKeyboardData out = *this;
  const std::uint8_t K = top_key();
  out.octaves = clamp_octaves(octaves);
  out.keys.clear();
  for (const KeyDot& k : keys) {
    if (k.key > K) continue;
    // The first dot of a key wins. This compares with the dots already kept, so it has to come
    // before the sort.
    if (std::any_of(out.keys.begin(), out.keys.end(), [&](const KeyDot& o) { return o.key == k.key; })) continue;
    out.keys.push_back({k.key, clamp_finger(k.finger)});
  }
  sort_by_key(out.keys);
  out.scale = clamp_scale(scale);
  return out;
}

void PianoKeyboardData::set_octaves(std::uint8_t n) {
  // Stored first, since sanitized() works from the object's own fields. Dots above the new top key
  // are lost, and going back to more octaves does not restore them.
  octaves = clamp_octaves(n);
  *this = sanitized();
}

// Repeated taps on a key step through fingers 1 to 5, and the sixth removes the dot.
void PianoKeyboardData::tap_key(std::uint8_t key) {
  if (key > top_key()) return;
  auto it = std::find_if(keys.begin(), keys.end(), [&](const KeyDot& d) { return d.key == key; });
  if (it != keys.end()) {
    if (it->finger < 5)
      ++it->finger;
    else
      keys.erase(it);
    return;
  }
  keys.push_back({key, 1});
  sort_by_key(keys);
}

void PianoKeyboardData::transpose(std::int8_t semitones) {
  const int K = top_key();
  std::vector<KeyDot> out;
  for (const KeyDot& d : keys) {
    // Computed as int so that a step below 0 is seen instead of wrapping round. With two octaves,
    // key 23 moved up by 2 is dropped, and moving back does not restore it. All dots shift
    // equally, so their order holds.
    const int k = d.key + semitones;
    if (k < 0 || k > K) continue;
    out.push_back({static_cast<std::uint8_t>(k), d.finger});
  }
  keys = std::move(out);
}

std::string PianoKeyboardData::dot_label(std::uint8_t key, std::uint8_t finger) const {
  static constexpr std::string_view kNames[12] = {"C",       "C\u266f", "D",       "D\u266f", "E",       "F",
                                                  "F\u266f", "G",       "G\u266f", "A",       "A\u266f", "B"};
  // The octave is not shown: keys 1 and 13 have the same name.
  if (labels == KeyLabels::Pitches) return std::string(kNames[key % 12]);
  return std::to_string(finger);
}

}  // namespace shared::piano_keyboard
