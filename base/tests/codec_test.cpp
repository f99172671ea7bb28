// The binary record codec: the format's edge cases as a table, bytes against golden vectors made
// by Python's struct module (base/tests/golden/make_codec_vectors.py), every failure condition,
// the reservation cap (a counting allocator) and the three writers agreeing.
#include "base/src/codec_templates.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <streambuf>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes hex(std::string_view h) {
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
void append(Bytes& a, const Bytes& b) {
  const std::size_t at = a.size();
  a.resize(at + b.size());
  if (!b.empty()) std::memcpy(a.data() + at, b.data(), b.size());
}

std::string to_hex(const Bytes& b) {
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

// A record that contains itself, for the nesting guard.
struct Node {
  std::vector<Node> children;
  TESSALINE_RECORD(Node, children)
};

struct Rich {
  std::vector<TextData> texts;
  std::map<std::string, Shape> shapes;
  std::optional<Bytes> blob;
  std::set<std::string> tags;
  TESSALINE_RECORD(Rich, texts, shapes, blob, tags)
};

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
  std::optional<std::optional<bool>> opt;
  std::array<Id, 2> arr;
  std::pair<Finger, Shape> pair;
  std::tuple<> empty_tuple;
  std::tuple<Unit, std::monostate, int8_t> tuple;
  std::variant<Unit, Point, Id> var;
  std::vector<bool> bits;
  TESSALINE_RECORD(All, b, i8, u8, i16, u16, i32, u32, i64, u64, f, d, s, bytes, nested, set, uset, map, umap, opt, arr,
                   pair, empty_tuple, tuple, var, bits)
};

// ---- a counting allocator: what a decoding reserves ----

struct AllocStats {
  std::size_t live = 0;
  std::size_t peak = 0;
  std::size_t largest = 0;
  std::size_t calls = 0;
};
AllocStats g_alloc;

template <class T>
struct CountingAlloc {
  using value_type = T;
  CountingAlloc() = default;
  template <class U>
  CountingAlloc(const CountingAlloc<U>&) {}
  T* allocate(std::size_t n) {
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
  EXPECT_FALSE(r.has_value());
  return kind;
}

// ---- golden vectors ----

std::map<std::string, Bytes> load_golden() {
  std::ifstream in(std::string(TESSALINE_SOURCE_DIR) + "/base/tests/golden/codec_vectors.txt");
  std::map<std::string, Bytes> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto sp = line.find(' ');
    const std::string name = line.substr(0, sp);
    const std::string data = line.substr(sp + 1);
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
                      return base::encode_record(*r) == b;
                    }};
}

float f32_from_bits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

}  // namespace

TEST(CodecGolden, BytesAgreeWithPythonStruct) {
  const auto vectors = load_golden();
  ASSERT_GE(vectors.size(), 40u) << "codec_vectors.txt missing or short";
  const std::vector<GoldenCase> cases = {
      golden("bool_false", false),
      golden("bool_true", true),
      golden("u8_200", uint8_t{200}),
      golden("i8_minus5", int8_t{-5}),
      golden("u16_beef", uint16_t{0xBEEF}),
      golden("i16_minus2", int16_t{-2}),
      golden("u32_deadbeef", uint32_t{0xDEADBEEF}),
      golden("i32_minus123456", int32_t{-123456}),
      golden("u64_big", uint64_t{(1ull << 63) + 5}),
      golden("i64_minus_2_40", int64_t{-(1ll << 40)}),
      golden("f32_one", 1.0f),
      golden("f32_minus_zero", -0.0f),
      golden("f32_inf", std::numeric_limits<float>::infinity()),
      golden("f32_nan_payload", f32_from_bits(0x7FC00001)),
      golden("f32_tenth", 0.1f),
      golden("f64_tenth", 0.1),
      golden("f64_minus_1e300", -1e300),
      golden("text_empty", std::string()),
      golden("text_ab", std::string("ab")),
      golden("text_unicode", std::string("h\u00e9llo \u2713 \U0001D11E")),
      golden("bytes_0_1_255", Bytes{0, 1, 255}),
      golden("list_u16", std::vector<uint16_t>{1, 2, 3}),
      golden("list_empty", std::vector<uint16_t>{}),
      golden("option_absent", std::optional<std::string>()),
      golden("option_ab", std::optional<std::string>("ab")),
      golden("enum_3", Finger::Ring),
      golden("map_text_u32", std::map<std::string, uint32_t>{{"b", 2}, {"a", 1}}),
      golden("set_i32", std::set<int32_t>{3, -1}),
      golden("array_u8_3", std::array<uint8_t, 3>{7, 8, 9}),
      golden("pair_u16_bool", std::pair<uint16_t, bool>{513, true}),
      golden("tuple_i8_text_f32", std::tuple<int8_t, std::string, float>{-1, "x", 2.5f}),
      golden("record_text_data", TextData{"t1", 3, {0.5f, 0.25f}, "hi", {255, 0, 0, 255}, 20.0f, std::nullopt}),
      golden("record_text_data_ts", TextData{"t2", 65535, {-1.0f, 1e-7f}, "", {1, 2, 3, 4}, 12.5f, 1700000000000}),
      golden("variant_point", Shape{Point{1.5f, -2.0f}}),
      golden("variant_unit", Shape{Unit{}}),
      golden("variant_newtype", Shape{Id{"id-7"}}),
      golden("newtype_text", Id{"abc"}),
      golden("empty_record", Unit{}),
      golden("umap_u32_text", std::unordered_map<uint32_t, std::string>{{3, "c"}, {1, "a"}, {2, "b"}}),
      golden("list_option_point", std::vector<std::optional<Point>>{std::nullopt, Point{1.0f, 2.0f}}),
      golden("nested_map_list", std::map<std::string, std::vector<uint64_t>>{{"k", {1, 2}}, {"j", {}}}),
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto it = vectors.find(c.name);
    ASSERT_NE(it, vectors.end()) << "no golden vector named " << c.name;
    const Bytes& want = it->second;
    EXPECT_EQ(to_hex(c.encode()), to_hex(want));
    EXPECT_EQ(c.size(), want.size());
    EXPECT_EQ(to_hex(c.stream()), to_hex(want));
    EXPECT_TRUE(c.round_trip(want));
  }
}

// ---- The format's edge cases, one row each ----

struct EdgeCase {
  const char* what;
  std::function<void()> check;
};

TEST(CodecFormat, EdgeCases) {
  const Bytes eight_zeros(8, 0);
  const std::vector<EdgeCase> table = {
      {"an empty text string encodes as eight 0x00 bytes",
       [&] { EXPECT_EQ(base::encode_record(std::string()), eight_zeros); }},
      {"an empty map encodes as eight 0x00 bytes",
       [&] {
         EXPECT_EQ(base::encode_record(std::map<std::string, int>()), eight_zeros);
         EXPECT_EQ(base::encode_record(std::unordered_map<std::string, int>()), eight_zeros);
       }},
      {"an empty set encodes as eight 0x00 bytes",
       [&] {
         EXPECT_EQ(base::encode_record(std::set<std::string>()), eight_zeros);
         EXPECT_EQ(base::encode_record(std::unordered_set<uint32_t>()), eight_zeros);
       }},
      {"an empty list encodes as eight 0x00 bytes",
       [&] {
         EXPECT_EQ(base::encode_record(std::vector<Point>()), eight_zeros);
         EXPECT_EQ(base::encode_record(Bytes()), eight_zeros);
       }},
      {"an absent optional encodes as the single byte 0x00",
       [] { EXPECT_EQ(base::encode_record(std::optional<std::string>()), Bytes{0x00}); }},
      {"the present two-letter text ab encodes as 01 02 00 00 00 00 00 00 00 61 62",
       [] {
         EXPECT_EQ(base::encode_record(std::optional<std::string>("ab")), hex("01 02 00 00 00 00 00 00 00 61 62"));
       }},
      {"enumeration variant 3 with no content encodes as 03 00 00 00",
       [] { EXPECT_EQ(base::encode_record(Finger::Ring), hex("03 00 00 00")); }},
      {"f32 1.0 encodes as 00 00 80 3F", [] { EXPECT_EQ(base::encode_record(1.0f), hex("00 00 80 3F")); }},
      {"f32 NaN is written with its bit pattern unchanged and read back unchanged",
       [] {
         for (uint32_t bits : {0x7FC00000u, 0x7FC00001u, 0xFFBADBADu, 0x7F800001u}) {
           const Bytes b = base::encode_record(f32_from_bits(bits));
           uint32_t written;
           std::memcpy(&written, b.data(), 4);
           EXPECT_EQ(written, bits);
           auto back = base::decode_strict<float>(b);
           ASSERT_TRUE(back.has_value());
           uint32_t read;
           std::memcpy(&read, &*back, 4);
           EXPECT_EQ(read, bits);
         }
       }},
      {"a record followed by extra bytes decodes leniently and fails strictly",
       [] {
         Bytes b = base::encode_record(Point{1, 2});
         b.push_back(0xAA);
         auto lenient = base::decode_lenient<Point>(b);
         ASSERT_TRUE(lenient.has_value());
         EXPECT_EQ(*lenient, (Point{1, 2}));
         base::DecodeFailure kind{};
         auto strict = base::decode_strict<Point>(b, &kind);
         ASSERT_FALSE(strict.has_value());
         EXPECT_EQ(kind, base::DecodeFailure::trailing_bytes);
         EXPECT_EQ(strict.error(), "The data has 1 byte left over after the value.");
       }},
      {"a record cut one byte short fails in both readers",
       [] {
         const TextData t{"t", 1, {1, 2}, "x", {1, 2, 3, 4}, 5, 6};
         Bytes b = base::encode_record(t);
         b.pop_back();
         EXPECT_EQ(failure_of<TextData>(b, false), base::DecodeFailure::end_of_input);
         EXPECT_EQ(failure_of<TextData>(b, true), base::DecodeFailure::end_of_input);
         EXPECT_EQ(base::decode_lenient<TextData>(b).error(), "The data ended before the value was complete.");
       }},
      {"an optional tag byte of 0x02 fails",
       [] { EXPECT_EQ(failure_of<std::optional<uint8_t>>(hex("02 05")), base::DecodeFailure::bad_option_tag); }},
      {"a bool byte of 0x02 fails", [] { EXPECT_EQ(failure_of<bool>(hex("02")), base::DecodeFailure::bad_bool); }},
      {"a map whose count says 2^40 entries but whose input ends after three bytes fails with "
       "end of input, having reserved no more than 1 MiB",
       [] {
         Bytes b = base::encode_record(uint64_t{1} << 40);
         b.insert(b.end(), {1, 2, 3});
         for (int kind = 0; kind < 2; ++kind) {
           g_alloc = {};
           base::DecodeFailure f{};
           bool ok = kind == 0 ? base::decode_lenient<CountedUMap>(b, &f).has_value()
                               : base::decode_lenient<CountedMap>(b, &f).has_value();
           EXPECT_FALSE(ok);
           EXPECT_EQ(f, base::DecodeFailure::end_of_input);
           EXPECT_LE(g_alloc.peak, kMiB);
           EXPECT_EQ(g_alloc.live, 0u);
         }
       }},
      {"an enumeration index equal to the number of variants fails",
       [] {
         base::DecodeFailure f{};
         auto r = base::decode_strict<Finger>(hex("05 00 00 00"), &f);
         ASSERT_FALSE(r.has_value());
         EXPECT_EQ(f, base::DecodeFailure::bad_variant_index);
         EXPECT_EQ(r.error(), "invalid value: integer `5`, expected variant index 0 <= i < 5");
         EXPECT_TRUE(base::decode_strict<Finger>(hex("04 00 00 00")).has_value());
       }},
      {"a map encoded with a key twice decodes to one entry holding the second value",
       [] {
         Bytes b = base::encode_record(uint64_t{2});
         for (auto [k, v] : {std::pair{"k", 1u}, std::pair{"k", 2u}}) {
           const Bytes kb = base::encode_record(std::string(k));
           const Bytes vb = base::encode_record(uint32_t{v});
           append(b, kb);
           append(b, vb);
         }
         auto m = base::decode_strict<std::map<std::string, uint32_t>>(b);
         ASSERT_TRUE(m.has_value());
         EXPECT_EQ(*m, (std::map<std::string, uint32_t>{{"k", 2}}));
         auto u = base::decode_strict<std::unordered_map<std::string, uint32_t>>(b);
         ASSERT_TRUE(u.has_value());
         EXPECT_EQ(u->size(), 1u);
         EXPECT_EQ(u->at("k"), 2u);
       }},
      {"two encodings of the same map with different entry orders decode to equal maps",
       [] {
         auto entry = [](uint32_t k, const std::string& v) {
           Bytes b = base::encode_record(k);
           const Bytes vb = base::encode_record(v);
           append(b, vb);
           return b;
         };
         Bytes one = base::encode_record(uint64_t{2});
         Bytes two = one;
         const Bytes a = entry(1, "a"), c = entry(2, "c");
         append(one, a);
         append(one, c);
         append(two, c);
         append(two, a);
         ASSERT_NE(one, two);
         using M = std::unordered_map<uint32_t, std::string>;
         auto m1 = base::decode_strict<M>(one), m2 = base::decode_strict<M>(two);
         ASSERT_TRUE(m1.has_value() && m2.has_value());
         EXPECT_EQ(*m1, *m2);
         // And the writer is reproducible: both give the sorted bytes.
         EXPECT_EQ(base::encode_record(*m1), one);
         EXPECT_EQ(base::encode_record(*m2), one);
       }},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    row.check();
  }
}

// ---- every failure condition, from malformed input of each kind ----

struct FailureCase {
  const char* what;
  std::function<base::Result<bool>(const Bytes&)> decode;  // true when the value was read
  Bytes input;
  base::DecodeFailure want;
};

template <class T>
std::function<base::Result<bool>(const Bytes&)> lenient_as() {
  return [](const Bytes& b) -> base::Result<bool> {
    base::DecodeFailure f{};
    auto r = base::decode_lenient<T>(b, &f);
    if (r.has_value()) return true;
    return base::err(std::to_string(static_cast<int>(f)) + "|" + r.error());
  };
}

TEST(CodecFailures, EveryKindGivesAnErrorValue) {
  const uint64_t huge = uint64_t{1} << 62;
  auto with_count = [](uint64_t n, Bytes tail) {
    Bytes b = base::encode_record(n);
    append(b, tail);
    return b;
  };
  using F = base::DecodeFailure;
  const std::vector<FailureCase> table = {
      {"empty input for a u32", lenient_as<uint32_t>(), {}, F::end_of_input},
      {"a u64 cut short", lenient_as<uint64_t>(), hex("01 02 03"), F::end_of_input},
      {"an f64 cut short", lenient_as<double>(), hex("00 00 00 00"), F::end_of_input},
      {"a text length longer than what remains", lenient_as<std::string>(), with_count(4, hex("61 62")),
       F::end_of_input},
      {"a text length of 2^62", lenient_as<std::string>(), with_count(huge, hex("61")), F::end_of_input},
      {"a text length of 2^64-1", lenient_as<std::string>(), with_count(~uint64_t{0}, {}), F::end_of_input},
      {"a byte-string length of 2^62", lenient_as<Bytes>(), with_count(huge, hex("01 02")), F::end_of_input},
      {"a list count of 2^62 for u64 elements", lenient_as<std::vector<uint64_t>>(), with_count(huge, hex("01")),
       F::end_of_input},
      {"a list count of 2^62 for records", lenient_as<std::vector<TextData>>(), with_count(huge, {}), F::end_of_input},
      {"a list count of 2^62 for strings", lenient_as<std::vector<std::string>>(),
       with_count(huge, with_count(1, hex("61"))), F::end_of_input},
      {"a set count of 2^62", lenient_as<std::set<uint32_t>>(), with_count(huge, hex("01 00 00 00")), F::end_of_input},
      {"an unordered set count of 2^62", lenient_as<std::unordered_set<std::string>>(), with_count(huge, {}),
       F::end_of_input},
      {"a map count of 2^62", lenient_as<std::map<uint32_t, std::string>>(), with_count(huge, {}), F::end_of_input},
      {"a count of 2^62 empty records", lenient_as<std::vector<Unit>>(), with_count(huge, {}), F::end_of_input},
      {"a fixed array cut short", lenient_as<std::array<uint32_t, 3>>(), hex("01 00 00 00 02"), F::end_of_input},
      {"a variant index cut short", lenient_as<Shape>(), hex("01 00"), F::end_of_input},
      {"a variant's content cut short", lenient_as<Shape>(), hex("01 00 00 00 00 00 80"), F::end_of_input},
      {"an optional tag 0x02", lenient_as<std::optional<std::string>>(), hex("02"), F::bad_option_tag},
      {"an optional tag 0xFF inside a record", lenient_as<Flags>(), hex("01 FF"), F::bad_option_tag},
      {"an optional with no tag at all", lenient_as<std::optional<uint8_t>>(), {}, F::end_of_input},
      {"a bool byte 0x02", lenient_as<bool>(), hex("02"), F::bad_bool},
      {"a bool byte 0xFF inside a record", lenient_as<Flags>(), hex("FF 00"), F::bad_bool},
      {"a lone continuation byte", lenient_as<std::string>(), with_count(1, hex("80")), F::bad_utf8},
      {"an overlong encoding of '/'", lenient_as<std::string>(), with_count(2, hex("C0 AF")), F::bad_utf8},
      {"an encoded surrogate", lenient_as<std::string>(), with_count(3, hex("ED A0 80")), F::bad_utf8},
      {"a code point above U+10FFFF", lenient_as<std::string>(), with_count(4, hex("F4 90 80 80")), F::bad_utf8},
      {"a truncated sequence", lenient_as<std::string>(), with_count(2, hex("E2 9C")), F::bad_utf8},
      {"invalid UTF-8 in a record's text", lenient_as<Named>(), with_count(1, hex("FE")), F::bad_utf8},
      {"an enum index equal to the count", lenient_as<Finger>(), hex("05 00 00 00"), F::bad_variant_index},
      {"an enum index 2^32-1 in a record", lenient_as<FingerMark>(), hex("FF FF FF FF"), F::bad_variant_index},
      {"a variant index equal to the count", lenient_as<Shape>(), hex("03 00 00 00"), F::bad_variant_index},
      {"records nested deeper than the guard", lenient_as<Node>(),
       [] {
         Bytes b;
         for (int i = 0; i < 100000; ++i) {
           const Bytes one = base::encode_record(uint64_t{1});
           append(b, one);
         }
         return b;
       }(),
       F::too_deep},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    auto r = row.decode(row.input);
    ASSERT_FALSE(r.has_value());
    const std::string& e = r.error();
    EXPECT_EQ(e.substr(0, e.find('|')), std::to_string(static_cast<int>(row.want))) << e;
    EXPECT_GT(e.size(), e.find('|') + 10) << "the error has a sentence";
  }
}

TEST(CodecFailures, SentencesNameTheProblem) {
  EXPECT_EQ(base::decode_lenient<uint32_t>(hex("01")).error(), "The data ended before the value was complete.");
  EXPECT_EQ(base::decode_lenient<std::optional<uint8_t>>(hex("07")).error(),
            "An optional value's tag byte was 7; only 0 (absent) and 1 (present) are valid.");
  EXPECT_EQ(base::decode_lenient<bool>(hex("02")).error(),
            "A true-or-false value's byte was 2; only 0 (false) and 1 (true) are valid.");
  EXPECT_EQ(base::decode_lenient<std::string>(hex("01 00 00 00 00 00 00 00 FF")).error(),
            "A text string in the data is not valid UTF-8.");
  EXPECT_EQ(base::decode_strict<uint8_t>(hex("01 02 03")).error(), "The data has 2 bytes left over after the value.");
}

TEST(CodecFailures, DepthWithinTheGuardReads) {
  Node n;
  Node* at = &n;
  for (int i = 0; i < 200; ++i) at = &at->children.emplace_back();
  auto back = base::decode_strict<Node>(base::encode_record(n));
  ASSERT_TRUE(back.has_value()) << back.error();
}

TEST(CodecFailures, EveryTruncationOfARichValueFailsCleanly) {
  Rich r{{TextData{"a", 1, {1, 2}, "t", {1, 2, 3, 4}, 3, 9}},
         {{"p", Point{1, 2}}, {"u", Unit{}}, {"i", Id{"x"}}},
         Bytes{1, 2, 3},
         {"x", "y"}};
  const Bytes full = base::encode_record(r);
  for (std::size_t n = 0; n < full.size(); ++n) {
    const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
    base::DecodeFailure f{};
    auto d = base::decode_lenient<Rich>(cut, &f);
    ASSERT_FALSE(d.has_value()) << n;
    EXPECT_EQ(f, base::DecodeFailure::end_of_input) << n;
  }
  // Every single-byte corruption gives a value or an error, never a crash.
  for (std::size_t i = 0; i < full.size(); ++i) {
    for (uint8_t v : {uint8_t{0x00}, uint8_t{0x02}, uint8_t{0x80}, uint8_t{0xFF}}) {
      Bytes b = full;
      b[i] = v;
      (void)base::decode_strict<Rich>(b);
    }
  }
  auto back = base::decode_strict<Rich>(full);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(base::encode_record(*back), full);
}

// ---- the reservation cap, with a counting allocator ----

TEST(CodecReservation, DamagedCountsReserveAtMostOneMiB) {
  const uint64_t huge = uint64_t{1} << 40;
  auto with_count = [](uint64_t n, std::size_t tail) {
    Bytes b = base::encode_record(n);
    b.resize(b.size() + tail, 0x01);
    return b;
  };
  struct Row {
    const char* what;
    std::function<bool(const Bytes&)> decode;
  };
  const std::vector<Row> rows = {
      {"list of records", [](const Bytes& b) { return base::decode_lenient<CountedPoints>(b).has_value(); }},
      {"list of strings", [](const Bytes& b) { return base::decode_lenient<CountedStrings>(b).has_value(); }},
      {"byte string", [](const Bytes& b) { return base::decode_lenient<CountedBytes>(b).has_value(); }},
      {"hash map", [](const Bytes& b) { return base::decode_lenient<CountedUMap>(b).has_value(); }},
      {"ordered map", [](const Bytes& b) { return base::decode_lenient<CountedMap>(b).has_value(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    g_alloc = {};
    EXPECT_FALSE(row.decode(with_count(huge, 3)));
    EXPECT_LE(g_alloc.largest, kMiB);
    EXPECT_LE(g_alloc.peak, kMiB);
    EXPECT_EQ(g_alloc.live, 0u);
  }
  // A byte string whose length exceeds what remains fails before any allocation.
  g_alloc = {};
  EXPECT_FALSE(base::decode_lenient<CountedBytes>(with_count(1000, 999)).has_value());
  EXPECT_EQ(g_alloc.calls, 0u);
}

TEST(CodecReservation, ListsGrowPastTheCapWhenTheElementsAreThere) {
  // 300,000 points (2.4 MB) exceed the 1 MiB reservation and still read.
  CountedPoints pts(300000, Point{1, 2});
  const Bytes b = base::encode_record(pts);
  auto back = base::decode_strict<CountedPoints>(b);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->size(), pts.size());
  // A large byte string is read whole.
  Bytes big(3 * kMiB, 0x5A);
  auto bb = base::decode_strict<Bytes>(base::encode_record(big));
  ASSERT_TRUE(bb.has_value());
  EXPECT_EQ(*bb, big);
}

// ---- the three writers ----

namespace {
// A stream buffer that accepts `limit` bytes, then fails every write.
class FailingBuf : public std::streambuf {
 public:
  explicit FailingBuf(std::size_t limit) : limit_(limit) {}
  std::string written;

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const std::size_t room = limit_ - std::min(limit_, written.size());
    const std::size_t take = std::min<std::size_t>(room, static_cast<std::size_t>(n));
    written.append(s, take);
    ++calls;
    return static_cast<std::streamsize>(take);
  }
  int_type overflow(int_type c) override {
    if (written.size() >= limit_ || traits_type::eq_int_type(c, traits_type::eof())) return traits_type::eof();
    written += traits_type::to_char_type(c);
    return c;
  }

 public:
  int calls = 0;

 private:
  std::size_t limit_;
};
}  // namespace

TEST(CodecWriters, SizeAndStreamAgreeWithTheVector) {
  std::map<std::string, TextData> texts;
  for (int i = 0; i < 200; ++i)
    texts["id" + std::to_string(i)] = TextData{"id" + std::to_string(i),
                                               static_cast<uint16_t>(i),
                                               {1.0f * i, 2},
                                               std::string(i, 'x'),
                                               {1, 2, 3, 4},
                                               20,
                                               i % 2 ? std::optional<int64_t>(i) : std::nullopt};
  const Bytes v = base::encode_record(texts);
  EXPECT_EQ(base::encoded_size(texts), v.size());
  std::ostringstream os;
  ASSERT_TRUE(base::encode_into(texts, os).has_value());
  EXPECT_EQ(os.str(), std::string(v.begin(), v.end()));
  // A value with a large byte string goes to the stream too.
  std::pair<std::string, Bytes> big{"pdf", Bytes(100000, 7)};
  std::ostringstream os2;
  ASSERT_TRUE(base::encode_into(big, os2).has_value());
  const Bytes vb = base::encode_record(big);
  EXPECT_EQ(os2.str(), std::string(vb.begin(), vb.end()));
}

TEST(CodecWriters, TheFirstFailedWriteStopsAndIsReturned) {
  std::pair<std::string, Bytes> value{"head", Bytes(200000, 9)};
  const Bytes full = base::encode_record(value);
  FailingBuf buf(1000);
  std::ostream os(&buf);
  auto r = base::encode_into(value, os);
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("Could not write the data"), std::string::npos) << r.error();
  // What was written before the failure stays, and is a prefix of the encoding.
  EXPECT_EQ(buf.written.size(), 1000u);
  EXPECT_EQ(buf.written, std::string(full.begin(), full.begin() + 1000));
  const int calls = buf.calls;
  EXPECT_LE(calls, 2) << "no writes after the first failure";
}

TEST(CodecWriters, EncodeRecordAllocatesOnce) {
  // encode_record sizes first: the vector's capacity is exactly the size.
  std::vector<TextData> v(50, TextData{"abc", 1, {1, 2}, "hello", {1, 2, 3, 4}, 20, 5});
  const Bytes b = base::encode_record(v);
  EXPECT_EQ(b.capacity(), b.size());
  EXPECT_EQ(b.size(), base::encoded_size(v));
}

TEST(CodecWriters, EncodeAppendAddsAfterExistingBytes) {
  Bytes out{0xAA};
  base::encode_append(Point{1, 2}, out);
  Bytes want{0xAA};
  const Bytes p = base::encode_record(Point{1, 2});
  append(want, p);
  EXPECT_EQ(out, want);
}

TEST(CodecWriters, UnorderedContainersAreWrittenSorted) {
  std::unordered_set<std::string> s;
  std::set<std::string> sorted;
  for (int i = 0; i < 100; ++i) {
    std::string k(1, 'k');
    k += std::to_string(i * 7919 % 101);
    s.insert(k);
    sorted.insert(k);
  }
  EXPECT_EQ(base::encode_record(s), base::encode_record(sorted));
  std::ostringstream os;
  ASSERT_TRUE(base::encode_into(s, os).has_value());
  const Bytes b = base::encode_record(sorted);
  EXPECT_EQ(os.str(), std::string(b.begin(), b.end()));
  EXPECT_EQ(base::encoded_size(s), b.size());
}

TEST(CodecWriters, FixedSizesAreKnownAtCompileTime) {
  using base::codec_detail::fixed_size;
  using base::codec_detail::kVariable;
  using base::codec_detail::min_size;
  static_assert(fixed_size<Point>() == 8);
  static_assert(fixed_size<Unit>() == 0);
  static_assert(fixed_size<std::array<Point, 3>>() == 24);
  static_assert(fixed_size<std::tuple<uint8_t, Finger, double>>() == 13);
  static_assert(fixed_size<TextData>() == kVariable);
  static_assert(min_size<TextData>() == 8 + 2 + 8 + 8 + 4 + 4 + 1);
  static_assert(min_size<Shape>() == 4);
  EXPECT_EQ(base::encoded_size(std::vector<Point>(10)), 8u + 80u);
}

TEST(CodecWriters, EverySupportedTypeRoundTrips) {
  All a{true,
        -8,
        8,
        -16,
        16,
        -32,
        32,
        -64,
        64,
        1.5f,
        -2.25,
        "s\u00e9",
        {0, 255},
        {{"a"}, {}, {"b", "c"}},
        {-1, 5},
        {9, 1, 5},
        {{"p", Point{1, 2}}, {"n", std::nullopt}},
        {{7, {1}}, {3, {}}},
        std::optional<bool>(false),
        {Id{"x"}, Id{""}},
        {Finger::Little, Id{"q"}},
        {},
        {Unit{}, {}, -1},
        Point{3, 4},
        {true, false, true}};
  const Bytes b = base::encode_record(a);
  EXPECT_EQ(b.size(), base::encoded_size(a));
  auto back = base::decode_strict<All>(b);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(base::encode_record(*back), b);
  EXPECT_EQ(back->umap.at(7), Bytes{1});
  EXPECT_EQ(std::get<Point>(back->var), (Point{3, 4}));
  EXPECT_EQ(back->bits, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(std::get<Id>(back->pair.second).value, "q");
  ASSERT_TRUE(back->opt.has_value());
  EXPECT_EQ(*back->opt, std::optional<bool>(false));
}

namespace {
struct PairHash {
  std::size_t operator()(const std::pair<int, int>& p) const {
    return std::hash<int>()(p.first) * 31 + std::hash<int>()(p.second);
  }
};
}  // namespace

TEST(CodecWriters, HashSetsOfPairsAreSortedWhole) {
  std::unordered_set<std::pair<int, int>, PairHash> s;
  std::set<std::pair<int, int>> sorted;
  for (int i = 0; i < 50; ++i) {
    s.insert({i % 3, 50 - i});
    sorted.insert({i % 3, 50 - i});
  }
  EXPECT_EQ(base::encode_record(s), base::encode_record(sorted));
}

TEST(CodecReaders, DecodePrefixTellsWhereTheValueEnds) {
  Bytes b = base::encode_record(std::string("abc"));
  append(b, base::encode_record(uint16_t{7}));
  std::size_t used = 0;
  auto s = base::decode_prefix<std::string>(b, used);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(*s, "abc");
  EXPECT_EQ(used, 11u);
  auto n = base::decode_strict<uint16_t>(std::span<const uint8_t>(b).subspan(used));
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(*n, 7);
}
