/*
 * Tests how staves, systems, markings and instruments are read from score pages, first on page
 * primitives built by hand, then on PDFs engraved by LilyPond and MuseScore. The synthetic tests
 * call the detect functions directly, with coordinates as fractions of the page and y growing
 * downwards. The engraved tests write a source, run the engraver, read the PDF back as bytes and
 * hand it to analyze and eligibility, then compare the answers with what the source prints. They
 * need the external tools installed: a tool that require_tool reports missing fails the test
 * instead of skipping it.
 */
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/src/file_bytes.hpp"
#include "base/src/json.hpp"
#include "shared/src/score_map/analyze.hpp"
#include "shared/src/score_map/detect.hpp"
#include "tests/support/lilypond_cache.hpp"
#include "tests/support/run_tool.hpp"

namespace shared::score_map {
namespace {

namespace fs = std::filesystem;
using detect::HLine;
using detect::PagePrimitives;

// A page of 600 by 800 points whose lines are `count` rules 8 points apart from y = 100 pt.
PagePrimitives ruled(int count, float step_pt = 8) {
  PagePrimitives p;
  p.page_size = {600, 800};
  for (int i = 0; i < count; ++i) p.hlines.push_back({(100 + step_pt * float(i)) / 800, 0.1f, 0.9f});
  return p;
}

// Ten evenly spaced lines must split into two staves of five instead of one chain of ten, while
// six stay together as one staff. Leftovers yield nothing: nine lines give one staff and none from
// the other four, twelve give two staves and drop two lines.
TEST(ScoreMapStaves, ChainsOfEvenlySpacedLines) {
  struct Case {
    int lines;
    std::vector<int> staves;  // lines of each staff found
  };
  // Four lines form no staff; the last, having no line below it, stands alone as a one-line staff.
  const Case cases[] = {{10, {5, 5}}, {9, {5}}, {6, {6}}, {12, {5, 5}}, {5, {5}}, {4, {1}}, {0, {}}};
  for (const auto& c : cases) {
    auto staves = detect::find_staves(ruled(c.lines));
    std::vector<int> got;
    for (const auto& s : staves) got.push_back(s.lines);
    EXPECT_EQ(got, c.staves) << c.lines << " lines";
  }
  auto six = detect::find_staves(ruled(6));
  ASSERT_EQ(six.size(), 1u);
  EXPECT_FLOAT_EQ(six[0].spacing, (six[0].bottom - six[0].top) / 5);
}

TEST(ScoreMapStaves, SegmentsPerBarJoinAndShortRulesNeverCount) {
  PagePrimitives p;
  p.page_size = {600, 800};
  // Each staff line arrives in four pieces, one per bar. The first ends at 0.3 - 2 / 600 = 0.2967
  // and the next starts at 0.3, so the finder has to bridge the gap to get one line from 0.1 to
  // 0.8967.
  for (int i = 0; i < 5; ++i) {
    const float y = (100 + 8 * float(i)) / 800;
    for (int bar = 0; bar < 4; ++bar)  // bars 0.2 wide with 2-point gaps
      p.hlines.push_back({y, 0.1f + 0.2f * float(bar), 0.1f + 0.2f * float(bar) + 0.2f - 2.0f / 600});
    p.hlines.push_back({y + 30.0f / 800, 0.4f, 0.45f});  // a ledger-like short rule
  }
  auto staves = detect::find_staves(p);
  ASSERT_EQ(staves.size(), 1u);
  EXPECT_FLOAT_EQ(staves[0].left, 0.1f);
  EXPECT_NEAR(staves[0].right, 0.9f - 2.0f / 600, 1e-6);
  // A lone rule well away from the staff is a single-line staff with the page's staff space.
  p.hlines.push_back({0.8f, 0.2f, 0.8f});
  staves = detect::find_staves(p);
  ASSERT_EQ(staves.size(), 2u);
  EXPECT_EQ(staves[1].lines, 1);
  EXPECT_FLOAT_EQ(staves[1].spacing, staves[0].spacing);
  // With an even count the upper of the two middle values is taken, not their mean: 1, 2, 3, 4
  // gives 3, not 2.5. The input need not be sorted, and an empty list has no median.
  EXPECT_EQ(detect::median({3, 1, 2, 4}), 3.0f);
  EXPECT_EQ(detect::median({}), std::nullopt);
}

// The strip searched for a system's markings runs from 8 staff spaces above its first staff line
// down to a quarter space above it, not from above the band's padding: a tempo word 9.5 spaces up
// belongs to what stands above the system, one 5 spaces up to the system.
TEST(ScoreMapMarkings, TheHeaderStripReachesEightSpacesAboveTheStaff) {
  PagePrimitives p;
  p.page_size = {600, 800};
  for (int i = 0; i < 5; ++i) p.hlines.push_back({(300 + 8 * float(i)) / 800, 0.1f, 0.9f});
  const float top = 300.0f / 800, sp = 8.0f / 800;
  // Builds a text run one staff space tall, centred the given number of spaces above the top line
  // at 0.375. At 9.5 spaces the box spans 0.275 to 0.285 and misses the strip, which starts at
  // 0.295; at 5 it spans 0.32 to 0.33 and lies inside.
  const auto word = [&](const char* text, float spaces_up) {
    const float cy = top - spaces_up * sp;
    return detect::TextRun{text, NormRect{0.3f, cy - 0.005f, 0.4f, cy + 0.005f}, 0.01f};
  };
  p.texts = {word("Allegro", 9.5f), word("rit.", 5.0f)};
  const auto systems = detect::detect_page(p);
  ASSERT_EQ(systems.size(), 1u);
  ASSERT_TRUE(systems[0].header.has_value());
  EXPECT_NEAR(systems[0].header->top, top - 8 * sp, 1e-6);
  EXPECT_NEAR(systems[0].header->bottom, top - 0.25f * sp, 1e-6);
  ASSERT_EQ(systems[0].markings.size(), 1u);
  EXPECT_EQ(systems[0].markings[0].text, "rit.");
}

// The kind depends on the text, on the box around it and on its size against the body size. Tempo
// words win over the box, so a boxed "Tempo I" is a tempo mark, while a boxed "Coda" is a
// rehearsal mark and a boxed "Trio I" is other. Without a box, a number or a capital letter
// becomes a rehearsal mark only when set large.
TEST(ScoreMapMarkings, Classification) {
  using K = MarkingKind;
  struct Case {
    const char* text;
    bool boxed;
    float size;
    std::optional<K> kind;
  };
  const float body = 0.01f, large = 0.014f;
  const Case cases[] = {
      {"Allegro moderato", false, body, K::tempo},
      {"a tempo", false, body, K::tempo},
      {"rit.", false, body, K::tempo},
      {"rall.", false, body, K::tempo},
      {"\u2669 = 120", false, body, K::tempo},
      {"Tempo I", true, body, K::tempo},
      {"ritardando", false, body, K::tempo},
      {"=96", false, body, K::tempo},
      {"= 132", false, body, K::tempo},
      {"PIÙ MOSSO", false, body, K::tempo},
      {"ritmico", false, body, K::other},
      {"Molto ritmico", false, body, K::other},
      {"élargissez", false, body, K::other},  // "larg" after a letter is no word start
      {"B", true, body, K::rehearsal},
      {"12", true, body, K::rehearsal},
      {"Coda", true, body, K::rehearsal},
      {"Trio I", true, body, K::other},
      {"17", false, body, K::measure_number},
      {"17", false, large, K::rehearsal},
      {"A", false, large, K::rehearsal},
      {"B2", false, large, K::rehearsal},
      {"Ä", false, large, K::rehearsal},
      {"b", false, large, K::other},
      {"A.", false, large, K::other},
      {"Fine", false, large, K::other},
      {"A", false, body, K::other},
      {"   ", false, body, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(detect::classify_marking(c.text, c.boxed, c.size, body), c.kind) << c.text;
  // With a body size of zero there is nothing to compare with, so the larger size no longer counts
  // and the number stays a measure number.
  EXPECT_EQ(detect::classify_marking("17", false, large, 0), K::measure_number);
}

// Later systems may print short names or none, yet must be tied to the instruments of the first. A
// system with the same group sizes, 1, 1, 2, takes those instruments over in order. Where the
// sizes differ it still gets bands, but is flagged for review.
TEST(ScoreMapMatching, LaterSystemsReuseLayoutsOrAreFlagged) {
  // Lays groups of staves down a page, each staff 0.02 tall and starting 0.04 below the start of
  // the last. Bands reach 0.01 past their outer staves, so neighbours meet: a staff from 0.10 to
  // 0.12 has its band from 0.09 to 0.13, where the next band starts. Every group needs at least
  // one staff, since end - 1 is used as an index.
  auto system = [](std::vector<std::pair<std::optional<std::string>, std::size_t>> groups) {
    detect::DetectedSystem d;
    float y = 0.1f;
    for (const auto& [name, size] : groups) {
      detect::DetectedGroup g;
      g.name = name;
      g.first = d.staves.size();
      for (std::size_t k = 0; k < size; ++k) {
        d.staves.push_back({y, y + 0.02f, 0.1f, 0.9f, 0.005f, 5});
        y += 0.04f;
      }
      g.end = d.staves.size();
      d.bands.emplace_back(d.staves[g.first].top - 0.01f, d.staves[g.end - 1].bottom + 0.01f);
      d.groups.push_back(g);
    }
    d.bounds = {0.05f, d.bands.front().first, 0.9f, d.bands.back().second};
    return d;
  };
  const auto first = system({{"Flute", 1}, {"Oboe", 1}, {"Piano", 2}});
  const auto plain = system({{std::nullopt, 1}, {std::nullopt, 1}, {std::nullopt, 2}});
  const auto abbreviated = system({{"Fl.", 1}, {"Ob.", 1}, {"Pno.", 2}});
  const auto tacet = system({{std::nullopt, 2}});
  const auto half = system({{"Flute", 1}, {std::nullopt, 1}});
  // Only pages 0 and 2 are handed in. The map still gets three entries, with page 1 empty, so a
  // page's place in the list equals its number.
  auto m = detect::build_map(3, {{0, {first, plain}}, {2, {abbreviated, tacet, half}}});
  ASSERT_EQ(m.instruments.size(), 4u);
  EXPECT_EQ(m.instruments[0], (Instrument{0, "Flute", "Fl.", 1}));
  EXPECT_EQ(m.instruments[1], (Instrument{1, "Oboe", "Ob.", 1}));
  EXPECT_EQ(m.instruments[2], (Instrument{2, "Piano", "Pno.", 2}));
  EXPECT_EQ(m.instruments[3].name, "Staff 4");
  ASSERT_EQ(m.pages.size(), 3u);
  EXPECT_TRUE(m.pages[1].systems.empty());
  const auto& later = m.pages[0].systems[1];
  EXPECT_FALSE(later.needs_review);
  ASSERT_EQ(later.bands.size(), 3u);
  EXPECT_EQ(later.bands[2].instrument_id, 2);
  // Two staves in one unnamed group do not fit the first system's layout. The band takes id 0, the
  // first instrument, although Piano is the one with two staves, and the review flag leaves that
  // choice to be confirmed.
  const auto& t = m.pages[2].systems[1];
  EXPECT_TRUE(t.needs_review);
  ASSERT_EQ(t.bands.size(), 1u);
  EXPECT_EQ(t.bands[0].instrument_id, 0);
  EXPECT_TRUE(m.pages[2].systems[2].needs_review);
  EXPECT_EQ(m.pages[2].systems[2].bands[1].instrument_id, 3);
}

TEST(ScoreMapMatching, NewInstrumentIdsNeverRepeatPastTheLargest) {
  // 65535 is the largest 16-bit id, so one past it would wrap to 0, which is taken. The smallest
  // free id, 1, is used instead. The name counts list entries, the third being "Staff 3", and 300
  // staves are capped at 255.
  std::vector<Instrument> list{{65535, "a", "", 1}, {0, "b", "", 1}};
  EXPECT_EQ(detect::new_instrument(list, std::nullopt, 300), 1);
  EXPECT_EQ(list.back().name, "Staff 3");
  EXPECT_EQ(list.back().staves, 255);
}

TEST(ScoreMapEligibility, ATextPrefaceLongerThanTheSampleStillFindsTheScore) {
  std::vector<PagePrimitives> pages(9);
  PagePrimitives score = ruled(10);
  // The bar runs from the first line at 100 points to the tenth at 100 + 9 * 8 = 172, so it
  // touches both five-line staves and binds them into one system of two.
  score.vlines.push_back({0.1f, 100.0f / 800, 172.0f / 800});  // the system's start bar
  pages[7] = score;
  // Pages are fetched by index through a callback, so the check can look at a few and go on only
  // when they hold no staves. Here page 7 alone has any.
  auto answer = eligibility_of_pages(pages.size(), [&](std::size_t i) { return pages[i]; });
  ASSERT_TRUE(std::holds_alternative<Splittable>(answer));
  EXPECT_EQ(std::get<Splittable>(answer).staves, 2);
  // A lead sheet's single staves answer from the sample alone.
  pages[1] = ruled(5);
  answer = eligibility_of_pages(pages.size(), [&](std::size_t i) { return pages[i]; });
  EXPECT_TRUE(std::holds_alternative<OneStaffPerSystem>(answer));
  EXPECT_TRUE(std::holds_alternative<NotEngraved>(eligibility_of_pages(0, {})));
}

// ---- engraved scores -------------------------------------------------------------------------

std::vector<uint8_t> read_file(const fs::path& p) {
  // A file that cannot be opened gives an empty vector and no error, so callers have to check the
  // size or the tool's exit status. Binary mode keeps newline translation from altering the PDF's
  // bytes.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path scratch(const std::string& name) {
  // The process id keeps test processes that run side by side out of each other's files. Within
  // one process the directory is shared, so tests need file names of their own.
  const fs::path dir = fs::temp_directory_path() / ("tessaline-score-map-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir / name;
}

// Engraves a LilyPond source; the PDF's path.
fs::path engrave_ly(const std::string& name, const std::string& source) {
  const auto e = test_support::engraved(name, source);
  // EXPECT is used because ASSERT cannot stand in a function that returns a value. After a failed
  // engraving the caller therefore goes on, and may find the PDF missing and read it as empty.
  EXPECT_EQ(e.run.status, 0) << e.run.err;
  return e.prefix.string() + ".pdf";
}

// The tempo expression against Python's re (Unicode word boundaries, white space and digits,
// IGNORECASE) on the same texts.
TEST(ScoreMapMarkings, TempoExpressionAgreesWithPythonRe) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  // Near misses stand beside real matches. An underscore or a digit is a word character, so
  // "_lento" and "9lento" have no word boundary before the stem; "=9" has one digit where two or
  // three are needed; "ritmico" runs on past "rit" without a boundary.
  const std::vector<std::string> texts = {
      "Allegro",     "allegretto", "ANDANTE",      "a tempo",
      "rit.",        "rit",        "ritmico",      "ritardando",
      "Molto rit",   "meno mosso", "Più mosso",    "PIU",
      "con moto",    "conmoto",    "\u2669 = 120", "\U0001D158\U0001D165=60",
      "=96",         "= 132",      "=9",           "=\u00a0\u0663\u0664",  // no-break space and Arabic-Indic digits
      "élargissez",  "_lento",     "9lento",       "Grave",
      "Largo\u0301", "Fine",       "Coda",         "A",
      "17",          "",           "Prestissimo",  "accel.",
      "rall",        "xrall",      "\u00e9rit.",   "rit\u00e9"};
  std::string program =
      "import re,sys,json\n"
      "p=re.compile(r'(?i)(\\b(allegr|andant|adagi|moderat|prest|larg|lent|vivac|grave|tempo|ritard|rall|accel|"
      "maestoso|mosso|meno|più|piu|con moto)|\\brit\\.|\\brit\\b|♩|𝅘𝅥|=\\s*\\d{2,3})')\n"
      "for t in json.load(sys.stdin): print(1 if p.search(t) else 0)\n";
  std::string input = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) input += (i ? "," : "") + base::json::quote(texts[i]);
  input += "]";
  const fs::path in = scratch("tempo.json"), py = scratch("tempo.py");
  // The unnamed stream is closed at the end of the statement, so the file is complete before
  // Python opens it. A named stream would have to be closed first.
  std::ofstream(in) << input;
  std::ofstream(py) << program;
  auto r = test_support::run_tool({"sh", "-c", "python3 '" + py.string() + "' < '" + in.string() + "'"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  for (const auto& t : texts) {
    int expected = -1;
    lines >> expected;
    EXPECT_EQ(detect::tempo_matches(t), expected == 1) << t;
  }
}

// Flute and Oboe take one staff each and Piano two, hence three instruments but four staves. The
// music repeats two bars twelve times and the bass one bar twenty-four times, so both last 24
// bars, enough for more than one system. Systems after the first print the short names, which is
// where the abbreviations come from.
const char* const kTrio = R"(\version "2.24.0"
\header { tagline = ##f title = "Trio" }
\paper { #(set-paper-size "a4") }
music = \relative c'' { \repeat unfold 12 { c4 d e f | g f e d | } }
bass = \relative c { \clef bass \repeat unfold 24 { c4 g c g } }
\score {
  <<
    \new Staff \with { instrumentName = "Flute" shortInstrumentName = "Fl." } {
      \tempo "Allegro" 4 = 120 \music }
    \new Staff \with { instrumentName = "Oboe" shortInstrumentName = "Ob." } { \music }
    \new PianoStaff \with { instrumentName = "Piano" shortInstrumentName = "Pno." } <<
      \new Staff { \music }
      \new Staff { \bass }
    >>
  >>
}
)";

TEST(ScoreMapEngraved, LilyPondTrioGivesFluteOboeAndBracedPiano) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  const fs::path engraved = engrave_ly("trio", kTrio);
  const auto pdf = read_file(engraved);
  ASSERT_FALSE(pdf.empty());
  std::vector<std::pair<uint32_t, uint32_t>> calls;
  std::atomic<bool> cancel{false};
  auto got = analyze(
      pdf, [&](uint32_t d, uint32_t t) { calls.emplace_back(d, t); }, cancel);
  // The message is evaluated only when the check fails. On success the variant holds a map, and
  // asking it for an error would throw.
  ASSERT_TRUE(std::holds_alternative<ScoreMap>(got)) << message(std::get<AnalyzeError>(got));
  const ScoreMap& m = std::get<ScoreMap>(got);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), std::make_pair(m.page_count, m.page_count));
  ASSERT_EQ(m.instruments.size(), 3u) << m.to_json();
  EXPECT_EQ(m.instruments[0].name, "Flute");
  EXPECT_EQ(m.instruments[1].name, "Oboe");
  EXPECT_EQ(m.instruments[2].name, "Piano");
  EXPECT_EQ(m.instruments[2].staves, 2);
  EXPECT_EQ(m.instruments[0].abbrev, "Fl.") << m.to_json();
  std::size_t systems = 0;
  for (const auto& p : m.pages)
    for (const auto& s : p.systems) {
      ++systems;
      ASSERT_EQ(s.bands.size(), 3u) << m.to_json();
      EXPECT_FALSE(s.needs_review);
      for (std::size_t b = 0; b < 3; ++b) EXPECT_EQ(s.bands[b].instrument_id, m.instruments[b].id);
      EXPECT_EQ(s.bands[0].bottom, s.bands[1].top);
    }
  EXPECT_GE(systems, 2u);
  const auto& first = m.pages[0].systems[0];
  const bool tempo = std::any_of(first.markings.begin(), first.markings.end(),
                                 [](const Marking& k) { return k.kind == MarkingKind::tempo; });
  EXPECT_TRUE(tempo) << m.to_json();
  EXPECT_EQ(read_map(m.to_json()), m);
  auto e = eligibility(pdf);
  ASSERT_TRUE(std::holds_alternative<Splittable>(e));
  EXPECT_EQ(std::get<Splittable>(e).staves, 4);
  // The same answer from the file itself, which is read where the sampled pages lie, not whole.
  const base::SharedBytes file = base::SharedBytes::of_file(base::LateFileBytes::open(engraved));
  const auto from_file = eligibility(file);
  ASSERT_TRUE(std::holds_alternative<Splittable>(from_file));
  EXPECT_EQ(std::get<Splittable>(from_file).staves, 4);
  EXPECT_FALSE(file.ready()) << "the file read whole";
}

// A MusicXML source of `bars` bars for Flute, Oboe and a two-staff Piano, with a tempo word at
// the start and a boxed rehearsal letter at bar 9, for MuseScore 3 to engrave. The Oboe rests
// through the bars `oboe_rests` holds.
std::string trio_musicxml(int bars, std::pair<int, int> oboe_rests = {0, -1}) {
  auto part = [](const char* id, const char* name, const char* abbrev) {
    return fmt::format(R"(<score-part id="{}"><part-name>{}</part-name><part-abbreviation>{}</part-abbreviation>)"
                       R"(</score-part>)",
                       id, name, abbrev);
  };
  // Writes the bars of one part. Only the Flute is given marks, so the tempo and the rehearsal
  // letter are printed once. The default range 0 to -1 is empty: no bar number is both at least 0
  // and at most -1, so nothing rests.
  auto measures = [&](int staves, bool marks, std::pair<int, int> rests = {0, -1}) {
    std::string out;
    for (int m = 1; m <= bars; ++m) {
      out += fmt::format(R"(<measure number="{}">)", m);
      if (m == 1) {
        out +=
            "<attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats>"
            "<beat-type>4</beat-type></time>";
        out += staves == 2 ? R"(<staves>2</staves><clef number="1"><sign>G</sign><line>2</line></clef>)"
                             R"(<clef number="2"><sign>F</sign><line>4</line></clef>)"
                           : "<clef><sign>G</sign><line>2</line></clef>";
        out += "</attributes>";
        if (marks)
          out += R"(<direction placement="above"><direction-type><words>Allegro</words></direction-type>)"
                 R"(<sound tempo="120"/></direction>)";
      }
      if (m == 9 && marks)
        out += R"(<direction placement="above"><direction-type><rehearsal enclosure="square">A</rehearsal>)"
               R"(</direction-type></direction>)";
      // A resting bar closes its own measure element and skips the rest of the loop body, which
      // would otherwise add notes and close the element a second time.
      if (rests.first <= m && m <= rests.second) {
        out += R"(<note><rest measure="yes"/><duration>4</duration></note></measure>)";
        continue;
      }
      for (const char* step : {"C", "D", "E", "F"})
        out += fmt::format(
            "<note><pitch><step>{}</step><octave>5</octave></pitch><duration>1</duration>"
            "<type>quarter</type>{}</note>",
            step, staves == 2 ? "<staff>1</staff>" : "");
      // The backup of 4 moves the time position back to the start of the bar, so the whole note on
      // the lower staff sounds together with the four quarters instead of after them.
      if (staves == 2)
        out +=
            "<backup><duration>4</duration></backup><note><pitch><step>C</step><octave>3</octave></pitch>"
            "<duration>4</duration><type>whole</type><staff>2</staff></note>";
      out += "</measure>";
    }
    return out;
  };
  return R"(<?xml version="1.0" encoding="UTF-8"?><score-partwise version="3.1"><part-list>)" +
         part("P1", "Flute", "Fl.") + part("P2", "Oboe", "Ob.") + part("P3", "Piano", "Pno.") + "</part-list>" +
         R"(<part id="P1">)" + measures(1, true) + R"(</part><part id="P2">)" + measures(1, false, oboe_rests) +
         R"(</part><part id="P3">)" + measures(2, false) + "</part></score-partwise>";
}

// Engraves a MuseScore 3 source of the trio and reads it: the map names Flute, Oboe and a
// two-staff Piano with their printed abbreviations.
void engrave_trio(const fs::path& source, std::vector<uint8_t>& pdf, ScoreMap& m) {
  const fs::path pdf_path = fs::path(source).replace_extension(".pdf");
  test_support::ToolOptions options;
  options.env = {"QT_QPA_PLATFORM=offscreen"};
  auto r = test_support::run_tool({"mscore3", "-o", pdf_path.string(), source.string()}, options);
  // A failed ASSERT leaves only this function, not the test that called it. Callers have to check
  // HasFatalFailure before they use the map, which may still be empty and have no first page to
  // index.
  ASSERT_EQ(r.status, 0) << r.err;
  pdf = read_file(pdf_path);
  std::atomic<bool> cancel{false};
  auto got = analyze(pdf, {}, cancel);
  ASSERT_TRUE(std::holds_alternative<ScoreMap>(got)) << message(std::get<AnalyzeError>(got));
  m = std::get<ScoreMap>(got);
  ASSERT_EQ(m.instruments.size(), 3u) << m.to_json();
  EXPECT_EQ(m.instruments[0], (Instrument{0, "Flute", "Fl.", 1}));
  EXPECT_EQ(m.instruments[1], (Instrument{1, "Oboe", "Ob.", 1}));
  EXPECT_EQ(m.instruments[2], (Instrument{2, "Piano", "Pno.", 2}));
}

TEST(ScoreMapEngraved, MuseScoreTrioNamesThenAbbreviationsWithMarkings) {
  ASSERT_TRUE(test_support::require_tool("mscore3"));
  const fs::path xml = scratch("ms-trio.musicxml");
  std::ofstream(xml) << trio_musicxml(40);
  std::vector<uint8_t> pdf;
  ScoreMap m;
  engrave_trio(xml, pdf, m);
  if (HasFatalFailure()) return;
  std::size_t systems = 0;
  for (const auto& p : m.pages)
    for (const auto& s : p.systems) {
      ++systems;
      ASSERT_EQ(s.bands.size(), 3u) << m.to_json();
      EXPECT_FALSE(s.needs_review);
    }
  EXPECT_GE(systems, 4u);
  const auto& first = m.pages[0].systems[0];
  auto has = [&](MarkingKind k, const char* text) {
    return std::any_of(first.markings.begin(), first.markings.end(),
                       [&](const Marking& x) { return x.kind == k && x.text == text; });
  };
  EXPECT_TRUE(has(MarkingKind::tempo, "Allegro")) << m.to_json();
  EXPECT_TRUE(has(MarkingKind::rehearsal, "A")) << m.to_json();
  EXPECT_EQ(read_map(m.to_json()), m);
}

// MuseScore 3 with empty staves hidden after the first system: the Oboe rests through bars 9 to
// 32, so the systems holding only those bars print Flute and Piano alone, named by their
// abbreviations. Each system's bands are the instruments it prints, in order, and every band
// holds the staves the page reading finds there.
TEST(ScoreMapEngraved, MuseScoreTacetSystemsLeaveTheRestingInstrumentOut) {
  ASSERT_TRUE(test_support::require_tool("mscore3"));
  const fs::path xml = scratch("ms-tacet.musicxml");
  std::ofstream(xml) << trio_musicxml(40, {9, 32});
  test_support::ToolOptions options;
  options.env = {"QT_QPA_PLATFORM=offscreen"};
  // MusicXML carries no "hide empty staves": convert to MuseScore's own format and set it there.
  const fs::path mscx = scratch("ms-tacet.mscx");
  auto r = test_support::run_tool({"mscore3", "-o", mscx.string(), xml.string()}, options);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<uint8_t> bytes = read_file(mscx);
  std::string source(bytes.begin(), bytes.end());
  const std::size_t style = source.find("<Style>");
  // Without this check a missing tag would go unnoticed: npos is the largest size_t, so npos + 7
  // wraps round to 6 and the settings would be inserted near the start of the file.
  ASSERT_NE(style, std::string::npos);
  source.insert(style + 7,
                "<hideEmptyStaves>1</hideEmptyStaves><dontHideStavesInFirstSystem>1</dontHideStavesInFirstSystem>");
  std::ofstream(mscx, std::ios::trunc) << source;
  std::vector<uint8_t> pdf;
  ScoreMap m;
  engrave_trio(mscx, pdf, m);
  if (HasFatalFailure()) return;
  auto loaded = extract::ScorePdf::load(pdf);
  ASSERT_TRUE(loaded);
  std::size_t systems = 0, tacet = 0;
  for (const auto& p : m.pages) {
    const auto staves = detect::find_staves(loaded->page(p.index));
    for (const auto& s : p.systems) {
      ++systems;
      std::vector<uint16_t> ids;
      for (const auto& b : s.bands) ids.push_back(b.instrument_id);
      // Ids 0 and 2 are Flute and Piano without the resting Oboe. Any other list must be all three
      // in order, so a system whose second band was wrongly given to the Oboe, 0 and 1, fails.
      if (ids == std::vector<uint16_t>{0, 2})
        ++tacet;
      else
        EXPECT_EQ(ids, (std::vector<uint16_t>{0, 1, 2})) << m.to_json();
      EXPECT_FALSE(s.needs_review) << m.to_json();
      for (const auto& b : s.bands) {
        // A staff counts when it lies wholly inside the band's height and overlaps the system's
        // width, so a system standing beside this one adds nothing. Flute and Oboe must hold 1,
        // Piano 2.
        std::size_t held = 0;
        for (const auto& st : staves)
          if (st.top >= b.top && st.bottom <= b.bottom && st.left < s.bounds.right && st.right > s.bounds.left) ++held;
        EXPECT_EQ(held, m.instrument(b.instrument_id)->staves) << m.to_json();
      }
    }
  }
  EXPECT_GE(systems, 5u);
  EXPECT_GE(tacet, 2u) << m.to_json();
  EXPECT_EQ(read_map(m.to_json()), m);
}

TEST(ScoreMapEngraved, CancelDuringAPageStopsAfterIt) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  std::string body;
  // Ten rounds of four bars, each ended by a page break, make ten pages and 40 bars, matched by 40
  // whole notes below. The second staff is needed because analyze reports no staves for a score
  // with one staff per system.
  for (int i = 0; i < 10; ++i) body += "\\repeat unfold 4 { c''4 d'' e'' f'' } \\pageBreak\n";
  const auto pdf = read_file(engrave_ly("ten", R"(\version "2.24.0"
\header { tagline = ##f }
\score { << \new Staff { )" + body + R"( } \new Staff { \repeat unfold 40 { c'1 } } >> })"));
  std::atomic<bool> cancel{false};
  std::vector<std::pair<uint32_t, uint32_t>> calls;
  auto got = analyze(
      pdf,
      [&](uint32_t d, uint32_t t) {
        calls.emplace_back(d, t);
        // The flag is raised from inside the progress call for page 3. The analysis has to notice
        // it before reporting page 4, so the last call recorded stays 3 of 10.
        if (d == 3) cancel.store(true);
      },
      cancel);
  ASSERT_TRUE(std::holds_alternative<AnalyzeError>(got));
  EXPECT_EQ(message(std::get<AnalyzeError>(got)), "Cancelled.");
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), std::make_pair(3u, 10u));
}

// A page rendered by Poppler, in grey: its rows of pixels, each a string of bytes.
struct Raster {
  int width = 0, height = 0;
  std::string pixels;
  // Pixels darker than half grey on row y between the page fractions x0 and x1.
  int dark_in_row(float y, float x0, float x1) const {
    // Rounding can give a row one past the end, hence the clamp: with 1000 rows, y = 0.5 is row
    // 500, while y = 1 gives 1000 and becomes 999.
    const int row = std::clamp(static_cast<int>(std::lround(y * static_cast<float>(height))), 0, height - 1);
    // The bytes go through unsigned char because plain char may be signed: a light grey of 200
    // would read as -56 and count as dark. Columns are clamped to the page, and the one at x1 is
    // left out.
    int n = 0;
    for (int x = std::max(0, static_cast<int>(x0 * static_cast<float>(width)));
         x < std::min(width, static_cast<int>(x1 * static_cast<float>(width))); ++x)
      n += static_cast<unsigned char>(pixels[static_cast<std::size_t>(row) * width + x]) < 128;
    return n;
  }
};

Raster render_first_page(const fs::path& pdf, int dpi) {
  const fs::path out = scratch(pdf.stem().string() + "-grey");
  auto r = test_support::run_tool({"pdftoppm", "-r", std::to_string(dpi), "-gray", "-f", "1", "-l", "1", "-singlefile",
                                   pdf.string(), out.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  std::ifstream in(out.string() + ".pgm", std::ios::binary);
  std::string magic;
  int max = 0;
  Raster page;
  in >> magic >> page.width >> page.height >> max;
  // Exactly one white-space byte separates the header of a binary PGM from its pixels. Left in
  // place, it would shift every pixel by one.
  in.get();
  EXPECT_EQ(magic, "P5");
  page.pixels.assign(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(page.pixels.size(), static_cast<std::size_t>(page.width) * page.height);
  return page;
}

// Where the stems, beams and dynamics of the upper staff reach far down into the gap, the cut
// between the two bands is laid through white paper, as Poppler draws the page, not through the
// middle of the gap, where the band of the lower staff would show their ends.
TEST(ScoreMapEngraved, TheCutBetweenTwoBandsCrossesNoInk) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  ASSERT_TRUE(test_support::require_tool("pdftoppm"));
  const fs::path path = engrave_ly("duo-low-stems", R"(\version "2.24.0"
\header { tagline = ##f }
\paper { #(set-paper-size "a4") indent = 0 }
\score {
  <<
    \new Staff { \stemDown \repeat unfold 16 { g8\mf a b a g4 b4 | } }
    \new Staff { \clef bass \stemDown \repeat unfold 16 { c4 d e f | } }
  >>
}
)");
  const auto pdf = read_file(path);
  std::atomic<bool> cancel{false};
  auto got = analyze(pdf, {}, cancel);
  ASSERT_TRUE(std::holds_alternative<ScoreMap>(got)) << message(std::get<AnalyzeError>(got));
  const ScoreMap& m = std::get<ScoreMap>(got);
  ASSERT_FALSE(m.pages.empty());
  const Raster page = render_first_page(path, 150);
  auto loaded = extract::ScorePdf::load(pdf);
  ASSERT_TRUE(loaded) << loaded.error();
  // The map keeps bands but not staves, so the page is detected again to get them. Both lists must
  // have the same length, since system i of one is compared with system i of the other.
  const auto detected = detect::detect_page(loaded->page(0));
  const auto& systems = m.pages[0].systems;
  ASSERT_EQ(detected.size(), systems.size());
  ASSERT_GE(systems.size(), 2u);
  std::size_t inked_middles = 0;
  for (std::size_t i = 0; i < systems.size(); ++i) {
    const auto& s = systems[i];
    ASSERT_EQ(s.bands.size(), 2u) << m.to_json();
    const auto& st = detected[i].staves;
    ASSERT_EQ(st.size(), 2u);
    // At the staves' left edge stands the line that joins them, which every row crosses.
    const float x0 = std::max(st[0].left, st[1].left) + 0.005f, x1 = s.bounds.right - 0.005f;
    const float cut = s.bands[0].bottom;
    EXPECT_EQ(cut, s.bands[1].top);
    EXPECT_EQ(page.dark_in_row(cut, x0, x1), 0) << "cut at " << cut << " in " << m.to_json();
    // Counts the systems in which a cut halfway down the gap would hit ink. All of them must,
    // otherwise a plain midpoint cut could pass the check above.
    if (page.dark_in_row((st[0].bottom + st[1].top) / 2, x0, x1) > 0) ++inked_middles;
  }
  // The source holds the fault: the middle of the gap runs through the upper staff's ink.
  EXPECT_EQ(inked_middles, systems.size());
}

TEST(ScoreMapEngraved, LeadSheetImageAndUnreadable) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  ASSERT_TRUE(test_support::require_tool("pdftoppm"));
  ASSERT_TRUE(test_support::require_tool("convert"));
  ASSERT_TRUE(test_support::require_tool("gs"));
  const auto both = test_support::engraved_all({{"lead", R"(\version "2.24.0"
\header { tagline = ##f }
\score { \new Staff { \repeat unfold 40 { c''4 d'' e'' f'' } } })"},
                                                {"trio", kTrio}});
  for (const auto& e : both) ASSERT_EQ(e.run.status, 0) << e.run.err;
  const auto lead_pdf = read_file(both[0].prefix.string() + ".pdf");
  std::atomic<bool> cancel{false};
  auto got = analyze(lead_pdf, {}, cancel);
  ASSERT_TRUE(std::holds_alternative<AnalyzeError>(got));
  // The two calls answer differently for one file: analyze reports no staves, while eligibility
  // says that staves are there but stand one to a system, which leaves nothing to split.
  EXPECT_EQ(message(std::get<AnalyzeError>(got)), "No engraved staves were found in this PDF.");
  EXPECT_TRUE(std::holds_alternative<OneStaffPerSystem>(eligibility(lead_pdf)));

  const fs::path trio = both[1].prefix.string() + ".pdf";
  const fs::path png = scratch("trio-image");
  auto r = test_support::run_tool({"pdftoppm", "-r", "60", "-png", "-singlefile", trio.string(), png.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // ImageMagick may not write PDFs here: it makes the JPEG and Ghostscript wraps it in a page.
  r = test_support::run_tool({"convert", png.string() + ".png", png.string() + ".jpg"});
  ASSERT_EQ(r.status, 0) << r.err;
  fs::path viewer;
  for (const auto& v : fs::directory_iterator("/usr/share/ghostscript"))
    if (fs::exists(v.path() / "lib/viewjpeg.ps")) viewer = v.path() / "lib/viewjpeg.ps";
  ASSERT_FALSE(viewer.empty());
  const fs::path image_pdf = scratch("trio-image-only.pdf");
  // Ghostscript restricts file access by default, and the JPEG is named inside PostScript code
  // instead of as an input file, so reading from its directory has to be permitted explicitly.
  r = test_support::run_tool({"gs", "-q", "-sDEVICE=pdfwrite", "-o", image_pdf.string(),
                              "--permit-file-read=" + png.parent_path().string() + "/", viewer.string(), "-c",
                              "(" + png.string() + ".jpg) viewJPEG"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto image = read_file(image_pdf);
  EXPECT_TRUE(std::holds_alternative<NotEngraved>(eligibility(image)));
  EXPECT_TRUE(std::holds_alternative<NoStaves>(std::get<AnalyzeError>(analyze(image, {}, cancel))));

  const std::vector<uint8_t> junk{'n', 'o', 't', ' ', 'a', ' ', 'p', 'd', 'f'};
  EXPECT_TRUE(std::holds_alternative<Unreadable>(eligibility(junk)));
  auto bad = analyze(junk, {}, cancel);
  ASSERT_TRUE(std::holds_alternative<AnalyzeError>(bad));
  // With position 0, rfind can match only at the very start, so this tests the prefix and leaves
  // the reason after the colon open.
  EXPECT_EQ(message(std::get<AnalyzeError>(bad)).rfind("This PDF could not be read: ", 0), 0u);
}

}  // namespace
}  // namespace shared::score_map
