/*
 * Converts the listening preferences to and from JSON by copying them through StoredAcousticTurn,
 * which has no highlight_bar member.
 */
#include "client/src/model/acoustic_turn_prefs.hpp"

#include "base/src/json_codec.hpp"

namespace client::model {

bool AcousticTurnPrefs::tessaline_json_read(base::json::Cursor& c, AcousticTurnPrefs& out) {
  StoredAcousticTurn stored;
  // A failed read returns before any assignment, so out keeps all its earlier values.
  if (!base::json::get(c, stored)) return false;
  out.config = stored.config;
  out.show_status = stored.show_status;
  out.count_in_bpm = stored.count_in_bpm;
  return true;
}

void AcousticTurnPrefs::tessaline_json_write(base::json::Writer& w, const AcousticTurnPrefs& v) {
  base::json::put(w, StoredAcousticTurn{v.config, v.show_status, v.count_in_bpm});
}

}  // namespace client::model
