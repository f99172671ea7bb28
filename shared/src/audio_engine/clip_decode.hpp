#pragma once
// Decoding of stored clips: WAV files of our own layout and MP4 files with AAC sound (FFmpeg).
#include <cstdint>
#include <optional>
#include <span>

#include "base/src/result.hpp"
#include "shared/src/audio_engine/held_samples.hpp"
#include "shared/src/audio_engine/wav.hpp"

namespace shared::audio_engine {

// The clip's samples in stored order with its rate and channel count. An MP4 container goes to
// the AAC decoder; everything else is read as WAV.
base::Result<DecodedAudio> decode_audio_samples(std::span<const std::uint8_t> bytes);

base::Result<DecodedAudio> decode_mp4(std::span<const std::uint8_t> bytes);

// The clip's length in seconds (frames, not interleaved samples, over the rate); none when it
// cannot be decoded or has a rate of 0.
std::optional<float> clip_duration_secs(std::span<const std::uint8_t> bytes);

// The clip mixed to mono and resampled to `rate`, ready for an output stream, into a held buffer
// (reused when it has room; nothing cleared first).
base::Result<void> prepare_clip_into(std::span<const std::uint8_t> bytes, std::uint32_t rate, HeldSamples& out);
// How many samples `prepare_clip_into` gives, without resampling.
base::Result<std::size_t> prepared_length(std::span<const std::uint8_t> bytes, std::uint32_t rate);

}  // namespace shared::audio_engine
