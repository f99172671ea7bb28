// Chord symbols and the stamp router: the lift onto a staff, editing only what the user may move,
// the room's chord auditions (only the host's play), and the router's clicks, drags and double
// clicks on chords and staff bars. The staff tool itself is tested beside it
// (notation_tools_staff_test.cpp).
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

TEST(ChordTool, PlacementAboveTheStaff) {
  // A page of 500 × 1000 points shown at zoom 1; one staff from y = 400 to 440.
  struct Case {
    float y;         // the click, page points
    float expected;  // where the symbol sits
  };
  const Case cases[] = {
      {400 - 1.5f * 20, 400 - 0.9f * 20},  // 1.5 × size above the staff: lifted onto it
      {420, 400 - 0.9f * 20},              // on the staff
      {300, 300},                          // far above: stays at the click
      {1000, 1000},                        // the bottom edge
  };
  for (const auto& k : cases) {
    Chords f;
    f.boxes = {{0.1f, 0.4f, 0.9f, 0.44f}};
    const auto id = ch::chords_click(f.c, 0, 0.5f, k.y / 1000.0f, 500, 1000, 1);
    ASSERT_TRUE(id);
    const auto s = ch::stored_chord(f.c, *id);
    ASSERT_TRUE(s);
    EXPECT_NEAR(s->pos[1] * 1000.0f, k.expected, 1e-3) << k.y;
    EXPECT_FLOAT_EQ(s->pos[0], 0.5f);
    EXPECT_EQ(f.selection, (tl::SelectedItem{tl::selected::ChordStamp{*id}}));
  }
  // The vertical position is clamped to the page.
  Chords f;
  const auto id = ch::chords_click(f.c, 0, 0.5f, 0.999f, 500, 1000, 2);
  EXPECT_LE(ch::stored_chord(f.c, *id)->pos[1], 1.0f);
}

TEST(ChordTool, AnotherUsersSymbolOpensInTheEditorButOnlyAMovableOneChanges) {
  Chords f;
  f.armed.chord.kind = cs::ChordKind::Major;
  const auto id = *ch::chords_click(f.c, 0, 0.5f, 0.5f, 500, 1000, 1);
  auto theirs = *ch::stored_chord(f.c, id);
  theirs.author = "bo";
  ch::write_chord(f.c, theirs);
  f.c.may_change = [](std::string_view, std::string_view author) { return author == "ana"; };
  // A click on bo's symbol places nothing and opens the editor on it, its chord armed.
  f.selection.reset();
  EXPECT_FALSE(ch::chords_click(f.c, 0, 0.5f, 0.5f, 500, 1000, 1));
  EXPECT_TRUE(f.open);
  EXPECT_EQ(f.edited, id);
  EXPECT_EQ(f.armed.chord, theirs.chord);
  EXPECT_EQ(ch::stored_chord(f.c, id)->chord, theirs.chord);
  // Arming a chord with bo's symbol edited or selected leaves it as it was.
  cs::Chord seventh = f.armed.chord;
  seventh.kind = cs::ChordKind::Dominant7;
  EXPECT_FALSE(ch::set_armed_chord(f.c, seventh));
  f.selection = tl::SelectedItem{tl::selected::ChordStamp{id}};
  EXPECT_FALSE(ch::set_armed_chord(f.c, seventh));
  EXPECT_EQ(ch::stored_chord(f.c, id)->chord, theirs.chord);
  // Once the user may move it, the editor opens and the armed chord rewrites it.
  f.c.may_change = nullptr;
  EXPECT_TRUE(ch::edit_chord(f.c, id));
  EXPECT_TRUE(f.open);
  EXPECT_EQ(f.edited, id);
  EXPECT_TRUE(ch::set_armed_chord(f.c, seventh));
  EXPECT_EQ(ch::stored_chord(f.c, id)->chord.kind, cs::ChordKind::Dominant7);
  EXPECT_EQ(ch::stored_chord(f.c, id)->author, "bo");
}

TEST(ChordTool, RoomAuditions) {
  cs::room::RoomChordAudition a;
  a.sender = "teacher";
  a.midis = {60, 64, 67};
  a.label = "C";
  const shared::room_messages::ChordAudition from_host{"ROOM", "teacher", a.to_json()};
  a.sender = "pupil";
  const shared::room_messages::ChordAudition from_guest{"ROOM", "pupil", a.to_json()};
  a.sender = "ana";
  const shared::room_messages::ChordAudition own{"ROOM", "ana", a.to_json()};
  struct Case {
    const shared::room_messages::ChordAudition* message;
    bool is_host, muted;
    bool plays;
  };
  // Any participant's chord plays, except one's own, on the host's device, or with the room's
  // auditions muted here.
  const Case cases[] = {
      {&from_host, false, false, true},  {&from_guest, false, false, true}, {&own, false, false, false},
      {&from_host, true, false, false},  {&from_guest, true, false, false}, {&from_host, false, true, false},
  };
  for (const auto& k : cases) {
    std::unique_ptr<client::audio::ScorePlayer> player;
    ch::ChordSound sound{1, &player};
    const ch::AuditionRoom room{"ana", true, k.is_host, k.message->sender, k.muted};
    EXPECT_EQ(ch::ingest_chord_audition(sound, room, *k.message), k.plays) << k.message->sender;
    EXPECT_EQ(player != nullptr, k.plays);
  }
  // The server names another sender than the message does: dropped.
  {
    std::unique_ptr<client::audio::ScorePlayer> player;
    ch::ChordSound sound{1, &player};
    EXPECT_FALSE(ch::ingest_chord_audition(sound, {"ana", true, false, "teacher", false}, from_guest));
  }
  // No output device: the toast says so and nothing plays.
  std::unique_ptr<client::audio::ScorePlayer> player;
  std::vector<std::string> toasts;
  ch::ChordSound sound{7, &player, nullptr, [&](const std::string& t) { toasts.push_back(t); }};
  EXPECT_FALSE(ch::ingest_chord_audition(sound, {"ana", true, false, "teacher", false}, from_host));
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].rfind("⚠️ ", 0), 0u) << toasts[0];
}

TEST(StampRouter, StaffDragsOnlyBarsTheUserMayMove) {
  Router r;
  // A drag on bare paper draws a new bar from the press to the release.
  EXPECT_TRUE(r.drag({100, 300}, {400, 300}));
  ASSERT_EQ(r.f.state.staff_bars.size(), 1u);
  const auto id = r.f.state.staff_bars.begin()->first;
  const auto bar = *tst::stored_staff(r.f.c, id);
  EXPECT_FALSE(r.f.staff.drag);
  // The focused bar's move grip dragged 50 points down moves it.
  const auto grip = sb::layout::layout(bar).grips[0];
  const tl::Vec2 at{bar.pos[0] * 600 + grip[0], bar.pos[1] * 800 + grip[1]};
  EXPECT_TRUE(r.drag(at, {at[0], at[1] + 50}));
  const auto moved = *tst::stored_staff(r.f.c, id);
  EXPECT_NEAR((moved.pos[1] - bar.pos[1]) * 800, 50, 0.01);
  // Someone else's bar: the grip starts no drag, and nothing is written.
  auto theirs = moved;
  theirs.author = "bo";
  tst::write_staff(r.f.c, theirs);
  r.f.c.may_change = [](std::string_view, std::string_view author) { return author == "ana"; };
  const tl::Vec2 at2{moved.pos[0] * 600 + grip[0], moved.pos[1] * 800 + grip[1]};
  EXPECT_FALSE(r.drag(at2, {at2[0], at2[1] + 50}));
  EXPECT_EQ(*tst::stored_staff(r.f.c, id), theirs);
}

// The stamp frame's chord operations over a chord tool of its own (the application binds its own).
void route_chords(Router& r, Chords& c) {
  r.ops.chords_click = [&c](std::uint16_t page, float nx, float ny, float w, float h, float zoom) {
    return ch::chords_click(c.c, page, nx, ny, w, h, zoom);
  };
  r.ops.edit_chord = [&c](std::string_view id) { ch::edit_chord(c.c, id); };
}

TEST(StampRouter, PaletteAndChordDoubleClick) {
  Router r;
  std::vector<std::string> calls;
  bool busy = false;
  r.ops.notation_palette_busy = [&] { return busy; };
  r.ops.open_notation_palette = [&](std::uint16_t page, tl::Vec2 at) {
    calls.push_back(fmt::format("palette {} {:.2f} {:.2f}", page, at[0], at[1]));
  };
  // A chord symbol of the user's own, which the Mover's double click opens in the chord editor.
  Chords chords;
  chords.armed.chord.kind = cs::ChordKind::Major;
  const std::string chord = *ch::chords_click(chords.c, 0, 0.5f, 0.5f, 500, 1000, 1);
  chords.open = false;
  chords.edited.reset();
  route_chords(r, chords);
  tl::PageResponse click;
  click.clicked = true;
  click.interact_pos = tl::Vec2{300, 200};
  // The palette opens even under the timeline lock; not while a symbol is armed.
  r.dials.tools_locked = true;
  r.frame(tl::ToolType::NotationStamp, click);
  busy = true;
  r.frame(tl::ToolType::NotationStamp, click);
  // The Mover's double click on a selected chord symbol opens its editor, only when unlocked.
  tl::PageResponse twice = click;
  twice.double_clicked = true;
  r.f.selection = tl::SelectedItem{tl::selected::ChordStamp{chord}};
  r.frame(tl::ToolType::Mover, twice);
  EXPECT_FALSE(chords.open) << "locked";
  r.dials.tools_locked = false;
  r.frame(tl::ToolType::Mover, click);
  EXPECT_FALSE(chords.open) << "a single click";
  r.f.selection = tl::SelectedItem{tl::selected::StaffBar{"staff-1"}};
  r.frame(tl::ToolType::Mover, twice);
  EXPECT_FALSE(chords.open) << "not a chord symbol";
  r.f.selection = tl::SelectedItem{tl::selected::ChordStamp{chord}};
  r.frame(tl::ToolType::Mover, twice);
  EXPECT_TRUE(chords.open);
  EXPECT_EQ(chords.edited, chord);
  EXPECT_EQ(calls, (std::vector<std::string>{"palette 0 0.50 0.25"}));
}

TEST(StampRouter, ChordsClickAndEditThroughTheChordTool) {
  Chords c;
  Router r;
  route_chords(r, c);
  tl::PageResponse click;
  click.clicked = true;
  click.interact_pos = tl::Vec2{300, 400};
  EXPECT_TRUE(r.frame(tl::ToolType::Chords, click));
  ASSERT_EQ(c.state.chord_stamps.size(), 1u);
  const auto id = c.state.chord_stamps.begin()->first;
  EXPECT_FALSE(c.open);
  // A second click on it opens its editor and places nothing.
  EXPECT_FALSE(r.frame(tl::ToolType::Chords, click));
  EXPECT_TRUE(c.open);
  EXPECT_EQ(c.state.chord_stamps.size(), 1u);
  c.open = false;
  r.f.selection = tl::SelectedItem{tl::selected::ChordStamp{id}};
  click.double_clicked = true;
  r.frame(tl::ToolType::Mover, click);
  EXPECT_TRUE(c.open);
  EXPECT_EQ(c.edited, id);
  // Locked: neither places.
  r.dials.tools_locked = true;
  click.double_clicked = false;
  click.interact_pos = tl::Vec2{100, 100};
  EXPECT_FALSE(r.frame(tl::ToolType::Chords, click));
  EXPECT_EQ(c.state.chord_stamps.size(), 1u);
}

}  // namespace
