#pragma once
// The practice overlays as values: the acoustic page-turn pill and count-in, the hands-free pill,
// flash message and compact toggle, and the sound check panel's lines. The listener, the count-in
// and the sound check belong to the page-turning subsystem; `PageTurnServices` is what these
// overlays need of it, and its stand-in answers "not available" until that subsystem lands.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/shapes.hpp"

namespace client::ui::chrome {

using theme::Color32;
using theme::Rect;
using theme::Vec2;

// ---- acoustic page turn -----------------------------------------------------------------------

enum class PillState : uint8_t { Following = 0, Listening = 1, Paused = 2, NotSupported = 3 };

struct PillInputs {
  bool reading_examined_without_notes = false;
  bool paused = false;
  std::optional<float> alignment_confidence;
  float min_confidence = 0.5f;
};
PillState pill_state(const PillInputs& in);
std::string pill_label(PillState s);
std::string_view pill_tooltip(PillState s);
// The pill's word colour: green, muted, their midpoint, or red.
Color32 pill_color(PillState s, Color32 green, Color32 muted, Color32 red);

// Top-right corner of the pill: in from the free area, or from the screen in full-screen reading.
Vec2 pill_corner(Rect free_area, Rect screen, bool fullscreen, bool hands_free_enabled);
// Top-right corner of the count-in island, below the pills that are shown.
Vec2 count_in_corner(Rect free_area, bool hands_free_enabled, bool acoustic_status_shown);

struct CountBadge {
  std::string text;  // "3", "2", "1", "Go!"
  float fraction = 0;
};
// The badge of this frame while a count-in runs, none before its start or after four beats.
std::optional<CountBadge> count_badge(double now, double start, double beat);
struct BadgeShape {
  float pop, radius, ring_width, text_size;
};
BadgeShape badge_shape(const CountBadge& b);

struct CountInReport {
  enum class Kind : uint8_t { None, Start, Stop, StartBar, Tempo } kind = Kind::None;
  int64_t value = 0;
};
// What a stepper reports, clamped as the application stores it.
uint32_t clamp_start_bar(int64_t bar, uint32_t written_bars);
uint16_t clamp_count_in_bpm(int64_t bpm);
inline int64_t tempo_after_step(int64_t bpm, int step) { return bpm + 2 * step; }

// ---- hands-free -------------------------------------------------------------------------------

// The hands-free chrome is drawn in the same dark colours in every theme.
struct HandsFreeColors {
  Color32 fill, text, green, muted, border, amber;
};
inline constexpr HandsFreeColors kHandsFreeColors{theme::rgb(0x20, 0x1B, 0x17), theme::rgb(0xF2, 0xDD, 0xB8),
                                                  theme::rgb(0xA7, 0xC8, 0x78), theme::rgb(0x96, 0x8E, 0x84),
                                                  theme::rgb(0x5A, 0x4A, 0x38), theme::rgb(0xE8, 0xB6, 0x65)};
// A flash message of the hands-free page turner: its text, whether it is good news, and the input
// time it was set at.
struct HandsFreeFlash {
  std::string text;
  bool positive = true;
  double set_at = 0;
};
inline constexpr std::string_view kHandsFreeToggleTooltip = "Pause or resume hands-free page turning (Ctrl+Shift+A)";
std::string_view hands_free_toggle_label(bool paused);  // "👁 ON" or "👁 PAUSED"

std::string hands_free_pill_label(bool paused);
std::string_view hands_free_pill_tooltip(bool paused);
// The flash message's opacity at its age; none once it is over.
std::optional<float> flash_opacity(double age);

// ---- sound check ------------------------------------------------------------------------------

inline constexpr std::string_view kSoundCheckInstruments[] = {"Classical guitar", "Piano", "Violin"};
inline constexpr std::string_view kSoundCheckIdle =
    "Start, then play: each note the page turner understands is shown as you play it.";

enum class VerdictKind : uint8_t { Neutral, Good, Problem };
struct SoundCheckReading {
  std::optional<std::string> heard_big;    // what is heard now, as its big text
  std::optional<std::string> chord_notes;  // when it is a chord
  std::vector<std::string> recent_short;   // the recent observations, short forms
  std::string verdict;
  VerdictKind verdict_kind = VerdictKind::Neutral;
};

struct PanelLine {
  std::string text;
  float size;
  enum class Ink : uint8_t { Green, Secondary, Muted, Red } ink;
};
std::vector<PanelLine> sound_check_lines(const std::optional<SoundCheckReading>& reading);

// ---- what the overlays need of the page turner ------------------------------------------------

class PageTurnServices {
 public:
  virtual ~PageTurnServices() = default;
  virtual bool is_paused() const = 0;
  virtual void set_paused(bool paused) = 0;
  // Whether the microphone is listening (a count-in can only start then).
  virtual bool microphone_running() const = 0;
  virtual base::Result<void> start_count_in() = 0;
  virtual void stop_count_in() = 0;
  virtual std::optional<SoundCheckReading> sound_check() const = 0;
  virtual base::Result<void> start_sound_check() = 0;
  virtual void stop_sound_check() = 0;
};

// Answers "not available" until the page-turning subsystem provides the real listener.
// Pausing it is kept, so the pill answers a click as it will with a listener.
class UnavailablePageTurn final : public PageTurnServices {
 public:
  bool is_paused() const override { return paused_; }
  void set_paused(bool paused) override { paused_ = paused; }
  bool microphone_running() const override { return false; }
  base::Result<void> start_count_in() override;
  void stop_count_in() override {}
  std::optional<SoundCheckReading> sound_check() const override { return std::nullopt; }
  base::Result<void> start_sound_check() override;
  void stop_sound_check() override {}

 private:
  bool paused_ = false;
};

}  // namespace client::ui::chrome
