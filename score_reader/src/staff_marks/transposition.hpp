#pragma once
// Keys as counts of fifths, the interval between two keys, and the transposer that moves written
// notes and chord symbols to a new key with letters that never need more than a double sharp
// or double flat.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "score_reader/src/notation/page_records.hpp"

namespace score_reader::transposition {

struct TranspositionInterval {
  int8_t semitones = 0;
  bool prefer_flats = false;  // the key six fifths away is spelled with six flats
  friend auto operator<=>(const TranspositionInterval&, const TranspositionInterval&) = default;
};

struct KeySignature {
  int8_t fifths = 0;  // 0 C major; positive sharps, negative flats

  // (letter 0..6 from C, alteration) in signature order.
  std::vector<std::pair<int, int>> signs() const;
  notation::Key alters() const;
  static std::optional<KeySignature> from_alters(const notation::Key& alters);
  TranspositionInterval interval_to(KeySignature target) const;
  KeySignature transposed_by(TranspositionInterval interval) const;
  // "Eb major / C minor"; counts outside -7..7 are clamped.
  std::string name() const;
  friend bool operator==(const KeySignature&, const KeySignature&) = default;
};

// The natural semitone of a staff step (octave * 7 + letter, floor division for negatives).
int natural_semitone(int step);

struct Transposer {
  int32_t semitones = 0;
  int32_t steps = 0;  // the diatonic shift of the staff step
  KeySignature key;   // the target key

  static Transposer make(KeySignature source, TranspositionInterval interval);
  // (staff step, alteration) moved; the alteration always lies in -2..2.
  std::pair<int, int> note(int step, int alteration) const;
  // A chord letter and alteration moved; a character other than A..G comes back unchanged.
  std::pair<char, int> pitch(char letter, int alteration) const;
  notation::Chord chord(const notation::Chord& c) const;
};

// For the notes of one bar in reading order, the alteration sign each must print, or none.
std::vector<std::optional<int>> bar_signs(const std::vector<std::pair<int, int>>& notes,
                                          const notation::Key& key_alters);

}  // namespace score_reader::transposition

template <>
struct std::hash<score_reader::transposition::TranspositionInterval> {
  std::size_t operator()(const score_reader::transposition::TranspositionInterval& i) const noexcept {
    return std::hash<int>()(int(i.semitones) * 2 + (i.prefer_flats ? 1 : 0));
  }
};
