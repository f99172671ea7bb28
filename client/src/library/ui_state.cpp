/*
 * Turns the library manifest and the screen state into what the library screens show: ordered
 * score lists, labels, counts and summaries, plus the working copies the inspectors edit. Score
 * lists are returned as pointers into the manifest's own records, so they hold only while its
 * score vector stays in place. The folder scope in the filter is written by select_folder and read
 * back by listed_scores and new_folder_path. Text typed by the user passes through trimmed in most
 * places, so that a blank entry counts as no entry.
 */
#include "client/src/library/ui_state.hpp"
#include "base/src/ascii.hpp"

#include <fmt/format.h>

#include <algorithm>

#include <cmath>
#include <ctime>

#include "client/src/archives/forscore_text.hpp"
#include "shared/src/library/folder_tree.hpp"
#include "shared/src/library/query.hpp"
#include "shared/src/library/text_clean.hpp"

namespace client::library {

namespace {

// Returns a view into the argument, so the text behind it must outlive the result. "  a b " has
// its first kept character at 2 and its last at 4, giving the three characters "a b"; blank text
// gives an empty view.
std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(first, last - first + 1);
}

}  // namespace

void LibraryUiState::set_category(const lib::UserLibraryManifest& manifest, LibraryCategory next) {
  // Choosing the current category again must not clear the folder or facet picked in it.
  if (next == category) return;
  // The switch looks at the category being left, so it has to run before the new one is stored.
  switch (category) {
    // This also drops selected_folder, but expanded_folders stays, so the tree is still open on
    // return.
    case LibraryCategory::Folders: select_folder(manifest, std::nullopt); break;
    case LibraryCategory::Composers: filter.composer.reset(); break;
    case LibraryCategory::Genres: filter.genre.reset(); break;
    case LibraryCategory::Tags: filter.tag.reset(); break;
    default: break;
  }
  category = next;
}

void LibraryUiState::select_folder(const lib::UserLibraryManifest& manifest, const std::optional<std::string>& path) {
  // The old scope goes first, so a path that matches no folder ends with no scope instead of the
  // previous one.
  filter.root_id.reset();
  filter.folder_path.reset();
  if (!path || path->empty()) {
    selected_folder.reset();
    return;
  }
  // The node pointers found below point into this local tree and must not be kept after the call.
  const auto tree = lib::FolderTreeEngine::build_tree_with_virtual(manifest);
  if (const lib::FolderTreeNode* node = lib::FolderTreeEngine::find_node(tree, *path)) {
    auto [root, folder] = lib::FolderTreeEngine::filter_scope(*node);
    filter.root_id = std::move(root);
    filter.folder_path = std::move(folder);
    std::string prefix;
    // Visits every prefix of the path: "a/b/c" gives "a", "a/b" and "a/b/c". On the last round
    // find returns npos, min turns that into the length 5, and start becomes 6, which ends the
    // loop.
    for (std::size_t start = 0; start <= path->size();) {
      const std::size_t slash = std::min(path->find('/', start), path->size());
      prefix = path->substr(0, slash);
      if (const lib::FolderTreeNode* up = lib::FolderTreeEngine::find_node(tree, prefix))
        expanded_folders.insert(up->id);
      start = slash + 1;
    }
  }
  // The path is remembered even when no node matched it; only the filter's scope stays empty then.
  selected_folder = *path;
}

std::string_view category_name(LibraryCategory c) {
  switch (c) {
    case LibraryCategory::AllScores: return "All Scores";
    case LibraryCategory::Folders: return "Folders";
    case LibraryCategory::Composers: return "Composers";
    case LibraryCategory::Genres: return "Genres";
    case LibraryCategory::Tags: return "Tags";
    case LibraryCategory::Setlists: return "Setlists";
    case LibraryCategory::Bookmarks: return "Bookmarks";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

// The facets and the folder count are taken as given, so the caller must have worked them out from
// the same manifest.
std::vector<std::string> category_chips(const lib::UserLibraryManifest& m, const lib::LibraryFacets& facets,
                                        std::size_t folders,
                                        const shared::instrument_profile::InstrumentProfile& instruments) {
  std::size_t bookmarks = 0;
  // Counts bookmarks, not scores: a score with three adds three here but appears once in
  // bookmarked_scores.
  for (const auto& s : m.scores) bookmarks += s.bookmarks.size();
  // All Scores counts the cards it shows: the samples for other instruments that the starter order
  // leaves out are not among them.
  std::vector<const lib::ScoreRecord*> every;
  for (const auto& s : m.scores) every.push_back(&s);
  const std::size_t all = shared::instrument_profile::starter_order(instruments, every).size();
  // Paired with kCategories by position, so the order must match: index 5 is Setlists there and
  // the setlist count here. A new category needs an entry at the same place in both.
  const std::size_t counts[] = {
      all,               folders,  facets.composers.size(), facets.genres.size(), facets.tags.size(),
      m.setlists.size(), bookmarks};
  std::vector<std::string> out;
  for (std::size_t i = 0; i < std::size(kCategories); ++i)
    out.push_back(fmt::format("{} ({})", category_name(kCategories[i]), counts[i]));
  return out;
}

// Eight of the twelve pairs of field and direction. sort_label still names the other four, such as
// Composer descending.
std::vector<lib::LibrarySort> offered_sorts() {
  using F = lib::LibrarySortField;
  using D = lib::SortDirection;
  return {{F::Title, D::Ascending},      {F::Title, D::Descending},      {F::Composer, D::Ascending},
          {F::DateAdded, D::Descending}, {F::LastOpened, D::Descending}, {F::Rating, D::Descending},
          {F::Difficulty, D::Ascending}, {F::Difficulty, D::Descending}};
}

std::string sort_label(const lib::LibrarySort& sort) {
  const bool up = sort.direction == lib::SortDirection::Ascending;
  switch (sort.field) {
    case lib::LibrarySortField::Title: return up ? "Title A\u2013Z" : "Title Z\u2013A";
    case lib::LibrarySortField::Composer: return up ? "Composer A\u2013Z" : "Composer Z\u2013A";
    case lib::LibrarySortField::DateAdded: return up ? "Oldest first" : "Newest first";
    case lib::LibrarySortField::LastOpened: return up ? "Least recently opened" : "Recently opened";
    case lib::LibrarySortField::Rating: return up ? "Lowest rated" : "Highest rated";
    case lib::LibrarySortField::Difficulty: return up ? "Easiest first" : "Hardest first";
  }
  return "";
}

std::string library_summary(const lib::UserLibraryManifest& m, std::uint64_t indexing,
                            const shared::instrument_profile::InstrumentProfile& instruments) {
  // Like the All Scores chip, the samples the instrument profile leaves out are not counted.
  const auto shown = shared::instrument_profile::starter_order(instruments, m.scores);
  // Missing files are dropped only here; category_chips has no such step, so the two totals need
  // not agree.
  const auto present = static_cast<std::size_t>(
      std::count_if(shown.begin(), shown.end(), [](const lib::ScoreRecord* s) { return !s->missing; }));
  std::string out = fmt::format("{} {} \u00b7 {} {}", present, present == 1 ? "score" : "scores", m.setlists.size(),
                                m.setlists.size() == 1 ? "setlist" : "setlists");
  if (indexing != 0) out += fmt::format(" \u00b7 indexing {}\u2026", indexing);
  return out;
}

std::string join_list(const std::vector<std::string>& items) {
  std::string out;
  // The separator depends on whether any text is there yet, not on the position, so an empty first
  // item leaves no stray comma: "" and "Bach" give "Bach".
  for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

const std::vector<std::string>& key_names() {
  // Built once on the first call, so the returned reference stays valid. Each key has a single
  // spelling: F# major is listed and Gb major is not.
  static const std::vector<std::string> names{"C major",  "G major",  "D major",  "A major",  "E major",  "B major",
                                              "F# major", "Db major", "Ab major", "Eb major", "Bb major", "F major",
                                              "A minor",  "E minor",  "B minor",  "F# minor", "C# minor", "G# minor",
                                              "Eb minor", "Bb minor", "F minor",  "C minor",  "G minor",  "D minor"};
  return names;
}

std::string library_label(const lib::UserLibraryManifest& m, const std::optional<std::string>& library_id) {
  // No chosen library means the one whose id is "default", so its own name is shown if the
  // manifest has it. "All Scores" is left for an id that no library carries.
  const std::string key = library_id.value_or("default");
  for (const auto& def : m.libraries)
    if (def.id == key) return def.name;
  return "All Scores";
}

std::vector<SetlistEntry> setlist_entries(const lib::SetlistRecord& list, const lib::UserLibraryManifest& m) {
  std::vector<SetlistEntry> out;
  // display_order yields positions in list.items. The entry keeps that stored position, not its
  // row number, so that it still names the right item when the two orders differ.
  for (std::size_t i : list.display_order()) {
    const lib::SetlistItem& item = list.items[i];
    SetlistEntry e;
    e.index = i;
    // The score may be gone from the manifest; the entry is still listed, with composers and
    // duration empty.
    const lib::ScoreRecord* s = m.score(item.score_id);
    if (s) {
      e.composers = join_list(s->composers);
      if (s->duration_seconds) e.duration = archives::format_duration(*s->duration_seconds);
    }
    // A custom title wins over everything, even for a removed score.
    if (item.custom_title) {
      e.title = *item.custom_title;
    } else if (!s) {
      e.title = "(removed score)";
    } else {
      // The plain title stands unless the bookmark is found, so an id that matches no bookmark of
      // this score still gives a usable row.
      e.title = s->title;
      if (item.bookmark_id)
        for (const auto& b : s->bookmarks)
          if (b.id == *item.bookmark_id) {
            e.title = fmt::format("{} \u2013 {}", s->title, b.title);
            break;
          }
    }
    out.push_back(std::move(e));
  }
  return out;
}

std::string setlist_summary(const lib::SetlistRecord& list, const lib::UserLibraryManifest& m) {
  // Counts the items, including those whose score has been removed.
  const std::size_t n = list.items.size();
  std::string out = fmt::format("{} \u00b7 {} {}", list.name, n, n == 1 ? "score" : "scores");
  const auto [total, unknown] = list.cumulative_duration(m.scores);
  // Adding 30 before dividing rounds to the nearest minute: 89 seconds give 1, 90 give 2, and 20
  // give "0 min". Widening to 64 bits first keeps a narrower total from wrapping.
  if (total != 0) out += fmt::format(" \u00b7 {} min{}", (std::uint64_t{total} + 30) / 60, unknown > 0 ? "+" : "");
  return out;
}

// Takes the state by non-const reference because a selection that names no setlist is replaced
// with the first one's id, so later readers of selected_setlist agree with what is shown. With no
// setlists the selection is left alone.
const lib::SetlistRecord* shown_setlist(const lib::UserLibraryManifest& m, LibraryUiState& ui) {
  if (m.setlists.empty()) return nullptr;
  for (const auto& list : m.setlists)
    if (ui.selected_setlist == list.id) return &list;
  ui.selected_setlist = m.setlists.front().id;
  return &m.setlists.front();
}

std::optional<std::string> new_folder_path(const LibraryUiState& ui) {
  const std::string name(trimmed(ui.new_folder_name));
  if (name.empty()) return std::nullopt;
  // A folder scope without a root id is a virtual folder, the only kind that takes a child here.
  // With folder_path "Choir" and the name "Easter" the result is "Choir/Easter"; under a scope
  // with a root id it is just "Easter".
  if (ui.selected_folder && !ui.filter.root_id)
    return fmt::format("{}/{}", ui.filter.folder_path.value_or(*ui.selected_folder), name);
  return name;
}

bool has_search(const LibraryUiState& ui) { return !trimmed(ui.filter.search_text).empty(); }

std::vector<const lib::ScoreRecord*> listed_scores(const lib::UserLibraryManifest& m, const LibraryUiState& ui) {
  std::vector<const lib::ScoreRecord*> out;
  if (has_search(ui)) {
    // A search limited to bookmarks or setlists has no score rows; ViewCache::hits supplies its
    // results.
    if (ui.search_scope != lib::SearchScope::All && ui.search_scope != lib::SearchScope::Scores) return out;
    // Search results keep the chosen sort; the starter order below is not applied to them.
    return lib::LibraryQueryEngine::query(m.scores, ui.filter, ui.sort);
  }
  // A copy, because All Scores ignores the folder scope without removing it from the state.
  lib::LibraryFilter filter = ui.filter;
  if (ui.category == LibraryCategory::AllScores) {
    filter.root_id.reset();
    filter.folder_path.reset();
  }
  out = lib::LibraryQueryEngine::query(m.scores, filter, ui.sort);
  // All Scores: the samples for the user's instruments first (every sample when none is for them),
  // then the user's own scores.
  if (ui.category == LibraryCategory::AllScores) return shared::instrument_profile::starter_order(ui.instruments, out);
  return out;
}

}  // namespace client::library

namespace client::library {

namespace {

using base::ascii_lower;

}  // namespace

// Copies what it needs from the card, so the open inspector does not change when the cards are
// loaded again.
RoomInspectorState RoomInspectorState::new_(const api::RoomCard& card) {
  RoomInspectorState s;
  s.code = card.room_code;
  s.edited = s.base = card.info;
  s.whose = room_whose(card);
  s.members = card.members;
  s.hosted = card.hosted;
  s.archived = card.archived;
  s.room_name = card.room_name;
  // An absent owner becomes an empty name, which room_participants skips.
  s.owner_name = card.owner_name.value_or("");
  s.created_ms = card.created_ms;
  s.last_joined_ms = card.last_joined_ms;
  return s;
}

std::string room_inspector_heading(const RoomInspectorState& s) {
  // Reads base and not edited, so the heading holds still while a new title is being typed. A
  // blank title or room name falls through to the next choice.
  if (std::string title(trimmed(s.base.title)); !title.empty()) return title;
  if (s.room_name)
    if (std::string name(trimmed(*s.room_name)); !name.empty()) return name;
  return std::string(trimmed(s.code));
}

std::vector<std::string> room_participants(const RoomInspectorState& s) {
  std::vector<std::string> out;
  if (std::string owner(trimmed(s.owner_name)); !owner.empty()) out.push_back(std::move(owner));
  for (const std::string& m : s.members)
    if (std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
  return out;
}

// Meant to be called repeatedly while a card is drawn: it never probes the file itself, only
// queues it and reports what split_offers holds.
bool LibraryUiState::offers_split(const lib::ScoreRecord& record) {
  if (record.missing) return false;
  if (auto it = split_offers.find(record.id); it != split_offers.end()) return it->second;
  // Keeps repeated calls from queuing the score again. An entry taken off the queue without an
  // answer stored in split_offers is queued anew at the next call.
  for (const auto& [id, path] : split_probe_queue)
    if (id == record.id) return false;
  split_probe_queue.emplace_back(record.id, std::filesystem::path(record.file_path));
  return false;
}

std::string room_whose(const api::RoomCard& card) {
  std::string whose;
  // Hosting is tested first, so the user's own room never shows an owner's name; a blank owner
  // name counts as none.
  if (card.hosted)
    whose = "Your room";
  else if (card.owner_name && !trimmed(*card.owner_name).empty())
    whose = fmt::format("Owned by {}", trimmed(*card.owner_name));
  else
    whose = "Shared with you";
  if (card.archived) whose += " \u00b7 Archived";
  return whose;
}

std::vector<const lib::ScoreRecord*> recently_opened(const lib::UserLibraryManifest& manifest,
                                                     const shared::instrument_profile::InstrumentProfile& instruments,
                                                     std::size_t limit) {
  std::vector<const lib::ScoreRecord*> out;
  for (const auto& s : manifest.scores)
    if (s.last_opened > 0 && !s.missing) out.push_back(&s);
  // Newest first; scores opened in the same second by title, "Etude 2" before "Etude 10".
  std::stable_sort(out.begin(), out.end(), [](const lib::ScoreRecord* a, const lib::ScoreRecord* b) {
    if (a->last_opened != b->last_opened) return a->last_opened > b->last_opened;
    return lib::natural_cmp(a->title, b->title) < 0;
  });
  // The samples also stand in when every opened score is missing, since the loop above skipped
  // those.
  if (out.empty())
    for (const lib::ScoreRecord* s : shared::instrument_profile::starter_order(instruments, manifest.scores))
      if (s->is_sample && !s->missing) out.push_back(s);
  // Cut only after sorting, so the newest entries are the ones kept.
  if (out.size() > limit) out.resize(limit);
  return out;
}

// Missing scores stay in this list, unlike in recently_opened.
std::vector<const lib::ScoreRecord*> bookmarked_scores(const lib::UserLibraryManifest& manifest) {
  std::vector<const lib::ScoreRecord*> out;
  for (const auto& s : manifest.scores)
    if (!s.bookmarks.empty()) out.push_back(&s);
  std::stable_sort(out.begin(), out.end(), [](const lib::ScoreRecord* a, const lib::ScoreRecord* b) {
    return lib::natural_cmp(a->title, b->title) < 0;
  });
  return out;
}

// A row of n cards has n - 1 gaps, so one gap of 12 is added to the width before dividing by card
// plus gap. A width of 452 gives 464 / 232 = 2 columns, 451 gives 1; the clamp keeps one column in
// even the narrowest space.
int card_columns(float width) { return std::clamp(static_cast<int>(std::floor((width + 12) / 232)), 1, 4); }
int room_columns(float width) { return std::clamp(static_cast<int>(std::floor((width + 12) / 202)), 1, 5); }

std::vector<std::string> batch_tag_pieces(std::string_view text) {
  std::vector<std::string> out;
  // "#duet, ##" yields "#duet", an empty piece between the comma and the space, and "##"; only the
  // first is kept, as the test below rejects empty pieces along with those made only of "#".
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find_first_of(" ,", at), text.size());
    const std::string_view piece = text.substr(at, end - at);
    if (piece.find_first_not_of('#') != std::string_view::npos) out.emplace_back(piece);
    at = end + 1;
  }
  return out;
}

std::string score_facts(const lib::ScoreRecord& record) {
  std::vector<std::string> facts;
  if (record.key_signature) facts.push_back(fmt::format("Key: {}", *record.key_signature));
  if (record.duration_seconds) facts.push_back(archives::format_duration(*record.duration_seconds));
  if (record.missing) facts.emplace_back("File missing");
  // The extension comes with its dot and is compared in lower case, so ".ZORV" counts too. Either
  // sign of annotation adds the word once.
  std::string ext = std::filesystem::path(record.file_path).extension().string();
  if (record.annotated || ascii_lower(ext) == ".zorv") facts.emplace_back("Annotated");
  std::string out;
  for (const auto& f : facts) out += (out.empty() ? "" : " \u00b7 ") + f;
  return out;
}

}  // namespace client::library

namespace client::library {

InspectorState InspectorState::new_(const lib::ScoreRecord& record) {
  InspectorState s;
  s.score_id = record.id;
  s.edited = s.base = record;
  // The field starts as the formatted duration and stays empty when the record has none.
  if (record.duration_seconds) s.duration_text = archives::format_duration(*record.duration_seconds);
  return s;
}

bool add_bookmark(lib::ScoreRecord& record, std::string_view title, std::string_view page, std::uint64_t now) {
  const std::string name(trimmed(title));
  // Leaves before the record is touched, so a refused bookmark changes nothing.
  if (name.empty()) return false;
  std::string_view digits = trimmed(page);
  // One plus sign is accepted: "+7" reads as 7, while "++7" still holds a sign and falls back to
  // page 1.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::uint64_t number = 1;
  // These checks keep stoull from throwing: the text is digits only, and any 18-digit number fits
  // in 64 bits. Longer text falls back to page 1.
  if (!digits.empty() && digits.size() <= 18 && digits.find_first_not_of("0123456789") == std::string_view::npos)
    number = std::stoull(std::string(digits));
  lib::ScoreBookmark b;
  b.id = fmt::format("bm_{}_{}", now, record.bookmarks.size());
  b.title = name;
  // Pages are typed from 1 and stored from 0, so 5 becomes 4. Zero is handled apart because
  // subtracting from it would wrap to a huge number.
  b.start_page = number == 0 ? 0 : number - 1;
  b.created_at = now;
  record.bookmarks.push_back(std::move(b));
  // Stable, so a new bookmark lands after those already on the same page.
  std::stable_sort(record.bookmarks.begin(), record.bookmarks.end(),
                   [](const lib::ScoreBookmark& a, const lib::ScoreBookmark& c) { return a.start_page < c.start_page; });
  return true;
}

bool push_value(std::vector<std::string>& list, std::string& input, bool tags) {
  const std::string value = tags ? lib::slug(input) : std::string(trimmed(input));
  // Must follow the line above, which reads the entry.
  input.clear();
  if (value.empty() || std::find(list.begin(), list.end(), value) != list.end()) return false;
  list.push_back(value);
  return true;
}

std::vector<std::string> token_suggestions(const std::vector<std::pair<std::string, std::uint64_t>>& facet,
                                           const std::vector<std::string>& list, std::string_view input) {
  std::vector<std::string> out;
  // trimmed gives a view into the folded text, which ends with this statement, so wanted needs its
  // own copy.
  const std::string wanted(trimmed(lib::fold(input)));
  if (wanted.empty()) return out;
  for (const auto& [name, count] : facet) {
    // Stops the scan once five names are found; the facet's order decides which five.
    if (out.size() == 5) break;
    // Both sides are folded and the entry may match anywhere in the name; the check against the
    // list below uses the name as it is.
    if (lib::fold(name).find(wanted) == std::string::npos) continue;
    if (std::find(list.begin(), list.end(), name) != list.end()) continue;
    out.push_back(name);
  }
  return out;
}

std::optional<std::string> created_label(std::int64_t unix_ms) {
  if (unix_ms <= 0) return std::nullopt;
  const std::int64_t seconds = unix_ms / 1000;
  // Years past 9999 do not read as a date.
  if (seconds > 253402300799) return std::nullopt;
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  // Fills the local tm instead of shared static storage, and returns null when the time cannot be
  // converted.
  if (!gmtime_r(&t, &tm)) return std::nullopt;
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // tm_mon counts from 0 and tm_year from 1900: second 1740960000 has month 2 and year 125, giving
  // "3 Mar 2025".
  return fmt::format("{} {} {}", tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900);
}

// Replaces the whole record, so open inspectors, the probe queue with its answers and the view
// cache go too. The fields the application sets are back at their defaults until it sets them
// again.
void reset(LibraryUiState& ui) { ui = LibraryUiState{}; }

}  // namespace client::library
