// A value kept out of line: stored, in both codecs, exactly as an optional of it is; copied deep;
// compared by value.
#include "base/src/boxed.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/src/codec_templates.hpp"
#include "base/src/json_codec.hpp"

namespace {

struct Inner {
  std::vector<int32_t> values;
  std::string name;
  TESSALINE_RECORD(Inner, values, name)
  friend bool operator==(const Inner&, const Inner&) = default;
};

// Inline and OutOfLine have the same fields in the same order and differ only in how inner is
// held, so a difference in output comes from that. The plain bytes on both sides would come back
// wrong if inner took up more or less room than it should.
struct Inline {
  uint8_t before = 0;
  std::optional<Inner> inner;
  uint8_t after = 0;
  TESSALINE_RECORD(Inline, before, inner, after)
};

struct OutOfLine {
  uint8_t before = 0;
  base::Boxed<Inner> inner;
  uint8_t after = 0;
  TESSALINE_RECORD(OutOfLine, before, inner, after)
  friend bool operator==(const OutOfLine&, const OutOfLine&) = default;
};

TEST(Boxed, StoredAsAnOptionalIs) {
  for (const std::optional<Inner>& inner : {std::optional<Inner>(), std::optional<Inner>(Inner{{3, -1}, "a"})}) {
    SCOPED_TRACE(inner ? "a value" : "none");
    const Inline in{7, inner, 9};
    const OutOfLine out{7, inner, 9};
    const auto bytes = base::encode_record(in);
    EXPECT_EQ(base::encode_record(out), bytes);
    // Equal bytes cover writing only; this reads them into the boxed form, where 7 and 9 must
    // still surround inner.
    auto back = base::decode_strict<OutOfLine>(bytes);
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(*back, out);
    const std::string text = base::json::write(in);
    EXPECT_EQ(base::json::write(out), text);
    auto read = base::json::read<OutOfLine>(text);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(*read, out);
  }
}

TEST(Boxed, CopiesAreTheirOwnAndCompareByValue) {
  base::Boxed<Inner> a = Inner{{1}, "x"};
  base::Boxed<Inner> b = a;
  ASSERT_TRUE(b);
  // Changed through b alone: had the copy shared its value, a would now hold {1, 2} as well.
  b->values.push_back(2);
  EXPECT_EQ(a->values, std::vector<int32_t>{1});
  EXPECT_FALSE(a == b);
  b = a;
  EXPECT_TRUE(a == b);
  // Built from itself: the new value is made before the old one goes.
  a = *a;
  EXPECT_EQ(a->name, "x");
  b.reset();
  EXPECT_FALSE(b.has_value());
  EXPECT_TRUE(b == std::nullopt);
  EXPECT_FALSE(a == b);
  b = std::optional<Inner>(Inner{{}, "y"});
  EXPECT_EQ(b->name, "y");
  // Assigning an empty optional must clear the box, not leave "y" in it.
  b = std::optional<Inner>();
  EXPECT_TRUE(b == base::Boxed<Inner>());
}

}  // namespace
