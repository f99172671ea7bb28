/*
 * Decides, frame by frame, what the pointer, the clock and Escape mean for the dials and the
 * palette over the page; it draws nothing and hands back outcomes. The tool dial and the stamp
 * ring share one rule that turns a direction into a slot. What must last between frames, such as a
 * press still held since opening, is kept in the steppers' own members or passed in by the caller.
 */
#include "client/src/canvas/overlays/dials.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "client/src/canvas/painter/dials.hpp"
#include "client/src/barre_label/barre_label.hpp"
#include "client/src/tools/tool_cursor.hpp"

namespace client::canvas::overlays::dials {

namespace {
float length(Vec2 v) { return std::hypot(v.x, v.y); }
}  // namespace

std::optional<std::size_t> tool_dial_slot(Vec2 p, Vec2 c, std::size_t n) {
  if (n == 0) return std::nullopt;
  const Vec2 d = p - c;
  if (length(d) < kDialCentre) return std::nullopt;
  const double two_pi = 2 * std::numbers::pi;
  // With y growing downwards, the quarter turn puts zero at the top and the half sector centres
  // slot 0 there; slots then run clockwise. For n = 4, a pointer straight right gives 0 + 90 + 45
  // = 135 degrees, and 135 / 90 floors to slot 1.
  double a = std::fmod(std::atan2(double(d.y), double(d.x)) + std::numbers::pi / 2 + std::numbers::pi / double(n), two_pi);
  if (a < 0) a += two_pi;
  const auto slot = static_cast<std::size_t>(std::floor(a / (two_pi / double(n))));
  return std::min(slot, n - 1);
}

HoldToOpen::Step HoldToOpen::step(const Frame& f) {
  if (f.pressed_now) {
    largest_ = 0;
    press_at_ = f.press_at;
    done_ = false;
  }
  if (!f.held || done_) return Step::Idle;
  largest_ = std::max(largest_, length(f.pointer - f.press_point));
  // The largest distance counts, so coming back to the press point does not revive a hold that
  // strayed.
  if (largest_ > kHoldWobble) {
    done_ = true;
    return Step::Idle;
  }
  if (f.now >= f.press_at + kHoldMs) {
    // The hold stays pending off the page and opens once the pointer is back on it.
    if (!f.pointer_on_page) return Step::Waiting;
    done_ = true;
    return Step::Open;
  }
  return Step::Waiting;
}

ToolDial::Answer ToolDial::step(const DialFrame& f, std::size_t tools) {
  const std::optional<std::size_t> slot = tool_dial_slot(f.pointer, f.centre, tools);
  if (held) {
    if (f.any_down) return {};
    // Letting go picks by direction at any distance; only click mode below limits the reach. A
    // release in the centre keeps the dial open for a click.
    if (slot) return {Outcome::Pick, *slot};
    held = false;
    click_mode = true;
    return {};
  }
  if (!f.clicked) return {};
  if (slot && length(f.pointer - f.centre) <= kDialReach) return {Outcome::Pick, *slot};
  return {Outcome::Close, 0};
}

std::size_t ring_slots(RingTool tool) {
  switch (tool) {
    case RingTool::RightHand: return 5;
    case RingTool::LeftHand: return 6;
    case RingTool::String: return 7;
    case RingTool::Other: break;
  }
  return 0;
}

StampRing::Answer StampRing::step(const DialFrame& f, RingTool tool) {
  if (!released) {
    // This frame answers nothing, so the release of the opening press cannot place a stamp.
    if (!f.any_down) released = true;
    return {};
  }
  if (!f.clicked) return {};
  const std::optional<std::size_t> slot = tool_dial_slot(f.pointer, f.centre, ring_slots(tool));
  if (slot && length(f.pointer - f.centre) <= kDialReach) return {Outcome::Place, *slot};
  return {Outcome::Finish, 0};
}

Preview shape_preview(Vec2 press, std::optional<Vec2> pointer, bool barre) {
  if (!pointer) return {press, press};
  Vec2 to{std::clamp(pointer->x, 0.0f, 1.0f), std::clamp(pointer->y, 0.0f, 1.0f)};
  if (barre) to.y = press.y;
  return {press, to};
}

BarreDialAnswer barre_dial_step(bool inside, bool clicked, bool escape, Vec2 delta) {
  if (!clicked && !escape) return {};
  if (!inside || escape) return {BarreDialAnswer::Outcome::Cancel, 0};
  if (length(delta) > kDialReach) return {BarreDialAnswer::Outcome::Cancel, 0};
  const std::optional<std::uint8_t> fret = client::barre_label::fret_from_vector({delta.x, delta.y});
  if (!fret) return {BarreDialAnswer::Outcome::Cancel, 0};
  return {BarreDialAnswer::Outcome::Pick, *fret};
}

PianoGuideDial::Outcome PianoGuideDial::step(const PianoGuideDialFrame& f) {
  if (state == State::Closed) return Outcome::Stay;
  if (f.escape) {
    state = State::Closed;
    return Outcome::Close;
  }
  if (state == State::Waiting && f.pressed) {
    const Vec2 at = f.press.value_or(f.pointer);
    if (length(at - f.centre) <= 84.0f) {
      state = State::Held;
      press = at;
      return Outcome::Stay;
    }
    // A press off the board leaves the dial waiting; one on the board beyond 84 stores the guide
    // unchanged.
    if (!f.press_on_board) return Outcome::Stay;
    state = State::Closed;
    return Outcome::StoreAsIs;
  }
  if (state == State::Held && f.released) {
    state = State::Closed;
    return Outcome::StorePicked;
  }
  return Outcome::Stay;
}

PaletteAnswer palette_step(bool armed, bool held, bool picked, bool escape, bool close_pressed,
                           std::optional<Vec2> click, const Rect& palette) {
  using O = PaletteAnswer::Outcome;
  // Until the opening press is let go, picks and outside clicks are ignored; Escape alone closes.
  if (!armed) return {escape ? O::Close : held ? O::Stay : O::Arm};
  if (picked) return {O::Pick};
  if (escape || close_pressed || (click && !palette.contains(*click))) return {O::Close};
  return {O::Stay};
}

}  // namespace client::canvas::overlays::dials
