// The keyboard diagram: box sizes, sanitizing, tapping and transposing, the option row's clamps
// and cycles, the key under a point, hits, placement, and the drawing's strokes and bands.
#include <gtest/gtest.h>

#include <cmath>

#include "shared/src/piano_keyboard/keyboard_layout.hpp"

namespace {

using namespace shared::piano_keyboard;

// Checks the keyboard diagram from its data to its drawing, with expected values in the diagram's
// own units at scale 1. The helper sets octaves and keys directly, without the limits and sorting
// that the editing methods apply, so a test can start from bad data. Editing keeps the keys
// sorted, within the range and with fingers 1 to 5. Box size, key lookup, hits, placement and
// drawing share one geometry, so a change to the key width or the margins shows up in several
// tests at once.
PianoKeyboardData diagram(std::uint8_t octaves, std::vector<KeyDot> keys) {
  PianoKeyboardData d;
  d.octaves = octaves;
  d.keys = std::move(keys);
  return d;
}

TEST(KeyboardDiagram, BoxAndCycles) {
  // Two octaves and the closing C are 15 white keys of 7 units, plus 2 units at each side: 15 * 7
  // + 4 = 109. Three octaves give 22 * 7 + 4 = 158. Zero octaves counts as two, here at twice the
  // size.
  EXPECT_EQ(box_size(2, 1), (Vec2{109, 46}));
  EXPECT_EQ(box_size(3, 1), (Vec2{158, 46}));
  EXPECT_EQ(box_size(0, 2), (Vec2{218, 92}));
  EXPECT_EQ(clamp_octaves(1), 2);
  EXPECT_EQ(clamp_octaves(7), 3);
  EXPECT_EQ(next_octaves(2), 3);
  EXPECT_EQ(next_octaves(3), 2);
  // A value within 0.001 below a size of the cycle counts as that size and moves past it.
  const std::pair<float, float> cycle[] = {{0.5f, 0.6f}, {0.6f, 0.8f}, {1.0f, 1.2f},    {1.3f, 1.5f},   {1.5f, 0.6f},
                                           {4.0f, 0.6f}, {NAN, 0.6f},  {0.7995f, 1.0f}, {1.1995f, 1.5f},
                                           // 1.499 is stored as 1.49899995: 0.001 more is still below 1.5.
                                           {1.499f, 1.5f}};
  for (auto [in, out] : cycle) EXPECT_FLOAT_EQ(next_scale(in), out) << in;
  EXPECT_FLOAT_EQ(clamp_scale(0.3f), 0.5f);
  EXPECT_FLOAT_EQ(clamp_scale(2.0f), 1.5f);
  // Infinity is not limited to 1.5 like other large values; a scale that is not finite gives 1.
  // The label applies the same limits first, so 2.0 reads 150%.
  EXPECT_FLOAT_EQ(clamp_scale(INFINITY), 1.0f);
  EXPECT_EQ(scale_label(2.0f), "150%");
  EXPECT_EQ(scale_label(NAN), "100%");
  EXPECT_EQ(scale_label(0.8f), "80%");
  // The stored scale's own percent, rounded once: 0.505 is stored as 0.50499999 (50.499999%), 0.625
  // is exact, and a half goes away from zero.
  const std::pair<float, const char*> percents[] = {
      {0.505f, "50%"}, {0.515f, "51%"}, {0.565f, "56%"}, {0.635f, "63%"}, {0.625f, "63%"}, {1.125f, "113%"}};
  for (auto [in, out] : percents) EXPECT_EQ(scale_label(in), out) << in;
  // The editor shows either size 320 units wide, so the multiplier is 320 divided by the box
  // width.
  EXPECT_FLOAT_EQ(editor_multiplier(2) * 109, 320);
  EXPECT_FLOAT_EQ(editor_multiplier(3) * 158, 320);
}

TEST(KeyboardDiagram, SanitizeTapTranspose) {
  auto d = diagram(2, {{3, 0}, {3, 4}, {40, 2}, {0, 9}});
  // Key 40 is beyond the last key, 24, and is dropped. Fingers are limited to 1 to 5, so 0 becomes
  // 1 and 9 becomes 5. Of the two dots on key 3 the first stays, and the result is sorted by key.
  EXPECT_EQ(d.sanitized().keys, (std::vector<KeyDot>{{0, 5}, {3, 1}}));
  auto t = diagram(2, {});
  // Two octaves have the keys 0 to 24, the closing C included, so 25 is ignored and 24 is taken.
  t.tap_key(25);
  EXPECT_TRUE(t.keys.empty());
  t.tap_key(24);
  EXPECT_EQ(t.keys, (std::vector<KeyDot>{{24, 1}}));
  t.tap_key(5);
  EXPECT_EQ(t.keys.front(), (KeyDot{5, 1}));
  // Repeated taps step the finger from 1 to 5, and the tap after 5 removes the dot. Key 5 is found
  // at the front because dots are kept sorted by key, not in the order of the taps.
  for (int f = 2; f <= 5; ++f) {
    t.tap_key(5);
    EXPECT_EQ(t.keys.front(), (KeyDot{5, static_cast<std::uint8_t>(f)}));
  }
  t.tap_key(5);
  EXPECT_EQ(t.keys, (std::vector<KeyDot>{{24, 1}}));

  auto up = diagram(2, {{0, 1}, {23, 2}});
  up.transpose(2);
  // A key pushed out of the range is dropped, not wrapped or held at the edge: 23 + 2 = 25 is
  // gone, as is 0 - 1 in the next case.
  EXPECT_EQ(up.keys, (std::vector<KeyDot>{{2, 1}}));
  auto down = diagram(2, {{0, 1}, {23, 2}});
  down.transpose(-1);
  EXPECT_EQ(down.keys, (std::vector<KeyDot>{{22, 2}}));

  auto three = diagram(3, {{30, 2}, {10, 1}});
  // The octave count is limited to 2 first, and then key 30, which no longer fits, is removed.
  three.set_octaves(1);
  EXPECT_EQ(three.octaves, 2);
  EXPECT_EQ(three.keys, (std::vector<KeyDot>{{10, 1}}));
  three.set_octaves(7);
  EXPECT_EQ(three.octaves, 3);

  auto p = PianoKeyboardData::from_preset("k", "me", 1, {0.1f, 0.2f}, KeyboardPreset::Triad2nd, 9, KeyLabels::Pitches,
                                          KeyboardHand::Left, 5, {1, 2, 3, 255});
  EXPECT_EQ(p.octaves, 3);
  EXPECT_FLOAT_EQ(p.scale, 1.5f);
  // The chord is G, C, E from the bottom, with the left hand's little finger on the lowest key and
  // the thumb on the highest.
  EXPECT_EQ(p.keys, (std::vector<KeyDot>{{7, 5}, {12, 2}, {16, 1}}));
  // A pitch label leaves out the octave: key 13 is 13 - 12 = 1, C sharp. The second argument is
  // the finger and matters once the labels are switched to fingers.
  EXPECT_EQ(p.dot_label(13, 1), "C\u266f");
  p.labels = KeyLabels::Fingers;
  EXPECT_EQ(p.dot_label(13, 3), "3");
}

TEST(KeyboardDiagram, NearestKey) {
  struct Case {
    Vec2 p;
    std::optional<std::uint8_t> key;
  };
  // White keys start at x = 2 and are 7 wide, and the keyboard runs from y = 8 to 38. Black keys
  // end at y = 26 and are tried first above that: x = 30 gives 6 at y = 20 but 7 at y = 30. On a
  // border between white keys the right one wins. 108 is past the right edge, 107.
  const Case cases[] = {
      {{9, 20}, 1},
      {{12, 20}, 2},
      {{4.5f, 30}, 0},
      {{106, 30}, 24},
      {{108, 30}, std::nullopt},
      {{50, 7}, std::nullopt},
      {{50, 39}, std::nullopt},
      {{30, 20}, 6},
      {{30, 30}, 7},
      {{29, 30}, 5},
      // A black key takes the pointer up to 2.2 units beside its centre (C♯ at 9, F♯ at 30).
      {{11.19f, 20}, 1},
      {{11.3f, 20}, 2},
      {{6.81f, 20}, 1},
      {{6.7f, 20}, 0},
      {{32.19f, 20}, 6},
      {{32.3f, 20}, 7},
  };
  for (const auto& c : cases) EXPECT_EQ(nearest_key(2, {0, 0}, 1, c.p), c.key) << c.p[0] << "," << c.p[1];
  EXPECT_EQ(nearest_key(3, {0, 0}, 1, {155, 30}), 36);
  // The pointer is taken back to diagram units before the lookup: minus the box's corner, then
  // divided by the scale, which gives (9, 20), the first case above.
  EXPECT_EQ(nearest_key(2, {100, 50}, 2, {100 + 2 * 9, 50 + 2 * 20}), 1);
}

TEST(KeyboardDiagram, HitAndPlacement) {
  auto d = diagram(2, {});
  d.pos = {0.1f, 0.1f};
  const Vec2 page = {600, 800};
  // The box starts at (60, 80). Even with 0 a small margin remains: 1.5 units outside still hits
  // and 2.5 does not. With 3 the margin is 6 and is square at the corners, since 6 to the right
  // and 6 below together still hit.
  EXPECT_TRUE(hit(d, page, {58.5f, 80}, 0));
  EXPECT_FALSE(hit(d, page, {57.5f, 80}, 0));
  EXPECT_TRUE(hit(d, page, {54.5f, 80}, 3));
  EXPECT_TRUE(hit(d, page, {60 + 109 + 6, 80 + 46 + 6}, 3));
  EXPECT_FALSE(hit(d, page, {60 + 109 + 6.5f, 80}, 3));
  const Vec2 a = placement_pos(2, {0.95f, 0.5f}, 1, page);
  // The upper limit leaves room for the whole box, so its right edge ends at the page's edge.
  EXPECT_FLOAT_EQ(a[0], 1 - 109.0f / 600);
  EXPECT_FLOAT_EQ(a[1], 0.5f);
  const Vec2 b = placement_pos(2, {-0.2f, 1.4f}, 1, page);
  EXPECT_FLOAT_EQ(b[0], 0);
  EXPECT_FLOAT_EQ(b[1], 1 - 46.0f / 800);
  // A page without size would divide by zero, and NaN cannot be limited by comparing; both give 0.
  const Vec2 tiny = placement_pos(2, {0.5f, NAN}, 1, {0, 0});
  EXPECT_FLOAT_EQ(tiny[0], 0);
  EXPECT_FLOAT_EQ(tiny[1], 0);
}

TEST(KeyboardDiagram, DrawingOfTwoOctaves) {
  auto d = diagram(2, {{1, 2}, {4, 3}});
  d.color = {10, 20, 30, 255};
  const auto l = layout_at(d, {0, 0}, 1);
  // The outline comes first, then the 14 borders between 15 white keys, so stroke i is the border
  // at x = 2 + 7 * i. Short borders start at 26, where the black keys end.
  ASSERT_EQ(l.strokes.size(), 1u + 14u);
  EXPECT_EQ(l.strokes[0].points, (std::vector<std::array<float, 2>>{{2, 8}, {107, 8}, {107, 38}, {2, 38}, {2, 8}}));
  EXPECT_FLOAT_EQ(l.strokes[0].width, 0.6f);
  // Separators: full height at E|F (i = 3) and B|C (i = 7), short elsewhere.
  EXPECT_FLOAT_EQ(l.strokes[1].points[0][1], 26);
  EXPECT_FLOAT_EQ(l.strokes[3].points[0][1], 8);
  EXPECT_FLOAT_EQ(l.strokes[7].points[0][1], 8);
  EXPECT_FLOAT_EQ(l.strokes[3].points[0][0], 23);
  // Ten black keys, then the white patch under the black key's dot.
  ASSERT_EQ(l.bands.size(), 11u);
  const shared::violin_guide::GuideBand& first = l.bands[0];
  // C sharp is centred on the border at x = 9 and is 2.2 wide to each side.
  EXPECT_EQ((std::array<float, 4>{first.left, first.top, first.right, first.bottom}),
            (std::array<float, 4>{6.8f, 8, 11.2f, 26}));
  EXPECT_EQ(l.bands[0].colour, d.color);
  // The patch comes after the black keys so that it is painted over them; without it the dot would
  // have the same colour as its key.
  EXPECT_EQ(l.bands[10].colour, (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
  ASSERT_EQ(l.dots.size(), 2u);
  EXPECT_EQ(l.dots[0].centre, (std::array<float, 2>{9, 22}));
  EXPECT_FLOAT_EQ(l.dots[0].radius, 1.5f);
  EXPECT_EQ(l.dots[1].centre, (std::array<float, 2>{19.5f, 33}));
  ASSERT_EQ(l.texts.size(), 2u);
  EXPECT_EQ(l.texts[0].text, "2");
  // A black key's label stands above the keyboard, at y = 4, and a white key's below it, at y =
  // 42.
  EXPECT_EQ(l.texts[0].centre, (std::array<float, 2>{9, 4}));
  EXPECT_EQ(l.texts[1].centre, (std::array<float, 2>{19.5f, 42}));
  EXPECT_FLOAT_EQ(l.texts[1].size, 5.5f);
  auto page = d;
  page.pos = {0.5f, 0.25f};
  page.scale = 9;
  const auto on_page = layout(page, {200, 400});
  // The stored scale 9 is limited to 1.5 while drawing. The box's corner is at (100, 100), and the
  // outline starts 2 and 8 scaled units inside it.
  EXPECT_FLOAT_EQ(on_page.strokes[0].points[0][0], 100 + 2 * 1.5f);
  EXPECT_FLOAT_EQ(on_page.strokes[0].points[0][1], 100 + 8 * 1.5f);
  EXPECT_EQ(layout_at(diagram(3, {}), {0, 0}, 1).bands.size(), 15u);
}

}  // namespace
