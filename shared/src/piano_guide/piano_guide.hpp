#pragma once
// A piano guide line as it is stored: a pedal line with half-pedal notches, a finger
// substitution or a hand distribution between two points.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/src/fields.hpp"
#include "shared/src/mark_point/mark_point.hpp"
#include "shared/src/piano_guide/piano_guide_style.hpp"

namespace shared::piano_guide {

enum class PianoGuideKind { PedalLine, Substitution, HandDistribution };
TESSALINE_ENUM(PianoGuideKind, PedalLine, Substitution, HandDistribution)

// "1–2" ... "1–3" (en dash), "1_", "3^", "4^".
std::string label(SubstitutionMark m);
// "RH", "LH", "Up", "Down", "Split".
std::string_view label(HandMark m);

// What a hit found and what a move drags: the start handle, the end handle, the half-pedal notch of
// that index, or the drawn line (or one of its labels), which moves the whole guide.
namespace guide_grabs {
struct Start {
  bool operator==(const Start&) const = default;
};
struct End {
  bool operator==(const End&) const = default;
};
struct Notch {
  std::uint8_t index = 0;
  bool operator==(const Notch&) const = default;
};
struct Line {
  bool operator==(const Line&) const = default;
};
}  // namespace guide_grabs
using PianoGuideGrab = std::variant<guide_grabs::Start, guide_grabs::End, guide_grabs::Notch, guide_grabs::Line>;

// A grab as its code and a notch-index byte, the form the tools hand around: start 0, end 1,
// notch 2 (with its index), line 3. Any code above 2 reads as the line.
struct GrabCode {
  std::uint8_t part = 3;
  std::uint8_t notch = 0;
};
inline GrabCode grab_code(const PianoGuideGrab& grab) {
  if (std::holds_alternative<guide_grabs::Start>(grab)) return {0, 0};
  if (std::holds_alternative<guide_grabs::End>(grab)) return {1, 0};
  if (const auto* n = std::get_if<guide_grabs::Notch>(&grab)) return {2, n->index};
  return {3, 0};
}
inline PianoGuideGrab grab_of(std::uint8_t part, std::uint8_t notch) {
  switch (part) {
    case 0: return guide_grabs::Start{};
    case 1: return guide_grabs::End{};
    case 2: return guide_grabs::Notch{notch};
    default: return guide_grabs::Line{};
  }
}

struct PianoGuideData {
  std::string id;
  std::string author;
  std::uint16_t page_index = 0;
  PianoGuideKind kind = PianoGuideKind::PedalLine;
  std::array<float, 2> start = {0, 0};
  std::array<float, 2> end = {0, 0};
  std::vector<float> notches;  // fractions along a pedal line
  PianoGuideStyle style;
  std::array<std::uint8_t, 4> color = {0, 0, 0, 255};
  float width = 1.5f;
  TESSALINE_RECORD(PianoGuideData, id, author, page_index, kind, start, end, notches, style, color, width)
  bool operator==(const PianoGuideData&) const = default;

  // A pedal line with one more half-pedal notch at the fraction (0.05..0.95, at least 0.05 from
  // every other notch, at most 16 in all); none otherwise.
  std::optional<PianoGuideData> with_notch_at(float fraction) const;
  std::optional<PianoGuideData> without_notch(std::size_t index) const;
  // The guide with a handle, a notch or the whole guide dragged by the page-normalised offset
  // (defined beside the guide's geometry).
  PianoGuideData moved(PianoGuideGrab grab, std::array<float, 2> offset) const;

  template <class F>
  void map_points(F&& f) {
    mark_point::map_point(start, f);
    mark_point::map_point(end, f);
  }
};

// 0.5..6; 1.5 when not finite.
float clamp_width(float w);

}  // namespace shared::piano_guide
