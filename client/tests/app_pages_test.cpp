// Adding pages to the open score through the application object: the File menu's Add Pages and
// Insert Blank Page choices, their dialogs clicked frame by frame, and the score's file checked
// with qpdf and poppler.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "client/src/library_window/library_window_state.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/app/pages_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/canvas/page_load.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/ui/chrome/menus.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/pdf/page_merge.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "base/src/channel.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/room_link.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/arrival.hpp"
#include "client/tests/app_documents_support.hpp"
#include "client/tests/app_documents_state_support.hpp"
#include "client/tests/frame_ticks_support.hpp"
#include "client/tests/theme_harness.hpp"
#include "tests/support/run_tool.hpp"
#include "tests/support/eventually.hpp"

namespace client::app::documents_test {
namespace {

using frame_testing::board_toasts;

std::string npages(const fs::path& pdf) {
  auto r = test_support::run_tool({"qpdf", "--show-npages", pdf.string()});
  return r.status == 0 ? r.out : "qpdf failed: " + r.err;
}

// The grey of the middle of a page of the score as poppler draws it (72 dpi, 300 x 400 points).
int middle_grey(const fs::path& folder, const fs::path& pdf, int page) {
  const std::string name = "p" + std::to_string(page);
  const auto r = test_support::run_tool({"pdftoppm", "-r", "72", "-f", std::to_string(page), "-l", std::to_string(page),
                                         "-gray", "-singlefile", pdf.string(), (folder / name).string()});
  if (r.status != 0) return -1;
  const std::string pgm = history::testing::slurp(folder / (name + ".pgm"));
  const std::string head = "P5\n300 400\n255\n";
  if (pgm.rfind(head, 0) != 0) return -2;
  return static_cast<unsigned char>(pgm.at(head.size() + 200 * 300 + 150));
}

// What is waited for comes from a real worker (the page loader): a loaded machine is waited for up
// to a limit of wall time, never a count of frames.
bool run_until(sh::Harness& h, PdfViewerApp& app, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    h.run_frame(app);
    std::this_thread::sleep_for(5ms);
  }
  return done();
}

// The blank-page dialog fits its height to what it holds and stands in the middle of the window:
// on the frame it first shows at a height other than the last one it had (in this window's
// memory, which the tests share), its buttons lie lower than where they stay. Frames run until
// its confirm button stands still, so that a click lands on it.
bool run_until_blank_dialog_settles(sh::Harness& h, PdfViewerApp& app) {
  for (int i = 0; i < 20 && app.adding_pages->blank_dialog; ++i) {
    const theme::Rect before = app.adding_pages->blank_buttons.confirm;
    h.run_frame(app);
    const theme::Rect now = app.adding_pages->blank_buttons.confirm;
    if (now == before && now.max.x > now.min.x) return true;
  }
  return false;
}

// A second score of four grey pages of the score's size, written beside it.
// Add Pages chosen with `source` waiting in the file dialog; whether its dialog opened.
// The dialog waits for its source's page count (or the sentence of why it cannot be read), which
// the preview's worker sends.
// (A run without the desktop's dialogs has no file dialog for Add Pages: the file it would
// choose is handed to the source's opening, where the dialog's choice goes.)
void add_pages_from(PdfViewerApp& app, const fs::path& source) {
  app.open_merge_source(source);
}

bool open_add_pages(sh::Harness& h, PdfViewerApp& app, const fs::path& source) {
  add_pages_from(app, source);
  h.run_frames_until_idle(app, 3);
  if (!app.adding_pages->merge) return false;
  return run_until(h, app, [&] {
    return app.adding_pages->merge && (app.adding_pages->merge->source_page_count || app.adding_pages->merge->error);
  });
}

// Every page of the preview has come: its worker has said it is done.
bool previews_done(const PdfViewerApp& app) { return app.adding_pages->merge && !app.adding_pages->previews; }

fs::path grey_source(const fs::path& folder) {
  pdf::BlankPdfSpec spec{4, 300, 400, pdf::PageColor{128, 128, 128}};
  const auto other = std::get<std::vector<std::uint8_t>>(pdf::generate_blank_pdf(spec));
  const fs::path source = folder / "other.pdf";
  history::testing::spit(source, std::string(other.begin(), other.end()));
  return source;
}

TEST_F(AppDocumentsTest, AddPagesAndBlankPagesGoIntoTheScoreWithTheMarksMovingDown) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  // One mark on the score's second page.
  put_one_stroke(*app, 1);

  // A second score of four grey pages of the same size; pages 2 and 4 of it go first.
  pdf::BlankPdfSpec spec{4, 300, 400, pdf::PageColor{128, 128, 128}};
  const auto other = std::get<std::vector<std::uint8_t>>(pdf::generate_blank_pdf(spec));
  const fs::path source = docs / "other.pdf";
  history::testing::spit(source, std::string(other.begin(), other.end()));
  const std::string before = history::testing::slurp(score());

  ASSERT_TRUE(open_add_pages(h, *app, source));
  EXPECT_EQ(app->adding_pages->merge->source_page_count, 4u);
  app->adding_pages->merge->selection = "2,4";
  app->adding_pages->merge->at_bottom = false;
  app->apply_merge();
  ASSERT_TRUE(run_until(h, *app, [&] { return !app->adding_pages->merge && all_pages_arrived(*app); }));
  EXPECT_EQ(npages(score()), "5\n");
  EXPECT_EQ(stroke_page(*app), 3);
  EXPECT_EQ(board_toasts(*app).back(), "Added 2 pages");
  // The File menu's Save ran over the new score: its toast came just before the splice's, and the
  // marks' file beside the score holds the mark where it moved to and the merged score embedded.
  {
    const auto& told = board_toasts(*app);
    ASSERT_GE(told.size(), 2u);
    EXPECT_EQ(told[told.size() - 2], "Saved annotations (.zorv)");
    auto saved = sidecar::load_sidecar(docs / "score.zorv");
    ASSERT_TRUE(saved) << saved.error();
    const auto held = sidecar::from_doc(*app->annotations->doc).strokes;
    ASSERT_EQ(saved->strokes.size(), 1u);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(saved->strokes.begin()->second.page_index, held.begin()->second.page_index);
    ASSERT_TRUE(saved->embedded_pdf.has_value());
    const std::string merged = history::testing::slurp(score());
    EXPECT_EQ(std::string(saved->embedded_pdf->begin(), saved->embedded_pdf->end()), merged);
  }
  for (int page : {1, 2}) EXPECT_EQ(middle_grey(docs.path(), score(), page), 128) << page;
  using Shift = std::optional<std::pair<std::uint64_t, std::uint64_t>>;
  EXPECT_EQ(app->read_page_shift(), Shift({1, 2}));
  EXPECT_LT(middle_grey(docs.path(), score(), 3), 40);  // the score's own dark first page

  // Two white blank pages before the first: the mark two further down.
  choose(*app, ui::chrome::MenuAction::InsertBlankPage);
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(app->adding_pages->blank_dialog.has_value());
  app->apply_insert_blank(2, pdf::PageColor{255, 255, 255}, false);
  app->adding_pages->blank_dialog.reset();
  ASSERT_TRUE(run_until(h, *app, [&] { return !app->adding_pages->blank_dialog && all_pages_arrived(*app); }));

  EXPECT_EQ(npages(score()), "7\n");
  EXPECT_EQ(stroke_page(*app), 5);
  EXPECT_EQ(app->read_page_shift(), Shift({2, 2}));
  EXPECT_EQ(board_toasts(*app).back(), "Added 2 pages");
  EXPECT_EQ(middle_grey(docs.path(), score(), 1), 255);
  EXPECT_EQ(middle_grey(docs.path(), score(), 3), 128);
  // The marks' file already held a copy of the score (the first splice embedded it): that copy
  // is the score as it is now, not as it was before these pages came.
  {
    auto saved = sidecar::load_sidecar(docs / "score.zorv");
    ASSERT_TRUE(saved) << saved.error();
    ASSERT_TRUE(saved->embedded_pdf.has_value());
    EXPECT_EQ(std::string(saved->embedded_pdf->begin(), saved->embedded_pdf->end()), history::testing::slurp(score()));
  }
  // The score as it first was is kept once beside it.
  EXPECT_EQ(history::testing::slurp(pdf::backup_path(score())), before);

  // One blank page at the end leaves the marks where they are.
  choose(*app, ui::chrome::MenuAction::InsertBlankPage);
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(app->adding_pages->blank_dialog.has_value());
  app->apply_insert_blank(1, pdf::PageColor{255, 255, 255}, true);
  app->adding_pages->blank_dialog.reset();
  ASSERT_TRUE(run_until(h, *app, [&] { return !app->adding_pages->blank_dialog && all_pages_arrived(*app); }));
  EXPECT_EQ(npages(score()), "8\n");
  EXPECT_EQ(stroke_page(*app), 5);
  EXPECT_EQ(app->read_page_shift(), Shift({2, 2}));  // pages at the end shift nothing
  EXPECT_EQ(app->adding_pages->last_seen_shift, 2u);
  EXPECT_EQ(middle_grey(docs.path(), score(), 8), 255);
}

// A merged score that cannot be written over its file changes nothing: the toast says why, and
// the marks stay on their pages of the score still shown (moved down, they would be saved beside
// a file that does not have the pages they moved for).
TEST_F(AppDocumentsTest, AMergedScoreThatCannotBeWrittenLeavesTheScoreAndItsMarksAsTheyWere) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_one_stroke(*app, 1);
  const std::size_t pages = board_page_count(*app);
  const fs::path source = grey_source(docs.path());
  ASSERT_TRUE(open_add_pages(h, *app, source));
  // The score's file gives way to a folder that holds a file: nothing can be renamed over it.
  fs::remove(score());
  fs::create_directory(score());
  history::testing::spit(score() / "kept", "x");
  app->adding_pages->merge->selection = "1-2";
  app->adding_pages->merge->at_bottom = false;
  app->apply_merge();
  h.run_frames_until_idle(*app, 6);
  ASSERT_FALSE(board_toasts(*app).empty());
  EXPECT_TRUE(board_toasts(*app).back().starts_with("Could not save the merged PDF: ")) << board_toasts(*app).back();
  EXPECT_EQ(board_page_count(*app), pages);
  EXPECT_EQ(stroke_page(*app), 1);
  EXPECT_FALSE(app->read_page_shift().has_value());
  EXPECT_TRUE(fs::is_directory(score()));
}

// Marks the score's own marks' file brought in move down with pages added before the first, both
// in the document and in the marks' file the splice saves beside the score.
TEST_F(AppDocumentsTest, MarksReadFromTheScoresMarksFileMoveDownInTheFileTheSpliceSaves) {
  write_older_sidecar(docs / "score.zorv");
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  ASSERT_EQ(stroke_page(*app), 1);
  ASSERT_TRUE(open_add_pages(h, *app, grey_source(docs.path())));
  app->adding_pages->merge->selection = "1-2";
  app->adding_pages->merge->at_bottom = false;
  app->apply_merge();
  ASSERT_TRUE(run_until(h, *app, [&] { return !app->adding_pages->merge && all_pages_arrived(*app); }));
  EXPECT_EQ(board_toasts(*app).back(), "Added 2 pages");
  EXPECT_EQ(stroke_page(*app), 3);
  auto saved = sidecar::load_sidecar(docs / "score.zorv");
  ASSERT_TRUE(saved) << saved.error();
  ASSERT_EQ(saved->strokes.size(), 1u);
  EXPECT_EQ(saved->strokes.begin()->second.page_index, 3);
}

// In a room the pages go to the room: the new score, with the marks moved down with their pages,
// is sent as one ReplaceDocument, and nothing is written over the file. A participant who may only
// view the room is told that the pages cannot be added.
TEST_F(AppDocumentsTest, PagesAddedInARoomGoToTheRoomAndNotOverTheFile) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until(h, *app, [&] { return all_pages_arrived(*app); }));
  put_one_stroke(*app, 1);
  const std::string before = history::testing::slurp(score());
  app->mode = mode::Room{"PAGES1", std::nullopt, false};
  auto [tx, rx] = base::channel<sync::MessagePayload>();
  app->room->link->net_tx = sync::NetSender(std::move(tx), nullptr);

  choose(*app, ui::chrome::MenuAction::InsertBlankPage);
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(app->adding_pages->blank_dialog.has_value()) << "offered in the room";
  app->apply_insert_blank(2, pdf::PageColor{255, 255, 255}, false);
  app->adding_pages->blank_dialog.reset();
  ASSERT_TRUE(run_until(h, *app, [&] { return board_page_count(*app) == 5 && all_pages_arrived(*app); }));
  EXPECT_EQ(board_toasts(*app).back(), "Added 2 pages");
  EXPECT_EQ(stroke_page(*app), 3);
  EXPECT_EQ(history::testing::slurp(score()), before) << "the file is left as it was";
  EXPECT_FALSE(fs::exists(pdf::backup_path(score())));

  std::optional<shared::room_messages::ReplaceDocument> sent;
  while (auto m = rx.try_recv())
    if (auto* r = std::get_if<shared::room_messages::ReplaceDocument>(&*m)) sent = std::move(*r);
  ASSERT_TRUE(sent) << "the room was sent the new score";
  EXPECT_EQ(sent->room_code, "PAGES1");
  const fs::path shared_copy = docs / "sent.pdf";
  history::testing::spit(shared_copy, std::string(sent->pdf_bytes.begin(), sent->pdf_bytes.end()));
  EXPECT_EQ(npages(shared_copy), "5\n");
  // What a participant who had nothing yet gets: the stroke on the page it moved to.
  platform::crdt::Doc other(99);
  ASSERT_TRUE(other.apply_update_v1(sent->crdt_delta));
  const auto strokes = sidecar::from_doc(other).strokes;
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes.begin()->second.page_index, 3);

  sync::set_read_only(*app->room, true);
  clear_toasts(*app);
  choose(*app, ui::chrome::MenuAction::InsertBlankPage);
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(app->adding_pages->blank_dialog.has_value());
  ASSERT_FALSE(board_toasts(*app).empty());
  EXPECT_EQ(board_toasts(*app).back(), "Pages cannot be added: you may only view this room's score.");
  app->mode = mode::LocalDocument{score()};
}

// The dialog's caption-grey words inside its window in the last frame: the captions, the hint,
// the tiles' labels and the notes under the placement.
int caption_vertices() {
  const ImGuiWindow* w = ImGui::FindWindowByName("Add Pages");
  if (!w) return 0;
  return theme::testing::vertices_in(theme::rgb(150, 142, 132), w->Pos, {w->Pos.x + w->Size.x, w->Pos.y + w->Size.y});
}

// In a room the Add Pages dialog says that every participant will see the new pages; out of one
// it does not. The note follows the mode while the dialog stays open.
TEST_F(AppDocumentsTest, TheAddPagesDialogInARoomSaysEveryoneWillSeeTheNewPages) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  auto [tx, rx] = base::channel<sync::MessagePayload>();
  app->room->link->net_tx = sync::NetSender(std::move(tx), nullptr);
  const fs::path source = grey_source(docs.path());
  // A window where the dialog's body is whole, with nothing of it scrolled out of view; the
  // harness the tests share is given its size back after.
  h.resize({1440, 900});
  struct Back {
    sh::Harness& h;
    ~Back() { h.resize({800, 600}); }
  } back{h};

  app->mode = mode::Room{"PAGES3", std::nullopt, false};
  ASSERT_TRUE(open_add_pages(h, *app, source));
  ASSERT_TRUE(run_until(h, *app, [&] { return previews_done(*app); }));
  // Below the score: the note on markups moving down is not shown, and only the room's may be.
  app->adding_pages->merge->at_bottom = true;
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  ASSERT_TRUE(app->adding_pages->merge.has_value());
  EXPECT_TRUE(app->adding_pages->merge->in_room);
  const int in_room = caption_vertices();

  app->mode = mode::LocalDocument{score()};
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  ASSERT_TRUE(app->adding_pages->merge.has_value());
  EXPECT_FALSE(app->adding_pages->merge->in_room) << "the room left with the dialog open";
  const int alone = caption_vertices();
  EXPECT_GT(alone, 0);
  EXPECT_GT(in_room, alone) << "the room's note is drawn in the room only";

  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(app->adding_pages->merge.has_value());
}

// The application's record of pages put before the first: each write the next seq with its
// count, taken as seen; no pages write nothing; a record of another form counts as none, so the
// next write starts again at 1.
TEST_F(AppDocumentsTest, TheApplicationRecordsAndReadsItsPageShifts) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  using Shift = std::optional<std::pair<std::uint64_t, std::uint64_t>>;
  EXPECT_EQ(app->read_page_shift(), Shift{});
  const auto write_raw = [&](const char* text) {
    platform::crdt::Doc& doc = *app->annotations->doc;
    auto meta = doc.get_or_insert_map("room_metadata");
    auto txn = doc.transact_mut();
    ASSERT_TRUE(txn);
    meta.insert(*txn, "last_page_shift", platform::crdt::Value(text));
    txn->commit();
  };
  struct Step {
    const char* stored;  // written as it stands before the step (none: left as it is)
    std::uint64_t n;
    Shift after;
    std::uint64_t seen;
  };
  const Step steps[] = {
      {nullptr, 0, Shift{}, 0},      {nullptr, 2, Shift({1, 2}), 1}, {nullptr, 1, Shift({2, 1}), 2},
      {nullptr, 0, Shift({2, 1}), 2}, {"7", 3, Shift({1, 3}), 1},    {":3", 1, Shift({1, 1}), 1},
      {"2:x", 4, Shift({1, 4}), 1},  {"+9:2", 5, Shift({10, 5}), 10},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << (s.stored ? s.stored : "-") << " then " << s.n);
    if (s.stored) write_raw(s.stored);
    app->record_page_shift(s.n);
    EXPECT_EQ(app->read_page_shift(), s.after);
    EXPECT_EQ(app->adding_pages->last_seen_shift, s.seen);
  }
}

// A participant who was in the room when someone put pages before the first follows the shift
// that arrives with the room's update: the page in view moves down by the pages put in, once.
TEST_F(AppDocumentsTest, AShiftFromTheRoomMovesTheParticipantsPageOnce) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until(h, *app, [&] { return all_pages_arrived(*app); }));
  ASSERT_GE(board_page_count(*app), 3u);
  app->mode = mode::Room{"SHIFT1", std::nullopt, false};
  auto [tx, rx] = base::channel<sync::Arrival>();
  app->room->link->net_rx = std::move(rx);
  h.run_frame(*app);
  app->adding_pages->last_seen_shift = 1;
  app->board->canvas.current_page = 0;

  // Another participant's document: its shift record as the room sends it.
  platform::crdt::Doc other(98);
  const auto send_shift = [&](const char* record) {
    auto meta = other.get_or_insert_map("room_metadata");
    {
      auto txn = other.transact_mut();
      ASSERT_TRUE(txn);
      meta.insert(*txn, "last_page_shift", platform::crdt::Value(record));
      txn->commit();
    }
    ASSERT_TRUE(tx.send(shared::room_messages::MessagePayload{
        shared::room_messages::SyncUpdate{"SHIFT1", other.encode_state_as_update_v1()}}));
    h.run_frames_until_idle(*app, 4);
  };
  send_shift("2:2");
  EXPECT_EQ(app->adding_pages->last_seen_shift, 2u);
  EXPECT_EQ(app->board->canvas.current_page, 2u);
  // The same record again, as the next update carries it, moves nothing.
  ASSERT_TRUE(tx.send(shared::room_messages::MessagePayload{
      shared::room_messages::SyncUpdate{"SHIFT1", other.encode_state_as_update_v1()}}));
  h.run_frames_until_idle(*app, 4);
  EXPECT_EQ(app->board->canvas.current_page, 2u);
  app->mode = mode::LocalDocument{score()};
}

// The application's own adoption of a room's document state: the room's marks and shift record
// merged in as the room's (the vector last sent holds the room's clock, so they are not sent
// back), the shift only counted on the first document and followed on a later one, once; bytes
// that do not decode change nothing and the shift check still runs. A room's state whose score
// is the one open does not load it again and adopts its marks; one without marks waits for them,
// to be adopted as that state's first.
TEST_F(AppDocumentsTest, TheApplicationAdoptsARoomsStateAndFollowsItsShift) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until(h, *app, [&] { return all_pages_arrived(*app); }));
  ASSERT_GE(board_page_count(*app), 3u);
  app->mode = mode::Room{"ADOPT1", std::nullopt, false};
  h.run_frame(*app);
  app->board->canvas.current_page = 0;

  platform::crdt::Doc other(97);
  const auto room_state = [&](const char* shift, std::uint16_t stroke_page) {
    sidecar::SidecarState marks;
    const std::string id = fmt::format("room-{}", stroke_page);
    marks.strokes[id] = model::StrokeData{id, "", stroke_page, {{0.2f, 0.2f}, {0.6f, 0.6f}}, {0, 0, 0, 255}, 2};
    sidecar::sync_to_doc(marks, other);
    auto meta = other.get_or_insert_map("room_metadata");
    auto txn = other.transact_mut();
    EXPECT_TRUE(txn);
    meta.insert(*txn, "last_page_shift", platform::crdt::Value(shift));
    txn->commit();
    return other.encode_state_as_update_v1();
  };
  struct Step {
    const char* what;
    const char* shift;  // the record the room's document holds (none: bytes that do not decode)
    bool first;
    std::size_t strokes;
    std::uint64_t seen;
    std::size_t page;
  };
  const Step steps[] = {
      {"the first document only counts its shift", "5:2", true, 1, 5, 0},
      {"a later shift moves the page in view", "6:2", false, 2, 6, 2},
      {"the same shift again moves nothing", "6:2", false, 3, 6, 2},
      {"bytes that do not decode change nothing", nullptr, false, 3, 6, 2},
  };
  std::uint16_t next_page = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const std::vector<std::uint8_t> bytes =
        s.shift ? room_state(s.shift, next_page++) : std::vector<std::uint8_t>{0xff, 0x13, 0x02};
    app->adopt_room_crdt(bytes, s.first);
    h.run_frames_until_idle(*app, 4);
    EXPECT_EQ(strokes_in(*app), s.strokes);
    EXPECT_EQ(app->board->tools->written->strokes.size(), s.strokes)
        << "the tools' records are the merged document's";
    EXPECT_EQ(app->adding_pages->last_seen_shift, s.seen);
    EXPECT_EQ(app->board->canvas.current_page, s.page);
    EXPECT_EQ(app->room->link->last_sv.get(other.client_id()), app->annotations->doc->clocks().get(other.client_id()))
        << "what the room sent is not sent back";
  }

  const auto loads = app->documents->session.loads_started;
  app->apply_room_state(*app->document->pdf_bytes, room_state("6:2", next_page++));
  h.run_frames_until_idle(*app, 4);
  EXPECT_EQ(app->documents->session.loads_started, loads) << "the score open is not loaded again";
  EXPECT_EQ(strokes_in(*app), 4u);
  EXPECT_TRUE(app->board->tools->written->strokes.contains("room-3")) << "a room state's marks too";
  EXPECT_FALSE(app->room->link->awaiting_deferred_markups);

  // A document naming another presenter is followed as the adoption ends, before any frame.
  ASSERT_FALSE(app->rooms->presenter.follow.following);
  app->presence->participant_last_seen["bob"] = h.now();
  {
    auto meta = other.get_or_insert_map("room_metadata");
    auto txn = other.transact_mut();
    ASSERT_TRUE(txn);
    meta.insert(*txn, "active_presenter_id", platform::crdt::Value("bob"));
    txn->commit();
  }
  app->adopt_room_crdt(other.encode_state_as_update_v1(), false);
  EXPECT_TRUE(app->rooms->presenter.follow.following) << "bob presents: this participant follows";
  EXPECT_EQ(app->rooms->presenter_seen, std::optional<std::string>("bob"));
  h.run_frames_until_idle(*app, 4);
  EXPECT_TRUE(app->rooms->presenter.follow.following);

  app->adding_pages->deferred_first = true;
  app->apply_room_state(*app->document->pdf_bytes, {});
  EXPECT_TRUE(app->room->link->awaiting_deferred_markups) << "the marks are still to come";
  EXPECT_FALSE(app->adding_pages->deferred_first) << "a score was open: the marks are not the first document";
  EXPECT_EQ(strokes_in(*app), 4u);
  app->mode = mode::LocalDocument{score()};
}

// A stroke drawn while nothing could take it to the room (no connection yet) is still this
// participant's to send when the room's document is adopted: the next update from what was last
// sent carries it, and carries nothing of what the room itself sent.
TEST_F(AppDocumentsTest, AMarkNotYetSentWhenTheRoomsDocumentIsAdoptedStillGoesToTheRoom) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until(h, *app, [&] { return all_pages_arrived(*app); }));
  app->mode = mode::Room{"ADOPT2", std::nullopt, false};
  h.run_frame(*app);
  draw_line(h, *app, 0.5f);
  ASSERT_EQ(strokes_in(*app), 1u);
  const sidecar::SidecarState drawn = sidecar::from_doc(*app->annotations->doc);
  ASSERT_EQ(drawn.strokes.size(), 1u);
  const std::string mine = drawn.strokes.begin()->first;

  platform::crdt::Doc other(98);
  sidecar::SidecarState theirs;
  theirs.strokes["theirs"] = model::StrokeData{"theirs", "", 1, {{0.2f, 0.2f}, {0.6f, 0.6f}}, {0, 0, 0, 255}, 2};
  sidecar::sync_to_doc(theirs, other);
  const std::vector<std::uint8_t> room_state = other.encode_state_as_update_v1();
  app->adopt_room_crdt(room_state, false);
  ASSERT_EQ(strokes_in(*app), 2u);

  platform::crdt::Doc& doc = *app->annotations->doc;
  EXPECT_EQ(app->room->link->last_sv.get(other.client_id()), doc.clocks().get(other.client_id()))
      << "what the room sent is not sent back";
  std::vector<std::uint8_t> next;
  {
    auto txn = doc.transact();
    ASSERT_TRUE(txn);
    next = txn->encode_update_since(app->room->link->last_sv);
  }
  // The room as it stands after the next update: its own document, then what this participant sends.
  platform::crdt::Doc room(99);
  for (const std::vector<std::uint8_t>& update : {room_state, next}) {
    auto txn = room.transact_mut();
    ASSERT_TRUE(txn);
    ASSERT_TRUE(txn->apply_update_v1(update));
    txn->commit();
  }
  const sidecar::SidecarState in_room = sidecar::from_doc(room);
  EXPECT_TRUE(in_room.strokes.contains(mine)) << "the stroke drawn before reaches the room";
  EXPECT_TRUE(in_room.strokes.contains("theirs"));
  app->mode = mode::LocalDocument{score()};
}

// A room's state bringing another score replaces the pages through the application's page load:
// the participant's marks and their undo history stay, the blank-page colour of the score before
// goes. The same score again is not loaded again.
TEST_F(AppDocumentsTest, ARoomsNewScoreReplacesThePagesAndKeepsTheMarksAndTheirUndo) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until(h, *app, [&] { return all_pages_arrived(*app); }));
  ASSERT_EQ(board_page_count(*app), 3u);
  draw_line(h, *app, 0.5f);
  ASSERT_EQ(strokes_in(*app), 1u);
  app->documents->session.blank_color = std::array<std::uint8_t, 3>{250, 240, 220};
  app->mode = mode::Room{"SCORE2", std::nullopt, false};
  auto [tx, rx] = base::channel<sync::Arrival>();
  app->room->link->net_rx = std::move(rx);
  h.run_frame(*app);

  const std::string one_page =
      history::testing::slurp(fs::path(TESSALINE_SOURCE_DIR) / "score_reader/tests/corpus/lilypond-keys.pdf");
  const shared::room_messages::Bytes bytes(one_page.begin(), one_page.end());
  ASSERT_TRUE(tx.send(shared::room_messages::MessagePayload{shared::room_messages::RoomState{bytes, {}}}));
  ASSERT_TRUE(run_until(h, *app, [&] { return board_page_count(*app) == 1u && all_pages_arrived(*app); }));
  EXPECT_TRUE(app->document->pdf_bytes && *app->document->pdf_bytes == bytes);
  EXPECT_FALSE(app->documents->session.blank_color) << "the score before's page colour goes";
  EXPECT_EQ(strokes_in(*app), 1u);
  const auto loads = app->documents->session.loads_started;
  ASSERT_TRUE(tx.send(shared::room_messages::MessagePayload{shared::room_messages::RoomState{bytes, {}}}));
  h.run_frames_until_idle(*app, 4);
  EXPECT_EQ(app->documents->session.loads_started, loads) << "the same bytes are not loaded again";
  h.tap_key(sh::Key::Z, ctrl());
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(strokes_in(*app), 0u) << "the stroke drawn before the room's score is still undoable";
  app->mode = mode::LocalDocument{score()};
}

// Editing blocked after a dialog opened stops the pages at the splice: the rehearsal timeline
// opened over the Add Pages dialog of a local score, and the room turned view-only under the
// blank-page dialog. Nothing is written, sent, moved or told.
TEST_F(AppDocumentsTest, PagesChosenWhileEditingIsBlockedAreDropped) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until(h, *app, [&] { return all_pages_arrived(*app); }));
  put_one_stroke(*app, 1);
  const std::string before = history::testing::slurp(score());
  auto toggle_timeline = [&] {
    app->commands->push(client::frame::commands::Command::ToggleTimeline);
    for (int i = 0; i < 3; ++i) h.run_frame(*app);
  };

  ASSERT_TRUE(open_add_pages(h, *app, grey_source(docs.path())));
  app->adding_pages->merge->at_bottom = false;
  toggle_timeline();
  ASSERT_TRUE(app->chrome->timeline_open);
  clear_toasts(*app);
  app->apply_merge();
  for (int i = 0; i < 5; ++i) h.run_frame(*app);
  EXPECT_EQ(history::testing::slurp(score()), before) << "the timeline blocks the splice";
  EXPECT_EQ(board_page_count(*app), 3u);
  EXPECT_EQ(stroke_page(*app), 1);
  EXPECT_TRUE(board_toasts(*app).empty());
  toggle_timeline();
  ASSERT_FALSE(app->chrome->timeline_open);

  app->mode = mode::Room{"PAGES2", std::nullopt, false};
  auto [tx, rx] = base::channel<sync::MessagePayload>();
  app->room->link->net_tx = sync::NetSender(std::move(tx), nullptr);
  choose(*app, ui::chrome::MenuAction::InsertBlankPage);
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(app->adding_pages->blank_dialog.has_value());
  sync::set_read_only(*app->room, true);
  app->apply_insert_blank(2, pdf::PageColor{255, 255, 255}, false);
  app->adding_pages->blank_dialog.reset();
  for (int i = 0; i < 5; ++i) h.run_frame(*app);
  bool replaced = false;
  while (auto m = rx.try_recv()) replaced = replaced || std::holds_alternative<shared::room_messages::ReplaceDocument>(*m);
  EXPECT_FALSE(replaced) << "a view-only participant sends no new score";
  EXPECT_EQ(board_page_count(*app), 3u);
  EXPECT_EQ(stroke_page(*app), 1);
  EXPECT_TRUE(board_toasts(*app).empty());
  sync::set_read_only(*app->room, false);
  app->mode = mode::LocalDocument{score()};
}

// What the adding of pages is handed when it is installed: each read view is the application's
// own state (not a copy taken at start); the annotation document through its owner, which fills
// it later.
TEST_F(AppDocumentsTest, TheAddingOfPagesIsHandedTheApplicationsOwnStates) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  const adding_pages::Deps d = pages_calls::deps(*app);
  struct Row {
    const char* view;
    const void* handed;
    const void* own;
  };
  const Row rows[] = {
      {"the open score", d.document, app->document.get()},
      {"where the user is", d.mode, &app->mode},
      {"the room", d.room, app->room.get()},
      {"the board", d.board, app->board.get()},
      {"the settings", d->history(), app->history.get()},
      {"the annotation document", d.annotations, &app->annotations->doc},
      {"the open score's documents", d.documents, app->documents.get()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.view);
    EXPECT_EQ(row.handed, row.own);
  }
  EXPECT_NE(d->history(), nullptr);
  EXPECT_NE(d.annotations->get(), nullptr);
}

// Without the desktop's dialogs the File menu's "Add Pages..." does nothing: no file is taken,
// even one queued for the next choice, and no dialog opens. With no score open, the dialog of a
// file chosen adds nothing and says nothing.
TEST_F(AppDocumentsTest, AddPagesDoesNothingWithoutTheDesktopsDialogsOrWithNoScoreOpen) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  const fs::path source = grey_source(docs.path());
  clear_toasts(*app);
  queue_import(*app, source);
  choose(*app, ui::chrome::MenuAction::AddPages);
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(app->adding_pages->merge.has_value());
  EXPECT_EQ(app->library->runtime.queued_import_path, source) << "the queued file is left where it was";
  EXPECT_TRUE(board_toasts(*app).empty()) << board_toasts(*app).back();
  app->library->runtime.queued_import_path.reset();

  // Closed, then a room whose score has not come yet (the one place the menu stands with no
  // score): the closed score's path stays the current one and no PDF is open.
  app->close_to_dashboard();
  h.run_frame(*app);
  app->mode = mode::Room{"NOPDF2", std::nullopt, true};
  h.run_frame(*app);
  ASSERT_FALSE(app->document->pdf_bytes.has_value());
  clear_toasts(*app);
  ASSERT_TRUE(open_add_pages(h, *app, source));
  ASSERT_TRUE(run_until(h, *app, [&] { return previews_done(*app); }));
  app->apply_merge();
  h.run_frames_until_idle(*app, 3);
  EXPECT_TRUE(app->adding_pages->merge.has_value()) << "the dialog stays";
  EXPECT_FALSE(app->adding_pages->merge->error.has_value());
  EXPECT_TRUE(board_toasts(*app).empty()) << board_toasts(*app).back();
  EXPECT_EQ(npages(score()), "3\n");
}

// A score open with no file behind it (a guest who left a lesson's room keeping the room's score
// but no copy of it) takes the pages too, from another PDF or blank: the document is spliced and
// shown, and nothing is written, backed up or saved, since there is no file to write.
TEST_F(AppDocumentsTest, PagesGoIntoAScoreThatHasNoFile) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  const std::string on_disk = history::testing::slurp(score());
  const std::size_t pages = app->board->pages.sizes.size();
  app->document->path.reset();
  app->mode = mode::LocalDocument{fs::path{}};
  ASSERT_TRUE(open_add_pages(h, *app, grey_source(docs.path())));
  app->adding_pages->merge->selection = "1";
  app->adding_pages->merge->at_bottom = true;
  clear_toasts(*app);
  app->apply_merge();
  EXPECT_FALSE(app->adding_pages->merge.has_value()) << "the dialog closes on the splice";
  ASSERT_TRUE(run_until(h, *app, [&] { return all_pages_arrived(*app) && app->board->pages.sizes.size() == pages + 1; }));
  ASSERT_FALSE(board_toasts(*app).empty());
  EXPECT_EQ(board_toasts(*app), (std::vector<std::string>{"Added 1 page"})) << "no save was asked";
  EXPECT_EQ(history::testing::slurp(score()), on_disk);
  EXPECT_FALSE(fs::exists(pdf::backup_path(score())));

  // Blank pages take the same road into it: two on top, the score shown with them, nothing written.
  clear_toasts(*app);
  app->apply_insert_blank(2, pdf::PageColor{255, 255, 255}, false);
  ASSERT_TRUE(run_until(h, *app, [&] { return all_pages_arrived(*app) && app->board->pages.sizes.size() == pages + 3; }));
  EXPECT_EQ(board_toasts(*app), (std::vector<std::string>{"Added 2 pages"}));
  EXPECT_EQ(history::testing::slurp(score()), on_disk);
  EXPECT_FALSE(fs::exists(pdf::backup_path(score())));
}

// A picture picked as the source (by its name's extension, in either letter case) is one page of
// the picture's size: the dialog shows that one page, and it goes in as the score's last. A name
// that is not valid text still ends in its extension: such a picture is turned into its page as
// well, rather than read as a PDF and refused.
TEST_F(AppDocumentsTest, APicturePickedAsTheSourceIsOnePageOfItsSize) {
  // A 40 × 60 pixel BMP, 24 bits a pixel, rows bottom to top, each padded to 4 bytes.
  const auto bmp = [] {
    const std::uint32_t w = 40, h = 60, row = (w * 3 + 3) / 4 * 4, size = 54 + row * h;
    std::string b(size, '\0');
    const auto put = [&](std::size_t at, std::uint32_t v, int n) {
      for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, w, 4);
    put(22, h, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, row * h, 4);
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w * 3; ++x) b[54 + y * row + x] = static_cast<char>(90);
    return b;
  }();
  for (const char* name : {"photo.bmp", "Sc\xE9ne.BMP"}) {
    sh::Harness& h = shared_harness();
    PdfViewerApp* app = start(h);
    ASSERT_TRUE(app->open_file_path(score()));
    ASSERT_TRUE(run_until_pages(h, *app));
    const std::size_t pages = app->board->pages.sizes.size();
    const fs::path source = docs / name;
    history::testing::spit(source, bmp);
    ASSERT_TRUE(open_add_pages(h, *app, source)) << name;
    EXPECT_FALSE(app->adding_pages->merge->error.has_value()) << *app->adding_pages->merge->error;
    EXPECT_EQ(app->adding_pages->merge->source_page_count, 1u) << name;
    app->adding_pages->merge->at_bottom = true;
    app->apply_merge();
    // The page's size is the picture's once every page's size is read.
    const client::geometry::PageSize picture{40, 60};
    ASSERT_TRUE(run_until(h, *app, [&] {
      return all_pages_arrived(*app) && app->board->pages.sizes.size() == pages + 1 &&
             app->board->pages.sizes.back() == picture;
    })) << name;
    EXPECT_EQ(npages(score()), fmt::format("{}\n", pages + 1)) << name;
    EXPECT_EQ(board_toasts(*app).back(), "Added 1 page") << name;
  }
}

// "Add Pages" pressed before the source's pages are counted has an empty list of pages: the
// dialog says so and stays open; a selection that does not parse says why in the same place.
TEST_F(AppDocumentsTest, AnEmptyOrWrongSelectionIsTheDialogsErrorAndTheDialogStays) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  const fs::path source = grey_source(docs.path());
  struct Case {
    std::optional<std::uint32_t> counted;
    const char* selection;
    const char* error;
  } cases[] = {
      {std::nullopt, "all", "No pages selected"},
      {4, "0", "Pages are numbered from 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    add_pages_from(*app, source);
    ASSERT_TRUE(app->adding_pages->merge.has_value());
    app->adding_pages->merge->source_page_count = c.counted;
    app->adding_pages->merge->selection = c.selection;
    app->apply_merge();
    ASSERT_TRUE(app->adding_pages->merge.has_value()) << "the dialog stays";
    EXPECT_EQ(app->adding_pages->merge->error, std::optional<std::string>(c.error));
  }
  EXPECT_EQ(npages(score()), "3\n");
}

// The File menu's "Insert Blank Page..." opens the dialog through the application's
// open_insert_blank_modal: on the document's blank colour when it has one (custom exactly when that
// is none of the six swatches), otherwise rgb(26, 22, 19); one page, no error, "Append to end".
TEST_F(AppDocumentsTest, InsertBlankPageOpensTheDialogOnTheDocumentsBlankColour) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  struct Case {
    std::optional<std::array<std::uint8_t, 3>> marker;
    const char* text;
    bool custom;
  };
  const Case cases[] = {
      {std::nullopt, "#1A1613", false},
      {std::array<std::uint8_t, 3>{244, 236, 216}, "#F4ECD8", false},
      {std::array<std::uint8_t, 3>{255, 255, 255}, "#FFFFFF", false},
      {std::array<std::uint8_t, 3>{10, 0, 255}, "#0A00FF", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    app->documents->session.blank_color = c.marker;
    app->adding_pages->blank_dialog.reset();
    choose(*app, ui::chrome::MenuAction::InsertBlankPage);
    h.run_frames_until_idle(*app, 3);
    ASSERT_TRUE(app->adding_pages->blank_dialog.has_value());
    const ui::blank_modal::BlankModalState& d = *app->adding_pages->blank_dialog;
    EXPECT_EQ(d.hex_text, c.text);
    EXPECT_EQ(d.custom, c.custom);
    EXPECT_EQ(d.page_count, 1u);
    EXPECT_FALSE(d.error.has_value());
    EXPECT_EQ(d.placement, ui::blank_modal::BlankPlacement::After);
  }
  app->adding_pages->blank_dialog.reset();
  app->documents->session.blank_color.reset();
}

// Blank pages take the size of the score's first page: three put at the bottom of an A4 score
// are A4, in the colour asked for, and the toast counts them. With no score open nothing happens
// and nothing is said.
TEST_F(AppDocumentsTest, BlankPagesInsertedIntoAnA4ScoreAreA4) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  clear_toasts(*app);
  app->apply_insert_blank(3, pdf::PageColor{255, 255, 255}, true);
  h.run_frames_until_idle(*app, 3);
  EXPECT_TRUE(board_toasts(*app).empty()) << "no score: nothing happens";

  const auto a4 = std::get<std::vector<std::uint8_t>>(
      pdf::generate_blank_pdf(pdf::BlankPdfSpec{2, 595, 842, pdf::PageColor{128, 128, 128}}));
  const fs::path score_a4 = docs / "a4.pdf";
  history::testing::spit(score_a4, std::string(a4.begin(), a4.end()));
  ASSERT_TRUE(app->open_file_path(score_a4));
  ASSERT_TRUE(run_until(h, *app, [&] { return all_pages_arrived(*app); }));
  app->apply_insert_blank(3, pdf::PageColor{255, 255, 255}, true);
  ASSERT_TRUE(run_until(h, *app, [&] { return npages(score_a4) == "5\n" && all_pages_arrived(*app); }));
  EXPECT_EQ(board_toasts(*app).back(), "Added 3 pages");
  const auto info = test_support::run_tool({"pdfinfo", "-f", "1", "-l", "5", score_a4.string()});
  ASSERT_EQ(info.status, 0) << info.err;
  for (int page = 1; page <= 5; ++page)
    EXPECT_NE(info.out.find(fmt::format("Page {:>4} size:  595 x 842 pts", page)), std::string::npos) << info.out;
}

// With nothing open (a room whose score has not come yet, the one place the menu stands with no
// score), "Insert Blank Page..." still opens its dialog in its insert placement; its confirm puts
// pages nowhere, writes nothing and says nothing.
TEST_F(AppDocumentsTest, InsertBlankPageWithNoScoreOpenOpensTheDialogWhoseConfirmPutsPagesNowhere) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  app->mode = mode::Room{"NOPDF3", std::nullopt, true};
  h.run_frame(*app);
  clear_toasts(*app);
  const fs::path before = docs.path();
  const auto files_before = std::distance(fs::directory_iterator(before), fs::directory_iterator());
  choose(*app, ui::chrome::MenuAction::InsertBlankPage);
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(app->adding_pages->blank_dialog.has_value());
  EXPECT_TRUE(board_toasts(*app).empty());
  EXPECT_EQ(app->adding_pages->blank_dialog->placement, ui::blank_modal::BlankPlacement::After);
  EXPECT_EQ(app->adding_pages->blank_dialog->hex_text, "#1A1613");
  EXPECT_EQ(app->adding_pages->blank_dialog->page_count, 1u);
  ASSERT_TRUE(run_until_blank_dialog_settles(h, *app));
  h.click(middle(app->adding_pages->blank_buttons.confirm));
  ASSERT_TRUE(run_until(h, *app, [&] { return !app->adding_pages->blank_dialog; }));
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(app->document_path(), std::nullopt);
  EXPECT_TRUE(board_toasts(*app).empty());
  EXPECT_EQ(std::distance(fs::directory_iterator(before), fs::directory_iterator()), files_before);
}

// A new score written where the opening then refuses it (a name the opening reads as a marks'
// file, with no score beside it): the opening's own sentence is the one toast, and nothing says
// the score was made or marks the document left open as blank.
TEST_F(AppDocumentsTest, ANewBlankScoreThatCannotBeOpenedIsToldOnceInTheOpeningsWords) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  const fs::path folder = docs / "elsewhere";
  fs::create_directories(folder);
  clear_toasts(*app);
  start_new_blank(*app);
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(app->adding_pages->blank_dialog.has_value());
  answer_save_dialog(*app, folder / "Not A Score.zorv");
  ASSERT_TRUE(run_until_blank_dialog_settles(h, *app));
  h.click(middle(app->adding_pages->blank_buttons.confirm));
  ASSERT_TRUE(run_until(h, *app, [&] { return !app->adding_pages->blank_dialog; }));
  h.run_frames_until_idle(*app, 3);
  EXPECT_TRUE(fs::exists(folder / "Not A Score.zorv"));
  EXPECT_EQ(app->document_path(), std::nullopt);
  EXPECT_EQ(app->documents->session.blank_color, std::nullopt);
  EXPECT_EQ(board_toasts(*app),
            std::vector<std::string>{
                "Could not open Not A Score.zorv: PDF sheet music not found. Please locate the PDF file."});
}

// A new score that cannot be written (its folder is gone) is told with the system's own reason,
// and nothing is opened.
TEST_F(AppDocumentsTest, ANewBlankScoreThatCannotBeWrittenIsToldWithTheSystemsReason) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  clear_toasts(*app);
  start_new_blank(*app);
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(app->adding_pages->blank_dialog.has_value());
  answer_save_dialog(*app, docs / "no such folder" / "Blank Score.pdf");
  ASSERT_TRUE(run_until_blank_dialog_settles(h, *app));
  h.click(middle(app->adding_pages->blank_buttons.confirm));
  ASSERT_TRUE(run_until(h, *app, [&] { return !app->adding_pages->blank_dialog; }));
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(app->document_path(), std::nullopt);
  EXPECT_EQ(board_toasts(*app), std::vector<std::string>{"Could not save the new score: No such file or directory"});
}

// A chosen file that cannot be read opens no dialog, and the toast says why.
TEST_F(AppDocumentsTest, AnUnreadableFileToAddPagesFromIsToldWithTheSystemsReason) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  clear_toasts(*app);
  add_pages_from(*app, docs / "missing.pdf");
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(app->adding_pages->merge.has_value());
  ASSERT_FALSE(board_toasts(*app).empty());
  EXPECT_EQ(board_toasts(*app).back(), "Could not read that file: No such file or directory");
}

// A source the engine cannot read opens the dialog without pictures, saying why, as a failed
// preview does; the placement chosen last is the one the next dialog opens with.
TEST_F(AppDocumentsTest, AnUnreadableSourceOpensTheDialogSayingWhyAndThePlacementIsKept) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  clear_toasts(*app);
  const fs::path broken = docs / "broken.pdf";
  history::testing::spit(broken, "%PDF-1.4 this is no document");
  ASSERT_TRUE(open_add_pages(h, *app, broken)) << "the dialog opens";
  ASSERT_TRUE(app->adding_pages->merge->error.has_value());
  EXPECT_EQ(app->adding_pages->merge->error->rfind("Could not read that PDF: ", 0), 0u) << *app->adding_pages->merge->error;
  ASSERT_TRUE(app->adding_pages->merge->previews.has_value());
  EXPECT_TRUE(app->adding_pages->merge->previews->empty());
  EXPECT_TRUE(board_toasts(*app).empty());
  // Add to bottom, then Cancel: the next dialog opens at the bottom.
  EXPECT_FALSE(app->adding_pages->merge->at_bottom);
  app->adding_pages->merge->at_bottom = true;
  h.click(middle(app->adding_pages->merge_cancel_button));
  h.run_frames_until_idle(*app, 6);
  ASSERT_FALSE(app->adding_pages->merge.has_value());
  ASSERT_TRUE(open_add_pages(h, *app, grey_source(docs.path())));
  EXPECT_TRUE(app->adding_pages->merge->at_bottom);
  EXPECT_EQ(app->adding_pages->merge->selection, "all");
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
}

// A backup of the score that cannot be made is a line on the error output; the pages still go
// in and the toast says only how many came.
TEST_F(AppDocumentsTest, AFailedBackupIsALineOnTheErrorOutputOnly) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  // The backup's name leads into a folder that does not exist.
  fs::create_symlink(docs / "no-such-folder" / "x.pdf", pdf::backup_path(score()));
  ASSERT_TRUE(open_add_pages(h, *app, grey_source(docs.path())));
  app->adding_pages->merge->selection = "1";
  app->adding_pages->merge->at_bottom = true;
  ::testing::internal::CaptureStderr();
  app->apply_merge();
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(run_until(h, *app, [&] { return !app->adding_pages->merge && all_pages_arrived(*app); }));
  EXPECT_NE(said.find("Failed to back up original PDF: "), std::string::npos) << said;
  EXPECT_EQ(npages(score()), "4\n");
  ASSERT_FALSE(board_toasts(*app).empty());
  EXPECT_EQ(board_toasts(*app).back(), "Added 1 page");
}

// A splice starts the undo history afresh with a new undo manager made by the application's own
// operation, pages on top or at the end: the mark made before it, and the marks' move with the
// pages, cannot be undone into the new score. The mark stays.
TEST_F(AppDocumentsTest, AddingPagesClearsTheUndoHistory) {
  for (const bool at_bottom : {false, true}) {
    SCOPED_TRACE(at_bottom ? "at the end" : "on top");
    sh::Harness& h = shared_harness();
    PdfViewerApp* app = start(h);
    ASSERT_TRUE(app->open_file_path(score()));
    ASSERT_TRUE(run_until_pages(h, *app));
    put_one_stroke(*app, 1);
    ASSERT_TRUE(app->annotations->undo->can_undo());
    EXPECT_EQ(app->documents->session.make_undo, &PdfViewerApp::create_undo_mgr);
    const platform::crdt::UndoManager* before = app->annotations->undo.get();
    ASSERT_TRUE(open_add_pages(h, *app, grey_source(docs.path())));
    app->adding_pages->merge->selection = "1";
    app->adding_pages->merge->at_bottom = at_bottom;
    app->apply_merge();
    ASSERT_TRUE(run_until(h, *app, [&] { return !app->adding_pages->merge && all_pages_arrived(*app); }));
    EXPECT_FALSE(app->annotations->undo->can_undo());
    EXPECT_NE(app->annotations->undo.get(), before) << "a new undo manager";
    h.tap_key(sh::Key::Z, ctrl());
    h.run_frames_until_idle(*app, 4);
    EXPECT_EQ(stroke_page(*app), at_bottom ? 1 : 2);
  }
}

// The source's pages stream in: its page sizes give the count and a white 1 x 1 placeholder a
// page, then each page's picture (drawn at 0.35 pixels a point) takes its placeholder's place,
// which is given back. A long source gets a tile for every page.
TEST_F(AppDocumentsTest, ThePreviewShowsPlaceholdersThatThePagesReplaceAsTheyCome) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  canvas::RecordingTextureStore& store = recorded_textures(*app);
  struct Case {
    std::uint32_t pages;
    float width, height;
    std::uint32_t picture_w, picture_h;
  };
  for (const Case c : {Case{4, 300, 400, 105, 140}, Case{230, 200, 100, 70, 35}}) {
    SCOPED_TRACE(c.pages);
    const std::size_t from = store.uploads.size();
    // Blank pages are made at most a hundred at a time: a longer source is merged from pieces.
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t made = 0; made < c.pages;) {
      const std::uint32_t n = std::min<std::uint32_t>(c.pages - made, 100);
      auto piece = std::get<std::vector<std::uint8_t>>(
          pdf::generate_blank_pdf(pdf::BlankPdfSpec{n, c.width, c.height, pdf::PageColor{128, 128, 128}}));
      if (bytes.empty()) {
        bytes = std::move(piece);
      } else {
        std::vector<std::uint32_t> all(n);
        for (std::uint32_t i = 0; i < n; ++i) all[i] = i;
        bytes = std::get<std::vector<std::uint8_t>>(pdf::merge_pdf(bytes, piece, all, true));
      }
      made += n;
    }
    const fs::path source = docs / fmt::format("long{}.pdf", c.pages);
    history::testing::spit(source, std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(open_add_pages(h, *app, source));
    EXPECT_EQ(app->adding_pages->merge->source_page_count, c.pages);
    ASSERT_TRUE(run_until(h, *app, [&] { return previews_done(*app); }));
    ASSERT_TRUE(app->adding_pages->merge->previews.has_value());
    const std::vector<std::uint64_t> shown = *app->adding_pages->merge->previews;
    ASSERT_EQ(shown.size(), c.pages);
    // Per page: its placeholder first, then its picture, shown in its tile.
    std::vector<std::uint64_t> placeholder(c.pages, 0), picture(c.pages, 0);
    for (std::size_t u = from; u < store.uploads.size(); ++u) {
      const auto& up = store.uploads[u];
      for (std::uint32_t i = 0; i < c.pages; ++i) {
        if (up.name == fmt::format("merge_preview_{}_ph", i)) {
          EXPECT_EQ(picture[i], 0u) << "the placeholder comes first: page " << i;
          EXPECT_EQ(up.width, 1u);
          EXPECT_EQ(up.height, 1u);
          placeholder[i] = up.handle;
        } else if (up.name == fmt::format("merge_preview_{}", i)) {
          EXPECT_EQ(up.width, c.picture_w);
          EXPECT_EQ(up.height, c.picture_h);
          picture[i] = up.handle;
        }
      }
    }
    for (std::uint32_t i = 0; i < c.pages; ++i) {
      ASSERT_NE(placeholder[i], 0u) << i;
      ASSERT_NE(picture[i], 0u) << i;
      EXPECT_EQ(shown[i], picture[i]) << i;
      EXPECT_NE(std::find(store.released.begin(), store.released.end(), placeholder[i]), store.released.end()) << i;
    }
    EXPECT_EQ(pdf::page_ops::merge_selection(*app->adding_pages->merge).status(c.pages),
              fmt::format("{} of {} pages selected", c.pages, c.pages));
    h.tap_key(sh::Key::Escape);
    h.run_frames_until_idle(*app, 6);
    EXPECT_FALSE(app->adding_pages->merge.has_value());
  }
}

// A source whose pages are of more than one size: every tile ends with its own page's picture,
// the first one's included.
TEST_F(AppDocumentsTest, APreviewOfPagesOfDifferentSizesKeepsEveryPicture) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  canvas::RecordingTextureStore& store = recorded_textures(*app);
  const std::size_t from = store.uploads.size();
  auto blank = [](std::uint32_t n, float w, float hgt) {
    return std::get<std::vector<std::uint8_t>>(
        pdf::generate_blank_pdf(pdf::BlankPdfSpec{n, w, hgt, pdf::PageColor{128, 128, 128}}));
  };
  const std::vector<std::uint32_t> all{0, 1, 2};
  const auto bytes = std::get<std::vector<std::uint8_t>>(pdf::merge_pdf(blank(1, 300, 400), blank(3, 200, 100), all, true));
  const fs::path source = docs / "mixed.pdf";
  history::testing::spit(source, std::string(bytes.begin(), bytes.end()));
  ASSERT_TRUE(open_add_pages(h, *app, source));
  ASSERT_TRUE(run_until(h, *app, [&] { return previews_done(*app); }));
  const std::vector<std::uint64_t> shown = *app->adding_pages->merge->previews;
  ASSERT_EQ(shown.size(), 4u);
  for (std::uint32_t i = 0; i < 4; ++i) {
    std::uint64_t picture = 0;
    for (std::size_t u = from; u < store.uploads.size(); ++u)
      if (store.uploads[u].name == fmt::format("merge_preview_{}", i)) picture = store.uploads[u].handle;
    ASSERT_NE(picture, 0u) << i;
    EXPECT_EQ(shown[i], picture) << i;
    EXPECT_EQ(std::find(store.released.begin(), store.released.end(), picture), store.released.end()) << i;
  }
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
}

// The preview's worker as the frame drains it, message by message, in the frame's step right
// after the score's own pages: page sizes make one placeholder a page in place of every tile
// before (pictures shown included), a picture takes its page's place, one past the count is
// dropped, an error ends the preview with the dialog's words, and a worker gone without a word is
// let go.
TEST_F(AppDocumentsTest, ThePreviewWorkersMessagesAreTakenInTheFrameTheyArriveIn) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  canvas::RecordingTextureStore& store = recorded_textures(*app);
  ASSERT_TRUE(open_add_pages(h, *app, grey_source(docs.path())));
  ASSERT_TRUE(run_until(h, *app, [&] { return previews_done(*app); }));
  auto& pages = *app->adding_pages;
  const pdf::RgbaImage picture{2, 3, std::vector<std::uint8_t>(24, 90)};
  const auto name_of = [&](std::uint64_t handle) {
    for (const auto& u : store.uploads)
      if (u.handle == handle) return u.name;
    return std::string("?");
  };
  const auto released = [&](std::uint64_t handle) {
    return std::find(store.released.begin(), store.released.end(), handle) != store.released.end();
  };
  auto [tx, rx] = pdf::make_load_channel();
  pages.previews.emplace(std::move(rx));

  // Sizes, then page 1's picture and one past the count, taken in one frame.
  const std::vector<std::uint64_t> before = *pages.merge->previews;
  const std::size_t from = store.uploads.size();
  ASSERT_TRUE(tx.send(pdf::PageSizes{{{100, 200}, {100, 200}, {100, 200}}, false}));
  ASSERT_TRUE(tx.send(pdf::PageImage(picture, 1)));
  ASSERT_TRUE(tx.send(pdf::PageImage(picture, 3)));
  h.run_frame(*app);
  EXPECT_EQ(pages.merge->source_page_count, 3u);
  ASSERT_EQ(pages.merge->previews->size(), 3u);
  for (const auto t : before) EXPECT_TRUE(released(t)) << "the earlier tiles are given back";
  const std::vector<std::string> first{"merge_preview_0_ph", "merge_preview_1", "merge_preview_2_ph"};
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(name_of((*pages.merge->previews)[i]), first[i]) << i;
  for (std::size_t u = from; u < store.uploads.size(); ++u)
    EXPECT_NE(store.uploads[u].name, "merge_preview_3") << "no tile for a page past the count";

  // Sizes again: every tile white once more, the picture shown given back.
  const std::uint64_t shown = (*pages.merge->previews)[1];
  ASSERT_TRUE(tx.send(pdf::PageSizes{{{100, 200}, {100, 200}}, false}));
  h.run_frame(*app);
  EXPECT_EQ(pages.merge->source_page_count, 2u);
  ASSERT_EQ(pages.merge->previews->size(), 2u);
  EXPECT_TRUE(released(shown));
  EXPECT_EQ(name_of((*pages.merge->previews)[0]), "merge_preview_0_ph");
  EXPECT_EQ(name_of((*pages.merge->previews)[1]), "merge_preview_1_ph");

  // An error ends the preview with the dialog's words.
  ASSERT_TRUE(tx.send(pdf::Error{"no pages"}));
  h.run_frame(*app);
  EXPECT_FALSE(pages.previews.has_value());
  EXPECT_EQ(pages.merge->error, "Could not read that PDF: no pages");

  // A worker that ends without a last word is let go; Done ends it too.
  for (const bool done : {false, true}) {
    auto [tx2, rx2] = pdf::make_load_channel();
    pages.previews.emplace(std::move(rx2));
    if (done) ASSERT_TRUE(tx2.send(pdf::Done{}));
    else tx2 = pdf::LoadSender();
    h.run_frame(*app);
    EXPECT_FALSE(pages.previews.has_value()) << done;
  }
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
}

// The Add Pages dialog asks for frames only while its previews are being made: once every page has
// come it stays on the screen and the program waits for the user.
TEST_F(AppDocumentsTest, TheAddPagesDialogRestsOnceItsPreviewsHaveCome) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  // Frames with the clock moving on until the board rests (the pages drawn, the widgets' short
  // animations over); whether it came to rest.
  const auto rests = [&] {
    return test_support::eventually([&] {
      h.advance(std::chrono::milliseconds(100));
      return !h.run_frame(*app).repaint_requested;
    });
  };
  ASSERT_TRUE(rests()) << "the board alone comes to rest";
  ASSERT_TRUE(open_add_pages(h, *app, grey_source(docs.path())));
  ASSERT_TRUE(run_until(h, *app, [&] { return previews_done(*app); }));
  EXPECT_TRUE(rests()) << "and so does the dialog once its pages have come";
  ASSERT_TRUE(app->adding_pages->merge.has_value());
  EXPECT_GT(app->adding_pages->merge_add_button.width(), 0) << "the dialog is still drawn";
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(app->adding_pages->merge.has_value());
}

TEST_F(AppDocumentsTest, AddPagesDialogAnswersRealClicksAndEscapeAndShowsThePagesOfTheChosenFile) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_one_stroke(*app, 1);
  const fs::path source = grey_source(docs.path());
  canvas::RecordingTextureStore& store = recorded_textures(*app);

  // Escape closes the dialog, then Cancel does: nothing is added either way, and the page
  // pictures it showed are given back.
  for (const bool by_escape : {true, false}) {
    add_pages_from(*app, source);
    ASSERT_TRUE(
        run_until(h, *app, [&] { return app->adding_pages->merge && app->adding_pages->merge->previews.has_value(); }));
    ASSERT_EQ(app->adding_pages->merge->previews->size(), 4u);
    const auto shown = *app->adding_pages->merge->previews;
    if (by_escape) {
      h.tap_key(sh::Key::Escape);
    } else {
      h.click(middle(app->adding_pages->merge_cancel_button));
    }
    h.run_frames_until_idle(*app, 6);
    EXPECT_FALSE(app->adding_pages->merge.has_value()) << by_escape;
    for (const auto t : shown)
      EXPECT_NE(std::find(store.released.begin(), store.released.end(), t), store.released.end()) << by_escape;
  }
  EXPECT_EQ(npages(score()), "3\n");

  // The tiles are pictures of the chosen file's pages, drawn off the frame at 0.35 pixels a
  // point: four of them (300 x 400 points).
  add_pages_from(*app, source);
  ASSERT_TRUE(run_until(h, *app, [&] { return previews_done(*app); }));
  int pictures = 0;
  for (const auto& u : store.uploads)
    if (u.name.rfind("merge_preview_", 0) == 0 && u.handle >= app->adding_pages->merge->previews->front()) {
      EXPECT_EQ(u.height, 140u);
      EXPECT_EQ(u.width, 105u);
      ++pictures;
    }
  EXPECT_EQ(pictures, 4);

  // The Add Pages button, clicked, adds the pages typed in the field before the score's own.
  app->adding_pages->merge->selection = "2,4";
  h.run_frame(*app);
  const theme::Rect add = app->adding_pages->merge_add_button;
  ASSERT_LE(add.max.y, 600.0f) << "the button lies outside the window";
  const std::size_t in_view = current_page(*app);
  h.click(middle(add));
  for (int i = 0; i < 6 && app->adding_pages->merge; ++i) h.run_frame(*app);
  ASSERT_FALSE(app->adding_pages->merge.has_value());
  // The page in view moves down with its music: the reloaded board is asked to show it, in the
  // commands of the frame after the dialog's.
  h.run_frame(*app);
  EXPECT_EQ(current_page(*app), in_view + 2);
  EXPECT_EQ(scroll_request(*app), std::optional<std::size_t>(in_view + 2));
  ASSERT_TRUE(run_until(h, *app, [&] { return all_pages_arrived(*app); }));
  EXPECT_EQ(npages(score()), "5\n");
  EXPECT_EQ(stroke_page(*app), 3);
  EXPECT_EQ(board_toasts(*app).back(), "Added 2 pages");
  EXPECT_EQ(middle_grey(docs.path(), score(), 2), 128);

  // A yjs peer reading the document's state finds the shift record and the one mark.
  const fs::path yjs = fs::path(TESSALINE_NODE_MODULES) / "yjs";
  ASSERT_TRUE(fs::exists(yjs)) << "npm yjs is not installed at " << yjs;
  ASSERT_TRUE(test_support::require_tool("node"));
  std::string hex;
  for (const auto b : app->annotations->doc->encode_state_as_update_v1()) hex += fmt::format("{:02x}", b);
  const fs::path update = docs / "update.hex";
  history::testing::spit(update, hex);
  const std::string script =
      "const Y = require(process.argv[1]); const fs = require('fs'); const d = new Y.Doc();"
      "Y.applyUpdate(d, Uint8Array.from(Buffer.from(fs.readFileSync(process.argv[2], 'utf8').trim(), 'hex')));"
      "console.log(d.getMap('room_metadata').get('last_page_shift'), d.getMap('strokes_map').size);";
  const auto node = test_support::run_tool({"node", "-e", script, yjs.string(), update.string()});
  ASSERT_EQ(node.status, 0) << node.err;
  EXPECT_EQ(node.out, "1:2 1\n");
}

TEST_F(AppDocumentsTest, BlankPageDialogAnswersRealClicksAndMakesANewBlankScore) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));

  choose(*app, ui::chrome::MenuAction::InsertBlankPage);
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(app->adding_pages->blank_dialog.has_value());
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 4);
  EXPECT_FALSE(app->adding_pages->blank_dialog.has_value());

  // Two white pages before the first, chosen with the pointer.
  choose(*app, ui::chrome::MenuAction::InsertBlankPage);
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(app->adding_pages->blank_dialog.has_value());
  ASSERT_TRUE(run_until_blank_dialog_settles(h, *app));
  const ui::blank_modal::BlankLayout& at = app->adding_pages->blank_buttons;
  for (const theme::Rect* r : {&at.plus, &at.prepend}) {
    h.click(middle(*r));
    h.run_frames_until_idle(*app, 3);
  }
  // The first of the six swatches is white.
  ASSERT_EQ(at.swatches.size(), 6u);
  h.click(middle(at.swatches.front()));
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(app->adding_pages->blank_dialog.has_value());
  EXPECT_EQ(app->adding_pages->blank_dialog->page_count, 2u);
  ASSERT_LE(at.confirm.max.y, 600.0f) << "the button lies outside the window";
  // The buttons are laid out from the dialog's right edge leftwards: the action at the right edge,
  // "Cancel" 8 points to its left.
  {
    const ImGuiWindow* dialog = ImGui::FindWindowByName("blank_modal");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FLOAT_EQ(dialog->ContentRegionRect.GetWidth(), 460.0f) << "the content, inside the frame's margins";
    EXPECT_FLOAT_EQ(at.count_field.height(), 29.0f);
    EXPECT_NEAR(at.confirm.max.x, dialog->ContentRegionRect.Max.x, 1.0f);
    EXPECT_NEAR(at.cancel.max.x + 8, at.confirm.min.x, 1.0f);    // The swatch row goes on below rather than past the dialog's edge.
    for (const theme::Rect& sw : at.swatches) EXPECT_LE(sw.max.x, dialog->ContentRegionRect.Max.x);
    EXPECT_GT(at.swatches.back().min.y, at.swatches.front().min.y);
  }
  h.click(middle(at.confirm));
  ASSERT_TRUE(run_until(h, *app, [&] { return !app->adding_pages->blank_dialog && all_pages_arrived(*app); }));
  EXPECT_EQ(npages(score()), "5\n");
  EXPECT_EQ(middle_grey(docs.path(), score(), 1), 255);
  EXPECT_EQ(middle_grey(docs.path(), score(), 2), 255);
  EXPECT_EQ(board_toasts(*app).back(), "Added 2 pages");
  EXPECT_EQ(last_blank_page_color(*app), (std::array<std::uint8_t, 3>{255, 255, 255}));

  // The start page's New Blank, its dialog asked for three pages and confirmed.
  auto confirm_three_new_pages = [&] {
    start_new_blank(*app);
    h.run_frames_until_idle(*app, 3);
    ASSERT_TRUE(app->adding_pages->blank_dialog.has_value());
    ASSERT_TRUE(run_until_blank_dialog_settles(h, *app));
    for (int i = 0; i < 2; ++i) {
      h.click(middle(at.plus));
      h.run_frames_until_idle(*app, 2);
    }
    h.click(middle(at.confirm));
  };
  // Without the desktop's dialogs no file is asked for, and no score is made (a path queued for
  // the windowless run's saves is not this dialog's).
  queue_save(*app, docs / "Queued");
  confirm_three_new_pages();
  ASSERT_TRUE(run_until(h, *app, [&] { return !app->adding_pages->blank_dialog; }));
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(fs::exists(docs / "Queued.pdf"));
  EXPECT_FALSE(fs::exists(docs / "Queued"));
  EXPECT_EQ(app->document_path(), score());
  EXPECT_EQ(board_toasts(*app).back(), "Added 2 pages");

  // A new blank score: three Letter pages written where the save dialog says (".pdf" added),
  // opened as the score.
  int asked = 0;
  answer_save_dialog(*app, docs / "Fresh", &asked);
  confirm_three_new_pages();
  ASSERT_TRUE(run_until(h, *app, [&] { return !app->adding_pages->blank_dialog && all_pages_arrived(*app); }));
  const fs::path fresh = docs / "Fresh.pdf";
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(npages(fresh), "3\n");
  EXPECT_EQ(app->document_path(), fresh);
  EXPECT_EQ(board_toasts(*app).back(), "New blank score \u2014 3 pages");
  const auto box = test_support::run_tool({"pdfinfo", fresh.string()});
  EXPECT_NE(box.out.find("612 x 792 pts"), std::string::npos) << box.out;
}

TEST(PageShiftRecord, ReadsOnlySequenceAndCountAsUnsignedDecimals) {
  using Shift = std::optional<std::pair<std::uint64_t, std::uint64_t>>;
  const std::pair<const char*, Shift> cases[] = {
      {"1:2", Shift({1, 2})},
      {"+3:+4", Shift({3, 4})},
      {"18446744073709551615:1", Shift({18446744073709551615ull, 1})},
      {"18446744073709551616:1", std::nullopt},
      {"1:", std::nullopt},
      {":2", std::nullopt},
      {"+:2", std::nullopt},
      {"-1:2", std::nullopt},
      {"1:2:3", std::nullopt},
      {" 1:2", std::nullopt},
      {"12", std::nullopt},
      {"7", std::nullopt},
      {"2:x", std::nullopt},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(sidecar::pages::parse_page_shift(text), want) << text;
}

TEST(PageShiftRecord, ANewerShiftMovesTheCurrentPageOnceAndAFirstDocumentOnlyNotesIt) {
  struct Case {
    const char* record;
    bool first;
    std::uint64_t last_seen;
    std::size_t page;
    sidecar::pages::ShiftAdoption want;
  };
  const Case cases[] = {
      {"2:3", false, 1, 4, {2, 7, true}},       // a newer shift moves the page down
      {"2:3", false, 2, 4, {2, 4, false}},      // the same record again moves nothing
      {"1:3", false, 2, 4, {2, 4, false}},      // nor does an older one
      {"2:3", true, 0, 4, {2, 4, false}},       // joining after the shift only notes it
      {"2:x", true, 5, 4, {0, 4, false}},       // a first document without a record counts from 0
      {"2:x", false, 1, 4, {1, 4, false}},      // malformed: no record
      {"3:70000", false, 2, 4, {3, 4, false}},  // beyond any insertion: noted, nothing moves
      {"3:0", false, 2, 4, {3, 4, true}},       // a newer record of no pages still scrolls to the page
  };
  for (const auto& c : cases) {
    const auto got =
        sidecar::pages::adopt_page_shift(sidecar::pages::parse_page_shift(c.record), c.first, c.last_seen, c.page);
    EXPECT_EQ(got.last_seen, c.want.last_seen) << c.record;
    EXPECT_EQ(got.current_page, c.want.current_page) << c.record;
    EXPECT_EQ(got.scroll, c.want.scroll) << c.record;
  }
}

}  // namespace
}  // namespace client::app::documents_test
