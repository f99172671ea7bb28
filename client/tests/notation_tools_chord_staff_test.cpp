// Chord symbols and staff bars: the lift onto a staff, editing only what the user may move, the
// room's chord auditions (only the host's play), staff time refusals, moving and deleting the
// picked note, playing a bar and stopping it, the Mover's page carry, and the cursor glyphs
// against the music font's character map (fontTools).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "client/src/instrument_tools/page_stamp_dials.hpp"
#include "client/src/notation_tools/chord_tool.hpp"
#include "client/src/notation_tools/staff_frame.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/tools/record_io.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/run_tool.hpp"

namespace nt = client::notation_tools;
namespace cs = shared::chord_symbol;
namespace sb = shared::staff_bar;
namespace tl = client::tools;
namespace crdt = platform::crdt;

namespace {

struct Chords {
  crdt::Doc doc;
  client::sidecar::SidecarState state;
  nt::ChordArming armed;
  std::optional<tl::SelectedItem> selection;
  std::optional<std::string> last, edited;
  std::string text;
  bool open = false;
  int ids = 0;
  std::vector<cs::StaffBox> boxes;
  nt::ChordContext c{doc, state, "ana", armed, selection, last, edited};
  Chords() {
    c.editor_text = &text;
    c.editor_open = &open;
    c.new_id = [this] { return std::to_string(++ids); };
    c.staff_boxes = [this](std::uint16_t) { return boxes; };
    armed.size = 20;
  }
};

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
    const auto id = nt::chords_click(f.c, 0, 0.5f, k.y / 1000.0f, 500, 1000, 1);
    ASSERT_TRUE(id);
    const auto s = nt::stored_chord(f.c, *id);
    ASSERT_TRUE(s);
    EXPECT_NEAR(s->pos[1] * 1000.0f, k.expected, 1e-3) << k.y;
    EXPECT_FLOAT_EQ(s->pos[0], 0.5f);
    EXPECT_EQ(f.selection, (tl::SelectedItem{tl::SelKind::ChordStamp, *id}));
  }
  // The vertical position is clamped to the page.
  Chords f;
  const auto id = nt::chords_click(f.c, 0, 0.5f, 0.999f, 500, 1000, 2);
  EXPECT_LE(nt::stored_chord(f.c, *id)->pos[1], 1.0f);
}

TEST(ChordTool, EditingGoesThroughTheMoveRule) {
  Chords f;
  f.armed.chord.kind = cs::ChordKind::Major;
  const auto id = *nt::chords_click(f.c, 0, 0.5f, 0.5f, 500, 1000, 1);
  auto theirs = *nt::stored_chord(f.c, id);
  theirs.author = "bo";
  nt::write_chord(f.c, theirs);
  f.c.may_change = [](std::string_view, std::string_view author) { return author == "ana"; };
  // A click on bo's symbol neither opens the editor nor places a new one.
  f.selection.reset();
  EXPECT_FALSE(nt::chords_click(f.c, 0, 0.5f, 0.5f, 500, 1000, 1));
  EXPECT_FALSE(f.open);
  EXPECT_FALSE(nt::edit_chord(f.c, id));
  // Arming a chord with bo's symbol selected leaves it as it was.
  f.selection = tl::SelectedItem{tl::SelKind::ChordStamp, id};
  cs::Chord seventh = f.armed.chord;
  seventh.kind = cs::ChordKind::Dominant7;
  EXPECT_FALSE(nt::set_armed_chord(f.c, seventh));
  EXPECT_EQ(nt::stored_chord(f.c, id)->chord, theirs.chord);
  // Once the user may move it, the editor opens and the armed chord rewrites it.
  f.c.may_change = nullptr;
  EXPECT_TRUE(nt::edit_chord(f.c, id));
  EXPECT_TRUE(f.open);
  EXPECT_EQ(f.edited, id);
  EXPECT_TRUE(nt::set_armed_chord(f.c, seventh));
  EXPECT_EQ(nt::stored_chord(f.c, id)->chord.kind, cs::ChordKind::Dominant7);
  EXPECT_EQ(nt::stored_chord(f.c, id)->author, "bo");
}

TEST(ChordTool, RoomAuditions) {
  cs::RoomChordAudition a;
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
  const Case cases[] = {
      {&from_host, false, false, true},  {&from_guest, false, false, false}, {&own, false, false, false},
      {&from_host, true, false, false},  {&from_host, false, true, false},
  };
  for (const auto& k : cases) {
    std::unique_ptr<client::audio::ScorePlayer> player;
    nt::ChordSound sound{1, &player};
    const nt::AuditionRoom room{"ana", true, k.is_host, "teacher", k.message->sender, k.muted};
    EXPECT_EQ(nt::ingest_chord_audition(sound, room, *k.message), k.plays) << k.message->sender;
    EXPECT_EQ(player != nullptr, k.plays);
  }
  // No output device: the toast says so and nothing plays.
  std::unique_ptr<client::audio::ScorePlayer> player;
  std::vector<std::string> toasts;
  nt::ChordSound sound{7, &player, nullptr, [&](const std::string& t) { toasts.push_back(t); }};
  EXPECT_FALSE(nt::ingest_chord_audition(sound, {"ana", true, false, "teacher", "teacher", false}, from_host));
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].rfind("⚠️ ", 0), 0u) << toasts[0];
}

struct Staff {
  crdt::Doc doc;
  client::sidecar::SidecarState state;
  nt::StaffState staff;
  std::optional<tl::SelectedItem> selection;
  int ids = 0, saves = 0;
  nt::StaffContext c{doc, state, "ana", staff, selection};
  Staff() {
    c.output_mode = 1;
    c.new_id = [this] { return std::to_string(++ids); };
    c.save_settings = [this](const sb::StaffArmed&) { ++saves; };
  }
  std::string bar_with(std::vector<std::int8_t> steps) {
    const auto id = nt::place_staff(c, 0, std::nullopt, 100, 200, 600, 800);
    auto bar = *nt::stored_staff(c, id);
    for (auto s : steps) bar.events.push_back(staff.armed.event(s));
    nt::write_staff(c, bar);
    return id;
  }
  std::vector<std::int8_t> steps(const std::string& id) {
    std::vector<std::int8_t> out;
    const auto bar = nt::stored_staff(c, id);
    for (const auto& e : bar->events) out.push_back(e.heads.empty() ? -99 : e.heads[0].step);
    return out;
  }
};

TEST(StaffTool, ChordModeAddsAHeadInsideANotesColumn) {
  Staff f;
  const auto id = f.bar_with({0});
  f.staff.armed.chord = true;
  const auto bar = *nt::stored_staff(f.c, id);
  const auto col = sb::layout(bar).columns.at(0);
  sb::StaffPart slot;
  slot.kind = sb::StaffPartKind::Slot;
  slot.step = 4;
  slot.index = 1;
  EXPECT_TRUE(nt::staff_part_click(f.c, id, slot, (col.start + col.end) / 2));
  auto after = *nt::stored_staff(f.c, id);
  ASSERT_EQ(after.events.size(), 1u);
  ASSERT_EQ(after.events[0].heads.size(), 2u);
  EXPECT_EQ(f.staff.pick, (nt::StaffPick{id, 0, 1, nt::PickKind::Head}));
  // Outside every column the armed note is inserted at the slot's index.
  EXPECT_TRUE(nt::staff_part_click(f.c, id, slot, col.end + 200));
  after = *nt::stored_staff(f.c, id);
  EXPECT_EQ(after.events.size(), 2u);
  EXPECT_EQ(f.staff.pick, (nt::StaffPick{id, 1, 0, nt::PickKind::Head}));
  // A rest is never stacked: armed as a rest, the click inserts.
  f.staff.armed.rest = true;
  EXPECT_TRUE(nt::staff_part_click(f.c, id, slot, (col.start + col.end) / 2));
  EXPECT_EQ(nt::stored_staff(f.c, id)->events.size(), 3u);
  EXPECT_EQ(f.staff.pick->kind, nt::PickKind::Event);
}

TEST(StaffTool, TimeSignatures) {
  Staff f;
  const auto id = f.bar_with({});
  struct Case {
    std::optional<sb::TimeSig> time;
    bool applied;
  };
  const Case cases[] = {{sb::TimeSig{5, 6}, false}, {sb::TimeSig{17, 4}, false}, {sb::TimeSig{6, 8}, true},
                        {std::nullopt, true}};
  for (const auto& k : cases) {
    EXPECT_EQ(nt::set_staff_time(f.c, k.time), k.applied);
    if (k.applied) {
      EXPECT_EQ(nt::stored_staff(f.c, id)->time, k.time);
    }
  }
  EXPECT_EQ(f.saves, 2);  // refused signatures are not armed
}

TEST(StaffTool, ShiftAndDeleteThePickedNote) {
  struct Case {
    std::size_t pick;
    int delta;
    bool moved;
    std::vector<std::int8_t> after;
  };
  const Case shifts[] = {{0, 1, true, {2, 0, 4}}, {2, -2, true, {4, 0, 2}}, {0, -1, false, {0, 2, 4}},
                         {2, 1, false, {0, 2, 4}}};
  for (const auto& k : shifts) {
    Staff f;
    const auto id = f.bar_with({0, 2, 4});
    f.staff.pick = nt::StaffPick{id, k.pick, 0, nt::PickKind::Head};
    EXPECT_EQ(nt::shift_staff_note(f.c, k.delta), k.moved);
    EXPECT_EQ(f.steps(id), k.after);
    if (k.moved) {
      EXPECT_EQ(f.staff.pick->event, k.pick + k.delta);
    }
  }
  // Deleting: a head of a chord goes alone; a single head takes its note with it.
  Staff f;
  const auto id = f.bar_with({0, 4});
  ASSERT_TRUE(nt::update_staff(f.c, id, sb::staff_edit::AddHead{0, sb::StaffHead{2}}));
  f.staff.pick = nt::StaffPick{id, 0, 1, nt::PickKind::Head};
  EXPECT_TRUE(nt::delete_staff_note(f.c));
  EXPECT_EQ(nt::stored_staff(f.c, id)->events[0].heads.size(), 1u);
  EXPECT_FALSE(nt::delete_staff_note(f.c));  // the pick is gone
  f.staff.pick = nt::StaffPick{id, 1, 0, nt::PickKind::Head};
  EXPECT_TRUE(nt::delete_staff_note(f.c));
  EXPECT_EQ(f.steps(id), (std::vector<std::int8_t>{0}));
  // Someone else's bar is not changed.
  auto theirs = *nt::stored_staff(f.c, id);
  theirs.author = "bo";
  nt::write_staff(f.c, theirs);
  f.c.may_change = [](std::string_view, std::string_view author) { return author == "ana"; };
  f.staff.pick = nt::StaffPick{id, 0, 0, nt::PickKind::Head};
  EXPECT_FALSE(nt::delete_staff_note(f.c));
  EXPECT_EQ(f.steps(id), (std::vector<std::int8_t>{0}));
}

TEST(StaffTool, PlayToggleAndPageCarry) {
  Staff f;
  const auto id = f.bar_with({0, 2, 4});
  nt::play_staff(f.c, id);
  ASSERT_TRUE(f.staff.player);
  EXPECT_EQ(f.staff.playing, id);
  // Pressed again while it plays: it stops.
  nt::play_staff(f.c, id);
  EXPECT_FALSE(f.staff.player);
  EXPECT_FALSE(f.staff.playing);
  // Played to its end, the same press starts it again.
  nt::play_staff(f.c, id);
  ASSERT_TRUE(f.staff.player);
  // Rendering runs on its own thread: wait until it is done and the position at its end.
  ASSERT_TRUE(test_support::eventually([&] {
    f.staff.player->seek_secs(60);
    return f.staff.player->is_finished();
  }));
  nt::play_staff(f.c, id);
  ASSERT_TRUE(f.staff.player);
  EXPECT_EQ(f.staff.playing, id);
  EXPECT_LT(f.staff.player->elapsed_secs(), 1.0f);  // from the start again
  // No device: a toast, no player.
  std::vector<std::string> toasts;
  f.c.toast = [&](const std::string& t) { toasts.push_back(t); };
  f.c.output_mode = 9;
  nt::stop_staff(f.staff);
  nt::play_staff(f.c, id);
  EXPECT_FALSE(f.staff.player);
  EXPECT_EQ(toasts.size(), 1u);

  // The Mover carries a bar across pages in steps of 1.05.
  struct Case {
    float dy;
    std::uint16_t page;
    float y;
  };
  const auto y0 = nt::stored_staff(f.c, id)->pos[1];
  const Case carries[] = {{1.0f, 1, y0 + 1.0f - 1.05f}, {-1.0f, 0, y0}, {-1.0f, 0, y0 - 1.0f}};
  for (const auto& k : carries) {
    auto txn = f.doc.transact_mut();
    nt::move_staff_in(f.doc, *txn, f.state, id, 3, 0.0f, k.dy);
    const auto bar = tl::read_record<sb::StaffBarData>(f.doc, *txn, "staff_bars_map", id);
    EXPECT_EQ(bar->page_index, k.page);
    EXPECT_NEAR(bar->pos[1], k.y, 1e-5);
  }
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
    return client::instrument_tools::page_stamp_dials(tl::ToolType::Staff, in, {}, false, dials, target, ops);
  };
  EXPECT_TRUE(click(100, 200));
  ASSERT_EQ(state.staff_bars.size(), 1u);
  const auto id = state.staff_bars.begin()->first;
  const auto bar = *nt::stored_staff(f.c, id);
  // Three notes written on the bar's middle line, each to the right of the last.
  const auto laid = sb::layout(bar);
  for (int i = 0; i < 3; ++i) {
    const float x = bar.pos[0] * 600 + laid.header_end + 10 + 30.0f * static_cast<float>(i) + 20;
    EXPECT_TRUE(click(x, bar.pos[1] * 800)) << i;
  }
  EXPECT_EQ(nt::stored_staff(f.c, id)->events.size(), 3u);
  // The hit test across kinds finds the bar inside its drawn bounds only.
  {
    auto txn = f.doc.transact();
    const auto r = sb::bounds(bar);
    const float x = bar.pos[0] + (r[0] + r[2]) / 2 / 600, y = bar.pos[1] + (r[1] + r[3]) / 2 / 800;
    EXPECT_EQ(nt::staff_item_at(f.doc, *txn, 0, x, y, 600, 800, 1), (tl::SelectedItem{tl::SelKind::StaffBar, id}));
    EXPECT_FALSE(nt::staff_item_at(f.doc, *txn, 0, x, bar.pos[1] + (r[3] + 20) / 800, 600, 800, 1));
    EXPECT_FALSE(nt::staff_item_at(f.doc, *txn, 1, x, y, 600, 800, 1));
  }
  // The timeline lock stops the staff tool.
  dials.tools_locked = true;
  EXPECT_FALSE(click(300, 600));
  EXPECT_EQ(state.staff_bars.size(), 1u);
}

TEST(StaffTool, CursorGlyphsAreInTheMusicFont) {
  ASSERT_TRUE(test_support::require_tool("/usr/bin/python3"));
  std::string points;
  for (bool rest : {false, true})
    for (int v = 0; v < 7; ++v) {
      sb::StaffArmed armed;
      armed.rest = rest;
      armed.value = static_cast<shared::metronome::NoteValue>(v);
      const auto g = nt::staff_cursor_glyph(armed, true, true);
      ASSERT_TRUE(g);
      // The glyph is one code point of the private use area, three bytes of UTF-8.
      ASSERT_EQ(g->size(), 3u);
      const unsigned cp = ((static_cast<unsigned char>((*g)[0]) & 0x0F) << 12) |
                          ((static_cast<unsigned char>((*g)[1]) & 0x3F) << 6) |
                          (static_cast<unsigned char>((*g)[2]) & 0x3F);
      points += std::to_string(cp) + " ";
    }
  EXPECT_FALSE(nt::staff_cursor_glyph({}, false, true));
  EXPECT_FALSE(nt::staff_cursor_glyph({}, true, false));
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

namespace {

struct Router {
  Staff f;
  client::instrument_tools::StampDials dials;
  client::instrument_tools::StampTarget target{f.doc, f.state, "ana"};
  client::instrument_tools::StampOps ops;
  tl::PageToolInput in;
  Router() {
    target.selection = &f.selection;
    ops.staff = &f.c;
    in.page_rect = {0, 0, 600, 800};
    in.visible_rect = in.page_rect;
    in.scale = 1;
  }
  bool frame(tl::ToolType tool, const tl::PageResponse& r) {
    in.response = r;
    return client::instrument_tools::page_stamp_dials(tool, in, {}, false, dials, target, ops);
  }
  bool drag(tl::Vec2 from, tl::Vec2 to) {
    tl::PageResponse start;
    start.drag_started = true;
    start.press_origin = from;
    start.interact_pos = from;
    frame(tl::ToolType::Staff, start);
    tl::PageResponse move;
    move.dragged = true;
    move.interact_pos = to;
    frame(tl::ToolType::Staff, move);
    tl::PageResponse stop;
    stop.drag_stopped = true;
    stop.interact_pos = to;
    return frame(tl::ToolType::Staff, stop);
  }
};

TEST(StampRouter, StaffDragsOnlyBarsTheUserMayMove) {
  Router r;
  // A drag on bare paper draws a new bar from the press to the release.
  EXPECT_TRUE(r.drag({100, 300}, {400, 300}));
  ASSERT_EQ(r.f.state.staff_bars.size(), 1u);
  const auto id = r.f.state.staff_bars.begin()->first;
  const auto bar = *nt::stored_staff(r.f.c, id);
  EXPECT_FALSE(r.f.staff.drag);
  // The focused bar's move grip dragged 50 points down moves it.
  const auto grip = sb::layout(bar).grips[0];
  const tl::Vec2 at{bar.pos[0] * 600 + grip[0], bar.pos[1] * 800 + grip[1]};
  EXPECT_TRUE(r.drag(at, {at[0], at[1] + 50}));
  const auto moved = *nt::stored_staff(r.f.c, id);
  EXPECT_NEAR((moved.pos[1] - bar.pos[1]) * 800, 50, 0.01);
  // Someone else's bar: the grip starts no drag, and nothing is written.
  auto theirs = moved;
  theirs.author = "bo";
  nt::write_staff(r.f.c, theirs);
  r.f.c.may_change = [](std::string_view, std::string_view author) { return author == "ana"; };
  const tl::Vec2 at2{moved.pos[0] * 600 + grip[0], moved.pos[1] * 800 + grip[1]};
  EXPECT_FALSE(r.drag(at2, {at2[0], at2[1] + 50}));
  EXPECT_EQ(*nt::stored_staff(r.f.c, id), theirs);
}

TEST(StampRouter, PaletteAndChordDoubleClick) {
  Router r;
  std::vector<std::string> calls;
  bool busy = false;
  r.ops.notation_palette_busy = [&] { return busy; };
  r.ops.open_notation_palette = [&](std::uint16_t page, tl::Vec2 at) {
    calls.push_back(fmt::format("palette {} {:.2f} {:.2f}", page, at[0], at[1]));
  };
  r.ops.edit_chord = [&](std::string_view id) { calls.push_back("edit " + std::string(id)); };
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
  r.f.selection = tl::SelectedItem{tl::SelKind::ChordStamp, "chord-1"};
  r.frame(tl::ToolType::Mover, twice);
  r.dials.tools_locked = false;
  r.frame(tl::ToolType::Mover, click);
  r.frame(tl::ToolType::Mover, twice);
  r.f.selection = tl::SelectedItem{tl::SelKind::StaffBar, "staff-1"};
  r.frame(tl::ToolType::Mover, twice);
  EXPECT_EQ(calls, (std::vector<std::string>{"palette 0 0.50 0.25", "edit chord-1"}));
}

}  // namespace

namespace {

TEST(StampRouter, ChordsClickAndEditThroughTheChordTool) {
  Chords c;
  Router r;
  r.ops.chords = &c.c;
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
  r.f.selection = tl::SelectedItem{tl::SelKind::ChordStamp, id};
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
