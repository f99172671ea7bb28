// The room records read out of the service's answers: a hosted workshop with its participants, a
// sent invitation, a room library card and a room's information. Apart from the calls
// (rooms.cpp), as the cards and the information are read through the record codec's templates.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/src/codec_templates.hpp"
#include "base/src/json.hpp"
#include "base/src/json_codec.hpp"
#include "base/src/json_reader.hpp"
#include "base/src/json_value.hpp"
#include "client/src/api/conventions.hpp"
#include "client/src/api/room_records.hpp"

namespace client::api {

namespace {

std::vector<WorkshopParticipant> participants_of(const nlohmann::json& v, std::string_view key) {
  std::vector<WorkshopParticipant> out;
  if (const auto* list = array_member(v, key))
    for (const auto& e : *list) {
      auto id = string_member(e, "user_id");
      if (!id) continue;
      WorkshopParticipant p;
      p.user_id = *id;
      if (auto u = string_member(e, "username"); u && !trim_unicode(*u).empty()) p.username = *u;
      p.display_name = string_member(e, "display_name");
      out.push_back(std::move(p));
    }
  return out;
}

}  // namespace

std::optional<HostingWorkshop> parse_hosting_workshop(const nlohmann::json& v) {
  auto id = string_member(v, "id");
  if (!id) return std::nullopt;
  HostingWorkshop w;
  w.id = *id;
  w.code = string_member(v, "code").value_or("");
  w.title = string_member(v, "title").value_or("");
  w.instrument = string_member(v, "instrument").value_or("");
  w.starts_at = string_member(v, "starts_at");
  w.current = string_member(v, "status") == std::optional<std::string>("current");
  w.participants = participants_of(v, "participants");
  w.waitlisted = participants_of(v, "waitlisted");
  return w;
}

std::optional<SentInvite> sent_invite_from_json(const nlohmann::json& v) {
  auto id = i64_member(v, "id");
  auto username = string_member(v, "username");
  auto status = string_member(v, "status");
  if (!id || !username || !status) return std::nullopt;
  return SentInvite{*id, *username, *status};
}

base::Result<RoomCard> room_card_from_json(const nlohmann::json& v) { return base::json::read_value<RoomCard>(v); }

base::Result<RoomInfo> room_info_from_text(std::string_view text) { return base::json::read<RoomInfo>(text); }

}  // namespace client::api
