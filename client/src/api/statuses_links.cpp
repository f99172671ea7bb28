// The calls beside the account's rooms: the statuses of rooms by their codes, the hand-off to the
// profile editor on the service's site, and the minting of the audio notes' links for an export.
#include "client/src/api/rooms.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "client/src/audio_qr/audio_qr.hpp"

namespace client::api {

// --- statuses --------------------------------------------------------------------------------

namespace rooms {

std::optional<RoomStatuses> fetch_room_statuses(std::shared_ptr<const HttpTransport> transport, std::string_view url,
                                                std::optional<std::string_view> token,
                                                const std::vector<std::string>& codes) {
  // Has to come before the batch size is chosen: a dropped token also means the smaller batches of
  // a request without one.
  if (token && !may_carry_token(url)) token.reset();
  Client c = client_for(std::move(transport), url);
  const std::size_t batch = token ? 50 : 10;
  std::optional<RoomStatuses> out;
  // With 23 codes and no token the batches start at 0, 10 and 20, and the inner limit ends the
  // last one after three codes. With no codes nothing is sent and the result is nothing.
  for (std::size_t start = 0; start < codes.size(); start += batch) {
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t i = start; i < std::min(codes.size(), start + batch); ++i) list.push_back(codes[i]);
    auto r =
        c.send("POST", std::string(url), token, compact({{"room_codes", list}}),
               {{"X-Zorv-Platform", std::string(kPlatformHeader)}, {"X-Zorv-Version", std::string(kVersionHeader)}});
    // A batch that fails or answers in another shape is passed over and the next is still sent, so
    // the result may cover only some of the codes. The shape of the body decides here, not the
    // HTTP status.
    if (!r) continue;
    auto v = parse_json(r->body);
    if (!v || !v->is_object()) continue;
    auto it = v->find("statuses");
    if (it == v->end() || !it->is_object()) continue;
    // Created at the first "statuses" object, even an empty one. Callers can thus tell an empty
    // map, where the service answered, from nothing, where no batch did.
    if (!out) out.emplace();
    for (const auto& [code, value] : it->items()) {
      // A code whose value is not an array gets no entry, while an array without strings gives an
      // entry with an empty list.
      if (!value.is_array()) continue;
      std::vector<std::string> texts;
      for (const auto& e : value)
        if (e.is_string()) texts.push_back(e.get<std::string>());
      (*out)[code] = std::move(texts);
    }
  }
  return out;
}

}  // namespace rooms

// --- profile hand-off and audio links --------------------------------------------------------

Result<std::string> profile_url_from_handoff(const nlohmann::json& answer, std::string_view base_url) {
  // A missing address, a non-string one and one with a refused scheme all end in the same error
  // text.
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

Result<std::map<std::string, std::string>> mint_audio_qr_links_at(std::shared_ptr<const HttpTransport> transport,
                                                                  std::string_view base_url, std::string_view token,
                                                                  std::string_view body) {
  // Options are set by hand in place of client_for, because the call needs its own time limit.
  HttpOptions options;
  options.total_timeout = std::chrono::seconds(120);
  // A proxy would resolve a loopback address to its own machine, so local services are reached
  // directly.
  options.no_proxy = is_loopback_url(base_url);
  Client c(std::move(transport), std::string(base_url), options);
  auto r = c.send("POST", std::string(base_url) + "/api/export/qr-tokens", token, std::string(body));
  if (!r) return base::err(fmt::format("could not reach the service ({})", r.error()));
  // Parsed before the status is looked at, since both the links of a success and the message of a
  // refusal come from the body.
  auto v = json_or_null(r->body);
  if (is_success(r->status)) return audio_qr::minted_urls(v);
  // Comes before the general refusal, so a 404 shows the out-of-date sentence even when the body
  // has a "message".
  if (r->status == 404) return base::err(std::string(kAccountsOutOfDate));
  return base::err(string_member(v, "message").value_or("the service refused them"));
}

}  // namespace client::api
