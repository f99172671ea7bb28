// The board's pages drawn for the frame, with their marks, layers and the page tools, in the frame
// of the page as it is shown.
#include <imgui.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/app/board.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/board_tools.hpp"
#include "client/src/app/menus.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/app/ticks.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/options_bar/toolbox_strip.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/theme/fonts.hpp"
#include "client/src/tools/view_turn.hpp"

namespace client::app::board {

void draw_canvas(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  BoardState& b = *app.board;
  b.drawn = {};
  if (!b.frame || !f.imgui()) return;
  if (b.pages.page_count() == 0 && !app.document->pdf_bytes) return;
  // Marks are shown as the access rules of the moment allow.
  const tools::AccessContext access = access_of(app);
  canvas::paint::MarkupSeams seams = canvas::paint::MarkupSeams::stand_in();
  seams.shows_markup = [access](std::string_view id, std::string_view author) {
    return tools::shows_markup(access, id, author);
  };
  canvas::BoardDrawInput in;
  in.load = &b.pages;
  in.view = b.view;
  in.crop = b.crop;
  in.zoom = app.document->zoom_factor;
  in.doc = app.annotations->doc.get();
  in.seams = &seams;
  in.canvas_color = theme::tokens_for(app.history->config.theme).inset;
  // The toolbox strip runs across the top outside full screen; the board starts below it.
  in.top_inset = f.fullscreen() ? 0 : options_bar::kStripHeight;
  in.viewfinder_pad = overlays::viewfinder_pad(app);
  // The floating bars over the board's top keep the first page clear of them.
  canvas::ClearanceInput clearance;
  clearance.read_only = std::holds_alternative<mode::Room>(app.mode) && sync::read_only(*app.room);
  clearance.scrubbing_timeline = ticks::timeline_locked(app);
  clearance.tool_settings_shown = app.history->config.show_tool_settings;
  clearance.full_screen = f.fullscreen();
  clearance.tip_bar_open = menus::tip_bar_open_here(app);
  in.top_clearance = canvas::top_clearance(clearance);
  in.page_tools = [&app](const canvas::paint::PagePlacement& placement, const theme::Rect& shown,
                         canvas::paint::MarksInProgress& drawing) { run_page_tools(app, placement, shown, drawing); };
  in.page_layers = [&app](canvas::paint::MarkupInput& markup) {
    overlays::page(app, markup);
    install_tool_layers(app, markup);
  };
  in.page_cursors = [&app](const canvas::paint::PagePlacement& placement, const theme::Rect& shown, ImDrawList* dl) {
    overlays::page_cursors(app, placement, shown, dl);
  };
  // With parts chosen from the score map the board shows their bands alone.
  const std::vector<std::uint16_t>& parts = app.ticks->score_map.parts;
  std::optional<std::string> map_json;
  if (!parts.empty() && app.annotations->doc) map_json = document_actions::stored_json(*app.annotations->doc);
  if (map_json) {
    if (!b.part_plan || b.part_plan->parts != parts || b.part_plan->map_json != *map_json) {
      canvas::overlays::part_view::Plan plan = canvas::overlays::part_view::plan_from_score_map(*map_json, parts)
                                                   .value_or(canvas::overlays::part_view::Plan{});
      b.part_plan = PartPlanCache{parts, std::move(*map_json), std::move(plan)};
    }
    in.part_plan = &b.part_plan->plan;
  } else {
    b.part_plan.reset();
  }
  // The page tools and inputs read and write marks in the frame of the page as it is shown.
  const tools::view_frame::TurnScope view_turn(canvas::Rotation::from_degrees(b.crop.rotation_degrees));
  const std::optional<float> clearance_before = b.canvas.clearance;
  b.drawn = canvas::render_board(f.imgui(), b.canvas, in);
  // A bar shown or hidden moved the content under the pages, not the pages: the chrome does not
  // take the next two positions of the board for scrolling, and the frame is drawn again settled.
  if (clearance_before && std::abs(*clearance_before - in.top_clearance) > 0.5f) {
    if (app.chrome) app.chrome->motion.settle = 2;
    f.request_repaint();
  }
}

}  // namespace client::app::board

namespace client::app {

std::array<float, 4> PdfViewerApp::clear_color() const {
  if (board && board->drawn.backdrop) {
    const theme::Color32 c = *board->drawn.backdrop;
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f};
  }
  return {9.0f / 255.0f, 9.0f / 255.0f, 9.0f / 255.0f, 180.0f / 255.0f};
}

}  // namespace client::app
