/*
 * Reads Compact Font Format data, bare or inside an OpenType wrapper, and turns it into glyph
 * indices, outlines and names. Cff::parse walks the tables once, keeping its own copy of the font
 * data and byte ranges into that copy, which the later lookups and outlines rely on. A lookup
 * leads from a code, name or CID to a glyph index, and outline() runs that glyph's charstring in a
 * CffRun, a stack machine that draws by relative moves. Cff::names is a separate path: it reads
 * the caller's bytes directly and builds no Cff.
 */
#include "score_reader/src/pdf/fonts/cff.hpp"

#include <cmath>
#include <map>
#include <cstdlib>
#include <string>

#include "base/src/utf8.hpp"
#include "score_reader/src/pdf/fonts/encodings.hpp"

namespace score_reader::pdf::fonts {

namespace {

// Deepest subroutine nesting. The glyph's own charstring runs at depth 0, so ten nested calls are
// accepted and an eleventh fails the glyph.
constexpr int kMaxDepth = 10;
// Numbers and operators one glyph may execute, subroutines included. The depth limit alone does
// not bound the work: ten calls at each of ten levels would already make 10^10 runs.
constexpr uint32_t kTokenBudget = 20000;
// Checked before each token is read, so 48 operands may stand on the stack, and a 49th fails the
// glyph at the next token.
constexpr size_t kMaxStack = 48;

// The standard strings beyond the Standard Encoding's own names (SIDs 150 to 228).
constexpr std::string_view kStandardTail =
    "onesuperior logicalnot mu trademark Eth onehalf plusminus Thorn onequarter divide brokenbar degree thorn "
    "threequarters twosuperior registered minus eth multiply threesuperior copyright Aacute Acircumflex "
    "Adieresis Agrave Aring Atilde Ccedilla Eacute Ecircumflex Edieresis Egrave Iacute Icircumflex Idieresis "
    "Igrave Ntilde Oacute Ocircumflex Odieresis Ograve Otilde Scaron Uacute Ucircumflex Udieresis Ugrave Yacute "
    "Ydieresis Zcaron aacute acircumflex adieresis agrave aring atilde ccedilla eacute ecircumflex edieresis "
    "egrave iacute icircumflex idieresis igrave ntilde oacute ocircumflex odieresis ograve otilde scaron uacute "
    "ucircumflex udieresis ugrave yacute ydieresis zcaron";

// SIDs 1 to 149 are the Standard Encoding's names in code order; the tail follows.
const std::vector<std::string_view>& standard_strings() {
  static const std::vector<std::string_view> table = [] {
    // A name's position in the table is its SID, so the order of the pushes matters: .notdef takes
    // 0, and codes without a name are skipped so that they use up no SID.
    std::vector<std::string_view> t{".notdef"};
    for (int c = 0; c < 256; ++c)
      if (auto n = base_glyph_name(BaseEncoding::Standard, uint8_t(c)); !n.empty()) t.push_back(n);
    for (std::string_view w : split_words(kStandardTail)) t.push_back(w);
    return t;
  }();
  return table;
}

// Reads an INDEX at pos and returns its items as absolute ranges in b, with every range checked to
// lie inside b. On success pos moves just past the INDEX, which is how callers step from one to
// the next; on failure it is left alone.
std::optional<std::vector<Range>> read_index(Bytes b, size_t& pos) {
  if (!b.has(pos, 2)) return std::nullopt;
  uint32_t count = b.u16(pos);
  // An empty INDEX is its two-byte count alone, with no offset size and no offsets after it.
  if (count == 0) {
    pos += 2;
    return std::vector<Range>{};
  }
  if (!b.has(pos + 2, 1)) return std::nullopt;
  uint32_t os = b.u8(pos + 2);
  if (os < 1 || os > 4) return std::nullopt;
  size_t offs = pos + 3;
  if (!b.has(offs, size_t(count + 1) * os)) return std::nullopt;
  auto off = [&](uint32_t i) {
    uint32_t v = 0;
    for (uint32_t k = 0; k < os; ++k) v = v << 8 | b.u8(offs + size_t(i) * os + k);
    return v;
  };
  // Offsets count from 1, so the base is the byte before the data. With pos 4, a count of 2 and
  // one-byte offsets, the offsets fill bytes 7 to 9, the base is 9, and offset 1 means byte 10.
  size_t base = offs + size_t(count + 1) * os - 1;
  std::vector<Range> out;
  out.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t s = base + uint64_t(off(i)), e = base + uint64_t(off(i + 1));
    // The sums are 64-bit, so a large four-byte offset cannot wrap past the check. The last test
    // refuses offset 0, which would point into the offset array.
    if (e < s || e > b.n || s < base + 1) return std::nullopt;
    out.push_back({uint32_t(s), uint32_t(e)});
  }
  uint64_t end = base + uint64_t(off(count));
  if (end > b.n) return std::nullopt;
  pos = size_t(end);
  return out;
}

using Dict = std::vector<std::pair<uint32_t, std::vector<float>>>;

// Unpacks a real stored as one character per half byte, high half first, and leaves p after the
// byte holding the end mark. The bytes 0A 5C 3F spell "0.5E-3" and give 0.0005.
float real_operand(Bytes b, size_t& p) {
  std::string s;
  for (bool done = false; !done && p < b.n;) {
    uint8_t byte = b.u8(p++);
    for (int half = 0; half < 2 && !done; ++half) {
      uint8_t n = half ? byte & 0xF : byte >> 4;
      if (n <= 9)
        s += char('0' + n);
      else if (n == 0xA)
        s += '.';
      else if (n == 0xB)
        s += 'E';
      else if (n == 0xC)
        s += "E-";
      else if (n == 0xE)
        s += '-';
      else if (n == 0xF)
        done = true;
    }
  }
  char* end = nullptr;
  float v = std::strtof(s.c_str(), &end);
  // Text that strtof does not consume whole counts as 0, so one bad number does not stop the rest
  // of the dictionary from being read.
  return end && *end == 0 && !s.empty() ? v : 0.0f;
}

// Operands come before their operator, so numbers pile up in ops until an operator takes them all.
// An operand cut off by the end of the data stops the reading, and the entries completed before it
// are kept.
Dict read_dict(Bytes b) {
  Dict d;
  std::vector<float> ops;
  size_t p = 0;
  while (p < b.n) {
    uint8_t b0 = b.u8(p++);
    if (b0 <= 21) {
      uint32_t op = b0;
      if (b0 == 12) {
        if (p >= b.n) break;
        // Two-byte operators get keys from 1200 up, clear of the one-byte operators 0 to 21: the
        // bytes 12 7 become 1207.
        op = 1200 + b.u8(p++);
      }
      d.push_back({op, std::move(ops)});
      // A moved-from vector has an unspecified content, so it is cleared before it collects the
      // next operator's operands.
      ops.clear();
    } else if (b0 == 28) {
      if (!b.has(p, 2)) break;
      ops.push_back(float(b.s16(p)));
      p += 2;
    } else if (b0 == 29) {
      if (!b.has(p, 4)) break;
      ops.push_back(float(int32_t(b.u32(p))));
      p += 4;
    } else if (b0 == 30) {
      ops.push_back(real_operand(b, p));
    } else if (b0 >= 32 && b0 <= 246) {
      // One byte covers -107 (32) to 107 (246). The two-byte forms below continue from there: 247
      // 0 is 108, 250 255 is 1131, 251 0 is -108 and 254 255 is -1131.
      ops.push_back(float(int(b0) - 139));
    } else if (b0 >= 247 && b0 <= 250) {
      if (p >= b.n) break;
      ops.push_back(float((b0 - 247) * 256 + b.u8(p++) + 108));
    } else if (b0 >= 251 && b0 <= 254) {
      if (p >= b.n) break;
      ops.push_back(float(-(b0 - 251) * 256 - b.u8(p++) - 108));
    }
    // 22–27, 31 and 255 are skipped
  }
  return d;
}

// When an operator is repeated, its first entry wins. The pointer is good only as long as the
// dictionary is neither changed nor destroyed.
const std::vector<float>* lookup(const Dict& d, uint32_t op) {
  for (const auto& [o, v] : d)
    if (o == op) return &v;
  return nullptr;
}

std::optional<uint32_t> offset_of(const Dict& d, uint32_t op) {
  const auto* v = lookup(d, op);
  if (!v || v->empty() || v->back() < 0) return std::nullopt;
  // 4294967040 is the largest float below 2^32. Clamping to it keeps the conversion defined even
  // for an infinite operand, and the callers' bounds checks then deal with an offset that is too
  // large.
  return uint32_t(std::min(v->back(), 4294967040.0f));
}

// Finds the local subroutines through the Private entry, whose operands are a size and then an
// offset. A font without them, or with an entry that does not fit, gets an empty list rather than
// an error, so only glyphs that call a local subroutine fail later.
std::vector<Range> private_subrs(Bytes b, const Dict& top) {
  const auto* pv = lookup(top, 18);
  if (!pv || pv->size() < 2) return {};
  // A size or offset beyond the file (or not a number at all) is refused before it is turned
  // into an integer: a hostile font may store any real there.
  const double n = double(b.n);
  if (!((*pv)[0] >= 0 && (*pv)[0] <= n && (*pv)[1] >= 0 && (*pv)[1] <= n)) return {};
  uint64_t size = uint64_t((*pv)[0]), off = uint64_t((*pv)[1]);
  if (off > b.n || size > b.n - off) return {};
  Dict priv = read_dict(b.sub(size_t(off), size_t(size)));
  auto subrs = offset_of(priv, 19);
  if (!subrs) return {};
  // The subroutine offset counts from the start of the private dictionary, not of the font. The
  // INDEX is still read from the whole of b, so its ranges are absolute, as CffRun expects.
  size_t pos = size_t(off) + *subrs;
  if (pos > b.n) return {};
  auto idx = read_index(b, pos);
  return idx ? *idx : std::vector<Range>{};
}

// Charstrings store subroutine numbers less this bias, so that small fonts can use short operands.
// With 3 subroutines the bias is 107: operand -107 calls the first and -105 the last.
int bias(size_t n) { return n < 1240 ? 107 : n < 33900 ? 1131 : 32768; }

}  // namespace

std::optional<std::string_view> Cff::sid_name(uint16_t sid) const {
  if (sid < standard_strings().size()) return standard_strings()[sid];
  // SIDs 229 to 390 are standard strings that the table above does not hold, so they have no name
  // here. The font's own strings start at 391.
  if (sid < 391) return std::nullopt;
  size_t i = sid - 391u;
  if (i >= strings_.size()) return std::nullopt;
  // The view points into data_, so it must not outlive this Cff.
  return std::string_view(reinterpret_cast<const char*>(data_.data()) + strings_[i].first,
                          strings_[i].second - strings_[i].first);
}

std::optional<Cff> Cff::parse(const std::vector<uint8_t>& bytes) {
  Bytes in{bytes.data(), bytes.size()};
  Cff f;
  // In an OpenType wrapper the table directory starts at byte 12 with 16 bytes per entry: tag,
  // checksum, offset, length. Offsets inside CFF data count from the start of its table, so only
  // that table is copied into data_.
  if (in.n >= 4 && in.u32(0) == 0x4F54544Fu) {  // "OTTO"
    if (in.n < 6) return std::nullopt;
    uint32_t count = std::min<uint32_t>(in.u16(4), 256);
    std::optional<std::pair<uint32_t, uint32_t>> cff;
    for (uint32_t i = 0; i < count && in.has(12 + 16 * size_t(i), 16); ++i) {
      size_t r = 12 + 16 * size_t(i);
      uint32_t off = in.u32(r + 8), len = in.u32(r + 12);
      if (in.u32(r) == 0x43464620u && in.has(off, len)) {
        cff = {off, len};
        break;
      }
    }
    if (!cff || cff->second == 0) return std::nullopt;
    f.data_.assign(bytes.begin() + cff->first, bytes.begin() + cff->first + cff->second);
  } else {
    f.data_ = bytes;
  }
  // The view is taken after data_ is filled, and data_ must not change from here on: every stored
  // range is a position in it.
  Bytes b{f.data_.data(), f.data_.size()};
  if (b.n < 3) return std::nullopt;
  // The third header byte is the header's length, which is where the first INDEX begins. The four
  // INDEXes follow one another with no pointers between them, so they must be read in this order
  // even though the names go unused.
  size_t pos = b.u8(2);
  auto names = read_index(b, pos);
  if (!names) return std::nullopt;
  auto tops = read_index(b, pos);
  if (!tops) return std::nullopt;
  auto strings = read_index(b, pos);
  if (!strings) return std::nullopt;
  auto gsubrs = read_index(b, pos);
  if (!gsubrs || tops->empty()) return std::nullopt;
  f.strings_ = std::move(*strings);
  f.gsubrs_ = std::move(*gsubrs);
  Range t0 = (*tops)[0];
  Dict top = read_dict(b.sub(t0.first, t0.second - t0.first));

  auto cs = offset_of(top, 17);
  if (!cs) return std::nullopt;
  size_t csp = *cs;
  auto charstrings = read_index(b, csp);
  if (!charstrings) return std::nullopt;
  f.charstrings_ = std::move(*charstrings);
  const size_t glyphs = f.charstrings_.size();
  // The mere presence of this entry marks a CID-keyed font, whatever its operands. In such a font
  // charset_ holds CIDs instead of SIDs.
  f.cid_keyed_ = lookup(top, 1230) != nullptr;
  if (const auto* m = lookup(top, 1207); m && m->size() == 6)
    for (int i = 0; i < 6; ++i) f.matrix_[i] = (*m)[i];

  if (!f.cid_keyed_) {
    // A font that is not CID-keyed has a single subroutine list at position 0, the one outline()
    // takes by default.
    f.lsubrs_.push_back(private_subrs(b, top));
  } else {
    auto fda = offset_of(top, 1236);
    auto fds = offset_of(top, 1237);
    if (!fda || !fds) return std::nullopt;
    size_t p = *fda;
    auto fdarray = read_index(b, p);
    if (!fdarray) return std::nullopt;
    // One list is pushed per font dictionary, empty ones too, so that positions in lsubrs_ match
    // the numbers in fd_select_.
    for (Range r : *fdarray) f.lsubrs_.push_back(private_subrs(b, read_dict(b.sub(r.first, r.second - r.first))));
    size_t s = *fds;
    if (!b.has(s, 1)) return std::nullopt;
    uint8_t format = b.u8(s);
    if (format == 0) {
      if (!b.has(s + 1, glyphs)) return std::nullopt;
      f.fd_select_.assign(b.p + s + 1, b.p + s + 1 + glyphs);
    } else if (format == 3) {
      if (!b.has(s + 1, 2)) return std::nullopt;
      uint32_t n = b.u16(s + 1);
      // The two extra bytes are the closing glyph number after the last range, which the loop
      // reads as that range's end.
      if (!b.has(s + 3, 3 * size_t(n) + 2)) return std::nullopt;
      f.fd_select_.assign(glyphs, 0);
      for (uint32_t i = 0; i < n; ++i) {
        size_t r = s + 3 + 3 * size_t(i);
        uint32_t first = b.u16(r), next = b.u16(r + 3);
        // A range runs up to the next one's first glyph. Ranges starting at 0 (dictionary 1) and 5
        // (dictionary 0) with a closing 9 give glyphs 0 to 4 dictionary 1 and glyphs 5 to 8
        // dictionary 0.
        for (uint32_t g = first; g < next && g < glyphs; ++g) f.fd_select_[g] = b.u8(r + 2);
      }
    } else {
      return std::nullopt;
    }
  }

  // charset
  uint32_t cso = offset_of(top, 15).value_or(0);
  // Charset offsets 0 to 2 name predefined sets instead of places in the file. For 0 each glyph's
  // SID is its own index; for 1 and 2 the zeros stay, so no name but .notdef finds a glyph.
  f.charset_.assign(glyphs, 0);
  if (cso == 0) {
    for (size_t g = 0; g < glyphs; ++g) f.charset_[g] = uint16_t(g);
  } else if (cso > 2) {
    if (!b.has(cso, 1)) return std::nullopt;
    uint8_t format = b.u8(cso);
    size_t p = size_t(cso) + 1;
    // Glyph 0 is .notdef and has no entry in the table, so filling starts at glyph 1.
    size_t g = 1;
    if (format == 0) {
      for (; g < glyphs; ++g, p += 2) {
        if (!b.has(p, 2)) return std::nullopt;
        f.charset_[g] = b.u16(p);
      }
    } else if (format == 1 || format == 2) {
      size_t w = format == 1 ? 3 : 4;
      while (g < glyphs) {
        if (!b.has(p, w)) return std::nullopt;
        uint32_t first = b.u16(p), left = format == 1 ? b.u8(p + 2) : b.u16(p + 2);
        p += w;
        // A range names its first SID and how many follow it: first 34 with 2 left gives three
        // glyphs 34, 35 and 36. A last range longer than the font is cut at the glyph count.
        for (uint32_t k = 0; k <= left && g < glyphs; ++k, ++g) f.charset_[g] = uint16_t(first + k);
      }
    } else {
      return std::nullopt;
    }
  }

  // encoding
  if (!f.cid_keyed_) {
    uint32_t eo = offset_of(top, 16).value_or(0);
    // A truncated encoding is not an error: the entries that fit are kept. With offset 0 encoding_
    // stays empty, and gid_for goes by the Standard Encoding's names.
    if (eo > 1 && b.has(eo, 2)) {
      uint8_t format = b.u8(eo);
      uint32_t n = b.u8(eo + 1);
      size_t p = size_t(eo) + 2;
      if ((format & 0x7F) == 0) {
        for (uint32_t i = 0; i < n && b.has(p + i, 1); ++i) f.encoding_[b.u8(p + i)] = uint16_t(i + 1);
        p += n;
      } else if ((format & 0x7F) == 1) {
        uint32_t g = 1;
        for (uint32_t i = 0; i < n && b.has(p + 2 * size_t(i), 2); ++i) {
          uint32_t first = b.u8(p + 2 * size_t(i)), left = b.u8(p + 2 * size_t(i) + 1);
          // Glyph numbers run on across ranges. The ranges 65 with 2 left and 97 with 0 left map
          // codes 65, 66, 67 and 97 to glyphs 1, 2, 3 and 4.
          for (uint32_t k = 0; k <= left && first + k < 256; ++k) f.encoding_[uint8_t(first + k)] = uint16_t(g++);
        }
        p += 2 * size_t(n);
      } else {
        p += 2 * size_t(n);
      }
      // The high bit announces extra codes, each given as a code and a SID. The SID is looked up
      // in charset_, which is why the charset has to be filled before the encoding is read.
      if ((format & 0x80) && b.has(p, 1)) {
        uint32_t sups = b.u8(p);
        for (uint32_t i = 0; i < sups && b.has(p + 1 + 3 * size_t(i), 3); ++i) {
          size_t e = p + 1 + 3 * size_t(i);
          uint16_t sid = b.u16(e + 1);
          for (size_t g = 0; g < glyphs; ++g)
            if (f.charset_[g] == sid) {
              f.encoding_[b.u8(e)] = uint16_t(g);
              break;
            }
        }
      }
    }
  }
  return f;
}

// A given name decides alone: the code is not tried when the name finds no glyph. Without a name,
// the font's own encoding comes first and the Standard Encoding second, where code 65 is "A", SID
// 34, and then whichever glyph carries that SID.
std::optional<uint16_t> Cff::gid_for(uint32_t code, const std::optional<std::string_view>& name) const {
  if (cid_keyed_) return std::nullopt;
  auto by_sid = [&](uint32_t sid) -> std::optional<uint16_t> {
    for (size_t g = 0; g < charset_.size(); ++g)
      if (charset_[g] == sid) return uint16_t(g);
    return std::nullopt;
  };
  if (name) {
    const auto& std_strings = standard_strings();
    for (size_t s = 0; s < std_strings.size(); ++s)
      if (std_strings[s] == *name) return by_sid(uint32_t(s));
    // SIDs are 16 bits wide, so strings past SID 65535 cannot be named by any charset entry.
    for (size_t i = 0; i < strings_.size() && 391 + i <= 65535; ++i)
      if (std::string_view(reinterpret_cast<const char*>(data_.data()) + strings_[i].first,
                           strings_[i].second - strings_[i].first) == *name)
        return by_sid(uint32_t(391 + i));
    return std::nullopt;
  }
  if (code > 255) return std::nullopt;
  if (auto it = encoding_.find(uint8_t(code)); it != encoding_.end()) return it->second;
  std::string_view sname = base_glyph_name(BaseEncoding::Standard, uint8_t(code));
  if (sname.empty()) return std::nullopt;
  const auto& std_strings = standard_strings();
  for (size_t s = 1; s < std_strings.size(); ++s)
    if (std_strings[s] == sname) return by_sid(uint32_t(s));
  return std::nullopt;
}

std::optional<uint16_t> Cff::gid_for_cid(uint32_t cid) const {
  if (cid_keyed_) {
    if (cid == 0) return 0;
    if (cid >= 65536) return std::nullopt;
    for (size_t g = 0; g < charset_.size(); ++g)
      if (charset_[g] == cid) return uint16_t(g);
    return std::nullopt;
  }
  // A font that is not CID-keyed has no CIDs of its own, so the number is taken as the glyph
  // index.
  if (cid < 65536 && cid < charstrings_.size()) return uint16_t(cid);
  return std::nullopt;
}

// Runs one glyph's charstring. The operand stack, stem count, token count and pen are shared by
// all nested subroutine calls, so each glyph needs a fresh run. It holds references to the font
// and its subroutine list and must not outlive them.
struct CffRun : RelativePen {
  const Cff& f;
  const std::vector<Range>& local;
  std::vector<float> st;
  uint32_t stems = 0, tokens = 0;
  bool width_done = false;

  // Done means a subroutine returned or its bytes ran out, and the caller goes on. End and Fail
  // unwind through every caller.
  enum Status { Done = 0, End = 1, Fail = 2 };

  // The first operator that clears the stack may carry the glyph's width as an extra bottom
  // operand, which is dropped here. Later calls remove nothing. The caller's n still counts the
  // width afterwards, so the operators below go by st.size() or the first elements.
  void take_width(bool extra) {
    if (!width_done && extra && !st.empty()) st.erase(st.begin());
    width_done = true;
  }
  void move(float dx, float dy) {
    if (open) segs.push_back(seg_close());
    x += dx, y += dy;
    segs.push_back(seg_move(x, y));
    open = true;
  }
  // The caller must have checked that r lies inside data_, as outline() and the subroutine call
  // below do.
  Status exec(Range r, int depth) {
    if (depth > kMaxDepth) return Fail;
    const uint8_t* p = f.data_.data() + r.first;
    const uint8_t* end = f.data_.data() + r.second;
    while (p < end) {
      if (st.size() > kMaxStack || ++tokens > kTokenBudget) return Fail;
      uint8_t b0 = *p++;
      if (b0 >= 32 || b0 == 28) {
        if (b0 <= 246 && b0 != 28) {
          st.push_back(float(int(b0) - 139));
        } else if (b0 <= 250 && b0 >= 247) {
          if (p >= end) return Fail;
          st.push_back(float((b0 - 247) * 256 + *p++ + 108));
        } else if (b0 >= 251 && b0 <= 254) {
          if (p >= end) return Fail;
          st.push_back(float(-(b0 - 251) * 256 - *p++ - 108));
        } else if (b0 == 28) {
          if (end - p < 2) return Fail;
          st.push_back(float(int16_t(p[0] << 8 | p[1])));
          p += 2;
        } else {
          if (end - p < 4) return Fail;
          int32_t v = int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
          // The five-byte form is a 16.16 fixed-point number: 00 01 80 00 is 98304, which gives
          // 1.5.
          st.push_back(float(v) / 65536.0f);
          p += 4;
        }
        continue;
      }
      size_t n = st.size();
      switch (b0) {
        case 1:
        case 3:
        case 18:
        case 23:  // stems
          take_width(n % 2 == 1);
          stems += uint32_t(st.size() / 2);
          st.clear();
          break;
        case 19:
        case 20: {  // hintmask, cntrmask
          take_width(n % 2 == 1);
          // Operands left before a mask are stem hints written without their own operator. They
          // must be counted first, as the mask has one bit per stem: 10 stems take 2 bytes, and a
          // wrong count would run mask bytes as operators.
          stems += uint32_t(st.size() / 2);
          st.clear();
          size_t skip = (size_t(stems) + 7) / 8;
          if (size_t(end - p) < skip) return Fail;
          p += skip;
          break;
        }
        case 21:
          take_width(n > 2);
          if (st.size() < 2) return Fail;
          move(st[0], st[1]);
          st.clear();
          break;
        case 22:
        case 4:
          take_width(n > 1);
          if (st.empty()) return Fail;
          if (b0 == 22)
            move(st[0], 0);
          else
            move(0, st[0]);
          st.clear();
          break;
        case 5:
          for (size_t i = 0; i + 1 < n; i += 2) line(st[i], st[i + 1]);
          st.clear();
          break;
        case 6:
        case 7: {
          bool h = b0 == 6;
          // Lines alternate between the axes: 10 20 30 under operator 6 goes 10 across, 20 up and
          // 30 across.
          for (size_t i = 0; i < n; ++i, h = !h) h ? line(st[i], 0) : line(0, st[i]);
          st.clear();
          break;
        }
        case 8:
          for (size_t i = 0; i + 5 < n; i += 6) curve(st[i], st[i + 1], st[i + 2], st[i + 3], st[i + 4], st[i + 5]);
          st.clear();
          break;
        case 24: {  // rcurveline
          if (n < 8) return Fail;
          size_t i = 0;
          // The last two operands are kept for the line: with 14, curves start at 0 and 6 and the
          // line takes 12 and 13. The check for 8 above also keeps n - 2 from wrapping.
          for (; i + 6 <= n - 2; i += 6) curve(st[i], st[i + 1], st[i + 2], st[i + 3], st[i + 4], st[i + 5]);
          line(st[i], st[i + 1]);
          st.clear();
          break;
        }
        case 25: {  // rlinecurve
          if (n < 8) return Fail;
          size_t i = 0;
          for (; i + 2 <= n - 6; i += 2) line(st[i], st[i + 1]);
          curve(st[i], st[i + 1], st[i + 2], st[i + 3], st[i + 4], st[i + 5]);
          st.clear();
          break;
        }
        case 26:
        case 27: {  // vvcurveto, hhcurveto
          size_t i = 0;
          float lead = 0;
          // One operand beyond a multiple of four is the first curve's starting offset on the
          // other axis; later curves start straight along their own.
          if (n % 4 == 1) lead = st[i++];
          for (; i + 3 < n; i += 4) {
            if (b0 == 26)
              curve(lead, st[i], st[i + 1], st[i + 2], 0, st[i + 3]);
            else
              curve(st[i], lead, st[i + 1], st[i + 2], st[i + 3], 0);
            lead = 0;
          }
          st.clear();
          break;
        }
        case 30:
        case 31: {  // vhcurveto, hvcurveto
          bool h = b0 == 31;
          for (size_t i = 0; i + 3 < n; i += 4, h = !h) {
            // Curves start along alternating axes and end along the other one. Only the final
            // curve may have a fifth operand, which fills its otherwise zero end component: with 9
            // operands that is st[8], used when i is 4.
            float last = (n - i == 5) ? st[i + 4] : 0;
            if (h)
              curve(st[i], 0, st[i + 1], st[i + 2], last, st[i + 3]);
            else
              curve(0, st[i], st[i + 1], st[i + 2], st[i + 3], last);
          }
          st.clear();
          break;
        }
        case 10:
        case 29: {
          if (st.empty()) return Fail;
          const auto& subrs = b0 == 10 ? local : f.gsubrs_;
          // The index is worked out as a double, so an operand of any size can be range-checked
          // before it is converted.
          double idx = std::trunc(double(st.back())) + bias(subrs.size());
          // The number is removed before the call, since the subroutine works on the same stack
          // and may use or leave operands there.
          st.pop_back();
          if (idx < 0 || idx >= double(subrs.size())) return Fail;
          Range s = subrs[size_t(idx)];
          if (s.second > f.data_.size() || s.first > s.second) return Fail;
          Status r2 = exec(s, depth + 1);
          if (r2 != Done) return r2;
          break;
        }
        case 11: return Done;
        case 14:
          if (n > 3) return Fail;  // the accented-character form
          take_width(n > 0);
          st.clear();
          if (open) segs.push_back(seg_close());
          open = false;
          return End;
        case 12: {
          if (p >= end) return Fail;
          uint8_t e = *p++;
          if (!escaped(e)) return Fail;
          break;
        }
        default: return Fail;
      }
    }
    return Done;
  }

  // Handles the two-byte operators: arithmetic on the stack and the four flex forms. False, for
  // too few operands or an operator not listed, fails the whole glyph.
  bool escaped(uint8_t e) {
    auto need = [&](size_t k) { return st.size() >= k; };
    const std::vector<float>& s = st;
    switch (e) {
      case 0: st.clear(); return true;
      case 9:
        if (!need(1)) return false;
        st.back() = std::fabs(st.back());
        return true;
      case 10:
      case 11:
      case 12:
      case 24: {
        if (!need(2)) return false;
        // The top of the stack is the right-hand operand, so 7 2 subtracts to 5 and divides to
        // 3.5.
        float b = st.back();
        st.pop_back();
        float& a = st.back();
        if (e == 10)
          a = a + b;
        else if (e == 11)
          a = a - b;
        else if (e == 24)
          a = a * b;
        else {
          if (b == 0) return false;
          a = a / b;
        }
        return true;
      }
      case 14:
        if (!need(1)) return false;
        st.back() = -st.back();
        return true;
      case 18:
        if (!need(1)) return false;
        st.pop_back();
        return true;
      case 27:
        if (!need(1)) return false;
        st.push_back(st.back());
        return true;
      case 28:
        if (!need(2)) return false;
        std::swap(st[st.size() - 1], st[st.size() - 2]);
        return true;
      case 34:  // hflex
        if (!need(7)) return false;
        curve(s[0], 0, s[1], s[2], s[3], 0);
        // The second curve undoes the first one's rise with -s[2], so the flex ends at the height
        // it began.
        curve(s[4], 0, s[5], -s[2], s[6], 0);
        st.clear();
        return true;
      case 35:  // flex
        if (!need(13)) return false;
        curve(s[0], s[1], s[2], s[3], s[4], s[5]);
        curve(s[6], s[7], s[8], s[9], s[10], s[11]);
        st.clear();
        return true;
      case 36:  // hflex1: the second curve ends at the starting height
        if (!need(9)) return false;
        curve(s[0], s[1], s[2], s[3], s[4], 0);
        curve(s[5], 0, s[6], s[7], s[8], -(s[1] + s[3] + s[7]));
        st.clear();
        return true;
      case 37: {  // flex1: the last delta runs along the axis the flex moved most on
        if (!need(11)) return false;
        float dx = s[0] + s[2] + s[4] + s[6] + s[8];
        float dy = s[1] + s[3] + s[5] + s[7] + s[9];
        curve(s[0], s[1], s[2], s[3], s[4], s[5]);
        // The sums cover the first five deltas. With dx 100 and dy 3, the sixth moves s[10] across
        // and -3 up, back to the starting height.
        if (std::fabs(dx) > std::fabs(dy))
          curve(s[6], s[7], s[8], s[9], s[10], -dy);
        else
          curve(s[6], s[7], s[8], s[9], -dx, s[10]);
        st.clear();
        return true;
      }
      default: return false;
    }
  }
};

std::optional<std::vector<Seg>> Cff::outline(uint16_t gid) const {
  if (gid >= charstrings_.size()) return std::nullopt;
  size_t fd = 0;
  if (cid_keyed_) {
    if (gid >= fd_select_.size()) return std::nullopt;
    fd = fd_select_[gid];
  }
  if (fd >= lsubrs_.size()) return std::nullopt;
  Range r = charstrings_[gid];
  if (r.second > data_.size() || r.first > r.second) return std::nullopt;
  CffRun run{{}, *this, lsubrs_[fd]};
  if (run.exec(r, 0) == CffRun::Fail) return std::nullopt;
  // A charstring may run out without the end operator, which leaves its last contour open; it is
  // closed here.
  if (run.open) run.segs.push_back(seg_close());
  return std::move(run.segs);
}

std::optional<GlyphOutline> Cff::glyph(uint16_t gid) const {
  auto segs = outline(gid);
  if (!segs) return std::nullopt;
  // The matrix is handed over beside the segments, which stay in the charstring's own units.
  return GlyphOutline{std::move(*segs), matrix_};
}

// Lists the font's name and a name per glyph, in glyph order, with nullopt for a glyph whose SID
// has no known text. No charstring is run, and the ranges used here are positions in the caller's
// bytes.
std::optional<CffNames> Cff::names(const std::vector<uint8_t>& bytes) {
  Bytes in{bytes.data(), bytes.size()};
  Bytes b = in;
  if (in.n >= 4 && in.u32(0) == 0x4F54544Fu) {  // "OTTO"
    if (in.n < 6) return std::nullopt;
    const uint32_t count = in.u16(4);
    std::optional<std::pair<uint32_t, uint32_t>> table;
    for (uint32_t i = 0; i < count && in.has(12 + 16 * size_t(i), 16); ++i) {
      const size_t r = 12 + 16 * size_t(i);
      const uint32_t off = in.u32(r + 8), len = in.u32(r + 12);
      if (in.u32(r) == 0x43464620u && in.has(off, len)) {
        table = {off, len};
        break;
      }
    }
    if (!table || table->second <= 2) return std::nullopt;
    b = Bytes{bytes.data() + table->first, table->second};
  } else if (in.n <= 2) {
    return std::nullopt;
  }
  size_t pos = b.u8(2);
  auto names = read_index(b, pos);
  if (!names) return std::nullopt;
  auto tops = read_index(b, pos);
  if (!tops) return std::nullopt;
  auto strings = read_index(b, pos);
  if (!strings || names->empty()) return std::nullopt;
  auto text = [&](Range r) {
    return base::utf8_lossy(std::string_view(reinterpret_cast<const char*>(b.p) + r.first, r.second - r.first));
  };
  CffNames out;
  out.font = text((*names)[0]);
  // The Top DICT with integer operands only.
  std::map<uint32_t, std::vector<int64_t>> top;
  if (!tops->empty()) {
    std::vector<int64_t> operands;
    size_t p = (*tops)[0].first;
    const size_t end = (*tops)[0].second;
    while (p < end) {
      const uint8_t v = b.u8(p);
      if (v == 28 && p + 3 <= end) {
        operands.push_back(int16_t(b.u16(p + 1)));
        p += 3;
      } else if (v == 29 && p + 5 <= end) {
        operands.push_back(int32_t(b.u32(p + 1)));
        p += 5;
      } else if (v == 30) {
        ++p;
        while (p < end) {
          const uint8_t n = b.u8(p++);
          if ((n >> 4) == 0xF || (n & 0xF) == 0xF) break;
        }
        // A real is skipped to its end mark and stands as 0, so that the operands around it keep
        // their places.
        operands.push_back(0);
      } else if (v >= 32 && v <= 246) {
        operands.push_back(int64_t(v) - 139);
        ++p;
      } else if (v >= 247 && v <= 250 && p + 2 <= end) {
        operands.push_back((int64_t(v) - 247) * 256 + b.u8(p + 1) + 108);
        p += 2;
      } else if (v >= 251 && v <= 254 && p + 2 <= end) {
        operands.push_back(-(int64_t(v) - 251) * 256 - b.u8(p + 1) - 108);
        p += 2;
      } else if ((v >= 22 && v <= 27) || v == 31 || v == 255) {
        ++p;
      } else if (v <= 21) {
        uint32_t op = v;
        if (v == 12) {
          if (p + 2 > end) break;
          op = 1200 + b.u8(p + 1);
          p += 2;
        } else {
          ++p;
        }
        // Here a repeated operator replaces the earlier one.
        top[op] = std::move(operands);
        operands.clear();
      } else {
        break;
      }
    }
  }
  auto last = [&](uint32_t op) -> std::optional<int64_t> {
    auto it = top.find(op);
    if (it == top.end() || it->second.empty()) return std::nullopt;
    return it->second.back();
  };
  auto cs = last(17);
  if (!cs || *cs < 0) return std::nullopt;
  size_t cs_pos = size_t(*cs);
  auto charstrings = read_index(b, cs_pos);
  if (!charstrings) return std::nullopt;
  // The charstrings are read just for their number, which sets how many names to list.
  const size_t glyphs = charstrings->size();
  auto sid_text = [&](uint32_t sid) -> std::optional<std::string> {
    const auto& std_strings = standard_strings();
    if (sid < std_strings.size()) return std::string(std_strings[sid]);
    if (sid < 391) return std::nullopt;
    if (sid - 391 >= strings->size()) return std::nullopt;
    return text((*strings)[sid - 391]);
  };
  out.glyphs.push_back(std::string(".notdef"));
  const int64_t charset = last(15).value_or(0);
  if (charset <= 0) {
    for (size_t i = 1; i < glyphs; ++i) out.glyphs.push_back(sid_text(uint32_t(std::min<size_t>(i, 0xFFFFFFFFu))));
  } else if (charset == 1 || charset == 2) {
    // the expert sets: only .notdef is named
  } else {
    size_t p = size_t(charset);
    if (p >= b.n) return std::nullopt;
    // A font of one glyph has no charset entries, so its format byte is not looked at.
    if (glyphs >= 2) {
      const uint8_t format = b.u8(p++);
      if (format > 2) return std::nullopt;
      while (out.glyphs.size() < glyphs) {
        if (format == 0) {
          if (!b.has(p, 2)) return std::nullopt;
          out.glyphs.push_back(sid_text(b.u16(p)));
          p += 2;
          continue;
        }
        const size_t width = format == 1 ? 1 : 2;
        if (!b.has(p, 2 + width)) return std::nullopt;
        const uint32_t first = b.u16(p);
        const uint32_t left = width == 1 ? b.u8(p + 2) : b.u16(p + 2);
        p += 2 + width;
        for (uint32_t k = 0; k <= left && out.glyphs.size() < glyphs; ++k) {
          const uint32_t sid = first + k;
          // A range may run past the 16-bit SIDs; those glyphs still take a place, unnamed, so
          // that later names stay with their glyphs.
          out.glyphs.push_back(sid > 65535 ? std::nullopt : sid_text(sid));
        }
      }
    }
  }
  // The list began with .notdef before the count was considered, so a font of no glyphs is cut
  // back to an empty list.
  if (out.glyphs.size() > glyphs) out.glyphs.resize(glyphs);
  return out;
}

}  // namespace score_reader::pdf::fonts
