#pragma once
// The annotation tools' one-byte identity, the value a tool is inside the program: low enough that
// the command queue and the records of every feature can carry a tool without the tools' catalogue.
#include <cstdint>

#include "base/src/fields.hpp"

namespace client::model {

// The byte value is the declaration order; inside the program a tool is this value, outside it is
// only ever written as its id.
enum class ToolType : uint8_t {
  None,
  Pen,
  Highlighter,
  Eraser,
  Text,
  Barre,
  Comment,
  Mover,
  Audio,
  ZorvStamp,
  LhStamp,
  StringStamp,
  Ligado,
  VoiceHighlighter,
  FretboardDiagram,
  NotationStamp,
  MetricRuler,
  MaskingTape,
  HairpinGuide,
  Chords,
  Staff,
  PassageAudition,
  BarFixer,
  MagicPen,
  BowStamp,
  ViolinPositionStamp,
  ViolinStringStamp,
  ViolinArticulationStamp,
  ShiftGuide,
  BowDivisionRuler,
  ViolinFingerboardDiagram,
  ViolinHarmonic,
  PianoFingeringStamp,
  PianoSubstitutionGuide,
  PianoPedalLine,
  PianoPedalStamp,
  HandDistributionGuide,
  PianoTouchStamp,
  PianoKeyboardDiagram,
  PianoHarmonicVoicing,
};
TESSALINE_ENUM(ToolType, None, Pen, Highlighter, Eraser, Text, Barre, Comment, Mover, Audio, ZorvStamp, LhStamp,
               StringStamp, Ligado, VoiceHighlighter, FretboardDiagram, NotationStamp, MetricRuler, MaskingTape,
               HairpinGuide, Chords, Staff, PassageAudition, BarFixer, MagicPen, BowStamp, ViolinPositionStamp,
               ViolinStringStamp, ViolinArticulationStamp, ShiftGuide, BowDivisionRuler, ViolinFingerboardDiagram,
               ViolinHarmonic, PianoFingeringStamp, PianoSubstitutionGuide, PianoPedalLine, PianoPedalStamp,
               HandDistributionGuide, PianoTouchStamp, PianoKeyboardDiagram, PianoHarmonicVoicing)

inline constexpr int kToolCount = 40;

}  // namespace client::model
