#pragma once
// Icons of the annotation tools and the transport controls, drawn from vector shapes at any size
// and colour, with the same calling form as the screens' icons.
#include "client/src/theme/shapes.hpp"

namespace client::theme {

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

// The curved arrow of undo (redo clear) and redo (redo set).
void turn_arrow(Shapes& out, Rect box, Color32 ink, bool redo);
void sheet(Shapes& out, Rect box, Stroke stroke, float x0, float x1, float y0, float y1);

}  // namespace client::theme
