// The board's shortcuts of the frame: the document's (undo, pages, layout, full screen, saving,
// the timeline) and then the tool keys over the presses they left.
#include <variant>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/app/board.hpp"
#include "client/src/app/board_parts.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/board_tools.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/app/instrument_step_audition.hpp"
#include "client/src/app/menus.hpp"
#include "client/src/app/modals.hpp"
#include "client/src/app/shortcuts.hpp"
#include "client/src/app/ticks.hpp"
#include "client/src/app/tool_keys.hpp"
#include "client/src/app/app_audio.hpp"
#include "client/src/audio/audio_state.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"

namespace client::app::board {

// True only when a metronome exists, its bar is open, the settings show it and the window is not
// in full screen. Take an open bar in full screen: the last test fails, the answer is false and
// Space stays free for others. The pedal's gate and the tool keys' gate below both ask here, so
// they agree on who owns Space.
bool metronome_takes_space(const PdfViewerApp& app, platform::shell::Frame& f) {
  return app.audio->metronome && app.audio->metronome->bar_open && app.history->config.show_metronome &&
         !f.fullscreen();
}

// The gate is built afresh from the state of the moment and changes nothing in the application, so
// it holds for this frame alone.
pedal::KeyGate pedal_gate(const PdfViewerApp& app, platform::shell::Frame& f) {
  pedal::KeyGate g;
  // Any one of the three is enough: typing in a field, an open modal, or the preferences kept with
  // the ticks.
  g.keyboard_taken = app.text_entry_active(f.imgui()) || modals::any_open(app) || app.ticks->preferences_open;
  const tools::ToolType tool = app.chrome->current_tool;
  // Two tools keep Space whatever the metronome does. With any other tool in hand it is free
  // unless the metronome takes it.
  g.space_free = tool != tools::ToolType::PassageAudition && tool != tools::ToolType::MetricRuler &&
                 !metronome_takes_space(app, f);
  // A selected mark keeps Backspace from the pedal. A board without tools has no selection, so the
  // key is free then.
  g.backspace_free = !(app.board->tools && app.board->tools->selection);
  return g;
}

// The actions are gathered into a list before the first one runs. The gate therefore describes the
// state before any of them, and an action that opens a window or changes the mode does not alter
// which others are carried out this frame.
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
  // Counted once, before the actions; the page steps and the tool keys' gate both use this number.
  const std::size_t pages = b.pages.page_count();
  for (const shortcuts::Action a : actions) {
    switch (a) {
      case shortcuts::Action::Undo:
      case shortcuts::Action::Redo: {
        // Through the document commands: a guest's undo keeps the crop.
        if (menus::undo_or_walk(app, a == shortcuts::Action::Undo)) {
          // Set only when something was undone or redone. With nothing to walk back to, the
          // document is not reported as changed and no repaint is asked for.
          b.frame->document_changed = true;
          f.request_repaint();
        }
        break;
      }
      case shortcuts::Action::NextPage:
      case shortcuts::Action::PreviousPage:
        // A step needs a page to land on, so an empty board ignores both keys.
        if (pages > 0) {
          // This leaves a request on the canvas rather than moving the page here. The step counts
          // from the current page and takes the view mode and cover setting into account, since
          // they decide which pages stand together.
          b.canvas.scroll_request = canvas::spread_step(b.canvas.current_page, a == shortcuts::Action::NextPage, pages,
                                                        b.view.mode, b.view.cover);
          f.request_repaint();
        }
        break;
      case shortcuts::Action::TogglePageView:
        if (page_view::toggle_page_view_mode(b.page_view, room_view(app))) {
          // The user's own choice is what goes into the settings, and it is saved only when the
          // toggle reports a change.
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
        // Escape can only leave full screen, never enter it.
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
      // The four room actions are queued by name on the board instead of being called inside this
      // loop.
      case shortcuts::Action::ShareRoom: b.deferred_calls.emplace_back("trigger_share_room"); break;
      case shortcuts::Action::RequestPresent: b.deferred_calls.emplace_back("trigger_request_present"); break;
      case shortcuts::Action::CrownPresenter: b.deferred_calls.emplace_back("crown_presenter"); break;
      case shortcuts::Action::StandDown: b.deferred_calls.emplace_back("stand_down_as_presenter"); break;
    }
  }
  // The tool keys, over the presses the shortcuts left.
  if (std::holds_alternative<mode::Dashboard>(app.mode)) return;
  // Text entry is carried over from the first gate, while the timeline and metronome are read now,
  // after the actions have run.
  tool_keys::Gate tools_gate;
  tools_gate.text_entry_active = gate.text_entry_active;
  tools_gate.has_pages = pages > 0;
  tools_gate.timeline_shown = app.chrome->timeline_open;
  tools_gate.metronome_bar_open = metronome_takes_space(app, f);
  tools_gate.experimental_audition = app.history->config.enable_experimental_audition;
  const tool_keys::Outcome keyed = tool_keys::read_tool_keys(b.keys, app.chrome->current_tool, tools_gate);
  if (keyed.changed) {
    // The keys were read against the tool held until now; the new one takes effect from here on.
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
  // The order of the test matters: the delete runs only when its key was pressed, and the document
  // counts as changed only when something went.
  if (keyed.delete_selected && delete_picked_or_selected(app)) {
    b.frame->document_changed = true;
    f.request_repaint();
  }
}

}  // namespace client::app::board
