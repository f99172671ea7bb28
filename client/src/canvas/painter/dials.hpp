#pragma once
// The radial dials and pie menus that open under a press on the page: which slot the drag
// lights, and the shapes of each dial. The input code that opens a dial picks with the same
// functions, so the lit slot is always the one a release would place.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/src/model/tool_type.hpp"
#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/shapes.hpp"
#include "shared/src/piano_guide/piano_guide.hpp"
#include "shared/src/piano_keyboard/mark_layout.hpp"

namespace client::canvas::painter {

using theme::Color32;
using theme::Shapes;
using theme::Vec2;

struct DialPalette {
  Color32 face, barre_face, rim, label, accent, highlight;
};
DialPalette dial_palette(std::optional<theme::AppTheme> theme);
// The highlight at 35 %: each premultiplied channel × 0.35, rounded.
Color32 lit_disc(Color32 highlight);


// Slot i of n on a ring of that radius, slot 0 straight up, clockwise (n below 2 counts as 1).
Vec2 stamp_dial_offset(std::size_t i, std::size_t n, float radius);

struct StampSlot {
  std::string label;
  std::string centre;  // the centre text while this slot is lit
  std::optional<std::array<std::uint8_t, 4>> color;
};
// A stamp dial lights the slot shared::piano_stamp::dial_pick gives for the drag (none below a
// drag of 14), the slots on the ring of shared::piano_stamp::dial_offset.
Shapes stamp_dial_shapes(const DialPalette& p, const std::vector<StampSlot>& slots, Vec2 c, Vec2 drag);
std::vector<StampSlot> pedal_slots();
std::vector<StampSlot> touch_slots();
std::vector<StampSlot> keyboard_slots();
// Fingers 1 to 5 without a hand, then with the right hand, then the left; the slots never show
// the editorial form, the centre does when `editorial` is set.
std::vector<StampSlot> fingering_slots(bool editorial);
// Substitution marks or hand marks by the guide's kind; a pedal line has none.
std::vector<StampSlot> piano_guide_slots(shared::piano_guide::PianoGuideKind kind);

// Barre dial: frets I to XV at 24° steps clockwise from up (client/src/barre_label/barre_label.hpp),
// the fret under the drag lit.
Shapes barre_dial_shapes(const DialPalette& p, Vec2 c, Vec2 drag);

// Pie menus. Right hand: p up, i right, m down, a left; none below a drag of 10.
std::optional<char> zorv_pie_pick(float dx, float dy);
Shapes zorv_pie_shapes(const DialPalette& p, Vec2 c, Vec2 drag);
// Left hand: 1 up, 2 right, 3 down, 4 left; 0 at the centre below a drag of 5.
char lh_pie_pick(float dx, float dy);
Shapes lh_pie_shapes(const DialPalette& p, Vec2 c, Vec2 drag);
// Strings 1..6: each sector begins at its label and runs 60° clockwise; a drag below 5 is 1.
int string_pie_pick(float dx, float dy);
Shapes string_pie_shapes(const DialPalette& p, Vec2 c, Vec2 drag);

// The harmony dial: numerals on the inner ring, figures on the outer, the chosen ones lit; the
// centre shows the mark the drag would place (in the voice of the tool's current mark).
Shapes harmony_dial_shapes(const DialPalette& p, const shared::piano_keyboard::HarmonyDialTrack& track,
                           const shared::piano_keyboard::HarmonyMark& current, Vec2 c);

// The magic pen's two dials, in their own fixed colours, their glyphs and labels centred on their
// ink.
std::string tool_glyph(model::ToolType tool);
std::string tool_caption(model::ToolType tool);
Shapes tool_dial_shapes(const std::vector<model::ToolType>& tools, std::optional<std::size_t> lit, Vec2 c);
Shapes stamp_ring_shapes(const std::vector<std::string>& labels, std::optional<std::size_t> lit, Vec2 c);

// The cancel cross at a dial's centre.
void cancel_cross(Shapes& out, Vec2 c, Color32 color);

// The painters the dials are drawn with: each adds its dial to the painter (the list of shapes
// the caller paints), in the palette of the active theme, read once per call.
void paint_barre_dial(Shapes& painter, Vec2 centre, Vec2 drag);
void paint_pedal_dial(Shapes& painter, Vec2 centre, Vec2 drag);
void paint_touch_dial(Shapes& painter, Vec2 centre, Vec2 drag);
void paint_keyboard_dial(Shapes& painter, Vec2 centre, Vec2 drag);
void paint_fingering_dial(Shapes& painter, bool editorial, Vec2 centre, Vec2 drag);
void paint_piano_guide_dial(Shapes& painter, shared::piano_guide::PianoGuideKind kind, Vec2 centre, Vec2 drag);
void paint_harmony_dial(Shapes& painter, const shared::piano_keyboard::HarmonyDialTrack& track,
                        const shared::piano_keyboard::HarmonyMark& current, Vec2 centre);
void paint_zorv_pie_menu(Shapes& painter, Vec2 centre, Vec2 drag);
void paint_lh_pie_menu(Shapes& painter, Vec2 centre, Vec2 drag);
void paint_string_pie_menu(Shapes& painter, Vec2 centre, Vec2 drag);

}  // namespace client::canvas::painter

namespace client::canvas::page_magic_pen {

// The magic pen's tool dial and stamp ring, added to the painter in their own fixed colours.
void paint_tool_dial(theme::Shapes& painter, const std::vector<model::ToolType>& tools, std::optional<std::size_t> lit,
                     theme::Vec2 centre);
void paint_stamp_ring(theme::Shapes& painter, const std::vector<std::string>& labels, std::optional<std::size_t> lit,
                      theme::Vec2 centre);

}  // namespace client::canvas::page_magic_pen
