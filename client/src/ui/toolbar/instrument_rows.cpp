/*
 * Draws the bowed-string controls, builds badge texts and runs the staff row for one frame. The
 * control functions share one pattern: draw a segment, write a clicked value straight into the
 * style, and return true when a click took effect; they save nothing themselves. The staff row
 * goes further: it draws the strip, applies the results to the armed values and the document, and
 * only then chooses between the time field and the note card.
 */
#include "client/src/ui/toolbar/instrument_rows.hpp"

#include <algorithm>

#include "client/src/ui/toolbar/dispatch.hpp"
#include "client/src/theme/style.hpp"

namespace client::ui::toolbar {

std::string finger_text(std::optional<uint8_t> f) { return f ? std::to_string(*f) : std::string("\u2013"); }

// The empty case is tested first because reading an empty optional is undefined. A 3 becomes 4; a
// 4, or anything above it, becomes none.
std::optional<uint8_t> next_finger(std::optional<uint8_t> f) {
  if (!f) return uint8_t(0);
  if (*f >= 4) return std::nullopt;
  return uint8_t(*f + 1);
}

bool ruler_controls(Row& row, vg::ViolinGuideStyle& s) {
  bool changed = false;
  static constexpr std::string_view kDivisions[] = {"W.B.", "U.H.", "L.H.", "M.", "Fr.", "Pt."};
  // A segment's position is cast to the enum, so the labels must stay in the order of
  // BowDivisionPreset's values.
  for (int i = 0; i < 6; ++i)
    if (draw_segment(row, kDivisions[i], int(s.division) == i).clicked) {
      s.division = vg::BowDivisionPreset(i);
      changed = true;
    }
  draw_separator(row);
  static constexpr std::string_view kContacts[] = {"Tasto", "Ord.", "Pont."};
  for (int i = 0; i < 3; ++i)
    if (draw_segment(row, kContacts[i], int(s.contact_point) == i).clicked) {
      s.contact_point = vg::ContactPointZone(i);
      changed = true;
    }
  draw_separator(row);
  draw_caption(row, "Ticks");
  // The segment is drawn before the limit is tested, so at 1 it stays visible while a click
  // changes nothing and reports nothing. The plus segment does the same at 8.
  if (draw_segment(row, "\u2212", false).fancy_tooltip("Fewer parts").clicked && s.subdivisions > 1) {
    --s.subdivisions;
    changed = true;
  }
  draw_value_label(row, std::to_string(s.subdivisions));
  if (draw_segment(row, "+", false).fancy_tooltip("More parts").clicked && s.subdivisions < 8) {
    ++s.subdivisions;
    changed = true;
  }
  return changed;
}

bool shift_controls(Row& row, vg::ViolinGuideStyle& s) {
  bool changed = false;
  static constexpr std::string_view kStyles[] = {"Dashed", "Solid", "Wavy"};
  // As in the ruler, label order and ShiftLineStyle's values must agree.
  for (int i = 0; i < 3; ++i)
    if (draw_segment(row, kStyles[i], int(s.line_style) == i).clicked) {
      s.line_style = vg::ShiftLineStyle(i);
      changed = true;
    }
  draw_separator(row);
  draw_caption(row, "Fingers");
  // The two finger segments can show the same text: the row's counter keeps them apart.
  if (draw_segment(row, finger_text(s.start_finger), false)
          .fancy_tooltip("The finger that leaves: click for the next (0 is the open string)")
          .clicked) {
    s.start_finger = next_finger(s.start_finger);
    changed = true;
  }
  draw_caption(row, "to");
  if (draw_segment(row, finger_text(s.end_finger), false).fancy_tooltip("The finger that lands: click for the next").clicked) {
    s.end_finger = next_finger(s.end_finger);
    changed = true;
  }
  row.space(2);
  if (draw_segment(row, "Ghost note", s.show_guide_note)
          .fancy_tooltip("A small cue note where the old finger arrives before the new one drops")
          .clicked) {
    s.show_guide_note = !s.show_guide_note;
    changed = true;
  }
  return changed;
}

std::string_view violin_guide_badge(uint8_t kind) { return kind == 1 ? "\U0001f4cf Bow Division" : "\u2197 Shift Guide"; }

std::string_view violin_stamp_badge(uint8_t kind) {
  switch (kind) {
    case 0: return "\U0001d1aa Bow";
    case 1: return "III\u00aa Pos";
    case 2: return "II String";
    default: return "+ Artic";
  }
}

// The switch picks only the icon and the name, and the string is joined once at the end:
// PianoPedalStamp with the detail "Half" gives "Ped. Pedal · Half".
std::string piano_badge_text(ToolType tool, std::string_view detail) {
  std::string_view icon, name = "Piano";
  switch (tool) {
    case ToolType::PianoFingeringStamp: icon = "5", name = "Fingering"; break;
    case ToolType::PianoSubstitutionGuide: icon = "5\u20134", name = "Substitution"; break;
    case ToolType::PianoPedalLine: icon = "_/\\_", name = "Pedal Line"; break;
    case ToolType::PianoPedalStamp: icon = "Ped.", name = "Pedal"; break;
    case ToolType::HandDistributionGuide: icon = "R|L", name = "Hands"; break;
    case ToolType::PianoTouchStamp: icon = "\u2b07", name = "Touch"; break;
    case ToolType::PianoKeyboardDiagram: icon = "\U0001f3b9", name = "Keyboard"; break;
    case ToolType::PianoHarmonicVoicing: icon = "V\u2077", name = "Harmony"; break;
    default: break;
  }
  return std::string(icon) + " " + std::string(name) + " \u00b7 " + std::string(detail);
}

void piano_badge(Row& row, ToolType tool, std::string_view detail, bool customizing) {
  draw_badge(row, piano_badge_text(tool, detail), kBadgeGold, customizing);
  draw_separator(row);
}

std::string_view keyboard_preset_name(uint8_t preset) {
  static constexpr std::string_view kNames[] = {"5-finger", "Triad", "1st inv.", "2nd inv.", "Octave"};
  // A preset past the end takes the last name: 7 becomes min(7, 4) = 4, "Octave".
  return kNames[std::min<std::size_t>(preset, std::size(kNames) - 1)];
}

StaffRowOutput draw_staff_row(Row& row, sb::StaffArmed& armed, TimeFieldState& field, const StaffRowInput& in,
                              const StaffStrip& strip, StaffDocument& doc) {
  StaffRowOutput out;
  draw_staff_badge(row, in.selected_bar.has_value());
  // Calling an empty std::function throws, so a missing strip gives default results, which still
  // go through the step below.
  const StaffResults results = strip ? strip(row) : StaffResults{};
  out.outcome = apply_staff_results(armed, results, in.target_bar, in.note, in.shown_time, doc);
  // Handled before field.open is tested, so the field is drawn in the same call that asked for it,
  // with its text already set.
  if (out.outcome.open_time_field) {
    field.open = true;
    field.text = out.outcome.time_field_text;
  }
  // An open time field takes the place of the note card, so the two are not drawn together.
  if (field.open) {
    const TimeFieldResult t = draw_staff_time_field(field, in.cards_at);
    if (t.commit) {
      out.committed_time = t.commit;
      armed.time = t.commit;
      out.outcome.saved = true;
      // The strip's results may already have reported a document change, so the flag is raised
      // here but not cleared.
      if (doc.set_time(t.commit)) out.outcome.document_changed = true;
    }
  } else if (in.card) {
    out.card = draw_staff_note_card(*in.card, in.cards_at);
  }
  return out;
}

}  // namespace client::ui::toolbar
