#pragma once
// Stored preferences of page turning by listening.
#include <cstdint>

#include "base/src/fields.hpp"
#include "shared/src/audio_tracker/acoustic_config.hpp"

namespace client::model {

struct AcousticTurnPrefs {
  shared::audio_tracker::AcousticPageTurnConfig config;
  bool show_status = true;
  std::uint16_t count_in_bpm = 80;
  TESSALINE_RECORD(AcousticTurnPrefs, config, show_status, count_in_bpm)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted())
  bool operator==(const AcousticTurnPrefs&) const = default;
};

}  // namespace client::model
