/*
 * Works out where a gesture should take the board, moves it there over several frames, and sets
 * the viewfinder's brightness. from_page_tops builds the geometry from which target_for picks an
 * offset, and ScrollDriver::step eases towards that offset, one value per call. The driver
 * remembers what it last returned and compares it with the next geometry, so it has to be stepped
 * with the board's current offset.
 */
#include "client/src/hands_free/viewport.hpp"
#include "base/src/whole_numbers.hpp"

#include <algorithm>
#include <cmath>

namespace client::hands_free::viewport {

BoardGeometry BoardGeometry::from_page_tops(std::span<const float> screen_tops, float visible_top, float offset,
                                            float viewport_height, float content_height) {
  BoardGeometry g;
  for (float top : screen_tops) {
    const float t = top - visible_top + offset;
    // Two pages side by side share a top; kept twice, PageUp could step to the same row again.
    if (!g.page_tops.empty() && std::fabs(t - g.page_tops.back()) < 0.5f) continue;
    g.page_tops.push_back(t);
  }
  g.offset = offset;
  g.viewport_height = viewport_height;
  g.content_height = content_height;
  return g;
}

std::pair<float, float> BoardGeometry::target_for(NavAction action, float amount) const {
  // Never negative, even for content shorter than the window, because std::clamp needs its lower
  // bound not above the upper.
  const float largest = std::max(content_height - viewport_height, 0.0f);
  float target = offset;
  switch (action) {
    case NavAction::ScrollDown:
    case NavAction::ScrollUp: {
      // A share of the window in whole 5 % steps, halves away from zero.
      const float a = static_cast<float>(base::nearest_whole(shared::gesture::clamped_amount(amount), 20)) / 20.0f;
      target = action == NavAction::ScrollDown ? offset + a * viewport_height : offset - a * viewport_height;
      break;
    }
    case NavAction::PageDown: {
      if (page_tops.empty()) break;
      // The 8 points of slack treat a page almost reached as the current one: with tops 0, 1000
      // and 2000, offset 995 goes to 2000.
      const auto next = std::find_if(page_tops.begin(), page_tops.end(), [&](float t) { return t > offset + 8.0f; });
      target = next == page_tops.end() ? content_height : *next;
      break;
    }
    case NavAction::PageUp: {
      target = 0;
      for (std::size_t i = page_tops.size(); i-- > 0;) {
        const float t = page_tops[i];
        if (t > offset + 8.0f) continue;
        // Inside a page this returns to its top, at the top it goes one back: with tops 0 and
        // 1000, offset 1500 gives 1000 and offset 1005 gives 0.
        target = offset > t + 8.0f ? t : (i > 0 ? page_tops[i - 1] : 0.0f);
        break;
      }
      break;
    }
    case NavAction::Disabled: break;
  }
  return {std::clamp(target, 0.0f, largest), largest};
}

std::optional<float> ScrollDriver::step(const BoardGeometry& g, std::span<const ExecutedScroll> commands, double now) {
  if (wrote && std::fabs(g.offset - written) > 0.5f) active = false;
  wrote = false;
  if (!commands.empty()) {
    // Only the newest command counts, and it starts from the current offset even in the middle of
    // a scroll.
    const ExecutedScroll& last = commands.back();
    const float target = g.target_for(last.action, last.amount).first;
    from = g.offset;
    to = target;
    started_at = now;
    active = std::fabs(target - from) > 0.5f;
    if (!active) return std::nullopt;
  } else if (!active) {
    return std::nullopt;
  }
  const double p = std::max((now - started_at) / 0.28, 0.0);
  if (p >= 0.999999999) {
    active = false;
    return to;
  }
  // In whole points: the board's window keeps its scroll offset in whole pixels, and an offset it
  // had cut to a pixel would read as the user's own scroll and stop the animation on the way.
  const float out = std::round(from + (to - from) * static_cast<float>(p * (2.0 - p)));
  wrote = true;
  written = out;
  return out;
}

float ViewfinderAnimation::fade(double now) const {
  // Squared fall over 5 s: after 2.5 s a quarter of the peak is left.
  const double f = std::clamp(1.0 - (now - moved_at.value_or(now)) / 5.0, 0.0, 1.0);
  return std::clamp(static_cast<float>(f * f) * peak, 0.0f, 1.0f);
}

float ViewfinderAnimation::update(double now, float x, float y) {
  if (!last_time || !last_position) {
    last_time = now;
    last_position = {x, y};
    return brightness;
  }
  const double dt = std::max(now - *last_time, 0.0);
  // Too little time to measure a speed, so nothing is stored and the movement counts in the next
  // call.
  if (dt < 0.0001) {
    if (!moved_at) return 0;
    const double ago = now - *moved_at;
    if (ago < 0.05 && moving) return std::clamp(brightness, 0.0f, 1.0f);
    if (ago >= 5.0) return 0;
    return fade(now);
  }
  const float dx = x - last_position->first, dy = y - last_position->second;
  const float measured = static_cast<float>(std::sqrt(dx * dx + dy * dy) / dt);
  last_position = {x, y};
  last_time = now;
  if (measured > 10.0f) {
    moving = true;
    moved_at = now;
    speed = speed == 0 ? measured : speed + static_cast<float>(std::min(dt / 0.08, 1.0)) * (measured - speed);
    // Speeds from 10 to 800 map to 0.25 to 1; 405 gives 0.625.
    float level = std::clamp((speed - 10.0f) / 790.0f, 0.0f, 1.0f) * 0.75f + 0.25f;
    if (brightness != 0) level = brightness + static_cast<float>(std::min(dt / 0.06, 1.0)) * (level - brightness);
    peak = brightness = level;
  } else {
    moving = false;
    speed = 0;
    brightness = moved_at && now - *moved_at < 5.0 ? fade(now) : 0.0f;
  }
  return brightness;
}

}  // namespace client::hands_free::viewport
