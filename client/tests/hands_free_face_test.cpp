#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "client/src/hands_free/face.hpp"

namespace client::hands_free::face {
namespace {

Image grey(std::uint32_t w, std::uint32_t h, std::uint8_t v) { return {w, h, std::vector<std::uint8_t>(w * h * 3, v)}; }

float logit(float p) { return std::log(p / (1 - p)); }

std::vector<float> sample(const Image& image, const Affine& m, std::uint32_t n, float lo, float hi) {
  std::vector<float> out;
  sample_into(out, image, m, n, lo, hi);
  return out;
}

TEST(FacePipeline, TheDetectorSquareFitsThePictureAndSamplesFadeOutside) {
  const Affine m = detector_affine(640, 480);
  EXPECT_EQ(m, (Affine{5, 0, 0, 0, 5, -80}));
  const std::vector<float> in = sample(grey(640, 480, 255), m, 128, -1, 1);
  ASSERT_EQ(in.size(), 128u * 128 * 3);
  EXPECT_EQ(in[0], -1.0f);                                 // rows above the picture
  EXPECT_EQ(in[(127 * 128 + 5) * 3 + 1], -1.0f);           // and below it
  EXPECT_FLOAT_EQ(in[(64 * 128 + 64) * 3 + 2], 1.0f);      // inside, white is hi
  // A pixel grid sampled one to one reads each pixel back, bilinear halves between two.
  Image two{2, 1, {0, 0, 0, 255, 255, 255}};
  const std::vector<float> same = sample(two, {1, 0, 0, 0, 1, 0}, 2, 0, 255);
  EXPECT_EQ(same[0], 0.0f);
  EXPECT_EQ(same[3], 255.0f);
  const std::vector<float> half = sample(two, {1, 0, 0.5f, 0, 1, 0}, 1, 0, 255);
  EXPECT_FLOAT_EQ(half[0], 127.5f);
  // A buffer shorter than its size leaves everything at lo.
  Image short_one{4, 4, std::vector<std::uint8_t>(10, 200)};
  EXPECT_EQ(sample(short_one, {}, 2, -1, 1), std::vector<float>(12, -1.0f));
}

TEST(FacePipeline, SamplingInsideAndAcrossTheEdgeFollowsTheBilinearWeights) {
  // A picture of varied bytes, and a turned square that lies partly outside it.
  Image img{37, 29, {}};
  for (std::size_t i = 0; i < 37u * 29 * 3; ++i) img.rgb.push_back(static_cast<std::uint8_t>((i * 97 + i / 7) & 255));
  // Turned, partly outside the picture; and turned the other way, wholly inside it (every row
  // read without checks).
  const float t = 0.3f;
  const std::vector<std::pair<Affine, bool>> squares = {
      {{0.2f * std::cos(t), 0.2f * std::sin(t), 3, -0.2f * std::sin(t), 0.2f * std::cos(t), 9}, false},
      {{0.1f * std::cos(t), -0.1f * std::sin(t), 8, 0.1f * std::sin(t), 0.1f * std::cos(t), 4}, true},
  };
  const std::uint32_t n = 160;
  for (const auto& [m, whole] : squares) {
    const std::vector<float> got = sample(img, m, n, -1, 1);
    std::size_t inside = 0;
    for (std::uint32_t i = 0; i < n; ++i)
      for (std::uint32_t j = 0; j < n; ++j) {
        const double u = j + 0.5, v = i + 0.5;
        const double x = m.a * u + m.b * v + m.tx - 0.5, y = m.c * u + m.d * v + m.ty - 0.5;
        const double x0 = std::floor(x), y0 = std::floor(y), fx = x - x0, fy = y - y0;
        double want[3] = {0, 0, 0};
        const double w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
        bool all = true;
        for (int q = 0; q < 4; ++q) {
          const long xx = static_cast<long>(x0) + (q & 1), yy = static_cast<long>(y0) + (q >> 1);
          if (xx < 0 || yy < 0 || xx >= 37 || yy >= 29) {
            all = false;
            continue;
          }
          for (int c = 0; c < 3; ++c) want[c] += w[q] * img.rgb[(static_cast<std::size_t>(yy) * 37 + xx) * 3 + c];
        }
        inside += all;
        for (int c = 0; c < 3; ++c)
          ASSERT_NEAR(got[(i * n + j) * 3 + c], -1 + 2.0 / 255 * want[c], 1e-3) << i << "," << j << "," << c;
      }
    if (whole) {
      EXPECT_EQ(inside, n * n);
    } else {
      EXPECT_GT(inside, n * n / 4);
      EXPECT_LT(inside, n * n);
    }
  }
}

TEST(FacePipeline, TheBestFaceNeedsProbabilityOneHalf) {
  const auto& an = anchors();
  ASSERT_EQ(an.size(), 896u);
  EXPECT_EQ(an[0], (std::array<float, 2>{0.5f / 16, 0.5f / 16}));
  EXPECT_EQ(an[1], an[0]);
  EXPECT_EQ(an[512], (std::array<float, 2>{0.5f / 8, 0.5f / 8}));
  std::vector<float> reg(896 * 16, 0);
  const std::size_t k = 600;
  float* r = &reg[k * 16];
  r[2] = r[3] = 20;          // a 20 x 20 box on the anchor
  r[4] = -4, r[5] = -2;      // eyes level
  r[6] = 4, r[7] = -2;
  const Affine m = detector_affine(640, 480);
  struct Row {
    std::string name;
    float p;
    bool face;
  };
  for (const Row& row : {Row{"0.49", 0.49f, false}, Row{"exactly 0.5", 0.5f, true}, Row{"0.9", 0.9f, true}}) {
    std::vector<float> scores(896, -20);
    scores[k] = row.p == 0.5f ? 0.0f : logit(row.p);
    const auto box = best_face(reg, scores, m);
    ASSERT_EQ(box.has_value(), row.face) << row.name;
    if (!box) continue;
    const auto [ax, ay] = an[k];
    EXPECT_FLOAT_EQ(box->cx, 5 * ax * 128);
    EXPECT_FLOAT_EQ(box->cy, 5 * ay * 128 - 80);
    EXPECT_FLOAT_EQ(box->width, 100);
    EXPECT_NEAR(box->score, row.p, 1e-6);
    // Level eyes give an unrotated square 1.5 times the box.
    const Affine roi = face_roi(*box);
    EXPECT_FLOAT_EQ(roi.b, 0);
    EXPECT_FLOAT_EQ(roi.c, 0);
    EXPECT_FLOAT_EQ(roi.a, 150.0f / 256);
    EXPECT_FLOAT_EQ(roi.tx, box->cx - 75);
  }
  // Two overlapping candidates merge by probability; a box that does not overlap stays out.
  std::vector<float> scores(896, -20);
  scores[k] = logit(0.9f);
  scores[k + 1] = 0;  // the same anchor centre, 0.5
  reg[(k + 1) * 16 + 2] = reg[(k + 1) * 16 + 3] = 20;
  reg[(k + 1) * 16 + 0] = 2;
  scores[0] = logit(0.8f);  // far away
  reg[2] = reg[3] = 20;
  const auto merged = best_face(reg, scores, m);
  ASSERT_TRUE(merged);
  EXPECT_FLOAT_EQ(merged->cx, 5 * (an[k][0] * 128 + 2 * 0.5f / 1.4f));
  EXPECT_EQ(best_face(reg, std::vector<float>(895, 0), m), std::nullopt);
}

TEST(FacePipeline, LandmarksScoresAndAngles) {
  std::vector<float> raw(1434);
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<float>(i % 7);
  const Affine m{2, 0, 10, 0, 2, 20};
  EXPECT_EQ(project_landmarks(std::vector<float>(raw.begin(), raw.end() - 1), m).size(), 477u);
  const auto lm = project_landmarks(raw, m);
  ASSERT_EQ(lm.size(), 478u);
  EXPECT_EQ(lm[1], (std::array<float, 3>{2 * 3 + 10, 2 * 4 + 20, 5 * 2.0f}));
  const std::vector<float> in = blendshape_input(lm);
  ASSERT_EQ(in.size(), 292u);
  EXPECT_EQ(in[2], lm[1][0]);
  EXPECT_EQ(in[5], lm[4][1]);
  EXPECT_EQ(in[291], lm[477][1]);
  // Scores: eyes 9 and 10, mouth right 39 and left 33, clamped; fewer than 40 is no face.
  std::vector<float> s(40, 0);
  s[9] = 0.7f, s[10] = 1.5f, s[33] = NAN, s[39] = -1;
  EXPECT_EQ(frame_features(s, 12), (FaceFeatures{0.7f, 1, 0, 0, 12}));
  EXPECT_EQ(frame_features(s, NAN).yaw_deg, 0);
  EXPECT_EQ(frame_features(std::vector<float>(39, 0.9f), 0), (FaceFeatures{0, 0, 0, 0, 90}));
  // Pitch from the forehead (10) and the chin (152); yaw from the eye corners (33, 263).
  std::vector<std::array<float, 3>> face(478, {0, 0, 0});
  face[10] = {0, 0, 10}, face[152] = {0, 10, 0};
  face[33] = {0, 0, 0}, face[263] = {10, 0, -10};
  EXPECT_FLOAT_EQ(pitch_of(face), 45);
  EXPECT_FLOAT_EQ(yaw_of(face), -45);
  EXPECT_TRUE(std::isnan(pitch_of({})));
  EXPECT_EQ(pitch_of(std::vector<std::array<float, 3>>(152)), 0);
}

}  // namespace
}  // namespace client::hands_free::face
