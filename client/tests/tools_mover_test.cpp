/*
 * Drives the page mover against a real document, one simulated pointer frame at a time. A test
 * puts records into the document, selects one and calls drag_selection, which moves the selected
 * record and writes it back; the test then reads the record again to check position, page and
 * shape. Other tests compare the document's state vector to tell a write from a refusal. The last
 * ones go through page_mover, the full handler, for what happens when a drag ends and for the
 * eraser's press.
 */
#include <gtest/gtest.h>

#include "client/src/canvas/hit_test/hit_test.hpp"
#include "client/src/canvas/page_mover.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/tests/tools_test_support.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"

namespace client::tools {
namespace {

using tools_test::put;
using canvas::page_mover::drag_selection;
using canvas::page_mover::MoverTarget;
using canvas::page_mover::page_mover;

// A document of ten pages with the mover wired to it, acting as user "ana". The doc and state
// members come before target because target is initialised from them, and target keeps pointers to
// the other members, so they must outlive its use.
struct Harness {
  crdt::Doc doc;
  sidecar::SidecarState state;
  std::optional<SelectedItem> selection;
  bool doc_changed = false;
  const canvas::hit_test::Searcher hits;
  MoverTarget target{doc, state, 10};
  Harness() {
    target.hits = &hits;
    target.selection = &selection;
    target.doc_changed = &doc_changed;
    target.access.local_user = "ana";
  }
  // One drag frame on a 1000 × 1000 page, moving by (dx, dy) screen points.
  bool step(float dx, float dy, ToolType tool = ToolType::Mover, uint16_t page = 0) {
    PageToolInput in;
    in.page_rect = {0, 0, 1000, 1000};
    in.page = page;
    in.response.dragged = true;
    // The delta is in screen points and the page is 1000 wide and high, so 50 points move a record
    // by 0.05 of the page.
    in.response.drag_delta = {dx, dy};
    return drag_selection(tool, in, target);
  }
  // The record has to exist and decode, since both results are dereferenced without a test. No
  // TurnScope is open in these tests, so the coordinates read are the stored ones.
  template <class R>
  R read(std::string_view map, std::string_view id) {
    auto txn = doc.transact();
    auto r = canvas::view_frame::decode<R>(doc.get_map(map)->get(*txn, id)->as_bytes());
    return *r;
  }
};

// Pages lie 1.05 page heights apart, so y = 1.06 carries to the next page at 0.01 while 1.03 stays
// in the gap below its own page. A carry can span several pages: 3.2 less three times 1.05 leaves
// 0.05 on page 3. At the first and last page the page number holds.
TEST(Mover, PageCarryAtOnePointZeroFive) {
  EXPECT_EQ(adjust_page_and_y(3, 10, 1.03f), (std::pair<uint16_t, float>{3, 1.03f}));
  const auto [page, y] = adjust_page_and_y(3, 10, 1.06f);
  EXPECT_EQ(page, 4);
  EXPECT_NEAR(y, 0.01f, 1e-6);
  EXPECT_EQ(adjust_page_and_y(0, 10, -0.2f).first, 0);  // above the first page: no page, no clamp
  EXPECT_FLOAT_EQ(adjust_page_and_y(0, 10, -0.2f).second, -0.2f);
  EXPECT_EQ(adjust_page_and_y(9, 10, 1.5f).first, 9);
  EXPECT_EQ(adjust_page_and_y(2, 10, -0.06f).first, 1);
  EXPECT_EQ(adjust_page_and_y(0, 0, 3.0f).first, 0);
  EXPECT_EQ(adjust_page_and_y(0, 10, 3.2f).first, 3);

  Harness h;
  model::ZorvStampData z;
  z.id = "z";
  z.author = "ana";
  z.page_index = 3;
  z.pos = {0.5f, 0.98f};
  put(h.doc, "zorv_stamps_map", z);
  h.selection = SelectedItem{selected::ZorvStamp{"z"}};
  ASSERT_TRUE(h.step(0, 50));  // 1.03
  auto r = h.read<model::ZorvStampData>("zorv_stamps_map", "z");
  EXPECT_EQ(r.page_index, 3);
  EXPECT_NEAR(r.pos[1], 1.03f, 1e-5);
  // Each frame starts from the record as last written, so this one adds 0.03 to 1.03 and crosses
  // the 1.05 limit.
  ASSERT_TRUE(h.step(0, 30));  // 1.06
  r = h.read<model::ZorvStampData>("zorv_stamps_map", "z");
  EXPECT_EQ(r.page_index, 4);
  EXPECT_NEAR(r.pos[1], 0.01f, 1e-5);
  // The record was put into the document only, so this entry shows that a drag updates the sidecar
  // state along with it.
  EXPECT_EQ(h.state.zorv_stamps.at("z").page_index, 4);
}

TEST(Mover, LevelBarreStaysLevelAndRulerStaysHorizontal) {
  Harness h;
  model::BarreData b;
  b.id = "b";
  b.author = "ana";
  b.start = {0.1f, 0.5f};
  b.end = {0.3f, 0.5f};
  put(h.doc, "barres_map", b);
  h.selection = SelectedItem{selected::BarreEnd{"b"}};
  // Dragging the end changes x at that end alone, 0.3 to 0.4, but shifts y at both ends by 0.04,
  // which keeps the barre level.
  ASSERT_TRUE(h.step(100, 40));
  auto r = h.read<model::BarreData>("barres_map", "b");
  EXPECT_NEAR(r.end[0], 0.4f, 1e-6);
  EXPECT_NEAR(r.start[0], 0.1f, 1e-6);
  EXPECT_FLOAT_EQ(r.start[1], r.end[1]);
  EXPECT_NEAR(r.end[1], 0.54f, 1e-6);

  shared::metric_ruler::MetricRulerData m;
  m.id = "m";
  m.author = "ana";
  m.start = {0.1f, 0.2f};
  m.end = {0.5f, 0.25f};
  put(h.doc, "metric_rulers_map", m);
  h.selection = SelectedItem{selected::MetricRulerEnd{"m"}};
  // The ruler starts out slanted. Its common height after the drag comes from the start, 0.2 + 0.1
  // = 0.3, and not from the dragged end, which would give 0.35.
  ASSERT_TRUE(h.step(10, 100));
  auto rr = h.read<shared::metric_ruler::MetricRulerData>("metric_rulers_map", "m");
  EXPECT_FLOAT_EQ(rr.start[1], rr.end[1]);
  EXPECT_NEAR(rr.start[1], 0.3f, 1e-6);
  EXPECT_NEAR(rr.start[0], 0.1f, 1e-6);
  EXPECT_NEAR(rr.end[0], 0.51f, 1e-6);
}

TEST(Mover, CoveredTapeMovesOnlyWithItsTool) {
  Harness h;
  shared::masking_tape::MaskingTapeData t;
  t.id = "t";
  t.author = "ana";
  t.start = {0.1f, 0.1f};
  t.end = {0.2f, 0.2f};
  put(h.doc, "masks_map", t);
  h.selection = SelectedItem{selected::MaskingTape{"t"}};
  EXPECT_FALSE(h.step(10, 0));  // no state written: covered
  EXPECT_TRUE(h.step(10, 0, ToolType::MaskingTape));
  // Lifted: the Mover may take it.
  shared::masking_tape::MaskStateData lifted;
  lifted.state = shared::masking_tape::MaskState::Lifted;
  tools_test::put_raw(h.doc, "mask_states_map", "t",
                      crdt::Value::bytes(std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(h.step(10, 0));
  // Two accepted drags of 0.01 each lead from 0.1 to 0.12, so the refused first one left no trace.
  EXPECT_NEAR(h.read<shared::masking_tape::MaskingTapeData>("masks_map", "t").start[0], 0.12f, 1e-6);
}

TEST(Mover, RefusedDragsWriteNothing) {
  Harness h;
  put(h.doc, "strokes_map", tools_test::stroke("s", "bo", {{0.1f, 0.1f}, {0.2f, 0.2f}}));
  h.selection = SelectedItem{selected::Stroke{"s"}};
  // Any write to the document advances its state vector, so an equal vector later proves that
  // nothing was written, not even an identical value.
  const auto sv = h.doc.state_vector();
  EXPECT_FALSE(h.step(5, 5, ToolType::Eraser));
  h.target.access.role = shared::markup_access::Role::Guest;
  EXPECT_FALSE(h.step(5, 5));  // another user's stroke in a room
  EXPECT_EQ(h.doc.state_vector(), sv);
  // Back to Solo, so that the next refusal comes from the missing record and not from the guest's
  // role.
  h.target.access.role = shared::markup_access::Role::Solo;
  h.selection = SelectedItem{selected::Stroke{"gone"}};
  EXPECT_FALSE(h.step(5, 5));
  EXPECT_EQ(h.doc.state_vector(), sv);
}

// A frame of the drag in which the pointer rests still rewrites the record, unchanged, for a
// record the mover moves itself and for an audio pin alike.
TEST(Mover, AStillFrameOfADragRewritesTheRecord) {
  Harness h;
  const auto stroke = tools_test::stroke("s", "ana", {{0.1f, 0.1f}, {0.2f, 0.2f}});
  put(h.doc, "strokes_map", stroke);
  model::AudioData a;
  a.id = "a";
  a.author = "ana";
  a.pos = {0.5f, 0.5f};
  put(h.doc, "audios_map", a);
  for (const SelectedItem& item : {SelectedItem{selected::Stroke{"s"}}, SelectedItem{selected::Audio{"a"}}}) {
    h.selection = item;
    const auto sv = h.doc.state_vector();
    EXPECT_TRUE(h.step(0, 0)) << item.id();
    EXPECT_NE(h.doc.state_vector(), sv) << item.id();
  }
  EXPECT_EQ(h.read<model::StrokeData>("strokes_map", "s").points, stroke.points);
  EXPECT_EQ(h.read<model::AudioData>("audios_map", "a").pos, a.pos);
}

// The page is chosen once, from the mean y of all points, and the same 1.05 is then taken off each
// of them: 1.1 and 1.2 become 0.05 and 0.15, still 0.1 apart.
TEST(Mover, StrokeKeepsItsShapeAcrossPages) {
  Harness h;
  put(h.doc, "strokes_map", tools_test::stroke("s", "ana", {{0.1f, 0.9f}, {0.2f, 1.0f}}, 2));
  h.selection = SelectedItem{selected::Stroke{"s"}};
  ASSERT_TRUE(h.step(0, 200));  // mean y 1.15
  auto r = h.read<model::StrokeData>("strokes_map", "s");
  EXPECT_EQ(r.page_index, 3);
  EXPECT_NEAR(r.points[0][1], 1.1f - 1.05f, 1e-5);
  EXPECT_NEAR(r.points[1][1] - r.points[0][1], 0.1f, 1e-5);
}

TEST(Mover, DraggingALargeAudioPinDoesNotPileUpItsRecording) {
  Harness h;
  model::AudioData a;
  a.id = "a";
  a.author = "ana";
  a.pos = {0.5f, 0.5f};
  a.wav_bytes.assign(1 << 20, 3);
  put(h.doc, "audios_map", a);
  h.selection = SelectedItem{selected::Audio{"a"}};
  const auto before = h.doc.encode_state_as_update_v1().size();
  // Every third frame rests, so 80 of the 120 move by one point and the pin ends 0.08 further
  // right. The recording is 1 MiB; keeping a new copy per frame would add about 120 MiB, whereas
  // the limit below is 2 MiB.
  for (int i = 0; i < 120; ++i) h.step(i % 3 == 0 ? 0.0f : 1.0f, 0.0f);
  const auto after = h.doc.encode_state_as_update_v1().size();
  EXPECT_LT(after - before, 2u << 20);
  EXPECT_NEAR(h.read<model::AudioData>("audios_map", "a").pos[0], 0.5f + 80 / 1000.0f, 1e-4);
}

TEST(Mover, DragEndFlagsTheRoomUpdate) {
  Harness h;
  // The document holds no such stroke, so the flag depends on the drag's end and the tool in hand,
  // not on a record having been written.
  h.selection = SelectedItem{selected::Stroke{"s"}};
  PageToolInput in;
  in.response.drag_stopped = true;
  page_mover(ToolType::Mover, in, h.target);
  EXPECT_TRUE(h.doc_changed);
  h.doc_changed = false;
  page_mover(ToolType::Eraser, in, h.target);
  EXPECT_FALSE(h.doc_changed);
}

}  // namespace
}  // namespace client::tools

namespace client::tools {
namespace {

using canvas::page_mover::drag_selection;
using canvas::page_mover::MoverTarget;
using canvas::page_mover::page_mover;

// Harness and put come from the unnamed namespace above, which is the same one reopened. The press
// sweeps over x at 100, mine at 200 and y at 300. The host's own mark goes without a question,
// while the two marks by "bo" are collected and asked about once, on release.
TEST(Mover, EraserPressThroughThePageHandlerAsksOncePerPress) {
  Harness h;
  h.target.access.role = shared::markup_access::Role::Host;
  put(h.doc, "strokes_map", tools_test::stroke("x", "bo", {{0.1f, 0.5f}}));
  put(h.doc, "strokes_map", tools_test::stroke("y", "bo", {{0.3f, 0.5f}}));
  put(h.doc, "strokes_map", tools_test::stroke("mine", "ana", {{0.2f, 0.5f}}));
  OwnerErase queue;
  const canvas::hit_test::Searcher hits;
  EraseTarget erase{h.doc, h.state, &hits};
  // page_mover decides when the eraser acts and calls the lambda with the page and point; erase_at
  // then either erases or queues the mark.
  auto frame = [&](PageResponse r) {
    PageToolInput in;
    in.page_rect = {0, 0, 1000, 1000};
    in.response = r;
    page_mover(ToolType::Eraser, in, h.target, &queue,
               [&](std::uint16_t page, const HitPoint& at) { erase_at(h.target.access, queue, erase, page, at); });
  };
  PageResponse start;
  start.drag_started = true;
  start.interact_pos = Vec2{100, 500};
  frame(start);
  for (float x : {150.0f, 200.0f, 250.0f, 300.0f}) {
    PageResponse d;
    d.dragged = true;
    d.interact_pos = Vec2{x, 500};
    frame(d);
    EXPECT_FALSE(queue.owner_erase_prompt);  // never while the press lasts
  }
  PageResponse stop;
  stop.drag_stopped = true;
  frame(stop);
  EXPECT_TRUE(queue.owner_erase_prompt);
  EXPECT_EQ(queue.pending_owner_erase.size(), 2u);
  EXPECT_EQ(queue.title(), "Erase 2 marks by bo?");
  EXPECT_FALSE(tools_test::has(h.doc, "strokes_map", "mine"));
  // While the question is open another press erases nothing.
  frame(start);
  // The new press starts right on x, yet the queue does not grow and x stays in the document until
  // the question is answered.
  EXPECT_EQ(queue.pending_owner_erase.size(), 2u);
  EXPECT_TRUE(tools_test::has(h.doc, "strokes_map", "x"));
}

}  // namespace
}  // namespace client::tools
