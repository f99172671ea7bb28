// The notation palette: columns for the screen width, section heights, the accidentals band, wide
// italic cells, placement beside the anchor, and the recent symbols' list and text.
#include <gtest/gtest.h>

#include "shared/src/notation_palette/palette_layout.hpp"
#include "shared/src/notation_palette/recent.hpp"

namespace {

using namespace shared::notation_palette;
using S = NotationSymbol;

// With the screen's corner at 0, 0 the expected origins are also distances from the screen edge.
PaletteLayout lay(float w, float h, std::vector<S> recent = {}, PPoint anchor = {0, 0}) {
  return layout({0, 0}, {w, h}, PaletteMetrics{}, recent, anchor);
}

TEST(PaletteLayoutTest, ColumnsFollowTheScreenWidth) {
  struct Case {
    float width;
    std::uint32_t columns;
    float grid;
  };
  // Cells are 40 wide with gaps of 4, so 6 columns take 6 * 40 + 5 * 4 = 260. With 24 of padding
  // that is 284, just what a screen of 300 leaves between margins of 8. The count is held between
  // 3 and 10, even when 3 columns are wider than the screen.
  const Case cases[] = {{300, 6, 260}, {100, 3, 128}, {800, 10, 436}, {2000, 10, 436}, {0, 3, 128}};
  for (const auto& c : cases) {
    const auto l = lay(c.width, 1000);
    EXPECT_EQ(l.columns, c.columns) << c.width;
    EXPECT_FLOAT_EQ(l.content_size[0], c.grid) << c.width;
    EXPECT_FLOAT_EQ(l.size[0], c.grid + 24) << c.width;
  }
}

TEST(PaletteLayoutTest, HeightsAndScrolling) {
  const auto tall = lay(2000, 2000);
  EXPECT_FLOAT_EQ(tall.content_size[1], 1134);
  EXPECT_FLOAT_EQ(tall.size[0], 460);
  // The frame adds 46 to the content's 1134. On the shorter screen the panel stops at 800, and the
  // 754 left for the view scrolls over the rest.
  EXPECT_FLOAT_EQ(tall.size[1], 1180);
  const auto short_screen = lay(1000, 1000);
  EXPECT_FLOAT_EQ(short_screen.size[1], 800);
  EXPECT_FLOAT_EQ(short_screen.view_size[1], 754);
  EXPECT_FLOAT_EQ(short_screen.view_size[0], 436);
  EXPECT_EQ(tall.headers.size(), 13u);
  EXPECT_EQ(tall.cells.size(), 99u);
  EXPECT_EQ(section_title(kRecentSection), "Recent");
}

TEST(PaletteLayoutTest, RecentSectionAndTheAccidentalsBand) {
  const auto l = lay(2000, 2000, {S::Staccato, S::Natural, S::Sharp});
  ASSERT_EQ(l.headers.size(), 14u);
  EXPECT_EQ(l.headers[0].section, kRecentSection);
  EXPECT_FLOAT_EQ(l.headers[0].rect[1], 0);
  EXPECT_FLOAT_EQ(l.cells[0].rect[1], 22);
  EXPECT_TRUE(l.cells[0].recent);
  EXPECT_EQ(l.cells[2].symbol, S::Sharp);
  EXPECT_FALSE(l.cells[3].recent);
  // The header takes 22, the row 40 and the space after the section 14, which makes 76. One more
  // such section ends at 152.
  EXPECT_FLOAT_EQ(l.headers[1].rect[1], 76);
  EXPECT_FLOAT_EQ(l.cells[3].rect[1], 98);
  ASSERT_EQ(l.bands.size(), 1u);
  // The band reaches 6 past the section on each side: it starts at 76 - 6 and is 436 + 12 wide.
  EXPECT_EQ(l.bands[0].rect, (PRect{-6, 70, 448, 74}));
  EXPECT_FLOAT_EQ(l.headers[2].rect[1], 152);
}

// The recent section shows at most the first eight symbols it is given, in their order.
TEST(PaletteLayoutTest, TheRecentSectionHoldsEightAtMost) {
  // Nine cells would fit into the ten columns, so the limit of eight doesn't come from the width.
  const std::vector<S> nine = {S::Sharp, S::Flat,  S::Natural, S::Fermata, S::Accent,
                               S::Coda,  S::Segno, S::Trill,   S::Turn};
  const auto l = lay(2000, 2000, nine);
  std::vector<S> shown;
  for (const auto& c : l.cells)
    if (c.recent) shown.push_back(c.symbol);
  EXPECT_EQ(shown, std::vector<S>(nine.begin(), nine.begin() + 8));
  EXPECT_EQ(l.headers[1].section, static_cast<std::uint8_t>(shared::notation_stamp::NotationGroup::Accidentals));
}

TEST(PaletteLayoutTest, ItalicTextsSpanSeveralCells) {
  const auto l = lay(2000, 2000);
  auto width_of = [&](S s) {
    for (const auto& c : l.cells)
      if (c.symbol == s) return c.rect[2];
    // A missing symbol gives a width that none of the expectations accepts.
    return -1.0f;
  };
  // A wide cell also covers the gaps it spans: 3 * 40 + 2 * 4 = 128.
  EXPECT_FLOAT_EQ(width_of(S::PocoAPoco), 128);
  EXPECT_FLOAT_EQ(width_of(S::Cantabile), 84);
  EXPECT_FLOAT_EQ(width_of(S::Fine), 40);
  for (const auto& c : l.cells) EXPECT_LE(c.rect[0] + c.rect[2], 436 + 0.01f);
}

TEST(PaletteLayoutTest, PlacementBesideTheAnchor) {
  // The panel opens 12 right of and below the anchor. At 900 it would leave the screen, so it
  // flips to the other side: 900 - 12 - 460 = 428 and 900 - 12 - 800 = 88.
  EXPECT_EQ(lay(1000, 1000, {}, {100, 100}).origin, (PPoint{112, 112}));
  const auto far = lay(1000, 1000, {}, {900, 900});
  EXPECT_EQ(far.origin, (PPoint{428, 88}));
  EXPECT_EQ(far.content_origin, (PPoint{440, 122}));
  // A panel taller than the screen keeps the screen margin at the top.
  const auto tiny = layout({50, 60}, {200, 100}, PaletteMetrics{}, {}, {10, 10});
  EXPECT_FLOAT_EQ(tiny.origin[0], 58);
  EXPECT_FLOAT_EQ(tiny.origin[1], 68);
}

TEST(RecentSymbols, PushReadAndWrite) {
  std::vector<S> full = {S::Sharp, S::Flat, S::Natural, S::Staccato, S::Accent, S::Fermata, S::Tenuto, S::Marcato};
  // The list is changed in place.
  auto pushed = full;
  // A full list drops its last entry, here Marcato, to stay at eight.
  recent_push(pushed, S::Harmonic);
  EXPECT_EQ(pushed.size(), 8u);
  EXPECT_EQ(pushed.front(), S::Harmonic);
  EXPECT_EQ(pushed.back(), S::Tenuto);
  auto again = full;
  // A symbol already in the list moves to the front, so none is lost.
  recent_push(again, S::Natural);
  EXPECT_EQ(again.size(), 8u);
  EXPECT_EQ(again[0], S::Natural);
  EXPECT_EQ(again[1], S::Sharp);
  EXPECT_EQ(again[2], S::Flat);
  // Names aren't trimmed: the space makes the second one unknown, and unknown names are skipped.
  EXPECT_EQ(recent_from_string("Sharp, Flat"), (std::vector<S>{S::Sharp}));
  EXPECT_EQ(recent_from_string("sharp,FLAT,Sharp,nothing"), (std::vector<S>{S::Sharp, S::Flat}));
  EXPECT_TRUE(recent_from_string("").empty());
  EXPECT_EQ(recent_to_string({S::Staccato, S::Natural, S::Sharp, S::Flat}), "Staccato,Natural,Sharp,Flat");
  EXPECT_EQ(recent_from_string(recent_to_string(full)), full);
  // Every copy of the symbol goes before it is put in front.
  std::vector<S> twice = {S::Flat, S::Sharp, S::Natural, S::Sharp};
  recent_push(twice, S::Sharp);
  EXPECT_EQ(twice, (std::vector<S>{S::Sharp, S::Flat, S::Natural}));
}

}  // namespace
