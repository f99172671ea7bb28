// The frame's commands as the application composes them: read off the key presses before the
// frame (the gates of the keyboard's rows and of the tool keys), and the handlers and key rows of
// the commands whose features are still composed here; the registry carries every command out,
// whatever asked for it, in the one step of the frame before the board is drawn.
#include "client/src/app/commands_step.hpp"

#include <cstdio>
#include <cstdlib>
#include <variant>

#include "client/src/app/account_session.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/board_tools.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/library_window_calls.hpp"
#include "client/src/app/menus_calls.hpp"
#include "client/src/app/modals.hpp"
#include "client/src/app/modals_switches.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/app/preferences_calls.hpp"
#include "client/src/app/room_share.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/start_page/start_step.hpp"
#include "client/src/app/start_step_calls.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/tools/tool_keys.hpp"
#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/bar_fixer/bar_fixer_state.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/app/window.hpp"
#include "client/src/audio/audio_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/viewport.hpp"
#include "client/src/audio/metronome_driver.hpp"
#include "client/src/app/chrome_calls.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/chrome/launch.hpp"
#include "client/src/chrome/shell_chords.hpp"
#include "client/src/document_actions/score_map.hpp"
#include "client/src/start_page/start_page.hpp"
#include "client/src/widgets/menu_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/rooms/presenter.hpp"
#include "client/src/sync/annotation_document.hpp"

namespace client::app::command_step {

namespace {

using platform::shell::KeyEvent;

void turn_page(PdfViewerApp& app, platform::shell::Frame& f, bool forward) {
  if (scroll_by_spread(*app.board, forward)) f.request_repaint();
}

void document_changed(PdfViewerApp& app, platform::shell::Frame& f) {
  if (app.board->frame) app.board->frame->document_changed = true;
  f.request_repaint();
}

// Escape: full screen ends; the room-share window closes when it is open, and otherwise the tool
// goes away, with the selection and the open comment's card, unless a window took the press.
void escape(PdfViewerApp& app, platform::shell::Frame& f, bool taken) {
  if (app.board->frame) {
    if (f.fullscreen()) f.set_fullscreen(false);
    f.request_repaint();
  }
  if (!app.chrome) return;
  if (room_share::window_open(app)) {
    room_share::close_window(app);
    f.request_repaint();
    return;
  }
  if (taken) return;
  chrome::ChromeState& s = *app.chrome;
  s.current_tool = tools::ToolType::None;
  s.open_flyout.reset();
  if (app.board->tools) app.board->tools->selection.reset();
  overlays::close_comment_window(app);
}


// A score the library asked to open: the reason it did not open is told; once open it is hosted
// when the create-room prompt waited for it, and split by instrument when that was asked.
void open_library_score(PdfViewerApp& app, const LibraryOpen& o) {
  if (auto opened = documents::open(app, o.path); !opened) {
    if (app.board) show_toast(*app.board, opened.error());
    return;
  }
  if (o.host_if_armed) start::host_if_armed(app, o.path);
  if (o.split && app.ticks)
    documents::with_session(app, [&](document_actions::DocumentSession& s, document_actions::DocumentWorld&) {
      document_actions::request_split_of_opened(app.ticks->score_map, app.ticks->score_map_engine, s);
    });
}

// What the features ask of the others while they run, carried out at once in the frame that asked
// (the application's own, until their features carry them out).
void hand_in_at_once(PdfViewerApp& app, frame::Registry& slots) {
  slots.handle_at_once(Command::ShowToast, [&app](const Queued& q) {
    const auto* text = std::get_if<Text>(&q.payload);
    if (text && app.board) show_toast(*app.board, text->text);
  });
  slots.handle_at_once(Command::OpenLibraryScore, [&app](const Queued& q) {
    if (const auto* o = std::get_if<LibraryOpen>(&q.payload)) open_library_score(app, *o);
  });
  slots.handle_at_once(Command::JoinRoom, [&app](const Queued& q) {
    const auto* text = std::get_if<Text>(&q.payload);
    if (text) rooms::begin_join(app, text->text);
  });
  slots.handle_at_once(Command::ApplyStartAction, [&app](const Queued& q) {
    if (const auto* a = std::get_if<StartAnswer>(&q.payload); a && app.start) {
      const std::optional<start_page::StartAction> answer = a->action;
      if (a->record) start_page::assign_answer(app.start->last_action, answer);
      start::apply_start_action(app, a->action);
    }
  });
  slots.handle_at_once(Command::LoadRoster, [&app](const Queued&) {
    account::load_roster_once(app);
  });
  slots.handle_at_once(Command::ForgetRoster, [&app](const Queued&) {
    account::forget_roster(app);
  });
  slots.handle_at_once(Command::DisarmLibraryPick, [&app](const Queued&) {
    if (app.start) (void)start::disarm_library_pick(app);
  });
  slots.handle_at_once(Command::DropRoomIntent, [&app](const Queued&) {
    app.pending_room_intent.reset();
  });
  slots.handle_at_once(Command::SendDocumentChanges, [&app](const Queued&) {
    if (std::holds_alternative<mode::Room>(app.mode)) app.broadcast_crdt_update();
  });
  slots.handle_at_once(Command::ShowComment, [&app](const Queued& q) {
    if (const auto* c = std::get_if<CommentSpot>(&q.payload)) overlays::jump_to_comment(app, c->page, c->x, c->y);
  });
  slots.handle_at_once(Command::KeepPresenterView, [&app](const Queued& q) {
    if (const auto* u = std::get_if<shared::room_messages::ViewportUpdate>(&q.payload); u && app.rooms)
      app.rooms->presenter.follow.presenter_view = *u;
  });
  slots.handle_at_once(Command::StartJoin, [&app](const Queued& q) {
    const auto* text = std::get_if<Text>(&q.payload);
    if (text) app.start_join(text->text);
  });
}

// What the commands of the keys, the menus and the bars ask of the features still composed here,
// carried out by the commands step (the application's own, until their features carry them out).
void hand_in_handlers(PdfViewerApp& app, frame::Registry& slots) {
  using Handler = frame::Handler;
  auto handle = [&slots](std::initializer_list<Command> commands, const Handler& handler) {
    for (Command c : commands) slots.handle(c, handler);
  };
  handle({Command::OpenFile}, [&app](const Queued&, platform::shell::Frame&) { documents::open_with_dialog(app); });
  handle({Command::Quit}, [](const Queued&, platform::shell::Frame& f) { f.close_window(); });
  handle({Command::NextPage, Command::PreviousPage}, [&app](const Queued& q, platform::shell::Frame& f) {
    turn_page(app, f, q.command == Command::NextPage);
  });
  handle({Command::TogglePageView}, [&app](const Queued&, platform::shell::Frame&) { ::client::menus::toggle_page_view(menus_calls::deps(app)); });
  handle({Command::SaveAs, Command::Save}, [&app](const Queued& q, platform::shell::Frame&) {
    // The marks are written beside the PDF now, and the user is told how it went.
    documents::save(app, q.command == Command::SaveAs);
  });
  handle({Command::Redo, Command::Undo}, [&app](const Queued& q, platform::shell::Frame& f) {
    // Through the document commands: a guest's undo keeps the crop.
    if (::client::menus::undo_or_walk(menus_calls::deps(app), q.command == Command::Undo)) document_changed(app, f);
  });
  handle({Command::Escape}, [&app](const Queued& q, platform::shell::Frame& f) {
    // An Escape that closes a dial, an inspector, the palette or the chord editor (which see it
    // later in this frame) leaves the tool in hand.
    const bool window = instrument_steps::window_takes_escape(app::instrument_calls::deps(app)) ||
                        (app.overlays && app.overlays->chord_editor);
    escape(app, f, window || std::holds_alternative<EscapeTaken>(q.payload));
  });
  handle({Command::ToggleFullScreen}, [](const Queued&, platform::shell::Frame& f) { f.set_fullscreen(!f.fullscreen()); });
  handle({Command::ChooseTool}, [&app](const Queued& q, platform::shell::Frame&) {
    if (!app.chrome) return;
    if (const auto* tool = std::get_if<tools::ToolType>(&q.payload)) app.chrome->current_tool = *tool;
  });
  handle({Command::ToggleMetronome},
         [&app](const Queued&, platform::shell::Frame&) { app::practice_calls::metronome(app).toggle_metronome(); });
  handle({Command::DeleteSelection}, [&app](const Queued&, platform::shell::Frame& f) {
    if (app.board->tools && delete_picked_or_selected(app)) document_changed(app, f);
  });
  handle({Command::OpenStory}, [](const Queued&, platform::shell::Frame&) {
    // The browser is started without a shell, and only for a web address; a browser that does
    // not start is only noted.
    if (!chrome::open_story_page(chrome::system_launcher(), std::getenv(chrome::kStoryUrlVariable)))
      std::fputs("[help] the browser could not be started for the story page\n", stderr);
  });
  handle({Command::ZoomIn, Command::ZoomOut, Command::ResetZoom}, [&app](const Queued& q, platform::shell::Frame& f) {
    const canvas::ZoomStep step = q.command == Command::ZoomIn    ? canvas::ZoomStep::In
                                  : q.command == Command::ZoomOut ? canvas::ZoomStep::Out
                                                                  : canvas::ZoomStep::Reset;
    board_calls::zoom_to(app, f, canvas::stepped_zoom(app.document->zoom_factor, step));
  });
}

// Whether this client is the room's active presenter.
bool presenting(const PdfViewerApp& app) {
  if (!std::holds_alternative<mode::Room>(app.mode) || !app.annotations->doc) return false;
  const std::optional<std::string> who = ::client::rooms::stored_presenter(*app.annotations->doc);
  return who && *who == app.local_participant_name();
}

}  // namespace

KeyGate key_gate(const PdfViewerApp& app, ImGuiContext* imgui) {
  KeyGate g;
  g.text_entry_active = app.text_entry_active(imgui);
  g.modal_open = app.modals && modals::any_open(app);
  g.local_document = std::holds_alternative<mode::LocalDocument>(app.mode);
  if (const auto* room = std::get_if<mode::Room>(&app.mode)) {
    g.in_room = true;
    g.hosting = room->hosted;
  }
  g.presenting = presenting(app);
  g.timeline_locked = app.ticks && ticks::timeline_locked(app);
  g.notation_read = app.ticks && ticks::notation_read(app);
  g.preferences_open = app.ticks && preferences::is_open(app);
  return g;
}

tools::tool_keys::Gate tool_key_gate(const PdfViewerApp& app, ImGuiContext* imgui) {
  tools::tool_keys::Gate gate;
  const KeyGate keys = key_gate(app, imgui);
  // A dialog that holds the board, or Preferences, has the keyboard: P must not pick the pen behind
  // it, nor Delete take the selected mark.
  gate.blocked = keys.modal_open || keys.preferences_open;
  gate.text_entry_active = keys.text_entry_active;
  gate.has_pages = app.board->pages.page_count() > 0;
  gate.timeline_shown = app.chrome->timeline_open;
  const auto& selection = app.board->tools->selection;
  gate.metric_ruler_selected = selection && tools::whole_of(selection->kind) == tools::SelKind::MetricRuler;
  gate.metronome_bar_open = board_calls::metronome_takes_space(app, app.window->fullscreen);
  gate.experimental_audition = app.history->config.enable_experimental_audition;
  return gate;
}

namespace {

// The tool keys, over the presses the table left: each queues its command. Their conditions are
// read as the last frame left them (full screen as it started).
void take_tool_keys(PdfViewerApp& app, ImGuiContext* imgui, const std::vector<KeyEvent>& keys, Commands& queue) {
  if (std::holds_alternative<mode::Dashboard>(app.mode) || !app.history || !app.audio) return;
  const tools::tool_keys::Gate gate = tool_key_gate(app, imgui);
  // The tool in hand is the one the frame's earlier keys asked for, when they did.
  tools::ToolType current = app.chrome->current_tool;
  for (const Queued& q : queue.queued)
    if (const auto* tool = std::get_if<tools::ToolType>(&q.payload); tool && q.command == Command::ChooseTool)
      current = *tool;
  const tools::tool_keys::Outcome keyed = tools::tool_keys::read_tool_keys(keys, current, gate);
  if (keyed.changed) queue.push(Command::ChooseTool, keyed.tool);
  if (keyed.toggle_metronome) queue.push(Command::ToggleMetronome);
  if (keyed.toggle_audition_playback) queue.push(Command::ToggleAuditionPlayback);
  if (keyed.toggle_ruler_playback) queue.push(Command::ToggleRulerPlayback);
  if (keyed.put_staff_down) queue.push(Command::PutStaffDown);
  if (keyed.delete_selected) queue.push(Command::DeleteSelection);
  if (app.modals) {
    if (keyed.fixer_next) (void)bar_fixer::step_problem(app, true);
    if (keyed.fixer_previous) (void)bar_fixer::step_problem(app, false);
    if (keyed.fixer_flip_original) bar_fixer::set_original(app, !app.modals->bar_fixer->session.original);
  }
}

}  // namespace

void take_keys(PdfViewerApp& app, ImGuiContext* imgui, std::vector<KeyEvent>& keys) {
  if (!app.commands) return;
  Commands& queue = *app.commands;
  // The notation toolbar reads every press of the frame, those the rows take among them.
  const std::vector<KeyEvent> frame_keys = keys;
  read_keys(keys, key_gate(app, imgui), app.frame_slots.key_rows(), queue);
  if (!app.chrome) return;
  take_tool_keys(app, imgui, keys, queue);
  // While a menu is open, Escape is the menu's: it closes the menu, and puts nothing away.
  const bool menu_open = theme::bar_menu_open(imgui);
  if (menu_open) escape_taken(queue);
  // The notation toolbar's keys: Escape gives back the tool kept for an armed mark (and then puts
  // nothing away), the digits pick the bar's marks.
  chrome::ChordInput chords = chrome::chord_input_from(frame_keys, app.text_entry_active(imgui));
  if (menu_open)
    std::erase_if(chords.presses, [](const chrome::KeyPress& p) { return p.key == platform::shell::Key::Escape; });
  if (chords.presses.empty()) return;
  chrome::ChromeState& s = *app.chrome;
  if (app.history) chrome::seed_notation_toolbar(s, app.history->config);
  const bool modal = app.modals && modals::any_open(app);
  const chrome::NotationKeys nk =
      chrome::notation_toolbar_keys(chords, {modal, s.timeline_open, s.notation.shown, s.notation.armed_now()});
  s.notation_keys.give_back = s.notation_keys.give_back || nk.give_back;
  if (nk.digit) s.notation_keys.digit = nk.digit;
  if (nk.give_back) escape_taken(queue);
}

void carry_out_asked(PdfViewerApp& app, std::size_t from) {
  if (app.commands) app.frame_slots.carry_out_asked(*app.commands, from);
}

namespace {

using platform::shell::Key;
using namespace ::client::frame::commands::gates;

// The keys of the commands this step carries out itself: the file's, the page's and the zoom's,
// undo and redo and full screen.
constexpr Row kKeys[] = {
    {Command::OpenFile, {cmd(Key::O)}, 1, TESSALINE_COMMAND_KEY "+O", not_modal, true, true},
    {Command::Quit, {cmd(Key::Q)}, 1, TESSALINE_COMMAND_KEY "+Q", nullptr, true},
    {Command::NextPage, {cmd(Key::ArrowRight)}, 1, TESSALINE_COMMAND_KEY "+Right", no_text},
    {Command::PreviousPage, {cmd(Key::ArrowLeft)}, 1, TESSALINE_COMMAND_KEY "+Left", no_text},
    {Command::TogglePageView, {cmd(Key::Num2, kAlt)}, 1, TESSALINE_COMMAND_KEY "+Alt+2"},
    {Command::SaveAs, {cmd(Key::S, kShift)}, 1, TESSALINE_COMMAND_KEY "+Shift+S", no_text},
    {Command::Save, {cmd(Key::S)}, 1, TESSALINE_COMMAND_KEY "+S", no_text},
    {Command::Redo, {cmd(Key::Z, kShift), cmd(Key::Y)}, 2, TESSALINE_COMMAND_KEY "+Y", free_history},
    {Command::Undo, {cmd(Key::Z, kNoShift)}, 1, TESSALINE_COMMAND_KEY "+Z", free_history},
    {Command::Escape, {{Key::Escape, kAnyMods}}, 1, ""},
    {Command::ToggleFullScreen, {{Key::F11, kBare}}, 1, "F11"},
    // The zoom keys are read under a dialog and in a text field too.
    {Command::ZoomIn, {cmd(Key::Equals)}, 1, TESSALINE_COMMAND_KEY "++", nullptr, true},
    {Command::ZoomOut, {cmd(Key::Minus)}, 1, TESSALINE_COMMAND_KEY "+-", nullptr, true},
    {Command::ResetZoom, {cmd(Key::Num0)}, 1, TESSALINE_COMMAND_KEY "+0", nullptr, true},
};

}  // namespace

void install(PdfViewerApp& app, frame::Registry& slots) {
  slots.keys(kKeys);
  hand_in_handlers(app, slots);
  hand_in_at_once(app, slots);
  slots.fill("commands", [&app](platform::shell::Frame& f) { carry_out(app, f, app.services); });
}

void carry_out(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  if (!app.commands || !app.board) return;
  // The menu row the user clicked in the last frame's menus.
  if (app.menus && app.menus->picked)
    ::client::menus::carry_out(*app.commands, f, *std::exchange(app.menus->picked, std::nullopt));
  app.frame_slots.carry_out_queued(*app.commands, f, app.board->frame.has_value());
}

}  // namespace client::app::command_step
