// What the page primitives of our own engraved fixtures hold, counted as a reader of the page
// would count them, against what their sources contain (the counts are written beside each
// source under scripts/fixtures/score-sources/), and text runs against pdftotext's word boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/tests/command_output.hpp"
#include "tests/support/pdf_builder.hpp"

using namespace score_reader::pdf;
using score_reader::primitives::PagePrimitives;

namespace {

struct Counts {
  int staff_lines = 0, bar_lines = 0, stems = 0, beams = 0, slurs = 0, hairpins = 0;
  friend bool operator==(const Counts&, const Counts&) = default;
};

std::ostream& operator<<(std::ostream& o, const Counts& c) {
  return o << "staff lines " << c.staff_lines << ", bar lines " << c.bar_lines << ", stems " << c.stems << ", beams "
           << c.beams << ", slurs " << c.slurs << ", hairpins " << c.hairpins;
}

// Distinct values: one per cluster of values closer than `tol` to the previous one.
int clusters(std::vector<float> v, float tol) {
  std::sort(v.begin(), v.end());
  int n = 0;
  for (std::size_t i = 0; i < v.size(); ++i)
    if (i == 0 || v[i] - v[i - 1] > tol) ++n;
  return n;
}

// One staff on the page: its lines are the long horizontal rules; bar lines are vertical lines
// spanning it; stems are shorter vertical lines; beams are the wide quadrilaterals; slurs are
// arcs (a slur filled and stroked gives two of the same box); hairpins are wedges.
Counts count(const PagePrimitives& p) {
  const float W = p.page_size.first, H = p.page_size.second;
  Counts c;
  std::vector<float> staff;
  for (const auto& l : p.hlines)
    if (l.x1 - l.x0 > 0.15f) staff.push_back(l.y * H);
  c.staff_lines = clusters(staff, 0.3f);
  if (staff.empty()) return c;
  float top = *std::min_element(staff.begin(), staff.end()), bottom = *std::max_element(staff.begin(), staff.end());
  std::vector<float> bars, stems;
  for (const auto& v : p.vlines) {
    float y0 = std::min(v.y0, v.y1) * H, y1 = std::max(v.y0, v.y1) * H;
    if (std::fabs(y0 - top) < 1 && std::fabs(y1 - bottom) < 1)
      bars.push_back(v.x * W);
    else if (y1 - y0 > 5)
      stems.push_back(v.x * W);
  }
  c.bar_lines = clusters(bars, 0.8f);
  c.stems = clusters(stems, 0.8f);
  std::vector<std::array<float, 4>> beams;
  for (const auto& q : p.beams) {
    float x0 = 1, x1 = 0, y0 = 1, y1 = 0;
    for (const auto& [x, y] : q) {
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    if ((x1 - x0) * W > 5) beams.push_back({x0, y0, x1, y1});
  }
  std::sort(beams.begin(), beams.end());
  c.beams = int(std::unique(beams.begin(), beams.end()) - beams.begin());
  std::vector<std::array<float, 4>> arcs;
  for (const auto& a : p.arcs) arcs.push_back({a.left, a.top, a.right, a.bottom});
  std::sort(arcs.begin(), arcs.end());
  c.slurs = int(std::unique(arcs.begin(), arcs.end()) - arcs.begin());
  c.hairpins = int(p.wedges.size() + p.filled_wedges.size());
  return c;
}

PagePrimitives first_page(const std::string& fixture) {
  auto pdf = ScorePdf::load(test_pdf::read_file(test_pdf::fixture(fixture)));
  EXPECT_TRUE(pdf.has_value()) << fixture;
  return pdf->page(0);
}

}  // namespace

TEST(FixtureCounts, EngravedMarksMatchTheirSources) {
  // scripts/fixtures/score-sources/marks.ly and marks.abc, with the counts written at their top:
  // one staff with 18 stemmed notes, two beamed groups of four quavers and two slurs; LilyPond's
  // five bars have a crescendo and a diminuendo and end four bars with a single line, ABC's four
  // bars a crescendo and three single lines; both end with a thin-thick pair. tune.ly and
  // tune.musicxml: four bars of 12 stemmed notes, six quavers beamed as one group by LilyPond
  // and in pairs by MuseScore.
  struct Case {
    const char* fixture;
    Counts want;
  } cases[] = {
      {"lilypond-marks.pdf", {5, 6, 18, 2, 2, 2}},
      {"abcm2ps-marks.pdf", {5, 5, 18, 2, 2, 1}},
      {"lilypond-tune.pdf", {5, 5, 12, 1, 0, 0}},
      {"musescore-tune.pdf", {5, 5, 12, 3, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(count(first_page(c.fixture)), c.want) << c.fixture;
}

namespace {

struct Word {
  std::string text;
  float x0, x1;  // points from the left edge
};

// The word boxes pdftotext (poppler) finds on the first page.
std::vector<Word> poppler_words(const std::string& path) {
  std::vector<Word> out;
  std::string all = test_tools::command_output({"pdftotext", "-f", "1", "-l", "1", "-bbox-layout", path, "-"});
  auto attr = [](const std::string& s, const std::string& key) {
    auto at = s.find(key + "=\"");
    return at == std::string::npos ? 0.0f : std::stof(s.substr(at + key.size() + 2));
  };
  std::size_t at = 0;
  while ((at = all.find("<word ", at)) != std::string::npos) {
    auto close = all.find('>', at), end = all.find("</word>", close);
    std::string tag = all.substr(at, close - at);
    out.push_back({all.substr(close + 1, end - close - 1), attr(tag, "xMin"), attr(tag, "xMax")});
    at = end;
  }
  return out;
}

}  // namespace

TEST(FixtureCounts, TextRunWordsMatchPopplersWordBoxes) {
  ASSERT_TRUE(test_support::require_tool("pdftotext"));
  std::size_t matched = 0;
  for (const char* fixture : {"lilypond-tune.pdf", "lilypond-marks.pdf", "abcm2ps-marks.pdf"}) {
    auto words = poppler_words(test_pdf::fixture(fixture));
    ASSERT_FALSE(words.empty()) << fixture;
    auto p = first_page(fixture);
    ASSERT_FALSE(p.texts.empty()) << fixture;
    for (std::size_t i = 0; i < p.texts.size(); ++i) {
      // The run's words, in order, each with the extent the reader gave it.
      std::vector<std::string> texts;
      std::string cur;
      for (char ch : p.texts[i].text + " ") {
        if (ch == ' ') {
          if (!cur.empty()) texts.push_back(cur);
          cur.clear();
        } else {
          cur += ch;
        }
      }
      ASSERT_EQ(texts.size(), p.word_spans[i].size()) << fixture << " \"" << p.texts[i].text << "\"";
      for (std::size_t k = 0; k < texts.size(); ++k) {
        float x0 = p.word_spans[i][k].first * p.page_size.first, x1 = p.word_spans[i][k].second * p.page_size.first;
        auto hit = std::find_if(words.begin(), words.end(), [&](const Word& w) {
          return w.text == texts[k] && std::fabs(w.x0 - x0) < 0.05f && std::fabs(w.x1 - x1) < 0.05f;
        });
        EXPECT_NE(hit, words.end()) << fixture << ": \"" << texts[k] << "\" at " << x0 << " to " << x1;
        ++matched;
      }
    }
  }
  EXPECT_GE(matched, 5u);
}
