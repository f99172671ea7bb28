// The dials, the notation palette and the inspectors that the instrument marks open, and what
// they write back when they close.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>
#include <variant>

#include "base/src/uuid.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/model/marks.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/overlays/overlays_frame_state.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/tools/notation.hpp"
#include "client/src/canvas/painter/dials.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/instrument_inspectors/inspectors.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "client/tests/app_instrument_fixture.hpp"
#include "client/tests/chord_support.hpp"
#include "imgui_internal.h"
#include "client/tests/app_magic_pen_support.hpp"
#include "client/tests/app_palette_support.hpp"
#include "client/tests/app_rows_support.hpp"
#include "client/tests/toolkit_support.hpp"
#include "client/src/geometry/geometry.hpp"
#include "client/src/history/history.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "shared/src/piano_guide/guide_geometry.hpp"
#include "shared/src/piano_keyboard/keyboard_layout.hpp"

namespace client::app {
namespace {

namespace fs = std::filesystem;
namespace sh = platform::shell;
using frame_testing::all_pages_arrived;
using frame_testing::click_control;
using frame_testing::click_in_frames;
using frame_testing::click_palette_cell;
using frame_testing::drag_in_frames;
using frame_testing::on_page;
using frame_testing::run_until_pages;
using documents_test::board_viewport;
using documents_test::turn_pages;
using toolkit_testing::window_rect;
using tools::ToolType;
using namespace instrument_testing;
using namespace std::chrono_literals;

sh::Harness& shared_harness() {
  static sh::Harness* h = new sh::Harness();
  return *h;
}

class AppInstrumentDialsTest : public InstrumentApp {
 protected:
  AppInstrumentDialsTest() : InstrumentApp(shared_harness(), 2) {}
  // Places a keyboard diagram with the keyboard tool at (u, v) of the first page and opens its
  // inspector with a double click of the Mover; `placed` is the diagram as stored.
  void place_and_inspect_keyboard(float u, float v, shared::piano_keyboard::PianoKeyboardData& placed);
  // Writes a chord diagram with one dot (string 3, fret 1) at (0.3, 0.3) of the first page and
  // opens its editor with a double click of the Mover on it, selected.
  void reopen_chord_diagram(const std::string& id);
  // Clicks a fingerboard diagram in at (u, v) of the first page, empties its four strings in the
  // inspector and closes it with Escape.
  void close_emptied_fingerboard_at(float u, float v) {
    h.click(on_page(*app, 0, u, v));
    h.run_frames_until_idle(*app, 6);
    ASSERT_TRUE(fingerboard_panel_open(*app));
    for (std::size_t s = 0; s < 4; ++s) set_fingerboard_panel_dots(*app, s, {});
    h.tap_key(sh::Key::Escape);
    h.run_frames_until_idle(*app, 6);
    EXPECT_FALSE(fingerboard_panel_open(*app));
  }
};

// Two clicks, then the frames the application asks for before the window waits for the next
// input (what a double click opens may wait for the buttons to be up).
void double_click(sh::Harness& h, PdfViewerApp& app, sh::Vec2 at) {
  // Half a second of frames first, so that an earlier click nearby does not make these two the
  // end of a triple click.
  for (int i = 0; i < 30; ++i) h.run_frame(app);
  h.click(at);
  h.run_frame(app);
  h.click(at);
  sh::FrameResult last = h.run_frames_until_idle(app, 6);
  for (int i = 0; i < 8 && last.repaint_requested; ++i) last = h.run_frame(app);
}

void AppInstrumentDialsTest::place_and_inspect_keyboard(float u, float v,
                                                        shared::piano_keyboard::PianoKeyboardData& placed) {
  pick(ToolType::PianoKeyboardDiagram);
  h.click(on_page(*app, 0, u, v));
  h.run_frames_until_idle(*app, 6);
  const auto keyboards = stored_piano_keyboards(*app);
  ASSERT_EQ(keyboards.size(), 1u);
  placed = keyboards.begin()->second;
  ASSERT_FALSE(placed.keys.empty()) << "the preset's dots";
  pick(ToolType::Mover);
  double_click(h, *app, on_page(*app, 0, placed.pos[0] + 0.01f, placed.pos[1] + 0.01f));
  ASSERT_TRUE(keyboard_editor_id(*app).has_value()) << "a double click opens the inspector";
  EXPECT_EQ(keyboard_editor_id(*app), placed.id);
  EXPECT_EQ(stored_count(*app, Stored::PianoKeyboards), 1u) << "opening writes nothing";
}

void AppInstrumentDialsTest::reopen_chord_diagram(const std::string& id) {
  model::FretboardDiagramData d;
  d.id = id;
  d.author = app->local_participant_name();
  d.pos = {0.3f, 0.3f};
  d.dots = {{3, 1, 0}};
  write_fretboard_diagram(*app, d);
  h.run_frame(*app);
  pick(ToolType::Mover);
  select(*app, tools::SelectedItem{tools::selected::FretboardDiagram{d.id}});
  double_click(h, *app, on_page(*app, 0, 0.31f, 0.31f));
  h.run_frames_until_idle(*app, 4);
}

// Clicks a symbol's cell of the open palette (outside the recent row), scrolling its body until
// the cell is in view.

// With a symbol armed for the tool, a click stamps it where clicked and leaves nothing selected
// (the row stays the tool's own, not the new stamp's options).
TEST_F(AppInstrumentDialsTest, AnArmedNotationSymbolIsStampedAndTheSelectionCleared) {
  namespace ns = shared::notation_stamp;
  pick(ToolType::NotationStamp);
  arm_notation_symbol(*app, static_cast<std::uint8_t>(ns::NotationSymbol::Fermata));
  select(*app, tools::SelectedItem{tools::selected::Stroke{"earlier"}});
  h.click(on_page(*app, 0, 0.3f, 0.6f));
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(palette_open(*app)) << "an armed symbol is stamped without the palette";
  const auto stamps = stored_notation_stamps(*app);
  ASSERT_EQ(stamps.size(), 1u);
  EXPECT_EQ(stamps.begin()->second.symbol, ns::NotationSymbol::Fermata);
  EXPECT_NEAR(stamps.begin()->second.pos[0], 0.3f, 0.02f);
  EXPECT_EQ(selection(*app), std::nullopt);
}

// The symbol in hand is stamped by a click on the page whatever lies under it, and only while the
// board takes changes: a click on a stamp already there adds one, and while the rehearsal
// timeline shows a past moment nothing is written; a stamped click opens no palette.
TEST_F(AppInstrumentDialsTest, AnArmedNotationSymbolStampsOnAnyMarkAndOnlyOnAWritableBoard) {
  namespace ns = shared::notation_stamp;
  struct Case {
    const char* name;
    float u, v;
    bool on_earlier_stamp;
    bool timeline_open;
    std::size_t added;
  };
  for (const Case& c : {Case{"on empty paper", 0.2f, 0.3f, false, false, 1},
                        Case{"on a stamp already there", 0.5f, 0.5f, true, false, 1},
                        Case{"scrubbing the rehearsal timeline", 0.7f, 0.8f, false, true, 0}}) {
    SCOPED_TRACE(c.name);
    clear_selection(*app);
    pick(ToolType::NotationStamp);
    arm_notation_symbol(*app, static_cast<std::uint8_t>(ns::NotationSymbol::Fermata));
    if (c.on_earlier_stamp) {
      const std::size_t first = stored_notation_stamps(*app).size();
      h.click(on_page(*app, 0, c.u, c.v));
      h.run_frames_until_idle(*app, 6);
      ASSERT_EQ(stored_notation_stamps(*app).size(), first + 1);
    }
    const std::size_t before = stored_notation_stamps(*app).size();
    app->chrome->timeline_open = c.timeline_open;
    if (c.timeline_open) app->ticks->timeline.scrubber.cutoff = 1;  // a past moment shown
    // Frames past the double-click interval: a double click on a stamp is a gesture of its own.
    for (int i = 0; i < 40; ++i) h.run_frames_until_idle(*app, 1);
    h.click(on_page(*app, 0, c.u, c.v));
    h.run_frames_until_idle(*app, 6);
    app->chrome->timeline_open = false;
    app->ticks->timeline.scrubber.cutoff.reset();
    h.run_frames_until_idle(*app, 3);
    EXPECT_EQ(stored_notation_stamps(*app).size(), before + c.added);
    if (c.added > 0) {
      EXPECT_FALSE(palette_open(*app)) << "the stamped click opens no palette";
    }
    tools::notation::close_notation_palette(app->board->tools->instruments->palette);
  }
}

// Beside the open palette: a corner of the page well away from the panel (its body in view,
// widened by the title strip and the margins).
std::optional<sh::Vec2> beside_palette(const PdfViewerApp& app) {
  const theme::Rect view = palette_view(app);
  const theme::Rect panel{{view.min.x - 20, view.min.y - 60}, {view.max.x + 20, view.max.y + 20}};
  for (const auto& [u, v] : {std::pair{0.05f, 0.05f}, {0.95f, 0.05f}, {0.05f, 0.95f}, {0.95f, 0.95f}}) {
    const sh::Vec2 p = on_page(app, 0, u, v);
    if (!panel.contains({p.x, p.y})) return p;
  }
  return std::nullopt;
}

// The keyboard's and the fingerboard's inspectors and the notation palette are steps of their
// page's overlay pass: each window is begun while the board draws that page, inside the board's
// window, not after the board.
TEST_F(AppInstrumentDialsTest, TheInspectorsAndThePaletteAreShownByTheirPagesOverlayPass) {
  auto window = [&](std::string_view name) -> ImGuiWindow* {
    for (ImGuiWindow* w : h.imgui()->Windows)
      if (w->Active && std::string_view(w->Name) == name) return w;
    return nullptr;
  };
  auto inside_board = [&](std::string_view name) {
    h.run_frame(*app);
    const ImGuiWindow* shown = window(name);
    const ImGuiWindow* board = window("##board");
    EXPECT_NE(board, nullptr);
    if (!shown || !board) return false;
    return shown->ParentWindowInBeginStack == board;
  };
  {
    SCOPED_TRACE("the keyboard's inspector");
    shared::piano_keyboard::PianoKeyboardData placed;
    place_and_inspect_keyboard(0.3f, 0.3f, placed);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(inside_board(instrument_inspectors::kKeyboardArea));
    h.tap_key(sh::Key::Escape);
    h.run_frames_until_idle(*app, 6);
    ASSERT_FALSE(keyboard_editor_id(*app).has_value());
  }
  {
    SCOPED_TRACE("the fingerboard's inspector");
    pick(ToolType::ViolinFingerboardDiagram);
    h.click(on_page(*app, 0, 0.25f, 0.5f));
    h.run_frames_until_idle(*app, 6);
    ASSERT_TRUE(fingerboard_panel_open(*app));
    EXPECT_TRUE(inside_board(instrument_inspectors::kFingerboardArea));
    h.tap_key(sh::Key::Escape);
    h.run_frames_until_idle(*app, 6);
    ASSERT_FALSE(fingerboard_panel_open(*app));
  }
  {
    SCOPED_TRACE("the notation palette");
    pick(ToolType::NotationStamp);
    h.click(on_page(*app, 0, 0.4f, 0.25f));
    h.run_frames_until_idle(*app, 6);
    ASSERT_TRUE(palette_open(*app));
    EXPECT_TRUE(inside_board("##notation palette"));
    h.tap_key(sh::Key::Escape);
    h.run_frames_until_idle(*app, 6);
  }
}

// Escape closes each diagram editor over the page whoever holds the keyboard, and stores it: with
// the search bar's field focused, one press closes the bar and the editor, and the diagram is
// written with the edit made in the editor.
TEST_F(AppInstrumentDialsTest, EscapeClosesEachDiagramEditorWhileAnotherFieldHoldsTheKeyboard) {
  namespace pk = shared::piano_keyboard;
  struct Case {
    const char* name;
    std::function<void()> open_and_edit;
    std::function<bool()> open;
    std::function<void()> check_stored;
  };
  pk::KeyboardHand edited_hand = pk::KeyboardHand::Right;
  const Case cases[] = {
      {"the chord-diagram editor",
       [&] {
         reopen_chord_diagram("chord-escaped");
         ASSERT_NE(chord_editor(*app), nullptr);
         app->overlays->chord_editor->diagram.dots.push_back({2, 2, 1});
       },
       [&] { return chord_editor(*app) != nullptr; },
       [&] {
         const auto stored = stored_fretboard_diagrams(*app);
         ASSERT_EQ(stored.count("chord-escaped"), 1u);
         EXPECT_EQ(stored.at("chord-escaped").dots.size(), 2u) << "the edit is stored, not dropped";
       }},
      {"the keyboard editor",
       [&] {
         pk::PianoKeyboardData placed;
         place_and_inspect_keyboard(0.3f, 0.3f, placed);
         if (HasFatalFailure()) return;
         auto& working = app->board->tools->instruments->dials.keyboard.editor->working;
         working.hand = working.hand == pk::KeyboardHand::Right ? pk::KeyboardHand::Left : pk::KeyboardHand::Right;
         edited_hand = working.hand;
       },
       [&] { return keyboard_editor_id(*app).has_value(); },
       [&] {
         const auto stored = stored_piano_keyboards(*app);
         ASSERT_EQ(stored.size(), 1u);
         EXPECT_EQ(stored.begin()->second.hand, edited_hand) << "the edit is stored, not dropped";
       }},
      {"the fingerboard editor",
       [&] {
         pick(ToolType::ViolinFingerboardDiagram);
         h.click(on_page(*app, 0, 0.25f, 0.5f));
         h.run_frames_until_idle(*app, 6);
         ASSERT_TRUE(fingerboard_panel_open(*app));
         EXPECT_EQ(stored_count(*app, Stored::ViolinFingerboards), 0u) << "nothing is stored before the close";
       },
       [&] { return fingerboard_panel_open(*app); },
       [&] { EXPECT_EQ(stored_count(*app, Stored::ViolinFingerboards), 1u) << "stored with its preset's dots"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.open_and_edit();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(c.open());
    h.tap_key(sh::Key::F, chord_testing::ctrl());
    h.run_frames_until_idle(*app, 6);
    const auto& bar = app->modals->windows.search;
    ASSERT_TRUE(bar.search_open);
    ASSERT_TRUE(bar.field_had_focus) << "the bar's field holds the keyboard";
    ASSERT_TRUE(c.open()) << "the search bar leaves the editor open";
    h.tap_key(sh::Key::Escape);
    h.run_frames_until_idle(*app, 6);
    EXPECT_FALSE(bar.search_open);
    EXPECT_FALSE(c.open()) << "one Escape closes the bar and the editor";
    c.check_stored();
    pick(ToolType::Mover);
    clear_selection(*app);
    h.run_frames_until_idle(*app, 4);
  }
}

TEST_F(AppInstrumentDialsTest, TheNotationPaletteOpensWhereClickedAndStampsTheChosenSymbolThere) {
  namespace ns = shared::notation_stamp;
  pick(ToolType::NotationStamp);
  h.click(on_page(*app, 0, 0.4f, 0.25f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(palette_open(*app));
  EXPECT_EQ(stored_count(*app, Stored::NotationStamps), 0u) << "nothing is stamped before a symbol is chosen";
  // The cells drawn are kept until the next frame: every symbol once outside the recent row,
  // each inside the panel.
  const auto& cells = app->board->tools->instruments->palette.cells;
  ASSERT_TRUE(cells.has_value());
  EXPECT_EQ(std::count_if(cells->begin(), cells->end(), [](const auto& c) { return !c.recent; }),
            static_cast<std::ptrdiff_t>(ns::kSymbolCount));
  const theme::Rect view = palette_view(*app);
  for (const auto& c : *cells) EXPECT_GE(c.rect[0], view.min.x - 1) << ns::name(c.symbol);
  ASSERT_TRUE(click_palette_cell(h, *app, ns::name(ns::NotationSymbol::Accent)));
  EXPECT_FALSE(app->board->tools->instruments->palette.cells.has_value()) << "forgotten as it closes";
  const auto stamps = stored_notation_stamps(*app);
  ASSERT_EQ(stamps.size(), 1u);
  const auto& stamp = stamps.begin()->second;
  EXPECT_EQ(stamp.symbol, ns::NotationSymbol::Accent);
  EXPECT_EQ(stamp.page_index, 0);
  EXPECT_NEAR(stamp.pos[0], 0.4f, 0.02f);
  EXPECT_NEAR(stamp.pos[1], 0.25f, 0.02f);
  EXPECT_FALSE(palette_open(*app));
  // Close shuts it without a stamp (the pointer comes over the page before it clicks, as a
  // real one does once the palette's window is gone).
  h.move_pointer(on_page(*app, 0, 0.6f, 0.7f));
  h.run_frame(*app);
  h.click(on_page(*app, 0, 0.6f, 0.7f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(palette_open(*app));
  const auto& items = h.last_items();
  const auto close =
      std::find_if(items.begin(), items.end(), [](const sh::DrawnItem& i) { return i.full_label == "close"; });
  ASSERT_NE(close, items.end());
  h.click({(close->rect.min_x + close->rect.max_x) / 2, (close->rect.min_y + close->rect.max_y) / 2});
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(palette_open(*app));
  EXPECT_EQ(stored_count(*app, Stored::NotationStamps), 1u);

  // A click beside the open palette closes it and stamps nothing.
  h.click(on_page(*app, 0, 0.6f, 0.7f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(palette_open(*app));
  const std::optional<sh::Vec2> beside = beside_palette(*app);
  ASSERT_TRUE(beside.has_value()) << "no corner of the page lies beside the palette";
  click_in_frames(h, *app, *beside);
  EXPECT_FALSE(palette_open(*app));
  EXPECT_EQ(stored_count(*app, Stored::NotationStamps), 1u);

  // A double click on the stamp with the Mover, or with the notation tool itself, opens the
  // palette on it; a pick changes its symbol and nothing else, and no new stamp is placed.
  struct Reopen {
    ToolType tool;
    ns::NotationSymbol pick;
  };
  ns::NotationStampData expected = stamp;
  for (const Reopen& c : {Reopen{ToolType::Mover, ns::NotationSymbol::Fermata},
                          Reopen{ToolType::NotationStamp, ns::NotationSymbol::Staccato}}) {
    SCOPED_TRACE(tools::tool_name(c.tool));
    pick(c.tool);
    double_click(h, *app, on_page(*app, 0, 0.4f, 0.25f));
    ASSERT_TRUE(palette_open(*app));
    EXPECT_EQ(palette_stamp(*app), stamp.id);
    ASSERT_TRUE(click_palette_cell(h, *app, ns::name(c.pick)));
    EXPECT_FALSE(palette_open(*app));
    const auto changed = stored_notation_stamps(*app);
    ASSERT_EQ(changed.size(), 1u);
    expected.symbol = c.pick;
    EXPECT_EQ(changed.begin()->second, expected);
  }
}

// The palette a double click opens on a stamp stays open once the buttons are up: the release of
// the second press is part of the click that opened it, wherever the palette stands (here left of
// a stamp near the page's right edge, so that the stamp, and the release on it, lie outside it).
TEST_F(AppInstrumentDialsTest, ThePaletteADoubleClickOpensOnAStampStaysOpenAfterTheRelease) {
  namespace ns = shared::notation_stamp;
  pick(ToolType::NotationStamp);
  const sh::Vec2 at = on_page(*app, 0, 0.9f, 0.5f);
  h.move_pointer(at);
  h.run_frame(*app);
  h.click(at);
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(palette_open(*app));
  ASSERT_TRUE(click_palette_cell(h, *app, ns::name(ns::NotationSymbol::Accent)));
  const auto stamps = stored_notation_stamps(*app);
  ASSERT_EQ(stamps.size(), 1u);
  const ns::NotationStampData stamp = stamps.begin()->second;
  for (const ToolType tool : {ToolType::Mover, ToolType::NotationStamp}) {
    SCOPED_TRACE(tools::tool_name(tool));
    pick(tool);
    double_click(h, *app, at);
    ASSERT_TRUE(palette_open(*app)) << "the release of the double click closed the palette it opened";
    EXPECT_EQ(palette_stamp(*app), stamp.id);
    const theme::Rect view = palette_view(*app);
    EXPECT_FALSE(view.contains({at.x, at.y})) << "the release lies outside the palette";
    // More frames with the buttons up change nothing; a pick then changes the stamp's symbol.
    for (int i = 0; i < 10; ++i) h.run_frame(*app);
    ASSERT_TRUE(palette_open(*app));
    ASSERT_TRUE(click_palette_cell(h, *app, ns::name(ns::NotationSymbol::Fermata)));
    EXPECT_FALSE(palette_open(*app));
    const auto changed = stored_notation_stamps(*app);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed.begin()->second.symbol, ns::NotationSymbol::Fermata);
    EXPECT_EQ(changed.begin()->second.id, stamp.id);
  }
}

// What closes the palette outside it is a click of any button: a press held and dragged away
// there is no click, a middle click is one.
TEST_F(AppInstrumentDialsTest, TheNotationPaletteClosesOnAClickOfAnyButtonOutsideItNotOnAPress) {
  pick(ToolType::NotationStamp);
  const sh::Vec2 anchor = on_page(*app, 0, 0.4f, 0.25f);
  auto open_palette = [&] {
    if (palette_open(*app)) return;
    h.move_pointer(anchor);
    h.run_frame(*app);
    h.click(anchor);
    h.run_frames_until_idle(*app, 6);
  };
  open_palette();
  ASSERT_TRUE(palette_open(*app));
  const std::optional<sh::Vec2> beside = beside_palette(*app);
  ASSERT_TRUE(beside.has_value());

  h.move_pointer(*beside);
  h.run_frame(*app);
  h.click(*beside, sh::MouseButton::Middle);
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(palette_open(*app)) << "a middle click is a click";

  open_palette();
  ASSERT_TRUE(palette_open(*app));
  h.move_pointer(*beside);
  h.run_frame(*app);
  h.press();
  h.run_frames_until_idle(*app, 6);
  EXPECT_TRUE(palette_open(*app)) << "a press alone is no click";
  auto palette_shown = [&] {
    const auto& items = h.last_items();
    return std::any_of(items.begin(), items.end(), [](const sh::DrawnItem& i) { return i.full_label == "close"; });
  };
  EXPECT_TRUE(palette_shown());
  h.move_pointer({beside->x + (beside->x > anchor.x ? -40.0f : 40.0f), beside->y});
  h.run_frame(*app);
  h.run_frame(*app);
  EXPECT_FALSE(palette_shown()) << "hidden while its page is dragged";
  h.release();
  h.run_frames_until_idle(*app, 6);
  EXPECT_TRUE(palette_open(*app)) << "nor is a drag";
  EXPECT_TRUE(palette_shown()) << "back once the drag ends";
  EXPECT_EQ(stored_count(*app, Stored::NotationStamps), 0u);
}

// Each click of the right-hand stamp is traced on the error stream, with the page and how the
// press was read.
// On a page shown turned, the palette is drawn after the pages, yet the stamp it writes lands
// where the click was on the page as shown and is stored on the unturned page, for every turn.
TEST_F(AppInstrumentDialsTest, OnATurnedPageThePalettesStampIsStoredWhereTheClickWasOnThePage) {
  namespace ns = shared::notation_stamp;
  pick(ToolType::NotationStamp);
  struct Case {
    std::uint16_t degrees;
    float x, y;  // on the unturned page
  };
  for (const Case c : {Case{90, 0.3f, 0.2f}, Case{180, 0.6f, 0.3f}, Case{270, 0.25f, 0.7f}}) {
    SCOPED_TRACE(c.degrees);
    turn_pages(*app, c.degrees);
    h.run_frames_until_idle(*app, 6);
    const geometry::NormPoint shown = geometry::Rotation::from_degrees(c.degrees).to_view_point(c.x, c.y);
    h.click(on_page(*app, 0, shown.x, shown.y));
    h.run_frames_until_idle(*app, 6);
    ASSERT_TRUE(palette_open(*app));
    const auto before = stored_notation_stamps(*app);
    ASSERT_TRUE(click_palette_cell(h, *app, ns::name(ns::NotationSymbol::Accent)));
    const auto stamps = stored_notation_stamps(*app);
    ASSERT_EQ(stamps.size(), before.size() + 1);
    for (const auto& [id, stamp] : stamps) {
      if (before.contains(id)) continue;
      EXPECT_NEAR(stamp.pos[0], c.x, 0.02f);
      EXPECT_NEAR(stamp.pos[1], c.y, 0.02f);
    }
  }
}

TEST_F(AppInstrumentDialsTest, TheRightHandStampTracesItsReleases) {
  pick(ToolType::ZorvStamp);
  testing::internal::CaptureStderr();
  h.click(on_page(*app, 0, 0.3f, 0.6f));
  h.run_frames_until_idle(*app, 6);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[RELEASE DEBUG] page=0, res_clicked=true, res_sec_clicked=false, any_click=true, "
                     "sec_btn_clicked=false, long_touch=false\n"),
            std::string::npos)
      << err;
}

// A plain click with the right-hand stamp places nothing at once: its dial opens at the click a
// moment later and stays open, and the next click picks from it by its direction from the first
// (a click too near the first places nothing and closes the dial).
TEST_F(AppInstrumentDialsTest, APlainClickOpensTheRightHandDialAndTheNextClickPicks) {
  struct Case {
    const char* name;
    sh::Vec2 offset;
    std::optional<model::ZorvFinger> placed;
  };
  const std::vector<Case> cases = {{"up", {0, -40}, model::ZorvFinger::P},
                                   {"right", {40, 0}, model::ZorvFinger::I},
                                   {"down", {0, 40}, model::ZorvFinger::M},
                                   {"left", {-40, 0}, model::ZorvFinger::A},
                                   {"too near", {8, 0}, std::nullopt}};
  pick(ToolType::ZorvStamp);
  float v = 0.2f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = stored_zorv_stamps(*app);
    // Each case on clear paper of its own: a press over a stamp already there opens no dial.
    const sh::Vec2 at = on_page(*app, 0, 0.5f, v);
    v += 0.15f;
    h.move_pointer(at);
    const int plain = h.run_frame(*app).vertices;
    h.click(at);
    int last = 0;
    for (int i = 0; i < 14; ++i) last = h.run_frame(*app).vertices;
    EXPECT_GT(last, plain + 100) << "the dial is painted at the click, the pointer kept still";
    EXPECT_EQ(stored_zorv_stamps(*app).size(), before.size()) << "the click only opens the dial";
    h.click({at.x + c.offset.x, at.y + c.offset.y});
    h.run_frames_until_idle(*app, 6);
    const auto after = stored_zorv_stamps(*app);
    ASSERT_EQ(after.size(), before.size() + (c.placed ? 1 : 0));
    for (const auto& [id, s] : after) {
      if (before.count(id)) continue;
      EXPECT_EQ(s.finger, *c.placed);
      const auto uv = on_page(*app, 0, s.pos[0], s.pos[1]);
      EXPECT_NEAR(uv.x, at.x, 1.0f) << "placed at the first click";
      EXPECT_NEAR(uv.y, at.y, 1.0f);
    }
    for (int i = 0; i < 30; ++i) h.run_frame(*app);
  }
}

// A pedal dial opened on the paper and let go over a pedal mark already there places its lit slot
// and closes: what lies under the release does not take the gesture from the dial.
TEST_F(AppInstrumentDialsTest, APedalDialReleasedOverAPedalMarkStillPlaces) {
  pick(ToolType::PianoPedalStamp);
  const sh::Vec2 mark = on_page(*app, 0, 0.5f, 0.5f);
  h.click(mark);
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(stored_count(*app, Stored::PianoStamps), 1u);
  // The new mark is selected; with nothing selected a press on the paper opens the dial.
  app->board->tools->selection.reset();
  for (int i = 0; i < 30; ++i) h.run_frame(*app);
  drag_in_frames(h, *app, {mark.x - 40, mark.y}, mark, 10);
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(stored_count(*app, Stored::PianoStamps), 2u) << "the dial's release places beside the old mark";
  // The dial closed with its release: a click elsewhere on the paper is a fresh tap of its own.
  for (int i = 0; i < 30; ++i) h.run_frame(*app);
  app->board->tools->selection.reset();
  h.click(on_page(*app, 0, 0.3f, 0.8f));
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(stored_count(*app, Stored::PianoStamps), 3u);
}

// While the rehearsal timeline holds the board, a click with a piano dial, a string stamp or the
// harmonic tool writes nothing; the guitar fingering stamps do not wait for the lock.
TEST_F(AppInstrumentDialsTest, TheRehearsalTimelineLocksThePianoDialsAndStringStampsButNotTheFingerings) {
  struct Case {
    const char* name;
    ToolType tool;
    Stored kind;
    bool timeline_open;
    std::size_t placed;
  };
  const std::vector<Case> cases = {
      {"pedal dial, timeline open", ToolType::PianoPedalStamp, Stored::PianoStamps, true, 0},
      {"fingering dial, timeline open", ToolType::PianoFingeringStamp, Stored::PianoStamps, true, 0},
      {"bowing stamp, timeline open", ToolType::BowStamp, Stored::ViolinStamps, true, 0},
      {"harmonic, timeline open", ToolType::ViolinHarmonic, Stored::ViolinHarmonics, true, 0},
      {"left-hand secondary click, timeline open", ToolType::LhStamp, Stored::LhStamps, true, 1},
      {"pedal dial, timeline closed", ToolType::PianoPedalStamp, Stored::PianoStamps, false, 1},
      {"bowing stamp, timeline closed", ToolType::BowStamp, Stored::ViolinStamps, false, 1},
  };
  float v = 0.15f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pick(c.tool);
    if (app->ticks->timeline.open != c.timeline_open) app->toggle_rehearsal_timeline();
    h.run_frames_until_idle(*app, 4);
    ASSERT_EQ(app->ticks->timeline.open, c.timeline_open);
    app->board->tools->selection.reset();
    for (int i = 0; i < 30; ++i) h.run_frame(*app);
    const std::size_t before = stored_count(*app, c.kind);
    const sh::Vec2 at = on_page(*app, 0, 0.4f, v);
    v += 0.1f;
    if (c.tool == ToolType::LhStamp)
      h.click(at, sh::MouseButton::Secondary);
    else
      h.click(at);
    h.run_frames_until_idle(*app, 6);
    EXPECT_EQ(stored_count(*app, c.kind), before + c.placed);
  }
  if (app->ticks->timeline.open) app->toggle_rehearsal_timeline();
}

// With the Pedal Line tool a click on a pedal line adds a half-pedal notch under the point, and a
// click on that notch takes it off again; the line is selected, no new line is laid.
TEST_F(AppInstrumentDialsTest, APedalLineClickAddsANotchAndAClickOnItTakesItOff) {
  pick(ToolType::PianoPedalLine);
  h.click(on_page(*app, 0, 0.3f, 0.5f));
  h.run_frames_until_idle(*app, 6);
  auto guides = stored_piano_guides(*app);
  ASSERT_EQ(guides.size(), 1u);
  const auto line = guides.begin()->second;
  ASSERT_NEAR(line.end[0], 0.5f, 1e-4f) << "a click lays a line 0.2 of the page wide";
  EXPECT_TRUE(line.notches.empty());
  for (int i = 0; i < 30; ++i) h.run_frame(*app);
  h.click(on_page(*app, 0, 0.4f, 0.5f));
  h.run_frames_until_idle(*app, 6);
  guides = stored_piano_guides(*app);
  ASSERT_EQ(guides.size(), 1u) << "a click on the line lays no second line";
  ASSERT_EQ(guides.begin()->second.notches.size(), 1u);
  EXPECT_NEAR(guides.begin()->second.notches[0], 0.5f, 0.02f);
  ASSERT_TRUE(app->board->tools->selection.has_value());
  EXPECT_EQ(app->board->tools->selection->kind(), tools::SelKind::PianoGuide);
  for (int i = 0; i < 30; ++i) h.run_frame(*app);
  h.click(on_page(*app, 0, 0.4f, 0.5f));
  h.run_frames_until_idle(*app, 6);
  guides = stored_piano_guides(*app);
  ASSERT_EQ(guides.size(), 1u);
  EXPECT_TRUE(guides.begin()->second.notches.empty()) << "a click on the notch takes it off";
}

// A click with the Pedal Line on bare paper lays a line only while the rehearsal timeline is closed.
TEST_F(AppInstrumentDialsTest, APedalLineClickLaysALineOnlyWhileTheTimelineIsClosed) {
  pick(ToolType::PianoPedalLine);
  app->toggle_rehearsal_timeline();
  ASSERT_TRUE(app->ticks->timeline.open);
  h.run_frames_until_idle(*app, 4);
  h.click(on_page(*app, 0, 0.3f, 0.5f));
  h.run_frames_until_idle(*app, 6);
  EXPECT_TRUE(stored_piano_guides(*app).empty()) << "the timeline holds the tools";
  app->toggle_rehearsal_timeline();
  h.run_frames_until_idle(*app, 4);
  for (int i = 0; i < 30; ++i) h.run_frame(*app);
  h.click(on_page(*app, 0, 0.3f, 0.5f));
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(stored_piano_guides(*app).size(), 1u);
}

// A double click edits a selected keyboard diagram, but not while the rehearsal timeline is open.
TEST_F(AppInstrumentDialsTest, ADoubleClickEditsTheSelectedKeyboardOnlyWhileUnlocked) {
  pick(ToolType::PianoKeyboardDiagram);
  h.click(on_page(*app, 0, 0.3f, 0.3f));
  h.run_frames_until_idle(*app, 6);
  const auto keyboards = stored_piano_keyboards(*app);
  ASSERT_EQ(keyboards.size(), 1u);
  const auto placed = keyboards.begin()->second;
  struct Case {
    const char* name;
    ToolType tool;
    bool timeline_open;
    bool opens;
  };
  for (const Case& c : {Case{"the Mover, timeline open", ToolType::Mover, true, false},
                        Case{"the keyboard's tool, timeline open", ToolType::PianoKeyboardDiagram, true, false},
                        Case{"the Mover", ToolType::Mover, false, true}}) {
    SCOPED_TRACE(c.name);
    pick(c.tool);
    if (app->ticks->timeline.open != c.timeline_open) app->toggle_rehearsal_timeline();
    h.run_frames_until_idle(*app, 4);
    select(*app, tools::SelectedItem{tools::selected::PianoKeyboard{placed.id}});
    double_click(h, *app, on_page(*app, 0, placed.pos[0] + 0.01f, placed.pos[1] + 0.01f));
    EXPECT_EQ(keyboard_editor_id(*app).has_value(), c.opens);
  }
}

TEST_F(AppInstrumentDialsTest, TheKeyboardInspectorOpensOnADiagramAndItsDoneWritesTheEdit) {
  shared::piano_keyboard::PianoKeyboardData placed;
  place_and_inspect_keyboard(0.3f, 0.3f, placed);
  if (HasFatalFailure()) return;
  // The user takes every dot off and closes with Done: the emptied diagram goes.
  clear_keyboard_editor_keys(*app);
  h.run_frame(*app);
  // The Done strip along the panel's foot, the panel opening at the diagram's corner.
  const sh::Vec2 corner = on_page(*app, 0, placed.pos[0], placed.pos[1]);
  const auto size = instrument_inspectors::keyboard_inspector_size(keyboard_editor_octaves(*app));
  h.click({corner.x + size.x / 2, corner.y + size.y - instrument_inspectors::kDoneBand / 2});
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(keyboard_editor_id(*app).has_value());
  EXPECT_EQ(stored_count(*app, Stored::PianoKeyboards), 0u);
  EXPECT_FALSE(app->board->tools->selection) << "nothing stored: nothing selected";
}

// The inspector shows the diagram 320 wide: a click on the enlarged lowest C sets its finger, the
// octave button makes three octaves, a click outside the window finishes it, and the look it was
// given becomes the tool's next choice.
TEST_F(AppInstrumentDialsTest, TheKeyboardInspectorEditsTheEnlargedDiagramAndAClickOutsideFinishesIt) {
  namespace pk = shared::piano_keyboard;
  pk::PianoKeyboardData placed;
  place_and_inspect_keyboard(0.2f, 0.2f, placed);
  if (HasFatalFailure()) return;
  ASSERT_EQ(placed.octaves, 2);
  clear_keyboard_editor_keys(*app);
  h.run_frame(*app);
  const sh::Vec2 corner = on_page(*app, 0, placed.pos[0], placed.pos[1]);
  const sh::Vec2 window = corner;
  const float u = pk::editor_multiplier(2);
  // The lowest white key, low on its face: below the whole diagram were it drawn at page size.
  h.click({window.x + instrument_inspectors::kMargin + 5.5f * u, window.y + instrument_inspectors::kMargin + 33 * u});
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(keyboard_editor_id(*app).has_value()) << "a click inside the window keeps it open";
  // The octave button, the middle of the five cells above the Done strip.
  const auto size = instrument_inspectors::keyboard_inspector_size(2);
  h.click({window.x + size.x / 2, window.y + size.y - 44});
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(keyboard_editor_id(*app).has_value());
  EXPECT_EQ(keyboard_editor_octaves(*app), 3);
  EXPECT_EQ(stored_count(*app, Stored::PianoKeyboards), 1u);
  EXPECT_EQ(stored_piano_keyboards(*app).begin()->second, placed) << "nothing is written before it finishes";

  // Far from the window, on the page.
  h.click(on_page(*app, 0, 0.9f, 0.9f));
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(keyboard_editor_id(*app).has_value()) << "a click outside finishes the inspector";
  const auto keyboards = stored_piano_keyboards(*app);
  ASSERT_EQ(keyboards.size(), 1u);
  const auto edited = keyboards.begin()->second;
  EXPECT_EQ(edited.octaves, 3);
  EXPECT_EQ(edited.keys, (std::vector<pk::KeyDot>{{0, 1}})) << "the enlarged lowest C has the thumb";
  EXPECT_EQ(app->tool_styles->piano_keyboard_octaves, 3) << "the edited look is the tool's next choice";
}

// The keyboard and fingerboard inspectors close on a click of any button outside them: a press
// held there, or a press that becomes a drag, leaves them open.
TEST_F(AppInstrumentDialsTest, TheInspectorsCloseOnAClickOutsideNotOnAPressOrADrag) {
  struct Case {
    const char* what;
    std::function<void()> open;
    std::function<bool()> is_open;
    sh::Vec2 away;  // on the page, outside the open inspector
  };
  const Case cases[] = {
      {"keyboard",
       [&] {
         shared::piano_keyboard::PianoKeyboardData placed;
         place_and_inspect_keyboard(0.2f, 0.2f, placed);
       },
       [&] { return keyboard_editor_id(*app).has_value(); },
       on_page(*app, 0, 0.8f, 0.85f)},
      {"fingerboard",
       [&] {
         pick(ToolType::ViolinFingerboardDiagram);
         h.click(on_page(*app, 0, 0.25f, 0.5f));
         h.run_frames_until_idle(*app, 6);
       },
       [&] { return fingerboard_panel_open(*app); },
       on_page(*app, 0, 0.6f, 0.2f)},
  };
  for (const Case& c : cases) {
    c.open();
    ASSERT_FALSE(HasFatalFailure()) << c.what;
    ASSERT_TRUE(c.is_open()) << c.what;
    const sh::Vec2 away = c.away;
    h.move_pointer(away);
    h.run_frame(*app);
    h.press();
    h.run_frames_until_idle(*app, 6);
    EXPECT_TRUE(c.is_open()) << c.what << ": a press alone is no click";
    h.move_pointer({away.x - 40, away.y});
    h.run_frame(*app);
    h.run_frame(*app);
    h.release();
    h.run_frames_until_idle(*app, 6);
    EXPECT_TRUE(c.is_open()) << c.what << ": nor is a drag";
    h.move_pointer(away);
    h.run_frame(*app);
    h.click(away, sh::MouseButton::Middle);
    h.run_frames_until_idle(*app, 6);
    EXPECT_FALSE(c.is_open()) << c.what << ": a middle click is a click";
  }
}

// Escape finishes the keyboard inspector as Done does: the key tapped in it is written.
TEST_F(AppInstrumentDialsTest, EscapeFinishesTheKeyboardInspectorWithItsEdit) {
  namespace pk = shared::piano_keyboard;
  pk::PianoKeyboardData placed;
  place_and_inspect_keyboard(0.2f, 0.2f, placed);
  if (HasFatalFailure()) return;
  clear_keyboard_editor_keys(*app);
  h.run_frame(*app);
  const sh::Vec2 corner = on_page(*app, 0, placed.pos[0], placed.pos[1]);
  const float u = pk::editor_multiplier(placed.octaves);
  h.click({corner.x + instrument_inspectors::kMargin + 5.5f * u, corner.y + instrument_inspectors::kMargin + 33 * u});
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(keyboard_editor_id(*app).has_value());
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(keyboard_editor_id(*app).has_value()) << "Escape finishes the inspector";
  const auto keyboards = stored_piano_keyboards(*app);
  ASSERT_EQ(keyboards.size(), 1u);
  EXPECT_EQ(keyboards.begin()->second.keys, (std::vector<pk::KeyDot>{{0, 1}}));
}

// The tooltip window shown in the last frame, if any.
const ImGuiWindow* shown_tooltip() {
  for (const ImGuiWindow* w : GImGui->Windows)
    if (w->Active && (w->Flags & ImGuiWindowFlags_Tooltip)) return w;
  return nullptr;
}

// While the pointer rests on the keyboard inspector its hint shows in the theme's tooltip style:
// the tooltip keeps the theme's inner margin round its wrapped text, though the inspector's own
// window is drawn without one.
TEST_F(AppInstrumentDialsTest, TheKeyboardInspectorsHintShowsInTheThemesTooltipStyle) {
  namespace pk = shared::piano_keyboard;
  pk::PianoKeyboardData placed;
  place_and_inspect_keyboard(0.2f, 0.2f, placed);
  if (HasFatalFailure()) return;
  const sh::Vec2 corner = on_page(*app, 0, placed.pos[0], placed.pos[1]);
  // On the margin left of the keys, where a rest does nothing but show the hint.
  h.move_pointer({corner.x + 6, corner.y + 40});
  const ImGuiWindow* tip = nullptr;
  for (int i = 0; i < 60 && !(tip && tip->Active); ++i) {
    h.run_frame(*app);
    tip = shown_tooltip();
  }
  ASSERT_TRUE(tip && tip->Active) << "the hint shows while the pointer rests on the window";
  // A new tooltip is laid out unseen in its first frame; the next ones show it at its size.
  for (int i = 0; i < 2; ++i) h.run_frame(*app);
  tip = shown_tooltip();
  ASSERT_TRUE(tip && tip->Active);
  ASSERT_TRUE(keyboard_editor_id(*app).has_value());
  const ImVec2 margin = ImGui::GetStyle().WindowPadding;
  ASSERT_EQ(margin.x, 6.0f);
  EXPECT_EQ(tip->WindowPadding.x, margin.x);
  EXPECT_EQ(tip->WindowPadding.y, margin.y);
  EXPECT_GE(tip->Size.y + 0.5f, tip->ContentSize.y + 2 * margin.y) << "the text's lines lie inside the tooltip";
}

// An inspector whose page is out of view sits that time out, open and untouched (Escape is then
// not its), and works again when its page comes back.
TEST_F(AppInstrumentDialsTest, TheKeyboardInspectorSitsOutWhileItsPageIsOutOfView) {
  namespace pk = shared::piano_keyboard;
  pk::PianoKeyboardData placed;
  place_and_inspect_keyboard(0.2f, 0.2f, placed);
  if (HasFatalFailure()) return;
  BoardState& b = *app->board;
  const auto page_shown = [&](std::size_t page) {
    const auto& seen = b.drawn.visible_pages;
    return std::find(seen.begin(), seen.end(), page) != seen.end();
  };
  // Zoomed in on the first page, the second is far below the board; the diagram in hand is taken
  // to be the second page's.
  app->document->zoom_factor = 6.0f;
  h.run_frames_until_idle(*app, 6);
  scroll_to_page(b, 0);
  for (int i = 0; i < 60 && page_shown(1); ++i) h.run_frame(*app);
  ASSERT_FALSE(page_shown(1)) << "the second page is out of view";
  auto& editor = b.tools->instruments->dials.keyboard.editor;
  ASSERT_TRUE(editor.has_value());
  editor->working.page_index = 1;
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(keyboard_editor_id(*app), placed.id) << "out of view, the inspector stays open";

  scroll_to_page(b, 1);
  for (int i = 0; i < 60 && !page_shown(1); ++i) h.run_frame(*app);
  ASSERT_TRUE(page_shown(1));
  h.run_frames_until_idle(*app, 6);
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(keyboard_editor_id(*app).has_value()) << "in view, Escape finishes it";
  ASSERT_TRUE(b.tools->selection.has_value());
  EXPECT_EQ(b.tools->selection->id(), placed.id) << "and selects what it stored";
}

// Escape closes the keyboard inspector and keeps its edits, and the diagram it stored is then the
// selection; emptied, the diagram goes and nothing is selected.
TEST_F(AppInstrumentDialsTest, EscapeFinishesTheKeyboardInspectorAndSelectsWhatItStored) {
  namespace pk = shared::piano_keyboard;
  for (const bool emptied : {false, true}) {
    SCOPED_TRACE(emptied ? "emptied" : "kept");
    pk::PianoKeyboardData placed;
    place_and_inspect_keyboard(emptied ? 0.5f : 0.2f, 0.2f, placed);
    if (HasFatalFailure()) return;
    app->board->tools->selection.reset();
    if (emptied) clear_keyboard_editor_keys(*app);
    h.run_frame(*app);
    h.tap_key(sh::Key::Escape);
    h.run_frames_until_idle(*app, 6);
    EXPECT_FALSE(keyboard_editor_id(*app).has_value()) << "Escape finishes it";
    if (emptied) {
      EXPECT_EQ(stored_piano_keyboards(*app).count(placed.id), 0u) << "the emptied diagram goes";
      EXPECT_FALSE(app->board->tools->selection);
    } else {
      EXPECT_EQ(stored_piano_keyboards(*app).count(placed.id), 1u);
      ASSERT_TRUE(app->board->tools->selection);
      EXPECT_EQ(app->board->tools->selection->id(), placed.id) << "the stored diagram is selected";
    }
  }
}

TEST_F(AppInstrumentDialsTest, AKeyboardPresetPickedOnTheDialIsSavedAndKeptForTheNextDiagram) {
  namespace pk = shared::piano_keyboard;
  // The dots a preset gives a diagram with the stored one's other values.
  auto dots_of = [](const pk::PianoKeyboardData& d, pk::KeyboardPreset preset) {
    return pk::PianoKeyboardData::from_preset(d.id, d.author, d.page_index, d.pos, preset, d.octaves, d.labels, d.hand,
                                              d.scale, d.color)
        .keys;
  };
  ASSERT_EQ(app->history->config.last_piano_keyboard_preset, pk::KeyboardPreset::FiveFinger);
  pick(ToolType::PianoKeyboardDiagram);
  const float dx = 0, dy = 60;  // straight down: a slot other than the armed first one
  const auto slot = pk::keyboard_dial_pick(dx, dy);
  ASSERT_TRUE(slot && *slot > 0 && *slot < 5);
  const auto picked = static_cast<pk::KeyboardPreset>(*slot);
  const sh::Vec2 from = on_page(*app, 0, 0.3f, 0.3f);
  drag_in_frames(h, *app, from, {from.x + dx, from.y + dy}, 6);
  h.run_frames_until_idle(*app, 6);
  auto keyboards = stored_piano_keyboards(*app);
  ASSERT_EQ(keyboards.size(), 1u);
  const auto first = keyboards.begin()->second;
  EXPECT_EQ(first.keys, dots_of(first, picked));
  EXPECT_NE(first.keys, dots_of(first, pk::KeyboardPreset::FiveFinger));
  EXPECT_EQ(app->history->config.last_piano_keyboard_preset, picked) << "the pick is saved";

  // A click (the dial released in its dead zone) places the next diagram with the armed preset.
  h.run_frames_until_idle(*app, 4);
  h.click(on_page(*app, 0, 0.6f, 0.6f));
  h.run_frames_until_idle(*app, 6);
  keyboards = stored_piano_keyboards(*app);
  ASSERT_EQ(keyboards.size(), 2u);
  for (const auto& [id, d] : keyboards) EXPECT_EQ(d.keys, dots_of(d, picked)) << id;
}

// The fingerboard inspector's taps are clicks: a press held on a cell changes nothing until it is
// let go there, a press on a cell that becomes a drag changes nothing, and a press held on the
// "Done" band closes it only when let go.
TEST_F(AppInstrumentDialsTest, TheFingerboardPanelTakesItsTapsOnTheClickNotThePress) {
  namespace vf = shared::violin_fingerboard;
  namespace ii = instrument_inspectors;
  pick(ToolType::ViolinFingerboardDiagram);
  h.click(on_page(*app, 0, 0.25f, 0.5f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(fingerboard_panel_open(*app));
  const auto panel = window_rect(h, std::string(ii::kFingerboardArea).c_str());
  ASSERT_TRUE(panel);
  // A finger cell on the second string, found from the panel's own cell rule.
  std::optional<sh::Vec2> cell;
  for (float y = 20; y < 260 && !cell; y += 2)
    for (float x = 0; x < 180 && !cell; x += 2)
      if (const auto c = vf::nearest_cell(0, 0, ii::kFingerboardUnit, x, y);
          c && std::holds_alternative<vf::fingerboard_cell::Dot>(*c) &&
          std::get<vf::fingerboard_cell::Dot>(*c).string == 1)
        cell = sh::Vec2{panel->min.x + ii::kMargin + x, panel->min.y + ii::kMargin + y};
  ASSERT_TRUE(cell);
  const auto dots = [&] { return fingerboard_panel_data(*app).string_dots; };
  const auto before = dots();

  h.move_pointer(*cell);
  h.run_frame(*app);
  h.press();
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(dots(), before) << "a press alone taps nothing";
  h.release();
  h.run_frames_until_idle(*app, 6);
  const auto tapped = dots();
  EXPECT_NE(tapped, before) << "let go on the cell, it is a tap";

  h.press();
  h.run_frame(*app);
  h.move_pointer({cell->x, cell->y + 40});
  h.run_frame(*app);
  h.run_frame(*app);
  h.release();
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(dots(), tapped) << "a drag is no tap";

  const sh::Vec2 done{panel->center().x, panel->max.y - 10};
  h.move_pointer(done);
  h.run_frame(*app);
  h.press();
  h.run_frames_until_idle(*app, 6);
  EXPECT_TRUE(fingerboard_panel_open(*app)) << "a press on the Done band does not close it yet";
  h.release();
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(fingerboard_panel_open(*app)) << "its click does";
}

TEST_F(AppInstrumentDialsTest, AFingerboardDiagramIsWrittenOnlyWhenItsInspectorClosesWithDots) {
  namespace vf = shared::violin_fingerboard;
  pick(ToolType::ViolinFingerboardDiagram);
  // A new diagram starts with the armed preset's hand frame; emptied, it closes without a trace.
  // (Clicks stay below the tip pill under the options bar.)
  app->tool_styles->violin_fingerboard_preset = vf::FingerboardPreset::Fifth;
  close_emptied_fingerboard_at(0.2f, 0.4f);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(stored_count(*app, Stored::ViolinFingerboards), 0u);
  EXPECT_EQ(current_tool(*app), ToolType::ViolinFingerboardDiagram) << "Escape closed the inspector only";
  // Closed as placed, with one more finger on the A string: stored where it was clicked, with
  // the preset's dots, brackets and window.
  h.click(on_page(*app, 0, 0.25f, 0.5f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(fingerboard_panel_open(*app));
  auto a_string = vf::string_dots(vf::FingerboardPreset::Fifth)[1];
  a_string.push_back({0, 0});
  std::sort(a_string.begin(), a_string.end(), [](const auto& x, const auto& y) { return x.slot < y.slot; });
  set_fingerboard_panel_dots(*app, 1, a_string);
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
  const auto boards = stored_violin_fingerboards(*app);
  ASSERT_EQ(boards.size(), 1u);
  const auto& d = boards.begin()->second;
  EXPECT_EQ(d.id.rfind("fingerboard-", 0), 0u) << d.id;
  EXPECT_NEAR(d.pos[0], 0.25f, 0.02f);
  EXPECT_NEAR(d.pos[1], 0.5f, 0.02f);
  EXPECT_EQ(d.string_dots[0], vf::string_dots(vf::FingerboardPreset::Fifth)[0]);
  EXPECT_EQ(d.position_window, 5);
  EXPECT_FALSE(d.half_step_brackets.empty());
  ASSERT_EQ(d.string_dots[1].size(), a_string.size());
  EXPECT_EQ(d.string_dots[1][0].slot, 0);
  EXPECT_EQ(d.string_dots[1][0].finger, 0);
  EXPECT_EQ(current_tool(*app), ToolType::ViolinFingerboardDiagram);
  EXPECT_EQ(selection(*app), (tools::SelectedItem{tools::selected::ViolinFingerboard{d.id}}))
      << "the diagram the inspector stored is the selection";
  {
    // The row customizes the selected diagram: its scale, colour and instrument become the tool's,
    // under a lit badge.
    app->tool_styles->violin_fingerboard_scale = d.scale > 1.0f ? 0.5f : 1.5f;
    app->tool_styles->violin_fingerboard_instrument =
        d.instrument == vf::BowedInstrument::Cello ? vf::BowedInstrument::Viola : vf::BowedInstrument::Cello;
    ui::toolbar::set_trace(true);
    h.run_frame(*app);
    const ui::toolbar::TracedItem* badge = ui::toolbar::traced("\U0001f3bb Fingerboard");
    EXPECT_TRUE(badge && badge->selected);
    ui::toolbar::set_trace(false);
    EXPECT_FLOAT_EQ(app->tool_styles->violin_fingerboard_scale, d.scale);
    EXPECT_EQ(app->tool_styles->violin_fingerboard_instrument, d.instrument);
  }
  // A click on the paper away from it lets it go before the tool runs, so the click is the tool's
  // free click and drops the next diagram there.
  h.click(on_page(*app, 0, 0.6f, 0.7f));
  h.run_frames_until_idle(*app, 6);
  EXPECT_TRUE(fingerboard_panel_open(*app)) << "the click beside the selected diagram drops the next one";
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(stored_count(*app, Stored::ViolinFingerboards), 2u);
  // With no inspector open, Escape lets the diagram go and puts the tool down as everywhere else.
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(selection(*app));
  EXPECT_EQ(current_tool(*app), ToolType::None);
}

// A change of tool commits an open fingerboard inspector: the diagram is stored and is the one in
// hand, and the new tool starts with nothing selected.
// A change of tool closes the notation palette that waits for its symbol: a pick can no longer
// stamp a notation mark with another tool in hand.
TEST_F(AppInstrumentDialsTest, AToolChangeClosesTheNotationPaletteWaitingForItsSymbol) {
  pick(ToolType::NotationStamp);
  h.click(on_page(*app, 0, 0.4f, 0.25f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(palette_open(*app));
  pick(ToolType::Pen);
  EXPECT_FALSE(palette_open(*app));
  EXPECT_EQ(stored_count(*app, Stored::NotationStamps), 0u);
  // Switching back does not bring it back.
  pick(ToolType::NotationStamp);
  EXPECT_FALSE(palette_open(*app));
}

// With a symbol in hand the symbol stands under the hidden pointer wherever a click would stamp
// it, also over a stamp the tool could take up (its grab hand gives way to the symbol), and a
// click there stamps the symbol again.
TEST_F(AppInstrumentDialsTest, TheArmedSymbolStandsUnderThePointerAlsoOverAStampAndAClickThereStamps) {
  namespace ns = shared::notation_stamp;
  pick(ToolType::NotationStamp);
  h.run_frame(*app);  // the change of tool lets go of a held mark: arm it after
  app->board->tools->instruments->notation_armed = static_cast<std::uint8_t>(ns::NotationSymbol::Accent);
  const sh::Vec2 at = on_page(*app, 0, 0.4f, 0.25f);
  h.click(at);
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(stored_count(*app, Stored::NotationStamps), 1u);
  for (int i = 0; i < 40; ++i) h.run_frames_until_idle(*app, 1);  // past the double-click interval
  struct Place {
    const char* where;
    sh::Vec2 at;
  };
  for (const Place& c : {Place{"bare paper", on_page(*app, 0, 0.6f, 0.7f)}, Place{"over the stamp", at}}) {
    SCOPED_TRACE(c.where);
    h.move_pointer(c.at);
    h.run_frame(*app);
    h.run_frame(*app);
    const auto& glyph = overlays::frame_state(*app).armed_glyph;
    ASSERT_TRUE(glyph);
    EXPECT_EQ(glyph->text, ns::glyph(ns::NotationSymbol::Accent));
    EXPECT_NEAR(glyph->pos.x, c.at.x, 1.0f);
    EXPECT_NEAR(glyph->pos.y, c.at.y, 1.0f);
    ImGui::SetCurrentContext(h.imgui());
    EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_None) << "the system pointer is hidden under the symbol";
  }
  h.click(at);
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(stored_count(*app, Stored::NotationStamps), 2u) << "a click over the stamp stamps as the symbol showed";
}

TEST_F(AppInstrumentDialsTest, AToolChangeStoresTheOpenFingerboardWithoutSelectingIt) {
  pick(ToolType::ViolinFingerboardDiagram);
  h.click(on_page(*app, 0, 0.25f, 0.5f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(fingerboard_panel_open(*app));
  pick(ToolType::Pen);
  h.run_frames_until_idle(*app, 6);
  const auto boards = stored_violin_fingerboards(*app);
  ASSERT_EQ(boards.size(), 1u);
  EXPECT_EQ(app->board->tools->instruments->fingerboard.last_placed, boards.begin()->first);
  EXPECT_FALSE(selection(*app));
}

// The diagram a commit stores is the one selected; one closed without dots stores nothing, and the
// selection becomes the fingerboard diagram stored last, or nothing once no diagram is in hand.
TEST_F(AppInstrumentDialsTest, AFingerboardClosedWithoutDotsSelectsTheOneStoredLast) {
  pick(ToolType::ViolinFingerboardDiagram);
  h.click(on_page(*app, 0, 0.2f, 0.4f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(fingerboard_panel_open(*app));
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
  const auto boards = stored_violin_fingerboards(*app);
  ASSERT_EQ(boards.size(), 1u);
  const tools::SelectedItem first{tools::selected::ViolinFingerboard{boards.begin()->first}};
  EXPECT_EQ(selection(*app), first);
  // The first click beside it lets it go; the next starts a new diagram, closed emptied.
  h.click(on_page(*app, 0, 0.6f, 0.7f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_FALSE(selection(*app));
  close_emptied_fingerboard_at(0.6f, 0.7f);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(stored_count(*app, Stored::ViolinFingerboards), 1u) << "the emptied diagram is not stored";
  EXPECT_EQ(selection(*app), first) << "the diagram stored last is selected again";
  // Another stored diagram reopened, emptied and closed goes; the one stored last is selected.
  shared::violin_fingerboard::ViolinFingerboardData other = boards.begin()->second;
  other.id = "fingerboard-other";
  other.pos = {0.5f, 0.1f};
  app->write_violin_fingerboard(other);
  app->edit_violin_fingerboard(other.id);
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(fingerboard_panel_open(*app));
  for (std::size_t s = 0; s < 4; ++s) set_fingerboard_panel_dots(*app, s, {});
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(fingerboard_panel_open(*app));
  EXPECT_EQ(stored_count(*app, Stored::ViolinFingerboards), 1u);
  EXPECT_EQ(selection(*app), first);
  // After a change of tool no diagram is in hand: an emptied new one closed leaves nothing selected.
  pick(ToolType::Pen);
  pick(ToolType::ViolinFingerboardDiagram);
  h.run_frames_until_idle(*app, 6);
  ASSERT_FALSE(app->board->tools->instruments->fingerboard.last_placed);
  if (selection(*app)) {
    h.click(on_page(*app, 0, 0.6f, 0.7f));
    h.run_frames_until_idle(*app, 6);
  }
  ASSERT_FALSE(selection(*app));
  close_emptied_fingerboard_at(0.6f, 0.7f);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(stored_count(*app, Stored::ViolinFingerboards), 1u);
  EXPECT_FALSE(selection(*app)) << "no diagram stored since the tool was taken up";
}

// While the fingerboard inspector is open every frame asks for the next, so a tap's dot shows at
// once rather than at the next input; once it closes the window goes back to waiting.
TEST_F(AppInstrumentDialsTest, TheOpenFingerboardInspectorKeepsFramesComing) {
  pick(ToolType::ViolinFingerboardDiagram);
  h.click(on_page(*app, 0, 0.2f, 0.4f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(fingerboard_panel_open(*app));
  for (int i = 0; i < 40; ++i) h.run_frame(*app);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(h.run_frame(*app).repaint_requested) << "frame " << i;
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
  ASSERT_FALSE(fingerboard_panel_open(*app));
  bool waits = false;
  for (int i = 0; i < 60 && !waits; ++i) waits = !h.run_frame(*app).repaint_requested;
  EXPECT_TRUE(waits) << "with the inspector closed the window waits for input";
}

// The keyboard inspector too asks for the next frame while it is shown.
TEST_F(AppInstrumentDialsTest, TheOpenKeyboardInspectorKeepsFramesComing) {
  shared::piano_keyboard::PianoKeyboardData placed;
  place_and_inspect_keyboard(0.2f, 0.2f, placed);
  if (HasFatalFailure()) return;
  for (int i = 0; i < 40; ++i) h.run_frame(*app);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(h.run_frame(*app).repaint_requested) << "frame " << i;
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
  ASSERT_FALSE(keyboard_editor_id(*app).has_value());
  bool waits = false;
  for (int i = 0; i < 60 && !waits; ++i) waits = !h.run_frame(*app).repaint_requested;
  EXPECT_TRUE(waits) << "with the inspector closed the window waits for input";
}

// On a page shown turned, each inspector opens with its top-left at its diagram's top-left as the
// page shows it (kept inside the board), and the diagram it stores stands there, for every turn.
TEST_F(AppInstrumentDialsTest, TheInspectorsOpenWhereTheTurnedPageShowsTheirDiagrams) {
  const theme::Rect area = board_viewport(*app);
  // The panel's top-left as placed: the diagram's corner, moved just inside the board.
  const auto placed_at = [&](sh::Vec2 corner, const theme::Rect& panel) {
    return sh::Vec2{std::max(std::min(corner.x, area.max.x - panel.width()), area.min.x),
                    std::max(std::min(corner.y, area.max.y - panel.height()), area.min.y)};
  };
  for (const std::uint16_t degrees : {0, 90, 180, 270}) {
    SCOPED_TRACE(degrees);
    turn_pages(*app, degrees);
    h.run_frames_until_idle(*app, 6);
    const geometry::Rotation turn = geometry::Rotation::from_degrees(degrees);
    {
      SCOPED_TRACE("the fingerboard's inspector, on a new diagram");
      pick(ToolType::ViolinFingerboardDiagram);
      const auto before = stored_violin_fingerboards(*app);
      const sh::Vec2 click = on_page(*app, 0, 0.2f, 0.15f);
      h.click(click);
      h.run_frames_until_idle(*app, 6);
      ASSERT_TRUE(fingerboard_panel_open(*app));
      const auto panel = window_rect(h, std::string(instrument_inspectors::kFingerboardArea).c_str());
      ASSERT_TRUE(panel);
      const sh::Vec2 expected = placed_at(click, *panel);
      EXPECT_NEAR(panel->min.x, expected.x, 1.0f);
      EXPECT_NEAR(panel->min.y, expected.y, 1.0f);
      h.tap_key(sh::Key::Escape);
      h.run_frames_until_idle(*app, 6);
      ASSERT_FALSE(fingerboard_panel_open(*app));
      const auto after = stored_violin_fingerboards(*app);
      ASSERT_EQ(after.size(), before.size() + 1);
      for (const auto& [id, stored] : after) {
        if (before.contains(id)) continue;
        const geometry::NormPoint v = turn.to_view_point(stored.pos[0], stored.pos[1]);
        const sh::Vec2 shown = on_page(*app, 0, v.x, v.y);
        EXPECT_NEAR(shown.x, click.x, 1.0f) << "the stored diagram stands where the panel opened";
        EXPECT_NEAR(shown.y, click.y, 1.0f);
        EXPECT_EQ(selection(*app), (tools::SelectedItem{tools::selected::ViolinFingerboard{id}}));
      }
      // Deleted, so that the next turn's clicks land on bare paper.
      h.tap_key(sh::Key::Delete);
      h.run_frames_until_idle(*app, 6);
      ASSERT_EQ(stored_count(*app, Stored::ViolinFingerboards), before.size());
    }
    {
      SCOPED_TRACE("the keyboard's inspector, on a placed diagram");
      pick(ToolType::PianoKeyboardDiagram);
      const auto before = stored_piano_keyboards(*app);
      h.click(on_page(*app, 0, 0.5f, 0.5f));
      h.run_frames_until_idle(*app, 6);
      const auto after = stored_piano_keyboards(*app);
      ASSERT_EQ(after.size(), before.size() + 1);
      shared::piano_keyboard::PianoKeyboardData placed;
      for (const auto& [id, stored] : after)
        if (!before.contains(id)) placed = stored;
      const geometry::NormPoint v = turn.to_view_point(placed.pos[0], placed.pos[1]);
      const sh::Vec2 corner = on_page(*app, 0, v.x, v.y);
      pick(ToolType::Mover);
      double_click(h, *app, sh::Vec2{corner.x + 6, corner.y + 6});
      ASSERT_EQ(keyboard_editor_id(*app), placed.id);
      const auto panel = window_rect(h, std::string(instrument_inspectors::kKeyboardArea).c_str());
      ASSERT_TRUE(panel);
      const sh::Vec2 expected = placed_at(corner, *panel);
      EXPECT_NEAR(panel->min.x, expected.x, 1.0f);
      EXPECT_NEAR(panel->min.y, expected.y, 1.0f);
      h.tap_key(sh::Key::Escape);
      h.run_frames_until_idle(*app, 6);
      ASSERT_FALSE(keyboard_editor_id(*app).has_value());
      const auto kept = stored_piano_keyboards(*app);
      ASSERT_TRUE(kept.contains(placed.id));
      EXPECT_NEAR(kept.at(placed.id).pos[0], placed.pos[0], 1e-4f) << "closing moves no diagram";
      EXPECT_NEAR(kept.at(placed.id).pos[1], placed.pos[1], 1e-4f);
      EXPECT_EQ(selection(*app), (tools::SelectedItem{tools::selected::PianoKeyboard{placed.id}}));
      h.tap_key(sh::Key::Delete);
      h.run_frames_until_idle(*app, 6);
      ASSERT_EQ(stored_count(*app, Stored::PianoKeyboards), before.size());
    }
    // The double-click time passes before the next turn's press.
    for (int i = 0; i < 24; ++i) h.run_frame(*app);
  }
}

// The pickers on the page under a dialog: one Escape closes the dialog and the palette, the dial
// or the inspector with it, the tool staying in hand; the inspector's close stores its diagram,
// the dial's stores no guide.
TEST_F(AppInstrumentDialsTest, AnEscapeBehindADialogClosesThePageDialsWithIt) {
  struct Case {
    const char* name;
    ToolType tool;
    bool (*is_open)(const PdfViewerApp&);
    Stored kind;
    std::size_t stored_by_the_close;
  };
  const Case cases[] = {
      {"the notation palette", ToolType::NotationStamp, [](const PdfViewerApp& a) { return palette_open(a); },
       Stored::NotationStamps, 0},
      {"the fingerboard inspector", ToolType::ViolinFingerboardDiagram,
       [](const PdfViewerApp& a) { return fingerboard_panel_open(a); }, Stored::ViolinFingerboards, 1},
      {"the piano guide dial", ToolType::HandDistributionGuide,
       [](const PdfViewerApp& a) { return piano_guide_pending(a); }, Stored::PianoGuides, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pick(c.tool);
    if (c.tool == ToolType::HandDistributionGuide)
      drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.5f), on_page(*app, 0, 0.25f, 0.8f), 10);
    else
      h.click(on_page(*app, 0, 0.3f, 0.4f));
    h.run_frames_until_idle(*app, 6);
    ASSERT_TRUE(c.is_open(*app));
    app->modals->windows.show_about_window = true;
    h.run_frames_until_idle(*app, 6);
    ASSERT_EQ(app->frame_slots.modal_windows_open(), std::vector<std::string>{"About"});
    const std::size_t stored = stored_count(*app, c.kind);
    h.tap_key(sh::Key::Escape);
    h.run_frames_until_idle(*app, 6);
    EXPECT_TRUE(app->frame_slots.modal_windows_open().empty()) << "Escape closes the dialog";
    EXPECT_FALSE(c.is_open(*app)) << "and the page's picker with it";
    EXPECT_EQ(stored_count(*app, c.kind), stored + c.stored_by_the_close);
    EXPECT_EQ(current_tool(*app), c.tool);
    // The double-click time passes before the next case's press.
    for (int i = 0; i < 24; ++i) h.run_frame(*app);
  }
}

// A click near the page's right edge places the new diagram's top-left just far enough in for its
// whole box to stay on the page.
TEST_F(AppInstrumentDialsTest, AFingerboardDiagramClickedAtThePageEdgeStaysOnThePage) {
  pick(ToolType::ViolinFingerboardDiagram);
  h.click(on_page(*app, 0, 0.97f, 0.5f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(fingerboard_panel_open(*app));
  set_fingerboard_panel_dots(*app, 1, {{2, 1}});
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
  const auto boards = stored_violin_fingerboards(*app);
  ASSERT_EQ(boards.size(), 1u);
  const auto& d = boards.begin()->second;
  EXPECT_LT(d.pos[0], 0.95f) << "moved in from the edge";
  EXPECT_GT(d.pos[0], 0.8f) << "by no more than the box's width";
  EXPECT_NEAR(d.pos[1], 0.5f, 0.02f) << "the other coordinate stays where it was clicked";
}

// A free click lays a new diagram at the tool's scale as the diagram's own range holds it: a
// setting below the range is its smallest size, above it its largest, and one that is not a
// number the ordinary size.
TEST_F(AppInstrumentDialsTest, ANewFingerboardDiagramTakesTheToolsScaleHeldToItsRange) {
  struct Case {
    float setting, scale;
  };
  const Case cases[] = {{0.0f, 0.5f}, {-1.0f, 0.5f}, {0.8f, 0.8f}, {3.0f, 1.5f}, {std::nanf(""), 1.0f}};
  pick(ToolType::ViolinFingerboardDiagram);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    app->tool_styles->violin_fingerboard_scale = c.setting;
    h.click(on_page(*app, 0, 0.3f, 0.4f));
    h.run_frames_until_idle(*app, 6);
    ASSERT_TRUE(fingerboard_panel_open(*app));
    EXPECT_FLOAT_EQ(fingerboard_panel_data(*app).scale, c.scale);
    // Put away unstored: nothing was drawn in it.
    app->board->tools->instruments->fingerboard.editor.reset();
    instrument_testing::clear_selection(*app);
    for (int i = 0; i < 24; ++i) h.run_frame(*app);
  }
}

TEST_F(AppInstrumentDialsTest, ThePianoGuideDialGivesAWaitingGuideItsMarkOrLetsItGo) {
  namespace pg = shared::piano_guide;
  auto guides = [&] { return stored_piano_guides(*app); };
  const pg::PianoGuideStyle armed = armed_piano_guide_style(*app);

  // Held on the centre and released on a slot: the guide takes that slot's mark, which becomes
  // the armed one and goes into the settings.
  pick(ToolType::PianoSubstitutionGuide);
  const sh::Vec2 from = on_page(*app, 0, 0.2f, 0.38f), end = on_page(*app, 0, 0.6f, 0.43f);
  drag_in_frames(h, *app, from, end, 10);
  ASSERT_TRUE(piano_guide_pending(*app));
  EXPECT_TRUE(guides().empty());
  const float dx = 0, dy = -50;  // straight up: the first slot
  const auto slot = pg::dial_pick(pg::PianoGuideKind::Substitution, dx, dy);
  ASSERT_TRUE(slot.has_value());
  const pg::PianoGuideStyle picked = armed.with_dial_pick(pg::PianoGuideKind::Substitution, *slot);
  drag_in_frames(h, *app, end, {end.x + dx, end.y + dy}, 4);
  auto stored_guides = guides();
  ASSERT_EQ(stored_guides.size(), 1u) << "one guide, and the dial's press starts no other";
  EXPECT_EQ(stored_guides.begin()->second.style, picked);
  EXPECT_NEAR(stored_guides.begin()->second.end[0], 0.6f, 0.02f);
  EXPECT_EQ(armed_piano_guide_style(*app), picked);
  EXPECT_EQ(settings_piano_guide_style(*app), picked);
  EXPECT_EQ(settings_file_piano_guide_style(*app), picked) << "written in the frame of the pick";
  EXPECT_FALSE(piano_guide_pending(*app));

  // Escape lets the waiting guide go and leaves the tool in hand.
  pick(ToolType::HandDistributionGuide);
  const sh::Vec2 hand_from = on_page(*app, 0, 0.2f, 0.5f), hand_end = on_page(*app, 0, 0.25f, 0.8f);
  drag_in_frames(h, *app, hand_from, hand_end, 10);
  ASSERT_TRUE(piano_guide_pending(*app));
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(piano_guide_pending(*app));
  EXPECT_EQ(guides().size(), 1u);
  EXPECT_EQ(current_tool(*app), ToolType::HandDistributionGuide);

  // A press elsewhere on the page stores it with the armed mark, and lays nothing else. (The new
  // drag starts where the last one did: the toolkit's double-click time passes first, a frame
  // being 16.7 ms, so its press is no double click.)
  for (int i = 0; i < 24; ++i) h.run_frame(*app);
  drag_in_frames(h, *app, hand_from, hand_end, 10);
  ASSERT_TRUE(piano_guide_pending(*app));
  click_in_frames(h, *app, on_page(*app, 0, 0.8f, 0.4f));
  stored_guides = guides();
  ASSERT_EQ(stored_guides.size(), 2u);
  std::size_t hands = 0;
  for (const auto& [id, g] : stored_guides)
    if (g.kind == pg::PianoGuideKind::HandDistribution) {
      ++hands;
      EXPECT_EQ(g.style, picked) << "the armed style, as the last pick left it";
    }
  EXPECT_EQ(hands, 1u);
  EXPECT_FALSE(piano_guide_pending(*app));
}

// A press away from the dial's centre that lets the waiting guide go with the armed mark may land
// anywhere on the board, beside the page too; a press of any button counts where that button went
// down.
TEST_F(AppInstrumentDialsTest, ThePianoGuideDialTakesPressesOnTheWholeBoardWhereEachButtonWentDown) {
  namespace pg = shared::piano_guide;
  const pg::PianoGuideStyle armed = armed_piano_guide_style(*app);
  const theme::Rect board = board_viewport(*app), page = frame_testing::drawn_page_rect(*app, 0);
  ASSERT_GT(page.min.x - board.min.x, 8.0f) << "the board shows some of itself left of the page";
  const float dy = 50;  // straight down from the centre: a slot whose mark is not the armed one
  const auto slot = pg::dial_pick(pg::PianoGuideKind::Substitution, 0, dy);
  ASSERT_TRUE(slot.has_value());
  const pg::PianoGuideStyle picked = armed.with_dial_pick(pg::PianoGuideKind::Substitution, *slot);
  ASSERT_NE(picked, armed);
  struct Case {
    const char* name;
    float v;  // the height of the guide on the page
    std::optional<sh::Vec2> beside;  // where the press is, when not above the dial's centre
    sh::MouseButton button;
    pg::PianoGuideStyle stored;
  };
  const Case cases[] = {
      {"a left press on the board beside the page", 0.3f, sh::Vec2{(board.min.x + page.min.x) / 2, page.center().y},
       sh::MouseButton::Primary, armed},
      {"a right press and release below the centre", 0.6f, std::nullopt, sh::MouseButton::Secondary, picked},
      {"a side button's press and release below the centre", 0.45f, std::nullopt, sh::MouseButton::Extra1, picked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 24; ++i) h.run_frame(*app);
    pick(ToolType::PianoSubstitutionGuide);
    const sh::Vec2 from = on_page(*app, 0, 0.2f, c.v), end = on_page(*app, 0, 0.6f, c.v + 0.05f);
    drag_in_frames(h, *app, from, end, 10);
    ASSERT_TRUE(piano_guide_pending(*app));
    const auto before = stored_piano_guides(*app);
    h.move_pointer(c.beside.value_or(sh::Vec2{end.x, end.y + dy}));
    h.run_frame(*app);
    h.press(c.button);
    h.run_frame(*app);
    h.release(c.button);
    h.run_frames_until_idle(*app, 6);
    EXPECT_FALSE(piano_guide_pending(*app));
    const auto guides = stored_piano_guides(*app);
    ASSERT_EQ(guides.size(), before.size() + 1);
    for (const auto& [id, guide] : guides) {
      if (before.contains(id)) continue;
      EXPECT_EQ(guide.style, c.stored);
    }
  }

  // A press on a floating island of the chrome over the board leaves the dial waiting.
  for (int i = 0; i < 24; ++i) h.run_frame(*app);
  const sh::Vec2 from = on_page(*app, 0, 0.2f, 0.8f), end = on_page(*app, 0, 0.6f, 0.85f);
  drag_in_frames(h, *app, from, end, 10);
  ASSERT_TRUE(piano_guide_pending(*app));
  const std::size_t before = stored_piano_guides(*app).size();
  const auto pill = island_rect(*app, "settings_pill");
  ASSERT_TRUE(pill.has_value());
  ASSERT_TRUE(board.contains({pill->min.x + 3, pill->min.y + 3})) << "the island lies over the board";
  h.move_pointer({pill->min.x + 3, pill->min.y + 3});
  h.run_frame(*app);
  h.press();
  h.run_frame(*app);
  h.release();
  h.run_frames_until_idle(*app, 6);
  EXPECT_TRUE(piano_guide_pending(*app));
  EXPECT_EQ(stored_piano_guides(*app).size(), before);
}

// Once the pointer has left the window the dial's pointer is its centre: no slot is lit, as with
// the pointer on the centre, and a press elsewhere then still lays the armed mark.
TEST_F(AppInstrumentDialsTest, APianoGuideDialWithThePointerGoneLightsNoSlot) {
  namespace pg = shared::piano_guide;
  const pg::PianoGuideStyle armed = armed_piano_guide_style(*app);
  pick(ToolType::PianoSubstitutionGuide);
  const sh::Vec2 from = on_page(*app, 0, 0.2f, 0.38f), end = on_page(*app, 0, 0.6f, 0.43f);
  drag_in_frames(h, *app, from, end, 10);
  ASSERT_TRUE(piano_guide_pending(*app));
  const ImU32 lit = theme::to_toolkit(
      canvas::painter::lit_disc(canvas::painter::dial_palette(app->history->config.theme).highlight));
  auto lit_vertices = [&] {
    h.run_frame(*app);
    const ImDrawList& dl = *ImGui::GetForegroundDrawList();
    return std::count_if(dl.VtxBuffer.begin(), dl.VtxBuffer.end(), [&](const ImDrawVert& v) { return v.col == lit; });
  };
  h.move_pointer(end);
  EXPECT_EQ(lit_vertices(), 0) << "the centre lights no slot";
  h.move_pointer({end.x - 60, end.y - 60});
  ASSERT_GT(lit_vertices(), 0) << "a slot under the pointer lights up";
  h.push(sh::PointerGone{});
  EXPECT_EQ(lit_vertices(), 0);
  EXPECT_TRUE(piano_guide_pending(*app));
  for (int i = 0; i < 24; ++i) h.run_frame(*app);
  click_in_frames(h, *app, on_page(*app, 0, 0.8f, 0.8f));
  const auto guides = stored_piano_guides(*app);
  ASSERT_EQ(guides.size(), 1u);
  EXPECT_EQ(guides.begin()->second.style, armed);
}

// With no barre selected, a change of the barre row's prefix rewrites the label of the barre placed
// last with the dial, and of no other.
TEST_F(AppInstrumentDialsTest, TheBarreRowRelabelsTheBarrePlacedLastWithTheDial) {
  set_current_tool(*app, ToolType::Barre);
  h.run_frames_until_idle(*app, 4);
  auto place = [&](float y) {
    const sh::Vec2 from = on_page(*app, 0, 0.3f, y), to = on_page(*app, 0, 0.6f, y);
    drag_in_frames(h, *app, from, to, 6);
    ASSERT_TRUE(barre_dial(*app));
    const float a = 0.41887903f * 3.0f;  // the fourth fret's spoke, 80 points out
    click_in_frames(h, *app, {from.x + 80 * std::sin(a), from.y - 80 * std::cos(a)});
  };
  place(0.3f);
  auto barres = stored_barres(*app);
  ASSERT_EQ(barres.size(), 1u);
  const std::string older = barres.begin()->first;
  place(0.6f);
  barres = stored_barres(*app);
  ASSERT_EQ(barres.size(), 2u);
  const std::string last = barres.begin()->first == older ? std::next(barres.begin())->first : barres.begin()->first;
  ASSERT_EQ(barres.at(last).label, composed_barre_label(*app, 4));
  ASSERT_EQ(app->tool_styles->barre_prefix, "C");
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 4);
  set_current_tool(*app, ToolType::Barre);
  h.run_frames_until_idle(*app, 4);
  ASSERT_FALSE(app->board->tools->selection.has_value()) << "no barre is selected";
  ui::toolbar::set_trace(true);
  h.run_frame(*app);
  const bool clicked = click_control(h, *app, "B");
  ui::toolbar::set_trace(false);
  ASSERT_TRUE(clicked) << "the barre row shows its prefix B";
  h.run_frames_until_idle(*app, 4);
  barres = stored_barres(*app);
  EXPECT_EQ(barres.at(last).label, composed_barre_label(*app, 4));
  EXPECT_EQ(barres.at(older).label.find('B'), std::string::npos) << "the older barre keeps its label";
}

// Escape on the barre dial closes it with nothing stored and leaves the Barre tool in hand, as
// every other dial and picker on the page does with its tool.
TEST_F(AppInstrumentDialsTest, EscapeOnTheBarreDialClosesItAndKeepsTheTool) {
  set_current_tool(*app, ToolType::Barre);
  h.run_frames_until_idle(*app, 4);
  drag_in_frames(h, *app, on_page(*app, 0, 0.3f, 0.5f), on_page(*app, 0, 0.6f, 0.5f), 6);
  ASSERT_TRUE(barre_dial(*app));
  ASSERT_TRUE(overlays::frame_state(*app).barre_dial_centre) << "shown on its page";
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(barre_dial(*app));
  EXPECT_TRUE(stored_barres(*app).empty());
  EXPECT_EQ(current_tool(*app), ToolType::Barre);
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(current_tool(*app), ToolType::None) << "a second Escape, with nothing open, puts the tool away";
}

TEST_F(AppInstrumentDialsTest, ADoubleClickOnABarreWithTheMoverReopensItsDialToRelabelIt) {
  set_current_tool(*app, ToolType::Barre);
  h.run_frames_until_idle(*app, 4);
  const sh::Vec2 from = on_page(*app, 0, 0.3f, 0.5f), to = on_page(*app, 0, 0.6f, 0.5f);
  drag_in_frames(h, *app, from, to, 6);
  ASSERT_TRUE(barre_dial(*app));
  auto spoke = [](int k) {  // fret k + 1's spoke, 80 points out
    const float a = 0.41887903f * static_cast<float>(k);
    return sh::Vec2{80 * std::sin(a), -80 * std::cos(a)};
  };
  click_in_frames(h, *app, {from.x + spoke(3).x, from.y + spoke(3).y});
  auto barres = stored_barres(*app);
  ASSERT_EQ(barres.size(), 1u);
  const model::BarreData first = barres.begin()->second;
  EXPECT_EQ(first.label, composed_barre_label(*app, 4));

  pick(ToolType::Mover);
  double_click(h, *app, on_page(*app, 0, 0.45f, 0.5f));
  const auto dial = barre_dial(*app);
  ASSERT_TRUE(dial.has_value()) << "the dial is open again";
  EXPECT_EQ(dial->relabel_id, first.id);
  click_in_frames(h, *app, {from.x + spoke(8).x, from.y + spoke(8).y});
  EXPECT_FALSE(barre_dial(*app));
  barres = stored_barres(*app);
  ASSERT_EQ(barres.size(), 1u) << "the barre is relabelled, not doubled";
  model::BarreData relabelled = barres.begin()->second;
  EXPECT_EQ(relabelled.label, composed_barre_label(*app, 9));
  relabelled.label = first.label;
  EXPECT_EQ(relabelled, first) << "only the label changed";
  // Saved beside the score (Save, and the periodic save), the barre keeps its new label: the
  // state the document is saved with holds the relabelled barre, not the one placed first.
  for (const bool periodic : {false, true}) {
    if (periodic) {
      sh::Storage storage;
      app->save(storage);
    } else {
      h.tap_key(sh::Key::S, sh::Modifiers{.ctrl = true});
      h.run_frames_until_idle(*app, 4);
    }
    auto saved = client::sidecar::load_sidecar(docs / "score.zorv");
    ASSERT_TRUE(saved.has_value()) << saved.error();
    ASSERT_EQ(saved->barres.size(), 1u);
    EXPECT_EQ(saved->barres.begin()->second.label, composed_barre_label(*app, 9));
    EXPECT_EQ(stored_barres(*app).begin()->second.label, composed_barre_label(*app, 9)) << "and in the document";
  }

  // Reopened on the barre, which then goes from the document (a peer erased it): the dial shows
  // nowhere and reads no click (one where the page's corner would be its centre places no barre),
  // the page's tools work meanwhile, and it waits for its barre: back in the document (the peer's
  // erasure undone), the barre has its dial again, and a pick there relabels it.
  barres = stored_barres(*app);
  const model::BarreData relabelled_once = barres.begin()->second;
  double_click(h, *app, on_page(*app, 0, 0.45f, 0.5f));
  ASSERT_TRUE(barre_dial(*app).has_value());
  ASSERT_TRUE(overlays::frame_state(*app).barre_dial_centre) << "shown on its barre";
  // (as a peer's erasure reaches the document)
  const auto erase_barre = [&] {
    auto& doc = *app->annotations->doc;
    auto txn = doc.transact_mut();
    ASSERT_TRUE(txn);
    ASSERT_TRUE(txn->get_or_insert_map("barres_map").remove(*txn, first.id));
    txn->commit();
  };
  erase_barre();
  h.run_frame(*app);
  ASSERT_TRUE(barre_dial(*app).has_value()) << "it waits for its barre";
  EXPECT_EQ(barre_dial(*app)->relabel_id, first.id);
  EXPECT_FALSE(overlays::frame_state(*app).barre_dial_centre) << "shown nowhere";
  const sh::Vec2 corner = on_page(*app, 0, 0, 0);
  click_in_frames(h, *app, {corner.x + spoke(3).x + 40, corner.y + 60});
  EXPECT_TRUE(stored_barres(*app).empty()) << "no barre at the page's corner";
  EXPECT_TRUE(barre_dial(*app).has_value()) << "an unseen dial takes no click";
  pick(ToolType::Pen);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.8f), on_page(*app, 0, 0.4f, 0.85f), 6);
  EXPECT_EQ(stored_count(*app, Stored::Strokes), 1u) << "the page's tools work while it waits";
  pick(ToolType::Mover);
  {
    auto& doc = *app->annotations->doc;
    auto txn = doc.transact_mut();
    ASSERT_TRUE(txn);
    txn->get_or_insert_map("barres_map")
        .insert(*txn, first.id, platform::crdt::Value::bytes(canvas::view_frame::encode(relabelled_once)));
    txn->commit();
  }
  h.run_frame(*app);
  ASSERT_TRUE(overlays::frame_state(*app).barre_dial_centre) << "back on its barre";
  click_in_frames(h, *app, {from.x + spoke(1).x, from.y + spoke(1).y});
  EXPECT_FALSE(barre_dial(*app));
  barres = stored_barres(*app);
  ASSERT_EQ(barres.size(), 1u);
  EXPECT_EQ(barres.begin()->second.id, first.id);
  EXPECT_EQ(barres.begin()->second.label, composed_barre_label(*app, 2));
  // A barre line drawn while a dial waits unseen opens the dial for the new barre in its place.
  double_click(h, *app, on_page(*app, 0, 0.45f, 0.5f));
  ASSERT_TRUE(barre_dial(*app).has_value());
  erase_barre();
  h.run_frame(*app);
  ASSERT_TRUE(barre_dial(*app).has_value());
  pick(ToolType::Barre);
  drag_in_frames(h, *app, on_page(*app, 0, 0.3f, 0.3f), on_page(*app, 0, 0.6f, 0.3f), 6);
  ASSERT_TRUE(barre_dial(*app).has_value());
  EXPECT_FALSE(barre_dial(*app)->relabel_id) << "the relabelling is let go";
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 4);
  EXPECT_FALSE(barre_dial(*app));
  // A barre band that ends without an end of its own (released with no dragged frame) opens no
  // dial, and a dial still waiting to relabel an erased barre is let go with it.
  pick(ToolType::Barre);
  overlays::frame_state(*app).barre_dial = overlays::OpenBarreDial{0, {0.45f, 0.5f}, 0.6f, first.id};
  h.run_frame(*app);
  ASSERT_TRUE(barre_dial(*app).has_value()) << "it waits for its barre";
  ASSERT_TRUE(app->board->tools->page.actions.barre_drag_done);
  app->board->tools->page.actions.barre_drag_done(std::nullopt);
  EXPECT_FALSE(barre_dial(*app)) << "the relabelling is let go and no dial opens";
  pick(ToolType::Mover);

  // A double click on bare paper opens nothing.
  double_click(h, *app, on_page(*app, 0, 0.5f, 0.85f));
  EXPECT_FALSE(barre_dial(*app));
}

// A barre relabelled through its dial becomes the barre placed last, as a new one does: the barre
// row's later changes go to it, not to a newer barre.
TEST_F(AppInstrumentDialsTest, ARelabelledBarreBecomesTheBarrePlacedLast) {
  set_current_tool(*app, ToolType::Barre);
  h.run_frames_until_idle(*app, 4);
  auto spoke = [](int k) {  // fret k + 1's spoke, 80 points out
    const float a = 0.41887903f * static_cast<float>(k);
    return sh::Vec2{80 * std::sin(a), -80 * std::cos(a)};
  };
  auto place = [&](float y) {
    const sh::Vec2 from = on_page(*app, 0, 0.3f, y), to = on_page(*app, 0, 0.6f, y);
    drag_in_frames(h, *app, from, to, 6);
    ASSERT_TRUE(barre_dial(*app));
    click_in_frames(h, *app, {from.x + spoke(3).x, from.y + spoke(3).y});
  };
  place(0.3f);
  auto barres = stored_barres(*app);
  ASSERT_EQ(barres.size(), 1u);
  const std::string older = barres.begin()->first;
  place(0.6f);
  barres = stored_barres(*app);
  ASSERT_EQ(barres.size(), 2u);
  const std::string newer = barres.begin()->first == older ? std::next(barres.begin())->first : barres.begin()->first;
  ASSERT_EQ(app->board->tools->page.last_dial_barre, newer);

  pick(ToolType::Mover);
  double_click(h, *app, on_page(*app, 0, 0.45f, 0.3f));
  const auto dial = barre_dial(*app);
  ASSERT_TRUE(dial.has_value());
  ASSERT_EQ(dial->relabel_id, older);
  const sh::Vec2 start = on_page(*app, 0, 0.3f, 0.3f);
  click_in_frames(h, *app, {start.x + spoke(8).x, start.y + spoke(8).y});
  EXPECT_FALSE(barre_dial(*app));
  barres = stored_barres(*app);
  ASSERT_EQ(barres.size(), 2u) << "relabelled, not doubled";
  EXPECT_EQ(barres.at(older).label, composed_barre_label(*app, 9));
  EXPECT_EQ(app->board->tools->page.last_dial_barre, older);
}

// A double click with the Mover on a selected chord diagram opens the editor on a copy of it.
TEST_F(AppInstrumentDialsTest, AMoverDoubleClickOnASelectedChordDiagramOpensItsEditor) {
  const std::string id = base::uuid_v7();
  reopen_chord_diagram(id);
  ASSERT_NE(chord_editor(*app), nullptr);
  EXPECT_EQ(chord_editor(*app)->editing_id, id);
  ASSERT_EQ(chord_editor(*app)->diagram.dots.size(), 1u);
  EXPECT_EQ(chord_editor(*app)->diagram.dots[0], (model::Triple{3, 1, 0}));
  // Another tool taken up stores it and closes it.
  pick(ToolType::Pen);
  h.run_frames_until_idle(*app, 4);
  EXPECT_EQ(chord_editor(*app), nullptr);
  EXPECT_EQ(stored_count(*app, Stored::FretboardDiagrams), 1u) << "stored in place, not doubled";
}

// A click with the chord-diagram tool opens the editor on a new diagram with the tool's look:
// its starting fret (the row's "Fret") among them, clamped to 1 to 19.
TEST_F(AppInstrumentDialsTest, TheChordDiagramToolOpensItsEditorAtTheToolsStartingFret) {
  struct Case {
    std::uint8_t armed, shown;
  };
  for (const Case c : {Case{5, 5}, Case{1, 1}, Case{19, 19}, Case{0, 1}, Case{30, 19}}) {
    SCOPED_TRACE(int(c.armed));
    app->tool_styles->fretboard_starting_fret = c.armed;
    app->tool_styles->fretboard_frets = 5;
    pick(ToolType::FretboardDiagram);
    click_in_frames(h, *app, on_page(*app, 0, 0.4f, 0.4f));
    h.run_frames_until_idle(*app, 4);
    ASSERT_NE(chord_editor(*app), nullptr);
    EXPECT_EQ(chord_editor(*app)->diagram.starting_fret, c.shown);
    EXPECT_EQ(chord_editor(*app)->diagram.num_frets, 5);
    EXPECT_FALSE(chord_editor(*app)->editing_id) << "a new diagram";
    pick(ToolType::Pen);  // the empty diagram is dropped
    h.run_frames_until_idle(*app, 4);
    ASSERT_EQ(chord_editor(*app), nullptr);
  }
  EXPECT_EQ(stored_count(*app, Stored::FretboardDiagrams), 0u) << "an empty new diagram writes nothing";
}

// Every search of the page under a press finds the marks their own tools lay out: a pedal line
// drawn over another mark is the mark a click there meets, for the searches of the tools'
// gestures as for the Mover's. So a Mover double click there opens no palette on a notation stamp
// beneath it, and the chord-diagram tool's click there is a free click that opens its editor on a
// new diagram (the pins' search: PageTools.AMarkTheFindersFindOverATextIsWhatADoubleClickMeets).
TEST_F(AppInstrumentDialsTest, APedalLineOverAMarkIsWhatEveryPressSearchMeets) {
  namespace pg = shared::piano_guide;
  const std::string me = app->local_participant_name();
  auto pedal_over = [&](const std::string& id, float y) {
    pg::PianoGuideData line;
    line.id = id;
    line.author = me;
    line.kind = pg::PianoGuideKind::PedalLine;
    line.start = {0.1f, y};
    line.end = {0.5f, y};
    write_piano_guide(*app, line);
  };
  struct Case {
    const char* name;
    float y;
    std::function<void()> write_beneath;
    std::function<void()> gesture;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"a notation stamp beneath, the Mover's double click", 0.45f,
       [&] {
         shared::notation_stamp::NotationStampData st;
         st.id = "stamp-beneath";
         st.author = me;
         st.pos = {0.3f, 0.45f};
         write_from_elsewhere(*app, st);
       },
       [&] {
         pick(ToolType::Mover);
         double_click(h, *app, on_page(*app, 0, 0.3f, 0.45f));
       },
       [&] { EXPECT_FALSE(palette_open(*app)) << "no palette on the stamp beneath"; }},
      {"a chord diagram beneath, the chord-diagram tool's click", 0.6f,
       [&] {
         model::FretboardDiagramData d;
         d.id = "diagram-beneath";
         d.author = me;
         d.pos = {0.29f, 0.59f};
         d.dots = {{3, 1, 0}};
         write_fretboard_diagram(*app, d);
       },
       [&] {
         pick(ToolType::FretboardDiagram);
         click_in_frames(h, *app, on_page(*app, 0, 0.3f, 0.6f));
         h.run_frames_until_idle(*app, 4);
       },
       [&] {
         ASSERT_NE(chord_editor(*app), nullptr) << "a free click opens the editor";
         EXPECT_FALSE(chord_editor(*app)->editing_id) << "on a new diagram";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.write_beneath();
    pedal_over(std::string("pedal-over-") + c.name, c.y);
    h.run_frames_until_idle(*app, 4);
    clear_selection(*app);
    c.gesture();
    c.check();
  }
}

}  // namespace
}  // namespace client::app
