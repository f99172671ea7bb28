/*
 * Keeps each account's override set in step with the service's copy, a change time and a dirty
 * flag deciding which side wins. A poll asks next_overrides_request what to do,
 * start_overrides_request makes the HTTP call on a worker, and take_overrides_reply hands the
 * answer to callbacks meant to reconcile it. The choosing step does not fill `pending`: the caller
 * must store the returned receiver there, or the next poll may start a second request.
 */
#include "client/src/document_actions/overrides_sync.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "base/src/json_value.hpp"
#include "client/src/api/service_data.hpp"

namespace client::document_actions {

// Leaves `saves` alone: keep_overrides counts its own change, and adopt_overrides leaves the
// counting to mark_adopted.
void set_overrides_json(OverridesSettings& s, const std::string& account, const std::string& json) {
  if (json.empty())
    s.score_overrides.erase(account);
  else
    s.score_overrides[account] = json;
}

// The maps are looked up separately because an emptied set loses its text but keeps its mark: the
// dirty flag is then what still gets the removal uploaded.
LocalOverrides local_overrides_of(const OverridesSettings& s, const std::string& account) {
  LocalOverrides l;
  if (auto it = s.score_overrides.find(account); it != s.score_overrides.end()) l.json = it->second;
  if (auto it = s.score_overrides_sync.find(account); it != s.score_overrides_sync.end()) {
    l.changed_at_ms = it->second.changed_at_ms;
    l.dirty = it->second.dirty;
  }
  return l;
}

void keep_overrides(OverridesSettings& s, const std::string& account, const std::string& json, std::int64_t now_ms) {
  auto& mark = s.score_overrides_sync[account];
  mark.changed_at_ms = next_change_time(mark.changed_at_ms, now_ms);
  mark.dirty = true;
  set_overrides_json(s, account, json);
  ++s.saves;
}

void mark_adopted(OverridesSettings& s, const std::string& account, const RemoteOverridesCopy& remote) {
  s.score_overrides_sync[account] = OverrideSyncMark{remote.changed_at_ms, false};
  ++s.saves;
}

void adopt_overrides(OverridesSettings& s, const std::string& account, const RemoteOverridesCopy& remote) {
  set_overrides_json(s, account, remote.json());
  mark_adopted(s, account, remote);
}

SyncPlan apply_remote_overrides(OverridesSettings& s, const std::string& account, const RemoteOverridesCopy& remote) {
  const SyncPlan plan = shared::override_sync::plan_sync(local_overrides_of(s, account), remote);
  switch (plan) {
    case SyncPlan::Adopt: adopt_overrides(s, account, remote); break;
    case SyncPlan::Upload: {
      auto& mark = s.score_overrides_sync[account];
      mark.dirty = true;
      // A set stored without a mark has time 0; it goes up with time 1 at least, while a later
      // time stays as it is.
      mark.changed_at_ms = std::max<std::int64_t>(mark.changed_at_ms, 1);
      ++s.saves;
      break;
    }
    case SyncPlan::Nothing:
      if (auto it = s.score_overrides_sync.find(account); it != s.score_overrides_sync.end()) it->second.dirty = false;
      ++s.saves;
      break;
  }
  return plan;
}

// The change time tells whether the set was edited during its upload. Sent at 100 and edited at
// 150, it gets an answer of 100, which matches neither branch: the mark stays dirty and a later
// poll uploads the edit. An equal time settles the mark, a newer one replaces the local set.
void finish_overrides_save(OverridesSettings& s, const std::string& account, const RemoteOverridesCopy& remote) {
  auto it = s.score_overrides_sync.find(account);
  const std::int64_t local = it == s.score_overrides_sync.end() ? 0 : it->second.changed_at_ms;
  if (remote.changed_at_ms == local) {
    if (it != s.score_overrides_sync.end()) it->second.dirty = false;
    ++s.saves;
  } else if (remote.changed_at_ms > local) {
    adopt_overrides(s, account, remote);
  }
}

void take_overrides_reply(OverridesSync& o, const OverridesReply& reply, const OverridesReplyCalls& calls,
                          std::chrono::steady_clock::time_point now) {
  // Freed for every kind of reply, a failure included, since next_overrides_request starts nothing
  // while this is set.
  o.pending.reset();
  if (const auto* fetched = std::get_if<overrides_reply::Fetched>(&reply)) {
    calls.apply_remote(fetched->account, fetched->remote);
  } else if (const auto* saved = std::get_if<overrides_reply::Saved>(&reply)) {
    calls.finish_save(saved->account, saved->remote);
  } else if (const auto* failed = std::get_if<overrides_reply::Failed>(&reply)) {
    o.retry_at = now + std::chrono::seconds(30);
    // A failed fetch forgets its token, so the poll after the 30 seconds fetches again. A failed
    // upload needs no such step: its mark is still dirty.
    if (!failed->upload) o.fetched_for.reset();
  }
}

SyncRequest next_overrides_request(OverridesSync& o, const std::function<LocalOverrides(const std::string&)>& local,
                                   const std::optional<std::string>& token, const std::string& account,
                                   std::chrono::steady_clock::time_point now) {
  if (o.pending) return SyncRequest::None;
  if (o.retry_at && now < *o.retry_at) return SyncRequest::None;
  if (!token || account.empty()) return SyncRequest::None;
  // A token not fetched for yet fetches before anything is uploaded, so local changes meet the
  // service's copy first. The token is noted when the fetch is chosen, not when it succeeds;
  // take_overrides_reply undoes that on failure.
  if (o.fetched_for != token) {
    o.fetched_for = token;
    o.retry_at.reset();
    return SyncRequest::Fetch;
  }
  if (local(account).dirty) {
    o.retry_at.reset();
    return SyncRequest::Upload;
  }
  return SyncRequest::None;
}

// `local` is a snapshot: edits made while the request runs do not reach it, and
// finish_overrides_save notices them by their time.
base::Receiver<OverridesReply> start_overrides_request(base::Workers& owner,
                                                       std::shared_ptr<const client::api::HttpTransport> transport,
                                                       std::string base_url, std::string token, std::string account,
                                                       SyncRequest kind, LocalOverrides local) {
  auto [tx, rx] = base::slot_channel<OverridesReply>();
  owner.spawn([tx = std::move(tx), transport = std::move(transport), base_url = std::move(base_url),
               token = std::move(token), account = std::move(account), kind, local = std::move(local)]() mutable {
    const bool upload = kind == SyncRequest::Upload;
    const std::optional<nlohmann::json> body =
        upload ? std::optional<nlohmann::json>(shared::override_sync::body(local)) : std::nullopt;
    auto answer =
        client::api::score_overrides::call(std::move(transport), base_url, token, upload ? "PUT" : "GET", body);
    // Stays a failure unless the call gives an answer. The account travels with the copy, so the
    // reply is filed under the account that asked, even if another has signed in since.
    OverridesReply reply = overrides_reply::Failed{upload};
    if (answer) {
      RemoteOverridesCopy remote{answer->overrides, answer->changed_at_ms};
      if (upload)
        reply = overrides_reply::Saved{std::move(remote), account};
      else
        reply = overrides_reply::Fetched{std::move(remote), account};
    }
    (void)tx.send(std::move(reply));
  });
  return std::move(rx);
}

}  // namespace client::document_actions
