/*
 * Writes MIDI pitches as note names and reads typed names back. The sharp names are indexed by
 * pitch class and the other tables by letter from C to B, so choosing solfège only swaps the
 * table. Naming in a key looks for a flat letter that lands on the pitch, then falls back to
 * sharps. Reading lower-cases the text, turns musical signs into plain ones, then takes name,
 * accidentals and octave off the front in that order.
 */
#include "shared/src/note_name/note_name.hpp"

#include <charconv>

#include "base/src/text_space.hpp"

namespace shared::note_name {

namespace {

constexpr std::array<std::string_view, 12> kScientific = {"C",  "C#", "D",  "D#", "E",  "F",
                                                          "F#", "G",  "G#", "A",  "A#", "B"};
constexpr std::array<std::string_view, 12> kSolfege = {"Do",  "Do#", "Re",   "Re#", "Mi",  "Fa",
                                                       "Fa#", "Sol", "Sol#", "La",  "La#", "Si"};
constexpr std::array<std::string_view, 7> kLetters = {"C", "D", "E", "F", "G", "A", "B"};
constexpr std::array<std::string_view, 7> kSyllables = {"Do", "Re", "Mi", "Fa", "Sol", "La", "Si"};
constexpr std::array<int, 7> kSemitones = {0, 2, 4, 5, 7, 9, 11};

// Changes only ASCII letters; the bytes of other UTF-8 characters pass untouched, so an accented
// capital needs its own replacement.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Built-in division rounds toward zero, so one is taken off when the signs differ and a remainder
// is left: floor_div(-1, 12) is -1 and floor_mod(-1, 12) is 11.
long long floor_div(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
long long floor_mod(long long a, long long b) { return a - b * floor_div(a, b); }

// The search resumes behind the inserted text, so a replacement is not scanned again. The pattern
// must not be empty, or the loop would not end.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

}  // namespace

NoteNameFormat from_str_loose(std::string_view text) {
  // White space as Unicode has it: a pasted no-break space is trimmed like a blank.
  std::string t = lower(base::trim_unicode_space(text));
  replace_all(t, "\u00c8", "\u00e8");  // a capital È lower-cased
  if (t == "solfege" || t == "solf\u00e8ge" || t == "doremi" || t == "do re mi" || t == "do_re_mi")
    return NoteNameFormat::Solfege;
  return NoteNameFormat::Scientific;
}

std::string format_midi_pitch(std::uint8_t midi, bool solfege, bool with_octave) {
  std::string out((solfege ? kSolfege : kScientific)[midi % 12]);
  if (with_octave) out += std::to_string(midi / 12 - 1);
  return out;
}

std::optional<KeyAlterations> key_alterations(const std::optional<std::array<std::int8_t, 7>>& key) {
  if (!key) return std::nullopt;
  KeyAlterations out{};
  for (std::size_t l = 0; l < 7; ++l) out[l] = (*key)[l];
  return out;
}

std::string format_midi_pitch_in_key(std::uint8_t midi, bool solfege, bool with_octave,
                                     const std::optional<KeyAlterations>& key) {
  if (key) {
    const int g = midi % 12;
    for (std::size_t l = 0; l < 7; ++l) {
      const long long a = (*key)[l];
      // Naturals and sharps are skipped here, so only a flattened letter can win. The floored
      // remainder lets C flat, 0 - 1, match pitch class 11.
      if (a >= 0 || floor_mod(kSemitones[l] + a, 12) != g) continue;
      std::string out((solfege ? kSyllables : kLetters)[l]);
      out.append(static_cast<std::size_t>(-a), 'b');
      // The octave belongs to the letter, so the flat is undone first: 59 as Cb gives (59 + 1) /
      // 12 - 1 = 4, not 3.
      if (with_octave) out += std::to_string((static_cast<long long>(midi) - a) / 12 - 1);
      return out;
    }
  }
  return format_midi_pitch(midi, solfege, with_octave);
}

std::optional<std::pair<std::int32_t, std::uint8_t>> parse_pitch(std::string_view text, std::uint8_t reference) {
  std::string t = lower(base::trim_unicode_space(text));
  replace_all(t, "\u266f", "#");
  replace_all(t, "\u266d", "b");
  replace_all(t, "\u266e", "");
  std::string_view rest = t;
  int letter = -1;
  static constexpr std::array<std::string_view, 7> kLowerSyllables = {"do", "re", "mi", "fa", "sol", "la", "si"};
  static constexpr std::array<std::string_view, 7> kLowerLetters = {"c", "d", "e", "f", "g", "a", "b"};
  // Syllables go first because some begin with a letter name: "do" would otherwise read as D with
  // an unreadable "o" left over.
  for (const auto* names : {&kLowerSyllables, &kLowerLetters}) {
    for (std::size_t i = 0; i < 7 && letter < 0; ++i)
      if (rest.substr(0, (*names)[i].size()) == (*names)[i]) {
        letter = static_cast<int>(i);
        rest.remove_prefix((*names)[i].size());
      }
    if (letter >= 0) break;
  }
  if (letter < 0) return std::nullopt;
  // Any run of accidentals counts; it is no longer than the text, so a 64-bit sum holds it.
  long long f = 0;
  while (!rest.empty() && (rest.front() == '#' || rest.front() == 'b')) {
    f += rest.front() == '#' ? 1 : -1;
    rest.remove_prefix(1);
  }
  long long midi;
  if (rest.empty()) {
    const long long p = kSemitones[letter] + f;
    // The remainder less 6 lies in -6..5. With reference 60, "b" gives 5 - 6 = -1, so 59; "f#" is
    // a tie and goes down to 54.
    midi = reference + floor_mod(p - reference + 6, 12) - 6;
  } else {
    bool negative = false;
    if (rest.front() == '+') {
      rest.remove_prefix(1);
    } else if (rest.front() == '-') {
      negative = true;
      rest.remove_prefix(1);
    } else if (rest.substr(0, 3) == "\u2212") {
      negative = true;
      rest.remove_prefix(3);
    }
    if (rest.empty()) return std::nullopt;
    for (char c : rest)
      if (c < '0' || c > '9') return std::nullopt;
    // Leading zeros change nothing; an octave of more than 15 digits puts any pitch a text can
    // spell far outside 0..127.
    while (rest.size() > 1 && rest.front() == '0') rest.remove_prefix(1);
    if (rest.size() > 15) return std::nullopt;
    long long octave = 0;
    std::from_chars(rest.data(), rest.data() + rest.size(), octave);
    if (negative) octave = -octave;
    midi = kSemitones[letter] + f + 12 * octave + 12;
  }
  if (midi < 0 || midi > 127) return std::nullopt;
  const int m = static_cast<int>(midi);
  // Taking the accidentals off again finds the letter's own octave: B#3 is MIDI 60, but 60 - 1 =
  // 59 lies in octave 3, so the result is 6 + 21 = 27. The difference can be negative, hence the
  // floored division.
  const std::int32_t diatonic = letter + 7 * static_cast<std::int32_t>(floor_div(m - f, 12) - 1);
  return std::pair{diatonic, static_cast<std::uint8_t>(m)};
}

}  // namespace shared::note_name
