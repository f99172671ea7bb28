#pragma once
// Keeping the user's symbol overrides in step with the service: the local set and the service's
// copy, the decision between them, and the body an upload sends.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace shared::override_sync {

// What a sync does with a copy read from the service (the favourites' sync decides the same way).
enum class SyncPlan : std::uint8_t { Adopt = 0, Upload = 1, Nothing = 2 };

// The account's set as the settings hold it: its JSON text ("" when there is none) and its mark.
struct LocalOverrides {
  std::string json;
  std::int64_t changed_at_ms = 0;
  bool dirty = false;
};

// The service's copy: the set (null when the service holds none) and its change time.
struct RemoteOverrides {
  nlohmann::json overrides;
  std::int64_t changed_at_ms = 0;
  // The set as compact JSON text; empty for null or an empty object.
  std::string json() const;
  bool operator==(const RemoteOverrides&) const = default;
};

// A copy the service has stored (a change time other than 0): the newer side wins, a dirty local
// set uploading over an older copy. A copy never stored: a dirty set or one with any content
// uploads, else nothing.
SyncPlan plan_sync(const LocalOverrides& local, const std::optional<RemoteOverrides>& remote);
// {"overrides": the local set (an empty object when it is not a JSON object), "changed_at_ms"}.
nlohmann::json body(const LocalOverrides& local);

}  // namespace shared::override_sync
