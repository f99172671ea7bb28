// Notation stamps and staff bars: the symbol table and its groups, name lookup, time signatures,
// and the staff bar's stored forms and limits.
#include <gtest/gtest.h>

#include <set>

#include "base/src/codec.hpp"
#include "base/src/codec_templates.hpp"
#include "base/src/json_codec.hpp"
#include "shared/src/notation_stamp/notation_stamp.hpp"
#include "shared/src/staff_bar/staff_bar.hpp"

namespace {

using namespace shared::notation_stamp;
using shared::staff_bar::TimeSig;

// Checks the grouping from both directions: members lists the symbols of a group, and group gives
// the group of a symbol. If the two disagreed, a symbol would be listed under one heading and
// reported under another.
TEST(NotationSymbols, EverySymbolIsInExactlyOneGroupOfTheRightSize) {
  // In the order of the NotationGroup values, adding up to 99. A new symbol has to raise one of
  // these and the 99 in the loop below.
  const std::size_t sizes[kGroupCount] = {5, 7, 6, 12, 7, 16, 12, 7, 5, 2, 10, 5, 5};
  // A multiset keeps repeats, so a symbol listed twice shows up as a count of 2; a set would hide
  // it.
  std::multiset<int> seen;
  for (std::size_t g = 0; g < kGroupCount; ++g) {
    const auto m = members(static_cast<NotationGroup>(g));
    EXPECT_EQ(m.size(), sizes[g]) << g;
    for (NotationSymbol s : m) {
      seen.insert(static_cast<int>(s));
      EXPECT_EQ(group(s), static_cast<NotationGroup>(g)) << name(s);
    }
  }
  EXPECT_EQ(seen.size(), kSymbolCount);
  // With the total checked above and each number from 0 to 98 found once, no symbol can be absent,
  // doubled or out of range.
  for (int i = 0; i < 99; ++i) EXPECT_EQ(seen.count(i), 1u) << i;
  EXPECT_EQ(title(NotationGroup::NotesStemUp), "Notes \u2013 stem up");
}

TEST(NotationSymbols, TableRegularities) {
  // Stamps are stored by the number of their symbol, so these positions must not move. Inserting a
  // symbol in the middle would turn stored stamps into other symbols. The order is not that of the
  // groups: LowerMordent, an ornament, comes at 80, far from the other ornaments.
  EXPECT_EQ(static_cast<int>(NotationSymbol::Loco), 98);
  EXPECT_EQ(static_cast<int>(NotationSymbol::LowerMordent), 80);
  EXPECT_EQ(static_cast<int>(NotationSymbol::RepeatStart), 81);
  for (std::size_t i = 0; i < kSymbolCount; ++i)
    EXPECT_EQ(name(static_cast<NotationSymbol>(i)), base::enum_names<NotationSymbol>()[i]);
  // A symbol may need several code points: two joined signs for the mordent; the rest, a space and
  // the dot for a dotted rest.
  EXPECT_EQ(glyph(NotationSymbol::Mordent), "\U0001D19C\U0001D19D");
  EXPECT_EQ(glyph(NotationSymbol::DottedQuarterRest), "\uE4E5 \uE1E7");
  // The scale is a factor on the font size: at size 20, 1.3 gives 26 and 0.6 gives 12.
  EXPECT_EQ(scale(NotationSymbol::DynamicF) * 20, 26.0f);
  EXPECT_EQ(scale(NotationSymbol::Fine) * 20, 12.0f);
  EXPECT_EQ(font(NotationSymbol::Fine), SymbolFont::Italic);
  EXPECT_EQ(label(NotationSymbol::DynamicPPP), "ppp \u2013 pianississimo");
  EXPECT_EQ(ascii_text(NotationSymbol::SixtyFourthRest), "R1/64");
}

// Every symbol's row: its stored name, drawn text, label, ASCII form, size factor, group and font.
TEST(NotationSymbols, EveryRowOfTheSymbolTable) {
  // Row i describes the symbol with number i, so the rows follow the enum and not the groups. A
  // row too many doesn't compile, but a row too few does, and leaves null texts at the end.
  struct Row {
    const char* name;
    const char* glyph;
    const char* label;
    // Not unique: Mordent, Turn and LowerMordent share one form, and so do half notes with the
    // stem up and down. A symbol can't be found again from this text.
    const char* ascii;
    // Compared for exact equality, so the table has to use the same float values and not computed
    // ones that may differ in the last bit.
    float scale;
    // Number of the NotationGroup, matching the order of the titles after the loop: 0 is
    // Accidentals, 12 is Octave.
    int group;
    // Goes with the glyph: private-use code points such as U+E1D2 have no standard shape, so the
    // rows that use them name the Music font.
    SymbolFont font;
  };
  const Row rows[kSymbolCount] = {
      {"Fermata", "\U0001D110", "Fermata", "U", 1.0f, 7, SymbolFont::Plain},
      {"Accent", ">", "Accent", ">", 1.0f, 7, SymbolFont::Plain},
      {"Marcato", "^", "Marcato", "^", 1.0f, 7, SymbolFont::Plain},
      {"Tenuto", "\U00002014", "Tenuto", "-", 1.0f, 7, SymbolFont::Plain},
      {"Staccato", "\U000000B7", "Staccato", ".", 1.0f, 7, SymbolFont::Plain},
      {"Staccatissimo", "\U0001D14F", "Staccatissimo", "v", 1.0f, 7, SymbolFont::Plain},
      {"Trill", "\U0001D196", "Trill", "tr", 1.0f, 8, SymbolFont::Plain},
      {"Mordent", "\U0001D19C\U0001D19D", "Mordent", "~", 1.0f, 8, SymbolFont::Plain},
      {"Turn", "\U0001D197", "Turn", "~", 1.0f, 8, SymbolFont::Plain},
      {"Caesura", "\U0001D113", "Caesura", "//", 1.0f, 9, SymbolFont::Plain},
      {"BreathMark", "\U0001D112", "Breath mark", "'", 1.0f, 9, SymbolFont::Plain},
      {"Segno", "\U0001D10B", "Segno", "S", 1.0f, 10, SymbolFont::Plain},
      {"Coda", "\U0001D10C", "Coda", "O", 1.0f, 10, SymbolFont::Plain},
      {"Harmonic", "\U000000B0", "Harmonic", "o", 1.0f, 7, SymbolFont::Plain},
      {"Arpeggio", "\U0001D183", "Arpeggio", "}", 1.0f, 8, SymbolFont::Plain},
      {"Sharp", "\U0000266F", "Sharp", "#", 1.0f, 0, SymbolFont::Plain},
      {"Flat", "\U0000266D", "Flat", "b", 1.0f, 0, SymbolFont::Plain},
      {"Natural", "\U0000266E", "Natural", "nat", 1.0f, 0, SymbolFont::Plain},
      {"DoubleSharp", "\U0001D12A", "Double sharp", "x", 1.0f, 0, SymbolFont::Plain},
      {"DoubleFlat", "\U0001D12B", "Double flat", "bb", 1.0f, 0, SymbolFont::Plain},
      {"WholeNote", "\U0000E1D2", "Whole note", "1/1", 1.0f, 1, SymbolFont::Music},
      {"HalfNoteUp", "\U0000E1D3", "Half note, stem up", "1/2", 1.0f, 1, SymbolFont::Music},
      {"QuarterNoteUp", "\U0000E1D5", "Quarter note, stem up", "1/4", 1.0f, 1, SymbolFont::Music},
      {"EighthNoteUp", "\U0000E1D7", "Eighth note, stem up", "1/8", 1.0f, 1, SymbolFont::Music},
      {"SixteenthNoteUp", "\U0000E1D9", "Sixteenth note, stem up", "1/16", 1.0f, 1, SymbolFont::Music},
      {"ThirtySecondNoteUp", "\U0000E1DB", "32nd note, stem up", "1/32", 1.0f, 1, SymbolFont::Music},
      {"SixtyFourthNoteUp", "\U0000E1DD", "64th note, stem up", "1/64", 1.0f, 1, SymbolFont::Music},
      {"HalfNoteDown", "\U0000E1D4", "Half note, stem down", "1/2", 1.0f, 2, SymbolFont::Music},
      {"QuarterNoteDown", "\U0000E1D6", "Quarter note, stem down", "1/4", 1.0f, 2, SymbolFont::Music},
      {"EighthNoteDown", "\U0000E1D8", "Eighth note, stem down", "1/8", 1.0f, 2, SymbolFont::Music},
      {"SixteenthNoteDown", "\U0000E1DA", "Sixteenth note, stem down", "1/16", 1.0f, 2, SymbolFont::Music},
      {"ThirtySecondNoteDown", "\U0000E1DC", "32nd note, stem down", "1/32", 1.0f, 2, SymbolFont::Music},
      {"SixtyFourthNoteDown", "\U0000E1DE", "64th note, stem down", "1/64", 1.0f, 2, SymbolFont::Music},
      {"DottedWholeNote", "\U0000E1D2 \U0000E1E7", "Dotted whole note", "1/1.", 1.0f, 3, SymbolFont::Music},
      {"DottedHalfNoteUp", "\U0000E1D3 \U0000E1E7", "Dotted half note, stem up", "1/2.", 1.0f, 3, SymbolFont::Music},
      {"DottedHalfNoteDown", "\U0000E1D4 \U0000E1E7", "Dotted half note, stem down", "1/2.", 1.0f, 3, SymbolFont::Music},
      {"DottedQuarterNoteUp", "\U0000E1D5 \U0000E1E7", "Dotted quarter note, stem up", "1/4.", 1.0f, 3, SymbolFont::Music},
      {"DottedQuarterNoteDown", "\U0000E1D6 \U0000E1E7", "Dotted quarter note, stem down", "1/4.", 1.0f, 3, SymbolFont::Music},
      {"DottedEighthNoteUp", "\U0000E1D7 \U0000E1E7", "Dotted eighth note, stem up", "1/8.", 1.0f, 3, SymbolFont::Music},
      {"DottedEighthNoteDown", "\U0000E1D8 \U0000E1E7", "Dotted eighth note, stem down", "1/8.", 1.0f, 3, SymbolFont::Music},
      {"DottedSixteenthNoteUp", "\U0000E1D9 \U0000E1E7", "Dotted sixteenth note, stem up", "1/16.", 1.0f, 3, SymbolFont::Music},
      {"DottedSixteenthNoteDown", "\U0000E1DA \U0000E1E7", "Dotted sixteenth note, stem down", "1/16.", 1.0f, 3, SymbolFont::Music},
      {"DottedHalfRest", "\U0000E4E4 \U0000E1E7", "Dotted half rest", "R1/2.", 1.0f, 3, SymbolFont::Music},
      {"DottedQuarterRest", "\U0000E4E5 \U0000E1E7", "Dotted quarter rest", "R1/4.", 1.0f, 3, SymbolFont::Music},
      {"DottedEighthRest", "\U0000E4E6 \U0000E1E7", "Dotted eighth rest", "R1/8.", 1.0f, 3, SymbolFont::Music},
      {"WholeRest", "\U0000E4E3", "Whole rest", "R1/1", 1.0f, 4, SymbolFont::Music},
      {"HalfRest", "\U0000E4E4", "Half rest", "R1/2", 1.0f, 4, SymbolFont::Music},
      {"QuarterRest", "\U0000E4E5", "Quarter rest", "R1/4", 1.0f, 4, SymbolFont::Music},
      {"EighthRest", "\U0000E4E6", "Eighth rest", "R1/8", 1.0f, 4, SymbolFont::Music},
      {"SixteenthRest", "\U0000E4E7", "Sixteenth rest", "R1/16", 1.0f, 4, SymbolFont::Music},
      {"ThirtySecondRest", "\U0000E4E8", "32nd rest", "R1/32", 1.0f, 4, SymbolFont::Music},
      {"SixtyFourthRest", "\U0000E4E9", "64th rest", "R1/64", 1.0f, 4, SymbolFont::Music},
      {"DynamicPPP", "\U0000E52A", "ppp \u2013 pianississimo", "ppp", 1.3f, 5, SymbolFont::Music},
      {"DynamicPP", "\U0000E52B", "pp \u2013 pianissimo", "pp", 1.3f, 5, SymbolFont::Music},
      {"DynamicP", "\U0000E520", "p \u2013 piano", "p", 1.3f, 5, SymbolFont::Music},
      {"DynamicMP", "\U0000E52C", "mp \u2013 mezzo piano", "mp", 1.3f, 5, SymbolFont::Music},
      {"DynamicMF", "\U0000E52D", "mf \u2013 mezzo forte", "mf", 1.3f, 5, SymbolFont::Music},
      {"DynamicF", "\U0000E522", "f \u2013 forte", "f", 1.3f, 5, SymbolFont::Music},
      {"DynamicFF", "\U0000E52F", "ff \u2013 fortissimo", "ff", 1.3f, 5, SymbolFont::Music},
      {"DynamicFFF", "\U0000E530", "fff \u2013 fortississimo", "fff", 1.3f, 5, SymbolFont::Music},
      {"DynamicFP", "\U0000E534", "fp \u2013 forte-piano", "fp", 1.3f, 5, SymbolFont::Music},
      {"DynamicSF", "\U0000E536", "sf \u2013 sforzando", "sf", 1.3f, 5, SymbolFont::Music},
      {"DynamicSFZ", "\U0000E539", "sfz \u2013 sforzato", "sfz", 1.3f, 5, SymbolFont::Music},
      {"DynamicRFZ", "\U0000E53D", "rfz \u2013 rinforzando", "rfz", 1.3f, 5, SymbolFont::Music},
      {"Crescendo", "\U0001D192", "Crescendo hairpin", "<", 1.0f, 5, SymbolFont::Plain},
      {"Decrescendo", "\U0001D193", "Decrescendo hairpin", ">", 1.0f, 5, SymbolFont::Plain},
      {"CrescText", "cresc.", "cresc. \u2013 crescendo", "cresc.", 0.6f, 5, SymbolFont::Italic},
      {"DimText", "dim.", "dim. \u2013 diminuendo", "dim.", 0.6f, 5, SymbolFont::Italic},
      {"Ritardando", "rit.", "rit. \u2013 ritardando", "rit.", 0.6f, 6, SymbolFont::Italic},
      {"Rallentando", "rall.", "rall. \u2013 rallentando", "rall.", 0.6f, 6, SymbolFont::Italic},
      {"Accelerando", "accel.", "accel. \u2013 accelerando", "accel.", 0.6f, 6, SymbolFont::Italic},
      {"ATempo", "a tempo", "a tempo", "a tempo", 0.6f, 6, SymbolFont::Italic},
      {"Rubato", "rubato", "rubato", "rubato", 0.6f, 6, SymbolFont::Italic},
      {"PocoAPoco", "poco a poco", "poco a poco", "poco a poco", 0.6f, 6, SymbolFont::Italic},
      {"Molto", "molto", "molto", "molto", 0.6f, 6, SymbolFont::Italic},
      {"Dolce", "dolce", "dolce", "dolce", 0.6f, 6, SymbolFont::Italic},
      {"Espressivo", "espress.", "espress. \u2013 espressivo", "espress.", 0.6f, 6, SymbolFont::Italic},
      {"Legato", "legato", "legato", "legato", 0.6f, 6, SymbolFont::Italic},
      {"Cantabile", "cantabile", "cantabile", "cantabile", 0.6f, 6, SymbolFont::Italic},
      {"Simile", "simile", "simile", "simile", 0.6f, 6, SymbolFont::Italic},
      {"LowerMordent", "\U0000E56D", "Mordent (lower)", "~", 1.0f, 8, SymbolFont::Music},
      {"RepeatStart", "\U0001D106", "Repeat start", "[:", 1.0f, 10, SymbolFont::Plain},
      {"RepeatEnd", "\U0001D107", "Repeat end", ":]", 1.0f, 10, SymbolFont::Plain},
      {"DaCapo", "D.C.", "D.C. \u2013 da capo", "D.C.", 0.6f, 10, SymbolFont::Italic},
      {"DalSegno", "D.S.", "D.S. \u2013 dal segno", "D.S.", 0.6f, 10, SymbolFont::Italic},
      {"DaCapoAlFine", "D.C. al Fine", "D.C. al Fine", "D.C. al Fine", 0.6f, 10, SymbolFont::Italic},
      {"DalSegnoAlCoda", "D.S. al Coda", "D.S. al Coda", "D.S. al Coda", 0.6f, 10, SymbolFont::Italic},
      {"Fine", "Fine", "Fine", "Fine", 0.6f, 10, SymbolFont::Italic},
      {"ToCoda", "To Coda", "To Coda", "To Coda", 0.6f, 10, SymbolFont::Italic},
      {"TrebleClef", "\U0001D11E", "Treble clef", "G", 0.8f, 11, SymbolFont::Plain},
      {"BassClef", "\U0001D122", "Bass clef", "F", 0.8f, 11, SymbolFont::Plain},
      {"AltoClef", "\U0001D121", "Alto clef", "C", 0.8f, 11, SymbolFont::Plain},
      {"CommonTime", "\U0001D134", "Common time", "C", 1.0f, 11, SymbolFont::Plain},
      {"CutTime", "\U0001D135", "Cut time", "C/", 1.0f, 11, SymbolFont::Plain},
      {"OttavaAlta", "8va", "8va \u2013 octave up", "8va", 0.6f, 12, SymbolFont::Italic},
      {"OttavaBassa", "8vb", "8vb \u2013 octave down", "8vb", 0.6f, 12, SymbolFont::Italic},
      {"QuindicesimaAlta", "15ma", "15ma \u2013 two octaves up", "15ma", 0.6f, 12, SymbolFont::Italic},
      {"QuindicesimaBassa", "15mb", "15mb \u2013 two octaves down", "15mb", 0.6f, 12, SymbolFont::Italic},
      {"Loco", "loco", "loco", "loco", 0.6f, 12, SymbolFont::Italic},
  };
  for (std::size_t i = 0; i < kSymbolCount; ++i) {
    const auto s = static_cast<NotationSymbol>(i);
    const Row& r = rows[i];
    // The name comes first and reports the index. If the rows slip out of step with the enum, this
    // fails from the first shifted row onwards.
    EXPECT_EQ(name(s), r.name) << i;
    EXPECT_EQ(glyph(s), r.glyph) << r.name;
    EXPECT_EQ(label(s), r.label) << r.name;
    EXPECT_EQ(ascii_text(s), r.ascii) << r.name;
    EXPECT_EQ(scale(s), r.scale) << r.name;
    EXPECT_EQ(group(s), static_cast<NotationGroup>(r.group)) << r.name;
    EXPECT_EQ(font(s), r.font) << r.name;
  }
  // Indexed by NotationGroup. The dash in the note titles is U+2013, which a plain hyphen would
  // not match.
  const char* titles[kGroupCount] = {"Accidentals", "Notes \u2013 stem up", "Notes \u2013 stem down",
                                     "Dotted notes & rests", "Rests", "Dynamics", "Tempo & expression",
                                     "Articulations", "Ornaments", "Breaths & pauses", "Repeats & navigation",
                                     "Clefs & time", "Octave"};
  for (std::size_t g = 0; g < kGroupCount; ++g) EXPECT_EQ(title(static_cast<NotationGroup>(g)), titles[g]) << g;
}

TEST(NotationSymbols, NamesMatchWithoutCaseButNothingElse) {
  // Letter case is ignored, but the whole name has to match. A leading space, a space between the
  // words or just the start of a name gives no symbol, not the nearest one.
  EXPECT_EQ(from_name("dynamicsfz"), NotationSymbol::DynamicSFZ);
  EXPECT_EQ(from_name("TREBLECLEF"), NotationSymbol::TrebleClef);
  EXPECT_FALSE(from_name(" Fermata").has_value());
  EXPECT_FALSE(from_name("Treble Clef").has_value());
  EXPECT_FALSE(from_name("Ferm").has_value());
}

TEST(NotationSymbols, AStampTagOf99IsRefused) {
  // Loco has the highest valid number, 98, so raising it by one tests the exact limit.
  NotationStampData s{"a", "b", 0, {0, 0}, NotationSymbol::Loco};
  auto bytes = base::encode_record(s);
  EXPECT_EQ(bytes.size(), 40u);
  // Skips two texts, each a count of 8 bytes and one letter, then 2 and 8 bytes for the page and
  // the position. Byte 28 is the lowest byte of the symbol's tag, which is stored first. Longer
  // texts or a new field before the symbol would move it.
  bytes[8 + 1 + 8 + 1 + 2 + 8] = 99;
  auto r = base::decode_strict<NotationStampData>(bytes);
  ASSERT_FALSE(r.has_value());
  // The whole message is compared, so a change to its wording or to the number of symbols shows up
  // here.
  EXPECT_EQ(r.error(), "invalid value: integer `99`, expected variant index 0 <= i < 99");
}

TEST(StaffBar, TimeSignatures) {
  // The upper number goes up to 16. The lower one can't be 3, nor 32, although that is a power of
  // two. Each part may have a plus sign and spaces around it, including no-break, thin and
  // ideographic ones. A minus sign, a missing part or a third part refuses the whole text.
  const std::pair<const char*, std::optional<TimeSig>> cases[] = {
      {" 6 / 8 ", TimeSig{6, 8}}, {"+3/+4", TimeSig{3, 4}}, {"17/4", std::nullopt},     {"4/3", std::nullopt},
      {"0/4", std::nullopt},      {"4/0", std::nullopt},    {"4/32", std::nullopt},     {"4", std::nullopt},
      {"-3/4", std::nullopt},     {"3/4/4", std::nullopt},  {"16/16", TimeSig{16, 16}}, {"300/4", std::nullopt},
      {"\u00a06\u2009/\u20098\u3000", TimeSig{6, 8}},       {"3\u202f/\u00a04", TimeSig{3, 4}},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(TimeSig::parse(text), want) << text;
  EXPECT_EQ((TimeSig{12, 16}).label(), "12/16");
  // A dot adds half the length: 3360 + 1680 = 5040 ticks, the same scale as on the ruler.
  EXPECT_EQ(shared::staff_bar::ticks(shared::metronome::NoteValue::Quarter, true), 5040u);
}

TEST(StaffBar, StoredFormsAndLimits) {
  using namespace shared::staff_bar;
  StaffBarData bar;
  // One event with one sharp head, so that both nested lists have an entry in the encoded bytes.
  bar.events = {{shared::metronome::NoteValue::Half, false, {{2, StaffAccidental::Sharp}}}};
  bar.stems = {Stem::Up};
  auto bytes = base::encode_record(bar);
  auto back = decode_staff_bar(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(*back == bar);
  // Without stems, and with an empty stems list, the same bar.
  bytes.resize(bytes.size() - 12);
  bar.stems.clear();
  EXPECT_TRUE(*decode_staff_bar(bytes) == bar);
  // Eight zero bytes are a count of 0, the other way to store no stems.
  bytes.resize(bytes.size() + 8, 0);
  EXPECT_TRUE(*decode_staff_bar(bytes) == bar);
  // A clef tag of 5 fails.
  auto bad = base::encode_record(bar);
  // Lowest byte of the clef's tag. The offset holds only while id and author are empty, since
  // their letters would push the clef back.
  bad[8 + 8 + 2 + 8 + 4 + 4] = 5;
  EXPECT_FALSE(decode_staff_bar(bad).has_value());
  // A stored bar reads as written, valid or not, trailing Auto stems too, and past the bounds of
  // an edit: more than 64 events, heads out of order, repeated or beyond -6..14.
  StaffBarData stored = bar;
  // Decoding doesn't judge the content: TimeSig::parse refuses 4/3, but a stored 4/3 comes back
  // unchanged.
  stored.time = TimeSig{4, 3};
  stored.stems = {Stem::Down, Stem::Auto, Stem::Auto};
  // Each new place gets its own copy of the event, so the odd heads set next belong to event 1
  // alone.
  stored.events.resize(70, bar.events[0]);
  stored.events[1].heads = {{20}, {-9}, {3}, {3}};
  const auto read = decode_staff_bar(base::encode_record(stored));
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(*read == stored);
  auto no_stems = base::encode_record(stored);
  // Removes the stems' count and their three tags of 4 bytes. The events in front have to survive
  // the cut unchanged.
  no_stems.resize(no_stems.size() - 8 - 3 * 4);
  const auto older = decode_staff_bar(no_stems);
  ASSERT_TRUE(older.has_value());
  EXPECT_EQ(older->events, stored.events);
  EXPECT_TRUE(older->stems.empty());
  // The limits that decoding leaves alone are applied by sanitized, tested from here on.
  StaffBarData odd = bar;
  odd.time = TimeSig{4, 3};
  odd.stems = {Stem::Down, Stem::Auto, Stem::Auto};
  // Two more events make three, one for each stem. The later drop to a single stem therefore comes
  // from the trailing Auto entries and not from a lack of events.
  odd.events.push_back({});
  odd.events.push_back({});
  odd.events[0].heads = {{20}, {-9}, {3}, {3}};
  const auto s = odd.sanitized();
  // An invalid time signature is dropped, not moved to the nearest valid one.
  EXPECT_FALSE(s.time.has_value());
  EXPECT_EQ(s.stems, std::vector<Stem>{Stem::Down});
  // The steps 20, -9, 3, 3 are limited to 14, -6, 3, 3, then ordered and freed of the repeat: -6,
  // 3, 14. Limiting has to come before repeats are removed, or steps such as 20 and 21 would leave
  // two heads at 14.
  ASSERT_EQ(s.events[0].heads.size(), 3u);
  EXPECT_EQ(s.events[0].heads[0].step, -6);
  EXPECT_EQ(s.events[0].heads[2].step, 14);
}

// The tags of a stored bar, by byte: a clef past Tenor/None or a time tag other than 0 and 1 fails
// the whole bar (whatever follows it), and so does an accidental or a value out of range inside an
// event; the stems, the bar's last field, are the one field read leniently, so a stem tag out of
// range leaves the bar with no stems rather than losing it.
TEST(StaffBar, StoredTagsOutOfRange) {
  using namespace shared::staff_bar;
  StaffBarData bar;
  // Time signature, event, head and stem are all present, so each tag altered below exists in the
  // bytes.
  bar.time = TimeSig{3, 4};
  bar.events = {{shared::metronome::NoteValue::Half, false, {{2, StaffAccidental::Sharp}}}};
  bar.stems = {Stem::Down};
  const std::vector<std::uint8_t> good = base::encode_record(bar);
  // id and author (an empty text each: a count of 8 bytes), page, position, length, space.
  const std::size_t clef = 8 + 8 + 2 + 8 + 4 + 4, time_tag = clef + 4;
  // The time tag and its two numbers take 3 bytes and the event count 8, so the note value is at
  // 49. Its tag of 4, the dotted flag of 1, the head count of 8 and the step of 1 lead to the
  // accidental at 63.
  const std::size_t value = time_tag + 3 + 8, head_accidental = value + 4 + 1 + 8 + 1;
  // Counted from the end, because the tag of the only stem is the last 4 bytes.
  const std::size_t stem = good.size() - 4;
  struct Case {
    const char* what;
    std::size_t at;
    // Replaces a single byte. The 4-byte tags store their lowest byte first and hold small
    // numbers, so this byte becomes the whole value. The time tag is one byte that tells whether a
    // signature follows.
    std::uint8_t byte;
    bool reads;  // the bar still reads (with no stems)
  };
  // The first case is the control: clef 4 still reads and comes back as None, which proves that
  // the offset is right and that 5 fails for its value.
  const Case cases[] = {
      {"clef 4 (None) reads", clef, 4, true},  {"clef 5", clef, 5, false},
      {"time tag 2", time_tag, 2, false},      {"note value 7", value, 7, false},
      {"accidental 4", head_accidental, 4, false}, {"stem tag 3", stem, 3, true},
  };
  for (const Case& c : cases) {
    // A new copy for each case keeps one altered byte out of the next.
    std::vector<std::uint8_t> bytes = good;
    bytes[c.at] = c.byte;
    const auto read = decode_staff_bar(bytes);
    // Has to end the test on a mismatch, since the checks below read through the optional.
    ASSERT_EQ(read.has_value(), c.reads) << c.what;
    if (!c.reads) continue;
    // The two cases that read need different checks. A bad stem must leave the events whole; the
    // other branch expects clef None, so a further case that reads would need a branch of its own.
    if (c.at == stem) {
      EXPECT_TRUE(read->stems.empty()) << c.what;
      EXPECT_EQ(read->events, bar.events) << c.what;
    } else {
      EXPECT_EQ(read->clef, Clef::None) << c.what;
      EXPECT_EQ(read->stems, bar.stems) << c.what;
    }
  }
  // The unaltered bytes read back as the bar.
  const auto same = decode_staff_bar(good);
  ASSERT_TRUE(same.has_value());
  EXPECT_TRUE(*same == bar);
}

}  // namespace
