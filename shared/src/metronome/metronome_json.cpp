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
  // Each key is read on its own, a bad value taking its default; unknown keys are skipped, and a
  // key given twice refuses the text, as in every record.
  bool seen_gap = false, seen_anchor = false, seen_mute = false;
  while (c.kind() == Tok::key) {
    const std::string_view key = c.text();
    bool* seen = key == "gap_pattern" ? &seen_gap
                 : key == "sparse_anchor" ? &seen_anchor
                 : key == "mute_glow_in_silence" ? &seen_mute
                                                  : nullptr;
    if (seen && *seen) return c.duplicate_field(key);
    c.next();
    if (!seen) {
      c.skip_value();
      continue;
    }
    *seen = true;
    if (seen == &seen_gap) {
      base::json::read_or(c, p.gap_pattern, {});
    } else if (seen == &seen_anchor) {
      base::json::read_or(c, p.sparse_anchor, {});
    } else {
      base::json::read_or(c, p.mute_glow_in_silence, false);
    }
  }
  c.next();
  out.pulse = p;
  return true;
}

}  // namespace shared::metronome
