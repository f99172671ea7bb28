// The transposition engine works from the score's reading as it was handed over: the page
// readings and the PDF bytes are held, not copied, for as long as the fixed score lives.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "base/src/file_bytes.hpp"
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

// A PDF that cannot be opened for measuring leaves the page as printed, and is tried again at the
// next page asked for: a score file that could not be read a moment ago may be read now.
TEST(TransposeEngine, APdfThatCouldNotBeOpenedIsTriedAgainAtTheNextPage) {
  Scratch dir;
  const Bytes good = etude();
  ASSERT_FALSE(good.empty());
  const fs::path file = dir / "score.pdf";
  write_bytes(file, Bytes(good.size(), 'x'));
  auto late = base::LateFileBytes::open(file);
  ASSERT_TRUE(late);
  auto pages = std::make_shared<const std::vector<score_reader::notation::PageNotation>>(1);
  Reading reading{1, false, pages, base::SharedBytes::of_file(late)};
  const auto engine = make_transpose_engine();
  const auto fixed = engine->fixed_score(reading, {});
  ASSERT_TRUE(fixed);
  EXPECT_FALSE(engine->transpose_page(*fixed, 0, TranspositionInterval{false, 2})) << "not a PDF yet";
  write_bytes(file, good);  // the same file, now readable
  EXPECT_TRUE(engine->transpose_page(*fixed, 0, TranspositionInterval{false, 2}));
}

// The corrections the fixed score is built from: none without a reading of the score; else the
// bar fixes in their stored order, and the refused bars whose confirmation the user's word holds
// (keyed by owner, score hash, page, staff and place along the staff).
TEST(TransposeEngine, TheCorrectionsAreTheBarFixesAndTheBarsConfirmed) {
  namespace nt = score_reader::notation;
  std::vector<nt::PageNotation> two(2);
  for (std::size_t p = 0; p < two.size(); ++p)
    for (float x : {0.1f, 0.5f}) {
      nt::Measure m;
      m.staff = 0;
      m.x0 = x;
      m.music = nt::Err{nt::Unplayable::DoesNotFill};
      two[p].measures.push_back(std::move(m));
    }
  const auto pages = std::make_shared<const std::vector<nt::PageNotation>>(std::move(two));
  StoredCorrections stored;
  std::vector<shared::score_patch::ScorePatch> patches;
  for (const char* id : {"patch-2", "patch-1"}) {
    shared::score_patch::ScorePatch patch;
    patch.patch_id = id;
    patches.push_back(patch);
  }
  stored.patches = std::make_shared<const std::vector<shared::score_patch::ScorePatch>>(std::move(patches));
  stored.word.user = "ana";
  stored.word.bars = {"ana|abc|1|0|2|0.1.0", "bob|abc|0|0|1|0.1.0", "ana|abc|0|0|9|0.1.0"};
  const Reading read{2, false, pages, {}, "abc"};
  const Reading unread{2, false, nullptr, {}, "abc"};

  struct Case {
    const char* name;
    const Reading* reading;
    std::vector<std::string> patch_ids;
    std::vector<score_reader::musicxml::BarKey> confirmed;
  } cases[] = {
      {"no reading", nullptr, {}, {}},
      {"a reading without pages", &unread, {}, {}},
      {"the score read", &read, {"patch-2", "patch-1"}, {{1, 0, 0.5f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TranspositionFixes fixes = transposition_fixes_of(c.reading, stored);
    std::vector<std::string> ids;
    for (const auto& p : fixes.patches) ids.push_back(p.patch_id);
    EXPECT_EQ(ids, c.patch_ids);
    EXPECT_EQ(fixes.confirmations, c.confirmed);
  }
}

}  // namespace
