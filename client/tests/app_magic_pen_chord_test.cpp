// The chord diagram's editor, opened from the magic pen's dial at the hold point and as its own
// tool, in the headless harness.
#include "client/tests/app_magic_pen_fixture.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"

namespace client::app::documents_test {
namespace {

// The chord diagram picked on the dial opens its editor with its corner at the hold point; a click
// on a fret cell puts a dot there, Escape stores the diagram where the hold was (upright and on a
// turned page), and the pen comes back.
TEST_F(AppMagicPenTest, TheDialsChordDiagramOpensItsEditorAtTheHoldPointAndStoresItsDots) {
  namespace fb = shared::fretboard;
  namespace ed = canvas::overlays::editors;
  for (const std::uint16_t degrees : {0, 90}) {
    SCOPED_TRACE(degrees);
    sh::Harness h;
    const ReleaseApp release{this};
    PdfViewerApp* app = open_score(h, {"fretboard"});
    ASSERT_TRUE(app);
    turn_pages(*app, degrees);
    h.run_frames_until_idle(*app, 6);
    ASSERT_TRUE(hold_open(h, *app, on_screen(*app, 0, 0.3f, 0.4f)));
    h.move_pointer(slot_point(*app, 0, 1));
    h.run_frame(*app);
    h.release();
    h.run_frames_until_idle(*app, 6);
    EXPECT_EQ(current_tool(*app), tools::ToolType::FretboardDiagram);
    ASSERT_TRUE(overlays::frame_state(*app).chord_editor) << "the pick opens the chord-diagram editor";
    const model::FretboardDiagramData& d = overlays::frame_state(*app).chord_editor->diagram;
    // The cell of string 3 on the second fret, where the editor draws it.
    const float s = ed::chord_editor_scale(d.size);
    const auto box = fb::diagram_box(d.num_frets, d.starting_fret, d.tuning, s);
    const sh::Vec2 anchor = on_page(*app, 0, d.pos[0], d.pos[1]);
    const theme::Vec2 corner = ed::place_editor({anchor.x, anchor.y}, ed::chord_editor_size({box[0], box[1]}, s),
                                                board_viewport(*app));
    const auto grid = fb::grid_origin(d.starting_fret, d.tuning, s);
    h.advance(std::chrono::seconds(1));
    click_at(h, *app,
             {corner.x + 0.13f * s + grid[0] + fb::string_x(3, s), corner.y + 0.13f * s + grid[1] + 1.5f * 0.28f * s});
    ASSERT_TRUE(overlays::frame_state(*app).chord_editor) << "a click inside the editor keeps it open";
    EXPECT_EQ(overlays::frame_state(*app).chord_editor->diagram.dots, (std::vector<model::Triple>{{3, 1, 0}}));
    h.tap_key(sh::Key::Escape);
    h.run_frames_until_idle(*app, 6);
    EXPECT_FALSE(overlays::frame_state(*app).chord_editor) << "Escape stores and closes the editor";
    const auto diagrams = instrument_testing::stored_fretboard_diagrams(*app);
    ASSERT_EQ(diagrams.size(), 1u);
    const model::FretboardDiagramData& stored = diagrams.begin()->second;
    EXPECT_EQ(stored.dots, (std::vector<model::Triple>{{3, 1, 0}}));
    EXPECT_NEAR(stored.pos[0], 0.3f, 0.01f) << "stored in the page's own frame at the hold point";
    EXPECT_NEAR(stored.pos[1], 0.4f, 0.01f);
    EXPECT_EQ(current_tool(*app), tools::ToolType::MagicPen) << "the pen comes back after one diagram";
    EXPECT_EQ(stored_count(*app, Stored::Strokes), 0u) << "the hold drew no ink";
  }
}

// A point of the page in view left of the open chord-diagram editor (which stands right of and
// below its corner).
std::optional<sh::Vec2> left_of_the_chord_editor(PdfViewerApp& app) {
  namespace ed = canvas::overlays::editors;
  const model::FretboardDiagramData& d = overlays::frame_state(app).chord_editor->diagram;
  const float s = ed::chord_editor_scale(d.size);
  const auto box = shared::fretboard::diagram_box(d.num_frets, d.starting_fret, d.tuning, s);
  const theme::Vec2 size = ed::chord_editor_size({box[0], box[1]}, s);
  const sh::Vec2 anchor = on_page(app, 0, d.pos[0], d.pos[1]);
  const theme::Vec2 corner = ed::place_editor({anchor.x, anchor.y}, size, board_viewport(app));
  const sh::Vec2 far{corner.x - 20, corner.y + 20};
  if (!frame_testing::drawn_page_rect(app, 0).contains({far.x, far.y})) return std::nullopt;
  return far;
}

// Opens the chord-diagram tool's editor by a click on the first page, below the options bar that
// floats over the top of the board.
void open_chord_editor(sh::Harness& h, PdfViewerApp& app) {
  set_username(app, "ann");
  set_current_tool(app, tools::ToolType::FretboardDiagram);
  h.run_frames_until_idle(app, 6);
  frame_testing::click_in_frames(h, app, on_page(app, 0, 0.3f, 0.45f));
  h.run_frame(app);
  h.run_frame(app);
}

// The chord-diagram tool's click opens the editor there; a click well outside it stores the
// diagram and opens no other; a click on the stored diagram only takes it up, and a double click
// on it, selected, opens it again.
TEST_F(AppOverlaysTest, TheChordDiagramToolsClickOpensTheEditorAndAClickOutsideStoresIt) {
  sh::Harness h;
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  open_chord_editor(h, *app);
  ASSERT_TRUE(overlays::frame_state(*app).chord_editor);
  EXPECT_FALSE(overlays::frame_state(*app).chord_editor->editing_id);
  overlays::frame_state(*app).chord_editor->diagram.open_mute[5] = 2;
  const std::optional<sh::Vec2> outside = left_of_the_chord_editor(*app);
  ASSERT_TRUE(outside) << "the page in view is too small for the case";
  const sh::Vec2 far = *outside;
  h.advance(std::chrono::seconds(1));
  click_at(h, *app, far);
  EXPECT_FALSE(overlays::frame_state(*app).chord_editor) << "the click outside closes the editor and opens none";
  const auto diagrams = instrument_testing::stored_fretboard_diagrams(*app);
  ASSERT_EQ(diagrams.size(), 1u);
  EXPECT_EQ(diagrams.begin()->second.open_mute[5], 2u);
  EXPECT_EQ(current_tool(*app), tools::ToolType::FretboardDiagram);
  h.advance(std::chrono::seconds(1));
  const sh::Vec2 on_diagram = on_page(*app, 0, 0.31f, 0.46f);
  click_at(h, *app, on_diagram, true);
  EXPECT_FALSE(overlays::frame_state(*app).chord_editor) << "a click on the user's own diagram opens no editor";
  ASSERT_TRUE(app->board->tools->selection.has_value());
  EXPECT_EQ(app->board->tools->selection->kind(), tools::SelKind::FretboardDiagram) << "it takes the diagram up";
  h.advance(std::chrono::seconds(1));
  h.click(on_diagram);
  h.run_frame(*app);
  click_at(h, *app, on_diagram, true);
  ASSERT_TRUE(overlays::frame_state(*app).chord_editor);
  EXPECT_EQ(overlays::frame_state(*app).chord_editor->editing_id, std::optional<std::string>(diagrams.begin()->first))
      << "a double click on the selected diagram re-opens it";
}

// A click with the chord-diagram tool beside a selected mark lets go of the mark before the tool
// runs: the click is a free one and opens the editor there.
TEST_F(AppOverlaysTest, TheChordDiagramToolsClickBesideASelectedMarkOpensItsEditor) {
  sh::Harness h;
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  set_username(*app, "ann");
  set_current_tool(*app, tools::ToolType::FretboardDiagram);
  h.run_frames_until_idle(*app, 6);
  app->board->tools->selection = tools::SelectedItem{tools::selected::Stroke{"elsewhere"}};
  frame_testing::click_in_frames(h, *app, on_page(*app, 0, 0.3f, 0.45f));
  h.run_frame(*app);
  h.run_frame(*app);
  EXPECT_FALSE(app->board->tools->selection) << "the stroke let go";
  EXPECT_TRUE(overlays::frame_state(*app).chord_editor) << "and the editor opened by the same click";
}

// The chord-diagram editor closes on a click of any button outside it: a press held there, or a
// press that becomes a drag, leaves it open.
TEST_F(AppOverlaysTest, TheChordDiagramEditorClosesOnAClickOutsideNotOnAPressOrADrag) {
  sh::Harness h;
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  open_chord_editor(h, *app);
  ASSERT_TRUE(overlays::frame_state(*app).chord_editor);
  overlays::frame_state(*app).chord_editor->diagram.open_mute[5] = 2;
  const std::optional<sh::Vec2> far = left_of_the_chord_editor(*app);
  ASSERT_TRUE(far) << "the page in view is too small for the case";
  h.advance(std::chrono::seconds(1));
  h.move_pointer(*far);
  h.run_frame(*app);
  h.press();
  h.run_frames_until_idle(*app, 6);
  EXPECT_TRUE(overlays::frame_state(*app).chord_editor) << "a press alone is no click";
  h.move_pointer({far->x, far->y + 40});
  h.run_frame(*app);
  h.run_frame(*app);
  h.release();
  h.run_frames_until_idle(*app, 6);
  EXPECT_TRUE(overlays::frame_state(*app).chord_editor) << "nor is a drag";
  EXPECT_EQ(instrument_testing::stored_fretboard_diagrams(*app).size(), 0u);
  h.advance(std::chrono::seconds(1));
  h.move_pointer(*far);
  h.run_frame(*app);
  h.click(*far, sh::MouseButton::Middle);
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(overlays::frame_state(*app).chord_editor) << "a middle click is a click, and opens no other editor";
  EXPECT_EQ(instrument_testing::stored_fretboard_diagrams(*app).size(), 1u);
}

}  // namespace
}  // namespace client::app::documents_test
