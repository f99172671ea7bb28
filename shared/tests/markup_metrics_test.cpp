/*
 * Pins the colour given to a voice and the opaque colour that stands in for a translucent multiply
 * paint on white.
 */
#include "shared/src/markup_metrics/markup_metrics.hpp"

#include <gtest/gtest.h>

namespace shared::markup_metrics {
namespace {

TEST(MarkupMetrics, VoiceColours) {
  struct Case {
    std::uint8_t voice, alpha;
    Rgba out;
  };
  // Voices 0 and 5 get the colour of voice 1, and alpha never drops below 26.
  const Case cases[] = {{1, 128, {255, 107, 107, 128}}, {2, 200, {77, 150, 255, 200}},
                        {3, 30, {255, 217, 61, 30}},    {5, 0, {255, 107, 107, 26}},
                        {0, 25, {255, 107, 107, 26}},   {2, 26, {77, 150, 255, 26}}};
  for (const auto& c : cases) EXPECT_EQ(voice_color(c.voice, c.alpha), c.out) << int(c.voice) << " " << int(c.alpha);
}

TEST(MarkupMetrics, MultiplyPaintBlendsIntoWhite) {
  struct Case {
    Rgba in, out;
  };
  // Each channel is 255 - (255 - c) * alpha / 255: 100 at alpha 51 gives 224. The output alpha is
  // 0.
  const Case cases[] = {{{255, 230, 0, 128}, {255, 242, 127, 0}},
                        {{0, 0, 0, 255}, {0, 0, 0, 0}},
                        {{0, 0, 0, 0}, {255, 255, 255, 0}},
                        {{100, 200, 50, 51}, {224, 244, 214, 0}}};
  for (const auto& c : cases) EXPECT_EQ(multiply_paint_rgb(c.in), c.out);
}

}  // namespace
}  // namespace shared::markup_metrics
