/*
 * Turns one frame of pointer input on a page into the action of the armed stamp tool. Piano dial
 * tools run a small state machine that opens on a press, follows the pointer and places on
 * release; click tools act on a click inside the visible part of the page. The dial state is
 * shared between calls and remembers its page, so a call for another page leaves an open dial
 * alone. Where the target has an edits view, the actions it offers go through it, otherwise the
 * tool's own function is called. The result tells the caller whether the frame has a change to
 * report.
 */
#include "client/src/instrument_tools/page_stamp_dials.hpp"

#include <algorithm>
#include <cmath>

#include "client/src/instrument_tools/instrument_edits.hpp"

namespace client::instrument_tools {

namespace {

Vec2 clamp01(Vec2 p) { return {std::clamp(p[0], 0.0f, 1.0f), std::clamp(p[1], 0.0f, 1.0f)}; }

bool string_stamp_tool(ToolType t) {
  return t == ToolType::BowStamp || t == ToolType::ViolinPositionStamp || t == ToolType::ViolinStringStamp ||
         t == ToolType::ViolinArticulationStamp;
}

}  // namespace

bool piano_dial_tool(ToolType t) {
  return t == ToolType::PianoFingeringStamp || t == ToolType::PianoPedalStamp || t == ToolType::PianoTouchStamp ||
         t == ToolType::PianoKeyboardDiagram || t == ToolType::PianoHarmonicVoicing;
}

// One call can both open and release the dial: a plain click finds it idle, opens it, then falls
// through to the release check. The state is left idle again, with both the opened flag and the
// release set.
PianoDialStep piano_dial_step(ToolType tool, const PageToolInput& in, const PointerFrame& pf, const tools::PageGui& gui, bool has_selection,
                              StampDialState& dial) {
  PianoDialStep out;
  if (!piano_dial_tool(tool)) return out;
  const auto& r = in.response;
  const bool released = pf.any_released || r.drag_stopped;
  const auto pointer = r.interact_pos ? r.interact_pos : r.hover_pos;
  if (!pointer) {
    // A release with no known pointer position closes the dial without placing anything, since
    // there is no offset to pick from.
    if (released && dial.phase == DialPhase::Open && dial.page == in.page) dial.phase = DialPhase::Idle;
    return out;
  }
  const bool press = r.drag_started || r.any_click();
  if (dial.phase == DialPhase::Idle) {
    if (!press) return out;
    if (has_selection || in.over_own_kind) return out;
    // The centre is where the press began, not where the pointer is now, because the pointer may
    // have moved before the drag was recognised.
    const Vec2 at = r.press_origin ? *r.press_origin : *pointer;
    if (!in.visible_rect.contains(at)) return out;
    dial.phase = DialPhase::Open;
    dial.origin = at;
    dial.page = in.page;
    dial.started = gui.now_s;
    out.opened = true;
  }
  if (dial.phase != DialPhase::Open || dial.page != in.page) return out;
  const Vec2 d{(*pointer)[0] - dial.origin[0], (*pointer)[1] - dial.origin[1]};
  out.offset = d;
  // The dial is painted once the delay has passed or the pointer has left the dead zone, whichever
  // comes first, so a quick click need not flash it. An offset of (3, 4) counts as a distance of
  // 5.
  if (elapsed(dial.started, gui.now_s, kPaintDelay) || std::hypot(d[0], d[1]) >= kPianoDeadZone)
    out.paint = DialPaint{tool, dial.origin, d};
  if (released || r.any_click()) {
    // Only the centre is normalised and kept on the page. The offset stays in screen points and
    // may point beyond the page edge.
    out.release = PianoDialRelease{tool, clamp01(in.normalise(dial.origin)), d};
    dial.phase = DialPhase::Idle;
  }
  return out;
}

bool page_stamp_dials(ToolType tool, const PageToolInput& in, const PointerFrame& pf, const tools::PageGui& gui, bool has_selection,
                      StampDials& dials, StampTarget& t, const StampOps& ops, std::FILE* trace) {
  // Cleared on entry, so the early returns below leave no dial painted from the previous frame.
  dials.paint.reset();
  const auto& r = in.response;
  const float w = in.page_rect.w, h = in.page_rect.h, scale = in.scale;
  if (tool == ToolType::ZorvStamp || tool == ToolType::LhStamp || tool == ToolType::StringStamp) {
    const auto step = fingering_dial_step(tool, in, pf, gui, has_selection, dials.dial, trace);
    dials.paint = step.paint;
    if (!step.place) return false;
    const bool placed =
        !place_fingering_stamp(t, tool, in.page, clamp01(in.normalise(step.place->at)), step.place->value).empty();
    // Sent to the room already: the frame's update is left nothing to send again. Without a room
    // sender the frame's flag carries the change.
    return placed && !t.broadcast;
  }
  const bool click_inside = r.any_click() && r.interact_pos && in.visible_rect.contains(*r.interact_pos);
  if (tool == ToolType::NotationStamp) {
    // The palette opens whatever the timeline lock says.
    if (ops.notation_palette_busy && ops.notation_palette_busy()) return false;
    if (click_inside && !has_selection && !in.over_own_kind && ops.open_notation_palette)
      ops.open_notation_palette(in.page, clamp01(in.normalise(*r.interact_pos)));
    return false;
  }
  // The stamp dials and the palette above have already returned, so this lock holds back only the
  // tools below.
  if (dials.tools_locked) return false;
  if (tool == ToolType::Staff) return ops.staff && tools::staff::staff_frame(*ops.staff, in);
  if (tool == ToolType::Mover) {
    if (r.double_clicked && t.selection && *t.selection && (*t.selection)->kind() == tools::SelKind::ChordStamp) {
      const std::string id = (*t.selection)->id();
      if (ops.edit_chord) ops.edit_chord(id);
    }
    return false;
  }
  if (string_stamp_tool(tool)) {
    if (!click_inside) return false;
    const Vec2 pos = clamp01(in.normalise(*r.interact_pos));
    // The double click acts on the click its second press ends in, as the single clicks do.
    if (r.double_click_released && tool == ToolType::BowStamp)
      return (t.edits ? t.edits->violin_stamp_double_click(in.page, pos, w, h, scale)
                      : violin_stamp_double_click(t, dials.violin, tool, in.page, pos, w, h, scale))
          .has_value();
    // The family is the tool's distance from BowStamp in the ToolType enum, so BowStamp gives 0.
    // Reordering those enum values would change the families.
    const auto family = static_cast<uint8_t>(static_cast<int>(tool) - static_cast<int>(ToolType::BowStamp));
    return violin_stamp_click(t, dials.violin, in.page, family, pos, w, h, scale).has_value();
  }
  if (tool == ToolType::ViolinHarmonic && click_inside) {
    const Vec2 pos = clamp01(in.normalise(*r.interact_pos));
    return (t.edits ? t.edits->violin_harmonic_click(in.page, pos, w, h, scale)
                    : violin_harmonic_click(t, dials.harmonic, in.page, pos, w, h, scale))
        .has_value();
  }
  if (tool == ToolType::Chords && click_inside) {
    const Vec2 pos = clamp01(in.normalise(*r.interact_pos));
    return ops.chords_click && ops.chords_click(in.page, pos[0], pos[1], w, h, scale).has_value();
  }
  // A click on a pedal mark flips it; a dial already open keeps its gesture, wherever it ends.
  const bool dial_open_here = dials.dial.phase == DialPhase::Open && dials.dial.page == in.page;
  if (tool == ToolType::PianoPedalStamp && in.over_own_kind && !dial_open_here) {
    if (!click_inside) return false;
    const Vec2 pos = clamp01(in.normalise(*r.interact_pos));
    return (t.edits ? t.edits->piano_stamp_click(in.page, pos, w, h, scale)
                    : piano_stamp_click(t, dials.piano, tool, in.page, pos, w, h, scale))
        .has_value();
  }
  // The harmonic and chord tools also arrive here when there was no click inside, and leave with
  // false.
  if (!piano_dial_tool(tool)) return false;
  const auto step = piano_dial_step(tool, in, pf, gui, has_selection, dials.dial);
  // The track is emptied on opening and then fed the offset in the same frame, so it holds the
  // path of this gesture alone, including the point of release.
  if (step.opened) dials.harmony_track = {};
  if (tool == ToolType::PianoHarmonicVoicing && step.offset)
    dials.harmony_track.track((*step.offset)[0], (*step.offset)[1]);
  dials.paint = step.paint;
  if (!step.release) return false;
  const auto& rel = *step.release;
  switch (tool) {
    case ToolType::PianoPedalStamp:
      if (t.edits)
        t.edits->place_pedal_from_dial(in.page, rel.pos, rel.offset);
      else
        place_pedal_from_dial(t, dials.piano, in.page, rel.pos, rel.offset);
      break;
    case ToolType::PianoFingeringStamp:
      if (t.edits)
        t.edits->place_fingering_from_dial(in.page, rel.pos, rel.offset);
      else
        place_fingering_from_dial(t, dials.piano, in.page, rel.pos, rel.offset);
      break;
    case ToolType::PianoTouchStamp:
      if (t.edits)
        t.edits->place_touch_from_dial(in.page, rel.pos, rel.offset);
      else
        place_touch_from_dial(t, dials.marks, in.page, rel.pos, rel.offset);
      break;
    case ToolType::PianoHarmonicVoicing: {
      // The track is copied before it is reset, so the placement gets the whole path and the next
      // gesture starts empty.
      const auto track = dials.harmony_track;
      dials.harmony_track = {};
      if (t.edits)
        t.edits->place_harmony_from_dial(in.page, track, rel.pos);
      else
        place_harmony_from_dial(t, dials.marks, in.page, track, rel.pos);
      break;
    }
    case ToolType::PianoKeyboardDiagram: {
      // Dividing by the scale gives the page size at zoom 1: 1200 shown at scale 2 becomes 600.
      // The floor of 0.01 prevents a division by zero.
      const float s = std::max(scale, 0.01f);
      if (t.edits)
        t.edits->place_keyboard_from_dial(in.page, rel.pos, rel.offset, w / s, h / s);
      else
        place_keyboard_from_dial(t, dials.keyboard, in.page, rel.pos, rel.offset, w / s, h / s);
      break;
    }
    default: break;
  }
  // Each release that gets here is reported as a change; the ids returned by the placing calls are
  // not looked at.
  return true;
}

}  // namespace client::instrument_tools
