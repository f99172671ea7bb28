// libFuzzer entry: untrusted updates and state vectors. Whatever the bytes, decoding must not
// crash, hang or leak; a rejected update must leave the document as it was; an accepted one
// must encode to bytes that a fresh document accepts again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include <map>
#include <set>

#include "platform/src/crdt/doc.hpp"
#include "platform/src/crdt/store.hpp"
#include "platform/src/crdt/undo.hpp"

namespace crdt = platform::crdt;
namespace detail = platform::crdt::detail;

namespace {
void check_at(bool ok, int line) {
  if (!ok) {
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
  }
}
#define check(ok) check_at(ok, __LINE__)  // NOLINT: the line tells which check failed
// Whether two structs at one clock refer to the same neighbours and parent.
bool same_references(const detail::DecStruct& a, const detail::DecStruct& b) {
  auto same = [](bool has_a, const detail::RawId& x, bool has_b, const detail::RawId& y) {
    return has_a == has_b && (!has_a || (x.client == y.client && x.clock == y.clock));
  };
  return a.kind == b.kind && same(a.has_origin, a.origin, b.has_origin, b.origin) &&
         same(a.has_right_origin, a.right_origin, b.has_right_origin, b.right_origin) &&
         a.parent_kind == b.parent_kind && a.parent_name == b.parent_name &&
         same(a.parent_kind == 2, a.parent_id, b.parent_kind == 2, b.parent_id);
}

// Checks that a fresh peer that applied the document's whole state lacks no clock the document
// holds, but for those the document model lets go. A struct can arrive again at clocks already
// integrated, naming an origin or parent that never arrived: it waits, and the whole state is
// written with that waiting copy in place of the integrated struct, as the peers write it. A
// fresh peer then holds it waiting too, and lacks its client's clocks from there on, and
// whatever refers to them. So every client the peer holds less of must stop at such a waiting
// copy, or at a struct referring to a clock the peer lacks of a client that stops so. The
// document's own client stops anywhere: a peer that sends structs under the receiver's id, with
// a parent the receiver lacks, has them taken as the receiver's own edits, and the encoding
// cannot keep what they say (a client id is one writer's).
void check_fresh_peer_holds_all_but_lost(const crdt::Doc& doc, const crdt::Doc& copy, uint64_t own) {
  auto ours = doc.state_vector(), theirs = copy.state_vector();
  std::set<uint64_t> short_of;
  for (const auto& [client, clock] : ours.clocks)
    if (theirs.get(client) < clock) short_of.insert(client);
  if (short_of.empty()) return;
  auto state = detail::read_flat_update(doc.encode_state_as_update_v1());
  check(state.has_value());
  detail::FlatUpdate waiting;
  if (!doc.store()->pending_structs.empty()) {
    auto read = detail::read_flat_update(doc.store()->pending_structs);
    check(read.has_value());
    waiting = std::move(*read);
  }
  // The struct of the whole state at which the fresh peer stopped for a client.
  auto stop_of = [&](uint64_t client) -> const detail::DecStruct* {
    uint64_t at = theirs.get(client);
    for (const auto& s : state->structs)
      if (s.client == client && s.clock <= at && at < s.clock + s.length) return &s;
    return nullptr;
  };
  std::set<uint64_t> lost;
  if (short_of.count(own)) lost.insert(own);
  auto stops_at_lost = [&](uint64_t client) {
    const detail::DecStruct* stop = stop_of(client);
    if (!stop || !stop->is_item()) return false;
    for (const auto& w : waiting.structs)
      if (w.is_item() && w.client == client && w.clock == stop->clock && w.clock < ours.get(client) &&
          same_references(w, *stop))
        return true;
    auto lacks = [&](bool has, const detail::RawId& id) {
      return has && lost.count(id.client) && id.clock >= theirs.get(id.client);
    };
    return lacks(stop->has_origin, stop->origin) || lacks(stop->has_right_origin, stop->right_origin) ||
           lacks(stop->parent_kind == 2, stop->parent_id);
  };
  for (bool grew = true; grew;) {
    grew = false;
    for (uint64_t client : short_of)
      if (!lost.count(client) && stops_at_lost(client)) {
        lost.insert(client);
        grew = true;
      }
  }
  for (uint64_t client : short_of) {
    if (!lost.count(client))
      std::fprintf(stderr, "a fresh peer lacks client %llu's clocks from %llu on\n",
                   static_cast<unsigned long long>(client), static_cast<unsigned long long>(theirs.get(client)));
    check(lost.count(client) == 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> input(data, size);
  (void)crdt::decode_state_vector(input);

  crdt::Doc doc(7);
  crdt::UndoManager undo(doc, doc.get_or_insert_map("strokes_map"));
  {
    auto m = doc.get_or_insert_map("strokes_map");
    auto txn = doc.transact_mut();
    m.insert(*txn, "seed", crdt::Value::bytes(std::vector<uint8_t>{1, 2, 3}));
  }
  // Something already waits: an entry of client 1 after a clock not received, and a deletion
  // of client 5's first clock.
  static const uint8_t waiting_entry[] = {1,   1,   1,   1,   0x28, 1, 11,  's', 't', 'r',  'o', 'k', 'e',
                                          's', '_', 'm', 'a', 'p',  2, 'k', '2', 1,   0x7d, 2,   0};
  static const uint8_t waiting_delete[] = {0, 1, 5, 1, 0, 1};
  check(doc.apply_update_v1(waiting_entry).has_value() && doc.apply_update_v1(waiting_delete).has_value());
  auto before = doc.encode_state_as_update_v1();
  auto applied = doc.apply_update_v1(input);
  if (!applied) {
    check(doc.encode_state_as_update_v1() == before);
    return 0;
  }
  // Split in two, the second part may also be an update that depends on the first.
  if (size > 2) {
    size_t half = data[0] % size;
    (void)doc.apply_update_v1(input.subspan(half));
  }
  auto state = doc.encode_state_as_update_v1();
  crdt::Doc copy(8);
  check(copy.apply_update_v1(state).has_value());
  // What waits travels along. The copy has integrated at least what the document has (a
  // waiting struct that overlaps known clocks arrives cut, and may go in at once), but for the
  // clocks the document model lets go, and with nothing waiting, exactly that.
  {
    constexpr uint64_t own = 7;
    check_fresh_peer_holds_all_but_lost(doc, copy, own);
    auto ours = doc.state_vector(), theirs = copy.state_vector();
    ours.clocks.erase(own);
    theirs.clocks.erase(own);
    if (!doc.has_pending()) check(theirs == ours && !copy.has_pending());
  }
  auto sv = crdt::decode_state_vector(doc.encode_state_vector());
  check(sv.has_value() && *sv == doc.state_vector());
  // Edits and undo over whatever arrived.
  {
    auto m = doc.get_or_insert_map("strokes_map");
    auto txn = doc.transact_mut();
    m.insert(*txn, "seed", crdt::Value(true));
    auto keys = m.keys(*txn);
    if (!keys.empty()) m.remove(*txn, keys.front());
  }
  (void)undo.undo();
  (void)undo.redo();
  (void)undo.undo();
  crdt::Doc again(9);
  check(again.apply_update_v1(doc.encode_state_as_update_v1()).has_value());
  return 0;
}
