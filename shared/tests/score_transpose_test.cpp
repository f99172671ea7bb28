// Printed pages redrawn in another key: the stems, beams, curves, ink and tints of the transposed
// page, and the moved notes of small hand-made bars.
#include <gtest/gtest.h>

#include <cmath>

#include "score_reader/src/patch_engine/glyph.hpp"
#include "shared/src/score_transpose/beams.hpp"
#include "shared/src/score_transpose/curves.hpp"
#include "shared/src/score_transpose/page.hpp"

namespace {

namespace st = shared::score_transpose;
namespace nt = score_reader::notation;
using score_reader::Frac;

constexpr float kS = 0.01f;  // the staff space of the hand-made pages
constexpr float kTop = 0.2f;

st::StemRecord plain_stem(float x, float tip, float head_end, bool up) {
  st::StemRecord s;
  s.x = x;
  s.tip = tip;
  s.head_end = head_end;
  s.up = up;
  return s;
}

TEST(TransposedStems, FlagGlyphsByCountAndDirection) {
  struct Row {
    unsigned flags;
    bool up;
    uint32_t code;
  } rows[] = {{0, true, 0xE240}, {1, false, 0xE241}, {2, true, 0xE242}, {3, false, 0xE245},
              {4, true, 0xE246}, {6, true, 0xE246}, {6, false, 0xE247}};
  for (const Row& r : rows) EXPECT_EQ(st::flag_code(r.flags, r.up), r.code) << r.flags << " " << r.up;
}

TEST(TransposedStems, PlainStemKeepsItsLengthFromTheFarHead) {
  // An up stem with its tip 3.5 spaces above one head that moves up a space: all of it moves.
  {
    st::TransposedPage page;
    st::StemRecord stem = plain_stem(0.5f, 0.3f - 3.5f * kS, 0.3f, true);
    stem.has_flag = true;
    stem.flag.count = 6;
    const st::HeadMove heads[] = {{0.495f, 0.3f, -kS}};
    st::draw_stem(page, stem, heads, kS, 1.0f, 1.0f, 0, 0.0012f);
    ASSERT_EQ(page.lines.size(), 1u);
    EXPECT_FLOAT_EQ(page.lines[0].y0, 0.3f - 4.5f * kS);
    EXPECT_FLOAT_EQ(page.lines[0].y1, 0.3f - kS);
    EXPECT_FLOAT_EQ(page.lines[0].width, 0.0012f);
    ASSERT_EQ(page.whiteouts.size(), 1u);
    EXPECT_FLOAT_EQ(page.whiteouts[0].top, stem.tip - 0.25f * kS);
    ASSERT_EQ(page.glyphs.size(), 1u);
    EXPECT_EQ(page.glyphs[0].code, 0xE246u);  // six flags: the sixty-fourth
    EXPECT_FLOAT_EQ(page.glyphs[0].x, 0.5f - 0.0006f);
    EXPECT_FLOAT_EQ(page.glyphs[0].y, 0.3f - 4.5f * kS);
  }
  // A chord: the lowest head, farthest from the tip, moves down half a space, the highest up.
  {
    st::TransposedPage page;
    const st::StemRecord stem = plain_stem(0.5f, 0.2f, 0.3f, true);
    const st::HeadMove heads[] = {{0.495f, 0.3f, kS / 2}, {0.495f, 0.28f, -kS / 2}};
    st::draw_stem(page, stem, heads, kS, 1.0f, 0.65f, 0, 0.001f);
    ASSERT_EQ(page.lines.size(), 1u);
    EXPECT_FLOAT_EQ(page.lines[0].y0, 0.2f + kS / 2);
    EXPECT_FLOAT_EQ(page.lines[0].y1, 0.3f + kS / 2);
    EXPECT_FLOAT_EQ(page.lines[0].width, 0.00065f);
    EXPECT_TRUE(page.glyphs.empty());
  }
  // A beamed stem with no shift keeps its tip, is not whited out and gets no flag.
  {
    st::TransposedPage page;
    st::StemRecord stem = plain_stem(0.5f, 0.25f, 0.3f, true);
    stem.kind = 1;
    stem.has_flag = true;
    const st::HeadMove heads[] = {{0.495f, 0.3f, -kS}};
    st::draw_stem(page, stem, heads, kS, 1.0f, 1.0f, 0, 0.001f);
    ASSERT_EQ(page.lines.size(), 1u);
    EXPECT_FLOAT_EQ(page.lines[0].y0, 0.25f);
    EXPECT_FLOAT_EQ(page.lines[0].y1, 0.3f - kS);
    EXPECT_TRUE(page.whiteouts.empty());
    EXPECT_TRUE(page.glyphs.empty());
  }
}

TEST(TransposedPageInk, EmptyPageCurveStripsAndGlyphSizes) {
  const st::TransposedPage empty;
  EXPECT_EQ(empty, st::TransposedPage{});
  const auto ink = empty.to_ink(7);
  EXPECT_EQ(ink.page_index, 7u);
  EXPECT_TRUE(ink.tints.empty() && ink.whiteouts.empty() && ink.lines.empty() && ink.glyphs.empty() &&
              ink.curves.empty() && ink.texts.empty());

  st::TransposedPage page;
  page.glyphs.push_back({0xE0A4, 0.1f, 0.2f, 0.01f, 0.65f});
  page.drawn_notes.push_back({});
  page.moved_bars.push_back(3);
  const auto with_glyph = page.to_ink(0);
  ASSERT_EQ(with_glyph.glyphs.size(), 1u);
  EXPECT_FLOAT_EQ(with_glyph.glyphs[0].size, 0.0065f);

  auto outline = [](int n) {
    st::Outline o;
    for (int i = 0; i < n; ++i) o.emplace_back(float(i), float(10 * i));
    return o;
  };
  struct Row {
    int points;
    std::size_t strips;
  } rows[] = {{3, 0}, {4, 1}, {5, 1}, {8, 3}};
  for (const Row& r : rows) {
    st::TransposedPage p;
    p.curves.push_back(outline(r.points));
    const auto strips = p.curve_strips();
    ASSERT_EQ(strips.size(), r.strips) << r.points;
    if (r.strips == 1) {
      for (int k = 0; k < 4; ++k) EXPECT_EQ(strips[0][std::size_t(k)].first, float(k)) << r.points;
    }
  }
  // Eight points: the strips join points i, i + 1 of one edge with the facing points 6 − i, 7 − i.
  st::TransposedPage p;
  p.curves.push_back(outline(8));
  const auto strips = p.curve_strips();
  EXPECT_EQ(strips[2][0].first, 2.0f);
  EXPECT_EQ(strips[2][2].first, 4.0f);
  EXPECT_EQ(strips[2][3].first, 5.0f);
}

TEST(PagePrintWeights, MediansOfTheSelectedStrokes) {
  EXPECT_EQ(st::LineWeights::of({0.5f, 0.6f, 0.7f, 0.8f}, 800), 0.7f / 800);
  EXPECT_EQ(st::LineWeights::of({0.0f, 0.5f, 0.6f}, 800), 0.6f / 800);  // 0 is no thickness
  EXPECT_EQ(st::LineWeights::of({0.0f}, 800), std::nullopt);
  EXPECT_EQ(st::LineWeights::of({0.5f}, 0), 0.5f);  // no height counts as one point

  // Exactly 0.3 of the width is neither staff line nor ledger; 0.06 of the height is no stem, 0.01 is.
  const auto w = st::LineWeights::measured({{0.3f, 1.0f}, {0.5f, 0.8f}, {0.02f, 1.2f}}, {{0.06f, 2.0f}, {0.01f, 0.9f}}, 100);
  EXPECT_EQ(w.staff_line, 0.8f / 100);
  EXPECT_EQ(w.ledger, 1.2f / 100);
  EXPECT_EQ(w.stem, 0.9f / 100);
  EXPECT_EQ(st::LineWeights::measured({}, {}, 100), st::LineWeights{});
}

TEST(PagePrintWeights, RingsHoldAStringNumberStrictlyInside) {
  score_reader::primitives::PagePrimitives prims;
  prims.page_size = {600, 0};
  prims.enclosures = {{0.1f, 0.1f, 0.2f, 0.2f}, {0.3f, 0.1f, 0.4f, 0.2f}, {0.5f, 0.1f, 0.6f, 0.2f}};
  score_reader::primitives::TextRun t;
  t.text = "7";  // no string number
  t.left = 0.14f, t.right = 0.16f, t.top = 0.14f, t.bottom = 0.16f;
  prims.texts.push_back(t);
  t.text = "3";  // its centre on the second ring's border
  t.left = 0.29f, t.right = 0.31f;
  prims.texts.push_back(t);
  t.text = "2";
  t.left = 0.54f, t.right = 0.56f;
  prims.texts.push_back(t);
  const auto rings = st::rings_of(prims);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_EQ(rings[0].left, 0.5f);
  EXPECT_EQ(st::page_print(prims).aspect, 1.0f);  // a page of no height
}

// ---- Beams ------------------------------------------------------------------------------------

st::PagePrint beam_print(std::vector<st::Quad> beams) {
  st::PagePrint p;
  p.note_parts.beams = std::move(beams);
  return p;
}

st::Beamed beamed(float x, float tip, float beam_y, bool up, std::vector<st::HeadMove> heads) {
  st::Beamed b;
  b.stem = plain_stem(x, tip, 0, up);
  b.stem.kind = 1;
  b.stem.beam_y = beam_y;
  b.space = kS;
  b.heads = std::move(heads);
  return b;
}

TEST(TransposedBeams, StayOrMoveByTheStemLengths) {
  // A beam from x 0.4 to 0.6 whose lower edge is at 0.3 − 3.5 spaces, 0.5 of a space thick.
  const float edge = 0.3f - 3.5f * kS;
  const st::Quad beam{std::pair{0.4f, edge - 0.005f}, std::pair{0.6f, edge - 0.005f}, std::pair{0.6f, edge},
                      std::pair{0.4f, edge}};
  struct Row {
    float dy;      // the head's move
    float shift;   // the beam's move: 0 when it stays
  } rows[] = {{-kS, 0}, {-2 * kS, -2 * kS}, {0, 0}};
  for (const Row& r : rows) {
    st::TransposedPage page;
    std::vector<std::vector<st::Segment>> segments{{{0.5f, edge - 0.005f, 0.5f, 0.3f}, {0.1f, 0.22f, 0.9f, 0.22f}}};
    const auto b = beamed(0.5f, edge - 0.005f, edge, true, {{0.495f, 0.3f, r.dy}});
    st::beams(beam_print({beam}), {b}, segments, page);
    ASSERT_EQ(page.lines.size(), 1u) << r.dy;
    EXPECT_FLOAT_EQ(page.lines[0].y0, edge - 0.005f + r.shift) << r.dy;
    EXPECT_FLOAT_EQ(page.lines[0].y1, 0.3f + r.dy) << r.dy;
    EXPECT_EQ(page.filled_polygons.size(), r.shift != 0 ? 1u : 0u) << r.dy;
    EXPECT_EQ(page.whiteout_polygons.size(), r.shift != 0 ? 1u : 0u) << r.dy;
    if (r.shift != 0) {
      EXPECT_FLOAT_EQ(page.filled_polygons[0][0].second, edge - 0.005f + r.shift);
      EXPECT_FLOAT_EQ(page.whiteout_polygons[0][0].first, 0.4f - 0.12f * kS);
      EXPECT_FLOAT_EQ(page.whiteout_polygons[0][0].second, edge - 0.005f - 0.12f * kS);
      // The printed stem's piece under the beam's span is gone from the lines kept for later.
      ASSERT_EQ(segments[0].size(), 2u);
      EXPECT_FLOAT_EQ(segments[0][0][1], edge);
      EXPECT_FLOAT_EQ(segments[0][0][3], 0.3f);
    }
  }
}

TEST(TransposedBeams, TwoDownStemsMoveByTheMeanAndJoinedBeamsMoveTogether) {
  // Down stems under a beam at y 0.35: heads moving up one and three spaces; the second would grow
  // by more than 2.5 spaces, so the beam moves up by the mean, two spaces.
  const float edge = 0.35f;
  const st::Quad beam{std::pair{0.4f, edge}, std::pair{0.6f, edge}, std::pair{0.6f, edge + 0.005f},
                      std::pair{0.4f, edge + 0.005f}};
  st::TransposedPage page;
  std::vector<std::vector<st::Segment>> segments(1);
  std::vector<st::Beamed> list{beamed(0.42f, edge + 0.005f, edge, false, {{0.425f, 0.31f, -kS}}),
                               beamed(0.58f, edge + 0.005f, edge, false, {{0.585f, 0.31f, -3 * kS}})};
  st::beams(beam_print({beam}), list, segments, page);
  ASSERT_EQ(page.filled_polygons.size(), 1u);
  EXPECT_FLOAT_EQ(page.filled_polygons[0][0].second, edge - 2 * kS);
  ASSERT_EQ(page.lines.size(), 2u);
  EXPECT_FLOAT_EQ(page.lines[0].y1, edge + 0.005f - 2 * kS);
  EXPECT_FLOAT_EQ(page.lines[1].y0, 0.31f - 3 * kS);
  EXPECT_EQ(page.whiteouts.size(), 2u);

  // Two beams that share no stem, joined by a third stem touching both: one group, one shift.
  const st::Quad left{std::pair{0.1f, 0.25f}, std::pair{0.3f, 0.25f}, std::pair{0.3f, 0.255f}, std::pair{0.1f, 0.255f}};
  const st::Quad right{std::pair{0.3f, 0.25f}, std::pair{0.5f, 0.25f}, std::pair{0.5f, 0.255f}, std::pair{0.3f, 0.255f}};
  st::TransposedPage joined;
  std::vector<std::vector<st::Segment>> none(1);
  std::vector<st::Beamed> three{beamed(0.15f, 0.25f, 0.255f, true, {{0.145f, 0.29f, -3 * kS}}),
                                beamed(0.3f, 0.25f, 0.255f, true, {{0.295f, 0.29f, -3 * kS}}),
                                beamed(0.45f, 0.25f, 0.255f, true, {{0.445f, 0.29f, -kS}})};
  st::beams(beam_print({left, right}), three, none, joined);
  ASSERT_EQ(joined.filled_polygons.size(), 2u);
  for (const auto& q : joined.filled_polygons) EXPECT_FLOAT_EQ(q[0].second, 0.25f - 7 * kS / 3);
}

TEST(TransposedBeams, VerticalQuadsChangedListsAndHeadlessStems) {
  // A beam of no width in x is read at its middle.
  const st::Quad upright{std::pair{0.5f, 0.2f}, std::pair{0.5f, 0.21f}, std::pair{0.5f, 0.22f}, std::pair{0.5f, 0.23f}};
  st::TransposedPage page;
  std::vector<std::vector<st::Segment>> segments(1);
  // A stem without heads makes its group move, and is itself not drawn.
  st::beams(beam_print({upright}), {beamed(0.5f, 0.2f, 0.21f, true, {})}, segments, page);
  EXPECT_TRUE(page.lines.empty());
  EXPECT_EQ(st::quad_box(upright), (st::Rect{0.5f, 0.2f, 0.5f, 0.23f}));

  const std::vector<st::Segment> a{{0, 0, 1, 1}, {0.0f, 1, 1, 1}, {2, 2, 2, 2}}, b{{0, 0, 1, 1}, {-0.0f, 1, 1, 1}};
  EXPECT_EQ(st::changed(a, a).first.size(), 0u);
  EXPECT_EQ(st::changed(a, a).second.size(), 0u);
  const auto [gone, added] = st::changed(a, b);
  ASSERT_EQ(gone.size(), 2u);
  EXPECT_EQ(gone[1], (st::Segment{2, 2, 2, 2}));
  ASSERT_EQ(added.size(), 1u);
  EXPECT_TRUE(std::signbit(added[0][0]));
}

// ---- Ties and slurs ---------------------------------------------------------------------------

nt::PageNotation one_staff_page(float top = kTop, float bottom = kTop + 4 * kS) {
  nt::PageNotation page;
  nt::Staff staff;
  staff.top = top;
  staff.bottom = bottom;
  staff.x0 = 0.05f;
  staff.x1 = 0.95f;
  page.staves.push_back(staff);
  return page;
}

st::PrintedArc arc(float left, float right, float y, int samples = 5) {
  st::PrintedArc a;
  a.arc.left = left;
  a.arc.right = right;
  a.arc.left_tip_y = a.arc.right_tip_y = y;
  for (int i = 0; i < samples; ++i) {
    const float x = left + (right - left) * float(i) / float(std::max(samples - 1, 1));
    a.samples.push_back({x, y - 0.004f, y - 0.003f});
  }
  return a;
}

TEST(TransposedCurves, CurvesFollowTheirHeads) {
  // The staff's last head stands near its right end, past the end of the curve that stops 4
  // spaces short of it.
  nt::PageNotation reading = one_staff_page();
  nt::Measure last;
  last.x0 = 0.5f;
  last.x1 = 0.95f;
  nt::MeasureMusic music;
  music.heads.emplace_back(0.94f, 0.25f);
  last.music = nt::Ok{music};
  reading.measures.push_back(last);
  struct Row {
    const char* name;
    st::PrintedArc curve;
    std::vector<st::DrawnNote> notes;
    std::optional<std::pair<float, float>> shifts;  // at the left and right end; none: left as printed
  } rows[] = {
      {"tie", arc(0.3f, 0.4f, 0.25f), {{0.3f, 0.25f, 0.3f, 0.24f, 0, 2}, {0.4f, 0.25f, 0.4f, 0.24f, 0, 2}}, {{-0.01f, -0.01f}}},
      {"slur", arc(0.3f, 0.4f, 0.25f), {{0.3f, 0.25f, 0.3f, 0.245f, 0, 2}, {0.4f, 0.25f, 0.4f, 0.26f, 0, 2}}, {{-0.005f, 0.01f}}},
      // Two spaces from the staff's right end with no head there: it runs into the line break.
      {"break", arc(0.8f, 0.95f - 2 * kS, 0.25f), {{0.8f, 0.25f, 0.8f, 0.24f, 0, 2}}, {{-0.01f, -0.01f}}},
      {"no break", arc(0.8f, 0.95f - 4 * kS, 0.25f), {{0.8f, 0.25f, 0.8f, 0.24f, 0, 2}}, std::nullopt},
      // The rest of a tie begun after the clef, 3.5 spaces in: no head stands before it on the
      // staff, so it too comes from the line break.
      {"after the clef", arc(0.05f + 3.5f * kS, 0.2f, 0.25f), {{0.2f, 0.25f, 0.2f, 0.26f, 0, 2}}, {{0.01f, 0.01f}}},
      {"one sample", arc(0.3f, 0.4f, 0.25f, 1), {{0.3f, 0.25f, 0.3f, 0.24f, 0, 2}, {0.4f, 0.25f, 0.4f, 0.24f, 0, 2}}, std::nullopt},
      // Two heads as near to the end: the first one drawn decides.
      {"tie of distance", arc(0.5f, 0.625f, 0.25f),
       {{0.4921875f, 0.25f, 0.4921875f, 0.24f, 0, 2},
        {0.5078125f, 0.25f, 0.5078125f, 0.26f, 0, 2},
        {0.625f, 0.25f, 0.625f, 0.24f, 0, 2}},
       {{-0.01f, -0.01f}}},
  };
  for (const Row& r : rows) {
    st::PagePrint print;
    print.arcs.push_back(r.curve);
    st::TransposedPage page;
    page.drawn_notes = r.notes;
    st::ties_and_slurs(reading, print, page);
    if (!r.shifts) {
      EXPECT_TRUE(page.curves.empty()) << r.name;
      EXPECT_TRUE(page.whiteout_polygons.empty()) << r.name;
      continue;
    }
    ASSERT_EQ(page.curves.size(), 1u) << r.name;
    const st::Outline& o = page.curves[0];
    const auto& samples = r.curve.samples;
    ASSERT_EQ(o.size(), 2 * samples.size()) << r.name;
    EXPECT_NEAR(o.front().second, samples.front()[1] + r.shifts->first, 1e-6) << r.name;
    EXPECT_NEAR(o[samples.size() - 1].second, samples.back()[1] + r.shifts->second, 1e-6) << r.name;
    const float mid = (r.shifts->first + r.shifts->second) / 2;
    EXPECT_NEAR(o[2].second, samples[2][1] + mid, 1e-6) << r.name;  // bent linearly along x
    EXPECT_NEAR(o.back().second, samples.front()[2] + r.shifts->first, 1e-6) << r.name;
    ASSERT_EQ(page.whiteout_polygons.size(), samples.size() - 1) << r.name;
    EXPECT_NEAR(page.whiteout_polygons[0][0].first, samples[0][0] - 0.2f * kS, 1e-6) << r.name;
    EXPECT_NEAR(page.whiteout_polygons[0][0].second, samples[0][1] - 0.15f * kS, 1e-6) << r.name;
    EXPECT_NEAR(page.whiteout_polygons[1][0].first, samples[1][0] - 0.05f * kS, 1e-6) << r.name;
    // Each quad reaches a little past its right sample, the last one as far as the first reaches
    // left; its bottom is the lowest bottom near it.
    ASSERT_GE(samples.size(), 3u) << r.name;
    EXPECT_NEAR(page.whiteout_polygons[0][1].first, samples[1][0] + 0.05f * kS, 1e-6) << r.name;
    EXPECT_NEAR(page.whiteout_polygons.back()[1].first, samples.back()[0] + 0.2f * kS, 1e-6) << r.name;
    EXPECT_NEAR(page.whiteout_polygons.back()[2].second, samples.back()[2] + 0.15f * kS, 1e-6) << r.name;
  }
}

TEST(TransposedCurves, TheFirstStaffSetsTheSpaceOfThePage) {
  // A first staff 0.04 high gives s = 0.01 for every curve: a head 1.2 spaces from the end of a
  // curve on a larger second staff still matches, one 1.6 spaces away does not.
  nt::PageNotation reading = one_staff_page(0.1f, 0.14f);
  reading.staves.push_back(reading.staves[0]);
  reading.staves[1].top = 0.5f;
  reading.staves[1].bottom = 0.6f;
  for (const auto& [offset, moves] : {std::pair{0.012f, true}, std::pair{0.016f, false}}) {
    st::PagePrint print;
    print.arcs.push_back(arc(0.3f, 0.4f, 0.55f));
    st::TransposedPage page;
    page.drawn_notes = {{0.3f, 0.55f + offset, 0.3f, 0.56f + offset, 0, 2}, {0.4f, 0.55f + offset, 0.4f, 0.56f + offset, 0, 2}};
    st::ties_and_slurs(reading, print, page);
    EXPECT_EQ(page.curves.size(), moves ? 1u : 0u) << offset;
  }
}

// ---- Whole bars ---------------------------------------------------------------------------------

// The y of a staff step on the hand-made treble staff (its top line F5, step 38).
float y_of(int step) { return kTop + float(38 - step) * kS / 2; }

struct Note {
  float x;
  int step;
  int midi;
  Frac dur = Frac{1, 4};
};

nt::PageNotation bar_page(const std::vector<Note>& notes) {
  nt::PageNotation page = one_staff_page();
  nt::Measure m;
  m.staff = 0;
  m.x0 = 0.1f;
  m.x1 = 0.5f;
  nt::MeasureMusic music;
  for (const Note& n : notes) {
    music.notes.push_back({uint8_t(n.midi), Frac{0, 1}, n.dur, 0});
    music.heads.emplace_back(n.x, y_of(n.step));
    music.written.steps.push_back(n.step);
  }
  music.written.key = nt::Key{0, 0, 0, 0, 0, 0, 0};
  m.music = nt::Ok{music};
  page.measures.push_back(m);
  return page;
}

st::PagePrint bar_print(const nt::PageNotation& page) {
  st::PagePrint print;
  for (const auto& m : page.measures)
    if (const auto* r = nt::reading_of(m.music)) print.note_parts.heads = r->heads.to_vector();
  return print;
}

std::vector<st::PlacedGlyph> glyphs_of(const st::TransposedPage& page, uint32_t code) {
  std::vector<st::PlacedGlyph> out;
  for (const auto& g : page.glyphs)
    if (g.code == code) out.push_back(g);
  return out;
}

TEST(TransposedBars, HeadsMoveWithLedgerLines) {
  // D5 up a fourth is G5, the space over the top line: no ledger line; up a fifth A5, two steps
  // over the top line: one. Down an octave D4 hangs under the staff; down a ninth C4 takes one
  // ledger line and down an eleventh A3 two.
  struct Row {
    int8_t semitones;
    int new_step;
    std::size_t ledgers;
  } rows[] = {{5, 39, 0}, {7, 40, 1}, {-12, 29, 0}, {-14, 28, 1}, {-17, 26, 2}};
  for (const Row& r : rows) {
    const nt::PageNotation reading = bar_page({{0.3f, 36, 74}});
    const st::TransposedPage page = st::transpose_page_with(reading, bar_print(reading), false, r.semitones, {});
    ASSERT_EQ(page.moved_bars, std::vector<std::size_t>{0}) << int(r.semitones);
    ASSERT_EQ(page.drawn_notes.size(), 1u);
    EXPECT_NEAR(page.drawn_notes[0].new_y, y_of(r.new_step), 1e-6) << int(r.semitones);
    EXPECT_EQ(page.lines.size(), r.ledgers) << int(r.semitones);
    const auto heads = glyphs_of(page, 0xE0A4);
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_NEAR(heads[0].y, y_of(r.new_step), 1e-6);
    EXPECT_TRUE(page.tints.empty());
  }
  const nt::PageNotation reading = bar_page({{0.3f, 36, 74}});
  EXPECT_EQ(st::transpose_page_with(reading, bar_print(reading), false, 0, {}), st::TransposedPage{});
}

TEST(TransposedBars, ChordAccidentalsTakeColumns) {
  // Bb4 and Db5 up a tone are C5 and Eb5 in D major: a natural and a flat one space apart, in two
  // columns, the second left of the first by its width and 0.2 of a space.
  const nt::PageNotation reading = bar_page({{0.3f, 34, 70}, {0.3f, 36, 73}});
  const st::TransposedPage page = st::transpose_page_with(reading, bar_print(reading), false, 2, {});
  const auto naturals = glyphs_of(page, 0xE261), flats = glyphs_of(page, 0xE260);
  ASSERT_EQ(naturals.size(), 1u);
  ASSERT_EQ(flats.size(), 1u);
  const auto nb = *score_reader::patch_engine::glyph::glyph_bounds(0xE261);
  const auto fb = *score_reader::patch_engine::glyph::glyph_bounds(0xE260);
  const float natural_right = naturals[0].x + nb.max.first * kS;
  const float flat_right = flats[0].x + fb.max.first * kS, flat_width = (fb.max.first - fb.min.first) * kS;
  const auto head = *score_reader::patch_engine::glyph::glyph_bounds(0xE0A4);
  const float head_left = 0.3f - (head.max.first - head.min.first) * kS / 2;
  EXPECT_NEAR(natural_right, head_left - 0.2f * kS, 1e-5);
  EXPECT_NEAR(flat_right, natural_right - flat_width - 0.2f * kS, 1e-5);

  // Notes more than 2.5 spaces apart share the column.
  const nt::PageNotation wide = bar_page({{0.3f, 34, 70}, {0.3f, 41, 82}});  // Bb4 and Bb5, an octave apart
  const st::TransposedPage spread = st::transpose_page_with(wide, bar_print(wide), false, 2, {});
  const auto columns = glyphs_of(spread, 0xE261);
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_FLOAT_EQ(columns[0].x, columns[1].x);
}

TEST(TransposedBars, DotsGoToASpace) {
  // A dotted E5 (a space) up a tone is F#5 on the top line: its dot goes to the space above, or
  // below when an undotted head of the chord now sits there.
  for (const bool crowded : {false, true}) {
    std::vector<Note> notes{{0.3f, 37, 76, Frac{3, 8}}};
    if (crowded) notes.push_back({0.3f, 38, 77});
    const nt::PageNotation reading = bar_page(notes);
    st::PagePrint print = bar_print(reading);
    print.note_parts.dots.push_back({0.3f + 0.012f, y_of(37), 0.004f});
    const st::TransposedPage page = st::transpose_page_with(reading, print, false, 2, {});
    const auto dots = glyphs_of(page, 0xE1E7);
    ASSERT_EQ(dots.size(), 1u) << crowded;
    EXPECT_NEAR(dots[0].y, crowded ? y_of(37) : y_of(39), 1e-6) << crowded;
    EXPECT_FLOAT_EQ(dots[0].x, 0.312f);
  }
}

TEST(TransposedBars, HollowHeadsKeepTheirGlyphs) {
  struct Row {
    bool stem;
    uint32_t code;
  } rows[] = {{false, 0xE0A2}, {true, 0xE0A3}};
  for (const Row& r : rows) {
    const nt::PageNotation reading = bar_page({{0.3f, 33, 69, Frac{r.stem ? 1u : 2u, r.stem ? 2u : 1u}}});
    st::PagePrint print = bar_print(reading);
    print.hollow_heads.emplace_back(0.3f, y_of(33));
    if (r.stem) print.lines.push_back({0.3055f, y_of(33) - 3.5f * kS, 0.3055f, y_of(33)});
    const st::TransposedPage page = st::transpose_page_with(reading, print, false, 2, {});
    EXPECT_EQ(glyphs_of(page, r.code).size(), 1u) << r.stem;
    EXPECT_TRUE(glyphs_of(page, 0xE0A4).empty()) << r.stem;
  }
}

TEST(TransposedBars, NoteGlyphsAndGraceNotes) {
  namespace sym = score_reader::symbols;
  struct Row {
    const char* name;
    sym::Symbol printed;
    uint32_t head;
    std::size_t stems;  // lines drawn for the note
    std::optional<uint32_t> flag;
  } rows[] = {
      {"quarter", sym::Symbol::note(sym::Head::Black, true, 0), 0xE1D5, 0, std::nullopt},
      {"half down", sym::Symbol::note(sym::Head::Half, false, 0), 0xE1D4, 0, std::nullopt},
      {"eighth", sym::Symbol::note(sym::Head::Black, true, 1), 0xE0A4, 1, 0xE240},
      {"sixteenth down", sym::Symbol::note(sym::Head::Black, false, 2), 0xE0A4, 1, 0xE243},
  };
  for (const Row& r : rows) {
    const nt::PageNotation reading = bar_page({{0.3f, 33, 69}});
    st::PagePrint print = bar_print(reading);
    print.staff_glyphs.push_back({0, 0.3f - 0.006f, 0.3f + 0.006f, y_of(33), r.printed, 0.04f});
    const auto page = st::transpose_page_with(reading, print, false, 2, {});
    EXPECT_EQ(glyphs_of(page, r.head).size(), 1u) << r.name;
    EXPECT_EQ(page.lines.size(), r.stems) << r.name;
    if (r.flag) {
      const auto flags = glyphs_of(page, *r.flag);
      ASSERT_EQ(flags.size(), 1u) << r.name;
      EXPECT_NEAR(flags[0].y, y_of(34) + (r.printed.note_up() ? -3.5f : 3.5f) * kS, 1e-6) << r.name;
    }
    // The whole printed glyph, stem and all, is whited out.
    const bool covered = std::any_of(page.whiteouts.begin(), page.whiteouts.end(), [&](const st::Rect& w) {
      return r.printed.note_up() ? w.top < y_of(33) - 3.5f * kS : w.bottom > y_of(33) + 3.5f * kS;
    });
    EXPECT_TRUE(covered) << r.name;
  }

  // A grace note moves with its bar at 0.65 of the size; with its slash it is drawn in its parts at
  // that size, as engravers print it: head, stem, flag, and the slash at the flag's anchor for it.
  for (const bool slashed : {false, true}) {
    nt::PageNotation reading = bar_page({{0.3f, 33, 69}});
    std::get<nt::Ok>(reading.measures[0].music).music.graces.push_back({0, 67, false, {0.27f, y_of(32)}});
    st::PagePrint print = bar_print(reading);
    print.note_parts.heads.emplace_back(0.27f, y_of(32));
    if (slashed)
      print.staff_glyphs.push_back(
          {0, 0.272f, 0.278f, y_of(32) - 2 * kS, sym::Symbol::unit(sym::SymbolKind::GraceSlash), 0.04f});
    const auto page = st::transpose_page_with(reading, print, false, 2, {});
    ASSERT_EQ(page.drawn_notes.size(), 2u) << slashed;
    EXPECT_NEAR(page.drawn_notes[1].new_y, y_of(33), 1e-6) << slashed;
    const auto heads = glyphs_of(page, 0xE0A4);
    ASSERT_EQ(heads.size(), 2u) << slashed;
    EXPECT_EQ(heads[1].scale, 0.65f) << slashed;
    EXPECT_TRUE(glyphs_of(page, 0xE560).empty()) << slashed;
    if (slashed) {
      const auto flags = glyphs_of(page, 0xE240), slashes = glyphs_of(page, 0xE564);
      ASSERT_EQ(flags.size(), 1u);
      ASSERT_EQ(slashes.size(), 1u);
      EXPECT_EQ(flags[0].scale, 0.65f);
      EXPECT_EQ(slashes[0].scale, 0.65f);
      // The stem rises 3.5 small spaces from the new head to the flag.
      const float tip = page.drawn_notes[1].new_y - 3.5f * kS * 0.65f;
      EXPECT_NEAR(flags[0].y, tip, 1e-6);
      EXPECT_EQ(page.drawn_notes[1].direction, st::kStemUp);
      const bool stem = std::any_of(page.lines.begin(), page.lines.end(), [&](const st::Line& l) {
        return l.x0 == l.x1 && std::fabs(l.x0 - page.drawn_notes[1].stem) < 1e-6f && std::fabs(l.y0 - tip) < 1e-6f;
      });
      EXPECT_TRUE(stem);
      // flag8thUp's slash anchor: 2.456 small spaces below the flag's origin, 0.644 left of it.
      EXPECT_NEAR(slashes[0].y, tip + 2.456f * kS * 0.65f, 1e-6);
      EXPECT_LT(slashes[0].x, flags[0].x);
    }
  }
}

TEST(TransposedBars, ARestTakesTheSpaceAboveADot) {
  // A dotted E5 up a tone sits on the top line; a rest printed over it, within a space of the
  // space above but not of the one below, sends the dot below.
  const nt::PageNotation reading = bar_page({{0.3f, 37, 76, Frac{3, 8}}});
  st::PagePrint print = bar_print(reading);
  print.note_parts.dots.push_back({0.312f, y_of(37), 0.004f});
  print.staff_glyphs.push_back(
      {0, 0.305f, 0.315f, y_of(40), score_reader::symbols::Symbol::rest(score_reader::symbols::Value::Eighth), 0.04f});
  const auto dots = glyphs_of(st::transpose_page_with(reading, print, false, 2, {}), 0xE1E7);
  ASSERT_EQ(dots.size(), 1u);
  EXPECT_NEAR(dots[0].y, y_of(37), 1e-6);
}

TEST(TransposedBars, TheUsersFixesAreDrawn) {
  // A head the user replaced in a bar they fixed: the replacement's glyph and stem stroke are
  // drawn at the new height, and no printed head is whited out for it.
  const nt::PageNotation reading = bar_page({{0.3f, 33, 69}});
  st::PageFixes fixes;
  fixes.fixed_measures = {0};
  fixes.added_notes.push_back({{{0.306f, y_of(33) - 3.5f * kS, 0.306f, y_of(33)}}, {0.3f, y_of(33)}, 0xE0A3});
  // A drawn correction elsewhere on the page: its white-out, the staff line across it, its
  // stroke and its glyph.
  score_reader::patch_engine::flatten::PdfPatch patch;
  patch.whiteout = st::Rect{0.6f, kTop - kS, 0.62f, kTop + kS};
  patch.staff_lines = {kTop, kTop + 4 * kS};
  patch.strokes = {{0.61f, 0.1f, 0.61f, 0.12f}};
  patch.glyph = 0xE4E5;
  patch.at = {0.61f, 0.21f};
  patch.space = kS;
  fixes.patches.push_back(patch);
  const auto page = st::transpose_page_with(reading, bar_print(reading), false, 2, fixes);

  const auto heads = glyphs_of(page, 0xE0A3);
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_NEAR(heads[0].y, y_of(34), 1e-6);
  EXPECT_TRUE(glyphs_of(page, 0xE0A4).empty());
  const bool stroke_moved = std::any_of(page.lines.begin(), page.lines.end(), [](const st::Line& l) {
    return l.x0 == 0.306f && std::fabs(l.y1 - y_of(34)) < 1e-6f;
  });
  EXPECT_TRUE(stroke_moved);
  ASSERT_FALSE(page.whiteouts.empty());
  EXPECT_EQ(page.whiteouts.back(), *patch.whiteout);
  const bool staff_line = std::any_of(page.lines.begin(), page.lines.end(), [](const st::Line& l) {
    return l.x0 == 0.6f && l.x1 == 0.62f && l.y0 == kTop && std::fabs(l.width - 0.13f * kS) < 1e-7f;
  });
  EXPECT_TRUE(staff_line);  // only the line within the white-out's height
  EXPECT_EQ(std::count_if(page.lines.begin(), page.lines.end(), [](const st::Line& l) { return l.x0 == 0.6f; }), 1);
  EXPECT_EQ(glyphs_of(page, 0xE4E5).size(), 1u);
}

TEST(TransposedBars, BarsLeftAsPrintedAreTinted) {
  // An unread printed head keeps the whole bar as printed; a doubled unison right of a read head
  // moves with it.
  {
    const nt::PageNotation reading = bar_page({{0.3f, 36, 74}});
    st::PagePrint print = bar_print(reading);
    print.note_parts.heads.emplace_back(0.2f, y_of(30));
    const auto page = st::transpose_page_with(reading, print, false, 2, {});
    EXPECT_TRUE(page.moved_bars.empty());
    ASSERT_EQ(page.tints.size(), 1u);
    EXPECT_EQ(page.tints[0], (st::Rect{0.1f, kTop - kS, 0.5f, kTop + 5 * kS}));
    EXPECT_TRUE(page.glyphs.empty());
  }
  {
    const nt::PageNotation reading = bar_page({{0.3f, 36, 74}});
    st::PagePrint print = bar_print(reading);
    print.note_parts.heads.emplace_back(0.3f + 1.5f * kS, y_of(36));
    const auto page = st::transpose_page_with(reading, print, false, 2, {});
    EXPECT_EQ(page.moved_bars.size(), 1u);
    ASSERT_EQ(page.drawn_notes.size(), 2u);
    EXPECT_FLOAT_EQ(page.drawn_notes[1].new_y, y_of(37));
  }
  // An empty bar is tinted only when something is printed on its staff within it.
  for (const bool printed : {false, true}) {
    nt::PageNotation reading = one_staff_page();
    nt::Measure m;
    m.x0 = 0.1f;
    m.x1 = 0.5f;
    reading.measures.push_back(m);
    st::PagePrint print;
    if (printed)
      print.staff_glyphs.push_back({0, 0.2f, 0.21f, y_of(34), score_reader::symbols::Symbol::head(score_reader::symbols::Head::Black), 0.04f});
    EXPECT_EQ(st::transpose_page_with(reading, print, false, 2, {}).tints.size(), printed ? 1u : 0u) << printed;
  }
  // A bar without a written key, or on no staff of the page, does not move.
  nt::PageNotation keyless = bar_page({{0.3f, 36, 74}});
  std::get<nt::Ok>(keyless.measures[0].music).music.written.key.reset();
  EXPECT_TRUE(st::transpose_page_with(keyless, bar_print(keyless), false, 2, {}).moved_bars.empty());
  nt::PageNotation off = bar_page({{0.3f, 36, 74}});
  off.measures[0].staff = 3;
  const auto none = st::transpose_page_with(off, bar_print(off), false, 2, {});
  EXPECT_TRUE(none.moved_bars.empty());
  EXPECT_TRUE(none.tints.empty());
}

TEST(TransposedBars, StaffLinesCutByAWhiteoutAreDrawnAgain) {
  const nt::PageNotation reading = bar_page({{0.3f, 36, 74}});
  st::PagePrint print = bar_print(reading);
  print.weights.staff_line = 0.0011f;
  for (int k = 0; k < 5; ++k) print.lines.push_back({0.05f, kTop + float(k) * kS, 0.95f, kTop + float(k) * kS});
  const auto page = st::transpose_page_with(reading, print, false, 2, {});
  // The white-out of D5's head cuts the staff line it sits on, drawn again first across it with
  // the measured weight.
  ASSERT_GE(page.lines.size(), 1u);
  EXPECT_FLOAT_EQ(page.lines[0].y0, y_of(36));
  EXPECT_FLOAT_EQ(page.lines[0].width, 0.0011f);
  EXPECT_LT(page.lines[0].x1 - page.lines[0].x0, 0.05f);
  EXPECT_GT(page.lines[0].x1, 0.3f);
  EXPECT_LT(page.lines[0].x0, 0.3f);
}

TEST(TransposedBars, DotStates) {
  struct Row {
    uint32_t num, den;
    uint8_t dots;
  } rows[] = {{1, 4, 0}, {2, 4, 0}, {1, 1, 0}, {3, 8, 1}, {7, 16, 1}, {5, 8, 2}, {1, 3, 2}, {1, 6, 2}};
  for (const Row& r : rows) EXPECT_EQ(st::dot_state(r.num, r.den), r.dots) << r.num << "/" << r.den;
}

}  // namespace
