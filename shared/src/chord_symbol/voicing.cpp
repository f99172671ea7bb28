/*
 * Turns a chord into MIDI note numbers by editing its kind's semitone list and placing the result
 * above the root. Alterations act first, then the mode, then the bass joins. Sorting and dropping
 * repeats come last, so earlier steps may add a note twice, as Flat9 and the Phrygian mode
 * together do with 13.
 */
#include "shared/src/chord_symbol/voicing.hpp"

#include <algorithm>

namespace shared::chord_symbol::voicing {

namespace {

void remove_all(std::vector<int>& v, std::initializer_list<int> values) {
  for (int x : values) v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

void add(std::vector<int>& v, std::initializer_list<int> values) {
  for (int x : values) v.push_back(x);
}

score_audio::ScoreNote half_note(std::uint8_t midi) {
  score_audio::ScoreNote n;
  n.onset_num = 0;
  n.onset_den = 1;
  n.dur_num = 1;
  n.dur_den = 2;
  n.midi = midi;
  return n;
}

}  // namespace

std::vector<std::uint8_t> voicing(const Chord& chord) {
  const Chord n = chord.cleaned();
  const auto set = facts(n.kind).intervals;
  std::vector<int> iv(set.begin(), set.end());
  // The altered note is added whether or not the plain one was there: Flat9 on a C Dominant7 {0,
  // 4, 7, 10} removes nothing and adds 13, giving 48, 52, 55, 58, 61.
  for (Alteration a : n.alterations) {
    switch (a) {
      case Alteration::Flat5: remove_all(iv, {7}), add(iv, {6}); break;
      case Alteration::Sharp5: remove_all(iv, {7}), add(iv, {8}); break;
      case Alteration::Flat9: remove_all(iv, {14}), add(iv, {13}); break;
      case Alteration::Sharp9: remove_all(iv, {14}), add(iv, {15}); break;
      case Alteration::Sharp11: remove_all(iv, {17}), add(iv, {18}); break;
      case Alteration::Flat13: remove_all(iv, {21}), add(iv, {20}); break;
      case Alteration::Alt: remove_all(iv, {7, 14, 21}), add(iv, {13, 15, 20}); break;
      case Alteration::No3: remove_all(iv, {3, 4}); break;
      case Alteration::No5: remove_all(iv, {6, 7, 8}); break;
    }
  }
  if (n.mode == ChordMode::Phrygian) remove_all(iv, {14}), add(iv, {13});
  if (n.mode == ChordMode::PhrygianDominant) remove_all(iv, {14, 21}), add(iv, {13, 20});
  std::vector<std::uint8_t> out;
  const int root = 48 + n.root.pitch_class();
  // The highest possible note is 48 + 11 + 21 = 80, so the cast loses nothing.
  for (int i : iv) out.push_back(static_cast<std::uint8_t>(root + i));
  // The bass lies between 36 and 47, below every chord note, and so sorts to the front.
  if (n.bass) out.push_back(static_cast<std::uint8_t>(36 + n.bass->pitch_class()));
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<score_audio::ScoreNote> chord_notes(const Chord& chord) { return block_chord(voicing(chord)); }

std::vector<score_audio::ScoreNote> block_chord(const std::vector<std::uint8_t>& midis) {
  std::vector<score_audio::ScoreNote> out;
  for (std::uint8_t m : midis) out.push_back(half_note(m));
  return out;
}

}  // namespace shared::chord_symbol::voicing
