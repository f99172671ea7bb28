/*
 * Tapes are stored in page-normalised coordinates, while drag thresholds and hit margins are
 * measured after scaling by sx and sy. Paint order and hit testing share one ordering, so the tape
 * on top is the one that is hit. For live states, a changed sequence number starts a timer in the
 * tracker; its flash and unveil answers have the form that `cover` takes, and the resulting
 * opacity and progress fit the last two arguments of `layout_unveiling`.
 */
#include "shared/src/masking_tape/masking_tape.hpp"
#include "base/src/whole_numbers.hpp"

#include <algorithm>
#include <cmath>

namespace shared::masking_tape {

namespace {

// Infinity becomes 0 as well, not 1; the test is needed because clamping alone would let NaN
// through.
float clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
bool legal_flash(std::uint32_t ms) { return ms == 1000 || ms == 2000 || ms == 3000; }
std::array<std::uint8_t, 4> rgba(Rgb c, std::uint8_t a) { return {c[0], c[1], c[2], a}; }
bool later(const MaskingTapeData& a, const MaskingTapeData& b) {
  // true when a sorts after b by (created_at, id)
  return a.created_at != b.created_at ? a.created_at > b.created_at : a.id > b.id;
}
// The point must already be scaled; only the rectangle is scaled here, so the margin of 4 is the
// same at any page size.
bool inside_grown(std::array<float, 4> r, Vec2 p, float sx, float sy) {
  return p[0] >= r[0] * sx - 4 && p[0] <= r[2] * sx + 4 && p[1] >= r[1] * sy - 4 && p[1] <= r[3] * sy + 4;
}

}  // namespace

const TapeColors& colors(TapeStyle style) {
  static const std::array<TapeColors, 3> kLooks = {{
      {{245, 238, 220}, {232, 221, 194}, {212, 199, 168}},
      {{74, 74, 77}, {58, 58, 61}, {46, 46, 48}},
      {{255, 255, 255}, {236, 236, 236}, {200, 200, 200}},
  }};
  // The table is indexed by the enum's value, so its rows must stay in the order Ivory, Graphite,
  // White, and a new style needs a row.
  return kLooks[static_cast<std::size_t>(style)];
}

MaskingTapeData MaskingTapeData::sanitized() const {
  MaskingTapeData out = *this;
  out.start = {clamp01(start[0]), clamp01(start[1])};
  out.end = {clamp01(end[0]), clamp01(end[1])};
  // The flash length is optional, so an illegal one becomes absent, not 0.
  if (out.flash_ms && !legal_flash(*out.flash_ms)) out.flash_ms.reset();
  return out;
}

std::array<float, 4> MaskingTapeData::rect() const {
  return {std::min(start[0], end[0]), std::min(start[1], end[1]), std::max(start[0], end[0]),
          std::max(start[1], end[1])};
}

std::array<float, 4> placement(MaskShape shape, Vec2 p0, Vec2 p1, float sx, float sy) {
  p0 = {clamp01(p0[0]), clamp01(p0[1])};
  p1 = {clamp01(p1[0]), clamp01(p1[1])};
  // A scale below 1 or NaN becomes 1, which keeps the divisions below away from zero. NaN needs
  // its own test, since std::max would return it here.
  const float sxp = std::isnan(sx) ? 1.0f : std::max(sx, 1.0f);
  const float syp = std::isnan(sy) ? 1.0f : std::max(sy, 1.0f);
  const float dx = std::fabs(p1[0] - p0[0]) * sxp, dy = std::fabs(p1[1] - p0[1]) * syp;
  float left, top, right, bottom;
  if (shape == MaskShape::Box) {
    // A box drag under 10 units both ways counts as a tap and gets a default size: a fifth of the
    // page wide and 48 units high, starting at p0.
    if (dx < 10 && dy < 10) {
      left = p0[0];
      right = p0[0] + 0.2f;
      top = p0[1];
      bottom = p0[1] + 48 / syp;
    } else {
      left = std::min(p0[0], p1[0]);
      // A side thinner than 8 units is widened to the right or downwards. At sx = 500, a drag 4
      // wide and 100 high becomes 8 / 500 = 0.016 wide.
      right = left + std::max(dx, 8.0f) / sxp;
      top = std::min(p0[1], p1[1]);
      bottom = top + std::max(dy, 8.0f) / syp;
    }
  } else {
    // A strip ignores the vertical part of the drag: it is 14 units high, centred on p0.
    top = p0[1] - 7 / syp;
    bottom = p0[1] + 7 / syp;
    if (dx < 10) {
      left = p0[0];
      right = p0[0] + 0.2f;
    } else {
      left = std::min(p0[0], p1[0]);
      right = std::max(p0[0], p1[0]);
    }
  }
  // The size is limited to the page first, then the rectangle is shifted inside, not cut: a tap at
  // x = 0.9 gives width 0.2 and left 0.8. Only top needs a lower bound too, because a strip near
  // the upper edge starts above 0.
  const float w = std::min(right - left, 1.0f), h = std::min(bottom - top, 1.0f);
  left = std::min(left, 1 - w);
  top = std::clamp(top, 0.0f, 1 - h);
  return {left, top, left + w, top + h};
}

void paint_order(std::vector<MaskingTapeData>& tapes) {
  // This must stay the same order as `later`, or a tap would pick a tape other than the one
  // painted last.
  std::stable_sort(tapes.begin(), tapes.end(), [](const MaskingTapeData& a, const MaskingTapeData& b) {
    return a.created_at != b.created_at ? a.created_at < b.created_at : a.id < b.id;
  });
}

// The list need not be sorted. The result points into the vector, so it is valid only until the
// vector changes; it is null when nothing is hit.
const MaskingTapeData* topmost_hit(const std::vector<MaskingTapeData>& tapes, Vec2 pointer, float sx, float sy) {
  const Vec2 p = {pointer[0] * sx, pointer[1] * sy};
  const MaskingTapeData* best = nullptr;
  // On a full tie the later element wins, as the stable sort would also paint it last.
  for (const auto& t : tapes)
    if (inside_grown(t.rect(), p, sx, sy) && (!best || !later(*best, t))) best = &t;
  return best;
}

std::optional<MaskPart> hit_part(const MaskingTapeData& t, Vec2 pointer, float sx, float sy, float r) {
  const Vec2 p = {pointer[0] * sx, pointer[1] * sy};
  // The handles come before the body, since they usually lie over it, and start wins where both
  // are in reach. The distance is in scaled units.
  if (std::hypot(t.start[0] * sx - p[0], t.start[1] * sy - p[1]) < r) return MaskPart::Start;
  if (std::hypot(t.end[0] * sx - p[0], t.end[1] * sy - p[1]) < r) return MaskPart::End;
  if (inside_grown(t.rect(), p, sx, sy)) return MaskPart::Body;
  return std::nullopt;
}

std::vector<TapePrimitive> layout_unveiling(TapeStyle look, std::array<float, 4> rect, bool selected, float a,
                                            float u) {
  const TapeColors& c = colors(look);
  const float x0 = rect[0], y0 = rect[1], w = std::max(rect[2], 0.0f), h = std::max(rect[3], 0.0f);
  u = std::isfinite(u) ? std::clamp(u, 0.0f, 1.0f) : 0.0f;
  // A finished unveiling drops the tape's own paint whatever the opacity. Otherwise an opacity
  // that is not finite counts as 1, which keeps the music covered.
  if (u >= 1)
    a = 0;
  else
    a = std::isfinite(a) ? std::clamp(a, 0.0f, 1.0f) : 1.0f;
  const std::uint8_t alpha = base::nearest_byte(a, 255);
  // The right edge stays put while the left one moves: w = 100 and u = 0.25 start the tape at x0 +
  // 25 with width 75.
  const float cx = x0 + u * w, rw = (1 - u) * w;
  const float r = std::min({rw / 2, 2.0f, h / 2});
  std::vector<TapePrimitive> out;
  if (a > 0) {
    const std::uint8_t shadow_alpha = base::nearest_byte(a, 56);
    // The list runs from bottom to top: shadow, body, caps, corner square, outline. Reordering it
    // would hide parts under the body.
    out.push_back({{cx, y0 + 1, rw, h}, r, 0, rgba(kShadow, shadow_alpha), PrimitiveKind::Fill});
    out.push_back({{cx, y0, rw, h}, r, 0, rgba(c.body, alpha), PrimitiveKind::Fill});
    // The cap may not exceed what is left of the tape, which matters near the end of an unveiling.
    const float e = std::min({w / 4, 5.0f, rw});
    const float er = std::min(r, e / 2);
    // The left cap goes as soon as the unveiling starts, because that end is withdrawn first.
    if (u == 0) out.push_back({{cx, y0, e, h}, er, 0, rgba(c.caps, alpha), PrimitiveKind::Fill});
    out.push_back({{cx + rw - e, y0, e, h}, er, 0, rgba(c.caps, alpha), PrimitiveKind::Fill});
    if (u == 0 && selected && a >= 1) {
      const float m = std::min({rw / 2, 6.0f, h / 2});
      out.push_back({{cx + rw - m, y0, m, m}, 0, 0, rgba(c.edge, 255), PrimitiveKind::Fill});
    }
    out.push_back({{cx, y0, rw, h}, r, 0.75f, rgba(c.edge, alpha), PrimitiveKind::Outline});
  }
  // Any fading or withdrawal adds a dashed outline around the full rectangle at full alpha, so an
  // open tape can still be found.
  if (u > 0 || a < 1)
    out.push_back(
        {{x0, y0, w, h}, std::min({w / 2, 2.0f, h / 2}), 0.75f, rgba(c.edge, 255), PrimitiveKind::DashedOutline});
  return out;
}

std::vector<TapePrimitive> layout(TapeStyle look, std::array<float, 4> rect, bool selected, float opacity) {
  return layout_unveiling(look, rect, selected, opacity, 0);
}

float opacity(MaskState s) {
  switch (s) {
    case MaskState::Down: return 1.0f;
    case MaskState::Lifted: return 0.25f;
    case MaskState::Open: return 0.0f;
  }
  return 1.0f;
}

std::uint32_t clamp_flash_ms(std::uint32_t ms) { return legal_flash(ms) ? ms : 0; }

std::string flash_label(std::uint32_t ms) {
  return legal_flash(ms) ? std::to_string(ms / 1000) + "s" : std::string("Off");
}

MaskStateData MaskStateData::sanitized() const {
  MaskStateData out = *this;
  // The unveil length is not a legal flash, so clamping would erase it and the timed unveiling
  // with it. In any state but Open it is cleared.
  if (state == MaskState::Open && flash_ms == kUnveilMs) return out;
  out.flash_ms = clamp_flash_ms(flash_ms);
  return out;
}

MaskStateData MaskStateData::flashed(std::uint32_t length) const {
  if (!legal_flash(length)) return *this;
  // The sequence number may wrap to 0; observers test only whether it differs, so that still
  // counts as new.
  return MaskStateData{MaskState::Down, flash_seq + 1u, length};
}

bool FlashTracker::start(const std::string& id, const MaskStateData& s, std::uint64_t now) {
  // Recording the number here keeps a later `observe` of the same state from restarting the timer.
  seen_[id] = s.flash_seq;
  std::uint32_t length = 0;
  if (s.state == MaskState::Open && s.flash_ms == kUnveilMs)
    length = kUnveilMs;
  else if (legal_flash(s.flash_ms))
    length = s.flash_ms;
  // A state without a timed length also stops whatever timer was still running for this tape.
  if (length == 0) {
    running_.erase(id);
    return false;
  }
  running_[id] = Running{now, length};
  return true;
}

bool FlashTracker::observe(const std::string& id, const MaskStateData& s, std::uint64_t now) {
  auto it = seen_.find(id);
  // The first sight of a tape only records its number, so a participant who meets an old flash
  // does not replay it.
  if (it == seen_.end()) {
    seen_[id] = s.flash_seq;
    return false;
  }
  if (it->second == s.flash_seq) return false;
  return start(id, s, now);
}

std::optional<std::pair<std::uint64_t, std::uint32_t>> FlashTracker::flash(const std::string& id,
                                                                           std::uint64_t now) const {
  auto it = running_.find(id);
  // Unveilings live in the same map and are reported by `unveil` instead.
  if (it == running_.end() || it->second.length == kUnveilMs) return std::nullopt;
  const std::uint64_t t = now > it->second.started ? now - it->second.started : 0;
  // A 1000 ms flash is reported up to 1249 ms and gone at 1250, which leaves `cover` time to fade
  // the tape back.
  if (t >= std::uint64_t{it->second.length} + kFadeMs) return std::nullopt;
  return std::make_pair(t, it->second.length);
}

std::pair<bool, std::uint64_t> FlashTracker::unveil(const std::string& id, std::uint64_t now) const {
  auto it = running_.find(id);
  if (it == running_.end()) return {false, 0};
  const std::uint64_t t = now > it->second.started ? now - it->second.started : 0;
  // The elapsed time is filled in even for a plain flash, so it means an unveiling only when the
  // first value is true.
  return {it->second.length == kUnveilMs && t < kUnveilMs, t};
}

void FlashTracker::forget(const std::string& id) {
  seen_.erase(id);
  running_.erase(id);
}

// Asking also removes finished timers, which is why the method is not const; the other queries
// merely ignore them.
bool FlashTracker::is_animating(std::uint64_t now) {
  for (auto it = running_.begin(); it != running_.end();) {
    const std::uint64_t t = now > it->second.started ? now - it->second.started : 0;
    const std::uint64_t end = it->second.length == kUnveilMs ? kUnveilMs : std::uint64_t{it->second.length} + kFadeMs;
    if (t >= end)
      it = running_.erase(it);
    else
      ++it;
  }
  return !running_.empty();
}

Cover cover(const MaskStateData& s, std::optional<std::pair<std::uint64_t, std::uint32_t>> flash,
            std::pair<bool, std::uint64_t> unveil) {
  // A running unveiling paints the tape fully opaque although Open rests at 0: at 7500 ms the
  // progress is 0.25.
  if (s.state == MaskState::Open && unveil.first && unveil.second < kUnveilMs)
    return {1.0f, std::min(static_cast<float>(unveil.second) / static_cast<float>(kUnveilMs), 1.0f)};
  const float base = opacity(s.state);
  if (flash) {
    const auto [t, l] = *flash;
    if (t < l) return {0.0f, 0.0f};
    // The fade returns to the state's own opacity, not to 1. For a 1000 ms flash at 1125 ms, Down
    // gives 125 / 250 = 0.5 and Lifted 0.125.
    if (t < std::uint64_t{l} + kFadeMs) return {base * static_cast<float>(t - l) / static_cast<float>(kFadeMs), 0.0f};
  }
  return {base, 0.0f};
}

TapAction tap_action(std::optional<std::uint32_t> flash_ms, std::uint8_t standing) {
  // A standing of 2 yields Nothing even when the tape has a legal flash length.
  if (flash_ms && legal_flash(*flash_ms) && standing != 2) return tap_actions::Flash{*flash_ms};
  return tap_actions::Nothing{};
}

float HoldToPeek::progress(std::uint64_t now) const {
  if (!pressed_at) return 0.0f;
  const std::uint64_t d = now > *pressed_at ? now - *pressed_at : 0;
  // Progress stays at 1 after 5 s and `fired` is not touched here, so a caller acting once per
  // hold must set it.
  return std::min(static_cast<float>(d) / 5000.0f, 1.0f);
}

}  // namespace shared::masking_tape
