/*
 * Asks the account server over HTTP and turns its JSON answers into identities, sign-in outcomes,
 * invitations or error sentences. Nothing is kept between calls: the client and any token come in
 * as arguments, and a new session goes back inside the returned Identity for the caller to hold.
 * The e-mail sign-ins take two round trips, a POST that yields a session id and then an account
 * read with that id as the token, while the dev login and the desktop exchange find the whole
 * identity in one answer. Failures travel as error text, except for the provider list, which falls
 * back to defaults.
 */
#include "client/src/api/account.hpp"

#include <fmt/format.h>

#include "base/src/percent.hpp"
#include "client/src/api/json_document.hpp"

namespace client::api {

namespace {

constexpr std::string_view kSignInService = "Could not reach the sign-in service: ";

// A body of nothing but whitespace counts as no message, so callers put their own sentence in its
// place.
bool blank(std::string_view s) { return trim_ascii(s).empty(); }

// A sign-in that holds a fresh session but whose account read says "signed_out" must not show
// that code as its failure.
std::string sign_in_sentence(const std::string& e) {
  // Works by comparing the whole text with kSignedOut, so fetch_identity must return that code
  // bare, with no prefix. Other errors are already sentences and pass through.
  if (e == kSignedOut) return "The service did not accept the new session. Try signing in again.";
  return e;
}

// The session rule of the e-mail calls: "session_id" read as a token, then the account.
Result<Identity> session_from(const Client& c, const nlohmann::json& answer, std::string_view missing_sentence) {
  // The POST's answer is used for its session id alone; name, email and the rest come from the
  // account read that follows. A failure there fails the sign-in, although the server has already
  // issued the session.
  auto token = string_member(answer, "session_id");
  if (!token) return base::err(std::string(missing_sentence));
  auto id = fetch_identity(c, *token);
  if (!id) return base::err(sign_in_sentence(id.error()));
  return id;
}

// Fails only when the call itself fails, with the service prefix before the reason. A refusal by
// the server comes back as a normal response, so each caller has to check the status before it
// parses the body.
Result<HttpResponse> post_sign_in(const Client& c, std::string_view path,
                                  std::initializer_list<std::pair<std::string_view, std::string_view>> body) {
  auto r = c.call("POST", path, std::nullopt, compact_text_object(body));
  if (!r) return base::err(fmt::format("{}{}", kSignInService, r.error()));
  return r;
}

}  // namespace

// Takes the first of username, trimmed display name and the email's part before "@" that is not
// empty. A display name of spaces is passed over. Without an "@", find gives npos and substr keeps
// the whole text; an email that is empty or begins with "@" ends as "Anonymous".
std::string Identity::roster_name() const {
  if (!username.empty()) return username;
  if (display_name) {
    std::string d = trim_unicode(*display_name);
    if (!d.empty()) return d;
  }
  std::string local = email.substr(0, email.find('@'));
  return local.empty() ? std::string("Anonymous") : local;
}

// The answer's own token wins, and the fallback is used only when the answer has none. An identity
// without a token is refused, so callers can rely on a non-empty one; other missing members just
// get defaults.
std::optional<Identity> identity_from_json(const nlohmann::json& answer,
                                           std::optional<std::string_view> fallback_token) {
  Identity id;
  if (auto t = string_member(answer, "token")) {
    id.token = *t;
  } else if (fallback_token) {
    id.token = std::string(*fallback_token);
  }
  if (id.token.empty()) return std::nullopt;
  id.email = string_member(answer, "email").value_or("");
  // An empty name is stored as no name, so a display name that is set has at least one character,
  // though perhaps only spaces.
  if (auto d = string_member(answer, "display_name"); d && !d->empty()) id.display_name = *d;
  id.username = string_member(answer, "username").value_or("");
  id.needs_username = bool_member(answer, "needs_username").value_or(false);
  return id;
}

Result<Identity> fetch_identity(const Client& c, std::string_view token) {
  auto r = c.call("GET", "/api/user/me", token);
  if (!r) return base::err(fmt::format("Could not reach the account service: {}", r.error()));
  auto v = parse_json_document(r->body);
  if (!v) return base::err(v.error());
  // A missing member compares unequal to true, so it ends as signed out just as an explicit false
  // does.
  if (bool_member(**v, "authenticated") == true) {
    // The token just sent is the fallback, so the answer need not repeat it.
    auto id = identity_from_json(**v, token);
    if (!id) return base::err("Malformed account response.");
    return *id;
  }
  return base::err(std::string(kSignedOut));
}

Result<Identity> dev_persona_login(const Client& c, std::string_view persona) {
  // Encoding keeps the persona a single query value: "a&b" goes out as "a%26b" instead of starting
  // a second parameter.
  auto r = c.call("GET", "/api/auth/dev?persona=" + base::percent_encode_unreserved(persona), std::nullopt);
  if (!r) return base::err(fmt::format("Could not reach the dev login: {}", r.error()));
  if (!is_success(r->status))
    return base::err(
        fmt::format("Dev login refused ({}). Is ALLOW_DEV_LOGIN set on auth_server?", status_text(r->status)));
  auto v = parse_json_document(r->body);
  if (!v) return base::err(v.error());
  auto id = identity_from_json(**v, std::nullopt);
  if (!id) return base::err("Dev login returned no session.");
  return *id;
}

Result<Identity> exchange(const Client& c, std::string_view code, std::string_view verifier) {
  auto r = post_sign_in(c, "/api/auth/desktop/exchange", {{"code", code}, {"verifier", verifier}});
  if (!r) return base::err(r.error());
  if (!is_success(r->status)) return base::err("Sign-in could not be completed.");
  auto v = parse_json_document(r->body);
  if (!v) return base::err(v.error());
  // No token was sent, so there is no fallback: an answer without one is a failed sign-in.
  auto id = identity_from_json(**v, std::nullopt);
  if (!id) return base::err("Sign-in returned no session.");
  return *id;
}

Result<EmailOutcome> email_login(const Client& c, std::string_view email, std::string_view password) {
  auto r = post_sign_in(c, "/api/auth/email/login", {{"email", email}, {"password", password}});
  if (!r) return base::err(r.error());
  if (!is_success(r->status)) {
    // Looked for anywhere in the body, so the code is found bare or wrapped in JSON. It has to
    // come before the blank test, which would otherwise return the raw code as the error. Waiting
    // for verification is a successful outcome here, not an error.
    if (r->body.find("email_not_verified") != std::string::npos)
      return EmailOutcome(VerificationRequired{std::string(email)});
    if (!blank(r->body)) return base::err(r->body);
    return base::err("Invalid credentials.");
  }
  auto v = parse_json_document(r->body);
  if (!v) return base::err(v.error());
  auto id = session_from(c, **v, "Sign-in returned no session.");
  if (!id) return base::err(id.error());
  return EmailOutcome(std::move(*id));
}

Result<EmailOutcome> email_signup(const Client& c, std::string_view email, std::string_view username,
                                  std::string_view password, std::string_view confirmation) {
  auto r = post_sign_in(
      c, "/api/auth/email/signup",
      {{"email", email}, {"password", password}, {"password_confirmation", confirmation}, {"username", username}});
  if (!r) return base::err(r.error());
  if (!is_success(r->status)) return base::err(r->body);
  auto v = parse_json_document(r->body);
  if (!v) return base::err(v.error());
  // Tested before the session is read, because an answer that asks for verification need not hold
  // a session id. The address the server names is preferred to the one typed.
  if (bool_member(**v, "verification_required") == true)
    return EmailOutcome(VerificationRequired{string_member(**v, "email").value_or(std::string(email))});
  auto id = session_from(c, **v, "Sign-up returned no session.");
  if (!id) return base::err(id.error());
  return EmailOutcome(std::move(*id));
}

Result<Identity> verify_email_code(const Client& c, std::string_view email, std::string_view code) {
  auto r = post_sign_in(c, "/api/auth/email/verify", {{"code", code}, {"email", email}});
  if (!r) return base::err(r.error());
  if (!is_success(r->status)) {
    // Trimmed so that a code followed by a newline still equals the plain text compared below.
    std::string_view body = trim_ascii(r->body);
    if (body == "too_many_attempts") return base::err("Too many attempts on that code. Send yourself a new one.");
    if (body == "verification_expired") return base::err("That code has expired. Send yourself a new one.");
    return base::err("That code is not right. Check the email and try again.");
  }
  auto v = parse_json_document(r->body);
  if (!v) return base::err(v.error());
  return session_from(c, **v, "Verification returned no session.");
}

Result<void> resend_verification(const Client& c, std::string_view email) {
  auto r = post_sign_in(c, "/api/auth/email/resend", {{"email", email}});
  if (!r) return base::err(r.error());
  // A refusal is not "sent": the user would wait for a code that never comes.
  if (!is_success(r->status)) {
    if (!blank(r->body)) return base::err(r->body);
    return base::err("Could not send a new code. Try again shortly.");
  }
  return base::ok();
}

Result<void> request_forgot_password(const Client& c, std::string_view email) {
  auto r = post_sign_in(c, "/api/auth/email/forgot-password", {{"email", email}});
  if (!r) return base::err(r.error());
  if (is_success(r->status)) return base::ok();
  if (!blank(r->body)) return base::err(r->body);
  return base::err("Could not send recovery instructions. Try again shortly.");
}

// Known codes become sentences and other text is shown trimmed: "reset_expired" with a trailing
// newline gives the expiry sentence, while "Password too short" stays as it is.
std::string reset_refusal_message(std::string_view body) {
  std::string_view t = trim_ascii(body);
  if (t.empty()) return "Could not reset your password. Please try again.";
  if (t == "invalid_code") return "That code is not right. Check the email and try again.";
  if (t == "reset_expired") return "That code has expired. Send yourself a new one.";
  if (t == "too_many_attempts") return "Too many attempts on that code. Send yourself a new one.";
  return std::string(t);
}

Result<Identity> reset_password_with_code(const Client& c, std::string_view email, std::string_view code,
                                          std::string_view new_password, std::string_view confirmation) {
  auto r = post_sign_in(
      c, "/api/auth/email/reset-password/code",
      {{"code", code}, {"email", email}, {"new_password", new_password}, {"new_password_confirmation", confirmation}});
  if (!r) return base::err(r.error());
  if (!is_success(r->status)) return base::err(reset_refusal_message(r->body));
  auto v = parse_json_document(r->body);
  if (!v) return base::err(v.error());
  // A successful reset also signs the user in, with the session id from the same answer.
  return session_from(c, **v, "The reset returned no session.");
}

// Never reports an error: on a failed call, a refusal or unreadable JSON the caller gets Providers
// as default-constructed.
Providers fetch_providers(const Client& c) {
  Providers p;
  auto r = c.call("GET", "/api/auth/providers", std::nullopt);
  if (!r || !is_success(r->status)) return p;
  auto v = parse_json_document(r->body);
  if (!v) return p;
  // Each missing member has its own default, so {"google": false} gives email on, google off and
  // apple_web off.
  p.email = bool_member(**v, "email").value_or(true);
  p.google = bool_member(**v, "google").value_or(true);
  p.apple_web = bool_member(**v, "apple_web").value_or(false);
  return p;
}

// Meant for a refused deletion only: a success status such as 200 would reach the default and read
// as a failure.
std::string delete_account_result(std::uint16_t status) {
  switch (status) {
    case 400: return "That address does not match this account.";
    case 401: return "Sign in again before deleting your account.";
    case 404: return "This server is out of date and cannot manage accounts yet. Nothing was changed.";
    default: return "Could not delete your account.";
  }
}

std::optional<PendingInvitation> invitation_from_json(const nlohmann::json& v) {
  auto id = i64_member(v, "id");
  auto code = string_member(v, "room_code");
  // The id and the room code are required. A missing or empty room name stays unset, and a missing
  // sender becomes "Someone".
  if (!id || !code) return std::nullopt;
  PendingInvitation inv;
  inv.id = *id;
  inv.room_code = *code;
  if (auto name = string_member(v, "room_name"); name && !name->empty()) inv.room_name = *name;
  inv.from = string_member(v, "from").value_or("Someone");
  return inv;
}

// An unusable entry is dropped without failing the rest: three entries, one lacking its room code,
// give two invitations. A missing array gives an empty list, the same as having no invitations.
std::vector<PendingInvitation> invitations_of(const nlohmann::json& answer) {
  std::vector<PendingInvitation> out;
  if (const auto* list = array_member(answer, "invitations"))
    for_each_element(*list, [&](const nlohmann::json& e) {
      if (auto inv = invitation_from_json(e)) out.push_back(std::move(*inv));
    });
  return out;
}

Result<std::vector<PendingInvitation>> fetch_invitations(const Client& c, std::string_view token) {
  auto r = c.call("GET", "/api/invitations", token);
  if (!r) return base::err(r.error());
  if (!is_success(r->status)) return base::err(fmt::format("invitations: HTTP {}", status_text(r->status)));
  auto v = parse_json_document(r->body);
  if (!v) return base::err(v.error());
  return invitations_of(**v);
}

}  // namespace client::api
