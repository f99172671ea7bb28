#include "client/src/canvas/board_draw.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>

#include "client/src/canvas/page_body.hpp"
#include "client/src/canvas/paint/draw_page.hpp"

namespace client::canvas {

namespace {

ImVec2 im(Vec2 v) { return {v.x, v.y}; }
ImU32 im_color(theme::Color32 c) { return IM_COL32(c.r, c.g, c.b, c.a); }


}  // namespace

BoardDrawn render_board(ImGuiContext* imgui, BoardDrawState& state, const BoardDrawInput& in) {
  BoardDrawn drawn;
  if (imgui == nullptr || in.load == nullptr) return drawn;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(imgui);

  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const float inset = std::clamp(in.top_inset, 0.0f, vp->WorkSize.y);
  ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x, vp->WorkPos.y + inset));
  ImGui::SetNextWindowSize(ImVec2(vp->WorkSize.x, vp->WorkSize.y - inset));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, im_color(in.canvas_color));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                 ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_AlwaysVerticalScrollbar;
  // A change of zoom keeps the current page where it stands.
  if (state.laid_out_zoom && *state.laid_out_zoom != in.zoom && !state.scroll_request)
    state.scroll_request = state.current_page;
  state.laid_out_zoom = in.zoom;

  const bool open = ImGui::Begin("##board", nullptr, flags);
  // The board lies under every bar and window of the chrome.
  ImGui::BringWindowToDisplayBack(ImGui::GetCurrentWindow());
  if (open) {
    // The window has no padding: its visible area starts at its corner and is as large as the
    // room left from the (scrolled) cursor at the start.
    const ImVec2 win_min = ImGui::GetWindowPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const Rect visible{{win_min.x, win_min.y}, {win_min.x + avail.x, win_min.y + avail.y}};
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const PageLoad& load = *in.load;

    BoardLayoutInput layout_in;
    layout_in.page_sizes = load.sizes;
    layout_in.page_count = load.page_count();
    layout_in.crop = in.crop;
    layout_in.zoom = in.zoom;
    layout_in.view = in.view;
    layout_in.content_origin = {origin.x, origin.y};
    layout_in.visible_width = visible.width();
    const BoardLayout layout = layout_board(layout_in);
    drawn.page_rects = layout.page_rects;

    BoardFrameInput frame_in;
    frame_in.page_rects = layout.page_rects;
    frame_in.visible = visible;
    frame_in.current = state.current_page;
    frame_in.scroll_request = state.scroll_request;
    frame_in.memory = state.settle;
    const BoardFrameOutcome outcome = settle_board_frame(frame_in);
    drawn.visible_pages = outcome.visible_pages;

    ImDrawList* dl = ImGui::GetWindowDrawList();
    paint::PagePaint page_paint;
    for (std::size_t page : outcome.visible_pages) {
      if (page >= load.textures.size()) continue;
      const Rect& r = layout.page_rects[page];
      const PageTexture& tex = load.textures[page];
      // The kept part of the page image, turned with the view: each corner of the page on screen
      // takes the texture point the crop's turn brings there.
      const PageQuad q = page_quad(r, in.crop);
      const auto& v = q.vertices;
      dl->AddImageQuad((ImTextureID)(std::intptr_t)tex.handle, im(v[0].pos), im(v[1].pos), im(v[2].pos), im(v[3].pos),
                       im(v[0].uv), im(v[1].uv), im(v[2].uv), im(v[3].uv));
      if (in.doc == nullptr || in.seams == nullptr) continue;
      const std::optional<PageSize> size = reported_size(load.sizes, page);
      const Rect full = full_page_rect(r, in.crop);
      paint::MarkupInput markup;
      markup.placement.page_index = static_cast<std::uint16_t>(page);
      markup.placement.page_rect = full;
      markup.placement.visible = visible;
      markup.placement.scale = size && size->width > 0 ? full.width() / size->width : in.zoom;
      markup.turn = Rotation::from_degrees(in.crop.rotation_degrees);
      markup.doc = in.doc;
      markup.seams = *in.seams;
      markup.pixels_per_point = in.pixels_per_point;
      if (in.page_tools) in.page_tools(markup.placement, r, markup.drawing);
      if (in.page_layers) in.page_layers(markup);
      paint::paint_page_markups(markup, page_paint);
      drawn.marks_shapes += page_paint.shapes.size();
      paint::draw_page_paint(dl, page_paint);
      if (in.page_cursors) in.page_cursors(markup.placement, r, dl);
    }
    // The content's size gives the window its scroll range.
    ImGui::Dummy(ImVec2(std::max(layout.content_size.x, 1.0f), std::max(layout.content_size.y, 1.0f)));
    const float by = outcome.scroll_by + state.pending_scroll * visible.height();
    state.pending_scroll = 0;
    if (by != 0) ImGui::SetScrollY(ImGui::GetScrollY() + by);
    state.scroll_request = outcome.scroll_request;
    state.settle = outcome.memory;
    state.current_page = outcome.current;
    state.viewport = visible;
    load.current_page->store(static_cast<std::uint32_t>(outcome.current));
  }
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);
  ImGui::SetCurrentContext(previous);
  return drawn;
}

}  // namespace client::canvas
