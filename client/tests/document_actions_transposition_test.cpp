#include <gtest/gtest.h>

#include "client/src/document_actions/library_glue.hpp"
#include "client/src/document_actions/transposition.hpp"
#include "client/tests/document_actions_support.hpp"
#include "tests/support/run_tool.hpp"

namespace {

using namespace client::document_actions;
using namespace document_actions_test;
constexpr auto kMusicXml = score_reader::musicxml::ExportFormat::MusicXml;

// An engine that draws nothing of its own: it counts its work, measures every page of a PDF of
// three pages without opening it, hands back the PDF it was given as the "transposed" file and
// names a key when told to.
struct FakeEngine : TransposeEngine {
  int fixed_calls = 0, page_calls = 0, measured = 0;
  std::optional<std::string> key = std::nullopt;
  // The interval the last PDF and MusicXML files were drawn in.
  std::optional<TranspositionInterval> pdf_in, exported_in;
  std::vector<std::string> exported_fixes;  // the patch ids the MusicXML export was handed
  FixedScore fixed_score(std::shared_ptr<const Pages> pages, const TranspositionFixes&) override {
    ++fixed_calls;
    return FixedScore{pages, std::vector<shared::score_transpose::PageFixes>(pages ? pages->size() : 0)};
  }
  std::optional<PagePrint> measure_page(std::optional<score_reader::pdf::ScorePdf>&, const base::SharedBytes&,
                                        std::size_t page) override {
    ++measured;
    if (page >= 3) return std::nullopt;
    return PagePrint{};
  }
  TransposedPage transpose_page_with(const score_reader::notation::PageNotation&, const PagePrint&, bool, std::int8_t,
                                     const shared::score_transpose::PageFixes&) override {
    ++page_calls;
    return TransposedPage{};
  }
  base::Result<Bytes> exported_pages(std::span<const std::uint8_t> pdf, const FixedScore&, TranspositionInterval interval,
                                     const PageSelection&) override {
    pdf_in = interval;
    return Bytes(pdf.begin(), pdf.end());
  }
  std::optional<std::string> transposed_key_name(const Pages&, TranspositionInterval) override { return key; }
  std::variant<MusicXmlFile, std::string> transposed_export_pages(const Reading&, const TranspositionFixes& fixes,
                                                                  TranspositionInterval interval, const PageSelection&,
                                                                  score_reader::musicxml::ExportFormat format,
                                                                  const std::string& stem) override {
    exported_in = interval;
    exported_fixes.clear();
    for (const auto& patch : fixes.patches) exported_fixes.push_back(patch.patch_id);
    const std::string xml = "<?xml version=\"1.0\"?><score-partwise version=\"4.0\"><part-list/></score-partwise>";
    const bool compressed = format == score_reader::musicxml::ExportFormat::Mxl;
    return MusicXmlFile{stem + (compressed ? ".mxl" : ".musicxml"), Bytes(xml.begin(), xml.end()), 10, 12};
  }
};

struct Fixture {
  FakeEngine engine;
  Transposition t;
  base::SharedBytes pdf = etude();
  std::shared_ptr<const Reading> reading = std::make_shared<Reading>(Reading{3, true, std::make_shared<const Pages>(3)});
  TranspositionInputs in() { return TranspositionInputs{&pdf, reading, {"patch-1"}}; }
};

TEST(TranspositionRefresh, RebuildsOnlyWhatChanged) {
  Fixture f;
  refresh_transposition(f.t, f.engine, f.in());
  refresh_transposition(f.t, f.engine, f.in());
  EXPECT_EQ(f.engine.fixed_calls, 1);
  EXPECT_EQ(f.t.reading, f.reading->pages) << "the state holds the reading's own list";
  // The reading handed over again around the same list is the same reading; an equal reading in a
  // new list is a new one.
  f.reading = std::make_shared<Reading>(*f.reading);
  refresh_transposition(f.t, f.engine, f.in());
  EXPECT_EQ(f.engine.fixed_calls, 1);
  Reading copied = *f.reading;
  copied.pages = std::make_shared<const Pages>(*copied.pages);
  f.reading = std::make_shared<Reading>(copied);
  refresh_transposition(f.t, f.engine, f.in());
  EXPECT_EQ(f.engine.fixed_calls, 2);
  f.t.interval = {2, false};
  ASSERT_TRUE(transposed_page(f.t, f.engine, f.in(), 0));
  ASSERT_TRUE(transposed_page(f.t, f.engine, f.in(), 0));
  EXPECT_EQ(f.engine.page_calls, 1);
  f.t.interval = {3, false};
  transposed_page(f.t, f.engine, f.in(), 0);
  f.t.interval = {2, false};
  transposed_page(f.t, f.engine, f.in(), 0);
  EXPECT_EQ(f.engine.page_calls, 2);  // back to an interval drawn before: from the cache
  EXPECT_EQ(f.engine.measured, 1) << "the page's print is measured once, whatever the interval";
  // A new correction empties the cache.
  auto more = f.in();
  more.corrections.push_back("patch-2");
  transposed_page(f.t, f.engine, more, 0);
  EXPECT_EQ(f.engine.page_calls, 3);
  EXPECT_EQ(f.engine.measured, 1) << "and whatever the corrections";
  EXPECT_FALSE(transposed_page(f.t, f.engine, more, 7));
  // Another PDF forgets the interval and every choice, and the caches are hashed afresh.
  const std::uint64_t seed = f.t.page_cache.hash_function().seed;
  Bytes changed = *f.pdf;
  changed.push_back('\n');
  f.pdf = std::move(changed);
  refresh_transposition(f.t, f.engine, more);
  EXPECT_EQ(f.t.interval.semitones, 0);
  EXPECT_TRUE(f.t.prints.empty()) << "the prints belong to the PDF";
  EXPECT_NE(f.t.page_cache.hash_function().seed, seed);
  EXPECT_FALSE(transposed_page(f.t, f.engine, more, 0));
}

TEST(TranspositionExport, RefusalsThenACheckedPdf) {
  ASSERT_TRUE(test_support::require_tool("qpdf"));
  Scratch dir;
  Fixture f;
  DocumentSession s;
  s.current_pdf_path = dir / "Sonata.pdf";
  DocumentWorld w;
  LibraryRuntime runtime;  // its queued paths stand in for the dialogs
  w.library = &runtime;
  QueueDialogs dialogs;
  w.dialogs = &dialogs;
  refresh_transposition(f.t, f.engine, f.in());
  EXPECT_EQ(export_transposed_pdf_to(f.t, f.engine, f.in(), w, dir / "x.pdf"), "Move the score to another key first.");
  set_transposition_pages(f.t, "0", 3);
  EXPECT_EQ(export_transposed_pdf_to(f.t, f.engine, f.in(), w, dir / "x.pdf"), "Pages are numbered from 1.");
  set_transposition_pages(f.t, "2", 3);
  EXPECT_FALSE(f.t.pages_error);
  f.t.interval = {2, false};
  f.engine.key = "D major / B minor";
  dialogs.answers = {dir / "out.pdf"};
  export_transposed_pdf_action(f.t, f.engine, f.in(), s, w);
  EXPECT_EQ(dialogs.proposed, std::vector<std::string>{"Sonata (D major, page 2).pdf"});
  EXPECT_EQ(f.t.status, "Saved out.pdf");
  auto check = test_support::run_tool({"qpdf", "--check", (dir / "out.pdf").string()});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  // Cancelling keeps the status; a failed write says so.
  dialogs.answers = {std::nullopt};
  export_transposed_pdf_action(f.t, f.engine, f.in(), s, w);
  EXPECT_EQ(f.t.status, "Saved out.pdf");
  w.write = [](const fs::path&, std::span<const std::uint8_t>) -> base::Result<void> { return base::err("Disk full"); };
  dialogs.answers = {dir / "full.pdf"};
  export_transposed_pdf_action(f.t, f.engine, f.in(), s, w);
  EXPECT_EQ(f.t.status, "Could not save " + (dir / "full.pdf").string() + ": Disk full");
}

// The suggested name reads the key from the score reading itself, before the state has taken
// that reading in: the stem is worked out ahead of the export's refresh.
TEST(TranspositionExport, TheSuggestedNameNamesTheKeyOfTheScoreReading) {
  Fixture f;
  DocumentSession s;
  s.current_pdf_path = fs::path("/scores/Sonata.pdf");
  DocumentWorld w;
  QueueDialogs dialogs;
  w.dialogs = &dialogs;
  f.t.interval = {2, false};
  f.engine.key = "D major / B minor";
  dialogs.answers = {std::nullopt};
  export_transposed_pdf_action(f.t, f.engine, f.in(), s, w);
  EXPECT_EQ(dialogs.proposed, std::vector<std::string>{"Sonata (D major).pdf"});
  EXPECT_FALSE(f.t.status) << "a cancelled dialog leaves no status";
}

TEST(TranspositionExport, MusicXmlThroughTheQueuedPathValidates) {
  ASSERT_TRUE(test_support::require_tool("xmllint"));
  Scratch dir;
  Fixture f;
  DocumentSession s;
  DocumentWorld w;
  LibraryRuntime runtime;  // its queued paths stand in for the dialogs
  w.library = &runtime;
  f.t.interval = {-3, true};
  TranspositionInputs none{&f.pdf, nullptr, {}};
  export_transposed_musicxml_action(f.t, f.engine, none, s, w, kMusicXml);
  EXPECT_EQ(f.t.status, "The score is still being read.");
  refresh_transposition(f.t, f.engine, f.in());
  f.t.interval = {-3, true};
  s.sandboxed = true;
  runtime.preset_save_path = dir / "t.musicxml";
  export_transposed_musicxml_action(f.t, f.engine, f.in(), s, w, kMusicXml);
  EXPECT_EQ(f.t.status, "Saved t.musicxml (10 of 12 bars)");
  auto lint = test_support::run_tool({"xmllint", "--noout", "--nonet", (dir / "t.musicxml").string()});
  EXPECT_EQ(lint.status, 0) << lint.err;
}

// Each export draws in the interval chosen when it was asked for. The PDF export brings the state
// in step first: for other PDF bytes the state starts afresh at concert pitch, and the file is
// still drawn in the interval noted before. The MusicXML export works from the reading and the
// corrections as they are given, and leaves the state as it was.
TEST(TranspositionExport, EachExportDrawsInTheIntervalAskedFor) {
  Scratch dir;
  Fixture f;
  DocumentSession s;
  DocumentWorld w;
  LibraryRuntime runtime;  // its queued paths stand in for the dialogs
  w.library = &runtime;
  TranspositionInputs in = f.in();
  in.fixes = [] {
    TranspositionFixes out;
    out.patches.resize(2);
    out.patches[0].patch_id = "patch-1";
    out.patches[1].patch_id = "heard-1";
    return out;
  };

  f.t.interval = {-3, true};
  s.sandboxed = true;
  runtime.preset_save_path = dir / "t.musicxml";
  export_transposed_musicxml_action(f.t, f.engine, in, s, w, kMusicXml);
  EXPECT_EQ(f.t.status, "Saved t.musicxml (10 of 12 bars)");
  EXPECT_EQ(f.engine.exported_in, (TranspositionInterval{-3, true}));
  EXPECT_EQ(f.engine.exported_fixes, (std::vector<std::string>{"patch-1", "heard-1"}));
  EXPECT_FALSE(f.t.fixed) << "the command builds no fixed score of the state's";
  EXPECT_FALSE(f.t.pdf_key);

  refresh_transposition(f.t, f.engine, in);
  f.t.interval = {2, false};
  Bytes other = *f.pdf;
  other.push_back('\n');
  f.pdf = std::move(other);
  EXPECT_EQ(export_transposed_pdf_to(f.t, f.engine, in, w, dir / "x.pdf"), std::nullopt);
  EXPECT_EQ(f.engine.pdf_in, (TranspositionInterval{2, false}));
  EXPECT_EQ(f.t.interval, TranspositionInterval{}) << "the state started afresh stays at concert pitch";
  EXPECT_TRUE(fs::exists(dir / "x.pdf"));
}

}  // namespace
