// The inputs in place over the pages, through the whole application object in the headless
// harness: a comment re-opened on its badge and edited is stored where it stands and shown in its
// window at its badge, on an upright and on a turned page; a text typed where the Text tool
// clicked is stored there.
#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/history/history.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/tests/app_documents_support.hpp"

#include <imgui.h>

#include <cmath>
#include <functional>

#include "client/src/app/audio_step_state.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/app/overlays_state.hpp"
#include "client/src/app/instrument_step.hpp"
#include "client/src/app/markup_menu.hpp"
#include "client/src/app/tool_styles.hpp"
#include "client/src/app/ticks.hpp"
#include "client/src/tools/record_io.hpp"
#include "shared/src/guitar_fretboard/fretboard_geometry.hpp"
#include "client/src/instrument_tools/barre_label.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/tools/markup_codec.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/tests/audio_test_support.hpp"

namespace client::app::documents_test {
namespace {

class AppOverlaysTest : public AppDocumentsTest {
 protected:
  // A press and a release in frames of their own, as a hand clicks.
  // `shown`: frames follow until what the click opened is drawn.
  static void click_at(sh::Harness& h, PdfViewerApp& app, sh::Vec2 at, bool shown = false) {
    frame_testing::click_in_frames(h, app, at);
    if (!shown) return;
    h.run_frame(app);
    h.run_frame(app);
  }
  static void type_and_enter(sh::Harness& h, PdfViewerApp& app, const std::string& text) {
    h.text(text);
    h.run_frame(app);
    h.tap_key(sh::Key::Enter);
    h.run_frames_until_idle(app, 6);
  }
  // Where a canonical page point lies on screen under the document's turn.
  static sh::Vec2 on_screen(const PdfViewerApp& app, std::size_t page, float x, float y) {
    const canvas::NormPoint v = canvas::Rotation::from_degrees(app.board->crop.rotation_degrees).to_view_point(x, y);
    return on_page(app, page, v.x, v.y);
  }
  static std::vector<model::TextData> texts(const PdfViewerApp& app) {
    std::vector<model::TextData> out;
    for (const auto& [id, t] : sidecar::from_doc(*app.annotations->doc).texts) out.push_back(t);
    return out;
  }
};

TEST_F(AppOverlaysTest, ACommentEditedOnItsBadgeIsStoredAndShownInItsWindowUprightAndTurned) {
  for (const std::uint16_t degrees : {0, 90, 270}) {
    SCOPED_TRACE(degrees);
    // A toolkit context of its own: no focus or window of another case is left in it.
    sh::Harness h;
    const auto done = [this] { holder.reset(); };
    struct Finally {
      std::function<void()> f;
      ~Finally() { f(); }
    } finally{done};
    PdfViewerApp* app = start(h, {score().string()});
    ASSERT_TRUE(run_until_pages(h, *app));
    sidecar::write_document_crop(*app->annotations->doc, canvas::DocumentCrop{0, 0, 1, 1, degrees});
    h.run_frames_until_idle(*app, 6);
    ASSERT_EQ(app->board->crop.rotation_degrees, degrees);

    app->history->config.username = "ann";
    rooms::cm::CommentData c;
    c.id = "c-soft";
    c.author = app->local_participant_name();
    c.page_index = 0;
    c.pos = {0.3f, 0.25f};
    c.text = "Play softly";
    c.timestamp = 1766000000000;
    rooms::write_comment(*app, c, false);
    h.run_frame(*app);

    // The Mover on the badge opens the comment's window beside the badge; its Edit button opens
    // the editor where the comment stands.
    app->chrome->current_tool = tools::ToolType::Mover;
    const sh::Vec2 badge = on_screen(*app, 0, 0.3f, 0.25f);
    click_at(h, *app, badge, true);
    ASSERT_TRUE(overlays::state(*app).window) << "a click on the badge shows the comment";
    EXPECT_EQ(overlays::state(*app).window->id, "c-soft");
    EXPECT_NEAR(overlays::state(*app).window->at.x, badge.x, 0.5f);
    EXPECT_NEAR(overlays::state(*app).window->at.y, badge.y, 0.5f);
    ASSERT_TRUE(h.click_item("Edit"));
    h.run_frame(*app);
    h.run_frame(*app);
    ASSERT_EQ(overlays::state(*app).composer.editing_id, std::optional<std::string>("c-soft"));
    EXPECT_EQ(overlays::state(*app).composer.buffer, "Play softly");
    type_and_enter(h, *app, ", then slower");
    EXPECT_FALSE(overlays::state(*app).composer.editing_id) << "Enter closes the editor";
    const auto stored = rooms::cm::get_comment(*app->annotations->doc, "c-soft");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->text, "Play softly, then slower");
    EXPECT_FLOAT_EQ(stored->pos[0], 0.3f) << "the edit keeps the comment where it was";
    EXPECT_FLOAT_EQ(stored->pos[1], 0.25f);

    // Opened again, the window shows the new words.
    click_at(h, *app, badge, true);
    ASSERT_TRUE(overlays::state(*app).window);
    EXPECT_EQ(overlays::state(*app).window->text, "Play softly, then slower");
  }
}

TEST_F(AppOverlaysTest, ATextTypedWhereTheTextToolClickedIsStoredThere) {
  for (const std::uint16_t degrees : {0, 180}) {
    SCOPED_TRACE(degrees);
    // A toolkit context of its own: no focus or window of another case is left in it.
    sh::Harness h;
    const auto done = [this] { holder.reset(); };
    struct Finally {
      std::function<void()> f;
      ~Finally() { f(); }
    } finally{done};
    PdfViewerApp* app = start(h, {score().string()});
    ASSERT_TRUE(run_until_pages(h, *app));
    sidecar::write_document_crop(*app->annotations->doc, canvas::DocumentCrop{0, 0, 1, 1, degrees});
    h.run_frames_until_idle(*app, 6);
    app->history->config.username = "ann";
    app->chrome->current_tool = tools::ToolType::Text;
    click_at(h, *app, on_screen(*app, 0, 0.5f, 0.4f));
    ASSERT_TRUE(overlays::state(*app).text.open) << "the click opens the input in place";
    type_and_enter(h, *app, "dolce");
    EXPECT_FALSE(overlays::state(*app).text.open);
    const std::vector<model::TextData> all = texts(*app);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].text, "dolce");
    EXPECT_EQ(all[0].page_index, 0u);
    EXPECT_NEAR(all[0].pos[0], 0.5f, 0.01f) << "stored in the page's own frame where the click was";
    EXPECT_NEAR(all[0].pos[1], 0.4f, 0.01f);

    // A click on the text re-opens the input with its words; Enter stores the change in place.
    // A while later (not a double click), so the click is taken on its own.
    h.advance(std::chrono::seconds(1));
    const sh::Vec2 at = on_screen(*app, 0, 0.5f, 0.4f);
    click_at(h, *app, {at.x + 4, at.y + 4});
    ASSERT_TRUE(overlays::state(*app).text.open) << "a click on the user's own text re-opens it";
    EXPECT_EQ(overlays::state(*app).text.editing_id, std::optional<std::string>(all[0].id));
    EXPECT_EQ(overlays::state(*app).text.buffer, "dolce");
    type_and_enter(h, *app, " assai");
    const std::vector<model::TextData> after = texts(*app);
    ASSERT_EQ(after.size(), 1u) << "the click edits the text and starts no new one";
    EXPECT_EQ(after[0].text, "dolce assai");
    EXPECT_NEAR(after[0].pos[0], 0.5f, 0.01f);
  }
}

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

TEST_F(AppOverlaysTest, ABarreLineOpensTheBarreDialAndAClickInASectorStoresItsLabel) {
  sh::Harness h;
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->history->config.username = "ann";
  app->chrome->current_tool = tools::ToolType::Barre;
  const sh::Vec2 from = on_screen(*app, 0, 0.3f, 0.5f), to = on_screen(*app, 0, 0.6f, 0.5f);
  drag_in_frames(h, *app, from, to, 6);
  ASSERT_TRUE(overlays::state(*app).barre_dial) << "the drawn line opens the dial at its start";
  EXPECT_TRUE(sidecar::from_doc(*app->annotations->doc).barres.empty()) << "nothing is stored before the pick";
  // On the fourth spoke (72° clockwise from straight up), well outside the dead zone.
  const sh::Vec2 offset{80 * std::sin(1.2566371f), -80 * std::cos(1.2566371f)};
  const auto fret = barre_label::fret_from_vector({offset.x, offset.y});
  ASSERT_TRUE(fret);
  click_at(h, *app, {from.x + offset.x, from.y + offset.y});
  EXPECT_FALSE(overlays::state(*app).barre_dial);
  const auto barres = sidecar::from_doc(*app->annotations->doc).barres;
  ASSERT_EQ(barres.size(), 1u);
  const auto& barre = barres.begin()->second;
  EXPECT_EQ(barre.label, barre_label::compose(app->tool_styles->barre_fraction, app->tool_styles->barre_prefix, *fret));
  EXPECT_NEAR(barre.start[0], 0.3f, 0.01f);
  EXPECT_NEAR(barre.end[0], 0.6f, 0.01f);
  EXPECT_FLOAT_EQ(barre.end[1], barre.start[1]) << "a new barre is level";
}

// The inputs in place step aside while their page is dragged: the barre dial is not drawn during
// a drag on its page, comes back unchanged when the drag ends (a drag is no click, so it stays
// open), and still takes its click.
TEST_F(AppOverlaysTest, TheBarreDialHidesWhileItsPageIsDraggedAndComesBackUnchanged) {
  sh::Harness h;
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->history->config.username = "ann";
  app->chrome->current_tool = tools::ToolType::Barre;
  const sh::Vec2 from = on_screen(*app, 0, 0.3f, 0.5f), to = on_screen(*app, 0, 0.6f, 0.5f);
  drag_in_frames(h, *app, from, to, 6);
  ASSERT_TRUE(overlays::state(*app).barre_dial);
  const auto dial_before = *overlays::state(*app).barre_dial;

  const sh::Vec2 a = on_screen(*app, 0, 0.4f, 0.8f), b = on_screen(*app, 0, 0.7f, 0.85f);
  h.move_pointer(a);
  h.run_frame(*app);
  const std::size_t shown = h.run_frame(*app).vertices;
  h.press();
  h.run_frame(*app);
  std::size_t during = 0;
  for (int i = 1; i <= 6; ++i) {
    h.move_pointer({a.x + (b.x - a.x) * float(i) / 6, a.y + (b.y - a.y) * float(i) / 6});
    during = h.run_frame(*app).vertices;
  }
  EXPECT_LT(during + 150, shown) << "the dial's face, spokes and labels are not drawn while the page is dragged";
  h.release();
  h.run_frames_until_idle(*app, 8);
  ASSERT_TRUE(overlays::state(*app).barre_dial) << "the drag's release is no click: the dial stays open";
  EXPECT_EQ(overlays::state(*app).barre_dial->anchor.x, dial_before.anchor.x);
  EXPECT_EQ(overlays::state(*app).barre_dial->end_x, dial_before.end_x);
  EXPECT_GT(h.run_frame(*app).vertices + 150, shown) << "drawn again once the drag has ended";
  EXPECT_TRUE(sidecar::from_doc(*app->annotations->doc).barres.empty()) << "the drag drew no barre";

  const sh::Vec2 offset{80 * std::sin(1.2566371f), -80 * std::cos(1.2566371f)};
  click_at(h, *app, {from.x + offset.x, from.y + offset.y});
  EXPECT_FALSE(overlays::state(*app).barre_dial);
  EXPECT_EQ(sidecar::from_doc(*app->annotations->doc).barres.size(), 1u) << "the dial still takes its click";
}

TEST_F(AppOverlaysTest, AJumpToACommentPulsesItsSpotOnceItsPageIsReached) {
  for (const std::uint16_t degrees : {0, 90}) {
    SCOPED_TRACE(degrees);
    sh::Harness h;
    PdfViewerApp* app = start(h, {score().string()});
    ASSERT_TRUE(run_until_pages(h, *app));
    sidecar::write_document_crop(*app->annotations->doc, canvas::DocumentCrop{0, 0, 1, 1, degrees});
    h.run_frames_until_idle(*app, 6);
    overlays::jump_to_comment(*app, 2, 0.2f, 0.7f);
    h.run_frame(*app);
    const auto& live = overlays::state(*app).flashes.live;
    for (int i = 0; i < 60 && live.empty(); ++i) h.run_frame(*app);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_TRUE(live[0].comment_jump);
    EXPECT_EQ(live[0].page, 2u);
    EXPECT_EQ(app->board->canvas.current_page, 2u) << "the pulse starts once the page is reached";
    const canvas::NormPoint v = canvas::Rotation::from_degrees(degrees).to_view_point(0.2f, 0.7f);
    EXPECT_FLOAT_EQ(live[0].pos.x, v.x) << "in the frame of the page as it is shown";
    EXPECT_FLOAT_EQ(live[0].pos.y, v.y);
  }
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

TEST_F(AppOverlaysTest, TheMarkupMenuFlashesAMaskingTapeForTwoSeconds) {
  sh::Harness h;
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->history->config.username = "ann";
  shared::masking_tape::MaskingTapeData tape;
  tape.id = "tape-1";
  tape.author = "ann";
  tape.page_index = 0;
  tape.start = {0.2f, 0.3f};
  tape.end = {0.6f, 0.4f};
  {
    notation_tools::TapeContext c = tape_context(*app);
    notation_tools::write_masking_tape(c, tape);
  }
  h.run_frames_until_idle(*app, 6);
  // A secondary click on the tape opens the menu with the flash beside "Delete".
  h.click(on_screen(*app, 0, 0.4f, 0.35f), sh::MouseButton::Secondary);
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  ASSERT_TRUE(app->markup_menu->request);
  ASSERT_EQ(app->markup_menu->layout.items, (std::vector<std::string>{"Delete", "Flash 2s"}));
  ASSERT_TRUE(app->markup_menu->layout.flash);
  const theme::Vec2 item = app->markup_menu->layout.flash->center();
  h.click({item.x, item.y});
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  EXPECT_FALSE(app->markup_menu->request) << "the choice closes the menu";
  shared::masking_tape::MaskStateData s;
  {
    auto txn = app->annotations->doc->transact();
    s = notation_tools::read_state(*app->annotations->doc, *txn, "tape-1");
  }
  EXPECT_EQ(s.flash_ms, 2000u);
  EXPECT_EQ(s.flash_seq, 1u);
  const auto running = overlays::state(*app).tapes.flash("tape-1", overlays::state(*app).now_ms);
  ASSERT_TRUE(running) << "the tape is drawn flashing";
  EXPECT_EQ(running->second, 2000u);
  ASSERT_EQ(sidecar::from_doc(*app->annotations->doc).masks.size(), 1u) << "the flash keeps the tape";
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
    const auto done = [this] { holder.reset(); };
    struct Finally {
      std::function<void()> f;
      ~Finally() { f(); }
    } finally{done};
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

// A score map stored with the document: with "Show Part Lines" on, its page's part lines are read
// for the full score shown; not while the switch is off or a part is chosen.
TEST_F(AppOverlaysTest, TheScoreMapsPartLinesAreDrawnOverTheFullScore) {
  sh::Harness h;
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  const std::string map = R"({"version":1,"page_count":1,"instruments":[],"pages":[{"index":0,"systems":[
    {"bounds":{"left":0.1,"top":0.2,"right":0.9,"bottom":0.4},"bands":[{"instrument_id":1,"top":0.2,"bottom":0.3},
    {"instrument_id":2,"top":0.3,"bottom":0.4}]}]}]})";
  {
    auto root = sidecar::score_map::root(*app->annotations->doc);
    auto txn = app->annotations->doc->transact_mut();
    ASSERT_TRUE(txn);
    root.insert(*txn, "map", platform::crdt::Value(map));
  }
  OverlaysState& o = overlays::state(*app);
  struct Case {
    bool shown;
    std::vector<std::uint16_t> parts;
    std::size_t lines;
  };
  for (const Case& c : {Case{false, {}, 0}, Case{true, {2}, 0}, Case{true, {}, 3}}) {
    SCOPED_TRACE(testing::Message() << c.shown << " parts " << c.parts.size());
    o.show_part_lines = c.shown;
    app->ticks->score_map.parts = c.parts;
    o.part_lines.clear();
    h.run_frame(*app);
    h.run_frame(*app);
    const auto it = o.part_lines.find(0);
    EXPECT_EQ(it == o.part_lines.end() ? 0u : it->second.size(), c.lines);
  }
}

// The pointer's look over a page: the ink tools hide it under their ring, the other tools with a
// face show their badge beside it while the Tool Cursor setting is on, and without either the
// system pointer stays.
TEST_F(AppOverlaysTest, ThePointersLookOverAPage) {
  sh::Harness h;
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  struct Case {
    tools::ToolType tool;
    bool setting;
    ImGuiMouseCursor cursor;
    bool badge;
  };
  for (const Case& c : {Case{tools::ToolType::Pen, true, ImGuiMouseCursor_None, true},
                        Case{tools::ToolType::Pen, false, ImGuiMouseCursor_None, false},
                        Case{tools::ToolType::Highlighter, false, ImGuiMouseCursor_None, false},
                        Case{tools::ToolType::Text, true, ImGuiMouseCursor_None, true},
                        Case{tools::ToolType::Text, false, ImGuiMouseCursor_Arrow, false},
                        Case{tools::ToolType::None, true, ImGuiMouseCursor_Arrow, false}}) {
    SCOPED_TRACE(testing::Message() << tools::tool_name(c.tool) << " " << c.setting);
    app->chrome->current_tool = c.tool;
    app->history->config.tool_cursor = c.setting;
    h.move_pointer(on_page(*app, 0, 0.5f, 0.5f));
    h.run_frame(*app);
    h.run_frame(*app);
    ImGui::SetCurrentContext(h.imgui());
    EXPECT_EQ(ImGui::GetMouseCursor(), c.cursor);
    EXPECT_EQ(overlays::state(*app).badge_drawn, c.badge);
  }
  // While the timeline shows a past moment nothing is written: no ring hides the pointer (the
  // badge still names the tool).
  app->ticks->timeline.scrubber.cutoff = 1;
  for (const Case& c : {Case{tools::ToolType::Pen, false, ImGuiMouseCursor_Arrow, false},
                        Case{tools::ToolType::Pen, true, ImGuiMouseCursor_None, true}}) {
    SCOPED_TRACE(testing::Message() << "timeline " << c.setting);
    app->chrome->current_tool = c.tool;
    app->history->config.tool_cursor = c.setting;
    h.move_pointer(on_page(*app, 0, 0.5f, 0.45f));
    h.run_frame(*app);
    h.run_frame(*app);
    ImGui::SetCurrentContext(h.imgui());
    EXPECT_EQ(ImGui::GetMouseCursor(), c.cursor);
    EXPECT_EQ(overlays::state(*app).badge_drawn, c.badge);
  }
  app->ticks->timeline.scrubber.cutoff.reset();
}

// The staff tool over a bar's free place shows the armed note under the hidden pointer, in the
// tool's colour and at the bar's size, and no badge; away from a bar the badge; nothing of it
// while the timeline shows a past moment.
TEST_F(AppOverlaysTest, TheStaffToolShowsItsArmedNoteOverABar) {
  sh::Harness h;
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->history->config.username = "ann";
  app->history->config.tool_cursor = true;
  shared::staff_bar::StaffBarData bar;
  bar.id = "staff-1";
  bar.author = "ann";
  bar.page_index = 0;
  bar.pos = {0.3f, 0.5f};
  bar.length = 180;
  bar.space = 8;
  bar.clef = shared::staff_bar::Clef::None;
  bar.color = {200, 0, 0, 255};
  {
    auto txn = app->annotations->doc->transact_mut();
    ASSERT_TRUE(txn);
    tools::write_record(*txn, *app->board->tools->written, tools::kinds::staff, bar.id, bar);
  }
  app->chrome->current_tool = tools::ToolType::Staff;
  const theme::Rect page = app->board->drawn.page_rects.at(0);
  const float scale = page.width() > 0 ? page.width() / app->board->pages.sizes.at(0).width : 1;
  // Above the middle line, in the bar's free writing area.
  const sh::Vec2 over = on_page(*app, 0, 0.3f + 90.0f * scale / page.width(), 0.5f);
  struct Case {
    sh::Vec2 at;
    bool locked;
    bool staff;
    bool badge;
  };
  for (const Case& c : {Case{over, false, true, false}, Case{on_page(*app, 0, 0.5f, 0.85f), false, false, true},
                        Case{over, true, false, true}}) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y << " locked " << c.locked);
    if (c.locked) app->ticks->timeline.scrubber.cutoff = 1;
    h.move_pointer(c.at);
    h.run_frame(*app);
    h.run_frame(*app);
    EXPECT_EQ(overlays::state(*app).staff_cursor_drawn, c.staff);
    EXPECT_EQ(overlays::state(*app).badge_drawn, c.badge);
    if (c.staff) {
      const theme::Rect ink = overlays::state(*app).staff_cursor_rect;
      EXPECT_TRUE(ink.contains({c.at.x, c.at.y})) << "the note's ink is centred on the pointer";
      // At half the bar's line spacing the note is drawn half as large.
      bar.space = 4;
      {
        auto txn = app->annotations->doc->transact_mut();
        tools::write_record(*txn, *app->board->tools->written, tools::kinds::staff, bar.id, bar);
      }
      const sh::Vec2 half = on_page(*app, 0, 0.3f + 45.0f * scale / page.width(), 0.5f);
      h.move_pointer(half);
      h.run_frame(*app);
      h.run_frame(*app);
      ASSERT_TRUE(overlays::state(*app).staff_cursor_drawn);
      EXPECT_NEAR(overlays::state(*app).staff_cursor_rect.height(), ink.height() / 2, 1.0f)
          << "drawn at four spaces of the bar";
      bar.space = 8;
      {
        auto txn = app->annotations->doc->transact_mut();
        tools::write_record(*txn, *app->board->tools->written, tools::kinds::staff, bar.id, bar);
      }
    }
  }
  app->ticks->timeline.scrubber.cutoff.reset();
}

}  // namespace
}  // namespace client::app::documents_test
