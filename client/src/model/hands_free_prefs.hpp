#pragma once
// Stored preferences of camera gesture page turning.
#include "base/src/fields.hpp"
#include "shared/src/gesture/gesture_config.hpp"

namespace client::hands_free {

struct HandsFreePrefs {
  shared::gesture::GestureConfig config;
  TESSALINE_RECORD(HandsFreePrefs, config)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted())
  bool operator==(const HandsFreePrefs&) const = default;
};

}  // namespace client::hands_free
