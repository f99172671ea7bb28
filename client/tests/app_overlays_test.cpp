// The inputs in place over the pages, through the whole application object in the headless
// harness: a comment re-opened on its badge and edited is stored where it stands and shown in its
// window at its badge, on an upright and on a turned page; a text typed where the Text tool
// clicked is stored there. Also the layers over the pages: a comment jumped to pulses, a masking
// tape flashes from the markup menu, the score map's part lines. The barre dial and the pointer's
// look over a page are in app_overlays_cursors_test.cpp.
#include "client/tests/app_overlays_fixture.hpp"
#include "client/tests/app_overlays_state_support.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <thread>

#include <fmt/format.h>

#include "base/src/channel.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/markup_menu/markup_menu.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/rooms/moderation_actions.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/start_page/start_step.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sync/room_link.hpp"
#include "client/src/sync/room_session.hpp"
#include "shared/src/room_messages/room_messages.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/canvas/overlays/page_layers.hpp"
#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/tests/app_documents_state_support.hpp"
#include "client/tests/app_instrument_marks_support.hpp"
#include "client/tests/app_magic_pen_support.hpp"
#include "client/tests/app_rooms_start_support.hpp"
#include "client/src/api/identity.hpp"
#include "client/tests/chrome_app_part_view_support.hpp"
#include "client/tests/theme_harness.hpp"
#include "client/src/theme/style.hpp"

namespace client::app::documents_test {
namespace {

namespace ot = overlays_testing;
namespace rm = shared::room_messages;
using instrument_testing::set_current_tool;

// Ann's own comment at `pos` of the first page, stored and drawn once.
void write_own_comment(sh::Harness& h, PdfViewerApp& app, const std::string& id, const std::string& text,
                       std::array<float, 2> pos = {0.3f, 0.25f}) {
  set_username(app, "ann");
  ::client::rooms::comments::CommentData c;
  c.id = id;
  c.author = app.local_participant_name();
  c.page_index = 0;
  c.pos = pos;
  c.text = text;
  c.timestamp = 1766000000000;
  rooms::write_comment(app, c, false);
  h.run_frame(app);
}

// Ann's tape "tape-1" across (0.2, 0.3)-(0.6, 0.4) of the first page, written into the open
// document through the tape tool; the tool's context is given back for further writes.
notation_tools::TapeContext write_anns_tape(PdfViewerApp& app) {
  set_username(app, "ann");
  shared::masking_tape::MaskingTapeData tape;
  tape.id = "tape-1";
  tape.author = "ann";
  tape.page_index = 0;
  tape.start = {0.2f, 0.3f};
  tape.end = {0.6f, 0.4f};
  notation_tools::TapeContext c = client::instrument_steps::tape_context(client::app::instrument_calls::deps(app));
  notation_tools::write_masking_tape(c, tape);
  return c;
}

// The fixture's helpers for the steps the comment window's cases share.
struct CommentSteps : AppOverlaysTest {
  // A comment by `author` at (0.3, y) of the first page, opened in its window by a click on its
  // badge with the Mover; the badge's place on screen, or none when no window of it opened.
  static std::optional<sh::Vec2> open_comment_by(sh::Harness& h, PdfViewerApp& app, const std::string& id,
                                                 const std::string& author, float y, float x = 0.3f);
};

std::optional<sh::Vec2> CommentSteps::open_comment_by(sh::Harness& h, PdfViewerApp& app, const std::string& id,
                                                      const std::string& author, float y, float x) {
  ::client::rooms::comments::CommentData c;
  c.id = id;
  c.author = author;
  c.page_index = 0;
  c.pos = {x, y};
  c.text = "Play softly";
  c.timestamp = 1766000000000;
  rooms::write_comment(app, c, false);
  h.run_frame(app);
  set_current_tool(app, tools::ToolType::Mover);
  const sh::Vec2 badge = on_screen(app, 0, x, y);
  click_at(h, app, badge, true);
  if (!ot::comment_window(app) || ot::comment_window(app)->id != id) return std::nullopt;
  return badge;
}

TEST_F(AppOverlaysTest, ACommentEditedOnItsBadgeIsStoredAndShownInItsWindowUprightAndTurned) {
  for (const std::uint16_t degrees : {0, 90, 270}) {
    SCOPED_TRACE(degrees);
    // A toolkit context of its own: no focus or window of another case is left in it.
    sh::Harness h;
    const ReleaseApp release{this};
    PdfViewerApp* app = start(h, {score().string()});
    ASSERT_TRUE(run_until_pages(h, *app));
    turn_pages(*app, degrees);
    h.run_frames_until_idle(*app, 6);
    ASSERT_EQ(pages_turn(*app), degrees);

    write_own_comment(h, *app, "c-soft", "Play softly");

    // The Mover on the badge opens the comment's window beside the badge; its Edit button opens
    // the editor where the comment stands.
    set_current_tool(*app, tools::ToolType::Mover);
    const sh::Vec2 badge = on_screen(*app, 0, 0.3f, 0.25f);
    click_at(h, *app, badge, true);
    ASSERT_TRUE(ot::comment_window(*app)) << "a click on the badge shows the comment";
    EXPECT_EQ(ot::comment_window(*app)->id, "c-soft");
    EXPECT_NEAR(ot::comment_window(*app)->x, badge.x, 0.5f);
    EXPECT_NEAR(ot::comment_window(*app)->y, badge.y, 0.5f);
    // The window's own Edit, not the menu of that name on the toolbox strip (a badge near the
    // screen's right edge has its window moved in, over the badge).
    const ImGuiWindow* shown = ImGui::FindWindowByName("###comment_window_c-soft");
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(click_item_right_of(h, "Edit", shown->Pos.x));
    h.run_frame(*app);
    h.run_frame(*app);
    ASSERT_EQ(ot::comment_composer(*app).editing_id, std::optional<std::string>("c-soft"));
    EXPECT_EQ(ot::comment_composer(*app).buffer, "Play softly");
    // Edit opens the editor and leaves the comment open: its window stays beside the badge.
    ASSERT_TRUE(ot::comment_window(*app)) << "Edit does not close the window";
    EXPECT_EQ(ot::comment_window(*app)->id, "c-soft");
    type_and_enter(h, *app, ", then slower");
    EXPECT_FALSE(ot::comment_composer(*app).editing_id) << "Enter closes the editor";
    ASSERT_TRUE(ot::comment_window(*app));
    EXPECT_EQ(ot::comment_window(*app)->text, "Play softly, then slower") << "the open window shows the edit";
    const auto stored = ::client::rooms::comments::get_comment(*app->annotations->doc, "c-soft");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->text, "Play softly, then slower");
    EXPECT_FLOAT_EQ(stored->pos[0], 0.3f) << "the edit keeps the comment where it was";
    EXPECT_FLOAT_EQ(stored->pos[1], 0.25f);

    // Opened again, the window shows the new words.
    click_at(h, *app, badge, true);
    ASSERT_TRUE(ot::comment_window(*app));
    EXPECT_EQ(ot::comment_window(*app)->text, "Play softly, then slower");
  }
}

// The comment window's own buttons are set at 11 points, below its 13-point body.
TEST_F(AppOverlaysTest, TheCommentWindowsButtonsAreSetSmallerThanItsText) {
  sh::Harness h;
  const ReleaseApp release{this};
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  write_own_comment(h, *app, "c-sizes", "Breathe here");
  set_current_tool(*app, tools::ToolType::Mover);
  const sh::Vec2 badge = on_screen(*app, 0, 0.3f, 0.25f);
  click_at(h, *app, badge, true);
  ASSERT_TRUE(ot::comment_window(*app));
  h.run_frame(*app);
  for (const char* label : {"Edit", "Delete"}) {
    SCOPED_TRACE(label);
    const auto& items = h.last_items();
    const auto it = std::find_if(items.begin(), items.end(),
                                 [&](const sh::DrawnItem& i) { return i.label == label && i.rect.min_x >= badge.x; });
    ASSERT_NE(it, items.end());
    EXPECT_NEAR(it->rect.max_y - it->rect.min_y, 11, 0.5f) << "a small button is its text's height";
  }
}

// Delete arms the deletion of its own comment only: another comment opened next shows Delete,
// not Confirm?, and a click there deletes nothing.
TEST_F(AppOverlaysTest, OnlyTheCommentWhoseDeleteWasPressedAsksToConfirm) {
  sh::Harness h;
  const ReleaseApp release{this};
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  write_own_comment(h, *app, "c-one", "First");
  write_own_comment(h, *app, "c-two", "Second", {0.6f, 0.6f});
  set_current_tool(*app, tools::ToolType::Mover);
  const auto labels_right_of = [&](float x) {
    std::vector<std::string> out;
    for (const sh::DrawnItem& i : h.last_items())
      if (i.rect.min_x >= x && (i.label == "Delete" || i.label == "Confirm?")) out.push_back(i.label);
    return out;
  };
  const sh::Vec2 first = on_screen(*app, 0, 0.3f, 0.25f), second = on_screen(*app, 0, 0.6f, 0.6f);
  click_at(h, *app, first, true);
  ASSERT_TRUE(ot::comment_window(*app));
  ASSERT_EQ(ot::comment_window(*app)->id, "c-one");
  ASSERT_TRUE(click_item_right_of(h, "Delete", first.x));
  h.run_frame(*app);
  h.run_frame(*app);
  EXPECT_EQ(labels_right_of(first.x), std::vector<std::string>{"Confirm?"}) << "the pressed Delete asks to confirm";
  click_at(h, *app, second, true);
  ASSERT_TRUE(ot::comment_window(*app));
  ASSERT_EQ(ot::comment_window(*app)->id, "c-two");
  h.run_frame(*app);
  EXPECT_EQ(labels_right_of(second.x), std::vector<std::string>{"Delete"}) << "the other comment is not armed";
  ASSERT_TRUE(click_item_right_of(h, "Delete", second.x) || click_item_right_of(h, "Confirm?", second.x));
  h.run_frame(*app);
  h.run_frame(*app);
  EXPECT_TRUE(::client::rooms::comments::get_comment(*app->annotations->doc, "c-two")) << "one click deletes nothing";
}

// The window's choices reach their effects by the board's action slots: in the frame in which a
// button of the window is clicked, the board's record of the frame holds the choice, and by that
// frame's end the board has carried it out: Delete arms, Confirm? deletes and closes the window,
// Edit opens the in-place editor on the comment.
TEST_F(AppOverlaysTest, TheCommentWindowsChoicesReachTheirEffectsByTheBoardsActionSlots) {
  sh::Harness h;
  const ReleaseApp release{this};
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  write_own_comment(h, *app, "c-gone", "Breathe");
  write_own_comment(h, *app, "c-kept", "Slower", {0.6f, 0.6f});
  set_current_tool(*app, tools::ToolType::Mover);
  const auto& slots = app->board->drawn.actions;
  // Frames until one whose record of the board holds a choice; false when none did.
  const auto until_chosen = [&] {
    for (int i = 0; i < 6; ++i) {
      h.run_frame(*app);
      if (slots != canvas::overlays::ActionSlots{}) return true;
    }
    return false;
  };
  const sh::Vec2 first = on_screen(*app, 0, 0.3f, 0.25f);
  click_at(h, *app, first, true);
  ASSERT_TRUE(ot::comment_window(*app));
  ASSERT_EQ(ot::comment_window(*app)->id, "c-gone");

  ASSERT_TRUE(click_item_right_of(h, "Delete", first.x));
  ASSERT_TRUE(until_chosen());
  EXPECT_EQ(slots.arm, std::optional<std::string>("c-gone"));
  EXPECT_EQ(overlays::state(*app).delete_armed, std::optional<std::string>("c-gone")) << "armed in the same frame";
  h.run_frame(*app);
  ASSERT_TRUE(click_item_right_of(h, "Confirm?", first.x));
  ASSERT_TRUE(until_chosen());
  EXPECT_EQ(slots.to_delete, std::optional<std::string>("c-gone"));
  EXPECT_FALSE(comment_in_document(*app, "c-gone")) << "deleted in the same frame";
  EXPECT_FALSE(app->board->tools->page.pins.popup) << "its window closes with it";
  EXPECT_FALSE(overlays::state(*app).delete_armed);
  h.run_frame(*app);
  EXPECT_FALSE(ot::comment_window(*app));

  const sh::Vec2 second = on_screen(*app, 0, 0.6f, 0.6f);
  click_at(h, *app, second, true);
  ASSERT_TRUE(ot::comment_window(*app));
  ASSERT_TRUE(click_item_right_of(h, "Edit", second.x));
  ASSERT_TRUE(until_chosen());
  ASSERT_TRUE(slots.comment_edit);
  EXPECT_EQ(slots.comment_edit->id, "c-kept");
  EXPECT_EQ(slots.comment_edit->text, "Slower");
  EXPECT_EQ(ot::comment_composer(*app).editing_id, std::optional<std::string>("c-kept")) << "opened in the same frame";
  EXPECT_EQ(ot::comment_composer(*app).buffer, "Slower");
  EXPECT_TRUE(comment_in_document(*app, "c-kept"));
}

// A deletion armed in the comment window goes when the window is closed: reopened, the window
// shows "Delete" again and one click on it only arms. (An arm that outlived its window would make
// the first click of the next opening delete the comment.)
TEST_F(AppOverlaysTest, ClosingTheCommentWindowLetsGoOfItsArmedDeletion) {
  sh::Harness h;
  const ReleaseApp release{this};
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  write_own_comment(h, *app, "c-kept", "Slower", {0.6f, 0.6f});
  set_current_tool(*app, tools::ToolType::Mover);
  const sh::Vec2 at = on_screen(*app, 0, 0.6f, 0.6f);
  click_at(h, *app, at, true);
  ASSERT_TRUE(ot::comment_window(*app));
  ASSERT_TRUE(click_item_right_of(h, "Delete", at.x));
  for (int i = 0; i < 4; ++i) h.run_frame(*app);
  ASSERT_EQ(overlays::state(*app).delete_armed, std::optional<std::string>("c-kept"));
  // The close button at the right end of the window's title bar.
  ImGui::SetCurrentContext(h.imgui());
  const ImGuiWindow* w = ImGui::FindWindowByName("###comment_window_c-kept");
  ASSERT_NE(w, nullptr);
  const ImRect bar = w->TitleBarRect();
  click_at(h, *app, {bar.Max.x - bar.GetHeight() / 2 - 1, bar.GetCenter().y}, true);
  EXPECT_FALSE(app->board->tools->page.pins.popup) << "closed with its close button";
  EXPECT_FALSE(overlays::state(*app).delete_armed);
  EXPECT_FALSE(ot::comment_window(*app));

  click_at(h, *app, at, true);
  ASSERT_TRUE(ot::comment_window(*app));
  bool confirm_shown = false;
  for (const sh::DrawnItem& item : h.last_items()) confirm_shown = confirm_shown || item.label == "Confirm?";
  EXPECT_FALSE(confirm_shown);
  ASSERT_TRUE(click_item_right_of(h, "Delete", at.x));
  for (int i = 0; i < 4; ++i) h.run_frame(*app);
  EXPECT_TRUE(comment_in_document(*app, "c-kept")) << "one click after reopening deletes nothing";
  EXPECT_EQ(overlays::state(*app).delete_armed, std::optional<std::string>("c-kept"));
}

// The board carries out each of its action slots through the application: the edit copy opens the
// in-place editor, the arm slot arms, the delete slot deletes the comment, closes its window and
// marks the document changed for the room, the moderation slot opens the report window or asks to
// block the author.
TEST_F(AppOverlaysTest, TheBoardCarriesOutEachActionSlot) {
  sh::Harness h;
  const ReleaseApp release{this};
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  write_own_comment(h, *app, "c-own", "Breathe");
  const auto report = ::client::sync::moderation::ReportTarget::comment("bo", "c-bo", "Too fast", "");
  namespace cov = canvas::overlays;
  struct Case {
    const char* what;
    cov::ActionSlots slots;
    std::optional<std::string> editing, armed, report, block;
    bool deleted;
  };
  model::CommentData own;
  own.id = "c-own";
  own.author = "ann";
  own.text = "Breathe";
  const Case cases[] = {
      {"an edit copy", {.comment_edit = own}, "c-own", std::nullopt, std::nullopt, std::nullopt, false},
      {"an arm", {.arm = "c-own"}, std::nullopt, "c-own", std::nullopt, std::nullopt, false},
      {"a report", {.moderation = cov::ModerationRequest{0, report}}, std::nullopt, std::nullopt, "c-bo", std::nullopt,
       false},
      {"a block", {.moderation = cov::ModerationRequest{1, report}}, std::nullopt, std::nullopt, std::nullopt, "bo",
       false},
      {"a delete", {.to_delete = "c-own"}, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true},
  };
  const board::Deps deps = board_calls::deps(*app);
  auto& moderation = *app->rooms->moderation;
  auto& o = overlays::state(*app);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    o.composer = {};
    o.delete_armed = k.deleted ? std::optional<std::string>("c-own") : std::nullopt;
    app->board->tools->page.pins.popup = "c-own";
    moderation.state.report.reset();
    moderation.state.block_prompt.reset();
    app->board->frame = board::FrameCtx{};
    app->board->drawn.actions = k.slots;
    h.run_ui([&](sh::Frame& f) { board::apply_action_slots(*app->board, *deps.host, f); });
    EXPECT_EQ(o.composer.editing_id, k.editing);
    if (k.editing) {
      EXPECT_EQ(o.composer.buffer, "Breathe");
    }
    EXPECT_EQ(o.delete_armed, k.armed);
    EXPECT_EQ(moderation.state.report ? std::optional(moderation.state.report->target.target_id) : std::nullopt,
              k.report);
    if (k.report) {
      EXPECT_EQ(moderation.state.report->target, report);
    }
    EXPECT_EQ(moderation.state.block_prompt, k.block);
    EXPECT_EQ(comment_in_document(*app, "c-own"), !k.deleted);
    EXPECT_EQ(app->board->tools->page.pins.popup.has_value(), !k.deleted) << "only a delete closes the window";
    EXPECT_EQ(app->board->frame->document_changed, k.deleted);
  }
  moderation.state.report.reset();
  moderation.state.block_prompt.reset();
  app->board->frame.reset();
}

TEST_F(AppOverlaysTest, ATextTypedWhereTheTextToolClickedIsStoredThere) {
  for (const std::uint16_t degrees : {0, 180}) {
    SCOPED_TRACE(degrees);
    // A toolkit context of its own: no focus or window of another case is left in it.
    sh::Harness h;
    const ReleaseApp release{this};
    PdfViewerApp* app = start(h, {score().string()});
    ASSERT_TRUE(run_until_pages(h, *app));
    turn_pages(*app, degrees);
    h.run_frames_until_idle(*app, 6);
    set_username(*app, "ann");
    set_current_tool(*app, tools::ToolType::Text);
    click_at(h, *app, on_screen(*app, 0, 0.5f, 0.4f));
    ASSERT_TRUE(ot::text_input(*app).open) << "the click opens the input in place";
    type_and_enter(h, *app, "dolce");
    EXPECT_FALSE(ot::text_input(*app).open);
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
    ASSERT_TRUE(ot::text_input(*app).open) << "a click on the user's own text re-opens it";
    EXPECT_EQ(ot::text_input(*app).editing_id, std::optional<std::string>(all[0].id));
    EXPECT_EQ(ot::text_input(*app).buffer, "dolce");
    type_and_enter(h, *app, " assai");
    const std::vector<model::TextData> after = texts(*app);
    ASSERT_EQ(after.size(), 1u) << "the click edits the text and starts no new one";
    EXPECT_EQ(after[0].text, "dolce assai");
    EXPECT_NEAR(after[0].pos[0], 0.5f, 0.01f);

    // Opened again, the text tool takes the text's own colour; a colour picked while editing is
    // written with the words.
    app->tool_styles->text_color = {0, 0, 255, 255};
    h.advance(std::chrono::seconds(1));
    click_at(h, *app, {at.x + 4, at.y + 4});
    ASSERT_TRUE(ot::text_input(*app).open);
    EXPECT_EQ(app->tool_styles->text_color, after[0].color) << "the edit starts in the text's own colour";
    app->tool_styles->text_color = {200, 0, 0, 255};
    type_and_enter(h, *app, "!");
    const std::vector<model::TextData> recoloured = texts(*app);
    ASSERT_EQ(recoloured.size(), 1u);
    EXPECT_EQ(recoloured[0].text, "dolce assai!");
    EXPECT_EQ(recoloured[0].color, (model::Color{200, 0, 0, 255}));
  }
}

// While the Mover's double click has a text open in place, the page paints that text only in its
// editor: the stored words are not drawn under the field. Once the edit ends, by Escape or by
// Enter, the mark is painted on the page again.
TEST_F(AppOverlaysTest, ATextEditedInPlaceIsNotPaintedUnderItsEditor) {
  const std::array<std::uint8_t, 4> ink{200, 20, 150, 255};
  struct Ending {
    const char* name;
    sh::Key key;
    const char* stored;
  };
  const Ending endings[] = {{"Escape", sh::Key::Escape, "andante"}, {"Enter", sh::Key::Enter, "andante assai"}};
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.name);
    sh::Harness h;
    const ReleaseApp release{this};
    PdfViewerApp* app = start_writing_text(h, ink);
    ASSERT_TRUE(app);
    click_at(h, *app, on_screen(*app, 0, 0.5f, 0.4f));
    type_and_enter(h, *app, "andante");
    const std::vector<model::TextData> placed = texts(*app);
    ASSERT_EQ(placed.size(), 1u);
    ASSERT_EQ(placed[0].color, ink);

    // The mark's ink drawn on the page in the last frame, around its anchor; the editor's own
    // field (in the same colour) is left out.
    const sh::Vec2 at = on_screen(*app, 0, 0.5f, 0.4f);
    const auto painted = [&] {
      const ImGuiWindow* editor = ImGui::FindWindowByName("##text_input_area");
      const ImDrawList* field = editor && editor->WasActive ? editor->DrawList : nullptr;
      return theme::testing::vertices_in(theme::rgb(ink[0], ink[1], ink[2]), {at.x - 4, at.y - 4},
                                         {at.x + 200, at.y + 60}, field);
    };
    set_current_tool(*app, tools::ToolType::Mover);
    h.advance(std::chrono::seconds(1));
    h.run_frames_until_idle(*app, 6);
    const int shown = painted();
    ASSERT_GT(shown, 0) << "the stored text is painted on the page";

    click_at(h, *app, {at.x + 4, at.y + 4});
    click_at(h, *app, {at.x + 4, at.y + 4});
    h.run_frames_until_idle(*app, 6);
    ASSERT_TRUE(ot::text_input(*app).open) << "the double click opens the text in place";
    ASSERT_EQ(ot::text_input(*app).editing_id, std::optional<std::string>(placed[0].id));
    EXPECT_EQ(painted(), 0) << "nothing of the stored text under its editor";
    // The double click chose the word under it in the field: the words go after it.
    h.tap_key(sh::Key::End);
    h.run_frame(*app);
    h.text(" assai");
    h.run_frames_until_idle(*app, 6);
    EXPECT_EQ(ot::text_input(*app).buffer, "andante assai");
    EXPECT_EQ(painted(), 0) << "nor while the words change";

    h.tap_key(e.key);
    h.run_frames_until_idle(*app, 6);
    EXPECT_FALSE(ot::text_input(*app).open);
    const std::vector<model::TextData> after = texts(*app);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].text, e.stored);
    EXPECT_GE(painted(), shown) << "the mark is painted again once the edit ends";
  }
}

// A text typed in place keeps its rows when it is stored: a line longer than the field's least
// width of 150 points stays one row in the field, as the page paints it once stored, and a line
// break typed is a row break in both; the field grows to hold the line.
TEST_F(AppOverlaysTest, ATypedTextKeepsItsRowsWhenStored) {
  const std::array<std::uint8_t, 4> ink{30, 160, 90, 255};
  // The box of the vertices in the ink's colour drawn by `only` (the field), or by every list but
  // `apart` (the page); an empty box when there are none.
  struct Box {
    float min_x = 1e9f, min_y = 1e9f, max_x = -1e9f, max_y = -1e9f;
    bool empty() const { return max_x < min_x; }
  };
  // Only what lies right of and below the click (the options row's swatch of the ink is elsewhere).
  const auto ink_box = [&](const ImDrawList* only, const ImDrawList* apart, sh::Vec2 from) {
    Box b;
    const ImU32 want = theme::to_toolkit(theme::rgb(ink[0], ink[1], ink[2]));
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
      const ImDrawList* list = data->CmdLists[l];
      if ((only && list != only) || (apart && list == apart)) continue;
      for (const ImDrawVert& v : list->VtxBuffer)
        if (v.col == want && v.pos.x >= from.x - 4 && v.pos.y >= from.y - 4 && v.pos.x < from.x + 700 &&
            v.pos.y < from.y + 150) {
          b.min_x = std::min(b.min_x, v.pos.x);
          b.min_y = std::min(b.min_y, v.pos.y);
          b.max_x = std::max(b.max_x, v.pos.x);
          b.max_y = std::max(b.max_y, v.pos.y);
        }
    }
    return b;
  };
  struct Case {
    const char* what;
    std::vector<std::string> lines;  // typed with Shift+Enter between them
  };
  const Case cases[] = {
      {"one long line", {"poco a poco crescendo e accelerando fino al fine"}},
      {"a long line, then a short one", {"sempre legato e cantabile, la melodia ben marcata", "dolce"}},
      {"four lines, more than the field's least rows", {"Andante", "sempre legato e cantabile fino alla fine", "p", "rit."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sh::Harness h;
    const ReleaseApp release{this};
    PdfViewerApp* app = start_writing_text(h, ink);
    ASSERT_TRUE(app);
    const sh::Vec2 at = on_screen(*app, 0, 0.1f, 0.4f);
    click_at(h, *app, at);
    ASSERT_TRUE(ot::text_input(*app).open);
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      if (i > 0) {
        h.tap_key(sh::Key::Enter, sh::Modifiers{.shift = true});
        h.run_frame(*app);
        h.run_frame(*app);
      }
      h.text(c.lines[i]);
      h.run_frame(*app);
    }
    // The field takes the width of the text typed in the frames before; the window, its field's.
    h.run_frame(*app);
    h.run_frame(*app);
    const ImGuiWindow* editor = ImGui::FindWindowByName("##text_input_area");
    ASSERT_TRUE(editor && editor->WasActive);
    const Box typed = ink_box(editor->DrawList, nullptr, at);
    ASSERT_FALSE(typed.empty());
    EXPECT_GT(typed.max_x - typed.min_x, 150.0f) << "the line is longer than the field's least width";
    EXPECT_GE(editor->Size.x, typed.max_x - typed.min_x) << "the field holds its longest row";

    h.tap_key(sh::Key::Enter);
    h.run_frames_until_idle(*app, 6);
    ASSERT_FALSE(ot::text_input(*app).open);
    ASSERT_EQ(texts(*app).size(), 1u);
    const ImGuiWindow* gone = ImGui::FindWindowByName("##text_input_area");
    const Box stored = ink_box(nullptr, gone ? gone->DrawList : nullptr, at);
    ASSERT_FALSE(stored.empty());
    // The caret (in the ink's colour too) may reach a little past the letters in the field.
    const float row = (typed.max_y - typed.min_y) / static_cast<float>(c.lines.size());
    ASSERT_EQ(texts(*app)[0].text.find('\n') == std::string::npos, c.lines.size() == 1);
    EXPECT_NEAR(stored.max_y - stored.min_y, typed.max_y - typed.min_y, row / 2) << "the same rows";
    EXPECT_NEAR(stored.max_x - stored.min_x, typed.max_x - typed.min_x, 3.0f) << "the same longest row, whole";
    EXPECT_NEAR(stored.min_x, typed.min_x, 2.0f) << "from the same place";
    EXPECT_NEAR(stored.min_y, typed.min_y, 2.0f) << "at the same height: the field did not scroll";
  }
}

// Signed in under a roster name and with another user name set in the settings since, the texts,
// slurs and comments this user writes carry the settings' name, and a click on such a text opens
// it as the user's own; a comment's window offers its Edit to the settings' name alone.
TEST_F(AppOverlaysTest, TextsSlursAndCommentsAreTheSettingsUserNamesAlsoWhenSignedInUnderAnother) {
  sh::Harness h;
  const ReleaseApp release{this};
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  rooms_start_support::sign_in_as(*app, {"", "ann@example.com", "ann.roster"});
  h.run_frames_until_idle(*app, 4);
  set_username(*app, "ann");
  ASSERT_EQ(app->local_participant_name(), "ann.roster");

  set_current_tool(*app, tools::ToolType::Text);
  click_at(h, *app, on_screen(*app, 0, 0.5f, 0.4f));
  ASSERT_TRUE(ot::text_input(*app).open);
  type_and_enter(h, *app, "dolce");
  const std::vector<model::TextData> all = texts(*app);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].author, "ann");
  h.advance(std::chrono::seconds(1));
  const sh::Vec2 at = on_screen(*app, 0, 0.5f, 0.4f);
  click_at(h, *app, {at.x + 4, at.y + 4});
  EXPECT_EQ(ot::text_input(*app).editing_id, std::optional<std::string>(all[0].id)) << "the text is the user's own";
  type_and_enter(h, *app, "");

  set_current_tool(*app, tools::ToolType::Ligado);
  click_at(h, *app, on_screen(*app, 0, 0.3f, 0.6f));
  const auto slurs = sidecar::from_doc(*app->annotations->doc).ligados;
  ASSERT_EQ(slurs.size(), 1u);
  EXPECT_EQ(slurs.begin()->second.author, "ann");

  // Two comments, one under each name: only the settings' name's is offered for editing.
  float y = 0.2f;
  for (const auto& [author, own] : {std::pair{"ann", true}, std::pair{"ann.roster", false}}) {
    SCOPED_TRACE(author);
    const std::optional<sh::Vec2> opened = CommentSteps::open_comment_by(h, *app, std::string("c-") + author, author, y);
    y += 0.2f;
    ASSERT_TRUE(opened);
    const sh::Vec2 badge = *opened;
    EXPECT_EQ(click_item_right_of(h, "Edit", badge.x), own);
    h.run_frame(*app);
    h.run_frame(*app);
    EXPECT_EQ(ot::comment_composer(*app).editing_id.has_value(), own);
    if (own) type_and_enter(h, *app, "");
    h.tap_key(sh::Key::Escape);
    h.run_frames_until_idle(*app, 4);
  }
}

// A comment's window offers Edit and Delete to its author alone, by the rule every mark's owner is
// found by: the settings' name, not blank, equal to the author byte for byte. A name of spaces is
// no one's, even on a comment whose author is the same spaces.
TEST_F(AppOverlaysTest, TheCommentWindowOffersEditAndDeleteToANonBlankNameEqualToTheAuthor) {
  sh::Harness h;
  const ReleaseApp release{this};
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  struct Case {
    const char* user;
    const char* author;
    bool own;
  };
  const Case cases[] = {{"ann", "ann", true}, {"ann", "Ann", false}, {"ann", "ann ", false}, {"   ", "   ", false}};
  float y = 0.15f;
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string("user '") + k.user + "', author '" + k.author + "'");
    set_username(*app, k.user);
    const std::optional<sh::Vec2> opened = CommentSteps::open_comment_by(h, *app, "c-" + std::to_string(n++), k.author, y);
    y += 0.2f;
    ASSERT_TRUE(opened);
    const sh::Vec2 badge = *opened;
    h.run_frame(*app);
    std::vector<std::string> buttons;
    for (const sh::DrawnItem& i : h.last_items())
      if (i.rect.min_x >= badge.x && (i.label == "Edit" || i.label == "Delete")) buttons.push_back(i.label);
    const std::vector<std::string> offered = k.own ? std::vector<std::string>{"Edit", "Delete"} : std::vector<std::string>{};
    EXPECT_EQ(buttons, offered);
    h.tap_key(sh::Key::Escape);
    h.run_frames_until_idle(*app, 4);
  }
}

// The comment window the Mover opens on a badge, for the author's own comment and another's:
// - it has the theme's own window frame (margin, border, corners), although it is shown while the
//   board draws its pages, whose bare window (no margin, no border, square corners) it took before;
// - it stands right of and above its badge; for a badge near the window's right edge (at the
//   window's first size, 800 x 600) it moves left only as far as keeps the whole window, its close
//   button with it, on screen;
// - Escape closes it, as it puts the tool away: the window goes and does not come back in the
//   next frames.
TEST_F(AppOverlaysTest, TheCommentWindowIsFramedKeptOnScreenAndClosedByEscape) {
  sh::Harness h;
  const ReleaseApp release{this};
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  set_username(*app, "ann");
  const ImGuiStyle* base = theme::base_style();
  ASSERT_NE(base, nullptr);
  ASSERT_GT(base->WindowPadding.x, 0) << "the case needs a theme whose windows have a margin";
  const struct {
    const char* id;
    const char* author;
    float x, y;
    bool moved;
  } cases[] = {{"c-left", "ben", 0.1f, 0.3f, false},
               {"c-right", "ben", 0.97f, 0.4f, true},
               {"c-own", "ann", 0.2f, 0.6f, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.id);
    const std::optional<sh::Vec2> badge = CommentSteps::open_comment_by(h, *app, k.id, k.author, k.y, k.x);
    ASSERT_TRUE(badge);
    h.run_frames_until_idle(*app, 4);
    ASSERT_TRUE(ot::comment_window(*app)) << "the window stays open until something closes it";
    const ImGuiWindow* w = ImGui::FindWindowByName((std::string("###comment_window_") + k.id).c_str());
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->WindowPadding.x, base->WindowPadding.x);
    EXPECT_FLOAT_EQ(w->WindowPadding.y, base->WindowPadding.y);
    EXPECT_FLOAT_EQ(w->WindowBorderSize, base->WindowBorderSize);
    EXPECT_FLOAT_EQ(w->WindowRounding, base->WindowRounding);
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    // The toolkit puts a window on whole points.
    EXPECT_NEAR(w->Pos.y, badge->y - 20, 1) << "above the badge";
    if (k.moved) {
      ASSERT_GT(badge->x + 20 + w->Size.x, screen.x) << "the case needs a badge the window would run past";
      EXPECT_NEAR(w->Pos.x + w->Size.x, screen.x, 1) << "moved in to the window's right edge, no further";
    } else {
      EXPECT_NEAR(w->Pos.x, badge->x + 20, 1) << "right of the badge";
    }
    h.tap_key(sh::Key::Escape);
    h.run_frames_until_idle(*app, 4);
    EXPECT_FALSE(ot::comment_window(*app)) << "Escape closes the comment's window";
    EXPECT_FALSE(app->board->tools->page.pins.popup) << "and the comment is no longer the open one";
  }
}

// Backspace presses that reach the text input within one frame (a held key's repeats) each take
// a whole cluster: a flag is two code points and goes at once, then the letter before it. One
// Backspace after a letter with a combining accent takes both, and Enter stores no stray accent.
TEST_F(AppOverlaysTest, BackspacePressesInOneFrameEachTakeAWholeClusterFromTheTextInput) {
  sh::Harness h;
  const ReleaseApp release{this};
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  set_current_tool(*app, tools::ToolType::Text);
  click_at(h, *app, on_screen(*app, 0, 0.5f, 0.4f));
  ASSERT_TRUE(ot::text_input(*app).open);
  h.text("ab\U0001F1EB\U0001F1F7");
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(ot::text_input(*app).buffer, "ab\U0001F1EB\U0001F1F7");
  h.push(sh::KeyEvent{sh::Key::Backspace, true, false, {}});
  h.push(sh::KeyEvent{sh::Key::Backspace, true, true, {}});
  h.push(sh::KeyEvent{sh::Key::Backspace, false, false, {}});
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(ot::text_input(*app).buffer, "a") << "two presses, two clusters: the flag and the b";
  h.text("dolce\u0301");
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(ot::text_input(*app).buffer, "adolce\u0301");
  h.tap_key(sh::Key::Backspace);
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(ot::text_input(*app).buffer, "adolc") << "the e and its accent go together";
  type_and_enter(h, *app, "");
  const std::vector<model::TextData> all = texts(*app);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].text, "adolc");
}

// A tool takes up the marks of its own kind: the Ligado tool's click on a slur selects it and
// places no second one; its click where no slur is places one.
TEST_F(AppOverlaysTest, TheLigadoToolTakesUpTheSlurItClicksInsteadOfPlacingAnother) {
  sh::Harness h;
  const ReleaseApp release{this};
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  set_username(*app, "ann");
  set_current_tool(*app, tools::ToolType::Ligado);
  const auto slurs = [&] { return sidecar::from_doc(*app->annotations->doc).ligados.size(); };
  auto& selection = app->board->tools->selection;
  click_at(h, *app, on_screen(*app, 0, 0.3f, 0.5f));
  ASSERT_EQ(slurs(), 1u) << "a click places a slur";
  selection.reset();
  h.advance(std::chrono::seconds(1));
  click_at(h, *app, on_screen(*app, 0, 0.3f, 0.5f));  // on the slur's start
  EXPECT_EQ(slurs(), 1u) << "the click on the slur places no second one";
  ASSERT_TRUE(selection);
  EXPECT_EQ(selection->id(), sidecar::from_doc(*app->annotations->doc).ligados.begin()->first);
  selection.reset();
  h.advance(std::chrono::seconds(1));
  click_at(h, *app, on_screen(*app, 0, 0.3f, 0.8f));
  EXPECT_EQ(slurs(), 2u) << "away from it, a click places one";
}

// A jump to a comment, from the comments panel or from the activity page (which opens the score
// with the comment's pin brought into view), pulses the comment's spot once its page is reached.
TEST_F(AppOverlaysTest, AJumpToACommentPulsesItsSpotOnceItsPageIsReached) {
  struct Road {
    const char* name;
    std::function<void(PdfViewerApp&)> jump;
  };
  const Road roads[] = {
      {"the comments panel", [](PdfViewerApp& app) { overlays::jump_to_comment(app, 2, 0.2f, 0.7f); }},
      {"the activity page",
       [](PdfViewerApp& app) {
         app.start->reveal_comment = std::pair<std::uint16_t, std::array<float, 2>>{2, {0.2f, 0.7f}};
       }},
  };
  for (const Road& road : roads)
    for (const std::uint16_t degrees : {0, 90}) {
      SCOPED_TRACE(fmt::format("{}, turned {}", road.name, degrees));
      sh::Harness h;
      PdfViewerApp* app = start(h, {score().string()});
      ASSERT_TRUE(run_until_pages(h, *app));
      turn_pages(*app, degrees);
      h.run_frames_until_idle(*app, 6);
      set_username(*app, "pupil");
      ASSERT_NE(current_page(*app), 2u);
      road.jump(*app);
      h.run_frame(*app);
      std::vector<ot::LiveFlash> live = ot::live_flashes(*app);
      for (int i = 0; i < 60 && live.empty(); ++i) {
        h.run_frame(*app);
        live = ot::live_flashes(*app);
      }
      ASSERT_EQ(live.size(), 1u);
      EXPECT_TRUE(live[0].comment_jump);
      EXPECT_EQ(live[0].page, 2u);
      EXPECT_EQ(current_page(*app), 2u) << "the pulse starts once the page is reached";
      const geometry::NormPoint v = geometry::Rotation::from_degrees(degrees).to_view_point(0.2f, 0.7f);
      EXPECT_FLOAT_EQ(live[0].x, v.x) << "in the frame of the page as it is shown";
      EXPECT_FLOAT_EQ(live[0].y, v.y);
      EXPECT_EQ(live[0].author, "pupil") << "the settings' user name";
      h.run_frames_until_idle(*app, 6);
      EXPECT_EQ(ot::live_flashes(*app).size(), 1u) << "one pulse for one jump";
    }
}

// "pupil" in the room `code`, where "teacher" is present and the active presenter; what the room
// sends reaches the application through the returned sender.
auto pupil_where_teacher_presents(sh::Harness& h, PdfViewerApp& app, const std::string& code) {
  set_username(app, "pupil");
  app.mode = mode::Room{code, std::nullopt, false};
  // The room is entered (its first frame) before anyone is seen in it.
  h.run_frame(app);
  app.presence->participant_last_seen["teacher"] = h.now();
  auto meta = app.annotations->doc->get_or_insert_map("room_metadata");
  {
    auto txn = app.annotations->doc->transact_mut();
    meta.insert(*txn, "active_presenter_id", platform::crdt::Value(std::string("teacher")));
  }
  auto [tx, rx] = base::channel<sync::Arrival>();
  app.room->link->net_rx = std::move(rx);
  h.run_frames_until_idle(app, 4);
  return std::move(tx);
}

// A follower takes the framing of whoever sends one while the room names no presenter yet; once
// the room names one, only that participant's framing moves its board.
TEST_F(AppOverlaysTest, AFollowerTakesAFramingBeforeTheRoomNamesAPresenterAndThenOnlyThePresenters) {
  sh::Harness h;
  const ReleaseApp release{this};
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  set_username(*app, "pupil");
  app->mode = mode::Room{"FOLLOW1", std::nullopt, false};
  h.run_frame(*app);
  auto [tx, rx] = base::channel<sync::Arrival>();
  app->room->link->net_rx = std::move(rx);
  app->rooms->presenter.follow.following = true;
  h.run_frames_until_idle(*app, 4);
  const auto framing = [](const char* from, float y) {
    rm::ViewportUpdate u;
    u.room_code = "FOLLOW1";
    u.user = from;
    u.page_index = 1;
    u.viewport_page = 1;
    u.viewport_center = rm::Point{0.5f, y};
    u.client_screen_width = 1200;
    u.client_screen_height = 800;
    return rm::MessagePayload{u};
  };
  const auto& room = overlays::state(*app).room_view;
  ASSERT_TRUE(tx.send(framing("teacher", 0.25f)));
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(room.presenter_frame) << "no presenter named yet: the sender's framing is taken";
  EXPECT_EQ(room.presenter_frame->user, "teacher");
  EXPECT_EQ(room.presenter_frame->centre.y, 0.25f);
  EXPECT_EQ(room.followed_page, std::optional<std::uint64_t>(1));

  app->presence->participant_last_seen["teacher"] = h.now();
  auto meta = app->annotations->doc->get_or_insert_map("room_metadata");
  {
    auto txn = app->annotations->doc->transact_mut();
    meta.insert(*txn, "active_presenter_id", platform::crdt::Value(std::string("teacher")));
  }
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(tx.send(framing("guest", 0.75f)));
  h.run_frames_until_idle(*app, 4);
  EXPECT_EQ(room.presenter_frame->user, "teacher") << "the named presenter alone frames the follower";
  ASSERT_TRUE(tx.send(framing("teacher", 0.5f)));
  h.run_frames_until_idle(*app, 4);
  EXPECT_EQ(room.presenter_frame->centre.y, 0.5f);
}

// Participant names are one person's when they match after trimming white space and folding
// ASCII capitals: this user's own update written otherwise is an echo that only refreshes its
// presence, and the named presenter frames the follower under its name written otherwise. Other
// letters are compared as they are.
TEST_F(AppOverlaysTest, ParticipantNamesMatchAfterTrimmingAndFoldingAsciiCapitals) {
  sh::Harness h;
  const ReleaseApp release{this};
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  set_username(*app, "pupil");
  app->mode = mode::Room{"NAMES1", std::nullopt, false};
  h.run_frame(*app);
  auto [tx, rx] = base::channel<sync::Arrival>();
  app->room->link->net_rx = std::move(rx);
  app->rooms->presenter.follow.following = true;
  h.run_frames_until_idle(*app, 4);
  struct Case {
    const char* presenter;  // the room's named presenter, or none
    const char* from;
    bool echo;    // taken as this user's own update
    bool framed;  // its framing moves this board
  };
  const Case cases[] = {
      {nullptr, "Pupil ", true, false},       {nullptr, "\u00A0PUPIL\t", true, false},
      {nullptr, "pupils", false, true},      {"Teacher", "teacher", false, true},
      {"Teacher", " TEACHER\n", false, true}, {"Teacher", "Teachers", false, false},
      {"\u00C9lan", "\u00E9lan", false, false}, {"\u00C9lan", "\u00C9LAN", false, true},
  };
  auto& room = overlays::state(*app).room_view;
  auto meta = app->annotations->doc->get_or_insert_map("room_metadata");
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("presenter {} from '{}'", c.presenter ? c.presenter : "none", c.from));
    room.presenter_frame.reset();
    room.presenter_viewport.reset();
    app->rooms->presenter.follow.presenter_view.reset();
    room.cursors.clear();
    room.presence.clear();
    app->presence->participant_last_seen.clear();
    {
      auto txn = app->annotations->doc->transact_mut();
      if (c.presenter)
        meta.insert(*txn, "active_presenter_id", platform::crdt::Value(std::string(c.presenter)));
      else
        meta.remove(*txn, "active_presenter_id");
    }
    if (c.presenter) app->presence->participant_last_seen[c.presenter] = h.now();
    h.run_frames_until_idle(*app, 4);
    rm::ViewportUpdate u;
    u.room_code = "NAMES1";
    u.user = c.from;
    u.page_index = 1;
    u.viewport_page = 1;
    u.viewport_center = rm::Point{0.5f, 0.25f};
    u.client_screen_width = 1200;
    u.client_screen_height = 800;
    ASSERT_TRUE(tx.send(rm::MessagePayload{u}));
    h.run_frames_until_idle(*app, 4);
    EXPECT_TRUE(room.presence.count(c.from)) << "every update refreshes its sender's presence";
    EXPECT_EQ(room.cursors.count(c.from) == 0, c.echo) << "an echo leaves no pointer of another";
    EXPECT_EQ(room.presenter_frame.has_value(), c.framed);
    EXPECT_EQ(app->rooms->presenter.follow.presenter_view.has_value(), c.framed && c.presenter != nullptr)
        << "the named presenter's latest framing is kept";
  }
}

// A presenter's flash arriving from the room shows where the View menu shows the presenter's
// marks: with All and Others, not with Mine or Clean. The server names who flashed: a participant
// who does not present is shown as the presenter is, and a blocked one is not.
TEST_F(AppOverlaysTest, APresentersFlashFollowsTheViewMenusFilter) {
  using shared::markup_access::MarkupView;
  sh::Harness h;
  const ReleaseApp release{this};
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  auto tx = pupil_where_teacher_presents(h, *app, "FLASH1");
  app->presence->participant_last_seen["guest"] = h.now();
  app->presence->participant_last_seen["troll"] = h.now();
  app->history->config.blocked_users = {"troll"};
  struct Case {
    MarkupView view;
    const char* from;
    bool shown;
  };
  for (const Case c : {Case{MarkupView::All, "teacher", true}, Case{MarkupView::Others, "teacher", true},
                       Case{MarkupView::Mine, "teacher", false}, Case{MarkupView::Clean, "teacher", false},
                       Case{MarkupView::All, "guest", true}, Case{MarkupView::Others, "guest", true},
                       Case{MarkupView::Mine, "guest", false}, Case{MarkupView::All, "troll", false}}) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.view) << " " << c.from);
    app->chrome->score_filter.view = c.view;
    ASSERT_TRUE(tx.send(rm::MessagePayload{rm::PresenterFlash{"FLASH1", c.from, 0, {0.5f, 0.5f}, 0}}));
    // Each flash received asks for a repaint, whether it is shown or not.
    EXPECT_TRUE(h.run_frame(*app).repaint_requested);
    h.run_frame(*app);
    const std::vector<ot::LiveFlash> live = ot::live_flashes(*app);
    EXPECT_EQ(live.size(), c.shown ? 1u : 0u);
    // Past the flash's second, so that the next case starts with none.
    h.advance(std::chrono::milliseconds(1100));
    h.run_frame(*app);
    ASSERT_TRUE(ot::live_flashes(*app).empty());
  }
}

// A presenter's flash lives its second: leaving the room just after it arrived does not cut it
// short, and it goes once its age reaches 1000 ms.
TEST_F(AppOverlaysTest, APresentersFlashLivesItsSecondAlsoWhenTheRoomIsLeft) {
  sh::Harness h;
  const ReleaseApp release{this};
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  auto tx = pupil_where_teacher_presents(h, *app, "FLASH2");
  ASSERT_TRUE(tx.send(rm::MessagePayload{rm::PresenterFlash{"FLASH2", "teacher", 0, {0.5f, 0.5f}, 0}}));
  h.run_frame(*app);
  ASSERT_EQ(ot::live_flashes(*app).size(), 1u);
  app->mode = mode::LocalDocument{score().string()};
  h.advance(std::chrono::milliseconds(300));
  h.run_frame(*app);
  EXPECT_EQ(ot::live_flashes(*app).size(), 1u) << "still within its second";
  h.advance(std::chrono::milliseconds(800));
  h.run_frame(*app);
  EXPECT_TRUE(ot::live_flashes(*app).empty()) << "gone at 1000 ms";
}

// The flashes of others' new marks keep the application's clock: a mark's arrival taken in
// twenty seconds after the start is stamped with those twenty seconds, the milliseconds by which
// the frames then age its beacon, which lives its 1.2 s from that stamp.
TEST_F(AppOverlaysTest, AMarksArrivalIsStampedWithTheApplicationsMilliseconds) {
  sh::Harness h;
  const sh::Instant started = h.now();
  const ReleaseApp release{this};
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  auto tx = pupil_where_teacher_presents(h, *app, "FLASH3");
  h.advance(std::chrono::seconds(20));
  ASSERT_TRUE(tx.send(rm::MessagePayload{rm::MarkupArrivalFlash{"FLASH3", "teacher", 0, {0.5f, 0.5f}, "Text"}}));
  h.run_frame(*app);
  const auto since_start = [&] {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(h.now() - started).count());
  };
  const auto& beacons = app->room->arrival_flash.beacons;
  ASSERT_EQ(beacons.size(), 1u) << "the mark's page is on screen: a beacon";
  EXPECT_NEAR(static_cast<double>(beacons[0].born), since_start(), 100.0);
  EXPECT_NEAR(static_cast<double>(overlays::state(*app).arrival_now), since_start(), 100.0);
  h.advance(std::chrono::milliseconds(1000));
  h.run_frame(*app);
  EXPECT_EQ(app->room->arrival_flash.active_beacons(overlays::state(*app).arrival_now).size(), 1u) << "within its 1.2 s";
  h.advance(std::chrono::milliseconds(400));
  h.run_frame(*app);
  EXPECT_TRUE(app->room->arrival_flash.beacons.empty()) << "gone past its 1.2 s";
}

// A tape that goes is forgotten by the flash tracker: its running flash stops, and a tape of that
// id seen again is a first sight, whose earlier flashes are not played.
TEST_F(AppOverlaysTest, AnErasedMaskingTapeIsForgottenByTheFlashTracker) {
  sh::Harness h;
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  notation_tools::TapeContext c = write_anns_tape(*app);
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(app->flash_masking_tape("tape-1", 2000));
  h.run_frame(*app);
  ASSERT_EQ(ot::tape_flash_length(*app, "tape-1"), std::optional<std::uint32_t>(2000u));
  app->forget_erased(tools::SelectedItem{tools::selected::MaskingTape{"tape-1"}});
  EXPECT_FALSE(ot::tape_flash_length(*app, "tape-1")) << "the flash stops with the tape";
  // Back with a flash counted since: drawn for the first time again, it does not flash.
  notation_tools::write_mask_state(c, "tape-1", {shared::masking_tape::MaskState::Down, 2, 1000});
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  EXPECT_FALSE(ot::tape_flash_length(*app, "tape-1"));
  // A flash after that sight plays.
  notation_tools::write_mask_state(c, "tape-1", {shared::masking_tape::MaskState::Down, 3, 1000});
  h.run_frame(*app);
  EXPECT_EQ(ot::tape_flash_length(*app, "tape-1"), std::optional<std::uint32_t>(1000u));
}

TEST_F(AppOverlaysTest, TheMarkupMenuFlashesAMaskingTapeForTwoSeconds) {
  sh::Harness h;
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  write_anns_tape(*app);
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
    s = notation_tools::read_state(*txn, "tape-1");
  }
  EXPECT_EQ(s.flash_ms, 2000u);
  EXPECT_EQ(s.flash_seq, 1u);
  const auto running = ot::tape_flash_length(*app, "tape-1");
  ASSERT_TRUE(running) << "the tape is drawn flashing";
  EXPECT_EQ(*running, 2000u);
  ASSERT_EQ(instrument_testing::stored_count(*app, instrument_testing::Stored::Masks), 1u) << "the flash keeps the tape";
  h.run_frame(*app);
  EXPECT_LE(h.wait_time(), std::chrono::milliseconds(16)) << "frames keep coming while the tape flashes";
  h.advance(std::chrono::seconds(3));
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  EXPECT_FALSE(ot::tape_flash_length(*app, "tape-1"));
  // The start's work on threads of its own (the version check, the account's and the library's
  // first answers) asks for a frame once each when it ends, which a loaded machine may leave
  // until now: frames are run for those, up to a limit of wall time, until none is asked for. A
  // flash that went on asking would keep it asking to the end.
  auto wait = h.wait_time();
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
       wait <= std::chrono::milliseconds(16) && std::chrono::steady_clock::now() < until; wait = h.wait_time()) {
    h.run_frame(*app);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GT(wait, std::chrono::milliseconds(16)) << "and stop once it has faded back";
}

// While a tape's flash runs, the page's paint asks for the next frame at once, from its layer
// after the tape being dragged out, frame after frame; once the flash has faded back, the layer
// asks for none.
TEST_F(AppOverlaysTest, ARunningTapeFlashAsksForTheNextFrameFromThePagesLayer) {
  sh::Harness h;
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  write_anns_tape(*app);
  h.run_frames_until_idle(*app, 6);
  // The layers the application's page paint installs, that one layer run as the board runs it,
  // in a frame of its own: whether it asked for the next frame.
  const auto layer_asks = [&] {
    canvas::paint::MarkupInput m;
    canvas::overlays::install_page_layers(m, app->overlays->layers);
    const canvas::paint::LayerHook& hook = m.hooks[canvas::overlays::kTapeFlashLayer];
    if (!hook) return false;
    const canvas::paint::PageFrame frame(m.placement);
    theme::Shapes shapes;
    canvas::paint::HighlighterLists lists;
    canvas::paint::LayerContext ctx{frame, {shapes, lists}, nullptr, nullptr, m.turn, m.seams};
    const auto [result, asked] = h.run_ui([&](sh::Frame&) {
      theme::begin_frame_bookkeeping();
      hook(ctx);
      return theme::repaint_requested();
    });
    return asked;
  };
  EXPECT_FALSE(layer_asks()) << "no flash: no frame asked for";
  ASSERT_TRUE(app->flash_masking_tape("tape-1", 1000));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const sh::FrameResult r = h.run_frame(*app);
    ASSERT_EQ(ot::tape_flash_length(*app, "tape-1"), std::optional<std::uint32_t>(1000u));
    EXPECT_TRUE(r.repaint_requested) << "the next frame at once";
    EXPECT_TRUE(layer_asks());
  }
  h.advance(std::chrono::milliseconds(1300));  // past its second and the quarter second of fading back
  h.run_frame(*app);
  EXPECT_FALSE(ot::tape_flash_length(*app, "tape-1"));
  EXPECT_FALSE(layer_asks()) << "the flash over: no frame asked for";
}

// A score map stored with the document: with "Show Part Lines" on, its page's part lines are read
// for the full score shown; not while the switch is off or a part is chosen. A map stored anew
// is the one read in the next frame.
TEST_F(AppOverlaysTest, TheScoreMapsPartLinesAreDrawnOverTheFullScore) {
  sh::Harness h;
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  const std::string map = R"({"version":1,"page_count":1,"instruments":[],"pages":[{"index":0,"systems":[
    {"bounds":{"left":0.1,"top":0.2,"right":0.9,"bottom":0.4},"bands":[{"instrument_id":1,"top":0.2,"bottom":0.3},
    {"instrument_id":2,"top":0.3,"bottom":0.4}]}]}]})";
  ASSERT_TRUE(ui::chrome::app_testing::store_score_map(*app, map));
  struct Case {
    bool shown;
    std::vector<std::uint16_t> parts;
    std::size_t lines;
  };
  for (const Case& c : {Case{false, {}, 0}, Case{true, {2}, 0}, Case{true, {}, 3}}) {
    SCOPED_TRACE(testing::Message() << c.shown << " parts " << c.parts.size());
    ot::set_part_lines_shown(*app, c.shown);
    ui::chrome::app_testing::set_shown_parts(*app, c.parts);
    h.run_frame(*app);
    h.run_frame(*app);
    EXPECT_EQ(ot::part_lines_read(*app, 0), c.lines);
  }
  // One instrument's band alone: its top and its bottom.
  const std::string one = R"({"version":1,"page_count":1,"instruments":[],"pages":[{"index":0,"systems":[
    {"bounds":{"left":0.1,"top":0.2,"right":0.9,"bottom":0.4},"bands":[{"instrument_id":1,"top":0.2,"bottom":0.4}]}]}]})";
  ASSERT_TRUE(ui::chrome::app_testing::store_score_map(*app, one));
  h.run_frame(*app);
  EXPECT_EQ(ot::part_lines_read(*app, 0), 2u);
}

// The part view keeps the page column's margins: the first band's slot starts where the first
// page stood, just below the chrome, not under it; a page without a band has an empty rectangle
// at the board's left edge.
TEST_F(AppOverlaysTest, ThePartViewStripStartsBelowTheChromeLikeThePageColumn) {
  sh::Harness h;
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(app->board->canvas.viewport);
  const theme::Rect visible = *app->board->canvas.viewport;
  ASSERT_GE(app->board->drawn.page_rects.size(), 2u);
  const float page_top = app->board->drawn.page_rects[0].min.y - visible.min.y;
  ASSERT_GT(page_top, 20) << "the chrome's clearance above the first page";
  const std::string map =
      R"({"version":1,"page_count":1,"instruments":[{"id":0,"name":"Violin","abbrev":"","staves":1},)"
      R"({"id":1,"name":"Cello","abbrev":"","staves":1}],"pages":[{"index":0,"systems":[{"bounds":)"
      R"({"left":0.1,"top":0.2,"right":0.9,"bottom":0.4},"bands":[{"instrument_id":0,"top":0.2,"bottom":0.3},)"
      R"({"instrument_id":1,"top":0.3,"bottom":0.4}]}]}]})";
  ASSERT_TRUE(ui::chrome::app_testing::store_score_map(*app, map));
  h.run_frames_until_idle(*app, 4);
  ui::chrome::app_testing::set_shown_parts(*app, {1});
  h.run_frames_until_idle(*app, 8);
  const auto& bands = app->board->drawn.bands;
  ASSERT_FALSE(bands.empty());
  EXPECT_NEAR(bands[0].slot.min.y - visible.min.y, page_top, 0.5f) << "the strip's first slot below the chrome";
  EXPECT_GT(bands[0].band.min.y, visible.min.y + page_top - 0.5f);
  const theme::Rect unbanded = app->board->drawn.page_rects[1];
  EXPECT_EQ(unbanded.width(), 0);
  EXPECT_FLOAT_EQ(unbanded.min.x, visible.min.x) << "at the left edge of the visible area";
}

}  // namespace
}  // namespace client::app::documents_test
