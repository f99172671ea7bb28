#pragma once
// The favourite tools as the application keeps them: the list the rail shows and edits, its
// state in the settings, and the poll that keeps it in step with the account's copy on the
// service (one fetch per signed-in session, then an upload each time a change is owed).
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "base/src/channel.hpp"
#include "client/src/document_actions/favorites_sync.hpp"
#include "shared/src/favorites/favorites.hpp"

namespace base {
class Workers;
}
namespace client::auth {
class AuthController;
}
namespace client::history {
class HistoryManager;
struct HistoryConfig;
}  // namespace client::history

namespace client::app {
class PdfViewerApp;
}  // namespace client::app

namespace client::app::favorites {

using shared::favorites::FavoriteTools;
using shared::favorites::LocalFavorites;
using shared::favorites::RemoteFavorites;
using shared::favorites::SyncPlan;
using Instant = std::chrono::steady_clock::time_point;

// What a request's worker answers, once: the service's copy fetched, or as the service stored an
// upload, each with the account it was asked for; or the request failed.
namespace favorites_reply {
struct Fetched {
  RemoteFavorites remote;
  std::string account;
};
struct Saved {
  RemoteFavorites remote;
  std::string account;
};
struct Failed {
  bool upload = false;  // the failed request was an upload
};
}  // namespace favorites_reply
using FavoritesReply = std::variant<favorites_reply::Fetched, favorites_reply::Saved, favorites_reply::Failed>;

// The live copy, on the UI thread.
struct FavoritesState {
  // The request in flight, and whether it is an upload (a worker that ends without answering
  // failed that request).
  std::optional<base::Receiver<FavoritesReply>> pending;
  bool pending_upload = false;
  FavoriteTools ids;
  // The session (its token) for which the service's copy has been fetched; in memory only, and
  // kept across a sign-out: every sign-in brings a token of its own.
  std::optional<std::string> fetched_for;
  std::optional<Instant> retry_at;  // no upload before this time
  bool show_toolbar = false;
  // The rail's own: arrange mode and the open picker.
  bool arranging = false;
  bool picker_open = false;
  bool dirty = false;  // an upload is owed
  // The fetch of `fetched_for` failed. A list last reconciled with another account then goes up
  // in no upload of that session: it would be written over this account's own. Its change stays
  // owed for the next session.
  bool fetch_failed = false;

  // The settings' list (the defaults while none was ever set), each id once and at most 64.
  static FavoritesState from_config(const history::HistoryConfig& config);
};

// The rail or the frame changed `ids`: stored with a change time that always grows, owed to the
// service, saved.
void favorites_changed(FavoritesState& f, history::HistoryManager& settings, std::int64_t now_ms);
// The same at the system clock's time.
void favorites_changed(FavoritesState& f, history::HistoryManager& settings);
LocalFavorites local_favorites(const history::HistoryConfig& config);
void adopt_favorites(FavoritesState& f, history::HistoryManager& settings, const std::string& account,
                     const RemoteFavorites& remote);
SyncPlan apply_remote_favorites(FavoritesState& f, history::HistoryManager& settings, const std::string& account,
                                const RemoteFavorites& remote);

// The application's own operations on the set: what the sync hands the service's copy to, and
// where it reads the list it uploads.
struct SyncCalls {
  std::function<LocalFavorites()> local;
  std::function<void(const std::string& account, const RemoteFavorites& remote)> adopt;
  std::function<SyncPlan(const std::string& account, const RemoteFavorites& remote)> apply_remote;
};

// The sync's calls bound to the application's members (favorites_calls.cpp).
SyncCalls sync_calls(PdfViewerApp& app);

// One frame of the sync: takes the answer of the request in flight, then, while signed in,
// fetches the service's copy once per session or uploads what is owed (a failed upload no
// sooner than 30 s later).
void poll(FavoritesState& f, history::HistoryManager& settings, const auth::AuthController& auth,
          base::Workers& workers, Instant now, const SyncCalls& calls);

}  // namespace client::app::favorites
