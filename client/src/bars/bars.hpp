#pragma once
// The bars around the board: the toolbox strip across the top, the options bar with the row of
// the tool in hand (or of the Mover's selection) and its tip pill, and the bottom bar with the
// page keys. Each frame they read the others through the views they are handed and carry out
// what the user did in them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/chrome/gui.hpp"
#include "client/src/chrome/islands.hpp"
#include "client/src/chrome/notation_toolbar.hpp"
#include "client/src/document_actions/setlist_controls.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/frame/frame_step.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/instrument_tools/stamp_dials.hpp"
#include "client/src/model/app_mode.hpp"
#include "client/src/notation_tools/chord_tool.hpp"
#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "client/src/notation_tools/metric_ruler_tool.hpp"
#include "client/src/notation_tools/staff_tool.hpp"
#include "client/src/toolbox/app_strip.hpp"
#include "client/src/tools/access.hpp"
#include "client/src/tools/selected_item.hpp"
#include "client/src/tools/tool_type.hpp"
#include "shared/src/hairpin_guide/hairpin_guide.hpp"
#include "shared/src/score_audio/score_synth.hpp"

namespace client::history {
class HistoryManager;
}
namespace client::tools {
struct ToolStyles;
}
namespace client::board {
struct BoardState;
}
namespace client::audio {
class MetronomeDriver;
}
namespace client::toolbox {
struct AuditionValues;
struct AuditionReport;
}  // namespace client::toolbox
namespace platform::crdt {
class Doc;
}

namespace client::bars {

struct BarsState;

// The settings as the bars reach them: none before they are read at start.
struct HistoryView {
  std::function<history::HistoryManager*()> get;
  history::HistoryManager* operator->() const { return get(); }
  history::HistoryManager& operator*() const { return *get(); }
  explicit operator bool() const { return get && get() != nullptr; }
};

// What the bars read of the others and ask of them.
struct Deps {
  // The window's mode, the settings, the armed tool styles, the board (its pages, canvas, tools
  // and frame), the annotation document and the command queue.
  const model::AppMode* mode = nullptr;
  HistoryView history;
  tools::ToolStyles* tool_styles = nullptr;
  board::BoardState* board = nullptr;
  std::unique_ptr<platform::crdt::Doc>* doc = nullptr;
  frame::commands::Commands* commands = nullptr;
  // The chrome's: the tool in hand, the timeline showing a past moment, the board's scroll dim,
  // the rail's rectangle of the last frame, the registry the bars' widgets record themselves in,
  // and the notation toolbar.
  tools::ToolType* current_tool = nullptr;
  const bool* timeline_past = nullptr;
  const chrome::ScrollDim* dim = nullptr;
  const std::optional<chrome::Rect>* rail_rect = nullptr;
  chrome::ChromeRegistry* registry = nullptr;
  chrome::NotationToolbarState* notation = nullptr;
  // Who this user is in the room, and what the access rules let them do.
  std::function<std::string()> local_participant_name;
  std::function<tools::AccessContext()> access;
  // A room that lets this user only view the score.
  std::function<bool()> room_read_only;
  // The instrument tools' targets and contexts over the document, the ruler's and the chord's
  // sound, the keyboard's armed values taken from the diagram opened, and a stored hairpin guide.
  std::function<instrument_tools::StampTarget()> stamp_target;
  std::function<notation_tools::RulerContext()> ruler_context;
  std::function<notation_tools::TapeContext()> tape_context;
  std::function<notation_tools::StaffContext()> staff_context;
  std::function<notation_tools::ChordContext()> chord_context;
  std::function<bool()> toggle_ruler_playback;
  std::function<bool(std::string_view id)> chord_sounding;
  std::function<bool(std::string_view id)> play_chord_stamp;
  std::function<void()> adopt_keyboard_arming;
  std::function<std::optional<shared::hairpin_guide::HairpinGuideData>(std::string_view id)> stored_hairpin;
  // The passage audition's tapes and its row.
  std::function<std::optional<std::string>()> playing_tape;
  std::function<std::vector<shared::score_audio::ScoreNote>(std::string_view tape_id)> tape_notes;
  std::function<bool(std::string_view tape_id)> toggle_tape_playback;
  std::function<void(toolbox::AuditionValues& v)> audition_row_state;
  std::function<void(const toolbox::AuditionReport& r)> apply_audition_row;
  // The room's share of the owner's audition: offered to mute, muted here, muted or not.
  std::function<bool()> audition_offers_mute;
  std::function<bool()> audition_peer_muted;
  std::function<void(bool muted)> set_audition_peer_muted;
  // The tip pill's ledger over the settings, for the rail in view and the tool in hand.
  std::function<bool()> tip_bar_open_here;
  std::function<std::vector<std::string>()> new_tips_here;
  std::function<std::vector<std::string>()> tip_deck;
  std::function<bool(std::uint32_t index)> current_tip_is_new;
  std::function<void()> close_tip_bar_here;
  // The menus: a row picked in the strip's menus, and the page view switched.
  std::function<void(const chrome::MenuPick& pick)> take_pick;
  std::function<bool()> toggle_page_view;
  // The magic pen: the ids of its dial's tools (kept under "magic_pen_tools" in the settings when
  // the options panel edits them) and the mark it works on.
  std::vector<std::string>* magic_pen_tool_ids = nullptr;
  const std::optional<tools::SelectedItem>* magic_pen_target = nullptr;
  // A voice note played.
  std::function<base::Result<void>(const std::vector<std::uint8_t>& wav, const std::string& author)> play_clip;
  // The room's presenter: who presents (none: no one), and a command of the presenter carried out.
  std::function<std::optional<std::string>()> active_presenter;
  std::function<void(frame::commands::Command c)> presenter_command;
  // The room owner's metronome as it plays here.
  std::function<audio::MetronomeDriver&()> metronome;
  // The setlist playing: its controls, and a press on them.
  std::function<std::optional<document_actions::SetlistControls>()> setlist_controls;
  std::function<void(const document_actions::SetlistPresses& presses)> press_setlist;
  // What the top strip reads and asks.
  toolbox::Deps strip;
};

// The bars' state, made and freed in this module's file (bars_state.hpp).
frame::OwnedState<BarsState> make_state();

// Fills the "toolbox strip", "options bar" and "bottom bar" slots.
void install(BarsState& bars, const Deps& deps, frame::Registry& slots);

// The frame steps, after the chrome has begun its registry.
void toolbox_strip(BarsState& bars, const Deps& d, platform::shell::Frame& f);
void options_bar(BarsState& bars, const Deps& d, platform::shell::Frame& f);
void bottom_bar(BarsState& bars, const Deps& d, platform::shell::Frame& f);

}  // namespace client::bars

namespace client::frame {
extern template struct StateFree<bars::BarsState>;
}  // namespace client::frame
