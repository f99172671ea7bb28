#pragma once
// The staff row (clef, time, note value, dot, rest, chord, accidental, colour, and Play for a
// given bar).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/src/ui/toolbar/widgets.hpp"
#include "client/src/ui/toolbar/basic_rows.hpp"
#include "shared/src/staff_bar/staff_armed.hpp"

namespace client::ui::toolbar {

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
std::vector<ui::toolbar::OptionEntry<TimeChoice>> time_entries(const std::optional<shared::staff_bar::TimeSig>& shown);
StaffReport show_staff_row(ui::toolbar::Row& row, const StaffShown& shown);

}  // namespace client::ui::toolbar
