// A reading stored in its PDF: written, read back, refused when the file changed or the stored
// text is not ours to trust, and the page-keeping copy.
#include <gtest/gtest.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>

#include "base/src/hash.hpp"
#include "score_reader/src/notation/json.hpp"
#include "score_reader/src/pdf/carried.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/tests/command_output.hpp"
#include "tests/support/pdf_builder.hpp"

namespace {

using score_reader::notation::PageNotation;
namespace pdf = score_reader::pdf;

// Two pages sharing a font with a program and a form; the second page inherits its MediaBox.
std::vector<uint8_t> two_pages() {
  // Objects are numbered by their place in this list, so the first page is object 3, its content
  // 5, the font 7 and the form 9. Inserting an entry in the middle shifts the numbers after it,
  // and the references written in the strings must follow.
  return test_pdf::build({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792] >>",
      "<< /Type /Page /Parent 2 0 R /Contents 5 0 R /Resources << /Font << /F1 7 0 R >> /XObject << /X1 9 0 R >> >> "
      "/MediaBox [0 0 595 842] >>",
      "<< /Type /Page /Parent 2 0 R /Contents 6 0 R /Rotate 90 >>",
      test_pdf::stream("BT /F1 12 Tf 72 700 Td (a) Tj ET /X1 Do"),
      test_pdf::stream("0 0 m 100 100 l S"),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Music /FontDescriptor 8 0 R >>",
      "<< /Type /FontDescriptor /FontName /Music /FontFile 10 0 R >>",
      test_pdf::stream("0 0 m 10 10 l S", "/Type /XObject /Subtype /Form /BBox [0 0 20 20]"),
      test_pdf::stream("%!PS-AdobeFont-1.0: Music", "/Length1 25 /Length2 0 /Length3 0"),
  });
}

// The page sizes are those of the two pages in two_pages(). Staff indexes count from 0 and a
// group's end is exclusive, so {0, 2} spans both staves of the first page and the ottava sits on
// its second staff. The strict-reading test pushes these same values just out of range.
std::vector<PageNotation> readings() {
  PageNotation a = PageNotation::empty(595, 842);
  a.staves.push_back({700, 680, 72, 540, 0, std::string("Violoncello")});
  a.staves.push_back({600, 580, 72, 540, 0, std::nullopt});
  a.groups.push_back({0, 2});
  a.ottavas.push_back({1, 100, 200, 1});
  PageNotation b = PageNotation::empty(612, 792);
  return {a, b};
}

// EXPECT_TRUE is used because gtest's ASSERT macros return void and do not compile in a function
// that returns a value. The score is moved out of the result rather than copied.
pdf::ScorePdf loaded(const std::vector<uint8_t>& bytes) {
  auto score = pdf::ScorePdf::load(bytes);
  EXPECT_TRUE(score) << score.error();
  return std::move(*score);
}

// On failure this records the error and returns no bytes, so a caller goes on with an empty file
// instead of reading a result that is not there.
std::vector<uint8_t> carried() {
  auto out = pdf::carry_reading(two_pages(), readings());
  EXPECT_TRUE(out) << out.error();
  return out ? *out : std::vector<uint8_t>{};
}

// The bytes after a change made through the PDF library, written back whole.
std::vector<uint8_t> edited(const std::vector<uint8_t>& bytes, const std::function<void(QPDF&)>& change) {
  // QPDF reads from the caller's memory without copying it, so bytes has to outlive q. That holds
  // here because q is local to the call.
  QPDF q;
  q.setSuppressWarnings(true);
  q.processMemoryFile("t.pdf", reinterpret_cast<const char*>(bytes.data()), bytes.size());
  change(q);
  QPDFWriter w(q);
  w.setOutputMemory();
  w.write();
  // getBuffer() hands ownership to the caller, hence the unique_ptr; the return below copies the
  // bytes out before the buffer is freed.
  std::unique_ptr<Buffer> b(w.getBuffer());
  return {b->getBuffer(), b->getBuffer() + b->getSize()};
}

// The catalog's stored reading replaced by the given text.
std::vector<uint8_t> with_stored_text(const std::string& text) {
  // The handle refers to the stream object inside q, so replacing its data changes the document
  // that edited() then writes. The null filter and decode parameters say that the text is given as
  // it is, not already encoded. The pages stay untouched, which leaves the stored text as the sole
  // reason for a refusal.
  return edited(carried(), [&](QPDF& q) {
    QPDFObjectHandle s = q.getRoot().getKey("/TessalineReading");
    s.replaceStreamData(text, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  });
}

// Computes the print straight from a QPDF, without going through ScorePdf, so tests can compare
// files or build stored text that carries the matching print.
std::string print_of(const std::vector<uint8_t>& bytes) {
  QPDF q;
  q.setSuppressWarnings(true);
  q.processMemoryFile("t.pdf", reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return pdf::pages_print(q);
}

// Round trip through carry_reading and embedded_reading, compared as whole values, followed by a
// check of the file by a separate program and the case of a file that carries nothing.
TEST(CarriedReading, WrittenReadingReadsBackEqualAndTheFileChecksClean) {
  std::vector<uint8_t> bytes = carried();
  pdf::ScorePdf score = loaded(bytes);
  auto back = pdf::embedded_reading(score);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, readings());

  // The outside checker finds nothing wrong with the written file.
  std::string path = ::testing::TempDir() + "/carried_reading.pdf";
  // The stream is a temporary, so it is flushed and closed at the end of this statement. A named
  // stream still open at the next step could leave qpdf with a half-written file.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::string check = test_tools::command_output({"qpdf", "--check", path});
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
  std::remove(path.c_str());

  // A file without a stored reading has none.
  EXPECT_FALSE(pdf::embedded_reading(loaded(two_pages())));
}

// The second reading has one more staff on page two, so getting it back shows that the newer text
// won and not merely that some reading is present.
TEST(CarriedReading, WritingAgainLeavesOneStoredReading) {
  std::vector<PageNotation> second = readings();
  second[1].staves.push_back({500, 480, 72, 540, 0, std::string("Vc.")});
  auto again = pdf::carry_reading(carried(), second);
  ASSERT_TRUE(again) << again.error();
  QPDF q;
  q.setSuppressWarnings(true);
  q.processMemoryFile("t.pdf", reinterpret_cast<const char*>(again->data()), again->size());
  int stored = 0;
  // Going over all objects, rather than following the catalog's key, also finds an older stream
  // that was left in the file after the catalog stopped pointing to it.
  for (QPDFObjectHandle o : q.getAllObjects())
    if (o.isStream() && o.getDict().getKey("/Type").isNameAndEquals("/TessalineReading")) ++stored;
  EXPECT_EQ(stored, 1);
  auto back = pdf::embedded_reading(loaded(*again));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, second);
}

// Storing into a score whose pages are all kept adds an update section after the file's own
// bytes when its last cross-reference section is a table, and writes a file that ends with a
// cross-reference stream whole; either way the file checks clean and its reading reads back.
TEST(CarriedReading, AllPagesKeptGoAfterTheFilesOwnBytesWhenItEndsWithATable) {
  // Each input is stored into through written_score, with std::nullopt as the page choice, and
  // then judged by three things: whether its bytes survive as a prefix, whether the reading comes
  // back, and whether the print is unchanged.
  const std::vector<PageNotation> reading = readings();
  auto stored = [&](const std::vector<uint8_t>& bytes) {
    auto out = pdf::written_score(loaded(bytes), std::nullopt, &reading);
    EXPECT_TRUE(out) << out.error();
    return out ? *out : std::vector<uint8_t>{};
  };
  // Counts end-of-file markers. An incremental update closes with a marker of its own, so the
  // count tells how many sections a file is made of.
  auto ends = [](const std::vector<uint8_t>& bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::size_t n = 0;
    for (std::size_t at = text.find("%%EOF"); at != std::string_view::npos; at = text.find("%%EOF", at + 1)) ++n;
    return n;
  };
  // The output of a first store serves as input to a second one, which covers appending to a file
  // that already has an update section and a stored reading.
  const std::vector<uint8_t> once = stored(two_pages());
  // An edit that changes nothing still passes the file through QPDFWriter, which gives a cleanly
  // written starting point for the version with object streams.
  const std::vector<uint8_t> streams = edited(two_pages(), [](QPDF&) {});
  QPDF q;
  q.processMemoryFile("t.pdf", reinterpret_cast<const char*>(streams.data()), streams.size());
  QPDFWriter w(q);
  w.setOutputMemory();
  // Objects packed into object streams can be located only by a cross-reference stream, so asking
  // for them forces the kind of ending the third case needs.
  w.setObjectStreamMode(qpdf_o_generate);
  w.write();
  std::unique_ptr<Buffer> b(w.getBuffer());
  const std::vector<uint8_t> with_xref_stream(b->getBuffer(), b->getBuffer() + b->getSize());
  struct Case {
    const char* name;
    std::vector<uint8_t> input;
    bool appended;
  };
  const Case cases[] = {
      {"a table", two_pages(), true},
      {"a file this appended to before", once, true},
      {"a cross-reference stream", with_xref_stream, false},
  };
  for (const Case& c : cases) {
    // Adds the case name to failures inside this pass of the loop, including those reported from
    // the stored and loaded helpers, which do not know the case.
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> out = stored(c.input);
    ASSERT_FALSE(out.empty());
    // The size comparison must come first: std::equal is given no end for the second range and
    // would read past a shorter output. It is strict because an appended section has to add bytes.
    const bool kept_bytes = out.size() > c.input.size() && std::equal(c.input.begin(), c.input.end(), out.begin());
    EXPECT_EQ(kept_bytes, c.appended);
    if (c.appended) {
      // Exactly one marker more means that one section was added. The file that was appended to
      // before gains another section after its earlier one.
      EXPECT_EQ(ends(out), ends(c.input) + 1);
    }
    auto back = pdf::embedded_reading(loaded(out));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, readings());
    // Storing a reading must not alter the print, since the print is what ties the reading to its
    // pages; a changed print would make the file refuse its own reading.
    EXPECT_EQ(print_of(out), print_of(c.input));
    const std::string path = ::testing::TempDir() + "/carried_appended.pdf";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), out.size());
    const std::string check = test_tools::command_output({"qpdf", "--check", path});
    EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
    EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
    std::remove(path.c_str());
  }
}

// Every case starts from a file with a valid reading and writes it anew through QPDFWriter. The
// first case changes nothing and must keep the reading, so a refusal in the others comes from the
// edit and not from the rewriting.
TEST(CarriedReading, AnyChangeToWhatThePagesShowMakesTheReadingIgnored) {
  auto page = [](QPDF& q, int i) { return q.getAllPages().at(i); };
  struct Case {
    const char* what;
    std::function<void(QPDF&)> change;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"rewritten without change", [](QPDF&) {}, true},
      {"one byte of page content",
       [&](QPDF& q) {
         // The new content has the same length as the old one, 100 having become 101, so comparing
         // stream lengths would not notice the change.
         page(q, 1)
             .getKey("/Contents")
             .replaceStreamData("0 0 m 100 101 l S", QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
       },
       false},
      {"a page rotated", [&](QPDF& q) { page(q, 0).replaceKey("/Rotate", QPDFObjectHandle::newInteger(180)); }, false},
      {"the parent's MediaBox",
       [](QPDF& q) { q.getRoot().getKey("/Pages").replaceKey("/MediaBox", QPDFObjectHandle::parse("[0 0 612 791]")); },
       false},
      {"a CropBox added", [&](QPDF& q) { page(q, 1).replaceKey("/CropBox", QPDFObjectHandle::parse("[0 0 10 10]")); },
       false},
      {"inside the form the page draws",
       [&](QPDF& q) {
         // The page's own content stream still says /X1 Do. The change can be noticed only by
         // following the page's resources into the form.
         page(q, 0)
             .getKey("/Resources")
             .getKey("/XObject")
             .getKey("/X1")
             .replaceStreamData("0 0 m 10 11 l S", QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
       },
       false},
      {"inside the font program",
       [&](QPDF& q) {
         // Four steps below the resources, one letter of the font program differs and its length
         // stays 25, matching /Length1. This shows that references are followed through the font
         // descriptor to the program.
         page(q, 0)
             .getKey("/Resources")
             .getKey("/Font")
             .getKey("/F1")
             .getKey("/FontDescriptor")
             .getKey("/FontFile")
             .replaceStreamData("%!PS-AdobeFont-1.0: Musik", QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
       },
       false},
      {"a page removed",
       [&](QPDF& q) {
         // The page is fetched while the tree still lists it, then put back as the sole kid.
         // /Count must be lowered too, or the tree would contradict itself. The page that stays is
         // unchanged, so the refusal comes from the missing one.
         QPDFObjectHandle first = page(q, 0);
         QPDFObjectHandle pages = q.getRoot().getKey("/Pages");
         pages.replaceKey("/Kids", QPDFObjectHandle::parse("[]"));
         pages.getKey("/Kids").appendItem(first);
         pages.replaceKey("/Count", QPDFObjectHandle::newInteger(1));
       },
       false},
  };
  for (const Case& c : cases) {
    auto bytes = edited(carried(), c.change);
    auto score = pdf::ScorePdf::load(bytes);
    // The edited file must still load as a score. Otherwise a missing reading could just mean a
    // broken PDF.
    ASSERT_TRUE(score) << c.what;
    EXPECT_EQ(pdf::embedded_reading(*score).has_value(), c.kept) << c.what;
  }
}

// Feeds texts straight to read_carried together with the right page count and print, so each
// refused case differs from an accepted one in a single respect.
TEST(CarriedReading, StoredTextIsReadStrictlyAndEveryIndexChecked) {
  const std::string print = print_of(two_pages());
  std::vector<PageNotation> pages = readings();
  const std::string good_pages = score_reader::notation::to_json(pages);
  // Applies one change to a fresh copy of the readings and wraps it with the right version and
  // print, so that the changed pages are the only possible ground for refusal.
  auto with = [&](const std::function<void(std::vector<PageNotation>&)>& change) {
    std::vector<PageNotation> p = readings();
    change(p);
    return "{\"version\":1,\"print\":\"" + print + "\",\"pages\":" + score_reader::notation::to_json(p) + "}";
  };
  std::string with_null = with([](auto&) {});
  // The searched text is 11 characters long and first occurs at the top staff of page one. If the
  // number format ever changed, find would give npos and replace would throw, so the case cannot
  // quietly turn into the unmodified text.
  with_null.replace(with_null.find("\"top\":700.0"), 11, "\"top\":null");
  // A number JSON can write but a float cannot hold becomes an infinity, which could not be stored
  // again.
  std::string beyond_float = with([](auto&) {});
  // The largest float is about 3.4e38, so 1e39 is valid JSON and fits a double but not a float.
  beyond_float.replace(beyond_float.find("\"top\":700.0"), 11, "\"top\":1e39");
  struct Case {
    const char* what;
    std::string text;
    bool read;
  };
  // The index cases probe the limits of a page with two staves: an ottava may name staff 0 or 1,
  // so 2 is refused, while a group's end may equal 2, so 3 is the first bad value. Key order,
  // unknown keys and the array form are tolerated; repeated or missing fields are not.
  const std::vector<Case> cases = {
      {"as written", "{\"version\":1,\"print\":\"" + print + "\",\"pages\":" + good_pages + "}", true},
      {"fields in another order", "{\"pages\":" + good_pages + ",\"print\":\"" + print + "\",\"version\":1}", true},
      {"an extra key", "{\"version\":1,\"x\":[1,2],\"print\":\"" + print + "\",\"pages\":" + good_pages + "}", true},
      {"the array form", "[1,\"" + print + "\"," + good_pages + "]", true},
      {"version 2", "{\"version\":2,\"print\":\"" + print + "\",\"pages\":" + good_pages + "}", false},
      {"a page short", with([](auto& p) { p.pop_back(); }), false},
      {"another print", "{\"version\":1,\"print\":\"0000000000000000\",\"pages\":" + good_pages + "}", false},
      {"a repeated field", "{\"version\":1,\"version\":1,\"print\":\"" + print + "\",\"pages\":" + good_pages + "}",
       false},
      {"a missing field", "{\"version\":1,\"pages\":" + good_pages + "}", false},
      {"a value of the wrong type", "{\"version\":\"1\",\"print\":\"" + print + "\",\"pages\":" + good_pages + "}",
       false},
      {"null for a number", with_null, false},
      {"a number beyond a float's range", beyond_float, false},
      {"a staff in a system past the page's staves", with([](auto& p) { p[0].staves[1].system = 7; }), false},
      {"an ottava on a missing staff", with([](auto& p) { p[0].ottavas[0].staff = 2; }), false},
      {"a staff group past the last staff", with([](auto& p) { p[0].groups[0].end = 3; }), false},
      {"text after the object", "{\"version\":1,\"print\":\"" + print + "\",\"pages\":" + good_pages + "} x", false},
      {"not JSON", "\x89PNG", false},
  };
  for (const Case& c : cases) {
    // The 2 is the number of pages the reading must cover, which is why the text with one page
    // popped is refused although it is otherwise well formed.
    EXPECT_EQ(pdf::read_carried(c.text, 2, print).has_value(), c.read) << c.what;
    // The same text stored in the file behaves the same way.
    if (std::string(c.what) == "as written" || std::string(c.what) == "version 2") {
      auto bytes = with_stored_text(c.text);
      EXPECT_EQ(pdf::embedded_reading(loaded(bytes)).has_value(), c.read) << c.what;
    }
  }
}

// JSON has no way to write NaN or infinity, so such a reading must be refused when it is written
// instead of producing a file whose reading is lost.
TEST(CarriedReading, WriterRefusesWhatItCouldNotReadBack) {
  std::vector<PageNotation> bad = readings();
  bad[0].staves[0].top = std::numeric_limits<float>::quiet_NaN();
  auto nan = pdf::carry_reading(two_pages(), bad);
  ASSERT_FALSE(nan);
  EXPECT_TRUE(nan.error().starts_with("Could not write the reading: ")) << nan.error();

  // Starting again from a valid reading removes the NaN, so this refusal is due to the infinity
  // alone.
  bad = readings();
  bad[0].ottavas[0].x1 = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(pdf::carry_reading(two_pages(), bad));

  std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'd', 'f'};
  auto unread = pdf::carry_reading(junk, readings());
  ASSERT_FALSE(unread);
  EXPECT_TRUE(unread.error().starts_with("Could not read the PDF: ")) << unread.error();
  // The message must go on after the prefix, so that the reason for the failure reaches the user.
  EXPECT_GT(unread.error().size(), std::string("Could not read the PDF: ").size());
}

// The print computed here from its definition: the page number, each box key found, the content.
uint64_t expected_print(const std::vector<std::vector<std::string>>& fed) {
  // A second, independent computation, so a change to what pages_print feeds shows up here. FNV-1a
  // depends on order: strings must be listed in the order they are fed.
  base::Fnv1a64 h;
  for (std::size_t i = 0; i < fed.size(); ++i) {
    uint32_t n = static_cast<uint32_t>(i + 1);
    // The page number counts from 1 and goes in as four bytes, lowest first, whatever the
    // machine's byte order: page 1 gives 1, 0, 0, 0 and page 258 gives 2, 1, 0, 0.
    for (int b = 0; b < 4; ++b) h.write_u8(static_cast<uint8_t>(n >> (8 * b)));
    for (const std::string& s : fed[i]) h.write(s);
  }
  return h.finish();
}

std::string hex(uint64_t v) {
  // Sixteen hex digits and the terminating zero. The zero padding matters, because a value with
  // leading zeros would otherwise give a shorter text than the print.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

TEST(PagesPrint, FeedsPageNumbersBoxesAndContentAsDefined) {
  // Keys are fed as a bracketed list of numbers and an equals sign, not as the PDF name. Prints
  // already stored in files depend on this exact spelling.
  const std::string media = "[77, 101, 100, 105, 97, 66, 111, 120]=";
  const std::string crop = "[67, 114, 111, 112, 66, 111, 120]=";
  const std::string rotate = "[82, 111, 116, 97, 116, 101]=";
  struct Case {
    const char* what;
    std::vector<uint8_t> pdf;
    std::vector<std::vector<std::string>> fed;
  };
  // A tree 33 dictionaries deep above the page: its CropBox lies beyond the 32 looked at.
  std::vector<std::string> deep = {"<< /Type /Catalog /Pages 2 0 R >>"};
  // Object i + 2 points down to i + 3 and up to i + 1, so the chain runs from object 2, which
  // holds the CropBox, to object 34, and the page becomes object 35. Object 2 is thus the 33rd
  // dictionary above the page.
  for (int i = 0; i < 33; ++i) {
    std::string parent = i == 0 ? "/CropBox [1 1 2 2]" : "/Parent " + std::to_string(i + 1) + " 0 R";
    deep.push_back("<< /Type /Pages /Kids [" + std::to_string(i + 3) + " 0 R] /Count 1 " + parent + " >>");
  }
  deep.push_back("<< /Type /Page /Parent 34 0 R /MediaBox [0 0 10 10] >>");
  // Keys that are not found feed nothing. A content stream is followed by a newline, even when
  // empty; content that is not a stream feeds the word unread, and a page without content feeds an
  // empty string. A rotation of -90 is fed as it stands, not turned into 270.
  const std::vector<Case> cases = {
      {"own boxes and rotation",
       test_pdf::one_page("/MediaBox [0 0 612 792] /Rotate -90", "q Q"),
       {{media + "[0 0 612 792]", rotate + "-90", "q Q\n"}}},
      {"inherited crop box, real numbers",
       test_pdf::build({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 /CropBox 5 0 R >>",
                        "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /MediaBox [0 0 612.0 792.5] >>",
                        test_pdf::stream(""), "[.5 0 100.25 200.0]"}),
       {{media + "[0 0 612 792.5]", crop + "[0.5 0 100.25 200]", "\n"}}},
      {"content that is not a stream",
       test_pdf::build({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                        "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /MediaBox [0 0 1 1] >>", "(text)"}),
       {{media + "[0 0 1 1]", "unread"}}},
      {"a tree too deep to find the key", test_pdf::build(deep), {{media + "[0 0 10 10]", ""}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(print_of(c.pdf), hex(expected_print(c.fed))) << c.what;
  }
  // No pages: the start value.
  QPDF empty;
  empty.emptyPDF();
  EXPECT_EQ(pdf::pages_print(empty), "cbf29ce484222325");
}

TEST(PagesPrint, ValueTexts) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"[0 0 612 792]", "[0 0 612 792]"},
      {"612.0", "612"},
      {"0.5", "0.5"},
      {"-90", "-90"},
      {"0.1", "0.1"},
      {"/Name", "/Name"},
      {"null", "null"},
      {"true", "true"},
      {"(abc)", "(abc)"},
      {"[1 [2 3.25]]", "[1 [2 3.25]]"},
      {".00001", "0.00001"},
  };
  // Equal numbers must give equal text however they were written, so 612.0 loses its fraction,
  // .00001 gains a leading zero and no exponent appears. Otherwise a program that merely rewrote
  // the numbers would change the print.
  for (const auto& [in, want] : cases) EXPECT_EQ(pdf::value_text(QPDFObjectHandle::parse(in)), want) << in;
}

// Objects 3 to 5 are the pages and 6 to 8 their contents. The contents are PDF comments that draw
// nothing, so they serve as labels for telling the pages apart.
TEST(KeepPages, KeepsChosenPagesInDocumentOrder) {
  std::vector<std::string> objs = {"<< /Type /Catalog /Pages 2 0 R >>",
                                   "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 100 100] >>"};
  for (int i = 0; i < 3; ++i)
    objs.push_back("<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(6 + i) + " 0 R >>");
  for (int i = 0; i < 3; ++i) objs.push_back(test_pdf::stream("% page " + std::to_string(i + 1)));
  std::vector<uint8_t> three = test_pdf::build(objs);

  // Indexes count from 0. Given out of order and with 2 repeated, they must still yield the first
  // and third page once each, in the order of the document.
  auto kept = pdf::keep_pages(three, {2, 0, 2});
  ASSERT_TRUE(kept) << kept.error();
  QPDF q;
  q.setSuppressWarnings(true);
  q.processMemoryFile("t.pdf", reinterpret_cast<const char*>(kept->data()), kept->size());
  std::vector<std::string> contents;
  for (QPDFObjectHandle p : q.getAllPages()) {
    auto data = p.getKey("/Contents").getStreamData();
    contents.emplace_back(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
  }
  EXPECT_EQ(contents, (std::vector<std::string>{"% page 1", "% page 3"}));
  // The removed page's content is not carried along.
  std::string text(kept->begin(), kept->end());
  EXPECT_EQ(text.find("% page 2"), std::string::npos);

  // Index 3 is the first one past a file of three pages. The valid 0 beside it does not save the
  // request: it is refused whole, as is an empty choice below.
  auto past = pdf::keep_pages(three, {0, 3});
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error(), "No such pages in a file of 3.");
  EXPECT_FALSE(pdf::keep_pages(three, {}));
  auto junk = pdf::keep_pages(std::vector<uint8_t>{'x'}, {0});
  ASSERT_FALSE(junk);
  EXPECT_TRUE(junk.error().starts_with("Could not read the PDF: "));
}

}  // namespace
