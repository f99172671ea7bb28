// The board's part view: the chosen parts' bands of the score map shown one under the other, and
// the presenter's framing followed into it.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>

#include "client/src/app/app.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "base/src/channel.hpp"
#include "client/src/hands_free/camera.hpp"
#include "client/src/hands_free/hands_free.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sync/room_link.hpp"
#include "client/src/sync/room_session.hpp"
#include "shared/src/room_messages/room_messages.hpp"
#include "client/src/canvas/overlays/editors.hpp"
#include "client/src/canvas/overlays/viewport_share.hpp"
#include "client/src/document_actions/score_map.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/frame_board_support.hpp"
#include "client/tests/app_magic_pen_support.hpp"
#include "client/tests/chord_support.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app {
namespace {

// Stores a score map, as the analysis would have written it, in the open document.
bool store_map(PdfViewerApp& app, const std::string& map) {
  auto root = sidecar::score_map::root(*app.annotations->doc);
  auto txn = app.annotations->doc->transact_mut();
  if (!txn) return false;
  root.insert(*txn, "map", platform::crdt::Value(map));
  return true;
}

// Stores a score map of three pages, each with one system from 0.1 down to `bottom` holding the
// given bands, in the open document, as a map the analysis would have written.
bool store_score_map(PdfViewerApp& app, double bottom, const std::string& bands) {
  std::string pages;
  for (int p = 0; p < 3; ++p)
    pages += fmt::format(R"({}{{"index":{},"systems":[{{"bounds":{{"left":0,"top":0.1,"right":1,"bottom":{}}},)"
                         R"("markings":[],"bands":[{}]}}]}})",
                         p ? "," : "", p, bottom, bands);
  // Instruments 1 and 2 play: only ids of instruments with bands may be chosen.
  const std::string map = R"({"version":1,"page_count":3,"instruments":[{"id":1,"name":"Flute","staves":1},)"
                          R"({"id":2,"name":"Oboe","staves":1}],"pages":[)" +
                          pages + "]}";
  return store_map(app, map);
}

// The score map of three pages whose system holds the two parts twice: 1 at 0.1–0.3 and 0.5–0.7,
// 2 at 0.3–0.5 and 0.7–0.9.
bool store_two_parts_twice_a_page(PdfViewerApp& app) {
  return store_score_map(app, 0.9,
                         R"({"instrument_id":1,"top":0.1,"bottom":0.3},{"instrument_id":2,"top":0.3,"bottom":0.5},)"
                         R"({"instrument_id":1,"top":0.5,"bottom":0.7},{"instrument_id":2,"top":0.7,"bottom":0.9})");
}

namespace sh = platform::shell;
namespace rm = shared::room_messages;
using frame_testing::run_until_pages;
using frame_testing::BoardFrameTest;
using frame_testing::shared_harness;
using chord_testing::ctrl;

// With a part chosen from the score map the board shows that part's bands alone, one under the
// other at the page width, each page's rectangle the union of its bands; a go-to-page request is
// taken once; with no part chosen the pages come back.
TEST_F(BoardFrameTest, ThePartViewShowsTheChosenPartsBandsOneUnderTheOther) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  ASSERT_TRUE(store_score_map(*app, 0.5, R"({"instrument_id":1,"top":0.1,"bottom":0.3},{"instrument_id":2,"top":0.3,"bottom":0.5})"));
  app->ticks->score_map.parts = {2};
  h.run_frame(*app);
  h.run_frame(*app);
  const auto& bands = app->board->drawn.bands;
  ASSERT_EQ(bands.size(), 3u);
  const float width = 300 * app->document->zoom_factor;
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(bands[i].page, i);
    EXPECT_FLOAT_EQ(bands[i].band.width(), width);
    // The crop keeps its proportions: 0.2 of a page 400 high and 300 wide.
    EXPECT_NEAR(bands[i].band.height(), width * 0.2f * 400 / 300, 0.01f);
    if (i > 0) {
      EXPECT_FLOAT_EQ(bands[i].band.min.y, bands[i - 1].band.max.y);
    }
    EXPECT_EQ(app->board->drawn.page_rects.at(i), bands[i].slot);
    // The page's normalised points land where the band shows them: its top edge at 0.3.
    EXPECT_NEAR(bands[i].full_page.min.y + 0.3f * bands[i].full_page.height(), bands[i].band.min.y, 0.01f);
  }
  client::app::scroll_to_page(*app->board, 2);
  h.run_frame(*app);
  EXPECT_FALSE(app->board->canvas.scroll_request) << "the request is taken at once";
  app->ticks->score_map.parts.clear();
  h.run_frame(*app);
  h.run_frame(*app);
  EXPECT_TRUE(app->board->drawn.bands.empty());
  EXPECT_FLOAT_EQ(app->board->drawn.page_rects.at(0).height(), 400 * app->document->zoom_factor);
}

// Hands-free scrolling runs over the part view as over the pages: a gesture's scroll eases the
// strip by its share of the board, through the scroll driver, and a page turn brings the next
// page's first band to the top.
TEST_F(BoardFrameTest, InThePartViewHandsFreeGesturesEaseTheStrip) {
  namespace hf = ::client::hands_free;
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  ASSERT_TRUE(store_two_parts_twice_a_page(*app));
  app->ticks->score_map.parts = {2};
  // Tall enough bands for the strip to scroll.
  app->document->zoom_factor = 4.0f;
  std::vector<hf::CameraHandle> cameras;
  hands_free::of(*app).set_camera_factory([&](hf::GestureHub) {
    cameras.emplace_back();
    return cameras.back();
  });
  app->history->config.hands_free.enabled = true;
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  ASSERT_EQ(cameras.size(), 1u);
  ASSERT_EQ(app->board->drawn.bands.size(), 6u);
  ASSERT_TRUE(app->board->drawn.part_view);
  auto gesture = [&](shared::gesture::NavAction action) {
    hands_free::of(*app).hub().with_state([&](hf::hub::HubState& st) { st.commands.push_back({action, 0.3f}); });
  };
  auto band_top = [&](std::size_t i) { return app->board->drawn.bands.at(i).band.min.y; };
  const float before = band_top(0);
  gesture(shared::gesture::NavAction::ScrollDown);
  h.run_frame(*app);
  EXPECT_TRUE(hands_free::of(*app).scroll().active) << "the driver eases the strip";
  h.advance(std::chrono::milliseconds(300));
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  EXPECT_FALSE(hands_free::of(*app).scroll().active);
  EXPECT_NEAR(before - band_top(0), 0.3f * app->board->canvas.viewport->height(), 1.0f);
  // A page turn: page 1's first band (the strip's third) to the top of the visible area.
  gesture(shared::gesture::NavAction::PageDown);
  h.run_frame(*app);
  h.advance(std::chrono::milliseconds(300));
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  EXPECT_NEAR(band_top(2), app->board->canvas.viewport->min.y, 0.5f);
  app->history->config.hands_free.enabled = false;
  h.run_frame(*app);
  app->ticks->score_map.parts.clear();
  h.run_frame(*app);
}

// Each band is painted as one quad over its own rectangle, as the layout placed it (not moved to
// whole pixels), its corners taking the crop's corners of the page image, in white.
TEST_F(BoardFrameTest, ThePartViewPaintsEachBandAsOneQuadOverItsRectangle) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  ASSERT_TRUE(store_score_map(*app, 0.5, R"({"instrument_id":1,"top":0.1,"bottom":0.3},{"instrument_id":2,"top":0.3,"bottom":0.5})"));
  app->document->zoom_factor = 1.37f;
  app->ticks->score_map.parts = {2};
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  const auto& bands = app->board->drawn.bands;
  ASSERT_EQ(bands.size(), 3u);
  const canvas::PageLoad& load = app->board->pages;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(h.imgui());
  const ImDrawData* data = ImGui::GetDrawData();
  ASSERT_NE(data, nullptr);
  bool off_the_pixel_grid = false;
  int with_images = 0;
  for (const auto& band : bands) {
    SCOPED_TRACE(band.page);
    ASSERT_LT(band.page, load.textures.size());
    const canvas::PageTexture& tex = load.textures[band.page];
    if (tex.placeholder) continue;
    ++with_images;
    off_the_pixel_grid = off_the_pixel_grid || std::round(band.band.min.y) != band.band.min.y;
    const ImVec2 corners[] = {{band.band.min.x, band.band.min.y}, {band.band.max.x, band.band.min.y},
                              {band.band.max.x, band.band.max.y}, {band.band.min.x, band.band.max.y}};
    // The crop of the oboe's band, 0.3 to 0.5 of the page, unturned.
    const ImVec2 uvs[] = {{0, 0.3f}, {1, 0.3f}, {1, 0.5f}, {0, 0.5f}};
    int found = 0;
    for (int l = 0; l < data->CmdListsCount; ++l) {
      const ImDrawList& list = *data->CmdLists[l];
      for (const ImDrawCmd& cmd : list.CmdBuffer) {
        if (reinterpret_cast<std::uintptr_t>(cmd.TextureId) != tex.handle) continue;
        for (unsigned q = 0; q + 6 <= cmd.ElemCount; q += 6) {
          const auto vertex = [&](unsigned k) -> const ImDrawVert& {
            return list.VtxBuffer[list.IdxBuffer[cmd.IdxOffset + q + k] + cmd.VtxOffset];
          };
          // Triangles 0-1-2 and 0-2-3 of the quad's four corners.
          const ImDrawVert* v[] = {&vertex(0), &vertex(1), &vertex(2), &vertex(5)};
          if (&vertex(3) != v[0] || &vertex(4) != v[2]) continue;
          bool same = true;
          for (int c = 0; c < 4; ++c)
            same = same && v[c]->pos.x == corners[c].x && v[c]->pos.y == corners[c].y &&
                   std::abs(v[c]->uv.x - uvs[c].x) < 1e-5f && std::abs(v[c]->uv.y - uvs[c].y) < 1e-5f &&
                   v[c]->col == IM_COL32_WHITE;
          found += same;
        }
      }
    }
    EXPECT_EQ(found, 1) << "one quad over the band's rectangle";
  }
  ImGui::SetCurrentContext(previous);
  EXPECT_GT(with_images, 0) << "the bands' pages have their images";
  EXPECT_TRUE(off_the_pixel_grid) << "the zoom puts a band between whole pixels";
}

// Stores a score map of three pages whose one system, 0.2 to 0.6, has a header with a tempo
// marking above it (the first run of chosen bands is led by it): the flute at 0.2–0.4, the oboe
// at 0.4–0.6; a third instrument, the horn, has no band.
bool store_headed_score_map(PdfViewerApp& app) {
  std::string pages;
  for (int p = 0; p < 3; ++p)
    pages += fmt::format(
        R"({}{{"index":{},"systems":[{{"bounds":{{"left":0,"top":0.2,"right":1,"bottom":0.6}},)"
        R"("header":{{"left":0,"top":0.1,"right":1,"bottom":0.2}},)"
        R"("markings":[{{"kind":"tempo","rect":{{"left":0.1,"top":0.12,"right":0.2,"bottom":0.16}}}}],)"
        R"("bands":[{{"instrument_id":1,"top":0.2,"bottom":0.4}},{{"instrument_id":2,"top":0.4,"bottom":0.6}}]}}]}})",
        p ? "," : "", p);
  const std::string map = R"({"version":1,"page_count":3,"instruments":[{"id":1,"name":"Flute","staves":1},)"
                          R"({"id":2,"name":"Oboe","staves":1},{"id":3,"name":"Horn","staves":1}],"pages":[)" +
                          pages + "]}";
  return store_map(app, map);
}

// One drawn band a band of the layout, its header piece painted above it inside its slot; every
// band centred in the board's visible width by its own width, a narrower page's too; and the part
// view stays on, with no band, while the chosen part has none.
TEST_F(BoardFrameTest, ThePartViewCentresEachBandWithItsHeaderAndStaysOnWithoutBands) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  ASSERT_TRUE(store_headed_score_map(*app));
  app->ticks->score_map.parts = {1};
  h.run_frame(*app);
  h.run_frame(*app);
  const float zoom = app->document->zoom_factor;
  {
    const auto& drawn = app->board->drawn;
    ASSERT_TRUE(drawn.part_view);
    ASSERT_EQ(drawn.bands.size(), 3u) << "one entry a band; the headers are not bands";
    for (std::size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const auto& b = drawn.bands[i];
      EXPECT_EQ(b.page, i);
      EXPECT_EQ(drawn.band_plan.at(i), i);
      // The header (0.1 of a page 400 high and 300 wide) stands in the slot above the band.
      EXPECT_NEAR(b.band.min.y - b.slot.min.y, 300 * zoom * 0.1f * 400 / 300, 0.01f);
      EXPECT_EQ(drawn.page_rects.at(i), b.slot);
    }
  }
  // The second page is made half as wide: its band is centred by its own width.
  app->board->pages.sizes.at(1) = geometry::PageSize{150, 400};
  h.run_frame(*app);
  h.run_frame(*app);
  {
    const auto& drawn = app->board->drawn;
    ASSERT_EQ(drawn.bands.size(), 3u);
    const theme::Rect visible = *app->board->canvas.viewport;
    const float widths[] = {300 * zoom, 150 * zoom, 300 * zoom};
    for (std::size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(drawn.bands[i].band.width(), widths[i], 0.01f);
      EXPECT_NEAR(drawn.bands[i].band.center().x, visible.center().x, 0.5f);
    }
  }
  // The horn has no band: the board shows none, and no whole page either.
  app->ticks->score_map.parts = {3};
  h.run_frame(*app);
  h.run_frame(*app);
  EXPECT_TRUE(app->board->drawn.part_view);
  EXPECT_TRUE(app->board->drawn.bands.empty());
  for (const theme::Rect& r : app->board->drawn.page_rects) EXPECT_EQ(r.height(), 0);
  app->ticks->score_map.parts.clear();
  h.run_frame(*app);
  h.run_frame(*app);
  EXPECT_FALSE(app->board->drawn.part_view);
  EXPECT_FLOAT_EQ(app->board->drawn.page_rects.at(0).height(), 400 * zoom);
}

// The presenter's box of a follower's view is framed in the visible area alone: it is painted
// over a board that shows its pages and over one that shows no page (the part view of a part
// with no band), the follower's 4:3 screen taking the board's whole height, centred.
TEST_F(BoardFrameTest, ThePresenterSeesTheViewfinderWithPagesAndWithNoPageDrawn) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  ASSERT_TRUE(store_headed_score_map(*app));
  app->history->config.pedal.enabled = false;
  documents_test::set_username(*app, "teacher");
  const AppMode before = app->mode;
  app->mode = mode::Room{"VIEWF1", std::nullopt, false};
  h.run_frame(*app);
  app->presence->participant_last_seen["teacher"] = h.now();
  auto meta = app->annotations->doc->get_or_insert_map("room_metadata");
  {
    auto txn = app->annotations->doc->transact_mut();
    meta.insert(*txn, "active_presenter_id", platform::crdt::Value(std::string("teacher")));
  }
  auto [tx, rx] = base::channel<sync::Arrival>();
  app->room->link->net_rx = std::move(rx);
  h.run_frames_until_idle(*app, 4);
  auto& o = overlays::state(*app);
  ASSERT_TRUE(o.room_view.presence.empty()) << "nobody else is present yet";
  // The pupil's presence and its screen arrive from the room; its framing shows no span.
  rm::ViewportUpdate from_pupil;
  from_pupil.room_code = "VIEWF1";
  from_pupil.user = "pupil";
  from_pupil.page_index = 0;
  from_pupil.client_screen_width = 400;
  from_pupil.client_screen_height = 300;
  ASSERT_TRUE(tx.send(rm::MessagePayload{from_pupil}));
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(o.room_view.presence.count("pupil"));
  struct Row {
    const char* what;
    std::vector<std::uint16_t> parts;
    bool pages_shown;
  } rows[] = {{"pages on the board", {}, true}, {"the part view of a part with no band", {3}, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    app->ticks->score_map.parts = r.parts;
    h.run_frame(*app);
    h.run_frame(*app);
    ASSERT_EQ(app->board->drawn.bands.empty() && app->board->drawn.part_view, !r.pages_shown);
    // The box shows while the board moves and fades once it rests: the fade is told the board
    // stood 400 points away a moment before the next frame, which then sees it move.
    auto& fade = hands_free::of(*app).viewfinder();
    ASSERT_TRUE(fade.last_time && fade.last_position);
    fade.update(*fade.last_time + 0.005, fade.last_position->first, fade.last_position->second - 400);
    o.viewfinder.reset();
    const sh::FrameResult frame = h.run_frame(*app);
    ASSERT_TRUE(app->board->canvas.viewport.has_value());
    const theme::Rect visible = *app->board->canvas.viewport;
    ASSERT_TRUE(o.viewfinder.has_value()) << "the box is painted";
    const float width = visible.height() * 4 / 3;
    EXPECT_NEAR(o.viewfinder->width(), width, 0.01f);
    EXPECT_NEAR(o.viewfinder->height(), visible.height(), 0.01f);
    EXPECT_NEAR(o.viewfinder->center().x, visible.center().x, 0.01f);
    EXPECT_NEAR(o.viewfinder->center().y, visible.center().y, 0.01f);
    EXPECT_TRUE(frame.repaint_requested) << "the fade runs frame by frame";
  }
  app->ticks->score_map.parts.clear();
  app->mode = before;
  h.run_frame(*app);
}

// The part view of part 2 (two bands a page, at 0.3–0.5 and 0.7–0.9) at zoom 3, where the strip
// is far taller than the board, in a room: a presenter's framing is known in a room only.
bool follow_part_two_in_a_room(sh::Harness& h, PdfViewerApp& app, const char* code) {
  if (!store_two_parts_twice_a_page(app)) return false;
  app.ticks->score_map.parts = {2};
  app.document->zoom_factor = 3.0f;
  app.mode = mode::Room{code, std::nullopt, false};
  for (int i = 0; i < 3; ++i) h.run_frame(app);
  return app.board->drawn.bands.size() == 6u;
}

// The room and the part view left again, the mode the test began in put back.
void leave_the_part_view_room(sh::Harness& h, PdfViewerApp& app, const AppMode& before) {
  app.mode = before;
  app.ticks->score_map.parts.clear();
  h.run_frame(app);
}

// In the part view the presenter's framing brings the band that shows its point to the middle of
// the board: the point is turned from the displayed page to the page, and its page's band nearest
// to it is followed; the zoom follows the presenter's span (the follower's own span over it), and
// the band is centred as it is laid out at that zoom.
TEST_F(BoardFrameTest, InThePartViewThePresentersFramingCentresTheBandOfItsPoint) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  const AppMode before = app->mode;
  ASSERT_TRUE(follow_part_two_in_a_room(h, *app, "PARTS01"));
  namespace vs = canvas::overlays::viewport_share;
  auto& o = overlays::state(*app);
  auto& room = o.room_view;
  // Every span shows less than the page's width, so that the bands stay wider than the board at
  // each zoom and the board's visible area keeps its scroll bar: a span s on a board W wide asks
  // for the zoom W / (s × 300), the page being 300 points wide.
  const float board_width = app->board->canvas.viewport->width();
  const auto zoom_of = [&](float span) { return std::min(board_width / (span * 300), 5.0f); };
  app->document->zoom_factor = zoom_of(0.9f);
  for (int i = 0; i < 2; ++i) h.run_frame(*app);
  const struct {
    const char* what;
    std::uint64_t page;
    float y;  // on the displayed page
    std::optional<float> presenter_span, follower_span;
    std::size_t band;
    float zoom;
  } cases[] = {
      {"no span: the zoom stays; between the two bands the nearer", 1, 0.55f, {}, {}, 2, zoom_of(0.9f)},
      {"the presenter's span", 1, 0.8f, 0.6f, {}, 3, zoom_of(0.6f)},
      {"another page at another span", 2, 0.35f, 0.75f, {}, 4, zoom_of(0.75f)},
      {"the follower's own span over the presenter's", 0, 0.8f, 0.6f, 0.8f, 1, zoom_of(0.8f)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    o.followed_zoom_span = c.follower_span;
    std::optional<theme::Vec2> span;
    if (c.presenter_span) span = theme::Vec2{*c.presenter_span, 0.5f};
    room.presenter_viewport = vs::PendingFraming{c.page, {0.5f, c.y}, span};
    h.run_frame(*app);
    EXPECT_FALSE(room.presenter_viewport) << "the framing is taken in its frame";
    EXPECT_NEAR(app->document->zoom_factor, c.zoom, 1e-4f);
    // The scroll the board asked shows in the next frame; no later frame moves it on.
    for (int i = 0; i < 2; ++i) {
      h.run_frame(*app);
      const theme::Rect band = app->board->drawn.bands.at(c.band).band;
      const theme::Rect visible = *app->board->canvas.viewport;
      EXPECT_NEAR(band.width(), 300 * c.zoom, 0.01f) << "laid out at the fitted zoom";
      EXPECT_NEAR(band.center().y, visible.center().y, 1.0f);
      EXPECT_NEAR(band.center().x, visible.center().x, 1.0f) << "across too: the band is wider than the board";
    }
    EXPECT_EQ(app->board->canvas.current_page, c.page);
  }
  o.followed_zoom_span.reset();
  leave_the_part_view_room(h, *app, before);
}

// A page asked for in the frame the presenter's framing arrives in is the one the board goes to:
// the framing waits for the next frame, which follows it from there; the two moves are never
// added together.
TEST_F(BoardFrameTest, InThePartViewAPageAskedForInTheFramingsFrameComesFirst) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->history->config.pedal.enabled = false;
  const AppMode before = app->mode;
  ASSERT_TRUE(follow_part_two_in_a_room(h, *app, "PARTS02"));
  ASSERT_EQ(app->board->canvas.current_page, 0u);
  namespace vs = canvas::overlays::viewport_share;
  auto& room = overlays::state(*app).room_view;
  // The framing names the first page's second band; the page key asks for the second page.
  room.presenter_viewport = vs::PendingFraming{0, {0.5f, 0.8f}, std::nullopt};
  h.tap_key(sh::Key::ArrowRight, ctrl());
  h.run_frame(*app);
  EXPECT_TRUE(room.presenter_viewport) << "a frame that moves to a page does not follow";
  h.run_frame(*app);
  {
    const auto& bands = app->board->drawn.bands;
    const float top = app->board->canvas.viewport->min.y + canvas::last_top_clearance(h.imgui()).value_or(0.0f);
    EXPECT_NEAR(bands.at(2).slot.min.y, top, 1.0f) << "the second page's first band at the top";
  }
  EXPECT_FALSE(room.presenter_viewport) << "the next frame takes the framing";
  h.run_frame(*app);
  {
    const theme::Rect band = app->board->drawn.bands.at(1).band;
    EXPECT_NEAR(band.center().y, app->board->canvas.viewport->center().y, 1.0f) << "then the framing's band";
  }
  leave_the_part_view_room(h, *app, before);
}

// A band is painted only where it meets the board: with the strip scrolled across to the right
// end of a very wide page's band, a narrow page's band, centred in the width, lies wholly left of
// the board and is not painted, while the wide band is.
TEST_F(BoardFrameTest, InThePartViewABandBesideTheBoardIsNotPainted) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  ASSERT_TRUE(store_score_map(*app, 0.5, R"({"instrument_id":1,"top":0.1,"bottom":0.3},{"instrument_id":2,"top":0.3,"bottom":0.5})"));
  app->document->zoom_factor = 1.0f;
  app->ticks->score_map.parts = {2};
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  // The first page made ten times as wide; the board scrolled to the right end of its band.
  app->board->pages.sizes.at(0) = geometry::PageSize{3000, 400};
  h.run_frame(*app);
  h.run_frame(*app);
  {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(h.imgui());
    ImGuiWindow* board = ImGui::FindWindowByName(canvas::kBoardWindow);
    ASSERT_NE(board, nullptr);
    ImGui::SetScrollX(board, 1e6f);
    ImGui::SetCurrentContext(previous);
  }
  h.run_frame(*app);
  h.run_frame(*app);
  const auto& bands = app->board->drawn.bands;
  ASSERT_EQ(bands.size(), 3u);
  const theme::Rect visible = *app->board->canvas.viewport;
  ASSERT_GT(bands[0].band.max.x, visible.min.x) << "the wide band reaches into the board";
  ASSERT_LT(bands[1].band.max.x, visible.min.x) << "the narrow band lies left of the board";
  const canvas::PageLoad& load = app->board->pages;
  ASSERT_FALSE(load.textures.at(0).placeholder);
  ASSERT_FALSE(load.textures.at(1).placeholder);
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(h.imgui());
  const ImDrawData* data = ImGui::GetDrawData();
  ASSERT_NE(data, nullptr);
  const auto draws_with = [&](std::uintptr_t handle) {
    int n = 0;
    for (int l = 0; l < data->CmdListsCount; ++l)
      for (const ImDrawCmd& cmd : data->CmdLists[l]->CmdBuffer)
        n += reinterpret_cast<std::uintptr_t>(cmd.TextureId) == handle && cmd.ElemCount > 0;
    return n;
  };
  EXPECT_GT(draws_with(load.textures[0].handle), 0) << "the wide band is painted";
  EXPECT_EQ(draws_with(load.textures[1].handle), 0) << "the band beside the board is not";
  ImGui::SetCurrentContext(previous);
  app->ticks->score_map.parts.clear();
  h.run_frame(*app);
}

// In the part view a page's overlay pass runs for each of its bands: an editor or dial over the
// page is shown once a frame, by the band that holds its diagram (an editor: else the band nearest
// to it), at the diagram's corner there.
TEST_F(BoardFrameTest, InThePartViewTheBandHoldingADiagramShowsItsEditorOnce) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  ASSERT_TRUE(store_two_parts_twice_a_page(*app));
  app->ticks->score_map.parts = {2};
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  ASSERT_GE(app->board->drawn.bands.size(), 2u);
  ASSERT_EQ(app->board->drawn.bands[1].page, 0u) << "the first page's second band";
  // A diagram editor is shown once a frame, at its corner as the band holding it shows it, kept
  // inside that band's part of the board; a corner in no band (0.62 lies between the bands 0.3 to
  // 0.5 and 0.7 to 0.9) shows it in the band nearest to it, never hides it.
  auto& o = overlays::state(*app);
  auto& keyboard = app->board->tools->instruments->dials.keyboard;
  app->chrome->current_tool = tools::ToolType::FretboardDiagram;
  // The tool taken up is seen before the editors open: the change would store an editor open then.
  h.run_frame(*app);
  const auto clip_of = [&](const canvas::part_view::DrawnBand& b) {
    const theme::Rect v = *app->board->canvas.viewport;
    return theme::Rect{{std::max(b.band.min.x, v.min.x), std::max(b.band.min.y, v.min.y)},
                       {std::min(b.band.max.x, v.max.x), std::min(b.band.max.y, v.max.y)}};
  };
  const std::function<void(float)> open_chord = [&](float y) {
    o.chord_editor = canvas::overlays::editors::new_chord_editor("chord-1", "me", 0, {0.1f, y}, {});
  };
  const std::function<void(float)> open_keyboard = [&](float y) {
    shared::piano_keyboard::PianoKeyboardData kb;
    kb.id = "kb-1";
    kb.page_index = 0;
    kb.pos = {0.1f, y};
    keyboard.editor = instrument_tools::PianoKeyboardEditor{kb.id, kb};
  };
  struct Corner {
    const char* what;
    const char* window;
    const std::function<void(float)>& open;
    float y;
    std::size_t band;  // of the board's drawn bands
  } corners[] = {{"chord, in the first band", "fretboard_editor", open_chord, 0.4f, 0},
                 {"chord, in the second band", "fretboard_editor", open_chord, 0.75f, 1},
                 {"chord, between them", "fretboard_editor", open_chord, 0.62f, 1},
                 {"keyboard, between them", "piano_keyboard_editor", open_keyboard, 0.62f, 1}};
  for (const Corner& c : corners) {
    SCOPED_TRACE(c.what);
    c.open(c.y);
    h.run_frame(*app);
    h.run_frame(*app);
    ImGuiWindow* editor = nullptr;
    for (ImGuiWindow* w : h.imgui()->Windows)
      if (w->Active && std::string_view(w->Name) == c.window) editor = w;
    ASSERT_NE(editor, nullptr) << "the editor is shown";
    EXPECT_EQ(editor->BeginCount, 1) << "begun once a frame, not once a band";
    const canvas::part_view::DrawnBand& b = app->board->drawn.bands[c.band];
    ASSERT_EQ(b.page, 0u);
    const theme::Rect band = clip_of(b);
    const theme::Rect full = b.full_page;
    const theme::Vec2 at = canvas::overlays::editors::place_editor(
        {full.min.x + 0.1f * full.width(), full.min.y + c.y * full.height()}, {editor->Size.x, editor->Size.y}, band);
    EXPECT_NEAR(editor->Pos.x, at.x, 1.0f);
    EXPECT_NEAR(editor->Pos.y, at.y, 1.0f);
    EXPECT_GE(editor->Pos.y, band.min.y - 1.0f) << "inside the band, not only the board";
    o.chord_editor.reset();
    keyboard.editor.reset();
    h.run_frame(*app);
  }
  const theme::Rect full = app->board->drawn.bands[1].full_page;
  o.chord_editor.reset();
  app->chrome->current_tool = tools::ToolType::Mover;

  // So are the text input and the two comment composers, each at its anchor in that band.
  sidecar::SidecarState scratch;
  const model::CommentData held{"c-band", "me", 0, {0.1f, 0.75f}, "hold", {255, 0, 0, 255}, 0};
  ASSERT_TRUE(canvas::overlays::editors::commit_new_comment({app->annotations->doc.get(), &scratch, false, nullptr},
                                                            held, false, std::nullopt));
  struct Editor {
    const char* area;
    tools::ToolType tool;
    void (*open)(overlays::OverlaysState&);
    void (*close)(overlays::OverlaysState&);
  };
  const Editor editors[] = {
      {"##text_input_area", tools::ToolType::Text,
       [](overlays::OverlaysState& s) { s.text.open = true, s.text.page = 0, s.text.anchor = {0.1f, 0.75f}; },
       [](overlays::OverlaysState& s) { s.text.open = false; }},
      {"##comment_input_area", tools::ToolType::Comment,
       [](overlays::OverlaysState& s) { s.composer.open = true, s.composer.page = 0, s.composer.anchor = {0.1f, 0.75f}; },
       [](overlays::OverlaysState& s) { s.composer.open = false; }},
      {"##comment_edit_area", tools::ToolType::Mover,
       [](overlays::OverlaysState& s) { s.composer.editing_id = "c-band"; },
       [](overlays::OverlaysState& s) { s.composer.editing_id.reset(); }},
  };
  for (const Editor& e : editors) {
    SCOPED_TRACE(e.area);
    app->chrome->current_tool = e.tool;
    e.open(o);
    h.run_frame(*app);
    h.run_frame(*app);
    ImGuiWindow* area = nullptr;
    for (ImGuiWindow* w : h.imgui()->Windows)
      if (w->Active && std::string_view(w->Name) == e.area) area = w;
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->BeginCount, 1) << "begun once a frame, not once a band";
    EXPECT_NEAR(area->Pos.x, full.min.x + 0.1f * full.width(), 1.0f);
    EXPECT_NEAR(area->Pos.y, full.min.y + 0.75f * full.height(), 1.0f) << "at the anchor as its band shows it";
    e.close(o);
    app->chrome->current_tool = tools::ToolType::Mover;
    h.run_frame(*app);
  }

  // The barre dial in that band takes a click in one of its sectors there (the first band's pass,
  // where the pointer lies outside its own clip, does not cancel it first).
  const auto barres = [&] { return sidecar::from_doc(*app->annotations->doc).barres.size(); };
  const std::size_t before = barres();
  o.barre_dial = overlays::OpenBarreDial{0, {0.4f, 0.8f}, 0.6f, std::nullopt};
  h.run_frame(*app);
  const sh::Vec2 centre{full.min.x + 0.4f * full.width(), full.min.y + 0.8f * full.height()};
  h.click({centre.x + 70, centre.y});
  for (int i = 0; i < 4; ++i) h.run_frame(*app);
  EXPECT_FALSE(o.barre_dial.has_value());
  EXPECT_EQ(barres(), before + 1) << "the pick stored a barre";
  app->ticks->score_map.parts.clear();
  h.run_frame(*app);
}

}  // namespace
}  // namespace client::app
