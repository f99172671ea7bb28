/*
 * Finds the notes sounding in a block of samples, and names chords. estimate() windows the newest
 * samples, transforms them, picks the spectral peaks, then repeatedly takes the note whose
 * harmonics gather the most weight and strikes those peaks out. Its result passes through
 * Chord::from_notes, which keeps notes ascending and distinct. chord_name() needs no sound: it
 * compares pitch classes with a table of intervals. A caller's Scratch lets estimate() reuse its
 * buffers between calls.
 */
#include "shared/src/audio_tracker/chord.hpp"

#include <algorithm>
#include <cmath>

#include "shared/src/note_name/note_name.hpp"

namespace shared::audio_tracker::chord {

Chord Chord::from_notes(std::span<const std::uint8_t> in) {
  std::vector<std::uint8_t> v(in.begin(), in.end());
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  Chord c;
  // Notes beyond six are dropped from the top, as the list is ascending.
  c.len = static_cast<std::uint8_t>(std::min<std::size_t>(v.size(), 6));
  for (std::size_t i = 0; i < c.len; ++i) c.notes[i] = v[i];
  return c;
}

// Transforms in place, without scaling. The length must be a power of two, because both the
// reordering and the doubling passes rely on it.
void fft(std::vector<std::complex<float>>& x) {
  const std::size_t n = x.size();
  // j runs through the indices with their bits reversed, by carrying from the top bit down: for n
  // = 8, i = 1, 2, 3 gives j = 4, 2, 6. Testing i < j swaps each pair once; a second swap would
  // undo the first.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const float angle = -6.2831855f / static_cast<float>(len);
    const std::complex<float> step(std::cos(angle), std::sin(angle));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<float> w(1.0f, 0.0f);
      for (std::size_t k = 0; k < len / 2; ++k) {
        std::complex<float>& a = x[i + k];
        std::complex<float>& b = x[i + k + len / 2];
        const std::complex<float> t = w * b;
        // b is written first because it needs the old a.
        b = a - t;
        a = a + t;
        w *= step;
      }
    }
  }
}

namespace {

float note_frequency(int midi) { return 440.0f * std::pow(2.0f, (static_cast<float>(midi) - 69.0f) / 12.0f); }

// Relative distance allowed between a peak and a harmonic, about a quarter of a semitone.
constexpr float kHarmonicTolerance = 0.0145f;

}  // namespace

Chord estimate(float rate, std::span<const float> samples, std::uint8_t low_midi, std::uint8_t high_midi,
               Scratch* scratch) {
  Scratch own;
  Scratch& s = scratch ? *scratch : own;
  if (samples.size() < 64) return {};
  const std::size_t n = std::min(samples.size(), kFftSize);
  const std::span<const float> block = samples.subspan(samples.size() - n);
  // Clears what the last call left and pads a short block with zeros, so a bin has the same width
  // in hertz for any block length.
  s.spectrum.assign(kFftSize, {0.0f, 0.0f});
  for (std::size_t i = 0; i < n; ++i) {
    // A Hann window fades both ends of the block so that its edges smear less over the spectrum.
    // The 64-sample minimum keeps n - 1 above zero.
    const float w = 0.5f - 0.5f * std::cos(6.2831855f * static_cast<float>(i) / static_cast<float>(n - 1));
    s.spectrum[i] = {block[i] * w, 0.0f};
  }
  fft(s.spectrum);
  constexpr std::size_t half = kFftSize / 2;
  s.magnitudes.resize(half);
  float top = 0;
  for (std::size_t k = 0; k < half; ++k) {
    s.magnitudes[k] = std::abs(s.spectrum[k]);
    top = std::max(top, s.magnitudes[k]);
  }
  if (!(top > 0)) return {};
  s.sorted = s.magnitudes;
  std::nth_element(s.sorted.begin(), s.sorted.begin() + 2048, s.sorted.end());
  // A peak must rise above 2% of the strongest bin and above 12 times a middling magnitude.
  // nth_element puts in place only that one value, which is why it works on a copy.
  const float floor = std::max(0.02f * top, 12.0f * s.sorted[2048]);
  const float bin = rate / static_cast<float>(kFftSize);
  const std::vector<float>& m = s.magnitudes;
  s.peaks.clear();
  for (std::size_t k = 2; k <= 4094; ++k) {
    // With >= on the left and > on the right, two equal neighbours yield one peak, the right one.
    if (!(m[k] > floor && m[k] >= m[k - 1] && m[k] > m[k + 1])) continue;
    const float den = m[k - 1] - 2 * m[k] + m[k + 1];
    // Places the top of a parabola through three bins: magnitudes 2, 4, 3 give den = -3 and a
    // shift of about +0.17 bins, toward the larger neighbour.
    const float shift = std::fabs(den) <= 1e-12f ? 0.0f : std::clamp((m[k - 1] - m[k + 1]) * 0.5f / den, -0.5f, 0.5f);
    s.peaks.push_back({(static_cast<float>(k) + shift) * bin, m[k]});
  }
  if (s.peaks.empty()) return {};
  // Taken before any peak is struck out, so each round measures against the same reference.
  float strongest = 0;
  for (const auto& p : s.peaks) strongest = std::max(strongest, p.weight);
  if (low_midi > high_midi) return {};

  std::vector<std::uint8_t> chosen;
  float first_best = 0;
  while (chosen.size() < 6) {
    std::optional<std::pair<float, int>> best;
    for (int c = low_midi; c <= high_midi; ++c) {
      // Rules out the notes already chosen and their semitone neighbours.
      if (std::any_of(chosen.begin(), chosen.end(), [&](std::uint8_t o) { return std::abs(c - o) < 2; })) continue;
      const float f0 = note_frequency(c);
      std::array<float, 11> a{};
      for (const auto& p : s.peaks) {
        if (!(p.weight > 0)) continue;
        const float ratio = p.frequency / f0;
        const float h = std::round(ratio);
        if (h < 1 || h > 10) continue;
        if (std::fabs(p.frequency / (h * f0) - 1) >= kHarmonicTolerance) continue;
        auto& slot = a[static_cast<std::size_t>(h)];
        slot = std::max(slot, p.weight);
      }
      // The fundamental itself must be heard. Otherwise the note an octave below a sounding one
      // could score on its even harmonics alone.
      if (a[1] < 0.08f * strongest) continue;
      float score = 0;
      // Higher harmonics count for less: the fourth at half its weight.
      for (int h = 1; h <= 10; ++h) score += a[h] / std::sqrt(static_cast<float>(h));
      if (!best || score >= best->first) best = {score, c};  // ties to the higher note
    }
    if (!best) break;
    // The first note sets the scale; a later one scoring under 12% of it ends the search.
    if (chosen.empty()) first_best = best->first;
    else if (best->first < 0.12f * first_best) break;
    chosen.push_back(static_cast<std::uint8_t>(best->second));
    const float f0 = note_frequency(best->second);
    // Peaks the chosen note explains are silenced so that they can't support another note in the
    // next round.
    for (auto& p : s.peaks) {
      const float h = std::round(p.frequency / f0);
      if (h >= 1 && h <= 10 && std::fabs(p.frequency / (h * f0) - 1) < kHarmonicTolerance) p.weight = 0;
    }
  }
  return Chord::from_notes(chosen);
}

namespace {

// `count` says how many intervals are valid, since three-note rows have a filler 0 in fourth
// place.
struct SuffixRow {
  std::array<int, 4> intervals;
  int count;
  const char* suffix;
};
constexpr SuffixRow kSuffixes[] = {
    {{0, 4, 7}, 3, ""},          {{0, 3, 7}, 3, "m"},          {{0, 3, 6}, 3, "dim"},      {{0, 4, 8}, 3, "aug"},
    {{0, 2, 7}, 3, "sus2"},      {{0, 5, 7}, 3, "sus4"},       {{0, 4, 7, 10}, 4, "7"},    {{0, 4, 7, 11}, 4, "maj7"},
    {{0, 3, 7, 10}, 4, "m7"},    {{0, 3, 6, 10}, 4, "m7b5"},   {{0, 3, 6, 9}, 4, "dim7"},
};

}  // namespace

std::optional<std::string> chord_name(std::span<const std::uint8_t> notes, NoteNameFormat format) {
  if (notes.size() < 2) return std::nullopt;
  const int bass = *std::min_element(notes.begin(), notes.end()) % 12;
  std::vector<int> pcs;
  for (std::uint8_t n : notes) pcs.push_back(n % 12);
  std::sort(pcs.begin(), pcs.end());
  pcs.erase(std::unique(pcs.begin(), pcs.end()), pcs.end());
  if (pcs.size() < 3 || pcs.size() > 4) return std::nullopt;
  // Roots are tried from the bass upward, so the bass wins when several fit: C, F, G over C is
  // named as a sus4 on C, not a sus2 on F.
  const auto start = std::find(pcs.begin(), pcs.end(), bass) - pcs.begin();
  const bool solfege = format == NoteNameFormat::Solfege;
  for (std::size_t k = 0; k < pcs.size(); ++k) {
    const int root = pcs[(static_cast<std::size_t>(start) + k) % pcs.size()];
    std::vector<int> iv;
    for (int pc : pcs) iv.push_back((pc - root + 12) % 12);
    std::sort(iv.begin(), iv.end());
    for (const SuffixRow& row : kSuffixes) {
      if (row.count != static_cast<int>(iv.size()) || !std::equal(iv.begin(), iv.end(), row.intervals.begin()))
        continue;
      std::string name = note_name::format_midi_pitch(static_cast<std::uint8_t>(root), solfege, false) + row.suffix;
      // An inverted chord names its bass after a slash: with E lowest in E, G, C, the roots E and
      // G fit no row, then C fits the major one.
      if (root != bass) name += "/" + note_name::format_midi_pitch(static_cast<std::uint8_t>(bass), solfege, false);
      return name;
    }
  }
  return std::nullopt;
}

}  // namespace shared::audio_tracker::chord
