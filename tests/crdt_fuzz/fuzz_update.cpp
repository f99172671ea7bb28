// libFuzzer entry: untrusted updates and state vectors. Whatever the bytes, decoding must not
// crash, hang or leak; a rejected update must leave the document as it was; an accepted one
// must encode to bytes that a fresh document accepts again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "platform/src/crdt/doc.hpp"
#include "platform/src/crdt/undo.hpp"

namespace crdt = platform::crdt;

namespace {
void check_at(bool ok, int line) {
  if (!ok) {
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
  }
}
#define check(ok) check_at(ok, __LINE__)  // NOLINT: the line tells which check failed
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
  // waiting struct that overlaps known clocks arrives cut, and may go in at once), and with
  // nothing waiting, exactly that. The document's own client is left out: a peer that sends
  // structs under the receiver's id, with a parent the receiver lacks, has them taken as the
  // receiver's own edits, and they can be lost for everyone. That is the document model (a
  // client id is one writer's), and the encoding cannot keep what it says.
  {
    constexpr uint64_t own = 7;
    auto ours = doc.state_vector(), theirs = copy.state_vector();
    for (const auto& [client, clock] : ours.clocks) check(client == own || theirs.get(client) >= clock);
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
