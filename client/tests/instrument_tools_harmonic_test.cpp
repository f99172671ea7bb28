// Harmonic markings: a click places one on free paper only; finding and moving.
#include <gtest/gtest.h>

#include "client/src/instrument_tools/finders.hpp"
#include "client/tests/hit_test_support.hpp"
#include "client/src/instrument_tools/harmonic_tool.hpp"
#include "client/src/instrument_tools/page_stamp_dials.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"
#include "client/tests/record_value_cases.hpp"
#include "platform/src/crdt/undo.hpp"

namespace it = client::instrument_tools;
namespace tl = client::tools;

namespace {

TEST(Harmonics, ClickPlacesOnFreePaperThroughTheFrame) {
  platform::crdt::Doc doc;
  client::sidecar::SidecarState state;
  std::optional<tl::SelectedItem> selection;
  it::StampTarget t{doc, state, "ana"};
  t.selection = &selection;
  it::StampDials dials;
  tl::PageToolInput in;
  in.page_rect = {0, 0, 500, 800};
  in.visible_rect = in.page_rect;
  in.response.clicked = true;
  in.response.interact_pos = tl::Vec2{250, 400};
  EXPECT_TRUE(it::page_stamp_dials(tl::ToolType::ViolinHarmonic, in, {true, true, false}, {}, false, dials, t, {}));
  ASSERT_TRUE(selection);
  const auto id = selection->id();
  EXPECT_EQ(id.rfind("harmonic-", 0), 0u);
  EXPECT_EQ(dials.harmonic.last_placed, id);
  const auto d = it::stored_violin_harmonic(t, id);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->pos, (std::array<float, 2>{0.5f, 0.5f}));
  // A second click on it places nothing.
  EXPECT_FALSE(it::page_stamp_dials(tl::ToolType::ViolinHarmonic, in, {true, true, false}, {}, false, dials, t, {}));
  EXPECT_EQ(state.violin_harmonics.size(), 1u);
  // Locked tools: nothing.
  dials.tools_locked = true;
  in.response.interact_pos = tl::Vec2{50, 50};
  EXPECT_FALSE(it::page_stamp_dials(tl::ToolType::ViolinHarmonic, in, {true, true, false}, {}, false, dials, t, {}));

  {
    auto txn = doc.transact();
    EXPECT_EQ(::client::hit_test_support::any_at(*txn, 0, tl::HitPoint{0.5f, 0.5f, 500, 800, 1}),
              (tl::SelectedItem{tl::selected::ViolinHarmonic{id}}));
  }
  // The general hit test asks inside the write transaction it holds.
  {
    auto txn = doc.transact_mut();
    EXPECT_EQ(it::violin_harmonic_at(*txn, 0, {0.5f, 0.5f}, 500, 800, 1),
              (tl::SelectedItem{tl::selected::ViolinHarmonic{id}}));
    EXPECT_FALSE(it::violin_harmonic_at(*txn, 1, {0.5f, 0.5f}, 500, 800, 1));
  }
  auto move = it::instrument_move_other(doc, state, 1);
  {
    auto txn = doc.transact_mut();
    move(*txn, tl::SelectedItem{tl::selected::ViolinHarmonic{id}}, 0.7f, 0.1f, tl::PageToolInput{});
  }
  EXPECT_FLOAT_EQ(it::stored_violin_harmonic(t, id)->pos[0], 1.0f);
  EXPECT_FLOAT_EQ(it::stored_violin_harmonic(t, id)->pos[1], 0.6f);
}

// A placed marking carries the armed style and colour, and each one written is an undo step of
// its own, even when two follow each other at once.
TEST(Harmonics, EachPlacedMarkingIsItsOwnUndoStepInTheArmedStyle) {
  namespace vh = shared::violin_harmonic;
  platform::crdt::Doc doc;
  {
    auto txn = doc.transact_mut();
    txn->get_or_insert_map("violin_harmonics_map");
  }
  platform::crdt::UndoManager undo(doc, *doc.get_map("violin_harmonics_map"));
  client::sidecar::SidecarState state;
  std::optional<tl::SelectedItem> selection;
  it::StampTarget t{doc, state, "ana"};
  t.selection = &selection;
  t.close_undo_step = [&undo] { undo.stop_capturing(); };
  it::HarmonicTool tool;
  tool.style.harmonic_type = vh::HarmonicType::Artificial;
  tool.style.touch_interval = vh::TouchInterval::Fifth;
  tool.style.stopped_pitch = 64;
  tool.style.show_sounding_pitch = false;
  tool.color = {200, 10, 30, 255};
  const auto a = it::violin_harmonic_click(t, tool, 0, {0.2f, 0.3f}, 500, 800, 1);
  const auto b = it::violin_harmonic_click(t, tool, 0, {0.7f, 0.6f}, 500, 800, 1);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(selection, (tl::SelectedItem{tl::selected::ViolinHarmonic{*b}}));
  EXPECT_EQ(tool.last_placed, b);
  const auto stored = it::stored_violin_harmonic(t, *a);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->harmonic_type, vh::HarmonicType::Artificial);
  EXPECT_EQ(stored->touch_interval, vh::TouchInterval::Fifth);
  EXPECT_EQ(stored->stopped_pitch, 64);
  EXPECT_FALSE(stored->show_sounding_pitch);
  EXPECT_EQ(stored->color, (std::array<std::uint8_t, 4>{200, 10, 30, 255}));
  EXPECT_EQ(stored->author, "ana");
  EXPECT_EQ(undo.undo_stack_len(), 2u);
  ASSERT_TRUE(undo.undo());
  EXPECT_FALSE(it::stored_violin_harmonic(t, *b));
  EXPECT_TRUE(it::stored_violin_harmonic(t, *a));
}

// The Mover's move of a marking: by the offset, each coordinate stopped at the page's edge, into
// the document and into the marking map it is handed (the table of the sidecar state's harmonics).
TEST(Harmonics, AMoveStopsAtEachEdgeAndReachesTheMarkingMapItIsHanded) {
  struct Case {
    std::array<float, 2> by;
    std::array<float, 2> want;
  };
  const Case cases[] = {{{0.1f, -0.1f}, {0.6f, 0.4f}},
                        {{0.7f, 0.1f}, {1.0f, 0.6f}},
                        {{-0.9f, -0.8f}, {0.0f, 0.0f}},
                        {{0.3f, 0.6f}, {0.8f, 1.0f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.by[0] << ", " << c.by[1]);
    platform::crdt::Doc doc;
    client::sidecar::SidecarState state;
    it::StampTarget t{doc, state, "ana"};
    it::HarmonicTool tool;
    const auto id = it::violin_harmonic_click(t, tool, 0, {0.5f, 0.5f}, 500, 800, 1);
    ASSERT_TRUE(id);
    client::sidecar::ById<shared::violin_harmonic::ViolinHarmonicData> markings;
    {
      auto txn = doc.transact_mut();
      it::violin_harmonic::move_in(*txn, markings, *id, c.by[0], c.by[1]);
    }
    const auto stored = it::stored_violin_harmonic(t, *id);
    ASSERT_TRUE(stored);
    EXPECT_FLOAT_EQ(stored->pos[0], c.want[0]);
    EXPECT_FLOAT_EQ(stored->pos[1], c.want[1]);
    ASSERT_EQ(markings.count(*id), 1u);
    EXPECT_EQ(markings.at(*id).pos, stored->pos);
  }
  // A marking that is not there moves nothing and adds nothing.
  platform::crdt::Doc doc;
  client::sidecar::ById<shared::violin_harmonic::ViolinHarmonicData> markings;
  {
    auto txn = doc.transact_mut();
    it::violin_harmonic::move_in(*txn, markings, "harmonic-none", 0.1f, 0.1f);
  }
  EXPECT_TRUE(markings.empty());
}

// A marking is read from a document value only when the value is a byte buffer that decodes.
TEST(Harmonics, DecodeTakesOnlyBytesThatDecode) {
  namespace vh = shared::violin_harmonic;
  vh::HarmonicStyle style;
  style.harmonic_type = vh::HarmonicType::Artificial;
  const auto m = vh::ViolinHarmonicData::from_style("harmonic-1", "ana", 3, style, {4, 5, 6, 255}, {0.25f, 0.75f});
  for (const auto& c : client::record_values::record_value_cases(client::canvas::view_frame::encode(m), "harmonic-1")) {
    const auto got = it::violin_harmonic::decode(c.value);
    EXPECT_EQ(got.has_value(), c.decodes) << c.what;
    if (got) {
      EXPECT_EQ(*got, m) << c.what;
    }
  }
}

}  // namespace
