// The instrument layers as painted: the masking tape peeked under on a guest's own screen (and
// the guest's eraser going through it there alone), and the staff bars' glyphs in the music font.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "client/src/app/app.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/instrument_steps/instrument_step.hpp"
#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "client/src/notation_tools/metric_ruler_tool.hpp"
#include "client/tests/history_test_support.hpp"
#include "client/src/ticks/ticks.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "imgui.h"
#include "platform/src/shell/cursors.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"
#include "client/src/model/comment_data.hpp"
#include "client/tests/app_audio_takes_support.hpp"
#include "client/tests/app_documents_state_support.hpp"
#include "client/tests/app_instrument_fixture.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/tests/app_rows_support.hpp"
#include "client/src/instrument_tools/keyboard_tool.hpp"
#include "shared/src/piano_guide/piano_guide.hpp"
#include "shared/src/piano_keyboard/piano_keyboard.hpp"
#include "shared/src/staff_bar/staff_layout.hpp"
#include "shared/src/violin_fingerboard/violin_fingerboard.hpp"
#include "shared/src/violin_guide/violin_guide.hpp"
#include "tests/support/run_tool.hpp"
#include <fmt/format.h>
#include <set>

namespace client::app {
namespace {

namespace fs = std::filesystem;
namespace sh = platform::shell;
using frame_testing::all_pages_arrived;
using frame_testing::click_in_frames;
using frame_testing::drag_in_frames;
using frame_testing::drawn_page_rect;
using frame_testing::on_page;
using frame_testing::run_until_pages;
using tools::ToolType;
using namespace instrument_testing;
using namespace std::chrono_literals;

sh::Harness& shared_harness() {
  static sh::Harness* h = new sh::Harness();
  return *h;
}

class AppInstrumentLayersTest : public InstrumentApp {
 protected:
  AppInstrumentLayersTest() : InstrumentApp(shared_harness(), 2) {}

  // Well after any earlier click, two clicks close together at a point of the first page.
  // Each press and release in a frame of its own, then the frames the program asks for, as the
  // real loop runs them between a hand's movements.
  void double_click(float u, float v) {
    h.advance(std::chrono::seconds(1));
    h.move_pointer(on_page(*app, 0, u, v));
    auto settle = [&] {
      h.run_frame(*app);
      for (int i = 0; i < 4 && h.frame_due(); ++i) h.run_frame(*app);
    };
    for (int i = 0; i < 2; ++i) {
      h.press();
      settle();
      h.release();
      settle();
    }
  }
};

// The room's live state of a tape: none while nothing was written.
std::optional<shared::masking_tape::MaskState> room_tape_state(PdfViewerApp& app, const std::string& id) {
  const auto bytes = shared_mask_state(app, id);
  if (!bytes) return std::nullopt;
  const auto s = canvas::view_frame::decode_mask_state(*bytes);
  return s ? std::optional(s->state) : std::nullopt;
}

TEST_F(AppInstrumentLayersTest, ATapPeeksUnderTheTapeForTheWholeRoomAlsoFromAGuest) {
  pick(ToolType::MaskingTape);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.3f), on_page(*app, 0, 0.8f, 0.35f), 10);
  const auto tapes = stored_ids(*app, Stored::Masks);
  ASSERT_EQ(tapes.size(), 1u);
  const std::string id = tapes.front();
  auto shared_state = [&] { return shared_mask_state(*app, id); };
  ASSERT_FALSE(shared_state().has_value()) << "a fresh tape covers the music";

  // The owner's tap lifts the tape for everyone; a second tap puts it back.
  const sh::Vec2 on_tape = on_page(*app, 0, 0.5f, 0.32f);
  h.click(on_tape);
  h.run_frames_until_idle(*app, 6);
  const auto lifted = shared_state();
  ASSERT_TRUE(lifted.has_value());
  EXPECT_EQ(stored_count(*app, Stored::Masks), 1u) << "the tap places no second tape";

  // A guest's tap puts it back down in the room's own state, and the next one lifts it again:
  // the guest toggles the tape for everyone (only flashing stays the host's).
  app->mode = mode::Room{"ROOM42", std::nullopt, false};
  h.click(on_tape);
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(room_tape_state(*app, id), shared::masking_tape::MaskState::Down);
  h.click(on_tape);
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(shared_state(), lifted);
  EXPECT_EQ(stored_count(*app, Stored::Masks), 1u);
  // The host's tap changes it too.
  app->mode = mode::Room{"ROOM42", std::nullopt, true};
  h.click(on_tape);
  h.run_frames_until_idle(*app, 6);
  EXPECT_NE(shared_state(), lifted);
}

// With no tool in hand (a score opens so, and Escape leaves it so) a click on a comment pin opens
// its popup and a tap on a tape lifts it, as with the tools; nothing is taken up or placed.
TEST_F(AppInstrumentLayersTest, WithNoToolInHandAClickOpensACommentPinAndTapsATape) {
  model::CommentData note;
  note.id = "pin";
  note.author = "bo";
  note.text = "breathe";
  note.pos = {0.5f, 0.7f};
  documents_test::store_comment(*app, note);
  pick(ToolType::MaskingTape);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.3f), on_page(*app, 0, 0.8f, 0.35f), 10);
  const auto tapes = stored_ids(*app, Stored::Masks);
  ASSERT_EQ(tapes.size(), 1u);
  clear_selection(*app);
  pick(ToolType::None);
  ASSERT_FALSE(audio_takes_testing::pin_popup(*app));

  h.click(on_page(*app, 0, 0.5f, 0.32f));
  h.run_frames_until_idle(*app, 6);
  EXPECT_TRUE(shared_mask_state(*app, tapes.front()).has_value()) << "the tap lifts the tape";
  h.click(on_page(*app, 0, 0.5f, 0.7f));
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(audio_takes_testing::pin_popup(*app), "pin");
  EXPECT_EQ(stored_count(*app, Stored::Masks), 1u);
  EXPECT_EQ(current_tool(*app), ToolType::None);
}

// A double click with the Mover on a comment opens it for editing, whoever wrote it: its text in
// the editor and the popup closed; a single click opens no editor.
TEST_F(AppInstrumentLayersTest, AMoversDoubleClickOpensACommentForEditing) {
  model::CommentData note;
  note.id = "pin";
  note.author = "bo";
  note.text = "breathe";
  note.pos = {0.4f, 0.6f};
  documents_test::store_comment(*app, note);
  pick(ToolType::Mover);
  const tools::PinState& pins = app->board->tools->page.pins;
  h.click(on_page(*app, 0, 0.4f, 0.6f));
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(app->overlays->composer.editing_id.has_value()) << "one click opens no editor";
  // Well after that click, two close together.
  double_click(0.4f, 0.6f);
  const auto& composer = app->overlays->composer;
  EXPECT_EQ(composer.editing_id, "pin") << "the double click opens the editor";
  EXPECT_EQ(composer.buffer, "breathe");
  EXPECT_FALSE(composer.private_flag);
  EXPECT_FALSE(pins.popup.has_value());
}

// A private comment with an alarm sign, as a file brings it: the Mover's double click opens it
// for editing still private and with its sign, so that saving the edit keeps both.
TEST_F(AppInstrumentLayersTest, AMoversDoubleClickOpensAPrivateCommentOfTheFileWithItsSign) {
  model::CommentData note;
  note.id = "private-note";
  app->history->config.username = "ana";
  note.author = "ana";  // a private comment shows to its author alone
  note.text = "breathe";
  note.pos = {0.3f, 0.7f};
  const auto sign = shared::comment_sign::CommentSignSpec::make(3, true, 6000);
  const auto bytes = sign.encode();
  sidecar::SidecarState file;
  file.comments[note.id] = note;
  file.private_comments.insert(note.id);
  file.comment_signs[note.id] = sidecar::Bytes(bytes.begin(), bytes.end());
  sidecar::sync_to_doc(file, *app->annotations->doc);
  pick(ToolType::Mover);
  // Well after any earlier click of the shared window: the first click is a single one.
  h.advance(std::chrono::seconds(1));
  h.click(on_page(*app, 0, 0.3f, 0.7f));
  h.run_frames_until_idle(*app, 6);
  double_click(0.3f, 0.7f);
  const auto& composer = app->overlays->composer;
  ASSERT_EQ(composer.editing_id, "private-note") << "the double click opens the editor";
  EXPECT_TRUE(composer.private_flag);
  EXPECT_EQ(composer.sign, shared::comment_sign::CommentSignDraft::from(sign));
}

// The Mover holds in the closed hand only what it may move: a lifted tape is dragged in it; when a
// peer puts the tape down during the drag, the drag goes on moving nothing and the hand opens.
TEST_F(AppInstrumentLayersTest, TheMoversClosedHandOnlyHoldsWhatItMayMove) {
  pick(ToolType::MaskingTape);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.3f), on_page(*app, 0, 0.8f, 0.35f), 10);
  const auto tapes = stored_ids(*app, Stored::Masks);
  ASSERT_EQ(tapes.size(), 1u);
  const std::string id = tapes.front();
  h.click(on_page(*app, 0, 0.5f, 0.325f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(shared_mask_state(*app, id).has_value()) << "the tap lifts the tape";
  auto start_x = [&] { return sidecar::from_doc(*app->annotations->doc).masks.at(id).start[0]; };
  clear_selection(*app);
  pick(ToolType::Mover);
  auto grabbing = [&] {
    ImGui::SetCurrentContext(h.imgui());
    return ImGui::GetMouseCursor() == platform::shell::kCursorGrabbing;
  };
  const float laid = start_x();
  const sh::Vec2 from = on_page(*app, 0, 0.5f, 0.325f);
  h.move_pointer(from);
  h.run_frames_until_idle(*app, 3);
  h.press();
  h.run_frame(*app);
  int held = 0;
  for (int i = 1; i <= 6; ++i) {
    h.move_pointer({from.x + 5.0f * i, from.y});
    h.run_frame(*app);
    held += grabbing();
  }
  EXPECT_GE(held, 4) << "the lifted tape is dragged in the closed hand";
  const float moved = start_x();
  EXPECT_GT(moved, laid + 0.02f);

  // A peer puts the tape down: without its shared state a tape is covered.
  {
    auto& doc = *app->annotations->doc;
    auto txn = doc.transact_mut();
    ASSERT_TRUE(txn);
    ASSERT_TRUE(txn->get_or_insert_map("mask_states_map").remove(*txn, id));
    txn->commit();
  }
  held = 0;
  for (int i = 7; i <= 12; ++i) {
    h.move_pointer({from.x + 5.0f * i, from.y});
    h.run_frame(*app);
    held += grabbing();
  }
  h.release();
  h.run_frames_until_idle(*app, 4);
  EXPECT_EQ(held, 0) << "a covered tape is not held by the Mover";
  EXPECT_FLOAT_EQ(start_x(), moved) << "nor moved";
}

// A room guest's tap lifts a tape for the room; while it is lifted, the guest's eraser reaches the
// guest's own stroke under the tape, which the covered tape protected before.
TEST_F(AppInstrumentLayersTest, AGuestsPeekLetsTheirEraserThroughTheTape) {
  // A guest with a name: a guest erases only the marks signed with it.
  const std::string name_before = app->history->config.username;
  app->history->config.username = "Ana";
  app->mode = mode::Room{"ROOM42", std::nullopt, false};
  auto strokes = [&] { return sidecar::from_doc(*app->annotations->doc).strokes.size(); };
  pick(ToolType::Pen);
  drag_in_frames(h, *app, on_page(*app, 0, 0.3f, 0.32f), on_page(*app, 0, 0.7f, 0.33f), 10);
  ASSERT_EQ(strokes(), 1u);
  pick(ToolType::MaskingTape);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.3f), on_page(*app, 0, 0.8f, 0.35f), 10);
  const auto tapes = stored_ids(*app, Stored::Masks);
  ASSERT_EQ(tapes.size(), 1u);
  const std::string id = tapes.front();
  ASSERT_FALSE(shared_mask_state(*app, id).has_value());

  auto erase_across = [&] {
    pick(ToolType::Eraser);
    drag_in_frames(h, *app, on_page(*app, 0, 0.5f, 0.322f), on_page(*app, 0, 0.51f, 0.328f), 6);
  };
  erase_across();
  EXPECT_EQ(strokes(), 1u) << "the covered tape protects the stroke under it";

  pick(ToolType::MaskingTape);
  h.click(on_page(*app, 0, 0.3f, 0.32f));
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(room_tape_state(*app, id), shared::masking_tape::MaskState::Lifted)
      << "the guest's tap lifts the tape for the room";
  erase_across();
  EXPECT_EQ(strokes(), 0u) << "the guest sees the stroke through the tape and erases it";
  app->history->config.username = name_before;
}

// Where lifted tapes lie over a stroke, the Eraser held down takes the topmost mark under it frame
// by frame: the tapes from the last painted to the first (by when they were laid, whatever order
// they were written to the document in), then the stroke.
TEST_F(AppInstrumentLayersTest, TheEraserTakesTheTopmostTapeFirstThenWhatLiesUnderIt) {
  namespace mt = shared::masking_tape;
  auto& doc = *app->annotations->doc;
  const std::string me = app->history->config.username;
  auto tape = [&](const char* id, std::int64_t created) {
    mt::MaskingTapeData t;
    t.id = id;
    t.author = me;
    t.start = {0.2f, 0.3f};
    t.end = {0.6f, 0.4f};
    t.created_at = created;
    auto txn = doc.transact_mut();
    txn->get_or_insert_map("masks_map").insert(*txn, id, platform::crdt::Value::bytes(canvas::view_frame::encode(t)));
    mt::MaskStateData peeking;
    peeking.state = mt::MaskState::Lifted;
    txn->get_or_insert_map("mask_states_map")
        .insert(*txn, id, platform::crdt::Value::bytes(canvas::view_frame::encode_mask_state(peeking)));
  };
  tape("middle", 200);
  tape("top", 300);
  tape("bottom", 100);
  {
    model::StrokeData s;
    s.id = "ink";
    s.author = me;
    s.points = {{0.38f, 0.35f}, {0.42f, 0.35f}};
    auto txn = doc.transact_mut();
    txn->get_or_insert_map("strokes_map").insert(*txn, s.id, platform::crdt::Value::bytes(canvas::view_frame::encode(s)));
  }
  auto strokes = [&] { return sidecar::from_doc(doc).strokes.size(); };
  pick(ToolType::Eraser);
  struct Left {
    std::vector<std::string> tapes;
    std::size_t strokes;
  };
  const Left after[] = {{{"bottom", "middle"}, 1}, {{"bottom"}, 1}, {{}, 1}, {{}, 0}};
  h.move_pointer(on_page(*app, 0, 0.4f, 0.35f));
  h.run_frame(*app);
  h.press();
  for (const Left& want : after) {
    h.run_frame(*app);
    EXPECT_EQ(stored_ids(*app, Stored::Masks), want.tapes);
    EXPECT_EQ(strokes(), want.strokes);
  }
  h.release();
  h.run_frames_until_idle(*app, 6);
}

// A guest's tap finds only the tapes the guest sees: a blocked author's tape, which the guest's
// page does not draw, is not lifted.
TEST_F(AppInstrumentLayersTest, AGuestsTapPassesOverATapeTheGuestDoesNotSee) {
  const std::string name_before = app->history->config.username;
  app->mode = mode::Room{"ROOM42", std::nullopt, false};
  app->history->config.username = "Ben";
  pick(ToolType::MaskingTape);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.3f), on_page(*app, 0, 0.8f, 0.35f), 10);
  const auto tapes = stored_ids(*app, Stored::Masks);
  ASSERT_EQ(tapes.size(), 1u);
  app->history->config.username = "Ana";
  // With no tool in hand, so that a tap over paper lays nothing.
  pick(ToolType::None);
  struct Case {
    const char* name;
    std::vector<std::string> blocked;  // as the block list keeps names: folded to lower case
    bool lifted_after;
  };
  const std::vector<Case> cases = {{"Ben blocked", {"ben"}, false}, {"nobody blocked", {}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app->history->config.blocked_users = c.blocked;
    h.click(on_page(*app, 0, 0.5f, 0.32f));
    h.run_frames_until_idle(*app, 6);
    EXPECT_EQ(room_tape_state(*app, tapes.front()) == shared::masking_tape::MaskState::Lifted, c.lifted_after);
  }
  app->history->config.blocked_users.clear();
  app->history->config.username = name_before;
}

// A deleted tape is let go by what remembered it: the tape tool's last tape (which its row would
// restyle) and the tool's last placed mark; a tape laid next is remembered afresh.
TEST_F(AppInstrumentLayersTest, ADeletedTapeIsForgottenByTheToolThatLaidIt) {
  pick(ToolType::MaskingTape);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.3f), on_page(*app, 0, 0.8f, 0.35f), 10);
  const auto tapes = stored_ids(*app, Stored::Masks);
  ASSERT_EQ(tapes.size(), 1u);
  ASSERT_EQ(frame_testing::instruments_of(*app).last_tape, std::optional<std::string>(tapes.front()));
  // Taken up by the tape tool's drag (the Mover takes up nothing under a tape) and taken off
  // with the Delete key.
  drag_in_frames(h, *app, on_page(*app, 0, 0.5f, 0.325f), on_page(*app, 0, 0.52f, 0.33f), 6);
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(frame_testing::selected_id(*app).has_value());
  h.tap_key(sh::Key::Delete);
  h.run_frames_until_idle(*app, 6);
  EXPECT_TRUE(stored_ids(*app, Stored::Masks).empty());
  EXPECT_FALSE(frame_testing::instruments_of(*app).last_tape.has_value());
  const auto& last = frame_testing::instruments_of(*app).last_placed;
  EXPECT_FALSE(last && last->id() == tapes.front());
  pick(ToolType::MaskingTape);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.5f), on_page(*app, 0, 0.8f, 0.55f), 10);
  const auto again = stored_ids(*app, Stored::Masks);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(frame_testing::instruments_of(*app).last_tape, std::optional<std::string>(again.front()));
}

// The selection pop-up's Flash button on a tape: refused while the rehearsal timeline shows a past
// edit (nothing written, nothing reported as changed), and a two-second flash once it is closed.
TEST_F(AppInstrumentLayersTest, ATapesFlashWaitsForTheTimelineLockToOpen) {
  pick(ToolType::MaskingTape);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.3f), on_page(*app, 0, 0.8f, 0.35f), 10);
  const auto tapes = stored_ids(*app, Stored::Masks);
  ASSERT_EQ(tapes.size(), 1u);
  const std::string id = tapes.front();
  app->ticks->timeline.scrubber.cutoff = 1;
  ASSERT_TRUE(ticks::timeline_locked(*app->ticks));
  EXPECT_FALSE(overlays::flash_tape(*app, id, 2000));
  EXPECT_FALSE(shared_mask_state(*app, id).has_value()) << "the locked timeline keeps the tape as it was";
  app->ticks->timeline.scrubber.cutoff.reset();
  EXPECT_TRUE(overlays::flash_tape(*app, id, 2000));
  const auto bytes = shared_mask_state(*app, id);
  ASSERT_TRUE(bytes.has_value());
  // Down (0), flash_seq 1, flash_ms 2000: three little-endian u32 values.
  const std::vector<std::uint8_t> flashed = {0, 0, 0, 0, 1, 0, 0, 0, 0xD0, 0x07, 0, 0};
  EXPECT_EQ(*bytes, flashed);
}

// A tap's flash and the View menu's "Peek All" go through the tape tool's own context: each starts
// its flash or unveiling at once, at the frame's clock, in the one tracker the tapes are painted by.
TEST_F(AppInstrumentLayersTest, ATapesFlashAndPeekAllStartWhereTheTapesArePainted) {
  pick(ToolType::MaskingTape);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.3f), on_page(*app, 0, 0.8f, 0.35f), 10);
  const auto tapes = stored_ids(*app, Stored::Masks);
  ASSERT_EQ(tapes.size(), 1u);
  const std::string id = tapes.front();
  h.run_frames_until_idle(*app, 4);
  const shared::masking_tape::FlashTracker& painted = app->overlays->tapes;
  const std::uint64_t now = app->overlays->now_ms;
  ASSERT_GT(now, 0u);
  notation_tools::TapeContext c = instrument_steps::tape_context(instrument_calls::deps(*app));
  ASSERT_TRUE(notation_tools::flash_masking_tape(c, id, 1000));
  const auto flash = painted.flash(id, now);
  ASSERT_TRUE(flash.has_value()) << "the flash runs in the painter's tracker before the next frame";
  EXPECT_EQ(flash->first, 0u) << "from the frame's clock";
  EXPECT_EQ(flash->second, 1000u);
  ASSERT_TRUE(notation_tools::peek_all_masks(c, false));
  EXPECT_TRUE(painted.unveil(id, now).first) << "the unveiling too";
  EXPECT_EQ(painted.unveil(id, now).second, 0u);
}

// The application's tape operations, one after another on one tape, each with the live state it
// leaves ("mask_states_map": state, flash count, flash length) and whether it reports a change; a
// room guest changes nothing, and a tape that is not covered lets the point under it through.
TEST_F(AppInstrumentLayersTest, TheApplicationsTapeOperationsFollowTheLiveStateRules) {
  namespace mt = shared::masking_tape;
  using S = mt::MaskState;
  constexpr float W = 600, H = 800;
  app->tool_styles->mask_flash_ms = 0;
  ASSERT_FALSE(app->has_masking_tapes());
  ASSERT_TRUE(app->place_masking_tape(0, std::array{0.6f, 0.4f}, {0.2f, 0.3f}, W, H));
  ASSERT_TRUE(app->has_masking_tapes());
  const auto tapes = stored_ids(*app, Stored::Masks);
  ASSERT_EQ(tapes.size(), 1u);
  const std::string id = tapes.front();
  const auto tape = app->masking_tape(id);
  ASSERT_TRUE(tape.has_value());
  EXPECT_FALSE(tape->flash_ms.has_value()) << "a tape placed with the flash off is stored without one";
  EXPECT_EQ(tape->author, app->local_user());
  const std::array<float, 2> inside{(tape->start[0] + tape->end[0]) / 2, (tape->start[1] + tape->end[1]) / 2};
  ASSERT_TRUE(app->masking_tape_at(0, inside, W, H).has_value());
  EXPECT_FALSE(app->masking_tape_at(0, {0.9f, 0.9f}, W, H).has_value());
  EXPECT_TRUE(app->tape_down_at(0, inside, W * 2, H * 2, 2)) << "a tape never written covers";

  const auto live = [&] {
    const auto bytes = shared_mask_state(*app, id);
    const auto s = bytes ? canvas::view_frame::decode_mask_state(*bytes) : std::nullopt;
    return s.value_or(mt::MaskStateData{});
  };
  struct Step {
    const char* what;
    std::function<bool()> act;
    bool changed;
    mt::MaskStateData after;
  };
  const Step steps[] = {
      {"a flash of 1500 ms", [&] { return app->flash_masking_tape(id, 1500); }, false, {S::Down, 0, 0}},
      {"a flash of 2 s", [&] { return app->flash_masking_tape(id, 2000); }, true, {S::Down, 1, 2000}},
      {"Peek All", [&] { return app->peek_all_masks(false); }, true, {S::Open, 2, 30000}},
      {"Peek All again", [&] { return app->peek_all_masks(false); }, false, {S::Open, 2, 30000}},
      {"Peek All at once", [&] { return app->peek_all_masks(true); }, true, {S::Open, 3, 0}},
      {"Peek All at once again", [&] { return app->peek_all_masks(true); }, false, {S::Open, 3, 0}},
      {"Mask All", [&] { return app->mask_all_masks(); }, true, {S::Down, 3, 0}},
      {"Mask All again", [&] { return app->mask_all_masks(); }, false, {S::Down, 3, 0}},
      {"Peek All after Mask All", [&] { return app->peek_all_masks(false); }, true, {S::Open, 4, 30000}},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(step.act(), step.changed) << step.what;
    EXPECT_EQ(live(), step.after) << step.what;
  }
  EXPECT_FALSE(app->tape_down_at(0, inside, W, H, 1)) << "a lifted tape lets the point through";
  app->write_mask_state(id, {S::Lifted, 4, 0});
  EXPECT_EQ(live(), (mt::MaskStateData{S::Lifted, 4, 0}));
  EXPECT_FALSE(app->tape_down_at(0, inside, W, H, 1)) << "nor does a see-through one";
  EXPECT_EQ(app->mask_cover(id, 0).opacity, 0.25f);

  app->mode = mode::Room{"ROOM42", std::nullopt, false};
  EXPECT_FALSE(app->flash_masking_tape(id, 2000));
  EXPECT_FALSE(app->mask_all_masks());
  EXPECT_FALSE(app->peek_all_masks(true));
  EXPECT_EQ(live(), (mt::MaskStateData{S::Lifted, 4, 0})) << "a guest writes nothing";
  EXPECT_TRUE(app->place_masking_tape(0, std::nullopt, {0.5f, 0.7f}, W, H)) << "a guest still places tapes";
}

// A flash a peer starts is first seen by the frame that paints the tape: that frame already asks
// for the next one within a frame's time, so the tape's flash and fade run under a still pointer.
TEST_F(AppInstrumentLayersTest, APeersFlashAsksForTheNextFrameFromTheFrameThatSeesIt) {
  pick(ToolType::MaskingTape);
  drag_in_frames(h, *app, on_page(*app, 0, 0.2f, 0.3f), on_page(*app, 0, 0.8f, 0.35f), 10);
  const auto tapes = stored_ids(*app, Stored::Masks);
  ASSERT_EQ(tapes.size(), 1u);
  const std::string id = tapes.front();
  const auto soon = [](const sh::FrameResult& r) {
    return r.repaint_requested || (r.repaint_after && *r.repaint_after <= std::chrono::milliseconds(16));
  };
  h.run_frames_until_idle(*app, 4);
  bool idle = false;
  for (int i = 0; i < 20 && !idle; ++i) idle = !soon(h.run_frame(*app));
  ASSERT_TRUE(idle) << "the board settles before the peer's flash";
  {
    auto& doc = *app->annotations->doc;
    auto txn = doc.transact_mut();
    ASSERT_TRUE(txn);
    const shared::masking_tape::MaskStateData flashed{shared::masking_tape::MaskState::Down, 1, 2000};
    txn->get_or_insert_map("mask_states_map")
        .insert(*txn, id, platform::crdt::Value::bytes(canvas::view_frame::encode_mask_state(flashed)));
    txn->commit();
  }
  const sh::FrameResult seen = h.run_frame(*app);
  ASSERT_TRUE(app->overlays->tapes.flash(id, app->overlays->now_ms).has_value()) << "the frame saw the flash";
  EXPECT_TRUE(soon(seen)) << "and asks for the next frame at once";
}

// The ruler's armed settings, applied by the options row on each change, are written at once.
TEST_F(AppInstrumentLayersTest, TheRulersArmingIsSavedAtOnce) {
  app->tool_styles->metric_ruler_size = 20.0f;
  (void)app->apply_metric_ruler_arming();
  EXPECT_EQ(app->history->config.last_metric_ruler_size, 20.0f);
  const auto written = history::testing::on_disk(app->history->path);
  ASSERT_TRUE(written);
  EXPECT_EQ(written->last_metric_ruler_size, 20.0f) << "in the file when the call returned";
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

TEST_F(AppInstrumentLayersTest, StaffBarsDrawTheirClefsHeadsAndRestsInTheMusicFont) {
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
    for (const NV v :
         {NV::Whole, NV::Half, NV::Quarter, NV::Eighth, NV::Sixteenth, NV::ThirtySecond, NV::SixtyFourth}) {
      const auto step = static_cast<std::int8_t>(static_cast<int>(v) * 2 - 3);
      bar.events.push_back({v, bars.size() % 2 == 1, {{step, accidentals[static_cast<std::size_t>(v) % 4]}}});
      bar.events.push_back({v, false, {}});
    }
    bar.events.push_back({NV::Quarter, false, {{2, sb::StaffAccidental::Sharp}, {4, sb::StaffAccidental::Flat}}});
    bars.push_back(bar);
  }
  ASSERT_TRUE(write_staff_bars(*app, bars));
  const InstrumentLayers layers(*app);
  ASSERT_TRUE(layers.installed(16));
  const theme::Shapes shapes = layers.paint(16);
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
  for (const auto& bar : bars) laid_out += sb::layout::layout(bar).glyphs.size();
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

// A selected staff bar is framed by what its layout draws, grown by 3: the staff and the closing
// bar line, and every glyph's box, 1.5 spaces either side of its anchor and its ink height above
// (or below) it. Here a low whole note with a flat reaches left of the staff and below it.
TEST_F(AppInstrumentLayersTest, ASelectedStaffBarIsFramedByWhatItDraws) {
  namespace sb = shared::staff_bar;
  sb::StaffBarData bar;
  bar.id = "staff-framed";
  bar.author = app->local_participant_name();
  bar.pos = {0.1f, 0.5f};
  bar.clef = sb::Clef::None;
  bar.events = {{shared::metronome::NoteValue::Whole, false, {{-6, sb::StaffAccidental::Flat}}}};
  ASSERT_TRUE(write_staff_bars(*app, {bar}));
  const InstrumentLayers layers(*app);
  const auto frames = [&] {
    std::vector<theme::RectShape> out;
    for (const auto& shape : layers.paint(16))
      if (const auto* r = std::get_if<theme::RectShape>(&shape); r && r->rounding == 3) out.push_back(*r);
    return out;
  };
  clear_selection(*app);
  EXPECT_TRUE(frames().empty()) << "an unselected bar has no frame";
  select(*app, tools::SelectedItem{tools::selected::StaffBar{bar.id}});
  const auto f = frames();
  ASSERT_EQ(f.size(), 1u);
  // Space 6 on a 300 x 400 page at scale 1, the bar's origin at (30, 200). No header: the note's
  // column starts 0.8 spaces in, its head 2.2 spaces further (it has an accidental), at x 18. The
  // flat stands 0.844 + 0.25 + 0.452 spaces left of it, at 8.724, its box from -0.276; its ink
  // bottom is 0.7 spaces below the head's step (y 30), at 34.2.
  EXPECT_NEAR(f[0].rect.min.x, 30 - 0.276f - 3, 1e-3);
  EXPECT_NEAR(f[0].rect.min.y, 200 - 12 - 3, 1e-3);
  EXPECT_NEAR(f[0].rect.max.x, 30 + 180 + 3, 1e-3);
  EXPECT_NEAR(f[0].rect.max.y, 200 + 34.2f + 3, 1e-3);
}

// The selection marks of the guides and diagrams drawn from a layout: a bow ruler's end handle
// on its start's height, a pedal line's notches as small rings 4 points above it, a fingerboard
// framed; nothing while unselected.
TEST_F(AppInstrumentLayersTest, SelectedGuidesAndDiagramsShowTheirHandlesAndFrames) {
  namespace vg = shared::violin_guide;
  namespace pg = shared::piano_guide;
  namespace vf = shared::violin_fingerboard;
  const std::string me = app->local_participant_name();
  // A guide of this user's from one point to another.
  const auto guide = [&me](auto& g, std::string id, std::array<float, 2> start, std::array<float, 2> end) {
    g.id = std::move(id);
    g.author = me;
    g.start = start;
    g.end = end;
  };
  vg::ViolinGuideData ruler;
  guide(ruler, "ruler", {0.2f, 0.3f}, {0.6f, 0.35f});
  ruler.kind = vg::ViolinGuideKind::BowRuler;
  pg::PianoGuideData pedal;
  guide(pedal, "pedal", {0.1f, 0.5f}, {0.5f, 0.55f});
  pedal.kind = pg::PianoGuideKind::PedalLine;
  pedal.notches = {0.25f};
  vf::ViolinFingerboardData board;
  board.id = "board";
  board.author = me;
  board.pos = {0.1f, 0.1f};
  board.scale = 1.0f;
  write_violin_guide(*app, ruler);
  write_piano_guide(*app, pedal);
  write_violin_fingerboard(*app, board);
  const InstrumentLayers layers(*app);
  const auto near = [](theme::Vec2 a, theme::Vec2 b) { return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f; };
  // The page of the layers is 300 x 400 points on screen at scale 1.
  // The shapes of one kind a layer draws in the selection blue.
  const auto blue = [&]<class Shape>(std::size_t hook) {
    std::vector<Shape> out;
    for (const auto& shape : layers.paint(hook))
      if (const auto* c = std::get_if<Shape>(&shape); c && c->stroke.color == canvas::paint::kSelectionBlue)
        out.push_back(*c);
    return out;
  };
  const auto rings = [&](std::size_t hook) { return blue.template operator()<theme::CircleShape>(hook); };
  const auto frames = [&](std::size_t hook) { return blue.template operator()<theme::RectShape>(hook); };
  clear_selection(*app);
  EXPECT_TRUE(rings(12).empty());
  EXPECT_TRUE(rings(13).empty());
  EXPECT_TRUE(frames(17).empty());

  select(*app, tools::SelectedItem{tools::selected::ViolinGuide{ruler.id}});
  const auto r12 = rings(12);
  ASSERT_EQ(r12.size(), 2u);
  EXPECT_TRUE(near(r12[0].center, {60, 120})) << r12[0].center.x << "," << r12[0].center.y;
  EXPECT_TRUE(near(r12[1].center, {180, 120})) << r12[1].center.x << "," << r12[1].center.y;  // the end's x on the start's height
  EXPECT_FLOAT_EQ(r12[1].radius, 6);

  select(*app, tools::SelectedItem{tools::selected::PianoGuide{pedal.id}});
  const auto r13 = rings(13);
  ASSERT_EQ(r13.size(), 3u);
  EXPECT_TRUE(near(r13[1].center, {150, 200})) << r13[1].center.x << "," << r13[1].center.y;
  EXPECT_TRUE(near(r13[2].center, {60, 196})) << r13[2].center.x << "," << r13[2].center.y;  // a quarter along, 4 points above
  EXPECT_FLOAT_EQ(r13[2].radius, 4);

  select(*app, tools::SelectedItem{tools::selected::ViolinFingerboard{board.id}});
  const auto f17 = frames(17);
  ASSERT_EQ(f17.size(), 1u);
  EXPECT_TRUE(near(f17[0].rect.min, {27, 37})) << f17[0].rect.min.x << "," << f17[0].rect.min.y;
  EXPECT_TRUE(near(f17[0].rect.max, {84, 121})) << f17[0].rect.max.x << "," << f17[0].rect.max.y;  // 51 x 78 at size 1, grown by 3
  EXPECT_FLOAT_EQ(f17[0].rounding, 3);
  EXPECT_FLOAT_EQ(f17[0].stroke.width, 1.5f);
}

// A keyboard diagram open in its in-place editor is left out of its layer (the editor shows the
// working copy in its place); closed, it is painted again.
TEST_F(AppInstrumentLayersTest, TheKeyboardInItsEditorIsLeftOutOfItsLayer) {
  shared::piano_keyboard::PianoKeyboardData keys;
  keys.id = "keys";
  keys.author = app->local_participant_name();
  keys.pos = {0.2f, 0.2f};
  write_piano_keyboard(*app, keys);
  EXPECT_FALSE(InstrumentLayers(*app).paint(18).empty()) << "a keyboard diagram is painted";
  auto& editor = app->board->tools->instruments->dials.keyboard.editor;
  editor = instrument_tools::PianoKeyboardEditor{keys.id, keys};
  EXPECT_TRUE(InstrumentLayers(*app).paint(18).empty()) << "left out while its editor is open";
  editor.reset();
  EXPECT_FALSE(InstrumentLayers(*app).paint(18).empty());
}

// The Eraser finds a diagram in its own write transaction: pressed 1.5 screen points beside the
// box of the diagram "near" (at y 0.2) it takes it, 3 points beside "far" (at y 0.6) it leaves it.
template <class Stored>
void erase_beside_near_and_far(sh::Harness& h, PdfViewerApp& app, Stored stored) {
  const theme::Rect page = drawn_page_rect(app, 0);
  struct Case {
    const char* id;
    float y;
    float left;  // screen points left of the box's edge
    bool erased;
  };
  for (const Case& c : {Case{"far", 0.6f, 3.0f, false}, Case{"near", 0.2f, 1.5f, true}}) {
    h.move_pointer({page.min.x + 0.3f * page.width() - c.left, page.min.y + c.y * page.height() + 5});
    h.run_frame(app);
    h.press();
    h.run_frame(app);
    h.release();
    h.run_frames_until_idle(app, 6);
    EXPECT_EQ(stored(c.id), !c.erased) << c.id;
  }
  EXPECT_TRUE(stored("far")) << "the diagram 3 points away stays";
}

TEST_F(AppInstrumentLayersTest, TheEraserTakesAKeyboardDiagramWithinTwoPointsOfItsBox) {
  auto diagram = [&](const char* id, float x, float y) {
    shared::piano_keyboard::PianoKeyboardData keys;
    keys.id = id;
    keys.author = app->local_participant_name();
    keys.pos = {x, y};
    keys.keys = {{0, 1}};
    write_piano_keyboard(*app, keys);
  };
  diagram("near", 0.3f, 0.2f);
  diagram("far", 0.3f, 0.6f);
  pick(ToolType::Eraser);
  erase_beside_near_and_far(h, *app, [&](const char* id) { return app->stored_piano_keyboard(id).has_value(); });
}

TEST_F(AppInstrumentLayersTest, TheEraserTakesAFingerboardDiagramWithinTwoPointsOfItsBox) {
  auto diagram = [&](const char* id, float x, float y) {
    shared::violin_fingerboard::ViolinFingerboardData board;
    board.id = id;
    board.author = app->local_participant_name();
    board.pos = {x, y};
    board.scale = 1.0f;
    write_violin_fingerboard(*app, board);
  };
  diagram("near", 0.3f, 0.2f);
  diagram("far", 0.3f, 0.6f);
  ASSERT_TRUE(app->stored_violin_fingerboard("near").has_value());
  pick(ToolType::Eraser);
  erase_beside_near_and_far(h, *app, [&](const char* id) { return app->stored_violin_fingerboard(id).has_value(); });
}

}  // namespace
}  // namespace client::app
