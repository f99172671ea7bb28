#include "client/src/app/board.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/board_tools.hpp"
#include "client/src/app/instrument_step_audition.hpp"
#include "client/src/app/menus.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/app/modals.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/app/shortcuts.hpp"
#include "client/src/app/ticks.hpp"
#include "client/src/app/tool_keys.hpp"
#include "client/src/audio/app_audio.hpp"
#include "client/src/audio/audio_state.hpp"
#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/options_bar/toolbox_strip.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/pdf/loader.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/theme/fonts.hpp"
#include "client/src/tools/markup_codec.hpp"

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

bool in_local_document(const PdfViewerApp& app) { return std::holds_alternative<mode::LocalDocument>(app.mode); }

// The room as the page view sees it. Who presents comes with the presenter functions; until
// then nobody does, so the user's own layout holds in a room too.
page_view::RoomView room_view(const PdfViewerApp& app) {
  page_view::RoomView r;
  r.in_room = std::holds_alternative<mode::Room>(app.mode);
  r.me = app.local_participant_name();
  return r;
}

}  // namespace


void show_toast(BoardState& board, std::string text) {
  std::fprintf(stderr, "[toast] %s\n", text.c_str());
  board.toasts.push_back(std::move(text));
}

void report_crash(BoardState& board, std::string text) {
  text = scrub(std::move(text));
  std::fprintf(stderr, "[crash report] %s\n", text.c_str());
  board.crash_reports.push_back(std::move(text));
}

void PdfViewerApp::board_ui(platform::shell::Frame& f) {
  board::crop_and_turn(*this, f, services);
  board::pedal(*this, f, services);
  board::prologue(*this, f, services);
  board::shortcuts(*this, f, services);
  board::zoom(*this, f, services);
  board::drain_pages(*this, f, services);
  board::draw_canvas(*this, f, services);
  board::epilogue(*this, f, services);
  board::end_of_frame(*this, f, services);
}

void PdfViewerApp::ui(platform::shell::Frame& f) { board_ui(f); }

void PdfViewerApp::autosave_annotations() {
  autosave::AutosaveInput in;
  in.local_document = in_local_document(*this);
  in.path = document->path;
  in.pdf_bytes = &document->pdf_bytes;
  in.doc = annotations->doc.get();
  autosave::AutosaveOutlets out;
  out.error_line = [](const std::string& line) { std::fputs(line.c_str(), stderr); };
  out.toast = [this](const std::string& text) { show_toast(*board, text); };
  autosave::autosave_annotations(board->autosave, in, out);
}

namespace board {

void defer_call(PdfViewerApp& app, std::string name) { app.board->deferred_calls.push_back(std::move(name)); }

bool take_deferred_call(PdfViewerApp& app, std::string_view name) {
  auto& calls = app.board->deferred_calls;
  const auto at = std::find(calls.begin(), calls.end(), name);
  if (at == calls.end()) return false;
  calls.erase(at);
  return true;
}

void use_gpu_textures(PdfViewerApp& app) { app.board->textures = canvas::make_gl_texture_store(); }

void gather_zoom_input(PdfViewerApp& app, platform::shell::RawInput& input) {
  BoardState& b = *app.board;
  for (auto it = input.events.begin(); it != input.events.end();) {
    if (const auto* k = std::get_if<platform::shell::KeyEvent>(&*it)) {
      b.keys.push_back(*k);
      b.command_held = k->modifiers.command || k->modifiers.ctrl || k->modifiers.mac_cmd;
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
  const shared::pedal::PedalConfig& config = app.history->config.pedal;
  if (config.enabled && p.page_count > 0 && b.pedal_frame) {
    const bool blocked = app.text_entry_active(f.imgui());
    for (const pedal::PedalAction a : b.pedal_frame(b.keys, blocked, now_ms)) {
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
  if (b.turn_before_frame) b.turn = *b.turn_before_frame;
  b.turn_before_frame.reset();
}

void shortcuts(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  BoardState& b = *app.board;
  if (!b.frame) return;
  shortcuts::Gate gate;
  gate.text_entry_active = app.text_entry_active(f.imgui());
  gate.local_document = in_local_document(app);
  gate.in_room = std::holds_alternative<mode::Room>(app.mode);
  gate.modal_open = modals::any_open(app);
  gate.timeline_locked = ticks::timeline_locked(app);
  gate.notation_read = ticks::notation_read(app);
  const std::vector<shortcuts::Action> actions = shortcuts::read_shortcuts(b.keys, gate);
  const std::size_t pages = b.pages.page_count();
  for (const shortcuts::Action a : actions) {
    switch (a) {
      case shortcuts::Action::Undo:
      case shortcuts::Action::Redo: {
        // Through the document commands: a guest's undo keeps the crop.
        if (menus::undo_or_walk(app, a == shortcuts::Action::Undo)) {
          b.frame->document_changed = true;
          f.request_repaint();
        }
        break;
      }
      case shortcuts::Action::NextPage:
      case shortcuts::Action::PreviousPage:
        if (pages > 0) {
          b.canvas.scroll_request = canvas::spread_step(b.canvas.current_page, a == shortcuts::Action::NextPage, pages,
                                                        b.view.mode, b.view.cover);
          f.request_repaint();
        }
        break;
      case shortcuts::Action::TogglePageView:
        if (page_view::toggle_page_view_mode(b.page_view, room_view(app))) {
          app.history->config.page_view_mode = static_cast<shared::page_view::PageViewMode>(b.page_view.own);
          app.history->save();
        }
        f.request_repaint();
        break;
      case shortcuts::Action::Fullscreen:
        f.set_fullscreen(!f.fullscreen());
        f.request_repaint();
        break;
      case shortcuts::Action::Escape:
        if (f.fullscreen()) f.set_fullscreen(false);
        f.request_repaint();
        break;
      case shortcuts::Action::Save:
        // The marks are written beside the PDF now, and the user is told how it went.
        documents::save(app, false);
        break;
      case shortcuts::Action::SaveAs: documents::save(app, true); break;
      case shortcuts::Action::ToggleTimeline:
        ticks::toggle_rehearsal_timeline(app);
        f.request_repaint();
        break;
      case shortcuts::Action::Transposition:
        ticks::toggle_transposition(app);
        f.request_repaint();
        break;
      case shortcuts::Action::ShareRoom: b.deferred_calls.emplace_back("trigger_share_room"); break;
      case shortcuts::Action::RequestPresent: b.deferred_calls.emplace_back("trigger_request_present"); break;
      case shortcuts::Action::CrownPresenter: b.deferred_calls.emplace_back("crown_presenter"); break;
      case shortcuts::Action::StandDown: b.deferred_calls.emplace_back("stand_down_as_presenter"); break;
    }
  }
  // The tool keys, over the presses the shortcuts left.
  if (std::holds_alternative<mode::Dashboard>(app.mode)) return;
  tool_keys::Gate tools_gate;
  tools_gate.text_entry_active = gate.text_entry_active;
  tools_gate.has_pages = pages > 0;
  tools_gate.timeline_shown = app.chrome->timeline_open;
  tools_gate.metronome_bar_open =
      app.audio->metronome && app.audio->metronome->bar_open && app.history->config.show_metronome && !f.fullscreen();
  tools_gate.experimental_audition = app.history->config.enable_experimental_audition;
  const tool_keys::Outcome keyed = tool_keys::read_tool_keys(b.keys, app.chrome->current_tool, tools_gate);
  if (keyed.changed) {
    app.chrome->current_tool = keyed.tool;
    f.request_repaint();
  }
  if (keyed.toggle_metronome) {
    audio::metronome(app).toggle_metronome();
    f.request_repaint();
  }
  if (keyed.toggle_audition_playback && b.tools) {
    instrument_audition::Ops(app).toggle_playback();
    f.request_repaint();
  }
  if (keyed.toggle_ruler_playback) b.deferred_calls.emplace_back("toggle_metric_ruler_playback");
  if (keyed.put_staff_down) b.deferred_calls.emplace_back("put_staff_down");
  if (keyed.delete_selected && delete_picked_or_selected(app)) {
    b.frame->document_changed = true;
    f.request_repaint();
  }
}

void drain_pages(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  BoardState& b = *app.board;
  if (!b.frame) return;
  const canvas::LoadEffects fx = canvas::drain_page_load(b.pages, *b.textures, f.now());
  if (fx.crash_report) report_crash(b, *fx.crash_report);
  if (fx.toast) show_toast(b, *fx.toast);
  if (fx.drop_pdf_bytes) app.document->pdf_bytes.reset();
  if (fx.changed) f.request_repaint();
  // While a loader runs, look again at the latest when its silence would count as hung.
  if (b.pages.channel) f.request_repaint_after(std::chrono::milliseconds(250));
}

void zoom(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  BoardState& b = *app.board;
  if (!b.frame) {
    b.keys.clear();
    b.scroll_y = 0;
    return;
  }
  canvas::ZoomInput in;
  in.keys = b.keys;
  in.command_held = b.command_held;
  in.scroll_y = b.scroll_y;
  const canvas::ZoomInputResult r = canvas::read_zoom_input(app.document->zoom_factor, in);
  b.keys.clear();
  b.scroll_y = 0;
  if (r.zoom && *r.zoom != app.document->zoom_factor) {
    app.document->zoom_factor = *r.zoom;
    b.pages.zoom_timers.zoom_changed(f.now());
    overlays::note_user_zoom_change(app, f.now());
    f.request_repaint();
  }
  const canvas::ZoomTick tick = b.pages.zoom_timers.tick(f.now());
  if (tick.write_span) overlays::write_viewer_zoom_span(app);
  if (b.pages.zoom_timers.rerender_pending()) f.request_repaint_after(std::chrono::milliseconds(100));
  if (!tick.rerender || !app.document->pdf_bytes) return;
  const canvas::RerenderPlan plan = canvas::rerender_plan(app.document->zoom_factor, b.pages.sizes_known);
  platform::shell::RepaintHandle wake = f.repaint_handle();
  canvas::start_page_load(
      b.pages, *app.document->pdf_bytes, [wake] { wake.request_repaint(); }, plan.render_scale,
      plan.first_load ? pdf::LoadKind::Document : pdf::LoadKind::ZoomRerender, f.now());
}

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

// After everything of the frame is drawn: the Spruce theme dresses the toolkit's buttons and
// window sheets in wood (nothing to do in the other themes).
void paint_woodwork(PdfViewerApp&, platform::shell::Frame& f, AppServices&) { theme::woodwork(f.imgui()); }

// Last of the frame, once nothing more is drawn with the glyphs of this frame's atlas: the whole
// glyph set built since the start is taken for the next frame, which the window is asked for.
void take_full_fonts(PdfViewerApp&, platform::shell::Frame& f, AppServices&) {
  if (theme::adopt_full_fonts(f.imgui())) f.request_repaint();
}

}  // namespace board
}  // namespace client::app
