// A list a pointer wide: it behaves as a vector of its elements does, operation by operation, and
// both codecs store it exactly as they store a vector.
#include "base/src/slim_list.hpp"

#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>
#include <vector>

#include "base/src/codec_templates.hpp"
#include "base/src/json_codec.hpp"

namespace {

struct Item {
  std::vector<int32_t> values;
  std::string name;
  TESSALINE_RECORD(Item, values, name)
  friend bool operator==(const Item&, const Item&) = default;
};

struct WithVectors {
  uint8_t before = 0;
  std::vector<Item> items;
  std::vector<int32_t> numbers;
  uint8_t after = 0;
  TESSALINE_RECORD(WithVectors, before, items, numbers, after)
};

struct WithSlimLists {
  uint8_t before = 0;
  base::SlimList<Item> items;
  base::SlimList<int32_t> numbers;
  uint8_t after = 0;
  TESSALINE_RECORD(WithSlimLists, before, items, numbers, after)
  friend bool operator==(const WithSlimLists&, const WithSlimLists&) = default;
};

static_assert(sizeof(base::SlimList<Item>) == sizeof(void*));

TEST(SlimList, StoredAsAVectorIs) {
  const std::vector<std::pair<std::vector<Item>, std::vector<int32_t>>> cases = {
      {{}, {}},
      {{Item{{3, -1}, "a"}}, {}},
      {{}, {7, -8, 1 << 30}},
      {{Item{{}, ""}, Item{{1, 2, 3}, "long enough to live outside the string"}}, {0}},
  };
  for (const auto& [items, numbers] : cases) {
    SCOPED_TRACE(::testing::Message() << items.size() << " items, " << numbers.size() << " numbers");
    const WithVectors wide{7, items, numbers, 9};
    const WithSlimLists slim{7, items, numbers, 9};
    const auto bytes = base::encode_record(wide);
    EXPECT_EQ(base::encode_record(slim), bytes);
    auto back = base::decode_strict<WithSlimLists>(bytes);
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(*back, slim);
    const std::string text = base::json::write(wide);
    EXPECT_EQ(base::json::write(slim), text);
    auto read = base::json::read<WithSlimLists>(text);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(*read, slim);
  }
  // A damaged count is refused before anything is made of it.
  auto bytes = base::encode_record(WithVectors{1, {}, {5}, 2});
  bytes.resize(bytes.size() - 3);
  EXPECT_FALSE(base::decode_strict<WithSlimLists>(bytes).has_value());
}

template <class L>
std::vector<std::string> contents(const L& l) {
  return std::vector<std::string>(l.begin(), l.end());
}

// Random edits, the same on a standard vector and on the list, with elements that own memory (a
// sanitizer run sees any element built twice, left unbuilt or not destroyed).
TEST(SlimList, EditsAsAVectorDoes) {
  std::mt19937 rng(103);
  for (int round = 0; round < 20; ++round) {
    std::vector<std::string> want;
    base::SlimList<std::string> got;
    for (int step = 0; step < 300; ++step) {
      const std::string v = "element " + std::to_string(rng() % 1000) + std::string(rng() % 40, 'x');
      const std::size_t at = want.empty() ? 0 : rng() % (want.size() + 1);
      switch (rng() % 12) {
        case 0: want.push_back(v), got.push_back(v); break;
        case 1: want.emplace_back(v), got.emplace_back(v); break;
        case 2: want.insert(want.begin() + long(at), v), got.insert(got.begin() + at, v); break;
        case 3:
          if (!want.empty()) {
            const std::size_t i = rng() % want.size();
            want.erase(want.begin() + long(i)), got.erase(got.begin() + i);
          }
          break;
        case 4: {
          const std::size_t n = rng() % 20;
          want.resize(n), got.resize(n);
          break;
        }
        case 5: {
          const std::size_t n = rng() % 20;
          want.resize(n, v), got.resize(n, v);
          break;
        }
        case 6:
          if (!want.empty()) want.pop_back(), got.pop_back();
          break;
        case 7: {
          const std::size_t from = want.empty() ? 0 : rng() % want.size();
          const std::size_t to = from + (want.size() > from ? rng() % (want.size() - from + 1) : 0);
          want.erase(want.begin() + long(from), want.begin() + long(to));
          got.erase(got.begin() + from, got.begin() + to);
          break;
        }
        case 8: {
          // Its own elements inserted into itself.
          const std::vector<std::string> copy = want;
          want.insert(want.begin() + long(at), copy.begin(), copy.end());
          got.insert(got.begin() + at, got.begin(), got.end());
          break;
        }
        case 9:
          // An element of its own, pushed while the list must grow.
          if (!want.empty()) {
            want.shrink_to_fit(), got.shrink_to_fit();
            const std::string first = want.front();
            want.push_back(first), got.push_back(got.front());
          }
          break;
        case 10: {
          std::erase_if(want, [](const std::string& s) { return s.size() % 3 == 0; });
          erase_if(got, [](const std::string& s) { return s.size() % 3 == 0; });
          break;
        }
        case 11: {
          base::SlimList<std::string> copied = got;
          got = std::move(copied);
          break;
        }
      }
      ASSERT_EQ(contents(got), want) << "round " << round << ", step " << step;
      ASSERT_EQ(got.size(), want.size());
      ASSERT_EQ(got.empty(), want.empty());
    }
    got.clear();
    EXPECT_TRUE(got.empty());
  }
}

TEST(SlimList, CopiesAreTheirOwnAndCompareByValue) {
  base::SlimList<int32_t> a{3, 1, 2};
  base::SlimList<int32_t> b = a;
  b.push_back(4);
  EXPECT_EQ(a.size(), 3u);
  EXPECT_FALSE(a == b);
  b = a;
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(base::SlimList<int32_t>() == base::SlimList<int32_t>(std::vector<int32_t>{}));
  // A copy holds room for its elements only.
  base::SlimList<int32_t> grown;
  for (int i = 0; i < 5; ++i) grown.push_back(i);
  EXPECT_EQ(base::SlimList<int32_t>(grown).capacity(), 5u);
  // Iterated, sorted and seen through a span as a contiguous list is.
  std::sort(a.begin(), a.end());
  const std::span<const int32_t> view = a;
  EXPECT_EQ(std::vector<int32_t>(view.begin(), view.end()), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(a.to_vector(), (std::vector<int32_t>{1, 2, 3}));
  // Moved from, a list is empty and holds nothing.
  base::SlimList<int32_t> moved = std::move(a);
  EXPECT_TRUE(a.empty());  // NOLINT(bugprone-use-after-move): a moved-from list is empty
  EXPECT_EQ(a.data(), nullptr);
  EXPECT_EQ(moved.size(), 3u);
}

}  // namespace
