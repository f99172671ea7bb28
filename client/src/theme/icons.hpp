#pragma once
// Icons of screens and dialogs, drawn from vector shapes at any size and colour. Every painter
// takes the icon's box and ink and appends its shapes; the tools' and transport's are in
// tool_icons.hpp.
#include <string_view>
#include <vector>

#include "client/src/theme/shapes.hpp"
#include "client/src/theme/tool_icons.hpp"
#include "client/src/theme/widget_types.hpp"

namespace client::theme {

using IconPainter = void (*)(Shapes& out, Rect box, Color32 ink);

float icon_stroke_width(Rect box);  // clamp(0.08 × width, 1.2, 1.8)

// Screens and dialogs.
void icon_close(Shapes&, Rect, Color32);
void icon_trash(Shapes&, Rect, Color32);
void icon_folder(Shapes&, Rect, Color32);
void icon_person(Shapes&, Rect, Color32);
void icon_speech(Shapes&, Rect, Color32);
void icon_audition(Shapes&, Rect, Color32);
void icon_fretboard(Shapes&, Rect, Color32);
void icon_metronome(Shapes&, Rect, Color32);
void icon_music_room(Shapes&, Rect, Color32);
void icon_masking_tape(Shapes&, Rect, Color32);
void icon_metric_ruler(Shapes&, Rect, Color32);
void icon_gear(Shapes&, Rect, Color32);
void icon_jump(Shapes&, Rect, Color32);
void icon_lens(Shapes&, Rect, Color32);
void icon_list(Shapes&, Rect, Color32);
void icon_page(Shapes&, Rect, Color32);
void icon_room(Shapes&, Rect, Color32);
void paint_chevron(Shapes& out, bool up, Color32 ink, float cx, float cy);

struct NamedIcon {
  std::string_view name;
  IconPainter painter;
};
// All 47 painters with their names (for the sample screen and tests).
const std::vector<NamedIcon>& all_icons();


Response icon_button_sized(IconPainter icon, Color32 ink, float size);

}  // namespace client::theme
