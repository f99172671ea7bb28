#pragma once
// The bowed-string rows' own controls (the bow ruler's and the shift line's), the instrument
// rows' badges, and the staff and chord rows around their inner strips.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "client/src/ui/toolbar/rows.hpp"
#include "client/src/ui/toolbar/rows_gui.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "shared/src/violin_guide/violin_guide_style.hpp"

namespace client::ui::toolbar {

namespace vg = shared::violin_guide;

// "–" for no finger, else its number.
std::string finger_text(std::optional<uint8_t> finger);
// The next finger of a click: none, 0, 1, 2, 3, 4, none.
std::optional<uint8_t> next_finger(std::optional<uint8_t> finger);

// The division, contact point and ticks of the bow-division ruler; true on a change (a click on
// the current value counts).
bool ruler_controls(Row& row, vg::ViolinGuideStyle& style);
// The line style, the two fingers and the ghost note of the shift line.
bool shift_controls(Row& row, vg::ViolinGuideStyle& style);

// The badge texts of the violin rows: guide (0 shift, 1 bow division), stamps 0..3, harmonic,
// fingerboard.
std::string_view violin_guide_badge(uint8_t kind);
std::string_view violin_stamp_badge(uint8_t kind);
inline constexpr std::string_view kViolinHarmonicBadge = "\u25ca Harmonics";
inline constexpr std::string_view kViolinFingerboardBadge = "\U0001f3bb Fingerboard";
// A piano badge: icon, space, name, " · ", detail.
std::string piano_badge_text(ToolType tool, std::string_view detail);
// Every piano row opens with this badge, lit while it customizes a selected mark, and the rule
// between gaps that follows it.
void piano_badge(Row& row, ToolType tool, std::string_view detail, bool customizing);
// The keyboard diagram's preset (0 five-finger .. 4 octave) as its badge names it.
std::string_view keyboard_preset_name(uint8_t preset);
inline constexpr std::string_view kHairpinBadge = "< Hairpin & Arrow Tool";

// The staff row around its strip: badge, strip (the toolbox's; none until there), the results
// carried out, then the time field or the note card below the row.
struct StaffRowInput {
  std::optional<std::string> selected_bar;
  std::optional<std::string> target_bar;
  std::optional<StaffNote> note;
  std::optional<NoteCardView> card;  // when the staff tool is current and a note is selected
  std::optional<sb::TimeSig> shown_time;
  theme::Vec2 cards_at;  // 6 points below the options row, at its left
};
struct StaffRowOutput {
  StaffOutcome outcome;
  std::optional<sb::TimeSig> committed_time;
  NoteCardAction card = NoteCardAction::None;
};
using StaffStrip = std::function<StaffResults(Row&)>;
StaffRowOutput draw_staff_row(Row& row, sb::StaffArmed& armed, TimeFieldState& field, const StaffRowInput& in,
                              const StaffStrip& strip, StaffDocument& doc);

}  // namespace client::ui::toolbar
