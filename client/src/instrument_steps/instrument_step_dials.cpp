// The instrument tools' dials over the page: the piano guide's dial for a guide waiting for its
// mark, the barre's dial reopened for relabelling, and the presses they take (declared in
// instrument_step_parts.hpp).
#include "client/src/instrument_steps/instrument_step_parts.hpp"

#include <imgui.h>

#include "client/src/instrument_steps/instrument_deps.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/history/history.hpp"
#include "client/src/canvas/paint/record_painters.hpp"
#include "client/src/canvas/painter/dials.hpp"
#include "client/src/theme/draw.hpp"

namespace client::instrument_steps::instrument_step_parts {

using tools::ToolType;

// A press the palette or the guide dial took: its release reaches no page tool.
void take_press(InstrumentTools& it, bool& flag) {
  flag = true;
  it.taken_press_frame = ImGui::GetFrameCount();
}

// The press taken is over once the buttons are seen up with nothing released, or once a new
// press begins in a later frame (the window may sleep between the release and the next press,
// so the first sign of the next gesture can be its own press).
void forget_taken_press(InstrumentTools& it) {
  const bool idle = !ImGui::IsAnyMouseDown() && !ImGui::IsMouseReleased(0) && !ImGui::IsMouseReleased(1);
  const bool new_press =
      (ImGui::IsMouseClicked(0) || ImGui::IsMouseClicked(1)) && ImGui::GetFrameCount() > it.taken_press_frame;
  if (idle || new_press) it.guide_dial_press = it.palette_press = false;
}

void paint_stamp_dial(const Deps& d, const InstrumentTools& it) {
  const instrument_tools::StampDials& dials = it.dials;
  if (!dials.paint) return;
  namespace pt = canvas::painter;
  const theme::Vec2 centre{dials.paint->centre[0], dials.paint->centre[1]};
  const theme::Vec2 drag{dials.paint->offset[0], dials.paint->offset[1]};
  theme::Shapes shapes;
  switch (dials.paint->tool) {
    case ToolType::PianoPedalStamp: pt::paint_pedal_dial(shapes, centre, drag); break;
    case ToolType::PianoTouchStamp: pt::paint_touch_dial(shapes, centre, drag); break;
    case ToolType::PianoKeyboardDiagram: pt::paint_keyboard_dial(shapes, centre, drag); break;
    case ToolType::PianoFingeringStamp: pt::paint_fingering_dial(shapes, dials.piano.editorial, centre, drag); break;
    case ToolType::PianoHarmonicVoicing:
      pt::paint_harmony_dial(shapes, dials.harmony_track, dials.marks.harmony, centre);
      break;
    case ToolType::ZorvStamp: pt::paint_zorv_pie_menu(shapes, centre, drag); break;
    case ToolType::LhStamp: pt::paint_lh_pie_menu(shapes, centre, drag); break;
    case ToolType::StringStamp: pt::paint_string_pie_menu(shapes, centre, drag); break;
    default: return;
  }
  theme::paint(ImGui::GetForegroundDrawList(), shapes);
  // The dial follows the drag: the next frame paints it again.
  mark_repaint(d);
}

// The piano guide dial on the page of the guide waiting for it (its step of the page's overlay
// pass), centred on the guide's end: a
// press within 84 points of the centre holds it and the release stores the guide with the mark
// under the pointer (as armed in the dead zone), that mark becoming the armed one; a press
// elsewhere on the page stores it as armed; Escape drops it. While it waits the guide is
// previewed with the mark under the pointer. True when a guide was stored.
bool piano_guide_dial_page(const Deps& d, const canvas::paint::PagePlacement& p) {
  namespace dl = canvas::overlays::dials;
  namespace pg = shared::piano_guide;
  InstrumentTools& it = *d->board()->tools->instruments;
  auto& g = it.piano_guides;
  if (!d->doc() || !g.pending || g.pending->page != p.page_index) return false;
  const instrument_tools::PendingPianoGuide pending = *g.pending;
  const theme::Rect& page = p.page_rect;
  const dl::Vec2 centre{page.min.x + pending.end[0] * page.width(), page.min.y + pending.end[1] * page.height()};
  // In the part view the band holding the guide's end shows the dial, once.
  if (d->board()->part_view && !p.visible.contains(centre)) return false;
  if (!it.guide_dial) it.guide_dial = dl::PianoGuideDial{};
  const ImGuiIO& io = ImGui::GetIO();
  dl::PianoGuideDialFrame f;
  for (int b = 0; b < ImGuiMouseButton_COUNT; ++b) {
    // The press is where the button that went down was pressed.
    if (ImGui::IsMouseClicked(b) && !f.pressed) f.press = dl::Vec2{io.MouseClickedPos[b].x, io.MouseClickedPos[b].y};
    f.pressed = f.pressed || ImGui::IsMouseClicked(b);
    f.released = f.released || ImGui::IsMouseReleased(b);
  }
  // Escape closes the dial whoever holds the keyboard.
  f.escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  // Within the board's clip, beside the pages or on another page too, and under no island of the
  // chrome.
  if (f.press) f.press_on_board = board_clip(d).contains(*f.press) && !d->chrome_covers(f.press->x, f.press->y);
  // The pointer, or the centre once the pointer has left the window (it then picks nothing).
  f.pointer = ImGui::IsMousePosValid(&io.MousePos) ? dl::Vec2{io.MousePos.x, io.MousePos.y} : centre;
  f.centre = centre;
  const dl::Vec2 delta = f.pointer - centre;
  const dl::PianoGuideDial::State before = it.guide_dial->state;
  const auto outcome = it.guide_dial->step(f);
  if (f.pressed && (before == dl::PianoGuideDial::State::Waiting) &&
      (outcome != dl::PianoGuideDial::Outcome::Stay || it.guide_dial->state == dl::PianoGuideDial::State::Held))
    take_press(it, it.guide_dial_press);
  if (f.escape && outcome == dl::PianoGuideDial::Outcome::Close) it.guide_dial_escape = true;
  tools::ToolStyles& s = *d->tool_styles();
  g.color = s.piano_guide_color;
  g.width = s.piano_guide_width;
  if (outcome == dl::PianoGuideDial::Outcome::Stay) {
    pg::PianoGuideStyle preview = s.piano_guide_style;
    if (const auto pick = pg::dial_pick(pending.kind, delta.x, delta.y))
      preview = preview.with_dial_pick(pending.kind, *pick);
    pg::PianoGuideData shown;
    shown.page_index = pending.page;
    shown.kind = pending.kind;
    shown.start = pending.start;
    shown.end = pending.end;
    shown.style = preview;
    shown.color = g.color;
    shown.width = g.width;
    const float zoom = p.scale > 0 ? p.scale : 1.0f;
    theme::Shapes shapes;
    canvas::paint::paint_guide_layout(shapes, pg::layout(shown, {page.width() / zoom, page.height() / zoom}),
                                      shown.color, page.min, zoom);
    canvas::painter::paint_piano_guide_dial(shapes, pending.kind, centre, delta);
    theme::paint(ImGui::GetForegroundDrawList(), shapes);
    mark_repaint(d);
    return false;
  }
  it.guide_dial.reset();
  instrument_tools::StampTarget target = stamp_target(d);
  std::optional<std::string> id;
  if (outcome == dl::PianoGuideDial::Outcome::Close) {
    g.pending.reset();
  } else if (outcome == dl::PianoGuideDial::Outcome::StoreAsIs) {
    id = d->instrument_edits().resolve_piano_guide_dial();
  } else {
    if (const auto pick = pg::dial_pick(pending.kind, delta.x, delta.y)) {
      // The mark picked becomes the armed one, saved with the guide's look.
      s.piano_guide_style = s.piano_guide_style.with_dial_pick(pending.kind, *pick);
      s.piano_guide_width = pg::clamp_width(s.piano_guide_width);
      if (d->history()) {
        d->history()->config.last_piano_guide_style = s.piano_guide_style;
        d->history()->config.last_piano_guide_color = s.piano_guide_color;
        d->history()->config.last_piano_guide_width = s.piano_guide_width;
        d->history()->save();
      }
    }
    g.pending.reset();
    id = d->instrument_edits().write_new_piano_guide(pending.kind, pending.page, s.piano_guide_style, pending.start,
                                                     pending.end);
  }
  mark_repaint(d);
  if (!id) return false;
  *target.last_placed = tools::SelectedItem{tools::selected::PianoGuide{*id}};
  mark_changed(d);
  return true;
}

// A barre the Mover's double click named for relabelling: once the buttons are up the barre dial
// opens on that barre, and a pick there gives it a new label.
void open_relabelled_barre_dial(const Deps& d, const tools::PageToolInput& in, ToolType tool) {
  InstrumentTools& it = *d->board()->tools->instruments;
  if (tool != ToolType::Mover) {
    it.barre_to_relabel.reset();
    return;
  }
  if (!it.barre_to_relabel || it.barre_to_relabel->first != in.page) return;
  if (ImGui::IsAnyMouseDown() || ImGui::IsMouseReleased(0) || ImGui::IsMouseReleased(1)) {
    mark_repaint(d);
    return;
  }
  (*d->overlays()).barre_dial = overlays::OpenBarreDial{in.page, {}, 0.0f, it.barre_to_relabel->second};
  it.barre_to_relabel.reset();
  mark_repaint(d);
}

}  // namespace client::instrument_steps::instrument_step_parts
