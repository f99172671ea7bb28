/*
 * Remembers which tool was last used in each hub slot and carries out the clean-up that a change
 * of tool requires. note_tool_change is the entry point: it files the current tool through
 * write_hub_slots, which asks hub_slots for the places, then compares it with the record and, on a
 * change, closes pending work through PendingEditors. restore_tool sets the record without any of
 * that.
 */
#include "client/src/ui/toolbar/tool_buttons.hpp"

namespace client::ui::toolbar {

HubMemory default_hub_memory() {
  HubMemory h;
  h.fill(ToolType::None);
  h[kEraseFixSlot] = ToolType::Eraser;
  return h;
}

// The numbers are offsets within the guitar, violin and piano groups, in that order; -1 means no
// place in that group.
HubSlots hub_slots(ToolType t) {
  using T = ToolType;
  switch (t) {
    case T::Eraser:
    case T::BarFixer: return {-1, -1, -1, true};
    case T::Barre: return {0, -1, -1};
    case T::Ligado: return {0, 0, 1};
    case T::VoiceHighlighter: return {0, 2, 2};
    case T::HairpinGuide: return {0, 2, 1};
    case T::ZorvStamp:
    case T::LhStamp:
    case T::StringStamp: return {1, -1, -1};
    case T::NotationStamp: return {1, 2, 2};
    case T::FretboardDiagram: return {2, -1, -1};
    case T::MetricRuler:
    case T::MaskingTape:
    case T::Chords:
    case T::Staff:
    case T::PassageAudition: return {2, 2, 2};
    case T::BowStamp:
    case T::ViolinArticulationStamp:
    case T::BowDivisionRuler: return {-1, 0, -1};
    case T::ViolinPositionStamp:
    case T::ViolinStringStamp:
    case T::ShiftGuide:
    case T::ViolinFingerboardDiagram: return {-1, 1, -1};
    case T::ViolinHarmonic: return {-1, 2, -1};
    case T::PianoFingeringStamp:
    case T::PianoSubstitutionGuide:
    case T::HandDistributionGuide:
    case T::PianoKeyboardDiagram: return {-1, -1, 0};
    case T::PianoPedalLine:
    case T::PianoPedalStamp:
    case T::PianoTouchStamp: return {-1, -1, 1};
    case T::PianoHarmonicVoicing: return {-1, -1, 2};
    default: return {};
  }
}

// One tool may fill several slots: Ligado goes to guitar 0, violin 0 and piano 1. Choosing Barre
// afterwards replaces only guitar 0.
void write_hub_slots(HubMemory& hubs, ToolType tool) {
  const HubSlots s = hub_slots(tool);
  if (s.erase_fix) hubs[kEraseFixSlot] = tool;
  if (s.guitar >= 0) hubs[kGuitarSlots + s.guitar] = tool;
  if (s.violin >= 0) hubs[kViolinSlots + s.violin] = tool;
  if (s.piano >= 0) hubs[kPianoSlots + s.piano] = tool;
}

// The hubs stay untouched here; the next note_tool_change with this tool fills them, then returns
// false.
void restore_tool(ToolChangeRecord& r, ToolType tool) {
  r.previous = tool;
  if (tool != ToolType::None) r.before_last_change = tool;
}

bool note_tool_change(ToolChangeRecord& r, ToolType current, PendingEditors& e) {
  // Runs before the comparison, so the slots are written even when the tool has not changed.
  write_hub_slots(r.hubs, current);
  if (current == r.previous) return false;
  e.clear_selection();
  // None is skipped: going from Eraser to None to Staff leaves Eraser as the tool before.
  if (r.previous != ToolType::None) r.before_last_change = r.previous;
  e.reset_notation_marks();
  r.previous = current;
  // Each editor broadcasts only if its own commit reports true, so one change of tool can send up
  // to three updates.
  if (e.commit_fretboard_editor()) e.broadcast_crdt_update();
  e.clear_pending_texts_and_dials();
  if (e.commit_violin_fingerboard_editor()) e.broadcast_crdt_update();
  e.clear_unfinished_items();
  e.put_down_staff();
  if (e.commit_piano_keyboard_editor()) e.broadcast_crdt_update();
  return true;
}

}  // namespace client::ui::toolbar
