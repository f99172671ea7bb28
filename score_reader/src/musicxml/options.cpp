/*
 * Names the export modes and clamps the precision a user asks for.
 */
#include "score_reader/src/musicxml/options.hpp"

namespace score_reader::musicxml {

std::string_view display_name(ExportMode m) {
  switch (m) {
    case ExportMode::StrictReject: return "Strict Reject";
    case ExportMode::FlagAndAnnotate: return "Flag and Annotate";
    case ExportMode::FeelLucky: return "I Feel Lucky";
  }
  return "Strict Reject";
}

// Derives both fields from the clamped value: 79 gives 80 and 0.8, 120 gives 100 and 1.0.
PrecisionSetting PrecisionSetting::from_percent(uint8_t percent) {
  uint8_t p = percent;
  if (p <= 80) p = 80;
  if (p >= 100) p = 100;
  PrecisionSetting s;
  s.percent = p;
  s.fraction = static_cast<float>(p) / 100.0f;
  return s;
}

}  // namespace score_reader::musicxml
