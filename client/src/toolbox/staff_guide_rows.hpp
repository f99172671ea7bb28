#pragma once
// The staff row (clef, time, note value, dot, rest, chord, accidental, colour, and Play for a
// given bar) and the piano guide row (half pedal or dashed, colour, weight).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/src/options_bar/widget_kit.hpp"
#include "client/src/toolbox/basic_rows.hpp"
#include "shared/src/piano_guide/piano_guide_style.hpp"
#include "shared/src/staff_bar/staff_armed.hpp"

namespace client::toolbox {

// ---------------------------------------------------------------------------------------------
// Staff row.

struct StaffShown {
  shared::staff_bar::StaffArmed values;  // the given bar's values where it has them, else armed
  std::optional<std::string> given_bar;
  bool playing = false;
};
struct StaffReport {
  std::optional<shared::staff_bar::Clef> clef;
  std::optional<std::optional<shared::staff_bar::TimeSig>> time;
  bool custom_time = false;
  std::optional<shared::metronome::NoteValue> value;
  bool dot = false, rest = false, chord = false, play = false;
  std::optional<shared::staff_bar::StaffAccidental> accidental;
  std::optional<Rgba> color;
};
std::string_view clef_short_name(shared::staff_bar::Clef c);  // "Treble", ..., "No clef"
std::string time_button(const std::optional<shared::staff_bar::TimeSig>& t);  // "5/4 ⏷", "No time ⏷"
// A value of the time list: a time signature, or none for "No time"; the empty outer value is
// "Custom…", which opens the field where a time is typed.
using TimeChoice = std::optional<std::optional<shared::staff_bar::TimeSig>>;
// The list in its order: "No time", 4/4, 3/4, 2/4, 6/8, "Custom…", the shown time's entry ticked
// ("Custom…" for any other time).
std::vector<options_bar::OptionEntry<TimeChoice>> time_entries(const std::optional<shared::staff_bar::TimeSig>& shown);
StaffReport show_staff_row(options_bar::Row& row, const StaffShown& shown);

// ---------------------------------------------------------------------------------------------
// Piano guide row.

enum class PianoGuideKind : uint8_t { PedalLine = 0, Substitution = 1, HandDistribution = 2 };
struct PianoGuideValues {
  bool half_pedal = false, dashed = false;
  Rgba color{58, 58, 60, 255};
  float width = 1.5f;
  bool changed = false;
};
void show_piano_guide_row(options_bar::Row& row, PianoGuideKind kind, PianoGuideValues& v);
// The guide in hand restyled: colour and width, and by its kind the half-pedal flag (pedal
// line) or the dashed flag (substitution); a hand distribution guide keeps its whole style.
shared::piano_guide::PianoGuideStyle restyled_guide_style(PianoGuideKind kind,
                                                          const shared::piano_guide::PianoGuideStyle& stored,
                                                          const PianoGuideValues& armed);

}  // namespace client::toolbox
