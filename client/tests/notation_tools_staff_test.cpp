// Staff bars: staff time refusals, moving and deleting the picked note, playing a bar and stopping
// it, the Mover's page carry, and the cursor glyphs against the music font's character map
// (fontTools).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "client/src/instrument_tools/page_stamp_dials.hpp"
#include "client/src/tools/chords.hpp"
#include "client/src/tools/staff_frame.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/record_io.hpp"
#include "client/tests/notation_tools_chord_staff_fixtures.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/run_tool.hpp"

namespace ch = client::tools::chords;
namespace tst = client::tools::staff;
namespace cs = shared::chord_symbol;
namespace sb = shared::staff_bar;
namespace tl = client::tools;
namespace crdt = platform::crdt;

namespace {

using chord_staff_testing::Chords;
using chord_staff_testing::Router;
using chord_staff_testing::Staff;

TEST(StaffTool, ChordModeAddsAHeadInsideANotesColumn) {
  Staff f;
  const auto id = f.bar_with({0});
  f.staff.armed.chord = true;
  const auto bar = *tst::stored_staff(f.c, id);
  const auto col = sb::layout::layout(bar).columns.at(0);
  sb::StaffPart slot;
  slot.kind = sb::StaffPartKind::Slot;
  slot.step = 4;
  slot.index = 1;
  EXPECT_TRUE(tst::staff_part_click(f.c, id, slot, (col.start + col.end) / 2));
  auto after = *tst::stored_staff(f.c, id);
  ASSERT_EQ(after.events.size(), 1u);
  ASSERT_EQ(after.events[0].heads.size(), 2u);
  EXPECT_EQ(f.staff.pick, (tst::StaffPick{tst::PickKind::Head, 1, id, 0}));
  // Outside every column the armed note is inserted at the slot's index.
  EXPECT_TRUE(tst::staff_part_click(f.c, id, slot, col.end + 200));
  after = *tst::stored_staff(f.c, id);
  EXPECT_EQ(after.events.size(), 2u);
  EXPECT_EQ(f.staff.pick, (tst::StaffPick{tst::PickKind::Head, 0, id, 1}));
  // A rest is never stacked: armed as a rest, the click inserts.
  f.staff.armed.rest = true;
  EXPECT_TRUE(tst::staff_part_click(f.c, id, slot, (col.start + col.end) / 2));
  EXPECT_EQ(tst::stored_staff(f.c, id)->events.size(), 3u);
  EXPECT_EQ(f.staff.pick->kind, tst::PickKind::Event);
}

// In chord mode a click inside a rest's column writes a head into that event: the rest becomes
// a note of its own value, and its head is picked.
TEST(StaffTool, ChordModeTurnsARestItsColumnHoldsIntoANote) {
  Staff f;
  const auto id = f.bar_with({});
  auto bar = *tst::stored_staff(f.c, id);
  sb::StaffArmed rest = f.staff.armed;
  rest.rest = true;
  rest.value = shared::metronome::NoteValue::Half;
  bar.events.push_back(rest.event(0));
  tst::write_staff(f.c, bar);
  ASSERT_TRUE(tst::stored_staff(f.c, id)->events.at(0).heads.empty());
  f.staff.armed.chord = true;
  const auto col = sb::layout::layout(*tst::stored_staff(f.c, id)).columns.at(0);
  sb::StaffPart slot;
  slot.kind = sb::StaffPartKind::Slot;
  slot.step = 4;
  slot.index = 1;
  EXPECT_TRUE(tst::staff_part_click(f.c, id, slot, (col.start + col.end) / 2));
  const auto after = *tst::stored_staff(f.c, id);
  ASSERT_EQ(after.events.size(), 1u) << "no new event is inserted";
  ASSERT_EQ(after.events[0].heads.size(), 1u);
  EXPECT_EQ(after.events[0].heads[0].step, 4);
  EXPECT_EQ(after.events[0].value, shared::metronome::NoteValue::Half);
  EXPECT_EQ(f.staff.pick, (tst::StaffPick{tst::PickKind::Head, 0, id, 0}));
}

TEST(StaffTool, TimeSignatures) {
  Staff f;
  const auto id = f.bar_with({});
  struct Case {
    std::optional<sb::TimeSig> time;
    bool applied;
  };
  const Case cases[] = {
      {sb::TimeSig{5, 6}, false}, {sb::TimeSig{17, 4}, false}, {sb::TimeSig{6, 8}, true}, {std::nullopt, true}};
  for (const auto& k : cases) {
    EXPECT_EQ(tst::set_staff_time(f.c, k.time), k.applied);
    if (k.applied) {
      EXPECT_EQ(tst::stored_staff(f.c, id)->time, k.time);
    }
  }
  EXPECT_EQ(f.saves, 2);  // refused signatures are not armed
}

// The time signature goes to the selected bar before the focused one, and with neither it is
// only armed.
TEST(StaffTool, TimeSignatureTargetsTheSelectedBarThenTheFocusedOne) {
  Staff f;
  const auto focused = f.bar_with({});
  const auto selected = f.bar_with({});
  tst::focus_staff(f.c, focused);
  f.selection = tl::SelectedItem{tl::selected::StaffBar{selected}};
  const sb::TimeSig three_four{3, 4}, two_two{2, 2}, six_eight{6, 8};
  EXPECT_TRUE(tst::set_staff_time(f.c, three_four));
  EXPECT_EQ(tst::stored_staff(f.c, selected)->time, three_four);
  EXPECT_EQ(tst::stored_staff(f.c, focused)->time, std::nullopt);
  // A selection of another kind leaves the focused bar as the target.
  f.selection = tl::SelectedItem{tl::selected::Text{selected}};
  EXPECT_TRUE(tst::set_staff_time(f.c, two_two));
  EXPECT_EQ(tst::stored_staff(f.c, focused)->time, two_two);
  EXPECT_EQ(tst::stored_staff(f.c, selected)->time, three_four);
  // Nothing to write to: false, yet the signature is armed and saved.
  f.selection.reset();
  f.staff.put_down();
  const int saves = f.saves;
  EXPECT_FALSE(tst::set_staff_time(f.c, six_eight));
  EXPECT_EQ(f.staff.armed.time, six_eight);
  EXPECT_EQ(f.saves, saves + 1);
  EXPECT_EQ(tst::stored_staff(f.c, focused)->time, two_two);
}

TEST(StaffTool, ShiftAndDeleteThePickedNote) {
  struct Case {
    std::size_t pick;
    int delta;
    bool moved;
    std::vector<std::int8_t> after;
  };
  const Case shifts[] = {
      {0, 1, true, {2, 0, 4}}, {2, -2, true, {4, 0, 2}}, {0, -1, false, {0, 2, 4}}, {2, 1, false, {0, 2, 4}}};
  for (const auto& k : shifts) {
    Staff f;
    const auto id = f.bar_with({0, 2, 4});
    f.staff.pick = tst::StaffPick{tst::PickKind::Head, 0, id, k.pick};
    EXPECT_EQ(tst::shift_staff_note(f.c, k.delta), k.moved);
    EXPECT_EQ(f.steps(id), k.after);
    if (k.moved) {
      EXPECT_EQ(f.staff.pick->event, k.pick + k.delta);
    }
  }
  // Deleting: a head of a chord goes alone; a single head takes its note with it.
  Staff f;
  const auto id = f.bar_with({0, 4});
  ASSERT_TRUE(tst::update_staff(f.c, id, sb::staff_edit::AddHead{0, sb::StaffHead{2}}));
  f.staff.pick = tst::StaffPick{tst::PickKind::Head, 1, id, 0};
  EXPECT_TRUE(tst::delete_staff_note(f.c));
  EXPECT_EQ(tst::stored_staff(f.c, id)->events[0].heads.size(), 1u);
  EXPECT_FALSE(tst::delete_staff_note(f.c));  // the pick is gone
  f.staff.pick = tst::StaffPick{tst::PickKind::Head, 0, id, 1};
  EXPECT_TRUE(tst::delete_staff_note(f.c));
  EXPECT_EQ(f.steps(id), (std::vector<std::int8_t>{0}));
  // Someone else's bar is not changed.
  auto theirs = *tst::stored_staff(f.c, id);
  theirs.author = "bo";
  tst::write_staff(f.c, theirs);
  f.c.may_change = [](std::string_view, std::string_view author) { return author == "ana"; };
  f.staff.pick = tst::StaffPick{tst::PickKind::Head, 0, id, 0};
  EXPECT_FALSE(tst::delete_staff_note(f.c));
  EXPECT_EQ(f.steps(id), (std::vector<std::int8_t>{0}));
}

TEST(StaffTool, PlayToggleAndPageCarry) {
  Staff f;
  const auto id = f.bar_with({0, 2, 4});
  tst::play_staff(f.c, id);
  ASSERT_TRUE(f.staff.player);
  EXPECT_EQ(f.staff.playing, id);
  // Pressed again while it plays: it stops.
  tst::play_staff(f.c, id);
  EXPECT_FALSE(f.staff.player);
  EXPECT_FALSE(f.staff.playing);
  // Played to its end, the same press starts it again.
  tst::play_staff(f.c, id);
  ASSERT_TRUE(f.staff.player);
  // Rendering runs on its own thread: wait until it is done and the position at its end.
  ASSERT_TRUE(test_support::eventually([&] {
    f.staff.player->seek_secs(60);
    return f.staff.player->is_finished();
  }));
  tst::play_staff(f.c, id);
  ASSERT_TRUE(f.staff.player);
  EXPECT_EQ(f.staff.playing, id);
  EXPECT_LT(f.staff.player->elapsed_secs(), 1.0f);  // from the start again
  // No device: a toast, no player.
  std::vector<std::string> toasts;
  f.c.toast = [&](const std::string& t) { toasts.push_back(t); };
  f.c.output_mode = 9;
  tst::stop_staff(f.staff);
  tst::play_staff(f.c, id);
  EXPECT_FALSE(f.staff.player);
  EXPECT_EQ(toasts.size(), 1u);

  // The Mover carries a bar across pages in steps of 1.05.
  struct Case {
    float dy;
    std::uint16_t page;
    float y;
  };
  const auto y0 = tst::stored_staff(f.c, id)->pos[1];
  const Case carries[] = {{1.0f, 1, y0 + 1.0f - 1.05f}, {-1.0f, 0, y0}, {-1.0f, 0, y0 - 1.0f}};
  for (const auto& k : carries) {
    auto txn = f.doc.transact_mut();
    tst::move_in(*txn, f.state.staff_bars, id, 3, 0.0f, k.dy);
    const auto bar = tl::read_record<sb::StaffBarData>(f.doc, *txn, "staff_bars_map", id);
    EXPECT_EQ(bar->page_index, k.page);
    EXPECT_NEAR(bar->pos[1], k.y, 1e-5);
    // The sidecar's bar map handed in holds the same move.
    EXPECT_EQ(f.state.staff_bars.at(id).page_index, k.page);
    EXPECT_NEAR(f.state.staff_bars.at(id).pos[1], k.y, 1e-5);
  }
  // A bar that is not in the document moves nothing.
  auto txn = f.doc.transact_mut();
  tst::move_in(*txn, f.state.staff_bars, "staff-none", 3, 0.1f, 0.1f);
  EXPECT_FALSE(f.state.staff_bars.contains("staff-none"));
}

TEST(StaffTool, DecodeReadsOnlyByteBuffersThatHoldABar) {
  Staff f;
  const auto id = f.bar_with({0, 2});
  const auto stored = *tst::stored_staff(f.c, id);
  std::vector<std::uint8_t> bytes;
  {
    auto txn = f.doc.transact();
    const auto map = txn->get_map("staff_bars_map");
    ASSERT_TRUE(map);
    const crdt::Value* v = map->get(*txn, id);
    ASSERT_TRUE(v && v->is_bytes());
    bytes.assign(v->as_bytes().begin(), v->as_bytes().end());
  }
  EXPECT_EQ(tst::decode(crdt::Value::bytes(bytes)), std::optional<sb::StaffBarData>(stored));
  EXPECT_EQ(tst::decode(crdt::Value::bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 3))), std::nullopt);
  EXPECT_EQ(tst::decode(crdt::Value("staff")), std::nullopt);
}

TEST(StaffTool, RouterClicksPlaceAndWriteNotes) {
  Staff f;
  platform::crdt::Doc& doc = f.doc;
  client::sidecar::SidecarState& state = f.state;
  client::instrument_tools::StampDials dials;
  client::instrument_tools::StampTarget target{doc, state, "ana"};
  target.selection = &f.selection;
  client::instrument_tools::StampOps ops;
  ops.staff = &f.c;
  tl::PageToolInput in;
  in.page_rect = {0, 0, 600, 800};
  in.visible_rect = in.page_rect;
  in.scale = 1;
  const auto click = [&](float x, float y) {
    in.response = {};
    in.response.clicked = true;
    in.response.interact_pos = tl::Vec2{x, y};
    return client::instrument_tools::page_stamp_dials(tl::ToolType::Staff, in, {}, {}, false, dials, target, ops);
  };
  EXPECT_TRUE(click(100, 200));
  ASSERT_EQ(state.staff_bars.size(), 1u);
  const auto id = state.staff_bars.begin()->first;
  const auto bar = *tst::stored_staff(f.c, id);
  // Three notes written on the bar's middle line, each to the right of the last.
  const auto laid = sb::layout::layout(bar);
  for (int i = 0; i < 3; ++i) {
    const float x = bar.pos[0] * 600 + laid.header_end + 10 + 30.0f * static_cast<float>(i) + 20;
    EXPECT_TRUE(click(x, bar.pos[1] * 800)) << i;
  }
  EXPECT_EQ(tst::stored_staff(f.c, id)->events.size(), 3u);
  // The hit test across kinds finds the bar inside its drawn bounds only.
  {
    auto txn = f.doc.transact();
    const auto r = sb::layout::bounds(bar);
    const float x = bar.pos[0] + (r[0] + r[2]) / 2 / 600, y = bar.pos[1] + (r[1] + r[3]) / 2 / 800;
    EXPECT_EQ(tst::staff_item_at(*txn, 0, x, y, 600, 800, 1), (tl::SelectedItem{tl::selected::StaffBar{id}}));
    EXPECT_FALSE(tst::staff_item_at(*txn, 0, x, bar.pos[1] + (r[3] + 20) / 800, 600, 800, 1));
    EXPECT_FALSE(tst::staff_item_at(*txn, 1, x, y, 600, 800, 1));
  }
  // The timeline lock stops the staff tool.
  dials.tools_locked = true;
  EXPECT_FALSE(click(300, 600));
  EXPECT_EQ(state.staff_bars.size(), 1u);
}

// Two bars laid one over the other: the pointer's bar is the focused one where they overlap, else
// the first in the document map's order; the hit test across kinds always takes the map's first.
TEST(StaffTool, OverlappingBarsPreferTheFocusedOneForThePointer) {
  Staff f;
  const auto a = tst::place_staff(f.c, 0, std::nullopt, 100, 200, 600, 800);
  const auto b = tst::place_staff(f.c, 0, std::nullopt, 100, 200, 600, 800);
  const auto bar = *tst::stored_staff(f.c, a);
  ASSERT_EQ(tst::stored_staff(f.c, b)->pos, bar.pos);
  ASSERT_EQ(tst::stored_staff(f.c, b)->length, bar.length);
  const float x = (bar.pos[0] * 600 + sb::layout::layout(bar).header_end + 30) / 600, y = bar.pos[1];
  auto txn = f.doc.transact();
  std::vector<std::string> order;
  txn->get_map("staff_bars_map")->for_each(*txn, [&](std::string_view key, const crdt::Value&) {
    order.emplace_back(key);
  });
  ASSERT_EQ(order.size(), 2u);
  const struct {
    std::optional<std::string> focused;
    std::string want;
  } rows[] = {{std::nullopt, order[0]}, {order[0], order[0]}, {order[1], order[1]}, {"gone", order[0]}};
  for (const auto& row : rows) {
    const auto hit = tst::staff_at(*txn, 0, row.focused, x, y, 600, 800, 1);
    ASSERT_TRUE(hit) << row.focused.value_or("none");
    EXPECT_EQ(hit->first, row.want) << row.focused.value_or("none");
    EXPECT_EQ(hit->second.kind, sb::StaffPartKind::Slot) << row.focused.value_or("none");
  }
  EXPECT_EQ(tst::staff_item_at(*txn, 0, x, y, 600, 800, 1), (tl::SelectedItem{tl::selected::StaffBar{order[0]}}));
}

TEST(StaffTool, CursorGlyphsAreInTheMusicFont) {
  ASSERT_TRUE(test_support::require_tool("/usr/bin/python3"));
  std::string points;
  for (bool rest : {false, true})
    for (int v = 0; v < 7; ++v) {
      sb::StaffArmed armed;
      armed.rest = rest;
      armed.value = static_cast<shared::metronome::NoteValue>(v);
      const auto g = tst::staff_cursor_glyph(armed, true, true);
      ASSERT_TRUE(g);
      // The glyph is one code point of the private use area, three bytes of UTF-8.
      ASSERT_EQ(g->size(), 3u);
      const unsigned cp = ((static_cast<unsigned char>((*g)[0]) & 0x0F) << 12) |
                          ((static_cast<unsigned char>((*g)[1]) & 0x3F) << 6) |
                          (static_cast<unsigned char>((*g)[2]) & 0x3F);
      points += std::to_string(cp) + " ";
    }
  EXPECT_FALSE(tst::staff_cursor_glyph({}, false, true));
  EXPECT_FALSE(tst::staff_cursor_glyph({}, true, false));
  const std::string font = std::string(TESSALINE_NODE_MODULES) + "/@vexflow-fonts/bravura/bravura.otf";
  const auto r = test_support::run_tool(
      {"/usr/bin/python3", "-c",
       "import sys\nfrom fontTools.ttLib import TTFont\ncmap = TTFont(sys.argv[1]).getBestCmap()\n"
       "missing = [p for p in sys.argv[2].split() if int(p) not in cmap]\nprint(len(sys.argv[2].split()), missing)",
       font, points});
  ASSERT_TRUE(r.ok()) << r.err;
  EXPECT_EQ(r.out, "14 []\n");
}

}  // namespace
