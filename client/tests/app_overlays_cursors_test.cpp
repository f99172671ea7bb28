// The barre dial and the pointer's look over a page, through the whole application object in the
// headless harness: a barre line drawn opens the dial, a click in a sector stores its label, and
// the dial steps aside while its page is dragged; the ink tools' ring, the tool's badge and the
// staff tool's armed note under the pointer.
#include "client/tests/app_overlays_support.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>

#include "base/src/uuid.hpp"

#include "client/src/app/overlays_calls.hpp"
#include "client/src/canvas/painter/ink_text.hpp"
#include "client/src/overlays/overlays_frame_state.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/tools/tool_cursor.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/ui/chrome/islands.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/history/history.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/barre_label/barre_label.hpp"
#include "client/tests/record_write_support.hpp"
#include "shared/src/staff_bar/staff_bar.hpp"

namespace client::app::documents_test {
namespace {

TEST_F(AppOverlaysTest, ABarreLineOpensTheBarreDialAndAClickInASectorStoresItsLabel) {
  sh::Harness h;
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->history->config.username = "ann";
  app->chrome->current_tool = tools::ToolType::Barre;
  const sh::Vec2 from = on_screen(*app, 0, 0.3f, 0.5f), to = on_screen(*app, 0, 0.6f, 0.5f);
  drag_in_frames(h, *app, from, to, 6);
  ASSERT_TRUE(overlays::frame_state(*app).barre_dial) << "the drawn line opens the dial at its start";
  EXPECT_TRUE(sidecar::from_doc(*app->annotations->doc).barres.empty()) << "nothing is stored before the pick";
  h.run_frame(*app);
  {
    // The dial's place on screen is kept while it is shown: on the line's start.
    const auto centre = overlays::frame_state(*app).barre_dial_centre;
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, from.x, 1.5f);
    EXPECT_NEAR(centre->y, from.y, 1.5f);
  }
  // On the fourth spoke (72° clockwise from straight up), well outside the dead zone.
  const sh::Vec2 offset{80 * std::sin(1.2566371f), -80 * std::cos(1.2566371f)};
  const auto fret = client::barre_label::fret_from_vector({offset.x, offset.y});
  ASSERT_TRUE(fret);
  click_at(h, *app, {from.x + offset.x, from.y + offset.y});
  EXPECT_FALSE(overlays::frame_state(*app).barre_dial);
  EXPECT_FALSE(overlays::frame_state(*app).barre_dial_centre) << "forgotten once the dial closes";
  const auto barres = sidecar::from_doc(*app->annotations->doc).barres;
  ASSERT_EQ(barres.size(), 1u);
  const auto& barre = barres.begin()->second;
  EXPECT_EQ(barre.label, client::barre_label::compose(app->tool_styles->barre_fraction, app->tool_styles->barre_prefix, *fret));
  EXPECT_NEAR(barre.start[0], 0.3f, 0.01f);
  EXPECT_NEAR(barre.end[0], 0.6f, 0.01f);
  EXPECT_FLOAT_EQ(barre.end[1], barre.start[1]) << "a new barre is level";
  EXPECT_TRUE(base::is_uuid_v7(barre.id)) << barre.id;
  EXPECT_EQ(barre.author, "ann");
  EXPECT_EQ(barre.page_index, 0u);
  EXPECT_EQ(barre.color, app->tool_styles->barre_color);
  EXPECT_FLOAT_EQ(barre.thickness, app->tool_styles->barre_thickness);
}

// While the barre dial stands, the Barre tool still takes up a barre clicked on the page: a click on
// a stored barre far from the dial selects it.
TEST_F(AppOverlaysTest, AClickOnAStoredBarreWhileTheDialStandsSelectsIt) {
  sh::Harness h;
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->history->config.username = "ann";
  app->chrome->current_tool = tools::ToolType::Barre;
  const sh::Vec2 from = on_screen(*app, 0, 0.3f, 0.5f), to = on_screen(*app, 0, 0.95f, 0.5f);
  drag_in_frames(h, *app, from, to, 6);
  ASSERT_TRUE(overlays::frame_state(*app).barre_dial);
  h.run_frame(*app);
  const sh::Vec2 offset{80 * std::sin(1.2566371f), -80 * std::cos(1.2566371f)};
  click_at(h, *app, {from.x + offset.x, from.y + offset.y});
  const auto barres = sidecar::from_doc(*app->annotations->doc).barres;
  ASSERT_EQ(barres.size(), 1u);
  const std::string stored = barres.begin()->first;
  app->board->tools->selection.reset();

  drag_in_frames(h, *app, on_screen(*app, 0, 0.05f, 0.05f), on_screen(*app, 0, 0.2f, 0.05f), 6);
  ASSERT_TRUE(overlays::frame_state(*app).barre_dial) << "the second line's dial stands";
  h.run_frame(*app);
  app->board->tools->selection.reset();
  const auto next = overlays::frame_state(*app).barre_dial_centre;
  ASSERT_TRUE(next);
  const sh::Vec2 on_barre = on_screen(*app, 0, 0.65f, 0.5f);
  ASSERT_GT(std::hypot(on_barre.x - next->x, on_barre.y - next->y), 320.0f) << "past the dial's reach";
  click_at(h, *app, on_barre);
  EXPECT_EQ(app->board->tools->selection, std::optional(tools::SelectedItem{tools::selected::Barre{stored}}))
      << "the click takes the stored barre up";
  EXPECT_EQ(sidecar::from_doc(*app->annotations->doc).barres.size(), 1u) << "and stores no new barre";
}

// The barre a pick stores takes the Barre tool's width; a width of zero or less (the options row
// never sets one, a hand-edited settings file may) would store a barre too thin to see while its
// line was drawn at the default width: it takes the default width, as its line did.
TEST_F(AppOverlaysTest, ABarrePickedOnTheDialTakesTheToolsWidthOrTheDefaultForNone) {
  sh::Harness h;
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->history->config.username = "ann";
  app->chrome->current_tool = tools::ToolType::Barre;
  const sh::Vec2 offset{80 * std::sin(1.2566371f), -80 * std::cos(1.2566371f)};
  struct Case {
    float tool_width;
    float stored;
    float y;
  };
  for (const Case& c : {Case{5.5f, 5.5f, 0.3f}, Case{0.0f, model::BarreData{}.thickness, 0.5f},
                        Case{-3.0f, model::BarreData{}.thickness, 0.7f}}) {
    SCOPED_TRACE(c.tool_width);
    app->tool_styles->barre_thickness = c.tool_width;
    const sh::Vec2 from = on_screen(*app, 0, 0.3f, c.y), to = on_screen(*app, 0, 0.6f, c.y);
    const auto before = sidecar::from_doc(*app->annotations->doc).barres;
    drag_in_frames(h, *app, from, to, 6);
    ASSERT_TRUE(overlays::frame_state(*app).barre_dial);
    h.run_frame(*app);
    click_at(h, *app, {from.x + offset.x, from.y + offset.y});
    const auto barres = sidecar::from_doc(*app->annotations->doc).barres;
    ASSERT_EQ(barres.size(), before.size() + 1);
    for (const auto& [id, b] : barres) {
      if (!before.contains(id)) {
        EXPECT_FLOAT_EQ(b.thickness, c.stored);
      }
    }
  }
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
  ASSERT_TRUE(overlays::frame_state(*app).barre_dial);
  const auto dial_before = *overlays::frame_state(*app).barre_dial;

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
  ASSERT_TRUE(overlays::frame_state(*app).barre_dial) << "the drag's release is no click: the dial stays open";
  EXPECT_EQ(overlays::frame_state(*app).barre_dial->anchor.x, dial_before.anchor.x);
  EXPECT_EQ(overlays::frame_state(*app).barre_dial->end_x, dial_before.end_x);
  EXPECT_GT(h.run_frame(*app).vertices + 150, shown) << "drawn again once the drag has ended";
  EXPECT_TRUE(sidecar::from_doc(*app->annotations->doc).barres.empty()) << "the drag drew no barre";

  const sh::Vec2 offset{80 * std::sin(1.2566371f), -80 * std::cos(1.2566371f)};
  click_at(h, *app, {from.x + offset.x, from.y + offset.y});
  EXPECT_FALSE(overlays::frame_state(*app).barre_dial);
  EXPECT_EQ(sidecar::from_doc(*app->annotations->doc).barres.size(), 1u) << "the dial still takes its click";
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
    EXPECT_EQ(overlays::frame_state(*app).cursor.drawn.has_value(), c.badge);
  }
  // The frame keeps where the face went: with the Pen, its tip (the hot spot) sits on the
  // pointer's upper right, 2 points beyond the nib's half width (scale × width × 0.5) at 45°. Two
  // widths 4 points apart tell the page's scale.
  {
    app->chrome->current_tool = tools::ToolType::Pen;
    app->history->config.tool_cursor = true;
    const sh::Vec2 p = on_page(*app, 0, 0.5f, 0.5f);
    h.move_pointer(p);
    const float hot_x = tools::tool_cursor::cursor_face(tools::ToolType::Pen).hot_x;
    auto tip_distance = [&](float width) {
      app->tool_styles->pen_thickness = width;
      h.run_frame(*app);
      h.run_frame(*app);
      const tools::tool_cursor::CursorRecord& rec = overlays::frame_state(*app).cursor;
      EXPECT_EQ(rec.drawn, tools::ToolType::Pen);
      EXPECT_FLOAT_EQ(rec.pointer.x, p.x);
      EXPECT_FLOAT_EQ(rec.box.max.x - rec.box.min.x, tools::tool_cursor::kFaceBox);
      return (rec.box.min.x + tools::tool_cursor::kFaceBox * hot_x - p.x) / 0.70710677f;
    };
    const float d2 = tip_distance(2), d6 = tip_distance(6);
    const float scale = (d6 - d2) / 2;
    ASSERT_GT(scale, 0.1f);
    EXPECT_NEAR(d2 - scale * 2 * 0.5f, 2.0f, 1e-3);
  }
  // While the timeline shows a past moment nothing is written: no ring, the system pointer stays
  // unless the badge names the tool (the setting on), which then hides it.
  app->ticks->timeline.scrubber.cutoff = 1;
  for (const Case& c : {Case{tools::ToolType::Pen, false, ImGuiMouseCursor_Arrow, false},
                        Case{tools::ToolType::Pen, true, ImGuiMouseCursor_None, true},
                        Case{tools::ToolType::Highlighter, false, ImGuiMouseCursor_Arrow, false},
                        Case{tools::ToolType::MagicPen, false, ImGuiMouseCursor_Arrow, false}}) {
    SCOPED_TRACE(testing::Message() << "timeline " << c.setting);
    app->chrome->current_tool = c.tool;
    app->history->config.tool_cursor = c.setting;
    h.move_pointer(on_page(*app, 0, 0.5f, 0.45f));
    h.run_frame(*app);
    h.run_frame(*app);
    ImGui::SetCurrentContext(h.imgui());
    EXPECT_EQ(ImGui::GetMouseCursor(), c.cursor);
    EXPECT_EQ(overlays::frame_state(*app).cursor.drawn.has_value(), c.badge);
  }
  // The notation tool with a mark armed draws the mark under the hidden pointer in place of the
  // badge, also at the past moment, where a click stamps nothing; with none armed its badge names
  // the tool.
  app->chrome->current_tool = tools::ToolType::NotationStamp;
  app->history->config.tool_cursor = true;
  h.run_frame(*app);  // the change of tool lets go of a held mark: arm it after
  for (const auto& [armed, mark] : {std::pair{std::uint8_t{3}, true}, std::pair{std::uint8_t{255}, false}}) {
    SCOPED_TRACE(testing::Message() << "notation armed " << int(armed));
    app->board->tools->instruments->notation_armed = armed;
    h.move_pointer(on_page(*app, 0, 0.5f, 0.5f));
    h.run_frame(*app);
    h.run_frame(*app);
    EXPECT_EQ(overlays::frame_state(*app).armed_glyph.has_value(), mark);
    EXPECT_EQ(overlays::frame_state(*app).cursor.drawn, std::optional(tools::ToolType::NotationStamp));
    ImGui::SetCurrentContext(h.imgui());
    EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_None);
    if (!mark) continue;
    // The mark stands on the pointer at alpha 210, drawn over the board exactly as the canvas's
    // ink-aligned text painter draws that glyph there.
    const theme::TextShape& glyph = *overlays::frame_state(*app).armed_glyph;
    const sh::Vec2 at = on_page(*app, 0, 0.5f, 0.5f);
    // (The window system reports the pointer in whole pixels.)
    EXPECT_NEAR(glyph.pos.x, at.x, 1.0f);
    EXPECT_NEAR(glyph.pos.y, at.y, 1.0f);
    EXPECT_EQ(glyph.anchor, (theme::Vec2{0.5f, 0.5f}));
    EXPECT_EQ(glyph.color.a, 210);
    ImDrawList expected(ImGui::GetDrawListSharedData());
    expected._ResetForNewFrame();
    expected.PushClipRectFullScreen();
    expected.PushTextureID(ImGui::GetIO().Fonts->TexID);
    canvas::painter::paint_galley_ink_aligned(&expected, glyph.anchor,
                                              theme::lay_out_text(glyph.text, glyph.size, glyph.family), glyph.color,
                                              glyph.pos);
    ASSERT_GT(expected.VtxBuffer.Size, 0);
    const ImDrawList* fg = ImGui::GetForegroundDrawList();
    bool drawn = false;
    for (int start = 0; !drawn && start + expected.VtxBuffer.Size <= fg->VtxBuffer.Size; ++start) {
      bool same = true;
      for (int i = 0; same && i < expected.VtxBuffer.Size; ++i) {
        const ImDrawVert &a = fg->VtxBuffer[start + i], &b = expected.VtxBuffer[i];
        same = a.pos.x == b.pos.x && a.pos.y == b.pos.y && a.uv.x == b.uv.x && a.uv.y == b.uv.y && a.col == b.col;
      }
      drawn = same;
    }
    EXPECT_TRUE(drawn) << "the ghost's vertices are the painter's";
  }
  // With the timeline open the tools are locked: no badge names one, whatever the setting.
  app->ticks->timeline.scrubber.cutoff.reset();
  app->commands->push(client::frame::commands::Command::ToggleTimeline);
  h.run_frame(*app);
  ASSERT_TRUE(app->ticks->timeline.open);
  // (The pen's ring still hides the pointer: at the live present it still writes.)
  for (const auto& [tool, cursor] : {std::pair{tools::ToolType::Pen, ImGuiMouseCursor_None},
                                     std::pair{tools::ToolType::Text, ImGuiMouseCursor_Arrow}}) {
    SCOPED_TRACE(testing::Message() << "timeline open " << tools::tool_name(tool));
    app->chrome->current_tool = tool;
    app->history->config.tool_cursor = true;
    h.move_pointer(on_page(*app, 0, 0.5f, 0.5f));
    h.run_frame(*app);
    h.run_frame(*app);
    ImGui::SetCurrentContext(h.imgui());
    EXPECT_EQ(ImGui::GetMouseCursor(), cursor);
    EXPECT_FALSE(overlays::frame_state(*app).cursor.drawn.has_value());
  }
  app->commands->push(client::frame::commands::Command::ToggleTimeline);
  h.run_frame(*app);
}

// An island of the chrome over the page keeps the system's pointer: under the tool rail, where it
// lies over the page, neither the Pen's ring nor its face is drawn; beside it on the page they are.
TEST_F(AppOverlaysTest, AnIslandOverThePageKeepsTheSystemsPointer) {
  sh::Harness h;
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->chrome->current_tool = tools::ToolType::Pen;
  app->history->config.tool_cursor = true;
  // Zoomed in until the page is wider than the window, so that the rail lies over it.
  for (int i = 0; i < 8; ++i) {
    app->commands->push(client::frame::commands::Command::ZoomIn);
    h.run_frame(*app);
  }
  h.run_frames_until_idle(*app);
  const std::optional<theme::Rect> rail = ui::chrome::rect_of(h.imgui(), "tool_rail");
  ASSERT_TRUE(rail);
  const sh::Vec2 top_left = on_page(*app, 0, 0, 0), bottom_right = on_page(*app, 0, 1, 1);
  const sh::Vec2 under{(rail->min.x + rail->max.x) / 2, (rail->min.y + rail->max.y) / 2};
  ASSERT_TRUE(under.x > top_left.x && under.x < bottom_right.x && under.y > top_left.y && under.y < bottom_right.y)
      << "the rail lies over the page";
  const sh::Vec2 beside{rail->max.x + 150, under.y};  // clear of the notation toolbar beside the rail
  ASSERT_LT(beside.x, bottom_right.x);
  for (const auto& [at, drawn] : {std::pair{under, false}, std::pair{beside, true}}) {
    SCOPED_TRACE(drawn ? "beside the rail" : "under the rail");
    h.move_pointer(at);
    h.run_frame(*app);
    h.run_frame(*app);
    ImGui::SetCurrentContext(h.imgui());
    EXPECT_EQ(ImGui::GetMouseCursor() == ImGuiMouseCursor_None, drawn);
    EXPECT_EQ(overlays::frame_state(*app).cursor.drawn.has_value(), drawn);
  }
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
  app->tool_styles->staff_armed.color = {200, 100, 50, 255};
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
    EXPECT_EQ(overlays::frame_state(*app).staff_cursor_drawn, c.staff);
    // The frame's mark keeps where the note went, and is cleared in a frame that draws none.
    // (The toolkit keeps the pointer in whole pixels.)
    const theme::Vec2 at = overlays::frame_state(*app).staff_cursor_at;
    EXPECT_EQ(std::abs(at.x - c.at.x) <= 1 && std::abs(at.y - c.at.y) <= 1, c.staff) << at.x << "," << at.y;
    EXPECT_EQ(overlays::frame_state(*app).staff_cursor_rect.width() > 0, c.staff);
    EXPECT_EQ(overlays::frame_state(*app).cursor.drawn.has_value(), c.badge);
    if (c.staff) {
      const theme::Rect ink = overlays::frame_state(*app).staff_cursor_rect;
      EXPECT_TRUE(ink.contains({c.at.x, c.at.y})) << "the note's ink is centred on the pointer";
      // The tool's colour at alpha 210, premultiplied in linear light (not by byte scaling).
      const auto& armed = app->tool_styles->staff_armed.color;
      const ImU32 want = theme::to_toolkit(theme::from_unmultiplied(armed[0], armed[1], armed[2], 210));
      const ImU32 bytes = theme::to_toolkit(theme::premultiply_bytes(armed[0], armed[1], armed[2], 210));
      ASSERT_NE(want, bytes);
      int inked = 0, byte_scaled = 0;
      for (const ImDrawVert& v : ImGui::GetForegroundDrawList()->VtxBuffer) {
        inked += v.col == want;
        byte_scaled += v.col == bytes;
      }
      EXPECT_GT(inked, 0);
      EXPECT_EQ(byte_scaled, 0);
      // At half the bar's line spacing the note is drawn half as large.
      bar.space = 4;
      ::client::record_testing::write_staff_bar(*app, bar);
      const sh::Vec2 half = on_page(*app, 0, 0.3f + 45.0f * scale / page.width(), 0.5f);
      h.move_pointer(half);
      h.run_frame(*app);
      h.run_frame(*app);
      ASSERT_TRUE(overlays::frame_state(*app).staff_cursor_drawn);
      EXPECT_NEAR(overlays::frame_state(*app).staff_cursor_rect.height(), ink.height() / 2, 1.0f)
          << "drawn at four spaces of the bar";
      bar.space = 8;
      ::client::record_testing::write_staff_bar(*app, bar);
    }
  }
  app->ticks->timeline.scrubber.cutoff.reset();
}

}  // namespace
}  // namespace client::app::documents_test
