// The radial dials and piano stamps: the worked picks, the dead zone, where the "just left of
// straight up" offset lands as the slot count grows, picks at the exact halfway angles checked
// against numpy's single-precision arithmetic, and the stamps' labels, boxes and flips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "shared/src/piano_stamp/piano_dial.hpp"
#include "shared/src/piano_stamp/piano_stamp.hpp"
#include "shared/src/stamp_ink/stamp_ink.hpp"
#include "tests/support/run_tool.hpp"

namespace {

using namespace shared::piano_stamp;

TEST(RadialDial, WorkedPicks) {
  struct Case {
    std::uint32_t n;
    float dx, dy;
    std::optional<std::uint32_t> want;
  };
  const Case cases[] = {
      {5, 0, -20, 0u}, {5, 20, 0, 1u},     {5, 0, 20, 3u},     {5, -20, 0, 4u}, {10, 20, 0, 3u},
      {15, 0, 20, 8u}, {5, 13.99f, 0, {}}, {5, 14, 0, 1u},     {5, 0, -14, 0u}, {0, 0, -30, {}},
      {0, 30, 30, {}}, {1, 5, 30, 0u},     {4, 30, 0.01f, 1u}, {5, NAN, 0, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(dial_pick(c.n, c.dx, c.dy), c.want) << c.n << " " << c.dx << "," << c.dy;
  EXPECT_EQ(keyboard_dial_pick(0, 30), 3u);
  EXPECT_EQ(keyboard_dial_pick(13.9f, 0), std::nullopt);
  EXPECT_EQ(pedal_dial_pick(30, 0), 1u);
  EXPECT_EQ(fingering_dial_pick(0, 20), 8u);
  EXPECT_EQ(touch_dial_pick(-30, 0), 3u);
}

// Just left of straight up is slot 0 while the step is wide enough; from 63 slots on the angle
// short of a full turn lies nearer the last slot.
TEST(RadialDial, JustLeftOfUpAsTheCountGrows) {
  for (std::uint32_t n = 1; n <= 200; ++n) {
    const auto got = dial_pick(n, -1, -20);
    ASSERT_TRUE(got);
    const float k = (6.2831855f - 0.049958397f) / (6.2831855f / static_cast<float>(n));
    if (n < 63)
      EXPECT_EQ(*got, 0u) << n;
    else
      EXPECT_EQ(*got, static_cast<std::uint32_t>(std::round(k))) << n << " k " << k;
  }
  EXPECT_EQ(dial_pick(63, -1, -20), 62u);
}

TEST(RadialDial, Offsets) {
  auto near = [](std::array<float, 2> a, float x, float y) {
    return std::fabs(a[0] - x) < 1e-4f && std::fabs(a[1] - y) < 1e-4f;
  };
  EXPECT_TRUE(near(dial_offset(4, 1), 64, 0));
  EXPECT_TRUE(near(dial_offset(4, 2), 0, 64));
  EXPECT_TRUE(near(dial_offset(0, 0), 0, -64));
  for (std::uint32_t n = 1; n < 20; ++n)
    for (std::uint32_t i = 0; i < n; ++i) {
      const auto o = dial_offset(n, i);
      EXPECT_EQ(dial_pick(n, o[0], o[1]), i) << n << " " << i;
    }
}

float from_bits(std::uint32_t b) {
  float f;
  std::memcpy(&f, &b, 4);
  return f;
}

// Offsets at the angle exactly halfway between two slots, for 1 to 64 slots: numpy computes the
// remainder and the quotient in float32, rounding halves away from zero, and the pick here must
// agree for every one. The angle is numpy's double arctangent rounded to float32, the correctly
// rounded single-precision angle: numpy's own float32 arctan2 (pi/4 comes out as 0.7853981) and
// the C library's float arctangent can each be one unit in the last place off, which at these
// exact halfway points changes the slot.
TEST(RadialDial, HalfwayPicksAgreeWithNumpyFloat32) {
  const std::string python = "/usr/bin/python3";
  ASSERT_TRUE(test_support::require_tool(python));
  const char* script = R"(
import numpy as np
f = np.float32
two_pi = f(6.28318530717958647692)
for n in range(1, 65):
    step = two_pi / f(n)
    for i in range(n):
        theta = (f(i) + f(0.5)) * step
        dx = f(20) * np.sin(theta, dtype=np.float32)
        dy = -(f(20) * np.cos(theta, dtype=np.float32))
        a = np.fmod(f(np.arctan2(np.float64(dx), -np.float64(dy))), two_pi, dtype=np.float32)
        if a < 0:
            a = f(a + two_pi)
        q = f(a / step)
        k = np.floor(q)
        if q - k >= f(0.5):
            k = k + f(1)
        print(n, dx.view(np.uint32), dy.view(np.uint32), int(k) % n)
)";
  const auto r = test_support::run_tool({python, "-c", script});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::uint32_t n, dxb, dyb, want;
  std::size_t count = 0, later = 0;
  while (lines >> n >> dxb >> dyb >> want) {
    const float dx = from_bits(dxb), dy = from_bits(dyb);
    EXPECT_EQ(dial_pick(n, dx, dy), want) << n << " " << dx << "," << dy;
    ++count;
    if (want != 0) ++later;
  }
  EXPECT_EQ(count, 64u * 65u / 2u);
  EXPECT_GT(later, count / 2);
}

TEST(PianoStamps, LabelsRatiosAndDialSlots) {
  EXPECT_EQ(label(PianoSymbol::Finger3, HandPrefix::Right, true), "(R3)");
  EXPECT_EQ(label(PianoSymbol::Finger5, HandPrefix::None, false), "5");
  EXPECT_EQ(label(PianoSymbol::UnaCorda, HandPrefix::Left, true), "U.C.");
  EXPECT_EQ(half_ratio(PianoSymbol::Finger1, HandPrefix::None, false), (std::pair{0.1f, 0.278f}));
  EXPECT_EQ(half_ratio(PianoSymbol::Finger1, HandPrefix::None, true), (std::pair{0.41f, 0.39f}));
  // Every label a stamp can have has its row in the ink extents the stamp kinds share, and the
  // stamp's box is that row.
  for (int s = 0; s < 10; ++s)
    for (auto hand : {HandPrefix::None, HandPrefix::Right, HandPrefix::Left})
      for (bool ed : {false, true}) {
        const std::string l = label(static_cast<PianoSymbol>(s), hand, ed);
        const auto row = shared::stamp_ink::glyph_ratio("piano:" + l);
        ASSERT_TRUE(row) << l;
        EXPECT_EQ(*row, half_ratio(static_cast<PianoSymbol>(s), hand, ed)) << l;
      }
  // The shared rows are the measured extents the stamps were laid out with.
  const struct {
    const char* label;
    std::pair<float, float> half;
  } rows[] = {{"2", {0.165f, 0.285f}},     {"R5", {0.408f, 0.288f}},  {"(L4)", {0.61f, 0.39f}},
              {"\U0001D1AE", {0.638f, 0.37f}}, {"\U0001D1AF", {0.29f, 0.283f}}, {"Sost.", {0.568f, 0.2f}}};
  for (const auto& r : rows)
    EXPECT_EQ(shared::stamp_ink::glyph_ratio(std::string("piano:") + r.label), r.half) << r.label;
  EXPECT_EQ(fingering_dial_symbol(12), (std::pair{PianoSymbol::Finger3, HandPrefix::Left}));
  EXPECT_EQ(label(PianoSymbol::Finger3, HandPrefix::Left, false), "L3");
  EXPECT_EQ(pedal_dial_symbol(4), PianoSymbol::Sostenuto);
  EXPECT_FLOAT_EQ(glyph_scale(PianoSymbol::PedalUp), 1.6f);
  EXPECT_FLOAT_EQ(glyph_scale(PianoSymbol::TreCorde), 0.55f);
  EXPECT_FLOAT_EQ(glyph_scale(PianoSymbol::Finger2), 0.8f);
}

TEST(PianoStamps, HitFlipAndEditorial) {
  PianoStampData s;
  s.symbol = PianoSymbol::Sostenuto;
  EXPECT_TRUE(s.hit({100, 100}, 20, {111.3f, 104}));
  EXPECT_FALSE(s.hit({100, 100}, 20, {111.4f, 100}));
  EXPECT_FALSE(s.hit({100, 100}, 20, {100, 104.1f}));
  EXPECT_FALSE(s.flipped());
  EXPECT_FALSE(s.with_editorial(true));
  s.symbol = PianoSymbol::PedalUp;
  s.id = "p";
  auto f = s.flipped();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->symbol, PianoSymbol::PedalDown);
  EXPECT_EQ(f->id, "p");
  s.symbol = PianoSymbol::UnaCorda;
  EXPECT_EQ(s.flipped()->symbol, PianoSymbol::TreCorde);
  s.symbol = PianoSymbol::TreCorde;
  EXPECT_EQ(s.flipped()->symbol, PianoSymbol::UnaCorda);
  s.symbol = PianoSymbol::PedalDown;
  EXPECT_EQ(s.flipped()->symbol, PianoSymbol::PedalUp);
  s.symbol = PianoSymbol::TreCorde;
  EXPECT_FALSE(s.with_editorial(true));
  s.symbol = PianoSymbol::Finger2;
  auto e = s.with_editorial(true);
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->editorial);
  EXPECT_FALSE(s.flipped());
}

}  // namespace
