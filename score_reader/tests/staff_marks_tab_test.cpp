/*
 * Checks how fret numbers on a tablature become pitches, and how those pitches confirm, correct or
 * refuse the bars of the staff above. Scene lays out one staff and one six-line tablature in
 * points and turns each text into a run in page fractions. The TabReading tests read the tablature
 * through it, while the TabCheck tests hand the scene and a list of bars to tab::check, which
 * changes the bars in place. The tuning is an optional passed by reference: what one page sets is
 * used for the next page read with the same variable.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "score_reader/src/staff_marks/tab.hpp"
#include "score_reader/tests/staff_marks_builder.hpp"

namespace {

using namespace marks_build;
namespace tab = score_reader::tab;
using score_reader::notation::Unplayable;
using score_reader::page::PageScene;
using score_reader::page::StaffPt;

// In points on a 600 by 800 page: a staff 100..132 (space 8) and a tablature 160..210 (spacing 10).
struct Scene {
  // The scene refers to this member by pointer, and the constructor does not set that pointer.
  // read() sets it; a test that calls tab::check directly must first assign scene.prims itself.
  PagePrimitives prims = marks_build::prims();
  PageScene scene;
  Scene() {
    scene.staves = {StaffPt{100, 132, 60, 540, 8, 5}};
    scene.tab_sets = {StaffPt{160, 210, 60, 540, 10, 6}};
    scene.page_size = {600, 800};
  }
  // A run centred at (x, y) points, 6 wide and 8 high.
  void run(std::string text, float x, float y, float w = 6) {
    // Points become fractions of the 600 by 800 page: x 300 with width 6 spans 0.495 to 0.505. The
    // last value is the text height, also a fraction of the page height.
    prims.texts.push_back(
        TextRun{std::move(text), (x - w / 2) / 600, (y - 4) / 800, (x + w / 2) / 600, (y + 4) / 800, 8.0f / 800});
  }
  std::vector<tab::Tab> read(std::optional<tab::Tuning>& tuning) {
    scene.prims = &prims;
    return tab::read_tabs(scene, tuning);
  }
  std::vector<tab::Tab> read() {
    // A fresh, empty tuning for each call, so the strings are the standard E4 B3 G3 D3 A2 E2 (64
    // 59 55 50 45 40) unless the page itself names others.
    std::optional<tab::Tuning> t;
    return read(t);
  }
};

std::vector<int> pitches(const tab::Tab& t) {
  std::vector<int> out;
  for (auto [x, p] : t.notes) out.push_back(p);
  return out;
}

TEST(TabReading, PitchClassesAndRetunings) {
  EXPECT_EQ(tab::pitch_class(" E "), 4);
  // The class wraps within the octave: C lowered gives 11 and B raised gives 0. Lower-case letters
  // and double sharps are refused.
  EXPECT_EQ(tab::pitch_class("Cb"), 11);
  EXPECT_EQ(tab::pitch_class("B#"), 0);
  EXPECT_EQ(tab::pitch_class("F\u266f"), 6);
  EXPECT_FALSE(tab::pitch_class("e"));
  EXPECT_FALSE(tab::pitch_class("H"));
  EXPECT_FALSE(tab::pitch_class("C##"));
  // The pair is the string index from 0 at the top and the pitch class: string 6 is index 5 and D
  // is 2. The circled six in the next case reads as the digit.
  EXPECT_EQ(tab::retuned("6 = D"), (std::pair{5, 2}));
  EXPECT_EQ(tab::retuned("\u2465=Bb"), (std::pair{5, 10}));
  EXPECT_FALSE(tab::retuned("7=D"));
  EXPECT_FALSE(tab::retuned("6=H"));
}

TEST(TabReading, FretsInText) {
  Scene s;
  s.run("12", 300, 160);
  s.run("3 5 7", 400, 170, 30);
  // A run with anything but frets in it is dropped whole: the 3 beside the x would be 58, which is
  // not in the expected list. Brackets and a trailing dot are allowed, a leading plus is not.
  s.run("3 x", 200, 180, 20);
  s.run("(5)", 250, 190);
  s.run("<12>.", 260, 200);
  s.run("25", 270, 200);
  s.run("+5", 280, 200);
  auto tabs = s.read();
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_EQ(tabs[0].staff, 0u);
  // Open string plus fret: 64 + 12, then 59 + 3, 5 and 7, then 50 + 5 and 45 + 12. 25 is too high
  // for a fret. The notes keep the order of the runs, not of x: 55 at x 250 comes after the notes
  // near x 400.
  EXPECT_EQ(pitches(tabs[0]), (std::vector<int>{76, 62, 64, 66, 55, 57}));
  EXPECT_FLOAT_EQ(tabs[0].notes[0].first, 300);
}

TEST(TabReading, StringTolerance) {
  Scene s;
  // 4.4 points off a line, with 10 between lines, still counts as that string and gives 64 + 1 =
  // 65. 4.5 points off belongs to no string, though the run is nearer to one than to the other.
  s.run("1", 300, 160 + 4.4f);
  s.run("2", 320, 170 + 4.5f);
  s.run("4", 70, 180);  // less than 2.5 spacings from the left edge
  EXPECT_EQ(pitches(s.read()[0]), (std::vector<int>{65}));
}

TEST(TabReading, DigitsJoinIntoNumbers) {
  using tab::DigitPiece;
  auto frets = [](const std::vector<DigitPiece>& ps) {
    std::vector<int> out;
    for (const auto& f : tab::join_digits(ps)) out.push_back(f.fret);
    return out;
  };
  // A gap of 2 points joins 1 and 2 into 12, while a gap of 4 leaves two frets.
  EXPECT_EQ(frets({{0, 100, 104, 10, 1}, {0, 106, 110, 10, 2}}), std::vector<int>{12});
  EXPECT_EQ(frets({{0, 100, 104, 10, 1}, {0, 108, 112, 10, 2}}), (std::vector<int>{1, 2}));
  // 3 and 0 join into 30, which is no fret, and the pair is dropped instead of being read as two
  // frets.
  EXPECT_EQ(frets({{0, 100, 104, 10, 3}, {0, 106, 110, 10, 0}}), std::vector<int>{});
  // The same digit drawn twice at almost the same place counts once, so it doesn't become 77.
  EXPECT_EQ(frets({{1, 100, 104, 10, 7}, {1, 100.05f, 104, 10, 7}}), std::vector<int>{7});
  EXPECT_EQ(tab::join_digits({{0, 100, 104, 10, 1}, {0, 106, 110, 10, 2}})[0].x, 105);
}

TEST(TabReading, TuningLettersAndRetuningsAreCarried) {
  Scene s;
  const char* dadgad[6] = {"D", "A", "G", "D", "A", "D"};
  // One letter on each line at x 70, near the left edge where frets are not read, from the top
  // string to the bottom one.
  for (int k = 0; k < 6; ++k) s.run(dadgad[k], 70, 160 + 10.0f * float(k));
  s.run("0", 300, 210);
  std::optional<tab::Tuning> carried;
  auto tabs = s.read(carried);
  EXPECT_EQ(pitches(tabs[0]), std::vector<int>{38});
  ASSERT_TRUE(carried);
  // A letter gives only a pitch class; the octave is the one close to the standard string, so the
  // top D is 62, not 74. The list runs from the top string down.
  EXPECT_EQ(*carried, (tab::Tuning{62, 57, 55, 50, 45, 38}));

  // Five letters are no tuning: the carried tuning is used.
  Scene five;
  for (int k = 0; k < 5; ++k) five.run("E", 70, 160 + 10.0f * float(k));
  five.run("0", 300, 160);
  // 62 can come only from the carried tuning: standard tuning and the letter E would both give 64.
  EXPECT_EQ(pitches(five.read(carried)[0]), std::vector<int>{62});

  // "6 = D" anywhere on a page lowers the bottom string for this page and the next.
  Scene re;
  re.run("6 = D", 100, 60, 30);
  re.run("0", 300, 210);
  std::optional<tab::Tuning> fresh;
  EXPECT_EQ(pitches(re.read(fresh)[0]), std::vector<int>{38});
  ASSERT_TRUE(fresh);
  EXPECT_EQ((*fresh)[5], 38);
  EXPECT_EQ((*fresh)[0], 64);
  Scene later;
  later.run("0", 300, 210);
  EXPECT_EQ(pitches(later.read(fresh)[0]), std::vector<int>{38});
  std::optional<tab::Tuning> none;
  // The same page read with an empty optional gives the standard 40, so the retuning lives only in
  // the variable passed along.
  EXPECT_EQ(pitches(later.read(none)[0]), std::vector<int>{40});
  Scene seven;
  seven.run("7 = D", 100, 60, 30);
  EXPECT_TRUE(tab::retunings(seven.prims, {600, 800}).empty());
}

TEST(TabReading, TuningNamedInWords) {
  // The words name the strings from low to high while Tuning holds them from high to low, so
  // "D-A-D-G-B-D" comes out reversed.
  const tab::Tuning dadgbd{62, 59, 55, 50, 45, 38};
  struct Case {
    const char* line;
    std::optional<tab::Tuning> tuning;
  };
  // The word "Tuning" must come first, in either case, followed by exactly six note names; five or
  // seven give nothing. Hyphens, spaces or no separator at all will do, and text after a comma is
  // ignored.
  for (const Case& c : {Case{"Tuning D-A-D-G-B-D, Capo 4th fret", dadgbd}, Case{"tuning: D A D G B D", dadgbd},
                        Case{"Tuning DADGBD", dadgbd}, Case{"Tuning: Eb Ab Db Gb Bb Eb", tab::Tuning{63, 58, 54, 49, 44, 39}},
                        Case{"Tuning: Drop D", std::nullopt}, Case{"Tuning D-A-D-G-B", std::nullopt},
                        Case{"D-A-D-G-B-D", std::nullopt}, Case{"Tuning D-A-D-G-B-D-A", std::nullopt}})
    EXPECT_EQ(tab::tuning_named(c.line), c.tuning) << c.line;

  // Printed above the music, it tunes the tablature of the page and of the pages after it; a
  // retuning of one string applies on top of it.
  Scene s;
  s.run("Tuning D-A-D-G-B-D, Capo 4th fret", 200, 60, 150);
  s.run("4", 300, 160);
  s.run("4", 320, 210);
  std::optional<tab::Tuning> carried;
  // 62 + 4 and 38 + 4: the capo named in the same line does not raise the pitches.
  EXPECT_EQ(pitches(s.read(carried)[0]), (std::vector<int>{66, 42}));
  EXPECT_EQ(carried, std::optional<tab::Tuning>(dadgbd));
  Scene re;
  re.run("Tuning D-A-D-G-B-D", 200, 60, 120);
  re.run("1 = E", 200, 80, 30);
  re.run("0", 300, 160);
  std::optional<tab::Tuning> fresh;
  // The named tuning sets the top string to 62, then "1 = E" raises it to 64 and leaves the bottom
  // string at 38.
  EXPECT_EQ(pitches(re.read(fresh)[0]), std::vector<int>{64});
  EXPECT_EQ((*fresh)[5], 38);
}

TEST(TabReading, LineSetsAndTheirStaves) {
  Scene s;
  // The tablature starts 128 points, or 16 staff spaces, below the staff, too far to belong to it.
  s.scene.tab_sets = {StaffPt{132 + 16 * 8, 132 + 16 * 8 + 50, 60, 540, 10, 6}};
  EXPECT_TRUE(s.read().empty());
  s.scene.tab_sets = {StaffPt{160, 210, 60, 540, 10, 6}, StaffPt{230, 280, 60, 540, 10, 6}};
  // Two line sets under one staff give one tab. No fret is printed here, so a tab is returned even
  // when it has no notes.
  EXPECT_EQ(s.read().size(), 1u);
}

// The bar over the tablature: notes E4 and G4 at x 200 and 400 points.
Measure guitar_bar(uint8_t first = 64, uint8_t second = 67) {
  // The bar spans 60 to 540 points, the width of both line sets in Scene. Its two notes last a
  // half each and stand at the x where the tests print their frets.
  return bar(0, 0.1f, 0.9f,
             {{200.0f / 600, 0.14f, Frac::make(0, 1), first, Frac::make(1, 2)},
              {400.0f / 600, 0.14f, Frac::make(1, 2), second, Frac::make(1, 2)}});
}

TEST(TabCheck, PrintedStaves) {
  Scene s;
  s.run("0", 200, 160);  // E4, written an octave higher on the staff
  s.run("3", 400, 160);
  s.scene.prims = &s.prims;
  std::optional<tab::Tuning> t;
  std::vector<Measure> bars = {guitar_bar(76, 79)};
  auto staves = tab::check(s.scene, bars, t, {false}, {false});
  ASSERT_EQ(staves.size(), 1u);
  EXPECT_FLOAT_EQ(staves[0].top, 0.2f);
  // The frets give 64 and 67 and the staff 76 and 79. A constant octave between them is agreement.
  EXPECT_FALSE(score_reader::notation::is_refusal(bars[0].music, Unplayable::TabDisagrees));
  // 80 is a semitone above 67 + 12, so the bar is refused, yet both notes stay in its partial
  // reading.
  bars = {guitar_bar(76, 80)};
  tab::check(s.scene, bars, t, {false}, {false});
  EXPECT_TRUE(score_reader::notation::is_refusal(bars[0].music, Unplayable::TabDisagrees));
  ASSERT_TRUE(bars[0].partial);
  EXPECT_EQ(bars[0].partial->notes.size(), 2u);
  // No frets under a bar with notes: refused. An empty bar agrees with an empty stretch.
  Scene empty;
  empty.scene.prims = &empty.prims;
  bars = {guitar_bar()};
  tab::check(empty.scene, bars, t, {false}, {false});
  EXPECT_TRUE(score_reader::notation::is_refusal(bars[0].music, Unplayable::TabDisagrees));
  bars = {bar(0, 0.1f, 0.9f, {})};
  tab::check(empty.scene, bars, t, {false}, {false});
  EXPECT_FALSE(score_reader::notation::is_refusal(bars[0].music, Unplayable::TabDisagrees));
}

TEST(TabCheck, TablatureOfAPartOfItsOwnLeavesTheStaffAboveAlone) {
  // Under a melody of two notes a bar, a guitar part printed only as tablature strikes one chord:
  // it plays its own music and the melody is not refused against it. Striking as many chords as
  // the melody at none of its pitches (an accompaniment in the melody's rhythm), it is a part of
  // its own too; playing the staff's notes with one of them a semitone off (a misread head), it
  // still refuses the staff.
  Scene s;
  // Open top three strings at one x: a single chord of 64, 59 and 55 against the two notes of the
  // melody.
  for (float y : {160.f, 170.f, 180.f}) s.run("0", 300, y);
  s.scene.prims = &s.prims;
  std::optional<tab::Tuning> t;
  std::vector<Measure> bars = {guitar_bar(76, 79)};
  tab::check(s.scene, bars, t, {false}, {false});
  EXPECT_TRUE(std::holds_alternative<score_reader::notation::Ok>(bars[0].music));
  Scene doubled;
  doubled.run("0", 200, 160);
  doubled.run("1", 400, 160);
  doubled.scene.prims = &doubled.prims;
  // The frets give 64 and 65. 60 and 62 match neither, and 71 and 72 lie a steady seven semitones
  // above, which is no octave, so both bars stand. 76 is an octave above 64 but 78 is one more
  // than 77, so that bar is refused.
  for (auto [first, second, refused] : {std::tuple{60, 62, false}, {71, 72, false}, {76, 78, true}}) {
    bars = {guitar_bar(uint8_t(first), uint8_t(second))};
    tab::check(doubled.scene, bars, t, {false}, {false});
    EXPECT_EQ(score_reader::notation::is_refusal(bars[0].music, Unplayable::TabDisagrees), refused)
        << first << " " << second;
    if (refused) continue;
    const auto* m = score_reader::notation::reading_of(bars[0].music);
    ASSERT_TRUE(m);
    ASSERT_EQ(m->notes.size(), 2u);
    // The melody must also be left as it was, not moved to the pitches of the tablature.
    EXPECT_EQ(m->notes[1].midi, second);
  }
}

TEST(TabCheck, DrawnStavesAreCorrected) {
  Scene s;
  s.run("0", 200, 160);
  s.run("3", 400, 160);
  s.scene.prims = &s.prims;
  std::optional<tab::Tuning> t;
  // With both flags true a semitone's difference is corrected instead of refused: 68 becomes the
  // 67 of the third fret. The written steps stay complete, since G and G sharp share a step.
  std::vector<Measure> bars = {guitar_bar(64, 68)};
  std::get<score_reader::notation::Ok>(bars[0].music).music.written.steps = {30, 32};
  std::get<score_reader::notation::Ok>(bars[0].music).music.written.complete = true;
  tab::check(s.scene, bars, t, {true}, {true});
  const auto* m = score_reader::notation::reading_of(bars[0].music);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->notes[1].midi, 67);
  EXPECT_TRUE(m->written.complete);
  // Three semitones off: refused, with the heads left out and the notes by eye.
  bars = {guitar_bar(64, 71)};
  tab::check(s.scene, bars, t, {true}, {true});
  EXPECT_TRUE(score_reader::notation::is_refusal(bars[0].music, Unplayable::TabDisagrees));
  EXPECT_EQ(bars[0].left_out.size(), 2u);
  EXPECT_EQ(bars[0].by_eye.size(), 2u);
  // Unlike the refused printed bar, this one keeps no partial reading; its two notes are found in
  // by_eye.
  EXPECT_FALSE(bars[0].partial);
}

TEST(TabCheck, WrittenOutOrnamentIsSplit) {
  Scene s;
  s.run("0", 200, 160);  // E4 then F4 and E4 as single notes: a written-out turn
  s.run("1", 240, 160);
  s.run("0", 280, 160);
  s.scene.prims = &s.prims;
  std::optional<tab::Tuning> t;
  // One note of three quarters against three frets. It is cut into equal quarters, each taking the
  // pitch of its fret: 64, 65, 64.
  std::vector<Measure> bars = {bar(0, 0.1f, 0.9f, {{200.0f / 600, 0.14f, Frac::make(0, 1), 64, Frac::make(3, 4)}})};
  std::get<score_reader::notation::Ok>(bars[0].music).music.written.complete = true;
  std::get<score_reader::notation::Ok>(bars[0].music).music.written.steps = {30};
  tab::check(s.scene, bars, t, {true}, {true});
  const auto* m = score_reader::notation::reading_of(bars[0].music);
  ASSERT_TRUE(m);
  ASSERT_EQ(m->notes.size(), 3u);
  EXPECT_EQ(m->notes[0].dur, Frac::make(1, 4));
  EXPECT_EQ(m->notes[1].onset, Frac::make(1, 4));
  EXPECT_EQ(m->notes[1].midi, 65);
  EXPECT_EQ(m->notes[2].midi, 64);
  // One written step no longer covers three notes, so the written form is marked incomplete while
  // the heads grow to three.
  EXPECT_FALSE(m->written.complete);
  EXPECT_EQ(m->heads.size(), 3u);
}

TEST(TabCheck, DrawnStavesWithoutTablature) {
  Scene s;
  s.scene.tab_sets.clear();
  s.scene.prims = &s.prims;
  std::optional<tab::Tuning> t;
  std::vector<Measure> bars = {guitar_bar()};
  tab::check(s.scene, bars, t, {true}, {false});
  EXPECT_TRUE(score_reader::notation::is_refusal(bars[0].music, Unplayable::NoClef));
  s.prims.producer = "iText 5.5";
  bars = {guitar_bar(64, 7)};
  tab::check(s.scene, bars, t, {true}, {true});
  const auto* m = score_reader::notation::reading_of(bars[0].music);
  ASSERT_TRUE(m);
  // For this producer the notes sound an octave lower, 64 becoming 52. 7 would fall to -5, so it
  // stops at 0 and does not wrap round in the unsigned pitch.
  EXPECT_EQ(m->notes[0].midi, 52);
  EXPECT_EQ(m->notes[1].midi, 0);
  s.prims.producer = "Other";
  bars = {guitar_bar()};
  tab::check(s.scene, bars, t, {true}, {true});
  EXPECT_EQ(score_reader::notation::reading_of(bars[0].music)->notes[0].midi, 64);
}

TEST(TabCheck, RefusalsAreTracedOnlyWhenAsked) {
  Scene s;
  s.run("0", 200, 160);
  s.run("3", 400, 160);
  s.scene.prims = &s.prims;
  std::optional<tab::Tuning> t;
  auto refuse = [&] {
    // New bars on each call, because check replaces the music of the ones it refuses.
    std::vector<Measure> bars = {guitar_bar(76, 80)};
    testing::internal::CaptureStderr();
    tab::check(s.scene, bars, t, {false}, {false});
    return testing::internal::GetCapturedStderr();
  };
  // Cleared first, so a value inherited from the shell can't fail the silent case. It is cleared
  // again before the text is compared, so later tests stay quiet.
  unsetenv("SCORE_READER_DEBUG");
  EXPECT_EQ(refuse(), "");
  setenv("SCORE_READER_DEBUG", "", 1);
  auto said = refuse();
  unsetenv("SCORE_READER_DEBUG");
  // The tab pitches are printed as fretted, 64 and 67, without the octave the comparison allows
  // for.
  EXPECT_EQ(said, "tab disagrees, staff 0 x 0.1: staff [[76], [80]]\n  tab [[64], [67]]\n");
}

}  // namespace
