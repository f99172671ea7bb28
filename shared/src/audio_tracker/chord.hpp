#pragma once
// Which notes sound in the first moments of an attack, and what chord they name. The estimate
// windows the block, takes an 8192-point spectrum, picks its peaks and chooses up to six notes
// greedily by how well each note's harmonic series explains them.
#include <array>
#include <complex>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shared/src/note_name/note_name_format.hpp"

namespace shared::audio_tracker::chord {

using note_name::NoteNameFormat;

struct Chord {
  std::array<std::uint8_t, 6> notes{};  // the first `len` are used, strictly ascending
  std::uint8_t len = 0;
  // Sorted, made distinct, the lowest six kept.
  static Chord from_notes(std::span<const std::uint8_t> notes);
  std::span<const std::uint8_t> used() const { return {notes.data(), len}; }
  bool operator==(const Chord&) const = default;
};

inline constexpr std::size_t kFftSize = 8192;

// The work buffers of one estimate, kept by a caller that estimates often so that the audio
// callback does not allocate per attack.
struct Scratch {
  std::vector<std::complex<float>> spectrum;
  std::vector<float> magnitudes, sorted;
  struct Peak {
    float frequency, weight;
  };
  std::vector<Peak> peaks;
};

// In-place radix-2 transform of a buffer whose length is a power of two.
void fft(std::vector<std::complex<float>>& x);

// Without `scratch` the buffers are made for this call.
Chord estimate(float rate, std::span<const float> samples, std::uint8_t low_midi, std::uint8_t high_midi,
               Scratch* scratch = nullptr);

// A chord symbol for the notes (root name, suffix, "/bass" when the root is not the bass); none
// for fewer than three pitch classes, more than four, or a set no row of the table names.
std::optional<std::string> chord_name(std::span<const std::uint8_t> notes, NoteNameFormat format);

}  // namespace shared::audio_tracker::chord
