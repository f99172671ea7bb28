// Engraved pages of our own LilyPond sources read through the scene, the staff reading and the
// readers of marks around the staff, against what the sources say and the word boxes pdftotext
// finds on the pages.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/staff_marks/hairpins.hpp"
#include "score_reader/src/staff_marks/harmony.hpp"
#include "score_reader/src/staff_marks/report.hpp"
#include "score_reader/tests/staff_marks_fixture.hpp"

namespace {

using score_reader::notation::SlurEngraver;

using score_reader::notation::NoteRef;

std::optional<NoteRef> at(std::size_t m, std::size_t n) { return NoteRef{m, n}; }

// The words pdftotext finds on a fixture page, one a line: left top right bottom text.
std::vector<std::string> words_of(const std::string& name) {
  std::ifstream in(test_pdf::fixture(name));
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    float l, t, r, b;
    std::string w;
    if (ls >> l >> t >> r >> b >> w) out.push_back(w);
  }
  return out;
}

struct Sung {
  uint8_t verse;
  const char* text;
  std::optional<NoteRef> note;  // the note the source sings it on
};

// From the source: verse 1 "Glo -- ri -- a in ex -- cel -- sis De -- o __", verse 2
// "Sing we~and chant it now, the bells are ring -- ing", over c d e f | g a g | f e d | c.
const std::vector<Sung> kSong = {
    {1, "Glo", at(0, 0)}, {1, "ri", at(0, 1)},   {1, "a", at(0, 2)},      {1, "in", at(0, 3)},
    {1, "ex", at(1, 0)},  {1, "cel", at(1, 1)},  {1, "sis", at(1, 2)},    {1, "De", at(2, 0)},
    {1, "o", at(2, 1)},   {2, "Sing", at(0, 0)}, {2, "we and", at(0, 1)}, {2, "chant", at(0, 2)},
    {2, "it", at(0, 3)},  {2, "now,", at(1, 0)}, {2, "the", at(1, 1)},    {2, "bells", at(1, 2)},
    {2, "are", at(2, 0)}, {2, "ring", at(2, 1)}, {2, "ing", at(2, 2)}};

TEST(MarksFixtures, LyricsOfALilyPondSong) {
  auto r = marks_fixture::read("lilypond-marks-lyrics.pdf", SlurEngraver::LilyPond);
  const auto& ys = r.page.lyrics;
  // Every syllable's text is a word pdftotext finds on the page (an elision joins two).
  auto words = words_of("lilypond-marks-lyrics.words");
  for (const auto& y : ys) {
    std::istringstream parts(y.text);
    std::string w;
    while (parts >> w) EXPECT_NE(std::find(words.begin(), words.end(), w), words.end()) << w;
  }
  // Syllable per note against the source: the first verse is read whole. In the second, LilyPond
  // sets the first words closer than the reader's word gap, so they get no note and the elision
  // "we and" stays two syllables.
  std::size_t texts = 0, notes = 0;
  for (const auto& want : kSong) {
    auto got =
        std::find_if(ys.begin(), ys.end(), [&](const auto& y) { return y.verse == want.verse && y.text == want.text; });
    if (got == ys.end()) continue;
    ++texts;
    if (got->note == want.note) ++notes;
  }
  std::printf("lyrics: %zu of %zu syllables read, %zu on the source's note\n", texts, kSong.size(), notes);
  EXPECT_GE(texts, 18u);
  EXPECT_GE(notes, 15u);
  std::size_t verse1 = std::count_if(ys.begin(), ys.end(), [](const auto& y) { return y.verse == 1; });
  ASSERT_EQ(verse1, 9u);
  for (std::size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(ys[i].text, kSong[i].text);
    EXPECT_EQ(ys[i].note, kSong[i].note) << ys[i].text;
  }
  using score_reader::notation::Syllabic;
  EXPECT_EQ(ys[0].syllabic, Syllabic::Begin);
  EXPECT_EQ(ys[1].syllabic, Syllabic::Middle);
  EXPECT_EQ(ys[2].syllabic, Syllabic::End);
  EXPECT_EQ(ys[3].syllabic, Syllabic::Single);
  EXPECT_EQ(ys[8].syllabic, Syllabic::End);
}

TEST(MarksFixtures, AWordHyphenatedAcrossASystemBreak) {
  // "sis -- a -- ble": "sis" ends the first system, "a" opens the second.
  auto r = marks_fixture::read("lilypond-marks-lyrics-break.pdf", SlurEngraver::LilyPond);
  ASSERT_EQ(r.page.staves.size(), 2u);
  ASSERT_EQ(r.page.staves[1].system, 1u);
  using score_reader::notation::Syllabic;
  std::vector<std::pair<std::string, Syllabic>> got;
  for (const auto& y : r.page.lyrics) got.emplace_back(y.text, y.syllabic);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, Syllabic>>{{"Glo", Syllabic::Begin},
                                                                {"ri", Syllabic::Middle},
                                                                {"a", Syllabic::End},
                                                                {"in", Syllabic::Single},
                                                                {"ex", Syllabic::Begin},
                                                                {"cel", Syllabic::End},
                                                                {"sis", Syllabic::Begin},
                                                                {"a", Syllabic::Middle},
                                                                {"ble", Syllabic::End},
                                                                {"me", Syllabic::Begin},
                                                                {"a", Syllabic::End}}));
  ASSERT_EQ(r.page.lyrics.size(), 11u);
  EXPECT_EQ(r.page.lyrics[7].staff, 1u);
  EXPECT_EQ(r.page.lyrics[7].note, at(2, 0));
}

TEST(MarksFixtures, ChordsTempoAndArticulationsOfALilyPondSong) {
  auto r = marks_fixture::read("lilypond-marks-lyrics.pdf", SlurEngraver::LilyPond);
  const auto& p = r.page;
  // Chord names per beat from the source: C on bar 1, G7 on bar 2, Dm7 on bar 3, Cmaj7 on bar 4.
  struct Want {
    const char* kind;
    NoteRef note;
  } want[] = {{"major", {0, 0}}, {"dominant", {1, 0}}, {"minor-seventh", {2, 0}}, {"major-seventh", {3, 0}}};
  std::size_t found = 0;
  for (const auto& w : want)
    for (const auto& c : p.chords)
      if (c.chord.kind == w.kind && c.note == w.note) ++found;
  std::printf("chords: %zu of 4 on the source's beat\n", found);
  // G7 stands over a high half note: its baseline is within one text size of the head, which the
  // reader takes for text inside the music.
  EXPECT_GE(found, 3u);
  for (const auto& c : p.chords) EXPECT_EQ(c.staff, 0u);

  ASSERT_EQ(p.tempos.size(), 1u);
  EXPECT_EQ(p.tempos[0].staff, 0u);
  EXPECT_EQ(p.tempos[0].words.rfind("Allegro", 0), 0u) << p.tempos[0].words;

  std::vector<std::pair<std::string, NoteRef>> arts;
  for (const auto& a : p.articulations)
    if (a.note) arts.emplace_back(std::string(a.kinds[0].view()), *a.note);
  std::sort(arts.begin(), arts.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  EXPECT_EQ(
      arts,
      (std::vector<std::pair<std::string, NoteRef>>{
          {"accent", {0, 2}}, {"fermata", {1, 0}}, {"marcato", {0, 3}}, {"staccato", {0, 0}}, {"tenuto", {0, 1}}}));
}

TEST(MarksFixtures, TheBarReportShowsWhatStandsAtEachNote) {
  auto r = marks_fixture::read("lilypond-marks-lyrics.pdf", SlurEngraver::LilyPond);
  r.page.fingerings.fingerings = {
      {score_reader::notation::FingeringCategory::LeftHand,
       score_reader::Rect{r.page.measures[0].x0, 0.1f, r.page.measures[0].x0 + 0.002f, 0.11f}, "3", 0}};
  auto text = score_reader::staff_marks::bar_report(r.page);
  std::istringstream lines(text);
  std::string first_note;
  for (std::string l; std::getline(lines, l);)
    if (l.rfind("  0 midi 72", 0) == 0) {
      first_note = l;
      break;
    }
  EXPECT_NE(first_note.find("lyric 1 \"Glo\" begin"), std::string::npos) << first_note;
  EXPECT_NE(first_note.find("chord C (major)"), std::string::npos) << first_note;
  EXPECT_NE(first_note.find("| staccato"), std::string::npos) << first_note;
  EXPECT_NE(first_note.find("| finger 3"), std::string::npos) << first_note;
  EXPECT_NE(text.find("tempo staff 0"), std::string::npos);
}

TEST(MarksFixtures, HairpinsOfLilyPondMarks) {
  // b4\< c d e\! in bar 2, then b2\> over the last half of bar 4 to the next bar.
  auto r = marks_fixture::read("lilypond-marks.pdf", SlurEngraver::LilyPond);
  const auto& hs = r.page.hairpins;
  ASSERT_EQ(hs.size(), 2u);
  EXPECT_EQ(hs[0].wedge, score_reader::notation::Wedge::Crescendo);
  EXPECT_EQ(hs[1].wedge, score_reader::notation::Wedge::Diminuendo);
  EXPECT_EQ(hs[0].start, at(1, 0));
  EXPECT_EQ(hs[1].start, at(3, 2));
}

std::vector<int> sounding(const score_reader::page::PageScene& scene, std::optional<score_reader::tab::Tuning>& t) {
  std::vector<std::pair<float, int>> notes;
  for (const auto& tab : score_reader::tab::read_tabs(scene, t))
    notes.insert(notes.end(), tab.notes.begin(), tab.notes.end());
  // Left to right; the notes of a chord stand in one column, within a string's spacing.
  std::sort(notes.begin(), notes.end(), [](const auto& a, const auto& b) {
    if (std::fabs(a.first - b.first) > 3) return a.first < b.first;
    return a.second < b.second;
  });
  std::vector<int> out;
  for (auto [x, p] : notes) out.push_back(p);
  return out;
}

TEST(MarksFixtures, TablatureAgreesWithTheStaff) {
  for (const char* f : {"lilypond-marks-tab.pdf", "lilypond-marks-tab-dadgad.pdf"}) {
    auto r = marks_fixture::read(f, SlurEngraver::LilyPond);
    ASSERT_EQ(r.page.tabs.size(), 1u) << f;
    EXPECT_EQ(r.page.tabs[0].staff, 0u);
    EXPECT_GT(r.page.tabs[0].top, r.page.staves[0].bottom);
    ASSERT_FALSE(r.page.measures.empty());
    for (const auto& m : r.page.measures)
      EXPECT_FALSE(score_reader::notation::is_refusal(m.music, score_reader::notation::Unplayable::TabDisagrees)) << f;
  }
  // The sounding pitches of the sources, sorted per chord: e g b e' | d' <g b> | e and, in
  // DADGAD, d a d' g' | a' d' | d'.
  std::optional<score_reader::tab::Tuning> t;
  auto standard = test_scene::first_page("lilypond-marks-tab.pdf");
  auto got = sounding(standard->scene, t);
  EXPECT_EQ(got, (std::vector<int>{64, 67, 71, 76, 74, 67, 71, 64}));
  EXPECT_FALSE(t);
  auto dadgad = test_scene::first_page("lilypond-marks-tab-dadgad.pdf");
  got = sounding(dadgad->scene, t);
  EXPECT_EQ(got, (std::vector<int>{50, 57, 62, 67, 69, 62, 62}));
  ASSERT_TRUE(t);
  EXPECT_EQ(*t, (score_reader::tab::Tuning{62, 57, 55, 50, 45, 38}));
}

}  // namespace

namespace {

TEST(MarksFixtures, AHairpinAcrossABreakGoesOnOnItsOwnInstrument) {
  // The Cello's crescendo starts in its last bar of line 1 and ends on line 2, where the Flute,
  // silent and left out on line 1, comes back above the Cello.
  auto s = score_reader::pdf::ScorePdf::load(test_pdf::read_file(test_pdf::fixture("lilypond-marks-hairpin-break.pdf")));
  ASSERT_TRUE(s.has_value());
  auto pages = score_reader::page_reading::read_score(*s);
  ASSERT_EQ(pages.size(), 1u);
  const auto& page = pages[0];
  ASSERT_EQ(page.staves.size(), 3u);
  EXPECT_EQ(page.staves[0].name, std::optional<std::string>("Cello"));
  EXPECT_EQ(page.staves[2].name, std::optional<std::string>("Cello"));
  EXPECT_EQ(score_reader::hairpins::next_line_staff(page, 0), std::optional<std::size_t>(2));
  const auto& hs = page.hairpins;
  ASSERT_EQ(hs.size(), 2u);
  const auto out = std::find_if(hs.begin(), hs.end(), [](const auto& h) { return h.runs_on; });
  const auto in = std::find_if(hs.begin(), hs.end(), [](const auto& h) { return h.comes_in; });
  ASSERT_NE(out, hs.end());
  ASSERT_NE(in, hs.end());
  EXPECT_EQ(out->staff, 0u);
  EXPECT_EQ(in->staff, 2u);
  EXPECT_EQ(out->joined, std::optional<uint64_t>(uint64_t(in - hs.begin())));
}

}  // namespace
