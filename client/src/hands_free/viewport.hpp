#pragma once
// Gesture commands as board movements: the target of a command in the page layout, the short
// eased scroll that carries the board there, and the brightness of the presenter's viewfinder
// box, which follows how fast the board moves.
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "shared/src/gesture/gesture_engine.hpp"

namespace client::hands_free::viewport {

using shared::gesture::ExecutedScroll;
using shared::gesture::NavAction;

// The board as the scroll driver sees it: page tops relative to the content's top (ascending,
// the two pages of a spread counted once), the offset, the visible and the whole height.
struct BoardGeometry {
  std::vector<float> page_tops;
  float offset = 0;
  float viewport_height = 0;
  float content_height = 0;

  // From the screen tops of the page rectangles: tops within 0.5 of the one kept before drop.
  static BoardGeometry from_page_tops(std::span<const float> screen_tops, float visible_top, float offset,
                                      float viewport_height, float content_height);
  // The target offset of a command and the largest offset.
  std::pair<float, float> target_for(NavAction action, float amount) const;
};

// Eases the board to the newest command's target over 0.28 s; a hand scroll stops it.
struct ScrollDriver {
  bool active = false;
  double started_at = 0;
  float from = 0, to = 0;
  bool wrote = false;
  float written = 0;

  std::optional<float> step(const BoardGeometry& g, std::span<const ExecutedScroll> commands, double now);
  // Stopped with the camera: inactive, nothing written.
  void stop() {
    active = false;
    wrote = false;
  }
};

struct ViewfinderAnimation {
  std::optional<double> last_time;
  std::optional<std::pair<float, float>> last_position;
  std::optional<double> moved_at;
  bool moving = false;
  float speed = 0;
  float peak = 0;
  float brightness = 0;

  float update(double now, float x, float y);

 private:
  float fade(double now) const;
};

}  // namespace client::hands_free::viewport
