/*
 * Turns the stored settings into the working styles of the tools and gives the stamp tools one
 * shared colour and size. The seeding copies field by field; some values pass through a clamp, a
 * normaliser or a fallback on the way, and the others are taken as they stand. After that,
 * stamp_pair and set_stamp_style reach the same two fields, so a change made through one is seen
 * through the other.
 */
#include "client/src/tools/tool_styles.hpp"

#include <algorithm>
#include <cmath>

#include "client/src/barre_label/barre_label.hpp"
#include "client/src/history/history.hpp"
#include "shared/src/fretboard/fretboard_geometry.hpp"
#include "shared/src/hairpin_guide/hairpin_guide.hpp"

namespace client::tools {

// The finite test has to come first: both comparisons are false for a NaN, which would otherwise
// pass through unchanged. An infinity also takes the fallback, not the nearer bound. With 0.5, 6
// and fallback 1.5, a 9 gives 6 and an infinity gives 1.5.
float clamp_finite(float v, float lo, float hi, float fallback) {
  if (!std::isfinite(v)) return fallback;
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  return v;
}

ToolStyles seed_tool_styles(const history::HistoryConfig& c) {
  ToolStyles s;
  s.pen_color = c.last_pen_color;
  s.pen_thickness = c.last_pen_thickness;
  s.highlighter_color = c.last_highlighter_color;
  s.highlighter_thickness = c.last_highlighter_thickness;
  s.text_color = c.last_text_color;
  s.text_size = c.last_text_size;
  s.comment_color = c.last_comment_color;
  s.zorv_color = c.last_zorv_color;
  s.zorv_size = c.last_zorv_size;
  s.barre_color = c.last_barre_color;
  s.barre_thickness = c.last_barre_thickness;
  s.barre_fraction = barre_label::normalize_fraction(c.last_barre_fraction);
  s.barre_prefix = barre_label::normalize_prefix(c.last_barre_prefix);
  s.ligado_color = c.last_ligado_color;
  s.ligado_thickness = c.last_ligado_thickness;
  s.ligado_text_size = c.last_ligado_text_size;
  s.ligado_articulation = history::normalize_articulation(c.last_ligado_articulation);
  // A voice outside 1 to 3 goes back to 1 and not to the nearest bound, so a stored 7 gives 1.
  s.voice = (c.last_voice >= 1 && c.last_voice <= 3) ? c.last_voice : 1;
  s.voice_color = c.last_voice_color;
  s.voice_size = c.last_voice_size;
  s.fretboard_color = c.last_fretboard_color;
  // A size that is not a number stays as it is; the lower bound is applied first.
  s.fretboard_size = c.last_fretboard_size;
  // Unlike clamp_finite, this has no fallback: an infinite size becomes 160, and a 10 becomes 24.
  if (!std::isnan(s.fretboard_size)) s.fretboard_size = std::min(std::max(s.fretboard_size, 24.0f), 160.0f);
  s.fretboard_frets = shared::fretboard::clamp_frets(c.last_fretboard_frets);
  s.fretboard_tuning = c.last_fretboard_tuning;
  s.metric_ruler_config = c.last_metric_ruler_config.sanitized();
  s.metric_ruler_color = c.last_metric_ruler_color;
  s.metric_ruler_size = clamp_finite(c.last_metric_ruler_size, 6.0f, 36.0f, 12.0f);
  // The explicit type argument lets the int literals and the 16-bit setting share one type, which
  // std::clamp requires. A stored 0 becomes 40.
  s.metric_ruler_bpm = std::clamp<std::uint16_t>(c.last_metric_ruler_bpm, 40, 240);
  s.mask_shape = c.last_mask_shape;
  s.mask_style = c.last_mask_style;
  // Just these three durations are kept. Anything else becomes 0 with no rounding, so 1500 gives 0
  // and not 1000 or 2000.
  s.mask_flash_ms = (c.last_mask_flash_ms == 1000 || c.last_mask_flash_ms == 2000 || c.last_mask_flash_ms == 3000)
                        ? c.last_mask_flash_ms
                        : 0;
  s.violin_guide_style = c.last_violin_guide_style.sanitized();
  s.violin_guide_color = c.last_violin_guide_color;
  s.violin_guide_width = clamp_finite(c.last_violin_guide_width, 0.5f, 6.0f, 1.5f);
  s.chord = c.last_chord;
  s.chord_style = c.last_chord_style;
  s.chord_color = c.last_chord_color;
  s.chord_size = c.last_chord_size;
  s.staff_armed = c.last_staff_armed;
  s.hairpin_kind = c.last_hairpin_guide_kind;
  s.hairpin_style = c.last_hairpin_guide_style;
  s.hairpin_color = c.last_hairpin_guide_color;
  s.hairpin_width = shared::hairpin_guide::clamp_width(c.last_hairpin_guide_width);
  s.hairpin_aperture = shared::hairpin_guide::clamp_aperture(c.last_hairpin_guide_aperture);
  s.piano_guide_style = c.last_piano_guide_style;
  s.piano_guide_color = c.last_piano_guide_color;
  s.piano_guide_width = clamp_finite(c.last_piano_guide_width, 0.5f, 6.0f, 1.5f);
  s.violin_fingerboard_preset = c.last_violin_fingerboard_preset;
  s.violin_fingerboard_color = c.last_violin_fingerboard_color;
  s.violin_fingerboard_instrument = c.last_violin_fingerboard_instrument;
  s.violin_fingerboard_scale = clamp_finite(c.last_violin_fingerboard_scale, 0.5f, 1.5f, 1.0f);
  s.piano_keyboard_preset = c.last_piano_keyboard_preset;
  s.piano_keyboard_labels = c.last_piano_keyboard_labels;
  s.piano_keyboard_hand = c.last_piano_keyboard_hand;
  s.piano_keyboard_color = c.last_piano_keyboard_color;
  // The result is either 2 or 3: a stored 0 gives 2 and a stored 7 gives 3.
  s.piano_keyboard_octaves = c.last_piano_keyboard_octaves >= 3 ? 3 : 2;
  s.piano_keyboard_scale = clamp_finite(c.last_piano_keyboard_scale, 0.5f, 1.5f, 1.0f);
  s.violin_harmonic_style = c.last_violin_harmonic_style.sanitized();
  s.violin_harmonic_color = c.last_violin_harmonic_color;
  return s;
}

// The pointers lead into s itself, so writing through them changes the styles directly, and they
// must not outlive s.
StampPair stamp_pair(ToolStyles& s) { return {&s.zorv_color, &s.zorv_size}; }

void set_stamp_style(ToolStyles& s, Rgba color, float size) {
  s.zorv_color = color;
  s.zorv_size = size;
}

}  // namespace client::tools
