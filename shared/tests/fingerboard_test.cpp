// The fingerboard diagram and string harmonics: the preset drawing's counts and bracket places,
// position labels, string names, the cell under a pointer, tapping cycles, bracket toggles,
// hits, placement and the size cycle; harmonic diamonds, dots and sounding labels.
#include <gtest/gtest.h>

#include <cmath>

#include "base/src/codec.hpp"
#include "base/src/codec_templates.hpp"
#include "base/src/json_codec.hpp"
#include "shared/src/violin_fingerboard/fingerboard_layout.hpp"
#include "shared/src/violin_harmonic/harmonic_layout.hpp"

namespace {

using namespace shared::violin_fingerboard;
namespace vh = shared::violin_harmonic;
using Dot = fingerboard_cell::Dot;
using Bracket = fingerboard_cell::Bracket;

TEST(FingerboardLayout, FirstPositionHighTwo) {
  const auto d =
      ViolinFingerboardData::from_preset("f", "me", 0, FingerboardPreset::FirstHigh2, {0, 0, 0, 255}, {0, 0}, 1);
  const auto l = layout_at(d, 0, 0, 1);
  EXPECT_EQ(l.texts.size(), 21u);
  EXPECT_EQ(l.bands.size(), 6u);
  ASSERT_EQ(l.strokes.size(), 29u);
  EXPECT_TRUE(l.dots.empty());
  EXPECT_EQ(l.texts.front().text, "1st Pos.");
  EXPECT_FLOAT_EQ(l.strokes[0].width, 2.4f);
  const float xs[] = {13.2f, 25.2f, 37.2f, 49.2f};
  for (int i = 0; i < 4; ++i) {
    const auto& b = l.strokes[25 + i];
    ASSERT_EQ(b.points.size(), 4u);
    EXPECT_NEAR(b.points[1][0], xs[i], 1e-4);
    EXPECT_NEAR(b.points[1][1], 43.5f, 1e-4);
    EXPECT_NEAR(b.points[2][1], 50.5f, 1e-4);
    EXPECT_NEAR(b.points[0][0], xs[i] - 2.6f, 1e-4);
  }
  EXPECT_EQ(l.texts[17].text, "G");
  EXPECT_EQ(l.texts[20].text, "E");
  EXPECT_EQ(l.bands[0].colour, (std::array<std::uint8_t, 4>{128, 128, 128, 110}));
  EXPECT_FLOAT_EQ(l.bands[0].top, 25.75f);
  EXPECT_EQ(l.strokes[5].points.size(), 21u);
}

TEST(FingerboardLayout, LabelsNamesAndPlacement) {
  ViolinFingerboardData d;
  d.position_window = 3;
  const auto l = layout_at(d, 0, 0, 1);
  EXPECT_EQ(l.texts[0].text, "3rd Pos.");
  EXPECT_FLOAT_EQ(l.strokes[0].width, 0.8f);
  EXPECT_EQ(position_label(11), "11th Pos.");
  EXPECT_EQ(position_label(40), "12th Pos.");
  EXPECT_EQ(position_label(0), "1st Pos.");
  EXPECT_EQ(position_label(2), "2nd Pos.");
  d.instrument = BowedInstrument::Cello;
  const auto c = layout_at(d, 0, 0, 1);
  std::string names;
  for (std::size_t i = c.texts.size() - 4; i < c.texts.size(); ++i) names += c.texts[i].text;
  EXPECT_EQ(names, "CGDA");
  const auto p = placement_pos(0.99f, 0.99f, 1, 595, 842);
  EXPECT_FLOAT_EQ(p[0], 1 - 51.0f / 595);
  EXPECT_FLOAT_EQ(p[1], 1 - 78.0f / 842);
  EXPECT_EQ(placement_pos(-1, NAN, 1, 10, 10), (std::array<float, 2>{0, 0}));
  ViolinFingerboardData placed;
  placed.pos = {0.1f, 0.1f};
  EXPECT_TRUE(hit(placed, 100, 100, 8, 10, 0));
  EXPECT_FALSE(hit(placed, 100, 100, 7.9f, 10, -1));
  EXPECT_TRUE(hit(placed, 100, 100, 4, 10, 3));
  EXPECT_TRUE(hit(placed, 100, 100, 10 + 51 + 2, 10 + 78 + 2, NAN));
  EXPECT_FALSE(hit(placed, 100, 100, 10 + 51 + 2.1f, 10, NAN));
}

TEST(FingerboardLayout, NearestCell) {
  const float Y = 19;
  struct Case {
    float px, py;
    std::optional<FingerboardCell> want;
  };
  const Case cases[] = {
      {6, Y + 3.5f, Dot{0, 1}}, {9, Y + 7, Bracket{0, 1}}, {9, Y + 9.5f, Dot{0, 2}}, {6, Y - 10, std::nullopt},
      {6, Y + 7, Dot{0, 1}},    {30, Y - 4.5f, Dot{2, 0}}, {50, Y + 48, Dot{3, 7}},  {52, Y, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(nearest_cell(0, 0, 1, c.px, c.py), c.want) << c.px << "," << c.py;
}

TEST(FingerboardEditing, TapCyclesAndBrackets) {
  ViolinFingerboardData d;
  d.string_dots[0] = {{2, 1}, {4, 2}};
  d.tap_dot(0, 5);
  auto finger_at = [&](std::uint8_t slot) -> int {
    for (const auto& dot : d.string_dots[0])
      if (dot.slot == slot) return dot.finger;
    return -1;
  };
  EXPECT_EQ(finger_at(5), 3);
  d.tap_dot(0, 5);
  EXPECT_EQ(finger_at(5), 4);
  d.tap_dot(0, 5);
  EXPECT_EQ(finger_at(5), 1);
  d.tap_dot(0, 5);
  EXPECT_EQ(finger_at(5), 2);
  d.tap_dot(0, 5);
  EXPECT_EQ(finger_at(5), -1);
  d.tap_dot(1, 9);
  EXPECT_EQ(d.string_dots[1].back().slot, 7);
  const auto before = d;
  d.tap_dot(4, 1);
  EXPECT_EQ(d, before);
  d.tap_dot(2, 0);
  EXPECT_EQ(d.string_dots[2].front(), (FingerboardDot{0, 0}));
  d.tap_dot(2, 0);
  EXPECT_TRUE(d.string_dots[2].empty());

  ViolinFingerboardData b;
  b.string_dots[1] = {{3, 1}, {4, 2}};
  EXPECT_TRUE(b.toggle_bracket(1, 3));
  EXPECT_EQ(b.half_step_brackets, (std::vector<HalfStepBracket>{{1, 3}}));
  EXPECT_TRUE(b.toggle_bracket(1, 3));
  EXPECT_TRUE(b.half_step_brackets.empty());
  b.string_dots[1] = {{3, 1}, {5, 2}};
  EXPECT_FALSE(b.toggle_bracket(1, 3));
  b.string_dots[1] = {{3, 1}, {4, 2}};
  b.tap_dot(0, 1);  // tapping restores the implied bracket
  EXPECT_EQ(b.half_step_brackets, (std::vector<HalfStepBracket>{{1, 3}}));
}

TEST(FingerboardEditing, SizeCycle) {
  const std::pair<float, float> cycle[] = {{1.5f, 0.6f}, {0.599f, 0.6f}, {0.6f, 0.8f}, {1.25f, 1.5f}, {2.0f, 0.6f},
                                           // 1.499 is stored as 1.49899995: 0.001 more is still below 1.5.
                                           {1.499f, 1.5f}};
  for (auto [in, out] : cycle) EXPECT_FLOAT_EQ(next_scale(in), out) << in;
  EXPECT_EQ(scale_label(0.555f), "56%");
  // The stored scale's own percent, rounded once: 0.505 is stored as 0.50499999 (50.499999%), 0.625
  // is exact and its half goes away from zero.
  const std::pair<float, const char*> percents[] = {
      {0.505f, "50%"}, {0.565f, "56%"}, {0.625f, "63%"}, {1.125f, "113%"}};
  for (auto [in, out] : percents) EXPECT_EQ(scale_label(in), out) << in;
  EXPECT_EQ(scale_label(1), "100%");
  EXPECT_EQ(scale_label(0.2f), "50%");
  EXPECT_EQ(scale_label(INFINITY), "100%");
}

vh::ViolinHarmonicData harmonic(vh::HarmonicType type, std::optional<std::uint8_t> pitch, vh::TouchInterval t,
                                bool show) {
  vh::ViolinHarmonicData d;
  d.harmonic_type = type;
  d.stopped_pitch = pitch;
  d.touch_interval = t;
  d.show_sounding_pitch = show;
  return d;
}

TEST(HarmonicLayout, DiamondsDotsAndLabels) {
  const auto natural =
      vh::layout_at(harmonic(vh::HarmonicType::Natural, 69, vh::TouchInterval::Fourth, false), 10, 20, 1);
  ASSERT_EQ(natural.strokes.size(), 1u);
  EXPECT_EQ(natural.strokes[0].points.size(), 5u);
  EXPECT_TRUE(natural.dots.empty() && natural.texts.empty());

  const auto art =
      vh::layout_at(harmonic(vh::HarmonicType::Artificial, 69, vh::TouchInterval::Fourth, true), 100, 200, 1);
  ASSERT_EQ(art.dots.size(), 1u);
  EXPECT_EQ(art.dots[0].centre, (std::array<float, 2>{100, 200}));
  EXPECT_FLOAT_EQ(art.dots[0].radius, 3.25f);
  EXPECT_FLOAT_EQ(art.strokes[0].points[0][1], 190.25f);
  ASSERT_EQ(art.texts.size(), 1u);
  EXPECT_EQ(art.texts[0].text, "(A6)");
  EXPECT_NEAR(art.texts[0].centre[1], 180.15f, 1e-4);
  EXPECT_FLOAT_EQ(art.texts[0].size, 7);

  EXPECT_EQ(vh::sounding_label(harmonic(vh::HarmonicType::Natural, 55, vh::TouchInterval::Octave, true)), "(G4)");
  EXPECT_EQ(vh::sounding_label(harmonic(vh::HarmonicType::Natural, 62, vh::TouchInterval::Fifth, true)), "(A5)");
  EXPECT_EQ(vh::sounding_label(harmonic(vh::HarmonicType::Natural, 120, vh::TouchInterval::MajorThird, true)), "(G9)");
  EXPECT_FALSE(vh::sounding_label(harmonic(vh::HarmonicType::Natural, std::nullopt, vh::TouchInterval::Fifth, true)));
  const auto bare =
      vh::layout_at(harmonic(vh::HarmonicType::Artificial, std::nullopt, vh::TouchInterval::Octave, true), 0, 0, 1);
  EXPECT_EQ(bare.dots.size(), 1u);
  EXPECT_EQ(bare.strokes.size(), 1u);
}

TEST(HarmonicLayout, HitGrowsTheBox) {
  auto d = harmonic(vh::HarmonicType::Natural, 69, vh::TouchInterval::Fourth, false);
  d.pos = {0.5f, 0.5f};
  // The diamond spans 45.8..54.2 by 46.4..53.6 (plus half its width of 1) on a 100 × 100 page.
  EXPECT_TRUE(vh::hit(d, 100, 100, 54.7f + 6, 50, 0));
  EXPECT_FALSE(vh::hit(d, 100, 100, 54.7f + 6.1f, 50, -2));
  EXPECT_TRUE(vh::hit(d, 100, 100, 54.7f + 2.9f, 50, 0.5f));
  EXPECT_FALSE(vh::hit(d, 100, 100, 54.7f + 3.1f, 50, 0.5f));
  EXPECT_TRUE(vh::hit(d, 100, 100, 50, 46.4f - 0.5f - 6, NAN));
}

// Every touch interval: the sounding pitch it names (stopped C4, 60, plus its semitones) and how
// far above the stopped note its diamond stands; the diamond's five points around that centre.
TEST(HarmonicLayout, EachTouchIntervalSoundsAndStandsAtItsDistance) {
  struct Case {
    vh::TouchInterval interval;
    const char* label;
    float above;
  };
  const Case cases[] = {{vh::TouchInterval::Octave, "(C5)", 22.75f},
                        {vh::TouchInterval::Fifth, "(G5)", 13.0f},
                        {vh::TouchInterval::Fourth, "(C6)", 9.75f},
                        {vh::TouchInterval::MajorThird, "(E6)", 6.5f}};
  for (const Case& c : cases) {
    const auto d = harmonic(vh::HarmonicType::Artificial, 60, c.interval, true);
    EXPECT_EQ(vh::sounding_label(d), c.label) << c.label;
    // At unit 2 every length doubles: the stopped note's radius, the diamond and the label.
    const auto l = vh::layout_at(d, 40, 300, 2);
    ASSERT_EQ(l.dots.size(), 1u) << c.label;
    EXPECT_FLOAT_EQ(l.dots[0].radius, 6.5f) << c.label;
    const float cy = 300 - 2 * c.above;
    ASSERT_EQ(l.strokes.size(), 1u) << c.label;
    EXPECT_FLOAT_EQ(l.strokes[0].width, 2) << c.label;
    EXPECT_FALSE(l.strokes[0].dashed) << c.label;
    const std::vector<std::array<float, 2>> diamond = {
        {40 - 8.4f, cy}, {40, cy - 7.2f}, {40 + 8.4f, cy}, {40, cy + 7.2f}, {40 - 8.4f, cy}};
    ASSERT_EQ(l.strokes[0].points.size(), diamond.size()) << c.label;
    for (std::size_t i = 0; i < diamond.size(); ++i) {
      EXPECT_NEAR(l.strokes[0].points[i][0], diamond[i][0], 1e-3) << c.label << " point " << i;
      EXPECT_NEAR(l.strokes[0].points[i][1], diamond[i][1], 1e-3) << c.label << " point " << i;
    }
    ASSERT_EQ(l.texts.size(), 1u) << c.label;
    EXPECT_NEAR(l.texts[0].centre[0], 40, 1e-3) << c.label;
    EXPECT_NEAR(l.texts[0].centre[1], cy - 7.2f - 13, 1e-3) << c.label;
    EXPECT_FLOAT_EQ(l.texts[0].size, 14) << c.label;
    // A natural harmonic stands where it is placed, with no stopped note.
    const auto natural = vh::layout_at(harmonic(vh::HarmonicType::Natural, 60, c.interval, false), 40, 300, 2);
    EXPECT_TRUE(natural.dots.empty() && natural.texts.empty()) << c.label;
    EXPECT_NEAR(natural.strokes[0].points[1][1], 300 - 7.2f, 1e-3) << c.label;
  }
  // A stopped pitch high enough that the sum passes the top is named at 127 for every interval.
  for (const Case& c : cases)
    EXPECT_EQ(vh::sounding_label(harmonic(vh::HarmonicType::Artificial, 127, c.interval, true)), "(G9)") << c.label;
  // Placed on a page, the marking is laid out at unit 1 around its page point.
  auto placed = harmonic(vh::HarmonicType::Artificial, 60, vh::TouchInterval::Fifth, false);
  placed.pos = {0.25f, 0.5f};
  EXPECT_EQ(vh::layout(placed, 400, 600), vh::layout_at(placed, 100, 300, 1));
}

// A diagram read from JSON that is not one says what it expected: a violin fingerboard diagram,
// for a value of the wrong type and for an array too short alike.
TEST(FingerboardRecord, AJsonReadErrorNamesAViolinFingerboardDiagram) {
  for (const char* text : {"7", "\"diagram\"", R"(["f", "me"])"}) {
    const auto read = base::json::read<ViolinFingerboardData>(text, base::json::ReadOptions{});
    ASSERT_FALSE(read.has_value()) << text;
    EXPECT_NE(read.error().find("expected a violin fingerboard diagram"), std::string::npos) << read.error();
  }
}

// A stored diagram's instrument is read leniently: bytes that end after the colour, or an index
// that names no instrument, read as a violin, the rest of the diagram kept.
TEST(FingerboardRecord, AnUnreadableInstrumentReadsAsAViolin) {
  auto d = ViolinFingerboardData::from_preset("f", "me", 2, FingerboardPreset::Fifth, {9, 8, 7, 255}, {0.25f, 0.5f}, 1);
  d.instrument = BowedInstrument::Cello;
  const std::vector<std::uint8_t> bytes = base::encode_record(d);
  ASSERT_EQ(bytes.size(), 79u + 1 + 2 + 2 * 16 + 2 * 4);
  ViolinFingerboardData violin = d;
  violin.instrument = BowedInstrument::Violin;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    BowedInstrument expected;
  };
  auto with_index = [&](std::uint8_t i) {
    auto b = bytes;
    b[b.size() - 4] = i;
    return b;
  };
  const Case cases[] = {
      {"as written", bytes, BowedInstrument::Cello},
      {"ending after the colour", {bytes.begin(), bytes.end() - 4}, BowedInstrument::Violin},
      {"index 3", with_index(3), BowedInstrument::Violin},
      {"index 7", with_index(7), BowedInstrument::Violin},
      {"half an index", {bytes.begin(), bytes.end() - 2}, BowedInstrument::Violin},
  };
  for (const Case& c : cases) {
    const auto read = decode_fingerboard(c.bytes);
    ASSERT_TRUE(read.has_value()) << c.what;
    ViolinFingerboardData expected = d;
    expected.instrument = c.expected;
    EXPECT_EQ(*read, expected) << c.what;
  }
  EXPECT_FALSE(decode_fingerboard({bytes.begin(), bytes.end() - 6}).has_value()) << "the colour cut short";
}

}  // namespace
