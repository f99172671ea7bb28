// Font facts read from embedded programs: a CFF program's names, and the font's name recovered
// from it when its BaseFont is a generated "F" and digits.
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include <cstdio>
#include <sstream>
#include <string>

#include "score_reader/src/pdf/fonts/cff.hpp"
#include "score_reader/src/pdf/fonts/font_info.hpp"
#include "score_reader/src/pdf/fonts/program_files.hpp"
#include "score_reader/tests/command_output.hpp"
#include "score_reader/tests/pdf_builder.hpp"

using namespace score_reader::pdf::fonts;

namespace {

// A bare CFF named `name` with two glyphs and no charset (so glyph 1 is SID 1, "space").
std::vector<uint8_t> tiny_cff(const std::string& name) {
  std::string b = std::string("\x01\x00\x04\x01", 4);
  b += std::string("\x00\x01\x01\x01", 4) + char(1 + name.size()) + name;
  // Top DICT INDEX: one dict "29 <offset> 17"; then empty String and Global Subr INDEXes, then
  // the CharStrings INDEX of two "endchar" glyphs.
  const std::size_t charstrings = b.size() + 11 + 2 + 2;
  b += std::string("\x00\x01\x01\x01\x07", 5);
  b += std::string("\x1d\x00\x00\x00", 4) + char(charstrings) + char(17);
  b += std::string(4, '\0');
  b += std::string("\x00\x02\x01\x01\x02\x03\x0e\x0e", 8);
  return {b.begin(), b.end()};
}

TEST(FontFacts, CffNamesOfAHandMadeProgram) {
  auto names = Cff::names(tiny_cff("ABCDEF+Maestro"));
  ASSERT_TRUE(names);
  EXPECT_EQ(names->font, "ABCDEF+Maestro");
  ASSERT_EQ(names->glyphs.size(), 2u);
  EXPECT_EQ(names->glyphs[0], ".notdef");
  EXPECT_EQ(names->glyphs[1], "space");
  // Cut short anywhere, the program gives no names rather than wrong ones.
  auto bytes = tiny_cff("Maestro");
  for (std::size_t n : {std::size_t(0), std::size_t(2), std::size_t(10), bytes.size() - 1})
    EXPECT_FALSE(Cff::names(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)))) << n;
}

TEST(FontFacts, CffNamesMatchFontToolsOnEmmentaler) {
  const std::string path = "/usr/share/lilypond/2.24.1/fonts/otf/emmentaler-20.otf";
  auto bytes = test_pdf::read_file(path);
  ASSERT_FALSE(bytes.empty()) << path;
  auto names = Cff::names(bytes);
  ASSERT_TRUE(names);
  std::string ref =
      test_tools::command_output({"/usr/bin/python3", "-c",
                                  "import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
                                  "print(f['CFF '].cff.fontNames[0])\nprint('\\n'.join(f.getGlyphOrder()))",
                                  path});
  std::istringstream lines(ref);
  std::string font;
  std::getline(lines, font);
  ASSERT_EQ(names->font, font) << "fontTools did not run (/usr/bin/python3 with fontTools)";
  std::vector<std::string> order;
  for (std::string l; std::getline(lines, l);) order.push_back(l);
  ASSERT_EQ(names->glyphs.size(), order.size());
  for (std::size_t g = 0; g < order.size(); ++g) EXPECT_EQ(names->glyphs[g].value_or("?"), order[g]) << g;
}

FontInfo type0(const std::string& base, const std::string& descendant_extra, const std::vector<uint8_t>& program,
               const std::vector<char32_t>& to_unicode = {}) {
  static QPDF doc;
  static bool ready = false;
  if (!ready) {
    doc.emptyPDF();
    ready = true;
  }
  std::string bytes(program.begin(), program.end());
  QPDFObjectHandle file = doc.makeIndirectObject(QPDFObjectHandle::newStream(&doc, bytes));
  QPDFObjectHandle descriptor = QPDFObjectHandle::parse("<< /Type /FontDescriptor >>");
  descriptor.replaceKey("/FontFile3", file);
  QPDFObjectHandle d = QPDFObjectHandle::parse("<< /Type /Font /Subtype /CIDFontType0 " + descendant_extra + " >>");
  d.replaceKey("/FontDescriptor", descriptor);
  QPDFObjectHandle font =
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type0 /BaseFont /" + base + " /Encoding /Identity-H >>");
  font.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray({d}));
  if (!to_unicode.empty()) {
    std::string cmap = "begincmap\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n" +
                       std::to_string(to_unicode.size()) + " beginbfchar\n";
    char line[32];
    for (std::size_t i = 0; i < to_unicode.size(); ++i) {
      std::snprintf(line, sizeof line, "<%04zx> <%04x>\n", i + 1, unsigned(to_unicode[i]));
      cmap += line;
    }
    cmap += "endbfchar\nendcmap\n";
    font.replaceKey("/ToUnicode", doc.makeIndirectObject(QPDFObjectHandle::newStream(&doc, cmap)));
  }
  return font_info(font);
}

TEST(FontFacts, GeneratedFNamesTakeTheProgramsName) {
  struct Case {
    const char* base;
    std::string program_name;
    const char* extra;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"F12", "ABCDEF+Maestro", "", "Maestro"},
      {"F12", "Maestro", "", "Maestro"},
      {"F12", "ABCDEF+Maestro", "/CIDToGIDMap /Identity", "Maestro"},
      {"Foo", "ABCDEF+Maestro", "", "Foo"},
      {"F", "ABCDEF+Maestro", "", "F"},
      // A CIDToGIDMap other than Identity gives no program.
      {"F12", "ABCDEF+Maestro", "/CIDToGIDMap /Other", "F12"},
  };
  for (const Case& c : cases) {
    FontInfo f = type0(c.base, c.extra, tiny_cff(c.program_name));
    EXPECT_EQ(f.name, c.want) << c.base << " " << c.program_name << " " << c.extra;
  }
  // The recovered name decides whether the font is music.
  EXPECT_TRUE(type0("F12", "", tiny_cff("ABCDEF+Maestro")).music);
  EXPECT_FALSE(type0("F12", "", tiny_cff("ABCDEF+Times")).music);
  // The naming rules read the BaseFont first: Sonata's characters under "F12" make the font
  // Sonata, a music font, whatever its program is called.
  FontInfo sonata = type0("F12", "", tiny_cff("ABCDEF+Times"), {0xF0CF, 0xF026});
  EXPECT_EQ(sonata.name, "Sonata");
  EXPECT_TRUE(sonata.music);
  FontInfo times = type0("F12", "", tiny_cff("ABCDEF+Times"), {U'a', U'b'});
  EXPECT_EQ(times.name, "Times");
  EXPECT_FALSE(times.music);
}

}  // namespace

namespace {

TEST(FontFacts, Type0GlyphNamesGiveCharactersTheToUnicodeMapLacks) {
  FontInfo f = type0("ABCDEF+Music", "", tiny_cff("Music"));
  ASSERT_TRUE(f.unicode.count(1));
  EXPECT_EQ(f.unicode.at(1), U' ');  // glyph 1 of a font without a charset is "space"
  EXPECT_FALSE(f.unicode.count(0));  // ".notdef" stands for no character
}

}  // namespace

// MusiXTeX's fonts are laid out in the Cork encoding: Differences names of that encoding and the
// characters a WinAnsi or Mac Roman decoding gives go back to their Cork positions, which its
// tables read; codes already at their position, and other fonts, are left alone.
TEST(FontFacts, MusixtexCodesGoBackToTheirCorkPositions) {
  struct Case {
    const char* font;
    const char* encoding;
    std::map<uint8_t, uint32_t> want;
  };
  const Case cases[] = {
      // WinAnsi 0x8C is Œ (215), 0xDF ß (255), 0x60 the grave accent (0); the Differences give
      // Abreve 128 and germandbls 255 (at 0xFF its own code: dropped).
      {"TeXMUSIX20-Regular",
       "<< /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [65 /Abreve /germandbls 255 /germandbls] >>",
       {{0x41, 128}, {0x42, 255}, {0x60, 0}, {0x8C, 215}, {0xDF, 255}}},
      // Mac Roman 0xA7 is ß; without a base encoding only the Differences count.
      {"ABCDEF+tex-musix20", "/MacRomanEncoding", {{0xA7, 255}, {0x60, 0}, {0xCE, 215}, {0xD8, 184}}},
      {"TeXMUSIX16-Regular", "<< /Type /Encoding /Differences [65 /Abreve /A] >>", {{0x41, 128}}},
      {"Emmentaler-20", "<< /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [65 /Abreve] >>", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    QPDF doc;
    doc.emptyPDF();
    QPDFObjectHandle font = QPDFObjectHandle::parse(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") +
                                                    c.font + " /Encoding " + c.encoding + " >>");
    const FontInfo f = font_info(font);
    std::map<uint8_t, uint32_t> got;
    for (const auto& [code, position] : f.glyph_codes)
      if (c.want.count(code)) got[code] = position;
    EXPECT_EQ(got, c.want);
    if (c.want.empty()) {
      EXPECT_TRUE(f.glyph_codes.empty());
    }
    for (const auto& [code, position] : f.glyph_codes) EXPECT_NE(uint32_t(code), position);
  }
}
