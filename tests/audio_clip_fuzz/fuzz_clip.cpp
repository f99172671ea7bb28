// libFuzzer entry: voice and audio clips as a room or a sidecar delivers them (WAV of our layout,
// MP4 with AAC sound). Whatever the bytes, the player's two readings must not crash, hang or
// reserve memory the clip does not account for, and they must agree: the length the silent player
// reports is the number of samples the device player is given.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "shared/src/audio_engine/clip_decode.hpp"

namespace ae = shared::audio_engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> clip(data, size);
  (void)ae::clip_duration_secs(clip);
  auto length = ae::prepared_length(clip, 48'000);
  ae::HeldSamples held;
  auto prepared = ae::prepare_clip_into(clip, 48'000, held);
  if (length.has_value() != prepared.has_value()) std::abort();
  if (prepared && held.size() != *length) std::abort();
  return 0;
}
