// Hairpin guides and masking tape: layouts, handles, hits and moves; tape placement, paint
// order, hits and unveiling; the live states and the flash timelines.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "shared/src/hairpin_guide/hairpin_guide.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"

namespace {

using namespace shared::hairpin_guide;
namespace tape = shared::masking_tape;
using V = std::array<float, 2>;

HairpinGuideData guide(HairpinKind kind, V a, V b, float aperture = 20, float width = 2) {
  HairpinGuideData g;
  g.kind = kind;
  g.start = a;
  g.end = b;
  g.aperture = aperture;
  g.width = width;
  return g;
}

void expect_points(const std::vector<V>& got, const std::vector<V>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i][0], want[i][0], 1e-4) << i;
    EXPECT_NEAR(got[i][1], want[i][1], 1e-4) << i;
  }
}

TEST(Hairpin, Clamps) {
  EXPECT_EQ(clamp_width(0.5f), 1.0f);
  EXPECT_EQ(clamp_width(1.5f), 1.5f);
  EXPECT_EQ(clamp_width(12), 8.0f);
  EXPECT_EQ(clamp_width(NAN), 1.5f);
  EXPECT_EQ(clamp_aperture(2), 6.0f);
  EXPECT_EQ(clamp_aperture(20), 20.0f);
  EXPECT_EQ(clamp_aperture(40), 32.0f);
  EXPECT_EQ(clamp_aperture(INFINITY), 12.0f);
}

TEST(Hairpin, PlacementNeedsSixUnits) {
  EXPECT_FALSE(placement_end({0.5f, 0.5f}, {0.54f, 0.54f}, 100, 100).has_value());
  EXPECT_FALSE(placement_end({0.5f, 0.5f}, {0.55f, 0.5f}, 100, 100).has_value());
  EXPECT_EQ(placement_end({0.5f, 0.5f}, {0.57f, 0.5f}, 100, 100), (V{0.57f, 0.5f}));
  EXPECT_EQ(placement_end({0.5f, 0.5f}, {1.3f, 0.5f}, 100, 100), (V{1.0f, 0.5f}));
}

TEST(Hairpin, Layouts) {
  auto cresc = layout(guide(HairpinKind::Crescendo, {0, 0}, {1, 0}), 100, 50);
  ASSERT_EQ(cresc.strokes.size(), 1u);
  expect_points(cresc.strokes[0].points, {{100, 10}, {0, 0}, {100, -10}});
  auto decresc = layout(guide(HairpinKind::Decrescendo, {0, 0}, {1, 0}), 100, 50);
  expect_points(decresc.strokes[0].points, {{0, 10}, {100, 0}, {0, -10}});
  auto g = guide(HairpinKind::Arrow, {0, 0}, {1, 0});
  g.style.dashed = true;
  auto arrow = layout(g, 100, 50);
  ASSERT_EQ(arrow.strokes.size(), 2u);
  EXPECT_TRUE(arrow.strokes[0].dashed);
  EXPECT_FALSE(arrow.strokes[1].dashed);
  expect_points(arrow.strokes[1].points, {{92, 4}, {100, 0}, {92, -4}});
  EXPECT_TRUE(arrow.texts.empty() && arrow.bands.empty() && arrow.dots.empty());
  auto same = layout(guide(HairpinKind::Crescendo, {0.5f, 0.5f}, {0.5f, 0.5f}), 100, 100);
  expect_points(same.strokes[0].points, {{50, 60}, {50, 50}, {50, 40}});
  EXPECT_FALSE(aperture_handles(g, 100, 50).has_value());
}

TEST(Hairpin, HitsMovesAndApertures) {
  auto tiny = guide(HairpinKind::Crescendo, {0.5f, 0.5f}, {0.51f, 0.5f});
  EXPECT_EQ(hit(tiny, 100, 100, {50.5f, 50}, 1), HairpinPart::Start);
  auto g = guide(HairpinKind::Crescendo, {0.2f, 0.5f}, {0.9f, 0.5f});
  EXPECT_EQ(hit(g, 100, 100, {55, 52}, 1), HairpinPart::Body);
  EXPECT_FALSE(hit(g, 100, 100, {55, 80}, 1).has_value());
  EXPECT_EQ(hit(g, 100, 100, {90, 60}, 1), HairpinPart::Aperture);
  auto moved = g.moved(HairpinPart::Body, 0.3f, 0);
  EXPECT_NEAR(moved.start[0], 0.3f, 1e-6);
  EXPECT_NEAR(moved.end[0], 1.0f, 1e-6);
  EXPECT_EQ(g.moved(HairpinPart::Start, -1, 2).start, (V{0, 1}));
  EXPECT_TRUE(g.moved(HairpinPart::Aperture, 0.1f, 0.1f) == g);
  auto flat = guide(HairpinKind::Crescendo, {0, 0}, {1, 0});
  EXPECT_NEAR(flat.with_aperture_at({50, 5}, 100, 100).aperture, 10, 1e-4);
  EXPECT_NEAR(flat.with_aperture_at({50, 2}, 100, 100).aperture, 6, 1e-4);
  EXPECT_NEAR(flat.with_aperture_at({50, 30}, 100, 100).aperture, 32, 1e-4);
}

// The handles take the pointer within 10 × f of their point and the body within 8 × f plus half
// the line width of a stroke, f the interface scale (1 when it is not a positive number).
TEST(Hairpin, TolerancesFollowTheInterfaceScale) {
  // An arrow along y = 50 from (20, 50) to (90, 50), width 2: the body's reach is 8 × f + 1.
  const auto g = guide(HairpinKind::Arrow, {0.2f, 0.5f}, {0.9f, 0.5f});
  struct Case {
    V p;
    float f;
    std::optional<HairpinPart> part;
  };
  const Case cases[] = {
      {{55, 59}, 1, HairpinPart::Body},   {{55, 59.5f}, 1, std::nullopt},   {{55, 41}, 1, HairpinPart::Body},
      {{55, 67}, 2, HairpinPart::Body},   {{55, 67.5f}, 2, std::nullopt},   {{55, 59}, 0, HairpinPart::Body},
      {{55, 59}, NAN, HairpinPart::Body}, {{10, 50}, 1, HairpinPart::Start}, {{9.5f, 50}, 1, std::nullopt},
      {{0, 50}, 2, HairpinPart::Start},   {{-0.5f, 50}, 2, std::nullopt},   {{90, 60}, 1, HairpinPart::End},
      {{90, 61}, 1, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hit(g, 100, 100, c.p, c.f), c.part) << c.p[0] << "," << c.p[1] << " at " << c.f;
}

tape::MaskingTapeData tp(std::string id, int64_t at, V a, V b) {
  tape::MaskingTapeData t;
  t.id = std::move(id);
  t.created_at = at;
  t.start = a;
  t.end = b;
  return t;
}

void expect_rect(std::array<float, 4> got, std::array<float, 4> want) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << i;
}

TEST(MaskingTape, Placement) {
  expect_rect(tape::placement(tape::MaskShape::Box, {0.5f, 0.5f}, {0.505f, 0.505f}, 600, 800),
              {0.5f, 0.5f, 0.7f, 0.56f});
  expect_rect(tape::placement(tape::MaskShape::Box, {0.9f, 0.98f}, {0.9f, 0.98f}, 600, 800), {0.8f, 0.94f, 1.0f, 1.0f});
  expect_rect(tape::placement(tape::MaskShape::Strip, {0.1f, 0.5f}, {0.6f, 0.9f}, 600, 700),
              {0.1f, 0.49f, 0.6f, 0.51f});
  auto narrow = tape::placement(tape::MaskShape::Box, {0.5f, 0.1f}, {0.5f + 5.0f / 600, 0.1f + 50.0f / 800}, 600, 800);
  EXPECT_NEAR((narrow[2] - narrow[0]) * 600, 8, 1e-3);
}

TEST(MaskingTape, PaintOrderAndHits) {
  std::vector<tape::MaskingTapeData> tapes = {tp("b", 5, {0.1f, 0.1f}, {0.5f, 0.5f}),
                                              tp("a", 5, {0.2f, 0.2f}, {0.6f, 0.6f}), tp("c", 1, {0, 0}, {1, 1})};
  tape::paint_order(tapes);
  EXPECT_EQ(tapes[0].id, "c");
  EXPECT_EQ(tapes[1].id, "a");
  EXPECT_EQ(tapes[2].id, "b");
  EXPECT_EQ(tape::topmost_hit(tapes, {0.3f, 0.3f}, 100, 100)->id, "b");
  auto t = tp("x", 0, {0.2f, 0.2f}, {0.4f, 0.4f});
  EXPECT_FALSE(tape::hit_part(t, {0.25f, 0.2f}, 100, 100, 5).has_value() &&
               tape::hit_part(t, {0.25f, 0.2f}, 100, 100, 5) == tape::MaskPart::Start);
  EXPECT_EQ(tape::hit_part(t, {0.2f, 0.2f}, 100, 100, 5), tape::MaskPart::Start);
  EXPECT_EQ(tape::hit_part(t, {0.44f, 0.3f}, 100, 100, 3), tape::MaskPart::Body);
  EXPECT_FALSE(tape::hit_part(t, {0.45f, 0.3f}, 100, 100, 3).has_value());
}

// A tape is found under the pointer up to 4 units outside each of its four edges, by the tap
// that picks the topmost tape and by the grab of its body alike.
TEST(MaskingTape, EveryEdgeIsGrownByFourUnits) {
  const auto t = tp("x", 0, {0.4f, 0.2f}, {0.2f, 0.4f});  // 20..40 both ways at 100 × 100
  const std::vector<tape::MaskingTapeData> one = {t};
  struct Case {
    V p;
    bool on;
  };
  const Case cases[] = {
      {{16, 30}, true},  {{15.5f, 30}, false}, {{44, 30}, true},  {{44.5f, 30}, false},
      {{30, 16}, true},  {{30, 15.5f}, false}, {{30, 44}, true},  {{30, 44.5f}, false},
      {{30, 30}, true},  {{16, 16}, true},     {{44, 44}, true},  {{45, 45}, false},
  };
  for (const Case& c : cases) {
    const V n = {c.p[0] / 100, c.p[1] / 100};
    EXPECT_EQ(tape::topmost_hit(one, n, 100, 100) != nullptr, c.on) << c.p[0] << "," << c.p[1];
    EXPECT_EQ(tape::hit_part(t, n, 100, 100, 1) == tape::MaskPart::Body, c.on) << c.p[0] << "," << c.p[1];
  }
}

TEST(MaskingTape, Unveiling) {
  using tape::PrimitiveKind;
  EXPECT_EQ(tape::layout(tape::TapeStyle::Ivory, {0, 0, 100, 20}, false, 1).size(), 5u);
  EXPECT_EQ(tape::layout(tape::TapeStyle::Ivory, {0, 0, 100, 20}, true, 1).size(), 6u);
  auto half = tape::layout_unveiling(tape::TapeStyle::Ivory, {0, 0, 100, 20}, false, 1, 0.5f);
  ASSERT_EQ(half.size(), 5u);
  EXPECT_EQ(half[1].rect[0], 50.0f);
  EXPECT_EQ(half[1].rect[2], 50.0f);
  EXPECT_EQ(half.back().kind, PrimitiveKind::DashedOutline);
  auto faint = tape::layout(tape::TapeStyle::Graphite, {0, 0, 100, 20}, false, 0.5f);
  EXPECT_EQ(faint[1].color[3], 128);
  EXPECT_EQ(faint[0].color[3], 28);
  EXPECT_EQ(faint.back().kind, PrimitiveKind::DashedOutline);
  // The alpha bytes are the nearest whole numbers of the opacity times 255 and times 56, halves
  // upwards, for opacities whose product lies just below a half too.
  struct Alphas {
    float a;
    std::uint8_t body, shadow;
  };
  const Alphas alphas[] = {
      {0.5f, 128, 28}, {0x1.020202p-1f, 128, 28}, {0x1.a49248p-3f, 52, 11}, {0.25f, 64, 14}, {0.999f, 255, 56},
  };
  for (const Alphas& r : alphas) {
    const auto p = tape::layout(tape::TapeStyle::Ivory, {0, 0, 100, 20}, false, r.a);
    EXPECT_EQ(p[1].color[3], r.body) << r.a;
    EXPECT_EQ(p[0].color[3], r.shadow) << r.a;
  }
  auto gone = tape::layout(tape::TapeStyle::White, {0, 0, 100, 20}, false, 0);
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone[0].kind, PrimitiveKind::DashedOutline);
  auto t = tp("x", 0, {NAN, 1.7f}, {0.5f, 0.5f});
  t.flash_ms = 1500;
  const auto s = t.sanitized();
  EXPECT_EQ(s.start, (V{0, 1}));
  EXPECT_FALSE(s.flash_ms.has_value());
}

// A selected tape fully down, in each look: shadow, body, both end caps, the selection mark and the
// outline, each at its place and in the look's own colour.
TEST(MaskingTape, EveryLookPaintsItsOwnColours) {
  using tape::PrimitiveKind;
  using C = std::array<std::uint8_t, 4>;
  struct Row {
    tape::TapeStyle look;
    C body, caps, edge;
  };
  const Row rows[] = {
      {tape::TapeStyle::Ivory, {245, 238, 220, 255}, {232, 221, 194, 255}, {212, 199, 168, 255}},
      {tape::TapeStyle::Graphite, {74, 74, 77, 255}, {58, 58, 61, 255}, {46, 46, 48, 255}},
      {tape::TapeStyle::White, {255, 255, 255, 255}, {236, 236, 236, 255}, {200, 200, 200, 255}},
  };
  for (const Row& r : rows) {
    const auto p = tape::layout(r.look, {10, 20, 100, 14}, true, 1);
    ASSERT_EQ(p.size(), 6u) << static_cast<int>(r.look);
    // shadow, one unit lower, at alpha 56
    EXPECT_EQ(p[0].color, (C{43, 34, 28, 56}));
    EXPECT_EQ(p[0].rect, (std::array<float, 4>{10, 21, 100, 14}));
    EXPECT_FLOAT_EQ(p[0].radius, 2);
    EXPECT_EQ(p[1].color, r.body) << static_cast<int>(r.look);
    EXPECT_EQ(p[1].rect, (std::array<float, 4>{10, 20, 100, 14}));
    // end caps five units wide (a quarter of the width is more), radius half of that capped by 2
    EXPECT_EQ(p[2].color, r.caps) << static_cast<int>(r.look);
    EXPECT_EQ(p[2].rect, (std::array<float, 4>{10, 20, 5, 14}));
    EXPECT_EQ(p[3].color, r.caps);
    EXPECT_EQ(p[3].rect, (std::array<float, 4>{105, 20, 5, 14}));
    EXPECT_FLOAT_EQ(p[3].radius, 2);
    // the selection mark: a square of min(w/2, 6, h/2) = 6 in the top-right corner
    EXPECT_EQ(p[4].color, r.edge) << static_cast<int>(r.look);
    EXPECT_EQ(p[4].rect, (std::array<float, 4>{104, 20, 6, 6}));
    EXPECT_FLOAT_EQ(p[4].radius, 0);
    EXPECT_EQ(p[5].kind, PrimitiveKind::Outline);
    EXPECT_EQ(p[5].color, r.edge);
    EXPECT_FLOAT_EQ(p[5].line_width, 0.75f);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(p[i].kind, PrimitiveKind::Fill) << i;
    // A narrow tape's caps are a quarter of its width.
    const auto narrow = tape::layout(r.look, {0, 0, 12, 14}, false, 1);
    EXPECT_FLOAT_EQ(narrow[2].rect[2], 3);
    EXPECT_FLOAT_EQ(narrow[3].rect[0], 9);
    // Seen through, the dashed outline is the edge colour fully opaque.
    const auto faint = tape::layout(r.look, {0, 0, 12, 14}, false, 0.25f);
    EXPECT_EQ(faint.back().kind, PrimitiveKind::DashedOutline);
    EXPECT_EQ(faint.back().color, r.edge);
    EXPECT_EQ(faint[1].color[3], 64);
  }
}

TEST(MaskingTape, FlashTimelines) {
  using tape::MaskState;
  tape::FlashTracker tr;
  const tape::MaskStateData down{MaskState::Down, 0, 0};
  const auto flashed = down.flashed(2000);
  EXPECT_TRUE(tr.start("t", flashed, 10000));
  auto at = [&](uint64_t now) { return tape::cover(flashed, tr.flash("t", now), tr.unveil("t", now)); };
  EXPECT_EQ(at(11000).opacity, 0.0f);
  EXPECT_NEAR(at(12100).opacity, 0.4f, 1e-6);
  EXPECT_FALSE(tr.flash("t", 12250).has_value());
  EXPECT_FALSE(tr.is_animating(12250));
  // The slow unveiling.
  const tape::MaskStateData open{MaskState::Open, 1, 30000};
  EXPECT_TRUE(tr.start("u", open, 0));
  auto mid = tape::cover(open, tr.flash("u", 15000), tr.unveil("u", 15000));
  EXPECT_EQ(mid.opacity, 1.0f);
  EXPECT_EQ(mid.progress, 0.5f);
  auto end = tape::cover(open, tr.flash("u", 30000), tr.unveil("u", 30000));
  EXPECT_EQ(end.opacity, 0.0f);
  EXPECT_FALSE(tr.is_animating(30000));
  // First sight replays nothing; a new sequence number starts the flash.
  EXPECT_FALSE(tr.observe("v", {MaskState::Down, 7, 0}, 0));
  EXPECT_TRUE(tr.observe("v", {MaskState::Down, 8, 1000}, 5));
  EXPECT_FALSE(tr.observe("v", {MaskState::Down, 8, 1000}, 6));
}

TEST(MaskingTape, StatesTapsAndLabels) {
  using tape::MaskState;
  const tape::MaskStateData lifted{MaskState::Lifted, 4, 0};
  EXPECT_TRUE(lifted.flashed(1500) == lifted);
  EXPECT_TRUE(lifted.flashed(3000) == (tape::MaskStateData{MaskState::Down, 5, 3000}));
  EXPECT_EQ((tape::MaskStateData{MaskState::Down, 0, 30000}).sanitized().flash_ms, 0u);
  EXPECT_EQ((tape::MaskStateData{MaskState::Open, 0, 30000}).sanitized().flash_ms, 30000u);
  EXPECT_EQ((tape::MaskStateData{MaskState::Open, 0, 2000}).sanitized().flash_ms, 2000u);
  // A tap flashes the tape by its own length unless the tapper is a room guest (standing 2) or
  // the tape has no legal length; otherwise it does nothing of its own.
  struct Tap {
    std::optional<uint32_t> flash_ms;
    uint8_t standing;
    tape::TapAction want;
  };
  const Tap taps[] = {
      {2000, 1, tape::tap_actions::Flash{2000}}, {1000, 0, tape::tap_actions::Flash{1000}},
      {3000, 1, tape::tap_actions::Flash{3000}}, {2000, 2, tape::tap_actions::Nothing{}},
      {std::nullopt, 0, tape::tap_actions::Nothing{}}, {1500, 0, tape::tap_actions::Nothing{}},
  };
  for (const auto& t : taps)
    EXPECT_EQ(tape::tap_action(t.flash_ms, t.standing), t.want) << t.flash_ms.value_or(0) << " " << int(t.standing);
  EXPECT_EQ(tape::flash_label(0), "Off");
  EXPECT_EQ(tape::flash_label(3000), "3s");
  tape::HoldToPeek hold{1000};
  EXPECT_EQ(hold.progress(3500), 0.5f);
  EXPECT_EQ(hold.progress(7000), 1.0f);
  EXPECT_EQ(tape::HoldToPeek{}.progress(5), 0.0f);
}

}  // namespace
