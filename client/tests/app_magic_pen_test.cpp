// The magic pen through the whole frame, in the headless harness: a press held still opens its
// dial where it rests; the tool or the mark picked there is lent for one use or placed from the
// hold point, and the pen comes back. With them, the chord diagram's editor as its own tool opens
// it.
#include "client/tests/app_overlays_support.hpp"

#include "client/src/app/board_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/history/history.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/tests/app_documents_support.hpp"


#include <cmath>
#include <functional>

#include "client/src/app/audio_step_state.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/app/overlays_state.hpp"
#include "client/src/app/tool_styles.hpp"
#include "shared/src/guitar_fretboard/fretboard_geometry.hpp"
#include "client/src/instrument_tools/barre_label.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/tests/audio_test_support.hpp"

namespace client::app::documents_test {
namespace {

// The magic pen through the whole frame: a press held still opens its dial where it rests; the
// tool picked there is lent for one use, and the pen comes back.
class AppMagicPenTest : public AppOverlaysTest {
 protected:
  // Holds the pointer down at `at` until the dial opens (the fake clock moves 16.7 ms a frame).
  static bool hold_open(sh::Harness& h, PdfViewerApp& app, sh::Vec2 at) {
    h.move_pointer(at);
    h.run_frame(app);
    h.press();
    for (int i = 0; i < 60; ++i) {
      h.run_frame(app);
      if (std::holds_alternative<notation_tools::magic_pen::ToolDial>(overlays::state(app).pen.phase)) break;
    }
    // The dial is drawn, and its centre known, from the frame after it opened.
    h.run_frame(app);
    return std::holds_alternative<notation_tools::magic_pen::ToolDial>(overlays::state(app).pen.phase) &&
           overlays::state(app).pen_page.dial_centre.has_value();
  }
  // A point `r` from the dial's or ring's centre, in slot `slot` of `n` (slot 0 straight up, then
  // clockwise on screen).
  static sh::Vec2 slot_point(PdfViewerApp& app, std::size_t slot, std::size_t n, float r = 60) {
    const theme::Vec2 c = *overlays::state(app).pen_page.dial_centre;
    const float a = 2 * 3.14159265f * static_cast<float>(slot) / static_cast<float>(n);
    return {c.x + r * std::sin(a), c.y - r * std::cos(a)};
  }
  PdfViewerApp* open_score(sh::Harness& h, std::vector<std::string> tool_ids) {
    PdfViewerApp* app = start(h, {score().string()});
    if (!run_until_pages(h, *app)) return nullptr;
    app->history->config.username = "ann";
    app->magic_pen_tool_ids = std::move(tool_ids);
    app->chrome->current_tool = tools::ToolType::MagicPen;
    h.run_frames_until_idle(*app, 6);
    return app;
  }
};

TEST_F(AppMagicPenTest, TheDialLendsTheTextToolAtTheHoldPointAndThePenComesBack) {
  sh::Harness h;
  PdfViewerApp* app = open_score(h, {"eraser", "text", "comment", "audio", "mover"});
  ASSERT_TRUE(app);
  const sh::Vec2 hold = on_screen(*app, 0, 0.5f, 0.45f);
  ASSERT_TRUE(hold_open(h, *app, hold)) << "a press held still opens the dial";
  ASSERT_TRUE(overlays::state(*app).pen_page.dial_centre);
  // Released over the second of five slots: the Text tool, opened where the press rested.
  h.move_pointer(slot_point(*app, 1, 5));
  h.run_frame(*app);
  h.release();
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(app->chrome->current_tool, tools::ToolType::Text);
  ASSERT_TRUE(overlays::state(*app).text.open) << "the Text tool's input opens at the hold point";
  type_and_enter(h, *app, "arco");
  const std::vector<model::TextData> all = texts(*app);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].text, "arco");
  EXPECT_NEAR(all[0].pos[0], 0.5f, 0.01f);
  EXPECT_NEAR(all[0].pos[1], 0.45f, 0.01f);
  EXPECT_EQ(app->chrome->current_tool, tools::ToolType::MagicPen) << "the pen comes back after one text";
  EXPECT_TRUE(sidecar::from_doc(*app->annotations->doc).strokes.empty()) << "the hold drew no ink";
}

// An audio note picked on the dial records at the hold point; the take, saved at the time limit,
// is one pin there, and the pen comes back.
TEST_F(AppMagicPenTest, TheDialsAudioNoteRecordsAtTheHoldPointAndThePenComesBack) {
  audio_test::ManualClock clock;
  sh::Harness h;
  PdfViewerApp* app = open_score(h, {"eraser", "text", "comment", "audio", "mover"});
  ASSERT_TRUE(app);
  app->headless_audio = true;
  ASSERT_TRUE(hold_open(h, *app, on_screen(*app, 0, 0.3f, 0.6f)));
  h.move_pointer(slot_point(*app, 3, 5));
  h.run_frame(*app);
  h.release();
  h.run_frames_until_idle(*app, 6);
  ASSERT_NE(app->audio_takes->recorder, nullptr) << "the dial's audio note starts the recorder";
  EXPECT_EQ(app->chrome->current_tool, tools::ToolType::Audio);
  clock.advance(31);  // past the 30-second limit, at which the take is saved
  for (int i = 0; i < 4; ++i) h.run_frame(*app);
  EXPECT_EQ(app->audio_takes->recorder, nullptr);
  const auto audios = sidecar::from_doc(*app->annotations->doc).audios;
  ASSERT_EQ(audios.size(), 1u);
  EXPECT_NEAR(audios.begin()->second.pos[0], 0.3f, 0.01f);
  EXPECT_NEAR(audios.begin()->second.pos[1], 0.6f, 0.01f);
  EXPECT_EQ(app->chrome->current_tool, tools::ToolType::MagicPen) << "the pen comes back after one audio note";
}

TEST_F(AppMagicPenTest, AClickInTheDialsCentreClosesItAndDrawsNothing) {
  sh::Harness h;
  PdfViewerApp* app = open_score(h, {"eraser", "text"});
  ASSERT_TRUE(app);
  const sh::Vec2 hold = on_screen(*app, 0, 0.5f, 0.45f);
  ASSERT_TRUE(hold_open(h, *app, hold));
  const theme::Vec2 c = *overlays::state(*app).pen_page.dial_centre;
  // Released in the centre: the dial stays, waiting for a click.
  h.move_pointer({c.x, c.y});
  h.run_frame(*app);
  h.release();
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(std::holds_alternative<notation_tools::magic_pen::ToolDial>(overlays::state(*app).pen.phase));
  click_at(h, *app, {c.x + 2, c.y + 2});
  EXPECT_TRUE(std::holds_alternative<notation_tools::magic_pen::Idle>(overlays::state(*app).pen.phase));
  EXPECT_EQ(app->chrome->current_tool, tools::ToolType::MagicPen);
  EXPECT_TRUE(sidecar::from_doc(*app->annotations->doc).strokes.empty()) << "the closing click reaches no tool";
  EXPECT_TRUE(texts(*app).empty());
}

TEST_F(AppMagicPenTest, TheStampRingPlacesTheFingerClickedAtTheHoldPoint) {
  sh::Harness h;
  PdfViewerApp* app = open_score(h, {"text", "zorv"});
  ASSERT_TRUE(app);
  const sh::Vec2 hold = on_screen(*app, 0, 0.4f, 0.5f);
  ASSERT_TRUE(hold_open(h, *app, hold));
  // "zorv" is the second of the two dial tools (catalogue order: Text first).
  h.move_pointer(slot_point(*app, 1, 2));
  h.run_frame(*app);
  h.release();
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(std::holds_alternative<notation_tools::magic_pen::StampDial>(overlays::state(*app).pen.phase));
  // Released over the ring: nothing placed yet; a click on the third of five slots places "m".
  EXPECT_TRUE(sidecar::from_doc(*app->annotations->doc).zorv_stamps.empty());
  click_at(h, *app, slot_point(*app, 2, 5));
  const auto stamps = sidecar::from_doc(*app->annotations->doc).zorv_stamps;
  ASSERT_EQ(stamps.size(), 1u);
  const auto& stamp = stamps.begin()->second;
  EXPECT_EQ(stamp.finger, model::ZorvFinger::M);
  EXPECT_NEAR(stamp.pos[0], 0.4f, 0.01f);
  EXPECT_NEAR(stamp.pos[1], 0.5f, 0.01f);
  EXPECT_EQ(app->chrome->current_tool, tools::ToolType::MagicPen);
}

TEST_F(AppMagicPenTest, ALigadoOrBarrePickedOnTheDialRunsFromTheHoldPointToTheRelease) {
  for (const bool barre : {false, true}) {
    SCOPED_TRACE(barre ? "barre" : "ligado");
    sh::Harness h;
    PdfViewerApp* app = open_score(h, {barre ? "barre" : "ligado"});
    ASSERT_TRUE(app);
    const sh::Vec2 hold = on_screen(*app, 0, 0.3f, 0.5f);
    ASSERT_TRUE(hold_open(h, *app, hold));
    // The only dial tool fills the dial: released above the centre, it is picked.
    h.move_pointer(slot_point(*app, 0, 1));
    h.run_frame(*app);
    h.release();
    h.run_frames_until_idle(*app, 6);
    ASSERT_EQ(app->chrome->current_tool, barre ? tools::ToolType::Barre : tools::ToolType::Ligado);
    // The next press and release end the shape where the pointer goes up.
    h.advance(std::chrono::seconds(1));
    drag_in_frames(h, *app, on_screen(*app, 0, 0.5f, 0.5f), on_screen(*app, 0, 0.6f, 0.55f), 4);
    // The frames the release asked for.
    h.run_frame(*app);
    h.run_frame(*app);
    const sidecar::SidecarState marks = sidecar::from_doc(*app->annotations->doc);
    EXPECT_TRUE(marks.strokes.empty()) << "no ink on the way";
    if (!barre) {
      ASSERT_EQ(marks.ligados.size(), 1u);
      const model::LigadoData& l = marks.ligados.begin()->second;
      EXPECT_NEAR(l.start[0], 0.3f, 0.01f) << "from the hold point";
      EXPECT_NEAR(l.end[0], 0.6f, 0.01f) << "to the release";
      EXPECT_EQ(app->chrome->current_tool, tools::ToolType::MagicPen);
      continue;
    }
    // The barre goes on to its dial at the hold point; a click on a spoke stores it, level.
    ASSERT_TRUE(overlays::state(*app).barre_dial);
    EXPECT_TRUE(marks.barres.empty());
    h.advance(std::chrono::seconds(1));
    click_at(h, *app, {hold.x, hold.y - 80});
    const auto barres = sidecar::from_doc(*app->annotations->doc).barres;
    ASSERT_EQ(barres.size(), 1u);
    const model::BarreData& b = barres.begin()->second;
    EXPECT_NEAR(b.start[0], 0.3f, 0.01f);
    EXPECT_NEAR(b.end[0], 0.6f, 0.01f);
    EXPECT_FLOAT_EQ(b.end[1], b.start[1]);
    EXPECT_EQ(b.label, barre_label::compose(app->tool_styles->barre_fraction, app->tool_styles->barre_prefix,
                                            *barre_label::fret_from_vector({0, -80})));
    EXPECT_EQ(app->chrome->current_tool, tools::ToolType::MagicPen);
  }
}

// The chord diagram picked on the dial opens its editor with its corner at the hold point; a click
// on a fret cell puts a dot there, Escape stores the diagram where the hold was (upright and on a
// turned page), and the pen comes back.
TEST_F(AppMagicPenTest, TheDialsChordDiagramOpensItsEditorAtTheHoldPointAndStoresItsDots) {
  namespace fb = shared::guitar_fretboard;
  namespace ed = canvas::overlays::editors;
  for (const std::uint16_t degrees : {0, 90}) {
    SCOPED_TRACE(degrees);
    sh::Harness h;
    const ReleaseApp release{this};
    PdfViewerApp* app = open_score(h, {"fretboard"});
    ASSERT_TRUE(app);
    sidecar::write_document_crop(*app->annotations->doc, canvas::DocumentCrop{0, 0, 1, 1, degrees});
    h.run_frames_until_idle(*app, 6);
    ASSERT_TRUE(hold_open(h, *app, on_screen(*app, 0, 0.3f, 0.4f)));
    h.move_pointer(slot_point(*app, 0, 1));
    h.run_frame(*app);
    h.release();
    h.run_frames_until_idle(*app, 6);
    EXPECT_EQ(app->chrome->current_tool, tools::ToolType::FretboardDiagram);
    ASSERT_TRUE(overlays::state(*app).chord_editor) << "the pick opens the chord-diagram editor";
    const model::FretboardDiagramData& d = overlays::state(*app).chord_editor->diagram;
    // The cell of string 3 on the second fret, where the editor draws it.
    const float s = ed::chord_editor_scale(d.size);
    const auto box = fb::diagram_box(d.num_frets, d.starting_fret, d.tuning, s);
    const sh::Vec2 anchor = on_page(*app, 0, d.pos[0], d.pos[1]);
    const theme::Vec2 corner =
        ed::place_editor({anchor.x, anchor.y}, ed::chord_editor_size({box[0], box[1]}, s), *app->board->canvas.viewport);
    const auto grid = fb::grid_origin(d.starting_fret, d.tuning, s);
    h.advance(std::chrono::seconds(1));
    click_at(h, *app,
             {corner.x + 0.13f * s + grid[0] + fb::string_x(3, s), corner.y + 0.13f * s + grid[1] + 1.5f * 0.28f * s});
    ASSERT_TRUE(overlays::state(*app).chord_editor) << "a click inside the editor keeps it open";
    EXPECT_EQ(overlays::state(*app).chord_editor->diagram.dots, (std::vector<model::Triple>{{3, 1, 0}}));
    h.tap_key(sh::Key::Escape);
    h.run_frames_until_idle(*app, 6);
    EXPECT_FALSE(overlays::state(*app).chord_editor) << "Escape stores and closes the editor";
    const auto diagrams = sidecar::from_doc(*app->annotations->doc).fretboard_diagrams;
    ASSERT_EQ(diagrams.size(), 1u);
    const model::FretboardDiagramData& stored = diagrams.begin()->second;
    EXPECT_EQ(stored.dots, (std::vector<model::Triple>{{3, 1, 0}}));
    EXPECT_NEAR(stored.pos[0], 0.3f, 0.01f) << "stored in the page's own frame at the hold point";
    EXPECT_NEAR(stored.pos[1], 0.4f, 0.01f);
    EXPECT_EQ(app->chrome->current_tool, tools::ToolType::MagicPen) << "the pen comes back after one diagram";
    EXPECT_TRUE(sidecar::from_doc(*app->annotations->doc).strokes.empty()) << "the hold drew no ink";
  }
}

// The chord-diagram tool's click opens the editor there; a click well outside it stores the
// diagram and opens no other; a click on the stored diagram opens it again.
TEST_F(AppOverlaysTest, TheChordDiagramToolsClickOpensTheEditorAndAClickOutsideStoresIt) {
  sh::Harness h;
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->history->config.username = "ann";
  app->chrome->current_tool = tools::ToolType::FretboardDiagram;
  h.run_frames_until_idle(*app, 6);
  // Below the options bar, which floats over the top of the board.
  click_at(h, *app, on_page(*app, 0, 0.3f, 0.45f), true);
  ASSERT_TRUE(overlays::state(*app).chord_editor);
  EXPECT_FALSE(overlays::state(*app).chord_editor->editing_id);
  overlays::state(*app).chord_editor->diagram.open_mute[5] = 2;
  // A point of the page in view left of the editor (which stands right of and below its corner).
  const theme::Rect shown = app->board->drawn.page_rects.at(0);
  sh::Vec2 far{};
  {
    namespace ed = canvas::overlays::editors;
    const model::FretboardDiagramData& d = overlays::state(*app).chord_editor->diagram;
    const float s = ed::chord_editor_scale(d.size);
    const auto box = shared::guitar_fretboard::diagram_box(d.num_frets, d.starting_fret, d.tuning, s);
    const theme::Vec2 size = ed::chord_editor_size({box[0], box[1]}, s);
    const sh::Vec2 anchor = on_page(*app, 0, d.pos[0], d.pos[1]);
    const theme::Vec2 corner = ed::place_editor({anchor.x, anchor.y}, size, *app->board->canvas.viewport);
    far = {corner.x - 20, corner.y + 20};
    ASSERT_TRUE(shown.contains({far.x, far.y})) << "the page in view is too small for the case";
  }
  h.advance(std::chrono::seconds(1));
  click_at(h, *app, far);
  EXPECT_FALSE(overlays::state(*app).chord_editor) << "the click outside closes the editor and opens none";
  const auto diagrams = sidecar::from_doc(*app->annotations->doc).fretboard_diagrams;
  ASSERT_EQ(diagrams.size(), 1u);
  EXPECT_EQ(diagrams.begin()->second.open_mute[5], 2u);
  EXPECT_EQ(app->chrome->current_tool, tools::ToolType::FretboardDiagram);
  h.advance(std::chrono::seconds(1));
  click_at(h, *app, on_page(*app, 0, 0.31f, 0.46f), true);
  ASSERT_TRUE(overlays::state(*app).chord_editor);
  EXPECT_EQ(overlays::state(*app).chord_editor->editing_id, std::optional<std::string>(diagrams.begin()->first))
      << "a click on the user's own diagram re-opens it";
}

}  // namespace
}  // namespace client::app::documents_test
