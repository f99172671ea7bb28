#include <gtest/gtest.h>

#include <cstring>

#include "base/src/codec_templates.hpp"
#include "client/src/document_actions/crop.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/tests/document_actions_support.hpp"
#include "client/tests/room_line_support.hpp"
#include "platform/src/crdt/undo.hpp"
#include "tests/support/run_tool.hpp"

namespace {

using namespace client::document_actions;
using namespace document_actions_test;
using client::room_line_testing::RoomLine;
using client::geometry::DocumentCrop;

DocumentSession local() {
  DocumentSession s;
  s.mode = Mode::LocalDocument;
  s.pdf_bytes = Bytes{'%', 'P', 'D', 'F', '-'};
  return s;
}

std::string hex(std::span<const std::uint8_t> b) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (auto c : b) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

TEST(DocumentCropStore, EighteenBytesAsPythonPacksThem) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  DocumentSession s = local();
  DocumentWorld w;
  ASSERT_TRUE(apply_document_crop(s, DocumentCrop{0.1f, 0.05f, 0.9f, 0.75f, 90}));
  auto txn = s.doc->transact();
  ASSERT_TRUE(txn);
  auto map = s.doc->get_map("document_crop_map");
  ASSERT_TRUE(map);
  const auto* value = map->get(*txn, "crop");
  ASSERT_TRUE(value && value->is_bytes());
  auto stored = value->as_bytes();
  ASSERT_EQ(stored.size(), 18u);
  auto py = test_support::run_tool(
      {"python3", "-c", "import struct,sys; sys.stdout.write(struct.pack('<ffffH', 0.1, 0.05, 0.9, 0.75, 90).hex())"});
  ASSERT_EQ(py.status, 0) << py.err;
  EXPECT_EQ(hex(stored), py.out);
}

TEST(DocumentCropApply, TheSameCropTwiceWritesOnceAsOneUndoStepAndOneUpdate) {
  DocumentSession s = local();
  s.mode = Mode::Room;
  s.is_host = true;
  RoomLine room(*s.doc);
  (void)room.frame();  // the room has the document as it was
  const DocumentCrop crop{0.1f, 0.1f, 0.8f, 0.9f, 0};
  const auto steps = s.undo->undo_stack_len();
  EXPECT_TRUE(apply_document_crop(s, crop));
  EXPECT_FALSE(apply_document_crop(s, crop));
  EXPECT_EQ(s.undo->undo_stack_len(), steps + 1);
  const auto sent = room.frame();
  ASSERT_EQ(sent.size(), 1u);
  // The one update is what a peer needs to see the crop.
  platform::crdt::Doc peer;
  {
    auto txn = peer.transact_mut();
    ASSERT_TRUE(txn);
    ASSERT_TRUE(txn->apply_update_v1(sent[0]));
  }
  EXPECT_EQ(stored_crop_or_full(peer), crop);
  // A second crop sends only what changed since the first.
  EXPECT_TRUE(apply_document_crop(s, DocumentCrop{0.2f, 0.1f, 0.8f, 0.9f, 180}));
  const auto second = room.frame();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_LT(second[0].size(), 80u);
  {
    auto txn = peer.transact_mut();
    ASSERT_TRUE(txn->apply_update_v1(second[0]));
  }
  EXPECT_EQ(stored_crop_or_full(peer).rotation_degrees, 180);
}

TEST(DocumentCropApply, NarrowCropsAreWidenedAndGuestsAreRefused) {
  DocumentSession s = local();
  DocumentWorld w;
  ASSERT_TRUE(apply_document_crop(s, DocumentCrop{0.5f, 0.5f, 0.55f, 0.52f, 0}));
  auto stored = stored_crop_or_full(*s.doc);
  EXPECT_GE(stored.right - stored.left, 0.2f - 1e-6f);
  EXPECT_GE(stored.bottom - stored.top, 0.2f - 1e-6f);

  DocumentSession guest = local();
  guest.mode = Mode::Room;
  RoomLine room(*guest.doc);
  (void)room.frame();
  EXPECT_FALSE(apply_document_crop(guest, DocumentCrop{0.1f, 0.1f, 0.9f, 0.9f, 0}));
  EXPECT_TRUE(room.frame().empty());
  std::vector<client::geometry::PageSize> sizes(2);
  EXPECT_FALSE(open_crop_modal(guest, 0, sizes.size(), client::geometry::NormRect{}));
  EXPECT_EQ(guest.toast->text, "Only the room host can crop and rotate document margins.");

  DocumentSession dash;
  EXPECT_FALSE(apply_document_crop(dash, DocumentCrop{0.1f, 0.1f, 0.9f, 0.9f, 0}));
}

TEST(DocumentCropDialog, StartsOnTheStoredCropOrTheDetectedRectangle) {
  DocumentSession s = local();
  DocumentWorld w;
  std::vector<client::geometry::PageSize> sizes(3, client::geometry::PageSize{612, 792});
  std::vector<std::optional<client::geometry::NormRect>> bounds(3, client::geometry::NormRect{0.1f, 0.1f, 0.9f, 0.8f});
  const client::geometry::NormRect detected = detected_crop_rect(bounds, sizes);
  auto d = open_crop_modal(s, 7, sizes.size(), detected);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->page, 2u);
  EXPECT_EQ(d->rect, d->detected);
  EXPECT_EQ(d->rotation, 0);
  // The full page unturned counts as no crop.
  client::sidecar::write_document_crop(*s.doc, DocumentCrop{});
  EXPECT_EQ(open_crop_modal(s, 0, sizes.size(), detected)->rect, d->detected);
  ASSERT_TRUE(apply_document_crop(s, DocumentCrop{0.2f, 0.2f, 0.7f, 0.7f, 270}));
  auto again = open_crop_modal(s, 0, sizes.size(), detected);
  EXPECT_EQ(again->rect, (client::geometry::NormRect{0.2f, 0.2f, 0.7f, 0.7f}));
  EXPECT_EQ(again->rotation, 270);
  EXPECT_FALSE(open_crop_modal(s, 0, 0, detected)) << "no pages";
}

TEST(DocumentUndo, AGuestsUndoKeepsTheCropAndUndoesTheRest) {
  DocumentSession s = local();
  DocumentWorld w;
  // The crop and a stroke land in one undo step.
  {
    auto crop_map = s.doc->get_or_insert_map("document_crop_map");
    auto strokes = s.doc->get_or_insert_map("strokes_map");
    auto txn = s.doc->transact_mut();
    ASSERT_TRUE(txn);
    const auto encoded = DocumentCrop{0.1f, 0.1f, 0.9f, 0.9f, 90}.encode();
    crop_map.insert(*txn, "crop", platform::crdt::Value::bytes(encoded));
    client::model::StrokeData stroke{"s1", "Ana", 0, {{0.1f, 0.1f}}, {0, 0, 0, 255}, 2.0f};
    strokes.insert(*txn, "s1", platform::crdt::Value::bytes(base::encode_record(stroke)));
    txn->commit();
  }
  const DocumentCrop kept = stored_crop_or_full(*s.doc);
  s.mode = Mode::Room;
  s.is_host = false;
  ASSERT_TRUE(document_undo_step(s, true));
  EXPECT_EQ(stored_crop_or_full(*s.doc), kept);
  auto txn = s.doc->transact();
  EXPECT_FALSE(s.doc->get_map("strokes_map")->contains_key(*txn, "s1"));
  EXPECT_TRUE(s.sidecar->strokes.empty());
}

TEST(DocumentUndo, TheHostsUndoTakesTheCropBack) {
  DocumentSession s = local();
  s.mode = Mode::Room;
  s.is_host = true;
  DocumentWorld w;
  ASSERT_TRUE(apply_document_crop(s, DocumentCrop{0.1f, 0.1f, 0.9f, 0.9f, 90}));
  ASSERT_TRUE(document_undo_step(s, true));
  EXPECT_EQ(stored_crop_or_full(*s.doc), DocumentCrop{});
  EXPECT_FALSE(document_undo_step(s, true));
  ASSERT_TRUE(document_undo_step(s, false));
  EXPECT_EQ(stored_crop_or_full(*s.doc).rotation_degrees, 90);
}

}  // namespace
