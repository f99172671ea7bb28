/*
 * Moves notes and chord symbols between keys with two shifts, one in semitones and one in staff
 * steps, and lets the alteration absorb the difference. An interval comes from a pair of keys,
 * make turns it into the shifts, note applies them, and chord goes through pitch to note.
 * bar_signs stands apart and works on the resulting steps and alterations.
 */
#include "score_reader/src/staff_marks/transposition.hpp"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace score_reader::transposition {

namespace {

constexpr int kSharpOrder[7] = {3, 0, 4, 1, 5, 2, 6};
constexpr int kFlatOrder[7] = {6, 2, 5, 1, 4, 0, 3};
constexpr int kNatural[7] = {0, 2, 4, 5, 7, 9, 11};
// Both name tables are indexed by fifths + 7, so index 7 is C major and A minor.
constexpr const char* kMajor[15] = {"Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F", "C", "G", "D", "A", "E", "B", "F#", "C#"};
constexpr const char* kMinor[15] = {"Ab", "Eb", "Bb", "F", "C", "G", "D", "A", "E", "B", "F#", "C#", "G#", "D#", "A#"};

// Arithmetic runs in 64 bits so that the extreme counts (-128, 7 * -128) stay defined.
int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  // Division truncates towards zero, so inexact negative quotients drop by one: step -1 falls in
  // octave -1 as B, semitone -1.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
int64_t mod(int64_t a, int64_t m) { return ((a % m) + m) % m; }

// A fifth spans 7 semitones and 4 letters: two fifths give semitone 14 mod 12 = 2 and letter 8 mod
// 7 = 1, D.
int64_t tonic_semitone(int64_t fifths) { return mod(7 * fifths, 12); }
int64_t tonic_letter(int64_t fifths) { return mod(4 * fifths, 7); }

int64_t natural64(int64_t step) { return 12 * floor_div(step, 7) + kNatural[mod(step, 7)]; }

}  // namespace

int natural_semitone(int step) { return static_cast<int>(natural64(step)); }

std::vector<std::pair<int, int>> KeySignature::signs() const {
  std::vector<std::pair<int, int>> out;
  int n = std::min(std::abs(int(fifths)), 7);
  for (int i = 0; i < n; ++i) out.emplace_back(fifths > 0 ? kSharpOrder[i] : kFlatOrder[i], fifths > 0 ? 1 : -1);
  return out;
}

notation::Key KeySignature::alters() const {
  notation::Key a{};
  for (auto [letter, alt] : signs()) a[letter] = alt;
  return a;
}

std::optional<KeySignature> KeySignature::from_alters(const notation::Key& alters) {
  for (int f = -7; f <= 7; ++f) {
    KeySignature k{static_cast<int8_t>(f)};
    if (k.alters() == alters) return k;
  }
  return std::nullopt;
}

TranspositionInterval KeySignature::interval_to(KeySignature target) const {
  // Takes the shorter way round, in -5..6: C to G is 7 semitones up, hence 5 down.
  int64_t d = mod(tonic_semitone(target.fifths) - tonic_semitone(fifths), 12);
  return {static_cast<int8_t>(d > 6 ? d - 12 : d), target.fifths == -6};
}

KeySignature KeySignature::transposed_by(TranspositionInterval interval) const {
  // Since 7 * 7 leaves 1 modulo 12, multiplying by 7 turns semitones back into fifths: C up 3
  // gives 21 mod 12 = 9, then -3, Eb. Results stay in -6..6.
  int64_t c = mod(int64_t(fifths) + 7 * int64_t(interval.semitones), 12);
  if (c > 6 || (c == 6 && interval.prefer_flats)) c -= 12;
  return {static_cast<int8_t>(c)};
}

std::string KeySignature::name() const {
  int f = std::clamp(int(fifths), -7, 7) + 7;
  return std::string(kMajor[f]) + " major / " + kMinor[f] + " minor";
}

Transposer Transposer::make(KeySignature source, TranspositionInterval interval) {
  int64_t n = int64_t{interval.semitones};
  KeySignature target = source.transposed_by(interval);
  int64_t t = mod(tonic_letter(target.fifths) - tonic_letter(source.fifths), 7) + 7 * floor_div(n, 12);
  auto cost = [&](int64_t s) { return std::llabs(12 * s - 7 * n); };
  // The letter distance is known only up to an octave, so the candidate closest to 7 steps per 12
  // semitones wins. Six flats respelled as six sharps at 0 semitones give t = 6, cost 72, against
  // -1, cost 12.
  int64_t steps = cost(t - 7) <= cost(t) ? t - 7 : t;
  if (cost(t + 7) < cost(steps)) steps = t + 7;
  return {static_cast<int32_t>(n), static_cast<int32_t>(steps), target};
}

std::pair<int, int> Transposer::note(int step, int alteration) const {
  // The sounding pitch is fixed first; the letter then moves only while the alteration would
  // exceed two. From C up 6, B double sharp aims at 19: E at 16 leaves 3, so F at 17 takes 2.
  int64_t goal = natural64(step) + alteration + semitones;
  int64_t s = int64_t(step) + steps;
  while (goal - natural64(s) > 2) ++s;
  while (goal - natural64(s) < -2) --s;
  return {static_cast<int>(s), static_cast<int>(goal - natural64(s))};
}

std::pair<char, int> Transposer::pitch(char letter, int alteration) const {
  static constexpr const char* kLetters = "CDEFGAB";
  if (letter < 'A' || letter > 'G') return {letter, alteration};
  // Any multiple of 7 would do as the base, because the octave is dropped again below.
  int step = 28 + int(std::string_view(kLetters).find(letter));
  auto [s, a] = note(step, alteration);
  return {kLetters[mod(s, 7)], a};
}

notation::Chord Transposer::chord(const notation::Chord& c) const {
  notation::Chord out = c;
  auto move = [&](notation::Pitch& p) {
    if (p.step.size() != 1) return;
    auto [l, a] = pitch(p.step[0], p.alter);
    p.step = std::string(1, l);
    p.alter = static_cast<int8_t>(a);
  };
  move(out.root);
  if (out.bass) move(*out.bass);
  return out;
}

std::vector<std::optional<int>> bar_signs(const std::vector<std::pair<int, int>>& notes,
                                          const notation::Key& key_alters) {
  std::map<int, int> memory;
  std::vector<std::optional<int>> out;
  for (auto [step, alt] : notes) {
    // Keyed by the full step, so a sign does not reach other octaves. With F sharp in the key, F
    // sharp, F, F, F sharp on one step print none, 0, none, 1.
    auto it = memory.find(step);
    int in_force = it != memory.end() ? it->second : key_alters[mod(step, 7)];
    if (alt == in_force) {
      out.push_back(std::nullopt);
    } else {
      out.push_back(alt);
      memory[step] = alt;
    }
  }
  return out;
}

}  // namespace score_reader::transposition
