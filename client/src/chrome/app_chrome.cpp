// The chrome's members of the application's frame: the chords before the frame, and the chrome
// step inside it.
#include <chrono>
#include <utility>

#include "imgui.h"

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/menus.hpp"
#include "client/src/app/modals.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/app/ticks.hpp"
#include "client/src/chrome/app_chrome_parts.hpp"
#include "client/src/chrome/rail_gui.hpp"
#include "client/src/chrome/shell_chords.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_link.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/theme/style.hpp"

namespace client::chrome {

void take_chords(app::PdfViewerApp& app, ImGuiContext* imgui, platform::shell::RawInput& input) {
  if (!app.chrome) return;
  ShellChords chords = chord_input_from(input, app.text_entry_active(imgui));
  if (chords.input.presses.empty()) return;
  // The chords whose operations are missing do nothing but are still consumed.
  const ChordContext ctx = app::menus::chord_context(app);
  std::vector<ChordAction> actions = frame_stage_chords(chords.input, ctx);
  ChromeState& s = *app.chrome;
  if (app.history) seed_notation_toolbar(s, app.history->config);
  const NotationKeys nk =
      notation_toolbar_keys(chords.input, {ctx.modal, s.timeline_open, s.notation.shown, s.notation.armed_now()});
  s.notation_keys.give_back = s.notation_keys.give_back || nk.give_back;
  if (nk.digit) s.notation_keys.digit = nk.digit;
  for (ChordAction a : board_stage_chords(chords.input, ctx)) actions.push_back(a);
  for (ChordAction a : side_chords(chords.input, ctx)) actions.push_back(a);
  // The board's shortcut step reads the same key events after this (page keys, page view, full
  // screen, zoom), so they stay in the list.
  for (ChordAction a : actions) app.chrome->pending_actions.push_back(a);
}

void seed_notation_toolbar(ChromeState& s, const history::HistoryConfig& config) {
  if (s.notation_seeded) return;
  s.notation.shown = config.show_notation_toolbar;
  s.notation.position = config.notation_toolbar_pos;
  s.notation_seeded = true;
}

std::optional<NotationSymbol> take_armed_notation(ChromeState& s) {
  if (!s.notation.armed_now() || s.current_tool != tools::ToolType::NotationStamp) return std::nullopt;
  const NotationSymbol mark = *s.notation.armed;
  CurrentTool tool = current_tool_name(s);
  disarm(s.notation, tool);
  set_current_tool(s, tool);
  return mark;
}

void toggle_highlight_bar(ChromeState& s) {
  s.highlight_bar = !s.highlight_bar;
  if (s.highlight_bar) return;
  s.count_in.reset();
  s.page_turn->stop_count_in();
  s.cued = false;
  s.following_started = false;
}

namespace {
// The participant toast beside the room pill (the bottom right of the board before it is drawn).
void draw_participant_toast(app::PdfViewerApp& app, ChromeState& s, platform::shell::Frame& f) {
  const bool pressed = ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right);
  const Rect free = rail_free_area(board_area(f), false, f.fullscreen());
  const ParticipantFrame pf = participant_toast_frame(s.participant, std::holds_alternative<app::mode::Room>(app.mode),
                                                      pressed, f.time(), rect_of(s.registry, "room_pill"), free);
  if (!s.participant) return;
  show_participant_toast(s.registry, *s.participant, pf, theme::active_theme());
  if (pf.repaint_after) f.request_repaint_after(std::chrono::milliseconds(static_cast<int>(*pf.repaint_after * 1000)));
}
}  // namespace

// What the timeline's bar shows of the rehearsal timeline (which the board's ticks keep fresh and
// play), rebuilt when its marks changed.
struct AppTimeline {
  TimelineIndexView view;
  std::optional<document_actions::TimelineFingerprint> view_of;
};

namespace {

// Opens or closes the timeline when the menu or the bar asks, draws its bar and, while a past
// moment is shown, its banner; the tool is put away and editing is locked meanwhile.
void run_timeline(app::PdfViewerApp& app, ChromeState& s, platform::shell::Frame& f) {
  if (!s.timeline) s.timeline = std::make_shared<AppTimeline>();
  document_actions::RehearsalTimeline& t = app.ticks->timeline;
  platform::crdt::Doc* doc = app.annotations ? app.annotations->doc.get() : nullptr;
  bool text_editing = false;
  bool selection = app.board->tools && app.board->tools->selection.has_value();
  auto& calls = app.board->deferred_calls;
  if (const auto at = std::find(calls.begin(), calls.end(), "toggle_rehearsal_timeline"); at != calls.end()) {
    calls.erase(at);
    if (doc) app::ticks::toggle_rehearsal_timeline(app);
  }
  s.timeline_open = t.open && doc;
  if (!s.timeline_open) {
    s.timeline_past = false;
    s.score_filter.cutoff_ms.reset();
    return;
  }
  if (!s.timeline->view_of || s.timeline->view_of != t.built) {
    std::vector<TimelineEntry> entries;
    entries.reserve(t.index.entries.size());
    for (const auto& e : t.index.entries) entries.push_back({e.kind, static_cast<int64_t>(e.at_ms)});
    s.timeline->view = TimelineIndexView::of(std::move(entries));
    s.timeline->view_of = t.built;
  }
  const AppTheme th = theme::active_theme();
  const Rect free = rail_free_area(board_area(f), app.history->config.show_bottom_bar, f.fullscreen());
  std::optional<int64_t> position;
  if (t.scrubber.cutoff) position = static_cast<int64_t>(*t.scrubber.cutoff);
  const TimelineBarAction a =
      show_timeline_bar(s.registry, {free, &s.timeline->view, position, t.scrubber.playing, t.scrubber.speed}, th);
  using K = TimelineBarAction::Kind;
  switch (a.kind) {
    case K::None: break;
    case K::Start: t.scrubber.to_start(t.index); break;
    case K::Back: t.scrubber.step_backward(t.index); break;
    case K::Play: t.scrubber.toggle_play(t.index); break;
    case K::Forward: t.scrubber.step_forward(t.index); break;
    case K::Present: t.scrubber.scrub_to(t.index, t.index.stamps.size()); break;
    case K::Scrub: t.scrubber.scrub_to(t.index, static_cast<std::size_t>(a.count)); break;
    case K::Speed: t.scrubber.speed = next_speed(t.scrubber.speed); break;
    case K::Close: app::ticks::toggle_rehearsal_timeline(app); break;
  }
  if (a.kind != K::None) f.request_repaint();
  if (t.open && t.scrubber.cutoff) {
    position = static_cast<int64_t>(*t.scrubber.cutoff);
    if (show_timeline_banner(s.registry, s.timeline->view, position, free, th)) {
      t.scrubber.scrub_to(t.index, t.index.stamps.size());
      f.request_repaint();
    }
  }
  document_actions::apply_timeline_lock(t, {s.current_tool, false, text_editing, selection});
  if (!selection && app.board->tools) app.board->tools->selection.reset();
  s.timeline_open = t.open;
  s.timeline_past = t.open && t.scrubber.cutoff.has_value();
  s.score_filter.cutoff_ms = t.open ? t.scrubber.cutoff : std::nullopt;
}

}  // namespace

bool room_participants(app::PdfViewerApp& app, const std::vector<std::string>& names, double now) {
  if (!app.chrome) return false;
  ChromeState& s = *app.chrome;
  const auto* room = std::get_if<app::mode::Room>(&app.mode);
  if (!room) return false;
  namespace rr = shared::room_roster;
  const rr::RosterChange change = s.roster.apply(names);
  // The user's own name is compared as the roster keeps names: trimmed, in lower case.
  rr::RosterTracker me;
  me.apply({app.local_participant_name()});
  const auto is_local = [&](std::string_view name) {
    rr::RosterTracker other;
    other.apply({std::string(name)});
    return !me.members.empty() && other.members == me.members;
  };
  const auto notice = rr::ParticipantNotice::from_change(change, is_local, rr::room_label(room->name, room->code));
  if (!notice) return false;
  s.participant = ParticipantToast{notice->text, notice->detail, now};
  s.room_pulse_start = now;
  theme::request_repaint();
  return true;
}

namespace {
// A middle click on a page brings a hidden notation toolbar back (and saves that). Read before
// the registries are emptied, so the islands of the last frame still tell what lies over the page.
void middle_click_shows_notation_toolbar(app::PdfViewerApp& app, ChromeState& s) {
  if (!app.history || !app.board) return;
  seed_notation_toolbar(s, app.history->config);
  if (s.notation.shown) return;
  if (!ImGui::GetCurrentContext() || !ImGui::IsMouseClicked(ImGuiMouseButton_Middle)) return;
  if (app.modals && app::modals::any_open(app)) return;
  const ImVec2 m = ImGui::GetIO().MousePos;
  const Vec2 at{m.x, m.y};
  const auto& pages = app.board->drawn.page_rects;
  if (covers(s.registry, at) || std::none_of(pages.begin(), pages.end(), [&](const Rect& r) { return r.contains(at); }))
    return;
  s.notation.shown = true;
  app.history->config.show_notation_toolbar = true;
  app.history->save();
}
}  // namespace

void frame(app::PdfViewerApp& app, platform::shell::Frame& f, app::AppServices&) {
  if (!app.chrome) return;
  ChromeState& s = *app.chrome;
  middle_click_shows_notation_toolbar(app, s);
  s.settings_pill_rect = rect_of(s.registry, "settings_pill");
  s.tip_pill_rect = rect_of(s.registry, "tip_pill");
  s.page_pill_rect = rect_of(s.registry, "page_pill");
  begin_frame(s.registry);
  const double now = f.time();
  // The board drew this frame before the chrome: where its first page stands tells its scroll
  // offset (a counted movement asks for the frame that lets the fade end).
  if (const auto& pages = app.board->drawn.page_rects; !pages.empty()) {
    if (note_board_position(s.motion, -pages.front().min.x, -pages.front().min.y, now))
      f.request_repaint_after(std::chrono::milliseconds(static_cast<int>(kMotionHold * 1000)));
  } else {
    s.motion.last_position.reset();  // a board shown again starts without movement
  }
  set_scrolling(s.dim, s.motion, now);
  apply_notation_keys(app, s, f);
  for (ChordAction a : s.pending_actions) {
    switch (a) {
      // Full screen, leaving it with Escape, and the zoom belong to the board's shortcut step
      // (which reads the same keys first); the chrome only quits and puts down the tool in hand.
      case ChordAction::Quit: f.close_window(); break;
      case ChordAction::Dismiss:
        // The tool goes away, and so do the selection and the open comment's card.
        s.current_tool = tools::ToolType::None;
        s.open_flyout.reset();
        if (app.board->tools) app.board->tools->selection.reset();
        app::overlays::close_comment_window(app);
        break;
      default:
        // The board's shortcut step reads the page keys, saving, undo and the rooms' chords from
        // the same presses; the rest are carried out here.
        app::menus::carry_out_chord(app, f, a);
        break;
    }
  }
  s.pending_actions.clear();
  if (!std::holds_alternative<app::mode::Dashboard>(app.mode) && app.history) {
    draw_part_pill(app, s, f);
    run_timeline(app, s, f);
    draw_participant_toast(app, s, f);
    draw_rail(app, s, f);
    draw_page_turn_overlays(app, s, f);
  }
  if (!std::holds_alternative<app::mode::Room>(app.mode)) {
    // A room entered later starts from its own first list.
    s.roster.reset();
    s.room_pulse_start.reset();
  }
  // The room's connection is down: a banner says so until it is back.
  if (std::holds_alternative<app::mode::Room>(app.mode)) {
    const auto& link = *app.room->link;
    if (disconnected_banner_shown(true, link.net.has_value(), link.net && link.net->connected->load())) {
      const ImVec2 size = ImGui::GetIO().DisplaySize;
      show_disconnected_banner(s.registry, {size.x, size.y});
      f.request_repaint_after(std::chrono::milliseconds(static_cast<int>(kDisconnectedRecheck * 1000)));
    }
  }
  // What the board's steps posted (a failed load or save, a mark refused): the newest shows, for
  // three seconds from this frame.
  const auto& posted = app.board->toasts;
  if (posted.size() < s.board_toasts_seen) s.board_toasts_seen = 0;
  if (posted.size() > s.board_toasts_seen) {
    s.toast.message = posted.back();
    s.toast.posted_at = now;
    s.board_toasts_seen = posted.size();
  }
  if (auto message = generic_toast_frame(s.toast, now)) {
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    show_generic_toast(*message, {size.x, size.y}, theme::active_theme());
    theme::request_repaint();
  }
}

}  // namespace client::chrome
