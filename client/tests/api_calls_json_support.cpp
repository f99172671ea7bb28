/*
 * Each function parses its JSON text with parse_value_or_throw and hands the value to the matching
 * call, or writes a value back as text with compact. Text that does not parse throws, so it never
 * shows up as a failed Result. No state is kept between calls.
 */
#include "client/tests/api_calls_json_support.hpp"

#include <nlohmann/json.hpp>

#include "base/src/json_value.hpp"
#include "client/src/api/moderation.hpp"
#include "client/src/api/rooms.hpp"

namespace client::api::testing {

// nlohmann's size() is 0 for null and 1 for a string, number or boolean, so a 1 alone does not
// prove an array.
std::size_t json_array_length(std::string_view body, std::string_view key) {
  return base::json::parse_value_or_throw(body)[std::string(key)].size();
}

std::string compact_of(std::string_view json) { return compact(base::json::parse_value_or_throw(json)); }

Result<std::string> profile_url_from_handoff_text(std::string_view answer, std::string_view base_url) {
  return profile_url_from_handoff(base::json::parse_value_or_throw(answer), base_url);
}

std::string username_refusal_for(std::uint16_t status, std::string_view answer) {
  return username_refusal_message(status, base::json::parse_value_or_throw(answer));
}

std::string deletion_refusal_for(std::uint16_t status, std::string_view answer) {
  return deletion_refusal_message(status, base::json::parse_value_or_throw(answer));
}

std::vector<DeletionSummaryRow> deletion_summary_from_text(std::string_view answer) {
  return deletion_summary_from_json(base::json::parse_value_or_throw(answer));
}

Result<DeletionMethod> deletion_method_from_text(std::string_view answer) {
  return deletion_method_from_json(base::json::parse_value_or_throw(answer));
}

std::string delete_account_body_text(const DeletionConfirmation& confirmation) {
  return compact(delete_account_body(confirmation));
}

Result<void> moderation_outcome_of(const std::optional<std::pair<std::uint16_t, std::string>>& reply) {
  moderation::Reply r;
  // With no reply r stays empty, which differs from a status whose answer is "null".
  if (reply) r.emplace(reply->first, base::json::parse_value_or_throw(reply->second));
  auto out = moderation::outcome(r);
  // Only the error is passed on; a success value is dropped.
  if (!out) return base::err(out.error());
  return {};
}

}  // namespace client::api::testing
