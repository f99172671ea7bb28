/*
 * Reads a TrueType font from bytes it owns, picks glyph ids for character codes and turns glyphs
 * into move, line, cubic and close segments. parse comes first: it checks the table directory and
 * sets the unit size, the loca format and the glyph count that the other methods depend on.
 * gid_for goes from glyph names to cmap subtables and returns the first hit. draw_in finds a glyph
 * through loca and glyf and calls itself for the parts of a composite, with one Budget shared by
 * the whole tree. Table views refer to the object's own bytes, so the object must outlive them.
 */
#include "score_reader/src/pdf/fonts/truetype.hpp"

#include <charconv>

#include "base/src/utf8.hpp"
#include "score_reader/src/pdf/fonts/encodings.hpp"

namespace score_reader::pdf::fonts {

namespace {

constexpr uint32_t kMaxPoints = 20000;
constexpr uint32_t kMaxComponents = 4096;
// The outer glyph is depth 0 and depth 8 is still drawn; depth 9 fails the whole glyph. This also
// ends a composite that contains itself.
constexpr int kMaxCompositeDepth = 8;

// A name's position is its index, so .notdef is 0, space is 3 and A is 36. Adding or moving a name
// shifts all the names after it.
constexpr std::string_view kMacNames =
    ".notdef .null nonmarkingreturn space exclam quotedbl numbersign dollar percent ampersand quotesingle "
    "parenleft parenright asterisk plus comma hyphen period slash zero one two three four five six seven eight "
    "nine colon semicolon less equal greater question at A B C D E F G H I J K L M N O P Q R S T U V W X Y Z "
    "bracketleft backslash bracketright asciicircum underscore grave a b c d e f g h i j k l m n o p q r s t u v "
    "w x y z braceleft bar braceright asciitilde Adieresis Aring Ccedilla Eacute Ntilde Odieresis Udieresis "
    "aacute agrave acircumflex adieresis atilde aring ccedilla eacute egrave ecircumflex edieresis iacute igrave "
    "icircumflex idieresis ntilde oacute ograve ocircumflex odieresis otilde uacute ugrave ucircumflex udieresis "
    "dagger degree cent sterling section bullet paragraph germandbls registered copyright trademark acute "
    "dieresis notequal AE Oslash infinity plusminus lessequal greaterequal yen mu partialdiff summation product "
    "pi integral ordfeminine ordmasculine Omega ae oslash questiondown exclamdown logicalnot radical florin "
    "approxequal Delta guillemotleft guillemotright ellipsis nonbreakingspace Agrave Atilde Otilde OE oe endash "
    "emdash quotedblleft quotedblright quoteleft quoteright divide lozenge ydieresis Ydieresis fraction currency "
    "guilsinglleft guilsinglright fi fl daggerdbl periodcentered quotesinglbase quotedblbase perthousand "
    "Acircumflex Ecircumflex Aacute Edieresis Egrave Iacute Icircumflex Idieresis Igrave Oacute Ocircumflex "
    "apple Ograve Uacute Ucircumflex Ugrave dotlessi circumflex tilde macron breve dotaccent ring cedilla "
    "hungarumlaut ogonek caron Lslash lslash Scaron scaron Zcaron zcaron brokenbar Eth eth Yacute yacute Thorn "
    "thorn minus multiply onesuperior twosuperior threesuperior onehalf onequarter threequarters franc Gbreve "
    "gbreve Idotaccent Scedilla scedilla Cacute cacute Ccaron ccaron dcroat";

// A name of the form prefix + decimal digits, as a number when it fits 16 bits. `fits` tells
// whether the name had that form at all.
std::optional<uint16_t> numbered(std::string_view name, std::string_view prefix, bool& form) {
  // form separates two kinds of empty result: "grave" with prefix "g" does not have the form,
  // while "g70000" has it but is too large. "glyph12" with prefix "glyph" gives 12.
  form = false;
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::string_view digits = name.substr(prefix.size());
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  form = true;
  uint32_t v = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc() || p != digits.data() + digits.size() || v > 0xFFFF) return std::nullopt;
  return uint16_t(v);
}

struct P2 {
  float x, y;
};

// Points are row vectors: x becomes t[0]*x + t[2]*y + t[4], and y becomes t[1]*x + t[3]*y + t[5].
// The composite code in draw_in multiplies its matrices by the same convention.
P2 map_point(const Matrix6& t, float x, float y) {
  float ax = t[0] * x, cy = t[2] * y, bx = t[1] * x, dy = t[3] * y;
  return {(ax + cy) + t[4], (bx + dy) + t[5]};
}

}  // namespace

std::string_view mac_glyph_name(uint16_t index) {
  // The list is split once, on the first call. An index past its end gives an empty name.
  static const std::vector<std::string_view> names = split_words(kMacNames);
  return index < names.size() ? names[index] : std::string_view{};
}

std::optional<TrueType> TrueType::parse(std::vector<uint8_t> data) {
  TrueType t;
  t.data_ = std::move(data);
  Bytes b{t.data_.data(), t.data_.size()};
  if (b.n <= 5 || !b.has(4, 2)) return std::nullopt;
  uint32_t count = std::min<uint32_t>(b.u16(4), 256);
  for (uint32_t i = 0; i < count; ++i) {
    // The directory starts at byte 12 with 16 bytes per table: tag, checksum, offset and length.
    // Record 2 therefore starts at byte 44.
    size_t r = 12 + 16 * size_t(i);
    if (!b.has(r, 16)) return std::nullopt;
    uint32_t off = b.u32(r + 8), len = b.u32(r + 12);
    // One table outside the data rejects the whole font, even if that table would not be needed.
    if (!b.has(off, len)) return std::nullopt;
    // Offsets are stored instead of pointers, so the entries stay valid when the object is moved.
    // A repeated tag keeps its last record.
    t.tables_[std::string(reinterpret_cast<const char*>(b.p + r), 4)] = {off, len};
  }
  auto head = t.table("head");
  // 52 bytes are needed because the loca format is the 16-bit value at offset 50.
  if (!head || head->n < 52 || !t.table("glyf") || !t.table("loca")) return std::nullopt;
  t.upem_ = head->u16(18);
  // outline divides by this value, so zero cannot be accepted.
  if (t.upem_ == 0) return std::nullopt;
  t.long_offsets_ = head->s16(50) != 0;
  // loca holds one entry more than there are glyphs, because the next entry marks where a glyph
  // ends. A short-format table of 10 bytes has 5 entries and so 4 glyphs.
  size_t loca = t.table("loca")->n / (t.long_offsets_ ? 4 : 2);
  t.glyphs_ = loca ? uint32_t(std::min<size_t>(loca - 1, 0xFFFFFFFFu)) : 0;
  return t;
}

std::optional<Bytes> TrueType::table(std::string_view tag) const {
  auto it = tables_.find(std::string(tag));
  if (it == tables_.end()) return std::nullopt;
  Bytes b{data_.data(), data_.size()};
  if (!b.has(it->second.first, it->second.second)) return std::nullopt;
  return b.sub(it->second.first, it->second.second);
}

std::vector<CmapSubtable> TrueType::cmap_subtables() const {
  std::vector<CmapSubtable> out;
  auto cmap = table("cmap");
  if (!cmap || !cmap->has(0, 4)) return out;
  uint32_t n = std::min<uint32_t>(cmap->u16(2), 64);
  for (uint32_t i = 0; i < n; ++i) {
    size_t r = 4 + 8 * size_t(i);
    if (!cmap->has(r, 8)) break;
    uint32_t off = cmap->u32(r + 4);
    // A bad offset loses this record alone, whereas a record cut off by the table's end stops the
    // list.
    if (off >= cmap->n) continue;
    // The view runs to the end of the cmap table, not to the subtable's own declared length;
    // cmap_lookup checks its reads against that wider bound.
    out.push_back({cmap->u16(r), cmap->u16(r + 2), cmap->sub(off, cmap->n - off)});
  }
  return out;
}

// Each format leaves gid at 0 when the code is not covered or the data is too short, and the test
// at the end turns 0 into no result.
std::optional<uint16_t> TrueType::cmap_lookup(Bytes s, uint32_t code) {
  if (!s.has(0, 2)) return std::nullopt;
  uint32_t gid = 0;
  switch (s.u16(0)) {
    case 0:
      if (code < 256 && s.has(6 + code, 1)) gid = s.u8(6 + code);
      break;
    case 4: {
      if (code >= 65536 || !s.has(6, 2)) break;
      uint32_t segs = s.u16(6) / 2;
      // Four parallel arrays follow the 14-byte header, with 2 padding bytes after the first.
      // Three segments put them at 14, 22, 28 and 34.
      size_t ends = 14, starts = ends + 2 * size_t(segs) + 2, deltas = starts + 2 * size_t(segs),
             ranges = deltas + 2 * size_t(segs);
      if (!s.has(ranges, 2 * size_t(segs))) break;
      for (uint32_t i = 0; i < segs; ++i) {
        uint32_t end = s.u16(ends + 2 * i), start = s.u16(starts + 2 * i);
        if (code < start || code > end) continue;
        uint16_t delta = s.u16(deltas + 2 * i), range = s.u16(ranges + 2 * i);
        if (range == 0) {
          // The sum wraps at 16 bits, which is how a negative delta works: code 65 with delta
          // 65507 gives 65572, and so glyph 36.
          gid = (code + delta) & 0xFFFF;
        } else {
          // The range offset counts from the place where it is itself stored, hence the 2*i. With
          // ranges at 34, i = 1, range = 4 and a code 2 past start, the glyph is read at 34 + 2 +
          // 4 + 4 = 44.
          size_t at = ranges + 2 * size_t(i) + range + 2 * size_t(code - start);
          if (!s.has(at, 2)) break;
          uint32_t g = s.u16(at);
          // A stored 0 means no glyph and must not have delta added, or it would turn into a real
          // glyph id.
          if (g != 0) gid = (g + delta) & 0xFFFF;
        }
        break;
      }
      break;
    }
    case 6: {
      if (!s.has(6, 4)) break;
      uint32_t first = s.u16(6), n = s.u16(8);
      if (code >= first && code - first < n && s.has(10 + 2 * size_t(code - first), 2))
        gid = s.u16(10 + 2 * size_t(code - first));
      break;
    }
    case 12: {
      if (!s.has(12, 4)) break;
      uint32_t groups = std::min<uint32_t>(s.u32(12), 65536);
      for (uint32_t i = 0; i < groups; ++i) {
        size_t g = 16 + 12 * size_t(i);
        if (!s.has(g, 12)) break;
        uint32_t start = s.u32(g), end = s.u32(g + 4);
        if (code >= start && code <= end) {
          // The sum is made in 64 bits so that it cannot wrap into a valid id. A group starting at
          // 0x41 with glyph 36 gives 38 for code 0x43.
          uint64_t v = uint64_t(s.u32(g + 8)) + (code - start);
          gid = v < 65536 ? uint32_t(v) : 0;
          break;
        }
      }
      break;
    }
    default: break;
  }
  if (gid == 0 || gid >= 65536) return std::nullopt;
  return uint16_t(gid);
}

// Finds a glyph by its name in a version 2 post table. The string list is read in full before the
// search, so one broken string makes the whole table unusable.
std::optional<uint16_t> TrueType::post_gid(std::string_view name) const {
  auto post = table("post");
  if (!post || post->n < 34 || post->u32(0) != 0x00020000u) return std::nullopt;
  uint32_t n = post->u16(32);
  if (!post->has(34, 2 * size_t(n))) return std::nullopt;
  std::vector<std::string_view> strings;
  // Each string is a length byte followed by that many bytes. They carry no index of their own, so
  // they must be collected in order.
  for (size_t at = 34 + 2 * size_t(n); at < post->n;) {
    size_t len = post->u8(at);
    if (!post->has(at + 1, len)) return std::nullopt;
    std::string_view s(reinterpret_cast<const char*>(post->p + at + 1), len);
    if (!base::utf8_valid(s)) return std::nullopt;
    strings.push_back(s);
    at += 1 + len;
  }
  for (uint32_t g = 0; g < n; ++g) {
    // Indexes below 258 are standard Macintosh names and the rest count into the font's own
    // strings: 260 means strings[2].
    uint16_t idx = post->u16(34 + 2 * size_t(g));
    std::string_view gname;
    if (idx < 258)
      gname = mac_glyph_name(idx);
    else if (size_t(idx - 258) < strings.size())
      gname = strings[idx - 258];
    else
      continue;
    if (gname == name) return uint16_t(g);  // the first glyph bearing the name keeps it
  }
  return std::nullopt;
}

// The order of the lookups decides the result when a font offers several answers. Without a name,
// the search starts at the cmap subtables.
std::optional<uint16_t> TrueType::gid_for(uint32_t code, const std::optional<std::string>& name,
                                          std::optional<char32_t> ch) const {
  if (name) {
    for (std::string_view prefix : {"gid", "glyph", "g"}) {
      bool form = false;
      auto n = numbered(*name, prefix, form);
      if (n) {
        // A glyph number in the name is final: if it lies beyond the glyph count, the answer is
        // none and no other lookup is tried.
        if (*n < glyphs_) return n;
        return std::nullopt;
      }
      if (form) break;  // digits too large for a glyph id: go on with the other lookups
    }
    if (auto g = post_gid(*name)) return g;
  }
  std::optional<char32_t> named = name ? glyph_char(*name) : std::nullopt;
  auto subs = cmap_subtables();
  // Only the first subtable with a given platform and encoding is asked. The pointer refers into
  // subs, which must stay unchanged while it is used.
  auto first = [&](uint16_t pl, uint16_t enc) -> const CmapSubtable* {
    for (const auto& s : subs)
      if (s.platform == pl && s.encoding == enc) return &s;
    return nullptr;
  };
  auto ask = [&](uint16_t pl, uint16_t enc, uint32_t c) -> std::optional<uint16_t> {
    const CmapSubtable* s = first(pl, enc);
    return s ? cmap_lookup(s->bytes, c) : std::nullopt;
  };
  // Symbol subtables commonly hold their codes from 0xF000 upward, so code 0x41 is first looked up
  // as 0xF041 and then as it stands.
  if (auto g = ask(3, 0, code + 0xF000)) return g;
  if (auto g = ask(3, 0, code)) return g;
  if (auto g = ask(1, 0, code)) return g;
  // The character given by the name takes precedence over ch, which is used only when the name
  // gives none.
  if (std::optional<char32_t> c = named ? named : ch) {
    if (auto g = ask(3, 1, uint32_t(*c))) return g;
    if (auto g = ask(0, 3, uint32_t(*c))) return g;
  }
  // Last resort: the code itself is taken as a Unicode value.
  return ask(3, 1, code);
}

// Each call starts a fresh budget, so the limits hold per outer glyph and not per font. After a
// failure, out may still contain segments of components that were already drawn.
bool TrueType::draw(uint16_t gid, const Matrix6& t, int depth, std::vector<Seg>& out) const {
  Budget budget;
  return draw_in(gid, t, depth, out, budget);
}

// The coordinates stay in font units and the matrix carries the scaling. A glyph without contours
// gives an outline with no segments, not a failure.
std::optional<GlyphOutline> TrueType::outline(uint16_t gid) const {
  GlyphOutline o;
  if (!draw(gid, {1, 0, 0, 1, 0, 0}, 0, o.segs)) return std::nullopt;
  float s = 1.0f / float(upem_);
  o.matrix = {s, 0, 0, s, 0, 0};
  return o;
}

bool TrueType::draw_in(uint16_t gid, const Matrix6& t, int depth, std::vector<Seg>& out, Budget& budget) const {
  if (depth > kMaxCompositeDepth || gid >= glyphs_) return false;
  auto loca = table("loca");
  size_t w = long_offsets_ ? 4 : 2;
  // The entry after the glyph's own is read too, so the check must cover gid + 1.
  if (!loca || !loca->has(w * (size_t(gid) + 1), w)) return false;
  // Short offsets are stored halved: a stored 256 means byte 512.
  auto at = [&](size_t i) -> uint64_t { return long_offsets_ ? loca->u32(w * i) : uint64_t(loca->u16(w * i)) * 2; };
  uint64_t start = at(gid), end = at(size_t(gid) + 1);
  // Equal offsets are the normal form of an empty glyph such as a space, which counts as success.
  if (start >= end) return true;
  auto glyf = table("glyf");
  if (!glyf || !glyf->has(start, end - start) || end - start <= 1) return false;
  Bytes g = glyf->sub(start, end - start);
  if (!g.has(0, 2)) return false;
  int contours = g.s16(0);
  if (contours == 0) return true;

  if (contours < 0) {
    // Component records start after the 10-byte glyph header, whose bounding box is not used.
    size_t p = 10;
    for (;;) {
      if (!g.has(p, 4)) return false;
      // Depth alone would not bound the work, since each level may list many components; this
      // count runs across the whole tree.
      if (++budget.components > kMaxComponents) return false;
      uint16_t flags = g.u16(p), child = g.u16(p + 2);
      p += 4;
      float dx = 0, dy = 0;
      if (flags & 0x0001) {
        if (!g.has(p, 4)) return false;
        // Without flag 0x0002 the two arguments are point numbers and not distances; they are
        // skipped and the component stays unshifted.
        if (flags & 0x0002) dx = g.s16(p), dy = g.s16(p + 2);
        p += 4;
      } else {
        if (!g.has(p, 2)) return false;
        if (flags & 0x0002) dx = int8_t(g.u8(p)), dy = int8_t(g.u8(p + 1));
        p += 2;
      }
      // Scales are signed numbers with 14 fraction bits: 0x4000 is 1 and 0x2000 is 0.5.
      auto f2 = [&](size_t o) { return float(g.s16(o)) / 16384.0f; };
      float xs = 1, s01 = 0, s10 = 0, ys = 1;
      if (flags & 0x0008) {
        if (!g.has(p, 2)) return false;
        xs = ys = f2(p);
        p += 2;
      } else if (flags & 0x0040) {
        if (!g.has(p, 4)) return false;
        xs = f2(p), ys = f2(p + 2);
        p += 4;
      } else if (flags & 0x0080) {
        if (!g.has(p, 8)) return false;
        xs = f2(p), s01 = f2(p + 2), s10 = f2(p + 4), ys = f2(p + 6);
        p += 8;
      }
      // Combines the component's own transform, applied first, with the parent's. The offset
      // passes through the parent only: if t scales by 2, a dx of 10 moves the component by 20,
      // whatever xs is.
      Matrix6 c;
      c[0] = xs * t[0] + s01 * t[2];
      c[1] = xs * t[1] + s01 * t[3];
      c[2] = s10 * t[0] + ys * t[2];
      c[3] = s10 * t[1] + ys * t[3];
      c[4] = t[4] + dx * t[0] + dy * t[2];
      c[5] = t[5] + dx * t[1] + dy * t[3];
      if (!draw_in(child, c, depth + 1, out, budget)) return false;
      if (!(flags & 0x0020)) return true;
    }
  }

  size_t nc = size_t(contours);
  // The extra 2 bytes are the instruction length that follows the end indexes.
  if (!g.has(10, 2 * nc + 2)) return false;
  std::vector<uint32_t> ends(nc);
  for (size_t i = 0; i < nc; ++i) {
    ends[i] = g.u16(10 + 2 * i);
    // Because the indexes never decrease, the last one is the largest, so npts covers each index
    // used in the contour loop below.
    if (i && ends[i] < ends[i - 1]) return false;
  }
  uint32_t npts = ends.back() + 1;
  // The sum includes the points of the components read so far. The test comes before the arrays
  // are allocated.
  if (npts > kMaxPoints || (budget.points += npts) > kMaxPoints) return false;
  size_t p = 10 + 2 * nc;
  size_t ilen = g.u16(p);
  p += 2;
  // Instructions are skipped without being run, so the outline is the unhinted one.
  if (!g.has(p, ilen)) return false;
  p += ilen;
  std::vector<uint8_t> flags;
  flags.reserve(npts);
  while (flags.size() < npts) {
    if (!g.has(p, 1)) return false;
    uint8_t f = g.u8(p++);
    flags.push_back(f);
    // Flag 0x08 adds a repeat count: a count of 3 makes four points with this flag. Repeats beyond
    // npts are dropped.
    if (f & 0x08) {
      if (!g.has(p, 1)) return false;
      uint32_t rep = g.u8(p++);
      for (uint32_t r = 0; r < rep && flags.size() < npts; ++r) flags.push_back(f);
    }
  }
  std::vector<float> xs(npts), ys(npts);
  // All x values are stored before all y values, so p has to run through the first axis to reach
  // the second.
  for (int axis = 0; axis < 2; ++axis) {
    // samebit has two meanings. For a one-byte step it is the sign, set for plus; otherwise, set
    // means the coordinate does not change and clear means a 16-bit step follows.
    uint8_t shortbit = axis ? 0x04 : 0x02, samebit = axis ? 0x20 : 0x10;
    int32_t v = 0;
    auto& dst = axis ? ys : xs;
    for (uint32_t i = 0; i < npts; ++i) {
      uint8_t f = flags[i];
      if (f & shortbit) {
        if (!g.has(p, 1)) return false;
        int32_t d = g.u8(p++);
        v += (f & samebit) ? d : -d;
      } else if (!(f & samebit)) {
        if (!g.has(p, 2)) return false;
        v += g.s16(p);
        p += 2;
      }
      dst[i] = float(v);
    }
  }

  // A quadratic curve becomes an exact cubic when each control point lies two thirds of the way
  // from an end to the quadratic one. Ends 0 and 6 with control 3 give 2 and 4.
  const float k = 2.0f / 3.0f;
  uint32_t first = 0;
  for (size_t ci = 0; ci < nc; ++ci) {
    uint32_t last = ends[ci];
    if (last < first) continue;  // equal end indexes: a contour without points
    struct Pt {
      float x, y;
      bool on;
    };
    std::vector<Pt> pts;
    for (uint32_t i = first; i <= last; ++i) {
      P2 m = map_point(t, xs[i], ys[i]);
      pts.push_back({m.x, m.y, (flags[i] & 1) != 0});
    }
    first = last + 1;
    Pt s;
    std::vector<Pt> rest;
    // The drawing must start on the curve. If the first point is off it, the last one is taken,
    // and if both are off, the point midway between them, with all the points still to be drawn.
    if (pts.front().on) {
      s = pts.front();
      rest.assign(pts.begin() + 1, pts.end());
    } else if (pts.back().on) {
      s = pts.back();
      rest.assign(pts.begin(), pts.end() - 1);
    } else {
      s = {(pts.front().x + pts.back().x) * 0.5f, (pts.front().y + pts.back().y) * 0.5f, true};
      rest = pts;
    }
    out.push_back(seg_move(s.x, s.y));
    // Ending the list with the start point, which is on the curve, draws the closing piece and
    // uses up any control point still waiting in q.
    rest.push_back(s);
    float cx = s.x, cy = s.y;
    std::optional<Pt> q;
    for (const Pt& pt : rest) {
      if (pt.on) {
        if (!q) {
          out.push_back(seg_line(pt.x, pt.y));
        } else {
          out.push_back(seg_curve(cx + (q->x - cx) * k, cy + (q->y - cy) * k, pt.x + (q->x - pt.x) * k,
                                  pt.y + (q->y - pt.y) * k, pt.x, pt.y));
          q.reset();
        }
        cx = pt.x, cy = pt.y;
      } else if (!q) {
        q = pt;
      } else {
        // Two control points in a row imply a curve point midway between them: (0, 10) and (10,
        // 10) give (5, 10). The second then waits as the control of the next curve.
        float mx = (q->x + pt.x) * 0.5f, my = (q->y + pt.y) * 0.5f;
        out.push_back(
            seg_curve(cx + (q->x - cx) * k, cy + (q->y - cy) * k, mx + (q->x - mx) * k, my + (q->y - my) * k, mx, my));
        cx = mx, cy = my;
        q = pt;
      }
    }
    out.push_back(seg_close());
  }
  return true;
}

}  // namespace score_reader::pdf::fonts
