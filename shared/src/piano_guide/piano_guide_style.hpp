#pragma once
// The armed style of the piano guide tool.
#include <cstdint>
#include <string>

#include "base/src/fields.hpp"

namespace shared::piano_guide {

enum class SubstitutionMark { Sub12, Sub21, Sub45, Sub54, Sub34, Sub43, Sub13, ThumbUnder, CrossOver3, CrossOver4 };
TESSALINE_ENUM(SubstitutionMark, Sub12, Sub21, Sub45, Sub54, Sub34, Sub43, Sub13, ThumbUnder, CrossOver3, CrossOver4)
using FingerSubstitution = SubstitutionMark;

enum class HandMark { RightBracket, LeftBracket, ClefCrossUp, ClefCrossDown, ChordSplit };
TESSALINE_ENUM(HandMark, RightBracket, LeftBracket, ClefCrossUp, ClefCrossDown, ChordSplit)
using HandDistribution = HandMark;

enum class PianoGuideKind;

struct PianoGuideStyle {
  bool half_pedal = false;
  bool dashed = false;
  SubstitutionMark substitution = SubstitutionMark::Sub12;
  HandMark hand = HandMark::RightBracket;
  TESSALINE_RECORD(PianoGuideStyle, half_pedal, dashed, substitution, hand)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted())
  bool operator==(const PianoGuideStyle&) const = default;

  // "Ped.", "Ped. ½", or the label of the style's mark for the kind (defined beside the guide's
  // geometry).
  std::string badge(PianoGuideKind kind) const;
  // The style with the dial's slot picked for a guide of that kind: slot 0..9 the substitution,
  // 0..4 the hand distribution; any other slot or kind leaves it as it is.
  PianoGuideStyle with_dial_pick(PianoGuideKind kind, std::uint32_t slot) const;
};

}  // namespace shared::piano_guide
