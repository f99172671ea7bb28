/*
 * Checks page geometry on a page whose coordinates run from 0 to 1: quarter turns of points,
 * rectangles held to a legal range, and a crop with its rotation. Points go from canonical to view
 * coordinates and back, and records take the same path through their map_points method. Crops are
 * then followed into storage, where bytes built by hand are set against the crop's own encoder,
 * the shared record codec and JSON. The tests share only constants and helpers, so they can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "base/src/codec_templates.hpp"
#include "base/src/json_codec.hpp"
#include "shared/src/document_geometry/geometry.hpp"

namespace shared::document_geometry {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Builds the expected bytes without the code under test: four floats, then the rotation, each low
// byte first. Shifting the bit pattern keeps the order the same on any host, and bit_cast lets a
// NaN through unchanged.
std::vector<uint8_t> stored(float l, float t, float r, float b, uint16_t rot) {
  std::vector<uint8_t> out;
  for (float f : {l, t, r, b}) {
    uint32_t u = std::bit_cast<uint32_t>(f);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  out.push_back(static_cast<uint8_t>(rot));
  out.push_back(static_cast<uint8_t>(rot >> 8));
  return out;
}

// The default tolerance absorbs float rounding in results such as 1 - 0.9f, which exact comparison
// would reject.
void expect_rect(const NormRect& r, float l, float t, float rr, float b, float eps = 1e-5f) {
  EXPECT_NEAR(r.left, l, eps);
  EXPECT_NEAR(r.top, t, eps);
  EXPECT_NEAR(r.right, rr, eps);
  EXPECT_NEAR(r.bottom, b, eps);
}

// A record with two anchor points and a length that must not move.
struct TwoPointRecord {
  NormPoint start{0.1f, 0.2f};
  NormPoint end{0.7f, 0.4f};
  float aperture = 0.05f;
  // Calls f on start before end, as an lvalue, so one stateful function object can serve both
  // points. The stateful check below depends on this order.
  template <class F>
  void map_points(F&& f) {
    start = f(start.x, start.y);
    end = f(end.x, end.y);
  }
};
// Fails at compile time if the record stops meeting the concept, rather than somewhere inside
// to_view or to_canonical.
static_assert(MapPoints<TwoPointRecord>);

}  // namespace

TEST(PageGeometryRotation, DegreesAndPointFunctions) {
  EXPECT_EQ(Rotation::from_degrees(90).quarter_turns, 1);
  EXPECT_EQ(Rotation::from_degrees(180).quarter_turns, 2);
  EXPECT_EQ(Rotation::from_degrees(270).quarter_turns, 3);
  // Only exact quarter turns count: 450 is not reduced to 90, nor -90 wrapped to 270.
  for (int d : {0, 45, 360, -90, 450}) EXPECT_EQ(Rotation::from_degrees(d).quarter_turns, 0) << d;

  struct Case {
    uint8_t q;
    NormPoint view;
  };
  // Canonical (0.2, 0.3) seen under each turn.
  for (auto c : {Case{0, {0.2f, 0.3f}}, Case{1, {0.7f, 0.2f}}, Case{2, {0.8f, 0.7f}}, Case{3, {0.3f, 0.8f}}}) {
    // One turn maps (x, y) to (1 - y, x), so (0.2, 0.3) is seen at (0.7, 0.2). Three turns map it
    // to (y, 1 - x), which is (0.3, 0.8).
    Rotation q{c.q};
    NormPoint v = q.to_view_point(0.2f, 0.3f);
    EXPECT_NEAR(v.x, c.view.x, 1e-6) << int(c.q);
    EXPECT_NEAR(v.y, c.view.y, 1e-6) << int(c.q);
    NormPoint back = q.to_canonical_point(v.x, v.y);
    EXPECT_NEAR(back.x, 0.2f, 1e-6);
    EXPECT_NEAR(back.y, 0.3f, 1e-6);
    // The inverse turn's view function is this turn's canonical function.
    NormPoint inv = q.inverse().to_view_point(v.x, v.y);
    EXPECT_NEAR(inv.x, 0.2f, 1e-6);
    EXPECT_NEAR(inv.y, 0.3f, 1e-6);
  }
}

TEST(PageGeometryMapPoints, TurnsAnchorsBothWaysAndLeavesSizes) {
  for (uint8_t q = 0; q < 4; ++q) {
    TwoPointRecord r;
    to_view(r, Rotation{q});
    // Only one turn is pinned to numbers: (0.1, 0.2) becomes (1 - 0.2, 0.1). A round trip alone
    // would also pass if both directions did nothing.
    if (q == 1) {
      EXPECT_NEAR(r.start.x, 0.8f, 1e-6);
      EXPECT_NEAR(r.start.y, 0.1f, 1e-6);
    }
    to_canonical(r, Rotation{q});
    EXPECT_NEAR(r.start.x, 0.1f, 1e-6);
    EXPECT_NEAR(r.start.y, 0.2f, 1e-6);
    EXPECT_NEAR(r.end.x, 0.7f, 1e-6);
    EXPECT_NEAR(r.end.y, 0.4f, 1e-6);
    EXPECT_EQ(r.aperture, 0.05f);
  }
  // A stateful point function sees every anchor once, in order.
  TwoPointRecord r;
  int calls = 0;
  r.map_points([&](float x, float y) {
    ++calls;
    return NormPoint{x + 0.1f * calls, y};
  });
  EXPECT_EQ(calls, 2);
  // The first call adds 0.1 and the second 0.2, giving 0.2 and 0.9. Visiting end first would give
  // 0.3 and 0.8.
  EXPECT_NEAR(r.start.x, 0.2f, 1e-6);
  EXPECT_NEAR(r.end.x, 0.9f, 1e-6);
}

TEST(PageGeometryNormRect, ClampedAndWithEdge) {
  // A side is at least 0.2 long. With no room to grow past 1, the left and top edges move back
  // from 0.9 to 0.8.
  expect_rect(NormRect{0.9f, 0.9f, 0.95f, 0.95f}.clamped(), 0.8f, 0.8f, 1.0f, 1.0f);
  expect_rect(NormRect{-1, 0.5f, 2, 0.6f}.clamped(), 0, 0.5f, 1, 0.7f);
  expect_rect(NormRect{0.5f, 0.1f, 0.2f, 0.9f}.clamped(), 0.5f, 0.1f, 0.7f, 0.9f);  // inverted
  // One non-finite edge discards the whole rectangle, not just that edge.
  EXPECT_EQ((NormRect{kNaN, 0, 1, 1}.clamped()), NormRect::full());
  EXPECT_EQ((NormRect{0, 0, std::numeric_limits<float>::infinity(), 1}.clamped()), NormRect::full());

  const NormRect r{0.3f, 0, 1, 1};
  // The moved edge stops 0.2 short of its opposite, which stays put: right stops at 0.3 + 0.2, and
  // left at 1 - 0.2.
  EXPECT_NEAR(r.with_edge(Edge::Right, 0.1f).right, 0.5f, 1e-6);
  EXPECT_EQ(r.with_edge(Edge::Left, -3).left, 0);
  EXPECT_NEAR(r.with_edge(Edge::Left, 0.95f).left, 0.8f, 1e-6);
  EXPECT_EQ(r.with_edge(Edge::Top, kNaN), r);
  EXPECT_NEAR(r.with_edge(Edge::Bottom, 0.05f).bottom, 0.2f, 1e-6);
  EXPECT_EQ(r.with_edge(Edge::Top, 0.5f), (NormRect{0.3f, 0.5f, 1, 1}));
}

TEST(PageGeometryDocumentCrop, StoredFormIsEighteenBytes) {
  const DocumentCrop c{0.1f, 0.2f, 0.6f, 0.9f, 270};
  auto bytes = c.encode();
  ASSERT_EQ(bytes.size(), 18u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), stored(0.1f, 0.2f, 0.6f, 0.9f, 270));
  EXPECT_EQ(bytes[16], 0x0E);  // 270 little-endian
  EXPECT_EQ(bytes[17], 0x01);
  EXPECT_EQ(DocumentCrop::decode(bytes), c);
}

TEST(PageGeometryDocumentCrop, DecodeIsLenient) {
  auto full = DocumentCrop{};
  auto s17 = stored(0.1f, 0.1f, 0.9f, 0.9f, 90);
  s17.pop_back();
  // One byte short gives the default crop, so even the readable edges and rotation are dropped.
  // Bytes past the eighteenth are ignored.
  EXPECT_EQ(DocumentCrop::decode(s17), full);
  EXPECT_EQ(DocumentCrop::decode({}), full);

  auto s20 = stored(0.1f, 0.1f, 0.9f, 0.9f, 90);
  s20.push_back(0xAA);
  s20.push_back(0xBB);
  EXPECT_EQ(DocumentCrop::decode(s20), (DocumentCrop{0.1f, 0.1f, 0.9f, 0.9f, 90}));

  DocumentCrop odd = DocumentCrop::decode(stored(-0.5f, 0.1f, 1.7f, 0.15f, 45));
  // The edges -0.5 and 1.7 clamp to 0 and 1, and the bottom grows from 0.15 to 0.1 + 0.2. A
  // rotation of 45 reads as 0.
  expect_rect(odd.rect(), 0, 0.1f, 1, 0.3f);
  EXPECT_EQ(odd.rotation_degrees, 0);

  DocumentCrop nan = DocumentCrop::decode(stored(0.1f, kNaN, 0.9f, 0.9f, 180));
  // A NaN edge resets the rectangle but leaves the rotation of 180 alone.
  EXPECT_EQ(nan, (DocumentCrop{0, 0, 1, 1, 180}));
}

TEST(PageGeometryDocumentCrop, QuarterTurns) {
  const DocumentCrop c{0.1f, 0.2f, 0.6f, 0.9f, 0};
  DocumentCrop cw = c.rotated_cw();
  // The rectangle turns with the page: the new left is 1 - 0.9, top 0.1, right 1 - 0.2 and bottom
  // 0.6.
  expect_rect(cw.rect(), 0.1f, 0.1f, 0.8f, 0.6f);
  EXPECT_EQ(cw.rotation_degrees, 90);
  DocumentCrop back = cw.rotated_ccw();
  expect_rect(back.rect(), 0.1f, 0.2f, 0.6f, 0.9f);
  EXPECT_EQ(back.rotation_degrees, 0);

  DocumentCrop four = c;
  for (int i = 0; i < 4; ++i) four = four.rotated_cw();
  expect_rect(four.rect(), 0.1f, 0.2f, 0.6f, 0.9f);
  EXPECT_EQ(four.rotation_degrees, 0);
  // 45 counts as no turn, and a step back from 0 wraps to 270.
  EXPECT_EQ((DocumentCrop{0, 0, 1, 1, 45}.rotated_ccw().rotation_degrees), 270);
}

TEST(PageGeometryDocumentCrop, DisplayPointsCornersAndAspect) {
  DocumentCrop turned{0, 0, 1, 1, 90};
  NormPoint p = turned.display_to_canonical(0, 0);
  EXPECT_NEAR(p.x, 0, 1e-6);
  EXPECT_NEAR(p.y, 1, 1e-6);  // the displayed top-left is the page's bottom-left

  DocumentCrop crop{0.1f, 0.2f, 0.6f, 0.9f, 0};
  // Corners run clockwise from the displayed top-left, in canonical coordinates. Under 180 degrees
  // the first is therefore the page's (1, 1).
  auto c = crop.uv_corners();
  EXPECT_NEAR(c[0].x, 0.1f, 1e-6);
  EXPECT_NEAR(c[0].y, 0.2f, 1e-6);
  EXPECT_NEAR(c[1].x, 0.6f, 1e-6);
  EXPECT_NEAR(c[1].y, 0.2f, 1e-6);
  EXPECT_NEAR(c[2].x, 0.6f, 1e-6);
  EXPECT_NEAR(c[2].y, 0.9f, 1e-6);
  EXPECT_NEAR(c[3].x, 0.1f, 1e-6);
  EXPECT_NEAR(c[3].y, 0.9f, 1e-6);

  auto t = DocumentCrop{0, 0, 1, 1, 180}.uv_corners();
  EXPECT_NEAR(t[0].x, 1, 1e-6);
  EXPECT_NEAR(t[0].y, 1, 1e-6);
  EXPECT_NEAR(t[2].x, 0, 1e-6);
  EXPECT_NEAR(t[2].y, 0, 1e-6);

  EXPECT_NEAR((DocumentCrop{}.display_aspect(600, 800)), 0.75f, 1e-6);
  EXPECT_NEAR((DocumentCrop{0, 0, 1, 1, 90}.display_aspect(600, 800)), 800.f / 600.f, 1e-5);
  // A crop of no height has no ratio, so the result is 1 instead of a division by zero.
  EXPECT_EQ((DocumentCrop{0, 0.5f, 1, 0.5f, 0}.display_aspect(600, 800)), 1.0f);
}

// ---- the stored forms through the shared record codec and JSON --------------------------------

TEST(PageGeometryDocumentCrop, SharedCodecWritesTheSameEighteenBytes) {
  const DocumentCrop c{0.125f, 0.25f, 0.75f, 0.875f, 90};
  auto ours = c.encode();
  auto shared = base::encode_record(c);
  EXPECT_EQ(shared, std::vector<uint8_t>(ours.begin(), ours.end()));
  auto back = base::decode_strict<DocumentCrop>(shared);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, c);
  EXPECT_EQ(base::encode_record(NormRect{0, 0, 1, 1}).size(), 16u);
}

TEST(PageGeometryDocumentCrop, JsonFormsOfCropAndRect) {
  auto crop = base::json::read<DocumentCrop>(
      R"({"left":0.1,"top":0.2,"right":0.9,"bottom":0.8,"rotation_degrees":180,"extra":[1]})");
  ASSERT_TRUE(crop) << crop.error();
  EXPECT_EQ(*crop, (DocumentCrop{0.1f, 0.2f, 0.9f, 0.8f, 180}));
  auto arr = base::json::read<DocumentCrop>("[0.1,0.2,0.9,0.8,270]");
  ASSERT_TRUE(arr) << arr.error();
  EXPECT_EQ(arr->rotation_degrees, 270);
  // Unknown keys are skipped, but rotation_degrees is required: JSON does not fall back to a
  // default as the lenient byte decoder does.
  EXPECT_FALSE(base::json::read<DocumentCrop>(R"({"left":0.1,"top":0.2,"right":0.9,"bottom":0.8})"));

  auto rect = base::json::read<NormRect>(R"({"bottom":1,"right":0.5,"top":0,"left":0.25})");
  ASSERT_TRUE(rect) << rect.error();
  EXPECT_EQ(*rect, (NormRect{0.25f, 0, 0.5f, 1}));
  EXPECT_TRUE(base::json::read<NormRect>("[0,0,1,1]"));
  EXPECT_FALSE(base::json::read<NormRect>(R"({"left":0,"top":0,"right":1})"));
  EXPECT_EQ(base::json::write(NormRect{0, 0, 1, 0.5f}), R"({"left":0.0,"top":0.0,"right":1.0,"bottom":0.5})");
}

}  // namespace shared::document_geometry
