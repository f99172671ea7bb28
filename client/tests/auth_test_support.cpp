/*
 * Lets a test play the worker by putting a ready-made event on the controller's channel, with the
 * template's body kept here so that a kind of event missing from the list below fails when the
 * test is linked.
 */
#include "client/tests/auth_test_support.hpp"

namespace client::auth::testing {

template <class Event>
bool send_event(AuthController& c, Event e) {
  // Sending only queues the event; the test still has to drain the controller to see its effect.
  return c.sender().send(AuthEvent(std::move(e)));
}

// The kinds of event the tests send (a test sending another kind adds it here).
template bool send_event(AuthController&, event::IdentityRefreshed);
template bool send_event(AuthController&, event::InvitationsLoaded);
template bool send_event(AuthController&, event::InvitesSent);
template bool send_event(AuthController&, event::RecentRoomsLoaded);
template bool send_event(AuthController&, event::RecentRoomsUnsupported);
template bool send_event(AuthController&, event::ResetFailed);
template bool send_event(AuthController&, event::RoomAccessFailed);
template bool send_event(AuthController&, event::SignedIn);
template bool send_event(AuthController&, event::SignedOut);
template bool send_event(AuthController&, event::UsernameSet);
template bool send_event(AuthController&, event::VerificationRequired);
template bool send_event(AuthController&, event::WorkshopsLoaded);

}  // namespace client::auth::testing
