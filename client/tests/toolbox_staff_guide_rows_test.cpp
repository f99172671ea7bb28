/*
 * Checks the staff row and the piano guide row by drawing them off a real window and comparing the
 * toolbar trace with the expected labels and selected states. The trace lists controls in the
 * order they were drawn, so it also serves to check the layout. A small helper owns the harness
 * and the trace switch, and its trace holds one frame at a time. The list entries and the
 * restyling rules are called directly, without drawing.
 */
#include <gtest/gtest.h>

#include "client/src/ui/toolbar/piano_guide_options.hpp"
#include "client/src/ui/toolbar/piano_interactive_options.hpp"
#include "client/src/ui/toolbar/staff_options.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::ui::toolbar {
namespace {

namespace sb = shared::staff_bar;
using shared::piano_guide::PianoGuideKind;

// Tracing is a global switch, so it is tied to this object's lifetime: the destructor turns it off
// even when a failed ASSERT leaves the test early. Clearing inside the frame means that lookups
// afterwards see the latest frame only.
struct Frames {
  theme::testing::Harness h;
  Frames() { ui::toolbar::set_trace(true); }
  ~Frames() { ui::toolbar::set_trace(false); }
  void frame(const std::function<void()>& body) {
    h.frame([&] {
      ui::toolbar::trace().clear();
      body();
    });
  }
};

TEST(ToolboxStaffRow, TimeButtonAndTheTimeListsValues) {
  EXPECT_EQ(time_button(sb::TimeSig{5, 4}), "5/4 ⏷");
  EXPECT_EQ(time_button(std::nullopt), "No time ⏷");
  // The list's values: none for "No time", each time, and the empty outer value for "Custom…".
  const auto entries = time_entries(sb::TimeSig{6, 8});
  // The values are nested optionals, and std::in_place is what fills the outer one. A bare
  // std::nullopt would leave the outer one empty and so mean "Custom…" instead of "No time".
  const std::vector<TimeChoice> values = {TimeChoice{std::in_place, std::nullopt}, TimeChoice{std::in_place, sb::TimeSig{4, 4}},
                                          TimeChoice{std::in_place, sb::TimeSig{3, 4}}, TimeChoice{std::in_place, sb::TimeSig{2, 4}},
                                          TimeChoice{std::in_place, sb::TimeSig{6, 8}}, TimeChoice{}};
  const std::vector<std::string> labels = {"No time", "4/4", "3/4", "2/4", "6/8", "Custom…"};
  ASSERT_EQ(entries.size(), values.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].label, labels[i]);
    EXPECT_EQ(entries[i].value, values[i]) << labels[i];
    // Only index 4, the 6/8 passed in, is marked. Comparing for every index also catches a second
    // entry marked by mistake.
    EXPECT_EQ(entries[i].selected, i == 4) << labels[i];
  }
  EXPECT_EQ(clef_short_name(sb::Clef::None), "No clef");
}

TEST(ToolboxStaffRow, PlayOnlyForAGivenBarAndNoSwatchForAnOddColour) {
  Frames f;
  StaffShown s;
  // Matches none of the row's swatches, so none may appear selected. The second frame uses 1c4296,
  // which does have a swatch.
  s.values.color = {1, 2, 3, 255};
  s.values.value = shared::metronome::NoteValue::Eighth;
  f.frame([&] {
    ui::toolbar::Row row;
    show_staff_row(row, s);
  });
  EXPECT_FALSE(ui::toolbar::traced("▶ Play"));
  int selected_swatches = 0;
  // A label counts as a swatch when "swatch" stands at position 0; adding the selected flag as 0
  // or 1 gives the number lit.
  for (const auto& t : ui::toolbar::trace())
    if (t.label.rfind("swatch", 0) == 0) selected_swatches += t.selected;
  EXPECT_EQ(selected_swatches, 0);
  ASSERT_TRUE(ui::toolbar::traced("\u266A"));
  EXPECT_TRUE(ui::toolbar::traced("\u266A")->selected);
  EXPECT_FALSE(ui::toolbar::traced("\u2669")->selected);
  EXPECT_TRUE(ui::toolbar::traced("Treble ⏷"));
  // The play key depends on there being a given bar, and its text and lit state on whether it is
  // playing. Both are set here, so the second frame shows "■ Stop" selected.
  s.given_bar = "staff-1";
  s.playing = true;
  s.values.color = {0x1c, 0x42, 0x96, 255};
  f.frame([&] {
    ui::toolbar::Row row;
    show_staff_row(row, s);
  });
  ASSERT_TRUE(ui::toolbar::traced("■ Stop"));
  EXPECT_TRUE(ui::toolbar::traced("■ Stop")->selected);
  EXPECT_TRUE(ui::toolbar::traced("swatch1c4296")->selected);
}

// The row's controls in their order, as drawn: the clef and time buttons, a divider, the seven
// note values, Dot, Rest and Chord, a divider, the four accidentals, a divider, the five swatches,
// and only for a given bar a divider and the Play key; what is shown selected follows the values.
TEST(ToolboxStaffRow, TheControlsInTheirOrder) {
  const std::vector<std::string> common = {
      "Bass ⏷", "3/4 ⏷", "separator", "\U0001D15D", "\U0001D157\U0001D165", "\u2669", "\u266A",
      "\U0001D158\U0001D165\U0001D16F", "\U0001D158\U0001D165\U0001D170", "\U0001D158\U0001D165\U0001D171",
      "Dot", "Rest", "Chord", "separator", "–", "♯", "♭", "♮", "separator", "swatch3a3a3c", "swatch1c4296",
      "swatchc42828", "swatchb8860b", "swatch1b8a3a"};
  // What follows the common controls in each case: nothing without a bar, otherwise a divider and
  // the play key in one of its two states.
  struct Case {
    std::optional<std::string> given_bar;
    bool playing;
    std::vector<std::string> tail;
  };
  const Case cases[] = {
      {std::nullopt, false, {}},
      {"staff-1", false, {"separator", "▶ Play"}},
      {"staff-1", true, {"separator", "■ Stop"}},
  };
  Frames f;
  for (const Case& c : cases) {
    StaffShown s;
    s.values.clef = sb::Clef::Bass;
    s.values.time = sb::TimeSig{3, 4};
    s.values.value = shared::metronome::NoteValue::Half;
    s.values.dotted = true;
    s.values.chord = true;
    s.values.accidental = sb::StaffAccidental::Flat;
    s.values.color = {0xB8, 0x86, 0x0B, 255};
    s.given_bar = c.given_bar;
    s.playing = c.playing;
    f.frame([&] {
      ui::toolbar::Row row;
      show_staff_row(row, s);
    });
    // Both lists are filled in drawing order, so comparing whole vectors checks order, missing
    // controls and extra controls together.
    std::vector<std::string> labels, selected;
    for (const auto& t : ui::toolbar::trace()) {
      labels.push_back(t.label);
      if (t.selected) selected.push_back(t.label);
    }
    std::vector<std::string> want = common;
    want.insert(want.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(labels, want) << c.given_bar.value_or("no bar");
    // The expected list must follow the drawing order too: note value, Dot, Chord, accidental,
    // swatch, then Stop. Swatch labels use lower-case hex, so the colour B8 86 0B is looked up as
    // b8860b.
    std::vector<std::string> lit = {"\U0001D157\U0001D165", "Dot", "Chord", "♭", "swatchb8860b"};
    if (c.playing) lit.push_back("■ Stop");
    EXPECT_EQ(selected, lit);
  }
}

// Each kind has its own flag: the pedal line shows the half-pedal control, the substitution the
// dashed one, and the hand distribution neither. Restyling follows the same split, so a flag with
// no control in the row is left as stored.
TEST(ToolboxPianoGuideRow, ControlsByKindAndRestyleByKind) {
  Frames f;
  PianoGuideValues v;
  for (PianoGuideKind kind : {PianoGuideKind::PedalLine, PianoGuideKind::Substitution, PianoGuideKind::HandDistribution}) {
    f.frame([&] {
      ui::toolbar::Row row;
      show_piano_guide_row(row, kind, v);
    });
    EXPECT_EQ(ui::toolbar::traced("½ Half pedal") != nullptr, kind == PianoGuideKind::PedalLine);
    EXPECT_EQ(ui::toolbar::traced("Dashed") != nullptr, kind == PianoGuideKind::Substitution);
    EXPECT_TRUE(ui::toolbar::traced("swatchc87800"));
  }
  shared::piano_guide::PianoGuideStyle stored;
  stored.half_pedal = true;
  // The armed values are the opposite of the stored ones in both flags, so each result shows which
  // side a flag was taken from. For the substitution, dashed comes from the armed values (true)
  // and half-pedal from the stored style (true).
  PianoGuideValues armed;
  armed.dashed = true;
  armed.half_pedal = false;
  const auto sub = restyled_guide_style(PianoGuideKind::Substitution, stored, armed);
  EXPECT_TRUE(sub.dashed);
  EXPECT_TRUE(sub.half_pedal);  // a substitution never changes the half-pedal flag
  const auto pedal = restyled_guide_style(PianoGuideKind::PedalLine, stored, armed);
  EXPECT_FALSE(pedal.half_pedal);
  EXPECT_FALSE(pedal.dashed);
  // Neither flag belongs to this kind, so the stored style comes back equal although the armed
  // flags differ.
  EXPECT_EQ(restyled_guide_style(PianoGuideKind::HandDistribution, stored, armed), stored);
}

}  // namespace
}  // namespace client::ui::toolbar
