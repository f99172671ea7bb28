// The question before erasing other people's marks, in the running application: raised from the
// eraser's queue once no button is down, "Erase" removes the marks still there in one go (the
// tick box mutes the question for the room, outside a room it only saves the settings), and
// Escape forgets the queue.
#include <gtest/gtest.h>

#include "base/src/codec_templates.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/modals_state.hpp"
#include "client/src/model/marks.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/tests/app_documents_support.hpp"

namespace client::app::documents_test {
namespace {

namespace mr = modal_router;

bool drawn(const PdfViewerApp& app, mr::Step step) {
  const auto& d = app.modals->drawn;
  return std::find(d.begin(), d.end(), step) != d.end();
}

void put_stroke(PdfViewerApp& app, const std::string& id, const std::string& author) {
  model::StrokeData st{id, author, 0, {{0.3f, 0.5f}, {0.6f, 0.5f}}, {0, 0, 0, 255}, 2.0f};
  auto& doc = *app.annotations->doc;
  auto map = doc.get_or_insert_map("strokes_map");
  auto txn = doc.transact_mut();
  map.insert(*txn, id, platform::crdt::Value::bytes(base::encode_record(st)));
}

void queue_strokes(PdfViewerApp& app, std::initializer_list<const char*> ids) {
  for (const char* id : ids)
    app.board->tools->owner_erase.pending.emplace_back(tools::SelectedItem{tools::SelKind::Stroke, id}, "Bo");
}

std::vector<std::uint8_t> state_of(PdfViewerApp& app) {
  auto txn = app.annotations->doc->transact();
  return txn->encode_state_as_update_v1({});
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
  app->history->config.erase_warning_muted_rooms.clear();

  struct Case {
    bool in_room, remember;
    std::vector<std::string> muted_after;
  };
  const Case cases[] = {{false, true, {}}, {true, true, {"ROOM7"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in_room ? "in a room" : "outside a room");
    put_stroke(*app, "b1", "Bo");
    put_stroke(*app, "b2", "Bo");
    app->chrome->current_tool = tools::ToolType::None;
    const auto was = app->mode;
    if (c.in_room) app->mode = mode::Room{"ROOM7", std::nullopt, true};
    queue_strokes(*app, {"b1", "b2"});
    // While a button is held (the eraser's press), nothing is asked yet.
    h.move_pointer({700, 500});
    h.press();
    h.run_frame(*app);
    h.run_frame(*app);
    EXPECT_FALSE(app->board->tools->owner_erase.open);
    h.release();
    for (int i = 0; i < 3; ++i) h.run_frame(*app);
    ASSERT_TRUE(app->board->tools->owner_erase.open);
    EXPECT_TRUE(drawn(*app, mr::Step::OwnerErase));
    EXPECT_EQ(app->board->tools->owner_erase.title(), "Erase 2 marks by Bo?");
    if (c.remember) {
      h.click(middle(app->modals->erase_buttons.remember));
      h.run_frames_until_idle(*app, 2);
      EXPECT_TRUE(app->board->tools->owner_erase.ticked);
    }
    h.click(middle(app->modals->erase_buttons.erase));
    h.run_frames_until_idle(*app, 3);
    EXPECT_FALSE(app->board->tools->owner_erase.open);
    EXPECT_TRUE(app->board->tools->owner_erase.pending.empty());
    EXPECT_EQ(strokes_in(*app), 1u);  // the user's own mark stays
    EXPECT_EQ(app->history->config.erase_warning_muted_rooms, c.muted_after);
    EXPECT_EQ(history::HistoryManager::at(app->history->path).config.erase_warning_muted_rooms, c.muted_after);
    // Muted, the host's eraser no longer asks in this room.
    EXPECT_EQ(access_of(*app).muted, c.in_room);
    app->mode = was;
    h.run_frame(*app);
  }
}

TEST_F(AppDocumentsTest, EscapeForgetsTheQueueAndMarksAlreadyGoneChangeNothing) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_stroke(*app, "b1", "Bo");

  queue_strokes(*app, {"b1"});
  for (int i = 0; i < 2; ++i) h.run_frame(*app);
  ASSERT_TRUE(app->board->tools->owner_erase.open);
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(app->board->tools->owner_erase.open);
  EXPECT_TRUE(app->board->tools->owner_erase.pending.empty());
  EXPECT_EQ(strokes_in(*app), 1u);
  EXPECT_FALSE(drawn(*app, mr::Step::OwnerErase));

  // Marks someone else removed in the meantime: the erase removes nothing, and the document
  // (what the room would be sent) is as it was.
  queue_strokes(*app, {"gone1", "gone2"});
  for (int i = 0; i < 2; ++i) h.run_frame(*app);
  ASSERT_TRUE(app->board->tools->owner_erase.open);
  const auto before = state_of(*app);
  h.click(middle(app->modals->erase_buttons.erase));
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(app->board->tools->owner_erase.open);
  EXPECT_EQ(strokes_in(*app), 1u);
  EXPECT_EQ(state_of(*app), before);
}

}  // namespace
}  // namespace client::app::documents_test
