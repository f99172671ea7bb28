/*
 * Exercises undo and redo over the root maps of a CRDT document. A manager is attached to a
 * document before the edits it should record, and a step comes from an edit to a tracked map in a
 * transaction that names no origin. The helpers below open a transaction for one operation and
 * close it on return, which matters because undo fails while one is open. Where grouping by time
 * decides the number of steps, FakeClock stands in for real time, so the results don't depend on
 * how fast the machine runs.
 */
#include <gtest/gtest.h>

#include "platform/src/crdt/annotation_undo.hpp"
#include "platform/src/crdt/doc.hpp"
#include "platform/src/crdt/undo.hpp"

namespace crdt = platform::crdt;
using crdt::Value;

namespace {

struct FakeClock {
  uint64_t ms = 1'000'000;
  std::function<uint64_t()> fn() {
    // The function holds a pointer to this clock, not a copy of the time, so later changes to ms
    // reach the manager. The clock must outlive every call: the tests declare it before the
    // manager, which is therefore destroyed first.
    return [this] { return ms; };
  }
};

// With no origin given, the edit runs in a plain transaction, the kind the manager records. A
// failed ASSERT_TRUE returns only from this helper: the failure is recorded, but the calling test
// carries on.
void write(crdt::Doc& doc, std::string_view map, std::string_view key, Value v,
           std::optional<std::string> origin = {}) {
  auto m = doc.get_or_insert_map(map);
  auto txn = origin ? doc.transact_mut(*origin) : doc.transact_mut();
  ASSERT_TRUE(txn.has_value());
  m.insert(*txn, key, std::move(v));
}

void erase(crdt::Doc& doc, std::string_view map, std::string_view key, std::optional<std::string> origin = {}) {
  auto m = doc.get_or_insert_map(map);
  auto txn = origin ? doc.transact_mut(*origin) : doc.transact_mut();
  ASSERT_TRUE(txn.has_value());
  m.remove(*txn, key);
}

// Gives nullopt both for a map that doesn't exist and for a missing key. The value is copied into
// the result while the transaction is still open, so no caller holds a pointer into the document.
std::optional<Value> read(const crdt::Doc& doc, std::string_view map, std::string_view key) {
  auto m = doc.get_map(map);
  if (!m) return std::nullopt;
  auto txn = doc.transact();
  const Value* v = m->get(*txn, key);
  return v ? std::optional<Value>(*v) : std::nullopt;
}

size_t entries(const crdt::Doc& doc, std::string_view map) {
  auto m = doc.get_map(map);
  auto txn = doc.transact();
  return m ? m->len(*txn) : 0;
}

}  // namespace

TEST(CrdtUndo, CreatingOnAnEmptyDocumentLeavesTheTrackedMapsPresent) {
  crdt::Doc doc(1);
  auto mgr = crdt::create_undo_mgr(doc);
  auto names = doc.root_names();
  EXPECT_EQ(names.size(), 34u);
  for (auto name : crdt::kUndoTrackedMaps) {
    // Presence is asserted on its own because entries also returns 0 for a map that is absent.
    ASSERT_TRUE(doc.get_map(name).has_value()) << name;
    EXPECT_EQ(entries(doc, name), 0u);
  }
  EXPECT_EQ(crdt::kUndoTrackedMaps.front(), "strokes_map");
  EXPECT_EQ(crdt::kUndoTrackedMaps.back(), "masks_map");
  EXPECT_FALSE(mgr.can_undo());
  // Nothing is written: the maps exist only locally until something goes into them.
  EXPECT_EQ(doc.encode_state_as_update_v1(), (std::vector<uint8_t>{0, 0}));
}

// Every kind of mark the user can draw is undone: each of the 34 maps, written out here rather
// than read from the list the manager is built from, is written, undone, and its entry is gone.
TEST(CrdtUndo, AnEditOfEachTrackedMapIsUndone) {
  constexpr std::string_view kMaps[] = {
      "strokes_map",          "texts_map",           "barres_map",           "ligados_map",
      "comments_map",         "zorv_stamps_map",     "lh_stamps_map",        "string_stamps_map",
      "accidental_stamps_map", "voice_highlights_map", "fretboard_diagrams_map", "notation_stamps_map",
      "metric_rulers_map",    "metric_ruler_rhythms_map", "metric_ruler_beams_map", "private_comments_map",
      "comment_signs_map",    "violin_stamps_map",   "piano_stamps_map",     "violin_guides_map",
      "piano_guides_map",     "hairpin_guides_map",  "chord_stamps_map",     "staff_bars_map",
      "score_patches_map",    "violin_fingerboards_map", "violin_harmonics_map", "piano_marks_map",
      "piano_keyboards_map",  "audios_map",          "audio_takes_map",      "audio_take_notes_map",
      "document_crop_map",    "masks_map",
  };
  // The array takes its size from its initializers, so a name added or dropped here stops the
  // build. It counts entries and doesn't notice a repeated name.
  static_assert(std::size(kMaps) == 34);
  for (std::string_view map : kMaps) {
    SCOPED_TRACE(std::string(map));
    // A new document and manager for each map, so the step undone below can only be the edit of
    // this map.
    crdt::Doc doc;
    auto mgr = crdt::create_undo_mgr(doc);
    write(doc, map, "k1", Value::bytes(std::vector<uint8_t>{7}));
    ASSERT_TRUE(read(doc, map, "k1").has_value());
    // The result has two layers: the outer one says whether undo could run, the inner bool whether
    // there was a step to take back.
    auto undone = mgr.undo();
    ASSERT_TRUE(undone.has_value());
    EXPECT_TRUE(*undone) << "the edit is an undo step";
    EXPECT_FALSE(read(doc, map, "k1").has_value()) << "the entry is gone after undo";
    ASSERT_TRUE(mgr.redo().has_value());
    EXPECT_TRUE(read(doc, map, "k1").has_value()) << "redo brings it back";
  }
}

TEST(CrdtUndo, UndoRightAfterOpeningDoesNothing) {
  crdt::Doc doc(1);
  auto mgr = crdt::create_undo_mgr(doc);
  write(doc, "strokes_map", "s1", Value::bytes(std::vector<uint8_t>{1}));
  write(doc, "texts_map", "t1", Value::bytes(std::vector<uint8_t>{2}));
  mgr.clear();  // the loaded state is the floor
  // Taken after clear, so the comparison at the end shows that undo changed nothing in the encoded
  // document, not merely that the visible entries look the same.
  auto before = doc.encode_state_as_update_v1();
  auto r = mgr.undo();
  ASSERT_TRUE(r.has_value());
  EXPECT_FALSE(*r);
  EXPECT_EQ(doc.encode_state_as_update_v1(), before);
}

TEST(CrdtUndo, CaptureTimeoutMergesQuickEdits) {
  struct Case {
    uint64_t pause_ms;
    size_t steps;
  };
  // 499 and 500 pin the boundary: a pause below 500 ms joins the earlier step, and a pause of
  // exactly 500 starts a new one.
  for (Case c : {Case{400, 1}, Case{600, 2}, Case{499, 1}, Case{500, 2}}) {
    crdt::Doc doc(1);
    FakeClock clock;
    auto mgr = crdt::create_undo_mgr(doc);
    mgr.set_clock(clock.fn());
    write(doc, "strokes_map", "s1", Value::bytes(std::vector<uint8_t>{1}));
    clock.ms += c.pause_ms;
    write(doc, "strokes_map", "s2", Value::bytes(std::vector<uint8_t>{2}));
    EXPECT_EQ(mgr.undo_stack_len(), c.steps) << c.pause_ms;
    ASSERT_TRUE(*mgr.undo());
    // With one step, undo takes both strokes and leaves 2 - 2 = 0. With two, it takes only s2 and
    // leaves 2 - 1 = 1.
    EXPECT_EQ(entries(doc, "strokes_map"), 2 - (c.steps == 1 ? 2u : 1u)) << c.pause_ms;
    if (c.steps == 2) {
      EXPECT_TRUE(read(doc, "strokes_map", "s1").has_value());
      ASSERT_TRUE(*mgr.undo());
      EXPECT_EQ(entries(doc, "strokes_map"), 0u);
    }
    EXPECT_FALSE(*mgr.undo());
  }
}

TEST(CrdtUndo, StopCapturingStartsANewStep) {
  crdt::Doc doc(1);
  FakeClock clock;
  auto mgr = crdt::create_undo_mgr(doc);
  mgr.set_clock(clock.fn());
  write(doc, "texts_map", "a", Value(1));
  mgr.stop_capturing();
  // 10 ms is far inside the merging window, so the second step can only come from stop_capturing.
  clock.ms += 10;
  write(doc, "texts_map", "b", Value(2));
  EXPECT_EQ(mgr.undo_stack_len(), 2u);
}

TEST(CrdtUndo, UntrackedMapsAndOriginsAreNotUndone) {
  crdt::Doc doc(1);
  FakeClock clock;
  auto mgr = crdt::create_undo_mgr(doc);
  mgr.set_clock(clock.fn());
  write(doc, "score_map_map", "map", Value("{\"systems\":[]}"));
  write(doc, "mask_states_map", "m1", Value(true));
  write(doc, "room_metadata", "room_name", Value("Lesson"));
  EXPECT_FALSE(mgr.can_undo());
  // A stroke grows under "live_draw" and is then committed in an ordinary transaction.
  write(doc, "strokes_map", "s1", Value::bytes(std::vector<uint8_t>{1}), "live_draw");
  write(doc, "strokes_map", "s1", Value::bytes(std::vector<uint8_t>{1, 2}), "live_draw");
  // The key is absent again before the ordinary write, so undoing that write leaves no entry
  // rather than the {1, 2} drawn earlier.
  erase(doc, "strokes_map", "s1", "live_draw");
  EXPECT_FALSE(mgr.can_undo());
  clock.ms += 100;
  write(doc, "strokes_map", "s1", Value::bytes(std::vector<uint8_t>{1, 2, 3}));
  clock.ms += 100;
  write(doc, "score_map_map", "map", Value("{\"systems\":[1]}"));
  EXPECT_EQ(mgr.undo_stack_len(), 1u);
  ASSERT_TRUE(*mgr.undo());
  EXPECT_FALSE(read(doc, "strokes_map", "s1").has_value());
  // Written after the stroke yet kept, since undo takes back the recorded step and not everything
  // that came later.
  EXPECT_EQ(*read(doc, "score_map_map", "map"), Value("{\"systems\":[1]}"));
  EXPECT_EQ(*read(doc, "mask_states_map", "m1"), Value(true));
  EXPECT_EQ(*read(doc, "room_metadata", "room_name"), Value("Lesson"));
  ASSERT_TRUE(*mgr.redo());
  EXPECT_EQ(*read(doc, "strokes_map", "s1"), Value::bytes(std::vector<uint8_t>{1, 2, 3}));
}

TEST(CrdtUndo, UndoRestoresOverwrittenAndErasedValuesAndRedoReappliesThem) {
  crdt::Doc doc(1);
  FakeClock clock;
  auto mgr = crdt::create_undo_mgr(doc);
  mgr.set_clock(clock.fn());
  write(doc, "texts_map", "t", Value("first"));
  // Pauses of 1000 ms keep the edits from merging, giving three steps: first, moved, erased. Two
  // undos leave one step to undo and two to redo.
  clock.ms += 1000;
  write(doc, "texts_map", "t", Value("moved"));
  clock.ms += 1000;
  erase(doc, "texts_map", "t");
  EXPECT_EQ(mgr.undo_stack_len(), 3u);
  ASSERT_TRUE(*mgr.undo());
  EXPECT_EQ(*read(doc, "texts_map", "t"), Value("moved"));
  ASSERT_TRUE(*mgr.undo());
  EXPECT_EQ(*read(doc, "texts_map", "t"), Value("first"));
  EXPECT_EQ(mgr.redo_stack_len(), 2u);
  ASSERT_TRUE(*mgr.redo());
  EXPECT_EQ(*read(doc, "texts_map", "t"), Value("moved"));
  // A new edit drops what could be redone.
  clock.ms += 1000;
  // One redo was still available here, the erase of t, and this write discards it.
  write(doc, "texts_map", "u", Value(1));
  EXPECT_FALSE(mgr.can_redo());
  EXPECT_FALSE(*mgr.redo());
}

TEST(CrdtUndo, UndoIsAnOrdinaryEditForPeers) {
  crdt::Doc a(1), b(2);
  FakeClock clock;
  auto mgr = crdt::create_undo_mgr(a);
  mgr.set_clock(clock.fn());
  write(a, "strokes_map", "s", Value(1));
  ASSERT_TRUE(b.apply_update_v1(a.encode_state_as_update_v1()).has_value());
  // Taken once b has the write, so the next update is built against what b already holds and the
  // removal must arrive as a further change.
  auto sv = b.state_vector();
  ASSERT_TRUE(*mgr.undo());
  ASSERT_TRUE(b.apply_update_v1(a.encode_state_as_update_v1(sv)).has_value());
  EXPECT_FALSE(read(b, "strokes_map", "s").has_value());
  // The undoing side keeps the removed content for redo; the peer collects it.
  EXPECT_EQ(a.state_vector(), b.state_vector());
  EXPECT_GT(a.encode_state_as_update_v1().size(), b.encode_state_as_update_v1().size());
}

TEST(CrdtUndo, RemoteChangesUnderAnUntrackedOriginStay) {
  crdt::Doc a(1), peer(2);
  auto mgr = crdt::create_undo_mgr(a);
  write(peer, "strokes_map", "theirs", Value(7));
  {
    // The origin of the applying transaction is what keeps this out of the undo stack; the peer
    // wrote its entry without one. The braces close the transaction before undo is called.
    auto txn = a.transact_mut("remote");
    ASSERT_TRUE(txn->apply_update_v1(peer.encode_state_as_update_v1()).has_value());
  }
  EXPECT_FALSE(mgr.can_undo());
  EXPECT_FALSE(*mgr.undo());
  EXPECT_EQ(*read(a, "strokes_map", "theirs"), Value(7));
}

TEST(CrdtUndo, UndoFailsWhileATransactionIsOpen) {
  crdt::Doc doc(1);
  auto mgr = crdt::create_undo_mgr(doc);
  write(doc, "strokes_map", "s", Value(1));
  // Even a read transaction blocks undo, which reports an error. The step stays on the stack.
  auto reader = doc.transact();
  EXPECT_FALSE(mgr.undo().has_value());
  EXPECT_EQ(mgr.undo_stack_len(), 1u);
}
