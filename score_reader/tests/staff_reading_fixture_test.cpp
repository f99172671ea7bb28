// Engraved fixtures read staff by staff against the engraver's own MIDI: per bar, the multiset of
// (pitch, onset, duration) the reader finds must equal the notes the engraver played.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/staff_reading/page_seam.hpp"
#include "score_reader/tests/midi_truth.hpp"
#include "score_reader/tests/scene_fixture.hpp"

namespace {

using midi_truth::Note;
using score_reader::Frac;

using midi_truth::describe;
using midi_truth::note_less;
using midi_truth::truth;

struct Score {
  std::size_t truth_notes = 0, matched = 0, bars = 0, bars_matched = 0;
};

// Reads the single-staff fixture and compares it bar by bar with its truth. With `every_bar`, each
// bar must read and match; otherwise a refused bar is only counted, and each bar that reads must
// match.
Score compare_measures(const std::vector<score_reader::notation::Measure>& measures, const std::string& pdf,
                       const std::string& truth_file, bool every_bar) {
  auto want = truth(truth_file);
  Score sc;
  for (const auto& [b, v] : want) sc.truth_notes += v.size();
  std::size_t bar = 0;
  for (const auto& m : measures) {
    std::vector<Note> got;
    if (const auto* r = score_reader::notation::reading_of(m.music))
      for (const auto& n : r->notes) got.emplace_back(n.midi, n.onset, n.dur);
    std::sort(got.begin(), got.end(), note_less);
    const auto& w = want[bar];
    ++sc.bars;
    std::vector<Note> common;
    std::set_intersection(got.begin(), got.end(), w.begin(), w.end(), std::back_inserter(common), note_less);
    sc.matched += common.size();
    if (got == w && m.music.index() == 0) ++sc.bars_matched;
    bool refused = m.music.index() == 1;
    if (every_bar || !refused) {
      EXPECT_EQ(describe(got), describe(w))
          << pdf << " bar " << bar << " (" << (m.music.index() == 0 ? std::string("read") : std::string("refused"))
          << ")";
    }
    // A multi-bar rest stands for as many bars of the truth as it lasts.
    std::size_t span = 1;
    if (const auto* r = score_reader::notation::reading_of(m.music);
        r && r->notes.empty() && m.expected && r->length > *m.expected) {
      uint64_t num = uint64_t(r->length.num) * m.expected->den, den = uint64_t(r->length.den) * m.expected->num;
      if (den && num % den == 0) span = std::size_t(num / den);
    }
    bar += span;
  }
  if (every_bar) {
    EXPECT_EQ(bar, want.empty() ? 0 : want.rbegin()->first + 1) << pdf << ": bars read against bars played";
  }
  return sc;
}

Score compare(const std::string& pdf, const std::string& truth_file, bool every_bar) {
  auto page = test_scene::first_page(pdf);
  std::vector<score_reader::notation::Measure> measures;
  for (const auto& staff : score_reader::staff_reading::read_page(page->scene))
    measures.insert(measures.end(), staff.measures.begin(), staff.measures.end());
  return compare_measures(measures, pdf, truth_file, every_bar);
}

}  // namespace

TEST(StaffReadingFixtures, EngravedBarsMatchTheirMidi) {
  struct Case {
    const char* engraver;
    std::vector<const char*> fixtures;
    bool every_bar;
  };
  // abcm2ps draws its music as filled shapes, read through its outline templates: every bar is
  // read as well.
  const Case cases[] = {
      {"LilyPond", {"lilypond-staff-bars", "lilypond-staff-forms"}, true},
      {"abcm2ps", {"abcm2ps-staff-bars", "abcm2ps-signs"}, true},
      // MusiXTeX's fonts under their TeX file names (pdfTeX's Type 1, dvipdfmx's CFF), and a
      // copy whose codes say nothing (read by its glyphs' prints).
      {"MusiXTeX", {"musixtex-signs", "musixtex-signs-dvipdfmx", "musixtex-signs-cairo"}, true},
  };
  for (const Case& c : cases) {
    Score total;
    for (const char* f : c.fixtures) {
      Score sc = compare(std::string(f) + ".pdf", std::string(f) + ".truth", c.every_bar);
      total.truth_notes += sc.truth_notes, total.matched += sc.matched;
      total.bars += sc.bars, total.bars_matched += sc.bars_matched;
    }
    std::printf("%s: %zu of %zu notes read with their pitch, onset and duration; %zu of %zu bars whole\n", c.engraver,
                total.matched, total.truth_notes, total.bars_matched, total.bars);
  }
}

TEST(StaffReadingFixtures, TenPagePianoScoreMatchesItsMidiStaffByStaff) {
  // Every page read in turn; the upper staff of each system continues the treble part, the lower
  // staff the bass part.
  auto pdf = score_reader::pdf::ScorePdf::load(test_pdf::read_file(test_pdf::fixture("lilypond-ten-pages.pdf")));
  ASSERT_TRUE(pdf);
  std::vector<score_reader::notation::Measure> parts[2];
  for (std::size_t p = 0; p < pdf->page_count(); ++p) {
    auto prims = pdf->page(p);
    auto scene = score_reader::page::PageScene::build(prims);
    auto reads = score_reader::staff_reading::read_page(scene);
    ASSERT_EQ(reads.size() % 2, 0u) << "page " << p + 1;
    for (std::size_t k = 0; k < reads.size(); ++k)
      parts[k % 2].insert(parts[k % 2].end(), reads[k].measures.begin(), reads[k].measures.end());
  }
  Score treble = compare_measures(parts[0], "lilypond-ten-pages.pdf", "lilypond-ten-pages-treble.truth", true);
  Score bass = compare_measures(parts[1], "lilypond-ten-pages.pdf", "lilypond-ten-pages-bass.truth", true);
  std::printf(
      "LilyPond, ten pages: %zu of %zu notes read with their pitch, onset and duration; %zu of %zu bars whole\n",
      treble.matched + bass.matched, treble.truth_notes + bass.truth_notes, treble.bars_matched + bass.bars_matched,
      treble.bars + bass.bars);
}

namespace {

// Bar -> voice (track) -> notes, from a truth file whose lines carry the track as a fifth column.
using Voices = std::vector<std::vector<Note>>;

Voices sorted_voices(std::map<std::size_t, std::vector<Note>> by_voice) {
  Voices v;
  for (auto& [k, notes] : by_voice) {
    std::sort(notes.begin(), notes.end(), note_less);
    v.push_back(std::move(notes));
  }
  std::sort(v.begin(), v.end(), [](const std::vector<Note>& a, const std::vector<Note>& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), note_less);
  });
  return v;
}

std::map<std::size_t, Voices> voice_truth(const std::string& name) {
  std::ifstream in(test_pdf::fixture(name));
  EXPECT_TRUE(in.good()) << name;
  std::map<std::size_t, std::map<std::size_t, std::vector<Note>>> bars;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::size_t bar, track;
    int pitch;
    std::string on, dur;
    if (!(ls >> bar >> pitch >> on >> dur >> track)) continue;
    bars[bar][track].emplace_back(pitch, midi_truth::parse_frac(on), midi_truth::parse_frac(dur));
  }
  std::map<std::size_t, Voices> out;
  for (auto& [b, v] : bars) out[b] = sorted_voices(std::move(v));
  return out;
}

std::string describe_voices(const Voices& v) {
  std::string s;
  for (const auto& notes : v) s += "{ " + describe(notes) + "} ";
  return s;
}

}  // namespace

TEST(StaffReadingFixtures, VoicesOfEachBarMatchTheEngraversVoiceTracks) {
  // Each voice of the LilyPond source plays on a MIDI track of its own. A note counts only when
  // it is read in the voice it was engraved in: the bar's notes, grouped by the voice the reader
  // gave them, must equal the notes grouped by track (voice numbers themselves are the
  // reader's). LilyPond prints a third voice's notes shifted right of the first voice's, which
  // the bar's time line still reads.
  auto want = voice_truth("lilypond-voices.truth");
  auto page = test_scene::first_page("lilypond-voices.pdf");
  std::vector<score_reader::notation::Measure> measures;
  for (const auto& staff : score_reader::staff_reading::read_page(page->scene))
    measures.insert(measures.end(), staff.measures.begin(), staff.measures.end());
  ASSERT_EQ(measures.size(), want.rbegin()->first + 1);
  std::size_t notes = 0, right = 0, bars_right = 0;
  for (std::size_t bar = 0; bar < measures.size(); ++bar) {
    std::map<std::size_t, std::vector<Note>> by_voice;
    if (const auto* r = score_reader::notation::reading_of(measures[bar].music))
      for (const auto& n : r->notes) by_voice[n.voice].emplace_back(n.midi, n.onset, n.dur);
    Voices got = sorted_voices(std::move(by_voice));
    const Voices& w = want[bar];
    for (const auto& v : w) {
      notes += v.size();
      // The notes of a truth voice found whole in one voice of the reading.
      for (const auto& g : got)
        if (g == v) right += v.size();
    }
    bars_right += got == w;
    bool refused = measures[bar].music.index() == 1;
    EXPECT_EQ(describe_voices(got), describe_voices(w)) << "bar " << bar << (refused ? " (refused)" : "");
  }
  std::printf("LilyPond voices: %zu of %zu notes read in their voice; %zu of %zu bars whole\n", right, notes,
              bars_right, measures.size());
}

TEST(StaffReadingFixtures, EveryKeyAndKeyChangeMatchesItsMidi) {
  // Every major and minor key, each bar a scale over the seven letters in a new key (changes in
  // mid-line with their cancelling naturals, and key signatures at line starts), under treble and
  // alto clefs: each bar's pitches are those LilyPond played.
  auto pdf = score_reader::pdf::ScorePdf::load(test_pdf::read_file(test_pdf::fixture("lilypond-keys.pdf")));
  ASSERT_TRUE(pdf);
  std::vector<score_reader::notation::Measure> measures;
  for (std::size_t p = 0; p < pdf->page_count(); ++p) {
    auto prims = pdf->page(p);
    auto scene = score_reader::page::PageScene::build(prims);
    for (const auto& staff : score_reader::staff_reading::read_page(scene))
      measures.insert(measures.end(), staff.measures.begin(), staff.measures.end());
  }
  Score sc = compare_measures(measures, "lilypond-keys.pdf", "lilypond-keys.truth", true);
  std::printf("LilyPond keys: %zu of %zu notes read with their pitch, onset and duration; %zu of %zu bars whole\n",
              sc.matched, sc.truth_notes, sc.bars_matched, sc.bars);
}
