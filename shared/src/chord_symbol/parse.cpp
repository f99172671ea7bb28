/*
 * Reads a typed chord from its ends towards the middle. parse takes the root off the front, then a
 * slash bass and a mode word off the back; what remains must be a kind text, possibly empty,
 * followed by alterations. Kind and alteration texts come from facts and alteration_text, so a
 * text changed there changes what can be typed. The first step that fails decides the error.
 */
#include "shared/src/chord_symbol/parse.hpp"

#include <array>
#include <cctype>
#include <string>

#include "base/src/text_space.hpp"

namespace shared::chord_symbol::parse {

namespace {

// White space as Unicode has it: a pasted chord may carry no-break or ideographic spaces.
std::string_view trim(std::string_view s) { return base::trim_unicode_space(s); }

// The casts to unsigned char are needed because std::tolower is undefined for most negative
// values, which bytes of UTF-8 text can give.
bool ends_with_folded(std::string_view s, std::string_view word) {
  if (s.size() < word.size()) return false;
  const std::string_view tail = s.substr(s.size() - word.size());
  for (std::size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(tail[i])) != std::tolower(static_cast<unsigned char>(word[i])))
      return false;
  return true;
}

// Lets a typed m7b5 match the table's m7♭5. Going byte by byte works because no byte of a
// multi-byte UTF-8 character equals an ASCII # or b. An Unread error therefore shows the replaced
// signs.
std::string signs_replaced(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 8);
  for (char c : s) {
    if (c == '#')
      out += "\u266f";
    else if (c == 'b')
      out += "\u266d";
    else
      out += c;
  }
  return out;
}

struct KindText {
  std::string_view text;
  ChordKind kind;
};

// Spellings tried besides the table's two texts per kind. Without maj here, Cmaj would be read as
// the kind m with aj left over. Case matters: M is major, m is minor.
constexpr std::array<KindText, 14> kExtraForms = {{
    {"maj", ChordKind::Major},
    {"M", ChordKind::Major},
    {"min", ChordKind::Minor},
    {"o", ChordKind::Diminished},
    {"M7", ChordKind::Major7},
    {"\u0394", ChordKind::Major7},
    {"min7", ChordKind::Minor7},
    {"mM7", ChordKind::MinorMajor7},
    {"o7", ChordKind::Diminished7},
    {"\u00f8", ChordKind::HalfDiminished7},
    {"+7", ChordKind::Augmented7},
    {"M9", ChordKind::Major9},
    {"M13", ChordKind::Major13},
    {"madd9", ChordKind::MinorAdd9},
}};

// The longest kind text the chord part begins with; earlier candidates win ties.
std::pair<ChordKind, std::size_t> read_kind(std::string_view s) {
  ChordKind best = ChordKind::Major;
  std::size_t best_len = 0;
  // The longest match wins, so m7♭5 is not cut to m7, nor 6/9 to 6. Major's empty texts are
  // skipped; when nothing matches, the result stays Major with length 0, which makes a bare root a
  // major triad.
  auto consider = [&](std::string_view text, ChordKind k) {
    if (!text.empty() && text.size() > best_len && s.substr(0, text.size()) == text) {
      best = k;
      best_len = text.size();
    }
  };
  for (int i = 0; i < 29; ++i) {
    const auto k = static_cast<ChordKind>(i);
    consider(facts(k).standard_text, k);
    consider(facts(k).symbolic_text, k);
  }
  for (const auto& e : kExtraForms) consider(e.text, e.kind);
  return {best, best_len};
}

}  // namespace

// The returned rest is a view into text, which has to stay alive. At most one sign is taken: Bb7
// gives B flat and 7, C## gives C sharp and #.
std::optional<std::pair<Pitch, std::string_view>> pitch_prefix(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto letter = from_char(static_cast<unsigned char>(text[0]));
  if (!letter) return std::nullopt;
  Pitch p{*letter, Accidental::Natural};
  std::string_view rest = text.substr(1);
  struct Sign {
    std::string_view text;
    Accidental accidental;
  };
  static constexpr std::array<Sign, 5> kSigns = {{{"#", Accidental::Sharp},
                                                  {"\u266f", Accidental::Sharp},
                                                  {"b", Accidental::Flat},
                                                  {"\u266d", Accidental::Flat},
                                                  {"\u266e", Accidental::Natural}}};
  for (const auto& sign : kSigns) {
    if (rest.substr(0, sign.text.size()) == sign.text) {
      p.accidental = sign.accidental;
      rest.remove_prefix(sign.text.size());
      break;
    }
  }
  return std::pair{p, rest};
}

std::variant<Chord, ChordError> parse(std::string_view text) {
  const std::string_view t = trim(text);
  if (t.empty()) return ChordError{chord_error::Empty{}};
  // A b right after the letter belongs to the root: Cb5 is a Power5 on C flat, while C(b5) is a C
  // major triad with Flat5.
  const auto root = pitch_prefix(t);
  if (!root) return ChordError{chord_error::NoRoot{}};
  const std::string_view r = root->second;

  Chord chord;
  chord.root = root->first;
  std::string_view part = r;
  // The last slash starts the bass unless it stands between 6 and 9. C6/9 has no bass, while
  // C6/9/G keeps 6/9 as the kind and takes G.
  const std::size_t slash = r.rfind('/');
  if (slash != std::string_view::npos) {
    const bool six_nine = slash > 0 && r[slash - 1] == '6' && slash + 1 < r.size() && r[slash + 1] == '9';
    if (!six_nine) {
      const auto bass = pitch_prefix(trim(r.substr(slash + 1)));
      // The pitch must be all that follows the slash, so a mode word goes before it: C phrygian/G
      // reads, C/G phrygian gives BadBass.
      if (!bass || !bass->second.empty()) return ChordError{chord_error::BadBass{}};
      chord.bass = bass->first;
      part = r.substr(0, slash);
    }
  }

  struct ModeWord {
    std::string_view words;
    ChordMode mode;
  };
  static constexpr std::array<ModeWord, 4> kModes = {{{"phrygian dominant", ChordMode::PhrygianDominant},
                                                      {"phryg dom", ChordMode::PhrygianDominant},
                                                      {"phrygian", ChordMode::Phrygian},
                                                      {"phryg", ChordMode::Phrygian}}};
  // (Its start too: the next step trims it anyway, and the words are matched at its end.)
  part = trim(part);
  for (const auto& m : kModes) {
    if (ends_with_folded(part, m.words)) {
      chord.mode = m.mode;
      part.remove_suffix(m.words.size());
      break;
    }
  }

  // Trimmed again because removing the mode word from "m7 phrygian" leaves a space behind m7.
  const std::string body = signs_replaced(trim(part));
  const auto [kind, taken] = read_kind(body);
  chord.kind = kind;

  std::string rest;
  // Separators go only after the kind is read, since kind texts such as m(maj7) contain brackets.
  // In 7(♭9, ♯11) the kind takes 7 and rest becomes ♭9♯11.
  for (char c : std::string_view(body).substr(taken))
    if (c != ' ' && c != '(' && c != ')' && c != ',') rest += c;
  std::string_view left = rest;
  // Each round removes one non-empty alteration text or returns, so the loop ends.
  while (!left.empty()) {
    bool found = false;
    for (int i = 0; i < 9; ++i) {
      const auto a = static_cast<Alteration>(i);
      const std::string_view at = alteration_text(a);
      if (left.substr(0, at.size()) == at) {
        chord.alterations.push_back(a);
        left.remove_prefix(at.size());
        found = true;
        break;
      }
    }
    if (!found) return ChordError{chord_error::Unread{std::string(left)}};
  }
  // Checked before cleaned, which would hide a repeat: C7♭9♭9 is refused, not read as C7♭9.
  if (validate(chord)) return ChordError{chord_error::Clash{}};
  return chord.cleaned();
}

std::string chord_error_text(const ChordError& error) {
  // std::visit needs a call for every alternative, so a new error type does not compile until it
  // has a sentence here.
  struct Sentence {
    std::string operator()(const chord_error::Empty&) const { return {}; }
    std::string operator()(const chord_error::NoRoot&) const { return "Start with a root, A to G"; }
    std::string operator()(const chord_error::BadBass&) const { return "The bass after / is not a note"; }
    std::string operator()(const chord_error::Clash&) const { return "Those parts clash"; }
    std::string operator()(const chord_error::Unread& u) const { return "Not read: " + u.text; }
  };
  return std::visit(Sentence{}, error);
}

}  // namespace shared::chord_symbol::parse
