#pragma once
// The account calls: sign-in by browser code exchange, by e-mail and password, sign-up,
// verification and password reset, reading the account behind a session, the offered
// providers, the developer persona sign-in, and the invitations waiting for the user.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "client/src/api/conventions.hpp"
#include "client/src/api/identity.hpp"

namespace client::api {

// The text by which the account read says the session is over.
inline constexpr std::string_view kSignedOut = "signed_out";

// An account answer to an identity; nothing without a non-empty token (the answer's "token",
// else the fallback).
std::optional<Identity> identity_from_json(const nlohmann::json& answer,
                                           std::optional<std::string_view> fallback_token);

// GET /api/user/me with the token; "signed_out" when the service says the session is over.
Result<Identity> fetch_identity(const Client& c, std::string_view token);
// GET /api/auth/dev?persona=<persona, percent-encoded>.
Result<Identity> dev_persona_login(const Client& c, std::string_view persona);
// POST /api/auth/desktop/exchange {"code","verifier"}.
Result<Identity> exchange(const Client& c, std::string_view code, std::string_view verifier);

// What an e-mail sign-in or sign-up gives besides a sentence.
struct VerificationRequired {
  std::string email;
  bool operator==(const VerificationRequired&) const = default;
};
using EmailOutcome = std::variant<Identity, VerificationRequired>;

Result<EmailOutcome> email_login(const Client& c, std::string_view email, std::string_view password);
Result<EmailOutcome> email_signup(const Client& c, std::string_view email, std::string_view username,
                                  std::string_view password, std::string_view confirmation);
Result<Identity> verify_email_code(const Client& c, std::string_view email, std::string_view code);
Result<void> resend_verification(const Client& c, std::string_view email);
Result<void> request_forgot_password(const Client& c, std::string_view email);
Result<Identity> reset_password_with_code(const Client& c, std::string_view email, std::string_view code,
                                          std::string_view new_password, std::string_view confirmation);
std::string reset_refusal_message(std::string_view body);

struct Providers {
  bool email = true;
  bool google = true;
  bool apple_web = false;
  bool operator==(const Providers&) const = default;
};
// GET /api/auth/providers; the defaults whenever the answer is missing or unusable.
Providers fetch_providers(const Client& c);

// The sentence for a refused account deletion's status.
std::string delete_account_result(std::uint16_t status);

// An invitation waiting for the signed-in user.
struct PendingInvitation {
  std::int64_t id = 0;
  std::string room_code;
  std::optional<std::string> room_name;
  std::string from;
  bool operator==(const PendingInvitation&) const = default;
};
std::optional<PendingInvitation> invitation_from_json(const nlohmann::json& v);
// The elements of an answer's "invitations" that read (an empty list when it is no array).
std::vector<PendingInvitation> invitations_of(const nlohmann::json& answer);
// GET /api/invitations.
Result<std::vector<PendingInvitation>> fetch_invitations(const Client& c, std::string_view token);
// Accepting answers the room's code to join; declining answers nothing.
Result<std::string> accept_invitation(const Client& c, std::string_view token, std::int64_t id);
Result<void> decline_invitation(const Client& c, std::string_view token, std::int64_t id);

}  // namespace client::api
