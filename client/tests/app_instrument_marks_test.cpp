#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/instrument_inspectors/inspectors.hpp"
#include "client/src/audio/app_audio.hpp"
#include "client/src/audio/metronome_driver.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/tests/history_test_support.hpp"
#include "client/tests/app_blank_score_fixture.hpp"
#include "client/tests/app_frame_support.hpp"
#include "platform/src/shell/harness.hpp"
#include "shared/src/notation_stamp/notation_stamp.hpp"

namespace client::app {
namespace {

namespace fs = std::filesystem;
namespace sh = platform::shell;
using frame_testing::all_pages_arrived;
using frame_testing::drag_in_frames;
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

enum class Gesture { Click, DialRight, DialDown, Drag };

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
      {"shift line", ToolType::ShiftGuide, Gesture::Drag, [](const S& s) { return s.violin_guides.size(); }, nullptr},
      {"bow ruler", ToolType::BowDivisionRuler, Gesture::Click, [](const S& s) { return s.violin_guides.size(); },
       nullptr},
      {"pedal line", ToolType::PianoPedalLine, Gesture::Drag, [](const S& s) { return s.piano_guides.size(); },
       nullptr},
      {"finger substitution", ToolType::PianoSubstitutionGuide, Gesture::Drag,
       [](const S& s) { return s.piano_guides.size(); }, nullptr},
      {"hand distribution", ToolType::HandDistributionGuide, Gesture::Drag,
       [](const S& s) { return s.piano_guides.size(); }, nullptr},
      {"staff bar", ToolType::Staff, Gesture::Click, [](const S& s) { return s.staff_bars.size(); }, nullptr},
  };
  // Twelve rows down the page, the rest in a column further left between them.
  std::size_t row = 0;
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    const float u = row < 12 ? 0.3f : 0.08f;
    const float v = (row < 12 ? 0.14f : 0.17f) + static_cast<float>(row % 12) * 0.06f;
    ++row;
    app->board->tools->selection.reset();
    pick(c.tool);
    const std::size_t before = c.count(stored());
    const std::size_t shapes_before = app->board->drawn.marks_shapes;
    const sh::Vec2 at = on_page(*app, 0, u, v);
    switch (c.gesture) {
      case Gesture::Click:
        h.click(at);
        h.run_frames_until_idle(*app, 6);
        break;
      case Gesture::DialRight: drag_in_frames(h, *app, at, {at.x + 30, at.y}, 6); break;
      case Gesture::DialDown: drag_in_frames(h, *app, at, {at.x, at.y + 30}, 6); break;
      case Gesture::Drag: drag_in_frames(h, *app, at, {at.x + 80, at.y + 12}, 10); break;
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
  auto& peeks = app->board->tools->instruments.local_peeks;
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
  const auto& playback = app->board->tools->instruments.ruler_playback;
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

TEST_F(AppInstrumentTest, TheNotationPaletteOpensWhereClickedAndStampsTheChosenSymbolThere) {
  namespace ns = shared::notation_stamp;
  pick(ToolType::NotationStamp);
  h.click(on_page(*app, 0, 0.4f, 0.25f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(app->board->tools->instruments.palette.open());
  EXPECT_TRUE(stored().notation_stamps.empty()) << "nothing is stamped before a symbol is chosen";
  const std::string accent(ns::name(ns::NotationSymbol::Accent));
  ASSERT_TRUE(h.click_item(accent));
  h.run_frames_until_idle(*app, 6);
  const auto stamps = stored().notation_stamps;
  ASSERT_EQ(stamps.size(), 1u);
  const auto& stamp = stamps.begin()->second;
  EXPECT_EQ(stamp.symbol, ns::NotationSymbol::Accent);
  EXPECT_EQ(stamp.page_index, 0);
  EXPECT_NEAR(stamp.pos[0], 0.4f, 0.02f);
  EXPECT_NEAR(stamp.pos[1], 0.25f, 0.02f);
  EXPECT_FALSE(app->board->tools->instruments.palette.open());
  // Close shuts it without a stamp (the pointer comes over the page before it clicks, as a
  // real one does once the palette's window is gone).
  h.move_pointer(on_page(*app, 0, 0.6f, 0.7f));
  h.run_frame(*app);
  h.click(on_page(*app, 0, 0.6f, 0.7f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(app->board->tools->instruments.palette.open());
  const auto& items = h.last_items();
  const auto close = std::find_if(items.begin(), items.end(),
                                  [](const sh::DrawnItem& i) { return i.full_label == "Close##notation palette"; });
  ASSERT_NE(close, items.end());
  h.click({(close->rect.min_x + close->rect.max_x) / 2, (close->rect.min_y + close->rect.max_y) / 2});
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(app->board->tools->instruments.palette.open());
  EXPECT_EQ(stored().notation_stamps.size(), 1u);
}

void double_click(sh::Harness& h, PdfViewerApp& app, sh::Vec2 at) {
  h.click(at);
  h.run_frame(app);
  h.click(at);
  h.run_frames_until_idle(app, 6);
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
  auto& editor = app->board->tools->instruments.dials.keyboard.editor;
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
  auto& panel = app->board->tools->instruments.fingerboard_panel;
  // Closed blank: no trace.
  h.click(on_page(*app, 0, 0.2f, 0.2f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(panel.has_value());
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(panel.has_value());
  EXPECT_TRUE(stored().violin_fingerboards.empty());
  EXPECT_EQ(app->chrome->current_tool, ToolType::ViolinFingerboardDiagram) << "Escape closed the inspector only";
  // Closed with a finger on the A string: stored where it was clicked.
  h.click(on_page(*app, 0, 0.25f, 0.3f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(panel.has_value());
  panel->data.string_dots[1] = {{2, 1}};
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
  const auto boards = stored().violin_fingerboards;
  ASSERT_EQ(boards.size(), 1u);
  const auto& d = boards.begin()->second;
  EXPECT_NEAR(d.pos[0], 0.25f, 0.02f);
  EXPECT_NEAR(d.pos[1], 0.3f, 0.02f);
  ASSERT_EQ(d.string_dots[1].size(), 1u);
  EXPECT_EQ(d.string_dots[1][0].finger, 1);
  EXPECT_EQ(app->chrome->current_tool, ToolType::ViolinFingerboardDiagram);
  // With no inspector open, Escape puts the tool down as everywhere else.
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(app->chrome->current_tool, ToolType::None);
}

}  // namespace
}  // namespace client::app
