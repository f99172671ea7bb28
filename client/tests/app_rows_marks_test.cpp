// The staff bar's notes and the masking tapes' Peek All and Mask All, through clicks on the
// page and the options bar, and the staff row's note card and time field.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/src/frame/commands.hpp"
#include "client/src/app/app.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/ui/toolbar/bars_state.hpp"
#include "client/src/ui/toolbar/bars_options_state.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/ui/toolbar/staff_options.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/app_instrument_fixture.hpp"
#include "client/tests/app_instrument_marks_support.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/app/bars_calls.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/overlays/overlays_frame_state.hpp"
#include "client/src/ui/toolbar/bars_styles.hpp"
#include "client/src/ui/toolbar/bars_mark_rows.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"
#include "client/src/model/marks.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/tools/notation.hpp"
#include "client/src/tools/staff.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/audio/score_player.hpp"
#include "client/tests/app_rows_support.hpp"
#include "client/tests/app_room_support.hpp"
#include "platform/src/shell/harness.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/canvas/paint/page_frame.hpp"
#include "tests/support/eventually.hpp"
#include "base/src/codec.hpp"
#include "imgui.h"
#include "imgui_internal.h"

namespace client::app {
namespace {

namespace sh = platform::shell;
using frame_testing::click_control;
using frame_testing::drag_in_frames;
using frame_testing::on_page;
using instrument_testing::chord_player_running;
using instrument_testing::shared_mask_state;
using instrument_testing::staff_note_picked;
using instrument_testing::Stored;
using instrument_testing::stored_ids;
using instrument_testing::stored_staff_bars;
using tools::ToolType;

std::map<std::string, shared::chord_symbol::ChordStampData> chord_stamps_in(const PdfViewerApp& app) {
  return sidecar::from_doc(*app.annotations->doc).chord_stamps;
}

sh::Harness& rows_harness() {
  static sh::Harness* h = new sh::Harness();
  return *h;
}

class AppRowsMarksTest : public instrument_testing::InstrumentApp {
 protected:
  AppRowsMarksTest() : InstrumentApp(rows_harness(), 1) {}
  // The Staff tool in hand, one bar laid with a click on the first page.
  void place_staff_bar() {
    pick(ToolType::Staff);
    h.click(on_page(*app, 0, 0.2f, 0.45f));
    h.run_frames_until_idle(*app, 6);
  }
  // A hairpin of width 3, aperture 20 and solid line drawn with the tool across the first page;
  // the hairpins the document then holds.
  std::map<std::string, shared::hairpin_guide::HairpinGuideData> place_plain_hairpin(tools::ToolStyles& styles) {
    styles.hairpin_width = 3.0f;
    styles.hairpin_aperture = 20.0f;
    styles.hairpin_style.dashed = false;
    pick(ToolType::HairpinGuide);
    drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.5f), on_page(*app, 0, 0.7f, 0.5f), 10);
    return instrument_testing::stored_hairpin_guides(*app);
  }
};

// The bar the Staff tool works on is framed and shows its three grips and its play button; with
// another tool in hand it is drawn plain.
TEST_F(AppRowsMarksTest, TheStaffToolsBarShowsItsGripsAndPlayButton) {
  place_staff_bar();
  ASSERT_EQ(stored_staff_bars(*app).size(), 1u);
  auto discs = [&] {
    const instrument_testing::InstrumentLayers layers(*app);
    std::size_t n = 0, frames = 0;
    for (const auto& shape : layers.paint(16)) {
      n += std::holds_alternative<theme::CircleShape>(shape);
      if (const auto* r = std::get_if<theme::RectShape>(&shape); r && r->stroke.width == 1.0f) ++frames;
    }
    return std::make_pair(n, frames);
  };
  EXPECT_EQ(discs(), std::make_pair(std::size_t{4}, std::size_t{1})) << "three grips and the play button, framed";
  pick(ToolType::Pen);
  EXPECT_EQ(discs(), std::make_pair(std::size_t{0}, std::size_t{0}));
}

TEST_F(AppRowsMarksTest, AStaffBarThatStartsPlayingQuietsASoundingChord) {
  pick(ToolType::Chords);
  h.click(on_page(*app, 0, 0.5f, 0.2f));
  h.run_frames_until_idle(*app, 6);
  const auto chords = stored_ids(*app, Stored::ChordStamps);
  ASSERT_EQ(chords.size(), 1u);
  place_staff_bar();
  ASSERT_EQ(stored_staff_bars(*app).size(), 1u);
  ASSERT_TRUE(client::instrument_steps::play_chord_stamp(client::app::instrument_calls::deps(*app), chords.front()));
  ASSERT_TRUE(chord_player_running(*app));
  // The staff row's play button, pressed while the chord sounds.
  ui::toolbar::set_trace(true);
  h.run_frame(*app);
  const ui::toolbar::TracedItem* play = ui::toolbar::traced("\u25b6 Play");
  ui::toolbar::set_trace(false);
  ASSERT_NE(play, nullptr) << "the staff row of the bar in hand";
  const theme::Vec2 at = play->rect.center();
  h.click({at.x, at.y});
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(chord_player_running(*app)) << "the chord stops when the bar starts";
}

// The chords row shows a selected stamp's own look under its lit badge, and its picks restyle
// that stamp; with nothing selected and no builder open they change only what is armed, not the
// stamp placed last.
TEST_F(AppRowsMarksTest, TheChordsRowShowsTheSelectedStampsLookAndRestylesOnlyItsTarget) {
  tools::ToolStyles& styles = *app->tool_styles;
  styles.chord_size = 30;
  pick(ToolType::Chords);
  h.click(on_page(*app, 0, 0.5f, 0.2f));
  h.run_frames_until_idle(*app, 6);
  const auto placed = chord_stamps_in(*app);
  ASSERT_EQ(placed.size(), 1u);
  const std::string id = placed.begin()->first;
  ASSERT_FLOAT_EQ(placed.begin()->second.size, 30);
  instrument_testing::clear_selection(*app);  // the stamp placed is no longer in hand

  ui::toolbar::set_trace(true);
  h.run_frames_until_idle(*app, 2);
  const ui::toolbar::TracedItem* badge = ui::toolbar::traced("C\u2077 Chords");
  ASSERT_NE(badge, nullptr) << "the row opens with its badge";
  EXPECT_FALSE(badge->selected);
  ASSERT_TRUE(click_control(h, *app, "M"));
  h.run_frames_until_idle(*app, 4);
  EXPECT_FLOAT_EQ(styles.chord_size, 20) << "the armed size";
  EXPECT_FLOAT_EQ(chord_stamps_in(*app).at(id).size, 30) << "the stamp placed last keeps its size";

  instrument_testing::select(*app, tools::SelectedItem{tools::selected::ChordStamp{id}});
  h.run_frames_until_idle(*app, 4);
  badge = ui::toolbar::traced("C\u2077 Chords");
  ASSERT_NE(badge, nullptr);
  EXPECT_TRUE(badge->selected) << "lit for a selected stamp";
  const ui::toolbar::TracedItem* large = ui::toolbar::traced("L");
  const ui::toolbar::TracedItem* medium = ui::toolbar::traced("M");
  ASSERT_TRUE(large && medium);
  EXPECT_TRUE(large->selected) << "the stamp's own size is shown";
  EXPECT_FALSE(medium->selected);
  ASSERT_TRUE(click_control(h, *app, "S"));
  h.run_frames_until_idle(*app, 4);
  EXPECT_FLOAT_EQ(chord_stamps_in(*app).at(id).size, 14) << "the selected stamp is restyled";
  EXPECT_FLOAT_EQ(styles.chord_size, 14);
  ui::toolbar::set_trace(false);
}

// A selected chord stamp's row offers the audience to everyone in a room whose connection is up,
// guest or host; with the connection down, or outside a room, Play is the user's alone.
TEST_F(AppRowsMarksTest, TheChordsRowOffersTheAudienceInAConnectedRoomToHostAndGuest) {
  pick(ToolType::Chords);
  h.click(on_page(*app, 0, 0.5f, 0.2f));
  h.run_frames_until_idle(*app, 6);
  const auto placed = chord_stamps_in(*app);
  ASSERT_EQ(placed.size(), 1u);
  room_testing::HostedRoom room(*app, "ROOM42");
  app->room->link->net = sync::NetHandle{};
  struct Case {
    bool in_room, hosts, connected, offered;
  };
  const Case cases[] = {
      {true, true, true, true},   {true, false, true, true},   {true, true, false, false},
      {true, false, false, false}, {false, false, true, false},
  };
  ui::toolbar::set_trace(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.in_room ? "in a room" : "no room") << (c.hosts ? ", host" : ", guest")
                                      << (c.connected ? ", up" : ", down"));
    if (c.in_room)
      app->mode = mode::Room{"ROOM42", std::nullopt, c.hosts};
    else
      app->mode = mode::LocalDocument{};
    app->room->link->net->connected->store(c.connected);
    instrument_testing::select(*app, tools::SelectedItem{tools::selected::ChordStamp{placed.begin()->first}});
    h.run_frames_until_idle(*app, 3);
    ui::toolbar::set_trace(true);  // what the last frame drew alone
    h.run_frame(*app);
    ASSERT_TRUE(ui::toolbar::traced("\u25b6 Play")) << "the row of the selected stamp";
    EXPECT_EQ(ui::toolbar::traced("Just me \u23f7") != nullptr, c.offered);
  }
  ui::toolbar::set_trace(false);
}

// The staff row's play button plays the bar at the metronome's tempo, in the audition's
// instrument, or on Auto in the one the rails suggest.
TEST_F(AppRowsMarksTest, AStaffBarPlaysAtTheMetronomesTempoInTheAuditionsInstrument) {
  namespace sa = shared::score_audio;
  place_staff_bar();
  ASSERT_EQ(stored_staff_bars(*app).size(), 1u);
  struct Case {
    const char* name;
    sa::InstrumentChoice choice;
    bool guitar_rail;
    std::uint16_t bpm;
    std::uint8_t instrument;
    bool violin_rail = false;
    std::uint16_t heard = 0;  // the tempo played, when the setting is out of the metronome's range
  };
  const std::vector<Case> cases = {
      {"violin chosen", sa::choice::Fixed{sa::PlaybackInstrument::Violin}, false, 132, 2},
      {"auto with the guitar rail", sa::choice::Auto{}, true, 66, 0},
      {"auto without a rail", sa::choice::Auto{}, false, 90, 1},
      {"auto with the violin rail", sa::choice::Auto{}, false, 100, 2, true},
      {"piano chosen with the guitar rail", sa::choice::Fixed{sa::PlaybackInstrument::Piano}, true, 120, 1},
      {"a tempo above the range", sa::choice::Auto{}, false, 300, 1, false, 240},
      {"a tempo below the range", sa::choice::Auto{}, false, 12, 1, false, 40},
  };
  auto& staff = app->board->tools->instruments->staff;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tools::staff::stop_staff(staff);
    app->history->config.metronome.bpm = c.bpm;
    app->history->config.audition_instrument = c.choice;
    app->history->config.show_guitar_toolbar = c.guitar_rail;
    app->history->config.show_violin_toolbar = c.violin_rail;
    ui::toolbar::set_trace(true);
    h.run_frame(*app);
    const ui::toolbar::TracedItem* play = ui::toolbar::traced("\u25b6 Play");
    ui::toolbar::set_trace(false);
    ASSERT_NE(play, nullptr);
    const theme::Vec2 at = play->rect.center();
    h.click({at.x, at.y});
    h.run_frames_until_idle(*app, 6);
    ASSERT_TRUE(staff.player);
    const std::uint16_t heard = c.heard != 0 ? c.heard : c.bpm;
    EXPECT_EQ(staff.player->bpm(), heard);
    EXPECT_EQ(staff.player->instrument(), c.instrument);
    EXPECT_EQ(staff.playing_tempo, heard);
  }
  tools::staff::stop_staff(staff);
}

TEST_F(AppRowsMarksTest, ClicksOnAPlacedStaffBarWriteTheArmedNotesAndDeleteTakesThePickedOneOff) {
  place_staff_bar();
  const auto bars = stored_staff_bars(*app);
  ASSERT_EQ(bars.size(), 1u);
  const auto bar = bars.begin()->second;
  ASSERT_TRUE(bar.events.empty());
  // Page points to page fractions (the page is 300 by 400 points).
  const float along = (bar.pos[0] * 300 + 0.55f * bar.length) / 300;
  struct NoteClick {
    const char* name;
    float dy_spaces;  // above the middle line, in staff spaces
    std::size_t events_after;
  };
  const std::vector<NoteClick> clicks = {
      {"on the middle line", 0.0f, 1},
      {"a line higher, further on", 1.0f, 2},
  };
  std::vector<std::int8_t> steps;
  float x = along;
  for (const NoteClick& c : clicks) {
    SCOPED_TRACE(c.name);
    const float y = (bar.pos[1] * 400 - c.dy_spaces * bar.space) / 400;
    h.click(on_page(*app, 0, x, y));
    h.run_frames_until_idle(*app, 6);
    const auto after = stored_staff_bars(*app).at(bar.id);
    ASSERT_EQ(after.events.size(), c.events_after);
    x += 20.0f / 300;
    ASSERT_FALSE(after.events.back().heads.empty());
    steps.push_back(after.events.back().heads.front().step);
  }
  EXPECT_EQ(steps[1] - steps[0], 2) << "a line higher is two steps up";
  ASSERT_TRUE(staff_note_picked(*app)) << "the new note is picked";
  h.tap_key(sh::Key::Delete);
  h.run_frames_until_idle(*app, 6);
  const auto bars_after = stored_staff_bars(*app);
  ASSERT_EQ(bars_after.size(), 1u) << "the bar stays";
  ASSERT_EQ(bars_after.begin()->second.events.size(), 1u);
  EXPECT_EQ(bars_after.begin()->second.events[0].heads.front().step, steps[0]);
  EXPECT_FALSE(staff_note_picked(*app));
}

// A click on the focused bar's play button (outside the bar's drawn bounds) plays it; the bar
// stays focused and selected, and the row goes on working on it.
TEST_F(AppRowsMarksTest, AClickOnTheBarsPlayButtonKeepsTheBarSelected) {
  auto& staff = app->board->tools->instruments->staff;
  place_staff_bar();
  const auto bar = stored_staff_bars(*app).begin()->second;
  const auto play = shared::staff_bar::layout::layout(bar).grips[3];
  h.click(on_page(*app, 0, bar.pos[0] + play[0] / 300, bar.pos[1] + play[1] / 400));
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(staff.playing, bar.id);
  EXPECT_EQ(staff.focused, bar.id);
  ASSERT_TRUE(app->board->tools->selection);
  EXPECT_EQ(app->board->tools->selection->id(), bar.id);
}

// A bar deleted while in focus and playing is let go and falls silent; Escape with the Staff
// tool kept in hand (a window took the Escape) puts everything the tool holds down (the bar in
// focus, the bar placed last, a drag under way and its preview), so the release that follows
// places nothing.
TEST_F(AppRowsMarksTest, DeletingTheBarAndEscapePutTheStaffToolDown) {
  auto& staff = app->board->tools->instruments->staff;
  place_staff_bar();
  ASSERT_EQ(stored_staff_bars(*app).size(), 1u);
  const auto bar = stored_staff_bars(*app).begin()->second;
  const std::string id = bar.id;
  // Two notes, so that the bar plays for a while.
  float x = (bar.pos[0] * 300 + 0.5f * bar.length) / 300;
  for (int i = 0; i < 2; ++i, x += 20.0f / 300) {
    h.click(on_page(*app, 0, x, bar.pos[1]));
    h.run_frames_until_idle(*app, 6);
  }
  ASSERT_EQ(stored_staff_bars(*app).at(id).events.size(), 2u);
  staff.pick.reset();  // Delete then takes the bar, not its picked note
  ASSERT_EQ(staff.focused, id);
  ui::toolbar::set_trace(true);
  h.run_frame(*app);
  const ui::toolbar::TracedItem* play = ui::toolbar::traced("\u25b6 Play");
  ui::toolbar::set_trace(false);
  ASSERT_NE(play, nullptr);
  h.click({play->rect.center().x, play->rect.center().y});
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(staff.playing, id);
  h.tap_key(sh::Key::Delete);
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(stored_staff_bars(*app).empty());
  EXPECT_FALSE(staff.focused) << "the deleted bar is no longer in focus";
  EXPECT_FALSE(staff.playing) << "the deleted bar stops";
  EXPECT_FALSE(staff.player);

  place_staff_bar();
  ASSERT_EQ(stored_staff_bars(*app).size(), 1u);
  ASSERT_TRUE(staff.focused && staff.last_placed);
  const sh::Vec2 from = on_page(*app, 0, 0.2f, 0.8f);
  h.move_pointer(from);
  h.run_frame(*app);
  h.press();
  h.run_frame(*app);
  for (int i = 1; i <= 4; ++i) {
    h.move_pointer({from.x + 20.0f * static_cast<float>(i), from.y});
    h.run_frame(*app);
  }
  ASSERT_TRUE(staff.drag) << "a new bar is being drawn";
  // The notation palette, open, takes the Escape for itself: the tool stays in hand.
  tools::notation::open_notation_palette(app->board->tools->instruments->palette, 0, 0.5f, 0.5f);
  h.tap_key(sh::Key::Escape);
  h.run_frame(*app);
  ASSERT_EQ(instrument_testing::current_tool(*app), ToolType::Staff);
  EXPECT_FALSE(staff.drag);
  EXPECT_FALSE(staff.preview);
  EXPECT_FALSE(staff.focused);
  EXPECT_FALSE(staff.last_placed);
  h.release();
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(stored_staff_bars(*app).size(), 1u) << "the dropped drag places no bar";
}

// While a bar plays, the note sounding is drawn in the accent colour, one note after the other;
// when the bar has played, every note is drawn plain again.
TEST_F(AppRowsMarksTest, ThePlayingBarsSoundingNoteIsDrawnInTheAccent) {
  place_staff_bar();
  const auto bars = stored_staff_bars(*app);
  ASSERT_EQ(bars.size(), 1u);
  const auto bar = bars.begin()->second;
  float x = (bar.pos[0] * 300 + 0.5f * bar.length) / 300;
  for (int i = 0; i < 2; ++i, x += 20.0f / 300) {
    h.click(on_page(*app, 0, x, bar.pos[1]));
    h.run_frames_until_idle(*app, 6);
  }
  ASSERT_EQ(stored_staff_bars(*app).at(bar.id).events.size(), 2u);
  const theme::Color32 accent = theme::tokens_for(app->history->config.theme).accent;
  // The glyphs drawn in the accent colour: the sounding note's head (and whatever else it has).
  const auto lit = [&] {
    const instrument_testing::InstrumentLayers layers(*app);
    std::size_t n = 0;
    for (const auto& shape : layers.paint(16))
      if (const auto* t = std::get_if<theme::TextShape>(&shape); t && t->color == accent) ++n;
    return n;
  };
  EXPECT_EQ(lit(), 0u) << "nothing sounds yet";
  ui::toolbar::set_trace(true);
  h.run_frame(*app);
  const ui::toolbar::TracedItem* play = ui::toolbar::traced("\u25b6 Play");
  ui::toolbar::set_trace(false);
  ASSERT_NE(play, nullptr);
  h.move_pointer({play->rect.center().x, play->rect.center().y});
  h.press();
  h.run_frame(*app);
  h.release();
  h.run_frame(*app);
  EXPECT_GT(lit(), 0u) << "the first note sounds";
  EXPECT_TRUE(test_support::eventually([&] {
    h.run_frame(*app);
    return lit() == 0;
  })) << "the bar played to its end";
}

// The note the Staff tool has picked is drawn in the selection blue (its head and its stem), the
// others in the bar's own colour; once the pick is let go (the note deleted), no note is blue.
TEST_F(AppRowsMarksTest, TheStaffToolsPickedNoteIsDrawnInTheSelectionBlue) {
  place_staff_bar();
  const auto bar = stored_staff_bars(*app).begin()->second;
  float x = (bar.pos[0] * 300 + 0.5f * bar.length) / 300;
  for (int i = 0; i < 2; ++i, x += 20.0f / 300) {
    h.click(on_page(*app, 0, x, bar.pos[1]));
    h.run_frames_until_idle(*app, 6);
  }
  ASSERT_EQ(stored_staff_bars(*app).at(bar.id).events.size(), 2u);
  ASSERT_TRUE(staff_note_picked(*app)) << "the note just written is picked";
  const theme::Color32 blue = canvas::paint::kSelectionBlue;
  const theme::Color32 own = canvas::paint::record_color(bar.color);
  struct Count {
    std::size_t blue_glyphs = 0, own_glyphs = 0, blue_lines = 0;
  };
  const auto count = [&] {
    const instrument_testing::InstrumentLayers layers(*app);
    Count n;
    for (const auto& shape : layers.paint(16)) {
      if (const auto* t = std::get_if<theme::TextShape>(&shape)) {
        n.blue_glyphs += t->color == blue;
        n.own_glyphs += t->color == own;
      }
      if (const auto* l = std::get_if<theme::LineShape>(&shape)) n.blue_lines += l->stroke.color == blue;
    }
    return n;
  };
  const Count picked = count();
  EXPECT_GT(picked.blue_glyphs, 0u) << "the picked note's head";
  EXPECT_GT(picked.own_glyphs, 0u) << "the other note and the clef keep the bar's colour";
  h.tap_key(sh::Key::Delete);
  h.run_frames_until_idle(*app, 6);
  ASSERT_FALSE(staff_note_picked(*app));
  const Count after = count();
  EXPECT_EQ(after.blue_glyphs, 0u);
  // The grips' strokes are blue either way; the picked note's stem was blue besides.
  EXPECT_GT(picked.blue_lines, after.blue_lines);
}

// With the Staff tool in hand, Delete takes the picked note of the selected bar, not the bar; with
// nothing selected it deletes nothing, the picked note included.
TEST_F(AppRowsMarksTest, DeleteWithTheStaffToolTakesThePickedNoteOfTheSelectedBarOnly) {
  place_staff_bar();
  const auto bar = stored_staff_bars(*app).begin()->second;
  h.click(on_page(*app, 0, (bar.pos[0] * 300 + 0.5f * bar.length) / 300, bar.pos[1]));
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(stored_staff_bars(*app).at(bar.id).events.size(), 1u);
  ASSERT_TRUE(staff_note_picked(*app));
  auto& selection = app->board->tools->selection;
  ASSERT_TRUE(selection && selection->id() == bar.id);
  selection.reset();
  h.tap_key(sh::Key::Delete);
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(stored_staff_bars(*app).at(bar.id).events.size(), 1u) << "nothing selected: nothing deleted";
  selection = tools::SelectedItem{tools::selected::StaffBar{bar.id}};
  h.tap_key(sh::Key::Delete);
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(stored_staff_bars(*app).count(bar.id), 1u) << "the bar stays";
  EXPECT_TRUE(stored_staff_bars(*app).at(bar.id).events.empty()) << "the note went";
  EXPECT_FALSE(staff_note_picked(*app));
}

// Under the staff row, the note card acts on the picked note (its caption names it; Earlier
// moves it, the step chip raises its head, Done lets it go), and "Custom…" opens the
// time-signature field, whose committed time goes to the armed settings and the bar in hand.
TEST_F(AppRowsMarksTest, TheStaffRowsNoteCardAndTimeFieldEditTheBarInHand) {
  place_staff_bar();
  ASSERT_EQ(stored_staff_bars(*app).size(), 1u);
  const auto bar = stored_staff_bars(*app).begin()->second;
  const float along = (bar.pos[0] * 300 + 0.55f * bar.length) / 300;
  for (const float dy : {0.0f, 1.0f}) {
    const float y = (bar.pos[1] * 400 - dy * bar.space) / 400;
    h.click(on_page(*app, 0, along + (dy > 0 ? 20.0f / 300 : 0), y));
    h.run_frames_until_idle(*app, 6);
  }
  auto events = [&] { return stored_staff_bars(*app).at(bar.id).events; };
  ASSERT_EQ(events().size(), 2u);
  const std::int8_t low = events()[0].heads.at(0).step, high = events()[1].heads.at(0).step;
  ASSERT_TRUE(staff_note_picked(*app));
  ui::toolbar::set_trace(true);
  // (The row and the card below it settle first: a row that wraps into a second line moves the
  // card down a frame later.)
  auto caption = [&] {
    h.run_frames_until_idle(*app, 6);
    ui::toolbar::trace().clear();
    h.run_frame(*app);
    for (const auto& t : ui::toolbar::trace())
      if (t.label.rfind("Note ", 0) == 0) return t.label;
    return std::string();
  };
  EXPECT_EQ(caption().rfind("Note 2 of 2 \u00b7 ", 0), 0u) << caption();
  ASSERT_TRUE(click_control(h, *app, "Earlier"));
  ASSERT_EQ(events()[0].heads.at(0).step, high) << "the picked note went one place earlier";
  EXPECT_EQ(events()[1].heads.at(0).step, low);
  EXPECT_EQ(caption().rfind("Note 1 of 2", 0), 0u);
  // The first step chip, "One step higher", stands 6 points after the caption, in its row.
  ui::toolbar::trace().clear();
  h.run_frame(*app);
  const ui::toolbar::TracedItem* caption_item = nullptr;
  for (const auto& t : ui::toolbar::trace())
    if (t.label.rfind("Note ", 0) == 0) caption_item = &t;
  ASSERT_NE(caption_item, nullptr);
  const sh::Vec2 c{caption_item->rect.max.x + 6 + 3 + 14, caption_item->rect.center().y};
  h.move_pointer(c);
  h.run_frame(*app);
  h.click(c);
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(events()[0].heads.at(0).step, high + 1);
  ASSERT_TRUE(click_control(h, *app, "Done"));
  EXPECT_FALSE(staff_note_picked(*app));
  EXPECT_TRUE(caption().empty()) << "no card without a picked note";

  // The time field: a valid time typed and ended with Enter is armed and written to the bar.
  h.run_frame(*app);
  ASSERT_TRUE(click_control(h, *app, ui::toolbar::time_button(app->tool_styles->staff_armed.time)));
  ASSERT_TRUE(click_control(h, *app, "Custom\u2026"));
  const sh::FrameResult open_card = h.run_frame(*app);
  const sh::DrawnItem* field = open_card.find("##staff_time_text");
  ASSERT_NE(field, nullptr) << "the time field is open";
  frame_testing::type_into(h, *app, *field, "7/8");
  ui::toolbar::set_trace(false);
  const shared::staff_bar::TimeSig seven_eight{7, 8};
  EXPECT_EQ(app->tool_styles->staff_armed.time, seven_eight);
  EXPECT_EQ(stored_staff_bars(*app).at(bar.id).time, seven_eight) << "the bar in hand takes it";
  EXPECT_FALSE(h.run_frame(*app).find("##staff_time_text")) << "a valid time closes the field";
}

// The time list of the staff row, picked through the real row: each entry arms what it names,
// the ticked entry follows the armed time ("Custom…" for a time not listed), and "Custom…" arms
// nothing but opens the field on the shown time's label.
TEST_F(AppRowsMarksTest, EachEntryOfTheTimeListArmsItsTimeAndTicksItselfNextTime) {
  namespace sb = shared::staff_bar;
  pick(ToolType::Staff);
  ui::toolbar::set_trace(true);
  h.run_frames_until_idle(*app, 3);
  auto& armed = app->tool_styles->staff_armed;
  armed.time = sb::TimeSig{5, 4};
  struct Case {
    const char* entry;
    std::optional<sb::TimeSig> armed_after;
    const char* ticked_before;
  };
  const std::vector<Case> cases = {
      {"3/4", sb::TimeSig{3, 4}, "Custom\u2026"}, {"No time", std::nullopt, "3/4"},
      {"6/8", sb::TimeSig{6, 8}, "No time"},      {"2/4", sb::TimeSig{2, 4}, "6/8"},
      {"4/4", sb::TimeSig{4, 4}, "2/4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    h.run_frame(*app);
    ASSERT_TRUE(click_control(h, *app, ui::toolbar::time_button(armed.time)));
    ui::toolbar::trace().clear();
    h.run_frame(*app);
    for (const char* e : {"No time", "4/4", "3/4", "2/4", "6/8", "Custom\u2026"}) {
      const ui::toolbar::TracedItem* item = ui::toolbar::traced(e);
      ASSERT_NE(item, nullptr) << e << " is listed";
      EXPECT_EQ(item->selected, std::string_view(e) == c.ticked_before) << e;
    }
    ASSERT_TRUE(click_control(h, *app, c.entry));
    h.run_frames_until_idle(*app, 3);
    EXPECT_EQ(armed.time, c.armed_after);
    EXPECT_FALSE(h.run_frame(*app).find("##staff_time_text")) << "only Custom\u2026 opens the field";
  }
  ASSERT_TRUE(click_control(h, *app, ui::toolbar::time_button(armed.time)));
  h.run_frame(*app);
  ASSERT_TRUE(click_control(h, *app, "Custom\u2026"));
  const sh::FrameResult open_card = h.run_frame(*app);
  EXPECT_EQ(armed.time, (sb::TimeSig{4, 4})) << "Custom\u2026 arms nothing";
  const sh::DrawnItem* field = open_card.find("##staff_time_text");
  ASSERT_NE(field, nullptr) << "Custom\u2026 opens the field";
  EXPECT_EQ(frame_testing::instruments_of(*app).staff_time_text, "4/4") << "the field starts from the shown time";
  ui::toolbar::set_trace(false);
}

// A value or a rest picked in the staff row arms note entry: the pointer then shows the armed
// glyph anywhere on the page, not only over a bar's writing area, until the tool is put down.
TEST_F(AppRowsMarksTest, AValueOrRestPickedInTheStaffRowShowsItsGlyphOffAStaffUntilTheToolIsPutDown) {
  pick(ToolType::Staff);
  ui::toolbar::set_trace(true);
  h.run_frames_until_idle(*app, 3);
  const sh::Vec2 off = on_page(*app, 0, 0.5f, 0.8f);
  auto glyph_at = [&](sh::Vec2 at) {
    h.move_pointer(at);
    h.run_frame(*app);
    h.run_frame(*app);
    return overlays::frame_state(*app).staff_cursor_drawn;
  };
  EXPECT_FALSE(glyph_at(off)) << "no bar under the pointer and nothing picked";
  for (const char* control : {"Rest", "Dot"}) {
    SCOPED_TRACE(control);
    ASSERT_TRUE(click_control(h, *app, control));
    EXPECT_EQ(glyph_at(off), std::string_view(control) == "Rest") << "a rest picked arms note entry; a dot does not";
    pick(ToolType::Pen);
    pick(ToolType::Staff);
    EXPECT_FALSE(glyph_at(off)) << "the change of tool put the staff tool down";
  }
  ui::toolbar::set_trace(false);
}

TEST_F(AppRowsMarksTest, PeekAllUncoversEveryTapeAndMaskAllCoversThemAgain) {
  pick(ToolType::MaskingTape);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.4f), on_page(*app, 0, 0.8f, 0.44f), 10);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.65f), on_page(*app, 0, 0.8f, 0.69f), 10);
  const std::vector<std::string> tapes = stored_ids(*app, Stored::Masks);
  ASSERT_EQ(tapes.size(), 2u);
  auto states = [&] {
    std::size_t written = 0;
    for (const std::string& id : tapes)
      if (shared_mask_state(*app, id)) ++written;
    return written;
  };
  ASSERT_EQ(states(), 0u) << "fresh tapes cover the music";
  ui::toolbar::set_trace(true);
  h.run_frame(*app);
  ASSERT_TRUE(click_control(h, *app, "Peek All"));
  EXPECT_EQ(states(), 2u) << "each tape has its uncovering written";
  const auto peeked = [&] {
    std::vector<std::vector<std::uint8_t>> out;
    for (const std::string& id : tapes) out.push_back(shared_mask_state(*app, id).value());
    return out;
  }();
  h.run_frame(*app);
  ASSERT_TRUE(click_control(h, *app, "Mask All"));
  ui::toolbar::set_trace(false);
  std::size_t i = 0;
  for (const std::string& id : tapes) {
    const std::optional<std::vector<std::uint8_t>> value = shared_mask_state(*app, id);
    const bool covered_again = !value || *value != peeked[i];
    EXPECT_TRUE(covered_again) << "Mask All changed tape " << i;
    ++i;
  }
}

// While the rehearsal timeline locks editing, Peek All and Mask All are drawn disabled: a press on
// Peek All starts no hold. Open again, the same press does.
TEST_F(AppRowsMarksTest, PeekAllIsDisabledWhileTheTimelineLocksEditing) {
  pick(ToolType::MaskingTape);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.4f), on_page(*app, 0, 0.8f, 0.44f), 10);
  ASSERT_EQ(stored_ids(*app, Stored::Masks).size(), 1u);
  const shared::masking_tape::HoldToPeek& hold = app->bars->options->peek_hold;
  for (const bool locked : {true, false}) {
    SCOPED_TRACE(locked ? "locked" : "open");
    app->ticks->timeline.scrubber.cutoff = locked ? std::optional<std::uint64_t>(1) : std::nullopt;
    ui::toolbar::set_trace(true);
    h.run_frame(*app);
    const ui::toolbar::TracedItem* peek = ui::toolbar::traced("Peek All");
    ASSERT_NE(peek, nullptr);
    const theme::Vec2 at = peek->rect.center();
    ui::toolbar::set_trace(false);
    h.move_pointer({at.x, at.y});
    h.run_frame(*app);
    h.press();
    h.run_frame(*app);
    EXPECT_EQ(hold.pressed_at.has_value(), !locked);
    h.release();
    h.run_frame(*app);
    EXPECT_FALSE(hold.pressed_at.has_value());
  }
}

// A selected hairpin is customized by the hairpin row: the row names itself, lit, shows the
// hairpin's kind with its opening, and a look change restyles the hairpin from its own look, not
// from the tool's; a kind picked turns it and keeps its look.
TEST_F(AppRowsMarksTest, TheHairpinRowCustomizesTheSelectedHairpinFromItsOwnLook) {
  namespace hg = shared::hairpin_guide;
  tools::ToolStyles& styles = *app->tool_styles;
  styles.hairpin_kind = hg::HairpinKind::Crescendo;
  const auto placed = place_plain_hairpin(styles);
  ASSERT_EQ(placed.size(), 1u);
  const std::string id = placed.begin()->first;
  // The tool moves on to an arrow with another look; the crescendo is then selected.
  styles.hairpin_kind = hg::HairpinKind::Arrow;
  styles.hairpin_width = 6.0f;
  styles.hairpin_aperture = 8.0f;
  styles.hairpin_style.dashed = true;
  instrument_testing::select(*app, tools::SelectedItem{tools::selected::HairpinGuide{id}});
  ui::toolbar::set_trace(true);
  h.run_frames_until_idle(*app, 4);
  const ui::toolbar::TracedItem* badge = ui::toolbar::traced("< Hairpin & Arrow Tool");
  ASSERT_NE(badge, nullptr) << "the row opens with its badge";
  EXPECT_TRUE(badge->selected) << "marked as customizing";
  const ui::toolbar::TracedItem* crescendo = ui::toolbar::traced("< Crescendo");
  const ui::toolbar::TracedItem* arrow = ui::toolbar::traced("Arrow");
  ASSERT_TRUE(crescendo && arrow);
  EXPECT_TRUE(crescendo->selected);
  EXPECT_FALSE(arrow->selected);
  EXPECT_NE(ui::toolbar::traced("Aperture"), nullptr) << "a crescendo has an opening to set";
  // "Dashed" toggles the hairpin's own look: it becomes dashed, its width and opening kept.
  ASSERT_TRUE(click_control(h, *app, "Dashed"));
  h.run_frames_until_idle(*app, 4);
  hg::HairpinGuideData now = instrument_testing::stored_hairpin_guides(*app).at(id);
  EXPECT_TRUE(now.style.dashed);
  EXPECT_EQ(now.kind, hg::HairpinKind::Crescendo);
  EXPECT_FLOAT_EQ(now.width, 3.0f);
  EXPECT_FLOAT_EQ(now.aperture, 20.0f);
  // A kind picked turns it into a decrescendo, its look kept.
  ASSERT_TRUE(click_control(h, *app, "> Decrescendo"));
  h.run_frames_until_idle(*app, 4);
  now = instrument_testing::stored_hairpin_guides(*app).at(id);
  EXPECT_EQ(now.kind, hg::HairpinKind::Decrescendo);
  EXPECT_TRUE(now.style.dashed);
  EXPECT_FLOAT_EQ(now.width, 3.0f);
  EXPECT_FLOAT_EQ(now.aperture, 20.0f);
  // Each hairpin the row writes is an undo step of its own, even right after another change: one
  // undo takes back the kind alone, the dashes stay.
  app->commands->push(client::frame::commands::Command::Undo);
  h.run_frames_until_idle(*app, 4);
  now = instrument_testing::stored_hairpin_guides(*app).at(id);
  EXPECT_EQ(now.kind, hg::HairpinKind::Crescendo);
  EXPECT_TRUE(now.style.dashed);
  // Without a selection the badge is drawn plain.
  instrument_testing::clear_selection(*app);
  h.run_frames_until_idle(*app, 4);
  badge = ui::toolbar::traced("< Hairpin & Arrow Tool");
  ASSERT_NE(badge, nullptr);
  EXPECT_FALSE(badge->selected);
  ui::toolbar::set_trace(false);
}

// The hairpin the row works on is the selected one; the hairpin placed last stands in only while
// no hairpin is selected. A selected hairpin the document no longer holds is still customized (the
// badge marked) but takes nothing, and the one placed last keeps its look; with the selection gone, a change reaches the placed one again.
TEST_F(AppRowsMarksTest, TheHairpinRowRestylesTheSelectedHairpinOnlyNeverThePlacedOneInItsStead) {
  namespace hg = shared::hairpin_guide;
  tools::ToolStyles& styles = *app->tool_styles;
  const auto placed = place_plain_hairpin(styles);
  ASSERT_EQ(placed.size(), 1u);
  const auto& [id, hairpin] = *placed.begin();
  instrument_testing::select(*app, tools::SelectedItem{tools::selected::HairpinGuide{"hairpin-guide-gone"}});
  ui::toolbar::set_trace(true);
  h.run_frames_until_idle(*app, 4);
  const ui::toolbar::TracedItem* badge = ui::toolbar::traced("< Hairpin & Arrow Tool");
  ASSERT_NE(badge, nullptr);
  EXPECT_TRUE(badge->selected) << "a hairpin is selected: the row customizes it";
  ASSERT_TRUE(click_control(h, *app, "Dashed"));
  h.run_frames_until_idle(*app, 4);
  EXPECT_EQ(instrument_testing::stored_hairpin_guides(*app).at(id), hairpin) << "the placed hairpin kept its look";
  EXPECT_TRUE(styles.hairpin_style.dashed) << "the tool is armed dashed all the same";
  instrument_testing::clear_selection(*app);
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(click_control(h, *app, "swatchc42828")) << "the Red swatch";
  h.run_frames_until_idle(*app, 4);
  ui::toolbar::set_trace(false);
  const hg::HairpinGuideData now = instrument_testing::stored_hairpin_guides(*app).at(id);
  EXPECT_EQ(now.color, (tools::Rgba{0xC4, 0x28, 0x28, 255})) << "the placed hairpin takes the change";
  EXPECT_TRUE(now.style.dashed) << "with the armed line style";
  EXPECT_EQ(now.kind, hairpin.kind);
}

// A hairpin the Mover selects lends the tool its look in the frame of the click, though the rows
// draw before the board: the tool is armed as the hairpin, and the hairpin is left as it was.
TEST_F(AppRowsMarksTest, AHairpinTheMoverSelectsLendsTheToolItsLookInTheFrameOfTheClick) {
  tools::ToolStyles& styles = *app->tool_styles;
  const auto placed = place_plain_hairpin(styles);
  ASSERT_EQ(placed.size(), 1u);
  const auto& [id, hairpin] = *placed.begin();
  instrument_testing::clear_selection(*app);
  styles.hairpin_width = 6.0f;
  styles.hairpin_aperture = 8.0f;
  styles.hairpin_style.dashed = true;
  pick(ToolType::Mover);
  h.click(on_page(*app, 0, 0.45f, 0.5f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(frame_testing::selected_id(*app), std::optional<std::string>(id));
  EXPECT_FLOAT_EQ(styles.hairpin_width, 3.0f);
  EXPECT_FLOAT_EQ(styles.hairpin_aperture, 20.0f);
  EXPECT_FALSE(styles.hairpin_style.dashed);
  EXPECT_EQ(styles.hairpin_color, hairpin.color);
  EXPECT_EQ(instrument_testing::stored_hairpin_guides(*app).at(id), hairpin) << "selecting it wrote nothing";
}

// An instrument picked on the fingerboard row reaches the selected diagram's instrument alone: the
// diagram keeps its own scale and colour, though the tool is armed with others; a scale step then
// restyles it.
TEST_F(AppRowsMarksTest, AnInstrumentPickedForASelectedFingerboardKeepsItsScaleAndColour) {
  namespace vf = shared::violin_fingerboard;
  const vf::ViolinFingerboardData older = vf::ViolinFingerboardData::from_preset(
      "fingerboard-older", app->local_participant_name(), 0, vf::FingerboardPreset::Third, {200, 0, 0, 255},
      {0.3f, 0.4f}, 1.2f);
  instrument_testing::write_violin_fingerboard(*app, older);
  tools::ToolStyles& styles = *app->tool_styles;
  styles.violin_fingerboard_scale = 0.6f;
  styles.violin_fingerboard_color = {28, 66, 150, 255};
  history::HistoryConfig& config = app->history->config;
  config.last_violin_fingerboard_scale = 0.6f;
  config.last_violin_fingerboard_color = {28, 66, 150, 255};
  config.last_violin_fingerboard_preset = vf::FingerboardPreset::FirstHigh2;
  pick(ToolType::ViolinFingerboardDiagram);
  instrument_testing::select(*app, tools::SelectedItem{tools::selected::ViolinFingerboard{older.id}});
  ui::toolbar::set_trace(true);
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(click_control(h, *app, "Violin \u23f7"));
  ASSERT_TRUE(click_control(h, *app, "Viola (C G D A)"));
  ui::toolbar::set_trace(false);
  const auto stored = instrument_testing::stored_violin_fingerboards(*app);
  ASSERT_EQ(stored.count(older.id), 1u);
  const vf::ViolinFingerboardData& now = stored.at(older.id);
  EXPECT_EQ(now.instrument, vf::BowedInstrument::Viola);
  EXPECT_FLOAT_EQ(now.scale, 1.2f);
  EXPECT_EQ(now.color, older.color);
  EXPECT_EQ(now.string_dots, older.string_dots);
  // The pick is remembered as the last instrument; the user's last scale, colour and preset stay
  // theirs, not the selected diagram's.
  EXPECT_EQ(config.last_violin_fingerboard_instrument, vf::BowedInstrument::Viola);
  EXPECT_FLOAT_EQ(config.last_violin_fingerboard_scale, 0.6f);
  EXPECT_EQ(config.last_violin_fingerboard_color, (decltype(config.last_violin_fingerboard_color){28, 66, 150, 255}));
  EXPECT_EQ(config.last_violin_fingerboard_preset, vf::FingerboardPreset::FirstHigh2);
}

// A diagram in the room document written before the instrument existed (its bytes end after the
// colour), or naming an instrument this program does not know, is a violin's: the Mover selects it
// and the fingerboard row shows it as a violin.
TEST_F(AppRowsMarksTest, AFingerboardItemWithoutAKnownInstrumentIsSelectedAsAViolin) {
  namespace vf = shared::violin_fingerboard;
  vf::ViolinFingerboardData cello = vf::ViolinFingerboardData::from_preset(
      "fingerboard-old", app->local_participant_name(), 0, vf::FingerboardPreset::Fifth, {200, 0, 0, 255},
      {0.3f, 0.4f}, 1.0f);
  cello.instrument = vf::BowedInstrument::Cello;
  const std::vector<std::uint8_t> bytes = base::encode_record(cello);
  std::vector<std::uint8_t> unknown = bytes;
  unknown[unknown.size() - 4] = 7;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  for (const Case& c : {Case{"ending after the colour", {bytes.begin(), bytes.end() - 4}},
                        Case{"instrument index 7", unknown}}) {
    SCOPED_TRACE(c.what);
    instrument_testing::clear_selection(*app);
    {
      auto txn = app->annotations->doc->transact_mut();
      auto map = txn->get_or_insert_map("violin_fingerboards_map");
      map.insert(*txn, cello.id, platform::crdt::Value::bytes(c.bytes));
    }
    app->tool_styles->violin_fingerboard_instrument = vf::BowedInstrument::Viola;
    pick(ToolType::Mover);
    h.run_frames_until_idle(*app, 4);
    h.click(on_page(*app, 0, 0.33f, 0.45f));
    h.run_frames_until_idle(*app, 6);
    ASSERT_EQ(frame_testing::selected_id(*app), std::optional<std::string>(cello.id));
    pick(ToolType::ViolinFingerboardDiagram);
    instrument_testing::select(*app, tools::SelectedItem{tools::selected::ViolinFingerboard{cello.id}});
    ui::toolbar::set_trace(true);
    h.run_frames_until_idle(*app, 4);
    EXPECT_NE(ui::toolbar::traced("Violin \u23f7"), nullptr);
    ui::toolbar::set_trace(false);
  }
}

// The keyboard row opens with the piano badge naming the armed preset.
TEST_F(AppRowsMarksTest, TheKeyboardRowOpensWithItsBadgeNamingTheArmedPreset) {
  namespace pk = shared::piano_keyboard;
  tools::ToolStyles& styles = *app->tool_styles;
  pick(ToolType::PianoKeyboardDiagram);
  ui::toolbar::set_trace(true);
  for (const auto& [preset, badge] : {std::pair{pk::KeyboardPreset::FiveFinger, "\U0001f3b9 Keyboard \u00b7 5-finger"},
                                      std::pair{pk::KeyboardPreset::Triad1st, "\U0001f3b9 Keyboard \u00b7 1st inv."},
                                      std::pair{pk::KeyboardPreset::Octave, "\U0001f3b9 Keyboard \u00b7 Octave"}}) {
    styles.piano_keyboard_preset = preset;
    ui::toolbar::trace().clear();
    h.run_frames_until_idle(*app, 3);
    EXPECT_NE(ui::toolbar::traced(badge), nullptr) << badge;
  }
  ui::toolbar::set_trace(false);
}

// The keyboard row's badge is marked whenever the row customizes a selected diagram, the key
// editor open or not; while the editor is open a selected diagram lends the tool nothing.
TEST_F(AppRowsMarksTest, TheKeyboardBadgeIsMarkedForASelectedDiagramWithTheEditorOpenOrNot) {
  namespace pk = shared::piano_keyboard;
  tools::ToolStyles& styles = *app->tool_styles;
  styles.piano_keyboard_preset = pk::KeyboardPreset::FiveFinger;
  styles.piano_keyboard_octaves = 2;
  pick(ToolType::PianoKeyboardDiagram);
  frame_testing::click_in_frames(h, *app, on_page(*app, 0, 0.3f, 0.3f));
  auto boards = instrument_testing::stored_piano_keyboards(*app);
  ASSERT_EQ(boards.size(), 1u);
  pk::PianoKeyboardData placed = boards.begin()->second;
  placed.octaves = 3;
  app->write_piano_keyboard(placed);
  const std::string badge = "\U0001f3b9 Keyboard \u00b7 5-finger";
  struct Case {
    const char* what;
    bool select, editor, lit;
    uint8_t octaves_after;  // the tool's octaves once the row was drawn
  };
  for (const Case& c : {Case{"nothing selected", false, false, false, 2},
                        Case{"a diagram selected", true, false, true, 3},
                        Case{"selected, the key editor open", true, true, true, 2}}) {
    SCOPED_TRACE(c.what);
    app->board->tools->instruments->dials.keyboard.editor.reset();
    instrument_testing::clear_selection(*app);
    styles.piano_keyboard_octaves = 2;
    if (c.editor) {
      app->edit_piano_keyboard(placed.id);
      styles.piano_keyboard_octaves = 2;
    }
    if (c.select) instrument_testing::select(*app, tools::SelectedItem{tools::selected::PianoKeyboard{placed.id}});
    ui::toolbar::set_trace(true);
    ui::toolbar::trace().clear();
    h.run_frame(*app);
    const ui::toolbar::TracedItem* item = ui::toolbar::traced(badge);
    ui::toolbar::set_trace(false);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->selected, c.lit);
    EXPECT_EQ(styles.piano_keyboard_octaves, c.octaves_after);
  }
  app->board->tools->instruments->dials.keyboard.editor.reset();
}

// An octaves, labels or hand click reaches the diagram placed last with that one value: its other
// values stay its own, though the tool is armed with others.
TEST_F(AppRowsMarksTest, AKeyboardRowClickChangesOnlyItsOwnValueOfTheDiagramPlacedLast) {
  namespace pk = shared::piano_keyboard;
  tools::ToolStyles& styles = *app->tool_styles;
  styles.piano_keyboard_octaves = 2;
  styles.piano_keyboard_labels = pk::KeyLabels::Fingers;
  styles.piano_keyboard_hand = pk::KeyboardHand::Right;
  pick(ToolType::PianoKeyboardDiagram);
  frame_testing::click_in_frames(h, *app, on_page(*app, 0, 0.3f, 0.3f));
  auto boards = instrument_testing::stored_piano_keyboards(*app);
  ASSERT_EQ(boards.size(), 1u);
  const pk::PianoKeyboardData placed = boards.begin()->second;
  ASSERT_EQ(placed.hand, pk::KeyboardHand::Right);
  ASSERT_EQ(placed.octaves, 2);
  instrument_testing::clear_selection(*app);
  app->board->tools->instruments->dials.keyboard.editor.reset();
  ui::toolbar::set_trace(true);
  struct Case {
    const char* segment;  // the segment clicked, as it reads with the case's arming
    uint8_t armed_octaves;
    pk::KeyLabels armed_labels;
    pk::KeyboardHand armed_hand;
    uint8_t octaves;  // the diagram after the click
    pk::KeyLabels labels;
    pk::KeyboardHand hand;
  };
  // Each case arms the two values it does not click otherwise than the diagram holds them.
  using L = pk::KeyLabels;
  using H = pk::KeyboardHand;
  for (const Case& c : {Case{"1–5", 3, L::Fingers, H::Left, 2, L::Pitches, H::Right},
                        Case{"RH", 3, L::Fingers, H::Right, 2, L::Pitches, H::Left},
                        Case{"2 oct", 2, L::Fingers, H::Right, 3, L::Pitches, H::Left}}) {
    const pk::PianoKeyboardData before = instrument_testing::stored_piano_keyboards(*app).at(placed.id);
    styles.piano_keyboard_octaves = c.armed_octaves;
    styles.piano_keyboard_labels = c.armed_labels;
    styles.piano_keyboard_hand = c.armed_hand;
    ui::toolbar::trace().clear();
    h.run_frames_until_idle(*app, 3);
    ASSERT_TRUE(click_control(h, *app, c.segment)) << c.segment;
    h.run_frames_until_idle(*app, 4);
    const pk::PianoKeyboardData now = instrument_testing::stored_piano_keyboards(*app).at(placed.id);
    EXPECT_EQ(now.octaves, c.octaves) << c.segment;
    EXPECT_EQ(now.labels, c.labels) << c.segment;
    EXPECT_EQ(now.hand, c.hand) << c.segment;
    EXPECT_EQ(now.scale, before.scale) << c.segment;
    EXPECT_EQ(now.color, before.color) << c.segment;
  }
  ui::toolbar::set_trace(false);
}

// The voice chosen on the Voice Highlighter's row is the voice its strokes are stored as, with the
// row's size: a Bass stroke is the bass, which "Bass Only" can then solo. Each stroke stored is
// remembered as the one placed last.
TEST_F(AppRowsMarksTest, TheVoiceChosenOnTheRowIsTheVoiceTheStrokeIsStoredAs) {
  pick(ToolType::VoiceHighlighter);
  ui::toolbar::set_trace(true);
  h.run_frame(*app);
  struct Case {
    const char* chip;
    std::uint8_t voice;
    float y;
  } cases[] = {{"Bass", 2, 0.4f}, {"Inner", 3, 0.55f}, {"Melody", 1, 0.7f}};
  std::set<std::string> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chip);
    ASSERT_TRUE(click_control(h, *app, c.chip));
    h.run_frame(*app);
    drag_in_frames(h, *app, on_page(*app, 0, 0.2f, c.y), on_page(*app, 0, 0.7f, c.y + 0.02f), 10);
    h.run_frames_until_idle(*app, 4);
    const auto map = app->annotations->doc->get_map("voice_highlights_map");
    ASSERT_TRUE(map);
    auto txn = app->annotations->doc->transact();
    std::optional<model::VoiceHighlightData> made;
    std::string made_id;
    map->for_each(*txn, [&](std::string_view id, const platform::crdt::Value& v) {
      if (seen.count(std::string(id)) || !v.is_bytes()) return;
      auto rec = canvas::view_frame::decode_canonical<model::VoiceHighlightData>(v.as_bytes());
      if (rec) made = *rec, made_id = std::string(id);
      seen.insert(std::string(id));
    });
    ASSERT_TRUE(made) << "no stroke was stored";
    EXPECT_EQ(app->board->tools->page.last_voice_mark, made_id) << "the stroke is the one placed last";
    EXPECT_EQ(made->voice, c.voice);
    EXPECT_FLOAT_EQ(made->size, app->tool_styles->voice_size);
    EXPECT_EQ(app->tool_styles->voice, c.voice) << "the row remembers the voice";
  }
}

}  // namespace
}  // namespace client::app

namespace client::app {
namespace {

// A chord diagram of this user's near the top left of the first page.
model::FretboardDiagramData diagram_of_mine(const PdfViewerApp& app, std::string id) {
  model::FretboardDiagramData d;
  d.id = std::move(id);
  d.author = app.local_participant_name();
  d.page_index = 0;
  d.pos = {0.3f, 0.3f};
  return d;
}

// The row of a selected chord diagram restyles it as every chord diagram is restyled: lowered
// from five frets to four, its dots on the fifth row and a barre there go (the rows count from
// 0); the tool takes the diagram's style.
TEST_F(AppRowsMarksTest, ASelectedChordDiagramLoweredToFourFretsDropsWhatLiesBeyond) {
  model::FretboardDiagramData d = diagram_of_mine(*app, "fretboard-five");
  d.num_frets = 5;
  d.dots = {{1, 1, 1}, {2, 4, 2}, {3, 3, 3}};
  d.barre = model::Triple{4, 1, 6};
  d.size = 60;
  d.color = {200, 0, 0, 255};
  instrument_testing::write_fretboard_diagram(*app, d);
  pick(ToolType::FretboardDiagram);
  instrument_testing::select(*app, tools::SelectedItem{tools::selected::FretboardDiagram{d.id}});
  ui::toolbar::set_trace(true);
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(click_control(h, *app, "4"));
  h.run_frames_until_idle(*app, 4);
  ui::toolbar::set_trace(false);
  const auto stored = instrument_testing::stored_fretboard_diagrams(*app);
  ASSERT_EQ(stored.count(d.id), 1u);
  const model::FretboardDiagramData& now = stored.at(d.id);
  EXPECT_EQ(now.num_frets, 4);
  EXPECT_EQ(now.dots, (std::vector<model::Triple>{{1, 1, 1}, {3, 3, 3}}));
  EXPECT_FALSE(now.barre) << "the barre on the fifth row went";
  EXPECT_EQ(now.color, d.color);
  EXPECT_EQ(now.pos, d.pos) << "only the style changed";
  EXPECT_EQ(app->tool_styles->fretboard_frets, 4);
  EXPECT_EQ(app->history->config.last_fretboard_frets, 4) << "saved as the last chord-diagram style";
}

// Restyling a mark that is not there finds nothing and changes nothing, through each of the
// application's restyles.
TEST_F(AppRowsMarksTest, RestylesOfMarksThatAreNotThereChangeNothing) {
  const auto before = sidecar::from_doc(*app->annotations->doc);
  EXPECT_FALSE(app->restyle_fretboard("fretboard-gone"));
  EXPECT_FALSE(app->restyle_placed(tools::selected::PianoMark{"mark-gone"}, {1, 2, 3, 255}, 9.0f));
  instrument_testing::select(*app, tools::SelectedItem{tools::selected::VoiceHighlight{"voice-gone"}});
  app->restyle_selected_voice_mark();
  frame_testing::drop_selection(*app);
  EXPECT_FALSE(app->arm_fretboard_style()) << "no selection, no editor, nothing committed: no diagram";
  const auto after = sidecar::from_doc(*app->annotations->doc);
  EXPECT_TRUE(after.fretboard_diagrams.empty());
  EXPECT_TRUE(after.voice_highlights.empty());
  EXPECT_EQ(after.piano_marks.size(), before.piano_marks.size());
}

// Arming the chord-diagram tool's style saves it and gives it to the selected diagram through
// the application's chord-diagram restyle, in the document and the annotation state alike.
TEST_F(AppRowsMarksTest, ArmingTheChordDiagramStyleRestylesTheSelectedDiagram) {
  model::FretboardDiagramData d = diagram_of_mine(*app, "fretboard-armed");
  d.num_frets = 5;
  d.dots = {{2, 0, 1}, {3, 4, 2}};
  instrument_testing::write_fretboard_diagram(*app, d);
  instrument_testing::select(*app, tools::SelectedItem{tools::selected::FretboardDiagram{d.id}});
  app->tool_styles->fretboard_color = {10, 120, 30, 255};
  app->tool_styles->fretboard_size = 72.0f;
  app->tool_styles->fretboard_frets = 9;  // clamped to five
  app->tool_styles->fretboard_tuning = {"D", "A", "D", "G", "A", "D"};
  ASSERT_TRUE(app->arm_fretboard_style());
  const model::FretboardDiagramData now = instrument_testing::stored_fretboard_diagrams(*app).at(d.id);
  EXPECT_EQ(now.color, (std::array<std::uint8_t, 4>{10, 120, 30, 255}));
  EXPECT_FLOAT_EQ(now.size, 72.0f);
  EXPECT_EQ(now.num_frets, 5);
  EXPECT_EQ(now.tuning, app->tool_styles->fretboard_tuning);
  EXPECT_EQ(now.dots, d.dots) << "every dot lies below five frets";
  EXPECT_EQ(now.pos, d.pos);
  EXPECT_EQ(app->board->tools->written->fretboard_diagrams.at(d.id).color, now.color)
      << "the annotation state holds the restyled diagram";
  EXPECT_EQ(app->history->config.last_fretboard_size, 72.0f) << "saved as the last chord-diagram style";
}

}  // namespace
}  // namespace client::app

namespace client::app {
namespace {

// A voice highlight selected while the voice highlighter is in hand takes the voice the row
// picks, with that voice's colour, in place; its points stay.
TEST_F(AppRowsMarksTest, TheVoiceRowRestylesTheSelectedVoiceHighlight) {
  pick(ToolType::VoiceHighlighter);
  ui::toolbar::set_trace(true);
  h.run_frame(*app);
  ASSERT_TRUE(click_control(h, *app, "Melody"));
  h.run_frame(*app);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.4f), on_page(*app, 0, 0.7f, 0.42f), 10);
  h.run_frames_until_idle(*app, 4);
  const auto stored = [&] { return sidecar::from_doc(*app->annotations->doc).voice_highlights; };
  ASSERT_EQ(stored().size(), 1u);
  const model::VoiceHighlightData before = stored().begin()->second;
  ASSERT_EQ(before.voice, 1);
  instrument_testing::select(*app, tools::SelectedItem{tools::selected::VoiceHighlight{before.id}});
  h.run_frames_until_idle(*app, 2);
  ASSERT_TRUE(click_control(h, *app, "Bass"));
  h.run_frames_until_idle(*app, 4);
  ui::toolbar::set_trace(false);
  ASSERT_EQ(stored().count(before.id), 1u);
  const model::VoiceHighlightData now = stored().at(before.id);
  EXPECT_EQ(now.voice, 2);
  EXPECT_EQ(now.color, shared::markup_metrics::voice_color(2, before.color[3]));
  EXPECT_EQ(now.points, before.points);
}

}  // namespace
}  // namespace client::app

namespace client::app {
namespace {

// A chord diagram restyled with a colour and a size (the Magic Pen's target row) takes them, and
// so does the chord-diagram tool, whose next diagram is drawn in them.
TEST_F(AppRowsMarksTest, ARestyledChordDiagramGivesTheToolItsColourAndSize) {
  model::FretboardDiagramData d = diagram_of_mine(*app, "fretboard-restyled");
  d.dots = {{1, 1, 1}};
  instrument_testing::write_fretboard_diagram(*app, d);
  h.run_frame(*app);
  ASSERT_TRUE(app->restyle_placed(tools::selected::FretboardDiagram{d.id}, {10, 120, 30, 255}, 72.0f));
  const auto stored = instrument_testing::stored_fretboard_diagrams(*app);
  EXPECT_EQ(stored.at(d.id).color, (model::Color{10, 120, 30, 255}));
  EXPECT_FLOAT_EQ(stored.at(d.id).size, 72.0f);
  EXPECT_EQ(app->tool_styles->fretboard_color, (tools::Rgba{10, 120, 30, 255}));
  EXPECT_FLOAT_EQ(app->tool_styles->fretboard_size, 72.0f);
}

}  // namespace
}  // namespace client::app

namespace client::app {
namespace {

// The violin stamp, piano stamp and piano mark restyles read the tool's one stamp colour and size,
// store them in all six stamp keys, and find their own target: the current selection when it is a
// mark of their kind, else the mark placed last when it is one. A rewrite raises the options bar's
// changed flag; a mark of another kind is never touched.
TEST_F(AppRowsMarksTest, TheInstrumentStampRestylesFindTheirTargetAndRaiseTheChangedFlag) {
  namespace vs = shared::violin_stamp;
  namespace ps = shared::piano_stamp;
  namespace pk = shared::piano_keyboard;
  const std::string me = app->local_participant_name();
  const tools::Rgba old_colour{20, 30, 40, 255};
  // A mark of mine in the old look, of the record type `r` is.
  auto mine = [&](auto r, const std::string& id, std::array<float, 2> pos) {
    r.id = id;
    r.author = me;
    r.pos = pos;
    r.color = old_colour;
    r.size = 20;
    return r;
  };
  auto violin = [&](const std::string& id) {
    vs::ViolinStampData r;
    r.symbol = vs::ViolinSymbol::DownBow;
    instrument_testing::write_violin_stamp(*app, mine(r, id, {0.4f, 0.5f}));
  };
  auto piano = [&](const std::string& id) {
    ps::PianoStampData r;
    r.symbol = ps::PianoSymbol::UnaCorda;
    instrument_testing::write_piano_stamp(*app, mine(r, id, {0.6f, 0.6f}));
  };
  auto mark = [&](const std::string& id) {
    pk::PianoMarkData r;
    r.mark = pk::Touch{};
    instrument_testing::write_piano_mark(*app, mine(r, id, {0.3f, 0.3f}));
  };
  struct Case {
    const char* what;
    tools::SelKind kind;
    std::function<void(const std::string&)> write;
    void (PdfViewerApp::*apply)(ui::toolbar::BarContext&);
    std::function<std::pair<tools::Rgba, float>(const std::string&)> stored;
    std::function<std::array<float, 2>(const std::string&)> pos;
  };
  auto look = [](const auto& records, const std::string& id) {
    const auto& r = records.at(id);
    return std::pair{tools::Rgba(r.color), r.size};
  };
  const std::vector<Case> cases = {
      {"violin stamp", tools::SelKind::ViolinStamp, violin, &PdfViewerApp::apply_violin_stamp_style,
       [&](const std::string& id) { return look(instrument_testing::stored_violin_stamps(*app), id); },
       [&](const std::string& id) { return instrument_testing::stored_violin_stamps(*app).at(id).pos; }},
      {"piano stamp", tools::SelKind::PianoStamp, piano, &PdfViewerApp::apply_piano_stamp_style,
       [&](const std::string& id) { return look(instrument_testing::stored_piano_stamps(*app), id); },
       [&](const std::string& id) { return instrument_testing::stored_piano_stamps(*app).at(id).pos; }},
      {"piano mark", tools::SelKind::PianoMark, mark, &PdfViewerApp::apply_piano_mark_style,
       [&](const std::string& id) { return look(instrument_testing::stored_piano_marks(*app), id); },
       [&](const std::string& id) { return instrument_testing::stored_piano_marks(*app).at(id).pos; }},
  };
  // A mark of none of the three kinds, to stand as a selection or a mark placed last.
  violin("other-violin");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string placed = std::string(c.what) + " placed";
    const std::string chosen = std::string(c.what) + " selected";
    c.write(placed);
    c.write(chosen);
    h.run_frames_until_idle(*app, 4);
    auto& selection = app->board->tools->selection;
    auto& last = app->board->tools->instruments->last_placed;
    auto apply = [&](tools::Rgba colour, float size) {
      tools::set_stamp_style(*app->tool_styles, colour, size);
      ui::toolbar::BarContext ctx;
      (app->*c.apply)(ctx);
      return ctx.document_changed;
    };

    // Nothing selected: the mark placed last takes the tool's look, and all six keys hold it. A
    // mark found counts as rewritten as every placed mark's restyle does, even in the look it has.
    selection.reset();
    last = tools::selection_of(c.kind, placed);
    const std::array<float, 2> at = c.pos(placed);
    EXPECT_TRUE(apply(old_colour, 20.0f));
    EXPECT_TRUE(apply({200, 10, 10, 255}, 44.0f));
    EXPECT_EQ(c.stored(placed), (std::pair{tools::Rgba{200, 10, 10, 255}, 44.0f}));
    EXPECT_EQ(c.pos(placed), at);
    EXPECT_EQ(c.stored(chosen), (std::pair{old_colour, 20.0f}));
    const history::HistoryConfig& keys = app->history->config;
    for (const tools::Rgba& k : {keys.last_zorv_color, keys.last_lh_color, keys.last_string_color})
      EXPECT_EQ(k, (tools::Rgba{200, 10, 10, 255}));
    for (const float k : {keys.last_zorv_size, keys.last_lh_size, keys.last_string_size}) EXPECT_FLOAT_EQ(k, 44.0f);

    // A selection of the kind goes before the mark placed last.
    selection = tools::selection_of(c.kind, chosen);
    EXPECT_TRUE(apply({5, 90, 5, 255}, 30.0f));
    EXPECT_EQ(c.stored(chosen), (std::pair{tools::Rgba{5, 90, 5, 255}, 30.0f}));
    EXPECT_EQ(c.stored(placed), (std::pair{tools::Rgba{200, 10, 10, 255}, 44.0f}));

    // A selection of another kind stands aside for the mark placed last of the kind.
    const tools::SelKind other = c.kind == tools::SelKind::ViolinStamp ? tools::SelKind::PianoStamp
                                                                        : tools::SelKind::ViolinStamp;
    const std::string other_id = other == tools::SelKind::ViolinStamp ? "other-violin" : "piano stamp placed";
    selection = tools::selection_of(other, other_id);
    EXPECT_TRUE(apply({7, 7, 200, 255}, 26.0f));
    EXPECT_EQ(c.stored(placed), (std::pair{tools::Rgba{7, 7, 200, 255}, 26.0f}));

    // With neither of the kind, or a target no longer there, nothing is rewritten nor flagged,
    // while the keys still take the tool's look.
    last = tools::selection_of(other, other_id);
    EXPECT_FALSE(apply({1, 2, 3, 255}, 22.0f));
    EXPECT_EQ(keys.last_string_color, (tools::Rgba{1, 2, 3, 255}));
    EXPECT_FLOAT_EQ(keys.last_lh_size, 22.0f);
    selection = tools::selection_of(c.kind, "gone");
    EXPECT_FALSE(apply({1, 2, 3, 255}, 22.0f));
    EXPECT_EQ(c.stored(placed), (std::pair{tools::Rgba{7, 7, 200, 255}, 26.0f}));
    EXPECT_EQ(c.stored(chosen), (std::pair{tools::Rgba{5, 90, 5, 255}, 30.0f}));
  }
  EXPECT_EQ(instrument_testing::stored_violin_stamps(*app).at("other-violin").color, old_colour);
  app->board->tools->selection.reset();
  app->board->tools->instruments->last_placed.reset();
}

// In a room, a voice highlight the voice row restyles is sent to the room at once, before the
// frame ends, and the peer holds it in its new voice.
TEST_F(AppRowsMarksTest, ARestyledVoiceHighlightIsSentToTheRoomAtOnce) {
  pick(ToolType::VoiceHighlighter);
  h.run_frame(*app);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.4f), on_page(*app, 0, 0.7f, 0.42f), 10);
  h.run_frames_until_idle(*app, 4);
  const auto mine = sidecar::from_doc(*app->annotations->doc).voice_highlights;
  ASSERT_EQ(mine.size(), 1u);
  const std::string id = mine.begin()->first;
  instrument_testing::select(*app, tools::SelectedItem{tools::selected::VoiceHighlight{id}});
  room_testing::HostedRoom room(*app, "ROOM77");
  app->tool_styles->voice = 3;
  app->tool_styles->voice_color = shared::markup_metrics::voice_color(3, 255);
  app->restyle_selected_voice_mark();
  EXPECT_GE(room.taken(), 1);
  const auto at_peer = sidecar::from_doc(room.peer).voice_highlights;
  ASSERT_EQ(at_peer.count(id), 1u);
  EXPECT_EQ(at_peer.at(id).voice, 3);
}

}  // namespace
}  // namespace client::app

namespace client::app {
namespace {

// The voice highlighter's "Show" chips keep the board's voice filter: "Bass" shows the bass
// highlights alone (the "All" chip goes off), "All" shows every voice again; the filter stays
// with another tool in hand.
TEST_F(AppRowsMarksTest, TheVoiceRowsShowChipsFilterTheBoard) {
  pick(ToolType::VoiceHighlighter);
  ui::toolbar::set_trace(true);
  h.run_frame(*app);
  // A melody line across the page at 0.3 and a bass line at 0.7.
  const auto trace_voice = [&](std::string_view voice, float y) {
    ASSERT_TRUE(click_control(h, *app, std::string(voice)));
    h.run_frame(*app);
    drag_in_frames(h, *app, on_page(*app, 0, 0.2f, y), on_page(*app, 0, 0.8f, y + 0.01f), 10);
    h.run_frames_until_idle(*app, 4);
  };
  trace_voice("Melody", 0.3f);
  trace_voice("Bass", 0.7f);
  ui::toolbar::set_trace(false);
  ASSERT_EQ(sidecar::from_doc(*app->annotations->doc).voice_highlights.size(), 2u);
  app->board->tools->selection.reset();
  // Whether the board drew anything across the band of the page at y (the page's own picture
  // is one rectangle whose corners lie outside every band).
  const auto drawn_at = [&](float y) {
    h.run_frames_until_idle(*app, 3);
    const auto a = on_page(*app, 0, 0.3f, y - 0.02f), b = on_page(*app, 0, 0.7f, y + 0.03f);
    std::size_t n = 0;
    for (ImGuiWindow* w : h.imgui()->Windows) {
      if (!w->Active) continue;
      for (const ImDrawVert& v : w->DrawList->VtxBuffer)
        if (v.pos.x >= a.x && v.pos.x <= b.x && v.pos.y >= a.y && v.pos.y <= b.y) ++n;
    }
    return n > 0;
  };
  ASSERT_TRUE(drawn_at(0.3f)) << "the melody line is drawn before any filter";
  ASSERT_TRUE(drawn_at(0.7f));
  // The chips are traced as "Show All", "Show Melody", ...
  const auto click_chip = [&](std::string_view label) {
    ui::toolbar::set_trace(true);
    h.run_frame(*app);
    const bool clicked = click_control(h, *app, "Show " + std::string(label));
    ui::toolbar::set_trace(false);
    ASSERT_TRUE(clicked) << label;
  };
  const auto chip_on = [&](std::string_view label) {
    ui::toolbar::set_trace(true);
    h.run_frame(*app);
    const ui::toolbar::TracedItem* chip = ui::toolbar::traced("Show " + std::string(label));
    const bool on = chip && chip->selected;
    ui::toolbar::set_trace(false);
    return on;
  };
  EXPECT_TRUE(chip_on("All"));
  EXPECT_FALSE(chip_on("Bass"));
  click_chip("Bass");
  EXPECT_TRUE(app->board->tools->page.ink.voice_filter);
  EXPECT_EQ(app->board->tools->page.ink.shown_voice, 2);
  EXPECT_FALSE(chip_on("All")) << "with the filter on Bass the All chip is off";
  EXPECT_TRUE(chip_on("Bass"));
  EXPECT_FALSE(drawn_at(0.3f)) << "the melody line is hidden";
  EXPECT_TRUE(drawn_at(0.7f)) << "the bass line shows";
  pick(ToolType::Pen);
  EXPECT_FALSE(drawn_at(0.3f)) << "the filter holds with another tool";
  pick(ToolType::VoiceHighlighter);
  click_chip("All");
  EXPECT_FALSE(app->board->tools->page.ink.voice_filter);
  EXPECT_TRUE(chip_on("All"));
  EXPECT_TRUE(drawn_at(0.3f)) << "every voice shows again";
  EXPECT_TRUE(drawn_at(0.7f));
}

}  // namespace
}  // namespace client::app
