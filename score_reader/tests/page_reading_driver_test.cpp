// Whole documents read page by page: state carried over page turns, fixes for bars of earlier
// pages, stored readings, and ten pages held to their truth (the engraved fixtures are in
// page_reading_engraved_test.cpp).
#include <gtest/gtest.h>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "score_reader/src/notation/json.hpp"
#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/page_reading/system_staves.hpp"
#include "score_reader/src/pdf/carried.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/staff_reading/page_seam.hpp"
#include "tests/support/pdf_builder.hpp"

namespace {

using namespace score_reader;
using notation::Measure;
using notation::PageNotation;
using page_reading::Carry;

pdf::ScorePdf load(const std::vector<uint8_t>& bytes) {
  auto s = pdf::ScorePdf::load(bytes);
  EXPECT_TRUE(s.has_value());
  return std::move(*s);
}

std::vector<uint8_t> fixture(const std::string& name) { return test_pdf::read_file(test_pdf::fixture(name)); }

TEST(PageReadingDriver, APageWithoutStavesReadsEmptyAndLeavesTheCarry) {
  primitives::PagePrimitives prims;
  prims.page_size = {612, 792};
  auto scene = page::PageScene::build(prims);
  Carry carry;
  carry.default_meter = staff_reading::Meter{Frac::make(3, 4), false};
  carry.short_bar = Frac::make(1, 4);
  carry.meters.emplace_back("Flute", carry.default_meter);
  PageNotation p = page_reading::read_scene(scene, carry);
  EXPECT_EQ(p, PageNotation::empty(612, 792));
  EXPECT_EQ(p.slur_engraver, notation::SlurEngraver::Other);
  ASSERT_EQ(carry.meters.size(), 1u);
  EXPECT_EQ(carry.default_meter, (staff_reading::Meter{Frac::make(3, 4), false}));
  EXPECT_EQ(carry.short_bar, Frac::make(1, 4));
}

TEST(PageReadingDriver, FixesLandOnThePageTheirBarStandsOn) {
  Measure cut;
  cut.music = notation::refusal(notation::Unplayable::DoesNotFill);
  cut.partial = notation::MeasureMusic{};
  cut.culprit_x = 0.5f;
  cut.left_out.emplace_back(0.1f, 0.2f);
  cut.by_eye.push_back(notation::EyeNote{});
  cut.left_out_notes.push_back(notation::LeftOutNote{});
  cut.items.push_back(notation::ReadItem{});
  cut.expected = Frac::make(3, 4);
  std::vector<PageNotation> pages(3);
  for (auto& p : pages) p.measures.assign(6, cut);
  pages[1].measures.clear();  // a page without staves between them
  notation::MeasureMusic m;
  m.length = Frac::make(3, 8);
  m.notes.push_back(notation::NoteEvent{60, Frac{}, Frac::make(3, 8), 0});
  std::vector<page_reading::Fix> fixes{{0, 5, m}, {0, 6, m}, {4, 0, m}};
  page_reading::apply_fixes(pages, fixes);
  EXPECT_TRUE(fixes.empty());
  const Measure& got = pages[0].measures[5];
  ASSERT_NE(notation::reading_of(got.music), nullptr);
  EXPECT_EQ(*notation::reading_of(got.music), m);
  EXPECT_FALSE(got.partial);
  EXPECT_FALSE(got.culprit_x);
  EXPECT_TRUE(got.left_out.empty() && got.by_eye.empty() && got.left_out_notes.empty());
  EXPECT_EQ(got.items.size(), 1u) << "the bar's items stay";
  EXPECT_EQ(got.expected, Frac::make(3, 4));
  EXPECT_EQ(pages[2].measures[5], cut) << "not the last page read";
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(pages[0].measures[k], cut);
}

TEST(PageReadingDriver, BarsWithoutGlyphMetersTakeTheLengthMostRead) {
  auto bar = [](std::uint64_t staff, Frac length) {
    Measure m;
    m.staff = staff;
    notation::MeasureMusic r;
    r.length = length;
    r.notes.push_back(notation::NoteEvent{60, Frac{}, length, 0});
    m.music = notation::Ok{r};
    return m;
  };
  const Frac whole = Frac::make(1, 1), half = Frac::make(1, 2);
  std::vector<PageNotation> pages(3);
  pages[0].text_meter = true;  // every bar of it
  pages[0].measures = {bar(0, whole), bar(1, whole), bar(0, half)};
  pages[1].drawn_as_paths = {false, true};  // only staff 1's bars
  pages[1].measures = {bar(0, half), bar(1, whole), bar(1, half)};
  pages[2].measures = {bar(0, half)};  // none of its bars
  page_reading::settle_unmetered(pages);
  for (const auto& [page, m, expected, reads] :
       std::vector<std::tuple<std::size_t, std::size_t, std::optional<Frac>, bool>>{
           {0, 0, whole, true}, {0, 1, whole, true}, {0, 2, whole, false},
           {1, 0, std::nullopt, true}, {1, 1, whole, true}, {1, 2, whole, false}, {2, 0, std::nullopt, true}}) {
    const Measure& got = pages[page].measures[m];
    EXPECT_EQ(got.expected, expected) << page << " " << m;
    EXPECT_EQ(notation::reading_of(got.music) != nullptr, reads) << page << " " << m;
  }
  std::vector<PageNotation> plain(1);
  plain[0].measures = {bar(0, half), bar(0, whole)};
  const auto before = plain;
  page_reading::settle_unmetered(plain);
  EXPECT_EQ(plain, before) << "no page asks for it: the bars stay as read";
}

TEST(PageReadingDriver, AStoredReadingIsUsedOnlyWhenItChecksOut) {
  const auto bytes = fixture("lilypond-staff-bars.pdf");
  pdf::ScorePdf plain = load(bytes);
  auto read = page_reading::read_score(plain);
  ASSERT_EQ(read.size(), plain.page_count());
  ASSERT_FALSE(read[0].measures.empty());

  // A stored reading that differs from what the pages read is returned as it is.
  std::vector<PageNotation> stored(plain.page_count(), PageNotation::empty(100, 200));
  auto with = pdf::carry_reading(bytes, stored);
  ASSERT_TRUE(with.has_value()) << with.error();
  EXPECT_EQ(page_reading::read_score(load(*with)), stored);

  // One whose indexes do not point into its page is not: the pages are read.
  std::vector<PageNotation> bad = stored;
  bad[0].ottavas.push_back(notation::OttavaSpan{3, 0.1f, 0.2f, 1});
  QPDF q;
  q.setSuppressWarnings(true);
  q.processMemoryFile("t.pdf", reinterpret_cast<const char*>(with->data()), with->size());
  std::string text =
      "{\"version\":1,\"print\":\"" + pdf::pages_print(q) + "\",\"pages\":" + notation::to_json(bad) + "}";
  q.getRoot()
      .getKey("/TessalineReading")
      .replaceStreamData(text, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  QPDFWriter w(q);
  w.setOutputMemory();
  w.write();
  auto buffer = w.getBufferSharedPointer();
  std::vector<uint8_t> edited(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize());
  EXPECT_EQ(page_reading::read_score(load(edited)), read);
}

// Bar -> sorted (pitch, onset, duration) of a truth file ("bar pitch onset duration" lines).
using Note = std::tuple<int, Frac, Frac>;
Frac parse(const std::string& s) {
  auto slash = s.find('/');
  if (slash == std::string::npos) return Frac::make(uint32_t(std::stoul(s)), 1);
  return Frac::make(uint32_t(std::stoul(s.substr(0, slash))), uint32_t(std::stoul(s.substr(slash + 1))));
}
bool note_less(const Note& a, const Note& b) {
  if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
  if (!(std::get<1>(a) == std::get<1>(b))) return Frac::compare(std::get<1>(a), std::get<1>(b)) < 0;
  return Frac::compare(std::get<2>(a), std::get<2>(b)) < 0;
}
std::vector<std::vector<Note>> truth(const std::string& name) {
  std::ifstream in(test_pdf::fixture(name));
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::vector<Note>> bars;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::size_t bar;
    int pitch;
    std::string on, dur;
    if (!(ls >> bar >> pitch >> on >> dur)) continue;
    if (bars.size() <= bar) bars.resize(bar + 1);
    bars[bar].emplace_back(pitch, parse(on), parse(dur));
  }
  for (auto& v : bars) std::sort(v.begin(), v.end(), note_less);
  return bars;
}

// A sharp tied over two line breaks (through a line of one bar) and a flat tied over a page turn,
// their accidentals not printed again after the break: the notes the ties reach sound the
// tied-out pitches, and so meet them.
TEST(PageReadingDriver, APitchTiedOverALineBreakOrAPageTurnHoldsItsAccidental) {
  auto pages = page_reading::read_score(load(fixture("lilypond-tie-carried-over-lines.pdf")));
  ASSERT_EQ(pages.size(), 2u);
  std::vector<std::vector<int>> pitches;
  std::vector<std::vector<int>> tied_in, tied_out;
  for (const auto& p : pages)
    for (const Measure& m : p.measures) {
      pitches.emplace_back();
      tied_in.emplace_back();
      tied_out.emplace_back();
      const auto* r = notation::reading_of(m.music);
      ASSERT_TRUE(r) << "bar " << pitches.size();
      for (const auto& n : r->notes) pitches.back().push_back(n.midi);
      for (const auto& n : r->tied) tied_in.back().push_back(n.midi);
      for (const auto& n : r->tied_out) tied_out.back().push_back(n.midi);
    }
  const std::vector<std::vector<int>> want = {{72, 74, 76, 78}, {78}, {78, 79, 81, 82}, {82, 81, 79, 76}, {72}};
  EXPECT_EQ(pitches, want);
  EXPECT_EQ(tied_out, (std::vector<std::vector<int>>{{78}, {78}, {82}, {}, {}}));
  EXPECT_EQ(tied_in, (std::vector<std::vector<int>>{{}, {78}, {78}, {82}, {}}));
}

TEST(PageReadingDriver, TenPagesReadWholeCarryTheirStavesOverEveryTurn) {
  pdf::ScorePdf score = load(fixture("lilypond-ten-pages.pdf"));
  auto pages = page_reading::read_score(score);
  ASSERT_EQ(pages.size(), 10u);
  // The upper staff of each system continues the treble part, the lower the bass part.
  std::vector<std::vector<Note>> parts[2];
  for (const auto& p : pages) {
    ASSERT_EQ(p.staves.size() % 2, 0u);
    EXPECT_EQ(p.slur_engraver, notation::SlurEngraver::LilyPond);
    for (const Measure& m : p.measures) {
      std::vector<Note> got;
      if (const auto* r = notation::reading_of(m.music))
        for (const auto& n : r->notes) got.emplace_back(n.midi, n.onset, n.dur);
      std::sort(got.begin(), got.end(), note_less);
      parts[m.staff % 2].push_back(got);
    }
  }
  auto treble = truth("lilypond-ten-pages-treble.truth"), bass = truth("lilypond-ten-pages-bass.truth");
  EXPECT_EQ(parts[0], treble);
  EXPECT_EQ(parts[1], bass);
}

}  // namespace

namespace {

// The engraver's habits come from the page: capella glyphs anywhere, the font of the first note
// head (a Finale font, Opus or Helsinki) and a producer naming Dorico. An engraved LilyPond page
// has none of them; a note head in another font put before its own, a capella glyph or another
// producer gives each its switch, and the page still reads.
TEST(PageReadingDriver, EngraverFlagsComeFromTheFirstHeadsFontTheGlyphsAndTheProducer) {
  const auto engraved = load(test_pdf::read_file(std::string(TESSALINE_SOURCE_DIR) +
                                                 "/score_reader/tests/corpus/lilypond-two-staves.pdf"));
  struct Case {
    const char* what;
    std::optional<std::string> first_head_font;  // a black head in this font before the page's own
    std::optional<std::string> other_glyph_font;  // one more glyph, in this font, after them
    std::string producer;
    bool capella, finale, opus, dorico;
  };
  const std::vector<Case> cases = {
      {"as engraved", std::nullopt, std::nullopt, "", false, false, false, false},
      {"a Finale font's head first", "Finale Maestro", std::nullopt, "", false, true, false, false},
      {"an Opus head first", "OpusStd", std::nullopt, "", false, false, true, false},
      {"a Helsinki head first", "HelsinkiStd", std::nullopt, "", false, false, true, false},
      {"MuseJazz is no Finale font", "MuseJazz", std::nullopt, "", false, false, false, false},
      {"a capella glyph anywhere", std::nullopt, "capella3", "", true, false, false, false},
      {"made by Dorico", std::nullopt, std::nullopt, "Dorico 5.1.10", false, false, false, true},
  };
  for (const Case& c : cases) {
    primitives::PagePrimitives prims = engraved.page(0);
    if (!c.producer.empty()) prims.producer = c.producer;
    if (c.first_head_font) {
      primitives::MusicGlyph head = prims.glyphs.front();
      head.font = *c.first_head_font;
      head.unicode = 0xE0A4;  // the SMuFL black note head; the layouts of Opus and Maestro put one at 0xCF
      head.code = 0xCF;
      head.name.reset();
      head.x = head.y = 0.01f;  // far from every staff
      prims.glyphs.insert(prims.glyphs.begin(), head);
    }
    if (c.other_glyph_font) {
      primitives::MusicGlyph other = prims.glyphs.back();
      other.font = *c.other_glyph_font;
      other.x = other.y = 0.99f;
      prims.glyphs.push_back(other);
    }
    const auto scene = page::PageScene::build(prims);
    ASSERT_TRUE(scene.marks.front().symbol.is(symbols::SymbolKind::Head) || !c.first_head_font) << c.what;
    auto inputs = staff_reading::staff_inputs(scene);
    ASSERT_FALSE(inputs.empty());
    page_reading::mark_engraver_flags(scene, inputs);
    for (const auto& in : inputs) {
      EXPECT_EQ(in.sw.capella, c.capella) << c.what;
      EXPECT_EQ(in.sw.finale, c.finale) << c.what;
      EXPECT_EQ(in.sw.opus, c.opus) << c.what;
      EXPECT_EQ(in.sw.dorico, c.dorico) << c.what;
    }
    Carry carry;
    const PageNotation read = page_reading::read_scene(scene, carry);
    EXPECT_FALSE(read.measures.empty()) << c.what;
  }
}

}  // namespace

// A reading that lets go of the document's objects every few pages reads each page as one that
// holds them all: fonts, resources and forms are read again from the same bytes after each.
TEST(PageReadingDriver, ALongScoreReadInWindowsOfPagesReadsAsOneReadWhole) {
  QPDF out;
  out.emptyPDF();
  // qpdf reads each source from its buffer until the joined file is written.
  std::vector<std::vector<uint8_t>> buffers;
  std::vector<std::unique_ptr<QPDF>> sources;
  for (const char* name : {"lilypond-ten-pages.pdf", "musescore-tune.pdf", "lilypond-ten-pages.pdf",
                           "abcm2ps-two-pages.pdf", "lilypond-voices.pdf"}) {
    const std::vector<uint8_t>& bytes = buffers.emplace_back(fixture(name));
    sources.push_back(std::make_unique<QPDF>());
    sources.back()->processMemoryFile(name, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Each source is its own document: the two copies of one score share no object.
    for (QPDFObjectHandle page : sources.back()->getAllPages()) out.addPage(page, false);
  }
  QPDFWriter w(out);
  w.setOutputMemory();
  w.write();
  std::unique_ptr<Buffer> b(w.getBuffer());
  const std::vector<uint8_t> joined(b->getBuffer(), b->getBuffer() + b->getSize());
  pdf::ScorePdf windowed = load(joined), whole = load(joined);
  ASSERT_GT(windowed.page_count(), 20u);
  const auto read = page_reading::read_score(windowed);
  const auto held = page_reading::read_pages(
      whole.page_count(), [&](std::size_t i) -> std::optional<primitives::PagePrimitives> { return whole.page(i); });
  ASSERT_EQ(read.size(), held.size());
  for (std::size_t k = 0; k < read.size(); ++k) EXPECT_TRUE(read[k] == held[k]) << "page " << k;
  // Pages past the first window read bars.
  EXPECT_FALSE(read[18].measures.empty());
  // Pages asked for again after the objects went read as before.
  const auto again = windowed.page(3), first = whole.page(3);
  EXPECT_EQ(again.glyphs.size(), first.glyphs.size());
  EXPECT_EQ(again.blobs.size(), first.blobs.size());
  EXPECT_GT(again.glyphs.size() + again.blobs.size(), 0u);
}
