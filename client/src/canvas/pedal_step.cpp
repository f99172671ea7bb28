/*
 * Turns key events into pedal actions and carries them out on the page state. take_pedal_keys
 * passes bound keys through the filter, apply_action changes PedalPages with the actions that
 * fired, and tick_flash ends the flash it set. learn_pedal_key is a separate path that takes a key
 * in order to bind it. Whole-page and half-page steps share the remembered pedal page, which
 * counts only while it lies in the current spread.
 */
#include "client/src/canvas/pedal_step.hpp"

#include <algorithm>
#include <string_view>

#include "client/src/canvas/page_view.hpp"

namespace client::canvas::pedal {

namespace {

using platform::shell::Key;
using platform::shell::KeyEvent;
namespace key = shared::pedal::key;

bool any_modifier(const KeyEvent& k) {
  const auto& m = k.modifiers;
  return m.alt || m.ctrl || m.shift || m.mac_cmd || m.command;
}

bool two_page(const PedalPages& p) { return p.view.mode == canvas::PageViewMode::TwoPage; }

void turn_to(PedalPages& p, std::size_t target) {
  p.current = target;
  p.scroll_request = target;
  p.page_turn = true;
}

}  // namespace

// The two range tests rely on the digit and letter keys being consecutive in the enum: Num7 is 7
// past Num0 and gives '7'.
StandardPedalKey pedal_key(Key k) {
  switch (k) {
    case Key::PageDown: return key::PageDown{};
    case Key::PageUp: return key::PageUp{};
    case Key::ArrowDown: return key::ArrowDown{};
    case Key::ArrowUp: return key::ArrowUp{};
    case Key::ArrowRight: return key::ArrowRight{};
    case Key::ArrowLeft: return key::ArrowLeft{};
    case Key::Space: return key::Space{};
    case Key::Enter: return key::Enter{};
    case Key::Backspace: return key::Backspace{};
    default: break;
  }
  if (k >= Key::Num0 && k <= Key::Num9) return key::Char{char32_t(U'0' + (int(k) - int(Key::Num0)))};
  if (k >= Key::A && k <= Key::Z) return key::Char{char32_t(U'a' + (int(k) - int(Key::A)))};
  return key::RawKeyCode{static_cast<std::uint32_t>(k)};
}

std::vector<PedalAction> take_pedal_keys(std::vector<KeyEvent>& keys, PedalFilterState& filter,
                                         const PedalConfig& config, const KeyGate& gate, std::uint64_t now_ms) {
  std::vector<PedalAction> actions;
  std::erase_if(keys, [&](const KeyEvent& e) {
    const StandardPedalKey k = pedal_key(e.key);
    // Reported before the early returns below, so the filter hears of a release even when the key
    // is left for others. The result is dropped, as only presses yield actions.
    if (!e.pressed) filter.process_event(k, false, false, now_ms, config);
    if (gate.keyboard_taken || any_modifier(e)) return false;
    const std::optional<PedalAction> bound = config.action_for(k);
    if (!bound || *bound == PedalAction::None) return false;
    if ((e.key == Key::Space && !gate.space_free) || (e.key == Key::Backspace && !gate.backspace_free)) return false;
    if (e.pressed)
      if (const auto fired = filter.process_event(k, true, e.repeat, now_ms, config)) actions.push_back(*fired);
    // A bound key is taken even if the filter fired nothing, so a repeat or a release does not
    // reach another handler.
    return true;
  });
  return actions;
}

std::optional<Learned> learn_pedal_key(std::vector<KeyEvent>& keys, const PedalConfig& config) {
  const auto first = std::find_if(keys.begin(), keys.end(), [](const KeyEvent& e) { return e.pressed && !e.repeat; });
  if (first == keys.end()) return std::nullopt;
  // Copied out because the erase below invalidates the iterator.
  const Key pressed = first->key;
  std::erase_if(keys, [&](const KeyEvent& e) { return e.key == pressed; });
  Learned out{pedal_key(pressed), std::nullopt};
  if (pressed == Key::Escape || pressed == Key::Tab) return out;
  // Binding works on a copy, so the caller's settings stay as they are until it stores the result.
  PedalConfig c = config;
  const std::optional<PedalAction> now = c.action_for(out.key);
  c.bind(out.key, now && *now != PedalAction::None ? *now : PedalAction::NextPage);
  out.config = c.normalized();
  return out;
}

// At 425 ms the opacity is 1 - 175 / 350 = 0.5; a negative time counts as 0.
float flash_opacity(std::int64_t elapsed_ms) {
  const std::int64_t t = std::max<std::int64_t>(elapsed_ms, 0);
  if (t <= 250) return 1.0f;
  return std::max(0.0f, 1.0f - float(t - 250) / 350.0f);
}

// A remembered page left over from another spread fails the comparison and is ignored without
// being cleared.
std::size_t pedal_page(const PedalPages& p) {
  if (p.pedal_page && two_page(p) && canvas::dwell_page(*p.pedal_page, p.view) == canvas::dwell_page(p.current, p.view))
    return *p.pedal_page;
  return p.current;
}

void apply_action(PedalPages& p, PedalAction action, bool visual_feedback, std::uint64_t now_ms,
                  const PageStep& step_page) {
  // Without pages the subtraction below would wrap to a huge last page.
  if (p.page_count == 0) return;
  const std::size_t last = p.page_count - 1;
  bool forward = true;
  switch (action) {
    case PedalAction::NextPage:
    case PedalAction::PreviousPage: {
      forward = action == PedalAction::NextPage;
      p.pedal_page.reset();
      // The callback moves `p` itself, so the flash below reads the page only after it has run.
      if (step_page) {
        step_page(p, forward);
        break;
      }
      const std::size_t next = canvas::spread_step(p.current, forward, p.page_count, p.view.mode, p.view.cover);
      if (next != p.current) turn_to(p, next);
      break;
    }
    case PedalAction::FirstPage:
    case PedalAction::LastPage: {
      forward = action == PedalAction::LastPage;
      p.pedal_page.reset();
      const std::size_t target = forward ? last : 0;
      // A pending scroll request is replaced even when the target is already current, as it may
      // lead elsewhere.
      if (p.current != target || p.scroll_request) turn_to(p, target);
      break;
    }
    case PedalAction::NextHalfPage:
    case PedalAction::PreviousHalfPage: {
      forward = action == PedalAction::NextHalfPage;
      if (two_page(p)) {
        const std::size_t from = pedal_page(p);
        // Clamped at both ends; page 0 is tested first because the index is unsigned.
        const std::size_t target = forward ? std::min(from + 1, last) : (from == 0 ? 0 : from - 1);
        p.pedal_page = target;
        // Within the same spread only the remembered page moves and no scroll is requested.
        if (canvas::dwell_page(target, p.view) != canvas::dwell_page(p.current, p.view)) turn_to(p, target);
      } else {
        p.pending_scroll += forward ? 0.5f : -0.5f;
      }
      break;
    }
    case PedalAction::ToggleMetronome:
    // Returns rather than breaks, so these actions set no flash.
    case PedalAction::None: return;
  }
  // Set even when the page stayed put, such as a next-page step on the last page.
  if (visual_feedback) p.flash = PedalFlash{now_ms, pedal_page(p), forward};
}

bool tick_flash(PedalPages& p, std::uint64_t now_ms) {
  if (!p.flash) return false;
  // The times are unsigned, so `now_ms` must not lie before `at_ms`: the difference would wrap and
  // end the flash at once.
  if (now_ms - p.flash->at_ms > kFlashMs) {
    p.flash.reset();
    return false;
  }
  return true;
}

}  // namespace client::canvas::pedal
