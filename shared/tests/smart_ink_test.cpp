#include "shared/src/smart_ink/smart_ink.hpp"

#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/run_tool.hpp"

namespace shared::smart_ink {
namespace {

double len(Point a, Point b) { return std::hypot(double(a[0]) - b[0], double(a[1]) - b[1]); }

// Points every `step` along the polyline through the corners.
Points walk(const Points& corners, float step) {
  Points out = {corners.front()};
  for (std::size_t i = 1; i < corners.size(); ++i) {
    const Point a = corners[i - 1], b = corners[i];
    const int n = int(std::round(len(a, b) / step));
    for (int k = 1; k <= n; ++k) {
      const float t = float(k) / float(n);
      out.push_back({a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t});
    }
  }
  return out;
}

Point polar(Point from, double length, double degrees) {
  const double r = degrees * std::numbers::pi / 180.0;
  return {float(from[0] + length * std::cos(r)), float(from[1] + length * std::sin(r))};
}

TEST(SmartInkSettings, HoldDelayIsOneOfThree) {
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {{160, 160}, {220, 220}, {300, 300}, {250, 220}, {0, 220}};
  for (auto [given, kept] : cases) {
    EXPECT_EQ(SmartInkSettings::with_hold_ms(true, false, given).hold_ms, kept) << given;
  }
}

TEST(SmartInkResample, LeftoverBelowAQuarterMovesTheLastPoint) {
  struct Case {
    float length;
    std::vector<float> xs;
  };
  const Case cases[] = {{10, {0, 4, 8, 10}}, {8.5f, {0, 4, 8.5f}}, {9, {0, 4, 8, 9}}, {0, {0}}};
  for (const auto& c : cases) {
    const Points r = resample({{0, 0}, {c.length, 0}}, 4);
    ASSERT_EQ(r.size(), c.xs.size()) << c.length;
    for (std::size_t i = 0; i < r.size(); ++i) EXPECT_NEAR(r[i][0], c.xs[i], 1e-5) << c.length << " #" << i;
  }
  EXPECT_TRUE(resample({}, 4).empty());
  // A path over several segments keeps its spacing across the joins.
  const Points r = resample({{0, 0}, {3, 0}, {3, 5}}, 4);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_NEAR(r[1][0], 3, 1e-5);
  EXPECT_NEAR(r[1][1], 1, 1e-5);
  EXPECT_NEAR(r[2][1], 5, 1e-5);
}

TEST(SmartInkCorners, FindsTheElbowOfAnLOnly) {
  const Points el = walk({{0, 0}, {40, 0}, {40, 40}}, 4);  // corner at index 10
  EXPECT_EQ(corner_indices_across(el, 2, 0.25f), std::vector<std::size_t>{10});
  EXPECT_TRUE(corner_indices_across(walk({{0, 0}, {80, 0}}, 4), 2, 0.25f).empty());
  // A gentle 45° bend is no corner at this threshold.
  EXPECT_TRUE(corner_indices_across(walk({{0, 0}, {40, 0}, {80, 40}}, 4), 2, 0.25f).empty());
  EXPECT_TRUE(corner_indices_across({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 2, 0.25f).empty());
}

TEST(SmartInkEvenlySpaced, SpreadsAlongThePath) {
  const Points p = evenly_spaced({{0, 0}, {10, 0}, {10, 10}}, 5);
  const Points want = {{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}};
  ASSERT_EQ(p.size(), want.size());
  for (std::size_t i = 0; i < p.size(); ++i) EXPECT_LT(len(p[i], want[i]), 1e-5) << i;
  EXPECT_EQ(evenly_spaced({{3, 3}, {3, 3}}, 3), (Points{{3, 3}, {3, 3}, {3, 3}}));
}

TEST(SmartInkClassify, Lines) {
  // A straight stroke with a bump of 7 points is still a line.
  Points bumped = walk({{0, 0}, {100, 0}}, 2);
  for (auto& p : bumped) p[1] = 7.0f * std::exp(-std::pow((p[0] - 50) / 10, 2.0f));
  auto s = classify(bumped, false);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->kind, ShapeKind::Line);
  EXPECT_EQ(s->pts, (Points{bumped.front(), bumped.back()}));

  struct Case {
    double degrees;
    double snapped;
  };
  for (const Case c :
       {Case{42, 45}, Case{86, 90}, Case{96, 96}, Case{-46, -45}, Case{-3, 0}, Case{30, 30}, Case{178, 180}}) {
    const Point end = polar({10, 10}, 100, c.degrees);
    auto r = classify(walk({{10, 10}, end}, 2), true);
    ASSERT_TRUE(r) << c.degrees;
    ASSERT_EQ(r->kind, ShapeKind::Line);
    const Point got = r->pts[1];
    EXPECT_NEAR(len({10, 10}, got), 100, 1e-3) << c.degrees;
    EXPECT_NEAR(std::atan2(got[1] - 10, got[0] - 10) * 180 / std::numbers::pi, c.snapped, 1e-3) << c.degrees;
  }
  // Exactly vertical and exactly horizontal, not just nearly.
  EXPECT_EQ(classify(walk({{10, 10}, polar({10, 10}, 100, 86)}, 2), true)->pts[1][0], 10.0f);
  EXPECT_EQ(classify(walk({{10, 10}, polar({10, 10}, 100, 177)}, 2), true)->pts[1][1], 10.0f);
}

TEST(SmartInkClassify, ShortStrokesAreNothing) {
  EXPECT_FALSE(classify(walk({{0, 0}, {14, 0}}, 1), false));
  EXPECT_FALSE(classify({}, false));
  EXPECT_FALSE(classify({{5, 5}}, false));
}

TEST(SmartInkClassify, Hairpins) {
  // "<" drawn from the upper open end to the apex on the left and out to the lower open end.
  const Point apex = {20, 100};
  const Point upper = polar(apex, 60, -15), lower = polar(apex, 50, 15);
  auto s = classify(walk({upper, apex, lower}, 2), false);
  ASSERT_TRUE(s);
  ASSERT_EQ(s->kind, ShapeKind::Crescendo);
  ASSERT_EQ(s->pts.size(), 3u);
  EXPECT_LT(len(s->pts[1], apex), 1e-4);
  EXPECT_NEAR(len(s->pts[0], apex), 55, 0.5);
  EXPECT_NEAR(len(s->pts[2], apex), 55, 0.5);
  EXPECT_NEAR(s->pts[0][1] - apex[1], -(s->pts[2][1] - apex[1]), 1e-3);
  EXPECT_LT(s->pts[0][1], apex[1]);  // first leg stays on the side the stroke began
  EXPECT_NEAR(s->pts[0][0], s->pts[2][0], 1e-4);

  // ">" opens to the left.
  const Point apex2 = {200, 100};
  auto d = classify(walk({polar(apex2, 55, 195), apex2, polar(apex2, 55, 165)}, 2), false);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->kind, ShapeKind::Decrescendo);

  // 60° opening: too wide.
  EXPECT_FALSE(classify(walk({polar(apex, 60, -30), apex, polar(apex, 50, 30)}, 2), false));
  // Apex between the two ends' x: a "v", not a hairpin (and not a line or a slur).
  auto v = classify(walk({{0, 0}, {30, 80}, {60, 0}}, 2), false);
  EXPECT_FALSE(v && (v->kind == ShapeKind::Crescendo || v->kind == ShapeKind::Decrescendo));
}

TEST(SmartInkClassify, SlursAndWhatIsNoSlur) {
  Points arc;
  for (int i = 0; i <= 50; ++i) {
    const float x = float(i) * 2;
    arc.push_back({x, -20.0f * std::sin(float(std::numbers::pi) * x / 100)});
  }
  auto s = classify(arc, false);
  ASSERT_TRUE(s);
  ASSERT_EQ(s->kind, ShapeKind::Slur);
  ASSERT_EQ(s->pts.size(), 16u);
  EXPECT_EQ(s->pts.front(), (Point{0, 0}));
  EXPECT_EQ(s->pts.back(), arc.back());
  const Point mid = {(s->pts[7][0] + s->pts[8][0]) / 2, (s->pts[7][1] + s->pts[8][1]) / 2};
  EXPECT_NEAR(mid[1], -20, 1.0);

  Points wave;
  for (int i = 0; i <= 50; ++i) {
    const float x = float(i) * 2;
    wave.push_back({x, -20.0f * std::sin(2 * float(std::numbers::pi) * x / 100)});
  }
  EXPECT_FALSE(classify(wave, false));
  // A roof with a sharp top: a corner, no slur (too wide for a hairpin, too bent for a line).
  EXPECT_FALSE(classify(walk({{0, 0}, {50, -60}, {100, 0}}, 2), false));
}

TEST(SmartInkEngine, HoldFiresOnceAtEachRestingPlace) {
  DrawAndHoldEngine e(SmartInkSettings::with_hold_ms(false, true, 220));
  e.begin({0, 0}, 0.0);
  EXPECT_FALSE(e.hold_due()) << "nothing is due before the pen has moved";
  double t = 0;
  for (int i = 1; i <= 50; ++i) e.move_to({float(i) * 2, 0}, t += 0.01);
  // The last move went past the tolerance (an anchor every 10 points), so the hold counts from it.
  ASSERT_TRUE(e.hold_due());
  EXPECT_DOUBLE_EQ(*e.hold_due(), t + 0.22);
  EXPECT_FALSE(e.tick(t + 0.1));
  auto fired = e.tick(t + 0.221);
  ASSERT_TRUE(fired);
  EXPECT_FALSE(e.hold_due()) << "a fired hold asks for no more frames";
  EXPECT_EQ(fired->kind, ShapeKind::Line);
  EXPECT_FALSE(e.tick(t + 0.5));  // already fired here
  EXPECT_EQ(e.recognitions(), 1u);
  // Moving on clears the shape; ending without another rest gives nothing.
  e.move_to({100, 30}, t + 0.6);
  EXPECT_FALSE(e.shape());
  ASSERT_TRUE(e.hold_due());
  EXPECT_DOUBLE_EQ(*e.hold_due(), t + 0.6 + 0.22);
  EXPECT_FALSE(e.end(std::nullopt, t + 0.61));
  EXPECT_FALSE(e.active());
}

TEST(SmartInkEngine, ATapNeverRecognisesAndSnappingOffGivesNothing) {
  DrawAndHoldEngine tap(SmartInkSettings::with_hold_ms(false, true, 160));
  tap.begin({0, 0}, 0);
  tap.move_to({7, 0}, 0.05);
  EXPECT_FALSE(tap.tick(10.0));
  EXPECT_FALSE(tap.end(std::nullopt, 20.0));

  DrawAndHoldEngine off(SmartInkSettings::with_hold_ms(true, false, 160));
  off.begin({0, 0}, 0);
  for (int i = 1; i <= 50; ++i) off.move_to({float(i) * 2, 0}, 0.01 * i);
  EXPECT_FALSE(off.hold_due()) << "without snapping no hold is waited for";
  EXPECT_FALSE(off.tick(5.0));
  EXPECT_FALSE(off.end(Point{100, 0}, 6.0));

  DrawAndHoldEngine held(SmartInkSettings::with_hold_ms(false, true, 300));
  held.begin({0, 0}, 0);
  for (int i = 1; i <= 50; ++i) held.move_to({float(i) * 2, 0}, 0.01 * i);
  // A resting move past the hold fires through move_to; end returns the stored shape.
  held.move_to({100, 1}, 0.9);
  auto s = held.end(std::nullopt, 1.0);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->kind, ShapeKind::Line);
}

TEST(SmartInkProcess, ChoosesRawShapeOrSmoothed) {
  Points wobbly;
  for (int i = 0; i <= 90; ++i) {
    wobbly.push_back({float(i), 1.5f * std::sin(2 * float(std::numbers::pi) * float(i) / 16)});
  }
  const RecognizedShape line{ShapeKind::Line, {{0, 0}, {90, 0}}};  // a shape the hold recognised
  const auto snap_smooth = SmartInkSettings::with_hold_ms(true, true, 220);
  const auto smooth_only = SmartInkSettings::with_hold_ms(true, false, 220);
  EXPECT_EQ(process(wobbly, true, true, line, snap_smooth), wobbly);
  EXPECT_EQ(process(wobbly, false, false, line, snap_smooth), wobbly);
  EXPECT_EQ(process(wobbly, true, false, line, snap_smooth), line.pts);
  EXPECT_EQ(process(wobbly, true, false, std::nullopt, SmartInkSettings::with_hold_ms(false, false, 220)), wobbly);
  const Points smoothed = process(wobbly, true, false, line, smooth_only);
  EXPECT_EQ(smoothed.front(), wobbly.front());
  EXPECT_EQ(smoothed.back(), wobbly.back());
  float worst = 0;
  for (std::size_t i = 1; i + 1 < smoothed.size(); ++i) worst = std::max(worst, std::abs(smoothed[i][1]));
  EXPECT_LT(worst, 0.75f);  // the wobble of ±1.5 at least halved
}

TEST(SmartInkSmooth, KeepsTheCornerSharp) {
  const Points el = walk({{0, 0}, {40, 0}, {40, 40}}, 1);
  const Points s = smooth_stroke_timed(el);
  double nearest = 1e9;
  for (const auto& p : s) nearest = std::min(nearest, len(p, {40, 0}));
  EXPECT_LT(nearest, 1e-4);
}

TEST(SmartInkSpline, CountAndEnds) {
  EXPECT_TRUE(catmull_rom_spline({}, 4, 0.5f).empty());
  EXPECT_EQ(catmull_rom_spline({{1, 2}}, 4, 0.5f), (Points{{1, 2}}));
  const Points p = {{0, 0}, {10, 5}, {20, 0}};
  EXPECT_EQ(catmull_rom_spline(p, 1, 0.5f), p);
  const Points s = catmull_rom_spline(p, 4, 0.5f);
  ASSERT_EQ(s.size(), 9u);
  EXPECT_EQ(s[0], p[0]);
  EXPECT_EQ(s[4], p[1]);
  EXPECT_EQ(s[8], p[2]);
}

// The centripetal spline against npm d3-shape: d3 writes each segment as a cubic Bézier over the
// same knot interval, so the inner segments (whose neighbours are real points on both sides)
// sampled at k/m must agree with ours.
TEST(SmartInkSpline, MatchesD3CentripetalCatmullRom) {
  ASSERT_TRUE(test_support::require_tool("node"));
  const Points p = {{0, 0}, {13, 7}, {21, -4}, {22, 30}, {60, 31}, {64, 80}, {90, 10}, {91, 11}};
  std::string pts = "[";
  for (const auto& q : p) pts += "[" + std::to_string(q[0]) + "," + std::to_string(q[1]) + "],";
  pts.back() = ']';
  const std::string script =
      "const u=require('url');"
      "import(u.pathToFileURL(process.argv[1]+'/d3-shape/src/index.js')).then(d3=>{"
      "const l=d3.line().curve(d3.curveCatmullRom.alpha(0.5)).digits(null);"
      "console.log(l(JSON.parse(process.argv[2])));});";
  const std::string modules = std::filesystem::path(TESSALINE_NODE_MODULES).string();
  const auto r = test_support::run_tool({"node", "-e", script, modules, pts});
  ASSERT_EQ(r.status, 0) << r.err;
  // "M x,y C x1,y1,x2,y2,x,y C …": one cubic per segment.
  std::string path = r.out;
  for (char& ch : path)
    if (ch == 'M' || ch == 'C' || ch == ',') ch = ' ';
  std::istringstream in(path);
  double x0, y0;
  ASSERT_TRUE(in >> x0 >> y0);
  std::vector<std::array<double, 8>> cubics;
  std::array<double, 6> c{};
  while (in >> c[0] >> c[1] >> c[2] >> c[3] >> c[4] >> c[5]) {
    cubics.push_back({x0, y0, c[0], c[1], c[2], c[3], c[4], c[5]});
    x0 = c[4], y0 = c[5];
  }
  ASSERT_EQ(cubics.size(), p.size() - 1) << r.out;
  constexpr std::size_t m = 6;
  const Points ours = catmull_rom_spline(p, m, 0.5f);
  for (std::size_t j = 1; j + 2 < p.size(); ++j) {
    const auto& b = cubics[j];
    for (std::size_t k = 0; k < m; ++k) {
      const double t = double(k) / m, u = 1 - t;
      const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
      const double x = w0 * b[0] + w1 * b[2] + w2 * b[4] + w3 * b[6];
      const double y = w0 * b[1] + w1 * b[3] + w2 * b[5] + w3 * b[7];
      const Point q = ours[j * m + k];
      EXPECT_NEAR(q[0], x, 1e-3) << "segment " << j << " sample " << k;
      EXPECT_NEAR(q[1], y, 1e-3) << "segment " << j << " sample " << k;
    }
  }
}

}  // namespace
}  // namespace shared::smart_ink
