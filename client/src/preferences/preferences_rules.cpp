// The pure rules the preferences window's pages draw from: the tabs' labels, the keyboard help,
// the meters' texts and marks, the scroll slider's steps and the printed fingerings' switches.
#include "client/src/preferences/preferences_rules.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "shared/src/metronome/metronome.hpp"
#include "base/src/whole_numbers.hpp"

namespace client::preferences {

namespace gs = shared::gesture;

// The switch has no default; a value outside the enum, such as one cast from a stored byte, gets
// an empty label.
std::string_view tab_label(PreferencesPage page) {
  switch (page) {
    case PreferencesPage::General: return "General";
    case PreferencesPage::Display: return "Display & Board";
    case PreferencesPage::AutoPageTurn: return "Auto Page Turn";
    case PreferencesPage::Tools: return "Tools & Markups";
    case PreferencesPage::Pedal: return "Page Turner Pedal";
    case PreferencesPage::Metronome: return "Metronome";
    case PreferencesPage::Account: return "Account & Rooms";
  }
  return "";
}

// Only the key names are owned strings that can vary; the descriptions are views of literals and
// stay valid for as long as the program runs.
std::array<KeyRow, 6> keyboard_rows(std::string preferences_keys, std::string pause_keys) {
  return {{{std::move(preferences_keys), "Open Preferences"},
           {std::move(pause_keys), "Pause or resume hands-free page turning"},
           {"Page Up / Page Down", "Turn the page (a page-turner pedal sends these too)"},
           {"Left / Right", "Turn the page back or forward"},
           {"Up / Down", "Scroll a little; hold to glide"},
           {"F11", "Fullscreen"}}};
}

std::string meter_text(float level, float mark) {
  // A reading that isn't finite prints as 0, the same place the meter's bar gives it. A level of
  // 1.2 prints 120 although the bar stops at full.
  auto pct = [](float v) { return std::isfinite(v) ? base::nearest_whole(v, 100) : 0L; };
  return fmt::format("{}% \u00b7 fires at {}%", pct(level), pct(mark));
}

namespace {
// A share of the window clamped to 5..100 % and rounded to a whole 5 %.
float snapped_share(float share) { return static_cast<float>(base::nearest_whole(std::clamp(share, 0.05f, 1.0f), 20)) / 20.0f; }
}  // namespace

// NaN is caught first because the clamp would pass it on to the rounding. Otherwise 0.33 becomes
// 6.6 twentieths, rounds to 7 and gives 35. The last rounding absorbs the float error of a share
// such as 0.35.
int scroll_slider_percent(float share) {
  if (std::isnan(share)) return 30;
  return static_cast<int>(std::lround(snapped_share(share) * 100.0f));
}

// Snaps as the reading side does, so a stored share shows again as the same position: 43 stores
// 0.45, and 0 stores 0.05.
float scroll_share_from_slider(int percent) { return snapped_share(static_cast<float>(percent) / 100.0f); }

// The mark falls as the sensitivity rises, so a smaller reading reaches it. An index past the
// table uses the last entry.
float eyes_closed_mark(gs::GestureSensitivity s) {
  constexpr float kMarks[] = {0.65f, 0.50f, 0.35f, 0.22f, 0.15f};
  return kMarks[std::min<std::size_t>(static_cast<std::size_t>(s), 4)];
}

float lip_mark(gs::GestureSensitivity s) {
  constexpr float kMarks[] = {0.55f, 0.40f, 0.25f, 0.12f, 0.05f};
  return kMarks[std::min<std::size_t>(static_cast<std::size_t>(s), 4)];
}

std::string_view action_label(gs::NavAction a) {
  switch (a) {
    case gs::NavAction::PageDown: return "Page Down";
    case gs::NavAction::PageUp: return "Page Up";
    case gs::NavAction::ScrollDown: return "Scroll Down %";
    case gs::NavAction::ScrollUp: return "Scroll Up %";
    case gs::NavAction::Disabled: return "Disabled";
  }
  return "";
}

// Limits the index as the two mark tables do, so an out-of-range value is labelled Maximum and
// also gets Maximum's marks.
std::string_view sensitivity_label(gs::GestureSensitivity s) {
  constexpr std::string_view kLabels[] = {"Low", "Medium", "High", "Ultra High", "Maximum"};
  return kLabels[std::min<std::size_t>(static_cast<std::size_t>(s), 4)];
}

// A NaN peak has to be replaced explicitly, since no reading compares greater than it and it would
// stay for good. The peak never falls here; starting again is up to the caller.
void raise_peak(float& peak, float reading) {
  if (std::isnan(reading)) return;
  if (std::isnan(peak) || reading > peak) peak = reading;
}

std::string head_reading_text(float tilt, shared::metronome::HeadSensitivity s, bool invert) {
  const shared::metronome::HeadParams params = shared::metronome::head_params(s);
  // Done before the meter and the rounding, neither of which should see NaN or infinity; such a
  // tilt reads as "At rest".
  if (!std::isfinite(tilt)) tilt = 0;
  const shared::head_tempo::HeadMeter m = shared::head_tempo::head_meter(params, tilt);
  // The size is rounded before the direction is chosen, so -0.4 reads "At rest" and -0.6 reads
  // "Lowered 1°".
  const long whole = std::lround(std::fabs(tilt));
  std::string text = whole == 0 ? std::string("At rest") : fmt::format("{} {}\u00b0", tilt > 0 ? "Raised" : "Lowered", whole);
  // Zone 2 adds no tempo word. Zone 0 counts as raised and means faster, and `invert` swaps the
  // two: zone 0 with `invert` set gives "slower".
  if (m.zone != 2) {
    const bool raised = m.zone == 0;
    text += (raised != invert) ? " \u00b7 faster" : " \u00b7 slower";
  }
  return text + fmt::format(" \u00b7 a step at {}\u00b0", static_cast<long>(std::lround(params.tilt_deg)));
}

// The signs are printed as they come, so `down` is expected as a positive size: 3, not -3.
std::string head_highest_text(float up, float down) {
  auto whole = [](float v) { return std::isfinite(v) ? static_cast<long>(std::lround(v)) : 0L; };
  return fmt::format("Highest {}\u00b0 up, {}\u00b0 down", whole(up), whole(down));
}

std::array<bool, 3> fingering_flags(std::uint8_t stored) {
  // Larger values are refused whole instead of masked, so 9 turns everything off and isn't read as
  // 1.
  if (stored >= 8) return {false, false, false};
  return {(stored & 1) != 0, (stored & 2) != 0, (stored & 4) != 0};
}

// The inverse of fingering_flags for 0 to 7: first and third on give 1 + 4 = 5, which reads back
// as the same switches.
std::uint8_t fingering_value(const std::array<bool, 3>& f) {
  return static_cast<std::uint8_t>((f[0] ? 1 : 0) + (f[1] ? 2 : 0) + (f[2] ? 4 : 0));
}

}  // namespace client::preferences
