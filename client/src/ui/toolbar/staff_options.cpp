/*
 * Draws the staff tool's options row for one frame and reports what the user asked for.
 * show_staff_row reads the armed values from its input, lights the matching controls and fills a
 * StaffReport with the clicks; it never changes the armed values itself, so a choice shows up only
 * once the caller passes it back in. The helpers above it build the clef and time labels and the
 * time menu's entries.
 */
#include "client/src/ui/toolbar/staff_options.hpp"

#include <array>

#include "client/src/ui/toolbar/piano_interactive_options.hpp"

namespace client::ui::toolbar {

namespace sb = shared::staff_bar;
using shared::metronome::NoteValue;

std::string_view clef_short_name(sb::Clef c) {
  static constexpr std::array<std::string_view, 5> k = {"Treble", "Bass", "Alto", "Tenor", "No clef"};
  // The clef's numeric value is the index, so the names must stay in the enum's order, and a sixth
  // clef needs an entry here and in the menu table of show_staff_row.
  return k[static_cast<std::size_t>(c)];
}

namespace {
constexpr std::array<sb::TimeSig, 4> kTimes = {{{4, 4}, {3, 4}, {2, 4}, {6, 8}}};
}

std::string time_button(const std::optional<sb::TimeSig>& t) { return (t ? t->label() : "No time") + " ⏷"; }

// A TimeChoice has two levels: an empty outer optional means "Custom…", an engaged one holds the
// time itself, which may be none.
std::vector<ui::toolbar::OptionEntry<TimeChoice>> time_entries(const std::optional<sb::TimeSig>& shown) {
  // "Custom…" is ticked for a shown time that is none of the four listed ones.
  bool listed = !shown;
  // With no time shown, listed starts true, so only "No time" is ticked. A shown 6/8 matches its
  // own entry, while 5/4 matches none of the four and ticks "Custom…".
  for (const sb::TimeSig& t : kTimes) listed |= shown == t;
  std::vector<ui::toolbar::OptionEntry<TimeChoice>> out;
  // in_place engages the outer level around an empty time; a bare nullopt would empty the outer
  // level and read as "Custom…".
  out.push_back({"No time", !shown, TimeChoice{std::in_place, std::nullopt}});
  for (const sb::TimeSig& t : kTimes) out.push_back({t.label(), shown == t, TimeChoice{std::in_place, t}});
  out.push_back({"Custom…", !listed, TimeChoice{}});
  return out;
}

StaffReport show_staff_row(ui::toolbar::Row& row, const StaffShown& s) {
  StaffReport r;
  const sb::StaffArmed& v = s.values;
  row.set_item_spacing(3, 0);
  static constexpr std::array<std::string_view, 5> kClefEntries = {"Treble clef", "Bass clef", "Alto clef",
                                                                   "Tenor clef", "No clef"};
  std::vector<ui::toolbar::OptionEntry<sb::Clef>> clefs;
  for (int i = 0; i < 5; ++i)
    clefs.push_back({std::string(kClefEntries[i]), static_cast<sb::Clef>(i) == v.clef, static_cast<sb::Clef>(i)});
  r.clef = ui::toolbar::segment_dropdown_tip<sb::Clef>(
      row, "staff_clef", std::string(clef_short_name(v.clef)) + " ⏷", false,
      std::string("The clef: the notes keep their places and are read in it"), std::move(clefs));
  if (auto pick = ui::toolbar::segment_dropdown_tip<TimeChoice>(
          row, "staff_time", time_button(v.time), false, std::string("The time signature: it draws the barlines"),
          time_entries(v.time))) {
    // emplace engages the report's time even when the chosen time is none, which keeps picking "No
    // time" distinct from picking nothing.
    if (*pick) r.time.emplace(**pick);
    else r.custom_time = true;
  }
  ui::toolbar::draw_separator(row);
  struct ValueFace {
    std::string_view glyph, tip;
  };
  static constexpr std::array<ValueFace, 7> kValues = {{
      {"\U0001D15D", "Whole note"},
      {"\U0001D157\U0001D165", "Half note"},
      {"\u2669", "Quarter note"},
      {"\u266A", "Eighth note"},
      {"\U0001D158\U0001D165\U0001D16F", "Sixteenth note"},
      {"\U0001D158\U0001D165\U0001D170", "Thirty-second note"},
      {"\U0001D158\U0001D165\U0001D171", "Sixty-fourth note"},
  }};
  // The index is cast to and from NoteValue, so kValues must follow that enum's order.
  for (std::size_t i = 0; i < kValues.size(); ++i)
    if (ui::toolbar::draw_segment(row, kValues[i].glyph, static_cast<std::size_t>(v.value) == i)
            .fancy_tooltip(kValues[i].tip)
            .clicked)
      r.value = static_cast<NoteValue>(i);
  // Dot, Rest and Chord report the click, not the new state; the caller does the toggling.
  r.dot = ui::toolbar::draw_segment(row, "Dot", v.dotted).fancy_tooltip("Dotted: half as long again").clicked;
  r.rest = ui::toolbar::draw_segment(row, "Rest", v.rest)
               .fancy_tooltip("Write rests; with a note selected, make it a rest")
               .clicked;
  r.chord =
      ui::toolbar::draw_segment(row, "Chord", v.chord).fancy_tooltip("A click over a note adds a head to it").clicked;
  ui::toolbar::draw_separator(row);
  struct AccFace {
    sb::StaffAccidental acc;
    std::string_view label, tip;
  };
  static constexpr std::array<AccFace, 4> kAcc = {{
      {sb::StaffAccidental::None, "–", "No accidental: the note sounds as the bar has it"},
      {sb::StaffAccidental::Sharp, "♯", "Sharp, held to the end of the bar"},
      {sb::StaffAccidental::Flat, "♭", "Flat, held to the end of the bar"},
      {sb::StaffAccidental::Natural, "♮", "Natural, cancelling an earlier sharp or flat in the bar"},
  }};
  // Each entry carries its own accidental, so this table's order sets only the display order.
  for (const AccFace& a : kAcc)
    if (ui::toolbar::draw_segment(row, a.label, v.accidental == a.acc).fancy_tooltip(a.tip).clicked)
      r.accidental = a.acc;
  ui::toolbar::draw_separator(row);
  row.spacing = 4;
  // The armed colour is converted to the palette's form before comparing; one outside the palette
  // leaves every swatch unmarked.
  for (const auto& e : pen_palette())
    if (ui::toolbar::draw_swatch(row, e.color, to_bytes(v.color) == e.color).fancy_tooltip(e.name).clicked)
      r.color = to_rgba(e.color);
  if (s.given_bar) {
    ui::toolbar::draw_separator(row);
    r.play = ui::toolbar::draw_segment(row, s.playing ? "■ Stop" : "▶ Play", s.playing)
                 .fancy_tooltip("Hear this staff at the metronome's tempo. Only you hear it.")
                 .clicked;
  }
  return r;
}

}  // namespace client::ui::toolbar
