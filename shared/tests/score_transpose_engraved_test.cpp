// Pages engraved by LilyPond, redrawn by us in another key, against LilyPond's own engraving of
// the same music transposed: bar by bar, the heads land on the staff positions LilyPond puts them
// on and carry the accidentals it prints; stems end at the new heads; the print's line weights
// are those the page's drawing uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/patch_engine/glyph.hpp"
#include "score_reader/src/patch_engine/hit_test.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "shared/src/score_transpose/draw.hpp"
#include "shared/src/score_transpose/page.hpp"
#include "tests/support/run_tool.hpp"

namespace {

namespace st = shared::score_transpose;
namespace nt = score_reader::notation;

// Beamed eighths and sixteenths, chords with accidentals a third apart, dotted notes on lines and
// spaces, ledger lines above and below, a tie across a bar line and one across the line break,
// slurs, a slashed grace note, whole and half notes, a bar of triplets, and a bar longer than its
// meter, which the reader refuses.
constexpr const char* kMusic = R"(\relative c'' {
  \clef treble \key c \major \time 4/4
  c8 d e f g a b c | c,4. d8 e2 | <bes des>4 <a c> <fis a> <g bes> |
  g16 a b c d c b a g4 r4 | a,1 ~ | a2 b'2 ~ | \break
  b4 \acciaccatura g8 f4 d( c) | c'4 a,, b'' c, | f4. e8 d2 |
  \tuplet 3/2 { c4 d e } f2 | \cadenzaOn c4 d e f g \cadenzaOff \bar "|" e1 \bar "|."
})";

std::filesystem::path scratch() {
  auto dir = std::filesystem::temp_directory_path() / ("tessaline-transpose-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// The music engraved as written (`into` empty) or under \transpose c `into`, with only the line
// breaks the music asks for.
std::vector<uint8_t> engraved(const std::string& into) {
  const auto dir = scratch();
  const std::string name = into.empty() ? "written" : "moved";
  std::ofstream(dir / (name + ".ly"))
      << "\\version \"2.24.0\"\n\\header { tagline = ##f }\n\\paper { indent = 0 ragged-right = ##t }\n"
      << "\\score { " << (into.empty() ? "" : "\\transpose c " + into + " ") << kMusic
      << " \\layout { \\context { \\Score \\override NonMusicalPaperColumn.line-break-permission = ##f } } }\n";
  auto r = test_support::run_tool({"lilypond", "-s", "-o", (dir / name).string(), (dir / (name + ".ly")).string()});
  EXPECT_EQ(r.status, 0) << r.err;
  std::ifstream f(dir / (name + ".pdf"), std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

struct Read {
  score_reader::pdf::ScorePdf pdf;
  std::vector<nt::PageNotation> pages;
};

Read read(const std::vector<uint8_t>& bytes) {
  auto pdf = score_reader::pdf::ScorePdf::load(bytes);
  EXPECT_TRUE(pdf) << pdf.error();
  auto pages = score_reader::page_reading::read_pages(pdf->page_count(), [&](std::size_t i) { return pdf->page(i); });
  return {std::move(*pdf), std::move(pages)};
}

float space_of(const nt::Staff& s) { return (s.bottom - s.top) / 4; }
int position(const nt::Staff& s, float y) { return int(std::lround((y - s.top) / (space_of(s) / 2))); }

// The staff positions of the heads of a bar of LilyPond's engraving, and its accidentals (those
// that belong to a head of the bar), by code point.
struct BarInk {
  std::vector<int> positions;
  std::map<uint32_t, int> accidentals;
};

BarInk engraved_bar(const nt::PageNotation& page, const std::vector<score_reader::patch_engine::AccidentalMark>& marks,
                    std::size_t j) {
  const nt::Measure& m = page.measures[j];
  const nt::Staff& staff = page.staves[m.staff];
  BarInk out;
  std::vector<st::Point> heads;
  if (const auto* r = nt::reading_of(m.music)) {
    heads.insert(heads.end(), r->heads.begin(), r->heads.end());
    heads.insert(heads.end(), r->held_heads.begin(), r->held_heads.end());
    for (const auto& g : r->graces) heads.push_back(g.head);
  }
  for (const auto& h : heads) out.positions.push_back(position(staff, h.second));
  for (const auto& a : marks) {
    if (a.staff != m.staff || a.anchor.first < m.x0 || a.anchor.first > m.x1) continue;
    if (!st::owner(heads, a, space_of(staff), 1.0f)) continue;
    ++out.accidentals[st::accidental_code(a.kind == score_reader::symbols::Accidental::Flat       ? -1
                                          : a.kind == score_reader::symbols::Accidental::Sharp    ? 1
                                          : a.kind == score_reader::symbols::Accidental::Natural  ? 0
                                          : a.kind == score_reader::symbols::Accidental::DoubleFlat ? -2
                                                                                                  : 2)];
  }
  std::sort(out.positions.begin(), out.positions.end());
  return out;
}

// The same of our redrawn page, for the bar of the written page.
BarInk redrawn_bar(const nt::PageNotation& page, const st::TransposedPage& drawn, std::size_t j, std::size_t key_signs) {
  const nt::Measure& m = page.measures[j];
  const nt::Staff& staff = page.staves[m.staff];
  const float s = space_of(staff);
  BarInk out;
  for (const auto& n : drawn.drawn_notes)
    if (n.printed_x > m.x0 && n.printed_x < m.x1 && n.y > staff.top - 6 * s && n.y < staff.bottom + 6 * s)
      out.positions.push_back(position(staff, n.new_y));
  // A line's first bar starts with the new key signature: its signs are the bar's leftmost.
  std::vector<const st::PlacedGlyph*> signs;
  for (const auto& g : drawn.glyphs)
    if (g.code >= 0xE260 && g.code <= 0xE264 && g.x > m.x0 && g.x < m.x1 && g.y > staff.top - 6 * s &&
        g.y < staff.bottom + 6 * s)
      signs.push_back(&g);
  std::stable_sort(signs.begin(), signs.end(), [](const auto* a, const auto* b) { return a->x < b->x; });
  for (std::size_t i = key_signs; i < signs.size(); ++i) ++out.accidentals[signs[i]->code];
  std::sort(out.positions.begin(), out.positions.end());
  return out;
}

TEST(TransposedEngraving, HeadsAndAccidentalsLandWhereLilyPondPutsThem) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  const Read written = read(engraved(""));
  ASSERT_EQ(written.pages.size(), 1u);
  const nt::PageNotation& page = written.pages[0];
  const st::PagePrint print = st::page_print_of(written.pdf, 0);
  for (const auto& [into, semitones] : {std::pair{std::string("d"), int8_t(2)}, std::pair{std::string("bes,"), int8_t(-2)}}) {
    const Read moved = read(engraved(into));
    ASSERT_EQ(moved.pages.size(), 1u) << into;
    const nt::PageNotation& theirs = moved.pages[0];
    ASSERT_EQ(theirs.measures.size(), page.measures.size()) << into;
    const auto marks = score_reader::patch_engine::page_accidentals(moved.pdf.page(0));
    const st::TransposedPage ours = st::transpose_page_with(page, print, false, semitones, {});
    // Every bar but the over-long one is read and moves; that one is tinted.
    EXPECT_EQ(ours.moved_bars.size(), page.measures.size() - 1) << into;
    EXPECT_EQ(ours.tints.size(), 1u) << into;
    std::size_t compared = 0, accidentals = 0;
    for (std::size_t j : ours.moved_bars) {
      if (!nt::reading_of(theirs.measures[j].music)) continue;
      // The first bar of each line shows the new key's two signs before its notes.
      const bool line_start = std::none_of(page.measures.begin(), page.measures.end(), [&](const nt::Measure& o) {
        return o.staff == page.measures[j].staff && o.x0 < page.measures[j].x0;
      });
      const BarInk want = engraved_bar(theirs, marks, j), got = redrawn_bar(page, ours, j, line_start ? 2 : 0);
      ++compared;
      for (const auto& [code, n] : want.accidentals) accidentals += std::size_t(n);
      EXPECT_EQ(got.positions, want.positions) << into << " bar " << j;
      EXPECT_EQ(got.accidentals, want.accidentals) << into << " bar " << j;
    }
    EXPECT_GE(compared, page.measures.size() - 1) << into;
    EXPECT_GE(accidentals, 2u) << into;
    // Every tie and slur of the page ends at moving heads or runs into the line break (LilyPond
    // starts the rest of the broken tie after the clef): each is drawn again, moved by a step.
    const auto curves = std::count_if(print.arcs.begin(), print.arcs.end(), [](const st::PrintedArc& a) { return a.samples.size() >= 2; });
    EXPECT_GE(curves, 4) << into;
    EXPECT_EQ(ours.curves.size(), std::size_t(curves)) << into;
    for (std::size_t c = 0; c < ours.curves.size(); ++c) {
      const float moved = ours.curves[c].front().second - print.arcs[c].samples.front()[1];
      EXPECT_NEAR(std::fabs(moved), space_of(page.staves[0]) / 2, 0.3f * space_of(page.staves[0])) << into << " curve " << c;
    }
    // Stems end at the new heads.
    const float s = space_of(page.staves[0]);
    for (const auto& n : ours.drawn_notes) {
      if (n.direction == st::kNoStem) continue;
      const bool ends = std::any_of(ours.lines.begin(), ours.lines.end(), [&](const st::Line& l) {
        return l.x0 == l.x1 && std::fabs(l.x0 - n.stem) < 1e-4f &&
               (std::fabs(l.y0 - n.new_y) < 0.6f * s || std::fabs(l.y1 - n.new_y) < 0.6f * s ||
                (l.y0 < n.new_y && n.new_y < l.y1));
      });
      EXPECT_TRUE(ends) << into << " note at " << n.printed_x << ", " << n.new_y;
    }
  }
}

// mutool's trace of the page: every stroked straight line (its width) and every filled thin
// rectangle (its smaller side), with their lengths, in points.
struct TracedStroke {
  bool horizontal = false;
  float length = 0, width = 0;
  bool filled = false;
};

float attribute(const std::string& line, const std::string& name) {
  const auto at = line.find(name + "=\"");
  return at == std::string::npos ? 0.0f : std::stof(line.substr(at + name.size() + 2));
}

std::vector<TracedStroke> traced(const std::string& trace, float& page_width, float& page_height) {
  std::vector<TracedStroke> out;
  std::istringstream in(trace);
  std::string line, open;
  std::vector<std::pair<float, float>> points;
  float scale = 1, width = 0;
  for (; std::getline(in, line);) {
    if (const auto box = line.find("mediabox=\""); box != std::string::npos) {
      std::istringstream b(line.substr(box + 10));
      float x0 = 0, y0 = 0;
      b >> x0 >> y0 >> page_width >> page_height;
    }
    for (const char* kind : {"<stroke_path", "<fill_path"})
      if (line.find(kind) != std::string::npos) {
        open = kind;
        points.clear();
        width = attribute(line, "linewidth");
        const auto t = line.find("transform=\"");
        scale = t == std::string::npos ? 1.0f : std::stof(line.substr(t + 11));
      }
    if (line.find("<moveto") != std::string::npos || line.find("<lineto") != std::string::npos)
      points.emplace_back(attribute(line, "x") * scale, attribute(line, "y") * scale);
    if (line.find("</stroke_path>") != std::string::npos && points.size() == 2) {
      const float dx = std::fabs(points[1].first - points[0].first), dy = std::fabs(points[1].second - points[0].second);
      if (dx < 1e-3f || dy < 1e-3f) out.push_back({dy < 1e-3f, std::max(dx, dy), width * scale, false});
    }
    const bool stroked_box = line.find("</stroke_path>") != std::string::npos && points.size() == 4;
    if ((line.find("</fill_path>") != std::string::npos || stroked_box) && points.size() == 4) {
      float x0 = points[0].first, x1 = x0, y0 = points[0].second, y1 = y0;
      for (const auto& [x, y] : points) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
      const bool flat = x1 - x0 > y1 - y0;
      const float thin = std::min(x1 - x0, y1 - y0);
      if (thin < 1.5f) out.push_back({flat, std::max(x1 - x0, y1 - y0), stroked_box ? width * scale : thin, !stroked_box});
    }
  }
  return out;
}

float median(std::vector<float> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0f : v[v.size() / 2];
}

// The page print's line weights against the medians of the staff lines, ledger lines and stems
// that mutool's trace finds on the same page. LilyPond draws a stem as a thin filled box inside a
// stroke with round ends; the page's stroke measures hold the stroke, so that is what the stem
// weight is set against.
TEST(TransposedEngraving, LineWeightsAreTheMediansOfTheDrawing) {
  for (const char* tool : {"lilypond", "mutool"}) ASSERT_TRUE(test_support::require_tool(tool));
  const Read written = read(engraved(""));
  const st::PagePrint print = st::page_print_of(written.pdf, 0);
  auto r = test_support::run_tool({"mutool", "trace", (scratch() / "written.pdf").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  float width = 0, height = 0;
  std::vector<float> staff, ledger, stem;
  for (const TracedStroke& t : traced(r.out, width, height)) {
    if (t.horizontal && t.length > 0.3f * width) staff.push_back(t.width);
    if (t.horizontal && t.length < 0.03f * width) ledger.push_back(t.width);
    if (!t.horizontal && !t.filled && t.length >= 0.01f * height && t.length < 0.06f * height) stem.push_back(t.width);
  }
  ASSERT_GT(height, 0);
  ASSERT_FALSE(staff.empty() || ledger.empty() || stem.empty());
  ASSERT_TRUE(print.weights.staff_line && print.weights.ledger && print.weights.stem);
  EXPECT_NEAR(*print.weights.staff_line * height, median(staff), 1e-3);
  EXPECT_NEAR(*print.weights.ledger * height, median(ledger), 1e-3);
  EXPECT_NEAR(*print.weights.stem * height, median(stem), 1e-3);
}

}  // namespace
