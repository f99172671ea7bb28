#pragma once
// The room calls: the account's recent rooms, the room library and a room's information, room
// deletion, room statuses, hosted workshops, invitations sent and received, the invitation
// stream, the profile hand-off and the minting of audio links.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "client/src/api/account.hpp"
#include "client/src/api/conventions.hpp"
#include "client/src/api/room_records.hpp"
#include "client/src/history/history_item.hpp"

namespace client::api {

using client::history::RemoteRecentRoom;

inline constexpr std::string_view kRoomsOutOfDate = "This server is out of date and does not sync rooms yet.";
inline constexpr std::string_view kAccountsOutOfDate =
    "This server is out of date and cannot manage accounts yet. Nothing was changed.";

// "/api/rooms/" and the code as one percent-encoded path segment, then the rest.
std::string room_path(std::string_view code, std::string_view rest = "");
// A body's optional text: the text, or null when there is none.
nlohmann::json optional_text(const std::optional<std::string>& s);

// --- recent rooms ---
// A 2xx answer must hold a "rooms" array: without one it is a failure, so that nothing in the
// history changes.
std::optional<RemoteRecentRoom> recent_room_from_json(const nlohmann::json& v);
nlohmann::json recent_room_record_body(const RemoteRecentRoom& r);
nlohmann::json recent_room_sync_body(const RemoteRecentRoom& r);
Result<std::vector<RemoteRecentRoom>> recent_rooms_from_response(const HttpResponse& r);
Result<std::vector<RemoteRecentRoom>> fetch_recent_rooms(const Client& c, std::string_view token);
Result<std::vector<RemoteRecentRoom>> push_recent_room(const Client& c, std::string_view token,
                                                       const RemoteRecentRoom& room);
Result<std::vector<RemoteRecentRoom>> sync_recent_rooms(const Client& c, std::string_view token,
                                                        const std::vector<RemoteRecentRoom>& rooms);
Result<std::vector<RemoteRecentRoom>> archive_recent_room(const Client& c, std::string_view token,
                                                          std::string_view code);
Result<std::vector<RemoteRecentRoom>> unarchive_recent_room(const Client& c, std::string_view token,
                                                            std::string_view code);
Result<std::vector<RemoteRecentRoom>> delete_room(const Client& c, std::string_view token, std::string_view code);

// --- room library and information ---
std::string room_library_path(std::string_view query);
Result<std::vector<RoomCard>> fetch_room_library(const Client& c, std::string_view token, std::string_view query);
Result<RoomInfo> save_room_info(const Client& c, std::string_view token, std::string_view code, const RoomInfo& info);
Result<RoomInfo> copy_room_info_from_score(const Client& c, std::string_view token, std::string_view code,
                                           const ScoreFields& fields);

// --- statuses and workshops ---
using RoomStatuses = std::map<std::string, std::vector<std::string>>;
// One POST per batch (50 codes with a token, 10 without) to `url`; nothing when no batch was
// answered with a "statuses" object. A token goes only to https or loopback; elsewhere the codes
// are asked for as without one.
namespace rooms {
std::optional<RoomStatuses> fetch_room_statuses(std::shared_ptr<const HttpTransport> transport, std::string_view url,
                                                std::optional<std::string_view> token,
                                                const std::vector<std::string>& codes);
}  // namespace rooms
Result<std::vector<HostingWorkshop>> fetch_hosting_workshops(const Client& c, std::string_view token);

// --- invitations ---
Result<std::string> invite_user(const Client& c, std::string_view token, std::string_view code,
                                const std::optional<std::string>& room_name, std::string_view username, bool read_only);
Result<std::vector<SentInvite>> fetch_room_invitations(const Client& c, std::string_view token, std::string_view code);
Result<void> revoke_invitation(const Client& c, std::string_view token, std::int64_t id);
Result<void> set_room_access(const Client& c, std::string_view token, std::string_view code, bool invite_only,
                             bool read_only_code, const std::optional<std::string>& room_name);

// --- the invitation stream ---
struct StreamEnd {
  enum class Kind { Closed, Unauthorized, NotOffered, Failed };
  Kind kind = Kind::Closed;
  std::string error;  // for Failed
  bool operator==(const StreamEnd&) const = default;
};

// Reads a server-sent event stream: lines end in LF (a CR before it, or several, are dropped);
// "data:" lines (exactly so, lower case) collect their text without leading white space, joined
// with nothing between them; a blank line parses what was collected as one JSON value. Other
// lines (comments, event names, ids, retry hints) do nothing.
class SseReader {
 public:
  // Called with each complete event's JSON value; returns false to stop reading.
  using OnEvent = std::function<bool(const nlohmann::json&)>;
  explicit SseReader(OnEvent on_event) : on_event_(std::move(on_event)) {}
  // Feeds body bytes; gives an error text when a line is not valid UTF-8, and stops (false
  // through `keep_going`) when the event handler asked to stop.
  Result<void> feed(std::string_view bytes, bool& keep_going);
  // Called before each line; returning true stops before the line is looked at.
  std::function<bool()> stop_requested;

 private:
  Result<void> line(std::string text, bool& keep_going);
  OnEvent on_event_;
  std::string pending_;
  std::string data_;
};

// The client for the stream: no overall time limit, keep-alive probes after 30 s idle.
Client stream_client(std::shared_ptr<const HttpTransport> transport = curl_transport());
// One connection to GET /api/invitations/stream, to its end.
StreamEnd stream_invitations(const Client& c, std::string_view token, const std::atomic<bool>& stop,
                             const std::function<void(std::vector<PendingInvitation>)>& deliver);
// The delay before the next connection after `attempt` failures in a row: exactly 500 ms for
// none, else uniform over whole milliseconds from 500 to min(500 * 2^min(n, 6), 5000).
std::chrono::milliseconds next_backoff(std::uint32_t attempt, std::mt19937_64& rng);

// --- profile hand-off and audio links ---
// The hand-off answer's "profile_url": https, or http only when the service itself is loopback.
Result<std::string> profile_url_from_handoff(const nlohmann::json& answer, std::string_view base_url);
Result<std::string> create_profile_handoff_url(const Client& c, std::string_view token);

// POST /api/export/qr-tokens with a 120 s limit, the request's JSON text as its body: the links of a
// successful reply, audio note id to URL (audio_qr::minted_urls); a failure is the text the export
// shows.
Result<std::map<std::string, std::string>> mint_audio_qr_links_at(std::shared_ptr<const HttpTransport> transport,
                                                                  std::string_view base_url, std::string_view token,
                                                                  std::string_view body);

}  // namespace client::api
