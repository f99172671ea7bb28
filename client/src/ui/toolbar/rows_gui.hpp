#pragma once
// The tool rows that own floating cards or controls of their own, drawn with the widget kit: the
// staff row's time field and note card, the chord builder, the masking tape's shape, look, flash
// and peek controls, the audition tempo stepper, the magic pen's base row and Dial Tools panel,
// and the score playback menu. Each works on plain records handed in by the caller and returns
// what the user asked for.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/ui/toolbar/rows.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "shared/src/chord_symbol/mod.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"

namespace client::ui::toolbar {

// ---------------------------------------------------------------------------------------------
// Staff cards

struct TimeFieldState {
  bool open = false;
  std::string text;
};
struct TimeFieldResult {
  std::optional<sb::TimeSig> commit;  // a valid time committed
  bool closed = false;
};
// The time-signature card at `at` (below the options row).
TimeFieldResult draw_staff_time_field(TimeFieldState& field, theme::Vec2 at);
// Whether the staff row's time field was drawn in the last frame (the frame's Escape is then the
// field's: it closes the field, not the tool).
bool staff_time_field_shown();

struct NoteCardView {
  std::size_t number = 1, count = 1;  // the note counted from 1, and the bar's events
  std::string title;                  // pitch names, or "Rest"
  bool head_selected = false, has_stem = false;
};
enum class NoteCardAction : uint8_t { None, StepUp, StepDown, OctaveUp, OctaveDown, FlipStem, Earlier, Later, Delete, Done };
NoteCardAction draw_staff_note_card(const NoteCardView& view, theme::Vec2 at);
// The step a chip moves a head by.
int note_card_delta(NoteCardAction a);

// The staff badge and rule, in the staff accent; emphasised for a selected bar.
void draw_staff_badge(Row& row, bool selected_bar);

// ---------------------------------------------------------------------------------------------
// Chord builder

namespace cs = shared::chord_symbol;

struct ChordBuilderState {
  bool open = false;
  std::string text;
  std::optional<std::string> editing;  // the stamp being edited
};
struct ChordBuilderResult {
  std::optional<cs::Chord> chips;       // the chips changed the chord
  bool text_committed = false;
  bool close = false;
};
// Reads typed chord text; "not available" (none, no sentence) until the chord reader is there.
using ChordReader = std::function<std::optional<cs::Chord>(std::string_view text, std::optional<cs::ChordError>* error)>;
ChordBuilderResult draw_chord_builder(ChordBuilderState& state, const cs::Chord& chord, theme::Vec2 at,
                                      const ChordReader& reader, bool editing_a_stamp);
std::string chord_kind_tooltip(cs::ChordKind kind);
// The height of one line of 11-point proportional text in the current fonts.
float chip_row_height();
// The alteration chip's tooltip and whether it is enabled.
std::pair<std::string_view, bool> alteration_chip(const cs::Chord& chord, cs::Alteration a);
// The bass a "/X" chip gives: the letter, keeping the accidental (natural without a bass).
cs::Chord with_bass_letter(const cs::Chord& chord, cs::Letter letter);

// ---------------------------------------------------------------------------------------------
// Masking tape controls

struct MaskOptions {
  shared::masking_tape::MaskShape shape = shared::masking_tape::MaskShape::Strip;
  shared::masking_tape::TapeStyle look = shared::masking_tape::TapeStyle::Ivory;
  uint32_t flash_ms = 0;
};
struct MaskOptionsResult {
  bool changed = false, mask_all = false;
  PeekResult peek = PeekResult::None;
};
// `peek_enabled`: false in a room whose host the user is not, or under the timeline's lock.
MaskOptionsResult draw_masking_tape_options(Row& row, MaskOptions& options, bool peek_enabled,
                                            shared::masking_tape::HoldToPeek& hold, uint64_t now_ms);
// The press and hold of "Peek All" from its control's response this frame: a press starts a hold,
// a release uncovers slowly (everything at once after 5 s held), a hold that reaches 5 s shows
// everything at once while still pressed (once), and leaving the control cancels it.
PeekResult peek_all_press(const Response& peek, shared::masking_tape::HoldToPeek& hold, uint64_t now_ms);
std::string peek_tooltip(bool enabled);
std::string mask_all_tooltip(bool enabled);

// ---------------------------------------------------------------------------------------------
// Audition tempo stepper

// The "−", field and "+" of the audition row; the new tempo when it changed (clamped). The field
// keeps what it needs between frames in the toolkit's temporary memory of the window it is drawn
// in: the text being typed under the id of "audition_tempo" (present only while it is typed), and
// the drag's start tempo and accumulated movement (two floats) under the child id "drag" of it.
std::optional<uint16_t> tempo_stepper(Row& row, uint16_t bpm);
// True while a tempo is typed in the field, drawn in the window of that name of the current
// toolkit: the field owns the Escape that closes it.
bool tempo_field_typing(const char* window);

// ---------------------------------------------------------------------------------------------
// Magic pen

struct MagicPenBase {
  Rgba8 colour;
  float thickness = 3;
  bool straight = false;
  std::vector<ToolType> dial;  // never empty
  std::size_t offered = 0;     // how many tools the dial offers now: the Dial Tools segment's count
  bool panel_open = false;
  bool guitar_group = false;
};
struct MagicPenBaseResult {
  bool ink_changed = false;
  std::optional<std::vector<ToolType>> dial;
  bool refused = false;  // show the toast
};
MagicPenBaseResult draw_magic_pen_base(Row& row, MagicPenBase& base);

// What a tool's row of the Dial Tools panel shows: its icon (empty for the fretboard, which is
// drawn), its name and its shortcut letter. A tool the dial cannot offer shows "?" and neither.
struct DialToolFace {
  std::string icon;
  std::string_view name;
  std::string_view letter;
  bool operator==(const DialToolFace&) const = default;
};
DialToolFace dial_tool_face(ToolType tool);

}  // namespace client::ui::toolbar
