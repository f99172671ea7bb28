#pragma once
// The user's symbol overrides (glyphs named, fonts marked, systems split or joined): one set per
// account in the settings, each change stamped and owed, and kept in step with the service.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "client/src/api/service_data.hpp"
#include "base/src/channel.hpp"
#include "base/src/workers.hpp"
#include "client/src/document_actions/favorites_sync.hpp"
#include "shared/src/override_sync/override_sync.hpp"
#include "shared/src/override_sync/override_sync_mark.hpp"

namespace client::document_actions {

using shared::override_sync::OverrideSyncMark;

using shared::override_sync::LocalOverrides;
// The service's copy: the set (null when the service holds none) and its time.
using RemoteOverridesCopy = shared::override_sync::RemoteOverrides;

// The settings' two maps, keyed by the account's e-mail ("" while signed out).
struct OverridesSettings {
  std::map<std::string, std::string> score_overrides;
  std::map<std::string, OverrideSyncMark> score_overrides_sync;
  std::uint64_t saves = 0;
};

LocalOverrides local_overrides_of(const OverridesSettings& s, const std::string& account);
// A non-empty text stored under the account; the empty text removes the account's entry.
void set_overrides_json(OverridesSettings& s, const std::string& account, const std::string& json);
// A changed set, as its JSON text ("" for an empty set): stamped, owed, saved.
void keep_overrides(OverridesSettings& s, const std::string& account, const std::string& json, std::int64_t now_ms);
void adopt_overrides(OverridesSettings& s, const std::string& account, const RemoteOverridesCopy& remote);
// The mark of a copy taken: at the copy's change time and clean; saved.
void mark_adopted(OverridesSettings& s, const std::string& account, const RemoteOverridesCopy& remote);
SyncPlan apply_remote_overrides(OverridesSettings& s, const std::string& account, const RemoteOverridesCopy& remote);
void finish_overrides_save(OverridesSettings& s, const std::string& account, const RemoteOverridesCopy& remote);

// What a request's worker answers: the service's copy read, the copy as the service stored it
// (each with the account it belongs to), or a failure of a fetch or of an upload.
namespace overrides_reply {
struct Fetched {
  RemoteOverridesCopy remote;
  std::string account;
};
struct Saved {
  RemoteOverridesCopy remote;
  std::string account;
};
struct Failed {
  bool upload = false;
};
}  // namespace overrides_reply
using OverridesReply = std::variant<overrides_reply::Fetched, overrides_reply::Saved, overrides_reply::Failed>;
struct OverridesSync {
  // The answer of the request on its way (at most one).
  std::optional<base::Receiver<OverridesReply>> pending;
  std::optional<std::string> fetched_for;
  std::optional<std::chrono::steady_clock::time_point> retry_at;
};
// Where a reply's copy goes: a fetched copy reconciled, an upload's answer applied.
struct OverridesReplyCalls {
  std::function<SyncPlan(const std::string& account, const RemoteOverridesCopy& remote)> apply_remote;
  std::function<void(const std::string& account, const RemoteOverridesCopy& remote)> finish_save;
};
void take_overrides_reply(OverridesSync& o, const OverridesReply& reply, const OverridesReplyCalls& calls,
                          std::chrono::steady_clock::time_point now);
// One request on the service for the session's token on a worker thread `owner` holds: the
// service's copy read (GET), or `local` sent (PUT); its one reply arrives on the returned channel.
base::Receiver<OverridesReply> start_overrides_request(base::Workers& owner,
                                                       std::shared_ptr<const client::api::HttpTransport> transport,
                                                       std::string base_url, std::string token, std::string account,
                                                       SyncRequest kind, LocalOverrides local);
// What the poll starts this frame, the account's set read by `local`; only while signed in with
// an e-mail.
SyncRequest next_overrides_request(OverridesSync& o, const std::function<LocalOverrides(const std::string&)>& local,
                                   const std::optional<std::string>& token, const std::string& account,
                                   std::chrono::steady_clock::time_point now);

}  // namespace client::document_actions
