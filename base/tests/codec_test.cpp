// The binary record codec: the format's edge cases as a table (the rows about reading are made in
// codec_edge_cases_reading.cpp). The bytes against golden vectors are in codec_golden_test.cpp,
// the failure conditions and the reservation cap in codec_failures_test.cpp, the three writers
// agreeing in codec_writers_test.cpp.
#include "base/tests/codec_test_support.hpp"
#include "base/tests/codec_edge_cases.hpp"

// g++ 12, inlining the encoding of an empty string into this file's table, warns that its copy of
// no bytes would write past the end of the eight-byte buffer: the copy is guarded by its length.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif

using namespace codec_test;

// ---- The format's edge cases, one row each ----

TEST(CodecFormat, EdgeCases) {
  const Bytes eight_zeros(8, 0);
  std::vector<EdgeCase> table = {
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
  };
  for (EdgeCase& row : reading_edge_cases()) table.push_back(std::move(row));
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    row.check();
  }
}
