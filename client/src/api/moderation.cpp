#include "client/src/api/moderation.hpp"

#include <nlohmann/json.hpp>

#include "base/src/percent.hpp"

namespace client::api::moderation {

Reply call(std::shared_ptr<const HttpTransport> transport, std::string_view base_url, std::string_view token,
           std::string_view method, std::string_view path, const std::optional<nlohmann::json>& body) {
  Client c = client_for(std::move(transport), base_url);
  auto r = c.call(method, path, token, body ? std::optional<std::string>(compact(*body)) : std::nullopt);
  if (!r) return std::nullopt;
  return std::make_pair(r->status, json_or_null(r->body));
}

Result<nlohmann::json> outcome(const Reply& reply) {
  if (!reply) return base::err(std::string(kUnreachable));
  if (is_success(reply->first)) return reply->second;
  if (auto e = string_member(reply->second, "error"); e && !e->empty()) return base::err(*e);
  return base::err(std::string(kUnreachable));
}

Result<void> block_user(std::shared_ptr<const HttpTransport> transport, std::string_view base_url,
                        std::string_view token, std::string_view username) {
  auto r = outcome(call(std::move(transport), base_url, token, "POST", "/api/moderation/blocks",
                        nlohmann::json{{"username", std::string(username)}}));
  if (!r) return base::err(r.error());
  return base::ok();
}

Result<std::vector<std::string>> list_blocks(std::shared_ptr<const HttpTransport> transport, std::string_view base_url,
                                             std::string_view token) {
  auto r = outcome(call(std::move(transport), base_url, token, "GET", "/api/moderation/blocks", std::nullopt));
  if (!r) return base::err(r.error());
  const auto* list = array_member(*r, "blocked");
  if (!list) return base::err(std::string(kUnreachable));
  std::vector<std::string> names;
  for (const auto& e : *list)
    if (auto u = string_member(e, "username"); u && !u->empty()) names.push_back(*u);
  return names;
}

std::string unblock_path(std::string_view username) {
  std::string path = "/api/moderation/blocks";
  // "." and ".." are path steps, not segments: they add nothing.
  if (username != "." && username != "..") {
    path += '/';
    path += base::percent_encode_path_segment(username);
  }
  return path;
}

Result<void> unblock_user(std::shared_ptr<const HttpTransport> transport, std::string_view base_url,
                          std::string_view token, std::string_view username) {
  // These would address the block list itself (or its parent) instead of one entry of it.
  if (username.empty() || username == "." || username == "..")
    return base::err("That is not a user name anyone can have.");
  auto r = outcome(call(std::move(transport), base_url, token, "DELETE", unblock_path(username), std::nullopt));
  if (!r) return base::err(r.error());
  return base::ok();
}

}  // namespace client::api::moderation
