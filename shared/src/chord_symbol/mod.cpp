/*
 * Holds one row of facts per chord kind and builds the chord rules and edits on it. Which
 * alterations a kind admits is worked out mostly from the row's semitones, so a change to its
 * intervals can also change what allows, validate and with_seventh answer. The edits work on a
 * copy: with_kind and apply filter the alterations for the new kind, while toggled normalises its
 * result and lets validate accept or refuse it. Two small helpers turn chord sizes into text sizes
 * and back.
 */
#include "shared/src/chord_symbol/mod.hpp"

#include <algorithm>
#include <cmath>

namespace shared::chord_symbol {

namespace {

using K = ChordKind;

// The span only points into the array, so the array has to outlive it; those used in kind_table
// are constants at namespace scope.
template <std::size_t N>
constexpr std::span<const std::uint8_t> iv(const std::array<std::uint8_t, N>& a) {
  return std::span<const std::uint8_t>(a.data(), N);
}

// Semitones are not folded into one octave: a ninth is 14, an eleventh 17, a thirteenth 21. holds
// compares exact numbers, so the 2 of a sus2 does not count as a ninth.
constexpr std::array<std::uint8_t, 3> kMaj{0, 4, 7}, kMin{0, 3, 7}, kDim{0, 3, 6}, kAug{0, 4, 8}, kSus2{0, 2, 7},
    kSus4{0, 5, 7};
constexpr std::array<std::uint8_t, 2> kPow{0, 7};
constexpr std::array<std::uint8_t, 4> kMaj6{0, 4, 7, 9}, kMin6{0, 3, 7, 9}, kDom7{0, 4, 7, 10}, kMaj7{0, 4, 7, 11},
    kMin7{0, 3, 7, 10}, kMinMaj7{0, 3, 7, 11}, kDim7{0, 3, 6, 9}, kHalfDim{0, 3, 6, 10}, kAug7{0, 4, 8, 10},
    kDom7Sus4{0, 5, 7, 10}, kAdd9{0, 4, 7, 14}, kMinAdd9{0, 3, 7, 14}, kAdd11{0, 4, 7, 17};
// kDom11 leaves out the third (4), and so allows refuses No3 on that kind.
constexpr std::array<std::uint8_t, 5> kSixNine{0, 4, 7, 9, 14}, kDom9{0, 4, 7, 10, 14}, kMaj9{0, 4, 7, 11, 14},
    kMin9{0, 3, 7, 10, 14}, kDom11{0, 7, 10, 14, 17};
constexpr std::array<std::uint8_t, 6> kMin11{0, 3, 7, 10, 14, 17}, kDom13{0, 4, 7, 10, 14, 21},
    kMaj13{0, 4, 7, 11, 14, 21};
constexpr std::array<std::uint8_t, 7> kMin13{0, 3, 7, 10, 14, 17, 21};

// Rows stand in the order of ChordKind, because facts uses the enumerator's number as the index. A
// kind inserted in the enum needs its row at the same place, or the kinds after it read a
// neighbour's facts. The count 29 is also the loop bound in read_kind.
const std::array<KindFacts, 29>& kind_table() {
  static const std::array<KindFacts, 29> t = {{
      {iv(kMaj), "maj", K::Major7, K::Major, "", ""},
      {iv(kMin), "m", K::Minor7, K::Minor, "m", "-"},
      {iv(kDim), "dim", K::Diminished7, K::Diminished, "dim", "\u00b0"},
      {iv(kAug), "aug", K::Augmented7, K::Augmented, "aug", "+"},
      {iv(kSus2), "sus2", K::Dominant7, K::Sus2, "sus2", "sus2"},
      {iv(kSus4), "sus4", K::Dominant7Sus4, K::Sus4, "sus4", "sus4"},
      {iv(kPow), "5", K::Dominant7, K::Power5, "5", "5"},
      {iv(kMaj6), "6", K::Major7, K::Major, "6", "6"},
      {iv(kMin6), "m6", K::Minor7, K::Minor, "m6", "-6"},
      {iv(kSixNine), "6/9", K::Major7, K::Major, "6/9", "6/9"},
      {iv(kDom7), "7", K::Dominant7, K::Major, "7", "7"},
      {iv(kMaj7), "maj7", K::Major7, K::Major, "maj7", "\u03947"},
      {iv(kMin7), "m7", K::Minor7, K::Minor, "m7", "-7"},
      {iv(kMinMaj7), "m(maj7)", K::MinorMajor7, K::Minor, "m(maj7)", "-\u03947"},
      {iv(kDim7), "dim7", K::Diminished7, K::Diminished, "dim7", "\u00b07"},
      {iv(kHalfDim), "m7\u266d5", K::HalfDiminished7, K::Diminished, "m7\u266d5", "\u00f87"},
      {iv(kAug7), "aug7", K::Augmented7, K::Augmented, "aug7", "+7"},
      {iv(kDom7Sus4), "7sus4", K::Dominant7Sus4, K::Sus4, "7sus4", "7sus4"},
      {iv(kDom9), "9", K::Dominant9, K::Major, "9", "9"},
      {iv(kMaj9), "maj9", K::Major9, K::Major, "maj9", "\u03949"},
      {iv(kMin9), "m9", K::Minor9, K::Minor, "m9", "-9"},
      {iv(kDom11), "11", K::Dominant11, K::Major, "11", "11"},
      {iv(kMin11), "m11", K::Minor11, K::Minor, "m11", "-11"},
      {iv(kDom13), "13", K::Dominant13, K::Major, "13", "13"},
      {iv(kMaj13), "maj13", K::Major13, K::Major, "maj13", "\u039413"},
      {iv(kMin13), "m13", K::Minor13, K::Minor, "m13", "-13"},
      {iv(kAdd9), "add9", K::Major7, K::Major, "add9", "add9"},
      {iv(kMinAdd9), "m(add9)", K::Minor7, K::Minor, "m(add9)", "-(add9)"},
      {iv(kAdd11), "add11", K::Major7, K::Major, "add11", "add11"},
  }};
  return t;
}

bool holds(ChordKind k, std::uint8_t semitones) {
  const auto s = facts(k).intervals;
  return std::find(s.begin(), s.end(), semitones) != s.end();
}

bool has(const std::vector<Alteration>& v, Alteration a) { return std::find(v.begin(), v.end(), a) != v.end(); }

std::vector<Alteration> allowed_only(const std::vector<Alteration>& v, ChordKind k) {
  std::vector<Alteration> out;
  for (Alteration a : v)
    if (allows(k, a)) out.push_back(a);
  return out;
}

}  // namespace

std::optional<Letter> from_char(char32_t c) {
  switch (c) {
    case U'C': return Letter::C;
    case U'D': return Letter::D;
    case U'E': return Letter::E;
    case U'F': return Letter::F;
    case U'G': return Letter::G;
    case U'A': return Letter::A;
    case U'B': return Letter::B;
    default: return std::nullopt;
  }
}

std::uint8_t Pitch::pitch_class() const {
  static constexpr std::array<int, 7> kSemis = {0, 2, 4, 5, 7, 9, 11};
  static constexpr std::array<int, 3> kOffset = {0, 1, -1};
  // Adding 12 keeps the sum from going negative before the remainder: C flat is (0 - 1 + 12) % 12
  // = 11, and B sharp is (11 + 1 + 12) % 12 = 0.
  return static_cast<std::uint8_t>(
      (kSemis[static_cast<std::size_t>(letter)] + kOffset[static_cast<std::size_t>(accidental)] + 12) % 12);
}

// There is no range check, so kind must be one of the enumerators. The reference stays valid
// because the table is static.
const KindFacts& facts(ChordKind kind) { return kind_table()[static_cast<std::size_t>(kind)]; }
std::string_view chip_label(ChordKind kind) { return facts(kind).chip_label; }
// A kind that already holds 10 or 11 stays as it is, so a ninth chord is not cut down to a seventh
// chord. Others take the table's answer: Major6 gives Major7, and Diminished7, whose top note is
// 9, names itself.
ChordKind with_seventh(ChordKind kind) { return (holds(kind, 10) || holds(kind, 11)) ? kind : facts(kind).seventh; }

// The order has to follow Alteration. parse reads these same texts back as prefixes, and the order
// of trying does not matter there because none of them begins with another.
std::string_view alteration_text(Alteration a) {
  static constexpr std::array<std::string_view, 9> kText = {"\u266d5",  "\u266f5", "\u266d9", "\u266f9", "\u266f11",
                                                            "\u266d13", "alt",     "no3",     "no5"};
  return kText[static_cast<std::size_t>(a)];
}

bool allows(ChordKind kind, Alteration a) {
  if (kind == ChordKind::Power5) return false;
  switch (a) {
    case Alteration::Flat9:
    case Alteration::Sharp9:
    case Alteration::Sharp11:
    case Alteration::Flat13: return true;
    // A fifth that the kind already lowers (6) or raises (8) cannot be altered again. Minor7 is
    // excluded by name, its flat-five form being a kind of its own, HalfDiminished7; Minor9 still
    // takes Flat5.
    case Alteration::Flat5:
    case Alteration::Sharp5: return !holds(kind, 6) && !holds(kind, 8) && kind != ChordKind::Minor7;
    case Alteration::Alt: return kind == ChordKind::Dominant7;
    case Alteration::No3: return holds(kind, 3) || holds(kind, 4);
    case Alteration::No5: return !holds(kind, 6) && !holds(kind, 8);
  }
  return false;
}

// A returned value means refusal, so callers test for an error, not for success.
std::optional<ChordError> validate(const Chord& chord) {
  const auto& v = chord.alterations;
  const ChordError clash = chord_error::Clash{};
  for (std::size_t i = 0; i < v.size(); ++i) {
    for (std::size_t j = i + 1; j < v.size(); ++j)
      if (v[i] == v[j]) return clash;
    if (!allows(chord.kind, v[i])) return clash;
  }
  using A = Alteration;
  if (has(v, A::Flat5) && has(v, A::Sharp5)) return clash;
  if (has(v, A::No5) && (has(v, A::Flat5) || has(v, A::Sharp5))) return clash;
  // Alt brings its own altered notes, so it stands beside nothing that changes the fifth, ninth or
  // thirteenth. Sharp11 and No3 may still join it.
  if (has(v, A::Alt)) {
    for (A other : {A::Flat5, A::Sharp5, A::Flat9, A::Sharp9, A::Flat13, A::No5})
      if (has(v, other)) return clash;
  }
  return std::nullopt;
}

Chord Chord::cleaned() const {
  Chord out = *this;
  // std::unique drops only neighbouring repeats, so the sort has to come first. It also makes
  // chords with the same alterations compare equal whatever order they were added in.
  std::sort(out.alterations.begin(), out.alterations.end());
  out.alterations.erase(std::unique(out.alterations.begin(), out.alterations.end()), out.alterations.end());
  // The test is by sound, not spelling: a C chord over B sharp loses its bass.
  if (out.bass && out.bass->pitch_class() == out.root.pitch_class()) out.bass.reset();
  return out;
}

std::optional<Chord> Chord::toggled(Alteration a) const {
  Chord out = *this;
  auto it = std::find(out.alterations.begin(), out.alterations.end(), a);
  if (it != out.alterations.end())
    out.alterations.erase(it);
  else
    out.alterations.push_back(a);
  out = out.cleaned();
  // On a Dominant7 with Alt, switching on Flat9 gives none, while switching on Sharp11 gives a
  // chord with both.
  if (validate(out)) return std::nullopt;
  return out;
}

// Mode and bass stay. A chord that passes validate still passes afterwards, since only allowed
// entries remain and removing entries cannot make a new clash.
Chord Chord::with_kind(ChordKind k) const {
  Chord out = *this;
  out.kind = k;
  out.alterations = allowed_only(alterations, k);
  return out;
}

Chord apply(QuickChord button, const Chord& chord) {
  Chord out = chord;
  // Filters the alterations of the input chord for the new kind. A Dominant7 with Sharp11 and Alt
  // sent to Minor keeps Sharp11 and loses Alt.
  auto retarget = [&](ChordKind k, bool clear_mode) {
    out.kind = k;
    out.alterations = allowed_only(chord.alterations, k);
    if (clear_mode) out.mode.reset();
  };
  switch (button) {
    case QuickChord::MajorTriad: retarget(ChordKind::Major, true); break;
    case QuickChord::MinorTriad: retarget(ChordKind::Minor, true); break;
    // Goes back to the triad in the kind's row, such as Minor9 to Minor or Dominant7Sus4 to Sus4.
    // The mode is kept, unlike with the other triad buttons.
    case QuickChord::PlainTriad:
      out.kind = facts(chord.kind).triad;
      out.alterations.clear();
      break;
    case QuickChord::DiminishedTriad: retarget(ChordKind::Diminished, true); break;
    case QuickChord::DominantSeventh: retarget(ChordKind::Dominant7, true); break;
    case QuickChord::AddSeventh: retarget(with_seventh(chord.kind), false); break;
    case QuickChord::PhrygianMinor:
      retarget(ChordKind::Minor, true);
      // Has to follow retarget, which clears the mode.
      out.mode = ChordMode::Phrygian;
      break;
  }
  return out.cleaned();
}

float points(ChordSize size) {
  switch (size) {
    case ChordSize::Small: return 14.0f;
    case ChordSize::Medium: return 20.0f;
    case ChordSize::Large: return 30.0f;
  }
  return 20.0f;
}

// A larger size must be strictly nearer to win: 17 lies 3 from both 14 and 20 and gives Small, and
// 25 gives Medium.
ChordSize nearest(float size) {
  ChordSize taken = std::fabs(20.0f - size) < std::fabs(14.0f - size) ? ChordSize::Medium : ChordSize::Small;
  if (std::fabs(30.0f - size) < std::fabs(points(taken) - size)) taken = ChordSize::Large;
  return taken;
}

}  // namespace shared::chord_symbol
