/*
 * Places wedge shapes by hand on a built page and checks which ones are read as hairpins, in which
 * direction, and whether they start, stop or run on into another system. Closed triangles go in
 * filled_wedges and pairs of open strokes in wedges; page_hairpins then measures both against the
 * staff and the bars. Heights are best read in staff spaces of 0.01 and widths in kUnit, since the
 * cases sit just inside or just outside a limit. One case calls start_at directly, and the last
 * covers the JSON form.
 */
#include <gtest/gtest.h>

#include "score_reader/src/notation/json.hpp"
#include "score_reader/src/staff_marks/hairpins.hpp"
#include "score_reader/tests/staff_marks_builder.hpp"

namespace {

using namespace marks_build;
namespace hp = score_reader::hairpins;
using score_reader::notation::NoteRef;
using score_reader::notation::SlurEngraver;
using score_reader::notation::Stop;
using score_reader::notation::Wedge;
using score_reader::primitives::Quad;
using score_reader::primitives::Triangle;

// Staff 0.2..0.24: space 0.01 down, unit 0.01333 across.
constexpr float kUnit = 0.01f * 800.0f / 600.0f;

// A crescendo drawn as one path: apex at the left.
Triangle cresc(float xl, float xr, float y, float opening = 0.01f) {
  // The apex goes between the two base corners, and the opening is split evenly about y, so y is
  // the wedge's mid-height.
  return {std::pair{xr, y - opening / 2}, std::pair{xl, y}, std::pair{xr, y + opening / 2}};
}

// The accepted wedge lies 3 spaces under the bottom line at 0.24, opens by 1 space and is 0.2 /
// 0.01333 = 15 units long. Each refusal changes just one of these, so a failure points at one
// limit.
TEST(Hairpins, WhereAWedgeIsAHairpin) {
  auto pg = page({staff(0.2f)});
  auto count = [&](Triangle t) {
    auto p = prims();
    p.filled_wedges = {t};
    return hp::page_hairpins(p, pg).size();
  };
  EXPECT_EQ(count(cresc(0.3f, 0.5f, 0.27f)), 1u);
  EXPECT_EQ(count(cresc(0.3f, 0.5f, 0.22f)), 0u);  // inside the staff lines
  EXPECT_EQ(count(cresc(0.3f, 0.5f, 0.33f)), 0u);  // 9 spaces below
  // Openings of 0.3 space and, in the next case, 3.5 spaces are too flat and too wide.
  EXPECT_EQ(count(cresc(0.3f, 0.5f, 0.27f, 0.003f)), 0u);
  EXPECT_EQ(count(cresc(0.3f, 0.5f, 0.27f, 0.035f)), 0u);
  // Only 1.4 units long: too short, though height and opening are those of the accepted wedge.
  EXPECT_EQ(count(cresc(0.3f, 0.3f + 1.4f * kUnit, 0.27f)), 0u);
  auto p = prims();
  p.filled_wedges = {cresc(0.3f, 0.5f, 0.27f)};
  auto h = hp::page_hairpins(p, pg);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].wedge, Wedge::Crescendo);
  EXPECT_FLOAT_EQ(h[0].x0, 0.3f);
  EXPECT_FLOAT_EQ(h[0].x1, 0.5f);
  // The same with the apex at the right is a diminuendo.
  p.filled_wedges = {{std::pair{0.3f, 0.265f}, std::pair{0.5f, 0.27f}, std::pair{0.3f, 0.275f}}};
  EXPECT_EQ(hp::page_hairpins(p, pg)[0].wedge, Wedge::Diminuendo);
}

TEST(Hairpins, TwoStrokesOpenAtTheNarrowEndNeedASystemBreak) {
  auto pg =
      page({staff(0.2f)},
           {bar(0, 0.1f, 0.9f,
                {{0.3f, 0.22f, Frac::make(0, 1)}, {0.5f, 0.22f, Frac::make(1, 4)}, {0.7f, 0.22f, Frac::make(1, 2)}})});
  auto p = prims();
  // The first two points are the narrow end at 0.35, well inside the bar that begins at 0.1. The
  // wide end stays 0.01 open, so gap_left alone decides the result.
  auto strokes = [](float gap_left) {
    return Quad{std::pair{0.35f, 0.27f - gap_left / 2}, std::pair{0.35f, 0.27f + gap_left / 2}, std::pair{0.6f, 0.265f},
                std::pair{0.6f, 0.275f}};
  };
  p.wedges = {strokes(0.002f)};
  EXPECT_TRUE(hp::page_hairpins(p, pg).empty());
  // A gap of 0.05 space still counts as a closed tip, while 0.2 space does not.
  p.wedges = {strokes(0.0005f)};
  auto h = hp::page_hairpins(p, pg);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].wedge, Wedge::Crescendo);
  EXPECT_NEAR(h[0].y, 0.27f, 1e-6f);
}

// The lower wedge is 0.003 open at its narrow end, more than the 0.002 refused in the middle of a
// bar. It passes here because it begins 1.5 units after the left edge of the new system's bar, as
// the continuation of a wedge that ends 0.005 short of the bar's end above.
TEST(Hairpins, HalvesAcrossASystemBreakAreJoined) {
  auto pg = page({staff(0.2f, 0.24f, 0), staff(0.5f, 0.54f, 1)},
                 {bar(0, 0.1f, 0.9f, {{0.3f, 0.22f, Frac::make(0, 1)}, {0.6f, 0.22f, Frac::make(1, 2)}}),
                  bar(1, 0.1f, 0.9f, {{0.2f, 0.52f, Frac::make(0, 1)}, {0.5f, 0.52f, Frac::make(1, 2)}})});
  auto p = prims();
  p.filled_wedges = {cresc(0.6f, 0.895f, 0.27f)};
  p.wedges = {
      Quad{std::pair{0.12f, 0.5685f}, std::pair{0.12f, 0.5715f}, std::pair{0.3f, 0.565f}, std::pair{0.3f, 0.575f}}};
  auto h = hp::page_hairpins(p, pg);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_TRUE(h[0].runs_on);
  EXPECT_FALSE(h[0].stop);
  EXPECT_TRUE(h[1].comes_in);
  EXPECT_FALSE(h[1].start);
  EXPECT_EQ(h[1].staff, 1u);
  // The link runs one way: the first half carries it and the second has none, so following it
  // cannot loop.
  EXPECT_EQ(h[0].joined, 1u);
  EXPECT_FALSE(h[1].joined);
  EXPECT_TRUE(pg.validate().has_value());
}

TEST(Hairpins, StopsOnAPageThatSpacesItsHairpinsFromTheNote) {
  auto pg = page({staff(0.2f)}, {bar(0, 0.1f, 0.5f, {{0.2f, 0.22f, Frac::make(0, 1)}, {0.4f, 0.22f, Frac::make(1, 2)}}),
                                 bar(0, 0.5f, 0.9f, {{0.6f, 0.22f, Frac::make(0, 1)}})});
  pg.slur_engraver = SlurEngraver::MuseScore;
  auto stop_of = [&](float xr) {
    auto p = prims();
    p.filled_wedges = {cresc(0.15f, xr, 0.27f)};
    auto h = hp::page_hairpins(p, pg);
    // A lambda that returns a value cannot use ASSERT, so the check goes on after a failure and
    // the empty case is handled before h[0] is read.
    EXPECT_EQ(h.size(), 1u);
    return h.empty() ? std::nullopt : h[0].stop;
  };
  EXPECT_EQ(stop_of(0.4f - 1.5f * kUnit), (Stop{0, Frac::make(1, 2)}));
  // Ending half a unit before the note is too close to count as stopping at it, whereas 1.5 units
  // is the distance expected on this page. At 0.45 the end is near neither the note nor the bar
  // line at 0.5.
  EXPECT_FALSE(stop_of(0.4f - 0.5f * kUnit));
  EXPECT_FALSE(stop_of(0.45f));
  EXPECT_EQ(stop_of(0.49f), (Stop{0, Frac::make(1, 1)}));  // the end of the bar
}

TEST(Hairpins, StartsOnADoricoPage) {
  auto pg =
      page({staff(0.2f)},
           {bar(0, 0.1f, 0.9f,
                {{0.3f, 0.22f, Frac::make(0, 1)}, {0.3f, 0.21f, Frac::make(0, 1)}, {0.6f, 0.22f, Frac::make(1, 2)}})});
  pg.slur_engraver = SlurEngraver::Dorico;
  // Two notes share x 0.3 and onset 0, and the first in the list is returned. On this page 0.665
  // units before the note is accepted and 0.8 is not; the last call shows that 0.8 does fit under
  // another engraver.
  EXPECT_EQ(hp::start_at(pg, 0, 0.3f - 0.665f * kUnit, kUnit, 0.5f), (NoteRef{0, 0}));
  EXPECT_FALSE(hp::start_at(pg, 0, 0.3f - 0.8f * kUnit, kUnit, 0.5f));
  pg.slur_engraver = SlurEngraver::Other;
  EXPECT_EQ(hp::start_at(pg, 0, 0.3f - 0.8f * kUnit, kUnit, 0.5f), (NoteRef{0, 0}));
}

TEST(Hairpins, StoredForm) {
  using score_reader::notation::Hairpin;
  using score_reader::notation::read_json;
  using score_reader::notation::write_json;
  Hairpin h{1, Wedge::Diminuendo, 0.1f, 0.3f, 0.2f, NoteRef{0, 2}, Stop{1, Frac::make(3, 4)}, true, false, 4};
  auto text = write_json(h);
  // A result of 0 from find means the text begins with these keys, which fixes their order as well
  // as the enum being written by name.
  EXPECT_EQ(text.find("{\"staff\":1,\"wedge\":\"Diminuendo\""), 0u) << text;
  auto back = read_json<Hairpin>(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, h);
  // A wedge name outside the enum has to fail the read, not fall back to a default direction.
  EXPECT_FALSE(read_json<Hairpin>(R"({"staff":1,"wedge":"Swell","x0":0,"x1":1,"y":0,"runs_on":false,"comes_in":false})")
                   .has_value());
}

}  // namespace
