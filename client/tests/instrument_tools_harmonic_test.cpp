// Harmonic markings: a click places one on free paper only; finding and moving.
#include <gtest/gtest.h>

#include "client/src/instrument_tools/finders.hpp"
#include "client/src/instrument_tools/page_stamp_dials.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"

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
  EXPECT_TRUE(it::page_stamp_dials(tl::ToolType::ViolinHarmonic, in, {true, true, false}, false, dials, t, {}));
  ASSERT_TRUE(selection);
  const auto id = selection->id;
  EXPECT_EQ(id.rfind("harmonic-", 0), 0u);
  EXPECT_EQ(dials.harmonic.last_placed, id);
  const auto d = it::stored_violin_harmonic(t, id);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->pos, (std::array<float, 2>{0.5f, 0.5f}));
  // A second click on it places nothing.
  EXPECT_FALSE(it::page_stamp_dials(tl::ToolType::ViolinHarmonic, in, {true, true, false}, false, dials, t, {}));
  EXPECT_EQ(state.violin_harmonics.size(), 1u);
  // Locked tools: nothing.
  dials.tools_locked = true;
  in.response.interact_pos = tl::Vec2{50, 50};
  EXPECT_FALSE(it::page_stamp_dials(tl::ToolType::ViolinHarmonic, in, {true, true, false}, false, dials, t, {}));

  tl::HitFinders finders;
  it::fill_hit_finders(finders);
  {
    auto txn = doc.transact();
    EXPECT_EQ(finders.violin_harmonic_at(doc, *txn, 0, tl::HitPoint{0.5f, 0.5f, 500, 800, 1}),
              (tl::SelectedItem{tl::SelKind::ViolinHarmonic, id}));
  }
  auto move = it::instrument_move_other(doc, state, 1);
  {
    auto txn = doc.transact_mut();
    move(*txn, tl::SelectedItem{tl::SelKind::ViolinHarmonic, id}, 0.7f, 0.1f, tl::PageToolInput{});
  }
  EXPECT_FLOAT_EQ(it::stored_violin_harmonic(t, id)->pos[0], 1.0f);
  EXPECT_FLOAT_EQ(it::stored_violin_harmonic(t, id)->pos[1], 0.6f);
}

}  // namespace
