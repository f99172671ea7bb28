// Keyboard diagrams: placing from the preset dial, the editor's commit table, finding and moving.
#include <gtest/gtest.h>

#include <cmath>

#include "client/src/instrument_tools/finders.hpp"
#include "client/src/instrument_tools/keyboard_tool.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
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
  EXPECT_EQ(f.selection, (tl::SelectedItem{tl::SelKind::PianoKeyboard, id}));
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

TEST(KeyboardDiagrams, FoundAndMovedWithinThePage) {
  Fixture f;
  const auto id = it::place_keyboard_from_dial(f.t, f.tool, 0, {0.1f, 0.1f}, {0, 0}, 600, 800);
  const auto d = *it::stored_piano_keyboard(f.t, id);
  tl::HitFinders finders;
  it::fill_hit_finders(finders);
  {
    auto txn = f.doc.transact();
    // A point just inside the box's top-left corner (the box lies at pos × page size).
    const auto hit = finders.piano_keyboard_at(f.doc, *txn, 0,
                                               tl::HitPoint{d.pos[0] + 1.0f / 600, d.pos[1] + 1.0f / 800, 600, 800, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->id, id);
    EXPECT_FALSE(finders.piano_keyboard_at(f.doc, *txn, 1, tl::HitPoint{d.pos[0], d.pos[1], 600, 800, 1}));
  }
  {
    auto txn = f.doc.transact_mut();
    it::move_piano_keyboard_in(f.doc, *txn, f.state, id, 2.0f, -2.0f);
  }
  const auto moved = *it::stored_piano_keyboard(f.t, id);
  EXPECT_FLOAT_EQ(moved.pos[0], 1.0f);
  EXPECT_FLOAT_EQ(moved.pos[1], 0.0f);
}

}  // namespace
