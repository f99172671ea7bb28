#pragma once
// Keeping per-account data (the favourite tools) in step with the service: the rule that picks
// the local or the service's copy, the change time that always grows, and the poll that fetches
// once per sign-in and uploads what is owed.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <memory>
#include <vector>

#include "base/src/workers.hpp"
#include "base/src/channel.hpp"
#include "shared/src/favorites/favorites.hpp"

namespace client::api {
class HttpTransport;
}

namespace client::document_actions {

using shared::favorites::default_favorites;
using shared::favorites::effective_ids;
using shared::favorites::LocalFavorites;
using shared::favorites::lowercase;
using shared::favorites::plan_sync;
using shared::favorites::SyncPlan;
// The service's copy as the decision reads it.
using RemoteFavoritesCopy = shared::favorites::RemoteFavorites;

// The larger of now (0 before 1970) and the previous time plus one.
std::int64_t next_change_time(std::int64_t previous, std::int64_t now_ms);

// What a request's worker answers.
struct FavoritesReply {
  enum class Kind : std::uint8_t { Fetched, Saved, Failed } kind = Kind::Failed;
  RemoteFavoritesCopy remote;
  std::string account;
  bool upload = false;  // Failed: the failed request was an upload
};

// The poll's memory and the calls it makes; the settings are `local`.
struct FavoritesSync {
  LocalFavorites local;
  // The session (its token) for which the service's copy has been fetched, kept in memory only
  // and across a sign-out: every sign-in brings a token of its own.
  std::optional<std::string> fetched_for;
  std::optional<std::chrono::steady_clock::time_point> retry_at;  // no upload before this time
  bool fetch_failed = false;  // the fetch of `fetched_for` failed: nothing goes up in that session
  bool dirty = false;
  bool in_flight = false;
  std::uint64_t saves = 0;  // settings saves, for tests
};

// The list changed here: stamped, owed, saved.
void favorites_changed(FavoritesSync& f, const std::vector<std::string>& ids, std::int64_t now_ms);
void adopt_favorites(FavoritesSync& f, const std::string& account, const RemoteFavoritesCopy& remote);
SyncPlan apply_remote_favorites(FavoritesSync& f, const std::string& account, const RemoteFavoritesCopy& remote);
// Takes a worker's answer.
void take_reply(FavoritesSync& f, const FavoritesReply& reply, std::chrono::steady_clock::time_point now);

enum class FavoritesRequest : std::uint8_t { None, Fetch, Upload };
// What the poll starts this frame for a signed-in session (`token`); none when a request is in
// flight or nothing is owed. Each session fetches once; nothing is uploaded in a session whose
// fetch failed, and a failed upload is tried again no sooner than 30 s later.
FavoritesRequest next_request(FavoritesSync& f, const std::optional<std::string>& token,
                              std::chrono::steady_clock::time_point now);

// One request on the service for the session's token: the worker's body (it blocks).
FavoritesReply run_favorites_request(std::shared_ptr<const client::api::HttpTransport> transport,
                                     const std::string& base_url, const std::string& token, const std::string& account,
                                     FavoritesRequest kind, const LocalFavorites& local);
// The same on a worker thread `owner` holds; its one reply arrives on the returned channel.
base::Receiver<FavoritesReply> start_favorites_request(base::Workers& owner,
                                                       std::shared_ptr<const client::api::HttpTransport> transport,
                                                       std::string base_url, std::string token, std::string account,
                                                       FavoritesRequest kind, LocalFavorites local);

}  // namespace client::document_actions
