// The lists of events that the workers hand to the controller's channel, one function for each
// kind of event.
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "client/src/auth/controller.hpp"

namespace client::auth {

namespace {

// The event is moved in with push_back because a braced initializer list would copy it, along with
// any lists it carries.
std::vector<AuthEvent> list_of(AuthEvent e) {
  std::vector<AuthEvent> out;
  out.push_back(std::move(e));
  return out;
}

}  // namespace

// The body is visible only in this source file, so each event type used elsewhere needs an
// explicit instantiation below. A new kind of event without its line compiles at the call but
// fails to link.
template <class E>
std::vector<AuthEvent> one_event(E e) {
  // Naming the type selects exactly that alternative of the variant, with no search for a fitting
  // conversion.
  return list_of(AuthEvent(std::in_place_type<E>, std::move(e)));
}
template std::vector<AuthEvent> one_event(event::SignedIn);
template std::vector<AuthEvent> one_event(event::SignInFailed);
template std::vector<AuthEvent> one_event(event::VerificationRequired);
template std::vector<AuthEvent> one_event(event::VerificationResent);
template std::vector<AuthEvent> one_event(event::ResetCodeSent);
template std::vector<AuthEvent> one_event(event::ResetCodeResent);
template std::vector<AuthEvent> one_event(event::ResetFailed);
template std::vector<AuthEvent> one_event(event::SignedOut);
template std::vector<AuthEvent> one_event(event::IdentityRefreshed);
template std::vector<AuthEvent> one_event(event::ProfileEditorOpened);
template std::vector<AuthEvent> one_event(event::ProfileEditorFailed);
template std::vector<AuthEvent> one_event(event::ProvidersLoaded);
template std::vector<AuthEvent> one_event(event::InvitationsLoaded);
template std::vector<AuthEvent> one_event(event::InvitationWatchEnded);
template std::vector<AuthEvent> one_event(event::InvitesSent);
template std::vector<AuthEvent> one_event(event::RoomInvitationsLoaded);
template std::vector<AuthEvent> one_event(event::WorkshopsLoaded);
template std::vector<AuthEvent> one_event(event::RecentRoomsLoaded);
template std::vector<AuthEvent> one_event(event::RecentRoomsUnsupported);
template std::vector<AuthEvent> one_event(event::RoomAccessFailed);
template std::vector<AuthEvent> one_event(event::DeletionCodeRequested);
template std::vector<AuthEvent> one_event(event::DeletionCodeVerified);
template std::vector<AuthEvent> one_event(event::AccountDeleted);
template std::vector<AuthEvent> one_event(event::UsernameSet);
template std::vector<AuthEvent> one_event(event::UsernameFailed);
template std::vector<AuthEvent> one_event(event::AccountActionFailed);
template std::vector<AuthEvent> one_event(event::RoomLibraryLoaded);
template std::vector<AuthEvent> one_event(event::RoomInfoSaved);

// The first event stands before the second in the list, so a receiver that goes through it in
// order sees them in the order given.
template <class A, class B>
std::vector<AuthEvent> two_events(A first, B second) {
  std::vector<AuthEvent> out = list_of(AuthEvent(std::in_place_type<A>, std::move(first)));
  out.push_back(AuthEvent(std::in_place_type<B>, std::move(second)));
  return out;
}
// The only pair in use, from invite_many; another pair needs its own line here.
template std::vector<AuthEvent> two_events(event::InvitesSent, event::RoomInvitationsLoaded);

// For events whose kind is known only at run time: make is called at once with the token and
// decides the alternative itself. It must hold a function, since calling an empty std::function
// throws.
std::vector<AuthEvent> one_event_made(const std::function<AuthEvent(const std::string& token)>& make,
                                      const std::string& token) {
  return list_of(make(token));
}

}  // namespace client::auth
