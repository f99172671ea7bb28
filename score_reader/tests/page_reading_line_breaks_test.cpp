// Bars cut by a line break put back together, and the carried state matched to the staves of
// the next system.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "score_reader/src/page_reading/line_breaks.hpp"
#include "score_reader/src/page_reading/named.hpp"
#include "score_reader/src/scene/page_scene.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/staff_reading/page_seam.hpp"
#include "tests/support/lilypond_cache.hpp"
#include "tests/support/run_tool.hpp"

namespace {

using namespace score_reader;
using namespace score_reader::page_reading;
using notation::Measure;
using notation::MeasureMusic;
using notation::NoteEvent;

Frac F(uint32_t n, uint32_t d) { return Frac::make(n, d); }

// A piece of a bar: its notes (midi, onset, duration), one head and step per note.
MeasureMusic piece(Frac length, std::vector<std::tuple<uint8_t, Frac, Frac, int32_t>> notes) {
  MeasureMusic m;
  m.length = length;
  float x = 0.1f;
  for (auto [midi, on, dur, step] : notes) {
    m.notes.push_back(NoteEvent{midi, on, dur, 0});
    m.heads.emplace_back(x, 0.2f);
    m.written.steps.push_back(step);
    x += 0.05f;
  }
  return m;
}

// A bar refused as not filling, its reading kept as the partial one.
Measure cut_bar(const MeasureMusic& m, Frac expected) {
  Measure b;
  b.music = notation::refusal(notation::Unplayable::DoesNotFill);
  b.partial = m;
  b.expected = expected;
  b.culprit_x = 0.3f;
  b.left_out.emplace_back(0.1f, 0.1f);
  return b;
}

Tail tail_of(const MeasureMusic& m, Frac expected, std::size_t bar, bool over_page) {
  Tail t;
  t.edge.music = m;
  t.bar = bar;
  t.expected = expected;
  t.over_page = over_page;
  return t;
}

TEST(PageReadingLineBreaks, ShortBarsAreThoseWithSomeMusicShorterThanTheBar) {
  auto half = piece(F(3, 8), {{60, F(0, 1), F(3, 8), 28}});
  auto full = piece(F(3, 4), {{60, F(0, 1), F(3, 4), 28}});
  auto none = piece(F(0, 1), {});
  std::vector<Measure> line{cut_bar(half, F(3, 4)), cut_bar(full, F(3, 4)), cut_bar(none, F(3, 4)),
                            cut_bar(half, F(3, 4))};
  line[3].expected.reset();
  Edges edges = edges_of(line);
  ASSERT_EQ(edges.size(), 4u);
  ASSERT_TRUE(short_bar(line, edges, 0));
  EXPECT_EQ(short_bar(line, edges, 0)->expected, F(3, 4));
  EXPECT_FALSE(short_bar(line, edges, 1)) << "a bar that fills is not cut";
  EXPECT_FALSE(short_bar(line, edges, 2)) << "an empty line end leaves no tail";
  EXPECT_FALSE(short_bar(line, edges, 3)) << "a bar without an expected length";
  EXPECT_FALSE(short_bar(line, edges, 4));
  // A partial reading kept at the bar's length is as long as its notes go.
  auto kept = piece(F(3, 4), {{60, F(0, 1), F(3, 8), 28}});
  std::vector<Measure> cut{cut_bar(kept, F(3, 4))};
  auto s = short_bar(cut, edges_of(cut), 0);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->edge.music.length, F(3, 8));
  // Its notes, read column by column in the voices of their stems, are one voice when no two
  // sound together; notes that do keep their voices.
  auto turning = piece(F(3, 4), {{60, F(0, 1), F(1, 8), 28}, {62, F(1, 8), F(1, 8), 29}});
  turning.notes[1].voice = 1;
  std::vector<Measure> melody{cut_bar(turning, F(3, 4))};
  auto m = short_bar(melody, edges_of(melody), 0);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->edge.music.notes[1].voice, 0);
  auto together = turning;
  together.notes[1].onset = F(0, 1);
  std::vector<Measure> chord{cut_bar(together, F(3, 4))};
  EXPECT_EQ(short_bar(chord, edges_of(chord), 0)->edge.music.notes[1].voice, 1);
}

TEST(PageReadingLineBreaks, TwoPiecesThatAddUpToTheBarAreBothSettled) {
  auto first = piece(F(3, 8), {{60, F(0, 1), F(3, 8), 28}});
  auto second = piece(F(3, 8), {{62, F(0, 1), F(3, 8), 29}});
  std::vector<Measure> page{Measure{}, cut_bar(first, F(3, 4))};
  std::vector<Measure> line{cut_bar(second, F(3, 4)), Measure{}};
  auto fix = make_up(page, tail_of(first, F(3, 4), 1, false), line, edges_of(line));
  EXPECT_FALSE(fix) << "on one page the first piece is settled in place";
  ASSERT_NE(notation::reading_of(page[1].music), nullptr);
  EXPECT_EQ(*notation::reading_of(page[1].music), first);
  ASSERT_NE(notation::reading_of(line[0].music), nullptr);
  // The second piece was a partial reading: settled, it is spelled, every note having its step.
  MeasureMusic spelled = second;
  spelled.written.complete = true;
  EXPECT_EQ(*notation::reading_of(line[0].music), spelled);
  EXPECT_FALSE(line[0].partial);
  EXPECT_FALSE(line[0].culprit_x);
  EXPECT_TRUE(line[0].left_out.empty());
  EXPECT_EQ(line[0].expected, F(3, 4)) << "other fields stay";
}

TEST(PageReadingLineBreaks, PiecesThatDoNotAddUpStayAsRead) {
  auto q = piece(F(1, 4), {{60, F(0, 1), F(1, 4), 28}});
  std::vector<Measure> page{cut_bar(q, F(3, 4))};
  std::vector<Measure> line{cut_bar(q, F(3, 4))};
  auto before_page = page;
  auto before_line = line;
  EXPECT_FALSE(make_up(page, tail_of(q, F(3, 4), 0, false), line, edges_of(line)));
  EXPECT_EQ(page, before_page);
  EXPECT_EQ(line, before_line);
  EXPECT_FALSE(make_up(page, std::nullopt, line, edges_of(line)));
  // Another expected length on the new line.
  auto e = piece(F(3, 8), {{60, F(0, 1), F(3, 8), 28}});
  std::vector<Measure> other{cut_bar(e, F(1, 1))};
  EXPECT_FALSE(make_up(page, tail_of(e, F(3, 4), 0, false), other, edges_of(other)));
}

TEST(PageReadingLineBreaks, AccidentalsLeftInForceCarryIntoTheSecondPiece) {
  const int32_t F4 = 31, F5 = 38;
  struct Case {
    const char* what;
    std::map<int32_t, int32_t> in_force;
    std::array<int8_t, 7> key;
    std::vector<std::pair<int32_t, float>> accidentals;  // of the second piece
    uint8_t printed;                                     // the F as read on the new line
    int32_t step;
    std::optional<uint8_t> want;  // nothing: abandoned
  };
  const Case cases[] = {
      {"an F sharp raises the F of the same octave", {{F4, 1}}, {}, {}, 65, F4, 66},
      {"an F of another octave stays", {{F4, 1}}, {}, {}, 77, F5, 77},
      {"in a key of one sharp the F is not raised twice", {{F4, 1}}, {0, 0, 0, 1, 0, 0, 0}, {}, 66, F4, 66},
      {"an accidental before the note blocks it", {{F4, 1}}, {}, {{F4, 0.05f}}, 65, F4, 65},
      {"an accidental at the note blocks it", {{F4, 1}}, {}, {{F4, 0.1f}}, 65, F4, 65},
      {"an accidental after the note does not", {{F4, 1}}, {}, {{F4, 0.2f}}, 65, F4, 66},
      {"below nought abandons", {{F4, -5}}, {}, {}, 2, F4, std::nullopt},
      {"above 255 abandons", {{F4, 5}}, {}, {}, 253, F4, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto first = piece(F(3, 8), {{60, F(0, 1), F(3, 8), 28}});
    auto second = piece(F(3, 8), {{c.printed, F(0, 1), F(3, 8), c.step}});
    std::vector<Measure> page{cut_bar(first, F(3, 4))};
    std::vector<Measure> line{cut_bar(second, F(3, 4))};
    Edges edges = edges_of(line);
    edges[0].second.accidentals = c.accidentals;
    edges[0].second.key = c.key;
    Tail t = tail_of(first, F(3, 4), 0, false);
    t.edge.in_force = c.in_force;
    make_up(page, t, line, edges);
    const auto* got = notation::reading_of(line[0].music);
    if (!c.want) {
      EXPECT_EQ(got, nullptr);
      EXPECT_EQ(notation::reading_of(page[0].music), nullptr) << "both pieces stay as read";
      continue;
    }
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->notes[0].midi, *c.want);
  }
}

TEST(PageReadingLineBreaks, ATieAcrossTheBreakFollowsTheCarriedAccidental) {
  // The first piece ends on an F sharp tied over the break; the second piece's F is printed
  // without its sharp. Raising the note must raise its tied copy too, or the tie would not find
  // its note and the F would be struck again.
  const int32_t F4 = 31;
  auto first = piece(F(3, 8), {{66, F(1, 4), F(1, 8), F4}});
  first.tied_out.push_back(first.notes[0]);
  auto second = piece(F(3, 8), {{65, F(0, 1), F(1, 8), F4}, {67, F(1, 8), F(1, 4), F4 + 1}});
  second.tied.push_back(second.notes[0]);
  std::vector<Measure> page{cut_bar(first, F(3, 4))};
  std::vector<Measure> line{cut_bar(second, F(3, 4))};
  Tail t = tail_of(first, F(3, 4), 0, false);
  t.edge.in_force = {{F4, 1}};
  make_up(page, t, line, edges_of(line));
  const auto* got = notation::reading_of(line[0].music);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->notes[0].midi, 66);
  ASSERT_EQ(got->tied.size(), 1u);
  EXPECT_EQ(got->tied[0].midi, 66);
  EXPECT_EQ(got->notes[1].midi, 67);
}

TEST(PageReadingLineBreaks, ACarriedAlterationThatReordersAChordAbandons) {
  const int32_t F4 = 31;
  // F and F sharp... of one onset: F4 (65) then G4-flat-ish 66 at the same onset; raising F4 by
  // two semitones puts it above its later neighbour.
  auto first = piece(F(3, 8), {{60, F(0, 1), F(3, 8), 28}});
  auto second = piece(F(3, 8), {{65, F(0, 1), F(3, 8), F4}, {66, F(0, 1), F(3, 8), F4 + 1}});
  std::vector<Measure> page{cut_bar(first, F(3, 4))};
  std::vector<Measure> line{cut_bar(second, F(3, 4))};
  Tail t = tail_of(first, F(3, 4), 0, false);
  t.edge.in_force = {{F4, 2}};
  EXPECT_FALSE(make_up(page, t, line, edges_of(line)));
  EXPECT_EQ(notation::reading_of(line[0].music), nullptr);
}

TEST(PageReadingLineBreaks, OverAPageTurnTheFirstPieceComesBackAsAFix) {
  auto first = piece(F(3, 8), {{60, F(0, 1), F(3, 8), 28}});
  auto second = piece(F(3, 8), {{62, F(0, 1), F(3, 8), 29}});
  std::vector<Measure> page;  // the new page's measures so far
  std::vector<Measure> line{cut_bar(second, F(3, 4))};
  auto fix = make_up(page, tail_of(first, F(3, 4), 5, true), line, edges_of(line));
  ASSERT_TRUE(fix);
  EXPECT_EQ(fix->first, 5u);
  EXPECT_EQ(fix->second, first);
  EXPECT_NE(notation::reading_of(line[0].music), nullptr) << "the second piece is settled at once";
}

TEST(PageReadingNamed, CarriedStateMatchesByPositionThenByUniqueNames) {
  using L = CarriedList<int>;
  using N = std::vector<std::optional<std::string>>;
  const L three{{"Flute", 1}, {"Oboe", 2}, {"Horn", 3}};
  // Same count: by position even when the names differ.
  N renamed{"A", "B", "C"};
  EXPECT_EQ(*named(three, renamed, 1), 2);
  // One staff dropped: by name.
  N two{"Flute", "Horn"};
  EXPECT_EQ(*named(three, two, 0), 1);
  EXPECT_EQ(*named(three, two, 1), 3);
  // An unnamed staff gets nothing; a name not carried gets nothing.
  N unnamed{std::nullopt, "Oboe"};
  EXPECT_EQ(named(three, unnamed, 0), nullptr);
  EXPECT_EQ(*named(three, unnamed, 1), 2);
  // Two staves of one name match in order; counts that differ match nothing.
  const L violins{{"Vln", 1}, {"Vln", 2}, {"Vla", 3}, {"Vc", 4}};
  N two_violins{"Vln", "Vln", "Vc"};
  EXPECT_EQ(*named(violins, two_violins, 0), 1);
  EXPECT_EQ(*named(violins, two_violins, 1), 2);
  N one_violin{"Vln", "Vc"};
  EXPECT_EQ(named(violins, one_violin, 0), nullptr);
  // Texts take the first of the name whatever the counts.
  EXPECT_EQ(*named_text(violins, one_violin, 0), 1);
  EXPECT_EQ(*named_text(violins, one_violin, 1), 4);
}

// An engraved line that ends in the middle of a bar, after an F sharp: the staff reading keeps,
// for each bar, the accidentals written in it (step and x) and what they leave in force at its
// end, which the bar's second piece on the next line takes over. LilyPond engraves the page from
// the source written here.
std::string line_source(const std::string& music) {
  return "\\version \"2.24.0\"\n\\header { tagline = ##f }\n\\paper { indent = 0 }\n"
         "\\score { \\new Staff { \\clef treble \\key c \\major \\time 3/4 " +
         music + " } \\layout { } }\n";
}

std::vector<staff_reading::StaffRead> staves_of(const test_support::Engraving& engraved) {
  EXPECT_EQ(engraved.run.status, 0) << engraved.run.err;
  std::ifstream in(engraved.prefix.string() + ".pdf", std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  auto pdf = pdf::ScorePdf::load(bytes);
  EXPECT_TRUE(pdf.has_value());
  if (!pdf) return {};
  auto prims = pdf->page(0);
  return staff_reading::read_page(page::PageScene::build(prims));
}

TEST(LineBreaks, AnEngravedBarCutAfterASharpLeavesItInForceForTheNextLine) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  constexpr int32_t kF4 = 4 * 7 + 3;  // F above middle C
  struct Case {
    const char* name;
    const char* music;
    std::map<int32_t, int32_t> in_force;  // of the cut bar's first piece
    std::vector<int32_t> written;         // the steps its accidentals alter
  };
  const std::vector<Case> cases = {
      {"sharp", "c'4 d' e' | c'4 fis' \\bar \"|\" \\break fis'4 | g'2. \\bar \"|.\"", {{kF4, 1}}, {kF4}},
      {"sharp-then-natural",
       "c'4 d' e' | fis'4 f' \\bar \"|\" \\break fis''4 | g'2. \\bar \"|.\"",
       {{kF4, 0}},
       {kF4, kF4}},
      {"no-accidental", "c'4 d' e' | c'4 f'' \\bar \"|\" \\break f'4 | g'2. \\bar \"|.\"", {}, {}},
  };
  std::vector<test_support::LilyPondSource> sources;
  for (const Case& c : cases) sources.push_back({c.name, line_source(c.music)});
  const auto engraved = test_support::engraved_all(sources, {"-dno-point-and-click"});
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.name);
    const auto reads = staves_of(engraved[k]);
    ASSERT_EQ(reads.size(), 2u) << "two staff lines";
    for (const auto& read : reads) ASSERT_EQ(read.accidentals.size(), read.measures.size());
    const auto& first_line = reads[0];
    ASSERT_EQ(first_line.measures.size(), 2u);
    const staff_reading::BarAccidentals& cut = first_line.accidentals[1];
    EXPECT_EQ(cut.in_force, c.in_force);
    std::vector<int32_t> steps;
    for (const auto& [step, x] : cut.written) {
      steps.push_back(step);
      EXPECT_GE(x, first_line.measures[1].x0);
      EXPECT_LT(x, first_line.measures[1].x1);
    }
    std::sort(steps.begin(), steps.end());
    EXPECT_EQ(steps, c.written);
    // The first bar, whole and without accidentals, leaves nothing in force.
    EXPECT_TRUE(first_line.accidentals[0].in_force.empty());
    EXPECT_TRUE(first_line.accidentals[0].written.empty());
    // The line's edges carry them to the make-up of the bar.
    const Edges edges = edges_of(first_line.measures, first_line.accidentals);
    const auto edge = std::find_if(edges.begin(), edges.end(), [](const auto& e) { return e.first == 1; });
    ASSERT_NE(edge, edges.end());
    EXPECT_EQ(edge->second.in_force, c.in_force);
  }
}

}  // namespace
