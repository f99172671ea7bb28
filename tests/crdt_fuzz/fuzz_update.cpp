// libFuzzer entry: untrusted updates and state vectors. Whatever the bytes, decoding must not
// crash, hang or leak; a rejected update must leave the document as it was; an accepted one
// must encode to bytes that a fresh document accepts again.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/src/crdt/doc.hpp"
#include "platform/src/crdt/undo.hpp"

namespace crdt = platform::crdt;

namespace {
void check(bool ok) {
  if (!ok) std::abort();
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
