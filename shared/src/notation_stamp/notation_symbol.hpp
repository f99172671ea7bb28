/*
 * Defines the tag by which the rest of the notation code identifies a symbol: stamps hold it, the
 * palette and toolbar list it, and the attribute table is indexed by its number. It carries no
 * attributes itself; glyph, label, group and font come from that table. The header stays small, so
 * code that needs only the tag can include it without the table's interface.
 */
#pragma once
// The notation symbols a stamp can place; the tag order is stored and fixed.
#include "base/src/fields.hpp"

namespace shared::notation_stamp {

// Values are implicit, from Fermata at 0 to Loco at 98, and serve as row numbers in the attribute
// table and as bounds of the group ranges, such as 33 to 44 for dotted symbols. A tag inserted
// midway would shift all later ones. Display order is set separately, so a new tag can go at the
// end, along with a table row, a larger kSymbolCount and a place in a group list.
enum class NotationSymbol {
  Fermata, Accent, Marcato, Tenuto, Staccato, Staccatissimo, Trill, Mordent, Turn, Caesura, BreathMark, Segno, Coda,
  Harmonic, Arpeggio, Sharp, Flat, Natural, DoubleSharp, DoubleFlat, WholeNote, HalfNoteUp, QuarterNoteUp,
  EighthNoteUp, SixteenthNoteUp, ThirtySecondNoteUp, SixtyFourthNoteUp, HalfNoteDown, QuarterNoteDown,
  EighthNoteDown, SixteenthNoteDown, ThirtySecondNoteDown, SixtyFourthNoteDown, DottedWholeNote, DottedHalfNoteUp,
  DottedHalfNoteDown, DottedQuarterNoteUp, DottedQuarterNoteDown, DottedEighthNoteUp, DottedEighthNoteDown,
  DottedSixteenthNoteUp, DottedSixteenthNoteDown, DottedHalfRest, DottedQuarterRest, DottedEighthRest, WholeRest,
  HalfRest, QuarterRest, EighthRest, SixteenthRest, ThirtySecondRest, SixtyFourthRest, DynamicPPP, DynamicPP,
  DynamicP, DynamicMP, DynamicMF, DynamicF, DynamicFF, DynamicFFF, DynamicFP, DynamicSF, DynamicSFZ, DynamicRFZ,
  Crescendo, Decrescendo, CrescText, DimText, Ritardando, Rallentando, Accelerando, ATempo, Rubato, PocoAPoco, Molto,
  Dolce, Espressivo, Legato, Cantabile, Simile, LowerMordent, RepeatStart, RepeatEnd, DaCapo, DalSegno,
  DaCapoAlFine, DalSegnoAlCoda, Fine, ToCoda, TrebleClef, BassClef, AltoClef, CommonTime, CutTime, OttavaAlta,
  OttavaBassa, QuindicesimaAlta, QuindicesimaBassa, Loco
};
// Names the same tags in the same order as the enum above, so a change to one needs the same
// change here.
TESSALINE_ENUM(NotationSymbol, Fermata, Accent, Marcato, Tenuto, Staccato, Staccatissimo, Trill, Mordent, Turn,
               Caesura, BreathMark, Segno, Coda, Harmonic, Arpeggio, Sharp, Flat, Natural, DoubleSharp, DoubleFlat,
               WholeNote, HalfNoteUp, QuarterNoteUp, EighthNoteUp, SixteenthNoteUp, ThirtySecondNoteUp,
               SixtyFourthNoteUp, HalfNoteDown, QuarterNoteDown, EighthNoteDown, SixteenthNoteDown,
               ThirtySecondNoteDown, SixtyFourthNoteDown, DottedWholeNote, DottedHalfNoteUp, DottedHalfNoteDown,
               DottedQuarterNoteUp, DottedQuarterNoteDown, DottedEighthNoteUp, DottedEighthNoteDown,
               DottedSixteenthNoteUp, DottedSixteenthNoteDown, DottedHalfRest, DottedQuarterRest, DottedEighthRest,
               WholeRest, HalfRest, QuarterRest, EighthRest, SixteenthRest, ThirtySecondRest, SixtyFourthRest,
               DynamicPPP, DynamicPP, DynamicP, DynamicMP, DynamicMF, DynamicF, DynamicFF, DynamicFFF, DynamicFP,
               DynamicSF, DynamicSFZ, DynamicRFZ, Crescendo, Decrescendo, CrescText, DimText, Ritardando,
               Rallentando, Accelerando, ATempo, Rubato, PocoAPoco, Molto, Dolce, Espressivo, Legato, Cantabile,
               Simile, LowerMordent, RepeatStart, RepeatEnd, DaCapo, DalSegno, DaCapoAlFine, DalSegnoAlCoda, Fine,
               ToCoda, TrebleClef, BassClef, AltoClef, CommonTime, CutTime, OttavaAlta, OttavaBassa,
               QuindicesimaAlta, QuindicesimaBassa, Loco)

}  // namespace shared::notation_stamp
