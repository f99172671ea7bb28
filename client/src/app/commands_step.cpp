// The frame's commands as the application composes them: the one step of the frame, before
// the board is drawn, in which the registry carries every queued command out, whatever asked for
// it, and the key readers' conditions as the application sets them (the dialogs, Preferences, the
// text fields, the room and its presenter, the timeline and the score's reading, the board's pages
// and selection, the metronome's bar and the audition's switch).
#include "client/src/app/commands_step.hpp"

#include <imgui.h>

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "client/src/app/app.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/app/menus_calls.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/app/preferences_calls.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/app/window.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/ui/toolbar/bars_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/ui/toolbar/bars_options_state.hpp"
#include "client/src/rooms/presenter.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/model/presenter_names.hpp"

namespace client::app::command_step {

namespace {

// Whether this client is the room's active presenter.
bool presenting(const PdfViewerApp& app) {
  if (!std::holds_alternative<mode::Room>(app.mode) || !app.annotations->doc) return false;
  const std::optional<std::string> who = ::client::rooms::stored_presenter(*app.annotations->doc);
  return who && model::names_this_client(*who, app.local_user(), app.local_participant_name());
}

}  // namespace

KeyGate key_gate(const PdfViewerApp& app, ImGuiContext*) {
  KeyGate g;
  // Who has the keyboard, as the frame worked it out once before its keys were read.
  g.text_entry_active = app.keyboard.text_field;
  g.modal_open = app.keyboard.blocked;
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
  // A dialog working on the document or the lesson (or Preferences) blocks the frame: P must not
  // pick the pen behind it, nor Delete take the selected mark.
  gate.blocked = keys.modal_open;
  gate.text_entry_active = keys.text_entry_active;
  gate.has_pages = app.board->pages.page_count() > 0;
  gate.timeline_shown = app.chrome->timeline_open;
  if (app.board->tools) {
    const auto& selection = app.board->tools->selection;
    gate.metric_ruler_selected = selection && tools::whole_of(selection->kind()) == tools::SelKind::MetricRuler;
  }
  gate.metronome_bar_open = board_calls::metronome_takes_space(app, app.window->fullscreen);
  gate.experimental_audition = app.history->config.enable_experimental_audition;
  if (app.bars && app.bars->options) gate.previous_tool = app.bars->options->bar.tool_change.before_last_change;
  return gate;
}

namespace {

// The application as the key readers see it.
class AppKeyboard final : public ::client::keyboard::Host {
 public:
  explicit AppKeyboard(PdfViewerApp& app) : app_(app) {}
  client::frame::commands::Commands* queue() const override { return app_.commands.get(); }
  std::span<const client::frame::commands::Row> rows() const override { return app_.frame_slots.key_rows(); }
  ::client::keyboard::Gates gates(ImGuiContext* imgui) const override {
    ::client::keyboard::Gates g;
    g.keys = key_gate(app_, imgui);
    g.fullscreen = app_.window && app_.window->fullscreen;
    // The board's tool is the start page's too: a letter typed there takes up the tool the next
    // score opens with.
    if (app_.chrome && app_.board && app_.history && app_.audio) g.tools = tool_key_gate(app_, imgui);
    return g;
  }
  ui::chrome::ChromeState* chrome() const override { return app_.chrome.get(); }
  const history::HistoryConfig* settings() const override { return app_.history ? &app_.history->config : nullptr; }

 private:
  PdfViewerApp& app_;
};

}  // namespace

::client::keyboard::Deps keyboard_deps(PdfViewerApp& app) { return {std::make_shared<AppKeyboard>(app)}; }

void carry_out_asked(PdfViewerApp& app, std::size_t from) {
  if (app.commands) app.frame_slots.carry_out_asked(*app.commands, from);
}

namespace {

using client::frame::commands::Command;

// The keys that the frame reads at its own places: the forScore import key before the library's
// dialogs; in the prologue Ctrl+F first of all, then, after the updater's answers, the global
// shortcuts (open, quit, crop, comments) and the bar fixer's, audition's and metronome's keys, and
// after the notation toolbar's keys Ctrl+R and the tool letters; after hands-free its pause and the
// preferences keys.
constexpr Command kForscoreShortcut[] = {Command::ImportForscore};
constexpr Command kSearchShortcut[] = {Command::ToggleSearch};
// Right after hands-free: its pause key, then the preferences key.
constexpr Command kHandsFreeAndPreferences[] = {Command::ToggleHandsFreePause, Command::OpenPreferences};
// Ctrl+R and the tool letters, with the ruler's Space, the staff tool's Escape and Delete: read
// once the notation toolbar's keys are carried out.
constexpr Command kToolKeys[] = {Command::RecallTool, Command::ChooseTool, Command::ToggleRulerPlayback,
                                 Command::PutStaffDown, Command::DeleteSelection};
constexpr Command kGlobalShortcuts[] = {
    Command::OpenFile,           Command::Quit,          Command::OpenCrop,           Command::ToggleComments,
    Command::ChooseTool,         Command::ToggleMetronome, Command::ToggleAuditionPlayback,
    Command::ToggleRulerPlayback, Command::PutStaffDown,   Command::DeleteSelection,    Command::NextBarInDoubt,
    Command::PreviousBarInDoubt, Command::FlipBarAsPrinted,
};

}  // namespace

void install(PdfViewerApp& app, client::frame::Registry& slots) {
  slots.fill("forScore shortcut", [&app](platform::shell::Frame& f) {
    if (app.commands) app.frame_slots.carry_out_keyed(*app.commands, f, kForscoreShortcut);
  });
  slots.fill("search shortcut", [&app](platform::shell::Frame& f) {
    if (app.commands) app.frame_slots.carry_out_keyed(*app.commands, f, kSearchShortcut);
  });
  slots.fill("hands-free and preferences keys", [&app](platform::shell::Frame& f) {
    if (app.commands) app.frame_slots.carry_out_keyed(*app.commands, f, kHandsFreeAndPreferences);
  });
  slots.fill("global shortcuts", [&app](platform::shell::Frame& f) {
    if (app.commands) app.frame_slots.carry_out_keyed(*app.commands, f, kGlobalShortcuts);
  });
  slots.fill("tool keys", [&app](platform::shell::Frame& f) {
    if (!app.commands) return;
    ::client::keyboard::take_tool_letters(keyboard_deps(app), ImGui::GetCurrentContext());
    app.frame_slots.carry_out_keyed(*app.commands, f, kToolKeys);
  });
  slots.fill("commands", [&app](platform::shell::Frame& f) { carry_out(app, f, app.services); });
  // The commands step empties the queue: what is queued now was asked by the steps after it. Those
  // carried out at once when asked (a page to scroll to, a toast) are carried out here, before the
  // board draws; the others wait for the next commands step.
  slots.fill("asked before drawing", [&app](platform::shell::Frame& f) {
    if (!app.commands) return;
    const std::size_t queued = app.commands->queued.size();
    carry_out_asked(app, 0);
    if (app.commands->queued.size() != queued) f.request_repaint();
  });
}

void carry_out(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  if (!app.commands || !app.board) return;
  // A menu row still waiting (the "menu choices" step carries a clicked row out in its own frame).
  if (app.menus && app.menus->picked)
    ::client::ui::menu::carry_out(*app.commands, f, *std::exchange(app.menus->picked, std::nullopt));
  app.frame_slots.carry_out_queued(*app.commands, f, app.board->frame.has_value());
}

}  // namespace client::app::command_step
