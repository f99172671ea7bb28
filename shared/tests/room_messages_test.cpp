/*
 * Holds the room message codec to one frame spelled out byte by byte, to a round trip of a sample
 * of each kind, and to refusing frames that end early. The last two checks share one_of_each(),
 * whose size must match the number of alternatives in MessagePayload, so a new kind needs a sample
 * there before the round trip passes.
 */
#include "shared/src/room_messages/room_messages.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace rm = shared::room_messages;
using rm::Bytes;

namespace {

// One value of every kind, each field set to something other than its default where it can be.
std::vector<rm::MessagePayload> one_of_each() {
  using shared::metronome::MetronomeAudience;
  using shared::metronome::MetronomeSound;
  // The edge values reveal a field that is carried too narrowly: 65535 is the largest page two
  // bytes can hold, and 2^40 does not fit in 32 bits.
  return {
      rm::InitRoom{"AB12CD", {1, 2, 3}, {4, 5}, "token", "0.1.87"},
      rm::JoinRoom{"AB12CD", std::nullopt, "0.1.87"},
      rm::RoomState{{0x25, 0x50}, {}},
      rm::SyncUpdate{"AB12CD", {1, 2}},
      rm::ViewportUpdate{"R", "ann", 7, rm::Point{0.25f, 0.5f}, 3, rm::Point{0.5f, 0.5f}, rm::Point{1, 0.4f}, 1280.0f,
                         std::nullopt},
      rm::ServerError{"Room is full"},
      rm::UpdateRequired{"0.2.0", "https://example.test/dl", "Please update"},
      rm::CrashReport{"ann", "macos", "frame 0"},
      rm::RequestToPresent{"R", "ann", "ann"},
      rm::Resync{"R", "ann", {0}},
      rm::Presence{"R", {"ann", "bob", ""}},
      rm::ReplaceDocument{"R", {9}, {8, 7}},
      rm::ReadOnly{true},
      rm::HostStatus{true},
      rm::PresenterFlash{"R", "ann", 2, rm::Point{0.1f, 0.9f}, 28.3465f},
      rm::RoomMarkups{"R", {1, 0}},
      rm::PageLayout{"R", "ann", true, false, true},
      rm::MarkupArrivalFlash{"R", "ann", 65535, rm::Point{0, 1}, "Pen stroke"},
      rm::MetronomeState{"R", "ann", true, 96, 3, MetronomeSound::HighLow, true, MetronomeAudience::Everyone,
                         uint64_t{1} << 40},
      rm::MetronomeMute{"R", "bob", true},
      rm::PageLayoutBook{"R", "bob", true},
      rm::AuditionState{"R", "ann", R"({"playing":true})"},
      rm::AuditionNoteTap{"R", "ann", R"({"bar":3})"},
      rm::AuditionMute{"R", "bob", true},
      rm::MetronomePulse{"R", "ann", "{}"},
      rm::ChordAudition{"R", "ann", R"({"root":"C"})"},
  };
}

}  // namespace

TEST(RoomMessages, SyncUpdateExampleIsTwentyEightBytes) {
  // 4 bytes of index, 8 + 6 for the room code and 8 + 2 for the data make 28.
  const Bytes expected = {3,   0,   0,   0,   6, 0, 0, 0, 0, 0, 0, 0, 'A', 'B',
                          '1', '2', 'C', 'D', 2, 0, 0, 0, 0, 0, 0, 0, 1,   2};
  EXPECT_EQ(rm::encode_message(rm::SyncUpdate{"AB12CD", {1, 2}}), expected);
  auto back = rm::decode_message(expected);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(std::get<rm::SyncUpdate>(*back), (rm::SyncUpdate{"AB12CD", {1, 2}}));
}

TEST(RoomMessages, EveryKindRoundTripsUnderItsWireIndex) {
  const auto all = one_of_each();
  ASSERT_EQ(all.size(), std::variant_size_v<rm::MessagePayload>);
  for (const auto& m : all) {
    const Bytes bytes = rm::encode_message(m);
    uint32_t index;
    // Copies the four bytes in host order, which gives the wire number on a little-endian machine.
    // The table lookup is needed because unused wire numbers make it differ from the variant
    // position.
    std::memcpy(&index, bytes.data(), 4);
    EXPECT_EQ(index, rm::kWireIndex[m.index()]);
    auto back = rm::decode_message(bytes);
    ASSERT_TRUE(back) << "kind " << index << ": " << back.error();
    EXPECT_EQ(*back, m) << "kind " << index;
  }
}

TEST(RoomMessages, EveryCutShortFrameFails) {
  for (const auto& m : one_of_each()) {
    const Bytes bytes = rm::encode_message(m);
    // Runs from the empty frame up to one byte short of the whole. The span still points into the
    // full buffer, so a decoder that read past n would find good bytes and succeed, which is what
    // this catches.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      EXPECT_FALSE(rm::decode_message(std::span(bytes).first(n)))
          << "kind " << rm::kWireIndex[m.index()] << " cut to " << n << " of " << bytes.size() << " bytes";
    }
  }
}
