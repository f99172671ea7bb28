#pragma once
// Icons drawn from vector shapes at any size and colour. Every painter takes the icon's box and
// ink and appends its shapes.
#include <string_view>
#include <vector>

#include "client/src/theme/shapes.hpp"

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
// Tools and transport.
void icon_audio(Shapes&, Rect, Color32);
void icon_minus(Shapes&, Rect, Color32);
void icon_plus(Shapes&, Rect, Color32);
void icon_mover(Shapes&, Rect, Color32);
void icon_pause(Shapes&, Rect, Color32);
void icon_play(Shapes&, Rect, Color32);
void icon_share(Shapes&, Rect, Color32);
void icon_staff(Shapes&, Rect, Color32);
void icon_voice(Shapes&, Rect, Color32);
void icon_undo(Shapes&, Rect, Color32);
void icon_redo(Shapes&, Rect, Color32);
void icon_eraser(Shapes&, Rect, Color32);
void icon_pencil(Shapes&, Rect, Color32);
void icon_to_end(Shapes&, Rect, Color32);
void icon_to_start(Shapes&, Rect, Color32);
void icon_next(Shapes&, Rect, Color32);
void icon_previous(Shapes&, Rect, Color32);
void icon_hairpin(Shapes&, Rect, Color32);
void icon_history(Shapes&, Rect, Color32);
void icon_caret_down(Shapes&, Rect, Color32);
void icon_bar_fixer(Shapes&, Rect, Color32);
void icon_barre_key(Shapes&, Rect, Color32);
void icon_magic_pen(Shapes&, Rect, Color32);
void icon_highlighter(Shapes&, Rect, Color32);
void icon_page_facing(Shapes&, Rect, Color32);
void icon_page_single(Shapes&, Rect, Color32);
void icon_hand(Shapes&, Rect, Color32);
void icon_lock(Shapes&, Rect, Color32);
void icon_slur(Shapes&, Rect, Color32);
void icon_text(Shapes&, Rect, Color32);

void paint_chevron(Shapes& out, bool up, Color32 ink, float cx, float cy);
void turn_arrow(Shapes& out, Rect box, Color32 ink, bool redo);
void sheet(Shapes& out, Rect box, Stroke stroke, float x0, float x1, float y0, float y1);

struct NamedIcon {
  std::string_view name;
  IconPainter painter;
};
// All 47 painters with their names (for the sample screen and tests).
const std::vector<NamedIcon>& all_icons();

}  // namespace client::theme
