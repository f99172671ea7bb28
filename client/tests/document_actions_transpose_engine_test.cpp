// The transposition works from the score's reading as it was handed over: the page readings and
// the PDF bytes are held, not copied, for as long as the state lives.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "base/src/file_bytes.hpp"
#include "client/src/document_actions/transposition_engine.hpp"
#include "client/tests/document_actions_support.hpp"
#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"

namespace {

using namespace client::document_actions;
using namespace document_actions_test;

TEST(TransposeEngine, TheStateHoldsTheReadingsPagesAndPdfWithoutCopies) {
  auto pdf = std::make_shared<const Bytes>(etude());
  ASSERT_FALSE(pdf->empty());
  auto pages = std::make_shared<const std::vector<score_reader::notation::PageNotation>>(1);
  auto in = std::make_unique<TranspositionInputs>();
  const base::SharedBytes bytes(pdf);
  in->pdf = &bytes;
  in->reading = std::make_shared<Reading>(Reading{1, false, pages});
  const auto engine = make_transpose_engine();
  auto t = std::make_unique<Transposition>();

  refresh_transposition(*t, *engine, *in);
  ASSERT_TRUE(t->fixed);
  EXPECT_EQ(t->reading, pages) << "the reading's own list";
  EXPECT_EQ(t->fixed->pages, pages) << "the fixed score shares it until a bar is fixed";
  // Held here, by the handed reading, by the state and by its fixed score.
  EXPECT_EQ(pages.use_count(), 4);
  EXPECT_EQ(pdf.use_count(), 2);

  // Measuring a page's print opens the PDF from the same bytes, once, and keeps the print.
  t->interval = {2, false};
  EXPECT_TRUE(transposed_page(*t, *engine, *in, 0));
  ASSERT_TRUE(t->score_pdf);
  EXPECT_EQ(t->prints.size(), 1u);
  EXPECT_EQ(pdf.use_count(), 3) << "the opened PDF reads the shared bytes in place";
  EXPECT_FALSE(transposed_page(*t, *engine, *in, 1)) << "a page the PDF lacks";
  // Another interval and new corrections keep the print and the opened PDF.
  t->interval = {-3, true};
  in->corrections = {"patch-1"};
  EXPECT_TRUE(transposed_page(*t, *engine, *in, 0));
  EXPECT_TRUE(t->score_pdf);
  EXPECT_EQ(t->prints.size(), 1u);

  t.reset();
  in.reset();
  EXPECT_EQ(pages.use_count(), 1);
  EXPECT_EQ(pdf.use_count(), 2) << "only the bytes handed in hold it once the state goes";
}

// The MusicXML export is made under the score's own fingerprint: a score found scanned is refused
// as the score's own export refuses it, one that is not is written.
TEST(TransposeEngine, TheMusicXmlExportIsMadeUnderTheScoresOwnFingerprint) {
  auto score = score_reader::pdf::ScorePdf::load(etude());
  ASSERT_TRUE(score);
  const auto pages = std::make_shared<const Pages>(score_reader::page_reading::read_score(*score));
  const auto engine = make_transpose_engine();
  for (const bool scanned : {false, true}) {
    SCOPED_TRACE(scanned ? "scanned" : "engraved");
    score_reader::musicxml::ScoreFingerprint fingerprint{"abc"};
    fingerprint.page_count = static_cast<std::uint32_t>(pages->size());
    fingerprint.scanned = scanned;
    const Reading reading{pages->size(), true, pages,
                          std::make_shared<const score_reader::musicxml::ScoreFingerprint>(fingerprint)};
    const auto made = engine->transposed_export_pages(reading, {}, {2, false}, PageSelection{},
                                                      score_reader::musicxml::ExportFormat::MusicXml, "Etude");
    if (scanned) {
      ASSERT_TRUE(std::holds_alternative<std::string>(made));
      EXPECT_EQ(std::get<std::string>(made).rfind("Nothing exported: ", 0), 0u) << std::get<std::string>(made);
    } else {
      ASSERT_TRUE(std::holds_alternative<TransposeEngine::MusicXmlFile>(made)) << std::get<std::string>(made);
      EXPECT_EQ(std::get<TransposeEngine::MusicXmlFile>(made).file_name, "Etude.musicxml");
    }
  }
}

// A PDF that cannot be opened for measuring gives no print, and is tried again at the next page
// asked for: a score file that could not be read a moment ago may be read now.
TEST(TransposeEngine, APdfThatCouldNotBeOpenedIsTriedAgainAtTheNextPage) {
  Scratch dir;
  const Bytes good = etude();
  ASSERT_FALSE(good.empty());
  const fs::path file = dir / "score.pdf";
  write_bytes(file, Bytes(good.size(), 'x'));
  auto late = base::LateFileBytes::open(file);
  ASSERT_TRUE(late);
  const base::SharedBytes bytes = base::SharedBytes::of_file(late);
  const auto engine = make_transpose_engine();
  std::optional<score_reader::pdf::ScorePdf> opened;
  EXPECT_FALSE(engine->measure_page(opened, bytes, 0)) << "not a PDF yet";
  EXPECT_FALSE(opened);
  write_bytes(file, good);  // the same file, now readable
  EXPECT_TRUE(engine->measure_page(opened, bytes, 0));
  EXPECT_TRUE(opened);
  EXPECT_FALSE(engine->measure_page(opened, bytes, opened->page_count())) << "past its last page";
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
  const auto abc = std::make_shared<const score_reader::musicxml::ScoreFingerprint>(
      score_reader::musicxml::ScoreFingerprint{"abc"});
  const Reading read{2, false, pages, abc};
  const Reading unread{2, false, nullptr, abc};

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
