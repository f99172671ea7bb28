// LilyPond's engravings of chord names over a staff and of key changes inside a line, read whole
// and held bar by bar to LilyPond's MIDI of the same music (read by mido): the sharps and flats
// of the chord names are the chords' and no note's, and a bar that opens with a new key is
// written in it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/staff_marks/harmony.hpp"
#include "score_reader/src/staff_marks/transposition.hpp"
#include "tests/support/mido_notes.hpp"
#include "tests/support/run_tool.hpp"

namespace {

namespace nt = score_reader::notation;
namespace fs = std::filesystem;

struct Engraving {
  std::vector<nt::PageNotation> pages;
  std::map<std::size_t, std::vector<int>> heard;  // bar (from 0, in 4/4) -> the pitches it sounds, sorted
};

// `staff` engraved under `chords` (a ChordNames context when not empty), both under `moved` (a
// \transpose prefix or nothing); the MIDI is the staff's alone, so that the chords do not sound.
Engraving engraved(const std::string& name, const std::string& moved, const std::string& chords,
                   const std::string& staff) {
  const auto dir = fs::temp_directory_path() / ("tessaline-chord-keys-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string shown =
      chords.empty() ? "\\new Staff " + staff : "<< \\new ChordNames \\chordmode { " + chords + " } \\new Staff " + staff + " >>";
  std::ofstream(dir / (name + ".ly")) << "\\version \"2.24.0\"\n\\header { tagline = ##f }\n"
                                      << "\\paper { indent = 0 ragged-right = ##t }\n"
                                      << "\\score { " << moved << shown << " \\layout { } }\n"
                                      << "\\score { " << moved << "\\new Staff " << staff << " \\midi { } }\n";
  auto r = test_support::run_tool({"lilypond", "-s", "-o", (dir / name).string(), (dir / (name + ".ly")).string()});
  EXPECT_EQ(r.status, 0) << r.err;
  std::ifstream f(dir / (name + ".pdf"), std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  Engraving out;
  auto pdf = score_reader::pdf::ScorePdf::load(bytes);
  EXPECT_TRUE(pdf) << pdf.error();
  if (!pdf) return out;
  out.pages = score_reader::page_reading::read_pages(pdf->page_count(), [&](std::size_t i) { return pdf->page(i); });
  // Bars of four quarters.
  const auto midi = test_support::mido_note_ons((dir / (name + ".midi")).string());
  EXPECT_EQ(midi.run.status, 0) << midi.run.err;
  for (const auto& n : midi.notes) out.heard[n.quarter / 4].push_back(n.pitch);
  for (auto& [bar, pitches] : out.heard) std::sort(pitches.begin(), pitches.end());
  return out;
}

struct Case {
  const char* name;
  const char* moved;
  const char* chords;
  const char* staff;
  std::vector<int> fifths;               // the written key of each bar, in order
  std::vector<std::string> chord_names;  // the chords read, each with its bar: "name@bar"
};

TEST(ChordNamesAndKeyChanges, EveryBarReadsAsLilyPondPlaysItInTheKeyItOpensIn) {
  for (const char* tool : {"lilypond", "/usr/bin/python3"}) ASSERT_TRUE(test_support::require_tool(tool));
  const std::vector<Case> cases = {
      // The sharp of "D7/F#" stands over the second bar's last note.
      {"slash-chord", "", "g1 d1:7/fis g1",
       "\\relative c'' { \\clef treble \\key g \\major \\time 4/4 g4 a b c | d2 c | b1 \\bar \"|.\" }",
       {1, 1, 1},
       {"G@0", "D7/F#@1", "G@2"}},
      // E major within a line: the bar after the change's bar line is written in it.
      {"key-change", "", "",
       "\\relative c'' { \\clef treble \\key g \\major \\time 4/4 g4 a b c | d2 d | b4 a g fis | "
       "\\key e \\major e4 fis gis a | b1 | cis4 dis e2 \\bar \"|.\" }",
       {1, 1, 1, 4, 4, 4},
       {}},
      // The same moved up a tone, to six sharps, under sharp chord names over every bar.
      {"six-sharps", "\\transpose c d ", "e1:m7 e1 e1 d1/fis",
       "\\relative c'' { \\clef treble \\key g \\major \\time 4/4 b4 a g fis | \\key e \\major e4 fis gis a | "
       "b1 | dis2 b \\bar \"|.\" }",
       {3, 6, 6, 6},
       {"F#m7@0", "F#@1", "F#@2", "E/G#@3"}},
      // F major after a courtesy key at a line's end, on a last line of one bar, shorter than the
      // long lines of a page; the one chord name of each later line stands beside its bar number.
      {"short-last-line", "", "g1 c1 d1:7 s1 f1",
       "\\relative c'' { \\clef treble \\key g \\major \\time 4/4 g4 a b c | e2 c | \\break "
       "a4 fis d fis | g1 \\key f \\major \\break f,2 a \\bar \"|.\" }",
       {1, 1, 1, 1, -1},
       {"G@0", "C@1", "D7@2", "F@4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Engraving e = engraved(c.name, c.moved, c.chords, c.staff);
    ASSERT_EQ(e.pages.size(), 1u);
    const nt::PageNotation& page = e.pages[0];
    ASSERT_EQ(page.measures.size(), c.fifths.size());
    for (std::size_t j = 0; j < page.measures.size(); ++j) {
      const nt::MeasureMusic* r = nt::reading_of(page.measures[j].music);
      EXPECT_TRUE(r) << "bar " << j << " refused";
      if (!r) continue;
      std::vector<int> read;
      for (const auto& n : r->notes) read.push_back(n.midi);
      std::sort(read.begin(), read.end());
      const auto heard = e.heard.find(j);
      EXPECT_EQ(read, heard == e.heard.end() ? std::vector<int>{} : heard->second) << "bar " << j;
      const auto key = r->written.key ? score_reader::transposition::KeySignature::from_alters(*r->written.key)
                                      : std::nullopt;
      EXPECT_EQ(key ? int(key->fifths) : 99, c.fifths[j]) << "bar " << j;
    }
    std::vector<std::string> names;
    for (const auto& ch : page.chords)
      names.push_back(score_reader::harmony::name(ch.chord) + "@" +
                      (ch.note ? std::to_string(ch.note->measure) : std::string("none")));
    // In the order of the bars they belong to: the page lists them by their place along the line.
    auto bar_of = [](const std::string& n) {
      const std::string at = n.substr(n.find('@') + 1);
      return at == "none" ? -1 : std::stoi(at);
    };
    std::stable_sort(names.begin(), names.end(),
                     [&](const std::string& a, const std::string& b) { return bar_of(a) < bar_of(b); });
    EXPECT_EQ(names, c.chord_names);
  }
}

}  // namespace
