#pragma once
// The piano stamp row (editorial brackets, colour and size of finger and pedal stamps).
#include <cstdint>
#include <functional>
#include <optional>

#include "client/src/ui/toolbar/widgets.hpp"
#include "client/src/ui/toolbar/basic_rows.hpp"
#include "client/src/ui/toolbar/mark_guard.hpp"
#include "shared/src/piano_stamp/piano_stamp.hpp"

namespace client::ui::toolbar {

struct PianoStampArmed {
  StampValues style;  // the shared stamp colour and size
  bool editorial = false;
};
// A given stamp's look becomes the armed one: its size always, its colour unless it carries a
// hand prefix (such a finger is drawn in its fixed hand colour). Returns the colour to show.
Rgba adopt_given_piano_stamp(PianoStampArmed& armed, const shared::piano_stamp::PianoStampData& stamp);

struct PianoStampReport {
  bool editorial_clicked = false;
  bool style_changed = false;  // colour or size: `apply_stamp_change`
  StampValues style;
};
PianoStampReport show_piano_stamp_row(ui::toolbar::Row& row, bool pedal, bool shown_editorial, Rgba shown_colour,
                                      StampValues armed);
// The "( )" click: the armed flag becomes the opposite of the shown one, and the stamp in hand
// takes it when that changes it and the guard lets it through. True when it wrote.
bool apply_editorial_click(PianoStampArmed& armed, bool shown_editorial,
                           const std::optional<shared::piano_stamp::PianoStampData>& in_hand, const MarkGuard& guard,
                           const std::function<void(const shared::piano_stamp::PianoStampData&)>& write);

}  // namespace client::ui::toolbar
