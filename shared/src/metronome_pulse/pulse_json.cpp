// The pulse-training setting's JSON text: externally tagged variants, keys in field order.
#include "base/src/json_codec.hpp"
#include "shared/src/metronome_pulse/pulse_rules.hpp"

TESSALINE_JSON_CODEC(shared::metronome_pulse::PulseStrengtheningConfig)

namespace shared::metronome_pulse {

std::string pulse_to_json(const PulseStrengtheningConfig& p) { return base::json::write(p); }

PulseStrengtheningConfig pulse_from_json(std::string_view text) {
  auto read = base::json::read<PulseStrengtheningConfig>(text);
  if (!read) return {};
  return clamp_pulse(*read);
}

}  // namespace shared::metronome_pulse
