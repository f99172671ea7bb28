#include <gtest/gtest.h>

#include <atomic>

#include <cctype>
#include <cstdlib>
#include <string_view>

#include "shared/src/image_to_pdf/image_to_pdf.hpp"
#include "client/src/pdf/loader.hpp"
#include "client/src/pdf_search/pdf_search.hpp"
#include "pdf_test_support.hpp"

using namespace client::pdf;
using client::pdf_search::perform_search;
using shared::image_to_pdf::image_to_pdf;
using pdf_test::fixture;
using pdf_test::read_file;

namespace {

struct PopplerWord {
  float x0, y0, x1, y1;
  std::string text;
};

// At `pos` of `s`: `key`, then digits and dots up to a closing quote (read into `out`); `pos`
// moves past the quote. False when the text there has another form.
bool number_after(std::string_view s, std::size_t& pos, std::string_view key, float& out) {
  if (s.substr(pos, key.size()) != key) return false;
  pos += key.size();
  const std::size_t start = pos;
  while (pos < s.size() && (std::isdigit(static_cast<unsigned char>(s[pos])) || s[pos] == '.')) ++pos;
  if (pos == start || pos >= s.size() || s[pos] != '"') return false;
  out = std::stof(std::string(s.substr(start, pos - start)));
  ++pos;
  return true;
}

// pdftotext's word boxes of the first page, in points from the top-left corner: the first
// `<page width="W" height="H"` gives the page's size, and each
// `<word xMin="X0" yMin="Y0" xMax="X1" yMax="Y1">TEXT</word>` a word.
std::vector<PopplerWord> poppler_words(const std::filesystem::path& pdf, float* page_w, float* page_h) {
  auto r = test_support::run_tool({"pdftotext", "-bbox", "-f", "1", "-l", "1", pdf.string(), "-"});
  const std::string_view out_text = r.out;
  std::vector<PopplerWord> out;
  for (std::size_t at = out_text.find("<page "); at != std::string_view::npos; at = out_text.find("<page ", at + 1)) {
    std::size_t pos = at;
    float w = 0, h = 0;
    if (number_after(out_text, pos, "<page width=\"", w) && number_after(out_text, pos, " height=\"", h)) {
      *page_w = w;
      *page_h = h;
      break;
    }
  }
  std::size_t at = out_text.find("<word ");
  while (at != std::string_view::npos) {
    std::size_t pos = at;
    PopplerWord word{};
    const bool box = number_after(out_text, pos, "<word xMin=\"", word.x0) &&
                     number_after(out_text, pos, " yMin=\"", word.y0) &&
                     number_after(out_text, pos, " xMax=\"", word.x1) &&
                     number_after(out_text, pos, " yMax=\"", word.y1) && pos < out_text.size() &&
                     out_text[pos] == '>';
    const std::size_t text_end = box ? out_text.find_first_of('<', pos + 1) : std::string_view::npos;
    if (text_end != std::string_view::npos && out_text.substr(text_end, 7) == "</word>") {
      word.text = std::string(out_text.substr(pos + 1, text_end - pos - 1));
      out.push_back(std::move(word));
      at = out_text.find("<word ", text_end + 7);
    } else {
      at = out_text.find("<word ", at + 1);
    }
  }
  return out;
}

struct EnvGuard {
  ~EnvGuard() { ::unsetenv("SKIP_PDFIUM"); }
};

}  // namespace

// A search told to stop (the program is closing) ends before the next page it would read.
TEST(PdfSearch, ASearchToldToStopEndsBeforeItsNextPage) {
  const auto bytes = read_file(fixture("etude.pdf"));
  auto stopped = perform_search(bytes, "score", [] { return true; });
  ASSERT_TRUE(stopped) << stopped.error();
  EXPECT_TRUE(stopped->empty()) << "no page was searched";
  int asked = 0;
  auto whole = perform_search(bytes, "score", [&] {
    ++asked;
    return false;
  });
  ASSERT_TRUE(whole) << whole.error();
  EXPECT_EQ(whole->size(), 4u);
  EXPECT_GE(asked, 2) << "asked before the document is read and before its page";
}

TEST(PdfSearch, FindsEveryCaseAndInsideWords) {
  auto hits = perform_search(read_file(fixture("etude.pdf")), "score");
  ASSERT_TRUE(hits) << hits.error();
  // "Score my score, sing the scores a -- gain, SCORE!"
  ASSERT_EQ(hits->size(), 4u);
  for (const auto& h : *hits) {
    EXPECT_EQ(h.page, 0u);
    ASSERT_EQ(h.rects.size(), 1u);
    const auto& r = h.rects[0];
    EXPECT_LT(r.left, r.right);
    EXPECT_LT(r.top, r.bottom);
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.bottom, 1);
  }
  // Four different places on the one line.
  for (std::size_t i = 0; i < hits->size(); ++i)
    for (std::size_t j = i + 1; j < hits->size(); ++j)
      EXPECT_GT(std::abs((*hits)[i].rects[0].left - (*hits)[j].rects[0].left), 0.02);

  auto upper = perform_search(read_file(fixture("etude.pdf")), "ETUDE");
  ASSERT_TRUE(upper);
  EXPECT_EQ(upper->size(), 1u);
  auto none = perform_search(read_file(fixture("etude.pdf")), "violoncello");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(PdfSearch, RectanglesMatchPdftotextWordBoxes) {
  ASSERT_TRUE(test_support::require_tool("pdftotext"));
  for (const char* name : {"etude.pdf", "etude-rotated.pdf"}) {
    float pw = 0, ph = 0;
    auto words = poppler_words(fixture(name), &pw, &ph);
    ASSERT_GT(pw, 0);
    // pdftotext states the unturned media box but places the words on the turned page.
    const bool turned = std::string(name) == "etude-rotated.pdf";
    if (turned) std::swap(pw, ph);
    std::vector<PopplerWord> wanted;
    for (const auto& w : words) {
      std::string lower = w.text;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (lower.rfind("score", 0) == 0) wanted.push_back(w);
    }
    ASSERT_EQ(wanted.size(), 4u) << name;
    auto hits = perform_search(read_file(fixture(name)), "score");
    ASSERT_TRUE(hits);
    ASSERT_EQ(hits->size(), wanted.size()) << name;
    // The engine reports hits in the order of the page's text objects, not left to right:
    // pair each word with the hit that starts nearest to it.
    std::vector<bool> used(hits->size(), false);
    for (const PopplerWord& w : wanted) {
      std::size_t best = 0;
      float best_d = 1e9f;
      for (std::size_t k = 0; k < hits->size(); ++k) {
        const auto& c = (*hits)[k].rects.at(0);
        float d = turned ? std::abs(c.top * ph - w.y0) : std::abs(c.left * pw - w.x0);
        if (!used[k] && d < best_d) {
          best = k;
          best_d = d;
        }
      }
      used[best] = true;
      const auto& r = (*hits)[best].rects.at(0);
      // The hit starts where the word starts; its middle lies on the word's middle line. On the
      // turned page the text runs downwards, so the roles of x and y swap.
      const float along0 = turned ? r.top * ph : r.left * pw;
      const float word0 = turned ? w.y0 : w.x0;
      EXPECT_NEAR(along0, word0, 1.5) << name << " " << w.text;
      const float across = turned ? (r.left + r.right) / 2 * pw : (r.top + r.bottom) / 2 * ph;
      const float word_across = turned ? (w.x0 + w.x1) / 2 : (w.y0 + w.y1) / 2;
      EXPECT_NEAR(across, word_across, 3.0) << name << " " << w.text;
      if (w.text == "Score" || w.text == "scores") {
        // The whole word "Score", or "score" inside "scores" (a little shorter than the word).
        const float along1 = turned ? r.bottom * ph : r.right * pw;
        const float word1 = turned ? w.y1 : w.x1;
        EXPECT_LE(along1, word1 + 1.5) << name << " " << w.text;
        EXPECT_GT(along1, word0 + 0.6 * (word1 - word0)) << name << " " << w.text;
      }
    }
  }
}

TEST(PdfSearch, BlankQueriesSkipSwitchAndErrors) {
  auto pdf = read_file(fixture("etude.pdf"));
  // Blank in Unicode's sense: no-break, ideographic and narrow no-break spaces count too.
  for (const char* q : {"", "   ", "\t\n", "\u00A0", " \u3000\u202F "}) {
    auto r = perform_search(pdf, q);
    ASSERT_TRUE(r) << q;
    EXPECT_TRUE(r->empty()) << q;
    // A blank query never binds the engine, even on broken bytes.
    EXPECT_TRUE(perform_search({}, q)) << q;
  }

  // The query is searched as typed: a leading space is kept (and still matches after a blank).
  auto spaced = perform_search(pdf, " scores");
  ASSERT_TRUE(spaced);
  EXPECT_EQ(spaced->size(), 1u);

  auto bad = perform_search(std::vector<uint8_t>{'P', 'K', 3, 4, 0, 0}, "score");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().rfind("PDF Load Error: ", 0), 0u) << bad.error();

  EnvGuard guard;
  ::setenv("SKIP_PDFIUM", "", 1);
  auto skipped = perform_search(pdf, "score");
  ASSERT_TRUE(skipped);
  EXPECT_TRUE(skipped->empty());
  // The loader ignores the switch: it still renders.
  {
    auto [tx, rx] = make_load_channel();
    auto cell = std::make_shared<std::atomic<uint32_t>>(0);
    ASSERT_TRUE(load_pdf_streaming(pdf, tx, nullptr, false, cell, 0.2f));
    int images = 0;
    while (auto m = rx.try_recv()) images += std::holds_alternative<PageImage>(*m);
    EXPECT_EQ(images, 1);
  }
  ::setenv("SKIP_PDFIUM", "\xFF", 1);  // not valid text: counts as not set
  auto searched = perform_search(pdf, "score");
  ASSERT_TRUE(searched);
  EXPECT_EQ(searched->size(), 4u);
}

TEST(PdfSearch, PagesWithoutTextGiveNoMatches) {
  auto scan = read_file(fixture("scan.png"));
  auto pdf = image_to_pdf(scan);
  ASSERT_TRUE(std::holds_alternative<std::vector<uint8_t>>(pdf));
  auto r = perform_search(std::get<std::vector<uint8_t>>(pdf), "score");
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(r->empty());
}

TEST(PdfSearch, HitsOnLaterPagesCarryTheirPage) {
  ASSERT_TRUE(test_support::require_tool("qpdf"));
  pdf_test::TempDir dir;
  auto out = (dir / "two.pdf").string();
  ASSERT_EQ(test_support::run_tool({"qpdf", "--empty", "--pages", fixture("score-20.pdf").string(), "1",
                                    fixture("etude.pdf").string(), "--", out})
                .status,
            0);
  auto r = perform_search(read_file(out), "etude");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 1u);
  EXPECT_EQ((*r)[0].page, 1u);
}

TEST(PdfSearch, AHitOverTwoLinesHasTwoRectangles) {
  // "A remark that ends with tessa" / "line and goes on below." in a two-line markup.
  auto r = perform_search(read_file(fixture("wrap.pdf")), "tessa line");
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r->size(), 1u);
  const auto& rects = (*r)[0].rects;
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_LT(rects[0].bottom, rects[1].bottom);  // the second piece is on the lower line
  EXPECT_GT(rects[0].left, rects[1].left);      // which starts at the left margin
}
