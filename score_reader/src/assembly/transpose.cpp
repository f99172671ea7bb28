/*
 * Works out from a part's name how far it sounds from its written pitch, then checks that against
 * the key signatures. of_name lower-cases the name, folds accidental signs into plain letters,
 * splits it with name_words and tries its rules in order; for clarinets, trumpets, horns and
 * cornets the shift depends on a key word read by key_of. decide runs of_name over the parts of a
 * score and keeps a shift that changes the key where the signatures agree with it, or where there
 * is no common key to compare with.
 */
#include "score_reader/src/assembly/transpose.hpp"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <map>

namespace score_reader::assembly {

namespace {

using Words = std::vector<std::string>;

bool has(const Words& w, std::string_view s) { return std::find(w.begin(), w.end(), s) != w.end(); }
bool any(const Words& w, std::initializer_list<std::string_view> set) {
  for (std::string_view s : set)
    if (has(w, s)) return true;
  return false;
}

// The word lists are in lower case and matched against whole words, so a name must be lower-cased
// and split before it is looked up.
const std::initializer_list<std::string_view> kHorn = {"hn",     "hr",     "cor",     "hns",     "horn",
                                                       "cors",   "hörn",   "horns",   "corno",   "corni",
                                                       "trompa", "hörner", "trompas", "waldhorn"};
const std::initializer_list<std::string_view> kTrumpet = {
    "tpt",     "trp",      "tpts",     "trpt",      "tromba",    "trombe",     "trumpet",
    "trompet", "trumpets", "trompete", "trompeten", "trompette", "trompetten", "trompettes"};
const std::initializer_list<std::string_view> kClarinet = {
    "cl",         "clt",        "clar",       "klar",       "clarinet",   "clarinets",   "clarinete",
    "clarinetto", "clarinetti", "clarinette", "clarinetes", "klarinette", "clarinettes", "klarinetten"};
const std::initializer_list<std::string_view> kCornet = {"cnt", "cornet", "cornets", "kornett"};
const std::initializer_list<std::string_view> kFlute = {"fl", "flöte", "flauto", "flute"};
const std::initializer_list<std::string_view> kGuitar = {"gtr", "guit", "chit", "guitar", "chitarra", "guitarra"};

// Unicode white space in UTF-8 (the ASCII ones, NEL, no-break space and the U+2000 block).
std::size_t space_at(std::string_view t, std::size_t i) {
  // Gives the number of bytes the white space at i takes, or 0 when there is none. A sequence cut
  // off by the end of the text counts as none.
  unsigned char c = static_cast<unsigned char>(t[i]);
  if (c == ' ' || (c >= 9 && c <= 13)) return 1;
  if (c == 0xC2 && i + 1 < t.size() && (uint8_t(t[i + 1]) == 0x85 || uint8_t(t[i + 1]) == 0xA0)) return 2;
  if (c == 0xE1 && i + 2 < t.size() && uint8_t(t[i + 1]) == 0x9A && uint8_t(t[i + 2]) == 0x80) return 3;
  if (c == 0xE2 && i + 2 < t.size()) {
    uint8_t b = uint8_t(t[i + 1]), d = uint8_t(t[i + 2]);
    // U+2000 to U+200A, then the line and paragraph separators and the narrow no-break space.
    if (b == 0x80 && (d <= 0x8A || d == 0xA8 || d == 0xA9 || d == 0xAF)) return 3;
    if (b == 0x81 && d == 0x9F) return 3;
  }
  if (c == 0xE3 && i + 2 < t.size() && uint8_t(t[i + 1]) == 0x80 && uint8_t(t[i + 2]) == 0x80) return 3;
  return 0;
}

// The search goes on behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, or the loop would not end.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
  for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
    s.replace(p, from.size(), to);
}

enum class Family : uint8_t { None, Clarinet, Trumpet, Horn, Cornet };

// The trumpet column of the key table.
Named trumpet_key(int pc) {
  // Keys are pitch classes with C = 0; a shift is given as steps, semitones and octaves from
  // written to sounding pitch. D (2) sounds two semitones higher, B flat (10) two lower.
  switch (pc) {
    case 0: return Named::concert();
    case 2: return Named::by(1, 2, 0);
    case 3: return Named::by(2, 3, 0);
    case 4: return Named::by(2, 4, 0);
    case 5: return Named::by(3, 5, 0);
    case 9: return Named::by(-2, -3, 0);
    case 10: return Named::by(-1, -2, 0);
    default: return Named::undetermined();
  }
}

}  // namespace

// Splits at white space, brackets, commas, full stops and slashes, then drops what only numbers
// the player. "horn 2 in f" gives horn, in, f, and "1st" vanishes. Apostrophes and hyphens do not
// split, so "d'amore" and "e-bass" stay whole.
std::vector<std::string> name_words(std::string_view text) {
  std::vector<std::string> pieces;
  std::string cur;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t sp = space_at(text, i);
    char c = text[i];
    if (sp > 0 || c == '(' || c == ')' || c == ',' || c == '.' || c == '/') {
      pieces.push_back(std::move(cur));
      cur.clear();
      i += sp > 0 ? sp : 1;
      continue;
    }
    cur.push_back(c);
    ++i;
  }
  pieces.push_back(std::move(cur));
  std::vector<std::string> out;
  for (std::string& p : pieces) {
    while (!p.empty() && std::isdigit(static_cast<unsigned char>(p.back()))) p.pop_back();
    std::size_t lead = 0;
    while (lead < p.size() && std::isdigit(static_cast<unsigned char>(p[lead]))) ++lead;
    // Leading digits are skipped only for this test; a word that is kept still has them, while
    // trailing digits are already gone.
    std::string_view after = std::string_view(p).substr(lead);
    if (p.empty() || after.empty() || after == "i" || after == "ii" || after == "iii" || after == "iv" ||
        after == "st" || after == "nd" || after == "rd" || after == "th")
      continue;
    out.push_back(std::move(p));
  }
  return out;
}

// The pitch class a lower-case key word names, or nothing. Exact German names are tried first,
// then a sol-fa syllable or letter followed by an optional accidental.
std::optional<int> key_of(std::string_view w, bool german) {
  if (w.size() == 1) {
    switch (w[0]) {
      // A lone b is B flat in German naming; elsewhere it is left unread, as it may also stand for
      // bass.
      case 'b': return german ? std::optional<int>(10) : std::nullopt;
      case 'h': return 11;
      case 'a': return 9;
      case 'c': return 0;
      case 'd': return 2;
      case 'e': return 4;
      case 'f': return 5;
      case 'g': return 7;
      default: break;
    }
  }
  if (w.size() == 3) {
    if (w == "des") return 1;
    if (w == "ges") return 6;
    if (w == "ces") return 11;
    if (w == "fis") return 6;
    if (w == "cis") return 1;
  }
  // These need a rule of their own: read as letters, e and a would be left with an "s" that is no
  // accidental.
  if (w == "es") return 3;
  if (w == "as") return 8;
  static const std::pair<std::string_view, int> solfege[] = {{"do", 0},  {"re", 2}, {"mi", 4}, {"fa", 5},
                                                             {"sol", 7}, {"la", 9}, {"si", 11}};
  static const std::pair<std::string_view, int> letters[] = {{"a", 9}, {"b", 11}, {"c", 0}, {"d", 2},
                                                             {"e", 4}, {"f", 5},  {"g", 7}};
  // Syllables go before letters, otherwise "do" would be taken as d with an unknown rest. There is
  // no second try with a letter once a syllable has matched.
  std::optional<std::pair<std::size_t, int>> found;
  for (const auto& [n, pc] : solfege)
    if (w.starts_with(n)) {
      found = std::pair{n.size(), pc};
      break;
    }
  if (!found)
    for (const auto& [n, pc] : letters)
      if (w.starts_with(n)) {
        found = std::pair{n.size(), pc};
        break;
      }
  if (!found) return std::nullopt;
  std::string_view rest = w.substr(found->first);
  int pc = found->second;
  if (rest.empty()) return pc;
  if (rest == "#" || rest == "sharp" || rest == "-sharp") return (pc + 1) % 12;
  // Adding 11 modulo 12 goes one semitone down without turning negative: "bb" is 11 + 11 = 22, so
  // 10, and "cb" is 11.
  if (rest == "b" || rest == "flat" || rest == "-flat") return (pc + 11) % 12;
  return std::nullopt;
}

// The first rule that fits decides, so the order matters: names that contain a family word but
// have a fixed shift must come before the families. The result is undetermined when the instrument
// transposes but its key cannot be told.
Named of_name(std::string_view name) {
  std::string s(name);
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Upper-case letters outside ASCII that the word lists hold in lower case.
  replace_all(s, "\xC3\x96", "\xC3\xB6");  // Ö
  replace_all(s, "\xC3\x9C", "\xC3\xBC");  // Ü
  replace_all(s, "\xC3\x89", "\xC3\xA9");  // É
  replace_all(s, "\xE2\x99\xAD", "b");     // ♭
  replace_all(s, "\xE2\x99\xAF", "#");     // ♯
  // Joining the accidental to its letter keeps the key one word: "b flat clarinet" becomes "bb
  // clarinet". Left apart, the split would give b and flat, and neither reads as B flat.
  replace_all(s, "-flat", "b");
  replace_all(s, " flat", "b");
  replace_all(s, "-sharp", "#");
  Words w = name_words(s);

  // The sizes written out are tested before the one-letter forms. The third value adds octaves: a
  // tenor sounds 2 + 12 = 14 semitones below what is written.
  if (any(w, {"sax", "saxes", "saxofon", "saxophon", "saxofono", "saxophone"})) {
    if (has(w, "sopranino")) return Named::by(2, 3, 0);
    if (has(w, "soprano")) return Named::by(-1, -2, 0);
    if (any(w, {"alto", "alt"})) return Named::by(-5, -9, 0);
    if (has(w, "tenor")) return Named::by(-1, -2, -1);
    if (any(w, {"baritone", "bariton"})) return Named::by(-5, -9, -1);
    if (has(w, "bass")) return Named::by(-1, -2, -2);
    if (has(w, "s")) return Named::by(-1, -2, 0);
    if (has(w, "a")) return Named::by(-5, -9, 0);
    if (any(w, {"t", "ten"})) return Named::by(-1, -2, -1);
    if (any(w, {"bar", "bari"})) return Named::by(-5, -9, -1);
    return Named::undetermined();
  }
  // Must come before the horn family, where "e hn" would be taken for a horn in E.
  if ((any(w, {"english", "anglais", "inglese"}) && any(w, kHorn)) || has(w, "englischhorn") ||
      (has(w, "e") && has(w, "hn")))
    return Named::by(-4, -7, 0);
  if (any(w, {"basset", "bassetthorn"})) return Named::by(-4, -7, 0);
  // The search is within the word, since "d'amore" is not split at its apostrophe.
  if (any(w, {"ob", "oboe"}) &&
      std::any_of(w.begin(), w.end(), [](const std::string& x) { return x.find("amore") != std::string::npos; }))
    return Named::by(-2, -3, 0);
  if (any(w, kFlute) && any(w, {"alto", "alt"})) return Named::by(-3, -5, 0);
  if (any(w, kFlute) && has(w, "bass")) return Named::by(0, 0, -1);
  // Stops a piccolo trumpet from reaching the next rule, which would put it an octave up.
  if (any(w, kTrumpet) && any(w, {"picc", "piccolo"})) return Named::undetermined();
  if (any(w, {"picc", "ottavino", "piccolo"})) return Named::by(0, 0, 1);
  if (has(w, "kleine") && has(w, "flöte")) return Named::by(0, 0, 1);
  // A name with words of several families goes to the first in this order.
  Family fam = any(w, kClarinet)  ? Family::Clarinet
               : any(w, kTrumpet) ? Family::Trumpet
               : any(w, kHorn)    ? Family::Horn
               : any(w, kCornet)  ? Family::Cornet
                                  : Family::None;
  // Only tried when no family matched, so a contrabass clarinet is not taken for the string
  // instrument.
  if (fam == Family::None &&
      (any(w, {"cbs", "contrabass", "kontrabass", "kontrabasse", "contrebasse", "contrabasses", "contrabbasso", "cb",
               "db"}) ||
       (any(w, {"double", "string"}) && has(w, "bass"))) &&
      // The abbreviated trombone and the marimba are excluded as their full names are: a
      // contrabass trombone or marimba is written at its sounding pitch.
      !any(w, {"tuba", "flute", "fagott", "posaune", "bassoon", "trombone", "trombones", "tbn", "marimba", "mrm"}))
    return Named::by(0, 0, -1);
  if (any(w, {"cbn", "cbsn", "kontrafagott", "contrebasson", "contrabassoon", "contrafagotto"}))
    return Named::by(0, 0, -1);
  if (any(w, {"bass", "b"}) && any(w, {"gtr", "guit", "guitar"})) return Named::by(0, 0, -1);
  if (any(w, {"electric", "elettrico", "eléctrico", "électrique", "elektrischer"}) &&
      any(w, {"bass", "basso", "basse", "bajo"}))
    return Named::by(0, 0, -1);
  if (any(w, {"bassgitarre", "e-bass"})) return Named::by(0, 0, -1);
  if (any(w, {"glsp", "glock", "glockenspiel"})) return Named::by(0, 0, 2);
  if (any(w, {"celesta", "celeste"})) return Named::by(0, 0, 1);
  if (any(w, {"xyl", "xylo", "xylophon", "xylophone"})) return Named::by(0, 0, 1);
  if (any(w, {"flghn", "flicorno", "flügelhorn", "flugelhorn"})) return Named::by(-1, -2, 0);
  if (any(w, {"mph", "mello", "mellophone"})) return Named::by(-4, -7, 0);
  if (any(w, {"rec", "recorder"}) && any(w, {"s", "soprano", "descant"})) return Named::by(0, 0, 1);
  // Past this point the name belongs to one of the four families, and its key has to be found.
  if (fam == Family::None || any(w, kGuitar)) return Named::concert();
  // The spelling of the instrument decides how a lone b is read: "klarinette in b" gives B flat,
  // "clarinet in b" gives no key.
  bool german = any(w, {"klar", "kornett", "hörner", "trompete", "waldhorn", "trompeten", "klarinetten", "klarinette"});
  std::optional<std::size_t> key_at;
  // The key is the word after "in" or "en". Without either, only the first of two or more words
  // can be the key, as in "bb clarinet"; a single word names none.
  auto in = std::find_if(w.begin(), w.end(), [](const std::string& x) { return x == "in" || x == "en"; });
  if (in != w.end()) {
    if (in + 1 != w.end()) key_at = std::size_t(in + 1 - w.begin());
  } else if (w.size() >= 2) {
    key_at = 0;
  }
  std::optional<int> pc = key_at ? key_of(w[*key_at], german) : std::nullopt;
  // "B." abbreviates "bass" when it is not the key word itself ("A B. Cl.", "B♭ B. Tpt.").
  bool bass_b = false;
  // An empty key_at differs from every index, so without a key position any lone b counts as bass.
  for (std::size_t i = 0; i < w.size(); ++i) bass_b = bass_b || (w[i] == "b" && key_at != i);
  // A bass clarinet needs no readable key: A gives 3 + 12 = 15 semitones down, and anything else
  // is treated as B flat, 14 down.
  if (fam == Family::Clarinet) {
    // A bass clarinet in A sounds a tenth below, not a ninth.
    if (any(w, {"bas", "bass", "bajo", "basso", "basse", "bassklarinette"}) || bass_b)
      return pc == 9 ? Named::by(-2, -3, -1) : Named::by(-1, -2, -1);
    if (!german) {
      std::string_view t = s;
      while (!t.empty() && space_at(t, 0) > 0) t.remove_prefix(space_at(t, 0));
      // In "b. cl." the b stands at the key's place, so bass_b is false and key_of gives nothing.
      // The full stop, which the split removed, is looked up in the text itself.
      if (t.starts_with("b.") && w.size() == 2) return Named::by(-1, -2, -1);
    }
  }
  if (!pc) return Named::undetermined();
  // A bass trumpet sounds an octave below the trumpet of its key.
  if (fam == Family::Trumpet && (has(w, "bass") || bass_b)) {
    // In E flat the trumpet's 3 semitones up become 9 down. A concert result has no shift to lower
    // and is replaced by a plain octave down; an undetermined one stays so.
    Named n = trumpet_key(*pc);
    if (n.kind == Named::Kind::Shifted) n.shift.octave = int8_t(n.shift.octave - 1);
    if (n.kind == Named::Kind::Concert) n = Named::by(0, 0, -1);
    return n;
  }
  auto U = Named::undetermined();
  // The same key can lie on different sides of the written pitch: an E flat horn sounds 9
  // semitones lower, the other families 3 higher. Combinations the table does not settle, such as
  // a horn in C or B flat, stay undetermined.
  switch (*pc) {
    case 0: return fam == Family::Horn ? U : Named::concert();
    case 2: return fam == Family::Horn ? Named::by(-6, -10, 0) : fam == Family::Cornet ? U : Named::by(1, 2, 0);
    case 3: return fam == Family::Horn ? Named::by(-5, -9, 0) : Named::by(2, 3, 0);
    case 4: return fam == Family::Trumpet ? Named::by(2, 4, 0) : fam == Family::Horn ? Named::by(-5, -8, 0) : U;
    case 5: return fam == Family::Trumpet ? Named::by(3, 5, 0) : fam == Family::Horn ? Named::by(-4, -7, 0) : U;
    case 7: return fam == Family::Horn ? Named::by(-3, -5, 0) : U;
    case 8: return fam == Family::Horn ? Named::by(-2, -4, 0) : U;
    case 9: return Named::by(-2, -3, 0);
    case 10: return fam == Family::Horn ? U : Named::by(-1, -2, 0);
    default: return U;
  }
}

// Gives one decision per part, for as many parts as both lists cover. A part without a name counts
// as concert pitch.
std::vector<Decision> decide(const std::vector<std::optional<std::string>>& names,
                             const std::vector<std::optional<int32_t>>& keys) {
  std::size_t n = std::min(names.size(), keys.size());
  std::vector<Named> read;
  for (std::size_t i = 0; i < n; ++i) read.push_back(names[i] ? of_name(*names[i]) : Named::concert());
  // Most frequent key among concert and octave parts; ties go to the key first seen last.
  std::map<int32_t, std::pair<std::size_t, std::size_t>> count;  // key -> (count, first index)
  for (std::size_t i = 0; i < n; ++i) {
    // These parts show the key the music sounds in, as an octave shift leaves the signature alone.
    // Parts without a known key do not vote.
    bool plain =
        read[i].kind == Named::Kind::Concert || (read[i].kind == Named::Kind::Shifted && read[i].shift.chromatic == 0);
    if (!plain || !keys[i]) continue;
    // The index is stored only when a key is first met, while the count grows with every part that
    // has it.
    auto [it, fresh] = count.try_emplace(*keys[i], 0, i);
    ++it->second.first;
  }
  std::optional<int32_t> common;
  std::size_t best = 0, best_first = 0;
  for (const auto& [k, cf] : count)
    if (!common || cf.first > best || (cf.first == best && cf.second > best_first)) {
      common = k;
      best = cf.first;
      best_first = cf.second;
    }
  // The remainder of a negative number is negative in C++, so 12 is added before the second
  // remainder.
  auto mod12 = [](int64_t v) { return int(((v % 12) + 12) % 12); };
  std::vector<Decision> out;
  for (std::size_t i = 0; i < n; ++i) {
    const Named& r = read[i];
    if (r.kind == Named::Kind::Concert) {
      out.push_back(Named::concert());
      continue;
    }
    if (r.kind == Named::Kind::Shifted && r.shift.chromatic != 0 && common && keys[i]) {
      int32_t p = *keys[i], k = *common;
      // One semitone is 7 steps on the circle of fifths. For a B flat clarinet, -7 * -2 = 14, so
      // with the common key at 0 it must be written with 2 sharps. Modulo 12 also accepts
      // enharmonic spellings, such as 5 flats for 7 sharps.
      if (mod12(p - k) == mod12(-7 * int64_t(r.shift.chromatic))) {
        out.push_back(r);
        continue;
      }
      // A part that shares the common signature is written at sounding pitch despite its name.
      // Without sharps or flats this proves nothing, as a transposing part may simply be printed
      // without a signature, so k = 0 is left undetermined.
      if (mod12(p) == mod12(k) && k != 0) {
        out.push_back(Named::concert());
        continue;
      }
    }
    // With no part at concert pitch to check its key against (a solo part, a score of transposing
    // instruments) the name is all there is, and a part named for its instrument is written for
    // it.
    if (r.kind == Named::Kind::Shifted && r.shift.chromatic != 0 && !common) {
      out.push_back(r);
      continue;
    }
    // Also reached by a named transposition whose signature fits neither test, or is unknown while
    // the other parts do have a common key.
    out.push_back(Named::undetermined());
  }
  return out;
}

}  // namespace score_reader::assembly
