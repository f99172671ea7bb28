// Shift lines and bow rulers: placing by click and drag, finding their handles, moving.
#include <gtest/gtest.h>

#include "client/src/instrument_tools/finders.hpp"
#include "client/tests/hit_test_support.hpp"
#include "client/src/instrument_tools/violin_guide_tool.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/record_io.hpp"

namespace it = client::instrument_tools;
namespace tl = client::tools;
namespace vg = shared::violin_guide;

namespace {

// Places or writes guides through a shared Fixture, then reads the stored records back from
// "violin_guides_map" to check where their handles ended up. Members are built in the order
// declared, so doc and state must stand before t, whose initializer uses them. read opens a
// transaction of its own, so the tests close the block holding their write transaction before they
// call it. Coordinates are fractions of the page, and the 500 and 800 passed along are its size in
// points.
struct Fixture {
  platform::crdt::Doc doc;
  client::sidecar::SidecarState state;
  it::StampTarget t{doc, state, "ana"};
  it::ViolinGuideTool tool;
  std::optional<vg::ViolinGuideData> read(const std::string& id) {
    auto txn = doc.transact();
    return tl::read_record<vg::ViolinGuideData>(doc, *txn, "violin_guides_map", id);
  }
};

TEST(ViolinGuides, ClickPlacesARulerButNoShiftLine) {
  Fixture f;
  const auto ruler =
      it::place_violin_guide(f.t, f.tool, vg::ViolinGuideKind::BowRuler, 0, std::nullopt, {0.3f, 0.4f}, 500, 800);
  ASSERT_TRUE(ruler);
  EXPECT_EQ(ruler->rfind("guide-", 0), 0u);
  // With no second point the ruler gets a default length: a click at x 0.3 ends at 0.5, a fifth of
  // the page's width further on.
  EXPECT_NEAR(f.read(*ruler)->end[0], 0.5f, 1e-6);
  EXPECT_EQ(f.tool.last_placed, ruler);
  // A shift line has no such default, so without a second point there is no id to return.
  EXPECT_EQ(it::place_violin_guide(f.t, f.tool, vg::ViolinGuideKind::Shift, 0, std::nullopt, {0.3f, 0.4f}, 500, 800),
            std::nullopt);
  // A ruler keeps its start's height; a shift line runs any way.
  const auto level = it::place_violin_guide(f.t, f.tool, vg::ViolinGuideKind::BowRuler, 0, it::Vec2{0.6f, 0.7f},
                                            {0.3f, 0.4f}, 500, 800);
  // The drag ended at y 0.7, yet the ruler's end takes 0.4 from its start.
  EXPECT_FLOAT_EQ(f.read(*level)->end[1], 0.4f);
  const auto shift =
      it::place_violin_guide(f.t, f.tool, vg::ViolinGuideKind::Shift, 0, it::Vec2{0.6f, 0.7f}, {0.3f, 0.4f}, 500, 800);
  ASSERT_TRUE(shift);
  EXPECT_FLOAT_EQ(f.read(*shift)->end[1], 0.7f);
}

TEST(ViolinGuides, OutOfRangeFingerIsStoredAsNone) {
  Fixture f;
  f.tool.style.start_finger = 7;
  const auto id =
      it::place_violin_guide(f.t, f.tool, vg::ViolinGuideKind::Shift, 0, it::Vec2{0.6f, 0.7f}, {0.3f, 0.4f}, 500, 800);
  // The bad finger is dropped when stored, neither clamped nor a reason to refuse the guide.
  EXPECT_EQ(f.read(*id)->style.start_finger, std::nullopt);
}

TEST(ViolinGuides, ShortGuideIsGrabbedByItsEndAndMoves) {
  Fixture f;
  // The handles 8 points apart on screen.
  vg::ViolinGuideData g;
  g.id = "g1";
  g.author = "ana";
  g.kind = vg::ViolinGuideKind::Shift;
  g.start = {0.2f, 0.5f};
  // 0.016 of a 500 point width is 8 points, so the probe at x 0.208 lies 4 points from either
  // handle. The end handle has to win that tie.
  g.end = {0.216f, 0.5f};
  it::write_violin_guide(f.t, g);
  // Found alike in a read transaction and in the write transaction the Eraser's search holds.
  const tl::HitPoint at{0.208f, 0.5f, 500, 800, 1};
  {
    auto txn = f.doc.transact();
    const auto hit = ::client::hit_test_support::any_at(*txn, 0, at);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->kind(), tl::SelKind::ViolinGuideEnd);
  }
  {
    auto txn = f.doc.transact_mut();
    const auto hit = ::client::hit_test_support::any_at(*txn, 0, at);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->kind(), tl::SelKind::ViolinGuideEnd);
  }
  auto move = it::instrument_move_other(f.doc, f.state, 1);
  {
    auto txn = f.doc.transact_mut();
    move(*txn, tl::SelectedItem{tl::selected::ViolinGuide{"g1"}}, 0.1f, 0.1f, tl::PageToolInput{});
  }
  EXPECT_NEAR(f.read("g1")->start[0], 0.3f, 1e-6);
  // The move has to reach the sidecar state as well as the document, or the two copies of the
  // guide would disagree.
  EXPECT_NEAR(f.state.violin_guides.at("g1").start[1], 0.6f, 1e-6);
}

// Each part of a guide moves on its own in the caller's transaction, the moved copy going into the
// guide map handed in; an entry that is no guide changes nothing.
TEST(ViolinGuides, MovingAPartWritesTheDocumentAndTheGuideMapHandedIn) {
  // start and end are the positions expected after a move by 0.1 both ways, not the ones the guide
  // begins with.
  struct Case {
    const char* name;
    vg::ViolinGuideGrab grab;
    it::Vec2 start, end;
  };
  const Case cases[] = {
      {"start handle", vg::ViolinGuideGrab::Start, {0.3f, 0.6f}, {0.6f, 0.5f}},
      {"end handle", vg::ViolinGuideGrab::End, {0.2f, 0.5f}, {0.7f, 0.6f}},
      {"whole guide, kept on the page", vg::ViolinGuideGrab::Whole, {0.25f, 0.6f}, {1.0f, 0.6f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    vg::ViolinGuideData g;
    g.id = "g1";
    g.kind = vg::ViolinGuideKind::Shift;
    g.start = {0.2f, 0.5f};
    g.end = {0.6f, 0.5f};
    // From x 0.95 only 0.05 is left before the page's edge. The whole guide therefore moves 0.05
    // across, its start going from 0.2 to 0.25 so the length is kept, while y still moves the full
    // 0.1.
    if (c.grab == vg::ViolinGuideGrab::Whole) g.end = {0.95f, 0.5f};
    it::write_violin_guide(f.t, g);
    // Starts empty, so finding "g1" in it later shows that move_in adds the entry and doesn't need
    // one there already.
    client::sidecar::ById<vg::ViolinGuideData> handed;
    {
      auto txn = f.doc.transact_mut();
      it::violin_guide::move_in(*txn, handed, "g1", c.grab, 0.1f, 0.1f);
    }
    const auto stored = f.read("g1");
    ASSERT_TRUE(stored);
    EXPECT_NEAR(stored->start[0], c.start[0], 1e-6);
    EXPECT_NEAR(stored->start[1], c.start[1], 1e-6);
    EXPECT_NEAR(stored->end[0], c.end[0], 1e-6);
    EXPECT_NEAR(stored->end[1], c.end[1], 1e-6);
    ASSERT_TRUE(handed.count("g1"));
    EXPECT_NEAR(handed.at("g1").end[0], c.end[0], 1e-6);
  }
  Fixture f;
  {
    auto txn = f.doc.transact_mut();
    auto map = txn->get_or_insert_map("violin_guides_map");
    const std::vector<std::uint8_t> junk = {1, 2, 3};
    // The key exists but its bytes are no guide record, which is a different path from the key
    // "missing" that was never inserted.
    map.insert(*txn, "junk", platform::crdt::Value::bytes(junk));
  }
  client::sidecar::ById<vg::ViolinGuideData> handed;
  {
    auto txn = f.doc.transact_mut();
    it::violin_guide::move_in(*txn, handed, "junk", vg::ViolinGuideGrab::Whole, 0.1f, 0.1f);
    it::violin_guide::move_in(*txn, handed, "missing", vg::ViolinGuideGrab::Whole, 0.1f, 0.1f);
  }
  EXPECT_TRUE(handed.empty());
}

}  // namespace
