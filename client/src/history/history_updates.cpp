// The history manager's changes to what it keeps: the recent files, the tools' last styles, the
// notation recents and the rooms' cached comments. The account's rooms and the people met in
// rooms are in history_rooms.cpp, loading and saving in history.cpp.
#include "client/src/history/history.hpp"
#include "client/src/history/history_calls.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "base/src/ascii.hpp"
#include "base/src/text_space.hpp"
#include "client/src/barre_label/barre_label.hpp"
#include "shared/src/fretboard/fretboard_geometry.hpp"
#include "shared/src/notation_palette/recent.hpp"
#include "shared/src/unicode/properties.hpp"

namespace client::history {

namespace {

// Times are whole seconds, so ties are common; the stable sort leaves tied items in their present
// order.
void sort_newest_first(std::vector<HistoryItem>& items) {
  std::stable_sort(items.begin(), items.end(),
                   [](const HistoryItem& a, const HistoryItem& b) { return a.last_accessed > b.last_accessed; });
}

// Both limits are applied in track_item_with_name, and only there.
constexpr std::size_t kRecentDocuments = 10;
constexpr std::size_t kRecentRooms = 10;

using base::equal_ignoring_ascii_case;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Remembered styles and room memory

std::string trim_white_space(std::string_view s) { return std::string(base::trim_unicode_space(s)); }

// Gives an empty string, "H", "P" or "S"; other text becomes empty. " h " gives "H" and "x" gives
// an empty string.
std::string normalize_articulation(std::string_view articulation) {
  // The full upper case: "ſ" (long s) is an S.
  std::string t = shared::unicode::upper(trim_white_space(articulation));
  return (t.empty() || t == "H" || t == "P" || t == "S") ? t : std::string();
}

// The two texts are stored in the form barre_label gives them, while colour and thickness are
// stored as passed.
void HistoryManager::update_barre_style(Rgba color, float thickness, std::string_view fraction,
                                        std::string_view prefix) {
  config.last_barre_color = color;
  config.last_barre_thickness = thickness;
  config.last_barre_fraction = barre_label::normalize_fraction(fraction);
  config.last_barre_prefix = barre_label::normalize_prefix(prefix);
  save();
}

void HistoryManager::update_chord_arming(const shared::chord_symbol::Chord& chord,
                                         shared::chord_symbol::NotationStyle style, Rgba color, float size) {
  config.last_chord = chord;
  config.last_chord_style = style;
  config.last_chord_color = color;
  // Only a finite size above zero is taken: 0, -3 and NaN all become 20, while 0.5 stays.
  config.last_chord_size = (std::isfinite(size) && size > 0.0f) ? size : 20.0f;
  save();
}

void HistoryManager::update_ligado_style(Rgba color, float thickness, float text_size, std::string_view articulation) {
  config.last_ligado_color = color;
  config.last_ligado_thickness = thickness;
  config.last_ligado_text_size = text_size;
  // An articulation that normalize_articulation does not accept clears the remembered one rather
  // than leaving it in place.
  config.last_ligado_articulation = normalize_articulation(articulation);
  save();
}

void HistoryManager::update_fretboard_style(Rgba color, std::uint8_t frets, std::vector<std::string> tuning,
                                            float size) {
  config.last_fretboard_color = color;
  // Sizes are held between 24 and 160, so 10 becomes 24 and 200 becomes 160. NaN skips the clamp.
  if (!std::isnan(size)) size = std::min(std::max(size, 24.0f), 160.0f);
  config.last_fretboard_size = size;
  config.last_fretboard_frets = shared::fretboard::clamp_frets(frets);
  config.last_fretboard_tuning = std::move(tuning);
  save();  // the size slider writes on every frame of a drag
}

void HistoryManager::push_notation_recent(shared::notation_stamp::NotationSymbol symbol) {
  namespace np = shared::notation_palette;
  // The settings hold the recents as one string, so each push parses it, changes the list and
  // writes the string again.
  std::vector<shared::notation_stamp::NotationSymbol> recent = np::recent_from_string(config.notation_recent);
  np::recent_push(recent, symbol);
  config.notation_recent = np::recent_to_string(recent);
  save();
}

// The trimmed code is the key, with its case kept, and a blank code is ignored without a save. The
// given comments replace the room's whole cached list, so an empty vector leaves an empty entry
// rather than removing it.
void HistoryManager::cache_room_comments(std::string_view room_code, std::vector<model::CommentData> comments) {
  std::string code = trim_white_space(room_code);
  if (code.empty()) return;
  config.room_comments_cache[code] = std::move(comments);
  save();
}

// Records the colour on the first item with exactly this path that is not a room. A path that is
// not in the list changes nothing and asks for no save, so the item has to be tracked beforehand.
void HistoryManager::mark_blank_origin(std::string_view path, Rgb color) {
  auto& items = config.items;
  auto it = std::find_if(items.begin(), items.end(),
                         [&](const HistoryItem& i) { return i.id == path && i.item_type != ItemType::RemoteRoom; });
  if (it == items.end()) return;
  it->blank_color = color;
  save();
}

// ---------------------------------------------------------------------------------------------
// Recent documents and rooms

void HistoryManager::track_item_with_name(std::string_view id, ItemType item_type, std::optional<float> zoom,
                                          std::optional<std::string> owner, std::optional<std::string> name) {
  // The clock can be replaced through now_secs; when it is unset, unix_now_secs is used.
  const std::uint64_t now = now_secs ? now_secs() : unix_now_secs();
  auto& items = config.items;
  // An item is identified by id and type together, so a document and a room with the same id are
  // two entries.
  auto it = std::find_if(items.begin(), items.end(),
                         [&](const HistoryItem& i) { return i.id == id && i.item_type == item_type; });
  if (it != items.end()) {
    it->last_accessed = now;
    // Opening an archived item again brings it out of the archive.
    it->archived = false;
    // Only values that were passed overwrite the remembered ones; an absent zoom, owner or name
    // leaves the old one as it was.
    if (zoom) it->zoom_factor = zoom;
    if (owner) it->owner = std::move(owner);
    if (name) it->name = std::move(name);
  } else {
    HistoryItem item;
    item.id = std::string(id);
    item.item_type = item_type;
    item.last_accessed = now;
    item.zoom_factor = zoom;
    item.owner = std::move(owner);
    item.name = std::move(name);
    items.push_back(std::move(item));
  }
  // The sort has to come before the counting below, which keeps the first items it meets and so
  // relies on the newest being in front.
  sort_newest_first(items);

  std::size_t documents = 0, rooms = 0;
  std::vector<HistoryItem> kept;
  kept.reserve(items.size());
  for (auto& item : items) {
    if (item.item_type == ItemType::LocalPdf) {
      // The count is compared before it is raised: the first ten documents see 0 to 9 and stay,
      // the eleventh sees 10 and is dropped.
      if (documents++ >= kRecentDocuments) continue;
    } else if (!item.hosted) {
      // Hosted rooms never reach this count, so they are neither limited nor use up a place. With
      // 12 rooms of others and 3 hosted ones, 13 remain.
      if (rooms++ >= kRecentRooms) continue;
    }
    // Moving the item out is fine because the old list is replaced as a whole right after the
    // loop.
    kept.push_back(std::move(item));
  }
  items = std::move(kept);
  save();
}

// Removes every item that matches both id and type, and asks for a save even when none did.
void HistoryManager::remove_item(std::string_view id, ItemType item_type) {
  auto& items = config.items;
  items.erase(std::remove_if(items.begin(), items.end(),
                             [&](const HistoryItem& i) { return i.id == id && i.item_type == item_type; }),
              items.end());
  save();
}

// Makes the given rooms the whole room list: documents stay, and a remembered room that is not in
// `rooms` disappears. An empty vector therefore removes every room.
void HistoryManager::materialise_remote_rooms(const std::vector<RemoteRecentRoom>& rooms) {
  std::vector<HistoryItem> old_rooms;
  std::vector<HistoryItem> next;
  for (auto& item : config.items) {
    if (item.item_type == ItemType::RemoteRoom)
      old_rooms.push_back(item);
    else
      next.push_back(item);
  }
  for (const auto& room : rooms) {
    HistoryItem item = room.to_item();
    auto old = std::find_if(old_rooms.begin(), old_rooms.end(), [&](const HistoryItem& o) { return o.id == item.id; });
    // to_item leaves the zoom unset, so the zoom remembered under the same id is carried over;
    // without this, each refresh of the rooms would lose it.
    if (old != old_rooms.end()) item.zoom_factor = old->zoom_factor;
    next.push_back(std::move(item));
  }
  // No limit is applied here. A long list of rooms stays whole until the next track_item_with_name
  // trims those not hosted.
  sort_newest_first(next);
  config.items = std::move(next);
  save();
}

}  // namespace client::history

namespace client::history {

// Asks for a save only when the name differs. The comparison is exact, so a change of case alone
// is stored too.
void follow_username(HistoryManager& history, const std::string& name) {
  if (history.config.username == name) return;
  history.config.username = name;
  history.save();
}

void materialise_remote_rooms(HistoryManager& history, const std::vector<RemoteRecentRoom>& rooms) {
  history.materialise_remote_rooms(rooms);
}

void forget_account_rooms(HistoryManager& history) { history.forget_account_rooms(); }

// The functions here that return a reference point into the manager itself, so the result must not
// outlive it and shows later changes.
const std::filesystem::path& settings_path(const HistoryManager& history) { return history.path; }

const std::string& username(const HistoryManager& history) { return history.config.username; }
const std::vector<std::string>& blocked_users(const HistoryManager& history) { return history.config.blocked_users; }

void cache_room_comments(HistoryManager& history, std::string_view room_code,
                         std::vector<model::CommentData> comments) {
  history.cache_room_comments(room_code, std::move(comments));
}

const shared::instrument_profile::InstrumentProfile& instrument_profile(const HistoryManager& history) {
  return history.config.instrument_profile;
}

void track_item_with_name(HistoryManager& history, std::string_view id, ItemType item_type, std::optional<float> zoom,
                          std::optional<std::string> owner, std::optional<std::string> name) {
  history.track_item_with_name(id, item_type, zoom, std::move(owner), std::move(name));
}

void save(HistoryManager& history) { history.save(); }

// Callers may edit the list directly, but must call save themselves to keep the change.
// track_item_with_name and materialise_remote_rooms replace the whole list, so no reference to an
// item may be held across them.
std::vector<HistoryItem>& items(HistoryManager& history) { return history.config.items; }

const std::vector<model::ConnectedUserRecord>& connected_users(const HistoryManager& history) {
  return history.config.connected_users;
}

const std::map<std::string, std::vector<model::CommentData>>& room_comments_cache(const HistoryManager& history) {
  return history.config.room_comments_cache;
}

theme::AppTheme chosen_theme(const HistoryManager& history) { return history.config.theme; }

bool audition_verdict_picture(const HistoryManager& history) { return history.config.audition_verdict_picture; }
// Changes the value in memory only; the caller follows with save. The setters for export format,
// audition speed and note format work the same way.
void set_audition_verdict_picture(HistoryManager& history, bool shown) {
  history.config.audition_verdict_picture = shown;
}

// Editable in place and, like the other non-const references returned here, not saved by the edit.
std::set<std::string>& audition_confirmed_bars(HistoryManager& history) {
  return history.config.audition_confirmed_bars;
}

std::set<std::string>& audition_confirmed_notes(HistoryManager& history) {
  return history.config.audition_confirmed_notes;
}

const std::map<std::string, std::string>& score_overrides(const HistoryManager& history) {
  return history.config.score_overrides;
}

score_reader::musicxml::ExportFormat export_format(const HistoryManager& history) {
  return history.config.export_format;
}
void set_export_format(HistoryManager& history, score_reader::musicxml::ExportFormat format) {
  history.config.export_format = format;
}

std::uint16_t audition_bpm(const HistoryManager& history) { return history.config.audition_bpm; }
float audition_speed(const HistoryManager& history) { return history.config.audition_speed; }
void set_audition_speed(HistoryManager& history, float speed) { history.config.audition_speed = speed; }

shared::note_name::NoteNameFormat audition_note_format(const HistoryManager& history) {
  return history.config.audition_note_format;
}
void set_audition_note_format(HistoryManager& history, shared::note_name::NoteNameFormat format) {
  history.config.audition_note_format = format;
}

std::vector<std::string>& erase_warning_muted_rooms(HistoryManager& history) {
  return history.config.erase_warning_muted_rooms;
}

// Unlike the other set_ functions here, this one asks for the save itself.
void set_theme(HistoryManager& history, theme::AppTheme theme) {
  history.config.theme = theme;
  history.save();
}

}  // namespace client::history
