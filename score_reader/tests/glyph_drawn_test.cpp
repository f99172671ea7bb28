// Shapes painted as filled paths: heads, dots, rests, flags and the tuplet three by size and ink,
// box rests against the staff lines, repeated shapes dropped, and fret digits.
#include <gtest/gtest.h>

#include "score_reader/src/symbols/drawn.hpp"
#include "score_reader/src/symbols/ink_hex.hpp"

using namespace score_reader::symbols;
using namespace score_reader::symbols::drawn;
using score_reader::primitives::Blob;
using score_reader::primitives::Ink;
using score_reader::primitives::VLine;

namespace {

// Page units with X = Y = 1 and a staff space of 10: the staff's lines at y 100, 110, ..., 140.
constexpr float kS = 10;
const StaffFrame kStaff{100, 140, 0, kS};

Blob blob(float left, float top, float w, float h, int32_t contours, bool curved, Ink ink = {}) {
  return Blob{left, top, left + w * kS, top + h * kS, ink, contours, curved};
}

bool bit(const Ink& i, int k) { return k < 64 ? (i.lo >> k) & 1 : (i.hi >> (k - 64)) & 1; }
void flip(Ink& i, int k) {
  if (k < 64)
    i.lo ^= uint64_t(1) << k;
  else
    i.hi ^= uint64_t(1) << (k - 64);
}

// An ink at distance `da` from `a` and `db` from `b`: flips bits of `a` where the two agree (both
// distances grow) and where they differ (toward b).
Ink between(Ink a, const Ink& b, int da, int db) {
  const int d0 = int(plain_distance(a, b));
  const int p = (da + db - d0) / 2, q = (da - db + d0) / 2;
  EXPECT_EQ(p + q, da);
  EXPECT_EQ(d0 + p - q, db);
  Ink out = a;
  int agree = 0, differ = 0;
  for (int k = 0; k < 128; ++k) {
    if (bit(a, k) == bit(b, k) && agree < p) {
      flip(out, k);
      ++agree;
    } else if (bit(a, k) != bit(b, k) && differ < q) {
      flip(out, k);
      ++differ;
    }
  }
  EXPECT_EQ(agree, p);
  EXPECT_EQ(differ, q);
  return out;
}

Ink flipped(Ink a, int n) {
  for (int k = 0; k < n; ++k) flip(a, k * 3 % 128);
  return a;
}

}  // namespace

TEST(DrawnSymbols, FilledShapesBySize) {
  struct Case {
    float w, h;
    int32_t contours;
    bool curved;
    float min_w, min_h;
    Symbol want;
  };
  const Symbol ignored = Symbol::unit(SymbolKind::Ignored), unknown{}, dot = Symbol::unit(SymbolKind::Dot);
  const Case cases[] = {
      {1.3f, 1.0f, 1, true, 0.9f, 0.7f, Symbol::head(Head::Black)},
      {1.9f, 1.0f, 1, true, 0.9f, 0.7f, unknown},  // too wide for a black head, one contour
      {1.74f, 1.0f, 2, true, 0.9f, 0.7f, Symbol::head(Head::Half)},
      {1.75f, 1.0f, 2, true, 0.9f, 0.7f, Symbol::head(Head::Whole)},
      {0.5f, 0.5f, 1, true, 0.9f, 0.7f, dot},
      {0.5f, 0.66f, 1, true, 0.9f, 0.7f, unknown},
      {3.0f, 0.4f, 1, true, 0.9f, 0.7f, ignored},  // a long flat curve: a tie or slur piece
      {1.0f, 2.5f, 2, true, 0.9f, 0.7f, ignored},
      {1.0f, 2.5f, 1, false, 0.9f, 0.7f, ignored},
      {1.0f, 3.6f, 1, false, 0.9f, 0.7f, unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " contours " << c.contours);
    EXPECT_EQ(classify_blob(blob(50, 100, c.w, c.h, c.contours, c.curved), 1, 1, kS, c.min_w, c.min_h).text(),
              c.want.text());
  }
}

TEST(DrawnSymbols, OutlinedShapesAgainstTheStaff) {
  const Ink quarter = ink_hex("080607077f2c100c1e1f7c7818080402");
  const Ink flag_up = ink_hex("404080808080c060301c0f0703030100");
  const Ink three = ink_hex("1e32616363406060_3860c0ccccc44c78");
  struct Case {
    const char* what;
    Blob b;
    const char* producer;
    const char* want;
  };
  const Case cases[] = {
      // A rest's ink decides before its place: far below the staff it is still a rest.
      {"quarter rest at 16", blob(50, 300, 1.05f, 3.1f, 1, true, flipped(quarter, 16)), "", "Rest(Quarter)"},
      {"quarter rest at 17", blob(50, 300, 1.05f, 3.1f, 1, true, flipped(quarter, 17)), "", "Ignored"},
      {"quarter rest at 17 in the staff", blob(50, 105, 1.05f, 3.1f, 1, true, flipped(quarter, 17)), "", "Unknown"},
      {"flag up", blob(50, 80, 1.01f, 2.66f, 1, true, flag_up), "", "Flag { up: true, count: 1 }"},
      {"three by an engraver", blob(50, 80, 0.92f, 1.3f, 2, true, three), "LilyPond 2.24", "TupletDigit(3)"},
      // Not an engraver: the three falls to the size rules (above the staff, small: ignored).
      {"three by another", blob(50, 80, 0.92f, 1.3f, 2, true, three), "cairo", "Ignored"},
      {"left of the staff", blob(-20, 110, 1.0f, 2.0f, 2, false), "", "Ignored"},
      {"parenthesis", blob(50, 110, 0.5f, 1.4f, 1, true), "", "Paren"},
      {"small in the staff", blob(50, 110, 0.5f, 0.5f, 1, true), "", "Unknown"},
      {"tiny wide", blob(50, 110, 1.0f, 0.2f, 1, false), "", "Ignored"},
      {"engraver text below", blob(50, 160, 1.0f, 1.8f, 1, false), "MuseScore 3", "Ignored"},
      {"other text below", blob(50, 160, 1.0f, 1.8f, 1, false), "", "Unknown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(classify_outlined(c.b, kStaff, c.producer, 1, 1).text(), c.want);
  }
}

TEST(DrawnSymbols, BoxRestsHangOrSit) {
  struct Case {
    const char* what;
    uint8_t style;
    float top, w, h;  // top in staff spaces below the top line
    bool stem;
    std::optional<uint8_t> want;
  };
  const Case cases[] = {
      {"hangs from the second line", 0, 1.1f, 1.2f, 0.5f, false, 0},
      {"a stem through it", 0, 1.1f, 1.2f, 0.5f, true, std::nullopt},
      {"top near the top line: the bottom decides", 0, 0.4f, 1.2f, 0.6f, false, 1},
      {"sits on the third line", 0, 1.5f, 1.2f, 0.5f, false, 1},
      {"between lines", 0, 1.3f, 1.2f, 0.5f, false, std::nullopt},
      {"too wide for style 1", 1, 1.1f, 1.3f, 0.5f, false, std::nullopt},
      {"style 2", 2, 2.0f, 1.2f, 0.5f, false, 0},
      {"style 2 too low", 2, 2.0f, 1.2f, 0.4f, false, std::nullopt},
      {"outside the staff", 0, -1.0f, 1.2f, 0.5f, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BoxRests::Box box{50, 100 + c.top * kS, 50 + c.w * kS, 100 + (c.top + c.h) * kS};
    std::vector<VLine> stems = {{20, 60, 140}};  // a stem well left of the box
    if (c.stem) stems.push_back({55, 60, 140});
    EXPECT_EQ(BoxRests{c.style}.rest(box, kStaff, stems), c.want);
  }
}

TEST(DrawnSymbols, DistinctDropsRepeatsWithinATenThousandth) {
  Blob a{0.1f, 0.2f, 0.3f, 0.4f, {}, 1, true};
  Blob near{0.10005f, 0.20005f, 0.30005f, 0.40005f, {}, 1, true};
  Blob apart{0.1f, 0.2f, 0.3002f, 0.4f, {}, 1, true};
  auto kept = distinct({a, near, apart, a});
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0], a);
  EXPECT_EQ(kept[1], apart);
}

TEST(DrawnSymbols, FretDigitsNeedAClearLead) {
  const Ink two = ink_hex("fffffe0e0c1c387060e0c0c7c7fe7e3c");
  const Ink three = ink_hex("3c7e7fe7c3c0e0603878606067667e3c");
  // A digit 0.66 as wide as high with one contour: 2, 3, 5 and 7 compete.
  auto read = [](Ink ink) { return tab_digit(Blob{0, 0, 0.066f, 0.1f, ink, 1, false}, 1, 1); };
  EXPECT_EQ(read(two), 2);
  EXPECT_EQ(read(three), 3);
  const Ink five = ink_hex("3c7e7fe7c0c0c0e07f7f3e0606fefefe");
  struct Case {
    int d_three, d_five;
    std::optional<uint8_t> want;
  };
  const Case cases[] = {{20, 28, 3}, {20, 26, std::nullopt}, {21, 29, std::nullopt}, {12, 20, 3}, {20, 12, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d_three << " / " << c.d_five);
    Ink ink = between(three, five, c.d_three, c.d_five);
    // The other one-contour digits of that aspect stay farther.
    for (const Ink& other : {two, ink_hex("0c0c0c0c0c1c18181830307060ffffff")})
      ASSERT_GT(plain_distance(ink, other), uint32_t(std::max(c.d_three, c.d_five)));
    EXPECT_EQ(read(ink), c.want);
  }
  // The two rows of 4 are one digit: they never block each other.
  const Ink four_b = ink_hex("303030ffffff3336363c3c3838303020");
  EXPECT_EQ(tab_digit(Blob{0, 0, 0.072f, 0.1f, four_b, 2, false}, 1, 1), 4);
  // Another contour count finds no candidates.
  EXPECT_EQ(tab_digit(Blob{0, 0, 0.066f, 0.1f, two, 3, false}, 1, 1), std::nullopt);
}
