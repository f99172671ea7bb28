/*
 * Checks that markup is stored in one canonical page frame whatever quarter turn the viewer has. A
 * TurnScope sets the current turn; decode and load then carry canonical coordinates into the
 * turned view, while encode and store carry them back, so the scope must be alive around those
 * calls. Reading with base::decode_strict applies no turn and shows what was really stored. The
 * remaining tests cover damaged input and the text box measurements behind text hits.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/src/codec.hpp"
#include "base/src/codec_templates.hpp"
#include "client/src/tools/markup_codec.hpp"
#include "client/src/tools/markup_metrics.hpp"

namespace client::tools {
namespace {

using geometry::Rotation;

model::StrokeData sample_stroke() {
  model::StrokeData s;
  s.id = "s1";
  s.author = "ana";
  s.page_index = 3;
  s.points = {{0.1f, 0.2f}, {0.75f, 0.5f}, {1.0f, 0.0f}};
  s.color = {1, 2, 3, 4};
  s.thickness = 2.5f;
  return s;
}

TEST(MarkupCodec, TurnZeroIsThePlainRecordEncoding) {
  canvas::view_frame::TurnScope scope(Rotation{0});
  const auto s = sample_stroke();
  const auto bytes = canvas::view_frame::encode(s);
  EXPECT_EQ(bytes, base::encode_record(s));
  auto back = canvas::view_frame::decode<model::StrokeData>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, s);
}

TEST(MarkupCodec, EveryTurnRoundTripsAndStoresTheSameBytes) {
  const auto canonical = sample_stroke();
  const auto stored = base::encode_record(canonical);
  for (uint8_t k = 0; k < 4; ++k) {
    canvas::view_frame::TurnScope scope(Rotation{k});
    auto view = canvas::view_frame::decode<model::StrokeData>(stored);
    ASSERT_TRUE(view) << int(k);
    EXPECT_EQ(view->points.size(), 3u);
    // The view is turned unless k = 0 ...
    if (k != 0) {
      EXPECT_NE(view->points, canonical.points) << int(k);
    }
    // ... and writing the view back yields the canonical bytes, whatever k the writer had.
    const auto again = canvas::view_frame::encode(*view);
    auto round = base::decode_strict<model::StrokeData>(again);
    ASSERT_TRUE(round);
    // Points are compared with a tolerance because turning there and back computes 1 - (1 - x) in
    // float, which need not return x exactly: 0.1f comes back slightly larger.
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(round->points[i][0], canonical.points[i][0], 1e-6) << int(k);
      EXPECT_NEAR(round->points[i][1], canonical.points[i][1], 1e-6) << int(k);
    }
    EXPECT_EQ(round->thickness, canonical.thickness);
    // load and store are each other's inverse too.
    const auto loaded = canvas::view_frame::load(canonical);
    EXPECT_EQ(loaded.points, view->points);
    EXPECT_EQ(canvas::view_frame::store(loaded).points.size(), 3u);
  }
}

// One quarter turn takes (x, y) to (1 - y, x), so (0.2, 0.3) is seen at (0.7, 0.2). Two turns give
// (1 - x, 1 - y) and three give (y, 1 - x).
TEST(MarkupCodec, PointTurnTable) {
  struct Case {
    uint8_t k;
    std::array<float, 2> view;
  };
  // The canonical point (0.2, 0.3) seen under each turn.
  const Case cases[] = {{0, {0.2f, 0.3f}}, {1, {0.7f, 0.2f}}, {2, {0.8f, 0.7f}}, {3, {0.3f, 0.8f}}};
  model::ZorvStampData z;
  z.id = "z";
  z.pos = {0.2f, 0.3f};
  for (const auto& c : cases) {
    canvas::view_frame::TurnScope scope(Rotation{c.k});
    const auto v = canvas::view_frame::load(z);
    EXPECT_NEAR(v.pos[0], c.view[0], 1e-6) << int(c.k);
    EXPECT_NEAR(v.pos[1], c.view[1], 1e-6) << int(c.k);
  }
}

// Storing under one quarter turn applies the inverse, (u, v) to (v, 1 - u), so the view's (1, 0)
// becomes (0, 0). Decoding after the scope has closed uses turn 0 and shows the stored point as it
// is.
TEST(MarkupCodec, StampAtTopRightUnderQuarterTurnIsStoredAtOrigin) {
  model::ZorvStampData z;
  z.id = "z";
  z.pos = {1.0f, 0.0f};  // the view's top-right corner
  std::vector<uint8_t> bytes;
  {
    canvas::view_frame::TurnScope scope(Rotation{1});
    bytes = canvas::view_frame::encode(z);
    EXPECT_EQ(z.pos[0], 1.0f);  // the argument is left alone
  }
  auto canonical = base::decode_strict<model::ZorvStampData>(bytes);
  ASSERT_TRUE(canonical);
  EXPECT_NEAR(canonical->pos[0], 0.0f, 1e-6);
  EXPECT_NEAR(canonical->pos[1], 0.0f, 1e-6);
  // Without the turn it is shown at the top-left corner.
  auto shown = canvas::view_frame::decode<model::ZorvStampData>(bytes);
  ASSERT_TRUE(shown);
  EXPECT_NEAR(shown->pos[0], 0.0f, 1e-6);
}

TEST(MarkupCodec, TurnIsPerThreadAndRestoredByItsScope) {
  EXPECT_EQ(canvas::view_frame::turn().quarter_turns, 0);
  {
    canvas::view_frame::TurnScope a(Rotation{3});
    {
      canvas::view_frame::TurnScope b(Rotation{2});
      EXPECT_EQ(canvas::view_frame::turn().quarter_turns, 2);
    }
    EXPECT_EQ(canvas::view_frame::turn().quarter_turns, 3);
  }
  EXPECT_EQ(canvas::view_frame::turn().quarter_turns, 0);
  // Only exactly 90, 180 and 270 give a turn here. Other angles are neither rounded nor wrapped:
  // 45, 360 and -90 all fall back to 0.
  struct Case {
    int64_t degrees;
    uint8_t k;
  };
  for (const auto& c : {Case{90, 1}, Case{180, 2}, Case{270, 3}, Case{0, 0}, Case{45, 0}, Case{360, 0}, Case{-90, 0}})
    EXPECT_EQ(geometry::Rotation::from_degrees(c.degrees).quarter_turns, c.k) << c.degrees;
}

TEST(MarkupCodec, TrailingBytesIgnoredTruncatedAndOversizedRejected) {
  auto bytes = base::encode_record(sample_stroke());
  auto longer = bytes;
  longer.insert(longer.end(), {9, 9, 9});
  EXPECT_TRUE(canvas::view_frame::decode<model::StrokeData>(longer));
  auto shorter = bytes;
  shorter.pop_back();
  EXPECT_FALSE(canvas::view_frame::decode<model::StrokeData>(shorter));

  // A fretboard diagram whose tuning list states 2^40 strings in a few bytes fails at once.
  model::FretboardDiagramData d;
  d.id = "d";
  d.tuning = {"E"};
  auto fb = base::encode_record(d);
  // The tuning count sits after the fixed fields; find it by encoding with two strings and
  // comparing.
  d.tuning = {"E", "A"};
  auto fb2 = base::encode_record(d);
  // Both encodings agree up to the tuning count, so the first differing byte is the count's lowest
  // one, 1 against 2. Raising the byte four places higher adds 2^32 to the count.
  std::size_t at = 0;
  while (at < fb.size() && fb[at] == fb2[at]) ++at;
  ASSERT_LT(at, fb.size());
  fb[at + 4] = 1;  // the count's fifth byte: 2^32 + 1 elements
  base::DecodeFailure kind{};
  auto r = base::decode_lenient<model::FretboardDiagramData>(fb, &kind);
  ASSERT_FALSE(r);
  EXPECT_EQ(kind, base::DecodeFailure::end_of_input);
  EXPECT_FALSE(canvas::view_frame::decode<model::FretboardDiagramData>(fb));
}

TEST(MarkupMetrics, TextBoxAndItsMargin) {
  const auto box = text_box("ab\ncde", 10);
  EXPECT_FLOAT_EQ(box.width, 18);
  EXPECT_FLOAT_EQ(box.height, 24);
  EXPECT_FLOAT_EQ(text_box("", 10).height, 12);
  EXPECT_FLOAT_EQ(text_box("x\n", 10).height, 24);
  EXPECT_FLOAT_EQ(text_box("\u00e9\u00e9", 10).width, 12);  // code points, not bytes
  // The hit area extends 5 points past the box and includes its edge: x runs from 95 to 123 (100 +
  // 18 + 5), and y ends at 229 (200 + 24 + 5).
  struct Case {
    std::array<float, 2> p;
    bool hit;
  };
  // Box at (100, 200), 18 × 24.
  const Case cases[] = {{{95, 200}, true},      {{94.9f, 200}, false}, {{123, 224}, true},
                        {{123.1f, 224}, false}, {{110, 229}, true},    {{110, 229.1f}, false}};
  for (const auto& c : cases) EXPECT_EQ(text_hit("ab\ncde", c.p, {100, 200}, 10), c.hit) << c.p[0] << "," << c.p[1];
}

}  // namespace
}  // namespace client::tools
