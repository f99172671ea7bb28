#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/instrument_step_state.hpp"
#include "client/src/app/tool_styles.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/chrome/islands.hpp"
#include "client/src/history/history.hpp"
#include "client/src/options_bar/widget_kit.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/tests/app_blank_score_fixture.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/app_palette_support.hpp"
#include "client/tests/history_test_support.hpp"
#include "platform/src/shell/harness.hpp"
#include "shared/src/notation_palette/recent.hpp"
#include "shared/src/notation_stamp/notation_stamp.hpp"

namespace client::app {
namespace {

namespace sh = platform::shell;
using frame_testing::drag_in_frames;
using frame_testing::click_palette_cell;
using frame_testing::on_page;
using frame_testing::run_until_pages;
using history::testing::spit;
using history::testing::TempDir;
using tools::ToolType;

sh::Harness& rows_harness() {
  static sh::Harness* h = new sh::Harness();
  return *h;
}

class AppRowsTest : public frame_testing::BlankScoreApp {
 protected:
  AppRowsTest() : BlankScoreApp(rows_harness(), 1) {}
};

// Clicks the options bar's control with this label as the last frame drew it.
bool click_control(sh::Harness& h, PdfViewerApp& app, const std::function<bool(const std::string&)>& match) {
  const auto& items = options_bar::trace();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!match(it->label)) continue;
    const auto c = it->rect.center();
    h.move_pointer({c.x, c.y});
    h.run_frame(app);
    h.click({c.x, c.y});
    h.run_frames_until_idle(app, 6);
    return true;
  }
  return false;
}
bool click_control(sh::Harness& h, PdfViewerApp& app, std::string_view label) {
  return click_control(h, app, [label](const std::string& l) { return l == label; });
}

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
         EXPECT_EQ(a.board->tools->instruments->dials.harmonic.style.harmonic_type, vh::HarmonicType::Artificial);
         EXPECT_EQ(only(s.violin_harmonics).harmonic_type, vh::HarmonicType::Artificial);
       }},
      {"bow stamp", ToolType::BowStamp, Lay::Click, [](const S& s) { return s.violin_stamps.size(); },
       std::string(vs::chip_label(vs::ViolinSymbol::UpBow)),
       [](const PdfViewerApp& a, const S& s) {
         EXPECT_EQ(a.board->tools->instruments->dials.violin.symbol[0], vs::ViolinSymbol::UpBow);
         EXPECT_EQ(only(s.violin_stamps).symbol, vs::ViolinSymbol::UpBow);
       }},
      {"piano fingering", ToolType::PianoFingeringStamp, Lay::DialRight,
       [](const S& s) { return s.piano_stamps.size(); }, "( )",
       [](const PdfViewerApp& a, const S& s) {
         EXPECT_TRUE(a.board->tools->instruments->dials.piano.editorial);
         EXPECT_TRUE(only(s.piano_stamps).editorial);
       }},
      {"harmony mark", ToolType::PianoHarmonicVoicing, Lay::DialRight, [](const S& s) { return s.piano_marks.size(); },
       "Voice –",
       [](const PdfViewerApp& a, const S& s) {
         EXPECT_EQ(a.board->tools->instruments->dials.marks.harmony.voice, pk::VoiceBalance::Soprano);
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
    app->board->tools->selection.reset();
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
    options_bar::set_trace(true);
    h.run_frame(*app);
    ASSERT_TRUE(click_control(h, *app, c.control)) << "the row shows " << c.control;
    options_bar::set_trace(false);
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

TEST_F(AppRowsTest, ClicksOnAPlacedStaffBarWriteTheArmedNotesAndDeleteTakesThePickedOneOff) {
  pick(ToolType::Staff);
  h.click(on_page(*app, 0, 0.2f, 0.45f));
  h.run_frames_until_idle(*app, 6);
  const auto bars = stored().staff_bars;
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
    const auto after = stored().staff_bars.at(bar.id);
    ASSERT_EQ(after.events.size(), c.events_after);
    x += 20.0f / 300;
    ASSERT_FALSE(after.events.back().heads.empty());
    steps.push_back(after.events.back().heads.front().step);
  }
  EXPECT_EQ(steps[1] - steps[0], 2) << "a line higher is two steps up";
  ASSERT_TRUE(app->board->tools->instruments->staff.pick.has_value()) << "the new note is picked";
  h.tap_key(sh::Key::Delete);
  h.run_frames_until_idle(*app, 6);
  const auto bars_after = stored().staff_bars;
  ASSERT_EQ(bars_after.size(), 1u) << "the bar stays";
  ASSERT_EQ(bars_after.begin()->second.events.size(), 1u);
  EXPECT_EQ(bars_after.begin()->second.events[0].heads.front().step, steps[0]);
  EXPECT_FALSE(app->board->tools->instruments->staff.pick.has_value());
}

TEST_F(AppRowsTest, PeekAllUncoversEveryTapeAndMaskAllCoversThemAgain) {
  pick(ToolType::MaskingTape);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.4f), on_page(*app, 0, 0.8f, 0.44f), 10);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.65f), on_page(*app, 0, 0.8f, 0.69f), 10);
  const auto tapes = stored().masks;
  ASSERT_EQ(tapes.size(), 2u);
  auto states = [&] {
    std::size_t written = 0;
    auto txn = app->annotations->doc->transact();
    auto map = app->annotations->doc->get_map("mask_states_map");
    if (!txn || !map) return written;
    for (const auto& [id, _] : tapes)
      if (const auto* value = map->get(*txn, id); value && value->is_bytes()) ++written;
    return written;
  };
  ASSERT_EQ(states(), 0u) << "fresh tapes cover the music";
  options_bar::set_trace(true);
  h.run_frame(*app);
  ASSERT_TRUE(click_control(h, *app, "Peek All"));
  EXPECT_EQ(states(), 2u) << "each tape has its uncovering written";
  const auto peeked = [&] {
    std::vector<std::vector<std::uint8_t>> out;
    auto txn = app->annotations->doc->transact();
    auto map = app->annotations->doc->get_map("mask_states_map");
    for (const auto& [id, _] : tapes) {
      const auto& b = map->get(*txn, id)->as_bytes();
      out.emplace_back(b.begin(), b.end());
    }
    return out;
  }();
  h.run_frame(*app);
  ASSERT_TRUE(click_control(h, *app, "Mask All"));
  options_bar::set_trace(false);
  auto txn = app->annotations->doc->transact();
  auto map = app->annotations->doc->get_map("mask_states_map");
  std::size_t i = 0;
  for (const auto& [id, _] : tapes) {
    const auto* value = map->get(*txn, id);
    const bool covered_again =
        !value || std::vector<std::uint8_t>(value->as_bytes().begin(), value->as_bytes().end()) != peeked[i];
    EXPECT_TRUE(covered_again) << "Mask All changed tape " << i;
    ++i;
  }
}

TEST_F(AppRowsTest, TheFirstClickOnThePageAfterThePaletteClosesIsTaken) {
  namespace ns = shared::notation_stamp;
  pick(ToolType::NotationStamp);
  h.click(on_page(*app, 0, 0.4f, 0.25f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(app->board->tools->instruments->palette.open());
  ASSERT_TRUE(click_palette_cell(h, *app, ns::name(ns::NotationSymbol::Accent)));
  sh::FrameResult last = h.run_frames_until_idle(*app, 6);
  ASSERT_FALSE(app->board->tools->instruments->palette.open());
  ASSERT_EQ(stored().notation_stamps.size(), 1u);
  app->board->tools->selection.reset();
  // The window's shell draws the frames asked for before it waits for the next input.
  for (int i = 0; i < 8 && last.repaint_requested; ++i) last = h.run_frame(*app);
  // Straight from the palette's button to the page, with no motion over the page between.
  // Where the palette's window was, with no motion over the page between.
  h.click(on_page(*app, 0, 0.6f, 0.35f));
  h.run_frames_until_idle(*app, 6);
  EXPECT_TRUE(app->board->tools->instruments->palette.open()) << "the click opened the palette again";
}

TEST_F(AppRowsTest, ARecentSymbolArmedFromTheRowIsStampedByTheNextClick) {
  namespace ns = shared::notation_stamp;
  pick(ToolType::NotationStamp);
  h.click(on_page(*app, 0, 0.4f, 0.25f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(click_palette_cell(h, *app, ns::name(ns::NotationSymbol::Fermata)));
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(stored().notation_stamps.size(), 1u);
  EXPECT_EQ(app->history->config.notation_recent,
            shared::notation_palette::recent_to_string({ns::NotationSymbol::Fermata}))
      << "the recents reach the settings";
  app->board->tools->selection.reset();
  h.run_frame(*app);
  const auto cell = chrome::rect_of(app->chrome->registry, "notation_tool:recent:Fermata");
  ASSERT_TRUE(cell) << "the recents row of the notation toolbar's module";
  EXPECT_FLOAT_EQ(cell->width(), 26);
  h.move_pointer({cell->center().x, cell->center().y});
  h.run_frame(*app);
  h.click({cell->center().x, cell->center().y});
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(app->board->tools->instruments->notation_armed, static_cast<std::uint8_t>(ns::NotationSymbol::Fermata));
  h.move_pointer(on_page(*app, 0, 0.6f, 0.7f));
  h.run_frame(*app);
  h.click(on_page(*app, 0, 0.6f, 0.7f));
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(app->board->tools->instruments->palette.open()) << "no palette for an armed symbol";
  const auto stamps = stored().notation_stamps;
  ASSERT_EQ(stamps.size(), 2u);
  std::size_t near_click = 0;
  for (const auto& [id, st] : stamps)
    if (std::abs(st.pos[0] - 0.6f) < 0.02f && std::abs(st.pos[1] - 0.7f) < 0.02f) {
      ++near_click;
      EXPECT_EQ(st.symbol, ns::NotationSymbol::Fermata);
    }
  EXPECT_EQ(near_click, 1u);
}

}  // namespace
}  // namespace client::app
