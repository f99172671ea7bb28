#pragma once
// Choosing the user name and the three steps of deleting the account.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "client/src/api/conventions.hpp"

namespace client::api {

// How the service wants the deletion confirmed.
struct DeletionByCode {
  std::string email;  // where the code went; empty when the answer named none
  bool operator==(const DeletionByCode&) const = default;
};
struct DeletionByTypedEmail {
  bool operator==(const DeletionByTypedEmail&) const = default;
};
using DeletionMethod = std::variant<DeletionByCode, DeletionByTypedEmail>;

// What the delete request carries.
struct ConfirmWithCode {
  std::string code;
};
struct ConfirmWithEmail {
  std::string email;
};
using DeletionConfirmation = std::variant<ConfirmWithCode, ConfirmWithEmail>;

struct DeletionSummaryRow {
  std::string label;
  std::string outcome;
  std::int64_t count = 0;
  bool operator==(const DeletionSummaryRow&) const = default;
};

std::string username_refusal_message(std::uint16_t status, const nlohmann::json& answer);
std::string deletion_refusal_message(std::uint16_t status, const nlohmann::json& answer);
nlohmann::json delete_account_body(const DeletionConfirmation& confirmation);
Result<DeletionMethod> deletion_method_from_json(const nlohmann::json& answer);
std::vector<DeletionSummaryRow> deletion_summary_from_json(const nlohmann::json& answer);

// POST /api/user/username: the name the service kept.
Result<std::string> set_username(const Client& c, std::string_view token, std::string_view name);
Result<nlohmann::json> post_deletion(const Client& c, std::string_view token, std::string_view path,
                                     const nlohmann::json& body);
Result<DeletionMethod> request_deletion_code(const Client& c, std::string_view token);
Result<void> verify_deletion_code(const Client& c, std::string_view token, std::string_view code);
Result<std::vector<DeletionSummaryRow>> delete_account(const Client& c, std::string_view token,
                                                       const DeletionConfirmation& confirmation);

}  // namespace client::api
