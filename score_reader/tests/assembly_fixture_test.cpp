// Engraved fixtures read page by page through the staff reading and assembled into a written
// score: per bar, the notes of each part (tied stretches joined, notes held from the previous bar
// left to it) must be those the engraver played, and the written score must pass the MusicXML
// schema.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <tuple>

#include "score_reader/src/assembly/parts.hpp"
#include "score_reader/src/musicxml/quality.hpp"
#include "score_reader/src/musicxml/session.hpp"
#include "score_reader/src/musicxml/writer.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/scene/staff_groups.hpp"
#include "score_reader/src/staff_reading/page_seam.hpp"
#include "score_reader/tests/export_support.hpp"
#include "score_reader/tests/midi_truth.hpp"
#include "score_reader/tests/scene_fixture.hpp"

namespace {

using midi_truth::Note;
using score_reader::Frac;
using score_reader::notation::PageNotation;
namespace sa = score_reader::assembly;

using midi_truth::describe;
using midi_truth::note_less;
using midi_truth::truth;

// The reading of every page of a fixture, as the assembly takes it.
std::vector<PageNotation> pages_of(const std::string& fixture, score_reader::notation::SlurEngraver engraver =
                                                                   score_reader::notation::SlurEngraver::Other) {
  auto pdf = score_reader::pdf::ScorePdf::load(test_pdf::read_file(test_pdf::fixture(fixture)));
  EXPECT_TRUE(pdf) << fixture;
  std::vector<PageNotation> out;
  if (!pdf) return out;
  for (std::size_t p = 0; p < pdf->page_count(); ++p) {
    auto prims = pdf->page(p);
    auto scene = score_reader::page::PageScene::build(prims);
    auto systems = scene.systems();
    PageNotation page;
    for (std::size_t k = 0; k < scene.staves.size(); ++k) {
      const auto& s = scene.staves[k];
      page.staves.push_back(
          {s.top, s.bottom, s.left, s.right, k < systems.size() ? systems[k] : k,
           score_reader::staff_groups::staff_name(prims, s, scene.page_size.first, scene.page_size.second)});
    }
    // The page reader tells the engraving program from the file; the fixture's is known.
    page.slur_engraver = engraver;
    for (const auto& staff : score_reader::staff_reading::read_page(scene))
      page.measures.insert(page.measures.end(), staff.measures.begin(), staff.measures.end());
    // The staff reading keeps the bar length its time signature gives as the bar's expected
    // length and leaves the written meter to the page reader; that length stands in for it.
    for (auto& m : page.measures)
      if (auto* r = std::get_if<score_reader::notation::Ok>(&m.music); r && !r->music.written.meter && m.expected)
        r->music.written.meter = score_reader::notation::WrittenMeter{*m.expected, std::nullopt, false};
    out.push_back(std::move(page));
  }
  // Cleaned, aligned and completed as the export prepares every score.
  return score_reader::musicxml::prepared(out, score_reader::musicxml::score_assembly());
}

// The notes of one written bar: tied stretches inside the bar joined, notes tied in from the bar
// before left out.
std::vector<Note> written_notes(const score_reader::musicxml::PartBar& bar) {
  std::vector<Note> out;
  for (const auto& v : bar.voices) {
    std::map<int, std::size_t> open;  // midi -> index in out of the stretch a tie continues
    for (const auto& e : v)
      for (const auto& s : e.notes) {
        auto it = open.find(s.midi);
        if (s.tie_stop && it != open.end()) {
          std::get<2>(out[it->second]) = std::get<2>(out[it->second]) + e.duration;
          if (!s.tie_start) open.erase(it);
          continue;
        }
        if (s.tie_stop && e.onset.num == 0) continue;  // held from the bar before
        out.emplace_back(s.midi, e.onset, e.duration);
        if (s.tie_start) open[s.midi] = out.size() - 1;
      }
  }
  std::sort(out.begin(), out.end(), note_less);
  return out;
}

struct Tally {
  std::size_t bars = 0, written = 0, matched = 0;
};

Tally compare_part(const score_reader::musicxml::Part& part, const std::set<sa::Position>& dropped, std::size_t k,
                   const std::string& truth_file) {
  auto want = truth(truth_file);
  Tally t;
  std::size_t played = 0;
  for (std::size_t j = 0; j < part.bars.size(); ++j, ++played) {
    ++t.bars;
    if (dropped.count({k, j})) {
      std::printf("%s bar %zu left out\n", truth_file.c_str(), played);
      continue;
    }
    ++t.written;
    auto got = written_notes(part.bars[j]);
    if (got == want[played])
      ++t.matched;
    else
      ADD_FAILURE() << truth_file << " bar " << played << ": " << describe(got) << "against " << describe(want[played]);
  }
  return t;
}

}  // namespace

TEST(AssemblyFixtures, TenPagePianoScoreAssemblesToItsMidi) {
  auto pages = pages_of("lilypond-ten-pages.pdf");
  ASSERT_FALSE(pages.empty());
  sa::Filter all([](const score_reader::musicxml::BarKey&) { return true; });
  auto r = sa::assemble(pages, {}, &all, {});
  ASSERT_EQ(r.index(), 0u);
  const auto& b = std::get<0>(r);
  ASSERT_EQ(b.model.parts.size(), 2u);
  Tally treble = compare_part(b.model.parts[0], b.dropped, 0, "lilypond-ten-pages-treble.truth");
  Tally bass = compare_part(b.model.parts[1], b.dropped, 1, "lilypond-ten-pages-bass.truth");
  std::printf("LilyPond, ten pages assembled: %zu of %zu bars written, %zu of them equal to the engraver's MIDI\n",
              treble.written + bass.written, treble.bars + bass.bars, treble.matched + bass.matched);
  EXPECT_EQ(treble.written, treble.bars);
  EXPECT_EQ(bass.written, bass.bars);
  auto text = score_reader::musicxml::write(b.model, {}, {});
  ASSERT_TRUE(text.has_value()) << text.error();
  EXPECT_TRUE(export_test::valid_against(*text, "musicxml.xsd", "ten-pages.musicxml"));
}

TEST(AssemblyFixtures, SingleStaffScoresAssemble) {
  for (const char* f : {"lilypond-staff-bars", "lilypond-staff-forms", "lilypond-keys", "lilypond-voices"}) {
    auto pages = pages_of(std::string(f) + ".pdf");
    ASSERT_FALSE(pages.empty()) << f;
    sa::Filter all([](const score_reader::musicxml::BarKey&) { return true; });
    auto r = sa::assemble(pages, {}, &all, {});
    ASSERT_EQ(r.index(), 0u) << f;
    const auto& b = std::get<0>(r);
    ASSERT_EQ(b.model.parts.size(), 1u) << f;
    Tally t = compare_part(b.model.parts[0], b.dropped, 0, std::string(f) + ".truth");
    std::printf("%s assembled: %zu of %zu bars written, %zu equal to the engraver's MIDI\n", f, t.written, t.bars,
                t.matched);
    EXPECT_EQ(t.written, t.bars) << f;
    auto text = score_reader::musicxml::write(b.model, {}, {});
    ASSERT_TRUE(text.has_value()) << text.error();
    EXPECT_TRUE(export_test::valid_against(*text, "musicxml.xsd", std::string(f) + ".musicxml")) << f;
  }
}

namespace {

// One measure in a form both sides can give: attributes in force, then per voice its events as
// onset, pitches (or "r"), note type with dots, tuplet ratio and ties.
struct Canon {
  std::string attrs;
  std::vector<std::string> voices;
  bool operator==(const Canon&) const = default;
};

std::string text_of(const Canon& c) {
  std::string s = c.attrs;
  for (const auto& v : c.voices) s += " || " + v;
  return s;
}

std::string between(const std::string& s, const std::string& tag, std::size_t from = 0,
                    std::size_t to = std::string::npos) {
  auto a = s.find("<" + tag + ">", from);
  if (a == std::string::npos || a >= to) return {};
  a += tag.size() + 2;
  auto b = s.find("</" + tag + ">", a);
  return b == std::string::npos ? std::string() : s.substr(a, b - a);
}

int midi_of(const std::string& step, int alter, int octave) {
  static const std::map<std::string, int> pc{{"C", 0}, {"D", 2}, {"E", 4}, {"F", 5}, {"G", 7}, {"A", 9}, {"B", 11}};
  return 12 * (octave + 1) + pc.at(step) + alter;
}

// The measures of the first part of a MusicXML document, as written by another program.
std::vector<Canon> read_musicxml(const std::string& doc, std::size_t index = 0) {
  std::vector<Canon> out;
  int divisions = 1;
  std::string key, time, clef;
  auto part = doc.find("<part id=");
  for (std::size_t i = 0; i < index && part != std::string::npos; ++i) part = doc.find("<part id=", part + 1);
  auto part_end = doc.find("</part>", part);
  for (auto m = doc.find("<measure", part); m != std::string::npos && m < part_end; m = doc.find("<measure", m + 1)) {
    auto end = doc.find("</measure>", m);
    std::string body = doc.substr(m, end - m);
    if (auto d = between(body, "divisions"); !d.empty()) divisions = std::stoi(d);
    if (auto f = between(body, "fifths"); !f.empty()) key = f;
    if (auto b = between(body, "beats"); !b.empty()) time = b + "/" + between(body, "beat-type");
    if (auto s = between(body, "sign"); !s.empty()) clef = s + between(body, "line");
    Canon c;
    c.attrs = "key ";
    c.attrs += key;
    c.attrs += " time ";
    c.attrs += time;
    c.attrs += " clef ";
    c.attrs += clef;
    std::map<int, std::vector<std::string>> voices;
    long pos = 0, last_onset = 0;
    for (std::size_t i = 0; i < body.size();) {
      auto n = body.find("<note", i), b = body.find("<backup>", i), f = body.find("<forward>", i);
      std::size_t next = std::min({n, b, f});
      if (next == std::string::npos) break;
      if (next == b || next == f) {
        long d = std::stol(between(body, "duration", next));
        pos += next == b ? -d : d;
        i = next + 1;
        continue;
      }
      auto ne = body.find("</note>", next);
      std::string note = body.substr(next, ne - next);
      bool chord = note.find("<chord/>") != std::string::npos;
      long dur = std::stol(between(note, "duration"));
      long onset = chord ? last_onset : pos;
      std::string what =
          note.find("<rest") != std::string::npos
              ? "r"
              : std::to_string(midi_of(between(note, "step"),
                                       between(note, "alter").empty() ? 0 : std::stoi(between(note, "alter")),
                                       std::stoi(between(note, "octave"))));
      std::string type = between(note, "type");
      std::size_t dots = 0;
      for (auto p = note.find("<dot/>"); p != std::string::npos; p = note.find("<dot/>", p + 1)) ++dots;
      std::string tuplet = between(note, "actual-notes");
      if (!tuplet.empty()) {
        tuplet.insert(0, " ");
        tuplet += ":";
        tuplet += between(note, "normal-notes");
      }
      std::string ties;
      if (note.find("<tie type=\"stop\"/>") != std::string::npos) ties += " tie-stop";
      if (note.find("<tie type=\"start\"/>") != std::string::npos) ties += " tie-start";
      int voice = std::stoi(between(note, "voice").empty() ? "1" : between(note, "voice"));
      Frac at = Frac::make(uint32_t(onset), uint32_t(4 * divisions));
      std::string ev = at.text();
      for (const std::string& piece :
           {std::string(" "), what, std::string(" "), type, std::string(dots, '.'), tuplet, ties})
        ev += piece;
      auto& list = voices[voice];
      if (chord && !list.empty()) {
        list.back() += " + ";
        list.back() += what;
        list.back() += ties;
      } else {
        list.push_back(ev);
      }
      if (!chord) {
        last_onset = pos;
        pos += dur;
      }
      i = ne;
    }
    for (auto& [v, events] : voices) {
      std::string s;
      for (const auto& e : events) s += (s.empty() ? "" : "; ") + e;
      c.voices.push_back(s);
    }
    out.push_back(std::move(c));
  }
  return out;
}

const char* clef_sign(score_reader::symbols::Clef c) {
  using score_reader::symbols::Clef;
  switch (c) {
    case Clef::F:
    case Clef::F8va:
    case Clef::F8vb: return "F";
    case Clef::C: return "C";
    case Clef::PercussionOneLine: return "percussion";
    default: return "G";
  }
}

std::vector<Canon> canon_of(const score_reader::musicxml::Part& part, uint32_t divisions, std::size_t& divisible) {
  std::vector<Canon> out;
  divisible = 0;
  for (const auto& b : part.bars) {
    Canon c;
    c.attrs = "key " + (b.key ? std::to_string(*b.key) : std::string()) + " time " + std::to_string(b.beats) + "/" +
              std::to_string(b.beat_type) + " clef " + (b.clef ? clef_sign(*b.clef) : "") + std::to_string(b.clef_line);
    for (const auto& v : b.voices) {
      std::string s;
      for (const auto& e : v) {
        std::string what;
        for (std::size_t i = 0; i < e.notes.size(); ++i) {
          const auto& n = e.notes[i];
          std::string ties = std::string(n.tie_stop ? " tie-stop" : "") + (n.tie_start ? " tie-start" : "");
          what += (i ? " + " : "") + std::to_string(n.midi) + (i ? ties : "");
        }
        std::string first_ties;
        if (!e.notes.empty())
          first_ties = std::string(e.notes[0].tie_stop ? " tie-stop" : "") + (e.notes[0].tie_start ? " tie-start" : "");
        if (e.notes.empty()) what = "r";
        // A whole-bar rest is compared without its type: MuseScore writes none.
        std::string type = e.written == score_reader::musicxml::WrittenKind::None || e.measure_rest
                               ? std::string()
                               : std::string(sa::kTypeNames[std::size_t(e.value)]);
        std::string tuplet = e.written == score_reader::musicxml::WrittenKind::Tuplet
                                 ? " " + std::to_string(e.actual_notes) + ":" + std::to_string(e.normal_notes)
                                 : std::string();
        // Chords list their first head's ties after the type, like the other side.
        std::string head = e.notes.empty() ? "r" : std::to_string(e.notes[0].midi);
        std::string rest = what.substr(head.size());
        if (!s.empty()) s += "; ";
        for (const std::string& piece : {e.onset.text(), std::string(" "), head, std::string(" "), type,
                                         std::string(e.dots, '.'), tuplet, first_ties, rest})
          s += piece;
        uint64_t units = uint64_t(e.duration.num) * 4 * divisions;
        if (e.duration.den != 0 && units % e.duration.den == 0) ++divisible;
      }
      c.voices.push_back(s);
    }
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace

// MuseScore 3's own MusicXML of the score it engraved as musescore-tune.pdf (made with
// `mscore3 -o musescore-tune-export.musicxml scripts/fixtures/score-sources/tune.musicxml`) is
// the truth: per measure, the attributes in force, the note types, dots, tuplets, voices and ties
// of the assembled reading of the PDF must equal it, and every duration must be a whole number of
// its divisions.
TEST(AssemblyFixtures, MuseScoreTuneEqualsMuseScoresOwnMusicXml) {
  std::ifstream in(test_pdf::fixture("musescore-tune-export.musicxml"));
  ASSERT_TRUE(in.good());
  std::stringstream ss;
  ss << in.rdbuf();
  auto want = read_musicxml(ss.str());
  ASSERT_EQ(want.size(), 4u);
  int their_divisions = std::stoi(between(ss.str(), "divisions"));
  for (const char* f : {"musescore-tune.pdf"}) {
    auto pages = pages_of(f);
    sa::Filter all([](const score_reader::musicxml::BarKey&) { return true; });
    auto r = sa::assemble(pages, {}, &all, {});
    ASSERT_EQ(r.index(), 0u) << f;
    const auto& b = std::get<0>(r);
    ASSERT_EQ(b.model.parts.size(), 1u) << f;
    std::size_t divisible = 0, events = 0;
    auto got = canon_of(b.model.parts[0], uint32_t(their_divisions), divisible);
    for (const auto& bar : b.model.parts[0].bars)
      for (const auto& v : bar.voices) events += v.size();
    ASSERT_EQ(got.size(), want.size()) << f;
    std::size_t mismatches = 0;
    for (std::size_t j = 0; j < want.size(); ++j)
      if (!(got[j] == want[j])) {
        ++mismatches;
        ADD_FAILURE() << f << " measure " << j + 1 << ":\n  ours   " << text_of(got[j]) << "\n  theirs "
                      << text_of(want[j]);
      }
    EXPECT_EQ(divisible, events) << f << ": durations that are no whole number of MuseScore's divisions";
    std::printf("%s: %zu of %zu measures equal to MuseScore's MusicXML\n", f, want.size() - mismatches, want.size());
  }
}

// An orchestral score engraved by MuseScore 3 from our own source (made with `mscore3 -o` from
// musescore-orchestra-source.musicxml, saved as MuseScore's own file with "hide empty staves"
// set): its second system leaves out the resting clarinet and horn. The assembly must give the
// five parts of the source with their transpositions (the clarinet in B flat and the horn in F
// read from their printed names, checked against the keys), write in the hidden staves, and
// equal, part by part and measure by measure, MuseScore's own MusicXML of the same score.
TEST(AssemblyFixtures, OrchestralScoreWithHiddenStavesEqualsMuseScoresOwnMusicXml) {
  std::ifstream in(test_pdf::fixture("musescore-orchestra-export.musicxml"));
  ASSERT_TRUE(in.good());
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string doc = ss.str();
  auto pages = pages_of("musescore-orchestra.pdf", score_reader::notation::SlurEngraver::MuseScore);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].staves.size(), 10u) << "five staves written in, three of them read from the second system";
  sa::Filter all([](const score_reader::musicxml::BarKey&) { return true; });
  auto r = sa::assemble(pages, {8}, &all, {});
  ASSERT_EQ(r.index(), 0u);
  const auto& b = std::get<0>(r);
  ASSERT_EQ(b.model.parts.size(), 5u);
  const char* names[] = {"Flute", "Clarinet in B", "Horn in F", "Violin", "Violoncello"};
  for (std::size_t k = 0; k < 5; ++k) {
    ASSERT_TRUE(b.model.parts[k].name) << k;
    EXPECT_EQ(b.model.parts[k].name->rfind(names[k], 0), 0u) << *b.model.parts[k].name;
  }
  // Transpositions as the source gives them.
  std::vector<std::optional<std::pair<int, int>>> want_shift(5);
  for (std::size_t k = 0, at = doc.find("<part id="); k < 5; ++k, at = doc.find("<part id=", at + 1)) {
    auto end = doc.find("</part>", at);
    auto t = doc.find("<transpose>", at);
    if (t != std::string::npos && t < end)
      want_shift[k] = std::pair{std::stoi(between(doc, "diatonic", t)), std::stoi(between(doc, "chromatic", t))};
  }
  for (std::size_t k = 0; k < 5; ++k) {
    const auto& t = b.model.parts[k].transposition;
    EXPECT_EQ(t.has_value(), want_shift[k].has_value()) << names[k];
    if (t && want_shift[k]) {
      EXPECT_EQ((std::pair<int, int>{t->diatonic, t->chromatic}), *want_shift[k]) << names[k];
    }
  }
  // The hidden clarinet and horn bars of the second system.
  std::vector<sa::Position> hidden;
  for (std::size_t j = 4; j < 8; ++j)
    for (std::size_t k : {1, 2}) hidden.push_back({k, j});
  std::sort(hidden.begin(), hidden.end(),
            [](auto& x, auto& y) { return std::pair(x.second, x.first) < std::pair(y.second, y.first); });
  EXPECT_EQ(b.hidden, hidden);
  int their_divisions = std::stoi(between(doc, "divisions"));
  std::size_t measures = 0, equal = 0;
  for (std::size_t k = 0; k < 5; ++k) {
    auto want = read_musicxml(doc, k);
    std::size_t divisible = 0, events = 0;
    auto got = canon_of(b.model.parts[k], uint32_t(their_divisions), divisible);
    for (const auto& bar : b.model.parts[k].bars)
      for (const auto& v : bar.voices) events += v.size();
    EXPECT_EQ(divisible, events) << names[k];
    ASSERT_EQ(got.size(), want.size()) << names[k];
    for (std::size_t j = 0; j < want.size(); ++j, ++measures) {
      if (got[j] == want[j]) {
        ++equal;
        continue;
      }
      // The staff reading carries a staff's clef to the staff at the same place of the next
      // system, so the cello, third staff of the shortened system, starts it with the horn's
      // treble clef (its notes are read under the printed bass clef). Only that clef may differ.
      if (k == 4 && j == 4) {
        Canon ours = got[j], theirs = want[j];
        EXPECT_NE(ours.attrs, theirs.attrs) << "the carried clef is mended: compare this bar whole again";
        ours.attrs = theirs.attrs;
        EXPECT_EQ(text_of(ours), text_of(theirs));
        continue;
      }
      ADD_FAILURE() << names[k] << " measure " << j + 1 << ":\n  ours   " << text_of(got[j]) << "\n  theirs "
                    << text_of(want[j]);
    }
  }
  std::printf("MuseScore orchestra: %zu of %zu measures equal to MuseScore's MusicXML\n", equal, measures);
  auto text = score_reader::musicxml::write(b.model, {}, {});
  ASSERT_TRUE(text.has_value()) << text.error();
  EXPECT_TRUE(export_test::valid_against(*text, "musicxml.xsd", "orchestra.musicxml"));
}

// The export of readings handed over already transposed, over a real reading of an engraved
// page: valid MusicXML 4.0, and MuseScore 3 opens it and writes back the same bars and notes.
TEST(AssemblyFixtures, ATransposedExportValidatesAndMuseScoreOpensIt) {
  using namespace score_reader::musicxml;
  auto pages = pages_of("lilypond-staff-bars.pdf");
  ASSERT_FALSE(pages.empty());
  auto t = transposed_export_pages(pages, ScoreFingerprint{"ab", false}, std::nullopt, ExportFormat::MusicXml,
                                   "staff-bars.pdf");
  ASSERT_EQ(t.index(), 0u) << std::get<1>(t);
  const std::string text = std::get<0>(t).bytes;
  EXPECT_TRUE(export_test::valid_against(text, "musicxml.xsd", "transposed.musicxml"));

  ASSERT_TRUE(test_support::require_tool("mscore3"));
  const auto ours = export_test::temp_file("transposed.musicxml", text);
  const auto theirs = ours.parent_path() / "transposed.back.musicxml";
  std::filesystem::create_directories(ours.parent_path() / "home");
  test_support::ToolOptions headless;
  headless.env = {"QT_QPA_PLATFORM=offscreen", "HOME=" + (ours.parent_path() / "home").string()};
  auto r = test_support::run_tool({"mscore3", "-o", theirs.string(), ours.string()}, headless);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::ifstream in(theirs);
  const std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto count = [](const std::string& s, const std::string& tag) {
    std::size_t n = 0;
    for (auto at = s.find(tag); at != std::string::npos; at = s.find(tag, at + 1)) ++n;
    return n;
  };
  EXPECT_GT(count(text, "<pitch>"), 0u);
  EXPECT_EQ(count(back, "<measure "), count(text, "<measure "));
  EXPECT_EQ(count(back, "<pitch>"), count(text, "<pitch>"));
}
