/*
 * Keeps one background worker reading the invitation stream for the current token.
 * start_invitation_watch replaces a watch held for another token, then spawns a worker that shares
 * a stop flag with the controller. The worker loops in run_invitation_watch and sends each list it
 * receives through the event channel. The loop's exit value decides whether a last event follows.
 */
#include "client/src/auth/invitation_watch.hpp"

#include <limits>
#include <thread>

#include "client/src/auth/controller.hpp"

namespace client::auth {

WatchExit run_invitation_watch(const std::atomic<bool>& stop, const std::function<api::StreamEnd()>& connect,
                               const std::function<void(std::chrono::milliseconds)>& sleep, std::mt19937_64& rng) {
  // Counts failures in a row: three failures give 1, 2 and 3, and a normally closed connection
  // sets it back to 0.
  std::uint32_t attempt = 0;
  while (!stop.load()) {
    api::StreamEnd end = connect();
    switch (end.kind) {
      case api::StreamEnd::Kind::Closed: attempt = 0; break;
      case api::StreamEnd::Kind::Unauthorized: return WatchExit::Unauthorized;
      case api::StreamEnd::Kind::NotOffered: return WatchExit::NotOffered;
      case api::StreamEnd::Kind::Failed:
        // Held at the maximum, since wrapping round to 0 would bring the delay back to its
        // shortest.
        if (attempt < std::numeric_limits<std::uint32_t>::max()) ++attempt;
        break;
    }
    // Checked again so that a stop during the connection does not wait out a back-off first.
    if (stop.load()) break;
    sleep(api::next_backoff(attempt, rng));
  }
  return WatchExit::Stopped;
}

void AuthController::start_invitation_watch(Repaint repaint) {
  if (!invitation_stream_supported) return;
  auto t = token();
  if (!t) {
    stop_watch();
    return;
  }
  // A watch for the same token is left running, so repeated calls open no second stream.
  if (invitation_watch && invitation_watch->token == *t) return;
  stop_watch();
  // Shared by the controller and the worker, so the flag lives as long as either needs it.
  auto stop = std::make_shared<std::atomic<bool>>(false);
  invitation_watch = InvitationWatch{*t, stop};
  try {
    workers_->spawn([token = *t, stop, tx = events_tx_, repaint, http = services_.http, sleep = services_.sleep] {
      api::Client c = api::stream_client(http);
      std::mt19937_64 rng(std::random_device{}());
      auto deliver = [&](std::vector<PendingInvitation> list) {
        tx.send(event::InvitationsLoaded{std::move(list)});
        repaint.request_repaint();
      };
      WatchExit exit = run_invitation_watch(
          *stop, [&] { return api::stream_invitations(c, token, *stop, deliver); },
          [&](std::chrono::milliseconds d) { sleep(d, *stop); }, rng);
      if (exit == WatchExit::Unauthorized) tx.send(event::SignedOut{});
      if (exit == WatchExit::NotOffered) tx.send(event::InvitationWatchEnded{});
      // A watch that was stopped on purpose sends no event and asks for no repaint.
      if (exit != WatchExit::Stopped) repaint.request_repaint();
    });
  } catch (const std::system_error&) {
    // With no worker started, the record is removed; otherwise the same-token check would block
    // the next attempt.
    invitation_watch.reset();
  }
}

}  // namespace client::auth
