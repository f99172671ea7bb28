// The controller's account operations: the user name, deleting the account, the profile editor
// and the invitations waiting for the user.
#include <fmt/format.h>

#include "client/src/api/deletion.hpp"
#include "client/src/auth/controller.hpp"

namespace client::auth {

// `username_busy` is raised only once a token is known, since a call without one starts no worker
// whose answer could lower it. UsernameSet and UsernameFailed both lower it in `apply`.
void AuthController::set_username(std::string name, Repaint repaint) {
  auto t = token();
  if (!t) return;
  username_busy = true;
  username_error.reset();
  spawn(repaint, [token = *t, name = std::move(name)](const api::Client& c) -> std::vector<AuthEvent> {
    auto kept = api::set_username(c, token, name);
    if (!kept) return one_event(event::UsernameFailed{kept.error()});
    // The name passed on is the one the service answered with, which may differ from what was
    // typed.
    return one_event(event::UsernameSet{std::move(*kept)});
  });
}

// Asking for the code, verifying it and deleting the account follow one pattern: raise `busy`,
// drop the old notice, and let the answer's event lower `busy`. All three report failure as
// AccountActionFailed, whose sentence becomes the notice.
void AuthController::request_deletion_code(Repaint repaint) {
  auto t = token();
  if (!t) return;
  busy = true;
  notice.reset();
  spawn(repaint, [token = *t](const api::Client& c) -> std::vector<AuthEvent> {
    auto m = api::request_deletion_code(c, token);
    if (!m) return one_event(event::AccountActionFailed{m.error()});
    return one_event(event::DeletionCodeRequested{std::move(*m)});
  });
}

void AuthController::verify_deletion_code(std::string code, Repaint repaint) {
  auto t = token();
  if (!t) return;
  busy = true;
  notice.reset();
  spawn(repaint, [token = *t, code = std::move(code)](const api::Client& c) -> std::vector<AuthEvent> {
    auto r = api::verify_deletion_code(c, token, code);
    if (!r) return one_event(event::AccountActionFailed{r.error()});
    return one_event(event::DeletionCodeVerified{});
  });
}

void AuthController::delete_account(api::DeletionConfirmation confirmation, Repaint repaint) {
  auto t = token();
  if (!t) return;
  busy = true;
  notice.reset();
  spawn(repaint, [token = *t, confirmation = std::move(confirmation)](const api::Client& c) -> std::vector<AuthEvent> {
    auto rows = api::delete_account(c, token, confirmation);
    if (!rows) return one_event(event::AccountActionFailed{rows.error()});
    return one_event(event::AccountDeleted{std::move(*rows)});
  });
}

void AuthController::open_profile_editor(Repaint repaint) {
  auto t = token();
  if (!t) return;
  busy = true;
  notice.reset();
  // The worker gets its own copy of the opener, so it never reads the controller's field from
  // another thread, and replacing that field affects only later calls.
  spawn(repaint, [token = *t, opener = profile_editor_opener](const api::Client&) -> std::vector<AuthEvent> {
    return one_event_made(opener, token);
  });
}

void AuthController::refresh_invitations(Repaint repaint) {
  auto t = token();
  if (!t) return;
  spawn(
      repaint,
      [token = *t](const api::Client& c) -> std::vector<AuthEvent> {
        auto list = api::fetch_invitations(c, token);
        // A failed fetch sends nothing, so the list on screen stays as it was; an empty list from
        // the service does replace it.
        if (!list) return {};
        return one_event(event::InvitationsLoaded{std::move(*list)});
      },
      false);
}

// Unlike the requests above, this one calls the service on the caller's thread and blocks until
// the answer, so it can edit `invitations` directly, without an event.
Result<std::string> AuthController::accept_invitation(std::int64_t id) {
  auto t = token();
  if (!t) return base::err("Sign in to accept invitations.");
  auto code = api::accept_invitation(api_client(), *t, id);
  // The entry goes only on success: after a failure it stays listed and can be accepted again.
  if (code) std::erase_if(invitations, [&](const PendingInvitation& i) { return i.id == id; });
  return code;
}

Result<void> AuthController::decline_invitation(std::int64_t id) {
  // Without a token no call is made and this success is returned, though the entry is still
  // removed below.
  Result<void> r = base::ok();
  if (auto t = token()) r = api::decline_invitation(api_client(), *t, id);
  // The entry leaves at once whatever the answer; the next list from the service decides.
  std::erase_if(invitations, [&](const PendingInvitation& i) { return i.id == id; });
  return r;
}

}  // namespace client::auth
