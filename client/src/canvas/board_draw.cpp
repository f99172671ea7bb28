#include "client/src/canvas/board_draw.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <map>
#include <cmath>
#include <cstdint>

#include "client/src/canvas/audition_follow/audition_follow.hpp"
#include "client/src/canvas/page_body.hpp"
#include "client/src/canvas/paint/draw_page.hpp"
#include "client/src/canvas/paint/record_painters.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/wood.hpp"

namespace client::canvas {

void paint_page(ImDrawList* area, const PageTexture& texture, const Rect& screen, const geometry::NormRect& crop,
                int quarter_turns, theme::Color32 tint) {
  const geometry::DocumentCrop turned{crop.left, crop.top, crop.right, crop.bottom,
                                      static_cast<std::uint16_t>(90 * (quarter_turns & 3))};
  PageQuad q = page_quad(screen, turned);
  q.tint = tint;
  const auto& v = q.vertices;
  const auto at = [&](std::size_t i) { return ImVec2(v[i].pos.x, v[i].pos.y); };
  const ImU32 colour = theme::to_toolkit(q.tint);
  if (texture.handle == 0) {
    // A page the store could make no texture for is drawn white from the glyph atlas's white texel.
    const ImVec2 white = ImGui::GetDrawListSharedData()->TexUvWhitePixel;
    area->PrimReserve(6, 4);
    area->PrimQuadUV(at(0), at(1), at(2), at(3), white, white, white, white, colour);
    return;
  }
  const auto uv = [&](std::size_t i) { return ImVec2(v[i].uv.x, v[i].uv.y); };
  area->AddImageQuad((ImTextureID)(std::intptr_t)texture.handle, at(0), at(1), at(2), at(3), uv(0), uv(1), uv(2), uv(3),
                     colour);
}

namespace {

void ask_scroll(BoardDrawState& state, const BoardDrawInput& in, std::size_t page) {
  if (in.ask_scroll) in.ask_scroll(page);
  else state.scroll_request = page;
}

// The clearance settled by the application's call when one is given, else here; the scroll to
// add for it.
float settle_clearance(const BoardDrawInput& in, float clearance, float offset, float content_height,
                       float view_height, BoardDrawn& drawn) {
  BoardScroll scroll{offset, content_height, view_height, false};
  if (in.settle_clearance)
    in.settle_clearance(clearance, scroll);
  else
    settle_top_clearance(ImGui::GetCurrentContext(), clearance, scroll);
  if (!scroll.moved) return 0;
  drawn.clearance_changed = true;
  return scroll.offset - offset;
}

ImVec2 im(Vec2 v) { return {v.x, v.y}; }
ImU32 im_color(theme::Color32 c) { return theme::to_toolkit(c); }

// The part of a page image a crop keeps, turned with the view, into a rectangle of the screen:
// each corner of the rectangle takes the texture point the crop's turn brings there.
// A page drawn texel on pixel is copied; `copy`: also where that takes a pixel program of its own.
void draw_page_image(ImDrawList* dl, const PageTexture& tex, const Rect& r,
                                               const geometry::DocumentCrop& crop, bool copy) {
  const float ppp = ImGui::GetIO().DisplayFramebufferScale.y;
  const Rect shown = pixel_aligned(r, ppp, tex.width, tex.height);
  const geometry::NormRect kept{crop.left, crop.top, crop.right, crop.bottom};
  const int quarter_turns = geometry::Rotation::from_degrees(crop.rotation_degrees).quarter_turns;
  if (tex.placeholder) {
    paint_page(dl, tex, shown, kept, quarter_turns, theme::rgb(255, 255, 255));
    return;
  }
  const bool copied = texel_on_pixel(shown, ppp, tex.width, tex.height, crop);
  if (copied) dl->AddCallback(page_copy_callback(), copy ? nullptr : kPageCopyWithoutProgram);
  paint_page(dl, tex, shown, kept, quarter_turns, theme::rgb(255, 255, 255));
  if (copied) dl->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
}

// The search matches of one page, in the canonical frame of the page.
std::vector<std::vector<geometry::NormRect>> matches_on(const BoardDrawInput& in, std::size_t page,
                                              std::optional<std::size_t>& current) {
  std::vector<std::vector<geometry::NormRect>> out;
  current.reset();
  if (in.search == nullptr) return out;
  for (std::size_t m = 0; m < in.search->size(); ++m) {
    if ((*in.search)[m].page != page) continue;
    if (m == in.search_current) current = out.size();
    out.push_back((*in.search)[m].rects);
  }
  return out;
}

// The search highlights of one page over its image; the current match's rectangle when it is
// on this page.
std::optional<Rect> paint_search(ImDrawList* dl, const BoardDrawInput& in, std::size_t page, const Rect& full,
                                 BoardDrawn& drawn) {
  std::optional<std::size_t> current;
  const auto matches = matches_on(in, page, current);
  if (matches.empty()) return std::nullopt;
  const SearchHighlights lit =
      search_highlights(matches, current, geometry::Rotation::from_degrees(in.crop.rotation_degrees), full, in.time_s);
  theme::paint(dl, lit.shapes);
  for (const auto& shape : lit.shapes)
    if (const auto* r = std::get_if<theme::RectShape>(&shape)) drawn.match_rects.push_back(r->rect);
  if (lit.current) drawn.current_match = lit.current;
  return lit.current;
}

// The current match's last rectangle on `page`, where it stands on the screen, without painting.
std::optional<Rect> current_match_on(const BoardDrawInput& in, std::size_t page, const Rect& full) {
  if (in.search == nullptr || in.search_current >= in.search->size() || (*in.search)[in.search_current].page != page)
    return std::nullopt;
  std::optional<std::size_t> current;
  const auto matches = matches_on(in, page, current);
  return search_highlights(matches, current, geometry::Rotation::from_degrees(in.crop.rotation_degrees), full,
                           in.time_s)
      .current;
}

// While the search asks for it, the board scrolls so that the current match's rectangle on the
// page stands in the middle of the view, wherever the page stands; the search's request is then
// done. While a page asked for is on its way the match waits for it: centred in the meantime, it
// would be left at once for that page, and the match stepped to would not show. A band of the part
// view shows a piece of its page: it is centred on the match only where the match's middle lies
// in it, as another part of the page stands elsewhere in the strip, or nowhere.
void centre_current_match(BoardPageArea& area, const BoardPageItem& item, const std::optional<Rect>& current) {
  if (!current || !area.input->search_jump || area.centre_on == nullptr || area.request_pending ||
      area.drawn->search_jumped)
    return;
  if (item.band && !item.shown.contains(current->center())) return;
  *area.centre_on = current;
  area.drawn->search_jumped = true;
}

// Whether the toolkit's active item is whole page `page`'s area (a drag begun on it holds).
bool holds_drag(std::size_t page) {
  if (ImGui::GetActiveID() == 0) return false;
  return ImGui::GetActiveID() == ImGui::GetID(page_interaction_id(page, std::nullopt).c_str());
}

// What the painting, the tools and the editors of one page or band are handed: where it stands
// and how it is turned, and the document its marks are read from.
paint::MarkupInput page_markup(const BoardDrawInput& in, const BoardPageItem& item, const Rect& visible) {
  const std::optional<geometry::PageSize> size = reported_size(in.load->sizes, item.page);
  paint::MarkupInput markup;
  markup.placement.page_index = static_cast<std::uint16_t>(item.page);
  markup.placement.page_rect = item.full;
  markup.placement.visible = visible;
  markup.placement.scale = page_scale(item.full.width(), size ? displayed_page_width(*size, in.crop) : 0.0f);
  markup.placement.bands = item.bands;
  markup.placement.band = item.band_of_page;
  markup.placement.band_index = item.band;
  markup.turn = geometry::Rotation::from_degrees(in.crop.rotation_degrees);
  markup.doc = in.doc;
  markup.seams = *in.seams;
  markup.pixels_per_point = in.pixels_per_point;
  return markup;
}

// Whether `r` meets the painter's clip area: outside it nothing drawn would show.
bool meets_clip(const ImDrawList* dl, const Rect& r) {
  const ImVec2 lo = dl->GetClipRectMin(), hi = dl->GetClipRectMax();
  return !(r.max.x < lo.x || r.min.x > hi.x || r.max.y < lo.y || r.min.y > hi.y);
}

// The rhythm editor's anchor in the board window's memory: its four edges and the frame they were
// painted in, which makes it this frame's alone.
enum AnchorField { kAnchorLeft, kAnchorTop, kAnchorRight, kAnchorBottom, kAnchorFrame };
ImGuiID anchor_key(AnchorField f) {
  static constexpr const char* kNames[] = {"rhythm anchor left", "rhythm anchor top", "rhythm anchor right",
                                           "rhythm anchor bottom", "rhythm anchor frame"};
  return ImHashStr(kNames[f]);
}

void keep_rhythm_anchor(const Rect& r) {
  ImGuiWindow* board = ImGui::FindWindowByName(kBoardWindow);
  if (!board) return;
  ImGuiStorage& kept = board->StateStorage;
  kept.SetFloat(anchor_key(kAnchorLeft), r.min.x);
  kept.SetFloat(anchor_key(kAnchorTop), r.min.y);
  kept.SetFloat(anchor_key(kAnchorRight), r.max.x);
  kept.SetFloat(anchor_key(kAnchorBottom), r.max.y);
  kept.SetInt(anchor_key(kAnchorFrame), ImGui::GetFrameCount());
}

}  // namespace

void board_page_body(BoardPageArea& area, const BoardPageItem& item, const Rect& visible) {
  const BoardDrawInput& in = *area.input;
  ImDrawList* dl = area.draw_list;
  BoardDrawn& drawn = *area.drawn;
  ++drawn.page_bodies;
  // A page or band off the board has nothing to draw (its search hits and marks would not show)
  // and the pointer is over none of it: a whole page runs its follow rules, then its in-place
  // editors run, and its body ends there. A drag begun on its area goes on, though, when the board
  // scrolls it away under it (the wheel or a pedal while a stroke is drawn): its tools still see
  // the pointer and the release.
  if (!meets(item.shown, visible) && !holds_drag(item.page)) {
    // Its current search match is centred all the same: the board goes straight to it.
    centre_current_match(area, item, current_match_on(in, item.page, item.full));
    if (!item.band && area.follows) follow_page(area, item.page, item.full, visible);
    ++drawn.bodies_off_board;
    if (in.doc != nullptr && in.seams != nullptr && in.off_board_page)
      in.off_board_page(item.page, [&] { return page_markup(in, item, visible); });
    return;
  }
  // The search's hits over the page image; the current one is centred when the search asks for it.
  centre_current_match(area, item, paint_search(dl, in, item.page, item.full, drawn));
  // A whole page then scrolls as its follow rules ask, before its area takes any input.
  if (!item.band && area.follows) follow_page(area, item.page, item.full, visible);
  if (in.doc == nullptr || in.seams == nullptr) return;
  BoardDrawState& state = *area.state;
  paint::PagePaint& page_paint = *area.page_paint;
  const std::size_t page = item.page;
  const Rect& shown = item.shown;
  const Rect& full = item.full;
  paint::MarkupInput markup = page_markup(in, item, visible);
  markup.actions = &drawn.actions;
  if (in.page_tools && in.page_tools(markup.placement, shown, area.page_rects, markup.drawing) && full.width() > 0 &&
      full.height() > 0) {
    const ImVec2 m = ImGui::GetIO().MousePos;
    drawn.pointer = PagePointer{page, Vec2{(m.x - full.min.x) / full.width(), (m.y - full.min.y) / full.height()}};
  }
  if (in.page_layers) in.page_layers(markup);
  // The marks of a page out of the painter's clip would not show: they are not painted.
  if (meets_clip(dl, shown)) {
    markup.plain_highlighter = state.plain_highlighter;
    paint::paint_page_markups(markup, page_paint);
    if (page_paint.document_changed) drawn.document_changed = true;
    if (page_paint.rhythm_anchor) keep_rhythm_anchor(*page_paint.rhythm_anchor);
    drawn.marks_shapes += page_paint.shapes.size();
    if (const auto* ink = std::get_if<theme::Shapes>(&page_paint.highlighter)) drawn.highlighter_shapes += ink->size();
    paint::draw_page_paint(dl, page_paint);
  }
  if (in.page_cursors) in.page_cursors(markup.placement, shown, dl);
}

namespace {

ImU32 rgb(uint32_t c) { return IM_COL32((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, 255); }

// While the document has no pages: a turning arc and "Opening score…" under it, centred.
void draw_placeholder(ImDrawList* dl, const Rect& visible) {
  const PlaceholderLayout at = placeholder_layout(visible);
  const Vec2 c = at.spinner.center();
  const float radius = kPlaceholderSpinnerSize * 0.5f - 2;
  const float start = static_cast<float>(std::fmod(ImGui::GetTime() * 6.0, 2 * M_PI));
  dl->PathArcTo(im(c), radius, start, start + 1.5f * static_cast<float>(M_PI), 24);
  dl->PathStroke(rgb(kPlaceholderSpinnerRgb), ImDrawFlags_None, 3.0f);
  ImFont* font = ImGui::GetFont();
  const std::string_view label = kOpeningScoreLabel;
  const ImVec2 size = font->CalcTextSizeA(kPlaceholderLabelSize, FLT_MAX, 0, label.data(), label.data() + label.size());
  dl->AddText(font, kPlaceholderLabelSize, ImVec2(std::round(c.x - size.x * 0.5f), at.label_top),
              rgb(kPlaceholderLabelRgb), label.data(), label.data() + label.size());
}

// The arrows and page keys of this frame, as a scroll of the board: moved when they bring the
// offset somewhere else within the content.
float key_scroll(const BoardDrawInput& in, float offset, float content_height, float viewport_height,
                 BoardDrawn& drawn) {
  const float delta = key_scroll_delta(in.keys, viewport_height, in.keyboard_taken);
  const std::optional<float> next = scrolled_offset(offset, delta, content_height, viewport_height);
  if (!next) return 0;
  drawn.key_scrolled = true;
  return *next - offset;
}

// Hands-free scrolling, once the keys have scrolled: the driver is handed the tops of the page
// rectangles as they will stand (in content space they stay where they are), and the scroll it
// eases to replaces the frame's. `by` is the scroll of the frame so far.
void steer_board(const BoardDrawInput& in, std::span<const Rect> page_rects, const Rect& visible,
                 float content_height, float& by, BoardDrawn& drawn) {
  if (!in.steer) return;
  std::vector<float> tops;
  tops.reserve(page_rects.size());
  for (const Rect& r : page_rects) tops.push_back(r.min.y - by);
  if (const std::optional<float> to =
          in.steer(tops, visible.min.y, ImGui::GetScrollY() + by, visible.height(), content_height)) {
    by = *to - ImGui::GetScrollY();
    drawn.steered = true;
  }
}

// A drag that starts on the board's background, beside or between the pages (not on a page, a
// scroll bar or a window over the board), scrolls the board with the pointer: how far, this frame.
Vec2 background_drag(BoardDrawState& state, std::span<const Rect> pages, const Rect& visible) {
  const ImGuiIO& io = ImGui::GetIO();
  if (!io.MouseDown[ImGuiMouseButton_Left]) {
    state.background_drag = false;
    return {};
  }
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
    const Vec2 at{io.MousePos.x, io.MousePos.y};
    state.background_drag = ImGui::IsWindowHovered() && !ImGui::IsAnyItemActive() && visible.contains(at) &&
                            std::none_of(pages.begin(), pages.end(), [&](const Rect& r) { return r.contains(at); });
    return {};
  }
  if (!state.background_drag) return {};
  return Vec2{-io.MouseDelta.x, -io.MouseDelta.y};
}

// The part view: the chosen parts' bands one under the other, centred in the visible width, each
// a piece of its page with that page's tools and marks clipped to it. A go-to-page request
// brings the first band at or after the page to the top, once.
void render_part_view(ImDrawList* dl, BoardDrawState& state, const BoardDrawInput& in, float zoom, const Rect& visible,
                      Vec2 origin, BoardDrawn& drawn) {
  namespace pv = part_view;
  const PageLoad& load = *in.load;
  const geometry::Rotation turn = geometry::Rotation::from_degrees(in.crop.rotation_degrees);
  std::vector<std::optional<pv::PageDims>> dims(load.page_count());
  for (std::size_t p = 0; p < dims.size(); ++p) {
    const std::optional<geometry::PageSize> size = reported_size(load.sizes, p);
    if (!size) continue;
    const bool quarter = turn.quarter_turns % 2 == 1;
    const float w = quarter ? size->height : size->width, h = quarter ? size->width : size->height;
    dims[p] = pv::PageDims{w, w, h};
  }
  // The page column's margins: the viewfinder's pad and the chrome's clearance above the strip,
  // the pad below it; a change of the pad scrolls the strip by as much.
  const float pad_shift = state.pad.update(in.viewfinder_pad);
  const float clearance = std::max(in.top_clearance, 0.0f);
  const BoardMargins margins = board_margins(state.pad.pad(), clearance);
  const float top = std::max(margins.top, 0.0f);
  // Each band is centred in the visible width, as every item of the page column is.
  pv::Layout layout =
      pv::layout(*in.part_plan, dims, turn, zoom, {origin.x, origin.y + top}, visible.min.x, visible.width());
  float widest = 0;
  for (const pv::DrawnBand& b : layout.bands) widest = std::max(widest, b.band.width());
  const float content_height = top + layout.height + margins.bottom;
  drawn.page_rects = layout.page_rects;
  paint::PagePaint page_paint;
  // A band is painted only where it meets the painter's clip rectangle, across as well as down:
  // a narrow page's band centred while the strip is scrolled sideways for a wider one may lie
  // wholly beside the board.
  const Rect painter_clip{{dl->GetClipRectMin().x, dl->GetClipRectMin().y},
                          {dl->GetClipRectMax().x, dl->GetClipRectMax().y}};
  auto on_screen = [&](const Rect& band, std::size_t page) {
    return !(band.max.y < painter_clip.min.y || band.min.y > painter_clip.max.y || band.max.x < painter_clip.min.x ||
             band.min.x > painter_clip.max.x || page >= load.textures.size());
  };
  auto clip_of = [&](const pv::DrawnBand& b) {
    return Rect{{std::max(b.band.min.x, visible.min.x), std::max(b.band.min.y, visible.min.y)},
                {std::min(b.band.max.x, visible.max.x), std::min(b.band.max.y, visible.max.y)}};
  };
  // Each page's bands painted this frame, so that its editors stand in one of them.
  std::map<std::size_t, std::vector<paint::PagePlacement::Band>> page_bands;
  for (const pv::DrawnBand& b : layout.bands)
    if (on_screen(b.band, b.page)) page_bands[b.page].push_back({b.full_page, clip_of(b)});
  auto paint_band = [&](const Rect& band, std::size_t page, const geometry::NormRect& c) {
    if (std::find(drawn.visible_pages.begin(), drawn.visible_pages.end(), page) == drawn.visible_pages.end())
      drawn.visible_pages.push_back(page);
    paint_page(dl, load.textures[page], band, c, turn.quarter_turns, theme::rgb(255, 255, 255));
  };
  // A band's leading crop is painted just before it.
  std::size_t next_lead = 0;
  std::map<std::size_t, std::size_t> painted;
  std::optional<Rect> centre_on;
  BoardPageArea area{dl, &state, &in, layout.page_rects, &page_paint, &drawn, state.scroll_request.has_value(),
                     &centre_on};
  for (std::size_t i = 0; i < layout.bands.size(); ++i) {
    const pv::DrawnBand& b = layout.bands[i];
    for (; next_lead < layout.leads.size() && layout.leads[next_lead].band.min.y < b.band.min.y; ++next_lead) {
      const pv::DrawnLead& l = layout.leads[next_lead];
      if (on_screen(l.band, l.page)) paint_band(l.band, l.page, l.crop);
    }
    // Every band laid out has its body run; one off the board ends it at once, unless a drag
    // begun on it goes on while the strip scrolls it away.
    if (b.page >= load.textures.size()) continue;
    const bool shown = on_screen(b.band, b.page);
    if (shown) paint_band(b.band, b.page, layout.sources[i].crop);
    const Rect clip = clip_of(b);
    dl->PushClipRect(im(clip.min), im(clip.max), true);
    BoardPageItem item{b.page, layout.sources[i].index, b.band, b.full_page, page_bands[b.page],
                       shown ? painted[b.page]++ : 0};
    if (in.page_body)
      in.page_body(area, item, clip);
    else
      board_page_body(area, item, clip);
    dl->PopClipRect();
  }
  ImGui::Dummy(ImVec2(std::max(widest, 1.0f), std::max(content_height, 1.0f)));
  std::vector<Rect> band_rects;
  for (const pv::DrawnBand& b : layout.bands) band_rects.push_back(b.band);
  for (const pv::DrawnLead& l : layout.leads) band_rects.push_back(l.band);
  const Vec2 dragged = background_drag(state, band_rects, visible);
  float across = dragged.x + state.pending_scroll_x;
  state.pending_scroll_x = 0;
  float by = state.pending_scroll * visible.height() + pad_shift + dragged.y;
  state.pending_scroll = 0;
  // A bar shown or hidden moves the strip by as much, so the bands do not jump.
  by += settle_clearance(in, clearance, ImGui::GetScrollY(), content_height, visible.height(), drawn);
  by += key_scroll(in, ImGui::GetScrollY() + by, content_height, visible.height(), drawn);
  // The band that shows the current match was centred on it; a match no band shows (it lies in a
  // part not chosen) takes the strip to its page's first band.
  if (!centre_on && !area.request_pending && in.search_jump && in.search != nullptr && in.search_current < in.search->size()) {
    ask_scroll(state, in, (*in.search)[in.search_current].page);
    drawn.search_jumped = true;
  }
  if (state.scroll_request) {
    if (auto d = pv::scroll_to_page(layout, *state.scroll_request, visible.min.y + clearance)) by += *d;
    state.scroll_request.reset();
    state.settle.reset();
  } else if (in.presenter_band) {
    // The presenter's framing, in a frame that moves to no page: the band it names is brought to
    // the middle of the board as this frame lays the bands out, at the zoom fitted to its span.
    if (const std::optional<std::size_t> target = in.presenter_band())
      for (std::size_t i = 0; i < layout.bands.size(); ++i)
        if (layout.sources[i].index == *target) {
          centre_on = layout.bands[i].band;
          break;
        }
  }
  if (centre_on) {
    by += centre_on->center().y - visible.center().y;
    across += centre_on->center().x - visible.center().x;
  }
  // Hands-free scrolling over the pages' rectangles, each the union of its bands.
  steer_board(in, layout.page_rects, visible, content_height, by, drawn);
  if (across != 0) ImGui::SetScrollX(ImGui::GetScrollX() + across);
  if (by != 0) ImGui::SetScrollY(ImGui::GetScrollY() + by);
  if (const pv::DrawnBand* centre = pv::band_nearest(layout.bands, visible.center().y)) state.current_page = centre->page;
  drawn.part_view = true;
  drawn.bands = std::move(layout.bands);
  drawn.band_plan.clear();
  for (const pv::BandSource& source : layout.sources) drawn.band_plan.push_back(source.index);
}

// The audition's passage, tapped note or room dial on page p, once: what to scroll to when it lies
// outside the visible area. While the user drags nothing is stored, so the follow happens once
// the drag ends.
std::optional<Rect> follow_audition(BoardDrawState& state, const BoardDrawInput& in, std::size_t p,
                                    geometry::Rotation turn, const Rect& full, const Rect& visible) {
  const auto& af = in.audition_follow;
  if (!af || af->page != p || state.audition_follow_key == af->key || in.pointer_dragging) return std::nullopt;
  state.audition_follow_key = af->key;
  return follow_target(view_rect_on_screen(af->rect, turn, full), visible, false);
}

}  // namespace

void follow_page(BoardPageArea& area, std::size_t page, const Rect& full, const Rect& visible) {
  BoardDrawState& state = *area.state;
  const BoardDrawInput& in = *area.input;
  BoardDrawn& drawn = *area.drawn;
  PageScrollInput rule_in;
  rule_in.page = page;
  rule_in.scroll_request = area.scroll_request;
  if (state.reveal) rule_in.reveal_request = state.reveal->first;
  rule_in.presenter_viewport = in.presenter_page;
  const geometry::Rotation turn = geometry::Rotation::from_degrees(in.crop.rotation_degrees);
  switch (page_scroll_rule(rule_in)) {
    case PageScroll::Reveal:
      if (area.centre_on) *area.centre_on = view_rect_on_screen(state.reveal->second, turn, full);
      state.revealed_page = page;
      state.reveal.reset();
      drawn.revealed = true;
      return;
    case PageScroll::Presenter:
      if (in.presenter_follow) in.presenter_follow(page, full, visible);
      return;
    case PageScroll::Follow:
      break;
    default:
      return;
  }
  if (const std::optional<Rect> target = follow_audition(state, in, page, turn, full, visible)) {
    if (area.centre_on) *area.centre_on = target;
    drawn.audition_followed = true;
  }
  // Then the playing score's bar, in the same frame.
  if (in.score_follow && in.score_follow->page == page && state.score_follow_key != in.score_follow->key &&
      !in.pointer_dragging) {
    const Rect bar = view_rect_on_screen(playback_follow_rect(in.score_follow->bar), turn, full);
    if (const std::optional<Rect> target = follow_target(bar, visible, false)) {
      if (area.centre_on) *area.centre_on = target;
      drawn.score_followed = true;
    }
    state.score_follow_key = in.score_follow->key;
  }
}

namespace {

ImGuiID clearance_key() { return ImHashStr("board top clearance"); }

}  // namespace

bool settle_top_clearance(ImGuiContext* gui, float clearance, BoardScroll& scroll) {
  if (gui == nullptr) return false;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(gui);
  bool changed = false;
  if (ImGuiWindow* board = ImGui::FindWindowByName(kBoardWindow)) {
    const float stored = board->StateStorage.GetFloat(clearance_key(), NAN);
    // The board's first frame has nothing on screen to keep still: the first page starts below
    // the bars.
    const std::optional<float> old = std::isnan(stored) ? std::nullopt : std::optional<float>(stored);
    if (const std::optional<float> shifted =
            old ? clearance_shift(old, clearance, scroll.offset, scroll.content_height, scroll.viewport_height)
                : std::nullopt) {
      scroll.offset = *shifted;
      scroll.moved = true;
      changed = true;
    }
    // A change of half a point or less is no change: the clearance kept stays the one the pages
    // were last shifted for.
    if (!old || changed) board->StateStorage.SetFloat(clearance_key(), clearance);
  }
  ImGui::SetCurrentContext(previous);
  return changed;
}

std::optional<float> last_top_clearance(ImGuiContext* gui) {
  if (gui == nullptr) return std::nullopt;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(gui);
  std::optional<float> out;
  if (ImGuiWindow* board = ImGui::FindWindowByName(kBoardWindow))
    if (const float stored = board->StateStorage.GetFloat(clearance_key(), NAN); !std::isnan(stored)) out = stored;
  ImGui::SetCurrentContext(previous);
  return out;
}

void render_board_page(BoardPageArea& area, std::size_t page, const Rect& visible) {
  const BoardDrawInput& in = *area.input;
  const PageLoad& load = *in.load;
  if (page >= area.page_rects.size()) return;
  const Rect& r = area.page_rects[page];
  const Rect full = full_page_rect(r, in.crop);
  if (page >= load.textures.size()) {
    if (area.follows) follow_page(area, page, full, visible);
    return;
  }
  ImDrawList* dl = area.draw_list;
  // Only a page that meets the painter's clip area has its image drawn.
  if (meets_clip(dl, r)) draw_page_image(dl, load.textures[page], r, in.crop, in.copy_pages);
  const BoardPageItem item{page, std::nullopt, r, full, {}};
  if (in.page_body)
    in.page_body(area, item, visible);
  else
    board_page_body(area, item, visible);
}

void reset_board_draw(BoardDrawState& state) {
  const bool plain_highlighter = state.plain_highlighter;
  state = BoardDrawState{};
  state.plain_highlighter = plain_highlighter;
}

std::optional<Rect> rhythm_anchor(ImGuiContext* gui) {
  if (gui == nullptr) return std::nullopt;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(gui);
  std::optional<Rect> out;
  if (ImGuiWindow* board = ImGui::FindWindowByName(kBoardWindow)) {
    const ImGuiStorage& kept = board->StateStorage;
    if (kept.GetInt(anchor_key(kAnchorFrame), -1) == ImGui::GetFrameCount())
      out = Rect{{kept.GetFloat(anchor_key(kAnchorLeft)), kept.GetFloat(anchor_key(kAnchorTop))},
                 {kept.GetFloat(anchor_key(kAnchorRight)), kept.GetFloat(anchor_key(kAnchorBottom))}};
  }
  ImGui::SetCurrentContext(previous);
  return out;
}

BoardDrawn render_board(ImGuiContext* imgui, BoardDrawState& state, const BoardDrawInput& in) {
  BoardDrawn drawn;
  state.revealed_page.reset();
  if (imgui == nullptr || in.load == nullptr) return drawn;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(imgui);
  if (const float ppp = ImGui::GetIO().DisplayFramebufferScale.y; ppp > 0) drawn.pixels_per_point = ppp;

  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const Rect panel = in.panel.value_or(Rect{{vp->WorkPos.x, vp->WorkPos.y},
                                            {vp->WorkPos.x + vp->WorkSize.x, vp->WorkPos.y + vp->WorkSize.y}});
  ImGui::SetNextWindowPos(im(panel.min));
  ImGui::SetNextWindowSize(ImVec2(std::max(panel.width(), 0.0f), std::max(panel.height(), 0.0f)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, im_color(in.canvas_color));
  // Its scroll bars show only while the pages are larger than the board, down and across. The
  // keyboard's traversal between windows (Control+Tab) passes it by: its keys are the pedal's.
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                           ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                           ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_HorizontalScrollbar |
                           ImGuiWindowFlags_NoNavFocus;
  // A page asked for, on pages laid out as the last frame had them, is scrolled to as this frame
  // begins: the frame of the key shows the page, not the view it leaves (the scroll the window
  // is given while it is drawn takes effect a frame later). The frame's own settling below
  // corrects what a changed layout moved.
  if (state.scroll_request && !in.part_plan && state.tops_zoom == in.zoom &&
      *state.scroll_request < state.content_tops.size() && state.content_tops.size() == in.load->page_count())
    if (ImGuiWindow* board = ImGui::FindWindowByName(kBoardWindow)) {
      board->ScrollTarget.y = std::max(state.content_tops[*state.scroll_request] - state.tops_clearance, 0.0f);
      board->ScrollTargetCenterRatio.y = 0;
      board->ScrollTargetEdgeSnapDist.y = 0;
    }

  const bool open = ImGui::Begin(kBoardWindow, nullptr, flags);
  // The board lies under every bar and window of the chrome.
  ImGui::BringWindowToDisplayBack(ImGui::GetCurrentWindow());
  if (open) {
    // The window has no padding: its visible area starts at its corner and is as large as the
    // room left from the (scrolled) cursor at the start.
    const ImVec2 win_min = ImGui::GetWindowPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const Rect visible{{win_min.x, win_min.y}, {win_min.x + avail.x, win_min.y + avail.y}};
    // A follower's zoom is fitted to the board as it is in this frame, before the pages are laid
    // out at it. The fit is made only while a presenter's framing waits, and that framing places
    // the board: the page body scrolls to its point at the new zoom in this same frame.
    float zoom = in.zoom;
    if (in.fit_zoom)
      if (const std::optional<float> fitted = in.fit_zoom(visible); fitted && *fitted != zoom) zoom = *fitted;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const PageLoad& load = *in.load;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // In Spruce the board behind the pages is light wood.
    theme::wood_panel(dl, visible, theme::Margin{}, theme::GrainOptions{1.4f, false, false, false});
    if (load.page_count() == 0) {
      draw_placeholder(dl, visible);
      drawn.placeholder = true;
      state.viewport = visible;
    } else if (in.part_plan) {
      render_part_view(dl, state, in, zoom, visible, {origin.x, origin.y}, drawn);
      state.viewport = visible;
      ImGui::End();
      ImGui::PopStyleColor();
      ImGui::PopStyleVar(3);
      ImGui::SetCurrentContext(previous);
      return drawn;
    } else {
      BoardLayoutInput layout_in;
      layout_in.page_sizes = load.sizes;
      layout_in.page_count = load.page_count();
      layout_in.crop = in.crop;
      layout_in.zoom = zoom;
      layout_in.view = in.view;
      layout_in.content_origin = {origin.x, origin.y};
      layout_in.visible_width = visible.width();
      // A change of the pad scrolls the content by as much, so the pages stay where they are.
      const float pad_shift = state.pad.update(in.viewfinder_pad);
      const BoardMargins margins = board_margins(state.pad.pad(), std::max(in.top_clearance, 0.0f));
      layout_in.top_margin = margins.top;
      layout_in.bottom_margin = margins.bottom;
      const BoardLayout layout = layout_board(layout_in);
      drawn.page_rects = layout.page_rects;
      state.content_tops.resize(layout.page_rects.size());
      for (std::size_t p = 0; p < layout.page_rects.size(); ++p)
        state.content_tops[p] = layout.page_rects[p].min.y - origin.y;
      state.tops_zoom = zoom;
      state.tops_clearance = std::max(in.top_clearance, 0.0f);

      BoardFrameInput frame_in;
      frame_in.page_rects = layout.page_rects;
      frame_in.visible = visible;
      frame_in.current = state.current_page;
      frame_in.scroll_request = state.scroll_request;
      frame_in.memory = state.settle;
      frame_in.top_clearance = in.top_clearance;
      BoardFrameOutcome outcome = settle_board_frame(frame_in);
      drawn.visible_pages = outcome.visible_pages;
      drawn.best_visible = outcome.best.page;

      std::optional<Rect> centre_on;
      paint::PagePaint page_paint;
      // Every page laid out, in page order: its image where it meets the clip area, then its
      // body (which, for a page off the board, runs its follow rules and stops).
      BoardPageArea area{dl, &state, &in, layout.page_rects, &page_paint, &drawn,
                         outcome.scroll_request.has_value(), &centre_on, frame_in.scroll_request, true};
      for (std::size_t page = 0; page < layout.page_rects.size(); ++page) {
        if (in.render_page)
          in.render_page(area, page, visible);
        else
          render_board_page(area, page, visible);
      }
      // The content's size gives the window its scroll range.
      ImGui::Dummy(ImVec2(std::max(layout.content_size.x, 1.0f), std::max(layout.content_size.y, 1.0f)));
      const Vec2 dragged = background_drag(state, layout.page_rects, visible);
      float by = outcome.scroll_by + state.pending_scroll * visible.height() + pad_shift + dragged.y;
      float across = dragged.x + state.pending_scroll_x;
      state.pending_scroll_x = 0;
      if (centre_on) {
        by += centre_on->center().y - visible.center().y;
        across += centre_on->center().x - visible.center().x;
      }
      if (across != 0) ImGui::SetScrollX(ImGui::GetScrollX() + across);
      by += settle_clearance(in, std::max(in.top_clearance, 0.0f), ImGui::GetScrollY(), layout.content_size.y,
                             visible.height(), drawn);
      state.pending_scroll = 0;
      by += key_scroll(in, ImGui::GetScrollY() + by, layout.content_size.y, visible.height(), drawn);
      steer_board(in, layout.page_rects, visible, layout.content_size.y, by, drawn);
      if (by != 0) ImGui::SetScrollY(ImGui::GetScrollY() + by);
      state.scroll_request = outcome.scroll_request;
      state.settle = outcome.memory;
      state.current_page = outcome.current;
      state.viewport = visible;
    }
  }
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);
  ImGui::SetCurrentContext(previous);
  return drawn;
}

}  // namespace client::canvas
