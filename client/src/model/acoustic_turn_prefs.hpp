#pragma once
// Preferences of page turning by listening: the listener's settings, the status pill and the
// count-in's tempo, stored; and the View menu's bar-following switch, which is never written so
// that every start of the program begins with it off.
#include <cstdint>

#include "base/src/fields.hpp"
#include "base/src/json.hpp"
#include "shared/src/audio_tracker/acoustic_config.hpp"

namespace client::model {

// The stored form: {"config": {...}, "show_status": true, "count_in_bpm": 80}, in this order;
// every member may be missing.
struct StoredAcousticTurn {
  shared::audio_tracker::AcousticPageTurnConfig config;
  bool show_status = true;
  std::uint16_t count_in_bpm = 80;
  TESSALINE_RECORD(StoredAcousticTurn, config, show_status, count_in_bpm)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted())
};

struct AcousticTurnPrefs {
  shared::audio_tracker::AcousticPageTurnConfig config;
  bool show_status = true;
  std::uint16_t count_in_bpm = 80;
  // The View menu's "Highlight Bar Being Played (Experimental)": follow and highlight the bar
  // being played, with cued starts.
  bool highlight_bar = false;
  bool operator==(const AcousticTurnPrefs&) const = default;
  // Read and written in the stored form; `highlight_bar` stays as it was when read.
  static bool tessaline_json_read(base::json::Cursor& c, AcousticTurnPrefs& out);
  static void tessaline_json_write(base::json::Writer& w, const AcousticTurnPrefs& v);
};

}  // namespace client::model
