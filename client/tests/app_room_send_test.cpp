// The room hears the document's changes by one road, through the running application: what the
// host's crop and the board's tools change goes out in the frame's room step as one update that a
// peer takes; a comment the Mover moves or the Eraser erases is in the room's comment list at once;
// a score the user opens is noted by the library's own step.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/src/channel.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/audio_takes_calls.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/app/library_window_calls.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/overlays/overlays_frame_state.hpp"
#include "client/src/instrument_steps/instrument_step.hpp"
#include "client/src/instrument_tools/stamp_dials.hpp"
#include "client/src/tools/record_io.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/geometry/geometry.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/document_actions/crop.hpp"
#include "client/src/library/manager.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_link.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/sync/arrival.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/rooms_frame/room_share_state.hpp"
#include "client/src/sync/room_people.hpp"
#include "shared/src/blank_pdf/blank_pdf.hpp"
#include "shared/src/score_map/schema.hpp"
#include "client/src/document_actions/score_map.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/tests/app_documents_state_support.hpp"
#include "client/tests/app_documents_support.hpp"
#include "client/tests/app_library_window_support.hpp"
#include "client/tests/app_room_support.hpp"
#include "client/tests/app_rooms_start_support.hpp"
#include "client/src/canvas/page_view_roles.hpp"
#include "client/src/rooms/presenter.hpp"

namespace client::app::documents_test {
namespace {

using room_testing::HostedRoom;

// The host's crop, answered in the crop dialog, goes out from the apply itself: one update, with
// which the peer has the crop; the frame after it and an idle frame send nothing more.
TEST_F(AppDocumentsTest, TheHostsCropReachesThePeerFromTheApplyAsOneUpdate) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  HostedRoom room(*app, "CROP01");
  const geometry::DocumentCrop crop{0.1f, 0.1f, 0.8f, 0.9f, 90};
  h.run_frame(*app);
  EXPECT_EQ(room.taken(), 0);
  ASSERT_TRUE(app->apply_document_crop(crop));
  EXPECT_EQ(room.taken(), 1) << "sent by the apply, before any frame";
  EXPECT_EQ(document_actions::stored_crop_or_full(room.peer), crop);
  h.run_frame(*app);
  EXPECT_EQ(room.taken(), 0) << "the frame has nothing left to send";
  h.run_frame(*app);
  EXPECT_EQ(room.taken(), 0) << "an idle frame sends nothing";
  app->mode = mode::LocalDocument{score()};
}

// The host's part map, saved through the application, goes to the room from the call as one update;
// the parts shown are chosen among the map's instruments, one part switched at a time, every part
// being the full score; a guest's split and save are refused with the host-only sentence.
TEST_F(AppDocumentsTest, TheScoreMapIsTheApplicationsOwnToWriteAndToChooseFrom) {
  namespace sm = shared::score_map;
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  HostedRoom room(*app, "PART01");
  h.run_frame(*app);
  EXPECT_EQ(room.taken(), 0);
  sm::ScoreMap map;
  map.page_count = 1;
  sm::SystemMap sys;
  sys.bounds = {0.1f, 0.1f, 0.9f, 0.4f};
  for (const std::uint16_t id : {4, 6}) {
    map.instruments.push_back({id, "Part " + std::to_string(id), "", 1});
    sys.bands.push_back({id, 0.1f + 0.1f * (id - 4), 0.2f + 0.1f * (id - 4)});
  }
  map.pages = {sm::PageMap{0, {sys}}};
  ASSERT_TRUE(app->write_score_map(map));
  EXPECT_EQ(room.taken(), 1) << "sent by the write, before any frame";
  {
    auto txn = room.peer.transact();
    ASSERT_TRUE(txn);
    const auto text = document_actions::stored_json(room.peer, *txn);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, map.to_json());
  }
  EXPECT_EQ(app->playable_parts(), (std::vector<std::uint16_t>{4, 6}));
  const struct {
    const char* step;
    std::function<void()> act;
    std::vector<std::uint16_t> parts;
  } steps[] = {
      {"one part switched on", [&] { app->toggle_part(6); }, {6}},
      {"the other one too: the full score", [&] { app->toggle_part(4); }, {}},
      {"an id the map cannot play is dropped", [&] { app->set_parts({9, 4}); }, {4}},
      {"every part is the full score", [&] { app->set_parts({6, 4}); }, {}},
  };
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(app->ticks->score_map.parts, s.parts) << s.step;
  }
  h.run_frame(*app);
  EXPECT_EQ(room.taken(), 0) << "the frame has nothing left to send";
  app->mode = mode::Room{"PART01", std::nullopt, false};
  clear_toasts(*app);
  app->request_split();
  EXPECT_FALSE(app->write_score_map(std::nullopt));
  h.run_frame(*app);
  EXPECT_NE(std::find(toasts(*app).begin(), toasts(*app).end(),
                      "Only the room's host can split the score or change its part map."),
            toasts(*app).end());
  EXPECT_EQ(room.taken(), 0);
  app->mode = mode::LocalDocument{score()};
}

// A message that waits on the room's receiving side at the end of a frame asks for the next
// frame, whose drain takes it; with none waiting the end of the frame asks nothing.
TEST_F(AppDocumentsTest, AMessageWaitingAtTheFramesEndAsksForTheNextFrame) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frames_until_idle(*app, 20);
  // The board's go to its page dims the chrome a moment: its fade asks for frames until it ends.
  for (int i = 0; i < 60; ++i) h.run_frame(*app);
  auto [tx, rx] = base::channel<sync::Arrival>();
  app->room->link->net_rx = std::move(rx);
  EXPECT_FALSE(h.run_frame(*app).repaint_requested) << "nothing waits";
  // Outside a room nothing drains the side, so the message is still there at the frame's end.
  ASSERT_TRUE(tx.send(sync::Arrival(shared::room_messages::ReadOnly{false})));
  EXPECT_TRUE(h.run_frame(*app).repaint_requested);
  app->room->link->net_rx.reset();
  EXPECT_FALSE(h.run_frame(*app).repaint_requested) << "no receiving side";
}

// The server making this participant a viewer takes the tool out of its hand and drops its
// selection; being made an editor leaves the tool in hand.
TEST_F(AppDocumentsTest, ARoomThatMakesThisParticipantAViewerDropsTheToolAndTheSelection) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  HostedRoom room(*app, "VIEW01");
  auto [tx, rx] = base::channel<sync::Arrival>();
  app->room->link->net_rx = std::move(rx);
  for (const bool viewer : {true, false}) {
    SCOPED_TRACE(viewer ? "made a viewer" : "made an editor");
    app->chrome->current_tool = tools::ToolType::Pen;
    app->board->tools->selection = tools::SelectedItem{tools::selected::Stroke{"s1"}};
    ASSERT_TRUE(tx.send(sync::Arrival(shared::room_messages::ReadOnly{viewer})));
    h.run_frame(*app);
    EXPECT_EQ(sync::read_only(*app->room), viewer);
    EXPECT_EQ(app->chrome->current_tool, viewer ? tools::ToolType::None : tools::ToolType::Pen);
    if (viewer) {
      EXPECT_FALSE(app->board->tools->selection.has_value());
    }
  }
  app->mode = mode::LocalDocument{score()};
}

// A server that ends a guest lesson's room ends the lesson as its own end does: the room is left
// with the server's sentence, and the student pass is offered.
TEST_F(AppDocumentsTest, AServerErrorInAGuestLessonsRoomEndsTheLesson) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  const std::string code = "LESSON0001";
  app->mode = mode::Room{code, std::nullopt, false};
  app->rooms->students->guest = ::client::rooms::GuestJoin{"Kim", code, "slug", "guest-token", "Ms Ada"};
  auto [tx, rx] = base::channel<sync::Arrival>();
  app->room->link->net_rx = std::move(rx);
  ASSERT_TRUE(tx.send(sync::Arrival(shared::room_messages::ServerError{"Room closed"})));
  h.run_frame(*app);
  EXPECT_FALSE(std::holds_alternative<mode::Room>(app->mode));
  ASSERT_TRUE(app->room->status_text.has_value());
  EXPECT_EQ(app->room->status_text->text, "Server Error: Room closed");
  EXPECT_TRUE(app->rooms->students->claim.has_value()) << "the student pass is offered";
  app->rooms->students->claim.reset();
  app->rooms->students->guest.reset();
  app->mode = mode::LocalDocument{score()};
}

// A participant's request to present is queued and opens the share window on its live panel,
// where the host answers it.
TEST_F(AppDocumentsTest, ARequestToPresentOpensTheLivePanelWhereItIsListed) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  HostedRoom room(*app, "PRESENT001");
  auto [tx, rx] = base::channel<sync::Arrival>();
  app->room->link->net_rx = std::move(rx);
  app->rooms->share->open = false;
  ASSERT_TRUE(tx.send(sync::Arrival(shared::room_messages::RequestToPresent{"PRESENT001", "kim", "Kim"})));
  h.run_frame(*app);
  ASSERT_EQ(app->room->link->present_requests.size(), 1u);
  EXPECT_EQ(app->room->link->present_requests[0], (std::pair<std::string, std::string>{"kim", "Kim"}));
  EXPECT_TRUE(app->rooms->share->open);
  EXPECT_TRUE(app->rooms->share->room_window_live);
  app->rooms->share->open = false;
  app->room->link->present_requests.clear();
  app->mode = mode::LocalDocument{score()};
}

// This client presents under the settings' user name, whatever name it goes by in the room (an
// account's roster name, a lesson guest's student name): the host's Ctrl+Shift+P writes that name
// as the presenter, and the client then knows itself as the presenter (the page view is the
// presenter's, Ctrl+Shift+D stands it down). An entry naming it by its room name (the share
// window's "Set Presenter", a request accepted, an earlier build's own crowning) is its own too; a
// guest asks to present under that name, the one the others know it by.
TEST_F(AppDocumentsTest, ThisClientPresentsUnderTheSettingsUserNameAndAsksUnderItsRoomName) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  const std::string code = "PRESENT003", user = rooms_start_support::kRoomUser;
  HostedRoom room(*app, code);
  const auto stored = [&] { return ::client::rooms::stored_presenter(*app->annotations->doc); };
  const auto write_entry = [&](const std::string& name) {
    auto meta = app->annotations->doc->get_or_insert_map("room_metadata");
    auto txn = app->annotations->doc->transact_mut();
    meta.insert(*txn, "active_presenter_id", platform::crdt::Value(name));
  };
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) h.run_frame(*app);
  };
  for (const rooms_start_support::RoomIdentity& c : rooms_start_support::kRoomIdentities) {
    SCOPED_TRACE(c.who);
    rooms_start_support::take_identity(*app, c, code, [&] { frames(4); });
    ASSERT_EQ(app->local_participant_name(), c.room_name);
    app->mode = mode::Room{code, std::nullopt, true};
    write_entry("");
    frames(2);

    // The host crowns itself from the keyboard.
    h.tap_key(sh::Key::P, ctrl(true));
    frames(3);
    EXPECT_EQ(stored(), std::optional<std::string>(user));
    EXPECT_TRUE(std::holds_alternative<canvas::page_view::role::Presenter>(app->page_view_role()));
    EXPECT_TRUE(app->rooms->presenter.actively_presenting(rooms::presenter_room(*app)));
    h.tap_key(sh::Key::D, ctrl(true));
    frames(3);
    EXPECT_EQ(stored(), std::nullopt) << "known as the presenter, it stands down";

    // The room name in the entry is this client too.
    write_entry(c.room_name);
    frames(2);
    EXPECT_TRUE(std::holds_alternative<canvas::page_view::role::Presenter>(app->page_view_role()));
    h.tap_key(sh::Key::D, ctrl(true));
    frames(3);
    EXPECT_EQ(stored(), std::nullopt);

    // A guest of the room asks under its room name.
    app->mode = mode::Room{code, std::nullopt, false};
    frames(2);
    while (room.rx.try_recv()) {
    }
    h.tap_key(sh::Key::R, ctrl(true));
    frames(2);
    std::vector<shared::room_messages::RequestToPresent> asked;
    while (auto m = room.rx.try_recv())
      if (const auto* r = std::get_if<shared::room_messages::RequestToPresent>(&*m)) asked.push_back(*r);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].from_user_id, c.room_name);
    EXPECT_EQ(asked[0].from_username, c.room_name);
  }
  app->rooms->students->guest.reset();
  app->mode = mode::LocalDocument{score()};
}

// A room's state brings its score also to a host whose own file is open: another score replaces
// the open one, the same bytes are not loaded again.
TEST_F(AppDocumentsTest, ARoomStateWithAnotherScoreReplacesTheHostsOwnFile) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  ASSERT_EQ(app->board->pages.page_count(), 3u);
  HostedRoom room(*app, "STATE0001");
  auto [tx, rx] = base::channel<sync::Arrival>();
  app->room->link->net_rx = std::move(rx);
  std::ifstream in(score(), std::ios::binary);
  const std::vector<std::uint8_t> own{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(*app->document->pdf_bytes, own);
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) h.run_frame(*app);
  };

  ASSERT_TRUE(tx.send(sync::Arrival(shared::room_messages::RoomState{own, {}})));
  frames(3);
  EXPECT_EQ(app->board->pages.page_count(), 3u) << "the same score stays as it is";
  EXPECT_TRUE(app->document->path.has_value());

  const auto blank = std::get<std::vector<std::uint8_t>>(shared::blank_pdf::generate_blank_pdf({}));
  ASSERT_TRUE(tx.send(sync::Arrival(shared::room_messages::RoomState{blank, {}})));
  ASSERT_TRUE(run_until_pages(h, *app));
  EXPECT_EQ(*app->document->pdf_bytes, blank);
  EXPECT_EQ(app->board->pages.page_count(), 1u) << "the room's one-page score is on the board";
  app->mode = mode::LocalDocument{score()};
}

// A deletion and an undo step reach the room as they are made, not only when the frame that made
// them ends: the peer has each before another frame runs, and the frame's end has nothing left.
TEST_F(AppDocumentsTest, ADeletionAndAnUndoStepReachTheRoomAsTheyAreMade) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->history->config.username = "Ana";  // a room's marks are their author's to delete
  HostedRoom room(*app, "DEL001");
  sidecar::SidecarState marks;
  marks.strokes["s1"] = model::StrokeData{"s1", "Ana", 0, {{0.2f, 0.2f}, {0.4f, 0.4f}}};
  sidecar::sync_to_doc(marks, *app->annotations->doc);
  h.run_frame(*app);
  ASSERT_EQ(room.taken(), 1);
  const auto peer_has_stroke = [&] {
    const auto map = room.peer.get_map("strokes_map");
    const auto txn = room.peer.transact();
    return map && txn && map->get(*txn, "s1") != nullptr;
  };
  ASSERT_TRUE(peer_has_stroke());
  app->annotations->undo->stop_capturing();

  app->board->tools->selection = tools::SelectedItem{tools::selected::Stroke{"s1"}};
  ASSERT_TRUE(app->delete_selected_markup());
  EXPECT_EQ(room.taken(), 1) << "the deletion is sent as it is made";
  EXPECT_FALSE(peer_has_stroke());
  app->annotations->undo->stop_capturing();

  ASSERT_TRUE(app->document_undo_step(true, nullptr));
  EXPECT_EQ(room.taken(), 1) << "the undo step is sent as it is made";
  EXPECT_TRUE(peer_has_stroke());
  h.run_frame(*app);
  EXPECT_EQ(room.taken(), 0) << "the frame's end has nothing left to send";
  app->mode = mode::LocalDocument{score()};
}

// A change of tool commits the keyboard diagram open in its editor, and the room has the diagram
// as the change is noticed, not only at the end of the frame.
TEST_F(AppDocumentsTest, AnEditorThatAChangeOfToolCommitsReachesTheRoomAsTheChangeIsSeen) {
  namespace pk = shared::piano_keyboard;
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->history->config.username = "Ana";
  HostedRoom room(*app, "KEYS01");
  app->chrome->current_tool = tools::ToolType::PianoKeyboardDiagram;
  h.run_frame(*app);
  room.taken();
  pk::PianoKeyboardData keys;
  keys.id = "keys1";
  keys.author = app->local_participant_name();
  keys.pos = {0.3f, 0.3f};
  keys.keys = {pk::KeyDot{4, 2}};
  auto& editor = app->board->tools->instruments->dials.keyboard.editor;
  editor = instrument_tools::PianoKeyboardEditor{keys.id, keys};
  const auto peer_has_keys = [&] {
    const auto map = room.peer.get_map("piano_keyboards_map");
    const auto txn = room.peer.transact();
    return map && txn && map->get(*txn, "keys1") != nullptr;
  };
  ASSERT_FALSE(peer_has_keys());

  app->chrome->current_tool = tools::ToolType::Pen;
  app->note_tool_change();
  EXPECT_FALSE(editor.has_value()) << "the change of tool closed the editor";
  EXPECT_GT(room.taken(), 0) << "the committed diagram is sent as the change is seen";
  EXPECT_TRUE(peer_has_keys());
  h.run_frame(*app);
  EXPECT_EQ(room.taken(), 0) << "the frame's end has nothing left to send";
  app->mode = mode::LocalDocument{score()};
}

// A change of tool stores the chord diagram open in its editor and the room has it as the change is
// noticed; an editor opened since the tools last looked (the magic pen takes up the chord-diagram
// tool and opens its editor in one frame) is not closed by the change that opened it, only by the
// next one.
TEST_F(AppDocumentsTest, AChangeOfToolStoresTheChordDiagramBeingEditedButNotTheOneItOpened) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->history->config.username = "Ana";
  HostedRoom room(*app, "CHORD1");
  const auto peer_diagrams = [&] {
    const auto map = room.peer.get_map("fretboard_diagrams_map");
    const auto txn = room.peer.transact();
    return map && txn ? map->keys(*txn).size() : std::size_t{0};
  };
  std::optional<model::FretboardEditor>& editor = overlays::frame_state(*app).chord_editor;

  app->chrome->current_tool = tools::ToolType::FretboardDiagram;
  h.run_frame(*app);
  app->open_fretboard_editor(0, {0.3f, 0.3f});
  h.run_frame(*app);
  ASSERT_TRUE(editor.has_value());
  editor->diagram.dots = {{3, 1, 0}};
  room.taken();
  app->chrome->current_tool = tools::ToolType::Pen;
  app->note_tool_change();
  EXPECT_FALSE(editor.has_value()) << "the change of tool stored and closed the editor";
  EXPECT_GT(room.taken(), 0) << "the stored diagram is sent as the change is seen";
  EXPECT_EQ(peer_diagrams(), 1u);

  // The chord-diagram tool taken up and its editor opened before the tools look again.
  app->chrome->current_tool = tools::ToolType::FretboardDiagram;
  app->open_fretboard_editor(0, {0.6f, 0.6f});
  app->note_tool_change();
  ASSERT_TRUE(editor.has_value()) << "the change that opened the editor leaves it open";
  editor->diagram.dots = {{2, 2, 0}};
  h.run_frame(*app);
  ASSERT_TRUE(editor.has_value()) << "and so do the frames after it";
  app->chrome->current_tool = tools::ToolType::Mover;
  app->note_tool_change();
  EXPECT_FALSE(editor.has_value()) << "the next change stores it";
  EXPECT_GT(room.taken(), 0) << "and sends it as the change is seen";
  EXPECT_EQ(peer_diagrams(), 2u);
  app->mode = mode::LocalDocument{score()};
}

// A guitar fingering stamp goes to the room as it is placed, not with the frame's update: placed
// through the application's own stamp target it is sent before any frame, and the frame after it
// has nothing left to send; a secondary click with the right-hand stamp in a frame sends the X it
// places once.
TEST_F(AppDocumentsTest, AFingeringStampReachesTheRoomAsItIsPlaced) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->history->config.username = "Ana";
  HostedRoom room(*app, "ZORV01");
  h.run_frame(*app);
  room.taken();
  const auto peer_stamps = [&] {
    std::vector<model::ZorvStampData> out;
    const auto map = room.peer.get_map("zorv_stamps_map");
    const auto txn = room.peer.transact();
    if (!map || !txn) return out;
    for (const auto& key : map->keys(*txn))
      if (auto r = tools::read_record<model::ZorvStampData>(room.peer, *txn, "zorv_stamps_map", key))
        out.push_back(std::move(*r));
    return out;
  };

  instrument_tools::StampTarget target = instrument_steps::stamp_target(instrument_calls::deps(*app));
  const std::string id = instrument_tools::place_fingering_stamp(target, tools::ToolType::ZorvStamp, 0, {0.3f, 0.4f},
                                                                 static_cast<std::uint8_t>(model::ZorvFinger::A));
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(room.taken(), 1) << "sent as it is placed, before the frame's end";
  auto stamps = peer_stamps();
  ASSERT_EQ(stamps.size(), 1u);
  EXPECT_EQ(stamps[0].id, id);
  EXPECT_EQ(stamps[0].finger, model::ZorvFinger::A);
  h.run_frame(*app);
  EXPECT_EQ(room.taken(), 0) << "the frame's end has nothing left to send";

  app->chrome->current_tool = tools::ToolType::ZorvStamp;
  app->note_tool_change();
  app->board->tools->selection.reset();
  h.run_frames_until_idle(*app, 6);
  room.taken();
  h.click(frame_testing::on_page(*app, 0, 0.6f, 0.6f), sh::MouseButton::Secondary);
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(room.taken(), 1) << "the secondary click's X goes out once";
  stamps = peer_stamps();
  ASSERT_EQ(stamps.size(), 2u);
  EXPECT_EQ(std::count_if(stamps.begin(), stamps.end(),
                          [](const model::ZorvStampData& z) { return z.finger == model::ZorvFinger::X; }),
            1);
  app->mode = mode::LocalDocument{score()};
}

// A voice highlight, a slur and an audio pin placed through the application go into the
// annotation document always; into the marks the application keeps beside it only in a local
// document (a room's are read from the document the room shares).
TEST_F(AppDocumentsTest, NewMarksAreKeptBesideTheDocumentOnlyInALocalDocument) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->history->config.username = "Ana";
  const auto in_document = [&](const char* map, const std::string& id) {
    const auto m = app->annotations->doc->get_map(map);
    const auto txn = app->annotations->doc->transact();
    return m && txn && m->get(*txn, id) != nullptr;
  };
  const auto place = [&](const std::string& kind, float u) -> std::string {
    if (kind == "voice") {
      if (!app->place_voice_mark(0, {{u, 0.3f}, {u + 0.1f, 0.3f}})) return {};
      return *app->board->tools->page.last_voice_mark;
    }
    if (kind == "ligado") return app->place_ligado_returning_id(0, std::nullopt, {u, 0.5f}, 612, 792);
    if (!app::audio_takes::start_recording(*app)) return {};
    app->board->tools->page.pins.pending_audio_note = tools::PagePoint{0, {u, 0.7f}};
    if (!app->commit_active_audio()) return {};
    const auto& audios = sidecar::from_doc(*app->annotations->doc).audios;
    for (const auto& [id, a] : audios)
      if (std::abs(a.pos[0] - u) < 1e-4f) return id;
    return {};
  };
  const auto kept = [&](const std::string& kind, const std::string& id) {
    const sidecar::SidecarState& w = *app->board->tools->written;
    if (kind == "voice") return w.voice_highlights.count(id) > 0;
    if (kind == "ligado") return w.ligados.count(id) > 0;
    return w.audios.count(id) > 0;
  };
  const struct {
    const char* kind;
    const char* map;
  } kinds[] = {{"voice", "voice_highlights_map"}, {"ligado", "ligados_map"}, {"audio", "audios_map"}};
  float u = 0.1f;
  for (const bool in_room : {false, true}) {
    std::optional<HostedRoom> room;
    if (in_room) room.emplace(*app, "KEEP01");
    for (const auto& k : kinds) {
      SCOPED_TRACE(std::string(k.kind) + (in_room ? " in a room" : " alone"));
      u += 0.1f;
      const std::string id = place(k.kind, u);
      ASSERT_FALSE(id.empty());
      EXPECT_TRUE(in_document(k.map, id));
      EXPECT_EQ(kept(k.kind, id), !in_room);
    }
    if (in_room) app->mode = mode::LocalDocument{score()};
  }
}

// The room's connection, up or down, as the network thread reports it.
void connection_up(PdfViewerApp& app, bool up) {
  sync::RoomLink& link = *app.room->link;
  if (!link.net) link.net = sync::NetHandle{};
  link.net->connected->store(up);
  link.net->connects->store(link.seen_connects);
}

// This participant's new marks are announced to the room under its display name (here a guest
// lesson's student name), whether their author is that name or the settings' user name; another
// author's mark is not announced.
TEST_F(AppDocumentsTest, OwnNewMarksAreAnnouncedByEitherOfThisUsersNames) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->history->config.username = "ana";
  const std::string code = "FLASH00001";
  app->rooms->students->guest = ::client::rooms::GuestJoin{"Kim", code, "slug", "guest-token", "Ms Ada"};
  HostedRoom room(*app, code);
  connection_up(*app, true);
  ASSERT_EQ(app->local_participant_name(), "Kim");
  h.run_frame(*app);  // the first look counts what is there as seen
  while (room.rx.try_recv()) {
  }
  const struct {
    const char* author;
    bool announced;
  } rows[] = {{"Kim", true}, {"ana", true}, {"Bob", false}};
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.author);
    sidecar::SidecarState marks = sidecar::from_doc(*app->annotations->doc);
    const std::string id = "s" + std::to_string(++n);
    marks.strokes[id] = model::StrokeData{id, row.author, 0, {{0.2f, 0.2f}, {0.4f, 0.4f}}};
    sidecar::sync_to_doc(marks, *app->annotations->doc);
    h.run_frame(*app);
    std::vector<shared::room_messages::MarkupArrivalFlash> flashes;
    while (auto m = room.rx.try_recv())
      if (auto* f = std::get_if<shared::room_messages::MarkupArrivalFlash>(&*m)) flashes.push_back(*f);
    ASSERT_EQ(flashes.size(), row.announced ? 1u : 0u);
    if (row.announced) {
      EXPECT_EQ(flashes[0].user, "Kim");
      EXPECT_EQ(flashes[0].room_code, code);
      EXPECT_EQ(flashes[0].kind, "Pen stroke");
    }
  }
  app->rooms->students->guest.reset();
  app->mode = mode::LocalDocument{score()};
}

// An announcement is news of the moment: a mark made while the room's connection is down is not
// announced then, nor later when the connection is back, where it would flash a mark long made;
// the next mark is announced as usual.
TEST_F(AppDocumentsTest, OwnMarksMadeWhileTheConnectionIsDownAreNeverAnnounced) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->history->config.username = "ana";
  HostedRoom room(*app, "FLASH00002");
  connection_up(*app, false);
  h.run_frame(*app);  // the first look counts what is there as seen
  while (room.rx.try_recv()) {
  }
  const auto draw = [&](const std::string& id, float x) {
    sidecar::SidecarState marks = sidecar::from_doc(*app->annotations->doc);
    marks.strokes[id] = model::StrokeData{id, "ana", 0, {{x, 0.2f}, {x + 0.1f, 0.4f}}};
    sidecar::sync_to_doc(marks, *app->annotations->doc);
    h.run_frame(*app);
  };
  const auto flashes = [&] {
    std::vector<shared::room_messages::MarkupArrivalFlash> out;
    while (auto m = room.rx.try_recv())
      if (auto* f = std::get_if<shared::room_messages::MarkupArrivalFlash>(&*m)) out.push_back(*f);
    return out;
  };
  draw("down", 0.2f);
  EXPECT_TRUE(flashes().empty()) << "not announced while the connection is down";
  connection_up(*app, true);
  h.run_frames_until_idle(*app, 4);
  EXPECT_TRUE(flashes().empty()) << "nor once it is back";
  draw("up", 0.6f);
  const auto sent = flashes();
  ASSERT_EQ(sent.size(), 1u) << "a mark made with the connection up is announced";
  EXPECT_NEAR(sent[0].pos.x, 0.6f, 0.11f) << "and it is that mark";
  app->mode = mode::LocalDocument{score()};
}

// A mark this participant makes after the room's messages were taken in a frame (here by the
// score's playback step, which runs between them and the flashes) is announced in that same frame,
// by the flashes step, not a frame later.
TEST_F(AppDocumentsTest, AMarkMadeAfterTheRoomsMessagesIsAnnouncedInTheSameFrame) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->history->config.username = "ana";
  HostedRoom room(*app, "FLASH00003");
  connection_up(*app, true);
  h.run_frame(*app);  // the first look counts what is there as seen
  while (room.rx.try_recv()) {
  }
  const std::size_t between = app->frame_schedule.index_of("score playback");
  ASSERT_GT(between, app->frame_schedule.index_of("network"));
  ASSERT_LT(between, app->frame_schedule.index_of("flashes"));
  client::frame::Step original = app->frame_schedule.steps[between];
  bool draw = true;
  app->frame_schedule.steps[between] = [&](platform::shell::Frame& f) {
    original(f);
    if (!std::exchange(draw, false)) return;
    sidecar::SidecarState marks = sidecar::from_doc(*app->annotations->doc);
    marks.strokes["late"] = model::StrokeData{"late", "ana", 0, {{0.7f, 0.2f}, {0.8f, 0.4f}}};
    sidecar::sync_to_doc(marks, *app->annotations->doc);
  };
  h.run_frame(*app);
  app->frame_schedule.steps[between] = original;
  std::vector<shared::room_messages::MarkupArrivalFlash> flashes;
  while (auto m = room.rx.try_recv())
    if (auto* f = std::get_if<shared::room_messages::MarkupArrivalFlash>(&*m)) flashes.push_back(*f);
  ASSERT_EQ(flashes.size(), 1u);
  EXPECT_NEAR(flashes[0].pos.x, 0.7f, 0.11f);
  h.run_frame(*app);
  while (auto m = room.rx.try_recv())
    EXPECT_FALSE(std::holds_alternative<shared::room_messages::MarkupArrivalFlash>(*m)) << "announced once";
  app->mode = mode::LocalDocument{score()};
}

// The room's document adopted while this participant draws takes the room's marks as seen, not
// the stroke still in hand: that stroke is announced once, when it is finished, as any other.
TEST_F(AppDocumentsTest, AStrokeInHandWhenTheRoomsDocumentIsAdoptedIsAnnouncedWhenFinished) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->history->config.username = "ana";
  HostedRoom room(*app, "FLASH00002");
  connection_up(*app, true);
  h.tap_key(sh::Key::P);
  h.run_frames_until_idle(*app, 4);  // the first look counts what is there as seen
  const sh::Vec2 from = on_page(*app, 0, 0.2f, 0.5f), to = on_page(*app, 0, 0.7f, 0.5f);
  h.move_pointer(from);
  h.run_frame(*app);
  h.press();
  for (int i = 0; i <= 5; ++i) {
    h.move_pointer({from.x + (to.x - from.x) * static_cast<float>(i) / 5, from.y});
    h.run_frame(*app);
  }
  ASSERT_TRUE(app->board->tools->page.ink.stroke) << "the stroke is in hand";
  const auto flashes = [&] {
    std::vector<shared::room_messages::MarkupArrivalFlash> out;
    while (auto m = room.rx.try_recv())
      if (auto* f = std::get_if<shared::room_messages::MarkupArrivalFlash>(&*m)) out.push_back(*f);
    return out;
  };
  EXPECT_TRUE(flashes().empty()) << "nothing is announced while the stroke is drawn";

  platform::crdt::Doc other(98);
  sidecar::SidecarState theirs;
  theirs.strokes["theirs"] = model::StrokeData{"theirs", "bob", 0, {{0.2f, 0.8f}, {0.6f, 0.8f}}, {0, 0, 0, 255}, 2};
  sidecar::sync_to_doc(theirs, other);
  app->adopt_room_crdt(other.encode_state_as_update_v1(), false);
  h.release();
  h.run_frames_until_idle(*app, 4);
  ASSERT_FALSE(app->board->tools->page.ink.stroke);
  h.run_frame(*app);  // the look after the frame that finished it
  const auto told = flashes();
  ASSERT_EQ(told.size(), 1u) << "the finished stroke, and not the room's";
  EXPECT_EQ(told[0].kind, "Pen stroke");
  EXPECT_EQ(told[0].user, app->local_participant_name());
  app->mode = mode::LocalDocument{score()};
}

// The room's comment list, as this client keeps it for the room, follows a comment that the Mover
// drags or the Eraser erases in the frame that changed it.
TEST_F(AppDocumentsTest, ACommentMovedOrErasedIsInTheRoomsCommentListAtOnce) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->history->config.username = "Ana";  // a room's marks are their author's to move
  HostedRoom room(*app, "NOTE01");
  app->rooms->private_restored_for = "NOTE01";  // the room's document and private comments are back
  model::CommentData note;
  note.id = "c1";
  note.page_index = 0;
  note.pos = {0.5f, 0.5f};
  note.text = "breathe";
  note.author = "Ana";
  store_comment(*app, note);
  const auto cached = [&]() -> std::vector<model::CommentData> {
    const auto it = app->rooms->room_comments_cache.find("NOTE01");
    return it == app->rooms->room_comments_cache.end() ? std::vector<model::CommentData>{} : it->second;
  };
  // The list as it stands when the comment was added.
  rooms::cache_current_room_comments(*app);
  h.run_frames_until_idle(*app, 4);
  ASSERT_EQ(cached().size(), 1u);
  const auto in_document = [&] { return comment_in_document(*app, "c1"); };
  // A press and frames of movement: each frame is looked at as soon as it ran.
  const auto drag = [&](sh::Vec2 from, sh::Vec2 to, const std::function<bool()>& done) {
    h.move_pointer(from);
    h.run_frames_until_idle(*app, 3);
    h.press();
    h.run_frame(*app);
    for (int i = 1; i <= 6 && !done(); ++i) {
      h.move_pointer({from.x + (to.x - from.x) * i / 6.0f, from.y + (to.y - from.y) * i / 6.0f});
      h.run_frame(*app);
    }
    const bool now = done();
    h.release();
    return now;
  };

  const auto pick = [&](sh::Key key, tools::ToolType tool) {
    h.tap_key(key);
    h.run_frames_until_idle(*app, 4);
    ASSERT_EQ(app->chrome->current_tool, tool);
  };
  pick(sh::Key::V, tools::ToolType::Mover);
  const auto moved = [&] {
    const auto list = cached();
    return list.size() == 1 && list[0].pos[0] > 0.55f;
  };
  const sh::Vec2 at = on_page(*app, 0, 0.5f, 0.5f);
  EXPECT_TRUE(drag(at, on_page(*app, 0, 0.7f, 0.5f), moved)) << "the list holds the comment where it was dragged";
  h.run_frames_until_idle(*app, 6);

  pick(sh::Key::E, tools::ToolType::Eraser);
  // The room's connection is up from here on.
  app->room->link->net = sync::NetHandle{};
  app->room->link->net->connected->store(true);
  app->room->link->net->connects->store(app->room->link->seen_connects);
  const sh::Vec2 now_at = on_page(*app, 0, sidecar::from_doc(*app->annotations->doc).comments.at("c1").pos[0], 0.5f);
  const auto erased = [&] { return !in_document(); };
  ASSERT_TRUE(drag({now_at.x - 30, now_at.y}, {now_at.x + 30, now_at.y}, erased)) << "the eraser took the comment";
  EXPECT_TRUE(cached().empty()) << "the list lost it in the same frame";
  // The erasure left at once as the whole document state: a newcomer that takes only the last
  // update sent holds everything this client holds.
  std::optional<shared::room_messages::SyncUpdate> last;
  while (auto m = room.rx.try_recv())
    if (auto* u = std::get_if<shared::room_messages::SyncUpdate>(&*m)) {
      EXPECT_TRUE(room.peer.apply_update_v1(u->crdt_delta));
      last = *u;
    }
  ASSERT_TRUE(last) << "the erasure was sent in its frame";
  EXPECT_EQ(last->room_code, "NOTE01");
  platform::crdt::Doc newcomer{78};
  ASSERT_TRUE(newcomer.apply_update_v1(last->crdt_delta));
  EXPECT_EQ(newcomer.encode_state_vector(), app->annotations->doc->encode_state_vector());
  h.run_frames_until_idle(*app, 4);
  room.taken();
  EXPECT_FALSE(client::sidecar::from_doc(room.peer).comments.count("c1")) << "and the peer did too";

  // A comment selected and deleted with the Delete Selection command leaves the list at once too.
  note.id = "c2";
  store_comment(*app, note);
  rooms::cache_current_room_comments(*app);
  ASSERT_EQ(cached().size(), 1u);
  app->board->tools->selection = tools::SelectedItem{tools::selected::Comment{"c2"}};
  app->commands->push(commands::Command::DeleteSelection);
  h.run_frame(*app);
  EXPECT_FALSE(comment_in_document(*app, "c2"));
  EXPECT_TRUE(cached().empty()) << "the list lost it in the frame that deleted it";
  app->room->link->net.reset();
  app->mode = mode::LocalDocument{score()};
}

// A score the user opens reaches the library through the library's own step, which follows the
// open document: one it knows is noted as opened, one it does not know is added.
TEST_F(AppLibraryWindowTest, AScoreOpenedIsNotedOrAddedByTheLibrary) {
  const fs::path known = add_score("Prelude");
  const auto record = [&](const fs::path& p) -> const shared::library::ScoreRecord* {
    for (const auto& s : manifest().scores)
      if (fs::path(s.file_path) == p) return &s;
    return nullptr;
  };
  ASSERT_NE(record(known), nullptr);
  const std::uint64_t before = record(known)->last_opened;
  ASSERT_TRUE(app->open_file_path(known));
  EXPECT_TRUE(frames_until([&] { return record(known) && record(known)->last_opened > before; }))
      << "noted as opened";
  const fs::path unknown = docs.path() / "Nocturne.pdf";
  fs::copy_file(fs::path(TESSALINE_SOURCE_DIR) / "client/tests/fixtures/pdf/etude.pdf", unknown);
  ASSERT_TRUE(app->open_file_path(unknown));
  EXPECT_TRUE(frames_until([&] { return record(unknown) != nullptr; })) << "added to the library";
}

// While the room's connection is down, the banner stands 130 points left of the window's centre
// and 8 below its top, in the theme's menu frame (its popup rounding, edge and shadow around the
// banner's dark red fill); in a local document it never shows.
TEST_F(AppDocumentsTest, TheDisconnectedBannerStandsInTheThemesMenuFrame) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  const auto banner = [] {
    ImGuiWindow* w = ImGui::FindWindowByName("##disconnected_banner");
    return w && w->Active ? w : nullptr;
  };
  {
    HostedRoom room(*app, "DOWN01");
    sync::RoomLink& link = *app->room->link;
    link.net = sync::NetHandle{};
    link.net->connected->store(false);
    link.net->connects->store(link.seen_connects);
    for (int i = 0; i < 3; ++i) h.run_frame(*app);
    ImGuiWindow* w = banner();
    ASSERT_NE(w, nullptr);
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    EXPECT_FLOAT_EQ(w->Pos.x, screen.x / 2 - 130);
    EXPECT_FLOAT_EQ(w->Pos.y, 8);
    const ImU32 fill = IM_COL32(90, 40, 40, 255);
    bool filled = false, shadow = false;
    for (const ImDrawVert& v : w->DrawList->VtxBuffer) {
      filled = filled || v.col == fill;
      const bool outside = v.pos.x < w->Pos.x - 0.5f || v.pos.y < w->Pos.y - 0.5f ||
                           v.pos.x > w->Pos.x + w->Size.x + 0.5f || v.pos.y > w->Pos.y + w->Size.y + 0.5f;
      shadow = shadow || (outside && (v.col >> IM_COL32_A_SHIFT) != 0 && (v.col & 0x00FFFFFF) == 0);
    }
    EXPECT_TRUE(filled) << "the banner's fill";
    EXPECT_TRUE(shadow) << "the menu frame's shadow falls outside the banner";
    link.net.reset();
    link.net_tx.reset();
  }
  app->mode = mode::LocalDocument{score()};
  for (int i = 0; i < 2; ++i) h.run_frame(*app);
  EXPECT_EQ(banner(), nullptr) << "never in a local document";
}

}  // namespace
}  // namespace client::app::documents_test
