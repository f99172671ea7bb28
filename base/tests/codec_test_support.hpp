/*
 * Turns typed values into bytes by three routes and compares each result with a recorded vector.
 * golden() wraps a value in type-erased closures, load_golden() parses the recorded text through
 * hex(), and check_golden() joins the two by name. Beside that path, containers built on
 * CountingAlloc add their requests to the shared g_alloc, and failure_of() reports why a decoding
 * was refused. Nothing here resets those counters, so a measurement needs a reset or a starting
 * reading.
 */
#pragma once
// What the binary codec's tests share: byte helpers, the records they encode, a counting
// allocator (what a decoding reserves) and the golden vectors.
#include "base/src/codec_templates.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <streambuf>

namespace codec_test {


using Bytes = std::vector<uint8_t>;

// Two digits make one byte, high nibble first, once spaces are dropped: "0a FF" gives 0x0a, 0xff.
// The input has to be hex digits and spaces, since nib() takes whatever is not 0-9 or a-f for an
// uppercase digit. An odd last digit is dropped.
inline Bytes hex(std::string_view h) {
  Bytes out;
  auto nib = [](char c) -> uint8_t {
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
    return static_cast<uint8_t>(c - 'A' + 10);
  };
  std::string clean;
  for (char c : h)
    if (c != ' ') clean += c;
  for (std::size_t i = 0; i + 1 < clean.size(); i += 2)
    out.push_back(static_cast<uint8_t>(nib(clean[i]) << 4 | nib(clean[i + 1])));
  return out;
}

// Appends b to a (resize and copy: g++ 12 warns falsely on vector range inserts).
inline void append(Bytes& a, const Bytes& b) {
  const std::size_t at = a.size();
  a.resize(at + b.size());
  // An empty vector may have a null data(), which memcpy does not accept even for zero bytes.
  if (!b.empty()) std::memcpy(a.data() + at, b.data(), b.size());
}

inline std::string to_hex(const Bytes& b) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (uint8_t c : b) {
    s += d[c >> 4];
    s += d[c & 15];
  }
  return s;
}

// ---- the records the tests use ----

struct Point {
  float x;
  float y;
  TESSALINE_RECORD(Point, x, y)
  bool operator==(const Point&) const = default;
};

// A record without fields encodes to no bytes, so a variant holding it is just the four bytes that
// select the alternative.
struct Unit {
  TESSALINE_RECORD(Unit)
  bool operator==(const Unit&) const = default;
};

struct Id {
  std::string value;
  TESSALINE_NEWTYPE(Id, value)
  bool operator==(const Id&) const = default;
};

using Shape = std::variant<Unit, Point, Id>;

struct TextData {
  std::string id;
  uint16_t page_index;
  std::array<float, 2> pos;
  std::string text;
  std::array<uint8_t, 4> color;
  float size;
  std::optional<int64_t> timestamp;
  TESSALINE_RECORD(TextData, id, page_index, pos, text, color, size, timestamp)
  bool operator==(const TextData&) const = default;
};

enum class Finger { Thumb, Index, Middle, Ring, Little };
TESSALINE_ENUM(Finger, Thumb, Index, Middle, Ring, Little)

struct Flags {
  bool on;
  std::optional<uint8_t> level;
  TESSALINE_RECORD(Flags, on, level)
};

struct Named {
  std::string name;
  TESSALINE_RECORD(Named, name)
};

struct FingerMark {
  Finger finger;
  TESSALINE_RECORD(FingerMark, finger)
};

struct Rich {
  std::vector<TextData> texts;
  std::map<std::string, Shape> shapes;
  std::optional<Bytes> blob;
  std::set<std::string> tags;
  TESSALINE_RECORD(Rich, texts, shapes, blob, tags)
};

// There is no operator== because a golden case compares encodings, not values.
struct All {
  bool b;
  int8_t i8;
  uint8_t u8;
  int16_t i16;
  uint16_t u16;
  int32_t i32;
  uint32_t u32;
  int64_t i64;
  uint64_t u64;
  float f;
  double d;
  std::string s;
  Bytes bytes;
  std::vector<std::vector<std::string>> nested;
  std::set<int32_t> set;
  std::unordered_set<uint64_t> uset;
  std::map<std::string, std::optional<Point>> map;
  std::unordered_map<uint16_t, std::vector<uint8_t>> umap;
  // Three states have to stay distinct: absent, present but holding nothing, and present with a
  // bool.
  std::optional<std::optional<bool>> opt;
  std::array<Id, 2> arr;
  std::pair<Finger, Shape> pair;
  std::tuple<> empty_tuple;
  std::tuple<Unit, std::monostate, int8_t> tuple;
  std::variant<Unit, Point, Id> var;
  // vector<bool> packs its elements and hands out proxies, so code that binds a bool& to an
  // element does not work on it.
  std::vector<bool> bits;
  TESSALINE_RECORD(All, b, i8, u8, i16, u16, i32, u32, i64, u64, f, d, s, bytes, nested, set, uset, map, umap, opt, arr,
                   pair, empty_tuple, tuple, var, bits)
};

// ---- a counting allocator: what a decoding reserves ----

struct AllocStats {
  // Bytes allocated and not yet freed. It is unsigned, so zeroing it while counted containers are
  // alive makes it wrap when they free their memory.
  std::size_t live = 0;
  std::size_t peak = 0;
  // The biggest single request in bytes, which shows one oversized reservation even when the total
  // stays modest.
  std::size_t largest = 0;
  std::size_t calls = 0;
};
inline AllocStats g_alloc;

template <class T>
struct CountingAlloc {
  using value_type = T;
  CountingAlloc() = default;
  // Node containers such as map rebind the allocator to their own node type and construct it from
  // this one, so the conversion must exist. There is no state to copy.
  template <class U>
  CountingAlloc(const CountingAlloc<U>&) {}
  T* allocate(std::size_t n) {
    // Bytes, not elements: ten Points count as 80. For a map, T is the node type after rebinding,
    // so links and padding are counted too.
    const std::size_t bytes = n * sizeof(T);
    g_alloc.live += bytes;
    g_alloc.peak = std::max(g_alloc.peak, g_alloc.live);
    g_alloc.largest = std::max(g_alloc.largest, bytes);
    ++g_alloc.calls;
    return std::allocator<T>{}.allocate(n);
  }
  void deallocate(T* p, std::size_t n) {
    g_alloc.live -= n * sizeof(T);
    std::allocator<T>{}.deallocate(p, n);
  }
  template <class U>
  bool operator==(const CountingAlloc<U>&) const {
    // Every instance draws on the same heap, so memory from one may be freed through another, and
    // containers can hand over buffers when moved.
    return true;
  }
};

using CountedUMap = std::unordered_map<uint32_t, uint32_t, std::hash<uint32_t>, std::equal_to<uint32_t>,
                                       CountingAlloc<std::pair<const uint32_t, uint32_t>>>;
using CountedMap = std::map<std::string, std::string, std::less<std::string>,
                            CountingAlloc<std::pair<const std::string, std::string>>>;
using CountedPoints = std::vector<Point, CountingAlloc<Point>>;
using CountedBytes = std::vector<uint8_t, CountingAlloc<uint8_t>>;
using CountedStrings = std::vector<std::string, CountingAlloc<std::string>>;

constexpr std::size_t kMiB = 1u << 20;

template <class T>
base::DecodeFailure failure_of(const Bytes& b, bool strict = false) {
  base::DecodeFailure kind{};
  auto r = strict ? base::decode_strict<T>(b, &kind) : base::decode_lenient<T>(b, &kind);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
  // return one. After an unexpected success the test is marked failed and kind is still returned.
  EXPECT_FALSE(r.has_value());
  return kind;
}

// ---- golden vectors ----

inline std::map<std::string, Bytes> load_golden() {
  std::ifstream in(std::string(TESSALINE_SOURCE_DIR) + "/base/tests/golden/codec_vectors.txt");
  std::map<std::string, Bytes> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto sp = line.find(' ');
    const std::string name = line.substr(0, sp);
    const std::string data = line.substr(sp + 1);
    // A line is a name, a space and hex digits, with "-" standing for an encoding of no bytes:
    // "unit -" would give an empty vector. A repeated name keeps the last line's bytes.
    out[name] = data == "-" ? Bytes{} : hex(data);
  }
  return out;
}

// One golden case: encodes a value every way, and checks that the strict reader gives it back.
struct GoldenCase {
  std::string name;
  std::function<Bytes()> encode;                 // encode_record
  std::function<uint64_t()> size;                // encoded_size
  std::function<Bytes()> stream;                 // encode_into
  std::function<bool(const Bytes&)> round_trip;  // decode_strict then encode again
};

template <class T>
GoldenCase golden(std::string name, T value) {
  // Each closure holds its own copy of value, so the case stays valid after this call, and cases
  // of different T fit in one vector.
  return GoldenCase{std::move(name), [value] { return base::encode_record(value); },
                    [value] { return base::encoded_size(value); },
                    [value] {
                      std::ostringstream os;
                      EXPECT_TRUE(base::encode_into(value, os).has_value());
                      const std::string s = os.str();
                      return Bytes(s.begin(), s.end());
                    },
                    [](const Bytes& b) {
                      auto r = base::decode_strict<T>(b);
                      if (!r.has_value()) return false;
                      // Comparing bytes works for types without operator==, and for NaN, which
                      // would not equal itself as a value.
                      return base::encode_record(*r) == b;
                    }};
}

inline float f32_from_bits(uint32_t bits) {
  float f;
  // Copying the bits allows exact patterns, such as a chosen NaN payload, that a numeric
  // conversion could not produce: 0x3f800000 gives 1.0f.
  std::memcpy(&f, &bits, 4);
  return f;
}

// Checks each golden case against the vector of its name in codec_vectors.txt: encoded every way,
// and read back by the strict reader.
inline void check_golden(const std::vector<GoldenCase>& cases) {
  const auto vectors = load_golden();
  // An unreadable file yields an empty map, which stops here with one clear message instead of a
  // missing name for a case.
  ASSERT_GE(vectors.size(), 40u) << "codec_vectors.txt missing or short";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto it = vectors.find(c.name);
    ASSERT_NE(it, vectors.end()) << "no golden vector named " << c.name;
    const Bytes& want = it->second;
    // Compared as hex text so that a failure prints readable bytes.
    EXPECT_EQ(to_hex(c.encode()), to_hex(want));
    EXPECT_EQ(c.size(), want.size());
    EXPECT_EQ(to_hex(c.stream()), to_hex(want));
    EXPECT_TRUE(c.round_trip(want));
  }
}

}  // namespace codec_test
