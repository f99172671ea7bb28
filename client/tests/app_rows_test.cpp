#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <tuple>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/ui/chrome/islands.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/history/history.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "client/src/ui/metric_ruler_rhythm_editor/rhythm_editor.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "shared/src/chord_symbol/parse.hpp"
#include "shared/src/metric_ruler/custom_rhythm.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/app_instrument_fixture.hpp"
#include "client/tests/app_rows_support.hpp"
#include "client/tests/app_room_support.hpp"
#include "client/tests/history_test_support.hpp"
#include "client/tests/history_test_support.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app {
namespace {

namespace sh = platform::shell;
using frame_testing::click_control;
using frame_testing::drag_in_frames;
using frame_testing::on_page;
using frame_testing::run_until_pages;
using history::testing::spit;
using history::testing::TempDir;
using tools::ToolType;

sh::Harness& rows_harness() {
  static sh::Harness* h = new sh::Harness();
  return *h;
}

class AppRowsTest : public instrument_testing::InstrumentApp {
 protected:
  AppRowsTest() : InstrumentApp(rows_harness(), 1) {}
  sidecar::SidecarState stored() const { return sidecar::from_doc(*app->annotations->doc); }
  // The options bar's items as one frame draws them.
  std::vector<ui::toolbar::TracedItem> traced_row() {
    ui::toolbar::set_trace(true);
    ui::toolbar::trace().clear();
    h.run_frame(*app);
    std::vector<ui::toolbar::TracedItem> items = ui::toolbar::trace();
    ui::toolbar::set_trace(false);
    return items;
  }
};

enum class Lay { Click, DialRight, Drag, Nothing };

struct RowCase {
  const char* name;
  ToolType tool;
  Lay lay;
  // How many of the tool's marks are stored.
  std::function<std::size_t(const sidecar::SidecarState&)> count;
  std::string control;
  // What the click must have changed: the armed value, the setting and the mark in hand.
  std::function<void(const PdfViewerApp&, const sidecar::SidecarState&)> check;
};

template <class M>
const typename M::mapped_type& only(const M& map) {
  EXPECT_EQ(map.size(), 1u);
  return map.begin()->second;
}

TEST_F(AppRowsTest, EachRowsControlArmsItsToolSavesTheSettingAndRestylesTheMarkInHand) {
  namespace vs = shared::violin_stamp;
  namespace vh = shared::violin_harmonic;
  namespace vg = shared::violin_guide;
  namespace pk = shared::piano_keyboard;
  namespace nn = shared::note_name;
  using S = sidecar::SidecarState;
  const std::vector<RowCase> cases = {
      {"harmonic", ToolType::ViolinHarmonic, Lay::Click, [](const S& s) { return s.violin_harmonics.size(); },
       "Artificial",
       [](const PdfViewerApp& a, const S& s) {
         EXPECT_EQ(a.tool_styles->violin_harmonic_style.harmonic_type, vh::HarmonicType::Artificial);
         EXPECT_EQ(a.history->config.last_violin_harmonic_style.harmonic_type, vh::HarmonicType::Artificial);
         EXPECT_EQ(frame_testing::instruments_of(a).dials.harmonic.style.harmonic_type, vh::HarmonicType::Artificial);
         EXPECT_EQ(only(s.violin_harmonics).harmonic_type, vh::HarmonicType::Artificial);
       }},
      {"bow stamp", ToolType::BowStamp, Lay::Click, [](const S& s) { return s.violin_stamps.size(); },
       std::string(vs::chip_label(vs::ViolinSymbol::UpBow)),
       [](const PdfViewerApp& a, const S& s) {
         EXPECT_EQ(frame_testing::instruments_of(a).dials.violin.symbol[0], vs::ViolinSymbol::UpBow);
         EXPECT_EQ(only(s.violin_stamps).symbol, vs::ViolinSymbol::UpBow);
       }},
      {"piano fingering", ToolType::PianoFingeringStamp, Lay::DialRight,
       [](const S& s) { return s.piano_stamps.size(); }, "( )",
       [](const PdfViewerApp& a, const S& s) {
         EXPECT_TRUE(frame_testing::instruments_of(a).dials.piano.editorial);
         EXPECT_TRUE(only(s.piano_stamps).editorial);
       }},
      {"harmony mark", ToolType::PianoHarmonicVoicing, Lay::DialRight, [](const S& s) { return s.piano_marks.size(); },
       "Voice –",
       [](const PdfViewerApp& a, const S& s) {
         EXPECT_EQ(frame_testing::instruments_of(a).dials.marks.harmony.voice, pk::VoiceBalance::Soprano);
         const auto* h = std::get_if<pk::Harmony>(&only(s.piano_marks).mark);
         ASSERT_NE(h, nullptr);
         EXPECT_EQ(h->mark.voice, pk::VoiceBalance::Soprano);
       }},
      {"shift line", ToolType::ShiftGuide, Lay::Drag, [](const S& s) { return s.violin_guides.size(); }, "Wavy",
       [](const PdfViewerApp& a, const S& s) {
         EXPECT_EQ(a.tool_styles->violin_guide_style.line_style, vg::ShiftLineStyle::Portamento);
         EXPECT_EQ(a.history->config.last_violin_guide_style.line_style, vg::ShiftLineStyle::Portamento);
         EXPECT_EQ(only(s.violin_guides).style.line_style, vg::ShiftLineStyle::Portamento);
       }},
      {"pedal line", ToolType::PianoPedalLine, Lay::Drag, [](const S& s) { return s.piano_guides.size(); },
       "½ Half pedal",
       [](const PdfViewerApp& a, const S& s) {
         EXPECT_TRUE(a.tool_styles->piano_guide_style.half_pedal);
         EXPECT_TRUE(a.history->config.last_piano_guide_style.half_pedal);
         EXPECT_TRUE(only(s.piano_guides).style.half_pedal);
       }},
      {"chord symbol", ToolType::Chords, Lay::Click, [](const S& s) { return s.chord_stamps.size(); }, "Min",
       [](const PdfViewerApp& a, const S& s) {
         const auto minor = shared::chord_symbol::apply(shared::chord_symbol::QuickChord::MinorTriad, {});
         EXPECT_EQ(a.tool_styles->chord, minor);
         EXPECT_EQ(a.history->config.last_chord, minor);
         EXPECT_EQ(only(s.chord_stamps).chord, minor);
       }},
      {"audition", ToolType::PassageAudition, Lay::Nothing, nullptr, "ABCD",
       [](const PdfViewerApp& a, const S&) {
         EXPECT_EQ(a.history->config.audition_note_format, nn::NoteNameFormat::Solfege);
       }},
      {"chord diagram", ToolType::FretboardDiagram, Lay::Nothing, nullptr, "5",
       [](const PdfViewerApp& a, const S&) {
         EXPECT_EQ(a.tool_styles->fretboard_frets, 5);
         EXPECT_EQ(a.history->config.last_fretboard_frets, 5);
       }},
      {"fingerboard", ToolType::ViolinFingerboardDiagram, Lay::Nothing, nullptr, "Scale: 100%",
       [](const PdfViewerApp& a, const S&) {
         EXPECT_FLOAT_EQ(a.tool_styles->violin_fingerboard_scale, 1.2f);
         EXPECT_FLOAT_EQ(a.history->config.last_violin_fingerboard_scale, 1.2f);
       }},
  };
  // Each mark on a line of its own, below the options bar and the tip pill under it.
  float v = 0.3f;
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    v += 0.05f;
    frame_testing::drop_selection(*app);
    pick(c.tool);
    const sh::Vec2 at = on_page(*app, 0, 0.3f, v);
    const std::size_t before = c.count ? c.count(stored()) : 0;
    switch (c.lay) {
      case Lay::Click:
        h.click(at);
        h.run_frames_until_idle(*app, 6);
        break;
      case Lay::DialRight: drag_in_frames(h, *app, at, {at.x + 30, at.y}, 6); break;
      case Lay::Drag: drag_in_frames(h, *app, at, {at.x + 120, at.y + 10}, 10); break;
      case Lay::Nothing: break;
    }
    if (c.count) {
      ASSERT_EQ(c.count(stored()), before + 1) << "the mark to restyle was laid";
    }
    ui::toolbar::set_trace(true);
    h.run_frame(*app);
    ASSERT_TRUE(click_control(h, *app, c.control)) << "the row shows " << c.control;
    ui::toolbar::set_trace(false);
    c.check(*app, stored());
  }
  // The settings writer has the last of them.
  ASSERT_TRUE(app->history->flush_saves());
  std::string file;
  {
    std::ifstream in(settings.path() / "history.json");
    file.assign(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_NE(file.find("\"Artificial\""), std::string::npos);
  EXPECT_NE(file.find("\"Portamento\""), std::string::npos);
}

// A harmonic selected with the Mover shows its own style in the row, and the tool takes it: a
// natural harmonic arms natural harmonics on its string again, with its colour.
TEST_F(AppRowsTest, ASelectedHarmonicLendsTheToolItsStyle) {
  namespace vh = shared::violin_harmonic;
  frame_testing::drop_selection(*app);
  pick(ToolType::ViolinHarmonic);
  const sh::Vec2 at = on_page(*app, 0, 0.4f, 0.5f);
  h.click(at);
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(stored().violin_harmonics.size(), 1u);
  const auto placed = stored().violin_harmonics.begin()->second;
  ASSERT_EQ(placed.harmonic_type, vh::HarmonicType::Natural);
  // The tool is armed otherwise meanwhile, without touching the harmonic.
  app->tool_styles->violin_harmonic_style =
      vh::HarmonicStyle{vh::HarmonicType::Artificial, vh::TouchInterval::Octave, vh::ViolinString::G, 70, false};
  app->tool_styles->violin_harmonic_color = {1, 2, 3, 255};
  pick(ToolType::Mover);
  h.click(at);
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(frame_testing::selected_id(*app), std::optional<std::string>(placed.id));
  const vh::HarmonicStyle& armed = app->tool_styles->violin_harmonic_style;
  EXPECT_EQ(armed.harmonic_type, vh::HarmonicType::Natural);
  ASSERT_TRUE(placed.stopped_pitch.has_value());
  EXPECT_EQ(55 + 7 * static_cast<int>(armed.string), int(*placed.stopped_pitch)) << "the open string it sounds on";
  EXPECT_EQ(armed.stopped_pitch, 70) << "a natural harmonic keeps the armed stopped pitch";
  EXPECT_EQ(armed.touch_interval, placed.touch_interval);
  EXPECT_EQ(armed.show_sounding_pitch, placed.show_sounding_pitch);
  EXPECT_EQ(app->tool_styles->violin_harmonic_color, placed.color);
  EXPECT_EQ(stored().violin_harmonics.begin()->second, placed) << "showing it wrote nothing";
}

// A harmony mark selected with the Mover lends the armed stamp its colour and size, and its row
// keeps the voice segment, whose click gives the mark the next voice.
TEST_F(AppRowsTest, ASelectedHarmonyMarkLendsItsLookAndKeepsItsVoiceSegment) {
  namespace pk = shared::piano_keyboard;
  frame_testing::drop_selection(*app);
  pick(ToolType::PianoHarmonicVoicing);
  const sh::Vec2 at = on_page(*app, 0, 0.4f, 0.6f);
  drag_in_frames(h, *app, at, {at.x + 30, at.y}, 6);
  ASSERT_EQ(stored().piano_marks.size(), 1u);
  const pk::PianoMarkData placed = stored().piano_marks.begin()->second;
  // The stamps are armed otherwise meanwhile.
  tools::set_stamp_style(*app->tool_styles, {1, 2, 3, 255}, 55.0f);
  pick(ToolType::Mover);
  h.click(at);
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(frame_testing::selected_id(*app), std::optional<std::string>(placed.id));
  EXPECT_EQ(app->tool_styles->zorv_color, placed.color);
  EXPECT_FLOAT_EQ(app->tool_styles->zorv_size, placed.size);
  EXPECT_EQ(stored().piano_marks.begin()->second, placed) << "showing it wrote nothing";
  ui::toolbar::set_trace(true);
  h.run_frame(*app);
  const auto* h0 = std::get_if<pk::Harmony>(&placed.mark);
  ASSERT_NE(h0, nullptr);
  ASSERT_EQ(h0->mark.voice, pk::VoiceBalance::None);
  // The badge names the harmony and is drawn in its customizing state.
  const auto& drawn = ui::toolbar::trace();
  const auto badge = std::find_if(drawn.begin(), drawn.end(),
                                  [](const auto& t) { return t.label.starts_with("V\u2077 Harmony \u00b7 "); });
  ASSERT_NE(badge, drawn.end());
  EXPECT_TRUE(badge->selected) << "customizing the selected mark";
  ASSERT_TRUE(click_control(h, *app, "Voice \u2013")) << "the voice segment of the selected harmony mark";
  ui::toolbar::set_trace(false);
  const auto* h1 = std::get_if<pk::Harmony>(&stored().piano_marks.begin()->second.mark);
  ASSERT_NE(h1, nullptr);
  EXPECT_EQ(h1->mark.voice, pk::VoiceBalance::Soprano);
}

// A shift line selected with the Mover arms the tool with its style, colour and width in the frame
// of the click, and writes nothing.
TEST_F(AppRowsTest, ASelectedStringGuideLendsTheToolItsLook) {
  namespace vg = shared::violin_guide;
  frame_testing::drop_selection(*app);
  pick(ToolType::ShiftGuide);
  const sh::Vec2 at = on_page(*app, 0, 0.3f, 0.7f);
  drag_in_frames(h, *app, at, {at.x + 120, at.y + 10}, 10);
  ASSERT_EQ(stored().violin_guides.size(), 1u);
  const vg::ViolinGuideData placed = stored().violin_guides.begin()->second;
  tools::ToolStyles& styles = *app->tool_styles;
  styles.violin_guide_style.line_style = vg::ShiftLineStyle::Portamento;
  ASSERT_NE(placed.style.line_style, vg::ShiftLineStyle::Portamento);
  styles.violin_guide_color = {1, 2, 3, 255};
  styles.violin_guide_width = 5.0f;
  pick(ToolType::Mover);
  h.click({at.x + 60, at.y + 5});
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(frame_testing::selected_id(*app), std::optional<std::string>(placed.id));
  EXPECT_EQ(styles.violin_guide_style, placed.style);
  EXPECT_EQ(styles.violin_guide_color, placed.color);
  EXPECT_FLOAT_EQ(styles.violin_guide_width, placed.width);
  EXPECT_EQ(stored().violin_guides.begin()->second, placed) << "showing it wrote nothing";
}

// A bow stamp or a finger stamp selected with the Mover lends the armed stamp its colour and size
// in the frame of the click, and writes nothing.
TEST_F(AppRowsTest, ASelectedStampLendsTheArmedStampItsColourAndSize) {
  using S = sidecar::SidecarState;
  struct Case {
    ToolType tool;
    Lay lay;
    float v;
    // The one stamp stored, as its id, colour and size, and whether it is unchanged.
    std::function<std::tuple<std::string, tools::Rgba, float>(const S&)> only_stamp;
  };
  const Case cases[] = {
      {ToolType::BowStamp, Lay::Click, 0.65f,
       [](const S& s) {
         const auto& r = only(s.violin_stamps);
         return std::tuple{r.id, r.color, r.size};
       }},
      {ToolType::PianoFingeringStamp, Lay::DialRight, 0.75f,
       [](const S& s) {
         const auto& r = only(s.piano_stamps);
         EXPECT_EQ(r.hand, shared::piano_stamp::HandPrefix::None);
         return std::tuple{r.id, r.color, r.size};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(tools::tool_name(c.tool));
    frame_testing::drop_selection(*app);
    pick(c.tool);
    const sh::Vec2 at = on_page(*app, 0, 0.6f, c.v);
    if (c.lay == Lay::Click) {
      h.click(at);
      h.run_frames_until_idle(*app, 6);
    } else {
      drag_in_frames(h, *app, at, {at.x + 30, at.y}, 6);
    }
    const auto [id, colour, size] = c.only_stamp(stored());
    tools::set_stamp_style(*app->tool_styles, {1, 2, 3, 255}, 55.0f);
    pick(ToolType::Mover);
    h.click(at);
    h.run_frames_until_idle(*app, 6);
    ASSERT_EQ(frame_testing::selected_id(*app), std::optional<std::string>(id));
    EXPECT_EQ(app->tool_styles->zorv_color, colour);
    EXPECT_FLOAT_EQ(app->tool_styles->zorv_size, size);
    EXPECT_EQ(c.only_stamp(stored()), std::tuple(id, colour, size)) << "showing it wrote nothing";
  }
}

// A pedal line selected with the Mover arms the tool with its half-pedal flag, colour and width in
// the frame of the click, and writes nothing.
TEST_F(AppRowsTest, ASelectedPianoGuideLendsTheToolItsLook) {
  frame_testing::drop_selection(*app);
  pick(ToolType::PianoPedalLine);
  const sh::Vec2 at = on_page(*app, 0, 0.3f, 0.8f);
  drag_in_frames(h, *app, at, {at.x + 120, at.y}, 10);
  ASSERT_EQ(stored().piano_guides.size(), 1u);
  const auto placed = stored().piano_guides.begin()->second;
  tools::ToolStyles& styles = *app->tool_styles;
  styles.piano_guide_style.half_pedal = !placed.style.half_pedal;
  styles.piano_guide_color = {1, 2, 3, 255};
  styles.piano_guide_width = 5.0f;
  pick(ToolType::Mover);
  h.click({at.x + 60, at.y});
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(frame_testing::selected_id(*app), std::optional<std::string>(placed.id));
  EXPECT_EQ(styles.piano_guide_style.half_pedal, placed.style.half_pedal);
  EXPECT_EQ(styles.piano_guide_color, placed.color);
  EXPECT_FLOAT_EQ(styles.piano_guide_width, placed.width);
  EXPECT_EQ(stored().piano_guides.begin()->second, placed) << "showing it wrote nothing";
}

// With nothing selected, the guide row's colour and half-pedal flag restyle the pedal line placed
// last with the tool, in the frame of the click; the settings take them too.
TEST_F(AppRowsTest, TheGuideRowRestylesThePedalLinePlacedLast) {
  frame_testing::drop_selection(*app);
  pick(ToolType::PianoPedalLine);
  const sh::Vec2 at = on_page(*app, 0, 0.3f, 0.8f);
  drag_in_frames(h, *app, at, {at.x + 120, at.y}, 10);
  ASSERT_EQ(stored().piano_guides.size(), 1u);
  const auto placed = stored().piano_guides.begin()->second;
  frame_testing::drop_selection(*app);
  std::optional<ui::toolbar::TracedItem> swatch, half_pedal;
  for (const ui::toolbar::TracedItem& t : traced_row()) {
    if (!swatch && t.label.rfind("swatch", 0) == 0 && !t.selected) swatch = t;
    if (t.label == "\u00bd Half pedal") half_pedal = t;
  }
  ASSERT_TRUE(swatch.has_value());
  ASSERT_TRUE(half_pedal.has_value());
  const unsigned rgb = std::stoul(swatch->label.substr(6), nullptr, 16);
  h.click({swatch->rect.center().x, swatch->rect.center().y});
  h.run_frames_until_idle(*app, 6);
  const auto recoloured = stored().piano_guides.begin()->second;
  EXPECT_EQ(unsigned(recoloured.color[0]), (rgb >> 16) & 0xFF);
  EXPECT_EQ(unsigned(recoloured.color[1]), (rgb >> 8) & 0xFF);
  EXPECT_EQ(unsigned(recoloured.color[2]), rgb & 0xFF);
  EXPECT_EQ(app->history->config.last_piano_guide_color, recoloured.color);
  EXPECT_EQ(recoloured.style, placed.style);
  h.click({half_pedal->rect.center().x, half_pedal->rect.center().y});
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(stored().piano_guides.begin()->second.style.half_pedal, !placed.style.half_pedal);
  EXPECT_EQ(stored().piano_guides.begin()->second.style.dashed, placed.style.dashed);

  // Undone, the line has its old flag again while the tool keeps the new one: with nothing
  // selected the badge names the tool's style, as the strip beside it does.
  platform::shell::Modifiers undo_chord;
  undo_chord.ctrl = undo_chord.command = true;
  h.tap_key(sh::Key::Z, undo_chord);
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(stored().piano_guides.begin()->second.style.half_pedal, placed.style.half_pedal);
  ASSERT_EQ(app->tool_styles->piano_guide_style.half_pedal, !placed.style.half_pedal);
  const std::string tool_badge = std::string("_/\\_ Pedal Line \u00b7 ") +
                                 app->tool_styles->piano_guide_style.badge(shared::piano_guide::PianoGuideKind::PedalLine);
  bool badge = false;
  for (const ui::toolbar::TracedItem& t : traced_row()) badge |= t.label == tool_badge;
  EXPECT_TRUE(badge) << tool_badge;
}

// The keyboard row over the diagram in hand: the labels, octaves and hand segments arm the tool,
// save their settings and rewrite the selected diagram at once; "Edit Keys ⏷" opens the keys over
// it, and while they are open the segment is marked and a change reaches the editor's working copy,
// which the keys write as they close; with no diagram in hand the segment cannot be pressed.
TEST_F(AppRowsTest, TheKeyboardRowRewritesTheDiagramInHandOrTheEditorsCopy) {
  namespace pk = shared::piano_keyboard;
  frame_testing::drop_selection(*app);
  pick(ToolType::PianoKeyboardDiagram);
  h.click(on_page(*app, 0, 0.2f, 0.3f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(stored().piano_keyboards.size(), 1u);
  const pk::PianoKeyboardData placed = stored().piano_keyboards.begin()->second;
  ASSERT_EQ(frame_testing::selected_id(*app), std::optional<std::string>(placed.id));
  ASSERT_EQ(placed.labels, pk::KeyLabels::Fingers);
  ASSERT_EQ(placed.hand, pk::KeyboardHand::Right);
  auto traced = [](const std::vector<ui::toolbar::TracedItem>& items,
                   std::string_view label) -> std::optional<ui::toolbar::TracedItem> {
    for (const auto& t : items)
      if (t.label == label) return t;
    return std::nullopt;
  };
  auto press = [&](std::string_view label) {
    const auto items = traced_row();
    const auto t = traced(items, label);
    if (!t) return false;
    h.move_pointer({t->rect.center().x, t->rect.center().y});
    h.run_frame(*app);
    h.click({t->rect.center().x, t->rect.center().y});
    h.run_frames_until_idle(*app, 6);
    return true;
  };
  const history::HistoryConfig& saved = app->history->config;
  const std::uint8_t other_octaves = placed.octaves == 3 ? 2 : 3;
  struct Case {
    std::string segment, after;
    std::function<void(const pk::PianoKeyboardData&)> check;
  };
  const Case cases[] = {
      {"1\u20135", "C D E",
       [&](const pk::PianoKeyboardData& d) {
         EXPECT_EQ(d.labels, pk::KeyLabels::Pitches);
         EXPECT_EQ(saved.last_piano_keyboard_labels, pk::KeyLabels::Pitches);
         EXPECT_EQ(app->tool_styles->piano_keyboard_labels, pk::KeyLabels::Pitches);
       }},
      {fmt::format("{} oct", placed.octaves), fmt::format("{} oct", other_octaves),
       [&](const pk::PianoKeyboardData& d) {
         EXPECT_EQ(d.octaves, other_octaves);
         EXPECT_EQ(saved.last_piano_keyboard_octaves, other_octaves);
       }},
      {"RH", "LH",
       [&](const pk::PianoKeyboardData& d) {
         EXPECT_EQ(d.hand, pk::KeyboardHand::Left);
         EXPECT_EQ(saved.last_piano_keyboard_hand, pk::KeyboardHand::Left);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.segment);
    ASSERT_TRUE(press(c.segment)) << "the row shows " << c.segment;
    ASSERT_EQ(stored().piano_keyboards.size(), 1u);
    c.check(stored().piano_keyboards.begin()->second);
    EXPECT_TRUE(traced(traced_row(), c.after)) << "the segment now reads " << c.after;
  }
  const pk::PianoKeyboardData rewritten = stored().piano_keyboards.begin()->second;

  // The keys opened over the selected diagram: the segment is marked, the row edits the copy only.
  const auto closed = traced(traced_row(), "Edit Keys \u23f7");
  ASSERT_TRUE(closed);
  EXPECT_FALSE(closed->selected);
  ASSERT_TRUE(press("Edit Keys \u23f7"));
  const auto& editor = frame_testing::instruments_of(*app).dials.keyboard.editor;
  ASSERT_TRUE(editor.has_value()) << "the keys are open over the diagram";
  EXPECT_EQ(editor->id, placed.id);
  const auto open = traced(traced_row(), "Edit Keys \u23f7");
  ASSERT_TRUE(open);
  EXPECT_TRUE(open->selected);
  // A click on the row is a click outside the keys: the change goes into the working copy, and the
  // keys, closing, write that copy (had the row written the stored diagram, the unchanged copy
  // would have been written over it).
  ASSERT_TRUE(press("LH"));
  EXPECT_FALSE(editor.has_value()) << "a click outside the keys closes them";
  EXPECT_EQ(saved.last_piano_keyboard_hand, pk::KeyboardHand::Right);
  pk::PianoKeyboardData expected = rewritten;
  expected.hand = pk::KeyboardHand::Right;
  EXPECT_EQ(stored().piano_keyboards.begin()->second, expected);

  // After a change of tool nothing is in hand: the segment is there but cannot be pressed.
  pick(ToolType::Pen);
  frame_testing::drop_selection(*app);
  pick(ToolType::PianoKeyboardDiagram);
  const auto none = traced(traced_row(), "Edit Keys \u23f7");
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->selected);
  ASSERT_TRUE(press("Edit Keys \u23f7"));
  EXPECT_FALSE(editor.has_value()) << "no diagram to edit";
}

// Each bowed-string tool's row opens with the badge that names it, before its controls.
// A stored audition speed out of the player's range is shown as the player takes it.
TEST_F(AppRowsTest, TheAuditionRowShowsAStoredSpeedAsThePlayerTakesIt) {
  app->history->config.audition_speed = 9.0f;
  frame_testing::drop_selection(*app);
  pick(ToolType::PassageAudition);
  ui::toolbar::set_trace(true);
  ui::toolbar::trace().clear();
  h.run_frame(*app);
  EXPECT_TRUE(ui::toolbar::traced("3.0x \u23f7")) << "clamped to 3.0x";
  EXPECT_FALSE(ui::toolbar::traced("9.0x \u23f7"));
  ui::toolbar::set_trace(false);
}

// The audition row's experimental badge is recorded in the chrome's register where it is painted.
TEST_F(AppRowsTest, TheAuditionBadgeIsRecordedInTheChromeRegister) {
  frame_testing::drop_selection(*app);
  pick(ToolType::PassageAudition);
  ui::toolbar::set_trace(true);
  ui::toolbar::trace().clear();
  h.run_frame(*app);
  const ui::toolbar::TracedItem* painted = ui::toolbar::traced("audition_badge");
  const std::optional<theme::Rect> noted = ui::chrome::rect_of(ImGui::GetCurrentContext(), "audition_badge");
  ui::toolbar::set_trace(false);
  ASSERT_NE(painted, nullptr);
  ASSERT_TRUE(noted.has_value());
  EXPECT_FLOAT_EQ(noted->min.x, painted->rect.min.x);
  EXPECT_FLOAT_EQ(noted->min.y, painted->rect.min.y);
  EXPECT_FLOAT_EQ(noted->max.x, painted->rect.max.x);
  EXPECT_FLOAT_EQ(noted->height(), 18.0f);
}

TEST_F(AppRowsTest, TheViolinRowsOpenWithTheirBadges) {
  const struct {
    ToolType tool;
    const char* badge;
  } rows[] = {
      {ToolType::ShiftGuide, "\u2197 Shift Guide"},
      {ToolType::BowDivisionRuler, "\U0001f4cf Bow Division"},
      {ToolType::BowStamp, "\U0001d1aa Bow"},
      {ToolType::ViolinPositionStamp, "III\u00aa Pos"},
      {ToolType::ViolinStringStamp, "II String"},
      {ToolType::ViolinArticulationStamp, "+ Artic"},
      {ToolType::ViolinHarmonic, "\u25ca Harmonics"},
      {ToolType::ViolinFingerboardDiagram, "\U0001f3bb Fingerboard"},
  };
  ui::toolbar::set_trace(true);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.badge);
    frame_testing::drop_selection(*app);
    pick(r.tool);
    ui::toolbar::trace().clear();
    h.run_frame(*app);
    const auto& drawn = ui::toolbar::trace();
    const auto at = std::find_if(drawn.begin(), drawn.end(), [&](const auto& t) { return t.label == r.badge; });
    ASSERT_NE(at, drawn.end()) << "the row draws its badge";
    EXPECT_TRUE(std::all_of(drawn.begin(), at, [&](const auto& t) { return t.rect.min.x <= at->rect.min.x; }))
        << "nothing of the row stands before the badge";
  }
  ui::toolbar::set_trace(false);
}

// Each piano tool's row opens with its badge: the tool's icon and name, then what the row shows
// (the guide's style, the stamp's symbol, the mark's label). Turning on the half pedal renames the
// pedal line's badge in the next frame.
TEST_F(AppRowsTest, ThePianoRowsOpenWithBadgesNamingWhatTheyShow) {
  const struct {
    ToolType tool;
    const char* badge;
  } rows[] = {
      {ToolType::PianoPedalLine, "_/\\_ Pedal Line \u00b7 Ped."},
      {ToolType::PianoFingeringStamp, "5 Fingering \u00b7 1"},
      {ToolType::PianoPedalStamp, "Ped. Pedal \u00b7 Ped."},
      {ToolType::PianoTouchStamp, "\u2b07 Touch \u00b7 Drop"},
  };
  ui::toolbar::set_trace(true);
  auto badge_drawn = [&](std::string_view badge) {
    ui::toolbar::trace().clear();
    h.run_frame(*app);
    const auto& drawn = ui::toolbar::trace();
    const auto at = std::find_if(drawn.begin(), drawn.end(), [&](const auto& t) { return t.label == badge; });
    return at != drawn.end() &&
           std::all_of(drawn.begin(), at, [&](const auto& t) { return t.rect.min.x <= at->rect.min.x; });
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.badge);
    frame_testing::drop_selection(*app);
    pick(r.tool);
    EXPECT_TRUE(badge_drawn(r.badge)) << "the row opens with its badge";
  }
  pick(ToolType::PianoPedalLine);
  h.run_frame(*app);
  ASSERT_TRUE(click_control(h, *app, "\u00bd Half pedal"));
  EXPECT_TRUE(badge_drawn("_/\\_ Pedal Line \u00b7 Ped. \u00bd"));
  ASSERT_TRUE(click_control(h, *app, "\u00bd Half pedal"));
  EXPECT_TRUE(badge_drawn("_/\\_ Pedal Line \u00b7 Ped."));
  ui::toolbar::set_trace(false);
}

// The chord builder opens from the row's chord button on the armed chord, and from a click on a
// stamp with the chords tool on that stamp; its chips and its typed text arm the chord at once
// and rewrite the stamp it edits, text that does not read arms nothing, and "Done" closes it.
TEST_F(AppRowsTest, TheChordBuilderArmsWhatItsChipsAndTypedTextMake) {
  namespace cs = shared::chord_symbol;
  auto chord_of = [](const std::string& text) { return std::get<cs::Chord>(cs::parse::parse(text)); };
  auto open = [&] { return frame_testing::instruments_of(*app).chords.editor_open; };
  auto button = [](const std::string& l) { return l.size() > 4 && l.substr(l.size() - 4) == " \u23f7"; };
  pick(ToolType::Chords);
  ui::toolbar::set_trace(true);
  // The row's button opens the builder on the armed chord and closes it again.
  frame_testing::drop_selection(*app);
  h.run_frame(*app);
  ASSERT_TRUE(click_control(h, *app, button));
  EXPECT_TRUE(open());
  h.run_frame(*app);
  const auto& drawn = ui::toolbar::trace();
  EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const auto& t) { return t.label == "Phrygian dominant"; }))
      << "the builder's rows are drawn";
  ASSERT_TRUE(click_control(h, *app, button));
  EXPECT_FALSE(open());

  // A stamp laid, then clicked again: the builder opens on it.
  const sh::Vec2 at = on_page(*app, 0, 0.4f, 0.6f);
  h.click(at);
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(stored().chord_stamps.size(), 1u);
  const std::string id = stored().chord_stamps.begin()->first;
  frame_testing::drop_selection(*app);
  h.click(at);
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(open());
  EXPECT_EQ(frame_testing::instruments_of(*app).chords.edited, id);

  // A chip: the chord's kind, armed, saved and written into the stamp.
  // The row with a stamp in hand runs onto a second line in a narrow window, and the card under
  // it settles there a frame later.
  h.run_frame(*app);
  h.run_frame(*app);
  // The armed chord's settings are saved in the click's frame.
  ASSERT_TRUE(click_control(h, *app, "m7"));
  const auto written = history::testing::on_disk(app->history->path);
  ASSERT_TRUE(written);
  EXPECT_EQ(written->last_chord.kind, cs::ChordKind::Minor7) << "saved at once";
  EXPECT_EQ(stored().chord_stamps.at(id).chord.kind, cs::ChordKind::Minor7);
  EXPECT_EQ(app->tool_styles->chord.kind, cs::ChordKind::Minor7);
  EXPECT_EQ(app->history->config.last_chord.kind, cs::ChordKind::Minor7);

  // Typed text: read when Enter ends the field; text that does not read arms nothing.
  auto type = [&](const std::string& text) {
    const sh::DrawnItem* field = nullptr;
    for (const sh::DrawnItem& item : h.last_items())
      if (item.full_label == "##chord_text") field = &item;
    ASSERT_NE(field, nullptr);
    frame_testing::type_into(h, *app, *field, text);
  };
  // The field sets its text at 12 points: one 12-point line and its 2-point margins high.
  for (const sh::DrawnItem& item : h.last_items())
    if (item.full_label == "##chord_text") {
      EXPECT_NEAR(item.rect.max_y - item.rect.min_y, 12 + 2 * 2, 0.5f);
      EXPECT_NEAR(item.rect.max_x - item.rect.min_x, 160, 0.5f);
    }
  type("G7/B");
  EXPECT_EQ(app->tool_styles->chord, chord_of("G7/B"));
  EXPECT_EQ(stored().chord_stamps.at(id).chord, chord_of("G7/B"));
  type("H7");
  EXPECT_EQ(app->tool_styles->chord, chord_of("G7/B")) << "H is no root";
  // The field holds a text of any length: one that runs past 63 bytes is read whole.
  type(std::string(70, ' ') + "Cmaj7/G");
  EXPECT_EQ(app->tool_styles->chord, chord_of("Cmaj7/G"));

  // "Done" closes it, and forgets the stamp it edited; the armed chord stays.
  h.run_frame(*app);
  ASSERT_TRUE(click_control(h, *app, "Done"));
  EXPECT_FALSE(open());
  EXPECT_FALSE(frame_testing::instruments_of(*app).chords.edited.has_value());
  EXPECT_EQ(app->tool_styles->chord, chord_of("Cmaj7/G"));
  ui::toolbar::set_trace(false);
}

// A selected chord stamp shows its own look in the row, and a look picked there arms the stamp's
// chord and the look it shows with the pick; the tool alone shows what is armed.
TEST_F(AppRowsTest, TheChordsRowShowsTheSelectedStampsOwnLook) {
  namespace cs = shared::chord_symbol;
  pick(ToolType::Chords);
  app->tool_styles->chord = std::get<cs::Chord>(cs::parse::parse("Dm7"));
  app->tool_styles->chord_size = 20;
  app->tool_styles->chord_color = {0xC4, 0x28, 0x28, 255};
  h.click(on_page(*app, 0, 0.4f, 0.6f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(stored().chord_stamps.size(), 1u);
  const std::string id = stored().chord_stamps.begin()->first;
  // Armed now: another chord, the large size, green.
  app->tool_styles->chord = std::get<cs::Chord>(cs::parse::parse("G7"));
  app->tool_styles->chord_size = 30;
  app->tool_styles->chord_color = {0x1B, 0x8A, 0x3A, 255};
  frame_testing::drop_selection(*app);
  app->board->tools->selection = tools::SelectedItem{tools::selected::ChordStamp{id}};
  ui::toolbar::set_trace(true);
  ui::toolbar::trace().clear();
  h.run_frame(*app);
  auto selected = [](std::string_view label) {
    const ui::toolbar::TracedItem* t = ui::toolbar::traced(label);
    return t && t->selected;
  };
  EXPECT_TRUE(ui::toolbar::traced("Dm7 \u23f7")) << "the stamp's chord on the builder button";
  EXPECT_TRUE(selected("M")) << "the stamp's size";
  EXPECT_FALSE(selected("L"));
  EXPECT_TRUE(selected("swatchc42828")) << "the stamp's colour";
  ASSERT_TRUE(click_control(h, *app, "\u0394" "7"));
  ui::toolbar::set_trace(false);
  EXPECT_EQ(app->tool_styles->chord_style, cs::NotationStyle::Symbolic);
  EXPECT_EQ(app->tool_styles->chord, std::get<cs::Chord>(cs::parse::parse("Dm7"))) << "the stamp's chord is armed";
  EXPECT_FLOAT_EQ(app->tool_styles->chord_size, 20);
  EXPECT_EQ(app->tool_styles->chord_color, (tools::Rgba{0xC4, 0x28, 0x28, 255}));
  const auto stamp = stored().chord_stamps.at(id);
  EXPECT_EQ(stamp.style, cs::NotationStyle::Symbolic);
  EXPECT_FLOAT_EQ(stamp.size, 20) << "the stamp keeps its size";
  EXPECT_EQ(stamp.chord, std::get<cs::Chord>(cs::parse::parse("Dm7")));
}

// Checks that every traced control sits on the middle of its line (within half a point) and that
// each separator spans its line: at least as high as the line's tallest traced control and one
// 20-point control (a slider is traced by its track, a chip not at all: the callers check the
// exact height). The lines are the runs of controls whose spans overlap, in the order drawn.
// Returns the separators checked.
std::vector<ui::toolbar::TracedItem> expect_centred_lines(const std::vector<ui::toolbar::TracedItem>& items) {
  struct Line {
    float top, bottom;
    std::vector<ui::toolbar::TracedItem> items;
  };
  std::vector<Line> lines;
  for (const auto& t : items) {
    if (lines.empty() || t.rect.min.y >= lines.back().bottom || t.rect.max.y <= lines.back().top)
      lines.push_back({t.rect.min.y, t.rect.max.y, {}});
    Line& l = lines.back();
    l.top = std::min(l.top, t.rect.min.y);
    l.bottom = std::max(l.bottom, t.rect.max.y);
    l.items.push_back(t);
  }
  std::vector<ui::toolbar::TracedItem> separators;
  for (const Line& l : lines) {
    float tallest = 0;
    for (const auto& t : l.items)
      if (t.label != "separator") tallest = std::max(tallest, t.rect.height());
    const float middle = (l.top + l.bottom) / 2;
    for (const auto& t : l.items) {
      EXPECT_NEAR(t.rect.center().y, middle, 0.5f) << t.label;
      if (t.label != "separator") continue;
      separators.push_back(t);
      EXPECT_GE(t.rect.height(), std::max(tallest, 20.0f) - 0.5f) << "a separator spans its line";
    }
  }
  return separators;
}

// The options bar's controls as the frame after next draws them: by then every line's height is
// the one its tallest control asked for in the frame before.
std::vector<ui::toolbar::TracedItem> settled_bar(sh::Harness& h, PdfViewerApp& app) {
  ui::toolbar::set_trace(true);
  h.run_frame(app);
  ui::toolbar::trace().clear();
  h.run_frame(app);
  std::vector<ui::toolbar::TracedItem> items = ui::toolbar::trace();
  ui::toolbar::set_trace(false);
  return items;
}

// Every control of the chords row sits on the middle of its line, and the separators span the
// line: as high as its tallest control, the badge, and never less than one 20-point control.
TEST_F(AppRowsTest, TheChordsRowsControlsAreCentredOnTheirLine) {
  pick(ToolType::Chords);
  h.click(on_page(*app, 0, 0.4f, 0.6f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(stored().chord_stamps.size(), 1u);
  frame_testing::drop_selection(*app);
  app->board->tools->selection = tools::SelectedItem{tools::selected::ChordStamp{stored().chord_stamps.begin()->first}};
  const std::vector<ui::toolbar::TracedItem> items = settled_bar(h, *app);
  for (const char* label : {"C\u2077 Chords", "Maj", "maj7", "M", "swatch3a3a3c", "\u25b6 Play"})
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [&](const auto& t) { return t.label == label; })) << label;
  const auto separators = expect_centred_lines(items);
  EXPECT_GE(separators.size(), 4u) << "after the badge, the quick chords, the sizes and the swatches";
  // A segment is its 11-point label with the theme's button margins (8) above and below.
  const float segment = theme::measure_text("M", 11).y + 16;
  for (const auto& s : separators) EXPECT_FLOAT_EQ(s.rect.height(), segment) << "one segment high";
}

// Rows whose lines are taller than a 20-point control: a slider (22 points), a segment (its label
// and the theme's button margins) beside a slider, the barre chips and the voice filter chips (34).
// The controls drawn before the tallest one (the "Color" caption, the swatches) centre on it too.
TEST_F(AppRowsTest, ARowsControlsCentreOnItsTallestControl) {
  struct Case {
    ToolType tool;
    const char* before;  // a control drawn before the line's tallest
    float line;          // the line's height
  };
  const float segment = theme::measure_text("M", 11).y + 16;
  const Case cases[] = {{ToolType::Pen, "Color", 22},
                        {ToolType::Barre, "Color", 34},
                        {ToolType::VoiceHighlighter, "Melody", 34},
                        {ToolType::MetricRuler, "Color", std::max(22.0f, segment)}};
  // The metronome key beside the rail's top in this short window would push the bar right and
  // wrap its lines: hidden, the bar has the width the cases are measured for.
  app->history->config.show_metronome = false;
  h.run_frame(*app);
  for (const Case& c : cases) {
    SCOPED_TRACE(tools::tool_name(c.tool));
    pick(c.tool);
    h.run_frame(*app);
    const std::vector<ui::toolbar::TracedItem> items = settled_bar(h, *app);
    const auto it = std::find_if(items.begin(), items.end(), [&](const auto& t) { return t.label == c.before; });
    ASSERT_NE(it, items.end()) << c.before;
    const auto separators = expect_centred_lines(items);
    ASSERT_GE(separators.size(), 1u);
    EXPECT_FLOAT_EQ(separators.front().rect.height(), c.line) << "the first line's separator";
  }
}

// With a chord stamp in hand that the document no longer holds (a peer erased it), the row's
// builder button opens nothing: not the builder on the armed chord in its place.
TEST_F(AppRowsTest, TheBuilderButtonOpensNothingForAStampTheDocumentNoLongerHolds) {
  auto open = [&] { return frame_testing::instruments_of(*app).chords.editor_open; };
  auto button = [](const std::string& l) { return l.size() > 4 && l.substr(l.size() - 4) == " \u23f7"; };
  pick(ToolType::Chords);
  ui::toolbar::set_trace(true);
  const sh::Vec2 at = on_page(*app, 0, 0.4f, 0.6f);
  h.click(at);
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(stored().chord_stamps.size(), 1u);
  const std::string id = stored().chord_stamps.begin()->first;
  ASSERT_FALSE(open());
  {
    auto map = app->annotations->doc->get_or_insert_map(tools::kinds::chord.map);
    auto txn = app->annotations->doc->transact_mut();
    ASSERT_TRUE(txn);
    ASSERT_TRUE(map.remove(*txn, id));
  }
  h.run_frame(*app);
  ASSERT_TRUE(click_control(h, *app, button));
  EXPECT_FALSE(open()) << "no builder on the armed chord";
  h.run_frame(*app);
  EXPECT_FALSE(open());
  ui::toolbar::set_trace(false);
}

// The builder opened on a stamp arms the stamp's chord without writing the settings; a change of
// tool lets the stamp go, so the row's picks afterwards change only what is armed.
TEST_F(AppRowsTest, TheChordBuildersStampIsLetGoWhenTheToolChanges) {
  namespace cs = shared::chord_symbol;
  auto button = [](const std::string& l) { return l.size() > 4 && l.substr(l.size() - 4) == " \u23f7"; };
  pick(ToolType::Chords);
  app->tool_styles->chord = std::get<cs::Chord>(cs::parse::parse("Dm7"));
  h.click(on_page(*app, 0, 0.4f, 0.6f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(stored().chord_stamps.size(), 1u);
  const std::string id = stored().chord_stamps.begin()->first;
  const cs::Chord saved = std::get<cs::Chord>(cs::parse::parse("G7"));
  app->history->config.last_chord = saved;
  app->tool_styles->chord = saved;
  frame_testing::drop_selection(*app);
  app->board->tools->selection = tools::SelectedItem{tools::selected::ChordStamp{id}};
  ui::toolbar::set_trace(true);
  h.run_frame(*app);
  ASSERT_TRUE(click_control(h, *app, button));
  const InstrumentTools& it = frame_testing::instruments_of(*app);
  ASSERT_TRUE(it.chords.editor_open);
  EXPECT_EQ(it.chords.edited, id);
  EXPECT_EQ(app->tool_styles->chord, std::get<cs::Chord>(cs::parse::parse("Dm7"))) << "the stamp's chord is armed";
  EXPECT_EQ(app->history->config.last_chord, saved) << "opening the builder saves nothing";

  frame_testing::drop_selection(*app);
  pick(ToolType::Pen);
  pick(ToolType::Chords);
  EXPECT_FALSE(it.chords.edited.has_value());
  h.run_frame(*app);
  ASSERT_TRUE(click_control(h, *app, "Maj"));
  EXPECT_EQ(app->tool_styles->chord, cs::apply(cs::QuickChord::MajorTriad, std::get<cs::Chord>(cs::parse::parse("Dm7"))));
  EXPECT_EQ(stored().chord_stamps.at(id).chord, std::get<cs::Chord>(cs::parse::parse("Dm7"))) << "the stamp is let go";
  ui::toolbar::set_trace(false);
}

// Choosing Custom for the laid ruler opens the rhythm editor beside it: a value that fits goes on
// the chosen rail, "Remove last" takes it back (and is disabled on an empty rail), and "Done"
// closes the editor until Custom is chosen again.
// The selected ruler's row takes "Custom" through the tool's arming: the ruler gets an empty
// rhythm of its own, and the switch is the tool's from then on.
TEST_F(AppRowsTest, TheSelectedRulersCustomSwitchGoesThroughTheToolsArming) {
  pick(ToolType::MetricRuler);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.6f), on_page(*app, 0, 0.7f, 0.6f), 10);
  ASSERT_EQ(stored().metric_rulers.size(), 1u);
  const std::string id = stored().metric_rulers.begin()->first;
  ASSERT_EQ(stored().metric_ruler_rhythms.count(id), 0u);
  pick(ToolType::Mover);
  app->board->tools->selection = tools::SelectedItem{tools::selected::MetricRuler{id}};
  ui::toolbar::set_trace(true);
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(click_control(h, *app, [](const std::string& l) { return l.rfind("Poly off", 0) == 0; }));
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(click_control(h, *app, "Custom"));
  EXPECT_EQ(stored().metric_ruler_rhythms.count(id), 1u) << "the selected ruler carries a rhythm";
  EXPECT_TRUE(app->board->tools->instruments->ruler_arming.custom) << "the edit is the tool's arming";
  ui::toolbar::set_trace(false);
}

// A size pick restyles the selected chord stamp; one that leaves the stamp as it is stores nothing,
// and what the room gets of it brings no change.
TEST_F(AppRowsTest, TheRoomHearsOfAChordRestyleOnlyWhenItChangedTheStamp) {
  const auto was = app->mode;
  pick(ToolType::Chords);
  h.click(on_page(*app, 0, 0.4f, 0.6f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(stored().chord_stamps.size(), 1u);
  const std::string id = stored().chord_stamps.begin()->first;
  frame_testing::drop_selection(*app);
  app->board->tools->selection = tools::SelectedItem{tools::selected::ChordStamp{id}};
  ui::toolbar::set_trace(true);
  h.run_frames_until_idle(*app, 4);
  const float before = stored().chord_stamps.at(id).size;
  ASSERT_TRUE(click_control(h, *app, before < 30 ? "L" : "S"));
  const float after = stored().chord_stamps.at(id).size;
  EXPECT_NE(after, before) << "the selected stamp takes the size";
  room_testing::HostedRoom room(*app, "ROWS01");
  h.run_frames_until_idle(*app, 4);
  room.taken();
  const auto held = room.peer.state_vector().clocks;
  const auto own = app->annotations->doc->state_vector().clocks;
  ASSERT_TRUE(click_control(h, *app, before < 30 ? "L" : "S"));
  EXPECT_EQ(stored().chord_stamps.at(id).size, after);
  EXPECT_EQ(app->annotations->doc->state_vector().clocks, own) << "nothing stored";
  // The pick found its stamp: the frame still counts the document as changed and sends.
  EXPECT_GE(room.taken(), 1);
  EXPECT_EQ(room.peer.state_vector().clocks, held) << "nothing new reaches the room";
  ui::toolbar::set_trace(false);
  app->mode = was;
}

// The selected ruler's row shows whether that ruler carries a custom rhythm, whatever the tool
// is armed with; an edit there keeps the ruler's rhythm rather than the tool's switch.
TEST_F(AppRowsTest, TheSelectedRulersRowShowsItsOwnCustomRhythm) {
  pick(ToolType::MetricRuler);
  app->board->tools->instruments->ruler_arming.custom = true;
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.6f), on_page(*app, 0, 0.7f, 0.6f), 10);
  ASSERT_EQ(stored().metric_rulers.size(), 1u);
  const std::string id = stored().metric_rulers.begin()->first;
  ASSERT_EQ(stored().metric_ruler_rhythms.count(id), 1u) << "placed with a custom rhythm";
  app->board->tools->instruments->ruler_arming.custom = false;
  pick(ToolType::Mover);
  app->board->tools->selection = tools::SelectedItem{tools::selected::MetricRuler{id}};
  ui::toolbar::set_trace(true);
  auto labels = [&] {
    ui::toolbar::trace().clear();
    h.run_frame(*app);
    std::vector<std::string> out;
    for (const auto& t : ui::toolbar::trace()) out.push_back(t.label);
    return out;
  };
  h.run_frames_until_idle(*app, 4);
  const auto shown = labels();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Custom \u23f7"), shown.end()) << "the ruler's own rhythm";
  EXPECT_EQ(std::find(shown.begin(), shown.end(), "Poly off \u23f7"), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "T+B"), shown.end()) << "two rails, so the rail-mix key";
  ASSERT_TRUE(click_control(h, *app, "1 & 2 &"));
  EXPECT_TRUE(stored().metric_rulers.at(id).config.show_labels) << "the edit reached the ruler";
  EXPECT_EQ(stored().metric_ruler_rhythms.count(id), 1u) << "and kept its rhythm";
  ui::toolbar::set_trace(false);
}

TEST_F(AppRowsTest, CustomRhythmOpensTheRulersRhythmEditorWhoseValuesGoOnItsRail) {
  pick(ToolType::MetricRuler);
  // Low on the page, so that the editor standing above the ruler has the room it takes.
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.8f), on_page(*app, 0, 0.7f, 0.8f), 10);
  ASSERT_EQ(stored().metric_rulers.size(), 1u);
  const std::string id = stored().metric_rulers.begin()->first;
  ui::toolbar::set_trace(true);
  // The items of one frame, freshly drawn.
  auto frame_items = [&] {
    ui::toolbar::trace().clear();
    h.run_frame(*app);
    return ui::toolbar::trace();
  };
  auto shown = [&](const std::string& label) {
    const auto items = frame_items();
    return std::find_if(items.begin(), items.end(), [&](const auto& t) { return t.label == label; }) != items.end();
  };
  EXPECT_FALSE(shown("Remove last")) << "no editor before Custom";
  h.run_frame(*app);
  ASSERT_TRUE(click_control(h, *app, [](const std::string& l) { return l.rfind("Poly off", 0) == 0; }));
  ASSERT_TRUE(click_control(h, *app, "Custom"));
  ASSERT_EQ(stored().metric_ruler_rhythms.count(id), 1u) << "the ruler carries a rhythm of its own";
  const auto top = [&] { return stored().metric_ruler_rhythms.at(id).notes.size(); };
  ASSERT_EQ(top(), 0u);
  {
    const auto items = frame_items();
    const auto remove =
        std::find_if(items.begin(), items.end(), [](const auto& t) { return t.label == "Remove last"; });
    ASSERT_NE(remove, items.end()) << "the editor is open";
    EXPECT_FALSE(remove->selected) << "nothing to take back on an empty rail";
  }
  // The first value the palette enables, after the editor's own controls.
  std::string value;
  {
    const auto items = frame_items();
    auto at = std::find_if(items.begin(), items.end(), [](const auto& t) { return t.label == "Clear"; });
    ASSERT_NE(at, items.end());
    at = std::find_if(at + 1, items.end(), [](const auto& t) { return t.selected; });
    ASSERT_NE(at, items.end());
    value = at->label;
  }
  ASSERT_TRUE(click_control(h, *app, value));
  EXPECT_EQ(top(), 1u) << value << " went on the top rail";
  h.run_frame(*app);
  ASSERT_TRUE(click_control(h, *app, "Remove last"));
  EXPECT_EQ(top(), 0u);
  // The rail is one of the editor's two state bytes, kept in the GUI's memory under the editor's
  // own id: Bottom chosen stays chosen in the frames after and through a close and a reopening.
  namespace re = ui::metric_ruler_rhythm_editor;
  const auto choices = [&] {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(h.imgui());
    const re::EditorChoices kept = re::editor_choices();
    ImGui::SetCurrentContext(previous);
    return kept;
  };
  EXPECT_EQ(choices(), re::EditorChoices{}) << "the top rail and notes at first";
  ASSERT_TRUE(click_control(h, *app, "Bottom"));
  h.run_frame(*app);
  const re::EditorChoices bottom{shared::metric_ruler::Rail::Bottom, false};
  EXPECT_EQ(choices(), bottom);
  h.run_frame(*app);
  EXPECT_EQ(choices(), bottom);
  ASSERT_TRUE(click_control(h, *app, "Done"));
  EXPECT_FALSE(shown("Remove last")) << "closed by Done";
  EXPECT_EQ(choices(), bottom) << "kept while the editor is closed";
  EXPECT_EQ(stored().metric_ruler_rhythms.count(id), 1u) << "closing keeps the rhythm";
  ui::toolbar::set_trace(false);
}

class AppRowsPagesTest : public instrument_testing::InstrumentApp {
 protected:
  AppRowsPagesTest() : InstrumentApp(rows_harness(), 3) {}
  sidecar::SidecarState stored() const { return sidecar::from_doc(*app->annotations->doc); }
};

// The rhythm editor stands by its ruler while the ruler is on screen, at the very place it is
// painted; with its page scrolled away, the ruler off the screen, the editor is not shown, and
// it comes back with the ruler.
TEST_F(AppRowsPagesTest, TheRhythmEditorStandsByItsRulerWhileTheRulerIsOnScreen) {
  pick(ToolType::MetricRuler);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.8f), on_page(*app, 0, 0.7f, 0.8f), 10);
  ASSERT_EQ(stored().metric_rulers.size(), 1u);
  const std::string id = stored().metric_rulers.begin()->first;
  ui::toolbar::set_trace(true);
  h.run_frame(*app);
  ASSERT_TRUE(click_control(h, *app, [](const std::string& l) { return l.rfind("Poly off", 0) == 0; }));
  ASSERT_TRUE(click_control(h, *app, "Custom"));
  ASSERT_EQ(stored().metric_ruler_rhythms.count(id), 1u);
  auto editor_shown = [&] {
    ui::toolbar::trace().clear();
    h.run_frame(*app);
    const auto& items = ui::toolbar::trace();
    return std::any_of(items.begin(), items.end(), [](const auto& t) { return t.label == "Remove last"; });
  };
  ASSERT_TRUE(editor_shown());
  // The anchor is where the ruler was painted: from its left end to its right end on its page.
  const auto painted = canvas::rhythm_anchor(h.imgui());
  ASSERT_TRUE(painted) << "the painting left the editor its anchor";
  const sh::Vec2 left = on_page(*app, 0, 0.2f, 0.8f), right = on_page(*app, 0, 0.7f, 0.8f);
  EXPECT_TRUE(painted->min.x <= left.x + 2 && painted->max.x >= right.x - 2) << "both ends inside";
  EXPECT_LT(painted->width(), right.x - left.x + 40) << "and little more than the ruler";
  EXPECT_TRUE(painted->max.y >= left.y - 40 && painted->min.y <= left.y + 40) << "at the ruler's height";

  client::frame::commands::ask_page(*app->commands, {2, client::frame::commands::PageMove::Jump});
  h.run_frames_until_idle(*app, 6);
  EXPECT_LT(app->board->drawn.page_rects.at(0).max.y, 0.0f) << "the ruler went up with its page";
  EXPECT_FALSE(editor_shown()) << "no editor for a ruler off the screen";
  EXPECT_FALSE(canvas::rhythm_anchor(h.imgui())) << "nor an anchor: the ruler's page was not painted";
  client::frame::commands::ask_page(*app->commands, {0, client::frame::commands::PageMove::Jump});
  h.run_frames_until_idle(*app, 6);
  EXPECT_TRUE(editor_shown()) << "the editor is back with its ruler";
  ui::toolbar::set_trace(false);
}

// With the editor open on a ruler of eight eighths, the status line counts what is left, a click
// between two of them on the ruler joins or splits their beam (and places no second ruler), and
// the Mover takes the ruler by its body.
TEST_F(AppRowsTest, ClicksBetweenTheEditedRulersNotesJoinAndSplitTheirBeams) {
  namespace mr = shared::metric_ruler;
  pick(ToolType::MetricRuler);
  drag_in_frames(h, *app, on_page(*app, 0, 0.35f, 0.6f), on_page(*app, 0, 0.9f, 0.6f), 10);
  ASSERT_EQ(stored().metric_rulers.size(), 1u);
  const std::string id = stored().metric_rulers.begin()->first;
  ui::toolbar::set_trace(true);
  auto shown = [&](const std::string& label) {
    ui::toolbar::trace().clear();
    h.run_frame(*app);
    const auto& items = ui::toolbar::trace();
    return std::any_of(items.begin(), items.end(), [&](const auto& t) { return t.label == label; });
  };
  h.run_frame(*app);
  ASSERT_TRUE(click_control(h, *app, [](const std::string& l) { return l.rfind("Poly off", 0) == 0; }));
  ASSERT_TRUE(click_control(h, *app, "Custom"));
  EXPECT_TRUE(shown("Beat 1 of 4 \u00b7 4 beats left"));
  mr::RhythmNote eighth;
  eighth.value = mr::NoteValue::Eighth;
  for (int i = 0; i < 8; ++i) {
    h.run_frame(*app);
    ASSERT_TRUE(click_control(h, *app, eighth.describe())) << "eighth " << i;
    if (i == 0) {
      EXPECT_TRUE(shown("Beat 1 of 4 \u00b7 3 1/2 beats left"));
    } else if (i == 2) {
      EXPECT_TRUE(shown("Beat 2 of 4 \u00b7 2 1/2 beats left"));
    }
  }
  ASSERT_EQ(stored().metric_ruler_rhythms.at(id).notes.size(), 8u);
  EXPECT_TRUE(shown("Measure full"));
  ui::toolbar::set_trace(false);

  // Where the top rail's glyphs stand on screen, from the ruler's own layout.
  const mr::MetricRulerData ruler = stored().metric_rulers.at(id);
  const auto page = app->board->drawn.page_rects.at(0);
  const float zoom = app->document->zoom_factor;
  const float W = page.width() / zoom, H = page.height() / zoom;
  const float left = std::min(ruler.start[0], ruler.end[0]) * W;
  const float length = std::abs(ruler.end[0] - ruler.start[0]) * W;
  const mr::RulerLayout layout = mr::custom_layout(ruler.config, stored().metric_ruler_rhythms.at(id), length,
                                                   ruler.size);
  std::vector<mr::RulerPoint> top;
  for (const auto& g : layout.glyphs)
    if (g.tone == mr::LineTone::Upper) top.push_back(g.pos);
  ASSERT_EQ(top.size(), 8u);
  auto between = [&](std::size_t k) {
    const float x = left + (top[k][0] + top[k + 1][0]) / 2, y = ruler.start[1] * H + top[k][1] - 1;
    return sh::Vec2{page.min.x + x * zoom, page.min.y + y * zoom};
  };
  auto beams = [&] {
    const auto all = stored().metric_ruler_beams;
    const auto at = all.find(id);
    return at == all.end() ? mr::BeamOverrides{} : at->second;
  };
  // Clicks far enough apart in time that none is taken for a double click.
  auto click = [&](sh::Vec2 at) {
    h.move_pointer(on_page(*app, 0, 0.9f, 0.9f));
    h.run_frames_until_idle(*app, 6);
    h.advance(std::chrono::seconds(1));
    frame_testing::click_in_frames(h, *app, at);
  };
  using Pairs = std::vector<std::pair<std::uint32_t, bool>>;
  // The second and third eighths lie in different beats: the click joins them.
  click(between(1));
  EXPECT_EQ(beams().top, (Pairs{{3360, true}}));
  EXPECT_EQ(stored().metric_rulers.size(), 1u) << "a click on the ruler places no second one";
  click(between(1));
  EXPECT_EQ(stored().metric_ruler_beams.count(id), 0u) << "back to the default: nothing stored";
  // The first two share a beat: the click splits them.
  click(between(0));
  EXPECT_EQ(beams().top, (Pairs{{1680, false}}));

  // The Mover selects the ruler by its body.
  pick(ToolType::Mover);
  click(between(4));
  const auto& sel = app->board->tools->selection;
  ASSERT_TRUE(sel.has_value());
  EXPECT_EQ(sel->kind(), tools::SelKind::MetricRuler);
  EXPECT_EQ(sel->id(), id);
}

}  // namespace
}  // namespace client::app
