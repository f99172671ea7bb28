/*
 * Reads contour counts, boxes and advances straight from a TrueType file's tables, without
 * decoding any outline. The bytes are first split into a map from tag to table, and a Reader is
 * laid over the tables it needs. Both public measuring functions end in Reader::measure: one walks
 * the glyph ids in order, the other first builds a map from codes to glyph ids out of "cmap". A
 * table record that runs past the data fails the whole font, while a glyph that cannot be read
 * loses only its own measure.
 */
#include "score_reader/src/pdf/fonts/glyph_measures.hpp"

#include <algorithm>

#include "score_reader/src/pdf/fonts/outline.hpp"

namespace score_reader::pdf::fonts {

namespace {

using Tables = std::map<std::string, std::vector<uint8_t>>;

Bytes view(const std::vector<uint8_t>& v) { return Bytes{v.data(), v.size()}; }

// Borrows the table bytes without copying them, so the map given to reader() must outlive it.
struct Reader {
  Bytes loca, hmtx, glyf;
  uint32_t metrics = 0;
  uint32_t upem = 0;
  bool long_offsets = false;

  std::size_t loca_entries() const { return long_offsets ? loca.n / 4 : loca.n / 2; }

  std::optional<uint32_t> offset(uint32_t i) const {
    if (long_offsets) {
      if (!loca.has(size_t(i) * 4, 4)) return std::nullopt;
      return loca.u32(size_t(i) * 4);
    }
    if (!loca.has(size_t(i) * 2, 2)) return std::nullopt;
    // Short offsets are stored halved: a stored 300 means byte 600 of "glyf".
    return uint32_t(loca.u16(size_t(i) * 2)) * 2;
  }

  int64_t scaled(int64_t v) const {
    // A zero upem leaves values unscaled instead of dividing by zero. With upem 2048, -301 gives
    // -301000 / 2048 = -146.97, which becomes -146.
    if (upem == 0 || upem == 1000) return v;
    return v * 1000 / int64_t(upem);  // truncates toward zero
  }

  std::optional<GlyphMeasure> measure(uint32_t g) const {
    if (metrics == 0) return std::nullopt;
    auto start = offset(g), end = offset(g + 1);
    if (!start || !end) return std::nullopt;
    // Glyphs past the last full record share its advance: with metrics 3, glyph 7 reads record 2,
    // at byte 8.
    const size_t m = std::min<uint32_t>(g, metrics - 1);
    if (!hmtx.has(m * 4, 2)) return std::nullopt;
    const int64_t advance = scaled(hmtx.u16(m * 4));
    if (advance >= 65536) return std::nullopt;
    GlyphMeasure out;
    out.advance = uint16_t(advance);
    // An empty range is a glyph without an outline, such as a space; it keeps its advance, with
    // zero contours and a zero box.
    if (*start >= *end) return out;
    if (!glyf.has(*start, 10)) return std::nullopt;
    out.contours = glyf.s16(*start);
    auto box = [&](size_t at) {
      const int64_t v = scaled(glyf.s16(*start + at));
      // A coordinate that does not fit 16 bits becomes 0 and the glyph is kept, whereas an advance
      // that does not fit drops the glyph.
      return v < -32768 || v > 32767 ? int16_t(0) : int16_t(v);
    };
    out.x_min = box(2);
    out.y_min = box(4);
    out.x_max = box(6);
    out.y_max = box(8);
    return out;
  }
};

std::optional<Reader> reader(const Tables& t) {
  auto get = [&](const char* tag) -> const std::vector<uint8_t>* {
    auto it = t.find(tag);
    return it == t.end() ? nullptr : &it->second;
  };
  const auto *head = get("head"), *hhea = get("hhea"), *hmtx = get("hmtx"), *loca = get("loca"), *glyf = get("glyf");
  // The sizes cover the furthest fields read below, bytes 50-51 of "head" and 34-35 of "hhea"; the
  // other tables are checked at each read.
  if (!head || head->size() < 52 || !hhea || hhea->size() < 36 || !hmtx || !loca || !glyf) return std::nullopt;
  Reader r;
  r.upem = view(*head).u16(18);
  r.long_offsets = view(*head).s16(50) != 0;
  r.metrics = view(*hhea).u16(34);
  r.loca = view(*loca);
  r.hmtx = view(*hmtx);
  r.glyf = view(*glyf);
  return r;
}

}  // namespace

std::optional<Tables> truetype_tables(const std::vector<uint8_t>& bytes) {
  Bytes b = view(bytes);
  if (b.n < 6) return std::nullopt;
  const uint32_t count = b.u16(4);
  Tables out;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t r = 12 + 16 * size_t(i);
    if (!b.has(r, 16)) return std::nullopt;
    const uint32_t off = b.u32(r + 8), len = b.u32(r + 12);
    if (!b.has(off, len)) return std::nullopt;
    std::string tag(reinterpret_cast<const char*>(bytes.data() + r), 4);
    // The bytes are copied, and for a repeated tag the first table stays.
    out.emplace(tag, std::vector<uint8_t>(bytes.begin() + off, bytes.begin() + off + len));
  }
  return out;
}

std::optional<std::vector<std::optional<GlyphMeasure>>> glyph_measures(const std::vector<uint8_t>& bytes) {
  auto tables = truetype_tables(bytes);
  if (!tables) return std::nullopt;
  auto r = reader(*tables);
  if (!r) return std::nullopt;
  std::vector<std::optional<GlyphMeasure>> out;
  // The "loca" entries are one more than the glyphs: the last one ends the last glyph.
  const size_t entries = r->loca_entries();
  // The test for zero entries keeps the unsigned subtraction from wrapping round.
  const size_t n = std::min<size_t>(entries == 0 ? 0 : entries - 1, 65535);
  // An unreadable glyph still takes a slot, so that the index stays equal to the glyph id.
  for (size_t g = 0; g < n; ++g) out.push_back(r->measure(uint32_t(g)));
  return out;
}

std::optional<std::map<uint8_t, GlyphMeasure>> code_measures(const std::vector<uint8_t>& bytes) {
  auto tables = truetype_tables(bytes);
  if (!tables) return std::nullopt;
  auto r = reader(*tables);
  if (!r) return std::nullopt;
  auto cmap_it = tables->find("cmap");
  if (cmap_it == tables->end() || cmap_it->second.size() < 4) return std::nullopt;
  const Bytes cmap = view(cmap_it->second);
  const uint32_t records = cmap.u16(2);
  std::map<uint8_t, uint16_t> glyph_of;
  bool decided = false;
  for (uint32_t i = 0; i < records && !decided; ++i) {
    const size_t rec = 4 + 8 * size_t(i);
    if (!cmap.has(rec, 8)) return std::nullopt;
    const uint32_t off = cmap.u32(rec + 4);
    if (!cmap.has(off, 2)) return std::nullopt;
    const Bytes sub = cmap.sub(off, cmap.n - off);
    const uint16_t format = sub.u16(0);
    if (format == 0) {
      decided = true;
      for (uint32_t c = 0; c < 256; ++c)
        if (sub.has(6 + c, 1) && sub.u8(6 + c) != 0) glyph_of[uint8_t(c)] = sub.u8(6 + c);
    } else if (format == 4) {
      decided = true;
      if (!sub.has(0, 8)) return std::nullopt;
      const uint32_t segs = sub.u16(6) / 2;
      // Four arrays of 16-bit values follow each other, with a padding word after the end codes.
      // For 3 segments they start at 14, 22, 28 and 34.
      const size_t ends = 14, starts = ends + 2 * size_t(segs) + 2, deltas = starts + 2 * size_t(segs),
                   ranges = deltas + 2 * size_t(segs);
      if (!sub.has(ranges, 2 * size_t(segs))) return std::nullopt;
      for (uint32_t s = 0; s < segs; ++s) {
        const uint32_t end = sub.u16(ends + 2 * s), start = sub.u16(starts + 2 * s);
        const uint16_t delta = sub.u16(deltas + 2 * s), range = sub.u16(ranges + 2 * s);
        for (uint32_t ch = std::max<uint32_t>(start, 0xF000); ch <= std::min<uint32_t>(end, 0xF0FF); ++ch) {
          uint32_t gid;
          if (range == 0) {
            // The sum wraps at 65536: character 0xF041 with delta 0x0FE3 gives 0x10024, so glyph
            // 0x24.
            gid = (ch + delta) & 0xFFFF;
          } else {
            // The range counts bytes from its own slot in the ranges array. With ranges at 34,
            // segment 1, range 4 and the third character, the id is at 34 + 2 + 4 + 4 = 44.
            const size_t at = ranges + 2 * size_t(s) + range + 2 * size_t(ch - start);
            if (!sub.has(at, 2)) return std::nullopt;
            gid = sub.u16(at);
            // Zero means no glyph and must be tested before the delta is added, which would turn
            // it into a real id.
            if (gid == 0) continue;
            gid = (gid + delta) & 0xFFFF;
          }
          if (gid == 0) continue;
          // Where segments overlap, the first one to map a code keeps it.
          glyph_of.emplace(uint8_t(ch & 0xFF), uint16_t(gid));
        }
      }
    } else if (format == 6) {
      decided = true;
      if (!sub.has(0, 10)) return std::nullopt;
      const uint32_t first = sub.u16(6), count = sub.u16(8);
      for (uint32_t k = 0; k < count; ++k) {
        if (!sub.has(10 + 2 * size_t(k), 2)) return std::nullopt;
        const uint32_t code = first + k;
        const uint16_t gid = sub.u16(10 + 2 * size_t(k));
        if (code <= 255 && gid != 0) glyph_of[uint8_t(code)] = gid;
      }
    }
  }
  if (!decided) return std::nullopt;
  std::map<uint8_t, GlyphMeasure> out;
  // Codes whose glyph cannot be measured are left out of the result.
  for (const auto& [code, gid] : glyph_of)
    if (auto m = r->measure(gid)) out[code] = *m;
  return out;
}

}  // namespace score_reader::pdf::fonts
