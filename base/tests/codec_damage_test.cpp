// The binary record codec on damaged data: every truncation and
// corruption of a rich value, and the reservation cap (a counting allocator).
#include "base/tests/codec_test_support.hpp"

using namespace codec_test;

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
