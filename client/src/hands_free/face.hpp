#pragma once
// From a camera picture to the gesture engine's input: the most likely face by the detector, a
// square turned so that the eyes lie level, 478 landmarks in it, expression scores from 146 of
// them, and the few numbers the engine and the head tempo need.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/hands_free/runtime.hpp"
#include "shared/src/gesture/gesture_engine.hpp"

namespace client::hands_free::face {

using shared::gesture::FaceFeatures;

// 8-bit RGB, rows top to bottom.
struct Image {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

// Maps a point (u, v) of a model's input square to the picture: x = a·u + b·v + tx, y = c·u + d·v + ty.
struct Affine {
  float a = 1, b = 0, tx = 0, c = 0, d = 1, ty = 0;
  float scale() const;
  bool operator==(const Affine&) const = default;
};

struct FaceBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the two eye keypoints
  float score = 0;
  float cx = 0, cy = 0, width = 0, height = 0;
};

struct FaceReading {
  std::vector<std::array<float, 3>> landmarks;
  std::vector<float> scores;
  std::optional<FaceBox> box;
  FaceFeatures features;
};

// An n x n x 3 input square sampled bilinearly through the affine, bytes 0..255 as lo..hi,
// into a buffer kept from frame to frame; outside the picture fades to lo.
void sample_into(std::vector<float>& out, const Image& image, const Affine& m, std::uint32_t n, float lo, float hi);
// The detector square fitting the whole picture, centred.
Affine detector_affine(std::uint32_t width, std::uint32_t height);
const std::vector<std::array<float, 2>>& anchors();
std::optional<FaceBox> best_face(const std::vector<float>& regressors, const std::vector<float>& scores,
                                 const Affine& m);
Affine face_roi(const FaceBox& box);
std::vector<std::array<float, 3>> project_landmarks(const std::vector<float>& raw, const Affine& m);
std::vector<float> blendshape_input(const std::vector<std::array<float, 3>>& landmarks);
FaceFeatures frame_features(const std::vector<float>& scores, float yaw_deg);
// No face: scores 0, head turned away.
FaceFeatures no_face();
// The head's pitch from the landmarks: not a number without any, 0 with too few.
float pitch_of(const std::vector<std::array<float, 3>>& landmarks);
float yaw_of(const std::vector<std::array<float, 3>>& landmarks);

// The three model files of the face-models folder.
inline constexpr std::array<const char*, 3> kModelFiles = {"face_detector.onnx", "face_landmarks.onnx",
                                                           "face_expression.onnx"};

// The folder the face models are read from: the application's own, beside its runtime (in a
// build tree, the build's).
std::optional<std::filesystem::path> models_folder();

class FaceModels {
 public:
  // The runtime ensured, then the detector, landmark and expression sessions from the files of
  // the folder, in that order; the first failure is returned.
  static base::Result<FaceModels> load(const std::filesystem::path& folder);
  static base::Result<FaceModels> load(const std::shared_ptr<const runtime::Api>& api,
                                       const std::array<std::vector<std::uint8_t>, 3>& bytes);

  base::Result<FaceReading> read(const Image& image) const;
  base::Result<std::vector<float>> blendshapes(const std::vector<std::array<float, 3>>& landmarks) const;
  // Never fails: a failing frame prints one line the first time and reads as no face.
  std::pair<FaceFeatures, float> features_and_pitch(const Image& image);

 private:
  FaceModels(runtime::Session d, runtime::Session l, runtime::Session e)
      : detector_(std::move(d)), landmarks_(std::move(l)), expression_(std::move(e)) {}
  runtime::Session detector_, landmarks_, expression_;
  mutable std::vector<float> scratch_;  // the input square of the model being run
  bool warned_ = false;
};

}  // namespace client::hands_free::face
