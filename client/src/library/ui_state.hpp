#pragma once
// What the library screens keep from one frame to the next: the filter being edited, the chosen
// face, category, folder and setlist, the texts typed into their fields, and the confirmations on
// show. The screens read the manifest and change only this record; whatever they want done to
// the library they hand back as an action for the application to carry out.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/api/room_records.hpp"
#include "client/src/library/view_cache.hpp"
#include "shared/src/instrument_profile/profile.hpp"
#include "shared/src/library/manifest.hpp"
#include "shared/src/library/query.hpp"

namespace client::library {

namespace lib = shared::library;

// In the order of the category chips.
enum class LibraryCategory : std::uint8_t { AllScores, Folders, Composers, Genres, Tags, Setlists, Bookmarks };
inline constexpr LibraryCategory kCategories[] = {
    LibraryCategory::AllScores, LibraryCategory::Folders,  LibraryCategory::Composers, LibraryCategory::Genres,
    LibraryCategory::Tags,      LibraryCategory::Setlists, LibraryCategory::Bookmarks};
enum class HubView : std::uint8_t { Recent, Library, Rooms };
enum class ScoreLayout : std::uint8_t { Cards, Table };

// The score being edited in the inspector: the working copy every control edits, and the record
// as it was when the inspector opened, so that only what the user changed is stored.
struct InspectorState {
  std::string score_id;
  lib::ScoreRecord edited;
  lib::ScoreRecord base;
  bool confirm_delete = false;
  std::string duration_text, bookmark_title_input, bookmark_page_input;
  // What is being typed into the token lists' entry fields.
  std::string composer_input, arranger_input, genre_input, tag_input;
  static InspectorState new_(const lib::ScoreRecord& record);
};
// The inspector's new bookmark: none for a blank title; the page as typed (1 when unreadable),
// sorted in by page; the id made of the time and the count before it.
bool add_bookmark(lib::ScoreRecord& record, std::string_view title, std::string_view page, std::uint64_t now);

// The room being edited in the room inspector: its code, the working copy of its info, the info
// as it was when the inspector opened, and the card's other facts it shows.
struct RoomInspectorState {
  std::string code;
  api::RoomInfo edited;
  api::RoomInfo base;
  std::string whose;
  std::vector<std::string> members;
  bool hosted = false;  // the user's own room: its info can be edited
  bool archived = false;
  std::optional<std::string> room_name;
  std::string owner_name;
  std::int64_t created_ms = 0, last_joined_ms = 0;
  std::string composer_input, arranger_input, genre_input, tag_input;
  static RoomInspectorState new_(const api::RoomCard& card);
};

// The inspector's heading: the saved title, else the room's name, else its code (trimmed).
std::string room_inspector_heading(const RoomInspectorState& s);
// The room's people: the owner's name (trimmed, when not blank), then each member not listed yet.
std::vector<std::string> room_participants(const RoomInspectorState& s);

// A token list's entry committed: tags as their slug, other names trimmed; nothing is added when
// that is empty or already listed (byte for byte). The entry is cleared either way. True when the
// list grew.
bool push_value(std::vector<std::string>& list, std::string& input, bool tags);
// What a token list suggests for the entry: the facet's names, in its order, that hold the folded
// entry and are not listed yet, at most five; none for a blank entry.
std::vector<std::string> token_suggestions(const std::vector<std::pair<std::string, std::uint64_t>>& facet,
                                           const std::vector<std::string>& list, std::string_view input);
// A room's creation date, "3 Mar 2025" in UTC; none for a time at or before 0 or out of range.
std::optional<std::string> created_label(std::int64_t unix_ms);

// The names joined with ", " between them: "Bach, Telemann".
std::string join_list(const std::vector<std::string>& items);

struct LibraryUiState {
  lib::LibraryFilter filter;
  std::string new_library_name;
  std::string new_setlist_name;
  std::string new_folder_name;
  std::string room_query;
  // Scores waiting for the split-by-instrument probe, and its answers per score id.
  std::vector<std::pair<std::string, std::filesystem::path>> split_probe_queue;
  std::map<std::string, bool> split_offers;
  std::optional<std::string> selected_folder;
  std::optional<std::string> selected_setlist;
  std::optional<std::string> pending_delete;
  std::optional<InspectorState> inspector;
  // The folder view's batch-tag bar, open while set: the folder's path and the tags typed.
  std::optional<std::pair<std::string, std::string>> batch_tag;
  std::optional<RoomInspectorState> room_inspector;
  std::set<std::string> expanded_folders;
  // How many scores a list shows before its "Show more" button (read as at least 48).
  std::size_t shown_limit = 0;
  lib::LibrarySort sort;
  ScoreLayout layout = ScoreLayout::Cards;
  bool new_library_open = false;
  bool can_copy_to_room = false;
  // The user's instruments, set by the application each frame: All Scores starts with their samples.
  shared::instrument_profile::InstrumentProfile instruments;
  bool confirm_reset = false;
  // A score is being chosen from the library to host a new room.
  bool picking_room_score = false;
  // The library's change count, set by the application every frame, and what the screens work out
  // from the manifest, kept until it changes.
  std::uint64_t library_revision = 0;
  ViewCache view_cache;
  HubView view = HubView::Library;
  lib::SearchScope search_scope = lib::SearchScope::All;
  LibraryCategory category = LibraryCategory::AllScores;

  // Leaving Folders drops the folder scope; leaving a facet category clears that facet. The
  // search text, library, key, rating, difficulty and sort stay.
  void set_category(const lib::UserLibraryManifest& manifest, LibraryCategory next);
  // Scopes the filter to the folder at `path` ("a/b/c") and opens it and every folder above it;
  // no path, or one naming no folder, leaves no scope.
  void select_folder(const lib::UserLibraryManifest& manifest, const std::optional<std::string>& path);
  // Whether the score's card offers the split by instrument: the probe's answer once it came;
  // until then false, the score queued for the probe once.
  bool offers_split(const lib::ScoreRecord& record);
};

// What a room card says of whose room it is: "Your room", "Owned by {}" or "Shared with you",
// with " · Archived" for an archived room.
std::string room_whose(const api::RoomCard& card);
// The scores the Recent face shows: the scores opened, most recent first (at most `limit`); when
// none was ever opened, the sample scores that are present, those for the user's instruments first.
std::vector<const lib::ScoreRecord*> recently_opened(const lib::UserLibraryManifest& manifest,
                                                     const shared::instrument_profile::InstrumentProfile& instruments,
                                                     std::size_t limit);
// The scores with bookmarks, by title ("Etude 2" before "Etude 10"), in manifest order among equals.
std::vector<const lib::ScoreRecord*> bookmarked_scores(const lib::UserLibraryManifest& manifest);
// The fact line of a score card: "Key: {}", the duration, "File missing", "Annotated", joined.
std::string score_facts(const lib::ScoreRecord& record);
// Columns of the score cards (232 points a card with its gap, one to four) and of the room cards
// (202, one to five) in this width.
int card_columns(float width);
int room_columns(float width);
// The batch-tag bar's text cut at spaces and commas; pieces that are only "#" are dropped, the
// others kept as typed.
std::vector<std::string> batch_tag_pieces(std::string_view text);

std::string_view category_name(LibraryCategory c);
// "All Scores (12)": each chip's label with its count over the whole manifest, from the facets
// and the number of top-level folders.
std::vector<std::string> category_chips(const lib::UserLibraryManifest& manifest, const lib::LibraryFacets& facets,
                                        std::size_t folders,
                                        const shared::instrument_profile::InstrumentProfile& instruments);

// The sort orders offered, in order, and the label of any of the twelve.
std::vector<lib::LibrarySort> offered_sorts();
std::string sort_label(const lib::LibrarySort& sort);

// "3 scores · 1 setlist", and " · indexing 2" while the worker has jobs: present scores only,
// and of the samples only those the instrument profile shows.
std::string library_summary(const lib::UserLibraryManifest& manifest, std::uint64_t indexing,
                            const shared::instrument_profile::InstrumentProfile& instruments = {});

// The scores a Library face lists now: the search's score hits when a search is typed, else the
// category's scores under the filter and sort (the starter scores first on All Scores).
std::vector<const lib::ScoreRecord*> listed_scores(const lib::UserLibraryManifest& manifest, const LibraryUiState& ui);

// The 24 keys the key filters offer: the major keys, then the minor keys, in circle order.
const std::vector<std::string>& key_names();
// The switcher's label: the chosen library's name, or "All Scores".
std::string library_label(const lib::UserLibraryManifest& manifest, const std::optional<std::string>& library_id);

// One entry of a setlist as its row shows it: the item's index in the list, its title (the custom
// title, "{score} – {bookmark}", the score's title, or "(removed score)"), the composers and the
// playing time of its score.
struct SetlistEntry {
  std::size_t index = 0;
  std::string title, composers, duration;
  bool operator==(const SetlistEntry&) const = default;
};
// The entries in the order they are shown and played (by sequence).
std::vector<SetlistEntry> setlist_entries(const lib::SetlistRecord& list, const lib::UserLibraryManifest& manifest);
// "Recital · 3 scores · 12 min+": the minutes rounded to the nearest, "+" when an entry has no
// known time; no minutes while no time is known.
std::string setlist_summary(const lib::SetlistRecord& list, const lib::UserLibraryManifest& manifest);
// The setlist shown: the selected one, or the first when the selection names none.
const lib::SetlistRecord* shown_setlist(const lib::UserLibraryManifest& manifest, LibraryUiState& ui);

// The virtual folder "+ New Folder" makes of the name typed: inside the selected folder when that
// is a virtual one (its stored path, which a shown name such as "Scores (2)" may not be), else at
// the top; none for a blank name.
std::optional<std::string> new_folder_path(const LibraryUiState& ui);

// A search text of only white space is no search.
bool has_search(const LibraryUiState& ui);
// The state back to that of a new screen (a user's library left for another's).
void reset(LibraryUiState& ui);

}  // namespace client::library
