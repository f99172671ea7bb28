/*
 * Turns pedal actions into changes of a PedalPages record: apply_action moves the current page or
 * leaves a scroll request in it, and tick_flash, called with the same clock, ends the flash.
 * Nothing is scrolled or drawn here; the requests wait in the record.
 */
#include "client/src/app/pedal_step.hpp"

#include <algorithm>

#include "client/src/canvas/page_view.hpp"

namespace client::app::pedal {

namespace {

bool two_page(const PedalPages& p) { return p.view.mode == canvas::PageViewMode::TwoPage; }

void turn_to(PedalPages& p, std::size_t target) {
  p.current = target;
  p.scroll_request = target;
  p.page_turn = true;
}

}  // namespace

std::size_t pedal_page(const PedalPages& p) {
  // A remembered page outside the current spread is ignored, not cleared.
  if (p.pedal_page && two_page(p) && canvas::dwell_page(*p.pedal_page, p.view) == canvas::dwell_page(p.current, p.view))
    return *p.pedal_page;
  return p.current;
}

void apply_action(PedalPages& p, PedalAction action, bool visual_feedback, std::uint64_t now_ms) {
  // Must come before the subtraction below, which would wrap for zero pages.
  if (p.page_count == 0) return;
  const std::size_t last = p.page_count - 1;
  bool forward = true;
  switch (action) {
    case PedalAction::NextPage:
    case PedalAction::PreviousPage: {
      forward = action == PedalAction::NextPage;
      p.pedal_page.reset();
      const std::size_t next = canvas::spread_step(p.current, forward, p.page_count, p.view.mode, p.view.cover);
      if (next != p.current) turn_to(p, next);
      break;
    }
    case PedalAction::FirstPage:
    case PedalAction::LastPage: {
      forward = action == PedalAction::LastPage;
      p.pedal_page.reset();
      const std::size_t target = forward ? last : 0;
      // A waiting scroll request is overwritten even when the current page is already the target.
      if (p.current != target || p.scroll_request) turn_to(p, target);
      break;
    }
    case PedalAction::NextHalfPage:
    case PedalAction::PreviousHalfPage: {
      forward = action == PedalAction::NextHalfPage;
      if (two_page(p)) {
        const std::size_t from = pedal_page(p);
        // With pages 2 and 3 in one spread and current 2, the first forward step only points at 3;
        // the second reaches 4 and turns. Zero is tested first because the index is unsigned.
        const std::size_t target = forward ? std::min(from + 1, last) : (from == 0 ? 0 : from - 1);
        p.pedal_page = target;
        if (canvas::dwell_page(target, p.view) != canvas::dwell_page(p.current, p.view)) turn_to(p, target);
      } else {
        // Steps add up until consumed: two forward make 1.0.
        p.pending_scroll += forward ? 0.5f : -0.5f;
      }
      break;
    }
    case PedalAction::ToggleMetronome:
    case PedalAction::None: return;
  }
  // Runs after the move, so the flash carries the page arrived at.
  if (visual_feedback) p.flash = PedalFlash{now_ms, pedal_page(p), forward};
}

bool tick_flash(PedalPages& p, std::uint64_t now_ms) {
  if (!p.flash) return false;
  if (now_ms - p.flash->at_ms > kFlashMs) {
    p.flash.reset();
    return false;
  }
  return true;
}

}  // namespace client::app::pedal
