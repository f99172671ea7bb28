// The interpreter's glyph origins and painted-path counts against `mutool trace` of the same
// engraved pages (MuPDF, an outside reader of the same files).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "score_reader/src/pdf/observer.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/tests/command_output.hpp"
#include "tests/support/pdf_builder.hpp"
#include "tests/support/run_tool.hpp"

using namespace score_reader::pdf;

namespace {

struct TracedGlyph {
  P at;
  std::string font;   // without its subset tag
  std::string glyph;  // the glyph name
};

// Holds either side of the comparison. The mutool parser fills all of it, while our observer
// leaves the named list empty.
struct PageTrace {
  std::vector<P> glyphs;  // in device space: points from the top-left corner, y down
  std::vector<TracedGlyph> named;
  int fills = 0;
  int strokes = 0;
};

// The blank before the name keeps a short name such as "x" from matching the end of a longer one.
// An absent attribute gives an empty string, on which std::stof and std::stoi throw.
std::string attr(const std::string& line, const std::string& name) {
  std::string key = " " + name + "=\"";
  auto at = line.find(key);
  if (at == std::string::npos) return {};
  at += key.size();
  auto end = line.find('"', at);
  return line.substr(at, end - at);
}

// Reads the trace line by line, carrying the current page, text transform and font forward to the
// glyph lines that follow. The keys are mutool's page numbers, which count from 1.
std::map<int, PageTrace> mutool_trace(const std::string& path) {
  std::map<int, PageTrace> pages;
  const auto mutool = test_support::run_tool({"mutool", "trace", path});
  EXPECT_EQ(mutool.status, 0) << mutool.err;
  const std::string& all = mutool.out;
  int page = 0;
  float t[6] = {1, 0, 0, 1, 0, 0};
  bool in_text = false;
  std::string font;
  std::size_t b = 0;
  while (b < all.size()) {
    std::size_t e = all.find('\n', b);
    // The last line may lack a newline; it then runs to the end of the output.
    if (e == std::string::npos) e = all.size();
    std::string line = all.substr(b, e - b);
    b = e + 1;
    std::size_t s = line.find_first_not_of(' ');
    if (s == std::string::npos) continue;
    line = line.substr(s);
    if (line.rfind("<page ", 0) == 0) {
      page = std::stoi(attr(line, "number"));
    } else if (line.rfind("<fill_text", 0) == 0 || line.rfind("<stroke_text", 0) == 0) {
      // The transform stands on the text element, not on its glyphs, so it is kept until the next
      // text element replaces it.
      std::sscanf(attr(line, "transform").c_str(), "%f %f %f %f %f %f", &t[0], &t[1], &t[2], &t[3], &t[4], &t[5]);
      in_text = true;
    } else if (line.rfind("</fill_text", 0) == 0 || line.rfind("</stroke_text", 0) == 0) {
      in_text = false;
    } else if (line.rfind("<span ", 0) == 0) {
      font = attr(line, "font");
      // A subset tag is six characters and a plus sign: "ABCDEF+Emmentaler-20" becomes
      // "Emmentaler-20".
      if (font.size() > 7 && font[6] == '+') font = font.substr(7);
    } else if (line.rfind("<g ", 0) == 0 && in_text) {
      float x = std::stof(attr(line, "x")), y = std::stof(attr(line, "y"));
      // Applies the affine transform to the glyph's origin. With 1 0 0 -1 0 800, the point (100,
      // 700) lands at (100, 100), measured down from the top.
      P at{t[0] * x + t[2] * y + t[4], t[1] * x + t[3] * y + t[5]};
      pages[page].glyphs.push_back(at);
      pages[page].named.push_back({at, font, attr(line, "glyph")});
    } else if (line.rfind("<fill_path", 0) == 0) {
      // A closing tag begins with "</" and so does not match, which leaves one count per element.
      ++pages[page].fills;
    } else if (line.rfind("<stroke_path", 0) == 0) {
      ++pages[page].strokes;
    }
  }
  return pages;
}

// Collects from our interpreter the same figures the trace gives. The height must be set before
// the page is interpreted, because each glyph's y is turned over with it as it arrives.
struct Ours : Observer {
  float height = 0;
  PageTrace trace;
  // A path both filled and stroked counts once under each heading, in line with the trace's
  // separate fill and stroke elements.
  void painted(const Path&, bool stroked, bool filled, const std::optional<Box>&) override {
    if (filled) ++trace.fills;
    if (stroked) ++trace.strokes;
  }
  void shown(const std::string&, const std::vector<PlacedCode>& codes) override {
    for (const auto& c : codes) trace.glyphs.push_back(P{c.origin.x, height - c.origin.y});
  }
};

void compare_with_mutool(const std::string& name) {
  ASSERT_TRUE(test_support::require_tool("mutool"));
  std::string path = test_pdf::fixture(name);
  auto reference = mutool_trace(path);
  auto pdf = ScorePdf::load(test_pdf::read_file(path));
  ASSERT_TRUE(pdf.has_value()) << pdf.error();
  // A page enters the reference map only with its first glyph or path, so this check also requires
  // that each page of the fixture has something drawn on it.
  ASSERT_EQ(reference.size(), pdf->page_count()) << name;
  std::size_t glyphs = 0;
  for (std::size_t i = 0; i < pdf->page_count(); ++i) {
    // A fresh observer for each page keeps the counts from adding up across pages.
    Ours ours;
    ours.height = pdf->shown_page(i).height;
    pdf->page_made_by(i, pdf->producer(), false, &ours);
    const PageTrace& ref = reference[int(i) + 1];
    EXPECT_EQ(ours.trace.fills, ref.fills) << name << " page " << i + 1;
    EXPECT_EQ(ours.trace.strokes, ref.strokes) << name << " page " << i + 1;
    // Glyphs are compared by position in drawing order, so the counts must agree before the loop
    // indexes both lists.
    ASSERT_EQ(ours.trace.glyphs.size(), ref.glyphs.size()) << name << " page " << i + 1;
    for (std::size_t k = 0; k < ref.glyphs.size(); ++k) {
      EXPECT_NEAR(ours.trace.glyphs[k].x, ref.glyphs[k].x, 0.01) << name << " page " << i + 1 << " glyph " << k;
      EXPECT_NEAR(ours.trace.glyphs[k].y, ref.glyphs[k].y, 0.01) << name << " page " << i + 1 << " glyph " << k;
    }
    glyphs += ref.glyphs.size();
  }
  // Without this, a fixture in which neither side finds a glyph would pass.
  EXPECT_GT(glyphs, 0u) << name;
}

}  // namespace

TEST(MutoolReference, LilyPondTune) { compare_with_mutool("lilypond-tune.pdf"); }
TEST(MutoolReference, LilyPondTenPages) { compare_with_mutool("lilypond-ten-pages.pdf"); }
TEST(MutoolReference, MuseScoreTune) { compare_with_mutool("musescore-tune.pdf"); }
TEST(MutoolReference, MarksFromLilyPondAndAbcm2ps) {
  compare_with_mutool("lilypond-marks.pdf");
  compare_with_mutool("abcm2ps-marks.pdf");
}
TEST(MutoolReference, TurnedPages) {
  compare_with_mutool("musescore-tune-rotated.pdf");
  compare_with_mutool("lilypond-tune-rotated.pdf");
}

namespace {

// Every recorded music glyph sits where MuPDF places the same glyph of the same font, and
// carries the glyph name MuPDF reads from the font's encoding.
void glyphs_match_mutool(const std::string& name, const std::string& music_font_prefix) {
  ASSERT_TRUE(test_support::require_tool("mutool"));
  std::string path = test_pdf::fixture(name);
  auto reference = mutool_trace(path);
  auto pdf = ScorePdf::load(test_pdf::read_file(path));
  ASSERT_TRUE(pdf.has_value()) << pdf.error();
  std::size_t compared = 0, named = 0;
  for (std::size_t i = 0; i < pdf->page_count(); ++i) {
    // Unlike the observer's raw codes, these are the recorded music glyphs only, so the reference
    // is narrowed to the music font before the two lists are paired.
    auto prims = pdf->page(i);
    std::vector<TracedGlyph> ref;
    for (const auto& g : reference[int(i) + 1].named)
      if (g.font.rfind(music_font_prefix, 0) == 0) ref.push_back(g);
    ASSERT_EQ(prims.glyphs.size(), ref.size()) << name << " page " << i + 1;
    for (std::size_t k = 0; k < ref.size(); ++k) {
      const auto& g = prims.glyphs[k];
      EXPECT_EQ(g.font, ref[k].font);
      // Recorded positions are fractions of the page, scaled back to points here so that the
      // tolerance is 0.01 point on both axes.
      EXPECT_NEAR(g.x * prims.page_size.first, ref[k].at.x, 0.01) << name << " page " << i + 1 << " glyph " << k;
      EXPECT_NEAR(g.y * prims.page_size.second, ref[k].at.y, 0.01) << name << " page " << i + 1 << " glyph " << k;
      if (g.name) {
        EXPECT_EQ(*g.name, ref[k].glyph) << name << " page " << i + 1 << " glyph " << k;
        ++named;
      } else if (music_font_prefix == "Emmentaler") {
        // LilyPond names every music glyph but the time-signature digits, shown by their code.
        static const char* kWords[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
        ASSERT_TRUE(g.unicode >= '0' && g.unicode <= '9') << name << " glyph " << k;
        // The code's distance from '0' picks the word: '4' gives index 4, "four".
        EXPECT_EQ(ref[k].glyph, kWords[g.unicode - '0']) << name << " glyph " << k;
      }
      ++compared;
    }
  }
  EXPECT_GT(compared, 0u) << name;
  // For other fonts a glyph without a name is accepted, so only Emmentaler must show that some
  // names were really compared.
  if (music_font_prefix == "Emmentaler") {
    EXPECT_GT(named, 0u) << name;
  }
}

}  // namespace

TEST(MutoolReference, MusicGlyphsAndTheirNames) {
  glyphs_match_mutool("lilypond-tune.pdf", "Emmentaler");
  glyphs_match_mutool("lilypond-ten-pages.pdf", "Emmentaler");
  glyphs_match_mutool("lilypond-tune-rotated.pdf", "Emmentaler");
  glyphs_match_mutool("lilypond-marks.pdf", "Emmentaler");
  glyphs_match_mutool("musescore-tune.pdf", "MScore");
}
