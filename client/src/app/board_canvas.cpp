// The board's pages drawn for the frame, with their marks, layers and the page tools, in the frame
// of the page as it is shown.
#include <imgui.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/app/board.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/board_tools.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/hands_free.hpp"
#include "client/src/app/menus.hpp"
#include "client/src/app/modals_state.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/app/overlays_state.hpp"
#include "client/src/app/score_playback.hpp"
#include "client/src/app/start_step.hpp"
#include "client/src/app/ticks.hpp"
#include "client/src/audio/audio_state.hpp"
#include "client/src/audio/glow.hpp"
#include "client/src/audio/metronome_driver.hpp"
#include "client/src/audio/ruler_player.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/options_bar/toolbox_strip.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/theme/fonts.hpp"
#include "client/src/tools/selected_item.hpp"
#include "client/src/tools/view_turn.hpp"

namespace client::app::board {

void draw_canvas(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  BoardState& b = *app.board;
  b.drawn = {};
  if (!b.frame || !f.imgui()) return;
  if (b.pages.page_count() == 0 && !app.document->pdf_bytes) return;
  // Marks are shown as the access rules of the moment allow.
  const tools::AccessContext access = access_of(app);
  // Texts are measured in the fonts they are drawn with; the Mover's selection is drawn selected.
  canvas::paint::MarkupSeams seams = canvas::paint::MarkupSeams::measured_by_toolkit();
  seams.shows_markup = [access](std::string_view id, std::string_view author) {
    return tools::shows_markup(access, id, author);
  };
  if (b.tools) {
    seams.is_selected = [&selection = b.tools->selection](std::string_view map, std::string_view id) {
      return selection && selection->id == id && tools::map_of(selection->kind) == map;
    };
  }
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
  in.keys = b.keys;
  in.keyboard_taken = app.text_entry_active(f.imgui());
  in.page_tools = [&app](const canvas::paint::PagePlacement& placement, const theme::Rect& shown,
                         canvas::paint::MarksInProgress& drawing) { run_page_tools(app, placement, shown, drawing); };
  in.page_layers = [&app](canvas::paint::MarkupInput& markup) {
    overlays::page(app, markup);
    install_tool_layers(app, markup);
    ticks::install_transposition_layer(app, markup);
  };
  in.page_cursors = [&app](const canvas::paint::PagePlacement& placement, const theme::Rect& shown, ImDrawList* dl) {
    overlays::page_cursors(app, placement, shown, dl);
  };
  // With parts chosen from the score map the board shows their bands alone.
  const document_actions::ScoreMapState& score_map = app.ticks->score_map;
  const std::vector<std::uint16_t>& parts = score_map.parts;
  if (!parts.empty() && score_map.map) {
    std::vector<float> aspects;
    for (const canvas::PageSize& p : b.pages.sizes) aspects.push_back(p.width > 0 ? p.height / p.width : 0.0f);
    if (!b.part_plan || b.part_plan->parts != parts || b.part_plan->aspects != aspects ||
        b.part_plan->map_generation != score_map.map_generation) {
      auto layout = shared::score_map::layout::parts_layout(*score_map.map, parts, aspects, 0);
      auto plan = canvas::overlays::part_view::plan_from_layout(layout);
      b.part_plan =
          PartPlanCache{parts, std::move(aspects), score_map.map_generation, std::move(layout), std::move(plan)};
    }
    in.part_plan = &b.part_plan->plan;
  } else {
    b.part_plan.reset();
  }
  // The search's matches are painted while the bar holds them.
  modal_router::SearchBar* search = app.modals ? &app.modals->windows.search : nullptr;
  if (search && !search->results.empty()) {
    in.search = &search->results;
    in.search_current = search->current;
    in.search_jump = search->jump;
    in.time_s = f.time();
  }
  // While the metronome plays, the edges of the board flash on its beats.
  b.glow_drawn.reset();
  if (app.audio && app.audio->metronome && app.audio->metronome->player()) {
    audio::MetronomeDriver& m = *app.audio->metronome;
    if (auto glow = m.metronome_glow_at(m.player()->phase()); glow && glow->strength > 0) {
      const shared::metronome::Rgb rgb = shared::metronome::glow_color_for(
          app.history->config.metronome.sanitized(), theme::app_theme_name(app.history->config.theme));
      in.over_pages = [&b, glow, rgb](ImDrawList* dl, const theme::Rect& visible) {
        const audio::GlowRect edges{visible.min.x, visible.min.y, visible.max.x, visible.max.y};
        audio::paint_glow(dl, audio::glow_mesh(edges, *glow, rgb));
        b.glow_drawn = glow;
      };
    }
  }
  // A comment the activity page opened the score at: once its page is laid out it becomes the
  // current page and its pin is centred.
  if (app.start && app.start->reveal_comment && app.start->reveal_comment->first < b.pages.page_count()) {
    const auto [page, pin] = *app.start->reveal_comment;
    app.start->reveal_comment.reset();
    b.canvas.current_page = page;
    b.canvas.reveal = std::pair{std::size_t{page}, canvas::NormRect{pin[0], pin[1], pin[0], pin[1]}};
  }
  // A presenter's framing that waits holds off the other follows; a playing score's bar is
  // followed unless the user drags on the board.
  if (const auto& framing = overlays::state(app).room_view.presenter_viewport) in.presenter_page = framing->page;
  in.score_follow = score_playback::board_follow(app);
  in.pointer_dragging = ImGui::IsMouseDragging(ImGuiMouseButton_Left) || ImGui::IsMouseDragging(ImGuiMouseButton_Right);
  // The newest gesture of the camera eases the board to its target.
  const double now_s = f.time();
  if (app.bars) in.steer = [&app, now_s](std::span<const float> tops, float visible_top, float offset, float viewport_height,
                           float content_height) {
    return hands_free::steer(app, now_s, tops, visible_top, offset, viewport_height, content_height);
  };
  // The page tools and inputs read and write marks in the frame of the page as it is shown.
  const tools::view_frame::TurnScope view_turn(canvas::Rotation::from_degrees(b.crop.rotation_degrees));
  const std::optional<float> clearance_before = b.canvas.clearance;
  b.drawn = canvas::render_board(f.imgui(), b.canvas, in);
  if (b.drawn.key_scrolled) f.request_repaint();
  if (app.bars && hands_free::of(app).scroll().active) f.request_repaint();
  // The presenter's viewfinder box brightens with the board's speed and fades once it rests.
  if (app.bars && !b.drawn.page_rects.empty()) {
    const theme::Vec2 at = canvas::board_position(b.canvas.viewport.value_or(theme::Rect{}).min, b.drawn.page_rects);
    hands_free::of(app).viewfinder().update(now_s, at.x, at.y);
  }
  // The spinner turns until the first pages arrive.
  if (b.drawn.placeholder) f.request_repaint_after(std::chrono::milliseconds(33));
  if (search && b.drawn.search_jumped) {
    search->jump = false;
    f.request_repaint();
  }
  // The current match pulses while it is on screen.
  if (b.drawn.current_match) f.request_repaint_after(std::chrono::milliseconds(33));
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
