#include "client/src/board/board_step.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/src/file_bytes.hpp"
#include "base/src/shared_bytes.hpp"
#include "client/src/board/board_inputs.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/audio/glow.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/ui/chrome/gui.hpp"
#include "client/src/ui/chrome/islands.hpp"
#include "client/src/crash/crash.hpp"
#include "client/src/document_actions/score_map.hpp"
#include "client/src/history/history_config.hpp"
#include "client/src/modal_router/search_bar.hpp"
#include "client/src/pdf/loader.hpp"
#include "client/src/rooms/presenter.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/theme/fonts.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/wood.hpp"
#include "client/src/tools/selected_item.hpp"
#include "client/src/canvas/view_frame/view_turn.hpp"
#include "platform/src/shell/imgui_input.hpp"
#include "shared/src/score_map/layout.hpp"

namespace client::board {

namespace {

}  // namespace

void show_toast(BoardState& board, std::string text) {
  std::fprintf(stderr, "[toast] %s\n", text.c_str());
  board.toasts.push_back(std::move(text));
  board.last_toast_at = board.frame_time;
}

void report_crash(BoardState& board, std::string text, std::string user, std::function<void()> repaint) {
  board.crash_reports.push_back(text);
  crash::report_in_background(std::move(text), std::move(user), std::move(repaint));
}

namespace commands = ::client::frame::commands;

canvas::page_view::RoomView room_view(const BoardState& b, bool in_room, std::string me, std::string user,
                                      const platform::crdt::Doc* doc) {
  canvas::page_view::RoomView r;
  r.in_room = in_room;
  r.me = std::move(me);
  r.user = std::move(user);
  if (r.in_room && doc) r.active_presenter = ::client::rooms::stored_presenter(*doc);
  if (r.active_presenter) r.presenter_layout = b.page_view.room_page_layouts.layout_of(*r.active_presenter);
  return r;
}

namespace rm = shared::room_messages;

bool take_layout_message(BoardState& b, const std::optional<std::string>& room_code, const rm::MessagePayload& message) {
  canvas::page_view::PageViewState& s = b.page_view;
  if (const auto* l = std::get_if<rm::PageLayout>(&message)) {
    if (room_code && l->room_code == *room_code)
      s.room_page_layouts.record(l->user, canvas::PageLayout{l->two_page_supported, l->is_two_page, l->two_page_cover, false});
    return true;
  }
  if (const auto* p = std::get_if<rm::Presence>(&message); p && room_code && p->room_code == *room_code) {
    if (s.room_page_layouts.retain_roster(p->users, canvas::layout_clock_ms())) s.republish_layout = true;
  }
  return false;
}

namespace {

canvas::page_view::RoomView room_view_of(const BoardState& b, const BoardInputs& in) {
  return room_view(b, in.room_code.has_value(), in.me, in.user, in.doc);
}

}  // namespace

void tick_room_page_layout(BoardState& b, const BoardInputs& in) {
  canvas::page_view::PageViewState& s = b.page_view;
  const canvas::page_view::RoomView room = room_view_of(b, in);
  if (!room.in_room) {
    canvas::page_view::tick_room_page_layout(s, room, canvas::Allow{}, canvas::layout_clock_ms());
    return;
  }
  s.following_presenter = in.following_presenter;
  const std::uint64_t now = canvas::layout_clock_ms();
  const std::optional<canvas::PageLayout> layout =
      canvas::page_view::tick_room_page_layout(s, room, s.room_page_layouts.gate(room.me, now), now);
  if (layout)
    in.calls->send_to_room(rm::MessagePayload{rm::PageLayout{*in.room_code, room.me, layout->two_page_supported,
                                                      layout->is_two_page, layout->two_page_cover}});
  if (s.status) show_toast(b, std::move(*s.status));
  s.status.reset();
}

void gather_zoom_input(BoardState& b, platform::shell::RawInput& input) {
  for (auto it = input.events.begin(); it != input.events.end();) {
    if (const auto* k = std::get_if<platform::shell::KeyEvent>(&*it)) {
      b.keys.push_back(*k);
      b.command_held = k->modifiers.command || k->modifiers.ctrl || k->modifiers.mac_cmd;
    } else if (const auto* focus = std::get_if<platform::shell::FocusChanged>(&*it)) {
      if (!focus->focused) b.focus_lost = true;
    } else if (const auto* m = std::get_if<platform::shell::ModifiersChanged>(&*it)) {
      b.command_held = m->modifiers.command || m->modifiers.ctrl || m->modifiers.mac_cmd;
    } else if (const auto* s = std::get_if<platform::shell::ScrollEvent>(&*it)) {
      const bool command = s->modifiers.command || s->modifiers.ctrl || s->modifiers.mac_cmd;
      b.command_held = command;
      if (command) {
        b.scroll_y += s->delta.y;
        it = input.events.erase(it);
        continue;
      }
    }
    ++it;
  }
}

void seed(BoardState& b, const history::HistoryConfig& config) {
  b.page_view.own_page_view_mode = static_cast<canvas::PageViewMode>(config.page_view_mode);
  b.page_view.cover_page = config.two_page_cover_page;
}

void crop_and_turn(BoardState& b, const BoardInputs& in, Out&, platform::shell::Frame&) {
  geometry::DocumentCrop crop;
  if (in.doc) {
    if (auto txn = in.doc->transact()) {
      if (auto stored = sidecar::stored_document_crop(*in.doc, *txn)) crop = *stored;
    }
  }
  if (!(crop == b.crop)) {
    b.crop = crop;
    // Back to the current page once the pages are laid out, unless a fit to a presenter's framing
    // is still to come; the pages move under a scroll already asked, so it is asked again.
    if (!in.presenter_viewport_pending && !b.drawn.page_rects.empty())
      scroll_to_page(b, b.canvas.current_page);
  }
  if (!b.turn_before_frame) b.turn_before_frame = canvas::view_frame::turn();
  canvas::view_frame::set_turn(geometry::Rotation::from_degrees(crop.rotation_degrees));
}

namespace {

// The board's own first step: the room's page layout is ticked and the layout shown is decided
// as the board draws, after the commands, menus and chrome of this frame, so that a view chosen
// there is laid out in this frame. A change keeps the current page in view.
void decide_view(BoardState& b, const BoardInputs& in) {
  if (in.calls)
    in.calls->tick_room_page_layout();
  else
    tick_room_page_layout(b, in);
  const canvas::page_view::Effective shown = canvas::page_view::effective_view(b.page_view, room_view_of(b, in));
  const canvas::BoardView decided{shown.mode, shown.cover};
  if (auto scroll = canvas::view_change_scroll_request(b.decided_view, decided, b.canvas.current_page,
                                                       in.presenter_viewport_pending))
    scroll_to_page(b, *scroll);
  b.decided_view = decided;
  b.view = canvas::BoardView{
      shown.mode == canvas::PageViewMode::TwoPage ? canvas::PageViewMode::TwoPage : canvas::PageViewMode::Single,
      shown.cover};
}

}  // namespace

void take_pedal_keys(BoardState& b, std::vector<platform::shell::KeyEvent>& keys,
                     const shared::pedal::PedalConfig& config, const canvas::pedal::KeyGate& gate,
                     std::uint64_t now_ms) {
  if (std::exchange(b.focus_lost, false)) b.pedal_filter.release_all();
  if (b.learning_pedal) {
    if (!b.pedal_learned) b.pedal_learned = canvas::pedal::learn_pedal_key(keys, config);
  } else if (config.enabled && b.pages.page_count() > 0) {
    for (const canvas::pedal::PedalAction a : canvas::pedal::take_pedal_keys(keys, b.pedal_filter, config, gate, now_ms))
      b.pedal_actions.push_back(a);
  }
}

void pedal_frame(BoardState& b, const BoardInputs& in, Out&, platform::shell::Frame& f) {
  const auto now_ms = static_cast<std::uint64_t>(f.time() * 1000.0);
  canvas::pedal::PedalPages p;
  p.current = b.canvas.current_page;
  p.page_count = b.pages.page_count();
  p.view = b.view;
  p.pedal_page = b.pedal_page;
  p.scroll_request = b.canvas.scroll_request;
  p.flash = b.pedal_flash;
  // A flash still showing asks for the next frame, in which it fades further.
  if (canvas::pedal::tick_flash(p, now_ms)) f.request_repaint();
  // The keys were taken before the frame, ahead of every other reader; what they asked is done here.
  const std::vector<canvas::pedal::PedalAction> actions = std::exchange(b.pedal_actions, {});
  if (const auto learned = std::exchange(b.pedal_learned, std::nullopt)) {
    b.learning_pedal = false;
    if (learned->config) {
      in.calls->save_pedal(*learned->config);
      b.learned_key = learned->key;
      b.pedal_filter.release_all();
    }
    f.request_repaint();
  } else if (!actions.empty()) {
    const bool visual_feedback = in.config->pedal.visual_feedback;
    // A page forward or back is the page keys' own step, on the board as the actions before it
    // left it.
    const canvas::pedal::PageStep step = [&](canvas::pedal::PedalPages& pages, bool forward) {
      b.canvas.current_page = pages.current;
      if (pages.scroll_request && pages.scroll_request != b.canvas.scroll_request)
        scroll_to_page(b, *pages.scroll_request);
      in.calls->step_page(forward);
      pages.current = b.canvas.current_page;
      pages.scroll_request = b.canvas.scroll_request;
    };
    for (const canvas::pedal::PedalAction a : actions) {
      canvas::pedal::apply_action(p, a, visual_feedback, now_ms, step);
      f.request_repaint();
    }
  }
  b.canvas.current_page = p.current;
  // The pedal only ever asks for a page; a new ask goes the one road to the board.
  if (p.scroll_request && p.scroll_request != b.canvas.scroll_request) scroll_to_page(b, *p.scroll_request);
  b.canvas.pending_scroll += p.pending_scroll;
  b.pedal_page = p.pedal_page;
  b.pedal_flash = p.flash;
}

void render_pedal_flash(BoardState& b, const BoardInputs&, Out&, platform::shell::Frame& f) {
  if (!b.pedal_flash) return;
  const auto now_ms = static_cast<std::int64_t>(f.time() * 1000.0);
  const float opacity = canvas::pedal::flash_opacity(now_ms - static_cast<std::int64_t>(b.pedal_flash->at_ms));
  const ImVec2 screen = ImGui::GetIO().DisplaySize;
  ui::chrome::show_pedal_badge(b.pedal_flash->page, b.pedal_flash->forward, opacity, {screen.x, screen.y});
}

void notice_room_change(BoardState& b, const BoardInputs& in, Out&, platform::shell::Frame&) {
  // Entering, leaving or changing rooms is noticed here, once, whichever road changed the mode,
  // also in a frame that a picture being converted ends early.
  if (in.room_code != b.last_room_code) {
    b.last_room_code = in.room_code;
    if (in.calls) in.calls->reset_room_scoped_state();
  }
}

void frame_prologue(BoardState& b, const BoardInputs& in, Out&, platform::shell::Frame&) {
  // A screen that takes the whole window (a picture being converted) ends the frame before this
  // step; the start page, which drew the whole window itself, ends it here: no frame context,
  // and the board is not drawn.
  b.frame.reset();
  if (in.on_dashboard) return;
  b.frame = FrameCtx{};
  b.frame->modal_open = in.modal_open;
}

void frame_epilogue(BoardState& b, const BoardInputs& in, const Host& host, Out& out, platform::shell::Frame& f) {
  if (!b.frame) return;
  FrameCtx& ctx = *b.frame;
  // The requests the frame's windows raised, each taken out, in this order.
  // What each opens or moves shows in the next frame.
  if (auto focus = std::exchange(ctx.comment_focus, std::nullopt)) {
    host.set_comment_focus(focus);
    f.request_repaint();
  }
  if (auto t = std::exchange(ctx.moderation_target, std::nullopt)) {
    host.apply_moderation_click(ctx.moderation_kind,
                                sync::moderation::ReportTarget::comment(t->author, t->comment_id, t->text, t->room_code));
    f.request_repaint();
  }
  if (auto open = std::exchange(ctx.open_comment, std::nullopt)) {
    host.open_comment(*open);
    host.set_comment_focus(std::nullopt);
    f.request_repaint();
  }
  if (auto gone = std::exchange(ctx.comment_to_delete, std::nullopt)) {
    if (host.delete_comment(*gone)) ctx.document_changed = true;
    host.set_comment_focus(std::nullopt);
    f.request_repaint();
  }
  host.markup_menu(f);
  // What changed the marks this frame goes to the room.
  if (ctx.document_changed && in.room_code) out.push(commands::Command::SendDocumentChanges);
  if (in.room_messages_waiting) f.request_repaint();
  // The frame's requests are all carried out: its context goes with them.
  b.frame.reset();
}

void end_of_frame(BoardState& b, const BoardInputs&, Out&, platform::shell::Frame&) {
  // A frame that ended before the epilogue drops its context here.
  b.frame.reset();
  // The keys gathered for this frame served the pedal, the zoom and the board's scroll.
  b.keys.clear();
  if (b.turn_before_frame) canvas::view_frame::set_turn(*b.turn_before_frame);
  b.turn_before_frame.reset();
}

namespace {

// The frame drawn last showed a page in view drawn from its image (asked before the frame's
// drain, or after its drawing: the textures change only in the drain).
bool shows_a_page_drawn(const BoardState& b) {
  for (std::size_t page : b.drawn.visible_pages)
    if (page < b.pages.textures.size() && !b.pages.textures[page].placeholder) return true;
  return false;
}

}  // namespace

void drain_pages(BoardState& b, const BoardInputs& in, Out&, platform::shell::Frame& f) {
  if (!b.frame) return;
  canvas::DocumentState& document = *in.document;
  auto take = [&](const canvas::LoadEffects& fx) {
    if (fx.crash_report && in.calls) in.calls->report_crash(*fx.crash_report);
    if (fx.toast) show_toast(b, *fx.toast);
    if (fx.drop_pdf_bytes) document.pdf_bytes.reset();
    if (fx.changed) f.request_repaint();
  };
  // The loader goes on once a frame has shown the page in view drawn from its image: held back
  // after the page a far jump or a turn waits for (or, on a document's first load, the first
  // screen's page) until the frame that shows it has been drawn. A far jump's page comes in a
  // later frame than the jump's own, so letting go at the next frame would have the neighbours
  // drawn while the window's thread draws the page they wait behind.
  if (b.pages.wants && shows_a_page_drawn(b)) b.pages.wants->hold_back(std::nullopt);
  take(canvas::drain_page_load(b.pages, *b.textures, f.now()));
  // A page this frame turns to that has no image yet (a far jump) is the page in view the loader
  // is to draw, nearest the current page the board hands it once the frame is laid out; the
  // frame does not wait for it: the page shows as its white sheet until its image comes,
  // uploaded in the frame it arrives in.
  const std::optional<std::size_t> asked = b.canvas.scroll_request;
  const bool first = asked && canvas::page_lacks_image(b.pages, *asked);
  const std::vector<std::size_t> asked_view = first ? std::vector<std::size_t>{*asked} : std::vector<std::size_t>{};
  if (first) {
    // (on a document's first load for as long as the first load's own hold: the first frame
    // also builds the renderer's programs)
    if (b.pages.wants)
      b.pages.wants->hold_back(*asked, b.pages.kind == pdf::LoadKind::Document ? pdf::kFirstScreenHeldAtMost
                                                                                : pdf::kHeldBackAtMost);
  } else if (asked && b.pages.wants && *asked < b.pages.textures.size()) {
    // A page turned to that has its image is shown in this frame: the neighbours it brings near
    // the view are drawn once the frame is, not while the window's thread draws it. (A frame
    // before the page sizes have come knows no page: the loader goes on to draw the page in view,
    // so that its image can reach the next frame.)
    b.pages.wants->hold_back_now();
  }
  // Only the pages in view and near it keep their images; those it comes back to are drawn again.
  b.pages.pixels_per_point = b.drawn.pixels_per_point;
  if (canvas::keep_pages_in_view(b.pages, *b.textures, first ? asked_view : b.drawn.visible_pages) &&
      document.pdf_bytes) {
    platform::shell::RepaintHandle wake = f.repaint_handle();
    canvas::start_page_refill(
        b.pages, document.pdf_bytes, [wake] { wake.request_repaint(); }, f.now());
  }
  // While a loader runs, look again at the latest when its silence would count as hung.
  if (b.pages.channel) f.request_repaint_after(std::chrono::milliseconds(250));
}

void zoom_to(BoardState& b, const BoardInputs& in, platform::shell::Frame& f, float zoom) {
  canvas::change_zoom(*in.document, b.pages, zoom, [&in] { in.calls->note_user_zoom_change(); }, f);
}

void capture_zoom_input(BoardState& b, const BoardInputs& in, Out&, platform::shell::Frame& f) {
  if (!b.frame) {
    b.scroll_y = 0;
    return;
  }
  canvas::ZoomFrame zoom{b.keys,
                         b.command_held,
                         b.scroll_y,
                         *in.document,
                         b.pages,
                         [&in] { in.calls->note_user_zoom_change(); },
                         [&in] { in.calls->write_viewer_zoom_span(); }};
  canvas::capture_zoom_input(zoom, f);
}

// After everything of the frame is drawn: the Spruce theme dresses the toolkit's buttons and
// window sheets in wood (nothing to do in the other themes), then the toolkit's popups, menus,
// tooltips and titled windows get their shadow (after the wood pass, which finds its grain by
// where it lies in each list, and the shadow moves that).
void paint_woodwork(BoardState&, const BoardInputs&, Out&, platform::shell::Frame& f) {
  theme::wood::woodwork(f.imgui());
  theme::toolkit_shadows(f.imgui());
}

// Last of the frame, once nothing more is drawn with the glyphs of this frame's atlas: the whole
// glyph set built since the start is taken for the next frame, which the window is asked for.
void take_full_fonts(BoardState& b, const BoardInputs& in, Out&, platform::shell::Frame& f) {
  // The whole set is built once the first screen is up: no score on its way, or a page in view
  // drawn from its image (or, should a page never come, after a few seconds of frames).
  const bool shown = !in.document->pdf_bytes || (f.imgui() && ImGui::GetFrameCount() > 180) || shows_a_page_drawn(b);
  if (shown) theme::first_screen_shown(f.imgui());
  // The frame after this one starts what waited for the first screen.
  bool& first_screen_up = *in.first_screen_up;
  if (shown && !first_screen_up) f.request_repaint();
  first_screen_up = first_screen_up || shown;
  if (theme::adopt_full_fonts(f.imgui())) f.request_repaint();
}

// While the metronome plays, the edges of the board flash on its beats: the glow is laid on the
// board's own layer after the pages, their marks and the arrival vignette, over the viewport the
// board recorded (the whole screen before it recorded one, and on the screen's back layer while
// the board is not drawn).
void paint_metronome_glow(BoardState& b, const BoardInputs& in, Out&, platform::shell::Frame& f) {
  b.glow_drawn.reset();
  b.glow_area.reset();
  if (!b.frame || !f.imgui() || !in.calls) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(f.imgui());
  const auto lit = in.calls->metronome_glow();
  if (!lit) {
    ImGui::SetCurrentContext(previous);
    return;
  }
  const ImVec2 screen = ImGui::GetIO().DisplaySize;
  const theme::Rect area = b.canvas.viewport.value_or(theme::Rect{{0, 0}, {screen.x, screen.y}});
  ImGuiWindow* board = ImGui::FindWindowByName("##board");
  ImDrawList* dl = board && board->Active ? board->DrawList : ImGui::GetBackgroundDrawList();
  dl->PushClipRect(ImVec2(area.min.x, area.min.y), ImVec2(area.max.x, area.max.y), false);
  audio::paint_glow(dl, audio::glow_mesh({area.min.x, area.min.y, area.max.x, area.max.y}, lit->first, lit->second));
  dl->PopClipRect();
  ImGui::SetCurrentContext(previous);
  b.glow_drawn = lit->first;
  b.glow_area = area;
}

// The central canvas: the board's pages drawn for the frame, with their marks, layers and the
// page tools, in the frame of the page as it is shown. It fills what the chrome leaves in every
// frame of a document or a room, also before there is any page to show (a room whose score has
// not arrived yet shows the placeholder on the canvas colour, not the window's dark clear colour);
// the start page has no board.
bool draws_canvas(const BoardState& b, const BoardInputs& in, platform::shell::Frame& f) {
  if (!b.frame || !f.imgui() || in.on_dashboard) return false;
  return true;
}

theme::Rect board_panel_area(platform::shell::Frame& f) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(f.imgui());
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const float inset = std::clamp(f.fullscreen() ? 0.0f : ui::chrome::kStripHeight, 0.0f, vp->WorkSize.y);
  const theme::Rect panel{{vp->WorkPos.x, vp->WorkPos.y + inset},
                          {vp->WorkPos.x + vp->WorkSize.x, vp->WorkPos.y + vp->WorkSize.y}};
  ImGui::SetCurrentContext(previous);
  return panel;
}

void draw_canvas(BoardState& b, const BoardInputs& in, const CanvasInputs& cin, const theme::Rect& panel, Out&,
                 platform::shell::Frame& f) {
  b.drawn = {};
  if (!draws_canvas(b, in, f)) return;
  // Marks are shown as the access rules of the moment allow.
  const tools::AccessContext& access = cin.access;
  // The Mover's selection is drawn selected.
  canvas::paint::MarkupSeams seams = canvas::paint::MarkupSeams::stand_in();
  if (cin.shows)
    seams.shows_markup = cin.shows;
  else
    seams.shows_markup = [access](std::string_view id, std::string_view author) {
      return tools::shows_markup(access, id, author);
    };
  if (b.tools) {
    seams.is_selected = [&selection = b.tools->selection](std::string_view map, std::string_view id) {
      return selection && selection->id() == id && tools::map_of(selection->kind()) == map;
    };
  }
  canvas::BoardDrawInput draw;
  draw.load = &b.pages;
  draw.view = b.view;
  draw.crop = b.crop;
  draw.zoom = in.document->zoom_factor;
  draw.doc = in.doc;
  draw.seams = &seams;
  draw.canvas_color = cin.canvas_color;
  // The screen's pixels per point, which the page images are drawn for and the highlighter's ink
  // is feathered by (one pixel of fringe).
  if (const float ppp = ImGui::GetIO().DisplayFramebufferScale.y; ppp > 0) draw.pixels_per_point = ppp;
  draw.copy_pages = *in.first_screen_up;
  draw.panel = panel;
  draw.viewfinder_pad = cin.viewfinder_pad;
  // The floating bars over the board's top keep the first page clear of them.
  canvas::ClearanceInput clearance = cin.clearance;
  clearance.full_screen = f.fullscreen();
  draw.top_clearance = canvas::top_clearance(clearance);
  draw.keys = b.keys;
  draw.keyboard_taken = cin.keyboard_taken;
  const CanvasCalls& calls = *cin.calls;
  draw.page_tools = [&calls](const canvas::paint::PagePlacement& placement, const theme::Rect& shown,
                             std::span<const theme::Rect> page_rects, canvas::paint::MarksInProgress& drawing) {
    return calls.page_tools(placement, shown, page_rects, drawing);
  };
  draw.page_layers = [&calls](canvas::paint::MarkupInput& markup) { calls.page_layers(markup); };
  draw.off_board_page = [&calls](std::size_t page, const std::function<canvas::paint::MarkupInput()>& markup) {
    calls.off_board_page(page, markup);
  };
  draw.page_cursors = [&calls](const canvas::paint::PagePlacement& placement, const theme::Rect& shown,
                               ImDrawList* dl) { calls.page_cursors(placement, shown, dl); };
  draw.presenter_follow = [&calls](std::size_t page, const theme::Rect& full, const theme::Rect& visible) {
    calls.presenter_follow(page, full, visible);
  };
  // With parts chosen from the score map the board shows their bands alone.
  // The score map keeps the parts layout of its map and the canvas's strips of it.
  b.part_view = false;
  if (cin.score_map && !cin.score_map->parts.empty() && cin.score_map->map) {
    document_actions::ScoreMapState& score_map = *cin.score_map;
    const std::vector<std::uint16_t>& parts = score_map.parts;
    std::vector<float> aspects;
    for (const geometry::PageSize& p : b.pages.sizes) aspects.push_back(p.width > 0 ? p.height / p.width : 0.0f);
    if (!score_map.layout || score_map.layout->parts != parts || score_map.layout->aspects != aspects) {
      auto layout = shared::score_map::layout::parts_layout(*score_map.map, parts, aspects, 0);
      score_map.layout = document_actions::PartsLayoutCache{parts, std::move(aspects), std::move(layout)};
      score_map.strips.reset();
    }
    if (!score_map.strips) score_map.strips = canvas::part_view::plan_from_layout(score_map.layout->layout);
    draw.part_plan = &*score_map.strips;
    draw.presenter_band = [&calls, &f, &score_map]() -> std::optional<std::size_t> {
      if (!score_map.layout) return std::nullopt;
      return calls.presenter_band(score_map.layout->layout, f);
    };
    b.part_view = true;
  }
  // The search's matches are painted while the bar holds them.
  modal_router::SearchBar* search = cin.search;
  if (search && !search->search_results.empty()) {
    draw.search = &search->search_results;
    draw.search_current = search->search_current;
    draw.search_jump = search->search_jump;
  }
  draw.time_s = f.time();
  draw.fit_zoom = [&calls, &f](const theme::Rect& visible) { return calls.follow_fit(visible, f); };
  // A comment the activity page opened the score at: once its page is laid out it becomes the
  // current page and its pin is centred.
  if (auto* reveal = cin.reveal_comment; reveal && *reveal && (*reveal)->first < b.pages.page_count()) {
    const auto [page, pin] = **reveal;
    reveal->reset();
    b.canvas.current_page = page;
    b.canvas.reveal = std::pair{std::size_t{page}, geometry::NormRect{pin[0], pin[1], pin[0], pin[1]}};
    b.revealing_comment = std::pair{page, pin};
  }
  // A presenter's framing that waits holds off the other follows; a playing score's bar is
  // followed unless the user drags on the board.
  draw.presenter_page = cin.presenter_page;
  draw.score_follow = cin.score_follow;
  draw.audition_follow = cin.audition_follow;
  draw.pointer_dragging =
      ImGui::IsMouseDragging(ImGuiMouseButton_Left) || ImGui::IsMouseDragging(ImGuiMouseButton_Right);
  // The newest gesture of the camera eases the board to its target.
  const double now_s = f.time();
  draw.steer = [&calls, now_s](std::span<const float> tops, float visible_top, float offset, float viewport_height,
                                float content_height) {
    return calls.steer(now_s, tops, visible_top, offset, viewport_height, content_height);
  };
  draw.ask_scroll = [&b](std::size_t page) { scroll_to_page(b, page); };
  draw.render_page = [&calls](canvas::BoardPageArea& area, std::size_t page, const theme::Rect& visible) {
    calls.render_board_page(area, page, visible);
  };
  draw.page_body = [&calls](canvas::BoardPageArea& area, const canvas::BoardPageItem& item,
                            const theme::Rect& visible) { calls.board_page_body(area, item, visible); };
  draw.settle_clearance = [&calls, &f](float clearance, canvas::BoardScroll& scroll) {
    calls.settle_top_clearance(f.imgui(), clearance, scroll);
  };
  // The page tools and inputs read and write marks in the frame of the page as it is shown.
  const canvas::view_frame::TurnScope view_turn(geometry::Rotation::from_degrees(b.crop.rotation_degrees));
  b.drawn = canvas::render_board(f.imgui(), b.canvas, draw);
  if (b.revealing_comment && b.canvas.revealed_page == std::size_t{b.revealing_comment->first})
    b.revealed_comment = std::exchange(b.revealing_comment, std::nullopt);
  if (b.drawn.document_changed && b.frame) b.frame->document_changed = true;
  if (b.drawn.key_scrolled) f.request_repaint();
  if (calls.hands_free_scrolling()) f.request_repaint();
  // The spinner turns until the first pages arrive.
  if (b.drawn.placeholder) f.request_repaint_after(std::chrono::milliseconds(33));
  if (search && b.drawn.search_jumped) {
    search->search_jump = false;
    f.request_repaint();
  }
  // An area centred this frame (a comment's pin, a bar taken up) scrolls the view in the next one.
  if (b.drawn.revealed) f.request_repaint();
  // The current match pulses while it is on screen.
  if (b.drawn.current_match) f.request_repaint_after(std::chrono::milliseconds(33));
  // A bar shown or hidden moved the content under the pages, not the pages: the frame is drawn
  // again settled.
  if (b.drawn.clearance_changed) f.request_repaint();
  // The chrome follows the board's scroll offset: its islands dim while the board moves. While the
  // placeholder stands in for the pages the board has no position to give (the score's arrival
  // is then no movement).
  if (b.canvas.viewport && !b.drawn.placeholder) {
    const theme::Vec2 at = canvas::board_position(b.canvas.viewport->min, b.drawn.page_rects);
    ui::chrome::note_board_position(f.imgui(), at.x, at.y);
    // The viewfinder's fade follows the same position every frame, presenting or not, so that
    // the box a presenter sees fades from how the board last moved.
    calls.viewfinder_moved(f.time(), at.x, at.y);
  }
}

void render_board(BoardState& b, const Deps& deps, platform::shell::Frame& f, const theme::Rect& panel) {
  BoardInputs in = deps->inputs();
  const bool drawn = draws_canvas(b, in, f);
  if (drawn) {
    in.me = deps->me();
    in.user = deps->user();
    if (in.room_code) in.following_presenter = deps->following_presenter();
    in.presenter_viewport_pending = deps->presenter_viewport_pending();
    decide_view(b, in);
  }
  const CanvasInputs canvas_in = drawn ? deps->canvas_inputs(f) : CanvasInputs{};
  // A comment's pin centred in the last frame: the view reaches it in this one.
  if (const auto pin = std::exchange(b.revealed_comment, std::nullopt))
    deps->flash_comment(pin->first, pin->second[0], pin->second[1]);
  asking(deps, [&](Out& out) { draw_canvas(b, in, canvas_in, panel, out, f); });
  apply_action_slots(b, *deps.host, f);
}

void apply_action_slots(BoardState& b, const Host& host, platform::shell::Frame& f) {
  const canvas::overlays::ActionSlots& slots = b.drawn.actions;
  if (slots == canvas::overlays::ActionSlots{}) return;
  if (slots.comment_edit) host.open_comment_editor(*slots.comment_edit);
  if (slots.arm) host.arm_comment_delete(slots.arm);
  if (slots.to_delete) {
    if (host.delete_comment(*slots.to_delete) && b.frame) b.frame->document_changed = true;
    // The comment's window closes with it, and nothing stays armed.
    if (b.tools && b.tools->page.pins.popup == slots.to_delete) b.tools->page.pins.popup.reset();
    host.arm_comment_delete(std::nullopt);
  }
  if (slots.moderation) host.apply_moderation_click(slots.moderation->kind, slots.moderation->target);
  // What each opened or changed shows in the next frame.
  f.request_repaint();
}

}  // namespace client::board
