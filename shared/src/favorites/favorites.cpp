#include "shared/src/favorites/favorites.hpp"

#include <algorithm>

namespace shared::favorites {

std::vector<std::string> FavoriteTools::visible(const KnownTool& known) const {
  std::vector<std::string> out;
  for (const auto& id : ids)
    if (known(id)) out.push_back(id);
  return out;
}

bool FavoriteTools::add(std::string_view id) {
  if (ids.size() >= kMaxFavorites || std::find(ids.begin(), ids.end(), id) != ids.end()) return false;
  ids.emplace_back(id);
  return true;
}

bool FavoriteTools::remove(std::string_view id) {
  const std::size_t before = ids.size();
  ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
  return ids.size() < before;
}

bool FavoriteTools::move_item(std::size_t from, std::size_t to) {
  if (from >= ids.size() || to >= ids.size()) return false;
  std::string moved = std::move(ids[from]);
  ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(from));
  ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
  return true;
}

bool FavoriteTools::move_visible(std::size_t from, std::size_t to, const KnownTool& known) {
  std::vector<std::size_t> full;  // full-list index of each visible entry
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (known(ids[i])) full.push_back(i);
  if (from >= full.size() || to >= full.size()) return false;
  // Out of its place, then in at the target's full position of the shortened list: below the
  // target when moving down, above it when moving up.
  return move_item(full[from], full[to]);
}

const std::vector<std::string>& default_favorites() {
  static const std::vector<std::string> ids = {"magic_pen", "pen",     "highlighter", "eraser", "bar_fixer",
                                               "text",      "comment", "audio",       "mover"};
  return ids;
}

std::vector<std::string> effective_ids(const std::vector<std::string>& ids, std::int64_t changed_at_ms) {
  if (ids.empty() && changed_at_ms == 0) return default_favorites();
  return ids;
}

FavoriteTools stored_favorites(const std::vector<std::string>& ids, std::int64_t changed_at_ms) {
  FavoriteTools list;
  for (const auto& id : effective_ids(ids, changed_at_ms)) list.add(id);
  return list;
}

std::string lowercase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

SyncPlan plan_sync(const LocalFavorites& local, const std::string& account_in,
                   const std::optional<RemoteFavorites>& remote) {
  if (!remote) return SyncPlan::Nothing;
  const std::string account = lowercase(account_in);
  // The account the settings name is compared in lower case too: a hand-edited or older settings
  // file may keep the address as typed.
  if (local.account && lowercase(*local.account) != account) return SyncPlan::Adopt;
  if (local.dirty && remote->changed_at_ms < local.changed_at_ms) return SyncPlan::Upload;
  if (effective_ids(local.ids, local.changed_at_ms) == effective_ids(remote->tools, remote->changed_at_ms))
    return SyncPlan::Nothing;
  if (remote->changed_at_ms <= 0 && local.dirty) return SyncPlan::Nothing;
  return SyncPlan::Adopt;
}

}  // namespace shared::favorites
