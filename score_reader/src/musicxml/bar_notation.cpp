/*
 * Works out what a bar needs to be written down: lengths in divisions, a letter, alteration and
 * octave for each pitch, the accidentals to print and the beams. The spelling of a single note is
 * the base of the pitch side: one check refuses a bar if any of its notes has no spelling, while
 * the accidentals pass over such a note. Accidentals start from the alterations of the key and
 * then follow the bar in time order. Nothing is kept between calls, so each bar or voice is worked
 * out from its own data.
 */
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "score_reader/src/musicxml/writer.hpp"
#include "score_reader/src/musicxml/xml_lines.hpp"

namespace score_reader::musicxml {

using namespace xml;

namespace {

// The beat index of an onset: onset / beat with the remainder dropped.
uint64_t beat_index(Frac onset, uint32_t beats, uint32_t beat_type) {
  if (beat_type == 0 || onset.den == 0) return 0;
  uint64_t bn = 1, bd = beat_type;
  // In compound meters three units make one beat. In 6/8 an onset of 3/8 gives 3 * 8 / (8 * 3) =
  // 1, the second beat, while 3/8 stays below six units and counts every eighth as a beat.
  if (beat_type >= 8 && beats % 3 == 0 && beats >= 6) bn = 3;
  // (onset.num / onset.den) / (bn / bd)
  unsigned __int128 num = static_cast<unsigned __int128>(onset.num) * bd;
  unsigned __int128 den = static_cast<unsigned __int128>(onset.den) * bn;
  return static_cast<uint64_t>(num / den);
}

}  // namespace

uint64_t in_divisions(Frac length, uint32_t divisions) {
  uint64_t den = length.den == 0 ? 1 : length.den;
  // Lengths are fractions of a whole note and divisions count a quarter, hence the 4: 3/8 at 8
  // divisions is 3 * 8 * 4 / 8 = 12. A remainder is dropped.
  return static_cast<uint64_t>(length.num) * divisions * 4 / den;
}

std::optional<Spelled> spell(int32_t step_number, int midi) {
  int letter = mod7(step_number);
  int d = midi - kNatural[letter];
  for (int o = -1; o <= 9; ++o) {
    // Only the letter is taken from the step number; the octave is the one that leaves at most a
    // double sharp or flat. MIDI 71 on the letter C gives 71 - 72 = -1 at octave 5, a C flat that
    // belongs to the octave above the B it sounds like.
    int a = d - 12 * (o + 1);
    if (a >= -2 && a <= 2) return Spelled{letter, a, o};
  }
  return std::nullopt;
}

bool spellable(const PartBar& bar) {
  for (const Voice& v : bar.voices)
    for (const Event& e : v)
      for (const Sounding& s : e.notes)
        if (!spell(s.step_number, s.midi)) return false;
  return true;
}

std::array<int, 7> key_alterations(int32_t fifths) {
  std::array<int, 7> a{};
  // Letter indices in the order sharps and flats are added.
  constexpr std::array<int, 7> sharps{3, 0, 4, 1, 5, 2, 6};  // F C G D A E B
  constexpr std::array<int, 7> flats{6, 2, 5, 1, 4, 0, 3};   // B E A D G C F
  if (fifths > 0)
    for (int i = 0; i < std::min(fifths, 7); ++i) a[sharps[i]] = 1;
  if (fifths < 0)
    for (int i = 0; i < std::min(-fifths, 7); ++i) a[flats[i]] = -1;
  return a;
}

std::array<int, 7> key_alterations(const PartBar& bar) {
  // Explicit alterations win over the count of fifths, and a bar with neither is treated as having
  // no sharps or flats.
  if (!bar.key_alters) return key_alterations(bar.key.value_or(0));
  std::array<int, 7> a{};
  for (std::size_t l = 0; l < 7; ++l) a[l] = int((*bar.key_alters)[l]);
  return a;
}

std::map<std::tuple<std::size_t, std::size_t, std::size_t>, int> accidentals(const PartBar& bar) {
  struct N {
    int letter, alter, octave;
    std::size_t v, e, n;
    bool tie_stop;
    Frac onset;
  };
  std::vector<N> all;
  for (std::size_t v = 0; v < bar.voices.size(); ++v)
    for (std::size_t e = 0; e < bar.voices[v].size(); ++e) {
      const Event& ev = bar.voices[v][e];
      for (std::size_t n = 0; n < ev.notes.size(); ++n) {
        auto sp = spell(ev.notes[n].step_number, ev.notes[n].midi);
        if (!sp) continue;
        all.push_back({sp->letter, sp->alter, sp->octave, v, e, n, ev.notes[n].tie_stop, ev.onset});
      }
    }
  // An accidental in one voice also holds for the others, so the notes of all voices are walked
  // together by onset.
  std::stable_sort(all.begin(), all.end(), [](const N& a, const N& b) {
    if (auto c = Frac::compare(a.onset, b.onset); c != 0) return c < 0;
    return std::tie(a.v, a.e, a.n) < std::tie(b.v, b.e, b.n);
  });
  auto key = key_alterations(bar);
  std::map<std::pair<int, int>, int> state;
  std::map<std::tuple<std::size_t, std::size_t, std::size_t>, int> out;
  for (const N& x : all) {
    auto it = state.find({x.letter, x.octave});
    // The last alteration of the same letter and octave decides, and the key only before there is
    // one. In C major F sharp, F sharp, F natural in one octave get a sharp, nothing and a
    // natural.
    bool needs = it != state.end() ? it->second != x.alter : x.alter != key[x.letter];
    if (needs && !x.tie_stop) out[{x.v, x.e, x.n}] = x.alter;
    state[{x.letter, x.octave}] = x.alter;
  }
  return out;
}

std::vector<std::vector<std::pair<int, std::string>>> beams(const Voice& voice, uint32_t beats, uint32_t beat_type) {
  std::vector<std::vector<std::pair<int, std::string>>> out(voice.size());
  auto beamable = [&](const Event& e) {
    // A rest, a note with no written kind or a value longer than an eighth ends the group.
    return !e.notes.empty() && e.written != WrittenKind::None && e.value >= NoteValue::Eighth;
  };
  auto count = [&](const Event& e) { return kBeamCount[static_cast<std::size_t>(e.value) % kBeamCount.size()]; };
  std::size_t i = 0;
  while (i < voice.size()) {
    if (!beamable(voice[i])) {
      ++i;
      continue;
    }
    uint64_t beat = beat_index(voice[i].onset, beats, beat_type);
    std::size_t j = i + 1;
    while (j < voice.size() && beamable(voice[j]) && beat_index(voice[j].onset, beats, beat_type) == beat) ++j;
    std::size_t m = j - i;
    // A note alone in its beat gets no beam entries and keeps its flags.
    if (m >= 2) {
      std::vector<int> c(m);
      for (std::size_t k = 0; k < m; ++k) c[k] = count(voice[i + k]);
      for (std::size_t k = 0; k < m; ++k)
        for (int l = 1; l <= c[k]; ++l) {
          std::string piece;
          if (k == 0)
            piece = c[1] >= l ? "begin" : "forward hook";
          else if (k == m - 1)
            piece = c[m - 2] >= l ? "end" : "backward hook";
          else {
            // Inside a group each level looks at both neighbours. With beam counts 1, 2, 2 the
            // first level runs begin, continue, end, and the second begins on the middle note and
            // ends on the last.
            bool prev_below = c[k - 1] < l, next_below = c[k + 1] < l;
            piece = prev_below && next_below ? "backward hook" : prev_below ? "begin" : next_below ? "end" : "continue";
          }
          out[i + k].emplace_back(l, std::move(piece));
        }
    }
    i = j;
  }
  return out;
}

}  // namespace score_reader::musicxml
