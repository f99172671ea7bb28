/*
 * Decodes binary property lists and turns a gzip-packed score into an import item. unpack_4sc_with
 * inflates the bytes under the caller's limits, hands the plain data to parse_bplist, then moves
 * the PDF out of the top dictionary and reads the metadata from its remaining keys. parse_bplist
 * checks the trailer and the offset table before the recursive Reader follows object references.
 * Inside the Reader errors travel as a thrown Failure, which parse_bplist turns into an ordinary
 * import error.
 */
#include "client/src/archives/forscore_plist.hpp"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/src/text_space.hpp"
#include "client/src/archives/forscore_index.hpp"
#include "client/src/archives/forscore_text.hpp"
#include "shared/src/library/metadata.hpp"
#include "shared/src/library/text_clean.hpp"

namespace client::archives {

namespace {

// The object cap bounds the offset table before it is allocated, and the visit cap bounds the work
// of decoding. They differ because one stored object can be referenced, and so decoded, many
// times.
constexpr uint64_t kMaxObjects = 1'000'000;
constexpr uint64_t kMaxVisits = 1'000'000;
constexpr std::size_t kMaxDepth = 64;

// Thrown inside the Reader and caught in parse_bplist, so it does not reach that function's
// callers.
struct Failure {
  std::string reason;
};

// Encodes one code point: 0xE9 becomes the bytes C3 A9. There is no check for surrogates or for
// values above 0x10FFFF, so the caller has to rule them out, as the UTF-16 branch below does.
void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// Reads big-endian, so 01 02 gives 258. An empty span gives 0, and more than eight bytes would
// leave just the low 64 bits.
uint64_t be(std::span<const uint8_t> b) {
  uint64_t v = 0;
  for (uint8_t x : b) v = (v << 8) | x;
  return v;
}

// Decodes objects by index, recursing through arrays and dictionaries. The counters and the stack
// are shared by the whole recursion, and a thrown Failure leaves the stack as it was, so a Reader
// serves for one top-level call.
class Reader {
 public:
  // `ref_size` must not be 0, since it is used as a divisor. The budget is the input size plus 1
  // MiB: a file of 1,000,000 bytes may yield 2,048,576 bytes of string and data content, which
  // stops a small file from growing without bound through repeated references.
  Reader(std::span<const uint8_t> data, uint64_t ref_size, uint64_t objects_end, std::vector<uint64_t> offsets)
      : data_(data),
        ref_size_(ref_size),
        objects_end_(objects_end),
        offsets_(std::move(offsets)),
        byte_budget_(uint64_t(data.size()) + 1'048'576) {}

  // Returns a freshly decoded value on each call, so an object referenced twice is decoded and
  // charged twice. The checks for range, depth, cycles and budget all run before the marker byte
  // is read.
  PlistValue object(uint64_t index) {
    if (index >= offsets_.size()) throw Failure{"reference out of range"};
    if (stack_.size() >= kMaxDepth) throw Failure{"plist nests too deep"};
    // The stack holds just the containers now being read, so the same object may appear in two
    // places but not inside itself.
    if (std::find(stack_.begin(), stack_.end(), index) != stack_.end()) throw Failure{"plist contains itself"};
    const uint64_t at = offsets_[index];
    if (at >= objects_end_) throw Failure{"object runs past its end"};
    if (++visits_ > kMaxVisits || bytes_charged_ > byte_budget_) throw Failure{"plist expands too far"};
    const uint8_t marker = data_[at];
    const uint8_t hi = marker >> 4, lo = marker & 0x0F;
    // Turns away high nibbles 7, 9, B, E and F, which leaves 0xD as the only one that can reach
    // the default branch below.
    if (marker >= 0xE0 || hi == 7 || hi == 9 || hi == 0xB) throw Failure{fmt_nibble(hi)};
    PlistValue v;
    const uint64_t pos = at + 1;
    switch (hi) {
      case 0x0:
        if (lo == 0 || lo == 15)
          v.kind = PlistValue::Kind::Null;
        else if (lo == 8 || lo == 9) {
          v.kind = PlistValue::Kind::Bool;
          v.boolean = lo == 9;
        } else
          throw Failure{"unknown singleton"};
        return v;
      case 0x1: {
        // The low nibble is a power of two, so the widths are 1, 2, 4, 8 and 16 bytes.
        if (lo > 4) throw Failure{"bad int width"};
        auto b = slice(pos, uint64_t(1) << lo);
        v.kind = PlistValue::Kind::Int;
        // A 16-byte integer keeps its low eight bytes. Shorter ones are not sign-extended: the
        // single byte FF reads as 255, while eight bytes of FF read as -1.
        v.integer = static_cast<int64_t>(be(b.size() > 8 ? b.subspan(b.size() - 8) : b));
        return v;
      }
      case 0x2:
      case 0x3: {
        // Dates are stored as floating-point numbers too, so both kinds share this decoding and a
        // date's raw value ends up in `real`.
        v.kind = hi == 2 ? PlistValue::Kind::Real : PlistValue::Kind::Date;
        if (lo == 2) {
          uint32_t bits = static_cast<uint32_t>(be(slice(pos, 4)));
          float f;
          std::memcpy(&f, &bits, 4);
          v.real = f;
        } else if (lo == 3) {
          uint64_t bits = be(slice(pos, 8));
          std::memcpy(&v.real, &bits, 8);
        } else
          throw Failure{"bad real width"};
        return v;
      }
      case 0x4: {
        auto [n, start] = count(pos, lo);
        // Charged before the copy, so an exhausted budget stops the work before memory is taken.
        charge(n);
        auto b = slice(start, n);
        v.kind = PlistValue::Kind::Data;
        v.data.assign(b.begin(), b.end());
        return v;
      }
      case 0x5: {
        auto [n, start] = count(pos, lo);
        charge(n);
        v.kind = PlistValue::Kind::String;
        // Each byte is taken as one code point, so a byte above 7F becomes two bytes of UTF-8 and
        // the result stays valid.
        for (uint8_t c : slice(start, n)) append_utf8(v.string, c);
        return v;
      }
      case 0x6: {
        auto [n, start] = count(pos, lo);
        // The count is in 16-bit units, and doubling a larger one would wrap to a small length
        // that passes the bounds check.
        if (n > std::numeric_limits<uint64_t>::max() / 2) throw Failure{"length overflows"};
        charge(2 * n);
        auto b = slice(start, 2 * n);
        v.kind = PlistValue::Kind::String;
        for (uint64_t i = 0; i < n; ++i) {
          uint32_t u = (uint32_t(b[2 * i]) << 8) | b[2 * i + 1];
          // Joins a surrogate pair: D83C DFB5 gives 0x10000 + (0x3C << 10) + 0x3B5 = 0x1F3B5. The
          // test on i + 1 keeps the second unit inside the slice.
          if (u >= 0xD800 && u < 0xDC00 && i + 1 < n) {
            uint32_t w = (uint32_t(b[2 * i + 2]) << 8) | b[2 * i + 3];
            if (w >= 0xDC00 && w < 0xE000) {
              append_utf8(v.string, 0x10000 + ((u - 0xD800) << 10) + (w - 0xDC00));
              ++i;
              continue;
            }
          }
          // A surrogate without its partner becomes U+FFFD, because UTF-8 cannot carry it.
          append_utf8(v.string, u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
        }
        return v;
      }
      case 0x8: {
        // Here the low nibble is the width less one, so 0 means one byte; as with integers, the
        // low eight bytes are kept.
        auto b = slice(pos, uint64_t(lo) + 1);
        v.kind = PlistValue::Kind::Uid;
        v.uid = be(b.size() > 8 ? b.subspan(b.size() - 8) : b);
        return v;
      }
      // Arrays and sets both become an Array, in stored order.
      case 0xA:
      case 0xC: {
        auto [n, start] = count(pos, lo);
        auto r = refs(start, n);
        // Pushed just before the children are decoded and popped right after them, so that the
        // cycle and depth checks see exactly the enclosing containers.
        stack_.push_back(index);
        v.kind = PlistValue::Kind::Array;
        v.array = std::make_shared<PlistArray>();
        for (uint64_t ref : r) v.array->push_back(object(ref));
        stack_.pop_back();
        return v;
      }
      default: {  // 0xD
        auto [n, start] = count(pos, lo);
        // All key references come first and all value references follow: with n = 3 and two-byte
        // references, the values start 6 bytes after the keys.
        auto keys = refs(start, n);
        if (n > std::numeric_limits<uint64_t>::max() / ref_size_ || start + n * ref_size_ < start)
          throw Failure{"length overflows"};
        auto values = refs(start + n * ref_size_, n);
        stack_.push_back(index);
        v.kind = PlistValue::Kind::Dict;
        v.dict = std::make_shared<PlistDict>();
        for (uint64_t i = 0; i < n; ++i) {
          PlistValue key = object(keys[i]);
          PlistValue value = object(values[i]);
          // A repeated key is accepted, and the later value replaces the earlier one.
          if (key.kind != PlistValue::Kind::String) throw Failure{"dictionary key is not a string"};
          (*v.dict)[key.string] = std::move(value);
        }
        stack_.pop_back();
        return v;
      }
    }
  }

 private:
  static std::string fmt_nibble(uint8_t hi) {
    static constexpr char kHex[] = "0123456789abcdef";
    return std::string("unknown object type 0x") + kHex[hi & 0xF];
  }

  // The one gate for reading object contents. Its upper bound is the start of the offset table, so
  // no object can reach into the table or the trailer. The wrap test comes first, because a
  // wrapped sum would pass the second test.
  std::span<const uint8_t> slice(uint64_t pos, uint64_t len) {
    if (pos + len < pos) throw Failure{"length overflows"};
    if (pos + len > objects_end_) throw Failure{"object runs past its end"};
    return data_.subspan(pos, len);
  }

  // Returns the element count and where the contents start. A low nibble below 15 is the count
  // itself; 15 means that an integer object follows, so 5F 10 14 is a string of 20 bytes that
  // starts two bytes after `pos`.
  std::pair<uint64_t, uint64_t> count(uint64_t pos, uint8_t lo) {
    if (lo < 15) return {lo, pos};
    uint8_t m = slice(pos, 1)[0];
    if (m < 0x10 || m > 0x13) throw Failure{"bad length marker"};
    uint64_t width = uint64_t(1) << (m & 0x0F);
    return {be(slice(pos + 1, width)), pos + 1 + width};
  }

  // A forged count fails in the division test or in slice, so it cannot cause a huge allocation.
  std::vector<uint64_t> refs(uint64_t pos, uint64_t n) {
    if (n > std::numeric_limits<uint64_t>::max() / ref_size_) throw Failure{"length overflows"};
    auto b = slice(pos, n * ref_size_);  // validated before anything is allocated
    std::vector<uint64_t> out(n);
    for (uint64_t i = 0; i < n; ++i) out[i] = be(b.subspan(i * ref_size_, ref_size_));
    return out;
  }

  // Adds n content bytes and one more visit, so a string costs two visits in all. An overflowing
  // sum sticks at the maximum, which is sure to exceed the budget.
  void charge(uint64_t n) {
    ++visits_;
    bytes_charged_ = bytes_charged_ + n < bytes_charged_ ? std::numeric_limits<uint64_t>::max() : bytes_charged_ + n;
    if (visits_ > kMaxVisits || bytes_charged_ > byte_budget_) throw Failure{"plist expands too far"};
  }

  // Borrowed, so the input has to outlive the Reader. Decoded values hold their own copies.
  std::span<const uint8_t> data_;
  uint64_t ref_size_;
  uint64_t objects_end_;
  std::vector<uint64_t> offsets_;
  uint64_t visits_ = 0;
  uint64_t bytes_charged_ = 0;
  uint64_t byte_budget_;
  // Indexes of the containers being decoded, outermost first.
  std::vector<uint64_t> stack_;
};

ForscoreImportError container(std::string reason) {
  return ForscoreImportError{ForscoreImportError::Kind::Container, std::move(reason)};
}

}  // namespace

// Arrays and dictionaries are compared by content and not by pointer, and a missing one differs
// from an empty one. Two NaN values count as equal here, so a value holding NaN still equals its
// copy.
bool PlistValue::operator==(const PlistValue& o) const {
  if (kind != o.kind || boolean != o.boolean || integer != o.integer || uid != o.uid || data != o.data ||
      string != o.string)
    return false;
  if (!(real == o.real || (std::isnan(real) && std::isnan(o.real)))) return false;
  auto same = [](const auto& a, const auto& b) { return (!a && !b) || (a && b && *a == *b); };
  return same(array, o.array) && same(dict, o.dict);
}

// Gives a whole number for integers, reals and decimal strings, and nothing for other kinds. Reals
// are cut toward zero and held to the 64-bit range, so -2.9 gives -2; a string out of range gives
// nothing instead.
std::optional<int64_t> PlistValue::as_int() const {
  switch (kind) {
    case Kind::Int: return integer;
    case Kind::Real: {
      if (!std::isfinite(real)) return std::nullopt;
      double t = std::trunc(real);
      // The literal rounds to 2^63 as a double, so the test must include equality: casting that
      // value to int64_t would be undefined.
      if (t >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
      if (t <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
      return static_cast<int64_t>(t);
    }
    case Kind::String: {
      std::string_view t = base::trim_unicode_space(string);
      bool negative = false;
      if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
      }
      if (t.empty()) return std::nullopt;
      uint64_t magnitude = 0;
      for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        // Tested before multiplying so that the product cannot wrap. The second test below then
        // catches what the last digit adds beyond 2^63.
        if (magnitude > (uint64_t(1) << 63) / 10) return std::nullopt;
        magnitude = magnitude * 10 + uint64_t(c - '0');
        if (magnitude > (uint64_t(1) << 63)) return std::nullopt;
      }
      if (!negative && magnitude > uint64_t(std::numeric_limits<int64_t>::max())) return std::nullopt;
      // Negating while still unsigned lets a magnitude of 2^63 become the smallest int64_t without
      // signed overflow.
      return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    }
    default: return std::nullopt;
  }
}

// Expects an 8-byte header, the objects, the offset table and a 32-byte trailer, hence the minimum
// of 40 bytes. All sizes and offsets are checked here, so the Reader starts with offsets that lie
// within the object area.
ForscoreResult<PlistValue> parse_bplist(std::span<const uint8_t> b) {
  const uint64_t len = b.size();
  if (len < 40 || std::string_view(reinterpret_cast<const char*>(b.data()), 7) != "bplist0")
    return container("not a binary plist");
  auto trailer = b.subspan(b.size() - 32);
  const uint64_t offset_size = trailer[6], ref_size = trailer[7];
  if (offset_size < 1 || offset_size > 8 || ref_size < 1 || ref_size > 8) return container("bad trailer widths");
  const uint64_t n = be(trailer.subspan(8, 8)), top = be(trailer.subspan(16, 8)), table = be(trailer.subspan(24, 8));
  // Capping n first also keeps n * offset_size at 8,000,000 or less, so in the next test just the
  // addition can wrap.
  if (n < 1 || n > kMaxObjects || top >= n) return container("bad object count");
  if (table + n * offset_size < table) return container("offset table overflows");
  if (table <= 7 || table + n * offset_size > len - 32) return container("offset table out of range");
  std::vector<uint64_t> offsets(n);
  for (uint64_t i = 0; i < n; ++i) {
    offsets[i] = be(b.subspan(table + i * offset_size, offset_size));
    // Offsets 0 to 7 would point into the header, and those from `table` on would point past the
    // objects.
    if (offsets[i] <= 7 || offsets[i] >= table) return container("object offset out of range");
  }
  try {
    Reader reader(b, ref_size, table, std::move(offsets));
    return reader.object(top);
  } catch (const Failure& f) {
    return container(f.reason);
  }
}

// Accepts both shapes: the single string "jazz, solo;duet" is split into three, while the strings
// of an array are kept whole even if they contain commas. Elements that are not strings, or are
// empty once trimmed, are dropped.
std::vector<std::string> string_list(const PlistValue& value) {
  if (value.kind == PlistValue::Kind::String) return split_list(value.string, ",;");
  std::vector<std::string> out;
  if (value.kind != PlistValue::Kind::Array) return out;
  for (const auto& e : *value.array)
    if (e.kind == PlistValue::Kind::String)
      if (auto s = nfc(e.string); !s.empty()) out.push_back(std::move(s));
  return out;
}

// A bookmark needs a title that is not blank; without one the result is empty and the caller skips
// the entry. Other fields fall back to defaults.
std::optional<ForscoreBookmarkItem> bookmark_from_dict(const PlistDict& d) {
  auto get = [&](const char* k) -> const PlistValue* {
    auto it = d.find(k);
    return it == d.end() ? nullptr : &it->second;
  };
  const PlistValue* title = get("Title");
  if (!title || title->kind != PlistValue::Kind::String) return std::nullopt;
  ForscoreBookmarkItem b;
  b.title = nfc(title->string);
  if (b.title.empty()) return std::nullopt;
  auto int_of = [&](const char* k) -> std::optional<int64_t> {
    const PlistValue* v = get(k);
    return v ? v->as_int() : std::nullopt;
  };
  auto first = int_of("First Page");
  b.first_page = first && *first > 1 ? uint64_t(*first) : 1;
  auto last = int_of("Last Page");
  // Negative values are raised to 0 while still signed, since the conversion would otherwise make
  // them huge. The end is then lifted to the start if needed: first 5 and last 3 give 5 to 5.
  b.last_page = last ? std::max<uint64_t>(b.first_page, uint64_t(std::max<int64_t>(*last, 0))) : b.first_page;
  auto indent = int_of("Indent");
  // A missing indent counts as 1, a negative one as 0.
  b.indent = indent ? uint64_t(std::max<int64_t>(*indent, 0)) : 1;
  if (const PlistValue* id = get("Identifier"); id && id->kind == PlistValue::Kind::String) {
    std::string t(base::trim_unicode_space(id->string));
    if (!t.empty()) b.identifier = std::move(t);
  }
  b.composer = split_title_composer(b.title).second;
  return b;
}

// Yields an item that owns its PDF bytes, in contrast to the path kept for a PDF on disk.
// `running_total` is passed on to read_capped, and `name` serves in its call and in the gzip error
// texts.
ForscoreResult<ForscoreImportItem> unpack_4sc_with(std::span<const uint8_t> bytes, const ForscoreLimits& limits,
                                                   uint64_t& running_total, std::string_view name) {
  using K = ForscoreImportError::Kind;
  if (bytes.size() < 2 || bytes[0] != 0x1F || bytes[1] != 0x8B)
    return ForscoreImportError{K::Decompress, std::string(name) + ": not gzip"};
  z_stream z{};
  // Adding 16 to the window bits tells zlib to expect a gzip wrapper. From here to inflateEnd
  // there must be no return, or the zlib state would leak.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return ForscoreImportError{K::Decompress, std::string(name) + ": zlib"};
  std::size_t fed = 0;
  bool ended = false;
  // Returns the number of bytes written, 0 at the end of the stream, or -1 with `error` set. It
  // keeps its place in `z`, `fed` and `ended`, so those must outlive the read_capped call.
  ChunkReader reader = [&](std::span<uint8_t> into, std::string& error) -> int64_t {
    if (ended) return 0;
    z.next_out = into.data();
    z.avail_out = static_cast<uInt>(into.size());
    // Repeats until at least one byte has come out, because a return of 0 would be taken as the
    // end while zlib is still working through headers.
    while (z.avail_out == into.size()) {
      if (z.avail_in == 0 && fed < bytes.size()) {
        std::size_t n = std::min<std::size_t>(32'768, bytes.size() - fed);
        z.next_in = const_cast<Bytef*>(bytes.data() + fed);
        z.avail_in = static_cast<uInt>(n);
        fed += n;
      }
      int rc = inflate(&z, Z_NO_FLUSH);
      if (rc == Z_STREAM_END) {
        ended = true;
        break;
      }
      // Z_BUF_ERROR is harmless when the current slice is used up and more input remains, as the
      // next round refills it. With no input left it means the stream was cut short.
      if (rc != Z_OK && !(rc == Z_BUF_ERROR && z.avail_in == 0 && fed < bytes.size())) {
        error = z.msg ? z.msg : (rc == Z_BUF_ERROR ? "unexpected end of the data" : "corrupt data");
        return -1;
      }
    }
    return static_cast<int64_t>(into.size() - z.avail_out);
  };
  // The gzip trailer's last four bytes: the plain size, modulo 2^32.
  const std::size_t end = bytes.size();
  // The size is little-endian: 00 10 00 00 gives 4096. The length guard matters because the check
  // above lets inputs of 2 or 3 bytes through.
  const uint64_t stated = end < 4 ? 0
                                  : uint64_t(bytes[end - 4]) | uint64_t(bytes[end - 3]) << 8 |
                                        uint64_t(bytes[end - 2]) << 16 | uint64_t(bytes[end - 1]) << 24;
  auto plain = read_capped(reader, bytes.size(), limits, running_total, name, stated);
  // Placed before the result is examined, so the zlib state is freed on failure as well.
  inflateEnd(&z);
  if (!plain) return *plain.error;
  auto parsed = parse_bplist(*plain.value);
  if (auto* e = std::get_if<ForscoreImportError>(&parsed)) return *e;
  auto& top = std::get<PlistValue>(parsed);
  if (top.kind != PlistValue::Kind::Dict) return ForscoreImportError{K::UnexpectedLayout, {}};
  auto pdf = top.dict->find("pdfData");
  if (pdf == top.dict->end() || pdf->second.kind != PlistValue::Kind::Data || pdf->second.data.empty())
    return ForscoreImportError{K::NoPdf, {}};
  ForscoreImportItem item;
  // Moves the PDF bytes instead of copying them. The emptied entry is erased before the remaining
  // keys are walked.
  item.pdf = ForscorePdfBytes{std::move(pdf->second.data)};
  top.dict->erase(pdf);
  auto& m = item.metadata;
  bool have_reference = false;
  for (const auto& entry : *top.dict) {
    const std::string& key = entry.first;
    const PlistValue& value = entry.second;
    // Keys have the form "Sonata.pdf|Title": the part before the first bar is the reference and
    // the rest is the field. Keys without a bar are ignored, and the first non-empty reference is
    // kept for the item.
    auto bar = key.find('|');
    if (bar == std::string::npos) continue;
    if (!have_reference && bar > 0) {
      m.reference = key.substr(0, bar);
      have_reference = true;
    }
    std::string field = key.substr(bar + 1);
    for (char& c : field)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    auto text = [&]() -> std::optional<std::string> {
      if (value.kind != PlistValue::Kind::String) return std::nullopt;
      std::string s = nfc(value.string);
      if (s.empty()) return std::nullopt;
      return s;
    };
    // Ratings run from 1 to 5: a 9 is lowered to 5, while 0 or less means not rated.
    auto score = [&]() -> std::optional<uint8_t> {
      auto v = value.as_int();
      if (!v || *v < 1) return std::nullopt;
      return static_cast<uint8_t>(std::min<int64_t>(*v, 5));
    };
    if (field == "title")
      m.title = text().value_or("");
    else if (field == "composer")
      m.composer = text();
    else if (field == "genre")
      m.genre = text();
    else if (field == "key")
      m.key = text();
    else if (field == "tags" || field == "keywords")
      m.tags = string_list(value);
    else if (field == "time" || field == "duration") {
      if (value.kind == PlistValue::Kind::String) {
        m.duration_seconds = parse_duration(value.string);
      } else {
        auto v = value.as_int();
        // A number that is negative or does not fit 32 bits leaves the duration unset instead of
        // being cut down.
        m.duration_seconds = v && *v >= 0 && *v <= int64_t(std::numeric_limits<uint32_t>::max())
                                 ? std::optional<uint32_t>(static_cast<uint32_t>(*v))
                                 : std::nullopt;
      }
    } else if (field == "rating")
      m.rating = score();
    else if (field == "difficulty")
      m.difficulty = score();
    else if (field == "bookmarks" && value.kind == PlistValue::Kind::Array) {
      // A further bookmarks key, say one in another letter case, replaces the earlier list and
      // does not add to it.
      item.bookmarks.clear();
      for (const auto& e : *value.array)
        if (e.kind == PlistValue::Kind::Dict)
          if (auto b = bookmark_from_dict(*e.dict)) item.bookmarks.push_back(std::move(*b));
    }
  }
  // Waits until the loop is done, since the title and the reference may come from different keys.
  // A score with neither still gets a title that can be shown.
  if (m.title.empty()) m.title = shared::library::sanitized_stem(m.reference);
  if (m.title.empty()) m.title = "Untitled Score";
  // Counts from the item's own bytes, as the dictionary entry was emptied by the move above.
  item.pdf_pages = shared::library::count_pages(std::get<ForscorePdfBytes>(item.pdf).bytes);
  return item;
}

}  // namespace client::archives
