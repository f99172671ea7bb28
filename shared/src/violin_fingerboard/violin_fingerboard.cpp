/*
 * Creates diagrams from presets, repairs their fields and reads stored ones. Brackets follow from
 * dots through auto_brackets, which needs each string's dots sorted by slot, so dots are always
 * settled before brackets. decode_fingerboard does not call sanitized(), so a caller must not take
 * the ranges for granted in what it returns; layout_at sanitizes its own copy.
 */
#include "shared/src/violin_fingerboard/violin_fingerboard.hpp"
#include "base/src/codec_templates.hpp"
#include "base/src/json_codec.hpp"

#include <algorithm>
#include <cmath>

#include "base/src/codec.hpp"

namespace shared::violin_fingerboard {

namespace {
struct PresetRow {
  bool open;
  std::array<std::uint8_t, 3> slots;  // fingers 1, 2, 3
  std::uint8_t window;
};
// Indexed by the value of FingerboardPreset, so the rows must stay in the order of its
// enumerators.
constexpr std::array<PresetRow, 6> kPresets = {{
    {true, {2, 4, 5}, 1},
    {true, {2, 3, 5}, 1},
    {true, {1, 3, 5}, 1},
    {true, {2, 4, 6}, 1},
    {false, {2, 4, 5}, 3},
    {false, {2, 3, 5}, 5},
}};
}  // namespace

// All four strings get the same dots. FirstHigh2 gives slot/finger pairs 0/0, 2/1, 4/2, 5/3 and
// 7/4, from which auto_brackets derives one bracket per string, between slots 4 and 5.
StringDots string_dots(FingerboardPreset preset) {
  const PresetRow& r = kPresets[static_cast<std::size_t>(preset)];
  std::vector<FingerboardDot> one;
  if (r.open) one.push_back({0, 0});
  for (std::uint8_t f = 0; f < 3; ++f) one.push_back({r.slots[f], static_cast<std::uint8_t>(f + 1)});
  one.push_back({7, 4});
  return {one, one, one, one};
}

std::uint8_t position_window(FingerboardPreset preset) { return kPresets[static_cast<std::size_t>(preset)].window; }

// Finiteness is tested first because std::clamp would let NaN through; infinity gives 1 as well,
// not the nearer bound.
float clamp_scale(float scale) { return std::isfinite(scale) ? std::clamp(scale, 0.5f, 1.5f) : 1.0f; }

// Dots in slots 0, 1, 2 and 4 give brackets at 0 and 1. Unsorted dots would hide neighbours from
// this comparison. The sum is an int, so slot 255 does not wrap round to 0.
std::vector<HalfStepBracket> auto_brackets(const StringDots& dots) {
  std::vector<HalfStepBracket> out;
  for (std::uint8_t s = 0; s < 4; ++s) {
    const auto& d = dots[s];
    for (std::size_t i = 0; i + 1 < d.size(); ++i)
      if (d[i + 1].slot == d[i].slot + 1) out.push_back({s, d[i].slot});
  }
  return out;
}

ViolinFingerboardData ViolinFingerboardData::from_preset(std::string id, std::string author, std::uint16_t page_index,
                                                         FingerboardPreset preset, std::array<std::uint8_t, 4> color,
                                                         std::array<float, 2> pos, float scale) {
  ViolinFingerboardData d;
  d.id = std::move(id);
  d.author = std::move(author);
  d.page_index = page_index;
  d.pos = pos;
  d.color = color;
  d.scale = scale;
  // with_preset fills in the dots, brackets and window and clamps the scale; the instrument keeps
  // its default, violin.
  return d.with_preset(preset);
}

// Replaces what the preset defines and keeps the rest, such as place, colour and instrument;
// brackets set by hand are lost.
ViolinFingerboardData ViolinFingerboardData::with_preset(FingerboardPreset preset) const {
  ViolinFingerboardData d = *this;
  d.string_dots = violin_fingerboard::string_dots(preset);
  d.half_step_brackets = auto_brackets(d.string_dots);
  d.position_window = violin_fingerboard::position_window(preset);
  d.scale = clamp_scale(scale);
  return d;
}

bool ViolinFingerboardData::is_blank() const {
  return std::all_of(string_dots.begin(), string_dots.end(), [](const auto& v) { return v.empty(); });
}

ViolinFingerboardData ViolinFingerboardData::sanitized() const {
  ViolinFingerboardData out = *this;
  for (auto& dots : out.string_dots) {
    std::vector<FingerboardDot> kept;
    for (FingerboardDot d : dots) {
      if (d.slot > 7) continue;
      // Of several dots in one slot the first stored one stays, so this has to run before the
      // sort.
      if (std::any_of(kept.begin(), kept.end(), [&](const FingerboardDot& k) { return k.slot == d.slot; })) continue;
      if (d.slot == 0)
        d.finger = 0;
      else
        d.finger = std::clamp<std::uint8_t>(d.finger, 1, 4);
      kept.push_back(d);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const FingerboardDot& a, const FingerboardDot& b) { return a.slot < b.slot; });
    dots = std::move(kept);
  }
  // Worked out from the cleaned dots, so a bracket whose dot was just dropped goes too. Stored
  // brackets are only filtered and missing ones are not added, which keeps a bracket the user
  // removed from coming back.
  const auto implied = auto_brackets(out.string_dots);
  std::vector<HalfStepBracket> kept;
  for (const auto& b : half_step_brackets)
    if (std::find(implied.begin(), implied.end(), b) != implied.end()) kept.push_back(b);
  // std::unique drops only adjacent repeats, hence the sort first.
  std::sort(kept.begin(), kept.end());
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  out.half_step_brackets = std::move(kept);
  out.position_window = std::clamp<std::uint8_t>(position_window, 1, 12);
  out.scale = clamp_scale(scale);
  return out;
}

ViolinFingerboardData ViolinFingerboardData::from_v1(ViolinFingerboardDataV1 old) {
  ViolinFingerboardData d;
  d.id = std::move(old.id);
  d.author = std::move(old.author);
  d.page_index = old.page_index;
  d.pos = old.pos;
  d.string_dots = std::move(old.string_dots);
  d.half_step_brackets = std::move(old.half_step_brackets);
  d.position_window = old.position_window;
  d.scale = old.scale;
  d.color = old.color;
  d.instrument = BowedInstrument::Violin;
  return d;
}

std::map<std::string, ViolinFingerboardData> upgrade_v1(std::map<std::string, ViolinFingerboardDataV1> old) {
  std::map<std::string, ViolinFingerboardData> out;
  for (auto it = old.begin(); it != old.end();) {
    // The iterator moves on before extract takes its node out, which would leave it unusable for
    // the loop. An extracted node also gives a key that can be moved; inside the map it is const.
    auto node = old.extract(it++);
    // The old map is walked in key order, so each entry belongs at the end and the hint spares a
    // search.
    out.emplace_hint(out.end(), std::move(node.key()), ViolinFingerboardData::from_v1(std::move(node.mapped())));
  }
  return out;
}

base::Result<ViolinFingerboardData> decode_fingerboard(std::span<const std::uint8_t> bytes) {
  auto full = base::decode_lenient<ViolinFingerboardData>(bytes);
  if (full) return full;
  // The nine older fields read, the instrument missing or naming none: a violin.
  auto old = base::decode_lenient<ViolinFingerboardDataV1>(bytes);
  // When both forms fail, the error of the current form is the one reported.
  if (!old) return full;
  return ViolinFingerboardData::from_v1(std::move(*old));
}

}  // namespace shared::violin_fingerboard
