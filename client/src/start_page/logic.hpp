#pragma once
// The start page's and the room-share window's rules over plain values: page width classes, the
// order and wording of recent rooms, account labels, typed invitation names, the people listed in
// a live room. The drawing functions read these; tests check them as tables.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/api/account.hpp"
#include "client/src/api/room_records.hpp"
#include "client/src/history/history_item.hpp"

namespace client::start_page {

using Presence = std::map<std::string, std::vector<std::string>>;

// Rooms of the history, not archived, people-present first, then newest, then by code.
std::vector<const history::HistoryItem*> recent_rooms(const std::vector<history::HistoryItem>& items,
                                                      const Presence& presence);
inline constexpr std::size_t kMaxRoomTiles = 10;
// Tiles per row for an available width.
int room_columns(float available_width);
// "just now", "{}m ago", "{}h ago", "{}d ago" for whole seconds since.
std::string ago_text(std::uint64_t seconds);
// The tile's status line; `now` in unix seconds.
std::string room_status_line(const history::HistoryItem& item, const Presence& presence, std::uint64_t now);
// Whether the resume badge shows (opened less than a day ago).
bool shows_resume_badge(const history::HistoryItem& item, std::uint64_t now);
// The tile's role: only a hosted room can be deleted for everyone; others are forgotten here.
enum class TileAction { Open, Archive, Delete, Forget };
bool can_delete_for_everyone(const history::HistoryItem& item);

inline constexpr std::string_view kPrivateRelayDomain = "privaterelay.appleid.com";
std::string account_label(const api::Identity& identity);
float account_width(const api::Identity* identity);

// Shortens to the longest prefix (in whole characters) that fits with "…" appended.
using MeasureText = std::function<float(std::string_view)>;
std::string elide_to_width(std::string_view text, float max_width, const MeasureText& measure);

// Index into (accent, success, danger, text_strong, accent_bright) from the name's FNV-1a hash.
int avatar_colour_index(std::string_view username);

// Invitation names: trimmed, leading at signs removed, ASCII lower-cased, no repeats.
std::string invite_key(std::string_view name);
std::vector<std::string> parse_invite_input(std::string_view text);
std::string invite_summary(std::size_t invited, const std::vector<std::pair<std::string, std::string>>& failures);
bool is_local_user(std::string_view name, std::string_view local_name, const std::optional<std::string>& user_name);

// People connected to a room, each once; the user under the local name.
std::vector<std::string> live_roster(const std::vector<std::string>& connected, std::string_view local_name,
                                     const std::optional<std::string>& user_name);

// The first name that is not blank and is not merely the room code.
std::optional<std::string> room_display_name(const std::optional<std::string>& code,
                                             const std::vector<std::optional<std::string>>& names);

// The label of a room in the undo strip and delete dialog: its name unless blank, else the code.
std::string room_label(const history::HistoryItem& item);

// Invitable workshop keys (participants with a user name, as invitation keys).
std::vector<std::string> workshop_keys(const api::HostingWorkshop& w, bool waitlist);

std::string trim(std::string_view s);

}  // namespace client::start_page
