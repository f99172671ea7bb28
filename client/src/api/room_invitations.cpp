// The invitations to a room: sending them, listing those sent, withdrawing one, who may join
// the room, and accepting or declining an invitation received.
#include "client/src/api/rooms.hpp"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

namespace client::api {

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

}  // namespace client::api
