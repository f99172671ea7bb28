// The binary record codec: every supported type written and read back, hash sets of pairs
// written sorted, and a prefix read that tells where the value ends.
#include "base/tests/codec_test_support.hpp"

using namespace codec_test;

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
  // The same bytes again, but for the order of the hash tables' entries.
  EXPECT_EQ(base::encoded_size(*back), b.size());
  EXPECT_EQ(back->uset, a.uset);
  EXPECT_EQ(back->umap, a.umap);
  EXPECT_EQ(back->nested, a.nested);
  EXPECT_EQ(back->map, a.map);
  EXPECT_EQ(back->umap.at(7), Bytes{1});
  EXPECT_EQ(std::get<Point>(back->var), (Point{3, 4}));
  EXPECT_EQ(back->bits, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(std::get<Id>(back->pair.second).value, "q");
  ASSERT_TRUE(back->opt.has_value());
  EXPECT_EQ(*back->opt, std::optional<bool>(false));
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
