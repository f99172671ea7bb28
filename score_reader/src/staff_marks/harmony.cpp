/*
 * Reads the text of one printed chord into a root, a kind, a list of degrees and a bass, and
 * writes such a chord back as text. Parsing goes from left to right: pitch takes the root, a bass
 * is cut off behind the last slash, the first written form that fits sets the kind, and a loop
 * turns the rest into degrees. For a signed degree the table of tones decides whether it alters a
 * tone of the kind or adds one. Text that cannot be used up to its end is no chord, which is how
 * ordinary words are refused.
 */
#include "score_reader/src/staff_marks/harmony.hpp"

#include <algorithm>
#include <cmath>

#include "score_reader/src/staff_marks/text.hpp"

namespace score_reader::harmony {

namespace {

using notation::Degree;
using notation::DegreeType;
using static_names::Name;

// add9 marks a form whose writing holds a ninth that its kind lacks: "69" gives a major sixth plus
// an added degree 9.
struct Form {
  std::string_view written;
  std::string_view kind;
  bool add9 = false;
};

// Longer forms before their prefixes; "maj" before the minor forms so that it is never read as
// "m" followed by "aj".
const std::vector<Form>& forms() {
  static const std::vector<Form> table = [] {
    std::vector<Form> t;
    auto row = [&](std::initializer_list<std::string_view> ws, std::string_view kind, bool add9 = false) {
      for (auto w : ws) t.push_back({w, kind, add9});
    };
    row({"mmaj7", "mMaj7", "mM7", "m\u03947", "m\u0394", "-maj7", "-\u03947", "-\u0394", "minmaj7"}, "major-minor");
    row({"maj13", "Maj13", "ma13", "M13", "\u039413"}, "major-13th");
    row({"maj11", "Maj11"}, "major-11th");
    row({"maj9", "Maj9", "ma9", "M9", "\u03949"}, "major-ninth");
    row({"maj7", "Maj7", "ma7", "M7", "\u03947", "\u0394", "j7"}, "major-seventh");
    row({"maj"}, "major");
    row({"dim7", "\u00b07", "o7"}, "diminished-seventh");
    row({"dim", "\u00b0", "o"}, "diminished");
    row({"\u00f87", "\u00f8"}, "half-diminished");
    row({"aug7", "+7"}, "augmented-seventh");
    row({"aug"}, "augmented");
    row({"min13", "mi13", "m13", "-13"}, "minor-13th");
    row({"min11", "mi11", "m11", "-11"}, "minor-11th");
    row({"min9", "mi9", "m9", "-9"}, "minor-ninth");
    row({"min7", "mi7", "m7", "-7"}, "minor-seventh");
    row({"min69", "m69"}, "minor-sixth", true);
    row({"min6", "mi6", "m6", "-6"}, "minor-sixth");
    row({"min", "mi", "m", "-"}, "minor");
    row({"+"}, "augmented");
    row({"13"}, "dominant-13th");
    row({"11"}, "dominant-11th");
    row({"9"}, "dominant-ninth");
    row({"7"}, "dominant");
    row({"6/9", "69"}, "major-sixth", true);
    row({"6"}, "major-sixth");
    row({"5"}, "power");
    return t;
  }();
  return table;
}

// The kinds handed in are string literals, so even the fallback for a kind outside the table
// passes on a view that stays valid.
Name static_kind(std::string_view kind) {
  const KindTones* k = kind_tones(kind);
  return Name::of_static(k ? k->kind : kind);
}

// substr stops at the end of s, so a text shorter than p compares unequal and needs no length
// check.
bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The accidental at the start of the text: its alteration and byte length.
std::optional<std::pair<int, std::size_t>> accidental(std::string_view s) {
  if (s.empty()) return std::nullopt;
  if (s[0] == '#') return std::pair{1, std::size_t{1}};
  if (s[0] == 'b') return std::pair{-1, std::size_t{1}};
  // The lengths count UTF-8 bytes: three for the single signs, four for the double ones beyond
  // U+FFFF.
  if (starts(s, "\u266f")) return std::pair{1, std::size_t{3}};
  if (starts(s, "\u266d")) return std::pair{-1, std::size_t{3}};
  if (starts(s, "\U0001D12A")) return std::pair{2, std::size_t{4}};
  if (starts(s, "\U0001D12B")) return std::pair{-2, std::size_t{4}};
  return std::nullopt;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or the loop would not end.
std::string replace_all(std::string s, std::string_view from, std::string_view to) {
  std::size_t at = 0;
  while ((at = s.find(from, at)) != std::string::npos) {
    s.replace(at, from.size(), to);
    at += to.size();
  }
  return s;
}

// At most one of the loops runs. The accidentals come out as repeated ASCII signs, which pitch
// reads back: alter 2 gives "##".
void append_name(std::string& out, const Pitch& p) {
  out += p.step;
  for (int i = 0; i < p.alter; ++i) out += '#';
  for (int i = 0; i > p.alter; --i) out += 'b';
}

}  // namespace

// The table is built once and not changed afterwards, so the pointers kind_tones gives out stay
// valid. Extensions are folded into one octave: a ninth is 2, an eleventh 5, a thirteenth 9.
const std::vector<KindTones>& kinds() {
  static const std::vector<KindTones> table = {
      {"major", {0, 4, 7}},
      {"minor", {0, 3, 7}},
      {"augmented", {0, 4, 8}},
      {"diminished", {0, 3, 6}},
      {"dominant", {0, 4, 7, 10}},
      {"major-seventh", {0, 4, 7, 11}},
      {"minor-seventh", {0, 3, 7, 10}},
      {"diminished-seventh", {0, 3, 6, 9}},
      {"augmented-seventh", {0, 4, 8, 10}},
      {"half-diminished", {0, 3, 6, 10}},
      {"major-minor", {0, 3, 7, 11}},
      {"major-sixth", {0, 4, 7, 9}},
      {"minor-sixth", {0, 3, 7, 9}},
      {"dominant-ninth", {0, 4, 7, 10, 2}},
      {"major-ninth", {0, 4, 7, 11, 2}},
      {"minor-ninth", {0, 3, 7, 10, 2}},
      {"dominant-11th", {0, 4, 7, 10, 2, 5}},
      {"major-11th", {0, 4, 7, 11, 2, 5}},
      {"minor-11th", {0, 3, 7, 10, 2, 5}},
      {"dominant-13th", {0, 4, 7, 10, 2, 5, 9}},
      {"major-13th", {0, 4, 7, 11, 2, 5, 9}},
      {"minor-13th", {0, 3, 7, 10, 2, 5, 9}},
      {"suspended-second", {0, 2, 7}},
      {"suspended-fourth", {0, 5, 7}},
      {"augmented-ninth", {0, 4, 8, 10, 2}},
      {"power", {0, 7}},
  };
  return table;
}

const KindTones* kind_tones(std::string_view kind) {
  for (const auto& k : kinds())
    if (k.kind == kind) return &k;
  return nullptr;
}

std::optional<PitchRead> pitch(std::string_view text) {
  if (text.empty() || text[0] < 'A' || text[0] > 'G') return std::nullopt;
  PitchRead p;
  p.step = text[0];
  std::string_view rest = text.substr(1);
  // Accidentals add up, so "F##m" gives F, alter 2 and the rest "m". The rest is a view into the
  // text, which must outlive it.
  while (auto a = accidental(rest)) {
    p.alter += a->first;
    rest = rest.substr(a->second);
  }
  p.rest = rest;
  return p;
}

std::optional<std::pair<uint8_t, std::string_view>> number(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
  if (n == 0) return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = 0; i < n; ++i) {
    value = value * 10 + unsigned(text[i] - '0');
    // Leaving here keeps the value from overflowing, however many digits follow.
    if (value > 255) return std::nullopt;
  }
  if (value < 2 || value > 13) return std::nullopt;
  return std::pair{static_cast<uint8_t>(value), text.substr(n)};
}

std::optional<Chord> parse_chord(std::string_view text) {
  std::string clean;
  // Dropping brackets, commas and spaces makes "C7(b9, #11)" the same as "C7b9#11".
  for (char ch : text)
    if (ch != ' ' && ch != '(' && ch != ')' && ch != ',' && ch != '[' && ch != ']') clean += ch;
  // The minus sign U+2212 becomes the hyphen the forms are written with. The views taken below
  // point into this string, so it must not change after this line.
  clean = replace_all(std::move(clean), "\u2212", "-");

  auto root = pitch(clean);
  if (!root) return std::nullopt;
  // The written form "o" would otherwise make a diminished D of these words.
  if (clean.size() > 1 && clean[0] == 'D' && clean[1] == 'o') return std::nullopt;  // "Do", "Dolce"
  std::string_view after = root->rest;

  std::string_view suffix = after;
  std::optional<Pitch> bass;
  // A slash counts as a bass only with a letter A..G behind it, so "C6/9" keeps its slash for the
  // form "6/9", and "C6/9/E" is split at the last one.
  auto slash = after.rfind('/');
  if (slash != std::string_view::npos && slash + 1 < after.size() && after[slash + 1] >= 'A' &&
      after[slash + 1] <= 'G') {
    auto b = pitch(after.substr(slash + 1));
    // The bass must use up the text: "C/Em" is no chord.
    if (!b || !b->rest.empty()) return std::nullopt;
    // Checked before the cast to int8_t, since pitch sums accidentals without a limit.
    if (b->alter < -128 || b->alter > 127) return std::nullopt;
    bass = Pitch{std::string(1, b->step), static_cast<int8_t>(b->alter)};
    suffix = after.substr(0, slash);
  }
  if (root->alter < -128 || root->alter > 127) return std::nullopt;

  std::string mapped = replace_all(replace_all(std::string(suffix), "\u266d", "b"), "\u266f", "#");

  Chord chord;
  chord.root = Pitch{std::string(1, root->step), static_cast<int8_t>(root->alter)};
  chord.text = mapped;
  chord.bass = bass;
  std::string_view rest = mapped;
  std::string_view kind = "major";
  // The first fit wins: "m7b5" matches "m7" and leaves "b5" for the loop below. "sus4" or "add9"
  // matches no form and keeps the kind major.
  for (const auto& f : forms()) {
    if (starts(rest, f.written)) {
      kind = f.kind;
      if (f.add9) chord.degrees.push_back(Degree{9, 0, DegreeType::Add});
      rest = rest.substr(f.written.size());
      break;
    }
  }

  auto add = [&](uint8_t value, int8_t alter, DegreeType t) { chord.degrees.push_back(Degree{value, alter, t}); };
  while (!rest.empty()) {
    // A lone "+" at the end raises the fifth: "7+" becomes an augmented seventh, while "m7+" has
    // no such kind here and gets an altered fifth. A "+" with a number behind it is read as a
    // signed degree below.
    if (rest == "+") {
      if (kind == "major")
        kind = "augmented";
      else if (kind == "dominant")
        kind = "augmented-seventh";
      else if (kind == "dominant-ninth")
        kind = "augmented-ninth";
      else
        add(5, 1, DegreeType::Alter);
      rest = {};
      break;
    }
    if (starts(rest, "sus4") || starts(rest, "sus2") || starts(rest, "sus")) {
      bool two = starts(rest, "sus2");
      rest = rest.substr(starts(rest, "sus4") || two ? 4 : 3);
      // Only a plain major chord has a suspended kind. "7sus4" stays dominant, with its third
      // taken out and a fourth added; a bare "sus" counts as "sus4".
      if (kind == "major") {
        kind = two ? "suspended-second" : "suspended-fourth";
      } else {
        add(3, 0, DegreeType::Subtract);
        add(two ? 2 : 4, 0, DegreeType::Add);
      }
      continue;
    }
    if (starts(rest, "add")) {
      auto n = number(rest.substr(3));
      if (!n) return std::nullopt;
      add(n->first, 0, DegreeType::Add);
      rest = n->second;
      continue;
    }
    if (starts(rest, "omit") || starts(rest, "no")) {
      auto n = number(rest.substr(starts(rest, "omit") ? 4 : 2));
      if (!n) return std::nullopt;
      add(n->first, 0, DegreeType::Subtract);
      rest = n->second;
      continue;
    }
    // What remains must be a signed degree. "Good" fails here: G, then the form "o", then an "o"
    // that is no sign.
    int8_t alter = 0;
    if (rest[0] == '#' || rest[0] == '+')
      alter = 1;
    else if (rest[0] == '-' || rest[0] == 'b')
      alter = -1;
    else
      return std::nullopt;
    auto n = number(rest.substr(1));
    if (!n || (n->first != 5 && n->first != 9 && n->first != 11 && n->first != 13)) return std::nullopt;
    const KindTones* tones = kind_tones(kind);
    if (!tones) return std::nullopt;
    // Semitones of the degrees 1 to 7 with a minor seventh. Higher degrees fold by seven: 9 has
    // index 1 and gives 2, 13 has index 5 and gives 9.
    static constexpr int kScale[7] = {0, 2, 4, 5, 7, 9, 10};
    int semitone = kScale[(n->first - 1) % 7];
    // The degree is looked up without its sign: b9 on "7" is added, because a dominant has no 2,
    // but on "13" it alters the ninth already there.
    bool has = std::find(tones->tones.begin(), tones->tones.end(), semitone) != tones->tones.end();
    add(n->first, alter, has ? DegreeType::Alter : DegreeType::Add);
    rest = n->second;
  }
  chord.kind = static_kind(kind);
  return chord;
}

// The stored suffix has lost its brackets and has ASCII accidentals, so "C7(b9)" comes back as
// "C7b9".
std::string name(const Chord& chord) {
  std::string out;
  append_name(out, chord.root);
  out += chord.text;
  if (chord.bass) {
    out += '/';
    append_name(out, *chord.bass);
  }
  return out;
}

bool steps_valid(const Chord& chord) {
  // The step is a string, so an empty or longer one has to be refused as well.
  auto ok = [](const Pitch& p) { return p.step.size() == 1 && p.step[0] >= 'A' && p.step[0] <= 'G'; };
  return ok(chord.root) && (!chord.bass || ok(*chord.bass));
}

}  // namespace score_reader::harmony
