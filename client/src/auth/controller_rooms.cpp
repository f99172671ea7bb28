// The controller's room operations: recent rooms, the room library and a room's information,
// room deletion, hosted workshops and the invitations of a room.
#include "client/src/api/rooms.hpp"
#include "client/src/auth/controller.hpp"

namespace client::auth {

namespace {

using RoomsResult = Result<std::vector<api::RemoteRecentRoom>>;

// The three outcomes of every recent-room request: a list, "does not sync", or nothing at all.
std::vector<AuthEvent> recent_rooms_events(RoomsResult r) {
  // The rooms are moved out of the result into the event, so r must not be read after this line.
  if (r) return one_event(event::RecentRoomsLoaded{std::move(*r)});
  // This one error code is told apart from the others because it reports a lasting condition of
  // the service and not one failed request.
  if (r.error() == api::kRoomsOutOfDate) return one_event(event::RecentRoomsUnsupported{});
  // Every other error gives an empty list of events, so no event tells the controller that the
  // request failed.
  return {};
}

}  // namespace

// The common path of the six recent-room operations below, deletion included. Each passes a call
// that answers with a list of rooms, and recent_rooms_events turns that answer into events, so a
// change made here affects all six.
void AuthController::recent_rooms_call(
    Repaint repaint,
    std::function<Result<std::vector<api::RemoteRecentRoom>>(const api::Client&, const std::string&)> call) {
  auto t = token();
  // Without a token, or with a service that does not sync rooms, nothing is spawned and no event
  // follows.
  if (!t || !server_syncs_rooms) return;
  // The worker owns a copy of the token and the moved call, so it needs nothing from the
  // controller while the request runs.
  spawn(
      repaint,
      [token = *t, call = std::move(call)](const api::Client& c) { return recent_rooms_events(call(c, token)); },
      false);
}

void AuthController::record_recent_room(api::RemoteRecentRoom room, Repaint repaint) {
  recent_rooms_call(repaint, [room = std::move(room)](const api::Client& c, const std::string& token) {
    return api::push_recent_room(c, token, room);
  });
}

void AuthController::refresh_recent_rooms(Repaint repaint) {
  recent_rooms_call(repaint,
                    [](const api::Client& c, const std::string& token) { return api::fetch_recent_rooms(c, token); });
}

// Hands over a whole list in one request, where record_recent_room pushes a single room.
void AuthController::backfill_recent_rooms(std::vector<api::RemoteRecentRoom> rooms, Repaint repaint) {
  recent_rooms_call(repaint, [rooms = std::move(rooms)](const api::Client& c, const std::string& token) {
    return api::sync_recent_rooms(c, token, rooms);
  });
}

void AuthController::archive_recent_room(std::string code, Repaint repaint) {
  recent_rooms_call(repaint, [code = std::move(code)](const api::Client& c, const std::string& token) {
    return api::archive_recent_room(c, token, code);
  });
}

void AuthController::unarchive_recent_room(std::string code, Repaint repaint) {
  recent_rooms_call(repaint, [code = std::move(code)](const api::Client& c, const std::string& token) {
    return api::unarchive_recent_room(c, token, code);
  });
}

// Deletion shares the recent-room path: its answer is again a list of rooms, and it is skipped
// under the same two conditions.
void AuthController::delete_room(std::string code, Repaint repaint) {
  recent_rooms_call(repaint, [code = std::move(code)](const api::Client& c, const std::string& token) {
    return api::delete_room(c, token, code);
  });
}

void AuthController::search_rooms(std::string query, Repaint repaint) {
  auto t = token();
  if (!t) {
    // Without a token the library goes back to its default state, which drops the cards and any
    // error shown for an earlier search.
    room_library = api::RoomLibrary{};
    return;
  }
  // Each search takes the next number and carries it to its answer. If search 5 starts while
  // search 4 is still running, the late answer 4 no longer equals room_library_seq and
  // adopt_room_library ignores it.
  const std::uint64_t seq = ++room_library_seq;
  // Set before the worker starts; adopt_room_library clears it when the answer with the current
  // number arrives.
  room_library.loading = true;
  spawn(repaint, [token = *t, query = std::move(query), seq](const api::Client& c) -> std::vector<AuthEvent> {
    // The result travels whole, error included, since a failed search must also end the loading
    // state.
    return one_event(event::RoomLibraryLoaded{api::fetch_room_library(c, token, query), seq});
  });
}

void AuthController::save_room_info(std::string code, api::RoomInfo info, Repaint repaint) {
  auto t = token();
  if (!t) return;
  spawn(repaint,
        [token = *t, code = std::move(code), info = std::move(info)](const api::Client& c) -> std::vector<AuthEvent> {
          // A refusal is sent as well as a success, in the pair of code and result that
          // adopt_room_info takes.
          return one_event(event::RoomInfoSaved{code, api::save_room_info(c, token, code, info)});
        });
}

// Fills a room's information from the fields of a score. It ends in the same event as
// save_room_info, but only on success.
void AuthController::copy_room_info_from_score(std::string code, api::ScoreFields fields, Repaint repaint) {
  auto t = token();
  if (!t) return;
  spawn(
      repaint,
      [token = *t, code = std::move(code), fields = std::move(fields)](const api::Client& c) -> std::vector<AuthEvent> {
        auto info = api::copy_room_info_from_score(c, token, code, fields);
        // A failure is dropped without an event, so it never becomes a refusal shown for the room.
        if (!info) return {};
        return one_event(event::RoomInfoSaved{code, std::move(*info)});
      },
      false);
}

void AuthController::adopt_room_library(std::uint64_t seq, Result<std::vector<api::RoomCard>> outcome) {
  // This check comes before any change, so that an outdated answer can neither replace newer cards
  // nor end the loading state of the search still running.
  if (seq != room_library_seq) return;
  room_library.loading = false;
  // On failure the cards of the last successful search stay in place beside the error.
  if (!outcome) {
    room_library.error = outcome.error();
    return;
  }
  room_library.cards = std::move(*outcome);
  room_library.error.reset();
}

void AuthController::adopt_room_info(const std::string& code, Result<api::RoomInfo> outcome) {
  if (!outcome) {
    // The room's code is kept with the error, so that a reader can tell which room was refused.
    room_info_refused = std::pair{code, outcome.error()};
    return;
  }
  // Only the first card with this code is updated, which is why the result may be moved from
  // inside the loop. When no card matches, the cards stay as they are.
  for (auto& card : room_library.cards)
    if (card.room_code == code) {
      card.info = std::move(*outcome);
      break;
    }
  room_library.error.reset();
}

void AuthController::refresh_hosting_workshops(Repaint repaint) {
  auto t = token();
  if (!t) return;
  spawn(
      repaint,
      [token = *t](const api::Client& c) -> std::vector<AuthEvent> {
        // A refusal is silent: the share window keeps the workshops it had.
        auto list = api::fetch_hosting_workshops(c, token);
        if (!list) return {};
        return one_event(event::WorkshopsLoaded{std::move(*list)});
      },
      false);
}

// One worker sends all the invitations one after another, then reloads the room's list. A refused
// name does not stop the rest: with two annotators accepted and one viewer refused, sent is 2 and
// failures holds one pair of name and error.
void AuthController::invite_many(std::string code, std::optional<std::string> room_name,
                                 std::vector<std::string> annotators, std::vector<std::string> viewers,
                                 Repaint repaint) {
  auto t = token();
  if (!t) return;
  spawn(repaint, [token = *t, code = std::move(code), room_name = std::move(room_name),
                  annotators = std::move(annotators), viewers = std::move(viewers)](const api::Client& c) {
    InviteBatchResult result;
    // Captures by reference, which holds because it is called only within this worker's own run.
    auto invite = [&](const std::string& name, bool read_only) {
      auto r = api::invite_user(c, token, code, room_name, name, read_only);
      if (r)
        ++result.sent;
      else
        result.failures.emplace_back(name, r.error());
    };
    // Annotators go first and viewers second, so a name in both lists is invited twice, the second
    // time as read-only.
    for (const auto& n : annotators) invite(n, false);
    for (const auto& n : viewers) invite(n, true);
    auto list = api::fetch_room_invitations(c, token, code);
    // The batch result is reported even when the list cannot be loaded, since the invitations have
    // already been sent.
    if (!list) return one_event(event::InvitesSent{std::move(result)});
    return two_events(event::InvitesSent{std::move(result)}, event::RoomInvitationsLoaded{std::move(*list)});
  });
}

void AuthController::refresh_room_invitations(std::string code, Repaint repaint) {
  auto t = token();
  if (!t) return;
  spawn(
      repaint,
      [token = *t, code = std::move(code)](const api::Client& c) -> std::vector<AuthEvent> {
        auto list = api::fetch_room_invitations(c, token, code);
        // On failure no event is sent, so nothing replaces the invitations loaded before.
        if (!list) return {};
        return one_event(event::RoomInvitationsLoaded{std::move(*list)});
      },
      false);
}

// The invitation is revoked by its id alone; the code serves only to load the room's list
// afterwards.
void AuthController::revoke_invitation(std::string code, std::int64_t id, Repaint repaint) {
  auto t = token();
  if (!t) return;
  spawn(repaint, [token = *t, code = std::move(code), id](const api::Client& c) -> std::vector<AuthEvent> {
    // A refused revoke shows in the reloaded list: the invitation is still there.
    (void)api::revoke_invitation(c, token, id);
    // Loaded after the revoke has returned, so the list reflects its outcome.
    auto list = api::fetch_room_invitations(c, token, code);
    if (!list) return {};
    return one_event(event::RoomInvitationsLoaded{std::move(*list)});
  });
}

void AuthController::set_room_access(std::string code, bool invite_only, bool read_only_code,
                                     std::optional<std::string> room_name, Repaint repaint) {
  auto t = token();
  if (!t) return;
  spawn(
      repaint,
      [token = *t, code = std::move(code), invite_only, read_only_code,
       room_name = std::move(room_name)](const api::Client& c) -> std::vector<AuthEvent> {
        auto r = api::set_room_access(c, token, code, invite_only, read_only_code, room_name);
        // Success sends no event; only a refusal comes back, with its error.
        if (r) return {};
        return one_event(event::RoomAccessFailed{r.error()});
      },
      false);
}

}  // namespace client::auth
