// The pitch of every printed head of LilyPond's engravings, as the page's own positions give it,
// held to the MIDI file LilyPond writes of the same music.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/patch_engine/bar_fixes.hpp"
#include "score_reader/src/patch_engine/bar_index.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/tests/lilypond_support.hpp"
#include "tests/support/midi_notes.hpp"
#include "tests/support/run_tool.hpp"

namespace {

namespace pe = score_reader::patch_engine;
using score_reader::notation::PageNotation;

// The pitches a standard MIDI file sounds in each 4/4 bar (from 1), each bar's sorted.
std::map<std::size_t, std::vector<int>> sounded_by_bar(const std::vector<uint8_t>& f) {
  std::map<std::size_t, std::vector<int>> out;
  const auto midi = test_support::read_midi_notes(f);
  EXPECT_GT(midi.per_quarter, 0u);
  for (const auto& n : midi.ons) out[n.tick / (4 * midi.per_quarter) + 1].push_back(n.pitch);
  for (auto& [bar, pitches] : out) std::sort(pitches.begin(), pitches.end());
  return out;
}

TEST(PatchPrintedPitch, EveryReadHeadSoundsAsLilyPondPlaysIt) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  struct Source {
    const char* name;
    const char* music;
    std::size_t least_heads;  // the heads of the bars the reader reads, at least
  };
  const Source sources[] = {
      // Chords on one stem, beams, flags of one to three, ledger lines above and below, dotted
      // chords, accidentals before chords and an accidental holding through its bar.
      {"shapes",
       "{ \\clef treble \\time 4/4 <c' e' g'>4 <d' f' a'>4 c'8 d' e' f' | g'16 a' b' c'' d''32 e'' f'' g'' "
       "a''16 b'' c'''4 r4 | a4 c'4 b8 g8 <c' e'>4 | <cis' e' a'>4. <d' fis' bes'>8 <ees' g' c''>2 | "
       "fis'8 g' fis'4 f'4 a'4 | a''8 r8 c''16 r16 r8 c'''4 r4 }",
       30},
      // Keys, with fingerings over the heads.
      {"keys",
       "{ \\clef treble \\key d \\major \\time 4/4 d'4-1 fis'-3 a'-5 cis''-2 | b'8 a' g' fis' e'2 | "
       "c''4 cis''4 f'4 fis'4 }",
       12},
      {"bass", "{ \\clef bass \\key bes \\major \\time 4/4 bes,4 d4 f4 ees4 | c4 e4 bes,2 | e,4 a,4 d'2 }", 9},
  };
  std::vector<std::pair<std::string, std::string>> named;
  for (const Source& s : sources) named.emplace_back(s.name, s.music);
  const auto engraved = lilypond_test::engrave_all(named, true);
  for (std::size_t k = 0; k < std::size(sources); ++k) {
    const Source& s = sources[k];
    SCOPED_TRACE(s.name);
    const auto& [pdf, midi] = engraved[k];
    auto score = score_reader::pdf::ScorePdf::load(pdf);
    ASSERT_TRUE(score) << score.error();
    const auto pages =
        score_reader::page_reading::read_pages(score->page_count(), [&](std::size_t i) { return score->page(i); });
    const auto sounded = sounded_by_bar(midi);
    const pe::BarIndex index = pe::BarIndex::of(pages);
    std::size_t heads = 0;
    for (std::size_t number = 1; number <= index.count; ++number)
      for (const pe::BarRef& ref : index.locate(number)) {
        const auto& m = pages[ref.page].measures[ref.measure];
        const auto* read = score_reader::notation::reading_of(m.music);
        if (!read) continue;
        std::vector<int> printed;
        for (const auto& [x, y] : read->heads) {
          const auto midi_of = pe::printed_midi(pages[ref.page], ref.measure, x, y);
          printed.push_back(midi_of ? *midi_of : -1);
        }
        std::sort(printed.begin(), printed.end());
        const auto want = sounded.find(number);
        EXPECT_EQ(printed, want == sounded.end() ? std::vector<int>{} : want->second) << "bar " << number;
        heads += printed.size();
      }
    EXPECT_GE(heads, s.least_heads);
  }
}

}  // namespace
