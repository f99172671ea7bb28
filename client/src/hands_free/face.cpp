/*
 * Turns a picture into expression scores, yaw and pitch by running three models in a row.
 * FaceModels::read samples the whole picture for the detector, best_face merges the detections
 * into one box, and face_roi lays a turned square around it for the landmark model, whose points
 * give the scores and the angles. An Affine maps from a model's square to the picture, so the one
 * that samples the input also carries the output back. Both samplings share one scratch buffer, so
 * a FaceModels serves one call at a time.
 */
#include "client/src/hands_free/face.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fmt/format.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace client::hands_free::face {

namespace {

constexpr float kDegrees = 57.29578f;

float logistic(float v) { return 1.0f / (1.0f + std::exp(-v)); }

#if defined(__SSE2__)
// The three bytes of a pixel (and the next byte, unused) as four floats.
inline __m128 rgb_at(const std::uint8_t* at) {
  std::int32_t word;
  std::memcpy(&word, at, 4);
  const __m128i zero = _mm_setzero_si128();
  return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero));
}
#endif

// The order is the expression model's input order, since blendshape_input walks the table as it
// stands. The length must stay equal to the 146 in the shape given to the model.
constexpr std::array<std::uint16_t, 146> kExpressionLandmarks = {
    0,   1,   4,   5,   6,   7,   8,   10,  13,  14,  17,  21,  33,  37,  39,  40,  46,  52,  53,  54,  55,
    58,  61,  63,  65,  66,  67,  70,  78,  80,  81,  82,  84,  87,  88,  91,  93,  95,  103, 105, 107, 109,
    127, 132, 133, 136, 144, 145, 146, 148, 149, 150, 152, 153, 154, 155, 157, 158, 159, 160, 161, 162, 163,
    168, 172, 173, 176, 178, 181, 185, 191, 195, 197, 234, 246, 249, 251, 263, 267, 269, 270, 276, 282, 283,
    284, 285, 288, 291, 293, 295, 296, 297, 300, 308, 310, 311, 312, 314, 317, 318, 321, 323, 324, 332, 334,
    336, 338, 356, 361, 362, 365, 373, 374, 375, 377, 378, 379, 380, 381, 382, 384, 385, 386, 387, 388, 389,
    390, 397, 398, 400, 402, 405, 409, 415, 454, 466, 468, 469, 470, 471, 472, 473, 474, 475, 476, 477};

struct Decoded {
  float cx, cy, w, h, k0x, k0y, k1x, k1y;
};

// Each anchor has 16 numbers, of which the first eight are used: centre, size and two keypoints,
// in pixels of the 128-pixel square. Positions are offsets from the anchor, sizes are not: an
// anchor at 0.03125 lies at pixel 4, so v[0] = 10 gives cx = 14.
Decoded decode(const std::vector<float>& r, std::size_t k, const std::array<float, 2>& anchor) {
  const float* v = r.data() + k * 16;
  const float ax = anchor[0] * 128.0f, ay = anchor[1] * 128.0f;
  return {ax + v[0], ay + v[1], v[2], v[3], ax + v[4], ay + v[5], ax + v[6], ay + v[7]};
}

// Overlap area over joint area: two 10x10 boxes 5 apart share 50 of 150, so 0.33, just enough for
// best_face to count them as the same face.
float iou(const Decoded& a, const Decoded& b) {
  const float ix = std::min(a.cx + a.w / 2, b.cx + b.w / 2) - std::max(a.cx - a.w / 2, b.cx - b.w / 2);
  const float iy = std::min(a.cy + a.h / 2, b.cy + b.h / 2) - std::max(a.cy - a.h / 2, b.cy - b.h / 2);
  if (ix <= 0 || iy <= 0) return 0;
  const float inter = ix * iy;
  const float uni = a.w * a.h + b.w * b.h - inter;
  return uni > 0 ? inter / uni : 0;
}

base::Result<std::vector<std::uint8_t>> read_file(const std::filesystem::path& p) {
  std::error_code ec;
  // The notice names the file, not where the application keeps it.
  if (!std::filesystem::is_regular_file(p, ec))
    return base::err(fmt::format("{} is not installed. From a source checkout, run scripts/install-deps.",
                                 p.filename().string()));
  std::ifstream in(p, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return base::err(fmt::format("{} could not be read", p.filename().string()));
  return bytes;
}

}  // namespace

// The length in the picture of one step along u. It stands for both axes only because
// detector_affine and face_roi scale both equally.
float Affine::scale() const { return std::sqrt(a * a + c * c); }

void sample_into(std::vector<float>& out, const Image& image, const Affine& m, std::uint32_t n, float lo, float hi) {
  // Filling first lets points skipped below stay at lo, and gives the model a full-sized input
  // even when the picture is empty or its buffer too short.
  out.assign(static_cast<std::size_t>(n) * n * 3, lo);
  const std::size_t w = image.width, h = image.height;
  if (image.rgb.size() < w * h * 3 || w == 0 || h == 0) return;
  const float k = (hi - lo) / 255.0f;
  const std::uint8_t* px = image.rgb.data();
  const long wl = static_cast<long>(w), hl = static_cast<long>(h);
  const std::size_t stride = w * 3;
  float* o = out.data();
  for (std::uint32_t i = 0; i < n; ++i) {
    const float v = static_cast<float>(i) + 0.5f;
    // The row's points lie on a line: when both ends have all four neighbours inside the picture,
    // every point between has too, and the row is read without checks.
    const float xs = m.a * 0.5f + m.b * v + m.tx - 0.5f, ys = m.c * 0.5f + m.d * v + m.ty - 0.5f;
    const float xe = xs + m.a * static_cast<float>(n - 1), ye = ys + m.c * static_cast<float>(n - 1);
    // (One row more is kept below, so that four bytes can be read at any neighbour.)
    if (std::min(xs, xe) >= 0 && std::min(ys, ye) >= 0 && std::max(xs, xe) < static_cast<float>(wl - 1) &&
        std::max(ys, ye) < static_cast<float>(hl - 2)) {
      for (std::uint32_t j = 0; j < n; ++j, o += 3) {
        const float x = xs + m.a * static_cast<float>(j), y = ys + m.c * static_cast<float>(j);
        // Rounding can put a point slightly beyond the row's ends, hence the clamp; the test above
        // implies a width of at least 2 and a height of at least 3, which keeps the bounds in
        // order. With y0 at most hl - 3, a four-byte read at the last pixel of the lower row ends
        // in the row after it.
        const long x0 = std::clamp(static_cast<long>(x), 0L, wl - 2), y0 = std::clamp(static_cast<long>(y), 0L, hl - 3);
        const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
        const std::uint8_t* p = px + static_cast<std::size_t>(y0) * stride + static_cast<std::size_t>(x0) * 3;
        const std::uint8_t* q = p + stride;
        // The same weights as below, as two steps along x and one along y.
#if defined(__SSE2__)
        const __m128 vfx = _mm_set1_ps(fx), vfy = _mm_set1_ps(fy);
        const __m128 p0 = rgb_at(p), p1 = rgb_at(p + 3), q0 = rgb_at(q), q1 = rgb_at(q + 3);
        const __m128 top = _mm_add_ps(p0, _mm_mul_ps(vfx, _mm_sub_ps(p1, p0)));
        const __m128 bottom = _mm_add_ps(q0, _mm_mul_ps(vfx, _mm_sub_ps(q1, q0)));
        const __m128 value = _mm_add_ps(top, _mm_mul_ps(vfy, _mm_sub_ps(bottom, top)));
        alignas(16) float lane[4];
        _mm_store_ps(lane, _mm_add_ps(_mm_set1_ps(lo), _mm_mul_ps(_mm_set1_ps(k), value)));
        o[0] = lane[0];
        o[1] = lane[1];
        o[2] = lane[2];
#else
        for (int ch = 0; ch < 3; ++ch) {
          const float top = p[ch] + fx * static_cast<float>(p[3 + ch] - p[ch]);
          const float bottom = q[ch] + fx * static_cast<float>(q[3 + ch] - q[ch]);
          o[ch] = lo + k * (top + fy * (bottom - top));
        }
#endif
      }
      continue;
    }
    for (std::uint32_t j = 0; j < n; ++j, o += 3) {
      const float u = static_cast<float>(j) + 0.5f;
      const float x = m.a * u + m.b * v + m.tx - 0.5f;
      const float y = m.c * u + m.d * v + m.ty - 0.5f;
      // Floors without a library call (the baseline instruction set has no rounding instruction).
      const long tx0 = static_cast<long>(x), ty0 = static_cast<long>(y);
      // Conversion truncates towards zero, so a negative fraction needs one less: -0.3 becomes 0
      // and then -1.
      const long x0 = tx0 - (x < static_cast<float>(tx0) ? 1 : 0), y0 = ty0 - (y < static_cast<float>(ty0) ? 1 : 0);
      if (x0 + 1 < 0 || y0 + 1 < 0 || x0 >= wl || y0 >= hl) continue;  // wholly outside: lo
      const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
      const float weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
      float sum[3] = {0, 0, 0};
      for (int q = 0; q < 4; ++q) {
        const long xx = x0 + (q & 1), yy = y0 + (q >> 1);
        // A neighbour outside counts as byte 0 and the weights are not rescaled, which makes the
        // fade: at x = -0.25 a white edge pixel reaches only 0.75 of the way from lo to hi.
        if (xx < 0 || yy < 0 || xx >= wl || yy >= hl) continue;
        const std::uint8_t* p = px + static_cast<std::size_t>(yy) * stride + static_cast<std::size_t>(xx) * 3;
        sum[0] += weights[q] * p[0];
        sum[1] += weights[q] * p[1];
        sum[2] += weights[q] * p[2];
      }
      o[0] = lo + k * sum[0];
      o[1] = lo + k * sum[1];
      o[2] = lo + k * sum[2];
    }
  }
}

Affine detector_affine(std::uint32_t width, std::uint32_t height) {
  // For 640x480, s is 5, tx is 0 and ty is (480 - 640) / 2 = -80, so the top and bottom 16 rows of
  // the square fall outside the picture.
  const float s = static_cast<float>(std::max(width, height)) / 128.0f;
  return {s, 0, (static_cast<float>(width) - 128.0f * s) / 2, 0, s, (static_cast<float>(height) - 128.0f * s) / 2};
}

const std::vector<std::array<float, 2>>& anchors() {
  static const std::vector<std::array<float, 2>> kAnchors = [] {
    // The order must follow the detector's outputs, row by row with the repeats innermost, since
    // best_face pairs them by index: 16 * 16 * 2 + 8 * 8 * 6 = 896 anchors.
    std::vector<std::array<float, 2>> a;
    for (int i = 0; i < 16; ++i)
      for (int j = 0; j < 16; ++j)
        for (int r = 0; r < 2; ++r) a.push_back({(j + 0.5f) / 16, (i + 0.5f) / 16});
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 8; ++j)
        for (int r = 0; r < 6; ++r) a.push_back({(j + 0.5f) / 8, (i + 0.5f) / 8});
    return a;
  }();
  return kAnchors;
}

// Finds the strongest detection, then averages those that overlap it, weighted by probability:
// centres 60 at 0.9 and 65 at 0.6 give (54 + 39) / 1.5 = 62. Nothing comes back when the outputs
// are too short or the best probability is below 0.5, which means a raw score below 0.
std::optional<FaceBox> best_face(const std::vector<float>& regressors, const std::vector<float>& scores,
                                 const Affine& m) {
  const auto& an = anchors();
  const std::size_t count = an.size();
  if (count == 0 || scores.size() < count || regressors.size() < 16 * count) return std::nullopt;
  std::size_t best = 0;
  for (std::size_t k = 1; k < count; ++k)
    if (scores[k] >= scores[best]) best = k;
  auto probability = [&](std::size_t k) { return logistic(std::clamp(scores[k], -100.0f, 100.0f)); };
  const float best_p = probability(best);
  if (best_p < 0.5f) return std::nullopt;
  const Decoded top = decode(regressors, best, an[best]);
  double sum[8] = {}, total = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const float p = probability(k);
    if (p < 0.5f) continue;
    const Decoded d = decode(regressors, k, an[k]);
    if (iou(top, d) <= 0.3f) continue;
    const float v[8] = {d.cx, d.cy, d.w, d.h, d.k0x, d.k0y, d.k1x, d.k1y};
    for (int q = 0; q < 8; ++q) sum[q] += static_cast<double>(p) * v[q];
    total += p;
  }
  // A best box without area does not overlap even itself, so nothing has been added and the
  // division below would be by zero.
  if (total <= 0) return std::nullopt;
  float v[8];
  for (int q = 0; q < 8; ++q) v[q] = static_cast<float>(sum[q] / total);
  auto map_x = [&](float u, float w) { return m.a * u + m.b * w + m.tx; };
  auto map_y = [&](float u, float w) { return m.c * u + m.d * w + m.ty; };
  FaceBox box;
  box.cx = map_x(v[0], v[1]);
  box.cy = map_y(v[0], v[1]);
  box.width = v[2] * m.scale();
  box.height = v[3] * m.scale();
  box.x0 = map_x(v[4], v[5]);
  box.y0 = map_y(v[4], v[5]);
  box.x1 = map_x(v[6], v[7]);
  box.y1 = map_y(v[6], v[7]);
  // The best detection's own probability, not a mean like the other fields.
  box.score = best_p;
  return box;
}

// A square centred on the box, 1.5 times its longer side, whose u axis runs from the first eye to
// the second so that they come out level. e is picture pixels per input pixel: a longer side of
// 256 gives 1.5, a square of 384. The offsets make (128, 128) map to the box's centre.
Affine face_roi(const FaceBox& b) {
  const float theta = std::atan2(-(b.y1 - b.y0), b.x1 - b.x0);
  const float e = 1.5f * std::max(b.width, b.height) / 256.0f;
  const float co = std::cos(theta), si = std::sin(theta);
  return {co * e, si * e, b.cx - 128 * e * (co + si), -si * e, co * e, b.cy - 128 * e * (co - si)};
}

std::vector<std::array<float, 3>> project_landmarks(const std::vector<float>& raw, const Affine& m) {
  std::vector<std::array<float, 3>> out;
  const std::size_t n = std::min<std::size_t>(478, raw.size() / 3);
  // Depth is scaled to picture pixels but not shifted, so only differences of depth have a
  // meaning; pitch_of and yaw_of compare them with differences of position in the same unit.
  const float s = m.scale();
  for (std::size_t i = 0; i < n; ++i) {
    const float x = raw[3 * i], y = raw[3 * i + 1], z = raw[3 * i + 2];
    out.push_back({m.a * x + m.b * y + m.tx, m.c * x + m.d * y + m.ty, z * s});
  }
  return out;
}

std::vector<float> blendshape_input(const std::vector<std::array<float, 3>>& lm) {
  std::vector<float> out;
  out.reserve(292);
  for (std::uint16_t i : kExpressionLandmarks) {
    // A missing landmark becomes (0, 0), so the result has 292 numbers whatever the input.
    const std::array<float, 3> p = i < lm.size() ? lm[i] : std::array<float, 3>{0, 0, 0};
    out.push_back(p[0]);
    out.push_back(p[1]);
  }
  return out;
}

FaceFeatures no_face() { return {0, 0, 0, 0, 90.0f}; }

FaceFeatures frame_features(const std::vector<float>& s, float yaw) {
  // The highest index read below is 39. NaN is handled apart because clamp would pass it through.
  if (s.size() < 40) return no_face();
  auto score = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); };
  return {score(s[9]), score(s[10]), score(s[39]), score(s[33]), std::isfinite(yaw) ? yaw : 0.0f};
}

float pitch_of(const std::vector<std::array<float, 3>>& lm) {
  if (lm.empty()) return std::nanf("");
  if (lm.size() <= 152) return 0;
  // y grows downwards, so the second argument is positive while landmark 152 lies below 10. Equal
  // depths then give 0; 100 pixels of height with 10 of depth give about 5.7 degrees.
  return std::atan2(lm[10][2] - lm[152][2], lm[152][1] - lm[10][1]) * kDegrees;
}

float yaw_of(const std::vector<std::array<float, 3>>& lm) {
  if (lm.size() <= 263) return 0;
  return std::atan2(lm[263][2] - lm[33][2], lm[263][0] - lm[33][0]) * kDegrees;
}

std::optional<std::filesystem::path> models_folder() {
  const std::optional<std::filesystem::path> exe = runtime::executable_dir();
  if (!exe || !exe->has_parent_path()) return std::nullopt;
  const std::filesystem::path beside = exe->parent_path() / "lib" / "tessaline" / "face-models";
  std::error_code ec;
  if (std::filesystem::is_directory(beside, ec)) return beside;
  // A program of a build tree deeper than the application's own finds the build's models, as it
  // finds the build's runtime.
  if (const std::optional<std::filesystem::path> build = runtime::build_folder_of(exe))
    if (std::filesystem::is_directory(*build / "lib" / "tessaline" / "face-models", ec))
      return *build / "lib" / "tessaline" / "face-models";
  // Returned although it does not exist, so that loading fails with a message naming the missing
  // file.
  return beside;
}

base::Result<FaceModels> FaceModels::load(const std::shared_ptr<const runtime::Api>& api,
                                          const std::array<std::vector<std::uint8_t>, 3>& bytes) {
  // The byte arrays stand in the order of kModelFiles, and the constructor takes the sessions in
  // that order too. All three have the same type, so a swap would still compile.
  auto d = runtime::session(api, bytes[0]);
  if (!d) return base::err(d.error());
  auto l = runtime::session(api, bytes[1]);
  if (!l) return base::err(l.error());
  auto e = runtime::session(api, bytes[2]);
  if (!e) return base::err(e.error());
  return FaceModels(std::move(*d), std::move(*l), std::move(*e));
}

base::Result<FaceModels> FaceModels::load(const std::filesystem::path& folder) {
  auto api = runtime::ensure_loaded();
  if (!api) return base::err(api.error());
  std::array<std::vector<std::uint8_t>, 3> bytes;
  for (std::size_t i = 0; i < kModelFiles.size(); ++i) {
    auto b = read_file(folder / kModelFiles[i]);
    if (!b) return base::err(b.error());
    bytes[i] = std::move(*b);
  }
  return load(*api, bytes);
}

base::Result<std::vector<float>> FaceModels::blendshapes(const std::vector<std::array<float, 3>>& lm) const {
  auto out = expression_.run({1, 146, 2}, blendshape_input(lm));
  if (!out) return base::err(out.error());
  return runtime::output(*out, "StatefulPartitionedCall:0");
}

// An error means that a model failed to run or an output could not be fetched; a picture without a
// face is a normal result with the features of no_face. If the landmark model finds no face in the
// square, the box is still set but landmarks and scores stay empty.
base::Result<FaceReading> FaceModels::read(const Image& image) const {
  FaceReading r;
  r.features = no_face();
  const Affine square = detector_affine(image.width, image.height);
  sample_into(scratch_, image, square, 128, -1.0f, 1.0f);
  auto det = detector_.run({1, 128, 128, 3}, scratch_);
  if (!det) return base::err(det.error());
  auto regressors = runtime::output(*det, "regressors");
  if (!regressors) return base::err(regressors.error());
  auto classes = runtime::output(*det, "classificators");
  if (!classes) return base::err(classes.error());
  r.box = best_face(*regressors, *classes, square);
  if (!r.box) return r;
  const Affine roi = face_roi(*r.box);
  sample_into(scratch_, image, roi, 256, 0.0f, 1.0f);
  auto marks = landmarks_.run({1, 256, 256, 3}, scratch_);
  if (!marks) return base::err(marks.error());
  auto points = runtime::output(*marks, "Identity");
  if (!points) return base::err(points.error());
  auto presence = runtime::extract(*marks);
  if (!presence) return base::err(presence.error());
  // The presence value is raw, so 0 is the dividing line; 1434 is 478 points of three numbers, the
  // full set that project_landmarks carries over.
  if (presence->empty() || logistic((*presence)[0]) < 0.5f || points->size() < 1434) return r;
  r.landmarks = project_landmarks(*points, roi);
  auto scores = blendshapes(r.landmarks);
  if (!scores) return base::err(scores.error());
  r.scores = std::move(*scores);
  r.features = frame_features(r.scores, yaw_of(r.landmarks));
  return r;
}

std::pair<FaceFeatures, float> FaceModels::features_and_pitch(const Image& image) {
  auto r = read(image);
  if (!r) {
    if (!warned_) std::fprintf(stderr, "[hands-free] face models failed on a frame: %s\n", r.error().c_str());
    warned_ = true;
    // NaN is also what pitch_of gives without landmarks, so to the caller a failed frame looks the
    // same as one without a face.
    return {no_face(), std::nanf("")};
  }
  return {r->features, pitch_of(r->landmarks)};
}

}  // namespace client::hands_free::face
