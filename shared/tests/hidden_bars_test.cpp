// The players' voicing of a reading's notes and the refused bars the fixer and audition name.
#include <gtest/gtest.h>

#include "shared/src/hidden_bars/score_pages.hpp"
#include "shared/src/hidden_bars/voiced.hpp"

namespace {

namespace hb = shared::hidden_bars;
namespace nt = score_reader::notation;
using score_reader::Frac;
using score_reader::symbols::Clef;
using score_reader::symbols::Ornament;

struct Entry {
  std::uint8_t midi;
  Frac onset, dur;
};

std::vector<Entry> entries_of(const std::vector<hb::ScoreNote>& notes) {
  std::vector<Entry> out;
  for (const auto& n : notes) out.push_back({n.midi, Frac::make(n.onset_num, n.onset_den), Frac::make(n.dur_num, n.dur_den)});
  return out;
}

hb::ScoreNote note_of(std::uint8_t midi, Frac onset, Frac dur) {
  hb::ScoreNote n;
  n.midi = midi;
  n.onset_num = onset.num;
  n.onset_den = onset.den;
  n.dur_num = dur.num;
  n.dur_den = dur.den;
  return n;
}

TEST(Realize, OrnamentsBecomeTheShortNotesTheyStandFor) {
  struct Row {
    const char* what;
    Ornament kind;
    bool delayed;
    Frac dur;
    std::vector<std::pair<std::uint8_t, Frac>> want;  // pitch, length
  };
  const std::uint8_t m = 60, up = 62, lo = 59;
  const Row rows[] = {
      {"trill on a quarter: seven entries, the last main lengthened", Ornament::Trill, false, {1, 4},
       {{m, {1, 32}}, {up, {1, 32}}, {m, {1, 32}}, {up, {1, 32}}, {m, {1, 32}}, {up, {1, 32}}, {m, {1, 16}}}},
      {"trill on a sixteenth: unit 1/64, three entries", Ornament::Trill, false, {1, 16},
       {{m, {1, 64}}, {up, {1, 64}}, {m, {1, 32}}}},
      {"trill on a dotted sixteenth: three of 1/32", Ornament::Trill, false, {3, 32},
       {{m, {1, 32}}, {up, {1, 32}}, {m, {1, 32}}}},
      {"trill shorter than its unit: one main note", Ornament::Trill, false, {1, 128}, {{m, {1, 128}}}},
      {"trill with a remainder after an even count ends on an added main", Ornament::Trill, false, {5, 64},
       {{m, {1, 32}}, {up, {1, 32}}, {m, {1, 64}}}},
      {"mordent on a whole note", Ornament::Mordent, false, {1, 1}, {{m, {1, 32}}, {lo, {1, 32}}, {m, {15, 16}}}},
      {"prall on an eighth", Ornament::Prall, false, {1, 8}, {{m, {1, 32}}, {up, {1, 32}}, {m, {1, 16}}}},
      {"prall on a sixty-fourth: quarter units", Ornament::Prall, false, {1, 64},
       {{m, {1, 256}}, {up, {1, 256}}, {m, {1, 128}}}},
      {"turn on a half note", Ornament::Turn, false, {1, 2},
       {{up, {1, 32}}, {m, {1, 32}}, {lo, {1, 32}}, {m, {13, 32}}}},
      {"reverse turn begins below", Ornament::ReverseTurn, false, {1, 2},
       {{lo, {1, 32}}, {m, {1, 32}}, {up, {1, 32}}, {m, {13, 32}}}},
      {"delayed turn on a quarter", Ornament::Turn, true, {1, 4},
       {{m, {1, 8}}, {up, {1, 32}}, {m, {1, 32}}, {lo, {1, 32}}, {m, {1, 32}}}},
  };
  for (const Row& r : rows) {
    auto base = note_of(m, {1, 2}, r.dur);
    auto got = hb::realize(base, r.kind, r.delayed, up, lo);
    ASSERT_EQ(got.size(), r.want.size()) << r.what;
    Frac at{1, 2};
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].midi, r.want[i].first) << r.what << " #" << i;
      EXPECT_EQ(Frac::make(got[i].dur_num, got[i].dur_den), r.want[i].second) << r.what << " #" << i;
      EXPECT_EQ(Frac::make(got[i].onset_num, got[i].onset_den), at) << r.what << " #" << i;
      EXPECT_EQ(got[i].ornament != 0, i != 0) << r.what << " #" << i;
      at += r.want[i].second;
    }
    EXPECT_EQ(at, (Frac{1, 2} + r.dur)) << r.what;
  }
}

TEST(Realize, OnlyTheFirstNoteKeepsTheSlurInAndOnlyTheLastTheSlurOut) {
  auto base = note_of(67, {0, 1}, {1, 4});
  base.slur_in = base.slur_out = true;
  auto got = hb::realize(base, Ornament::Mordent, false, 69, 66);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_TRUE(got[0].slur_in);
  EXPECT_FALSE(got[0].slur_out);
  EXPECT_FALSE(got[1].slur_in || got[1].slur_out);
  EXPECT_FALSE(got[2].slur_in);
  EXPECT_TRUE(got[2].slur_out);
}

TEST(Voiced, APlainTrebleClefSoundsAnOctaveLowerUnlessItsOctaveIsKept) {
  struct Row {
    const char* what;
    std::optional<Clef> clef;
    std::uint8_t midi;
    bool keep;
    std::uint8_t want;
  };
  const Row rows[] = {
      {"plain G, dropped", Clef::G, 64, false, 52}, {"plain G, stops at 0", Clef::G, 5, false, 0},
      {"plain G, kept", Clef::G, 64, true, 64},     {"G with an octave sign", Clef::G8vb, 64, false, 64},
      {"F clef", Clef::F, 48, false, 48},           {"no clef known", std::nullopt, 64, false, 64},
  };
  for (const Row& r : rows) {
    score_reader::hidden::HiddenNote n;
    n.midi = r.midi;
    n.dur = {1, 4};
    n.clef = r.clef;
    auto got = hb::voiced({n}, r.keep);
    ASSERT_EQ(got.size(), 1u) << r.what;
    EXPECT_EQ(got[0].midi, r.want) << r.what;
  }
}

TEST(Voiced, OrnamentsAreWrittenOutWithLoweredAuxiliariesAndAllIsSortedByOnsetThenPitch) {
  score_reader::hidden::HiddenNote late, trilled, low;
  late.midi = 72, late.onset = {1, 2}, late.dur = {1, 4};
  trilled.midi = 76, trilled.onset = {0, 1}, trilled.dur = {1, 16}, trilled.clef = Clef::G;
  trilled.ornament = nt::Ornamentation{Ornament::Trill, false, 77, 74};
  low.midi = 40, low.onset = {0, 1}, low.dur = {1, 2};
  auto got = entries_of(hb::voiced({late, trilled, low}, false));
  const std::vector<std::tuple<int, Frac, Frac>> want = {
      {40, {0, 1}, {1, 2}}, {64, {0, 1}, {1, 64}}, {65, {1, 64}, {1, 64}}, {64, {1, 32}, {1, 32}}, {72, {1, 2}, {1, 4}}};
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].midi, std::get<0>(want[i])) << i;
    EXPECT_EQ(got[i].onset, std::get<1>(want[i])) << i;
    EXPECT_EQ(got[i].dur, std::get<2>(want[i])) << i;
  }
}

TEST(RefusedBar, NamesARefusalWithItsStaffOrdinalAndReason) {
  hb::Pages pages(1);
  auto& p = pages[0];
  p.staves.resize(2);
  p.staves[0].top = 0.1f, p.staves[0].bottom = 0.15f;
  p.staves[1].top = 0.3f, p.staves[1].bottom = 0.35f;
  auto measure = [](std::uint64_t staff, float x0, nt::Music music) {
    nt::Measure m;
    m.staff = staff;
    m.x0 = x0;
    m.x1 = x0 + 0.2f;
    m.music = std::move(music);
    return m;
  };
  p.measures.push_back(measure(0, 0.1f, nt::Ok{}));
  p.measures.push_back(measure(1, 0.1f, nt::Err{nt::Unplayable::Tuplet}));
  p.measures.push_back(measure(0, 0.3f, nt::Err{nt::Unplayable::DoesNotFill}));
  p.measures.push_back(measure(0, 0.5f, nt::Err{nt::Unplayable::Empty}));
  p.measures.push_back(measure(7, 0.5f, nt::Err{nt::Unplayable::Tuplet}));
  p.measures[2].partial = nt::MeasureMusic{};
  p.measures[2].culprit_x = 0.35f;

  auto b = hb::refused_bar(pages, 0, 2);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->reason, "does_not_fill");
  EXPECT_EQ(b->staff, 0u);
  EXPECT_EQ(b->bar, 2u);
  EXPECT_TRUE(b->partly_read);
  EXPECT_FLOAT_EQ(b->top, 0.1f);
  EXPECT_FLOAT_EQ(b->bottom, 0.15f);
  ASSERT_EQ(b->suspects.size(), 1u);
  EXPECT_FLOAT_EQ(b->suspects[0][0], 0.35f);
  auto t = hb::refused_bar(pages, 0, 1);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->bar, 1u);
  EXPECT_EQ(t->staff, 1u);
  EXPECT_FALSE(t->partly_read);
  struct Row {
    const char* what;
    std::size_t page, measure;
  };
  const Row none[] = {{"read bar", 0, 0}, {"empty bar", 0, 3}, {"unknown staff", 0, 4}, {"past the measures", 0, 5},
                      {"past the pages", 1, 0}};
  for (const Row& r : none) EXPECT_FALSE(hb::refused_bar(pages, r.page, r.measure)) << r.what;
}

}  // namespace
