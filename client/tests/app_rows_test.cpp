#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/tool_styles.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/options_bar/widget_kit.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/history_test_support.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app {
namespace {

namespace sh = platform::shell;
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

class AppRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("HOME", home.path().c_str(), 1);
    ::setenv("ZORV_HISTORY_DIR", settings.path().c_str(), 1);
    ::unsetenv("ZORV_PROFILE");
    ::unsetenv("XDG_CONFIG_HOME");
    pdf::BlankPdfSpec spec;
    spec.page_count = 1;
    spec.page_width = 300;
    spec.page_height = 400;
    auto bytes = pdf::generate_blank_pdf(spec);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(bytes));
    const auto& b = std::get<std::vector<std::uint8_t>>(bytes);
    spit(docs / "score.pdf", std::string(b.begin(), b.end()));
    holder = h.create([&](sh::CreationContext& ctx) {
      return std::unique_ptr<sh::App>(PdfViewerApp::new_(ctx, {(docs / "score.pdf").string()}, services));
    });
    app = static_cast<PdfViewerApp*>(holder.get());
    app->headless_audio = true;
    ASSERT_TRUE(run_until_pages(h, *app)) << "the loader's pages never arrived";
    h.run_frame(*app);
  }
  void pick(ToolType tool) {
    app->chrome->current_tool = tool;
    h.run_frames_until_idle(*app, 4);
  }
  sidecar::SidecarState stored() const { return sidecar::from_doc(*app->annotations->doc); }

  TempDir home, settings, docs;
  AppServices services = AppServices::offline();
  sh::Harness& h = rows_harness();
  std::unique_ptr<sh::App> holder;
  PdfViewerApp* app = nullptr;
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
         EXPECT_EQ(a.board->tools->instruments.dials.harmonic.style.harmonic_type, vh::HarmonicType::Artificial);
         EXPECT_EQ(only(s.violin_harmonics).harmonic_type, vh::HarmonicType::Artificial);
       }},
      {"bow stamp", ToolType::BowStamp, Lay::Click, [](const S& s) { return s.violin_stamps.size(); },
       std::string(vs::chip_label(vs::ViolinSymbol::UpBow)),
       [](const PdfViewerApp& a, const S& s) {
         EXPECT_EQ(a.board->tools->instruments.dials.violin.symbol[0], vs::ViolinSymbol::UpBow);
         EXPECT_EQ(only(s.violin_stamps).symbol, vs::ViolinSymbol::UpBow);
       }},
      {"piano fingering", ToolType::PianoFingeringStamp, Lay::DialRight, [](const S& s) { return s.piano_stamps.size(); },
       "( )",
       [](const PdfViewerApp& a, const S& s) {
         EXPECT_TRUE(a.board->tools->instruments.dials.piano.editorial);
         EXPECT_TRUE(only(s.piano_stamps).editorial);
       }},
      {"harmony mark", ToolType::PianoHarmonicVoicing, Lay::DialRight, [](const S& s) { return s.piano_marks.size(); },
       "Voice –",
       [](const PdfViewerApp& a, const S& s) {
         EXPECT_EQ(a.board->tools->instruments.dials.marks.harmony.voice, pk::VoiceBalance::Soprano);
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
  float v = 0.1f;
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    v += 0.07f;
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

}  // namespace
}  // namespace client::app
