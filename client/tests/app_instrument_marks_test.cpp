#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/instrument_step_state.hpp"
#include "client/src/app/modals.hpp"
#include "base/src/uuid.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/app/overlays_state.hpp"
#include "client/src/app/tool_styles.hpp"
#include "client/src/instrument_tools/barre_label.hpp"
#include "client/src/instrument_inspectors/inspectors.hpp"
#include "client/src/audio/app_audio.hpp"
#include "client/src/audio/metronome_driver.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/chrome/islands.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/tests/history_test_support.hpp"
#include "client/tests/app_blank_score_fixture.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/app_palette_support.hpp"
#include "platform/src/shell/harness.hpp"
#include "shared/src/notation_stamp/notation_stamp.hpp"
#include "shared/src/piano_guide/guide_geometry.hpp"
#include "shared/src/staff_bar/staff_layout.hpp"
#include "shared/src/guitar_fretboard/fretboard_geometry.hpp"
#include "client/src/canvas/overlays/editors.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"
#include "tests/support/run_tool.hpp"
#include <fmt/format.h>
#include <set>

namespace client::app {
namespace {

namespace fs = std::filesystem;
namespace sh = platform::shell;
using frame_testing::all_pages_arrived;
using frame_testing::drag_in_frames;
using frame_testing::click_in_frames;
using frame_testing::click_palette_cell;
using frame_testing::on_page;
using frame_testing::run_until_pages;
using history::testing::spit;
using history::testing::TempDir;
using tools::ToolType;
using namespace std::chrono_literals;

sh::Harness& shared_harness() {
  static sh::Harness* h = new sh::Harness();
  return *h;
}

class AppInstrumentTest : public frame_testing::BlankScoreApp {
 protected:
  AppInstrumentTest() : BlankScoreApp(shared_harness(), 2) {}
};

// DragThenDial: a drag, then a press and release on the centre of the dial it opens.
enum class Gesture { Click, DialRight, DialDown, Drag, DragThenDial };

struct MarkCase {
  const char* name;
  ToolType tool;
  Gesture gesture;
  std::function<std::size_t(const sidecar::SidecarState&)> count;
  // The page fraction the stored mark's anchor must lie near (the press point).
  std::function<std::optional<std::array<float, 2>>(const sidecar::SidecarState&)> anchor;
};

template <class M>
std::optional<std::array<float, 2>> first_pos(const M& map) {
  if (map.empty()) return std::nullopt;
  const auto& r = map.begin()->second;
  return std::array<float, 2>{r.pos[0], r.pos[1]};
}

// Two clicks, then the frames the application asks for before the window waits for the next
// input (what a double click opens may wait for the buttons to be up).
void double_click(sh::Harness& h, PdfViewerApp& app, sh::Vec2 at) {
  h.click(at);
  h.run_frame(app);
  h.click(at);
  sh::FrameResult last = h.run_frames_until_idle(app, 6);
  for (int i = 0; i < 8 && last.repaint_requested; ++i) last = h.run_frame(app);
}


TEST_F(AppInstrumentTest, EachToolsGestureStoresItsMarkOnThePageAndPaintsIt) {
  using S = sidecar::SidecarState;
  const std::vector<MarkCase> cases = {
      {"hairpin", ToolType::HairpinGuide, Gesture::Drag, [](const S& s) { return s.hairpin_guides.size(); }, nullptr},
      {"masking tape", ToolType::MaskingTape, Gesture::Drag, [](const S& s) { return s.masks.size(); }, nullptr},
      {"metric ruler", ToolType::MetricRuler, Gesture::Drag, [](const S& s) { return s.metric_rulers.size(); },
       nullptr},
      {"right-hand fingering", ToolType::ZorvStamp, Gesture::DialRight, [](const S& s) { return s.zorv_stamps.size(); },
       [](const S& s) { return first_pos(s.zorv_stamps); }},
      {"left-hand fingering", ToolType::LhStamp, Gesture::DialDown, [](const S& s) { return s.lh_stamps.size(); },
       [](const S& s) { return first_pos(s.lh_stamps); }},
      {"string number", ToolType::StringStamp, Gesture::DialRight, [](const S& s) { return s.string_stamps.size(); },
       [](const S& s) { return first_pos(s.string_stamps); }},
      {"piano fingering", ToolType::PianoFingeringStamp, Gesture::DialRight,
       [](const S& s) { return s.piano_stamps.size(); }, nullptr},
      {"bow stamp", ToolType::BowStamp, Gesture::Click, [](const S& s) { return s.violin_stamps.size(); }, nullptr},
      {"keyboard diagram", ToolType::PianoKeyboardDiagram, Gesture::Click,
       [](const S& s) { return s.piano_keyboards.size(); }, nullptr},
      {"harmonic", ToolType::ViolinHarmonic, Gesture::Click, [](const S& s) { return s.violin_harmonics.size(); },
       nullptr},
      {"chord symbol", ToolType::Chords, Gesture::Click, [](const S& s) { return s.chord_stamps.size(); }, nullptr},
      {"staff bar", ToolType::Staff, Gesture::Click, [](const S& s) { return s.staff_bars.size(); }, nullptr},
      {"shift line", ToolType::ShiftGuide, Gesture::Drag, [](const S& s) { return s.violin_guides.size(); }, nullptr},
      {"bow ruler", ToolType::BowDivisionRuler, Gesture::Click, [](const S& s) { return s.violin_guides.size(); },
       nullptr},
      {"pedal line", ToolType::PianoPedalLine, Gesture::Drag, [](const S& s) { return s.piano_guides.size(); },
       nullptr},
      {"finger substitution", ToolType::PianoSubstitutionGuide, Gesture::DragThenDial,
       [](const S& s) { return s.piano_guides.size(); }, nullptr},
      {"hand distribution", ToolType::HandDistributionGuide, Gesture::DragThenDial,
       [](const S& s) { return s.piano_guides.size(); }, nullptr},
  };
  // Twelve rows down the page, the rest in a column further left between them, all below the
  // options bar across the board's top (its rows reach 114 points down the window, and the page
  // starts at 26). The shift line comes straight after the staff bar: its first drag once took
  // the staff tool's click.
  std::size_t row = 0;
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    const float u = row < 12 ? 0.3f : 0.08f;
    const float v = (row < 12 ? 0.33f : 0.355f) + static_cast<float>(row % 12) * 0.05f;
    ++row;
    app->board->tools->selection.reset();
    pick(c.tool);
    const std::size_t before = c.count(stored());
    const std::size_t shapes_before = app->board->drawn.marks_shapes;
    const sh::Vec2 at = on_page(*app, 0, u, v);
    for (const char* island : {"settings_pill", "tip_pill"}) {
      const auto r = chrome::rect_of(app->chrome->registry, island);
      ASSERT_FALSE(r && r->contains({at.x, at.y}))
          << "the press at (" << at.x << ", " << at.y << ") lands on the " << island << " from (" << r->min.x << ", "
          << r->min.y << ") to (" << r->max.x << ", " << r->max.y << ")";
    }
    switch (c.gesture) {
      case Gesture::Click:
        h.click(at);
        h.run_frames_until_idle(*app, 6);
        break;
      case Gesture::DialRight: drag_in_frames(h, *app, at, {at.x + 30, at.y}, 6); break;
      case Gesture::DialDown: drag_in_frames(h, *app, at, {at.x, at.y + 30}, 6); break;
      case Gesture::Drag: drag_in_frames(h, *app, at, {at.x + 80, at.y + 12}, 10); break;
      case Gesture::DragThenDial:
        drag_in_frames(h, *app, at, {at.x + 80, at.y + 12}, 10);
        EXPECT_EQ(c.count(stored()), before) << "the guide waits for its dial";
        click_in_frames(h, *app, {at.x + 80, at.y + 12});
        break;
    }
    const S after = stored();
    EXPECT_EQ(c.count(after), before + 1);
    if (c.anchor) {
      const auto pos = c.anchor(after);
      ASSERT_TRUE(pos.has_value());
      EXPECT_NEAR((*pos)[0], u, 0.02f);
      EXPECT_NEAR((*pos)[1], v, 0.02f);
    }
    h.run_frame(*app);
    EXPECT_GT(app->board->drawn.marks_shapes, shapes_before) << "the new mark is painted";
  }
}

TEST_F(AppInstrumentTest, ATapPeeksUnderTheTapeButAGuestsTapWritesNothingShared) {
  pick(ToolType::MaskingTape);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.3f), on_page(*app, 0, 0.8f, 0.35f), 10);
  const auto tapes = stored().masks;
  ASSERT_EQ(tapes.size(), 1u);
  const std::string id = tapes.begin()->first;
  auto shared_state = [&]() -> std::optional<std::vector<std::uint8_t>> {
    auto txn = app->annotations->doc->transact();
    auto map = app->annotations->doc->get_map("mask_states_map");
    if (!txn || !map) return std::nullopt;
    const auto* value = map->get(*txn, id);
    if (!value || !value->is_bytes()) return std::nullopt;
    const auto& b = value->as_bytes();
    return std::vector<std::uint8_t>(b.begin(), b.end());
  };
  ASSERT_FALSE(shared_state().has_value()) << "a fresh tape covers the music";

  // The owner's tap lifts the tape for everyone; a second tap puts it back.
  const sh::Vec2 on_tape = on_page(*app, 0, 0.5f, 0.32f);
  h.click(on_tape);
  h.run_frames_until_idle(*app, 6);
  const auto lifted = shared_state();
  ASSERT_TRUE(lifted.has_value());
  EXPECT_EQ(stored().masks.size(), 1u) << "the tap places no second tape";

  // As a guest of a room the same tap changes nothing the room shares.
  app->mode = mode::Room{"ROOM42", std::nullopt, false};
  h.click(on_tape);
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(shared_state(), lifted);
  EXPECT_EQ(stored().masks.size(), 1u);
  // The host's tap does change it.
  app->mode = mode::Room{"ROOM42", std::nullopt, true};
  h.click(on_tape);
  h.run_frames_until_idle(*app, 6);
  EXPECT_NE(shared_state(), lifted);
  // The host put it back down; the guest's earlier tap still peeks on the guest's own screen,
  // and the tape layer draws it otherwise than the room's state.
  app->mode = mode::Room{"ROOM42", std::nullopt, false};
  auto& peeks = app->board->tools->instruments->local_peeks;
  ASSERT_EQ(peeks.count(id), 1u);
  canvas::paint::MarkupInput m;
  m.placement.page_rect = {{0, 0}, {300, 400}};
  m.placement.visible = m.placement.page_rect;
  m.doc = app->annotations->doc.get();
  install_instrument_layers(*app, m);
  ASSERT_TRUE(m.hooks[40]);
  auto paint_tapes = [&] {
    theme::Shapes shapes;
    canvas::paint::HighlighterLists lists;
    const canvas::paint::PageFrame frame(m.placement);
    auto txn = app->annotations->doc->transact();
    canvas::paint::LayerContext ctx{frame, {shapes, lists}, m.doc, &*txn, m.turn, m.seams};
    m.hooks[40](ctx);
    return shapes;
  };
  const theme::Shapes peeked = paint_tapes();
  ASSERT_FALSE(peeked.empty());
  const std::set<std::string> kept = peeks;
  peeks.clear();
  EXPECT_NE(paint_tapes(), peeked) << "without the peek the tape is drawn as the room has it";
  peeks = kept;
}

TEST_F(AppInstrumentTest, SpacePlaysAndStopsTheLaidRulersClickTrack) {
  pick(ToolType::MetricRuler);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.5f), on_page(*app, 0, 0.7f, 0.5f), 10);
  ASSERT_EQ(stored().metric_rulers.size(), 1u);
  const std::string id = stored().metric_rulers.begin()->first;
  h.tap_key(sh::Key::Space);
  h.run_frames_until_idle(*app, 4);
  const auto& playback = app->board->tools->instruments->ruler_playback;
  ASSERT_TRUE(playback.running());
  EXPECT_EQ(playback.playing_ruler, id);
  h.tap_key(sh::Key::Space);
  h.run_frames_until_idle(*app, 4);
  EXPECT_FALSE(playback.running());
  // The metronome's start silences the click track.
  h.tap_key(sh::Key::Space);
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(playback.running());
  audio::metronome(*app).start_metronome();
  EXPECT_FALSE(playback.running());
  audio::metronome(*app).toggle_metronome();
  // Leaving the ruler tool stops a running click track.
  h.tap_key(sh::Key::Space);
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(playback.running());
  pick(ToolType::Pen);
  EXPECT_FALSE(playback.running());
}

// Clicks a symbol's cell of the open palette (outside the recent row), scrolling its body until
// the cell is in view.

TEST_F(AppInstrumentTest, TheNotationPaletteOpensWhereClickedAndStampsTheChosenSymbolThere) {
  namespace ns = shared::notation_stamp;
  pick(ToolType::NotationStamp);
  h.click(on_page(*app, 0, 0.4f, 0.25f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(app->board->tools->instruments->palette.open());
  EXPECT_TRUE(stored().notation_stamps.empty()) << "nothing is stamped before a symbol is chosen";
  ASSERT_TRUE(click_palette_cell(h, *app, ns::name(ns::NotationSymbol::Accent)));
  const auto stamps = stored().notation_stamps;
  ASSERT_EQ(stamps.size(), 1u);
  const auto& stamp = stamps.begin()->second;
  EXPECT_EQ(stamp.symbol, ns::NotationSymbol::Accent);
  EXPECT_EQ(stamp.page_index, 0);
  EXPECT_NEAR(stamp.pos[0], 0.4f, 0.02f);
  EXPECT_NEAR(stamp.pos[1], 0.25f, 0.02f);
  EXPECT_FALSE(app->board->tools->instruments->palette.open());
  // Close shuts it without a stamp (the pointer comes over the page before it clicks, as a
  // real one does once the palette's window is gone).
  h.move_pointer(on_page(*app, 0, 0.6f, 0.7f));
  h.run_frame(*app);
  h.click(on_page(*app, 0, 0.6f, 0.7f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(app->board->tools->instruments->palette.open());
  const auto& items = h.last_items();
  const auto close = std::find_if(items.begin(), items.end(),
                                  [](const sh::DrawnItem& i) { return i.full_label == "close"; });
  ASSERT_NE(close, items.end());
  h.click({(close->rect.min_x + close->rect.max_x) / 2, (close->rect.min_y + close->rect.max_y) / 2});
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(app->board->tools->instruments->palette.open());
  EXPECT_EQ(stored().notation_stamps.size(), 1u);

  // A click beside the open palette closes it and stamps nothing.
  h.click(on_page(*app, 0, 0.6f, 0.7f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(app->board->tools->instruments->palette.open());
  // Beside it: a corner of the page well away from the panel (its body in view, widened by the
  // title strip and the margins).
  const theme::Rect view = app->board->tools->instruments->palette_view;
  const theme::Rect panel{{view.min.x - 20, view.min.y - 60}, {view.max.x + 20, view.max.y + 20}};
  std::optional<sh::Vec2> beside;
  for (const auto& [u, v] : {std::pair{0.05f, 0.05f}, {0.95f, 0.05f}, {0.05f, 0.95f}, {0.95f, 0.95f}}) {
    const sh::Vec2 p = on_page(*app, 0, u, v);
    if (!panel.contains({p.x, p.y})) {
      beside = p;
      break;
    }
  }
  ASSERT_TRUE(beside.has_value()) << "no corner of the page lies beside the palette";
  click_in_frames(h, *app, *beside);
  EXPECT_FALSE(app->board->tools->instruments->palette.open());
  EXPECT_EQ(stored().notation_stamps.size(), 1u);

  // A double click on the stamp with the Mover opens the palette on it; a pick changes its
  // symbol and nothing else.
  pick(ToolType::Mover);
  double_click(h, *app, on_page(*app, 0, 0.4f, 0.25f));
  auto& palette = app->board->tools->instruments->palette;
  ASSERT_TRUE(palette.open());
  EXPECT_EQ(palette.stamp, stamp.id);
  ASSERT_TRUE(click_palette_cell(h, *app, ns::name(ns::NotationSymbol::Fermata)));
  EXPECT_FALSE(palette.open());
  const auto changed = stored().notation_stamps;
  ASSERT_EQ(changed.size(), 1u);
  ns::NotationStampData expected = stamp;
  expected.symbol = ns::NotationSymbol::Fermata;
  EXPECT_EQ(changed.begin()->second, expected);
}

TEST_F(AppInstrumentTest, TheKeyboardInspectorOpensOnADiagramAndItsDoneWritesTheEdit) {
  pick(ToolType::PianoKeyboardDiagram);
  h.click(on_page(*app, 0, 0.3f, 0.3f));
  h.run_frames_until_idle(*app, 6);
  auto keyboards = stored().piano_keyboards;
  ASSERT_EQ(keyboards.size(), 1u);
  const auto placed = keyboards.begin()->second;
  ASSERT_FALSE(placed.keys.empty()) << "the preset's dots";

  pick(ToolType::Mover);
  double_click(h, *app, on_page(*app, 0, placed.pos[0] + 0.01f, placed.pos[1] + 0.01f));
  auto& editor = app->board->tools->instruments->dials.keyboard.editor;
  ASSERT_TRUE(editor.has_value()) << "a double click opens the inspector";
  EXPECT_EQ(editor->id, placed.id);
  EXPECT_EQ(stored().piano_keyboards.size(), 1u) << "opening writes nothing";
  // The user takes every dot off and closes with Done: the emptied diagram goes.
  editor->working.keys.clear();
  h.run_frame(*app);
  // The Done strip along the panel's foot, the panel opening beside the diagram's corner.
  const sh::Vec2 corner = on_page(*app, 0, placed.pos[0], placed.pos[1]);
  const auto size = instrument_inspectors::keyboard_inspector_size(editor->working.octaves);
  h.click({corner.x + 12 + size.x / 2, corner.y + 12 + size.y - instrument_inspectors::kDoneBand / 2});
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(editor.has_value());
  EXPECT_TRUE(stored().piano_keyboards.empty());
}

TEST_F(AppInstrumentTest, AFingerboardDiagramIsWrittenOnlyWhenItsInspectorClosesWithDots) {
  pick(ToolType::ViolinFingerboardDiagram);
  auto& panel = app->board->tools->instruments->fingerboard_panel;
  // Closed blank: no trace. (Clicks stay below the tip pill under the options bar.)
  h.click(on_page(*app, 0, 0.2f, 0.4f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(panel.has_value());
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(panel.has_value());
  EXPECT_TRUE(stored().violin_fingerboards.empty());
  EXPECT_EQ(app->chrome->current_tool, ToolType::ViolinFingerboardDiagram) << "Escape closed the inspector only";
  // Closed with a finger on the A string: stored where it was clicked.
  h.click(on_page(*app, 0, 0.25f, 0.5f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(panel.has_value());
  panel->data.string_dots[1] = {{2, 1}};
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
  const auto boards = stored().violin_fingerboards;
  ASSERT_EQ(boards.size(), 1u);
  const auto& d = boards.begin()->second;
  EXPECT_NEAR(d.pos[0], 0.25f, 0.02f);
  EXPECT_NEAR(d.pos[1], 0.5f, 0.02f);
  ASSERT_EQ(d.string_dots[1].size(), 1u);
  EXPECT_EQ(d.string_dots[1][0].finger, 1);
  EXPECT_EQ(app->chrome->current_tool, ToolType::ViolinFingerboardDiagram);
  // With no inspector open, Escape puts the tool down as everywhere else.
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(app->chrome->current_tool, ToolType::None);
}

TEST_F(AppInstrumentTest, ThePianoGuideDialGivesAWaitingGuideItsMarkOrLetsItGo) {
  namespace pg = shared::piano_guide;
  auto& it = *app->board->tools->instruments;
  auto guides = [&] { return stored().piano_guides; };
  const pg::PianoGuideStyle armed = app->tool_styles->piano_guide_style;

  // Held on the centre and released on a slot: the guide takes that slot's mark, which becomes
  // the armed one and goes into the settings.
  pick(ToolType::PianoSubstitutionGuide);
  const sh::Vec2 from = on_page(*app, 0, 0.2f, 0.38f), end = on_page(*app, 0, 0.6f, 0.43f);
  drag_in_frames(h, *app, from, end, 10);
  ASSERT_TRUE(it.piano_guides.pending.has_value());
  EXPECT_TRUE(guides().empty());
  const float dx = 0, dy = -50;  // straight up: the first slot
  const auto slot = pg::dial_pick(pg::PianoGuideKind::Substitution, dx, dy);
  ASSERT_TRUE(slot.has_value());
  const pg::PianoGuideStyle picked = pg::with_dial_pick(armed, pg::PianoGuideKind::Substitution, *slot);
  drag_in_frames(h, *app, end, {end.x + dx, end.y + dy}, 4);
  auto stored_guides = guides();
  ASSERT_EQ(stored_guides.size(), 1u) << "one guide, and the dial's press starts no other";
  EXPECT_EQ(stored_guides.begin()->second.style, picked);
  EXPECT_NEAR(stored_guides.begin()->second.end[0], 0.6f, 0.02f);
  EXPECT_EQ(app->tool_styles->piano_guide_style, picked);
  EXPECT_EQ(app->history->config.last_piano_guide_style, picked);
  EXPECT_FALSE(it.piano_guides.pending.has_value());

  // Escape lets the waiting guide go and leaves the tool in hand.
  pick(ToolType::HandDistributionGuide);
  const sh::Vec2 hand_from = on_page(*app, 0, 0.2f, 0.5f), hand_end = on_page(*app, 0, 0.25f, 0.8f);
  drag_in_frames(h, *app, hand_from, hand_end, 10);
  ASSERT_TRUE(it.piano_guides.pending.has_value());
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(it.piano_guides.pending.has_value());
  EXPECT_EQ(guides().size(), 1u);
  EXPECT_EQ(app->chrome->current_tool, ToolType::HandDistributionGuide);

  // A press elsewhere on the page stores it with the armed mark, and lays nothing else. (The new
  // drag starts where the last one did: the toolkit's double-click time passes first, a frame
  // being 16.7 ms, so its press is no double click.)
  for (int i = 0; i < 24; ++i) h.run_frame(*app);
  drag_in_frames(h, *app, hand_from, hand_end, 10);
  ASSERT_TRUE(it.piano_guides.pending.has_value());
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
  EXPECT_FALSE(it.piano_guides.pending.has_value());
}

TEST_F(AppInstrumentTest, ADoubleClickOnABarreWithTheMoverReopensItsDialToRelabelIt) {
  app->chrome->current_tool = ToolType::Barre;
  h.run_frames_until_idle(*app, 4);
  const sh::Vec2 from = on_page(*app, 0, 0.3f, 0.5f), to = on_page(*app, 0, 0.6f, 0.5f);
  drag_in_frames(h, *app, from, to, 6);
  ASSERT_TRUE(overlays::state(*app).barre_dial);
  auto spoke = [](int k) {  // fret k + 1's spoke, 80 points out
    const float a = 0.41887903f * static_cast<float>(k);
    return sh::Vec2{80 * std::sin(a), -80 * std::cos(a)};
  };
  click_in_frames(h, *app, {from.x + spoke(3).x, from.y + spoke(3).y});
  auto barres = stored().barres;
  ASSERT_EQ(barres.size(), 1u);
  const model::BarreData first = barres.begin()->second;
  const auto& styles = *app->tool_styles;
  EXPECT_EQ(first.label, barre_label::compose(styles.barre_fraction, styles.barre_prefix, 4));

  pick(ToolType::Mover);
  double_click(h, *app, on_page(*app, 0, 0.45f, 0.5f));
  const auto& dial = overlays::state(*app).barre_dial;
  ASSERT_TRUE(dial.has_value()) << "the dial is open again";
  EXPECT_EQ(dial->relabel_id, first.id);
  click_in_frames(h, *app, {from.x + spoke(8).x, from.y + spoke(8).y});
  EXPECT_FALSE(overlays::state(*app).barre_dial);
  barres = stored().barres;
  ASSERT_EQ(barres.size(), 1u) << "the barre is relabelled, not doubled";
  model::BarreData relabelled = barres.begin()->second;
  EXPECT_EQ(relabelled.label, barre_label::compose(styles.barre_fraction, styles.barre_prefix, 9));
  relabelled.label = first.label;
  EXPECT_EQ(relabelled, first) << "only the label changed";

  // A double click on bare paper opens nothing.
  double_click(h, *app, on_page(*app, 0, 0.5f, 0.85f));
  EXPECT_FALSE(overlays::state(*app).barre_dial);
}

// The code points of UTF-8 text, as decimal numbers.
std::vector<std::uint32_t> code_points(std::string_view text) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < n && i + k < text.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

TEST_F(AppInstrumentTest, StaffBarsDrawTheirClefsHeadsAndRestsInTheMusicFont) {
  namespace sb = shared::staff_bar;
  using NV = shared::metronome::NoteValue;
  // Bars of every clef with a time signature, every value as a note (dotted, with each
  // accidental, as a chord) and as a rest.
  std::vector<sb::StaffBarData> bars;
  for (const sb::Clef clef : {sb::Clef::Treble, sb::Clef::Bass, sb::Clef::Alto, sb::Clef::Tenor}) {
    sb::StaffBarData bar;
    bar.id = fmt::format("staff-{}", bars.size());
    bar.author = app->local_participant_name();
    bar.pos = {0.1f, 0.1f + 0.2f * static_cast<float>(bars.size())};
    bar.length = 260;
    bar.clef = clef;
    bar.time = sb::TimeSig{static_cast<std::uint8_t>(3 + bars.size() * 3), 8};
    const std::array<sb::StaffAccidental, 4> accidentals = {sb::StaffAccidental::None, sb::StaffAccidental::Sharp,
                                                           sb::StaffAccidental::Flat, sb::StaffAccidental::Natural};
    for (const NV v : {NV::Whole, NV::Half, NV::Quarter, NV::Eighth, NV::Sixteenth, NV::ThirtySecond, NV::SixtyFourth}) {
      const auto step = static_cast<std::int8_t>(static_cast<int>(v) * 2 - 3);
      bar.events.push_back({v, bars.size() % 2 == 1, {{step, accidentals[static_cast<std::size_t>(v) % 4]}}});
      bar.events.push_back({v, false, {}});
    }
    bar.events.push_back({NV::Quarter, false, {{2, sb::StaffAccidental::Sharp}, {4, sb::StaffAccidental::Flat}}});
    bars.push_back(bar);
  }
  {
    auto txn = app->annotations->doc->transact_mut();
    ASSERT_TRUE(txn);
    for (const auto& bar : bars) tools::write_record(*txn, *app->board->tools->written, tools::kinds::staff, bar.id, bar);
  }
  canvas::paint::MarkupInput m;
  m.placement.page_rect = {{0, 0}, {300, 400}};
  m.placement.visible = m.placement.page_rect;
  m.doc = app->annotations->doc.get();
  install_instrument_layers(*app, m);
  ASSERT_TRUE(m.hooks[16]);
  theme::Shapes shapes;
  {
    canvas::paint::HighlighterLists lists;
    const canvas::paint::PageFrame frame(m.placement);
    auto txn = app->annotations->doc->transact();
    canvas::paint::LayerContext ctx{frame, {shapes, lists}, m.doc, &*txn, m.turn, m.seams};
    m.hooks[16](ctx);
  }
  std::set<std::uint32_t> points;
  std::size_t glyphs = 0;
  for (const auto& shape : shapes)
    if (const auto* t = std::get_if<theme::TextShape>(&shape)) {
      EXPECT_EQ(t->family, theme::Family::Smufl) << t->text;
      EXPECT_TRUE(t->ink_aligned);
      ++glyphs;
      for (const auto cp : code_points(t->text)) points.insert(cp);
    }
  std::size_t laid_out = 0;
  for (const auto& bar : bars) laid_out += sb::layout(bar).glyphs.size();
  EXPECT_EQ(glyphs, laid_out) << "every glyph of the layouts is drawn";
  ASSERT_GE(points.size(), 20u);
  std::string list;
  for (const auto cp : points) list += fmt::format("{} ", cp);
  const std::string font = std::string(TESSALINE_NODE_MODULES) + "/@vexflow-fonts/bravura/bravura.otf";
  const auto r = test_support::run_tool(
      {"/usr/bin/python3", "-c",
       "import sys\nfrom fontTools.ttLib import TTFont\ncmap = TTFont(sys.argv[1]).getBestCmap()\n"
       "print([p for p in sys.argv[2].split() if int(p) not in cmap])",
       font, list});
  ASSERT_TRUE(r.ok()) << r.err;
  EXPECT_EQ(r.out, "[]\n") << "code points the music font lacks";
}

// A double click with the Mover on a selected chord diagram opens the editor on a copy of it.
TEST_F(AppInstrumentTest, AMoverDoubleClickOnASelectedChordDiagramOpensItsEditor) {
  model::FretboardDiagramData d;
  d.id = base::uuid_v7();
  d.author = app->local_participant_name();
  d.pos = {0.3f, 0.3f};
  d.dots = {{3, 1, 0}};
  {
    auto txn = app->annotations->doc->transact_mut();
    sidecar::SidecarState scratch;
    tools::write_record(*txn, scratch, tools::kinds::fretboard, d.id, d);
  }
  h.run_frame(*app);
  pick(ToolType::Mover);
  app->board->tools->selection = tools::SelectedItem{tools::SelKind::FretboardDiagram, d.id};
  double_click(h, *app, on_page(*app, 0, 0.31f, 0.31f));
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(app->overlays->chord_editor.has_value());
  EXPECT_EQ(app->overlays->chord_editor->editing_id, d.id);
  ASSERT_EQ(app->overlays->chord_editor->diagram.dots.size(), 1u);
  EXPECT_EQ(app->overlays->chord_editor->diagram.dots[0], (model::Triple{3, 1, 0}));
  // Another tool taken up stores it and closes it.
  pick(ToolType::Pen);
  h.run_frames_until_idle(*app, 4);
  EXPECT_FALSE(app->overlays->chord_editor.has_value());
  EXPECT_EQ(stored().fretboard_diagrams.size(), 1u) << "stored in place, not doubled";
}

// The passage audition's box is drawn while it is dragged out and once it is selected, and only
// while the audition tool is in hand.
TEST_F(AppInstrumentTest, ThePassageBeingAuditionedIsDrawnWhileDraggedAndOnceSelected) {
  pick(ToolType::PassageAudition);
  h.run_frame(*app);
  const std::size_t bare = app->board->drawn.marks_shapes;
  const sh::Vec2 from = on_page(*app, 0, 0.3f, 0.4f), to = on_page(*app, 0, 0.7f, 0.55f);
  h.move_pointer(from);
  h.run_frame(*app);
  h.press();
  h.run_frame(*app);
  for (int i = 1; i <= 6; ++i) {
    const float k = static_cast<float>(i) / 6;
    h.move_pointer({from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k});
    h.run_frame(*app);
  }
  EXPECT_GT(app->board->drawn.marks_shapes, bare + 4) << "the dashed box being dragged out";
  h.release();
  h.run_frame(*app);
  h.run_frames_until_idle(*app, 4);
  h.run_frame(*app);
  const auto& selection = app->board->tools->page.audition.selection;
  ASSERT_TRUE(selection.has_value());
  EXPECT_NEAR(selection->second[0], 0.3f, 0.01f);
  EXPECT_NEAR(selection->second[3], 0.55f, 0.01f);
  // The score is read in the background from the moment the box is drawn, and a frame takes the
  // reading after the canvas is drawn: if it is not in after this frame, the frame drew without it.
  if (!modals::score_reading(*app)) {
    // Without a reading: the solid neutral outline, the label's pill and its text, no play badge.
    EXPECT_EQ(app->board->drawn.marks_shapes, bare + 3);
  } else {
    h.run_frame(*app);
    EXPECT_GT(app->board->drawn.marks_shapes, bare + 3) << "the reading's play badge too";
  }
  pick(ToolType::Mover);
  h.run_frame(*app);
  EXPECT_EQ(app->board->drawn.marks_shapes, bare) << "drawn only while the audition tool is in hand";
}

TEST_F(AppInstrumentTest, TheChordsRowsPlaySoundsTheStampAndStopsIt) {
  pick(ToolType::Chords);
  h.click(on_page(*app, 0, 0.5f, 0.5f));
  h.run_frames_until_idle(*app, 6);
  const auto chords = stored().chord_stamps;
  ASSERT_EQ(chords.size(), 1u);
  const std::string id = chords.begin()->first;
  auto& it = *app->board->tools->instruments;
  EXPECT_FALSE(chord_sounding(*app, id));
  ASSERT_TRUE(play_chord_stamp(*app, id));
  ASSERT_TRUE(it.chord_player);
  EXPECT_TRUE(chord_sounding(*app, id));
  EXPECT_FALSE(it.chord_player->snapshot().muted);
  EXPECT_FALSE(play_chord_stamp(*app, id)) << "a second Play stops it";
  EXPECT_FALSE(it.chord_player);
  // A host playing to the room alone keeps this device silent.
  app->mode = mode::Room{"ROOM42", std::nullopt, true};
  it.chord_audience = 1;
  ASSERT_TRUE(play_chord_stamp(*app, id));
  EXPECT_TRUE(it.chord_player->snapshot().muted);
  it.chord_audience = 2;
  play_chord_stamp(*app, id);
  ASSERT_TRUE(play_chord_stamp(*app, id));
  EXPECT_FALSE(it.chord_player->snapshot().muted) << "the room and this device";
  EXPECT_FALSE(play_chord_stamp(*app, "chord-gone"));
}

TEST_F(AppInstrumentTest, AShiftLineDrawnStraightAfterAStaffBarIsStored) {
  for (const Gesture first : {Gesture::Click, Gesture::Drag}) {
    SCOPED_TRACE(first == Gesture::Click ? "after a staff bar placed by a click" : "after one drawn by a drag");
    pick(ToolType::Staff);
    const std::size_t bars = stored().staff_bars.size();
    const sh::Vec2 at = on_page(*app, 0, 0.2f, 0.4f + 0.25f * static_cast<float>(bars));
    if (first == Gesture::Click) {
      h.click(at);
      h.run_frames_until_idle(*app, 6);
    } else {
      drag_in_frames(h, *app, at, {at.x + 120, at.y}, 8);
    }
    ASSERT_EQ(stored().staff_bars.size(), bars + 1);
    app->board->tools->selection.reset();
    pick(ToolType::ShiftGuide);
    const std::size_t guides = stored().violin_guides.size();
    drag_in_frames(h, *app, on_page(*app, 0, 0.15f, 0.9f), on_page(*app, 0, 0.6f, 0.85f), 10);
    EXPECT_EQ(stored().violin_guides.size(), guides + 1) << "the first drag stores its line";
    drag_in_frames(h, *app, on_page(*app, 0, 0.15f, 0.95f), on_page(*app, 0, 0.6f, 0.92f), 10);
    EXPECT_EQ(stored().violin_guides.size(), guides + 2) << "and so does the next";
  }
}

}  // namespace
}  // namespace client::app
