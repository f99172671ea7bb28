/*
 * Holds the fixed facts about the notation symbols and answers lookups by symbol, by name and by
 * group. Two constant structures carry them: a table indexed by the symbol's enum value, and lists
 * per group that set the display order. The header's inline getters go through `info` into the
 * table, `from_name` searches it, and `members` hands out views into the lists. Both are built on
 * first use and not changed afterwards, so returned references, spans and string views stay valid
 * while the program runs.
 */
#include "shared/src/notation_stamp/notation_stamp.hpp"

#include <vector>

namespace shared::notation_stamp {

namespace {

// Row i must describe the symbol whose enum value is i, because `info` indexes by that value and
// `from_name` turns the row number back into a symbol. With two rows swapped the code would still
// compile, but Sharp (15) could answer with another symbol's glyph. A row too many fails to
// compile; a row too few leaves an empty one at the end, whose empty name would match empty text
// in `from_name`.
const std::array<SymbolInfo, kSymbolCount>& table() {
  // Groups are given by number in the order of `NotationGroup`, so 7 is Articulations and 10 is
  // RepeatsAndNavigation; a group inserted midway would shift them. Music glyphs use private-use
  // code points, which need a matching music font; a dotted one is the base glyph, a space and
  // U+E1E7. Scale is 0.6 for italic words and 1.3 for dynamic letters, so a stamp of size 20 draws
  // them at 12 and 26. The ASCII text is not unique ("~" serves Mordent, Turn and LowerMordent),
  // so it cannot act as a key.
  static const std::array<SymbolInfo, kSymbolCount> t = {{
      {"Fermata", "\U0001D110", "Fermata", "U", 1.0f, NotationGroup(7), SymbolFont::Plain},
      {"Accent", ">", "Accent", ">", 1.0f, NotationGroup(7), SymbolFont::Plain},
      {"Marcato", "^", "Marcato", "^", 1.0f, NotationGroup(7), SymbolFont::Plain},
      {"Tenuto", "\U00002014", "Tenuto", "-", 1.0f, NotationGroup(7), SymbolFont::Plain},
      {"Staccato", "\U000000B7", "Staccato", ".", 1.0f, NotationGroup(7), SymbolFont::Plain},
      {"Staccatissimo", "\U0001D14F", "Staccatissimo", "v", 1.0f, NotationGroup(7), SymbolFont::Plain},
      {"Trill", "\U0001D196", "Trill", "tr", 1.0f, NotationGroup(8), SymbolFont::Plain},
      {"Mordent", "\U0001D19C\U0001D19D", "Mordent", "~", 1.0f, NotationGroup(8), SymbolFont::Plain},
      {"Turn", "\U0001D197", "Turn", "~", 1.0f, NotationGroup(8), SymbolFont::Plain},
      {"Caesura", "\U0001D113", "Caesura", "//", 1.0f, NotationGroup(9), SymbolFont::Plain},
      {"BreathMark", "\U0001D112", "Breath mark", "'", 1.0f, NotationGroup(9), SymbolFont::Plain},
      {"Segno", "\U0001D10B", "Segno", "S", 1.0f, NotationGroup(10), SymbolFont::Plain},
      {"Coda", "\U0001D10C", "Coda", "O", 1.0f, NotationGroup(10), SymbolFont::Plain},
      {"Harmonic", "\U000000B0", "Harmonic", "o", 1.0f, NotationGroup(7), SymbolFont::Plain},
      {"Arpeggio", "\U0001D183", "Arpeggio", "}", 1.0f, NotationGroup(8), SymbolFont::Plain},
      {"Sharp", "\U0000266F", "Sharp", "#", 1.0f, NotationGroup(0), SymbolFont::Plain},
      {"Flat", "\U0000266D", "Flat", "b", 1.0f, NotationGroup(0), SymbolFont::Plain},
      {"Natural", "\U0000266E", "Natural", "nat", 1.0f, NotationGroup(0), SymbolFont::Plain},
      {"DoubleSharp", "\U0001D12A", "Double sharp", "x", 1.0f, NotationGroup(0), SymbolFont::Plain},
      {"DoubleFlat", "\U0001D12B", "Double flat", "bb", 1.0f, NotationGroup(0), SymbolFont::Plain},
      {"WholeNote", "\U0000E1D2", "Whole note", "1/1", 1.0f, NotationGroup(1), SymbolFont::Music},
      {"HalfNoteUp", "\U0000E1D3", "Half note, stem up", "1/2", 1.0f, NotationGroup(1), SymbolFont::Music},
      {"QuarterNoteUp", "\U0000E1D5", "Quarter note, stem up", "1/4", 1.0f, NotationGroup(1), SymbolFont::Music},
      {"EighthNoteUp", "\U0000E1D7", "Eighth note, stem up", "1/8", 1.0f, NotationGroup(1), SymbolFont::Music},
      {"SixteenthNoteUp", "\U0000E1D9", "Sixteenth note, stem up", "1/16", 1.0f, NotationGroup(1), SymbolFont::Music},
      {"ThirtySecondNoteUp", "\U0000E1DB", "32nd note, stem up", "1/32", 1.0f, NotationGroup(1), SymbolFont::Music},
      {"SixtyFourthNoteUp", "\U0000E1DD", "64th note, stem up", "1/64", 1.0f, NotationGroup(1), SymbolFont::Music},
      {"HalfNoteDown", "\U0000E1D4", "Half note, stem down", "1/2", 1.0f, NotationGroup(2), SymbolFont::Music},
      {"QuarterNoteDown", "\U0000E1D6", "Quarter note, stem down", "1/4", 1.0f, NotationGroup(2), SymbolFont::Music},
      {"EighthNoteDown", "\U0000E1D8", "Eighth note, stem down", "1/8", 1.0f, NotationGroup(2), SymbolFont::Music},
      {"SixteenthNoteDown", "\U0000E1DA", "Sixteenth note, stem down", "1/16", 1.0f, NotationGroup(2),
       SymbolFont::Music},
      {"ThirtySecondNoteDown", "\U0000E1DC", "32nd note, stem down", "1/32", 1.0f, NotationGroup(2), SymbolFont::Music},
      {"SixtyFourthNoteDown", "\U0000E1DE", "64th note, stem down", "1/64", 1.0f, NotationGroup(2), SymbolFont::Music},
      {"DottedWholeNote", "\U0000E1D2 \U0000E1E7", "Dotted whole note", "1/1.", 1.0f, NotationGroup(3),
       SymbolFont::Music},
      {"DottedHalfNoteUp", "\U0000E1D3 \U0000E1E7", "Dotted half note, stem up", "1/2.", 1.0f, NotationGroup(3),
       SymbolFont::Music},
      {"DottedHalfNoteDown", "\U0000E1D4 \U0000E1E7", "Dotted half note, stem down", "1/2.", 1.0f, NotationGroup(3),
       SymbolFont::Music},
      {"DottedQuarterNoteUp", "\U0000E1D5 \U0000E1E7", "Dotted quarter note, stem up", "1/4.", 1.0f, NotationGroup(3),
       SymbolFont::Music},
      {"DottedQuarterNoteDown", "\U0000E1D6 \U0000E1E7", "Dotted quarter note, stem down", "1/4.", 1.0f,
       NotationGroup(3), SymbolFont::Music},
      {"DottedEighthNoteUp", "\U0000E1D7 \U0000E1E7", "Dotted eighth note, stem up", "1/8.", 1.0f, NotationGroup(3),
       SymbolFont::Music},
      {"DottedEighthNoteDown", "\U0000E1D8 \U0000E1E7", "Dotted eighth note, stem down", "1/8.", 1.0f, NotationGroup(3),
       SymbolFont::Music},
      {"DottedSixteenthNoteUp", "\U0000E1D9 \U0000E1E7", "Dotted sixteenth note, stem up", "1/16.", 1.0f,
       NotationGroup(3), SymbolFont::Music},
      {"DottedSixteenthNoteDown", "\U0000E1DA \U0000E1E7", "Dotted sixteenth note, stem down", "1/16.", 1.0f,
       NotationGroup(3), SymbolFont::Music},
      {"DottedHalfRest", "\U0000E4E4 \U0000E1E7", "Dotted half rest", "R1/2.", 1.0f, NotationGroup(3),
       SymbolFont::Music},
      {"DottedQuarterRest", "\U0000E4E5 \U0000E1E7", "Dotted quarter rest", "R1/4.", 1.0f, NotationGroup(3),
       SymbolFont::Music},
      {"DottedEighthRest", "\U0000E4E6 \U0000E1E7", "Dotted eighth rest", "R1/8.", 1.0f, NotationGroup(3),
       SymbolFont::Music},
      {"WholeRest", "\U0000E4E3", "Whole rest", "R1/1", 1.0f, NotationGroup(4), SymbolFont::Music},
      {"HalfRest", "\U0000E4E4", "Half rest", "R1/2", 1.0f, NotationGroup(4), SymbolFont::Music},
      {"QuarterRest", "\U0000E4E5", "Quarter rest", "R1/4", 1.0f, NotationGroup(4), SymbolFont::Music},
      {"EighthRest", "\U0000E4E6", "Eighth rest", "R1/8", 1.0f, NotationGroup(4), SymbolFont::Music},
      {"SixteenthRest", "\U0000E4E7", "Sixteenth rest", "R1/16", 1.0f, NotationGroup(4), SymbolFont::Music},
      {"ThirtySecondRest", "\U0000E4E8", "32nd rest", "R1/32", 1.0f, NotationGroup(4), SymbolFont::Music},
      {"SixtyFourthRest", "\U0000E4E9", "64th rest", "R1/64", 1.0f, NotationGroup(4), SymbolFont::Music},
      {"DynamicPPP", "\U0000E52A", "ppp \u2013 pianississimo", "ppp", 1.3f, NotationGroup(5), SymbolFont::Music},
      {"DynamicPP", "\U0000E52B", "pp \u2013 pianissimo", "pp", 1.3f, NotationGroup(5), SymbolFont::Music},
      {"DynamicP", "\U0000E520", "p \u2013 piano", "p", 1.3f, NotationGroup(5), SymbolFont::Music},
      {"DynamicMP", "\U0000E52C", "mp \u2013 mezzo piano", "mp", 1.3f, NotationGroup(5), SymbolFont::Music},
      {"DynamicMF", "\U0000E52D", "mf \u2013 mezzo forte", "mf", 1.3f, NotationGroup(5), SymbolFont::Music},
      {"DynamicF", "\U0000E522", "f \u2013 forte", "f", 1.3f, NotationGroup(5), SymbolFont::Music},
      {"DynamicFF", "\U0000E52F", "ff \u2013 fortissimo", "ff", 1.3f, NotationGroup(5), SymbolFont::Music},
      {"DynamicFFF", "\U0000E530", "fff \u2013 fortississimo", "fff", 1.3f, NotationGroup(5), SymbolFont::Music},
      {"DynamicFP", "\U0000E534", "fp \u2013 forte-piano", "fp", 1.3f, NotationGroup(5), SymbolFont::Music},
      {"DynamicSF", "\U0000E536", "sf \u2013 sforzando", "sf", 1.3f, NotationGroup(5), SymbolFont::Music},
      {"DynamicSFZ", "\U0000E539", "sfz \u2013 sforzato", "sfz", 1.3f, NotationGroup(5), SymbolFont::Music},
      {"DynamicRFZ", "\U0000E53D", "rfz \u2013 rinforzando", "rfz", 1.3f, NotationGroup(5), SymbolFont::Music},
      {"Crescendo", "\U0001D192", "Crescendo hairpin", "<", 1.0f, NotationGroup(5), SymbolFont::Plain},
      {"Decrescendo", "\U0001D193", "Decrescendo hairpin", ">", 1.0f, NotationGroup(5), SymbolFont::Plain},
      {"CrescText", "cresc.", "cresc. \u2013 crescendo", "cresc.", 0.6f, NotationGroup(5), SymbolFont::Italic},
      {"DimText", "dim.", "dim. \u2013 diminuendo", "dim.", 0.6f, NotationGroup(5), SymbolFont::Italic},
      {"Ritardando", "rit.", "rit. \u2013 ritardando", "rit.", 0.6f, NotationGroup(6), SymbolFont::Italic},
      {"Rallentando", "rall.", "rall. \u2013 rallentando", "rall.", 0.6f, NotationGroup(6), SymbolFont::Italic},
      {"Accelerando", "accel.", "accel. \u2013 accelerando", "accel.", 0.6f, NotationGroup(6), SymbolFont::Italic},
      {"ATempo", "a tempo", "a tempo", "a tempo", 0.6f, NotationGroup(6), SymbolFont::Italic},
      {"Rubato", "rubato", "rubato", "rubato", 0.6f, NotationGroup(6), SymbolFont::Italic},
      {"PocoAPoco", "poco a poco", "poco a poco", "poco a poco", 0.6f, NotationGroup(6), SymbolFont::Italic},
      {"Molto", "molto", "molto", "molto", 0.6f, NotationGroup(6), SymbolFont::Italic},
      {"Dolce", "dolce", "dolce", "dolce", 0.6f, NotationGroup(6), SymbolFont::Italic},
      {"Espressivo", "espress.", "espress. \u2013 espressivo", "espress.", 0.6f, NotationGroup(6), SymbolFont::Italic},
      {"Legato", "legato", "legato", "legato", 0.6f, NotationGroup(6), SymbolFont::Italic},
      {"Cantabile", "cantabile", "cantabile", "cantabile", 0.6f, NotationGroup(6), SymbolFont::Italic},
      {"Simile", "simile", "simile", "simile", 0.6f, NotationGroup(6), SymbolFont::Italic},
      {"LowerMordent", "\U0000E56D", "Mordent (lower)", "~", 1.0f, NotationGroup(8), SymbolFont::Music},
      {"RepeatStart", "\U0001D106", "Repeat start", "[:", 1.0f, NotationGroup(10), SymbolFont::Plain},
      {"RepeatEnd", "\U0001D107", "Repeat end", ":]", 1.0f, NotationGroup(10), SymbolFont::Plain},
      {"DaCapo", "D.C.", "D.C. \u2013 da capo", "D.C.", 0.6f, NotationGroup(10), SymbolFont::Italic},
      {"DalSegno", "D.S.", "D.S. \u2013 dal segno", "D.S.", 0.6f, NotationGroup(10), SymbolFont::Italic},
      {"DaCapoAlFine", "D.C. al Fine", "D.C. al Fine", "D.C. al Fine", 0.6f, NotationGroup(10), SymbolFont::Italic},
      {"DalSegnoAlCoda", "D.S. al Coda", "D.S. al Coda", "D.S. al Coda", 0.6f, NotationGroup(10), SymbolFont::Italic},
      {"Fine", "Fine", "Fine", "Fine", 0.6f, NotationGroup(10), SymbolFont::Italic},
      {"ToCoda", "To Coda", "To Coda", "To Coda", 0.6f, NotationGroup(10), SymbolFont::Italic},
      {"TrebleClef", "\U0001D11E", "Treble clef", "G", 0.8f, NotationGroup(11), SymbolFont::Plain},
      {"BassClef", "\U0001D122", "Bass clef", "F", 0.8f, NotationGroup(11), SymbolFont::Plain},
      {"AltoClef", "\U0001D121", "Alto clef", "C", 0.8f, NotationGroup(11), SymbolFont::Plain},
      {"CommonTime", "\U0001D134", "Common time", "C", 1.0f, NotationGroup(11), SymbolFont::Plain},
      {"CutTime", "\U0001D135", "Cut time", "C/", 1.0f, NotationGroup(11), SymbolFont::Plain},
      {"OttavaAlta", "8va", "8va \u2013 octave up", "8va", 0.6f, NotationGroup(12), SymbolFont::Italic},
      {"OttavaBassa", "8vb", "8vb \u2013 octave down", "8vb", 0.6f, NotationGroup(12), SymbolFont::Italic},
      {"QuindicesimaAlta", "15ma", "15ma \u2013 two octaves up", "15ma", 0.6f, NotationGroup(12), SymbolFont::Italic},
      {"QuindicesimaBassa", "15mb", "15mb \u2013 two octaves down", "15mb", 0.6f, NotationGroup(12),
       SymbolFont::Italic},
      {"Loco", "loco", "loco", "loco", 0.6f, NotationGroup(12), SymbolFont::Italic},
  }};
  return t;
}

// Folds A to Z only and ignores the locale, so the bytes of a non-ASCII character pass through
// unchanged and have to match exactly.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

using S = NotationSymbol;

// States the grouping a second time, beside the table's `group` column, and adds the display
// order. The two must agree: a symbol moved in one place only would report one group through
// `group` and be listed under another by `members`. Each of the 99 symbols stands in exactly one
// list; one left out would keep its name and glyph but be missing from the palette's group
// sections.
const std::array<std::vector<NotationSymbol>, kGroupCount>& group_members() {
  // The lambda runs once, on the first call, and the language makes that initialisation
  // thread-safe.
  static const std::array<std::vector<NotationSymbol>, kGroupCount> g = [] {
    std::array<std::vector<NotationSymbol>, kGroupCount> out;
    // Both ends are included: range(45, 51) yields seven symbols, WholeRest to SixtyFourthRest.
    // The arguments are enum values, so they hold only while the enum keeps its order.
    auto range = [](int first, int last) {
      std::vector<NotationSymbol> v;
      for (int i = first; i <= last; ++i) v.push_back(static_cast<NotationSymbol>(i));
      return v;
    };
    out[0] = {S::Sharp, S::Flat, S::Natural, S::DoubleSharp, S::DoubleFlat};
    out[1] = {S::WholeNote,       S::HalfNoteUp,         S::QuarterNoteUp,    S::EighthNoteUp,
              S::SixteenthNoteUp, S::ThirtySecondNoteUp, S::SixtyFourthNoteUp};
    out[2] = {S::HalfNoteDown,      S::QuarterNoteDown,      S::EighthNoteDown,
              S::SixteenthNoteDown, S::ThirtySecondNoteDown, S::SixtyFourthNoteDown};
    // Runs from DottedWholeNote to DottedEighthRest, so the dotted rests sit here and not with the
    // plain rests in the next group.
    out[3] = range(33, 44);
    out[4] = range(45, 51);
    // After the dynamic letters this takes in the hairpins (64 and 65) and the words CrescText and
    // DimText (66 and 67), so the group mixes all three fonts.
    out[5] = range(52, 67);
    // Ritardando to Simile. The range must stop at 79, because 80 is LowerMordent, an ornament.
    out[6] = range(68, 79);
    // Fermata has value 0 but is shown sixth, after the accents and staccato marks, an order that
    // a range could not give.
    out[7] = {S::Accent, S::Marcato, S::Tenuto, S::Staccato, S::Staccatissimo, S::Fermata, S::Harmonic};
    // LowerMordent has value 80, far from Mordent at 7; listing it by hand is what puts the two
    // side by side.
    out[8] = {S::Trill, S::Mordent, S::LowerMordent, S::Turn, S::Arpeggio};
    out[9] = {S::Caesura, S::BreathMark};
    // Puts values 81 and 82 first, then 11 and 12, then 83 to 88, so the repeat signs lead the
    // group.
    out[10] = {S::RepeatStart, S::RepeatEnd,    S::Segno,          S::Coda, S::DaCapo,
               S::DalSegno,    S::DaCapoAlFine, S::DalSegnoAlCoda, S::Fine, S::ToCoda};
    out[11] = {S::TrebleClef, S::BassClef, S::AltoClef, S::CommonTime, S::CutTime};
    out[12] = {S::OttavaAlta, S::OttavaBassa, S::QuindicesimaAlta, S::QuindicesimaBassa, S::Loco};
    return out;
  }();
  return g;
}

}  // namespace

// The cast is the whole lookup, and `operator[]` does no bounds check, so the value must be a real
// symbol, 0 to 98. A number read from elsewhere has to be checked before it is cast to the enum.
const SymbolInfo& info(NotationSymbol s) { return table()[static_cast<std::size_t>(s)]; }

// Scans the rows in order and returns the first match; no two names are equal even without case,
// so at most one row can match. It compares `name`, not `label`: "breathmark" finds BreathMark,
// while "Breath mark" finds nothing. A caller that accepts loose text has to trim it first, as the
// toolbar's `decode` does.
std::optional<NotationSymbol> from_name(std::string_view text) {
  for (std::size_t i = 0; i < kSymbolCount; ++i) {
    const std::string_view n = table()[i].name;
    // Equal length keeps `text[k]` in range below and stops a prefix from counting as a match:
    // "Half" does not find HalfRest.
    if (n.size() != text.size()) continue;
    bool same = true;
    // `same` in the condition ends the loop at the first difference. For "sharp", Trill fails on
    // its first letter and Segno on its second, then Sharp matches at row 15.
    for (std::size_t k = 0; k < n.size() && same; ++k) same = lower(n[k]) == lower(text[k]);
    if (same) return static_cast<NotationSymbol>(i);
  }
  // Empty text ends here too, since no row has an empty name.
  return std::nullopt;
}

std::string_view title(NotationGroup g) {
  // Titles stand in the order of `NotationGroup` and are found by position. The array size is
  // fixed, so with one title too few the code would still compile and the last group would get an
  // empty heading.
  static constexpr std::array<std::string_view, kGroupCount> kTitles = {"Accidentals",
                                                                        "Notes \u2013 stem up",
                                                                        "Notes \u2013 stem down",
                                                                        "Dotted notes & rests",
                                                                        "Rests",
                                                                        "Dynamics",
                                                                        "Tempo & expression",
                                                                        "Articulations",
                                                                        "Ornaments",
                                                                        "Breaths & pauses",
                                                                        "Repeats & navigation",
                                                                        "Clefs & time",
                                                                        "Octave"};
  return kTitles[static_cast<std::size_t>(g)];
}

// The span looks into the static vector, so nothing is copied and callers may keep it. The group
// must be 0 to 12, as the index is unchecked; `layout` meets this by counting up to kGroupCount.
std::span<const NotationSymbol> members(NotationGroup g) { return group_members()[static_cast<std::size_t>(g)]; }

}  // namespace shared::notation_stamp
