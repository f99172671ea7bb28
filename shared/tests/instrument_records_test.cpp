// The instrument records' own operations: fingerboard presets and sanitising, harmonics and
// their pitches, piano labels and presets. Bowed-string families, guide layouts, ruler clamps,
// rhythm notes and score patches are in guide_ruler_patch_records_test.cpp.
#include <gtest/gtest.h>

#include <cmath>

#include "base/src/codec.hpp"
#include "base/src/codec_templates.hpp"
#include "shared/src/piano_guide/piano_guide.hpp"
#include "shared/src/piano_keyboard/piano_keyboard.hpp"
#include "shared/src/piano_stamp/piano_stamp.hpp"
#include "shared/src/violin_fingerboard/violin_fingerboard.hpp"
#include "shared/src/violin_harmonic/violin_harmonic.hpp"

namespace {

using namespace shared::violin_fingerboard;
using Dots = std::vector<FingerboardDot>;

TEST(Fingerboard, Presets) {
  auto low1 = ViolinFingerboardData::from_preset("f", "me", 2, FingerboardPreset::FirstLow1, {1, 2, 3, 4}, {0, 0}, 9);
  for (const auto& s : low1.string_dots) EXPECT_EQ(s, (Dots{{0, 0}, {1, 1}, {3, 2}, {5, 3}, {7, 4}}));
  EXPECT_EQ(low1.half_step_brackets.size(), 4u);
  for (const auto& b : low1.half_step_brackets) EXPECT_EQ(b.lower_slot, 0);
  EXPECT_EQ(low1.position_window, 1);
  EXPECT_EQ(low1.scale, 1.5f);
  EXPECT_EQ(low1.instrument, BowedInstrument::Violin);
  auto fifth = low1.with_preset(FingerboardPreset::Fifth);
  EXPECT_EQ(fifth.string_dots[2], (Dots{{2, 1}, {3, 2}, {5, 3}, {7, 4}}));
  EXPECT_EQ(fifth.half_step_brackets[0].lower_slot, 2);
  EXPECT_EQ(fifth.position_window, 5);
  EXPECT_EQ(fifth.color, low1.color);
}

TEST(Fingerboard, Sanitising) {
  ViolinFingerboardData d;
  d.string_dots[0] = {{5, 2}, {3, 0}, {5, 3}, {9, 1}, {0, 3}};
  d.string_dots[2] = {{4, 1}, {5, 2}};
  d.half_step_brackets = {{2, 4}, {2, 4}, {1, 0}};
  d.position_window = 0;
  d.scale = 0.2f;
  auto s = d.sanitized();
  EXPECT_EQ(s.string_dots[0], (Dots{{0, 0}, {3, 1}, {5, 2}}));
  EXPECT_EQ(s.half_step_brackets, (std::vector<HalfStepBracket>{{2, 4}}));
  EXPECT_EQ(s.position_window, 1);
  EXPECT_EQ(s.scale, 0.5f);
  d.half_step_brackets.clear();
  EXPECT_TRUE(d.sanitized().half_step_brackets.empty());  // never added back
  d.position_window = 200;
  d.scale = NAN;
  EXPECT_EQ(d.sanitized().position_window, 12);
  EXPECT_EQ(d.sanitized().scale, 1.0f);
  EXPECT_EQ(clamp_scale(INFINITY), 1.0f);
  EXPECT_FALSE(d.is_blank());
  EXPECT_TRUE(ViolinFingerboardData{}.is_blank());
  ViolinFingerboardData big;
  big.id = "a";
  big.author = "b";
  for (int i = 0; i < 15; ++i) big.string_dots[i % 4].push_back({1, 1});
  big.half_step_brackets.resize(4);
  EXPECT_EQ(base::encoded_size(big), 119u);
}

TEST(Fingerboard, NineFieldItemsReadAsViolins) {
  ViolinFingerboardDataV1 old;
  old.id = "x";
  old.position_window = 4;
  auto bytes = base::encode_record(old);
  auto r = decode_fingerboard(bytes);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->instrument, BowedInstrument::Violin);
  EXPECT_EQ(r->position_window, 4);
  for (uint8_t b : {3, 0, 0, 0}) bytes.push_back(b);
  const auto unknown = decode_fingerboard(bytes);  // an instrument this program does not know
  ASSERT_TRUE(unknown.has_value());
  EXPECT_EQ(unknown->instrument, BowedInstrument::Violin);
  EXPECT_EQ(unknown->position_window, 4);
  std::map<std::string, ViolinFingerboardDataV1> m{{"key", old}};
  auto up = upgrade_v1(m);
  EXPECT_EQ(up.at("key").id, "x");
}

TEST(Harmonic, PitchesAndStyles) {
  using namespace shared::violin_harmonic;
  EXPECT_EQ(Pitch::name(69), "A4");
  EXPECT_EQ(Pitch::name(61), "C\u266f4");
  EXPECT_EQ(Pitch::name(96), "C7");
  EXPECT_EQ(Pitch::name(0), "C-1");
  EXPECT_EQ(Pitch::stepped(95, 4), 96);
  EXPECT_EQ(next(ViolinString::E), ViolinString::G);
  EXPECT_EQ(next(TouchInterval::MajorThird), TouchInterval::Octave);
  HarmonicStyle st;
  st.string = ViolinString::E;
  st.stopped_pitch = 30;
  EXPECT_EQ(stopped(st), 76);
  st.harmonic_type = HarmonicType::Artificial;
  EXPECT_EQ(stopped(st), 55);
  st.stopped_pitch = 120;
  EXPECT_EQ(stopped(st), 96);
  ViolinHarmonicData h;
  h.stopped_pitch = 62;
  HarmonicStyle current;
  current.stopped_pitch = 80;
  EXPECT_EQ(h.style(current).string, ViolinString::D);
  EXPECT_EQ(h.style(current).stopped_pitch, 80);
  h.stopped_pitch = 64;
  EXPECT_EQ(h.style(current).string, current.string);
  auto made = ViolinHarmonicData::from_style("h", "me", 1, st, {1, 2, 3, 4}, {0.5f, 0.5f});
  EXPECT_EQ(made.stopped_pitch, 96);
  EXPECT_EQ(made.harmonic_type, HarmonicType::Artificial);
}

TEST(PianoRecords, LabelsAndPresets) {
  using namespace shared;
  EXPECT_EQ(piano_guide::label(piano_guide::SubstitutionMark::ThumbUnder), "1_");
  EXPECT_EQ(piano_guide::label(piano_guide::SubstitutionMark::CrossOver4), "4^");
  EXPECT_EQ(piano_guide::label(piano_guide::SubstitutionMark::Sub45), "4\u20135");
  EXPECT_EQ(piano_guide::label(piano_guide::HandMark::ClefCrossDown), "Down");
  EXPECT_EQ(piano_guide::clamp_width(NAN), 1.5f);
  EXPECT_EQ(piano_stamp::label(piano_stamp::PianoSymbol::Finger3, piano_stamp::HandPrefix::Right, true), "(R3)");
  EXPECT_EQ(piano_stamp::label(piano_stamp::PianoSymbol::PedalDown, piano_stamp::HandPrefix::Left, true), "\U0001D1AE");
  auto dots = piano_keyboard::preset_dots(piano_keyboard::KeyboardPreset::Triad2nd, piano_keyboard::KeyboardHand::Left);
  EXPECT_EQ(dots, (std::vector<piano_keyboard::KeyDot>{{7, 5}, {12, 2}, {16, 1}}));
  EXPECT_EQ(piano_keyboard::label(piano_keyboard::Numeral::ViiDim), "vii\u00b0");
  piano_stamp::PianoStampData s;
  auto b = base::encode_record(s);
  b[8 + 8 + 2 + 8] = 10;
  EXPECT_FALSE(base::decode_strict<piano_stamp::PianoStampData>(b).has_value());
}

}  // namespace
