/*
 * Arms the piano stamp's look from a given stamp, draws its row, and applies the bracket click.
 * The row works on copies and reports back; the other two functions change the armed values in
 * place.
 */
#include "client/src/ui/toolbar/piano_stamp_options.hpp"

#include "client/src/ui/toolbar/piano_interactive_options.hpp"

namespace client::ui::toolbar {

namespace ps = shared::piano_stamp;

Rgba adopt_given_piano_stamp(PianoStampArmed& armed, const ps::PianoStampData& stamp) {
  armed.style.size = stamp.size;
  if (stamp.hand == ps::HandPrefix::None) armed.style.color = stamp.color;
  // Returned even when it wasn't armed, so the row can show a colour that differs from the armed
  // one.
  return stamp.color;
}

PianoStampReport show_piano_stamp_row(ui::toolbar::Row& row, bool pedal, bool shown_editorial, Rgba shown_colour,
                                      StampValues armed) {
  PianoStampReport r;
  row.set_item_spacing(3, 0);
  if (!pedal) {
    r.editorial_clicked = ui::toolbar::draw_segment(row, "( )", shown_editorial)
                              .fancy_tooltip("Editorial brackets: (3)")
                              .clicked;
    row.space(4);
    ui::toolbar::draw_separator(row);
  }
  // The picker edits a copy of the shown colour, which reaches the armed style only on a pick.
  // Moving just the size therefore leaves the armed colour as it was.
  Rgba colour = shown_colour;
  if (piano_colour_choice(row, "piano_stamp_any_colour", colour)) {
    armed.color = colour;
    r.style_changed = true;
  }
  row.spacing = 4;
  row.space(6);
  r.style_changed |= ui::toolbar::draw_slider_sized(row, "Size", armed.size, {10, 120}, 76);
  r.style = armed;
  return r;
}

bool apply_editorial_click(PianoStampArmed& armed, bool shown_editorial, const std::optional<ps::PianoStampData>& in_hand,
                           const MarkGuard& guard, const std::function<void(const ps::PianoStampData&)>& write) {
  // Set before the check for a stamp, so the click arms the tool even with none in hand.
  armed.editorial = !shown_editorial;
  if (!in_hand) return false;
  // A pedal mark has no editorial form and stays as it is.
  return rewrite_mark(guard, *in_hand, in_hand->with_editorial(armed.editorial).value_or(*in_hand), write);
}

}  // namespace client::ui::toolbar
