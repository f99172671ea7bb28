// The binary record codec: the format's edge cases as a table. The bytes against golden vectors
// are in codec_golden_test.cpp, the failure conditions and the reservation cap in
// codec_failures_test.cpp, the three writers agreeing in codec_writers_test.cpp.
#include "base/tests/codec_test_support.hpp"

// g++ 12, inlining the encoding of an empty string into this file's table, warns that its copy of
// no bytes would write past the end of the eight-byte buffer: the copy is guarded by its length.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif

using namespace codec_test;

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
