/*
 * Turns what a PDF says of a glyph, namely its font name, character code, Unicode value, glyph
 * name and advance, into a music symbol. classify_glyph settles the cases that need the advance
 * width and passes the rest to classify_named, which normalises the Unicode value, asks family for
 * the font's group and applies that group's table. A correction by the user, carried in the glyph
 * name, is tested first in both. The helpers after them translate glyph names and text-font
 * letters to characters and recognise fonts by name or by the glyph names they hold. The last part
 * finds a character from outline measures alone. No function keeps changing state, but the order
 * of the tests decides many results.
 */
#include "score_reader/src/symbols/classify.hpp"

#include <cmath>
#include <cstdlib>
#include <iterator>

#include "score_reader/src/pdf/fonts/encodings.hpp"
#include "score_reader/src/pdf/overrides.hpp"
#include "score_reader/src/symbols/legacy.hpp"
#include "score_reader/src/symbols/tables.hpp"
#include "base/src/ascii.hpp"

namespace score_reader::symbols {

namespace {

using K = SymbolKind;
using pdf::fonts::BaseEncoding;

bool has(std::string_view s, std::string_view p) { return s.find(p) != std::string_view::npos; }

// Accepts exactly "uni" and four hex digits of either case, so longer forms such as "uni266F0041"
// are refused. "uni266F" builds 2, 38, 614, 9839, which is U+266F.
std::optional<char32_t> uni_name(std::string_view name) {
  if (name.size() != 7 || !std::string_view(name).starts_with("uni")) return std::nullopt;
  uint32_t v = 0;
  for (char c : name.substr(3)) {
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                   : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + uint32_t(d);
  }
  // Surrogate halves are not characters by themselves, so a name that spells one counts as no
  // character.
  if (v >= 0xD800 && v <= 0xDFFF) return std::nullopt;
  return char32_t(v);
}

bool pua(uint32_t u) { return u >= 0xE000 && u <= 0xF8FF; }

Symbol target_symbol(pdf::Target t) {
  using T = pdf::Target;
  switch (t) {
    case T::HeadBlack: return Symbol::head(Head::Black);
    case T::HeadHalf: return Symbol::head(Head::Half);
    case T::HeadWhole: return Symbol::head(Head::Whole);
    case T::RestWhole: return Symbol::rest(Value::Whole);
    case T::RestHalf: return Symbol::rest(Value::Half);
    case T::RestQuarter: return Symbol::rest(Value::Quarter);
    case T::RestEighth: return Symbol::rest(Value::Eighth);
    case T::Rest16th: return Symbol::rest(Value::Sixteenth);
    case T::Rest32nd: return Symbol::rest(Value::ThirtySecond);
    case T::FlagUp1: return Symbol::flag(true, 1);
    case T::FlagUp2: return Symbol::flag(true, 2);
    case T::FlagUp3: return Symbol::flag(true, 3);
    case T::FlagDown1: return Symbol::flag(false, 1);
    case T::FlagDown2: return Symbol::flag(false, 2);
    case T::FlagDown3: return Symbol::flag(false, 3);
    case T::Sharp: return Symbol::accidental(Accidental::Sharp);
    case T::Flat: return Symbol::accidental(Accidental::Flat);
    case T::Natural: return Symbol::accidental(Accidental::Natural);
    case T::DoubleSharp: return Symbol::accidental(Accidental::DoubleSharp);
    case T::DoubleFlat: return Symbol::accidental(Accidental::DoubleFlat);
    case T::ClefG: return Symbol::clef(Clef::G);
    case T::ClefF: return Symbol::clef(Clef::F);
    case T::ClefC: return Symbol::clef(Clef::C);
    case T::Dot: return Symbol::unit(K::Dot);
    case T::Paren: return Symbol::unit(K::Paren);
    // Both give a definite Ignored symbol, not Unknown, so the glyph stops here and the family
    // rules cannot turn it back into music.
    case T::Ignore:
    case T::Text: return Symbol::unit(K::Ignored);
  }
  return {};
}

// Gives nothing both for a name without the prefix and for a prefixed name whose target is not
// known; in either case the caller goes on with its ordinary rules.
std::optional<Symbol> override_symbol(const std::optional<std::string>& name) {
  if (!name || name->size() < kOverridePrefix.size() || !std::string_view(*name).starts_with(kOverridePrefix)) return std::nullopt;
  if (auto t = pdf::target_of(std::string_view(*name).substr(kOverridePrefix.size()))) return target_symbol(*t);
  return std::nullopt;
}

// The common SMuFL table answers first; the font's private table is asked only for a code point
// the common one leaves Unknown.
Symbol smufl_code_point(std::string_view font, uint32_t u) {
  Symbol s = smufl(u);
  if (!s.is(K::Unknown)) return s;
  return smufl_private(font, u);
}

}  // namespace

// The name is compared in lower case and the first match wins, so narrow tests must stay above the
// broad substring lists near the end. A new font whose name contains a listed word, such as "jazz"
// or "opus", needs its own test before those lists.
FontFamily family(std::string_view font) {
  std::string l = base::ascii_lower(font);
  std::size_t n = l.size();
  // The bare name is a family of its own and has to match whole. "MScore" is Mscore, "MScore1" is
  // MscoreText, and any other longer name that starts the same way, such as "MScore-20", is
  // MscoreLegacy.
  if (n == 6 && l == "mscore") return FontFamily::Mscore;
  if ((n >= 7 && std::string_view(l).starts_with("mscore1")) || (n >= 10 && std::string_view(l).starts_with("mscoretext"))) return FontFamily::MscoreText;
  if (n >= 7 && std::string_view(l).starts_with("mscore")) return FontFamily::MscoreLegacy;
  if ((n >= 10 && std::string_view(l).starts_with("emmentaler")) || std::string_view(l).starts_with("feta") || (n >= 13 && std::string_view(l).starts_with("pfaemmentaler")))
    return FontFamily::Feta;
  if (std::string_view(l).starts_with("nwcv")) return FontFamily::NoteWorthy;
  if (l == "ttkstava") return FontFamily::TtkStava;
  if (l == "type3 mup") return FontFamily::Mup;
  if (l == "aloisennew") return FontFamily::AloisenNew;
  if (l == "extrasymbols") return FontFamily::ExtraSymbols;
  if (std::string_view(l).starts_with("texxsl") || std::string_view(l).starts_with("tex-xsl")) return FontFamily::MusixTexSlur;
  // Has to come before the next test, whose prefix "texmusix" also begins these names.
  if (n >= 11 && (std::string_view(l).starts_with("texmusixspx") || std::string_view(l).starts_with("tex-musixspx"))) return FontFamily::MusixTexSpecial;
  if (std::string_view(l).starts_with("texmusix") || std::string_view(l).starts_with("tex-musix")) return FontFamily::MusixTex;
  if (has(l, "capella3")) return FontFamily::Capella;
  if (std::string_view(l).starts_with("opusspecial") || std::string_view(l).starts_with("helsinkispecial")) return FontFamily::OpusSpecial;
  if (std::string_view(l).starts_with("opuschords")) return FontFamily::OpusChords;
  if ((std::string_view(l).starts_with("opusfiguredbass") || std::string_view(l).starts_with("helsinkifiguredbass")) && !has(l, "extras"))
    return FontFamily::FiguredBass;
  // These names contain "opus" and would otherwise be caught by the Maestro list below. An Opus
  // figured bass font with "extras" in its name also ends here, as the test above lets it through.
  if (std::string_view(l).starts_with("opusnoteheads") || std::string_view(l).starts_with("opuspercussion") || std::string_view(l).starts_with("opusfiguredbass"))
    return FontFamily::NotMusic;
  // Must run before the next list: "Finale Maestro", "Finale Jazz" and "MuseJazz" contain
  // "maestro" or "jazz" and would otherwise be read with the Maestro layout instead of as SMuFL.
  for (std::string_view k :
       {"bravura",        "leland",      "petaluma",   "finale maestro",  "finalemaestro",  "finale broadway",
        "finalebroadway", "finale jazz", "finalejazz", "finale ash",      "finaleash",      "sebastian",
        "gootville",      "abc2svg",     "musejazz",   "finale engraver", "finaleengraver", "finale legacy",
        "finalelegacy",   "november",    "leipzig"})
    if (has(l, k)) return FontFamily::Smufl;
  for (std::string_view k :
       {"maestro", "petrucci", "opus", "helsinki", "engraver", "jazz", "broadway", "sonata", "betvnfin", "stemsfin"})
    if (has(l, k)) return FontFamily::MaestroLayout;
  if (is_harp(font)) return FontFamily::MaestroLayout;
  return FontFamily::NotMusic;
}

// Handles the rules that depend on the advance width or on one exact font, which classify_named
// cannot see, and hands everything else to it.
Symbol classify_glyph(const primitives::MusicGlyph& g) {
  if (auto s = override_symbol(g.name)) return *s;
  std::string l = base::ascii_lower(g.font);
  if (has(l, "maestro")) {
    struct Row {
      uint32_t code;
      float width;
      uint32_t unicode;
    };
    static constexpr Row kRows[] = {
        {0xCE, 287, 0x0152}, {0xCF, 319, 0x0153}, {0xE4, 304, 0x2030}, {0xEE, 318, 0x00D3}, {0xFA, 328, 0x02D9}};
    // A code alone is not enough here: the advance must also agree within 1.5. Code 0xCE with
    // advance 287.4 differs from 287 by 0.4, so the glyph is classified as U+0152 whatever Unicode
    // the PDF gave. When the Unicode already agrees, the glyph takes the ordinary path below.
    for (const Row& r : kRows)
      if (g.code == r.code && std::fabs(g.advance - r.width) < 1.5f && g.unicode != r.unicode)
        return classify_named(g.font, g.code, r.unicode, g.name);
  }
  // Only at an advance between 370 and 374 are these two code points rests. At other widths they
  // go to the family rule, which tries the SMuFL table first.
  if (l == "mscore" && std::fabs(g.advance - 372.0f) < 2.0f) {
    if (g.unicode == 0xE100) return Symbol::rest(Value::Whole);
    if (g.unicode == 0xE101) return Symbol::rest(Value::Half);
  }
  // The family rules have no case for these fonts, so they must be settled before family is asked.
  if (std::string_view(l).starts_with("tef")) return legacy::tef(g.code, g.advance);
  FontFamily fam = family(g.font);
  // With a whole glyph at hand the byte is judged together with its width; classify_named has no
  // width and uses the byte alone.
  if (fam == FontFamily::Capella) {
    auto b = legacy::capella_byte(g);
    return b ? legacy::capella_width(*b, g.advance) : Symbol();
  }
  // Without a usable Unicode value, an Opus glyph name of the form "g123" or "g+123" is read as a
  // glyph number. The font name must be exactly "Opus", case included.
  if (g.font == "Opus" && g.name && (g.unicode == kNoChar || g.unicode == 0xFFFD)) {
    std::string_view n = *g.name;
    if (std::string_view(n).starts_with("g") && n.size() > 1) {
      std::string_view digits = n.substr(1);
      if (digits[0] == '+') digits.remove_prefix(1);
      // At most five digits keeps v at 99999 or less, so the sum cannot overflow; the later test
      // against 0xFFFF makes the narrowing to 16 bits lossless. "g+" leaves no digits and falls
      // through to the family rules.
      bool ok = !digits.empty() && digits.size() <= 5;
      uint32_t v = 0;
      for (char c : digits) {
        if (c < '0' || c > '9')
          ok = false;
        else
          v = v * 10 + uint32_t(c - '0');
      }
      if (ok && v <= 0xFFFF) {
        // The name is left out, so the character found from the number takes its place. A valid
        // number without an entry is Unknown at once and does not reach the family rules.
        if (auto u = legacy::opus_glyph_number(uint16_t(v), g.advance)) return classify_named("Opus", g.code, *u, {});
        return {};
      }
    }
  }
  return classify_named(g.font, g.code, g.unicode, g.name);
}

// Works in steps that build on each other: correction, the harp exception, a missing Unicode value
// filled from the name, harp bytes translated, then the family's table. Callers without a glyph at
// hand, such as the outline matching below, can use it directly.
Symbol classify_named(std::string_view font, uint32_t code, uint32_t u, const std::optional<std::string>& name) {
  if (auto s = override_symbol(name)) return *s;
  bool harp = is_harp(font);
  // Must precede the Mac Roman step below. There 0xDC becomes U+2039 and would be missed, while
  // byte 0x86 becomes U+00DC and would be taken for a double sharp.
  if (harp && u == 0x00DC) return Symbol::accidental(Accidental::DoubleSharp);
  // Only fills a gap: a Unicode value given by the PDF is not replaced by the name here.
  if (u == kNoChar && name)
    if (auto c = uni_name(*name)) u = *c;
  if (harp && u != kNoChar && u <= 0xFF) u = mac_roman(uint8_t(u));
  switch (family(font)) {
    case FontFamily::Smufl: {
      if (u == kNoChar) {
        if (!name) return {};
        // A name that leads to a private-use code point is preferred, since the font's private
        // table can then be asked too; otherwise the name itself is looked up.
        if (auto r = smufl_renamed(font, name, u)) return smufl_code_point(font, *r);
        return smufl_name(*name);
      }
      // SMuFL signs lie in the private use area, so an ASCII value says little about a glyph of
      // such a font. The name is tried first, and the value counts only if the name is Unknown.
      if (name && u < 0x80) {
        Symbol s = smufl_name(*name);
        if (!s.is(K::Unknown)) return s;
      }
      if (name)
        if (auto r = smufl_renamed(font, name, u)) u = *r;
      return smufl_code_point(font, u);
    }
    case FontFamily::MaestroLayout: return legacy::maestro_layout(font, code, u, name);
    case FontFamily::OpusSpecial:
      // The raw code stands in for a missing Unicode value, but only if it fits one byte; a larger
      // one cannot be a Mac Roman character.
      if (u == kNoChar) {
        if (code > 0xFF) return {};
        u = mac_roman(uint8_t(code));
      }
      // Symbol fonts often place their bytes at U+F000 and up. U+F0DC is cut to 0xDC and then read
      // as Mac Roman, giving U+2039, the same as the bare byte.
      if (u >= 0xF020 && u <= 0xF0FF) u = mac_roman(uint8_t(u & 0xFF));
      return legacy::opus_special(u);
    case FontFamily::Feta:
      // A name decides alone, even when its symbol is Unknown; the Unicode value is consulted only
      // for glyphs without one.
      if (name) return feta(*name);
      if (u == kNoChar) return {};
      if (u >= '0' && u <= '9') return Symbol::digit(uint8_t(u - '0'));
      for (char c : std::string_view("fmprsz+."))
        if (u == uint32_t(c)) return Symbol::unit(K::Ignored);
      return {};
    case FontFamily::MscoreLegacy: {
      if (u == kNoChar) return {};
      // The font's own table goes first, the reverse of the Mscore case below. Code points U+E100
      // to U+E2FF that it lacks stay Unknown, because SMuFL gives that range meanings of its own.
      // Beyond it, only repeat dots and ignored signs are accepted from SMuFL.
      if (auto s = legacy::mscore(u)) return *s;
      if (u >= 0xE100 && u <= 0xE2FF) return {};
      Symbol s = smufl(u);
      return s.is(K::RepeatDot) || s.is(K::Ignored) ? s : Symbol();
    }
    case FontFamily::Mscore: {
      if (u == kNoChar) return {};
      Symbol s = smufl(u);
      if (!s.is(K::Unknown)) return s;
      return legacy::mscore(u).value_or(Symbol());
    }
    case FontFamily::MscoreText:
      // MuseScore's text font sets the figure of an ottava line at its music-font code point.
      if (u >= 0xE510 && u <= 0xE519) return smufl_code_point(font, u);
      return Symbol::unit(K::Ignored);
    case FontFamily::OpusChords:
    case FontFamily::MusixTexSpecial:
    case FontFamily::FiguredBass: return Symbol::unit(K::Ignored);
    case FontFamily::Capella: {
      auto b = legacy::capella_byte(font, code, u, name);
      return b ? legacy::capella(*b) : Symbol();
    }
    case FontFamily::NoteWorthy:
    case FontFamily::TtkStava:
    case FontFamily::AloisenNew:
    case FontFamily::ExtraSymbols:
    case FontFamily::Mup:
      // The enumerator's value picks its name, and that name selects the table. The TESSALINE_ENUM
      // list must therefore keep the order of the enum, and renaming one of these families also
      // changes the key passed on.
      return legacy::family_table(base::enum_names<FontFamily>()[std::size_t(family(font))], code, u);
    case FontFamily::MusixTex: return legacy::musixtex(code);
    case FontFamily::MusixTexSlur: return Symbol::unit(K::SlurPiece);
    case FontFamily::NotMusic: return {};
  }
  return {};
}

// Gives a value only when it improves on what is there: the font must be SMuFL, the present
// Unicode must not already be private-use, and the name must lead to a private-use code point.
// "uniE0A4" on a glyph mapped to "A" gives U+E0A4; the name "A" gives nothing.
std::optional<char32_t> smufl_renamed(std::string_view font, const std::optional<std::string>& name, uint32_t u) {
  if (!name || family(font) != FontFamily::Smufl || (u != kNoChar && pua(u))) return std::nullopt;
  std::string_view n = *name;
  if (n.size() == 7 && std::string_view(n).starts_with("uni+")) {
    std::string four = "uni0" + std::string(n.substr(4));
    if (auto c = uni_name(four); c && pua(*c)) return c;
    return std::nullopt;
  }
  if (auto c = glyph_name_char(n); c && pua(*c)) return c;
  return std::nullopt;
}

// ASCII bytes stand for themselves. An upper byte without a table entry also comes back unchanged,
// so there is always a result.
char32_t mac_roman(uint8_t byte) {
  if (byte < 0x80) return byte;
  return pdf::fonts::base_char(BaseEncoding::MacRoman, byte).value_or(byte);
}

// Searches the encoding backwards, from glyph name to byte, and the lowest matching byte wins. In
// the upper half the byte is not the character and must be translated: "Odieresis" is found at
// 0x85 and gives U+00D6.
std::optional<char32_t> mac_roman_named(std::string_view name) {
  if (name.empty()) return std::nullopt;
  for (int b = 0x20; b <= 0x7E; ++b)
    if (pdf::fonts::base_glyph_name(BaseEncoding::MacRoman, uint8_t(b)) == name) return char32_t(b);
  for (int b = 0x80; b <= 0xFF; ++b)
    if (pdf::fonts::base_glyph_name(BaseEncoding::MacRoman, uint8_t(b)) == name) return mac_roman(uint8_t(b));
  return std::nullopt;
}

std::optional<char32_t> glyph_name_char(std::string_view name) {
  if (auto c = uni_name(name)) return c;
  return mac_roman_named(name);
}

// The letters are the initials of whole, half, quarter and eighth, with x for a sixteenth, and
// they become Unicode musical symbols; the full stop becomes the augmentation dot. Letters are
// case-sensitive although the font name is not.
std::optional<char32_t> text_font_note(std::string_view font, char32_t c) {
  std::string l = base::ascii_lower(font);
  if (!(std::string_view(l).starts_with("opustext") || std::string_view(l).starts_with("helsinkitext") || l == "inkpen2text" || l == "reprisetext"))
    return std::nullopt;
  switch (c) {
    case U'w': return 0x1D15D;
    case U'h': return 0x1D15E;
    case U'q': return 0x1D15F;
    case U'e': return 0x1D160;
    case U'x': return 0x1D161;
    case U'.': return 0x1D16D;
    default: return std::nullopt;
  }
}

std::u32string_view text_font_chars(std::string_view font, char32_t c) {
  std::string l = base::ascii_lower(font);
  if (!std::string_view(l).starts_with("musejazztext") && !std::string_view(l).starts_with("musejazz text")) return {};
  if (c >= 0xE190 && c <= 0xE199) {
    static constexpr char32_t digits[] = U"0123456789";
    // A view of one character inside the static array, so it stays valid after the return: U+E197
    // points at index 7 and reads "7". The literals below live as long.
    return std::u32string_view(digits + (c - 0xE190), 1);
  }
  switch (c) {
    case 0xE180: return U"ma";
    case 0xE181: return U"mi";
    case 0xE185: return U"sus";
    case 0xE186: return U"+";
    case 0xE187: return U"\u00b0";
    case 0xE188: return U"\u266d";
    case 0xE189: return U"\u266f";
    case 0xE18A: return U"\u0394";
    case 0xE18B: return U"add";
    case 0xE18F: return U"\u00f8";
    default: return {};
  }
}

// Gives these fonts a name that family understands: "Opus (...)" falls under the Maestro layout
// and "OpusSpecial (...)" under its own family. The original name is kept in brackets, so the
// alias is never equal to plain "Opus" and the glyph-number rule in classify_glyph does not apply
// to it.
std::optional<std::string> sibelius_font_alias(std::string_view font) {
  std::string l = base::ascii_lower(font);
  if (!(std::string_view(l).starts_with("reprise") || std::string_view(l).starts_with("inkpen2"))) return std::nullopt;
  // Both accepted prefixes are seven letters long, so one cut serves for both; a prefix of another
  // length would need its own.
  std::string rest = l.substr(7);
  std::size_t at = rest.rfind("std");
  // What stands before the last "std" decides. "RepriseStd" has it at 0 and becomes Opus, as does
  // a name without it; "RepriseSpecialStd" has it at 7, after "special"; "RepriseTextStd" has it
  // at 4 and gets no alias.
  if (at == std::string::npos || at == 0) return "Opus (" + std::string(font) + ")";
  if (at == 7 && std::string_view(rest).starts_with("special")) return "OpusSpecial (" + std::string(font) + ")";
  return std::nullopt;
}

// A Type 3 font is recognised by its set of glyph names. The name returned for a match contains
// "sonata", which leads family to the Maestro layout; plain "Type3" matches no family and is
// NotMusic.
std::string type3_font_name(const std::vector<std::string>& names) {
  auto with = [&](std::string_view n) {
    for (const auto& x : names)
      if (x == n) return true;
    return false;
  };
  if (with("oe") && (with("exclam") || with("question") || with("ampersand"))) return "Type3 Sonata";
  return "Type3";
}

// One matching glyph name is enough. The dot belongs to each prefix, so an ordinary name such as
// "flags" does not count.
bool lilypond_font_name(const std::vector<std::string>& names) {
  for (const auto& n : names)
    for (std::string_view p : {"noteheads.", "rests.", "clefs.", "flags.", "accidentals.", "timesig.", "dots."})
      if (std::string_view(n).starts_with(p)) return true;
  return false;
}

// After "harp" only digits may follow: "Harp" and "Harp12" pass, "Harpsichord" does not.
bool is_harp(std::string_view font) {
  std::string l = base::ascii_lower(font);
  if (!std::string_view(l).starts_with("harp")) return false;
  for (char c : std::string_view(l).substr(4))
    if (c < '0' || c > '9') return false;
  return true;
}

bool is_finale(std::string_view font) {
  std::string l = base::ascii_lower(font);
  // Has to be ruled out first, because the name contains "jazz" from the list below.
  if (has(l, "musejazz")) return false;
  for (std::string_view k : {"finale", "maestro", "petrucci", "engraver", "jazz", "broadway", "sonata"})
    if (has(l, k)) return true;
  return false;
}

// Classifies the glyph first, so a correction by the user counts here as well. The font name must
// match whole, ignoring case; a longer name that merely begins this way does not pass.
bool ink_right(const primitives::MusicGlyph& g) {
  Symbol s = classify_glyph(g);
  if (!(s == Symbol::head(Head::Black) || s == Symbol::head(Head::Half))) return false;
  std::string l = base::ascii_lower(g.font);
  return l == "opusstd" || l == "helsinkistd";
}

namespace {

// Each measure may differ by up to 2: advances 500 and 502 match, 500 and 503 do not. Contours get
// the same leeway here, so callers compare that count for equality themselves.
bool fuzzy(const OutlineSummary& a, const OutlineSummary& b) {
  auto close = [](int x, int y) { return std::abs(x - y) <= 2; };
  return close(a.contours, b.contours) && close(a.x_min, b.x_min) && close(a.y_min, b.y_min) &&
         close(a.x_max, b.x_max) && close(a.y_max, b.y_max) && close(a.advance, b.advance);
}

}  // namespace

std::optional<char32_t> std_outline_glyph(std::string_view font, const OutlineSummary& s,
                                          const std::vector<OutlineRow>& exact,
                                          const std::vector<OutlineRow>& fuzzy_rows,
                                          const std::vector<OutlineRow>& bravura,
                                          const std::vector<NamedOutlineRow>& maestro) {
  for (const auto& r : exact)
    if (r.font == font && r.summary == s) return r.character;
  for (std::size_t i = 0; i < fuzzy_rows.size(); ++i) {
    const auto& r = fuzzy_rows[i];
    if (r.font != font || r.summary.contours != s.contours || !fuzzy(r.summary, s)) continue;
    // A second match makes the fuzzy rows undecided, but the search does not end: the loop is left
    // and the Bravura or Maestro rows below may still answer.
    bool later = false;
    for (std::size_t j = i + 1; j < fuzzy_rows.size(); ++j) {
      const auto& o = fuzzy_rows[j];
      if (o.font == font && o.summary.contours == s.contours && fuzzy(o.summary, s)) later = true;
    }
    if (!later) return r.character;
    break;
  }
  if (font == "Bravura") {
    std::optional<char32_t> first;
    Symbol first_symbol;
    // Several Bravura rows may match as long as they mean the same symbol, and the first one's
    // character is returned. An augmentation dot and a repeat dot count as the same here; any
    // other disagreement gives nothing.
    auto same = [](Symbol a, Symbol b) {
      auto dotlike = [](Symbol x) { return x.is(K::Dot) || x.is(K::RepeatDot); };
      return a == b || (dotlike(a) && dotlike(b));
    };
    for (const auto& r : bravura) {
      // The contour count is what tells a black head from a hollow one of the same box: it must
      // be equal, as in the fuzzy rows.
      if (r.summary.contours != s.contours || !fuzzy(r.summary, s)) continue;
      // A row holds only a character, so it serves as both code and Unicode value, and the symbols
      // can be compared by the ordinary family rules.
      Symbol sym = classify_named("Bravura", r.character, r.character, std::nullopt);
      if (!first) {
        first = r.character;
        first_symbol = sym;
      } else if (!same(sym, first_symbol)) {
        return std::nullopt;
      }
    }
    return first;
  }
  if (font == "Maestro") return maestro_by_outline(s, maestro);
  return std::nullopt;
}

// A second matching row makes the result nothing, even if both rows bear the same name. A single
// match can also give nothing, when its glyph name is not one that glyph_name_char knows.
std::optional<char32_t> maestro_by_outline(const OutlineSummary& s, const std::vector<NamedOutlineRow>& rows) {
  auto matches = [&](const NamedOutlineRow& r) { return r.summary.contours == s.contours && fuzzy(r.summary, s); };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!matches(rows[i])) continue;
    for (std::size_t j = i + 1; j < rows.size(); ++j)
      if (matches(rows[j])) return std::nullopt;
    return glyph_name_char(rows[i].name);
  }
  return std::nullopt;
}

const std::vector<OutlineRow>& std_outline_exact_rows() {
  static const std::vector<OutlineRow> none;
  return none;
}

namespace {
// A constant table, laid out by the compiler as data: a braced list given to the vector instead
// would be built element by element in code at the first call, which is slow to compile.
constexpr OutlineRow kBravuraOutlineRows[] = {
#include "score_reader/src/symbols/outline_rows.inc"
};
}  // namespace

// The vector is filled from the constant table at the first call and then kept, so the reference
// stays valid for later use and further calls copy nothing.
const std::vector<OutlineRow>& bravura_outline_rows() {
  static const std::vector<OutlineRow> rows(std::begin(kBravuraOutlineRows), std::end(kBravuraOutlineRows));
  return rows;
}

std::optional<char32_t> std_outline_glyph(std::string_view font, const OutlineSummary& summary) {
  // The exact and fuzzy rows of Opus and Helsinki and the Maestro rows are measures of fonts not
  // to be had here: those tables are empty, and only Bravura's rows, drawn from the font, answer.
  static const std::vector<OutlineRow> none;
  static const std::vector<NamedOutlineRow> no_maestro;
  return std_outline_glyph(font, summary, std_outline_exact_rows(), none, bravura_outline_rows(), no_maestro);
}

}  // namespace score_reader::symbols
