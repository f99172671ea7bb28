/*
 * Answers who is signed in, restores a session at start and clears the account's fields when one
 * ends. The sign-in lives in `state`: `identity` reads it and `token` builds on that, so `state`
 * has to be set before a request that needs a token. `refresh` hands its call to a worker through
 * `spawn`, and the answer changes the fields only once `drain` applies its event.
 */
#include "client/src/auth/controller.hpp"

#include <cstdlib>

#include <fmt/format.h>

#include "base/src/diag.hpp"
#include "base/src/utf8.hpp"

namespace client::auth {

base::Sender<AuthEvent> AuthController::sender() const { return events_tx_; }

api::Client AuthController::api_client() const { return api::client(services_.http); }

// The pointer leads into `state`, so it dangles once another sign-in state is assigned; `token`
// returns a copy instead.
const Identity* AuthController::identity() const {
  if (const auto* s = std::get_if<state::SignedIn>(&state)) return &s->identity;
  return nullptr;
}

std::optional<std::string> AuthController::token() const {
  if (const auto* id = identity()) return id->token;
  return std::nullopt;
}

// --- the watch and the signed-out state ------------------------------------------------------

AuthController::~AuthController() {
  // Moving from an optional leaves it engaged with an emptied flag pointer, so `halt` on a
  // moved-from controller would dereference null; the null `workers_` rules that out.
  if (workers_) stop_watch();
}

void AuthController::stop_watch() {
  if (invitation_watch) {
    invitation_watch->halt();
    invitation_watch.reset();
  }
}

// Runs when a SignedOut event is applied. `sign_out` has by then cleared most of these fields
// itself, but it leaves `room_library` to this step.
void AuthController::apply_signed_out() {
  state = state::SignedOut{};
  invitations.clear();
  recent_rooms = std::vector<api::RemoteRecentRoom>{};
  recent_rooms_synced = false;
  room_library = api::RoomLibrary{};
  stop_watch();
}

// --- session ---------------------------------------------------------------------------------

void AuthController::restore_session(std::unique_ptr<credentials::CredentialStore>& store, const Repaint& repaint,
                                     bool dev_persona_allowed) {
  fetch_providers(repaint);
  // An account already signed in when the account starts (set by the test driver) is kept: the
  // stored session, which knows no name, would take its place.
  if (signed_in()) return;
  if (!dev_persona_allowed) {
    // The seeded persona exists only on test servers; the real service is never asked for it.
    if (const char* raw = std::getenv("ZORV_DEV_PERSONA"); raw && !api::trim_unicode(std::string(raw)).empty())
      base::diag_line("[auth] ZORV_DEV_PERSONA is ignored: test servers are not in use", base::DiagStream::Err);
  } else {
    if (const char* raw = std::getenv("ZORV_DEV_PERSONA")) {
      std::string value(raw);
      std::string persona = api::trim_unicode(value);
      // The value is trimmed first: "  ana " signs in as "ana", while a blank or invalid UTF-8
      // value falls through to the stored session.
      if (base::utf8_valid(value) && !persona.empty()) {
        base::diag_line(fmt::format("[auth] ZORV_DEV_PERSONA={} — signing in as a seeded dev account", persona),
                        base::DiagStream::Err);
        store = std::make_unique<credentials::MemoryStore>();
        begin_dev_sign_in(persona, repaint);
        return;
      }
    }
  }
  auto stored = store->load();
  if (!stored) return;
  Identity id;
  id.token = stored->token;
  id.email = stored->email;
  // Must come before the requests below: `refresh` and `refresh_invitations` return without doing
  // anything while there is no token.
  state = state::SignedIn{std::move(id)};
  refresh(repaint);
  refresh_invitations(repaint);
  start_invitation_watch(repaint);
}

void AuthController::refresh(Repaint repaint) {
  auto t = token();
  if (!t) return;
  spawn(
      repaint,
      [token = *t](const api::Client& c) -> std::vector<AuthEvent> {
        auto id = api::fetch_identity(c, token);
        if (id) return one_event(event::IdentityRefreshed{std::move(*id), token});
        // Only this answer ends the session. Any other failure, such as a lost connection, gives
        // no event and no repaint, so the restored identity stays.
        if (id.error() == api::kSignedOut) return one_event(event::SignedOut{});
        return {};
      },
      false);
}

}  // namespace client::auth
