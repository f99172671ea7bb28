#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "client/src/theme/draw.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/paint.hpp"
#include "client/src/theme/tool_icons.hpp"
#include "client/src/theme/wood.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::theme {
namespace {

template <class T>
std::size_t count(const Shapes& s) {
  std::size_t n = 0;
  for (const auto& x : s) n += std::holds_alternative<T>(x);
  return n;
}

// A circle too small to show is drawn as nothing, whatever its radius: a badge fading in from
// radius 0 passes through radii the toolkit cannot divide into segments.
TEST(ThemePaint, ACircleTooSmallToShowIsNothing) {
  testing::Harness h;
  const Color32 red = rgba(200, 10, 10, 255);
  for (const float radius : {0.0f, 1e-7f, 0.004f, -1.0f, std::nanf("")}) {
    h.frame([&] { paint(ImGui::GetWindowDrawList(), Shapes{CircleShape{{40, 40}, radius, red, {1, red}}}); });
    EXPECT_EQ(testing::vertices_in(red, {0, 0}, {100, 100}), 0) << radius;
  }
  h.frame([&] { paint(ImGui::GetWindowDrawList(), Shapes{CircleShape{{40, 40}, 6.5f, red, {1, red}}}); });
  EXPECT_GT(testing::vertices_in(red, {0, 0}, {100, 100}), 0);
}

// A thick line's sharp corner (a hairpin's tip) ends at the corner, not in a spike of the
// toolkit's mitre several widths past it; a gentle corner keeps its mitre.
TEST(ThemePaint, ASharpCornerOfAThickLineEndsAtTheCorner) {
  testing::Harness h;
  const Color32 red = rgba(200, 10, 10, 255);
  struct Case {
    const char* name;
    std::vector<Vec2> points;
    bool closed;
    int past_tip;  // vertices more than a width to the left of the corner at x = 100
  };
  const Case cases[] = {
      {"an open wedge", {{300, 95}, {100, 100}, {300, 105}}, false, 0},
      {"a closed sliver", {{100, 100}, {300, 104}, {300, 96}}, true, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PathShape path;
    path.points = k.points;
    path.closed = k.closed;
    path.stroke = {3, red};
    h.frame([&] { paint(ImGui::GetWindowDrawList(), Shapes{path}); });
    EXPECT_EQ(testing::vertices_in(red, {0, 0}, {97, 200}), k.past_tip);
    EXPECT_GT(testing::vertices_in(red, {97, 0}, {400, 200}), 0);
  }
  // A right angle keeps its square corner: vertices reach the mitre's point past the corner.
  PathShape square;
  square.points = {{100, 300}, {100, 100}, {300, 100}};
  square.stroke = {6, red};
  h.frame([&] { paint(ImGui::GetWindowDrawList(), Shapes{square}); });
  EXPECT_GT(testing::vertices_in(red, {96, 96}, {98.5f, 98.5f}), 0);
}

// Dashes along a path: each starts at a whole multiple of dash + gap from the first point, a dash
// that turns a corner is one line a side, and nothing is left of a dash that would begin exactly
// at the end.
TEST(ThemeDashes, DashesRunOnAcrossCornersFromWholeMultiples) {
  struct Case {
    std::vector<Vec2> path;
    float dash, gap;
    std::vector<std::pair<Vec2, Vec2>> lines;
  };
  const Case cases[] = {
      // 40 long, 8 on 6 off: [0,8], [14,20]+[20,22] round the corner, [28,36].
      {{{0, 0}, {20, 0}, {20, 20}},
       8,
       6,
       {{{0, 0}, {8, 0}}, {{14, 0}, {20, 0}}, {{20, 0}, {20, 2}}, {{20, 8}, {20, 16}}}},
      // A segment a whole number of steps long: the last step's dash would begin at the end.
      {{{0, 0}, {14, 0}}, 4, 3, {{{0, 0}, {4, 0}}, {{7, 0}, {11, 0}}}},
      // A dash ending exactly on a corner leaves nothing on the next side.
      {{{0, 0}, {4, 0}, {4, 10}}, 4, 3, {{{0, 0}, {4, 0}}, {{4, 3}, {4, 7}}}},
      // No length, no dash, or too few points: nothing.
      {{{5, 5}, {5, 5}}, 4, 3, {}},
      {{{0, 0}, {10, 0}}, 0, 3, {}},
      {{{0, 0}}, 4, 3, {}},
  };
  for (const Case& c : cases) {
    Shapes out;
    dashed_path(out, c.path, c.dash, c.gap, Stroke{1, kBlack});
    ASSERT_EQ(out.size(), c.lines.size()) << c.path.size() << " " << c.dash;
    for (std::size_t i = 0; i < out.size(); ++i) {
      const auto& l = std::get<LineShape>(out[i]);
      EXPECT_EQ(l.a, c.lines[i].first) << i;
      EXPECT_EQ(l.b, c.lines[i].second) << i;
    }
  }
  // The outline of a tape 0.91 by 49.14 at scale 1.3: its perimeter is eleven steps of 9.1 give or
  // take a rounding, where running sums of dashes and gaps left empty dashes behind.
  const Vec2 a{13.3f, 7.1f}, b{14.21f, 56.239994f};
  const Vec2 outline[] = {a, {b.x, a.y}, b, {a.x, b.y}, a};
  Shapes out;
  dashed_path(out, outline, 4 * 1.3f, 3 * 1.3f, Stroke{1, kBlack});
  EXPECT_GE(out.size(), 11u);
  for (const Shape& s : out) {
    const auto& l = std::get<LineShape>(s);
    EXPECT_NE(l.a, l.b);
  }
}

TEST(ThemeGradient, RowsInsetsAndColours) {
  EXPECT_TRUE(gradient_shapes({{0, 0}, {0, 10}}, kWhite, kBlack, 2).empty());
  EXPECT_TRUE(gradient_shapes({{0, 0}, {10, -1}}, kWhite, kBlack, 2).empty());
  // Radius 0: each band collapses to one row: top, body rows (every 10 points), bottom.
  auto flat = std::get<MeshShape>(gradient_shapes({{0, 0}, {40, 30}}, rgb(0, 0, 0), rgb(30, 60, 90), 0)[0]);
  ASSERT_EQ(flat.vertices.size(), 2u * 4);  // y = 0, 10, 20, 30
  EXPECT_EQ(flat.vertices[2].pos, (Vec2{0, 10}));
  EXPECT_EQ(flat.vertices[2].color, rgb(10, 20, 30));
  EXPECT_EQ(flat.indices.size(), 3u * 6);
  // A radius above half the height: no body rows, insets reaching the middle of the side.
  auto pill = std::get<MeshShape>(gradient_shapes({{0, 0}, {100, 20}}, kWhite, kWhite, 50)[0]);
  EXPECT_EQ(pill.vertices.size(), 2u * 41);     // the two 21-row bands share the middle row
  EXPECT_FLOAT_EQ(pill.vertices[0].pos.x, 10);  // r = 10 at the very top
  EXPECT_FLOAT_EQ(pill.vertices[40].pos.x, 0);
}

TEST(ThemeCards, OutlineAndShadowPerTheme) {
  Rect r{{10, 10}, {110, 60}};
  for (AppTheme t : kAllThemes) {
    const Tokens& tk = tokens_for(t);
    auto rest = card_shapes_rounded(r, t, 0, 24), full = card_shapes_rounded(r, t, 1, 24);
    Color32 want_rest = t == AppTheme::DarkRosewood ? rgb(90, 74, 56) : tk.border;
    Color32 want_full = t == AppTheme::DarkRosewood ? rgb(210, 160, 92) : tk.accent_bright;
    EXPECT_EQ(std::get<RectShape>(rest.back()).stroke.color, want_rest);
    EXPECT_EQ(std::get<RectShape>(full.back()).stroke.color, want_full);
    EXPECT_EQ(std::get<RectShape>(full.back()).rect, r.expand(1, 1));
    EXPECT_EQ(count<PathShape>(rest) > 0, t == AppTheme::Spruce);  // grain only in Spruce
  }
  auto dark = card_shapes_rounded(r, AppTheme::DarkRosewood, 0.5f, 24);
  EXPECT_EQ(std::get<ShadowShape>(dark[0]).color.a, 115);  // trunc(0.5 × 50 + 90)
  // hovers whose true h × A + B lies just below a whole number (90.99999616, 25.99999762)
  EXPECT_EQ(std::get<ShadowShape>(card_shapes_rounded(r, AppTheme::DarkRosewood, 0.0199999232f, 24)[0]).color.a, 90);
  EXPECT_EQ(std::get<ShadowShape>(card_shapes_rounded(r, AppTheme::IvoryWhite, 0.0499999523f, 24)[0]).color.a, 25);
  // a hover amount outside 0..1 grows by the raw amount, colours use the clamped amount
  auto over = card_shapes_rounded(r, AppTheme::SonataGold, 2, 24);
  EXPECT_EQ(std::get<RectShape>(over.back()).rect, r.expand(2, 2));
  EXPECT_EQ(std::get<RectShape>(over.back()).stroke.color, tokens_for(AppTheme::SonataGold).accent_bright);
}

TEST(ThemeWells, GrainOnlyInSpruce) {
  Rect r{{0, 0}, {200, 60}};
  EXPECT_EQ(well_shapes_grained(r, AppTheme::Nocturn, true, 0), well_shapes_grained(r, AppTheme::Nocturn, false, 0));
  EXPECT_GT(well_shapes_grained(r, AppTheme::Spruce, true, 0).size(), 2u);
  auto w = well_shapes_grained(r, AppTheme::SonataGold, false, 1);
  EXPECT_EQ(std::get<RectShape>(w[0]).fill, tokens_for(AppTheme::SonataGold).surface_alt);
  EXPECT_EQ(std::get<RectShape>(w[1]).stroke.color, tokens_for(AppTheme::SonataGold).accent);
}

// What a painter adds to an empty painter.
template <class Paint>
Shapes drawn(Paint&& paint) {
  Shapes out;
  paint(out);
  return out;
}

TEST(ThemeOrnaments, InlaysRosettesInitials) {
  EXPECT_EQ(drawn([](Shapes& o) { fret_inlay(o, 4, {0, 0}); }).size(), 2u);   // fret 12
  EXPECT_EQ(drawn([](Shapes& o) { fret_inlay(o, 9, {0, 0}); }).size(), 2u);   // fret 24
  EXPECT_EQ(drawn([](Shapes& o) { fret_inlay(o, 10, {0, 0}); }).size(), 1u);  // wraps to fret 3
  EXPECT_EQ(drawn([](Shapes& o) { rosette_for(o, AppTheme::Nocturn, {0, 0}, 21.9f, 1); }).size(), 3u + 24);
  EXPECT_EQ(drawn([](Shapes& o) { rosette_for(o, AppTheme::Nocturn, {0, 0}, 22, 1); }).size(), 3u + 24 + 6);
  struct Case {
    const char* name;
    const char* initials;
  };
  const Case cases[] = {{"", "?"},
                        {"   ", "?"},
                        {"-._@", "?"},
                        {"élodie", "É"},
                        {"ada byron lovelace", "AB"},
                        {"jean-luc", "JL"},
                        {"max.power@example.com", "MP"},
                        {"straße ßig", "SSS"}};
  for (const auto& c : cases) EXPECT_EQ(monogram_initials(c.name), c.initials) << c.name;
  Tokens p = tokens_for(AppTheme::SonataGold);
  const Shapes one = drawn([&](Shapes& o) { paint_monogram(o, {0, 0}, 19, "A", p.text, false, p); });
  const Shapes two = drawn([&](Shapes& o) { paint_monogram(o, {0, 0}, 19, "AB", p.text, true, p); });
  EXPECT_FLOAT_EQ(std::get<TextShape>(one.back()).size, 18);  // round(0.95 × 19)
  // radii whose true 0.95 × r lies just below a half (2.4999999, 5.4999999)
  for (const auto& [radius, size] : {std::pair{2.63157892f, 2.0f}, std::pair{5.78947353f, 5.0f}}) {
    const Shapes small = drawn([&](Shapes& o) { paint_monogram(o, {0, 0}, radius, "A", p.text, false, p); });
    EXPECT_FLOAT_EQ(std::get<TextShape>(small.back()).size, size) << radius;
  }
  EXPECT_EQ(two.size(), 6u);
  EXPECT_EQ(arc({0, 0}, 1, 0, 3.14159265f).size(), 21u);
}

// Each ornament paints into the painter it is handed, after what the painter already holds; the
// fret inlay takes its ink from the active theme's text.
TEST(ThemeOrnaments, EachPaintsIntoItsPainterAfterWhatItHolds) {
  const Shapes first{CircleShape{{1, 1}, 1, kWhite, {}}};
  const Tokens p = tokens_for(AppTheme::Nocturn);
  struct Case {
    const char* name;
    std::function<void(Shapes&)> paint;
    std::size_t adds;
  };
  const Case cases[] = {
      {"hairline", [](Shapes& o) { gradient_hairline(o, {{0, 0}, {100, 2}}, kWhite); }, 1},
      {"inlay", [](Shapes& o) { fret_inlay(o, 0, {5, 5}); }, 1},
      {"rosette", [](Shapes& o) { rosette_for(o, AppTheme::Spruce, {0, 0}, 30, 1); }, 3 + 24 + 6},
      {"monogram", [&](Shapes& o) { paint_monogram(o, {0, 0}, 13, "AB", p.text, false, p); }, 3},
      {"score sheet", [&](Shapes& o) { paint_score_sheet(o, {{0, 0}, {40, 40}}, p); }, 13},
  };
  for (const Case& c : cases) {
    Shapes painter = first;
    c.paint(painter);
    ASSERT_EQ(painter.size(), 1 + c.adds) << c.name;
    EXPECT_EQ(painter.front(), first.front()) << c.name;
  }
  Harness h(AppTheme::DarkRosewood);
  h.frame([] {
    Shapes dots;
    fret_inlay(dots, 4, {10, 10});
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_EQ(std::get<CircleShape>(dots[0]).fill, scale_linear(tokens_for(AppTheme::DarkRosewood).text, 70.0f / 255.0f));
  });
}

TEST(ThemeWood, GrainLimitsAndDeterminism) {
  EXPECT_TRUE(vertical_grain({{0, 0}, {20, 12}}, {}, 0, 0).empty());
  EXPECT_FALSE(vertical_grain({{0, 0}, {21, 13}}, {}, 0, 0).empty());
  Rect tall{{0, 0}, {200, 300}};
  auto a = vertical_grain(tall, {1.4f, false, true, false}, 8, 0);
  EXPECT_EQ(a, vertical_grain(tall, {1.4f, false, true, false}, 8, 0));
  EXPECT_EQ(count<LineShape>(a), 2u * 10);  // ten rays with their highlights
  EXPECT_EQ(count<RectShape>(a), 3u);       // the bevel
  auto h = vertical_grain(tall, {2.2f, true, false, false}, 0, 0);
  EXPECT_EQ(count<LineShape>(h), 0u);  // horizontal grain has no rays
  auto dark = vertical_grain(tall, {3.0f, false, false, true}, 0, 0);
  EXPECT_EQ(count<LineShape>(dark), 10u);  // dark wood: rays without highlights
  // transposing swaps every coordinate
  auto g = grain_shapes({LineShape{{1, 2}, {3, 4}, {1, kBlack}}});
  EXPECT_EQ(std::get<LineShape>(g[0]).a, (Vec2{2, 1}));
}

// One grain worked out by hand: a 64 × 40 rectangle (inset to 60 × 36, scale 1, square corners).
// Lines fall at 7, 11, 20.56, 26.69, 38.37, 46.62 and 51.43; only the gaps after lines 2 and 3 get
// a band; two rays. Every number below comes from the grain's rules, not from running it.
TEST(ThemeWood, AGrainWorkedOutByHand) {
  const Shapes g = vertical_grain({{0, 0}, {64, 40}}, {1.0f, false, false, false}, 0, 0);
  ASSERT_EQ(g.size(), 2u + 2 * 7 + 2 * 2);  // bands, halo and line per grain line, rays with highlights
  struct PathCase {
    const char* what;
    std::size_t at;
    float x_first, y_first, y_last, width;
    Color32 color;
  };
  const PathCase paths[] = {
      // centre 23.62, width 0.8 × 6.12, band colour at alpha round(5 + 6 × 0.80968) = 10
      {"band between lines 2 and 3", 0, 24.1951f, 4.94984f, 35.05016f, 4.89969f, rgba(7, 5, 3, 10)},
      // centre 32.53, alpha round(5 + 6 × 0.37952) = 7
      {"band between lines 3 and 4", 1, 0, 0, 0, 9.34953f, rgba(5, 4, 2, 7)},
      // line 0: width 0.7 + 1.3 × 0.31 = 1.103; A = 11 + 10 × 0.67 = 17.7: halo round(A / 4) = 4, line 18
      {"halo of line 0", 2, 0, 0, 0, 3 * 1.103f, rgba(2, 2, 1, 4)},
      {"line 0", 3, 0, 0, 0, 1.103f, rgba(11, 7, 3, 18)},
  };
  for (const PathCase& c : paths) {
    const auto* p = std::get_if<PathShape>(&g[c.at]);
    ASSERT_NE(p, nullptr) << c.what;
    ASSERT_EQ(p->points.size(), 15u) << c.what;
    EXPECT_FALSE(p->closed) << c.what;
    EXPECT_EQ(p->fill, kTransparent) << c.what;
    EXPECT_NEAR(p->stroke.width, c.width, 1e-4) << c.what;
    EXPECT_EQ(p->stroke.color, c.color) << c.what;
    if (c.y_last > 0) {
      EXPECT_NEAR(p->points.front().x, c.x_first, 1e-3) << c.what;
      EXPECT_NEAR(p->points.front().y, c.y_first, 1e-3) << c.what;
      EXPECT_NEAR(p->points.back().y, c.y_last, 1e-3) << c.what;
    }
  }
  // Line 0's middle point: y = 20, x = 7 + 1.6 sin(18 / 58) + 0.4 sin(18 / 21).
  EXPECT_NEAR(std::get<PathShape>(g[3]).points[7].x, 7.79101f, 1e-3);
  EXPECT_NEAR(std::get<PathShape>(g[3]).points[7].y, 20.0f, 1e-3);
  struct LineCase {
    const char* what;
    std::size_t at;
    Vec2 a, b;
    Stroke stroke;
  };
  // Rays at y = 2.5 + 35 × (k + 0.5) / 2; ray 0 is 26.6 long from 12 + 0.13 × 13.4; the highlight
  // 2 in from each end and 1.2 above.
  const LineCase lines[] = {
      {"ray 0", 16, {13.742f, 11.25f}, {40.342f, 11.25f}, {2.2f, rgba(6, 4, 2, 9)}},
      {"highlight 0", 17, {15.742f, 10.05f}, {38.342f, 10.05f}, {0.6f, rgba(110, 110, 110, 110)}},
      {"ray 1", 18, {33.99716f, 28.75f}, {49.13818f, 28.75f}, {2.2f, rgba(6, 4, 2, 9)}},
  };
  for (const LineCase& c : lines) {
    const auto* l = std::get_if<LineShape>(&g[c.at]);
    ASSERT_NE(l, nullptr) << c.what;
    EXPECT_NEAR(l->a.x, c.a.x, 1e-3) << c.what;
    EXPECT_NEAR(l->a.y, c.a.y, 1e-3) << c.what;
    EXPECT_NEAR(l->b.x, c.b.x, 1e-3) << c.what;
    EXPECT_NEAR(l->b.y, c.b.y, 1e-3) << c.what;
    EXPECT_NEAR(l->stroke.width, c.stroke.width, 1e-5) << c.what;
    EXPECT_EQ(l->stroke.color, c.stroke.color) << c.what;
  }

  // Dark wood at strength 3 with the bevel at full hover: line 0 at A = 53.1 (halo 13), no
  // highlights, and the bevel's three outlines at (22 + 10) × 3, (8 + 4) × 3 and 4 × 3.
  const Shapes d = vertical_grain({{0, 0}, {64, 40}}, {3.0f, false, true, true}, 0, 1);
  ASSERT_EQ(d.size(), 2u + 2 * 7 + 2 + 3);
  EXPECT_EQ(std::get<PathShape>(d[2]).stroke.color, rgba(4, 2, 0, 13));
  EXPECT_EQ(std::get<PathShape>(d[3]).stroke.color, rgba(15, 8, 2, 53));
  EXPECT_EQ(std::get<LineShape>(d[16]).stroke.color, rgba(8, 5, 1, 27));  // dark ray at 27
  const RectShape bevels[] = {
      {{{2.75f, 2.75f}, {61.25f, 37.25f}}, 0, kTransparent, {1.5f, rgba(56, 34, 11, 96)}},
      {{{5, 5}, {59, 35}}, 0, kTransparent, {3, rgba(21, 13, 4, 36)}},
      {{{8.5f, 8.5f}, {55.5f, 31.5f}}, 0, kTransparent, {4, rgba(7, 4, 1, 12)}},
  };
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(std::get<RectShape>(d[d.size() - 3 + i]), bevels[i]) << "bevel " << i;
}

// The lines a wooden key gets over its grain, for a key at rest and a pressed one (80 × 30,
// corners 6: the lines run from 6 to 74).
TEST(ThemeWood, AKeysLinesByItsFill) {
  struct Case {
    Color32 fill;
    std::vector<LineShape> lines;
  };
  const Case cases[] = {
      {rgb(234, 219, 192),
       {{{6, 1.5f}, {74, 1.5f}, {1, rgba(150, 150, 150, 150)}},
        {{6, 28.5f}, {74, 28.5f}, {1.2f, rgba(30, 18, 5, 70)}},
        {{6, 30.75f}, {74, 30.75f}, {1, rgba(13, 8, 3, 40)}}}},
      {rgb(222, 204, 172),
       {{{6, 2}, {74, 2}, {2, rgba(39, 23, 7, 90)}}, {{6, 28.5f}, {74, 28.5f}, {1, rgba(90, 90, 90, 90)}}}},
  };
  for (const Case& c : cases) {
    const RectShape key{{{0, 0}, {80, 30}}, 6, c.fill, {1, rgb(200, 182, 154)}};
    const auto wood = wood_key_shapes(key);
    ASSERT_TRUE(wood.has_value());
    EXPECT_EQ(std::get<RectShape>(wood->front()), key) << "the key itself comes first";
    const Shapes grain = grain_shapes(vertical_grain({{0, 0}, {30, 80}}, {2.2f, true, false, false}, 6, 0));
    ASSERT_EQ(wood->size(), 1 + grain.size() + c.lines.size());
    EXPECT_TRUE(std::equal(grain.begin(), grain.end(), wood->begin() + 1)) << "then the transposed grain";
    for (std::size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(std::get<LineShape>((*wood)[1 + grain.size() + i]), c.lines[i]) << "line " << i;
  }
}

TEST(ThemeWood, KeysSheetsAndPlaques) {
  RectShape key{{{0, 0}, {80, 30}}, 6, rgb(234, 219, 192), {1, rgb(200, 182, 154)}};
  EXPECT_TRUE(wood_key_shapes(key).has_value());
  RectShape tall = key;
  tall.rect.max.y = 80;
  EXPECT_FALSE(wood_key_shapes(tall).has_value());
  RectShape narrow = key;
  narrow.rect.max.x = 11;
  EXPECT_FALSE(wood_key_shapes(narrow).has_value());
  RectShape selected{{{0, 0}, {80, 30}}, 6, rgb(147, 86, 24), {}};
  EXPECT_FALSE(wood_key_shapes(selected).has_value());
  selected.stroke = {1, kWhite};
  EXPECT_TRUE(wood_key_shapes(selected).has_value());
  RectShape other = key;
  other.fill = rgb(1, 2, 3);
  EXPECT_FALSE(wood_key_shapes(other).has_value());
  EXPECT_TRUE(wood_sheet_shapes({{{0, 0}, {300, 200}}, 12, rgba(248, 243, 234, 250), {}}).has_value());
  EXPECT_TRUE(eyebrow_plaque_shapes({{0, 0}, {80, 12}}, AppTheme::SonataGold).empty());
  auto plaque = eyebrow_plaque_shapes({{10, 10}, {90, 22}}, AppTheme::Spruce);
  EXPECT_EQ(std::get<RectShape>(plaque.front()).rect, (Rect{{2, 6}, {98, 26}}));
}

TEST(ThemeIcons, StrokesMirrorsAndCount) {
  EXPECT_EQ(all_icons().size(), 47u);
  EXPECT_FLOAT_EQ(icon_stroke_width({{0, 0}, {10, 10}}), 1.2f);
  EXPECT_FLOAT_EQ(icon_stroke_width({{0, 0}, {40, 40}}), 1.8f);
  EXPECT_FLOAT_EQ(icon_stroke_width({{0, 0}, {20, 20}}), 1.6f);
  Shapes close;
  icon_close(close, {{0, 0}, {40, 40}}, kBlack);
  EXPECT_FLOAT_EQ(std::get<LineShape>(close[0]).stroke.width, 1.4f);
  Shapes undo, redo;
  Rect box{{10, 0}, {30, 20}};
  icon_undo(undo, box, kBlack);
  icon_redo(redo, box, kBlack);
  ASSERT_EQ(undo.size(), redo.size());
  auto mirror_x = [](float x) { return 40.0f - x; };
  auto p0 = std::get<PathShape>(undo[0]).points, q0 = std::get<PathShape>(redo[0]).points;
  for (std::size_t i = 0; i < p0.size(); ++i) EXPECT_NEAR(p0[i].x, mirror_x(q0[i].x), 1e-4);
  Shapes chev;
  paint_chevron(chev, false, kBlack, 0, 0);
  auto pts = std::get<PathShape>(chev[0]).points;
  EXPECT_FLOAT_EQ(pts[2].x - pts[0].x, 7.0f);
  EXPECT_FLOAT_EQ(pts[1].y - pts[0].y, 3.5f);
  for (const auto& ic : all_icons()) {
    Shapes s;
    ic.painter(s, {{0, 0}, {24, 24}}, kBlack);
    EXPECT_FALSE(s.empty()) << ic.name;
  }
}

}  // namespace
}  // namespace client::theme

namespace client::theme {
namespace {

// A wood panel lies over the region's rectangle grown by its frame margin, each side by its own
// amount, and is clipped to that panel; outside Spruce it paints nothing.
TEST(ThemeWood, APanelIsTheRegionGrownByItsMarginOnEachSide) {
  const Rect region{{100, 100}, {400, 260}};
  const Margin margin{3, 5, 7, 11};  // left, right, top, bottom
  const Rect panel{{97, 93}, {405, 271}};
  for (AppTheme th : {AppTheme::Spruce, AppTheme::SonataGold}) {
    SCOPED_TRACE(static_cast<int>(th));
    testing::Harness h(th);
    int before = 0, after = 0;
    ImVec4 clip{};
    ImVec2 lo{FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX};
    h.frame([&] {
      ImDrawList* dl = ImGui::GetWindowDrawList();
      before = dl->VtxBuffer.Size;
      wood_panel(dl, region, margin, GrainOptions{1.4f, false, false, false});
      after = dl->VtxBuffer.Size;
      for (int i = before; i < after; ++i) {
        lo = ImMin(lo, dl->VtxBuffer[i].pos);
        hi = ImMax(hi, dl->VtxBuffer[i].pos);
      }
      // The grain's own draw command, the one that holds triangles under a clip of its own.
      for (const ImDrawCmd& c : dl->CmdBuffer)
        if (c.ElemCount > 0) clip = c.ClipRect;
    });
    if (th != AppTheme::Spruce) {
      EXPECT_EQ(after, before);
      continue;
    }
    ASSERT_GT(after, before);
    EXPECT_FLOAT_EQ(clip.x, panel.min.x);
    EXPECT_FLOAT_EQ(clip.y, panel.min.y);
    EXPECT_FLOAT_EQ(clip.z, panel.max.x);
    EXPECT_FLOAT_EQ(clip.w, panel.max.y);
    // The grain is worked out over the panel: its strokes reach below the region's bottom and stay
    // inside the panel.
    EXPECT_GT(hi.y, region.max.y);
    EXPECT_GE(lo.x, panel.min.x);
    EXPECT_LE(hi.x, panel.max.x);
  }
}

}  // namespace
}  // namespace client::theme
