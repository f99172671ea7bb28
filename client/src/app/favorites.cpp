/*
 * Keeps the list of favourite tools held in memory, its copy in the settings and the signed-in
 * account's copy on the service in agreement. A change made here is stamped, saved and marked as
 * owed, and poll, run on the UI thread, later uploads it. Requests run on a worker that touches
 * none of this state: it gets copies of what it needs and answers through a channel that a later
 * poll reads. Change times decide which side wins, and one request at most is in flight.
 */
#include "client/src/app/favorites.hpp"

#include <algorithm>
#include <utility>

#include "base/src/workers.hpp"
#include "client/src/api/service_data.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/document_actions/favorites_sync.hpp"
#include "client/src/history/history.hpp"

namespace client::app::favorites {

namespace {

using shared::favorites::lowercase;
// Applies to failed uploads only. After a failure at 100 s, a poll at 129 s still waits and one at
// 130 s may upload.
constexpr auto kRetry = std::chrono::seconds(30);

// Wall-clock time, because change times are stored and compared with the service's; the retry wait
// uses the steady clock instead.
std::int64_t unix_ms_now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// One request on the service for the session's token, on a worker of its own; its one answer
// arrives on the returned channel. A reply that cannot be read counts as a failure.
base::Receiver<FavoritesReply> start_request(base::Workers& workers, const auth::AuthController& auth,
                                             std::string token, std::string account, bool upload,
                                             LocalFavorites local) {
  // The transport and base URL are copied out here, on the caller's thread, so the worker never
  // reads the auth controller.
  const api::Client client = auth.api_client();
  auto [tx, rx] = base::slot_channel<FavoritesReply>();
  workers.spawn([tx = std::move(tx), transport = client.transport(), base_url = client.base_url(),
                 token = std::move(token), account = std::move(account), upload,
                 local = std::move(local)]() mutable {
    auto answer = upload ? api::favorites::save(std::move(transport), base_url, token, local.ids, local.changed_at_ms)
                         : api::favorites::call(std::move(transport), base_url, token, "GET", std::nullopt);
    FavoritesReply reply = favorites_reply::Failed{upload};
    if (answer && upload)
      reply = favorites_reply::Saved{RemoteFavorites{answer->tools, answer->changed_at_ms}, std::move(account)};
    else if (answer)
      reply = favorites_reply::Fetched{RemoteFavorites{answer->tools, answer->changed_at_ms}, std::move(account)};
    (void)tx.send(std::move(reply));
  });
  return std::move(rx);
}

// Settles the answer of a finished request. The settings' owed flag is cleared only once the
// service confirms the very list held here, so a change survives a failed upload or a restart.
void take_reply(FavoritesState& f, history::HistoryManager& settings, const FavoritesReply& reply, Instant now,
                const SyncCalls& calls) {
  history::HistoryConfig& c = settings.config;
  if (const auto* fetched = std::get_if<favorites_reply::Fetched>(&reply)) {
    calls.apply_remote(fetched->account, fetched->remote);
  } else if (const auto* saved = std::get_if<favorites_reply::Saved>(&reply)) {
    // Time and list must both match. If the list of time 1000 was sent and an edit at 1500
    // followed, the answer for 1000 matches neither branch and the edit stays owed.
    if (saved->remote.changed_at_ms == c.favorite_tools_changed_at_ms && saved->remote.tools == c.favorite_tools) {
      c.favorite_tools_dirty = false;
      c.favorite_tools_account = lowercase(saved->account);
      settings.save();
    } else if (saved->remote.changed_at_ms > c.favorite_tools_changed_at_ms) {
      calls.adopt(lowercase(saved->account), saved->remote);
    }
    // Otherwise a later change made here stays owed.
  } else if (std::get<favorites_reply::Failed>(reply).upload) {
    f.dirty = true;
    f.retry_at = now + kRetry;
  } else {
    // No retry is set: the token is already noted in fetched_for, so this session does not fetch
    // again.
    f.fetch_failed = true;
  }
}

}  // namespace

FavoritesState FavoritesState::from_config(const history::HistoryConfig& config) {
  FavoritesState f;
  f.ids = shared::favorites::stored_favorites(config.favorite_tools, config.favorite_tools_changed_at_ms);
  f.show_toolbar = config.show_favorites_toolbar;
  // A change left owed by an earlier run is taken up again here and goes up after the session's
  // first fetch.
  f.dirty = config.favorite_tools_dirty;
  return f;
}

void favorites_changed(FavoritesState& f, history::HistoryManager& settings, std::int64_t now_ms) {
  history::HistoryConfig& c = settings.config;
  c.favorite_tools = f.ids.ids;
  // Built from the previous change time as well as the clock, so a clock set back cannot make the
  // new change look older than the last one.
  c.favorite_tools_changed_at_ms = document_actions::next_change_time(c.favorite_tools_changed_at_ms, now_ms);
  c.favorite_tools_dirty = true;
  settings.save();
  f.dirty = true;
}

void favorites_changed(FavoritesState& f, history::HistoryManager& settings) {
  favorites_changed(f, settings, unix_ms_now());
}

LocalFavorites local_favorites(const history::HistoryConfig& c) {
  std::optional<std::string> account;
  if (c.favorite_tools_account) account = lowercase(*c.favorite_tools_account);
  return {c.favorite_tools, std::move(account), c.favorite_tools_changed_at_ms, c.favorite_tools_dirty};
}

void adopt_favorites(FavoritesState& f, history::HistoryManager& settings, const std::string& account,
                     const RemoteFavorites& remote) {
  // The settings below take the list as normalised here, not as received, and keep the service's
  // change time, so adopting does not count as a new change.
  f.ids = shared::favorites::stored_favorites(remote.tools, remote.changed_at_ms);
  history::HistoryConfig& c = settings.config;
  c.favorite_tools = f.ids.ids;
  c.favorite_tools_changed_at_ms = remote.changed_at_ms;
  c.favorite_tools_dirty = false;
  c.favorite_tools_account = account;
  settings.save();
  f.dirty = false;
}

SyncPlan apply_remote_favorites(FavoritesState& f, history::HistoryManager& settings, const std::string& account_in,
                                const RemoteFavorites& remote) {
  const std::string account = lowercase(account_in);
  // Decided before the settings are touched, since the plan depends on the account and owed flag
  // that the cases below overwrite.
  const SyncPlan plan = shared::favorites::plan_sync(local_favorites(settings.config), account, remote);
  history::HistoryConfig& c = settings.config;
  switch (plan) {
    case SyncPlan::Adopt: adopt_favorites(f, settings, account, remote); break;
    // The list stays as it is and now belongs to this account; the flag lets poll upload it, in
    // the same call if no retry wait is running.
    case SyncPlan::Upload:
      c.favorite_tools_account = account;
      settings.save();
      f.dirty = true;
      break;
    case SyncPlan::Nothing:
      c.favorite_tools_account = account;
      c.favorite_tools_dirty = false;
      settings.save();
      f.dirty = false;
      break;
  }
  return plan;
}

void poll(FavoritesState& f, history::HistoryManager& settings, const auth::AuthController& auth,
          base::Workers& workers, Instant now, const SyncCalls& calls) {
  if (f.pending) {
    auto reply = f.pending->try_recv();
    // Still running: nothing else starts until this request has answered or its worker has ended.
    if (!reply.has_value() && !reply.is_disconnected()) return;
    f.pending.reset();
    // A worker that ended without answering failed its request.
    take_reply(f, settings,
               reply.has_value() ? std::move(reply).value() : FavoritesReply{favorites_reply::Failed{f.pending_upload}},
               now, calls);
  }
  const api::Identity* id = auth.identity();
  if (!auth.signed_in() || !id || id->token.empty()) return;
  const std::string& token = id->token;
  if (f.fetched_for == token) {
    if (!f.dirty || (f.retry_at && now < *f.retry_at)) return;
    // The service's copy was not read: a list last reconciled with another account would go up
    // over this account's own favourites. It waits for a session whose copy is read.
    const std::optional<std::string>& owner = settings.config.favorite_tools_account;
    // A list with no recorded account, or last reconciled with this one, may still go up after a
    // failed fetch.
    if (f.fetch_failed && owner && lowercase(*owner) != lowercase(id->email)) return;
    f.retry_at.reset();
    // Cleared at the start, not on success, so an edit made during the upload sets it again and is
    // sent next; a failure also sets it again.
    f.dirty = false;
    f.pending = start_request(workers, auth, token, lowercase(id->email), true, calls.local());
    f.pending_upload = true;
    return;
  }
  // A new session fetches at once. The wait after a failed upload is kept: the change owed waits
  // for it in any session.
  f.fetched_for = token;
  f.fetch_failed = false;
  f.pending = start_request(workers, auth, token, lowercase(id->email), false, {});
  f.pending_upload = false;
}

}  // namespace client::app::favorites
