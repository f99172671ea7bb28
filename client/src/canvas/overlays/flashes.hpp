#pragma once
// Flashes over the page: the red spot a presenter points at (and the double pulse that finds a
// comment after a jump to it), and the amber shapes that announce other participants' new marks
// (the beacon where a mark landed, the glow along the board's edges, the toast's star). Times
// are milliseconds of one monotonic clock of the application; all values, nothing drawn.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/sync/markup_flash.hpp"
#include "client/src/theme/shapes.hpp"

namespace client::canvas::overlays {

using theme::Rect;
using theme::Shapes;
using theme::Vec2;

inline constexpr float kFlashDefaultRadius = 28.3465f;  // 1 cm in page points
inline constexpr float kFlashLargestRadius = 113.386f;  // 4 cm
inline constexpr std::uint64_t kPresenterFlashLife = 1000;
inline constexpr std::uint64_t kCommentJumpLife = 2300;

struct FlashIndicator {
  std::string author;
  std::uint64_t started = 0;
  std::uint64_t page = 0;
  Vec2 pos;  // page-normalised, view frame
  float radius = kFlashDefaultRadius;
  bool comment_jump = false;
  bool operator==(const FlashIndicator&) const = default;
};

// Who flashed (the server names the participant) and whether this client shows them.
struct FlashSender {
  std::string_view user;
  // The view filter shows this user's marks, and the user is not blocked.
  bool shown = true;
};

struct PresenterFlashes {
  std::vector<FlashIndicator> live;  // arrival order

  // True when a flash was added (the caller asks for a repaint).
  bool ingest_presenter_flash(const FlashSender& from, std::uint64_t page, std::uint64_t now, float x, float y,
                              float radius);
  // After a jump to a comment; the position is already in the view frame. False when x or y is
  // not finite.
  bool trigger_comment_jump_flash(std::string author, std::uint64_t page, std::uint64_t now, float x, float y);
  // Drops the flashes whose life is over, keeping the order; true while any is left (the caller
  // asks for a repaint 16 ms later).
  bool prune_presenter_flashes(std::uint64_t now);
  void clear() { live.clear(); }
};

// Strength over the age in whole milliseconds.
float presenter_flash_strength(std::uint64_t age);
float comment_jump_strength(std::uint64_t age);
float flash_strength(const FlashIndicator& f, std::uint64_t now);

// A red disc of 0.65 × radius fading to nothing at the radius: 97 vertices, 144 triangles; empty
// for a radius or a strength of 0 or less.
theme::MeshShape flash_mesh(Vec2 centre, float radius, float strength);

// ---- markup arrivals -------------------------------------------------------------------------

// Amber, unmultiplied: brighter under the dark rosewood theme.
theme::Color32 arrival_amber(bool dark_rosewood);
// The halo (a 48-segment fan fading outward) and the ring of one beacon at a screen point.
Shapes beacon_shapes(const sync::markup_flash::ActiveBeacon& beacon, bool dark_rosewood, Vec2 at);
// The edge glow: one quad per edge from the rectangle's edge (amber) to the rectangle shrunk by
// the band (transparent); empty when the level is 0 or less.
theme::MeshShape vignette_mesh(const Rect& r, bool dark_rosewood, float level);
float vignette_band(const Rect& r);
// The toast's four-pointed star in a 16 × 16 box: 8 points alternating radius 7 and 1.96, the
// first straight up.
theme::PathShape sparkle(const Rect& box, bool dark_rosewood);

}  // namespace client::canvas::overlays
