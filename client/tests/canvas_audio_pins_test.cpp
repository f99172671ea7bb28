/*
 * Checks the readers of audio pins against records encoded on the spot: first the head of one pin,
 * compared with the full decoding of the same bytes, then the authors gathered from a shared map
 * that also holds unreadable entries.
 */
#include "client/src/canvas/paint/audio_pins.hpp"

#include <gtest/gtest.h>

#include "base/src/codec.hpp"
#include "base/src/codec_templates.hpp"
#include "client/src/model/stamps.hpp"

namespace client::canvas::paint {
namespace {

// The pin's head read without the recording agrees with the record decoded whole, and a buffer
// the whole decoding refuses is refused too.
TEST(CanvasAudioPins, HeadAgreesWithTheWholeRecord) {
  model::AudioData pin{"pin-1", "ana", 3, {0.5f, 0.25f}, std::vector<std::uint8_t>(5000, 7)};
  const auto bytes = base::encode_record(pin);
  const auto whole = base::decode_lenient<model::AudioData>(bytes);
  ASSERT_TRUE(whole);
  EXPECT_EQ(read_pin_head(bytes), (PinHead{whole->id, whole->author}));
  // From an empty buffer to one short of a single byte: the last cut keeps nearly all of the
  // 5000-byte recording, yet must still be refused.
  for (std::size_t cut : {std::size_t(0), std::size_t(5), std::size_t(20), bytes.size() - 1}) {
    const std::span<const std::uint8_t> part(bytes.data(), cut);
    EXPECT_EQ(read_pin_head(part).has_value(), base::decode_lenient<model::AudioData>(part).has_value()) << cut;
    EXPECT_FALSE(read_pin_head(part)) << cut;
  }
}

TEST(CanvasAudioPins, AuthorsOfTheReadablePins) {
  platform::crdt::Doc doc;
  auto m = doc.get_or_insert_map("audios_map");
  {
    auto txn = doc.transact_mut();
    m.insert(*txn, "a", platform::crdt::Value::bytes(base::encode_record(model::AudioData{"a", "ana", 0, {}, {1, 2}})));
    m.insert(*txn, "b", platform::crdt::Value::bytes(base::encode_record(model::AudioData{"b", "ben", 0, {}, {}})));
    // Three bytes that do not decode as a record, and below a value that is not bytes at all;
    // neither may hide the readable pins.
    const std::vector<std::uint8_t> junk = {1, 2, 3};
    m.insert(*txn, "c", platform::crdt::Value::bytes(junk));
    m.insert(*txn, "d", platform::crdt::Value::big_int(4));
  }
  // The block above has ended the write transaction before this one opens.
  auto txn = doc.transact();
  ASSERT_TRUE(txn);
  EXPECT_EQ(pin_authors(doc, *txn), (std::map<std::string, std::string>{{"a", "ana"}, {"b", "ben"}}));
}

}  // namespace
}  // namespace client::canvas::paint
