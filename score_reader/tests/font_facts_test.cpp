// Font facts read from embedded programs: a CFF program's names, and the font's name recovered
// from it when its BaseFont is a generated "F" and digits.
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "score_reader/src/pdf/fonts/cff.hpp"
#include "score_reader/src/pdf/fonts/code_maps.hpp"
#include "score_reader/src/pdf/fonts/font_info.hpp"
#include "score_reader/src/pdf/fonts/program_files.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/symbols/classify.hpp"
#include "score_reader/tests/command_output.hpp"
#include "tests/support/pdf_builder.hpp"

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
    QPDFObjectHandle font = QPDFObjectHandle::parse(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + c.font +
                                                    " /Encoding " + c.encoding + " >>");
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

namespace {

// A TrueType program of glyph headers only (the measures read nothing more), one glyph per
// summary from glyph 1 on (glyph 0 is empty), with a format 0 cmap that puts code 0x41 + i on
// glyph i + 1.
std::vector<uint8_t> measured_truetype(const std::vector<score_reader::symbols::OutlineSummary>& glyphs) {
  auto u16 = [](std::string& b, unsigned v) { b += char(v >> 8), b += char(v & 0xFF); };
  auto u32 = [&](std::string& b, uint32_t v) { u16(b, v >> 16), u16(b, v & 0xFFFF); };
  std::string head(54, '\0');
  head[18] = char(1000 >> 8), head[19] = char(1000 & 0xFF);  // units per em
  head[51] = 1;                                              // long loca offsets
  std::string hhea(36, '\0');
  hhea[35] = char(glyphs.size() + 1);  // numberOfHMetrics
  std::string hmtx, loca, glyf;
  u16(hmtx, 500), u16(hmtx, 0), u32(loca, 0), u32(loca, 0);  // glyph 0 has no outline
  for (const auto& g : glyphs) {
    u16(hmtx, g.advance), u16(hmtx, 0);
    u16(glyf, uint16_t(g.contours)), u16(glyf, uint16_t(g.x_min)), u16(glyf, uint16_t(g.y_min));
    u16(glyf, uint16_t(g.x_max)), u16(glyf, uint16_t(g.y_max)), u16(glyf, 0);
    u32(loca, uint32_t(glyf.size()));
  }
  std::string cmap;
  u16(cmap, 0), u16(cmap, 1), u16(cmap, 1), u16(cmap, 0), u32(cmap, 12);
  u16(cmap, 0), u16(cmap, 262), u16(cmap, 0);
  std::string ids(256, '\0');
  for (std::size_t i = 0; i < glyphs.size(); ++i) ids[0x41 + i] = char(i + 1);
  cmap += ids;
  const std::vector<std::pair<std::string, std::string>> tables = {{"cmap", cmap}, {"glyf", glyf}, {"head", head},
                                                                   {"hhea", hhea}, {"hmtx", hmtx}, {"loca", loca}};
  std::string out;
  u32(out, 0x00010000), u16(out, unsigned(tables.size())), u16(out, 0), u16(out, 0), u16(out, 0);
  std::size_t at = 12 + 16 * tables.size();
  std::string body;
  for (const auto& [tag, data] : tables) {
    out += tag;
    u32(out, 0), u32(out, uint32_t(at + body.size())), u32(out, uint32_t(data.size()));
    body += data;
    body.append((4 - body.size() % 4) % 4, '\0');
  }
  out += body;
  return {out.begin(), out.end()};
}

std::string cmap_text(const std::map<uint32_t, char32_t>& codes) {
  std::string cmap = "begincmap\n" + std::to_string(codes.size()) + " beginbfchar\n";
  char line[32];
  for (const auto& [code, c] : codes) {
    std::snprintf(line, sizeof line, "<%04x> <%04x>\n", code, unsigned(c));
    cmap += line;
  }
  return cmap + "endbfchar\nendcmap\n";
}

// Bravura's black head and G clef as a TrueType copy measures them.
const score_reader::symbols::OutlineSummary kBlackHead{1, 0, -125, 295, 125, 295};
const score_reader::symbols::OutlineSummary kGClef{4, 0, -658, 671, 1098, 671};

}  // namespace

// A two-byte music font whose codes say nothing of their characters takes them from its
// descendant's TrueType glyph measures; a font with usable characters, a text font, or a program
// reached through a glyph map other than Identity keeps what it had.
TEST(FontFacts, Type0GlyphMeasuresGiveCharactersWhenTheCodesSayNothing) {
  struct Case {
    const char* what;
    const char* base;
    const char* descendant;
    std::map<uint32_t, char32_t> to_unicode;
    std::map<uint32_t, char32_t> want;
  };
  const Case cases[] = {
      {"no ToUnicode", "QWERTY+Bravura", "", {}, {{1, 0xE0A4}, {2, 0xE050}}},
      {"codes mapped to themselves and to U+FFFD",
       "Bravura",
       "/CIDToGIDMap /Identity",
       {{1, 1}, {2, 0xFFFD}},
       {{1, 0xE0A4}, {2, 0xE050}}},
      {"one usable character", "Bravura", "", {{1, U'A'}, {2, 2}}, {{1, U'A'}, {2, 2}}},
      {"a text font", "Times", "", {}, {}},
      {"a music font the program has no rows for", "Leland", "", {}, {}},
      {"a glyph map stream", "Bravura", "/CIDToGIDMap 9 0 R", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QPDF doc;
    doc.emptyPDF();
    const auto program = measured_truetype({kBlackHead, kGClef});
    QPDFObjectHandle descriptor = QPDFObjectHandle::parse("<< /Type /FontDescriptor /Flags 4 >>");
    descriptor.replaceKey("/FontFile2", doc.makeIndirectObject(QPDFObjectHandle::newStream(
                                            &doc, std::string(program.begin(), program.end()))));
    std::string extra = c.descendant;
    QPDFObjectHandle d = QPDFObjectHandle::parse("<< /Type /Font /Subtype /CIDFontType2 >>");
    if (extra.find("9 0 R") != std::string::npos)
      d.replaceKey("/CIDToGIDMap", doc.makeIndirectObject(QPDFObjectHandle::newStream(&doc, std::string(8, '\0'))));
    else if (!extra.empty())
      d.replaceKey("/CIDToGIDMap", QPDFObjectHandle::newName("/Identity"));
    d.replaceKey("/FontDescriptor", descriptor);
    QPDFObjectHandle font = QPDFObjectHandle::parse(std::string("<< /Type /Font /Subtype /Type0 /BaseFont /") + c.base +
                                                    " /Encoding /Identity-H >>");
    font.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray({d}));
    if (!c.to_unicode.empty())
      font.replaceKey("/ToUnicode", doc.makeIndirectObject(QPDFObjectHandle::newStream(&doc, cmap_text(c.to_unicode))));
    const FontInfo f = font_info(font);
    EXPECT_EQ(f.unicode, c.want);
    // Characters from the measures make the font's text decodable.
    EXPECT_EQ(f.identity_unmapped, c.want.empty());
  }
}

// A simple TrueType font whose ToUnicode covers none of its codes takes, for each code, the
// character of the exact measure row of its font; the rows of the fonts that use this rule cannot
// be had here, so the rows are given.
TEST(FontFacts, TrueTypeGlyphMeasuresGiveExactRowsCharacters) {
  using score_reader::symbols::OutlineRow;
  using score_reader::symbols::OutlineSummary;
  const OutlineSummary quarter{1, 0, -300, 260, 300, 270}, clef{3, 0, -600, 650, 1100, 680};
  const std::vector<OutlineRow> rows = {
      {"Foo", quarter, 0xF0CE}, {"Foo", clef, 0xF026}, {"Foo", clef, 0xF03F}, {"Bar", quarter, 0xF0CF}};
  struct Case {
    const char* what;
    const char* font_entries;
    std::map<uint32_t, char32_t> to_unicode;
    std::map<uint8_t, char32_t> want;
  };
  const std::map<uint8_t, char32_t> both = {{0x41, 0xF0CE}, {0x42, 0xF026}};
  const Case cases[] = {
      {"no ToUnicode", "/FirstChar 65 /LastChar 66", {}, both},
      {"a ToUnicode outside FirstChar to LastChar", "/FirstChar 65 /LastChar 66", {{0x20, U' '}}, both},
      {"a ToUnicode inside it", "/FirstChar 65 /LastChar 66", {{0x42, U'B'}}, {}},
      {"FirstChar above LastChar", "/FirstChar 70 /LastChar 66", {{0x42, U'B'}}, both},
      {"no LastChar and a ToUnicode", "/FirstChar 65", {{0x20, U' '}}, {}},
      {"no LastChar and no ToUnicode", "/FirstChar 65", {}, both},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QPDF doc;
    doc.emptyPDF();
    // The second glyph is one unit off the quarter row: exact rows take no near measure.
    const auto program = measured_truetype({quarter, clef, {1, 0, -300, 261, 300, 270}});
    QPDFObjectHandle descriptor = QPDFObjectHandle::parse("<< /Type /FontDescriptor /Flags 4 >>");
    descriptor.replaceKey("/FontFile2", doc.makeIndirectObject(QPDFObjectHandle::newStream(
                                            &doc, std::string(program.begin(), program.end()))));
    QPDFObjectHandle font = QPDFObjectHandle::parse(
        std::string("<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Foo ") + c.font_entries + " >>");
    font.replaceKey("/FontDescriptor", descriptor);
    if (!c.to_unicode.empty())
      font.replaceKey("/ToUnicode", doc.makeIndirectObject(QPDFObjectHandle::newStream(&doc, cmap_text(c.to_unicode))));
    FontInfo f = font_info(font);
    EXPECT_TRUE(f.byte_unicode.empty());  // the program carries no rows for Foo
    truetype_outline_unicode(f, "TrueType", rows);
    EXPECT_EQ(f.byte_unicode, c.want);
    FontInfo type1 = font_info(font);
    truetype_outline_unicode(type1, "Type1", rows);
    EXPECT_TRUE(type1.byte_unicode.empty());
  }
}

// A page of Bravura glyphs shown through a two-byte TrueType copy without ToUnicode or cmap, made
// by scripts/fixtures/make-type0-outline-font.py: its glyph measures are all that tells what
// each glyph is, and every glyph is read as its music symbol.
TEST(FontFacts, Type0BravuraCopyWithoutCharactersReadsByItsMeasures) {
  auto pdf =
      score_reader::pdf::ScorePdf::load(test_pdf::read_file(test_pdf::fixture("bravura-type0-no-tounicode.pdf")));
  ASSERT_TRUE(pdf);
  const auto p = pdf->page(0);
  using score_reader::symbols::Symbol;
  namespace s = score_reader::symbols;
  const std::vector<Symbol> want = {
      Symbol::clef(s::Clef::G),
      Symbol::digit(4),
      Symbol::digit(4),
      Symbol::accidental(s::Accidental::Sharp),
      Symbol::head(s::Head::Black),
      Symbol::accidental(s::Accidental::Flat),
      Symbol::head(s::Head::Half),
      Symbol::accidental(s::Accidental::Natural),
      Symbol::head(s::Head::Whole),
      Symbol::rest(s::Value::Quarter),
      Symbol::rest(s::Value::Eighth),
      Symbol::head(s::Head::Black),
      Symbol::flag(true, 1),
      Symbol::unit(s::SymbolKind::Dot),
      Symbol::clef(s::Clef::F),
  };
  ASSERT_EQ(p.glyphs.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(p.glyphs[i].font, "Bravura") << i;
    EXPECT_EQ(s::classify_glyph(p.glyphs[i]).text(), want[i].text()) << i;
  }
}
