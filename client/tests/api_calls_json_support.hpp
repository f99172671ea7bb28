#pragma once
// The JSON values the wire tests of the service calls hand to a call or read from what a call
// sent, written as JSON text: the JSON library is parsed here once instead of in each such test.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/api/conventions.hpp"
#include "client/src/api/deletion.hpp"

namespace client::api::testing {

// The number of values in the array under this key of a JSON object (throws when it is not an
// array nor an object).
std::size_t json_array_length(std::string_view body, std::string_view key);
// The value written as compact JSON by the calls' own writer.
std::string compact_of(std::string_view json);
// The profile address a hand-off answer (JSON text) gives for this service address.
Result<std::string> profile_url_from_handoff_text(std::string_view answer, std::string_view base_url);

// The account calls' readings of an answer given as JSON text ("null" for no answer).
std::string username_refusal_for(std::uint16_t status, std::string_view answer);
std::string deletion_refusal_for(std::uint16_t status, std::string_view answer);
std::vector<DeletionSummaryRow> deletion_summary_from_text(std::string_view answer);
Result<DeletionMethod> deletion_method_from_text(std::string_view answer);
// The body of the deletion call, written as compact JSON.
std::string delete_account_body_text(const DeletionConfirmation& confirmation);
// What a moderation call makes of its reply (a status and the answer as JSON text, or none).
Result<void> moderation_outcome_of(const std::optional<std::pair<std::uint16_t, std::string>>& reply);

}  // namespace client::api::testing
