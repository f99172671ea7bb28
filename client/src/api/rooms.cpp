#include "client/src/api/rooms.hpp"

#include <nlohmann/json.hpp>
#include "base/src/codec_templates.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/src/json.hpp"
#include "base/src/json_codec.hpp"
#include "base/src/json_reader.hpp"
#include "base/src/json_value.hpp"
#include "base/src/percent.hpp"

namespace client::api {

namespace {

using Rooms = std::vector<RemoteRecentRoom>;

nlohmann::json optional_text(const std::optional<std::string>& s) {
  return s ? nlohmann::json(*s) : nlohmann::json(nullptr);
}

std::optional<std::string> trimmed_nonempty(const nlohmann::json& v, std::string_view key) {
  auto s = string_member(v, key);
  if (!s) return std::nullopt;
  std::string t = trim_unicode(*s);
  if (t.empty()) return std::nullopt;
  return t;
}

Result<Rooms> rooms_call(const Client& c, std::string_view method, const std::string& path, std::string_view token,
                         std::optional<std::string> body = std::nullopt) {
  auto r = c.call(method, path, token, std::move(body));
  if (!r) return base::err(r.error());
  return recent_rooms_from_response(*r);
}

}  // namespace

std::string room_path(std::string_view code, std::string_view rest) {
  return fmt::format("/api/rooms/{}{}", base::percent_encode_path_segment(code), rest);
}

// --- recent rooms ----------------------------------------------------------------------------

std::optional<RemoteRecentRoom> recent_room_from_json(const nlohmann::json& v) {
  auto code = string_member(v, "room_code");
  if (!code || code->empty()) return std::nullopt;
  RemoteRecentRoom r;
  r.room_code = *code;
  r.joined_as = string_member(v, "joined_as").value_or("");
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
  if (r.status == 404) return base::err(std::string(kRoomsOutOfDate));
  if (!is_success(r.status)) return base::err(fmt::format("recent rooms: HTTP {}", status_text(r.status)));
  auto v = parse_json(r.body);
  if (!v) return base::err(v.error());
  // An answer without a list says nothing about the rooms: taking it as an empty list would
  // wipe every room from the user's history.
  const auto* list = array_member(*v, "rooms");
  if (!list) return base::err("recent rooms: the answer held no room list");
  Rooms rooms;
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

// --- room library ----------------------------------------------------------------------------

std::string room_library_path(std::string_view query) {
  std::string q = trim_unicode(query);
  if (q.empty()) return "/api/rooms/library";
  return "/api/rooms/library?q=" + base::percent_encode_unreserved(q);
}

Result<std::vector<RoomCard>> fetch_room_library(const Client& c, std::string_view token, std::string_view query) {
  auto r = c.call("GET", room_library_path(query), token);
  if (!r) return base::err(r.error());
  if (r->status == 404) return base::err(std::string(kRoomsOutOfDate));
  if (!is_success(r->status)) return base::err(fmt::format("rooms: HTTP {}", status_text(r->status)));
  auto v = parse_json(r->body);
  if (!v) return base::err(v.error());
  std::vector<RoomCard> cards;
  if (const auto* list = array_member(*v, "rooms"))
    for (const auto& e : *list)
      if (auto card = room_card_from_json(e); card && !trim_unicode(card->room_code).empty())
        cards.push_back(std::move(*card));
  return cards;
}

namespace {

Result<RoomInfo> room_info_answer(const Result<HttpResponse>& r, bool owner_sentence) {
  if (!r) return base::err(r.error());
  if (owner_sentence && r->status == 403) return base::err("Only the room's owner can change its info.");
  if (!is_success(r->status)) return base::err(fmt::format("room info: HTTP {}", status_text(r->status)));
  return room_info_from_text(r->body);
}

}  // namespace

Result<RoomInfo> save_room_info(const Client& c, std::string_view token, std::string_view code, const RoomInfo& info) {
  return room_info_answer(c.call("PUT", room_path(code, "/info"), token, base::json::write(info)), true);
}

Result<RoomInfo> copy_room_info_from_score(const Client& c, std::string_view token, std::string_view code,
                                           const ScoreFields& fields) {
  return room_info_answer(c.call("POST", room_path(code, "/info/from-score"), token, base::json::write(fields)), false);
}

// --- statuses and workshops ------------------------------------------------------------------

std::optional<RoomStatuses> fetch_room_statuses(std::shared_ptr<const HttpTransport> transport, std::string_view url,
                                                std::optional<std::string_view> token,
                                                const std::vector<std::string>& codes) {
  if (token && !may_carry_token(url)) token.reset();
  Client c = client_for(std::move(transport), url);
  const std::size_t batch = token ? 50 : 10;
  std::optional<RoomStatuses> out;
  for (std::size_t start = 0; start < codes.size(); start += batch) {
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t i = start; i < std::min(codes.size(), start + batch); ++i) list.push_back(codes[i]);
    auto r =
        c.send("POST", std::string(url), token, compact({{"room_codes", list}}),
               {{"X-Zorv-Platform", std::string(kPlatformHeader)}, {"X-Zorv-Version", std::string(kVersionHeader)}});
    if (!r) continue;
    auto v = parse_json(r->body);
    if (!v || !v->is_object()) continue;
    auto it = v->find("statuses");
    if (it == v->end() || !it->is_object()) continue;
    if (!out) out.emplace();
    for (const auto& [code, value] : it->items()) {
      if (!value.is_array()) continue;
      std::vector<std::string> texts;
      for (const auto& e : value)
        if (e.is_string()) texts.push_back(e.get<std::string>());
      (*out)[code] = std::move(texts);
    }
  }
  return out;
}

Result<std::vector<HostingWorkshop>> fetch_hosting_workshops(const Client& c, std::string_view token) {
  auto r = c.call("GET", "/api/workshops/hosting-active", token);
  if (!r) return base::err(r.error());
  if (!is_success(r->status)) return base::err(fmt::format("hosting workshops: {}", status_text(r->status)));
  auto v = parse_json(r->body);
  if (!v) return base::err(v.error());
  std::vector<HostingWorkshop> out;
  if (const auto* list = array_member(*v, "workshops"))
    for (const auto& e : *list)
      if (auto w = parse_hosting_workshop(e)) out.push_back(std::move(*w));
  return out;
}

// --- invitations -----------------------------------------------------------------------------

Result<std::string> invite_user(const Client& c, std::string_view token, std::string_view code,
                                const std::optional<std::string>& room_name, std::string_view username,
                                bool read_only) {
  nlohmann::json body = {
      {"read_only", read_only}, {"room_name", optional_text(room_name)}, {"username", std::string(username)}};
  auto r = c.call("POST", room_path(code, "/invite"), token, compact(body));
  if (!r) return base::err(fmt::format("Could not reach the service: {}", r.error()));
  auto v = json_or_null(r->body);
  if (is_success(r->status)) return string_member(v, "invited").value_or(std::string(username));
  return base::err(string_member(v, "message").value_or("Could not send that invitation."));
}

Result<std::vector<SentInvite>> fetch_room_invitations(const Client& c, std::string_view token, std::string_view code) {
  auto r = c.call("GET", room_path(code, "/invitations"), token);
  if (!r) return base::err(r.error());
  auto v = parse_json(r->body);
  if (!v) return base::err(v.error());
  const auto* list = array_member(*v, "invitations");
  if (!list) return base::err("Malformed response from server.");
  std::vector<SentInvite> out;
  for (const auto& e : *list)
    if (auto s = sent_invite_from_json(e)) out.push_back(std::move(*s));
  return out;
}

namespace {

// A refused revoke or decline is a failure with the service's sentence, never "done".
Result<void> invitation_step(const Result<HttpResponse>& r, std::string_view fallback) {
  if (!r) return base::err(r.error());
  if (is_success(r->status)) return base::ok();
  return base::err(string_member(json_or_null(r->body), "message").value_or(std::string(fallback)));
}

}  // namespace

Result<void> revoke_invitation(const Client& c, std::string_view token, std::int64_t id) {
  return invitation_step(c.call("POST", fmt::format("/api/invitations/{}/revoke", id), token),
                         "Could not withdraw that invitation.");
}

Result<void> set_room_access(const Client& c, std::string_view token, std::string_view code, bool invite_only,
                             bool read_only_code, const std::optional<std::string>& room_name) {
  nlohmann::json body = {
      {"invite_only", invite_only}, {"read_only_code", read_only_code}, {"room_name", optional_text(room_name)}};
  auto r = c.call("POST", room_path(code, "/access"), token, compact(body));
  if (!r) return base::err(fmt::format("Could not reach the service: {}", r.error()));
  if (is_success(r->status)) return base::ok();
  return base::err(string_member(json_or_null(r->body), "message").value_or("Could not set who may join this room."));
}

Result<std::string> accept_invitation(const Client& c, std::string_view token, std::int64_t id) {
  auto r = c.call("POST", fmt::format("/api/invitations/{}/accept", id), token);
  if (!r) return base::err(r.error());
  if (!is_success(r->status)) return base::err("That invitation is no longer available.");
  auto v = parse_json(r->body);
  if (!v) return base::err(v.error());
  auto code = string_member(*v, "room_code");
  if (!code) return base::err("That invitation is no longer available.");
  return *code;
}

Result<void> decline_invitation(const Client& c, std::string_view token, std::int64_t id) {
  return invitation_step(c.call("POST", fmt::format("/api/invitations/{}/decline", id), token),
                         "Could not decline that invitation.");
}

// --- profile hand-off and audio links --------------------------------------------------------

Result<std::string> profile_url_from_handoff(const nlohmann::json& answer, std::string_view base_url) {
  auto url = string_member(answer, "profile_url");
  // A one-time login address is as good as a password: plain http only to a local service.
  if (url && (url->starts_with("https://") || (url->starts_with("http://") && is_loopback_url(base_url)))) return *url;
  return base::err("The server returned no profile address.");
}

Result<std::string> create_profile_handoff_url(const Client& c, std::string_view token) {
  auto r = c.call("POST", "/api/auth/handoff/create", token, "{}");
  if (!r) {
    std::string host = c.base_url();
    if (auto p = host.find("://"); p != std::string::npos) host = host.substr(p + 3);
    host = host.substr(0, host.find_first_of("/:"));
    return base::err(fmt::format("Could not reach {}: {}", host, r.error()));
  }
  if (!is_success(r->status)) return base::err("Could not open your profile just now. Try again.");
  auto v = parse_json(r->body);
  if (!v) return base::err(v.error());
  return profile_url_from_handoff(*v, c.base_url());
}

std::map<std::string, std::string> minted_urls(const nlohmann::json& answer) {
  std::map<std::string, std::string> out;
  if (const auto* tokens = array_member(answer, "tokens"))
    for (const auto& t : *tokens) {
      auto id = string_member(t, "audio_id");
      auto url = string_member(t, "url");
      if (id && url) out[*id] = *url;
    }
  return out;
}

Result<std::map<std::string, std::string>> mint_audio_qr_links_at(std::shared_ptr<const HttpTransport> transport,
                                                                  std::string_view base_url, std::string_view token,
                                                                  std::string_view body) {
  HttpOptions options;
  options.total_timeout = std::chrono::seconds(120);
  options.no_proxy = is_loopback_url(base_url);
  Client c(std::move(transport), std::string(base_url), options);
  auto r = c.send("POST", std::string(base_url) + "/api/export/qr-tokens", token, std::string(body));
  if (!r) return base::err(fmt::format("could not reach the service ({})", r.error()));
  auto v = json_or_null(r->body);
  if (is_success(r->status)) return minted_urls(v);
  if (r->status == 404) return base::err(std::string(kAccountsOutOfDate));
  return base::err(string_member(v, "message").value_or("the service refused them"));
}

}  // namespace client::api
