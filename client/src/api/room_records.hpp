#pragma once
// Records of rooms as the service sends them: a room's information, what a library score gives
// a room, the cards of the room library, the workshops a user hosts and the invitations sent for
// a room.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/src/fields.hpp"
#include "base/src/result.hpp"
#include "client/src/model/room_info.hpp"

namespace client::api {

using model::RoomInfo;

struct ScoreFields {
  std::string title;
  std::uint8_t difficulty = 0;
  std::optional<std::string> key_signature;
  std::vector<std::string> composers;
  std::vector<std::string> arrangers;
  std::vector<std::string> genres;
  std::vector<std::string> tags;
  std::optional<std::string> sha256;
  TESSALINE_RECORD(ScoreFields, title, difficulty, key_signature, composers, arrangers, genres, tags, sha256)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted())
  bool operator==(const ScoreFields&) const = default;
};

struct RoomCard {
  std::string room_code;
  std::optional<std::string> room_name;
  bool hosted = false;
  bool archived = false;
  std::optional<std::string> owner_name;
  std::int64_t created_ms = 0;
  std::int64_t last_joined_ms = 0;
  std::vector<std::string> members;
  RoomInfo info;
  TESSALINE_RECORD(RoomCard, room_code, room_name, hosted, archived, owner_name, created_ms, last_joined_ms, members,
                   info)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted())
  bool operator==(const RoomCard&) const = default;
};

// What the library screen shows of the online rooms.
struct RoomLibrary {
  std::vector<RoomCard> cards;
  std::optional<std::string> error;
  std::vector<std::string> expanded;  // kept by the library screen
  bool loading = false;
  // The codes of the rooms someone is in now, as the last room-status poll found them.
  std::set<std::string> live_codes;
  bool operator==(const RoomLibrary&) const = default;
};

struct WorkshopParticipant {
  std::string user_id;
  std::optional<std::string> username;
  std::optional<std::string> display_name;
  bool operator==(const WorkshopParticipant&) const = default;
};

struct HostingWorkshop {
  std::string id;
  std::string code;
  std::string title;
  std::string instrument;
  std::optional<std::string> starts_at;
  bool current = false;  // the service's "status" is exactly "current"
  std::vector<WorkshopParticipant> participants;
  std::vector<WorkshopParticipant> waitlisted;
  bool operator==(const HostingWorkshop&) const = default;
};
// Nothing when the value has no string "id".
std::optional<HostingWorkshop> parse_hosting_workshop(const nlohmann::json& v);

struct SentInvite {
  std::int64_t id = 0;
  std::string username;
  std::string status;
  bool operator==(const SentInvite&) const = default;
};
std::optional<SentInvite> sent_invite_from_json(const nlohmann::json& v);

// A card or information read from one JSON value.
base::Result<RoomCard> room_card_from_json(const nlohmann::json& v);
base::Result<RoomInfo> room_info_from_text(std::string_view text);

}  // namespace client::api
