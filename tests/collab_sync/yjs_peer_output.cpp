/*
 * Turns bytes into hex text for the node peer's command line and reads the comment ids back from
 * its JSON output.
 */
#include "tests/collab_sync/yjs_peer_output.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/src/json_value.hpp"

namespace tests::yjs_peer {

std::string hex(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  for (auto v : bytes) out += fmt::format("{:02x}", v);
  return out;
}

std::optional<std::vector<std::string>> printed_comments(const std::string& output) {
  const auto seen = base::json::parse_value(output);
  if (!seen.is_object() || !seen.contains("comments") || !seen["comments"].is_array()) return std::nullopt;
  std::vector<std::string> ids;
  for (const auto& id : seen["comments"]) {
    // One id that is not text voids the whole list: ["c-ann", 5] gives none, while [] gives an
    // empty list.
    if (!id.is_string()) return std::nullopt;
    ids.push_back(id.get<std::string>());
  }
  return ids;
}

}  // namespace tests::yjs_peer
