/*
 * Converts the gesture preferences to and from JSON through StoredHandsFree, which carries config
 * alone.
 */
#include "client/src/model/hands_free_prefs.hpp"

#include "base/src/json_codec.hpp"

namespace client::model {

bool HandsFreePrefs::tessaline_json_read(base::json::Cursor& c, HandsFreePrefs& out) {
  StoredHandsFree stored;
  // Parsing into a temporary leaves out untouched when the read fails.
  if (!base::json::get(c, stored)) return false;
  out.config = stored.config;
  return true;
}

void HandsFreePrefs::tessaline_json_write(base::json::Writer& w, const HandsFreePrefs& v) {
  base::json::put(w, StoredHandsFree{v.config});
}

}  // namespace client::model
