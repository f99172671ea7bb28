/*
 * Turns playing and listening state into what the overlays show: texts, colours, corners, timings
 * and bounded settings. The functions work from their arguments alone and keep nothing between
 * calls, so the caller supplies the clock and asks again each time. For the acoustic pill,
 * pill_state picks one state, and the label, tooltip and colour are then looked up from it. The
 * page turn class at the end answers both of its starts with an error.
 */
#include "client/src/ui/chrome/overlays.hpp"

#include <algorithm>
#include <cmath>

namespace client::ui::chrome {

// The order is the priority: an unsupported score hides a pause, and a pause hides a match. A
// confidence equal to the minimum counts as following, and a missing one as listening.
PillState pill_state(const PillInputs& in) {
  if (in.reading_examined_without_notes) return PillState::NotSupported;
  if (in.paused) return PillState::Paused;
  if (in.alignment_confidence && *in.alignment_confidence >= in.min_confidence) return PillState::Following;
  return PillState::Listening;
}

std::string pill_label(PillState s) {
  // Indexed by the state's number, so the words must stay in the order of PillState and cover each
  // of its values.
  static constexpr const char* kWords[] = {"Following", "Listening", "Paused",
                                           "Page turn not supported for this score"};
  return std::string("\U0001F442 ") + kWords[static_cast<int>(s)];
}

std::string_view pill_tooltip(PillState s) {
  switch (s) {
    case PillState::Following: return "Acoustic page turn is following the music. Click to pause.";
    case PillState::Listening: return "Acoustic page turn is listening for the page's last lines. Click to pause.";
    case PillState::Paused: return "Acoustic page turn is paused. Click to resume.";
    case PillState::NotSupported: break;
  }
  return "Acoustic page turn cannot follow this score: it needs printed notation the app can read, and this document "
         "has none (a scan, or no music). The microphone stays off.";
}

Color32 pill_color(PillState s, Color32 green, Color32 muted, Color32 red) {
  switch (s) {
    case PillState::Following: return green;
    case PillState::Listening: return theme::lerp_opaque(green, muted, 0.5);
    case PillState::Paused: return muted;
    case PillState::NotSupported: break;
  }
  return red;
}

Vec2 pill_corner(Rect fa, Rect screen, bool fullscreen, bool hands_free) {
  // Leaves a 34-point step for the hands-free pill above. count_in_corner uses the same step, so
  // change them together.
  const float off = hands_free ? 34.0f : 0.0f;
  if (fullscreen) return {screen.max.x - 16, screen.min.y + 16 + off};
  return {fa.max.x - 12, fa.min.y + 12 + off};
}

Vec2 count_in_corner(Rect fa, bool hands_free, bool acoustic_shown) {
  // Each pill shown counts as 1, so with both the corner lies 12 + 68 = 80 below the free area's
  // top.
  const int k = int{hands_free} + int{acoustic_shown};
  return {fa.max.x - 12, fa.min.y + 12 + 34.0f * static_cast<float>(k)};
}

// Splits the time since the start into whole beats, which pick the text, and the part of the beat
// gone. With a beat of 0.5 and 0.6 seconds elapsed, 1.2 beats give "2" and a fraction of 0.2.
// Before the start, after the fourth beat or with a beat of 0 or less there is no badge.
std::optional<CountBadge> count_badge(double now, double start, double beat) {
  const double e = now - start;
  if (e < 0 || beat <= 0) return std::nullopt;
  const double k = std::floor(e / beat);
  // Compared while still a double, so a long elapsed time never reaches the cast or the table.
  if (k > 3) return std::nullopt;
  static constexpr const char* kTexts[] = {"3", "2", "1", "Go!"};
  return CountBadge{kTexts[static_cast<int>(k)], static_cast<float>(e / beat - k)};
}

BadgeShape badge_shape(const CountBadge& b) {
  const float t = std::clamp(b.fraction, 0.0f, 1.0f);
  // Starts each beat 14 percent larger and settles along a square: 1.14 at first, 1.035 halfway, 1
  // at the end.
  const float pop = 1 + 0.14f * (1 - t) * (1 - t);
  const bool go = b.text == "Go!";
  return {pop, 64 * pop, go ? 4.0f : 3.0f, (go ? 44.0f : 64.0f) * pop};
}

// A score of 0 bars still gives the range 1 to 1, as std::clamp needs its low bound not above its
// high one. The signed 64-bit input lets a negative bar become 1 instead of wrapping.
uint32_t clamp_start_bar(int64_t bar, uint32_t written) {
  return static_cast<uint32_t>(std::clamp<int64_t>(bar, 1, std::max<int64_t>(written, 1)));
}

// Clamped before it is narrowed: 70000 becomes 240, where a bare cast would give 4464.
uint16_t clamp_count_in_bpm(int64_t bpm) { return static_cast<uint16_t>(std::clamp<int64_t>(bpm, 30, 240)); }

std::string hands_free_pill_label(bool paused) {
  return paused ? "\u25CB \U0001F441 Auto-Scroll: PAUSED" : "\u26AB \U0001F441 Auto-Scroll: ON";
}

std::string_view hands_free_pill_tooltip(bool paused) {
  return paused ? "Resume hands-free page turning (Ctrl+Shift+A)" : "Pause hands-free page turning (Ctrl+Shift+A)";
}

// Full for 0.2 seconds, then a straight fade over 0.3: an age of 0.35 gives 0.5. Past 0.5 there is
// none, and a negative age counts as 0.
std::optional<float> flash_opacity(double age) {
  age = std::max(age, 0.0);
  if (age > 0.5) return std::nullopt;
  if (age <= 0.2) return 1.0f;
  return static_cast<float>(1 - (age - 0.2) / 0.3);
}

// Builds the panel from top to bottom: the note heard or a dash, the recent ones, then the
// verdict. Without a reading the idle text stands alone. Chord notes appear only under a heard
// note, and the recent line is left out when empty.
std::vector<PanelLine> sound_check_lines(const std::optional<SoundCheckReading>& r) {
  using Ink = PanelLine::Ink;
  if (!r) return {{std::string(kSoundCheckIdle), 12, Ink::Muted}};
  std::vector<PanelLine> out;
  if (r->heard_big) {
    out.push_back({*r->heard_big, 28, Ink::Green});
    if (r->chord_notes) out.push_back({*r->chord_notes, 13, Ink::Secondary});
  } else {
    out.push_back({"\u2014", 28, Ink::Muted});
  }
  if (!r->recent_short.empty()) {
    std::string joined;
    for (std::size_t i = 0; i < r->recent_short.size(); ++i) joined += (i ? "  " : "") + r->recent_short[i];
    out.push_back({joined, 12, Ink::Muted});
  }
  // Kinds other than Good and Problem fall to the muted ink.
  const Ink verdict = r->verdict_kind == VerdictKind::Good      ? Ink::Green
                      : r->verdict_kind == VerdictKind::Problem ? Ink::Red
                                                                : Ink::Muted;
  out.push_back({r->verdict, 12, verdict});
  return out;
}

std::string_view hands_free_toggle_label(bool paused) {
  return paused ? "\U0001F441 PAUSED" : "\U0001F441 ON";
}

base::Result<void> UnavailablePageTurn::start_count_in() {
  return base::err("The count-in is not available in this build.");
}

base::Result<void> UnavailablePageTurn::start_sound_check() {
  return base::err("The sound check is not available in this build.");
}

}  // namespace client::ui::chrome
