// The magic pen through the whole frame, in the headless harness: a press held still opens its
// dial where it rests; the tool or the mark picked there is lent for one use or placed from the
// hold point, and the pen comes back. The chord diagram's editor is in app_magic_pen_chord_test.cpp.
#include "client/tests/app_magic_pen_fixture.hpp"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

#include "client/src/ui/toolbar/widgets.hpp"
#include "client/src/history/history.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/model/comment_data.hpp"
#include "client/tests/app_audio_takes_support.hpp"
#include "client/tests/app_documents_state_support.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"
#include "client/tests/app_room_support.hpp"

namespace client::app::documents_test {
namespace {

// A stroke drawn with the pen in hand: a zigzag to the right of `at`, released.
void draw_zigzag(sh::Harness& h, PdfViewerApp& app, sh::Vec2 at) {
  h.move_pointer(at);
  h.run_frame(app);
  h.press();
  for (int i = 1; i <= 8; ++i) {
    h.move_pointer({at.x + 12.0f * static_cast<float>(i), at.y + (i % 2 ? 6.0f : 0.0f)});
    h.run_frame(app);
  }
  h.release();
  h.run_frames_until_idle(app, 6);
}

TEST_F(AppMagicPenTest, TheDialLendsTheTextToolAtTheHoldPointAndThePenComesBack) {
  sh::Harness h;
  PdfViewerApp* app = open_score(h, {"eraser", "text", "comment", "audio", "mover"});
  ASSERT_TRUE(app);
  const sh::Vec2 hold = on_screen(*app, 0, 0.5f, 0.45f);
  ASSERT_TRUE(hold_open(h, *app, hold)) << "a press held still opens the dial";
  ASSERT_TRUE(overlays::frame_state(*app).pen_page.dial_centre);
  // Released over the second of five slots: the Text tool, opened where the press rested.
  h.move_pointer(slot_point(*app, 1, 5));
  h.run_frame(*app);
  h.release();
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(current_tool(*app), tools::ToolType::Text);
  ASSERT_TRUE(overlays_testing::text_input(*app).open) << "the Text tool's input opens at the hold point";
  type_and_enter(h, *app, "arco");
  const std::vector<model::TextData> all = texts(*app);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].text, "arco");
  EXPECT_NEAR(all[0].pos[0], 0.5f, 0.01f);
  EXPECT_NEAR(all[0].pos[1], 0.45f, 0.01f);
  EXPECT_EQ(current_tool(*app), tools::ToolType::MagicPen) << "the pen comes back after one text";
  EXPECT_EQ(stored_count(*app, Stored::Strokes), 0u) << "the hold drew no ink";
}

// The Text tool the pen lent is lent for one new text: an edit of a text already on the page
// leaves the tool lent, and the new text after it hands the pen back.
TEST_F(AppMagicPenTest, AnEditOfAStoredTextLeavesTheLentTextToolLent) {
  sh::Harness h;
  PdfViewerApp* app = open_score(h, {"text", "mover"});
  ASSERT_TRUE(app);
  set_current_tool(*app, tools::ToolType::Text);
  click_at(h, *app, on_screen(*app, 0, 0.5f, 0.4f));
  type_and_enter(h, *app, "andante");
  ASSERT_EQ(texts(*app).size(), 1u);
  // The dial lent the Text tool.
  overlays::frame_state(*app).pen.phase = tools::magic_pen::Picked{.tool = tools::ToolType::Text};
  const sh::Vec2 at = on_screen(*app, 0, 0.5f, 0.4f);
  click_at(h, *app, {at.x + 4, at.y + 4});
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(overlays_testing::text_input(*app).editing_id) << "the click opens the stored text";
  h.tap_key(sh::Key::End);
  h.run_frame(*app);
  type_and_enter(h, *app, " assai");
  ASSERT_FALSE(overlays_testing::text_input(*app).open);
  EXPECT_EQ(texts(*app)[0].text, "andante assai");
  EXPECT_EQ(current_tool(*app), tools::ToolType::Text) << "the tool is still lent";
  EXPECT_TRUE(std::holds_alternative<tools::magic_pen::Picked>(overlays::frame_state(*app).pen.phase));

  // A click off the text takes its selection away; the next one opens a new text.
  click_at(h, *app, on_screen(*app, 0, 0.5f, 0.7f), true);
  click_at(h, *app, on_screen(*app, 0, 0.5f, 0.7f), true);
  ASSERT_TRUE(overlays_testing::text_input(*app).open);
  ASSERT_FALSE(overlays_testing::text_input(*app).editing_id);
  type_and_enter(h, *app, "presto");
  EXPECT_EQ(texts(*app).size(), 2u);
  EXPECT_EQ(current_tool(*app), tools::ToolType::MagicPen) << "the new text ends the loan";
}

// The window sleeps until something is due: a press held still, with no event after it, opens
// the dial once it has been held long enough (600 ms), since the pen asks for a frame at that
// moment; before, the dial waited for whatever woke the window next (1.4 s later here).
TEST_F(AppMagicPenTest, APressHeldStillOpensTheDialInAWindowThatSleepsBetweenEvents) {
  sh::Harness h;
  PdfViewerApp* app = open_score(h, {"eraser", "text", "comment", "audio", "mover"});
  ASSERT_TRUE(app);
  h.move_pointer(on_screen(*app, 0, 0.5f, 0.45f));
  h.run_frames_until_idle(*app);
  h.press();
  const sh::Instant pressed = h.now();
  auto dial_open = [&] {
    return std::holds_alternative<tools::magic_pen::ToolDial>(overlays::frame_state(*app).pen.phase);
  };
  // As the real loop does: a frame only when one is due, the clock brought to the next due one.
  for (int i = 0; i < 200 && !dial_open(); ++i) {
    if (!h.frame_due()) {
      const auto wait = h.wait_time();
      ASSERT_LT(wait, std::chrono::seconds(2)) << "the window would sleep with the press held";
      h.advance(wait);
    }
    h.run_frame(*app);
  }
  ASSERT_TRUE(dial_open());
  EXPECT_LE(h.now() - pressed, std::chrono::milliseconds(700)) << "the dial opens when the hold is due";
  h.release();
  h.run_frames_until_idle(*app);
}

// The frame at the moment the hold will open the dial is asked for by the hold itself: only while
// the Magic Pen is in hand and its press stays within 8 points; another tool's press, or a pen
// press that wandered farther, asks for no frame at that moment.
TEST_F(AppMagicPenTest, OnlyAHoldThatCanOpenTheDialAsksForAFrameWhenItIsDue) {
  struct Case {
    tools::ToolType tool;
    float wander;  // points the pointer moves right after the press
    bool asks;
  };
  const Case cases[] = {
      {tools::ToolType::MagicPen, 0, true},
      {tools::ToolType::MagicPen, 7, true},
      {tools::ToolType::MagicPen, 12, false},
      {tools::ToolType::Pen, 0, false},
      {tools::ToolType::Eraser, 0, false},
  };
  for (const Case& c : cases) {
    sh::Harness h;
    PdfViewerApp* app = open_score(h, {"eraser", "text", "comment", "audio", "mover"});
    ASSERT_TRUE(app);
    set_current_tool(*app, c.tool);
    const sh::Vec2 at = on_screen(*app, 0, 0.5f, 0.45f);
    h.move_pointer(at);
    h.run_frames_until_idle(*app);
    h.press();
    const sh::Instant pressed = h.now();
    h.run_frame(*app);
    if (c.wander > 0) {
      h.move_pointer({at.x + c.wander, at.y});
      h.run_frame(*app);
    }
    // As the real loop does: a frame only when one is due, the clock brought to the next due one;
    // the moments (from the press) at which frames ran, up to 0.9 s. The hold counts from the
    // frame that saw the press; each frame runs one frame time after the clock was brought forward.
    std::vector<std::chrono::milliseconds> frames;
    while (h.now() - pressed < std::chrono::milliseconds(900)) {
      if (!h.frame_due()) {
        const auto wait = h.wait_time();
        if (h.now() + wait - pressed >= std::chrono::milliseconds(900)) break;
        h.advance(wait);
      }
      h.run_frame(*app);
      frames.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(h.now() - pressed));
    }
    const bool asks = std::any_of(frames.begin(), frames.end(), [](std::chrono::milliseconds t) {
      return t >= std::chrono::milliseconds(600) && t <= std::chrono::milliseconds(650);
    });
    std::string seen;
    for (const auto t : frames) seen += " " + std::to_string(t.count());
    EXPECT_EQ(asks, c.asks) << static_cast<int>(c.tool) << " wandering " << c.wander << " points; frames at" << seen;
    h.release();
    h.run_frames_until_idle(*app);
  }
}

// Another tool taken while the pen's hold is under way ends the hold: the same press, held on
// after the Magic Pen is in hand again, opens no dial, and the mark the pen placed last is no
// longer its target.
TEST_F(AppMagicPenTest, AToolChangedDuringTheHoldCancelsItAndDropsThePendingTarget) {
  sh::Harness h;
  PdfViewerApp* app = open_score(h, {"eraser", "text", "comment", "audio", "mover"});
  ASSERT_TRUE(app);
  ASSERT_EQ(current_tool(*app), tools::ToolType::MagicPen);
  overlays::frame_state(*app).pen.target = tools::SelectedItem{tools::selected::LhStamp{"lh-1"}};
  h.move_pointer(on_screen(*app, 0, 0.5f, 0.45f));
  h.run_frames_until_idle(*app);
  h.press();
  const sh::Instant pressed = h.now();
  h.run_frame(*app);
  h.advance(std::chrono::milliseconds(200));
  h.run_frame(*app);
  set_current_tool(*app, tools::ToolType::Pen);
  h.run_frame(*app);
  EXPECT_FALSE(overlays::frame_state(*app).pen.target) << "the pending target goes with the pen";
  set_current_tool(*app, tools::ToolType::MagicPen);
  while (h.now() - pressed < std::chrono::milliseconds(1000)) {
    h.advance(std::chrono::milliseconds(50));
    h.run_frame(*app);
  }
  EXPECT_TRUE(std::holds_alternative<tools::magic_pen::Idle>(overlays::frame_state(*app).pen.phase))
      << "the hold cancelled by the tool change opens no dial";
  h.release();
  h.run_frames_until_idle(*app);
  // A press of its own holds and opens the dial as ever.
  EXPECT_TRUE(hold_open(h, *app, on_screen(*app, 0, 0.5f, 0.45f)));
  h.release();
  h.run_frames_until_idle(*app);
}

// An audio note picked on the dial records at the hold point; the take, saved at the time limit,
// is one pin there, and the pen comes back.
TEST_F(AppMagicPenTest, TheDialsAudioNoteRecordsAtTheHoldPointAndThePenComesBack) {
  audio_test::ManualClock clock;
  sh::Harness h;
  PdfViewerApp* app = open_score(h, {"eraser", "text", "comment", "audio", "mover"});
  ASSERT_TRUE(app);
  app->audio_output_mode = 1;
  ASSERT_TRUE(hold_open(h, *app, on_screen(*app, 0, 0.3f, 0.6f)));
  h.move_pointer(slot_point(*app, 3, 5));
  h.run_frame(*app);
  h.release();
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(recording(*app)) << "the dial's audio note starts the recorder";
  EXPECT_EQ(current_tool(*app), tools::ToolType::Audio);
  clock.advance(31);  // past the 30-second limit, at which the take is saved
  for (int i = 0; i < 4; ++i) h.run_frame(*app);
  EXPECT_FALSE(recording(*app));
  const auto audios = instrument_testing::stored_audios(*app);
  ASSERT_EQ(audios.size(), 1u);
  EXPECT_NEAR(audios.begin()->second.pos[0], 0.3f, 0.01f);
  EXPECT_NEAR(audios.begin()->second.pos[1], 0.6f, 0.01f);
  EXPECT_EQ(current_tool(*app), tools::ToolType::MagicPen) << "the pen comes back after one audio note";
}

TEST_F(AppMagicPenTest, AClickInTheDialsCentreClosesItAndDrawsNothing) {
  sh::Harness h;
  PdfViewerApp* app = open_score(h, {"eraser", "text"});
  ASSERT_TRUE(app);
  const sh::Vec2 hold = on_screen(*app, 0, 0.5f, 0.45f);
  ASSERT_TRUE(hold_open(h, *app, hold));
  const theme::Vec2 c = *overlays::frame_state(*app).pen_page.dial_centre;
  const auto* opened = std::get_if<tools::magic_pen::ToolDial>(&overlays::frame_state(*app).pen.phase);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->held) << "the dial opens held";
  EXPECT_FALSE(opened->click_mode);
  // Released in the centre: the dial stays, waiting for a click, in the pen's state.
  h.move_pointer({c.x, c.y});
  h.run_frame(*app);
  h.release();
  h.run_frames_until_idle(*app, 6);
  const auto* waiting = std::get_if<tools::magic_pen::ToolDial>(&overlays::frame_state(*app).pen.phase);
  ASSERT_TRUE(waiting);
  EXPECT_FALSE(waiting->held);
  EXPECT_TRUE(waiting->click_mode);
  click_at(h, *app, {c.x + 2, c.y + 2});
  EXPECT_TRUE(std::holds_alternative<tools::magic_pen::Idle>(overlays::frame_state(*app).pen.phase));
  EXPECT_EQ(current_tool(*app), tools::ToolType::MagicPen);
  EXPECT_EQ(stored_count(*app, Stored::Strokes), 0u) << "the closing click reaches no tool";
  EXPECT_TRUE(texts(*app).empty());
}

// The click that closes the dial without a choice reaches no tool, but it is still a click on the
// page with the pen in hand: the pen takes up no mark, so the click lets go of the selection.
TEST_F(AppMagicPenTest, AClickThatClosesTheDialWithoutAChoiceLetsGoOfTheSelection) {
  struct Case {
    const char* name;
    bool far;  // the closing click 330 points below the dial's centre, else in its centre
  };
  for (const Case c : {Case{"a click in the dial's centre", false}, Case{"a click far from the dial", true}}) {
    SCOPED_TRACE(c.name);
    sh::Harness h;
    PdfViewerApp* app = open_score(h, {"eraser", "text"});
    ASSERT_TRUE(app);
    // A stroke drawn with the pen, the mark the selection holds.
    const sh::Vec2 at = on_screen(*app, 0, 0.3f, 0.2f);
    draw_zigzag(h, *app, at);
    const auto drawn = sidecar::from_doc(*app->annotations->doc).strokes;
    ASSERT_EQ(drawn.size(), 1u);
    const tools::SelectedItem stroke{tools::selected::Stroke{drawn.begin()->first}};

    ASSERT_TRUE(hold_open(h, *app, on_screen(*app, 0, 0.5f, 0.05f)));
    const theme::Vec2 centre = *overlays::frame_state(*app).pen_page.dial_centre;
    h.move_pointer({centre.x, centre.y});
    h.run_frame(*app);
    h.release();
    h.run_frames_until_idle(*app, 6);
    ASSERT_TRUE(std::holds_alternative<tools::magic_pen::ToolDial>(overlays::frame_state(*app).pen.phase));
    app->board->tools->selection = stroke;
    app->board->tools->page.held = stroke;

    const sh::Vec2 close = c.far ? sh::Vec2{centre.x, centre.y + 330} : sh::Vec2{centre.x + 2, centre.y + 2};
    click_at(h, *app, close);
    EXPECT_TRUE(std::holds_alternative<tools::magic_pen::Idle>(overlays::frame_state(*app).pen.phase));
    EXPECT_EQ(app->board->tools->selection, std::nullopt) << "the click lets go of the selection";
    EXPECT_EQ(app->board->tools->page.held, std::nullopt) << "and of the mark held";
    EXPECT_EQ(stored_count(*app, Stored::Strokes), 1u) << "the closing click draws nothing";
  }
}

TEST_F(AppMagicPenTest, TheStampRingPlacesTheFingerClickedAtTheHoldPoint) {
  sh::Harness h;
  PdfViewerApp* app = open_score(h, {"text", "zorv"});
  ASSERT_TRUE(app);
  // "zorv" is the second of the two dial tools (catalogue order: Text first).
  ASSERT_TRUE(open_stamp_ring(h, *app, on_screen(*app, 0, 0.4f, 0.5f)));
  // Released over the ring: nothing placed yet, the ring's released flag on in the pen's state; a
  // click on the third of five slots places "m".
  EXPECT_EQ(stored_count(*app, Stored::ZorvStamps), 0u);
  h.run_frame(*app);  // the ring's first frame with every button up
  const auto* ring = std::get_if<tools::magic_pen::StampDial>(&overlays::frame_state(*app).pen.phase);
  ASSERT_TRUE(ring);
  EXPECT_TRUE(ring->released);
  click_at(h, *app, slot_point(*app, 2, 5));
  const auto stamps = instrument_testing::stored_zorv_stamps(*app);
  ASSERT_EQ(stamps.size(), 1u);
  const auto& stamp = stamps.begin()->second;
  EXPECT_EQ(stamp.finger, model::ZorvFinger::M);
  EXPECT_NEAR(stamp.pos[0], 0.4f, 0.01f);
  EXPECT_NEAR(stamp.pos[1], 0.5f, 0.01f);
  EXPECT_EQ(current_tool(*app), tools::ToolType::MagicPen);
  // The pen's options row offers the placed stamp's colour and size.
  ui::toolbar::set_trace(true);
  h.run_frame(*app);
  const bool target_row = ui::toolbar::traced("Stamp") != nullptr;
  ui::toolbar::set_trace(false);
  EXPECT_TRUE(target_row) << "the magic pen's row for the stamp it placed";
}

// A click on the stamp ring belongs to the ring alone: a comment pin or a masking tape lying under
// the slot clicked is neither opened nor tapped; only the finger is placed.
TEST_F(AppMagicPenTest, AClickOnTheStampRingReachesNoPinOrTapeBeneathIt) {
  for (const bool tape : {false, true}) {
    SCOPED_TRACE(tape ? "a tape under the slot" : "a comment pin under the slot");
    sh::Harness h;
    PdfViewerApp* app = open_score(h, {"text", "zorv"});
    ASSERT_TRUE(app);
    ASSERT_TRUE(open_stamp_ring(h, *app, on_screen(*app, 0, 0.4f, 0.5f)));
    const sh::Vec2 slot = slot_point(*app, 2, 5);
    const sh::Vec2 top_left = on_screen(*app, 0, 0, 0), bottom_right = on_screen(*app, 0, 1, 1);
    const float u = (slot.x - top_left.x) / (bottom_right.x - top_left.x);
    const float v = (slot.y - top_left.y) / (bottom_right.y - top_left.y);
    if (tape) {
      shared::masking_tape::MaskingTapeData t;
      t.id = "t1";
      t.author = "bo";
      t.start = {u - 0.04f, v - 0.015f};
      t.end = {u + 0.04f, v + 0.015f};
      store_mask(*app, t);
    } else {
      model::CommentData note;
      note.id = "pin";
      note.author = "bo";
      note.text = "breathe";
      note.pos = {u, v};
      store_comment(*app, note);
    }
    h.run_frames_until_idle(*app, 6);
    ASSERT_TRUE(std::holds_alternative<tools::magic_pen::StampDial>(overlays::frame_state(*app).pen.phase));
    click_at(h, *app, slot);
    EXPECT_EQ(instrument_testing::stored_zorv_stamps(*app).size(), 1u) << "the ring places its finger";
    EXPECT_FALSE(audio_takes_testing::pin_popup(*app)) << "no popup opens under the ring";
    if (tape) {
      EXPECT_FALSE(instrument_testing::shared_mask_state(*app, "t1").has_value()) << "the tape stays down";
    }
  }
}

// A string number placed from the ring carries an id beginning "string-" (the stamp dials' own
// begin "str-").
TEST_F(AppMagicPenTest, AStringNumberFromTheRingIsNamedAsTheRingNamesIt) {
  sh::Harness h;
  PdfViewerApp* app = open_score(h, {"text", "string"});
  ASSERT_TRUE(app);
  ASSERT_TRUE(open_stamp_ring(h, *app, on_screen(*app, 0, 0.4f, 0.5f)));
  click_at(h, *app, slot_point(*app, 1, 7));
  const auto ids = instrument_testing::stored_ids(*app, Stored::StringStamps);
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids[0].rfind("string-", 0), 0u) << ids[0];
}

// The colour chosen in the pen's row for the stamp it has just placed restyles that stamp, and
// becomes the stamps' armed colour in all three families' settings.
TEST_F(AppMagicPenTest, TheStampItPlacedTakesTheColourChosenInItsRow) {
  sh::Harness h;
  PdfViewerApp* app = open_score(h, {"text", "zorv"});
  ASSERT_TRUE(app);
  ASSERT_TRUE(open_stamp_ring(h, *app, on_screen(*app, 0, 0.4f, 0.5f)));
  click_at(h, *app, slot_point(*app, 2, 5));
  ASSERT_EQ(instrument_testing::stored_zorv_stamps(*app).size(), 1u);
  auto click_control = [&](std::string_view label) {
    ui::toolbar::set_trace(true);
    h.run_frame(*app);
    const ui::toolbar::TracedItem* item = ui::toolbar::traced(label);
    const std::optional<sh::Vec2> at =
        item ? std::optional(sh::Vec2{(item->rect.min.x + item->rect.max.x) / 2, (item->rect.min.y + item->rect.max.y) / 2})
             : std::nullopt;
    ui::toolbar::set_trace(false);
    if (at) click_at(h, *app, *at);
    return at.has_value();
  };
  // The stamp's colour popup (it shows the armed black), then "Ink blue" in it.
  const tools::Rgba blue{0x1c, 0x42, 0x96, 255};
  ASSERT_NE(app->tool_styles->zorv_color, blue);
  ASSERT_TRUE(click_control("swatch000000"));
  ASSERT_TRUE(click_control("swatch1c4296"));
  EXPECT_EQ(instrument_testing::stored_zorv_stamps(*app).begin()->second.color, blue);
  EXPECT_EQ(*tools::stamp_pair(*app->tool_styles).color, blue);
  const history::HistoryConfig& c = app->history->config;
  EXPECT_EQ(c.last_zorv_color, blue);
  EXPECT_EQ(c.last_lh_color, blue);
  EXPECT_EQ(c.last_string_color, blue);
  ASSERT_TRUE(app->history->flush_saves());
  const auto file = history::HistoryManager::new_().config;
  EXPECT_EQ(file.last_zorv_color, blue) << "in the settings file the next start reads";
}

// The base row's ink goes to the selected stroke: the stroke the pen has just drawn (and so
// selected) takes a colour picked in the row at once, in the document and so in a room's peers';
// with nothing selected the stroke keeps its ink and only the pen's own changes.
TEST_F(AppMagicPenTest, TheRowsInkRewritesTheSelectedStrokeOnly) {
  const model::Color red{0xc4, 0x28, 0x28, 255}, blue{0x1c, 0x42, 0x96, 255};
  struct Case {
    const char* name;
    bool selected, in_room;
  };
  for (const Case c : {Case{"the stroke drawn stays selected", true, false},
                       Case{"nothing selected", false, false},
                       Case{"the stroke drawn in a room", true, true}}) {
    SCOPED_TRACE(c.name);
    sh::Harness h;
    PdfViewerApp* app = open_score(h, {"text", "mover"});
    ASSERT_TRUE(app);
    std::optional<room_testing::HostedRoom> room;
    if (c.in_room) room.emplace(*app, "INK001");
    app->tool_styles->pen_color = red;
    const sh::Vec2 at = on_screen(*app, 0, 0.3f, 0.6f);
    draw_zigzag(h, *app, at);
    const auto drawn = sidecar::from_doc(*app->annotations->doc).strokes;
    ASSERT_EQ(drawn.size(), 1u);
    const std::string id = drawn.begin()->first;
    ASSERT_EQ(drawn.begin()->second.color, red);
    ASSERT_EQ(app->board->tools->selection, std::optional(tools::SelectedItem{tools::selected::Stroke{id}}))
        << "the pen selects the stroke it stored";
    if (!c.selected) app->board->tools->selection.reset();
    ASSERT_TRUE(click_traced(h, *app, "swatch1c4296")) << "the row's Ink blue";
    EXPECT_EQ(app->tool_styles->pen_color, blue);
    EXPECT_EQ(app->history->config.last_pen_color, blue);
    const model::Color stored = c.selected ? blue : red;
    EXPECT_EQ(sidecar::from_doc(*app->annotations->doc).strokes.at(id).color, stored);
    if (room) {
      room->taken();
      const auto seen = sidecar::from_doc(room->peer).strokes;
      ASSERT_EQ(seen.count(id), 1u);
      EXPECT_EQ(seen.at(id).color, stored) << "the peer has the stroke in its new ink";
    }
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
    ASSERT_EQ(current_tool(*app), barre ? tools::ToolType::Barre : tools::ToolType::Ligado);
    // The next press and release end the shape where the pointer goes up.
    h.advance(std::chrono::seconds(1));
    drag_in_frames(h, *app, on_screen(*app, 0, 0.5f, 0.5f), on_screen(*app, 0, 0.6f, 0.55f), 4);
    // The frames the release asked for.
    h.run_frame(*app);
    h.run_frame(*app);
    const auto ligados = instrument_testing::stored_ligados(*app);
    const std::size_t barres_before = stored_count(*app, Stored::Barres);
    EXPECT_EQ(stored_count(*app, Stored::Strokes), 0u) << "no ink on the way";
    if (!barre) {
      ASSERT_EQ(ligados.size(), 1u);
      const model::LigadoData& l = ligados.begin()->second;
      EXPECT_NEAR(l.start[0], 0.3f, 0.01f) << "from the hold point";
      EXPECT_NEAR(l.end[0], 0.6f, 0.01f) << "to the release";
      EXPECT_EQ(current_tool(*app), tools::ToolType::MagicPen);
      continue;
    }
    // The barre goes on to its dial at the hold point; a click on a spoke stores it, level.
    ASSERT_TRUE(overlays::frame_state(*app).barre_dial);
    EXPECT_EQ(barres_before, 0u);
    h.advance(std::chrono::seconds(1));
    click_at(h, *app, {hold.x, hold.y - 80});
    const auto barres = instrument_testing::stored_barres(*app);
    ASSERT_EQ(barres.size(), 1u);
    const model::BarreData& b = barres.begin()->second;
    EXPECT_NEAR(b.start[0], 0.3f, 0.01f);
    EXPECT_NEAR(b.end[0], 0.6f, 0.01f);
    EXPECT_FLOAT_EQ(b.end[1], b.start[1]);
    EXPECT_EQ(b.label, instrument_testing::composed_barre_label(*app, *client::barre_label::fret_from_vector({0, -80})));
    EXPECT_EQ(current_tool(*app), tools::ToolType::MagicPen);
  }
}

// The pen follows the pointer only while it is on the page: a press held still whose pointer
// wanders a few points off the page's edge onto the board beside it opens no dial until it is
// back on the page, and a slur picked on the dial whose release lies off the page ends at its
// hold point (as a bare click there would).
TEST_F(AppMagicPenTest, ThePenFollowsThePointerOnlyOnThePage) {
  sh::Harness h;
  PdfViewerApp* app = open_score(h, {"ligado"});
  ASSERT_TRUE(app);
  const sh::Vec2 edge = on_screen(*app, 0, 1.0f, 0.5f);
  const sh::Vec2 inside{edge.x - 3, edge.y}, beside{edge.x + 4, edge.y};
  ImGui::SetCurrentContext(h.imgui());
  ASSERT_LT(beside.x + 40, ImGui::GetIO().DisplaySize.x) << "the board shows background right of the page";
  auto dial_open = [&] {
    return std::holds_alternative<tools::magic_pen::ToolDial>(overlays::frame_state(*app).pen.phase);
  };
  h.move_pointer(inside);
  h.run_frame(*app);
  h.press();
  h.run_frame(*app);
  h.move_pointer(beside);  // 7 points: the hold still stands
  for (int i = 0; i < 60; ++i) h.run_frame(*app);
  EXPECT_FALSE(dial_open()) << "held 1 s beside the page";
  h.move_pointer(inside);
  for (int i = 0; i < 3 && !dial_open(); ++i) h.run_frame(*app);
  ASSERT_TRUE(dial_open()) << "back on the page, the hold that is due opens the dial";
  h.run_frame(*app);
  h.move_pointer(slot_point(*app, 0, 1));
  h.run_frame(*app);
  h.release();
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(current_tool(*app), tools::ToolType::Ligado);
  h.advance(std::chrono::seconds(1));
  drag_in_frames(h, *app, on_screen(*app, 0, 0.5f, 0.5f), {beside.x, beside.y + 20}, 4);
  h.run_frame(*app);
  h.run_frame(*app);
  const auto ligados = instrument_testing::stored_ligados(*app);
  ASSERT_EQ(ligados.size(), 1u);
  const model::LigadoData& l = ligados.begin()->second;
  // Collapsed to the hold point, the release places the slur a bare click makes there: level,
  // 0.2 of the page to the right (at most to 0.95), not towards the pointer off the page.
  EXPECT_FLOAT_EQ(l.end[1], l.start[1]) << "the preview collapsed to the hold point off the page";
  EXPECT_NEAR(l.end[0], std::min(l.start[0] + 0.2f, 0.95f), 1e-5);
}

// The pen's options row edits the dial's tools in the window: the Dial Tools panel stays open over
// frames, a tool unticked there leaves the stored list and the next dial, and the last tool stays.
// In a room the stroke the pen has begun is drawn live into the document; the hold that opens the
// dial takes it out again as live drawing, so an undo has nothing of it to bring back.
TEST_F(AppMagicPenTest, InARoomTheHoldTakesTheLiveStrokeAwayAndAnUndoDoesNotBringItBack) {
  sh::Harness h;
  PdfViewerApp* app = open_score(h, {"eraser", "text", "comment", "audio", "mover"});
  ASSERT_TRUE(app);
  room_testing::HostedRoom room(*app, "PEN001");
  auto strokes = [&](const platform::crdt::Doc& doc) { return sidecar::from_doc(doc).strokes.size(); };
  auto dial_open = [&] {
    return std::holds_alternative<tools::magic_pen::ToolDial>(overlays::frame_state(*app).pen.phase);
  };
  // The pen pressed and moved a little (less than a hold may wander), then held still until the
  // dial opens.
  const sh::Vec2 at = on_screen(*app, 0, 0.40f, 0.45f);
  h.move_pointer(at);
  h.run_frame(*app);
  h.press();
  for (int i = 1; i <= 3; ++i) {
    h.move_pointer({at.x + 2.0f * static_cast<float>(i), at.y});
    h.run_frame(*app);
  }
  ASSERT_EQ(strokes(*app->annotations->doc), 1u) << "the stroke is live in the room's document";
  for (int i = 0; i < 90 && !dial_open(); ++i) h.run_frame(*app);
  ASSERT_TRUE(dial_open());
  EXPECT_EQ(strokes(*app->annotations->doc), 0u) << "the hold leaves no ink";
  h.release();
  h.run_frame(*app);
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(dial_open());
  sh::Modifiers ctrl;
  ctrl.ctrl = true;
  ctrl.command = true;
  h.tap_key(sh::Key::Z, ctrl);
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(strokes(*app->annotations->doc), 0u) << "an undo brings the stroke the hold took away back";
  room.taken();
  EXPECT_EQ(strokes(room.peer), 0u) << "nor does the room get it back";
}

// The Dial Tools segment counts the tools the dial offers: the guitar's own only while the guitar
// rail is shown.
TEST_F(AppMagicPenTest, TheDialToolsSegmentCountsTheToolsTheDialOffers) {
  sh::Harness h;
  PdfViewerApp* app = open_score(h, {"text", "barre", "zorv"});
  ASSERT_TRUE(app);
  for (const auto& [guitar, label] : {std::pair{true, "Dial Tools \u00b7 3 \u23f7"},
                                      std::pair{false, "Dial Tools \u00b7 1 \u23f7"}}) {
    SCOPED_TRACE(guitar ? "guitar rail shown" : "guitar rail hidden");
    ASSERT_TRUE(app->set_secondary_toolbar(0, guitar));
    h.run_frames_until_idle(*app, 4);
    ui::toolbar::set_trace(true);
    h.run_frame(*app);
    EXPECT_NE(ui::toolbar::traced(label), nullptr);
    ui::toolbar::set_trace(false);
  }
  EXPECT_EQ(app->magic_pen_tools,
            (std::vector<tools::ToolType>{tools::ToolType::Text, tools::ToolType::Barre, tools::ToolType::ZorvStamp}))
      << "the stored list keeps the guitar's tools";
}

TEST_F(AppMagicPenTest, TheDialToolsPanelChangesTheStoredToolsAndTheNextDial) {
  sh::Harness h;
  PdfViewerApp* app = open_score(h, {"text", "mover"});
  ASSERT_TRUE(app);
  const auto click_traced = [&](std::string_view label) { return AppMagicPenTest::click_traced(h, *app, label); };
  ASSERT_TRUE(click_traced("Dial Tools \u00b7 2 \u23f7")) << "the segment counts the two stored tools";
  {
    // Each tool is a row of its own, at least 240 points wide and 24 tall, marked when on the dial.
    ui::toolbar::set_trace(true);
    h.run_frame(*app);
    for (const auto& [name, on] : {std::pair{"Text", true}, std::pair{"Ligado", false}}) {
      SCOPED_TRACE(name);
      const ui::toolbar::TracedItem* row = ui::toolbar::traced(name);
      ASSERT_NE(row, nullptr);
      EXPECT_GE(row->rect.width(), 240.0f);
      EXPECT_FLOAT_EQ(row->rect.height(), 24.0f);
      EXPECT_EQ(row->selected, on);
    }
    // The panel's own frame: margins of 10 across and 8 down, corners of 8, items 6 apart.
    const ImGuiWindow* panel = ImGui::FindWindowByName("##magic_pen_dial_tools_panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FLOAT_EQ(panel->WindowPadding.x, 10.0f);
    EXPECT_FLOAT_EQ(panel->WindowPadding.y, 8.0f);
    EXPECT_FLOAT_EQ(panel->WindowRounding, 8.0f);
    // Under its segment, but kept inside the 800-point window: its letters' column is not cut off.
    EXPECT_LE(panel->Pos.x + panel->Size.x, 800.0f - 8.0f);
    EXPECT_GE(panel->Pos.x, 8.0f);
    const ui::toolbar::TracedItem* select_all = ui::toolbar::traced("Select All");
    const ui::toolbar::TracedItem* deselect_all = ui::toolbar::traced("Deselect All");
    ASSERT_TRUE(select_all && deselect_all);
    EXPECT_FLOAT_EQ(select_all->rect.min.x - panel->Pos.x, 10.0f);
    EXPECT_FLOAT_EQ(select_all->rect.min.y - panel->Pos.y, 8.0f);
    EXPECT_FLOAT_EQ(deselect_all->rect.min.x - select_all->rect.max.x, 6.0f);
    ui::toolbar::set_trace(false);
  }
  ASSERT_TRUE(click_traced("Text")) << "the panel stays open on the next frames";
  EXPECT_EQ(app->history->config.magic_pen_tools, (std::vector<std::string>{"mover"}));
  EXPECT_TRUE(click_traced("Dial Tools \u00b7 1 \u23f7")) << "the count follows the change";
  ASSERT_TRUE(click_traced("Dial Tools \u00b7 1 \u23f7"));
  clear_toasts(*app);
  ASSERT_TRUE(click_traced("Mover"));
  EXPECT_EQ(app->history->config.magic_pen_tools, (std::vector<std::string>{"mover"})) << "the last tool stays";
  EXPECT_NE(std::find(toasts(*app).begin(), toasts(*app).end(), "At least one tool has to stay on the dial."),
            toasts(*app).end());
  ASSERT_TRUE(click_traced("Music Tools"));
  EXPECT_EQ(app->history->config.magic_pen_tools, (std::vector<std::string>{"mover", "ligado", "notation"}));
  // The application's dial holds the tools themselves, and the file has the ids at once.
  EXPECT_EQ(app->magic_pen_tools, (std::vector<tools::ToolType>{tools::ToolType::Mover, tools::ToolType::Ligado,
                                                                tools::ToolType::NotationStamp}));
  EXPECT_EQ(history::HistoryManager::at(app->history->path).config.magic_pen_tools,
            (std::vector<std::string>{"mover", "ligado", "notation"}));
  // A click on the page closes the panel; the next dial offers the three tools, Mover in the first
  // of its slots.
  h.click(on_screen(*app, 0, 0.2f, 0.2f));
  h.run_frames_until_idle(*app, 6);
  ui::toolbar::set_trace(true);
  h.run_frame(*app);
  EXPECT_EQ(ui::toolbar::traced("Music Tools"), nullptr) << "closed by the click outside";
  ui::toolbar::set_trace(false);
  const sh::Vec2 hold = on_screen(*app, 0, 0.5f, 0.45f);
  ASSERT_TRUE(hold_open(h, *app, hold));
  h.move_pointer(slot_point(*app, 0, 3));
  h.run_frame(*app);
  h.release();
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(current_tool(*app), tools::ToolType::Mover);
}

// The dial's operations are the application's own: the stored tools, the dial opened at a page
// point, each tool picked on it (the phase and the tool in hand after the pick), and the hand-back
// that applies only to the tool picked.
TEST_F(AppMagicPenTest, TheDialsOperationsAreTheApplicationsOwn) {
  namespace mp = tools::magic_pen;
  using T = tools::ToolType;
  sh::Harness h;
  PdfViewerApp* app = open_score(h, {"eraser"});
  ASSERT_TRUE(app);
  app->set_magic_pen_tools({T::Mover, T::Eraser});
  EXPECT_EQ(app->magic_pen_tools, (std::vector<T>{T::Mover, T::Eraser})) << "the list itself";
  EXPECT_EQ(history::HistoryManager::at(app->history->path).config.magic_pen_tools,
            (std::vector<std::string>{"eraser", "mover"}))
      << "saved as the ids in catalogue order";
  enum class Phase { Idle, ToolDial, StampDial, Picked };
  const auto phase = [&] { return static_cast<Phase>(overlays::frame_state(*app).pen.phase.index()); };
  const struct {
    T picked;
    Phase phase;
    T in_hand;
  } cases[] = {
      {T::Eraser, Phase::Picked, T::Eraser},       {T::Mover, Phase::Picked, T::Mover},
      {T::Ligado, Phase::Picked, T::Ligado},       {T::Barre, Phase::Picked, T::Barre},
      {T::LhStamp, Phase::StampDial, T::MagicPen}, {T::VoiceHighlighter, Phase::Idle, T::MagicPen},
      {T::Pen, Phase::Idle, T::MagicPen},          {T::NotationStamp, Phase::Picked, T::MagicPen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.picked));
    set_current_tool(*app, T::MagicPen);
    app->pick_magic_pen_tool(c.picked);
    EXPECT_EQ(phase(), Phase::Idle) << "no dial open: nothing happens";
    EXPECT_FALSE(app->open_magic_pen_dial(0, 0.3f, 0.4f)) << "no live stroke to take away";
    const auto* dial = std::get_if<mp::ToolDial>(&overlays::frame_state(*app).pen.phase);
    ASSERT_TRUE(dial);
    EXPECT_EQ(dial->at, (std::array<float, 2>{0.3f, 0.4f}));
    app->pick_magic_pen_tool(c.picked);
    EXPECT_EQ(phase(), c.phase);
    EXPECT_EQ(current_tool(*app), c.in_hand);
    if (c.picked == T::NotationStamp) {
      EXPECT_TRUE(instrument_testing::palette_open(*app)) << "at the hold point";
    }
    if (c.phase == Phase::Picked) {
      EXPECT_FALSE(app->finish_magic_pen(c.picked == T::Eraser ? T::Mover : T::Eraser, std::nullopt))
          << "another tool's end hands nothing back";
      EXPECT_TRUE(app->finish_magic_pen(c.picked, std::nullopt));
      EXPECT_EQ(phase(), Phase::Idle);
      EXPECT_EQ(current_tool(*app), T::MagicPen);
    }
    overlays::frame_state(*app).pen = {};
  }
}

// A finger placed from the ring is the session's target, not the instrument tools' mark placed
// last; a slot beyond the ring's count places nothing and closes it.
TEST_F(AppMagicPenTest, TheRingsStampIsThePensTargetAlone) {
  namespace mp = tools::magic_pen;
  using T = tools::ToolType;
  sh::Harness h;
  PdfViewerApp* app = open_score(h, {"lh", "zorv"});
  ASSERT_TRUE(app);
  ASSERT_FALSE(app->open_magic_pen_dial(0, 0.6f, 0.3f));
  app->pick_magic_pen_tool(T::ZorvStamp);
  EXPECT_FALSE(app->place_magic_pen_stamp(5)) << "the right hand has five fingers";
  EXPECT_TRUE(std::holds_alternative<mp::Idle>(overlays::frame_state(*app).pen.phase));
  EXPECT_TRUE(instrument_testing::stored_zorv_stamps(*app).empty());
  ASSERT_FALSE(app->open_magic_pen_dial(0, 0.6f, 0.3f));
  app->pick_magic_pen_tool(T::LhStamp);
  ASSERT_TRUE(app->place_magic_pen_stamp(5));
  const auto stamps = instrument_testing::stored_lh_stamps(*app);
  ASSERT_EQ(stamps.size(), 1u);
  const auto& [id, stamp] = *stamps.begin();
  EXPECT_EQ(stamp.finger, static_cast<model::LhFinger>(5));
  EXPECT_EQ(id.rfind("lh-", 0), 0u);
  EXPECT_EQ(stamp.author, "ann");
  const auto& target = overlays::frame_state(*app).pen.target;
  ASSERT_TRUE(target);
  EXPECT_EQ(target->kind(), tools::SelKind::LhStamp);
  EXPECT_EQ(target->id(), id);
  EXPECT_EQ(instruments_last_placed(*app), std::nullopt);
  EXPECT_EQ(current_tool(*app), T::MagicPen);
}

// An Escape pressed with the tool dial or a fingering ring open closes it and nothing more: the
// Magic Pen stays in hand, armed for the next hold. A second Escape, with nothing open, puts the
// tool away as it does for any tool.
TEST_F(AppMagicPenTest, AnEscapeClosesTheOpenDialAndLeavesThePenInHand) {
  namespace mp = tools::magic_pen;
  using T = tools::ToolType;
  sh::Harness h;
  PdfViewerApp* app = open_score(h, {"eraser", "text", "lh"});
  ASSERT_TRUE(app);
  h.run_frames_until_idle(*app, 6);
  const auto& pen = overlays::frame_state(*app).pen;
  struct Case {
    const char* what;
    std::optional<T> ring;
  };
  for (const Case& c : {Case{"the tool dial", std::nullopt}, Case{"the left hand's ring", T::LhStamp}}) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(current_tool(*app), T::MagicPen);
    app->open_magic_pen_dial(0, 0.5f, 0.45f);
    if (c.ring) app->pick_magic_pen_tool(*c.ring);
    ASSERT_TRUE(c.ring ? std::holds_alternative<mp::StampDial>(pen.phase) : std::holds_alternative<mp::ToolDial>(pen.phase));
    h.tap_key(sh::Key::Escape);
    h.run_frames_until_idle(*app, 6);
    EXPECT_TRUE(std::holds_alternative<mp::Idle>(pen.phase)) << "the Escape closes it";
    EXPECT_EQ(current_tool(*app), T::MagicPen) << "and leaves the pen in hand";
    EXPECT_TRUE(instrument_testing::stored_lh_stamps(*app).empty()) << "nothing is placed";
  }
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(current_tool(*app), T::None) << "with nothing open, the Escape puts the tool away";
}

}  // namespace
}  // namespace client::app::documents_test
