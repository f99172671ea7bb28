#pragma once
// Reports and the block list. Every call is given the service's base URL and builds its own
// client; every failure is one sentence.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "client/src/api/conventions.hpp"

namespace client::api::moderation {

inline constexpr std::string_view kUnreachable = "Could not reach Tessaline. Check your connection and try again.";

// The status and the body as JSON (null when it is not JSON); nothing when no answer arrived.
using Reply = std::optional<std::pair<std::uint16_t, nlohmann::json>>;

Reply call(std::shared_ptr<const HttpTransport> transport, std::string_view base_url, std::string_view token,
           std::string_view method, std::string_view path, const std::optional<nlohmann::json>& body);
Result<nlohmann::json> outcome(const Reply& reply);

Result<void> block_user(std::shared_ptr<const HttpTransport> transport, std::string_view base_url,
                        std::string_view token, std::string_view username);
Result<std::vector<std::string>> list_blocks(std::shared_ptr<const HttpTransport> transport, std::string_view base_url,
                                             std::string_view token);
std::string unblock_path(std::string_view username);
Result<void> unblock_user(std::shared_ptr<const HttpTransport> transport, std::string_view base_url,
                          std::string_view token, std::string_view username);

}  // namespace client::api::moderation
