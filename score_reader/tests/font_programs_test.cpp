// The embedded font readers on small hand-made programs: the limits, the refusals and the
// corner cases of each format, and the glyph print.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "score_reader/src/pdf/fonts/cff.hpp"
#include "score_reader/src/pdf/fonts/truetype.hpp"
#include "score_reader/src/pdf/fonts/type1.hpp"

using namespace score_reader::pdf::fonts;

namespace {

using B = std::vector<uint8_t>;

// Only the low 16 bits are kept, so signed values arrive here already cast to their two's
// complement form.
void be16(B& b, uint32_t v) { b.push_back(uint8_t(v >> 8)), b.push_back(uint8_t(v)); }
void be32(B& b, uint32_t v) { be16(b, v >> 16), be16(b, v & 0xFFFF); }
void append(B& b, const B& a) { b.insert(b.end(), a.begin(), a.end()); }

// ---- TrueType ----

struct TtPoint {
  // Absolute coordinates in font units; simple_glyph turns them into the deltas the format stores.
  int x, y;
  bool on;
};

// Writes the glyph in the order the format fixes: contour count, bounding box (left zero), end
// indexes, instruction length, flags, all x deltas, then all y deltas.
B simple_glyph(const std::vector<std::vector<TtPoint>>& contours) {
  B g;
  be16(g, uint32_t(contours.size()));
  be16(g, 0), be16(g, 0), be16(g, 0), be16(g, 0);
  uint32_t end = 0;
  // The format stores the index of each contour's last point, counted over the whole glyph:
  // contours of 2 and 1 points give 1 and 2.
  for (const auto& c : contours) be16(g, (end += uint32_t(c.size())) - 1);
  be16(g, 0);  // no instructions
  for (const auto& c : contours)
    for (const auto& p : c) g.push_back(p.on ? 1 : 0);  // both deltas as signed 16-bit words
  // The previous point carries over from one contour to the next, since only the first point of
  // the glyph is relative to zero. A step from 10 to 0 is written as 0xFFF6.
  int last = 0;
  for (const auto& c : contours)
    for (const auto& p : c) be16(g, uint16_t(int16_t(p.x - last))), last = p.x;
  last = 0;
  for (const auto& c : contours)
    for (const auto& p : c) be16(g, uint16_t(int16_t(p.y - last))), last = p.y;
  return g;
}

// One part of a composite glyph. With xy false the same two words are written, but the flags
// declare them to be point numbers instead of an offset.
struct Component {
  uint16_t gid;
  int dx = 0, dy = 0;
  bool xy = true;
};

B composite_glyph(const std::vector<Component>& parts) {
  B g;
  // A contour count of -1 marks the glyph as composite.
  be16(g, 0xFFFF);
  be16(g, 0), be16(g, 0), be16(g, 0), be16(g, 0);
  for (size_t i = 0; i < parts.size(); ++i) {
    // 0x0001 makes both arguments 16-bit words, 0x0002 makes them x and y offsets, and 0x0020 says
    // another component follows. The last must be absent from the final part, or a reader would
    // take the bytes after the glyph for a component.
    uint16_t flags = 0x0001 | (parts[i].xy ? 0x0002 : 0) | (i + 1 < parts.size() ? 0x0020 : 0);
    be16(g, flags), be16(g, parts[i].gid);
    be16(g, uint16_t(int16_t(parts[i].dx))), be16(g, uint16_t(int16_t(parts[i].dy)));
  }
  return g;
}

// Assembles a TrueType file from head, loca and glyf plus the tables in extra; a head, loca or
// glyf in extra is overwritten. No maxp is added, so the glyph count the tests expect has to
// follow from loca.
B font(const std::map<std::string, B>& extra, const std::vector<B>& glyphs, uint16_t upem = 1000) {
  std::map<std::string, B> tables = extra;
  B head(54, 0);
  // Bytes 18 and 19 of head hold the units per em, high byte first.
  head[18] = uint8_t(upem >> 8), head[19] = uint8_t(upem);
  head[51] = 1;  // long loca offsets
  tables["head"] = head;
  B loca, glyf;
  // loca holds one offset more than there are glyphs, and a glyph's length is the difference of
  // two neighbours. An empty B therefore gives two equal entries, which means a glyph with no
  // outline.
  for (const B& g : glyphs) {
    be32(loca, uint32_t(glyf.size()));
    append(glyf, g);
    while (glyf.size() % 4) glyf.push_back(0);
  }
  be32(loca, uint32_t(glyf.size()));
  tables["loca"] = loca, tables["glyf"] = glyf;
  B out;
  // Version 1.0 and the table count, then the three binary search fields, left at zero.
  be32(out, 0x00010000), be16(out, uint32_t(tables.size())), be16(out, 0), be16(out, 0), be16(out, 0);
  // Table offsets count from the start of the file, past the 12-byte header and 16 bytes for each
  // record. With three tables the first one, glyf in the map's order, starts at 60.
  uint32_t off = 12 + 16 * uint32_t(tables.size());
  B body;
  for (const auto& [tag, data] : tables) {
    out.insert(out.end(), tag.begin(), tag.end());
    // The checksum is zero, and the length is the table's own, without the padding added below.
    be32(out, 0), be32(out, off + uint32_t(body.size())), be32(out, uint32_t(data.size()));
    append(body, data);
    while (body.size() % 4) body.push_back(0);
  }
  append(out, body);
  return out;
}

// A cmap table with one encoding record, whose subtable starts at byte 12. Codes missing from the
// map get glyph 0.
B cmap_format0(uint16_t platform, uint16_t encoding, const std::map<uint8_t, uint8_t>& map) {
  B c;
  be16(c, 0), be16(c, 1), be16(c, platform), be16(c, encoding), be32(c, 12);
  // 262 is the subtable's length: three header words and 256 one-byte glyph ids.
  be16(c, 0), be16(c, 262), be16(c, 0);
  for (int i = 0; i < 256; ++i) c.push_back(map.count(uint8_t(i)) ? map.at(uint8_t(i)) : 0);
  return c;
}

// A format 4 subtable with one segment [start, end] mapped by delta, and the closing segment.
B cmap_format4(uint16_t platform, uint16_t encoding, uint16_t start, uint16_t end, uint16_t delta) {
  B c;
  be16(c, 0), be16(c, 1), be16(c, platform), be16(c, encoding), be32(c, 12);
  // Length 32 is 14 bytes of header and 18 of segment arrays. The segment count is stored doubled,
  // so two segments give 4, and the search fields stay zero.
  be16(c, 4), be16(c, 32), be16(c, 0), be16(c, 4), be16(c, 0), be16(c, 0), be16(c, 0);
  be16(c, end), be16(c, 0xFFFF), be16(c, 0), be16(c, start), be16(c, 0xFFFF);
  // Zero range offsets mean the glyph is the code plus the delta, modulo 65536. The closing
  // segment's delta of 1 takes 0xFFFF to glyph 0.
  be16(c, delta), be16(c, 1), be16(c, 0), be16(c, 0);
  return c;
}

// Identical three-point glyphs, for tests where only the number of glyphs matters.
std::vector<B> boxes(size_t n) {
  std::vector<B> g(n, simple_glyph({{{0, 0, true}, {10, 0, true}, {10, 10, true}}}));
  return g;
}

TEST(TrueTypeReader, TriangleBecomesOneCubicWithTwoThirdsControls) {
  auto tt = TrueType::parse(font({}, {B{}, simple_glyph({{{0, 0, true}, {50, 100, false}, {100, 0, true}}})}));
  ASSERT_TRUE(tt);
  auto o = tt->outline(1);
  ASSERT_TRUE(o);
  // With the quadratic control at (50, 100), the first cubic control is 2/3 of the way to it from
  // (0, 0), and the second 2/3 of the way from (100, 0): x is 100 - 50 * 2/3 = 66.67. The contour
  // returns to its start by an explicit line before Close.
  std::vector<Seg> want{seg_move(0, 0), seg_curve(33.333336f, 66.66667f, 66.666664f, 66.66667f, 100, 0), seg_line(0, 0),
                        seg_close()};
  EXPECT_EQ(o->segs, want);
  EXPECT_EQ(o->matrix[0], 1.0f / 1000.0f);
}

TEST(TrueTypeReader, ContourOfOffCurvePointsStartsAtMidpointOfFirstAndLast) {
  auto tt =
      TrueType::parse(font({}, {simple_glyph({{{0, 0, false}, {100, 0, false}, {100, 100, false}, {0, 100, false}}})}));
  ASSERT_TRUE(tt);
  auto o = tt->outline(0);
  ASSERT_TRUE(o && !o->segs.empty());
  // The first point (0, 0) and the last (0, 100) are both off the curve, so the start is their
  // midpoint (0, 50), and the fourth curve must end there again.
  EXPECT_EQ(o->segs.front(), seg_move(0, 50));
  EXPECT_EQ(o->segs.size(), 6u);  // Move, four curves through the midpoints, Close
  EXPECT_EQ(o->segs[4].kind, SegKind::Curve);
  EXPECT_EQ(o->segs[4].v[4], 0.0f);
  EXPECT_EQ(o->segs[4].v[5], 50.0f);
}

TEST(TrueTypeReader, EqualLocaEntriesGiveAnEmptyOutlineThatPrintsAsTheOffsetBasis) {
  auto tt = TrueType::parse(font({}, {B{}, B{}}));
  ASSERT_TRUE(tt);
  auto o = tt->outline(1);
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->segs.empty());
  EXPECT_EQ(glyph_print(*o), kEmptyPrint);
  EXPECT_FALSE(tt->outline(2)) << "beyond the glyph count";
}

TEST(TrueTypeReader, GlyphChoice) {
  // 40 glyphs; a symbol (3,0) subtable maps U+F041 to glyph 5; Unicode (3,1) maps 'A' to 9.
  B cmap;
  {
    // The delta wraps: 5 - 0xF041 is 0x0FC4 in 16 bits, and 0xF041 + 0x0FC4 is 0x10005, which
    // leaves 5.
    B sym = cmap_format4(3, 0, 0xF041, 0xF041, uint16_t(5 - 0xF041));
    B uni = cmap_format4(3, 1, 0x41, 0x41, uint16_t(9 - 0x41));
    // Two encoding records over the two subtables.
    be16(cmap, 0), be16(cmap, 2);
    // The subtables start at 20, after 4 bytes of header and two records of 8. Each helper's
    // result begins with its own 12-byte header, which is cut off, so the second subtable lies at
    // 20 + 32 = 52.
    be16(cmap, 3), be16(cmap, 0), be32(cmap, 20);
    be16(cmap, 3), be16(cmap, 1), be32(cmap, 20 + uint32_t(sym.size() - 12));
    cmap.insert(cmap.end(), sym.begin() + 12, sym.end());
    cmap.insert(cmap.end(), uni.begin() + 12, uni.end());
  }
  auto tt = TrueType::parse(font({{"cmap", cmap}}, boxes(40)));
  ASSERT_TRUE(tt);
  EXPECT_EQ(tt->glyph_count(), 40u);
  // Code 0x41 is found as 0xF041 in the symbol subtable. The Unicode subtable would have given 9,
  // so the result shows which one wins.
  EXPECT_EQ(tt->gid_for(0x41, std::nullopt, U'A'), 5) << "the symbol subtable is asked first";
  EXPECT_EQ(tt->gid_for(0x42, std::string("A"), std::nullopt), 9) << "a name gives its character";
  // Names of the form g7 or gid12 carry the glyph id itself and take precedence here over the code
  // 0x41, which the cmap maps to 5.
  EXPECT_EQ(tt->gid_for(0x41, std::string("g7"), std::nullopt), 7);
  EXPECT_EQ(tt->gid_for(0x41, std::string("gid12"), std::nullopt), 12);
  EXPECT_EQ(tt->gid_for(0x41, std::string("g42"), std::nullopt), std::nullopt) << "beyond 40 glyphs";
  EXPECT_EQ(tt->gid_for(0x43, std::nullopt, std::nullopt), std::nullopt);
  auto only_mac = TrueType::parse(font({{"cmap", cmap_format0(1, 0, {{7, 3}})}}, boxes(4)));
  ASSERT_TRUE(only_mac);
  EXPECT_EQ(only_mac->gid_for(7, std::nullopt, std::nullopt), 3);
}

TEST(TrueTypeReader, PostNamesAndTheMacintoshOrder) {
  B post;
  be32(post, 0x00020000);
  // A version 2 post table has a 32-byte header; the glyph count and the name indexes follow it.
  post.resize(32, 0);
  be16(post, 3);
  // Indexes below 258 refer to the standard Macintosh order, and 258 is the first string stored in
  // the table.
  be16(post, 0), be16(post, 36), be16(post, 258);  // .notdef, A, then the first own string
  // Each stored string is preceded by its length in one byte.
  post.push_back(9);
  for (char c : std::string("gClefXYZ1")) post.push_back(uint8_t(c));
  auto tt = TrueType::parse(font({{"post", post}}, boxes(3)));
  ASSERT_TRUE(tt);
  EXPECT_EQ(tt->gid_for(0, std::string("gClefXYZ1"), std::nullopt), 2);
  EXPECT_EQ(tt->gid_for(0, std::string("A"), std::nullopt), 1);
  EXPECT_EQ(mac_glyph_name(257), "dcroat");
}

TEST(TrueTypeReader, CompositesAndTheirWorkBudget) {
  B tri = simple_glyph({{{0, 0, true}, {10, 0, true}, {0, 10, true}}});
  auto tt = TrueType::parse(font({}, {tri, composite_glyph({{0, 100, 50, true}, {0, 100, 50, false}})}));
  ASSERT_TRUE(tt);
  auto o = tt->outline(1);
  ASSERT_TRUE(o);
  // Each triangle gives five segments: Move, two lines, the line back to the start, and Close.
  ASSERT_EQ(o->segs.size(), 10u);
  EXPECT_EQ(o->segs[0], seg_move(100, 50)) << "offset taken as x and y values";
  EXPECT_EQ(o->segs[5], seg_move(0, 0)) << "no offset without ARGS_ARE_XY_VALUES";

  // Chains where each level holds `fan` copies of the next: 2^8 leaves are drawn, 4^8 exceed
  // the per-glyph budget however shallow the nesting.
  for (int fan : {2, 4}) {
    // Glyphs 0 to 7 are composites and glyph 8 is the triangle. The nesting is the same for both
    // fans, so only the number of parts can make the wider one fail: 256 leaves against 65,536.
    std::vector<B> glyphs;
    for (uint16_t level = 0; level < 8; ++level)
      glyphs.push_back(composite_glyph(std::vector<Component>(size_t(fan), Component{uint16_t(level + 1)})));
    glyphs.push_back(tri);
    auto chain = TrueType::parse(font({}, glyphs));
    ASSERT_TRUE(chain);
    auto c = chain->outline(0);
    if (fan == 2) {
      ASSERT_TRUE(c);
      EXPECT_EQ(c->segs.size(), 256u * 5);
    } else {
      EXPECT_FALSE(c);
    }
  }
  // Nesting deeper than 8 fails.
  std::vector<B> deep;
  // Glyphs 0 to 9 each hold the next one, and glyph 10 is the triangle. Ten composites lie on the
  // way from glyph 0, but only seven from glyph 3, which is still drawn.
  for (uint16_t level = 0; level < 10; ++level) deep.push_back(composite_glyph({{uint16_t(level + 1)}}));
  deep.push_back(tri);
  auto d = TrueType::parse(font({}, deep));
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->outline(0));
  EXPECT_TRUE(d->outline(3));
}

TEST(TrueTypeReader, RefusesDamagedDirectoriesAndGlyphs) {
  B good = font({}, boxes(2));
  EXPECT_TRUE(TrueType::parse(good));
  // loca comes last and takes 12 bytes here, so the cut removes it whole and the end of head too,
  // while the directory still lists both in full.
  B cut(good.begin(), good.end() - 20);
  EXPECT_FALSE(TrueType::parse(cut)) << "a table runs past the data";
  EXPECT_FALSE(TrueType::parse(B(good.begin(), good.begin() + 5)));
  // Decreasing contour end indexes.
  B bad = simple_glyph({{{0, 0, true}, {1, 1, true}}, {{2, 2, true}}});
  // The end indexes start after the 10-byte glyph header. They were 1 and 2 and become 2 and 1.
  bad[10] = 0, bad[11] = 2, bad[12] = 0, bad[13] = 1;
  auto tt = TrueType::parse(font({}, {bad}));
  // Parsing still succeeds; the damage shows only when the glyph is drawn.
  ASSERT_TRUE(tt);
  EXPECT_FALSE(tt->outline(0));
}

// ---- glyph prints ----

TEST(GlyphPrint, IgnoresTranslationAndFollowsTheLinearPart) {
  GlyphOutline a{{seg_move(0, 0), seg_line(500, 0), seg_line(500, 250), seg_close()}, kThousandth};
  GlyphOutline b = a;
  // Elements 4 and 5 of the matrix are the translation, which must not change the print.
  b.matrix[4] = 7, b.matrix[5] = -3;
  EXPECT_EQ(glyph_print(a), glyph_print(b));
  GlyphOutline c = a;
  // Element 3 scales y, so the height of 250 units becomes 0.5 em instead of 0.25.
  c.matrix[3] = 0.002f;
  EXPECT_NE(glyph_print(a), glyph_print(c));
  // Each point is rounded to thousandths of an em: 0.0004 em more is the same print.
  GlyphOutline d{{seg_move(0, 0), seg_line(500.4f, 0), seg_line(500, 250), seg_close()}, kThousandth};
  EXPECT_EQ(glyph_print(a), glyph_print(d));
  // With no segments to hash, the print stays at the 64-bit FNV-1a offset basis.
  EXPECT_EQ(glyph_print(GlyphOutline{}), 0xcbf29ce484222325ull);
}

// ---- CFF ----

B index(const std::vector<B>& items) {
  B b;
  be16(b, uint32_t(items.size()));
  // An empty INDEX is the two-byte count alone, with no offset size and no offsets.
  if (items.empty()) return b;
  b.push_back(4);
  // Offsets count from the byte before the data, so the first is 1, and there is one more than
  // there are items: items of 3 and 2 bytes give 1, 4, 6.
  uint32_t off = 1;
  be32(b, off);
  for (const B& i : items) be32(b, off += uint32_t(i.size()));
  for (const B& i : items) append(b, i);
  return b;
}

// Always takes five bytes, even for small values. cff relies on this: its top dict has the same
// size with zeros as with the real offsets.
B int5(int32_t v) {
  return {29, uint8_t(uint32_t(v) >> 24), uint8_t(uint32_t(v) >> 16), uint8_t(uint32_t(v) >> 8), uint8_t(v)};
}

// Type 2 operands for small integers.
B n(int v) {
  // Small values fit one byte, so 0 is 139; others take the prefix 28 and 16 bits, so 500 is 28,
  // 1, 244.
  if (v >= -107 && v <= 107) return {uint8_t(v + 139)};
  return {28, uint8_t(uint16_t(v) >> 8), uint8_t(v)};
}
// Joins byte strings. It serves for DICT data as well as for charstrings, since both put operands
// before the operator.
B cs(std::initializer_list<B> parts) {
  B b;
  for (const B& p : parts) append(b, p);
  return b;
}

// A bare name-keyed CFF: charstrings, local subrs, and charset and encoding bytes when given
// (placed after everything else; `charset_at` 1 means the Expert charset).
B cff(const std::vector<B>& glyphs, const std::vector<B>& subrs, const B& charset = {}, int charset_at = -1,
      const B& encoding = {}) {
  // The top dict is written twice: once to learn its size, then with the real offsets.
  auto build = [&](uint32_t cs_off, uint32_t priv_off, uint32_t priv_size, uint32_t charset_off, uint32_t enc_off) {
    // Operator 17 gives the offset of the charstrings, 18 the size and then the offset of the
    // Private dict; below, 15 is the charset and 16 the encoding.
    B top = cs({int5(int32_t(cs_off)), {17}, int5(int32_t(priv_size)), int5(int32_t(priv_off)), {18}});
    if (charset_at >= 0 || !charset.empty()) append(top, cs({int5(int32_t(charset_off)), {15}}));
    if (!encoding.empty()) append(top, cs({int5(int32_t(enc_off)), {16}}));
    B out{1, 0, 4, 4};
    // The order is fixed: Name, Top DICT, String and Global Subr INDEX, the last two empty here.
    append(out, index({B{'X'}}));
    append(out, index({top}));
    append(out, index({}));
    append(out, index({}));
    return out;
  };
  // The Subrs offset is relative to the start of the Private dict. The dict itself is a five-byte
  // integer and one operator, hence 6.
  B priv = subrs.empty() ? B{} : cs({int5(6), {19}});  // Subrs right after the 6-byte Private
  B head = build(0, 0, 0, 0, 0);
  uint32_t cs_off = uint32_t(head.size());
  B charstrings = index(glyphs);
  uint32_t priv_off = cs_off + uint32_t(charstrings.size());
  B local = subrs.empty() ? B{} : index(subrs);
  uint32_t charset_off = priv_off + uint32_t(priv.size() + local.size());
  uint32_t enc_off = charset_off + uint32_t(charset.size());
  // The real offsets follow from the lengths of the parts, so the parts must be appended in
  // exactly the order they were summed: charstrings, Private, local subrs, charset, encoding.
  B out = build(cs_off, priv_off, uint32_t(priv.size()), charset_at >= 0 ? uint32_t(charset_at) : charset_off, enc_off);
  append(out, charstrings);
  append(out, priv);
  append(out, local);
  append(out, charset);
  append(out, encoding);
  return out;
}

const B kRmoveto{21}, kRlineto{5}, kEndchar{14}, kCallsubr{10}, kReturn{11};

TEST(CffReader, Type2Charstrings) {
  auto f = Cff::parse(cff(
      {
          cs({n(0), n(0), kRmoveto, n(10), n(0), kRlineto}),                  // no endchar
          cs({n(5), n(5), kRmoveto, n(10), n(10), kRmoveto, kEndchar}),       // two moves
          cs({n(1), n(2), n(3), n(4), kEndchar}),                             // accented form
          cs({n(50), n(10), n(20), kRmoveto, n(-107), kCallsubr, kEndchar}),  // width, then subr 0
      },
      {cs({n(0), n(7), kRlineto, kReturn})}));
  ASSERT_TRUE(f);
  // Without endchar the contour is still closed, and unlike the TrueType reader this one adds no
  // line back to the start.
  EXPECT_EQ(f->outline(0), (std::vector<Seg>{seg_move(0, 0), seg_line(10, 0), seg_close()}));
  // A second move closes the open contour, and its operands are relative: (5, 5) plus (10, 10) is
  // (15, 15).
  EXPECT_EQ(f->outline(1), (std::vector<Seg>{seg_move(5, 5), seg_close(), seg_move(15, 15), seg_close()}));
  EXPECT_FALSE(f->outline(2));
  // A third operand before the first rmoveto is the width, so 50 does not move the point.
  // Subroutine numbers are biased by 107 in a table this small, which makes -107 subroutine 0; it
  // draws the line from (10, 20) to (10, 27).
  EXPECT_EQ(f->outline(3), (std::vector<Seg>{seg_move(10, 20), seg_line(10, 27), seg_close()}));
  EXPECT_FALSE(f->outline(4));
  EXPECT_EQ(f->matrix(), kThousandth);
}

TEST(CffReader, TokenBudgetCountsSubroutines) {
  // Each call of subroutine 0 reads 4 tokens plus the 2 of the call.
  auto glyph = [](int calls) {
    B b;
    append(b, cs({n(0), n(0), kRmoveto}));
    for (int i = 0; i < calls; ++i) append(b, cs({n(-107), kCallsubr}));
    return b;
  };
  // The opening move takes 3 tokens and each call 6: 3000 calls make 18,003 tokens, 3400 make
  // 20,403.
  auto f = Cff::parse(cff({glyph(3000), glyph(3400)}, {cs({n(1), n(1), kRlineto, kReturn})}));
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->outline(0));
  EXPECT_FALSE(f->outline(1)) << "more than 20,000 tokens";
}

TEST(CffReader, GlyphChoiceByNameCodeAndCharset) {
  std::vector<B> glyphs(3, cs({kEndchar}));
  // Format 0 charset: glyph 1 is "A" (SID 34), glyph 2 is "B" (SID 35).
  B charset{0, 0, 34, 0, 35};
  auto f = Cff::parse(cff(glyphs, {}, charset));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->gid_for(0, std::string_view("B")), 2);
  EXPECT_EQ(f->gid_for(65, std::nullopt), 1) << "code 65 through the Standard Encoding to SID 34";
  // Code 67 stands for C in the Standard Encoding, and no glyph in this charset has that name.
  EXPECT_EQ(f->gid_for(67, std::nullopt), std::nullopt);
  EXPECT_EQ(f->gid_for(300, std::nullopt), std::nullopt);
  // A custom encoding (format 0) puts glyph 1 at code 5 and glyph 2 at code 6.
  auto e = Cff::parse(cff(glyphs, {}, charset, -1, B{0, 2, 5, 6}));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->gid_for(5, std::nullopt), 1);
  EXPECT_EQ(e->gid_for(6, std::nullopt), 2);
  EXPECT_EQ(e->gid_for(66, std::nullopt), 2) << "a code the encoding lacks goes through the Standard Encoding";
  // The Expert charset gives every glyph SID 0: only .notdef is found by name.
  auto x = Cff::parse(cff(glyphs, {}, {}, 1));
  ASSERT_TRUE(x);
  EXPECT_EQ(x->gid_for(0, std::string_view(".notdef")), 0);
  EXPECT_EQ(x->gid_for(0, std::string_view("A")), std::nullopt);
  EXPECT_EQ(x->sid_name(228), std::optional<std::string_view>("zcaron"));
}

TEST(CffReader, RefusesDamagedHeadersAndCharsets) {
  B good = cff({cs({kEndchar})}, {});
  ASSERT_TRUE(Cff::parse(good));
  EXPECT_FALSE(Cff::parse(B{1, 0}));
  // The 12 bytes end among the offsets of the Name INDEX.
  EXPECT_FALSE(Cff::parse(B(good.begin(), good.begin() + 12)));
  EXPECT_FALSE(Cff::parse(cff({cs({kEndchar}), cs({kEndchar})}, {}, B{0}))) << "a format 0 charset that runs out";
  // An OpenType wrapper that announces one table but ends before its directory record.
  EXPECT_FALSE(Cff::parse(B{'O', 'T', 'T', 'O', 0, 1, 0, 0, 0, 0, 0, 0}));
}

// ---- Type 1 ----

B encrypt(const B& plain, uint16_t key, size_t skip) {
  // The leading bytes are encrypted along with the data, because the cipher state runs through
  // them; a reader decrypts them and then drops them.
  B in(skip, 0);
  append(in, plain);
  B out;
  uint16_t r = key;
  for (uint8_t b : in) {
    uint8_t c = uint8_t(b ^ (r >> 8));
    out.push_back(c);
    // The next state depends on the cipher byte, not the plain one, and is cut to 16 bits.
    r = uint16_t((c + r) * 52845u + 22719u);
  }
  return out;
}

B t1n(int v) {
  if (v >= -107 && v <= 107) return {uint8_t(v + 139)};
  // In Type 1 the prefix 255 introduces a 32-bit integer, whereas Type 2 reads it as a 16.16
  // fraction, so n cannot be used for these charstrings.
  return {255, uint8_t(uint32_t(v) >> 24), uint8_t(uint32_t(v) >> 16), uint8_t(uint32_t(v) >> 8), uint8_t(v)};
}

// Describes a small Type 1 font that bytes() writes out as clear text followed by the encrypted
// Private and CharStrings part.
struct T1Font {
  std::string clear = "%!FontType1-1.0: T\n/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n";
  std::vector<std::pair<int, B>> subrs;
  // The declared size of the Subrs array, set apart from the entries so that a test can leave some
  // undefined.
  int subr_count = 0;
  std::vector<std::pair<std::string, B>> glyphs;
  // The number of leading bytes in each encrypted charstring; a negative value means the
  // charstrings are not encrypted at all.
  int len_iv = 4;

  B bytes() const {
    auto entry = [&](const B& body) {
      B enc = len_iv < 0 ? body : encrypt(body, 4330, size_t(len_iv));
      // The length counts the encrypted bytes, leading ones included, and exactly one space
      // separates RD from the binary data.
      std::string s = std::to_string(enc.size()) + " RD ";
      B out(s.begin(), s.end());
      append(out, enc);
      return out;
    };
    std::string p = "dup /Private 8 dict dup begin\n/lenIV " + std::to_string(len_iv) + " def\n";
    B priv(p.begin(), p.end());
    auto text = [&](const std::string& t) { priv.insert(priv.end(), t.begin(), t.end()); };
    text("/Subrs " + std::to_string(subr_count) + " array\n");
    for (const auto& [i, body] : subrs) {
      text("dup " + std::to_string(i) + " ");
      append(priv, entry(body));
      text(" NP\n");
    }
    text("2 index /CharStrings " + std::to_string(glyphs.size()) + " dict dup begin\n");
    for (const auto& [name, body] : glyphs) {
      text("/" + name + " ");
      append(priv, entry(body));
      text(" ND\n");
    }
    text("end\nend\n");
    B out(clear.begin(), clear.end());
    std::string ee = "currentfile eexec\n";
    out.insert(out.end(), ee.begin(), ee.end());
    // Charstrings already encrypted with 4330 are encrypted again here with the eexec key. The
    // first cipher byte is 0xD9, which is no hexadecimal digit, so the section reads as binary.
    append(out, encrypt(priv, 55665, 4));
    return out;
  }
};

B t1(std::initializer_list<B> parts) { return cs(parts); }
const B kHsbw{13}, kT1Rmoveto{21}, kT1Rlineto{5}, kClosepath{9}, kT1Endchar{14}, kT1Callsubr{10}, kT1Return{11},
    kOthersubr{12, 16}, kPop{12, 17}, kSetcurrentpoint{12, 33}, kSeac{12, 6};

TEST(Type1Reader, SubroutinesSeacAndEncodings) {
  T1Font f;
  f.clear +=
      "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\ndup 5 /quarterhead put\n"
      "dup 6/halfhead put\nreadonly def\n";
  f.subr_count = 3;
  // Subroutine 1 is declared but left undefined. The quarterhead glyph calls it after subroutine
  // 0, and the call must neither draw nor fail.
  f.subrs = {{0, t1({t1n(0), t1n(3), kT1Rlineto, kT1Return})}, {2, t1({kT1Return})}};
  f.glyphs = {
      {"quarterhead", t1({t1n(20), t1n(500), kHsbw, t1n(0), t1n(0), kT1Rmoveto, t1n(0), kT1Callsubr, t1n(1),
                          kT1Callsubr, kClosepath, kT1Endchar})},
      {"bad", t1({t1n(0), t1n(0), kT1Rmoveto, t1n(3), kT1Callsubr, kT1Endchar})},
      {"accented", t1({t1n(0), t1n(0), t1n(0), t1n(65), t1n(194), kSeac})},
  };
  for (int len_iv : {4, -1}) {
    f.len_iv = len_iv;
    auto t = Type1::parse(f.bytes());
    ASSERT_TRUE(t) << len_iv;
    auto q = t->glyph("quarterhead");
    ASSERT_TRUE(q);
    // The side bearing of 20 from hsbw sets the starting x, and subroutine 0 adds the line up by
    // 3.
    EXPECT_EQ(q->segs, (std::vector<Seg>{seg_move(20, 0), seg_line(20, 3), seg_close()})) << len_iv;
    EXPECT_FALSE(t->glyph("bad")) << "subroutine 3 is beyond a table of 3";
    EXPECT_FALSE(t->glyph("accented")) << "seac";
    EXPECT_EQ(t->name_for(5), "quarterhead");
    EXPECT_EQ(t->name_for(6), "halfhead") << "a name written against its code";
    // The loop in the encoding fills every code with .notdef, which counts as having no name.
    EXPECT_EQ(t->name_for(65), std::nullopt);
  }
  T1Font standard = f;
  standard.clear = "%!\n/Encoding StandardEncoding def\n";
  auto s = Type1::parse(standard.bytes());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->name_for(65), std::nullopt);
}

TEST(Type1Reader, FlexDrawsTwoCurvesAndNoMoves) {
  // The flex of the published hint scheme: othersubr 1, seven moves each followed by
  // othersubr 2, then othersubr 0 with the end point, popped into setcurrentpoint.
  auto o2 = t1({t1n(0), t1n(2), kOthersubr});
  B g = t1({t1n(0), t1n(500), kHsbw, t1n(0), t1n(0), kT1Rmoveto, t1n(0), t1n(1), kOthersubr});
  // The first move only sets a reference point. The running sums of the other six, (20, 5), (30,
  // 10), (40, 10), (50, 5), (60, 0) and (60, 0), are the controls and ends of the two curves.
  const int moves[7][2] = {{10, 0}, {10, 5}, {10, 5}, {10, 0}, {10, -5}, {10, -5}, {0, 0}};
  for (const auto& m : moves) append(g, t1({t1n(m[0]), t1n(m[1]), kT1Rmoveto})), append(g, o2);
  // 50 is the flex height and (60, 0) the absolute end point. The final line starts from there and
  // so ends at (65, 0).
  append(g, t1({t1n(50), t1n(60), t1n(0), t1n(3), t1n(0), kOthersubr, kPop, kPop, kSetcurrentpoint, t1n(5), t1n(0),
                kT1Rlineto, kClosepath, kT1Endchar}));
  T1Font f;
  f.glyphs = {{"flexed", g}};
  auto t = Type1::parse(f.bytes());
  ASSERT_TRUE(t);
  auto o = t->glyph("flexed");
  ASSERT_TRUE(o);
  std::vector<Seg> want{seg_move(0, 0), seg_curve(20, 5, 30, 10, 40, 10), seg_curve(50, 5, 60, 0, 60, 0),
                        seg_line(65, 0), seg_close()};
  EXPECT_EQ(o->segs, want);
}

TEST(Type1Reader, RefusesWhatIsNotAFont) {
  EXPECT_FALSE(Type1::parse({}));
  std::string no_eexec = "%!FontType1 /CharStrings";
  EXPECT_FALSE(Type1::parse(B(no_eexec.begin(), no_eexec.end())));
  T1Font empty;
  EXPECT_FALSE(Type1::parse(empty.bytes())) << "no charstring";
  // A PFB whose second segment is cut short is read up to the damage: no encrypted part here.
  T1Font f;
  f.glyphs = {{"a", t1({kT1Endchar})}};
  B raw = f.bytes();
  B pfb{128, 1};
  be32(pfb, 0);
  uint32_t len = uint32_t(raw.size());
  // PFB lengths are little-endian, unlike what be32 writes, so its four bytes only hold the place
  // until they are overwritten here.
  pfb[2] = uint8_t(len), pfb[3] = uint8_t(len >> 8), pfb[4] = uint8_t(len >> 16), pfb[5] = uint8_t(len >> 24);
  append(pfb, raw);
  // Segment type 3 marks the end of the file and carries no length.
  pfb.push_back(128), pfb.push_back(3);
  EXPECT_TRUE(Type1::parse(pfb));
}

}  // namespace
