#include "client/src/document_actions/favorites_sync.hpp"

#include <algorithm>
#include <thread>

#include "client/src/api/service_data.hpp"

namespace client::document_actions {

namespace {
using shared::favorites::kMaxFavorites;
constexpr auto kRetry = std::chrono::seconds(30);

std::vector<std::string> deduplicated(const std::vector<std::string>& ids) {
  std::vector<std::string> out;
  for (const auto& id : ids)
    if (out.size() < kMaxFavorites && std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
  return out;
}
}  // namespace

std::int64_t next_change_time(std::int64_t previous, std::int64_t now_ms) {
  return std::max<std::int64_t>(std::max<std::int64_t>(now_ms, 0), previous + 1);
}

void favorites_changed(FavoritesSync& f, const std::vector<std::string>& ids, std::int64_t now_ms) {
  f.local.ids = ids;
  f.local.changed_at_ms = next_change_time(f.local.changed_at_ms, now_ms);
  f.local.dirty = true;
  ++f.saves;
  f.dirty = true;
}

void adopt_favorites(FavoritesSync& f, const std::string& account, const RemoteFavoritesCopy& remote) {
  f.local.ids = deduplicated(effective_ids(remote.tools, remote.changed_at_ms));
  f.local.changed_at_ms = remote.changed_at_ms;
  f.local.dirty = false;
  f.local.account = account;
  ++f.saves;
  f.dirty = false;
}

SyncPlan apply_remote_favorites(FavoritesSync& f, const std::string& account_in, const RemoteFavoritesCopy& remote) {
  const std::string account = lowercase(account_in);
  const SyncPlan plan = plan_sync(f.local, account, remote);
  switch (plan) {
    case SyncPlan::Adopt: adopt_favorites(f, account, remote); break;
    case SyncPlan::Upload:
      f.local.account = account;
      ++f.saves;
      f.dirty = true;
      break;
    case SyncPlan::Nothing:
      f.local.account = account;
      f.local.dirty = false;
      ++f.saves;
      f.dirty = false;
      break;
  }
  return plan;
}

void take_reply(FavoritesSync& f, const FavoritesReply& reply, std::chrono::steady_clock::time_point now) {
  f.in_flight = false;
  switch (reply.kind) {
    case FavoritesReply::Kind::Fetched: apply_remote_favorites(f, reply.account, reply.remote); break;
    case FavoritesReply::Kind::Saved:
      if (reply.remote.changed_at_ms == f.local.changed_at_ms && reply.remote.tools == f.local.ids) {
        f.local.dirty = false;
        f.local.account = lowercase(reply.account);
        ++f.saves;
      } else if (reply.remote.changed_at_ms > f.local.changed_at_ms) {
        adopt_favorites(f, lowercase(reply.account), reply.remote);
      }
      break;
    case FavoritesReply::Kind::Failed:
      if (reply.upload) {
        f.dirty = true;
        f.retry_at = now + kRetry;
      } else {
        // The service's copy is not fetched again in this session. Nor is anything sent over it
        // unread: the list here may be another account's (or older than the service's), and an
        // upload would write it over the account's own. A change stays owed for the next session.
        f.fetch_failed = true;
      }
      break;
  }
}

FavoritesRequest next_request(FavoritesSync& f, const std::optional<std::string>& token,
                              std::chrono::steady_clock::time_point now) {
  if (f.in_flight || !token) return FavoritesRequest::None;
  if (f.fetched_for == token) {
    if (f.fetch_failed || !f.dirty || (f.retry_at && now < *f.retry_at)) return FavoritesRequest::None;
    f.retry_at.reset();
    f.dirty = false;
    f.in_flight = true;
    return FavoritesRequest::Upload;
  }
  // A new session fetches at once. The wait after a failed upload is kept: the upload owed waits
  // for it in any session.
  f.fetched_for = token;
  f.fetch_failed = false;
  f.in_flight = true;
  return FavoritesRequest::Fetch;
}

FavoritesReply run_favorites_request(std::shared_ptr<const client::api::HttpTransport> transport,
                                     const std::string& base_url, const std::string& token, const std::string& account,
                                     FavoritesRequest kind, const LocalFavorites& local) {
  FavoritesReply reply;
  reply.account = account;
  reply.upload = kind == FavoritesRequest::Upload;
  auto answer = kind == FavoritesRequest::Upload
                    ? client::api::favorites::save(std::move(transport), base_url, token, local.ids, local.changed_at_ms)
                    : client::api::favorites::call(std::move(transport), base_url, token, "GET", std::nullopt);
  if (!answer) {
    reply.kind = FavoritesReply::Kind::Failed;
    return reply;
  }
  reply.kind = reply.upload ? FavoritesReply::Kind::Saved : FavoritesReply::Kind::Fetched;
  reply.remote = RemoteFavoritesCopy{answer->tools, answer->changed_at_ms};
  return reply;
}

base::Receiver<FavoritesReply> start_favorites_request(base::Workers& owner,
                                                       std::shared_ptr<const client::api::HttpTransport> transport,
                                                       std::string base_url, std::string token, std::string account,
                                                       FavoritesRequest kind, LocalFavorites local) {
  auto [tx, rx] = base::slot_channel<FavoritesReply>();
  owner.spawn([tx = std::move(tx), transport = std::move(transport), base_url = std::move(base_url),
               token = std::move(token), account = std::move(account), kind, local = std::move(local)]() mutable {
    (void)tx.send(run_favorites_request(std::move(transport), base_url, token, account, kind, local));
  });
  return std::move(rx);
}

}  // namespace client::document_actions
