#pragma once
// Drawing the eye to marks that other participants add: in the vibrant style the screen's edge
// glows (120 ms rise, 200 ms pulse, 480 ms fade) and a beacon pulses where the mark landed when
// its page is in view; otherwise a toast names who added what on which page, and clicking it
// jumps there. Times are milliseconds from one fixed instant of the application; a time before a
// stored one counts as no time elapsed. Also the check that makes a presenter's flash safe.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/model/markup_arrival_flash_style.hpp"

namespace client::sync::markup_flash {

using model::MarkupArrivalFlashStyle;

struct Point {
  float x = 0;
  float y = 0;
  bool operator==(const Point&) const = default;
};

// Control characters dropped, at most 40 characters kept, "Mark" for what is left blank.
std::string sanitize_kind(std::string_view kind);

struct MarkupArrivalEvent {
  std::string user;
  std::string kind;
  Point pos;
  uint16_t page_index = 0;
  // None when x or y is not finite; the position is clamped to 0..1.
  static std::optional<MarkupArrivalEvent> from_wire(std::string user, uint16_t page_index, std::string_view kind,
                                                     float x, float y);
  bool operator==(const MarkupArrivalEvent&) const = default;
};

struct ArrivalToast {
  MarkupArrivalEvent event;
  uint64_t shown_at = 0;
  // "{user} added {kind} on Page {page}", pages counted from 1.
  std::string message() const;
};

struct Beacon {
  Point pos;
  uint64_t born = 0;
  uint16_t page_index = 0;
};

struct ActiveBeacon {
  float core_radius = 0, core_alpha = 0, ring_radius = 0, ring_alpha = 0;
  Point pos;
  uint16_t page_index = 0;
};

struct Vignette {
  uint64_t start = 0;
  uint64_t hold_until = 0;
  float base = 0;
};

struct ArrivalFlashState {
  std::optional<Vignette> vignette;
  std::vector<Beacon> beacons;  // at most 8, oldest first
  std::optional<ArrivalToast> toast;

  void ingest(const MarkupArrivalEvent& event, bool visible, model::MarkupArrivalFlashStyle style, uint64_t now);
  float vignette_level(uint64_t now) const;
  void prune(uint64_t now);
  std::optional<ArrivalToast> current_toast(uint64_t now) const;
  // Takes the toast (when still shown), lights a beacon at its mark and gives its event.
  std::optional<MarkupArrivalEvent> jump(uint64_t now);
  std::vector<ActiveBeacon> active_beacons(uint64_t now) const;
  bool is_idle(uint64_t now) const;
  void clear();
};

namespace presenter_flash {
// None when x or y is not finite; the position clamped to 0..1; a radius in PDF points kept when
// finite and positive, capped at 4 cm (113.386), else 1 cm (28.3465).
std::optional<std::pair<Point, float>> sanitize(float x, float y, float radius);
}  // namespace presenter_flash

}  // namespace client::sync::markup_flash
