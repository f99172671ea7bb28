#pragma once
// Where the server sync of one score's symbol overrides stands.
#include <cstdint>

#include "base/src/fields.hpp"

namespace shared::override_sync {

struct OverrideSyncMark {
  std::int64_t changed_at_ms = 0;
  // True while a local change awaits the server's confirmation.
  bool dirty = false;
  TESSALINE_RECORD(OverrideSyncMark, changed_at_ms, dirty)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted())
  bool operator==(const OverrideSyncMark&) const = default;
};

}  // namespace shared::override_sync
