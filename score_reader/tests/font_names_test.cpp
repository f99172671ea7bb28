// The names fonts are known by when their BaseFont hides the typeface, and the music decision.
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include <string>

#include "score_reader/src/pdf/fonts/font_info.hpp"
#include "score_reader/src/pdf/fonts/font_names.hpp"

using namespace score_reader::pdf::fonts;

namespace {

// A ToUnicode CMap mapping codes 1, 2, ... to the given characters.
std::string cmap(const std::vector<char32_t>& chars) {
  std::string out = "begincmap\n" + std::to_string(chars.size()) + " beginbfchar\n";
  char line[64];
  for (std::size_t i = 0; i < chars.size(); ++i) {
    // Two hexadecimal digits make a one-byte code, which suits the simple fonts here and holds for
    // up to 255 characters. The list {0xCF, U'&'} gives <01> <00cf> and <02> <0026>.
    std::snprintf(line, sizeof line, "<%02zx> <%04x>\n", i + 1, unsigned(chars[i]));
    out += line;
  }
  return out + "endbfchar\nendcmap\n";
}

// A font under test: its dictionary as PDF source text, and the characters of codes 1, 2 and so
// on. An empty list means the font gets no ToUnicode entry at all, which is a different case from
// an empty map.
struct Font {
  std::string dict;
  std::vector<char32_t> to_unicode;
};

FontInfo read(const Font& font) {
  // One document serves all calls and lives until the program ends, because the ToUnicode streams
  // are made as its indirect objects. It has to be set up by emptyPDF before the first of them is
  // made, and the flag keeps that to one time.
  static QPDF doc;
  static bool ready = false;
  if (!ready) {
    doc.emptyPDF();
    ready = true;
  }
  QPDFObjectHandle d = QPDFObjectHandle::parse(font.dict);
  if (!font.to_unicode.empty())
    d.replaceKey("/ToUnicode", doc.makeIndirectObject(QPDFObjectHandle::newStream(&doc, cmap(font.to_unicode))));
  return font_info(d);
}

// A simple font named `base` whose Differences name codes from 33 on, each with its width.
std::string simple(const std::string& subtype, const std::string& base, const std::vector<std::string>& names,
                   const std::vector<int>& widths) {
  // Differences and FirstChar both start at 33, so the nth name and the nth width belong to the
  // same code: with G, H, colon and 850, 645, 1382, code 35 is the colon, 1382 wide. Lists of
  // unequal length would leave codes without a partner.
  std::string diffs = "[33";
  for (const auto& n : names) diffs += " /" + n;
  std::string w;
  for (int x : widths) w += " " + std::to_string(x);
  // An empty base leaves the BaseFont key out altogether, as the Type 3 cases need.
  return "<< /Type /Font /Subtype /" + subtype + (base.empty() ? "" : " /BaseFont /" + base) +
         " /FirstChar 33 /Widths [" + w + "] /Encoding << /Differences " + diffs + "] >> >>";
}

// Many cases stand beside a near miss that changes one piece of evidence, such as a width of 273
// against 290, or eight digits against seven. A near miss mostly expects the BaseFont back
// unchanged, which shows that the rule did not fire. When a naming rule is loosened, these are the
// cases that fail first.
TEST(FontNames, HiddenNamesAreFoundFromTheFontsEvidence) {
  struct Case {
    const char* what;
    Font font;
    const char* name;
  };
  const std::vector<Case> cases = {
      {"converted Opus by its glyph names",
       {simple("TrueType", "TT1A2Bt00", {"uniF0CF", "uniF026"}, {100, 100})},
       "Opus"},
      {"Opus by the glyph table's width", {simple("TrueType", "TT1A2Bt00", {"uniF031"}, {273})}, "Opus"},
      {"a width neither table has", {simple("TrueType", "TT1A2Bt00", {"uniF031"}, {290})}, "TT1A2Bt00"},
      {"Opus Special by its widths",
       {simple("TrueType", "TT1A2Bt00", {"uniF0E3", "uniF03A"}, {522, 111})},
       "OpusSpecial"},
      {"Opus Special refused by one width",
       {simple("TrueType", "TT1A2Bt00", {"uniF0E3", "uniF03A"}, {522, 150})},
       "TT1A2Bt00"},
      {"Sonata from a converted Type 3 font",
       {simple("TrueType", "TT1A2Bo00", {"a"}, {1}), {U'!', 0x153}},
       "Type3 Sonata"},
      {"no hexadecimal digit", {simple("TrueType", "TTt00", {"uniF0CF", "uniF026"}, {1, 1})}, "TTt00"},
      {"G is no hexadecimal digit", {simple("TrueType", "TT1Gt00", {"uniF0CF", "uniF026"}, {1, 1})}, "TT1Gt00"},
      {"F and digits with Sonata's characters", {simple("TrueType", "F31", {"a"}, {1}), {0xF0CF, 0xF03F}}, "Sonata"},
      {"F, digits and a letter", {simple("TrueType", "F31a", {"a"}, {1}), {0xF0CF, 0xF03F}}, "F31a"},
      {"F alone", {simple("TrueType", "F", {"a"}, {1}), {0xF0CF, 0xF03F}}, "F"},
      {"Harp", {simple("TrueType", "font00001234", {"a"}, {1}), {0xCF, U'&'}}, "Harp"},
      {"Harp with letters", {simple("TrueType", "font00001234", {"a"}, {1}), {0xCF, U'&', U'e'}}, "font00001234"},
      {"seven digits", {simple("TrueType", "font0001234", {"a"}, {1}), {0xCF, U'&'}}, "font0001234"},
      {"LilyPond glyph names and a size",
       {simple("Type1", "Foo-20", {"noteheads.s2", "clefs.G"}, {1, 1})},
       "Emmentaler-20"},
      {"LilyPond glyph names", {simple("Type1", "Foo", {"noteheads.s2", "clefs.G"}, {1, 1})}, "Emmentaler"},
      {"LilyPond glyph names, a size with a letter",
       {simple("Type1", "Foo-20a", {"noteheads.s2", "clefs.G"}, {1, 1})},
       "Emmentaler"},
      {"Mup by glyph names and widths", {simple("Type3", "", {"G", "H", "colon"}, {850, 645, 1382})}, "Type3 Mup"},
      {"Mup refused by one width", {simple("Type3", "", {"G", "H", "colon"}, {870, 645, 1382})}, ""},
      {"capella in the second glyph order",
       {simple("TrueType", "capella3", {"g96", "g120"}, {1, 1})},
       "capella3 (glyph order B)"},
      {"capella in the first", {simple("TrueType", "capella3", {"g96", "g150"}, {1, 1})}, "capella3"},
      // MusiXTeX's fonts as pdfTeX embeds them, under their TeX file names.
      {"MusiXTeX by its file name", {simple("Type1", "RYUNAB+musix20", {"a"}, {1})}, "TeX-musix20"},
      {"MusiXTeX's specials", {simple("Type1", "musixspx", {"a"}, {1})}, "TeX-musixspx"},
      {"MusiXTeX's slurs", {simple("Type1", "xslu20", {"a"}, {1})}, "TeX-xslu20"},
      {"musix without a size", {simple("Type1", "musix", {"a"}, {1})}, "musix"},
      {"musix and a letter", {simple("Type1", "musix20a", {"a"}, {1})}, "musix20a"},
      {"xsl without a size", {simple("Type1", "xslu", {"a"}, {1})}, "xslu"},
  };
  for (const Case& c : cases) {
    FontInfo f = read(c.font);
    // This font has no BaseFont, so the test asks only that it is not taken for Mup; the empty
    // name in its row is never compared. The label is wrapped in a string so that its text is
    // compared and not its address, and renaming the case means changing it here too.
    if (std::string(c.what) == "Mup refused by one width")
      EXPECT_NE(f.name, "Type3 Mup") << c.what;
    else
      EXPECT_EQ(f.name, c.name) << c.what;
  }
}

TEST(FontNames, MusicDecision) {
  struct Case {
    const char* subtype;
    const char* name;
    bool music;
  };
  // Subtype and name both count: a Type 3 font called "lyrics" is music while the Type 1
  // "OpusLyrics" is not. A name must also match beyond its opening letters, since "harp" and
  // "harp12" pass and "harpsichord" does not.
  const std::vector<Case> cases = {
      {"Type1", "BravuraText", false}, {"Type1", "Bravura", true},     {"Type3", "lyrics", true},
      {"Type1", "harp12", true},       {"Type1", "harp", true},        {"Type1", "harpsichord", false},
      {"Type1", "OpusStd", true},      {"Type1", "OpusLyrics", false}, {"TrueType", "Times-Roman", false},
  };
  for (const Case& c : cases) EXPECT_EQ(music_font(c.subtype, c.name), c.music) << c.name;
  // A renamed font is decided under its new name.
  FontInfo sonata = read({simple("TrueType", "F31", {"a"}, {1}), {0xF0CF, 0xF03F}});
  EXPECT_TRUE(sonata.music);
  // The same dictionary with only an ordinary letter in its map: the characters alone turn the
  // decision.
  FontInfo plain = read({simple("TrueType", "F31", {"a"}, {1}), {U'a'}});
  EXPECT_FALSE(plain.music);
}

// The accepted names are "TT", at least one hexadecimal digit, a "t" or "o", and "00". Each
// refused name breaks one part: no digit, a G among the digits, an ending of 01, or small letters
// at the start.
TEST(FontNames, TtNames) {
  const std::vector<std::pair<const char*, bool>> cases = {{"TT1A2Bt00", true}, {"TTabo00", true},  {"TT0t00", true},
                                                           {"TTt00", false},    {"TT1Gt00", false}, {"TT12t01", false},
                                                           {"tt12t00", false}};
  for (const auto& [name, want] : cases) EXPECT_EQ(tt_name(name), want) << name;
}

}  // namespace

namespace {

// Code 33 is the first code that simple() names and code 1 the first that cmap() maps, so each
// case looks up the code its evidence is about. In the Opus case the map gives 0xCF, which is a
// different letter in Latin-1, but as a Mac Roman byte it is U+0153.
TEST(CodeMaps, SimpleMusicFontsCharactersBeyondToUnicode) {
  struct Case {
    const char* what;
    Font font;
    uint8_t code;
    // No value means that byte_unicode has no entry for the code, not that the font has no
    // character for it.
    std::optional<char32_t> want;
  };
  const std::vector<Case> cases = {
      {"a private-use glyph name of a TrueType music font",
       {simple("TrueType", "Maestro", {"uniF026"}, {1})},
       33,
       0xF026},
      {"not in a text font", {simple("TrueType", "Times", {"uniF026"}, {1})}, 33, std::nullopt},
      {"not outside the symbol range", {simple("TrueType", "Maestro", {"uni0041"}, {1})}, 33, std::nullopt},
      {"a ToUnicode map leaves it to the map",
       {simple("TrueType", "Maestro", {"uniF026"}, {1}), {U'x'}},
       33,
       std::nullopt},
      // The encoding already gives a SMuFL name's character: nothing to add.
      {"SMuFL names of a SMuFL font", {simple("Type1", "Bravura", {"uniE0A4"}, {1})}, 33, std::nullopt},
      {"Latin-1 written for Opus's Mac Roman", {simple("Type1", "OpusStd", {"a"}, {1}), {0xCF}}, 1, 0x153},
      {"Latin-1 in another font stays", {simple("Type1", "Maestro", {"a"}, {1}), {0xCF}}, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    FontInfo f = read(c.font);
    auto it = f.byte_unicode.find(c.code);
    std::optional<char32_t> got;
    if (it != f.byte_unicode.end()) got = it->second;
    EXPECT_EQ(got, c.want) << c.what;
  }
  // A symbolic TrueType music font without Encoding or ToUnicode reads its codes as Mac Roman.
  FontInfo symbolic =
      read({"<< /Type /Font /Subtype /TrueType /BaseFont /Sonata /FirstChar 32 /Widths [1] "
            "/FontDescriptor << /Flags 4 >> >>"});
  // 224 is the count of codes from 32 to 255, although Widths lists a single one. The assertion
  // stops the test here if the map is empty, before at() could throw.
  ASSERT_EQ(symbolic.byte_unicode.size(), 224u);
  EXPECT_EQ(symbolic.byte_unicode.at(0xCF), U'\u0153');
  EXPECT_EQ(symbolic.byte_unicode.at(0x26), U'&');
  FontInfo plain =
      read({"<< /Type /Font /Subtype /TrueType /BaseFont /Sonata /FirstChar 32 /Widths [1] "
            "/FontDescriptor << /Flags 32 >> >>"});
  // Flags 4 marks a font as symbolic and 32 as nonsymbolic; nothing else differs between the two
  // dictionaries, so the flag alone decides whether the map is filled.
  EXPECT_TRUE(plain.byte_unicode.empty());
}

}  // namespace
