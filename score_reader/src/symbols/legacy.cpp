/*
 * Turns the codes, characters, glyph names and widths of older music fonts into Symbols, with a
 * separate lookup for each font family. Capella glyphs take two steps: capella_byte reduces a
 * glyph to one byte, then capella or capella_width names it. maestro_layout settles on one
 * character from name, code and unicode, then tries font exceptions before the common table.
 * Further functions recognise a font from its glyph widths or outlines. An empty Symbol or nullopt
 * means no answer, which differs from Ignored, a glyph that is known and carries no meaning here.
 * The tables do not change once built.
 */
#include "score_reader/src/symbols/legacy.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "score_reader/src/symbols/classify.hpp"
#include "score_reader/src/symbols/tables.hpp"

namespace score_reader::symbols::legacy {

namespace {

using K = SymbolKind;

Symbol dot() { return Symbol::unit(K::Dot); }
Symbol ignored() { return Symbol::unit(K::Ignored); }
Symbol unit(K k) { return Symbol::unit(k); }
Symbol digit(int d) { return Symbol::digit(uint8_t(d)); }
Symbol rest(Value v) { return Symbol::rest(v); }
Symbol head(Head h) { return Symbol::head(h); }
Symbol acc(Accidental a) { return Symbol::accidental(a); }
Symbol clef(Clef c) { return Symbol::clef(c); }
// true is the up direction and n the number of flags; down passes false with the same count.
Symbol up(int n) { return Symbol::flag(true, uint8_t(n)); }
Symbol down(int n) { return Symbol::flag(false, uint8_t(n)); }

std::string lower(std::string_view s) {
  std::string out(s);
  // std::tolower is undefined for negative values other than EOF, so a char above 0x7F has to pass
  // through unsigned char first.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Rests in their usual order from a first key.
constexpr Value kRests[] = {Value::Whole, Value::Half, Value::Quarter, Value::Eighth, Value::Sixteenth};

// Links a glyph number to the byte that capella() understands, so numbered glyphs and encoded ones
// share one symbol table.
struct NumberPair {
  uint16_t number;
  uint8_t byte;
};

// Used for fonts without the order B suffix. Up to number 81 the byte is the number plus 36, and
// from 155 on it is the number plus 72, but 107 fits neither, so one offset cannot replace the
// table.
constexpr NumberPair kCapellaA[] = {
    {10, 0x2E},  {12, 0x30},  {14, 0x32},  {15, 0x33},  {16, 0x34},  {18, 0x36},  {20, 0x38},  {21, 0x39},
    {22, 0x3A},  {23, 0x3B},  {29, 0x41},  {33, 0x45},  {36, 0x48},  {37, 0x49},  {38, 0x4A},  {39, 0x4B},
    {40, 0x4C},  {45, 0x51},  {46, 0x52},  {47, 0x53},  {49, 0x55},  {81, 0x75},  {107, 0xB0}, {155, 0xE3},
    {156, 0xE4}, {157, 0xE5}, {158, 0xE6}, {159, 0xE7}, {162, 0xEA}, {163, 0xEB}, {169, 0xF1}};

// The same glyph number means something else here: 20 is byte 0x38, a digit 8, in order A but
// 0x41, a G clef, in this order. Picking the wrong table therefore gives a plausible but wrong
// symbol instead of a failure.
constexpr NumberPair kCapellaB[] = {
    {4, 0x2E},  {9, 0x32},  {10, 0x33}, {11, 0x34},  {13, 0x36},  {17, 0x3A},  {18, 0x3B},  {20, 0x41},  {22, 0x43},
    {23, 0x44}, {24, 0x45}, {25, 0x46}, {27, 0x48},  {28, 0x49},  {29, 0x4A},  {30, 0x4B},  {31, 0x4C},  {32, 0x4D},
    {36, 0x51}, {37, 0x52}, {38, 0x53}, {40, 0x55},  {55, 0x6B},  {58, 0x70},  {62, 0x74},  {63, 0x75},  {84, 0xB0},
    {96, 0xE3}, {97, 0xE6}, {98, 0xE7}, {101, 0xEA}, {102, 0xEB}, {108, 0xF1}, {114, 0xF9}, {127, 0xE5}, {128, 0xE4}};

struct WidthRow {
  float width;
  uint8_t byte;
};

// Widths repeat between rows: 0x49 and 0x4D, a whole and a sixteenth rest, are both 322. A width
// can therefore confirm a byte but not find one.
constexpr WidthRow kCapellaWidths[] = {
    {656, 0x41}, {672, 0x43}, {739, 0x45}, {486, 0x42}, {550, 0x46}, {254, 0x48}, {351, 0xFE}, {437, 0xE3}, {325, 0xE4},
    {324, 0xE5}, {524, 0x55}, {297, 0xF5}, {312, 0xA1}, {183, 0xB0}, {322, 0x49}, {319, 0x4A}, {235, 0x4B}, {259, 0x4C},
    {322, 0x4D}, {296, 0xE6}, {301, 0xE7}, {294, 0xEA}, {300, 0xEB}, {210, 0x51}, {191, 0x52}, {190, 0x53}, {383, 0x50},
    {470, 0x2E}, {439, 0x3A}, {444, 0x3B}, {355, 0x32}, {335, 0x33}, {347, 0x34}, {350, 0x36}, {377, 0x30}, {333, 0x38},
    {354, 0x39}, {688, 0x75}, {357, 0x70}, {287, 0x66}, {514, 0x74}, {735, 0x71}, {609, 0x6A}, {379, 0x73}, {670, 0x7A},
    {347, 0xF9}, {313, 0xF1}, {169, 0xC9}, {167, 0xCE}, {439, 0xCA}};

// "g" and an unsigned 16-bit decimal number, one leading plus allowed.
std::optional<uint16_t> glyph_number(std::string_view name) {
  if (name.size() < 2 || name[0] != 'g') return std::nullopt;
  std::string_view digits = name.substr(1);
  // name has at least two characters here, so digits[0] exists. For "g+" nothing is left after the
  // sign, and the next test refuses it.
  if (digits[0] == '+') digits.remove_prefix(1);
  // Five digits are enough for 65535 and keep v at or below 99999, far from overflowing 32 bits.
  // Leading zeros count towards the five.
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  uint32_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + uint32_t(c - '0');
  }
  // Five digits can still exceed 16 bits: "g65535" is accepted and "g65536" refused, where a bare
  // cast would wrap it to 0.
  if (v > 0xFFFF) return std::nullopt;
  return uint16_t(v);
}

struct CharRow {
  uint32_t ch;
  Symbol symbol;
};

// Scans in order and returns the first row with the character, so a duplicate added later in a
// table has no effect. An unlisted character gives the empty Symbol.
Symbol look_up(const std::vector<CharRow>& rows, uint32_t c) {
  for (const CharRow& r : rows)
    if (r.ch == c) return r.symbol;
  return {};
}

const std::vector<CharRow>& noteworthy_rows() {
  // The lambda runs once, on the first call, and the vector then lives until the program ends, so
  // the returned reference stays valid. C++ makes this first initialisation wait for concurrent
  // callers.
  static const std::vector<CharRow> rows = [] {
    std::vector<CharRow> r;
    for (int d = 0; d <= 9; ++d) r.push_back({uint32_t('0' + d), digit(d)});
    r.insert(r.end(), {{'D', unit(K::CommonTime)},
                       {'E', unit(K::CutTime)},
                       {'J', unit(K::RepeatDot)},
                       {'M', unit(K::ClefOctave)},
                       {'N', unit(K::GraceHead)},
                       {'O', unit(K::GraceSlash)},
                       {'a', clef(Clef::G)},
                       {'b', clef(Clef::F)},
                       {'d', acc(Accidental::Sharp)},
                       {'e', acc(Accidental::Natural)},
                       {'f', acc(Accidental::Flat)},
                       {'g', acc(Accidental::DoubleSharp)},
                       {'i', head(Head::Whole)},
                       {'j', head(Head::Half)},
                       {'k', head(Head::Black)},
                       {'s', up(1)},
                       {'t', down(1)},
                       {'z', dot()}});
    // Gives 'l' to 'p' the whole, half, quarter, eighth and sixteenth rest, in the order of
    // kRests.
    for (int i = 0; i < 5; ++i) r.push_back({uint32_t('l' + i), rest(kRests[i])});
    // Known characters without musical meaning for the reader; leaving one out would turn it from
    // Ignored into Unknown.
    for (char c : std::string_view("ACIPRSTUVy")) r.push_back({uint32_t(c), ignored()});
    return r;
  }();
  return rows;
}

const std::vector<CharRow>& ttkstava_rows() {
  static const std::vector<CharRow> rows = [] {
    std::vector<CharRow> r = {{0xE001, clef(Clef::G)},
                              {0xE006, clef(Clef::C)},
                              {0xE007, clef(Clef::F)},
                              {0xE013, head(Head::Half)},
                              {0xE014, head(Head::Black)},
                              {0xE040, acc(Accidental::Natural)},
                              {0xE041, acc(Accidental::Flat)},
                              {0xE042, acc(Accidental::Sharp)},
                              {0xE050, up(1)},
                              {0xE052, down(1)},
                              {0xE080, unit(K::CommonTime)}};
    // Covers 0xE017, the whole rest, to 0xE01B, the sixteenth.
    for (int i = 0; i < 5; ++i) r.push_back({uint32_t(0xE017 + i), rest(kRests[i])});
    // Digits run without a gap from 0xE082 for 0 to 0xE08B for 9.
    for (int d = 0; d <= 9; ++d) r.push_back({uint32_t(0xE082 + d), digit(d)});
    for (uint32_t c : {0xE062u, 0xE063u, 0xE091u, 0xE092u, 0xE0ABu, 0xE0ACu, 0xE0DAu}) r.push_back({c, ignored()});
    return r;
  }();
  return rows;
}

// Keys here are case-sensitive: 'A' is a whole head while 'a' is a whole rest. The two clefs sit
// in the private use area, so the key must be the full character and not its low byte.
const std::vector<CharRow>& aloisen_rows() {
  static const std::vector<CharRow> rows = [] {
    std::vector<CharRow> r = {{'!', acc(Accidental::Sharp)},
                              {0x22, acc(Accidental::Flat)},
                              {'#', acc(Accidental::Natural)},
                              {'4', digit(4)},
                              {'A', head(Head::Whole)},
                              {'I', up(1)},
                              {'Y', down(1)},
                              {'Z', down(2)},
                              {'t', head(Head::Black)},
                              {'|', head(Head::Half)},
                              {0xA1, ignored()},
                              {0xC7, ignored()},
                              {0xBF, unit(K::RepeatDot)},
                              {0xF3, Symbol::tuplet_digit(3)},
                              {0xF080, clef(Clef::G)},
                              {0xF081, clef(Clef::F)}};
    for (char c : std::string_view(";<>?")) r.push_back({uint32_t(c), ignored()});
    for (int i = 0; i < 5; ++i) r.push_back({uint32_t('a' + i), rest(kRests[i])});
    return r;
  }();
  return rows;
}

const std::vector<CharRow>& extra_symbols_rows() {
  static const std::vector<CharRow> rows = {
      {'#', acc(Accidental::Sharp)}, {'n', acc(Accidental::Natural)}, {'>', ignored()}};
  return rows;
}

}  // namespace

// family_table matches these rows by code alone and takes the symbol; the name and the two numbers
// after the code play no part there.
const std::vector<MupRow>& mup_rows() {
  static const std::vector<MupRow> rows = {
      {"exclam", 33, 840, 860, rest(Value::Whole)},
      {"at", 64, 840, 860, rest(Value::Half)},
      {"A", 65, 1790, 1800, clef(Clef::G)},
      {"B", 66, 1840, 1840, clef(Clef::F)},
      {"C", 67, 1540, 1540, clef(Clef::C)},
      {"colon", 58, 1380, 1380, head(Head::Breve)},
      {"E", 69, 1080, 1080, head(Head::Whole)},
      {"F", 70, 880, 900, head(Head::Half)},
      {"G", 71, 840, 860, head(Head::Black)},
      {"H", 72, 640, 650, down(1)},
      {"I", 73, 640, 650, up(1)},
      {"M", 77, 650, 650, rest(Value::Quarter)},
      {"N", 78, 750, 760, rest(Value::Eighth)},
      {"O", 79, 830, 840, rest(Value::Sixteenth)},
      {"P", 80, 940, 940, rest(Value::ThirtySecond)},
      {"T", 84, 280, 280, dot()},
      {"U", 85, 520, 520, acc(Accidental::Natural)},
      {"V", 86, 700, 700, acc(Accidental::Sharp)},
      {"W", 87, 580, 590, acc(Accidental::Flat)},
      {"t", 116, 1100, 1110, unit(K::CommonTime)},
      {"u", 117, 1110, 1110, unit(K::CutTime)},
      {"asterisk", 42, 1440, 1440, ignored()},
      {"three", 51, 1640, 1640, ignored()},
      {"seven", 55, 1320, 1320, ignored()},
      {"nine", 57, 0, 0, ignored()},
  };
  return rows;
}

// Returns nullopt for an unlisted character instead of an empty Symbol, so a caller can tell "not
// in this table" from an answer. Digits are the ordinary ASCII ones and are handled before the
// table is searched.
std::optional<Symbol> mscore(uint32_t u) {
  if (u >= '0' && u <= '9') return digit(int(u - '0'));
  static const std::vector<CharRow> rows = {
      {0xE100, rest(Value::Whole)},
      {0xE101, rest(Value::Half)},
      {0xE107, rest(Value::Quarter)},
      {0xE109, rest(Value::Eighth)},
      {0xE10A, rest(Value::Sixteenth)},
      {0xE10B, rest(Value::ThirtySecond)},
      {0xE10C, rest(Value::SixtyFourth)},
      {0xE10E, acc(Accidental::Sharp)},
      {0xE113, acc(Accidental::Natural)},
      {0xE114, acc(Accidental::Flat)},
      {0xE11C, acc(Accidental::DoubleSharp)},
      {0xE11D, unit(K::Paren)},
      {0xE11E, unit(K::Paren)},
      {0xE127, dot()},
      {0xE129, head(Head::Breve)},
      {0xE12B, head(Head::Whole)},
      {0xE12C, head(Head::Half)},
      {0xE12D, head(Head::Black)},
      {0xE158, ignored()},
      {0xE159, ignored()},
      {0xE163, ignored()},
      {0xE171, ignored()},
      {0xE190, up(1)},
      {0xE191, up(2)},
      {0xE194, down(1)},
      {0xE195, down(2)},
      {0xE19A, clef(Clef::C)},
      {0xE19B, clef(Clef::C)},
      {0xE19C, clef(Clef::F)},
      {0xE19D, clef(Clef::F)},
      {0xE19E, clef(Clef::G)},
      {0xE19F, clef(Clef::G)},
      {0xE1A4, unit(K::CommonTime)},
      {0xE1A5, unit(K::CutTime)},
  };
  for (const CharRow& r : rows)
    if (r.ch == u) return r.symbol;
  return std::nullopt;
}

// Code and width must both agree, since the codes are ordinary small numbers that other fonts use
// too. Code 81 with width 253 is a quarter rest, 1 away from 252; with width 254 it is Unknown.
Symbol tef(uint32_t code, float width) {
  struct Row {
    uint32_t code;
    float width;
    Symbol symbol;
  };
  static const std::vector<Row> rows = {
      {91, 573, clef(Clef::G)},
      {70, 712, unit(K::ClefOctave)},
      {35, 224, acc(Accidental::Sharp)},
      {46, 94, dot()},
      {48, 400, digit(0)},
      {49, 288, digit(1)},
      {50, 378, digit(2)},
      {51, 360, digit(3)},
      {52, 378, digit(4)},
      {53, 344, digit(5)},
      {54, 372, digit(6)},
      {55, 382, digit(7)},
      {56, 364, digit(8)},
      {57, 370, digit(9)},
      {36, 198, acc(Accidental::Flat)},
      {81, 252, rest(Value::Quarter)},
      {80, 269, rest(Value::Eighth)},
      {64, 300, down(1)},
      {74, 546, up(1)},
      {73, 558, up(2)},
      {138, 300, head(Head::Diamond)},
      {139, 300, head(Head::Diamond)},
      {58, 830, ignored()},
      {59, 512, ignored()},
      {85, 300, head(Head::Black)},
      {86, 300, head(Head::Half)},
      {151, 138, ignored()},
  };
  for (const Row& r : rows)
    if (r.code == code && std::fabs(r.width - width) < 1.5f) return r.symbol;
  return {};
}

std::optional<uint8_t> capella_byte(const primitives::MusicGlyph& g) {
  return capella_byte(g.font, g.code, g.unicode, g.name);
}

// Finds the byte in one of three ways: from a glyph number through an order table, directly from
// the character, or by searching Mac Roman backwards. The result is meant for capella() or
// capella_width().
std::optional<uint8_t> capella_byte(std::string_view font, uint32_t code, uint32_t u,
                                    const std::optional<std::string>& name) {
  const std::string l = lower(font);
  const bool identity = l.find("identity") != std::string::npos;
  // In an identity font the character is used just when it lies in 0xF000 to 0xF0FF; otherwise the
  // glyph number decides, as it does for a glyph with no character.
  if (u == kNoChar || (identity && !(u >= 0xF000 && u <= 0xF0FF))) {
    std::optional<uint16_t> number;
    // A name takes precedence over the code. If it is present but is not "g" and a number, the
    // answer is none, even for an identity font whose code would fit.
    if (name)
      number = glyph_number(*name);
    else if (identity && code <= 0xFFFF)
      number = uint16_t(code);
    if (!number) return std::nullopt;
    constexpr std::string_view kOrderB = " (glyph order B)";
    // The suffix is compared with font in its own case, not with the lowered copy used for the
    // other tests.
    const bool order_b = font.size() >= 16 && font.ends_with(kOrderB);
    auto find = [&](const auto& table) -> std::optional<uint8_t> {
      for (const NumberPair& p : table)
        if (p.number == *number) return p.byte;
      return std::nullopt;
    };
    // A number missing from the chosen table gives none; the other order is not tried, because it
    // could return a byte for a different glyph.
    return order_b ? find(kCapellaB) : find(kCapellaA);
  }
  // Private use characters and ASCII keep their low byte, so 0xF041 gives 0x41. Characters from
  // 0x80 to 0xFF are taken as bytes just for fonts whose name starts with capella3regular; in
  // other fonts they go through the search below.
  if ((u >= 0xF000 && u <= 0xF0FF) || (u >= 0x20 && u <= 0x7F) || (u < 0x100 && l.starts_with("capella3regular")))
    return uint8_t(u & 0xFF);
  // Looks for the byte whose Mac Roman character is u, for example 0x8A for 0xE4. Only the upper
  // half is tried, because ASCII was answered above.
  for (int b = 0x80; b <= 0xFF; ++b)
    if (mac_roman(uint8_t(b)) == u) return uint8_t(b);
  return std::nullopt;
}

// Accepts a byte only if the glyph's width agrees with the table. The tolerance is 1.5 percent, so
// 656 allows less than 9.84 either way, and the floor of 1.5 would matter just for rows narrower
// than 100. A byte without a row gives the empty Symbol.
Symbol capella_width(uint8_t byte, float width) {
  for (const WidthRow& r : kCapellaWidths)
    if (r.byte == byte && std::fabs(r.width - width) < std::max(0.015f * r.width, 1.5f)) return capella(byte);
  return {};
}

Symbol capella(uint8_t b) {
  switch (b) {
    case 0x2E: return dot();
    case 0x30: return digit(0);
    case 0x32: return digit(2);
    case 0x33: return digit(3);
    case 0x34: return digit(4);
    case 0x36: return digit(6);
    case 0x38: return digit(8);
    case 0x39: return digit(9);
    case 0x3A: return unit(K::CommonTime);
    case 0x3B: return unit(K::CutTime);
    case 0x41:
    case 0x42: return clef(Clef::G);
    case 0x43: return clef(Clef::C);
    case 0x45:
    case 0x46: return clef(Clef::F);
    case 0x48:
    case 0xFE: return unit(K::ClefOctave);
    case 0x49:
    case 0x4A:
    case 0x4B:
    case 0x4C:
    // The five labels 0x49 to 0x4D map to indexes 0 to 4, exactly the length of kRests. A further
    // label here needs a further entry there, or the read runs past the array.
    case 0x4D: return rest(kRests[b - 0x49]);
    case 0x50: return acc(Accidental::DoubleFlat);
    case 0x51: return acc(Accidental::Flat);
    case 0x52: return acc(Accidental::Natural);
    case 0x53: return acc(Accidental::Sharp);
    case 0x55: return head(Head::Breve);
    case 0x74: return Symbol::ornament(Ornament::Trill);
    case 0xA1: return Symbol::note(Head::Half, false, 0);
    case 0xB0: return unit(K::BreveRest);
    case 0xCA: return unit(K::BarRepeat);
    case 0xE3: return head(Head::Whole);
    case 0xE4: return head(Head::Half);
    case 0xE5: return head(Head::Black);
    case 0xE6: return up(1);
    case 0xE7: return up(2);
    case 0xEA: return down(1);
    case 0xEB: return down(2);
    case 0xF5: return head(Head::Square);
    case 0xF9: return Symbol::tuplet_digit(3);
    case 0x66:
    case 0x6A:
    case 0x70:
    case 0x71:
    case 0x73:
    case 0x75:
    case 0x7A:
    case 0xC9:
    case 0xCE:
    case 0xF1: return ignored();
    default: return {};
  }
}

// The family name must match exactly, including case. Each family has its own idea of the key:
// NoteWorthy mixes character and code, Mup uses the code alone, and the rest prefer the character.
Symbol family_table(std::string_view family_name, uint32_t code, uint32_t u) {
  if (family_name == "NoteWorthy") {
    uint32_t c;
    // These two characters stand for flags and must be tested first: they are above 0x7F, so the
    // general rule below would drop them and look at the code instead.
    if (u == 0x201A) return up(1);
    if (u == 0x2021) return down(1);
    // Just an ASCII character is used as the key; otherwise the code replaces it. With u = 0x2022
    // and code 0x6B the lookup is for 'k', a black head.
    if (u != kNoChar && u < 0x80)
      c = u;
    else if (code > 0xFF)
      return {};
    else
      c = code;
    return look_up(noteworthy_rows(), c);
  }
  // Works on the code even when a character is present, so u has no influence for this family.
  if (family_name == "Mup") {
    for (const MupRow& r : mup_rows())
      if (r.code == code) return r.symbol;
    return {};
  }
  // The other tables are keyed by the character; a glyph without one is looked up by its code.
  const uint32_t c = u != kNoChar ? u : code;
  if (family_name == "TtkStava") return look_up(ttkstava_rows(), c);
  if (family_name == "AloisenNew") return look_up(aloisen_rows(), c);
  if (family_name == "ExtraSymbols") return look_up(extra_symbols_rows(), c);
  return {};
}

// Codes are positions in the font, not characters. The two ranges tested first leave 188 to 191
// out, and those fall through to the empty Symbol like other unlisted codes.
Symbol musixtex(uint32_t code) {
  if ((code >= 128 && code <= 187) || (code >= 192 && code <= 251)) return ignored();
  switch (code) {
    case 0: return dot();
    case 3:
    case 4:
    case 24:
    case 25:
    case 30:
    case 31:
    case 68:
    case 70:
    case 80:
    case 81:
    case 86:
    case 87: return ignored();
    case 7: return head(Head::Black);
    case 8: return head(Head::Half);
    case 9: return head(Head::Whole);
    case 10:
    case 60: return rest(Value::Half);
    case 11:
    case 61: return rest(Value::Whole);
    case 62: return rest(Value::Quarter);
    case 63: return rest(Value::Eighth);
    case 64: return rest(Value::Sixteenth);
    case 65: return rest(Value::ThirtySecond);
    case 40:
    case 41:
    // 40, 41 and 42 become one, two and three flags.
    case 42: return up(int(code) - 39);
    case 45:
    case 46:
    // 45, 46 and 47 become one, two and three flags.
    case 47: return down(int(code) - 44);
    case 50:
    case 90: return acc(Accidental::Flat);
    case 52:
    case 92: return acc(Accidental::Sharp);
    case 53: return acc(Accidental::DoubleSharp);
    case 54:
    case 94: return acc(Accidental::Natural);
    case 55: return unit(K::RepeatDot);
    case 71:
    case 72: return clef(Clef::G);
    case 73:
    case 74: return clef(Clef::F);
    case 75:
    case 76: return clef(Clef::C);
    case 82: return unit(K::CutTime);
    case 83: return unit(K::CommonTime);
    default: return {};
  }
}

// The order of the names is the data, because a position is computed from the index. Matching is
// exact and case-sensitive, so "Eth" and "eth" give different positions. Names for positions 32 to
// 126, such as "A", are not listed and give none.
std::optional<uint8_t> cork_position(std::string_view glyph_name) {
  static constexpr std::string_view kLow[] = {"grave",
                                              "acute",
                                              "circumflex",
                                              "tilde",
                                              "dieresis",
                                              "hungarumlaut",
                                              "ring",
                                              "caron",
                                              "breve",
                                              "macron",
                                              "dotaccent",
                                              "cedilla",
                                              "ogonek",
                                              "quotesinglbase",
                                              "guilsinglleft",
                                              "guilsinglright",
                                              "quotedblleft",
                                              "quotedblright",
                                              "quotedblbase",
                                              "guillemotleft",
                                              "guillemotright",
                                              "endash",
                                              "emdash",
                                              "cwm",
                                              "perthousand",
                                              "dotlessi",
                                              "dotlessj",
                                              "ff",
                                              "fi",
                                              "fl",
                                              "ffi",
                                              "ffl"};
  // The index plus 127 is the position: "sfthyphen" gives 127, "section" at index 32 gives 159,
  // and "germandbls" at index 128 gives 255. Inserting or removing a name shifts all that follow,
  // and one more at the end would overflow uint8_t.
  static constexpr std::string_view kHigh[] = {
      "sfthyphen", "Abreve",    "Aogonek", "Cacute",      "Ccaron",      "Dcaron",      "Ecaron",     "Eogonek",
      "Gbreve",    "Lacute",    "Lcaron",  "Lslash",      "Nacute",      "Ncaron",      "Eng",        "Ohungarumlaut",
      "Racute",    "Rcaron",    "Sacute",  "Scaron",      "Scedilla",    "Tcaron",      "Tcedilla",   "Uhungarumlaut",
      "Uring",     "Ydieresis", "Zacute",  "Zcaron",      "Zdotaccent",  "IJ",          "Idotaccent", "dcroat",
      "section",   "abreve",    "aogonek", "cacute",      "ccaron",      "dcaron",      "ecaron",     "eogonek",
      "gbreve",    "lacute",    "lcaron",  "lslash",      "nacute",      "ncaron",      "eng",        "ohungarumlaut",
      "racute",    "rcaron",    "sacute",  "scaron",      "scedilla",    "tcaron",      "tcedilla",   "uhungarumlaut",
      "uring",     "ydieresis", "zacute",  "zcaron",      "zdotaccent",  "ij",          "exclamdown", "questiondown",
      "sterling",  "Agrave",    "Aacute",  "Acircumflex", "Atilde",      "Adieresis",   "Aring",      "AE",
      "Ccedilla",  "Egrave",    "Eacute",  "Ecircumflex", "Edieresis",   "Igrave",      "Iacute",     "Icircumflex",
      "Idieresis", "Eth",       "Ntilde",  "Ograve",      "Oacute",      "Ocircumflex", "Otilde",     "Odieresis",
      "OE",        "Oslash",    "Ugrave",  "Uacute",      "Ucircumflex", "Udieresis",   "Yacute",     "Thorn",
      "SS",        "agrave",    "aacute",  "acircumflex", "atilde",      "adieresis",   "aring",      "ae",
      "ccedilla",  "egrave",    "eacute",  "ecircumflex", "edieresis",   "igrave",      "iacute",     "icircumflex",
      "idieresis", "eth",       "ntilde",  "ograve",      "oacute",      "ocircumflex", "otilde",     "odieresis",
      "oe",        "oslash",    "ugrave",  "uacute",      "ucircumflex", "udieresis",   "yacute",     "thorn",
      "germandbls"};
  // Position and index are the same here, from "grave" at 0 to "ffl" at 31.
  for (std::size_t i = 0; i < std::size(kLow); ++i)
    if (kLow[i] == glyph_name) return uint8_t(i);
  for (std::size_t i = 0; i < std::size(kHigh); ++i)
    if (kHigh[i] == glyph_name) return uint8_t(127 + i);
  return std::nullopt;
}

// Must agree with cork_position, which answers the same question from a glyph name: 0x00DF and
// "germandbls" both give 255. Apart from the grave accent, ASCII characters are not listed and
// give none.
std::optional<uint8_t> musixtex_char_code(char32_t c) {
  // Each character with the position of its glyph in the Cork encoding.
  static constexpr std::pair<char32_t, uint8_t> kChars[] = {
      {0x0060, 0},   {0x00A1, 189}, {0x00A3, 191}, {0x00A7, 159}, {0x00A8, 4},   {0x00AB, 19},  {0x00AF, 9},
      {0x00B4, 1},   {0x00B8, 11},  {0x00BB, 20},  {0x00BF, 190}, {0x00C0, 192}, {0x00C1, 193}, {0x00C2, 194},
      {0x00C3, 195}, {0x00C4, 196}, {0x00C5, 197}, {0x00C6, 198}, {0x00C7, 199}, {0x00C8, 200}, {0x00C9, 201},
      {0x00CA, 202}, {0x00CB, 203}, {0x00CC, 204}, {0x00CD, 205}, {0x00CE, 206}, {0x00CF, 207}, {0x00D0, 208},
      {0x00D1, 209}, {0x00D2, 210}, {0x00D3, 211}, {0x00D4, 212}, {0x00D5, 213}, {0x00D6, 214}, {0x00D8, 216},
      {0x00D9, 217}, {0x00DA, 218}, {0x00DB, 219}, {0x00DC, 220}, {0x00DD, 221}, {0x00DE, 222}, {0x00DF, 255},
      {0x00E0, 224}, {0x00E1, 225}, {0x00E2, 226}, {0x00E3, 227}, {0x00E4, 228}, {0x00E5, 229}, {0x00E6, 230},
      {0x00E7, 231}, {0x00E8, 232}, {0x00E9, 233}, {0x00EA, 234}, {0x00EB, 235}, {0x00EC, 236}, {0x00ED, 237},
      {0x00EE, 238}, {0x00EF, 239}, {0x00F0, 240}, {0x00F1, 241}, {0x00F2, 242}, {0x00F3, 243}, {0x00F4, 244},
      {0x00F5, 245}, {0x00F6, 246}, {0x00F8, 248}, {0x00F9, 249}, {0x00FA, 250}, {0x00FB, 251}, {0x00FC, 252},
      {0x00FD, 253}, {0x00FE, 254}, {0x00FF, 184}, {0x0131, 25},  {0x0141, 138}, {0x0142, 170}, {0x0152, 215},
      {0x0153, 247}, {0x0160, 146}, {0x0161, 178}, {0x0178, 152}, {0x017D, 154}, {0x017E, 186}, {0x02C6, 2},
      {0x02C7, 7},   {0x02D8, 8},   {0x02D9, 10},  {0x02DA, 6},   {0x02DB, 12},  {0x02DC, 3},   {0x02DD, 5},
      {0x2013, 21},  {0x2014, 22},  {0x201A, 13},  {0x201C, 16},  {0x201D, 17},  {0x201E, 18},  {0x2030, 24},
      {0x2039, 14},  {0x203A, 15},  {0xFB01, 28},  {0xFB02, 29}};
  for (const auto& [ch, position] : kChars)
    if (ch == c) return position;
  return std::nullopt;
}

// Widths are fractions of the em, so 0.3 is the 300 that musixtex_type3_font expects.
// musixtex_bitmap_em divides measured widths by them to recover the em. A code without an entry
// takes no part in that estimate.
std::optional<float> musixtex_nominal_width(uint32_t code) {
  switch (code) {
    case 50:
    case 52:
    case 53:
    case 54: return 0.3f;
    case 51: return 0.51f;
    case 60:
    case 61: return 0.372f;
    case 71:
    case 73: return 0.8f;
    case 72:
    case 74: return 0.7f;
    default: return std::nullopt;
  }
}

namespace {

// The key is a character, not a raw font byte. Byte 0xCF is the character 0x153 in Mac Roman and
// means a black head, while the character 0xCF itself is ignored, so a caller must convert bytes
// before it looks them up.
Symbol maestro_table(uint32_t c) {
  if (c >= '0' && c <= '9') return digit(int(c - '0'));
  switch (c) {
    case 0x23: return acc(Accidental::Sharp);
    case 0x26: return clef(Clef::G);
    case 0x2E: return dot();
    case 0x3F: return clef(Clef::F);
    case 0x42: return clef(Clef::C);
    case 0x43: return unit(K::CutTime);
    case 0x49:
    case 0x4D: return Symbol::ornament(Ornament::Mordent);
    case 0x4A: return down(1);
    case 0x4B:
    case 0x52: return down(2);
    case 0x54: return Symbol::ornament(Ornament::Turn);
    case 0x56: return clef(Clef::G8vb);
    case 0x57: return head(Head::Breve);
    case 0x62: return acc(Accidental::Flat);
    case 0x63: return unit(K::CommonTime);
    case 0x6A: return up(1);
    case 0x6B:
    case 0x72: return up(2);
    case 0x6D: return Symbol::ornament(Ornament::Prall);
    case 0x6E:
    case 0xB5: return acc(Accidental::Natural);
    case 0x77: return head(Head::Whole);
    case 0xAE: return rest(Value::ThirtySecond);
    case 0xB7:
    case 0x201A: return head(Head::Diamond);
    case 0xBA:
    case 0x222B: return acc(Accidental::DoubleFlat);
    case 0xD3: return rest(Value::Half);
    case 0xDC: return acc(Accidental::DoubleSharp);
    case 0x152: return rest(Value::Quarter);
    case 0x153: return head(Head::Black);
    case 0x178: return Symbol::ornament(Ornament::Trill);
    case 0x2D9: return head(Head::Half);
    case 0x2030: return rest(Value::Eighth);
    case 0x2211: return rest(Value::Whole);
    case 0x221A: return Symbol::ottava(1, false);
    case 0x2248: return rest(Value::Sixteenth);
    case 0x20:
    case 0x22:
    case 0x25:
    case 0x2A:
    case 0x2B:
    case 0x2C:
    case 0x2D:
    case 0x3C:
    case 0x3E:
    case 0x40:
    case 0x46:
    case 0x50:
    case 0x53:
    case 0x55:
    case 0x5A:
    case 0x5E:
    case 0x66:
    case 0x67:
    case 0x70:
    case 0x73:
    case 0x75:
    case 0x7E:
    case 0xAF:
    case 0xB0:
    case 0xB4:
    case 0xBB:
    case 0xC6:
    case 0xCD:
    case 0xCF:
    case 0xDF:
    case 0xFF:
    case 0x192:
    case 0x2C6:
    case 0x2D8:
    case 0x220F:
    case 0x2264:
    case 0x2265:
    case 0xFB01:
    case 0xFB02: return ignored();
    default: return {};
  }
}

// What some fonts of the layout put elsewhere or add to it; nothing for the common layout.
std::optional<Symbol> layout_adjusted(std::string_view font, const std::string& l, uint32_t code, uint32_t c) {
  // Splits the fonts in two groups with separate exceptions. The prefixes are compared with l, the
  // lowered name, while the Sonata test below uses the name as given.
  const bool opus_like = l.starts_with("opus") || l.starts_with("helsinki");
  // Tested before the groups part, because such a font also counts as opus_like and the switch
  // below has no entry for 0xA5.
  if (l.starts_with("opusornaments") && c == 0xA5) return Symbol::ornament(Ornament::Trill);
  if (!opus_like) {
    // The five characters in this block have no entry in maestro_table, so they add to the common
    // layout and do not override it.
    if (l.find("maestro") != std::string::npos) {
      if (c == 0x41) return acc(Accidental::Flat);
      if (c == 0x4E) return acc(Accidental::Natural);
      if (c == 0x6F) return ignored();
      if (c == 0xCA) return clef(Clef::F8va);
      if (c == 0x2020) return clef(Clef::G8va);
    }
    // 0x2039 is the character that Mac Roman gives byte 0xDC. The common table lists the double
    // sharp under 0xDC alone, so without this line the converted form would stay unknown.
    if ((font == "Type3 Sonata" || code == 0xDC) && c == 0x2039) return acc(Accidental::DoubleSharp);
    return std::nullopt;
  }
  // Some of these override the common table: 0x4B is three up flags here but two down flags there.
  // This switch must therefore be asked first, and its nullopt lets the caller go on to
  // maestro_table.
  switch (c) {
    case 0x27:
    case 0x2B:
    case 0x2C:
    case 0x2D:
    case 0x6F:
    case 0xB0:
    case 0xC6:
    case 0x2264:
    case 0x2265: return ignored();
    case 0x4B: return up(3);
    case 0xD4: return down(3);
    case 0xAE: return rest(Value::ThirtySecond);
    case 0x2018: return unit(K::BarRepeat);
    case 0x2039: return acc(Accidental::DoubleSharp);
    case 0x203A: return head(Head::Breve);
    case 0x222B: return acc(Accidental::DoubleFlat);
    default: return std::nullopt;
  }
}

// Asked before the common table because the two disagree: 0x49 is a sharp here and a mordent
// there. A character not listed returns nullopt and continues through the usual layout.
std::optional<Symbol> sonata_type3(uint32_t c) {
  switch (c) {
    case 0x45: return Symbol::note(Head::Black, false, 1);
    case 0x48: return Symbol::note(Head::Half, false, 0);
    case 0x49: return acc(Accidental::Sharp);
    case 0x51: return Symbol::note(Head::Black, false, 0);
    case 0x65: return Symbol::note(Head::Black, true, 1);
    case 0x68: return Symbol::note(Head::Half, true, 0);
    case 0x71: return Symbol::note(Head::Black, true, 0);
    case 0x7B:
    case 0x7E: return ignored();
    case 0xA3: return Symbol::tuplet_digit(3);
    case 0xA7: return Symbol::tuplet_digit(6);
    case 0x221E: return Symbol::tuplet_digit(5);
    case 0xBF: return acc(Accidental::DoubleSharp);
    case 0xC8:
    case 0xE5: return unit(K::GraceSlash);
    case 0xE4: return unit(K::GraceHead);
    default: return std::nullopt;
  }
}

// The characters the Symbol font encoding gives the bytes 0x20 to 0x7E (Delta and Omega also
// have their mathematical forms).
char32_t symbol_encoding(uint8_t b) {
  // Indexed by b − 0x40, so each entry's place matters: 0x44 reads entry 4, 0x0394.
  static constexpr char32_t kUpper[] = {0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393,
                                        0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
                                        0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,
                                        0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F};  // 0x40-0x5F
  static constexpr char32_t kLower[] = {0xF8E5, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
                                        0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF,
                                        0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9,
                                        0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C};  // 0x60-0x7E
  // In the range 0x20 to 0x3F these five bytes differ from ASCII; the others return themselves at
  // the end of the function.
  switch (b) {
    case 0x22: return 0x2200;
    case 0x24: return 0x2203;
    case 0x27: return 0x220B;
    case 0x2A: return 0x2217;
    case 0x2D: return 0x2212;
    default: break;
  }
  if (b >= 0x40 && b <= 0x5F) return kUpper[b - 0x40];
  if (b >= 0x60 && b <= 0x7E) return kLower[b - 0x60];
  return b;
}

// Asks whether byte b may stand for u instead of converting u back, since bytes 0x44 and 0x57 each
// accept two characters.
bool symbol_encodes(uint8_t b, uint32_t u) {
  if (symbol_encoding(b) == u) return true;
  return (b == 0x44 && u == 0x2206) || (b == 0x57 && u == 0x2126);
}

// "g" and a decimal number that fits in 32 bits, one leading plus allowed.
std::optional<uint32_t> glyph_number32(std::string_view name) {
  if (name.size() < 2 || name[0] != 'g') return std::nullopt;
  std::string_view digits = name.substr(1);
  if (digits[0] == '+') digits.remove_prefix(1);
  // Ten digits are enough for 4294967295, and the 64-bit sum holds even 9999999999, so the range
  // test after the loop sees the true value and not a wrapped one.
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  uint64_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + uint64_t(c - '0');
  }
  if (v > 0xFFFFFFFFull) return std::nullopt;
  return uint32_t(v);
}

}  // namespace

// Translates a glyph number into the character that maestro_table expects, so the table stays the
// one place where meanings are set.
std::optional<char32_t> maestro_by_index(uint32_t n) {
  // Consecutive numbers for the digits 1 to 8: 20 gives 0x31, '1', and 27 gives 0x38, '8'.
  if (n >= 20 && n <= 27) return char32_t(0x31 + (n - 20));
  switch (n) {
    case 6: return 0x23;
    case 9: return 0x26;
    case 16: return 0x2D;
    case 17: return 0x2E;
    case 33: return 0x3E;
    case 34: return 0x3F;
    case 40: return 0x46;
    case 44: return 0x4A;
    case 52: return 0x52;
    case 53: return 0x53;
    case 55: return 0x55;
    case 68: return 0x62;
    case 71: return 0x66;
    case 72: return 0x67;
    case 75: return 0x6A;
    case 79: return 0x6E;
    case 81: return 0x70;
    case 83: return 0x72;
    case 88: return 0x77;
    case 96: return 0x192;
    case 97: return 0x2248;
    case 106: return 0x2030;
    case 116: return 0xD3;
    case 124: return 0x2D9;
    case 137: return 0xAE;
    case 156: return 0x221A;
    case 167: return 0x2211;
    case 176: return 0x152;
    case 177: return 0x153;
    case 197: return 0x3C0;
    default: return std::nullopt;
  }
}

// Chooses one character c and then looks it up. The order of preference is a glyph number in a
// Maestro font, a Sonata glyph name, the code when the character is the replacement mark, the
// unicode value, and last the code read as Mac Roman. The exceptions are asked next, and
// maestro_table has the final word.
Symbol maestro_layout(std::string_view font, uint32_t code, uint32_t u, const std::optional<std::string>& name) {
  const std::string l = lower(font);
  const bool maestro = l.find("maestro") != std::string::npos;
  // Once the name parses as "g" and a number, the answer is final: code and u are not consulted,
  // even if the number is unlisted and the result is empty. Other names fall through to the steps
  // below.
  if (name && maestro)
    if (auto n = glyph_number32(*name)) {
      if (*n == 2 || *n == 11 || *n == 12) return ignored();
      auto c = maestro_by_index(*n);
      return c ? maestro_table(*c) : Symbol();
    }
  std::optional<uint32_t> t;
  if (font == "Type3 Sonata" && name)
    if (auto c = mac_roman_named(*name)) {
      // '!' is answered at once, because the tables further down have no entry for 0x21.
      if (*c == U'!') return clef(Clef::G8vb);
      t = *c;
    }
  // Without a usable character, code 0x21 in a Maestro font is the whole rest; the general path
  // would look up '!' and find nothing.
  if (code == 0x21 && (u == kNoChar || u == 0xFFFD) && maestro) return rest(Value::Whole);
  std::optional<uint32_t> from_code = t;
  // 0xFFFD says that the font's map failed, so a high code is used as the character itself,
  // without Mac Roman: code 0xAE gives 0xAE, a thirty-second rest.
  if (!from_code && u == 0xFFFD && code >= 0xA0 && code <= 0xFF) from_code = code;
  std::optional<uint32_t> from_unicode;
  if (u != kNoChar) {
    // Detects a map that gives each code the Symbol font character of the code before it. Code
    // 0x62 with u = 0x03B1, the Symbol character of 0x61, is read as 0x62, a flat. The range keeps
    // code − 1 within 0x20 to 0x7E, where symbol_encoding has its tables.
    if (code >= 0x21 && code <= 0x7F && font != "Type3 Sonata" && symbol_encodes(uint8_t(code - 1), u))
      from_unicode = code;
    else
      from_unicode = u;
  }
  std::optional<uint32_t> c = from_code ? from_code : from_unicode;
  // Reached when there is neither a character nor a substitute from the steps above. Codes above
  // 0xFF do not fit a byte and end with the empty Symbol.
  if (!c && code <= 0xFF) c = mac_roman(uint8_t(code));
  if (!c) return {};
  // This range lies inside the private use area tested next, so it must come first. Its low byte
  // is a font byte: 0xF0CF becomes Mac Roman 0x153, a black head.
  if (*c >= 0xF020 && *c <= 0xF0FF) {
    c = mac_roman(uint8_t(*c & 0xFF));
    // 'O' has no entry in the common table, so a diamond head is recognised here for private use
    // characters, while a plain 'O' goes on to the lookups below.
    if (*c == U'O' || *c == 0x201A) return head(Head::Diamond);
  } else if (*c >= 0xE000 && *c <= 0xF8FF) {
    return smufl(*c);
  }
  // The order matters: Sonata's own meanings override the layout's exceptions, and both override
  // the common table.
  if (font == "Type3 Sonata")
    if (auto s = sonata_type3(*c)) return *s;
  if (auto s = layout_adjusted(font, l, code, *c)) return *s;
  return maestro_table(*c);
}

// A layout of its own that must not be mixed with the Maestro one: 0x222B is a prall here but a
// double flat there. Unlisted characters give the empty Symbol.
Symbol opus_special(uint32_t u) {
  switch (u) {
    case 0x3A:
    case 0x3B:
    case 0x3C:
    case 0x3E: return unit(K::Paren);
    case 0x7E: return head(Head::HollowDiamond);
    case 0xB6: return Symbol::ornament(Ornament::Trill);
    case 0x222B: return Symbol::ornament(Ornament::Prall);
    case 0xB7:
    case 0xC2:
    case 0xCA:
    case 0x201A:
    case 0x201E:
    case 0x2030: return Symbol::string_number(0);
    case 0xC6:
    case 0xFB01: return unit(K::GraceSlash);
    case 0xDA: return unit(K::BreveRest);
    case 0x178:
    case 0x2018: return unit(K::OttavaBassa);
    case 0x201C: return Symbol::ottava(1, false);
    case 0x25CA: return Symbol::ottava(2, false);
    case 0x2039: return unit(K::ClefOctave);
    case 0x2122: return dot();
    case 0x3D:
    case 0x7B:
    case 0xA2:
    case 0xAF:
    case 0xB0:
    case 0xB4:
    case 0xBA:
    case 0xBB:
    case 0xCD:
    case 0xE6:
    case 0xED:
    case 0xEE:
    case 0xFF:
    case 0x3A9:
    case 0x201D:
    case 0x2026:
    case 0x2044:
    case 0x220F:
    case 0x2211:
    case 0x221A: return ignored();
    default: return {};
  }
}

namespace {
// Ties a private use character, a glyph number and an advance width together, so the table can be
// searched by number or by character, with the width as a check.
struct OpusRow {
  uint32_t unicode;
  uint16_t number;
  float width;
};
constexpr OpusRow kOpusRows[] = {
    {0xF031, 1, 273},  {0xF032, 2, 416},  {0xF033, 3, 395},  {0xF034, 4, 423},  {0xF035, 5, 400},  {0xF036, 6, 407},
    {0xF037, 7, 395},  {0xF038, 8, 397},  {0xF039, 9, 414},  {0xF03E, 10, 462}, {0xF03F, 11, 773}, {0xF042, 12, 772},
    {0xF043, 13, 437}, {0xF04A, 16, 338}, {0xF04B, 17, 337}, {0xF04D, 18, 555}, {0xF04F, 19, 375}, {0xF052, 21, 338},
    {0xF054, 22, 573}, {0xF055, 23, 677}, {0xF057, 24, 776}, {0xF062, 27, 293}, {0xF063, 28, 435}, {0xF06A, 31, 245},
    {0xF06D, 32, 564}, {0xF06E, 33, 254}, {0xF072, 36, 256}, {0xF075, 37, 680}, {0xF077, 39, 540}, {0xF07E, 41, 188},
    {0xF0A1, 42, 999}, {0xF0A8, 43, 435}, {0xF0AE, 44, 181}, {0xF0B2, 45, 245}, {0xF0B3, 46, 366}, {0xF0B5, 47, 780},
    {0xF0B7, 48, 361}, {0xF0C5, 51, 423}, {0xF0CE, 52, 291}, {0xF0CF, 53, 423}, {0xF0D9, 56, 469}, {0xF0DD, 58, 648},
    {0xF0E4, 61, 337}, {0xF0EE, 63, 365}, {0xF0EF, 64, 358}, {0xF0FA, 66, 435}, {0xF025, 67, 698}, {0xF022, 68, 415},
    {0xF023, 69, 324}, {0xF026, 71, 800}, {0xF027, 72, 239}, {0xF02D, 73, 428}, {0xF02B, 74, 382}, {0xF02C, 75, 215},
    {0xF030, 76, 435}, {0xF02E, 77, 179}, {0xF02F, 78, 425}};
}  // namespace

// A glyph number alone proves little, since each font numbers its glyphs freely, so the width must
// confirm it. Number 27 with width 294 gives 0xF062, listed at 293; with width 296 it gives none.
std::optional<uint32_t> opus_glyph_number(uint16_t number, float width) {
  for (const OpusRow& r : kOpusRows)
    if (r.number == number && std::fabs(r.width - width) <= 1.5f) return r.unicode;
  return std::nullopt;
}

// False covers two cases, a character that is not listed and one whose width is more than 5 away.
// The wider tolerance than in opus_glyph_number is for a known character that just needs
// confirming.
bool opus_glyph_table_agrees(uint32_t c, float width) {
  for (const OpusRow& r : kOpusRows)
    if (r.unicode == c && std::fabs(r.width - width) <= 5.0f) return true;
  return false;
}

// Unlike opus_glyph_table_agrees, this keeps an unlisted character apart from a wrong width. For
// 0xF03F, listed at 583, a width of 586 is Within and 773 is Other. Both tables share some
// characters at different widths, such as 0xF0AE at 434 here and 181 there.
WidthAnswer opus_special_width(uint32_t c, float width) {
  struct Row {
    uint32_t c;
    float width;
  };
  static constexpr Row kRows[] = {
      {0xF025, 405}, {0xF03A, 111}, {0xF03B, 168}, {0xF03C, 159}, {0xF03D, 1180}, {0xF03E, 240}, {0xF03F, 583},
      {0xF061, 431}, {0xF062, 495}, {0xF065, 317}, {0xF072, 794}, {0xF073, 795},  {0xF07B, 189}, {0xF07E, 473},
      {0xF088, 400}, {0xF08C, 400}, {0xF0A1, 504}, {0xF0A2, 424}, {0xF0A4, 649},  {0xF0A6, 114}, {0xF0A9, 573},
      {0xF0AA, 133}, {0xF0AE, 434}, {0xF0B4, 753}, {0xF0B5, 209}, {0xF0B7, 332},  {0xF0B8, 227}, {0xF0BA, 611},
      {0xF0BC, 167}, {0xF0BD, 165}, {0xF0BE, 392}, {0xF0BF, 328}, {0xF0C0, 96},   {0xF0C5, 768}, {0xF0CF, 294},
      {0xF0D2, 392}, {0xF0D3, 387}, {0xF0D4, 384}, {0xF0DC, 316}, {0xF0DE, 434},  {0xF0E0, 520}, {0xF0E1, 520},
      {0xF0E2, 520}, {0xF0E3, 520}, {0xF0E4, 520}, {0xF0E5, 520}, {0xF0E6, 520},  {0xF0EA, 260}, {0xF0F2, 228},
      {0xF0F3, 227}};
  for (const Row& r : kRows)
    if (r.c == c) return std::fabs(r.width - width) <= 5.0f ? WidthAnswer::Within : WidthAnswer::Other;
  return WidthAnswer::NotListed;
}

std::optional<float> NamedWidths::width(uint32_t code) const {
  // Signed 64-bit arithmetic keeps a code below first_char negative: code 30 with first_char 32
  // gives −2 and no width, where unsigned subtraction would wrap to a huge index.
  int64_t i = int64_t(code) - first_char;
  if (i < 0 || i >= int64_t(widths.size())) return std::nullopt;
  return widths[std::size_t(i)];
}

namespace {

// std::isxdigit has the same rule as std::tolower about negative chars. The lambda can be handed
// to std::all_of directly.
constexpr auto is_hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };

// "x" and one or two hexadecimal digits.
bool x_name(std::string_view n) {
  return (n.size() == 2 || n.size() == 3) && n[0] == 'x' && std::all_of(n.begin() + 1, n.end(), is_hex);
}

// "TT", hexadecimal digits, "t00".
bool tt_t00(std::string_view n) {
  // Six characters leave at least one digit between the prefix and the suffix: "TT1t00" passes and
  // "TTt00" does not. The length test also keeps n.size() − 5 below from wrapping.
  if (n.size() < 6 || !n.starts_with("TT") || !n.ends_with("t00")) return false;
  std::string_view mid = n.substr(2, n.size() - 5);
  return std::all_of(mid.begin(), mid.end(), is_hex);
}

}  // namespace

// Recognises the font by two tests that must both hold: each glyph name has the form "x" and
// hexadecimal digits, and eleven chosen codes have their expected widths. With no names at all the
// first test passes and the widths decide alone.
bool musixtex_type3_font(const NamedWidths& f) {
  for (const auto& [code, name] : f.names)
    if (!x_name(name)) return false;
  auto near = [&](uint32_t code, float want) {
    // A code outside the width array has no width and counts as a mismatch, so a font that lacks
    // one of the expected codes is refused.
    auto w = f.width(code);
    return w && std::fabs(*w - want) < 1.0f;
  };
  const std::pair<uint32_t, float> expected[] = {{50, 300}, {51, 510}, {52, 300}, {53, 300}, {54, 300}, {71, 800},
                                                 {72, 700}, {73, 800}, {74, 700}, {7, 0},    {8, 0}};
  for (auto [code, want] : expected)
    if (!near(code, want)) return false;
  return true;
}

// Estimates the em in the unit of the given widths, or returns none if they do not fit the font.
// Widths 15, 40 and 18.6 for codes 50, 71 and 60 have nominal widths 0.3, 0.8 and 0.372; each
// ratio is 50, so the em is 50.
std::optional<float> musixtex_bitmap_em(const std::vector<std::pair<uint32_t, float>>& pairs) {
  // These codes must have width 0. One with another width rules the font out, and one that fits
  // counts as evidence at the end.
  auto zero_coded = [](uint32_t c) { return c == 0 || c == 7 || c == 8 || c == 9 || (c >= 40 && c <= 47); };
  bool saw_zero_coded = false;
  for (auto [code, width] : pairs)
    if (zero_coded(code)) {
      if (width != 0) return std::nullopt;
      saw_zero_coded = true;
    }
  std::vector<std::pair<float, float>> nominal;  // (nominal, width)
  for (auto [code, width] : pairs)
    if (auto n = musixtex_nominal_width(code)) nominal.emplace_back(*n, width);
  if (nominal.empty()) return std::nullopt;
  std::vector<float> ratios;
  for (auto [n, w] : nominal) {
    // A zero, negative or NaN width for a code with a nominal width cannot give a usable ratio, so
    // the whole font is refused instead of skipping the glyph.
    if (!(w > 0)) return std::nullopt;
    ratios.push_back(w / n);
  }
  std::sort(ratios.begin(), ratios.end());
  // The median keeps one odd width from moving the estimate; that width is then caught by the
  // check below. For an even count this takes the upper of the two middle ratios.
  const float m = ratios[ratios.size() / 2];
  // Each width may differ by 3 percent of its expected value or by 0.75, whichever is more. With m
  // = 50 and n = 0.3, 15 is expected and 3 percent is 0.45, so 14.25 to 15.75 passes.
  for (auto [n, w] : nominal)
    if (std::fabs(w - m * n) > std::max(0.03f * m * n, 0.75f)) return std::nullopt;
  std::vector<int> thousandths;
  // Whole thousandths make equal nominal widths compare equal; the small addition stops a product
  // just under a whole number from being cut to the one below.
  for (auto [n, w] : nominal) thousandths.push_back(int(n * 1000.0f + 1e-3f));
  std::sort(thousandths.begin(), thousandths.end());
  // std::unique removes neighbouring repeats only, so the count of distinct values depends on the
  // sort before it.
  const auto distinct = std::unique(thousandths.begin(), thousandths.end()) - thousandths.begin();
  // A single nominal width always agrees with its own median and so proves nothing. A zero-width
  // code or at least three different nominal widths is required before the estimate is returned.
  if (saw_zero_coded || distinct > 2) return m;
  return std::nullopt;
}

// Identifies a renamed subset by glyph names and widths together. A listed name with a wrong width
// refuses the font at once, while an unlisted name just lowers the share that is tested at the
// end.
bool noteworthy_pscript_subset(std::string_view font_name, const NamedWidths& f) {
  if (!tt_t00(font_name)) return false;
  struct Row {
    const char* name;
    float width;
  };
  static constexpr Row kRows[] = {{"a", 535},
                                  {"b", 564},
                                  {"d", 191},
                                  {"e", 144},
                                  {"f", 166},
                                  {"i", 318},
                                  {"j", 244},
                                  {"k", 244},
                                  {"l", 342},
                                  {"m", 342},
                                  {"n", 243},
                                  {"o", 214},
                                  {"y", 448},
                                  {"z", 93},
                                  {"D", 316},
                                  {"I", 140},
                                  {"J", 93},
                                  {"M", 136},
                                  {"quotesinglbase", 210},
                                  {"daggerdbl", 208},
                                  {"two", 307},
                                  {"three", 296},
                                  {"four", 307},
                                  {"six", 305},
                                  {"eight", 296},
                                  {"nine", 302},
                                  {"A", 236},
                                  {"C", 267},
                                  {"R", 369},
                                  {"S", 663},
                                  {"T", 622},
                                  {"U", 359},
                                  {"V", 597}};
  std::size_t found = 0;
  bool head = false;
  for (const auto& [code, name] : f.names) {
    // A missing width becomes 0, which fails against any listed row, as the smallest listed width
    // is 93.
    const float w = f.width(code).value_or(0.0f);
    for (const Row& r : kRows)
      if (name == r.name) {
        if (!(std::fabs(w - r.width) < 1.5f)) return false;
        ++found;
        if (name == "i" || name == "j" || name == "k") head = true;
        break;
      }
  }
  // Asks for a note head, five listed names and four fifths of the total. The product avoids
  // integer division: 5 of 6 names give 25 against 24 and pass, 5 of 7 give 25 against 28 and
  // fail.
  return head && found >= 5 && 5 * found >= 4 * f.names.size();
}

// Does the job of noteworthy_pscript_subset from outline measures, for glyphs whose names are no
// help, and returns the character of each recognised code. Codes that match no row are left out of
// the map, even when the font is accepted.
std::optional<std::map<uint8_t, char32_t>> noteworthy_outline_subset(std::string_view font_name,
                                                                     const std::map<uint8_t, OutlineSummary>& glyphs) {
  if (!tt_t00(font_name)) return std::nullopt;
  // The measures of NoteWorthy's glyphs that we know (box, contours, advance, character).
  struct Row {
    OutlineSummary summary;
    char32_t ch;
  };
  static const Row kRows[] = {
      {{1, {14, 7, 250, 383}, 277}, U'2'},   {{2, {0, -98, 320, 96}, 317}, U'i'}, {{2, {0, -112, 244, 104}, 240}, U'j'},
      {{1, {-1, -104, 243, 98}, 237}, U'k'}, {{1, {0, -44, 92, 47}, 92}, U'z'},
  };
  std::map<uint8_t, char32_t> out;
  bool head = false;
  for (const auto& [code, summary] : glyphs)
    for (const Row& r : kRows)
      if (r.summary == summary) {
        // Codes are unique keys in glyphs, so out.size() is the number of glyphs matched, even if
        // two codes share the same outline.
        out[code] = r.ch;
        head = head || r.ch == U'i' || r.ch == U'j' || r.ch == U'k';
        break;
      }
  // At least four matches, four fifths of the glyphs and one note head are needed: 4 of 5 gives 20
  // against 20 and passes, 4 of 6 gives 20 against 24 and fails.
  if (out.size() >= 4 && 5 * out.size() >= 4 * glyphs.size() && head) return out;
  return std::nullopt;
}

}  // namespace score_reader::symbols::legacy
