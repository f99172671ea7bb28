/*
 * Turns marks added by others into short-lived visual cues: an edge glow, beacons on the page and
 * a toast. Wire data passes through from_wire, which bounds it, and ingest then updates the
 * vignette, beacon list and toast held in ArrivalFlashState. The drawing side asks for levels and
 * beacons at a given time, and jump trades the toast for a beacon. Each query tests the ages
 * itself, so prune only frees what has expired and may run late. The caller passes in the time, so
 * the results depend on nothing but the state and that value.
 */
#include "client/src/sync/markup_flash.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace client::sync::markup_flash {

namespace {

// All in milliseconds. kBeaconLife equals the 100 ms rise plus 1100 ms fade written out in
// active_beacons, so they have to change together.
constexpr uint64_t kRise = 120, kPulse = 200, kFade = 480, kBeaconLife = 1200, kToastLife = 3500;
constexpr std::size_t kMaxBeacons = 8;

// Unsigned subtraction would wrap to a huge age when the clock value lies before the stored one,
// expiring things at once; here such an age is 0.
uint64_t since(uint64_t now, uint64_t then) { return now > then ? now - then : 0; }

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Shimmer of 5% around full level, with t counted from the glow's start. At t = 170, x is 50, a
// quarter period, which gives the crest of 1.05.
float pulse_at(uint64_t t) {
  const double x = static_cast<double>(t > kRise ? t - kRise : 0);
  return static_cast<float>(1.0 + 0.05 * std::sin(2.0 * M_PI * x / static_cast<double>(kPulse)));
}

// Decodes one UTF-8 sequence at s[i]; gives the code point and its length (1 for a stray byte).
std::pair<char32_t, std::size_t> next_char(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The leading bits give the length: 110 means two bytes, 1110 three, 11110 four. For C3 A9 the
  // result is (0x03 << 6) | 0x29 = 0xE9.
  std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
  // A sequence cut off by the end of the text is read as one byte, so the loop below stays inside
  // s.
  if (i + n > s.size()) n = 1;
  char32_t c = n == 1 ? b : n == 2 ? (b & 0x1f) : n == 3 ? (b & 0x0f) : (b & 0x07);
  for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
  return {c, n};
}

void push_beacon(std::vector<Beacon>& beacons, Beacon b) {
  beacons.push_back(b);
  if (beacons.size() > kMaxBeacons) beacons.erase(beacons.begin(), beacons.end() - kMaxBeacons);
}

}  // namespace

std::string sanitize_kind(std::string_view kind) {
  std::string out;
  std::size_t kept = 0;
  bool blank = true;
  // The limit counts code points kept, not bytes, and dropped control characters do not use it up.
  for (std::size_t i = 0; i < kind.size() && kept < 40;) {
    auto [c, n] = next_char(kind, i);
    const bool control = c < 0x20 || (c >= 0x7f && c <= 0x9f);
    if (!control) {
      out.append(kind.substr(i, n));
      ++kept;
      if (!(c == ' ' || (c >= 0x09 && c <= 0x0d) || c == 0x85 || c == 0xa0 || c == 0x1680 ||
            (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000))
        blank = false;
    }
    i += n;
  }
  return blank ? "Mark" : out;
}

std::optional<MarkupArrivalEvent> MarkupArrivalEvent::from_wire(std::string user, uint16_t page_index,
                                                                std::string_view kind, float x, float y) {
  // Tested before clamping because a NaN would pass through clamp unchanged.
  if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  return MarkupArrivalEvent{std::move(user), sanitize_kind(kind), Point{clamp01(x), clamp01(y)}, page_index};
}

std::string ArrivalToast::message() const {
  return fmt::format("{} added {} on Page {}", event.user, event.kind, static_cast<unsigned>(event.page_index) + 1);
}

// Off ignores the event altogether. The glow belongs to the vibrant style alone, while the beacon
// or toast follows from visibility in any other style.
void ArrivalFlashState::ingest(const MarkupArrivalEvent& event, bool visible, model::MarkupArrivalFlashStyle style,
                               uint64_t now) {
  if (style == model::MarkupArrivalFlashStyle::off) return;
  if (style == model::MarkupArrivalFlashStyle::vibrant) {
    if (!vignette) {
      vignette = Vignette{now, now + kRise + kPulse, 0};
    } else if (now < vignette->hold_until) {
      // An event during the glow lengthens the pulse without restarting the rise. With a start at
      // 0 and a hold until 320, an event at 250 moves the end to 450, and one at 50 leaves it at
      // 320.
      vignette->hold_until = std::max(vignette->hold_until, now + kPulse);
    } else {
      // The rise starts from the level the fade has reached, which may still be over 1 just
      // after a pulse that ended on the shimmer's crest.
      const float level = now >= vignette->hold_until + kFade ? 0.0f : vignette_level(now);
      vignette = Vignette{now, now + kRise + kPulse, level};
    }
  }
  if (visible) {
    push_beacon(beacons, Beacon{event.pos, now, event.page_index});
  } else {
    uint64_t shown = now;
    // Events within 300 ms of the toast's start replace its text but keep its start time, so a
    // burst does not keep prolonging it. With events at 0, 200 and 400, the third starts a new
    // period.
    if (toast && since(now, toast->shown_at) < 300) shown = toast->shown_at;
    toast = ArrivalToast{event, shown};
  }
}

float ArrivalFlashState::vignette_level(uint64_t now) const {
  if (!vignette) return 0;
  const Vignette& v = *vignette;
  if (now <= v.start) return v.base;
  const uint64_t t = now - v.start;
  if (t < kRise) {
    // Cubic ease-out from base to 1: halfway through the rise, c is 0.5 and 87.5% of the distance
    // is covered.
    const float c = 1.0f - static_cast<float>(t) / kRise;
    return v.base + (1.0f - v.base) * (1.0f - c * c * c);
  }
  if (now < v.hold_until) return pulse_at(t);
  if (now - v.hold_until >= kFade) return 0;
  // The fade starts from the level at which the pulse stopped, so there is no jump. If the hold
  // ends 370 ms after the start, that level is 1.05; halfway through the fade a quarter of it is
  // left.
  const float p = pulse_at(since(v.hold_until, v.start));
  const float f = 1.0f - static_cast<float>(now - v.hold_until) / kFade;
  return f * f * p;
}

void ArrivalFlashState::prune(uint64_t now) {
  if (vignette && now >= vignette->hold_until + kFade) vignette.reset();
  std::erase_if(beacons, [&](const Beacon& b) { return since(now, b.born) >= kBeaconLife; });
  if (toast && since(now, toast->shown_at) >= kToastLife) toast.reset();
}

std::optional<ArrivalToast> ArrivalFlashState::current_toast(uint64_t now) const {
  if (toast && since(now, toast->shown_at) < kToastLife) return toast;
  return std::nullopt;
}

std::optional<MarkupArrivalEvent> ArrivalFlashState::jump(uint64_t now) {
  // Goes by age rather than presence, so an expired toast that has not been pruned yet cannot be
  // clicked.
  if (!current_toast(now)) return std::nullopt;
  MarkupArrivalEvent e = toast->event;
  toast.reset();
  push_beacon(beacons, Beacon{e.pos, now, e.page_index});
  return e;
}

std::vector<ActiveBeacon> ArrivalFlashState::active_beacons(uint64_t now) const {
  std::vector<ActiveBeacon> out;
  for (const Beacon& b : beacons) {
    // A beacon born after now is left out here, whereas since would give it age 0 and is_idle
    // still counts it as alive.
    if (b.born > now) continue;
    const uint64_t a = now - b.born;
    if (a >= kBeaconLife) continue;
    const float af = static_cast<float>(a);
    const float c = 1.0f - af / kBeaconLife;
    const float e = 1.0f - c * c * c;
    // The core's alpha climbs to 0.7 in 100 ms, then falls with the square of fade. At age 600 the
    // core has radius 33.5 and alpha about 0.21, and the ring radius 50.25 and alpha 0.4.
    const float fade = 1.0f - (af - 100.0f) / 1100.0f;
    out.push_back(ActiveBeacon{16 + 20 * e, a <= 100 ? 0.7f * af / 100.0f : 0.7f * fade * fade, 24 + 30 * e, 0.8f * c,
                               b.pos, b.page_index});
  }
  return out;
}

// Uses the same limits as prune, so true means that pruning at this time would leave nothing
// behind.
bool ArrivalFlashState::is_idle(uint64_t now) const {
  if (vignette && now < vignette->hold_until + kFade) return false;
  for (const Beacon& b : beacons)
    if (since(now, b.born) < kBeaconLife) return false;
  if (toast && since(now, toast->shown_at) < kToastLife) return false;
  return true;
}

void ArrivalFlashState::clear() {
  vignette.reset();
  beacons.clear();
  toast.reset();
}

namespace presenter_flash {
std::optional<std::pair<Point, float>> sanitize(float x, float y, float radius) {
  if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  // A zero, negative or non-finite radius gets the default instead of rejecting the flash; only a
  // bad position does that.
  const float r = std::isfinite(radius) && radius > 0 ? std::min(radius, 113.386f) : 28.3465f;
  return std::pair<Point, float>{Point{clamp01(x), clamp01(y)}, r};
}
}  // namespace presenter_flash

}  // namespace client::sync::markup_flash
