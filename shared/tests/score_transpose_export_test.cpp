// The transposed export files of a score engraved by LilyPond, against LilyPond's own engraving
// and MIDI of the same music under \transpose: the chosen pages come out as a PDF that qpdf
// passes, carrying their transposed readings; our reader, reading the redrawn ink of that PDF,
// finds bar by bar the keys, staff steps and chord names it finds in LilyPond's transposed
// engraving; the transposed MusicXML passes the schema and plays LilyPond's pitches.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/musicxml/session.hpp"
#include "score_reader/src/pdf/carried.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/staff_marks/harmony.hpp"
#include "score_reader/src/staff_marks/transposition.hpp"
#include "shared/src/score_transpose/file.hpp"
#include "shared/src/score_transpose/fixed.hpp"
#include "shared/src/score_transpose/page.hpp"
#include "tests/support/lilypond_cache.hpp"
#include "tests/support/mido_notes.hpp"
#include "tests/support/run_tool.hpp"

namespace {

namespace st = shared::score_transpose;
namespace nt = score_reader::notation;
namespace tr = score_reader::transposition;
namespace fs = std::filesystem;

// The fixed score of pages the test holds (shared as the reading's pages are).
st::FixedScore fixed_of(const std::vector<nt::PageNotation>& pages,
                        const std::vector<shared::score_patch::ScorePatch>& patches,
                        const std::vector<score_reader::musicxml::BarKey>& confirmed) {
  return st::fixed_score(std::make_shared<const std::vector<nt::PageNotation>>(pages), patches, confirmed);
}


// Four pages: G major with a key change to E major within the first page's second line (the
// move to six sharps squeezes the new key), 3/4 with a courtesy key for F major at the end of a
// line, chord names with sevenths and a slash chord, a triplet, and a bar longer than its meter
// that the reader refuses, so that it stays as printed and tinted.
constexpr const char* kMusic = R"(
music = \relative c'' {
  \clef treble \key g \major \time 4/4
  g4 a b c | d2 d | \break
  b4 a g fis | \key e \major e4 fis gis a | b1 | \pageBreak
  \time 3/4 \key g \major g4 a b | c2. | \tuplet 3/2 { d4 c b } a4 | \break
  g2. | \cadenzaOn c4 d e f g \cadenzaOff \bar "|" \key f \major \break
  f,4 g a | \pageBreak
  bes2. | c4 d e | f2. | \break
  e4 d c | \pageBreak
  \key d \major d4 e fis | a2. | \break
  g4 fis e | d2. \bar "|."
}
harmonies = \chordmode {
  g1:7 d1/fis | e1:m7 e1 e1 |
  g2. c2. d2.:7 g2. s2. s2 f2. |
  bes2. c2.:7 f2. c2./e |
  d2. a2.:7 g2./b d2. |
}
)";

fs::path scratch() {
  auto dir = fs::temp_directory_path() / ("tessaline-transposed-export-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

std::vector<uint8_t> bytes_of(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The music as written (`into` empty) or under \transpose c `into`, with its MIDI.
test_support::LilyPondSource music_source(const std::string& into) {
  const std::string moved = into.empty() ? "" : "\\transpose c " + into + " ";
  std::ostringstream ly;
  ly << "\\version \"2.24.0\"\n\\header { tagline = ##f }\n"
     << "\\paper { indent = 0 ragged-right = ##t ragged-last-bottom = ##t }\n" << kMusic
     << "\\score { " << moved << "<< \\new ChordNames \\harmonies \\new Staff \\music >> \\layout { } }\n"
     << "\\score { " << moved << "\\new Staff \\music \\midi { } }\n";
  return {into.empty() ? "written" : "moved", ly.str()};
}

// One line for the MusicXML: G major, then E major.
test_support::LilyPondSource line_source(const std::string& into) {
  const std::string moved = into.empty() ? "" : "\\transpose c " + into + " ";
  std::ostringstream ly;
  ly << "\\version \"2.24.0\"\n\\header { tagline = ##f }\n\\paper { indent = 0 ragged-right = ##t }\n"
     << "line = \\relative c'' { \\clef treble \\key g \\major \\time 4/4 g4 a b c | d2 b | e,4 fis g a | "
     << "\\key e \\major gis2 b | e1 \\bar \"|.\" }\n"
     << "\\score { " << moved << "\\new Staff \\line \\layout { } \\midi { } }\n";
  return {into.empty() ? "line" : "line-moved", ly.str()};
}

// The engravings of `sources` (one run of LilyPond for those not made yet): each one's path
// without its extension.
std::vector<fs::path> engrave(const std::vector<test_support::LilyPondSource>& sources) {
  std::vector<fs::path> out;
  for (const auto& e : test_support::engraved_all(sources)) {
    EXPECT_EQ(e.run.status, 0) << e.run.err;
    out.push_back(e.prefix);
  }
  return out;
}

std::vector<nt::PageNotation> read_all(const std::vector<uint8_t>& bytes) {
  auto pdf = score_reader::pdf::ScorePdf::load(bytes);
  EXPECT_TRUE(pdf) << pdf.error();
  if (!pdf) return {};
  return score_reader::page_reading::read_pages(pdf->page_count(), [&](std::size_t i) { return pdf->page(i); });
}

std::optional<int8_t> written_key(const nt::Measure& m) {
  const nt::MeasureMusic* r = nt::reading_of(m.music);
  if (!r || !r->written.key) return std::nullopt;
  if (auto k = tr::KeySignature::from_alters(*r->written.key)) return k->fifths;
  return std::nullopt;
}

struct Files {
  std::vector<uint8_t> written, moved;
  std::vector<nt::PageNotation> written_pages, moved_pages;
  fs::path moved_midi;
};

const Files& files() {
  static const Files f = [] {
    Files f;
    const auto both = engrave({music_source(""), music_source("d")});
    const fs::path &w = both[0], &m = both[1];
    f.written = bytes_of(w.string() + ".pdf");
    f.moved = bytes_of(m.string() + ".pdf");
    f.written_pages = read_all(f.written);
    f.moved_pages = read_all(f.moved);
    f.moved_midi = m.string() + ".midi";
    return f;
  }();
  return f;
}

fs::path written_out(const std::string& name, const std::vector<uint8_t>& bytes) {
  const fs::path p = scratch() / name;
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return p;
}

TEST(TransposedExport, PagesTwoAndFourReadInTheNewKeyBarByBar) {
  for (const char* tool : {"lilypond", "qpdf", "pdftoppm"}) ASSERT_TRUE(test_support::require_tool(tool));
  const Files& f = files();
  ASSERT_EQ(f.written_pages.size(), 4u);
  ASSERT_EQ(f.moved_pages.size(), 4u);
  const st::FixedScore fixed = fixed_of(f.written_pages, {}, {});
  const st::PageSelection chosen{std::set<std::size_t>{1, 3}};
  auto exported = st::exported_pages(f.written, fixed, false, 2, chosen);
  ASSERT_TRUE(exported) << exported.error();
  const fs::path out = written_out("pages-2-4.pdf", *exported);

  // The file: clean, two pages, the reading under the catalog's key.
  auto check = test_support::run_tool({"qpdf", "--check", out.string()});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  auto npages = test_support::run_tool({"qpdf", "--show-npages", out.string()});
  EXPECT_EQ(npages.out, "2\n");
  auto json = test_support::run_tool({"qpdf", "--json", out.string()});
  EXPECT_NE(json.out.find("\"/TessalineReading\": \""), std::string::npos);

  // The carried readings are the two pages' transposed readings, in order.
  auto loaded = score_reader::pdf::ScorePdf::load(*exported);
  ASSERT_TRUE(loaded);
  const auto carried = score_reader::pdf::embedded_reading(*loaded);
  ASSERT_TRUE(carried);
  auto drawn = st::drawn_pdf(f.written, fixed, false, 2, chosen);
  ASSERT_TRUE(drawn);
  const auto readings = st::drawn_reading_pages(fixed, drawn->pages, false, 2, chosen);
  ASSERT_EQ(carried->size(), 2u);
  EXPECT_EQ((*carried)[0].measures, readings[1].measures);
  EXPECT_EQ((*carried)[1].measures, readings[3].measures);

  // Our reader, reading the drawn ink (the carried reading set aside), against LilyPond's
  // transposed engraving: keys, steps and chord names, bar by bar.
  const auto ours = read_all(*exported);
  ASSERT_EQ(ours.size(), 2u);
  // The triplet's "3" under its sloped bracket is read as the tuplet, not as a fingering.
  EXPECT_TRUE(f.written_pages[1].fingerings.fingerings.empty());
  std::size_t compared = 0, chords = 0, triplets = 0;
  for (std::size_t k = 0; k < 2; ++k) {
    const std::size_t at = k == 0 ? 1 : 3;
    const nt::PageNotation& theirs = f.moved_pages[at];
    const nt::PageNotation& mine = ours[k];
    const auto& moved_bars = drawn->pages[at].moved_bars;
    const auto& printed = f.written_pages[at];
    // Bars are matched by staff and place on it: our page keeps the written layout, LilyPond's
    // spaces its own.
    auto place = [](const nt::PageNotation& p, std::size_t j) {
      std::size_t n = 0;
      for (std::size_t i = 0; i < j; ++i) n += p.measures[i].staff == p.measures[j].staff;
      return std::pair<uint64_t, std::size_t>(p.measures[j].staff, n);
    };
    auto find = [&](const nt::PageNotation& p, std::pair<uint64_t, std::size_t> where) -> std::optional<std::size_t> {
      for (std::size_t i = 0; i < p.measures.size(); ++i)
        if (place(p, i) == where) return i;
      return std::nullopt;
    };
    for (std::size_t j : moved_bars) {
      const auto where = place(printed, j);
      const auto t = find(theirs, where), m = find(mine, where);
      EXPECT_TRUE(t && m) << "page " << k << " bar " << j;
      if (!t || !m) continue;
      const auto* want = nt::reading_of(theirs.measures[*t].music);
      const auto* got = nt::reading_of(mine.measures[*m].music);
      EXPECT_TRUE(want) << "page " << k << " bar " << j;
      if (!want) continue;
      ASSERT_TRUE(got) << "page " << k << " bar " << j;
      ++compared;
      EXPECT_EQ(written_key(mine.measures[*m]), written_key(theirs.measures[*t])) << "page " << k << " bar " << j;
      EXPECT_EQ(got->written.steps, want->written.steps) << "page " << k << " bar " << j;
      std::vector<std::array<uint32_t, 5>> a, b;
      for (const auto& n : got->notes) a.push_back({n.midi, n.onset.num, n.onset.den, n.dur.num, n.dur.den});
      for (const auto& n : want->notes) b.push_back({n.midi, n.onset.num, n.onset.den, n.dur.num, n.dur.den});
      EXPECT_EQ(a, b) << "page " << k << " bar " << j;
      // Three in the time of two quarters: the "3" still read on its redrawn bar.
      if (std::count_if(got->notes.begin(), got->notes.end(), [](const nt::NoteEvent& n) {
            return n.dur == score_reader::Frac::make(1, 6);
          }) == 3)
        ++triplets;
      std::vector<std::string> cm, ct;
      for (const auto& c : mine.chords)
        if (c.note && c.note->measure == *m) cm.push_back(score_reader::harmony::name(c.chord));
      for (const auto& c : theirs.chords)
        if (c.note && c.note->measure == *t) ct.push_back(score_reader::harmony::name(c.chord));
      // The ink draws a chord name's sharps and flats as outlines, not as characters of a font,
      // and the reader takes a chord's signs from the font's: a name may read without them.
      ASSERT_EQ(cm.size(), ct.size()) << "page " << k << " bar " << j;
      for (std::size_t i = 0; i < cm.size(); ++i) {
        std::string bare = ct[i];
        std::erase_if(bare, [](char c) { return c == '#' || c == 'b'; });
        EXPECT_TRUE(cm[i] == ct[i] || cm[i] == bare) << "page " << k << " bar " << j << ": " << cm[i] << " for " << ct[i];
      }
      chords += ct.size();
    }
    // No fingering of the printed key is left to read, and none is read on LilyPond's page.
    EXPECT_TRUE(mine.fingerings.fingerings.empty()) << "page " << k;
    EXPECT_EQ(mine.fingerings.fingerings.size(), theirs.fingerings.fingerings.size()) << "page " << k;
  }
  // Every bar the pages move is compared: five on page 2 (the triplet's and its last line's F
  // major bar among them), four on page 4; every chord name over them.
  EXPECT_EQ(compared, 9u);
  EXPECT_EQ(triplets, 1u);
  EXPECT_EQ(chords, 9u);

  // Each page renders; the refused bar of page 2 shows the tint, multiplied over the print.
  auto render = test_support::run_tool({"pdftoppm", "-r", "50", "-png", out.string(), (scratch() / "shown").string()});
  EXPECT_EQ(render.status, 0) << render.err;
  EXPECT_TRUE(fs::exists(scratch() / "shown-1.png"));
  EXPECT_TRUE(fs::exists(scratch() / "shown-2.png"));
  EXPECT_FALSE(drawn->pages[1].tints.empty());
}

// Page 2's last line, F major after the courtesy key that ends the line above, one bar shorter
// than the page's long lines: exported with page 4 down a fourth (G major to D major), it is drawn
// in C major and reads back from its ink as LilyPond's engraving under the same \transpose reads,
// its pitches those of LilyPond's MIDI, its chord name the new one.
TEST(TransposedExport, PageTwosShortLastLineMovesIntoCMajor) {
  for (const char* tool : {"lilypond", "qpdf", "/usr/bin/python3"}) ASSERT_TRUE(test_support::require_tool(tool));
  const Files& f = files();
  const fs::path down = engrave({music_source("g,")})[0];
  const auto lily = read_all(bytes_of(down.string() + ".pdf"));
  ASSERT_EQ(lily.size(), 4u);
  const st::FixedScore fixed = fixed_of(f.written_pages, {}, {});
  auto exported = st::exported_pages(f.written, fixed, false, -5, st::PageSelection{std::set<std::size_t>{1, 3}});
  ASSERT_TRUE(exported) << exported.error();
  auto check = test_support::run_tool({"qpdf", "--check", written_out("down-2-4.pdf", *exported).string()});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  const auto ours = read_all(*exported);
  ASSERT_EQ(ours.size(), 2u);

  // The line is the page's third staff, its one bar the page's last.
  const nt::PageNotation& printed = f.written_pages[1];
  ASSERT_EQ(printed.staves.size(), 3u);
  ASSERT_EQ(ours[0].staves.size(), 3u);
  ASSERT_EQ(lily[1].staves.size(), 3u);
  const nt::Measure &was = printed.measures.back(), &now = ours[0].measures.back(), &theirs = lily[1].measures.back();
  EXPECT_EQ(was.staff, 2u);
  EXPECT_EQ(now.staff, 2u);
  EXPECT_EQ(written_key(was), std::optional<int8_t>(-1));
  EXPECT_EQ(written_key(now), std::optional<int8_t>(0));
  EXPECT_EQ(written_key(theirs), std::optional<int8_t>(0));
  const auto *got = nt::reading_of(now.music), *want = nt::reading_of(theirs.music);
  ASSERT_TRUE(got && want);
  EXPECT_EQ(got->written.steps, want->written.steps);
  std::vector<int> read, engraved;
  for (const auto& n : got->notes) read.push_back(n.midi);
  for (const auto& n : want->notes) engraved.push_back(n.midi);
  EXPECT_EQ(read, engraved);

  // LilyPond plays the line after five bars of four quarters, four of three and the cadenza's
  // five: its notes start at quarters 37, 38 and 39.
  const auto midi = test_support::mido_note_ons(down.string() + ".midi");
  ASSERT_EQ(midi.run.status, 0) << midi.run.err;
  std::vector<int> heard;
  for (const auto& n : midi.notes)
    if (n.quarter >= 37 && n.quarter < 40) heard.push_back(n.pitch);
  EXPECT_EQ(read, heard);
  EXPECT_EQ(read, (std::vector<int>{60, 62, 64}));

  // The courtesy key after the line above's last bar line, printed as the natural and flat that
  // leave G major for F, is drawn as the two naturals that leave D major for C, as LilyPond does.
  auto drawn = st::drawn_pdf(f.written, fixed, false, -5, st::PageSelection{std::set<std::size_t>{1, 3}});
  ASSERT_TRUE(drawn);
  const nt::Measure& above = printed.measures[printed.measures.size() - 2];
  ASSERT_EQ(above.staff, 1u);
  std::vector<uint32_t> courtesy;
  for (const auto& g : drawn->pages[1].glyphs)
    if (g.x > above.x1 && g.x < printed.staves[1].x1 && g.y > printed.staves[1].top - 0.01f &&
        g.y < printed.staves[1].bottom + 0.01f)
      courtesy.push_back(g.code);
  EXPECT_EQ(courtesy, (std::vector<uint32_t>{0xE261, 0xE261}));

  // Its chord name, F printed, reads C from the ink, as from LilyPond's.
  auto chords_on = [](const nt::PageNotation& p) {
    std::vector<std::string> out;
    for (const auto& c : p.chords)
      if (c.note && c.note->measure + 1 == p.measures.size()) out.push_back(score_reader::harmony::name(c.chord));
    return out;
  };
  EXPECT_EQ(chords_on(printed), std::vector<std::string>{"F"});
  EXPECT_EQ(chords_on(ours[0]), std::vector<std::string>{"C"});
  EXPECT_EQ(chords_on(lily[1]), std::vector<std::string>{"C"});
}

// A bar the user fixed moves with the rest: its first head raised a semitone by a stored patch,
// the fixed score plays and writes it so, and the transposed page draws it in the new key with the
// sharp the fixed pitch needs there.
TEST(TransposedExport, ABarTheUserFixedMovesWithTheRest) {
  const Files& f = files();
  const nt::PageNotation& page = f.written_pages[0];
  std::size_t j = 0;
  while (j < page.measures.size() && !nt::reading_of(page.measures[j].music)) ++j;
  ASSERT_LT(j, page.measures.size());
  const nt::MeasureMusic& music = *nt::reading_of(page.measures[j].music);
  const nt::Staff& staff = page.staves[page.measures[j].staff];
  const float s = (staff.bottom - staff.top) / 4;
  shared::score_patch::ScorePatch raise;
  raise.patch_id = "raise";
  raise.page_index = 0;
  raise.operation = shared::score_patch::ReplaceNotehead{};
  raise.glyph_type = shared::score_patch::NoteHeadBlack{};
  raise.pitch_offset_semitones = 1;
  raise.staff_space = s;
  raise.staff_top = staff.top;
  raise.head_center = std::array<float, 2>{music.heads[0].first, music.heads[0].second};
  // Redrawn where it stands, as the fixer writes a head raised in place (a glyph drawn at another
  // height would move the head there).
  raise.glyph_origin = *raise.head_center;
  const st::FixedScore fixed = fixed_of(f.written_pages, {raise}, {});
  ASSERT_EQ(fixed.fixes[0].fixed_measures, std::vector<std::size_t>{j});
  const auto& fixed_music = *nt::reading_of((*fixed.pages)[0].measures[j].music);
  EXPECT_EQ(fixed_music.notes[0].midi, music.notes[0].midi + 1);

  auto loaded = score_reader::pdf::ScorePdf::load(f.written);
  ASSERT_TRUE(loaded);
  const st::TransposedPage drawn =
      st::transpose_page_with((*fixed.pages)[0], st::page_print_of(*loaded, 0), false, 2, fixed.fixes[0]);
  EXPECT_NE(std::find(drawn.moved_bars.begin(), drawn.moved_bars.end(), j), drawn.moved_bars.end());
  // G raised to G sharp, up a tone: A sharp in A major, a sharp before the head.
  const auto head = std::find_if(drawn.drawn_notes.begin(), drawn.drawn_notes.end(), [&](const st::DrawnNote& n) {
    return std::fabs(n.printed_x - music.heads[0].first) < 1e-4f;
  });
  ASSERT_NE(head, drawn.drawn_notes.end());
  const bool sharp = std::any_of(drawn.glyphs.begin(), drawn.glyphs.end(), [&](const st::PlacedGlyph& g) {
    return g.code == 0xE262 && std::fabs(g.y - head->new_y) < 0.25f * s && g.x < head->printed_x &&
           head->printed_x - g.x < 3 * s;
  });
  EXPECT_TRUE(sharp);
  const auto moved = st::transposed_reading_pages(*fixed.pages, false, 2, {});
  EXPECT_EQ(nt::reading_of(moved[0].measures[j].music)->notes[0].midi, music.notes[0].midi + 3);

  // The MusicXML export applies the fix itself, from the reading as read and the patch: its file
  // is the fixed score's moved pages written out, and not the unfixed reading's.
  score_reader::musicxml::ScoreFingerprint print;
  print.hash = "0";
  print.page_count = static_cast<std::uint32_t>(f.written_pages.size());
  const auto as_read = std::make_shared<const std::vector<nt::PageNotation>>(f.written_pages);
  const auto xml_of = [](const std::variant<score_reader::musicxml::TransposedExport, std::string>& made) {
    EXPECT_TRUE(std::holds_alternative<score_reader::musicxml::TransposedExport>(made)) << std::get<std::string>(made);
    return std::holds_alternative<score_reader::musicxml::TransposedExport>(made)
               ? std::get<score_reader::musicxml::TransposedExport>(made).bytes
               : std::string();
  };
  const auto kXml = score_reader::musicxml::ExportFormat::MusicXml;
  const std::string fixed_file =
      xml_of(st::transposed_export_pages(as_read, print, {raise}, {}, false, 2, {}, kXml, "Etude"));
  EXPECT_EQ(fixed_file, xml_of(score_reader::musicxml::transposed_export_pages(moved, print, std::nullopt, kXml, "Etude")));
  EXPECT_NE(fixed_file, xml_of(st::transposed_export_pages(as_read, print, {}, {}, false, 2, {}, kXml, "Etude")));
}

// A bar the reader refused and the user confirmed as read ("Whole bar looks correct") moves with
// the rest: the cadenza of page 2, longer than its meter, with its notes placed by eye.
TEST(TransposedExport, ABarTheUserConfirmedMovesWithTheRest) {
  const Files& f = files();
  const nt::PageNotation& page = f.written_pages[1];
  std::vector<score_reader::musicxml::BarKey> confirmed;
  std::vector<std::size_t> refused;
  for (std::size_t j = 0; j < page.measures.size(); ++j) {
    const nt::Measure& m = page.measures[j];
    if (nt::reading_of(m.music)) continue;
    if (nt::is_refusal(m.music, nt::Unplayable::Empty)) continue;
    refused.push_back(j);
    confirmed.push_back({1, static_cast<std::size_t>(m.staff), m.x0});
  }
  ASSERT_EQ(refused.size(), 1u);
  const st::FixedScore fixed = fixed_of(f.written_pages, {}, confirmed);
  EXPECT_EQ(fixed.fixes[1].fixed_measures, refused);
  auto loaded = score_reader::pdf::ScorePdf::load(f.written);
  ASSERT_TRUE(loaded);
  const st::TransposedPage drawn =
      st::transpose_page_with((*fixed.pages)[1], st::page_print_of(*loaded, 1), false, 2, fixed.fixes[1]);
  for (std::size_t j : refused)
    EXPECT_NE(std::find(drawn.moved_bars.begin(), drawn.moved_bars.end(), j), drawn.moved_bars.end()) << "bar " << j;
  EXPECT_TRUE(drawn.tints.empty());
  // Written from what the reader made of them, in the key of the bars around them, and moved.
  const auto moved = st::transposed_reading_pages(*fixed.pages, false, 2, {});
  for (std::size_t j : refused) {
    const auto* was = nt::reading_of((*fixed.pages)[1].measures[j].music);
    const auto* now = nt::reading_of(moved[1].measures[j].music);
    ASSERT_TRUE(was && now) << "bar " << j;
    EXPECT_EQ(written_key((*fixed.pages)[1].measures[j]), std::optional<int8_t>(1)) << "bar " << j;
    EXPECT_EQ(written_key(moved[1].measures[j]), std::optional<int8_t>(3)) << "bar " << j;
    ASSERT_EQ(now->notes.size(), was->notes.size());
    ASSERT_FALSE(now->notes.empty());
    for (std::size_t i = 0; i < now->notes.size(); ++i) EXPECT_EQ(now->notes[i].midi, was->notes[i].midi + 2);
  }
}

TEST(TransposedExport, ConcertPitchAndErrors) {
  ASSERT_TRUE(test_support::require_tool("qpdf"));
  const Files& f = files();
  const st::FixedScore fixed = fixed_of(f.written_pages, {}, {});
  auto whole = st::exported_pages(f.written, fixed, false, 0, {});
  ASSERT_FALSE(whole);
  EXPECT_EQ(whole.error(), "At concert pitch the score is the print itself.");
  // A page set at concert pitch: just those pages, as printed, with no reading.
  auto kept = st::exported_pages(f.written, fixed, false, 0, st::PageSelection{std::set<std::size_t>{2}});
  ASSERT_TRUE(kept) << kept.error();
  auto loaded = score_reader::pdf::ScorePdf::load(*kept);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->page_count(), 1u);
  EXPECT_FALSE(score_reader::pdf::embedded_reading(*loaded));
  const std::vector<uint8_t> junk = {'n', 'o', 't'};
  auto bad = st::exported_pages(junk, fixed, false, 2, {});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().rfind("Could not read the PDF: ", 0), 0u);
}

// An exported transposed file transposed again: the second ink's fonts take names of their own,
// so the glyphs of the first stay as they were drawn, and the file stays clean.
TEST(TransposedExport, ATransposedFileTransposedAgainKeepsItsFirstInk) {
  for (const char* tool : {"qpdf", "pdftoppm"}) ASSERT_TRUE(test_support::require_tool(tool));
  const Files& f = files();
  const st::FixedScore fixed = fixed_of(f.written_pages, {}, {});
  auto once = st::exported_pages(f.written, fixed, false, 2, st::PageSelection{std::set<std::size_t>{0}});
  ASSERT_TRUE(once) << once.error();
  const auto again_pages = read_all(*once);
  ASSERT_EQ(again_pages.size(), 1u);
  // Nothing moves the second time (concert pitch is not an export), so a page drawn with nothing
  // but the old ink must render exactly as the first file; draw a second interval instead and
  // compare the bars the second pass left alone.
  const st::FixedScore second = fixed_of(again_pages, {}, {});
  auto twice = st::exported_pages(*once, second, false, -2, {});
  ASSERT_TRUE(twice) << twice.error();
  const fs::path a = written_out("once.pdf", *once), b = written_out("twice.pdf", *twice);
  auto check = test_support::run_tool({"qpdf", "--check", b.string()});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  auto json = test_support::run_tool({"qpdf", "--json", "--json-key=pages", b.string()});
  auto objects = test_support::run_tool({"qpdf", "--json", b.string()});
  EXPECT_NE(objects.out.find("/ZorvBravura"), std::string::npos);
  EXPECT_NE(objects.out.find("/ZorvBravura1"), std::string::npos);
  // Back down a tone the page reads as LilyPond's written page did.
  const auto back = read_all(*twice);
  ASSERT_EQ(back.size(), 1u);
  std::size_t same = 0;
  for (std::size_t j = 0; j < back[0].measures.size() && j < f.written_pages[0].measures.size(); ++j) {
    const auto* got = nt::reading_of(back[0].measures[j].music);
    const auto* want = nt::reading_of(f.written_pages[0].measures[j].music);
    if (!got || !want) continue;
    EXPECT_EQ(got->written.steps, want->written.steps) << "bar " << j;
    ++same;
  }
  EXPECT_GE(same, 4u);
}

// The transposed reading as MusicXML: valid against the MusicXML 4.0 schema, in D (two sharps),
// its notes LilyPond's transposed MIDI in order.
TEST(TransposedExport, MusicXmlValidatesAndPlaysLilyPondsPitches) {
  for (const char* tool : {"lilypond", "xmllint", "/usr/bin/python3"}) ASSERT_TRUE(test_support::require_tool(tool));
  const auto both = engrave({line_source(""), line_source("d")});
  const fs::path &w = both[0], &m = both[1];
  const auto written = read_all(bytes_of(w.string() + ".pdf"));
  ASSERT_EQ(written.size(), 1u);
  const st::FixedScore fixed = fixed_of(written, {}, {});
  auto moved = st::transposed_reading_pages(*fixed.pages, false, 2, {});
  score_reader::musicxml::ScoreFingerprint print;
  print.hash = "0";
  print.page_count = 1;
  auto made = score_reader::musicxml::transposed_export_pages(moved, print, std::nullopt,
                                                              score_reader::musicxml::ExportFormat::MusicXml, "Etude");
  ASSERT_TRUE(std::holds_alternative<score_reader::musicxml::TransposedExport>(made)) << std::get<std::string>(made);
  const std::string xml = std::get<score_reader::musicxml::TransposedExport>(made).bytes;
  const fs::path path = written_out("moved.musicxml", std::vector<uint8_t>(xml.begin(), xml.end()));
  const fs::path schemas = fs::path(TESSALINE_SOURCE_DIR) / "score_reader" / "tests" / "schemas" / "musicxml-4.0";
  test_support::ToolOptions o;
  o.env.push_back("XML_CATALOG_FILES=" + (schemas / "catalog.xml").string());
  auto lint = test_support::run_tool(
      {"xmllint", "--nonet", "--noout", "--schema", (schemas / "musicxml.xsd").string(), path.string()}, o);
  EXPECT_EQ(lint.status, 0) << lint.err;
  EXPECT_NE(xml.find("<fifths>3</fifths>"), std::string::npos);  // G major up a tone: A major
  EXPECT_NE(xml.find("<fifths>6</fifths>"), std::string::npos);  // E major up a tone: F sharp major
  EXPECT_EQ(xml.find("<fifths>1</fifths>"), std::string::npos);

  // The pitches, in order, against LilyPond's MIDI read by mido.
  std::vector<int> ours;
  const std::regex pitch("<pitch><step>([A-G])</step>(?:<alter>(-?[0-9]+)</alter>)?<octave>([0-9])</octave></pitch>");
  const int natural[] = {9, 11, 0, 2, 4, 5, 7};
  std::string flat = xml;
  flat.erase(std::remove_if(flat.begin(), flat.end(), [](char c) { return c == '\n' || c == ' '; }), flat.end());
  for (auto it = std::sregex_iterator(flat.begin(), flat.end(), pitch); it != std::sregex_iterator(); ++it) {
    const int step = natural[(*it)[1].str()[0] - 'A'];
    const int alter = (*it)[2].matched ? std::stoi((*it)[2].str()) : 0;
    ours.push_back(12 * (std::stoi((*it)[3].str()) + 1) + step + alter);
  }
  auto midi = test_support::run_tool({"/usr/bin/python3", "-c",
                                      "import sys, mido\n"
                                      "for t in mido.MidiFile(sys.argv[1]).tracks:\n"
                                      "  for m in t:\n"
                                      "    if m.type == 'note_on' and m.velocity > 0: print(m.note)\n",
                                      m.string() + ".midi"});
  ASSERT_EQ(midi.status, 0) << midi.err;
  std::vector<int> theirs;
  std::istringstream in(midi.out);
  for (int n; in >> n;) theirs.push_back(n);
  ASSERT_FALSE(theirs.empty());
  EXPECT_EQ(ours, theirs);
}

}  // namespace
