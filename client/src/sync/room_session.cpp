/*
 * Carries room work from the session to the RoomLink behind its pointer, so that callers need only
 * the session. Messages leave through the link's net_tx and wait in its net_rx, while flags such
 * as read_only and the wait for markups sit on the link between frames. Most functions forward to
 * a namesake that takes the link. The rest choose the server address, which is tagged with the
 * client version on each path.
 */
#include "client/src/sync/room_session.hpp"

#include <algorithm>
#include <cstdlib>

#include "client/src/sync/room_link.hpp"

#include "shared/src/platform/platform.hpp"
#include "base/src/utf8.hpp"
#include "client/src/frame/state_free.hpp"

namespace client::sync {

namespace {
// Placeholder for the service's deployment value; CRDT_SERVER_URL ranks above it.
constexpr const char* kDefaultCollabUrl = "wss://collab.tessaline.app/ws/";
// A loopback address, so a test session without a usable address of its own stays on this machine
// and does not fall back to kDefaultCollabUrl.
constexpr const char* kNowhere = "ws://127.0.0.1:9/";
}  // namespace

RoomSession::RoomSession() : link(new RoomLink()) {}
// The application ends: the room's thread and those of rooms left before are given their time to
// send and close together, then joined.
RoomSession::~RoomSession() {
  detach(*link);
  end_let_go_threads();
}

bool read_only(const RoomSession& session) { return session.link->read_only; }

std::vector<std::pair<std::string, std::string>> presenter_requests(const RoomSession& session) {
  const auto& asked = session.link->present_requests;
  // A copy, so the caller can go through it while the link's own list changes.
  return {asked.begin(), asked.end()};
}

bool send_to_room(const RoomSession& session, shared::room_messages::MessagePayload message) {
  // Without a sender the message is dropped and the answer is false; the pointer is tested before
  // anything is moved.
  return session.link->net_tx && session.link->net_tx->send(std::move(message));
}

bool connected(const RoomSession& session) {
  const RoomLink& link = *session.link;
  return link.net && link.net->connected->load();
}

std::uint64_t arrival_clock_ms(const platform::shell::Frame& f) {
  // Clamped before the cast, because converting a negative double to an unsigned type is
  // undefined. The fraction is cut off: 1.2349 s gives 1234.
  return static_cast<std::uint64_t>(std::max(f.time(), 0.0) * 1000.0);
}

void disconnect(RoomSession& session) { detach(*session.link); }

void forget_room_roster(RoomSession& session) { session.link->roster.reset(); }

void forget_room_arrivals(RoomSession& session) {
  session.arrival_flash.clear();
  session.arrival_watch.reset();
}

void forget_deferred_markups(RoomSession& session) {
  session.link->awaiting_deferred_markups = false;
  session.link->markups_finished_at.reset();
}

void watch_local_changes(RoomSession& session, platform::crdt::Doc& doc) {
  // The call inside picks the overload that takes the link; its result replaces whatever `watch`
  // held.
  session.watch = watch_local_changes(*session.link, doc);
}

void connect(RoomSession& session, std::string address, shared::room_messages::MessagePayload first,
             std::function<void()> wake) {
  attach(*session.link, spawn_network_thread(std::move(address), std::move(first), std::move(wake)));
}

void sent_up_to(RoomSession& session, const platform::crdt::Doc& doc) {
  // The clocks and the flag go together: the clocks mark how far the document counts as sent, and
  // clearing the flag keeps edits made before this point from counting as new.
  session.link->last_sv = doc.clocks();
  *session.link->local_changes = false;
}

void poll_connection(RoomSession& session, platform::crdt::Doc& doc, const std::string& room_code,
                     const std::string& user) {
  poll_connection(*session.link, doc, room_code, user);
}

std::vector<Arrival> take_batch(RoomSession& session) {
  return take_batch(*session.link);
}

bool messages_waiting(const RoomSession& session) {
  const auto& rx = session.link->net_rx;
  // The predicate accepts everything, so this is the length of the whole queue, and nothing is
  // taken from it. Before a connection there is no receiver, which reads as nothing waiting.
  return rx && rx->queued_matching([](const Arrival&) { return true; }) > 0;
}

void absorb_room_update(RoomSession& session, platform::crdt::Doc& doc, std::span<const uint8_t> delta) {
  absorb_room_update(*session.link, doc, delta);
}

bool adopt_room_document(RoomSession& session, platform::crdt::Doc& doc, std::span<const uint8_t> state) {
  return apply_remote_update(*session.link, doc, state);
}

void await_room_markups(RoomSession& session) { session.link->awaiting_deferred_markups = true; }

void room_markups_arrived(RoomSession& session, double now) {
  RoomLink& link = *session.link;
  // Only an open wait is timed. A second arrival finds the flag cleared and leaves the first time
  // in place, until forget_deferred_markups resets it.
  if (!link.awaiting_deferred_markups) return;
  link.awaiting_deferred_markups = false;
  link.markups_finished_at = now;
}

bool broadcast_crdt_update(RoomSession& session, platform::crdt::Doc& doc, const std::string& room_code) {
  return broadcast_crdt_update(*session.link, doc, room_code);
}

bool send_whole_document(RoomSession& session, platform::crdt::Doc& doc, const std::string& room_code) {
  return send_whole_document(*session.link, doc, room_code);
}

bool send_replaced_document(RoomSession& session, platform::crdt::Doc& doc, const std::string& room_code,
                            std::vector<uint8_t> pdf_bytes) {
  return send_replaced_document(*session.link, doc, room_code, std::move(pdf_bytes));
}

void broadcast_frame_changes(RoomSession& session, platform::crdt::Doc& doc, const std::string& room_code) {
  broadcast_frame_changes(*session.link, doc, room_code);
}

shared::room_roster::RosterChange apply_presence(RoomSession& session, const std::vector<std::string>& names) {
  // The roster stays on the link from one list to the next, until forget_room_roster resets it.
  return session.link->roster.apply(names);
}

void set_read_only(RoomSession& session, bool read_only) { session.link->read_only = read_only; }

void ask_to_present(RoomSession& session, std::string user_id, std::string user_name) {
  session.link->present_requests.emplace_back(std::move(user_id), std::move(user_name));
}

std::string crdt_server_url(const std::function<std::optional<std::string>(const char*)>& env, bool test_session) {
  std::string url;
  if (test_session) {
    auto given = env("CRDT_SERVER_URL");
    auto target = given ? parse_ws_address(*given) : std::nullopt;
    url = given && target && !target->tls && may_carry_token(*given) ? *given : kNowhere;
  } else {
    // Taken as set, not trimmed; a value that is not valid text stands for none.
    auto given = env("CRDT_SERVER_URL");
    url = given && base::utf8_valid(*given) ? *given : kDefaultCollabUrl;
  }
  return shared::platform::tag_ws_url(url, shared::platform::kClientVersion);
}

std::string server_address(const RoomSession& session, bool test_session) {
  // The session's own server ranks above the environment and does not pass through
  // crdt_server_url, so it gets its tag here.
  if (session.server_url) return shared::platform::tag_ws_url(*session.server_url, shared::platform::kClientVersion);
  return crdt_server_url(
      [](const char* k) -> std::optional<std::string> {
        // getenv answers null for an unset variable, and a std::string must not be built from
        // null, so that case becomes nullopt.
        const char* v = std::getenv(k);
        return v ? std::optional<std::string>(v) : std::nullopt;
      },
      test_session);
}

}  // namespace client::sync

namespace client::frame {
// The one instantiation behind the header's extern template. RoomLink is only declared there; here
// its full type is known, which destroying it requires.
template struct StateFree<sync::RoomLink>;
}  // namespace client::frame
