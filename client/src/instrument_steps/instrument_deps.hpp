#pragma once
// What the instrument and notation tools, the passage audition and its room share read and ask of
// the rest of the application. The application implements the one interface; the record that
// holds it is copied into the closures the tools keep (a context's save, the keyboard's), so that
// what they call outlives the call that made them.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "client/src/frame/keyboard_owner.hpp"
#include "client/src/instrument_steps/audition_verdict.hpp"
#include "client/src/instrument_tools/instrument_edits.hpp"
#include "client/src/model/app_mode.hpp"
#include "client/src/model/tool_type.hpp"
#include "client/src/notation_tools/rhythm_edits.hpp"
#include "client/src/tools/access.hpp"
#include "client/src/tools/selected_item.hpp"
#include "platform/src/shell/app.hpp"
#include "shared/src/notation_stamp/notation_stamp.hpp"
#include "shared/src/score_audio/score_synth.hpp"
#include "shared/src/score_patch/score_patch.hpp"
#include "shared/src/voice_playback/voice_playback.hpp"

namespace platform::crdt {
class Doc;
class UndoManager;
}  // namespace platform::crdt
namespace client::audio {
class MetronomeDriver;
}
namespace shared::ruler_audio {
struct AudioTimeline;
}
namespace shared::staff_bar {
struct StaffBarData;
}
namespace client::board {
struct BoardState;
struct BoardTools;
}
namespace client::canvas {
struct DocumentState;
}
namespace client::canvas::paint {
struct LayerContext;
}
namespace client::frame::commands {
struct Commands;
}
namespace client::history {
class HistoryManager;
}
namespace client::overlays {
struct OverlaysState;
}
namespace client::sync {
struct RoomSession;
}
namespace client::tools {
struct ToolStyles;
}

namespace client::instrument_frame {
struct InstrumentTools;
struct PassageAudition;
}  // namespace client::instrument_frame

namespace client::instrument_steps {

using ::client::instrument_frame::InstrumentTools;
using ::client::instrument_frame::PassageAudition;
using board::BoardState;
using board::BoardTools;
using model::room_of;
namespace mode = model::mode;

class Host {
 public:
  virtual ~Host() = default;

  // The states of the others the tools read and write: the board (its pages, its tools and this
  // feature's state in them), the annotations and their undo, the settings (none before they are
  // read), the tools' styles, what the board shows over its pages, the open document's zoom and
  // bytes, the room connection and the window's mode.
  virtual board::BoardState* board() const = 0;
  // The queue through which the audition asks the board to turn to the page of its notes.
  virtual frame::commands::Commands* queue() const = 0;
  virtual platform::crdt::Doc* doc() const = 0;
  virtual platform::crdt::UndoManager* undo() const = 0;
  virtual history::HistoryManager* history() const = 0;
  virtual tools::ToolStyles* tool_styles() const = 0;
  virtual overlays::OverlaysState* overlays() const = 0;
  virtual canvas::DocumentState* document() const = 0;
  virtual sync::RoomSession* room() const = 0;
  virtual const model::AppMode& mode() const = 0;
  // The tool in hand (the audition's switch puts it down), and a notation symbol armed once from
  // its toolbar, taken.
  virtual model::ToolType& current_tool() const = 0;
  virtual std::optional<shared::notation_stamp::NotationSymbol> take_armed_notation() const = 0;
  // Whether a notation symbol is armed once from the toolbar (left where it is).
  virtual bool notation_armed_once() const = 0;
  // The board takes changes: not a read-only room, not a past moment of the timeline.
  virtual bool board_writable() const = 0;
  // The name new marks are written with and the access rules compare authors with; also the name
  // this user plays chords and auditions to a room under, and knows its own by. Then who hosts the
  // room it is in.
  virtual std::string local_user() const = 0;
  virtual std::optional<std::string> room_host() const = 0;
  virtual tools::AccessContext access() const = 0;
  // Sound: the application's audio output mode (0 the system's device, 1 the synthetic device of
  // runs without sound, any other value none), and the metronome (made when missing).
  virtual std::uint8_t audio_output_mode() const = 0;
  virtual audio::MetronomeDriver& metronome() const = 0;
  virtual platform::shell::RepaintHandle repaint() const = 0;
  virtual platform::shell::Instant now() const = 0;
  // The score's reading kept by the dialogs: started for the score in view, the reading once it
  // is there, its hash, and a measure opened in the bar fixer.
  virtual void read_score_in_view() const = 0;
  virtual std::shared_ptr<const std::vector<score_reader::notation::PageNotation>> score_reading() const = 0;
  virtual std::string reading_hash() const = 0;
  virtual bool fix_measure(std::uint64_t page, std::uint64_t measure) const = 0;
  // What the passage is built from besides the reading: the bar fixer's stamp of it, the fixes
  // and the bars heard, the voice picked; and the score's own playback, stopped.
  virtual std::vector<std::string> audition_reading_stamp() const = 0;
  virtual std::vector<shared::score_patch::ScorePatch> fixes_and_heard() const = 0;
  virtual std::optional<shared::voice_playback::VoiceSolo> voice_solo() const = 0;
  virtual void stop_score_playback() const = 0;
  virtual void pause_score_playback() const = 0;
  // The score's own playback, when it runs, started again from where it is.
  virtual void replay_score_playback() const = 0;
  // The notes the score's reading hides under a tape, voiced for an instrument.
  virtual std::optional<std::vector<shared::score_audio::ScoreNote>> hidden_notes_under(std::string_view tape_id,
                                                                                       std::uint8_t instrument) const = 0;
  // Whether the rehearsal timeline holds the board.
  virtual bool timeline_locked() const = 0;
  // Whether the rehearsal timeline is open: the page tools then place and edit no marks.
  virtual bool timeline_open() const = 0;
  // Whether a floating island of the chrome drawn this frame covers a screen point.
  virtual bool chrome_covers(float x, float y) const = 0;
  // Who has the keyboard in this frame: the dials, the palette and the inspectors on the page take
  // Escape only while the board has it.
  virtual frame::KeyboardOwner keyboard() const = 0;
  // The magic pen's lent tool used (it comes back), and the pen's layer asked to repaint.
  virtual bool hand_pen_back(model::ToolType tool, std::optional<tools::SelectedItem> placed) const = 0;
  virtual void ask_pen_repaint() const = 0;
  // The annotations' changes since the last send, sent to the room now (nothing outside a room):
  // the guitar fingering stamps do not wait for the frame's one update.
  virtual void broadcast_crdt_update() const = 0;
  // The metric ruler's operations, the application's own: a ruler placed (the page tool's click
  // or drag) and written with its rhythm, the rhythm target (alone and with the ruler's
  // configuration), the rhythm editor's target, its close and its edits (the board frame), the
  // click track started or stopped (the Space key), kept in step once a frame, and its timeline.
  virtual void place_metric_ruler(std::uint16_t page, std::optional<std::array<float, 2>> end,
                                  std::array<float, 2> start, float page_width) const = 0;
  virtual void write_metric_ruler_with_rhythm(shared::metric_ruler::MetricRulerData ruler,
                                              notation_tools::RhythmUpdate update) const = 0;
  virtual std::optional<std::pair<std::string, shared::metric_ruler::CustomRhythm>> metric_ruler_rhythm_target()
      const = 0;
  virtual std::optional<
      std::tuple<std::string, shared::metric_ruler::CustomRhythm, shared::metric_ruler::MetricRulerConfig>>
  metric_ruler_rhythm_target_config() const = 0;
  virtual std::optional<std::pair<std::string, shared::metric_ruler::CustomRhythm>> metric_ruler_rhythm_editor_target()
      const = 0;
  virtual void close_metric_ruler_rhythm_editor() const = 0;
  virtual bool edit_metric_ruler_rhythm(shared::metric_ruler::Rail rail,
                                        const notation_tools::RhythmEdit& edit) const = 0;
  virtual void toggle_metric_ruler_playback() const = 0;
  virtual void metric_ruler_audio_frame(ImGuiContext* gui) const = 0;
  virtual shared::ruler_audio::AudioTimeline metric_ruler_playback_timeline() const = 0;
  // The staff tool's operations, the application's own: the picked note removed (only its head
  // when it is one of a chord's; true when a bar changed), a bar placed (its id), focused, stored
  // and played, the bar a drag would leave, the staff playback stopped and the drag dropped.
  virtual bool delete_staff_note() const = 0;
  virtual std::string place_staff(std::uint16_t page, std::optional<std::array<float, 2>> drag_end, float x, float y,
                                  float page_width, float page_height) const = 0;
  virtual void focus_staff(std::string_view id) const = 0;
  virtual void write_staff(const shared::staff_bar::StaffBarData& bar) const = 0;
  virtual void play_staff(std::string_view id) const = 0;
  virtual std::optional<shared::staff_bar::StaffBarData> staff_drag_result(float nx, float ny, float view_width,
                                                                           float view_height, float zoom) const = 0;
  virtual void stop_staff() const = 0;
  virtual void cancel_staff_drag() const = 0;
  // The chords tool's operations, the application's own: a click with the tool (the id it
  // placed), the editor opened on a stored symbol, notes played on the chord player, and a room
  // peer's chord audition (its sender and JSON text) played.
  virtual std::optional<std::string> chords_click(std::uint16_t page, float nx, float ny, float view_width,
                                                  float view_height, float zoom) const = 0;
  virtual bool edit_chord(std::string_view id) const = 0;
  virtual bool sound_chord(std::vector<shared::score_audio::ScoreNote> notes, std::uint8_t instrument,
                           bool muted) const = 0;
  virtual bool ingest_chord_audition(std::string_view sender, std::string_view json) const = 0;
  // The verdicts on the passage's bars: their state in the dialogs' and what they read.
  virtual AuditionVerdicts& verdicts() const = 0;
  virtual const audition_verdict::Deps& verdict_deps() const = 0;
  // The verdict remembered for a bar of a page, as the application answers it.
  virtual std::optional<shared::bar_verdict::Verdict> audition_verdict_for(std::uint32_t page, std::uint32_t staff,
                                                                           std::uint32_t bar) const = 0;
  // The audition's layer of one page as the page painter paints it, through the application.
  virtual void paint_audition(canvas::paint::LayerContext& ctx) const = 0;
  // The application's own operations on the piano and string guides and diagrams: the tools'
  // input, their overlays and their rows place, open, write and commit through them.
  virtual const instrument_tools::InstrumentEdits& instrument_edits() const = 0;
};

// The record every call of the feature is handed.
struct Deps {
  std::shared_ptr<const Host> host;
  const Host* operator->() const { return host.get(); }
};

}  // namespace client::instrument_steps
