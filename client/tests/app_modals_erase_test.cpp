// The question before erasing other people's marks, in the running application: raised from the
// eraser's queue once no button is down, "Erase" removes the marks still there in one go (the
// tick box mutes the question for the room; every "Erase" saves the settings), and
// Escape forgets the queue.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/src/channel.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/overlays/overlays_frame_state.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/modal_router/owner_erase.hpp"
#include "client/src/modal_router/router.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"
#include "imgui_internal.h"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_link.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"
#include "client/tests/app_bar_fixer_support.hpp"
#include "client/tests/app_documents_state_support.hpp"
#include "client/tests/app_documents_support.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/app_instrument_marks_support.hpp"
#include "client/tests/app_rows_support.hpp"

namespace client::app::documents_test {
namespace {

namespace mr = modal_router;

bool drawn(const PdfViewerApp& app, mr::Step step) { return step_drawn(app, step); }

void put_stroke(PdfViewerApp& app, const std::string& id, const std::string& author) {
  put_record_stroke(app, id, author);
}

void queue_strokes(PdfViewerApp& app, std::initializer_list<const char*> ids) {
  frame_testing::queue_owner_erase(app, std::vector<std::string>(ids.begin(), ids.end()), "Bo");
}

std::vector<std::uint8_t> state_of(PdfViewerApp& app) { return document_update(app); }

// One stroke by Bo queued, and the question over it up.
void question_over_one_mark(sh::Harness& h, PdfViewerApp& app) {
  put_stroke(app, "b1", "Bo");
  queue_strokes(app, {"b1"});
  for (int i = 0; i < 3; ++i) h.run_frame(app);
  ASSERT_TRUE(frame_testing::owner_erase_open(app));
}

// A room hosted here whose link hands what it sends to the receiver returned, its connection up
// or waiting to reconnect; everything in the document so far has reached the room.
base::Receiver<sync::MessagePayload> host_room_over_a_link(PdfViewerApp& app, const char* code, bool up) {
  app.mode = mode::Room{code, std::nullopt, true};
  auto [tx, rx] = base::channel<sync::MessagePayload>();
  sync::RoomLink& link = *app.room->link;
  link.net_tx = sync::NetSender(std::move(tx), nullptr);
  link.net = sync::NetHandle{};
  link.net->connected->store(up);
  link.net->connects->store(link.seen_connects);
  EXPECT_TRUE(sync::broadcast_crdt_update(*app.room, *app.annotations->doc, code));
  while (rx.try_recv()) {
  }
  return std::move(rx);
}

// The document updates the room was sent.
std::vector<std::vector<std::uint8_t>> sync_updates(base::Receiver<sync::MessagePayload>& rx) {
  std::vector<std::vector<std::uint8_t>> updates;
  while (auto m = rx.try_recv())
    if (auto* u = std::get_if<shared::room_messages::SyncUpdate>(&*m)) updates.push_back(u->crdt_delta);
  return updates;
}

// Back out of the room the link stood for.
void leave_the_link(sh::Harness& h, PdfViewerApp& app, const AppMode& was) {
  app.room->link->net.reset();
  app.room->link->net_tx.reset();
  app.mode = was;
  h.run_frame(app);
}

TEST_F(AppDocumentsTest, TheEraseQuestionRemovesTheQueuedMarksAndMutesTheRoomWhenAsked) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_stroke(*app, "b1", "Bo");
  put_stroke(*app, "b2", "Bo");
  put_stroke(*app, "own", "");
  ASSERT_EQ(strokes_in(*app), 3u);
  erase_muted_rooms(*app).clear();

  struct Case {
    bool in_room, remember;
    std::vector<std::string> muted_after;
  };
  const Case cases[] = {{false, true, {}}, {true, true, {"ROOM7"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in_room ? "in a room" : "outside a room");
    put_stroke(*app, "b1", "Bo");
    put_stroke(*app, "b2", "Bo");
    instrument_testing::set_current_tool(*app, tools::ToolType::None);
    const auto was = app->mode;
    if (c.in_room) app->mode = mode::Room{"ROOM7", std::nullopt, true};
    queue_strokes(*app, {"b1", "b2"});
    // While a button is held (the eraser's press), nothing is asked yet.
    h.move_pointer({700, 500});
    h.press();
    h.run_frame(*app);
    h.run_frame(*app);
    EXPECT_FALSE(frame_testing::owner_erase_open(*app));
    h.release();
    for (int i = 0; i < 3; ++i) h.run_frame(*app);
    ASSERT_TRUE(frame_testing::owner_erase_open(*app));
    EXPECT_TRUE(drawn(*app, mr::Step::OwnerErase));
    EXPECT_EQ(frame_testing::owner_erase_title(*app), "Erase 2 marks by Bo?");
    // "Erase" is a chip at least 96 by 34 points, as is "Cancel" beside it.
    EXPECT_GE(erase_button(*app).width(), 96.0f);
    EXPECT_GE(erase_button(*app).height(), 34.0f);
    if (c.remember) {
      h.click(middle(erase_remember_button(*app)));
      h.run_frames_until_idle(*app, 2);
      EXPECT_TRUE(frame_testing::owner_erase_ticked(*app));
    }
    h.click(middle(erase_button(*app)));
    h.run_frames_until_idle(*app, 3);
    EXPECT_FALSE(frame_testing::owner_erase_open(*app));
    EXPECT_TRUE(frame_testing::owner_erase_queue_empty(*app));
    EXPECT_EQ(strokes_in(*app), 1u);  // the user's own mark stays
    EXPECT_EQ(erase_muted_rooms(*app), c.muted_after);
    EXPECT_EQ(saved_erase_muted_rooms(*app), c.muted_after);
    // Muted, the host's eraser no longer asks in this room.
    EXPECT_EQ(owner_erase_muted(*app), c.in_room);
    app->mode = was;
    h.run_frame(*app);
  }
}

// "Erase" writes the settings every time: a ticked box in a room lists the room once (also when it
// was listed already), outside a room or unticked the list goes to the file as it is. A marker kept
// only in memory shows whether the file was written.
TEST_F(AppDocumentsTest, TheEraseQuestionSavesTheSettingsOnEveryErase) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  struct Case {
    const char* name;
    bool in_room, remember;
    std::vector<std::string> listed;  // in memory before "Erase"
    int room_listed;                  // times ROOM7 is in the file afterwards
  };
  const Case cases[] = {
      {"outside a room, ticked", false, true, {"MEMO1"}, 0},
      {"outside a room, not ticked", false, false, {"MEMO2"}, 0},
      {"in a room, not ticked", true, false, {"MEMO3"}, 0},
      {"in a room, ticked", true, true, {"MEMO4"}, 1},
      {"in a room already listed, ticked", true, true, {"MEMO5", "ROOM7"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put_stroke(*app, "b1", "Bo");
    instrument_testing::set_current_tool(*app, tools::ToolType::None);
    const auto was = app->mode;
    if (c.in_room) app->mode = mode::Room{"ROOM7", std::nullopt, true};
    erase_muted_rooms(*app).clear();
    queue_strokes(*app, {"b1"});
    for (int i = 0; i < 3; ++i) h.run_frame(*app);
    ASSERT_TRUE(frame_testing::owner_erase_open(*app));
    if (c.remember) {
      h.click(middle(erase_remember_button(*app)));
      h.run_frames_until_idle(*app, 2);
      ASSERT_TRUE(frame_testing::owner_erase_ticked(*app));
    }
    erase_muted_rooms(*app) = c.listed;
    h.click(middle(erase_button(*app)));
    h.run_frames_until_idle(*app, 3);
    ASSERT_FALSE(frame_testing::owner_erase_open(*app));
    const std::vector<std::string> on_disk = saved_erase_muted_rooms(*app);
    EXPECT_NE(std::find(on_disk.begin(), on_disk.end(), c.listed.front()), on_disk.end()) << "the settings were saved";
    EXPECT_EQ(std::count(on_disk.begin(), on_disk.end(), "ROOM7"), c.room_listed);
    app->mode = was;
    h.run_frame(*app);
  }
}

// A private comment that is not this user's is not shown, and the Eraser and the Mover pass over it
// as over an empty page; the same comment left public by the same author is erased.
TEST_F(AppDocumentsTest, SomeoneElsesPrivateCommentIsNeitherErasedNorPickedUp) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  app->history->config.username = "Ana";
  const auto comment = [](const char* id, float u) {
    model::CommentData c;
    c.id = id;
    c.page_index = 0;
    c.pos = {u, 0.5f};
    c.text = "breathe";
    c.author = "Bo";
    return c;
  };
  rooms::write_comment(*app, comment("hidden", 0.3f), true);
  rooms::write_comment(*app, comment("shown", 0.7f), false);
  h.run_frames_until_idle(*app, 4);
  const auto press_at = [&](float u) {
    h.move_pointer(on_page(*app, 0, u, 0.5f));
    h.run_frames_until_idle(*app, 3);
    h.press();
    h.run_frame(*app);
    h.release();
    h.run_frames_until_idle(*app, 3);
  };
  struct Case {
    sh::Key key;
    tools::ToolType tool;
  };
  for (const Case& c : {Case{sh::Key::V, tools::ToolType::Mover}, Case{sh::Key::E, tools::ToolType::Eraser}}) {
    h.tap_key(c.key);
    h.run_frames_until_idle(*app, 4);
    ASSERT_EQ(app->chrome->current_tool, c.tool);
    press_at(0.3f);
    EXPECT_TRUE(comment_in_document(*app, "hidden"));
    EXPECT_FALSE(app->board->tools->selection.has_value()) << "nothing to pick up where the private comment is";
  }
  press_at(0.7f);
  EXPECT_FALSE(comment_in_document(*app, "shown")) << "the public one goes";
  EXPECT_TRUE(comment_in_document(*app, "hidden"));
}

// The question's window is known by its title text over the shield "owner_erase_shield"; its body
// opens with the title in 18-point text and no close button beside it; the tick box is 16 points
// square, and a click on its label toggles it as a click on the box does.
TEST_F(AppDocumentsTest, TheEraseQuestionsTitleBoxAndWindowAreAsDrawn) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  question_over_one_mark(h, *app);
  const ImGuiWindow* window = ImGui::FindWindowByName("Erase someone else's marks?");
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->Active || window->WasActive);
  const ImGuiWindow* shield = ImGui::FindWindowByName("owner_erase_shield");
  ASSERT_NE(shield, nullptr);
  EXPECT_TRUE(shield->Active || shield->WasActive);
  const mr::OwnerEraseLayout& drawn = app->modals->erase_buttons;
  EXPECT_FLOAT_EQ(drawn.title.height(), theme::measure_text("Erase 1 mark by Bo?", 18).y);
  EXPECT_FLOAT_EQ(drawn.box.width(), 16.0f);
  EXPECT_FLOAT_EQ(drawn.box.height(), 16.0f);
  // Each gap between the window's blocks is the question's own points, nothing more.
  const struct {
    const char* between;
    float upper_bottom, lower_top, points;
  } gaps[] = {
      {"the title and the explanation", drawn.title.max.y, drawn.explanation.min.y, 4},
      {"the explanation and the tick box's row", drawn.explanation.max.y, drawn.remember.min.y, 12},
      {"the tick box's row and the rule", drawn.remember.max.y, drawn.rule.min.y, 14},
      {"the rule and the chips", drawn.rule.max.y, drawn.cancel.min.y, 10},
  };
  for (const auto& g : gaps) EXPECT_FLOAT_EQ(g.lower_top - g.upper_bottom, g.points) << g.between;
  EXPECT_FLOAT_EQ(drawn.rule.height(), 1.0f);
  // Where a header's close button would stand, at the top right of the body, a click changes nothing.
  const theme::WindowFrame frame = theme::modal_frame_for(theme::active_theme());
  h.click({drawn.window.max.x - frame.margin_right - 17, drawn.window.min.y + frame.margin_top + 9});
  h.run_frames_until_idle(*app, 2);
  ASSERT_TRUE(frame_testing::owner_erase_open(*app)) << "the title row has no close button";
  h.click({drawn.remember.max.x - 4, drawn.remember.center().y});
  h.run_frames_until_idle(*app, 2);
  EXPECT_TRUE(frame_testing::owner_erase_ticked(*app)) << "a click on the label ticks the box";
  h.click(middle(drawn.box));
  h.run_frames_until_idle(*app, 2);
  EXPECT_FALSE(frame_testing::owner_erase_ticked(*app)) << "a click on the box clears it";
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(frame_testing::owner_erase_open(*app));
}

// Below the tick box's row the question leaves 14 points, its 1-point rule and 10 points before the
// chips, and no item spacing besides; the two chips stand on one line.
TEST_F(AppDocumentsTest, TheEraseQuestionsSpacesBelowTheTickBoxAreItsOwnPoints) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  question_over_one_mark(h, *app);
  const mr::OwnerEraseLayout& drawn = app->modals->erase_buttons;
  ASSERT_GT(drawn.remember.height(), 0.0f);
  EXPECT_NEAR(drawn.cancel.min.y - drawn.remember.max.y, 14 + 1 + 10, 0.5f);
  EXPECT_FLOAT_EQ(drawn.erase.min.y, drawn.cancel.min.y);
}

TEST_F(AppDocumentsTest, EscapeForgetsTheQueueAndMarksAlreadyGoneChangeNothing) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  question_over_one_mark(h, *app);
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(frame_testing::owner_erase_open(*app));
  EXPECT_TRUE(frame_testing::owner_erase_queue_empty(*app));
  EXPECT_EQ(strokes_in(*app), 1u);
  EXPECT_FALSE(drawn(*app, mr::Step::OwnerErase));

  // Marks someone else removed in the meantime: the erase removes nothing, and the document
  // (what the room would be sent) is as it was.
  queue_strokes(*app, {"gone1", "gone2"});
  for (int i = 0; i < 2; ++i) h.run_frame(*app);
  ASSERT_TRUE(frame_testing::owner_erase_open(*app));
  const auto before = state_of(*app);
  h.click(middle(erase_button(*app)));
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(frame_testing::owner_erase_open(*app));
  EXPECT_EQ(strokes_in(*app), 1u);
  EXPECT_EQ(state_of(*app), before);
}

// "Erase" in a room with a connection sends the room the whole document as one SyncUpdate, not
// only the removals since the last send: a participant holding nothing has, from it alone, the
// marks that stayed. While the connection is down it is queued the same, to go out on the next
// connection; without a connection nothing is queued and the frame's own send carries the change.
TEST_F(AppDocumentsTest, AnEraseInARoomSendsTheWholeDocument) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  erase_muted_rooms(*app).clear();
  const auto was = app->mode;
  for (const bool up : {true, false}) {
    SCOPED_TRACE(up ? "connection up" : "connection down");
    put_stroke(*app, "b1", "Bo");
    put_stroke(*app, "own", "");
    instrument_testing::set_current_tool(*app, tools::ToolType::None);
    auto rx = host_room_over_a_link(*app, "ROOM8", up);
    queue_strokes(*app, {"b1"});
    for (int i = 0; i < 3; ++i) h.run_frame(*app);
    ASSERT_TRUE(frame_testing::owner_erase_open(*app));
    h.click(middle(erase_button(*app)));
    h.run_frames_until_idle(*app, 3);
    ASSERT_EQ(strokes_in(*app), 1u);
    const auto updates = sync_updates(rx);
    ASSERT_EQ(updates.size(), 1u) << "one update, and no second one with the same removal";
    platform::crdt::Doc peer(99);
    ASSERT_TRUE(peer.apply_update_v1(updates.front()));
    EXPECT_EQ(sidecar::from_doc(peer).strokes.count("own"), 1u)
        << "the whole document, whether the connection is up or waiting to reconnect";
    leave_the_link(h, *app, was);
  }
}

// The Eraser's click that erases a mark at once (a host in a room whose question is muted) sends
// the whole document the same way, whether the connection is up or waiting to reconnect.
TEST_F(AppDocumentsTest, AnEraserClickInARoomSendsTheWholeDocument) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  const auto was = app->mode;
  for (const bool up : {true, false}) {
    SCOPED_TRACE(up ? "connection up" : "connection down");
    put_stroke(*app, "b1", "Bo");
    {
      // Far from the click: it stays.
      const model::StrokeData kept{"kept", "Cy", 0, {{0.3f, 0.9f}, {0.6f, 0.9f}}, {0, 0, 0, 255}, 2.0f};
      auto& doc = *app->annotations->doc;
      auto map = doc.get_or_insert_map("strokes_map");
      auto txn = doc.transact_mut();
      map.insert(*txn, kept.id, platform::crdt::Value::bytes(canvas::view_frame::encode(kept)));
    }
    erase_muted_rooms(*app) = {"ROOM9"};
    auto rx = host_room_over_a_link(*app, "ROOM9", up);
    instrument_testing::set_current_tool(*app, tools::ToolType::Eraser);
    h.run_frame(*app);
    h.click(on_page(*app, 0, 0.45f, 0.5f));
    h.run_frames_until_idle(*app, 3);
    ASSERT_EQ(stroke_count(*app), 1u) << "one mark erased by the click";
    const auto updates = sync_updates(rx);
    ASSERT_EQ(updates.size(), 1u) << "one update for the erasure";
    platform::crdt::Doc peer(98);
    ASSERT_TRUE(peer.apply_update_v1(updates.front()));
    EXPECT_EQ(sidecar::from_doc(peer).strokes.size(), 1u) << "the whole document: the mark that stayed is in it";
    instrument_testing::set_current_tool(*app, tools::ToolType::None);
    leave_the_link(h, *app, was);
  }
}

// An erased mark leaves nothing that remembers it: the Mover's selection and the mark its drag
// holds, the text or comment being edited (their inputs close), the barre whose label dial is
// open, the barre the options bar restyles and the chord symbol being edited. What remembers
// another mark stays.
TEST_F(AppDocumentsTest, AnErasedMarkLeavesNothingThatRemembersIt) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  struct Case {
    const char* remembered;
    bool kept;
  };
  const Case cases[] = {{"b1", false}, {"s2", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remembered);
    BoardTools& t = *app->board->tools;
    overlays::OverlaysState& o = overlays::state(*app);
    overlays::OverlaysFrameState& f = overlays::frame_state(*app);
    const tools::SelectedItem item{tools::selected::Stroke{c.remembered}};
    t.selection = item;
    t.page.held = item;
    o.text.open = true;
    o.text.editing_id = c.remembered;
    o.composer.editing_id = c.remembered;
    f.barre_dial = overlays::OpenBarreDial{0, {0.2f, 0.2f}, 0.4f, std::string(c.remembered)};
    t.instruments->chords.edited = c.remembered;
    t.page.last_dial_barre = c.remembered;
    app->forget_erased(tools::SelectedItem{tools::selected::Stroke{"b1"}});
    EXPECT_EQ(t.selection.has_value(), c.kept);
    EXPECT_EQ(t.page.held.has_value(), c.kept);
    EXPECT_EQ(o.text.open, c.kept) << "the text input closes";
    EXPECT_EQ(o.text.editing_id.has_value(), c.kept);
    EXPECT_EQ(o.composer.editing_id.has_value(), c.kept);
    EXPECT_EQ(f.barre_dial.has_value(), c.kept);
    EXPECT_EQ(t.instruments->chords.edited.has_value(), c.kept);
    EXPECT_EQ(t.page.last_dial_barre.has_value(), c.kept) << "the options bar's barre target";
    t.selection.reset();
    t.page.held.reset();
    o.text = {};
    o.composer = {};
    f.barre_dial.reset();
    t.instruments->chords.edited.reset();
    t.page.last_dial_barre.reset();
  }
}
// The Mover's drag over a selected stroke in a room as a guest: the user's own stroke moves,
// another member's stays as it was.
TEST_F(AppDocumentsTest, TheMoverDragsOnlyAMarkTheUserMayMove) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  const AppMode was = app->mode;
  app->history->config.username = "Ana";
  app->mode = mode::Room{"ROOM1", std::nullopt, false};
  const auto stored = [&](const std::string& id) { return sidecar::from_doc(*app->annotations->doc).strokes.at(id); };
  const auto start_x = [&](const std::string& id) { return stored(id).points.front()[0]; };
  struct Case {
    const char* id;
    const char* author;
    bool moves;
  };
  const Case cases[] = {{"own", "Ana", true}, {"bos", "Bo", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    put_stroke(*app, c.id, c.author);
    const float laid = start_x(c.id);
    const model::StrokeData before = stored(c.id);
    instrument_testing::set_current_tool(*app, tools::ToolType::Mover);
    h.run_frame(*app);
    app->board->tools->selection = tools::SelectedItem{tools::selected::Stroke{c.id}};
    frame_testing::drag_in_frames(h, *app, on_page(*app, 0, 0.45f, 0.5f), on_page(*app, 0, 0.55f, 0.5f), 6);
    EXPECT_EQ(start_x(c.id) > laid + 0.05f, c.moves);
    if (!c.moves) {
      EXPECT_EQ(stored(c.id), before) << "the record is as it was";
    }
    app->board->tools->selection.reset();
    instrument_testing::set_current_tool(*app, tools::ToolType::None);
    h.run_frame(*app);
  }
  app->mode = was;
}

// Committing the edit of a text mark ends the edit in the call itself, whatever the text: the
// edit's target, the editor's place on the page and its buffer are gone when it returns (a text
// of blanks deletes the mark); without an edit under way nothing changes.
TEST_F(AppDocumentsTest, CommittingATextEditEndsTheEditInTheCall) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  struct Case {
    const char* typed;
    std::optional<std::string> stored;  // the mark's text after the commit; none: deleted
  };
  const Case cases[] = {{"allegro", "allegro"}, {"  ", std::nullopt}};
  const auto stored_text = [&](const std::string& id) -> std::optional<std::string> {
    const auto texts = sidecar::from_doc(*app->annotations->doc).texts;
    const auto it = texts.find(id);
    if (it == texts.end()) return std::nullopt;
    return it->second.text;
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string id = "text-edit-" + std::to_string(++n);
    model::TextData mark;
    mark.id = id;
    mark.author = app->local_user();
    mark.pos = {0.3f, 0.3f};
    mark.text = "andante";
    instrument_testing::write_from_elsewhere(*app, mark);
    // The page's text input open on the mark, as it opens when the edit begins.
    canvas::overlays::TextInputState& editor = overlays::state(*app).text;
    editor.open = true;
    editor.anchor = {mark.pos[0], mark.pos[1]};
    editor.buffer = mark.text;
    editor.editing_id = id;
    EXPECT_TRUE(app->commit_text_edit(c.typed));
    EXPECT_FALSE(editor.editing_id) << "the edit's target is taken";
    EXPECT_FALSE(editor.open) << "the editor's place is cleared";
    EXPECT_TRUE(editor.buffer.empty()) << "the buffer is emptied";
    EXPECT_EQ(stored_text(id), c.stored);
    EXPECT_FALSE(app->commit_text_edit("again")) << "no edit under way";
    h.run_frames_until_idle(*app, 3);
  }
}

}  // namespace
}  // namespace client::app::documents_test

namespace client::app::documents_test {
namespace {

// The application's own access rules, as each role meets them: what hides others' private
// comments and blocked authors, which marks are shown, which selection may be moved, and what
// the Eraser does at a point on a stroke: erased at once, queued for the question, or nothing.
TEST_F(AppDocumentsTest, TheApplicationsAccessRulesGiveEachRoleItsRights) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  const AppMode was = app->mode;
  app->history->config.blocked_users = {"cy"};  // kept as the blocking writes it: lower case
  const auto there = [&](const std::string& id) { return sidecar::from_doc(*app->annotations->doc).strokes.contains(id); };
  const auto take_away = [&](const std::string& id) {
    auto txn = app->annotations->doc->transact_mut();
    app->annotations->doc->get_or_insert_map("strokes_map").remove(*txn, id);
  };
  enum class Then { Erased, Queued, Kept };
  struct Case {
    const char* who;
    std::optional<bool> hosted;  // none: no room
    const char* user;
    const char* author;
    bool moves;
    Then erased;
  };
  const Case cases[] = {
      {"alone, someone else's", std::nullopt, "Ana", "Bo", true, Then::Erased},
      {"host, own", true, "Ana", "Ana", true, Then::Erased},
      {"host, someone else's", true, "Ana", "Bo", false, Then::Queued},
      {"host without a name, own name blank", true, " ", " ", false, Then::Queued},
      {"guest, own", false, "Ana", "Ana", true, Then::Erased},
      {"guest, someone else's", false, "Ana", "Bo", false, Then::Kept},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    app->history->config.username = c.user;
    app->mode = c.hosted ? AppMode(mode::Room{"ROOM1", std::nullopt, *c.hosted}) : was;
    const std::string id = "s" + std::to_string(++n);
    put_stroke(*app, id, c.author);
    const tools::PeerPrivateFilter peers = app->peer_private_filter();
    EXPECT_EQ(peers.local_user, c.user);
    EXPECT_EQ(peers.blocked_users, std::vector<std::string>{"cy"});
    EXPECT_TRUE(app->view_filter()(id, c.author));
    EXPECT_FALSE(app->view_filter()(id, "Cy")) << "a blocked author's marks are not shown";
    EXPECT_EQ(app->may_move_selection(tools::selected::Stroke{id}), c.moves);
    auto& queue = app->board->tools->owner_erase;
    // The application's erase step at the stroke's point: the press has not ended, so nothing asks.
    const theme::Rect page = frame_testing::drawn_page_rect(*app, 0);
    app->erase_at(0, tools::HitPoint{0.45f, 0.5f, page.width(), page.height(), 1.0f});
    EXPECT_EQ(there(id), c.erased != Then::Erased) << "the application's erase_at";
    EXPECT_EQ(queue.pending_owner_erase.size(), c.erased == Then::Queued ? 1u : 0u);
    EXPECT_FALSE(queue.owner_erase_prompt);
    tools::cancel_owner_erase(queue);
    if (c.erased == Then::Erased) put_stroke(*app, id, c.author);
    // The Eraser's click on the stroke, as the user makes it.
    instrument_testing::set_current_tool(*app, tools::ToolType::Eraser);
    h.run_frame(*app);
    h.click(on_page(*app, 0, 0.45f, 0.5f));
    h.run_frames_until_idle(*app, 3);
    EXPECT_EQ(there(id), c.erased != Then::Erased);
    EXPECT_EQ(queue.pending_owner_erase.size(), c.erased == Then::Queued ? 1u : 0u);
    EXPECT_EQ(frame_testing::owner_erase_open(*app), c.erased == Then::Queued) << "asked once the click ends";
    tools::cancel_owner_erase(queue);
    instrument_testing::set_current_tool(*app, tools::ToolType::None);
    h.run_frame(*app);
    take_away(id);
    EXPECT_FALSE(app->may_move_selection(tools::selected::Stroke{id})) << "a mark that is gone";
  }
  app->mode = was;
}

}  // namespace
}  // namespace client::app::documents_test
