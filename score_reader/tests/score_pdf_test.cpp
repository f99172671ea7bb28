#include "score_reader/src/pdf/score_pdf.hpp"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/src/file_bytes.hpp"
#include "score_reader/src/pdf/reading_mode.hpp"
#include "tests/support/pdf_builder.hpp"

using namespace score_reader::pdf;

namespace {
ScorePdf load(const std::vector<uint8_t>& bytes) {
  auto r = ScorePdf::load(bytes);
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
  return std::move(*r);
}
}  // namespace

TEST(ScorePdfLoad, FailuresAndTheirWords) {
  ExtractError why;
  std::string garbage = "this is not a PDF at all";
  auto r = ScorePdf::load(std::span(reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size()), &why);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(why.kind, ExtractErrorKind::Unreadable);
  EXPECT_EQ(r.error().rfind("the PDF could not be read: ", 0), 0u) << r.error();

  auto empty_tree = test_pdf::build({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
  r = ScorePdf::load(empty_tree, &why);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "the PDF could not be read: no pages");

  r = ScorePdf::load(test_pdf::read_file(test_pdf::fixture("user-password.pdf")), &why);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(why.kind, ExtractErrorKind::PasswordProtected);
  EXPECT_EQ(r.error(), "the PDF is protected by a password");

  auto owner = ScorePdf::load(test_pdf::read_file(test_pdf::fixture("owner-password-only.pdf")));
  ASSERT_TRUE(owner.has_value()) << owner.error();
  EXPECT_EQ(owner->page_count(), 1u);
  auto prims = owner->page_made_by(0, "", false);
  EXPECT_FLOAT_EQ(prims.page_size.first, 595.28f);
  EXPECT_FALSE(prims.string_boxes.empty());  // the content decrypted and ran
}

// A tree that says how many pages it holds opens without its pages being read: a page is found by
// the counts on the way down to it. Where the counts do not add up, the pages are listed as the
// parser finds them; a tree that says nothing is listed as it opens, and fails then when it holds
// no page.
TEST(ScorePdfLoad, PagesAreFoundByTheTreesCounts) {
  struct Case {
    const char* tree;
    bool opens;
    std::size_t pages;
  };
  // Objects 3 and 4 are pages (200 and 300 wide), 5 a node holding both.
  const std::vector<Case> cases = {
      {"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", true, 2},
      {"<< /Type /Pages /Kids [5 0 R] /Count 2 >>", true, 2},
      {"<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 3 >>", true, 3},
      {"<< /Type /Pages /Kids [3 0 R] /Count 2 >>", true, 1},  // a count that overstates
      {"<< /Type /Pages /Kids [5 0 R] /Count 1 >>", true, 2},  // one that understates
      {"<< /Type /Pages /Kids [3 0 R 4 0 R] >>", true, 2},     // no count: listed at once
      {"<< /Type /Pages /Kids [] /Count 3 >>", false, 0},
      {"<< /Type /Pages /Count 1 >>", false, 0},
  };
  for (const auto& c : cases) {
    auto bytes = test_pdf::build({"<< /Type /Catalog /Pages 2 0 R >>", c.tree,
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>",
                                  "<< /Type /Page /Parent 5 0 R /MediaBox [0 0 300 100] >>",
                                  "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R 4 0 R] /Count 2 >>"});
    auto r = ScorePdf::load(bytes);
    ASSERT_EQ(r.has_value(), c.opens) << c.tree;
    if (!r) {
      EXPECT_EQ(r.error().rfind("the PDF could not be read: ", 0), 0u) << c.tree;
      continue;
    }
    EXPECT_FLOAT_EQ(r->shown_page(0).width, 200) << c.tree;
    EXPECT_EQ(r->page_count(), c.pages) << c.tree;
    EXPECT_FLOAT_EQ(r->page_made_by(c.pages - 1, "", false).page_size.first, c.pages >= 2 ? 300 : 200) << c.tree;
    EXPECT_FLOAT_EQ(r->shown_page(c.pages).width, ShownPage{}.width) << c.tree;  // past the last page
  }
}

TEST(ScorePdfPage, ShownBoxAndRotation) {
  struct Case {
    std::string entries;
    std::string pages_entries;
    float w, h;
    Matrix to_shown;
  };
  std::vector<Case> cases = {
      {"", "", 612, 792, {1, 0, 0, 1, 0, 0}},
      {"/MediaBox [0 0 200 100]", "", 200, 100, {1, 0, 0, 1, 0, 0}},
      {"", "/MediaBox [10 20 210 120]", 200, 100, {1, 0, 0, 1, -10, -20}},
      {"/MediaBox [0 0 200 100] /CropBox [0 0 1 50]", "", 200, 100, {1, 0, 0, 1, 0, 0}},
      {"/MediaBox [0 0 200 100] /CropBox [0 0 1.5 50]", "", 1.5f, 50, {1, 0, 0, 1, 0, 0}},
      {"/MediaBox [0 0 200 100] /Rotate 450", "", 100, 200, {0, -1, 1, 0, 0, 200}},
      {"/MediaBox [0 0 200 100] /Rotate -90", "", 100, 200, {0, 1, -1, 0, 100, 0}},
      {"/MediaBox [0 0 200 100] /Rotate 45", "", 200, 100, {1, 0, 0, 1, 0, 0}},
      {"/MediaBox [0 0 200 100] /Rotate 89.6", "", 100, 200, {0, -1, 1, 0, 0, 200}},
      {"/MediaBox [0 0 200 100] /Rotate 180", "", 200, 100, {-1, 0, 0, -1, 200, 100}},
      {"/MediaBox [200 100 0 0]", "", 200, 100, {1, 0, 0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    ScorePdf pdf = load(test_pdf::one_page(c.entries, "", {}, c.pages_entries));
    ShownPage s = pdf.shown_page(0);
    EXPECT_FLOAT_EQ(s.width, c.w) << c.entries << c.pages_entries;
    EXPECT_FLOAT_EQ(s.height, c.h) << c.entries;
    EXPECT_EQ(s.to_shown, c.to_shown) << c.entries;
    // from_shown undoes to_shown.
    Matrix id = mul(s.to_shown, s.from_shown);
    EXPECT_NEAR(id.a, 1, 1e-6);
    EXPECT_NEAR(id.d, 1, 1e-6);
    EXPECT_NEAR(id.e, 0, 1e-4);
    EXPECT_NEAR(id.f, 0, 1e-4);
  }
}

TEST(ScorePdfPage, PageDriverRecordsSizeProducerAndEdits) {
  ScorePdf pdf = load(test_pdf::one_page("/MediaBox [0 0 300 400]", "0 0 m 10 10 l S"));
  pdf.set_system_overrides({SystemOverride{score_reader::primitives::MergeSystem{1}, 0},
                            SystemOverride{score_reader::primitives::SplitSystem{0, 3}, 1},
                            SystemOverride{score_reader::primitives::SplitSystem{2, 4}, 0}});
  auto p = pdf.page(0);
  EXPECT_EQ(p.page_size, (std::pair<float, float>{300, 400}));
  ASSERT_EQ(p.system_edits.size(), 2u);
  EXPECT_EQ(p.system_edits[0], score_reader::primitives::SystemEdit(score_reader::primitives::MergeSystem{1}));
  EXPECT_EQ(p.system_edits[1], score_reader::primitives::SystemEdit(score_reader::primitives::SplitSystem{2, 4}));
  auto past = pdf.page(7);
  EXPECT_EQ(past.page_size, (std::pair<float, float>{0, 0}));
  EXPECT_TRUE(past.system_edits.empty());
  auto named = pdf.page_made_by(0, "LilyPond 2.24", false);
  EXPECT_EQ(named.producer, "LilyPond 2.24");
}

TEST(ScorePdfProducer, CreatorAndProducerJoined) {
  struct Case {
    std::string info;
    std::string expected;
  };
  std::string long_a(200, 'a'), long_b(200, 'b');
  std::vector<Case> cases = {
      {"<< /Creator (C) /Producer (P) >>", "C \xC2\xB7 P"},
      {"<< /Creator (Same) /Producer (Same) >>", "Same"},
      {"<< /Creator (   ) /Producer (P) >>", "P"},
      {"<< /Creator (Lily\tPond\n) >>", "LilyPond"},
      {"<< /Producer <FEFFFEFF00500044> >>", "PD"},
      {"<< /Creator (" + long_a + ") /Producer (" + long_b + ") >>", long_a + " \xC2\xB7 " + std::string(52, 'b')},
      {"<< /Creator 12 /Producer (MuseScore 3) >>", "MuseScore 3"},
  };
  for (const Case& c : cases) {
    ScorePdf pdf = load(test_pdf::one_page("", "", {c.info}, "", "/Info 5 0 R"));
    EXPECT_EQ(pdf.producer(), c.expected) << c.info;
  }
  EXPECT_EQ(load(test_pdf::one_page("", "")).producer(), "");
  EXPECT_EQ(clip_producer(std::string(300, 'x')).size(), 255u);
  EXPECT_EQ(clip_producer("  \xC2\x85ok\x7f "), "ok");
}

namespace {

// The fixtures' pages joined into one file without producer words, as a page-joining tool leaves
// them.
std::vector<uint8_t> joined_unlabelled(const std::vector<const char*>& names) {
  std::vector<std::vector<uint8_t>> files;  // read in place by their documents until written
  std::vector<std::unique_ptr<QPDF>> sources;
  QPDF out;
  out.emptyPDF();
  QPDFPageDocumentHelper into(out);
  for (const char* name : names) {
    const auto& bytes = files.emplace_back(test_pdf::read_file(test_pdf::fixture(name)));
    auto& q = *sources.emplace_back(std::make_unique<QPDF>());
    q.processMemoryFile(name, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    QPDFPageDocumentHelper from(q);
    from.pushInheritedAttributesToPage();  // the page tree's resources and boxes go with each page
    for (auto& page : from.getAllPages()) into.addPage(page, false);
  }
  QPDFWriter w(out);
  w.setOutputMemory();
  w.write();
  auto buffer = w.getBufferSharedPointer();
  return {buffer->getBuffer(), buffer->getBuffer() + buffer->getSize()};
}

}  // namespace

// Pages of abcm2ps joined with other engravers' pages, the producer words lost: read in order,
// each page gives what it gives read alone (an abcm2ps page after an abcm2ps page is read once,
// a page of another engraver after one is still read as its own).
TEST(ScorePdfProducer, JoinedPagesReadInOrderAsEachAlone) {
  const auto bytes = joined_unlabelled(
      {"abcm2ps-two-pages.pdf", "lilypond-tune.pdf", "abcm2ps-signs.pdf", "abcm2ps-marks.pdf", "musescore-tune.pdf"});
  const ScorePdf pdf = load(bytes);
  ASSERT_EQ(pdf.producer(), "");
  ASSERT_EQ(pdf.page_count(), 6u);
  const std::vector<std::string> want = {"abcm2ps (unlabelled)", "abcm2ps (unlabelled)", "", "abcm2ps (unlabelled)",
                                         "abcm2ps (unlabelled)", ""};
  for (std::size_t p = 0; p < pdf.page_count(); ++p) {
    SCOPED_TRACE(p);
    const auto in_order = pdf.page(p);
    const auto alone = load(bytes).page(p);
    EXPECT_EQ(in_order.producer, want[p]);
    EXPECT_EQ(alone.producer, want[p]);
    EXPECT_EQ(in_order.blobs, alone.blobs);
    EXPECT_EQ(in_order.hlines, alone.hlines);
    EXPECT_EQ(in_order.vlines, alone.vlines);
    EXPECT_EQ(in_order.hooks, alone.hooks);
    EXPECT_EQ(in_order.glyphs, alone.glyphs);
    EXPECT_EQ(in_order.beams, alone.beams);
  }
}

TEST(ReadingMode, SwitchesCountOnlyAsExactlyOne) {
  EXPECT_EQ(reading_from("1", "1"), ShapeReading::Blind);
  EXPECT_EQ(reading_from("0", "1"), ShapeReading::ShapeUnknown);
  EXPECT_EQ(reading_from("1 ", "true"), ShapeReading::Normal);
  EXPECT_EQ(reading_from(nullptr, ""), ShapeReading::Normal);
  score_reader::primitives::PagePrimitives p;
  p.glyphs.resize(2);
  p.glyphs[0].font = "Emmentaler";
  p.glyphs[1].font = "Emmentaler";
  p.glyphs[1].name = "noteheads.s2";
  p.glyphs[1].code = 7;
  p.glyph_blobs = {score_reader::primitives::Blob{0, 0, 1, 1, {}, 1, true}, std::nullopt};
  p.glyph_prints = {uint64_t(11), uint64_t(22)};
  blindfold(p);
  // The prints of the glyphs that remain stay beside them.
  EXPECT_EQ(p.glyph_prints, (std::vector<std::optional<uint64_t>>{uint64_t(22)}));
  EXPECT_TRUE(p.blind);
  ASSERT_EQ(p.glyphs.size(), 1u);
  EXPECT_EQ(p.glyphs[0].font, "(read by shape)");
  EXPECT_FALSE(p.glyphs[0].name.has_value());
  EXPECT_EQ(p.glyphs[0].unicode, 0xFFFFFFFFu);
  EXPECT_EQ(p.glyphs[0].code, 7u);
  EXPECT_EQ(p.blobs.size(), 1u);
  EXPECT_TRUE(p.glyph_blobs.empty());
}

// A score read from its file where its objects lie gives the pages read from its bytes in memory,
// also once its parsed objects are let go and the file's cross-reference read again; the file is
// never read whole for it.
TEST(ScorePdfLoad, FromTheFileAsFromItsBytes) {
  for (const char* name : {"abcm2ps-two-pages.pdf", "lilypond-keys.pdf", "lilypond-marks-lyrics-break.pdf", "musescore-orchestra.pdf"}) {
    SCOPED_TRACE(name);
    const auto path = test_pdf::fixture(name);
    const ScorePdf in_memory = load(test_pdf::read_file(path));
    const base::SharedBytes file = base::SharedBytes::of_file(base::LateFileBytes::open(path));
    ASSERT_NE(file.late_file(), nullptr);
    auto from_file = ScorePdf::load(file);
    ASSERT_TRUE(from_file.has_value()) << from_file.error();
    ASSERT_EQ(from_file->page_count(), in_memory.page_count());
    for (int pass = 0; pass < 2; ++pass) {
      for (std::size_t p = 0; p < in_memory.page_count(); ++p) {
        const auto a = in_memory.page(p), b = from_file->page(p);
        EXPECT_EQ(b.glyphs.size(), a.glyphs.size()) << "page " << p;
        EXPECT_EQ(b.hlines.size(), a.hlines.size()) << "page " << p;
        EXPECT_EQ(b.texts.size(), a.texts.size()) << "page " << p;
        EXPECT_EQ(b.page_size, a.page_size) << "page " << p;
        EXPECT_EQ(b.vlines.size(), a.vlines.size()) << "page " << p;
        ASSERT_FALSE(a.hlines.empty()) << "page " << p;
        ASSERT_EQ(b.hlines.size(), a.hlines.size());
        EXPECT_EQ(b.hlines, a.hlines) << "page " << p;
        if (!a.glyphs.empty() && b.glyphs.size() == a.glyphs.size()) {
          EXPECT_EQ(b.glyphs.front().x, a.glyphs.front().x);
          EXPECT_EQ(b.glyphs.back().name, a.glyphs.back().name);
        }
      }
      from_file->forget_read_objects();
    }
    EXPECT_FALSE(file.ready()) << "the file read whole";
  }
  // A file that is no PDF fails with the parser's words, as its bytes do.
  const auto junk = test_pdf::fixture("chord-symbol.tsv");
  auto bad = ScorePdf::load(base::SharedBytes::of_file(base::LateFileBytes::open(junk)));
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().rfind("the PDF could not be read: ", 0), 0u) << bad.error();
}

// A score read in place whose file is cut short on disk while it is read: parsing it again to let
// go of its objects fails, the failure reaches the reader, and the document left answers without
// pages instead of leaving nothing to answer from.
TEST(ScorePdfLoad, AFileCutShortWhileReadFailsTheNextWindowAndStaysAnswerable) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tessaline-cut-short-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path path = dir / "score.pdf";
  fs::copy_file(test_pdf::fixture("lilypond-keys.pdf"), path, fs::copy_options::overwrite_existing);
  const base::SharedBytes file = base::SharedBytes::of_file(base::LateFileBytes::open(path));
  auto doc = ScorePdf::load(file);
  ASSERT_TRUE(doc.has_value()) << doc.error();
  ASSERT_GT(doc->page_count(), 0u);
  EXPECT_FALSE(doc->page(0).glyphs.empty());
  fs::resize_file(path, 64);
  EXPECT_ANY_THROW(doc->forget_read_objects());
  try {
    EXPECT_TRUE(doc->page(0).glyphs.empty()) << "nothing is read of the file any more";
  } catch (const std::exception&) {
    // Failing to read the page is as good an answer.
  }
  fs::remove_all(dir);
}
