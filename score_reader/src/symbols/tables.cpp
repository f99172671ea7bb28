/*
 * Maps a glyph's identity to a Symbol by fixed rules, starting from a code point, a code point
 * together with its font's name, or a glyph name. The lookups share no state; in each, rules run
 * in order and the first match returns, so a special case has to stand above the wider range or
 * prefix that would also take it. smufl_name sends the names in its table back through smufl,
 * which keeps one meaning for a name and its code. Two results carry no music and must not be
 * mixed up: Ignored means a rule matched and the glyph has no symbol of its own, while `return {}`
 * is Unknown, meaning that no rule matched.
 */
#include "score_reader/src/symbols/tables.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "base/src/ascii.hpp"

namespace score_reader::symbols {

namespace {

using K = SymbolKind;

Symbol unit(K k) { return Symbol::unit(k); }
Symbol ignored() { return unit(K::Ignored); }
Symbol xhead(Notehead s, Head f) { return Symbol::x_head(DrumHead{s, f}); }

// Both ends are inclusive, so a single code is written with lo equal to hi.
struct Range {
  uint32_t lo, hi;
};

bool in(uint32_t u, std::initializer_list<Range> ranges) {
  for (const Range& r : ranges)
    if (u >= r.lo && u <= r.hi) return true;
  return false;
}

// The size test must come first: with a suffix longer than the text, the unsigned subtraction
// would wrap and substr would throw.
bool ends(std::string_view s, std::string_view p) { return s.size() >= p.size() && s.substr(s.size() - p.size()) == p; }


}  // namespace

// Covers the codes 0xE000 to 0xEDFF, and all others are Unknown at once. Single codes are settled
// by the switch; those it leaves fall through to the range rules, where the offset from the start
// of the range gives the value. A code inside the block that no rule names also ends as Unknown.
Symbol smufl(uint32_t u) {
  if (u < 0xE000 || u > 0xEDFF) return {};
  if (in(u, {{0xE000, 0xE000}, {0xE003, 0xE006}, {0xE040, 0xE042}, {0xE045, 0xE04F}})) return ignored();
  // These two codes sit in the gap left between 0xE042 and 0xE045 in the ignored ranges above.
  if (in(u, {{0xE043, 0xE044}})) return unit(K::RepeatDot);
  switch (u) {
    case 0xE050:
    case 0xE057: return Symbol::clef(Clef::G);
    case 0xE052: return Symbol::clef(Clef::G8vb);
    case 0xE053: return Symbol::clef(Clef::G8va);
    case 0xE054: return Symbol::clef(Clef::G15ma);
    case 0xE05C: return Symbol::clef(Clef::C);
    case 0xE062: return Symbol::clef(Clef::F);
    case 0xE064: return Symbol::clef(Clef::F8vb);
    case 0xE065: return Symbol::clef(Clef::F8va);
    case 0xE069:
    case 0xE06A: return unit(K::PercussionClef);
    case 0xE08A: return unit(K::CommonTime);
    case 0xE08B: return unit(K::CutTime);
    case 0xE0A0:
    case 0xE0A1: return Symbol::head(Head::Breve);
    case 0xE0A2: return Symbol::head(Head::Whole);
    case 0xE0A3: return Symbol::head(Head::Half);
    case 0xE0A4: return Symbol::head(Head::Black);
    // From here to 0xE0C7 the shape and the fill are separate fields of the symbol, so an X of
    // half value stays distinct from a black X and from an ordinary half head.
    case 0xE0A7: return xhead(Notehead::X, Head::Whole);
    case 0xE0A8: return xhead(Notehead::X, Head::Half);
    case 0xE0A9:
    case 0xE0AA: return xhead(Notehead::X, Head::Black);
    case 0xE0B3: return xhead(Notehead::CircleX, Head::Black);
    case 0xE0BE:
    case 0xE0C0:
    case 0xE0C2:
    case 0xE0C9:
    case 0xE0CB: return xhead(Notehead::Triangle, Head::Black);
    case 0xE0BF:
    case 0xE0C1:
    case 0xE0C8:
    case 0xE0CA: return xhead(Notehead::Triangle, Head::Hollow);
    case 0xE0C3:
    case 0xE0C4: return xhead(Notehead::InvertedTriangle, Head::Whole);
    case 0xE0C5: return xhead(Notehead::InvertedTriangle, Head::Half);
    case 0xE0C6: return xhead(Notehead::InvertedTriangle, Head::Hollow);
    case 0xE0C7: return xhead(Notehead::InvertedTriangle, Head::Black);
    // Slash heads have their own kind and keep only a fill, so they do not pass
    // Symbol::is_note_head.
    case 0xE100:
    case 0xE101: return Symbol::slash_head(Head::Black);
    case 0xE102: return Symbol::slash_head(Head::Whole);
    case 0xE103: return Symbol::slash_head(Head::Half);
    case 0xE1B8: return Symbol::head(Head::HollowDiamond);
    case 0xE1B9: return Symbol::head(Head::BlackDiamond);
    // Precomposed notes: the head and stem are one glyph, the second argument is stem up, and the
    // flag count is 0 in all four.
    case 0xE1D3: return Symbol::note(Head::Half, true, 0);
    case 0xE1D4: return Symbol::note(Head::Half, false, 0);
    case 0xE1D5: return Symbol::note(Head::Black, true, 0);
    case 0xE1D6: return Symbol::note(Head::Black, false, 0);
    case 0xE1E7: return unit(K::Dot);
    case 0xE4E1: return unit(K::BarRest);
    case 0xE4E2: return unit(K::BreveRest);
    case 0xE4F4: return Symbol::rest(Value::Whole);
    case 0xE4F5: return Symbol::rest(Value::Half);
    case 0xE500: return unit(K::BarRepeat);
    // In the ottava cases the second argument has three states: nothing for the bare figure, false
    // for alta, true for bassa. 0xE514 to 0xE519 repeat the pattern for two and three octaves.
    case 0xE510: return Symbol::ottava(1, std::nullopt);
    case 0xE511: return Symbol::ottava(1, false);
    case 0xE512:
    case 0xE513: return Symbol::ottava(1, true);
    case 0xE514: return Symbol::ottava(2, std::nullopt);
    case 0xE515: return Symbol::ottava(2, false);
    case 0xE516: return Symbol::ottava(2, true);
    case 0xE517: return Symbol::ottava(3, std::nullopt);
    case 0xE518: return Symbol::ottava(3, false);
    case 0xE519: return Symbol::ottava(3, true);
    case 0xE51A:
    case 0xE51B: return ignored();
    // These give the same symbols as 0xE513, 0xE516 and 0xE519, so code that compares symbols
    // cannot tell the spellings apart.
    case 0xE51C: return Symbol::ottava(1, true);
    case 0xE51D: return Symbol::ottava(2, true);
    case 0xE51E: return Symbol::ottava(3, true);
    case 0xE566:
    case 0xE56E: return Symbol::ornament(Ornament::Trill);
    case 0xE567:
    case 0xE569:
    case 0xE56F: return Symbol::ornament(Ornament::Turn);
    case 0xE568: return Symbol::ornament(Ornament::ReverseTurn);
    case 0xE56C: return Symbol::ornament(Ornament::Prall);
    case 0xE56D: return Symbol::ornament(Ornament::Mordent);
    // This code directly follows the tuplet digits 0xE880 to 0xE889, whose range below stops short
    // of it.
    case 0xE88A: return unit(K::TupletColon);
    default: break;
  }
  // The offset is the digit itself: 0xE084 - 0xE080 = 4. The range must stay ten codes long, as
  // 0xE08A and 0xE08B are the common and cut time signs.
  if (u >= 0xE080 && u <= 0xE089) return Symbol::digit(uint8_t(u - 0xE080));
  if (u >= 0xED10 && u <= 0xED19) return Symbol::digit(uint8_t(u - 0xED10));
  // Tuplet digits are a kind of their own, so a tuplet 3 never compares equal to a time
  // signature's 3.
  if (u >= 0xE880 && u <= 0xE889) return Symbol::tuplet_digit(uint8_t(u - 0xE880));
  if (u >= 0xE0D8 && u <= 0xE0DD) return Symbol::head(Head::Diamond);
  // Codes alternate between hollow and black, starting with hollow: 0xE1B3 has offset 3, which is
  // odd, so it is black. The two codes left out are the diamonds, which have their own head kinds
  // in the switch.
  if (u >= 0xE1B0 && u <= 0xE1CB && u != 0xE1B8 && u != 0xE1B9)
    return Symbol::head((u - 0xE1B0) % 2 == 0 ? Head::Hollow : Head::Black);
  // Codes come in up and down pairs, one pair for each flag count. For 0xE243 the offset is 3: odd
  // means down, and 3 / 2 + 1 gives 2 flags.
  if (u >= 0xE240 && u <= 0xE247) return Symbol::flag((u - 0xE240) % 2 == 0, uint8_t((u - 0xE240) / 2 + 1));
  if (u >= 0xE260 && u <= 0xE264) {
    // The codes run in a different order from the Accidental enum, so the offset can't be cast
    // directly: 0xE260 is a flat, but the enum's value 0 is Sharp.
    static constexpr Accidental order[] = {Accidental::Flat, Accidental::Natural, Accidental::Sharp,
                                           Accidental::DoubleSharp, Accidental::DoubleFlat};
    return Symbol::accidental(order[u - 0xE260]);
  }
  if (u >= 0xE26A && u <= 0xE26D) return unit(K::Paren);
  // Here the cast is direct and relies on Value being declared from Whole to SixtyFourth in code
  // order: 0xE4E6 has offset 3, which is Eighth. Reordering that enum would change what these
  // codes mean.
  if (u >= 0xE4E3 && u <= 0xE4E9) return Symbol::rest(Value(u - 0xE4E3));
  if (u >= 0xE560 && u <= 0xE565) return unit(K::GraceSlash);
  // Gaps between these ranges are deliberate in effect: a code such as 0xE5E4 or 0xE5E7 comes out
  // Unknown, not Ignored. Widening a range therefore changes the answer for the codes it takes in.
  if (in(u, {{0xE220, 0xE224},
             {0xE4A0, 0xE4DF},
             {0xE520, 0xE54F},
             {0xE5D0, 0xE5E3},
             {0xE5E5, 0xE5E6},
             {0xE5E8, 0xE5EE},
             {0xE610, 0xE613},
             {0xE650, 0xE67F},
             {0xE843, 0xE844},
             {0xE8F8, 0xE8F8},
             {0xEA50, 0xEA6F},
             {0xEAA0, 0xEAA4},
             {0xEAA9, 0xEAAA},
             {0xEAAD, 0xEAAF},
             {0xED40, 0xED41}}))
    return ignored();
  return {};
}

// Codes above the shared block mean something only within one font family, so the family is looked
// for anywhere in the lowercased font name. Each family's switch returns in its default case, so a
// code it lacks is never tried against another family.
Symbol smufl_private(std::string_view font, uint32_t u) {
  std::string l = base::ascii_lower(font);
  // This must precede the family tests: a name such as "BravuraText" also contains "bravura" and
  // would otherwise be read with that family's codes.
  if (l.find("text") != std::string::npos) return {};
  if (l.find("bravura") != std::string::npos) {
    switch (u) {
      case 0xF401: return ignored();
      case 0xF472: return Symbol::clef(Clef::G);
      case 0xF474: return Symbol::clef(Clef::F);
      case 0xF4BB: return Symbol::head(Head::Breve);
      case 0xF4BC: return Symbol::head(Head::Whole);
      case 0xF4BD: return Symbol::head(Head::Half);
      case 0xF4BE: return Symbol::head(Head::Black);
      case 0xF4E3: return Symbol::slash_head(Head::Black);
      default: return {};
    }
  }
  if (l.find("petaluma") != std::string::npos) {
    switch (u) {
      case 0xF400: return ignored();
      case 0xF4BC: return Symbol::head(Head::Whole);
      case 0xF4BD: return Symbol::head(Head::Half);
      case 0xF4BE: return Symbol::head(Head::Black);
      default: return {};
    }
  }
  if (l.find("leland") != std::string::npos) {
    switch (u) {
      case 0xF40F: return Symbol::flag(true, 1);
      case 0xF411: return Symbol::flag(false, 1);
      case 0xF412: return Symbol::flag(true, 2);
      case 0xF414: return Symbol::flag(false, 2);
      default: return {};
    }
  }
  return {};
}

// Reduces a glyph name to its base, looks that up exactly, and only then tries prefixes. An empty
// name, or one that starts with a dot, matches nothing and is Unknown.
Symbol smufl_name(std::string_view name) {
  // Cutting at the first dot comes before the "Legacy" test, so that a name with both, such as
  // "restHalfLegacy.alt", still reduces to "restHalf".
  if (auto dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  if (name.size() > 5 && ends(name, "Legacy")) name = name.substr(0, name.size() - 6);
  static constexpr std::pair<std::string_view, uint32_t> kNames[] = {
      {"gClef", 0xE050},
      {"gClef8vb", 0xE052},
      {"cClef", 0xE05C},
      {"fClef", 0xE062},
      {"fClef8vb", 0xE064},
      {"timeSig0", 0xE080},
      {"timeSig1", 0xE081},
      {"timeSig2", 0xE082},
      {"timeSig3", 0xE083},
      {"timeSig4", 0xE084},
      {"timeSig5", 0xE085},
      {"timeSig6", 0xE086},
      {"timeSig7", 0xE087},
      {"timeSig8", 0xE088},
      {"timeSig9", 0xE089},
      {"timeSigCommon", 0xE08A},
      {"timeSigCutCommon", 0xE08B},
      {"noteheadWhole", 0xE0A2},
      {"noteheadHalf", 0xE0A3},
      {"noteheadBlack", 0xE0A4},
      {"augmentationDot", 0xE1E7},
      {"flag8thUp", 0xE240},
      {"flag8thDown", 0xE241},
      {"flag16thUp", 0xE242},
      {"flag16thDown", 0xE243},
      {"flag32ndUp", 0xE244},
      {"flag32ndDown", 0xE245},
      {"flag64thUp", 0xE246},
      {"flag64thDown", 0xE247},
      {"accidentalFlat", 0xE260},
      {"accidentalNatural", 0xE261},
      {"accidentalSharp", 0xE262},
      {"accidentalDoubleSharp", 0xE263},
      {"accidentalDoubleFlat", 0xE264},
      {"ottava", 0xE510},
      {"ottavaAlta", 0xE511},
      {"ottavaBassa", 0xE512},
      {"ottavaBassaBa", 0xE513},
      {"quindicesima", 0xE514},
      {"quindicesimaAlta", 0xE515},
      {"quindicesimaBassa", 0xE516},
      {"ventiduesima", 0xE517},
      {"ventiduesimaAlta", 0xE518},
      {"ventiduesimaBassa", 0xE519},
      {"ottavaBassaVb", 0xE51C},
      {"quindicesimaBassaMb", 0xE51D},
      {"ventiduesimaBassaMb", 0xE51E},
      {"restWhole", 0xE4E3},
      {"restHalf", 0xE4E4},
      {"restQuarter", 0xE4E5},
      {"rest8th", 0xE4E6},
      {"rest16th", 0xE4E7},
      {"rest32nd", 0xE4E8},
      {"rest64th", 0xE4E9},
      {"tuplet0", 0xE880},
      {"tuplet1", 0xE881},
      {"tuplet2", 0xE882},
      {"tuplet3", 0xE883},
      {"tuplet4", 0xE884},
      {"tuplet5", 0xE885},
      {"tuplet6", 0xE886},
      {"tuplet7", 0xE887},
      {"tuplet8", 0xE888},
      {"tuplet9", 0xE889},
      {"ornamentTrill", 0xE566},
      {"ornamentTurn", 0xE567},
      {"ornamentTurnInverted", 0xE568},
      {"ornamentShortTrill", 0xE56C},
      {"ornamentMordent", 0xE56D},
  };
  // Adding or removing a row fails to compile until this count is changed with it.
  static_assert(std::size(kNames) == 69);
  // The code goes through smufl instead of naming a symbol here: "rest16th" gives 0xE4E7, offset 4
  // in the rests, hence Rest(Sixteenth). A row whose code smufl does not handle would return
  // Unknown at once, without reaching the prefix rules.
  for (const auto& [n, u] : kNames)
    if (n == name) return smufl(u);
  // Has to stay above the prefix list, where "artic" would turn a staccato dot into Ignored.
  if (std::string_view(name).starts_with("articStaccato") && name.find("Staccatissimo") == std::string_view::npos) return unit(K::Dot);
  if (std::string_view(name).starts_with("noteheadDiamond")) return Symbol::head(Head::Diamond);
  if (name == "ornamentTrillViennese") return Symbol::ornament(Ornament::Trill);
  for (std::string_view p : {"artic", "fermata", "breathMark", "caesura", "dynamic", "repeat", "segno", "coda",
                             "arpeggi", "tremolo", "strings", "wiggleTrill"})
    if (std::string_view(name).starts_with(p)) return ignored();
  return {};
}

// Matches whole glyph names for the most part, with prefix rules for groups that carry no symbol.
// The name is case-sensitive and is not normalised, except for the local copy used to find digits.
Symbol feta(std::string_view n) {
  static constexpr std::string_view kWords[] = {"zero", "one", "two",   "three", "four",
                                                "five", "six", "seven", "eight", "nine"};
  {
    // Only the copy is stripped: "fattened.four.alt" becomes "four" and gives 4. The full name is
    // still needed below, where "fattened.fixedwidth." is tested as a prefix.
    std::string_view w = n;
    if (std::string_view(w).starts_with("fattened.")) w.remove_prefix(9);
    if (ends(w, ".alt")) w.remove_suffix(4);
    for (std::size_t d = 0; d < 10; ++d)
      if (w == kWords[d]) return Symbol::digit(uint8_t(d));
  }
  if (n == "noteheads.s0") return Symbol::head(Head::Whole);
  if (n == "noteheads.s1") return Symbol::head(Head::Half);
  if (n == "noteheads.s2") return Symbol::head(Head::Black);
  if (n == "noteheads.sM1" || n == "noteheads.sM1neomensural" || n == "noteheads.srM1neomensural")
    return Symbol::head(Head::Breve);
  // The prefix has 11 characters, so index 11 is the character that tells the fill and the rest
  // starts at 12; the size test keeps both in bounds. "noteheads.s2harmonic" has '2' there and
  // becomes BlackDiamond.
  if (std::string_view(n).starts_with("noteheads.s") && n.size() >= 12) {
    std::string_view rest = n.substr(12);
    if (rest == "diamond" || rest == "harmonic") {
      char d = n[11];
      if (d == '0' || d == '1') return Symbol::head(Head::HollowDiamond);
      if (d == '2') return Symbol::head(Head::BlackDiamond);
      return Symbol::head(Head::Diamond);
    }
  }
  if (n == "rests.0" || n == "rests.0o") return Symbol::rest(Value::Whole);
  if (n == "rests.1" || n == "rests.1o") return Symbol::rest(Value::Half);
  if (n == "rests.2" || n == "rests.2classical") return Symbol::rest(Value::Quarter);
  if (n == "rests.3") return Symbol::rest(Value::Eighth);
  if (n == "rests.4") return Symbol::rest(Value::Sixteenth);
  if (n == "rests.5") return Symbol::rest(Value::ThirtySecond);
  if (n == "rests.6") return Symbol::rest(Value::SixtyFourth);
  if (n == "rests.M1" || n == "rests.M2" || n == "rests.M3") return unit(K::BarRest);
  if (n == "clefs.G" || n == "clefs.G_change") return Symbol::clef(Clef::G);
  if (n == "clefs.F" || n == "clefs.F_change") return Symbol::clef(Clef::F);
  if (n == "clefs.C" || n == "clefs.C_change") return Symbol::clef(Clef::C);
  // The digit in the name is two more than the number of flags: "flags.u3" is one flag up,
  // "flags.d6" four flags down. The exact length keeps longer names that start the same way out of
  // this rule.
  if (n.size() == 8 && (std::string_view(n).starts_with("flags.u") || std::string_view(n).starts_with("flags.d")) && n[7] >= '3' && n[7] <= '6')
    return Symbol::flag(n[6] == 'u', uint8_t(n[7] - '2'));
  if (n == "flags.ugrace" || n == "flags.dgrace") return unit(K::GraceSlash);
  if (n == "dots.dot") return unit(K::Dot);
  if (n == "timesig.C44") return unit(K::CommonTime);
  if (n == "timesig.C22") return unit(K::CutTime);
  if (n == "accidentals.sharp" || n == "accidentals.2") return Symbol::accidental(Accidental::Sharp);
  if (n == "accidentals.flat" || n == "accidentals.M2") return Symbol::accidental(Accidental::Flat);
  if (n == "accidentals.natural" || n == "accidentals.0") return Symbol::accidental(Accidental::Natural);
  if (n == "accidentals.doublesharp" || n == "accidentals.4") return Symbol::accidental(Accidental::DoubleSharp);
  if (n == "accidentals.flatflat" || n == "accidentals.M4") return Symbol::accidental(Accidental::DoubleFlat);
  if (n == "accidentals.leftparen" || n == "accidentals.rightparen") return unit(K::Paren);
  if (n == "scripts.trill") return Symbol::ornament(Ornament::Trill);
  if (n == "scripts.prall") return Symbol::ornament(Ornament::Prall);
  if (n == "scripts.mordent") return Symbol::ornament(Ornament::Mordent);
  if (n == "scripts.turn" || n == "scripts.haydnturn" || n == "scripts.slashturn")
    return Symbol::ornament(Ornament::Turn);
  if (n == "scripts.reverseturn") return Symbol::ornament(Ornament::ReverseTurn);
  // These compound signs have no Ornament value of their own and are all reported as Trill.
  for (std::string_view t :
       {"scripts.upprall", "scripts.downprall", "scripts.prallprall", "scripts.prallmordent", "scripts.upmordent",
        "scripts.downmordent", "scripts.lineprall", "scripts.pralldown", "scripts.prallup"})
    if (n == t) return Symbol::ornament(Ornament::Trill);
  // Takes every remaining script, so a script that should have a symbol must be tested above this
  // line.
  if (std::string_view(n).starts_with("scripts.")) return ignored();
  for (std::string_view p : {"pedal.", "ties.", "brackettips.", "figbass.", "brace", "fattened.fixedwidth."})
    if (std::string_view(n).starts_with(p)) return ignored();
  // An accidental with this suffix fails the exact comparisons above and is dropped here; any
  // other unlisted accidental name stays Unknown.
  if (std::string_view(n).starts_with("accidentals.") && ends(n, ".figbass")) return ignored();
  // Compared whole, not as prefixes: a prefix "r" would also swallow an unlisted rest such as
  // "rests.7", which now comes out Unknown.
  for (std::string_view t :
       {"arpeggio", "space", "comma", "period", "hyphen", "endash", "plus", "f", "m", "p", "r", "s", "z"})
    if (n == t) return ignored();
  return {};
}

}  // namespace score_reader::symbols
