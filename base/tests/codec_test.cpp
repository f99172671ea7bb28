#include "base/src/codec.hpp"

#include <gtest/gtest.h>

namespace {
struct Sample {
  std::string text;
  std::optional<float> size;
  std::map<std::string, int32_t> counts;
  TESSALINE_RECORD(Sample, text, size, counts)
};
}  // namespace

TEST(Codec, RoundTripSmoke) {
  Sample s{"ab", 1.0f, {{"k", 5}}};
  auto bytes = base::encode_record(s);
  EXPECT_EQ(bytes.size(), base::encoded_size(s));
  auto back = base::decode_strict<Sample>(bytes);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(back->text, "ab");
  EXPECT_EQ(back->counts.at("k"), 5);
}
