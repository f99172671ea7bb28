// The base encodings of simple fonts as glyph names per code, and the characters of the names
// they use, as plain data.
#include "score_reader/src/pdf/fonts/encodings.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace score_reader::pdf::fonts {

namespace {

// Eight codes to a row, so row n, counted from 0, starts at code 8n and an entry's position is its
// code. An empty string means that the code has no glyph name, which base_char turns into nullopt.
// Code 0x27 is quoteright and 0x60 is quoteleft here, where the two tables below have quotesingle
// and grave, so ASCII quotes come out curly under this encoding. The upper half differs too: 0xE1
// is AE here, aacute in WinAnsi and periodcentered in MacRoman.
constexpr std::array<std::string_view, 256> kStandard = {
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quoteright",
    "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash",
    "zero", "one", "two", "three", "four", "five", "six", "seven",
    "eight", "nine", "colon", "semicolon", "less", "equal", "greater", "question",
    "at", "A", "B", "C", "D", "E", "F", "G",
    "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "bracketleft", "backslash", "bracketright", "asciicircum", "underscore",
    "quoteleft", "a", "b", "c", "d", "e", "f", "g",
    "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w",
    "x", "y", "z", "braceleft", "bar", "braceright", "asciitilde", "",
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "", "exclamdown", "cent", "sterling", "fraction", "yen", "florin", "section",
    "currency", "quotesingle", "quotedblleft", "guillemotleft", "guilsinglleft", "guilsinglright", "fi", "fl",
    "", "endash", "dagger", "daggerdbl", "periodcentered", "", "paragraph", "bullet",
    "quotesinglbase", "quotedblbase", "quotedblright", "guillemotright", "ellipsis", "perthousand", "", "questiondown",
    "", "grave", "acute", "circumflex", "tilde", "macron", "breve", "dotaccent",
    "dieresis", "", "ring", "cedilla", "", "hungarumlaut", "ogonek", "caron",
    "emdash", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "", "AE", "", "ordfeminine", "", "", "", "",
    "Lslash", "Oslash", "OE", "ordmasculine", "", "", "", "",
    "", "ae", "", "", "", "dotlessi", "", "",
    "lslash", "oslash", "oe", "germandbls", "", "", "", "",
};

// From 0xA1 up the names give the Latin-1 character of the same number, except that 0xAD is hyphen
// and decodes to U+002D. Code 0xA0 is likewise an ordinary space, U+0020, not U+00A0. The Windows
// additions lie between 0x80 and 0x9F, such as Euro at 0x80, which becomes U+20AC. The empty
// entries among them (0x81, 0x8D, 0x8F, 0x90 and 0x9D) have no base character, so decode passes
// those byte values through unless a Differences entry names them.
constexpr std::array<std::string_view, 256> kWinAnsi = {
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quotesingle",
    "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash",
    "zero", "one", "two", "three", "four", "five", "six", "seven",
    "eight", "nine", "colon", "semicolon", "less", "equal", "greater", "question",
    "at", "A", "B", "C", "D", "E", "F", "G",
    "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "bracketleft", "backslash", "bracketright", "asciicircum", "underscore",
    "grave", "a", "b", "c", "d", "e", "f", "g",
    "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w",
    "x", "y", "z", "braceleft", "bar", "braceright", "asciitilde", "",
    "Euro", "", "quotesinglbase", "florin", "quotedblbase", "ellipsis", "dagger", "daggerdbl",
    "circumflex", "perthousand", "Scaron", "guilsinglleft", "OE", "", "Zcaron", "",
    "", "quoteleft", "quoteright", "quotedblleft", "quotedblright", "bullet", "endash", "emdash",
    "tilde", "trademark", "scaron", "guilsinglright", "oe", "", "zcaron", "Ydieresis",
    "space", "exclamdown", "cent", "sterling", "currency", "yen", "brokenbar", "section",
    "dieresis", "copyright", "ordfeminine", "guillemotleft", "logicalnot", "hyphen", "registered", "macron",
    "degree", "plusminus", "twosuperior", "threesuperior", "acute", "mu", "paragraph", "periodcentered",
    "cedilla", "onesuperior", "ordmasculine", "guillemotright", "onequarter", "onehalf", "threequarters", "questiondown",
    "Agrave", "Aacute", "Acircumflex", "Atilde", "Adieresis", "Aring", "AE", "Ccedilla",
    "Egrave", "Eacute", "Ecircumflex", "Edieresis", "Igrave", "Iacute", "Icircumflex", "Idieresis",
    "Eth", "Ntilde", "Ograve", "Oacute", "Ocircumflex", "Otilde", "Odieresis", "multiply",
    "Oslash", "Ugrave", "Uacute", "Ucircumflex", "Udieresis", "Yacute", "Thorn", "germandbls",
    "agrave", "aacute", "acircumflex", "atilde", "adieresis", "aring", "ae", "ccedilla",
    "egrave", "eacute", "ecircumflex", "edieresis", "igrave", "iacute", "icircumflex", "idieresis",
    "eth", "ntilde", "ograve", "oacute", "ocircumflex", "otilde", "odieresis", "divide",
    "oslash", "ugrave", "uacute", "ucircumflex", "udieresis", "yacute", "thorn", "ydieresis",
};

// Unlike the other two tables, this one names each code from 0x80 to 0xFF. Code 0xCA is a second
// space, and 0xF0 is apple, which kNames puts in the private-use area at U+F8FF. The same byte can
// be a different letter elsewhere: 0x8A is adieresis here but Scaron in WinAnsi, so a wrong choice
// of table spoils accents while ASCII letters still look right.
constexpr std::array<std::string_view, 256> kMacRoman = {
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quotesingle",
    "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash",
    "zero", "one", "two", "three", "four", "five", "six", "seven",
    "eight", "nine", "colon", "semicolon", "less", "equal", "greater", "question",
    "at", "A", "B", "C", "D", "E", "F", "G",
    "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "bracketleft", "backslash", "bracketright", "asciicircum", "underscore",
    "grave", "a", "b", "c", "d", "e", "f", "g",
    "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w",
    "x", "y", "z", "braceleft", "bar", "braceright", "asciitilde", "",
    "Adieresis", "Aring", "Ccedilla", "Eacute", "Ntilde", "Odieresis", "Udieresis", "aacute",
    "agrave", "acircumflex", "adieresis", "atilde", "aring", "ccedilla", "eacute", "egrave",
    "ecircumflex", "edieresis", "iacute", "igrave", "icircumflex", "idieresis", "ntilde", "oacute",
    "ograve", "ocircumflex", "odieresis", "otilde", "uacute", "ugrave", "ucircumflex", "udieresis",
    "dagger", "degree", "cent", "sterling", "section", "bullet", "paragraph", "germandbls",
    "registered", "copyright", "trademark", "acute", "dieresis", "notequal", "AE", "Oslash",
    "infinity", "plusminus", "lessequal", "greaterequal", "yen", "mu", "partialdiff", "summation",
    "product", "pi", "integral", "ordfeminine", "ordmasculine", "Omega", "ae", "oslash",
    "questiondown", "exclamdown", "logicalnot", "radical", "florin", "approxequal", "Delta", "guillemotleft",
    "guillemotright", "ellipsis", "space", "Agrave", "Atilde", "Otilde", "OE", "oe",
    "endash", "emdash", "quotedblleft", "quotedblright", "quoteleft", "quoteright", "divide", "lozenge",
    "ydieresis", "Ydieresis", "fraction", "currency", "guilsinglleft", "guilsinglright", "fi", "fl",
    "daggerdbl", "periodcentered", "quotesinglbase", "quotedblbase", "perthousand", "Acircumflex", "Ecircumflex", "Aacute",
    "Edieresis", "Egrave", "Iacute", "Icircumflex", "Idieresis", "Igrave", "Oacute", "Ocircumflex",
    "apple", "Ograve", "Uacute", "Ucircumflex", "Ugrave", "dotlessi", "circumflex", "tilde",
    "macron", "breve", "dotaccent", "ring", "cedilla", "hungarumlaut", "ogonek", "caron",
};

// One row of kNames. A new row must go at its byte-order place, with capitals before small letters
// ("Zcaron" before "a"), because glyph_char finds rows by binary search and a misplaced one may be
// missed. A name should appear once, since the search returns the first match. The table also
// holds names that no base encoding uses, such as nbspace, which can be reached through
// Differences.
struct NameChar {
  std::string_view name;
  char32_t c;
};

// Sorted by name (byte order) for binary search.
constexpr NameChar kNames[] = {
    {"A", 0x0041},
    {"AE", 0x00C6},
    {"Aacute", 0x00C1},
    {"Acircumflex", 0x00C2},
    {"Adieresis", 0x00C4},
    {"Agrave", 0x00C0},
    {"Aring", 0x00C5},
    {"Atilde", 0x00C3},
    {"B", 0x0042},
    {"C", 0x0043},
    {"Ccedilla", 0x00C7},
    {"D", 0x0044},
    {"Delta", 0x2206},
    {"E", 0x0045},
    {"Eacute", 0x00C9},
    {"Ecircumflex", 0x00CA},
    {"Edieresis", 0x00CB},
    {"Egrave", 0x00C8},
    {"Eth", 0x00D0},
    {"Euro", 0x20AC},
    {"F", 0x0046},
    {"G", 0x0047},
    {"H", 0x0048},
    {"I", 0x0049},
    {"Iacute", 0x00CD},
    {"Icircumflex", 0x00CE},
    {"Idieresis", 0x00CF},
    {"Igrave", 0x00CC},
    {"J", 0x004A},
    {"K", 0x004B},
    {"L", 0x004C},
    {"Lslash", 0x0141},
    {"M", 0x004D},
    {"N", 0x004E},
    {"Ntilde", 0x00D1},
    {"O", 0x004F},
    {"OE", 0x0152},
    {"Oacute", 0x00D3},
    {"Ocircumflex", 0x00D4},
    {"Odieresis", 0x00D6},
    {"Ograve", 0x00D2},
    {"Omega", 0x03A9},
    {"Oslash", 0x00D8},
    {"Otilde", 0x00D5},
    {"P", 0x0050},
    {"Q", 0x0051},
    {"R", 0x0052},
    {"S", 0x0053},
    {"Scaron", 0x0160},
    {"T", 0x0054},
    {"Thorn", 0x00DE},
    {"U", 0x0055},
    {"Uacute", 0x00DA},
    {"Ucircumflex", 0x00DB},
    {"Udieresis", 0x00DC},
    {"Ugrave", 0x00D9},
    {"V", 0x0056},
    {"W", 0x0057},
    {"X", 0x0058},
    {"Y", 0x0059},
    {"Yacute", 0x00DD},
    {"Ydieresis", 0x0178},
    {"Z", 0x005A},
    {"Zcaron", 0x017D},
    {"a", 0x0061},
    {"aacute", 0x00E1},
    {"acircumflex", 0x00E2},
    {"acute", 0x00B4},
    {"adieresis", 0x00E4},
    {"ae", 0x00E6},
    {"agrave", 0x00E0},
    {"ampersand", 0x0026},
    {"apple", 0xF8FF},
    {"approxequal", 0x2248},
    {"aring", 0x00E5},
    {"asciicircum", 0x005E},
    {"asciitilde", 0x007E},
    {"asterisk", 0x002A},
    {"at", 0x0040},
    {"atilde", 0x00E3},
    {"b", 0x0062},
    {"backslash", 0x005C},
    {"bar", 0x007C},
    {"braceleft", 0x007B},
    {"braceright", 0x007D},
    {"bracketleft", 0x005B},
    {"bracketright", 0x005D},
    {"breve", 0x02D8},
    {"brokenbar", 0x00A6},
    {"bullet", 0x2022},
    {"c", 0x0063},
    {"caron", 0x02C7},
    {"ccedilla", 0x00E7},
    {"cedilla", 0x00B8},
    {"cent", 0x00A2},
    {"circumflex", 0x02C6},
    {"colon", 0x003A},
    {"comma", 0x002C},
    {"copyright", 0x00A9},
    {"currency", 0x00A4},
    {"d", 0x0064},
    {"dagger", 0x2020},
    {"daggerdbl", 0x2021},
    {"degree", 0x00B0},
    {"dieresis", 0x00A8},
    {"divide", 0x00F7},
    {"dollar", 0x0024},
    {"dotaccent", 0x02D9},
    {"dotlessi", 0x0131},
    {"e", 0x0065},
    {"eacute", 0x00E9},
    {"ecircumflex", 0x00EA},
    {"edieresis", 0x00EB},
    {"egrave", 0x00E8},
    {"eight", 0x0038},
    {"ellipsis", 0x2026},
    {"emdash", 0x2014},
    {"endash", 0x2013},
    {"equal", 0x003D},
    {"eth", 0x00F0},
    {"exclam", 0x0021},
    {"exclamdown", 0x00A1},
    {"f", 0x0066},
    {"fi", 0xFB01},
    {"five", 0x0035},
    {"fl", 0xFB02},
    {"florin", 0x0192},
    {"four", 0x0034},
    {"fraction", 0x2044},
    {"g", 0x0067},
    {"germandbls", 0x00DF},
    {"grave", 0x0060},
    {"greater", 0x003E},
    {"greaterequal", 0x2265},
    {"guillemotleft", 0x00AB},
    {"guillemotright", 0x00BB},
    {"guilsinglleft", 0x2039},
    {"guilsinglright", 0x203A},
    {"h", 0x0068},
    {"hungarumlaut", 0x02DD},
    {"hyphen", 0x002D},
    {"i", 0x0069},
    {"iacute", 0x00ED},
    {"icircumflex", 0x00EE},
    {"idieresis", 0x00EF},
    {"igrave", 0x00EC},
    {"infinity", 0x221E},
    {"integral", 0x222B},
    {"j", 0x006A},
    {"k", 0x006B},
    {"l", 0x006C},
    {"less", 0x003C},
    {"lessequal", 0x2264},
    {"logicalnot", 0x00AC},
    {"lozenge", 0x25CA},
    {"lslash", 0x0142},
    {"m", 0x006D},
    {"macron", 0x00AF},
    {"mu", 0x00B5},
    {"multiply", 0x00D7},
    {"n", 0x006E},
    {"nbspace", 0x00A0},
    {"nine", 0x0039},
    {"notequal", 0x2260},
    {"ntilde", 0x00F1},
    {"numbersign", 0x0023},
    {"o", 0x006F},
    {"oacute", 0x00F3},
    {"ocircumflex", 0x00F4},
    {"odieresis", 0x00F6},
    {"oe", 0x0153},
    {"ogonek", 0x02DB},
    {"ograve", 0x00F2},
    {"one", 0x0031},
    {"onehalf", 0x00BD},
    {"onequarter", 0x00BC},
    {"onesuperior", 0x00B9},
    {"ordfeminine", 0x00AA},
    {"ordmasculine", 0x00BA},
    {"oslash", 0x00F8},
    {"otilde", 0x00F5},
    {"p", 0x0070},
    {"paragraph", 0x00B6},
    {"parenleft", 0x0028},
    {"parenright", 0x0029},
    {"partialdiff", 0x2202},
    {"percent", 0x0025},
    {"period", 0x002E},
    {"periodcentered", 0x00B7},
    {"perthousand", 0x2030},
    {"pi", 0x03C0},
    {"plus", 0x002B},
    {"plusminus", 0x00B1},
    {"product", 0x220F},
    {"q", 0x0071},
    {"question", 0x003F},
    {"questiondown", 0x00BF},
    {"quotedbl", 0x0022},
    {"quotedblbase", 0x201E},
    {"quotedblleft", 0x201C},
    {"quotedblright", 0x201D},
    {"quoteleft", 0x2018},
    {"quoteright", 0x2019},
    {"quotesinglbase", 0x201A},
    {"quotesingle", 0x0027},
    {"r", 0x0072},
    {"radical", 0x221A},
    {"registered", 0x00AE},
    {"ring", 0x02DA},
    {"s", 0x0073},
    {"scaron", 0x0161},
    {"section", 0x00A7},
    {"semicolon", 0x003B},
    {"seven", 0x0037},
    {"six", 0x0036},
    {"slash", 0x002F},
    {"space", 0x0020},
    {"sterling", 0x00A3},
    {"summation", 0x2211},
    {"t", 0x0074},
    {"thorn", 0x00FE},
    {"three", 0x0033},
    {"threequarters", 0x00BE},
    {"threesuperior", 0x00B3},
    {"tilde", 0x02DC},
    {"trademark", 0x2122},
    {"two", 0x0032},
    {"twosuperior", 0x00B2},
    {"u", 0x0075},
    {"uacute", 0x00FA},
    {"ucircumflex", 0x00FB},
    {"udieresis", 0x00FC},
    {"ugrave", 0x00F9},
    {"underscore", 0x005F},
    {"v", 0x0076},
    {"w", 0x0077},
    {"x", 0x0078},
    {"y", 0x0079},
    {"yacute", 0x00FD},
    {"ydieresis", 0x00FF},
    {"yen", 0x00A5},
    {"z", 0x007A},
    {"zcaron", 0x017E},
    {"zero", 0x0030},
};

// Returns a reference to a constant table that lives as long as the program, so the string views
// taken from it do not dangle. Standard has no case of its own and shares the default.
const std::array<std::string_view, 256>& table(BaseEncoding e) {
  switch (e) {
    case BaseEncoding::WinAnsi: return kWinAnsi;
    case BaseEncoding::MacRoman: return kMacRoman;
    default: return kStandard;
  }
}

// Reads the hexadecimal part of a "uni" or "u" glyph name. Digits may be upper or lower case; a
// sign, a space or a "0x" prefix is refused. The callers pass four to six digits, which fit in 32
// bits.
std::optional<char32_t> hex_char(std::string_view digits) {
  uint32_t v = 0;
  auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
  // from_chars stops quietly at the first character that is not a digit, so the end pointer must
  // be checked too. For "00G1" it reports success with the value 0, and without this test the name
  // would become U+0000.
  if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return std::nullopt;
  // Keeps the result a valid Unicode scalar value: "110000" lies past the last code point, and
  // "D834" is half of a surrogate pair, which has no meaning alone in UTF-32.
  if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return std::nullopt;
  return char32_t(v);
}

}  // namespace

// A uint8_t cannot index past the 256 entries. The result is empty for a code without a name, so
// callers have to test for that.
std::string_view base_glyph_name(BaseEncoding e, uint8_t code) { return table(e)[code]; }

// Tries the name table first and the numeric forms after it, so a listed name such as "ugrave" is
// settled before its leading "u" can matter. An unknown name gives nullopt, which lets decode_code
// turn to the base encoding.
std::optional<char32_t> glyph_char(std::string_view name) {
  auto it = std::lower_bound(std::begin(kNames), std::end(kNames), name,
                             [](const NameChar& a, std::string_view n) { return a.name < n; });
  // lower_bound gives the first name not less than the one sought, which may be a different name
  // or the end of the table, hence both tests.
  if (it != std::end(kNames) && it->name == name) return it->c;
  // Exactly four digits are accepted: "uni266D" gives U+266D, while longer forms such as
  // "uni266D.alt" or "uni00410042" fall through to nullopt.
  if (name.size() == 7 && name.substr(0, 3) == "uni") return hex_char(name.substr(3));
  // Four to six digits after the "u", which reaches beyond the first 65536 characters: "u1D15E"
  // gives U+1D15E. The length test also protects the read of name[0] on an empty name. Ordinary
  // words of this length, such as "union", get here as well and are refused by hex_char at their
  // first letter that is not a digit.
  if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u') return hex_char(name.substr(1));
  return std::nullopt;
}

// Goes from code to name to character, so kWinAnsi code 0x80 becomes "Euro" and then U+20AC. A
// name added to one of the base tables needs a row in kNames too, unless it has a numeric form, or
// its code will decode to nothing.
std::optional<char32_t> base_char(BaseEncoding e, uint8_t code) {
  std::string_view n = table(e)[code];
  // glyph_char would refuse an empty name as well; returning here spares the search.
  if (n.empty()) return std::nullopt;
  return glyph_char(n);
}

// The match is exact, including case, and the name must come without its PDF slash:
// "WinAnsiEncoding" is found, "/WinAnsiEncoding" is not. An empty or other name gives nullopt, not
// Standard, so a caller can tell that no known base was given.
std::optional<BaseEncoding> base_named(std::string_view name) {
  if (name == "StandardEncoding") return BaseEncoding::Standard;
  if (name == "WinAnsiEncoding") return BaseEncoding::WinAnsi;
  if (name == "MacRomanEncoding") return BaseEncoding::MacRoman;
  return std::nullopt;
}

// The result is nullopt when neither the Differences nor a known base yields a character.
// fill_code_maps relies on this to decide which codes take their character from the ToUnicode map,
// so putting a default in here would change what it fills in.
std::optional<char32_t> decode_code(const Encoding& encoding, uint8_t code) {
  // A Differences entry wins only if its name can be read. With a WinAnsi base, code 65 named
  // "Aacute" gives U+00C1, but named "g12" it falls through to the base and gives "A".
  if (auto d = encoding.differences.find(code); d != encoding.differences.end())
    if (auto c = glyph_char(d->second)) return c;
  // An encoding without a known base gets no implied one; codes outside its Differences stay
  // undecided.
  if (auto base = base_named(encoding.base)) return base_char(*base, code);
  return std::nullopt;
}

// Gives one character for each byte, so positions in the result match positions in the input, and
// an empty string gives an empty result.
std::u32string decode(const Encoding& encoding, std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  // An undecided byte stands for the character of its own number: under WinAnsi without
  // Differences, the bytes 0x80 0x81 give U+20AC U+0081. The loop variable is unsigned because a
  // plain char may be signed, and 0x81 would then widen to 0xFFFFFF81 in the fallback.
  for (unsigned char b : bytes) out.push_back(decode_code(encoding, b).value_or(char32_t(b)));
  return out;
}

}  // namespace score_reader::pdf::fonts
