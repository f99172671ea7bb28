#pragma once
// What the syncs of per-account data (the favourite tools, the symbol overrides) share: the
// decision's names, the change time that always grows, and the kinds of a request's answer.
#include <cstdint>

#include "shared/src/favorites/favorites.hpp"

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

// The request a sync starts: the service's copy read, or the local one sent.
enum class SyncRequest : std::uint8_t { None, Fetch, Upload };

}  // namespace client::document_actions
