// Piano touch and harmony marks: labels, the two dials, the drawing of each touch sign and of a
// harmony row, and the hit box.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "shared/src/piano_interactive/piano_interactive.hpp"
#include "shared/src/piano_keyboard/mark_layout.hpp"

namespace {

using namespace shared::piano_keyboard;

using shared::piano_interactive::hit;
using shared::piano_interactive::layout;

// Checks marks that hold either a touch sign or a harmony, from label and dial choice to strokes
// and hit box. The helper wraps a numeral, an optional figure and a voice as a harmony mark; touch
// signs are built in place. Layout takes the centre and a size, and the expected numbers below are
// shares of that size, 20 in the sized cases. The order of strokes and texts is part of what is
// checked, because the parts are found by index.
PianoMark harmony(Numeral n, std::optional<Figure> f = {}, VoiceBalance v = VoiceBalance::None) {
  return Harmony{HarmonyMark{n, f, v}};
}

TEST(PianoMarks, Labels) {
  EXPECT_EQ(mark_label(Touch{TouchMark::DropRoll}), "Roll");
  EXPECT_EQ(mark_label(harmony(Numeral::Iii, {}, VoiceBalance::Bass)), "iii \u00b7 B");
  EXPECT_EQ(mark_label(harmony(Numeral::IV, Figure::SixFour)), "IV 6/4");
  // A figure replaces the 7 that belongs to the numeral, so V7 with a figure reads "V 7" or "V
  // 6/5", never "V7 6/5". Without a figure the numeral keeps its own 7.
  EXPECT_EQ(mark_label(harmony(Numeral::V7, Figure::Seven)), "V 7");
  EXPECT_EQ(mark_label(harmony(Numeral::V7, {}, VoiceBalance::Soprano)), "V7 \u00b7 S");
  EXPECT_EQ(mark_label(harmony(Numeral::V7, Figure::SixFive)), "V 6/5");
  EXPECT_EQ(mark_label(harmony(Numeral::I, Figure::Cad64)), "I cad. 6/4");
  // An index past the end of a ring gives an empty text. The rings differ in length: 7 is the last
  // numeral but already past the last figure.
  EXPECT_EQ(HarmonyRing::label(HarmonyRing::Figures, 7), "");
  EXPECT_EQ(HarmonyRing::label(HarmonyRing::Numerals, 8), "");
  EXPECT_EQ(HarmonyRing::label(HarmonyRing::Numerals, 7), "vii\u00b0");
  EXPECT_EQ(HarmonyRing::label(HarmonyRing::Figures, 6), "Cad.");
  PianoMarkData d;
  d.mark = Touch{TouchMark::ArmDrop};
  // A touch sign has no voice to set, so the result is empty. For a harmony a changed copy comes
  // back with the numeral, figure and id kept.
  EXPECT_FALSE(d.with_voice(VoiceBalance::Alto));
  d.mark = harmony(Numeral::Ii, Figure::Six);
  d.id = "m";
  auto v = d.with_voice(VoiceBalance::Alto);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->mark, harmony(Numeral::Ii, Figure::Six, VoiceBalance::Alto));
  EXPECT_EQ(v->id, "m");
}

TEST(PianoMarks, Dials) {
  // 13 units from the press point is still in the dead zone. Outside it four signs are 90 degrees
  // apart, clockwise from the top, and the nearest is taken: (20, 20) is at 135 degrees, 1.5
  // steps, which counts as 2.
  EXPECT_FALSE(touch_dial_pick(13, 0));
  EXPECT_EQ(touch_dial_pick(0, -20), 0u);
  EXPECT_EQ(touch_dial_pick(-20, 0), 3u);
  EXPECT_EQ(touch_dial_pick(20, 20), 2u);
  // Drags on the harmony dial, each a run of pointer offsets and the track each leaves. The inner
  // ring reaches to just under 76 from the press point, a figure is picked from 76 on, and the
  // dead zone and an offset that is not a number change nothing.
  struct Step {
    float dx, dy;
    HarmonyDialTrack after;
  };
  // In the first drag, going back to the inner ring clears the figure, so a figure can be taken
  // back before release. In the second, going from the outer ring straight to the dead zone keeps
  // it. In the third the pointer skips the inner ring, and both picks come from one angle: 90 / 45
  // = 2 for the eight numerals, and 90 / 51.4 = 1.75, nearest to 2, for the seven figures.
  const std::vector<std::vector<Step>> drags = {
      {{0, -40, {0u, std::nullopt}},
       {0, -100, {0u, 0u}},
       {0, -40, {0u, std::nullopt}},
       {NAN, 5, {0u, std::nullopt}},
       {3, 3, {0u, std::nullopt}}},
      {{0, -75.9f, {0u, std::nullopt}}, {0, -76, {0u, 0u}}, {0, -13.9f, {0u, 0u}}},
      {{100, 0, {2u, 2u}}},
  };
  for (std::size_t i = 0; i < drags.size(); ++i) {
    // The track is new for each drag but is kept through its steps, since what a step leaves
    // depends on the earlier ones.
    HarmonyDialTrack t;
    for (const Step& step : drags[i]) {
      t.track(step.dx, step.dy);
      EXPECT_EQ(t, step.after) << "drag " << i << " at " << step.dx << "," << step.dy;
    }
  }
}

TEST(PianoMarks, TouchDrawings) {
  const auto drop = layout(Touch{TouchMark::ArmDrop}, {100, 100}, 20);
  // The sign is a filled triangle with its point down: eight rows across a box of 14 units, then
  // the outline as the ninth stroke. Rows are 14 / 8 = 1.75 apart and drawn 1.15 times as wide, so
  // they overlap and no gap shows.
  ASSERT_EQ(drop.strokes.size(), 9u);
  EXPECT_FLOAT_EQ(drop.strokes[0].width, 1.15f * 14 / 8);
  // The first row lies half a row below the top edge at 93, which is 1/16 of the height. The
  // triangle has narrowed by the same share there, so half its width is 7 * 15/16 = 6.5625.
  EXPECT_NEAR(drop.strokes[0].points[0][0], 100 - 7 * 15.0f / 16, 1e-4);
  EXPECT_NEAR(drop.strokes[0].points[0][1], 93 + 14.0f / 16, 1e-4);
  EXPECT_EQ(drop.strokes[8].points.size(), 4u);
  EXPECT_NEAR(drop.strokes[8].points[2][1], 107, 1e-4);
  EXPECT_FLOAT_EQ(drop.strokes[8].width, 1.6f);
  const auto lift = layout(Touch{TouchMark::WristLift}, {0, 0}, 20);
  ASSERT_EQ(lift.strokes.size(), 2u);
  EXPECT_NEAR(lift.strokes[0].points[0][0], -8, 1e-4);
  // Index 6 is the top of the arc, 10 units above the ends at y = 4.
  EXPECT_NEAR(lift.strokes[0].points[6][1], 4 - 10, 1e-4);
  // The arrowhead at the arc's end (8, 4): its arms 0.12 s to each side and 0.2 s higher.
  ASSERT_EQ(lift.strokes[1].points.size(), 3u);
  EXPECT_NEAR(lift.strokes[1].points[0][0], 8 - 2.4f, 1e-4);
  EXPECT_NEAR(lift.strokes[1].points[0][1], 0, 1e-4);
  EXPECT_NEAR(lift.strokes[1].points[1][0], 8, 1e-4);
  EXPECT_NEAR(lift.strokes[1].points[1][1], 4, 1e-4);
  EXPECT_NEAR(lift.strokes[1].points[2][0], 8 + 2.4f, 1e-4);
  EXPECT_NEAR(lift.strokes[1].points[2][1], 0, 1e-4);
  EXPECT_FLOAT_EQ(lift.strokes[1].width, 1.6f);
  const auto roll = layout(Touch{TouchMark::DropRoll}, {0, 0}, 20);
  // The roll has one stroke more than the arm drop, a curve added at the end, and its middle lies
  // below the sign's centre.
  EXPECT_EQ(roll.strokes.size(), 10u);
  EXPECT_NEAR(roll.strokes[9].points[6][1], 2 + 5, 1e-4);
  const auto cant = layout(Touch{TouchMark::Cantabile}, {0, 0}, 20);
  ASSERT_EQ(cant.texts.size(), 1u);
  EXPECT_NEAR(cant.strokes[0].points[1][0], 0.945f * 20, 1e-4);
  // A size of zero or NaN falls back to 20, so the drawing equals the one above.
  EXPECT_EQ(layout(Touch{TouchMark::Cantabile}, {0, 0}, 0), cant);
  EXPECT_EQ(layout(Touch{TouchMark::Cantabile}, {0, 0}, NAN), cant);
}

TEST(PianoMarks, HarmonyRows) {
  const auto v = layout(harmony(Numeral::V), {50, 60}, 20);
  ASSERT_EQ(v.texts.size(), 1u);
  EXPECT_EQ(v.texts[0].text, "V");
  EXPECT_EQ(v.texts[0].centre, (std::array<float, 2>{50, 60}));
  // The numeral's text size is 0.8 of the mark's size. Alone, it stands exactly on the given
  // centre.
  EXPECT_FLOAT_EQ(v.texts[0].size, 16);
  EXPECT_TRUE(v.strokes.empty());

  const auto cad = layout(harmony(Numeral::I, Figure::Cad64, VoiceBalance::Tenor), {0, 0}, 20);
  ASSERT_EQ(cad.texts.size(), 5u);
  // The row is centred as a whole, so the widths are added up first: the numeral 9.6, the figures
  // 6 and the voice 12, the last two with a gap of 1.6 before them. The total is 30.8 and the row
  // starts at -15.4, which puts the numeral at -10.6, the figures at -1.2 and the voice at 9.4.
  const float n = 9.6f, total = n + 7.6f + 13.6f;
  EXPECT_NEAR(cad.texts[0].centre[0], -total / 2 + n / 2, 1e-4);
  EXPECT_EQ(cad.texts[1].text, "6");
  EXPECT_NEAR(cad.texts[1].centre[0], -total / 2 + n + 1.6f + 3, 1e-4);
  EXPECT_NEAR(cad.texts[1].centre[1], -5, 1e-4);
  EXPECT_EQ(cad.texts[2].text, "4");
  EXPECT_NEAR(cad.texts[2].centre[1], 5, 1e-4);
  EXPECT_EQ(cad.texts[3].text, "T");
  EXPECT_NEAR(cad.texts[3].centre[0], total / 2 - 6, 1e-4);
  // The "cad." text hangs below the row and adds nothing to its width.
  EXPECT_EQ(cad.texts[4].text, "cad.");
  EXPECT_NEAR(cad.texts[4].centre[1], 14.4f, 1e-4);
  ASSERT_EQ(cad.strokes.size(), 1u);
  EXPECT_EQ(cad.strokes[0].points.size(), 21u);
  EXPECT_FLOAT_EQ(cad.strokes[0].width, 1.2f);

  const auto v7 = layout(harmony(Numeral::V7), {0, 0}, 20);
  ASSERT_EQ(v7.texts.size(), 2u);
  // The 7 of V7 is drawn as a text of its own after the V, not as one text "V7".
  EXPECT_EQ(v7.texts[1].text, "7");
}

TEST(PianoMarks, HitBoxIsSymmetric) {
  const PianoMark m = harmony(Numeral::V);
  // "V" at 16: 9.6 wide, 16 high.
  EXPECT_TRUE(hit(m, {100, 100}, 20, {104.79f, 107.99f}));
  // Half the box is 4.8 by 8 and there is no margin around it: 4.79 to the side hits and 4.9
  // misses. The two hits lie in opposite corners, which shows that the box is centred on the mark.
  EXPECT_TRUE(hit(m, {100, 100}, 20, {95.21f, 92.01f}));
  EXPECT_FALSE(hit(m, {100, 100}, 20, {104.9f, 100}));
  EXPECT_FALSE(hit(m, {100, 100}, 20, {100, 108.1f}));
  EXPECT_TRUE(hit(Touch{TouchMark::ArmDrop}, {0, 0}, 20, {0, 0}));
}

}  // namespace
