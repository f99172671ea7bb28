// The annotation document seeded afresh: an empty document with an undo manager over its own
// tracked maps, replacing the one held with the undo history of the old one gone.
#include <gtest/gtest.h>

#include "client/src/sync/annotation_document.hpp"
#include "platform/src/crdt/annotation_undo.hpp"

namespace client::sync {
namespace {

namespace crdt = platform::crdt;

void write_stroke(crdt::Doc& doc, std::string_view key) {
  auto m = doc.get_or_insert_map("strokes_map");
  auto txn = doc.transact_mut();
  ASSERT_TRUE(txn.has_value());
  m.insert(*txn, key, crdt::Value::bytes(std::vector<uint8_t>{1}));
}

std::size_t stroke_entries(const crdt::Doc& doc) {
  auto m = doc.get_map("strokes_map");
  auto txn = doc.transact();
  return m ? m->len(*txn) : 0;
}

TEST(SyncAnnotationDocument, SeedingGivesAnEmptyDocumentWhoseUndoTracksItsOwnMaps) {
  AnnotationDocument a;
  seed_annotations(a, platform::crdt::create_undo_mgr);
  ASSERT_TRUE(a.doc && a.undo);
  for (auto name : crdt::kUndoTrackedMaps) EXPECT_TRUE(a.doc->get_map(name).has_value()) << name;
  write_stroke(*a.doc, "s1");
  ASSERT_EQ(stroke_entries(*a.doc), 1u);
  EXPECT_TRUE(a.undo->can_undo());

  // Seeded again (a room joined): the old marks and their history are gone, and undo works on
  // the new document.
  const crdt::Doc* first = a.doc.get();
  seed_annotations(a, platform::crdt::create_undo_mgr);
  EXPECT_NE(a.doc.get(), first);
  EXPECT_EQ(stroke_entries(*a.doc), 0u);
  EXPECT_FALSE(a.undo->can_undo());
  write_stroke(*a.doc, "s2");
  ASSERT_TRUE(a.undo->can_undo());
  ASSERT_TRUE(*a.undo->undo());
  EXPECT_EQ(stroke_entries(*a.doc), 0u);
}

}  // namespace
}  // namespace client::sync
