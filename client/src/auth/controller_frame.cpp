// The frame's side of the sign-in controller: applying the workers' events to the fields the
// account screens read, and the rules that depend on the time. The requests are in
// controller.cpp.
#include "client/src/auth/controller.hpp"

#include <algorithm>
#include <chrono>

namespace client::auth {

namespace {

// Merges several lambdas into one visitor whose overloads are chosen by the event's type.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Lets `Overloaded{...}` deduce its base classes from the lambdas listed in the braces.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

// Applies one event to the fields. `std::visit` needs a handler for every alternative, so a new
// kind in AuthEvent won't compile until it gets one here. The handlers take the event by non-const
// reference so that they can move its strings and lists out.
void AuthController::apply(AuthEvent ev, DrainResult& out) {
  const Instant now = services_.now();
  std::visit(Overloaded{
                 [&](event::SignedIn& e) {
                   state = state::SignedIn{std::move(e.identity)};
                   // Of the handlers here, only this one and UsernameSet report a change to the
                   // caller of `drain`; the others just update fields.
                   out.changed = true;
                 },
                 [&](event::SignInFailed& e) { state = state::Failed{std::move(e.sentence)}; },
                 [&](event::VerificationRequired& e) {
                   // 60 is only the starting value; `tick` recomputes the countdown from the time
                   // stamped on the next line.
                   state = state::AwaitingVerification{std::move(e.email), 60};
                   verification_sent_at = now;
                 },
                 [&](event::VerificationResent&) { verification_sent_at = now; },
                 [&](event::ResetCodeSent& e) {
                   state = state::PasswordReset{std::move(e.email), std::nullopt, 60, false};
                   reset_code_sent_at = now;
                 },
                 [&](event::ResetCodeResent&) {
                   reset_code_sent_at = now;
                   // The answer may come after the user has left the reset form, so the error is
                   // cleared only if that form is still the current state.
                   if (auto* r = std::get_if<state::PasswordReset>(&state)) r->error.reset();
                 },
                 [&](event::ResetFailed& e) {
                   // A failure that arrives after the form was left is dropped rather than
                   // reopening it.
                   if (auto* r = std::get_if<state::PasswordReset>(&state)) {
                     r->error = std::move(e.sentence);
                     r->submitting = false;
                   }
                 },
                 [&](event::SignedOut&) { apply_signed_out(); },
                 [&](event::IdentityRefreshed& e) {
                   // A refresh started before a sign-out (or before another account signed in)
                   // answers for a session that is over; it must not bring that session back.
                   const auto* s = std::get_if<state::SignedIn>(&state);
                   // For example, a refresh sent with token A is dropped if the user has since
                   // signed in with token B, or is signed out.
                   if (!s || s->identity.token != e.for_token) return;
                   state = state::SignedIn{std::move(e.identity)};
                 },
                 [&](event::ProfileEditorOpened&) {
                   busy = false;
                   notice = "Your profile editor is open in your browser.";
                   notice_is_error = false;
                 },
                 [&](event::ProfileEditorFailed& e) {
                   busy = false;
                   notice = std::move(e.sentence);
                   notice_is_error = true;
                 },
                 [&](event::ProvidersLoaded& e) { providers = e.providers; },
                 [&](event::InvitationsLoaded& e) {
                   invitations = std::move(e.invitations);
                   // Counts even an empty list, so an answer can be told apart from no answer yet.
                   ++invitation_loads;
                 },
                 [&](event::InvitationWatchEnded&) {
                   // Records that the stream ended, then drops the watch so that
                   // `invitation_watch` no longer names a finished one.
                   invitation_stream_supported = false;
                   stop_watch();
                 },
                 [&](event::InvitesSent& e) { out.frame_events.emplace_back(std::move(e)); },
                 [&](event::RoomInvitationsLoaded& e) { out.frame_events.emplace_back(std::move(e)); },
                 [&](event::RoomAccessFailed& e) { out.frame_events.emplace_back(std::move(e)); },
                 [&](event::WorkshopsLoaded& e) {
                   hosting_workshops = std::move(e.workshops);
                   ++workshops_answers;
                 },
                 [&](event::RecentRoomsLoaded& e) {
                   recent_rooms = std::move(e.rooms);
                   ++recent_rooms_loads;
                 },
                 [&](event::RecentRoomsUnsupported&) { server_syncs_rooms = false; },
                 [&](event::DeletionCodeRequested& e) {
                   busy = false;
                   notice.reset();
                   // Only the by-code method stamps the time; any other leaves
                   // `deletion_code_sent_at` as it was.
                   if (std::holds_alternative<api::DeletionByCode>(e.method)) deletion_code_sent_at = now;
                   deletion_method = std::move(e.method);
                 },
                 [&](event::DeletionCodeVerified&) {
                   busy = false;
                   notice.reset();
                   deletion_verified = true;
                 },
                 [&](event::AccountDeleted& e) {
                   busy = false;
                   notice.reset();
                   deletion_summary = std::move(e.summary);
                   // `state` isn't touched here: the user still counts as signed in until
                   // `sign_out` or a SignedOut event, and `sign_out` also resets this flag and the
                   // summary.
                   account_deleted = true;
                 },
                 [&](event::UsernameSet& e) {
                   username_busy = false;
                   username_error.reset();
                   // If the session ended in the meantime there is no identity to update, but the
                   // busy flag and the error above are cleared all the same.
                   if (auto* s = std::get_if<state::SignedIn>(&state)) {
                     s->identity.username = std::move(e.username);
                     s->identity.needs_username = false;
                   }
                   out.changed = true;
                 },
                 [&](event::UsernameFailed& e) {
                   username_busy = false;
                   username_error = std::move(e.sentence);
                 },
                 [&](event::AccountActionFailed& e) {
                   busy = false;
                   notice = std::move(e.sentence);
                   notice_is_error = true;
                 },
                 [&](event::RoomLibraryLoaded& e) { adopt_room_library(e.seq, std::move(e.outcome)); },
                 [&](event::RoomInfoSaved& e) { adopt_room_info(e.room_code, std::move(e.outcome)); },
             },
             ev);
}

// Takes events without waiting until the channel is empty, so those that arrive during the loop
// are applied in the same frame, in arrival order.
DrainResult AuthController::drain() {
  DrainResult out;
  while (true) {
    auto received = events_rx_.try_recv();
    if (!received) break;
    apply(std::move(*received), out);
  }
  return out;
}

LatePass AuthController::take_late_events() {
  DrainResult applied;
  // Events for the next frame wait here until the loop ends. Sent back at once, they would be
  // received again by the same loop, which would then never find the channel empty.
  std::vector<AuthEvent> aside;
  while (true) {
    auto received = events_rx_.try_recv();
    if (!received) break;
    AuthEvent ev = std::move(*received);
    // None of these six kinds sets `changed`, which is why `applied.changed` can be ignored below.
    // A kind that sets it would lose that signal if it were added to this list.
    const bool taken_here = std::holds_alternative<event::InvitationsLoaded>(ev) ||
                            std::holds_alternative<event::WorkshopsLoaded>(ev) ||
                            std::holds_alternative<event::RecentRoomsLoaded>(ev) ||
                            std::holds_alternative<event::InvitesSent>(ev) ||
                            std::holds_alternative<event::RoomInvitationsLoaded>(ev) ||
                            std::holds_alternative<event::RoomAccessFailed>(ev);
    if (taken_here)
      apply(std::move(ev), applied);
    else
      aside.push_back(std::move(ev));
  }
  LatePass out;
  out.frame_events = std::move(applied.frame_events);
  // If UsernameSet, InvitationsLoaded and SignedOut arrive, the invitations are applied now, the
  // other two go back in that order, and `sent_back` is 2 if both sends succeed.
  for (AuthEvent& ev : aside)
    if (events_tx_.send(std::move(ev))) ++out.sent_back;
  return out;
}

void AuthController::tick() {
  const Instant now = services_.now();
  if (const auto* s = std::get_if<state::SigningIn>(&state)) {
    // The limit is inclusive: at exactly 300 s the sign-in fails. The assignment below destroys
    // what `s` points to, so `s` must not be used after it.
    if (now - s->started >= std::chrono::seconds(300)) {
      state = state::Failed{"That took too long. Try signing in again."};
      return;
    }
  }
  // Whole seconds left of the 60 s wait, or 0 if nothing was sent. At 12.9 s the elapsed time is
  // cut to 12, which leaves 48; from 60 s on the result is 0.
  auto remaining = [&](const std::optional<Instant>& sent) -> std::uint64_t {
    if (!sent) return 0;
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(now - *sent).count();
    // The clamp treats a send time later than `now` as zero seconds elapsed, so the result never
    // exceeds 60 and the unsigned cast never sees a negative number.
    return secs >= 60 ? 0 : static_cast<std::uint64_t>(60 - std::max<std::int64_t>(secs, 0));
  };
  // Only the form on screen has its countdown rewritten, each from its own send time, so a resend
  // on one doesn't restart the other.
  if (auto* a = std::get_if<state::AwaitingVerification>(&state)) {
    a->resend_after_secs = remaining(verification_sent_at);
  } else if (auto* r = std::get_if<state::PasswordReset>(&state)) {
    r->resend_after_secs = remaining(reset_code_sent_at);
  }
}

}  // namespace client::auth
