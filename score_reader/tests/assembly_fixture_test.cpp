// Engraved fixtures read page by page through the staff reading and assembled into a written
// score: per bar, the notes of each part (tied stretches joined, notes held from the previous bar
// left to it) must be those the engraver played, and the written score must pass the MusicXML
// schema.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "score_reader/src/assembly/parts.hpp"
#include "score_reader/src/musicxml/writer.hpp"
#include "score_reader/tests/assembly_fixture_support.hpp"
#include "score_reader/tests/export_written_support.hpp"
#include "score_reader/tests/midi_truth.hpp"

namespace {

using assembly_fixture::pages_of;
using midi_truth::Note;
namespace sa = score_reader::assembly;

using midi_truth::describe;
using midi_truth::note_less;
using midi_truth::truth;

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
