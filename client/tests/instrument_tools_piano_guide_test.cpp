// Pedal lines and their notches, the pending guide of the dial, and moving a notch.
#include <gtest/gtest.h>

#include "client/src/instrument_tools/piano_guide_tool.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/record_io.hpp"

namespace it = client::instrument_tools;
namespace tl = client::tools;
namespace pg = shared::piano_guide;

namespace {

struct Fixture {
  platform::crdt::Doc doc;
  client::sidecar::SidecarState state;
  std::optional<tl::SelectedItem> selection;
  it::StampTarget t{doc, state, "ana"};
  it::PianoGuideTool tool;
  int ids = 0;
  Fixture() {
    t.selection = &selection;
    t.new_id = [this] { return std::to_string(++ids); };
  }
  std::optional<pg::PianoGuideData> read(const std::string& id) {
    auto txn = doc.transact();
    return tl::read_record<pg::PianoGuideData>(doc, *txn, "piano_guides_map", id);
  }
  // A page shown 500 × 800 points at zoom 1; the line runs from (100, 400) to (300, 400).
  std::string line() {
    return *it::finish_piano_guide_drag(t, tool, pg::PianoGuideKind::PedalLine, 0, it::Vec2{0.6f, 0.5f}, {0.2f, 0.5f},
                                        500, 800);
  }
};

TEST(PedalLines, ClickAddsAndRemovesNotches) {
  Fixture f;
  const auto id = f.line();
  EXPECT_EQ(id, "piano-guide-1");
  EXPECT_EQ(it::pedal_line_click(f.t, 0, {200.0f / 500, 0.5f}, 500, 800, 1), id);
  ASSERT_EQ(f.read(id)->notches.size(), 1u);
  EXPECT_NEAR(f.read(id)->notches[0], 0.5f, 1e-5);
  EXPECT_EQ(f.selection, (tl::SelectedItem{tl::selected::PianoGuide{id}}));
  // The same point is now on the notch: it goes.
  EXPECT_EQ(it::pedal_line_click(f.t, 0, {200.0f / 500, 0.5f}, 500, 800, 1), id);
  EXPECT_TRUE(f.read(id)->notches.empty());
  // The handles change nothing.
  EXPECT_EQ(it::pedal_line_click(f.t, 0, {300.0f / 500, 0.5f}, 500, 800, 1), std::nullopt);
  EXPECT_TRUE(f.read(id)->notches.empty());
}

TEST(PedalLines, NotchToggleNeedsTheRightToChangeTheLine) {
  Fixture f;
  const auto id = f.line();
  f.t.may_change = [](std::string_view, std::string_view author) { return author != "ana"; };
  EXPECT_EQ(it::pedal_line_click(f.t, 0, {200.0f / 500, 0.5f}, 500, 800, 1), std::nullopt);
  EXPECT_TRUE(f.read(id)->notches.empty());
}

TEST(PedalLines, OtherGuidesWaitForTheDialAndIgnoreTheNotchClick) {
  Fixture f;
  // A click without a drag gives a pedal line a fifth of the page wide.
  const auto click =
      it::finish_piano_guide_drag(f.t, f.tool, pg::PianoGuideKind::PedalLine, 0, std::nullopt, {0.1f, 0.2f}, 500, 800);
  ASSERT_TRUE(click);
  EXPECT_NEAR(f.read(*click)->end[0], 0.3f, 1e-6);
  EXPECT_NEAR(f.read(*click)->end[1], 0.2f, 1e-6);
  // A substitution is kept for its dial, then written when the dial resolves.
  EXPECT_EQ(it::finish_piano_guide_drag(f.t, f.tool, pg::PianoGuideKind::Substitution, 0, it::Vec2{0.6f, 0.7f},
                                        {0.2f, 0.7f}, 500, 800),
            std::nullopt);
  ASSERT_TRUE(f.tool.pending);
  const auto sub = it::resolve_piano_guide_dial(f.t, f.tool);
  ASSERT_TRUE(sub);
  EXPECT_FALSE(f.tool.pending);
  EXPECT_EQ(f.read(*sub)->kind, pg::PianoGuideKind::Substitution);
  EXPECT_EQ(it::resolve_piano_guide_dial(f.t, f.tool), std::nullopt);
  EXPECT_EQ(it::pedal_line_click(f.t, 0, {0.4f, 0.7f}, 500, 800, 1), std::nullopt);
}

// A write the document cannot take (a read still open on it) stops the program rather than
// report a guide that was never stored.
TEST(PedalLinesDeathTest, AWriteTheDocumentRefusesStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Fixture f;
        auto reading = f.doc.transact();
        f.line();
      },
      "piano guide piano-guide-1 not written");
}

TEST(PedalLines, NotchMovesStopAtTheLineEnds) {
  Fixture f;
  const auto id = f.line();
  it::pedal_line_click(f.t, 0, {200.0f / 500, 0.5f}, 500, 800, 1);
  tl::SelectedItem notch;
  {
    auto txn = f.doc.transact();
    notch = *it::piano_guide_at(*txn, 0, {200.0f / 500, 0.5f}, 500, 800, 1);
  }
  EXPECT_EQ(notch.kind(), tl::SelKind::PianoGuideNotch);
  EXPECT_EQ(std::get<tl::selected::PianoGuideNotch>(notch).notch, 0);
  const auto sel = it::selected_piano_guide(notch);
  ASSERT_TRUE(sel);
  EXPECT_EQ(*sel, std::make_tuple(id, uint8_t{2}, uint8_t{0}));
  {
    auto txn = f.doc.transact_mut();
    const auto& [gid, part, index] = *sel;
    it::piano_guide::move_in(*txn, f.state.piano_guides, gid, part, index, 0.5f, 0);
  }
  EXPECT_FLOAT_EQ(f.read(id)->notches[0], 0.95f);
  EXPECT_FLOAT_EQ(f.state.piano_guides.at(id).notches[0], 0.95f);
  EXPECT_EQ(it::selected_piano_guide(tl::SelectedItem{tl::selected::Stroke{"s"}}), std::nullopt);
}

TEST(PianoGuideTool, EachGuideSelectionNamesItsPartAndNotch) {
  const struct {
    tl::SelectedItem item;
    uint8_t part, notch;
  } cases[] = {
      {tl::SelectedItem{tl::selected::PianoGuideStart{"g"}}, 0, 0},
      {tl::SelectedItem{tl::selected::PianoGuideEnd{"g"}}, 1, 0},
      {tl::SelectedItem{tl::selected::PianoGuideNotch{"g", 4}}, 2, 4},
      {tl::SelectedItem{tl::selected::PianoGuide{"g"}}, 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.part));
    EXPECT_EQ(it::selected_piano_guide(c.item), std::make_tuple(std::string("g"), c.part, c.notch));
  }
}

}  // namespace
