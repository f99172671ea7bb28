#pragma once
// The piano guide row (half pedal or dashed, colour, weight): its controls, and the guide in hand
// restyled from the armed values.
#include "client/src/ui/toolbar/piano_interactive_options.hpp"
#include "shared/src/piano_guide/piano_guide.hpp"

namespace client::ui::toolbar {

// The values the row is given and may change; `changed` is set by any control that changed one.
struct PianoGuideValues {
  bool half_pedal = false, dashed = false;
  Rgba color{58, 58, 60, 255};
  float width = 1.5f;
  bool changed = false;
};
void show_piano_guide_row(ui::toolbar::Row& row, shared::piano_guide::PianoGuideKind kind, PianoGuideValues& v);
// The guide in hand restyled: colour and width, and by its kind the half-pedal flag (pedal
// line) or the dashed flag (substitution); a hand distribution guide keeps its whole style.
shared::piano_guide::PianoGuideStyle restyled_guide_style(shared::piano_guide::PianoGuideKind kind,
                                                          const shared::piano_guide::PianoGuideStyle& stored,
                                                          const PianoGuideValues& armed);

}  // namespace client::ui::toolbar
