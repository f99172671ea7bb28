// Pages engraved by LilyPond, redrawn by us in another key, against LilyPond's own engraving of
// the same music transposed: bar by bar, the heads land on the staff positions LilyPond puts them
// on and carry the accidentals it prints; stems end at the new heads; the print's line weights
// are those the page's drawing uses; the exported file, read back from its drawn ink, reads bar by
// bar as LilyPond's engraving and plays LilyPond's MIDI.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/patch_engine/bar_fixes.hpp"
#include "score_reader/src/patch_engine/glyph.hpp"
#include "score_reader/src/patch_engine/hit_test.hpp"
#include "score_reader/src/pdf/carried.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "shared/src/score_transpose/draw.hpp"
#include "shared/src/score_transpose/file.hpp"
#include "shared/src/score_transpose/fixed.hpp"
#include "shared/src/score_transpose/page.hpp"
#include "tests/support/mido_notes.hpp"
#include "tests/support/lilypond_cache.hpp"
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

// The music as written (`into` empty) or under \transpose c `into`, with only the line breaks the
// music asks for, and its MIDI beside it.
test_support::LilyPondSource music_source(const std::string& into) {
  std::ostringstream ly;
  ly << "\\version \"2.24.0\"\n\\header { tagline = ##f }\n\\paper { indent = 0 ragged-right = ##t }\n"
     << "\\score { " << (into.empty() ? "" : "\\transpose c " + into + " ") << kMusic
     << " \\layout { \\context { \\Score \\override NonMusicalPaperColumn.line-break-permission = ##f } } }\n"
     << "\\score { " << (into.empty() ? "" : "\\transpose c " + into + " ") << kMusic << " \\midi { } }\n";
  return {into.empty() ? "written" : "moved", ly.str()};
}

// The engraving of the music in each of `intos`, those not made yet in one run of LilyPond.
std::vector<test_support::Engraving> engravings(const std::vector<std::string>& intos) {
  std::vector<test_support::LilyPondSource> sources;
  for (const auto& into : intos) sources.push_back(music_source(into));
  auto out = test_support::engraved_all(sources);
  for (const auto& e : out) EXPECT_EQ(e.run.status, 0) << e.run.err;
  return out;
}

test_support::Engraving engraving(const std::string& into) { return engravings({into})[0]; }

std::vector<uint8_t> engraved(const std::string& into) {
  std::ifstream f(engraving(into).prefix.string() + ".pdf", std::ios::binary);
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
  engravings({"", "d", "bes,"});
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
// The pitches of a MIDI file in the order they start, as mido reads them.
std::vector<int> midi_pitches(const std::filesystem::path& midi) {
  const auto r = test_support::mido_note_ons(midi.string());
  EXPECT_EQ(r.run.status, 0) << r.run.err;
  std::vector<int> out;
  for (const auto& n : r.notes) out.push_back(n.pitch);
  return out;
}

// A binary PPM picture as pdftoppm writes it.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  std::array<int, 3> at(int x, int y) const {
    const std::size_t k = 3 * (std::size_t(y) * std::size_t(width) + std::size_t(x));
    return {rgb[k], rgb[k + 1], rgb[k + 2]};
  }
};

Picture picture_of(const std::filesystem::path& ppm) {
  std::ifstream f(ppm, std::ios::binary);
  std::string magic;
  int max = 0;
  Picture p;
  f >> magic >> p.width >> p.height >> max;
  f.get();
  EXPECT_EQ(magic, "P6");
  EXPECT_EQ(max, 255);
  p.rgb.resize(std::size_t(p.width) * std::size_t(p.height) * 3);
  f.read(reinterpret_cast<char*>(p.rgb.data()), std::streamsize(p.rgb.size()));
  EXPECT_TRUE(f);
  return p;
}

std::optional<int8_t> written_fifths(const nt::MeasureMusic& m) {
  if (!m.written.key) return std::nullopt;
  if (auto k = score_reader::transposition::KeySignature::from_alters(*m.written.key)) return k->fifths;
  return std::nullopt;
}

// The exported file up and down a tone, read back by our reader from its drawn ink (the reading it
// carries set aside), against our reader's reading of LilyPond's engraving of the same interval,
// every bar: the key, the staff steps, the accidentals they carry, the onsets and lengths (the
// triplet's "3" still read on its redrawn bar) and the pitches; the reading the file carries plays
// LilyPond's MIDI. That bar's tint
// multiplies: the paper under it takes the tint's colour while the print stays dark through it.
TEST(TransposedEngraving, TheExportedPageReadsBarByBarAsLilyPondsAndPlaysItsMidi) {
  for (const char* tool : {"lilypond", "qpdf", "pdftoppm", "/usr/bin/python3"})
    ASSERT_TRUE(test_support::require_tool(tool));
  engravings({"", "d", "bes,"});
  const std::vector<uint8_t> bytes = engraved("");
  const Read written = read(bytes);
  ASSERT_EQ(written.pages.size(), 1u);
  const nt::PageNotation& page = written.pages[0];
  const st::FixedScore fixed =
      st::fixed_score(std::make_shared<const std::vector<nt::PageNotation>>(written.pages), {}, {});
  for (const auto& [into, semitones] :
       {std::pair{std::string("d"), int8_t(2)}, std::pair{std::string("bes,"), int8_t(-2)}}) {
    SCOPED_TRACE(into);
    const Read theirs = read(engraved(into));
    ASSERT_EQ(theirs.pages.size(), 1u);
    ASSERT_EQ(theirs.pages[0].measures.size(), page.measures.size());
    auto exported = st::exported_pages(bytes, fixed, false, semitones, {});
    ASSERT_TRUE(exported) << exported.error();
    const auto out = scratch() / ("exported-" + into + ".pdf");
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(exported->data()), std::streamsize(exported->size()));
    auto check = test_support::run_tool({"qpdf", "--check", out.string()});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    const Read ours = read(*exported);
    ASSERT_EQ(ours.pages.size(), 1u);
    ASSERT_EQ(ours.pages[0].measures.size(), page.measures.size());
    const auto carried = score_reader::pdf::embedded_reading(ours.pdf);
    ASSERT_TRUE(carried);
    const st::TransposedPage drawn =
        st::transpose_page_with(page, st::page_print_of(written.pdf, 0), false, semitones, {});

    std::size_t compared = 0, as_printed = 0, triplets = 0, graces = 0;
    std::vector<int> pitches;
    std::vector<uint8_t> tied_on;  // the pitches a bar ties into the next, which sound on without a new note
    for (std::size_t j = 0; j < page.measures.size(); ++j) {
      const nt::MeasureMusic* kept = nt::reading_of((*carried)[0].measures[j].music);
      const std::vector<uint8_t> tied_in = std::exchange(tied_on, {});
      if (std::find(drawn.moved_bars.begin(), drawn.moved_bars.end(), j) == drawn.moved_bars.end()) {
        // Left as printed: the file's reading does not claim it in the new key.
        ++as_printed;
        EXPECT_FALSE(kept) << "bar " << j;
        continue;
      }
      ASSERT_TRUE(kept) << "bar " << j;
      for (const auto& n : kept->notes)
        if (n.onset.num != 0 || std::find(tied_in.begin(), tied_in.end(), n.midi) == tied_in.end())
          pitches.push_back(n.midi);
      for (const auto& n : kept->tied_out) tied_on.push_back(n.midi);
      for (const auto& g : kept->graces) pitches.push_back(g.midi);
      const auto* want = nt::reading_of(theirs.pages[0].measures[j].music);
      ASSERT_TRUE(want) << "bar " << j;
      // Every bar, the slashed grace note's among them, is read again from the drawn ink.
      const auto* got = nt::reading_of(ours.pages[0].measures[j].music);
      ASSERT_TRUE(got) << "bar " << j;
      ++compared;
      EXPECT_EQ(written_fifths(*got), written_fifths(*want)) << "bar " << j;
      EXPECT_EQ(got->written.steps, want->written.steps) << "bar " << j;
      auto alters = [](const nt::MeasureMusic& m) {
        std::vector<int32_t> a;
        for (std::size_t i = 0; i < m.notes.size() && i < m.written.steps.size(); ++i)
          a.push_back(score_reader::patch_engine::current_alter(m.written.steps[i], m.notes[i].midi));
        return a;
      };
      EXPECT_EQ(alters(*got), alters(*want)) << "bar " << j;
      std::vector<std::array<uint32_t, 5>> got_notes, want_notes;
      for (const auto& n : got->notes) got_notes.push_back({n.midi, n.onset.num, n.onset.den, n.dur.num, n.dur.den});
      for (const auto& n : want->notes) want_notes.push_back({n.midi, n.onset.num, n.onset.den, n.dur.num, n.dur.den});
      EXPECT_EQ(got_notes, want_notes) << "bar " << j;
      std::vector<uint8_t> got_graces, want_graces;
      for (const auto& g : got->graces) got_graces.push_back(g.midi);
      for (const auto& g : want->graces) want_graces.push_back(g.midi);
      EXPECT_EQ(got_graces, want_graces) << "bar " << j;
      graces += want_graces.size();
      if (std::any_of(got->notes.begin(), got->notes.end(),
                      [](const nt::NoteEvent& n) { return n.dur == score_reader::Frac::make(1, 6); }))
        ++triplets;
    }
    EXPECT_EQ(as_printed, 1u);  // the bar longer than its meter
    EXPECT_EQ(compared, page.measures.size() - 1);
    EXPECT_EQ(triplets, 1u);
    EXPECT_EQ(graces, 1u);  // the slashed grace note
    // LilyPond plays every note; the bar left as printed holds the five of the cadenza, which the
    // file's reading leaves out, so what the reading plays is what LilyPond plays less five notes,
    // all of them LilyPond's.
    std::vector<int> heard = midi_pitches(engraving(into).prefix.string() + ".midi");
    std::sort(pitches.begin(), pitches.end());
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(pitches.size() + 5, heard.size());
    EXPECT_TRUE(std::includes(heard.begin(), heard.end(), pitches.begin(), pitches.end()));

    ASSERT_EQ(drawn.tints.size(), 1u);
    auto render =
        test_support::run_tool({"pdftoppm", "-r", "72", out.string(), (scratch() / ("tint-" + into)).string()});
    ASSERT_EQ(render.status, 0) << render.err;
    std::filesystem::path ppm;
    for (const auto& e : std::filesystem::directory_iterator(scratch()))
      if (e.path().filename().string().rfind("tint-" + into + "-", 0) == 0 && e.path().extension() == ".ppm")
        ppm = e.path();
    ASSERT_FALSE(ppm.empty());
    const Picture shown = picture_of(ppm);
    const st::Rect r = drawn.tints[0];
    std::size_t tint = 0, dark = 0, paper = 0;
    for (int y = int(r.top * float(shown.height)) + 1; y < int(r.bottom * float(shown.height)) - 1; ++y)
      for (int x = int(r.left * float(shown.width)) + 1; x < int(r.right * float(shown.width)) - 1; ++x) {
        const auto [red, green, blue] = shown.at(x, y);
        if (red >= 250 && std::abs(green - 219) <= 3 && std::abs(blue - 153) <= 3)
          ++tint;
        else if (red < 90 && green < 90 && blue < 90)
          ++dark;
        else if (red >= 250 && green >= 250 && blue >= 250)
          ++paper;
      }
    EXPECT_GT(tint, 100u);
    EXPECT_GT(dark, 10u);
    EXPECT_EQ(paper, 0u);  // no paper left untinted inside the bar
    EXPECT_EQ(shown.at(2, 2), (std::array<int, 3>{255, 255, 255}));
  }
}

TEST(TransposedEngraving, LineWeightsAreTheMediansOfTheDrawing) {
  for (const char* tool : {"lilypond", "mutool"}) ASSERT_TRUE(test_support::require_tool(tool));
  const Read written = read(engraved(""));
  const st::PagePrint print = st::page_print_of(written.pdf, 0);
  auto r = test_support::run_tool({"mutool", "trace", engraving("").prefix.string() + ".pdf"});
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
