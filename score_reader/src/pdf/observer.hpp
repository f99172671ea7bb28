#pragma once
// What the content-stream interpreter hands on while it runs a page: each painted path and each
// shown code with its place. The page reader's painting and glyph-recording steps consume these;
// tests and benchmarks watch them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "score_reader/src/pdf/geometry.hpp"
#include "score_reader/src/pdf/path.hpp"

namespace score_reader::pdf {

// One code of a showing, placed on the page frame (points, y up).
struct PlacedCode {
  uint32_t raw = 0;  // the byte or two-byte code as shown
  uint32_t unicode = 0xFFFFFFFFu;
  float pen = 0;    // em position of the code's origin along the baseline
  float width = 0;  // em width used for placing
  P origin;         // the code's origin on the page frame
};

class Observer {
 public:
  virtual ~Observer() = default;
  // A painted path (after clipping was set), stroked and/or filled.
  virtual void painted(const Path& /*path*/, bool /*stroked*/, bool /*filled*/, const std::optional<Box>& /*clip*/) {}
  // The codes of one visible showing outside hidden content, in code order.
  virtual void shown(const std::string& /*font*/, const std::vector<PlacedCode>& /*codes*/) {}
  // A white fill of four-cornered shapes outside hidden content: it paints out the ink below.
  virtual void white_fill(const Path& /*path*/, const std::optional<Box>& /*clip*/) {}
  // An image that paints a single dot, placed by the transformation in force.
  virtual void dot(const Matrix& /*ctm*/, const std::optional<Box>& /*clip*/) {}
  // The page ended after this many content operations (forms included).
  virtual void finished(uint64_t /*operations*/) {}
};

}  // namespace score_reader::pdf
