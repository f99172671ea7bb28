#pragma once
// The bars around the board: the toolbox strip across the top, the options bar with the row of
// the tool in hand (or of the Mover's selection) and its tip pill, and the bottom bar with the
// page keys. Each frame they read the others through the views they are handed and carry out
// what the user did in them.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/ui/chrome/gui.hpp"
#include "client/src/ui/chrome/islands.hpp"
#include "client/src/ui/chrome/notation_toolbar.hpp"
#include "client/src/document_actions/setlist_controls.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/frame/frame_step.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/instrument_tools/instrument_edits.hpp"
#include "client/src/instrument_tools/stamp_dials.hpp"
#include "client/src/model/app_mode.hpp"
#include "client/src/model/marks.hpp"
#include "client/src/tools/chords.hpp"
#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "client/src/notation_tools/metric_ruler_tool.hpp"
#include "client/src/tools/staff.hpp"
#include "client/src/ui/toolbar/nav_bar.hpp"
#include "client/src/ui/toolbar/app_strip.hpp"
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
namespace client::ui::toolbar {
struct BarContext;
class BarServices;
struct Row;
}  // namespace client::ui::toolbar
namespace client::ui::toolbar {
struct StampValues;
struct AuditionValues;
struct AuditionReport;
}  // namespace client::ui::toolbar
namespace platform::crdt {
class Doc;
}

namespace client::ui::toolbar {

struct BarsState;

// What the bars ask of the others each frame, bound once when they are installed.
class Host {
 public:
  virtual ~Host() = default;
  // The settings (none before they are read at start).
  virtual history::HistoryManager* history() const = 0;
  // Who this user is in the room (the name it goes by there, and the settings' user name it
  // presents and plays to the room under), and what the access rules let them do.
  virtual std::string local_participant_name() const = 0;
  virtual std::string local_user() const = 0;
  virtual tools::AccessContext access() const = 0;
  // Which marks this user may move (and so restyle): the access rules over `access`.
  virtual tools::MarkFilter move_filter() const = 0;
  // The tool's stamp colour and size stored and given to the piano stamp, piano mark or violin
  // stamp in hand; a rewrite raises the options bar's changed flag.
  virtual void apply_piano_stamp_style(ui::toolbar::BarContext& ctx) const = 0;
  virtual void apply_piano_mark_style(ui::toolbar::BarContext& ctx) const = 0;
  virtual void apply_violin_stamp_style(ui::toolbar::BarContext& ctx) const = 0;
  // A placed mark given the row's colour and size; true when its record was rewritten.
  virtual bool restyle_placed(const tools::SelectedItem& item, std::array<std::uint8_t, 4> colour,
                              float size) const = 0;
  // The selected voice highlight given the voice highlighter's style; the chord-diagram tool's
  // style saved and given to the diagram it targets.
  virtual void restyle_selected_voice_mark() const = 0;
  virtual bool arm_fretboard_style() const = 0;
  // A room that lets this user only view the score.
  virtual bool room_read_only() const = 0;
  // The instrument tools' targets and contexts over the document, the ruler's operations (the
  // application's: its armed settings applied to the target ruler, its click track started or
  // stopped and kept in step), the chord's sound, the keyboard's armed values taken from the
  // diagram opened, and a stored hairpin guide.
  virtual instrument_tools::StampTarget stamp_target() const = 0;
  virtual bool apply_metric_ruler_arming() const = 0;
  // The application's own operations on the piano and string guides and diagrams (its members of
  // these names), through which the rows read, write, restyle and open them.
  virtual const instrument_tools::InstrumentEdits& instrument_edits() const = 0;
  virtual notation_tools::TapeContext tape_context() const = 0;
  // The application's tape operations the tape row edits through: a stored tape, a tape
  // rewritten, and every tape covered or uncovered (true when a tape changed).
  virtual std::optional<shared::masking_tape::MaskingTapeData> masking_tape(std::string_view id) const = 0;
  virtual void write_masking_tape(const shared::masking_tape::MaskingTapeData& tape) const = 0;
  virtual bool mask_all_masks() const = 0;
  virtual bool peek_all_masks(bool instant) const = 0;
  virtual tools::staff::StaffContext staff_context() const = 0;
  // The staff tool's operations on stored bars, the application's: a bar read, an edit stored,
  // the time signature armed and set, the picked note read, moved or removed, a bar played.
  virtual std::optional<shared::staff_bar::StaffBarData> stored_staff(std::string_view id) const = 0;
  virtual bool update_staff(std::string_view id, const shared::staff_bar::StaffEdit& edit) const = 0;
  virtual bool set_staff_time(std::optional<shared::staff_bar::TimeSig> time) const = 0;
  virtual std::optional<std::pair<tools::staff::StaffPick, shared::staff_bar::StaffBarData>> staff_note() const = 0;
  virtual bool shift_staff_note(int delta) const = 0;
  virtual bool delete_staff_note() const = 0;
  virtual void play_staff(std::string_view id) const = 0;
  virtual tools::chords::ChordContext chord_context() const = 0;
  // The chords tool's operations on its symbols, the application's: the editor opened on a stored
  // symbol (true when it opened), a chord armed and given to the selected or edited symbol (true
  // when there is one), a symbol stored, and the stored symbol under an id.
  virtual bool edit_chord(std::string_view id) const = 0;
  virtual bool set_armed_chord(const shared::chord_symbol::Chord& chord) const = 0;
  virtual void write_chord(const shared::chord_symbol::ChordStampData& stamp) const = 0;
  virtual std::optional<shared::chord_symbol::ChordStampData> stored_chord(std::string_view id) const = 0;
  virtual void toggle_metric_ruler_playback() const = 0;
  virtual void sync_metric_ruler_playback() const = 0;
  virtual void set_magic_pen_tools(const std::vector<tools::ToolType>& list) const = 0;
  // The tools the magic pen's dial offers now (the guitar's own only while its rail shows).
  virtual std::vector<tools::ToolType> active_magic_pen_tools() const = 0;
  virtual bool chord_sounding(std::string_view id) const = 0;
  // A room is open and its connection reports itself up: Play may go to the room.
  virtual bool chord_room_up() const = 0;
  virtual bool play_chord_stamp(std::string_view id) const = 0;
  virtual void adopt_keyboard_arming() const = 0;
  virtual std::optional<shared::hairpin_guide::HairpinGuideData> stored_hairpin(std::string_view id) const = 0;
  // The passage audition's tapes (the one playing, none when none is) and its row.
  virtual std::optional<std::string> playing_tape() const = 0;
  virtual std::vector<shared::score_audio::ScoreNote> tape_notes(std::string_view tape_id) const = 0;
  virtual bool toggle_tape_playback(std::string_view tape_id) const = 0;
  virtual void audition_row_state(ui::toolbar::AuditionValues& v) const = 0;
  virtual void apply_audition_row(const ui::toolbar::AuditionReport& r) const = 0;
  // The room's share of the owner's audition: offered to mute, muted here, muted or not.
  virtual bool audition_offers_mute() const = 0;
  virtual bool audition_peer_muted() const = 0;
  virtual void set_audition_peer_muted(bool muted) const = 0;
  // The tip pill's ledger over the settings, for the rail in view and the tool in hand.
  virtual bool tip_bar_open_here() const = 0;
  virtual std::vector<std::string> new_tips_here() const = 0;
  virtual std::vector<std::string> tip_deck() const = 0;
  virtual bool current_tip_is_new(std::uint32_t index) const = 0;
  virtual void close_tip_bar_here() const = 0;
  // The menus: a row picked in the strip's menus, and the page view switched.
  virtual void take_pick(const chrome::MenuPick& pick) const = 0;
  virtual void toggle_page_view() const = 0;
  // What the page-view key shows: who decides the layout, and whether it faces.
  virtual ui::toolbar::PageViewInput page_view_key_input() const = 0;
  // A voice note played: the pin's own recording, which the player then holds.
  virtual base::Result<void> play_voice_note(std::string_view pin_id, const std::vector<std::uint8_t>& wav,
                                             const std::string& author) const = 0;
  // The audio status line takes a text, stamped with the current time.
  virtual void set_audio_status(std::string text) const = 0;
  // The room's presenter: who presents (none: no one), and a command of the presenter carried out.
  virtual std::optional<std::string> active_presenter() const = 0;
  virtual void presenter_command(frame::commands::Command c) const = 0;
  // The row of the tool in hand, drawn by the application's member of this name over the options
  // bar's services; true when the barre row changed the barre style.
  virtual bool draw_tool_options(ui::toolbar::BarContext& ctx, ui::toolbar::Row& row,
                                 ui::toolbar::BarServices& services) const = 0;
  // The application's operations the bars call: the Mover's selection's options (true when it
  // drew them) and the magic pen's base row, drawn by its members of these names over the bars'
  // calls below; the tool change of this frame noticed (right after the toolbox strip); the
  // notation row's hint line and recent marks, and a recent mark held or released.
  virtual bool draw_selection_options(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx, tools::ToolType tool,
                                      tools::SelectedItem selection) const = 0;
  virtual void draw_magic_pen_base(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx) const = 0;
  virtual void note_tool_change() const = 0;
  // The chord diagram being edited stored as a change of tool is seen; true when the document
  // changed.
  virtual bool commit_fretboard_editor() const = 0;
  // The document's changes sent to the room at once, not only at the frame's end.
  virtual void broadcast_crdt_update() const = 0;
  virtual std::string notation_hint() const = 0;
  virtual std::vector<shared::notation_stamp::NotationSymbol> notation_recents() const = 0;
  virtual void pick_notation_tool_symbol(shared::notation_stamp::NotationSymbol symbol) const = 0;
  // The options bar's and the bottom bar's frames (options_bar and bottom_bar below), drawn once
  // per frame by way of the application's members of these names.
  virtual void render_options_bar(platform::shell::Frame& f) const = 0;
  virtual void render_bottom_bar(platform::shell::Frame& f) const = 0;
  // The options rows of the tools whose rows the application draws (through its members of these
  // names, which call the rows of client/src/ui/toolbar): `selected`, the selected mark a row
  // customizes (none: the tool's own row); `kind`, the family of stamps or guides.
  // `selected`: the staff bar or keyboard diagram handed over as the selection, if any.
  virtual void draw_staff_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                              const std::optional<std::string>& selected) const = 0;
  virtual void draw_piano_keyboard_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                                       const std::optional<std::string>& selected) const = 0;
  virtual void draw_masking_tape_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                                     const std::optional<std::string>& selected) const = 0;
  virtual void draw_hairpin_guide_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                                      const std::optional<std::string>& selected) const = 0;
  virtual void draw_chords_row(ui::toolbar::Row& row, const std::optional<std::string>& selected,
                               ui::toolbar::BarContext& ctx) const = 0;
  virtual void draw_violin_stamp_row(ui::toolbar::Row& row, std::uint8_t kind,
                                     const std::optional<std::string>& selected, ui::toolbar::BarContext& ctx) const = 0;
  virtual void draw_violin_guide_row(ui::toolbar::Row& row, shared::violin_guide::ViolinGuideKind kind,
                                     const std::optional<std::string>& selected, ui::toolbar::BarContext& ctx) const = 0;
  virtual void draw_violin_fingerboard_row(ui::toolbar::Row& row, const std::optional<std::string>& selected,
                                           ui::toolbar::BarContext& ctx) const = 0;
  virtual void draw_violin_harmonic_row(ui::toolbar::Row& row, const std::optional<std::string>& selected,
                                        ui::toolbar::BarContext& ctx) const = 0;
  virtual void draw_piano_stamp_row(ui::toolbar::Row& row, std::uint8_t kind,
                                    const std::optional<std::string>& selected, ui::toolbar::BarContext& ctx) const = 0;
  virtual void draw_piano_guide_row(ui::toolbar::Row& row, shared::piano_guide::PianoGuideKind kind,
                                    const std::optional<std::string>& selected, ui::toolbar::BarContext& ctx) const = 0;
  virtual void draw_piano_mark_row(ui::toolbar::Row& row, tools::ToolType tool,
                                   const std::optional<std::string>& selected, ui::toolbar::BarContext& ctx) const = 0;
  // The room owner's metronome as it plays here.
  virtual audio::MetronomeDriver& metronome() const = 0;
  // The setlist playing: its controls (none when no setlist plays), and the row drawn with its
  // presses carried out (false when nothing was drawn).
  virtual std::optional<document_actions::SetlistControls> setlist_controls() const = 0;
  virtual bool render_setlist_controls() const = 0;
};

// What the bars read of the others and ask of them.
struct Deps {
  // The window's mode, the armed tool styles, the board (its pages, canvas, tools and frame), the
  // annotation document and the command queue.
  const model::AppMode* mode = nullptr;
  tools::ToolStyles* tool_styles = nullptr;
  board::BoardState* board = nullptr;
  std::unique_ptr<platform::crdt::Doc>* doc = nullptr;
  frame::commands::Commands* commands = nullptr;
  // The chrome's: the tool in hand, the timeline showing a past moment, the rail's rectangle of
  // the last frame, and the notation toolbar.
  tools::ToolType* current_tool = nullptr;
  const bool* timeline_past = nullptr;
  const std::optional<chrome::Rect>* rail_rect = nullptr;
  const std::optional<chrome::Rect>* metronome_key_place = nullptr;
  chrome::NotationToolbarState* notation = nullptr;
  // The magic pen: its dial's tools (kept as their ids under "magic_pen_tools" in the settings
  // when the options panel edits them) and the mark it works on.
  std::vector<tools::ToolType>* magic_pen_tools = nullptr;
  const std::optional<tools::SelectedItem>* magic_pen_target = nullptr;
  // What the top strip reads and asks.
  StripDeps strip;
  // The rest, asked of the program each frame.
  std::shared_ptr<const Host> host;
  const Host* operator->() const { return host.get(); }
};

// The bars' state, made and freed in this module's file (bars_state.hpp).
frame::OwnedState<BarsState> make_state();

// Fills the "toolbox strip", "options bar" and "bottom bar" slots.
void install(BarsState& bars, const Deps& deps, frame::Registry& slots);

// The frame steps, after the chrome has begun its registry.
void toolbox_strip(BarsState& bars, const Deps& d, platform::shell::Frame& f);
void options_bar(BarsState& bars, const Deps& d, platform::shell::Frame& f);
void bottom_bar(BarsState& bars, const Deps& d, platform::shell::Frame& f);
void setlist_pill(BarsState& bars, const Deps& d, platform::shell::Frame& f);
// The rows draw before the board: a mark the board's tools selected in this frame lends its look
// to its tool at once, as its row does while it stays selected (a harmonic's style and colour, a
// hairpin's look), so that the tool is armed as the mark in the frame of the click.
void lend_selection_look(const Deps& d, bool full_screen);

// The calls under the application's members of these names: the selection's options and the
// magic pen's base row over the bars' services of this frame's record `ctx`; the tool in hand
// compared with the last frame's, its hub slots written and, on a change, the selection dropped
// and every tool's pending editing closed (true on a change).
bool draw_selection_options(BarsState& bars, const Deps& d, ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                            tools::ToolType tool, const tools::SelectedItem& selection);
void draw_magic_pen_base(BarsState& bars, const Deps& d, ui::toolbar::Row& row, ui::toolbar::BarContext& ctx);
bool note_tool_change(BarsState& bars, const Deps& d);

}  // namespace client::ui::toolbar

namespace client::frame {
extern template struct StateFree<ui::toolbar::BarsState>;
}  // namespace client::frame
