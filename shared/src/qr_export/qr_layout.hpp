#pragma once
// Where the audio notes' QR codes go when an annotated export prints them: each page with pins
// grows by a strip on its right, its left or its bottom, and the codes, their captions, a leader
// line back to each pin and a badge on the pin are laid out in plain records. Geometry is in PDF
// points, x from the left and y downward from the top of the grown page; pins are page-normalised
// on the page before it grows. Nothing here touches a PDF.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/src/result.hpp"

namespace shared::qr_export {

struct QrPin {
  std::string audio_id;
  std::string url;
  std::optional<float> duration_secs;
  float x = 0;
  float y = 0;
  uint16_t page = 0;
};

enum class QrMarginSide : uint8_t { Auto = 0, Right = 1, Left = 2, Bottom = 3 };

struct QrLayoutOptions {
  float size = 36;
  QrMarginSide side = QrMarginSide::Auto;
  bool labels = true;
};

struct QrAudioPlacement {
  std::string audio_id;
  std::string label;
  std::string url;
  float x = 0;  // the code's top-left corner as fractions of the grown page
  float y = 0;
  float size = 0;
};

using QrPoint = std::pair<float, float>;

struct QrLeader {
  QrPoint from;
  QrPoint to;
};

struct QrPinBadge {
  QrPoint center;
  QrPoint triangle[3];
  float radius = 3.5f;
};

struct QrPagePlan {
  uint16_t page = 0;
  QrMarginSide side = QrMarginSide::Right;
  QrPoint page_size;
  QrPoint new_size;
  QrPoint content_offset;
  std::vector<QrAudioPlacement> placements;
  std::vector<QrLeader> leaders;
  std::vector<QrPinBadge> badges;
};

struct QrMatrix {
  std::vector<bool> modules;  // row by row from the top-left, true = dark; no quiet zone
  uint32_t width = 0;
};

struct QrRect {
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t w = 0;
  uint32_t h = 0;
  bool operator==(const QrRect&) const = default;
};

std::vector<QrPagePlan> layout_qr_pages(const std::vector<QrPoint>& page_sizes, const std::vector<QrPin>& pins,
                                        const QrLayoutOptions& options);
QrPagePlan layout_bottom(uint16_t page, float width, float height, const std::vector<QrPin>& pins, bool labels,
                         float size);
// Pushes wanted block starts apart inside [4, extent − 4 − block]: no result when they cannot fit.
std::optional<std::vector<float>> spread(const std::vector<float>& wanted, float block, float step, float extent);
QrAudioPlacement placement(const QrPin& pin, float x, float y, float grown_width, float grown_height, float size);
// "P. 3 · 1:05", or "P. 3" without a usable duration.
std::string timestamp_label(uint16_t page, std::optional<float> duration_secs);
// The smallest code at error-correction level M that holds the text unchanged.
base::Result<QrMatrix> qr_matrix(const std::string& text);
// One rectangle per horizontal run of dark modules, rows top to bottom, runs left to right.
std::vector<QrRect> qr_dark_rects(const QrMatrix& matrix);

}  // namespace shared::qr_export
