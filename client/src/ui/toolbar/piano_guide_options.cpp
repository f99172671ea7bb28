/*
 * Draws the piano guide's controls over values the caller passes in, and lays such values over a
 * stored style. The row raises `changed` and doesn't lower it, so a caller reusing the values
 * clears it first.
 */
#include "client/src/ui/toolbar/piano_guide_options.hpp"

namespace client::ui::toolbar {

namespace pg = shared::piano_guide;

void show_piano_guide_row(ui::toolbar::Row& row, pg::PianoGuideKind kind, PianoGuideValues& v) {
  row.set_item_spacing(3, 0);
  if (kind == pg::PianoGuideKind::PedalLine) {
    if (ui::toolbar::draw_segment(row, "½ Half pedal", v.half_pedal)
            .fancy_tooltip("Draw the line dashed, for a half pedal")
            .clicked) {
      v.half_pedal = !v.half_pedal;
      v.changed = true;
    }
  } else if (kind == pg::PianoGuideKind::Substitution) {
    if (ui::toolbar::draw_segment(row, "Dashed", v.dashed).fancy_tooltip("Draw the arrow dashed").clicked) {
      v.dashed = !v.dashed;
      v.changed = true;
    }
  }
  if (kind != pg::PianoGuideKind::HandDistribution) {
    row.space(4);
    ui::toolbar::draw_separator(row);
  }
  row.spacing = 4;
  // `|=` doesn't short-circuit, so the control is drawn even when the flag is already up.
  v.changed |= piano_colour_choice(row, "piano_guide_any_colour", v.color);
  row.space(6);
  v.changed |= ui::toolbar::draw_slider_sized(row, "Weight", v.width, {0.5f, 6.0f}, 76);
}

// Each flag is copied for its own kind only: a dashed value armed for a substitution leaves a
// pedal line's stored one alone.
pg::PianoGuideStyle restyled_guide_style(pg::PianoGuideKind kind, const pg::PianoGuideStyle& stored,
                                         const PianoGuideValues& armed) {
  pg::PianoGuideStyle out = stored;
  if (kind == pg::PianoGuideKind::PedalLine) out.half_pedal = armed.half_pedal;
  if (kind == pg::PianoGuideKind::Substitution) out.dashed = armed.dashed;
  return out;
}

}  // namespace client::ui::toolbar
