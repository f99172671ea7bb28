#pragma once
// Preferences of camera gesture page turning: the gesture settings, stored, and the switch that
// turns it on, which is never written so that every start of the program begins with it off.
#include "base/src/fields.hpp"
#include "base/src/json.hpp"
#include "shared/src/gesture/gesture_config.hpp"

namespace client::model {

// The stored form: {"config": {...}}; a missing "config" reads as the default settings.
struct StoredHandsFree {
  shared::gesture::GestureConfig config;
  TESSALINE_RECORD(StoredHandsFree, config)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted())
};

struct HandsFreePrefs {
  shared::gesture::GestureConfig config;
  bool enabled = false;
  bool operator==(const HandsFreePrefs&) const = default;
  // Read and written in the stored form; `enabled` stays as it was when read.
  static bool tessaline_json_read(base::json::Cursor& c, HandsFreePrefs& out);
  static void tessaline_json_write(base::json::Writer& w, const HandsFreePrefs& v);
};

}  // namespace client::model
