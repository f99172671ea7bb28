// The guitar chord diagram's geometry: fret and numeral clamps, tuning badges and presets, the
// box and grid origin, and the cell under a pointer.
#include <gtest/gtest.h>

#include "shared/src/fretboard/fretboard_geometry.hpp"

namespace shared::fretboard {
namespace {

using T = std::vector<std::string>;

// Fret counts are held to 4..5 and starting frets to 1..19; the numeral shares that upper bound,
// so 25 reads XIX. Strings count from the right, 20 apart at width 100: string 3 sits at (6 - 3) *
// 20 = 60, and 0 and 9 clamp to strings 1 and 6.
TEST(GuitarFretboard, ClampsAndNumerals) {
  EXPECT_EQ(clamp_frets(0), 4);
  EXPECT_EQ(clamp_frets(4), 4);
  EXPECT_EQ(clamp_frets(255), 5);
  EXPECT_EQ(clamp_starting_fret(0), 1);
  EXPECT_EQ(clamp_starting_fret(7), 7);
  EXPECT_EQ(clamp_starting_fret(30), 19);
  EXPECT_FALSE(position_label(1));
  EXPECT_EQ(position_label(2), "II");
  EXPECT_EQ(position_label(12), "XII");
  EXPECT_EQ(position_label(25), "XIX");
  EXPECT_FLOAT_EQ(string_x(6, 100), 0);
  EXPECT_FLOAT_EQ(string_x(1, 100), 100);
  EXPECT_FLOAT_EQ(string_x(0, 100), 100);
  EXPECT_FLOAT_EQ(string_x(9, 100), 0);
  EXPECT_FLOAT_EQ(string_x(3, 100), 60);
}

// Tunings run from string 1 to string 6, while the badge is written the other way round. An empty
// list stands for standard tuning, and five strings give no badge.
TEST(GuitarFretboard, TuningsAndPresets) {
  const T standard = {"E", "B", "G", "D", "A", "E"};
  const T drop_d = {"E", "B", "G", "D", "A", "D"};
  const T lute = {"E", "B", "F\u266f", "D", "A", "E"};
  EXPECT_FALSE(tuning_badge(T{}));
  EXPECT_FALSE(tuning_badge(standard));
  EXPECT_EQ(tuning_badge(drop_d), "D A D G B E");
  EXPECT_EQ(tuning_badge(lute), "E A D F\u266f B E");
  EXPECT_FALSE(tuning_badge(T{"E", "B", "G", "D", "A"}));
  EXPECT_EQ(preset_name(T{}), "Standard");
  EXPECT_EQ(preset_name(drop_d), "Drop D");
  EXPECT_EQ(preset_name(standard), "Standard");
  EXPECT_FALSE(preset_name(T{"E", "B", "G", "D", "A", "C"}));
  ASSERT_EQ(tuning_presets().size(), 4u);
  EXPECT_EQ(tuning_presets()[3].name, "Double Drop D");
  EXPECT_EQ(preset_tuning(tuning_presets()[1].strings), drop_d);
}

TEST(GuitarFretboard, BoxGridAndCells) {
  const T drop_d = {"E", "B", "G", "D", "A", "D"};
  // Height is the grid's top plus 28 per fret: 36 + 5 * 28 = 176 here, 19 + 4 * 28 = 131 for the
  // plain box.
  const auto box = diagram_box(5, 3, drop_d, 100);
  EXPECT_FLOAT_EQ(box[0], 134);
  EXPECT_FLOAT_EQ(box[1], 176);
  const auto plain = diagram_box(4, 1, T{}, 100);
  EXPECT_FLOAT_EQ(plain[0], 100);
  EXPECT_FLOAT_EQ(plain[1], 131);
  const auto origin = grid_origin(3, drop_d, 100);
  EXPECT_FLOAT_EQ(origin[0], 34);
  EXPECT_FLOAT_EQ(origin[1], 36);
  // The hit area reaches 2 past the box, so -2 and 131 + 2 still count.
  EXPECT_TRUE(diagram_hit(4, 1, T{}, -2, 133, 0, 0, 100));
  EXPECT_FALSE(diagram_hit(4, 1, T{}, -2.1f, 50, 0, 0, 100));

  using C = std::optional<std::pair<std::uint8_t, std::uint8_t>>;
  struct Case {
    float px, py;
    C want;
  };
  // Rows count from 0 at y = 19, and 255 marks a pointer above that line. x = 50 lies midway
  // between strings 3 and 4 and goes to 3. The bottom edge, 131, is already outside.
  const Case cases[] = {
      {100, 50, C{{1, 1}}}, {0, 10, C{{6, 255}}},    {0, -1, C{}}, {-11, 50, C{}}, {50, 19, C{{3, 0}}},
      {50, 131, C{}},       {50, 130.9f, C{{3, 3}}},
  };
  for (const auto& c : cases) EXPECT_EQ(nearest_cell(4, 1, T{}, c.px, c.py, 0, 0, 100), c.want) << c.px << "," << c.py;
  EXPECT_FALSE(nearest_cell(4, 1, T{}, 10, 10, 0, 0, 0));
  // The row is counted within the diagram: it is 4 although the diagram starts at fret 3.
  EXPECT_EQ(nearest_cell(5, 3, drop_d, 34, 36 + 0.28f * 100 * 4.5f, 0, 0, 100), (C{{6, 4}}));
}

}  // namespace
}  // namespace shared::fretboard
