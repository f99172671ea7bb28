#pragma once
// The user's favourite tools: the ordered list of tool ids (no id twice, at most 64), its part
// this client can show, and the decision between the local list and the service's copy.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/src/override_sync/override_sync.hpp"

namespace shared::favorites {

inline constexpr std::size_t kMaxFavorites = 64;

// Whether this client has the tool an id names. Ids another client wrote that this one does not
// know stay in the list, keep their place, and are never shown.
using KnownTool = std::function<bool(std::string_view id)>;

struct FavoriteTools {
  std::vector<std::string> ids;

  std::vector<std::string> visible(const KnownTool& known) const;
  // False when present already or when the list is full.
  bool add(std::string_view id);
  // Removes every entry of the id; true when the list got shorter.
  bool remove(std::string_view id);
  // Takes the entry at `from` out and puts it in at `to` of the shortened list; false unless both
  // lie below the length.
  bool move_item(std::size_t from, std::size_t to);
  // Moves the visible entry at `from` to the visible position `to` (below the target when moving
  // down, above it when moving up); hidden ids keep their places relative to their neighbours.
  bool move_visible(std::size_t from, std::size_t to, const KnownTool& known);
};

using SyncPlan = override_sync::SyncPlan;

struct LocalFavorites {
  std::vector<std::string> ids;
  std::optional<std::string> account;  // lower-cased
  std::int64_t changed_at_ms = 0;
  bool dirty = false;
};
struct RemoteFavorites {
  std::vector<std::string> tools;
  std::int64_t changed_at_ms = 0;
};

// The nine tools shown before the user ever chose any.
const std::vector<std::string>& default_favorites();
// The defaults for a list never set (empty, never changed); else the list.
std::vector<std::string> effective_ids(const std::vector<std::string>& ids, std::int64_t changed_at_ms);
// The list the rail shows of the stored one: the defaults while none was ever set, each id once
// and at most kMaxFavorites of them.
FavoriteTools stored_favorites(const std::vector<std::string>& ids, std::int64_t changed_at_ms);
std::string lowercase(std::string text);

SyncPlan plan_sync(const LocalFavorites& local, const std::string& account,
                   const std::optional<RemoteFavorites>& remote);

}  // namespace shared::favorites
