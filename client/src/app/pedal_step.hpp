#pragma once
// What a page-turn pedal's actions do to the board: whole pages and spreads, the first and last
// page, and half pages (in two-page view one page of the spread the pedal points at; otherwise
// half the visible height of the board), with the flash that shows which way the page went.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "client/src/canvas/board.hpp"
#include "shared/src/pedal/pedal_config.hpp"

namespace client::app::pedal {

using shared::pedal::PedalAction;

// The flash after a pedal action; it ends 600 ms after it was set.
struct PedalFlash {
  std::uint64_t at_ms = 0;
  std::size_t page = 0;
  bool forward = true;
  friend bool operator==(const PedalFlash&, const PedalFlash&) = default;
};
inline constexpr std::uint64_t kFlashMs = 600;

struct PedalPages {
  std::size_t current = 0;
  std::size_t page_count = 0;
  canvas::BoardView view;
  std::optional<std::size_t> pedal_page;  // the page of the spread the pedal points at
  std::optional<std::size_t> scroll_request;
  bool page_turn = false;    // the last scroll request came from a page turn
  float pending_scroll = 0;  // in visible heights of the board
  std::optional<PedalFlash> flash;
};

// The remembered pedal page when it lies in the current page's spread in two-page view,
// otherwise the current page.
std::size_t pedal_page(const PedalPages& p);

// Applies one action; with visual feedback on, every turning action sets the flash.
void apply_action(PedalPages& p, PedalAction action, bool visual_feedback, std::uint64_t now_ms);

// The flash ends once more than 600 ms have passed; true while it still shows (keep repainting).
bool tick_flash(PedalPages& p, std::uint64_t now_ms);

}  // namespace client::app::pedal
