// The inputs in place over the pages, through the whole application object in the headless
// harness: a comment re-opened on its badge and edited is stored where it stands and shown in its
// window at its badge, on an upright and on a turned page; a text typed where the Text tool
// clicked is stored there.
#include "client/tests/app_documents_support.hpp"

#include <functional>

#include "client/src/app/overlays.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/canvas/geometry/geometry.hpp"
#include "client/src/rooms/comments.hpp"
#include "client/src/tools/markup_codec.hpp"

namespace client::app::documents_test {
namespace {

class AppOverlaysTest : public AppDocumentsTest {
 protected:
  // A press and a release in frames of their own, as a hand clicks.
  // `shown`: frames follow until what the click opened is drawn.
  static void click_at(sh::Harness& h, PdfViewerApp& app, sh::Vec2 at, bool shown = false) {
    h.move_pointer(at);
    h.run_frame(app);
    h.press();
    h.run_frame(app);
    h.release();
    h.run_frames_until_idle(app, 6);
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
  for (const std::uint16_t degrees : {0, 90}) {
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

  }
}

}  // namespace
}  // namespace client::app::documents_test
