#pragma once
// What the library screens work out from the manifest, kept from one frame to the next and worked
// out again only when what it depends on changed: the listed scores (the query of the filter and
// sort), the facets and category counts, the folder tree, the setlists' summaries and a search's
// other hits. A frame in which nothing changed draws from it without reading the whole library.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "shared/src/instrument_profile/profile.hpp"
#include "shared/src/library/folder_tree.hpp"
#include "shared/src/library/manifest.hpp"
#include "shared/src/library/query.hpp"

namespace client::library {

struct LibraryUiState;
enum class LibraryCategory : std::uint8_t;

class ViewCache {
 public:
  // Drops everything when the manifest is another or changed: its change count (`revision`, from
  // the library that owns it), its user and the sizes and places of its lists.
  void follow(const shared::library::UserLibraryManifest& m, std::uint64_t revision);

  const std::vector<const shared::library::ScoreRecord*>& listed(const shared::library::UserLibraryManifest& m,
                                                                 const LibraryUiState& ui);
  const shared::library::LibraryFacets& facets(const shared::library::UserLibraryManifest& m,
                                               const std::optional<std::string>& library_id);
  const std::vector<std::string>& chips(const shared::library::UserLibraryManifest& m,
                                        const std::optional<std::string>& library_id,
                                        const shared::instrument_profile::InstrumentProfile& instruments);
  const std::vector<shared::library::FolderTreeNode>& tree(const shared::library::UserLibraryManifest& m);
  // The summary of the setlist at this index of the manifest's list.
  const std::string& summary(const shared::library::UserLibraryManifest& m, std::size_t index);
  const std::vector<shared::library::SearchResultItem>& hits(const shared::library::UserLibraryManifest& m,
                                                             const LibraryUiState& ui);

 private:
  struct ManifestKey {
    std::uint64_t revision = 0;
    std::string user;
    const void *scores = nullptr, *setlists = nullptr;
    std::size_t n_scores = 0, n_setlists = 0, n_folders = 0, n_roots = 0, n_libraries = 0;
    bool operator==(const ManifestKey&) const = default;
  };
  using ListedKey = std::tuple<shared::library::LibraryFilter, shared::library::LibrarySort, std::uint8_t,
                               std::uint8_t, shared::instrument_profile::InstrumentProfile>;
  using HitsKey = std::tuple<std::string, std::uint8_t, std::optional<std::string>>;
  std::optional<ManifestKey> manifest_;
  std::optional<ListedKey> listed_key_;
  std::vector<const shared::library::ScoreRecord*> listed_;
  // The library each was worked out for (none: every library), while `*_made_` holds.
  std::optional<std::string> facets_key_, chips_key_;
  bool facets_made_ = false, chips_made_ = false;
  shared::library::LibraryFacets facets_;
  std::vector<std::string> chips_;
  shared::instrument_profile::InstrumentProfile chips_instruments_;
  std::optional<std::vector<shared::library::FolderTreeNode>> tree_;
  std::vector<std::optional<std::string>> summaries_;
  std::optional<HitsKey> hits_key_;
  std::vector<shared::library::SearchResultItem> hits_;
};

}  // namespace client::library
