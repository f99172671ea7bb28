// The inputs in place over the pages, through the whole application object in the headless
// harness: a comment re-opened on its badge and edited is stored where it stands and shown in its
// window at its badge, on an upright and on a turned page; a text typed where the Text tool
// clicked is stored there.
#include "client/tests/app_overlays_support.hpp"

#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/history/history.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/tests/app_documents_support.hpp"

#include <imgui.h>

#include <cmath>
#include <functional>

#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/app/overlays_state.hpp"
#include "client/src/app/instrument_step.hpp"
#include "client/src/app/markup_menu.hpp"
#include "client/src/app/tool_styles.hpp"
#include "client/src/app/ticks.hpp"
#include "shared/src/guitar_fretboard/fretboard_geometry.hpp"
#include "client/src/instrument_tools/barre_label.hpp"
#include "client/src/app/rooms.hpp"
#include "client/tests/record_write_support.hpp"
#include "shared/src/staff_bar/staff_bar.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"

namespace client::app::documents_test {
namespace {

TEST_F(AppOverlaysTest, ACommentEditedOnItsBadgeIsStoredAndShownInItsWindowUprightAndTurned) {
  for (const std::uint16_t degrees : {0, 90, 270}) {
    SCOPED_TRACE(degrees);
    // A toolkit context of its own: no focus or window of another case is left in it.
    sh::Harness h;
    const ReleaseApp release{this};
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
    const ReleaseApp release{this};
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
  ASSERT_TRUE(::client::record_testing::write_staff_bar(*app, bar));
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
      ::client::record_testing::write_staff_bar(*app, bar);
      const sh::Vec2 half = on_page(*app, 0, 0.3f + 45.0f * scale / page.width(), 0.5f);
      h.move_pointer(half);
      h.run_frame(*app);
      h.run_frame(*app);
      ASSERT_TRUE(overlays::state(*app).staff_cursor_drawn);
      EXPECT_NEAR(overlays::state(*app).staff_cursor_rect.height(), ink.height() / 2, 1.0f)
          << "drawn at four spaces of the bar";
      bar.space = 8;
      ::client::record_testing::write_staff_bar(*app, bar);
    }
  }
  app->ticks->timeline.scrubber.cutoff.reset();
}

}  // namespace
}  // namespace client::app::documents_test
