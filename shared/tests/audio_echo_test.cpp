// The stored take and take-note records, byte for byte as the room document holds them, and who
// a take waits for.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "shared/src/audio_echo/audio_echo.hpp"

namespace shared::audio_echo {
namespace {

std::vector<std::uint8_t> le64(std::uint64_t v) {
  std::vector<std::uint8_t> out;
  for (int i = 0; i < 8; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
  return out;
}

std::vector<std::uint8_t> join(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A take of "Ann" on pin "p1", 1.5 s long, written out field by field.
const std::vector<std::uint8_t> kTake =
    join({le64(2), {'p', '1'}, le64(3), {'A', 'n', 'n'}, {0x00, 0x00, 0xC0, 0x3F}, le64(3), {1, 2, 3}});

TEST(AudioEchoRecords, TakeBytesAreTheFieldsInOrder) {
  const EchoTake take{"p1", "Ann", 1.5f, {1, 2, 3}};
  EXPECT_EQ(take.encode(), kTake);
  EXPECT_EQ(kTake.size(), 28u + 2 + 3 + 3);
  const auto back = EchoTake::decode(kTake);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->parent_id, "p1");
  EXPECT_EQ(back->author, "Ann");
  EXPECT_FLOAT_EQ(back->duration_secs, 1.5f);
  EXPECT_EQ(back->audio_bytes, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(decode_parent_id(kTake), "p1");
}

TEST(AudioEchoRecords, TrailingBytesAreAcceptedAndCutOrBadOnesAreNot) {
  std::vector<std::uint8_t> longer = kTake;
  longer.push_back(7);
  EXPECT_TRUE(EchoTake::decode(longer));
  for (std::size_t cut = 0; cut < kTake.size(); ++cut) {
    EXPECT_FALSE(EchoTake::decode(std::span<const std::uint8_t>(kTake.data(), cut))) << cut;
    EXPECT_FALSE(decode_whole_parent_id(std::span<const std::uint8_t>(kTake.data(), cut))) << cut;
  }
  EXPECT_EQ(decode_whole_parent_id(longer), "p1");
  // Only the pin id is needed to find a take's pin.
  EXPECT_EQ(decode_parent_id(std::span<const std::uint8_t>(kTake.data(), 10)), "p1");
  EXPECT_FALSE(decode_parent_id(std::span<const std::uint8_t>(kTake.data(), 9)));
  std::vector<std::uint8_t> bad_utf8 = kTake;
  bad_utf8[8] = 0xFF;
  EXPECT_FALSE(decode_parent_id(bad_utf8));
  EXPECT_FALSE(EchoTake::decode(bad_utf8));
  // A length beyond the buffer is not trusted.
  std::vector<std::uint8_t> huge = kTake;
  huge[7] = 0x80;
  EXPECT_FALSE(decode_parent_id(huge));
}

TEST(AudioEchoRecords, NotesWithAndWithoutFeedback) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::optional<TakeNote> note;
  };
  const Case cases[] = {
      {{1, 0}, TakeNote{true, std::nullopt}},
      {{0, 0, 9, 9}, TakeNote{false, std::nullopt}},  // trailing bytes
      {join({{1, 1}, le64(2), {'o', 'k'}}), TakeNote{true, "ok"}},
      {{2, 0}, std::nullopt},  // a bool is 0 or 1
      {{1, 2}, std::nullopt},  // so is an option tag
      {{1}, std::nullopt},
      {join({{1, 1}, le64(3), {'o', 'k'}}), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = TakeNote::decode(c.bytes);
    ASSERT_EQ(got.has_value(), c.note.has_value()) << testing::PrintToString(c.bytes);
    if (!got) continue;
    EXPECT_EQ(got->reviewed, c.note->reviewed);
    EXPECT_EQ(got->feedback, c.note->feedback);
    EXPECT_EQ(TakeNote::decode(got->encode())->feedback, got->feedback);
  }
  EXPECT_EQ((TakeNote{true, "ok"}.encode()), join({{1, 1}, le64(2), {'o', 'k'}}));
}

TEST(AudioEchoRecords, ATakeWaitsForTheHostAndThePinsAuthorUntilReviewed) {
  const std::optional<TakeNote> none, open = TakeNote{false, "again"}, reviewed = TakeNote{true, std::nullopt};
  struct Case {
    const char* user;
    TakeRole role;
    const std::optional<TakeNote>& note;
    bool is_new;
  };
  const Case cases[] = {
      {"ana", TakeRole::Guest, none, true},     {"ana", TakeRole::Guest, open, true},
      {"ana", TakeRole::Guest, reviewed, false}, {"ana", TakeRole::Solo, none, true},
      {"ben", TakeRole::Guest, none, false},    {"", TakeRole::Host, none, true},
      {"ben", TakeRole::Host, reviewed, false}, {" ana", TakeRole::Guest, none, false},
      {"  ", TakeRole::Guest, none, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_new_for("ana", c.user, c.role, c.note), c.is_new) << '"' << c.user << "\" " << int(c.role);
  EXPECT_FALSE(is_new_for("  ", "  ", TakeRole::Guest, none)) << "a blank name is nobody's";
}

}  // namespace
}  // namespace shared::audio_echo
