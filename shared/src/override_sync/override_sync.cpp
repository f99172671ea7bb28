/*
 * Decides which side of an overrides sync wins and builds the upload body. The decision rests on
 * the change times and the dirty flag, and looks into the local JSON only when the service has
 * never stored a copy. Text that does not parse to an object counts as having no content and is
 * sent as an empty object.
 */
#include "shared/src/override_sync/override_sync.hpp"

#include "base/src/json_value.hpp"

namespace shared::override_sync {

namespace {

// A JSON object with a member that is not null, not an empty array and not an empty object.
bool has_content(const std::string& text) {
  auto v = base::json::parse_value(text);
  if (v.is_discarded() || !v.is_object()) return false;
  for (const auto& [key, member] : v.items()) {
    (void)key;
    if (member.is_null()) continue;
    if ((member.is_array() || member.is_object()) && member.empty()) continue;
    return true;
  }
  return false;
}

}  // namespace

std::string RemoteOverrides::json() const {
  if (overrides.is_null() || (overrides.is_object() && overrides.empty())) return "";
  return base::json::write_value(overrides);
}

SyncPlan plan_sync(const LocalOverrides& local, const std::optional<RemoteOverrides>& remote) {
  if (!remote) return SyncPlan::Nothing;
  if (remote->changed_at_ms != 0) {
    if (local.dirty && remote->changed_at_ms < local.changed_at_ms) return SyncPlan::Upload;
    // A newer remote copy is adopted even over a dirty local set. Equal times fall through to
    // Nothing, dirty or not.
    if (local.changed_at_ms < remote->changed_at_ms) return SyncPlan::Adopt;
    return SyncPlan::Nothing;
  }
  if (local.dirty || has_content(local.json)) return SyncPlan::Upload;
  return SyncPlan::Nothing;
}

nlohmann::json body(const LocalOverrides& local) {
  auto v = local.json.empty() ? nlohmann::json::object() : base::json::parse_value(local.json);
  if (v.is_discarded() || !v.is_object()) v = nlohmann::json::object();
  return nlohmann::json{{"overrides", v}, {"changed_at_ms", local.changed_at_ms}};
}

}  // namespace shared::override_sync
