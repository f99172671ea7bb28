// The hand-written part of the settings' JSON form: the pulse-training value read key by key.
#include "base/src/json_codec.hpp"
#include "base/src/codec_templates.hpp"
#include "base/src/json_codec.hpp"
#include "shared/src/metronome/metronome_config.hpp"

namespace shared::metronome {

bool MetronomeConfig::tessaline_json_field(base::json::Cursor& c, MetronomeConfig& out, std::string_view) {
  using base::json::Tok;
  metronome_pulse::PulseStrengtheningConfig p;
  if (c.kind() != Tok::begin_object) {
    c.skip_value();
    out.pulse = p;
    return true;
  }
  c.next();
  // A key given twice keeps its first value; unknown keys are skipped.
  bool seen_gap = false, seen_anchor = false, seen_mute = false;
  while (c.kind() == Tok::key) {
    const std::string_view key = c.text();
    c.next();
    if (key == "gap_pattern" && !seen_gap) {
      seen_gap = true;
      base::json::read_or(c, p.gap_pattern, {});
    } else if (key == "sparse_anchor" && !seen_anchor) {
      seen_anchor = true;
      base::json::read_or(c, p.sparse_anchor, {});
    } else if (key == "mute_glow_in_silence" && !seen_mute) {
      seen_mute = true;
      base::json::read_or(c, p.mute_glow_in_silence, false);
    } else {
      c.skip_value();
    }
  }
  c.next();
  out.pulse = p;
  return true;
}

}  // namespace shared::metronome
