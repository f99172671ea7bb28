/*
 * Keeps what the screens derive from the manifest, so that it is worked out again only when its
 * inputs change. follow has to run with the current manifest before the getters, because they
 * compare only their own keys and do not notice a changed manifest. The getters return references
 * to stored values, which hold until the value is rebuilt or follow empties the cache.
 */
#include "client/src/library/view_cache.hpp"

#include "client/src/library/ui_state.hpp"

namespace client::library {

namespace lib = shared::library;

void ViewCache::follow(const lib::UserLibraryManifest& m, std::uint64_t revision) {
  // The addresses and sizes are compared besides the revision, so a replaced or regrown score
  // vector also empties the cache; listed_ holds pointers into that vector.
  ManifestKey key{revision,          m.user_key,
                  m.scores.data(),   m.setlists.data(),
                  m.scores.size(),   m.setlists.size(),
                  m.virtual_folders.size(), m.watched_roots.size(),
                  m.libraries.size()};
  if (manifest_ == key) return;
  *this = ViewCache{};
  // Stored after the reset above, which would otherwise wipe it and empty the cache on every call.
  manifest_ = std::move(key);
}

const std::vector<const lib::ScoreRecord*>& ViewCache::listed(const lib::UserLibraryManifest& m,
                                                              const LibraryUiState& ui) {
  // Must hold everything listed_scores reads from the state; a field used there but absent here
  // would leave an old list on show.
  ListedKey key{ui.filter, ui.sort, static_cast<std::uint8_t>(ui.category), static_cast<std::uint8_t>(ui.search_scope),
                ui.instruments};
  if (listed_key_ != key) {
    listed_ = listed_scores(m, ui);
    // Stored last, so if building the list throws, the old key remains and the next call tries
    // again.
    listed_key_ = std::move(key);
  }
  return listed_;
}

const lib::LibraryFacets& ViewCache::facets(const lib::UserLibraryManifest& m,
                                            const std::optional<std::string>& library_id) {
  // The flag is needed because a call without a library id can match the key's initial value
  // before anything has been counted.
  if (!facets_made_ || facets_key_ != library_id) {
    facets_ = lib::LibraryQueryEngine::facet_counts(m.scores, library_id);
    facets_key_ = library_id;
    facets_made_ = true;
  }
  return facets_;
}

const std::vector<std::string>& ViewCache::chips(const lib::UserLibraryManifest& m,
                                                 const std::optional<std::string>& library_id,
                                                 const shared::instrument_profile::InstrumentProfile& instruments) {
  if (!chips_made_ || chips_key_ != library_id || chips_instruments_ != instruments) {
    // Goes through facets and tree, so it fills those caches too. The tree's size is its number of
    // top-level folders.
    chips_ = category_chips(m, facets(m, library_id), tree(m).size(), instruments);
    chips_key_ = library_id;
    chips_instruments_ = instruments;
    chips_made_ = true;
  }
  return chips_;
}

const std::vector<lib::FolderTreeNode>& ViewCache::tree(const lib::UserLibraryManifest& m) {
  // Needs no key, since the tree depends on the manifest alone and follow drops it.
  if (!tree_) tree_ = lib::FolderTreeEngine::build_tree_with_virtual(m);
  return *tree_;
}

const std::string& ViewCache::summary(const lib::UserLibraryManifest& m, std::size_t index) {
  // Gives each setlist an empty slot, filled on first request. The index must be below the number
  // of setlists.
  if (summaries_.size() != m.setlists.size()) summaries_.assign(m.setlists.size(), std::nullopt);
  if (!summaries_[index]) summaries_[index] = setlist_summary(m.setlists[index], m);
  return *summaries_[index];
}

const std::vector<lib::SearchResultItem>& ViewCache::hits(const lib::UserLibraryManifest& m, const LibraryUiState& ui) {
  // Sort and category are left out because the search below does not use them.
  HitsKey key{ui.filter.search_text, static_cast<std::uint8_t>(ui.search_scope), ui.filter.library_id};
  if (hits_key_ != key) {
    // The scores are the list's own query: for every kind, the search is asked only for the
    // bookmarks and the setlists, which it returns in that order after the scores.
    auto search = [&](lib::SearchScope scope) {
      return lib::LibraryQueryEngine::unified_search_in(m, ui.filter.search_text, scope, ui.filter.library_id);
    };
    if (ui.search_scope == lib::SearchScope::All) {
      hits_ = search(lib::SearchScope::Bookmarks);
      for (auto& hit : search(lib::SearchScope::Setlists)) hits_.push_back(std::move(hit));
    } else if (ui.search_scope == lib::SearchScope::Scores) {
      // Old hits must go, as the score rows come from listed.
      hits_.clear();
    } else {
      hits_ = search(ui.search_scope);
    }
    hits_key_ = std::move(key);
  }
  return hits_;
}

}  // namespace client::library
