#include "score_reader/src/symbols/legacy.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "score_reader/src/symbols/classify.hpp"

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
Symbol up(int n) { return Symbol::flag(true, uint8_t(n)); }
Symbol down(int n) { return Symbol::flag(false, uint8_t(n)); }

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Rests in their usual order from a first key.
constexpr Value kRests[] = {Value::Whole, Value::Half, Value::Quarter, Value::Eighth, Value::Sixteenth};

struct NumberPair {
  uint16_t number;
  uint8_t byte;
};

constexpr NumberPair kCapellaA[] = {
    {10, 0x2E},  {12, 0x30},  {14, 0x32},  {15, 0x33},  {16, 0x34},  {18, 0x36},  {20, 0x38},  {21, 0x39},
    {22, 0x3A},  {23, 0x3B},  {29, 0x41},  {33, 0x45},  {36, 0x48},  {37, 0x49},  {38, 0x4A},  {39, 0x4B},
    {40, 0x4C},  {45, 0x51},  {46, 0x52},  {47, 0x53},  {49, 0x55},  {81, 0x75},  {107, 0xB0}, {155, 0xE3},
    {156, 0xE4}, {157, 0xE5}, {158, 0xE6}, {159, 0xE7}, {162, 0xEA}, {163, 0xEB}, {169, 0xF1}};

constexpr NumberPair kCapellaB[] = {
    {4, 0x2E},   {9, 0x32},   {10, 0x33},  {11, 0x34},  {13, 0x36},  {17, 0x3A},  {18, 0x3B},  {20, 0x41},  {22, 0x43},
    {23, 0x44},  {24, 0x45},  {25, 0x46},  {27, 0x48},  {28, 0x49},  {29, 0x4A},  {30, 0x4B},  {31, 0x4C},  {32, 0x4D},
    {36, 0x51},  {37, 0x52},  {38, 0x53},  {40, 0x55},  {55, 0x6B},  {58, 0x70},  {62, 0x74},  {63, 0x75},  {84, 0xB0},
    {96, 0xE3},  {97, 0xE6},  {98, 0xE7},  {101, 0xEA}, {102, 0xEB}, {108, 0xF1}, {114, 0xF9}, {127, 0xE5}, {128, 0xE4}};

struct WidthRow {
  float width;
  uint8_t byte;
};

constexpr WidthRow kCapellaWidths[] = {
    {656, 0x41}, {672, 0x43}, {739, 0x45}, {486, 0x42}, {550, 0x46}, {254, 0x48}, {351, 0xFE}, {437, 0xE3},
    {325, 0xE4}, {324, 0xE5}, {524, 0x55}, {297, 0xF5}, {312, 0xA1}, {183, 0xB0}, {322, 0x49}, {319, 0x4A},
    {235, 0x4B}, {259, 0x4C}, {322, 0x4D}, {296, 0xE6}, {301, 0xE7}, {294, 0xEA}, {300, 0xEB}, {210, 0x51},
    {191, 0x52}, {190, 0x53}, {383, 0x50}, {470, 0x2E}, {439, 0x3A}, {444, 0x3B}, {355, 0x32}, {335, 0x33},
    {347, 0x34}, {350, 0x36}, {377, 0x30}, {333, 0x38}, {354, 0x39}, {688, 0x75}, {357, 0x70}, {287, 0x66},
    {514, 0x74}, {735, 0x71}, {609, 0x6A}, {379, 0x73}, {670, 0x7A}, {347, 0xF9}, {313, 0xF1}, {169, 0xC9},
    {167, 0xCE}, {439, 0xCA}};

// "g" and an unsigned 16-bit decimal number, one leading plus allowed.
std::optional<uint16_t> glyph_number(std::string_view name) {
  if (name.size() < 2 || name[0] != 'g') return std::nullopt;
  std::string_view digits = name.substr(1);
  if (digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  uint32_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + uint32_t(c - '0');
  }
  if (v > 0xFFFF) return std::nullopt;
  return uint16_t(v);
}

struct CharRow {
  uint32_t ch;
  Symbol symbol;
};

Symbol look_up(const std::vector<CharRow>& rows, uint32_t c) {
  for (const CharRow& r : rows)
    if (r.ch == c) return r.symbol;
  return {};
}

const std::vector<CharRow>& noteworthy_rows() {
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
    for (int i = 0; i < 5; ++i) r.push_back({uint32_t('l' + i), rest(kRests[i])});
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
    for (int i = 0; i < 5; ++i) r.push_back({uint32_t(0xE017 + i), rest(kRests[i])});
    for (int d = 0; d <= 9; ++d) r.push_back({uint32_t(0xE082 + d), digit(d)});
    for (uint32_t c : {0xE062u, 0xE063u, 0xE091u, 0xE092u, 0xE0ABu, 0xE0ACu, 0xE0DAu}) r.push_back({c, ignored()});
    return r;
  }();
  return rows;
}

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

Symbol tef(uint32_t code, float width) {
  struct Row {
    uint32_t code;
    float width;
    Symbol symbol;
  };
  static const std::vector<Row> rows = {
      {91, 573, clef(Clef::G)},   {70, 712, unit(K::ClefOctave)},
      {35, 224, acc(Accidental::Sharp)},
      {46, 94, dot()},            {48, 400, digit(0)},
      {49, 288, digit(1)},        {50, 378, digit(2)},
      {51, 360, digit(3)},        {52, 378, digit(4)},
      {53, 344, digit(5)},        {54, 372, digit(6)},
      {55, 382, digit(7)},        {56, 364, digit(8)},
      {57, 370, digit(9)},        {36, 198, acc(Accidental::Flat)},
      {81, 252, rest(Value::Quarter)},
      {80, 269, rest(Value::Eighth)},
      {64, 300, down(1)},         {74, 546, up(1)},
      {73, 558, up(2)},           {138, 300, head(Head::Diamond)},
      {139, 300, head(Head::Diamond)},
      {58, 830, ignored()},       {59, 512, ignored()},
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

std::optional<uint8_t> capella_byte(std::string_view font, uint32_t code, uint32_t u,
                                    const std::optional<std::string>& name) {
  const std::string l = lower(font);
  const bool identity = l.find("identity") != std::string::npos;
  if (u == kNoChar || (identity && !(u >= 0xF000 && u <= 0xF0FF))) {
    std::optional<uint16_t> number;
    if (name)
      number = glyph_number(*name);
    else if (identity && code <= 0xFFFF)
      number = uint16_t(code);
    if (!number) return std::nullopt;
    constexpr std::string_view kOrderB = " (glyph order B)";
    const bool order_b = font.size() >= 16 && font.ends_with(kOrderB);
    auto find = [&](const auto& table) -> std::optional<uint8_t> {
      for (const NumberPair& p : table)
        if (p.number == *number) return p.byte;
      return std::nullopt;
    };
    return order_b ? find(kCapellaB) : find(kCapellaA);
  }
  if ((u >= 0xF000 && u <= 0xF0FF) || (u >= 0x20 && u <= 0x7F) || (u < 0x100 && l.starts_with("capella3regular")))
    return uint8_t(u & 0xFF);
  for (int b = 0x80; b <= 0xFF; ++b)
    if (mac_roman(uint8_t(b)) == u) return uint8_t(b);
  return std::nullopt;
}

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

Symbol family_table(std::string_view family_name, uint32_t code, uint32_t u) {
  if (family_name == "NoteWorthy") {
    uint32_t c;
    if (u == 0x201A) return up(1);
    if (u == 0x2021) return down(1);
    if (u != kNoChar && u < 0x80)
      c = u;
    else if (code > 0xFF)
      return {};
    else
      c = code;
    return look_up(noteworthy_rows(), c);
  }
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
    case 42: return up(int(code) - 39);
    case 45:
    case 46:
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

// The Maestro-layout and Opus Special tables are not built yet: their glyphs stay Unknown.
Symbol maestro_layout(std::string_view, uint32_t, uint32_t, const std::optional<std::string>&) { return {}; }
Symbol opus_special(uint32_t) { return {}; }
std::optional<uint32_t> opus_glyph_number(uint16_t, float) { return std::nullopt; }

}  // namespace score_reader::symbols::legacy
