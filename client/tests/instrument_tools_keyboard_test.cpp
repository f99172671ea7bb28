// Keyboard diagrams: placing from the preset dial, the editor's commit table, finding and moving.
#include <gtest/gtest.h>

#include <cmath>

#include "client/tests/hit_test_support.hpp"
#include "client/src/instrument_tools/keyboard_tool.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"
#include "client/tests/record_value_cases.hpp"
#include "client/tests/tools_test_support.hpp"

namespace it = client::instrument_tools;
namespace tl = client::tools;
namespace pk = shared::piano_keyboard;

namespace {

struct Fixture {
  platform::crdt::Doc doc;
  client::sidecar::SidecarState state;
  std::optional<tl::SelectedItem> selection, last;
  it::StampTarget t{doc, state, "ana"};
  it::KeyboardTool tool;
  int saved = 0;
  int steps = 0;
  Fixture() {
    t.selection = &selection;
    // An emptied diagram is removed through the hit test's search, as the application hands it.
    t.hits = &client::canvas::hit_test::searcher();
    t.last_placed = &last;
    t.close_undo_step = [this] { ++steps; };
    tool.save_settings = [this](const it::KeyboardArmed&) { ++saved; };
  }
};

TEST(KeyboardDiagrams, DialArmsThePresetAndPlaces) {
  Fixture f;
  // About 76° clockwise from straight up on the five-slot dial: the second slot (72° sectors).
  const auto id = it::place_keyboard_from_dial(f.t, f.tool, 0, {0.1f, 0.1f}, {40, -10}, 600, 800);
  EXPECT_EQ(id.rfind("keyboard-", 0), 0u);
  EXPECT_EQ(f.tool.armed.preset, pk::KeyboardPreset::TriadRoot);
  EXPECT_EQ(f.saved, 1);
  const auto d = it::stored_piano_keyboard(f.t, id);
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->keys.empty());
  EXPECT_EQ(f.selection, (tl::SelectedItem{tl::selected::PianoKeyboard{id}}));
  EXPECT_EQ(f.tool.last_placed, id);
  // A tap keeps the armed preset and saves nothing.
  it::place_keyboard_from_dial(f.t, f.tool, 0, {0.5f, 0.5f}, {0, 0}, 600, 800);
  EXPECT_EQ(f.tool.armed.preset, pk::KeyboardPreset::TriadRoot);
  EXPECT_EQ(f.saved, 1);
}

TEST(KeyboardDiagrams, CommitTable) {
  Fixture f;
  const auto id = it::place_keyboard_from_dial(f.t, f.tool, 0, {0.1f, 0.1f}, {0, 0}, 600, 800);
  // No editor: nothing.
  EXPECT_FALSE(it::commit_piano_keyboard_editor(f.t, f.tool));
  // An unchanged copy writes nothing.
  it::edit_piano_keyboard(f.t, f.tool, id);
  ASSERT_TRUE(f.tool.editor);
  int before = f.steps;
  EXPECT_FALSE(it::commit_piano_keyboard_editor(f.t, f.tool));
  EXPECT_EQ(f.steps, before);
  EXPECT_FALSE(f.tool.editor);
  // An edited copy is written.
  it::edit_piano_keyboard(f.t, f.tool, id);
  f.tool.editor->working.tap_key(f.tool.editor->working.keys.front().key);
  EXPECT_TRUE(it::commit_piano_keyboard_editor(f.t, f.tool));
  EXPECT_EQ(*it::stored_piano_keyboard(f.t, id), f.state.piano_keyboards.at(id));
  // An emptied diagram goes, with the selection that named it.
  it::edit_piano_keyboard(f.t, f.tool, id);
  f.tool.editor->working.keys.clear();
  EXPECT_TRUE(it::commit_piano_keyboard_editor(f.t, f.tool));
  EXPECT_FALSE(it::stored_piano_keyboard(f.t, id));
  EXPECT_EQ(f.state.piano_keyboards.count(id), 0u);
  EXPECT_FALSE(f.selection);
  EXPECT_FALSE(f.tool.last_placed);
  // A missing diagram opens no editor.
  it::edit_piano_keyboard(f.t, f.tool, "keyboard-none");
  EXPECT_FALSE(f.tool.editor);
}

TEST(KeyboardDiagrams, CommitLeavesTheArmedLookAlone) {
  Fixture f;
  const auto id = it::place_keyboard_from_dial(f.t, f.tool, 0, {0.1f, 0.1f}, {0, 0}, 600, 800);
  it::edit_piano_keyboard(f.t, f.tool, id);
  f.tool.editor->working.octaves = 3;
  f.tool.editor->working.scale = 1.5f;
  f.tool.armed.octaves = 2;
  f.tool.armed.scale = 0.5f;
  EXPECT_TRUE(it::commit_piano_keyboard_editor(f.t, f.tool));
  EXPECT_EQ(f.tool.armed.octaves, 2);
  EXPECT_FLOAT_EQ(f.tool.armed.scale, 0.5f);
  // The overlay arms the edited look itself, before it commits.
  it::edit_piano_keyboard(f.t, f.tool, id);
  // It carries all five of the diagram's choices: scale, colour, labels, hand and octave count.
  f.tool.editor->working.hand = pk::KeyboardHand::Left;
  f.tool.editor->working.labels = pk::KeyLabels::Pitches;
  f.tool.editor->working.scale = 1.2f;
  f.tool.editor->working.color = {9, 8, 7, 255};
  f.tool.armed.hand = pk::KeyboardHand::Right;
  f.tool.armed.labels = pk::KeyLabels::Fingers;
  it::arm_editor_look(f.tool);
  EXPECT_EQ(f.tool.armed.hand, pk::KeyboardHand::Left);
  EXPECT_EQ(f.tool.armed.octaves, 3);
  EXPECT_EQ(f.tool.armed.labels, pk::KeyLabels::Pitches);
  EXPECT_FLOAT_EQ(f.tool.armed.scale, 1.2f);
  EXPECT_EQ(f.tool.armed.color, (std::array<std::uint8_t, 4>{9, 8, 7, 255}));
}

TEST(KeyboardDiagrams, ApplyStyleCarriesOnlyScaleAndColour) {
  Fixture f;
  // Nothing in hand: saved, nothing changed.
  EXPECT_FALSE(it::apply_piano_keyboard_style(f.t, f.tool));
  EXPECT_EQ(f.saved, 1);
  const auto id = it::place_keyboard_from_dial(f.t, f.tool, 0, {0.1f, 0.1f}, {0, 0}, 600, 800);
  const auto placed = *it::stored_piano_keyboard(f.t, id);
  f.selection.reset();  // the diagram placed last is in hand
  f.tool.armed.color = {200, 10, 10, 255};
  f.tool.armed.scale = 9.0f;  // clamped to 1.5
  f.tool.armed.labels = pk::KeyLabels::Pitches;
  f.tool.armed.hand = pk::KeyboardHand::Left;
  f.tool.armed.octaves = 3;
  int steps = f.steps;
  EXPECT_TRUE(it::apply_piano_keyboard_style(f.t, f.tool));
  EXPECT_FLOAT_EQ(f.tool.armed.scale, 1.5f);
  EXPECT_EQ(f.steps, steps + 2);  // one undo step of its own
  auto d = *it::stored_piano_keyboard(f.t, id);
  EXPECT_EQ(d.color, (std::array<uint8_t, 4>{200, 10, 10, 255}));
  EXPECT_FLOAT_EQ(d.scale, 1.5f);
  EXPECT_EQ(d.labels, placed.labels);
  EXPECT_EQ(d.hand, placed.hand);
  EXPECT_EQ(d.octaves, placed.octaves);
  // The same style again changes nothing.
  EXPECT_FALSE(it::apply_piano_keyboard_style(f.t, f.tool));
  // The selected diagram goes before the one placed last.
  const auto other = it::place_keyboard_from_dial(f.t, f.tool, 0, {0.5f, 0.5f}, {0, 0}, 600, 800);
  f.selection = tl::SelectedItem{tl::selected::PianoKeyboard{id}};
  f.tool.armed.color = {0, 0, 255, 255};
  EXPECT_TRUE(it::apply_piano_keyboard_style(f.t, f.tool));
  EXPECT_EQ(it::stored_piano_keyboard(f.t, id)->color, (std::array<uint8_t, 4>{0, 0, 255, 255}));
  EXPECT_EQ(it::stored_piano_keyboard(f.t, other)->color, (std::array<uint8_t, 4>{200, 10, 10, 255}));
  // With the editor open only the working copy changes.
  it::edit_piano_keyboard(f.t, f.tool, id);
  f.tool.armed.color = {0, 255, 0, 255};
  EXPECT_TRUE(it::apply_piano_keyboard_style(f.t, f.tool));
  EXPECT_EQ(f.tool.editor->working.color, (std::array<uint8_t, 4>{0, 255, 0, 255}));
  EXPECT_EQ(it::stored_piano_keyboard(f.t, id)->color, (std::array<uint8_t, 4>{0, 0, 255, 255}));
  EXPECT_FALSE(it::apply_piano_keyboard_style(f.t, f.tool));
}

TEST(KeyboardDiagrams, FoundAndMovedWithinThePage) {
  Fixture f;
  const auto id = it::place_keyboard_from_dial(f.t, f.tool, 0, {0.1f, 0.1f}, {0, 0}, 600, 800);
  const auto d = *it::stored_piano_keyboard(f.t, id);
  // The box (pos × page, 109 × 46 page units at the diagram's scale for two octaves) grown by 2
  // screen points on every side, on a page of 600 × 800 screen points at zoom 1 and at zoom 2.
  ASSERT_EQ(d.octaves, 2);
  struct Probe {
    float zoom;
    float left, below;  // screen points outside the box's left edge and below its bottom edge
    uint16_t page;
    bool hit;
  };
  const Probe probes[] = {
      {1, -1, -1, 0, true},   {1, 1.9f, -1, 0, true}, {1, 2.1f, -1, 0, false}, {1, -1, 1.9f, 0, true},
      {1, -1, 2.1f, 0, false}, {2, 1.9f, -1, 0, true}, {2, 2.1f, -1, 0, false}, {2, -1, 1.9f, 0, true},
      {2, -1, 2.1f, 0, false}, {1, -1, -1, 1, false},
  };
  for (const Probe& p : probes) {
    const float bottom = d.pos[1] * 800 + 46 * d.scale * p.zoom;  // in screen points
    const tl::HitPoint at{d.pos[0] - p.left / 600, (bottom + p.below) / 800, 600, 800, p.zoom};
    const std::string what = "zoom " + std::to_string(p.zoom) + " left " + std::to_string(p.left) + " below " +
                             std::to_string(p.below) + " page " + std::to_string(p.page);
    {
      // The hit test's own form, in its write transaction.
      auto txn = f.doc.transact_mut();
      const auto hit = ::client::hit_test_support::any_at(*txn, p.page, at);
      EXPECT_EQ(hit.has_value(), p.hit) << what;
      if (hit) {
        EXPECT_EQ(*hit, (tl::SelectedItem{tl::selected::PianoKeyboard{id}})) << what;
      }
    }
    {
      // And the read form of the searches that hold only a read transaction, alike.
      auto txn = f.doc.transact();
      EXPECT_EQ(::client::hit_test_support::any_at(*txn, p.page, at).has_value(), p.hit) << what;
    }
  }
  {
    auto txn = f.doc.transact_mut();
    it::piano_keyboard::move_in(*txn, f.state.piano_keyboards, id, 2.0f, -2.0f);
  }
  const auto moved = *it::stored_piano_keyboard(f.t, id);
  EXPECT_FLOAT_EQ(moved.pos[0], 1.0f);
  EXPECT_FLOAT_EQ(moved.pos[1], 0.0f);
}

// Of two diagrams lying over each other, the one whose key the map made first is found (the map's
// own order, not its keys' sorted order).
TEST(KeyboardDiagrams, OverlappingDiagramsAreFoundInTheMapsOrder) {
  Fixture f;
  for (const char* id : {"keyboard-b", "keyboard-a"}) {
    pk::PianoKeyboardData d = pk::PianoKeyboardData::from_preset(id, "ana", 0, {0.2f, 0.2f},
                                                                 pk::KeyboardPreset::FiveFinger, 2,
                                                                 pk::KeyLabels::Fingers, pk::KeyboardHand::Right,
                                                                 1.0f, {0, 0, 0, 255});
    it::write_piano_keyboard(f.t, d);
  }
  auto txn = f.doc.transact_mut();
  const auto hit = it::piano_keyboard_at(*txn, 0, {0.25f, 0.22f}, 600, 800, 1);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->id(), "keyboard-b");
}

// A diagram is read from a document value only when the value is a byte buffer that decodes.
TEST(KeyboardDiagrams, DecodeTakesOnlyBytesThatDecode) {
  pk::PianoKeyboardData d = pk::PianoKeyboardData::from_preset(
      "keyboard-1", "ana", 2, {0.25f, 0.5f}, pk::KeyboardPreset::Octave, 3, pk::KeyLabels::Pitches,
      pk::KeyboardHand::Left, 1.25f, {1, 2, 3, 255});
  for (const auto& c : client::record_values::record_value_cases(client::canvas::view_frame::encode(d), "keyboard-1")) {
    const auto got = it::piano_keyboard::decode(c.value);
    EXPECT_EQ(got.has_value(), c.decodes) << c.what;
    if (got) {
      EXPECT_EQ(*got, d) << c.what;
    }
  }
}

// Opening the editor again drops the open one uncommitted and starts a fresh control state, with
// the diagram's look armed.
TEST(KeyboardDiagrams, EditingReplacesTheOpenEditor) {
  Fixture f;
  const auto first = it::place_keyboard_from_dial(f.t, f.tool, 0, {0.1f, 0.1f}, {0, 0}, 600, 800);
  const auto second = it::place_keyboard_from_dial(f.t, f.tool, 0, {0.6f, 0.6f}, {0, 0}, 600, 800);
  auto look = *it::stored_piano_keyboard(f.t, second);
  look.octaves = 3;
  look.labels = pk::KeyLabels::Pitches;
  look.hand = pk::KeyboardHand::Left;
  look.scale = 0.75f;
  look.color = {9, 8, 7, 255};
  it::write_piano_keyboard(f.t, look);
  it::edit_piano_keyboard(f.t, f.tool, first);
  ASSERT_TRUE(f.tool.editor);
  const auto before = *it::stored_piano_keyboard(f.t, first);
  f.tool.editor->working.keys.clear();
  f.tool.editor->shown = true;
  it::edit_piano_keyboard(f.t, f.tool, second);
  ASSERT_TRUE(f.tool.editor);
  EXPECT_EQ(f.tool.editor->id, second);
  EXPECT_FALSE(f.tool.editor->shown);
  EXPECT_EQ(f.tool.editor->working, look);
  EXPECT_EQ(*it::stored_piano_keyboard(f.t, first), before);  // the dropped editor wrote nothing
  EXPECT_EQ(f.tool.armed.octaves, 3);
  EXPECT_EQ(f.tool.armed.labels, pk::KeyLabels::Pitches);
  EXPECT_EQ(f.tool.armed.hand, pk::KeyboardHand::Left);
  EXPECT_FLOAT_EQ(f.tool.armed.scale, 0.75f);
  EXPECT_EQ(f.tool.armed.color, (std::array<uint8_t, 4>{9, 8, 7, 255}));
}

// Writing or removing a diagram while the document is borrowed by another transaction is the
// caller's fault: the program stops rather than drop the diagram or keep one the editor emptied.
TEST(KeyboardDiagramsDeathTest, AWriteOrRemoveWhileTheDocumentIsBorrowedStopsTheProgram) {
  EXPECT_DEATH(
      {
        Fixture f;
        auto open = f.doc.transact();
        pk::PianoKeyboardData d;
        d.id = "keyboard-1";
        it::write_piano_keyboard(f.t, d);
      },
      "a keyboard diagram was written while the annotation document was borrowed");
  EXPECT_DEATH(
      {
        Fixture f;
        const auto id = it::place_keyboard_from_dial(f.t, f.tool, 0, {0.1f, 0.1f}, {0, 0}, 600, 800);
        it::edit_piano_keyboard(f.t, f.tool, id);
        f.tool.editor->working.keys.clear();
        auto open = f.doc.transact();
        it::commit_piano_keyboard_editor(f.t, f.tool);
      },
      "a keyboard diagram was removed while the annotation document was borrowed");
}

}  // namespace
