#include "client/src/sync/room_link.hpp"

#include <cstdio>
#include <cstdlib>

namespace client::sync {

namespace rm = shared::room_messages;
namespace crdt = platform::crdt;

namespace {
// A document borrowed elsewhere while the frame sends is a programming error.
[[noreturn]] void borrowed(const char* what) {
  std::fprintf(stderr, "the annotation document was borrowed while %s\n", what);
  std::abort();
}
}  // namespace

void attach(RoomLink& link, NetThread thread) {
  // The earlier connection's ends go, so its thread sends what was queued, closes and ends by
  // itself: nobody waits for it.
  link.net_tx.reset();
  link.net_rx.reset();
  let_go(std::move(link.net_thread));
  link.net_thread = std::move(thread.running);
  link.net_tx = std::move(thread.tx);
  link.net_rx = std::move(thread.rx);
  link.net = std::move(thread.handle);
  link.roster.reset();
  link.seen_connects = 0;
}

void detach(RoomLink& link) {
  link.net_tx.reset();
  link.net_rx.reset();
  link.net.reset();
  let_go(std::move(link.net_thread));
  link.seen_connects = 0;
  link.last_sv = {};
  link.read_only = false;
  // A connection of the same room made again waits for its own first state.
  link.awaiting_deferred_markups = false;
  link.markups_finished_at.reset();
}

void poll_connection(RoomLink& link, crdt::Doc& doc, const std::string& room_code, const std::string& user) {
  if (!link.net) return;
  const uint64_t connects = link.net->connects->load();
  if (connects != link.seen_connects && announce_and_resync(link, doc, room_code, user)) link.seen_connects = connects;
}

bool announce_and_resync(RoomLink& link, crdt::Doc& doc, const std::string& room_code, const std::string& user) {
  if (!link.net_tx || room_code.empty()) return false;
  crdt::Clocks sv;
  std::vector<uint8_t> sv_bytes, whole;
  {
    auto txn = doc.transact();
    if (!txn) borrowed("announcing a connection");
    sv = txn->clocks();
    sv_bytes = txn->encode_state_vector();
    whole = txn->encode_state_as_update_v1();
  }
  if (!link.net_tx->send(rm::Resync{room_code, user, std::move(sv_bytes)})) return false;
  if (!link.net_tx->send(rm::SyncUpdate{room_code, std::move(whole)})) return false;
  link.last_sv = std::move(sv);
  return true;
}

namespace {

// Sends the message `wrap` makes of the document's changes since the last send. The state vector
// sent advances, and the local changes count as sent, only when the thread took the message, so
// nothing is marked sent that was not.
// `whole`: the whole document goes out (the update against an empty state vector).
template <class Wrap>
bool send_changes(RoomLink& link, crdt::Doc& doc, const std::string& room_code, Wrap&& wrap, bool whole = false) {
  if (!link.net_tx || room_code.empty()) return false;
  crdt::Clocks sv;
  std::vector<uint8_t> delta;
  {
    auto txn = doc.transact();
    if (!txn) borrowed("sending its changes");
    sv = txn->clocks();
    delta = whole ? txn->encode_state_as_update_v1() : txn->encode_update_since(link.last_sv);
  }
  if (!link.net_tx->send(wrap(std::move(delta)))) return false;
  link.last_sv = std::move(sv);
  // What was sent is no longer the frame's to send: a send asked earlier in the frame (the
  // board's, a comment's) leaves the room's edits step nothing to send again, which would repeat
  // the whole delete set with no new structs.
  if (link.local_changes) *link.local_changes = false;
  return true;
}

}  // namespace

bool broadcast_crdt_update(RoomLink& link, crdt::Doc& doc, const std::string& room_code) {
  return send_changes(link, doc, room_code, [&](std::vector<uint8_t> delta) {
    return rm::SyncUpdate{room_code, std::move(delta)};
  });
}

bool send_whole_document(RoomLink& link, crdt::Doc& doc, const std::string& room_code) {
  if (!link.net) return false;
  return send_changes(
      link, doc, room_code, [&](std::vector<uint8_t> whole) { return rm::SyncUpdate{room_code, std::move(whole)}; },
      true);
}

bool send_replaced_document(RoomLink& link, crdt::Doc& doc, const std::string& room_code,
                            std::vector<uint8_t> pdf_bytes) {
  return send_changes(link, doc, room_code, [&](std::vector<uint8_t> delta) {
    return rm::ReplaceDocument{room_code, std::move(pdf_bytes), std::move(delta)};
  });
}

uint64_t watch_local_changes(RoomLink& link, crdt::Doc& doc) {
  std::weak_ptr<bool> flag = link.local_changes;
  return doc.observe_after_transaction([flag](const crdt::ChangeSummary&, const std::optional<std::string>& origin) {
    if (origin && *origin == kRemoteOrigin) return;
    if (auto f = flag.lock()) *f = true;
  });
}

void broadcast_frame_changes(RoomLink& link, crdt::Doc& doc, const std::string& room_code) {
  if (!*link.local_changes) return;
  // A frame that could not send keeps the flag, so the next frame tries again.
  if (broadcast_crdt_update(link, doc, room_code)) *link.local_changes = false;
}

bool apply_remote_update(RoomLink& link, crdt::Doc& doc, std::span<const uint8_t> update) {
  bool applied;
  {
    auto txn = doc.transact_mut(kRemoteOrigin);
    if (!txn) borrowed("applying a remote update");
    applied = static_cast<bool>(txn->apply_update_v1(update));
    txn->commit();
  }
  // The server holds what it sent; this client's own clock stays where the last send left it,
  // so local edits not yet sent still go out with the next update.
  const uint64_t own = doc.client_id();
  const uint64_t sent_own = link.last_sv.get(own);
  link.last_sv.follow(doc);
  link.last_sv.hold(own, sent_own);
  return applied;
}

void absorb_room_update(RoomLink& link, crdt::Doc& doc, std::span<const uint8_t> delta) {
  // Each of a busy room's hundreds of updates a second is applied without a word; only one that
  // cannot be read is told.
  if (!apply_remote_update(link, doc, delta))
    std::fprintf(stderr, "a room update of %zu bytes could not be read\n", delta.size());
}

std::vector<Arrival> take_batch(RoomLink& link) {
  std::vector<Arrival> batch;
  if (!link.net_rx) return batch;
  while (true) {
    auto got = link.net_rx->try_recv();
    if (!got) break;
    batch.push_back(std::move(*got));
  }
  return batch;
}

}  // namespace client::sync
