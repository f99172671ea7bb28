// The content-stream interpreter on forms, images, fonts per resource dictionary, white fills, and
// the budgets of large, shared and hostile pages, on small hand-written documents.
#include "score_reader/src/pdf/interpreter.hpp"

#include <gtest/gtest.h>

#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/pdf/score_pdf_impl.hpp"
#include "score_reader/tests/interpreter_recorder.hpp"
#include "tests/support/pdf_builder.hpp"

using namespace score_reader::pdf;
using namespace interpreter_testing;

TEST(Interpreter, FormsRunWithTheirMatrixAndImagesCount) {
  std::vector<std::string> extra = {
      test_pdf::stream("0 0 m 1 0 l S", "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Matrix [1 0 0 1 50 50]"),
      test_pdf::stream(std::string(1, '\xff'),
                       "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray"),
      test_pdf::stream(std::string(1, '\x00'), "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ImageMask true"),
  };
  score_reader::primitives::PagePrimitives prims;
  auto r = run("/Fm Do /Im Do /Dot Do /Missing Do 5 5 m 6 6 l S",
               "<< /Font << /F1 5 0 R >> /XObject << /Fm 6 0 R /Im 7 0 R /Dot 8 0 R >> >>", extra, &prims);
  ASSERT_EQ(r.paths.size(), 2u);
  EXPECT_EQ(r.paths[0].path.segments[0].a, (P{50, 50}));
  EXPECT_EQ(prims.image_count, 1u);  // the one-dot mask does not count
}

TEST(Interpreter, OneDotMask) {
  using K = Obj::Kind;
  auto dict = [](bool im_bool, int64_t w, std::optional<double> decode0) {
    Obj d;
    d.kind = K::Dict;
    Obj im;
    im.kind = K::Bool;
    im.boolean = true;
    if (!im_bool) {
      im.kind = K::Name;
      im.bytes = "true";
    }
    d.put("IM", im);
    Obj one;
    one.kind = K::Int;
    one.integer = w;
    d.put("W", one);
    Obj h;
    h.kind = K::Int;
    h.integer = 1;
    d.put("H", h);
    if (decode0) {
      Obj arr;
      arr.kind = K::Array;
      Obj v;
      v.kind = K::Real;
      v.real = *decode0;
      arr.items.push_back(v);
      d.put("D", arr);
    }
    return d;
  };
  EXPECT_TRUE(one_dot_mask(dict(true, 1, {}), std::string(1, '\x00')));
  EXPECT_FALSE(one_dot_mask(dict(true, 1, {}), std::string(1, '\x80')));
  EXPECT_FALSE(one_dot_mask(dict(true, 1, 1.0), std::string(1, '\x00')));
  EXPECT_TRUE(one_dot_mask(dict(true, 1, 1.0), std::string(1, '\x80')));
  EXPECT_FALSE(one_dot_mask(dict(false, 1, {}), std::string(1, '\x00')));
  EXPECT_FALSE(one_dot_mask(dict(true, 2, {}), std::string(1, '\x00')));
  EXPECT_FALSE(one_dot_mask(dict(true, 1, {}), ""));
  // The abbreviated key wins over the full one.
  Obj both = dict(true, 2, {});
  Obj w1;
  w1.kind = K::Int;
  w1.integer = 1;
  both.put("Width", w1);
  EXPECT_FALSE(one_dot_mask(both, std::string(1, '\x00')));
}

TEST(Interpreter, FormsNestEightLevelsAndHonourOptionalContent) {
  // A form that draws itself: eight runs (depths 1 to 8), one fill each.
  std::vector<std::string> extra = {
      test_pdf::stream("0 0 1 1 re f /Self Do",
                       "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /Self 6 0 R >> >>"),
      "<< /Type /OCG >>",
      test_pdf::stream("0 0 m 9 9 l S", "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /OC 7 0 R"),
      test_pdf::stream("0 0 m 8 8 l S", "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Matrix [1 0 0 1 5 /x 5]"),
      "<< /Type /OCMD /OCGs [7 0 R 11 0 R] >>",
      "<< /Type /OCG >>",
      "<< /Type /OCMD /OCGs [7 0 R 11 0 R] /P /AllOn >>",
      "<< /Type /OCMD /OCGs [] >>",
  };
  std::string res =
      "<< /XObject << /Self 6 0 R /Hidden 8 0 R /Shifted 9 0 R >> /Properties << /Any 10 0 R /All 12 0 R /None 13 0 R "
      ">> >>";
  auto bytes = test_pdf::build(
      {"<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [7 0 R 11 0 R] /D << /OFF [7 0 R] >> >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources " + res + " >>",
       test_pdf::stream("/Self Do /Hidden Do /Shifted Do "
                        "/OC /Any BDC 0 0 m 1 0 l S EMC /OC /All BDC 0 0 m 2 0 l S EMC "
                        "/OC /None BDC 0 0 m 3 0 l S EMC /OC << /OCGs [7 0 R] >> BDC 0 0 m 4 0 l S EMC"),
       kFont, extra[0], extra[1], extra[2], extra[3], extra[4], extra[5], extra[6], extra[7]});
  auto pdf = ScorePdf::load(bytes);
  ASSERT_TRUE(pdf.has_value());
  Recorder r;
  pdf->page_made_by(0, "", false, &r);
  int fills = 0;
  std::vector<P> stroke_ends;
  for (const auto& p : r.paths) {
    if (p.filled) ++fills;
    if (p.stroked) stroke_ends.push_back(p.path.segments[0].b);
  }
  EXPECT_EQ(fills, 8);
  // The hidden form draws nothing; five numbers and a name make the matrix (1 0 0 1 5 5).
  EXPECT_EQ(stroke_ends, (std::vector<P>{P{13, 13}, P{1, 0}, P{3, 0}, P{4, 0}}));
}

TEST(Interpreter, FontsAreKeptPerResourceDictionary) {
  // Two forms with direct resource dictionaries name different fonts F1: each form's own is used.
  std::vector<std::string> extra = {
      test_pdf::stream("BT /F1 10 Tf (AA) Tj ET",
                       "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /Font << /F1 5 0 R >> >>"),
      test_pdf::stream("BT /F1 10 Tf (AA) Tj ET",
                       "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /Font << /F1 8 0 R >> >>"),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Wide /FirstChar 65 /Widths [900] >>",
  };
  auto r = run("/A Do /B Do /A Do", "<< /XObject << /A 6 0 R /B 7 0 R >> >>", extra);
  ASSERT_EQ(r.shows.size(), 3u);
  EXPECT_EQ(r.shows[0].first, "Test");
  EXPECT_FLOAT_EQ(r.shows[0].second[1].origin.x, 5);
  EXPECT_EQ(r.shows[1].first, "Wide");
  EXPECT_FLOAT_EQ(r.shows[1].second[1].origin.x, 9);
  EXPECT_EQ(r.shows[2].first, "Test");
}

TEST(Interpreter, WhiteFillsAreHandedOnUnlessHidden) {
  struct Whites : Observer {
    int whites = 0;
    void white_fill(const Path&, const std::optional<Box>&) override { ++whites; }
  } w;
  auto pdf = ScorePdf::load(test_pdf::one_page("", "1 g 0 0 10 10 re 20 20 5 5 re f 1 g 0 0 m 5 0 l 5 5 l f"));
  ASSERT_TRUE(pdf.has_value());
  pdf->page_made_by(0, "", false, &w);
  EXPECT_EQ(w.whites, 1);  // the triangle is painted like any other fill
}

TEST(Interpreter, LargeFormsUsedOftenEndWithinTheBudget) {
  // A form of a megabyte of blanks around one stroke, used 100,000 times: reading its bytes on
  // every use counts against the page's budget, so the page ends long before the last use.
  std::string body(1 << 20, ' ');
  body += "0 0 m 1 1 l S";
  std::string uses;
  for (int i = 0; i < 100000; ++i) uses += "/Big Do ";
  score_reader::primitives::PagePrimitives prims;
  auto r = run(uses, "<< /Font << /F1 5 0 R >> /XObject << /Big 6 0 R >> >>",
               {test_pdf::stream(body, "/Type /XObject /Subtype /Form /BBox [0 0 10 10]")}, &prims);
  EXPECT_GT(r.paths.size(), 100u);
  EXPECT_LT(r.paths.size(), 1000u);
  EXPECT_LE(r.operations, kOperationBudget + (1 << 20) / 256 + 1);  // past it by one form's reading
  // A small form used twice draws twice, from one decoding.
  r = run("/Small Do 1 0 0 1 5 0 cm /Small Do", "<< /Font << /F1 5 0 R >> /XObject << /Small 6 0 R >> >>",
          {test_pdf::stream("0 0 m 1 1 l S", "/Type /XObject /Subtype /Form /BBox [0 0 10 10]")});
  ASSERT_EQ(r.paths.size(), 2u);
  EXPECT_EQ(r.paths[1].path.segments[0].a, (P{5, 0}));
}

// A form that several pages use is decoded once for the document; each page still counts its
// reading, so pages read the same whatever was read before them.
TEST(Interpreter, PagesShareTheFormsTheyUse) {
  const std::string form = std::string(600, ' ') + "0 0 m 1 1 l S";
  const std::string page =
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 5 0 R /Resources << /XObject << /Fm 6 0 R >> >> >>";
  const auto bytes = test_pdf::build({"<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", page, page,
                                      test_pdf::stream("/Fm Do 1 0 0 1 5 0 cm /Fm Do"),
                                      test_pdf::stream(form, "/Type /XObject /Subtype /Form /BBox [0 0 10 10]")});
  auto read = [&](std::size_t bound, std::vector<std::size_t> pages) {
    auto pdf = ScorePdf::load(bytes);
    EXPECT_TRUE(pdf.has_value());
    pdf->impl().streams.bound = bound;
    std::vector<Recorder> out;
    for (std::size_t i : pages) {
      out.emplace_back();
      pdf->page_made_by(i, "", false, &out.back());
    }
    return std::make_pair(std::move(out), pdf->impl().streams.streams.size());
  };
  const auto [shared, kept] = read(16u << 20, {0, 1});
  EXPECT_EQ(kept, 1u);
  const auto [alone, none] = read(0, {1});  // nothing fits: the page decodes its own
  EXPECT_EQ(none, 0u);
  for (const Recorder* r : {&shared[0], &shared[1], &alone[0]}) {
    ASSERT_EQ(r->paths.size(), 2u);
    EXPECT_EQ(r->paths[1].path.segments[0].a, (P{5, 0}));
    EXPECT_EQ(r->operations, shared[0].operations);
  }
  EXPECT_GT(shared[0].operations, 10u);  // the page's operators and two readings of the form
}

TEST(Interpreter, ImagesAreCheckedBeforeDecoding) {
  // A large image that is no one-by-one mask only counts; a damaged mask stream is read raw.
  std::string big(1 << 16, '\x7f');
  score_reader::primitives::PagePrimitives prims;
  run("/Im Do /Im Do /Dot Do", "<< /Font << /F1 5 0 R >> /XObject << /Im 6 0 R /Dot 7 0 R >> >>",
      {test_pdf::stream(big,
                        "/Type /XObject /Subtype /Image /Width 256 /Height 256 /BitsPerComponent 8 "
                        "/ColorSpace /DeviceGray /Filter /FlateDecode"),
       test_pdf::stream(std::string(1, '\x00'), "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ImageMask true")},
      &prims);
  EXPECT_EQ(prims.image_count, 2u);
  EXPECT_EQ(prims.blobs.size() + prims.beams.size(), 1u);  // the dot, painted as a filled square
}

namespace {

// A document of `pages` pages whose content uses a chain of forms that runs past the page's
// budget. `shared`: every page has the one content stream; otherwise each has its own copy. The
// innermost form spends its operations on line widths, the cheapest there are, so that reading to
// the budget takes a fraction of what as many strokes would.
std::vector<uint8_t> hostile_pages(int pages, bool shared) {
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 10 10]";
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(8 + i) + " 0 R ";
  std::vector<std::string> objs = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) +
          " /MediaBox [0 0 200 100] /Resources << /XObject << /A 4 0 R /B 5 0 R /C 6 0 R /D 7 0 R >> >> >>",
      test_pdf::stream("/A Do"),
      test_pdf::stream(repeat("/B Do ", 100), form),
      test_pdf::stream(repeat("/C Do ", 100), form),
      test_pdf::stream(repeat("/D Do ", 4), form),
      test_pdf::stream(repeat("1 w ", 100), form),
  };
  for (int i = 0; i < pages; ++i) {
    const int content = shared ? 3 : 8 + pages + i;
    objs.push_back("<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(content) + " 0 R >>");
  }
  if (!shared)
    for (int i = 0; i < pages; ++i) objs.push_back(test_pdf::stream("/A Do % page " + std::to_string(i)));
  return test_pdf::build(objs);
}

}  // namespace

TEST(Interpreter, APageThatRanOutIsNotReadAgainForAnotherWithTheSameContent) {
  auto pdf = ScorePdf::load(hostile_pages(16, true));
  ASSERT_TRUE(pdf.has_value());
  ASSERT_EQ(pdf->page_count(), 16u);
  std::vector<uint64_t> ops;
  for (std::size_t i = 0; i < 16; ++i) {
    Recorder r;
    pdf->page_made_by(i, "", false, &r);
    ops.push_back(r.operations);
  }
  // (a form's reading can carry the count a little past the budget)
  EXPECT_GT(ops[0], kOperationBudget);
  EXPECT_LE(ops[0], kOperationBudget + 3);
  for (std::size_t i = 1; i < 16; ++i) EXPECT_EQ(ops[i], 0u) << "page " << i;
  // The page itself is read again in full (after an edit of its readings, say), as often as asked:
  // its own earlier readings do not count against the document.
  for (int again = 0; again < 4; ++again) {  // five readings: more than the document's bound
    Recorder r;
    pdf->page_made_by(0, "", false, &r);
    EXPECT_GT(r.operations, kOperationBudget) << again;
  }
  // Another document with a page of ordinary content beside them: it is read as usual.
  auto fine = ScorePdf::load(test_pdf::one_page("/MediaBox [0 0 200 100]", "0 0 m 5 5 l S"));
  ASSERT_TRUE(fine.has_value());
  Recorder r;
  fine->page_made_by(0, "", false, &r);
  EXPECT_EQ(r.paths.size(), 1u);
}

TEST(Interpreter, TheWholeDocumentStopsAtItsBound) {
  // Each page has content of its own, so each runs until the document's bound is spent.
  constexpr int kPages = 5;
  static_assert(kPages * kOperationBudget > kDocumentOperationBudget);
  auto pdf = ScorePdf::load(hostile_pages(kPages, false));
  ASSERT_TRUE(pdf.has_value());
  uint64_t total = 0;
  std::vector<uint64_t> ops;
  for (std::size_t i = 0; i < kPages; ++i) {
    Recorder r;
    pdf->page_made_by(i, "", false, &r);
    ops.push_back(r.operations);
    total += std::min(r.operations, kOperationBudget);
  }
  EXPECT_EQ(total, kDocumentOperationBudget);
  const std::size_t full = kDocumentOperationBudget / kOperationBudget;
  for (std::size_t i = 0; i < full; ++i) EXPECT_GT(ops[i], kOperationBudget) << "page " << i;
  for (std::size_t i = full; i < kPages; ++i) EXPECT_EQ(ops[i], 0u) << "page " << i;
}
