/*
 * Sends the choice of user name and the steps of account deletion, and turns each answer into a
 * value or a sentence for the user. Requests go through account_call; after it a failed transfer,
 * a refusing status and an accepted answer are told apart in that order. The refusal functions
 * look at the answer's "error" code and fall back on the status. No state is kept between the
 * steps: the caller takes the method answered by the first and builds the confirmation that the
 * last one sends.
 */
#include "client/src/api/deletion.hpp"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "client/src/api/account.hpp"
#include "shared/src/signup_rules/signup_rules.hpp"

namespace client::api {

namespace {

// Fails only when no answer came or the token may not be sent; every HTTP status is passed on. The
// transport's reason follows the colon, which is why its sentences start in lower case.
Result<HttpResponse> account_call(const Client& c, std::string_view method, std::string_view path,
                                  std::string_view token, const nlohmann::json& body) {
  auto r = c.call(method, path, token, compact(body));
  if (!r) return base::err(fmt::format("Could not reach the account service: {}", r.error()));
  return r;
}

}  // namespace

// Status 409 is tested first and wins over any code in the answer. When the body was not JSON,
// answer is null, no code is found and the status alone decides.
std::string username_refusal_message(std::uint16_t status, const nlohmann::json& answer) {
  auto code = string_member(answer, "error");
  if (status == 409 || code == std::optional<std::string>("taken")) return "That name is already taken.";
  if (code == std::optional<std::string>("invalid_username"))
    return std::string(shared::signup_rules::kUsernameProblem);
  if (status == 401) return "Sign in again to choose your name.";
  if (status == 400) return std::string(shared::signup_rules::kUsernameProblem);
  return "Could not save your name. Please try again.";
}

std::string deletion_refusal_message(std::uint16_t status, const nlohmann::json& answer) {
  // A missing code becomes an empty string, which matches none of the cases and so reaches the
  // sentence for the status.
  auto code = string_member(answer, "error").value_or("");
  if (code == "cooldown")
    return string_member(answer, "message").value_or("Please wait a moment before asking for another code.");
  if (code == "invalid_code") return "That code is not right. Check the email and try again.";
  if (code == "code_expired") return "That code has expired. Ask for a new one.";
  if (code == "email_failed") return "We could not send the email. Please try again in a moment.";
  if (code == "rate_limited") return "Too many attempts. Try again shortly.";
  if (code == "code_required") return "Enter the code we emailed you.";
  if (code == "too_many_attempts") return "Too many wrong codes. Ask for a new one.";
  return delete_account_result(status);
}

// The double braces make an object with one member, as in {"code":"123456"}. When the variant
// holds no code it holds the typed address.
nlohmann::json delete_account_body(const DeletionConfirmation& confirmation) {
  if (const auto* code = std::get_if<ConfirmWithCode>(&confirmation)) return {{"code", code->code}};
  return {{"confirm_email", std::get<ConfirmWithEmail>(confirmation).email}};
}

// A missing or unknown method is an error, not a default, so the caller is never led into a
// confirmation step the service did not name.
Result<DeletionMethod> deletion_method_from_json(const nlohmann::json& answer) {
  auto method = string_member(answer, "method");
  if (method == std::optional<std::string>("code"))
    return DeletionMethod(DeletionByCode{string_member(answer, "email").value_or("")});
  if (method == std::optional<std::string>("typed_email")) return DeletionMethod(DeletionByTypedEmail{});
  return base::err("This server is out of date and cannot manage accounts yet. Nothing was changed.");
}

// Only the label is required: {"label":"Rooms"} reads as "Rooms", "deleted", 0, while an entry
// without one is skipped. If nothing is left, one general row is added, so the list is never
// empty.
std::vector<DeletionSummaryRow> deletion_summary_from_json(const nlohmann::json& answer) {
  std::vector<DeletionSummaryRow> rows;
  if (const auto* list = array_member(answer, "summary"))
    for (const auto& e : *list) {
      auto label = string_member(e, "label");
      if (!label) continue;
      rows.push_back({*label, string_member(e, "outcome").value_or("deleted"), i64_member(e, "count").value_or(0)});
    }
  if (rows.empty()) rows.push_back({"Account and profile", "deleted", 1});
  return rows;
}

Result<std::string> set_username(const Client& c, std::string_view token, std::string_view name) {
  auto r = account_call(c, "POST", "/api/user/username", token, {{"username", std::string(name)}});
  if (!r) return base::err(r.error());
  auto v = json_or_null(r->body);
  if (!is_success(r->status)) return base::err(username_refusal_message(r->status, v));
  // The service may keep another spelling than the one sent, so its answer comes first. Without
  // it, the shared sign-up rules normalise the name locally.
  if (auto kept = string_member(v, "username")) return *kept;
  return shared::signup_rules::normalize_username(name);
}

// Shared by the two POST steps. On success the value may be null, since an unreadable body is not
// an error here.
Result<nlohmann::json> post_deletion(const Client& c, std::string_view token, std::string_view path,
                                     const nlohmann::json& body) {
  auto r = account_call(c, "POST", path, token, body);
  if (!r) return base::err(r.error());
  auto v = json_or_null(r->body);
  if (!is_success(r->status)) return base::err(deletion_refusal_message(r->status, v));
  return v;
}

Result<DeletionMethod> request_deletion_code(const Client& c, std::string_view token) {
  auto v = post_deletion(c, token, "/api/account/delete/request", nlohmann::json::object());
  if (!v) return base::err(v.error());
  return deletion_method_from_json(*v);
}

// Only the status counts; the content of an accepted answer is ignored.
Result<void> verify_deletion_code(const Client& c, std::string_view token, std::string_view code) {
  auto v = post_deletion(c, token, "/api/account/delete/verify", {{"code", std::string(code)}});
  if (!v) return base::err(v.error());
  return base::ok();
}

Result<std::vector<DeletionSummaryRow>> delete_account(const Client& c, std::string_view token,
                                                       const DeletionConfirmation& confirmation) {
  auto r = account_call(c, "DELETE", "/api/account", token, delete_account_body(confirmation));
  if (!r) return base::err(r.error());
  auto v = json_or_null(r->body);
  // The status settles the matter before the body is read for rows, so an accepted deletion with
  // an unreadable body still succeeds and shows the general row.
  if (!is_success(r->status)) return base::err(deletion_refusal_message(r->status, v));
  return deletion_summary_from_json(v);
}

}  // namespace client::api
