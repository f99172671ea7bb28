/*
 * Checks how chord symbols are picked out of a page's text and glyphs and tied to a staff, a note
 * and a time inside that note, then how chord and fingering readings pass through JSON, and last
 * when a lone letter belongs to a word. The chord tests hand primitives and a hand-built page to
 * page_chords, with marks telling which glyphs are accidentals or heads. Several tests show one
 * reading and then change a single input, so their later steps build on the state left by the
 * earlier ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score_reader/src/notation/json.hpp"
#include "score_reader/src/staff_marks/fingering.hpp"
#include "score_reader/src/staff_marks/harmony.hpp"
#include "score_reader/tests/staff_marks_builder.hpp"

namespace {

using namespace marks_build;
namespace harmony = score_reader::harmony;
using score_reader::notation::NoteRef;
using score_reader::page::Mark;
using score_reader::page::Token;
using score_reader::symbols::Accidental;
using score_reader::symbols::Symbol;

// A staff from 0.3 to 0.34 (space 0.01 down, 0.0133 across); chords sit just above it.
PageNotation chord_page(std::vector<Measure> bars = {}) { return page({staff(0.3f)}, std::move(bars)); }

std::vector<std::string> names(const std::vector<score_reader::notation::ChordSymbol>& cs) {
  std::vector<std::string> out;
  for (const auto& c : cs) out.push_back(harmony::name(c.chord));
  return out;
}

TEST(PageChords, PlainTextAboveAStaff) {
  auto p = prims();
  p.texts = {text("C7", 0.2f, 0.23f, 0.28f)};
  auto cs = harmony::page_chords(p, {}, chord_page());
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_EQ(harmony::name(cs[0].chord), "C7");
  EXPECT_EQ(cs[0].staff, 0u);
  EXPECT_FLOAT_EQ(cs[0].x, 0.2f);
  // The expected y is the bottom of the text box, 0.283, and not the baseline at 0.28.
  EXPECT_FLOAT_EQ(cs[0].y, 0.28f + 0.2f * 0.015f);
  // The same text on a page without staves has nothing to stand above and gives no chord.
  EXPECT_TRUE(harmony::page_chords(p, {}, page({})).empty());
}

TEST(PageChords, AccidentalGlyphsJoinButNeverStart) {
  auto p = prims();
  p.texts = {text("B", 0.2f, 0.21f, 0.28f)};
  // The first flat starts 0.001 after the right edge of "B" and joins it. The second, at 0.6, has
  // no text beside it, so it must not open a chord of its own.
  p.glyphs = {glyph("Bravura", std::nullopt, 0xE260, 0.211f, 0.281f, 0, 0.006f),
              glyph("Bravura", std::nullopt, 0xE260, 0.6f, 0.281f, 0, 0.006f)};
  // The third field of a Mark follows the order of p.glyphs: 0 is the flat at 0.211, 1 the one at
  // 0.6.
  std::vector<Mark> marks = {Mark{0, std::nullopt, 0, Symbol::accidental(Accidental::Flat)},
                             Mark{0, std::nullopt, 1, Symbol::accidental(Accidental::Flat)}};
  auto cs = harmony::page_chords(p, marks, chord_page());
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_EQ(cs[0].chord.root.step, "B");
  EXPECT_EQ(cs[0].chord.root.alter, -1);
}

TEST(PageChords, SuperscriptsAndLowSmallCharacters) {
  // size 0.015 down is 0.02 across; the "7" sits 0.003 higher, or 0.003 lower and small.
  auto p = prims();
  p.texts = {text("C", 0.2f, 0.21f, 0.28f), TextRun{"7", 0.211f, 0.27f, 0.217f, 0.277f, 0.01f}};
  EXPECT_EQ(names(harmony::page_chords(p, {}, chord_page())), std::vector<std::string>{"C7"});
  // The small low "7" makes a line of text of its own, so two more chords keep the majority.
  p.texts[1] = TextRun{"7", 0.211f, 0.276f, 0.217f, 0.283f + 0.003f, 0.008f};
  p.texts.push_back(text("G", 0.4f, 0.41f, 0.28f));
  p.texts.push_back(text("F", 0.6f, 0.61f, 0.28f));
  // The first chord is still read, as a plain "C": the low "7" is left out of the name and does
  // not spoil the chord either.
  EXPECT_EQ(names(harmony::page_chords(p, {}, chord_page())), (std::vector<std::string>{"C", "G", "F"}));
}

TEST(PageChords, JazzSuperscriptsCrowdedChordsAndTheNotesUnderThem) {
  auto p = prims();
  // A jazz text font sets its superscript "7" from a larger size, its run reaching lower.
  p.texts = {text("D", 0.2f, 0.21f, 0.28f), text("m", 0.21f, 0.22f, 0.28f, 0.0127f),
             TextRun{"7", 0.22f, 0.2832f - 0.0194f, 0.227f, 0.2871f, 0.0194f},
             // A chord set close after a slash bass.
             text("Dm7/C", 0.4f, 0.46f, 0.28f), text("G7", 0.46f, 0.48f, 0.28f),
             // The sharp of a note under two chords, between them.
             text("Bm7", 0.6f, 0.63f, 0.28f), text("E7", 0.642f, 0.66f, 0.28f)};
  // The sharp lies in the gap between "Bm7", which ends at 0.63, and "E7", which starts at 0.642.
  // At y 0.284 it is 0.004 below their baseline, where the flat that joins "B" in the test above
  // is 0.001 below, and it must change neither name.
  p.glyphs = {glyph("Bravura", std::nullopt, 0xE262, 0.632f, 0.284f, 0, 0.006f),
              // A high note's head just under "Dm7".
              glyph("Bravura", std::nullopt, 0xE0A4, 0.205f, 0.292f, 0, 0.012f)};
  std::vector<Mark> marks = {Mark{0, std::nullopt, 0, Symbol::accidental(Accidental::Sharp)},
                             Mark{0, std::nullopt, 1, Symbol::head(score_reader::symbols::Head::Black)}};
  EXPECT_EQ(names(harmony::page_chords(p, marks, chord_page())),
            (std::vector<std::string>{"Dm7", "Dm7/C", "G7", "Bm7", "E7"}));
  // Text over a head's centre is no chord symbol.
  p.texts = {text("C", 0.2f, 0.21f, 0.28f)};
  // The head's centre is at 0.201 + 0.006 = 0.207, y 0.279, which is inside the box of "C" (0.2 to
  // 0.21 across, 0.268 to 0.283 down). The head under "Dm7" above was at y 0.292, below the box,
  // and did no harm.
  p.glyphs = {glyph("Bravura", std::nullopt, 0xE0A4, 0.201f, 0.279f, 0, 0.012f)};
  marks = {Mark{0, std::nullopt, 0, Symbol::head(score_reader::symbols::Head::Black)}};
  EXPECT_TRUE(harmony::page_chords(p, marks, chord_page()).empty());
}

TEST(PageChords, DrawnTriangleLine) {
  auto p = prims();
  p.texts = {text("C", 0.2f, 0.21f, 0.28f)};
  // The bottom of the text box, 0.2 of the size below the baseline; the lines below are placed
  // from it.
  float bottom = 0.28f + 0.003f;
  // 0.4 of the size higher than the text's bottom, 0.5 of the size (0.01) long.
  p.hlines = {{bottom - 0.006f, 0.211f, 0.221f}};
  auto cs = harmony::page_chords(p, {}, chord_page());
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_EQ(cs[0].chord.kind.view(), "major-seventh");
  // The same line level with the bottom of the text is no part of the symbol, so the chord stays a
  // plain major.
  p.hlines = {{bottom, 0.211f, 0.221f}};
  cs = harmony::page_chords(p, {}, chord_page());
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_EQ(cs[0].chord.kind.view(), "major");
}

TEST(PageChords, LyricLinesBoxesAndTheStaffAbove) {
  auto p = prims();
  // "A" alone would read as a chord name, but it stands in a line with words that are none, so the
  // line gives nothing.
  p.texts = {text("Sing A song", 0.2f, 0.4f, 0.28f)};
  EXPECT_TRUE(harmony::page_chords(p, {}, chord_page()).empty());
  p.texts = {text("B", 0.2f, 0.21f, 0.28f)};
  // The box surrounds the text on all four sides, 0.195 to 0.215 across and 0.26 to 0.29 down, as
  // around a rehearsal letter. Without it "B" reads as a chord, as the accidental test shows.
  p.enclosures = {score_reader::Rect{0.195f, 0.26f, 0.215f, 0.29f}};
  EXPECT_TRUE(harmony::page_chords(p, {}, chord_page()).empty());
  // Above staff 1 (0.3) but nearer the bottom of staff 0 (0.24..0.26... ends at 0.27).
  p.enclosures.clear();
  // The baseline at 0.279 is 0.009 under staff 0 and 0.021 over staff 1, so the text is refused.
  // At 0.289 the distances are 0.019 and 0.011, and staff 1 takes it.
  auto two = page({staff(0.23f, 0.27f), staff(0.3f)});
  p.texts = {text("G", 0.2f, 0.21f, 0.279f)};
  EXPECT_TRUE(harmony::page_chords(p, {}, two).empty());
  p.texts = {text("G", 0.2f, 0.21f, 0.289f)};
  EXPECT_EQ(harmony::page_chords(p, {}, two).size(), 1u);
}

TEST(PageChords, NotesOfTheBar) {
  // Space 0.0133 across: the target is left + 0.008; the chord at x 0.5 has two notes at one onset.
  auto bars = std::vector<Measure>{bar(0, 0.1f, 0.9f,
                                       {{0.21f, 0.32f, Frac::make(0, 1)},
                                        {0.5f, 0.32f, Frac::make(1, 4), 67},
                                        {0.5f, 0.31f, Frac::make(1, 4), 64},
                                        {0.7f, 0.32f, Frac::make(1, 2)}})};
  auto p = prims();
  // "F" aims at 0.2 + 0.008 = 0.208, next to the head at 0.21; "Dm" aims at 0.502, next to the two
  // heads at 0.5.
  p.texts = {text("F", 0.2f, 0.21f, 0.28f), text("Dm", 0.494f, 0.51f, 0.28f)};
  auto cs = harmony::page_chords(p, {}, chord_page(bars));
  ASSERT_EQ(cs.size(), 2u);
  EXPECT_EQ(cs[0].note, (NoteRef{0, 0}));
  // Of the two notes at onset 1/4 the reference names index 1, midi 67, which is both the first
  // listed and the higher pitch.
  EXPECT_EQ(cs[1].note, (NoteRef{0, 1}));
}

TEST(PageChords, ChordsOverAHeldNoteStandOnTheBeatInsideIt) {
  // One bar from 0.1 to 0.9 with a head at 0.15 (the bar line closes the time); a chord's target
  // is its left + 0.008, read between the onsets printed either side of it.
  const Frac none = Frac::make(0, 0);
  // One case of the table. The offset counts from the onset of the note in the same row, not from
  // the start of the bar, and the placeholder `none` stands for an empty one.
  struct Row {
    const char* name;
    std::vector<Note> notes;
    Frac length;
    bool six_eighths;
    float chord_x;
    std::optional<NoteRef> note;
    Frac offset;  // none: the chord stands on the note's onset
  };
  // The first row aims at 0.508. Between the head at 0.15 and the bar line at 0.9 that is 0.358 /
  // 0.75, about 0.48 of a whole note, and the nearest quarter beat is 1/2. In the third row 0.728
  // lies about halfway from 0.55 to 0.9, so it is 1/4 into the second half note. In the last,
  // 0.708 falls about 0.74 into the bar, after the half note has ended, so there is no note to
  // name.
  const Row rows[] = {
      {"a whole note, a chord at the half", {{0.15f, 0.32f, Frac::make(0, 1), 72, Frac::make(1, 1)}},
       Frac::make(1, 1), false, 0.5f, NoteRef{0, 0}, Frac::make(1, 2)},
      {"a half note, a chord on its second beat",
       {{0.15f, 0.32f, Frac::make(0, 1), 74, Frac::make(1, 2)}, {0.55f, 0.32f, Frac::make(1, 2), 77, Frac::make(1, 2)}},
       Frac::make(1, 1), false, 0.34f, NoteRef{0, 0}, Frac::make(1, 4)},
      {"the second half note, a chord on its second beat",
       {{0.15f, 0.32f, Frac::make(0, 1), 74, Frac::make(1, 2)}, {0.55f, 0.32f, Frac::make(1, 2), 77, Frac::make(1, 2)}},
       Frac::make(1, 1), false, 0.72f, NoteRef{0, 1}, Frac::make(1, 4)},
      {"six eighths count in dotted quarters", {{0.15f, 0.32f, Frac::make(0, 1), 67, Frac::make(3, 4)}},
       Frac::make(3, 4), true, 0.5f, NoteRef{0, 0}, Frac::make(3, 8)},
      {"no beat inside a quarter: its eighth",
       {{0.15f, 0.32f, Frac::make(0, 1), 72, Frac::make(1, 4)}, {0.55f, 0.32f, Frac::make(1, 4), 74, Frac::make(1, 4)}},
       Frac::make(1, 2), false, 0.34f, NoteRef{0, 0}, Frac::make(1, 8)},
      {"over the head it is the note's own", {{0.15f, 0.32f, Frac::make(0, 1), 72, Frac::make(1, 1)}},
       Frac::make(1, 1), false, 0.142f, NoteRef{0, 0}, none},
      {"over a rest after the note: no note", {{0.15f, 0.32f, Frac::make(0, 1), 72, Frac::make(1, 2)}},
       Frac::make(1, 1), false, 0.7f, std::nullopt, none},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Measure m = bar(0, 0.1f, 0.9f, r.notes, r.length);
    // A length of 3/4 does not tell three quarters from six eighths. The written meter with its
    // unit of 1/8 does, and turns the beat into 3/8: about 0.48 of 3/4 is 0.36, nearest to 3/8.
    if (r.six_eighths)
      std::get<score_reader::notation::Ok>(m.music).music.written.meter =
          score_reader::notation::WrittenMeter{Frac::make(3, 4), Frac::make(1, 8), false};
    auto p = prims();
    p.texts = {text("Am", r.chord_x, r.chord_x + 0.016f, 0.28f)};
    auto cs = harmony::page_chords(p, {}, chord_page({m}));
    ASSERT_EQ(cs.size(), 1u);
    EXPECT_EQ(cs[0].note, r.note);
    // The placeholder is turned into an empty optional here, so a row without an offset demands
    // that the reader wrote none, not that it wrote zero.
    EXPECT_EQ(cs[0].offset, r.offset == none ? std::nullopt : std::optional<Frac>(r.offset));
  }
}

TEST(PageChords, AStaffWithAChordOnNearlyEveryNoteLosesThem) {
  std::vector<Note> notes;
  // Heads stand at 0.208, 0.308, 0.408 and 0.508, exactly where chords starting at 0.2, 0.3, 0.4
  // and 0.5 aim, so each chord below has a note of its own.
  for (int i = 0; i < 4; ++i) notes.push_back({0.2f + 0.1f * float(i) + 0.008f, 0.32f, Frac::make(uint32_t(i), 4)});
  auto p = prims();
  for (int i = 0; i < 4; ++i) p.texts.push_back(text("C", 0.2f + 0.1f * float(i), 0.21f + 0.1f * float(i), 0.28f));
  EXPECT_TRUE(harmony::page_chords(p, {}, chord_page({bar(0, 0.1f, 0.9f, notes)})).empty());
  // Four chords on four notes are dropped as a whole; three on the same four notes are all kept.
  // The share that matters therefore lies above 3/4.
  p.texts.pop_back();
  EXPECT_EQ(harmony::page_chords(p, {}, chord_page({bar(0, 0.1f, 0.9f, notes)})).size(), 3u);
}

TEST(PageChords, WordBoxesThatDoNotMatchSpreadEachWordOverTheRun) {
  auto p = prims();
  p.texts = {text("Am D7", 0.2f, 0.3f, 0.28f)};
  // The outer list runs along p.texts, the inner one holds the left and right edge of each word in
  // that run. Two spans for two words let "D7" start at its own 0.26.
  p.word_spans = {{{0.2f, 0.22f}, {0.26f, 0.28f}}};
  auto cs = harmony::page_chords(p, {}, chord_page());
  ASSERT_EQ(cs.size(), 2u);
  EXPECT_FLOAT_EQ(cs[1].x, 0.26f);
  // One span for two words cannot be matched up, so the positions come from the run itself. The
  // count of chords is left open below; what is fixed is that the first starts at the run's left
  // edge.
  p.word_spans = {{{0.2f, 0.22f}}};
  cs = harmony::page_chords(p, {}, chord_page());
  // Both words lie over the whole run: "A" at 0.2, "D" at 0.2 too; they join as one group.
  ASSERT_FALSE(cs.empty());
  EXPECT_FLOAT_EQ(cs[0].x, 0.2f);
}

// The process-wide name set is bounded and another test fills it; the kind read below is
// interned before any test runs, as a reading loaded at start would have it.
const bool kPedalInterned = [] {
  score_reader::static_names::Name n;
  return score_reader::static_names::intern("pedal", n);
}();

TEST(ChordJson, OtherKindsAreKeptAndStepsChecked) {
  // Checked first, so that a name that could not be interned fails here and not as a puzzling
  // error in the JSON reading.
  ASSERT_TRUE(kPedalInterned);
  using score_reader::notation::ChordSymbol;
  using score_reader::notation::read_json;
  using score_reader::notation::write_json;
  auto c = read_json<ChordSymbol>(
      R"({"staff":0,"x":0.2,"y":0.3,"chord":{"root":{"step":"C","alter":0},"kind":"pedal","text":"ped","degrees":[]}})");
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->chord.kind.view(), "pedal");
  EXPECT_FALSE(c->chord.bass);
  EXPECT_NE(write_json(*c).find("\"pedal\""), std::string::npos);

  auto page = chord_page();
  score_reader::notation::ChordSymbol cs{0, 0.2f, 0.28f, *harmony::parse_chord("C7/E"), std::nullopt, std::nullopt};
  page.chords = {cs};
  // The intact page must survive the round trip first; then the refusal below can come from
  // nothing but the changed step.
  EXPECT_TRUE(score_reader::notation::page_from_json(score_reader::notation::to_json(page)).has_value());
  // Writing accepts this string; it is the reader that checks the step and refuses the page with
  // an error naming the chord symbol.
  page.chords[0].chord.root.step = "C</step><step>D";
  auto bad = score_reader::notation::page_from_json(score_reader::notation::to_json(page));
  ASSERT_FALSE(bad.has_value());
  EXPECT_NE(bad.error().find("chord symbol"), std::string::npos);
}

TEST(ChordJson, AChordInsideAHeldNoteKeepsItsTimeWithinTheNote) {
  using score_reader::notation::NoteRef;
  // A half note: a chord a quarter into it is kept; at its onset, at its end or with no note it
  // is a damaged reading. A chord on a note writes no offset at all.
  auto page = chord_page({bar(0, 0.1f, 0.9f, {{0.15f, 0.32f, Frac::make(0, 1), 74, Frac::make(1, 2)}})});
  score_reader::notation::ChordSymbol cs{0, 0.3f, 0.28f, *harmony::parse_chord("G7"), NoteRef{0, 0}, std::nullopt};
  page.chords = {cs};
  EXPECT_EQ(score_reader::notation::to_json(page).find("offset"), std::string::npos);
  // 1/4 lies strictly between the onset, 0, and the end of the half note, 1/2.
  page.chords[0].offset = Frac::make(1, 4);
  auto kept = score_reader::notation::page_from_json(score_reader::notation::to_json(page));
  ASSERT_TRUE(kept.has_value()) << kept.error();
  EXPECT_EQ(kept->chords.at(0).offset, Frac::make(1, 4));
  // The first two offsets sit on the limits 0 and 1/2, which are both excluded. The third would be
  // valid, but has no note to count from. Both fields are set in every round, so no case inherits
  // from the one before.
  for (const auto& [offset, note] : {std::pair{Frac::make(0, 1), std::optional<NoteRef>(NoteRef{0, 0})},
                                     std::pair{Frac::make(1, 2), std::optional<NoteRef>(NoteRef{0, 0})},
                                     std::pair{Frac::make(1, 4), std::optional<NoteRef>()}}) {
    page.chords[0].offset = offset;
    page.chords[0].note = note;
    auto bad = score_reader::notation::page_from_json(score_reader::notation::to_json(page));
    ASSERT_FALSE(bad.has_value()) << offset.text();
    EXPECT_NE(bad.error().find("chord symbol"), std::string::npos);
  }
}

TEST(FingeringJson, ObjectAndArrayFormsShareTheWrittenKeyOrder) {
  using score_reader::notation::DetectedFingering;
  using score_reader::notation::FingeringCategory;
  using score_reader::notation::read_json;
  using score_reader::notation::write_json;
  DetectedFingering f{FingeringCategory::StringNumber, score_reader::Rect{0.1f, 0.2f, 0.3f, 0.4f}, "5", 2};
  auto text = write_json(f);
  // rfind from position 0 finds the text only at the very start, so this fixes category and rect
  // as the first two keys.
  EXPECT_EQ(text.rfind("{\"category\":\"StringNumber\",\"rect\":", 0), 0u) << text;
  EXPECT_LT(text.find("\"text\""), text.find("\"staff_index\""));
  auto object = read_json<DetectedFingering>(text);
  ASSERT_TRUE(object.has_value());
  EXPECT_EQ(*object, f);
  // The array form has no keys, so its values must come in the written order: category, rect,
  // text, staff_index.
  auto array = read_json<DetectedFingering>(R"(["StringNumber",[0.1,0.2,0.3,0.4],"5",2])");
  ASSERT_TRUE(array.has_value()) << array.error();
  EXPECT_EQ(*array, f);
  // A category may also come as an object with the variant's name as its key and null as its
  // value.
  auto unit = read_json<DetectedFingering>(
      R"({"category":{"RightHand":null},"rect":{"left":0,"top":0,"right":1,"bottom":1},"text":"i","staff_index":0})");
  ASSERT_TRUE(unit.has_value());
  EXPECT_EQ(unit->category, FingeringCategory::RightHand);
  EXPECT_FALSE(read_json<DetectedFingering>(
                   R"({"category":"Thumb","rect":{"left":0,"top":0,"right":1,"bottom":1},"text":"T","staff_index":0})")
                   .has_value());
}

// Tokens are laid out in units of the test's own, not page fractions. By default they share a row
// from 90 to 100, and a test moves one off the row by its bottom alone.
Token tok(std::string text, float x0, float x1, float bottom = 100, float size = 10) {
  Token t;
  t.text = std::move(text);
  t.x0 = x0;
  t.x1 = x1;
  t.top = bottom - size;
  t.bottom = bottom;
  t.size = size;
  return t;
}

TEST(FingeringWords, LettersAndWords) {
  using score_reader::fingering::in_a_word;
  // The limit is 1.5 times the space. "poco" at 200 is 95 away from "p" and does not count, while
  // at 110 the gap is 5 and it does.
  const float sp = 8;  // gap limit 12
  std::vector<Token> lone = {tok("p", 100, 105), tok("poco", 200, 230)};
  EXPECT_FALSE(in_a_word(lone, 0, sp));
  // The gaps of 6 and 9 are within reach, but single fingering letters side by side are a row of
  // fingerings and no word.
  std::vector<Token> row = {tok("i", 100, 104), tok("m", 110, 116), tok("a", 125, 130)};
  EXPECT_FALSE(in_a_word(row, 0, sp));
  std::vector<Token> word = {tok("p", 100, 105), tok("poco", 110, 130)};
  EXPECT_TRUE(in_a_word(word, 0, sp));
  std::vector<Token> digit = {tok("T", 100, 105), tok("1", 107, 112)};
  EXPECT_FALSE(in_a_word(digit, 0, sp));
  std::vector<Token> mp = {tok("c", 100, 105), tok("mp", 107, 115)};
  EXPECT_TRUE(in_a_word(mp, 0, sp));
  // The gap of 2 is close enough, but "mp" sits 5 lower than "c", so the two are not on one line.
  std::vector<Token> low = {tok("c", 100, 105), tok("mp", 107, 115, 105)};
  EXPECT_FALSE(in_a_word(low, 0, sp));
  // The gap is 117 - 105 = 12, exactly the limit, and already too far.
  std::vector<Token> far = {tok("c", 100, 105), tok("mp", 117, 125)};
  EXPECT_FALSE(in_a_word(far, 0, sp));
  // A single letter can make a word too: the accented one does, unlike the "m" and "a" of the row
  // above.
  std::vector<Token> accented = {tok("p", 100, 105), tok("\u00e9", 107, 112)};
  EXPECT_TRUE(in_a_word(accented, 0, sp));
  // Through the row: "i" leads to "m", which stands next to a word.
  std::vector<Token> chain = {tok("i", 100, 104), tok("m", 110, 116), tok("dolce", 120, 150)};
  EXPECT_TRUE(in_a_word(chain, 0, sp));
  // A token of the same group never counts.
  std::vector<uint32_t> groups = {3, 3};
  EXPECT_FALSE(in_a_word(word, 0, sp, groups));
}

}  // namespace
