#pragma once
// Smart ink: a pen stroke held still at its end snaps to a line, a slur or a hairpin, and a stroke
// that was not snapped can be smoothed (resampled, corners kept, wobble removed, redrawn as a
// spline). Points are screen points from the page's top-left corner; times are seconds on the
// caller's monotonic clock.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace shared::smart_ink {

using Point = std::array<float, 2>;
using Points = std::vector<Point>;

struct SmartInkSettings {
  std::uint32_t hold_ms = 220;
  bool smoothing = false;
  bool snapping = false;
  // A hold other than 160, 220 or 300 ms becomes 220.
  static SmartInkSettings with_hold_ms(bool smoothing, bool snapping, std::uint32_t hold_ms);
  bool operator==(const SmartInkSettings&) const = default;
};

enum class ShapeKind : std::uint8_t { Line, Slur, Crescendo, Decrescendo };

struct RecognizedShape {
  ShapeKind kind = ShapeKind::Line;
  Points pts;
  Points points() const { return pts; }
  bool operator==(const RecognizedShape&) const = default;
};

// Recognises the shape of one stroke at a time while the pen rests at its end.
class DrawAndHoldEngine {
 public:
  explicit DrawAndHoldEngine(const SmartInkSettings& settings);

  void begin(Point p, double t);
  void move_to(Point p, double t);
  // Called every frame while the pen is down; gives the shape only at the moment it is recognised.
  std::optional<RecognizedShape> tick(double t);
  std::optional<RecognizedShape> end(std::optional<Point> p, double t);

  std::uint32_t recognitions() const { return recognitions_; }
  bool active() const { return active_; }
  const std::optional<RecognizedShape>& shape() const { return shape_; }
  // When the hold will fire if the pen stays where it is: while the engine runs, the pen has
  // started moving, recognition is on and the hold has not fired yet. Otherwise none.
  std::optional<double> hold_due() const;

  float settle_tolerance = 8.0f;
  float start_threshold = 8.0f;
  bool snap_45 = true;

 private:
  std::optional<RecognizedShape> shape_;
  Points stroke;
  double hold = 0.22;
  Point start_point{0, 0};
  Point anchor{0, 0};
  double last_move = 0;
  std::uint32_t recognitions_ = 0;
  bool enabled = false;
  bool moved = false;
  bool fired = false;
  bool active_ = false;
};

std::optional<RecognizedShape> classify(const Points& points, bool snap_45);
// The points to store for a finished stroke.
Points process(const Points& points, bool applies, bool keep_raw, const std::optional<RecognizedShape>& shape,
               const SmartInkSettings& settings);
Points smooth_stroke_timed(const Points& points);
Points resample(const Points& points, float spacing);
Points evenly_spaced(const Points& points, std::size_t count);
std::vector<std::size_t> corner_indices_across(const Points& points, std::size_t span, float threshold);
// Catmull-Rom through the points with knot spacing |ΔP|^alpha (0.5: centripetal), `samples`
// points per segment, the last point added at the end.
Points catmull_rom_spline(const Points& points, std::size_t samples, float alpha);

}  // namespace shared::smart_ink
