#pragma once
// Painters of the bowed-string stamps, the edit grips of a hand-written staff bar and the take
// badge of an audio pin. All return shapes in screen points.
#include <array>
#include <cstdint>
#include <optional>

#include "client/src/canvas/paint/page_frame.hpp"
#include "shared/src/notation_stamp/notation_stamp.hpp"
#include "shared/src/piano_stamp/piano_stamp.hpp"
#include "shared/src/staff_bar/staff_layout.hpp"
#include "shared/src/violin_stamp/violin_stamp.hpp"

namespace client::canvas::paint {

// Strokes in units of the size around the centre (width 0.08 of the size), then the text.
// Returns the rectangle it covers.
Rect paint_violin_stamp(Shapes& out, shared::violin_stamp::ViolinSymbol s, Color32 color, Vec2 c, float size);
void paint_stamp(const PageFrame& f, const shared::violin_stamp::ViolinStampData& s, bool selected, Shapes& out);

// Piano fingerings and pedal marks: the label at a share of the size by symbol (fingers 0.8,
// pedal 1.6, the corda and sostenuto texts 0.55), centred; the rectangle holds the text and the
// stamp's box.
Rect paint_piano_stamp(Shapes& out, const shared::piano_stamp::PianoStampData& s, Color32 color, Vec2 c, float size);
void paint_stamp(const PageFrame& f, const shared::piano_stamp::PianoStampData& s, bool selected, Shapes& out);

// A notation symbol's glyph, in its own font family, at the size times the symbol's factor,
// centred on its point; the rectangle is the glyph's measured box.
Rect paint_notation_stamp(Shapes& out, shared::notation_stamp::NotationSymbol s, Color32 color, Vec2 c, float size);
void paint_stamp(const PageFrame& f, const shared::notation_stamp::NotationStampData& s, bool selected, Shapes& out);

// The three grips of a staff bar (add, stretch, resize) and its play button, at screen points.
struct GripPoints {
  std::array<Vec2, 3> grips;
  Vec2 play;
  float radius = 0;  // screen points before the floor of 5
};
void paint_grips(Shapes& out, const GripPoints& at, bool playing, Color32 play_color);
// The same from a staff bar's layout, whose points lie at origin + point × scale on the screen.
void paint_grips(Shapes& out, const shared::staff_bar::layout::StaffLayout& l, bool playing, Color32 play_color, Vec2 origin,
                 float scale);

// A hand-written staff bar's drawing, its points at origin + point × scale: both lists of lines
// (at least 0.6 wide), then its glyphs in the music font, centred across by their ink and held by
// the ink's top or bottom as each glyph says. A line or glyph of a note event is in the sounding
// colour while that event sounds, else in the selection blue while it is the one auditioned.
void paint_staff_layout(Shapes& out, const shared::staff_bar::layout::StaffLayout& l, Color32 base, bool sounding,
                        std::size_t sounding_event, bool audition, std::size_t auditioned_event,
                        Color32 sounding_color, Vec2 origin, float scale);

// "♪12" beside an audio pin, its text laid out in the proportional font at size 10; a dot when a
// take is new.
void paint_take_badge(Shapes& out, std::size_t takes, bool new_take, Vec2 pin, float pin_size);

}  // namespace client::canvas::paint
