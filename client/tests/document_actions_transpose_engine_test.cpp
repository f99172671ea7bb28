// The transposition engine works from the score's reading as it was handed over: the page
// readings and the PDF bytes are held, not copied, for as long as the fixed score lives.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "client/src/document_actions/transposition_engine.hpp"
#include "client/tests/document_actions_support.hpp"
#include "score_reader/src/notation/page.hpp"

namespace {

using namespace client::document_actions;
using namespace document_actions_test;

TEST(TransposeEngine, TheFixedScoreHoldsTheReadingsPagesAndPdfWithoutCopies) {
  auto pdf = std::make_shared<const Bytes>(etude());
  ASSERT_FALSE(pdf->empty());
  auto pages = std::make_shared<const std::vector<score_reader::notation::PageNotation>>(1);
  auto reading = std::make_shared<Reading>(Reading{1, false, pages, pdf});
  const auto engine = make_transpose_engine();

  auto fixed = engine->fixed_score(*reading, {});
  ASSERT_TRUE(fixed);
  // Held here, by the reading and by the fixed score (the bytes by its prints too).
  EXPECT_EQ(pages.use_count(), 3);
  EXPECT_EQ(pdf.use_count(), 4);

  // Measuring a page's print opens the PDF from the same bytes.
  EXPECT_TRUE(engine->transpose_page(*fixed, 0, TranspositionInterval{false, 2}));
  EXPECT_EQ(pdf.use_count(), 5) << "the opened PDF reads the shared bytes in place";
  EXPECT_FALSE(engine->transpose_page(*fixed, 1, TranspositionInterval{false, 2})) << "a page the reading lacks";

  reading.reset();
  fixed.reset();
  EXPECT_EQ(pages.use_count(), 1);
  EXPECT_EQ(pdf.use_count(), 1) << "nothing is kept once the fixed score goes";
}

// The window counts the bars the reader was in doubt of as the bar fixer does: a refused bar in
// which something sounds, on the chosen pages, unless the fixer's word confirmed it.
TEST(TransposeEngine, TheDoubtfulBarsAreTheBarFixersOnTheChosenPages) {
  namespace nt = score_reader::notation;
  std::vector<nt::PageNotation> pages(2);
  auto& p = pages[0];
  p.staves.push_back({0.2f, 0.24f, 0.1f, 0.9f, 0, std::nullopt});
  const auto bar = [](float x0, nt::Music music, bool heard) {
    nt::Measure m;
    m.staff = 0;
    m.x0 = x0;
    m.x1 = x0 + 0.2f;
    m.clef = score_reader::symbols::Clef::G;
    m.music = std::move(music);
    if (heard) {
      nt::MeasureMusic partial;
      partial.notes = {{64, {0, 1}, {1, 4}, 0}};
      partial.heads = {{x0 + 0.05f, 0.24f}};
      m.partial = partial;
    }
    return m;
  };
  nt::MeasureMusic read;
  read.length = {1, 1};
  read.notes = {{64, {0, 1}, {1, 1}, 0}};
  read.heads = {{0.35f, 0.24f}};
  // Bar 1 refused with notes heard, bar 2 read, bar 3 refused with nothing heard.
  p.measures = {bar(0.1f, nt::Err{nt::Unplayable::DoesNotFill}, true), bar(0.3f, nt::Ok{read}, false),
                bar(0.5f, nt::Err{nt::Unplayable::Tuplet}, false)};
  Reading reading{2, true, std::make_shared<const std::vector<nt::PageNotation>>(std::move(pages)), {}, "abc"};
  const auto engine = make_transpose_engine();

  struct Row {
    const char* name;
    std::optional<std::set<std::size_t>> pages;
    bool confirmed;
    std::vector<std::uint32_t> bars;
    std::size_t total;
  };
  const Row rows[] = {
      {"all pages", std::nullopt, false, {1}, 3},
      {"the first page", std::set<std::size_t>{0}, false, {1}, 3},
      {"a page without bars", std::set<std::size_t>{1}, false, {}, 0},
      {"bar 1 confirmed", std::nullopt, true, {}, 3},
  };
  for (const Row& r : rows) {
    TranspositionFixes fixes;
    fixes.word.user = "ann";
    if (r.confirmed) fixes.word.bars = {"ann|abc|0|0|1|0.1.0"};
    ASSERT_TRUE(engine->fixed_score(reading, fixes)) << r.name;
    const auto d = engine->transposition_doubts(reading, PageSelection{r.pages});
    EXPECT_EQ(d.bars, r.bars) << r.name;
    EXPECT_EQ(d.total, r.total) << r.name;
  }
}

}  // namespace
