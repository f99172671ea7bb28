// Fingerboard diagrams: the editor's commit table, finding and moving.
#include <gtest/gtest.h>

#include "client/src/instrument_tools/finders.hpp"
#include "client/tests/hit_test_support.hpp"
#include "client/src/instrument_tools/fingerboard_tool.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"

namespace it = client::instrument_tools;
namespace tl = client::tools;
namespace vf = shared::violin_fingerboard;

namespace {

struct Fixture {
  platform::crdt::Doc doc;
  client::sidecar::SidecarState state;
  std::optional<tl::SelectedItem> selection;
  it::StampTarget t{doc, state, "ana"};
  it::FingerboardTool tool;
  int steps = 0;
  Fixture() {
    t.selection = &selection;
    // An emptied diagram is removed through the hit test's search, as the application hands it.
    t.hits = &client::canvas::hit_test::searcher();
    t.close_undo_step = [this] { ++steps; };
  }
  std::string stored() {
    auto d = vf::ViolinFingerboardData::from_preset("fb1", "ana", 0, vf::FingerboardPreset::FirstHigh2,
                                                    {10, 20, 30, 255}, {0.2f, 0.3f}, 1.0f);
    it::write_violin_fingerboard(t, d);
    return d.id;
  }
};

TEST(FingerboardDiagrams, CommitTable) {
  Fixture f;
  EXPECT_FALSE(it::commit_violin_fingerboard_editor(f.t, f.tool));
  const auto id = f.stored();
  // The same copy writes nothing.
  it::edit_violin_fingerboard(f.t, f.tool, id);
  ASSERT_TRUE(f.tool.editor);
  EXPECT_EQ(f.tool.color, (std::array<uint8_t, 4>{10, 20, 30, 255}));
  const int before = f.steps;
  EXPECT_FALSE(it::commit_violin_fingerboard_editor(f.t, f.tool));
  EXPECT_EQ(f.steps, before);
  EXPECT_EQ(f.tool.last_placed, id);
  // An edited copy is written.
  it::edit_violin_fingerboard(f.t, f.tool, id);
  f.tool.editor->working = f.tool.editor->working.with_preset(vf::FingerboardPreset::Third);
  const auto edited = f.tool.editor->working.sanitized();
  EXPECT_TRUE(it::commit_violin_fingerboard_editor(f.t, f.tool));
  EXPECT_EQ(*it::stored_violin_fingerboard(f.t, id), edited);
  // An emptied stored diagram goes, with the selection that named it.
  f.selection = tl::SelectedItem{tl::selected::ViolinFingerboard{id}};
  it::edit_violin_fingerboard(f.t, f.tool, id);
  auto blank = f.tool.editor->working;
  for (auto& s : blank.string_dots) s.clear();
  blank.half_step_brackets.clear();
  ASSERT_TRUE(blank.is_blank());
  f.tool.editor->working = blank;
  EXPECT_TRUE(it::commit_violin_fingerboard_editor(f.t, f.tool));
  EXPECT_FALSE(it::stored_violin_fingerboard(f.t, id));
  EXPECT_EQ(f.state.violin_fingerboards.count(id), 0u);
  EXPECT_FALSE(f.selection);
  EXPECT_FALSE(f.tool.last_placed);
  // A blank new diagram leaves no trace.
  f.tool.editor = it::ViolinFingerboardEditor{blank, std::nullopt, 0, false};
  f.tool.editor->working.id = "fb-new";
  const int steps = f.steps;
  EXPECT_FALSE(it::commit_violin_fingerboard_editor(f.t, f.tool));
  EXPECT_EQ(f.steps, steps);
  EXPECT_FALSE(it::stored_violin_fingerboard(f.t, "fb-new"));
}

// Opening the editor on a stored diagram arms its scale, colour and instrument for the next one.
TEST(FingerboardDiagrams, OpeningADiagramArmsItsLook) {
  Fixture f;
  auto cello = vf::ViolinFingerboardData::from_preset("fb-cello", "ana", 0, vf::FingerboardPreset::FirstHigh2,
                                                      {90, 40, 20, 255}, {0.2f, 0.3f}, 1.25f);
  cello.instrument = vf::BowedInstrument::Cello;
  it::write_violin_fingerboard(f.t, cello);
  tl::ToolStyles armed;
  armed.violin_fingerboard_instrument = vf::BowedInstrument::Violin;
  armed.violin_fingerboard_scale = 1.0f;
  armed.violin_fingerboard_color = {0, 0, 0, 255};
  it::edit_violin_fingerboard(f.t, f.tool, "fb-cello");
  ASSERT_TRUE(f.tool.editor);
  it::adopt_armed_look(f.tool, armed);
  EXPECT_EQ(armed.violin_fingerboard_instrument, vf::BowedInstrument::Cello);
  EXPECT_FLOAT_EQ(armed.violin_fingerboard_scale, 1.25f);
  EXPECT_EQ(armed.violin_fingerboard_color, (std::array<uint8_t, 4>{90, 40, 20, 255}));
}

TEST(FingerboardDiagrams, FoundAndMovedWithinThePage) {
  Fixture f;
  const auto id = f.stored();
  // The box (pos × page, 51 × 78 page units at the diagram's scale) grown by 2 screen points on
  // every side, on a page of 500 × 800 screen points at zoom 1 and at zoom 2.
  struct Probe {
    float zoom;
    float left, below;  // screen points outside the box's left edge and below its bottom edge
    uint16_t page;
    bool hit;
  };
  const Probe probes[] = {
      {1, -1, -1, 0, true},    {1, 1.9f, -1, 0, true}, {1, 2.1f, -1, 0, false}, {1, -1, 1.9f, 0, true},
      {1, -1, 2.1f, 0, false}, {2, 1.9f, -1, 0, true}, {2, 2.1f, -1, 0, false}, {2, -1, 1.9f, 0, true},
      {2, -1, 2.1f, 0, false}, {1, -1, -1, 1, false},
  };
  for (const Probe& p : probes) {
    const float bottom = 0.3f * 800 + 78 * p.zoom;  // in screen points
    const tl::HitPoint at{0.2f - p.left / 500, (bottom + p.below) / 800, 500, 800, p.zoom};
    const std::string what = "zoom " + std::to_string(p.zoom) + " left " + std::to_string(p.left) + " below " +
                             std::to_string(p.below) + " page " + std::to_string(p.page);
    {
      // The hit test's own form, in its write transaction.
      auto txn = f.doc.transact_mut();
      const auto hit = ::client::hit_test_support::any_at(*txn, p.page, at);
      EXPECT_EQ(hit.has_value(), p.hit) << what;
      if (hit) {
        EXPECT_EQ(*hit, (tl::SelectedItem{tl::selected::ViolinFingerboard{id}})) << what;
      }
    }
    {
      // And the read form of the searches that hold only a read transaction, alike.
      auto txn = f.doc.transact();
      EXPECT_EQ(::client::hit_test_support::any_at(*txn, p.page, at).has_value(), p.hit) << what;
    }
  }
  auto move = it::instrument_move_other(f.doc, f.state, 1);
  {
    auto txn = f.doc.transact_mut();
    move(*txn, tl::SelectedItem{tl::selected::ViolinFingerboard{id}}, 0.9f, -0.5f, tl::PageToolInput{});
  }
  const auto d = *it::stored_violin_fingerboard(f.t, id);
  EXPECT_FLOAT_EQ(d.pos[0], 1.0f);
  EXPECT_FLOAT_EQ(d.pos[1], 0.0f);
  // The sidecar's diagram map holds the moved copy.
  ASSERT_TRUE(f.state.violin_fingerboards.count(id));
  EXPECT_FLOAT_EQ(f.state.violin_fingerboards.at(id).pos[0], 1.0f);
  EXPECT_FLOAT_EQ(f.state.violin_fingerboards.at(id).pos[1], 0.0f);
}

// Of two diagrams lying over each other, the one whose key the map made first is found (the map's
// own order, not its keys' sorted order).
TEST(FingerboardDiagrams, OverlappingDiagramsAreFoundInTheMapsOrder) {
  Fixture f;
  for (const char* id : {"fb-b", "fb-a"}) {
    it::write_violin_fingerboard(f.t, vf::ViolinFingerboardData::from_preset(id, "ana", 0, vf::FingerboardPreset::FirstHigh2,
                                                                          {10, 20, 30, 255}, {0.2f, 0.3f}, 1.0f));
  }
  auto txn = f.doc.transact_mut();
  const auto hit = it::violin_fingerboard_at(*txn, 0, {0.21f, 0.31f}, 500, 800, 1);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->id(), "fb-b");
}

// A diagram reads only from a byte buffer holding one: any other value, or bytes that do not read,
// is no diagram to every reader (found, read back, moved), and the entry stays as it was.
TEST(FingerboardDiagrams, OnlyABufferHoldingADiagramDecodes) {
  Fixture f;
  const auto id = f.stored();
  auto good = it::stored_violin_fingerboard(f.t, id);
  ASSERT_TRUE(good);
  const auto bytes = client::canvas::view_frame::encode(*good);
  ASSERT_GT(bytes.size(), 8u);
  const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 8);
  struct Case {
    const char* what;
    platform::crdt::Value value;
    bool reads;
  };
  const Case cases[] = {
      {"the diagram's bytes", platform::crdt::Value::bytes(bytes), true},
      {"a text", platform::crdt::Value(std::string_view("fb1")), false},
      {"a number", platform::crdt::Value(int64_t{7}), false},
      {"cut bytes", platform::crdt::Value::bytes(cut), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto d = it::violin_fingerboard::decode(c.value);
    EXPECT_EQ(d.has_value(), c.reads);
    if (d) {
      EXPECT_TRUE(*d == *good);
    }
    {
      auto txn = f.doc.transact_mut();
      txn->get_or_insert_map("violin_fingerboards_map").insert(*txn, id, c.value);
    }
    EXPECT_EQ(it::stored_violin_fingerboard(f.t, id).has_value(), c.reads);
    {
      auto txn = f.doc.transact();
      EXPECT_EQ(it::violin_fingerboard_at(*txn, 0, {0.21f, 0.31f}, 500, 800, 1).has_value(), c.reads);
    }
    {
      auto txn = f.doc.transact_mut();
      it::violin_fingerboard::move_in(*txn, f.state.violin_fingerboards, id, 0.1f, 0.1f);
      const auto* after = txn->get_or_insert_map("violin_fingerboards_map").get(*txn, id);
      ASSERT_TRUE(after);
      if (!c.reads) {
        EXPECT_TRUE(*after == c.value) << "an entry that is no diagram is left untouched";
      }
    }
  }
}

// A write the document refuses (a read still open on it) ends the program rather than report a
// diagram written, or an emptied one removed, that is still as it was.
TEST(FingerboardDiagramsDeathTest, AWriteTheDocumentRefusesEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Fixture f;
        auto reading = f.doc.transact();
        f.stored();
      },
      "fingerboard diagram fb1 not written");
  EXPECT_DEATH(
      {
        Fixture f;
        const auto id = f.stored();
        auto blank = *it::stored_violin_fingerboard(f.t, id);
        for (auto& s : blank.string_dots) s.clear();
        blank.half_step_brackets.clear();
        f.tool.editor.emplace();
        f.tool.editor->working = blank;
        f.tool.editor->stored_id = id;
        auto reading = f.doc.transact();
        it::commit_violin_fingerboard_editor(f.t, f.tool);
      },
      "fingerboard diagram fb1 not removed");
}

}  // namespace
