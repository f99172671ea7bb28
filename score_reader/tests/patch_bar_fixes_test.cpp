#include "score_reader/src/patch_engine/bar_fixes.hpp"

#include <gtest/gtest.h>

#include "score_reader/tests/export_support.hpp"

namespace {

using namespace export_test;
using score_reader::hidden::BarStart;
using score_reader::hidden::HiddenMusic;
using score_reader::hidden::HiddenNote;
using score_reader::musicxml::AddedNote;
using score_reader::musicxml::PitchEdit;
using score_reader::notation::Clef;
namespace pe = score_reader::patch_engine;

// The staff of `page_of`: top line at 0.1, bottom line at 0.14, so one step is 0.005.
constexpr float kTop = 0.1f, kStep = 0.005f;
float height_of(int32_t step) { return kTop + float(38 - step) * kStep; }  // under a treble clef

// A bar from x0 to x1 whose notes are read at the given steps, heads at the given xs.
Measure bar_with(float x0, float x1, std::vector<uint8_t> midi, std::vector<int32_t> steps, std::vector<float> xs,
                 int32_t top = 38) {
  Measure m = read_bar(0, x0, x1, midi, steps);
  auto& r = std::get<Ok>(m.music).music;
  for (std::size_t i = 0; i < xs.size(); ++i) r.heads[i] = {xs[i], kTop + float(top - steps[i]) * kStep};
  m.clef = Clef::G;
  return m;
}

TEST(PatchBarFixes, AlterationOfAPitchOnAStep) {
  struct Row {
    int32_t step, midi, alter;
  };
  const Row rows[] = {
      {31, 66, 1},                                    // F4 and F sharp
      {31, 64, -1},                                   // F4 and E
      {31, 65 + 7, -5}, {31, 65 + 6, 6}, {-4, 5, 0},  // the F below C0, by floor division
      {28, 60, 0},
  };
  for (const Row& r : rows) EXPECT_EQ(pe::current_alter(r.step, r.midi), r.alter) << r.step << " " << r.midi;
}

TEST(PatchBarFixes, FramesFromAReadNoteOrTheClef) {
  // Only a clef: treble, no key.
  Measure clef_only = refused_bar(0, 0.1f, 0.5f, Unplayable::UnreadNote);
  clef_only.clef = Clef::G;
  const PageNotation bare = page_of(1, {clef_only});
  EXPECT_EQ(pe::pitch_frame(bare, 0), (pe::PitchFrame{38, 0, {}}));
  EXPECT_EQ(pe::printed_midi(bare, 0, 0.2f, height_of(38)), 77);  // the top line, F5
  EXPECT_EQ(pe::printed_midi(bare, 0, 0.2f, height_of(31)), 65);  // F4
  EXPECT_EQ(pe::printed_midi(bare, 0, 0.2f, height_of(28)), 60);  // middle C on a ledger line
  // Calibrated from the first note, an E4 on the bottom line; under a G8vb clef it sounds E3.
  const PageNotation read = page_of(1, {bar_with(0.1f, 0.5f, {64}, {30}, {0.15f})});
  EXPECT_EQ(pe::pitch_frame(read, 0), (pe::PitchFrame{38, 0, {}}));
  Measure low = bar_with(0.1f, 0.5f, {52}, {30}, {0.15f});
  low.clef = Clef::G8vb;
  EXPECT_EQ(pe::pitch_frame(page_of(1, {low}), 0), (pe::PitchFrame{38, -12, {}}));
  // A bass clef's frame.
  Measure bass = clef_only;
  bass.clef = Clef::F;
  EXPECT_EQ(pe::pitch_frame(page_of(1, {bass}), 0), (pe::PitchFrame{26, 0, {}}));
  // Nothing to calibrate from, or nothing there.
  EXPECT_EQ(pe::pitch_frame(page_of(1, {refused_bar(0, 0.1f, 0.5f, Unplayable::NoClef)}), 0), std::nullopt);
  EXPECT_EQ(pe::pitch_frame(bare, 3), std::nullopt);
  EXPECT_EQ(pe::printed_midi(bare, 3, 0.2f, 0.1f), std::nullopt);
  // The key comes from the nearest bar that has one.
  Measure keyed = bar_with(0.5f, 0.9f, {67}, {32}, {0.6f});
  std::get<Ok>(keyed.music).music.written.key = Key{0, 0, 0, 1, 0, 0, 0};
  const PageNotation in_g = page_of(1, {clef_only, keyed});
  EXPECT_EQ(pe::printed_midi(in_g, 0, 0.2f, height_of(38)), 78);
}

TEST(PatchBarFixes, AnAccidentalHoldsOnItsLineToTheBarsEnd) {
  // Bar 1: an F sharp on the top line at x 0.2; bar 2: a G, the F sharp held into it.
  Measure second = bar_with(0.5f, 0.9f, {79}, {39}, {0.6f});
  std::get<Ok>(second.music).music.held.push_back({78, F(0, 1), F(1, 4), 0});
  const PageNotation page = page_of(1, {bar_with(0.1f, 0.5f, {78}, {38}, {0.2f}), second});
  EXPECT_EQ(pe::printed_midi(page, 0, 0.3f, height_of(38)), 78);   // later on the same line
  EXPECT_EQ(pe::printed_midi(page, 0, 0.2f, height_of(38)), 78);   // at the sharp itself
  EXPECT_EQ(pe::printed_midi(page, 0, 0.15f, height_of(38)), 77);  // before it
  EXPECT_EQ(pe::printed_midi(page, 0, 0.3f, height_of(31)), 65);   // the F an octave lower
  EXPECT_EQ(pe::printed_midi(page, 1, 0.7f, height_of(38)), 77);   // the next bar: the key again
}

TEST(PatchBarFixes, ASemitoneEditCarriesToTheBarsRightEdge) {
  const PageNotation page =
      page_of(1, {bar_with(0.1f, 0.3f, {65}, {31}, {0.15f}), bar_with(0.3f, 0.5f, {65}, {31}, {0.35f})});
  const PitchEdit e = pe::carried_edit(page, 2, 1, 0.15f, height_of(31));
  EXPECT_EQ(e.page, 2u);
  EXPECT_EQ(e.semitones, 1);
  EXPECT_EQ(e.end_x, 0.3f);
  EXPECT_FALSE(e.remove || e.length || e.moved_to);
  // Six spaces (0.06) below the staff still finds it; further off, or outside every bar, no carry.
  EXPECT_EQ(pe::carried_edit(page, 0, 1, 0.15f, 0.14f + 0.059f).end_x, 0.3f);
  EXPECT_EQ(pe::carried_edit(page, 0, 1, 0.15f, 0.14f + 0.07f).end_x, std::nullopt);
  EXPECT_EQ(pe::carried_edit(page, 0, 1, 0.05f, height_of(31)).end_x, std::nullopt);
}

HiddenNote played(float x, float y, uint8_t midi, Frac onset, Frac dur = F(1, 4), uint8_t voice = 0) {
  HiddenNote n;
  n.x = x;
  n.y = y;
  n.midi = midi;
  n.onset = onset;
  n.dur = dur;
  n.voice = voice;
  return n;
}

std::vector<uint8_t> pitches(const HiddenMusic& m) {
  std::vector<uint8_t> out;
  for (const auto& n : m.notes) out.push_back(n.midi);
  return out;
}

// Two bars of four Fs on one line, the first bar from x 0.1 to 0.3.
HiddenMusic four_fs_twice() {
  HiddenMusic m;
  m.bar_starts = {{0, F(0, 1), 0.1f}, {0, F(1, 1), 0.3f}};
  for (int b = 0; b < 2; ++b)
    for (uint32_t i = 0; i < 4; ++i)
      m.notes.push_back(
          played(0.12f + 0.2f * float(b) + 0.04f * float(i), height_of(31), 65, F(4 * uint32_t(b) + i, 4)));
  return m;
}

TEST(PatchBarFixes, FixesOfPitchAndRemoval) {
  const PageNotation page =
      page_of(1, {bar_with(0.1f, 0.3f, {65}, {31}, {0.12f}), bar_with(0.3f, 0.5f, {65}, {31}, {0.32f})});
  const float y = height_of(31);
  HiddenMusic carried = four_fs_twice();
  pe::apply_fixes(0, page, carried, {pe::carried_edit(page, 0, 1, 0.12f, y)}, {});
  EXPECT_EQ(pitches(carried), (std::vector<uint8_t>{66, 66, 66, 66, 65, 65, 65, 65}));

  HiddenMusic removed = four_fs_twice();
  PitchEdit gone{0, 0.16f, y, std::nullopt, true, 0, std::nullopt};
  pe::apply_fixes(0, page, removed, {gone}, {});
  ASSERT_EQ(removed.notes.size(), 7u);
  EXPECT_FLOAT_EQ(removed.notes[1].x, 0.2f);

  HiddenMusic high = four_fs_twice();
  high.notes[0].midi = 125;
  PitchEdit up{0, 0.12f, y, std::nullopt, false, 5, std::nullopt, height_of(33)};
  PitchEdit elsewhere{1, 0.16f, y, std::nullopt, true, 0, std::nullopt};
  pe::apply_fixes(0, page, high, {up, elsewhere}, {});
  ASSERT_EQ(high.notes.size(), 8u);
  EXPECT_EQ(high.notes[0].midi, 127);
  EXPECT_FLOAT_EQ(high.notes[0].y, height_of(33));
  EXPECT_FLOAT_EQ(high.notes[1].y, y);
}

TEST(PatchBarFixes, ShorteningANoteMovesTheLaterNotesOfItsVoice) {
  const PageNotation page = page_of(1, {bar_with(0.1f, 0.3f, {65}, {31}, {0.12f})});
  HiddenMusic m = four_fs_twice();
  m.notes.push_back(played(0.2f, height_of(28), 48, F(1, 2), F(1, 2), 1));  // another voice
  PitchEdit shorter{0, 0.12f, height_of(31), std::nullopt, false, 0, F(1, 8)};
  pe::apply_fixes(0, page, m, {shorter}, {});
  std::vector<std::pair<Frac, Frac>> voice0, voice1;
  for (const auto& n : m.notes) (n.voice ? voice1 : voice0).push_back({n.onset, n.dur});
  EXPECT_EQ(voice0, (std::vector<std::pair<Frac, Frac>>{{F(0, 1), F(1, 8)},
                                                        {F(1, 8), F(1, 4)},
                                                        {F(3, 8), F(1, 4)},
                                                        {F(5, 8), F(1, 4)},
                                                        {F(1, 1), F(1, 4)},
                                                        {F(5, 4), F(1, 4)},
                                                        {F(3, 2), F(1, 4)},
                                                        {F(7, 4), F(1, 4)}}));
  EXPECT_EQ(voice1, (std::vector<std::pair<Frac, Frac>>{{F(1, 2), F(1, 2)}}));
}

TEST(PatchBarFixes, AddedNotesJoinTheirBar) {
  Measure second = bar_with(0.3f, 0.5f, {65}, {31}, {0.32f});
  second.clef = Clef::F;
  const PageNotation page = page_of(1, {bar_with(0.1f, 0.3f, {65}, {31}, {0.12f}), second});
  HiddenMusic m = four_fs_twice();
  const AddedNote in_second{0, 0, 0.3f, F(1, 8), F(1, 8), 0.34f, 0.12f, 50};
  const AddedNote no_bar{0, 0, 0.7f, F(0, 1), F(1, 4), 0.72f, 0.12f, 51};
  const AddedNote other_page{1, 0, 0.3f, F(0, 1), F(1, 4), 0.32f, 0.12f, 52};
  pe::apply_fixes(0, page, m, {}, {in_second, no_bar, other_page});
  ASSERT_EQ(m.notes.size(), 9u);
  const HiddenNote& added = m.notes[5];  // after the F at 1 and before the one at 5/4
  EXPECT_EQ(added.midi, 50);
  EXPECT_EQ(added.onset, F(9, 8));
  EXPECT_EQ(added.dur, F(1, 8));
  EXPECT_EQ(added.clef, Clef::F);
  EXPECT_EQ(added.x, 0.34f);
}

}  // namespace
