#pragma once
// The last used style of every tool, as the application holds it: seeded from the settings at
// start, each value brought into its legal range.
#include <cstdint>
#include <string>
#include <vector>

#include <array>

#include "shared/src/chord_symbol/mod.hpp"
#include "shared/src/hairpin_guide/hairpin_style.hpp"
#include "shared/src/masking_tape/tape_style.hpp"
#include "shared/src/metric_ruler/metric_ruler_config.hpp"
#include "shared/src/piano_guide/piano_guide_style.hpp"
#include "shared/src/piano_keyboard/keyboard_options.hpp"
#include "shared/src/staff_bar/staff_armed.hpp"
#include "shared/src/violin_fingerboard/fingerboard_options.hpp"
#include "shared/src/violin_guide/violin_guide_style.hpp"
#include "shared/src/violin_harmonic/harmonic_style.hpp"
#include "client/src/tools/tool_type.hpp"

namespace client::history {
struct HistoryConfig;
}

namespace client::tools {

using Rgba = std::array<std::uint8_t, 4>;

struct ToolStyles {
  Rgba pen_color{};
  float pen_thickness = 0;
  Rgba highlighter_color{};
  float highlighter_thickness = 0;
  Rgba text_color{};
  float text_size = 0;
  Rgba comment_color{};
  // The armed stamp colour and size, one pair for every stamp tool (the right-hand, left-hand and
  // string fingerings, the notation, violin and piano stamps). It starts from the right-hand
  // stamp's settings keys, the ones every stamp row but the left-hand and string rows writes.
  Rgba zorv_color{};
  float zorv_size = 0;
  Rgba barre_color{};
  float barre_thickness = 0;
  std::string barre_fraction;
  std::string barre_prefix;
  Rgba ligado_color{};
  float ligado_thickness = 0;
  float ligado_text_size = 0;
  std::string ligado_articulation;
  std::uint8_t voice = 1;
  Rgba voice_color{};
  float voice_size = 0;
  Rgba fretboard_color{};
  float fretboard_size = 0;
  std::uint8_t fretboard_frets = 4;
  std::uint8_t fretboard_starting_fret = 1;  // the fret a new diagram starts at, 1 to 19
  std::vector<std::string> fretboard_tuning;
  shared::metric_ruler::MetricRulerConfig metric_ruler_config;
  Rgba metric_ruler_color{};
  float metric_ruler_size = 0;
  std::uint16_t metric_ruler_bpm = 0;
  shared::masking_tape::MaskShape mask_shape{};
  shared::masking_tape::TapeStyle mask_style{};
  std::uint32_t mask_flash_ms = 0;
  shared::violin_guide::ViolinGuideStyle violin_guide_style;
  Rgba violin_guide_color{};
  float violin_guide_width = 0;
  shared::chord_symbol::Chord chord;
  shared::chord_symbol::NotationStyle chord_style{};
  Rgba chord_color{};
  float chord_size = 0;
  shared::staff_bar::StaffArmed staff_armed;
  shared::hairpin_guide::HairpinKind hairpin_kind{};
  shared::hairpin_guide::HairpinStyle hairpin_style;
  Rgba hairpin_color{};
  float hairpin_width = 0;
  float hairpin_aperture = 0;
  shared::piano_guide::PianoGuideStyle piano_guide_style;
  Rgba piano_guide_color{};
  float piano_guide_width = 0;
  shared::violin_fingerboard::FingerboardPreset violin_fingerboard_preset{};
  Rgba violin_fingerboard_color{};
  shared::violin_fingerboard::BowedInstrument violin_fingerboard_instrument{};
  float violin_fingerboard_scale = 0;
  shared::piano_keyboard::KeyboardPreset piano_keyboard_preset{};
  shared::piano_keyboard::KeyLabels piano_keyboard_labels{};
  shared::piano_keyboard::KeyboardHand piano_keyboard_hand{};
  Rgba piano_keyboard_color{};
  std::uint8_t piano_keyboard_octaves = 2;
  float piano_keyboard_scale = 0;
  shared::violin_harmonic::HarmonicStyle violin_harmonic_style;
  Rgba violin_harmonic_color{};

  bool operator==(const ToolStyles&) const = default;
};

// The styles of the settings, each brought into its legal range.
ToolStyles seed_tool_styles(const history::HistoryConfig& config);

// The armed stamp colour and size that every stamp tool shows and places with.
struct StampPair {
  Rgba* color;
  float* size;
};
StampPair stamp_pair(ToolStyles& s);
// A stamp style a row or a selected stamp changed: the armed pair of every stamp tool.
void set_stamp_style(ToolStyles& s, Rgba color, float size);

// A finite value clamped to lo..hi (lower bound first), anything else the fallback.
float clamp_finite(float v, float lo, float hi, float fallback);

}  // namespace client::tools
