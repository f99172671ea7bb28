#include "client/src/app/board.hpp"
#include "client/src/app/commands_step.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include <imgui.h>

#include "client/src/app/app.hpp"
#include "client/src/app/board_parts.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/modals.hpp"
#include "client/src/app/ticks.hpp"
#include "client/src/audio/audio_state.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/app/library_calls.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/chrome/gui.hpp"
#include "client/src/crash/crash.hpp"
#include "client/src/history/history.hpp"
#include "client/src/pdf/loader.hpp"
#include "client/src/rooms/presenter.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/theme/fonts.hpp"
#include "client/src/theme/wood.hpp"

namespace client::app {

namespace fs = std::filesystem;

namespace {

// Crash reports leave the machine: every path becomes its file name and the home folder goes.
std::string scrub(std::string text) {
  if (const char* home = std::getenv("HOME"); home && *home) {
    const std::string h(home);
    for (auto at = text.find(h); at != std::string::npos; at = text.find(h, at)) text.erase(at, h.size());
  }
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t end = text.find_first_of(" \t\n", i);
    std::string word = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
    if (word.find('/') != std::string::npos) {
      const std::size_t slash = word.find_last_of('/');
      word = word.substr(slash + 1);
    }
    out += word;
    if (end == std::string::npos) break;
    out += text[end];
    i = end + 1;
  }
  return out;
}

}  // namespace

void show_toast(BoardState& board, std::string text) {
  std::fprintf(stderr, "[toast] %s\n", text.c_str());
  board.toasts.push_back(std::move(text));
}

void report_crash(BoardState& board, std::string text) {
  text = scrub(std::move(text));
  board.crash_reports.push_back(text);
  crash::report_in_background(std::move(text));
}

void PdfViewerApp::autosave_annotations() {
  document_actions::autosave::AutosaveInput in;
  in.local_document = board::in_local_document(*this);
  in.path = document->path;
  in.pdf_bytes = &document->pdf_bytes;
  in.doc = annotations->doc.get();
  document_actions::autosave::AutosaveOutlets out;
  out.error_line = [](const std::string& line) { std::fputs(line.c_str(), stderr); };
  out.toast = [this](const std::string& text) { show_toast(*board, text); };
  out.annotations_saved = [this](const std::filesystem::path& sidecar) {
    library_calls::note_annotations_saved(*this, sidecar);
  };
  document_actions::autosave::autosave_annotations(board->autosave, in, out);
}

namespace board {

bool metronome_takes_space(const PdfViewerApp& app, bool fullscreen) {
  return app.audio->metronome && app.audio->metronome->bar_open && app.history->config.show_metronome && !fullscreen;
}

pedal::KeyGate pedal_gate(const PdfViewerApp& app, platform::shell::Frame& f) {
  pedal::KeyGate g;
  g.keyboard_taken = app.text_entry_active(f.imgui()) || modals::any_open(app) || app.ticks->preferences_open;
  const tools::ToolType tool = app.chrome->current_tool;
  g.space_free = tool != tools::ToolType::PassageAudition && tool != tools::ToolType::MetricRuler &&
                 !metronome_takes_space(app, f.fullscreen());
  g.backspace_free = !(app.board->tools && app.board->tools->selection);
  return g;
}

bool in_local_document(const PdfViewerApp& app) { return std::holds_alternative<mode::LocalDocument>(app.mode); }

// The room as the page view sees it: who presents (as the room's document names it) and the
// layout that presenter last reported.
page_view::RoomView room_view(const PdfViewerApp& app) {
  page_view::RoomView r;
  r.in_room = std::holds_alternative<mode::Room>(app.mode);
  r.me = app.local_participant_name();
  if (r.in_room && app.annotations->doc) r.active_presenter = ::client::rooms::stored_presenter(*app.annotations->doc);
  if (r.active_presenter) r.presenter_layout = app.board->page_view.layouts.layout_of(*r.active_presenter);
  return r;
}

namespace {

namespace rm = shared::room_messages;

// The room's page layout messages: each participant's report is kept, and a change of the
// roster drops those who left and has this client's layout sent again.
bool take_layout_message(PdfViewerApp& app, const rm::MessagePayload& message) {
  const auto* room = std::get_if<mode::Room>(&app.mode);
  page_view::PageViewState& s = app.board->page_view;
  if (const auto* l = std::get_if<rm::PageLayout>(&message)) {
    if (room && l->room_code == room->code)
      s.layouts.record(l->user, canvas::PageLayout{l->two_page_supported, l->is_two_page, l->two_page_cover, false});
    return true;
  }
  if (const auto* p = std::get_if<rm::Presence>(&message); p && room && p->room_code == room->code) {
    if (s.layouts.retain_roster(p->users, canvas::monotonic_ms())) s.republish_layout = true;
  }
  return false;
}

// Every frame: in a room, this client's layout is decided with the room's (who presents, who
// follows, who cannot show spreads) and sent when it changed or at the heartbeat.
void tick_page_layout(PdfViewerApp& app) {
  page_view::PageViewState& s = app.board->page_view;
  if (!s.takes_messages) {
    app.room->feature_messages.push_back([&app](const rm::MessagePayload& m) { return take_layout_message(app, m); });
    s.takes_messages = true;
  }
  const page_view::RoomView room = room_view(app);
  if (!room.in_room) {
    s.layouts.clear();
    page_view::tick_room_page_layout(s, room, canvas::TwoPageAllow{}, canvas::monotonic_ms());
    return;
  }
  s.following_presenter = app.rooms->presenter.follow.following;
  const std::uint64_t now = canvas::monotonic_ms();
  const std::optional<canvas::PageLayout> layout =
      page_view::tick_room_page_layout(s, room, s.layouts.gate(room.me, now), now);
  if (layout) {
    const auto& code = std::get<mode::Room>(app.mode).code;
    sync::send_to_room(*app.room, rm::MessagePayload{rm::PageLayout{code, room.me, layout->two_page_supported,
                                                                    layout->is_two_page, layout->two_page_cover}});
  }
  if (s.status) show_toast(*app.board, std::move(*s.status));
  s.status.reset();
}

}  // namespace

void use_gpu_textures(PdfViewerApp& app) { app.board->textures = canvas::make_gl_texture_store(); }

void gather_zoom_input(PdfViewerApp& app, platform::shell::RawInput& input) {
  BoardState& b = *app.board;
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

void seed(PdfViewerApp& app) {
  const history::HistoryConfig& config = app.history->config;
  app.board->page_view.own = static_cast<canvas::PageViewMode>(config.page_view_mode);
  app.board->page_view.cover_page = config.two_page_cover_page;
  app.board->pedal_frame = [&app](std::vector<platform::shell::KeyEvent>& keys, const pedal::KeyGate& gate,
                                  std::uint64_t now_ms) {
    return pedal::take_pedal_keys(keys, app.board->pedal_filter, app.history->config.pedal, gate, now_ms);
  };
}

void crop_and_turn(PdfViewerApp& app, platform::shell::Frame&, AppServices&) {
  BoardState& b = *app.board;
  canvas::DocumentCrop crop;
  if (app.annotations->doc) {
    if (auto txn = app.annotations->doc->transact()) {
      if (auto stored = sidecar::stored_document_crop(*app.annotations->doc, *txn)) crop = *stored;
    }
  }
  if (!(crop == b.crop)) {
    b.crop = crop;
    if (!b.canvas.scroll_request && b.pages.page_count() > 0) b.canvas.scroll_request = b.canvas.current_page;
  }
  if (!b.turn_before_frame) b.turn_before_frame = b.turn;
  tick_page_layout(app);
  // The layout shown this frame; a change keeps the current page in view.
  const page_view::Effective shown = page_view::effective_view(b.page_view, room_view(app));
  const canvas::BoardView view{
      shown.mode == canvas::PageViewMode::TwoPage ? canvas::PageViewMode::TwoPage : canvas::PageViewMode::Single,
      shown.cover};
  if (auto scroll = canvas::view_change_scroll_request(b.view, view, b.canvas.current_page, false);
      scroll && b.pages.page_count() > 0 && !b.canvas.scroll_request)
    b.canvas.scroll_request = scroll;
  b.view = view;
  b.turn = canvas::Rotation::from_degrees(crop.rotation_degrees);
}

void pedal(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  BoardState& b = *app.board;
  const auto now_ms = static_cast<std::uint64_t>(f.time() * 1000.0);
  pedal::PedalPages p;
  p.current = b.canvas.current_page;
  p.page_count = b.pages.page_count();
  p.view = b.view;
  p.pedal_page = b.pedal_page;
  p.scroll_request = b.canvas.scroll_request;
  p.flash = b.pedal_flash;
  if (pedal::tick_flash(p, now_ms)) f.request_repaint_after(std::chrono::milliseconds(16));
  if (std::exchange(b.focus_lost, false)) b.pedal_filter.release_all();
  if (b.learning_pedal) {
    if (const auto learned = pedal::learn_pedal_key(b.keys, app.history->config.pedal)) {
      b.learning_pedal = false;
      if (learned->config) {
        app.history->config.pedal = *learned->config;
        app.history->save();
        b.learned_key = learned->key;
        b.pedal_filter.release_all();
      }
      f.request_repaint();
    }
  } else if (app.history->config.pedal.enabled && p.page_count > 0 && b.pedal_frame) {
    // A copy: carrying out the actions must not see settings changed under them.
    const shared::pedal::PedalConfig config = app.history->config.pedal;
    for (const pedal::PedalAction a : b.pedal_frame(b.keys, pedal_gate(app, f), now_ms)) {
      pedal::apply_action(p, a, config.visual_feedback, now_ms);
      f.request_repaint();
    }
  }
  b.canvas.current_page = p.current;
  b.canvas.scroll_request = p.scroll_request;
  b.canvas.pending_scroll += p.pending_scroll;
  b.pedal_page = p.pedal_page;
  b.pedal_flash = p.flash;
}

void render_pedal_flash(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  const BoardState& b = *app.board;
  if (!b.pedal_flash) return;
  const auto now_ms = static_cast<std::int64_t>(f.time() * 1000.0);
  const float opacity = pedal::flash_opacity(now_ms - static_cast<std::int64_t>(b.pedal_flash->at_ms));
  const ImVec2 screen = ImGui::GetIO().DisplaySize;
  chrome::show_pedal_badge(b.pedal_flash->page, b.pedal_flash->forward, opacity, {screen.x, screen.y});
}

void prologue(PdfViewerApp& app, platform::shell::Frame&, AppServices&) {
  BoardState& b = *app.board;
  b.frame.reset();
  // The account screens, when they take the window, end the board's frame here.
  if (b.account_screens_take_window && b.account_screens_take_window(app)) return;
  b.frame = FrameCtx{};
}

void epilogue(PdfViewerApp& app, platform::shell::Frame&, AppServices&) {
  BoardState& b = *app.board;
  if (!b.frame) return;
  if (b.frame->document_changed && std::holds_alternative<mode::Room>(app.mode)) app.broadcast_crdt_update();
}

void end_of_frame(PdfViewerApp& app, platform::shell::Frame&, AppServices&) {
  BoardState& b = *app.board;
  b.frame.reset();
  // The keys gathered for this frame served the pedal, the zoom and the board's scroll.
  b.keys.clear();
  if (b.turn_before_frame) b.turn = *b.turn_before_frame;
  b.turn_before_frame.reset();
}

void drain_pages(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  BoardState& b = *app.board;
  if (!b.frame) return;
  const canvas::LoadEffects fx = canvas::drain_page_load(b.pages, *b.textures, f.now());
  if (fx.crash_report) report_crash(b, *fx.crash_report);
  if (fx.toast) show_toast(b, *fx.toast);
  if (fx.drop_pdf_bytes) app.document->pdf_bytes.reset();
  if (fx.changed) f.request_repaint();
  // Only the pages in view and near it keep their images; those it comes back to are drawn again.
  b.pages.pixels_per_point = b.drawn.pixels_per_point;
  if (canvas::keep_pages_in_view(b.pages, *b.textures, b.drawn.visible_pages) && app.document->pdf_bytes) {
    platform::shell::RepaintHandle wake = f.repaint_handle();
    canvas::start_page_refill(
        b.pages, app.document->pdf_bytes, [wake] { wake.request_repaint(); }, f.now());
  }
  // While a loader runs, look again at the latest when its silence would count as hung.
  if (b.pages.channel) f.request_repaint_after(std::chrono::milliseconds(250));
}

void zoom_to(PdfViewerApp& app, platform::shell::Frame& f, float zoom) {
  zoom = canvas::clamp_zoom(zoom);
  if (zoom == app.document->zoom_factor) return;
  app.document->zoom_factor = zoom;
  app.board->pages.zoom_timers.zoom_changed(f.now());
  overlays::note_user_zoom_change(app, f.now());
  f.request_repaint();
}

void zoom(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  BoardState& b = *app.board;
  if (!b.frame) {
    b.scroll_y = 0;
    return;
  }
  canvas::ZoomInput in;
  in.command_held = b.command_held;
  in.scroll_y = b.scroll_y;
  const canvas::ZoomInputResult r = canvas::read_zoom_input(app.document->zoom_factor, in);
  b.scroll_y = 0;
  if (r.zoom) zoom_to(app, f, *r.zoom);
  const canvas::ZoomTick tick = b.pages.zoom_timers.tick(f.now());
  if (tick.write_span) overlays::write_viewer_zoom_span(app);
  // The frame just after the next delay ends carries it out (the timers fire once it has passed).
  if (const auto due = b.pages.zoom_timers.due()) {
    const auto left = std::max(*due - f.now(), platform::shell::Duration::zero());
    f.request_repaint_after(std::chrono::ceil<std::chrono::milliseconds>(left) + std::chrono::milliseconds(1));
  }
  if (!tick.rerender || !app.document->pdf_bytes) return;
  const canvas::RerenderPlan plan =
      canvas::rerender_plan(app.document->zoom_factor, b.pages.sizes_known, b.pages.pixels_per_point);
  platform::shell::RepaintHandle wake = f.repaint_handle();
  canvas::start_page_load(
      b.pages, app.document->pdf_bytes, [wake] { wake.request_repaint(); }, plan.render_scale,
      plan.first_load ? pdf::LoadKind::Document : pdf::LoadKind::ZoomRerender, f.now());
}

// After everything of the frame is drawn: the Spruce theme dresses the toolkit's buttons and
// window sheets in wood (nothing to do in the other themes).
void paint_woodwork(PdfViewerApp&, platform::shell::Frame& f, AppServices&) { theme::woodwork(f.imgui()); }

// Last of the frame, once nothing more is drawn with the glyphs of this frame's atlas: the whole
// glyph set built since the start is taken for the next frame, which the window is asked for.
void take_full_fonts(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  // The whole set is built once the first screen is up: no score on its way, or a page in view
  // drawn from its image (or, should a page never come, after a few seconds of frames).
  const BoardState& b = *app.board;
  bool shown = !app.document->pdf_bytes || (f.imgui() && ImGui::GetFrameCount() > 180);
  for (std::size_t page : b.drawn.visible_pages)
    if (page < b.pages.textures.size() && !b.pages.textures[page].placeholder) shown = true;
  if (shown) theme::first_screen_shown(f.imgui());
  // The frame after this one starts what waited for the first screen.
  if (shown && !app.first_screen_up) f.request_repaint();
  app.first_screen_up = app.first_screen_up || shown;
  if (theme::adopt_full_fonts(f.imgui())) f.request_repaint();
}

}  // namespace board
}  // namespace client::app
