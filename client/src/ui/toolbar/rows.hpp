#pragma once
// The decisions of the tool rows, apart from their drawing: what the staff row does with the
// strip's results, the time field, the note card's steps; the chord row's error sentences and
// who may send to the room; the audition tempo field; hold to peek; the masking tape labels;
// the magic pen's dial.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/tools/tool_type.hpp"
#include "shared/src/audition_room/audition_room.hpp"
#include "shared/src/chord_symbol/mod.hpp"
#include "shared/src/hairpin_guide/hairpin_guide.hpp"
#include "shared/src/score_audio/instrument_choice.hpp"
#include "shared/src/staff_bar/staff_armed.hpp"

namespace client::ui::toolbar {

namespace cs_chord_alias = shared::chord_symbol;
using theme::AppTheme;
using theme::Color32;
using tools::ToolType;

// The staff, chord and hairpin rows' badge accent per theme.
Color32 row_accent(AppTheme theme);

// ---------------------------------------------------------------------------------------------
// Staff row

namespace sb = shared::staff_bar;

// What the inner strip reported this frame: each slot empty unless the user picked it.
struct StaffResults {
  std::optional<sb::Clef> clef;
  std::optional<std::optional<sb::TimeSig>> time;  // a time, or none for no time signature
  bool custom_time = false;
  std::optional<shared::metronome::NoteValue> value;
  bool dot = false, rest = false, chord = false;
  std::optional<sb::StaffAccidental> accidental;
  std::optional<std::array<uint8_t, 4>> colour;
  bool play = false;
};

// The selected note as the row sees it.
struct StaffNote {
  std::string bar_id;
  std::size_t event = 0;
  std::optional<std::size_t> head;
  bool dotted = false;   // the event's dot
  bool has_heads = true;  // not a rest
};

// The room document's side of the staff row: the staff tool's edits of stored bars. Each returns
// whether the bar changed; "not available" (no change) until the staff tool provides them.
class StaffDocument {
 public:
  virtual ~StaffDocument() = default;
  virtual bool set_clef(const std::string& /*bar*/, sb::Clef) { return false; }
  virtual bool set_time(const std::optional<sb::TimeSig>&) { return false; }  // arms and rewrites the target
  virtual bool set_colour(const std::string& /*bar*/, const std::array<uint8_t, 4>&) { return false; }
  virtual bool set_value(const StaffNote&, shared::metronome::NoteValue) { return false; }
  virtual bool set_dotted(const StaffNote&, bool) { return false; }
  virtual bool make_rest(const StaffNote&) { return false; }
  virtual bool set_head_accidental(const StaffNote&, sb::StaffAccidental) { return false; }
  virtual void play(const std::string& /*bar*/) {}
  // Whether the user may rewrite this bar (its author, the room's rules).
  virtual bool may_move(const std::string& /*bar*/) const { return true; }
};

struct StaffOutcome {
  bool saved = false;         // the armed settings changed and were saved
  bool document_changed = false;
  bool open_time_field = false;
  std::string time_field_text;
  bool note_entry = false;
  bool head_deselected = false;  // a rest was made: the note keeps no selected head
};
// Carries out the strip's results in their order on the armed settings and the bars.
StaffOutcome apply_staff_results(sb::StaffArmed& armed, const StaffResults& results,
                                 const std::optional<std::string>& target_bar, const std::optional<StaffNote>& note,
                                 const std::optional<sb::TimeSig>& shown_time, StaffDocument& doc);

// The time field's "Set" is enabled only for a valid time signature.
inline bool time_field_can_set(std::string_view text) { return sb::TimeSig::parse(text).has_value(); }
// A head's step moved by a step chip, saturated to the byte range.
int8_t stepped_head(int8_t step, int delta);
// The note card's move icon in the square `r`: a shaft with an arrowhead at its far end (a second
// one just behind it for an octave) and a filled note head beside it, up or down; strokes 1.6.
theme::Shapes paint_move(theme::Rect r, bool up, bool octave, Color32 colour);

// ---------------------------------------------------------------------------------------------
// Chord row


using shared::audition_room::AuditionAudience;
// Whether a chord (or an audition) goes to the room: a connected room, an audience other than
// "Just me", and only while the user hosts it (the audience is the host's choice; a guest's
// stale audience must not broadcast).
bool may_send_to_room(bool room_connected, AuditionAudience audience, bool hosts_room);
// Whether this device stays silent while the room hears it: the host's audience "Room".
inline bool plays_muted_here(AuditionAudience audience, bool hosts_room) {
  return hosts_room && audience == AuditionAudience::Room;
}

// ---------------------------------------------------------------------------------------------
// Audition tempo

inline constexpr uint16_t kAuditionMinBpm = 30, kAuditionMaxBpm = 240;
uint16_t clamp_audition_bpm(long long bpm);
// A typed tempo: white space around (any of Unicode's) and a leading "+" allowed; none when it is not a number that fits
// 16 bits (the old tempo then stays); otherwise clamped to 30..240.
std::optional<uint16_t> typed_tempo(std::string_view text);
// The tempo after dragging `dx` points from `start` (a quarter beat per minute a point).
uint16_t dragged_tempo(uint16_t start, float dx);
// The capsule steps: 5 beats per minute, not below 0. The row keeps what it stores in 30..240, so
// a step past 240 (238 + 5) is stored as 240.
uint16_t stepped_audition_bpm(uint16_t bpm, int direction);
inline bool can_step_down(uint16_t bpm) { return bpm > kAuditionMinBpm; }
inline bool can_step_up(uint16_t bpm) { return bpm < kAuditionMaxBpm; }

// ---------------------------------------------------------------------------------------------
// Masking tape

// Press and hold on "Peek All": a click uncovers slowly, a 5-second hold shows everything at once.
inline constexpr uint64_t kPeekHoldMs = 5000;
enum class PeekResult : uint8_t { None, UncoverSlowly, ShowAll };

std::string flash_chip_label(uint32_t ms);  // "Flash off ⏷", "Flash 2s ⏷"

// ---------------------------------------------------------------------------------------------
// Magic pen

// Shown when the dial's list would become empty.
inline constexpr std::string_view kDialRefusal = "At least one tool has to stay on the dial.";

}  // namespace client::ui::toolbar
