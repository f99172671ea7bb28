#pragma once
// The WAV files the recorder writes (16 kHz mono 16-bit) and the WAV clips the player reads, and
// the sniffing that tells a WAV clip from an MP4 one.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/src/result.hpp"

namespace shared::audio_engine {

enum class AudioFormat : std::uint8_t { Wav, Mp4, Unknown };

// WAV: at least 12 bytes, "RIFF" at 0 and "WAVE" at 8; MP4: at least 8 bytes and "ftyp" at 4.
AudioFormat detect_audio_format(std::span<const std::uint8_t> bytes);

// A mono 16-bit WAV file of the samples at `sample_rate`: each sample clamped to -1..1, times
// 32767, cut toward zero.
std::vector<std::uint8_t> encode_wav_mono16(std::span<const float> samples, std::uint32_t sample_rate);

// The samples of a clip in stored (interleaved) order, at the rate and channel count they were
// stored with.
struct DecodedAudio {
  std::vector<float> samples;
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 1;
};

// The sample rates a WAV clip may give; others are refused as broken headers.
inline constexpr std::uint32_t kLowestWavRate = 1'000;
inline constexpr std::uint32_t kHighestWavRate = 384'000;

inline constexpr const char* kEmptyRecording =
    "Audio recording is empty — no sound was captured. Check your microphone settings.";

// Reads a WAV clip of 16-bit integer samples. A broken header fails with "Failed to decode audio: "
// and what is wrong; a WAV file of another sample type says which type it holds and that we do
// not read it; a file without samples fails with kEmptyRecording.
base::Result<DecodedAudio> decode_wav(std::span<const std::uint8_t> bytes);

}  // namespace shared::audio_engine
