/*
 * Sends the requests for an account's recent rooms and turns their answers into records. The calls
 * go through rooms_call, which passes the answer to recent_rooms_from_response, so even archiving
 * or deleting one room hands back a whole list. An answer is checked in order for its status, its
 * JSON and its "rooms" array before recent_room_from_json reads the entries. The two body builders
 * go the other way, from a record to the JSON of a push or a sync. No state is kept between calls.
 */
#include "client/src/api/rooms.hpp"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "base/src/percent.hpp"

namespace client::api {

nlohmann::json optional_text(const std::optional<std::string>& s) {
  return s ? nlohmann::json(*s) : nlohmann::json(nullptr);
}

namespace {

using Rooms = std::vector<RemoteRecentRoom>;

// A missing member, a non-string and a blank text all come out as nothing, and what is returned is
// the trimmed text.
std::optional<std::string> trimmed_nonempty(const nlohmann::json& v, std::string_view key) {
  auto s = string_member(v, key);
  if (!s) return std::nullopt;
  std::string t = trim_unicode(*s);
  if (t.empty()) return std::nullopt;
  return t;
}

// An error here means that no answer came at all; an answer with a failing HTTP status is still a
// result at this point and is judged by recent_rooms_from_response.
Result<Rooms> rooms_call(const Client& c, std::string_view method, const std::string& path, std::string_view token,
                         std::optional<std::string> body = std::nullopt) {
  auto r = c.call(method, path, token, std::move(body));
  if (!r) return base::err(r.error());
  return recent_rooms_from_response(*r);
}

}  // namespace

// Only the code is encoded. The rest is appended as it stands, so it must already be a valid path
// with its leading slash: code "A/B" with "/info" gives "/api/rooms/A%2FB/info".
std::string room_path(std::string_view code, std::string_view rest) {
  return fmt::format("/api/rooms/{}{}", base::percent_encode_path_segment(code), rest);
}

// --- recent rooms ----------------------------------------------------------------------------

std::optional<RemoteRecentRoom> recent_room_from_json(const nlohmann::json& v) {
  auto code = string_member(v, "room_code");
  // The code is the one required member; those below fall back to empty, zero or false when absent
  // or of another type.
  if (!code || code->empty()) return std::nullopt;
  RemoteRecentRoom r;
  r.room_code = *code;
  r.joined_as = string_member(v, "joined_as").value_or("");
  // A blank name counts as no name, but any other is kept as sent, outer spaces included, unlike
  // the owner's name and the members.
  if (auto name = string_member(v, "room_name"); name && !trim_unicode(*name).empty()) r.room_name = *name;
  r.owner_name = trimmed_nonempty(v, "owner_name");
  if (const auto* members = array_member(v, "members"))
    for (const auto& m : *members)
      if (m.is_string())
        if (std::string t = trim_unicode(m.get<std::string>()); !t.empty()) r.members.push_back(t);
  r.last_joined_ms = i64_member(v, "last_joined_ms").value_or(0);
  r.created_ms = i64_member(v, "created_ms").value_or(0);
  r.hosted = bool_member(v, "hosted").value_or(false);
  r.archived = bool_member(v, "archived").value_or(false);
  return r;
}

// Carries neither the joining time nor the archived flag, which go out only with a sync. A room
// without a name sends an explicit null, so the member is present either way.
nlohmann::json recent_room_record_body(const RemoteRecentRoom& r) {
  return {{"hosted", r.hosted},
          {"joined_as", r.joined_as},
          {"room_code", r.room_code},
          {"room_name", optional_text(r.room_name)}};
}

nlohmann::json recent_room_sync_body(const RemoteRecentRoom& r) {
  return {{"archived", r.archived},   {"hosted", r.hosted},
          {"joined_as", r.joined_as}, {"last_joined_ms", r.last_joined_ms},
          {"room_code", r.room_code}, {"room_name", optional_text(r.room_name)}};
}

Result<Rooms> recent_rooms_from_response(const HttpResponse& r) {
  // Must come before the general status test, which would also catch a 404 and show a bare HTTP
  // code in place of the sentence.
  if (r.status == 404) return base::err(std::string(kRoomsOutOfDate));
  if (!is_success(r.status)) return base::err(fmt::format("recent rooms: HTTP {}", status_text(r.status)));
  auto v = parse_json(r.body);
  if (!v) return base::err(v.error());
  // An answer without a list says nothing about the rooms: taking it as an empty list would
  // wipe every room from the user's history.
  const auto* list = array_member(*v, "rooms");
  if (!list) return base::err("recent rooms: the answer held no room list");
  Rooms rooms;
  // An entry without a usable code is dropped and the rest are kept. An empty array is a valid
  // answer and gives an empty list, which callers must tell apart from an error.
  for (const auto& e : *list)
    if (auto room = recent_room_from_json(e)) rooms.push_back(std::move(*room));
  return rooms;
}

Result<Rooms> fetch_recent_rooms(const Client& c, std::string_view token) {
  return rooms_call(c, "GET", "/api/rooms/recent", token);
}

Result<Rooms> push_recent_room(const Client& c, std::string_view token, const RemoteRecentRoom& room) {
  return rooms_call(c, "POST", "/api/rooms/recent", token, compact(recent_room_record_body(room)));
}

Result<Rooms> sync_recent_rooms(const Client& c, std::string_view token, const Rooms& rooms) {
  // Started as an array because a default JSON value is null: with no rooms the body must still
  // hold an empty list.
  nlohmann::json list = nlohmann::json::array();
  for (const auto& r : rooms) list.push_back(recent_room_sync_body(r));
  return rooms_call(c, "POST", "/api/rooms/recent/sync", token, compact({{"rooms", list}}));
}

Result<Rooms> archive_recent_room(const Client& c, std::string_view token, std::string_view code) {
  return rooms_call(c, "POST", fmt::format("/api/rooms/recent/{}/archive", base::percent_encode_path_segment(code)),
                    token);
}

Result<Rooms> unarchive_recent_room(const Client& c, std::string_view token, std::string_view code) {
  return rooms_call(c, "POST", fmt::format("/api/rooms/recent/{}/unarchive", base::percent_encode_path_segment(code)),
                    token);
}

Result<Rooms> delete_room(const Client& c, std::string_view token, std::string_view code) {
  return rooms_call(c, "DELETE", room_path(code), token);
}

}  // namespace client::api
